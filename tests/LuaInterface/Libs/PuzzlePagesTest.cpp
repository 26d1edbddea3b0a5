// The sample puzzle pages ("Scripts/Puzzles.lua") driven through the script
// machine on a test world with the player: each page makes its item, the
// functions that move it act through the "Scorer" library and item members,
// and the item calls the module back (eclipse checks, rune success).
#include "LibTestMachine.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/Libs/ScorerLib.h"
#include "World/World.h"
#include "hud/core/Scorer.h"
#include "hud/items/PuzzleScorers.h"

#include <fstream>
#include <sstream>

namespace {

// Runs the real puzzle script against a small world with one player and checks each page through
// return values, captured log lines and the fields of the on-screen items. Two clocks drive the
// animation: the world timer and g_now, which the shell hook hands out as total time. Frames moves
// both by the same step and then updates layer 0, so nothing animates unless a test asks for it.
// Script calls start a movement, frames carry it out, and the item's callbacks show up in the log.
double g_now = 100;

// The name must belong to an existing integer variable, since the cast is unchecked and the result
// is used directly.
int IntVar(const char* name) {
    return static_cast<cIGvar*>(FindGvar(name))->GetValue();
}

class PuzzlePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Earlier tests move this clock on, so each one starts again from 100.
        g_now = 100;
        GetHudShellHooks().appTotalTime = [] { return g_now; };
        world = new cWorld;
        SetWorld(world);
        world->SetPlayerSlot(0, new cEntity("Kestrel", 500, 0, 500));
        ASSERT_TRUE(InitScorerSystem());
        LuaInstallScorerLibrary();
        m.Start();
        ASSERT_NE(nullptr, m.L);
        std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/Scripts/Puzzles.lua");
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = text.str();
        // A file that could not be opened also gives empty text, so a wrong path stops here rather
        // than running an empty chunk.
        ASSERT_FALSE(code.empty());
        // The global table is created before the script runs, and main is called only once the
        // chunk has filled it.
        ASSERT_EQ("", m.Run("Puzzles = {}"));
        // The leading "@" marks the chunk name as a file name, so Lua errors show the script path
        // and line.
        ASSERT_EQ(0, luaL_loadbuffer(m.L, code.data(), code.size(), "@Scripts/Puzzles.lua"));
        ASSERT_EQ(0, lua_pcall(m.L, 0, 0, 0));
        ASSERT_EQ("", m.Run("Puzzles.main()"));
        Frames(1);
    }
    void TearDown() override {
        m.Stop();
        ShutdownScorerSystem();
        delete world;
        SetWorld(nullptr);
        GetHudShellHooks() = sHudShellHooks();
        // This variable lives outside the script machine and is not cleared by closing it, so it
        // is emptied here for the next test.
        static_cast<cPyGvar*>(FindGvar("OnPanPuzzleSuccess"))->SetValue("");
    }
    // With the default step, ten frames advance both clocks by about 1. The clocks move before the
    // update so that items see the new time.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) {
            world->GetTimer().Update(float(dt));
            g_now += dt;
            GetScorerLayer(0)->Update(0);
        }
    }
    // Counts occurrences where Logged only tells whether there is one, which matters for events
    // that must happen once.
    int Count(const std::string& line) const {
        int n = 0;
        for (size_t at = LibTestMachine::Log().find(line); at != std::string::npos;
             at = LibTestMachine::Log().find(line, at + 1))
            ++n;
        return n;
    }
    // The caller must name the item's real class, as the cast is unchecked. A null pointer stays
    // null, so callers can test for a missing item.
    template <class T> T* Item(const char* name) { return static_cast<T*>(GetScorerLayer(0)->GetItem(name)); }

    cWorld* world = nullptr;
    LibTestMachine m;
};

TEST_F(PuzzlePagesTest, GongPageStrikesBothGongsToFullVolume) {
    // Before the page is shown there is no gong to strike, and the function reports false instead
    // of raising an error.
    EXPECT_EQ("false", m.Eval("Puzzles.StrikeGong('Left')"));
    EXPECT_EQ("true", m.Eval("Puzzles.ShowGong(1)"));
    EXPECT_TRUE(m.Logged("Puzzle: gong meter shown"));
    auto* gong = Item<cGongSliderScorer>("PuzzleGong");
    ASSERT_NE(gong, nullptr);
    EXPECT_EQ(gong->FirstGongPos[0], 200);
    EXPECT_EQ(gong->SecondGongPos[0], 800);
    ASSERT_NE(gong->frameSprite, nullptr);
    EXPECT_EQ("true", m.Eval("Puzzles.StrikeGong('Left')"));
    Frames(6);
    // Only the left gong has been struck so far; both must be at full volume for a true answer.
    EXPECT_EQ("false", m.Eval("Puzzles.GongsAtMaximum()"));
    EXPECT_EQ("true", m.Eval("Puzzles.StrikeGong('Right')"));
    Frames(6);
    EXPECT_EQ("true", m.Eval("Puzzles.GongsAtMaximum()"));
    EXPECT_TRUE(m.Logged("Puzzle: left gong struck\n"));
    EXPECT_TRUE(m.Logged("Puzzle: right gong struck\n"));
    EXPECT_TRUE(m.Logged("Puzzle: both gongs at maximum true\n"));
    // A second show keeps the one item.
    EXPECT_EQ("true", m.Eval("Puzzles.ShowGong(1)"));
    EXPECT_EQ(gong, Item<cGongSliderScorer>("PuzzleGong"));
}

