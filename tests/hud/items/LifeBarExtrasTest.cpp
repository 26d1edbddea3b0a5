// The life bar's experience counter and flying points, the weapon panel, the
// right-hand column with the trial lines, the gem upgrade's start, and the
// defaults of the status display's settings, read through the draw trace.
#include "../HudFixture.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/settings/LifeBarSettings.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Holds one entry per native callback made by the bar. The tests mostly check its size, so it has
// to be cleared before a part that counts from zero.
std::vector<std::vector<float>> g_extrasCalls;

// The reads must follow the order in which the caller wrote its arguments, because the argument
// stream carries no names.
void RecordTwo(cAbstractFile* args) {
    float a = 0, b = 0;
    args->ReadFloat(&a);
    args->ReadFloat(&b);
    g_extrasCalls.push_back({a, b});
}
// Pushes an empty entry, so a call without arguments still counts as one.
void RecordNone(cAbstractFile*) {
    g_extrasCalls.push_back({});
}

// Constructing the global g_natives registers both recorders during static initialisation, before
// a test runs. Tests bind them by the registered name with a leading "!", as in "!LBXTwo".
struct Natives {
    Natives() {
        // Registration receives the addresses of these entries, so static storage keeps them valid
        // after the constructor returns.
        static NativeScriptFuncEntry a, b;
        RegisterNativeScriptFunc(&a, "LBXTwo", &RecordTwo);
        RegisterNativeScriptFunc(&b, "LBXNone", &RecordNone);
    }
} g_natives;

// A variable's value as text (floats in %g).
std::string Text(cGvar* g) {
    char b[32];
    switch (g->GetType()) {
    case GVAR_TYPE_STRING:
        return static_cast<cSGvar*>(g)->GetValue();
    case GVAR_TYPE_INT:
        return std::to_string(static_cast<cIGvar*>(g)->GetValue());
    case GVAR_TYPE_BOOL:
        return static_cast<cBGvar*>(g)->GetValue() ? "1" : "0";
    case GVAR_TYPE_FLOAT:
        // %g rounds to six significant digits, so a float 0.3, which is 0.300000012 as a double,
        // comes out as "0.3" and can be compared with the table's text.
        std::snprintf(b, sizeof(b), "%g", double(static_cast<cFGvar*>(g)->GetValue()));
        return b;
    case GVAR_TYPE_FUNCTION:
        return static_cast<cPyGvar*>(g)->GetValue();
    default:
        // No expected default is "?", so a variable of an unhandled type fails the comparison
        // instead of passing unnoticed.
        return "?";
    }
}

// Gives each test a fresh life bar on the HUD layer. The member s refers to the global settings,
// so a value written through it is the one the bar reads on its next draw.
struct LifeBarExtrasTest : HudFixture {
    cLifeBarScorer* bar = nullptr;
    std::vector<sLifeBarDraw> trace;
    LifeBarSettings& s = GetLifeBarSettings();

    void SetUp() override {
        HudFixture::SetUp();
        ResetLifeBarSettings();
        LifeBarShared() = sLifeBarShared();
        g_extrasCalls.clear();
        bar = dynamic_cast<cLifeBarScorer*>(layer->NewItem("Panel", "lifebar", true, true));
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use bar
        // without a null check. TearDown still runs.
        ASSERT_NE(bar, nullptr);
        SetLifeBarDrawTrace(&trace);
        Step(0.0);
    }
    void TearDown() override {
        // The trace vector is a member of the fixture and dies with it, so the global pointer to
        // it has to be detached first.
        SetLifeBarDrawTrace(nullptr);
        // The callbacks sit behind global accessors and outlive the fixture. A binding left in
        // place could add entries to the call list of a later test.
        OnShieldRenderedFunction().SetFunc("");
        OnTrialRenderedFunction(1).SetFunc("");
        OnTrialRenderedFunction(2).SetFunc("");
        OnKeyRenderedFunction().SetFunc("");
        for (int i = 0; i < 3; ++i)
            OnAllGemsRenderedFunction(i).SetFunc("");
        ResetLifeBarSettings();
        HudFixture::TearDown();
    }
    // Takes the script route: the four floats are packed in order and the method is found by name,
    // so argument unpacking is tested too. Other tests call AddEnemyExperience directly.
    int Experience(float amount) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        w.WriteFloat(amount);
        w.WriteFloat(0);
        w.WriteFloat(0);
        w.WriteFloat(0);
        return bar->CallFunction("AddEnemyExperience", &args, nullptr);
    }
    // The draws of one HUD-atlas frame in the last frame.
    std::vector<sLifeBarDraw> Frames(int sprite, int frame) const {
        // Matches keep their drawing order, which lets a test take index 0 as the base digit and
        // index 1 as the copy drawn over it.
        std::vector<sLifeBarDraw> out;
        for (const sLifeBarDraw& d : trace)
            if (d.sprite == sprite && d.frame == frame)
                out.push_back(d);
        return out;
    }
    bool Drawn(int frame, int sprite = cLifeBarScorer::SPR_HUD) const { return !Frames(sprite, frame).empty(); }
    // Clears the trace between the step and the direct draw, so it holds this one DrawWeapons call
    // only. The same dt goes to both.
    void Weapons(double dt = 0.05) {
        Step(dt);
        trace.clear();
        bar->DrawWeapons(1, float(dt));
    }
    // Draws without advancing the clock, with the column's x fixed at 600. The default yr of 25 is
    // the base for the y values expected in the column test.
    void Column(float yr = 25) {
        trace.clear();
        bar->DrawColumn(600, yr, 1, 24, false);
    }
};

