// The 3D world of a running level: the level scene loaded as a model, the sky
// scene drawn around the camera, the map collision built from the level scene,
// the level's light textures, a default camera and the current camera.
//
// A world is made and destroyed by the level start and end. Loading reads the
// compiled scene cache when it is fresh; a scene that came from the cache does
// not write its cache again nor overwrite the sectors its lights carry. The
// sectors live in the current sector table, built from the level's portals.
#pragma once

#include "Engine3d/Engine/Camara.h"
#include "Global/Gvar/Gvar.h"

#include <cstdint>
#include <string>

class CEscena;
class CModelCamera;
class CModelo;
class CNodo3D;
class CWorldDummy;

class CMundo {
public:
    CMundo();
    ~CMundo();
    CMundo(const CMundo&) = delete;
    CMundo& operator=(const CMundo&) = delete;

    // False for a null or empty path or a scene that cannot be read.
    bool Load(const char* path);
    bool LoadSky(const char* path);
    void SetSkyScale(float x);
    void SetSkyYaw(float degrees);
    void LoadLights();

    // Null selects the default camera, placed at (0, 50, −240) looking at the origin.
    void SetCamera(CCamara* camera);
    CCamara* GetCurrentCamera() const { return m_current; }
    CCamara* GetSceneCamera(bool apply);

    void RenderSky();
    // The level scene for the current pass bits and states: the sky, then
    // the world geometry.
    void Render();
    void PrepareLevelDraw();
    void UpdateLevelAnimation();
    void DrawDebugInfo();
    void CreateDeviceObjects();
    void DeleteDeviceObjects();

    CNodo3D* NextLevelNode(CNodo3D* after, uint32_t typeCode);
    CNodo3D* FindLevelNode(const char* name);
    CNodo3D* FindLevelNodeLike(const char* pattern);
    void EnableLevelLights(bool on);
    void EnableSkyLights(bool on);

    // The camera the front end views through: the viewer's when one is set,
    // else a copy of the current camera.
    void SetViewerCamera(CModelCamera* camera) { m_viewer = camera; }
    CModelCamera* GetCamera();

    // World dummies, in the order they were added.
    void AddDummy(CWorldDummy* dummy);
    int GetDummyCount() const;
    // Dummies of an ini file in the level's folder; the number added.
    int LoadMoreDummies(const char* fileName);
    // Writes every dummy's "Pos" and "Rot" into an ini file in the level's
    // folder; true when any value changed.
    bool SaveDummies(const char* fileName);
    void DrawWorldDummies();
    CWorldDummy* dummies = nullptr;

    float skyScale = 1.0f;
    float skyYaw = 0.0f;
    CCamara defaultCamera;
    CModelo* levelModel = nullptr;
    CEscena* levelScene = nullptr;
    CModelo* skyModel = nullptr;
    CEscena* skyScene = nullptr;
    // The level's map collision, made through the installed calls (or null).
    void* mapCollision = nullptr;

    std::string mapFile;
    std::string skyPath;
    bool lightsLoaded = false;
    // The level light textures in the table are this world's (its light list was read).
    bool lightTexturesOwned = false;

private:
    void TakeOutDummy(CNodo3D* node);

    CCamara* m_current = nullptr;
    CModelCamera* m_viewer = nullptr;
    CModelCamera* m_view = nullptr;
};

// The current world (the level's, or a 3D menu scene's while that scene
// makes its own current), or null between levels. The level world is made
// by the level start and destroyed, with its pointer cleared, by the level
// end; the menu-scene world belongs to the scene that made it.
CMundo* GetWorld3D();
CMundo* GetLevelWorld3D();
CMundo* GetMenuWorld3D();
void SetMenuWorld3D(CMundo* world);
void SetCurrentWorld3D(CMundo* world);

struct WorldVars {
    int RenderWorld = 1;
    int RenderSky = 1;
    int SkyInit = 1;
    float SkyPosScale = 1.0f;
    float SkyRotation = 0.0f;
    float SkyMult = 1.0f;
    float SkyTubeTest = 20000000.0f;
    int SkyBurnColor = 0;
    std::string ShowWorldDummies;
};
WorldVars& GetWorldVars();
