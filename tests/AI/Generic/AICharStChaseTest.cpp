// The chase state, the do-action component and the chase-and-act state.
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AICharStOrient.h"
#include "AITestUtil.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "World/Targeting.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/WeaponType.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Drives the chase state, the do-action component and the state that joins them inside a small
// world of real entities. SetUp builds the world and the action class, Guard() adds a guard and
// its target, and Adopt() hangs a component under an EventParent that records the events it sends
// up. Tests mostly place the target, set modes or timers by hand, run single ticks and then read
// the controls, the running action or the events. The world, the action classes, the line-test
// hook and the no-shoot value are global, so TearDown resets them before the next test.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

V3D PositionOf(const cEntity* e) {
    V3D p;
    e->GetPosition(&p);
    return p;
}

bool g_sightBlocked = false;
// Replaces the world's line test, so sight depends on the flag alone and not on any geometry. True
// means that something is in the way; the hit point is filled in with the line's end in both
// cases.
bool BlockSight(const V3D&, const V3D& end, V3D* hitPoint, sPhysicsLineHit*, bool, unsigned) {
    if (hitPoint)
        *hitPoint = end;
    return g_sightBlocked;
}

// A parent that records its children's events; it can hand out its own
// chase in place of the state's.
class EventParent : public cAIComponent {
public:
    using cAIComponent::cAIComponent;
    // Returning true claims the event as handled, so the child's own status shows what the child
    // did by itself.
    bool OnChildEvent(int event, cAIComponent* child) override {
        (void)child;
        events.push_back(event);
        return true;
    }
    // A null answer leaves the making of the child to the component that asked. With made unset
    // that is the answer to every request.
    cAIComponent* CreateComponentFor(const char** desc, void* parameters, cAIComponent* requester) override {
        return made ? made(desc, parameters, requester) : nullptr;
    }
    std::vector<int> events;
    std::function<cAIComponent*(const char**, void*, cAIComponent*)> made;
};

// The chase with its inner flags reachable.
class TestChase : public cAICharStChase {
public:
    using cAICharStChase::cAICharStChase;
    void SetMayBackOff(bool on) { m_mayBackOff = on; }
    void SetDirectMode(bool on) { m_directMode = on; }
    // Slot 0 holds the last position known to be valid. The recovery test sets it to choose
    // between the two ways back after a lost agent.
    void SetLastValid(const V3D& p) { m_spare[0] = p; }
    // Pushes every periodic check 1000 seconds away, far beyond the few 0.1 s ticks a test runs. A
    // test that wants one check calls Trigger on that timer afterwards, so the order is quiet
    // first, then trigger.
    void QuietTimers() {
        for (int i = 0; i < T_COUNT; ++i)
            Timer(i).SetCountdown(1000.0f);
        m_checkTimer.SetCountdown(1000.0f);
    }
};

// A chase of a derived kind that refuses every new record.
class RefusingChase : public cAICharStChase {
public:
    using cAICharStChase::cAICharStChase;
    // The constructor still takes its first record, so the chase is usable; only later changes are
    // turned down. That lets the joined state fail at its second child.
    bool SetParams(const stChaseParams&) override { return false; }
};

int& HandlerCalls() {
    static int calls;
    return calls;
}

void CountHandler(cAbstractFile*) {
    ++HandlerCalls();
}

// A handler that replaces the character's state and deletes the character.
cAIStateController* g_controller = nullptr;
cEntity* g_victim = nullptr;
// The order matters: the new static state is built from the victim, so it has to be made before
// the victim is told to delete itself. Both happen while the component that called the handler is
// still on the stack.
void ReplaceAndDelete(cAbstractFile*) {
    ++HandlerCalls();
    g_controller->ChangeState(new cAICharStStatic(g_victim, g_controller));
    g_victim->Delete();
}

// Defined ahead of g_handlerRegistration, because objects in one source file are initialised in
// order and the registration below fills these entries in.
NativeScriptFuncEntry g_handlerEntry, g_replaceEntry;
struct HandlerRegistration {
    // Runs once at program start, before any test. Scripts and tests then name the functions with
    // a leading exclamation mark, as in "!TestDoActionHandler".
    HandlerRegistration() {
        RegisterNativeScriptFunc(&g_handlerEntry, "TestDoActionHandler", &CountHandler);
        RegisterNativeScriptFunc(&g_replaceEntry, "TestReplaceAndDelete", &ReplaceAndDelete);
    }
} g_handlerRegistration;

class AICharStChaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Guard");
        // The default action is what a new walker runs, so "Relax" in later checks means that no
        // other action was started.
        c->DefAction = c->CreateAction("Relax");
        for (const char* name : {"Walk", "Attack", "AttackEnd", "Bite"})
            c->CreateAction(name);
        // Only "Attack" loops. A looping action does not finish by itself, which is what the
        // end-action tests depend on.
        c->FindAction("Attack")->isLoop = 1;
        g_sightBlocked = false;
        SetWorldLine3DPhysicsTestHook(&BlockSight);
        HandlerCalls() = 0;
        NotShootAIValue() = 0;
    }
    // The parent goes first because its components refer to entities that the world owns. Tests
    // that delete the guard themselves delete the parent early and set it to null, which makes
    // this delete do nothing.
    void TearDown() override {
        delete parent;
        parent = nullptr;
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        SetWorldLine3DPhysicsTestHook(nullptr);
        NotShootAIValue() = 0;
    }
    cWalkCharEntity* Walker(const char* name, float x = 0, float y = 0, float z = 0) {
        // The cast relies on the entity type asked for and on InstallWalkCharClass having run in
        // SetUp.
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        w->SetActClass("Guard");
        return w;
    }
    // Sets up the usual scene: a guard at the origin with its AI, and a target 1000 units away
    // along -z. The step of 0.1 makes each component tick count as a tenth of a second.
    void Guard() {
        guard = Walker("Guard");
        ai = new cAIChar(guard, nullptr, "");
        guard->SetAIChar(ai);
        ai->SetStep(0.1f);
        parent = new EventParent(guard, nullptr);
        target = Walker("Target", 0, 0, -1000);
        // The body gap is the distance less both radii.
        radii = 1000.0f - ai->GetDistanceTo(target);
    }
    // Puts the target straight ahead (-z) at the body gap.
    void TargetAtGap(float gap) { target->SetPosition(V3D(0, 0, -(gap + radii))); }
    // Hands the component over to the parent, so tests drop it with RemoveSubComp or leave it to
    // TearDown and do not delete it.
    template <class T> T* Adopt(T* c) {
        EXPECT_TRUE(parent->AddLastSubComp(c));
        return c;
    }
    // Makes a chase of the target with a walking speed of 0.8 and a turning speed of 2. The
    // distances are body gaps, to be compared with what TargetAtGap sets.
    TestChase* Chase(float minDist, float maxDist, bool checkWay = false) {
        stChaseParams p;
        p.Set(target, minDist, maxDist, 0.8f, 2.0f, checkWay);
        return Adopt(new TestChase(guard, parent, p));
    }
    sWalkCharControl& Ctrl() { return guard->GetControl(); }
    std::vector<int>& Events() { return parent->events; }
    const char* Running(cWalkCharEntity* w) { return w->GetActCtrl()->GetChannelActionName(0); }

    cWorld* world = nullptr;
    cWalkCharEntity* guard = nullptr;
    cWalkCharEntity* target = nullptr;
    cAIChar* ai = nullptr;
    EventParent* parent = nullptr;
    float radii = 0.0f;
};