// 25.9 adds 25. NaN and plus or minus 3e9, which do not fit a 32-bit int, add nothing and start no
// burst, yet the script call still returns 0.
TEST_F(LifeBarExtrasTest, ExperienceAddsTruncatedAtOnceAndRefusesBadAmounts) {
    const struct {
        float amount;
        int total;
    } cases[] = {{25.9f, 25}, {std::numeric_limits<float>::quiet_NaN(), 0}, {3e9f, 0}, {-3e9f, 0}};
    for (const auto& c : cases) {
        // Resetting both values lets each case be judged alone, without the sum or burst of the
        // one before.
        bar->experienceTotal = 0;
        bar->experienceBurst = 0;
        EXPECT_EQ(Experience(c.amount), 0);
        EXPECT_EQ(bar->experienceTotal, c.total) << c.amount;
        EXPECT_EQ(bar->experienceBurst, c.total ? 3.5f : 0.0f);
    }
    EXPECT_TRUE(bar->flying.empty());
}

TEST_F(LifeBarExtrasTest, FlyingPointsRiseNeverAboveTwentyThenFlyToTheCounter) {
    // With this switch on, the points travel as a record in flying and reach the total only on
    // arrival. The previous test leaves it off and sees the total change at once.
    bar->showExperienceMovement = true;
    bar->AddEnemyExperience(7, 0, 0, 0);
    ASSERT_EQ(bar->flying.size(), 1u);
    EXPECT_EQ(bar->flying.front().itemName, "Panel");
    EXPECT_EQ(LifeBarShared().riseCurve, "qqqaaaaq");
    // Sets a known start point, high enough on the screen that the rise would run into the upper
    // limit of y = 20.
    bar->flying.front().x = 300;
    bar->flying.front().y = 60;
    float minY = 1e9f, lastScale = 0;
    int frames = 0;
    // The limit of 100 frames ends the loop if a record never arrives; the frame count below then
    // fails.
    while (!bar->flying.empty() && frames < 100) {
        Step(0.05);
        trace.clear();
        bar->DrawExperience(0, 0, 0.05f);
        ++frames;
        // Digit frames start at 64, so the digit 7 is frame 71.
        for (const sLifeBarDraw& d : Frames(cLifeBarScorer::SPR_HUD, 64 + 7)) {
            minY = std::min(minY, d.y);
            lastScale = d.scaleX;
        }
        if (frames == 10) { // the rise: scale 2, opaque
            EXPECT_EQ(Frames(cLifeBarScorer::SPR_HUD, 71).at(0).scaleX, 2.0f);
        }
    }
    EXPECT_EQ(frames, 31); // 1.5 s of 0.05 s steps, then the record goes
    EXPECT_GE(minY, 20.0f);
    EXPECT_LT(lastScale, 1.2f); // shrinking towards 1 on arrival
    EXPECT_EQ(bar->experienceTotal, 7);
    // 3.5 on arrival minus one step of 0.05 gives 3.45.
    EXPECT_FLOAT_EQ(bar->experienceBurst, 3.45f); // set on arrival, then this frame's step

    // A record whose item is gone arrives at once on the next update.
    bar->AddEnemyExperience(5, 0, 0, 0);
    bar->flying.front().itemName = "Gone";
    Step(0.05);
    bar->DrawExperience(0, 0, 0.05f);
    EXPECT_TRUE(bar->flying.empty());
    // The 7 points from the first flight plus these 5 make 12, so losing the item does not lose
    // the points.
    EXPECT_EQ(bar->experienceTotal, 12);
}

