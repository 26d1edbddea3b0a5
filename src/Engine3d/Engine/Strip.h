// Triangle strip generation: a list of 16-bit triangle indices in, primitive
// groups ordered for the post-transform vertex cache out.
//
// The outputs are strips (joined by degenerate triangles, kept apart, or run
// into one strip with a restart index after each) plus a list group for faces
// not worth a strip, or in list-only mode a single triangle list in cache
// order. Six process-wide settings steer it; they keep their values from call
// to call and the setters store whatever they are given. Main thread only.
#pragma once

#include "Global/Malloc2/Malloc2.h"

#include <cstdint>

enum StripGroupKind : int32_t { GroupList = 0, GroupStrip = 1, GroupFan = 2 };

// One output group; it owns its index array (MemAlloc). Arrays of groups
// come from new[] and go back through StripReleaseGroups.
struct StripGroup : public CMemAlloc<MEMORY_TYPE_Unknown> {
    StripGroupKind kind = GroupStrip;
    uint32_t indexCount = 0;
    uint16_t* indices = nullptr;

    StripGroup() = default;
    StripGroup(const StripGroup&) = delete;
    StripGroup& operator=(const StripGroup&) = delete;
    ~StripGroup();
    // Replaces the index array by one of n entries (none for 0).
    void AllocIndices(uint32_t n);
};

void StripSetRestart(uint32_t value);
void StripClearRestart();
void StripSetListOnly(bool flag);
void StripSetCacheEntries(int n);
void StripSetJoin(bool flag);
void StripSetMinFaces(uint32_t n);

// The settings as they stand (restart on/index, list only, cache size, join,
// minimum strip faces); the defaults are off/0, off, 16, on, 0.
struct StripSettings {
    bool restartOn = false;
    uint32_t restartIndex = 0;
    bool listOnly = false;
    int32_t cacheSize = 16;
    bool join = true;
    uint32_t minStripFaces = 0;
};
StripSettings& GetStripSettings();

// Builds the groups of `count` indices (three per triangle; a remainder of
// one or two takes no part). The array and its count are handed out even
// when check mode then finds an output triangle that is not in the input,
// which is the one case answering false. An input without a kept triangle
// gives one empty list group.
bool StripBuildGroups(const uint16_t* indices, uint32_t count, StripGroup** groups, uint16_t* groupCount, bool check);

// A copy of the groups with the vertices numbered 0, 1, 2 ... in order of
// first use, group after group.
void StripRenumberGroups(const StripGroup* groups, uint16_t groupCount, uint16_t vertexCount, StripGroup** out);

// Releases a group array (every group's indices, then the array); null is fine.
void StripReleaseGroups(StripGroup* groups);
