// The orient, static, go-to and lost-path states of AI characters.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AITestUtil.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// A parent that records the events of its children.
class GoToEventParent : public cAIComponent {
public:
    using cAIComponent::cAIComponent;
    bool OnChildEvent(int event, cAIComponent* child) override {
        (void)child;
        // The event goes into the list and true is returned, so nothing travels further up. Tests
        // compare this list exactly, so an extra, missing or reordered event fails them.
        events.push_back(event);
        return true;
    }
    std::vector<int> events;
};

// Keeps the arguments of the latest placement only, while count tells how many placements there
// were.
struct PlacementCall {
    V3D point;
    bool withAngles = false;
    V3D angles;
    float time = -1.0f;
    int count = 0;
};

// The hook is a plain function with no context argument, so its record has to be reachable from a
// static. It outlives each test, which is why SetUp resets it.
PlacementCall& LastPlacement() {
    static PlacementCall call;
    return call;
}

void RecordPlacement(cWalkCharEntity* character, const V3D& point, const V3D* angles, float time) {
    (void)character;
    PlacementCall& c = LastPlacement();
    c.point = point;
    // With a null angles pointer the old value of c.angles stays as it was, so read angles only
    // when withAngles is true.
    c.withAngles = angles != nullptr;
    if (angles)
        c.angles = *angles;
    c.time = time;
    ++c.count;
}

// The behaviour handlers' calls, as "handler:entity".
std::vector<std::string>& GoToHandlerCalls() {
    // Like the placement record, this list lasts across tests. TearDown empties it, so calls from
    // one test never show up in the next.
    static std::vector<std::string> calls;
    return calls;
}

// Registration takes a bare function address, so the template parameter is what tells the two
// handlers apart: N of 0 records "reached:Guard" for an entity named Guard, N of 1 records
// "end:Guard".
template <int N> void RecordHandler(cAbstractFile* args) {
    // Zero-filled, so a read that writes nothing would still leave a terminated, empty name.
    char name[64] = "";
    args->ReadString(name, sizeof(name));
    GoToHandlerCalls().push_back(std::string(N == 0 ? "reached:" : "end:") + name);
}

// Registration is given the addresses of these entries, so they live at namespace scope for the
// whole run. They stand before the registering object because objects in one source file are
// initialised in order of definition.
NativeScriptFuncEntry g_goToReachedEntry, g_goToEndEntry;
struct GoToHandlerRegistration {
    // Runs during static initialisation, before any test starts, so a behaviour can name these
    // functions from the first test on.
    GoToHandlerRegistration() {
        RegisterNativeScriptFunc(&g_goToReachedEntry, "TestGoToReached", &RecordHandler<0>);
        RegisterNativeScriptFunc(&g_goToEndEntry, "TestGoToEnd", &RecordHandler<1>);
    }
} g_goToHandlerRegistration;

