// The render device's settings and the few front-end values the render core
// reads: the frame counter, the loading-screen flag and the run's backend
// choice. The engine application and the front end live above the renderer
// (Engine3d/Engine); the render core reaches the movie queue through a hook. The scene-side values (the camera aspects) are held
// here until the scene graph's folder exists; MaxMipCount keeps its storage here for the presets and
// is declared by the texture manager.
#pragma once

#include "Engine3d/Render/D3DApp.h"

#include <cstdint>
#include <string>

// Configuration variables (declared over RenderVars and its defaults in RenderSettings.cpp):
// | name                   | type  | flags | default | description                  |
// |------------------------|-------|-------|---------|------------------------------|
// | (display and antialias rows: declared by the front end and the engine application) |
// | R_ShadowMaps           | int   | 2     | 1       | "Shadow maps"                |
// | R_ShadowMapsSize       | int   | 6     | 587     | "Shadow maps size"           |
// | RT_PixelMotionBlur     | int   | 2     | 1       | "Pixel motion blur"          |
// | R_ShadowMapsSelfBias   | float | 0     | 0       | "Shadow map self bias"       |
// | RT_AOIntensity         | float | 0     | 60      | "Ambient occlusion intensity"|
// | R_DrawFrame            | int   | 0     | 1       | "Next frame will be presented" |
// | (CameraAspectRatio, PhysicalAspectRatio: stored here, declared by the model camera) |
// | RenderGameVersion      | text  | 0     | "0"     | "Render game version"        |
// | RenderGameVersionInMenu| text  | 0     | "0"     | "Render game version in menu"|
struct RenderVars {
    int FullScreen = 1;
    int VideoWidth = 1920;
    int VideoHeight = 1080;
    int WindowWidth = 0;
    int WindowHeight = 0;
    int WindowPosX = 0;
    int WindowPosY = 0;
    int gvWindowMaximized = 0;
    int gvWindowMinimized = 0;
    int gvWindowHasFocus = 0;
    int RP_Antialias = 1;
    int RP_Antialias_Menu = 1;
    int RT_AmbientOcclusion = 1;
    int R_ShadowMaps = 1;
    int R_ShadowMapsSize = 587;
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

void SetRenderMainThread();

// The front end's loading-active flag: on while a loading screen runs. The
// render core and the shell read it; the loading screen sets it.
bool& LoadingScreenActive();
// The front end's movie queue step, called by long device-object builds so
// the start-up movies keep running; the front end installs it (unset: none).
typedef bool (*MovieStepFunction)(bool allowSkip);
MovieStepFunction& RenderMovieStepHook();
bool RenderMovieStep(bool allowSkip);

// The front end's frame counter: one per rendered frame (the per-frame
// stamps compare with it); the front end counts it.
uint32_t& RenderFrameCounter();

// The environment settings of a run: DUSKMIRE_RENDER ("gl" or "recording";
// empty: OpenGL when it starts) and DUSKMIRE_SCREENSHOT (a .bmp path the
// last presented frame is written to when the device objects go at shutdown;
// DUSKMIRE_SCREENSHOT_AT, seconds apart by commas, adds frames of those moments).
const char* RenderBackendSetting();
const char* ScreenshotSetting();
// DUSKMIRE_SCREENSHOT_KIND: "loading" takes the last loading frame instead
// of the last presented frame; empty or anything else the last frame.
const char* ScreenshotKindSetting();