TEST_F(PuzzlePagesTest, MusicBoxPageSweepsItsColourAndResets) {
    EXPECT_EQ("true", m.Eval("Puzzles.ShowMusicBox()"));
    auto* box = Item<cMusicBoxSliderScorer>("PuzzleMusicBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->score && box->frame);
    EXPECT_EQ("true", m.Eval("Puzzles.TintMusicBox(200, 0, 0)"));
    EXPECT_TRUE(m.Logged("Puzzle: music box colour 200 0 0\n"));
    // The colour is swept over time: 52 frames advance the clocks by 5.2, enough to reach the
    // target.
    Frames(52);
    // Red 200 is 0xC8, which with full alpha gives 0xFFC80000. The variable is signed, hence the
    // cast; after the reset, -1 is the same as 0xFFFFFFFF.
    EXPECT_EQ(uint32_t(IntVar("MusicBoxInitialColor")), 0xFFC80000u);
    EXPECT_EQ("true", m.Eval("Puzzles.ResetMusicBox()"));
    EXPECT_EQ(IntVar("MusicBoxInitialColor"), -1);
}

TEST_F(PuzzlePagesTest, EclipsePageMovesRollersAndHearsTheChecks) {
    EXPECT_EQ("true", m.Eval("Puzzles.ShowEclipse(3, 1, 12)"));
    EXPECT_TRUE(m.Logged("Puzzle: eclipse shown"));
    auto* rollers = Item<cEclipseSliderScorer>("PuzzleRollers");
    ASSERT_NE(rollers, nullptr);
    Frames(1);
    // Symbols count from 1 and the strip holds 12, so symbol 3 starts at (3 - 1) / 12. Moving
    // roller A to symbol 2 later gives 1 / 12.
    EXPECT_FLOAT_EQ(rollers->sprites[1]->topV, 2.0f / 12);
    EXPECT_EQ(IntVar("EclipseBlinkingA"), 1);

    EXPECT_EQ("true", m.Eval("Puzzles.MoveRoller('A', true)"));
    Frames(11);
    EXPECT_TRUE(m.Logged("Puzzle: eclipse symbols A 2 B 1 C 12\n"));
    EXPECT_FLOAT_EQ(rollers->sprites[1]->topV, 1.0f / 12);
    EXPECT_EQ("true", m.Eval("Puzzles.MoveRoller('C', false)"));
    Frames(11);
    // Roller C stood at 12, so one step forward wraps round to 1.
    EXPECT_TRUE(m.Logged("Puzzle: eclipse symbols A 2 B 1 C 1\n"));
    EXPECT_EQ("false", m.Eval("Puzzles.MoveRoller('D', false)"));
}

TEST_F(PuzzlePagesTest, RunePageCollectsRunesAndSolvesThePanelOnce) {
    EXPECT_EQ("true", m.Eval("Puzzles.ShowPan()"));
    EXPECT_TRUE(m.Logged("Puzzle: rune panel shown"));
    auto* pan = Item<cPanSliderScorer>("PuzzlePan");
    ASSERT_NE(pan, nullptr);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ("true", m.Eval("Puzzles.TakeRune(" + std::to_string(n) + ")"));
    EXPECT_EQ("false", m.Eval("Puzzles.TakeRune(6)"));
    EXPECT_TRUE(m.Logged("Puzzle: rune 5 taken\n"));
    // Runes are numbered from 1 in the script but from 0 in the item, so rune 5 is stored as 4.
    EXPECT_EQ(pan->lastRune, 4);
    EXPECT_EQ(pan->runeGlowTime, 3);
    EXPECT_EQ("true", m.Eval("Puzzles.StartRunes()"));
    Frames(16);
    EXPECT_EQ(pan->panelHideTime, 0);
    EXPECT_EQ(0, Count("Puzzle: runes solved"));
    EXPECT_EQ("true", m.Eval("Puzzles.SolveRunes()"));
    // No frame runs between SolveRunes and this check, so the success callback must arrive during
    // the call itself.
    EXPECT_EQ(1, Count("Puzzle: runes solved\n"));
    EXPECT_TRUE(pan->solved);
}

} // namespace
