// The rag doll's bugs and their shared steering values, the ball a rag doll
// turns into, and the rag doll itself: its shared bug budget and timer, the
// attack choice with its re-evaluation and the hits it ignores.
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIFactory.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "RagDollArena.h"

#include <cmath>
#include <limits>

namespace {

using Steer = cAIRagDollBugsSteerCtrl;

class AIRagDollBugsTest : public RagDollArena {};

TEST_F(AIRagDollBugsTest, DescriptionsFactoryAndScriptMembers) {
    cAIRagDollBugs* bug = Bug("Bug1", 0, 500);
    for (const char* d : {"RAGDOLLBUGS CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(bug->IsThisYourDesc(&desc)) << d;
    }
    const char* enemy = "ENEMY CHAR";
    EXPECT_FALSE(bug->IsThisYourDesc(&enemy));
    EXPECT_TRUE(bug->bIgnoredByFairy);
    EXPECT_EQ(bug->GetWalkChar()->GetTeam(), 0);
    Steer* s = bug->GetSteerCtrl();
    EXPECT_EQ(s->state, Steer::WANDER_PLAYER);
    EXPECT_EQ(s->functorIndex, 1);
    EXPECT_EQ(s->maxSpeed, 50.0f);
    EXPECT_EQ(s->mass, 4.0f);
    EXPECT_GT(bug->GetWalkChar()->GetGhostTime(), 999999.0f);
    double v = 0;
    EXPECT_TRUE(bug->AccessFloat("SteeringSpeed", &v, false));
    EXPECT_EQ(v, 50.0);
    // The black knight's bugs steer with their own numbers.
    cAIRagDollBugs* knights = Bug("BlackNightBug1", 300, 500);
    EXPECT_EQ(knights->GetSteerCtrl()->functorIndex, 0);
    EXPECT_EQ(knights->GetSteerCtrl()->maxSpeed, 300.0f);
    EXPECT_EQ(knights->GetSteerCtrl()->mass, 10.0f);
    // Script methods: GetState, a refused non-finite ChangeState, SetParent.
    EXPECT_EQ(Result(bug, "ChangeState", {std::numeric_limits<float>::quiet_NaN()}), 0);
    // Beyond the integer range: clamped before the cut, and stored as written.
    EXPECT_EQ(Result(bug, "ChangeState", {1e20f}), 1);
    EXPECT_EQ(s->state, std::numeric_limits<int>::max());
    s->state = Steer::WANDER_PLAYER;
    EXPECT_EQ(s->state, Steer::WANDER_PLAYER);
    cWalkCharEntity* doll = Walker("Doll1", "RagDoll", 0, 0, 900);
    sArgCollection args;
    cScriptArgsWriter(&args).WriteObject(doll);
    EXPECT_EQ(bug->CallFunction("SetParent", &args, nullptr), 0);
    EXPECT_EQ(bug->GetParent(), doll);
    // A deleted parent reads as none.
    doll->Delete();
    Steps(1);
    EXPECT_EQ(bug->GetParent(), nullptr);
    EXPECT_EQ(bug->CallFunction("GetState", nullptr, nullptr), 1);
    EXPECT_EQ(Result(bug, "GetState"), 1);
    // The factory row makes a bug.
    cWalkCharEntity* w = Walker("Bug9", "RagDollBugs", 600, 0, 500);
    sCreateAIRequest r;
    r.behaviour = "RagDollBugs";
    const char* cls = nullptr;
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIRagDollBugs*>(w->GetAIChar()), nullptr);
    EXPECT_EQ(cAIRagDollBugs::LiveBugCount, 3);
}

// Every bug's step advances the shared attack timer; one ordinary bug
// attacks after 10 s of it, two after 20 s.
TEST_F(AIRagDollBugsTest, SharedAttackTimerAndItsThresholds) {
    cAIRagDollBugs* bugs[3] = {Bug("Bug1", 0, 800), Bug("Bug2", 300, 800), Bug("Bug3", -300, 800)};
    cAIRagDollBugs::AttackTimer = 0.0f;
    for (cAIRagDollBugs* b : bugs)
        b->GetSteerCtrl()->ComputeSteering(0.05f);
    EXPECT_NEAR(cAIRagDollBugs::AttackTimer, 0.15f, 1e-6f);

    struct Case {
        int bugs;
        float timer;
        bool attacks;
    } cases[] = {{1, 9.9f, false}, {1, 10.05f, true}, {2, 19.9f, false}, {2, 20.05f, true}};
    for (const Case& c : cases) {
        cAIRagDollBugs::LiveBugCount = c.bugs;
        cAIRagDollBugs::AttackTimer = c.timer;
        Steer* s = bugs[0]->GetSteerCtrl();
        s->state = Steer::WANDER_PLAYER;
        s->ComputeSteering(0.0f);
        EXPECT_EQ(s->state == Steer::ATTACK_PLAYER, c.attacks) << c.bugs << " bugs at " << c.timer;
        if (c.attacks) {
            EXPECT_EQ(cAIRagDollBugs::AttackTimer, 0.0f);
            EXPECT_EQ(s->mass, 0.001f);
        }
    }
    cAIRagDollBugs::LiveBugCount = 3;
}

TEST_F(AIRagDollBugsTest, MatchingRulesAndTheAttackTurn) {
    cAIRagDollBugs* a = Bug("Bug1", 0, 800);
    cAIRagDollBugs* b = Bug("Bug2", 300, 800);
    cAIRagDollBugs* c = Bug("Bug3", -300, 800);
    // Within 2 s of a matching step: refused.
    cAIRagDollBugs::MatchCooldown = 1.9f;
    EXPECT_EQ(Result(c, "ChangeState", {4.0f}), 0);
    EXPECT_FALSE(c->GetSteerCtrl()->ChangeState(Steer::MATCH_PLAYER));
    // While the attackers are held back: refused.
    cAIRagDollBugs::MatchCooldown = 2.5f;
    cAITeamManager::GetInstance()->StopAttackers();
    EXPECT_FALSE(c->GetSteerCtrl()->ChangeState(Steer::MATCH_PLAYER));
    cAITeamManager::GetInstance()->RestoreAttackers();
    EXPECT_TRUE(c->GetSteerCtrl()->ChangeState(Steer::MATCH_PLAYER));
    EXPECT_EQ(c->GetSteerCtrl()->state, Steer::MATCH_PLAYER);
    // A matching bug keeps matching, whatever is asked.
    EXPECT_TRUE(c->GetSteerCtrl()->ChangeState(Steer::WANDER_PLAYER));
    EXPECT_EQ(c->GetSteerCtrl()->state, Steer::MATCH_PLAYER);
    // An attack too soon is answered but not taken.
    cAIRagDollBugs::AttackTimer = 4.0f;
    EXPECT_TRUE(a->GetSteerCtrl()->ChangeState(Steer::ATTACK_PLAYER));
    EXPECT_EQ(a->GetSteerCtrl()->state, Steer::WANDER_PLAYER);
    // An attack sends the others back to wander, but not the matching one.
    b->GetSteerCtrl()->state = Steer::WANDER_NEAR_PLAYER;
    cAIRagDollBugs::AttackTimer = 6.0f;
    EXPECT_TRUE(a->GetSteerCtrl()->ChangeState(Steer::ATTACK_PLAYER));
    EXPECT_EQ(a->GetSteerCtrl()->state, Steer::ATTACK_PLAYER);
    EXPECT_EQ(b->GetSteerCtrl()->state, Steer::WANDER_PLAYER);
    EXPECT_EQ(c->GetSteerCtrl()->state, Steer::MATCH_PLAYER);
    EXPECT_EQ(cAIRagDollBugs::AttackTimer, 0.0f);
}

// A matching bug never dies of old age; its destruction clears the shared
// flag; an old bug that does not match calls "RagDollBugs.TimeDeath" and goes.
TEST_F(AIRagDollBugsTest, LifeTimeMatchingAndTheSharedFlag) {
    cAIRagDollBugs* old = Bug("Bug1", 0, 800);
    cAIRagDollBugs* glued = Bug("Bug2", 300, 800);
    cAIRagDollBugs::MatchCooldown = 3.0f;
    ASSERT_TRUE(glued->GetSteerCtrl()->ChangeState(Steer::MATCH_PLAYER));
    bool on = true;
    EXPECT_TRUE(glued->AccessBool("AlreadyMatching", &on, true));
    EXPECT_TRUE(cAIRagDollBugs::AlreadyMatching);
    double t = 1.0;
    old->AccessFloat("LifeTime", &t, true);
    glued->AccessFloat("LifeTime", &t, true);
    Calls();
    old->Think(2.0f);
    glued->Think(2.0f);
    EXPECT_EQ(Calls(), "RagDollBugs.TimeDeath(Bug1);");
    Steps(1);
    EXPECT_EQ(world->FindEntity("Bug1"), nullptr);
    EXPECT_EQ(cAIRagDollBugs::LiveBugCount, 1);
    EXPECT_TRUE(cAIRagDollBugs::AlreadyMatching);
    glued->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(cAIRagDollBugs::LiveBugCount, 0);
    EXPECT_FALSE(cAIRagDollBugs::AlreadyMatching);
    // The first bug after all died clears a flag a script left set; a second one does not.
    cAIRagDollBugs::AlreadyMatching = true;
    Bug("Bug3", 0, 800);
    EXPECT_FALSE(cAIRagDollBugs::AlreadyMatching);
    cAIRagDollBugs::AlreadyMatching = true;
    Bug("Bug4", 0, 900);
    EXPECT_TRUE(cAIRagDollBugs::AlreadyMatching);
}

bool GroundBelow(const V3D& start, const V3D&, V3D* point, sWorldLineHit* hit, unsigned) {
    *point = V3D(start.x + 5.0f, start.y - 100.0f, start.z);
    hit->plane = V4D(0, 1, 0, 0);
    return true;
}

// Matching: the closest distance only shrinks; once the player moves away the
// bug sits on the player's ground point at its own height.
TEST_F(AIRagDollBugsTest, MatchingClosesInThenSnapsOntoThePlayer) {
    cAIRagDollBugs* bug = Bug("Bug1", 0, 500);
    Steer* s = bug->GetSteerCtrl();
    s->home.y = 40.0f;
    cAIRagDollBugs::MatchCooldown = 3.0f;
    ASSERT_TRUE(s->ChangeState(Steer::MATCH_PLAYER));
    player->SetPosition(V3D(0, 0, 0));
    s->SteerStep(0.1f);
    EXPECT_FLOAT_EQ(s->closestDistance, 500.0f);
    EXPECT_NEAR(s->output.z, -100.0f, 1e-3f);
    EXPECT_NEAR(s->velocity.z, -100.0f, 1e-3f);
    EXPECT_EQ(cAIRagDollBugs::MatchCooldown, 0.0f);
    player->SetPosition(V3D(0, 0, -300));
    SetWorldLine3DTestHook(&GroundBelow);
    s->SteerStep(0.1f);
    SetWorldLine3DTestHook(nullptr);
    EXPECT_FLOAT_EQ(s->closestDistance, 500.0f);
    V3D p;
    bug->GetEntity()->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 40.0f);
    EXPECT_FLOAT_EQ(p.z, -300.0f);
    // Without ground under the player: the player's own point.
    player->SetPosition(V3D(900, 0, -1400));
    s->SteerStep(0.1f);
    bug->GetEntity()->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 900.0f);
    EXPECT_FLOAT_EQ(p.z, -1400.0f);
}

