// The pad-prompt manager: the pulsing button prompts, the stick prompt with
// its demonstration, flashes and stick picture, and the turn-stick item.
#include "../HudFixture.h"

#include "Global/Timer.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "World/WorldClock.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/SpriteScorer.h"
#include "hud/items/TextItemScorer.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/StickPrompt.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Kept in a function-local static because the trace lambda captures nothing and must reach the
// list without a fixture. The list outlives a test, so SetUp empties it.
std::vector<sMiniGameDraw>& Draws() {
    static std::vector<sMiniGameDraw> draws;
    return draws;
}

// Runs the prompts on a world clock the tests move by hand and records what they draw. The tests
// then read both the recorded draws and the prompts' own fields, such as phase and flashing.
struct PromptTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Draws().clear();
        SetMiniGameDrawTrace([](const sMiniGameDraw& d) { Draws().push_back(d); });
        saved = GetPCPadConnected();
        // The glyph and the stick picture depend on this value, so the tests start from a
        // connected pad. The value found before is put back in TearDown.
        SetPCPadConnected(1);
        World(0.02f);
        manager = CPadScorerManager::GetInstance();
    }
    void TearDown() override {
        CPadScorerManager::DestroyInstance();
        SetMiniGameDrawTrace(nullptr);
        SetPCPadConnected(saved);
        GetMiniGameVars().TurnStickScorerStatus = 0;
        // Must follow DestroyInstance, which itself sets PressGameType to -1. In the other order
        // the -1 would be left for the next test.
        GetMiniGameVars().PressGameType = 0;
        HudFixture::TearDown();
    }
    static void World(float dt) { GetWorldTimer()->Update(dt); }
    // Returns copies in drawing order, so they stay valid when Draws() is cleared for the next
    // frame. The tag is compared as text, not as a pointer.
    static std::vector<sMiniGameDraw> Drawn(const char* what) {
        std::vector<sMiniGameDraw> out;
        for (const sMiniGameDraw& d : Draws())
            if (std::string(d.what) == what)
                out.push_back(d);
        return out;
    }
    // One frame of the fast prompt after dt of world time.
    void Fast(int glyph, float dt, float alpha = 1) {
        // The clock moves before the draw, so the prompt sees dt as the time since its last frame.
        // Clearing in between leaves just this frame's draws in the list.
        World(dt);
        Draws().clear();
        manager->DrawButtonFast(glyph, place, alpha);
    }
    void Slow(int glyph, float dt) {
        World(dt);
        Draws().clear();
        manager->DrawButtonSlow(glyph, place, 1);
    }

    CPadScorerManager* manager = nullptr;
    float place[2] = {320, 240};
    int saved = 0;
};

// Button prompts ---------------------------------------------------------------

TEST_F(PromptTest, AlternatingGlyphsNeverPassTheFirstFlash) {
    // A new glyph sets the fast prompt up again, so the phase restarts at 0 and gains one 0.05
    // step. It therefore reads 0.05 on all 20 frames instead of adding up.
    for (int frame = 0; frame < 20; ++frame) {
        Fast(frame % 2 ? 40 : 39, 0.05f);
        EXPECT_EQ(manager->fastPrompt->glyphNumber, frame % 2 ? 40 : 39);
        EXPECT_TRUE(manager->fastPrompt->flashing) << frame;
        EXPECT_FLOAT_EQ(manager->fastPrompt->phase, 0.05f);
        // The flash at full strength, the ring fading in.
        const std::vector<sMiniGameDraw> flash = Drawn("flash");
        ASSERT_EQ(flash.size(), 1u) << frame;
        EXPECT_EQ(flash[0].frame, 21);
        EXPECT_EQ(flash[0].colour, 0xFFFFFFFFu);
    }
    // The same glyph every frame goes on through its cycle.
    Fast(40, 0.05f);
    // The loop's last frame, 19, showed glyph 40, so this call is a repeat and the phase adds up:
    // 0.05 + 0.05 = 0.1. That is past 0.0875, half of the 0.175 period, where the first flash
    // ends.
    EXPECT_FLOAT_EQ(manager->fastPrompt->phase, 0.1f);
    EXPECT_FALSE(manager->fastPrompt->flashing);
}

