/*
 * Runs a CD3DApplication on a recording Direct3D 9 back end and checks how it enumerates modes,
 * survives a lost device, keeps time and switches video modes. A test first shapes the simulated
 * system or the global variables, then Start(), or a hand-built TestApp, runs Create, which reads
 * them; changes to modes, depth formats or hardware therefore come before it. The frame tests move
 * the clock with Advance and then call RenderStep, since a frame without elapsed time is not
 * rendered. Hooks and device callbacks write short words into Log(), and its joined text proves
 * their order.
 */
#include "AppFixture.h"

#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "platform/window/SystemInfo.h"

#include <cstdio>

namespace {

// The initializer follows the member order of D3DDISPLAYMODE: width, height, refresh rate, format.
// The rate is fixed at 60, so two calls with equal arguments give true duplicates.
D3DDISPLAYMODE Mode(uint32_t w, uint32_t h, D3DFORMAT f = D3DFMT_X8R8G8B8) {
    return D3DDISPLAYMODE{w, h, 60, f};
}

// Index -1 asks for the number of modes, and the indices below that number give the single ones.
// The depth is checked on the way, so a 16-bit mode that slipped into the list fails here even if
// its size is expected.
std::vector<std::pair<int, int>> ListedModes(CD3DApplication& app) {
    std::vector<std::pair<int, int>> out;
    int count = app.GetVideoModeInfo(-1, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        int w = 0, h = 0, bits = 0;
        app.GetVideoModeInfo(i, &w, &h, &bits);
        EXPECT_EQ(bits, 32);
        out.emplace_back(w, h);
    }
    return out;
}

using AppEnumeration = AppFixture;

// Of the seven modes, 800 x 600 goes for being narrower than 1024, the R5G6B5 mode goes for its
// format, and the doubled 1280 x 720 is listed once. The rest is sorted by width and then by
// height, so 1024 x 600 precedes 1024 x 768.
TEST_F(AppEnumeration, NarrowModesDroppedMaxWidthAppliedAndSorted) {
    const std::vector<D3DDISPLAYMODE> modes = {Mode(1600, 900),
                                               Mode(800, 600),
                                               Mode(1024, 768),
                                               Mode(1280, 720),
                                               Mode(1024, 600),
                                               Mode(1280, 720),
                                               Mode(1600, 900, D3DFMT_R5G6B5)};
    struct Case {
        // A limit of 128, below every width in the list, cuts nothing: 1600 x 900 is still
        // expected. A limit of 1280 is inclusive, so 1280 x 720 stays and 1600 x 900 goes.
        int maxWidth;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {128, {{1024, 600}, {1024, 768}, {1280, 720}, {1600, 900}}},
        {1280, {{1024, 600}, {1024, 768}, {1280, 720}}},
    };
    for (const Case& c : cases) {
        system.adapters[0].modes = modes;
        GetD3DAppVars().MaxVideoWidth = c.maxWidth;
        ASSERT_EQ(Start(), 0);
        EXPECT_EQ(ListedModes(*app), c.expected) << c.maxWidth;
        // The framework calls SetUp before the body and TearDown after it. Calling them here in
        // the opposite order gives the next case a fresh fixture and leaves one standing for the
        // final TearDown.
        TearDown();
        SetUp();
    }
}

// 1280 x 720 is listed and is taken as asked. 1920 x 1200 has no exact match, as only 1920 x 1080
// is offered, so the choice falls to 1024 x 768, the later of the two modes 1024 wide.
TEST_F(AppEnumeration, PreferredModeElseTheLast1024WideMode) {
    system.adapters[0].modes = {Mode(1024, 600), Mode(1024, 768), Mode(1280, 720), Mode(1920, 1080)};
    struct Case {
        uint32_t w, h;
        std::pair<int, int> current;
    } cases[] = {{1280, 720, {1280, 720}}, {1920, 1200, {1024, 768}}};
    for (const Case& c : cases) {
        app = nullptr;
        InstallRecordingBackend(system);
        app = new TestApp;
        // The wanted size must be on the object before Create picks the mode, which is why the
        // application is built by hand here instead of through Start().
        app->m_dwFullScreenWidth = c.w;
        app->m_dwFullScreenHeight = c.h;
        ASSERT_EQ(app->Create(nullptr), 0);
        int w = 0, h = 0;
        app->GetVideoModeInfo(app->GetCurrentVideoMode(), &w, &h, nullptr);
        EXPECT_EQ(std::make_pair(w, h), c.current);
        TearDown();
        SetUp();
    }
}

// The order of preference is D24S8, D24X8, D32, D16. The lists begin with D16, so a choice by
// position in the list would fail. The last case shows that the 24 depth and 8 stencil bits asked
// for give way when nothing better is offered.
TEST_F(AppEnumeration, DepthFormatsFallBackInTurn) {
    struct Case {
        std::vector<D3DFORMAT> offered;
        D3DFORMAT chosen;
    } cases[] = {
        {{D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8}, D3DFMT_D24S8},
        {{D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8}, D3DFMT_D24X8},
        {{D3DFMT_D16, D3DFMT_D32}, D3DFMT_D32},
        {{D3DFMT_D16}, D3DFMT_D16},
    };
    for (const Case& c : cases) {
        system.adapters[0].depthFormats = c.offered;
        InstallRecordingBackend(system);
        app = new TestApp;
        app->m_bUseDepthBuffer = true;
        app->m_dwMinDepthBits = 24;
        app->m_dwMinStencilBits = 8;
        ASSERT_EQ(app->Create(nullptr), 0);
        D3DDeviceInfo& di = app->CurrentDevice();
        // The format must agree in two places: the mode record of the chosen device and the
        // parameters the device is created with.
        EXPECT_EQ(di.modes[di.dwCurrentMode].DepthStencilFormat, c.chosen);
        EXPECT_EQ(app->PresentParameters().AutoDepthStencilFormat, c.chosen);
        TearDown();
        SetUp();
    }
}

// Sizes go up, not down: 1366 becomes 1376 and 1081 becomes 1088, while 768 and 1920 already fit.
// 1000 x 500 becomes 1024 x 576, more than rounding would give, since 500 would only reach 512.
// Its memory estimate is 1024 x 576 x 4 + 1024 = 2360320 bytes.
TEST_F(AppEnumeration, WindowedBackBufferSizes) {
    struct Case {
        int w, h;
        uint32_t bw, bh;
    } cases[] = {{1000, 500, 1024, 576}, {1366, 768, 1376, 768}, {1920, 1081, 1920, 1088}};
    for (const Case& c : cases) {
        GetRenderVars().WindowWidth = c.w;
        GetRenderVars().WindowHeight = c.h;
        ASSERT_EQ(Start(), 0);
        EXPECT_TRUE(app->IsWindowed());
        EXPECT_EQ(app->PresentParameters().BackBufferWidth, c.bw);
        EXPECT_EQ(app->PresentParameters().BackBufferHeight, c.bh);
        // the back buffer and the test application's dynamic buffer
        EXPECT_EQ(VideoRamUsed(), float(c.bw) * float(c.bh) * 4.0f + 1024.0f);
        TearDown();
        SetUp();
    }
}

// Four starts, each on a fresh fixture and each with a different obstacle. The second member of a
// report is 1 where Create fails and 0 where it goes on with the reference device.
TEST_F(AppEnumeration, FallBackCodes) {
    // No mode at least 1024 wide: no device at all.
    system.adapters[0].modes = {Mode(800, 600)};
    // HRESULT is signed and failure codes have the top bit set, so the value is cast to compare it
    // with the unsigned literal.
    EXPECT_EQ(uint32_t(Start()), 0x82000003u);
    ASSERT_FALSE(Log().reports.empty());
    EXPECT_EQ(Log().reports.back().first, CD3DApplication::ErrorMessage(D3DAPPERR_NOCOMPATIBLEDEVICES));
    EXPECT_EQ(Log().reports.back().second, 1);
    TearDown();
    SetUp();

    // No hardware device: the reference device, with the kind-2 warning.
    system.adapters[0].hasHal = false;
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(app->CurrentDevice().DeviceType, D3DDEVTYPE_REF);
    ASSERT_FALSE(Log().reports.empty());
    EXPECT_EQ(Log().reports.back().first, std::string(CD3DApplication::ErrorMessage(D3DAPPERR_NOHARDWAREDEVICE)) +
                                              "\nUsing REF (allowed only in windowed)");
    EXPECT_EQ(Log().reports.back().second, 0);
    EXPECT_STREQ(app->DeviceStats(), "REF (simulated pure hw vp)");
    TearDown();
    SetUp();

    // The hardware device cannot be created: the reference device takes over.
    system.failHalCreations = 1;
    // The adapter still has its hardware device here, and one creation fails. Create must go on to
    // the reference device by itself and still return 0.
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(app->CurrentDevice().DeviceType, D3DDEVTYPE_REF);
    TearDown();
    SetUp();

    // Full-screen start without hardware: the first device that renders windowed.
    system.adapters[0].hasHal = false;
    InstallRecordingBackend(system);
    app = new TestApp;
    app->m_bStartFullscreen = true;
    ASSERT_EQ(app->Create(nullptr), 0);
    EXPECT_TRUE(app->IsWindowed());
}

// Refuses by device type alone and ignores the behaviour and format arguments, so no combination
// can rescue the hardware device, while the reference device passes.
class RefusesHardware : public TestApp {
public:
    HRESULT CheckDeviceCaps(const D3DCAPS9& caps, uint32_t, D3DFORMAT) override {
        return caps.DeviceType == D3DDEVTYPE_HAL ? E_FAIL : 0;
    }
};

TEST_F(AppEnumeration, HardwareWithoutModesAndNoWindowedDevice) {
    // Every vertex-processing choice refused on the hardware device: it keeps
    // no mode and the reference device runs with the kind-2 warning.
    InstallRecordingBackend(system);
    app = new RefusesHardware;
    ASSERT_EQ(app->Create(nullptr), 0);
    EXPECT_EQ(app->CurrentDevice().DeviceType, D3DDEVTYPE_REF);
    // The text differs from the case without hardware: here the adapter has such a device, but
    // none of its modes was accepted.
    EXPECT_EQ(Log().reports.back().first, std::string(CD3DApplication::ErrorMessage(D3DAPPERR_HALNOTCOMPATIBLE)) +
                                              "\nUsing REF (allowed only in windowed)");
    TearDown();
    SetUp();

    // The desktop runs in a format no device can use: nothing can run in a window.
    system.adapters[0].desktop.Format = D3DFMT_A1R5G5B5;
    // The adapter still lists usable modes, so the code is 0x82000004 and not the 0x82000003 given
    // when no mode fits.
    EXPECT_EQ(uint32_t(Start()), 0x82000004u);
    EXPECT_EQ(Log().reports.back().second, 1);
}

// The device-state cache's ready flag is clear while the one-time set-up
// runs, so a device-gated map asked for then is not loaded, and set once it
// succeeded.
class SeesTheReadyFlag : public TestApp {
public:
    HRESULT InitOnce() override {
        readyDuringSetUp = RenderStateCacheDeviceReady();
        return TestApp::InitOnce();
    }
    // Starts as true so that the test also fails if InitOnce was not called at all.
    bool readyDuringSetUp = true;
};

TEST_F(AppEnumeration, TheReadyFlagIsClearWhileTheOneTimeSetUpRuns) {
    InstallRecordingBackend(system);
    // The typed pointer is kept beside app because readyDuringSetUp is not a member of TestApp.
    auto* sees = new SeesTheReadyFlag;
    app = sees;
    ASSERT_EQ(app->Create(nullptr), 0);
    EXPECT_FALSE(sees->readyDuringSetUp);
    EXPECT_TRUE(RenderStateCacheDeviceReady());
}

// The widths 1024 to 1323 give 300 modes, and the adapter is repeated 14 times. Enumeration must
// stop at 10 adapters and 100 modes and still start normally.
TEST_F(AppEnumeration, TablesAreNeverOverrun) {
    RecordingAdapter a = system.adapters[0];
    a.modes.clear();
    for (uint32_t w = 1024; w < 1024 + 300; ++w)
        a.modes.push_back(Mode(w, 768));
    system.adapters.assign(14, a);
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(app->AdapterCount(), 10u);
    EXPECT_EQ(app->GetVideoModeInfo(-1, nullptr, nullptr, nullptr), 100);
}

using AppLoss = AppFixture;

// Runs the whole cycle twice, with a plain and with an extended device. The plain one notices the
// loss at the start of a step, the extended one while presenting, so the number of rendered frames
// differs between the rounds.
TEST_F(AppLoss, LostThenResetWithPauseHooksAndSkippedFrame) {
    for (bool extended : {false, true}) {
        ASSERT_EQ(Start(extended), 0);
        EXPECT_EQ(app->UsesExtendedDevice(), extended);
        if (extended) {
            DeviceLossHost lossHost;
            // Forwards a failed present to CheckDevice, which finds out the device state itself;
            // the code passed in and the result are both dropped.
            lossHost.presentError = [this](HRESULT) {
                HRESULT r;
                app->CheckDevice(&r);
            };
            SetDeviceLossHost(lossHost);
            app->presentInFrame = true;
        }
        // Clears what Start logged, so that the strings compared below hold the loss and the reset
        // alone.
        Log().calls.clear();
        Advance(0.02);
        ASSERT_EQ(app->RenderStep(), 0);
        EXPECT_EQ(app->renders, 1);

        Control()->SetDeviceState(D3DERR_DEVICELOST);
        if (extended) { // the loss shows in the frame's present
            Advance(0.02);
            app->RenderStep();
            // The frame was drawn before its present failed, so it still counts; the plain device
            // skips this block and stays at 1.
            EXPECT_EQ(app->renders, 2);
        }
        Advance(0.02);
        EXPECT_EQ(app->RenderStep(), 0);
        EXPECT_EQ(lost, 1);
        EXPECT_TRUE(paused);
        EXPECT_EQ(Log().Joined(), "pause cancel sounds-off");
        // Saved instead of written as a number, because it is 1 for the plain device and 2 for the
        // extended one.
        int rendered = app->renders;
        Advance(0.02);
        app->RenderStep();
        EXPECT_EQ(app->renders, rendered); // still lost: only the device test

        Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
        Log().calls.clear();
        Advance(0.02);
        EXPECT_EQ(app->RenderStep(), 0);
        // The order matters: Direct3D 9 refuses to reset a device while resources of the default
        // pool are held, so release and delete come before the reset and create after it. The
        // pause ends and the sound returns once everything is rebuilt.
        EXPECT_EQ(Log().Joined(), "release delete1 create1 ready unpause sounds-on");
        EXPECT_EQ(lost, 0);
        // wasLost stays set through the skipped frame and is cleared by the next rendered one, so
        // code that runs in between can still see that a reset took place.
        EXPECT_EQ(wasLost, 1);
        EXPECT_FALSE(paused);
        EXPECT_EQ(app->renders, rendered); // the frame after the reset is skipped
        Advance(0.02);
        app->RenderStep();
        EXPECT_EQ(app->renders, rendered + 1);
        EXPECT_EQ(wasLost, 0);
        TearDown();
        SetUp();
    }
}

// The user's pause was there before the loss. After the reset the log shows pause and cancel where
// the normal cycle shows unpause, and the flag stays set.
TEST_F(AppLoss, AlreadyPausedStaysPaused) {
    ASSERT_EQ(Start(), 0);
    paused = true;
    Control()->SetDeviceState(D3DERR_DEVICELOST);
    Advance(0.02);
    app->RenderStep();
    Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
    Log().calls.clear();
    Advance(0.02);
    app->RenderStep();
    EXPECT_TRUE(paused);
    EXPECT_EQ(Log().Joined(), "release delete1 create1 ready pause cancel sounds-on");
}

// Unlike a lost device, these states do not wait for a second state: a single RenderStep resets
// the device. No pause or sound entry appears in the log, and renders stays at the 1 frame drawn
// before.
TEST_F(AppLoss, RemovedAndHungAreResetAtOnceWithoutTouchingThePause) {
    for (HRESULT state : {D3DERR_DEVICEREMOVED, D3DERR_DEVICEHUNG}) {
        ASSERT_EQ(Start(), 0);
        Advance(0.02);
        app->RenderStep();
        Control()->SetDeviceState(state);
        Log().calls.clear();
        Advance(0.02);
        EXPECT_EQ(app->RenderStep(), 0);
        EXPECT_EQ(Log().Joined(), "release delete1 create1 ready");
        EXPECT_EQ(app->renders, 1);
        EXPECT_EQ(Control()->GetDeviceState(), D3D_OK);
        EXPECT_EQ(wasLost, 1);
        TearDown();
        SetUp();
    }
}

TEST_F(AppLoss, FailedResetIsReportedAndRetriedNextFrame) {
    ASSERT_EQ(Start(), 0);
    Control()->SetDeviceState(D3DERR_DEVICELOST);
    Advance(0.02);
    app->RenderStep();
    Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
    // One reset fails and the next succeeds, so the second RenderStep can show that the state left
    // behind allows another try.
    Control()->FailNextResets(1);
    Advance(0.02);
    EXPECT_EQ(uint32_t(app->RenderStep()), 0x8200000Cu);
    EXPECT_EQ(Log().reports.back().first, CD3DApplication::ErrorMessage(D3DAPPERR_RESETFAILED));
    EXPECT_EQ(lost, 1);
    // The failed attempt leaves the device marked as lost and the game paused, but not as being
    // restored.
    EXPECT_EQ(restoring, 0);
    EXPECT_TRUE(paused);
    Advance(0.02);
    EXPECT_EQ(app->RenderStep(), 0);
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(paused);
}

// D3DERR_DEVICENOTRESET would normally lead to a reset. While loading it is treated as a loss:
// lost is set, no reset is tried, and ProgressBarWait drops from 5 to 0.
TEST_F(AppLoss, AnyFailureWhileLoadingCountsAsLost) {
    ASSERT_EQ(Start(), 0);
    GetD3DAppVars().ProgressBarWait = 5;
    loading = true;
    Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
    Advance(0.02);
    app->RenderStep();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(GetD3DAppVars().ProgressBarWait, 0);
    EXPECT_EQ(Control()->ResetCount(), 0);
}

using AppTimer = AppFixture;

TEST_F(AppTimer, NestedPauseAndZeroElapsed) {
    ASSERT_EQ(Start(), 0);
    Advance(0.5);
    app->RenderStep();
    EXPECT_EQ(app->renders, 1);
    float start = app->Time();
    app->RenderStep(); // elapsed exactly 0
    EXPECT_EQ(app->renders, 1);

    // Pauses nest: after two calls with true and one with false the count is 1, and the
    // application is still not ready. The two seconds that pass before the last call must not show
    // up, so the next frame measures 0.25 s and not 2.25 s.
    app->Pause(true);
    app->Pause(true);
    app->Pause(false);
    EXPECT_FALSE(app->IsReady());
    Advance(2.0); // stands while paused
    app->Pause(false);
    EXPECT_TRUE(app->IsReady());
    EXPECT_EQ(CD3DApplication::PauseCount(), 0);
    Advance(0.25);
    app->RenderStep();
    EXPECT_NEAR(app->Time() - start, 0.25f, 1e-4);
    EXPECT_NEAR(app->ElapsedTime(), 0.25f, 1e-4);
}

// The rate and its text come once a second of application time has passed.
TEST_F(AppTimer, FrameStatisticsCountTheFramesOfEachSecond) {
    ASSERT_EQ(Start(), 0);
    Advance(0.5);
    app->RenderStep();
    // Three steps of 0.25 s make 0.75 s since the first frame, so the text is still empty. The
    // fourth completes the second, and 4 frames in 1 s give 4.00.
    for (int i = 0; i < 3; ++i) {
        Advance(0.25);
        app->RenderStep();
    }
    EXPECT_STREQ(app->FrameStatsText(), "");
    Advance(0.25);
    app->RenderStep();
    EXPECT_NEAR(app->FramesPerSecond(), 4.0f, 1e-3f);
    const D3DPRESENT_PARAMETERS& pp = app->PresentParameters();
    char expected[40];
    // The size in the text is that of the back buffer, which can differ from the window's because
    // of the rounding.
    std::snprintf(expected, sizeof(expected), "4.00 fps (%ux%ux32)", pp.BackBufferWidth, pp.BackBufferHeight);
    EXPECT_STREQ(app->FrameStatsText(), expected);
}

// Three fixed frames add 3 x 1/30 = 0.1 s although 1.5 s of real time pass. Setting the same rate
// again before each frame must not disturb the clock.
TEST_F(AppTimer, FixedFrameRateAndBackWithoutAJump) {
    ASSERT_EQ(Start(), 0);
    Advance(1.0);
    app->RenderStep();
    float before = app->Time();
    for (int i = 0; i < 3; ++i) {
        SetFixedFrameRate(30);
        Advance(0.5); // real time does not count
        app->RenderStep();
        EXPECT_NEAR(app->ElapsedTime(), 1.0f / 30.0f, 1e-4);
    }
    EXPECT_NEAR(app->Time(), before + 0.1f, 1e-4);
    float fixedTime = app->Time();
    // Going back to real time continues from the fixed time; the real seconds that were ignored
    // must not be added now.
    SetFixedFrameRate(0);
    Advance(0.01);
    app->RenderStep();
    EXPECT_NEAR(app->Time(), fixedTime + 0.01f, 1e-4);
}

TEST_F(AppTimer, ExtremeRatesStillAdvanceAndNegativeMeansNone) {
    ASSERT_EQ(Start(), 0);
    Advance(1.0);
    app->RenderStep();
    int renders = app->renders;
    // No time is advanced before this step. A frame with zero elapsed time would be skipped, so
    // the higher count proves that the step was raised to at least one tick.
    SetFixedFrameRate(1e9f); // less than one tick per frame
    app->RenderStep();
    EXPECT_EQ(app->renders, renders + 1);
    SetFixedFrameRate(-5);
    Advance(0.1);
    app->RenderStep();
    EXPECT_NEAR(app->ElapsedTime(), 0.1f, 1e-3);
}

TEST_F(AppTimer, FrequencyCheckFailingTenTimesUsesTheMillisecondClock) {
    FrameTimerSource source;
    int measurements = 0;
    source.frequency = [](int64_t* f) {
        *f = 1000000;
        return true;
    };
    // The counter moves one eighth of the frequency per 100 ms: ratio 8, rejected.
    source.counter = [] { return int64_t(ms) * 1250; };
    source.milliseconds = [&measurements] {
        ++measurements;
        // Each read moves the clock by 1 ms, so a loop that waits for 100 ms ends and needs about
        // 100 reads. Ten rejected measurements therefore need at least 1000.
        return ms++;
    };
    SetFrameTimerSource(source);
    int64_t f = -1;
    EXPECT_FALSE(GetTimerFrequency(&f));
    EXPECT_EQ(f, 0);
    EXPECT_GE(measurements, 10 * 100);
    uint32_t before = ms;
    float t0 = FrameTimer(TIMER_GETABSOLUTETIME);
    // Set from the saved value and not added to ms, because reading the clock moves it too. The
    // tolerance covers those few milliseconds.
    ms = before + 250;
    EXPECT_NEAR(FrameTimer(TIMER_GETABSOLUTETIME) - t0, 0.25f, 0.01f);
}

// With the multiplier at 0 the high-resolution counter is refused and the timer runs on
// milliseconds. An unknown command such as 9 gives -1.
TEST_F(AppTimer, CommandsAndTimerFreqMultZero) {
    GetD3DAppVars().TimerFreqMult = 0;
    int64_t f = -1;
    EXPECT_FALSE(GetTimerFrequency(&f));
    EXPECT_EQ(FrameTimer(9), -1.0f);
    EXPECT_EQ(FrameTimer(TIMER_RESET), 0.0f);
    ms += 100;
    FrameTimer(TIMER_STOP);
    FrameTimer(TIMER_ADVANCE);
    // 0.1 s ran before the stop, and TIMER_ADVANCE adds another 0.1 s while the timer stands.
    EXPECT_NEAR(FrameTimer(TIMER_GETAPPTIME), 0.2f, 0.01f);
}

// A render result of 1 is not passed on as an error: RenderStep still returns 0. The estimate must
// follow each reset without adding up, so after two toggles it equals the windowed value again.
TEST_F(AppFixture, RenderResultOneClosesTheWindowAndToggleKeepsTheVideoRamEstimate) {
    ASSERT_EQ(Start(), 0);
    app->renderResult = 1;
    Advance(0.1);
    EXPECT_EQ(app->RenderStep(), 0);
    float windowed = VideoRamUsed();
    app->renderResult = 0;
    ASSERT_EQ(app->ToggleFullscreen(), 0);
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_EQ(app->PresentParameters().BackBufferWidth, 1024u);
    // 1024 x 768 back buffer plus the dynamic buffer of the test application
    EXPECT_EQ(VideoRamUsed(), 1024.0f * 768.0f * 4.0f + 1024.0f);
    ASSERT_EQ(app->ToggleFullscreen(), 0);
    EXPECT_EQ(VideoRamUsed(), windowed);
}

TEST_F(AppFixture, VSyncIsRegisteredHere) {
    cGvar* v = FindGvar("VSync");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetFlags(), GV_PRG_CFG);
    // The cast is unchecked and holds only as long as VSync is an integer variable.
    EXPECT_EQ(static_cast<cIGvar*>(v)->GetDefault(), 0);
}

} // namespace