// The ball -------------------------------------------------------------------------------------------

class CRagdollBallTest : public RagDollArena {
protected:
    CRagdollBall* Ball(float x, float y, float z) {
        return dynamic_cast<CRagdollBall*>(world->CreateEntity("Ball", x, y, z, EntityType::RagdollBall));
    }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
};

bool FloorHit(const V3D& start, const V3D&, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    *point = V3D(start.x, 0.0f, start.z);
    hit->plane = V4D(0, 1, 0, 0);
    hit->entity = nullptr;
    hit->material = 0;
    return true;
}

TEST_F(CRagdollBallTest, MotionStepCapsAndPlacement) {
    CRagdollBall* ball = Ball(5000, 1000, 5000);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetSphereRadius(), 150.0f);
    EXPECT_EQ(ball->GetColorToIgnore(), 3);
    EXPECT_EQ(ball->GetLife(), 500);
    EXPECT_EQ(ball->GetMass(), 20.0f);
    // A long step moves as a 1/15 s step.
    ball->UpdateTimers(0.5f);
    const float dt = 1.0f / 15.0f;
    EXPECT_NEAR(ball->GetSphereVelocity().y, -2000.0f * dt, 1e-2f);
    EXPECT_NEAR(Pos(ball).y, 1000.0f - 2000.0f * dt * dt, 1e-2f);
    // A step of nothing moves nothing and queues nothing.
    const V3D before = Pos(ball);
    ball->UpdateTimers(0.0f);
    EXPECT_EQ(Pos(ball).y, before.y);
    EXPECT_EQ(ball->GetForces().GetCount(), 0);
    // Whatever the forces, the speed stays at 1500.
    ball->ApplyForce(V3D(1e12f, 0, 0));
    ball->UpdateTimers(dt);
    EXPECT_NEAR(ball->GetSphereVelocity().Length(), 1500.0f, 0.5f);
    // On a hit it sits on the contact point, pushed out by its radius.
    SetWorldLine3DPhysicsTestHook(&FloorHit);
    Calls();
    ball->UpdateTimers(dt);
    SetWorldLine3DPhysicsTestHook(nullptr);
    EXPECT_NEAR(Pos(ball).y, 150.0f * 1.0005f, 1e-3f);
    EXPECT_EQ(ball->GetSphereVelocity().Length(), 0.0f);
    EXPECT_EQ(ball->GetForces().GetCount(), 2);
    const std::string fx = Calls();
    EXPECT_NE(fx.find("RagDoll.HitBallFX(Game BaseType: Entity 'Ball',"), std::string::npos) << fx;
}