TEST_F(AICharStChaseTest, ChaseRecordsTakeTheLowerBoundFirstAndRefuseBadValues) {
    cEntity e("E", 0, 0, 0);
    stChaseParams p;
    p.Set(&e, 100.0f, 300.0f, 0.8f, 2.0f, true);
    EXPECT_EQ(p.fMinDist, 100.0f);
    EXPECT_EQ(p.fMaxDist, 300.0f);
    EXPECT_EQ(p.bCheckWay, 1);
    EXPECT_TRUE(p.IsValid());
    struct Case {
        float minDist, maxDist, speed, turn;
        cEntity* target;
        bool valid;
    } cases[] = {
        {300, 300, 1, 1, &e, true},     {0, 0, 0, 0, &e, true},       {-1, 300, 1, 1, &e, false},
        {300, 200, 1, 1, &e, false},    {0, 300, -1, 1, &e, false},   {0, 300, 1, -1, &e, false},
        {0, 300, 1, 1, nullptr, false}, {kNaN, 300, 1, 1, &e, false}, {0, kNaN, 1, 1, &e, false},
        {0, 300, kNaN, 1, &e, false},   {0, 300, 1, kNaN, &e, false},
    };
    for (const Case& c : cases) {
        p.Set(c.target, c.minDist, c.maxDist, c.speed, c.turn, false);
        EXPECT_EQ(p.IsValid(), c.valid) << c.minDist << " " << c.maxDist << " " << c.speed << " " << c.turn;
    }
}

TEST_F(AICharStChaseTest, ChaseSetParamsRefusesBadRecordsAndFollowsANewTarget) {
    Guard();
    TestChase* chase = Chase(100, 500);
    chase->SetDirectDist(650);
    stChaseParams bad;
    // The lower bound of 600 lies above the upper one of 500. The former record of 100 to 500 must
    // come back unchanged, not half replaced.
    bad.Set(target, 600, 500, 0.8f, 2.0f, false);
    EXPECT_FALSE(chase->SetParams(bad));
    stChaseParams now;
    chase->GetParams(&now);
    EXPECT_EQ(now.fMinDist, 100.0f);
    EXPECT_EQ(now.fMaxDist, 500.0f);
    cWalkCharEntity* other = Walker("Other", 0, 0, 800);
    stChaseParams next;
    next.Set(other, 50, 300, 1.5f, 2.0f, true);
    ASSERT_TRUE(chase->SetParams(next));
    EXPECT_EQ(chase->GetTargetEntity(), other);
    EXPECT_EQ(chase->m_moveSpeed, 1.5f);
    EXPECT_EQ(chase->GetDirectDist(), 650.0f) << "the direct distance is not the record's";
    // The old target's deletion no longer concerns the chase.
    target->Delete();
    world->Update(0.02f);
    ASSERT_TRUE(chase->OnActivate());
    EXPECT_TRUE(chase->PeriodicTick());
    EXPECT_TRUE(Events().empty());
}

TEST_F(AICharStChaseTest, KeepDistanceWalksStandsAndBacksOffByTheBand) {
    Guard();
    // The modes are 0 for standing, 1 for walking nearer and 2 for backing off. A moving character
    // keeps going until it passes the middle of the band: for 200 to 500 that is 350, so backing
    // off continues at 300 and stops at 400. A standing one starts only outside the band, at 501
    // but not at 500, which keeps it from twitching at a bound.
    struct Case {
        const char* what;
        float minDist, maxDist;
        int mode;
        float gap;
        bool mayBackOff;
        int expectMode;
        float expectWalk;
    } cases[] = {
        {"single band, beyond", 300, 300, 0, 320, true, 1, 0.8f},
        {"single band, below", 300, 300, 0, 280, true, 2, -0.8f},
        {"single band, walking stops below the middle", 300, 300, 1, 290, true, 0, 0.0f},
        {"exactly at the upper bound", 200, 500, 0, 500, true, 0, 0.0f},
        {"just beyond the upper bound", 200, 500, 0, 501, true, 1, 0.8f},
        {"backing off keeps going below the middle", 200, 500, 2, 300, true, 2, -0.8f},
        {"backing off stops beyond the middle", 200, 500, 2, 400, true, 0, 0.0f},
        {"losing the space behind stops at once", 200, 500, 2, 300, false, 0, 0.0f},
        {"too near without room behind", 200, 500, 0, 100, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        TestChase* chase = Chase(c.minDist, c.maxDist);
        ASSERT_TRUE(chase->OnActivate());
        chase->QuietTimers();
        TargetAtGap(c.gap);
        // The mode is preset because the same gap has different answers for a standing and a
        // moving character. At 300 in the 200 to 500 band, for instance, only one already backing
        // off moves.
        chase->m_moveMode = c.mode;
        chase->SetMayBackOff(c.mayBackOff);
        chase->KeepDistance();
        EXPECT_EQ(chase->m_moveMode, c.expectMode) << c.what;
        EXPECT_FLOAT_EQ(Ctrl().Walk, c.expectWalk) << c.what;
        parent->RemoveSubComp(chase);
    }
    // The avoidance and fall-back flags hold the character.
    TestChase* chase = Chase(200, 500);
    ASSERT_TRUE(chase->OnActivate());
    chase->QuietTimers();
    TargetAtGap(800);
    // The gap of 800 lies beyond the band, so the mode still becomes 1, but the flag keeps Walk at
    // zero. Mode and control therefore have to be read separately.
    chase->m_direct = true;
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 1);
    EXPECT_EQ(Ctrl().Walk, 0.0f);
}

