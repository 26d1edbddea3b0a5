// Storage of the map collision calls the program installs.
#include "Engine3d/Engine/MapCollisionHooks.h"

namespace {
MapCollisionHooks g_hooks;
}

void SetMapCollisionHooks(const MapCollisionHooks& hooks) {
    g_hooks = hooks;
}

const MapCollisionHooks& GetMapCollisionHooks() {
    return g_hooks;
}