// Bounces one and two keep the bounce; the third queues the pull towards the player too.
TEST_F(CRagdollBallTest, EveryThirdBounceSteersAtThePlayer) {
    CRagdollBall* ball = Ball(5000, 200, 5000);
    SetWorldLine3DPhysicsTestHook(&FloorHit);
    const float dt = 1.0f / 15.0f;
    int counts[3];
    int bounces[3];
    for (int i = 0; i < 3; ++i) {
        ball->UpdateTimers(dt);
        counts[i] = ball->GetForces().GetCount();
        bounces[i] = ball->GetBouncesSinceSteer();
    }
    SetWorldLine3DPhysicsTestHook(nullptr);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 3);
    EXPECT_EQ(bounces[0], 1);
    EXPECT_EQ(bounces[1], 2);
    EXPECT_EQ(bounces[2], 0);
    // The pull heads for the player at the origin: its last-pushed force leads the list.
    const V3D pull = ball->GetForces().GetHead()->next->next->Get();
    EXPECT_LT(pull.x, 0.0f);
    EXPECT_LT(pull.z, 0.0f);
}

// Team 3 is passed through; two entity hits within 0.1 s count once.
TEST_F(CRagdollBallTest, WalkersTeamThreeAndTheHitGap) {
    cWalkCharEntity* friendly = Walker("Doll2", "RagDoll", 5000, 0, 5000);
    friendly->GetArrowIndicator().TgType = 3;
    CRagdollBall* ball = Ball(5000, 50, 5000);
    ball->SetSphereVelocity(V3D());
    Steps(1);
    V3D h, n;
    Calls();
    EXPECT_FALSE(ball->TestCollision(0.01f, &h, &n));
    EXPECT_EQ(Calls(), "");
    friendly->GetArrowIndicator().TgType = 0;
    EXPECT_TRUE(ball->TestCollision(0.01f, &h, &n));
    const std::string hit = Calls();
    EXPECT_NE(hit.find("RagDoll.DoBallDamage(Game BaseType: Entity 'Ball',Game BaseType: Entity 'Doll2');"
                       "RagDoll.HitBallFX(Game BaseType: Entity 'Ball',"), std::string::npos) << hit;
    EXPECT_FALSE(ball->TestCollision(0.01f, &h, &n));
    Steps(7);
    EXPECT_TRUE(ball->TestCollision(0.01f, &h, &n));
}