class AICharStGoToTest : public ::testing::Test {
protected:
    // Sets up what Walker and Guard rely on: a current world, the walking character class and an
    // action class named "Guard". A test that plays or looks up another action must have it
    // created here first.
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Guard");
        c->DefAction = c->CreateAction("Relax");
        for (const char* name : {"Walk", "WalkEnd", "Turn90Left"})
            c->CreateAction(name);
        // Clears what an earlier test recorded, so that count starts from 0.
        LastPlacement() = PlacementCall();
        SetAIPlacementHook(&RecordPlacement);
    }
    // Takes things down from the dependent side: the parent, built on the guard, goes before the
    // world that created the guard, and the action classes go after the characters' world.
    // Deleting a null parent does nothing, so tests that never call Guard end here normally as
    // well.
    void TearDown() override {
        SetAIPlacementHook(nullptr);
        delete parent;
        parent = nullptr;
        delete world;
        // Reset only after the deletion, so the current world is still set while its destructor
        // runs.
        SetWorld(nullptr);
        CNodesWorld2D::Destroy();
        UnregisterActClasses();
        cAIBehaviourManager::Destroy();
        GoToHandlerCalls().clear();
    }
    cWalkCharEntity* Walker(const char* name, float x = 0, float y = 0, float z = 0) {
        // The unchecked cast relies on the WalkChar entity type producing a cWalkCharEntity, whose
        // class SetUp installs.
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        w->SetActClass("Guard");
        return w;
    }
    // The guard with its AI and a recording parent for the state under test.
    void Guard(float x = 0, float y = 0, float z = 0, const char* behaviour = "") {
        guard = Walker("Guard", x, y, z);
        ai = new cAIChar(guard, nullptr, behaviour);
        guard->SetAIChar(ai);
        // Each AI tick counts as 0.1 s, and the expected times in the tests follow from it: three
        // ticks make 0.3 s.
        ai->SetStep(0.1f);
        // Overwrites the pointer without deleting the previous parent. A test that calls Guard a
        // second time has to delete the old parent first.
        parent = new GoToEventParent(guard, nullptr);
    }
    // Hangs the state under the recording parent and returns it with its own type, so a test can
    // call its specific methods. The state must also be constructed with this parent, and tests
    // never delete the returned pointer themselves.
    template <class T> T* Adopt(T* state) {
        EXPECT_TRUE(parent->AddLastSubComp(state));
        return state;
    }
    // Every step is dereferenced without a check, so the name must be one of the actions SetUp
    // created.
    cAIActionMove* ActionAI(const char* name) { return guard->GetActClass()->FindAction(name)->GetAI(); }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only Play: the calling
    // test is marked failed but runs on.
    void Play(const char* action) { ASSERT_TRUE(guard->GetActCtrl()->PlayAction(action, true, 0.0f)) << action; }
    // Starts from the vision point rather than the entity position, so the result lies exactly on
    // the line of sight. Normalizing makes the distance count in world units whatever the length
    // of the view direction.
    V3D Ahead(float distance) const { return ai->GetVisionPoint() + ai->GetViewDirection().Normalized() * distance; }
    sWalkCharControl& Ctrl() { return guard->GetControl(); }
    // Refers into the parent, so it is valid only between Guard and the deletion of that parent.
    std::vector<int>& Events() { return parent->events; }

    cWorld* world = nullptr;
    cWalkCharEntity* guard = nullptr;
    cAIChar* ai = nullptr;
    GoToEventParent* parent = nullptr;
};

TEST_F(AICharStGoToTest, ParameterRecordsRefuseNegativeValuesAndNaN) {
    // NaN compares false with everything, so a check written as "value < 0 means invalid" would
    // let it through. That is why each record gets its own NaN case.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cEntity entity("Target", 0, 0, 0);
    stGoToParams go;
    stLostPathChaseParams chase;
    stOrientEntParams ent;
    stOrientPointParams point;
    stLostPathParams lost;
    // goTo is the expected validity. A distance of -1 is accepted as the request for an automatic
    // radius, yet -2 is refused, and a speed of 0 is still valid.
    struct Case {
        float speed, dist;
        bool goTo;
    } cases[] = {{1, -1, true},  {0, 0, true},     {1, 50, true},  {-1, -1, false},
                 {1, -2, false}, {nan, -1, false}, {1, nan, false}};
    for (const Case& c : cases) {
        go.Set(V3D(), c.speed, false, false, c.dist);
        EXPECT_EQ(go.IsValid(), c.goTo) << c.speed << " " << c.dist;
    }
    // The chase record takes the target first and the speed before the distance.
    chase.Set(&entity, 2.0f, 300.0f, 1);
    // The values 2 and 300 differ, so swapped parameters in Set would be noticed here.
    EXPECT_EQ(chase.fSpeed, 2.0f);
    EXPECT_EQ(chase.fMaxDist, 300.0f);
    EXPECT_EQ(chase.iRecoverMode, 1);
    EXPECT_TRUE(chase.IsValid());
    // The same numbers were valid a moment ago, so the refusal comes from the null target alone.
    chase.Set(nullptr, 2.0f, 300.0f, 1);
    EXPECT_FALSE(chase.IsValid());
    chase.Set(&entity, 2.0f, nan, 0);
    EXPECT_FALSE(chase.IsValid());
    ent.Set(&entity, nan);
    EXPECT_FALSE(ent.IsValid());
    ent.Set(nullptr, 1.0f);
    EXPECT_FALSE(ent.IsValid());
    point.Set(V3D(), false, -0.5f);
    EXPECT_FALSE(point.IsValid());
    lost.Set(V3D(), nan);
    EXPECT_FALSE(lost.IsValid());
}

