// The life bar item without a device: show and hide, the life bar's tracking,
// shake, low life and heartbeat, final life against maximum, the fake
// ammunition, the boss bar, the script members and methods, and the drawing
// operations as tables, read through the panel's draw trace.
#include "../HudFixture.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Sound/SoundSystem.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/settings/LifeBarSettings.h"

#include <cmath>

namespace {

// Each recorder below appends one row with the arguments it keeps, so the row count is the number
// of callbacks and the columns are their values. SetUp() empties it.
std::vector<std::vector<float>> g_lifeBarCalls;

// The two values are the boss's life as a fraction of its maximum, before and after the hit. A
// fall from 100 to 50 of 200 arrives as 0.5 and 0.25.
void RecordBossHit(cAbstractFile* args) {
    float a = 0, b = 0;
    args->ReadFloat(&a);
    args->ReadFloat(&b);
    g_lifeBarCalls.push_back({a, b});
}
// The integer is stored as a float so that one table can hold the rows of all the recorders.
void RecordGem(cAbstractFile* args) {
    int32_t kind = 0;
    float x = 0, y = 0;
    args->ReadInt32(&kind);
    args->ReadFloat(&x);
    args->ReadFloat(&y);
    g_lifeBarCalls.push_back({float(kind), x, y});
}
// Arguments are read in the order they were written, so the step has to be read to get to the slot
// although it is not recorded. In the row the slot is therefore column 1, and x and y are columns
// 2 and 3.
void RecordKey(cAbstractFile* args) {
    int32_t layerIndex = 0, slot = 0;
    float step = 0, x = 0, y = 0;
    args->ReadInt32(&layerIndex);
    args->ReadFloat(&step);
    args->ReadInt32(&slot);
    args->ReadFloat(&x);
    args->ReadFloat(&y);
    g_lifeBarCalls.push_back({float(layerIndex), float(slot), x, y});
}
// The empty row carries no values but still counts the call.
void LifeBarRecordNone(cAbstractFile*) {
    g_lifeBarCalls.push_back({});
}

// The global instance registers the recorders before main runs. The entries are static because the
// registry is given their addresses, which must stay valid after the constructor returns. Tests
// refer to a recorder by its name with a leading "!", as in "!LBGem".
struct LifeBarNatives {
    LifeBarNatives() {
        static NativeScriptFuncEntry a, b, c, d;
        RegisterNativeScriptFunc(&a, "LBBossHit", &RecordBossHit);
        RegisterNativeScriptFunc(&b, "LBGem", &RecordGem);
        RegisterNativeScriptFunc(&c, "LBKey", &RecordKey);
        RegisterNativeScriptFunc(&d, "LBNone", &LifeBarRecordNone);
    }
} g_lifeBarNatives;

// With alignment off on both axes the numbers come back unchanged in the trace: a frame placed at
// x = 40 is drawn at x = 40 once the panel is in.
void LifeBarPlace(cScorerPos& pos, float x, float y) {
    pos.LocalPos[0] = x;
    pos.LocalPos[1] = y;
    pos.Align = cScorerPos::ALIGN_X_NONE | cScorerPos::ALIGN_Y_NONE;
}

// Nothing is drawn to a screen here. The item writes its draw operations into the trace, and the
// tests compare their sprites, frames, positions, scales and colours. The tests set the life and
// the clock themselves.
struct LifeBarTest : HudFixture {
    // Owned by the fixture. Many tests delete it and make a new one, since the constructor reads
    // the settings and a new item takes the current values in its first frame without animating
    // towards them.
    cLifeBarScorer* bar = nullptr;
    std::vector<sLifeBarDraw> trace;
    LifeBarSettings& s = GetLifeBarSettings();