TEST_F(AICharStChaseTest, ArrivalIsReportedOnEverySecondTick) {
    Guard();
    TestChase* chase = Chase(100, 500);
    ASSERT_TRUE(chase->OnActivate());
    chase->QuietTimers();
    TargetAtGap(300);
    // The last segment: the current waypoint is the destination.
    chase->SetDirectObjective(PositionOf(target), false);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(chase->ChaseUpdate());
    // Six ticks give three events. The chase repeats the report for as long as it stays arrived,
    // so a parent must expect more than one.
    EXPECT_EQ(Events(), std::vector<int>(3, EVENT_OBJECTIVE_REACHED));
    // Arriving does not end the chase: neither the terminate nor the failed bit is set.
    EXPECT_EQ(chase->GetStatus() & (AI_STATUS_TERMINATE | AI_STATUS_FAILED), 0) << "the parent decides";
}

TEST_F(AICharStChaseTest, DirectModeHoldsWhileTheTargetIsSeenAndEndsWhenItIsHidden) {
    Guard();
    struct Case {
        const char* what;
        V3D where;
        bool hidden;
        bool holds;
    } cases[] = {
        {"in front, seen", V3D(0, 0, -300), false, true},
        {"behind, seen", V3D(0, 0, 300), false, true},
        {"in front, hidden", V3D(0, 0, -300), true, false},
    };
    for (const Case& c : cases) {
        TestChase* chase = Chase(100, 500, false);
        ASSERT_TRUE(chase->OnActivate());
        chase->QuietTimers();
        target->SetPosition(c.where);
        g_sightBlocked = c.hidden;
        chase->SetDirectObjective(c.where, false);
        chase->SetDirectMode(true);
        // All timers were put off above, so this makes the direct check the one that is due in the
        // next update.
        chase->Timer(cAICharStChase::T_DIRECT_CHECK).Trigger();
        EXPECT_TRUE(chase->IsLineClear()) << "clear until the first check";
        chase->ChaseUpdate();
        EXPECT_EQ(chase->IsDirectMode(), c.holds) << c.what;
        // The periodic line check's answer, which enemies read.
        EXPECT_EQ(chase->IsLineClear(), c.holds) << c.what;
        parent->RemoveSubComp(chase);
    }
    // Back in path mode the enter-direct check switches on when the target shows.
    g_sightBlocked = false;
    TestChase* chase = Chase(100, 500, false);
    ASSERT_TRUE(chase->OnActivate());
    chase->QuietTimers();
    TargetAtGap(300);
    // The objective is a far point and not the target, which puts the chase on an ordinary path
    // segment. The check triggered next has to replace it.
    chase->SetDirectObjective(V3D(0, 0, -5000), false);
    chase->Timer(cAICharStChase::T_ENTER_DIRECT).Trigger();
    EXPECT_TRUE(chase->ChaseUpdate());
    EXPECT_TRUE(chase->IsDirectMode());
    EXPECT_TRUE(chase->IsLineClear());
    // Entering direct mode also moves the objective from the far point to where the target stands
    // now.
    EXPECT_EQ(chase->GetObjective(), PositionOf(target)) << "a straight segment to the target";
}

TEST_F(AICharStChaseTest, SideStepsAreBoundedInTimeAndNotStartedAlongTheLine) {
    Guard();
    struct Case {
        const char* what;
        V3D move;
        bool starts;
    } cases[] = {
        {"target moves across", V3D(200, 0, 0), true},
        {"target moves away along the line", V3D(0, 0, -200), false},
        {"target moves slightly off the line", V3D(60, 0, -200), false},
    };
    for (const Case& c : cases) {
        TestChase* chase = Chase(100, 500);
        ASSERT_TRUE(chase->OnActivate());
        chase->QuietTimers();
        TargetAtGap(300);
        const V3D start = PositionOf(target);
        chase->SetDirectObjective(V3D(0, 0, -5000), false);
        chase->SetDirectMode(true);
        // While direct mode is on, the call starts nothing but arms the side step at the target's
        // present position. The step itself can start only after direct mode has ended, so the two
        // calls must come in this order.
        EXPECT_FALSE(chase->UpdateSideStep());
        EXPECT_TRUE(chase->IsSideStepArmed());
        target->SetPosition(start + c.move);
        chase->SetDirectMode(false);
        EXPECT_EQ(chase->UpdateSideStep(), c.starts) << c.what;
        if (c.starts) {
            EXPECT_NE(chase->GetSide(), 0);
            // Run the step through the chase update: strafing, no walking.
            int ticks = 0;
            // The limit of 100 ticks only keeps a step that does not end from hanging the test;
            // the bound on its length is checked after the loop.
            while (chase->ChaseUpdate() && chase->GetSideStepTime() > 0.0f && ticks < 100) {
                EXPECT_EQ(Ctrl().Walk, 0.0f);
                EXPECT_NE(Ctrl().Str, 0.0f);
                ++ticks;
            }
            // At 0.1 s a tick, 16 ticks make 1.6 s and pass, and 17 make 1.7 s and fail. That
            // leaves one tick over the 1.5 s for the update in which the time runs out.
            EXPECT_LE(ticks * 0.1f, 1.65f) << "a side step lasts at most 1.5 s";
            EXPECT_FALSE(chase->IsSideStepArmed());
        } else {
            // A refused start uses the arming up as well, so direct mode has to be held again
            // before another step can begin.
            EXPECT_FALSE(chase->IsSideStepArmed()) << c.what;
        }
        parent->RemoveSubComp(chase);
    }
}

