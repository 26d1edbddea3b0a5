// The witch and her steering control: the circling forces by distance, the
// prepared attacks and their order, the kamikaze run, the egg flag, the bank
// and the heading; her attack turns, the crazy clamp, phase 3, the mini-game
// suspension, the stun timeout, the waves, her crow leader and the crows'
// return reaching her.
#include "AI/Specific/AICrowFlocks.h"
#include "AI/Specific/AIFactory.h"
#include "AIWitchFixture.h"

#include <cmath>

namespace {

class AIWitchTest : public WitchFixture {
protected:
    // A new control in her state controller, reset to its first step.
    cAIWitchSteerCtrl* Fresh() {
        witch->engaged = false;
        witch->CreateSteerCtrl();
        cAIWitchSteerCtrl* s = witch->GetSteerCtrl();
        EXPECT_NE(s, nullptr);
        Calls();
        return s;
    }
};

TEST_F(AIWitchTest, DescriptionsFactoryAndActivation) {
    for (const char* d : {"WITCH CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(witch->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_TRUE(witch->bInvulnerableToFairy);
    EXPECT_TRUE(witch->bInvulnerableToBerserkFairy);
    cAIWitchSteerCtrl* s = witch->GetSteerCtrl();
    ASSERT_NE(s, nullptr);
    for (const char* d : {"WITCH STEERING CONTROL CHAR", "AI STEERING CONTROL", "STATE"}) {
        const char* desc = d;
        EXPECT_TRUE(s->IsThisYourDesc(&desc)) << d;
    }
    // The factory's rows make both kinds.
    for (const char* kind : {"Witch", "WitchChild"}) {
        cWalkCharEntity* w = Walker((std::string("Made") + kind).c_str(), kind, 0, 0, -3000);
        sCreateAIRequest request;
        request.behaviour = kind;
        ASSERT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED) << kind;
        auto* made = dynamic_cast<cAIComponent*>(w->GetAIChar());
        ASSERT_NE(made, nullptr) << kind;
        const char* desc = std::strcmp(kind, "Witch") ? "WITCH CHILD CHAR" : "WITCH CHAR";
        EXPECT_TRUE(made->IsThisYourDesc(&desc)) << kind;
    }
    // Entering the static state destroys the control and she forgets it.
    witch->StartStunning(cAIWitch::kStunPoint);
    Steps(1);
    EXPECT_EQ(witch->GetSteerCtrl(), nullptr);
    EXPECT_FALSE(witch->CanAttackNow());
    EXPECT_FALSE(witch->StartChase());
}

TEST_F(AIWitchTest, ActivationAsksForHerTurnWithoutReplacingHerFlight) {
    cAIWitchSteerCtrl* s = witch->GetSteerCtrl();
    witch->SetAreaState(cAIEnemy::AREA_IN);
    cAITeamManager::GetInstance()->AddCandidate(witch, false);
    ASSERT_TRUE(witch->CanEngage());
    EXPECT_TRUE(witch->OnActivate());
    Steps(1);
    EXPECT_TRUE(witch->bIsAttacking);
    EXPECT_EQ(witch->GetSteerCtrl(), s);
    EXPECT_EQ(witch->GetStateController()->GetState(), s);
}

TEST_F(AIWitchTest, FirstPreparedAttackLaunchesOnTheFirstStepAndTheOrderOfLaunches) {
    cAIWitchSteerCtrl* s = Fresh();
    EXPECT_EQ(s->mode, 1);
    EXPECT_EQ(s->prepareClock, witch->maxTimePreparingAttack);
    EXPECT_FALSE(s->launched);
    s->ComputeSteering(0.01f);
    EXPECT_TRUE(s->launched);
    EXPECT_TRUE(witch->engaged);
    EXPECT_EQ(s->prepareClock, 0.0f);
    EXPECT_STREQ(s->lastLaunch, "AttackCrow");
    EXPECT_EQ(ActionOf(witchEntity), "AttackCrow");
    EXPECT_FALSE(witchEntity->IsInvulnerable());
    EXPECT_EQ(Occurrences(Calls(), "UpdateScorer"), 1);
    // Launched stays launched: no second attack until the mode changes.
    s->ComputeSteering(5.0f);
    EXPECT_EQ(s->attackCount, 1);
    const char* first[] = {"AttackCrow", "ScreamInit"};
    for (const char* expected : first) {
        s->launched = false;
        s->LaunchAttack();
        EXPECT_STREQ(s->lastLaunch, expected);
    }
    EXPECT_EQ(s->attackCount, 3);
    int crows = 0, screams = 0;
    for (int i = 0; i < 40; ++i) {
        s->LaunchAttack();
        crows += std::strcmp(s->lastLaunch, "AttackCrow") == 0;
        screams += std::strcmp(s->lastLaunch, "ScreamInit") == 0;
    }
    EXPECT_EQ(s->attackCount, 3);
    EXPECT_EQ(crows + screams, 40);
    EXPECT_GT(crows, screams);
    EXPECT_GT(screams, 0);
}

TEST_F(AIWitchTest, CirclingAddsFleeInsideSeekBeyondOneAndAHalfRadiiNothingBetween) {
    cAIWitchSteerCtrl* s = Fresh();
    witch->engaged = true;
    const cAISteeringHelper* h = GetSteeringHelper();
    enum { NONE, FLEE, SEEK };
    struct Case {
        float x;
        int added;
    } cases[] = {{999, FLEE}, {1000, NONE}, {1200, NONE}, {1500, NONE}, {1501, SEEK}};
    for (int side : {cAIWitchSteerCtrl::SIDE_LEFT, cAIWitchSteerCtrl::SIDE_RIGHT}) {
        s->side = side;
        for (const Case& c : cases) {
            Place(V3D(c.x, 0, 0));
            s->velocity = V3D(0, 0, 100);
            const V3D force = s->ComputeSteering(0.01f);
            EXPECT_EQ(s->maxSpeed, 3000.0f);
            EXPECT_EQ(s->mass, 0.5f);
            EXPECT_EQ(s->radius, 200.0f);
            V3D expected = side == cAIWitchSteerCtrl::SIDE_LEFT ? h->SteerCircleLeft(*s, V3D())
                                                                : h->SteerCircleRight(*s, V3D());
            if (c.added == FLEE)
                expected = expected + h->SteerFlee(*s, V3D());
            if (c.added == SEEK)
                expected = expected + h->SteerSeek(*s, V3D());
            EXPECT_EQ(force, expected) << c.x << " side " << side;
        }
    }
    // Any mode but 1 and 2 gives no force.
    for (int mode : {0, 3, -1}) {
        s->mode = mode;
        EXPECT_EQ(s->ComputeSteering(0.01f), V3D()) << mode;
    }
    s->mode = 2;
    s->subMode = 7;
    EXPECT_EQ(s->ComputeSteering(0.01f), V3D());
}

TEST_F(AIWitchTest, KamikazeApproachDiveAndItsEnd) {
    cAIWitchSteerCtrl* s = Fresh();
    witch->engaged = true;
    // Draw until the attack run is a kamikaze.
    for (int i = 0; i < 20 && !(s->mode == 2 && s->subMode == 1); ++i)
        s->SetMode(2);
    ASSERT_EQ(s->subMode, 1);
    EXPECT_TRUE(witchEntity->IsInvulnerable());
    const std::string opened = Calls();
    EXPECT_NE(opened.find("UpdateScorer;SetKamikazeCamera Witchie;"), std::string::npos) << opened;
    struct Case {
        float x;
        int subModeAfter;
    } approach[] = {{201, 1}, {200, 1}, {199, 2}};
    for (const Case& c : approach) {
        s->subMode = 1;
        Place(V3D(c.x, 0, 0));
        s->ComputeSteering(0.01f);
        EXPECT_EQ(s->maxSpeed, 2500.0f);
        EXPECT_EQ(s->subMode, c.subModeAfter) << c.x;
    }
    // The dive climbs towards the point 2000 ahead along her yaw.
    witchEntity->SetJustViewAng(V3D(0, 0, 0));
    Place(V3D(0, 0, 500));
    s->velocity = V3D();
    const V3D f = s->ComputeSteering(0.01f);
    EXPECT_EQ(s->maxSpeed, 2000.0f);
    EXPECT_EQ(s->mode, 2);
    EXPECT_NEAR(f.z, -2000.0f, 0.01f);
    EXPECT_NEAR(f.y, 200.0f, 0.01f);
    // Beyond the radius it ends in circling; the camera returns only while children live.
    struct End {
        bool child;
        int restores;
    } ends[] = {{false, 0}, {true, 1}};
    for (const End& e : ends) {
        if (e.child)
            Child("WitchChild01");
        s->mode = 2;
        s->subMode = 2;
        Place(V3D(1001, 0, 0));
        Calls();
        s->ComputeSteering(0.01f);
        EXPECT_EQ(s->mode, 1);
        EXPECT_EQ(Occurrences(Calls(), "RestoreCam"), e.restores) << e.child;
    }
}

TEST_F(AIWitchTest, NoKamikazeWhileTheEggFlagIsSetAndEggsDoNotStopTheOthers) {
    cAIWitchSteerCtrl* s = Fresh();
    witch->engaged = true;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    teams->RestoreAttackers();
    for (int i = 0; i < 12; ++i) {
        s->eggFlag = true;
        s->SetMode(2);
        EXPECT_EQ(s->subMode, 0);
        EXPECT_FALSE(teams->IsStopped());
    }
    EXPECT_EQ(Occurrences(Calls(), "SetPrepareAttackCamera Witchie"), 12);
    // The prepared run then throws eggs and clears the flag.
    s->prepareClock = 10.0f;
    s->ComputeSteering(0.01f);
    EXPECT_STREQ(s->lastLaunch, "ThrowEgg");
    EXPECT_FALSE(s->eggFlag);
    // Without the flag a prepared run stops the other attackers.
    for (int i = 0; i < 20 && !(s->subMode == 0 && teams->IsStopped()); ++i)
        s->SetMode(2);
    EXPECT_TRUE(teams->IsStopped());
}

TEST_F(AIWitchTest, BankGrowsToItsCapAndTheHeadingIsAveragedOnlyAboveTheThreshold) {
    cAIWitchSteerCtrl* s = Fresh();
    witch->engaged = true;
    s->launched = false;
    Place(V3D(1200, 0, 0));
    struct Case {
        float clock;
        float bank;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.5f}, {1.6f, 0.8f}, {5.0f, 0.8f}};
    for (int side : {cAIWitchSteerCtrl::SIDE_LEFT, cAIWitchSteerCtrl::SIDE_RIGHT}) {
        s->side = side;
        for (const Case& c : cases) {
            s->modeClock = c.clock;
            s->velocity = V3D(0, 0, 3000);
            s->direction = V3D(0, 0, 1);
            s->ApplyVelocity(0.01f);
            const float roll = witchEntity->GetAngles().z;
            EXPECT_NEAR(roll, side == cAIWitchSteerCtrl::SIDE_LEFT ? c.bank : -c.bank, 1e-5f) << c.clock;
            EXPECT_NEAR(witchEntity->GetViewAng().z, roll, 1e-6f);
        }
    }
    // A turn of 0.04 rad is taken as it is; 0.1 rad is halved.
    struct Turn {
        float angle;
        float expected;
    } turns[] = {{0.04f, 0.04f}, {0.1f, 0.05f}};
    for (const Turn& t : turns) {
        s->direction = V3D(0, 0, 1);
        s->velocity = V3D(std::sin(t.angle), 0, std::cos(t.angle)) * 3000.0f;
        s->ApplyVelocity(0.01f);
        EXPECT_NEAR(std::atan2(s->direction.x, s->direction.z), t.expected, 1e-4f) << t.angle;
    }
    // While she is crazy she stands still, level.
    witch->bIsCrazy = true;
    s->velocity = V3D(0, 0, 3000);
    s->ApplyVelocity(0.01f);
    EXPECT_EQ(witchEntity->GetAngles().x, 0.0f);
    EXPECT_EQ(witchEntity->GetAngles().z, 0.0f);
    EXPECT_EQ(witchEntity->GetVelocity(), V3D());
}

TEST_F(AIWitchTest, AttackTurnsNearThePivotAndTheChildCount) {
    cAIWitchSteerCtrl* s = witch->GetSteerCtrl();
    ASSERT_NE(s, nullptr);
    witch->engaged = false;
    struct Case {
        float x;
        bool answer;
    } cases[] = {{0, false}, {799, false}, {801, true}, {2000, true}};
    for (const Case& c : cases) {
        Place(V3D(c.x, 0, 0));
        EXPECT_EQ(witch->CanAttackNow(), c.answer) << c.x;
    }
    // Engaged: the first count runs at once; none left lays eggs.
    witch->engaged = true;
    Place(V3D(2000, 0, 0));
    EXPECT_EQ(witch->childClock, 3.0f);
    EXPECT_TRUE(witch->CanAttackNow());
    EXPECT_TRUE(witch->eggMode);
    EXPECT_TRUE(s->eggFlag);
    EXPECT_EQ(witch->childClock, 0.0f);
    // Between counts the enemy base decides and the flags are cleared.
    witch->CanAttackNow();
    EXPECT_FALSE(witch->eggMode);
    EXPECT_FALSE(s->eggFlag);
    EXPECT_EQ(witch->CountChildren(1.0f), -1);
    Child("WitchChild01");
    EXPECT_EQ(witch->CountChildren(-1.0f), 1);
    EXPECT_EQ(witch->CountChildren(2.0f), 1);
    // Crazy, she takes no turn.
    witch->bIsCrazy = true;
    EXPECT_FALSE(witch->CanAttackNow());
    witch->bIsCrazy = false;
    // An admitted turn starts the attack run and cannot be stopped by others.
    ASSERT_TRUE(witch->BeginAttackTurn());
    EXPECT_EQ(s->mode, 2);
    EXPECT_FALSE(witch->bCanBeForcedNotToAttack);
    EXPECT_TRUE(witch->StartChase());
    EXPECT_EQ(s->mode, 1);
}

TEST_F(AIWitchTest, CrazyClampsToTheTruncatedThresholdAndProtectsHerLife) {
    Param("Witch", "FirstCrazyThreshold", 60.55f); // 605.5 of 1000: truncated to 605
    witchEntity->SetLife(500);
    witch->OnDamage(100, "Kestrel");
    EXPECT_TRUE(witch->damaged);
    EXPECT_TRUE(witch->bIsCrazy);
    EXPECT_EQ(witch->iCrazyState, 0);
    EXPECT_EQ(witchEntity->GetLife(), 605);
    EXPECT_EQ(ActionOf(witchEntity), "CrazyInit");
    EXPECT_EQ(witch->fMaxTimeCrazy, 5.0f);
    EXPECT_FALSE(witch->candidate);
    EXPECT_TRUE(witchEntity->IsInvulnerable());
    // Protected: a later hit lowers nothing and starts nothing again.
    witchEntity->SetLife(400);
    EXPECT_EQ(witchEntity->GetLife(), 605);
    witch->specialElapsed = 1.0f;
    witch->OnDamage(100, "Kestrel");
    EXPECT_EQ(witch->specialElapsed, 1.0f);
    // The steering holds her still while she is crazy.
    EXPECT_FALSE(witch->CanAttackNow());
    // Blindness never makes her crazy; the metal goddess puts her into the static state.
    EXPECT_FALSE(witch->CanGoCrazy(2));
    EXPECT_TRUE(witch->CanGoCrazy(1));
    witch->bIsCrazy = false;
    witch->iCrazyState = -1;
    witchEntity->SetInvulnerable(false);
    witch->StartSpecialStateFor(3.0f, cAIWitch::CRAZY_BY_METAL_GODNESS);
    EXPECT_TRUE(witch->bIsCrazy);
    Steps(1);
    EXPECT_EQ(witch->GetSteerCtrl(), nullptr);
    // Non-finite durations and other causes change nothing.
    witch->bIsCrazy = false;
    witch->StartSpecialStateFor(NAN, 0);
    witch->StartSpecialStateFor(3.0f, 1);
    EXPECT_FALSE(witch->bIsCrazy);
}

// A stun that takes away the attack turn she holds does not send her
// circling again: "Stunned" stays, and so does her open guard.
TEST_F(AIWitchTest, StunDuringHerAttackTurnKeepsHerStunnedAndOpen) {
    witch->SetAreaState(cAIEnemy::AREA_IN);
    cAITeamManager::GetInstance()->AddCandidate(witch, false);
    ASSERT_TRUE(witch->OnActivate());
    Steps(1);
    ASSERT_TRUE(witch->bIsAttacking);
    Calls();
    witch->StartStunning(cAIWitch::kStunPoint);
    EXPECT_FALSE(witch->bIsAttacking);
    EXPECT_EQ(ActionOf(witchEntity), "Stunned");
    EXPECT_FALSE(witchEntity->IsInvulnerable());
    EXPECT_EQ(Calls(), "UpdateScorer;");
    Steps(1);
    EXPECT_EQ(ActionOf(witchEntity), "Stunned");
    // Recovering sends her circling again.
    witch->Recover();
    ASSERT_NE(witch->GetSteerCtrl(), nullptr);
    EXPECT_EQ(witch->GetSteerCtrl()->mode, 1);
}

TEST_F(AIWitchTest, StunRecoverySceneAndPhaseThree) {
    Calls();
    witch->StartStunning(cAIWitch::kStunPoint);
    V3D at;
    witchEntity->GetPosition(&at);
    EXPECT_EQ(at, cAIWitch::kStunPoint);
    EXPECT_TRUE(witch->stunned);
    EXPECT_EQ(ActionOf(witchEntity), "Stunned");
    EXPECT_FALSE(witchEntity->IsInvulnerable());
    EXPECT_EQ(Occurrences(Calls(), "UpdateScorer"), 1);
    EXPECT_FALSE(witch->CanGoCrazy(0));
    // After "TimeStunned" (8 s) the recover scene is asked for on every AI update (ten a second).
    Steps(int(7.9f / STEP));
    EXPECT_EQ(Occurrences(Calls(), "LaunchRecoverScene"), 0);
    Steps(int(0.2f / STEP) + 1);
    const int first = Occurrences(Calls(), "LaunchRecoverScene");
    EXPECT_GT(first, 0);
    int updates = 0;
    for (int i = 0; i < 60; ++i) {
        const float before = witch->stunClock;
        Steps(1);
        updates += witch->stunClock != before;
    }
    EXPECT_GE(updates, 9);
    EXPECT_EQ(Occurrences(Calls(), "LaunchRecoverScene"), updates);
    // The placement of her last attack run does not drag her off the stun point.
    witchEntity->GetPosition(&at);
    EXPECT_EQ(at, cAIWitch::kStunPoint);
    EXPECT_TRUE(witch->firstCycleDone);
    // The mini-game fight suspends her update and the timeout.
    witch->miniGameFight = true;
    const float clock = witch->stunClock;
    EXPECT_FALSE(witch->Think(STEP));
    Steps(30);
    EXPECT_EQ(witch->stunClock, clock);
    EXPECT_EQ(Occurrences(Calls(), "LaunchRecoverScene"), 0);
    witch->miniGameFight = false;
    // A hit while stunned below 10 percent is given back: phase 3.
    witchEntity->SetLife(90);
    witch->OnDamage(20, "Kestrel");
    EXPECT_EQ(witchEntity->GetLife(), 110);
    EXPECT_TRUE(witchEntity->IsInvulnerable());
    EXPECT_EQ(ActionOf(witchEntity), "StunnedHit");
    EXPECT_EQ(Calls(), "UpdateScorer;OnPhase3StartHook Witchie;");
    // Recover: the life of the later cycles and circling again.
    witch->Recover();
    EXPECT_FALSE(witch->stunned);
    EXPECT_EQ(witchEntity->GetLife(), 500);
    EXPECT_TRUE(witch->candidate);
    ASSERT_NE(witch->GetSteerCtrl(), nullptr);
    EXPECT_EQ(witch->GetSteerCtrl()->mode, 1);
}

TEST_F(AIWitchTest, FirstStunnedThresholdLaunchesTheSceneWithoutTheHitReaction) {
    witch->StartStunning(cAIWitch::kStunPoint);
    Calls();
    witchEntity->SetLife(300);
    witch->OnDamage(50, "Kestrel");
    EXPECT_EQ(witchEntity->GetLife(), 400);
    EXPECT_TRUE(witch->firstCycleDone);
    EXPECT_EQ(Calls(), "LaunchRecoverScene;");
    EXPECT_EQ(ActionOf(witchEntity), "Stunned");
    // Recovery of the first cycle: "FirstCrazyThreshold" + 5 percent while the cycle is not done.
    witch->firstCycleDone = false;
    witch->Recover();
    EXPECT_EQ(witchEntity->GetLife(), 650);
}

TEST_F(AIWitchTest, ScriptMethodsWavesAndBadInput) {
    cAIWitchSteerCtrl* s = witch->GetSteerCtrl();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Call(witch, "ChangeWave", [](cScriptArgsWriter& w) { w.WriteFloat(2.9f); }), 0);
    EXPECT_EQ(s->mode, 2);
    Call(witch, "ChangeWave", [](cScriptArgsWriter& w) { w.WriteFloat(1.9f); });
    EXPECT_EQ(s->mode, 1);
    Call(witch, "ChangeWave", [](cScriptArgsWriter& w) { w.WriteFloat(NAN); });
    EXPECT_EQ(s->mode, 1);
    Call(witch, "ChangeWave", [](cScriptArgsWriter& w) { w.WriteFloat(1e30f); });
    EXPECT_EQ(s->mode, 2147483647);
    EXPECT_EQ(s->ComputeSteering(0.01f), V3D());
    // Other letters go to the enemy base and change nothing.
    Call(witch, "ChangeWave", [](cScriptArgsWriter& w) { w.WriteString("1"); });
    EXPECT_EQ(s->mode, 2147483647);
    EXPECT_EQ(witch->CallFunction("Recover", nullptr, nullptr), 1);
    // The forbidden sphere: strictly inside.
    Call(witch, "SetForbiddenArea", [](cScriptArgsWriter& w) {
        for (float f : {0.0f, 0.0f, 0.0f, 2000.0f})
            w.WriteFloat(f);
    });
    Place(V3D(1999, 0, 0));
    EXPECT_TRUE(witch->IsInForbiddenArea());
    Place(V3D(2000, 0, 0));
    EXPECT_FALSE(witch->IsInForbiddenArea());
    Call(witch, "SetForbiddenArea", [](cScriptArgsWriter& w) {
        for (float f : {0.0f, NAN, 0.0f, 5000.0f})
            w.WriteFloat(f);
    });
    EXPECT_EQ(witch->forbiddenRadius, 2000.0f);
    // Members.
    double v = 0;
    EXPECT_TRUE(witch->AccessFloat("SteeringSpeed", &v, false));
    v = 1234.0;
    EXPECT_TRUE(witch->AccessFloat("fActionRadius", &v, true));
    EXPECT_EQ(witch->actionRadius, 1234.0f);
    double x = 1, y = 2, z = 3;
    EXPECT_TRUE(witch->AccessVector3("v3PivotPos", &x, &y, &z, true));
    EXPECT_EQ(witch->pivot, V3D(1, 2, 3));
    bool b = true;
    EXPECT_TRUE(witch->AccessBool("bMiniGameFight", &b, true));
    EXPECT_TRUE(witch->miniGameFight);
    // After an attack: counted, circling, the camera back.
    Calls();
    Call(witch, "OnAfterWitchAttack", nullptr);
    EXPECT_TRUE(witch->bCanBeForcedNotToAttack);
    EXPECT_EQ(s->mode, 1);
    EXPECT_NE(Calls().find("RestoreCam;"), std::string::npos);
    // Egg mode with few children throws eggs again; more than two ends it.
    witch->eggMode = true;
    Call(witch, "OnAfterHit", nullptr);
    EXPECT_EQ(ActionOf(witchEntity), "ThrowEgg");
    EXPECT_TRUE(witch->eggMode);
    for (const char* n : {"WitchChild01", "WitchChild02", "WitchChild03"})
        Child(n);
    Call(witch, "OnAfterHit", nullptr);
    EXPECT_FALSE(witch->eggMode);
}