    void SetUp() override {
        HudFixture::SetUp();
        // Settings and shared state are globals, so they are reset before the item is made and its
        // constructor copies from them.
        ResetLifeBarSettings();
        LifeBarShared() = sLifeBarShared();
        g_lifeBarCalls.clear();
        // At 4:3 the panel slides sideways and side positions are not stretched. Tests of wide
        // displays set their own ratio.
        GetRenderVars().CameraAspectRatio = 4.0f / 3.0f;
        LifeBarPlace(LifeFramePos, 40, 30);
        LifeBarPlace(LifeBarMaskPos, 20, 10);
        LifeBarPlace(BossLifeFramePos, 400, 30);
        LifeBarPlace(LightMagicFramePos, 40, 100);
        LifeBarPlace(LightMagicBarMaskPos, 5, 6);
        LifeBarPlace(DarkMagicFramePos, 580, 100);
        LifeBarPlace(DarkMagicBarMaskPos, 5, 6);
        bar = new cLifeBarScorer;
        SetLifeBarDrawTrace(&trace);
        Step(0.0);
    }
    void TearDown() override {
        // The trace is a member of this fixture, so the drawing code must let go of the pointer
        // before the fixture is gone.
        SetLifeBarDrawTrace(nullptr);
        delete bar;
        for (cScorerPos* p : {&LifeFramePos, &LifeBarMaskPos, &BossLifeFramePos, &LightMagicFramePos,
                              &LightMagicBarMaskPos, &DarkMagicFramePos, &DarkMagicBarMaskPos}) {
            p->LocalPos[0] = p->LocalPos[1] = 0;
            p->Align = 0;
        }
        // The script callbacks are globals too. Left set, they would go on adding rows during
        // later tests.
        OnGemRenderedFunction().SetFunc("");
        OnKeyRenderedFunction().SetFunc("");
        for (int i = 0; i < 3; ++i)
            OnAllGemsRenderedFunction(i).SetFunc("");
        ResetLifeBarSettings();
        GetRenderVars() = RenderVars();
        HudFixture::TearDown();
    }
    // One frame of dt on the layer clock, then the panel's routine.
    void Frame(double dt) {
        // The step comes first because the drawing routine advances its animations by the layer's
        // step. Clearing the trace afterwards leaves just this frame's draws in it.
        Step(dt);
        trace.clear();
        bar->DrawHud(32, 24, nullptr);
    }
    void Life(float life, float maximum) {
        bar->playerLife = life;
        bar->playerMaxLife = maximum;
    }
    // The n-th draw of a sprite (and frame, when given) in the last frame.
    const sLifeBarDraw* Draw(int sprite, int n = 0, int frame = -1) const {
        // The count goes down only for a draw that matches, because n is tested last. With n = 1
        // the first match is passed over and the second returned. The pointer leads into the trace
        // and is stale once the trace is cleared, so fetch it again after each Frame().
        for (const sLifeBarDraw& d : trace)
            if (d.sprite == sprite && (frame < 0 || d.frame == frame) && n-- == 0)
                return &d;
        return nullptr;
    }
    // The result tells which kind of value was handled: 1 for a string, 2 for a number, 3 for an
    // integer, and 0 when the name is unknown or cannot be written.
    int Set(const char* name, int v) { return bar->SetProperty(name, true, nullptr, nullptr, &v); }
    int Get(const char* name) {
        // The odd start value comes back if the property writes nothing, so a missing property
        // does not pass for a 0.
        int v = -999;
        bar->SetProperty(name, false, nullptr, nullptr, &v);
        return v;
    }
};

TEST_F(LifeBarTest, StartsFromTheSettingsAndClearsTheShowRequests) {
    // The item from SetUp() was built from default settings. It is replaced here so that the
    // constructor sees the values set below.
    delete bar;
    s.ShowFinger = s.ShowButtonGlow = s.MirelaScorerActive = true;
    s.ScorerLightPower = 3;
    s.BarSpeedModifierIncr = 2;
    s.ScorerWeapon[1] = 7;
    bar = new cLifeBarScorer;
    EXPECT_FALSE(s.ShowFinger || s.ShowButtonGlow || s.MirelaScorerActive);
    EXPECT_EQ(bar->lightPower, 3);
    EXPECT_EQ(bar->increaseDivisor, 2);
    EXPECT_EQ(bar->shownAmmo[1], 7);
    // The fade counts in seconds, and -0.4 is its lower end, where the panel is fully out.
    EXPECT_EQ(bar->fade, -0.4f);
    // outside "*dlc*" levels the companion, finger and button-glow sprites are absent
    EXPECT_NE(bar->GetSprite(cLifeBarScorer::SPR_HUD), nullptr);
    EXPECT_EQ(bar->GetSprite(cLifeBarScorer::SPR_MIRELA), nullptr);
    EXPECT_EQ(bar->GetSprite(cLifeBarScorer::SPR_FINGER), nullptr);
    s.LifeBarScorerActive = 1;
    delete bar;
    // The destructor clears the flag, so it does not stay set once the item is gone.
    EXPECT_EQ(s.LifeBarScorerActive, 0);
    bar = new cLifeBarScorer;
    // the factory makes it by type name
    cScorerItem* made = layer->NewItem("Panel", "lifebar", true, true);
    EXPECT_NE(dynamic_cast<cLifeBarScorer*>(made), nullptr);
}

TEST_F(LifeBarTest, ExperienceStartsFromTheSaveVariableThenTheSetting) {
    EXPECT_EQ(bar->experienceTotal, 0);
    // The variable can be found by its name while this object lives, so the next item starts at
    // 17. With neither source present, the item above started at 0.
    cIGvar setting("gvExperience", 17, 0, "test experience");
    delete bar;
    bar = new cLifeBarScorer;
    EXPECT_EQ(bar->experienceTotal, 17);
    // The save variable holds its value as text with an integer type. It takes precedence over the
    // 17, which is still there.
    ASSERT_TRUE(CreateSaveVar("ToGVar.gvExperience", "250", 'i'));
    delete bar;
    bar = new cLifeBarScorer;
    EXPECT_EQ(bar->experienceTotal, 250);
    // Save variables outlive the test, and a leftover one would give later items 250 to start
    // from.
    DeleteSaveVars("ToGVar.gvExperience", false);
}

TEST_F(LifeBarTest, RenderNeedsTheHudOnAndTheWalkingInputSet) {
    // Render() writes 0 or 1 to this flag, so a 5 that survives shows that it returned before
    // reaching the flag.
    s.LifeBarScorerActive = 5;
    GetScorerVars().NoHUD = 1;
    bar->Render(0);
    EXPECT_EQ(s.LifeBarScorerActive, 5); // untouched
    GetScorerVars().NoHUD = 0;
    ASSERT_TRUE(SetCurrentActionSet(FindActionSet("Menu")));
    // Choosing an action set only requests it. It becomes the current one here, so without this
    // call Render() would still see the previous set.
    ApplyPendingActionSet();
    bar->Render(0);
    EXPECT_EQ(s.LifeBarScorerActive, 0);
    // Set 2 only while everything but the boss bar is hidden.
    ASSERT_TRUE(SetCurrentActionSet(2));
    ApplyPendingActionSet();
    bar->Render(0);
    EXPECT_EQ(s.LifeBarScorerActive, 0);
    Set("HideAllButBossBar", 1);
    bar->Render(0);
    EXPECT_EQ(s.LifeBarScorerActive, 1); // no world, no player: drawn nothing
    EXPECT_TRUE(trace.empty());
    ASSERT_TRUE(SetCurrentActionSet(FindActionSet("Walk")));
    ApplyPendingActionSet();
    Set("HideAllButBossBar", 0);
    // Cleared by hand because the call before left it at 1, which would hide a Render() that does
    // nothing.
    s.LifeBarScorerActive = 0;
    bar->Render(0);
    EXPECT_EQ(s.LifeBarScorerActive, 1);
}

// The same factor is read in two ways: while the panel is active it runs from 0 to 1 as the panel
// comes in, and while it is inactive from 0 to 1 as it goes out.
TEST_F(LifeBarTest, ForcedShowFadesInAndTheHideTimerFadesItOut) {
    Life(100, 100);
    s.ForceShowScorer = 1;
    Frame(0.02);
    EXPECT_EQ(s.ForceShowScorer, 0);
    EXPECT_EQ(s.ScorerActive, 1);
    // The time in starts from 0, not from -0.4: one step gives 0.02 / 0.08 = 0.25. Four more steps
    // pass 0.08 s and the factor stops at 1.
    EXPECT_NEAR(bar->GetFadeFactor(), 0.25f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        Frame(0.02);
    EXPECT_FLOAT_EQ(bar->GetFadeFactor(), 1); // in, capped at 0.08 s
    // The left panel slides in from 300 units left of its place.
    const sLifeBarDraw* frame = Draw(cLifeBarScorer::SPR_HUD, 0, LifeFramePos.BmpIdx);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->x, 40);
    // The timer (5 s from the show) runs out; then 0.4 s out.
    int frames = 0;
    // The bound of 100 frames ends the loop even if the timer never runs out. Five seconds in
    // steps of 0.1 s are 50 frames, give or take one for rounding.
    while (s.ScorerActive == 1 && frames < 100) {
        Frame(0.1);
        ++frames;
    }
    EXPECT_NEAR(frames, 50, 1);
    // The frame in which the timer runs out already counts towards the way out: 0.1 / 0.4 = 0.25,
    // which moves the panel 300 x 0.25 = 75 units to the left.
    EXPECT_NEAR(bar->GetFadeFactor(), 0.25f, 1e-3f);
    frame = Draw(cLifeBarScorer::SPR_HUD, 0, LifeFramePos.BmpIdx);
    EXPECT_NEAR(frame->x, 40 - 75, 0.1f);
    for (int i = 0; i < 3; ++i)
        Frame(0.1);
    EXPECT_NEAR(bar->GetFadeFactor(), 1, 1e-4f);
    Frame(0.1);
    EXPECT_NEAR(bar->GetFadeFactor(), 1, 1e-4f); // floored at -0.4 s
}

TEST_F(LifeBarTest, HideAllButBossAndScrollOnly) {
    Life(100, 100);
    s.ScorerBossMaxLife = 100;
    s.ScorerBossLife = 100;
    // The call answers 3 for a handled integer, and the property stores on or off, so a 5 reads
    // back as 1.
    EXPECT_EQ(Set("HideAllButBossBar", 5), 3);
    EXPECT_EQ(Get("HideAllButBossBar"), 1);
    Frame(0.02);
    // In this mode the boss bar does not slide: after one short step the factor is already 1,
    // where a normal show would be at 0.25.
    EXPECT_EQ(bar->GetFadeFactor(), 1);
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_HUD, 0, LifeFramePos.BmpIdx), nullptr);
    const sLifeBarDraw* boss = Draw(cLifeBarScorer::SPR_HUD, 0, BossLifeFramePos.BmpIdx);
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->x, 400); // fully in place
    Set("HideAllButBossBar", 0);
    Set("ShowScrollOnly", 1);
    Frame(0.02);
    EXPECT_TRUE(trace.empty()); // no bars, no boss bar
}