namespace {

// Receives the exit code from the hook, so the process lives on and the test can read it.
int g_exitCode = 0;
void RecordExit(int code) {
    g_exitCode = code;
}

TEST_F(AppFixture, TooLittleVideoMemoryWarnsAndEnds) {
    GetD3DAppVars().MinVideoMemory = 100000; // MiB: more than any device reports
    SetProcessExitHook(&RecordExit);
    g_exitCode = 0;
    EXPECT_TRUE(FAILED(Start()));
    EXPECT_EQ(g_exitCode, -1);
    // The hook is global and would otherwise also catch exits in later tests.
    SetProcessExitHook(nullptr);
}

TEST_F(AppFixture, VideoModesAreListedRequestedAndApplied) {
    ASSERT_EQ(Start(), 0);
    int count = app->GetVideoModeInfo(-1, nullptr, nullptr, nullptr);
    ASSERT_GE(count, 3);
    int w = 0, h = 0;
    app->GetVideoModeInfo(count - 1, &w, &h, nullptr);
    app->RequestVideoMode(count - 1);
    int index = -1;
    // The flags start with the opposite of the expected value where it is checked, so withWindow
    // must really be written.
    bool withWindow = true, fullScreen = false;
    ASSERT_TRUE(app->TakePendingVideoMode(&index, &withWindow, &fullScreen));
    EXPECT_EQ(index, count - 1);
    EXPECT_FALSE(withWindow);
    // A request is handed out once; taking it clears it.
    EXPECT_FALSE(app->TakePendingVideoMode(&index, &withWindow, &fullScreen));
    // Static, so that the lambda below can write it without a capture.
    static int bits = 0;
    GetD3DAppHost().setVideoBPP = [](int b) { bits = b; };
    app->ApplyVideoMode(index);
    EXPECT_EQ(app->GetCurrentVideoMode(), index);
    EXPECT_EQ(bits, 32); // the listed modes are 32-bit ones
    EXPECT_EQ(GetRenderVars().VideoWidth, w);
    EXPECT_EQ(app->PresentParameters().BackBufferWidth, uint32_t(w));
    // A reset right after the change must accept the new parameters.
    EXPECT_EQ(app->Reset3D(), 0);
    app->ApplyVideoMode(count + 5); // out of range: nothing changes
    EXPECT_EQ(app->GetCurrentVideoMode(), index);
    // The second argument selects full screen when true and a window when false, whatever the
    // state before.
    app->ApplyVideoModeAndWindow(0, true);
    EXPECT_FALSE(app->IsWindowed());
    app->ApplyVideoModeAndWindow(0, false);
    EXPECT_TRUE(app->IsWindowed());
    // The host table is global, so the callback is removed before the next test.
    GetD3DAppHost().setVideoBPP = nullptr;
}

} // namespace
