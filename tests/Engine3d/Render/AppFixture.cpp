/*
 * Runs a framework application over a recording device, with the timer and the shell's callbacks
 * in the test's hands. SetUp clears the shared log and installs callbacks that write to the
 * fixture and the log. Start then installs the backend and creates the application, and TearDown
 * cleans that up before it resets the hosts.
 */
#include "AppFixture.h"

int64_t AppFixture::ticks = 0;
uint32_t AppFixture::ms = 0;

TestLog& Log() {
    static TestLog log;
    return log;
}

namespace {
int Capture(const char* message, int severity) {
    Log().reports.emplace_back(message, severity);
    return 0;
}
} // namespace

void AppFixture::SetUp() {
    Log() = TestLog{};
    system = MakeStandardRecordingSystem();
    previousHandler = SetEngineReportHandler(&Capture);
    ResetFrameTimerState();
    ticks = 0;
    ms = 0;
    // The counter follows the millisecond clock while the frequency is
    // checked (one tenth of the frequency per 100 ms), then only moves by hand.
    FrameTimerSource source;
    source.frequency = [](int64_t* f) {
        *f = 1000000;
        return true;
    };
    source.counter = [] { return int64_t(ms) * 1000 + ticks; };
    // Each read moves the clock on by one, so a wait on it ends without real time passing.
    source.milliseconds = [] { return ms++; };
    SetFrameTimerSource(source);
    D3DAppHost host;
    // The host keeps pointers into this fixture, so TearDown must replace it before the fixture
    // goes.
    host.isLostDevice = &lost;
    host.isRestoringDevice = &restoring;
    host.wasLostDevice = &wasLost;
    host.getAppPaused = [this] { return paused; };
    host.setAppPaused = [this](bool p) {
        paused = p;
        Log().calls.push_back(p ? "pause" : "unpause");
    };
    host.cancelInputHandlers = [] { Log().calls.push_back("cancel"); };
    host.pauseGameSounds = [](bool p) { Log().calls.push_back(p ? "sounds-off" : "sounds-on"); };
    host.loadingActive = [this] { return loading; };
    SetD3DAppHost(host);
    RenderVars& r = GetRenderVars();
    r.WindowWidth = 1280;
    r.WindowHeight = 720;
    r.gvWindowMaximized = 0;
    GetD3DAppVars() = D3DAppVars{};
}

void AppFixture::TearDown() {
    // The pointer stays null in a test that never calls Start.
    if (app) {
        app->Cleanup3D();
        delete app;
        app = nullptr;
    }
    UnloadDirect3D9Ex();
    SetD3DAppHost(D3DAppHost{});
    SetDeviceLossHost(DeviceLossHost{});
    SetFrameTimerSource(FrameTimerSource{});
    ResetFrameTimerState();
    SetEngineReportHandler(previousHandler);
    VideoRamUsed() = 0;
}

HRESULT AppFixture::Start(bool extended) {
    system.offersExtended = extended;
    InstallRecordingBackend(system);
    if (extended) {
        // ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(LoadDirect3D9Ex());
    }
    app = new TestApp;
    return app->Create(nullptr);
}
