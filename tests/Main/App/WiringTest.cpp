// The hooks the landed services take back from the application: the script
// called after a background save, the Steam services' pause and notice,
// script output reaching the log, and the lower layers' hooks into the
// render side, the HUD and the application's modes.
#include "AppTestUtil.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/FileSysHooks.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextWrap.h"
#include "Global/SaveVars/SaveVars.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/LuaMachine.h"
#include "PhysX/PhysicsScene.h"
#include "World/World.h"
#include "hud/LoadingScreen.h"
#include "hud/ScorerSystem.h"
#include "platform/TempUserHome.h"
#include "platform/steam/SteamServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Wiring, BackgroundSaveResultReachesTheAfterSaveScript) {
    ResetAppState();
    TempUserHome home;
    InstallLandedServices();
    CallRecorder rec;
    {
        ASSERT_TRUE(SteamStartup()); // the cloud store the save goes to
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test"); // starts the level's script machine
        ASSERT_NE(GetLuaState(), nullptr);
        RunConsoleLine("Rec = {} function Rec.Done(r) Rec.result = r end");
        cGvar* after = FindGvar("AfteHardSaveGame");
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(after->GetType(), GVAR_TYPE_FUNCTION);
        ASSERT_TRUE(static_cast<cPyGvar*>(after)->SetValue("Rec.Done"));

        // A hard save stores what a soft save put into the block.
        ASSERT_TRUE(SoftSaveAutoSave());
        ASSERT_EQ(RequestHardSave(true), 0);
        // The frame driver completes the save after each drawn frame.
        for (int i = 0; i < 500 && IsHardSavePending(); ++i) {
            app.clock += 0.01;
            app.RunFrame(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(IsHardSavePending());
        RunConsoleLine("print('after save ' .. tostring(Rec.result))");
        EXPECT_TRUE(rec.Has("after save 0\n"));

        static_cast<cPyGvar*>(after)->SetValue("");
        app.ResetLevel();
        SetApp(nullptr);
        SteamShutdown();
    }
    ResetAppServices();
}

TEST(Wiring, AConsoleLineRunsBetweenAPhysicsFetchAndAStep) {
    ResetAppState();
    InstallLandedServices();
    CallRecorder rec;
    ASSERT_TRUE(InitPhysics());
    {
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test");
        ASSERT_NE(GetWorld(), nullptr);
        ASSERT_NE(GetWorld()->GetPhysicsScene()->GetScene(), nullptr);
        EXPECT_FALSE(IsPhysicsFetchPending());
        RunConsoleLine("Seen = 1");
        EXPECT_TRUE(IsPhysicsFetchPending()); // a 1/60 s step started after the line
        RunConsoleLine("Seen = Seen + 1");    // fetched before it, so the next step starts
        EXPECT_TRUE(IsPhysicsFetchPending());
        for (const std::string& line : rec.lines)
            EXPECT_EQ(line.find("Fetch Pending"), std::string::npos) << line;
        RunConsoleLine("print('seen ' .. Seen)");
        EXPECT_TRUE(rec.Has("seen 2\n"));
        app.ResetLevel();
        SetApp(nullptr);
    }
    ShutdownPhysics();
    ResetAppServices();
}

TEST(Wiring, SteamServicesPauseTheApplicationAndShowTheNotice) {
    ResetAppState();
    InstallLandedServices();
    const SteamAppHooks* hooks = GetSteamAppHooks();
    ASSERT_NE(hooks, nullptr);
    {
        TestApp app;
        SetApp(&app);
        hooks->setPaused(true);
        EXPECT_TRUE(app.IsPaused());
        EXPECT_TRUE(hooks->getPaused());
        hooks->setPaused(false);
        EXPECT_FALSE(app.IsPaused());
        hooks->showAchievementPopup(7);
        EXPECT_EQ(GetShownAchievementPopup(), 7);
        SetApp(nullptr);
    }
    // Without an application the hooks answer and change nothing.
    EXPECT_FALSE(hooks->getPaused());
    hooks->setPaused(true);
    ReleaseAchievementPopup();
    ResetAppServices();
}

TEST(Wiring, LowerLayersReachTheHigherOnesThroughTheirHooks) {
    ResetAppState();
    InstallLandedServices();
    // The file layer advances the loading screen in the HUD's modes.
    ResetLoadingState();
    GetFrontEndVars().ShowProgressBar = 0;
    LoadingScreenActive() = true;
    SetLoadingScreenMode(4);
    EXPECT_EQ(GetFileSysHooks().loadingScreenMode(), 4);
    GetFileSysHooks().loadingProgressTick("Levels/Test/a.bin");
    EXPECT_EQ(GetLoadingState().progressCount, 1);
    EXPECT_STREQ(GetLoadingScreenHudState().fileName, "Levels/Test/a.bin");
    ResetLoadingState();
    GetFrontEndVars().ShowProgressBar = 1;
    SetLoadingScreenMode(0);
    // Text measures in the 2D fonts; the debug font and named-style prints of
    // the lower layers reach the font styles.
    InitFonts();
    CFont2D* terminal = GetFontByName("Terminal8");
    ASSERT_NE(terminal, nullptr);
    EXPECT_FLOAT_EQ(MeasureTextWidth(3, "abc", terminal), Font2DTextWidth(terminal, 3, "abc"));
    DebugFontPrint(1, 2, 0xFF00FF, "dbg");
    EXPECT_EQ(Font2DLastPrint().style, GetDebugFontStyle());
    EXPECT_EQ(Font2DLastPrint().colour, 0xFF00FFu);
    StyleTextPrint("Terminal8Fixed", 3, 4, "pool");
    EXPECT_EQ(Font2DLastPrint().style, GetFontByName("Terminal8Fixed"));
    EXPECT_STREQ(Font2DLastPrint().text, "pool");
    CloseFonts();
    // The script machine reads the application's modes.
    GetAppVars().ToolMode = 1;
    EXPECT_EQ(LuaToolMode(), 1);
    GetAppVars().ToolMode = 0;
    EXPECT_EQ(LuaToolMode(), 0);
    ResetFileSysHooks();
    SetTextFontHooks({nullptr, nullptr});
    ResetAppServices();
}

} // namespace
