// Collision groups: every physics shape carries a group number 0..13 from a
// fixed table of names, and scene queries select shapes by a mask in which
// bit n stands for group n. Scripts and level data name groups by text
// (any case); 11..13 have no name. Level collision file n lands in group n.
#pragma once

#include <cstdint>

enum CollisionGroup {
    COLLISION_GROUP_NONE = 0,
    COLLISION_GROUP_GENERIC = 1,
    COLLISION_GROUP_VISIBLE = 2,
    COLLISION_GROUP_LOGIC = 3,
    COLLISION_GROUP_CHAR = 4,
    COLLISION_GROUP_WALL = 5,
    COLLISION_GROUP_AI = 6,
    COLLISION_GROUP_AI2D = 7,
    COLLISION_GROUP_AI3D = 8,
    COLLISION_GROUP_PLAYER = 9,
    COLLISION_GROUP_DYNELEM = 10,
    COLLISION_GROUP_COUNT = 14,
};

// The group of a name, compared without regard to case; an unknown name
// gives 0 and a log line.
int FindCollisionGroup(const char* name);
// The name of a group ("" for 11..13); a number outside 0..13 gives "NONE"
// and a log line.
const char* GetCollisionGroupName(int number);
// The query mask that selects one group.
inline uint32_t CollisionGroupMask(int number) {
    return number >= 0 && number < 32 ? 1u << number : 0u;
}
