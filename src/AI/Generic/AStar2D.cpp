/*
 * Answers the shared path search's questions about sight, passage, nearest nodes, cost and links
 * for the floor graph, mostly by handing them to CNodesWorld2D with the current m_params.
 */
#include "AI/Generic/AStar.h"

namespace {

CAStar2D* g_search2D = nullptr;

} // namespace

// Without a floor graph nothing is stored, so a later call tries again.
CAStar2D* CAStar2D::GetInstance() {
    if (!g_search2D && CNodesWorld2D::GetInstance())
        g_search2D = new CAStar2D(CNodesWorld2D::GetInstance());
    return g_search2D;
}

CAStar2D* CAStar2D::Existing() {
    return g_search2D;
}

// The global is cleared first, so Existing() gives null while the destructor runs.
void CAStar2D::Destroy() {
    CAStar2D* search = g_search2D;
    g_search2D = nullptr;
    delete search;
}

CAStar2D::CAStar2D(CNodesWorld2D* graph) : CAStarSup(graph, 1500.0f) {
    m_params.rootHeight = 0.0f;
    m_params.sphereHeight = 0.0f;
    m_params.probeRadius = 0.0f;
}

CNodesWorld2D* CAStar2D::Graph() const {
    return static_cast<CNodesWorld2D*>(m_graph);
}

bool CAStar2D::CanSee(const V3D& a, const V3D& b) {
    return CNodesWorld2D::CanWalkBetween(a, b, m_params, nullptr);
}

bool CAStar2D::CanPass(const V3D& a, const V3D& b) {
    return CNodesWorld2D::IsPassable(a, b, m_params);
}

int CAStar2D::Adjacent(const V3D& point, PointVis** out, int max, float distMax, bool stop, int kind, bool reverse) {
    int count = 0;
    Graph()->GetPointsVisPointAdyacent(point, out, max, &count, m_params, 0.0f, distMax, stop, kind, reverse);
    return count;
}

// With a radius of 1500 and a sphereHeight of 90, nodes are sought within 1590.
void CAStar2D::FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) {
    NearestQuick(point, out, max, count, pass, m_nodeSearchRadius + m_params.sphereHeight);
}

void CAStar2D::FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) {
    Nearest(point, out, max, count, pass, group, m_nodeSearchRadius + m_params.sphereHeight, 4);
}

// Plain distance, whatever the link value: a step of (300, 0, 400) costs 500.
float CAStar2D::Cost(const V3D& from, const PointVis* to, float value) {
    (void)value;
    return (to->position - from).Length();
}

// A value of zero or less marks a link open to every mover. A positive one needs both end nodes
// and mover data, which must point to a JumpCapability because the cast is unchecked.
bool CAStar2D::IsLinkUsable(float value, const void* moverData, const PointVis* from, const PointVis* to) {
    if (!(value > 0.0f))
        return true;
    if (!moverData || !from || !to)
        return false;
    return CNodesWorld2D::CanUseJumpLink(value, *static_cast<const JumpCapability*>(moverData), from->position,
                                         to->position);
}

bool CAStar2D::LoadTypeEntry(const char* typeName) {
    return Graph()->FindTestWalkOfEntity(typeName, &m_params);
}