TEST_F(LifeBarExtrasTest, BurstGoesOrangeToRedThenFadesAndTheComboLightsOncePerCrossing) {
    OnShieldRenderedFunction().SetFunc("!LBXNone");
    // The total equals the threshold here, so reaching 10 is enough to light the combo; it need
    // not be exceeded.
    s.NextComboExperience = 10;
    bar->experienceTotal = 10;
    bar->experienceBurst = 3.5f;
    Step(0.01);
    trace.clear();
    bar->DrawExperience(0, 0, 0.01f);
    // first frame of the burst: the orange base and the burst copy in orange
    auto digits = Frames(cLifeBarScorer::SPR_HUD, 64 + 1);
    ASSERT_GE(digits.size(), 2u);
    EXPECT_EQ(digits[1].colour & 0xFFFFFF, 0xFF9742u);
    // Red stays at FF while green falls from 0x97 to below 0x10, which is the move from orange to
    // red.
    for (int n = 0; n < 28; ++n) {
        Step(0.01);
        trace.clear();
        bar->DrawExperience(0, 0, 0.01f);
    }
    digits = Frames(cLifeBarScorer::SPR_HUD, 64 + 1);
    ASSERT_GE(digits.size(), 2u);
    EXPECT_EQ(digits[1].colour & 0xFF0000, 0xFF0000u);
    EXPECT_LT(digits[1].colour & 0xFF00, 0x1000u); // nearly red
    // after the burst the copy fades over the last second
    bar->experienceBurst = 0.5f;
    trace.clear();
    bar->DrawExperience(0, 0, 0.01f);
    digits = Frames(cLifeBarScorer::SPR_HUD, 64 + 1);
    ASSERT_GE(digits.size(), 2u);
    // Half a second left gives half opacity: 0.5 * 255 = 127.5, cut to 127, or 0x7F. The colour is
    // back to the orange of the start.
    EXPECT_EQ(digits[1].colour, 0x7FFF9742u);
    // Thirty draws have run at or above the threshold by now, and the callback fired on the first
    // crossing only.
    EXPECT_EQ(g_extrasCalls.size(), 1u);
    EXPECT_TRUE(Drawn(BuyComboIconGlowPos.BmpIdx));
    // below the threshold and back: lit again
    bar->experienceTotal = 9;
    // This draw at 9 is needed: the bar notices the drop below 10 while drawing, and only then can
    // the draw at 11 count as a new crossing.
    bar->DrawExperience(0, 0, 0.01f);
    bar->experienceTotal = 11;
    bar->DrawExperience(0, 0, 0.01f);
    EXPECT_EQ(g_extrasCalls.size(), 2u);
    float bx, by;
    BuyComboIconPos.GetPos(&bx, &by);
    EXPECT_FLOAT_EQ(bar->experiencePos[0], bx + 17);
}

