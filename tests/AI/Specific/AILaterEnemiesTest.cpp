// The later content's ghoul and reaper with the chase and do-action states
// they share: the state factories, the strafing step, the attack path test,
// the reaper's colour, counter and strafe, and the ghoul's feeding,
// berserker mode, vomit, electrocution and dodges.
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIGhoulDLC.h"
#include "AI/Specific/AIMirela.h"
#include "AI/Specific/AIReaperDLC.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "CrewArena.h"
#include "World/WorldClock.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// What the world's trace meets: one entity at a given sideways offset.
struct sTraceWorld {
    cEntity* onLine[3] = {nullptr, nullptr, nullptr};
    int calls = 0;
};
sTraceWorld g_trace;

bool LineTrace(bool, bool, cEntity*, uint32_t mask, const V3D& start, const V3D&, V3D*, cEntity** entity, bool,
               V3D*, int) {
    EXPECT_EQ(mask, 16u);
    // Lines go ahead along -z from x = 0 (middle), x = +150 and x = -150.
    const int line = std::fabs(start.x) < 1.0f ? 0 : start.x > 0.0f ? 1 : 2;
    ++g_trace.calls;
    *entity = g_trace.onLine[line];
    return *entity != nullptr;
}

class AILaterEnemiesTest : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        Lua("GhoulDLC = {}\nMirela = {}\n"
            "for _, n in ipairs({'OnEnterBerserker', 'OnExitBerserker', 'OnStopEating'}) do\n"
            "  GhoulDLC[n] = function(...) local p = {} for _, v in ipairs({...}) do p[#p + 1] = tostring(v) end\n"
            "    calls = calls .. 'GhoulDLC.' .. n .. '(' .. table.concat(p, ',') .. ');' end end\n"
            "function Mirela.FirstCrazyGhoulZoom(n) calls = calls .. 'Mirela.FirstCrazyGhoulZoom(' .. n .. ');' end\n");
        Class("GhoulDLC", {"Attack", "Attack0", "Attack1", "Vomit", "EatCorpse", "EatCorpse0", "EatCorpseEnd",
                           "Electrocute_init", "Electrocute_end", "CrazyInit"});
        RegisterActClass("GhoulDLC")->FindAction("DodgeBack")->AnmTotalTime = 1.5f;
        RegisterActClass("GhoulDLC")->FindAction("DodgeLeft")->AnmTotalTime = 1.5f;
        RegisterActClass("GhoulDLC")->FindAction("DodgeRight")->AnmTotalTime = 1.5f;
        RegisterActClass("Kestrel")->CreateAction("AttackDhL");
        RegisterActClass("Reaper")->CreateAction("Block")->GetTracks().AddTrack("IsBlocking");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("GhoulDLC");
        Param("GhoulDLC", "MaxBerserkGhouls", 1);
        Param("GhoulDLC", "BerserkLife", 100);
        Param("GhoulDLC", "LifeThresholdForDinner", 50);
        Param("GhoulDLC", "CrazyThresholdPercent", 30);
        Param("GhoulDLC", "TimeCrazyByPlayer", 3);
        Param("GhoulDLC", "AfterCrazyRestorePercent", 40);
        cAIGhoulDLC::ResetBerserkerCount();
        cAIMirela::FirstCrazyReset();
        ghoul = Ghoul("GhoulDLC1", 0, 500);
        reaper = Enemy<cAIReaperDLC>("Reaper1", "Reaper", 600, 500);
        Steps(1);
    }
    void TearDown() override {
        SetAIWorldTraceHook(nullptr);
        CrewArena::TearDown();
        cAIGhoulDLC::ResetBerserkerCount();
        cAIMirela::FirstCrazyReset();
    }
    cAIGhoulDLC* Ghoul(const char* name, float x, float z) { return Enemy<cAIGhoulDLC>(name, "GhoulDLC", x, z); }
    // A second player character, standing in a trigger area of its own.
    cWalkCharEntity* OtherPlayer(const char* name) {
        cWalkCharEntity* p = Walker(name, "Kestrel", 0, 0, 0);
        GetWorld()->SetCurrentPlayer(p);
        return p;
    }
    cAIGhoulDLC* ghoul = nullptr;
    cAIReaperDLC* reaper = nullptr;
};

