// The ambient creatures: the shared pattern (descriptions, entity set-up,
// the steering step, the orientation, the scare scan, member refusals), the
// perching crow's flight, the ground creatures' flights from the player and
// the sparrows.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AICrowA.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIGroundCreatures.h"
#include "AI/Specific/AISparrow.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "EnemyArena.h"
#include "World/BezierModifier.h"
#include "World/WorldServices.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// A floor plane at y = -100 for the line checks while it lives.
struct FloorPlane {
    FloorPlane() { SetWorldLine3DTestHook(&Hit); }
    ~FloorPlane() { SetWorldLine3DTestHook(nullptr); }
    // Static because the hook takes a plain function pointer. A segment counts when it starts at
    // or above the plane and ends below it.
    static bool Hit(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
        if (start.y < -100.0f || end.y >= -100.0f)
            return false;
        // The fraction runs from the start: for y 0 down to y -200 it is 100 / 200 = 0.5, which
        // puts the hit at y -100.
        if (point)
            *point = start + (end - start) * ((start.y + 100.0f) / (start.y - end.y));
        return true;
    }
};

// Gives each creature class the same set of actions and an empty behaviour entry, so a test that
// needs parameters sets them itself. There is no floor unless a test creates a FloorPlane.
class AICreaturesTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        // The creatures recognise the player through this service: index 0 for the entity named
        // Kestrel and -1 for others, as strcmp is nonzero for a different name.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        for (const char* cls : {"Crow", "Rat", "Sapo", "Partridge", "Sparrow", "SparrowB"}) {
            cActClass* c = RegisterActClass(cls);
            c->DefAction = c->CreateAction("Relax");
            for (const char* a : {"FlyInit", "Fly", "FlyEnd", "Walk", "Run", "Fly0"})
                c->CreateAction(a);
        }
        for (const char* b : {"CrowA", "Rat", "Sapo", "Partridge", "Sparrow", "SparrowB"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        // The player far away unless a test brings him near.
        player->SetPosition(V3D(0, 0, 100000));
    }
    // The service hook and both managers outlive a test, so they are reset here; parameters set by
    // one crow test would otherwise give the next one a flight time.
    void TearDown() override {
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        DestroyBezierModifierManager();
        EnemyArena::TearDown();
    }
    // Creates the entity at height 0 and hands the AI to it. The returned pointer is borrowed and
    // becomes invalid when the entity gets another AI.
    template <class T> T* Make(const char* name, const char* cls, const char* behaviour, float x, float z) {
        cWalkCharEntity* w = Walker(name, cls, x, 0, z);
        auto* ai = new T(w, nullptr, behaviour);
        w->SetAIChar(ai);
        return ai;
    }
    static cAIComponent* Running(cAIChar* ai) { return ai->GetStateController()->GetState(); }
    // False also when no state is running, so callers need no null check of their own.
    static bool RunsA(cAIChar* ai, const char* d) {
        cAIComponent* s = Running(ai);
        const char* desc = d;
        return s && s->IsThisYourDesc(&desc);
    }
    static std::string Action(cAIChar* ai) { return ai->GetWalkChar()->GetActCtrl()->GetChannelActionName(0); }
};

