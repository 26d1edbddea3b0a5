// Building the 3D graph: the creation requests, the set-up of one build
// (body, cell size, build box), the flood of the free space, the regions of
// the points of visibility and their linking, and the closed-level analysis.
//
// Every work stack holds a cell only after its state changed, and a state
// never returns to the one that let it in, so no stack outgrows the buffer.
#include "AI/Generic/NodesWorld.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/CollisionGrid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The largest float. It starts the searches for a minimum, makes the inverted empty box in
// CreateRegion, and in DebugDraw marks a grid that has no outside position to show.
const float kFloatMax = 3.4028235e38f;
const int32_t kAnalysisMask = 1354;
// These two caps limit what is recorded for drawing. The flood itself goes on when a list is full.
const size_t kMaxOutsidePoints = 100;
const size_t kMaxEscapes = 25;

// The attribute lets the compiler check the arguments against the format, which it can't do for a
// plain variadic function.
void BuildDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void BuildDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(DEBUG_CH_AI_TRACE, format, args);
    va_end(args);
}

bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float MinOf(const V3D& v) {
    return std::min(v.x, std::min(v.y, v.z));
}

float MaxOf(const V3D& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

typedef std::chrono::steady_clock Clock;

// Splits whole seconds: 3725 gives 3725 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5
// seconds. The steady clock keeps the result from jumping when the system time is changed.
void ElapsedParts(Clock::time_point since, long* h, long* m, long* s) {
    const long total = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count());
    *h = total / 3600;
    *m = (total / 60) % 60;
    *s = total % 60;
}

// The clock time as the timing lines show it.
const char* NowText(char* out, size_t size) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // strftime returns 0 when the text doesn't fit and leaves the buffer's contents undefined, so
    // the buffer is made an empty string.
    if (std::strftime(out, size, "%a %b %d %H:%M:%S %Y\n", &parts) == 0 && size > 0)
        out[0] = '\0';
    return out;
}

// Neighbour steps in the order +U, -U, +V, -V, +W, -W.
const int kStepAxis[6] = {0, 0, 1, 1, 2, 2};
// Step i moves one cell by kStepSign[i] along axis kStepAxis[i]. Step 2 is therefore upwards in y,
// which the flood treats apart in outdoor levels.
const float kStepSign[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};

} // namespace

// ---------------------------------------------------------------------------
// Creation requests

bool CNodesWorld::PushInfoCreate(const GraphInfo& info) {
    // A number already queued keeps its first request. The repeat is logged, but the caller still
    // gets true.
    if (FindCreationInfo(info.graphNumber)) {
        GraphLog("ERROR INSERCION INFO. CREACION GRAFO (PushInfoCreate): Id. Grafo ya Insertado: %d\n",
                 info.graphNumber);
        return true;
    }
    GraphInfo copy = info;
    copy.version = 6.0f;
    // Keeps m_creation in ascending order of graph number, so CreateAllGraphs builds and lists in
    // that order. With 1, 3 and 7 queued, number 5 stops at 7 and goes in before it.
    auto at = m_creation.begin();
    while (at != m_creation.end() && at->graphNumber <= info.graphNumber)
        ++at;
    m_creation.insert(at, copy);
    return true;
}

// The graph must have been queued with PushInfoCreate first, otherwise nothing is added and the
// result is false. A type name that the graph already has is logged and counts as success, so the
// types stay unique.
bool CNodesWorld::PushInfoCreateEnt(int number, const char* typeName) {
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
            return true;
        }
    GraphCharType type;
    type.name = typeName;
    info->types.push_back(type);
    return true;
}

// The result points into m_creation, so use it before the list next changes. Null means that no
// request has this number.
GraphInfo* CNodesWorld::FindCreationInfo(int number) {
    for (GraphInfo& info : m_creation)
        if (info.graphNumber == number)
            return &info;
    return nullptr;
}

// PushInfoCreate doesn't test this limit itself, so a caller has to ask here before it queues
// another graph.
bool CNodesWorld::CanAddInfo() {
    return m_creation.size() < size_t(GRAPH_MAX_GRAPHS);
}

void CNodesWorld::ClearBuildLists() {
    CNodesWorldSup::ClearBuildLists();
    // The region boxes are keyed by the address of a build point and the inter-region records hold
    // such addresses too, so they have to go together with the points.
    m_regionBoxes.clear();
    m_extraPoints.clear();
    m_frontier.clear();
    m_interRegion.clear();
}

// Gives null for a point for which CreateRegion has not run, and GenPointsVisInterReg then drops
// the pair.
const GraphBox* CNodesWorld::GetRegionBox(const GraphBuildPoint* point) const {
    auto it = m_regionBoxes.find(point);
    return it == m_regionBoxes.end() ? nullptr : &it->second;
}

