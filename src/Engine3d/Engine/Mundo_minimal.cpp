// The least world the front end needs: names recorded, files looked up, and
// the level scene read for its map collision only.
#include "Engine3d/Engine/Mundo.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

CMundo::CMundo() = default;

CMundo::~CMundo() {
    const MapCollisionHooks& h = GetMapCollisionHooks();
    if (mapCollision && h.destroy)
        h.destroy(mapCollision);
    mapCollision = nullptr;
}

namespace {

// A scene from its compiled cache loads the ".amc"; when that is missing,
// outdated or damaged, the text scene builds the collision again.
void LoadMapCollision(CMundo* world, const char* file) {
    const MapCollisionHooks& h = GetMapCollisionHooks();
    if (!h.create || !h.buildFromScene || !h.loadFromCache)
        return;
    if (world->mapCollision && h.destroy)
        h.destroy(world->mapCollision);
    world->mapCollision = h.create();
    if (!world->mapCollision)
        return;
    CEscena* scene = ReadSM3Cache(file);
    if (scene && h.loadFromCache(world->mapCollision, scene) == 0) {
        delete scene;
        return;
    }
    delete scene;
    scene = LoadM3DScene(file);
    if (!scene)
        return;
    // the build consumes the scene's meshes: the compiled cache is written first
    WriteSM3Cache(file, scene);
    h.buildFromScene(world->mapCollision, scene);
    delete scene;
}

} // namespace

bool CMundo::Load(const char* file) {
    mapFile = file ? file : "";
    bool present = file && *file && DataFileExists(file);
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: CMundo::Load %s (%s)\n", mapFile.c_str(), present ? "found" : "missing");
    if (present)
        LoadMapCollision(this, file);
    return present;
}

bool CMundo::LoadAnimatedScene(const char* path) {
    skyScene = path ? path : "";
    return !skyScene.empty();
}

void CMundo::LoadLights() {
    lightsLoaded = true;
}

void CMundo::SetSky(float positionScale, float rotation) {
    skyPositionScale = positionScale;
    skyRotation = rotation;
}

void CMundo::SetCamera(CModelCamera* camera) {
    m_camera = camera;
}

bool CMundo::AddSector(CSector* sector) {
    if (!sector || sectorCount >= kMaxWorldSectors)
        return false;
    sectors[sectorCount++] = sector;
    return true;
}