TEST_F(AIWitchTest, CrowLeaderEmptiesItselfAndTheCrowsReturnReachesHer) {
    Lua("CrowB = { CatchSound = function() end, ReleaseSound = function() end }");
    cActClass* crows = RegisterActClass("CrowB");
    crows->DefAction = crows->CreateAction("StaticFly");
    crows->CreateAction("StaticFly0");
    crows->CreateAction("StaticFly1");
    cAIBehaviourManager::GetInstance()->CreateAIBehav("CrowB");
    cWalkCharEntity* leaderEntity = Walker("CrowLeader", "CrowB", 2500, 0, 0);
    auto* leader = new cAICrowB(leaderEntity, nullptr, "CrowB");
    leaderEntity->SetAIChar(leader);
    leader->CreateSons(1, 0, witchEntity, 500.0f, 0.0f);
    cBaseScriptType* o = leaderEntity;
    EXPECT_TRUE(witch->AccessObject("oCrowLeader", &o, true));
    EXPECT_EQ(witch->CrowFlock(), leader);
    // The attack kinds fill the flock's list of witch children; a child's death empties it.
    cAIWitchChild* child = Child("WitchChild01");
    leader->SetSteerState(0);
    EXPECT_TRUE(leader->witchChildren.empty());
    leader->SetSteerState(2);
    EXPECT_EQ(leader->witchChildren, std::vector<std::string>{"WitchChild01"});
    child->OnDeath("Kestrel");
    EXPECT_TRUE(leader->witchChildren.empty());
    // Circling starts the flock in its first state.
    leader->steerState = 5;
    witch->GetSteerCtrl()->SetMode(1);
    EXPECT_EQ(leader->steerState, 0);
    // A non-entity is refused and the leader stays.
    cBaseScriptType* other = witch;
    EXPECT_FALSE(witch->AccessObject("oCrowLeader", &other, true));
    EXPECT_EQ(witch->GetCrowLeader(), leaderEntity);
    // The crows back with her: her handler runs and makes a control when she has none.
    leader->steerState = 1;
    leader->SetTarget(player);
    Steps(1);
    cAICrowBSteerCtrl* c = leader->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    witch->StartStunning(cAIWitch::kStunPoint);
    witch->stunned = false;
    Steps(1);
    ASSERT_EQ(witch->GetSteerCtrl(), nullptr);
    c->passedMiddle = c->reachedTarget = true;
    c->phaseTimer = 3.0f;
    leaderEntity->SetPosition(cAIWitch::kStunPoint + V3D(500, 0, 0));
    witch->bCanBeForcedNotToAttack = false;
    Calls();
    c->CurveRun(0.01f);
    EXPECT_TRUE(witch->bCanBeForcedNotToAttack);
    EXPECT_NE(Calls().find("RestoreCam;"), std::string::npos);
    ASSERT_NE(witch->GetSteerCtrl(), nullptr);
    EXPECT_EQ(witch->GetSteerCtrl()->mode, 1);
    // The leader goes: the reference empties and no crow call is made.
    leaderEntity->Delete();
    Steps(2);
    EXPECT_EQ(witch->GetCrowLeader(), nullptr);
    EXPECT_EQ(witch->CrowFlock(), nullptr);
    witch->GetSteerCtrl()->SetMode(1);
    cBaseScriptType* read = witch;
    EXPECT_TRUE(witch->AccessObject("oCrowLeader", &read, false));
    EXPECT_EQ(read, nullptr);
    // Writing no object empties it too.
    o = player;
    witch->AccessObject("oCrowLeader", &o, true);
    o = nullptr;
    witch->AccessObject("oCrowLeader", &o, true);
    EXPECT_EQ(witch->GetCrowLeader(), nullptr);
}

TEST_F(AIWitchTest, CoveringChildrenAndTheirEnd) {
    cAIWitchChild* a = Child("WitchChild01");
    cAIWitchChild* b = Child("WitchChild02", 300);
    auto* wa = static_cast<cWalkCharEntity*>(a->GetEntity());
    auto* wb = static_cast<cWalkCharEntity*>(b->GetEntity());
    b->bIsCrazy = true;
    Call(witch, "CoverChildren", nullptr);
    EXPECT_EQ(ActionOf(wa), "CoverInit");
    EXPECT_EQ(ActionOf(wb), "Relax");
    Play(wb, "CoverCover");
    EndAllCoverAnimations();
    EXPECT_EQ(ActionOf(wa), "CoverEnd");
    EXPECT_EQ(ActionOf(wb), "CoverEnd");
}

} // namespace