// Works through the queued requests, writes the list of graph numbers, removes stale files and
// finally reloads the level's graphs from the result. The queue is empty afterwards.
bool CNodesWorld::CreateAllGraphs() {
    // The graphs loaded before the build: each build resets the table.
    std::vector<int> loaded;
    for (int i = 0; i < m_numGraphs; ++i)
        if (GraphInfo* info = GetSlotInfo(i))
            loaded.push_back(info->graphNumber);
    std::vector<int> listed;
    for (GraphInfo& info : m_creation) {
        // A request without the build flag is not rebuilt, but its number stays in the list, so
        // the graph it already has remains in use.
        if (!info.buildFlag) {
            listed.push_back(info.graphNumber);
            continue;
        }
        if (info.types.empty()) {
            GraphLog("ERROR INSERCION INFO. CREACION GRAFO (CreateAllGraphs): GRAFO SIN ENTIDADES asociadas. Id: %d\n",
                     info.graphNumber);
            continue;
        }
        // Cleared only after CreateGraphInLevel has returned. If RunGuarded cuts the build short,
        // the flag stays true and the number is left out of the list.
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

    char folder[GRAPH_FOLDER_MAX + 1];
    // The reload below gets this copy instead of the member, so the name holds even if loading
    // rewrites m_levelFolder.
    std::snprintf(folder, sizeof(folder), "%s", m_levelFolder);
    // Holds each requested number, including those that were aborted or had no types. This differs
    // from listed, which names just the graphs to be used.
    std::vector<int> kept;
    for (const GraphInfo& info : m_creation)
        kept.push_back(info.graphNumber);
    DeleteStaleGraphFiles(kept.data(), int(kept.size()), loaded.data(), int(loaded.size()));
    m_creation.clear();
    // Reloading frees the old points, and with them the search sized to them.
    RunGuarded([&]() { return CreateFromScript(-1, folder, V3D(), 0); });
    return true;
}

// ---------------------------------------------------------------------------
// One graph

bool CNodesWorld::SetBuildBodyOfEntities(const GraphInfo& info) {
    // One graph serves all its character types, so it is built for a combined body: the largest
    // radius and the union of the collision masks. Types with radii 30 and 45 and masks 0x2 and
    // 0x8 give radius 45 and mask 0xA.
    if (info.types.empty()) {
        ReportGraphError("ERROR CREACION GRAFO 3D: NO ESPECIFICADOS ENTIDADES CALCULO GRAFO 3D");
        return false;
    }
    float radius = -1.0f;
    int32_t mask = 0;
    for (const GraphCharType& type : info.types) {
        // The radius comes from the action class, so the class of each type must be loaded before
        // the build. One missing class stops the whole graph.
        const cActClass* actClass = FindActClass(type.name.c_str());
        if (!actClass) {
            ReportGraphError("ERROR - Creaci\xC3\xB3n GRAFO 3D para ENTIDAD: %s NO CARGADA", type.name.c_str());
            return false;
        }
        radius = std::max(radius, actClass->Radius);
        mask |= MeasureCharacterType(type.name.c_str());
    }
    m_buildRadius = radius;
    m_buildMask = mask;
    // Raises the shared setting to at least the body radius and leaves a larger value alone. The
    // change stays after the build, as the setting is global.
    float& next = GetNavGraphVars().DistNextPosGoTarget3DAI;
    if (next < radius)
        next = radius;
    return true;
}

// Runs one build from request to file: it checks the request, sets geometry and body, works out
// the box, then generates and writes the graph, or runs the level analysis in its place. Each exit
// after the null check releases the build memory, and a new exit must do so too.
bool CNodesWorld::IniNodesWorldCoreWrite1(GraphInfo* info) {
    if (!info)
        return false;
    const GraphInfo& r = *info;
    const V3D s = r.cellSize;
    // This has to come first, because a NaN makes the comparisons of the start test below false
    // and would pass as a point inside the level.
    if (!Finite(s) || !Finite(r.buildMin) || !Finite(r.buildMax) || !Finite(r.start)) {
        ReportGraphError("ERROR CNodesWorl::IniNodesWorldCoreWrite1: Resoluci\xC3\xB3n fuera de rango Min: %f Max: %f\n",
                         double(MinOf(s)), double(MaxOf(s)));
        ReleaseBuildMemory();
        return false;
    }
    m_levelMin = r.buildMin;
    m_levelMax = r.buildMax;
    // One percent of the shortest cell side. It is added to the build box so that rounding can't
    // lose a whole cell when the box is divided into cells.
    const float margin = MinOf(s) * 0.01f;
    SetBuildGeometry(s * 0.5f, V3D(s.x, 0.0f, 0.0f), V3D(0.0f, s.y, 0.0f), V3D(0.0f, 0.0f, s.z), s, margin);

    // The analysis has no characters, so its body is almost a point and the cell box test does the
    // real work.
    if (m_analysisMode) {
        m_buildRadius = margin;
        m_buildMask = kAnalysisMask;
        float& next = GetNavGraphVars().DistNextPosGoTarget3DAI;
        if (next < m_buildRadius)
            next = m_buildRadius;
    } else if (!SetBuildBodyOfEntities(r)) {
        ReleaseBuildMemory();
        return false;
    }

    // Both bounds are exclusive and depend on the kind of level. A cell side of 50 is accepted
    // indoors but refused outdoors, where it must be above 100.
    const float lo = m_outdoor ? 100.0f : 10.0f;
    const float hi = m_outdoor ? 100000.0f : 10000.0f;
    if (!(MinOf(s) > lo && MaxOf(s) < hi)) {
        ReportGraphError("ERROR CNodesWorl::IniNodesWorldCoreWrite1: Resoluci\xC3\xB3n fuera de rango Min: %f Max: %f\n",
                         double(MinOf(s)), double(MaxOf(s)));
        ReleaseBuildMemory();
        return false;
    }

    m_loaded = 0;
    const int k = r.regionRadius;
    // Just an analysis of the whole level asks the flood to stop at the edge of the box. A box
    // around the start has edges inside the level, where reaching one proves nothing.
    SetClosedLevel(k == 0 && m_analysisMode);

    const V3D p = r.start;
    // Tested against the level's own bounds, before the box is widened or cut down below. A point
    // exactly on a bound is accepted.
    for (int a = 0; a < 3; ++a)
        if (p[a] < m_levelMin[a] || p[a] > m_levelMax[a]) {
            ReportGraphError("ERROR CNodesWorld::IniNodesWorldCoreWrite1: Punto Inicial fuera del escenario: %f %f %f\n",
                             double(p.x), double(p.y), double(p.z));
            ReleaseBuildMemory();
            return false;
        }

    GraphBox b;
    // The whole level gets one extra cell and the margin on each side. A level 1000 wide with
    // cells of 100 and margin 1 gives a box of 1202, which divides into 12 cells.
    if (k < 1) {
        b.min = m_levelMin - s - V3D(margin, margin, margin);
        b.max = m_levelMax + s + V3D(margin, margin, margin);
    } else {
        // A local box is 2k + 1 cells wide with the start in the middle cell. For k = 2, cells of
        // 100 and margin 1, half is 100 * 2.5 + 1 = 251, so the box is 502 wide and holds 5 cells.
        const V3D half = s * (0.5f * float(2 * k + 1)) + V3D(margin, margin, margin);
        b.min = p - half;
        b.max = p + half;
    }
    m_levelMin = b.min;
    m_levelMax = b.max;

    // Outdoors nothing solid closes the level above, so the height of the DM_Atmosphere dummy
    // serves as the ceiling, and the build fails without it. A whole-level box takes that height
    // as it is, while a local box is only ever lowered to it.
    if (m_outdoor) {
        BeginMapDummySearch("DM_Atmosphere", false);
        char name[64];
        V3D position, angles;
        bool plain = false;
        if (!NextMapDummy(name, sizeof(name), &position, &angles, &plain)) {
            ReportGraphError("ERROR AI: Dummy DM_Atmosphere no encontrado.\n");
            ReleaseBuildMemory();
            return false;
        }
        if (k == 0 || position.y < b.max.y)
            b.max.y = position.y;
        m_levelMax = b.max;
    }

    // From here the analysis goes its own way: it makes no points and writes a text report instead
    // of a graph.
    if (m_analysisMode) {
        AnalizeMapAI(p, b.min, b.max);
        ReleaseBuildMemory();
        return true;
    }

    // Extra points come from the whole map, so they are collected for whole-level builds and not
    // for a local box.
    if (k == 0)
        AddExtraPoints();

    if (!r.scriptFunction.empty()) {
        // A name only: the handle refuses anything that is not "Library.Function".
        cPy_Function call;
        // The script gets this object after the body and the box are set and before any collision
        // test of the generation, so what it changes in the world counts for the whole build.
        if (call.SetFunc(r.scriptFunction.c_str()) && call.IsSet()) {
            call.PushObject(this);
            call.Call(true);
        }
    }

    BuildDebug("Mem. used: %d bytes\n", 0);
    const bool ok = GenerateRegPointVis(p, b.min, b.max);
    const int total = int(m_buildPoints.size());
    int extra = 0;
    // Counts the extra points that became build points, so that the log can tell them from the
    // generated ones.
    for (const V3D& x : m_extraPoints)
        if (BuildPointExists(x))
            ++extra;
    BuildDebug("\nNUM. POINTS OF VISIBILITY GENERATED: %d\n", total - extra);
    BuildDebug("NUM. POINTS OF VISIBILITY EXTRA MAP: %d\n", extra);
    BuildDebug("NUM. POINTS OF VISIBILITY TOTAL: %d\n", total);
    BuildDebug("NUM. LINKS BETWEEN POINTS VIS.: %d\n", m_linkCounter);
    // The request now takes the widened or cut box, so WriteInfPathAI gets the bounds that were
    // really built. This is done last because r refers to the same object.
    info->buildMin = b.min;
    info->buildMax = b.max;

    // A graph without points is not written, even when the generation itself succeeded.
    if (ok && total > 0)
        WriteInfPathAI(*info);
    else
        GraphLog("WARNING CREACION GRAFO 3D yID: %d GRAFO NO SE HAN CREADO NODOS.", r.graphNumber);
    ReleaseBuildMemory();
    return ok;
}

// ---------------------------------------------------------------------------
// Closed-level analysis

void CNodesWorld::AnalizeMap(const V3D& size) {
    // Only prepares the analysis: the next IniNodesWorldCoreWrite1 carries it out. Display mode 7
    // is the one in which DebugDraw shows the escapes and outside points, with boxes of the given
    // size.
    GetNavGraphVars().ShowNodesAI = 7;
    GetNavGraphVars().ShowAI = 1;
    m_analysisMode = 1;
    m_analysisSize = size;
}

// Decides whether the level is closed by flooding its free space from the start. If the flood
// reaches the edge of the box, or cannot be prepared, the result is false. The report is written
// either way once the start and the file name are accepted.
bool CNodesWorld::AnalizeMapAI(const V3D& start, const V3D& boxMin, const V3D& boxMax) {
    bool usable = Finite(start);
    // The whole cell around the start has to lie inside the box, not just its centre.
    for (int a = 0; a < 3 && usable; ++a)
        usable = start[a] - m_cellOffset[a] >= boxMin[a] && start[a] + m_cellOffset[a] <= boxMax[a];
    if (!usable || !BoxFree(start, kAnalysisMask)) {
        BuildDebug("ERROR: AnalizeMapAI - Nodo Inicial Incorrecto: %f %f %f\n", double(start.x), double(start.y),
                   double(start.z));
        return false;
    }
    char name[GRAPH_FOLDER_MAX + 64];
    if (!MakeGraphName(name, int(sizeof(name)), "AnalisisMap", 0, ".txt")) {
        ReportGraphError("ERROR: Fichero AnalisisMap no abierto.\n");
        return false;
    }

    m_levelMin = boxMin;
    m_levelMax = boxMax;
    V3D snapped;
    SnapToBufferCell(&snapped, start);
    // The flood only adds to these records, so those of an earlier analysis have to be dropped
    // first.
    m_escapes.clear();
    m_checkLists[0].clear();
    m_outsidePoints.clear();
    m_seesOutside = 0;
    const bool result = IniBuffNodesPointVis(snapped, boxMin, boxMax);

    bool closeFailed = false;
    // Read from the flag and not from the flood's result, because the flood can also fail for lack
    // of memory.
    const bool open = m_openLevel != 0;
    const bool written = WriteGraphFile(
        name,
        [&](cAbstractFile* file) {
            const char* heading = "PUNTOS TRIANGULOS NORMAL INVERTIDA\n\n";
            const char* verdict = open ? "\n\nESCENARIO ABIERTO!\n" : "\n\nESCENARIO CERRADO\n";
            const int hn = int(std::strlen(heading)), vn = int(std::strlen(verdict));
            // A short write counts as a failure, so a report that was cut off is not taken for a
            // complete one.
            return file->Write(heading, hn) == hn && file->Write(verdict, vn) == vn;
        },
        true, &closeFailed);
    if (!written)
        ReportGraphError(closeFailed ? "ERROR: Fichero AnalisisMap no cerrado.\n"
                                     : "ERROR: Fichero AnalisisMap no abierto.\n");
    for (const V3D& x : m_outsidePoints)
        m_checkLists[0].push_back(x);
    return result && written;
}

// ---------------------------------------------------------------------------
// Tests of the build body

bool CNodesWorld::BoxFree(const V3D& at, int32_t mask) const {
    // Tests the full cell box, half a cell to each side of its centre.
    return !WorldBoxTest(at, m_cellOffset * -1.0f, m_cellOffset, unsigned(mask));
}

bool CNodesWorld::SweepClear(const V3D& a, const V3D& b) const {
    // Sweeps the build body in both directions. With a equal to b it tests whether the body fits
    // at that one place, which is how the start, the flooded cells and the extra points are
    // checked.
    return !AILineCheckBothWays(a, b, m_buildRadius, unsigned(m_buildMask), true, nullptr);
}

// Looks only at the face in the direction of the step. That is enough because the callers move one
// cell from a cell already inside, so the other faces keep their place.
bool CNodesWorld::NeighbourInside(const V3D& n, int step) const {
    const int a = kStepAxis[step];
    if (kStepSign[step] > 0.0f)
        return n[a] + m_cellOffset[a] <= m_levelMax[a];
    return n[a] - m_cellOffset[a] >= m_levelMin[a];
}

// Sends a line along each axis direction and takes the first one that hits nothing as a way out.
// False means that each direction tested met something.
bool CNodesWorld::EscapeTest(const V3D& x, V3D* escape) const {
    const V3D extent = m_levelMax - m_levelMin;
    // The longest side of the box, so a line from any place inside reaches the edge or goes past
    // it in each direction.
    const float l = MaxOf(extent);
    const V3D dirs[6] = {V3D(0, 1, 0), V3D(0, -1, 0), V3D(1, 0, 0), V3D(-1, 0, 0), V3D(0, 0, 1), V3D(0, 0, -1)};
    for (int i = 0; i < 6; ++i) {
        // The upward line is left out outdoors, since an open sky is normal there.
        if (i == 0 && m_outdoor)
            continue;
        const V3D end = x + dirs[i] * l;
        if (!AILineCheck(x, end, unsigned(kAnalysisMask), nullptr, nullptr)) {
            *escape = end;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Generation

void CNodesWorld::AddExtraPoints() {
    BeginMapDummySearch("DM_PointGraph3DAI*", true);
    char name[64];
    V3D position, angles;
    bool plain = false;
    while (NextMapDummy(name, sizeof(name), &position, &angles, &plain)) {
        // A point where the body doesn't fit is reported but still joins the list, so the message
        // is a warning about the map and doesn't stop the build.
        if (!SweepClear(position, position))
            ReportGraphError("Punto Extra Grafo 3D Erroneo: %f %f %f\n", double(position.x), double(position.y),
                             double(position.z));
        m_extraPoints.push_front(position);
    }
}

// Produces the points and links. It floods the free space, then covers it with regions, each seen
// from one point, until no new start is found. Then the points are linked, points are added
// between regions that overlap without a link, and the extra points are joined. The linking has to
// come before the inter-region step, which looks for pairs that are not linked yet.
bool CNodesWorld::GenerateRegPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax) {
    char clockText[64];
    BuildDebug("\nTime Ini Creating Graph: %s\n", NowText(clockText, sizeof(clockText)));
    const Clock::time_point begin = Clock::now();
    long h, m, sec;

    m_levelMin = boxMin;
    m_levelMax = boxMax;
    V3D s;
    SnapToBufferCell(&s, start);
    bool usable = Finite(s);
    for (int a = 0; a < 3 && usable; ++a)
        usable = s[a] - m_cellOffset[a] >= boxMin[a] && s[a] + m_cellOffset[a] <= boxMax[a];
    // The start is tested after snapping, because the cell centre can lie in a wall even when the
    // given point does not.
    if (!usable || !BoxFree(s, m_buildMask) || !SweepClear(s, s)) {
        ReportGraphError("ERROR: GenerateRegPointVis - Nodo Inicial Incorrecto: %f %f %f\n", double(s.x), double(s.y),
                         double(s.z));
        return false;
    }
    if (!IniBuffNodesPointVis(s, boxMin, boxMax))
        return false;

    m_frontier.clear();
    // The first point is the start itself. After that SelectNextNodeInit puts the next one in s,
    // and leaves s alone when it finds none.
    for (;;) {
        AddBuildPoint(s, true);
        BuildDebug("Created Point of Visibility Num: %d\n", int(m_buildPoints.size()));
        BuildDebug("Point of Visibility: %.2f %.2f %.2f\n", double(s.x), double(s.y), double(s.z));
        BuildDebug("Creating Region...\n");
        CreateRegion(s);
        if (!SelectNextNodeInit(&s)) {
            BuildDebug("Last Node Init.\n");
            break;
        }
        BuildDebug("New Node Init Selected.\n");
    }
    // The cells left here have no usable neighbour to start from, so the later steps have no use
    // for them.
    m_frontier.clear();
    LinkPointsOfVisibility();
    ElapsedParts(begin, &h, &m, &sec);
    BuildDebug("\nTime Creating Graph Points Vis. Min.: %02ld:%02ld:%02ld\n", h, m, sec);

    const Clock::time_point linking = Clock::now();
    GenPointsVisInterReg();
    LinkPointsExtra();
    ElapsedParts(linking, &h, &m, &sec);
    BuildDebug("\nTime Creating Graph Linking Points Vis. No Vis.: %02ld:%02ld:%02ld\n", h, m, sec);

    if (GetNavGraphVars().GetInfNodesAI != 0)
        GetInfoNodes();
    BuildDebug("\nTime End Creating Graph: %s", NowText(clockText, sizeof(clockText)));
    ElapsedParts(begin, &h, &m, &sec);
    BuildDebug("Time Creating Graph: %02ld:%02ld:%02ld\n", h, m, sec);
    return true;
}

// Divides the box into cells and finds those that the body can occupy and that connect to the
// start. Afterwards free cells are CELL_FREE, tested obstacles are CELL_BLOCKED and the rest stay
// CELL_NOT_VISITED, and the free indices are listed for the later steps.
bool CNodesWorld::IniBuffNodesPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax) {
    const V3D& s = m_buildCellSize;
    // The counts are worked out in double because their product can exceed an int: 2000 cells on
    // each axis already make 8,000,000,000. The limit is the largest int, as cells are addressed
    // by int indices.
    double n[3];
    bool fits = true;
    for (int a = 0; a < 3; ++a) {
        n[a] = std::trunc((double(boxMax[a]) - double(boxMin[a])) / double(s[a]));
        fits = fits && std::isfinite(n[a]) && n[a] >= 1.0 && n[a] <= 2147483647.0;
    }
    const double count = fits ? n[0] * n[1] * n[2] : 0.0;
    BuildDebug("Region Nodes: PMin: %f %f %f PMax: %f %f %f\n", double(boxMin.x), double(boxMin.y), double(boxMin.z),
               double(boxMax.x), double(boxMax.y), double(boxMax.z));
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
        // The allocation's own report names the buffer; this one is the build's.
        const uint8_t building = m_buildInProgress;
        m_buildInProgress = 0;
        const bool allocated = AllocBuildBuffer(int(n[0]), int(n[1]), int(n[2]), 1);
        // Put back before the result is looked at, so both the error report and the rest of the
        // build run with the flag as it was.
        m_buildInProgress = building;
        if (!allocated) {
            ReportGraphError("ERROR: IniBuffNodesPointVis - Insuficiente memoria Buffer Nodes\n");
            return false;
        }
    }
    BuildDebug("Allocated Buffer Nodes.\n");
    BuildDebug("Initializing Buffer Nodes...\n");
    for (int i = 0; i < m_dimBuffer; ++i) {
        m_cells[i].state = CELL_NOT_VISITED;
        // SelectNextNodeInit takes a null set to mean that no point sees the cell, so old pointers
        // must not remain.
        m_cells[i].set = nullptr;
    }
    const int first = GetIndexBufferPoint(start);
    GraphBuildCell* firstCell = GetBuildCell(first);
    if (!firstCell)
        return false;
    // The start was tested by the caller. Marking it here keeps the flood from pushing it again
    // from a neighbour.
    firstCell->state = CELL_FREE;

    m_openLevel = 0;
    m_floodCount = 0;
    std::vector<V3D> stack;
    stack.push_back(start);
    while (!stack.empty()) {
        const V3D x = stack.back();
        stack.pop_back();
        // Each free cell is pushed and popped once, so when the flood ends this equals the number
        // of free cells. The index array below relies on that.
        ++m_floodCount;
        if (m_analysisMode) {
            // A free cell that belongs to no sector lies outside the level's rooms and is recorded
            // for drawing.
            if (GetSectorAt(x) < 0 && m_outsidePoints.size() < kMaxOutsidePoints)
                m_outsidePoints.push_front(x);
            V3D escape;
            if (EscapeTest(x, &escape)) {
                m_seesOutside = 1;
                if (m_escapes.size() < kMaxEscapes)
                    m_escapes.push_back(EscapeRecord{x, escape});
            }
        }
        for (int step = 0; step < 6; ++step) {
            V3D nb = x;
            nb[kStepAxis[step]] += kStepSign[step] * s[kStepAxis[step]];
            if (!NeighbourInside(nb, step)) {
                // Free space touching the box edge means that the level is open, so the flood ends
                // at once. The upward step is exempt outdoors, where the top of the box is just
                // the atmosphere height and no wall.
                if (m_closedLevel && !(step == 2 && m_outdoor)) {
                    m_openLevel = 1;
                    GraphLog("ERROR AI: ESCENARIO ABIERTO!.\n");
                    return false;
                }
                continue;
            }
            GraphBuildCell* c = GetBuildCell(GetIndexBufferPoint(nb));
            if (!c || c->state != CELL_NOT_VISITED)
                continue;
            // Both the cell and the body are tested, since the body radius may be larger than the
            // cell. The state records the outcome, so a cell is tested once however many
            // neighbours lead to it.
            if (!BoxFree(nb, m_buildMask) || !SweepClear(nb, nb)) {
                c->state = CELL_BLOCKED;
            } else {
                c->state = CELL_FREE;
                stack.push_back(nb);
            }
        }
    }

    int32_t* indices = AllocIndexArray(m_floodCount);
    if (!indices) {
        ReportGraphError("ERROR: GenPointsVisInterRegNoLinkPVisDistMin - Insuficiente memoria Buffer Ind Nodes\n");
        return false;
    }
    // Lists the free cells in ascending order. GenPointsVisInterReg walks this list when it is
    // shorter than the box it would have to search.
    int at = 0;
    for (int i = 0; i < m_dimBuffer && at < m_floodCount; ++i)
        if (m_cells[i].state == CELL_FREE)
            indices[at++] = i;
    // Allows about two free cells for each bucket. The added one keeps the table from being empty:
    // 9 cells give 5 buckets and 1 cell gives 1.
    m_setBuckets.assign(size_t(m_floodCount / 2 + 1), std::list<GraphVisSet*>());
    BuildDebug("Buffer Nodes Initializated\n");
    BuildDebug("Num. Nodes Trans.: %ld\n", long(m_floodCount));
    BuildDebug("Num. Nodes No Trans.: %ld\n", long(m_dimBuffer - m_floodCount));
    BuildDebug("Mem. used: %d bytes\n", int(std::min(double(m_dimBuffer) * sizeof(GraphBuildCell), 2147483647.0)));
    return true;
}

// Collects the cells that connect to the point and that the body can reach from it in a straight
// line within the region reach. Each gets the point added to its set. Free cells just outside
// become the frontier from which later points are chosen.
void CNodesWorld::CreateRegion(const V3D& point) {
    if (m_buildPoints.empty())
        return;
    // The region is booked to the front point of m_buildPoints, so a call must directly follow the
    // AddBuildPoint for the same position.
    GraphBuildPoint* q = m_buildPoints.front();
    GraphBox& box = m_regionBoxes[q];
    // Starts inverted, so that the first cell sets all six bounds.
    box.min = V3D(kFloatMax, kFloatMax, kFloatMax);
    box.max = V3D(-kFloatMax, -kFloatMax, -kFloatMax);
    const float reach = m_settings.regionReach;
    std::vector<V3D> stack{point};
    std::vector<int> region;
    {
        GraphBuildCell* c = GetBuildCell(GetIndexBufferPoint(point));
        if (!c)
            return;
        c->state = CELL_REGION;
    }
    while (!stack.empty()) {
        const V3D x = stack.back();
        stack.pop_back();
        const int k = GetIndexBufferPoint(x);
        GraphBuildCell* cell = GetBuildCell(k);
        if (!cell)
            continue;
        region.push_back(k);
        cell->state = CELL_REGION;
        AddPointToCellSet(q, k);
        // The box covers whole cells, not centres. The overlap of two such boxes therefore begins
        // and ends on cell faces.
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
            // Cells of earlier regions may be entered again, so regions can overlap and a cell can
            // be seen by several points. CELL_REGION and CELL_REGION_FRONTIER mean already handled
            // in this call, which is what ends the loop.
            if (!c || (c->state != CELL_FREE && c->state != CELL_COVERED && c->state != CELL_FRONTIER))
                continue;
            // Measured from the region's point and not from x, so a cell around a corner is
            // refused even when its neighbour was accepted. The answer depends only on the point
            // and the cell, so a refused cell needs no second test from another side.
            if ((point - nb).Length() < reach && SweepClear(point, nb)) {
                c->state = CELL_REGION;
                // A former frontier cell can be taken in here as well. Its index stays in
                // m_frontier, and SelectNextNodeInit passes over it by its state.
                stack.push_back(nb);
            } else if (c->state == CELL_FREE) {
                m_frontier.push_front(nk);
                c->state = CELL_REGION_FRONTIER;
                region.push_back(nk);
            } else if (c->state == CELL_FRONTIER) {
                c->state = CELL_REGION_FRONTIER;
                region.push_back(nk);
            }
        }
    }
    // The marks of this call become lasting states, so the next region can tell its own cells from
    // those covered before.
    for (int k : region) {
        GraphBuildCell* c = GetBuildCell(k);
        if (c->state == CELL_REGION)
            c->state = CELL_COVERED;
        else if (c->state == CELL_REGION_FRONTIER)
            c->state = CELL_FRONTIER;
    }
}

