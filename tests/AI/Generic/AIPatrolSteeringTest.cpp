// The patrol control and the steering control with its helper.
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIPatrolControl.h"
#include "AI/Generic/AISteeringControl.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AITestUtil.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stands in for the component above a patrol and keeps the events it sends up, in order of
// arrival. Answering true to each one tells the sender that the event was handled.
class EventParent : public cAIComponent {
public:
    using cAIComponent::cAIComponent;
    bool OnChildEvent(int event, cAIComponent* child) override {
        (void)child;
        events.push_back(event);
        return true;
    }
    std::vector<int> events;
};

class PatrolSteeringTest : public ::testing::Test {
protected:
    // The order matters: the world is set before the entity is made in it, and the action class is
    // registered with its default action before the guard takes it by name.
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Guard");
        c->DefAction = c->CreateAction("Relax");
        guard = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 0, 0, 0, EntityType::WalkChar));
        guard->SetActClass("Guard");
        ai = new cAIChar(guard, nullptr, "");
        guard->SetAIChar(ai);
        // The same 0.1 s that ArriveAndStep passes to the patrol by hand.
        ai->SetStep(0.1f);
        // The parent hangs on no other component, so nothing but the test's own PatrolStep calls
        // moves a patrol on.
        parent = new EventParent(guard, nullptr);
    }
    // The parent goes first, while the guard that its components refer to still exists. The world
    // goes before the action classes its entities use. The steering release also runs after tests
    // that never asked for the helper or have already released it.
    void TearDown() override {
        delete parent;
        for (cHelperFPS* p : points)
            delete p;
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        ReleaseSharedSteering();
    }
    // All points lie on the x axis at different places, so the x of a walk's goal is enough to
    // tell which point it heads for. The fixture owns the points: a test that deletes one must
    // first take it out of the list, or TearDown would delete it again.
    cHelperFPS* Point(float x, float stay = 0.0f) {
        auto* p = new cHelperFPS();
        p->SetPosition(V3D(x, 0, 0));
        p->timeToStay = stay;
        points.push_back(p);
        return p;
    }
    cAIPatrolControl* Patrol() {
        auto* patrol = new cAIPatrolControl(guard, parent);
        EXPECT_TRUE(parent->AddLastSubComp(patrol));
        return patrol;
    }
    // Finds the running walk by its description, which is also what the cast relies on. The answer
    // is null between two walks, and ArriveAndStep uses that to see whether one has started.
    static cAICharStGoToOrient* Walk(cAIPatrolControl* patrol) {
        return static_cast<cAICharStGoToOrient*>(patrol->FindSubComponent("GO TO ORIENT CHAR STATE", true, ~0));
    }
    // Needs a running walk, since the result of Walk is used without a test for null.
    static float WalkX(cAIPatrolControl* patrol) {
        stGoToOrientParams p;
        Walk(patrol)->GetParams(&p);
        return p.vDest.x;
    }
    // Ends the running walk (arrival) and steps until the next one starts.
    static int ArriveAndStep(cAIPatrolControl* patrol) {
        // Removing the walk from outside plays the arrival, so no movement has to be simulated. On
        // the first call there is no walk yet, and the steps just start the one to the first
        // point.
        if (cAIComponent* walk = Walk(patrol))
            patrol->RemoveSubComp(walk);
        int steps = 0;
        // The bound of 100 steps, 10 s of patrol time, keeps a patrol that never starts a walk
        // from hanging the test. The count returned includes the step that started the walk.
        while (!Walk(patrol) && steps < 100) {
            patrol->PatrolStep(0.1f);
            ++steps;
        }
        return steps;
    }

    cWorld* world = nullptr;
    cWalkCharEntity* guard = nullptr;
    cAIChar* ai = nullptr;
    EventParent* parent = nullptr;
    std::vector<cHelperFPS*> points;
};

// Only forward links are set, 100 to 200 to 300, so the way back has to come from the patrol
// itself. Six walks are enough to see the turn at 300 and the one at 100.
TEST_F(PatrolSteeringTest, PatrolWalksTheChainAndTurnsBackAtItsEnds) {
    cHelperFPS* p1 = Point(100);
    cHelperFPS* p2 = Point(200);
    cHelperFPS* p3 = Point(300);
    p1->SetNextPatrolPoint(p2);
    p2->SetNextPatrolPoint(p3);
    cAIPatrolControl* patrol = Patrol();
    EXPECT_EQ(guard->ExtraSufix, "Patrol");
    patrol->SetTargetPoint(p1);
    std::vector<float> visited;
    for (int i = 0; i < 6; ++i) {
        ArriveAndStep(patrol);
        ASSERT_NE(Walk(patrol), nullptr);
        visited.push_back(WalkX(patrol));
    }
    EXPECT_EQ(visited, (std::vector<float>{100, 200, 300, 200, 100, 200}));
}

