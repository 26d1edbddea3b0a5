// AI line filters and the hooks of the world trace and graph visibility (see AILineChecks.h).
#include "AI/Generic/AIObject/AILineChecks.h"

#include <cstring>

namespace {

// Null means not installed, and the functions below then fall back to a fixed answer. The setters
// replace a hook without any lock.
AIGraphVisibilityHook g_visibility = nullptr;
AIWorldTraceHook g_worldTrace = nullptr;
AIMoveMaskHook g_moveMask = nullptr;

} // namespace

void AIDefaultObstacleFilter(AIObstacleFilter* filter, float radius) {
    filter->name[0] = 0;
    filter->mask = 6;
    filter->radius = radius;
}

void AIWalkCharObstacleFilter(AIObstacleFilter* filter, const cEntity* entity, const char* entityName, float radius) {
    // Fills in mask 6 first, which stands when there is no hook or no entity to ask about.
    AIDefaultObstacleFilter(filter, radius);
    // At most 63 characters are copied, and strncpy adds no terminator when it cuts a name, so the
    // last byte is set by hand. A null name becomes empty.
    std::strncpy(filter->name, entityName ? entityName : "", AIObstacleFilter::NAME_SIZE - 1);
    filter->name[AIObstacleFilter::NAME_SIZE - 1] = 0;
    if (g_moveMask && entity)
        filter->mask = g_moveMask(entity);
}

void SetAIMoveMaskHook(AIMoveMaskHook hook) {
    g_moveMask = hook;
}

bool AIGraphArePointsVisible(const V3D& a, const V3D& b, const AIObstacleFilter& filter) {
    // Without a hook nothing blocks the view.
    return g_visibility ? g_visibility(a, b, filter) : true;
}

void SetAIGraphVisibilityHook(AIGraphVisibilityHook hook) {
    g_visibility = hook;
}

void SetAIWorldTraceHook(AIWorldTraceHook hook) {
    g_worldTrace = hook;
}

bool AITraceWithWorldFlags(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                           const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal, int bodyFlags) {
    // Cleared before the hook is consulted, so a caller never reads an old entity when no hook is
    // installed.
    if (entity)
        *entity = nullptr;
    return g_worldTrace && g_worldTrace(hitBoxMode, weaponMode, ignored, mask, start, end, point, entity, stopAtFirst,
                                        normal, bodyFlags);
}