// Finds where the next point goes: a covered cell next to a frontier cell that the body can step
// into from there. A region started from it can then reach into space that is not covered yet.
bool CNodesWorld::SelectNextNodeInit(V3D* out) {
    BuildDebug("Selecting Next Node Init...\n");
    float best = kFloatMax;
    bool found = false;
    for (int32_t k : m_frontier) {
        GraphBuildCell* cell = GetBuildCell(k);
        // The list is not cleaned when a region covers one of its cells, so the state decides
        // whether the entry still counts.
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
            if (!c || c->state != CELL_COVERED || !SweepClear(nb, centre))
                continue;
            // The score is the distance to the nearest point that sees the cell, and the lowest
            // wins. Of two candidates at 900 and 400 the one at 400 is taken. A cell without a set
            // keeps the largest float and can't win.
            float score = kFloatMax;
            if (c->set)
                for (const GraphBuildPoint* m : c->set->members)
                    score = std::min(score, (nb - m->position).Length());
            // A place that already has a point is refused, as its region has been made and would
            // bring nothing new.
            if (score < best && !BuildPointExists(nb)) {
                best = score;
                *out = nb;
                found = true;
            }
        }
    }
    return found;
}

void CNodesWorld::GetPairsNoLinked(std::list<GraphLinkEntry>* list) {
    BuildDebug("Getting Pairs Points Visibility No Linked...\n");
    // A joining cell must be nearer than the reach to both points, so the points must be less than
    // twice the reach apart. With a reach of 1000, points 2100 apart can have no such cell.
    const float limit = 2.0f * m_settings.regionReach;
    for (auto a = m_buildPoints.begin(); a != m_buildPoints.end(); ++a)
        for (auto b = std::next(a); b != m_buildPoints.end(); ++b) {
            const float d = ((*a)->position - (*b)->position).Length();
            if (d < limit && !AreLinked(*a, *b))
                InsertLinkSorted(list, GraphLinkEntry{*a, *b, d * d});
        }
    BuildDebug("Num Pairs Points Visibility No Linked: %ld\n", long(list->size()));
    BuildDebug("Mem. used: %d bytes\n", int(list->size() * sizeof(GraphLinkEntry)));
}