// Shared states -----------------------------------------------------------------------------------------

TEST_F(AILaterEnemiesTest, StateFactoriesGiveEachKindItsOwnStates) {
    stChaseParams cp;
    cp.Set(player, 150.0f, 600.0f, 1.0f, 3.0f, true);
    stDoActionParams dp;
    dp.pTarget = player;
    struct {
        cAIEnemy* enemy;
        const char* chase;
        bool ownDoAction;
    } kinds[] = {{ghoul, "CHASE GHOUL DLC STATE CHAR", true}, {reaper, "CHASE REAPER DLC STATE CHAR", false}};
    for (const auto& k : kinds) {
        for (const char* d : {"CHASE ENEMY STATE CHAR", "CHASE ENEMY STATE CHAR DLC", "CHASE CHAR STATE", k.chase}) {
            const char* desc = d;
            cAIComponent* s = k.enemy->CreateState(&desc, &cp, k.enemy);
            ASSERT_NE(s, nullptr) << d;
            EXPECT_STREQ(s->GetDesc(), k.chase) << d;
            auto* chase = dynamic_cast<cAICharStChaseEnemyDLC*>(s);
            ASSERT_NE(chase, nullptr);
            // A new chase starts without a side, due to choose one at once.
            EXPECT_EQ(chase->strafeSide, 0);
            EXPECT_EQ(chase->strafeTimer, chase->strafePeriod);
            delete s;
        }
        const char* desc = "DO ACTION ENT CHAR";
        cAIComponent* s = k.enemy->CreateState(&desc, &dp, k.enemy);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(dynamic_cast<cAICharDoActionEntGhoulDLC*>(s) != nullptr, k.ownDoAction) << s->GetDesc();
        delete s;
    }
    for (const char* d : {"DO ACTION ENT GHOUL_DLC", "DO ACTION ENT ENEMY DLC", "DO ACTION ENT ENEMY"})
        EXPECT_TRUE(cAICharDoActionEntGhoulDLC::IsClassDesc(d)) << d;
    EXPECT_FALSE(cAICharStChaseGhoulDLC::IsClassDesc("MOV STATE"));
}

