// The application as a benchmark runs it: no window to size, the platform's
// clock (or, stepped, 1/60 s a call, so each frame runs whole instead of
// being skipped for a clock that has not moved); and the folder it runs in.
#pragma once

#include "Engine3d/Render/RenderStateCache.h"
#include "Main/App/App.h"
#include "platform/window/SystemInfo.h"

#include "DataCopy.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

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
    // With timeRender set, each frame's drawing (the render step, the GPU
    // done) is timed inside the frame and added to renderSeconds.
    bool timeRender = false;
    double renderSeconds = 0;
    void Render() override {
        if (!timeRender) {
            CApp::Render();
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        CApp::Render();
        if (g_pRenderStateCache)
            g_pRenderStateCache->WaitForGpu();
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void SetWindowed(bool) override {}
    void PlatformHook1() override {}
    int PlatformHook2() override { return 0; }
};

// Runs the program's files from a copy of the sample data (the copy goes at
// exit), on OpenGL when gl; false when the copy could not be made.
inline bool RunOnSampleDataCopy(bool gl) {
    const std::string data = CopySampleData(SampleDataFolder(ENGINE_DATA_DIR));
    if (data.empty())
        return false;
    SetWorkingFolder(data.c_str());
    if (gl)
        setenv("DUSKMIRE_RENDER", "gl", 1);
    return true;
}
