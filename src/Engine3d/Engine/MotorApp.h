// The engine application: the framework's application that brings the
// engine's device-bound parts up and down with the device and with each
// level, computes the render clock every frame and draws one of four frame
// kinds (loading tick, menu, video, game), presents it and applies the fixed
// frame rate.
//
// The game frame's order is fixed here; the passes are the render frame's
// effects (reached by type through its slot table), the scene draws, the
// particle passes and the 2D layer. Scene parts that are not built yet (world,
// models, particles, menu, HUD overlays) are reached through EngineSceneHooks:
// an unset hook does nothing, and every named step is also handed to the
// trace hook, so the order can be observed. Main thread only.
#pragma once

#include "Engine3d/Render/D3DApp.h"

#include <cstdint>

class CRenderStateCache;
class CRenderTarget;

// The render clock, recomputed by CMotorApp::UpdateFrame.
struct sRenderClock {
    float timeMs = 0;        // application time x 1000
    float frameDelta = 0;    // application time minus the previous frame's
    int32_t timeMsInt = 0;   // application time x 1000, truncated
    double timeSeconds = 0;  // application time
    float elapsed = 0;       // the frame's elapsed time, 0 while paused
    float scaledElapsed = 0; // elapsed x world timer speed, at most 0.1
    double gameTime = 0;     // sum of the scaled elapsed values
    int32_t gameTimeMs = 0;  // game time x 1000, truncated
    float measuredFps = 0;   // frames per second over spans above 0.5 s
};
sRenderClock& RenderClock();

// Engine state kept with the application.
struct sEngineAppState {
    bool levelObjectsPresent = false;
    bool deviceObjectsDeleted = false;
    uint32_t deviceCreations = 0;
    uint32_t lastGameFrame = 0;
    uint32_t previousGameFrame = 0;
    uint32_t lastMenuFrame = 0;
    uint32_t lastVideoFrame = 0;
    // Cross fade: the target presented by the last game frame (null when R_DrawFrame was off).
    void* crossFadePresented = nullptr;
    bool crossFadeCaptured = false;
    float captureCameraAspect = 0;
    float capturePhysicalAspect = 0;
    // The previous application time and the last frame-rate measurement.
    double previousTime = 0;
    double fpsMeasureTime = 0;
    uint32_t fpsMeasureFrame = 0;
};
sEngineAppState& EngineAppState();

// Configuration variables of the engine application.
struct EngineAppVars {
    float R_FPS_Media = 30.0f;
    int R_ShowInfo = 0;
    int R_ShowFrame = 0;
    float R_LimitFPS = 0;
    float R_ForceFPS = 0;
    int ShowTSCMode = 1;
    int ShowTSCGraph = 0;
    int R_Wireframe = 0;
    int ShowTextureUsage = 0;
    int RP_SelfIlum = 2;
    int RP_Lighting = 1;
    int RP_Lighting_Menu = 1;
    int RP_Glow = 1;
    int RP_GlowWorld = 1;
    int RP_Grafico2D = 1;
    int RP_ShadowDraw = 0;
    int RP_Overdraw = 0;
    int VideoRender = 0;
    int R_CrossFade = 0;
    float R_CrossFadeAlpha = 0.5f;
    int RP_ReflectionHQ = 0;
    int RP_MLAA = -1;
    int RP_3D = 0;
    float RP_3D_D = 3.0f;
    float RP_3D_R = 0.004f;
    int RP_WorldQuery = 0;
};
EngineAppVars& GetEngineAppVars();