TEST_F(AICharStGoToTest, TheFactoryMakesTheStatesInItsOrder) {
    Guard();
    stGoToParams go;
    go.Set(V3D(0, 0, -500), 1.0f, false, false, -1.0f);
    stGoToOrientParams goOrient;
    goOrient.Set(V3D(0, 0, -500), V3D(0, 0, -900), 1.0f, false, false);
    stOrientEntParams ent;
    ent.Set(guard, 1.0f);
    // Pairs a requested description with the one the created state reports. "MOV STATE" and
    // "STATE" both end as the static state, a state that needs parameters is not made without
    // them, and the lost-path and orient-point states are not made here even when parameters are
    // passed.
    struct Case {
        const char* desc;
        void* params;
        const char* made; // null: nothing
    } cases[] = {
        {"STATIC STATE", nullptr, "STATIC STATE"},
        {"MOV STATE", nullptr, "STATIC STATE"},
        {"STATE", nullptr, "STATIC STATE"},
        {"GO TO ORIENT CHAR STATE", &goOrient, "GO TO ORIENT CHAR STATE"},
        {"GO TO CHAR STATE", &go, "GO TO CHAR STATE"},
        {"ORIENT ENT CHAR STATE", &ent, "ORIENT ENT CHAR STATE"},
        {"GO TO CHAR STATE", nullptr, nullptr},
        {"LOST PATH CHAR STATE", &go, nullptr},
        {"ORIENT POINT CHAR STATE", &go, nullptr},
        {"CHASE CHAR STATE", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The factory takes the address of the pointer and could change it, so it gets a local
        // copy and c.desc stays intact for the messages.
        const char* desc = c.desc;
        // These states are not added to any parent, so the test deletes them itself through the
        // smart pointer.
        std::unique_ptr<cAIComponent> made(ai->CreateComponent(&desc, c.params));
        if (!c.made) {
            EXPECT_EQ(made, nullptr) << c.desc;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.desc;
        EXPECT_STREQ(made->GetDesc(), c.made);
    }
}

TEST_F(AICharStGoToTest, OrientAndStaticEdgeCases) {
    Guard();
    // A point already faced completes at the first tick.
    stOrientPointParams point;
    // The point lies on the line of sight, so there is no angle left to turn.
    point.Set(Ahead(500.0f), false, 1.0f);
    auto* faced = Adopt(new cAICharStOrientPoint(guard, parent, point));
    ASSERT_TRUE(faced->OnActivate());
    EXPECT_TRUE(faced->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_COMPLETED}));
    EXPECT_EQ(faced->GetStatus(), AI_STATUS_TERMINATE);
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    // Removed so that the next state is the parent's only child. The pointer is not used after
    // this.
    parent->RemoveSubComp(faced);

    // A point high above: faced in the plane only, so it never completes.
    Events().clear();
    point.Set(Ahead(100.0f) + V3D(0, 2000, 0), false, 1.0f);
    auto* high = Adopt(new cAICharStOrientPoint(guard, parent, point));
    ASSERT_TRUE(high->OnActivate());
    EXPECT_TRUE(high->PeriodicTick());
    EXPECT_TRUE(Events().empty());
    // No vertical turn is requested although the point is far above the line of sight: 2000 up
    // against 100 ahead.
    EXPECT_EQ(Ctrl().VRot, 0.0f);
    parent->RemoveSubComp(high);

    // The static state sends STOPPED once, after a displacing action ends.
    Events().clear();
    Play("WalkEnd");
    // The flag makes the running action count as one that still moves the character, which holds
    // STOPPED back until Relax replaces it.
    ActionAI("WalkEnd")->bDisplacement = true;
    auto* still = Adopt(new cAICharStStatic(guard, parent));
    ASSERT_TRUE(still->OnActivate());
    // Set to a non-zero value so that the 0 after the tick proves the state clears it, even while
    // it is still waiting.
    Ctrl().Walk = 0.8f;
    EXPECT_TRUE(still->PeriodicTick());
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    EXPECT_TRUE(Events().empty());
    Play("Relax");
    EXPECT_TRUE(still->PeriodicTick());
    EXPECT_TRUE(still->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_STOPPED}));
    // A new activation reports again.
    ASSERT_TRUE(still->OnActivate());
    EXPECT_TRUE(still->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_STOPPED, EVENT_STOPPED}));
}