TEST_F(LifeBarTest, FirstFrameTakesTheLifeAndADropShrinksInOneSecondWithAShake) {
    Life(100, 100);
    Frame(0.1);
    // The first frame takes the life over as it stands. Counting it as a change would make a new
    // item show the panel at once.
    EXPECT_EQ(bar->shown[cLifeBarScorer::BAR_LIFE], 100);
    EXPECT_EQ(s.ScorerActive, 0); // no change, no show
    Life(60, 100);
    Frame(0.1);
    EXPECT_EQ(s.ScorerActive, 1);
    // The speed comes from the gap at the moment of the change: 40 units in one second is 4 per
    // step of 0.1 s, so 100 becomes 96. It stays constant, giving 80 after five steps.
    EXPECT_NEAR(bar->shown[cLifeBarScorer::BAR_LIFE], 96, 1e-3f);
    // The shake starts at 0.5 s and has already lost this frame's 0.1 s.
    EXPECT_NEAR(bar->lifeShake, 0.4f, 1e-5f);
    // the background at the mask, shaken by at most 4 x 0.5 units
    const sLifeBarDraw* back = Draw(cLifeBarScorer::SPR_WHITE, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->colour, 0x7F000000u);
    EXPECT_LE(std::fabs(back->y - (30 + 10 - 300 * 0)), 2.01f);
    // The first white sprite is the background and the second the body, whose x scale is its width
    // in units, 126 for a full bar.
    const sLifeBarDraw* body = Draw(cLifeBarScorer::SPR_WHITE, 1);
    EXPECT_NEAR(body->scaleX, 126 * 0.96f, 1e-2f);
    for (int i = 0; i < 4; ++i)
        Frame(0.1);
    EXPECT_NEAR(bar->shown[cLifeBarScorer::BAR_LIFE], 80, 1e-3f);
    EXPECT_LT(bar->lifeShake, 0.001f);
    for (int i = 0; i < 6; ++i)
        Frame(0.1);
    EXPECT_EQ(bar->shown[cLifeBarScorer::BAR_LIFE], 60); // clamped at the target
    EXPECT_NEAR(Draw(cLifeBarScorer::SPR_WHITE, 1)->scaleX, 75.6f, 1e-3f);
    // a rise goes at the increase divisor
    delete bar;
    s.BarSpeedModifierIncr = 2;
    bar = new cLifeBarScorer;
    Life(60, 100);
    Frame(0.1);
    Life(100, 100);
    Frame(0.1);
    // The gap of 40 would give 4 in this step. Divided by 2 it gives 2, so the bar shows 62.
    EXPECT_NEAR(bar->shown[cLifeBarScorer::BAR_LIFE], 62, 1e-3f);
    EXPECT_EQ(bar->lifeShake, 0); // no shake on a rise
}

TEST_F(LifeBarTest, LowLifeBlinksBelowTheThresholdWithOneHeartbeatPerPeriod) {
    ASSERT_TRUE(SoundSystemInit());
    CSoundSys* sound = GetSoundSys();
    s.SoundNameHeartBeat = "beat";
    Life(25, 100); // exactly the threshold: no blink
    Frame(0.1);
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 0)->colour, 0x7F000000u);
    // The sound system counts play requests, so an unchanged count over 1.6 s shows that no
    // heartbeat was asked for.
    const int before = sound->GetPlayRequests();
    for (int i = 0; i < 16; ++i)
        Frame(0.1);
    EXPECT_EQ(sound->GetPlayRequests(), before);

    delete bar;
    // A new item takes 24 as its starting life, so no falling bar or shake mixes with the blink.
    bar = new cLifeBarScorer;
    Life(24, 100);
    s.LastDamageTimeStamp = 0; // the world clock stands at 0: recent damage
    int beats = 0;
    for (int i = 0; i < 16; ++i) {
        const int n = sound->GetPlayRequests();
        Frame(0.1);
        beats += sound->GetPlayRequests() - n;
        const uint32_t c = Draw(cLifeBarScorer::SPR_WHITE, 0)->colour;
        // The mask leaves out the red byte, which changes with the blink. The alpha must stay at
        // 0x7F, and green and blue at 0.
        EXPECT_EQ(c & 0xFF00FFFFu, 0x7F000000u); // blink red
    }
    EXPECT_EQ(beats, 2);
    EXPECT_STREQ(sound->GetLastPlayKey(), "beat");
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 1);
    EXPECT_EQ(s.ScorerActive, 1);
    // While life is low the hide timer is set back to its full time in each frame, so the panel
    // does not go away.
    EXPECT_FLOAT_EQ(bar->timeToHide, s.ScorerTimeToDisappear);
    s.LastDamageTimeStamp = -20; // long ago: the faded volume
    for (int i = 0; i < 8; ++i)
        Frame(0.1);
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 0.4f);
    EXPECT_EQ(sound->GetLastPlayParams().groupKind, 1);
    SoundSystemShutdown();
}