TEST_F(AICharStChaseTest, ChaseRecoversThroughEachLostPathChild) {
    Guard();
    // A description of the movement chain gives a lost-path-chase child.
    {
        TestChase* chase = Chase(100, 500);
        stLostPathChaseParams lost;
        lost.Set(target, 1.0f, 500.0f, 1);
        for (const char* desc : {"MOV STATE", "STATE", "AI COMPONENT", "LOST PATH CHASE CHAR STATE"}) {
            // CreateComponent takes the address of the description pointer, so it is given a copy
            // and the loop's own value stays usable for the message.
            const char* d = desc;
            // Made but not added to any parent, so the test owns it and has to free it.
            std::unique_ptr<cAIComponent> made(chase->CreateComponent(&d, &lost));
            ASSERT_NE(made, nullptr) << desc;
            EXPECT_STREQ(made->GetDesc(), "LOST PATH CHASE CHAR STATE");
        }
        const char* d = "GO TO CHAR STATE";
        EXPECT_EQ(chase->CreateComponent(&d, &lost), nullptr);
        parent->RemoveSubComp(chase);
    }
    struct Case {
        int failure;
        bool knownPosition;
        const char* child;
    } cases[] = {
        {EVENT_OBJECTIVE_NOT_FOUND, true, "LOST PATH CHASE CHAR STATE"},
        {EVENT_LOST_AGENT, false, "LOST PATH CHASE CHAR STATE"},
        {EVENT_LOST_AGENT, true, "LOST PATH CHAR STATE"},
    };
    for (const Case& c : cases) {
        TestChase* chase = Chase(100, 500);
        ASSERT_TRUE(chase->OnActivate());
        if (c.knownPosition)
            chase->SetLastValid(V3D(0, 0, 50));
        // Set to a value other than zero first, so the zero below proves that starting a recovery
        // stops the character.
        Ctrl().Walk = 1.0f;
        EXPECT_TRUE(chase->OnChildEvent(c.failure, chase));
        EXPECT_TRUE(chase->IsRecovering());
        EXPECT_EQ(Ctrl().Walk, 0.0f);
        cAIComponent* child = chase->FindSubComponent(c.child, true, 15);
        ASSERT_NE(child, nullptr) << c.child;
        EXPECT_STREQ(child->GetDesc(), c.child);
        // A mark that the tick must leave alone: if the chase steered during recovery, it would
        // overwrite this value.
        Ctrl().Str = 0.5f;
        EXPECT_TRUE(chase->PeriodicTick());
        EXPECT_EQ(Ctrl().Str, 0.5f) << "the child drives while it runs";
        EXPECT_TRUE(Events().empty()) << "a failure handled here goes no further";
        // Completion resumes the chase; a failure fails it.
        EXPECT_TRUE(chase->OnChildEvent(EVENT_COMPLETED, child));
        EXPECT_FALSE(chase->IsRecovering());
        // The same child now reports a failure. This one is not recovered from: the chase takes
        // the failed status and sends a single event to its parent.
        EXPECT_TRUE(chase->OnChildEvent(EVENT_FAILED, child));
        EXPECT_EQ(chase->GetStatus(), AI_STATUS_FAILED);
        EXPECT_EQ(Events(), std::vector<int>({EVENT_FAILED}));
        Events().clear();
        parent->RemoveSubComp(chase);
    }
}

TEST_F(AICharStChaseTest, ADeletedTargetIsSeenAsDiedByAllThree) {
    Guard();
    TestChase* chase = Chase(100, 500);
    ASSERT_TRUE(chase->OnActivate());
    stDoActionParams act;
    act.Set(target, 0, 100, "", false, 1.0f, 0, "", false, 0, 100);
    auto* doAction = Adopt(new cAICharDoActionEnt(guard, parent, act));
    ASSERT_TRUE(doAction->OnActivate());
    stChaseDoActionParams both;
    both.Set(target, 0, 100, 100, 500, 0.8f, 2.0f, "", false, 1.0f, 0, "", true, 0, 100);
    auto* chaseAct = Adopt(new cAICharStChaseDoActionEnt(guard, parent, both));
    ASSERT_TRUE(chaseAct->OnActivate());
    const char* name = nullptr;
    ASSERT_TRUE(chase->AccessString("ObjectiveDin", &name, false));
    EXPECT_STREQ(name, "Target");
    EXPECT_FALSE(chase->AccessString("ObjectiveDin", &name, true)) << "read only";

    // Delete only asks for the removal, and the world update carries it out. After that the three
    // target links read null and the script name is empty.
    target->Delete();
    world->Update(0.02f);
    EXPECT_EQ(chase->GetTargetEntity(), nullptr);
    EXPECT_EQ(doAction->GetTargetEntity(), nullptr);
    EXPECT_EQ(chaseAct->GetTargetEntity(), nullptr);
    ASSERT_TRUE(chase->AccessString("ObjectiveDin", &name, false));
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(chase->PeriodicTick());
    EXPECT_TRUE(doAction->PeriodicTick());
    // One event comes from the chase and one from the do-action component. The joined state was
    // not ticked here, so it adds none.
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_DIED, EVENT_OBJECTIVE_DIED}));
    EXPECT_EQ(chase->GetStatus(), AI_STATUS_TERMINATE);
    EXPECT_EQ(doAction->GetStatus(), AI_STATUS_TERMINATE);
    // The chase-and-act's children report it; it passes it on and ends.
    Events().clear();
    // The inner chase reports to the joined state and not to the EventParent. The one event seen
    // below has therefore been passed on, and the joined state ends with it.
    cAICharStChase* inner = chaseAct->GetChase();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_DIED}));
    EXPECT_EQ(chaseAct->GetStatus(), AI_STATUS_TERMINATE);
    // Without a target the state cannot be started again, even though its children still exist.
    EXPECT_FALSE(chaseAct->OnActivate());
    // A chase made without a target links nothing and cannot start.
    stChaseParams none;
    none.Set(nullptr, 0, 100, 1, 1, false);
    auto* orphan = Adopt(new cAICharStChase(guard, parent, none));
    // Making a chase without a target is allowed; it is the activation that refuses.
    EXPECT_FALSE(orphan->OnActivate());
}

TEST_F(AICharStChaseTest, DoActionRecordsAreCheckedAsAWhole) {
    cEntity e("E", 0, 0, 0);
    struct Case {
        const char* what;
        float minDist, maxDist, minVert, maxVert, angle;
        int mode;
        const char *action, *endLoop;
        bool valid;
    } cases[] = {
        {"button mode", 0, 100, 0, 50, 0.5f, 3, "", "", true},
        {"action with end", 0, 100, 0, 50, 0.5f, 0, "Attack", "AttackEnd", true},
        {"end without action", 0, 100, 0, 50, 0.5f, 0, "", "AttackEnd", false},
        {"end with a blank action", 0, 100, 0, 50, 0.5f, 0, " ", "AttackEnd", false},
        {"button 5", 0, 100, 0, 50, 0.5f, 5, "", "", false},
        {"button -1", 0, 100, 0, 50, 0.5f, -1, "", "", false},
        {"negative minimum", -1, 100, 0, 50, 0.5f, 0, "", "", false},
        {"maximum below minimum", 50, 10, 0, 50, 0.5f, 0, "", "", false},
        {"height maximum below minimum", 0, 100, 20, 10, 0.5f, 0, "", "", false},
        {"negative angle", 0, 100, 0, 50, -0.1f, 0, "", "", false},
        {"NaN distance", 0, kNaN, 0, 50, 0.5f, 0, "", "", false},
        {"NaN angle", 0, 100, 0, 50, kNaN, 0, "", "", false},
    };
    for (const Case& c : cases) {
        stDoActionParams p;
        // Set takes the angle and mode before the end action, and the vertical bounds last, unlike
        // the order of the table's columns.
        p.Set(&e, c.minDist, c.maxDist, c.action, false, c.angle, c.mode, c.endLoop, false, c.minVert, c.maxVert);
        EXPECT_EQ(p.IsValid(), c.valid) << c.what;
    }
}