TEST_F(AICharStGoToTest, AnOrientEntityStateWhoseTargetIsDeletedReportsItDied) {
    Guard();
    cWalkCharEntity* target = Walker("Target", 0, 0, -400);
    stOrientEntParams params;
    params.Set(target, 2.0f);
    auto* orient = Adopt(new cAICharStOrientEnt(guard, parent, params));
    ASSERT_TRUE(orient->OnActivate());
    EXPECT_TRUE(orient->IsInSight());
    Ctrl().Walk = Ctrl().Str = 0.5f;
    EXPECT_TRUE(orient->PeriodicTick());
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    EXPECT_EQ(Ctrl().Str, 0.0f);
    const char* name = nullptr;
    // The last argument selects reading (false) or writing (true). The objective's name can be
    // read, but the write below is refused.
    EXPECT_TRUE(orient->AccessString("ObjectiveDin", &name, false));
    EXPECT_STREQ(name, "Target");
    EXPECT_FALSE(orient->AccessString("ObjectiveDin", &name, true));
    // The state must not keep a dangling pointer: after the deletion and a world update its target
    // reads as null, and the next tick turns that into an event and a terminated state.
    target->Delete();
    world->Update(0.02f);
    EXPECT_EQ(orient->GetTargetEntity(), nullptr);
    EXPECT_TRUE(orient->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_DIED}));
    EXPECT_EQ(orient->GetStatus(), AI_STATUS_TERMINATE);
}

TEST_F(AICharStGoToTest, ArrivalDistancesAndCompletion) {
    // With -1 the radius comes out as 100 here, so 90 units away arrives and 110 does not. A
    // distance of 0 gives a radius of 0, and even a character standing on the destination never
    // arrives. A displacing action splits arrival in two: reached at once, completed only when the
    // action is over.
    struct Case {
        const char* name;
        float arriveDist;
        float destZ;
        bool displacing; // the action on arrival still moves the character
        std::vector<int> events;
        float radius;
    } cases[] = {
        {"automatic", -1.0f, -90.0f, false, {EVENT_OBJECTIVE_REACHED, EVENT_COMPLETED}, 100.0f},
        {"automatic, too far", -1.0f, -110.0f, false, {}, 100.0f},
        {"zero never arrives", 0.0f, 0.0f, false, {}, 0.0f},
        {"displacing arrival", -1.0f, -50.0f, true, {EVENT_OBJECTIVE_REACHED}, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guard();
        // Done before OnActivate, so the action is already displacing at the first tick.
        if (c.displacing) {
            Play("Walk");
            ActionAI("Walk")->bDisplacement = true;
        }
        stGoToParams params;
        params.Set(V3D(0, 0, c.destZ), 1.0f, false, true, c.arriveDist);
        auto* go = Adopt(new cAICharStGoTo(guard, parent, params));
        ASSERT_TRUE(go->OnActivate());
        // The tree stops ticking a state that terminated.
        for (int i = 0; i < 3 && go->GetStatus() != AI_STATUS_TERMINATE; ++i)
            EXPECT_TRUE(go->PeriodicTick());
        // The world is not updated between the ticks, so the guard keeps its distance and "too
        // far" stays too far.
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(go->m_arrivalRadius, c.radius);
        // Straight: no still time is counted.
        EXPECT_EQ(go->GetStillTime(), 0.0f);
        if (c.displacing) {
            // Without snapping, the character keeps the displacement of its running action after
            // arrival. The snapping case in the placement test turns it off.
            EXPECT_EQ(guard->bCharUseDisp, 1);
            Play("Relax");
            EXPECT_TRUE(go->PeriodicTick());
            EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_REACHED, EVENT_COMPLETED}));
            EXPECT_EQ(go->GetStatus(), AI_STATUS_TERMINATE);
        }
        delete parent;
        parent = nullptr;
        // Each case starts with a new guard at the origin. The parent goes first because it was
        // built on this one, and the update lets the world process the deletion before the next
        // guard is made.
        guard->Delete();
        world->Update(0.02f);
    }
}

