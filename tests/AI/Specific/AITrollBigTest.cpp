// The big troll: its states' turn test and gate, side steps, turn rates and
// backing pause; the attack choice by distance, rage and the mounted player;
// the catch spacing; the rage hook; hits; blocks and their resolution; life
// restores; the push of small trolls. The "TrollBig." hook is a Lua function
// that logs its calls.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AITrollBig.h"
#include "AI/Specific/AITrollSmall.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The HUD's settings the troll reads; the HUD is not part of this program.
int g_bossInvulnerable = 0, g_rideTutorialPassed = 0;
// Both settings are file-scope objects, so their values outlive each test. The code under test and
// the helpers reach them by name, and a test that changes one has to set it back to 0 itself.
cIGvar BossInvulnerableGvar("ScorerBossInvulnerable", &g_bossInvulnerable, 0, "boss invulnerable (test)");
cIGvar RideTutorialPassedGvar("RideTutorialPassed", &g_rideTutorialPassed, 0, "ride tutorial (test)");

// The cast gives null both for an unknown name and for a setting of another type. A failed assert
// leaves only this helper, so the calling test goes on with the old value.
void SetInt(const char* name, int value) {
    cIGvar* v = dynamic_cast<cIGvar*>(FindGvar(name));
    ASSERT_NE(v, nullptr) << name;
    v->SetValue(value);
}

