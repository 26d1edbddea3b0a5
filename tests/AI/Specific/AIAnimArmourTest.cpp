// The animated armour: blocked blows wearing the shield, the break into the
// "Ns" actions, the catch window's calls, hits from the front and behind,
// the long rush's re-evaluation, the charge lane and the crazy state.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIAnimArmour.h"
#include "AI/Specific/AIFactory.h"
#include "BossArena.h"

#include <cmath>
#include <string>

namespace {

// The entity LaneTrace reports as hit. Null stands for a wall, since a blocked line that names no
// entity met plain geometry.
cEntity* g_laneHit = nullptr;
bool g_laneBlocked = false;

// Replaces the world trace for the charge lane test. A clear lane returns false and leaves the
// outputs untouched. A blocked one reports the hit at the line's own start, so the distance to the
// obstacle is zero, and names g_laneHit.
bool LaneTrace(bool, bool, cEntity*, uint32_t, const V3D& start, const V3D&, V3D* point, cEntity** entity, bool, V3D*,
               int) {
    if (!g_laneBlocked)
        return false;
    if (point)
        *point = start;
    if (entity)
        *entity = g_laneHit;
    return true;
}

// Builds one armour with a full shield for each test. Script calls are collected as text in the
// Lua variable calls, so a test can check both what was called and how often.
class AIAnimArmourTest : public BossArena {
protected:
    void SetUp() override {
        BossArena::SetUp();
        Lua("AnimArmour = { OnCanCatchForShieldSwitch = function(n) calls = calls .. 'Switch(' .. n .. ');' end }\n");
        Class("AnimArmour", {"Attack",        "Attack0",       "Attack1",     "Attack2",      "Attack3",
                             "AttackAir",     "NsAttackAir",   "NsAttack",    "NsAttack3",    "ShieldBroken",
                             "HitMedBack",    "HitHardBack",   "NsHitMedFront", "BlockInit",  "NsBlockInit",
                             "NsRelax",       "NsRelaxCombat", "NsRelaxCombat0", "NsHitDeath", "AttackFail",
                             "NsAttackFail",  "AttackFailSoft", "NsAttackFailSoft", "WhipAaCatchShieldWin"});
        RegisterActClass("AnimArmour")->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("AnimArmour");
        Param("AnimArmour", "ShieldLife", 100);
        // With a shield of 100, blocked blows of 40 and 20 leave 60 and then 40, so the second one
        // crosses this 50.
        Param("AnimArmour", "CanCatchForShieldLifeThreshold", 50);
        Param("AnimArmour", "AttackRevaluationTime", 1);
        // Of the 1000 life set here, 30 percent is 300. The crazy test starts from 200 to be below
        // it.
        Param("AnimArmour", "CrazyThresholdPercent", 30);
        Param("AnimArmour", "TimeCrazyByPlayer", 3);
        armour = Enemy<cAIAnimArmour>("Armour", "AnimArmour", 0, 500);
        SetLife(armour, 1000);
        Engaging(armour);
        // Reading the calls also empties them, so whatever the setup caused does not count in a
        // test's first check.
        Calls();
    }
    void TearDown() override {
        // The hook and the two lane variables are global and would outlive the fixture, so a later
        // test would still trace against this lane.
        SetAIWorldTraceHook(nullptr);
        g_laneBlocked = false;
        g_laneHit = nullptr;
        BossArena::TearDown();
    }
    // OnBlocked takes no reaction argument. The reaction has to be in the hit record before the
    // call, because it decides whether the blow can break the shield.
    void Block(float amount, int reaction) {
        armour->GetWalkChar()->GetHitRecord().Reaction = reaction;
        armour->OnBlocked("Kestrel", amount);
    }
    // Creates the variable if it is missing and rebuilds the index before looking it up again. The
    // name must belong to an INT variable, since the result of the cast is used unchecked.
    static void Gvar(const char* name, int value) {
        if (!FindGvar(name)) {
            CreateGvar(name, "INT", "", value);
            BuildGvarIndex();
        }
        dynamic_cast<cIGvar*>(FindGvar(name))->SetValue(value);
    }
    cAIAnimArmour* armour = nullptr;
};

TEST_F(AIAnimArmourTest, FactoryDescriptionsAndMembers) {
    for (const char* d : {"ANIMARMOUR CHAR", "ENEMY CHAR"}) {
        // The call takes the address of the pointer, so it gets a copy and d stays intact for the
        // failure message.
        const char* desc = d;
        EXPECT_TRUE(armour->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_FLOAT_EQ(armour->fShieldLife, 100.0f);
    EXPECT_FLOAT_EQ(armour->attackBackRange, 250000.0f);
    EXPECT_EQ(armour->obstacleLife, 7);
    EXPECT_TRUE(armour->bInvulnerableToFairy);
    bool b = false;
    EXPECT_TRUE(armour->AccessBool("bHasShield", &b, false));
    EXPECT_TRUE(b);
    EXPECT_FALSE(armour->AccessBool("bCanCatchForShield", &b, true)) << "read only";
    ASSERT_TRUE(armour->StartChase());
    EXPECT_TRUE(Runs(armour, "CHASE ANIMARMOUR STATE CHAR"));
    sCreateAIRequest r;
    r.behaviour = "AnimArmour";
    const char* cls = nullptr;
    cWalkCharEntity* w = Walker("Armour9", "AnimArmour", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIAnimArmour*>(w->GetAIChar()), nullptr);
}

// A weak blow (reaction below 2) stops at 1.0; a strong one breaks the shield.
TEST_F(AIAnimArmourTest, BlockedBlowsWearTheShield) {
    // Both rounds block 50 against a shield of 30, so the reaction alone decides the result. The
    // strong blow comes last because the check after the loop needs the shield already broken.
    for (int reaction : {1, 2}) {
        SCOPED_TRACE(reaction);
        armour->fShieldLife = 30.0f;
        // Opened by hand so that the break has a window to close. The weak blow finds it open
        // already and therefore calls nothing.
        armour->bCanCatchForShield = true;
        Block(50.0f, reaction);
        if (reaction == 1) {
            EXPECT_FLOAT_EQ(armour->fShieldLife, 1.0f);
            EXPECT_TRUE(armour->HasShield());
            EXPECT_EQ(Calls(), "");
        } else {
            EXPECT_FLOAT_EQ(armour->fShieldLife, 0.0f);
            EXPECT_EQ(Action(armour), "ShieldBroken");
            EXPECT_STREQ(armour->GetWalkChar()->GetExtraSufix(), "Ns");
            EXPECT_FALSE(armour->bCanCatchForShield);
            EXPECT_EQ(Calls(), "Switch(Armour);") << "the catch window closes with the shield";
        }
    }
    Block(50.0f, 3);
    EXPECT_FLOAT_EQ(armour->fShieldLife, 0.0f) << "no shield, nothing more to wear";
}

// The catch window is told once as the shield falls under half, again at each
// crazy end while it stays open.
TEST_F(AIAnimArmourTest, CatchWindowCalls) {
    Block(40.0f, 1);
    EXPECT_EQ(Calls(), "");
    Block(20.0f, 1);
    EXPECT_TRUE(armour->bCanCatchForShield);
    EXPECT_EQ(Calls(), "Switch(Armour);");
    // The shield goes from 40 to 35. It is still under the threshold, but the window is open
    // already, so the script is not told again.
    Block(5.0f, 1);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Call(armour, "OnCrazyEnd"), 0);
    EXPECT_EQ(Calls(), "Switch(Armour);");
    EXPECT_EQ(armour->CallFunction("OnCrazyEnd", nullptr, nullptr), 1) << "asked without arguments";
}

TEST_F(AIAnimArmourTest, ScriptWriteBreaksTheShield) {
    double v = std::nan("");
    // The access still answers true because the member is known; the refusal shows in the
    // unchanged value.
    EXPECT_TRUE(armour->AccessFloat("fShieldLife", &v, true));
    EXPECT_FLOAT_EQ(armour->fShieldLife, 100.0f) << "a non-finite number is refused";
    // A negative number ends as 0 and takes the same path as a breaking blow, with the suffix and
    // the action.
    v = -5.0;
    EXPECT_TRUE(armour->AccessFloat("fShieldLife", &v, true));
    EXPECT_FLOAT_EQ(armour->fShieldLife, 0.0f);
    EXPECT_STREQ(armour->GetWalkChar()->GetExtraSufix(), "Ns");
    EXPECT_EQ(Action(armour), "ShieldBroken");
    EXPECT_EQ(armour->Prefixed("Attack"), "NsAttack");
}

// The blow that breaks the shield lands during an attack: the attack's chase
// action is dropped, so it does not take the channel back from the break.
TEST_F(AIAnimArmourTest, TheBreakEndsTheAttackUnderWay) {
    cAICharStChaseDoActionEnt* state = Turn(armour);
    ASSERT_NE(state, nullptr);
    // The state's record and the playing action are both set, as in a real attack. The break has
    // to replace the action and clear the record, whose empty name is a single space.
    state->SetActionName("Attack2");
    armour->PlayAction("Attack2");
    Block(200.0f, 2);
    EXPECT_EQ(Action(armour), "ShieldBroken");
    EXPECT_STREQ(Record(state).sAction.c_str(), " ");
}

// With the shield only blows from behind cause a reaction.
TEST_F(AIAnimArmourTest, HitsFromFrontAndBehind) {
    armour->PlayAction("Relax");
    EXPECT_FALSE(armour->PlayHitReaction(AI_SECTOR_FRONT, 2));
    EXPECT_EQ(Action(armour), "Relax");
    EXPECT_TRUE(armour->PlayHitReaction(AI_SECTOR_BACK, 2));
    EXPECT_EQ(Action(armour), "HitMedBack");
    EXPECT_TRUE(armour->PlayHitReaction(AI_SECTOR_BACK, 3));
    EXPECT_EQ(Action(armour), "HitHardBack");
    armour->SetShieldLife(0.0f);
    EXPECT_TRUE(armour->PlayHitReaction(AI_SECTOR_FRONT, 2));
    EXPECT_EQ(Action(armour), "NsHitMedFront");
}

// Within 1500 units the long rush may start from any distance; at 1500 only within 1500.
TEST_F(AIAnimArmourTest, RevaluateAttackByDistance) {
    cAICharStChaseDoActionEnt* state = Turn(armour);
    auto* enemyState = dynamic_cast<cAICharStChaseDoActEnemy*>(state);
    ASSERT_NE(enemyState, nullptr);
    // The two distances sit on either side of a strict comparison: 1499 lifts the limit and 1500
    // keeps it.
    for (float z : {1499.0f, 1500.0f}) {
        SCOPED_TRACE(z);
        armour->GetEntity()->SetPosition(V3D(0, 0, z));
        armour->RevaluateAttack(enemyState);
        const stChaseDoActionParams p = Record(state);
        EXPECT_STREQ(p.sAction.c_str(), "Attack3");
        EXPECT_FLOAT_EQ(p.fActMaxDist, z < 1500.0f ? 99999.9f : 1500.0f);
    }
    armour->ChooseAttack();
    // The name is copied into a string within this statement, so it does not depend on how long
    // the record lives.
    const std::string chosen = Record(state).sAction.c_str();
    EXPECT_TRUE(chosen == "Attack" || chosen == "Attack1" || chosen == "Attack2" || chosen == "Attack3") << chosen;
}

// A wall in the lane refuses the charge; the player alone in it does not.
TEST_F(AIAnimArmourTest, ChargeLane) {
    SetAIWorldTraceHook(&LaneTrace);
    EXPECT_FALSE(cAICharDoActionEntAnimArmour::IsChargeLaneBlocked(armour->GetEntity()));
    g_laneBlocked = true;
    g_laneHit = player;
    EXPECT_FALSE(cAICharDoActionEntAnimArmour::IsChargeLaneBlocked(armour->GetEntity()));
    g_laneHit = nullptr;
    EXPECT_TRUE(cAICharDoActionEntAnimArmour::IsChargeLaneBlocked(armour->GetEntity()));

    cAITeamManager::GetInstance()->AddCandidate(armour, false);
    stDoActionParams params;
    params.Set(player, 0.0f, 100000.0f, "Attack0", false, 3.14f, 0, "", false, 0.0f, 0.0f);
    cAICharDoActionEntAnimArmour gate(armour->GetEntity(), armour, params);
    // A stamp far in the past, so any new one is greater. The lane is still blocked by a wall from
    // the checks above, which makes CanDoAction refuse and stamp the attack time.
    armour->fLastAttackTimeStamp = -1000.0f;
    EXPECT_FALSE(gate.CanDoAction());
    EXPECT_GT(armour->fLastAttackTimeStamp, -1000.0f) << "it gives up its turn";
}

TEST_F(AIAnimArmourTest, NoRelaxPoseWithThePlayerBehind) {
    ASSERT_TRUE(armour->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseAnimArmour*>(armour->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    armour->PlayAction("Relax");
    // The armour stands at z 500 and faces towards negative z, so this puts the player 1000 behind
    // it. The later -800 is 1300 in front.
    player->SetPosition(V3D(0, 0, 1500));
    chase->PlayRelaxCombat();
    EXPECT_EQ(Action(armour), "Relax");
    player->SetPosition(V3D(0, 0, -800));
    chase->PlayRelaxCombat();
    EXPECT_NE(Action(armour).find("RelaxCombat"), std::string::npos) << Action(armour);
}

// Without the shield a heavy chain drives it crazy below the threshold; a crystal never does.
TEST_F(AIAnimArmourTest, CrazyOnlyWithoutShieldAndNeverByCrystal) {
    Gvar("ChainModelInUse", 3);
    // Already below the 300 threshold, so the shield is the one thing that holds the crazy state
    // back here.
    SetLife(armour, 200);
    armour->OnDamage(10, "Kestrel");
    EXPECT_FALSE(armour->bIsCrazy) << "the shield holds";
    armour->SetShieldLife(0.0f);
    armour->GetWalkChar()->GetHitRecord().Type = "Crystal";
    armour->OnDamage(10, "Kestrel");
    EXPECT_FALSE(armour->bIsCrazy);
    armour->GetWalkChar()->GetHitRecord().Type = "Whip";
    // Sets the life again so that the whip blow starts from the same 200 as the first one. Going
    // crazy then lifts it to exactly the threshold, 30 percent of 1000.
    SetLife(armour, 200);
    armour->OnDamage(10, "Kestrel");
    EXPECT_TRUE(armour->bIsCrazy);
    EXPECT_EQ(armour->iCrazyState, 0);
    EXPECT_EQ(Life(armour), 300);
}

} // namespace