// The still time counts while the character itself stands, whatever way it looks.
TEST_F(AICharStGoToTest, TheStillTimeGrowsWhileTheCharacterStands) {
    Guard();
    // A view turned away from the default shows that the count does not depend on where the
    // character looks.
    guard->SetViewAng(V3D(0.1f, 0.5f, 0.0f));
    stGoToParams params;
    // 3000 units against a radius of 100 keeps the state from arriving while the time is counted.
    params.Set(V3D(0, 0, -3000), 1.0f, false, false, 100.0f);
    auto* go = Adopt(new cAICharStGoTo(guard, parent, params));
    ASSERT_TRUE(go->OnActivate());
    for (int i = 0; i < 3; ++i)
        go->PeriodicTick();
    // Compared with a tolerance because 0.1 has no exact binary form and the sum of three steps
    // may be slightly off 0.3.
    EXPECT_NEAR(go->GetStillTime(), 0.3f, 1e-5f);
    // One tick with some speed sets the count back to 0 instead of merely pausing it.
    guard->SetVelocity(V3D(0, 0, -120));
    go->PeriodicTick();
    EXPECT_EQ(go->GetStillTime(), 0.0f);
}

TEST_F(AICharStGoToTest, ThePlacementOnArrivalTakesItsArguments) {
    Guard(0, 0, 0);
    stGoToParams params;
    // Snapping to the destination is on. At 50 units the guard is inside the automatic radius, so
    // the first tick already places it.
    params.Set(V3D(0, 0, -50), 1.0f, true, true, -1.0f);
    auto* go = Adopt(new cAICharStGoTo(guard, parent, params));
    ASSERT_TRUE(go->OnActivate());
    EXPECT_TRUE(go->PeriodicTick());
    // A plain action without length: over 0.1 s, keeping the angles.
    EXPECT_EQ(LastPlacement().count, 1);
    EXPECT_EQ(LastPlacement().point, V3D(0, 0, -50));
    EXPECT_FALSE(LastPlacement().withAngles);
    EXPECT_FLOAT_EQ(LastPlacement().time, 0.1f);
    EXPECT_FLOAT_EQ(guard->GetGhostTime(), 0.1f);
    // The placement moves the character now, so the action's own displacement is switched off.
    EXPECT_EQ(guard->bCharUseDisp, 0);
    EXPECT_TRUE(ai->entityStepped);

    // A displacing action of 0.8 s: its length, angles facing back, ghost 0.25 s.
    delete parent;
    Guard(0, 0, 0);
    Play("Walk");
    // Gives the action a length, which the placement then uses in place of the 0.1 s seen above.
    guard->GetActClass()->FindAction("Walk")->AnmTotalTime = 0.8f;
    ActionAI("Walk")->bDisplacement = true;
    go = Adopt(new cAICharStGoTo(guard, parent, params));
    // Clears any remaining ghost time, so the value checked below comes from this arrival alone.
    guard->ClearGhostTime();
    ASSERT_TRUE(go->OnActivate());
    EXPECT_TRUE(go->PeriodicTick());
    // The record was not reset between the two halves, so the second placement makes the count 2.
    EXPECT_EQ(LastPlacement().count, 2);
    EXPECT_TRUE(LastPlacement().withAngles);
    EXPECT_FLOAT_EQ(LastPlacement().time, 0.8f);
    EXPECT_FLOAT_EQ(guard->GetGhostTime(), 0.25f);
    V3D at, expected;
    guard->GetPosition(&at);
    // The vector runs from the destination back to the guard, (0, 0, 0) minus (0, 0, -50), which
    // is (0, 0, 50). The expected angles therefore face against the direction of travel.
    V3DToAngles(&expected, at - V3D(0, 0, -50));
    EXPECT_EQ(LastPlacement().angles, expected);
    // Every event but OBJECTIVE_REACHED gives the displacement back.
    go->SendEventToParent(EVENT_STOPPED);
    EXPECT_EQ(guard->bCharUseDisp, 1);
}

