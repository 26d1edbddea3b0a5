// The loading screen's mode, held by the HUD.
//
// Modes 0 to 4: 0 level load, 1 reload, 2 splash screens, 3 start of a level
// load, 4 level load with the spinner. File reads advance the loading screen
// while the mode is 0 or 4. Until the HUD is built the mode is a plain value.
#pragma once

inline int& LoadingScreenModeStorage() {
    static int mode = 0;
    return mode;
}

inline void SetLoadingScreenMode(int mode) {
    LoadingScreenModeStorage() = mode;
}
inline int GetLoadingScreenMode() {
    return LoadingScreenModeStorage();
}