TEST_F(LifeBarTest, FinalLifeAgainstMaximum) {
    struct Case {
        int final;
        float maximum;
        float body;
        bool notch;
    };
    // A final life of 0 (not given yet) stands for the maximum: no division by it.
    const Case cases[] = {{100, 100, 126, false}, {200, 100, 63, true}, {0, 100, 126, false}, {0, 0, 0, false}};
    // The bar's full width stands for the final life. With 100 of a final 200, the body is 126 x
    // 100 / 200 = 63 wide and the rest is covered as not yet earned.
    for (const Case& c : cases) {
        // A new item per case keeps the previous case's life from animating into this one.
        delete bar;
        bar = new cLifeBarScorer;
        Set("PlayerFinalLife", c.final);
        EXPECT_EQ(Get("PlayerFinalLife"), c.final);
        Life(c.maximum, c.maximum);
        Frame(0.1);
        EXPECT_FLOAT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 1)->scaleX, c.body) << c.final;
        const sLifeBarDraw* notch = Draw(cLifeBarScorer::SPR_HUD, 0, 15);
        EXPECT_EQ(notch != nullptr, c.notch) << c.final;
        if (notch) {
            const float barX = Draw(cLifeBarScorer::SPR_WHITE, 1)->x;
            // The notch sits near the end of the earned part: 57.5 is 5.5 units short of the
            // body's end at 63.
            EXPECT_FLOAT_EQ(notch->x - barX, 57.5f);
        }
        // the hide frame is drawn only while part of the bar is not earned
        EXPECT_EQ(Draw(cLifeBarScorer::SPR_HUD, 0, 0) != nullptr, c.notch) << c.final;
        // With life and maximum both 0 the share of the bar would be 0 / 0, and a NaN texture
        // coordinate would spoil the noise overlay.
        EXPECT_FALSE(std::isnan(Draw(cLifeBarScorer::SPR_LIFE_NOISE)->u1));
    }
}

TEST_F(LifeBarTest, FakeAmmunitionIsKeptOnlyWhenNotAboveTheRealCount) {
    s.ScorerWeapon[2] = 4;
    Frame(0.1);
    EXPECT_EQ(Set("ScorerFakeWeapon2", 9), 3); // handled, ignored
    // A fake count above the real one is dropped although the call reports it as handled, so the
    // shown count remains the real 4.
    EXPECT_EQ(Get("ScorerFakeWeapon2"), 4);
    Set("ScorerFakeWeapon2", 3);
    Frame(0.1);
    // Once set, the 3 stays over the following frames. The real count can pull it down but not
    // raise it, as the next two steps show with 5 and then 2.
    EXPECT_EQ(Get("ScorerFakeWeapon2"), 3);
    s.ScorerWeapon[2] = 5; // a rise is not shown
    Frame(0.1);
    EXPECT_EQ(Get("ScorerFakeWeapon2"), 3);
    s.ScorerWeapon[2] = 2; // a fall is
    Frame(0.1);
    EXPECT_EQ(Get("ScorerFakeWeapon2"), 2);
}

TEST_F(LifeBarTest, BossBarNameOnlyMaximumOnlyInvulnerableAndDamageHandler) {
    Life(100, 100);
    s.ScorerBossName = "Nobody"; // shown, but without a maximum nothing is drawn
    Frame(0.1);
    EXPECT_EQ(s.ScorerActive, 1);
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_HUD, 0, BossLifeFramePos.BmpIdx), nullptr);

    s.ScorerBossName = "";
    // The new item takes the boss's life as its starting value, so the frames before the hit
    // neither animate the bar nor call the damage handler.
    delete bar;
    bar = new cLifeBarScorer;
    s.ScorerBossMaxLife = 200;
    s.ScorerBossLife = 100;
    const char* handler = "!LBBossHit";
    EXPECT_EQ(bar->SetProperty("OnDamage", true, &handler, nullptr, nullptr), 1);
    for (int i = 0; i < 3; ++i)
        Frame(0.1);
    // White sprites 0 and 1 are the player's background and body, 2 and 3 the boss's. The body is
    // 121 x 100 / 200 = 60.5 wide.
    const sLifeBarDraw* body = Draw(cLifeBarScorer::SPR_WHITE, 3);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->scaleX, 60.5f);
    const sLifeBarDraw* frame = Draw(cLifeBarScorer::SPR_HUD, 0, BossLifeFramePos.BmpIdx);
    // The bar's left edge is 29 units right of its frame. Its left half is empty, so the body
    // begins another 60.5 units further on.
    EXPECT_FLOAT_EQ(body->x, frame->x + 29 + 60.5f); // filled from the right
    EXPECT_TRUE(g_lifeBarCalls.empty());

    s.ScorerBossLife = 50;
    Frame(0.1);
    // One change of life makes one call. The values are shares of the maximum of 200, so 100 and
    // 50 arrive as 0.5 and 0.25.
    ASSERT_EQ(g_lifeBarCalls.size(), 1u);
    EXPECT_FLOAT_EQ(g_lifeBarCalls[0][0], 0.5f);
    EXPECT_FLOAT_EQ(g_lifeBarCalls[0][1], 0.25f);
    EXPECT_FLOAT_EQ(bar->bossShake, 0.4f);
    EXPECT_NEAR(bar->shown[cLifeBarScorer::BAR_BOSS], 95, 1e-3f); // 50 per second

    s.ScorerBossRegenerationTime = 0; // counts as 0.1 s
    s.ScorerBossLife = 40;
    Frame(0.05);
    // The new gap is measured from the shown 95, not from the old target of 50. It is 55 units in
    // 0.1 s, so half of it, 27.5, is covered in this step.
    EXPECT_NEAR(bar->shown[cLifeBarScorer::BAR_BOSS], 95 - 27.5f, 1e-2f);
    // The bar is run down to 40 first, so that the width checked below is the settled 40 / 200 =
    // 0.2.
    for (int i = 0; i < 5; ++i)
        Frame(0.05);
    s.ScorerBossInvulnerable = 1;
    Frame(0.05);
    // An invulnerable boss's body and noise are both drawn in grey, whatever colour is set for the
    // bar.
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 3)->colour, 0xFF7F7F7Fu);
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_BOSS_NOISE)->colour, 0xFF7F7F7Fu);
    EXPECT_FLOAT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 3)->scaleX, 121 * 0.2f);
}