TEST_F(AICharStGoToTest, ALostAgentRecoversOnlyFromAKnownPosition) {
    Guard();
    stGoToParams params;
    params.Set(V3D(0, 0, -900), 1.0f, false, false, -1.0f);
    // No position where the path was valid: FAILED.
    auto* go = Adopt(new cAICharStGoTo(guard, parent, params));
    ASSERT_TRUE(go->OnActivate());
    // The event is handed in directly, with the state itself as sender, so no real path has to be
    // lost.
    EXPECT_TRUE(go->OnChildEvent(EVENT_LOST_AGENT, go));
    EXPECT_EQ(Events(), std::vector<int>({EVENT_FAILED}));
    EXPECT_EQ(go->GetStatus(), AI_STATUS_FAILED);
    EXPECT_TRUE(go->IsRecovering());

    // With one: a lost-path child walks straight back to it.
    Events().clear();
    // The failure above left the state failed, so its status is set back by hand to use it again.
    go->SetStatus(AI_STATUS_ACTIVE);
    // This slot holds the last position where the path was valid. Filling it is the only
    // difference from the failing case above.
    go->m_spare[0] = V3D(0, 0, 200);
    EXPECT_TRUE(go->OnChildEvent(EVENT_LOST_AGENT, go));
    EXPECT_TRUE(Events().empty());
    // The search goes by description, so the cast also checks the type. Either mismatch gives null
    // and stops the test at the assertion.
    auto* lost = dynamic_cast<cAICharStLostPath*>(go->FindSubComponent("LOST PATH CHAR STATE", true, 15));
    ASSERT_NE(lost, nullptr);
    auto* back = dynamic_cast<cAICharStGoTo*>(lost->FindSubComponent("GO TO CHAR STATE", true, 15));
    ASSERT_NE(back, nullptr);
    stGoToParams backParams;
    back->GetParams(&backParams);
    EXPECT_EQ(backParams.vDest, V3D(0, 0, 200));
    EXPECT_TRUE(backParams.bStraight);
    EXPECT_TRUE(backParams.bSnapToDest);
    // The recovering state waits; the child's success restarts it.
    EXPECT_TRUE(go->PeriodicTick());
    EXPECT_TRUE(go->OnChildEvent(EVENT_COMPLETED, lost));
    EXPECT_FALSE(go->IsRecovering());
    // No path found: OBJECTIVE_NOT_FOUND passes on and the state fails.
    EXPECT_TRUE(go->OnChildEvent(EVENT_OBJECTIVE_NOT_FOUND, go));
    // Only this one event is in the list: the COMPLETED of the lost-path child restarted the state
    // and was not passed on.
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_NOT_FOUND}));
}

TEST_F(AICharStGoToTest, TheLostPathGivesUpAfterFifteenSeconds) {
    Guard();
    stLostPathParams params;
    params.Set(V3D(0, 0, 500), 1.0f);
    auto* lost = Adopt(new cAICharStLostPath(guard, parent, params));
    ASSERT_TRUE(lost->OnActivate());
    // One second per tick from here. Fifteen ticks add up to exactly 15 s, which is still allowed,
    // and the sixteenth passes the limit and fails.
    ai->SetStep(1.0f);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(lost->PeriodicTick());
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(lost->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_FAILED}));
    EXPECT_EQ(lost->GetStatus(), AI_STATUS_FAILED);
    // The go-to child's arrival goes no further; its completion does.
    Events().clear();
    cAIComponent* child = lost->FindSubComponent("GO TO CHAR STATE", true, 15);
    ASSERT_NE(child, nullptr);
    // False means the event was not handled, and it does not reach the parent either: the list
    // below holds COMPLETED alone.
    EXPECT_FALSE(lost->OnChildEvent(EVENT_OBJECTIVE_REACHED, child));
    EXPECT_TRUE(lost->OnChildEvent(EVENT_COMPLETED, child));
    EXPECT_EQ(Events(), std::vector<int>({EVENT_COMPLETED}));
}