TEST_F(AICreaturesTest, DescriptionsChainsAndEntitySetUp) {
    // The four flags are the expected entity set-up. The crow changes its team and nothing else,
    // the free sparrow ignores collisions and nothing else, and the other four share one full
    // set-up.
    struct Row {
        cAICharSpec* ai;
        const char* desc;
        bool team2, ghost, protect, ignore;
    };
    const Row rows[] = {
        {Make<cAIRat>("R", "Rat", "Rat", 0, 0), "RAT CHAR", true, true, true, false},
        {Make<cAISapo>("T", "Sapo", "Sapo", 0, 0), "SAPO CHAR", true, true, true, false},
        {Make<cAIPartridge>("P", "Partridge", "Partridge", 0, 0), "PARTRIDGE CHAR", true, true, true, false},
        {Make<cAISparrow>("S", "Sparrow", "Sparrow", 0, 0), "SPARROW CHAR", true, true, true, false},
        {Make<cAICrowA>("C", "Crow", "CrowA", 0, 0), "CROW A CHAR", true, false, false, false},
        {Make<cAISparrowB>("B", "SparrowB", "SparrowB", 0, 0), "SPARROW B CHAR", false, false, false, true},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.ai->GetDesc(), r.desc);
        // The chain must answer to its own description and to those of its bases, because states
        // and lookups ask by description instead of by C++ type.
        for (const char* d : {r.desc, kSpecialisedCharDesc, "AI CHAR", "AI MOVE", "AI BASE"}) {
            const char* desc = d;
            EXPECT_TRUE(r.ai->IsThisYourDesc(&desc)) << r.desc << " " << d;
        }
        cWalkCharEntity* w = r.ai->GetWalkChar();
        EXPECT_EQ(w->GetTeam() == kCreatureTeam, r.team2) << r.desc;
        // A ghost time of FLT_MAX never runs out in practice, which is why a ghost row is expected
        // to ignore collisions too.
        EXPECT_EQ(w->GetGhostTime() == FLT_MAX, r.ghost) << r.desc;
        EXPECT_EQ(w->IsInvulnerable(), r.protect) << r.desc;
        EXPECT_EQ(w->IgnoresCollision(), r.ignore || r.ghost) << r.desc;
    }
    // The steering controls' chains.
    cAICrowASteerCtrl crow(player, nullptr);
    cAISparrowSteerCtrl sparrow(player, nullptr);
    cAISparrowBSteerCtrl free(player, nullptr);
    for (cAISteeringControl* c : {static_cast<cAISteeringControl*>(&crow), static_cast<cAISteeringControl*>(&sparrow),
                                  static_cast<cAISteeringControl*>(&free)})
        for (const char* d : {c->GetDesc(), "AI STEERING CONTROL", "STATE"}) {
            const char* desc = d;
            EXPECT_TRUE(c->IsThisYourDesc(&desc)) << c->GetDesc() << " " << d;
        }
}

TEST_F(AICreaturesTest, FactoryRowsMakeTheCreatureClasses) {
    const char* const kinds[][2] = {{"CrowA", "CROW A CHAR"}, {"Rat", "RAT CHAR"},         {"Sapo", "SAPO CHAR"},
                                    {"Partridge", "PARTRIDGE CHAR"}, {"Sparrow", "SPARROW CHAR"},
                                    {"SparrowB", "SPARROW B CHAR"}};
    for (const auto& k : kinds) {
        // The entity's class is Rat in all rows, so the AI made can only depend on the behaviour
        // name.
        cWalkCharEntity* w = Walker(k[0], "Rat", 0, 0, 0);
        sCreateAIRequest request;
        request.behaviour = k[0];
        ASSERT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED) << k[0];
        EXPECT_STREQ(dynamic_cast<cAI*>(w->GetAIChar())->GetDesc(), k[1]);
    }
}