TEST_F(LifeBarTest, ScriptMembersAndMethods) {
    double number = 0;
    EXPECT_EQ(bar->SetProperty("LastLife", true, nullptr, &number, nullptr), 0); // read only
    number = 42;
    EXPECT_EQ(bar->SetProperty("PrevBossLife", true, nullptr, &number, nullptr), 2);
    EXPECT_EQ(bar->previous[cLifeBarScorer::BAR_BOSS], 42);
    EXPECT_EQ(Set("CristalCharged", 1), 3);
    // The written 1 is not stored as it stands: switching this member on stores 3, and the next
    // one stores 1.2.
    EXPECT_EQ(bar->crystalCharged, 3.0f);
    EXPECT_EQ(Set("FairyDead", 1), 3);
    EXPECT_EQ(bar->fairyDead, 1.2f);
    EXPECT_EQ(Set("showscrollonly", 1), 0); // names are exact
    const char* name = nullptr;
    bar->SetProperty("OnDamage", false, &name, nullptr, nullptr);
    // With no handler set the name reads as an empty string rather than null, so a script can
    // compare it directly.
    EXPECT_STREQ(name, "");

    EXPECT_EQ(bar->CallFunction("ResetBossHead", nullptr, nullptr), 1);
    EXPECT_TRUE(bar->ResetBossHead("2D/Heads/Guard.tga"));
    EXPECT_EQ(s.HUDBossHead, "2D/Heads/Guard.tga");
    const std::string longName(257, 'a');
    // A name may have at most 256 characters. A longer one is refused and the earlier head stays,
    // while exactly 256 is accepted below.
    EXPECT_FALSE(bar->ResetBossHead(longName.c_str()));
    EXPECT_EQ(s.HUDBossHead, "2D/Heads/Guard.tga");
    EXPECT_TRUE(bar->ResetBossHead(std::string(256, 'b').c_str()));
}

TEST_F(LifeBarTest, VectorPropertiesAreReadOnly) {
    LifeBarShared().lastKey1[0] = 5;
    LifeBarShared().lastKey1[1] = 6;
    LifeBarShared().lastLens[0] = 7;
    // The -1 marks components that were not written, which tells an answer of 0 from no answer.
    float v[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(bar->VectorProperty("LastPosKey1", false, &v[0], &v[1], &v[2], &v[3]));
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[2], 0);
    v[0] = -1;
    EXPECT_TRUE(bar->VectorProperty("LastPosKey3", false, &v[0], &v[1], &v[2], &v[3]));
    EXPECT_EQ(v[0], -1); // answered, nothing written
    EXPECT_TRUE(bar->VectorProperty("LastPosLens", false, &v[0], &v[1], &v[2], &v[3]));
    EXPECT_EQ(v[0], 7);
    // The lookup fails on a wrong case, on an attempt to write and on a name that is not one of
    // this item's own.
    EXPECT_FALSE(bar->VectorProperty("lastposlens", false, &v[0], &v[1], &v[2], &v[3]));
    EXPECT_FALSE(bar->VectorProperty("LastPosLens", true, &v[0], &v[1], &v[2], &v[3]));
    EXPECT_FALSE(bar->VectorProperty("Pos", false, &v[0], &v[1], &v[2], &v[3]));
}

TEST_F(LifeBarTest, NumberPositionsAndNegativeValues) {
    struct Case {
        float scale;
        bool centred;
        float x[3];
    };
    // Digits are 8 units apart at scale 1 and 16 at scale 2. Centring three digits at scale 1
    // moves the row left by 8, so that the middle digit falls on the given x.
    const Case cases[] = {{1, false, {100, 108, 116}}, {1, true, {92, 100, 108}}, {2, false, {92, 108, 124}}};
    CSprite2D* hud = bar->GetSprite(cLifeBarScorer::SPR_HUD);
    // The number drawer tints this shared sprite while it works. An unusual colour makes it plain
    // if the old one is not put back.
    hud->colour = 0x12345678u;
    for (const Case& c : cases) {
        trace.clear();
        bar->DrawNumber(105, 100, 50, c.scale, c.centred, true, 0x00FF00, 0.5f, false);
        ASSERT_EQ(trace.size(), 3u);
        // drawn from the last digit to the first
        const int frames[3] = {64 + 5, 64 + 0, 64 + 1};
        // The digit drawn first is the rightmost one, so the expected positions are read
        // backwards. A digit's frame is 64 plus its value.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(trace[i].frame, frames[i]);
            EXPECT_FLOAT_EQ(trace[i].x, c.x[2 - i]) << c.scale << c.centred;
            // An alpha of 0.5 becomes 0.5 x 255 = 127 after cutting off the fraction, which is
            // 0x7F above the given green.
            EXPECT_EQ(trace[i].colour, 0x7F00FF00u);
        }
        EXPECT_EQ(hud->colour, 0x12345678u); // restored
    }
    trace.clear();
    bar->DrawNumber(7, 10, 10, 1, false, false, 0xFFFFFF, 1, true);
    ASSERT_EQ(trace.size(), 2u);
    // With the last argument set, one digit takes two draws, from frames 83 and 115 plus the
    // digit.
    EXPECT_EQ(trace[0].frame, 83 + 7);
    EXPECT_EQ(trace[1].frame, 115 + 7);
    trace.clear();
    bar->DrawNumber(-3, 10, 10, 1, false, false, 0xFFFFFF, 1, false);
    // A negative value has no digits to draw and leaves the sprite's colour alone.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(hud->colour, 0x12345678u);
}

