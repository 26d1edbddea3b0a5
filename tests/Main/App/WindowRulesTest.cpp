// The window's rules: sizes, aspect, placement, dragging, back buffer,
// minimise and restore, and the window procedure on the headless window.
#include "AppTestUtil.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Main/App/WinApp.h"
#include "Main/App/WindowRules.h"
#include "Sound/SoundSystem.h"
#include "platform/window/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowRules, DefaultSizeAndAspect) {
    EXPECT_EQ(DefaultWindowWidthFor(1280), 1024);
    EXPECT_EQ(WindowHeightForWidth(1024), 576);
    EXPECT_EQ(DefaultWindowWidthFor(2560), 1920);
    EXPECT_EQ(DefaultWindowWidthFor(700), 640);
    DisplayAspect wide = ComputeDisplayAspect(5760.0f / 1080.0f);
    EXPECT_TRUE(wide.eyefinity);
    EXPECT_FLOAT_EQ(wide.camera, 16.0f / 3.0f);
    EXPECT_FLOAT_EQ(wide.physical, 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(ComputeDisplayAspect(1.25f).camera, 4.0f / 3.0f);
    // A minimised window's zero height gives no infinite aspect.
    DisplayAspect zero = ComputeDisplayAspect(800.0f / 0.0f);
    EXPECT_FALSE(zero.eyefinity);
    EXPECT_FLOAT_EQ(zero.camera, 16.0f / 9.0f);
}

TEST(WindowRules, SavedPlacementIsMadeUsable) {
    WindowPlacement p = FixWindowPlacement({5000, 10, 800, 450}, 1280, 1024, 2560, 1024);
    EXPECT_EQ(p.width, 1024);
    EXPECT_EQ(p.height, 576);
    EXPECT_EQ(p.x, (1280 - 1024) >> 1);
    p = FixWindowPlacement({0, 0, 300, 5000}, 1920, 1080, 1920, 1080);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 1080);
}

TEST(WindowRules, DraggingKeepsMinimumAndAspect) {
    FrameWidths f = {8, 30, 8, 8};
    const int H = 16, V = 38;
    // The right edge of a 640-wide client cannot go further left.
    Rect r = SizingRect({0, 0, 600 + H, 400 + V}, WMSZ_RIGHT, f, false);
    EXPECT_EQ(r.right - r.left - H, 640);
    // 1000 x 400 (2.5) by the right edge: height 476.
    r = SizingRect({0, 0, 1000 + H, 400 + V}, WMSZ_RIGHT, f, false);
    EXPECT_EQ(r.bottom - r.top - V, 476);
    // 640 x 600 by the top edge: width 800.
    r = SizingRect({0, 0, 640 + H, 600 + V}, WMSZ_TOP, f, false);
    EXPECT_EQ(r.right - r.left - H, 800);
    // Free aspect: only the minimum.
    r = SizingRect({0, 0, 1000 + H, 400 + V}, WMSZ_RIGHT, f, true);
    EXPECT_EQ(r.bottom - r.top - V, 400);
    int w, h;
    BackBufferSizeFor(1000, 500, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
    BackBufferSizeFor(1601, 901, &w, &h);
    EXPECT_EQ(w, 1616);
    EXPECT_EQ(h, 912);
}

TEST(WindowRules, MinimiseRestoresTheEarlierPause) {
    PlacementState s = {true, true, false, false, 0, 0};
    s = TrackPlacement(s, SHOWKIND_MINIMIZED);
    EXPECT_FALSE(s.active);
    EXPECT_TRUE(s.soundPaused);
    s = TrackPlacement(s, SHOWKIND_MINIMIZED); // a second report changes nothing
    s = TrackPlacement(s, SHOWKIND_NORMAL);
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.paused); // it was paused before
    EXPECT_FALSE(s.soundPaused);
    EXPECT_EQ(s.minimized, 0);
}

TEST(WindowProcedure, HeadlessWindowMessages) {
    ResetAppState();
    WindowSystemShutdown();
    WindowSystemInit(false);
    std::string here = GetWorkingFolder();
    CWinApp app(nullptr, nullptr, "-window", 1);
    SetWorkingFolder(here.c_str());
    SetApp(&app);
    GetRenderVars().FullScreen = 0;
    ASSERT_TRUE(app.CreateAppWindow());
    ASSERT_FALSE(app.IsPaused());
    // Minimising (height 0) pauses and silences without dividing by zero.
    HeadlessSetShowState(SHOW_MINIMIZED);
    PumpMessages();
    EXPECT_TRUE(app.IsPaused());
    EXPECT_TRUE(IsSoundPaused());
    EXPECT_EQ(GetRenderVars().gvWindowMinimized, 1);
    HeadlessSetShowState(SHOW_NORMAL);
    PumpMessages();
    EXPECT_FALSE(app.IsPaused());
    EXPECT_FALSE(IsSoundPaused());
    // A size change is remembered and arms the resize countdown.
    HeadlessResizeClient(1000, 500);
    PumpMessages();
    EXPECT_EQ(GetRenderVars().WindowWidth, 1000);
    EXPECT_FLOAT_EQ(app.GetResizeCountdown(), 2.0f);
    // The end of a frame drag stores the rectangles in the render application.
    ASSERT_TRUE(InitEngine3D());
    ASSERT_NE(GetMotorApp(), nullptr);
    app.WndProc({WM_EXITSIZEMOVE, 0, 0});
    EXPECT_EQ(GetMotorApp()->clientRect[2], 1000);
    EXPECT_EQ(GetMotorApp()->clientRect[3], 500);
    EXPECT_EQ(GetMotorApp()->windowRect[2] - GetMotorApp()->windowRect[0], 1000);
    // Losing activation keeps the game running unless it is told otherwise.
    app.WndProc({WM_ACTIVATEAPP, 0, 0});
    EXPECT_TRUE(app.IsActive());
    GetAppVars().InactiveBackgroundApp = 1;
    app.WndProc({WM_ACTIVATEAPP, 0, 0});
    EXPECT_FALSE(app.IsActive());
    app.WndProc({WM_ACTIVATEAPP, 1, 0});
    EXPECT_TRUE(app.IsActive());
    // Closing sets quit and queues the quit message, which pumping keeps.
    app.WndProc({WM_CLOSE, 0, 0});
    EXPECT_TRUE(app.IsQuit());
    PumpMessages();
    WindowEvent e;
    ASSERT_TRUE(PeekWindowEvent(&e));
    EXPECT_EQ(e.message, WM_QUIT);
    SetApp(nullptr);
    WindowSystemShutdown();
}

} // namespace
