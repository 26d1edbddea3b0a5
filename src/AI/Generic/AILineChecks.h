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

class CNodesWorld {
public:
    typedef bool (*VisibilityTest)(const V3D& a, const V3D& b, const AIObstacleFilter& filter);
    static CNodesWorld* GetInstance();
    // True when the segment from a to b is free for the filter.
    bool ArePointsVisible(const V3D& a, const V3D& b, const AIObstacleFilter& filter);
    // Replaces the answer (null: everything visible).
    static void SetVisibilityTest(VisibilityTest test);
};