// These helpers need no item, so there is no fixture. The test therefore starts and shuts down the
// scorer system and restores the globals itself.
TEST(LifeBarShared, WrapShineAndSlide) {
    // Colours pack as ARGB; a component outside 0..255 stays inside its byte.
    const float colours[][4] = {{255, 128, 0, 255}, {300, -5, 127.9f, 255}, {1, 2, 3, 1000}, {0, 0, 0, -1}};
    // Components are clamped and then lose their fraction: 300 gives 0xFF, -5 gives 0 and 127.9
    // gives 0x7F. The fourth value becomes the top byte, the alpha.
    const uint32_t packed[] = {0xFFFF8000u, 0xFFFF007Fu, 0xFF010203u, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PackSettingColor(colours[i]), packed[i]) << i;

    // The rows are value, change and result. 0.9 + 0.3 = 1.2 wraps to 0.2, and 0.2 - 1.5 = -1.3
    // wraps to 0.7. An exact 1 stays 1 instead of becoming 0.
    const float wraps[][3] = {{0.5f, 0.2f, 0.7f}, {0.9f, 0.3f, 0.2f}, {0, -0.3f, 0.7f}, {1, 0, 1}, {0.2f, -1.5f, 0.7f}};
    for (const auto& w : wraps)
        EXPECT_NEAR(WrapUnit(w[0], w[1]), w[2], 1e-5f) << w[0] << " " << w[1];

    ASSERT_TRUE(InitScorerSystem());
    // The shine takes its speed from this layer's step, so layer 0 has to exist before the cases
    // run.
    GetScorerLayer(0)->step = 0.1f;
    struct Shine {
        int16_t start;
        float shown, target;
        int16_t expect;
    };
    const Shine shines[] = {
        {127, 50, 100, 127 + 25}, // 127..255, step (128 x 0.1 x 2) = 25
        {127, 100, 100, 127},     // falls, held at the bottom
        {250, 0, 100, 255},       // held at the top
        {127, 0.5f, 1, 128},      // 64..128
        {70, 1, 1, 64},
    };
    // The alpha rises while the shown value differs from its target and falls once they meet. The
    // last two rows have a target of 1 and the lower range: the step is 64 x 0.1 x 2 = 12, so 127
    // stops at 128 and 70 stops at 64.
    for (const Shine& c : shines) {
        int16_t a = c.start;
        StepShineAlpha(a, c.shown, c.target);
        EXPECT_EQ(a, c.expect) << c.start;
    }
    ShutdownScorerSystem();
    // Sheets loaded without a device would stay cached and draw nothing later.
    CloseFonts();
    FreeTextureFrameTables();
    FreeAllTextures();
    GetGlobalMaterialList().DeleteAll();

    GetRenderVars().CameraAspectRatio = 4.0f / 3.0f;
    GetLifeBarSettings().ScorerActive = 1;
    // Coming in, the part still to go counts: 300 x (1 - 0.5) = 150 units. The flag picks the
    // side, left for true and right for false, giving 100 - 150 and 500 + 150.
    sPanelPoint p = SlidePanelPoint({100, 50}, 0.5f, true);
    EXPECT_FLOAT_EQ(p.x, -50);
    p = SlidePanelPoint({500, 50}, 0.5f, false);
    EXPECT_FLOAT_EQ(p.x, 650);
    GetLifeBarSettings().ScorerActive = 0;
    // Going out, the factor itself is the distance: 300 x 0.25 = 75, so 100 becomes 25.
    p = SlidePanelPoint({100, 50}, 0.25f, true);
    EXPECT_FLOAT_EQ(p.x, 25);
    GetRenderVars().CameraAspectRatio = 21.0f / 9.0f; // wider than 16:9: vertically
    // In the vertical case the same flag means up for true and down for false, still by 300 units,
    // while x is left alone.
    p = SlidePanelPoint({100, 50}, 1, true);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, -250);
    p = SlidePanelPoint({100, 300}, 1, false);
    EXPECT_FLOAT_EQ(p.y, 600);
    GetRenderVars() = RenderVars();
    ResetLifeBarSettings();
}

TEST_F(LifeBarTest, MagicBarHeightsExcessAndShinePulse) {
    s.ScorerLightPower = 3;
    s.ScorerLightPowerMax = 3;
    Set("PlayerFinalLightMagic", 6);
    Frame(0.1);
    // Clearing after the frame leaves just the magic bar's own draws, so white sprite 0 is its
    // background, 1 its body and 2 the excess.
    trace.clear();
    bar->DrawMagicBar(true, 1);
    const sLifeBarDraw* body = Draw(cLifeBarScorer::SPR_WHITE, 1);
    ASSERT_NE(body, nullptr);
    // The full height of 82 stands for the final 6, so 3 of it gives 41. The bar fills from the
    // bottom, which puts the body's top 41 units below the background's.
    EXPECT_FLOAT_EQ(body->scaleY, 41);
    const float by = Draw(cLifeBarScorer::SPR_WHITE, 0)->y;
    EXPECT_FLOAT_EQ(body->y, by + 41);
    const sLifeBarDraw* notch = Draw(cLifeBarScorer::SPR_HUD, 0, 44);
    ASSERT_NE(notch, nullptr);
    EXPECT_FLOAT_EQ(notch->y, by + 37);
    EXPECT_NE(Draw(cLifeBarScorer::SPR_HUD, 0, LightMagicHeadPos.BmpIdx), nullptr);

    // Above the maximum: the body holds, the excess grows at 10 per second
    // to 82 / 6 in the increment colour, and the shine pulses once.
    s.LightMagicIncrColor[0] = 255;
    s.ScorerLightPower = 4;
    float height = 0;
    // One step adds 10 x 0.1 = 1 unit. The excess of one power is 82 / 6, about 13.67 units, so 20
    // steps are enough to reach it and to show that it stops there.
    for (int i = 0; i < 20; ++i) {
        Frame(0.1);
        trace.clear();
        bar->DrawMagicBar(true, 1);
        EXPECT_FLOAT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 1)->scaleY, 41);
        const sLifeBarDraw* excess = Draw(cLifeBarScorer::SPR_WHITE, 2);
        ASSERT_NE(excess, nullptr);
        // The excess may grow or hold but not shrink while the power stays above its maximum.
        EXPECT_GE(excess->scaleY, height);
        height = excess->scaleY;
        EXPECT_EQ(excess->colour, 0xFFFF0000u);
        if (i == 0) {
            EXPECT_NEAR(height, 1, 1e-4f);
        }
        if (i == 2) {
            EXPECT_LT(bar->shineAlpha[2], 127); // first half of the pulse: fading out
        }
        if (i == 5) {
            EXPECT_EQ(bar->lightShineTimer, 0); // held while above the maximum
        }
    }
    EXPECT_NEAR(height, 82.0f / 6.0f, 1e-3f);

    // In use: the body flashes towards white at full alpha.
    s.ScorerLightPower = 2;
    s.ScorerLightPowerUse = 1;
    s.LightMagicColor[2] = 100;
    trace.clear();
    bar->DrawMagicBar(true, 1);
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 1)->colour >> 24, 0xFFu);
    // A final magic of 0 stands for the maximum: a full-scale bar, no notch.
    Set("PlayerFinalDarkMagic", 0);
    trace.clear();
    bar->DrawMagicBar(false, 1);
    // The dark bar's full height is 81 units, against 82 for the light one.
    EXPECT_FLOAT_EQ(Draw(cLifeBarScorer::SPR_WHITE, 1)->scaleY, 81);
    EXPECT_EQ(Draw(cLifeBarScorer::SPR_HUD, 0, 42), nullptr);
}

