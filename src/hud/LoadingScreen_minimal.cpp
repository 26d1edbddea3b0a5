// The HUD's loading screen as state: the front end's calls are kept so the
// drawing can be added over them; nothing is drawn yet.
#include "hud/LoadingScreen.h"

#include <cstdio>

LoadingScreenHudState& GetLoadingScreenHudState() {
    static LoadingScreenHudState state;
    return state;
}

void SetLoadingScreenMode(int mode) {
    GetLoadingScreenHudState().mode = mode;
}

int GetLoadingScreenMode() {
    return GetLoadingScreenHudState().mode;
}

void BeginLoadingScreen() {
    LoadingScreenHudState& s = GetLoadingScreenHudState();
    s.fadeColour = 0xFFFFFF;
    s.imageCreated = true;
    s.musicRequested = s.mode == 0;
    ++s.begins;
}

void FreeLoadingScreenImage() {
    GetLoadingScreenHudState().imageCreated = false;
}

void SetLoadingScreenFileName(const char* name) {
    LoadingScreenHudState& s = GetLoadingScreenHudState();
    std::snprintf(s.fileName, sizeof(s.fileName), "%s", name ? name : "");
}

void SetLoadingScreenProgress(int count, int total) {
    LoadingScreenHudState& s = GetLoadingScreenHudState();
    s.count = count;
    s.total = total;
}

void SetLoadingTexts(const char*, const char*) {}

void SetLoadingScreenFadeColour(uint32_t colour) {
    GetLoadingScreenHudState().fadeColour = colour;
}

void DrawLoadingScreenHud() {
    ++GetLoadingScreenHudState().draws;
}