// Each row pairs a selected weapon and a power-use value with the atlas frames that must appear. A
// fairyBig of -1 means that the big fairy is not checked for that row.
TEST_F(LifeBarExtrasTest, WeaponSelectionAndMagicVariants) {
    s.ScorerActive = 1; // shown: the panel stands in place at k = 1
    const struct {
        int id, use;
        int fairySmall, fairyBig, daggerSmall;
    } cases[] = {
        {0, -1, 32, 59, 47}, // default switches: magic small icons, normal big ones
        {0, 0, 9, 59, 30},
        {0, 1, 32, 58, 47},
        {3, 1, 38, -1, 35},
        {3, 0, 61, -1, 11},
    };
    for (const auto& c : cases) {
        s.ScorerWeaponId = c.id;
        s.ScorerLightPowerUse = s.ScorerDarkPowerUse = c.use;
        Weapons();
        EXPECT_TRUE(Drawn(c.fairySmall)) << c.id << " " << c.use;
        if (c.fairyBig >= 0) {
            EXPECT_TRUE(Drawn(c.fairyBig)) << c.use;
        }
        EXPECT_TRUE(Drawn(c.daggerSmall)) << c.id << " " << c.use;
        // The flame needs a use of 1 or more. The default of -1 shows the magic small icons but no
        // flame.
        EXPECT_EQ(Drawn(BigFlamePos.BmpIdx, cLifeBarScorer::SPR_HUD_GLOW), c.use >= 1);
    }
    EXPECT_FLOAT_EQ(s.WeaponsNumbersPos[0], GetLifeBarSettings().WeaponsNumbersPos[0]);
    float fx, fy;
    LifeFramePos.GetPos(&fx, &fy);
    EXPECT_FLOAT_EQ(s.WeaponsNumbersPos[0], fx + 55);
    EXPECT_FLOAT_EQ(s.WeaponsNumbersPos[1], fy + 85);
    // daggers barred: no dagger icons at all
    s.DaggersCanBeUsed = false;
    Weapons();
    EXPECT_FALSE(Drawn(35) || Drawn(DaggerFramePos.BmpIdx));
}

TEST_F(LifeBarExtrasTest, FairyDeadAndCrystalChargedTimelines) {
    s.ScorerWeaponId = 0;
    bar->fairyDead = 1.2f;
    std::vector<int> bigAlpha;
    std::vector<float> deadScale;
    for (int n = 0; n < 26; ++n) {
        Weapons(0.05);
        auto big = Frames(cLifeBarScorer::SPR_HUD, 59);
        // The top byte of the colour is its alpha. -1 marks a frame that was not drawn, which
        // keeps it apart from one drawn with alpha 0.
        bigAlpha.push_back(big.empty() ? -1 : int(big[0].colour >> 24));
        auto dead = Frames(cLifeBarScorer::SPR_HUD, FairyDeadPos.BmpIdx);
        deadScale.push_back(dead.empty() ? 0 : dead[0].scaleX);
    }
    EXPECT_EQ(bigAlpha[0], 255);
    EXPECT_EQ(bigAlpha[6], 0); // hidden after 0.2 s
    EXPECT_EQ(bigAlpha[23], 191); // fading back in over the last 0.2 s
    EXPECT_EQ(bigAlpha[25], 255);
    EXPECT_NEAR(deadScale[0], 0.7f, 1e-4);
    EXPECT_GT(deadScale[19], 1.1f);
    EXPECT_EQ(deadScale[21], 0);
    EXPECT_EQ(bar->fairyDead, 0);

    s.ScorerWeaponId = 1;
    bar->crystalCharged = 3;
    std::vector<bool> gray, charged;
    // Sample n is taken n * 0.1 s into the timer. The checks at 0.6 s and 1.1 s stay one step
    // clear of the limits at 0.5 s and 1 s, so float rounding cannot tip them.
    for (int n = 0; n < 30; ++n) {
        Weapons(0.1);
        gray.push_back(Drawn(CristalGrayPos.BmpIdx));
        charged.push_back(Drawn(CristalChargedPos.BmpIdx));
    }
    EXPECT_TRUE(gray[0] && !charged[0]);
    EXPECT_TRUE(charged[6]); // from 0.5 s
    EXPECT_FALSE(gray[11]);  // gone after 1 s
    // unselected clears the timer
    s.ScorerWeaponId = 0;
    bar->crystalCharged = 3;
    Weapons();
    // A single 0.05 s step would leave 2.95, so zero shows that the timer was dropped and not just
    // counted down.
    EXPECT_EQ(bar->crystalCharged, 0);
}

