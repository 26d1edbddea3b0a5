// Line tests of the AI and the navigation graph's visibility question.
//
// An obstacle filter names what a line test ignores (the walking character
// it belongs to) and which collision groups stop it. Minimal until the AI
// framework and the navigation graphs are built: a walking character's
// filter is its name with mask 6, the two-way line check never hits, and
// the graph sees every point from every other unless a test installs its own
// answer.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

struct AIObstacleFilter {
    enum { NAME_SIZE = 64 };
    char name[NAME_SIZE];
    uint32_t mask;
    float radius;
};

// Other entities use mask 6 and no name.
void AIDefaultObstacleFilter(AIObstacleFilter* filter, float radius);
// The filter of a walking character's AI.
void AIWalkCharObstacleFilter(AIObstacleFilter* filter, const char* entityName, float radius);

// Line test from a to b, and from b to a when the first misses; true on a hit.
bool AILineCheckBothWays(const V3D& a, const V3D& b, float radius, const AIObstacleFilter& filter, bool bothWays);

// The AI's level ray against the masked collision groups: point and normal
// of the nearest hit. Minimal: only a ray installed with SetAILevelRayHook
// (tests, the level collision once built) ever hits.
typedef bool (*AILevelRayHook)(const V3D& start, const V3D& end, uint32_t mask, V3D* point, V3D* normal);
void SetAILevelRayHook(AILevelRayHook hook);
bool AILineCheck(const V3D& start, const V3D& end, uint32_t mask, V3D* point, V3D* normal);
// The resting point below a position: a ray of the given length straight
// down, retried 15 units along x and then 15 along z; a hit raised by
// radius, or the position itself when no ray hits. True when a ray hit.
bool AIProbeFloorWithMask(uint32_t mask, const V3D& position, V3D* out, float radius, float length);

// The world's entity line test run with the hit-box and weapon modes given,
// ignoring one entity (the world installs it; none installed: no hit).
class cEntity;
typedef bool (*AIWorldTraceHook)(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                                 const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal,
                                 int bodyFlags);
void SetAIWorldTraceHook(AIWorldTraceHook hook);
bool AITraceWithWorldFlags(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                           const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal, int bodyFlags);

class CNodesWorld {
public:
    typedef bool (*VisibilityTest)(const V3D& a, const V3D& b, const AIObstacleFilter& filter);
    static CNodesWorld* GetInstance();
    // True when the segment from a to b is free for the filter.
    bool ArePointsVisible(const V3D& a, const V3D& b, const AIObstacleFilter& filter);
    // Replaces the answer (null: everything visible).
    static void SetVisibilityTest(VisibilityTest test);
};
