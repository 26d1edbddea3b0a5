// The struggles that scrub a character's animation: mashing and holding one
// button, the two stick games with the linked web, and the synchronised
// button game, on a walking character of a test world.
#include "../HudFixture.h"

#include "AI/AIWorldManagers.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "Global/Math/Random.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/minigames/ButtonGames.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PressGame.h"
#include "hud/minigames/StickGames.h"
#include "hud/minigames/SyncGame.h"

#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace scrub_test {

// A web: a living entity that records the nodes hidden on it.
class Web : public cWithLifeEntity {
public:
    Web(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {}
    int SetNodeVisibleByName(const char* node, bool on) override {
        if (!on)
            hidden.push_back(node);
        return 1;
    }
    std::vector<std::string> hidden;
};
const uint32_t kWebHash = EntityTypeHash("ScrubTestWeb");

struct Heard {
    std::vector<int32_t> ints;
};
std::vector<Heard>& Calls() {
    static std::vector<Heard> calls;
    return calls;
}
// Integers are read until a read yields something other than the four bytes of one, so any number
// of arguments is taken. The first is the one the tests look at: 1 for a win, 0 otherwise.
void Record(cAbstractFile* args) {
    Heard h;
    int32_t v = 0;
    while (args->ReadInt32(&v) == 4)
        h.ints.push_back(v);
    Calls().push_back(h);
}

struct ScrubTest : HudFixture {
    // Order matters here: the entity classes are registered before the world is asked to create
    // them, and the action class exists with its actions before SetActClass names it.
    void SetUp() override {
        HudFixture::SetUp();
        SRand(77);
        Calls().clear();
        savedPad = GetPCPadConnected();
        SetPCPadConnected(1);
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        // The static initialiser registers the web class once for the whole program, although a
        // new world is made for each test.
        static bool webClass = cWorld::RegisterEntityClass(
            kWebHash, [](const char* n, float x, float y, float z) -> cEntity* { return new Web(n, x, y, z); });
        (void)webClass;
        cActClass* k = RegisterActClass("Struggler");
        k->DefAction = k->CreateAction("Relax");
        for (const char* a :
             {"StruggleWin", "Struggle", "StruggleFail", "StruggleRelax", "DuckWalk", "Pull", "Push", "PullEnd",
              "PushEnd", "Won", "Lost", "Dance", "Other", "DanceFail", "DanceWin", "GripPostLoop"})
            k->CreateAction(a);
        // Next hands out the actions one after another, starting from null and ending at null. All
        // get 2 s at 25 frames a second, which is 50 frames: progress 0.5 is second 1, and frame
        // 25 is the same place.
        for (cActionMove* a = nullptr; (a = Next(k, a));) {
            a->AnmTotalTime = 2.0f;
            a->AnmFPS = 25.0f;
            a->isLoop = true;
        }
        hero = Walker("Hero");
        web = static_cast<Web*>(world->CreateEntity("HeroWeb", 0, 0, 0, kWebHash));
        web->SetActClass("Struggler");
        ClearActions();
    }
    // The item is destroyed first, while the world and its entities are still there. The games
    // keep state outside the items, in statics and shared structures, so destroying the item is
    // not enough and that state is reset here. The action classes go after the world whose
    // entities use them.
    void TearDown() override {
        game.reset();
        ClearActions();
        StickGameFinishCallback().Clear();
        GetMiniGameVars().StickGameAActive = GetMiniGameVars().StickGameBActive = 0;
        GetSyncGameState().enabled = false;
        CSynchronizedGameScorer().Reset();
        // The reset keeps what a level sets once; a test starts from none.
        GetSyncGameState().offset = 0;
        GetSyncGameState().lastFrame = 0;
        GetSyncGameState().segments.Clear();
        CPressAccumulationScorer().Stop();
        CPressMantainScorer().Stop();
        ResetMiniGameState();
        GetButtonGameVars() = ButtonGameVars();
        CPadScorerManager::DestroyInstance();
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        SetPCPadConnected(savedPad);
        HudFixture::TearDown();
    }
    // The scan returns the action following the given one, the first for null, and null after the
    // last. The list has to match the names created in SetUp; an action missing from it would not
    // get its length and frame rate.
    static cActionMove* Next(cActClass* k, cActionMove* after) {
        static const char* names[] = {"Relax", "StruggleWin", "Struggle",  "StruggleFail", "StruggleRelax", "DuckWalk",
                                      "Pull",  "Push",        "PullEnd",   "PushEnd",      "Won",           "Lost",
                                      "Dance", "Other",       "DanceFail", "DanceWin",     "GripPostLoop"};
        bool take = after == nullptr;
        for (const char* n : names) {
            cActionMove* a = k->FindAction(n);
            if (take)
                return a;
            take = a == after;
        }
        return nullptr;
    }
    cWalkCharEntity* Walker(const char* name) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 0, 100, 0, EntityType::WalkChar));
        w->SetActClass("Struggler");
        return w;
    }
    // Presses are levels, not events: what Press writes stays held over the following frames until
    // it is cleared here or written again as 0, so a second press of the same button needs a
    // release first.
    static void ClearActions() {
        for (int s : {ACTIONSET_WALK, ACTIONSET_INACTIVE})
            if (cInputActionSet* set = GetActionSet(s))
                for (int i = 0; i < set->count; ++i)
                    set->actions[i].current[0] = 0;
    }
    static void Press(const char* action, float v = 1, const char* set = "Walk") {
        cInputAction* a = FindAction(set, action);
        ASSERT_NE(a, nullptr) << action;
        a->current[0] = v;
    }
    // This moves the layer's clock and renders the game. The controllers' own Update is not called
    // here, so a test that wants an animation to run on by itself has to call it.
    void Frame(float dt) {
        layer->step = dt;
        layer->time += dt;
        game->Render(0);
    }
    cActCtrl* Ctrl(cEntity* e) const { return GetEntityActCtrl(e); }
    std::string Action(cEntity* e) const { return Ctrl(e)->GetChannelActionName(0); }
    static int Text(cScorerItem* item, const char* name, const char* value) {
        return item->SetProperty(name, true, &value, nullptr, nullptr);
    }
    // The value goes in both as a double and as a truncated integer, so one helper serves
    // properties of either kind: 0.1 arrives as 0.1 and as 0.
    static int Number(cScorerItem* item, const char* name, double value) {
        int i = int(value);
        return item->SetProperty(name, true, nullptr, &value, &i);
    }
    static void Enable(cScorerItem* item, bool on) { item->AccessBool("Enable", &on, true); }
    static bool Enabled(cScorerItem* item) {
        bool on = false;
        item->AccessBool("Enable", &on, false);
        return on;
    }

    // A script machine for one test; the hooks it installs go with it, as
    // the other tests of this program run without one.
    lua_State* StartLua() {
        savedHooks = ScriptHooks();
        LuaStart();
        return GetLuaState();
    }
    // The hooks are restored after the machine is closed, so that later tests do not call into it.
    void CloseLua() {
        LuaClose();
        ScriptHooks() = savedHooks;
    }

    sScriptHooks savedHooks;
    cWorld* world = nullptr;
    cWalkCharEntity* hero = nullptr;
    Web* web = nullptr;
    std::unique_ptr<cScorerItem> game;
    int savedPad = 0;
};

