// The puzzle items without a device, on a level HUD and a world with the
// player: the gong envelope, strikes and the powers message; the music-box
// scroll, sweep and stored coordinates; the eclipse movement, its snap and
// set-up; the rune panel's fades, fairy gate, success calls and refusals.
#include "../HudFixture.h"
#include "AI/Specific/AIChupacabra.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Entities/Entity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/World.h"
#include "hud/items/PuzzleScorers.h"
#include "hud/items/TextScorer.h"

namespace {

// These variables live outside the items and keep their values when an item goes, so one test
// could start the next in a half-played puzzle. The fixture resets the whole list before and after
// each test; a test that writes a puzzle variable missing from it would leak its value.
const char* const kPuzzleVars[] = {
    "GongTime",
    "LeftGongTimer",
    "RightGongTimer",
    "HasChupiKestrelPowers",
    "MusicBoxInitialColor",
    "MusicBoxNewColor",
    "MusicBoxHidden",
    "MusicBoxSpriteTexMinX.Value",
    "MusicBoxSpriteTexMaxX.Value",
    "MusicBoxNewSpriteTexMinX.Value",
    "EclipseHidden",
    "EclipseMovementA",
    "EclipseMovementB",
    "EclipseMovementC",
    "EclipseUp",
    "EclipseInitA",
    "EclipseInitB",
    "EclipseInitC",
    "EclipseSetup",
    "EclipseInit",
    "EclipseTimer",
    "EclipseAux",
    "EclipseBlinkingA",
    "EclipseBlinkingB",
    "EclipseBlinkingC",
    "OnPanPuzzleSuccess",
    "FirstPanPuzzleFairyName",
};

// An unknown name fails the test here, but ASSERT_NE returns only from this function, so the
// caller's loop goes on to the next name.
void ResetVar(const char* name) {
    cGvar* g = FindGvar(name);
    ASSERT_NE(g, nullptr) << name;
    // The casts are unchecked, so the type tag alone decides which class the pointer is taken for.
    // Int and float variables go back to their own defaults; the other kinds get fixed values
    // here.
    switch (g->GetType()) {
    case GVAR_TYPE_INT:
        static_cast<cIGvar*>(g)->SetValue(static_cast<cIGvar*>(g)->GetDefault());
        break;
    case GVAR_TYPE_FLOAT:
        static_cast<cFGvar*>(g)->SetValue(static_cast<cFGvar*>(g)->GetDefault());
        break;
    case GVAR_TYPE_BOOL:
        static_cast<cBGvar*>(g)->SetValue(false);
        break;
    case GVAR_TYPE_FUNCTION:
        static_cast<cPyGvar*>(g)->SetValue("");
        break;
    case GVAR_TYPE_STRING:
        // Given to whichever string variable is in the list. PanTest's fairy test creates its
        // entity under this same name, so the two must stay equal.
        static_cast<cSGvar*>(g)->SetValue("FairyPan");
        break;
    default:
        break;
    }
}

// Neither the lookup nor the cast is checked: the name must exist and belong to a float variable.
// The same holds for the int reader and the float writer below.
float F(const char* name) {
    return static_cast<cFGvar*>(FindGvar(name))->GetValue();
}
int I(const char* name) {
    return static_cast<cIGvar*>(FindGvar(name))->GetValue();
}
void PuzzleSetF(const char* name, float v) {
    static_cast<cFGvar*>(FindGvar(name))->SetValue(v);
}

// Base of the item tests: a world with one player, reset variables and helpers that drive an item
// through its named properties, as a script would.
struct PuzzleTest : HudFixture {
    cWorld* world = nullptr;
    cEntity* player = nullptr;

