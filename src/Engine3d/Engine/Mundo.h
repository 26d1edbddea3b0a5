// The level's 3D world as the front end sees it: the map it loads, its sky
// scene and settings, its lights, its current camera and its sector list.
//
// Minimal until the world is built: loading records the names, reads the
// level scene (its compiled cache when fresh, else the text scene, which then
// writes that cache) only to build or load its map collision, nothing is
// drawn, and the sector list holds only sectors a caller adds.
#pragma once

#include <string>

class CModelCamera;
class CSector;

constexpr int kMaxWorldSectors = 128;

class CMundo {
public:
    CMundo();
    ~CMundo();
    CMundo(const CMundo&) = delete;
    CMundo& operator=(const CMundo&) = delete;

    bool Load(const char* mapFile);
    bool LoadAnimatedScene(const char* path);
    void LoadLights();
    void SetSky(float positionScale, float rotation);
    void SetCamera(CModelCamera* camera);
    CModelCamera* GetCamera() const { return m_camera; }

    // The sector list: 128 entries and the count.
    CSector* sectors[kMaxWorldSectors] = {};
    int sectorCount = 0;
    bool AddSector(CSector* sector);

    std::string mapFile;
    std::string skyScene;
    float skyPositionScale = 0;
    float skyRotation = 0;
    bool lightsLoaded = false;
    // The level's map collision, made through the installed calls (or null).
    void* mapCollision = nullptr;

private:
    CModelCamera* m_camera = nullptr;
};

// The running level's world, or null between levels (the front end's).
CMundo* GetWorld3D();