TEST_F(LifeBarTest, KeyRowSlotsPositionsAndCallbacks) {
    // Five slots, one key used and two held: one slot frame is drawn per slot, and 1 + 2 = 3 keys
    // on top.
    s.ScorerTotalKeys[0] = 5;
    s.ScorerUsedKeys[0] = 1;
    s.ScorerKeys[0] = 2;
    OnKeyRenderedFunction().SetFunc("!LBKey");
    float x = 300;
    bar->DrawKeys(x, 100, 1, 0);
    // Without the sheet's frame sizes a slot is 1 unit wide.
    EXPECT_FLOAT_EQ(x, 295);
    int slots = 0, keys = 0;
    for (const sLifeBarDraw& d : trace) {
        slots += d.frame == 53;
        keys += d.frame == 16;
    }
    EXPECT_EQ(slots, 5);
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(trace[0].colour, 0x7FFFFFFFu); // the used key, half transparent
    EXPECT_EQ(trace[2].colour, 0xFFFFFFFFu);
    ASSERT_EQ(g_lifeBarCalls.size(), 5u);
    // Slots are numbered from 1, so the fifth call reports slot 5.
    EXPECT_EQ(g_lifeBarCalls[4][1], 5);
    // The row runs from its left end: slot 1 reports 295 + 0.75 and slot 2 lies one unit further
    // right at 296.75, which is the position kept for the second key.
    EXPECT_FLOAT_EQ(g_lifeBarCalls[0][2], 295.75f);
    EXPECT_FLOAT_EQ(LifeBarShared().lastKey2[0], 296.75f);
    EXPECT_FLOAT_EQ(LifeBarShared().lastKey2[1], 102.25f);
    // Kinds 7 and 8 need the companion sheet: nothing drawn, x still moves.
    s.ScorerTotalKeys[8] = 2;
    trace.clear();
    g_lifeBarCalls.clear();
    bar->DrawKeys(x, 100, 1, 8);
    EXPECT_TRUE(trace.empty());
    EXPECT_FLOAT_EQ(x, 293);
    // The callbacks still come for both slots although there is no sprite to draw.
    EXPECT_EQ(g_lifeBarCalls.size(), 2u);
}

TEST_F(LifeBarTest, MedallionWithThreeAndFiveGems) {
    ASSERT_TRUE(SoundSystemInit());
    CSoundSys* sound = GetSoundSys();
    s.SoundNameGemLock = "lock";
    s.SoundNameGemLockAll = "lockall";
    OnGemRenderedFunction().SetFunc("!LBGem");
    s.LBS_NumGems = 3;
    s.LBS_GemType = 1;
    s.LBS_GemsPhase = 1;
    s.LBS_GemGlowTimer = 3;
    // Phase 1 with three gems: two at once, the third from T < 2 with its glow.
    auto gems = [&] {
        int n = 0;
        for (const sLifeBarDraw& d : trace)
            n += d.sprite == cLifeBarScorer::SPR_MG && d.frame == 7;
        return n;
    };
    float steps = 0;
    int plays = sound->GetPlayRequests();
    // The draw routine reads the glow timer but does not count it down in this phase, so the loop
    // does that. The bound keeps a phase that never ends from hanging the test.
    while (s.LBS_GemsPhase == 1 && steps < 100) {
        Step(0.1);
        trace.clear();
        // The timer is read before drawing because the last draw of the phase sets it back to 3.
        const float T = s.LBS_GemGlowTimer;
        bar->DrawMedallionPhase1(320, 240, 7, 63);
        // Leaving here skips the countdown, so the timer still holds the 3 that is checked after
        // the loop.
        if (s.LBS_GemsPhase == 0)
            break;
        if (T > 2) {
            EXPECT_EQ(gems(), 2);
        } else if (T > -1) {
            EXPECT_EQ(gems(), 3);
        }
        s.LBS_GemGlowTimer -= 0.1f;
        ++steps;
    }
    EXPECT_NEAR(steps, 46, 1); // 3 to -1.5
    EXPECT_EQ(s.LBS_GemsPhase, 0);
    EXPECT_EQ(s.LBS_GemGlowTimer, 3);
    // The sound and the callback come once, for the gem that completes the three, not for the two
    // already in place.
    EXPECT_EQ(sound->GetPlayRequests() - plays, 1);
    EXPECT_STREQ(sound->GetLastPlayKey(), "lock");
    ASSERT_EQ(g_lifeBarCalls.size(), 1u);
    EXPECT_EQ(g_lifeBarCalls[0][0], 1); // the gem type
    // The flag is clear again at the end, which lets the next run play its own sound.
    EXPECT_FALSE(bar->effectFlag);

    // Five gems: the all-gems sound for the fifth, then phases 2 and 3, and
    // the next rise uses the gem divisor once.
    s.BarSpeedModifierIncrGems = 0.25f;
    OnAllGemsRenderedFunction(0).SetFunc("!LBNone");
    g_lifeBarCalls.clear();
    s.LBS_NumGems = 5;
    s.LBS_GemsPhase = 1;
    plays = sound->GetPlayRequests();
    int frames = 0;
    // A fifth gem leads through all three phases. They last about 4, 2.5 and 2.5 s, which makes 40
    // + 25 + 25 frames of 0.1 s.
    while (s.LBS_GemsPhase != 0 && frames < 200) {
        Step(0.1);
        if (s.LBS_GemsPhase == 1)
            bar->DrawMedallionPhase1(320, 240, 7, 63);
        else if (s.LBS_GemsPhase == 2)
            bar->DrawMedallionPhase2(320, 240, 7, 63);
        else
            bar->DrawMedallionPhase3(320, 240, 7, 63);
        if (s.LBS_GemsPhase != 0)
            s.LBS_GemGlowTimer -= 0.1f;
        ++frames;
    }
    EXPECT_NEAR(frames, 40 + 25 + 25, 3);
    EXPECT_EQ(sound->GetPlayRequests() - plays, 1);
    EXPECT_STREQ(sound->GetLastPlayKey(), "lockall");
    EXPECT_EQ(sound->GetLastPlayParams().groupKind, 2);
    EXPECT_EQ(g_lifeBarCalls.size(), 2u); // the pre-callback and the fifth gem
    // The divisor for gems has replaced the normal one and waits for the next rise to use it.
    EXPECT_EQ(bar->increaseDivisor, 0.25f);
    SoundSystemShutdown();
}

