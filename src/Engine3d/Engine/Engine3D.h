// The 3D engine front end: the flat set of calls through which the shell
// starts and stops the engine, tells it that a level ends, starts or
// restarts, and drives its frame.
//
// It owns the running level's world, the map path, the three per-frame
// callbacks, the reset commands scripts issue and the engine's global
// settings. Loading screens and movies are their own modules. Main thread.
#pragma once

class CModelCamera;

#include "platform/d3d9/D3D9.h"

#include <cstdint>

class CMundo;

// Settings declared by the front end (storage of the display ones stays with
// the render settings, which the framework reads).
struct FrontEndVars {
    int RenderModels = 1;
    int RenderSectors = 1;
    int RenderUseVB = 1;
    float CollisionEpsilon = 1.0f;
    int VideoBPP = 32;
    int Antialiasing = 0;
    int ShowSplashScreen = 1;
    int SplashScreenFade = 400;
    int ProgressBar = 1000;
    int ShowProgressBar = 1;
    int ReloadMinFreeMem = 0;
    int LogLevelMemory = 1;
    float R_PortalDist = 20.0f;
    int R_PortalNorm = 1;
    int R_PortalPos = 1;
    int R_PortalExt = 1;
    int R_PortalEnd = 1;
};
FrontEndVars& GetFrontEndVars();

// The engine's switches the front end copies each frame.
struct EngineSwitches {
    float collisionTolerance = 1.0f;
    bool renderModels = true;
    bool useVertexBuffers = true;
    bool noRender = false;
    // Model level-of-detail switches (the model renderer reads them).
    int R_UseMLOD = 1;
    float R_DistMLOD1 = 1.0f;
};
EngineSwitches& GetEngineSwitches();

// What the front end calls in modules not built yet; unset members do nothing.
struct FrontEndHooks {
    void (*trace)(const char* step) = nullptr;
    // The render camera's field of view in degrees (no camera: 0).
    float (*renderCameraFov)() = nullptr;
    bool (*noRenderStart)() = nullptr;
    void (*updateSound)() = nullptr;
    void (*restartSound)() = nullptr;
    bool (*loadingRedraw)() = nullptr;
    bool (*menuShowing)() = nullptr;
    void (*menuUpdate)() = nullptr;
    void (*processVideoCommand)() = nullptr;
    // The device's free texture memory in bytes; evicting managed resources.
    uint32_t (*availableTextureMemory)() = nullptr;
    bool (*evictManagedResources)() = nullptr;
};
FrontEndHooks& GetFrontEndHooks();

bool InitEngine3D();
void CloseEngine3D();

void SetMapPath(const char* directory);
const char* GetMapDirectory();
const char* GetMapFile();
void LevelEndEngine3D();
bool LevelInitEngine3D(bool restart);
void LevelReloadEngine3D();
void CreateWorld3D();
void ReleaseWorld3D();
// The active camera's hand-over to the world (installed with SetActiveCameraWorldHook):
// when its camera is not the one the frame renders with, it becomes the world's
// current camera (none: the world's default camera).
void ActiveCameraToWorld(CModelCamera* camera);
// Sky and texture settings of one ini file; false (nothing changed) when it cannot be read.
bool ReadWorldIni(const char* file, const char* extension);
// The world settings read by the last world creation.
const char* GetSkyScenePath();
float GetSkyPositionScale();
float GetSkyRotation();

void EngineFramePrepare();
void RenderEngineFrame();
void EngineFrameUpdate();
typedef void (*EngineFrameCallback)();
void SetEngineFrameCallback(EngineFrameCallback callback, int index);
void RunEngineFrameCallback1();
void RunEngineFrameCallback2();
bool& EngineFrameCallbacksEnabled();
void EngineStartupHook();
void EngineRenderHook(void* state);
// The front end's frame counter (the render core stamps with it).
uint32_t EngineFrameCount();

bool IsFullscreen();
void GetEngineTimerCount(int64_t* count);
void GetEngineTimerFrequency(int64_t* frequency);

// Display modes of the running device: the count for index < 0 or past the
// end, else the mode's size and bits.
int GetVideoModeInfo(int index, int* width, int* height, int* bits);
int GetVideoCurrentMode();
// Requests a mode (and, with the flag, the window state) for the next frame.
void SetPendingDisplayMode(int index, int windowed);

bool& ResetInProgress();
void ResetEngine3D_All();
void ResetEngine3D_Textures();
void ResetEngine3D_Shadows();
void ResetEngine3D_MatParams();
void ResetEngine3D_Render();
void ResetEngine3D_Sound();
HRESULT ReloadTexture(const char* name);
