// The frame driver: clamp, smoothing, fixed sub-steps, edges, level
// requests served at the next frame, and the presentation counter.
#include "AppTestUtil.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FrameDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        GetAppServices().actionsConsumeEdges = [] { CallRecorder::Note("edges"); };
        app.reset(new TestApp);
        app->StartLevel("Levels/Test");
        GetAppVars().SmoothSlotTime = 0;
    }
    void TearDown() override {
        app->Shutdown();
        app.reset();
    }
    // One frame dt seconds after the last.
    bool Frame(double dt) {
        app->steps.clear();
        app->clock += dt;
        return app->RunFrame(true);
    }
    std::unique_ptr<TestApp> app;
};

TEST_F(FrameDriver, LongStepRunsFixedSubStepsInNetworkMode) {
    CallRecorder rec;
    app->SetNetFlags(1);
    ASSERT_TRUE(Frame(0.25));
    ASSERT_EQ(app->steps.size(), 3u);
    EXPECT_FLOAT_EQ(app->steps[0], 0.1f);
    EXPECT_FLOAT_EQ(app->steps[1], 0.1f);
    EXPECT_NEAR(app->steps[2], 0.05f, 1e-6);
    // Edges are seen by the first sub-step only.
    EXPECT_EQ(rec.calls, std::vector<std::string>{"edges"});
}

TEST_F(FrameDriver, StepClampTable) {
    struct Case {
        int netFlags;
        double dt;
        std::vector<float> steps;
    } cases[] = {
        {1, 0.2, {0.2f}},      // not more than twice the slot: one update
        {0, 0.5, {0.1f}},      // a hitch loses its excess
        {0, 0.0005, {0.001f}}, // short frames are floored
        {0, 0.016, {0.016f}},
    };
    for (const Case& c : cases) {
        app->SetNetFlags(c.netFlags);
        ASSERT_TRUE(Frame(c.dt)) << c.dt;
        ASSERT_EQ(app->steps.size(), c.steps.size()) << c.dt;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_NEAR(app->steps[i], c.steps[i], 1e-6) << c.dt;
    }
    // A clock that has not moved skips the frame without consuming time.
    double total = app->GetTotalTime();
    EXPECT_FALSE(Frame(0.0));
    EXPECT_FALSE(Frame(0.0000005));
    EXPECT_TRUE(app->steps.empty());
    EXPECT_EQ(app->GetTotalTime(), total);
}

