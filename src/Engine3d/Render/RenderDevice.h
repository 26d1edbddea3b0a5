// The render device as the application shell sees it: engine start, level
// start and end, the loading screen, movies, the frame with its three
// callbacks, the back buffer and the display settings.
//
// Minimal until the render device is built: nothing is drawn; each call
// keeps the state a caller can observe (loading flag, frame counters, map
// path, back-buffer size) and start-up calls are noted in the log as
// "minimal: <call>". The scene-side values (MaxMipCount, the camera aspects)
// are held here until the scene graph's folder exists.
#pragma once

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
// | VSync                  | int   | 2     | 1       | "Vertical sync"              |
// | RP_Antialias           | int   | 2     | 1       | "Antialias"                  |
// | RP_Antialias_Menu      | int   | 2     | 1       | "Antialias in menu"          |
// | RT_AmbientOcclusion    | int   | 2     | 1       | "Ambient occlusion"          |
// | R_ShadowMaps           | int   | 2     | 1       | "Shadow maps"                |
// | R_ShadowMapsSize       | int   | 2     | 1566    | "Shadow map size"            |
// | R_Anisotropy           | int   | 2     | 16      | "Anisotropy"                 |
// | RT_PixelMotionBlur     | int   | 2     | 1       | "Pixel motion blur"          |
// | R_ShadowMapsSelfBias   | float | 0     | 0       | "Shadow map self bias"       |
// | RT_AOIntensity         | float | 0     | 60      | "Ambient occlusion intensity"|
// | R_DrawFrame            | int   | 0     | 1       | "Next frame will be presented" |
// | MaxMipCount            | int   | 2     | 13      | "Max mip count"              |
// | CameraAspectRatio      | float | 0     | 1.7777778 | "Camera aspect ratio"      |
// | PhysicalAspectRatio    | float | 0     | 1.7777778 | "Physical aspect ratio"    |
// | RenderGameVersion      | text  | 0     | "0"     | "Render game version"        |
// | RenderGameVersionInMenu| text  | 0     | "0"     | "Render game version in menu"|
// | RT_CopySharpen         | float | 0     | 1.25    | "Copy sharpen"               |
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
    int VSync = 1;
    int RP_Antialias = 1;
    int RP_Antialias_Menu = 1;
    int RT_AmbientOcclusion = 1;
    int R_ShadowMaps = 1;
    int R_ShadowMapsSize = 1566;
    int R_Anisotropy = 16;
    int RT_PixelMotionBlur = 1;
    float R_ShadowMapsSelfBias = 0;
    float RT_AOIntensity = 60;
    int R_DrawFrame = 1;
    int MaxMipCount = 13;
    float CameraAspectRatio = 16.0f / 9.0f;
    float PhysicalAspectRatio = 16.0f / 9.0f;
    std::string RenderGameVersion = "0";
    std::string RenderGameVersionInMenu = "0";
    float RT_CopySharpen = 1.25f;
};
RenderVars& GetRenderVars();
// A second copy holding each variable's default (the video-card preset sets both).
RenderVars& GetRenderVarDefaults();

// The render application; null until InitEngine3D.
class CMotorApp {
public:
    void DeleteDeviceObjects(int flags);
    // The back buffer the device was last built for.
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int rebuilds = 0;
    bool deviceObjectsDeleted = false;
    // The window's frame rectangle on the screen and its client rectangle
    // (left, top, right, bottom) as stored when a move or resize ended.
    int windowRect[4] = {0, 0, 0, 0};
    int clientRect[4] = {0, 0, 0, 0};
};
CMotorApp* GetMotorApp();
// Recreates the device at the stored back-buffer size.
void RebuildDevice();
// The device resizes its buffers in place (the design's 9Ex path).
bool IsDeviceResizable();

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
// Renders one frame: runs the three callbacks; presents when R_DrawFrame is set.
void RenderFrame();
uint32_t& RenderFrameCounter();
uint32_t GetPresentedFrames();

// The high-resolution counter, through the device's timer functions.
bool QueryTimerFrequency(int64_t* frequency);
void QueryTimerCount(int64_t* count);
