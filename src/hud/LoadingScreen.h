// The HUD's loading screen: the mode it runs in, the progress and file name
// it shows, its fade colour and its picture.
//
// Modes 0 to 4: 0 level load, 1 reload, 2 splash screens, 3 start of a level
// load, 4 level load with the spinner. File reads advance the loading screen
// while the mode is 0 or 4. The front end starts, feeds and ends it; until
// the HUD scorers are built it keeps that state and draws nothing.
#pragma once

#include <cstdint>

void SetLoadingScreenMode(int mode);
int GetLoadingScreenMode();

// Resets the timers and the fade colour (0xFFFFFF), makes the picture and,
// in mode 0, asks for the loading music.
void BeginLoadingScreen();
void FreeLoadingScreenImage();
// The file being loaded (copied, cut to 259 characters); null clears it.
void SetLoadingScreenFileName(const char* name);
void SetLoadingScreenProgress(int count, int total);
void SetLoadingScreenFadeColour(uint32_t colour);
void SetLoadingTexts(const char* title, const char* message);
void DrawLoadingScreenHud();

// What the loading screen holds, for the front end's checks and tests.
struct LoadingScreenHudState {
    int mode = 0;
    int count = 0;
    int total = 0;
    char fileName[260] = "";
    uint32_t fadeColour = 0xFFFFFF;
    bool imageCreated = false;
    bool musicRequested = false;
    int begins = 0;
    int draws = 0;
};
LoadingScreenHudState& GetLoadingScreenHudState();