TEST_F(AILaterEnemiesTest, FactoryRowsMakeTheLaterKinds) {
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "GhoulDLC";
    cWalkCharEntity* g = Walker("Ghoul9", "GhoulDLC", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(g, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIGhoulDLC*>(g->GetAIChar()), nullptr);
    r.behaviour = "Reaper";
    r.playingDLC = true;
    cWalkCharEntity* w = Walker("Reaper9", "Reaper", 900, 0, 900);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAIReaperDLC");
    EXPECT_NE(dynamic_cast<cAIReaperDLC*>(w->GetAIChar()), nullptr);
    const char* desc = "REAPER DLC CHAR";
    EXPECT_TRUE(reaper->IsThisYourDesc(&desc));
    desc = "AI ENEMY DLC";
    EXPECT_TRUE(ghoul->IsThisYourDesc(&desc));
}

// The first step draws a side at once; a side found blocked falls back to
// none and the next draw comes 3 to 4 s later (period 6 less 2 to 3 s).
TEST_F(AILaterEnemiesTest, StrafeStepDrawsAtOnceAndRetriesAfterABlockedSide) {
    ASSERT_TRUE(reaper->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseReaperDLC*>(reaper->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    chase->m_moveMode = 0;
    chase->ChaseStep();
    EXPECT_LT(chase->strafeTimer, 1.0f) << "drawn on the first step";
    EXPECT_EQ(std::fabs(chase->GetControl()->Str), chase->strafeSide ? 1.0f : 0.0f);

    ASSERT_TRUE(ghoul->StartChase());
    auto* g = dynamic_cast<cAICharStChaseGhoulDLC*>(ghoul->GetStateController()->GetState());
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 10; ++i) {
        crew::Solid() = true;
        crew::Wall() = true;
        g->strafeSide = AI_SIDE_RIGHT;
        g->strafeTimer = 0.0f;
        g->StrafeStep(sEnemyStrafeRow{});
        EXPECT_EQ(g->strafeSide, AI_SIDE_NONE);
        const float wait = g->strafePeriod - g->strafeTimer;
        EXPECT_GE(wait, 3.0f);
        EXPECT_LE(wait, 4.0f);
        EXPECT_EQ(g->GetControl()->Str, 0.0f);
    }
    crew::Solid() = false;
    crew::Wall() = false;
    g->strafeSide = AI_SIDE_LEFT;
    g->StrafeStep(sEnemyStrafeRow{});
    EXPECT_EQ(g->GetControl()->Str, -0.7f);
}

// Only something other than the target on one of the three lines blocks.
TEST_F(AILaterEnemiesTest, AttackPathBlockedOnlyByAnotherEntity) {
    SetAIWorldTraceHook(&LineTrace);
    ghoul->GetEntity()->SetPosition(V3D(0, 0, 0));
    ghoul->GetWalkChar()->SetLogicAngles(V3D(0, 0, 0));
    stDoActionParams dp;
    dp.pTarget = player;
    cAICharDoActionEntEnemyDLC state(ghoul->GetEntity(), ghoul, dp);
    cWalkCharEntity* other = Walker("Rock", nullptr, 0, 0, -300);
    struct {
        cEntity* middle;
        cEntity* right;
        cEntity* left;
        bool blocked;
    } cases[] = {{nullptr, nullptr, nullptr, false}, {player, player, player, false},
                 {other, nullptr, nullptr, true},    {nullptr, other, nullptr, true},
                 {player, nullptr, other, true}};
    for (const auto& c : cases) {
        g_trace = sTraceWorld{{c.middle, c.right, c.left}, 0};
        EXPECT_EQ(state.IsAttackPathBlocked(), c.blocked);
    }
    g_trace = sTraceWorld{};
    state.IsAttackPathBlocked();
    EXPECT_EQ(g_trace.calls, 3);
}

// The reaper --------------------------------------------------------------------------------------------

TEST_F(AILaterEnemiesTest, ReaperColourChaseAndAttackWhileBlocking) {
    cAIAttackParamsTable::GetInstance()->SetParams("Reaper", 0, 1, 1, 1, 100.0f);
    EXPECT_FALSE(reaper->CanAttackNow());
    int colour = 2;
    EXPECT_TRUE(reaper->AccessInt("iColor", &colour, true));
    EXPECT_TRUE(reaper->CanAttackNow());
    EXPECT_TRUE(reaper->bInvulnerableToFairy && reaper->bInvulnerableToBerserkFairy);
    EXPECT_EQ(reaper->GetPathRadius(), 50.0f + 700.0f);
    ASSERT_TRUE(reaper->StartChase());
    EXPECT_EQ(reaper->GetWalkChar()->GetGhostTime(), FLT_MAX);
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(reaper->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 400.0f);
    EXPECT_GE(p.fMaxDist, 700.0f);
    EXPECT_LE(p.fMaxDist, 1200.0f);
    // Its next action is its attack, even while it blocks.
    Engaging(reaper);
    cAICharStChaseDoActionEnt* turn = Turn(reaper);
    ASSERT_NE(turn, nullptr);
    Play(reaper->GetWalkChar(), "Block");
    ASSERT_TRUE(reaper->IsBlocking());
    reaper->ChooseNextAction();
    const stChaseDoActionParams r = Record(turn);
    EXPECT_EQ(r.sAction, "Attack");
    EXPECT_EQ(r.fActMinDist, 200.0f);
    EXPECT_EQ(r.fActMaxDist, 500.0f);
    EXPECT_TRUE(r.bActionStopped);
}

// Inside 200 units with a clear line the counter waits until the last
// dropped attack turn is more than 3 s old.
TEST_F(AILaterEnemiesTest, ReaperCounterWaitsThreeSecondsAfterTheStamp) {
    reaper->GetEntity()->SetPosition(V3D(0, 0, 150));
    Engaging(reaper);
    ASSERT_TRUE(reaper->StartChase());
    Steps(2);
    auto* chase = dynamic_cast<cAICharStChase*>(reaper->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    // At its target: its chase runs on.
    chase->SetStatus(AI_STATUS_ACTIVE);
    reaper->GetEntity()->SetPosition(V3D(0, 0, 150));
    player->SetPosition(V3D(0, 0, 0));
    if (!chase->IsLineClear())
        GTEST_SKIP() << "no clear line in this arena";
    reaper->fLastAttackTimeStamp = GetWorldTime() - 1.0f;
    EXPECT_TRUE(reaper->OnChaseThink(chase));
    EXPECT_NE(Action(reaper), "Attackb");
    reaper->fLastAttackTimeStamp = GetWorldTime() - 4.0f;
    EXPECT_FALSE(reaper->OnChaseThink(chase));
    EXPECT_EQ(Action(reaper), "Attackb");
}

// While a do-action runs the reaper never strafes.
TEST_F(AILaterEnemiesTest, ReaperNeverStrafesDuringADoAction) {
    ASSERT_TRUE(reaper->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseReaperDLC*>(reaper->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    stDoActionParams dp;
    dp.pTarget = player;
    const char* desc = "DO ACTION ENT CHAR";
    cAIComponent* doAction = reaper->CreateState(&desc, &dp, chase);
    ASSERT_NE(doAction, nullptr);
    ASSERT_TRUE(chase->AddLastSubComp(doAction));
    doAction->SetStatus(AI_STATUS_ACTIVE);
    chase->strafeSide = AI_SIDE_LEFT;
    chase->GetControl()->Str = -1.0f;
    chase->m_moveMode = 0;
    chase->ChaseStep();
    EXPECT_EQ(chase->GetControl()->Str, 0.0f);
}

// The ghoul -----------------------------------------------------------------------------------------

// Berserker mode by script: entered at once, ended by damage beyond its
// life pool with one exit call; a non-finite number is refused.
TEST_F(AILaterEnemiesTest, GhoulBerserkerByScript) {
    EXPECT_EQ(Call(ghoul, "ForceBerserker", {std::numeric_limits<float>::quiet_NaN()}), 0);
    EXPECT_FALSE(ghoul->bInBerserkerMode);
    Call(ghoul, "ForceBerserker", {0.0f});
    EXPECT_TRUE(ghoul->bInBerserkerMode);
    EXPECT_EQ(ghoul->berserkerLife, 100.0f);
    EXPECT_EQ(Calls(), "GhoulDLC.OnEnterBerserker(GhoulDLC1);");
    bool mode = false;
    EXPECT_TRUE(ghoul->AccessBool("bInBerserkerMode", &mode, false));
    EXPECT_TRUE(mode);
    EXPECT_EQ(Call(ghoul, "DoBerserkerDamage", {std::numeric_limits<float>::infinity()}), 0);
    EXPECT_TRUE(ghoul->bInBerserkerMode);
    EXPECT_EQ(Call(ghoul, "DoBerserkerDamage", {250.0f}), 0);
    EXPECT_FALSE(ghoul->bInBerserkerMode);
    EXPECT_EQ(ghoul->berserkerLife, 0.0f);
    Call(ghoul, "DoBerserkerDamage", {50.0f});
    EXPECT_EQ(Calls(), "GhoulDLC.OnExitBerserker(GhoulDLC1);");
}

// A vomit outside berserker mode becomes a claw "Attack" and is refused once;
// in berserker mode the choice is the vomit.
TEST_F(AILaterEnemiesTest, GhoulVomitsOnlyInBerserkerMode) {
    stDoActionParams dp;
    dp.pTarget = player;
    dp.sAction = "Vomit";
    dp.fMaxDist = 500.0f;
    cAICharDoActionEntGhoulDLC state(ghoul->GetEntity(), ghoul, dp);
    EXPECT_FALSE(state.CanDoAction());
    EXPECT_EQ(state.GetDoParams().sAction, "Attack");
    EXPECT_EQ(state.GetDoParams().fMaxDist, 250.0f);
    Engaging(ghoul);
    Call(ghoul, "ForceBerserker", {0.0f});
    cAICharStChaseDoActionEnt* turn = Turn(ghoul);
    ASSERT_NE(turn, nullptr);
    ghoul->ChooseAttack();
    EXPECT_EQ(Record(turn).sAction, "Vomit");
    EXPECT_EQ(Record(turn).fActMaxDist, 500.0f);
}

// The edge cases of its hits and meals, each from a fresh ghoul.
TEST_F(AILaterEnemiesTest, GhoulHitsWhileFeeding) {
    CSmartData* spot = Spot("Spot1", "hungerpoint", "GhoulDLC", 0, 2000);
    player->SetPosition(V3D(0, 0, -3000));
    ASSERT_TRUE(ghoul->OnActivate());
    ASSERT_EQ(ghoul->GetAssignedSmartData(), spot);
    ghoul->OnSmartObjectPicked();
    ASSERT_GT(ghoul->feedingStartTime, 0.0f);
    // Before three hits while feeding it does not defend.
    ghoul->hitsWhileFeeding = 2;
    EXPECT_FALSE(ghoul->Dodge(0, 0.3f, 1));
    EXPECT_EQ(ghoul->GetAssignedSmartData(), spot);
    // Tarrin's hit ends the meal, and the ghoul turns berserker.
    Play(ghoul->GetWalkChar(), "EatCorpse");
    Walker("Tarrin", "Kestrel", 0, 0, 1800);
    ghoul->OnDamage(1, "Tarrin");
    EXPECT_EQ(ghoul->GetAssignedSmartData(), nullptr);
    EXPECT_TRUE(ghoul->bInBerserkerMode);
    EXPECT_NE(Calls().find("GhoulDLC.OnEnterBerserker(GhoulDLC1);"), std::string::npos);
}

// Fought by a player character other than Kestrel from another trigger
// area, the ghoul dodges and its life stays; the dodge's invulnerability is
// lifted by its scheduled call, which goes with the ghoul.
TEST_F(AILaterEnemiesTest, GhoulDodgesAnotherPlayerInAnotherArea) {
    auto* zone = static_cast<cTriggerAreaEntity*>(world->CreateEntity("AreaA", 0, 0, 500, AreaTypeHash));
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(zone->SetBoxesString("0,0,500#0,0,0#300,200,300"));
    cWalkCharEntity* mirela = OtherPlayer("MirelaPlayer");
    mirela->SetPosition(V3D(0, 0, -2000));
    ASSERT_NE(FindTriggerAreaAt(V3D(0, 0, 500)), FindTriggerAreaAt(V3D(0, 0, -2000)));
    ghoul->GetWalkChar()->SetLife(80);
    ghoul->OnDamage(30, "MirelaPlayer");
    EXPECT_EQ(ghoul->GetWalkChar()->GetLife(), 110);
    EXPECT_TRUE(EnemyNameIsOneOf(Action(ghoul).c_str(), {"DodgeBack", "DodgeLeft", "DodgeRight"})) << Action(ghoul);
    ghoul->ReactToPreHit("MirelaPlayer", 0.3f, V3D(0, 0, -2000), 0, 0);
    EXPECT_TRUE(ghoul->GetWalkChar()->IsInvulnerable());
    const int pending = CSchedFunctorManager::GetInstance()->GetPendingCount();
    EXPECT_GE(pending, 1);
    // Another AI takes the body: the ghoul goes, its scheduled call with it.
    cWalkCharEntity* body = ghoul->GetWalkChar();
    body->SetAIChar(new cAIReaperDLC(body, nullptr, "Reaper"));
    ghoul = nullptr;
    EXPECT_EQ(CSchedFunctorManager::GetInstance()->GetPendingCount(), pending - 1);
}

// "Mirela.FirstCrazyGhoulZoom" once per run, only for "MirelaPlayer", again
// after the companion's reset; the 0.5 s electrocution of "AttackDhL".
TEST_F(AILaterEnemiesTest, GhoulCrazyZoomAndElectrocution) {
    Engaging(ghoul);
    cWalkCharEntity* w = ghoul->GetWalkChar();
    Walker("MirelaPlayer", "Kestrel", 0, 0, 400);
    struct {
        const char* attacker;
        bool reset;
        bool zoom;
    } cases[] = {{"Kestrel", false, false}, {"MirelaPlayer", false, true}, {"MirelaPlayer", false, false},
                 {"MirelaPlayer", true, true}};
    for (const auto& c : cases) {
        if (c.reset)
            cAIMirela::FirstCrazyReset();
        ghoul->SetSpecialState(false, 0);
        w->SetLife(20);
        Calls();
        ghoul->OnDamage(1, c.attacker);
        EXPECT_EQ(Calls().find("Mirela.FirstCrazyGhoulZoom(GhoulDLC1)") != std::string::npos, c.zoom) << c.attacker;
    }
    ghoul->SetSpecialState(false, 0);
    w->SetLife(100);
    Play(player, "AttackDhL");
    ghoul->OnDamage(1, "Kestrel");
    EXPECT_EQ(ghoul->electrocution, 0.5f);
    EXPECT_FALSE(ghoul->CanEngage());
    EXPECT_FALSE(ghoul->CanAttackNow());
    EXPECT_TRUE(ghoul->PlayHitReaction(0, 1));
    EXPECT_EQ(Action(ghoul), "Electrocute_init");
    ghoul->Think(0.3f);
    EXPECT_GT(ghoul->electrocution, 0.0f);
    ghoul->Think(0.3f);
    EXPECT_EQ(ghoul->electrocution, 0.0f);
    EXPECT_EQ(Action(ghoul), "Electrocute_end");
}

// At "MaxBerserkGhouls" counted no further ghoul sets out for remains; the
// count never drops below 0 and the statistics manager's reset clears it.
TEST_F(AILaterEnemiesTest, GhoulBerserkerCountLimitsTheMeals) {
    player->SetPosition(V3D(0, 0, -3000));
    Spot("Remains", "ghouldlcdeath", "GhoulDLC", 0, 1500);
    cAIGhoulDLC* other = Ghoul("GhoulDLC2", 300, 500);
    Engaging(ghoul);
    Engaging(other);
    ghoul->GetWalkChar()->SetLife(20);
    other->GetWalkChar()->SetLife(20);
    ghoul->berserkerEndTime = other->berserkerEndTime = GetWorldTime() - 10.0f;
    ASSERT_TRUE(ghoul->TryGoEatCorpse());
    EXPECT_EQ(cAIGhoulDLC::GetBerserkerCount(), 1);
    EXPECT_FALSE(other->TryGoEatCorpse()) << "MaxBerserkGhouls is 1";
    ghoul->ReleaseSmartData();
    ghoul->ReleaseSmartData();
    EXPECT_EQ(cAIGhoulDLC::GetBerserkerCount(), 0);
    ghoul->berserkerEndTime = GetWorldTime() - 10.0f;
    ASSERT_TRUE(ghoul->TryGoEatCorpse());
    cAIStatisticsManager::GetInstance()->Reset();
    EXPECT_EQ(cAIGhoulDLC::GetBerserkerCount(), 0);
}

// The pack calls look each ghoul up again: one that dies on the way is skipped.
TEST_F(AILaterEnemiesTest, GhoulPackCallsSurviveAGhoulDyingOnTheWay) {
    cAIGhoulDLC* other = Ghoul("GhoulDLC2", 300, 500);
    other->GetWalkChar()->SetLife(0);
    cAIGhoulDLC::ForceAllGhoulsToAttack();
    EXPECT_EQ(Calls(), "GhoulDLC.OnStopEating();");
    ghoul->NotifyCorpseToGhouls();
    Call(ghoul, "NotifyCorpseToGhouls");
}

} // namespace
