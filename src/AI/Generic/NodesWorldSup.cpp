/*
 * Keeps the state the navigation graphs share and the steps that work on it: one point array with
 * links and link values, a grid of cells over it, graph slots joined into groups, and the file in
 * use. A point's index, graph and values all follow from its address in the array. Linking
 * replaces a point's arrays one at a time, so the freeing code must tell those from arrays inside
 * the shared blocks. Loading and building return false in the versions here. An error report
 * closes the file in use and, during RunCreateAllGraphs, throws, which the guards turn into false.
 * ResetLevel drops all graph memory, so point pointers end there.
 */
#include "AI/Generic/NodesWorldSup.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/DataName.h"
#include "Main/Debug/DebugOutput.h"
#include "World/CollisionGrid.h"
#include "World/WorldGvars.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// Thrown by a report during a run of CreateAllGraphs; caught by the guard of
// the request being built or by RunCreateAllGraphs. Never leaves this class.
struct GraphAbort {};

// The attribute stands on a separate declaration because GCC does not take it in this place on a
// definition. It lets the compiler check the arguments against the format.
void GraphDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GraphDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(DEBUG_CH_AI_TRACE, format, args);
    va_end(args);
}

} // namespace

// CNodesWorldSup keeps a pointer to the row it is given, not a copy, so a row must outlive the
// object. These two last for the whole program.
const GraphFileKind kGraphFiles3D = {"ListInfPath", "PathAI", "InfPathAI", "3D", false, false, false};
const GraphFileKind kGraphFiles2D = {"ListInfPath2D", "Path2DAI", "InfPath2DAI", "2D", true, true, true};