TEST_F(AICreaturesTest, OrientationAndTurnSmoothing) {
    // The yaw offset is -1.57, not an exact quarter turn, so looking down -z gives 1.5708 - 1.57 =
    // 0.0008. Straight up has no horizontal part and keeps the bare offset. The last row comes out
    // below -pi and is brought back by a full turn, to about 1.5716.
    struct Case {
        V3D heading;
        float pitch, yaw;
    } cases[] = {{V3D(1, 0, 0), 0.0f, -1.57f}, {V3D(0, 0, -1), 0.0f, 0.0008f}, {V3D(0, 1, 0), 1.5707964f, -1.57f},
                 {V3D(-1, 0, 0), 0.0f, -1.57f - 3.1415927f + 6.2831853f}};
    for (const Case& c : cases) {
        const V3D a = CreatureOrientation(c.heading);
        EXPECT_NEAR(a.x, c.pitch, 1e-4f);
        EXPECT_NEAR(a.y, c.yaw, 1e-3f) << c.heading.x << " " << c.heading.z;
        EXPECT_EQ(a.z, 0.0f);
    }
    cWalkCharEntity* w = Walker("Bird", "Crow", 0, 0, 0);
    cAICrowASteerCtrl c(w, nullptr);
    c.direction = V3D(1, 0, 0);
    c.velocity = V3D(0, 0, 10);
    // Smoothing turns the heading halfway: from +x towards +z it becomes (0.707, 0, 0.707). The
    // entity still receives the full velocity, so for a moment it moves in a direction it does not
    // face.
    CreatureUpdateMotion(&c, true);
    EXPECT_NEAR(c.direction.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(c.direction.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(w->GetVelocity(), V3D(0, 0, 10));
    c.direction = V3D(1, 0, 0);
    CreatureUpdateMotion(&c, false);
    EXPECT_EQ(c.direction, V3D(0, 0, 1));
    EXPECT_NEAR(w->GetAngles().y, CreatureOrientation(V3D(0, 0, 1)).y, 1e-6f);
    // A small turn is taken whole even with smoothing.
    c.velocity = V3D(0.01f, 0, 1);
    CreatureUpdateMotion(&c, true);
    EXPECT_EQ(c.direction, c.velocity.Normalized());
    // Zero velocity leaves a zero heading.
    c.velocity = V3D();
    CreatureUpdateMotion(&c, true);
    EXPECT_EQ(c.direction, V3D());
}

TEST_F(AICreaturesTest, SteeringStepCapsTheSpeedAndScanIgnoresTheSameBehaviour) {
    cWalkCharEntity* w = Walker("Bird", "Crow", 0, 0, 0);
    cAICrowASteerCtrl c(w, nullptr);
    // The far target and the long flight time keep arrival and turning back out of this single
    // step, which leaves the caps as the only influence.
    c.target = V3D(0, 0, -10000);
    c.flightTime = 100.0f;
    c.crumbInterval = 10.0f;
    c.Integrate(1.0f); // step capped at 0.1: the seek force over mass 0.05 overshoots, the cap holds
    EXPECT_NEAR(c.velocity.Length(), 800.0f, 0.01f);
    EXPECT_NEAR(c.flightTimer, 0.1f, 1e-6f);

    auto* crow = Make<cAICrowA>("Crow", "Crow", "CrowA", 0, 0);
    auto* other = Make<cAICrowA>("Crow2", "Crow", "CrowA", 50, 0);
    (void)other;
    // Two others are close and neither counts: the second crow 50 away shares the behaviour, and
    // the bird at the same spot has no AI.
    EXPECT_EQ(CreatureScareScan(crow->GetEntity(), "CrowA"), nullptr);
    auto* rat = Make<cAIRat>("Rat", "Rat", "Rat", 0, 100);
    EXPECT_EQ(CreatureScareScan(crow->GetEntity(), "CrowA"), rat->GetEntity());
    // A disabled creature scares nobody, even at 100 units; enabled again but 400 away, the rat is
    // out of range.
    rat->SetEnable(false);
    EXPECT_EQ(CreatureScareScan(crow->GetEntity(), "CrowA"), nullptr);
    rat->SetEnable(true);
    rat->GetEntity()->SetPosition(V3D(0, 0, 400));
    EXPECT_EQ(CreatureScareScan(crow->GetEntity(), "CrowA"), nullptr);
}

// The steering members live in the flight control, which exists only while the crow flies. Before
// that, reading and writing both fail.
TEST_F(AICreaturesTest, CrowMembersRefuseWithoutAFlight) {
    auto* crow = Make<cAICrowA>("Crow", "Crow", "CrowA", 0, 0);
    double v = 7.0;
    for (const char* m : {"SteeringSpeed", "SteeringMass", "SteeringRadius"}) {
        EXPECT_FALSE(crow->AccessFloat(m, &v, false)) << m;
        EXPECT_FALSE(crow->AccessFloat(m, &v, true)) << m;
    }
    player->SetPosition(V3D(0, 0, 300));
    crow->TakeOff();
    // Taking off asks for a new state, and a step lets the controller put it in force before the
    // control is looked up.
    Steps(1);
    ASSERT_NE(crow->GetSteeringControl(), nullptr);
    v = 321.0;
    EXPECT_TRUE(crow->AccessFloat("SteeringRadius", &v, true));
    EXPECT_EQ(crow->GetSteeringControl()->radius, 321.0f);
    EXPECT_TRUE(crow->AccessFloat("SteeringSpeed", &v, false));
}

TEST_F(AICreaturesTest, CrowTakesOffFliesOutComesBackAlongCrumbsAndLands) {
    // Equal minimum and maximum remove the random part, so the flight lasts exactly 1 s and the
    // crumb interval is a tenth of it.
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowA", "MinFlyingTime", 1, 0, 10);
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowA", "MaxFlyingTime", 1, 0, 10);
    auto* crow = Make<cAICrowA>("Crow", "Crow", "CrowA", 0, 0);
    player->SetPosition(V3D(0, 0, 450));
    Steps(2);
    ASSERT_TRUE(RunsA(crow, "CROW A STEERING CONTROL CHAR"));
    cAICrowASteerCtrl* c = crow->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flightTime, 1.0f);
    EXPECT_NEAR(c->crumbInterval, 0.1f, 1e-6f);
    // The fly-away point lies 500 ahead (yaw 0 looks down -z) and 400 up.
    const V3D from = crow->GetTakeOffPoint();
    EXPECT_NEAR(c->target.x - from.x, 0.0f, 1e-3f);
    EXPECT_NEAR(c->target.y - from.y, 400.0f, 1e-3f);
    EXPECT_NEAR(c->target.z - from.z, -500.0f, 1e-3f);
    // Damage while flying does not restart the flight.
    crow->OnDamage(1, "X");
    Steps(1);
    EXPECT_EQ(crow->GetSteeringControl(), c);
    player->SetPosition(V3D(0, 0, 100000));
    // The outbound leg drops at most about ten crumbs.
    int most = 0;
    // Bounded at 70 steps so that a crow which never turns back fails the check after the loop
    // instead of hanging the test.
    for (int i = 0; i < 70 && c->outbound; ++i) {
        Steps(1);
        most = std::max(most, c->crumbs.GetCount());
    }
    EXPECT_FALSE(c->outbound);
    EXPECT_GE(most, 1);
    // One second at 0.1 s per crumb makes ten, plus one for rounding at the ends.
    EXPECT_LE(most, 11);
    // Back along the crumbs newest first (the arena has no floor: the crow is set at each goal), then home.
    while (c->crumbs.GetHead()) {
        const int n = c->crumbs.GetCount();
        // Standing on the newest crumb counts as reaching it, so one steering call must remove
        // exactly that one and must not land while others remain.
        crow->GetEntity()->SetPosition(c->crumbs.GetHead()->Get());
        c->ComputeSteering(0.016f);
        ASSERT_EQ(c->crumbs.GetCount(), n - 1);
        EXPECT_FALSE(RunsA(crow, "STATIC CROW_A STATE CHAR"));
    }
    // With the crumbs used up, home is the last goal. Zero steering tells that it has arrived, and
    // the next step replaces the control, so c must not be used after it.
    crow->GetEntity()->SetPosition(c->home);
    EXPECT_EQ(c->ComputeSteering(0.016f), V3D());
    Steps(1);
    ASSERT_TRUE(RunsA(crow, "STATIC CROW_A STATE CHAR"));
    EXPECT_EQ(crow->GetSteeringControl(), nullptr);
    // Landing with the player still near: it takes off again on its next think.
    player->SetPosition(CreaturePosition(crow->GetEntity()) + V3D(0, 0, 300));
    for (int i = 0; i < 5; ++i) {
        // Moved along before each step, so the distance stays at 300 even if the crow shifts.
        player->SetPosition(CreaturePosition(crow->GetEntity()) + V3D(0, 0, 300));
        Steps(1);
    }
    EXPECT_TRUE(RunsA(crow, "CROW A STEERING CONTROL CHAR"))
        << (Running(crow) ? Running(crow)->GetDesc() : "none") << " "
        << (CreaturePosition(crow->GetEntity()) - CreaturePosition(player)).Length();
}

// The landing comes from the flight control, which runs before the crow's
// think in the same pass: that think must not send it up again.
TEST_F(AICreaturesTest, CrowLandingBesideThePlayerTouchesDownForOneThink) {
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowA", "MinFlyingTime", 1, 0, 10);
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowA", "MaxFlyingTime", 1, 0, 10);
    auto* crow = Make<cAICrowA>("Crow", "Crow", "CrowA", 0, 0);
    player->SetPosition(V3D(0, 0, 300));
    Steps(2);
    cAICrowASteerCtrl* c = crow->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    // Back at home with no crumbs left and Kestrel still 300 away.
    c->outbound = false;
    while (c->crumbs.GetHead())
        c->crumbs.FreeFirst();
    // Velocity is cleared in the control and on the entity; what is left of the take-off would
    // carry the crow away from home before arrival is checked.
    c->velocity = V3D();
    crow->GetWalkChar()->SetVelocity(V3D());
    crow->GetEntity()->SetPosition(c->home);
    player->SetPosition(c->home + V3D(0, 0, 300));
    // The loop below stops at the first state change, and that change has to be the landing. If
    // the same pass sent the crow up again, the state found would be a steering control.
    const int changes = crow->GetStateController()->GetChangeCount();
    for (int i = 0; i < 10 && crow->GetStateController()->GetChangeCount() == changes; ++i)
        Steps(1);
    EXPECT_TRUE(RunsA(crow, "STATIC CROW_A STATE CHAR")) << (Running(crow) ? Running(crow)->GetDesc() : "none");
    EXPECT_EQ(crow->GetSteeringControl(), nullptr);
    // A later think sees Kestrel and takes off.
    for (int i = 0; i < 10 && !RunsA(crow, "CROW A STEERING CONTROL CHAR"); ++i)
        Steps(1);
    EXPECT_TRUE(RunsA(crow, "CROW A STEERING CONTROL CHAR"));
}

// The speed switch happens at 0.5 s inclusive: 0.4 plus just under 0.1 still flies at 800, while
// 0.4 + 0.1 gives 500 and a mass of 0.1.
TEST_F(AICreaturesTest, CrowSpeedAtHalfASecondAndMissingSection) {
    cWalkCharEntity* w = Walker("Bird", "Crow", 0, 0, 0);
    cAICrowASteerCtrl c(w, nullptr);
    EXPECT_EQ(c.flightTime, 0.0f); // no "CrowA" section
    c.flightTime = 10.0f;
    c.crumbInterval = 1.0f;
    c.target = V3D(0, 0, -5000);
    c.flightTimer = 0.4f;
    c.ComputeSteering(0.1f - 1e-7f);
    EXPECT_EQ(c.maxSpeed, 800.0f);
    c.flightTimer = 0.4f;
    c.ComputeSteering(0.1f);
    EXPECT_EQ(c.flightTimer, 0.5f);
    EXPECT_EQ(c.maxSpeed, 500.0f);
    EXPECT_EQ(c.mass, 0.1f);
    // Without the section the crow turns back on its first step.
    cAICrowASteerCtrl d(w, nullptr);
    d.target = V3D(0, 0, -5000);
    // The flight time is 0 without parameters, so any elapsed time already exceeds it.
    d.ComputeSteering(0.016f);
    EXPECT_FALSE(d.outbound);
}

TEST_F(AICreaturesTest, RatReplansOnlyAfterItsDelays) {
    auto* rat = Make<cAIRat>("Rat", "Rat", "Rat", 0, 0);
    Steps(1);
    player->SetPosition(V3D(0, 0, 400));
    // Without a floor graph no point is walkable: the rat stays, but the stamp is taken.
    rat->lastRunTime = -10.0f;
    rat->RunAway();
    const float stamp = rat->lastRunTime;
    EXPECT_GT(stamp, -10.0f);
    // The rat's own position is the answer for "nowhere to go", which is why it stays put.
    EXPECT_EQ(rat->PickFleePoint(), CreaturePosition(rat->GetEntity()));
    // Half a second ago is less than the 0.8 s delay, so the call returns before taking a new
    // stamp and the value stays as set.
    rat->lastRunTime = stamp - 0.5f;
    rat->RunAway();
    EXPECT_EQ(rat->lastRunTime, stamp - 0.5f) << "0.8 s between runs";
    // The scan waits 0.5 s between scans.
    rat->lastScanTime = CreatureGameTime();
    EXPECT_FALSE(rat->ScanNearby());
}

// The flee point is probed at the height the rat's own position would have
// there (its root above the floor), so on level floor it passes the rat's
// height check and the rat runs.
TEST_F(AICreaturesTest, RatOnLevelFloorFindsAFleePointAndRuns) {
    FloorPlane plane;
    auto* rat = Make<cAIRat>("Rat", "Rat", "Rat", 0, 0);
    cWalkCharEntity* w = rat->GetWalkChar();
    // The root goes its floor distance above the plane, the height a standing rat has; the
    // expected flee height equals it because the plane is level.
    w->SetPosition(V3D(0, -100.0f + w->GetFloorDist(), 0));
    const V3D at = CreaturePosition(w);
    const V3D flee = rat->PickFleePoint();
    EXPECT_NE(flee, at);
    EXPECT_NEAR(flee.y, at.y, 1e-3f);
    EXPECT_NEAR((flee - at).Length(), 1200.0f, 1e-2f) << "the first candidate qualifies";
    // Placed only after the flee point was checked, so the player cannot have influenced that
    // choice.
    player->SetPosition(at + V3D(0, 0, 300));
    rat->lastRunTime = -10.0f;
    for (int i = 0; i < 10 && !RunsA(rat, "GO TO ORIENT CHAR STATE"); ++i)
        Steps(1);
    EXPECT_TRUE(RunsA(rat, "GO TO ORIENT CHAR STATE")) << (Running(rat) ? Running(rat)->GetDesc() : "none");
}

TEST_F(AICreaturesTest, ToadTriggerDistanceAtRest) {
    auto* toad = Make<cAISapo>("Toad", "Sapo", "Sapo", 0, 0);
    // The long wait keeps the toad at rest during the few steps here, so a hop can only come from
    // the player's distance.
    toad->wait = 100.0f;
    Steps(1);
    player->SetPosition(V3D(0, 0, 400));
    // Used as a marker: the value is unchanged after 400 units and replaced after 250, so the
    // trigger distance lies between the two.
    toad->lastHopTime = -10.0f;
    Steps(5);
    EXPECT_EQ(toad->lastHopTime, -10.0f) << "400 away: no hop";
    player->SetPosition(V3D(0, 0, 250));
    Steps(2);
    EXPECT_GT(toad->lastHopTime, -10.0f);
}

TEST_F(AICreaturesTest, PartridgeSeventhScareFliesStraightAwayAndLandsWithCountReset) {
    auto* bird = Make<cAIPartridge>("Bird", "Partridge", "Partridge", 0, 0);
    Steps(1);
    player->SetPosition(V3D(0, 0, 100000));
    const V3D scarer(0, 0, 300);
    // Puts the last flight well in the past, so the scare count alone decides whether it flies.
    bird->lastFlightTime = -10.0f;
    // Six scares are counted without a flight; the threshold is passed by the next one.
    for (int i = 0; i < 6; ++i)
        bird->Scared(scarer);
    EXPECT_EQ(bird->scareCount, 6);
    EXPECT_EQ(bird->GetFlight(), nullptr);
    bird->Scared(scarer); // the seventh scare flies
    CBezierModifier* flight = bird->GetFlight();
    ASSERT_NE(flight, nullptr);
    // The AI is switched off while the curve moves the entity, and comes back on when the flight
    // ends.
    EXPECT_FALSE(bird->IsEnabled());
    EXPECT_EQ(Action(bird), "Fly0");
    // Straight away from the scarer, 1500 long, 800 above the midpoint.
    EXPECT_EQ(flight->Evaluate(0.0f), V3D(0, 0, 0));
    // The bird is at the origin and the scarer at +z 300, so straight away means -z. The end
    // height is read from the curve, not assumed.
    const V3D end = flight->Evaluate(1.0f);
    EXPECT_NEAR(end.z, -1500.0f, 1e-3f);
    EXPECT_NEAR(end.x, 0.0f, 1e-3f);
    const V3D top = flight->Evaluate(0.5f);
    // A quadratic curve at its middle weighs start, middle and end point by 1/4, 1/2 and 1/4. With
    // the start at height 0 that leaves 800 / 2 = 400 plus a quarter of the end height.
    EXPECT_NEAR(top.y, 400.0f + 0.25f * end.y, 1e-2f); // the middle point 800 up, weighted one half
    // Ends when the flight is released; the limit keeps a stuck flight from looping forever.
    for (int i = 0; i < 200 && bird->GetFlight(); ++i)
        Steps(1);
    EXPECT_EQ(bird->GetFlight(), nullptr);
    EXPECT_TRUE(bird->IsEnabled());
    EXPECT_EQ(bird->scareCount, 0);
    EXPECT_FALSE(bird->GetWalkChar()->IgnoresCollision());
}

TEST_F(AICreaturesTest, PartridgeDestroyedInFlightDetachesItsCallback) {
    auto* bird = Make<cAIPartridge>("Bird", "Partridge", "Partridge", 0, 0);
    Steps(1);
    // One below the threshold, so a single scare starts the flight.
    bird->scareCount = 6;
    bird->lastFlightTime = -10.0f;
    bird->Scared(V3D(0, 0, 300));
    ASSERT_NE(bird->GetFlight(), nullptr);
    // Fetched before the AI is replaced, as bird is no longer valid afterwards.
    cWalkCharEntity* w = bird->GetWalkChar();
    // Another AI takes the entity: the partridge's is released mid-flight.
    w->SetAIChar(new cAIRat(w, nullptr, "Rat"));
    // Runs on past the point where the flight would have ended; a callback still tied to the
    // partridge would then reach a destroyed object.
    for (int i = 0; i < 200; ++i)
        Steps(1);
    // The new rat may ignore collisions through its own ghost time; what must not remain is
    // ignored collisions without any ghost time.
    EXPECT_FALSE(w->IgnoresCollision() && w->GetGhostTime() <= 0.0f);
}

TEST_F(AICreaturesTest, SparrowDamageWalksAndHomeWithPlayerNearTakesOffAgain) {
    auto* sparrow = Make<cAISparrow>("Sparrow", "Sparrow", "Sparrow", 0, 0);
    Steps(1);
    // For a sparrow being hurt is not a reason to fly, unlike a player coming close.
    sparrow->OnDamage(1, "X");
    Steps(1);
    EXPECT_FALSE(RunsA(sparrow, "SPARROW STEERING CONTROL CHAR")) << "damage never flies";
    player->SetPosition(V3D(0, 0, 450));
    sparrow->TakeOff();
    Steps(1);
    ASSERT_TRUE(RunsA(sparrow, "SPARROW STEERING CONTROL CHAR"));
    auto* c = dynamic_cast<cAISparrowSteerCtrl*>(Running(sparrow));
    ASSERT_NE(c, nullptr);
    // No flight times are set in this test, so the value has to lie in the range of 5 to 10 s that
    // the control falls back to.
    EXPECT_GE(c->flightTime, 5.0f);
    EXPECT_LE(c->flightTime, 10.0f);
    // At home with the player 350 away: a new take-off, no landing.
    c->outbound = false;
    sparrow->GetEntity()->SetPosition(c->home);
    player->SetPosition(c->home + V3D(0, 0, 350));
    c->ComputeSteering(0.016f);
    Steps(1);
    cAIComponent* now = Running(sparrow);
    // A different control object shows that a new flight was started and the old one not simply
    // continued.
    EXPECT_NE(now, c);
    EXPECT_TRUE(RunsA(sparrow, "SPARROW STEERING CONTROL CHAR"));
}

TEST_F(AICreaturesTest, SparrowLandsByItsTimedMove) {
    FloorPlane plane;
    auto* sparrow = Make<cAISparrow>("Sparrow", "Sparrow", "Sparrow", 0, 0);
    Steps(1);
    cWalkCharEntity* w = sparrow->GetWalkChar();
    w->SetPosition(V3D(0, 300, 0));
    sparrow->Land();
    // The root comes to rest its floor distance above the plane, so the target is not -100 itself.
    const float floor = -100.0f + w->GetFloorDist();
    // A reference to the entity's live move, so Active in the loop below follows the updates.
    const sCharObjMove& move = w->GetCharObjMove();
    EXPECT_TRUE(move.Active);
    EXPECT_EQ(move.EaseType, 1);
    EXPECT_EQ(move.Duration, 0.3f);
    EXPECT_EQ(move.TargetPos, V3D(0, floor, 0));
    EXPECT_EQ(Action(sparrow), "Relax");
    // Eased down over several updates, at the floor when the move ends.
    std::set<float> between;
    float y = CreaturePosition(w).y;
    for (int i = 0; i < 60 && move.Active; ++i) {
        Steps(1);
        y = CreaturePosition(w).y;
        if (y > floor + 1.0f && y < 299.0f)
            between.insert(y);
    }
    EXPECT_FALSE(move.Active);
    EXPECT_NEAR(y, floor, 1e-3f);
    EXPECT_GE(between.size(), 3u) << "not there at once";
}

TEST_F(AICreaturesTest, FreeSparrowHidesAfterFiveSecondsOffScreenAndHovers) {
    auto* sparrow = Make<cAISparrowB>("Free", "SparrowB", "SparrowB", 0, 0);
    // The visibility test is a static member shared by all free sparrows, so it is saved here and
    // put back once the visibility checks are done.
    bool (*saved)(const V3D&) = cAISparrowBSteerCtrl::onScreen;
    cAISparrowBSteerCtrl::onScreen = [](const V3D&) { return false; };
    cAISparrowBSteerCtrl c(sparrow->GetEntity(), nullptr);
    c.target = V3D(0, 0, -3000);
    // 49 steps of 0.1 s make 4.9 s, just short of the limit of 5.
    for (int i = 0; i < 49; ++i)
        c.ApplyVelocity(0.1f);
    EXPECT_LT(c.offScreenTimer, 5.0f);
    const float phase = c.bobPhase;
    c.velocity = V3D(1, 0, 0);
    // The small extra makes up for rounding in the 49 sums, so this step surely crosses 5 s. The
    // timer is then held at exactly 5, the velocity is cleared and the bobbing stops, while the
    // target is kept for later.
    c.ApplyVelocity(0.1f + 1e-4f);
    EXPECT_EQ(c.offScreenTimer, 5.0f);
    EXPECT_EQ(c.velocity, V3D());
    EXPECT_EQ(c.target, V3D(0, 0, -3000));
    EXPECT_EQ(c.bobPhase, phase);
    cAISparrowBSteerCtrl::onScreen = [](const V3D&) { return true; };
    // One step on screen is enough to start the off-screen time again from 0.
    c.ApplyVelocity(0.1f);
    EXPECT_EQ(c.offScreenTimer, 0.0f);
    cAISparrowBSteerCtrl::onScreen = saved;
    // No target: it hovers, its velocity brought to 0.
    sparrow->lastPickTime = CreatureGameTime();
    // A zero vector means no target. In one step of 0.05 s the hover must take the whole speed of
    // 100 away, without overshooting into the opposite direction.
    c.target = V3D();
    c.velocity = V3D(100, 0, 0);
    c.Integrate(0.05f);
    EXPECT_NEAR(c.velocity.Length(), 0.0f, 1e-3f);
}

} // namespace
