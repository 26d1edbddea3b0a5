// A framework application over the recording device, with the shell's side
// (pause flag, loss variables, input and sound calls) kept in the fixture and
// the frame timer driven by hand.
#pragma once

#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/EngineError.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct TestLog {
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, int>> reports;
    std::string Joined() const {
        std::string s;
        for (const std::string& c : calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }
};
TestLog& Log();

class TestApp : public Render::CRenderFramework {
public:
    HRESULT CreateDeviceObjects(int reset) override {
        Log().calls.push_back("create" + std::to_string(reset));
        // A dynamic buffer in the default pool: a plain reset only works when it is gone.
        return dynamicBuffer.Create(1024, true) ? 0 : E_FAIL;
    }
    HRESULT OnDeviceReady() override {
        Log().calls.push_back("ready");
        return 0;
    }
    HRESULT OnDeviceRelease() override {
        Log().calls.push_back("release");
        return 0;
    }
    HRESULT DeleteDeviceObjects(int reset) override {
        Log().calls.push_back("delete" + std::to_string(reset));
        dynamicBuffer.ReleaseBuffer();
        return 0;
    }
    HRESULT UpdateFrame() override {
        ++updates;
        return 0;
    }
    HRESULT RenderFrame() override {
        ++renders;
        if (presentInFrame)
            PresentPaced();
        return renderResult;
    }
    CVertexBufferD3D dynamicBuffer;
    int updates = 0;
    int renders = 0;
    bool presentInFrame = false;
    HRESULT renderResult = 0;
};

struct AppFixture : ::testing::Test {
    RecordingSystem system = MakeStandardRecordingSystem();
    TestApp* app = nullptr;
    int lost = 0, restoring = 0, wasLost = 0;
    bool paused = false;
    bool loading = false;
    EngineReportHandler previousHandler = nullptr;
    static int64_t ticks;
    static uint32_t ms;

    void SetUp() override;
    void TearDown() override;
    // Installs the backend and creates the application; the result of Create.
    HRESULT Start(bool extended = false);
    RecordingDeviceControl* Control() { return GetRecordingControl(app->GetDevice()); }
    // Moves the counter on by that many seconds (frequency 1,000,000).
    void Advance(double seconds) { ticks += int64_t(seconds * 1000000.0); }
};
