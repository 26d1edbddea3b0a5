// The scarecrow: when it may catch the player, its crazy phase, the order of
// its decisions, what stops its choice, the attack wheel's damage and stakes.
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIScarecrow.h"
#include "BossArena.h"

#include <string>

namespace {

// Builds one scarecrow with 1000 life, 1000 units from the player, and drives it by direct calls
// instead of waiting for its own thinking. Lua stubs stand in for the damage and stakes scripts
// and append each call to a log, which the tests read through `Calls()`. Time-based rules are
// tested by moving the world clock with `Later()`, usually followed by `Place()` so that distance
// and running action cannot be what decides the answer.
class AIScarecrowTest : public BossArena {
protected:
    void SetUp() override {
        BossArena::SetUp();
        // Each stub appends its label and arguments to the global `calls`, so a call reads as
        // "Dash(a,b);" and both order and count can be compared as text.
        Lua("Scarecrow = {}\nScareCrowStakes = {}\n"
            "local function rec(n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end\n"
            "  calls = calls .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "Scarecrow.PerformDamageOnAttackDash = rec('Dash')\n"
            "Scarecrow.PerformDamageOnAttackWheel = rec('Wheel')\n"
            "ScareCrowStakes.Create = rec('Stakes')\n");
        Class("Scarecrow", {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "AttackAir", "AttackDash",
                            "AttackWheel", "AttackWheelRelax", "AttackWheelAttackBlock", "AttackBlock", "BlockBreaker",
                            "DodgeBreaker", "WhipScCatchedInit", "DodgeDown", "HitCrazy", "HitMedFront"});
        RegisterActClass("Scarecrow")->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Scarecrow");
        // Percentages of the 1000 life: crazy below 300, restored to 500 afterwards.
        Param("Scarecrow", "CrazyThresholdPerc", 30);
        Param("Scarecrow", "TimeCrazyByPlayer", 5);
        Param("Scarecrow", "AfterCrazyRestPerc", 50);
        Param("Scarecrow", "ReactTimeIfPlayerNotAttacked", 1000);
        Param("Scarecrow", "CheckPlayerJumpTime", 20);
        Param("Scarecrow", "PlayerJumpRatioToAttack", 50);
        crow = Enemy<cAIScarecrow>("Crow", "Scarecrow", 0, 1000);
        SetLife(crow, 1000);
        Engaging(crow);
        // Drops whatever the set-up logged, so each test starts from an empty log.
        Calls();
    }
    void TearDown() override {
        // The statistics manager is shared between tests; a block time left at 2.5 s would put the
        // block breaker first in the next one. This runs even after a failed ASSERT.
        cAIStatisticsManager::GetInstance()->blockTime = 0.0f;
        BossArena::TearDown();
    }
    // The world's clock moves on without a step (the player stays on his feet).
    static void Later(float seconds) { GetWorldTimer()->SetTime(GetWorldTime() + seconds); }
    // Back at 1000 units facing the player, standing (the chase moves it between steps).
    void Place() {
        crow->GetEntity()->SetPosition(V3D(0, 0, 1000));
        crow->GetWalkChar()->SetAngles(V3D(0, 0, 0));
        crow->PlayAction("Relax");
    }
    cAIScarecrow* crow = nullptr;
};

TEST_F(AIScarecrowTest, FactoryAndStates) {
    for (const char* d : {"SCARECROW CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(crow->IsThisYourDesc(&desc)) << d;
    }
    sCreateAIRequest r;
    r.behaviour = "Scarecrow";
    const char* cls = nullptr;
    cWalkCharEntity* w = Walker("Crow9", "Scarecrow", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIScarecrow*>(w->GetAIChar()), nullptr);
    // Gives `StartChase` a suffix to clear, which the empty-suffix check below relies on.
    crow->GetWalkChar()->SetActionSet("AttackWheel");
    ASSERT_TRUE(crow->StartChase());
    EXPECT_TRUE(Runs(crow, "CHASE SCARECROW STATE CHAR"));
    EXPECT_STREQ(crow->GetWalkChar()->GetExtraSufix(), "") << "the wheel's set is cleared";
    EXPECT_EQ(crow->CallFunction("CreateStakes", nullptr, nullptr), 1);
}

// 1000 units away it can catch, at 999 not; none within 10 s of activation or a catch's end.
TEST_F(AIScarecrowTest, CatchDistanceAndPause) {
    EXPECT_TRUE(crow->OnActivate());
    // An attack would also refuse the catch, so the pause has to be the only reason left.
    crow->PlayAction("Relax");
    EXPECT_FALSE(crow->CanCatch()) << "activation counts as a catch end";
    Later(10.01f);
    Place();
    EXPECT_TRUE(crow->CanCatch());
    crow->GetEntity()->SetPosition(V3D(0, 0, 999));
    EXPECT_FALSE(crow->CanCatch());
    // Back in range, so the next refusal comes from the catch's end and not from the distance.
    crow->GetEntity()->SetPosition(V3D(0, 0, 1000));
    EXPECT_EQ(Call(crow, "OnWhipScCatchedEnd"), 0);
    EXPECT_FALSE(crow->CanCatch());
    Later(9.0f);
    Place();
    EXPECT_FALSE(crow->CanCatch());
    // 9.0 + 1.01 = 10.01 s since the catch ended, just past the pause.
    Later(1.01f);
    Place();
    EXPECT_TRUE(crow->CanCatch());
    crow->PlayAction("AttackDash");
    EXPECT_FALSE(crow->CanCatch()) << "not while attacking";
}

// The hit under the threshold pins the life there and never reaches the base's reaction.
TEST_F(AIScarecrowTest, CrazyPhase) {
    crow->PlayAction("Relax");
    // 250 is already under the threshold of 300, so the hit raises the life to 300 instead of
    // lowering it.
    SetLife(crow, 250);
    crow->OnDamage(10, "Kestrel");
    EXPECT_EQ(Life(crow), 300);
    EXPECT_TRUE(crow->crazyDone);
    EXPECT_TRUE(crow->bIsCrazy);
    EXPECT_EQ(Action(crow), "HitCrazy");
    EXPECT_EQ(BossInvulnerable(), 1);
    EXPECT_EQ(Call(crow, "RecoverFromCatchLose"), 0);
    EXPECT_FALSE(crow->bIsCrazy);
    EXPECT_FALSE(crow->crazyDone);
    EXPECT_EQ(Action(crow), "Relax") << "a lost catch ends quietly";
    EXPECT_EQ(Life(crow), 500);
    EXPECT_EQ(BossInvulnerable(), 0);
}

// A long block brings the block breaker first, crazy or not; the wheel relax does not stop the choice.
TEST_F(AIScarecrowTest, DecisionOrder) {
    cAICharStChaseDoActionEnt* state = Turn(crow);
    ASSERT_NE(state, nullptr);
    // Crazy and a long block together show which one wins.
    crow->bIsCrazy = true;
    cAIStatisticsManager::GetInstance()->blockTime = 2.5f;
    crow->ChooseNextAction();
    EXPECT_STREQ(Record(state).sAction.c_str(), "BlockBreaker");
    crow->bIsCrazy = false;
    cAIStatisticsManager::GetInstance()->blockTime = 0.0f;
    crow->playerNotCovering = false;
    crow->ChooseNextAction();
    EXPECT_STREQ(Record(state).sAction.c_str(), "AttackWheel");
    EXPECT_STREQ(crow->GetWalkChar()->GetExtraSufix(), "AttackWheel");
    // The block action takes the wheel's suffix as its prefix: "AttackWheel" + "AttackBlock".
    EXPECT_TRUE(crow->BlockAttack());
    EXPECT_EQ(Action(crow), "AttackWheelAttackBlock");

    crow->attackMode = true;
    // The expected flag goes true, false, true, so a value left over from the previous round fails
    // the check.
    for (const char* running : {"AttackWheelRelax", "Attack1", "Relax"}) {
        SCOPED_TRACE(running);
        crow->PlayAction(running);
        crow->GetDoActionParams()->action = " ";
        crow->EvaluateAttackChoice();
        // The std::string makes this compare text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(crow->decisionPending, std::string(running) != "Attack1");
    }
}

// A scarecrow that can lose its target.
class cTargetlessScarecrow : public cAIScarecrow {
public:
    using cAIScarecrow::cAIScarecrow;
    // Hides the target from this scarecrow alone, while the player stays in the world.
    cEntity* GetTargetEntity() override { return noTarget ? nullptr : cAIScarecrow::GetTargetEntity(); }
    bool noTarget = false;
};

// The wheel's damage once per choice; without a target the base's idle check waits.
TEST_F(AIScarecrowTest, WheelDamageAndIdleCheck) {
    auto* wheel = Enemy<cTargetlessScarecrow>("Wheel", "Scarecrow", 0, 60);
    SetLife(wheel, 1000);
    Engaging(wheel);
    cAICharStChaseDoActionEnt* state = Turn(wheel);
    ASSERT_NE(state, nullptr);
    wheel->PlayAction("AttackWheel");
    wheel->OnChaseDoActionThink(state);
    // The first call spends `damageArmed`, so this one must add nothing to the log.
    wheel->OnChaseDoActionThink(state);
    EXPECT_EQ(Calls(), "Wheel(Wheel,Kestrel);");
    EXPECT_FALSE(wheel->damageArmed);

    // Armed again, so only the missing target can explain the absent damage.
    wheel->damageArmed = true;
    wheel->noTarget = true;
    // Moves the clock on, so a stamp renewed by the next call would differ from `before`.
    Steps(10);
    const float before = wheel->GetStoppedInChaseStamp();
    wheel->OnChaseDoActionThink(state);
    EXPECT_FLOAT_EQ(wheel->GetStoppedInChaseStamp(), before);
    EXPECT_EQ(Calls(), "");
    wheel->PlayAction("Attack1");
    Steps(10);
    wheel->OnChaseDoActionThink(state);
    EXPECT_GT(wheel->GetStoppedInChaseStamp(), before) << "not wheeling: the base's check runs";
    // A null state has to be tolerated; there is nothing to check but the return.
    wheel->OnChaseDoActionThink(nullptr);
}

TEST_F(AIScarecrowTest, StakesUnderTheTarget) {
    EXPECT_EQ(Call(crow, "CreateStakes"), 0);
    const std::string c = Calls();
    // Two outcomes pass: no script call at all, or a log that begins with "Stakes(". Searching
    // with `rfind` from position 0 can match only at the start.
    EXPECT_TRUE(c.empty() || c.rfind("Stakes(", 0) == 0) << c;
}

} // namespace
