// The HUD's loading screen: the mode the loader chose, the voice-over and
// its timing, the narration revealed line by line in step with it, the level
// title, the progress bar or spinner and the small texts. The loader starts,
// feeds and frees it through LoadingScreenHooks; the same screen is drawn
// over the game while DoLoadingRender is set.
//
// Modes: 0 level load, 1 reload, 2 splash screens, 3 start of a level load,
// 4 level load with the spinner.
#pragma once

#include <cstdint>

class CSprite2D;

struct sLoadingScorerState {
    int mode = 0;
    double startTime = 0;
    double speechStart = 0;
    float speechLength = 0;
    bool speechEnded = false;
    double previousFrame = 0;
    double pauseStart = 0;
    bool paused = false;
    float lineTimer = 0;
    int linesShown = 0;
    int count = 0;
    int total = 0;
    char fileName[260] = "";
    char title[512] = "";
    char message[512] = "";
    bool inGame = false;
    CSprite2D* sprite = nullptr;
    // The splash fades' colour; drawn over the screen while its alpha is not 0.
    uint32_t fadeColour = 0x00FFFFFF;
    int begins = 0;
    int frames = 0;
};
sLoadingScorerState& GetLoadingScorerState();

// What the loading screen asks of the shell (installed by the program).
struct sLoadingScorerHooks {
    double (*clock)() = nullptr;           // the loading clock, seconds
    bool (*paused)() = nullptr;            // window minimised or device lost
    bool (*progressActive)() = nullptr;    // the loader's progress bar runs
    void (*progressOff)() = nullptr;       // switches the loader's progress off
    bool (*moviePlaying)() = nullptr;      // advances the movies; true while a full-screen one plays
    void (*resetInputIdle)() = nullptr;
    // Advances the application's time-out timer by step seconds; true when it fired.
    bool (*timeOut)(float step) = nullptr;
};
sLoadingScorerHooks& GetLoadingScorerHooks();

void SetLoadingScreenMode(int mode);
int GetLoadingScreenMode();
void BeginLoadingScreen();
CSprite2D* GetLoadingScreenSprite();
void FreeLoadingScreenImage();
// Both cut to 511 characters; null is empty.
void SetLoadingTexts(const char* title, const char* message);
// Cut to 259 characters; null clears it.
void SetLoadingFileName(const char* path);
void SetLoadingProgress(int count, int total);
void SetLoadingRenderInGame(bool on);
void SetLoadingScreenFadeColour(uint32_t colour);
// The voice-over "!Sounds/Loading/Loading_<level>.ogg" on stream 6.
void PlayLoadingSpeech();
// The narration: a drop cap, then lines revealed at the line speed. 1.
int DrawLoadingMessage(const char* text, float x, float y, float width);
void RenderLoadingScorer();

// The narration's lines as DrawLoadingMessage wraps them: the drop cap (""
// when none) and its width, the lines (at most 62) and their count.
struct sLoadingNarration {
    char dropCap[8] = "";
    float dropCapWidth = 0;
    char text[8192] = "";
    char rest[8192] = "";
    char* lines[62] = {};
    int lineCount = 0;
};
void WrapLoadingNarration(const char* text, float width, sLoadingNarration* out);

// The progress bar for count of total: filled length, end piece's x and
// frame (the length is 0 for a total of 0 or below).
struct sLoadingBar {
    float length = 0;
    float endX = 0, endY = 0;
    int endFrame = 0;
    int startFrame = 0;
    int fillFrame = 0;
    float y = 0;
};
sLoadingBar LoadingBarGeometry(int count, int total, int barType);