// Joins regions that share cells while their points are not linked. For each pair it looks for the
// shared cell with the shortest way through it and puts a new point there. It needs the region
// boxes and cell sets left by CreateRegion.
void CNodesWorld::GenPointsVisInterReg() {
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
            GraphBox box;
            for (int i = 0; i < 3; ++i) {
                box.min[i] = std::max(ba->min[i], bb->min[i]);
                box.max[i] = std::min(ba->max[i], bb->max[i]);
            }
            float best = kFloatMax;
            // The cheap distance tests come before the set lookups. Of the cells that pass, the
            // one with the smallest sum of distances wins, so 300 + 500 beats 450 + 450.
            auto consider = [&](int cell, const V3D& q) {
                if ((q - a->position).Length() >= reach || (q - b->position).Length() >= reach)
                    return;
                if (!IsPointInCellSet(a, cell) || !IsPointInCellSet(b, cell) || !HasNoDetour(a, b, cell))
                    return;
                const float score = (q - a->position).Length() + (q - b->position).Length();
                if (score < best) {
                    best = score;
                    chosen = cell;
                    chosenAt = q;
                }
            };
            // Takes the shorter search: when the shared box has at least as many cells as there
            // are free cells, walking the index list costs less than walking the box.
            if (CountCellsOfBox(box) >= m_floodCount) {
                for (int i = 0; i < m_indexCount; ++i) {
                    const int cell = m_indexArray[i];
                    GraphBuildCell* c = GetBuildCell(cell);
                    // The list was made from free cells, so blocked and unvisited ones can't
                    // occur. Frontier cells are in no region and are skipped.
                    if (!c || c->state == CELL_FRONTIER)
                        continue;
                    V3D q;
                    GetPointBufferIndex(&q, cell);
                    consider(cell, q);
                }
            } else {
                const V3D& s = m_buildCellSize;
                // Starts at the centre of the lowest cell and goes on a cell at a time. The small
                // margin at the end keeps the last cell when the repeated additions drift slightly
                // past it. Boxes that don't overlap have min above max, so the loops do nothing.
                for (float x = box.min.x + m_cellOffset.x; x <= box.max.x - m_cellOffset.x + m_margin; x += s.x)
                    for (float y = box.min.y + m_cellOffset.y; y <= box.max.y - m_cellOffset.y + m_margin; y += s.y)
                        for (float z = box.min.z + m_cellOffset.z; z <= box.max.z - m_cellOffset.z + m_margin;
                             z += s.z) {
                            const V3D q(x, y, z);
                            bool inside = true;
                            for (int i = 0; i < 3; ++i)
                                inside = inside && q[i] >= m_levelMin[i] && q[i] <= m_levelMax[i];
                            if (!inside)
                                continue;
                            const int cell = GetIndexBufferPoint(q);
                            GraphBuildCell* c = GetBuildCell(cell);
                            if (!c || c->state == CELL_BLOCKED || c->state == CELL_FRONTIER ||
                                c->state == CELL_NOT_VISITED)
                                continue;
                            V3D centre;
                            // The exact centre of the cell is used in place of the summed
                            // position, so the score and the new point carry no drift.
                            GetPointBufferIndex(&centre, cell);
                            consider(cell, centre);
                        }
            }
        }
        if (chosen >= 0) {
            // These records serve only DebugDraw, so they are kept just when graph drawing is on.
            if (GetNavGraphVars().ShowNodesAI != 0)
                m_interRegion.push_back(InterRegionRecord{chosen, a, b});
            const Clock::time_point begin = Clock::now();
            GraphBuildPoint* point = AddBuildPoint(chosenAt, true);
            ++made;
            BuildDebug("Creating Point of Visibility Inter-Region No Link Num: %d...\n", made);
            BuildDebug("Point of Visibility: %.2f %.2f %.2f\n", double(chosenAt.x), double(chosenAt.y),
                       double(chosenAt.z));
            BuildDebug("Creating Region...\n");
            CreateRegion(chosenAt);
            // CreateRegion may add frontier cells, but no further start is selected after the main
            // loop.
            m_frontier.clear();
            LinkOnePoint(point);
            BuildDebug("Point of Visibility created...\n");
            long h, m, sec;
            ElapsedParts(begin, &h, &m, &sec);
            BuildDebug("Time Creating Point Inter Reg. No Link: %02ld:%02ld:%02ld\n", h, m, sec);
            char clockText[64];
            BuildDebug("\nTime Act: %s\n", NowText(clockText, sizeof(clockText)));
            BuildDebug("Searching New Point Visibility No Linked...\n");
            // The pair stays at the front and is searched again with the new point in place. It is
            // removed only when no cell qualifies.
            continue;
        }
        pairs.pop_front();
        BuildDebug("Num. Total Pairs PVis Remain: %d of %d\n", int(pairs.size()), startPairs);
    }
    BuildDebug("Num. Points Visibility Inter-Region No Linked: %d\n", made);
}