TEST_F(PromptTest, APauseStartsANewCycleWithThePoppedGlyph) {
    // Two frames of 0.06 bring the phase to 0.12, beyond the first flash, so a flash seen later
    // must come from a new cycle.
    for (int i = 0; i < 2; ++i)
        Fast(41, 0.06f);
    EXPECT_FALSE(manager->fastPrompt->flashing);
    // The clock runs 1.2 s with no prompt drawn. The next call then sets the prompt up again,
    // although the glyph is the same.
    for (int i = 0; i < 12; ++i)
        World(0.1f);
    Fast(41, 0.01f);
    const CPadButtonPrompt& p = *manager->fastPrompt;
    EXPECT_TRUE(p.flashing);
    EXPECT_FLOAT_EQ(p.phase, 0.01f);
    ASSERT_EQ(Drawn("flash").size(), 1u);
    const std::vector<sMiniGameDraw> glyph = Drawn("glyph");
    ASSERT_EQ(glyph.size(), 1u);
    EXPECT_EQ(glyph[0].frame, 41);
    // The popped glyph shrinks from 1.28 by 0.08 over the first 0.0875 s. At phase 0.01 that gives
    // about 1.271.
    EXPECT_NEAR(glyph[0].scaleX, 1.28f - 0.08f * 0.01f / 0.0875f, 1e-4);
    EXPECT_GT(glyph[0].scaleX, 1.26f);
    EXPECT_FLOAT_EQ(glyph[0].x, ScaleScreenXForAspect(320));
    EXPECT_FLOAT_EQ(glyph[0].y, 240);
}

TEST_F(PromptTest, PhaseWrapsAtThePeriodWithAPop) {
    Fast(39, 0.05f);
    Fast(39, 0.05f);
    Fast(39, 0.05f);
    // 0.15: in the fade before the end, the flash coming back.
    const std::vector<sMiniGameDraw> fading = Drawn("flash");
    ASSERT_EQ(fading.size(), 1u);
    // At phase 0.15 the flash has come back by 0.0625 / 0.0875, about 0.714, which is an alpha
    // near 182. The tolerance covers the rounding to a byte.
    EXPECT_NEAR(double(fading[0].colour >> 24), (0.15 - 0.0875) / 0.0875 * 255, 1.5);
    Fast(39, 0.05f);
    const CPadButtonPrompt& p = *manager->fastPrompt;
    // Four steps make 0.2, and the wrap takes off one period of 0.175. The remainder of 0.025 is
    // kept rather than dropped to 0, so the pulse holds its rate.
    EXPECT_NEAR(p.phase, 0.025f, 1e-5);
    EXPECT_TRUE(p.flashing);
    const std::vector<sMiniGameDraw> glyph = Drawn("glyph");
    ASSERT_EQ(glyph.size(), 1u);
    // On the wrapping frame the glyph has its full popped size, even though the phase is already
    // 0.025. Shrinking shows from the frames after it.
    EXPECT_FLOAT_EQ(glyph[0].scaleX, 1.28f);
    // A period of 0 or less becomes the fast one at the next wrap.
    manager->fastPrompt->period = 0;
    // With a period of 0 this step is bound to reach the end of the cycle, and the wrap is where
    // the period is replaced.
    Fast(39, 0.05f);
    EXPECT_FLOAT_EQ(manager->fastPrompt->period, 0.175f);
}

