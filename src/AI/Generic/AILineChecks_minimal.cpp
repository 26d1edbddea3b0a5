// Minimal AI line tests and graph visibility (see AILineChecks.h).
#include "AI/Generic/AILineChecks.h"

#include <cstring>

namespace {

// One answer for the whole program, kept outside the graph object; it stays installed until it is
// replaced or set to null.
CNodesWorld::VisibilityTest g_visibility = nullptr;

} // namespace

void AIDefaultObstacleFilter(AIObstacleFilter* filter, float radius) {
    filter->name[0] = 0;
    filter->mask = 6;
    filter->radius = radius;
}

void AIWalkCharObstacleFilter(AIObstacleFilter* filter, const char* entityName, float radius) {
    AIDefaultObstacleFilter(filter, radius);
    // At most 63 characters are copied and a longer name is cut. A null name becomes the empty
    // one, as in the default filter.
    std::strncpy(filter->name, entityName ? entityName : "", AIObstacleFilter::NAME_SIZE - 1);
    // strncpy writes no terminator when the name fills all 63 places.
    filter->name[AIObstacleFilter::NAME_SIZE - 1] = 0;
}

bool AILineCheckBothWays(const V3D&, const V3D&, float, const AIObstacleFilter&, bool) {
    return false;
}

CNodesWorld* CNodesWorld::GetInstance() {
    static CNodesWorld graph;
    return &graph;
}

bool CNodesWorld::ArePointsVisible(const V3D& a, const V3D& b, const AIObstacleFilter& filter) {
    return g_visibility ? g_visibility(a, b, filter) : true;
}

void CNodesWorld::SetVisibilityTest(VisibilityTest test) {
    g_visibility = test;
}
