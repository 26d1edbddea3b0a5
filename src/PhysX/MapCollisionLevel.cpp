// The level loader's calls into the map collision: one CSuelo per level,
// with the running level's sectors, built from the text scene or loaded
// from its ".amc" cache; the game reaches it through the level's world.
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "Engine3d/Engine/Mundo.h"
#include "PhysX/LevelMapCollision.h"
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

CSuelo* CurrentMapCollision() {
    CMundo* world = GetWorld3D();
    return world ? static_cast<CSuelo*>(world->mapCollision) : nullptr;
}

void DrawLevelMapCollisionDebug() {
    if (CSuelo* s = CurrentMapCollision())
        s->DrawDebug();
}