// A walking character's view does not tilt: close to a target whose AI point
// stands well above its eye it still faces the target across the floor, and
// the vertical window, not the view angle, judges the heights.
TEST_F(AICharStChaseTest, DoActionJudgesTheFacingOfACloseTargetAcrossTheFloor) {
    Guard();
    stDoActionParams p;
    p.Set(target, 0, 100, "", false, 0.2f, 3, "", false, 0, 200);
    auto* act = Adopt(new cAICharDoActionEnt(guard, parent, p));
    ASSERT_TRUE(act->OnActivate());
    // Leaves a body gap of 30 across the floor, well within the reach of 100, so the distance
    // cannot be the reason for a refusal.
    const float ahead = radii + 30.0f;
    target->SetPosition(V3D(0, 90, -ahead));
    ASSERT_GT(std::atan2(90.0f, ahead), 0.2f) << "the straight line to it leaves the view angle";
    EXPECT_TRUE(act->IsInPosition());
    // Beside, at the same height and gap, it is still out of the view angle.
    target->SetPosition(V3D(ahead * 0.5f, 90, -ahead * 0.866f));
    EXPECT_FALSE(act->IsInPosition());
    // Above the vertical window it is out of position whatever the facing.
    p.Set(target, 0, 100, "", false, 0.2f, 3, "", false, 0, 10);
    ASSERT_TRUE(act->SetParams(p));
    target->SetPosition(V3D(0, 400, -ahead));
    EXPECT_FALSE(act->IsInPosition());
}

TEST_F(AICharStChaseTest, DoActionHoldsTheButtonInPositionAndHonoursNotShootAIAndTheWeaponSlot) {
    Guard();
    TargetAtGap(50);
    stDoActionParams p;
    p.Set(target, 0, 100, "", false, 1.2f, 3, "", false, 0, 100);
    auto* act = Adopt(new cAICharDoActionEnt(guard, parent, p));
    ASSERT_TRUE(act->OnActivate());
    // A reference into the character's controls, so each check below reads what the latest tick
    // left there.
    sCtrlButton& shot = Ctrl().Button(sWalkCharControl::B_SHOT);
    EXPECT_TRUE(act->PeriodicTick());
    EXPECT_TRUE(shot.now) << "in reach and in front";
    // Out of the band: released.
    TargetAtGap(150);
    act->PeriodicTick();
    EXPECT_FALSE(shot.now);
    // Beside the guard, outside the view angle, but touching: in position.
    target->SetPosition(V3D(radii * 0.5f, 0, 0));
    EXPECT_TRUE(act->IsInPosition());
    target->SetPosition(V3D(radii + 50.0f, 0, 0));
    EXPECT_FALSE(act->IsInPosition()) << "beside, not touching";
    TargetAtGap(50);
    act->PeriodicTick();
    EXPECT_TRUE(shot.now);
    // The global value keeps the AI from shooting without changing its position or record, so the
    // button comes back on the first tick after it is cleared.
    NotShootAIValue() = 1;
    act->PeriodicTick();
    EXPECT_FALSE(shot.now);
    NotShootAIValue() = 0;
    act->PeriodicTick();
    EXPECT_TRUE(shot.now);
    // An empty current weapon slot lets go of a pressed button.
    ASSERT_NE(guard->GetWeaponCtrl(), nullptr);
    // Until now the guard had no slot set up and could press the button. Once a current slot
    // exists, its loaded ammunition has to be above zero.
    guard->GetWeaponCtrl()->SetNumSlots(1);
    ASSERT_NE(guard->GetWeaponCtrl()->GetCurrentSlot(), nullptr);
    guard->GetWeaponCtrl()->GetCurrentSlot()->AmmoLoaded = 0;
    act->PeriodicTick();
    EXPECT_FALSE(shot.now);
    guard->GetWeaponCtrl()->GetCurrentSlot()->AmmoLoaded = 5;
    act->PeriodicTick();
    EXPECT_TRUE(shot.now);
    // Disabling releases.
    act->SetEnable(false);
    EXPECT_FALSE(shot.now);
    // A refused record changes nothing.
    stDoActionParams bad = p;
    bad.iMode = 5;
    EXPECT_FALSE(act->SetParams(bad));
    stDoActionParams now;
    act->GetParams(&now);
    EXPECT_EQ(now.iMode, 3);
}

// The act-only-when-stopped mode reads the character's velocity, not its
// view angles; the running action may forbid the AI to act at all.
TEST_F(AICharStChaseTest, DoActionActsOnlyWhenStoppedAndWhereTheActionAllows) {
    Guard();
    TargetAtGap(50);
    // The angles differ from zero, so a check that read them in place of the velocity would take
    // this standing guard for a moving one.
    guard->SetViewAng(V3D(0.1f, 0.5f, 0.0f)); // a view that is no velocity
    stDoActionParams p;
    p.Set(target, 0, 100, "", true, 1.2f, 3, "", false, 0, 100);
    auto* act = Adopt(new cAICharDoActionEnt(guard, parent, p));
    ASSERT_TRUE(act->OnActivate());
    sCtrlButton& shot = Ctrl().Button(sWalkCharControl::B_SHOT);
    act->PeriodicTick();
    EXPECT_TRUE(shot.now) << "standing";
    guard->SetVelocity(V3D(80, 0, 0));
    act->PeriodicTick();
    EXPECT_FALSE(shot.now) << "moving";
    guard->SetVelocity(V3D());
    act->PeriodicTick();
    EXPECT_TRUE(shot.now);
    // This record belongs to the action class and is shared by every walker using it, so the flag
    // is set back at the end.
    cAIActionMove* relax = guard->GetActClass()->FindAction("Relax")->GetAI();
    ASSERT_STREQ(Running(guard), "Relax");
    relax->bCanShoot = false;
    act->PeriodicTick();
    EXPECT_FALSE(shot.now) << "the running action forbids it";
    relax->bCanShoot = true;
}

// The still time counts while the character itself stands, whatever way it looks.
TEST_F(AICharStChaseTest, TheStillTimeGrowsWhileTheCharacterStands) {
    Guard();
    TargetAtGap(300);
    guard->SetViewAng(V3D(0.1f, 0.5f, 0.0f));
    TestChase* chase = Chase(100, 500);
    ASSERT_TRUE(chase->OnActivate());
    chase->QuietTimers();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(chase->PeriodicTick());
    // Three ticks of 0.1 s add up to 0.3, compared with a tolerance because 0.1 has no exact float
    // value.
    EXPECT_NEAR(chase->GetStillTime(), 0.3f, 1e-5f);
    guard->SetVelocity(V3D(0, 0, -120));
    EXPECT_TRUE(chase->PeriodicTick());
    // Moving clears the whole count; it does not just pause it.
    EXPECT_EQ(chase->GetStillTime(), 0.0f);
}

