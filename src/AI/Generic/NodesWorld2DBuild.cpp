// Building the floor graph: the creation records, the set-up of one build
// (walk tests, cell size, build box), the flood of the walkable floor, the
// regions of the points of visibility, their linking, the jump links, and
// the check of the loaded floor graphs. Every walkability question is the
// all-tests walk.
//
// As in the 3D build, a cell enters a work stack only after its state
// changed away from the one that let it in.
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/CollisionGrid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const float kFloatMax = 3.4028235e38f;

void BuildDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void BuildDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(DEBUG_CH_AI_TRACE, format, args);
    va_end(args);
}

// Has to be asked before MinOf and MaxOf are trusted: their comparisons can drop a NaN, so a bad
// component may not show in the result.
bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float MinOf(const V3D& v) {
    return std::min(v.x, std::min(v.y, v.z));
}

float MaxOf(const V3D& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// Height is left out, so two points straight above each other on different floors are at distance
// 0.
float Horizontal(const V3D& a, const V3D& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A steady clock keeps the elapsed times right even if the system time is changed during a long
// build.
typedef std::chrono::steady_clock Clock;

// Splits whole seconds: 3725 becomes 1 hour, 2 minutes and 5 seconds.
void ElapsedParts(Clock::time_point since, long* h, long* m, long* s) {
    const long total = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count());
    *h = total / 3600;
    *m = (total / 60) % 60;
    *s = total % 60;
}

const char* NowText(char* out, size_t size) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // When strftime returns 0 the buffer contents are unspecified, so it is made an empty string
    // before being printed.
    if (std::strftime(out, size, "%a %b %d %H:%M:%S %Y\n", &parts) == 0 && size > 0)
        out[0] = '\0';
    return out;
}

// Neighbour steps in the order +U, -U, +V, -V, +W, -W.
const int kStepAxis[6] = {0, 0, 1, 1, 2, 2};
// Read with the same index as kStepAxis: step 3 is axis 1 with sign -1. The two tables must keep
// the same order.
const float kStepSign[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};