TEST_F(LifeBarExtrasTest, ColumnKeysGemsCylindersAndTrialLine) {
    s.ScorerTotalKeys[1] = 2;
    s.ScorerTotalKeys[2] = 3;
    OnKeyRenderedFunction().SetFunc("!LBXNone");
    Column();
    // Two keys at index 1 give two calls, and the three at index 2 give none.
    EXPECT_EQ(g_extrasCalls.size(), 2u); // the A keys only
    OnKeyRenderedFunction().SetFunc("");
    g_extrasCalls.clear();
    s.ScorerTotalKeys[1] = s.ScorerTotalKeys[2] = 0;
    s.CylTaken[3] = true;
    s.GemTaken[1] = true;
    Column();
    auto cyl = Frames(cLifeBarScorer::SPR_MG, 62);
    ASSERT_EQ(cyl.size(), 1u);
    EXPECT_EQ(cyl[0].colour, 0xFFFFFF00u);
    // The recorded y equals the yr passed to Column, so the first cylinder sits at the top of the
    // column.
    EXPECT_FLOAT_EQ(LifeBarShared().lastCylinder[1], 25);
    EXPECT_FALSE(Frames(cLifeBarScorer::SPR_MG, 60).empty()); // the lens

    // the trial line's y: (boss, filled) -> y
    s.CylTaken[3] = s.GemTaken[1] = false;
    s.ScorerTrialText = "Trial";
    // The two offsets do not simply add up: filled moves the line by 55 without a boss (35 to 90)
    // but by 70 with one (75 to 145).
    const struct {
        bool boss, filled;
        float y;
    } cases[] = {{false, false, 35}, {false, true, 90}, {true, false, 75}, {true, true, 145}};
    for (const auto& c : cases) {
        s.ScorerBossMaxLife = c.boss ? 100 : 0;
        s.CrystalHUDDrawn = c.filled;
        Column();
        EXPECT_FLOAT_EQ(bar->trialY, c.y - 5) << c.boss << c.filled;
        // 592 is the column's x of 600 less 8, then scaled for the screen's aspect.
        EXPECT_FLOAT_EQ(bar->trialTextX, ScaleScreenXForAspect(592)); // never at x = 0
    }
    // an icon with the effect request: the icon's callback serves it
    s.ScorerBossMaxLife = 0;
    s.CrystalHUDDrawn = false;
    s.ScorerTrialIcon = 5;
    OnTrialRenderedFunction(1).SetFunc("!LBXTwo");
    // The request is a one-shot flag: the draw that serves it clears it, so it must be set again
    // for each effect.
    bar->trialEffect = true;
    Column();
    EXPECT_TRUE(Drawn(5, cLifeBarScorer::SPR_MG));
    ASSERT_EQ(g_extrasCalls.size(), 1u);
    EXPECT_FALSE(bar->trialEffect);
    Column();
    EXPECT_EQ(g_extrasCalls.size(), 1u); // not again without a request
    // second line below the first
    s.ScorerTrialText2ndLine = "Second";
    s.ScorerTrialIcon2ndLine = 6;
    Column();
    EXPECT_TRUE(Drawn(6, cLifeBarScorer::SPR_MG));
}

// StartGems moves the request from GemNumber and GemType into the LBS_ variables, sets phase 1 and
// zeroes GemNumber. DrawGemsPhase then carries the phase back to 0.
TEST_F(LifeBarExtrasTest, GemNumberStartsTheEffectAndAFourGemEffectCallsNoMedallionCallback) {
    for (int i = 0; i < 3; ++i)
        OnAllGemsRenderedFunction(i).SetFunc("!LBXNone");
    s.GemNumber = 4;
    s.GemType = "LightGems";
    bar->StartGems();
    EXPECT_EQ(s.LBS_NumGems, 4);
    EXPECT_EQ(s.LBS_GemType, 1);
    EXPECT_EQ(s.LBS_GemsPhase, 1);
    EXPECT_EQ(s.GemNumber, 0);
    // This request stays in GemNumber while the first effect runs. The later StartGems call picks
    // it up without the test setting it again.
    s.GemNumber = 5;
    s.GemType = "Other";
    bar->StartGems(); // waits while one runs
    EXPECT_EQ(s.LBS_NumGems, 4);
    int frames = 0;
    // The limit of 200 frames, 20 s in steps of 0.1, ends the loop if the phase never returns to
    // 0.
    while (s.LBS_GemsPhase >= 1 && frames++ < 200) {
        Step(0.1);
        bar->DrawGemsPhase(s.LBS_GemsPhase, 24);
    }
    EXPECT_EQ(s.LBS_GemsPhase, 0);
    EXPECT_TRUE(g_extrasCalls.empty());
    bar->StartGems();
    EXPECT_EQ(s.LBS_NumGems, 5);
    EXPECT_EQ(s.LBS_GemType, 2);
    frames = 0;
    while (s.LBS_GemsPhase >= 1 && frames++ < 200) {
        Step(0.1);
        bar->DrawGemsPhase(s.LBS_GemsPhase, 24);
    }
    EXPECT_EQ(s.LBS_GemsPhase, 0);
    // All three callbacks share one recorder, so the five-gem effect is checked by the total of
    // three calls and not by which callback made each.
    EXPECT_EQ(g_extrasCalls.size(), 3u);
}