TEST_F(LifeBarTest, TravelBookPeriodsFingerAndButtonGlow) {
    ASSERT_TRUE(SoundSystemInit());
    CSoundSys* sound = GetSoundSys();
    s.SoundNameTravelBook = "book";
    // Each draw takes 0.1 off this value, so it goes from 1.45 to 0.95 in five draws. Above 1 the
    // book is fully shown, and the sound belongs to that part.
    s.ScorerTravelBook = 1.45f;
    int plays = sound->GetPlayRequests();
    for (int i = 0; i < 5; ++i) {
        Step(0.1);
        // The drawer moves x left by 10 for the next item in the row, so it is set again for each
        // frame here.
        float x = 600;
        bar->DrawTravelBook(x, 30, 1);
        EXPECT_FLOAT_EQ(x, 590);
    }
    EXPECT_EQ(sound->GetPlayRequests() - plays, 1); // once per fully shown period
    EXPECT_TRUE(LifeBarShared().bookSound);
    Step(0.1);
    trace.clear();
    float x = 600;
    bar->DrawTravelBook(x, 30, 1);
    // The value below 1 fades the book down: 127 + int(128 x 0.95) = 127 + 121 = 248.
    EXPECT_EQ(trace[0].colour >> 24, uint32_t(127 + int(128 * 0.95f)));
    // The mark is cleared as soon as the value is below 1, so the next fully shown period can play
    // its sound again.
    EXPECT_FALSE(LifeBarShared().bookSound);
    for (int i = 0; i < 20; ++i) {
        Step(0.1);
        bar->DrawTravelBook(x, 30, 1);
    }
    EXPECT_EQ(s.ScorerTravelBook, 0); // stays half transparent
    trace.clear();
    bar->DrawTravelBook(x, 30, 1);
    EXPECT_EQ(trace[0].colour >> 24, 127u);

    // The finger: 4 s, one sound and callback, then clear again.
    s.SoundNameGemLock = "lock";
    OnGemRenderedFunction().SetFunc("!LBGem");
    s.ShowFinger = true;
    plays = sound->GetPlayRequests();
    int frames = 0;
    while (s.ShowFinger && frames < 100) {
        Step(0.1);
        bar->DrawFinger(24);
        ++frames;
    }
    EXPECT_NEAR(frames, 41, 1);
    // The timer is set back to 4 and then loses the last frame's step, which leaves it ready for
    // the next show.
    EXPECT_NEAR(s.FingerGlowTimer, 3.9f, 1e-3f);
    EXPECT_EQ(sound->GetPlayRequests() - plays, 1);
    ASSERT_EQ(g_lifeBarCalls.size(), 1u);
    EXPECT_EQ(g_lifeBarCalls[0][1], 320);
    // The finger's height follows the y given to the call, here 24, with 105 added to it. Its x is
    // the middle of the 640 units.
    EXPECT_EQ(g_lifeBarCalls[0][2], 24 + 105);

    // The button glow on a 21:9 display: at the side it maps out, at the
    // centre it stays.
    GetRenderVars().CameraAspectRatio = 21.0f / 9.0f;
    struct Glow {
        float posX;
        float x;
    };
    const Glow glows[] = {{600, ScaleSideXForAspect(570)}, {320, 286}};
    for (const Glow& g : glows) {
        g_lifeBarCalls.clear();
        // Timer and flag are put back for each case. With the flag still set from the case before,
        // the callback might not come again.
        s.FingerGlowTimer = 4;
        bar->effectFlag = false;
        s.ButtonGlowPosX = g.posX;
        s.ShowButtonGlow = true;
        Step(0.1);
        bar->DrawButtonGlow(24);
        ASSERT_EQ(g_lifeBarCalls.size(), 1u);
        EXPECT_FLOAT_EQ(g_lifeBarCalls[0][1], g.x + 18) << g.posX;
    }
    // This makes sure that the wide display really moves the side position. If it did not, the
    // first case above would prove nothing.
    EXPECT_NE(ScaleSideXForAspect(570), 570);
    // the menu on screen keeps it unscaled
    HasMenu() = true;
    // The menu has to be present and far enough in to count as active, which the next check
    // confirms before the unscaled position is tested.
    Menu().slideRate = 0.6f;
    EXPECT_TRUE(HudMenuActive());
    EXPECT_EQ(ScaleSideXForAspect(570), 570);
    SoundSystemShutdown();
}

} // namespace