TEST_F(PromptTest, TheSlowPromptIsNotRestartedByANewGlyphAlone) {
    // Three steps of 0.1 add up to 0.3 across the change from 39 to 40. While the slow prompt
    // stays on screen it keeps its first glyph, unlike the fast one.
    Slow(39, 0.1f);
    Slow(39, 0.1f);
    Slow(40, 0.1f);
    EXPECT_EQ(manager->slowPrompt->glyphNumber, 39);
    EXPECT_NEAR(manager->slowPrompt->phase, 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(manager->slowPrompt->period, 1.5f);
    // After 1.5 s unshown the next call is a new set-up. It takes glyph 40 and counts the phase
    // from 0 again.
    World(1.5f);
    Slow(40, 0.1f);
    EXPECT_EQ(manager->slowPrompt->glyphNumber, 40);
    EXPECT_NEAR(manager->slowPrompt->phase, 0.1f, 1e-5);
}

TEST_F(PromptTest, WithoutAPadTheKeyNameAndItsDarkCopyReplaceTheGlyph) {
    SetPCPadConnected(0);
    Fast(40, 0.02f);
    const CPadButtonPrompt& p = *manager->fastPrompt;
    // The expected name comes from the same binding lookup, so the test holds whatever key is
    // bound to Jump. It also ties glyph 40 to that action.
    const CName jump = GetActionControlName(0, "Walk", "Jump", "Kb", false, false);
    // c_str() may be null for an empty name, which EXPECT_STREQ would not treat as equal to an
    // empty string.
    EXPECT_STREQ(p.keyText->Text(), jump.c_str() ? jump.c_str() : "");
    EXPECT_TRUE(Drawn("glyph").empty());
    EXPECT_FALSE(Drawn("flash").empty());
    const std::vector<sMiniGameDraw> back = Drawn("keyBack"), key = Drawn("key");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(key.size(), 1u);
    // The copy first, one pixel down and right, black at half opacity.
    size_t backAt = 0, keyAt = 0;
    // Drawn() filters by tag and loses the order between different tags, so the positions are
    // looked up in the full list. The size checks above make both positions unique.
    for (size_t i = 0; i < Draws().size(); ++i) {
        if (std::string(Draws()[i].what) == "keyBack")
            backAt = i;
        if (std::string(Draws()[i].what) == "key")
            keyAt = i;
    }
    EXPECT_LT(backAt, keyAt);
    EXPECT_FLOAT_EQ(back[0].x, key[0].x + 1);
    EXPECT_FLOAT_EQ(back[0].y, key[0].y + 1);
    EXPECT_EQ(back[0].colour, 0x80000000u);
    EXPECT_STREQ(back[0].text, key[0].text);
    EXPECT_FLOAT_EQ(key[0].x, ScaleScreenXForAspect(320));
    // A glyph of no action names no key.
    Fast(12, 0.02f);
    EXPECT_STREQ(manager->fastPrompt->keyText->Text(), "");
}

TEST_F(PromptTest, TheAlarmReachesOnlyTheFastPrompt) {
    Fast(39, 0.02f);
    // The alarm is raised before the slow prompt draws, so that prompt has the chance to pick it
    // up wrongly. It must stay white.
    manager->SetButtonAlarm();
    Slow(40, 0.02f);
    for (const sMiniGameDraw& d : Draws()) {
        // The mask drops the alpha, which changes through the cycle, and leaves the colour to
        // compare.
        if (std::string(d.what) == "flash" || std::string(d.what) == "promptRing") {
            EXPECT_EQ(d.colour & 0xFFFFFFu, 0xFFFFFFu);
        }
    }
    Fast(39, 0.02f);
    ASSERT_FALSE(Drawn("flash").empty());
    for (const sMiniGameDraw& d : Drawn("flash"))
        EXPECT_EQ(d.colour & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Drawn("glyph")[0].glow & 0xFFFFFFu, 0xFF0000u);
    // Its next set-up turns it white again.
    Fast(40, 0.02f);
    EXPECT_EQ(Drawn("flash")[0].colour & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(PromptTest, IndexOutsideTheFourButtonsShowsNothing) {
    // The values are one below the range, the first one past it, and two further out. The cases
    // that follow show that indexes 1 and 3 do draw.
    for (int index : {-1, 4, 7, 100}) {
        Draws().clear();
        ShowMiniGameButtonFast(nullptr, place, index, 1);
        ShowMiniGameButtonSlow(nullptr, place, index, 1);
        EXPECT_TRUE(Draws().empty()) << index;
    }
    ShowMiniGameButtonSlow(nullptr, place, 3, 1);
    // Index 3 gives glyph 41 while index 1 gives 42, so the glyph is not simply a base number plus
    // the index.
    EXPECT_EQ(manager->slowPrompt->glyphNumber, 41);
    ShowMiniGameButtonFast(nullptr, place, 1, 1);
    EXPECT_EQ(manager->fastPrompt->glyphNumber, 42);
}

TEST_F(PromptTest, TheManagersEndSetsNoPressGame) {
    GetMiniGameVars().PressGameType = 1;
    CPadScorerManager::DestroyInstance();
    EXPECT_EQ(GetMiniGameVars().PressGameType, -1);
    // PeekInstance reports the manager without making one, where GetInstance would create it and
    // hide the result.
    EXPECT_EQ(CPadScorerManager::PeekInstance(), nullptr);
    // A manager has to exist again here, or the check after ShutdownScorerSystem would pass
    // without proving anything.
    manager = CPadScorerManager::GetInstance();
    ShutdownScorerSystem();
    EXPECT_EQ(CPadScorerManager::PeekInstance(), nullptr);
    ASSERT_TRUE(InitScorerSystem());
    // The layer pointer was taken before the shutdown, so it is fetched again from the restarted
    // system before TearDown runs.
    layer = GetScorerLayer(0);
}

// Stick prompt -----------------------------------------------------------------

struct StickTest : PromptTest {
    CStickDirectionRender& S() { return *manager->stickPrompt; }
    // Places the demonstration stick at x, y. With the default speed of 0 it stays there while the
    // clock moves. The prompt number is written directly, so the next call for that number counts
    // as a repeat, not a change.
    void Start(int prompt, float x, float y, float speed = 0) {
        const float centre[2] = {300, 200};
        S().Init(centre, x, y, false, speed);
        S().prompt = prompt;
    }
};

TEST_F(StickTest, APromptChangeAnswersTrueThenItsOwnTest) {
    // The flag is the answer for a prompt that was already running. In the direction rows it is
    // false when the stick stands at the prompted end, as down with y 1, and true when it does
    // not, as down with y 0.5.
    const struct {
        int prompt;
        float x, y;
        bool same;
    } cases[] = {
        {CStickDirectionRender::PROMPT_DOWN, 0, 1, false},   {CStickDirectionRender::PROMPT_DOWN, 0, 0.5f, true},
        {CStickDirectionRender::PROMPT_UP, 0, -1, false},    {CStickDirectionRender::PROMPT_UP, 0, 0, true},
        {CStickDirectionRender::PROMPT_LEFT, -1, 0, false},  {CStickDirectionRender::PROMPT_LEFT, 1, 0, true},
        {CStickDirectionRender::PROMPT_RIGHT, 1, 0, false},  {CStickDirectionRender::PROMPT_RIGHT, -1, 0, true},
        {CStickDirectionRender::PROMPT_CENTRE, 0, 0, false}, {CStickDirectionRender::PROMPT_CENTRE, 0, 0.2f, true},
        {CStickDirectionRender::PROMPT_TURN_POSITIVE, 0, 0, false},
    };
    // A case is run twice. First another prompt number is in place, 6 or else 0, so the call is a
    // change; then the case's own number is there and the stick decides the answer.
    for (const auto& c : cases) {
        // From another prompt: true whatever the stick does.
        Start(c.prompt == 6 ? 0 : 6, c.x, c.y);
        EXPECT_TRUE(S().Prompt(c.prompt)) << c.prompt;
        Start(c.prompt, c.x, c.y);
        EXPECT_EQ(S().Prompt(c.prompt), c.same) << c.prompt << " " << c.x << " " << c.y;
    }
}

TEST_F(StickTest, FlashesDrawOnlyAtFullAlphaWhileTheirClocksAdvance) {
    Start(CStickDirectionRender::PROMPT_UP, 0, 0, 1);
    World(0.5f);
    // At half alpha the prompt starts its flash clock and draws the arrow, but not the flash.
    S().alpha = 0.5f;
    S().PromptUp();
    const float now = GetWorldTimer()->GetTime();
    EXPECT_FLOAT_EQ(S().flashStart[1], now);
    EXPECT_TRUE(Drawn("flash").empty());
    EXPECT_EQ(Drawn("arrow").size(), 1u);
    World(0.1f);
    Draws().clear();
    S().alpha = 1;
    S().PromptUp();
    // Still the flash begun while dim; up's side is below the centre.
    const std::vector<sMiniGameDraw> flash = Drawn("flash");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_FLOAT_EQ(S().flashStart[1], now);
    // The flash lasts 0.3 s and is 0.1 s old, so a third has passed. Its y is 200 + 48.33 * 0.9 =
    // 243.5, its scale 1.38 and its alpha 170. The arrow checked below stays at 240.5.
    const float p = 0.1f / 0.3f;
    EXPECT_NEAR(flash[0].y, 200 + (45 + 10 * p) * 0.9f, 1e-3);
    EXPECT_NEAR(flash[0].scaleX, 1.08f + p * 0.9f, 1e-4);
    EXPECT_EQ(flash[0].rotate, 2);
    EXPECT_NEAR(double(flash[0].colour >> 24), 255 - p * 255, 1.5);
    const std::vector<sMiniGameDraw> arrow = Drawn("arrow");
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_FLOAT_EQ(arrow[0].x, 300);
    EXPECT_FLOAT_EQ(arrow[0].y, 200 + 45 * 0.9f);
}

TEST_F(StickTest, PadIconAndStickNeedPCPadConnectedOne) {
    // The value 2 tells the two conditions apart. The pad picture needs exactly 1, while the
    // arrow's wider distance needs any value but 0: x is 259.5 for 1 and 2, and 277.5 for 0.
    for (int pad : {0, 1, 2}) {
        SetPCPadConnected(pad);
        Start(CStickDirectionRender::PROMPT_LEFT, 0, 0, 1);
        World(0.05f);
        Draws().clear();
        S().PromptLeft();
        EXPECT_EQ(Drawn("pad").size(), pad == 1 ? 1u : 0u) << pad;
        EXPECT_EQ(Drawn("stick").size(), pad == 1 ? 1u : 0u) << pad;
        EXPECT_EQ(Drawn("cap").size(), pad == 1 ? 1u : 0u) << pad;
        ASSERT_EQ(Drawn("arrow").size(), 1u);
        // Nearer the centre without a pad.
        EXPECT_FLOAT_EQ(Drawn("arrow")[0].x, 300 - (pad ? 45 : 25) * 0.9f) << pad;
        EXPECT_EQ(Drawn("arrow")[0].rotate, 3);
    }
}

TEST_F(StickTest, CentrePromptOnlyBringsTheDemonstrationBack) {
    Start(CStickDirectionRender::PROMPT_CENTRE, 0.5f, -0.3f, 2);
    World(0.1f);
    Draws().clear();
    EXPECT_TRUE(S().PromptCentre());
    // At speed 2, a 0.1 s frame moves both axes 0.2 towards the centre: 0.5 to 0.3 and -0.3 to
    // -0.1.
    EXPECT_NEAR(S().x, 0.3f, 1e-5);
    EXPECT_NEAR(S().y, -0.1f, 1e-5);
    EXPECT_TRUE(Drawn("arrow").empty());
    EXPECT_TRUE(Drawn("turn").empty());
    World(0.1f);
    S().PromptCentre();
    // A full step from -0.1 would overshoot to 0.1. The axis stops at 0 while x goes on to 0.1.
    EXPECT_FLOAT_EQ(S().y, 0);
    EXPECT_NEAR(S().x, 0.1f, 1e-5);
    // The moving value stops at its end.
    Start(CStickDirectionRender::PROMPT_DOWN, 0.5f, -0.9f, 2);
    World(0.1f);
    S().PromptDown();
    // A step from -0.9 would give -1.1 and is held at -1. The other axis returns towards 0 in the
    // same frame.
    EXPECT_FLOAT_EQ(S().y, -1);
    EXPECT_NEAR(S().x, 0.3f, 1e-5);
}

TEST_F(StickTest, TheRealStickComesFromTheWalkActions) {
    cInputAction* right = FindAction("Walk", "StrafeTurnRight");
    cInputAction* forward = FindAction("Walk", "Forward");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(forward, nullptr);
    right->current[0] = 0.5f;
    forward->current[0] = 1;
    const float centre[2] = {300, 200};
    // The speed of 5 would move a demonstration by 0.5 in this frame. With the real stick in use
    // the values come straight from the actions, and Forward arrives as a negative y.
    S().Init(centre, 0, 0, true, 5);
    World(0.1f);
    S().PromptUp();
    // The actions are shared with other tests, so they are cleared before the checks.
    right->ClearValues();
    forward->ClearValues();
    EXPECT_FLOAT_EQ(S().x, 0.5f);
    EXPECT_FLOAT_EQ(S().y, -1);
}

TEST_F(StickTest, TheManagerSetsUpAfterASecondAndFollowsThePlace) {
    const float a[2] = {100, 100}, b[2] = {150, 120};
    manager->ShowStickRight(a, false, 0);
    EXPECT_EQ(S().prompt, CStickDirectionRender::PROMPT_RIGHT);
    // A marker that a set-up would wipe. With speed 0 nothing else moves it, so 0.7 after the next
    // call shows that the manager changed just the centre.
    S().x = 0.7f;
    World(0.5f);
    manager->ShowStickRight(b, false, 0);
    EXPECT_FLOAT_EQ(S().centre[0], 150);
    EXPECT_FLOAT_EQ(S().centre[1], 120);
    EXPECT_FLOAT_EQ(S().x, 0.7f);
    // Now more than a second passes between two calls. The set-up runs again, clears the marker
    // and takes the new real-stick flag.
    World(1.2f);
    manager->ShowStickRight(b, true, 0);
    EXPECT_FLOAT_EQ(S().x, 0);
    EXPECT_TRUE(S().useRealStick);
    manager->SetStickAlpha(0.25f);
    EXPECT_FLOAT_EQ(S().alpha, 0.25f);
    S().y = 0.4f;
    float x = -1, y = -1;
    manager->GetStickValues(&x, &y);
    EXPECT_FLOAT_EQ(y, 0.4f);
    // A turn after a pause runs the centre prompt before its set-up.
    World(1.5f);
    manager->ShowStickTurnNegative(a, false, 1);
    EXPECT_EQ(S().prompt, CStickDirectionRender::PROMPT_TURN_NEGATIVE);
    EXPECT_EQ(Drawn("turn").size(), 2u);
}

TEST_F(StickTest, TurnStickItemFollowsItsStatus) {
    cScorerItem* item = layer->NewItem("Turn", "TurnStick", true, true);
    ASSERT_NE(dynamic_cast<cTurnStickScorer*>(item), nullptr);
    // A marker prompt: with status 0 the item must neither draw nor touch the shared stick prompt.
    S().prompt = CStickDirectionRender::PROMPT_UP;
    GetMiniGameVars().TurnStickScorerStatus = 0;
    Draws().clear();
    item->Render(0);
    EXPECT_EQ(S().prompt, CStickDirectionRender::PROMPT_UP);
    EXPECT_TRUE(Draws().empty());
    float ax = 0, ay = 0;
    TurnStickPos.GetPos(&ax, &ay);
    // The size of the status does not matter, just its sign: 3 gives prompt 4 and -7 gives prompt
    // 5.
    for (int status : {3, -7}) {
        GetMiniGameVars().TurnStickScorerStatus = status;
        World(0.05f);
        item->Render(0);
        EXPECT_EQ(S().prompt, status > 0 ? 4 : 5);
        EXPECT_FLOAT_EQ(S().centre[0], ax);
        EXPECT_FLOAT_EQ(S().centre[1], ay);
        EXPECT_FLOAT_EQ(S().speed, 9.0f);
        EXPECT_FALSE(S().useRealStick);
    }
}

TEST_F(StickTest, CapCornersTiltWithTheStick) {
    // The tilt is 0.6283 radians, about 36 degrees. A corner that rests at 58 * 0.5 = 29 moves to
    // about 33.7 on the side the stick leans to and to about 13.2 on the other. The axis that is
    // not pushed keeps 29.
    const float c = std::cos(0.6283f), s = std::sin(0.6283f);
    const struct {
        float x, y;
        float right, bottom; // the corner (0.5, 0.5) on the screen
    } cases[] = {
        {0, 0, 29, 29},
        {1, 0, 58 * (0.5f * c + 0.3f * s), 29},
        {-1, 0, 58 * (0.5f * c - 0.3f * s), 29},
        {0, 1, 29, 58 * (0.5f * c + 0.3f * s)},
        {0, -1, 29, 58 * (0.5f * c - 0.3f * s)},
    };
    for (const auto& k : cases) {
        V3D corners[4];
        CStickDirectionRender::CapCorners(k.x, k.y, corners);
        EXPECT_NEAR(corners[2].x, k.right, 1e-3) << k.x << " " << k.y;
        EXPECT_NEAR(corners[2].y, k.bottom, 1e-3) << k.x << " " << k.y;
    }
    // The drawn cap is those corners at the centre.
    Start(CStickDirectionRender::PROMPT_CENTRE, 1, 0, 0);
    World(0.05f);
    Draws().clear();
    S().PromptCentre();
    const std::vector<sMiniGameDraw> cap = Drawn("cap");
    ASSERT_EQ(cap.size(), 1u);
    // With speed 0 the centre prompt leaves x at 1, so the drawn cap must have the same tilted
    // corner as the table's second case.
    EXPECT_NEAR(cap[0].corners[1].x, 58 * (0.5f * c + 0.3f * s), 1e-3);
    EXPECT_FLOAT_EQ(cap[0].x, 300);
    const std::vector<sMiniGameDraw> base = Drawn("stick");
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].colour, 0xFF000000u | 223u << 16 | 223u << 8 | 223u);
}

} // namespace