// Runs without the fixture, so it resets the settings itself to be independent of what earlier
// tests wrote.
TEST(LifeBarStatusSettings, EveryVariableStartsAtItsDefault) {
    ResetLifeBarSettings();
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"ScorerTotalKeys", "0"}, {"ScorerAKeys", "0"}, {"ScorerUsedBKeys", "0"}, {"ScorerTotalTesserOrbes", "0"},
        {"ScorerUsedKeyClocks", "0"}, {"RedGemTaken", "0"}, {"BlueGemTaken", "0"}, {"RedCylTaken", "0"},
        {"YellowCylTaken", "0"}, {"MagentaCylTaken", "0"}, {"DrawKeyFairies", "0"}, {"CrystalHUDDrawn", "0"},
        {"OnKeyRenderedCallback", ""}, {"ScorerTrialText", ""}, {"ScorerTrialIcon", "-1"},
        {"ScorerTrialIcon2", "-1"}, {"ScorerTrialText2ndLine", ""}, {"ScorerTrialIcon2ndLine", "-1"},
        {"OnTrialRenderedCallback", ""}, {"OnTrialRenderedCallback2", ""}, {"NextComboExperience", "0"},
        {"OnShieldRenderedCallback", ""}, {"ExpExplosionTime", "0.3"}, {"SoundNameExpPoints", ""},
        {"SoundVolExpPoints", "1"}, {"SoundNameTutorialExpPoints", ""}, {"PlayTutorialExpPointsSound", "0"},
        {"ShowExperienceMovement", "0"}, {"GemType", ""}, {"GemNumber", "0"}, {"LBS_GemType", "0"},
        {"LBS_NumGems", "0"}, {"LBS_GemsPhase", "0"}, {"LBS_GemGlowTimer", "3"}, {"SoundNameGemLock", ""},
        {"SoundNameGemLockAll", ""}, {"SoundVolLock", "1"}, {"OnGemRenderedCallback", ""},
        {"OnAllGemsRenderedCallback0", ""}, {"OnAllGemsRenderedCallback1", ""}, {"OnAllGemsRenderedCallback2", ""},
        {"SoundNameFanfare", "Fanfare_01"}, {"SoundVolFanfare", "1"}, {"ScorerTravelBook", "-1"},
        {"SoundNameTravelBook", ""}, {"OnTravelBookRenderedCallback", ""}, {"ShowFinger", "0"},
        {"FingerHUDPath", "2D/Menu/BOOK_Duraruda.alpha.tga"}, {"FingerGlowTimer", "4"}, {"ShowButtonGlow", "0"},
        {"RestartButtonGlow", "0"}, {"ButtonGlowPosX", "0"}, {"ButtonGlowPosY", "0"},
        {"ButtonGlowHUDPath", "2D/Menu/BOOK_Duraruda.alpha.tga"}, {"IsKestrelUsingStamina", "0"},
        {"IsKestrelUsingPowerCrystal", "0"}, {"ChainModelInUse", "1"}, {"KestrelBlindDistance", "500"},
        {"SyncBlockThreshold", "0.3"}, {"RapidCoverAvoidanceLimit", "0.6"}, {"RideTutorialPassed", "0"},
    };
    for (const auto& c : cases) {
        cGvar* g = FindGvar(c.name);
        // Stops the test at an unregistered name, since Text would otherwise dereference a null
        // pointer.
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(Text(g), c.value) << c.name;
    }
    // The flags are compared as a whole, so an added flag fails the test just as a missing one
    // does.
    EXPECT_EQ(FindGvar("ShowExperienceMovement")->GetFlags(), GV_PRG_CFG | GV_COMMAND | GV_CONSOLE);
    // The descriptor is compared character by character, so its Spanish text has to stay exactly
    // as registered.
    EXPECT_STREQ(FindGvar("RapidCoverAvoidanceLimit")->GetDescriptor(),
                 "Tiempo umbral para considerar que este bloqueando en pulsaciones consecutivas");
}

} // namespace
