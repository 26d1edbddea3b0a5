/*
 * Holds the level's single 3D navigation graph and answers geometric questions about it, mostly by
 * casting collision lines. Create makes the instance and, for a negative number, loads the level's
 * data or falls back to a small default volume. The adjacency query searches the point grid with
 * one of the line tests as its filter, and GetPathOrient feeds the candidates it finds into
 * WalkGraphOriented, which steps from link to link by angle. Visibility, passability and corner
 * tests are static and need no instance, so the hook installed at the end works before a graph
 * exists.
 */
#include "AI/Generic/NodesWorld.h"

#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "AI/Generic/NodesWorldSearch.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "World/CollisionGrid.h"
#include "World/MapElements.h"
#include "World/WorldGvars.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Owned here: set by Create, cleared by Destroy or by the destructor, and null whenever no graph
// exists.
CNodesWorld* g_instance = nullptr;

// NaN and infinity both fail, which lets the queries refuse bad positions before any line is cast
// or any direction normalised.
bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The side and up vectors of a direction: side horizontal, up upwards for a
// horizontal direction.
void SideAndUp(const V3D& d, V3D* side, V3D* up) {
    // For d = (1,0,0) this gives side (0,0,1) and up (0,1,0). A vertical d has no horizontal part,
    // so s is zero and the fixed x axis stands in; without it there would be no usable side to
    // cross with d.
    const V3D s(-d.z, 0.0f, d.x);
    *side = s.LengthSq() > 0.0f ? s.Normalized() : V3D(1.0f, 0.0f, 0.0f);
    *up = Cross(*side, d).Normalized();
}

// Segments are collected only when the caller passes a list and the display variable is on, so a
// list can come back empty after a successful test.
bool Recording(const GraphSegmentList* recorder) {
    return recorder && GetNavGraphVars().ShowTestCanGoAI != 0;
}

