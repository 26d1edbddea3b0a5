// Loading screens, the progress bar and the front end's two full-screen
// pictures.
//
// While a level loads the main thread is inside file reads; the file layer
// calls LoadingProgressTick for every open (and for reads in modes 0 and 4),
// which counts the file and redraws the screen at most every 40 ms, so the
// window stays alive. The reference count that stands for 100 % comes from
// "bmp/loading.ini" ("filecount" in the level's section). The background
// (loading) picture and the overlay picture are chosen by name, localised by
// file-name variants and drawn by the engine application's frames; a name
// change takes effect at the next UpdateSplashPictures. The first redraw of
// a run with splash screens on queues the start-up movies once.
//
// Everything of the shell (menu, quitting, message pump, level name) comes
// through LoadingScreenHooks; the millisecond clock can be replaced so tests
// run on a fake one. Main thread only, re-entered from the file layer.
#pragma once

#include <cstdint>

struct LoadingScreenHooks {
    uint32_t (*milliseconds)() = nullptr; // system milliseconds (unset: the platform clock)
    void (*sleepMs)(uint32_t ms) = nullptr;
    const char* (*currentLevelName)() = nullptr;
    bool (*quitting)() = nullptr;
    void (*pumpMessages)() = nullptr;
    // The front-end menu: exists, showing, hold and release of its
    // animations, its start countdown in frames.
    bool (*menuExists)() = nullptr;
    bool (*menuShowing)() = nullptr;
    void (*menuHoldAnimations)() = nullptr;
    void (*menuReleaseAnimations)() = nullptr;
    void (*menuSetStartCountdown)(int frames) = nullptr;
    // Caches released when a level has finished loading.
    void (*releaseParticleShaders)() = nullptr;
    void (*releaseMaterialParameterFiles)() = nullptr;
    // Stops the texture manager's worker thread before a modal question.
    void (*stopTextureThread)() = nullptr;
    // Asks the device framework to restore a lost device (true once it can draw).
    bool (*restoreDevice)() = nullptr;
    // Draws one loading frame (unset: RenderEngineFrame).
    void (*drawFrame)() = nullptr;
    // The HUD's loading screen: its mode, start, picture, file name, progress,
    // fade colour and drawing (unset: only the mode is kept, nothing drawn).
    void (*hudSetMode)(int mode) = nullptr;
    int (*hudGetMode)() = nullptr;
    void (*hudBegin)() = nullptr;
    void (*hudFreeImage)() = nullptr;
    void (*hudSetFileName)(const char* name) = nullptr;
    void (*hudSetProgress)(int count, int total) = nullptr;
    void (*hudSetFadeColour)(uint32_t colour) = nullptr;
    void (*hudDraw)() = nullptr;
};
LoadingScreenHooks& GetLoadingScreenHooks();
uint32_t LoadingMilliseconds();

// The HUD's loading screen through the hooks above.
namespace HudLoading {
void SetMode(int mode);
int GetMode();
void Begin();
void FreeImage();
void SetFileName(const char* name);
void SetProgress(int count, int total);
void SetFadeColour(uint32_t colour);
void Draw();
} // namespace HudLoading

struct LoadingState {
    bool active = false;
    bool redrawInProgress = false;
    int progressCount = 0;
    uint32_t lastRedrawTime = 0;
    // Milliseconds from one redraw's start to the next: 40, or eleven times
    // what the last redraw took, so a slow renderer's redraws add at most a
    // tenth to a load.
    uint32_t redrawSpacing = 40;
    uint32_t lastTickTime = 0;
    uint32_t tickInterval = 50;
    bool logosPending = true;
    bool logosQueued = false;
    uint32_t lastSplashSequenceTime = 0;
    int framesDrawn = 0; // loading frames drawn since the start of the run
};
LoadingState& GetLoadingState();
// Back to the start of a run (tests).
void ResetLoadingState();

void ShowLoadingScreen(int mode);
void ShowStartupLoadingScreen();
void EndLoadingScreen();
void ProgressBarComplete();
void BeginLevelLoading();
void EndLevelLoading();
void LoadingProgressTick(const char* path);
void RedrawLoadingProgress(int step);
// Lets the next RedrawLoadingProgress draw whatever the spacing.
void AllowLoadingRedrawNow();
bool LoadingRedrawInProgress();
// True while the engine draws a frame (a movie's frame too): a loading
// redraw or a movie frame asked for then (a file the frame reads) waits for
// a later tick, since its frame would begin a scene inside the open one.
bool& EngineFrameDrawing();

// The reference count of a level: "filecount" of its section in
// "bmp/loading.ini"; 1000 when the file, the section or a positive count is missing.
int ReadLevelFileCount(const char* level);

// Pictures ------------------------------------------------------------------

char* LoadingPictureName();
char* OverlayPictureName();
const char* LastRequestedPicture();
void ShowSplashScreen(const char* name);
const char* ChooseLoadingPicture(char* out, int size);
// The first existing variant of path: X_PC_<language>, X_PC, X_<language>;
// false (out unchanged) when none exists.
bool FindLocalizedVariant(char* out, int size, const char* path, bool pc, bool language);
void SetLoadingScreenPicture(const char* name);
void SetOverlayScreenPicture(const char* name);
int UpdateSplashPictures();
void DrawSplashPictures(bool fullWidth);
void DrawLoadingScreen();
// The loaded pictures' names (empty when none) and whether their records exist.
const char* LoadedBackgroundName();
const char* LoadedOverlayName();
bool BackgroundPictureLoaded();
bool OverlayPictureLoaded();
// Drops the pictures' draw records and names (device and front-end shutdown).
void ReleaseSplashPictures();

void PlayLogoVideos();
void ShowSplashSequence(const char* picture, bool fadeIn, int holdMs, bool fadeOut, int minMs);
void ShowMenuInitPicture();

// The file layer's retry question: true when the user answers Yes and the
// application is not quitting.
bool AskFileAccessRetry(const char* path);
// Formats pattern with 0..99 into out (index kept in *index) and stops at the
// first name whose file does not exist; false when all 100 exist.
bool FindNumberedFile(char* out, int size, const char* pattern, int* index);