// Each test gets one troll with its AI in the arena. The helpers fall into two groups: some start
// a state and hand back its object, the others read what the troll did from its action name, the
// Lua log or a parameter record.
class AITrollBigTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_NE(GetLuaState(), nullptr);
        // The hook appends its name and argument to the global `calls`, so a test can check how
        // often it ran as well as with what.
        Lua("calls = ''\n"
            "TrollBig = { OnStartRageFX = function(n) calls = calls .. 'OnStartRageFX ' .. n .. ';' end }\n");
        cActClass* c = RegisterActClass("TrollBig");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "Run", "Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0", "RunRage",
                              "TurnLeft", "TurnRight", "BlockTurnLeft", "Turn180", "RelaxCombat", "RelaxCombat0",
                              "BlockFrontInit", "BlockFront", "BlockFrontEnd", "BlockFrontAttack",
                              "BlockFrontAttack0", "TbCatchedInit", "HitCrazy", "HitMedBack", "HitSoftBack",
                              "HitMedBackTurn180", "HitBackTurn180", "HitSoftFront", "HitMedFront", "HitHardFront",
                              "AttackGround", "WhipTbRideHitTb", "WhipTbRideHitSoft", "WhipTbRideHitTbDeath", "Crazy"})
            c->CreateAction(a)->AnmTotalTime = 2.0f;
        // A full life of 1000 turns the percentages below into round limits: rage under 300, crazy
        // under 200, 500 after the crazy state and 400 after a catch.
        c->Life = 1000;
        cActClass* s = RegisterActClass("TrollSmall");
        s->DefAction = s->CreateAction("Relax");
        for (const char* a : {"HitTrollBig", "HitTrollBig0", "HitTrollBig1", "HitTrollBigSoft"})
            s->CreateAction(a)->AnmTotalTime = 1.0f;
        for (const char* b : {"TrollSmall", "TrollBig"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        // strcmp gives 0 only on an exact match, so "Kestrel" is player 0 and any other entity
        // gets -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        // MinTimeBetweenBlock is 0 so that the block cases can follow one another without a wait
        // between them.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, float>>{
                 {"RageThresholdPercent", 30.0f},      {"TimeBetweenCatches", 5.0f},
                 {"CrazyThresholdPercent", 20.0f},     {"AfterCrazyRestorePercent", 50.0f},
                 {"AfterCatchRestorePercent", 40.0f},  {"MaxTimeWithoutHit", 3.0f},
                 {"MaxTimeBlocking", 1.0f},            {"MinTimeBetweenBlock", 0.0f},
                 {"ReactTimeIfPlayerNotAttacked", 100.0f}, {"TimeCrazyByPlayer", 5.0f}})
            Param(name, value);
        // The troll 250 in front of the player, facing it.
        troll = Walker("TrollBig01", "TrollBig", 0, 0, -250);
        // A yaw of pi faces +z here. The troll stands at z -250 and the player at z 0, so that is
        // towards the player; a yaw of 0 faces -z.
        troll->SetAngles(V3D(0, 3.14159265f, 0));
        troll->SetLife(1000);
        ai = new cAITrollBig(troll, nullptr, "TrollBig");
        troll->SetAIChar(ai);
    }
    // The managers, the state rows and the parameters are global, so whatever one test sets would
    // reach the next if it were not dropped here. Lua stays open until the arena is gone.
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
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
        // luaL_dostring gives 0 on success and otherwise leaves the error text on top of the
        // stack, which is what the failure message prints.
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // The text is copied into a std::string before the pop, because Lua may free its own string
    // once the value has left the stack. The log is then emptied, so each call returns only what
    // was added since the last one.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    void Param(const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("TrollBig", name, value, -1000.0f, 1000.0f);
    }
    std::string Action() const { return troll->GetActCtrl()->GetChannelActionName(0); }
    // Plays the action only when another one is running, so a troll already at rest is not
    // restarted.
    void Rest() {
        if (Action() != "Relax")
            Play(troll, "Relax");
    }
    // Runs a script method with an empty argument list. A call with arguments takes another path,
    // which the restore test covers.
    int Call(const char* name) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        return ai->CallFunction(name, &args, nullptr);
    }
    // Puts the troll into its attack approach and returns that state, or null if the lookup finds
    // another type, so callers assert first. The pointer is good only until the next state
    // replaces this one.
    cAICharStChaseDoActionEnt* Turn() {
        ai->attackMode = true;
        EXPECT_TRUE(ai->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Fills a local copy, so a record is a snapshot and has to be fetched again after each new
    // attack choice.
    static stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // Starts a chase and reads the state back from the controller. The new chase takes the place
    // of the state before it, so a pointer from an earlier Turn or Chase must not be used
    // afterwards.
    cAICharStChaseTrollBig* Chase() {
        EXPECT_TRUE(ai->StartChase());
        return dynamic_cast<cAICharStChaseTrollBig*>(ai->GetStateController()->GetState());
    }

    cWalkCharEntity* troll = nullptr;
    cAITrollBig* ai = nullptr;
};

TEST_F(AITrollBigTest, DescriptionsAndTheStatesTurnTests) {
    for (const char* d : {"TROLL BIG CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_STREQ(ai->extraAttackAction.c_str(), "AttackAir");
    EXPECT_EQ(ai->obstaclePeriod, 0.1f);
    cAICharStChaseTrollBig* chase = Chase();
    ASSERT_NE(chase, nullptr);
    // Names are compared whole, whatever the action set.
    troll->SetActionSet("Block");
    for (const char* a : {"TurnLeft", "TurnRight", "BlockTurnLeft", "BlockTurnRight", "PickTurnLeft", "PickTurnRight"})
        EXPECT_TRUE(chase->IsTurnStepAnim(a)) << a;
    // "BlockTurnLeft2" begins with an accepted name and is still refused, which rules out a match
    // by prefix.
    for (const char* a : {"BlockTurnLeft2", "Turn180", "Walk"})
        EXPECT_FALSE(chase->IsTurnStepAnim(a)) << a;
    troll->SetActionSet("");
    // A running "TurnLeft" never blocks a new turn, even when it moves the body.
    cActClass* c = FindActClass("TrollBig");
    c->FindAction("TurnLeft")->GetAI()->bDisplacement = true;
    Play(troll, "TurnLeft");
    EXPECT_TRUE(chase->TryTurnInPlace(V3D(0, 0, -1), 3.0f)) << "a half turn from facing +z";
    EXPECT_EQ(Action(), "Turn180");
    // Unlike the plain "TurnLeft" above, a running "BlockTurnLeft" that rotates the body holds off
    // the new turn: the try answers false and the action stays.
    c->FindAction("BlockTurnLeft")->GetAI()->bRot = true;
    Play(troll, "BlockTurnLeft");
    EXPECT_FALSE(chase->TryTurnInPlace(V3D(0, 0, -1), 3.0f));
    EXPECT_EQ(Action(), "BlockTurnLeft");
    // The go-to turn rate by speed, the chase's by the running state.
    struct Case {
        float speed, rate;
    } cases[] = {{0.5f, 2.5f}, {0.25f, 2.5f}, {0.51f, 3.0f}, {1.0f, 3.0f}};
    // The limit lies at 0.5 and belongs to the slower side: 0.5 still gives a rate of 2.5, and
    // 0.51 gives 3.0.
    for (const Case& k : cases) {
        stGoToParams p;
        p.Set(V3D(0, 0, -900), k.speed, false, false, -1.0f);
        const char* desc = "GO TO CHAR STATE";
        // The caller owns a state made this way, so the unique_ptr deletes it at the end of each
        // pass.
        std::unique_ptr<cAIComponent> s(ai->CreateState(&desc, &p, ai));
        auto* goTo = dynamic_cast<cAICharStGoToTrollBig*>(s.get());
        ASSERT_NE(goTo, nullptr);
        EXPECT_EQ(goTo->GetGoToTurn(), k.rate) << k.speed;
        EXPECT_EQ(goTo->m_defaultTurn, k.rate) << k.speed;
    }
    EXPECT_EQ(chase->m_defaultTurn, 2.5f);
    cAICharStChaseDoActionEnt* turn = Turn(); // the chase above goes
    ASSERT_NE(turn, nullptr);
    // The attack approach holds a chase of its own. Full speed raises that one's rate to 3.0,
    // while the plain chase above kept 2.5.
    auto* inner = dynamic_cast<cAICharStChaseTrollBig*>(turn->GetChase());
    ASSERT_NE(inner, nullptr);
    inner->SetSpeed(1.0f);
    EXPECT_EQ(inner->m_defaultTurn, 3.0f) << "inside an attack approach";
}

TEST_F(AITrollBigTest, SideChoiceAtOnceEarlyRetryAndBackingPause) {
    cAICharStChaseTrollBig* chase = Chase();
    ASSERT_NE(chase, nullptr);
    // The timer starts full at 2.5, which is why the first step below chooses a side without
    // waiting.
    EXPECT_EQ(chase->sideTimer, 2.5f);
    chase->m_moveMode = 0;
    EXPECT_TRUE(chase->ChaseStep());
    EXPECT_TRUE(chase->sideTimer == 0.0f || (chase->sideTimer >= 2.0f && chase->sideTimer <= 2.5f))
        << "chosen at once: " << chase->sideTimer;
    // Blocked sides: idle, and a new choice within half a second (once the
    // chase has stood a quarter second, the enemy step hands it over).
    ai->lastStepTime = 0.1f;
    // The qualified call skips the overrides and runs only the base tick, so time in the state
    // passes without a chase step. The limit of 100 ends the loop if that time should not advance.
    for (int i = 0; i < 100 && chase->GetTimeInState() < 0.25f; ++i)
        chase->cAIState::PeriodicTick();
    cWalkCharEntity* left = Walker("Left", "TrollSmall", 120, 0, -250);
    cWalkCharEntity* right = Walker("Right", "TrollSmall", -120, 0, -250);
    (void)left, (void)right;
    // With a small troll 120 away on either flank, both side 1 and side 2 have to fall back to 0.
    for (int side : {1, 2}) {
        chase->side = side;
        chase->sideTimer = 0.0f;
        chase->m_moveMode = 0;
        EXPECT_TRUE(chase->ChaseStep());
        EXPECT_EQ(chase->side, 0) << side;
        // A timer between 2.0 and 2.5 leaves at most 0.5 of the full 2.5 before the next choice;
        // starting again from 0 would cost the whole wait.
        EXPECT_GE(chase->sideTimer, 2.0f) << side;
        EXPECT_LE(chase->sideTimer, 2.5f) << side;
    }
    // Backing off at full speed into something behind: a one-second pause.
    cWalkCharEntity* behind = Walker("Behind", "TrollSmall", 0, 0, -400);
    (void)behind;
    // A walk of -1 is backing at full speed. The troll faces +z, so the walker at z -400 stands
    // 150 behind it.
    chase->GetControl()->Walk = -1.0f;
    chase->KeepDistance();
    EXPECT_TRUE(chase->backingPause);
    EXPECT_EQ(chase->GetControl()->Walk, 0.0f);
    // Three steps of 0.3 make 0.9, still inside the one-second pause. The fourth makes 1.2 and
    // ends it.
    ai->lastStepTime = 0.3f;
    for (int i = 0; i < 3; ++i) {
        // The walk is set again on every pass, so a change made by the distance keeping would show
        // in the check below.
        chase->GetControl()->Walk = 0.5f;
        chase->KeepDistance();
        EXPECT_TRUE(chase->backingPause) << i;
        EXPECT_EQ(chase->GetControl()->Walk, 0.5f) << "the base keeping does not run";
    }
    chase->KeepDistance();
    EXPECT_FALSE(chase->backingPause);
    EXPECT_EQ(chase->backingPauseTimer, 0.0f);
}

TEST_F(AITrollBigTest, ACrystalHitChangesNothing) {
    Rest();
    troll->GetHitRecord().Type = "Crystal";
    troll->GetHitRecord().Reaction = 3;
    troll->GetHitRecord().SetAttacker("Kestrel");
    // This name differs from the attacker's, so a hit that changed the target would be noticed.
    ai->targetName = "Someone";
    lines.clear();
    ai->OnDamage(50, "Kestrel");
    EXPECT_EQ(Action(), "Relax");
    EXPECT_STREQ(ai->targetName.c_str(), "Someone");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(troll->GetLife(), 1000);
}

TEST_F(AITrollBigTest, CloseAndRunAttacksByDistanceRageAndTheMountedPlayer) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    struct Case {
        float z;
        bool close;
    } cases[] = {{-250, true}, {-700, true}, {-1000, false}};
    // The player is at the origin, so z gives the distance: 250 and 700 count as close, 1000 does
    // not.
    for (const Case& k : cases) {
        troll->SetPosition(V3D(0, 0, k.z));
        ai->GetDoActionParams()->action = " ";
        // The evaluation only leaves a pending decision and the flag. The attack itself is drawn
        // by the separate calls further down, which write it into the approach state's record.
        ai->EvaluateAttackChoice();
        EXPECT_TRUE(ai->decisionPending) << k.z;
        EXPECT_EQ(ai->playerNotCovering, k.close) << ai->GetDistanceToTarget();
    }
    // Close attacks never repeat at once.
    std::string last;
    // `last` starts empty, so the first draw always passes the repeat check and the other eight
    // are compared with the one before.
    for (int i = 0; i < 9; ++i) {
        ai->ChooseAttack();
        const stChaseDoActionParams r = Record(turn);
        const std::string a = r.sAction.c_str();
        // The longest distance goes with the name: 300 for "Attack" and "Attack0", 400 for
        // "Attack1".
        EXPECT_TRUE((a == "Attack" || a == "Attack0") ? r.fActMaxDist == 300.0f : (a == "Attack1" && r.fActMaxDist == 400.0f))
            << a;
        EXPECT_EQ(r.fActMinDist, 100.0f);
        EXPECT_NE(a, last);
        last = a;
    }
    // Run attacks: "RunRage" only in rage.
    for (int i = 0; i < 6; ++i) {
        ai->ChooseAttackAgainstCover();
        const std::string a = Record(turn).sAction.c_str();
        EXPECT_TRUE(a == "RunAttack" || a == "RunAttack0") << a;
    }
    // 200 of 1000 is below the 30 percent limit, so the troll is in rage from here until its life
    // is set back to 1000.
    troll->SetLife(200);
    ai->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(turn).sAction.c_str(), "RunRage");
    EXPECT_EQ(Record(turn).fActMinDist, 800.0f);
    EXPECT_EQ(Record(turn).fActMaxDist, 1500.0f);
    // The player rides another enemy: close blows at 100 to 250, the chase band 400 to 700.
    cWalkCharEntity* mount = Walker("Mount", "TrollSmall", 2000, 0, 0);
    cAIStatisticsManager::GetInstance()->SetMountedEntity(mount);
    // At this distance the evaluation above said not close, so a true answer now can only come
    // from the mounted player.
    troll->SetPosition(V3D(0, 0, -1000));
    ai->GetDoActionParams()->action = " ";
    ai->EvaluateAttackChoice();
    EXPECT_TRUE(ai->playerNotCovering) << "always close while the player rides";
    ai->ChooseAttack();
    // rfind with position 0 matches only at the start, so any variant number after the name is
    // accepted.
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()).rfind("AttackTrollBig", 0), 0u);
    EXPECT_EQ(Record(turn).fActMinDist, 100.0f);
    EXPECT_EQ(Record(turn).fActMaxDist, 250.0f);
    // This chase replaces the approach, so `turn` must not be read after this line.
    cAICharStChaseTrollBig* chase = Chase();
    ASSERT_NE(chase, nullptr);
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 400.0f);
    EXPECT_EQ(p.fMaxDist, 700.0f);
    // Half of the admitted attack checks are refused.
    troll->SetPosition(V3D(0, 0, -250));
    troll->SetLife(1000);
    // These settings, together with a waiting time of 0 in the table, remove the other grounds for
    // refusal, so that only the draw decides.
    ai->candidate = true;
    ai->areaState = cAIEnemy::AREA_IN;
    ai->SetEnable(true);
    cAIAttackParamsTable::GetInstance()->SetParams("TrollBig", 1, 3, 3, 5, 0.0f);
    int refused = 0;
    // With even odds 200 checks give about 100 refusals with a deviation of about 7, so the bounds
    // of 70 and 130 lie some four deviations out.
    for (int i = 0; i < 200; ++i)
        refused += !ai->CanAttackNow();
    EXPECT_GT(refused, 70);
    EXPECT_LT(refused, 130);
    cAIStatisticsManager::GetInstance()->SetMountedEntity(troll);
    refused = 0;
    // If the draw still applied, 50 passes in a row would be all but impossible.
    for (int i = 0; i < 50; ++i)
        refused += !ai->CanAttackNow();
    EXPECT_EQ(refused, 0) << "the troll it rides is not refused";
}

