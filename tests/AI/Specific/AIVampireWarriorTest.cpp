// The vampire warrior: light and recovery ticks, admission while recovering,
// the shared catch time, the player in a trigger area, the hits it takes
// (crystal, its own side, the crazy clamp), its deaths, getting unstuck, its
// strafe and its special attack; and the vampire dark lord: its group's
// healing blows, the wave thresholds, the catch recovery, the summoning and
// the crazy time lengthened in wave 3.
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIFactory.h"
#include "VampireArena.h"

#include <string>

namespace {

class AIVampireWarriorTest : public VampireArena {
protected:
    void SetUp() override {
        VampireArena::SetUp();
        player->SetPosition(V3D(0, player->GetFloorDist(), 0));
        vw = Warrior("VW1", 0, 400);
        Engaging(vw);
        Steps(12);
    }
    // The player on his feet (the arena has no floor his fall meets).
    void Standing() {
        player->SetFalling(false, false);
    }
    cAIVampireWarrior* vw = nullptr;
};

TEST_F(AIVampireWarriorTest, DescriptionsMembersAndFactory) {
    for (const char* d : {"VAMPIREWARRIOR CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(vw->IsThisYourDesc(&desc)) << d;
    }
    ASSERT_TRUE(vw->StartChase());
    EXPECT_TRUE(Runs(vw, "CHASE VAMPIREWARRIOR STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(vw->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 500.0f);
    EXPECT_GE(p.fMaxDist, 700.0f);
    EXPECT_LE(p.fMaxDist, 1100.0f);
    EXPECT_EQ(p.fSpeed, 1.0f);
    EXPECT_EQ(vw->GetWalkChar()->GetWorldCollisionMask(), 0x15FA);
    EXPECT_EQ(vw->obstacleRadiusFactor, 1.5f);
    // The trigger member takes only a convex trigger; another object keeps the old value.
    CAIConvexTrigger* trigger = ZombieZone(V3D(5000, 0, 5000));
    cBaseScriptType* value = trigger;
    EXPECT_TRUE(vw->AccessObject("oConvexTrigger", &value, true));
    EXPECT_EQ(vw->ConvexTrigger(), trigger);
    value = &vw->GetWalkChar()->GetHitRecord();
    EXPECT_FALSE(vw->AccessObject("oConvexTrigger", &value, true));
    EXPECT_EQ(vw->ConvexTrigger(), trigger);
    // A trigger its list releases reads as none.
    EXPECT_TRUE(CAIConvexTriggerList::GetInstance()->ReleaseConvexTrigger(trigger));
    value = trigger;
    EXPECT_TRUE(vw->AccessObject("oConvexTrigger", &value, false));
    EXPECT_EQ(value, nullptr);
    for (const char* m : {"FleeToSecurePoint", "FleeIfInLight", "OnCrazy", "OnAfterDodge", "RecoverFromCatch",
                          "OnCrazyEnd", "OnAfterCatch"})
        EXPECT_EQ(vw->CallFunction(m, nullptr, nullptr), 1) << m;
    EXPECT_STREQ(cAIVampireWarrior::MaskName(0x15FA), "AI_AUX_COLLISION_MASK");
    EXPECT_STREQ(cAIVampireWarrior::MaskName(0x05FA), "AI3D_COLLISION_MASK");
    EXPECT_STREQ(cAIVampireWarrior::MaskName(0x04FA), "AI3D_COLLISION_MASK") << "the 3D bits are tested first";
    EXPECT_STREQ(cAIVampireWarrior::MaskName(0x00B0), "AI2D_COLLISION_MASK");
    EXPECT_STREQ(cAIVampireWarrior::MaskName(0x0001), "UNKNOWN_COLLISION_MASK");
    const char* cls = nullptr;
    sCreateAIRequest r;
    for (const char* kind : {"VampireWarrior", "Darklord2V", "Darklord2"}) {
        r.behaviour = kind;
        cWalkCharEntity* w = Walker((std::string(kind) + "9").c_str(), kind, 900, 0, 900);
        EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED) << kind;
    }
}

// Light damage every 0.25 s while burning and "PlayerInCatch" is 0; out of
// the light it heals until the counters meet, then both return to 0.
TEST_F(AIVampireWarriorTest, LightAndRecoveryTicks) {
    Param("VampireWarrior", "LightDamage", 5);
    Param("VampireWarrior", "ShadowRecovery", 2);
    vw->bIsBurning = true;
    vw->burnTimer = 0.0f;
    vw->SetStep(0.2f);
    EXPECT_EQ(Life(vw), 100) << "no tick before 0.25 s";
    vw->SetStep(0.1f);
    EXPECT_EQ(Life(vw), 95);
    for (int i = 0; i < 3; ++i)
        vw->SetStep(0.26f);
    EXPECT_EQ(Life(vw), 80);
    EXPECT_EQ(vw->iLightDrainedLife, 20);
    // In a catch the light hurts no more; the warrior heals meanwhile.
    SetInt("PlayerInCatch", 1);
    vw->SetStep(0.26f);
    EXPECT_EQ(Life(vw), 82);
    SetInt("PlayerInCatch", 0);
    vw->bIsBurning = false;
    for (int i = 0; i < 8; ++i)
        vw->SetStep(0.26f);
    EXPECT_EQ(Life(vw), 98);
    EXPECT_TRUE(vw->IsRecovering());
    EXPECT_EQ(Calls(), "");
    vw->SetStep(0.26f);
    EXPECT_EQ(Life(vw), 100);
    EXPECT_EQ(vw->iLightDrainedLife, 0);
    EXPECT_EQ(vw->iShadowGainedLife, 0);
    EXPECT_EQ(Calls(), "VampireWarrior.EndBurningFX(VW1);");
    vw->SetStep(0.26f);
    EXPECT_EQ(Life(vw), 100) << "nothing to win back";
    // The shade never heals past the full life, whatever the light took.
    SetLife(vw, 99);
    vw->iLightDrainedLife = 10;
    vw->SetStep(0.26f);
    EXPECT_EQ(Life(vw), 100);
    EXPECT_EQ(vw->iShadowGainedLife, 2);
}

// While recovering the team manager never admits it and a held warrior starts no attack.
TEST_F(AIVampireWarriorTest, NoAdmissionWhileRecovering) {
    cAIAttackParamsTable::GetInstance()->SetParams("VampireWarrior", 3, 1, 3, 4, 0.0f);
    EXPECT_TRUE(vw->CanAttackNow());
    vw->iLightDrainedLife = 10;
    EXPECT_FALSE(vw->CanAttackNow());
    EXPECT_FALSE(vw->BeginAttackTurn());
    vw->iShadowGainedLife = 10;
    EXPECT_TRUE(vw->BeginAttackTurn());
    EXPECT_EQ(vw->GetWalkChar()->GetWorldCollisionMask(), 0x05FA);
    // The chasing mask comes back when the sequence of three is over.
    vw->OnAttackDone();
    vw->OnAttackDone();
    EXPECT_EQ(vw->GetWalkChar()->GetWorldCollisionMask(), 0x05FA);
    vw->OnAttackDone();
    EXPECT_EQ(vw->GetWalkChar()->GetWorldCollisionMask(), 0x15FA);
}

// One catch per "MinTimeBetweenCatches" for all warriors together.
TEST_F(AIVampireWarriorTest, CatchTimeIsShared) {
    Param("VampireWarrior", "MinTimeBetweenCatches", 10);
    cAIVampireWarrior* other = Warrior("VW2", 100, 400);
    Engaging(other);
    Steps(12);
    Standing();
    ASSERT_TRUE(vw->CanCatch());
    vw->StartCatch();
    EXPECT_EQ(Action(vw), "WhipVwCatchedInit");
    EXPECT_STREQ(player->GetTargetEntity() ? player->GetTargetEntity()->GetName() : "(none)", "VW1");
    EXPECT_FALSE(other->CanCatch()) << "the last catch time is the class's";
    cAIVampireWarrior::SetLastCatchTime(GetWorldTime() - 10.5f);
    EXPECT_TRUE(other->CanCatch());
    // Protected by the vial, or with a trigger set, none catches.
    cAIVampireWarrior::SetLastCatchTime(-1000.0f);
    SetInt("VialProtection", 1);
    EXPECT_FALSE(other->CanCatch());
    SetInt("VialProtection", 0);
    CAIConvexTriggerList::GetInstance()->SetPlayerInside(true);
    EXPECT_FALSE(other->CanCatch());
}

// The player in a trigger area halves factor A of the chase and the attack
// record and turns the far attack into "AttackLight" at 0-500.
TEST_F(AIVampireWarriorTest, PlayerInTriggerArea) {
    CAIConvexTriggerList::GetInstance()->SetPlayerInside(true);
    ASSERT_TRUE(vw->StartChase());
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(vw->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fSpeed, 0.5f);
    cAICharStChaseDoActionEnt* s = Turn(vw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Record(s).fSpeed, 0.5f);
    vw->ChooseAttackAgainstCover();
    stChaseDoActionParams r = Record(s);
    EXPECT_TRUE(r.sAction == "AttackLight");
    EXPECT_EQ(r.fActMinDist, 0.0f);
    EXPECT_EQ(r.fActMaxDist, 500.0f);
    CAIConvexTriggerList::GetInstance()->SetPlayerInside(false);
    vw->ChooseAttackAgainstCover();
    r = Record(s);
    EXPECT_TRUE(r.sAction == "BlockBreaker");
    EXPECT_EQ(r.fActMinDist, 100.0f);
}

// A crystal goes to the base even with a trigger set; a blow of its own side
// no heavier than itself does nothing; below the threshold a player's blow
// raises the life to it and starts the crazy time.
TEST_F(AIVampireWarriorTest, HitsItTakes) {
    Param("VampireWarrior", "CrazyThresholdPercent", 30);
    Param("VampireWarrior", "TimeCrazyByPlayer", 4);
    cAIAttackParamsTable::GetInstance()->SetParams("VampireWarrior", 3, 1, 3, 4, 0.0f);
    Spot("Secure1", "secure", "VampireWarrior", 0, 1400, "Relax");
    CAIConvexTrigger* trigger = ZombieZone(V3D(5000, 0, 5000));
    cBaseScriptType* value = trigger;
    vw->AccessObject("oConvexTrigger", &value, true);
    Hit(vw, "Crystal");
    vw->OnDamage(10, "Kestrel");
    EXPECT_FALSE(vw->GetAssignedSmartData());
    EXPECT_NE(Action(vw), "Run");
    Hit(vw, "Fists");
    vw->OnDamage(10, "Kestrel");
    EXPECT_EQ(Action(vw), "FleeDodgeBack") << "the player's blow sends it away from him, the spot behind";
    EXPECT_EQ(Call(vw, "OnAfterDodge"), 0);
    EXPECT_TRUE(vw->GetAssignedSmartData()) << "then on to its secure spot";
    EXPECT_EQ(Action(vw), "Run");
    EXPECT_EQ(vw->GetWalkChar()->GetWorldCollisionMask(), 0x04FA);
    value = nullptr;
    vw->AccessObject("oConvexTrigger", &value, true);
    vw->EndFlee();
    EXPECT_FALSE(vw->GetAssignedSmartData());
    EXPECT_EQ(vw->GetWalkChar()->GetWorldCollisionMask(), 0x15FA);
    cAIVampireWarrior* other = Warrior("VW2", 200, 400);
    SetLife(vw, 20);
    vw->OnDamage(10, "VW2");
    EXPECT_FALSE(vw->bIsCrazy);
    EXPECT_EQ(Life(vw), 20);
    (void)other;
    vw->OnDamage(10, "Kestrel");
    ASSERT_TRUE(vw->bIsCrazy);
    EXPECT_EQ(vw->iCrazyState, 0);
    EXPECT_EQ(Life(vw), 30);
    EXPECT_EQ(vw->fMaxTimeCrazy, 4.0f);
}

// "HitDeathSun" for the light or no name, "HitDeath" for a crystal, the death action towards a killer.
TEST_F(AIVampireWarriorTest, DeathAnimations) {
    const struct {
        const char* type;
        const char* killer;
        const char* action;
    } cases[] = {{"Fists", "lightray", "HitDeathSun"},
                 {"Fists", "", "HitDeathSun"},
                 {"Crystal", "Kestrel", "HitDeath"},
                 {"Fists", "Kestrel", "HitDeath"},
                 {"Fists", "Nobody", "Relax"}};
    int i = 0;
    for (const auto& c : cases) {
        cAIVampireWarrior* w = Warrior(("Dying" + std::to_string(i++)).c_str(), 300, 600);
        Hit(w, c.type);
        w->Die(c.killer, "HitDeath");
        EXPECT_EQ(Action(w), c.action) << c.type << " " << c.killer;
    }
}

// Walking in place for more than 1 s of short steps gives a second of ghost time.
TEST_F(AIVampireWarriorTest, StuckGhostTime) {
    Play(vw->GetWalkChar(), "Walk");
    vw->SetStep(0.5f);
    vw->SetStep(0.5f);
    EXPECT_LE(vw->GetWalkChar()->GetGhostTime(), 0.0f);
    vw->SetStep(0.1f);
    EXPECT_EQ(vw->GetWalkChar()->GetGhostTime(), 1.0f);
    EXPECT_EQ(vw->stuckTimer, 0.0f);
}

// A target at the same height gives no special attack; one above does.
TEST_F(AIVampireWarriorTest, SpecialAttackNeedsAHeightDifference) {
    cAICharStChaseDoActionEnt* s = Turn(vw);
    ASSERT_NE(s, nullptr);
    V3D at;
    vw->GetWalkChar()->GetPosition(&at);
    player->SetPosition(V3D(0, at.y, 0));
    EXPECT_FALSE(vw->TrySpecialAttack());
    player->SetPosition(V3D(0, at.y + 400, 0));
    EXPECT_TRUE(vw->TrySpecialAttack());
    const stChaseDoActionParams r = Record(s);
    EXPECT_TRUE(r.sAction == "AttackAir");
    EXPECT_EQ(r.fActMaxVert, 350.0f);
    EXPECT_FALSE(vw->TrySpecialAttack()) << "the same record is not applied twice";
}

// A side is drawn every 2 s; a blocked side ends the strafe and waits 0.4 to 1 s.
TEST_F(AIVampireWarriorTest, StrafeRedraw) {
    ASSERT_TRUE(vw->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseVampireWarrior*>(vw->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    crew::Wall() = true;
    chase->strafeSide = AI_SIDE_RIGHT;
    chase->strafeTimer = 0.0f;
    chase->m_moveMode = 0;
    chase->ChaseStep();
    EXPECT_EQ(chase->strafeSide, AI_SIDE_NONE);
    EXPECT_GE(chase->strafeTimer, 0.4f);
    EXPECT_LE(chase->strafeTimer, 1.0f);
    EXPECT_EQ(chase->GetControl()->Str, 0.0f);
    EXPECT_EQ(chase->GetShirkCheckDistance(), AIEntitySize(vw->GetEntity()) + 50.0f);
}

// The vampire dark lord ----------------------------------------------------------------------------------

class AIDarklord2VTest : public VampireArena {
protected:
    void SetUp() override {
        VampireArena::SetUp();
        player->SetPosition(V3D(0, player->GetFloorDist(), 0));
        lord = Enemy<cAIDarklord2V>("DL2V", "Darklord2V", 0, 400);
        SetLife(lord, 1000);
        Param("Darklord2V", "CrazyThresholdPercentWave1", 50);
        Param("Darklord2V", "CrazyThresholdPercentWave2", 25);
        Param("Darklord2V", "TimeCrazyWave1", 5);
        Param("Darklord2V", "RecoverPercentWave1", 70);
        Param("Darklord2V", "RecoverPercentWave2", 40);
        Param("Darklord2V", "MaxVampWarriorsWave1", 3);
        Param("Darklord2V", "MaxVampWarriorsWave2", 4);
        Engaging(lord);
        Steps(2);
    }
    cAIDarklord2V* lord = nullptr;
};

TEST_F(AIDarklord2VTest, WavesThresholdsAndRecovery) {
    EXPECT_EQ(lord->SummonPoints().GetCount(), 5u);
    // Its own group's blow heals it.
    Warrior("VW1", 500, 500);
    SetLife(lord, 600);
    lord->OnDamage(40, "VW1");
    EXPECT_EQ(Life(lord), 640);
    // Wave 1: exactly at the threshold nothing starts; below it, crazy and protected at it.
    SetLife(lord, 500);
    lord->OnDamage(10, "Kestrel");
    EXPECT_FALSE(lord->bIsCrazy);
    SetLife(lord, 450);
    lord->OnDamage(10, "Kestrel");
    ASSERT_TRUE(lord->bIsCrazy);
    EXPECT_EQ(Life(lord), 500);
    EXPECT_TRUE(lord->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(GetInt("ScorerBossInvulnerable"), 1);
    EXPECT_EQ(Action(lord), "Crazy");
    EXPECT_EQ(Call(lord, "RecoverFromCatch"), 0);
    EXPECT_FALSE(lord->bIsCrazy);
    EXPECT_FALSE(lord->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(Life(lord), 700);
    // Wave 2: exactly at the threshold the final grip starts and wave 3 begins.
    EXPECT_EQ(Call(lord, "StartWave2"), 0);
    EXPECT_EQ(lord->iWave, 2);
    SetLife(lord, 250);
    lord->OnDamage(10, "Kestrel");
    EXPECT_EQ(lord->iWave, 3);
    EXPECT_EQ(Action(lord), "WhipDl2Catched2Init");
    V3D at;
    lord->GetWalkChar()->GetPosition(&at);
    EXPECT_EQ(at.x, 13900.0f);
    EXPECT_EQ(at.z, -85711.0f);
    EXPECT_EQ(GetInt("ScorerBossInvulnerable"), 1);
    // Outside wave 1 the catch recovery changes nothing.
    const int life = Life(lord);
    EXPECT_EQ(Call(lord, "RecoverFromCatch"), 0);
    EXPECT_EQ(Life(lord), life);
    EXPECT_TRUE(lord->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(Call(lord, "RecoverFromFinalGrip"), 0);
    EXPECT_EQ(lord->iWave, 2);
    EXPECT_EQ(Life(lord), 400);
    EXPECT_STREQ(lord->SpecialStateName(0), "Crazy");
    lord->iWave = 3;
    EXPECT_STREQ(lord->SpecialStateName(0), "Stunned");
    EXPECT_STREQ(lord->SpecialStateEndName(0), "StunnedEnd");
}

// The summoning fills the wave's count at free points: none at the maximum;
// a warrior that finds no free point in five tries is deleted and leaves no team entry.
TEST_F(AIDarklord2VTest, Summoning) {
    // Its hall's floor: the summon points stand there.
    lord->GetWalkChar()->SetPosition(V3D(13400, -6780, -85800));
    EXPECT_EQ(Call(lord, "OnInvoke"), 0);
    EXPECT_EQ(cAIDarklord2V::CountWarriors(), 3);
    for (const char* name : {"VW3", "VW4", "VW5"}) {
        cEntity* e = world->FindEntity(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_NE(dynamic_cast<cAIVampireWarrior*>(e->GetAIChar()), nullptr);
        EXPECT_EQ(Action(dynamic_cast<cAIEnemy*>(e->GetAIChar())), "Appear");
        EXPECT_NE(cAITeamList::GetInstance()->FindTeam("topoto")->Find(name), nullptr);
        V3D at;
        e->GetPosition(&at);
        EXPECT_EQ(at.y, -6780.0f);
    }
    EXPECT_EQ(Call(lord, "OnInvoke"), 0);
    EXPECT_EQ(cAIDarklord2V::CountWarriors(), 3) << "at the maximum none is summoned";
    // Every point taken: the fourth of wave 2 finds none and is deleted.
    Param("Darklord2V", "MaxVampWarriorsWave2", 9);
    lord->iWave = 2;
    for (int i = 0; i < 5; ++i) {
        const V3D& p = lord->SummonPoints().GetData()[i];
        const std::string name = "Guard" + std::to_string(i);
        cAIVampireWarrior* g = Warrior(name.c_str(), p.x, p.z);
        g->GetWalkChar()->SetPosition(p);
        g->SetEnable(true);
    }
    const int before = cAIDarklord2V::CountWarriors();
    EXPECT_EQ(Call(lord, "OnInvoke"), 0);
    EXPECT_EQ(cAIDarklord2V::CountWarriors(), before);
    EXPECT_EQ(cAITeamList::GetInstance()->FindTeam("topoto")->GetNumMembers(), 3);
    EXPECT_EQ(Call(lord, "KillAllVampireWarriors"), 0);
    EXPECT_EQ(world->FindEntity("VW3") ? dynamic_cast<cWalkCharEntity*>(world->FindEntity("VW3"))->GetLife() : 0, 0);
}

// In wave 3, crazy by the player, blindness (2) and the metal goddess (5)
// lengthen the crazy time by 2 s and start no new state.
TEST_F(AIDarklord2VTest, Wave3LengthensTheCrazyTime) {
    lord->iWave = 3;
    lord->StartSpecialStateFor(6.0f, 0);
    ASSERT_TRUE(lord->bIsCrazy);
    for (int kind : {2, 5}) {
        lord->specialElapsed = 3.0f;
        EXPECT_FALSE(lord->CanGoCrazy(kind));
        EXPECT_FLOAT_EQ(lord->specialElapsed, 1.0f) << kind;
        EXPECT_EQ(lord->iCrazyState, 0);
    }
    lord->specialElapsed = 1.0f;
    lord->GetWalkChar()->SetInvulnerable(true);
    EXPECT_FALSE(lord->CanGoCrazy(2));
    EXPECT_FLOAT_EQ(lord->specialElapsed, 0.0f) << "protected, it is lengthened once, never below 0";
}

} // namespace
