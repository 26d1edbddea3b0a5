// The silver warrior: its wave thresholds and the catch they start, the
// counter or dodge after a block, its choices, the magic it switches and the
// chain's swept triangle against the characters the grid returns.
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AISilverWarrior.h"
#include "BossArena.h"

#include <string>
#include <vector>

namespace {

class AISilverWarriorTest : public BossArena {
protected:
    void SetUp() override {
        BossArena::SetUp();
        Lua("SilverWarrior = {}\n"
            "for _, n in ipairs({'StartWave1', 'StartWave4', 'MagicChangeFX', 'PerformDamage'}) do\n"
            "  SilverWarrior[n] = function(...)\n"
            "    local parts = {}\n"
            "    for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end\n"
            "    calls = calls .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "  end\n"
            "end\n");
        Class("SilverWarrior", {"Attack", "ComboA", "ComboD", "BlockBreaker", "DodgeBreaker", "AttackEagle",
                                "AttackHorse", "DodgeLeftAttack", "DodgeRightAttack", "DodgeUpAttack", "BlockAttack",
                                "HitMedFront", "HitHardFront"});
        RegisterActClass("SilverWarrior")->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("SilverWarrior");
        Param("SilverWarrior", "Wave1To2ThresholdPercent", 70);
        Param("SilverWarrior", "Wave2To3ThresholdPercent", 40);
        Param("SilverWarrior", "Wave3To4ThresholdPercent", 20);
        Param("SilverWarrior", "Wave1To2RestorePercent", 75);
        Param("SilverWarrior", "MinTimeBetweenSwitches", 1);
        Param("SilverWarrior", "MinTimeBetweenSpecialAttack", 5);
        Param("SilverWarrior", "CheckPlayerJumpTime", 20);
        Param("SilverWarrior", "PlayerJumpRatioToAttack", 50);
        warrior = Enemy<cAISilverWarrior>("Silver", "SilverWarrior", 0, 500);
        SetLife(warrior, 1000);
        Engaging(warrior);
        Calls();
    }
    static void Gvar(const char* name, int value) {
        if (!FindGvar(name)) {
            CreateGvar(name, "INT", "", value);
            BuildGvarIndex();
        }
        dynamic_cast<cIGvar*>(FindGvar(name))->SetValue(value);
    }
    void Hit(int lifeAfter, const char* type = "Whip") {
        SetLife(warrior, lifeAfter);
        warrior->GetWalkChar()->GetHitRecord().Type = type;
        warrior->OnDamage(10, "Kestrel");
    }
    // The world's clock moves on without a step (the states stay as they are).
    static void Later(float seconds) { GetWorldTimer()->SetTime(GetWorldTime() + seconds); }
    cAISilverWarrior* warrior = nullptr;
};

TEST_F(AISilverWarriorTest, FactoryActivationAndMembers) {
    sCreateAIRequest r;
    r.behaviour = "SilverWarrior";
    const char* cls = nullptr;
    cWalkCharEntity* w = Walker("Silver9", "SilverWarrior", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAISilverWarrior*>(w->GetAIChar()), nullptr);
    Calls();
    EXPECT_TRUE(warrior->OnActivate());
    EXPECT_EQ(Calls(), "StartWave1(Silver);");
    EXPECT_TRUE(Runs(warrior, "CHASE SILVERWARRIOR STATE CHAR"));
    int v = 7;
    EXPECT_TRUE(warrior->AccessInt("iCurrentMagic", &v, false));
    EXPECT_EQ(v, 0);
    v = 2;
    warrior->AccessInt("iCurrentMagic", &v, true);
    EXPECT_EQ(warrior->iCurrentMagic, 0) << "a script cannot set the magic";
    v = 3;
    EXPECT_TRUE(warrior->AccessInt("iWave", &v, true));
    EXPECT_EQ(warrior->iWave, 3);
    bool b = true;
    EXPECT_TRUE(warrior->AccessBool("bEnableChainCollision", &b, true));
    EXPECT_TRUE(warrior->bEnableChainCollision);
    EXPECT_FALSE(warrior->AccessBool("EnableChainCollision", &b, false));
}

// A crystal passing the wave-1 threshold is not clamped but still starts the catch.
TEST_F(AISilverWarriorTest, WaveOneThresholdAndCrystal) {
    Hit(650, "Crystal");
    EXPECT_EQ(Life(warrior), 650);
    EXPECT_TRUE(warrior->bIsCrazy);
    EXPECT_EQ(BossInvulnerable(), 1);
    EXPECT_TRUE(warrior->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(warrior->iWave, 1) << "scripts advance the wave";
    EXPECT_EQ(Call(warrior, "RecoverFromCatch"), 0);
    EXPECT_FALSE(warrior->bIsCrazy);
    EXPECT_EQ(BossInvulnerable(), 0);
    EXPECT_EQ(Life(warrior), 750);
    Hit(650);
    EXPECT_EQ(Life(warrior), 700) << "other blows stop at the threshold";
}

// 33.35 % of 1000 has a fraction: the life stays below it and every hit catches again.
TEST_F(AISilverWarriorTest, FractionalThresholdCatchesAgain) {
    Param("SilverWarrior", "Wave1To2ThresholdPercent", 33.35f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        warrior->SetSpecialState(false, 0);
        warrior->GetWalkChar()->SetInvulnerable(false);
        Hit(i == 0 ? 300 : 333);
        EXPECT_EQ(Life(warrior), 333);
        EXPECT_TRUE(warrior->bIsCrazy);
    }
}

// Passing the wave-3 threshold: pinned life, wave 4, its script, no hit reaction.
TEST_F(AISilverWarriorTest, WaveThreeToFour) {
    warrior->iWave = 3;
    warrior->PlayAction("Relax");
    Hit(150);
    EXPECT_EQ(Life(warrior), 200);
    EXPECT_EQ(warrior->iWave, 4);
    EXPECT_EQ(Calls(), "StartWave4(Silver);");
    EXPECT_EQ(Action(warrior), "Relax");
    EXPECT_FALSE(warrior->bIsCrazy);
    SetLife(warrior, 100);
    EXPECT_EQ(Call(warrior, "OnCrazyEnd"), 0);
    EXPECT_EQ(Life(warrior), 100) << "no restore in wave 4";
}

// Closer than 400: the counter; 400 to 800: a dodge; farther: nothing.
TEST_F(AISilverWarriorTest, AfterBlockByDistance) {
    for (float z : {399.0f, 400.0f, 800.0f}) {
        SCOPED_TRACE(z);
        warrior->PlayAction("Relax");
        warrior->GetEntity()->SetPosition(V3D(0, 0, z));
        player->GetHitRecord().Dodgeable = 1;
        EXPECT_EQ(Call(warrior, "OnAfterBlock"), 0);
        if (z < 400.0f)
            EXPECT_EQ(Action(warrior), "BlockBreaker");
        else if (z < 800.0f)
            EXPECT_NE(Action(warrior), "BlockBreaker");
        else
            EXPECT_EQ(Action(warrior), "Relax");
    }
    // A "Dodgeable" outside the side table gives no dodge.
    warrior->PlayAction("Relax");
    player->GetHitRecord().Dodgeable = 9;
    warrior->GetEntity()->SetPosition(V3D(0, 0, 600));
    Call(warrior, "OnAfterBlock");
    EXPECT_EQ(Action(warrior), "Relax");
}

TEST_F(AISilverWarriorTest, ChoicesAndSpecialAttacks) {
    cAICharStChaseDoActionEnt* state = Turn(warrior);
    ASSERT_NE(state, nullptr);
    for (int i = 0; i < 6; ++i) {
        warrior->ChooseAttackAgainstCover();
        EXPECT_STREQ(Record(state).sAction.c_str(), "BlockBreaker");
        EXPECT_FLOAT_EQ(Record(state).fActMaxDist, 400.0f);
    }
    // The first main choice after 20 s without a hit is the block breaker.
    Later(21.0f);
    warrior->ChooseAttack();
    EXPECT_STREQ(Record(state).sAction.c_str(), "BlockBreaker");
    warrior->ChooseAttack();
    const std::string drawn = Record(state).sAction.c_str();
    EXPECT_TRUE(drawn == "ComboA" || drawn == "ComboD" || drawn == "Attack") << drawn;
    // Wave 3, far and rested: eagle and horse in turn.
    warrior->iWave = 3;
    warrior->GetEntity()->SetPosition(V3D(0, 0, 900));
    Later(6.0f);
    warrior->ChooseAttack();
    EXPECT_STREQ(Record(state).sAction.c_str(), "AttackEagle");
    Later(6.0f);
    warrior->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(state).sAction.c_str(), "AttackHorse");
}

// Light power in wave 1 changes nothing; in wave 2 the warrior turns to light once.
TEST_F(AISilverWarriorTest, MagicSwitchBeforeReaction) {
    Gvar("ScorerLightPowerUse", 1);
    Later(5.0f);
    warrior->ReactToPreHit("Kestrel", 0.0f, V3D(0, 0, 0), 1, 0);
    EXPECT_EQ(warrior->iCurrentMagic, 0);
    warrior->iWave = 2;
    Later(2.0f);
    warrior->ReactToPreHit("Kestrel", 0.0f, V3D(0, 0, 0), 1, 0);
    EXPECT_EQ(warrior->iCurrentMagic, 1);
    EXPECT_EQ(Calls(), "MagicChangeFX(Silver,1);");
    // An open hit window stops everything.
    Gvar("ScorerLightPowerUse", 0);
    Gvar("ScorerDarkPowerUse", 1);
    warrior->iWave = 3;
    Later(5.0f);
    EXPECT_EQ(Call(warrior, "CreateHitWindow"), 0);
    warrior->ReactToPreHit("Kestrel", 0.0f, V3D(0, 0, 0), 1, 0);
    EXPECT_EQ(warrior->iCurrentMagic, 1);
    EXPECT_EQ(Count("Can\xB4t react While a Hit Window is active!!"), 1);
    Gvar("ScorerDarkPowerUse", 0);
}

// The rush needs the player at 400 or more, a dodging player and 4 s.
TEST_F(AISilverWarriorTest, DodgeBreakerConditions) {
    warrior->dodgeBreakerTimer = 10.0f;
    EXPECT_FALSE(warrior->TryDodgeBreaker()) << "the player has not been dodging";
    EXPECT_FLOAT_EQ(warrior->dodgeBreakerTimer, 10.0f + warrior->GetStep());
}

// Walking characters the grid returns within the swept triangle are hit; the warrior itself never.
TEST_F(AISilverWarriorTest, ChainHitsThroughTheGrid) {
    ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-2000, -500, -2000), V3D(2000, 500, 2000), V3D(200, 1000, 200)));
    cWalkCharEntity* near = Walker("Near", "Kestrel", 100, 0, 500);
    cWalkCharEntity* far = Walker("Far", "Kestrel", 1500, 0, 500);
    for (cEntity* e : {static_cast<cEntity*>(near), static_cast<cEntity*>(far), warrior->GetEntity(),
                       static_cast<cEntity*>(player)})
        world->GetCollisionGrid().Update(e, nullptr);
    const V3D triangle[3] = {V3D(0, 0, 500), V3D(200, 0, 500), V3D(100, 0, 600)};
    std::vector<cEntity*> grid, all;
    SilverWarriorChainHits(warrior->GetEntity(), V3D(0, 0, 500), triangle, &grid);
    SilverWarriorChainHitsAll(warrior->GetEntity(), triangle, &all);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0], near);
    EXPECT_EQ(all, grid);
}

} // namespace