TEST_F(AITrollBigTest, CatchesAreSpacedAlsoAfterAFailedCoin) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    Steps(400); // past the first spacing
    troll->SetPosition(V3D(0, 0, -250));
    player->SetPosition(V3D(0, 0, 0));
    int caught = 0, asked = 0;
    for (int round = 0; round < 6; ++round) {
        const float before = stats->GetTimeStamp("TrollBigLastCatch");
        caught += ai->TryCatchPlayer();
        ++asked;
        // The stamp moves whether or not the catch succeeds, so a failed draw uses up the spacing
        // too and the 20 tries below must all fail.
        EXPECT_GT(stats->GetTimeStamp("TrollBigLastCatch"), before) << "stamped before the coin";
        // Within the spacing nothing is caught, whatever the coin said.
        for (int i = 0; i < 20; ++i)
            EXPECT_FALSE(ai->TryCatchPlayer());
        // These steps have to cover more than the 5 seconds of TimeBetweenCatches, or the next
        // round could not set a newer stamp. Both characters are then put back, as they may have
        // moved meanwhile.
        Steps(310);
        troll->SetPosition(V3D(0, 0, -250));
        player->SetPosition(V3D(0, 0, 0));
    }
    EXPECT_GT(caught, 0);
    EXPECT_LT(caught, asked);
    // Too far, or the player under the vial's protection: no catch.
    troll->SetPosition(V3D(0, 0, -300));
    EXPECT_FALSE(ai->TryCatchPlayer());
}

