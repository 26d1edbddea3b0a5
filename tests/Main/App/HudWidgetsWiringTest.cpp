// The crypt's menu widgets as the game builds them: the menu page's buttons
// and tab panel, and the volume slider, which an injected accept press and a
// moved pointer drag to call its OnChange; the torch-oil bar runs out on the
// world clock and calls its finish function once.
#include "AppTestUtil.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Language/Language.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/items/MenuItems.h"
#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

void SetAccept(float value) {
    cInputAction* a = GetAction(ACTIONSET_MENU, MENU_Accept);
    a->previous[0] = a->current[0];
    a->current[0] = value;
}

TEST(HudWidgetsWiring, SliderDragReachesOnChangeAndTheOilBarRunsOut) {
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
        // The sample's language file, which the program loads at start.
        std::ifstream lang(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/Language/English.txt");
        std::stringstream table;
        table << lang.rdbuf();
        std::string tableText = table.str();
        cFileMem file(&tableText[0], int(tableText.size()), 0);
        ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
        ASSERT_TRUE(LoadLanguageFile("English", &file));
        RunConsoleLine("Hud = {}");
        RunConsoleLine(text.str().c_str());
        RunConsoleLine("Hud.MenuPage()");
        RunConsoleLine("Hud.MenuWidgets()");
        cScorer* layer = GetScorerLayer(0);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->cursorItem, nullptr);
        EXPECT_NE(dynamic_cast<cTabScorer*>(layer->GetItem("MenuTab")), nullptr);
        auto* volume = dynamic_cast<cButtonScorer*>(layer->GetItem("MenuVolume"));
        ASSERT_NE(volume, nullptr);
        ASSERT_EQ(volume->entries.size(), 2u);
        EXPECT_EQ(volume->entries[0], "Volume:");
        auto* slider = dynamic_cast<cSliderScorer*>(layer->GetItem("MenuVolumeSlider"));
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->Value, 7);
        auto* help = dynamic_cast<cTextScrollerScorer*>(layer->GetItem("HudHelp"));
        ASSERT_NE(help, nullptr);
        EXPECT_GE(help->NumLines, 6);
        EXPECT_STREQ(help->Line(0), "0 Moving") << help->Line(1);

        // The press begins on the focused slider; the pointer sits at its left end.
        layer->focusedName = "MenuVolumeSlider";
        layer->cursorItem->x = slider->x;
        SetAccept(0);
        slider->Render(0);
        SetAccept(1);
        slider->Render(0);
        SetAccept(0);
        EXPECT_FLOAT_EQ(slider->Value, 0);
        EXPECT_TRUE(rec.Has("HUD: volume 0.0\n"));
        EXPECT_EQ(volume->entries[1], " 0");

        // The oil bar runs 20 a second from 10: out after half a second.
        auto* oil = dynamic_cast<cBarScorer*>(layer->GetItem("HudOil"));
        ASSERT_NE(oil, nullptr);
        for (int i = 0; i < 40; ++i)
            oil->Advance(0.02f);
        EXPECT_TRUE(rec.Has("HUD: the torch is out\n"));
        app.ResetLevel();
        SetApp(nullptr);
    }
    ResetAppServices();
}

} // namespace