// The rag doll ---------------------------------------------------------------------------------------

class AIRagDollTest : public RagDollArena {
protected:
    void SetUp() override {
        RagDollArena::SetUp();
        Param("RagDoll", "TimeBetweenBugGeneration", 1.0f);
        Param("RagDoll", "CrazyThresholdPercent", 30.0f);
        Param("RagDoll", "TimeCrazyByPlayer", 5.0f);
        Param("RagDoll", "AfterCrazyRestorePercent", 50.0f);
        Param("RagDoll", "AfterCatchRestorePercent", 40.0f);
        player->SetPosition(V3D(0, 0, -3000));
    }
};

TEST_F(AIRagDollTest, CreatureBudgetAndTheSharedTimer) {
    cAIRagDoll* doll = Doll("Doll1", 0, 500);
    EXPECT_EQ(cAIRagDoll::CreatureBudget, 2);
    const char* desc = "ENEMY CHAR";
    EXPECT_TRUE(doll->IsThisYourDesc(&desc));
    // One doll: a bug is granted with one bug alive, not with two.
    struct Case {
        int bugs;
        float timer;
        bool granted;
    } one[] = {{1, 2.0f, true}, {2, 2.0f, false}, {0, 0.5f, false}, {0, 1.5f, true}};
    for (const Case& c : one) {
        cAIRagDollBugs::LiveBugCount = c.bugs;
        cAIRagDoll::BugGenerationTimer = c.timer;
        EXPECT_EQ(doll->CanGenerateBug(), c.granted) << c.bugs << " bugs, timer " << c.timer;
    }
    // Two dolls: none while one bug lives; one grant makes the other wait again.
    cAIRagDoll* other = Doll("Doll2", 600, 500);
    EXPECT_EQ(cAIRagDoll::CreatureBudget, 1);
    cAIRagDollBugs::LiveBugCount = 1;
    cAIRagDoll::BugGenerationTimer = 5.0f;
    EXPECT_FALSE(other->CanGenerateBug());
    cAIRagDollBugs::LiveBugCount = 0;
    EXPECT_TRUE(doll->CanGenerateBug());
    EXPECT_EQ(cAIRagDoll::BugGenerationTimer, 0.0f);
    EXPECT_FALSE(other->CanGenerateBug());
    // Each think advances the shared timer.
    other->Think(0.25f);
    EXPECT_FLOAT_EQ(cAIRagDoll::BugGenerationTimer, 0.25f);
    // A doll going gives its unit back and resets the timer.
    other->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(cAIRagDoll::CreatureBudget, 2);
    EXPECT_EQ(cAIRagDoll::BugGenerationTimer, 0.0f);
}

