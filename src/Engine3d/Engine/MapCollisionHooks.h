// The level's map collision as the level loader reaches it. The map
// collision lives in the physics layer above this one, which installs these
// calls; the loader holds the object it made as an opaque pointer.
#pragma once

class CEscena;

struct MapCollisionHooks {
    void* (*create)() = nullptr;
    void (*destroy)(void* collision) = nullptr;
    // 0 on success.
    int (*buildFromScene)(void* collision, CEscena* scene) = nullptr;
    // 0 loaded, 1 cache outdated, -1 missing or damaged.
    int (*loadFromCache)(void* collision, CEscena* scene) = nullptr;
};

void SetMapCollisionHooks(const MapCollisionHooks& hooks);
const MapCollisionHooks& GetMapCollisionHooks();
