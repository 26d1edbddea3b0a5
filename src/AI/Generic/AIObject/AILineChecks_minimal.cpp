// Minimal AI line tests and graph visibility (see AILineChecks.h).
#include "AI/Generic/AIObject/AILineChecks.h"

#include <cstring>

namespace {

// These pointers are shared by the functions below. Each may be null, and its user then gives a
// default answer; passing null to a setter takes the hook out again.
CNodesWorld::VisibilityTest g_visibility = nullptr;
AIWorldTraceHook g_worldTrace = nullptr;
AIMoveMaskHook g_moveMask = nullptr;

} // namespace

void AIDefaultObstacleFilter(AIObstacleFilter* filter, float radius) {
    filter->name[0] = 0;
    filter->mask = 6;
    filter->radius = radius;
}

void AIWalkCharObstacleFilter(AIObstacleFilter* filter, const cEntity* entity, const char* entityName, float radius) {
    AIDefaultObstacleFilter(filter, radius);
    // Room is left for the terminator, which strncpy does not write when the name is cut at 63
    // characters.
    std::strncpy(filter->name, entityName ? entityName : "", AIObstacleFilter::NAME_SIZE - 1);
    filter->name[AIObstacleFilter::NAME_SIZE - 1] = 0;
    // The hook's mask replaces the default 6 only when there is an entity to pass to it.
    if (g_moveMask && entity)
        filter->mask = g_moveMask(entity);
}

void SetAIMoveMaskHook(AIMoveMaskHook hook) {
    g_moveMask = hook;
}

// Answers true whatever the points and the description, so this graph rules out no way.
bool CNodesWorld::IsPassable(const V3D&, const V3D&, const sAIGraphDesc&) {
    return true;
}

CNodesWorld2D* CNodesWorld2D::GetInstance() {
    // Built on the first call and shared by all callers, who must not delete it.
    static CNodesWorld2D graph;
    return &graph;
}

bool CNodesWorld2D::IsPassable(const V3D&, const V3D&, const sAIGraphDesc&) {
    return true;
}

CNodesWorld* CNodesWorld::GetInstance() {
    static CNodesWorld graph;
    return &graph;
}

bool CNodesWorld::ArePointsVisible(const V3D& a, const V3D& b, const AIObstacleFilter& filter) {
    // The test is kept outside the graph object, so the answer does not depend on which instance
    // is asked.
    return g_visibility ? g_visibility(a, b, filter) : true;
}

void CNodesWorld::SetVisibilityTest(VisibilityTest test) {
    g_visibility = test;
}

void SetAIWorldTraceHook(AIWorldTraceHook hook) {
    g_worldTrace = hook;
}

bool AITraceWithWorldFlags(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                           const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal, int bodyFlags) {
    // Reset first, because without a hook nothing else would write it.
    if (entity)
        *entity = nullptr;
    // A missing hook reads as no hit, and point and normal then keep the caller's values.
    return g_worldTrace && g_worldTrace(hitBoxMode, weaponMode, ignored, mask, start, end, point, entity, stopAtFirst,
                                        normal, bodyFlags);
}