TEST_F(AIRagDollTest, NoBugNearThePlayerWhileABugMatches) {
    cAIRagDoll* doll = Doll("Doll1", 0, 500);
    cAIRagDollBugs::AlreadyMatching = true;
    player->SetPosition(V3D(0, 0, -100)); // 600 away
    cAIRagDoll::BugGenerationTimer = 5.0f;
    EXPECT_FALSE(doll->CanGenerateBug());
    EXPECT_EQ(cAIRagDoll::BugGenerationTimer, 5.0f);
    player->SetPosition(V3D(0, 0, -300)); // 800 away
    EXPECT_TRUE(doll->CanGenerateBug());
}

// The jump branch needs a ratio strictly above the threshold: equal takes the
// random branch, which arms the 5 s re-evaluation; the jump branch arms none.
TEST_F(AIRagDollTest, AttackChoiceAndTheReevaluation) {
    cAIRagDoll* doll = Doll("Doll1", 0, 500);
    Engaging(doll);
    player->SetPosition(V3D(0, 0, 0));
    Param("RagDoll", "CheckPlayerJumpTime", 5.0f);
    // Five samples of a player on the ground: a recent ratio of 0.
    for (int i = 0; i < 5; ++i)
        cAIStatisticsManager::GetInstance()->SampleAirborne(0.2f);
    ASSERT_EQ(cAIStatisticsManager::GetInstance()->GetRecentRatio(5.0f), 0.0f);
    cAICharStChaseDoActionEnt* state = Turn(doll);
    ASSERT_NE(state, nullptr);
    Param("RagDoll", "PlayerJumpRatioToAttack", 0.0f); // 0 == the recent ratio of no jumps
    doll->ChooseAttack();
    stChaseDoActionParams r = Record(state);
    EXPECT_TRUE(r.sAction == "Attack" || r.sAction == "Attack0") << r.sAction.c_str();
    EXPECT_EQ(r.fActMaxDist, 200.0f);
    EXPECT_FLOAT_EQ(r.fActAngle, 0.19634955f);
    ASSERT_NE(state->GetPeriodicFunctor(), nullptr);
    EXPECT_STREQ(state->GetPeriodicFunctor()->GetName(), "cAIRagDoll::RevaluateAttack");

    cAICharStChaseDoActionEnt* fresh = Turn(doll);
    ASSERT_NE(fresh, nullptr);
    Param("RagDoll", "PlayerJumpRatioToAttack", -1.0f);
    doll->ChooseAttack();
    r = Record(fresh);
    EXPECT_TRUE(r.sAction == "Attack1");
    EXPECT_EQ(r.fActMaxDist, 400.0f);
    EXPECT_EQ(fresh->GetPeriodicFunctor(), nullptr);

    // The re-evaluation: no bug to grant, so "Attack3" at any range.
    cAIRagDoll::BugGenerationTimer = 0.0f;
    doll->RevaluateAttack(dynamic_cast<cAICharStChaseDoActEnemy*>(fresh));
    r = Record(fresh);
    EXPECT_TRUE(r.sAction == "Attack3");
    EXPECT_GE(r.fActMaxDist, 300.0f);
    EXPECT_FLOAT_EQ(r.fActAngle, 6.2831855f);
    // A grantable bug plays "Vomit" instead.
    cAIRagDoll::BugGenerationTimer = 5.0f;
    doll->ChooseNextAction();
    EXPECT_EQ(Action(doll), "Vomit");
}