// Region records are kept only while a region number of 0 or more is selected, which spares normal
// builds the memory.
bool RegionDebugOn() {
    return GetNavGraphVars().ShowInfoRegAI >= 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation records

bool CNodesWorld2D::PushInfoCreate(const GraphInfo& info) {
    // A number already present is logged but still answered with true, and the first record stands
    // unchanged.
    if (FindCreationInfo(info.graphNumber)) {
        GraphLog("ERROR INSERCION INFO. CREACION GRAFO (PushInfoCreate): Id. Grafo ya Insertado: %d\n",
                 info.graphNumber);
        return true;
    }
    GraphInfo copy = info;
    copy.version = 6.0f;
    auto at = m_creation.begin();
    // Keeps the records in ascending graph number: 2 goes between 1 and 3 whatever the order of
    // the calls. CreateAllGraphs builds and lists them in this order.
    while (at != m_creation.end() && at->graphNumber <= info.graphNumber)
        ++at;
    m_creation.insert(at, copy);
    return true;
}

bool CNodesWorld2D::PushInfoCreateEnt(int number, const char* typeName) {
    // The graph's record must have been pushed first; without it the type has nowhere to go and
    // the call fails.
    GraphInfo* info = FindCreationInfo(number);
    if (!info || !typeName) {
        GraphLog("ERROR INSERCION INFO. ENT. CREACION GRAFO (PushInfoCreateEnt): Id. Grafo no Insertado: %d\n", number);
        return false;
    }
    for (const GraphCharType& type : info->types)
        if (type.name == typeName) {
            GraphLog("ERROR INSERCION INFO. ENT. CREACION GRAFO (PushInfoCreateEnt): Entidad en Grafo %d ya "
                     "Insertada: %d\n",
                     number, int(info->types.size()));
            // A repeated type counts as success, so running the same set-up twice leaves a single
            // entry.
            return true;
        }
    GraphCharType type;
    type.name = typeName;
    info->types.push_back(type);
    return true;
}

// The pointer leads into a list node, so it survives later insertions but not the clearing of
// m_creation at the end of CreateAllGraphs.
GraphInfo* CNodesWorld2D::FindCreationInfo(int number) {
    for (GraphInfo& info : m_creation)
        if (info.graphNumber == number)
            return &info;
    return nullptr;
}

// PushInfoCreate does not test this limit itself, so the question has to be asked before pushing.
bool CNodesWorld2D::CanAddInfo() {
    return m_creation.size() < size_t(GRAPH_MAX_GRAPHS);
}

void CNodesWorld2D::ClearBuildLists() {
    CNodesWorldSup::ClearBuildLists();
    // The boxes are keyed by build-point address. Kept past the points, an old key could match a
    // new point that happens to get the same address.
    m_regionBoxes.clear();
    m_extraPoints.clear();
    m_frontier.clear();
    m_interRegion.clear();
}

void CNodesWorld2D::ClearCheckLists() {
    CNodesWorldSup::ClearCheckLists();
    if (RegionDebugOn())
        m_regionDebug.clear();
}

const GraphBox* CNodesWorld2D::GetRegionBox(const GraphBuildPoint* point) const {
    auto it = m_regionBoxes.find(point);
    // Null means no region was started for the point. A returned pointer stays valid while further
    // regions are added, since map nodes do not move.
    return it == m_regionBoxes.end() ? nullptr : &it->second;
}

bool CNodesWorld2D::CreateAllGraphs() {
    // The numbers are noted before anything is built, because the clean-up of stale files at the
    // end compares them with the creation records.
    std::vector<int> loaded;
    for (int i = 0; i < m_numGraphs; ++i)
        if (GraphInfo* info = GetSlotInfo(i))
            loaded.push_back(info->graphNumber);
    std::vector<int> listed;
    for (GraphInfo& info : m_creation) {
        // A record without the build flag keeps its place in the written list but is not built
        // again.
        if (!info.buildFlag) {
            listed.push_back(info.graphNumber);
            continue;
        }
        if (info.types.empty()) {
            GraphLog("ERROR INSERCION INFO. CREACION GRAFO (CreateAllGraphs): GRAFO SIN ENTIDADES asociadas. Id: %d\n",
                     info.graphNumber);
            continue;
        }
        // Stays true if the guarded call is left before its last steps, so an abandoned build does
        // not get into the list while the loop goes on with the next graph.
        bool aborted = true;
        RunGuarded([&]() {
            CreateGraphInLevel(&info);
            aborted = false;
            return true;
        });
        if (!aborted)
            listed.push_back(info.graphNumber);
    }
    WriteGraphList(m_kind->listBase, listed.data(), int(listed.size()));

    // The reload passes the folder to ResetLevel, so it gets a local copy rather than a pointer
    // into the member being reset.
    char folder[GRAPH_FOLDER_MAX + 1];
    std::snprintf(folder, sizeof(folder), "%s", m_levelFolder);
    std::vector<int> kept;
    // Wider than the written list: records skipped for lack of types or abandoned midway count as
    // kept too, so a failed build does not make its graph number stale.
    for (const GraphInfo& info : m_creation)
        kept.push_back(info.graphNumber);
    DeleteStaleGraphFiles(kept.data(), int(kept.size()), loaded.data(), int(loaded.size()));
    m_creation.clear();
    // Reloading frees the old points, and with them the search sized to them.
    return RunGuarded([&]() {
        // Only -1 makes CreateFromScript load, so the new files replace the points in memory here.
        CreateFromScript(-1, folder, V3D(), 0);
        return true;
    });
}

// ---------------------------------------------------------------------------
// One graph

bool CNodesWorld2D::IniNodesWorldCoreWrite1(GraphInfo* info) {
    if (!info)
        return false;
    const GraphInfo& r = *info;
    // An empty type list has been reported; an unknown type abandons the build.
    SetWalkTestsOfEntities(r);

    const V3D s = r.cellSize;
    // Each side must lie strictly between 10 and 10000 units. The start and the box are tested for
    // finite values too, since the cell counts and bounds come from them.
    if (!Finite(s) || !(MinOf(s) > 10.0f && MaxOf(s) < 10000.0f) || !Finite(r.start) || !Finite(r.buildMin) ||
        !Finite(r.buildMax)) {
        ReportGraphError("ERROR CNodesWorl2D::IniNodesWorldCoreWrite1: Resoluci\xC3\xB3n fuera de rango Min: %f Max: %f\n",
                         double(MinOf(s)), double(MaxOf(s)));
        ReleaseBuildMemory();
        return false;
    }
    // The request's box, not the whole scene's, bounds the graph and lays its cells.
    m_levelMin = r.buildMin;
    m_levelMax = r.buildMax;
    // One percent of the shortest side, 1.55 for cells of 155; it absorbs rounding where cells
    // meet the faces of the box.
    const float margin = MinOf(s) * 0.01f;
    SetBuildGeometry(s * 0.5f, V3D(s.x, 0.0f, 0.0f), V3D(0.0f, s.y, 0.0f), V3D(0.0f, 0.0f, s.z), s, margin);

    m_loaded = 0;
    const int k = r.regionRadius;
    const V3D p = r.start;
    // The start is held against the box as requested, faces included, before the box is widened or
    // replaced below.
    for (int a = 0; a < 3; ++a)
        if (p[a] < m_levelMin[a] || p[a] > m_levelMax[a]) {
            ReportGraphError("ERROR CNodesWorl2D::IniNodesWorldCoreWrite1: Punto Inicial fuera escenario: %f %f %f\n",
                             double(p.x), double(p.y), double(p.z));
            ReleaseBuildMemory();
            return false;
        }

    GraphBox b;
    // Below 1 the requested box grows by one cell and the margin on each side. From 1 up, a box of
    // 2k + 1 cells per axis round the start replaces it: k = 2 with cells of 155 reaches 387.5
    // plus the margin each way.
    if (k < 1) {
        b.min = m_levelMin - s - V3D(margin, margin, margin);
        b.max = m_levelMax + s + V3D(margin, margin, margin);
    } else {
        const V3D half = s * (0.5f * float(2 * k + 1)) + V3D(margin, margin, margin);
        b.min = p - half;
        b.max = p + half;
    }
    m_levelMin = b.min;
    m_levelMax = b.max;

    // Only radius 0 takes in the extra points; a negative radius gets the same wide box without
    // them.
    if (k == 0)
        AddExtraPoints();
    // The script receives this object once the walk tests and the box are set and before the
    // flood, so what it changes there still counts for this build.
    if (!r.scriptFunction.empty()) {
        // A name only: the handle refuses anything that is not "Library.Function".
        cPy_Function call;
        if (call.SetFunc(r.scriptFunction.c_str()) && call.IsSet()) {
            call.PushObject(this);
            call.Call(true);
        }
    }

    const bool ok = GenerateRegPointVis(p, b.min, b.max);
    const int total = int(m_buildPoints.size());
    int extra = 0;
    // Extra points were put in their list without becoming build points, so they are counted by
    // looking up which ones the build took in.
    for (const V3D& x : m_extraPoints)
        if (BuildPointExists(x))
            ++extra;
    BuildDebug("\nNUM. POINTS OF VISIBILITY GENERATED 2D: %d\n", total - extra);
    BuildDebug("NUM. POINTS OF VISIBILITY EXTRA MAP 2D: %d\n", extra);
    BuildDebug("NUM. POINTS OF VISIBILITY TOTAL 2D: %d\n", total);
    BuildDebug("NUM. LINKS BETWEEN POINTS VIS. 2D: %d\n", m_linkCounter);
    // The box actually used goes into the record before the files are written from it; it can
    // differ from the requested one.
    info->buildMin = b.min;
    info->buildMax = b.max;

    // Nothing is written for a graph without points. The warning is left out when the build is no
    // longer marked as running.
    if (ok && total > 0)
        WriteInfPathAI(*info);
    else if (IsBuildInProgress())
        GraphLog("WARNING CREACION GRAFO 2D ID: %d GRAFO NO SE HAN CREADO NODOS.", r.graphNumber);
    ReleaseBuildMemory();
    return ok;
}

// ---------------------------------------------------------------------------
// Generation

bool CNodesWorld2D::NeighbourInside(const V3D& n, int step) const {
    const int a = kStepAxis[step];
    // Only the axis of the step is tested, since the cell stepped from was already inside on the
    // others. The whole cell must fit: with cells of 155 and a face at 1000, a centre at 900
    // reaches 977.5 and passes, one at 930 reaches 1007.5 and does not.
    if (kStepSign[step] > 0.0f)
        return n[a] + m_cellOffset[a] <= m_levelMax[a];
    return n[a] - m_cellOffset[a] >= m_levelMin[a];
}

void CNodesWorld2D::AddExtraPoints() {
    std::vector<V3D> found;
    BeginMapDummySearch("DM_PointGraph2DAI*", true);
    char name[64];
    V3D position, angles;
    bool plain = false;
    while (NextMapDummy(name, sizeof(name), &position, &angles, &plain))
        found.push_back(position);
    if (CSmartObjectManager* objects = CSmartObjectManager::Existing()) {
        std::vector<V3D> support;
        objects->GetGraphSupportList(&support);
        found.insert(found.end(), support.begin(), support.end());
    }
    for (const V3D& x : found) {
        // Walking from a point to itself asks whether every walk test's body can stand there.
        if (!TestWalkAll(x, x))
            ReportGraphError("Punto Extra Grafo 2D Erroneo: %f %f %f\n", double(x.x), double(x.y), double(x.z));
        m_extraPoints.push_front(x);
    }
}

// Floods the floor from the start, then alternates between placing a point with its region and
// picking the next start at the edge of what is covered. When no edge cell offers a start, the
// points are linked. The gaps between regions, the extra points and the jumps follow in that
// order, each working on the links made before it.
bool CNodesWorld2D::GenerateRegPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax) {
    char clockText[64];
    BuildDebug("\nTime Ini Creating Graph 2D: %s\n", NowText(clockText, sizeof(clockText)));
    const Clock::time_point begin = Clock::now();
    long h, m, sec;

    V3D s;
    SnapToBufferCell(&s, start);
    V3D p = s;
    bool any = false;
    const float depth = GetNavGraphVars().AltPerpFloorAI;
    // Keeps the lowest floor point found by the walk tests. The first test without floor ends the
    // search, leaving the lowest so far or, if there is none, the snapped start.
    for (const PathQueryParams& t : m_walkTests) {
        V3D x;
        if (!GetPointPerpNearFloor(s, &x, depth, t)) {
            ReportGraphError("ERROR: GenerateRegPointVis - Nodo Inicial en espacio sin suelo: %f %f %f\n",
                             double(s.x), double(s.y), double(s.z));
            break;
        }
        if (!any || x.y < p.y)
            p = x;
        any = true;
    }
    // The whole cell round the point must lie in the box, not just its centre.
    bool usable = Finite(p);
    for (int a = 0; a < 3 && usable; ++a)
        usable = p[a] - m_cellOffset[a] >= boxMin[a] && p[a] + m_cellOffset[a] <= boxMax[a];
    if (!usable || !TestWalkAll(p, p)) {
        ReportGraphError("ERROR: GenerateRegPointVis - Nodo Inicial Incorrecto: %f %f %f\n", double(p.x), double(p.y),
                         double(p.z));
        return false;
    }
    m_levelMin = boxMin;
    m_levelMax = boxMax;
    V3D snapped;
    SnapToBufferCell(&snapped, p);
    // The cell centre is preferred, but not when it lies below the floor found: with floor at 100
    // and a centre at 77.5, the point stays at 100.
    if (!(snapped.y < p.y))
        p = snapped;
    if (!IniBuffNodesPointVis(p, boxMin, boxMax))
        return false;

    m_frontier.clear();
    for (;;) {
        // Must come before CreateRegion, which takes the front of m_buildPoints, the newest point,
        // as the owner of the region.
        AddBuildPoint(p, true);
        BuildDebug("Created Point of Visibility Num: %d\n", int(m_buildPoints.size()));
        BuildDebug("Point of Visibility: %.2f %.2f %.2f\n", double(p.x), double(p.y), double(p.z));
        BuildDebug("Creating Region...\n");
        CreateRegion(p);
        if (!SelectNextNodeInit(&p)) {
            BuildDebug("Last Node Init.\n");
            break;
        }
        BuildDebug("New Node Init Selected.\n");
    }
    m_frontier.clear();
    // Has to precede the inter-region step, which looks for pairs still without a link.
    LinkPointsOfVisibility();
    ElapsedParts(begin, &h, &m, &sec);
    BuildDebug("\nTime Creating Graph Points Vis. Min.: %02ld:%02ld:%02ld\n", h, m, sec);

    const Clock::time_point linking = Clock::now();
    GenPointsVisInterReg();
    LinkPointsExtra();
    if (m_jumpsEnabled)
        LinkPointsCanJump();
    ElapsedParts(linking, &h, &m, &sec);
    BuildDebug("\nTime Creating Graph Linking Points Vis. No Vis.: %02ld:%02ld:%02ld\n", h, m, sec);

    if (GetNavGraphVars().GetInfNodesAI != 0)
        GetInfoNodes();
    BuildDebug("\nTime End Creating Graph: %s", NowText(clockText, sizeof(clockText)));
    ElapsedParts(begin, &h, &m, &sec);
    BuildDebug("Time Creating Graph 2D: %02ld:%02ld:%02ld\n", h, m, sec);
    return true;
}