// The state controller publishes the running state as the AI's current
// state: a searcher driven by a chase-and-act state aims at its target.
TEST_F(AICharStChaseTest, AnAIDrivenSearcherAimsAtItsChaseAndActTarget) {
    Guard();
    // The AI's own controller holds the states in this test. The parent has to go now because the
    // guard is deleted at the end, before TearDown would reach a component that refers to it.
    delete parent;
    parent = nullptr;
    TargetAtGap(300);
    sTgtData r;
    r.mode = 1;
    r.FarDist = 5000.0f;
    r.NearDist = 100.0f;
    r.MinorDistance = 5000.0f; // any angle
    // With walls ignored and any angle allowed, the search depends on what the current state is
    // chasing and not on sight or facing.
    r.throughWalls = true;
    ai->SetEnable(true);
    ai->SetScriptEnable(true);
    ASSERT_TRUE(ai->IsEnabled());
    // Whatever state the enabled AI runs first, it is no chase and act.
    cAIStateView* first = ai->GetCurrentState();
    EXPECT_FALSE(first && first->IsA("CHASE DO ACTION ENT CHAR STATE"));
    // The target is well within range, yet nothing is found: range alone does not make it the AI's
    // target.
    EXPECT_EQ(FindTargetEntity(guard, r, nullptr, nullptr), nullptr);
    stChaseDoActionParams p;
    p.Set(target, 0, 100, 100, 400, 0.8f, 2.0f, "", false, 1.2f, 0, "", false, 0, 100);
    const char* desc = "CHASE DO ACTION ENT CHAR STATE";
    cAIComponent* state = ai->CreateComponent(&desc, &p);
    ASSERT_NE(state, nullptr);
    cAIStateController* controller = ai->GetStateController();
    ASSERT_NE(controller, nullptr);
    // The controller takes the state over, so the test does not delete it and must not use the
    // pointer after the next change.
    ASSERT_TRUE(controller->ChangeState(state));
    ASSERT_NE(ai->GetCurrentState(), nullptr);
    EXPECT_TRUE(ai->GetCurrentState()->IsA("CHASE DO ACTION ENT CHAR STATE"));
    EXPECT_TRUE(ai->GetCurrentState()->IsA("STATE"));
    // IsA follows the state's own chain of kinds. The chase running inside it as a child does not
    // count.
    EXPECT_FALSE(ai->GetCurrentState()->IsA("CHASE CHAR STATE"));
    EXPECT_EQ(FindTargetEntity(guard, r, nullptr, nullptr), target);
    // A new state replaces it; the old one is gone from the record.
    ASSERT_TRUE(controller->ChangeState(new cAICharStStatic(guard, controller)));
    ASSERT_NE(ai->GetCurrentState(), nullptr);
    EXPECT_TRUE(ai->GetCurrentState()->IsA("STATIC STATE"));
    EXPECT_EQ(FindTargetEntity(guard, r, nullptr, nullptr), nullptr);
    // The character goes with its AI and its states.
    guard->Delete();
    world->Update(0.02f);
}

TEST_F(AICharStChaseTest, TheHandlerRunsOnceAndTheLoopingActionEndsWithItsEndAction) {
    Guard();
    TargetAtGap(50);
    stDoActionParams p;
    p.Set(target, 0, 100, "", false, 1.2f, 0, "", false, 0, 100);
    auto* act = Adopt(new cAICharDoActionEnt(guard, parent, p));
    ASSERT_TRUE(act->OnActivate());
    const char* handler = "!TestDoActionHandler";
    ASSERT_TRUE(act->AccessString("OnActionEvent", &handler, true));
    // The guard is in position on all three ticks, but the handler runs on the first only.
    for (int i = 0; i < 3; ++i)
        act->PeriodicTick();
    EXPECT_EQ(HandlerCalls(), 1);
    // Writing the handler again, even under the same name, arms it for one more run.
    ASSERT_TRUE(act->AccessString("OnActionEvent", &handler, true));
    act->PeriodicTick();
    EXPECT_EQ(HandlerCalls(), 2);
    bool stopped = true;
    ASSERT_TRUE(act->AccessBool("bActionStopped", &stopped, false));
    EXPECT_FALSE(stopped);
    parent->RemoveSubComp(act);

    // Action mode: the loop starts in position and ends with its end action.
    p.Set(target, 0, 100, "Attack", false, 1.2f, 0, "AttackEnd", false, 0, 100);
    act = Adopt(new cAICharDoActionEnt(guard, parent, p));
    ASSERT_TRUE(act->OnActivate());
    act->PeriodicTick();
    EXPECT_STREQ(Running(guard), "Attack");
    act->PeriodicTick();
    EXPECT_STREQ(Running(guard), "Attack") << "not restarted while it runs";
    // A gap of 300 is beyond the reach of 100. Leaving position does not cut the loop off but
    // plays its end action.
    TargetAtGap(300);
    act->PeriodicTick();
    EXPECT_STREQ(Running(guard), "AttackEnd");
    // A new action name ends the running loop first.
    TargetAtGap(50);
    act->PeriodicTick();
    ASSERT_STREQ(Running(guard), "Attack");
    // The change takes effect without a tick: the running loop is closed with the old end action,
    // and "Bite" does not start here.
    act->ChangeAction("Bite");
    EXPECT_STREQ(Running(guard), "AttackEnd");
}

TEST_F(AICharStChaseTest, AnActionForAStandingCharacterStartsDespiteADriftButNotOnTheMove) {
    Guard();
    TargetAtGap(50);
    stDoActionParams p;
    p.Set(target, 0, 100, "Bite", true, 1.2f, 0, "", false, 0, 100);
    struct Case {
        const char* what;
        V3D velocity;
        const char* expect;
    } cases[] = {
        {"settling onto its height", V3D(0, 0.1f, 0), "Bite"},
        {"a drift just below the limit", V3D(0.6f, 0, -0.7f), "Bite"},
        {"walking", V3D(0, 0, -50), "Relax"},
        {"at the limit", V3D(0, 0, 1), "Relax"},
    };
    for (const Case& c : cases) {
        // An earlier row leaves "Bite" running, which would make a refused start look like a
        // successful one.
        guard->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        ASSERT_STREQ(Running(guard), "Relax");
        guard->SetVelocity(c.velocity);
        auto* act = Adopt(new cAICharDoActionEnt(guard, parent, p));
        ASSERT_TRUE(act->OnActivate());
        act->PeriodicTick();
        EXPECT_STREQ(Running(guard), c.expect) << c.what;
        parent->RemoveSubComp(act);
    }
}