// True means blocked. The callers want just the yes or no, so no hit details are requested.
bool SegmentHits(const V3D& a, const V3D& b, int32_t mask) {
    return AILineCheck(a, b, unsigned(mask), nullptr, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// Singleton and settings

CNodesWorld* CNodesWorld::Create(int number, const char* levelFolder, const V3D& start, int flag) {
    if (!g_instance)
        g_instance = new CNodesWorld;
    // A negative number reloads into an existing graph as well. The load result is dropped here:
    // the returned graph may hold only the fallback volume.
    if (number < 0)
        g_instance->CreateFromScript(number, levelFolder, start, flag);
    return g_instance;
}

CNodesWorld* CNodesWorld::GetInstance() {
    return g_instance;
}

void CNodesWorld::Destroy() {
    CNodesWorld* graph = g_instance;
    // Cleared before the delete, so GetInstance already returns null while the destructor runs.
    g_instance = nullptr;
    delete graph;
}

CNodesWorld::CNodesWorld() : CNodesWorldSup(kGraphFiles3D) {
    m_outdoor = ReadIntGvar("IsMapOutDoor") != 0;
    m_settings.regionReach = 3000.0f;
    m_settings.extraLinkDistance = m_outdoor ? 50000.0f : 10000.0f;
    m_settings.orientSearchDistance = 3300.0f;
    m_settings.adjacencyLimit = m_outdoor ? 200000.0f : 10000.0f;
    m_gridCellSize = m_outdoor ? 12500.0f : 750.0f;
    m_buildRadius = m_outdoor ? 751.0f : 131.0f;
    m_buildMask = 1354;
    // Raises a shared variable, never lowers it: a value of 200 stays as it is indoors, where the
    // build radius is 131, but becomes 751 outdoors.
    float& next = GetNavGraphVars().DistNextPosGoTarget3DAI;
    if (next < m_buildRadius)
        next = m_buildRadius;
}

CNodesWorld::~CNodesWorld() {
    // Before the base frees the points, so the searches over them go first.
    ReleaseGraphMemory();
    // Matters when the graph is deleted directly; through Destroy the pointer is already null.
    if (g_instance == this)
        g_instance = nullptr;
}

// ---------------------------------------------------------------------------
// Loading

bool CNodesWorld::CreateFromScript(int number, const char* levelFolder, const V3D& start, int flag) {
    (void)start;
    (void)flag;
    ResetLevel(levelFolder);
    // Only -1 reads files. Any other number leaves the graph reset and still reports success, so
    // -2 passed to Create empties it.
    if (number != -1)
        return true;
    GraphLog("\nReading Graph...\n");
    SetBuildGeometry(V3D(), V3D(), V3D(), V3D(), V3D(), 0.0f);
    const bool loaded = LoadAndSetFlag();
    if (loaded) {
        if (m_outdoor) {
            BeginMapDummySearch("DM_Atmosphere", false);
            char name[32];
            // The dummy's height acts as a ceiling that can only lower the level's top: with a top
            // of 5000, a dummy at 3000 gives 3000 and one at 6000 changes nothing. A missing dummy
            // is reported, but the load still counts as successful.
            V3D position, angles;
            bool plain = false;
            if (!NextMapDummy(name, sizeof(name), &position, &angles, &plain))
                ReportGraphError("ERROR AI: Dummy DM_Atmosphere no encontrado.\n");
            else if (position.y < m_levelMax.y)
                m_levelMax.y = position.y;
        }
        GraphLog("NODES 3D AI LEVEL LOADED.\n\n");
    } else {
        GraphLog("NODES 3D AI LEVEL NOT LOADED.\n\n");
        // Without graph data the geometry becomes a cube of this edge length, passed with half the
        // edge as its first vector and the three axes scaled to the full edge.
        const float size = m_outdoor ? 1400.0f : 130.0f;
        SetBuildGeometry(V3D(size, size, size) * 0.5f, V3D(size, 0.0f, 0.0f), V3D(0.0f, size, 0.0f),
                         V3D(0.0f, 0.0f, size), V3D(size, size, size), m_margin);
    }
    // Runs after both outcomes, since the geometry and the level's top must be settled first. The
    // return value still tells a real load from the fallback.
    BuildGridElements();
    return loaded;
}

bool CNodesWorld::Load() {
    // The header reader appends character types: start every slot afresh.
    for (GraphInfo& info : m_slotInfo)
        info = GraphInfo();
    GraphLog("Loading Graph 3D AI...\n");
    char base[GRAPH_FOLDER_MAX + 32];
    std::snprintf(base, sizeof(base), "%s/AI/PathAI", m_levelFolder);
    return LoadPathAI(base);
}

// Stores a mask in each type and their union in the header.
void CNodesWorld::ComputeHeaderMasks(GraphInfo* info) {
    int32_t mask = 0;
    for (GraphCharType& type : info->types) {
        type.mask = MeasureCharacterType(type.name.c_str());
        // -1 has every bit set, so merging it would turn the whole union into -1. Masks 2, 8 and
        // -1 therefore combine to 10, while the type itself keeps its -1.
        if (type.mask != -1)
            mask |= type.mask;
    }
    info->mask = mask;
}

// Slots are searched in order and the first exact, case-sensitive match wins, so a type listed in
// two graphs yields the lower slot's entry. The entry is copied; a null out just asks whether it
// exists.
bool CNodesWorld::FindEntityTypeEntry(const char* typeName, GraphCharType* out) {
    if (!typeName)
        return false;
    for (const GraphInfo& info : m_slotInfo) {
        for (const GraphCharType& type : info.types) {
            if (std::strcmp(type.name.c_str(), typeName) == 0) {
                if (out)
                    *out = type;
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Queries

bool CNodesWorld::ArePointsVisible(const V3D& from, const V3D& to, const PathQueryParams& params,
                                   GraphSegmentList* recorder, bool noDown) {
    if (!Finite(from) || !Finite(to))
        return false;
    // The centre line goes first: when it is blocked, the eight offset lines are never cast.
    if (SegmentHits(from, to, params.mask))
        return false;
    const bool record = Recording(recorder);
    if (record)
        recorder->push_back(GraphSegment{from, to});
    const V3D delta = to - from;
    const float length = delta.Length();
    const V3D d = delta.Normalized();
    V3D side, up;
    SideAndUp(d, &side, &up);
    const V3D diagonal = (-1.0f * up - side).Normalized();
    const V3D other = (up - side).Normalized();
    const V3D offsets[8] = {side, -side, up, -up, diagonal, -diagonal, other, -other};
    for (int i = 0; i < 8; ++i) {
        // Skips just the line straight below, as for a mover close to the ground. The two lower
        // diagonals are still tested.
        if (i == 3 && noDown)
            continue;
        const V3D a = from + offsets[i] * params.radius;
        // Parallel to the centre line and equally long, so the nine lines outline a tube of the
        // given radius. On a failure the recorder keeps the lines that passed before it.
        const V3D b = a + d * length;
        if (SegmentHits(a, b, params.mask))
            return false;
        if (record)
            recorder->push_back(GraphSegment{a, b});
    }
    return true;
}

bool CNodesWorld::IsPassable(const V3D& from, const V3D& to, const PathQueryParams& params) {
    if (!Finite(from) || !Finite(to))
        return false;
    if (SegmentHits(from, to, params.mask))
        return false;
    const V3D delta = to - from;
    const float factor = GetNavGraphVars().FactorDistTestColCharAI;
    // Offset lines cover at most factor times radius: with a factor of 3, a radius of 100 and a
    // target 1000 away, they are 300 long. The centre line above has already covered the full
    // distance.
    const float length = std::min(delta.Length(), factor * params.radius);
    const V3D d = delta.Normalized();
    V3D side, up;
    SideAndUp(d, &side, &up);
    const V3D diagonal = (-1.0f * up - side).Normalized();
    const V3D other = (up - side).Normalized();
    const V3D offsets[8] = {side, -side, up, -up, diagonal, -diagonal, other, -other};
    for (const V3D& offset : offsets) {
        const V3D p = from + offset * params.radius;
        // Unlike the visibility test, these lines converge on the target's centre, so a narrow
        // spot around the target itself does not block them.
        if (SegmentHits(p, p + (to - p).Normalized() * length, params.mask))
            return false;
    }
    // The lines alone don't decide; the step test over the same shortened length has the last
    // word.
    return StepIsFree(from, d, length, params);
}

bool CNodesWorld::CanTurnCorner(const V3D& a, const V3D& b, const V3D& c, const PathQueryParams& params, int side,
                                GraphSegmentList* recorder) {
    if (!Finite(a) || !Finite(b) || !Finite(c))
        return false;
    V3D sideIn, upIn, sideOut, upOut;
    SideAndUp((b - a).Normalized(), &sideIn, &upIn);
    SideAndUp((c - b).Normalized(), &sideOut, &upOut);
    // Zero mirrors both sides to test the other flank of the corner; the up vectors stay, so the
    // same three heights are covered.
    if (side == 0) {
        sideIn = -sideIn;
        sideOut = -sideOut;
    }
    const V3D in[3] = {sideIn, (sideIn + upIn).Normalized(), (sideIn - upIn).Normalized()};
    const V3D out[3] = {sideOut, (sideOut + upOut).Normalized(), (sideOut - upOut).Normalized()};
    const bool record = Recording(recorder);
    for (int i = 0; i < 3; ++i) {
        // Joins the body's flank on leaving b to its flank on arriving. Arriving along +x and
        // leaving along +z with radius 100, the level line runs from b + (-100,0,0) to b +
        // (0,0,100).
        const V3D p = b + out[i] * params.radius, q = b + in[i] * params.radius;
        if (SegmentHits(p, q, params.mask))
            return false;
        if (record)
            recorder->push_back(GraphSegment{p, q});
    }
    return true;
}

int CNodesWorld::GetPointsVisPointAdyacent(const V3D& point, PointVis** out, int max, int* count,
                                           const PathQueryParams& params, float distMin, float distMax,
                                           bool softLimit, int kind, bool reverse) {
    if (count)
        *count = 0;
    // Written as a negation so that a NaN distance is reported too. It only reports; the search
    // continues with the values given.
    if (!(distMin <= distMax))
        ReportGraphError("ERROR CNodesWorld::GetPointsVisPointAdyacent: !(distMin <= distMax): DistMin: %f DitsMax: %f\n",
                         double(distMin), double(distMax));
    if (!Finite(point) || !m_grid || !out)
        return 0;
    if (!m_grid->IsInside(point)) {
        m_grid->NoteOutside(point);
        return 0;
    }
    const bool outdoor = m_outdoor;
    // The filter run on candidates. With reverse set, lines go from the candidate to the point,
    // which matters for tests that treat their two ends differently, such as IsPassable.
    auto test = [&](PointVis* candidate) {
        const V3D& a = reverse ? candidate->position : point;
        const V3D& b = reverse ? point : candidate->position;
        switch (kind) {
        case ADJ_VISIBLE:
            return ArePointsVisible(a, b, params, nullptr, false);
        case ADJ_PASSABLE:
            return IsPassable(a, b, params);
        case ADJ_SEGMENT:
            return !SegmentHits(a, b, params.mask);
        case ADJ_PHYSICS_SEGMENT: {
            V3D hit;
            return !WorldLine3DPhysicsTest(a, b, &hit, nullptr, false, 6);
        }
        case ADJ_SAME_FLOOR:
            // Outdoors every candidate passes, as floors are compared only in closed levels.
            return outdoor || GetFloorIndex(a.y) == GetFloorIndex(b.y);
        default:
            return true;
        }
    };
    const GraphShellSearch search{m_grid, distMin, distMax, softLimit, m_settings.adjacencyLimit};
    const int found = SearchAdjacentPoints(search, point, out, max, test);
    if (count)
        *count = found;
    return found;
}

bool CNodesWorld::HasPathPoints(const V3D& point, const PathQueryParams& params, int kind) {
    // One slot is enough, because only the existence of a point matters.
    PointVis* found[1];
    int count = 0;
    GetPointsVisPointAdyacent(point, found, 1, &count, params, 0.0f, m_outdoor ? 25000.0f : 3001.0f, false, kind,
                              false);
    return count > 0;
}

namespace {

bool AnyLink(void*, float, const PointVis*, const PointVis*) {
    return true;
}

} // namespace

bool CNodesWorld::GetPathOrient(PathList* path, int depth, const V3D& direction, const V3D& start, bool useGiven,
                                PointVis** node, const PathQueryParams& params, bool followDirection) {
    if (depth > MAX_POINTS_PATH) {
        ReportGraphError("ERROR CNodesWorld::GetPathOrient: !(depthPath <= MAX_POINTS_PATH): DepthPath: %d "
                         "MAX_POINTS_PATH: %d\n",
                         depth, int(MAX_POINTS_PATH));
        // Clamped rather than refused: the walk's visited array is sized from this limit.
        depth = MAX_POINTS_PATH;
    }
    if (!path)
        return false;
    path->clear();
    if (!Finite(start) || !Finite(direction))
        return false;
    PointVis* candidates[7];
    int count = 0;
    // IndexOf comes before the position is read, so a pointer that isn't one of this graph's
    // points is not followed. If the given point is unknown or out of sight, the search below
    // takes over.
    if (useGiven && node && IndexOf(*node) >= 0 && ArePointsVisible(start, (*node)->position, params, nullptr, false)) {
        candidates[0] = *node;
        count = 1;
    } else {
        GetPointsVisPointAdyacent(start, candidates, 7, &count, params, 0.0f, m_settings.orientSearchDistance, true,
                                  ADJ_VISIBLE, false);
    }
    if (count == 0)
        return false;
    const GraphOrientWalk walk{this, false, &AnyLink, nullptr};
    return WalkGraphOriented(walk, path, depth, direction, start, candidates, count, node, followDirection);
}

// ---------------------------------------------------------------------------
// The oriented walk

V3D FlattenWalkDirection(const V3D& d) {
    // (0.5, 0.8, 0) becomes (0.5, 0, 0), while a nearly vertical (0.05, 1, 0.05) keeps its height,
    // since flattening it would leave almost no direction. The result is not normalised again.
    V3D out = d;
    if (std::fabs(d.x) > 0.1f || std::fabs(d.z) > 0.1f)
        out.y = 0.0f;
    return out;
}

// Needs at least one candidate, as the first is read unconditionally. The path is built at the
// front, so it ends up with the farthest point first and the starting point last.
bool WalkGraphOriented(const GraphOrientWalk& walk, PathList* path, int depth, V3D dir, const V3D& start,
                       PointVis* const* candidates, int candidateCount, PointVis** node, bool followDirection) {
    const float quarter = 0.785398f;
    dir = FlattenWalkDirection(dir);
    auto angleTo = [&](const V3D& from, const V3D& to) {
        V3D v = to - from;
        if (walk.flat)
            v.y = 0.0f;
        return AngleBetweenV3D(walk.flat ? dir.Normalized() : dir, v);
    };
    PointVis* current = candidates[0];
    if (candidateCount > 1) {
        // The first candidate under 45 degrees is taken at once, even if a later one fits better:
        // for 60, 40 and 10 degrees the 40 wins. If none is under 45, the smallest angle wins.
        int best = -1, within = -1;
        float bestAngle = 0.0f;
        for (int i = 0; i < candidateCount && within < 0; ++i) {
            const float a = angleTo(start, candidates[i]->position);
            if (a < quarter)
                within = i;
            else if (best < 0 || a < bestAngle) {
                best = i;
                bestAngle = a;
            }
        }
        current = candidates[within >= 0 ? within : best];
    }
    path->push_front(PathPoint{current->position, current, 0.0f});
    PointVis* visited[MAX_POINTS_PATH + 1];
    int visitedCount = 0;
    visited[visitedCount++] = current;
    while (int(path->size()) < depth) {
        // At a dead end the history is forgotten so the walk can turn back along its single link.
        // With points A, B, C in a row and a depth of 5, it goes A, B, C, B, A instead of stopping
        // at C.
        if (current->numLinks == 1) {
            visited[0] = current;
            visitedCount = 1;
        }
        const float* values = walk.graph->GetLinkValues(walk.graph->IndexOf(current));
        int best = -1, within = -1;
        float bestAngle = 0.0f;
        for (int i = 0; i < current->numLinks && within < 0; ++i) {
            PointVis* target = current->links[i];
            const float value = values ? values[i] : 0.0f;
            if (CNodesWorldSup::ContainsPoint(visited, visitedCount, target) ||
                !walk.usable(walk.user, value, current, target))
                continue;
            const float a = angleTo(current->position, target->position);
            if (a < quarter)
                within = i;
            else if (best < 0 || a < bestAngle) {
                best = i;
                bestAngle = a;
            }
        }
        const int chosen = within >= 0 ? within : best;
        if (chosen < 0)
            break;
        PointVis* target = current->links[chosen];
        // The front is still the point being left, so the value must be stored before the target
        // is pushed. The last point reached keeps 0.
        path->front().linkValue = values ? values[chosen] : 0.0f;
        path->push_front(PathPoint{target->position, target, 0.0f});
        // Keeps the array in bounds for a caller that passes a larger depth directly; points
        // beyond it are simply not remembered.
        if (visitedCount < MAX_POINTS_PATH + 1)
            visited[visitedCount++] = target;
        // Steers by the step just taken, letting the walk follow bends; otherwise the initial
        // direction rules every choice.
        if (followDirection)
            dir = FlattenWalkDirection(target->position - current->position);
        current = target;
    }
    // Hands back the last point reached, which a caller can pass in again with useGiven to
    // continue from there.
    if (node)
        *node = current;
    return true;
}

namespace {

// Translates the obstacle filter into query parameters and runs the full test, including the line
// below, with nothing recorded.
bool FilterVisibility(const V3D& a, const V3D& b, const AIObstacleFilter& filter) {
    PathQueryParams params;
    params.name = filter.name;
    params.radius = filter.radius;
    params.mask = int32_t(filter.mask);
    return CNodesWorld::ArePointsVisible(a, b, params, nullptr, false);
}

} // namespace

void InstallNavGraphVisibility() {
    SetAIGraphVisibilityHook(&FilterVisibility);
}