bool CNodesWorld2D::IniBuffNodesPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax) {
    const V3D& s = m_buildCellSize;
    // Doubles let the product of three cell counts be compared with the int limit without
    // overflowing first.
    double n[3];
    bool fits = true;
    for (int a = 0; a < 3; ++a) {
        // Only whole cells count: 1000 units with cells of 155 give 6.
        n[a] = std::trunc((double(boxMax[a]) - double(boxMin[a])) / double(s[a]));
        fits = fits && std::isfinite(n[a]) && n[a] >= 1.0 && n[a] <= 2147483647.0;
    }
    const double count = fits ? n[0] * n[1] * n[2] : 0.0;
    BuildDebug("Number of Nodes Map: %d...\n", fits && count <= 2147483647.0 ? int(count) : -1);
    if (!fits || count > 2147483647.0) {
        ReportGraphError("ERROR: IniBuffNodesPointVis - Insuficiente memoria Buffer Nodes\n");
        return false;
    }
    BuildDebug("Allocating Buffer Nodes Size: %d bytes...\n",
               int(std::min(count * double(sizeof(GraphBuildCell)), 2147483647.0)));
    m_levelMin = boxMin;
    m_levelMax = boxMax;
    {
        // The flag is down only during the allocation and is restored before a failure is
        // reported, so ReportGraphError sees the same build state as elsewhere.
        const uint8_t building = m_buildInProgress;
        m_buildInProgress = 0;
        const bool allocated = AllocBuildBuffer(int(n[0]), int(n[1]), int(n[2]), 1);
        m_buildInProgress = building;
        if (!allocated) {
            ReportGraphError("ERROR: IniBuffNodesPointVis - Insuficiente memoria Buffer Nodes\n");
            return false;
        }
    }
    BuildDebug("Allocated Buffer Nodes.\n");
    BuildDebug("Initializing Buffer Nodes...\n");
    // From here on, not visited means the flood could not reach the cell. Later steps rely on that
    // to leave it out.
    for (int i = 0; i < m_dimBuffer; ++i) {
        m_cells[i].state = CELL_NOT_VISITED;
        m_cells[i].set = nullptr;
    }
    GraphBuildCell* firstCell = GetBuildCell(GetIndexBufferPoint(start));
    if (!firstCell)
        return false;
    firstCell->state = CELL_FREE;

    m_floodCount = 0;
    // Positions are the start plus whole cell steps, so a start kept above its cell centre shifts
    // the flood's test positions by the same amount. An explicit stack avoids deep recursion on
    // large floors.
    std::vector<V3D> stack{start};
    while (!stack.empty()) {
        const V3D x = stack.back();
        stack.pop_back();
        ++m_floodCount;
        for (int step = 0; step < 6; ++step) {
            V3D nb = x;
            nb[kStepAxis[step]] += kStepSign[step] * s[kStepAxis[step]];
            if (!NeighbourInside(nb, step))
                continue;
            GraphBuildCell* c = GetBuildCell(GetIndexBufferPoint(nb));
            if (!c || c->state != CELL_NOT_VISITED)
                continue;
            // A failed walk leaves the cell to its other neighbours.
            if (TestWalkAll(x, nb)) {
                c->state = CELL_FREE;
                stack.push_back(nb);
            }
        }
    }

    int reached = 0;
    // Counts first, so that the index array has the exact size; it then lists the reached cells in
    // ascending order for the search between regions.
    for (int i = 0; i < m_dimBuffer; ++i)
        reached += m_cells[i].state != CELL_NOT_VISITED;
    int32_t* indices = AllocIndexArray(reached);
    if (!indices) {
        ReportGraphError("ERROR: GenPointsVisInterRegNoLinkPVisDistMin - Insuficiente memoria Buffer Ind Nodes\n");
        return false;
    }
    int at = 0;
    for (int i = 0; i < m_dimBuffer && at < reached; ++i)
        if (m_cells[i].state != CELL_NOT_VISITED)
            indices[at++] = i;
    // The added 1 leaves one bucket even when the flood reached a single cell: 1 / 2 + 1 = 1.
    m_setBuckets.assign(size_t(m_floodCount / 2 + 1), std::list<GraphVisSet*>());
    BuildDebug("Buffer Nodes Initializated\n");
    BuildDebug("Num. Nodes Trans.: %ld\n", long(m_floodCount));
    BuildDebug("Num. Nodes No Trans.: %ld\n", long(m_dimBuffer - m_floodCount));
    return true;
}