TEST_F(AICharStGoToTest, TheLostPathChaseWaitsFollowsAndEnds) {
    Guard();
    cWalkCharEntity* target = Walker("Target", 0, 0, -600);
    // Mode 1 without a graph: the character stands and waits.
    stLostPathChaseParams params;
    params.Set(target, 1.0f, 2000.0f, 1);
    auto* wait = Adopt(new cAICharStLostPathChase(guard, parent, params));
    ASSERT_TRUE(wait->OnActivate());
    // Twenty ticks of 0.1 s make 2 s of waiting without an event or a child.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(wait->PeriodicTick());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(wait->GetGoToChild(), nullptr);
    EXPECT_FALSE(wait->HasSubComponents());
    parent->RemoveSubComp(wait);

    // Mode 0: a go-to child heads for the target while the way is open.
    params.Set(target, 1.0f, 2000.0f, 0);
    auto* follow = Adopt(new cAICharStLostPathChase(guard, parent, params));
    ASSERT_TRUE(follow->OnActivate());
    // Makes the check for an open way due at once, so a single tick is enough to create the child.
    follow->DirectTimer().Trigger();
    EXPECT_TRUE(follow->PeriodicTick());
    cAICharStGoTo* child = follow->GetGoToChild();
    ASSERT_NE(child, nullptr);
    stGoToParams goParams;
    child->GetParams(&goParams);
    EXPECT_EQ(goParams.vDest, V3D(0, 0, -600));
    EXPECT_TRUE(goParams.bStraight);
    // The target moves: the destination follows at the next check.
    target->SetPosition(V3D(100, 0, -600));
    follow->DirectTimer().Trigger();
    // With 10 s left and a step of 0.1 s this timer cannot run out in the next tick, so the new
    // destination has to come from the direct check.
    follow->ModeZeroTimer().SetCountdown(10.0f);
    EXPECT_TRUE(follow->PeriodicTick());
    // The same child is kept: its destination is changed in place instead of a new go-to being
    // made.
    ASSERT_EQ(follow->GetGoToChild(), child);
    child->GetParams(&goParams);
    EXPECT_EQ(goParams.vDest, V3D(100, 0, -600));
    // The child's arrival ends the recovery with COMPLETED.
    EXPECT_TRUE(follow->OnChildEvent(EVENT_OBJECTIVE_REACHED, child));
    EXPECT_EQ(Events(), std::vector<int>({EVENT_COMPLETED}));
    EXPECT_EQ(follow->GetStatus(), AI_STATUS_TERMINATE);

    // A deleted target reads as gone: OBJECTIVE_DIED.
    Events().clear();
    // The arrival terminated the state, so it is made active by hand to test the deleted target on
    // the same object.
    follow->SetStatus(AI_STATUS_ACTIVE);
    target->Delete();
    world->Update(0.02f);
    EXPECT_EQ(follow->GetTargetEntity(), nullptr);
    EXPECT_TRUE(follow->PeriodicTick());
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_DIED}));
}

TEST_F(AICharStGoToTest, GoToOrientRunsAGoToThenAnOrientPointInOneSequence) {
    Guard();
    stGoToOrientParams params;
    params.Set(V3D(0, 0, -500), V3D(300, 0, -500), 1.0f, true, false);
    auto* state = Adopt(new cAICharStGoToOrient(guard, parent, params));
    // The child is found without OnActivate having been called, so the constructor already builds
    // the sequence.
    cAIComponent* go = state->FindSubComponent("GO TO CHAR STATE", true, 15);
    ASSERT_NE(go, nullptr);
    ASSERT_NE(go->GetContainer(), nullptr);
    cAIListDependentComp* sequence = go->GetContainer()->GetSequence();
    EXPECT_EQ(sequence->GetCount(), 2u);
    EXPECT_EQ(sequence->GetFirstComp(), go);
    stGoToParams goParams;
    static_cast<cAICharStGoTo*>(go)->GetParams(&goParams);
    EXPECT_FALSE(goParams.bStraight);
    // The composite's parameters carry no arrival distance, so the go-to gets -1, the automatic
    // radius.
    EXPECT_EQ(goParams.fArriveDist, -1.0f);
    EXPECT_TRUE(goParams.bSnapToDest);
    // Failures of the go-to child end the composite.
    EXPECT_TRUE(state->OnChildEvent(EVENT_OBJECTIVE_NOT_FOUND, go));
    EXPECT_EQ(state->GetStatus(), AI_STATUS_FAILED);
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_NOT_FOUND}));
}