TEST_F(PatrolSteeringTest, PatrolArrivalsStaysAndStuckCheck) {
    struct Case {
        const char* what;
        float stay;
        // Steps after the walk was removed until the next walk starts (the
        // step in which the walk ends is the first after arrival).
        int stepsToLeave;
        int events;       // EVENT_OBJECTIVE_REACHED per arrival
    } cases[] = {
        {"no stay: left at the second step", 0.0f, 1, 1},
        {"a stay of 0.25 s: left once it is exceeded", 0.25f, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parent is shared by both cases, so its events have to be emptied for each.
        parent->events.clear();
        cHelperFPS* a = Point(100, c.stay);
        cHelperFPS* b = Point(200, c.stay);
        a->SetNextPatrolPoint(b);
        cAIPatrolControl* patrol = Patrol();
        patrol->SetTargetPoint(a);
        ArriveAndStep(patrol); // the walk to the first point starts
        // Drops whatever the start of the first walk sent, so that only the arrival at the first
        // point is counted below.
        parent->events.clear();
        // With a stay of 0.25 s, two steps make 0.2 s and are not enough; the third makes 0.3 s
        // and the patrol leaves. Without a stay the first step already starts the next walk.
        EXPECT_EQ(ArriveAndStep(patrol), c.stepsToLeave);
        EXPECT_EQ(std::count(parent->events.begin(), parent->events.end(), int(EVENT_OBJECTIVE_REACHED)), c.events);
        parent->RemoveSubComp(patrol);
    }
}

TEST_F(PatrolSteeringTest, PatrolStuckForTenSecondsAdvancesButKeepsTheOldGoal) {
    cHelperFPS* p1 = Point(100);
    cHelperFPS* p2 = Point(200);
    cHelperFPS* p3 = Point(300);
    p1->SetNextPatrolPoint(p2);
    p2->SetNextPatrolPoint(p3);
    cAIPatrolControl* patrol = Patrol();
    patrol->SetTargetPoint(p1);
    ArriveAndStep(patrol); // to P1
    ArriveAndStep(patrol); // to P2: current P1
    // Both 5 and 10 are exact as floats, so the sum lands on the limit itself and shows that the
    // time must exceed 10 s, not just reach it.
    patrol->PatrolStep(5.0f);
    patrol->PatrolStep(5.0f); // 10 s exactly: not yet
    EXPECT_EQ(patrol->GetTargetPoint(), p2);
    patrol->PatrolStep(0.1f); // past 10 s
    // Both points move on by one, from P1 and P2 to P2 and P3, as if P2 had been reached.
    EXPECT_EQ(patrol->GetCurrentPoint(), p2);
    EXPECT_EQ(patrol->GetTargetPoint(), p3);
    EXPECT_FLOAT_EQ(WalkX(patrol), 200.0f); // the running walk keeps its goal
    EXPECT_FLOAT_EQ(patrol->stuckTime, 0.0f);
}

TEST_F(PatrolSteeringTest, PatrolPointsAreWeakAndADeletedTargetStopsTheWalk) {
    cHelperFPS* p1 = Point(100);
    cHelperFPS* p2 = Point(200);
    p1->SetNextPatrolPoint(p2);
    cAIPatrolControl* patrol = Patrol();
    patrol->SetTargetPoint(p1);
    ArriveAndStep(patrol);
    ArriveAndStep(patrol); // walking to P2
    ASSERT_EQ(patrol->GetTargetPoint(), p2);
    // P2 is the second entry. It leaves the list before the delete so that TearDown does not
    // delete it a second time.
    points.erase(points.begin() + 1);
    delete p2;
    // The target reads as null straight after the delete, before any patrol step has run.
    EXPECT_EQ(patrol->GetTargetPoint(), nullptr);
    patrol->PatrolStep(0.1f);
    cAIComponent* walk = Walk(patrol);
    ASSERT_NE(walk, nullptr);
    // The walk is told to end but is still in the tree after this step, so it can be found and its
    // status read.
    EXPECT_EQ(walk->GetStatus(), AI_STATUS_TERMINATE);
    points.erase(points.begin());
    delete p1;
    EXPECT_EQ(patrol->GetCurrentPoint(), nullptr);
}

// Steering -------------------------------------------------------------------------------------

TEST_F(PatrolSteeringTest, SteeringIntegrationEdgeCases) {
    cAISteeringControl control(guard, nullptr);
    EXPECT_EQ(control.GetUpdateLimit(), 2);
    struct Case {
        const char* what;
        float maxSpeed;
        V3D force;
        float step;
        V3D velocity;
        float walk;
    } cases[] = {
        // force 1 over mass 0.1 for at most 0.1 s gives 1 unit/s
        {"a long step integrates 0.1 s", 100.0f, V3D(1, 0, 0), 5.0f, V3D(1, 0, 0), 0.3f + 1.0f * 0.7f / 100.0f},
        {"a big force stops at the speed limit", 2.0f, V3D(0, 0, 100), 0.1f, V3D(0, 0, 2), 1.0f},
        {"no force: standing", 10.0f, V3D(), 0.1f, V3D(), 0.3f},
        {"no speed set: the slowest walk, no division", 0.0f, V3D(), 0.1f, V3D(), 0.3f},
    };
    // Replaces the computed steering with a fixed force, so that Integrate is tested alone with
    // known input.
    struct Forced : cAISteeringControl {
        using cAISteeringControl::cAISteeringControl;
        V3D ComputeSteering(float) override { return force; }
        V3D force;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh control for each case starts from zero velocity. The guard is shared, so the 0.3
        // expected after the case that left 1.0 also shows that Walk is written again when
        // standing.
        Forced f(guard, nullptr);
        f.maxSpeed = c.maxSpeed;
        f.force = c.force;
        // First case: 1 / 0.1 is an acceleration of 10, and the step of 5 s is cut to 0.1 s,
        // giving a speed of 1 and a walk of 0.3 + 0.7 * 1 / 100 = 0.307. Second case: 1000 * 0.1 =
        // 100 is cut to the limit of 2, and at the limit the walk is 1.
        f.Integrate(c.step);
        EXPECT_NEAR(f.velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(f.velocity.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(f.velocity.z, c.velocity.z, 1e-4f);
        EXPECT_NEAR(guard->GetControl().Walk, c.walk, 1e-5f);
        // The force is kept as it was given, even where the speed limit cut its effect.
        EXPECT_TRUE(f.lastForce == c.force);
    }
}

TEST_F(PatrolSteeringTest, SteeringAtRestFacesMinusHalfPi) {
    cAISteeringControl control(guard, nullptr);
    control.ApplyVelocity(0.1f);
    const V3D a = guard->GetViewAng();
    EXPECT_NEAR(a.x, 0.0f, 1e-6f);
    // The tolerance is tight enough to tell the literal -1.57 from the more exact -1.570796.
    EXPECT_NEAR(a.y, -1.57f, 1e-6f);
    EXPECT_NEAR(a.z, 0.0f, 1e-6f);
}

TEST_F(PatrolSteeringTest, SteeringHelperFormulasWithWorkedNumbers) {
    cAISteeringHelper* h = GetSteeringHelper();
    EXPECT_EQ(h, GetSteeringHelper());
    cAISteeringControl c(guard, nullptr);
    c.maxSpeed = 10.0f;
    c.velocity = V3D(1, 2, 3);
    guard->SetPosition(V3D(0, 0, 0));
    const V3D point(3, 4, 0); // unit (0.6, 0.8, 0)
    // The steering calls run while the table is being built, so speed limit, velocity and position
    // must be set above it.
    struct Case {
        const char* what;
        V3D got;
        V3D want;
    } cases[] = {
        {"seek", h->SteerSeek(c, point), V3D(6 - 1, 8 - 2, 0 - 3)},
        {"seek xz", h->SteerSeekXZ(c, point), V3D(10 - 1, 0, 0 - 3)},
        {"flee", h->SteerFlee(c, point), V3D(-6 - 1, -8 - 2, -3)},
        {"flee xz", h->SteerFleeXZ(c, point), V3D(-10 - 1, 0, -3)},
        {"circle left", h->SteerCircleLeft(c, point), V3D(3, 6, 5)},
        {"circle left xz", h->SteerCircleLeftXZ(c, point), V3D(3, 0, 9)},
        {"circle right", h->SteerCircleRight(c, point), V3D(-3, 6, -5)},
        {"circle right xz", h->SteerCircleRightXZ(c, point), V3D(-3, 0, -9)},
        {"seek own position", h->SteerSeek(c, V3D()), V3D(-1, -2, -3)},
    };
    // Seek is direction times speed limit minus velocity: (6, 8, 0) - (1, 2, 3) = (5, 6, -3).
    // Circling turns that result a quarter about y: left maps (x, y, z) to (-z, y, x), giving (3,
    // 6, 5), and right gives (-3, 6, -5). The xz forms leave y at 0. Seeking the own position has
    // no direction, so only minus the velocity remains.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(k.got.x, k.want.x, 1e-4f);
        EXPECT_NEAR(k.got.y, k.want.y, 1e-4f);
        EXPECT_NEAR(k.got.z, k.want.z, 1e-4f);
    }
    // Draws for z, y, x in that order.
    SRand(7);
    // Declarators in one statement are evaluated from left to right, so nz takes the first draw.
    // The mask keeps 0 to 32767, which the formula below spreads over -2 to 2.
    const int nz = Rand() & 0x7FFF, ny = Rand() & 0x7FFF, nx = Rand() & 0x7FFF;
    SRand(7);
    const V3D r = h->RandomV3DInRange(2.0f);
    EXPECT_NEAR(r.z, -2.0f + 4.0f * nz / 32767.0f, 1e-5f);
    EXPECT_NEAR(r.y, -2.0f + 4.0f * ny / 32767.0f, 1e-5f);
    EXPECT_NEAR(r.x, -2.0f + 4.0f * nx / 32767.0f, 1e-5f);
    ReleaseSharedSteering();
    ReleaseSharedSteering(); // a second release has nothing to delete
}

} // namespace