// A friend's blow that weighs no more than the doll changes nothing; a hit
// below the threshold restores the life and makes the doll crazy.
TEST_F(AIRagDollTest, FriendlyHitsAndTheCrazyThreshold) {
    cAIRagDoll* doll = Doll("Doll1", 0, 500);
    cAIRagDoll* mate = Doll("Doll2", 300, 500);
    doll->GetWalkChar()->GetArrowIndicator().TgType = 3;
    mate->GetWalkChar()->GetArrowIndicator().TgType = 3;
    player->GetArrowIndicator().TgType = 1;
    doll->GetWalkChar()->SetLife(10);
    const std::string before = Action(doll);
    doll->OnDamage(10, "Doll2");
    EXPECT_EQ(doll->GetWalkChar()->GetLife(), 10);
    EXPECT_FALSE(doll->bIsCrazy);
    EXPECT_EQ(Action(doll), before);
    doll->OnDamage(10, "Nobody");
    EXPECT_FALSE(doll->bIsCrazy);
    // The player's hit: the life goes back to 30 per cent and the doll turns crazy.
    doll->OnDamage(10, "Kestrel");
    EXPECT_EQ(doll->GetWalkChar()->GetLife(), 30);
    EXPECT_TRUE(doll->bIsCrazy);
    EXPECT_EQ(doll->iCrazyState, 0);
    // "OnCrazyEnd" restores to 50 per cent.
    EXPECT_EQ(Call(doll, "OnCrazyEnd"), 0);
    EXPECT_EQ(doll->GetWalkChar()->GetLife(), 50);
}