TEST_F(AITrollBigTest, TheRageHookRunsOnceAndTheMemberReadsTheRage) {
    // Starts as true so that the read has to write false to pass.
    bool rage = true;
    ASSERT_TRUE(ai->AccessBool("bInRage", &rage, false));
    EXPECT_FALSE(rage);
    EXPECT_FALSE(ai->AccessBool("bInRage", &rage, true)) << "read only";
    troll->SetLife(299);
    EXPECT_TRUE(ai->IsInRage());
    EXPECT_TRUE(ai->IsInRage());
    // Leaving the rage and entering it again must not run the hook a second time, so the log below
    // holds a single call after both rages.
    troll->SetLife(600);
    EXPECT_FALSE(ai->IsInRage());
    troll->SetLife(100);
    ASSERT_TRUE(ai->AccessBool("bInRage", &rage, false));
    EXPECT_TRUE(rage);
    EXPECT_EQ(Calls(), "OnStartRageFX TrollBig01;");
    troll->SetLife(300);
    EXPECT_FALSE(ai->IsInRage()) << "strictly below the threshold";
}

TEST_F(AITrollBigTest, SoftHitsOnlyInsideTheHitWindowAndHitsFromBehind) {
    ai->SetEnable(true);
    Steps(200);
    troll->SetPosition(V3D(0, 0, -250));
    Rest();
    // The same soft hit is given twice. It is refused while no window is open, and after
    // CreateHitWindow it plays.
    EXPECT_FALSE(ai->PlayHitReaction(AI_SECTOR_FRONT, 1));
    EXPECT_EQ(Action(), "Relax");
    EXPECT_EQ(Call("CreateHitWindow"), 0);
    EXPECT_TRUE(ai->PlayHitReaction(AI_SECTOR_FRONT, 1));
    EXPECT_EQ(Action(), "HitSoftFront");
    // From behind a soft or medium hit ends in the hard-hit choice.
    for (int i = 0; i < 20; ++i) {
        Rest();
        ai->PlayHitReaction(AI_SECTOR_BACK, 2);
        EXPECT_TRUE(Action() == "HitMedBack" || Action() == "HitMedBackTurn180") << Action();
    }
    // While the troll is crazy, a medium hit from the front plays "HitCrazy" in place of the usual
    // front reaction.
    ai->bIsCrazy = true;
    Rest();
    ai->PlayHitReaction(AI_SECTOR_FRONT, 2);
    EXPECT_EQ(Action(), "HitCrazy");
    ai->bIsCrazy = false;
    EXPECT_FALSE(ai->PlayHitReaction(AI_SECTOR_FRONT, -1));
}