TEST_F(FrameDriver, BadSlotSizeCannotStallTheFrame) {
    CallRecorder rec;
    app->SetNetFlags(1);
    for (float slot : {0.0f, -1.0f, 1e-9f, std::nanf("")}) {
        GetAppVars().MaxTimeSlotSize = slot;
        ASSERT_TRUE(Frame(5.0));
        EXPECT_LE(app->steps.size(), 1001u) << slot;
        float sum = 0;
        for (float s : app->steps)
            sum += s;
        EXPECT_NEAR(sum, 5.0f, 0.01f) << slot;
    }
    bool logged = false;
    for (const std::string& l : rec.lines)
        logged |= l.rfind("WARNING : MaxTimeSlotSize", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(FrameDriver, SmoothingConvergesInFourFrames) {
    GetAppVars().SmoothSlotTime = 1;
    const float f = 1.0f / 60.0f;
    EXPECT_NEAR(app->SmoothTimeStep(f), 0.3f * f, 1e-7);
    app->SmoothTimeStep(f);
    app->SmoothTimeStep(f);
    EXPECT_NEAR(app->SmoothTimeStep(f), f, 1e-7);
}

TEST_F(FrameDriver, PausedFrameKeepsTimeButStillDraws) {
    app->SetPaused(true);
    int frames = GetAppVars().FrameCounter;
    uint32_t drawn = RenderFrameCounter();
    ASSERT_TRUE(Frame(0.016));
    EXPECT_TRUE(app->steps.empty());
    EXPECT_EQ(app->GetTotalTime(), 0.0);
    EXPECT_EQ(GetAppVars().FrameCounter, frames + 1);
    EXPECT_EQ(RenderFrameCounter(), drawn + 1);
}

// Recorded input hears the world time of the frame (scaled, none while
// paused) once, before the input update reads the devices.
TEST_F(FrameDriver, RecordedInputAdvancesByTheWorldStepBeforeInput) {
    static std::vector<std::string> order;
    static std::vector<float> advanced;
    order.clear();
    advanced.clear();
    GetAppServices().advanceRecordedInput = [](float s) {
        order.push_back("advance");
        advanced.push_back(s);
    };
    GetAppServices().inputUpdate = [](float) { order.push_back("input"); };
    GetAppVars().WorldTimerSpeed = 0.5f;
    app->SetNetFlags(1); // no clamp: the step holds sub-steps
    ASSERT_TRUE(Frame(0.25));
    app->SetPaused(true);
    ASSERT_TRUE(Frame(0.02));
    EXPECT_EQ(order, (std::vector<std::string>{"advance", "input", "advance", "input"}));
    ASSERT_EQ(advanced.size(), 2u);
    EXPECT_FLOAT_EQ(advanced[0], 0.125f);
    EXPECT_EQ(advanced[1], 0.0f);
}

// The editor's step follows the frame's drawing, in tool mode 1 only.
TEST_F(FrameDriver, TheEditorsStepRunsAfterTheSceneInToolModeOnly) {
    static int steps = 0;
    static uint32_t drawnBefore = 0;
    steps = 0;
    GetAppServices().editorFrame = [] {
        ++steps;
        drawnBefore = RenderFrameCounter();
    };
    const uint32_t drawn = RenderFrameCounter();
    ASSERT_TRUE(Frame(0.016));
    EXPECT_EQ(steps, 0);
    GetAppVars().ToolMode = 1;
    ASSERT_TRUE(Frame(0.016));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(drawnBefore, drawn + 2);
    GetAppVars().ToolMode = 2;
    ASSERT_TRUE(Frame(0.016));
    EXPECT_EQ(steps, 1);
    GetAppVars().ToolMode = 0;
}

TEST_F(FrameDriver, EdgeEventsWaitForTheHardSave) {
    static bool savePending = true;
    static std::vector<std::string> lines;
    lines.clear();
    GetAppServices().isHardSavePending = [] { return savePending; };
    GetAppServices().runConsoleLine = [](const char* t) { lines.push_back(t); };
    app->ResetLevel();
    app->StartLevel("Levels/Test"); // installs the runners of the new machine
    GetAppVars().IsControllerDisconnected = true;
    ASSERT_TRUE(Frame(0.016));
    EXPECT_TRUE(lines.empty());
    savePending = false;
    ASSERT_TRUE(Frame(0.016));
    ASSERT_TRUE(Frame(0.016));
    EXPECT_EQ(lines, std::vector<std::string>{"Menu.ControllerDisconnected()"});
}

TEST_F(FrameDriver, TimeOutFunctionRunsOnceAndClears) {
    static std::vector<std::string> called;
    called.clear();
    GetAppServices().callScriptFunction = [](const char* n) { called.push_back(n); };
    GetAppVars().TimeOutTime = 0.25f;
    GetAppVars().TimeOutFunc.name = "Game.TimeOut";
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame(0.1));
    EXPECT_EQ(called, std::vector<std::string>{"Game.TimeOut"});
    EXPECT_FALSE(GetAppVars().TimeOutFunc.IsSet());
}

TEST_F(FrameDriver, LevelRequestIsServedAtTheNextFrame) {
    CallRecorder rec;
    app->RequestLevelLoad("Levels/Second");
    EXPECT_TRUE(app->IsLoadPending());
    EXPECT_STREQ(app->GetCurrentLevel(), "Levels/Test");
    EXPECT_EQ(GetAppVars().DrawNextFrame, 0);
    ASSERT_TRUE(Frame(0.016));
    EXPECT_FALSE(app->IsLoadPending());
    EXPECT_STREQ(app->GetCurrentLevel(), "Levels/Second");
    // The reset came before the new start, inside that one frame.
    int reset = rec.Find("cWorld::ClearAll");
    int start = rec.Find("cWorld", reset);
    EXPECT_GE(reset, 0);
    EXPECT_GT(start, reset);
    EXPECT_GE(rec.Find("LevelLoaded", start), 0);
    // The first frame after a request is drawn but not presented.
    EXPECT_EQ(GetAppVars().DrawNextFrame, 1);
}

TEST_F(FrameDriver, HiddenFramesCountUpToPresentation) {
    GetAppVars().DrawNextFrame = -2;
    uint32_t presented = PresentFrameCounter();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Frame(0.016));
    EXPECT_EQ(PresentFrameCounter(), presented + 1);
}

} // namespace