void CNodesWorld2D::CreateRegion(const V3D& point) {
    if (m_buildPoints.empty())
        return;
    GraphBuildPoint* q = m_buildPoints.front();
    GraphBox& box = m_regionBoxes[q];
    // An inverted box closes onto the first cell it meets. If the start has no cell it stays
    // inverted and overlaps no other region.
    box.min = V3D(kFloatMax, kFloatMax, kFloatMax);
    box.max = V3D(-kFloatMax, -kFloatMax, -kFloatMax);
    const float reach = m_settings.regionReach;
    RegionDebug* debug = nullptr;
    if (RegionDebugOn()) {
        // The index counts from the oldest point, the numbering DebugDraw converts to when it
        // looks up a region.
        m_regionDebug.push_back(RegionDebug{int(m_buildPoints.size()) - 1, std::vector<V3D>()});
        debug = &m_regionDebug.back();
    }
    std::vector<V3D> stack{point};
    std::vector<int> region;
    {
        GraphBuildCell* c = GetBuildCell(GetIndexBufferPoint(point));
        if (!c)
            return;
        // The two region states are temporary marks for this pass. They keep a cell from entering
        // twice, while cells covered by earlier regions may still be entered.
        c->state = CELL_REGION;
    }
    while (!stack.empty()) {
        const V3D x = stack.back();
        stack.pop_back();
        if (debug)
            debug->cells.push_back(x);
        const int k = GetIndexBufferPoint(x);
        GraphBuildCell* cell = GetBuildCell(k);
        if (!cell)
            continue;
        region.push_back(k);
        cell->state = CELL_REGION;
        // A cell may belong to several points; these shared sets later show where two regions
        // overlap.
        AddPointToCellSet(q, k);
        // The box takes in whole cells, not just centres, so the inter-region search moves in by
        // half a cell again.
        const V3D lo = x - m_cellOffset, hi = x + m_cellOffset;
        for (int a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], lo[a]);
            box.max[a] = std::max(box.max[a], hi[a]);
        }
        for (int step = 0; step < 6; ++step) {
            V3D nb = x;
            nb[kStepAxis[step]] += kStepSign[step] * m_buildCellSize[kStepAxis[step]];
            if (!NeighbourInside(nb, step))
                continue;
            const int nk = GetIndexBufferPoint(nb);
            GraphBuildCell* c = GetBuildCell(nk);
            // Covered cells are accepted so that regions can overlap. Cells already marked in this
            // pass, and those the flood did not reach, are passed over.
            if (!c || (c->state != CELL_FREE && c->state != CELL_COVERED && c->state != CELL_FRONTIER))
                continue;
            // Distance and walk are measured from the region's point, not from the neighbouring
            // cell, so a region holds only cells its point reaches directly. The cheap distance
            // test spares the walk test for far cells.
            if (Horizontal(point, nb) < reach && TestWalkAll(point, nb)) {
                c->state = CELL_REGION;
                stack.push_back(nb);
            } else if (c->state == CELL_FREE) {
                // A free cell out of reach joins the frontier list once; one that was on the
                // frontier already is marked but not listed again.
                m_frontier.push_front(nk);
                c->state = CELL_REGION_FRONTIER;
                region.push_back(nk);
            } else if (c->state == CELL_FRONTIER) {
                c->state = CELL_REGION_FRONTIER;
                region.push_back(nk);
            }
        }
    }
    // Turns the temporary marks into lasting states, so the next region can enter these cells
    // again. A covered cell that failed the test was not marked and stays covered.
    for (int k : region) {
        GraphBuildCell* c = GetBuildCell(k);
        if (c->state == CELL_REGION)
            c->state = CELL_COVERED;
        else if (c->state == CELL_REGION_FRONTIER)
            c->state = CELL_FRONTIER;
    }
}