void CNodesWorld::LinkPointsExtra() {
    BuildDebug("Linking Points of Visibility Extra...\n");
    // The links are tested with the same body sweep as the regions, so an extra point gets no
    // easier path than a generated one.
    LinkExtraPoints(m_extraPoints, m_settings.extraLinkDistance,
                    [this](const V3D& a, const V3D& b) { return SweepClear(a, b); });
}

// ---------------------------------------------------------------------------
// Graph check

void CNodesWorld::CheckGraphVersions() {
    if (!BeginGraphCheck("3D", &GetNavGraphVars().ShowNodesAI))
        return;
    std::vector<V3D>& collisions = m_checkLists[0];
    std::vector<V3D>& unconnected = m_checkLists[1];
    std::vector<V3D>& oneWay = m_checkLists[2];

    for (int i = 0; i < m_numPointVis; ++i) {
        PointVis* p = &m_points[i];
        const int graph = GetGraphOfPoint(p);
        if (graph < 0 || !m_checkGraphs[graph])
            continue;
        const GraphInfo* info = GetSlotInfo(graph);
        // The script that ran before the build is run here too, so that the links are tested
        // against the world as it was prepared then.
        if (!info->scriptFunction.empty()) {
            cPy_Function call;
            if (call.SetFunc(info->scriptFunction.c_str()) && call.IsSet()) {
                call.PushObject(this);
                call.Call(true);
            }
        }
        for (int l = 0; l < p->numLinks; ++l) {
            const V3D& to = p->links[l]->position;
            V3D hit;
            // Uses the radius and mask stored with the graph, since the build values may belong to
            // another graph. A two-way link is swept once from each end.
            if (AILineCheckBothWays(p->position, to, info->bodyRadius, unsigned(info->mask), true, &hit)) {
                // Stored in threes: both ends of the link and the place of the hit. The count
                // below and the drawing depend on this order.
                collisions.push_back(p->position);
                collisions.push_back(to);
                collisions.push_back(hit);
            }
        }
    }
    if (collisions.empty())
        GraphLog("\nOK - GRAFOS 3D CON VERSIONES CORRECTAS NO COLISIONAN CON GEOMETRIA\n");
    else
        GraphLog("\nERROR - NUM. PUNTOS GRAFO 3D COLISION ESC.: %d\n", int(collisions.size() / 3));

    unconnected.clear();
    for (int i = 0; i < m_numPointVis; ++i) {
        const int graph = GetGraphOfPoint(&m_points[i]);
        // A graph with a single point has nothing to link to, so it is not an error. This loop and
        // the next cover all loaded points, not just the graphs chosen for the sweep.
        if (m_points[i].numLinks == 0 && graph >= 0 && m_graphs[graph].count >= 2)
            unconnected.push_back(m_points[i].position);
    }
    if (unconnected.empty())
        GraphLog("\nOK - GRAFOS 3D CON NODOS CONECTADOS\n");
    else
        GraphLog("\nERROR - NUM. NODOS GRAFOS 3D NO CONECTADOS: %d\n", int(unconnected.size()));

    oneWay.clear();
    for (int i = 0; i < m_numPointVis; ++i) {
        PointVis* a = &m_points[i];
        for (int l = 0; l < a->numLinks; ++l) {
            PointVis* b = a->links[l];
            // Stored in pairs, with the point that has the link first and the one without the way
            // back second.
            if (!ContainsPoint(b->links, b->numLinks, a)) {
                oneWay.push_back(a->position);
                oneWay.push_back(b->position);
            }
        }
    }
    if (oneWay.empty())
        GraphLog("\nOK - GRAFOS 3D CON LINKS CONMUTATIVOS\n");
    else
        GraphLog("\nERROR - NUM. LINKS GRAFOS 3D NO CONMUTATIVOS: %d\n", int(oneWay.size() / 2));
}

