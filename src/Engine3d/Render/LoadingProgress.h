// The loading-screen tick that the file layer calls while data is read.
//
// The front end advances its progress bar and pumps window messages here,
// throttled by time. Until the loading screen exists the tick only counts
// its calls and keeps the last file name, which is what tests can observe.
#pragma once

#include <cstring>

struct LoadingProgressState {
    unsigned ticks = 0;     // every call
    unsigned fileTicks = 0; // calls that named a file (opens)
    char lastFile[260] = {};
};

inline LoadingProgressState& GetLoadingProgressState() {
    static LoadingProgressState state;
    return state;
}

// path names the file being opened; null when a read calls it.
inline void LoadingProgressTick(const char* path) {
    LoadingProgressState& s = GetLoadingProgressState();
    ++s.ticks;
    if (path) {
        ++s.fileTicks;
        size_t n = std::strlen(path);
        if (n > sizeof(s.lastFile) - 1)
            n = sizeof(s.lastFile) - 1;
        std::memcpy(s.lastFile, path, n);
        s.lastFile[n] = 0;
    }
}