// A null folder is refused without a message, the other cases with one. Exactly GRAPH_FOLDER_MAX
// characters still pass, which fits the buffer of one more that CreateGraphInLevel copies the
// folder into.
bool CheckGraphLevelFolder(const char* folder) {
    if (!folder)
        return false;
    if (std::strlen(folder) > GRAPH_FOLDER_MAX) {
        DebugPrintfCh(DEBUG_CH_AI, "ERROR AI: level folder longer than %d characters refused\n", GRAPH_FOLDER_MAX);
        return false;
    }
    if (!CheckDataName(folder)) {
        DebugPrintfCh(DEBUG_CH_AI, "ERROR AI: level folder outside the data folder refused: %s\n", folder);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// GridElements

GridElements::~GridElements() {
    Free();
}

// Deletes the cell lists, not the points they name: those belong to the point array. Cells that
// never got a point are null, which delete accepts, and the cleared pointer makes a second call do
// nothing.
void GridElements::Free() {
    if (!m_cells)
        return;
    for (int i = 0; i < m_cellCount; ++i)
        delete m_cells[i];
    std::free(m_cells);
    m_cells = nullptr;
    m_cellCount = 0;
}

// Counts below 1 are raised to 1. The new table is allocated before the old one is freed, so a
// refused size or failed allocation returns false and leaves the grid as it was.
bool GridElements::Init(const V3D& top, const V3D& bottom, int nx, int ny, int nz) {
    const int n[3] = {nx < 1 ? 1 : nx, ny < 1 ? 1 : ny, nz < 1 ? 1 : nz};
    const long long count = (long long)n[0] * n[1] * n[2];
    // Bounds the table's size in bytes to an int, the type the debug line below prints it as. With
    // pointers of 8 bytes the limit is 268435455 cells.
    if (count > INT_MAX / int(sizeof(void*))) {
        DebugPrintfCh(DEBUG_CH_AI, "ERROR AI: GridElements: %d x %d x %d cells refused\n", n[0], n[1], n[2]);
        return false;
    }
    // calloc leaves each cell null, which means empty; Insert makes a cell's list when its first
    // point arrives.
    auto** cells = static_cast<std::vector<PointVis*>**>(std::calloc(size_t(count), sizeof(void*)));
    if (!cells) {
        DebugPrintfCh(DEBUG_CH_AI, "ERROR AI: GridElements: no memory for %lld cells\n", count);
        return false;
    }
    Free();
    m_cells = cells;
    m_cellCount = int(count);
    m_top = top;
    m_bottom = bottom;
    for (int a = 0; a < 3; ++a)
        m_n[a] = n[a];
    // Divides by the raised counts, so never by zero. A side of 100 in 4 cells gives cells of 25;
    // a side of 0 gives size 0, which AxisCell handles.
    m_cellSize = V3D((top.x - bottom.x) / n[0], (top.y - bottom.y) / n[1], (top.z - bottom.z) / n[2]);
    m_lastOutside = V3D(FLT_MAX, FLT_MAX, FLT_MAX);
    GraphDebug("GridElements Inicializado: %d bytes.\n", int(count * int(sizeof(void*))));
    return true;
}

// Both bounds count as inside, which is why the cell lookup has to cope with a coordinate equal to
// the top.
bool GridElements::IsInside(const V3D& p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    return m_bottom.x <= p.x && p.x <= m_top.x && m_bottom.y <= p.y && p.y <= m_top.y && m_bottom.z <= p.z &&
           p.z <= m_top.z;
}

namespace {

// A flat axis has one cell of size 0: everything on it is in cell 0. A
// point on the top bound belongs to the last cell of that axis.
int AxisCell(float p, float bottom, float size, int n) {
    // Written as a negated test so that a NaN size also ends in cell 0 instead of reaching the
    // division.
    if (!(size > 0.0f))
        return 0;
    float f = (p - bottom) / size;
    // The test comes before the cast because converting an out-of-range float to int is undefined.
    // With bottom 0, size 25 and 4 cells, 30 gives 1.2 and cell 1, while 100 gives 4.0 and is put
    // in cell 3.
    if (!(f < float(n)))
        return n - 1;
    return f > 0.0f ? int(f) : 0;
}

} // namespace

// z runs fastest, then y, then x: in a grid of 4 x 3 x 2, cell (1, 2, 1) is (1 * 3 + 2) * 2 + 1 =
// 11. GetListElemCoord uses the same layout and the two must stay alike. The grid must have cells,
// which Insert checks first.
int GridElements::CellIndex(const V3D& p) const {
    const int ix = AxisCell(p.x, m_bottom.x, m_cellSize.x, m_n[0]);
    const int iy = AxisCell(p.y, m_bottom.y, m_cellSize.y, m_n[1]);
    const int iz = AxisCell(p.z, m_bottom.z, m_cellSize.z, m_n[2]);
    long long index = ((long long)ix * m_n[1] + iy) * m_n[2] + iz;
    if (index >= m_cellCount)
        index = m_cellCount - 1;
    return int(index);
}

// Stores the pointer without taking ownership. A point outside the box, or a grid without cells,
// returns false and leaves the position in m_lastOutside.
bool GridElements::Insert(const V3D& position, PointVis* element) {
    if (!m_cells || !IsInside(position)) {
        GraphDebug("PUNTO TEST FUERA DEL MAPA: %f %f %f\n", double(position.x), double(position.y), double(position.z));
        m_lastOutside = position;
        return false;
    }
    const int index = CellIndex(position);
    if (!m_cells[index])
        m_cells[index] = new std::vector<PointVis*>;
    // New points go to the front, so a cell lists its latest point first. SearchAdjacentPoints
    // walks a cell in that order and stops at its maximum, so the order decides which points it
    // finds when there are more than fit.
    m_cells[index]->insert(m_cells[index]->begin(), element);
    return true;
}

void GridElements::NoteOutside(const V3D& p) {
    GraphDebug("PUNTO TEST FUERA DEL MAPA: %f %f %f\n", double(p.x), double(p.y), double(p.z));
    m_lastOutside = p;
}

// Null means either an empty cell or an index out of range; callers have to test for it before
// walking the list.
const std::vector<PointVis*>* GridElements::GetCell(int index) const {
    return m_cells && index >= 0 && index < m_cellCount ? m_cells[index] : nullptr;
}

const std::vector<PointVis*>* GridElements::GetListElemCoord(int ix, int iy, int iz) const {
    // Each axis is checked by itself, since a bad coordinate can still give a valid index of
    // another cell: in a 4 x 3 x 2 grid (0, 3, 0) would give 6, which is cell (1, 0, 0).
    if (ix < 0 || iy < 0 || iz < 0 || ix >= m_n[0] || iy >= m_n[1] || iz >= m_n[2]) {
        DebugPrintf("GetListElemCoord: COORD. FUERA DEL MAPA.\n");
        return nullptr;
    }
    return GetCell((ix * m_n[1] + iy) * m_n[2] + iz);
}

// ---------------------------------------------------------------------------
// CNodesWorldSup: life cycle and script access

CNodesWorldSup::CNodesWorldSup(const GraphFileKind& kind) : m_kind(&kind) {
    // A default iterator belongs to no container and may not be compared with this one's
    // iterators, so the cursor starts at the end.
    m_buildCursor = m_buildPoints.end();
}

CNodesWorldSup::~CNodesWorldSup() {
    // The file object is only borrowed from the caller of OpenGraphFile: it is closed here, not
    // deleted.
    if (m_fileInUse) {
        m_fileInUse->Close();
        m_fileInUse = nullptr;
    }
    ReleaseGraphMemory();
    ClearCheckLists();
    for (std::vector<V3D>& list : m_checkLists)
        list.clear();
}

// LastVersion refuses a write with false, while AccessInt takes a write to NumGraphs, returns true
// and leaves the count alone. Other names, and a null one, go to the base class.
bool CNodesWorldSup::AccessFloat(const char* name, double* value, bool set) {
    if (name && std::strcmp(name, "LastVersion") == 0) {
        if (set)
            return false;
        *value = double(GRAPH_FILE_VERSION);
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool CNodesWorldSup::AccessInt(const char* name, int* value, bool set) {
    if (name && std::strcmp(name, "NumGraphs") == 0) {
        if (!set)
            *value = m_numGraphs;
        return true; // read only
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

// Returns false and changes nothing, so with this version LoadAndSetFlag fails and leaves m_loaded
// as it was.
bool CNodesWorldSup::Load() {
    return false;
}

// The graph comes from the point's place in the array, so a null pointer or one from elsewhere
// gives -1 and the answer is false.
bool CNodesWorldSup::IsTypeInGraphOfPoint(const PointVis* point, const char* typeName) {
    const int graph = GetGraphOfPoint(point);
    GraphInfo* info = graph >= 0 ? GetSlotInfo(graph) : nullptr;
    if (!info || !typeName)
        return false;
    for (const GraphCharType& type : info->types)
        if (type.name == typeName)
            return true;
    return false;
}

bool CNodesWorldSup::CreateAllGraphs() {
    return false;
}

bool CNodesWorldSup::PushInfoCreate(const GraphInfo& info) {
    (void)info;
    return false;
}

bool CNodesWorldSup::PushInfoCreateEnt(int number, const char* typeName) {
    (void)number;
    (void)typeName;
    return false;
}

// The returned text lies inside the info's own list. Adding a type, as AddHeaderCharType does, can
// move that list and leave the pointer dangling.
const char* CNodesWorldSup::GetInfoEnt(const GraphInfo* info, int index) {
    if (!info || index < 0 || index >= int(info->types.size()))
        return nullptr;
    return info->types[size_t(index)].name.c_str();
}

int CNodesWorldSup::GetNumInfoEnt(const GraphInfo* info) {
    return info ? int(info->types.size()) : 0;
}

// Limited to the graphs counted in m_numGraphs. GetSlotInfo takes any slot of the table, so it can
// also reach one that is not counted yet.
GraphInfo* CNodesWorldSup::GetInfo(int index) {
    return index >= 0 && index < m_numGraphs ? GetSlotInfo(index) : nullptr;
}

GraphInfo* CNodesWorldSup::FindCreationInfo(int number) {
    (void)number;
    return nullptr;
}

// The level is reset whatever the number is, which drops the current graph. Only -1 goes on to
// load; other numbers return true after the reset.
bool CNodesWorldSup::CreateFromScript(int number, const char* levelFolder, const V3D& start, int flag) {
    (void)start;
    (void)flag;
    ResetLevel(levelFolder);
    if (number == -1)
        return LoadAndSetFlag();
    return true;
}

bool CNodesWorldSup::CanAddInfo() {
    return false;
}

// A null, empty, unchanged or refused folder keeps the old name, but the bounding box is still
// read again and the graph memory still released.
void CNodesWorldSup::ResetLevel(const char* levelFolder) {
    GetLevelBoundingBox(&m_levelMin, &m_levelMax);
    if (levelFolder && levelFolder[0] && std::strcmp(levelFolder, m_levelFolder) != 0 &&
        CheckGraphLevelFolder(levelFolder))
        std::snprintf(m_levelFolder, sizeof(m_levelFolder), "%s", levelFolder);
    ReleaseGraphMemory();
}

bool CNodesWorldSup::IniNodesWorldCoreWrite1(GraphInfo* info) {
    (void)info;
    return false;
}

GraphInfo* CNodesWorldSup::GetSlotInfo(int slot) {
    return slot >= 0 && slot < GRAPH_MAX_GRAPHS ? &m_slotInfo[slot] : nullptr;
}

// actClass is read without a test, so the caller must pass a valid one; name must not be null
// either.
void CNodesWorldSup::AddHeaderCharType(GraphInfo* info, const char* name, const cActClass* actClass) {
    GraphCharType type;
    type.name = name;
    type.radius = actClass->Radius;
    info->types.push_back(type);
}

// ---------------------------------------------------------------------------
// Points and links

PointVis* CNodesWorldSup::GetPointVis(int ind) {
    // During RunCreateAllGraphs the report throws, so null comes back only outside a build. In
    // both cases a file in use has been closed by then.
    if (ind < 0 || ind >= m_numPointVis || !m_points) {
        ReportGraphError("ERROR CNodesWorldSup::GetPointVis: !((ind >= 0) && (ind < NumPointVis))\n");
        return nullptr;
    }
    return &m_points[ind];
}

// Doubles as the membership test: null, or a pointer outside the array, gives -1, and the graph
// and value lookups rely on that.
int CNodesWorldSup::IndexOf(const PointVis* point) const {
    if (!m_points || !point || point < m_points || point >= m_points + m_numPointVis)
        return -1;
    return int(point - m_points);
}

// Adds a link one way only, by moving the links to an array one longer: a point with 3 links gets
// room for 4 and b lands at index 3. It does not look for an existing link to b, so a repeated
// call adds it again.
bool CNodesWorldSup::LinkPoints(PointVis* a, PointVis* b) {
    if (!a)
        return false;
    auto** links = static_cast<PointVis**>(std::malloc(sizeof(PointVis*) * size_t(a->numLinks + 1)));
    if (!links) {
        ReportGraphError("ERROR: CNodesWorldSup::LinkPoints - Insuficiente memoria Buffer Links Points Vis.\n");
        return false;
    }
    if (a->numLinks > 0)
        std::memcpy(links, a->links, sizeof(PointVis*) * size_t(a->numLinks));
    // An array inside the shared block cannot be freed by itself. For a point without links this
    // is free on null, which does nothing.
    if (!InLinkBlock(a->links))
        std::free(a->links);
    links[a->numLinks] = b;
    a->links = links;
    // Tells FreePoints that some arrays now have their own allocation; without it they would not
    // be looked for and would leak.
    m_ownArrays = true;
    ++a->numLinks;
    return true;
}

// Keeps the values in step with the links and has to run once after each LinkPoints on this point.
// It takes the old array to hold one value less than numLinks: with 4 links it copies 3 and sets
// the fourth to 0. Without a table of values there is nothing to extend, and that counts as
// success.
bool CNodesWorldSup::FillInBufferLinkPointVis(int ind) {
    if (!m_linkValues || !m_points || ind < 0 || ind >= m_numPointVis)
        return true;
    const int count = m_points[ind].numLinks;
    if (count < 1)
        return true;
    auto* values = static_cast<float*>(std::malloc(sizeof(float) * size_t(count)));
    if (!values) {
        ReportGraphError(
            "ERROR: CNodesWorldSup::FillInBufferLinkPointVis - Insuficiente memoria Buffer Inf. Links Points Vis.\n");
        return false;
    }
    if (count > 1 && m_linkValues[ind])
        std::memcpy(values, m_linkValues[ind], sizeof(float) * size_t(count - 1));
    else if (count > 1)
        std::memset(values, 0, sizeof(float) * size_t(count - 1));
    if (!InValueBlock(m_linkValues[ind]))
        std::free(m_linkValues[ind]);
    values[count - 1] = 0.0f;
    m_linkValues[ind] = values;
    m_ownArrays = true;
    return true;
}

// Equal points are left alone so that no point links to itself. Their graphs then share a group,
// which SameGroup reports.
void CNodesWorldSup::LinkBoth(PointVis* a, PointVis* b) {
    if (a == b)
        return;
    LinkPoints(a, b);
    LinkPoints(b, a);
    MergeGroups(a, b);
}

const float* CNodesWorldSup::GetLinkValues(int ind) const {
    return m_linkValues && ind >= 0 && ind < m_numPointVis ? m_linkValues[ind] : nullptr;
}

// Fills outPoints and outValues side by side, stopping at max, and leaves out the neighbours at
// the previous position. Values are 0 where the point has none.
int CNodesWorldSup::GetLinkedPoints(const PointVis* point, const V3D& previous, PointVis** outPoints, float* outValues,
                                    int max, int* outCount) {
    int count = 0;
    const float* values = GetLinkValues(IndexOf(point));
    for (int i = 0; point && i < point->numLinks && count < max; ++i) {
        const PointVis* p = point->links[i];
        // Compares coordinates exactly and not pointers, so every linked point lying at that very
        // position is skipped, not just one.
        if (p->position.x == previous.x && p->position.y == previous.y && p->position.z == previous.z)
            continue;
        outPoints[count] = point->links[i];
        if (outValues)
            outValues[count] = values ? values[i] : 0.0f;
        ++count;
    }
    if (outCount)
        *outCount = count;
    return count;
}

bool CNodesWorldSup::ContainsPoint(PointVis* const* array, int count, const PointVis* point) {
    for (int i = 0; i < count; ++i)
        if (array[i] == point)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Graphs and groups

int CNodesWorldSup::GetGraphOfPoint(const PointVis* point) const {
    // A graph's points lie together in the array and the graphs follow in order of their first
    // point. With firsts at 0, 40 and 90, point 50 is in graph 1; point 95 is below no later
    // first, so it falls to the last graph. With one graph or none the table is not read and the
    // answer is 0.
    if (IndexOf(point) < 0)
        return -1;
    if (m_numGraphs <= 1)
        return 0;
    for (int i = 0; i < m_numGraphs - 1; ++i)
        if (point >= m_graphs[i].first && point < m_graphs[i + 1].first)
            return i;
    return m_numGraphs - 1;
}

// A first point outside the array makes the result -1 too, so -1 covers no points, foreign points
// and points of different graphs.
int CNodesWorldSup::GetCommonGraph(PointVis* const* points, int n) const {
    if (n <= 0)
        return -1;
    const int graph = GetGraphOfPoint(points[0]);
    for (int i = 1; i < n; ++i)
        if (GetGraphOfPoint(points[i]) != graph)
            return -1;
    return graph;
}

bool CNodesWorldSup::SameGroup(int g1, int g2) const {
    if (g1 < 0 || g2 < 0 || g1 >= GRAPH_MAX_GRAPHS || g2 >= GRAPH_MAX_GRAPHS)
        return false;
    return m_graphs[g1].group == m_graphs[g2].group;
}

void CNodesWorldSup::MergeGroups(const PointVis* a, const PointVis* b) {
    const int ga = GetGraphOfPoint(a), gb = GetGraphOfPoint(b);
    if (ga < 0 || gb < 0)
        return;
    // Both numbers are copied first because the loop overwrites the group of b's graph. With
    // groups 0, 1, 1 and a link from graph 0 to graph 2, from is 1 and to is 0, so all three end
    // in group 0.
    const int from = m_graphs[gb].group, to = m_graphs[ga].group;
    if (from == to)
        return;
    for (int i = 0; i < m_numGraphs; ++i)
        if (m_graphs[i].group == from)
            m_graphs[i].group = to;
}

namespace {

// The points of one column of cells (one x and y) in the order by key.
struct Run {
    uint64_t column; // x * extent[1] + y
    size_t begin, end;
};

// A cube of 5 holds points all closer than 10, so a cell of more points than
// this has a point of more than STITCH_MAX_PARTNERS partners.
const size_t kCellLimit = size_t(8) * (STITCH_MAX_PARTNERS + 1);

// The runs of points sorted by cell key, in order; false where a cell holds
// more than kCellLimit points.
template <class KeyAt>
bool FindRuns(size_t n, KeyAt keyAt, const uint64_t extent[3], std::vector<Run>* runs) {
    for (size_t k = 0; k < n;) {
        // Dividing by the z extent drops z from the key, and next is the first key of the
        // following column. With a z extent of 10, keys 23, 23, 27, 31 give a run of three for
        // column 2, whose next is 30, and a run of one for column 3.
        const uint64_t column = keyAt(k) / extent[2], next = (column + 1) * extent[2];
        size_t end = k + 1, cell = k;
        for (; end < n && keyAt(end) < next; ++end)
            if (keyAt(end) != keyAt(cell)) {
                if (end - cell > kCellLimit)
                    return false;
                cell = end;
            }
        // The last cell of a run has no different key after it inside the loop, so its size is
        // checked here.
        if (end - cell > kCellLimit)
            return false;
        runs->push_back(Run{column, k, end});
        k = end;
    }
    return true;
}

// The pairs of points closer than 10 among points sorted by cell key (and by
// point within a key) in the runs given, each pair once, lower index first;
// false where a point has too many. Each run is walked beside the runs of the
// columns after it that hold points, found with one cursor per neighbour,
// which only ever moves forward, as does the cursor inside each neighbour run.
template <class KeyAt, class PointAt>
bool FindClosePairs(size_t n, const std::vector<Run>& runs, KeyAt keyAt, PointAt pointAt, const PointVis* points,
                    const uint64_t extent[3], std::vector<std::pair<int, int>>* pairs) {
    // Each pair is met once: within a column from the earlier of its two
    // places in the order, across columns from the lower column, so only the
    // column itself and the four after it of the eight around it are walked.
    static const int kAfter[5][2] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    size_t runCursor[5] = {};
    std::unique_ptr<uint8_t[]> partners(new uint8_t[n]());
    auto pair = [&](int p, int j) {
        // Lower index first gives each pair one form, so the later sort puts the pairs in the
        // order of their points.
        if (j < p)
            std::swap(p, j);
        const V3D d = points[p].position - points[j].position;
        // Compares squares to save the root: the distance must be below 10, and exactly 10 is not
        // joined.
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < 100.0f))
            return true;
        pairs->push_back({p, j});
        // A false result ends the whole search. Both points are counted, since either may be the
        // one with too many partners.
        return ++partners[size_t(p)] <= STITCH_MAX_PARTNERS && ++partners[size_t(j)] <= STITCH_MAX_PARTNERS;
    };
    for (const Run& run : runs) {
        for (size_t i = run.begin; i < run.end; ++i) {
            // Within a column only the same cell and the next one up in z are searched; a partner
            // one cell down has already met this point from its own side.
            const uint64_t last = keyAt(i) + 1;
            for (size_t k = i + 1; k < run.end && keyAt(k) <= last; ++k)
                if (!pair(pointAt(i), pointAt(k)))
                    return false;
        }
        for (int neighbour = 1; neighbour < 5; ++neighbour) {
            // A step of -1 wraps in unsigned arithmetic and the sum comes out right. With a y
            // extent of 10, column 23 and the step (1, -1) give 23 + 10 - 1 = 32, which is x 3, y
            // 2.
            const uint64_t wanted = run.column + uint64_t(int64_t(kAfter[neighbour][0])) * extent[1] +
                                    uint64_t(int64_t(kAfter[neighbour][1]));
            size_t& r = runCursor[neighbour];
            while (r < runs.size() && runs[r].column < wanted)
                ++r;
            if (r == runs.size() || runs[r].column != wanted)
                continue;
            const Run& other = runs[r];
            // Unsigned wrap-around gives the (maybe negative) key offset to the other column.
            const uint64_t offset = wanted * extent[2] - run.column * extent[2];
            size_t c = other.begin;
            for (size_t i = run.begin; i < run.end; ++i) {
                // Covers the cells one below to one above in the other column. With a z extent of
                // 10, going from column 23 to 32 makes the offset 90, so key 235 looks at keys 324
                // to 326.
                const uint64_t key = keyAt(i), first = key + offset - 1, last = key + offset + 1;
                while (c < other.end && keyAt(c) < first)
                    ++c;
                for (size_t k = c; k < other.end && keyAt(k) <= last; ++k)
                    if (!pair(pointAt(i), pointAt(k)))
                        return false;
            }
        }
    }
    return true;
}

// Gives the number of bits a value needs: 0 for 0, 3 for 5, 4 for 8. The limit of 64 comes first
// because shifting a 64-bit value by 64 is undefined.
int BitsFor(uint64_t value) {
    int bits = 0;
    while (bits < 64 && (value >> bits) != 0)
        ++bits;
    return bits;
}

} // namespace

bool CNodesWorldSup::StitchCoincidentPoints() {
    // Without points these reversed bounds stay as they are, which does no harm:
    // StitchPointsWithin returns for fewer than two points before it reads them.
    float least[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, most[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < PointCount(); ++i) {
        const V3D& p = m_points[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false; // no cell holds it
        least[0] = std::min(least[0], p.x), most[0] = std::max(most[0], p.x);
        least[1] = std::min(least[1], p.y), most[1] = std::max(most[1], p.y);
        least[2] = std::min(least[2], p.z), most[2] = std::max(most[2], p.z);
    }
    return StitchPointsWithin(least, most);
}

// The bounds must be finite and enclose every point, or a cell number could come out negative and
// wrap. False means refused, with no link added, since joining starts only after the search has
// succeeded.
bool CNodesWorldSup::StitchPointsWithin(const float least[3], const float most[3]) {
    // Points closer than 10 are joined both ways. Each point goes into a cell
    // of 10, so its partners lie in the 3x3x3 cells around its own; the
    // points are sorted by cell once and walked column by column. A cube of
    // 5 holds points all closer than 10, so a cell of more than eight times
    // STITCH_MAX_PARTNERS + 1 points, or a point with more partners, is
    // refused: the search near each point stays short whatever the file holds.
    const int count = PointCount();
    if (count <= 1)
        return true;
    // A point's cell on an axis is its coordinate's tenth less the smallest
    // coordinate's cell, cut to a whole number: never negative, and growing
    // with the coordinate. Cell numbers of at most 20 bits per axis, with
    // room for the columns beside them, pack into one key of mixed radix.
    const double tenth = 0.1, span = double(1 << 20) - 4;
    // Two cell numbers below the lowest and one above the highest stay unused, so a step to a
    // neighbour never runs into the next row or column. For coordinates from -12 to 37, low is -2
    // and the extent 3 + 2 + 4 = 9; -12 gets cell 2 and 37 gets cell 7 of 0 to 8.
    double low[3];
    uint64_t extent[3];
    for (int a = 0; a < 3; ++a) {
        low[a] = std::floor(double(least[a]) * tenth);
        const double high = std::floor(double(most[a]) * tenth);
        // Negated so that a NaN is refused as well. Passing it keeps an extent within 2^20, so the
        // product of three fits 60 bits.
        if (!(high - low[a] <= span))
            return false;
        extent[a] = uint64_t(high - low[a]) + 4;
    }
    // Through a signed conversion, which is one instruction where the
    // unsigned one is several: the values lie in [0, 2^20].
    auto cellOf = [&](const V3D& p, uint64_t* x, uint64_t* y, uint64_t* z) {
        *x = uint64_t(int64_t(double(p.x) * tenth - low[0])) + 2;
        *y = uint64_t(int64_t(double(p.y) * tenth - low[1])) + 2;
        *z = uint64_t(int64_t(double(p.z) * tenth - low[2])) + 2;
    };
    // z is the lowest digit, so key + 1 is the next cell up in z. With extents of 9, cell (2, 3,
    // 4) becomes (2 * 9 + 3) * 9 + 4 = 193.
    auto keyOf = [&](const V3D& p) {
        uint64_t x, y, z;
        cellOf(p, &x, &y, &z);
        return (x * extent[1] + y) * extent[2] + z;
    };
    // Sized for the highest index, not the count: 1000 points need the 10 bits of 999.
    const int pointBits = BitsFor(uint64_t(count - 1));
    const int keyBits = BitsFor(extent[0] * extent[1] * extent[2] - 1);
    std::vector<std::pair<int, int>> pairs;
    const uint64_t columns = extent[0] * extent[1];
    // Key and index share a word if they fit 64 bits; a key of 60 bits leaves room for 16 points,
    // and more take the pair sort at the end. The column limit keeps the table of starts in
    // proportion to the points: 1000 points allow 5024 columns. All three ways give the same
    // order, by key and then by point.
    if (keyBits + pointBits <= 64 && columns <= uint64_t(count) * 4 + 1024) {
        // Few columns (one x and y cell each) for the points: a counting sort
        // by column, stable, then each column by its words. A column whose
        // points came in z order, as a builder's scan gives them, is sorted
        // already.
        const size_t n = size_t(count);
        std::unique_ptr<uint64_t[]> words(new uint64_t[n]), sorted(new uint64_t[n]);
        std::unique_ptr<uint32_t[]> column(new uint32_t[n]);
        std::vector<size_t> starts(size_t(columns) + 1, 0);
        for (int i = 0; i < count; ++i) {
            uint64_t x, y, z;
            cellOf(m_points[i].position, &x, &y, &z);
            const uint64_t c = x * extent[1] + y;
            // The index fills the low bits, so comparing words orders by cell first and by point
            // within a cell.
            words[size_t(i)] = ((c * extent[2] + z) << pointBits) | uint64_t(i);
            column[size_t(i)] = uint32_t(c);
            // Counted one place up so that the sums below turn into start positions: columns of 2,
            // 0 and 3 points give 0, 2, 2, 5, where starts[c] and starts[c + 1] bound column c.
            ++starts[c + 1];
        }
        for (size_t c = 1; c <= columns; ++c)
            starts[c] += starts[c - 1];
        {
            // Placing the words advances the positions, so it works on a copy; the untouched
            // starts are needed again for the runs.
            std::vector<size_t> next(starts.begin(), starts.end() - 1);
            for (size_t i = 0; i < n; ++i)
                sorted[next[column[i]]++] = words[i];
        }
        // Neither buffer is read again, so their memory goes back before the list of pairs grows.
        column.reset();
        words.reset();
        // Each column that holds points is a run. Sorted, a column has a cell
        // of more than kCellLimit points where two that far apart share a key.
        std::vector<Run> runs;
        for (size_t c = 0; c < columns; ++c) {
            if (starts[c] == starts[c + 1])
                continue;
            uint64_t* const first = sorted.get() + starts[c];
            uint64_t* const last = sorted.get() + starts[c + 1];
            if (!std::is_sorted(first, last))
                std::sort(first, last);
            // In sorted order, equal keys kCellLimit places apart mean a cell with at least one
            // point too many. The min keeps the start pointer inside a column shorter than that.
            for (const uint64_t* k = first + std::min(kCellLimit, size_t(last - first)); k < last; ++k)
                if ((*k >> pointBits) == (k[-ptrdiff_t(kCellLimit)] >> pointBits))
                    return false;
            runs.push_back(Run{uint64_t(c), starts[c], starts[c + 1]});
        }
        const uint64_t pointMask = (uint64_t(1) << pointBits) - 1;
        const uint64_t* w = sorted.get();
        if (!FindClosePairs(
                n, runs, [&](size_t i) { return w[i] >> pointBits; }, [&](size_t i) { return int(w[i] & pointMask); },
                m_points, extent, &pairs))
            return false;
    } else if (keyBits + pointBits <= 64) {
        // Key above point in one word, sorted by a stable radix sort over the
        // key's bits alone, of words made in point order: by key, then point.
        const size_t n = size_t(count);
        std::unique_ptr<uint64_t[]> words(new uint64_t[n]), spare(new uint64_t[n]);
        // Every digit's counts are taken in the pass that makes the words.
        const int passes = (keyBits + 10) / 11;
        const int digitBits = passes > 0 ? (keyBits + passes - 1) / passes : 1;
        const size_t digits = size_t(1) << digitBits;
        std::vector<size_t> starts(size_t(passes) * (digits + 1), 0);
        for (int i = 0; i < count; ++i) {
            const uint64_t key = keyOf(m_points[i].position);
            words[size_t(i)] = (key << pointBits) | uint64_t(i);
            for (int pass = 0; pass < passes; ++pass)
                ++starts[size_t(pass) * (digits + 1) + ((key >> (pass * digitBits)) & (digits - 1)) + 1];
        }
        for (int pass = 0; pass < passes; ++pass) {
            const int shift = pointBits + pass * digitBits;
            size_t* start = &starts[size_t(pass) * (digits + 1)];
            for (size_t d = 1; d <= digits; ++d)
                start[d] += start[d - 1];
            // Lowest digit first works only because each pass keeps the order of equal digits,
            // which placing the words from front to back does.
            for (size_t i = 0; i < n; ++i)
                spare[start[(words[i] >> shift) & (digits - 1)]++] = words[i];
            // After the swap the result is in words whether the number of passes is odd or even.
            words.swap(spare);
        }
        spare.reset();
        const uint64_t pointMask = (uint64_t(1) << pointBits) - 1;
        const uint64_t* w = words.get();
        auto keyAt = [&](size_t i) { return w[i] >> pointBits; };
        std::vector<Run> runs;
        if (!FindRuns(n, keyAt, extent, &runs) ||
            !FindClosePairs(
                n, runs, keyAt, [&](size_t i) { return int(w[i] & pointMask); }, m_points, extent, &pairs))
            return false;
    } else {
        std::vector<std::pair<uint64_t, int>> cells(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            cells[size_t(i)] = {keyOf(m_points[i].position), i};
        std::sort(cells.begin(), cells.end());
        auto keyAt = [&](size_t i) { return cells[i].first; };
        std::vector<Run> runs;
        if (!FindRuns(cells.size(), keyAt, extent, &runs) ||
            !FindClosePairs(
                cells.size(), runs, keyAt, [&](size_t i) { return cells[i].second; }, m_points, extent, &pairs))
            return false;
    }
    // Joined in the order of their indices, as a walk over every pair meets
    // them; nothing is joined before every pair is known.
    std::sort(pairs.begin(), pairs.end());
    // Each direction gets one LinkPoints and then one FillInBufferLinkPointVis, so that links and
    // values keep the same length. The points themselves do not move, so the indices found by the
    // search still hold.
    for (const auto& pair : pairs) {
        const int i = pair.first, j = pair.second;
        LinkPoints(&m_points[i], &m_points[j]);
        LinkPoints(&m_points[j], &m_points[i]);
        MergeGroups(&m_points[i], &m_points[j]);
        FillInBufferLinkPointVis(i);
        FillInBufferLinkPointVis(j);
    }
    return true;
}

void CNodesWorldSup::LinkExtraPoints(const std::list<V3D>& extra, float reach,
                                     const std::function<bool(const V3D&, const V3D&)>& clear) {
    for (const V3D& x : extra) {
        if (BuildPointExists(x))
            continue;
        // Walks a copy, so whatever AddBuildPoint does to the list cannot disturb the loop, and
        // the new point is not tested against itself.
        const std::vector<GraphBuildPoint*> existing(m_buildPoints.begin(), m_buildPoints.end());
        GraphBuildPoint* e = nullptr;
        for (GraphBuildPoint* p : existing) {
            if (!((x - p->position).Length() < reach) || !clear(x, p->position))
                continue;
            // Made at the first point within reach with a clear way, so an extra point that
            // reaches nothing is not added. The distance is tested before clear is called.
            if (!e)
                e = AddBuildPoint(x, true);
            AddBuildLink(e, p, 0.0f, true);
            AddBuildLink(p, e, 0.0f, true);
            // Counts the pair once although a link is added in each direction.
            ++m_linkCounter;
        }
    }
}

// Returns false without writing showNodes when there are no points, so the caller must have set
// it.
bool CNodesWorldSup::BeginGraphCheck(const char* kind, int* showNodes) {
    if (PointCount() == 0) {
        GraphLog("\nGRAFO %s INEXISTENTE\n", kind);
        m_checkState = 0;
        return false;
    }
    GraphLog("\n\n");
    m_checkState = 1;
    GetNavGraphVars().ShowAI = 1;
    *showNodes = 9;
    m_checkLists[0].clear();
    m_checkCount = 0;
    int previous = -1;
    for (int i = 0; i < m_numPointVis; ++i) {
        // Points of one graph lie together, so a change of number marks the next graph. A graph
        // without points is neither counted nor checked.
        const int graph = GetGraphOfPoint(&m_points[i]);
        if (graph == previous || graph < 0)
            continue;
        previous = graph;
        ++m_checkCount;
        const GraphInfo* info = GetSlotInfo(graph);
        if (info && info->version == GRAPH_FILE_VERSION) {
            GraphLog("\nOK - VERSION GRAFO %s. NUM GRAPH: %d\n", kind, graph);
            m_checkGraphs[graph] = 1;
        } else {
            GraphLog("\nERROR - VERSION GRAFO %s. NUM: %d VERSION: %.2f VERSION ACTUAL: %.2f\n", kind, graph,
                     double(info ? info->version : 0.0f), double(GRAPH_FILE_VERSION));
            m_checkGraphs[graph] = 0;
        }
    }
    CheckNodesInsideWorld();
    return true;
}

// Goes on after the first point outside so that each one is logged. The test uses the level box,
// whose top can differ from the grid's in an outdoor level.
bool CNodesWorldSup::CheckNodesInsideWorld() {
    bool inside = true;
    for (int i = 0; i < PointCount(); ++i) {
        const V3D& p = m_points[i].position;
        if (p.x < m_levelMin.x || p.y < m_levelMin.y || p.z < m_levelMin.z || p.x > m_levelMax.x ||
            p.y > m_levelMax.y || p.z > m_levelMax.z) {
            GraphLog("\nERROR - NODO FUERA GRAFO: %f %f %f\n", double(p.x), double(p.y), double(p.z));
            inside = false;
        }
    }
    if (inside)
        GraphDebug("\nOK - NODOS DENTRO ESCENARIO\n");
    return inside;
}

// In an outdoor level the top is set 5000 above the DM_MapTop dummy. If that is not found, the
// report throws during a build; otherwise the level's own top is kept.
bool CNodesWorldSup::BuildGridElements() {
    V3D top = m_levelMax;
    const V3D bottom = m_levelMin;
    if (ReadIntGvar("IsMapOutDoor") != 0) {
        BeginMapDummySearch("DM_MapTop", false);
        char name[20];
        V3D position, angles;
        bool plain = false;
        if (NextMapDummy(name, sizeof(name), &position, &angles, &plain))
            top.y = position.y + 5000.0f;
        else
            ReportGraphError("ERROR AI: Dummy DM_MapTop no encontrado.\n");
    }
    int n[3];
    const float extent[3] = {top.x - bottom.x, top.y - bottom.y, top.z - bottom.z};
    for (int a = 0; a < 3; ++a) {
        // Rounding up means cells come out no larger than m_gridCellSize: a side of 1050 with size
        // 100 gives 11 cells of about 95.5. A flat side gives 0, which Init raises to 1.
        const double cells = m_gridCellSize > 0.0f ? std::ceil(double(extent[a]) / m_gridCellSize) : 1.0;
        // Tested as a double, before the cast, because converting a value too large for an int is
        // undefined.
        if (!std::isfinite(cells) || cells > double(INT_MAX)) {
            ReportGraphError("ERROR AI: GridElements: level box too large for the grid\n");
            return false;
        }
        n[a] = int(cells);
    }
    // The old grid goes first, and a failed Init leaves m_grid null, so no grid without cells
    // stays behind.
    delete m_grid;
    m_grid = new GridElements;
    if (!m_grid->Init(top, bottom, n[0], n[1], n[2])) {
        delete m_grid;
        m_grid = nullptr;
        return false;
    }
    // Insert's result is not used: a point outside the box stays in the graph but is in no cell,
    // so a search by cells does not meet it.
    for (int i = 0; i < PointCount(); ++i)
        m_grid->Insert(m_points[i].position, &m_points[i]);
    return true;
}

// ---------------------------------------------------------------------------
// Shared steps

bool CNodesWorldSup::StepIsFree(const V3D& from, const V3D& direction, float length, const PathQueryParams& params) {
    // Looks ahead 10 at most: a length of 35 tests 10 along the direction, a length of 4 tests 4.
    // A zero direction is not divided by its length, and the end then equals the start.
    V3D unit = direction;
    const float l = std::sqrt(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
    if (l > 0.0f)
        unit = unit * (1.0f / l);
    const V3D end = from + unit * (length < 10.0f ? length : 10.0f);
    return !AILineCheckBothWays(from, end, params.radius, unsigned(params.mask), true, nullptr);
}

// Passes on only negative numbers and drops the result. Of these -1 loads, while -2, for example,
// just resets the level.
void CNodesWorldSup::CreateCall(int number, const char* levelFolder, const V3D& start, int flag) {
    if (number < 0)
        CreateFromScript(number, levelFolder, start, flag);
}

bool CNodesWorldSup::CreateGraphInLevel(GraphInfo* info) {
    // ResetLevel can print its argument into m_levelFolder, and snprintf is undefined when source
    // and target overlap, so it gets a copy. The name compares equal there, so the folder stays
    // while the box is refreshed and the old graph released.
    char folder[GRAPH_FOLDER_MAX + 1];
    std::snprintf(folder, sizeof(folder), "%s", m_levelFolder);
    ResetLevel(folder);
    return IniNodesWorldCoreWrite1(info);
}

bool CNodesWorldSup::LoadAndSetFlag() {
    if (!Load())
        return false;
    m_loaded = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Files in use

bool CNodesWorldSup::OpenGraphFile(cAbstractFile* file, const char* name, int mode) {
    // One file at a time: a second open is refused until the first is closed. The file is noted
    // only after Open returns 1, so a failed open leaves nothing to close.
    if (m_fileInUse || !file)
        return false;
    if (file->Open(name, mode) != 1)
        return false;
    m_fileInUse = file;
    return true;
}

// Closes only the file that is in use. If Close fails it stays noted, and an error report or the
// destructor will close it again.
bool CNodesWorldSup::CloseGraphFile(cAbstractFile* file) {
    if (!file || file != m_fileInUse)
        return false;
    if (!file->Close())
        return false;
    m_fileInUse = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// Errors

void CNodesWorldSup::ReportGraphError(const char* format, ...) {
    // The throw below skips the caller's own CloseGraphFile, so the file is closed here. That also
    // happens outside a build, so after a report no caller may go on using the file.
    if (m_fileInUse) {
        m_fileInUse->Close();
        m_fileInUse = nullptr;
    }
    char text[GRAPH_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Printed through "%s" because the finished text may hold percent signs that would be read as
    // a format.
    DebugPrintfCh(DEBUG_CH_AI, "%s", text);
    // Outside a build the function returns, so code after a report must still handle the failure
    // itself.
    if (m_buildInProgress) {
        GraphLog("%s", text);
        throw GraphAbort();
    }
}

void CNodesWorldSup::GraphLog(const char* format, ...) {
    char text[GRAPH_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    GraphDebug("%s", text);
}

// Turns a report's throw into false, so that one failed step need not end the whole run. Other
// exceptions pass through to RunCreateAllGraphs.
bool CNodesWorldSup::RunGuarded(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const GraphAbort&) {
        return false;
    }
}

// The flag makes ReportGraphError throw, so it may be set only while this guard is in place.
// Catching everything means the line that clears it is reached after any exception.
bool CNodesWorldSup::RunCreateAllGraphs() {
    m_buildInProgress = 1;
    bool result = false;
    try {
        result = CreateAllGraphs();
    } catch (...) {
        result = false;
    }
    m_buildInProgress = 0;
    return result;
}

// ---------------------------------------------------------------------------
// Memory

namespace {
// One hook serves all objects; the call passes the object so the receiver can tell whose points
// are going.
CNodesWorldSup::PointsReleasedHook g_pointsReleased = nullptr;
} // namespace

void CNodesWorldSup::SetPointsReleasedHook(PointsReleasedHook hook) {
    g_pointsReleased = hook;
}

void CNodesWorldSup::FreePoints() {
    // Called while the points still exist, so the receiver can let go of its pointers before they
    // dangle.
    if (m_points && g_pointsReleased)
        g_pointsReleased(this);
    if (m_points) {
        // Without m_ownArrays no array was allocated by itself, and the walk over the points is
        // skipped.
        for (int i = 0; m_ownArrays && i < m_numPointVis; ++i)
            if (!InLinkBlock(m_points[i].links))
                std::free(m_points[i].links);
        std::free(m_points);
        m_points = nullptr;
    }
    if (m_linkValues) {
        for (int i = 0; m_ownArrays && i < m_numPointVis; ++i)
            if (!InValueBlock(m_linkValues[i]))
                std::free(m_linkValues[i]);
        std::free(m_linkValues);
        m_linkValues = nullptr;
    }
    // The blocks go after both loops, because InLinkBlock and InValueBlock compare against their
    // addresses and m_blockSize.
    std::free(m_linkBlock);
    std::free(m_valueBlock);
    m_linkBlock = nullptr;
    m_valueBlock = nullptr;
    m_blockSize = 0;
    m_ownArrays = false;
}

// Compared as addresses, since a point's arrays may come from either place.
bool CNodesWorldSup::InLinkBlock(const void* links) const {
    // The end is exclusive, since an address just past the block may belong to another allocation.
    // m_blockSize counts elements, not bytes, and serves both blocks.
    const auto at = reinterpret_cast<uintptr_t>(links), first = reinterpret_cast<uintptr_t>(m_linkBlock);
    return m_linkBlock && at >= first && at < first + m_blockSize * sizeof(PointVis*);
}

bool CNodesWorldSup::InValueBlock(const void* values) const {
    const auto at = reinterpret_cast<uintptr_t>(values), first = reinterpret_cast<uintptr_t>(m_valueBlock);
    return m_valueBlock && at >= first && at < first + m_blockSize * sizeof(float);
}

// Every pointer to a point is invalid after this. The grid may be deleted after the points because
// its destructor frees only its lists and does not read the points they name.
void CNodesWorldSup::ReleaseGraphMemory() {
    GraphDebug("Restoring Memory...\n");
    FreeBufferAndSets();
    FreePoints();
    delete m_grid;
    m_grid = nullptr;
    ClearBuildLists();
}