// ---- mashing --------------------------------------------------------------------------

struct MashTest : ScrubTest {
    CPressAccumulationScorer* Mash() { return static_cast<CPressAccumulationScorer*>(game.get()); }
    // The properties are written before the item is enabled, since enabling acts on them at once:
    // with energy 0 the relax animation is already playing before the first frame.
    void StartMash(float energy) {
        game.reset(new CPressAccumulationScorer);
        Text(game.get(), "EntityName", "Hero");
        Text(game.get(), "WinAnm", "StruggleWin");
        Text(game.get(), "FailAnm", "StruggleFail");
        Text(game.get(), "RelaxAnm", "StruggleRelax");
        Number(game.get(), "EnergyLeft", energy);
        Number(game.get(), "Acceleration", 4);
        Number(game.get(), "Frecuency", 0.1);
        Enable(game.get(), true);
    }
};

// The cut is at the first "Win", not the last: "HoldWinWin" gives "Hold". A name without it is
// kept whole, and "Win" itself leaves an empty name. The result is static, so an item that is
// never enabled is enough to produce it.
TEST_F(MashTest, WinAnmCutBeforeItsFirstWinIsTheStruggleScrubbedByTheProgress) {
    const struct {
        const char* win;
        const char* progress;
    } cases[] = {{"StruggleWin", "Struggle"}, {"HoldWinWin", "Hold"}, {"Finish", "Finish"}, {"Win", ""}};
    CPressAccumulationScorer item;
    for (const auto& c : cases) {
        Text(&item, "WinAnm", c.win);
        EXPECT_EQ(CPressAccumulationScorer::ProgressAnm, c.progress) << c.win;
    }
    // Write-only: a read finds nothing.
    const char* read = nullptr;
    EXPECT_EQ(item.SetProperty("WinAnm", false, &read, nullptr, nullptr), 0);
    double n = 0;
    EXPECT_EQ(item.SetProperty("EnergyLeft", false, nullptr, &n, nullptr), 0);
}

TEST_F(MashTest, NoEnergyLeftReleasesAtOnceAndTheAreaButtonWins) {
    StartMash(0);
    EXPECT_EQ(Action(hero), "StruggleRelax");
    EXPECT_STREQ(Ctrl(hero)->GetDefLoopName(), "StruggleRelax");
    Frame(0.02f);
    EXPECT_EQ(CPressAccumulationScorer::GameState, CPressAccumulationScorer::STATE_RELEASING);
    Press("AreaAttack");
    Frame(0.02f);
    EXPECT_EQ(CPressAccumulationScorer::GameState, CPressAccumulationScorer::STATE_RESOLVING);
    EXPECT_EQ(Mash()->won, 1);
    EXPECT_EQ(Action(hero), "StruggleWin");
    // A scrubbed controller is held with restartPending set, so false here means the win animation
    // runs by itself; the default loop is Relax again instead of the struggle's own.
    EXPECT_FALSE(Ctrl(hero)->restartPending);
    EXPECT_STREQ(Ctrl(hero)->GetDefLoopName(), "Relax");
    ASSERT_NE(Mash()->effects, nullptr);
    // Once the win animation is over the game stops, leaving the character be.
    Ctrl(hero)->PlayAction("Relax", true, 0);
    Frame(0.02f);
    EXPECT_FALSE(Enabled(game.get()));
    EXPECT_EQ(Action(hero), "Relax");
    EXPECT_EQ(CPressAccumulationScorer::EntityName, "");
}

