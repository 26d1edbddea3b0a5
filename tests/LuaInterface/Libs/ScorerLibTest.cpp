// The "Scorer" library from Lua on a level's HUD: items made, set and read,
// clearing, the rows that answer for a layer that does not exist, sprites
// drawn by name, and calls scheduled on the layer's clock.
#include "LibTestMachine.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Libs/ScorerLib.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"

namespace {

// Kept at file scope because the hook lambda in SetUp captures nothing and can reach the time only
// through a global.
double g_scorerNow = 100;

// Runs the library against a live scorer system whose time is g_scorerNow. The hook goes in before
// InitScorerSystem, so a reading taken during start-up already gives 100, and the library is
// installed before the machine starts.
class ScorerLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scorerNow = 100;
        GetHudShellHooks().appTotalTime = [] { return g_scorerNow; };
        ASSERT_TRUE(InitScorerSystem());
        LuaInstallScorerLibrary();
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    void TearDown() override {
        // The script machine goes first, while the layers its library functions reach are still
        // there.
        m.Stop();
        ShutdownScorerSystem();
        // Assigning a freshly built table takes the test clock out again; the hooks are global and
        // would carry it into later tests.
        GetHudShellHooks() = sHudShellHooks();
    }
    // Moves the clock and lets layer 0 notice. The time passes through the hook, not through
    // Update's argument, which stays 0; the other layers get no update.
    void Step(double dt) {
        g_scorerNow += dt;
        GetScorerLayer(0)->Update(0);
    }
    LibTestMachine m;
};

