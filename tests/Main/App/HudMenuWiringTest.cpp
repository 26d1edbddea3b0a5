// The crypt's HUD menu page as the game wires it: the world's HUD input step
// runs layer 0's menu input, so injected "ItemDown" and "Accept" presses move
// the focus and reach the page's OnAccept. The modal message takes the
// controls while shown and an injected accept press acknowledges it.
#include "AppTestUtil.h"

#include "Engine3d/Engine/ModelCamera.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Language/Language.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/App/Menu.h"
#include "World/WorldServices.h"
#include "hud/core/Scorer.h"
#include "hud/items/InfoScorers.h"
#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

void Press(int action, float value) {
    for (int k = 0; k < 14; ++k) {
        cInputAction* a = GetAction(ACTIONSET_MENU, k);
        a->previous[0] = a->current[0];
    }
    GetAction(ACTIONSET_MENU, action)->current[0] = value;
    WorldServices().hudInputStep(0.02f);
}

std::string SampleText(const char* relative) {
    std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A press of the menu's accept as the input update delivers it: edges fire
// the bound script calls of the current action set.
void PressAcceptThroughTheInputUpdate() {
    for (float value : {1.0f, 0.0f}) {
        cInputAction* a = GetAction(ACTIONSET_MENU, MENU_Accept);
        a->previous[0] = a->current[0];
        a->current[0] = value;
        ActionsAfterDevices(0.02f);
    }
}

TEST(HudMenuWiring, InjectedMenuInputReachesTheSamplePagesAccept) {
    ResetAppState();
    TempUserHome home;
    InstallLandedServices();
    CallRecorder rec;
    {
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test");
        ASSERT_NE(GetLuaState(), nullptr);
        std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/Scripts/Hud.lua");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        RunConsoleLine("Hud = {}");
        RunConsoleLine(text.str().c_str());
        RunConsoleLine("Hud.MenuPage()");
        cScorer* layer = GetScorerLayer(0);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->cursorItem, nullptr);
        EXPECT_STREQ(layer->focusedName.c_str(), "MenuResume");
        ASSERT_NE(WorldServices().hudInputStep, nullptr);
        layer->inputHoldOff = 0;
        Press(MENU_ItemDown, 1);
        Press(MENU_ItemDown, 0);
        EXPECT_STREQ(layer->focusedName.c_str(), "MenuMap");
        EXPECT_STREQ(layer->hintText.c_str(), "Look at the crypt's map");
        Press(MENU_Accept, 1);
        Press(MENU_Accept, 0);
        EXPECT_TRUE(rec.Has("HUD menu: accepted MenuMap\n"));
        app.ResetLevel();
        SetApp(nullptr);
    }
    ResetAppServices();
}

// The modal message holds the controls in the menu set; an accept press
// before its held-back line is shown does nothing, one after acknowledges it
// and gives the walk set back. The page's Credits entry opens the credit
// roll, whose end reports once.
TEST(HudMenuWiring, InjectedAcceptAcknowledgesTheModalAndOpensTheCredits) {
    ResetAppState();
    TempUserHome home;
    InstallLandedServices();
    CallRecorder rec;
    {
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test");
        ASSERT_NE(GetLuaState(), nullptr);
        std::string table = SampleText("Language/English.txt");
        ASSERT_FALSE(table.empty());
        cFileMem file(&table[0], int(table.size()), 0);
        ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
        ASSERT_TRUE(LoadLanguageFile("English", &file));
        const std::string init = SampleText("Scripts/init.lua"), hud = SampleText("Scripts/Hud.lua");
        ASSERT_FALSE(init.empty());
        ASSERT_FALSE(hud.empty());
        RunConsoleLine(init.c_str());
        RunConsoleLine("Hud = {}");
        RunConsoleLine(hud.c_str());
        RunConsoleLine("Hud.MenuPage()");
        RunConsoleLine("Hud.ModalMessage()");
        cScorer* layer = GetScorerLayer(0);
        ASSERT_NE(layer, nullptr);
        auto* modal = dynamic_cast<CModalMsg*>(layer->GetItem("HudModal"));
        ASSERT_NE(modal, nullptr);

        ASSERT_TRUE(SetCurrentActionSet(ACTIONSET_WALK));
        RunConsoleLine("Hud.ShowModal()");
        EXPECT_TRUE(rec.Has("HUD: modal shown\n"));
        EXPECT_EQ(GetCurrentActionSet(), ACTIONSET_MENU);
        PressAcceptThroughTheInputUpdate();
        EXPECT_FALSE(rec.Has("HUD: modal accepted\n"));
        std::vector<std::string> lines;
        int ackAlpha = 0;
        bool sound = false;
        modal->Lines(2.5f, &lines, &ackAlpha, &sound);
        PressAcceptThroughTheInputUpdate();
        EXPECT_TRUE(rec.Has("HUD: modal accepted\n"));
        EXPECT_EQ(GetCurrentActionSet(), ACTIONSET_WALK);
        EXPECT_FALSE(GetAction(ACTIONSET_MENU, MENU_Accept)->slotCallback[0].IsSet());

        layer->inputHoldOff = 0;
        for (int i = 0; i < 4; ++i) {
            Press(MENU_ItemDown, 1);
            Press(MENU_ItemDown, 0);
        }
        ASSERT_STREQ(layer->focusedName.c_str(), "MenuCredits");
        Press(MENU_Accept, 1);
        Press(MENU_Accept, 0);
        ASSERT_TRUE(rec.Has("HUD: credits open\n"));
        auto* credits = dynamic_cast<cCreditsScorer*>(layer->GetItem("Credits"));
        ASSERT_NE(credits, nullptr);
        layer->step = 0.05f;
        for (int frame = 0; frame < 20000 && !rec.Has("HUD: credits done\n"); ++frame)
            credits->Render(0);
        EXPECT_TRUE(rec.Has("HUD: credits done\n"));
        EXPECT_EQ(std::count(rec.lines.begin(), rec.lines.end(), "HUD: credits done\n"), 1);
        app.ResetLevel();
        SetApp(nullptr);
    }
    ResetAppServices();
}

} // namespace

namespace {

// The game's book as the wiring hands it to the cameras and the HUD: on
// screen it keeps the cameras' whole aspect, and a HUD accept or cancel over
// the game sets or clears its accept flag.
TEST(HudMenuWiring, TheBookKeepsTheCameraAspectAndTakesTheHudsAccept) {
    ResetAppState();
    TempUserHome home;
    TestApp app;
    SetApp(&app);
    ASSERT_TRUE(app.Init());
    // The menu's part of the landed wiring.
    InstallMenuWiring();
    CMenu* menu = GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(GetModelCameraHooks().menuKeepsAspect, nullptr);
    ASSERT_NE(GetHudShellHooks().menuSetAccept, nullptr);
    menu->DoHide();
    menu->EnterState(CMenu::STATE_LOOP);
    EXPECT_FALSE(GetModelCameraHooks().menuKeepsAspect());
    menu->EnterState(CMenu::STATE_OPEN);
    EXPECT_TRUE(GetModelCameraHooks().menuKeepsAspect());
    GetHudShellHooks().menuSetAccept(true);
    EXPECT_TRUE(menu->GetAccept());
    GetHudShellHooks().menuSetAccept(false);
    EXPECT_FALSE(menu->GetAccept());
    app.Shutdown();
    SetApp(nullptr);
}

} // namespace