TEST_F(MashTest, APressEvery0_2sRisesForFrecuencyThenFallsAndNeverRestsAt0) {
    StartMash(0.9f);
    CPressAccumulationScorer::Acceleration = 1;
    CPressAccumulationScorer::Progress = 0.5f;
    std::vector<float> velocity;
    for (int f = 0; f < 100; ++f) {
        // Ten frames of 0.02 s make the 0.2 s between presses. The button is written as 0 in the
        // other nine, so that each press follows a release.
        Press("DirectionalAttack", f % 10 == 0 ? 1 : 0);
        Frame(0.02f);
        velocity.push_back(Mash()->velocity);
    }
    // Pushed up for 0.1 s after each press, then reversed and pulled down.
    for (int press = 1; press < 9; ++press) {
        const size_t at = size_t(press) * 10;
        // Frecuency is 0.1 s, or five frames: frames 1 and 4 after a press lie in the rise, frames
        // 6 and 9 in the fall. The first and the last press of the run are left out.
        EXPECT_GT(velocity[at + 4], velocity[at + 1]) << press;
        EXPECT_LT(velocity[at + 9], velocity[at + 6]) << press;
        EXPECT_LT(velocity[at + 6], 0) << press;
    }
    EXPECT_LT(CPressAccumulationScorer::Progress, 0.5f);
    // At the bottom the progress is kicked back up, never resting at 0.
    CPressAccumulationScorer::Acceleration = 4;
    ClearActions();
    float before = 1;
    int kicks = 0;
    for (int f = 0; f < 200; ++f) {
        Frame(0.02f);
        const float now = CPressAccumulationScorer::Progress;
        // One frame at or below 0 is allowed, two in a row are not. A kick is counted when the
        // progress rises and lands between 0.009 and 0.03.
        ASSERT_FALSE(before <= 0 && now <= 0) << f;
        kicks += now > before && now >= 0.009f && now <= 0.03f;
        before = now;
    }
    EXPECT_GT(kicks, 0);
}

TEST_F(MashTest, TheProgressScrubsTheStruggleAndHoldsTheController) {
    StartMash(0.9f);
    CPressAccumulationScorer::Progress = 0.5f;
    // Without acceleration, and with a step of a tenth of a millisecond, the progress stays close
    // to the 0.5 written above, so the animation should stand at about 1 s of its 2 s.
    CPressAccumulationScorer::Acceleration = 0;
    CPressAccumulationScorer::Frecuency = 10;
    Frame(0.0001f);
    EXPECT_EQ(Action(hero), "Struggle");
    EXPECT_TRUE(Ctrl(hero)->restartPending);
    EXPECT_NEAR(Ctrl(hero)->GetChannel(0)->time, 2.0f * CPressAccumulationScorer::Progress, 1e-3f);
    // A held controller does not move its channels by itself.
    const float t = Ctrl(hero)->GetChannel(0)->time;
    Ctrl(hero)->Update(0.5f);
    EXPECT_FLOAT_EQ(Ctrl(hero)->GetChannel(0)->time, t);
    // Near 0 the relax animation runs free again.
    CPressAccumulationScorer::Progress = 0.02f;
    Frame(0.0001f);
    EXPECT_EQ(Action(hero), "StruggleRelax");
    EXPECT_FALSE(Ctrl(hero)->restartPending);
}

TEST_F(MashTest, AbortButtonsEndWithTheFailAnimationUnlessWon) {
    for (const char* button : {"RangedAttack", "Grip"}) {
        StartMash(0.9f);
        Press(button);
        Frame(0.02f);
        EXPECT_FALSE(Enabled(game.get())) << button;
        EXPECT_EQ(Action(hero), "StruggleFail") << button;
        EXPECT_STREQ(Ctrl(hero)->GetDefLoopName(), "Relax");
        // The button is released and the fail animation replaced before the next round, which
        // would otherwise start with an abort button down.
        ClearActions();
        Ctrl(hero)->PlayAction("Relax", true, 0);
    }
    // A character gone stops the game on the next frame.
    StartMash(0.9f);
    world->FindEntity("Hero")->Delete();
    world->Update(0.02f);
    Frame(0.02f);
    EXPECT_FALSE(Enabled(game.get()));
}

// ---- holding --------------------------------------------------------------------------

struct HoldTest : ScrubTest {
    // The default win time of 100 s lies beyond the length of these runs, so a test that gives
    // none does not win by holding on. Progress is checked against the energy of 0.5 once
    // FirstCheckTime, 1 s, is over.
    void StartHold(float failTime, float winTime = 100) {
        game.reset(new CPressMantainScorer);
        Text(game.get(), "EntityName", "Hero");
        Text(game.get(), "WinAnm", "Won");
        Text(game.get(), "FailAnm", "Lost");
        Text(game.get(), "RelaxAnm", "StruggleRelax");
        Number(game.get(), "EnergyLeft", 0.5);
        Number(game.get(), "Acceleration", 4);
        Number(game.get(), "Frecuency", 0.1);
        Number(game.get(), "FirstCheckTime", 1);
        Number(game.get(), "WinTime", winTime);
        Number(game.get(), "FailTime", failTime);
        Enable(game.get(), true);
    }
};

TEST_F(HoldTest, NoPressesFailAfterTheFailTimeBelowTheEnergy) {
    GetButtonGameVars().PressMantainFailTimeBonus = 2;
    StartHold(3);
    // The bonus joins the written fail time.
    EXPECT_FLOAT_EQ(CPressMantainScorer::FailTime, 5);
    GetButtonGameVars().PressMantainFailTimeBonus = 0;
    CPressMantainScorer::FailTime = 3;
    Frame(0.5f);
    EXPECT_GT(CPressAccumulationScorer::Progress, 0.5f);
    EXPECT_LT(CPressAccumulationScorer::Progress, 0.531f);
    float failedAt = -1;
    // The loop ends on the first resolving frame, when failedAt leaves -1, and gives up after 300
    // frames, or 6 s. The earliest failure is 1 s of warm-up plus 3 s of fail time, hence the
    // range from 4 to 4.5.
    for (int f = 0; f < 300 && failedAt < 0; ++f) {
        Frame(0.02f);
        if (CPressAccumulationScorer::GameState == CPressAccumulationScorer::STATE_RESOLVING)
            failedAt = CPressMantainScorer::Elapsed;
    }
    // Three seconds after the progress fell below the energy past the warm-up.
    EXPECT_GT(failedAt, 4.0f);
    EXPECT_LT(failedAt, 4.5f);
    // Down at the bottom, kicked back up whenever it reaches 0.
    EXPECT_GT(CPressAccumulationScorer::Progress, 0.0f);
    EXPECT_LE(CPressAccumulationScorer::Progress, 0.031f);
    EXPECT_EQ(Action(hero), "Lost");
    EXPECT_FLOAT_EQ(GetButtonGameVars().PressMantainFailTimeBonus, 0);
    // The end animation over, the game stops with the duck walk.
    Ctrl(hero)->PlayAction("Relax", true, 0);
    Frame(0.02f);
    EXPECT_FALSE(Enabled(game.get()));
    EXPECT_EQ(Action(hero), "DuckWalk");
    EXPECT_FLOAT_EQ(CPressMantainScorer::TimeToPushArea, -1);
}