// ---------------------------------------------------------------------------
// Debug drawing

namespace {

// Packs the colour as 0xAARRGGBB with full alpha, so red is 0xFFFF0000.
uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

uint32_t GraphColour(int slot) {
    static const uint8_t table[16][3] = {{255, 255, 255}, {255, 255, 0}, {255, 0, 255}, {255, 0, 0},
                                         {0, 255, 255},   {0, 255, 0},   {0, 0, 255},   {128, 128, 128},
                                         {192, 192, 192}, {128, 128, 0}, {128, 0, 128}, {128, 0, 0},
                                         {0, 128, 128},   {0, 128, 0},   {0, 0, 128},   {0, 0, 0}};
    // Wraps any slot into the table, negative ones included: 18 gives 2, and -1 gives (-1 + 16) %
    // 16 = 15. GetGraphOfPoint can give a negative slot for a point without a graph.
    const uint8_t* c = table[((slot % 16) + 16) % 16];
    return Rgb(c[0], c[1], c[2]);
}

} // namespace

void CNodesWorld::DebugDraw() {
    // Other objects of this class draw nothing, so shared settings don't lead to the same view
    // being drawn twice.
    if (GetInstance() != this)
        return;
    const sNavGraphVars& vars = GetNavGraphVars();
    const uint32_t red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255), white = Rgb(255, 255, 255);
    // Stands before the mode test, so the errors are drawn even when ShowNodesAI is 0.
    if (vars.ShowErrorNodesAI == 1) {
        DebugDrawBox(m_levelMin, m_levelMax, red);
        if (m_grid) {
            const V3D& out = m_grid->GetLastOutside();
            if (!(out.x == kFloatMax && out.y == kFloatMax && out.z == kFloatMax)) {
                DebugDrawSphere(out, 50.0f, red, 10, 10);
                DebugDrawLine(out - V3D(0, 10000000.0f, 0), out + V3D(0, 10000000.0f, 0), red);
            }
        }
    }
    const int mode = vars.ShowNodesAI;
    if (mode == 0)
        return;
    // A setting of -1 selects all graphs. Other values are compared with the graph number, which
    // need not equal the slot.
    auto selected = [&](int slot) {
        const GraphInfo* info = GetSlotInfo(slot);
        return vars.ShowNumGraph3DAI == -1 || (info && info->graphNumber == vars.ShowNumGraph3DAI);
    };
    DebugDrawBox(m_levelMin, m_levelMax, Rgb(204, 136, 136));
    for (int slot = 0; slot < m_numGraphs; ++slot) {
        if (!selected(slot))
            continue;
        const GraphInfo* info = GetSlotInfo(slot);
        const uint32_t colour = GraphColour(slot);
        DebugDrawBox(info->buildMin, info->buildMax, colour);
        DebugDrawSphere(info->start, 100.0f, colour, 10, 10);
        DebugDrawLine(V3D(info->start.x, info->buildMin.y, info->start.z),
                      V3D(info->start.x, info->buildMax.y, info->start.z), colour);
    }
    auto drawBuildRecords = [&]() {
        for (const InterRegionRecord& r : m_interRegion) {
            V3D centre;
            // The cell index can be turned into a position only while the build buffer exists.
            // After that the middle between the two points stands in for it.
            if (m_cells)
                GetPointBufferIndex(&centre, r.cell);
            else
                centre = (r.a->position + r.b->position) * 0.5f;
            DebugDrawSphere(centre, 50.0f, green, 2, 2);
            DebugDrawLine(centre, r.a->position, green);
            DebugDrawLine(centre, r.b->position, green);
        }
        for (const V3D& x : m_extraPoints)
            DebugDrawSphere(x, 50.0f, blue, 2, 2);
    };
    const int count = PointCount();
    if (mode == 1 || mode == 11) {
        for (int i = 0; i < count; ++i) {
            const PointVis& p = m_points[i];
            const int slot = GetGraphOfPoint(&p);
            // Mode 1 keeps to the selected graphs and their colours. Mode 11 shows all points in
            // red with their index, whatever graph is selected.
            if (mode == 1 && !selected(slot))
                continue;
            const uint32_t colour = mode == 1 ? GraphColour(slot) : red;
            DebugDrawSphere(p.position, 50.0f, colour, 2, 2);
            if (mode == 11)
                DebugFontPrint3D(p.position - V3D(0.0f, 25.0f, 0.0f), white, "%d", i);
            for (int l = 0; l < p.numLinks; ++l)
                DebugDrawLine(p.position, p.links[l]->position, colour);
        }
        drawBuildRecords();
        if (mode == 11 && m_grid) {
            const V3D& lo = m_grid->GetBottom();
            const V3D& size = m_grid->GetCellSize();
            int n[3];
            for (int a = 0; a < 3; ++a)
                n[a] = m_grid->GetDim(a);
            // Draws the grid lines one axis at a time, with u and v as the other two axes. There
            // is one more line than cells on each: for a grid of 4 by 3 by 2 the lines along x
            // number (3 + 1) * (2 + 1) = 12.
            for (int along = 0; along < 3; ++along) {
                const int u = (along + 1) % 3, v = (along + 2) % 3;
                for (int i = 0; i <= n[u]; ++i)
                    for (int j = 0; j <= n[v]; ++j) {
                        V3D a = lo, b = lo;
                        a[u] = b[u] = lo[u] + size[u] * float(i);
                        a[v] = b[v] = lo[v] + size[v] * float(j);
                        b[along] = lo[along] + size[along] * float(n[along]);
                        DebugDrawLine(a, b, green);
                    }
            }
        }
    } else if (mode >= 2 && mode <= 6) {
        static const char* const names[5] = {"ListNodesVis: %d\n", "ListNodesNotVis: %d\n", "ListNodesMap: %d\n",
                                             "ListNodesFree: %d\n", "ListNodesOutMap: %d\n"};
        const uint32_t colours[5] = {white, blue, red, red, Rgb(0, 0, 0)};
        // Modes 2 to 6 map to lists 0 to 4, and names and colours have to keep the same order.
        const std::vector<V3D>& list = m_statLists[mode - 2];
        for (const V3D& x : list)
            DebugDrawBox(x - V3D(5, 5, 5), x + V3D(5, 5, 5), colours[mode - 2]);
        BuildDebug(names[mode - 2], int(list.size()));
    } else if (mode == 7) {
        DebugDrawBox(m_levelMin, m_levelMax, white);
        const V3D half = m_analysisSize * 0.5f;
        // Each escape is the cell the flood reached and the far end of the line that met nothing,
        // drawn with the box size given to AnalizeMap.
        for (const EscapeRecord& r : m_escapes) {
            DebugDrawBox(r.cell - half, r.cell + half, red);
            DebugDrawLine(r.cell, r.escape, red);
        }
        const float radius = m_outdoor ? 5000.0f : 500.0f;
        for (const V3D& x : m_outsidePoints) {
            DebugDrawSphere(x, radius, white, 2, 2);
            DebugDrawLine(x, V3D(x.x, m_levelMin.y, x.z), white);
        }
    } else if (mode == 8) {
        DebugDrawBox(m_levelMin, m_levelMax, red);
    } else if (mode == 9 || mode == 10) {
        const std::vector<V3D>& hits = m_checkLists[0];
        // Reads the threes written by CheckGraphVersions. The bound i + 2 skips an incomplete
        // group at the end, and the loop over pairs below does the same with i + 1.
        for (size_t i = 0; i + 2 < hits.size(); i += 3) {
            DebugDrawSphere(hits[i], 25.0f, red, 2, 2);
            DebugDrawSphere(hits[i + 1], 25.0f, red, 2, 2);
            DebugDrawLine(hits[i], hits[i + 1], red);
            DebugDrawSphere(hits[i + 2], 50.0f, red, 10, 10);
        }
        for (const V3D& x : m_checkLists[1])
            DebugDrawSphere(x, 50.0f, green, 10, 10);
        const std::vector<V3D>& oneWay = m_checkLists[2];
        for (size_t i = 0; i + 1 < oneWay.size(); i += 2) {
            DebugDrawSphere(oneWay[i], 50.0f, green, 10, 10);
            DebugDrawSphere(oneWay[i + 1], 50.0f, blue, 10, 10);
            DebugDrawLine(oneWay[i], oneWay[i + 1], red);
        }
    }
}
