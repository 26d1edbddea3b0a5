// What the file layer needs from the layers above it: the loading screen,
// which advances while data is opened and read, and the question shown when
// a file that was open can no longer be read. The program installs the
// front end's own calls at start-up; until then nothing advances and the
// question goes straight to the platform message box.
#pragma once

struct FileSysHooks {
    // path names the file being opened; null when a read calls it.
    void (*loadingProgressTick)(const char* path);
    // The loading screen's mode (0 level load, 1 reload, 2 splash screens,
    // 3 start of a level load, 4 level load with the spinner); reads advance
    // the screen in modes 0 and 4.
    int (*loadingScreenMode)();
    // True when the user asks to retry reading path.
    bool (*askFileAccessRetry)(const char* path);
};

FileSysHooks& GetFileSysHooks();
// Back to the file layer's own behaviour (tests).
void ResetFileSysHooks();