TEST_F(HoldTest, AWinCarriesItsRemainingFailTimeIntoTheNextGame) {
    // A win time of 0, a progress above the energy and an elapsed time past the first check make
    // the next frame a win. None of the 1.5 s of fail time is used up, so all of it becomes the
    // bonus, and 3 + 1.5 gives the 4.5 s at the end.
    StartHold(1.5f, 0);
    CPressAccumulationScorer::Progress = 0.9f;
    CPressMantainScorer::Elapsed = 2;
    CPressAccumulationScorer::Acceleration = 0;
    Frame(0.02f);
    EXPECT_EQ(Action(hero), "Won");
    EXPECT_FLOAT_EQ(GetButtonGameVars().PressMantainFailTimeBonus, 1.5f);
    // The bonus is held in the button game variables and not in the item, so it outlives both the
    // stop and the replacement.
    Enable(game.get(), false);
    StartHold(3);
    EXPECT_FLOAT_EQ(CPressMantainScorer::FailTime, 4.5f);
}

TEST_F(HoldTest, TheAreaWindowCallsTheAllyOnceAndOnlyWhenOpen) {
    lua_State* L = StartLua();
    ASSERT_EQ(luaL_dostring(L, "Ally = { calls = 0 } function Ally.Call(n) Ally.calls = Ally.calls + n end"), 0);
    auto calls = [&] {
        luaL_dostring(L, "return Ally.calls");
        const int n = int(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return n;
    };
    GetButtonGameVars().TarrinCall = "Ally.Call";
    // Ignored while IgnoreAreaPress holds: no window, no area prompt.
    StartHold(100);
    Number(game.get(), "TimeToPushArea", 1.5);
    EXPECT_FLOAT_EQ(CPressMantainScorer::TimeToPushArea, -1);
    GetButtonGameVars().IgnoreAreaPress = false;
    Number(game.get(), "TimeToPushArea", 1.5);
    Number(game.get(), "TimeLimitToPushArea", 2.0);
    Press("AreaAttack");
    for (int f = 0; f < 120; ++f) {
        MiniGameAreaPromptShown = false;
        Frame(0.02f);
        // The window is read after the frame, so a frame that closes it, leaving TimeToPushArea at
        // -1, must not have shown the prompt. The flag is cleared beforehand so that it tells of
        // this frame alone.
        EXPECT_EQ(MiniGameAreaPromptShown,
                  CPressMantainScorer::TimeToPushArea >= 0 && CPressMantainScorer::Elapsed >= 1.5f)
            << f;
        if (CPressMantainScorer::Elapsed < 1.5f) {
            EXPECT_EQ(calls(), 0);
        }
    }
    EXPECT_EQ(calls(), 1);
    EXPECT_FLOAT_EQ(CPressMantainScorer::TimeToPushArea, -1);
    CloseLua();
}

// Both games work on static values, so the test makes sure that an item answers Enable for its own
// game and not for whichever one is running.
TEST_F(HoldTest, EnableReadsEachGameAloneAndTheStopsAndResetClearThem) {
    CPressAccumulationScorer mash;
    CPressMantainScorer hold;
    Text(&mash, "EntityName", "Hero");
    Enable(&mash, true);
    EXPECT_TRUE(Enabled(&mash));
    EXPECT_FALSE(Enabled(&hold));
    Enable(&mash, false);
    Enable(&hold, true);
    EXPECT_FALSE(Enabled(&mash));
    EXPECT_TRUE(Enabled(&hold));
    Enable(&hold, false);

    // The HUD's stop-all stops both by name.
    auto* m =
        static_cast<CPressAccumulationScorer*>(layer->NewItem("AccumulationGame", "AccumulationGame", true, true));
    auto* h = static_cast<CPressMantainScorer*>(layer->NewItem("MantainGame", "MantainGame", true, true));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(h, nullptr);
    Enable(m, true);
    Enable(h, true);
    layer->StopMiniGames();
    EXPECT_FALSE(Enabled(m));
    EXPECT_FALSE(Enabled(h));

    // The statistics manager's reset puts the holding game's values back.
    CPressMantainScorer::running = true;
    CPressMantainScorer::Elapsed = CPressMantainScorer::FirstCheckTime = 3;
    CPressMantainScorer::FailTime = CPressMantainScorer::WinTime = 3;
    CPressMantainScorer::TimeToPushArea = CPressMantainScorer::TimeLimitToPushArea = 3;
    InstallMiniGameResets();
    InstallMiniGameResets();
    RunAIStatsResetHooks(AI_STATS_RESET_MINIGAMES);
    EXPECT_FALSE(CPressMantainScorer::running);
    for (float v : {CPressMantainScorer::Elapsed, CPressMantainScorer::FirstCheckTime, CPressMantainScorer::FailTime,
                    CPressMantainScorer::WinTime})
        EXPECT_EQ(v, 0);
    // The push times return to -1 rather than 0: a value from 0 up counts as a set window, so 0
    // would mean one open from the start.
    EXPECT_EQ(CPressMantainScorer::TimeToPushArea, -1);
    EXPECT_EQ(CPressMantainScorer::TimeLimitToPushArea, -1);
}

// ---- stick games ----------------------------------------------------------------------

struct StickGameTest : ScrubTest {
    sStickGameState& S = GetStickGameState();
    // The fixture takes ownership of the item. "active" is written last because activation picks
    // up what was set before it, such as the length of animation1, which the first game A test
    // finds to be 2 s.
    void SetUpGame(CStickGameScorer* item) {
        game.reset(item);
        Text(item, "entityName", "Hero");
        Text(item, "relaxAnimation", "Relax");
        Text(item, "animation1", "Pull");
        Text(item, "animation2", "Push");
        Text(item, "animation1End", "PullEnd");
        Text(item, "animation2End", "PushEnd");
        Text(item, "winAnimation", "Won");
        Text(item, "loseAnimation", "Lost");
        Number(item, "iterations", 2);
        Number(item, "timeLeft", 30);
        Number(item, "anim1Speed", 4);
        Number(item, "anim2Speed", 4);
        Number(item, "animSpeed", 4);
        Number(item, "returnToRelaxSpeed", 2);
        StickGameFinishCallback().SetNative(&Record);
        bool on = true;
        item->AccessBool("active", &on, true);
    }
};

TEST_F(StickGameTest, GameAGripLosesInTheSameFrameAndATimeOutWithALoseAnimationTurnsIntoAWin) {
    SetUpGame(new CStickGameScorerA);
    EXPECT_FLOAT_EQ(S.anim1Length, 2);
    EXPECT_EQ(GetStickGameEntity(), hero);
    Press("Grip");
    Frame(0.02f);
    // Grip takes away the remaining 30 s in one go, in the game's state and in the shared timer,
    // and the loss follows in the same frame.
    EXPECT_FLOAT_EQ(S.timeLeft, 0);
    EXPECT_FLOAT_EQ(StickGameSharedTimer(), 0);
    // The lose animation zeroes the iterations: the callback hears the loss ...
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].ints[0], 0);
    EXPECT_EQ(Action(hero), "Lost");
    EXPECT_EQ(S.iterations, 0u);
    // ... and, the item still active, the next frame reports a win.
    StickGameFinishCallback().SetNative(&Record);
    Frame(0.02f);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].ints[0], 1);
}

