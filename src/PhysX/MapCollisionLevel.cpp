// The level loader's calls into the map collision: one CSuelo per level,
// with the running level's sectors, built from the text scene or loaded
// from its ".amc" cache; the game reaches it through the level's world.
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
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

// The sector look-up's floor: the highest floor below the height.
bool FloorBelow(float x, float z, float maxHeight, float* floorHeight, int* sector) {
    CSuelo* s = CurrentMapCollision();
    if (!s)
        return false;
    YSectorQuery q;
    q.flags = YSQ_MAX_HEIGHT | 0x200;
    q.minHeight = -3.4028235e38f;
    q.maxHeight = maxHeight;
    if (!s->GetYSector(x, z, &q))
        return false;
    *floorHeight = q.height;
    *sector = q.sector;
    return true;
}

} // namespace

void InstallMapCollisionLevelHooks() {
    MapCollisionHooks h;
    h.create = &Create;
    h.destroy = &Destroy;
    h.buildFromScene = &Build;
    h.loadFromCache = &Load;
    SetMapCollisionHooks(h);
    SetSectorFloorQuery(&FloorBelow);
}

CSuelo* CurrentMapCollision() {
    CMundo* world = GetWorld3D();
    return world ? static_cast<CSuelo*>(world->mapCollision) : nullptr;
}

void DrawLevelMapCollisionDebug() {
    if (CSuelo* s = CurrentMapCollision())
        s->DrawDebug();
}
