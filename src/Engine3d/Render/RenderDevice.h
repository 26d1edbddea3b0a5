// The render device as the application shell sees it: engine start, level
// start and end, the loading screen, movies, the frame with its three
// callbacks, the back buffer and the display settings.
//
// The device itself is the framework's (D3DApp.h). The front end around it
// is minimal until it is built: level, loading-screen and movie calls keep
// the state a caller can observe (loading flag, frame counters, map path) and
// are noted in the log as "minimal: <call>". The scene-side values (the camera aspects) are held
// here until the scene graph's folder exists; MaxMipCount keeps its storage here for the presets and
// is declared by the texture manager.
#pragma once

#include "Engine3d/Render/D3DApp.h"

#include <cstdint>
#include <string>

// Configuration variables (declared over RenderVars and its defaults in RenderSettings.cpp):
// | name                   | type  | flags | default | description                  |
// |------------------------|-------|-------|---------|------------------------------|
// | FullScreen             | int   | 2     | 1       | "Full screen"                |
// | VideoWidth             | int   | 2     | 1920    | "Video width"                |
// | VideoHeight            | int   | 2     | 1080    | "Video height"               |
// | WindowWidth            | int   | 2     | 1280    | "Window width"               |
// | WindowHeight           | int   | 2     | 720     | "Window height"              |
// | WindowPosX, WindowPosY | int   | 2     | 0       | "Window position"            |
// | gvWindowMaximized      | int   | 2     | 0       | "Window maximized"           |
// | gvWindowMinimized      | int   | 0     | 0       | "Window minimized"           |
// | gvWindowHasFocus       | int   | 0     | 1       | "Window has focus"           |
// | RP_Antialias           | int   | 2     | 1       | "Antialias"                  |
// | RP_Antialias_Menu      | int   | 2     | 1       | "Antialias in menu"          |
// | RT_AmbientOcclusion    | int   | 2     | 1       | "Ambient occlusion"          |
// | R_ShadowMaps           | int   | 2     | 1       | "Shadow maps"                |
// | R_ShadowMapsSize       | int   | 2     | 1566    | "Shadow map size"            |
// | RT_PixelMotionBlur     | int   | 2     | 1       | "Pixel motion blur"          |
// | R_ShadowMapsSelfBias   | float | 0     | 0       | "Shadow map self bias"       |
// | RT_AOIntensity         | float | 0     | 60      | "Ambient occlusion intensity"|
// | R_DrawFrame            | int   | 0     | 1       | "Next frame will be presented" |
// | CameraAspectRatio      | float | 0     | 1.7777778 | "Camera aspect ratio"      |
// | PhysicalAspectRatio    | float | 0     | 1.7777778 | "Physical aspect ratio"    |
// | RenderGameVersion      | text  | 0     | "0"     | "Render game version"        |
// | RenderGameVersionInMenu| text  | 0     | "0"     | "Render game version in menu"|
struct RenderVars {
    int FullScreen = 1;
    int VideoWidth = 1920;
    int VideoHeight = 1080;
    int WindowWidth = 1280;
    int WindowHeight = 720;
    int WindowPosX = 0;
    int WindowPosY = 0;
    int gvWindowMaximized = 0;
    int gvWindowMinimized = 0;
    int gvWindowHasFocus = 1;
    int RP_Antialias = 1;
    int RP_Antialias_Menu = 1;
    int RT_AmbientOcclusion = 1;
    int R_ShadowMaps = 1;
    int R_ShadowMapsSize = 1566;
    int RT_PixelMotionBlur = 1;
    float R_ShadowMapsSelfBias = 0;
    float RT_AOIntensity = 60;
    int R_DrawFrame = 1;
    int MaxMipCount = 13;
    float CameraAspectRatio = 16.0f / 9.0f;
    float PhysicalAspectRatio = 16.0f / 9.0f;
    std::string RenderGameVersion = "0";
    std::string RenderGameVersionInMenu = "0";
};
RenderVars& GetRenderVars();
// A second copy holding each variable's default (the video-card preset sets both).
RenderVars& GetRenderVarDefaults();

// The render application; null until InitEngine3D. Until the engine
// application is built it clears the back buffer, runs the three frame
// callbacks and presents. The shell writes a new back-buffer size into its
// presentation parameters and calls Reset3D.
class CMotorApp : public Render::CRenderFramework {
public:
    CMotorApp();
    HRESULT CreateDeviceObjects(int reset) override;
    HRESULT RenderFrame() override;
    HRESULT DeleteDeviceObjects(int reset) override;
    bool deviceObjectsDeleted = false;
    // The window's frame rectangle on the screen and its client rectangle
    // (left, top, right, bottom) as stored when a move or resize ended.
    int windowRect[4] = {0, 0, 0, 0};
    int clientRect[4] = {0, 0, 0, 0};
};
CMotorApp* GetMotorApp();

void SetRenderMainThread();
bool InitEngine3D();
bool IsFullScreen();
void SetMapPath(const char* levelName);
const char* GetMapFile();
bool LevelInitEngine3D(bool initial);
void LevelEndEngine3D();
void LevelReloadEngine3D();

void StartLoadingScreen(int mode);
bool& LoadingScreenActive();
void ProgressBarComplete();
void BeginLevelLoading();
void EndLevelLoading();
bool UpdateMovies(bool allowSkip);
int ApplyPendingBackgrounds(bool afterFirstFrame);

typedef void (*FrameCallback)();
void SetFrameCallback(FrameCallback callback, int slot);
// Renders one frame: one framework step, whose frame runs the three
// callbacks and presents when R_DrawFrame is set (without a device the
// callbacks run and the present is only counted).
void RenderFrame();
uint32_t& RenderFrameCounter();
uint32_t GetPresentedFrames();

// The environment settings of a run: DUSKMIRE_RENDER ("gl" or "recording";
// empty: OpenGL when it starts) and DUSKMIRE_SCREENSHOT (a .bmp path the
// last presented frame is written to when the device objects go at shutdown).
const char* RenderBackendSetting();
const char* ScreenshotSetting();