TEST_F(StickGameTest, GameAPullsToTheEndOncePerPhaseAndCountsEachFinishedPull) {
    auto* a = new CStickGameScorerA;
    SetUpGame(a);
    Ctrl(hero)->PlayAction("Relax", true, 0);
    Press("Backward");
    int frames = 0;
    while (S.position > -1 && frames++ < 100) {
        Frame(0.02f);
        if (S.position > -1 && S.position < 0) {
            EXPECT_EQ(Action(hero), "Pull");
            EXPECT_TRUE(Ctrl(hero)->restartPending);
            // While the position runs from 0 to -1, the time runs from the middle of the animation
            // to its end: at 0 it is 1 s, at -0.5 it is (1 - 0.25) * 2 = 1.5 s, at -1 the full 2
            // s.
            EXPECT_NEAR(Ctrl(hero)->GetChannel(0)->time, (1 - (S.position + 1) / 2) * 2, 1e-3f);
        }
    }
    Frame(0.02f);
    EXPECT_EQ(Action(hero), "PullEnd");
    EXPECT_FALSE(Ctrl(hero)->restartPending);
    EXPECT_FALSE(S.phase);
    EXPECT_TRUE(S.lockedAtEnd);
    EXPECT_EQ(S.iterations, 1u);
    // Held at the end nothing more happens until the stick lets go.
    Frame(0.02f);
    EXPECT_EQ(Action(hero), "PullEnd");
    EXPECT_EQ(S.iterations, 1u);
    // Pushing through animation 2 to its end goes back to phase 1.
    ClearActions();
    Frame(0.02f);
    Press("Forward");
    for (int f = 0; f < 100 && !S.phase; ++f)
        Frame(0.02f);
    EXPECT_TRUE(S.phase);
    EXPECT_EQ(Action(hero), "PushEnd");
    // Finishing the push brings phase 1 back but leaves the iterations at 1, since the pull is
    // what counts; with one still to go the callback has heard nothing.
    EXPECT_EQ(S.iterations, 1u);
    EXPECT_TRUE(Calls().empty());
    // The prompt at (320, 400): the arrow of phase 1.
    EXPECT_FLOAT_EQ(S.fade, 1);
}

TEST_F(StickGameTest, GameBHoldsEachEndForHoldTimeHidesTheWebAndTheWebFollowsLower) {
    // The link is what makes the web take part: the game places it 25 below the hero, 100 becoming
    // 75, and plays the hero's actions on it.
    hero->SetLinkedEntity(web);
    hero->SetPosition(V3D(10, 100, 20));
    auto* b = new CStickGameScorerB;
    SetUpGame(b);
    Number(b, "HoldTime", 0.5);
    // Left end reached and held 0.3 s: nothing counts; letting go resets it.
    hero->GetControl().Str = -1;
    // Fifteen frames of 0.02 s make 0.3 s, short of the HoldTime of 0.5, so the end is reached
    // without being marked as done.
    for (int f = 0; f < 15; ++f)
        Frame(0.02f);
    EXPECT_FLOAT_EQ(S.position, -1);
    EXPECT_FALSE(S.side1Done);
    EXPECT_EQ(Action(web), Action(hero));
    V3D at;
    web->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.y, 75);
    EXPECT_FLOAT_EQ(at.x, 10);
    hero->GetControl().Str = 0;
    Frame(0.02f);
    EXPECT_FLOAT_EQ(S.holdTimer, 0);
    // Held long enough: the left end is done, its thread goes.
    hero->GetControl().Str = -1;
    // The limits on these loops, 60, 30 and 80 frames, turn a game that never gets there into a
    // failed check instead of an endless test.
    for (int f = 0; f < 60 && !S.side1Done; ++f)
        Frame(0.02f);
    EXPECT_TRUE(S.side1Done);
    EXPECT_EQ(Action(hero), "PullEnd");
    EXPECT_EQ(Action(web), "PullEnd");
    ASSERT_EQ(web->hidden.size(), 1u);
    EXPECT_EQ(web->hidden[0], "OB_SpiderWebSplash_Hilo00");
    // The other end finishes the iteration: its thread and the middle one go.
    Ctrl(hero)->PlayAction("Relax", true, 0);
    hero->GetControl().Str = 0;
    for (int f = 0; f < 30 && S.position != 0; ++f)
        Frame(0.02f);
    hero->GetControl().Str = 1;
    for (int f = 0; f < 80 && S.iterations == 2; ++f)
        Frame(0.02f);
    EXPECT_EQ(S.iterations, 1u);
    EXPECT_FALSE(S.side1Done);
    EXPECT_FALSE(S.side2Done);
    EXPECT_EQ(web->hidden, (std::vector<std::string>{"OB_SpiderWebSplash_Hilo00", "OB_SpiderWebSplash_Hilo02",
                                                     "OB_SpiderWebSplash_Hilo01"}));
}

