// The collision group table and its lookups by name and number.
#include "PhysX/CollisionGroups.h"

#include "Main/Debug/DebugOutput.h"

#include <strings.h>

namespace {
// Indexed by group number, so the order must follow the CollisionGroup enum.
const char* const kGroupNames[COLLISION_GROUP_COUNT] = {
    "NONE", "GENERIC", "VISIBLE", "LOGIC", "CHAR", "WALL", "AI", "AI2D", "AI3D", "PLAYER", "DYNELEM", "", "", "",
};
} // namespace

int FindCollisionGroup(const char* name) {
    // The search ends at group 10, so no name can give 11 to 13. "NONE" also gives 0 but without
    // the log line, so the result alone does not reveal an unknown name.
    if (name)
        for (int i = 0; i <= COLLISION_GROUP_DYNELEM; ++i)
            if (strcasecmp(name, kGroupNames[i]) == 0)
                return i;
    DebugPrintf("Invalid collision group name '%s'\n", name ? name : "");
    return COLLISION_GROUP_NONE;
}

const char* GetCollisionGroupName(int number) {
    if (number >= 0 && number < COLLISION_GROUP_COUNT)
        return kGroupNames[number];
    DebugPrintf("Invalid collision group id : %d \n", number);
    return kGroupNames[COLLISION_GROUP_NONE];
}
