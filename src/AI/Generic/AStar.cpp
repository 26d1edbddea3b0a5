/*
 * Finds walking paths by an A* search run backwards, from the target to the mover, over the points
 * of a navigation graph. The base search owns one record and one state per graph point, sized when
 * it is built, and a run moves records between an open heap and a closed array. The tests for
 * sight, passage and nearby points come from the derived class, here the 3D one, and read the
 * mover's parameters from a shared member that must be loaded first. Closed and open lists are
 * kept after a run, for the debug drawing and for the next reset.
 */
#include "AI/Generic/AStar.h"

#include "AI/Generic/NodesWorldConfig.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/WithLifeEntity.h"

#include <cfloat>
#include <cstring>

namespace {

CAStar* g_search3D = nullptr;

// Orders the open heap by f, the cost so far plus the straight distance to the mover.
bool RecordLess(const CAStarSup::ELEM_ASTAR* a, const CAStarSup::ELEM_ASTAR* b) {
    return a->f < b->f;
}

bool RecordEqual(const CAStarSup::ELEM_ASTAR* a, const CAStarSup::ELEM_ASTAR* b) {
    return a->node == b->node;
}

// Keeps each state's position in step with the heap, so an open record can be updated without
// searching for it. The search's start record has no state and is skipped.
void RecordPlaced(CAStarSup::ELEM_ASTAR* record, int index) {
    if (record->state) {
        record->state->position = index;
        record->state->state = CAStarSup::STATE_OPEN;
    }
}

bool SamePosition(const V3D& a, const V3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void ReleaseSearchesOver(const CNodesWorldSup* graph);

// ---------------------------------------------------------------------------
// Construction

CAStarSup::CAStarSup(CNodesWorldSup* graph, float nodeSearchRadius)
    : m_graph(graph), m_nodeSearchRadius(nodeSearchRadius),
      m_open(graph ? graph->PointCount() : 0, &RecordLess, &RecordEqual, &RecordPlaced) {
    CNodesWorldSup::SetPointsReleasedHook(&ReleaseSearchesOver);
    const int n = graph ? graph->PointCount() : 0;
    m_states.resize(size_t(n));
    m_buckets.assign(STATE_BUCKETS, nullptr);
    m_records.resize(size_t(n + 1));
    // Buckets and records point into m_states, so that vector must not be resized after this loop.
    // Point i goes to the head of bucket i % STATE_BUCKETS. The extra record, at index n, stands
    // for the target, which is no graph point.
    for (int i = 0; i < n; ++i) {
        NodeState& state = m_states[size_t(i)];
        state = NodeState{-1, STATE_NOT_VISITED, i, i, m_buckets[size_t(i % STATE_BUCKETS)]};
        m_buckets[size_t(i % STATE_BUCKETS)] = &state;
        m_records[size_t(i)] = ELEM_ASTAR{graph->GetPointVis(i), nullptr, -1.0f, -1.0f, &state, 0.0f};
    }
    m_recordCount = n;
    // One more than the points, so the closed array can hold every node plus the start record.
    m_recordCapacity = n + 1;
    m_closedCapacity = n + 1;
    m_closed.assign(size_t(m_closedCapacity), nullptr);
}

CAStarSup::~CAStarSup() = default;

// Null for a node the graph does not know, and when the search was built over no points.
const CAStarSup::NodeState* CAStarSup::FindState(const PointVis* node) const {
    const int key = m_graph ? m_graph->IndexOf(node) : -1;
    if (key < 0 || m_states.empty())
        return nullptr;
    for (const NodeState* s = m_buckets[size_t(key % STATE_BUCKETS)]; s; s = s->next)
        if (s->key == key)
            return s;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Operations every search shares

int CAStarSup::GetNeighbours(const PointVis* node, const V3D& previous, PointVis** out, float* values, int max,
                             int* count) {
    return m_graph->GetLinkedPoints(node, previous, out, values, max, count);
}

// Plain distance, with the link value ignored, so the straight-line estimate in FindPath never
// exceeds the cost still to go.
float CAStarSup::Cost(const V3D& from, const PointVis* to, float value) {
    (void)value;
    return (to->position - from).Length();
}

int CAStarSup::GetGraphIndex(const PointVis* node) {
    return m_graph->GetGraphOfPoint(node);
}

bool CAStarSup::IsLinkUsable(float value, const void* moverData, const PointVis* from, const PointVis* to) {
    (void)value;
    (void)moverData;
    (void)from;
    (void)to;
    return true;
}

bool CAStarSup::IsNodeOnGraphOfType(const PointVis* node, const char* typeName) {
    return typeName && m_graph->IsTypeInGraphOfPoint(node, typeName);
}

// Overwrites part of m_params with the type's entry, so they no longer match the last path query.
// Pass 4 counts as a failure even when a node came back.
bool CAStarSup::IsPointOnGraphOfType(const V3D& point, const char* typeName) {
    if (!typeName || !LoadTypeEntry(typeName))
        return false;
    PointVis* node = nullptr;
    int count = 0, pass = 0;
    FindNearestNode(point, &node, 1, &count, &pass, -1);
    return count > 0 && pass != 4 && IsNodeOnGraphOfType(node, typeName);
}

// The type test must come before the cast: other entities have no action class to look up.
bool CAStarSup::IsEntityOnItsGraph(const cEntity* entity) {
    if (!entity || !entity->IsTypeHash(EntityType::WithLife))
        return false;
    V3D position;
    entity->GetPosition(&position);
    return IsPointOnGraphOfType(position, static_cast<const cWithLifeEntity*>(entity)->GetActClassName());
}

bool CAStarSup::IsNodeOnGraphOfEntity(const PointVis* node, const cEntity* entity) {
    if (!entity || !entity->IsTypeHash(EntityType::WithLife))
        return false;
    return IsNodeOnGraphOfType(node, static_cast<const cWithLifeEntity*>(entity)->GetActClassName());
}

// Mode 1 draws the closed nodes, 2 the open ones, 3 both; another non-zero mode draws just the
// target and the mover. The open heap counts from 1, the closed array from 0.
void CAStarSup::DebugDraw() {
    const int show = GetNavGraphVars().ShowAStarAI;
    if (show == 0)
        return;
    if (show == 1 || show == 3)
        for (int i = 0; i < m_closedCount; ++i)
            if (m_closed[size_t(i)]->node)
                DrawDebugSphere(m_closed[size_t(i)]->node->position, 50.0f, 0xFF0000FFu, 2, 2);
    if (show == 2 || show == 3)
        for (int i = 1; i <= m_open.Count(); ++i)
            if (m_open.GetAt(i)->node)
                DrawDebugSphere(m_open.GetAt(i)->node->position, 50.0f, 0xFFFF00FFu, 2, 2);
    DrawDebugSphere(m_target, 50.0f, 0xFF00FF00u, 2, 2);
    DrawDebugSphere(m_mover, 50.0f, 0xFFFF0000u, 2, 2);
}

// ---------------------------------------------------------------------------
// Nearest nodes

PointVis* CAStarSup::NearestAcceptable(const V3D& point, PointVis* const* candidates, int n, int group) {
    PointVis* best = nullptr;
    float bestSq = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (group >= 0 && !m_graph->SameGroup(GetGraphIndex(candidates[i]), group))
            continue;
        const float d = (candidates[i]->position - point).LengthSq();
        if (!best || d < bestSq) {
            best = candidates[i];
            bestSq = d;
        }
    }
    return best;
}

// Visible points may fill the whole of out, with pass 0. Otherwise each fallback kind gives a
// single node, the nearest, with its kind in pass. On failure pass still holds the last kind
// tried, so callers must go by count.
void CAStarSup::NearestQuick(const V3D& point, PointVis** out, int max, int* count, int* pass, float radius) {
    *count = 0;
    *pass = 0;
    if (max <= 0 || !out)
        return;
    int n = Adjacent(point, out, max, radius, false, ADJ_VISIBLE, false);
    if (n > 0) {
        *count = n;
        return;
    }
    PointVis* local[4];
    const int want = max < 4 ? max : 4;
    for (int kind : {ADJ_SEGMENT, ADJ_PHYSICS_SEGMENT}) {
        *pass = kind;
        n = Adjacent(point, local, want, radius, false, kind, false);
        if (PointVis* best = NearestAcceptable(point, local, n, -1)) {
            out[0] = best;
            *count = 1;
            return;
        }
    }
}

// Passable points come first, four at most; if the first of them is in another group, the result
// is empty and no fallback is tried. The fallbacks filter each candidate by group and give one
// node. Entries of out beyond count mean nothing.
void CAStarSup::Nearest(const V3D& point, PointVis** out, int max, int* count, int* pass, int group, float radius,
                        int fourthMax) {
    *count = 0;
    *pass = 1;
    if (max <= 0 || !out)
        return;
    const int want = max < 4 ? max : 4;
    int n = Adjacent(point, out, want, radius, false, ADJ_PASSABLE, true);
    if (n > 0) {
        if (group >= 0 && !m_graph->SameGroup(GetGraphIndex(out[0]), group))
            return;
        *count = n;
        return;
    }
    PointVis* local[20];
    for (int kind : {ADJ_SEGMENT, ADJ_PHYSICS_SEGMENT, ADJ_SAME_FLOOR}) {
        *pass = kind;
        const bool fourth = kind == ADJ_SAME_FLOOR;
        // fourthMax must stay within the 20 slots of local. With max 10 and fourthMax 20, the
        // first two kinds ask for 4 candidates and the last for 10.
        const int limit = fourth ? (max < fourthMax ? max : fourthMax) : want;
        n = Adjacent(point, local, limit, radius, fourth, kind, !fourth);
        if (PointVis* best = NearestAcceptable(point, local, n, group)) {
            out[0] = best;
            *count = 1;
            return;
        }
    }
    *count = 0;
}

// ---------------------------------------------------------------------------
// The search

void CAStarSup::ResetSearch() {
    // Only records in the two lists have a changed state, so this avoids a pass over the whole
    // graph. It must run before the lists are emptied, or those nodes would look visited in the
    // next search.
    for (int i = 0; i < m_closedCount; ++i)
        if (m_closed[size_t(i)]->state)
            m_closed[size_t(i)]->state->state = STATE_NOT_VISITED;
    for (int i = 1; i <= m_open.Count(); ++i)
        if (m_open.GetAt(i)->state)
            m_open.GetAt(i)->state->state = STATE_NOT_VISITED;
    m_closedCount = 0;
    m_open.Clear();
}

bool CAStarSup::AddClosed(ELEM_ASTAR* record) {
    if (m_closedCount >= m_closedCapacity)
        return false;
    m_closed[size_t(m_closedCount)] = record;
    if (record->state) {
        record->state->position = m_closedCount;
        record->state->state = STATE_CLOSED;
    }
    ++m_closedCount;
    return true;
}

// Fills the gap with the last entry, so the order of the closed array carries no meaning. The
// record's own state is left as it was: the caller pushes it on the heap, which marks it open.
void CAStarSup::RemoveClosed(ELEM_ASTAR* record) {
    const int at = record->state->position;
    if (at < 0 || at >= m_closedCount)
        return;
    ELEM_ASTAR* last = m_closed[size_t(m_closedCount - 1)];
    m_closed[size_t(at)] = last;
    if (last->state)
        last->state->position = at;
    --m_closedCount;
}

// The list runs from the target at the front to the mover's end at the back. False with both flags
// true means that no path list was given or the start could not be queued. The output pointers may
// be null.
bool CAStarSup::FindPath(PathList* path, const void* moverData, const V3D& mover, const V3D& target,
                         const PathQueryParams& params, bool* moverOnGraph, bool* found, int* pass) {
    bool onGraph = true, targetFound = true;
    int targetPass = 1;
    auto answer = [&](bool result) {
        if (moverOnGraph)
            *moverOnGraph = onGraph;
        if (found)
            *found = targetFound;
        if (pass)
            *pass = targetPass;
        return result;
    };
    // Set before any sight or passage test, since those of the 3D search read m_params.
    m_params = params;
    m_target = target;
    m_mover = mover;
    if (path)
        path->clear();
    ResetSearch();
    if (!path)
        return answer(false);
    // A direct way needs no graph: the list is target, then mover, even when both are the same
    // point.
    if (SamePosition(mover, target) || CanPass(mover, target)) {
        path->push_front(PathPoint{mover, nullptr, 0.0f});
        path->push_front(PathPoint{target, nullptr, 0.0f});
        return answer(true);
    }
    // A graph without points (or not the one this object was made over)
    // has no node for anybody.
    if (m_recordCount == 0 || m_graph->PointCount() != m_recordCount) {
        onGraph = false;
        return answer(false);
    }
    PointVis* moverNode = nullptr;
    int moverCount = 0, moverPass = 0;
    FindNearestNodeQuick(mover, &moverNode, 1, &moverCount, &moverPass);
    if (moverCount == 0) {
        onGraph = false;
        return answer(false);
    }
    // Restricts the target's nodes to the mover's group, so the search does not start in a part of
    // the graph grouped apart from the mover.
    const int moverGraph = GetGraphIndex(moverNode);

    // Null node and null state mark the record of the target itself.
    ELEM_ASTAR* start = &m_records[size_t(m_recordCount)];
    *start = ELEM_ASTAR{nullptr, nullptr, 0.0f, (mover - target).Length(), nullptr, 0.0f};
    if (!m_open.Push(start))
        return answer(false);

    PointVis* neighbours[NEIGHBOUR_MAX];
    float values[NEIGHBOUR_MAX];
    const V3D nowhere(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    while (!m_open.Empty()) {
        ELEM_ASTAR* k = m_open.Top();
        m_open.Pop();
        const V3D at = k->node ? k->node->position : target;
        const V3D previous = k->parent && k->parent->node ? k->parent->node->position : nowhere;

        // Done when the mover sees this point, or when it is the mover's own nearest node. The
        // second test serves a node found by a fallback kind, which the mover may not see.
        if ((moverPass != 0 && SamePosition(at, moverNode->position)) || CanSee(mover, at)) {
            // The record has left the heap, so it must be in the closed array for the next reset
            // to find its state.
            if (k->node)
                AddClosed(k);
            // Following parents leads towards the target. For A with parent B, the pushes A, B,
            // target give the list target, B, A. The mover's position is not added here, unlike in
            // the direct case.
            for (const ELEM_ASTAR* r = k; r && r->node; r = r->parent)
                path->push_front(PathPoint{r->node->position, r->node, r->linkValue});
            path->push_front(PathPoint{target, nullptr, 0.0f});
            return answer(true);
        }

        int count = 0;
        // The target has no links, so its neighbours are the nodes near it, with link value 0.
        // This branch runs once, for the start record.
        if (!k->node) {
            FindNearestNode(target, neighbours, NEIGHBOUR_MAX, &count, &targetPass, moverGraph);
            if (count == 0 || targetPass == 4) {
                targetFound = false;
                path->clear();
                return answer(false);
            }
            for (int i = 0; i < count; ++i)
                values[i] = 0.0f;
        } else {
            GetNeighbours(k->node, previous, neighbours, values, NEIGHBOUR_MAX, &count);
        }
        AddClosed(k);

        for (int i = 0; i < count; ++i) {
            PointVis* x = neighbours[i];
            const float v = values[i];
            // The from node is null when leaving the target, so an override must accept that.
            if (!IsLinkUsable(v, moverData, k->node, x))
                continue;
            // With k->g 300, a step of 400 and 500 left to the mover, g becomes 700 and f 1200. A
            // visited record with g 650 is kept; one with g 800 is rewritten.
            const float g = Cost(at, x, v) + k->g;
            const int index = m_graph->IndexOf(x);
            if (index < 0 || index >= m_recordCount)
                continue;
            ELEM_ASTAR* record = &m_records[size_t(index)];
            NodeState* state = record->state;
            // An unvisited record may hold g from an earlier search, so its state is tested before
            // g is compared.
            if (state->state != STATE_NOT_VISITED && !(g < record->g))
                continue;
            // Nodes reached from the target get no parent, which ends the walk that builds the
            // path.
            record->parent = SamePosition(at, target) ? nullptr : k;
            record->linkValue = v;
            record->f = g + (x->position - mover).Length();
            record->g = g;
            if (state->state == STATE_OPEN) {
                m_open.Update(state->position);
            } else {
                // A cheaper way reopens a closed node. It must leave the closed array first, so
                // that it is never in both lists and position has one meaning.
                if (state->state == STATE_CLOSED)
                    RemoveClosed(record);
                if (!m_open.Push(record)) {
                    path->clear();
                    return answer(false);
                }
            }
        }
    }
    // The heap ran dry: found is also false when the target has nodes but no usable route joins
    // them to the mover.
    targetFound = false;
    return answer(false);
}

// ---------------------------------------------------------------------------
// The 3D search

CAStar* CAStar::GetInstance() {
    if (!g_search3D && CNodesWorld::GetInstance())
        g_search3D = new CAStar(CNodesWorld::GetInstance());
    return g_search3D;
}

CAStar* CAStar::Existing() {
    return g_search3D;
}

void CAStar::Destroy() {
    CAStar* search = g_search3D;
    g_search3D = nullptr;
    delete search;
}

CAStar::CAStar(CNodesWorld* graph) : CAStarSup(graph, 6000.0f) {}

bool CAStar::CanSee(const V3D& a, const V3D& b) {
    return CNodesWorld::ArePointsVisible(a, b, m_params, nullptr, false);
}

bool CAStar::CanPass(const V3D& a, const V3D& b) {
    return CNodesWorld::IsPassable(a, b, m_params);
}

int CAStar::Adjacent(const V3D& point, PointVis** out, int max, float distMax, bool stop, int kind, bool reverse) {
    int count = 0;
    Graph()->GetPointsVisPointAdyacent(point, out, max, &count, m_params, 0.0f, distMax, stop, kind, reverse);
    return count;
}

void CAStar::FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) {
    NearestQuick(point, out, max, count, pass, m_nodeSearchRadius);
}

void CAStar::FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) {
    Nearest(point, out, max, count, pass, group, m_nodeSearchRadius, 20);
}

// On failure m_params stay untouched; on success the fields not set here keep the values of the
// last query.
bool CAStar::LoadTypeEntry(const char* typeName) {
    GraphCharType entry;
    if (!Graph()->FindEntityTypeEntry(typeName, &entry))
        return false;
    m_params.name = entry.name;
    m_params.radius = entry.radius;
    m_params.mask = entry.mask;
    return true;
}

// ---------------------------------------------------------------------------
// Searches die with their graph's points

void ReleaseSearchesOver(const CNodesWorldSup* graph) {
    if (g_search3D && g_search3D->GetGraph() == graph)
        CAStar::Destroy();
    if (CAStar2D* search = CAStar2D::Existing(); search && search->GetGraph() == graph)
        CAStar2D::Destroy();
}