TEST_F(StickGameTest, GameBEndsOnlyByReallyFinishWithTheCallbackHearingNoWin) {
    auto* b = new CStickGameScorerB;
    SetUpGame(b);
    // With no iterations left the attack button confirms the win, but that just plays the win
    // animation: the callback waits for ReallyFinish.
    Number(b, "iterations", 0);
    hero->GetControl().buttons[sWalkCharControl::B_AREA_ATTACK].now = 1;
    Frame(0.02f);
    EXPECT_TRUE(S.confirmed);
    EXPECT_EQ(Action(hero), "Won");
    EXPECT_TRUE(Calls().empty());
    // Of the values tried, 1 alone is accepted; 0, 2 and 0.5 are refused with 0 and leave the flag
    // alone.
    for (double v : {0.0, 2.0, 0.5})
        EXPECT_EQ(Number(b, "ReallyFinish", v), 0) << v;
    EXPECT_FALSE(S.reallyFinish);
    // The write itself ends the game: by the time it returns the callback has run, the hero is
    // back in Relax and the flag is down again.
    EXPECT_NE(Number(b, "ReallyFinish", 1), 0);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].ints[0], 0);
    EXPECT_EQ(Action(hero), "Relax");
    EXPECT_FALSE(S.reallyFinish);
}

TEST_F(StickGameTest, SharedStateSurvivesANewItemWhileAGameIsActiveAndFadesToAReset) {
    SetUpGame(new CStickGameScorerA);
    // A negative count would wrap: refused.
    EXPECT_EQ(Number(game.get(), "iterations", -3), 0);
    EXPECT_EQ(S.iterations, 2u);
    EXPECT_TRUE(Logged("iterations"));
    // Write-only members.
    double read = 0;
    EXPECT_EQ(game->SetProperty("timeLeft", false, nullptr, &read, nullptr), 0);
    Frame(0.02f);
    // This flag alone tells a new item that a game is running, so its constructor leaves the
    // shared state as it is.
    GetMiniGameVars().StickGameAActive = 1;
    CStickGameScorerB other;
    EXPECT_EQ(other.active, 0);
    EXPECT_EQ(S.iterations, 2u);
    EXPECT_EQ(GetStickGameEntity(), hero);
    // A fresh item with both games off starts clear.
    GetMiniGameVars().StickGameAActive = 0;
    bool off = false;
    game->AccessBool("active", &off, true);
    // Switching off does not clear the state at once: after 0.1 s the values are still there,
    // after 0.3 s in total they are gone, the fade having run out in between.
    Frame(0.1f);
    EXPECT_EQ(S.iterations, 2u);
    Frame(0.2f);
    EXPECT_EQ(S.iterations, 0u);
    EXPECT_EQ(GetStickGameEntity(), nullptr);
    EXPECT_EQ(S.animation1, "");
    // The entity is held by reference: gone, the game sees none.
    SetStickGameEntity(hero);
    hero->Delete();
    world->Update(0.02f);
    EXPECT_EQ(GetStickGameEntity(), nullptr);
}

TEST_F(StickGameTest, TheLinkedEntityIsSetByScriptAndEmptiesWhenItGoes) {
    cBaseScriptType* target = web;
    EXPECT_TRUE(hero->AccessObject("oLinkedEntity", &target, true));
    EXPECT_EQ(hero->GetLinkedEntity(), web);
    cBaseScriptType* read = nullptr;
    EXPECT_TRUE(hero->AccessObject("oLinkedEntity", &read, false));
    EXPECT_EQ(read, web);
    // Not the character itself.
    target = hero;
    EXPECT_FALSE(hero->AccessObject("oLinkedEntity", &target, true));
    EXPECT_EQ(hero->GetLinkedEntity(), web);
    web->Delete();
    world->Update(0.02f);
    EXPECT_EQ(hero->GetLinkedEntity(), nullptr);
}

TEST_F(StickGameTest, GripAnimationsOfKestrelByName) {
    EXPECT_FALSE(IsPlayerInGripAnimation());
    cWalkCharEntity* kestrel = Walker("Kestrel");
    const struct {
        const char* action;
        bool grip;
    } cases[] = {{"GripPostLoop", true}, {"Relax", false}, {"Pull", false}};
    for (const auto& c : cases) {
        Ctrl(kestrel)->PlayAction(c.action, true, 0);
        EXPECT_EQ(IsPlayerInGripAnimation(), c.grip) << c.action;
    }
}

// ---- synchronised buttons -------------------------------------------------------------