TEST_F(AICharStGoToTest, GoToOrientCallsTheBehaviourHandlersAndTheEndOnlyOnce) {
    // Created before Guard, which hands the name "Guards" to the AI, so the behaviour and its
    // handlers exist by then.
    cAICharBehaviour* behaviour = cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
    ASSERT_NE(behaviour, nullptr);
    // The leading "!" is not part of the registered name, which is plain "TestGoToReached".
    const char* reached = "!TestGoToReached";
    const char* end = "!TestGoToEnd";
    ASSERT_TRUE(behaviour->AccessString("OnGoToObjectiveReachedEvent", &reached, true));
    ASSERT_TRUE(behaviour->AccessString("OnGoToEndEvent", &end, true));
    Guard(0, 0, 0, "Guards");
    stGoToOrientParams params;
    params.Set(V3D(0, 0, -500), V3D(300, 0, -500), 1.0f, false, false);
    auto* state = Adopt(new cAICharStGoToOrient(guard, parent, params));
    cAIComponent* go = state->FindSubComponent("GO TO CHAR STATE", true, 15);
    ASSERT_NE(go, nullptr);
    // An arrival has two effects: the handler is called with the entity's name, and the event
    // still goes on to the parent.
    EXPECT_TRUE(state->OnChildEvent(EVENT_OBJECTIVE_REACHED, go));
    EXPECT_EQ(GoToHandlerCalls(), std::vector<std::string>({"reached:Guard"}));
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_REACHED}));
    stOrientPointParams face;
    face.Set(V3D(300, 0, -500), false, 1.0f);
    // Serves only as the sender of COMPLETED, so it needs neither a parent nor a tick. The
    // composite ends when an orient-point state completes.
    cAICharStOrientPoint orient(guard, nullptr, face);
    // Activating again reopens the state, and the parent is told of each completion, but the end
    // handler runs for the first one only.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(state->OnActivate());
        EXPECT_TRUE(state->OnChildEvent(EVENT_COMPLETED, &orient));
        EXPECT_EQ(state->GetStatus(), AI_STATUS_TERMINATE);
    }
    EXPECT_EQ(GoToHandlerCalls(), std::vector<std::string>({"reached:Guard", "end:Guard"}));
    EXPECT_EQ(Events(), std::vector<int>({EVENT_OBJECTIVE_REACHED, EVENT_COMPLETED, EVENT_COMPLETED}));
}

// A go-to whose chain makes no lost-path state waits without a child.
class NoFactoryGoTo : public cAICharStGoTo {
public:
    using cAICharStGoTo::cAICharStGoTo;
    // Refuses every request, so the go-to cannot obtain a lost-path child even though it has a
    // position to return to.
    cAIComponent* CreateComponent(const char** desc, void* parameters) override {
        (void)desc;
        (void)parameters;
        return nullptr;
    }
};

TEST_F(AICharStGoToTest, ALostPathThatNoFactoryMakesLeavesTheGoToWaiting) {
    Guard();
    stGoToParams params;
    params.Set(V3D(0, 0, -900), 1.0f, false, false, -1.0f);
    auto* go = Adopt(new NoFactoryGoTo(guard, parent, params));
    ASSERT_TRUE(go->OnActivate());
    go->m_spare[0] = V3D(0, 0, 200);
    // Set to full walking so that the 0 below shows the character being stopped when recovery
    // starts.
    Ctrl().Walk = 1.0f;
    EXPECT_TRUE(go->OnChildEvent(EVENT_LOST_AGENT, go));
    EXPECT_TRUE(go->IsRecovering());
    EXPECT_FALSE(go->HasSubComponents());
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    EXPECT_TRUE(go->PeriodicTick());
    EXPECT_TRUE(Events().empty());
    // Unlike a lost agent with no known position, which fails at once, this state stays in
    // recovery without reporting anything.
    EXPECT_NE(go->GetStatus(), AI_STATUS_FAILED);
}

} // namespace