    // The variables are reset before a test creates its item, because an item can pick up stored
    // values, as the music box does with its coordinates. The world is installed before the first
    // frame runs.
    void SetUp() override {
        HudFixture::SetUp();
        for (const char* name : kPuzzleVars)
            ResetVar(name);
        world = new cWorld;
        SetWorld(world);
        // Midway between the two gong points that GongTest sets, 300 units from each, so the gong
        // meter runs unless a test moves the player.
        player = new cEntity("Kestrel", 1000, 0, 500);
        world->SetPlayerSlot(0, player);
        Frames(1); // the layer's first step is the cap: start its clock
    }
    void TearDown() override {
        for (const char* name : kPuzzleVars)
            ResetVar(name);
        delete world;
        SetWorld(nullptr);
        HudFixture::TearDown();
    }
    // The cast is unchecked, so kind must be the one that creates a T. A failed creation is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
    // caller then gets null.
    template <class T> T* Make(const char* name, const char* kind) {
        cScorerItem* item = layer->NewItem(name, kind, true, true);
        EXPECT_NE(item, nullptr) << kind;
        return static_cast<T*>(item);
    }
    // The result of SetProperty tells which argument was used: 1 for text, 2 for a double, 3 for
    // an int, and 0 for a refusal. The odd starting value shows up in a failure if the read wrote
    // nothing.
    static int Int(cScorerItem* item, const char* name) {
        int v = -999;
        EXPECT_EQ(item->SetProperty(name, false, nullptr, nullptr, &v), 3) << name;
        return v;
    }
    static int SetInt(cScorerItem* item, const char* name, int v) {
        return item->SetProperty(name, true, nullptr, nullptr, &v);
    }
    static int SetText(cScorerItem* item, const char* name, const char* v) {
        return item->SetProperty(name, true, &v, nullptr, nullptr);
    }
    // All four components are passed by address even for a position, where w stays at its default
    // 0; for a colour, w is the alpha.
    static void SetVector(cScorerItem* item, const char* name, float x, float y, float z, float w = 0) {
        EXPECT_TRUE(item->VectorProperty(name, true, &x, &y, &z, &w)) << name;
    }
    // Layer frames of dt each, the world clock moving with them.
    void Frames(int n, double dt = 0.1) {
        // The world clock moves before the layer steps, so an item that reads world time during
        // the step sees the time of the current frame.
        for (int i = 0; i < n; ++i) {
            world->GetTimer().Update(float(dt));
            Step(dt);
        }
    }
};

// Gong ------------------------------------------------------------------------

TEST(GongEnvelope, RisesHoldsAndFalls) {
    // The timer counts down, so a strike reads from high to low. With a gong time of 2 it starts
    // at 3.0, swells until 2.5, holds until 0.5 and fades to 0; at 2.75, a quarter second in, the
    // envelope is 0.5. With a gong time of 0 nothing is held and the peak is the single point 0.5.
    const struct {
        float timer, gongTime, expected;
    } cases[] = {
        {0.25f, 2, 0.5f}, {0.5f, 2, 1}, {1.5f, 2, 1},     {2.5f, 2, 1}, {2.75f, 2, 0.5f},
        {3.0f, 2, 0},     {1.0f, 0, 0}, {0.75f, 0, 0.5f}, {0.5f, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GongEnvelope(c.timer, c.gongTime), c.expected) << c.timer << " " << c.gongTime;
}

// The gong points lie 600 apart with the player between them. A GongTime of 1 gives each strike a
// timer of 2.0: half a second of swell, one second at full, half a second of fall.
struct GongTest : PuzzleTest {
    cGongSliderScorer* gong = nullptr;
    void SetUp() override {
        PuzzleTest::SetUp();
        // The kind is in lower case here and in mixed case elsewhere; both spellings have to
        // create the item.
        gong = Make<cGongSliderScorer>("Gong", "gongslider");
        ASSERT_EQ(SetText(gong, "File", "2D/Puzzles/Gong.alpha.tga"), 1);
        SetVector(gong, "FirstGongPos", 700, 0, 500);
        SetVector(gong, "SecondGongPos", 1300, 0, 500);
        double one = 1;
        ASSERT_EQ(gong->SetProperty("GongTime", true, nullptr, &one, nullptr), 2);
    }
    int Both() { return Int(gong, "BothGongsAtMaximun"); }
};

TEST_F(GongTest, StrikesSwellAndBothAtMaximumOnlyWhileTheyOverlap) {
    float p[4] = {};
    ASSERT_TRUE(gong->VectorProperty("SecondGongPos", false, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[0], 1300);
    EXPECT_EQ(SetInt(gong, "LeftGongActive", 0), 3); // any value strikes
    EXPECT_FLOAT_EQ(F("LeftGongTimer"), 2.0f);
    // Five steps of 0.05 take the timer from 2.0 to 1.75.
    Frames(5, 0.05);
    // Half of the swell's half second gone: the envelope is at half.
    EXPECT_NEAR(GongEnvelope(F("LeftGongTimer"), 1), 0.5f, 1e-5);
    EXPECT_EQ(Both(), 0);
    Frames(3);
    SetInt(gong, "RightGongActive", 1);
    EXPECT_EQ(Both(), 0); // the right one has only begun to swell
    // Full volume spans timer values 1.5 to 0.5, so the property reads 1 only while both timers
    // are inside that span.
    Frames(6);
    EXPECT_EQ(Both(), 1); // left 0.85, right 1.4
    Frames(4);
    EXPECT_EQ(Both(), 0); // left down to 0.45
    // Two seconds outlast what is left of either timer. The exact comparison with 0 shows that a
    // timer stops there and does not run below it.
    Frames(20);
    EXPECT_EQ(F("LeftGongTimer"), 0);
    EXPECT_EQ(F("RightGongTimer"), 0);

    // Struck further apart than GongTime: never both at full volume.
    SetInt(gong, "LeftGongActive", 1);
    // The left timer is down to 0.5, the end of its hold, when the right gong is struck, and the
    // right one needs another half second to reach full. The loop checks right after the strike
    // and then after each frame.
    Frames(15);
    SetInt(gong, "RightGongActive", 1);
    for (int i = 0; i < 20; ++i, Frames(1))
        EXPECT_EQ(Both(), 0) << i;
}

TEST_F(GongTest, ZeroGongTimeGivesOneSecondAndNeverBoth) {
    double zero = 0;
    gong->SetProperty("GongTime", true, nullptr, &zero, nullptr);
    SetInt(gong, "LeftGongActive", 1);
    SetInt(gong, "RightGongActive", 1);
    EXPECT_FLOAT_EQ(F("LeftGongTimer"), 1.0f);
    // Both gongs are struck together, so their envelopes peak at the same moment, and the property
    // must still read 0 because there is no hold. The 22 steps of 0.05 cover 1.1 seconds, just
    // past the timer's whole second.
    for (int i = 0; i < 22; ++i, Frames(1, 0.05))
        EXPECT_EQ(Both(), 0) << i;
    EXPECT_EQ(F("LeftGongTimer"), 0);
}

TEST_F(GongTest, TimersWaitWhileThePlayerIsFarFromBothGongs) {
    SetInt(gong, "LeftGongActive", 1);
    player->SetPosition(V3D(1000, 0, 1400)); // 900 from each gong point
    Frames(5);
    EXPECT_FLOAT_EQ(F("LeftGongTimer"), 2.0f);
    player->SetPosition(V3D(1000, 0, 1100)); // 800 is near enough
    // The offsets here are 300 in x and 600 in z, about 671 units from each point. At z 1400 they
    // were 300 and 900, about 949 units, so the test places the limit between those two distances.
    ASSERT_EQ(300.0f * 300 + 600.0f * 600, 450000.0f);
    Frames(5);
    EXPECT_NEAR(F("LeftGongTimer"), 1.5f, 1e-5);
    // Without a player, or without the sheet, nothing runs.
    world->SetPlayerSlot(0, nullptr);
    Frames(3);
    EXPECT_NEAR(F("LeftGongTimer"), 1.5f, 1e-5);
}

TEST_F(GongTest, StolenPowersShowTheMessageNearBothGongsInsteadOfTheMeter) {
    // A one-line language table, key and text split by a tab, is loaded from memory so that the
    // message check does not depend on the game's language files.
    std::string table = "Gong_Puzzle_Message_Powers\tThe gongs are silent\n";
    cFileMem file(&table[0], int(table.size()), 0);
    ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
    ASSERT_TRUE(LoadLanguageFile("Test", &file));
    HasChupiKestrelPowersSetting().SetValue(true); // the chupacabra's own setting
    SetInt(gong, "LeftGongActive", 1);
    Frames(3);
    EXPECT_TRUE(MatchesCurrentMessageText("The gongs are silent"));
    EXPECT_FLOAT_EQ(F("LeftGongTimer"), 2.0f); // the meter's timers stand still
    // 3000 or more from one gong: no message, and still no meter.
    GetMsgState().text[0] = 0;
    // The second point is now exactly 3000 from the player, which already counts as too far, while
    // the first is still 300 away: the message needs both to be near. The old text was cleared
    // first, or the check below would match it.
    SetVector(gong, "SecondGongPos", 4000, 0, 500);
    Frames(3);
    EXPECT_FALSE(MatchesCurrentMessageText("The gongs are silent"));
    EXPECT_FLOAT_EQ(F("LeftGongTimer"), 2.0f);
}

// Music box -------------------------------------------------------------------

struct MusicBoxTest : PuzzleTest {
    // Drives the music strip, whose scroll, sweep and colours are kept in global variables, so the
    // tests read them there as well as on the sprite.
    cMusicBoxSliderScorer* box = nullptr;
    void SetUp() override {
        PuzzleTest::SetUp();
        box = Make<cMusicBoxSliderScorer>("Box", "MusicBoxSlider");
        Load(box);
    }
    // Static and given its item, so that a second music box can be loaded in the same test.
    // Loading is also the point where a sprite takes its texture coordinates from the stored ones.
    static void Load(cMusicBoxSliderScorer* b) {
        ASSERT_EQ(SetText(b, "File1", "2D/Puzzles/MusicScore.alpha.tga"), 1);
        ASSERT_EQ(SetText(b, "File2", "2D/Puzzles/MusicFrame.alpha.tga"), 1);
    }
    // The empty argument collection is what makes the call run; with a null one the item only
    // answers whether the method exists.
    static int Reset(cScorerItem* item) {
        sArgCollection args{};
        return item->CallFunction("Reset", &args, nullptr);
    }
};

TEST_F(MusicBoxTest, StripScrollsByLayerTimeUnlessHiddenOrIgnoringTheTimer) {
    // Half a second moves the window by 0.05, so the scroll rate is 0.1 of the texture per second.
    // Both edges move together and the window stays half a texture wide.
    Frames(5);
    EXPECT_NEAR(F("MusicBoxSpriteTexMinX.Value"), 0.05f, 1e-5);
    EXPECT_NEAR(F("MusicBoxSpriteTexMaxX.Value"), 0.55f, 1e-5);
    EXPECT_EQ(box->score->rightU - box->score->leftU, 0.5f);
    // Layer steps are at most 0.1 s: a long frame scrolls like a short one.
    Frames(1, 0.5);
    EXPECT_NEAR(F("MusicBoxSpriteTexMinX.Value"), 0.06f, 1e-5);
    SetInt(box, "IgnoreTimer", 1);
    Frames(5);
    EXPECT_NEAR(F("MusicBoxSpriteTexMinX.Value"), 0.06f, 1e-5);
    SetInt(box, "IgnoreTimer", 0);
    // The timer is switched back on first, so hiding alone has to stop the scroll. Any non-zero
    // value is stored as 1.
    SetInt(box, "Hide", 7);
    EXPECT_EQ(Int(box, "Hide"), 1);
    Frames(5);
    EXPECT_NEAR(F("MusicBoxSpriteTexMinX.Value"), 0.06f, 1e-5);
}

TEST_F(MusicBoxTest, SweepTakesFiveSecondsAndANewColourRestartsIt) {
    // The components go in as red, green, blue, alpha and are packed with alpha on top: 10, 20,
    // 30, 255 become FF, 0A, 14, 1E.
    SetVector(box, "InitialColor", 10, 20, 30, 255);
    EXPECT_EQ(uint32_t(I("MusicBoxInitialColor")), 0xFF0A141Eu);
    // The fraction in 255.9 is cut off, giving FF; rounding up would give 256, which does not fit
    // in a byte.
    SetVector(box, "NewColor", 200, 0, 0, 255.9f);
    EXPECT_EQ(uint32_t(I("MusicBoxNewColor")), 0xFFC80000u);
    EXPECT_EQ(F("MusicBoxNewSpriteTexMinX.Value"), 0.5f);
    // The sweep edge runs from 0.5 down to 0 in five seconds, so 2.5 seconds leave it at 0.25.
    Frames(25);
    EXPECT_NEAR(F("MusicBoxNewSpriteTexMinX.Value"), 0.25f, 1e-4);
    SetVector(box, "NewColor", 0, 0, 200, 255);
    EXPECT_EQ(F("MusicBoxNewSpriteTexMinX.Value"), 0.5f);
    // At 4.9 seconds the edge is near 0.01 and the initial colour is still the first one: the red
    // sweep that was cut short never became the initial colour.
    Frames(49);
    EXPECT_GT(F("MusicBoxNewSpriteTexMinX.Value"), 0.0f);
    EXPECT_EQ(uint32_t(I("MusicBoxInitialColor")), 0xFF0A141Eu);
    // Passing five seconds ends the sweep. The edge becomes -1, the mark for no sweep, and the new
    // colour is taken over as the initial one.
    Frames(2);
    EXPECT_EQ(F("MusicBoxNewSpriteTexMinX.Value"), -1.0f);
    EXPECT_EQ(uint32_t(I("MusicBoxInitialColor")), 0xFF0000C8u);

    // Without the timer a sweep never ends.
    SetInt(box, "IgnoreTimer", 1);
    SetVector(box, "NewColor", 1, 2, 3, 4);
    // Six seconds would be enough to finish a sweep, yet the edge has not left its starting value.
    Frames(60);
    EXPECT_EQ(F("MusicBoxNewSpriteTexMinX.Value"), 0.5f);
}

TEST_F(MusicBoxTest, NewSpriteResumesAtTheStoredCoordinatesUntilReset) {
    SetVector(box, "InitialColor", 1, 2, 3, 4);
    Frames(10);
    box->MarkDelete();
    // One frame lets the layer act on the deletion mark. It must not scroll the strip: the next
    // item is expected at 0.1, not 0.11. The old pointer is not used after this.
    Frames(1);
    auto* again = Make<cMusicBoxSliderScorer>("Box2", "MusicBoxSlider");
    Load(again);
    EXPECT_NEAR(again->score->leftU, 0.1f, 1e-5);
    EXPECT_NEAR(again->score->rightU, 0.6f, 1e-5);
    EXPECT_EQ(again->score->colour, 0x04010203u);

    EXPECT_EQ(again->CallFunction("Reset", nullptr, nullptr), 1); // only: the method exists
    // Hidden first, so that the 0 read back after the reset shows that Reset clears the flag.
    SetInt(again, "Hide", 1);
    EXPECT_EQ(Reset(again), 0);
    EXPECT_EQ(Int(again, "Hide"), 0);
    // As an unsigned colour, -1 has all bits set: opaque white.
    EXPECT_EQ(I("MusicBoxInitialColor"), -1);
    EXPECT_EQ(I("MusicBoxNewColor"), -1);
    EXPECT_EQ(F("MusicBoxNewSpriteTexMinX.Value"), -1.0f);
    // With the stored coordinates reset, a newly loaded sprite covers the full texture width
    // instead of the half-wide scrolling window.
    Load(again);
    EXPECT_EQ(again->score->leftU, 0.0f);
    EXPECT_EQ(again->score->rightU, 1.0f);
}

// Eclipse ---------------------------------------------------------------------

struct EclipseTest : PuzzleTest {
    // The sprites are the panel, the rollers A, B and C, then the highlight, in the order File1 to
    // File5. One picture serves for all five because these tests look at coordinates and scales,
    // not at pixels.
    cEclipseSliderScorer* rollers = nullptr;
    void SetUp() override {
        PuzzleTest::SetUp();
        rollers = Make<cEclipseSliderScorer>("Rollers", "EclipseSlider");
        const char* const files[] = {"File1", "File2", "File3", "File4", "File5"};
        for (const char* f : files)
            ASSERT_EQ(SetText(rollers, f, "2D/Puzzles/EclipsePanel.alpha.tga"), 1);
    }
    CSprite2D* A() { return rollers->sprites[1]; }
    CSprite2D* B() { return rollers->sprites[2]; }
    CSprite2D* C() { return rollers->sprites[3]; }
};

TEST_F(EclipseTest, LoadedRollersShowOneSymbolWindow) {
    // A roller's picture is a column of equally tall symbols, 12 on A and C and 30 on B, so a
    // window one symbol high spans 1/12 or 1/30 of the texture.
    EXPECT_FLOAT_EQ(A()->bottomV - A()->topV, 1.0f / 12);
    EXPECT_FLOAT_EQ(B()->bottomV - B()->topV, 1.0f / 30);
    EXPECT_FLOAT_EQ(B()->scaleY, 0.57128239f);
    EXPECT_FLOAT_EQ(C()->scaleY, 0.45703039f);
    EXPECT_FLOAT_EQ(rollers->sprites[0]->scaleY, 0.8f);
}

TEST_F(EclipseTest, SetupShowsSymbolNOfEachRoller) {
    // Symbols count from 1: symbol n lies between (n - 1) / count and n / count, so 17 on roller B
    // gives 16/30 to 17/30. The roller number is an index into the sprites array, where 0 is the
    // panel.
    const struct {
        const char* init;
        int n;
        int roller;
        float symbols;
    } cases[] = {{"InitA", 1, 1, 12}, {"InitA", 12, 1, 12}, {"InitB", 17, 2, 30}, {"InitC", 5, 3, 12}};
    for (const auto& c : cases) {
        SetInt(rollers, c.init, c.n);
        EXPECT_EQ(Int(rollers, c.init), c.n);
        // Setup is a one-time request: the next frame places the rollers and sets it back to 0.
        SetInt(rollers, "Setup", 1);
        Frames(1);
        EXPECT_EQ(Int(rollers, "Setup"), 0);
        CSprite2D* s = rollers->sprites[c.roller];
        EXPECT_FLOAT_EQ(s->topV, float(c.n - 1) / c.symbols) << c.init << c.n;
        EXPECT_FLOAT_EQ(s->bottomV, float(c.n) / c.symbols) << c.init << c.n;
    }
}

TEST_F(EclipseTest, MovementEndsExactlyOneSymbolOnWhateverTheFrameSteps) {
    SetInt(rollers, "InitB", 4);
    SetInt(rollers, "Setup", 1);
    Frames(1);
    // Uneven steps, and a shorter movement: only the duration changes.
    PuzzleSetF("EclipseTimer", 0.36f);
    SetInt(rollers, "MovementB", 1);
    SetInt(rollers, "Up", 1);
    // The steps add up to 0.013, 0.083, 0.114, 0.214, 0.304 and 0.370, so the sixth passes 0.36
    // and ends the movement. The overshoot of 0.01 must not show: from symbol 4, at 3/30, the
    // window lands on 2/30.
    const double steps[] = {0.013, 0.07, 0.031, 0.1, 0.09, 0.066};
    int frames = 0;
    // The limit of 100 keeps a movement that never ends from hanging the test.
    for (int i = 0; Int(rollers, "MovementB") == 1 && i < 100; ++i, ++frames)
        Frames(1, steps[i % 6]);
    EXPECT_EQ(frames, 6);
    EXPECT_FLOAT_EQ(B()->topV, 2.0f / 30);
    EXPECT_FLOAT_EQ(B()->bottomV - B()->topV, 1.0f / 30);
    // A finished movement puts the duration back to one second, so the shorter time applied to
    // that movement alone.
    EXPECT_EQ(F("EclipseTimer"), 1.0f);
    EXPECT_EQ(I("EclipseAux"), 0);

    // Down, with the default second: ten frames of 0.1 and one more.
    SetInt(rollers, "Up", 0);
    SetInt(rollers, "MovementB", 1);
    Frames(5);
    EXPECT_NEAR(B()->topV, 2.0f / 30 + 0.5f / 30, 1e-5);
    Frames(6);
    EXPECT_EQ(Int(rollers, "MovementB"), 0);
    EXPECT_FLOAT_EQ(B()->topV, 3.0f / 30);
}

TEST_F(EclipseTest, OneRollerMovesPerFrameInTheOrderACB) {
    const float b = B()->topV, c = C()->topV;
    SetInt(rollers, "MovementB", 1);
    SetInt(rollers, "MovementC", 1);
    // Both movements are requested, but B stands still while C turns. Its request is kept, not
    // dropped: by the thirteenth frame C is done and B has started.
    Frames(3);
    EXPECT_EQ(B()->topV, b);
    EXPECT_GT(C()->topV, c);
    Frames(9);
    EXPECT_EQ(Int(rollers, "MovementC"), 0);
    EXPECT_FLOAT_EQ(C()->topV, c + 1.0f / 12);
    Frames(1);
    EXPECT_GT(B()->topV, b);
}

// Rune panel ------------------------------------------------------------------

int g_solvedCalls = 0;
// The callback is a plain function with no state of its own, so it counts in a global that the
// fixture clears before each test.
void CountSolved(cAbstractFile*) {
    ++g_solvedCalls;
}

struct PanTest : PuzzleTest {
    cPanSliderScorer* pan = nullptr;
    void SetUp() override {
        PuzzleTest::SetUp();
        g_solvedCalls = 0;
        pan = Make<cPanSliderScorer>("Pan", "PanSlider");
        ASSERT_EQ(SetText(pan, "File", "2D/Puzzles/Runes.alpha.tga"), 1);
        // Installed after the base set-up, which resets this same variable. A native function
        // takes the place of a script, so a solved panel can be counted directly.
        auto* callback = static_cast<cPyGvar*>(FindGvar("OnPanPuzzleSuccess"));
        ASSERT_TRUE(callback->GetFunction().SetNative(&CountSolved));
    }
    // The order matters: NumSlot moves the cursor, and NumIndexInSlot writes to the slot under it.
    void Put(int slot, int rune) {
        ASSERT_EQ(SetInt(pan, "NumSlot", slot), 3);
        ASSERT_EQ(SetInt(pan, "NumIndexInSlot", rune), 3);
    }
    // Runes may repeat on the way. Before the last write the slots read 1, 2, 3, 4, 4, so only the
    // fifth one solves the panel.
    void Solve() {
        // From 3, 5, 2, 1, 4.
        for (int j = 1; j <= 5; ++j)
            Put(j, j);
    }
};

// A hide time of 0 means fully shown. The panel's rises to its limit of 1.5 while it is not in
// play; the cartridge's starts at 3 and falls to 0.
TEST_F(PanTest, FreshItemFadesThePanelOutAndTheCartridgeIn) {
    EXPECT_EQ(Int(pan, "NumSlot"), 0);
    EXPECT_EQ(Int(pan, "PlayingPuzzle"), 0);
    Frames(5);
    EXPECT_NEAR(pan->panelHideTime, 0.5f, 1e-5);
    EXPECT_NEAR(pan->cartridgeHideTime, 2.5f, 1e-5);
    Frames(26);
    EXPECT_FLOAT_EQ(pan->panelHideTime, 1.5f);
    EXPECT_EQ(pan->cartridgeHideTime, 0);
    // Playing: the panel fades in over 1.5 s.
    SetInt(pan, "PlayingPuzzle", 1);
    Frames(10);
    EXPECT_NEAR(pan->panelHideTime, 0.5f, 1e-5);
}

TEST_F(PanTest, TheFairyGatesThePanelAndTheCartridge) {
    // The item finds the fairy by name, so the entity needs the name that ResetVar stored.
    cEntity* fairy = new cEntity("FairyPan", 0, 0, 0);
    fairy->SetActive(false);
    SetInt(pan, "PlayingPuzzle", 1);
    Frames(1);
    EXPECT_NEAR(pan->panelHideTime, 1.4f, 1e-5); // hidden, then one step of the fade-in
    EXPECT_NEAR(pan->cartridgeHideTime, 2.9f, 1e-5);
    // An active fairy shows the cartridge at once instead of fading it in; the panel goes on with
    // its own fade, from 1.4 to 1.3.
    fairy->SetActive(true);
    Frames(1);
    EXPECT_EQ(pan->cartridgeHideTime, 0);
    // Another name: the fairy is not looked at.
    static_cast<cSGvar*>(FindGvar("FirstPanPuzzleFairyName"))->SetValue("Nobody");
    // The inactive fairy would send the panel back to 1.4 if it still counted. The fade reaches
    // 1.2 instead.
    fairy->SetActive(false);
    Frames(1);
    EXPECT_NEAR(pan->panelHideTime, 1.2f, 1e-5);
}

TEST_F(PanTest, SolvingWriteCallsBackEachTimeAndResetSlotsKeepsSolved) {
    // The cursor goes to the first slot, whose rune in the starting layout is 3.
    SetInt(pan, "ResetCursor", 1);
    EXPECT_EQ(Int(pan, "NumSlot"), 1);
    EXPECT_EQ(Int(pan, "NumIndexInSlot"), 3);
    Put(1, 1);
    Put(2, 2);
    Put(3, 3);
    Put(4, 4);
    EXPECT_EQ(g_solvedCalls, 0);
    EXPECT_FALSE(pan->solved);
    EXPECT_EQ(pan->successTime, -1);
    Put(5, 5);
    EXPECT_EQ(g_solvedCalls, 1);
    EXPECT_TRUE(pan->solved);
    const float first = pan->successTime;
    // The success time is a moment on the world clock two seconds ahead, not a countdown; -1
    // stands for never solved.
    EXPECT_FLOAT_EQ(first, world->GetTimer().GetTime() + 2);
    Frames(5);
    // The callback belongs to the write, not to the change to solved, so repeating the value calls
    // it again and moves the success time by the half second that has passed.
    Put(5, 5); // the same value again
    EXPECT_EQ(g_solvedCalls, 2);
    EXPECT_NEAR(pan->successTime, first + 0.5f, 1e-5);

    // The starting layout is back, with rune 4 in slot 5 under the cursor, but the solved flag is
    // only worked out on a slot write and so stays set.
    SetInt(pan, "ResetSlots", 1);
    EXPECT_TRUE(pan->solved);
    EXPECT_EQ(Int(pan, "NumIndexInSlot"), 4);
    Put(1, 3); // the next write recomputes it
    EXPECT_FALSE(pan->solved);
    EXPECT_NEAR(pan->successTime, first + 0.5f, 1e-5);
    EXPECT_EQ(pan->slotFlashTime, 0.75f);
}

TEST_F(PanTest, SolvedPanelHoldsTwoSecondsThenFadesOut) {
    SetInt(pan, "PlayingPuzzle", 1);
    // 3.1 seconds cover the longer of the two fades, the cartridge's three seconds, so both are
    // fully shown before the panel is solved.
    Frames(31);
    EXPECT_EQ(pan->panelHideTime, 0);
    EXPECT_EQ(pan->cartridgeHideTime, 0);
    Solve();
    Frames(19);
    EXPECT_EQ(pan->panelHideTime, 0);
    EXPECT_EQ(pan->cartridgeHideTime, 0);
    // This is 2.5 seconds after solving, half a second into the fade. The tolerance allows for the
    // fade starting one frame earlier or later.
    Frames(6);
    EXPECT_NEAR(pan->panelHideTime, 0.5f, 0.11f);
    EXPECT_NEAR(pan->cartridgeHideTime, 0.5f, 0.11f);
    Frames(30);
    EXPECT_EQ(pan->panelHideTime, 1.5f);
    EXPECT_EQ(pan->cartridgeHideTime, 3.0f);
}

TEST_F(PanTest, RuneTakenGlowsOnlyAfterTheTimersAreSet) {
    // Runes count from 1 in the property and from 0 in the array, so rune 3 sets entry 2.
    EXPECT_EQ(SetInt(pan, "RuneTaken", 3), 3);
    EXPECT_TRUE(pan->runeTaken[2]);
    EXPECT_EQ(pan->lastRune, 2);
    Frames(3);
    EXPECT_EQ(pan->runeGlowTime, 0);
    // Zero is accepted as a value, hence the result 3, but starts nothing; the glow times are set
    // by the write of 1 below.
    EXPECT_EQ(SetInt(pan, "InitCartridgeTimers", 0), 3);
    EXPECT_EQ(pan->runeGlowTime, 0);
    SetInt(pan, "InitCartridgeTimers", 1);
    EXPECT_EQ(pan->runeGlowTime, 3);
    EXPECT_EQ(pan->cartridgeGlowTime, 1.5f);
    Frames(10);
    EXPECT_NEAR(pan->runeGlowTime, 2.0f, 1e-5);
    EXPECT_NEAR(pan->cartridgeGlowTime, 0.5f, 1e-5);
    // NoHUD hides the cartridge, and the rune's glow waits with it.
    GetScorerVars().NoHUD = 1;
    Frames(5);
    EXPECT_NEAR(pan->runeGlowTime, 2.0f, 1e-5);
}

TEST_F(PanTest, NumbersOutsideOneToFiveAreRefused) {
    // No slot under the cursor yet: a slot write has nowhere to go.
    EXPECT_EQ(SetInt(pan, "NumIndexInSlot", 2), 0);
    // Reading is refused as well while the cursor is 0.
    int v = 0;
    EXPECT_EQ(pan->SetProperty("NumIndexInSlot", false, nullptr, nullptr, &v), 0);
    // 258 and 261 have the low bytes 2 and 5, both valid numbers. They are refused only if the
    // range is checked on the full int, before it is narrowed to a byte.
    const struct {
        const char* name;
        int value;
    } refused[] = {{"RuneTaken", 0}, {"RuneTaken", 6}, {"RuneTaken", -1}, {"RuneTaken", 256 + 2},
                   {"NumSlot", 0},   {"NumSlot", 6},   {"NumSlot", 261}};
    for (const auto& r : refused)
        EXPECT_EQ(SetInt(pan, r.name, r.value), 0) << r.name << " " << r.value;
    for (bool t : pan->runeTaken)
        EXPECT_FALSE(t);
    // 255 means that no rune has been taken yet.
    EXPECT_EQ(pan->lastRune, 255);
    EXPECT_EQ(pan->cursor, 0);
    SetInt(pan, "NumSlot", 2);
    EXPECT_EQ(SetInt(pan, "NumIndexInSlot", 9), 0);
    EXPECT_EQ(SetInt(pan, "NumIndexInSlot", 0), 0);
    // The starting rune of slot 2 is still there, so a refused write leaves the slot as it was.
    EXPECT_EQ(Int(pan, "NumIndexInSlot"), 5);
    EXPECT_EQ(g_solvedCalls, 0);
    // Without its sprites the panel draws nothing and its timers stand.
    auto* bare = Make<cPanSliderScorer>("Bare", "PanSlider");
    // With its sprites the panel would have a hide time of 0.3 after these three frames.
    Frames(3);
    EXPECT_EQ(bare->panelHideTime, 0);
}

} // namespace