TEST_F(AITrollBigTest, BlocksEndByEachOfTheirConditions) {
    ai->SetEnable(true);
    Steps(60);
    troll->SetPosition(V3D(0, 0, -250));
    player->SetPosition(V3D(0, 0, 0));
    struct Case {
        const char* what;
        float maxWithoutHit;
        bool leaveBlock; // another action replaces the block
        bool playerAway;
        const char* line;
        const char* action; // after the resolution
    } cases[] = {
        {"another action", 10.0f, true, false, "action is different from block", "Attack"},
        {"no hit for too long", 0.3f, false, false, "'MaxTimeWithoutHit' has expired", "BlockFrontEnd"},
        {"the drawn duration, player in front", 10.0f, false, false, "exited with 'BlockAttack'", "BlockFrontAttack"},
        {"the drawn duration, player away", 10.0f, false, true, "Block end instead of BlockAttack", "BlockFrontEnd"},
    };
    // Each row lets one condition end the block. A hit limit of 10 is far above MaxTimeBlocking of
    // 1, so it stays out of the way, while 0.3 is there to run out first.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Param("MaxTimeWithoutHit", k.maxWithoutHit);
        // At z -2000 the player is 1750 away and behind the troll, so the block ends without its
        // counterattack.
        player->SetPosition(k.playerAway ? V3D(0, 0, -2000) : V3D(0, 0, 0));
        troll->SetPosition(V3D(0, 0, -250));
        Rest();
        lines.clear();
        ASSERT_TRUE(ai->StartBlock(AI_SECTOR_FRONT, 0.0f));
        EXPECT_EQ(Action(), "BlockFrontInit");
        // The suffix belongs to the block alone, and every way out of the block has to clear it
        // again, as checked at the end of the case.
        EXPECT_STREQ(troll->GetExtraSufix(), "Block");
        ASSERT_TRUE(ai->IsBlockResolutionHeld());
        // Never a second resolution while one is held.
        ISchedFunctor* held = ai->blockResolution;
        ai->ScheduleBlockResolution(0.25f);
        EXPECT_EQ(ai->blockResolution, held);
        if (k.leaveBlock)
            Play(troll, "Attack");
        // The places are set again after each step so that movement cannot change which condition
        // applies. The limit of 120 steps keeps a block that never ends from hanging the test; the
        // check after the loop then reports it.
        for (int i = 0; i < 120 && ai->IsBlockResolutionHeld(); ++i) {
            Steps(1);
            troll->SetPosition(V3D(0, 0, -250));
            player->SetPosition(k.playerAway ? V3D(0, 0, -2000) : V3D(0, 0, 0));
        }
        EXPECT_FALSE(ai->IsBlockResolutionHeld());
        EXPECT_EQ(Count(k.line), 1);
        // Compared by prefix, since the counterattack may be "BlockFrontAttack" or
        // "BlockFrontAttack0".
        EXPECT_EQ(Action().rfind(k.action, 0), 0u) << Action();
        EXPECT_STREQ(troll->GetExtraSufix(), "");
    }
    // From behind: no block.
    Rest();
    EXPECT_FALSE(ai->StartBlock(AI_SECTOR_BACK, 0.0f));
}