struct SyncTest : ScrubTest {
    sSyncGameState& G = GetSyncGameState();
    CSynchronizedGameScorer* Sync() { return static_cast<CSynchronizedGameScorer*>(game.get()); }
    // Dance has to be playing, from its start, before the item is enabled, because the event
    // windows are frames of that animation. With -1 iterations nothing is counted, and a win needs
    // a final event.
    void StartSync(int iterations = -1) {
        game.reset(new CSynchronizedGameScorer);
        Text(game.get(), "EntityName", "Hero");
        Text(game.get(), "WinAnm", "DanceWin");
        Text(game.get(), "LoseAnm", "Lost");
        Number(game.get(), "Iterations", iterations);
        Ctrl(hero)->PlayAction("Dance", true, 0);
        Ctrl(hero)->ResetChannels();
        Enable(game.get(), true);
    }
    // Places the dance at frame f (of 50).
    void At(int f) { Ctrl(hero)->SetChannelTime(0, float(f) / 25.0f, false); }
    int Events() {
        int n = 0;
        game->SetProperty("numEvents", false, nullptr, nullptr, &n);
        return n;
    }
};

TEST_F(SyncTest, ARightPressBeforeTheWindowIsIgnoredAndInsideItPassesTheEvent) {
    StartSync();
    hero->SetLinkedEntity(web);
    // The arguments are the kind of button, the first and last frame, whether passing it wins, the
    // animation for a loss, and the tolerance of wrong buttons. Of the two events here, 20 to 30
    // comes first and 35 to 45 ends the game.
    Sync()->AddSyncEvent(0, 20, 30, false, "DanceFail", 0);
    Sync()->AddSyncEvent(1, 35, 45, true, "DanceFail", 0);
    EXPECT_EQ(Events(), 2);
    At(10);
    Press("AreaAttack");
    Frame(0.02f);
    EXPECT_EQ(Events(), 2);
    ClearActions();
    Frame(0.02f);
    At(25);
    Press("AreaAttack");
    Frame(0.02f);
    EXPECT_EQ(Events(), 1);
    EXPECT_TRUE(G.enabled);
    // Kind 0's flash is at button 1's place; the last button is kind 0.
    EXPECT_EQ(GetPressGameVars().LastMiniGameButtonId, 0);
    ClearActions();
    Frame(0.02f);
    At(40);
    Press("DirectionalAttack");
    Frame(0.02f);
    EXPECT_FALSE(G.enabled);
    EXPECT_EQ(Action(hero), "DanceWin");
    EXPECT_EQ(Action(web), "DanceWin");
    EXPECT_EQ(GetPressGameVars().LastMiniGameButtonId, 1);
}

TEST_F(SyncTest, WrongButtonsMissedWindowsAndLaunchGameLoseLose) {
    const struct {
        const char* name;
        int tolerant;
        const char* press;
        int frame;
        bool lost;
    } cases[] = {
        {"right and wrong together", 0, "Jump", 25, true},
        {"tolerant of the wrong one", 1, "Jump", 25, false},
        {"window missed", 0, nullptr, 31, true},
        {"still inside", 0, nullptr, 30, false},
    };
    // The window includes its last frame: 30 is still inside, 31 is a miss. In the cases with a
    // press the right button is down too, so the verdict depends on the wrong one and the
    // tolerance.
    for (const auto& c : cases) {
        StartSync();
        hero->SetLinkedEntity(web);
        Ctrl(web)->PlayAction("Relax", true, 0);
        Sync()->AddSyncEvent(0, 20, 30, false, "DanceFail", c.tolerant);
        At(c.frame);
        if (c.press) {
            Press("AreaAttack");
            Press(c.press);
        }
        Frame(0.02f);
        EXPECT_EQ(!G.enabled, c.lost) << c.name;
        if (c.lost) {
            EXPECT_EQ(Action(hero), "DanceFail") << c.name;
            EXPECT_EQ(Action(web), "DanceFail") << c.name;
        }
        ClearActions();
        Sync()->Reset();
        Ctrl(hero)->PlayAction("Relax", true, 0);
    }
    StartSync();
    hero->SetLinkedEntity(web);
    Sync()->AddSyncEvent(2, 20, 30, false, "DanceFail", 0);
    bool lose = true;
    // A forced loss plays the pending event's own animation, on the hero and the web alike, and
    // drops the event.
    EXPECT_TRUE(game->AccessBool("LaunchGameLose", &lose, true));
    EXPECT_EQ(Action(hero), "DanceFail");
    EXPECT_EQ(Action(web), "DanceFail");
    EXPECT_EQ(Events(), 0);
    // Nothing pending: the lose animation.
    StartSync();
    EXPECT_TRUE(game->AccessBool("LaunchGameLose", &lose, true));
    EXPECT_EQ(Action(hero), "Lost");
}

TEST_F(SyncTest, IterationsWinOnTheLastPassOtherwiseOnlyAFinalEventWins) {
    // Neither event is final, so the count alone decides: the first pass leaves one iteration and
    // the game goes on, the second wins and the count returns to -1.
    StartSync(2);
    Sync()->AddSyncEvent(3, 10, 20, false, "DanceFail", 0);
    Sync()->AddSyncEvent(3, 25, 35, false, "DanceFail", 0);
    At(15);
    Press("RangedAttack");
    Frame(0.02f);
    EXPECT_TRUE(G.enabled);
    EXPECT_EQ(Events(), 1);
    ClearActions();
    Frame(0.02f);
    At(30);
    Press("RangedAttack");
    Frame(0.02f);
    EXPECT_FALSE(G.enabled);
    EXPECT_EQ(Action(hero), "DanceWin");
    EXPECT_EQ(G.Iterations, -1);
    // With -1 a passed event that is not final only goes.
    ClearActions();
    StartSync(-1);
    Sync()->AddSyncEvent(3, 10, 20, false, "DanceFail", 0);
    At(15);
    Press("RangedAttack");
    Frame(0.02f);
    EXPECT_TRUE(G.enabled);
    EXPECT_EQ(Events(), 0);
    // Nothing pending: the game waits.
    ClearActions();
    // Frame 49 is the last of the 50; with no event pending there is no window to miss, so
    // reaching it is not a loss.
    At(49);
    Frame(0.02f);
    EXPECT_TRUE(G.enabled);
}