TEST_F(AICharStChaseTest, ChaseAndActRecordsCompareSplitAndRefuse) {
    Guard();
    stChaseDoActionParams p;
    // The reach of the action, 10 to 120, comes before the band the chase keeps, 100 to 400. Both
    // are plain numbers, so swapping the pairs would still compile.
    p.Set(target, 10, 120, 100, 400, 0.8f, 2.0f, "Attack", true, 0.4f, 3, "AttackEnd", true, 5, 60);
    EXPECT_EQ(p.fActMinDist, 10.0f);
    EXPECT_EQ(p.fActMaxDist, 120.0f);
    EXPECT_EQ(p.fMinDist, 100.0f);
    EXPECT_EQ(p.fMaxDist, 400.0f);
    EXPECT_EQ(p.fActAngle, 0.4f);
    EXPECT_EQ(p.iMode, 3);
    EXPECT_EQ(p.fActMinVert, 5.0f);
    EXPECT_EQ(p.fActMaxVert, 60.0f);
    EXPECT_TRUE(p.IsValid());
    stChaseDoActionParams copy = p;
    EXPECT_TRUE(copy == p);
    copy.sAction = "ATTACK";
    EXPECT_TRUE(copy == p) << "names without regard to case";
    // The numbers are compared exactly: a difference of 0.00001 already makes the records unequal,
    // while a change of case in a name does not.
    copy.fActAngle = 0.40001f;
    EXPECT_FALSE(copy == p);
    struct Case {
        const char* what;
        // Each row changes one field of a fresh copy of the valid record, so a refusal can be put
        // down to that field. The lambdas capture nothing, which lets them convert to plain
        // function pointers.
        void (*change)(stChaseDoActionParams*);
        bool valid;
    } cases[] = {
        {"mode 0", [](stChaseDoActionParams* r) { r->iMode = 0; }, true},
        {"mode 4", [](stChaseDoActionParams* r) { r->iMode = 4; }, true},
        {"mode 5", [](stChaseDoActionParams* r) { r->iMode = 5; }, false},
        {"mode -1", [](stChaseDoActionParams* r) { r->iMode = -1; }, false},
        {"band upside down", [](stChaseDoActionParams* r) { r->fMinDist = 500; }, false},
        {"reach upside down", [](stChaseDoActionParams* r) { r->fActMinDist = 200; }, false},
        {"negative height", [](stChaseDoActionParams* r) { r->fActMinVert = -1; }, false},
        {"NaN speed", [](stChaseDoActionParams* r) { r->fSpeed = kNaN; }, false},
        {"NaN angle", [](stChaseDoActionParams* r) { r->fActAngle = kNaN; }, false},
        {"no target", [](stChaseDoActionParams* r) { r->pTarget = nullptr; }, false},
    };
    for (const Case& c : cases) {
        stChaseDoActionParams r = p;
        c.change(&r);
        EXPECT_EQ(r.IsValid(), c.valid) << c.what;
    }

    // The children take their parts of the record.
    auto* state = Adopt(new cAICharStChaseDoActionEnt(guard, parent, p));
    cAICharStChase* chase = state->GetChase();
    cAICharDoActionEnt* act = state->GetDoAction();
    ASSERT_NE(chase, nullptr);
    ASSERT_NE(act, nullptr);
    stChaseParams c;
    chase->GetParams(&c);
    EXPECT_EQ(c.pTarget, target);
    EXPECT_EQ(c.fMinDist, 100.0f);
    EXPECT_EQ(c.fMaxDist, 400.0f);
    EXPECT_EQ(c.fSpeed, 0.8f);
    EXPECT_EQ(c.fTurnSpeed, 2.0f);
    EXPECT_EQ(c.bCheckWay, 1);
    stDoActionParams a;
    act->GetParams(&a);
    EXPECT_EQ(a.fMinDist, 10.0f);
    EXPECT_EQ(a.fMaxDist, 120.0f);
    EXPECT_STREQ(a.sAction.c_str(), "Attack");
    EXPECT_STREQ(a.sActionEndLoop.c_str(), "AttackEnd");
    EXPECT_EQ(a.bActionStopped, 1);
    EXPECT_EQ(a.iMode, 3);
    EXPECT_EQ(a.fAngle, 0.4f);
    EXPECT_EQ(a.fMinVert, 5.0f);
    EXPECT_EQ(a.fMaxVert, 60.0f);

    // "STATE" gives a chase child; the do-action by its own description.
    stChaseParams cp = p.ChasePart();
    const char* d = "STATE";
    // The parameters have to be the chase's part of the record, since the factory receives them as
    // an untyped pointer and reads them by the description.
    std::unique_ptr<cAIComponent> made(state->CreateComponent(&d, &cp));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetDesc(), "CHASE CHAR STATE");
}

TEST_F(AICharStChaseTest, ChaseAndActWidensTheDirectDistanceAndRelinksOnANewTarget) {
    Guard();
    struct Case {
        const char* what;
        bool actionStopped;
        float reach;
        float direct;
    } cases[] = {
        {"acts while walking: the reach", false, 700, 700},
        {"acts only standing: the band", true, 700, 400},
        {"a shorter reach: the band", false, 150, 400},
    };
    for (const Case& c : cases) {
        stChaseDoActionParams p;
        p.Set(target, 0, c.reach, 100, 400, 0.8f, 2.0f, "", c.actionStopped, 0.4f, 3, "", true, 0, 60);
        auto* state = Adopt(new cAICharStChaseDoActionEnt(guard, parent, p));
        ASSERT_TRUE(state->OnActivate());
        EXPECT_TRUE(state->PeriodicTick());
        EXPECT_EQ(state->GetChase()->GetDirectDist(), c.direct) << c.what;
        parent->RemoveSubComp(state);
    }
    stChaseDoActionParams p;
    p.Set(target, 0, 100, 100, 400, 0.8f, 2.0f, "", false, 0.4f, 3, "", true, 0, 60);
    auto* state = Adopt(new cAICharStChaseDoActionEnt(guard, parent, p));
    cWalkCharEntity* other = Walker("Other", 0, 0, 500);
    // Only the target differs from the record in use, so the new links seen below come from this
    // one field.
    p.pTarget = other;
    ASSERT_TRUE(state->SetParams(p));
    const char* name = nullptr;
    ASSERT_TRUE(state->AccessString("ObjectiveDin", &name, false));
    EXPECT_STREQ(name, "Other");
    EXPECT_EQ(state->GetChase()->GetTargetEntity(), other);
    EXPECT_EQ(state->GetDoAction()->GetTargetEntity(), other);
    // The old target's death no longer concerns the state.
    target->Delete();
    world->Update(0.02f);
    EXPECT_EQ(state->GetTargetEntity(), other);
    // Were the chase still linked to the old target, this tick would send an objective-died event.
    state->GetChase()->PeriodicTick();
    EXPECT_TRUE(Events().empty());
}

