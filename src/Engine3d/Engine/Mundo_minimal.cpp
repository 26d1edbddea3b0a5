// The least world the front end needs: names recorded, files looked up.
#include "Engine3d/Engine/Mundo.h"

#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

CMundo::CMundo() = default;
CMundo::~CMundo() = default;

bool CMundo::Load(const char* file) {
    mapFile = file ? file : "";
    bool present = file && *file && DataFileExists(file);
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: CMundo::Load %s (%s)\n", mapFile.c_str(), present ? "found" : "missing");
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
