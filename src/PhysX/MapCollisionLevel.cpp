// The level loader's calls into the map collision: one CSuelo per level,
// with the running level's sectors, built from the text scene or loaded
// from its ".amc" cache.
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "PhysX/Suelo.h"

namespace {

void* Create() {
    auto* s = new CSuelo;
    s->sectors = CurrentLevelSectors();
    return s;
}

void Destroy(void* collision) {
    delete static_cast<CSuelo*>(collision);
}

int Build(void* collision, CEscena* scene) {
    return static_cast<CSuelo*>(collision)->BuildFromScene(scene);
}

int Load(void* collision, CEscena* scene) {
    return static_cast<CSuelo*>(collision)->LoadFromCache(scene);
}

} // namespace

void InstallMapCollisionLevelHooks() {
    MapCollisionHooks h;
    h.create = &Create;
    h.destroy = &Destroy;
    h.buildFromScene = &Build;
    h.loadFromCache = &Load;
    SetMapCollisionHooks(h);
}