// A side found blocked leaves the doll in a relax pose and draws a new side within a second.
TEST_F(AIRagDollTest, AFailedSideProbeRelaxesAndRetriesSoon) {
    cAIRagDoll* doll = Doll("Doll1", 0, 500);
    player->SetPosition(V3D(0, 0, 0));
    ASSERT_TRUE(doll->StartChase());
    Steps(30);
    doll->GetEntity()->SetPosition(V3D(0, 0, 500));
    auto* chase = dynamic_cast<cAICharStChaseRagDoll*>(doll->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    // Right of a doll facing -z lies along -x.
    Walker("Blocker", "RagDoll", -100, 0, 500);
    Steps(1);
    doll->GetEntity()->SetPosition(V3D(0, 0, 500));
    chase->GetControl()->Walk = 0.0f;
    chase->m_moveMode = 0;
    doll->PlayAction("Relax");
    ASSERT_TRUE(EnemyChaseStandsIdle(chase));
    chase->strafeSide = AI_SIDE_RIGHT;
    chase->strafeTimer = 0.0f;
    EXPECT_TRUE(chase->ChaseStep());
    EXPECT_EQ(chase->strafeSide, AI_SIDE_NONE);
    EXPECT_GE(chase->strafeTimer, 4.0f);
    EXPECT_LE(chase->strafeTimer, 5.0f);
    EXPECT_EQ(doll->GetWalkChar()->GetControl().Str, 0.0f);
    const std::string pose = Action(doll);
    EXPECT_TRUE(pose == "RelaxCombat" || pose == "RelaxCombat0") << pose;
}

TEST_F(AIRagDollTest, BallTransformHidesTheDollAndLaunchesTheBall) {
    cAIRagDoll* doll = Doll("Doll1", 100, 500);
    EXPECT_EQ(Call(doll, "BallTransform"), 0);
    CRagdollBall* ball = doll->GetBall();
    ASSERT_NE(ball, nullptr);
    EXPECT_STREQ(ball->GetName(), "Doll1Ball");
    V3D p;
    ball->GetPosition(&p);
    EXPECT_EQ(p, V3D(100, 100, 500));
    EXPECT_EQ(ball->GetParent(), doll->GetEntity());
    EXPECT_FALSE(doll->IsEnabled());
    doll->GetEntity()->GetPosition(&p);
    EXPECT_EQ(p, V3D(0, 0, 0));
    // A second transform replaces the ball; the old one goes at the world's step.
    doll->BallTransform();
    Steps(1);
    EXPECT_NE(doll->GetBall(), nullptr);
    EXPECT_NE(doll->GetBall(), ball);
    doll->GetBall()->Delete();
    Steps(1);
    EXPECT_EQ(doll->GetBall(), nullptr);
}

} // namespace