bool CNodesWorld2D::SelectNextNodeInit(V3D* out) {
    BuildDebug("Selecting Next Node Init...\n");
    float best = kFloatMax;
    bool found = false;
    for (int32_t k : m_frontier) {
        GraphBuildCell* cell = GetBuildCell(k);
        // List entries are not removed when a later region covers their cell, so stale ones are
        // recognised by state.
        if (!cell || cell->state != CELL_FRONTIER)
            continue;
        V3D centre;
        GetPointBufferIndex(&centre, k);
        for (int step = 0; step < 6; ++step) {
            V3D nb = centre;
            nb[kStepAxis[step]] += kStepSign[step] * m_buildCellSize[kStepAxis[step]];
            if (!NeighbourInside(nb, step))
                continue;
            GraphBuildCell* c = GetBuildCell(GetIndexBufferPoint(nb));
            // The new start is the covered neighbour, not the frontier cell itself. It therefore
            // lies in an older region and can still walk on to the uncovered cell.
            if (!c || c->state != CELL_COVERED || !TestWalkAll(nb, centre))
                continue;
            // The score is the horizontal distance to the nearest point that covers the cell: with
            // points at 310 and 620 it is 310. A cell without members keeps the maximum and cannot
            // win.
            float score = kFloatMax;
            if (c->set)
                for (const GraphBuildPoint* m : c->set->members)
                    score = std::min(score, Horizontal(nb, m->position));
            // The lowest score wins and the first found wins ties. Cells that already hold a point
            // are refused, since choosing one again would repeat the same region.
            if (score < best && !BuildPointExists(nb)) {
                best = score;
                *out = nb;
                found = true;
            }
        }
    }
    return found;
}

