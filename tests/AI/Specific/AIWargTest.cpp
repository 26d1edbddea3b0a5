// The warg: its chase (sidesteps, combat poses, the turn), "Asshole", the
// bites and the third bite for a blocking player, the catch and its
// conditions, the crystal, the rider's hits and death, its script methods
// and the factory. The "WargGreat." hook is a Lua function that logs its calls.
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWarg.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"

#include <lua.hpp>

#include <cstring>
#include <set>
#include <string>

namespace {

// A wall along x = 150 for the line checks while it lives: the warg at the
// origin of x has room on -x only.
struct WargWall {
    // The wall keeps no state of its own: both members work on the one line-check hook, and the
    // destructor sets it to nullptr instead of putting an earlier hook back. Walls must therefore
    // not overlap in lifetime.
    WargWall() { SetWorldLine3DTestHook(&Hit); }
    ~WargWall() { SetWorldLine3DTestHook(nullptr); }
    static bool Hit(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
        // A line hits only when its ends lie on different sides of x = 150; a point at exactly 150
        // counts as the far side. A line running alongside the wall passes freely.
        if ((start.x < 150.0f) == (end.x < 150.0f))
            return false;
        // The ends are on different sides here, so end.x - start.x is never zero. From x = 0 to x
        // = 200 the factor is 150 / 200 = 0.75, and the point lands at x = 150. The caller may
        // pass no point.
        if (point)
            *point = start + (end - start) * ((150.0f - start.x) / (end.x - start.x));
        return true;
    }
};

// An integer setting by name, made here when the program has none.
void SetWargIntGvar(const char* name, int value) {
    // The new setting registers itself by name, which is why the pointer is dropped and the lookup
    // below finds it. It outlives the test, so TearDown sets the ones used here back to 0.
    if (!FindGvar(name))
        new cIGvar(name, 0, 0, "");
    // The cast gives null if a setting of this name exists with another type. The ASSERT then ends
    // this helper only, not the test that called it.
    auto* v = dynamic_cast<cIGvar*>(FindGvar(name));
    ASSERT_NE(v, nullptr) << name;
    v->SetValue(value);
}

// The fixture puts one warg 300 in front of the arena's player, with a Lua state, tuning values
// and enemy state rows. Tests then set fields by hand and call single AI methods, so that one
// decision can be checked without the world choosing its moment; the last test lets the world
// steps drive everything.
class AIWargTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        ASSERT_NE(GetLuaState(), nullptr);
        // Each hook call appends one entry to the global string, for example "CatchPlayer Warg01
        // Kestrel;". Calls() reads that string, so its exact format matters to the expectations.
        Lua("calls = ''\n"
            "WargGreat = { CatchPlayer = function(a, b) calls = calls .. 'CatchPlayer ' .. a .. ' ' .. b .. ';' end }\n");
        cActClass* c = RegisterActClass("Warg");
        c->DefAction = c->CreateAction("Relax");
        // These are the actions the tests expect by name. They share one long running time, so an
        // action just started is still on its channel when a test reads it.
        for (const char* a : {"Attack", "Attack1", "Attack2", "Block", "DodgeRight", "DodgeLeft", "DodgeBack",
                              "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "HitCrazy", "HitSoftFront", "HitHardFront",
                              "HitDeath", "WhipWgRideHitSoft", "WhipWgRideHitMed", "WhipWgRideHitDeath", "Crazy",
                              "CrazyEnd", "Walk", "StrLeft", "StrRight"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->DefAction->AnmTotalTime = 10.0f;
        c->Life = 100;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("WargGreat");
        // strcmp gives 0 on a match, so the walker named "Kestrel" gets player index 0 and every
        // other walker -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        // With a full life of 100 the percentages read directly as life points: going crazy is
        // tied to 30, the end of craziness restores to 50 and the catch to 60.
        Param("MinTimeBetweenCatches", 5.0f);
        Param("CrazyThresholdPercent", 30.0f);
        Param("TimeCrazyByPlayer", 5.0f);
        Param("AfterCrazyRestorePercent", 50.0f);
        Param("AfterCatchRestorePercent", 60.0f);
        // The warg 300 in front of the player, facing it.
        warg = Walker("Warg01", "Warg", 0, 0, 300);
        warg->SetLife(100);
        ai = new cAIWarg(warg, nullptr, "WargGreat");
        warg->SetAIChar(ai);
        Steps(150); // past the two-second pause after the last hit
        Settle();
    }
    // Both back on their marks: the arena has no floor to stand on while the world steps.
    void Settle() {
        // The falling flag has to go as well as the position: a player still marked as falling
        // cannot be caught, which would spoil the catch cases.
        for (cWalkCharEntity* w : {player, warg})
            w->SetFalling(false, false);
        player->SetPosition(V3D(0, 0, 0));
        warg->SetPosition(V3D(0, 0, 300));
    }
    // Undoes what SetUp and the tests left in global places: the team manager's hook, the
    // settings, the singletons and the state rows. The Lua state is closed last, so it is still
    // there while the arena is taken down.
    void TearDown() override {
        AITeamManagerWorldHooks().update = nullptr;
        SetWargIntGvar("VialProtection", 0);
        SetWargIntGvar("RideTutorialPassed", 0);
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Writes a default row over each slot, which takes back InstallEnemyStateRows for tests
        // that run later.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        LuaClose();
    }
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        // luaL_dostring returns 0 on success; on failure it leaves the error text on top of the
        // stack, where index -1 reads it.
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Returns the log and empties it, so each check sees only the calls made since the previous
    // one. Reading it twice in a row gives an empty string the second time.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        // lua_tostring gives null for a value that is not a string, and std::string must not be
        // built from null. The text is copied before the pop, because Lua guarantees the pointer
        // only while the value is on the stack.
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    void Param(const char* name, float value) {
        // The last two numbers are the limits given with the value. A test that needs something
        // beyond 1000 has to call the manager directly with wider ones, as the script method test
        // does.
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("WargGreat", name, value, -1000.0f, 1000.0f);
    }
    std::string Action() const { return warg->GetActCtrl()->GetChannelActionName(0); }
    // The warg's chase, run for the given time (with the AI's step).
    cAICharStChaseWarg* Chase(float seconds) {
        stChaseParams p;
        // The near distance of 500 is larger than the 300 between the two, so the target already
        // counts as near and the chase has no need to close in.
        p.Set(player, 500.0f, 100000.0f, 1.0f, 3.0f, false);
        // CreateState takes the address of the text pointer, so it is handed a local one. The
        // loops over descriptions copy their loop variable for the same reason.
        const char* desc = "CHASE WARG STATE CHAR";
        auto* chase = dynamic_cast<cAICharStChaseWarg*>(ai->CreateState(&desc, &p, ai));
        EXPECT_NE(chase, nullptr);
        // The chase is attached to the AI but stays in the hands of the caller, who deletes it
        // before making the next one.
        EXPECT_TRUE(ai->AddLastSubComp(chase));
        // The world does not step here, so the AI's step length is set by hand for the state's
        // clock to advance by it.
        ai->lastStepTime = STEP;
        // The qualified call runs only the base state's tick: time in the state grows while the
        // chase makes no decision of its own. The bound of 10000 ends the loop if the clock fails
        // to move.
        for (int i = 0; i < 10000 && chase->GetTimeInState() < seconds; ++i)
            chase->cAIState::PeriodicTick();
        return chase;
    }
    // The attack turn's chase do-action and its record.
    cAICharStChaseDoActionEnt* Turn() {
        // The team manager normally hands out the turn; setting the flag directly skips the queue.
        // The returned pointer is null if no such state is attached, so callers check it.
        ai->attackMode = true;
        EXPECT_TRUE(ai->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Gives a copy of the record as it is now. Read it again after each choice, since an earlier
    // copy does not follow later changes.
    stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // The base's engagement tests pass: a candidate in its area, the player in view.
    void Engageable() {
        // Calls the base class's CanEngage by name, which leaves out the warg's own refusal. A
        // test can then put any later refusal down to the warg's rules.
        ai->SetEnable(true);
        ai->areaState = cAIEnemy::AREA_IN;
        ASSERT_TRUE(ai->cAIEnemy::CanEngage());
    }

    cWalkCharEntity* warg = nullptr;
    cAIWarg* ai = nullptr;
};

TEST_F(AIWargTest, DescriptionsChaseAndStates) {
    for (const char* d : {"WARG CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    // A single space means that no action is chosen. The tests write it back before each new
    // choice, because a set action blocks the choice.
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), " ");
    EXPECT_EQ(ai->sideStepDistance, 400.0f);
    ASSERT_TRUE(ai->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseWarg*>(ai->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    for (const char* d : {"CHASE WARG STATE CHAR", "CHASE ENEMY STATE CHAR", "CHASE SPECIFIC STATE CHAR",
                          "CHASE CHAR STATE"}) {
        const char* desc = d;
        EXPECT_TRUE(chase->IsThisYourDesc(&desc)) << d;
    }
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
    EXPECT_EQ(p.fMinDist, 500.0f);
    // The far distance and the speed may differ from one chase to the next, so the test pins the
    // range and the two possible speeds instead of one value.
    EXPECT_GE(p.fMaxDist, 1500.0f);
    EXPECT_LE(p.fMaxDist, 2500.0f);
    EXPECT_TRUE(p.fSpeed == 1.0f || p.fSpeed == 0.5f) << p.fSpeed;
    // Every chase description makes the warg's chase; the do-action is the warg's.
    for (const char* d : {"CHASE ENEMY STATE CHAR", "CHASE CHAR STATE"}) {
        const char* desc = d;
        cAIComponent* made = ai->CreateState(&desc, &p, ai);
        EXPECT_NE(dynamic_cast<cAICharStChaseWarg*>(made), nullptr) << d;
        // This state was created but never attached to the AI, so the test has to delete it.
        delete made;
    }
    stDoActionParams dp;
    dp.pTarget = player;
    const char* doDesc = "DO ACTION ENT ENEMY";
    cAIComponent* doAction = ai->CreateState(&doDesc, &dp, ai);
    ASSERT_NE(dynamic_cast<cAICharDoActionEntWarg*>(doAction), nullptr);
    for (const char* d : {"DO ACTION ENT WARG", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(doAction->IsThisYourDesc(&desc)) << d;
    }
    delete doAction;
    // The attack turn chases three times as fast and wants the target within pi/8.
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(Record(turn).fSpeed, 3.0f);
    EXPECT_FLOAT_EQ(Record(turn).fActAngle, 0.39269909f);
}

// One update of the chase while it stands idle near the player, case by case.
TEST_F(AIWargTest, ChaseSidestepsAndCombatIdles) {
    // A row gives the chase's fields before one step and what must hold after it. When `decided`
    // is set the outcome is random, and `input` and `action` are not looked at.
    struct Case {
        const char* what;
        float seconds;   // time in the state before the step
        int moveMode;    // 1: walking to its target
        int side;        // side before the step
        float timer;     // side timer before the step
        bool wall;       // a wall 150 to the left (+x)
        const char* before;
        // after the step
        float input;
        const char* action; // channel 0 ("*idle": any combat pose)
        bool decided;       // a new decision came (timer 0, or the period with no side)
    } cases[] = {
        {"a fresh state decides at its first idle step", 0.3f, 0, 0, 4.0f, false, "Relax", 0, nullptr, true},
        {"not yet idle: the first quarter second", 0.1f, 0, 1, 1.0f, false, "Relax", 0, "Relax", false},
        {"not idle while walking", 0.3f, 1, 1, 1.0f, false, "Relax", 0, "Relax", false},
        {"room on the right: the full sideways input", 0.3f, 0, 1, 1.0f, false, "Relax", 1.0f, "Relax", false},
        {"room on the left: the full sideways input", 0.3f, 0, 2, 1.0f, false, "Relax", -1.0f, "Relax", false},
        {"a blocked left side: a combat pose, a decision within a second", 0.3f, 0, 2, 1.0f, true, "Relax", 0,
         "*idle", false},
        {"the right side stays free beside the wall", 0.3f, 0, 1, 1.0f, true, "Relax", 1.0f, "Relax", false},
        {"no side: a combat pose, the next idle step decides", 0.3f, 0, 0, 1.0f, false, "Relax", 0, "*idle", false},
        {"a running combat pose is not restarted", 0.3f, 0, 0, 1.0f, false, "RelaxCombat0", 0, "RelaxCombat0",
         false},
    };
    for (const Case& c : cases) {
        // The wall must exist before the step, because that is when the room beside the warg is
        // probed, and must be gone before the next row starts.
        WargWall* wall = c.wall ? new WargWall : nullptr;
        cAICharStChaseWarg* chase = Chase(c.seconds);
        ASSERT_NE(chase, nullptr) << c.what;
        warg->GetActCtrl()->PlayAction(c.before, true, 0.0f);
        // The fields are written after Chase() has aged the state and just before the step. The
        // inputs are zeroed so that any sideways value seen afterwards comes from this step alone.
        chase->m_moveMode = c.moveMode;
        chase->GetControl()->Walk = 0.0f;
        chase->GetControl()->Str = 0.0f;
        chase->side = c.side;
        chase->sideTimer = c.timer;
        chase->ChaseStep();
        if (c.decided) {
            // A decision has two possible results. Either a side is picked and its timer starts at
            // 0, or no side is picked and the timer is left at the full period, so that the next
            // idle step decides again.
            EXPECT_TRUE(chase->side != 0 ? chase->sideTimer == 0.0f : chase->sideTimer == chase->sidePeriod)
                << c.what;
            // Whatever was decided, the warg must not just stand there: it either sidesteps or
            // holds a combat pose.
            EXPECT_TRUE(chase->GetControl()->Str != 0.0f || chase->IsCombatIdle()) << c.what;
        } else {
            EXPECT_FLOAT_EQ(chase->GetControl()->Str, c.input) << c.what;
            if (c.action && !std::strcmp(c.action, "*idle")) {
                EXPECT_TRUE(chase->IsCombatIdle()) << c.what << ": " << Action();
            } else if (c.action) {
                EXPECT_EQ(Action(), c.action) << c.what;
            }
        }
        // The blocked side is given up at once. The first row decides at a timer of 4, so a timer
        // left between 3 and 4 brings the next decision within a second: from 3.4 it takes 0.6 s.
        if (c.wall && c.side == 2) {
            EXPECT_EQ(chase->side, 0) << c.what;
            EXPECT_GE(chase->sideTimer, 3.0f) << c.what;
            EXPECT_LE(chase->sideTimer, 4.0f) << c.what;
        }
        // Only the last row gets here. Ten more idle steps must keep the same pose; picking a pose
        // anew on each step would make the animation jump.
        if (!std::strcmp(c.before, "RelaxCombat0")) {
            for (int i = 0; i < 10; ++i)
                chase->ChaseStep();
            EXPECT_EQ(Action(), "RelaxCombat0") << c.what;
        }
        delete chase;
        delete wall;
    }
    // One idle decision in three looks for a side; the others stand.
    cAICharStChaseWarg* chase = Chase(0.3f);
    // Side 0 with a timer of 5 forces a decision on every pass. Of 600 passes about 200 should
    // find a side; the spread of such a count is about 11.5, so the margin of 60 is some five
    // spreads wide and chance alone will hardly fail it.
    int sides = 0;
    const int n = 600;
    for (int i = 0; i < n; ++i) {
        chase->side = 0;
        chase->sideTimer = 5.0f;
        chase->ChaseStep();
        sides += chase->side != 0;
    }
    EXPECT_GT(sides, n / 3 - 60);
    EXPECT_LT(sides, n / 3 + 60);
    // The turn toward the target never pitches, even at a player above it.
    player->SetPosition(V3D(400, 300, 0));
    // The pitch input starts at 0.5 so that a 0 afterwards proves the turn wrote it, and not that
    // nobody touched it.
    chase->GetControl()->VRot = 0.5f;
    chase->TurnToTarget();
    EXPECT_EQ(chase->GetControl()->VRot, 0.0f);
    delete chase;
    // Created with a turn value of 3, it turns at 2 once its speed factor is set.
    stChaseParams p;
    p.Set(player, 500.0f, 1000.0f, 1.0f, 3.0f, true);
    cAICharStChaseWarg fresh(warg, ai, p);
    EXPECT_EQ(fresh.GetTurnValue(), 3.0f);
    // The factor replaces the speed and also changes the turn value, so a turn value given at
    // creation holds only until the first call.
    fresh.SetSpeedFactor(0.5f);
    EXPECT_EQ(fresh.GetTurnValue(), 2.0f);
    EXPECT_EQ(fresh.m_moveSpeed, 0.5f);
}

TEST_F(AIWargTest, AssholeOneNeverEngagesAttacksOrCatches) {
    Engageable();
    // Only the exact value 1 makes the warg harmless: 0 and 2 both leave it as aggressive as the
    // base allows. The loop ends on 2, so the value is set to 1 again below.
    for (float value : {1.0f, 0.0f, 2.0f}) {
        Param("Asshole", value);
        const bool harmless = value == 1.0f;
        EXPECT_EQ(ai->CanEngage(), !harmless) << value;
        // The base may refuse an attack for reasons of its own, so its answer is part of the
        // expectation; the warg's rule can only take permission away.
        EXPECT_EQ(ai->CanAttackNow(), !harmless && ai->cAIEnemy::CanAttackNow()) << value;
    }
    Param("Asshole", 1.0f);
    EXPECT_FALSE(ai->RequestAttack());
    EXPECT_FALSE(ai->bIsAttacking);
    // Everything the catch asks holds, yet the chase hook does nothing.
    cAICharStChaseWarg* chase = Chase(2.1f);
    // Centres 2.5 radii apart leave half a radius between the two bodies. With a chase older than
    // 2 s this is the setting in which the catch test expects a catch.
    player->SetPosition(V3D(0, 0, 300.0f - 2.5f * warg->GetRadius()));
    chase->SetDirectObjective(V3D(0, 0, 0), false);
    EXPECT_FALSE(ai->OnChaseThink(chase));
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(ai->bIsAttacking);
    delete chase;
}

TEST_F(AIWargTest, BitesAndTheThirdBiteForABlockingPlayer) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // A player blocking 2 s or more gets the third bite every time.
    stats->blockTime = 2.0f;
    for (int i = 0; i < 4; ++i) {
        ai->GetDoActionParams()->action = " ";
        // Choosing takes two calls in this order: EvaluateAttackChoice notes the blocking player
        // and marks a decision as pending, then ChooseNextAction picks the bite and writes it into
        // the turn's record.
        ai->EvaluateAttackChoice();
        ASSERT_TRUE(ai->decisionPending);
        ai->ChooseNextAction();
        EXPECT_STREQ(Record(turn).sAction.c_str(), "Attack2") << i;
        EXPECT_FALSE(ai->playerKeptBlocking) << "the third bite clears it";
    }
    // Otherwise the three bites take turns, each with its window.
    stats->blockTime = 1.9f;
    struct Window {
        const char* action;
        float maximum;
    } windows[] = {{"Attack", 300.0f}, {"Attack1", 200.0f}, {"Attack2", 200.0f}};
    std::set<std::string> seen;
    // Kept across the rounds to show that no bite follows itself. It starts empty, so the first
    // round passes with any bite.
    std::string last;
    for (int i = 0; i < 12; ++i) {
        ai->GetDoActionParams()->action = " ";
        ai->EvaluateAttackChoice();
        ASSERT_TRUE(ai->decisionPending);
        EXPECT_FALSE(ai->playerKeptBlocking);
        ai->ChooseNextAction();
        const stChaseDoActionParams r = Record(turn);
        const std::string a = r.sAction.c_str();
        EXPECT_NE(a, last);
        last = a;
        seen.insert(a);
        for (const Window& w : windows)
            if (a == w.action) {
                // The window starts at 0, so no bite is refused for being too close. Its upper end
                // is also the chase's far distance: 300 for "Attack", 200 for the other two.
                EXPECT_EQ(r.fActMinDist, 0.0f) << a;
                EXPECT_EQ(r.fActMaxDist, w.maximum) << a;
                EXPECT_EQ(r.fMaxDist, w.maximum) << a;
                EXPECT_FALSE(r.bActionStopped) << a;
            }
    }
    EXPECT_EQ(seen.size(), 3u);
    // No choice outside the turn, while an attack is set or while a bite runs.
    ai->attackMode = false;
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    ai->attackMode = true;
    ai->GetDoActionParams()->action = "Attack";
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    ai->GetDoActionParams()->action = " ";
    warg->GetActCtrl()->PlayAction("Attack1", true, 0.0f);
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    // A turn closing in from beyond the chase's far distance keeps its bite.
    ASSERT_NE(ai->FindSubComponent("CHASE ENEMY STATE CHAR", false, 15), nullptr);
    // The running bite from the previous check is replaced by "Relax"; otherwise it alone would
    // explain why no new choice is made.
    warg->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    ai->GetDoActionParams()->action = "Attack1";
    // The player is 5000 away, far beyond any bite's window of 200 or 300. The bite already set
    // must survive the approach instead of being chosen again on the way.
    warg->SetPosition(V3D(0, 0, 5000));
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), "Attack1");
}

TEST_F(AIWargTest, CatchConditionsAndSpacing) {
    struct Case {
        const char* what;
        int vial;
        bool falling, mounted, stopped;
        bool catches;
    } cases[] = {
        {"all clear", 0, false, false, false, true},
        {"the holy vial protects", 1, false, false, false, false},
        {"a falling player", 0, true, false, false, false},
        {"a player riding an enemy", 0, false, true, false, false},
        {"attackers stopped", 0, false, false, true, false},
    };
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    cAITeamManager* teams = cAITeamManager::GetInstance();
    cWalkCharEntity* other = Walker("Other", "Warg", 900, 0, 900);
    for (const Case& c : cases) {
        // 400 steps are about 6.7 s at sixty a second, more than the 5 s of MinTimeBetweenCatches.
        // The walkers drop meanwhile, so Settle has to follow, and only then may the row set its
        // falling flag.
        Steps(400); // past any earlier catch's spacing
        Settle();
        SetWargIntGvar("VialProtection", c.vial);
        player->SetFalling(c.falling, false);
        // The player rides another warg, not the one under test, so the refusal holds whichever
        // enemy is ridden.
        if (c.mounted)
            stats->SetMountedEntity(other);
        if (c.stopped)
            teams->StopAttackers();
        // CanCatch is not a plain query: when it says yes it also stamps the time of the catch,
        // which is why the same question asked again at once gets a no.
        EXPECT_EQ(ai->CanCatch(), c.catches) << c.what;
        if (c.catches) {
            EXPECT_FALSE(ai->CanCatch()) << "the next one waits MinTimeBetweenCatches";
        }
        SetWargIntGvar("VialProtection", 0);
        player->SetFalling(false, false);
        stats->ClearMountedEntity();
        if (c.stopped)
            teams->RestoreAttackers();
    }
    // Activation stamps the last catch: the first one waits its full spacing.
    Steps(400);
    Settle();
    // The wait before this would allow a catch, so the refusal can come only from the stamp made
    // by the activation.
    ASSERT_TRUE(ai->OnActivate());
    EXPECT_FALSE(ai->CanCatch());
}

// The catch runs from the chase hook while the warg waits in the queue close
// to its target; under the vial's protection it asks for an attack turn instead.
TEST_F(AIWargTest, CatchFromTheChaseOrAnAttackRequest) {
    Engageable();
    // No world steps pass between the rows, so little or no time may separate two catches. Even an
    // elapsed time of 0 is above -1.
    Param("MinTimeBetweenCatches", -1.0f); // no spacing between the cases
    struct Case {
        const char* what;
        float seconds;
        float gapInRadii;
        int vial;
        bool attacking;
        const char* calls;
        bool requested;
    } cases[] = {
        {"waiting close: the catch", 2.1f, 0.5f, 0, false, "CatchPlayer Warg01 Kestrel;", false},
        {"under the vial: an attack turn instead", 2.1f, 0.5f, 1, false, "", true},
        {"a chase younger than 2 s: nothing", 1.0f, 0.5f, 0, false, "", false},
        {"bodies a radius apart: no catch", 2.1f, 1.2f, 0, false, "", true},
        {"already attacking: no catch", 2.1f, 0.5f, 0, true, "", false},
    };
    const float r = warg->GetRadius();
    for (const Case& c : cases) {
        SetWargIntGvar("VialProtection", c.vial);
        cAICharStChaseWarg* chase = Chase(c.seconds);
        // The gap is measured between the bodies, so both radii are added to it: 0.5 gives centres
        // 2.5 radii apart and 1.2 gives 3.2.
        const V3D at(0, 0, 300.0f - (2.0f + c.gapInRadii) * r);
        player->SetPosition(at);
        // Brings the chase into direct mode, heading straight for the target. The objective is the
        // player's place, the entry timer is made due and the replan timer is held off for a
        // second; the ASSERT after the update confirms the switch before the hook is tried.
        chase->SetDirectObjective(at, false);
        chase->Timer(cAICharStChase::T_ENTER_DIRECT).Trigger();
        chase->Timer(cAICharStChase::T_NEAR_REPLAN).SetCountdown(1.0f);
        chase->ChaseUpdate();
        ASSERT_TRUE(chase->IsDirectMode()) << c.what;
        // Set after the update and right before the hook, so that the hook sees the attacking
        // state the row asks for.
        ai->bIsAttacking = c.attacking;
        ai->OnChaseThink(chase);
        EXPECT_EQ(Calls(), c.calls) << c.what;
        // In the attacking row the test set the flag itself, so it says nothing about a request.
        // In the others a catch and a request exclude each other.
        if (!c.attacking) {
            EXPECT_EQ(ai->bIsAttacking, c.requested) << c.what;
        }
        // A granted request would leave the warg registered as an attacker, and the next row would
        // no longer start from the queue.
        cAITeamManager::GetInstance()->RemoveAttacker(ai);
        ai->bIsAttacking = false;
        delete chase;
        SetWargIntGvar("VialProtection", 0);
    }
}

TEST_F(AIWargTest, CrystalRules) {
    // The other fighters join the enemies' team as the arena's script puts
    // them there; every walker stays in the world's one group.
    cWalkCharEntity* enemy = Walker("Enemy", "Warg", 600, 0, 600);
    enemy->SetAIChar(new cAIWarg(enemy, nullptr, "WargGreat"));
    cActClass* skeletons = RegisterActClass("SkeletonWarrior");
    skeletons->DefAction = skeletons->CreateAction("Relax");
    cWalkCharEntity* skeleton = Walker("Skeleton", "SkeletonWarrior", -600, 0, 600);
    skeleton->SetAIChar(new cAIWarg(skeleton, nullptr, "WargGreat"));
    Walker("Bystander", "Warg", 900, 0, -600);
    ASSERT_TRUE(cAITeamList::GetInstance()->AddMember("Arena", "ENEMIES", "Enemy"));
    ASSERT_TRUE(cAITeamList::GetInstance()->AddMember("Arena", "ENEMIES", "Skeleton"));
    // All fighters share one group index with the player, so only team membership can tell the
    // enemy's crystal from the bystander's.
    ASSERT_EQ(enemy->GetGroupIndex(), player->GetGroupIndex());
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // CRAZY starts the special state and lifts the life, IGNORED leaves life and action alone, and
    // REACTS plays the usual hit reaction without craziness.
    enum Outcome { CRAZY, IGNORED, REACTS };
    struct Case {
        const char* what;
        const char* attacker;
        int tutorial;
        int life;
        bool ridden;
        Outcome outcome;
    } cases[] = {
        {"the player's crystal at low life", "Kestrel", 4, 10, false, CRAZY},
        {"the ride tutorial not at 4", "Kestrel", 3, 10, false, REACTS},
        {"the ride tutorial past 4", "Kestrel", 5, 10, false, REACTS},
        {"life at the threshold", "Kestrel", 4, 30, false, REACTS},
        {"another enemy's crystal", "Enemy", 4, 10, false, IGNORED},
        {"the skeleton warrior's crystal", "Skeleton", 4, 10, false, CRAZY},
        {"a walker outside the enemies' team", "Bystander", 4, 10, false, CRAZY},
        {"another enemy's crystal on the ridden warg", "Enemy", 4, 10, true, REACTS},
    };
    for (const Case& c : cases) {
        // Ends craziness left by the row before, since the fields checked below would otherwise
        // still hold its result.
        ai->SetSpecialState(false, 0);
        warg->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        SetWargIntGvar("RideTutorialPassed", c.tutorial);
        if (c.ridden)
            stats->SetMountedEntity(warg);
        // OnDamage is told of 15 damage but does not subtract it: the rows without craziness
        // expect exactly this life afterwards.
        warg->SetLife(c.life);
        warg->GetHitRecord().SetAttacker(c.attacker);
        // The damage type is not an argument of OnDamage, so the hit record has to be filled
        // before the call. Reaction 1 is the soft one, hence the "Soft" actions expected below.
        warg->GetHitRecord().Type = "Crystal";
        warg->GetHitRecord().Reaction = 1;
        ai->OnDamage(15, c.attacker);
        switch (c.outcome) {
        case CRAZY:
            EXPECT_TRUE(ai->bIsCrazy) << c.what;
            EXPECT_EQ(ai->iCrazyState, 0) << c.what;
            // Life goes from 10 up to the threshold, 30 percent of 100. At exactly 30 the warg no
            // longer goes crazy, as the row at the threshold shows.
            EXPECT_EQ(warg->GetLife(), 30) << c.what;
            EXPECT_EQ(ai->fMaxTimeCrazy, 5.0f) << c.what;
            break;
        case IGNORED:
            EXPECT_FALSE(ai->bIsCrazy) << c.what;
            EXPECT_EQ(warg->GetLife(), c.life) << c.what;
            EXPECT_EQ(Action(), "Relax") << c.what;
            break;
        case REACTS:
            EXPECT_FALSE(ai->bIsCrazy) << c.what;
            EXPECT_EQ(warg->GetLife(), c.life) << c.what;
            EXPECT_EQ(Action(), c.ridden ? "WhipWgRideHitSoft" : "HitSoftFront") << c.what;
            break;
        }
        stats->ClearMountedEntity();
    }
    // No damage, no change.
    ai->SetSpecialState(false, 0);
    // Life and tutorial again fit the crazy case, and the hit record still says "Crystal" from the
    // last row; the damage of 0 alone must stop it.
    warg->SetLife(10);
    SetWargIntGvar("RideTutorialPassed", 4);
    ai->OnDamage(0, "Kestrel");
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(warg->GetLife(), 10);
}

TEST_F(AIWargTest, RiderHitsAndDeath) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->SetMountedEntity(warg);
    struct Case {
        // Strengths 2 and 3 share the medium reaction, and -1 plays nothing, so "Relax" stays on
        // the channel.
        int strength;
        const char* action;
    } cases[] = {{1, "WhipWgRideHitSoft"}, {2, "WhipWgRideHitMed"}, {3, "WhipWgRideHitMed"}, {-1, "Relax"}};
    for (const Case& c : cases) {
        warg->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        ai->PlayHitReaction(0, c.strength);
        EXPECT_EQ(Action(), c.action) << c.strength;
    }
    // The ride is ended first, so that "HitCrazy" is tested on a warg without a rider.
    stats->ClearMountedEntity();
    ai->bIsCrazy = true;
    ai->PlayHitReaction(0, 1);
    EXPECT_EQ(Action(), "HitCrazy");
    ai->bIsCrazy = false;
    // Killed by another while the player rides it: the rider's death.
    cWalkCharEntity* enemy = Walker("Enemy", "Warg", 600, 0, 600);
    stats->SetMountedEntity(warg);
    ai->OnDeath("Enemy");
    EXPECT_EQ(Action(), "WhipWgRideHitDeath");
    // Killed by the player it carries: the ordinary death.
    auto* other = Walker("Warg02", "Warg", 0, 0, 600);
    auto* otherAI = new cAIWarg(other, nullptr, "WargGreat");
    other->SetAIChar(otherAI);
    stats->SetMountedEntity(other);
    otherAI->OnDeath("Kestrel");
    EXPECT_STREQ(other->GetActCtrl()->GetChannelActionName(0), "HitDeath");
    (void)enemy;
}

TEST_F(AIWargTest, DefenceBlocksOrDodgesOnlyWhenFree) {
    // Apart from the first row, each row breaks one condition and keeps the others good, so a
    // defence that is refused has a single cause.
    struct Case {
        const char* what;
        bool admitted, crazy;
        const char* running;
        bool defends;
    } cases[] = {
        {"waiting, relaxed", false, false, "Relax", true},
        {"in its attack turn", true, false, "Relax", false},
        {"crazy", false, true, "Relax", false},
        {"already dodging", false, false, "DodgeLeft", false},
        {"biting", false, false, "Attack2", false},
        {"blocking", false, false, "Block", false},
    };
    for (const Case& c : cases) {
        warg->GetActCtrl()->PlayAction(c.running, true, 0.0f);
        ai->attackMode = c.admitted;
        ai->bIsCrazy = c.crazy;
        EXPECT_EQ(ai->Dodge(AI_SECTOR_FRONT, 0.0f, 1), c.defends) << c.what;
        if (c.defends) {
            // Which of the four defences comes is left open. The test asks only that the one
            // remembered is also the one playing.
            const std::string d = ai->GetLastDefence();
            EXPECT_TRUE(d == "Block" || d == "DodgeRight" || d == "DodgeLeft" || d == "DodgeBack") << d;
            EXPECT_EQ(Action(), d) << c.what;
        }
    }
    ai->attackMode = false;
    ai->bIsCrazy = false;
}

TEST_F(AIWargTest, ScriptMethodsRestoreLife) {
    // An empty collection is the form both methods accept. The other one carries a float, so its
    // argument letters differ and the call must leave the life alone.
    sArgCollection none{};
    sArgCollection number{};
    cScriptArgsWriter(&number).WriteFloat(1.0f);
    // The name is recognised, and 1 returned, even with no argument collection at all.
    EXPECT_EQ(ai->CallFunction("OnCrazyEnd", nullptr, nullptr), 1);
    EXPECT_EQ(ai->CallFunction("RecoverFromCatch", nullptr, nullptr), 1);
    warg->SetLife(10);
    ai->CallFunction("OnCrazyEnd", &number, nullptr);
    EXPECT_EQ(warg->GetLife(), 10) << "other argument letters change nothing";
    ai->CallFunction("OnCrazyEnd", &none, nullptr);
    // The percentage sets a floor and is not added: 50 percent of 100 lifts 10 to 50, not to 60. A
    // second call finds the life already there.
    EXPECT_EQ(warg->GetLife(), 50);
    ai->CallFunction("OnCrazyEnd", &none, nullptr);
    EXPECT_EQ(warg->GetLife(), 50) << "never lowered";
    ai->SetSpecialState(true, 0);
    ASSERT_TRUE(ai->bIsCrazy);
    ai->CallFunction("RecoverFromCatch", &none, nullptr);
    EXPECT_FALSE(ai->bIsCrazy);
    // From 50 the catch's 60 percent gives 60, and the same call ends the craziness.
    EXPECT_EQ(warg->GetLife(), 60);
    // A share out of all measure raises nothing.
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("WargGreat", "AfterCrazyRestorePercent", 1.0e30f,
                                                              -1.0e38f, 1.0e38f);
    warg->SetLife(7);
    ai->CallFunction("OnCrazyEnd", &none, nullptr);
    EXPECT_EQ(warg->GetLife(), 7);
    // A missing tuning value reads 0: the life stays.
    cAIBehavParamManager::Destroy();
    warg->SetLife(7);
    ai->CallFunction("RecoverFromCatch", &none, nullptr);
    EXPECT_EQ(warg->GetLife(), 7);
}

TEST_F(AIWargTest, FactoryMakesTheWargOutsideTheBesiegedVillage) {
    struct Case {
        const char* behaviour;
        const char* level;
        eCreateAIResult result;
    } cases[] = {{"warggreat", "Levels/Arena", CREATE_AI_CREATED},
                 {"WargGreat", "Levels/2_2_Enchanted_forest", CREATE_AI_CREATED}};
    int i = 0;
    for (const Case& c : cases) {
        // Each row gets a walker of its own name, since the walkers of earlier rows are still in
        // the arena.
        const std::string name = "Made" + std::to_string(i++);
        cWalkCharEntity* w = Walker(name.c_str(), "Warg", 0, 0, 900);
        sCreateAIRequest request;
        request.behaviour = c.behaviour;
        request.levelPath = c.level;
        const char* cls = nullptr;
        ASSERT_EQ(CreateAIFor(w, request, &cls), c.result) << c.behaviour << " " << c.level;
        if (c.result != CREATE_AI_CREATED) {
            EXPECT_STREQ(cls, "cAIWargGreat");
            continue;
        }
        auto* made = dynamic_cast<cAIWarg*>(w->GetAIChar());
        ASSERT_NE(made, nullptr) << c.behaviour;
        ASSERT_NE(made->GetBehaviour(), nullptr);
        // The first row asks for "warggreat", yet the behaviour found is "WargGreat": the lookup
        // ignores case, and the tuning is read under the stored spelling.
        EXPECT_STREQ(made->GetBehaviour()->GetName(), "WargGreat") << "its tuning section";
    }
}

} // namespace

namespace {

// Two wargs and the team manager for ten seconds of world steps: they take
// attack turns and bite.
TEST_F(AIWargTest, TwoWargsTakeTurnsThroughTheWorldSteps) {
    cWalkCharEntity* second = Walker("Warg02", "Warg", 400, 0, 300);
    second->SetLife(100);
    auto* other = new cAIWarg(second, nullptr, "WargGreat");
    second->SetAIChar(other);
    cAIAttackParamsTable::GetInstance()->SetParams("WargGreat", 1, 2, 2, 3, 1.0f);
    // Connects the team manager to the world's update, so attack turns are granted during Steps
    // without the test calling it. TearDown clears the hook again.
    InstallAITeamManagerHooks();
    for (cAIWarg* a : {ai, other}) {
        a->SetEnable(true);
        ASSERT_TRUE(a->OnActivate());
    }
    int attacking = 0;
    std::set<std::string> bites;
    for (int i = 0; i < 600; ++i) {
        Steps(1);
        // Every half second the walkers are put back, as they would otherwise sink out of reach of
        // one another. Settle knows only the player and the first warg, so the second is placed by
        // hand.
        if (i % 30 == 0) {
            Settle();
            second->SetFalling(false, false);
            second->SetPosition(V3D(400, 0, 300));
        }
        // Adds one for each warg attacking in each step, so the sum measures attacking time and
        // not the number of turns.
        attacking += ai->bIsAttacking + other->bIsAttacking;
        // The chosen action is sampled after every step, because a later choice overwrites it. A
        // leading space means nothing is chosen; the set keeps each bite once.
        for (cAIWarg* a : {ai, other})
            if (a->GetDoActionParams()->action.c_str() && a->GetDoActionParams()->action.c_str()[0] != ' ')
                bites.insert(a->GetDoActionParams()->action.c_str());
    }
    // Turns and bites depend on chance and timing, so the test asks only that some occurred and
    // that nothing but the three bites was ever chosen.
    EXPECT_GT(attacking, 0) << "an attack turn ran";
    EXPECT_FALSE(bites.empty()) << "a bite was chosen";
    for (const std::string& b : bites)
        EXPECT_TRUE(b == "Attack" || b == "Attack1" || b == "Attack2") << b;
}

} // namespace
