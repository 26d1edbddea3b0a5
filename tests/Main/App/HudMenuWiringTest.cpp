// The crypt's HUD menu page as the game wires it: the world's HUD input step
// runs layer 0's menu input, so injected "ItemDown" and "Accept" presses move
// the focus and reach the page's OnAccept.
#include "AppTestUtil.h"

#include "Input/IDevice/InputActions.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"
#include "hud/core/Scorer.h"
#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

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

} // namespace