void CNodesWorld2D::GetPairsNoLinked(std::list<GraphLinkEntry>* list) {
    BuildDebug("Getting Pairs Points Visibility No Linked...\n");
    // A joining point must lie within regionReach of both ends, so pairs twice that far apart,
    // 1500 units by default, cannot be joined by one.
    const float limit = 2.0f * m_settings.regionReach;
    for (auto a = m_buildPoints.begin(); a != m_buildPoints.end(); ++a)
        for (auto b = std::next(a); b != m_buildPoints.end(); ++b) {
            const float d = ((*a)->position - (*b)->position).Length();
            if (d < limit && !AreLinked(*a, *b)) {
                // The limit uses the full distance, but the sort value is the squared horizontal
                // one, so height does not affect the order.
                const float h = Horizontal((*a)->position, (*b)->position);
                InsertLinkSorted(list, GraphLinkEntry{*a, *b, h * h});
            }
        }
    BuildDebug("Num Pairs Points Visibility No Linked: %ld\n", long(list->size()));
}

// Joins unlinked pairs through a new point placed where their two regions overlap. The pairs are
// collected once at the start, so points made here do not add pairs of their own.
void CNodesWorld2D::GenPointsVisInterReg() {
    BuildDebug("\nGenerating Points Visibility Inter-Region No Linked Mem. Din...\n");
    m_interRegion.clear();
    std::list<GraphLinkEntry> pairs;
    GetPairsNoLinked(&pairs);
    BuildDebug("Searching Points Visibility No Linked...\n");
    const int startPairs = int(pairs.size());
    const float reach = m_settings.regionReach;
    int made = 0;
    while (!pairs.empty()) {
        GraphBuildPoint* a = pairs.front().a;
        GraphBuildPoint* b = pairs.front().b;
        const GraphBox* ba = GetRegionBox(a);
        const GraphBox* bb = GetRegionBox(b);
        int chosen = -1;
        V3D chosenAt;
        if (ba && bb) {
            // The overlap runs from the larger minimum to the smaller maximum on each axis.
            // Disjoint regions leave the minimum above the maximum.
            GraphBox box;
            for (int i = 0; i < 3; ++i) {
                box.min[i] = std::max(ba->min[i], bb->min[i]);
                box.max[i] = std::min(ba->max[i], bb->max[i]);
            }
            float best = kFloatMax;
            auto consider = [&](int cell, const V3D& q) {
                if ((q - a->position).Length() >= reach || (q - b->position).Length() >= reach)
                    return;
                // The cell must be in the regions of both points, so each reaches it directly, and
                // it must pass the detour test against the existing links.
                if (!IsPointInCellSet(a, cell) || !IsPointInCellSet(b, cell) || !HasNoDetour(a, b, cell))
                    return;
                // The best cell adds the least horizontal distance on the way from a to b; the
                // first one found wins ties.
                const float score = Horizontal(q, a->position) + Horizontal(q, b->position);
                if (score < best) {
                    best = score;
                    chosen = cell;
                    chosenAt = q;
                }
            };
            // Scans whichever is shorter. An overlap with at least as many cells as the flood
            // reached is searched through the index array, a smaller one cell by cell.
            if (CountCellsOfBox(box) >= m_floodCount) {
                for (int i = 0; i < m_indexCount; ++i) {
                    const int cell = m_indexArray[i];
                    GraphBuildCell* c = GetBuildCell(cell);
                    if (!c || c->state == CELL_FREE || c->state == CELL_FRONTIER)
                        continue;
                    V3D q;
                    GetPointBufferIndex(&q, cell);
                    consider(cell, q);
                }
            } else {
                const V3D& s = m_buildCellSize;
                // The margin keeps the last cell in when repeated additions have drifted slightly
                // past it.
                for (float x = box.min.x + m_cellOffset.x; x <= box.max.x - m_cellOffset.x + m_margin; x += s.x)
                    for (float y = box.min.y + m_cellOffset.y; y <= box.max.y - m_cellOffset.y + m_margin; y += s.y)
                        for (float z = box.min.z + m_cellOffset.z; z <= box.max.z - m_cellOffset.z + m_margin;
                             z += s.z) {
                            const V3D q(x, y, z);
                            bool inside = true;
                            // Checked before the position is turned into a cell index, which is
                            // only meaningful inside the level box.
                            for (int i = 0; i < 3; ++i)
                                inside = inside && q[i] >= m_levelMin[i] && q[i] <= m_levelMax[i];
                            if (!inside)
                                continue;
                            const int cell = GetIndexBufferPoint(q);
                            GraphBuildCell* c = GetBuildCell(cell);
                            if (!c || c->state == CELL_FREE || c->state == CELL_FRONTIER ||
                                c->state == CELL_NOT_VISITED)
                                continue;
                            // Scores the cell's own centre instead of the loop position, so both
                            // scans judge a cell by the same point.
                            V3D centre;
                            GetPointBufferIndex(&centre, cell);
                            consider(cell, centre);
                        }
            }
        }
        if (chosen >= 0) {
            // Positions are copied because DebugDraw reads the record after the build points are
            // gone.
            if (RegionDebugOn())
                m_interRegion.push_back(InterRegionRecord{chosen, chosenAt, a->position, b->position});
            GraphBuildPoint* point = AddBuildPoint(chosenAt, true);
            ++made;
            BuildDebug("Creating Point of Visibility Inter-Region No Link Num: %d...\n", made);
            BuildDebug("Point of Visibility: %.2f %.2f %.2f\n", double(chosenAt.x), double(chosenAt.y),
                       double(chosenAt.z));
            BuildDebug("Creating Region...\n");
            CreateRegion(chosenAt);
            // CreateRegion may add frontier cells, but no further start is picked from them at
            // this stage.
            m_frontier.clear();
            LinkOnePoint(point);
            BuildDebug("Point of Visibility created...\n");
            BuildDebug("Searching New Point Visibility No Linked...\n");
            // The pair stays at the front and is tried again with the new point linked in; it is
            // dropped only once no cell qualifies.
            continue;
        }
        pairs.pop_front();
        BuildDebug("Num. Total Pairs PVis Remain: %d of %d\n", int(pairs.size()), startPairs);
    }
    BuildDebug("Num. Points Visibility Inter-Region No Linked: %d\n", made);
}

