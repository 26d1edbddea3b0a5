// The level loader's calls into the map collision: one CSuelo per level,
// with the running level's sectors, built from the text scene or loaded
// from its ".amc" cache; the game reaches it through the level's world.
// Its collision box becomes the level's bounding box, which the physics
// scene's ground box and the entity world's grid are made over later in
// the level load; the box is empty again when the collision goes.
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

#include <cmath>

namespace {

void ClearLevelBox() {
    SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
}

// A collision without triangles has an inverted box: the level gets none.
void SetLevelBoxFrom(const CSuelo& s) {
    const V3D& lo = s.collisionBox[0];
    const V3D& hi = s.collisionBox[1];
    bool valid = true;
    for (int a = 0; a < 3; ++a)
        valid = valid && std::isfinite(lo[a]) && std::isfinite(hi[a]) && lo[a] <= hi[a];
    if (!valid) {
        ClearLevelBox();
        DebugPrintf("WARNING : the level's map collision has no triangles: the level bounds are empty\n");
        return;
    }
    SetLevelBoundingBox(lo, hi);
    DebugPrintf("Level bounds: (%.0f, %.0f, %.0f) - (%.0f, %.0f, %.0f)\n", double(lo.x), double(lo.y), double(lo.z),
                double(hi.x), double(hi.y), double(hi.z));
}

void* Create() {
    auto* s = new CSuelo;
    s->sectors = CurrentLevelSectors();
    ClearLevelBox();
    return s;
}

void Destroy(void* collision) {
    delete static_cast<CSuelo*>(collision);
    ClearLevelBox();
}

int Build(void* collision, CEscena* scene) {
    auto* s = static_cast<CSuelo*>(collision);
    const int result = s->BuildFromScene(scene);
    if (result == 0)
        SetLevelBoxFrom(*s);
    return result;
}

int Load(void* collision, CEscena* scene) {
    auto* s = static_cast<CSuelo*>(collision);
    const int result = s->LoadFromCache(scene);
    if (result == 0)
        SetLevelBoxFrom(*s);
    return result;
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
