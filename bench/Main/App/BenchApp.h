// The application as a benchmark runs it: no window to size, the platform's
// clock (or, stepped, 1/60 s a call, so each frame runs whole instead of
// being skipped for a clock that has not moved).
#pragma once

#include "Main/App/App.h"
#include "platform/window/SystemInfo.h"

#include <cstdint>

class BenchApp : public CApp {
public:
    BenchApp() : CApp("") {}
    bool stepped = false;
    double steppedNow = 0;
    double GetTime() override {
        if (stepped)
            return steppedNow += 1.0 / 60.0;
        int64_t c = 0, f = 1;
        GetTimerFrequency(&f);
        GetTimerCounter(&c);
        return double(c) / double(f);
    }
    void SetWindowed(bool) override {}
    void PlatformHook1() override {}
    int PlatformHook2() override { return 0; }
};