// The block turns the troll to face the player on the spot over half a
// second through its timed mover, not at once.
TEST_F(AITrollBigTest, BlockTurnsToThePlayerOverHalfASecond) {
    ai->SetEnable(true);
    Steps(60);
    troll->SetPosition(V3D(0, 0, -250));
    player->SetPosition(V3D(400, 0, -250)); // to its side
    Rest();
    troll->SetAngles(V3D(0, 0, 0));
    // The player is 400 along x at the same z, so atan2(0, 400) is 0 and the expected yaw is
    // -1.57. The remainder keeps the angle within half a turn either way.
    const float facing = std::remainder(-std::atan2(0.0f, 400.0f) - 1.57f, 6.2832f);
    ASSERT_TRUE(ai->StartBlock(AI_SECTOR_FRONT, 0.0f));
    EXPECT_NEAR(troll->GetAngles().y, 0.0f, 1e-4f) << "no turn at once";
    const sCharObjMove& move = troll->GetCharObjMove();
    EXPECT_TRUE(move.Active);
    EXPECT_EQ(move.EaseType, 4);
    EXPECT_FLOAT_EQ(move.Duration, 0.5f);
    EXPECT_NEAR(move.TargetAng.y, facing, 1e-4f);
    // The target place is where the troll already stands, so the mover turns it without sliding
    // it.
    EXPECT_NEAR(move.TargetPos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(move.TargetPos.z, -250.0f, 1e-3f);
}

TEST_F(AITrollBigTest, ATrollThatGoesWhileBlockingLeavesNoCallBehind) {
    ai->SetEnable(true);
    Steps(60);
    troll->SetPosition(V3D(0, 0, -250));
    ASSERT_TRUE(ai->StartBlock(AI_SECTOR_FRONT, 0.0f));
    ASSERT_TRUE(ai->IsBlockResolutionHeld());
    lines.clear();
    ASSERT_TRUE(troll->Delete()); // its AI goes with it at the next step
    // Both pointers dangle once the step below has run, so they are cleared here; TearDown uses
    // neither.
    troll = nullptr;
    ai = nullptr;
    Steps(2);
    // The scheduler is driven by hand with times from 1000 to 1004, far beyond the block's delay.
    // A call still held would run now, on an AI that is gone.
    for (int i = 0; i < 5; ++i)
        CSchedFunctorManager::GetInstance()->Update(1000.0f + float(i));
    EXPECT_EQ(Count("BlockSlot"), 0);
}

TEST_F(AITrollBigTest, CrazyEndAndRestoresNeverLowerTheLife) {
    SetInt("ScorerBossInvulnerable", 1);
    // OnCrazyEnd restores to half of 1000, so 100 becomes 500, while the 900 further down is
    // already above that and stays.
    troll->SetLife(100);
    ai->bCrazyByPlayerDone = true;
    EXPECT_EQ(Call("OnCrazyEnd"), 0);
    EXPECT_EQ(AIGvarInt("ScorerBossInvulnerable", -1), 0);
    EXPECT_EQ(troll->GetLife(), 500);
    EXPECT_FALSE(ai->bCrazyByPlayerDone);
    SetInt("ScorerBossInvulnerable", 2);
    troll->SetLife(900);
    EXPECT_EQ(Call("OnCrazyEnd"), 0);
    EXPECT_EQ(AIGvarInt("ScorerBossInvulnerable", -1), 2) << "only 1 becomes 0";
    EXPECT_EQ(troll->GetLife(), 900) << "never lowered";
    ai->bCrazyByPlayerDone = true;
    EXPECT_EQ(Call("RecoverFromCatch"), 0);
    EXPECT_EQ(troll->GetLife(), 900);
    EXPECT_FALSE(ai->bCrazyByPlayerDone);
    // The restore after a catch is 40 percent, so 10 becomes 400.
    troll->SetLife(10);
    EXPECT_EQ(Call("RecoverFromCatch"), 0);
    EXPECT_EQ(troll->GetLife(), 400);
    SetInt("ScorerBossInvulnerable", 0);
    // Methods with arguments go to the enemy base and change nothing.
    sArgCollection args;
    cScriptArgsWriter w(&args);
    w.WriteFloat(1.0f);
    troll->SetLife(10);
    ai->CallFunction("OnCrazyEnd", &args, nullptr);
    EXPECT_EQ(troll->GetLife(), 10);
    // The player's hits drive the troll crazy once below the threshold, with its life held there.
    SetInt("RideTutorialPassed", 3);
    ai->SetEnable(true);
    // 150 is below the crazy limit of 200, so the hit sets off the crazy state and the life ends
    // at 200, higher than before the hit.
    troll->SetLife(150);
    troll->GetHitRecord().Type = "Whip";
    troll->GetHitRecord().Reaction = 1;
    troll->GetHitRecord().SetAttacker("Kestrel");
    ai->OnDamage(20, "Kestrel");
    EXPECT_TRUE(ai->bCrazyByPlayerDone);
    EXPECT_EQ(troll->GetLife(), 200);
    SetInt("RideTutorialPassed", 0);
}

TEST_F(AITrollBigTest, ThePushReachesOnlySmallTrollsInTheSphere) {
    cAIAttackParamsTable::GetInstance()->SetParams("TrollSmall", 2, 1, 3, 5, 0.0f);
    // Every walker gets the same AI class and only the behaviour name differs, so "Other" shows
    // that the push goes by behaviour.
    auto small = [&](const char* name, float x, float z, const char* behaviour) {
        cWalkCharEntity* w = Walker(name, "TrollSmall", x, 0, z);
        w->SetAIChar(new cAITrollSmall(w, nullptr, behaviour));
        static_cast<cAITrollSmall*>(w->GetAIChar())->SetEnable(true);
        return w;
    };
    // The troll faces +z: 200 ahead is z = -50.
    cWalkCharEntity* near = small("Near", 0, -50, "TrollSmall");
    // This one is 850 ahead of the troll, against 200 for "Near". "Other" is about 224 away, so it
    // is not distance that spares it.
    cWalkCharEntity* far = small("Far", 0, 600, "TrollSmall");
    cWalkCharEntity* other = small("Other", 100, -50, "TrollBig");
    EXPECT_EQ(Call("PushEvent"), 0);
    // Any of the push actions counts, since the variants all begin with "HitTrollBig".
    auto acted = [](cWalkCharEntity* w) {
        return std::string(w->GetActCtrl()->GetChannelActionName(0)).rfind("HitTrollBig", 0) == 0;
    };
    EXPECT_TRUE(acted(near));
    EXPECT_FALSE(acted(far));
    EXPECT_FALSE(acted(other)) << "not a small troll's behaviour";
    EXPECT_FALSE(acted(player));
}

} // namespace