TEST_F(ScorerLibTest, ItemsAreMadeOnceAndAddAnswersWhetherTheyWere) {
    EXPECT_EQ("true", m.Eval("Scorer.NewItem(0, 'Badge', 'Sprite') ~= nil"));
    // Names are compared without regard to case, so 'badge' meets the 'Badge' made above and nil
    // comes back.
    EXPECT_EQ("nil", m.Eval("Scorer.NewItem(0, 'badge', 'Sprite')"));
    // The rows share one machine and run in order: the second is refused only because the first
    // made 'Second'. "0" is an answer of refusal, while "" means the call returned nothing, as for
    // layer 4 or wrong arguments.
    const struct {
        const char* expr;
        const char* expected;
    } cases[] = {
        {"Scorer.Add(0, 'Second', 'sprite', 1)", "1"},
        {"Scorer.Add(0, 'Second', 'Sprite')", "0"},
        {"Scorer.Add(0, 'A/B', 'Sprite')", "0"},
        {"Scorer.Add(0, 'Odd', 'NoSuchKind')", "0"},
        {"Scorer.Add(4, 'Far', 'Sprite')", ""},
        {"Scorer.Add(0, 'Args')", ""},
        {"Scorer.Add(0, 'Args', 'Sprite', 'x')", ""},
        {"Scorer.GetItem(0, 'Second') ~= nil", "true"},
        {"Scorer.GetItem(1, 'Second')", "nil"},
        {"Scorer.Show(3), Scorer.Hide(3)", "1,1"},
        {"Scorer.Hide(-1)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    // Show and Hide both answered 1 in one row; Hide ran last, so the layer ends hidden.
    EXPECT_FALSE(GetScorerLayer(3)->visible);
    // The append flag puts "Second" behind "Badge".
    EXPECT_STREQ(GetScorerLayer(0)->firstItem->next->name.c_str(), "Second");
    // Two items and no more: the refused rows left nothing in the list.
    EXPECT_EQ(GetScorerLayer(0)->firstItem->next->next, nullptr);
}

TEST_F(ScorerLibTest, SetAndGetTextNumberAndIntProperties) {
    ASSERT_EQ("1", m.Eval("Scorer.Add(0, 'Badge', 'Sprite')"));
    // Set answers with the kind of property it wrote: 1 for text, 2 for a number, 3 for an int,
    // and 0 for a name it does not know. An int loses its fraction (7.9 reads back as 7), and -1
    // in Alpha reads back as 255, as an unsigned byte would hold it.
    const struct {
        const char* expr;
        const char* expected;
    } cases[] = {
        {"Scorer.Set(0, 'Badge', 'Hint', 'Look here')", "1"},
        {"Scorer.Get(0, 'Badge', 'Hint')", "Look here"},
        {"Scorer.Set(0, 'Badge', 'X', 12.5)", "2"},
        {"Scorer.Get(0, 'Badge', 'X')", "12.5"},
        {"Scorer.Set(0, 'Badge', 'SpriteIndex', 7.9)", "3"},
        {"Scorer.Get(0, 'Badge', 'SpriteIndex')", "7"},
        {"Scorer.Set(0, 'Badge', 'Alpha', -1)", "3"},
        {"Scorer.Get(0, 'Badge', 'Alpha')", "255"},
        // No int holds these: refused, the value stays.
        {"Scorer.Set(0, 'Badge', 'SpriteIndex', 1e12)", ""},
        {"Scorer.Set(0, 'Badge', 'SpriteIndex', -3e9)", ""},
        {"Scorer.Get(0, 'Badge', 'SpriteIndex')", "7"},
        {"Scorer.Set(0, 'Badge', 'X', true)", ""},
        {"Scorer.Set(0, 'Badge', 'Unknown', 1)", "0"},
        {"Scorer.Get(0, 'Badge', 'Unknown')", ""},
        {"Scorer.Get(0, 'Badge', 'FadeOut')", ""},
        {"Scorer.Get(0, 'Nobody', 'X')", ""},
        {"Scorer.Get(9, 'Badge', 'X')", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
}

TEST_F(ScorerLibTest, ClearKeepsPersistentItemsUnlessAll) {
    m.Run("Scorer.Add(0, 'Kept', 'Sprite'); Scorer.Add(0, 'Gone', 'Sprite'); Scorer.Set(0, 'Kept', 'Persistent', 1)");
    EXPECT_EQ("1", m.Eval("Scorer.Clear(0)"));
    // The layer gets an update between Clear and the check, so the test does not demand that items
    // vanish inside Clear itself.
    Step(0.02);
    EXPECT_EQ("true,nil", m.Eval("Scorer.GetItem(0, 'Kept') ~= nil, Scorer.GetItem(0, 'Gone')"));
    // The second argument overrides Persistent, which saved 'Kept' from the first Clear.
    EXPECT_EQ("1", m.Eval("Scorer.Clear(0, true)"));
    Step(0.02);
    EXPECT_EQ("nil", m.Eval("Scorer.GetItem(0, 'Kept')"));
    EXPECT_EQ(GetScorerLayer(0)->firstItem, nullptr);
}

TEST_F(ScorerLibTest, MenuRowsAndLayersThatDoNotExist) {
    // Setters differ on a missing layer: SetOnCancel and SetOnExit still answer 1 for layer 7,
    // SetOnNext and SetOnPrev return nothing. SetDefault also moves the actual item, so both
    // getters say 'Start'.
    const struct {
        const char* expr;
        const char* expected;
    } cases[] = {
        {"Scorer.SetOnCancel(7, 'M.Cancel')", "1"},
        {"Scorer.SetOnExit(7, 'M.Exit')", "1"},
        {"Scorer.SetOnNext(7, 'M.Next')", ""},
        {"Scorer.SetOnPrev(7, 'M.Prev')", ""},
        {"Scorer.SetOnCancel(1, 'M.Cancel')", "1"},
        {"Scorer.SetOnNext(1, 'M.Next')", "1"},
        {"Scorer.SetOnSpecialHint(1, 'M.Hint', 'Hint text')", "1"},
        {"Scorer.SetDefault(1, 'Start', false)", "1"},
        {"Scorer.GetDefault(1), Scorer.GetActual(1)", "Start,Start"},
        {"Scorer.GetDefault(2)", ""},
        {"Scorer.SetPlayOnAcceptSound(7, false)", ""},
        {"Scorer.SetPlayOnCancelSound(-2, false)", ""},
        {"Scorer.SetIgnoreInputFrames(9, 3)", ""},
        {"Scorer.SetIgnoreInputFrames(1, 3)", ""},
        {"Scorer.SetPlayOnCancelSound(1, false)", ""},
        {"Scorer.ExistsScheduledFunc(5, 'tag')", ""},
        {"Scorer.AddScheduledFunc(5, 1, 'tag', 'M.Run')", ""},
        {"Scorer.DeleteScheduledFuncs(5, 'tag')", ""},
        {"Scorer.SetMarkerSprite(6, '2D/Marker.alpha.tga')", ""},
        {"Scorer.GetMenuAccept(0), Scorer.GetMenuAccept(3)", "0,1"},
        {"Scorer.GetMenuAccept(4)", ""},
        {"Scorer.SPR2D_FILTER_GLOW, Scorer.SPR2D_FILTER_DESATURATE", "2,8"},
    };
    // Pressed before the rows run, so that GetMenuAccept(3) gives 1 while GetMenuAccept(0) stays
    // at 0.
    GetAction(0, 10)->current[3] = 1.0f;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    // The fixture does not reset the input actions, so the press is released here.
    GetAction(0, 10)->current[3] = 0.0f;
    // Several setters return nothing even on success, so their effect has to be read from the
    // layer itself.
    cScorer* one = GetScorerLayer(1);
    EXPECT_STREQ(one->onCancel.GetName(), "M.Cancel");
    EXPECT_STREQ(one->specialHintText.c_str(), "Hint text");
    EXPECT_EQ(one->inputHoldOff, 3);
    EXPECT_FALSE(one->cancelSoundOn);
    // The accept sound was switched off for layer 7 only, which leaves layer 1 untouched.
    EXPECT_TRUE(one->acceptSoundOn);
    EXPECT_TRUE(one->notifyOnChange);
}

TEST_F(ScorerLibTest, RenderSpriteDefaultsAndGivenSettings) {
    m.Run("Scorer.AddSprite(0, 'Dot', '2D/white.alpha.tga', 'addalpha', false, false)");
    CSprite2D* dot = GetScorerLayer(0)->FindSprite("dot");
    ASSERT_NE(dot, nullptr);
    // These fields are spoiled first, so the defaults checked below must come from the
    // RenderSprite call and not from a fresh sprite.
    dot->colour = 0;
    dot->scaleX = 3;
    dot->angle = 1;
    dot->pivotX = 0;
    EXPECT_EQ("", m.Eval("Scorer.RenderSprite(0, V3D(10, 20, 0), 'Dot', 0)"));
    EXPECT_EQ(dot->colour, 0xFFFFFFFFu);
    EXPECT_EQ(dot->scaleX, 1);
    EXPECT_EQ(dot->scaleY, 1);
    EXPECT_EQ(dot->angle, 0);
    EXPECT_EQ(dot->pivotX, 0.5f);
    EXPECT_EQ(dot->pivotY, 0.5f);
    EXPECT_EQ(dot->x, 10);
    EXPECT_EQ(dot->y, 20);
    // The colour vector is red, green, blue, alpha, packed with alpha on top: 16, 32, 48, 128
    // become 10, 20, 30, 80 in hex, hence 0x80102030.
    m.Run("Scorer.RenderSprite(0, V3D(1, 2, 0), 'Dot', 0, V4D(16, 32, 48, 128), 2, 90, V3D(0, 1, 0))");
    EXPECT_EQ(dot->colour, 0x80102030u);
    EXPECT_EQ(dot->scaleY, 2);
    // Scripts give degrees and the sprite keeps radians: 90 * pi / 180 = 1.5707963.
    EXPECT_NEAR(dot->angle, 1.5707963f, 1e-6);
    EXPECT_EQ(dot->pivotY, 1);
    EXPECT_EQ("", m.Eval("Scorer.RenderSprite(0, V3D(1, 2, 0), 'Nobody', 0)"));

    // An unknown blend mode costs a log line, not the sprite.
    m.Run("Scorer.AddSprite(0, 'Odd', '2D/white.alpha.tga', 'Sparkle', false, false)");
    EXPECT_TRUE(m.Logged("blend mode 'Sparkle' unknown"));
    EXPECT_NE(GetScorerLayer(0)->FindSprite("Odd"), nullptr);
}

TEST_F(ScorerLibTest, ScheduledCallsRunByTheLayerClock) {
    // Hit adds its argument, so the sum tells which calls ran: 5 for 'ping' alone, 105 if 'drop'
    // had run too.
    ASSERT_EQ("", m.Run("T = {hits = 0}; function T.Hit(n) T.hits = T.hits + n end"));
    Step(0.05);
    m.Run("Scorer.AddScheduledFunc(0, 2, 'ping', 'T.Hit', 5); Scorer.AddScheduledFunc(0, 2, 'drop', 'T.Hit', 100)");
    EXPECT_EQ("true,false", m.Eval("Scorer.ExistsScheduledFunc(0, 'ping'), Scorer.ExistsScheduledFunc(1, 'ping')"));
    m.Run("Scorer.DeleteScheduledFuncs(0, 'drop')");
    // Scheduled at 100.05 with a delay of 2, the call is due at 102.05. This step reaches 101.05,
    // too early; the next reaches 102.55 and runs it.
    Step(1.0);
    EXPECT_EQ(0, m.Number("T.hits"));
    Step(1.5);
    EXPECT_EQ(5, m.Number("T.hits"));
    // A call runs once and then leaves the schedule.
    EXPECT_EQ("false", m.Eval("Scorer.ExistsScheduledFunc(0, 'ping')"));
}

TEST_F(ScorerLibTest, AnchorsAreReachedByName) {
    EXPECT_EQ("FocusScorerPos,left", m.Eval("Scorer.GetScorerPos('focusscorerpos').Name, "
                                            "Scorer.GetScorerPos('FocusScorerPos').AlignX"));
    EXPECT_EQ("nil", m.Eval("Scorer.GetScorerPos('Nowhere')"));
    // P is a global so that it can be read after the chunk has ended. With both alignments off,
    // Pos is LocalPos unchanged, so x stays 7.
    m.Run("local p = Scorer.GetScorerPos('TurnStick'); p.AlignX = 'NONE'; p.AlignY = 'none'; "
          "p.LocalPos = V3D(7, 9, 0); P = p.Pos");
    // One Align field holds the flags of both axes, and the words set them in either case.
    EXPECT_EQ(TurnStickPos.Align, cScorerPos::ALIGN_X_NONE | cScorerPos::ALIGN_Y_NONE);
    EXPECT_EQ(7, m.Number("P.x"));
    EXPECT_EQ("TurnStick", m.Eval("Scorer.FirstVisibleScorerPos().Name"));
}

} // namespace
