// Line tests of the AI and the navigation graph's visibility question.
//
// An obstacle filter names what the graph's visibility test ignores (the
// walking character it belongs to) and which collision groups stop it: a
// walking character's movement collision flags (through the hook the game
// installs), mask 6 for other entities.
#pragma once

#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Vector.h"

#include <cstdint>

struct AIObstacleFilter {
    enum { NAME_SIZE = 64 };
    char name[NAME_SIZE];
    uint32_t mask;
    float radius;
};

class cEntity;

// Other entities use mask 6 and no name.
void AIDefaultObstacleFilter(AIObstacleFilter* filter, float radius);
// The filter of a walking character: its name and its movement collision
// flags (mask 6 while no hook is installed).
void AIWalkCharObstacleFilter(AIObstacleFilter* filter, const cEntity* entity, const char* entityName, float radius);
typedef unsigned (*AIMoveMaskHook)(const cEntity* entity);
void SetAIMoveMaskHook(AIMoveMaskHook hook);

// The AI's level checks with a collision mask, over the scene's segment and
// shape tests; each answers true when something is hit. Points that are not
// finite hit nothing.
bool AILineCheck(const V3D& from, const V3D& to, unsigned mask, V3D* point, sWorldLineHit* hit);
bool AILineCheckFlyerMask(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit);
bool AILineCheckWalkerMask(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit);
// The box between centre + lower and centre + upper.
bool AIBoxCheck(const V3D& centre, const V3D& lower, const V3D& upper, unsigned mask);
bool AIBoxCheckFlyerMask(const V3D& centre, const V3D& lower, const V3D& upper);
// A sphere swept from a to b; when it hits nothing and bothWays is set, the
// sweep back from b to a decides. a equal to b tests the sphere at a.
bool AILineCheckBothWays(const V3D& a, const V3D& b, float radius, unsigned mask, bool bothWays, V3D* point);
bool AILineCheckBothWaysFixedMask(const V3D& a, const V3D& b, float radius, bool bothWays, V3D* point);
// The floor below a point: a line straight down by depth; out is the hit
// raised by raise, or the point itself on a miss.
bool AIProbeFloor(unsigned mask, const V3D& point, V3D* out, float raise, float depth);
// As AIProbeFloor, retried 15 units along +x and then along +z.
bool AIProbeFloorWithMask(unsigned mask, const V3D& point, V3D* out, float raise, float depth);
// While one lives, AIProbeFloor answers a point, mask and depth it has
// already probed from that probe's hit; for a run of probes over a level
// that does not change meanwhile (main thread only).
class AIFloorProbeMemo {
public:
    AIFloorProbeMemo();
    ~AIFloorProbeMemo();
    AIFloorProbeMemo(const AIFloorProbeMemo&) = delete;
    AIFloorProbeMemo& operator=(const AIFloorProbeMemo&) = delete;
};

// The world's entity line test run with the hit-box and weapon modes given,
// ignoring one entity (the world installs it; none installed: no hit).
typedef bool (*AIWorldTraceHook)(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                                 const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal,
                                 int bodyFlags);
void SetAIWorldTraceHook(AIWorldTraceHook hook);
bool AITraceWithWorldFlags(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                           const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal, int bodyFlags);

// The 3D graph's visibility test for a body of the filter's radius and mask
// (the game installs it; none installed: every point is visible).
typedef bool (*AIGraphVisibilityHook)(const V3D& a, const V3D& b, const AIObstacleFilter& filter);
void SetAIGraphVisibilityHook(AIGraphVisibilityHook hook);
bool AIGraphArePointsVisible(const V3D& a, const V3D& b, const AIObstacleFilter& filter);