TEST_F(AICharStChaseTest, ARefusedRecordLeavesBothChildrenOnTheirFormerRecords) {
    Guard();
    stChaseDoActionParams p;
    p.Set(target, 0, 100, 100, 400, 0.8f, 2.0f, "Attack", false, 0.4f, 3, "AttackEnd", true, 0, 60);
    // The do-action child refuses first: an end action without an action.
    {
        auto* state = Adopt(new cAICharStChaseDoActionEnt(guard, parent, p));
        stChaseDoActionParams bad = p;
        // The end action "AttackEnd" stays in the record, which makes the do-action part invalid.
        // The new distance of 900 would suit the chase, so finding 400 afterwards shows that the
        // chase was not changed before the refusal.
        bad.sAction = "";
        bad.fMaxDist = 900;
        EXPECT_FALSE(state->SetParams(bad));
        stChaseParams c;
        state->GetChase()->GetParams(&c);
        EXPECT_EQ(c.fMaxDist, 400.0f);
        stDoActionParams a;
        state->GetDoAction()->GetParams(&a);
        EXPECT_STREQ(a.sAction.c_str(), "Attack");
        stChaseDoActionParams kept;
        state->GetParams(&kept);
        EXPECT_TRUE(kept == p);
        parent->RemoveSubComp(state);
    }
    // The chase child refuses second: the do-action child is rolled back.
    parent->made = [](const char** desc, void* params, cAIComponent* requester) -> cAIComponent* {
        if (!AIDescEquals(*desc, "CHASE CHAR STATE"))
            return nullptr;
        return new RefusingChase(requester->GetEntity(), requester, *static_cast<stChaseParams*>(params));
    };
    auto* state = Adopt(new cAICharStChaseDoActionEnt(guard, parent, p));
    ASSERT_NE(dynamic_cast<RefusingChase*>(state->GetChase()), nullptr) << "the parent chain supplies the chase";
    stChaseDoActionParams next = p;
    // This part is valid for the do-action child, which accepts it before the chase refuses. The
    // child must then be given its former record back, or the two would act on different orders.
    next.sAction = "Bite";
    next.sActionEndLoop = "";
    next.fActMaxDist = 300;
    EXPECT_FALSE(state->SetParams(next));
    stDoActionParams a;
    state->GetDoAction()->GetParams(&a);
    EXPECT_STREQ(a.sAction.c_str(), "Attack");
    EXPECT_STREQ(a.sActionEndLoop.c_str(), "AttackEnd");
    EXPECT_EQ(a.fMaxDist, 100.0f);
    stChaseDoActionParams kept;
    state->GetParams(&kept);
    EXPECT_TRUE(kept == p);
    // Without a do-action child nothing is accepted and nothing starts.
    parent->made = [](const char** desc, void*, cAIComponent* requester) -> cAIComponent* {
        if (!AIDescEquals(*desc, "DO ACTION ENT CHAR"))
            return nullptr;
        // A component of the wrong kind must not be taken for the do-action child, so GetDoAction
        // stays null and the state counts as incomplete.
        return new Probe("odd", requester->GetEntity(), nullptr, "SOMETHING ELSE");
    };
    auto* lacking = Adopt(new cAICharStChaseDoActionEnt(guard, parent, p));
    EXPECT_EQ(lacking->GetDoAction(), nullptr);
    EXPECT_FALSE(lacking->SetParams(p));
    EXPECT_FALSE(lacking->OnActivate());
    // Has to cope with the absent child; returning without a crash is all that is checked.
    lacking->UpdateDirectDist();
}

TEST_F(AICharStChaseTest, TheCharacterFactoryMakesTheChaseStates) {
    Guard();
    stChaseParams chase;
    chase.Set(target, 100, 400, 1, 1, false);
    stChaseDoActionParams both;
    both.Set(target, 0, 100, 100, 400, 0.8f, 2.0f, "", false, 0.4f, 3, "", true, 0, 60);
    // The record goes in as an untyped pointer, so each description has to be paired with its own
    // record type.
    for (auto c : {std::make_pair("CHASE CHAR STATE", static_cast<void*>(&chase)),
                   std::make_pair("CHASE DO ACTION ENT CHAR STATE", static_cast<void*>(&both))}) {
        const char* desc = c.first;
        std::unique_ptr<cAIComponent> made(ai->CreateComponent(&desc, c.second));
        ASSERT_NE(made, nullptr) << c.first;
        EXPECT_STREQ(made->GetDesc(), c.first);
    }
}

// The handler may end the state and the character: the component returns
// at once, and the tree carries both out after its pass.
TEST_F(AICharStChaseTest, AHandlerThatReplacesTheStateAndDeletesTheCharacterLeavesNothingDangling) {
    Guard();
    // Here too the state belongs to the AI's controller, and the parent must not outlive the guard
    // that the handler deletes.
    delete parent;
    parent = nullptr;
    TargetAtGap(50);
    stChaseDoActionParams p;
    p.Set(target, 0, 100, 100, 400, 0.8f, 2.0f, "", false, 1.2f, 0, "", false, 0, 100);
    const char* desc = "CHASE DO ACTION ENT CHAR STATE";
    cAIComponent* state = ai->CreateComponent(&desc, &p);
    ASSERT_NE(state, nullptr);
    cAIStateController* controller = ai->GetStateController();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->ChangeState(state));
    // The cast holds because the state was made under this description. The child pointer is
    // fetched before the updates, as the handler will replace the state.
    cAICharDoActionEnt* act = static_cast<cAICharStChaseDoActionEnt*>(state)->GetDoAction();
    ASSERT_NE(act, nullptr);
    act->SetActionHandler("!TestReplaceAndDelete");
    g_controller = controller;
    g_victim = guard;
    // The first update need not reach the handler, so up to five are allowed. The loop stops as
    // soon as it has run, because from then on the character is marked for deletion.
    for (int i = 0; i < 5 && HandlerCalls() == 0; ++i)
        ai->UpdateWithStep(0.1f);
    EXPECT_EQ(HandlerCalls(), 1);
    ASSERT_NE(controller->GetState(), nullptr);
    // The replacement is in force once the update has returned, even though it was asked for from
    // inside the old state.
    EXPECT_STREQ(controller->GetState()->GetDesc(), "STATIC STATE");
    world->Update(0.02f);
    // Looked up by name, because the guard pointer no longer refers to a living entity after this
    // update.
    EXPECT_EQ(world->FindEntity("Guard"), nullptr);
}

} // namespace