TEST_F(SyncTest, TheShiftKeepsEveryWindowInsideTheAnimation) {
    const struct {
        float shift, start, end;
        float shiftAfter, startAfter;
    } cases[] = {
        {0.1f, 0.5f, 0.95f, 0.05f, 0.55f},
        {-0.1f, 0.05f, 0.2f, 0.1f, 0.15f},
        {-0.1f, 0.3f, 0.4f, -0.1f, 0.2f},
        {0.1f, 0.3f, 0.4f, 0.1f, 0.4f},
    };
    // The call changes G.shift as well as the window. Moving 0.5 to 0.95 by 0.1 would end at 1.05,
    // so the shift is cut to 0.05; moving 0.05 to 0.2 by -0.1 would start at -0.05, so the shift
    // turns to +0.1. The window's length stays the same.
    for (const auto& c : cases) {
        G.shift = c.shift;
        float s = c.start, e = c.end;
        ApplySyncShift(&s, &e);
        EXPECT_NEAR(G.shift, c.shiftAfter, 1e-6f);
        EXPECT_NEAR(s, c.startAfter, 1e-6f);
        EXPECT_NEAR(e - s, c.end - c.start, 1e-6f);
    }
    G.shift = 0;
}

TEST_F(SyncTest, WithTheBarTheTrackMakesSegmentsAndEachLoopReloadsTheEvents) {
    lua_State* L = StartLua();
    ASSERT_EQ(luaL_dostring(L, "MiniGames = { loads = 0 } function MiniGames.PreloadSyncEvents(name) "
                               "MiniGames.loads = MiniGames.loads + 1 MiniGames.name = name end"),
              0);
    auto loads = [&] {
        luaL_dostring(L, "return MiniGames.loads");
        const int n = int(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return n;
    };
    cActionMove* dance = Ctrl(hero)->GetActClass()->FindAction("Dance");
    cActionTrack* track = dance->GetTracks().AddTrack("SyncGame");
    // Three items need four keys, since the end of one is the start of the next: frames 10, 20, 30
    // and 40.
    track->Resize(3);
    for (int i = 0; i < 4; ++i)
        track->SetKey(i, 10 * (i + 1));
    // The item with this text and the one marked empty give no segment, so 10 to 20 alone remains,
    // which is 0.2 to 0.4 of the 50 frames.
    track->GetItem(1)->Info = "None here";
    track->GetItem(2)->bEmpty = 1;
    // Without the bar the events added before stay and nothing is loaded.
    game.reset(new CSynchronizedGameScorer);
    Text(game.get(), "EntityName", "Hero");
    Sync()->AddSyncEvent(0, 20, 30, false, "", 0);
    Ctrl(hero)->PlayAction("Dance", true, 0);
    Enable(game.get(), true);
    EXPECT_EQ(Events(), 1);
    EXPECT_EQ(loads(), 0);
    // With it the start drops them and asks the script.
    bool bar = true;
    game->AccessBool("ShowBar", &bar, true);
    Enable(game.get(), true);
    EXPECT_EQ(Events(), 0);
    EXPECT_EQ(loads(), 1);
    ASSERT_EQ(G.segments.GetCount(), 1u);
    EXPECT_NEAR(G.segments.At(0).start, 10 / 50.0f, 1e-6f);
    EXPECT_NEAR(G.segments.At(0).end, 20 / 50.0f, 1e-6f);
    At(40);
    Frame(0.02f);
    // Going back from frame 40 to 5 looks to the game like the animation starting over, so the
    // events are loaded a second time.
    At(5);
    Frame(0.02f);
    EXPECT_EQ(loads(), 2);
    // A kind outside 0..3 indexes no press table: refused.
    EXPECT_FALSE(Sync()->AddSyncEvent(4, 1, 2, false, "", 0));
    EXPECT_TRUE(Logged("AddSyncEvent kind 4"));
    EXPECT_EQ(Events(), 0);
    CloseLua();
}

TEST_F(SyncTest, ThePromptShowsTheAcceptedButtonWithAPulsingRing) {
    std::vector<sMiniGameDraw> draws;
    // The lambda captures nothing and reaches the vector through a static pointer. The vector
    // itself is local, which is why the trace is removed before the test returns.
    static std::vector<sMiniGameDraw>* sink;
    sink = &draws;
    SetMiniGameDrawTrace([](const sMiniGameDraw& d) { sink->push_back(d); });
    StartSync();
    bool bar = true;
    game->AccessBool("ShowBar", &bar, true);
    Sync()->AddSyncEvent(0, 20, 30, false, "", 0);
    At(10);
    Frame(0.02f);
    EXPECT_TRUE(draws.empty());
    At(25);
    layer->time = 0.0625f; // 64 ticks: alpha |64 - 128| + 127
    // A step of 0 keeps the time at 64 ticks, where the alpha is 64 + 127 = 191; the ring fades
    // from that to a fully transparent white at its outer edge.
    Frame(0);
    float place[2];
    GetMiniGameButtonPos(place, 1);
    // Without this flag, a frame that draws no ring would skip the checks in the loop and pass.
    bool ring = false;
    for (const sMiniGameDraw& d : draws)
        if (!std::strcmp(d.what, "ring")) {
            ring = true;
            EXPECT_FLOAT_EQ(d.innerRadius, 10);
            EXPECT_FLOAT_EQ(d.outerRadius, 50);
            EXPECT_EQ(d.innerColour, (191u << 24) | 0xFFFFFFu);
            EXPECT_EQ(d.outerColour, 0x00FFFFFFu);
        }
    EXPECT_TRUE(ring);
    SetMiniGameDrawTrace(nullptr);
    (void)place;
}

} // namespace scrub_test