// The scene parts the frame calls that live in modules not built yet.
struct EngineSceneHooks {
    // Told the name of every step of a frame kind as it runs (tests, tracing).
    void (*trace)(const char* step) = nullptr;
    // Scene draws: the world for a pass with a draw mode, the visible models,
    // the level scene, a particle pass.
    void (*drawWorld)(int drawMode) = nullptr;
    void (*drawModels)() = nullptr;
    void (*drawLevelScene)() = nullptr;
    void (*particlePass)(int pass) = nullptr;
    // The particle runtime: started and stopped with the engine application,
    // and the frame calls around the particle passes, in this order in a
    // game frame: begin, sync update, wait for the worker, the passes, end;
    // then its statistics among the overlays ("particle stats").
    void (*engineStart)() = nullptr;
    void (*engineEnd)() = nullptr;
    void (*particleBeginFrame)() = nullptr;
    void (*particleSyncUpdate)() = nullptr;
    void (*particleWaitWorker)() = nullptr;
    void (*particleEndFrame)() = nullptr;
    void (*particleStats)() = nullptr;
    // The physics display among the 2D layer's debug overlays.
    void (*physicsDisplay)() = nullptr;
    // The game's own 3D debug shapes, drawn in the game frame with the
    // models' debug display (the scene's camera, over the scene).
    void (*gameDebugShapes)() = nullptr;
    // The game's own debug text among the 2D layer's overlays (the
    // environment blend's lines), after the world's.
    void (*gameDebugText)() = nullptr;
    // The front-end menu: exists, open, its capture request (may be null), opening progress.
    bool (*menuExists)() = nullptr;
    bool (*menuOpen)() = nullptr;
    bool* menuCaptureRequest = nullptr;
    float (*menuOpenProgress)() = nullptr;
    // The menu's state: in 0, 1 and 6 the menu frame keeps a copy of its 2D
    // layer in target 10, which the book's pages show (unset: state 0).
    int (*menuState)() = nullptr;
    // The book scene asks for a new picture of its world this frame
    // ("ShowAldricOnBook", "RenderThisFrameAldricOnBook", a book scene shown).
    bool (*bookScenePicture)() = nullptr;
    // The shell's state: a video playing, the application's pause flag, the world timer's speed.
    bool (*videoPlaying)() = nullptr;
    bool (*appPaused)() = nullptr;
    float (*worldTimerSpeed)() = nullptr;
    // Inside a loading-progress tick.
    bool (*loadingTick)() = nullptr;
    // The life-bar scorer is showing (particle pass 12).
    bool (*lifeBarScorerActive)() = nullptr;
    // Device objects of the world, the models and the HUD.
    void (*createLevelDeviceObjects)() = nullptr;
    void (*deleteLevelDeviceObjects)() = nullptr;
    void (*createHudDeviceObjects)() = nullptr;
    void (*deleteHudDeviceObjects)() = nullptr;
    // The HUD keeps the frame just captured for the menu (target 11) over a device reset.
    void (*saveMenuBackground)() = nullptr;
};
EngineSceneHooks& GetEngineSceneHooks();

class CMotorApp : public Render::CRenderFramework {
public:
    CMotorApp();
    ~CMotorApp() override;
    HRESULT CheckDeviceCaps(const D3DCAPS9& caps, uint32_t behavior, D3DFORMAT format) override;
    HRESULT InitOnce() override;
    HRESULT CreateDeviceObjects(int reset) override;
    HRESULT UpdateFrame() override;
    HRESULT RenderFrame() override;
    HRESULT DeleteDeviceObjects(int reset) override;
    HRESULT FinalCleanup() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT InvalidateDeviceObjects() override;

    // The window's frame rectangle and client rectangle (left, top, right,
    // bottom) as stored when a move or resize ended.
    int windowRect[4] = {0, 0, 0, 0};
    int clientRect[4] = {0, 0, 0, 0};
    // Same as EngineAppState().deviceObjectsDeleted; kept for the shell's readers.
    bool deviceObjectsDeleted = false;
};

// Makes (destroy 0) or destroys (non-zero) the engine application and the
// device-state cache.
void CreateEngineApplication(void* instance, void* window, int destroy);
void DestroyEngineApplication();
CMotorApp* GetMotorApp();

// The frame kinds (called by CMotorApp::RenderFrame).
void DrawLoadingTickFrame();
void DrawMenuFrame();
void DrawMenuScenePass();
// The copy of this frame's menu 2D layer that a book drawn into that layer's
// own target reads; null outside the draw it is made for.
CRenderTarget* MenuLayerCopyForBook();
void DrawVideoFrame();
void DrawGameFrame();

// Render trace calls; they print nothing.
void RenderTraceHook(const char* text);
void RenderTraceHookArgs(const char* text, ...);

// The effect of a type when the render frame's table holds it (null otherwise).
bool IsRenderEffectPresent(int type);

// The model effects' sub-pass, set before each of their active tests.
int& ModelFxSubPass();

// Presents counted by the frame (loading-tick frames included).
uint32_t& PresentFrameCounter();

// While held, each frame updates the game and runs its passes without
// drawing a pixel: a caller that looks only at later frames (a picture of a
// moment after a walk) skips the cost of the frames before it.
void HoldFramePixels(bool held);