void CNodesWorld2D::LinkPointsExtra() {
    BuildDebug("Linking Points of Visibility Extra...\n");
    // Extra points get a link distance of 10000 units by default, far beyond regionReach, but the
    // walk must still pass for every walk test.
    LinkExtraPoints(m_extraPoints, m_settings.extraLinkDistance,
                    [this](const V3D& a, const V3D& b) { return TestWalkAll(a, b); });
}

// ---------------------------------------------------------------------------
// Graph check

void CNodesWorld2D::CheckGraphVersions() {
    if (!BeginGraphCheck("2D", &GetNavGraphVars().ShowNodes2DAI))
        return;
    std::vector<V3D>& collisions = m_checkLists[0];
    std::vector<V3D>& unconnected = m_checkLists[1];
    std::vector<V3D>& oneWay = m_checkLists[2];

    for (int i = 0; i < m_numPointVis; ++i) {
        PointVis* p = &m_points[i];
        // TestWalkAll reads m_walkTests, so the list is replaced for each point by the tests of
        // its graph. The contents from before the check are not restored.
        m_walkTests.clear();
        const int graph = GetGraphOfPoint(p);
        if (graph < 0 || !m_checkGraphs[graph])
            continue;
        const GraphInfo* info = GetSlotInfo(graph);
        if (!info->scriptFunction.empty()) {
            cPy_Function call;
            if (call.SetFunc(info->scriptFunction.c_str()) && call.IsSet()) {
                call.PushObject(this);
                call.Call(true);
            }
        }
        // Follows the script call, so walk tests the script inserted give way to those from the
        // graph's header.
        m_walkTests.assign(m_slotTests[graph].begin(), m_slotTests[graph].end());
        for (int l = 0; l < p->numLinks; ++l) {
            const V3D& to = p->links[l]->position;
            if (!TestWalkAll(p->position, to)) {
                // Each failing link adds both of its ends. TestWalkAll walks both ways, so a
                // two-way link fails from either point and leaves four positions, hence the
                // division by 4 in the count.
                collisions.push_back(p->position);
                collisions.push_back(to);
            }
        }
    }
    if (collisions.empty())
        GraphLog("\nOK - GRAFOS 2D NO ERRONEOS NO COLISIONAN CON GEOMETRIA\n");
    else
        GraphLog("\nERROR - NUM. LINKS GRAFOS 2D COLISION ESC.: %d\n", int(collisions.size() / 4));

    unconnected.clear();
    for (int i = 0; i < m_numPointVis; ++i) {
        const int graph = GetGraphOfPoint(&m_points[i]);
        // A graph of one point has nothing to link to, so only graphs with two or more points can
        // have an unconnected one.
        if (m_points[i].numLinks == 0 && graph >= 0 && m_graphs[graph].count >= 2)
            unconnected.push_back(m_points[i].position);
    }
    if (unconnected.empty())
        GraphLog("\nOK - GRAFOS 2D CON NODOS CONECTADOS\n");
    else
        GraphLog("\nERROR - NUM. NODOS GRAFOS 2D NO CONECTADOS: %d\n", int(unconnected.size()));

    oneWay.clear();
    for (int i = 0; i < m_numPointVis; ++i) {
        PointVis* a = &m_points[i];
        for (int l = 0; l < a->numLinks; ++l) {
            PointVis* b = a->links[l];
            // A link missing its return is found from its source only, so it adds exactly two
            // positions and the count below divides by 2.
            if (!ContainsPoint(b->links, b->numLinks, a)) {
                oneWay.push_back(a->position);
                oneWay.push_back(b->position);
            }
        }
    }
    if (oneWay.empty())
        GraphLog("\nOK - GRAFOS 2D CON LINKS CONMUTATIVOS\n");
    else
        GraphLog("\nERROR - NUM. LINKS GRAFOS 2D NO CONMUTATIVOS: %d\n", int(oneWay.size() / 2));
}
