// The world object: the step and its walks, deletion, activation changes,
// intensive sub-steps, the paused branch, views, clearing, the name table,
// hit sounds and weapon types.
#include "WorldTestUtil.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/ObjEntity.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Sound/SoundSystem.h"
#include "World/EntityList.h"
#include "World/WorldClock.h"
#include "character/WeaponType/WeaponType.h"

#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// This count lives for the whole program, so a test that reads it sets it to zero first.
int g_scheduledCalls = 0;
// The script file argument is ignored: the tests only need to know how often the scheduler called
// in.
void CountScheduled(cAbstractFile*) {
    ++g_scheduledCalls;
}
// Registration happens during static initialisation, before a test can schedule the name. It is
// handed the address of entry, so the entry is kept in an object that lasts as long as the
// program.
struct WorldNatives {
    NativeScriptFuncEntry entry;
    WorldNatives() { RegisterNativeScriptFunc(&entry, "TestScheduled", &CountScheduled); }
} g_worldNatives;

// Reads the active list from its head, which is the order the update walk takes. New entities go
// in at the head, so making A, B, C gives C, B, A.
std::vector<std::string> Order(cWorld* world) {
    std::vector<std::string> names;
    for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity())
        names.push_back(e->GetName());
    return names;
}

TEST_F(WorldTest, DeletionRunsNewestFirstAndTakesEntitiesQueuedMeanwhile) {
    TestEntity* a = Make("A");
    TestEntity* b = Make("B");
    TestEntity* c = Make("C");
    // Late is made last but is not queued by the test body, so its place in the log shows when it
    // was queued, not when it was created.
    TestEntity* late = Make("Late");
    // B's destruction queues Late: it goes in the same phase.
    b->onDestroy = [late](TestEntity*) { late->Delete(); };
    // Delete() only queues here; the destruction happens inside the Update below.
    a->Delete();
    b->Delete();
    c->Delete();
    world->Update(0.02f);
    // The queue is A, B, C and is taken from its newest end: C goes, then B, whose hook adds Late
    // behind A. Late is now the newest, so it goes before A.
    EXPECT_EQ(DestroyLog(), (std::vector<std::string>{"C", "B", "Late", "A"}));
    EXPECT_EQ(world->GetFirstEntity(), nullptr);
    EXPECT_EQ(world->GetFirstInactiveEntity(), nullptr);
}

TEST_F(WorldTest, QueuedEntitiesGetNoFurtherUpdate) {
    TestEntity* victim = Make("Victim");
    TestEntity* killer = Make("Killer");
    // The killer runs first (newest at the head) and queues the victim.
    killer->onUpdate = [victim](TestEntity*) { victim->Delete(); };
    world->Update(0.02f);
    EXPECT_EQ(killer->updates, 1);
    // The victim has been freed by the end of the step, so the check reads the log and not the
    // pointer.
    EXPECT_EQ(DestroyLog(), std::vector<std::string>{"Victim"});
}

TEST_F(WorldTest, ReactivationPutsTheEntityAtTheFront) {
    Make("A");
    TestEntity* b = Make("B");
    Make("C");
    EXPECT_EQ(Order(world), (std::vector<std::string>{"C", "B", "A"}));
    TestEntity* tail = static_cast<TestEntity*>(world->FindEntity("A"));
    // Off and on again within one step leaves A active, but it still counts as a reactivation: C,
    // B, A becomes A, C, B.
    tail->SetActive(false);
    tail->SetActive(true);
    world->Update(0.02f);
    EXPECT_EQ(Order(world), (std::vector<std::string>{"A", "C", "B"}));
    b->SetActive(false);
    world->Update(0.02f);
    // The step that moves an entity to the inactive list also gives it one inactive update.
    EXPECT_EQ(b->inactiveUpdates, 1);
    EXPECT_EQ(world->GetFirstInactiveEntity(), b);
    EXPECT_EQ(Order(world), (std::vector<std::string>{"A", "C"}));
    // The count is taken once B is in the inactive list, so the next step must leave it exactly as
    // it is.
    int updates = b->updates;
    world->Update(0.02f);
    EXPECT_EQ(b->updates, updates);
}

TEST_F(WorldTest, OrderMovesStayWithinTheUpdateOrder) {
    TestEntity* a = Make("A");
    TestEntity* b = Make("B");
    TestEntity* c = Make("C");
    // A is lifted from the tail to just ahead of C, and B keeps its place: C, B, A becomes A, C,
    // B.
    EXPECT_TRUE(a->ProcessBefore(c));
    EXPECT_EQ(Order(world), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_TRUE(c->SetLastProcess());
    EXPECT_EQ(Order(world), (std::vector<std::string>{"A", "B", "C"}));
    // B's reactivation is pending (it is still in the inactive list): nothing moves next to it.
    b->SetActive(false);
    // This step carries out the deactivation, so the SetActive(true) after it finds B in the
    // inactive list and has to wait for the next step.
    world->Update(0.02f);
    b->SetActive(true);
    EXPECT_FALSE(a->ProcessAfter(b));
    EXPECT_FALSE(b->SetFirstProcess());
    world->Update(0.02f);
    // The two refused moves left no trace: B is at the front because of its reactivation, and A
    // and C are still in their earlier order.
    EXPECT_EQ(Order(world), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_TRUE(c->ProcessAfter(b));
    EXPECT_EQ(Order(world), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(WorldTest, IntensiveEntityGetsSubStepsInsteadOfItsUpdate) {
    TestEntity* fast = Make("Fast");
    TestEntity* slow = Make("Slow");
    bool on = true;
    // The last argument chooses writing, so this sets the flag through the property access by
    // name.
    fast->AccessBool("bIntensiveProcess", &on, true);
    world->Update(0.04f);
    // A step of 0.04 is cut into three sub-steps for Fast. They replace its normal update; with
    // both, the count would be 4.
    EXPECT_EQ(fast->updates, 3);
    EXPECT_EQ(slow->updates, 1);
    world->Update(0.04f);
    // The flag set above held for one step, so this one brings a single normal update: 3 + 1 = 4.
    EXPECT_EQ(fast->updates, 4);
    // With the default set as well, the mode outlasts the step: two more steps of three sub-steps
    // take the count from 4 to 10.
    fast->SetDefIntensiveProcess(true);
    fast->SetIntensiveProcess(true);
    world->Update(0.04f);
    world->Update(0.04f);
    EXPECT_EQ(fast->updates, 10);
    // Sub-steps do not push the world clock on by themselves: four steps of 0.04 make 0.16.
    EXPECT_NEAR(world->GetTimer().GetTime(), 0.16f, 1e-5f);
}

// A physics body that counts its physics steps.
class StepBody : public TestEntity {
public:
    using TestEntity::TestEntity;
    // Answering to the physics body type as well as the base types is what gets UpdatePhysics
    // called on this entity by a running step.
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxBodyPhysics || TestEntity::IsTypeHash(hash);
    }
    void UpdatePhysics(float) override { ++physicsSteps; }
    int physicsSteps = 0;
};

// The HUD's menu input runs once per update of a running world, whether or
// not the menu is up.
TEST_F(WorldTest, RunningWorldRunsTheHudInputEveryUpdate) {
    // Static, so that a lambda without captures can reach it. It is reset below because the value
    // would otherwise carry over when the test is repeated in one process.
    static int hudSteps = 0;
    hudSteps = 0;
    // The services are shared beyond this test, so the hook found here is kept and put back at the
    // end.
    bool (*menuUp)() = WorldServices().menuUp;
    WorldServices().menuUp = [] { return false; };
    WorldServices().hudInputStep = [](float) { ++hudSteps; };
    world->Update(0.02f);
    world->Update(0.02f);
    EXPECT_EQ(hudSteps, 2);
    WorldServices().hudInputStep = nullptr;
    WorldServices().menuUp = menuUp;
}

TEST_F(WorldTest, PausedWorldRunsOnlyItsScheduledCallsHudAndKeys) {
    g_scheduledCalls = 0;
    TestEntity* e = Make("Sleeper");
    auto* body = new StepBody("Body");
    // Queued before the pause, so the log can show that a paused step leaves the deletion waiting
    // and the first running step carries it out.
    e->Delete();
    world->GetScheduledFuncs().Add(-1.0f, "!TestScheduled", nullptr, "tag", 0.0f);
    world->GetTimer().Pause();
    static int hudSteps = 0;
    WorldServices().hudInputStep = [](float) { ++hudSteps; };
    // The HUD counter is not reset in this test, so it is compared by difference: two paused
    // updates must add exactly 2.
    const int hud = hudSteps;
    const int physicsSteps = body->physicsSteps;
    world->Update(0.02f);
    EXPECT_EQ(g_scheduledCalls, 0); // due "now" (0) is not below the frozen clock
    // A due time of -1 is below the frozen clock at 0, so this call runs on the next update while
    // the first one still waits. That is why the count becomes 1 and not 2.
    world->GetScheduledFuncs().Add(-1.0f, "!TestScheduled", nullptr, "tag", -1.0f);
    world->Update(0.02f);
    EXPECT_EQ(g_scheduledCalls, 1);
    EXPECT_EQ(hudSteps, hud + 2);
    WorldServices().hudInputStep = nullptr;
    EXPECT_EQ(body->physicsSteps, physicsSteps);
    EXPECT_EQ(e->updates, 0);
    EXPECT_TRUE(DestroyLog().empty());
    // Two updates of 0.02 were asked for, yet the paused clock has not moved.
    EXPECT_EQ(world->GetTimer().GetTime(), 0.0f);
    world->GetTimer().Resume();
    world->Update(0.02f);
    EXPECT_EQ(DestroyLog(), std::vector<std::string>{"Sleeper"});
    EXPECT_EQ(body->physicsSteps, physicsSteps + 1);
}

TEST_F(WorldTest, UpdateWalkSurvivesEntitiesChangingOthers) {
    // Update order (head first): Mover, Deleter, Maker, Sleeper, Victim, Jumper, Last.
    TestEntity* last = Make("Last");
    TestEntity* jumper = Make("Jumper");
    TestEntity* victim = Make("Victim");
    TestEntity* sleeper = Make("Sleeper");
    TestEntity* maker = Make("Maker");
    TestEntity* deleter = Make("Deleter");
    TestEntity* mover = Make("Mover");
    TestEntity* made = nullptr;
    // Moves an entity ahead of the walk, and one behind it.
    mover->onUpdate = [&](TestEntity*) {
        // Jumper goes from ahead of the walk to its very end, and Last from the end to a place the
        // walk has already passed. Both must still get exactly one update: none lost, none
        // doubled.
        jumper->SetLastProcess();
        last->SetFirstProcess();
    };
    // The hook runs again in the second step, when the victim has been freed, so the flag keeps
    // the pointer from being used twice.
    bool deleted = false;
    deleter->onUpdate = [&](TestEntity*) {
        if (!deleted)
            victim->Delete();
        deleted = true;
    };
    int victimUpdates = 0; // the victim is gone after the step
    victim->onUpdate = [&](TestEntity*) { ++victimUpdates; };
    maker->onUpdate = [&](TestEntity*) {
        // One birth is enough: a second Made in the next step would replace the pointer whose
        // count is checked.
        if (!made)
            made = Make("Made");
        sleeper->SetActive(false);
    };
    world->Update(0.02f);
    EXPECT_EQ(mover->updates, 1);
    EXPECT_EQ(deleter->updates, 1);
    EXPECT_EQ(maker->updates, 1);
    EXPECT_EQ(sleeper->updates, 1); // deactivated this step: the move waits for the queue
    EXPECT_EQ(victimUpdates, 0);
    EXPECT_EQ(jumper->updates, 1);
    EXPECT_EQ(last->updates, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->updates, 0); // born during the walk: its turn is the next step
    world->Update(0.02f);
    EXPECT_EQ(made->updates, 1);
    EXPECT_EQ(last->updates, 2);
    // The deactivation has been carried out by now, so Sleeper is out of the walk and its count
    // stays at 1.
    EXPECT_EQ(sleeper->updates, 1);
}

// Later walks follow the order the last one found while it holds; every
// change between or during steps must still give the order as it is now.
TEST_F(WorldTest, LaterWalksTakeTheOrderAsItIsNow) {
    std::vector<std::string> walked;
    std::vector<TestEntity*> all;
    // Makes an entity that writes its name down whenever it is updated, so walked holds the real
    // order of a step. The pointers in all follow creation order: all[0] is E and all[4] is A.
    auto make = [&](const char* name) {
        TestEntity* e = Make(name);
        e->onUpdate = [&walked](TestEntity* self) { walked.push_back(self->GetName()); };
        all.push_back(e);
        return e;
    };
    // Made in reverse, because the newest entity stands at the head: the walk then reads A to E.
    for (const char* name : {"E", "D", "C", "B", "A"})
        make(name);
    auto step = [&]() {
        walked.clear();
        world->Update(0.02f);
        return walked;
    };
    EXPECT_EQ(step(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(step(), Order(world));
    // Changes between steps: each walk is the order the world now has.
    struct Change {
        const char* what;
        std::function<void()> run;
    } changes[] = {
        {"move the last first", [&] { all[0]->SetFirstProcess(); }},
        {"move the first last", [&] { static_cast<TestEntity*>(world->GetFirstEntity())->SetLastProcess(); }},
        {"queue one for deletion", [&] { all[2]->Delete(); }},
        {"destroy one outright", [&] { delete all[3]; }},
        {"deactivate one", [&] { all[1]->SetActive(false); }},
        {"make two",
         [&] {
             make("F");
             make("G");
         }},
        {"reactivate one", [&] { all[1]->SetActive(true); }},
    };
    // The changes build on each other, starting from A B C D E: E A B C D, then A B C D E, A B D
    // E, A D E, A E, G F A E and at last D G F A E. Entries of all that have been destroyed are
    // not used by a later change.
    for (const Change& c : changes) {
        c.run();
        // The walk is stored before the order is read. Queued deletions and activation changes
        // land during the step, so an order read ahead of it could still show the old list.
        const std::vector<std::string> walk = step();
        EXPECT_EQ(walk, Order(world)) << c.what;
        // A second step with nothing changed checks that the order kept from the step before is
        // right too.
        EXPECT_EQ(step(), Order(world)) << c.what;
    }
}

// The same changes made during a walk give the same updates on a later
// walk as on the first.
TEST_F(WorldTest, ChangesDuringALaterWalkActAsOnTheFirst) {
    // With 0 the changes fall into the world's first walk; with 1 and 3 they fall into a walk that
    // has earlier ones to build on.
    for (int warm : {0, 1, 3}) {
        SCOPED_TRACE(warm);
        TestEntity* last = Make("Last");
        TestEntity* jumper = Make("Jumper");
        TestEntity* victim = Make("Victim");
        TestEntity* sleeper = Make("Sleeper");
        TestEntity* maker = Make("Maker");
        // Made just before Mover, so Gone is the very next entity in the walk when Mover destroys
        // it.
        TestEntity* gone = Make("Gone");
        TestEntity* mover = Make("Mover");
        for (int i = 0; i < warm; ++i)
            world->Update(0.02f);
        TestEntity* made = nullptr;
        int victimUpdates = 0; // the victim is gone after the step
        victim->onUpdate = [&](TestEntity*) { ++victimUpdates; };
        mover->onUpdate = [&](TestEntity*) {
            jumper->SetLastProcess();
            last->SetFirstProcess();
            victim->Delete();
            delete gone;
            gone = nullptr;
        };
        maker->onUpdate = [&](TestEntity*) {
            made = Make("Made");
            sleeper->SetActive(false);
        };
        // The warm-up steps have updated these entities equally often, so Mover's count serves as
        // the starting point for the others as well.
        const int before = mover->updates;
        world->Update(0.02f);
        EXPECT_EQ(maker->updates - before, 1);
        EXPECT_EQ(sleeper->updates - before, 1);
        EXPECT_EQ(victimUpdates, 0);
        EXPECT_EQ(jumper->updates - before, 1);
        EXPECT_EQ(last->updates - before, 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->updates, 0);
        // The hooks must not run again: Mover's would call Delete() on a victim that has been
        // freed, and Maker's would make a second entity.
        mover->onUpdate = nullptr;
        maker->onUpdate = nullptr;
        world->Update(0.02f);
        EXPECT_EQ(made->updates, 1);
        EXPECT_EQ(last->updates - before, 2);
        // From Mover, Gone, Maker, Sleeper, Victim, Jumper, Last the moves put Last in front and
        // Jumper at the end. Gone, Victim and Sleeper leave the list, and Made joins at the head.
        EXPECT_EQ(Order(world), (std::vector<std::string>{"Made", "Last", "Mover", "Maker", "Jumper"}));
        // Both the fixture's pointer and the current world are replaced, so a round starts without
        // the entities and walks of the one before, and the fixture is left with a live world at
        // the end.
        delete world;
        world = new cWorld;
        SetWorld(world);
    }
}

TEST_F(WorldTest, EntitiesDestroyedOrSubSteppedDuringTheWalks) {
    // Made before First, so Second comes right after it in the walk and is the next entity due
    // when it is destroyed.
    TestEntity* second = Make("Second");
    TestEntity* first = Make("First");
    // Destroyed outright (not through the world) by the entity before it in the walk.
    first->onUpdate = [&](TestEntity*) {
        delete second;
        second = nullptr;
    };
    TestEntity* fast = Make("Fast");
    TestEntity* fastVictim = Make("FastVictim");
    fast->SetIntensiveProcess(true);
    fastVictim->SetIntensiveProcess(true);
    // This hook runs once per sub-step, three times in all. Clearing the pointer turns the later
    // deletes into deletes of null, which do nothing.
    fast->onUpdate = [&](TestEntity*) {
        delete fastVictim;
        fastVictim = nullptr;
    };
    world->Update(0.04f);
    EXPECT_EQ(first->updates, 1);
    // Destroying another intensive entity in the middle of the sub-steps must not cost Fast any of
    // its own.
    EXPECT_EQ(fast->updates, 3);
    EXPECT_EQ(world->FindEntity("Second"), nullptr);
    EXPECT_EQ(Order(world), (std::vector<std::string>{"Fast", "First"}));
}

TEST_F(WorldTest, InactiveEntitiesAskingForUpdatesGetThemEveryStep) {
    TestEntity* watcher = Make("Watcher");
    TestEntity* idle = Make("Idle");
    idle->SetActive(false);
    watcher->SetActive(false);
    // Carries out both deactivations and gives both entities their first inactive update. Idle
    // gets no more after this one.
    world->Update(0.02f);
    watcher->SetUpdateWhenInactive();
    EXPECT_EQ(world->GetFirstInactiveEntity(), watcher);
    world->Update(0.02f);
    world->Update(0.02f);
    EXPECT_EQ(watcher->inactiveUpdates, 3); // once on becoming inactive, then every step
    EXPECT_EQ(idle->inactiveUpdates, 1);
}

TEST_F(WorldTest, CamerasPerView) {
    cEntity* cam = world->CreateEntity("MainCam", 1, 2, 3, EntityTypeHash("Cam"));
    Make("NotACam");
    // The result tells the failures apart: 1 for a view index out of range, 2 for a name that
    // belongs to no camera, whether the entity is of another kind or does not exist, and 0 for
    // success.
    EXPECT_EQ(world->SetCamera(4, "MainCam"), 1);
    EXPECT_EQ(world->SetCamera(-1, "MainCam"), 1);
    EXPECT_EQ(world->SetCamera(0, "NotACam"), 2);
    EXPECT_EQ(world->SetCamera(0, "Nobody"), 2);
    EXPECT_STREQ(world->GetCameraName(0), "");
    EXPECT_EQ(world->SetCamera(0, "MainCam"), 0);
    EXPECT_STREQ(world->GetCameraName(0), "MainCam");
    EXPECT_STREQ(world->GetCameraName(-1), "");
    EXPECT_STREQ(world->GetCameraName(4), "");
    // The link runs both ways: the view knows the camera's name and the camera knows its view.
    // View 0 also supplies the active camera for rendering.
    EXPECT_EQ(static_cast<cCamControl*>(cam)->GetViewIndex(), 0);
    EXPECT_EQ(GetActiveCamera(), static_cast<cCamControl*>(cam)->GetCamera());
    EXPECT_EQ(world->GetCurrentViewPosition(), V3D(1, 2, 3));
    // The point is 2 away from the camera along z, and the distance is left squared: 4.
    EXPECT_FLOAT_EQ(world->DistSqToNearestView(V3D(1, 2, 5)), 4.0f);
    EXPECT_EQ(world->SetCamera(0, ""), 0);
    // A camera that has lost its view reports -1, so it cannot be taken for the camera of view 0.
    EXPECT_EQ(static_cast<cCamControl*>(cam)->GetViewIndex(), -1);
    EXPECT_EQ(GetActiveCamera(), nullptr);
    // With no camera in a view the distance is huge rather than zero, so a point does not count as
    // near a view that is not there.
    EXPECT_EQ(world->DistSqToNearestView(V3D()), 3.4028235e38f);
}

TEST_F(WorldTest, ListenersFollowTheViewCamera) {
    SoundSystemInit();
    cEntity* cam = world->CreateEntity("Ear", 0, 0, 0, EntityTypeHash("Cam"));
    world->SetCamera(1, "Ear");
    cam->SetPosition(V3D(2, 0, 0));
    world->Update(0.5f);
    EXPECT_EQ(GetSoundSys()->GetListener(1).position, V3D(2, 0, 0));
    // The listener's velocity comes from its movement over the step: 2 units in 0.5 seconds make
    // 4.
    EXPECT_EQ(GetSoundSys()->GetListener(1).velocity, V3D(4, 0, 0));
    // A follow camera with a target puts the listener on the target.
    cEntity* follow = world->CreateEntity("Follow", 0, 0, 0, EntityTypeHash("FCam"));
    cEntity* hero = Make("Hero", 7, 8, 9);
    static_cast<cFollowCamEntity*>(follow)->SetTarget(hero);
    world->SetCamera(2, "Follow");
    world->Update(0.5f);
    EXPECT_EQ(GetSoundSys()->GetListener(2).position, V3D(7, 8, 9));
    // The listener moves with the target's velocity, not its view angles.
    cObjEntity* runner = static_cast<cObjEntity*>(world->CreateEntity("Runner", 7, 8, 9, EntityType::Obj));
    runner->SetAngles(V3D(0.2f, 1.0f, 0.0f));
    runner->SetVelocity(V3D(0, 0, 30));
    cEntity* chaser = world->CreateEntity("Chaser", 0, 0, 0, EntityTypeHash("FCam"));
    static_cast<cFollowCamEntity*>(chaser)->SetTarget(runner);
    world->SetCamera(3, "Chaser");
    world->Update(0.5f);
    // The runner's velocity is read after the step, as the step may change it. The check below it
    // rules out a match of two zero vectors.
    EXPECT_EQ(GetSoundSys()->GetListener(3).velocity, runner->GetVelocity());
    EXPECT_NE(runner->GetVelocity(), V3D());
    // Linked to a model's camera node the camera is no longer the target's ear.
    cObjEntity* rig = static_cast<cObjEntity*>(world->CreateEntity("Rig", 0, 0, 0, EntityType::Obj));
    RegisterMemoryModel("Models/Test/EarRig.m3d", {{"DC_Root", M4D()}});
    rig->LoadModel("Models/Test/EarRig.m3d", 1, 1, 1, 1, 0);
    ASSERT_TRUE(static_cast<cFollowCamEntity*>(follow)->LinkToEntity("Rig"));
    world->Update(0.5f);
    // Hero still stands at 7, 8, 9, so a listener at the origin shows that the link now outweighs
    // the target.
    EXPECT_EQ(GetSoundSys()->GetListener(2).position, V3D(0, 0, 0));
    SoundSystemShutdown();
}

TEST_F(WorldTest, ClearAllEmptiesTheWorldAndRefusesNewEntities) {
    TestEntity* a = Make("A");
    TestEntity* b = Make("B");
    // B is moved to the inactive list first, so that the clearing has an entity to destroy in both
    // lists.
    b->SetActive(false);
    world->Update(0.02f);
    // A start value that is not null: if the hook did not run, or the creation went through, the
    // null check below would fail.
    cEntity* refused = reinterpret_cast<cEntity*>(1);
    a->onDestroy = [&](TestEntity*) { refused = world->CreateEntity("Again", 0, 0, 0, EntityType::Entity); };
    // An entity made by hand during the clearing goes as well.
    b->onDestroy = [&](TestEntity*) { Make("Stray"); };
    world->CreateEntityList("Team");
    world->ClearAll();
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(CountLines("WARNING : CreateEntity 'Again' refused while the world clears"), 1);
    EXPECT_EQ(world->GetFirstEntity(), nullptr);
    EXPECT_EQ(world->GetFirstInactiveEntity(), nullptr);
    EXPECT_EQ(world->FindEntity("Stray"), nullptr);
    EXPECT_EQ(world->GetEntityList("Team"), nullptr);
    EXPECT_FALSE(world->IsClearing());
    // The refusal lasts only as long as the clearing; the same world takes new entities
    // afterwards.
    EXPECT_NE(world->CreateEntity("After", 0, 0, 0, EntityType::Entity), nullptr);
}

TEST_F(WorldTest, NameTableConfirmsTheName) {
    // Two names with the same 32-bit hash.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    // Tries n0, n1 and so on until two names share a hash. If the hash spreads evenly over 32
    // bits, that takes some tens of thousands of names, so the loop ends quickly.
    for (int i = 0; second.empty(); ++i) {
        std::string name = "n" + std::to_string(i);
        auto it = seen.emplace(EntityTypeHash(name.c_str()), name);
        // A failed emplace returns the entry already there, which holds the earlier name with the
        // same hash.
        if (!it.second) {
            first = it.first->second;
            second = name;
        }
    }
    cEntity* e = Make(first.c_str());
    EXPECT_EQ(world->FindEntity(first.c_str()), e);
    // The lookup lands on the first name's hash, so comparing hashes alone would return the wrong
    // entity.
    EXPECT_EQ(world->FindEntity(second.c_str()), nullptr);
    EXPECT_EQ(world->FindEntity(""), nullptr);
    // Destroyed outside the world's deletion: the entry goes with it.
    delete e;
    EXPECT_EQ(world->FindEntity(first.c_str()), nullptr);
    cEntity* again = Make(first.c_str());
    EXPECT_STREQ(again->GetName(), first.c_str());
}

TEST_F(WorldTest, HitSoundsCycleVariantsAndSkipRecordsWithoutAny) {
    SoundSystemInit();
    CreateSurfaceTable();
    // the world plays a surface's weapon hit of the kind
    cSurfaceHitData& hit = GetSurfaceData(3)->weaponHits.items[1];
    // A record with zero variants must return before the sound system is asked for anything, so
    // the request count stays at 0.
    hit.nsnd = 0;
    world->PlayHitSoundAt(1, 3, V3D(1, 1, 1));
    EXPECT_EQ(GetSoundSys()->GetPlayRequests(), 0);
    hit.file = "Hit_Stone";
    hit.nsnd = 2;
    // Equal lower and upper bounds leave no room for a random pick, so volume and pitch can be
    // checked exactly.
    hit.minvol = hit.maxvol = 0.5f;
    hit.minpitch = hit.maxpitch = 12.0f;
    world->PlayHitSoundAt(1, 3, V3D(1, 1, 1));
    // The key is the file name followed by the variant's number, counted from 1.
    EXPECT_EQ(std::string(GetSoundSys()->GetLastPlayKey()), "Hit_Stone1");
    // Pitch is given in semitones and played as a ratio: 12 semitones are one octave, a factor of
    // 2.
    EXPECT_FLOAT_EQ(GetSoundSys()->GetLastPlayParams().pitch, 2.0f);
    EXPECT_FLOAT_EQ(GetSoundSys()->GetLastPlayParams().volume, 0.5f);
    world->PlayHitSoundAt(1, 3, V3D(1, 1, 1));
    world->PlayHitSoundAt(1, 3, V3D(1, 1, 1));
    // With two variants the three plays use 1, 2 and 1 again. A count that ran on would ask for a
    // third sample that the record does not have.
    EXPECT_EQ(std::string(GetSoundSys()->GetLastPlayKey()), "Hit_Stone1");
    EXPECT_EQ(GetSoundSys()->GetPlayRequests(), 3);
    DestroySurfaceTable();
    SoundSystemShutdown();
}

// A hittable character whose ragdoll part was the last body hit sounds as
// that part: its surface, its place.
TEST_F(WorldTest, HitSoundOnACharacterStruckInItsRagdollPlaysThePart) {
    class Surfaced : public TestEntity {
    public:
        // The x position differs per entity, so the place of a sound tells which of them it was
        // played for.
        Surfaced(const char* name, int surface, float x) : TestEntity(name, x, 0, 0), surface(surface) {}
        bool IsHittable() const override { return true; }
        int GetSurfaceType() const override { return surface; }
        int surface;
    };
    SoundSystemInit();
    CreateSurfaceTable();
    for (int s : {3, 4}) {
        cSurfaceHitData& hit = GetSurfaceData(s)->weaponHits.items[1];
        hit.file = s == 3 ? "Hit_Flesh" : "Hit_Armour";
        // A single variant keeps the number in the key at 1, so the sample name depends on the
        // surface alone.
        hit.nsnd = 1;
    }
    Surfaced* character = new Surfaced("Knight", 3, 0);
    Surfaced* part = new Surfaced("Knight_Arm", 4, 50);
    // The crate has the same surface as the arm but is not in the ragdoll's parts. It shows that
    // belonging to the struck character decides, not merely being the last body hit.
    Surfaced* stranger = new Surfaced("Crate", 4, 90);
    cActCtrl ctrl;
    ctrl.ragdoll.owner = character;
    ctrl.ragdoll.parts.push_back(part);
    SetEntityActCtrl(character, &ctrl);
    struct Case {
        cEntity* lastBody;
        const char* sample;
        float x;
    } cases[] = {{nullptr, "Hit_Flesh1", 0}, {stranger, "Hit_Flesh1", 0}, {part, "Hit_Armour1", 50}};
    for (const Case& c : cases) {
        // Drops the reference from the case before, so the null case really runs without a last
        // body.
        world->GetLastHitBody().Reset();
        if (c.lastBody)
            c.lastBody->AttachRef(&world->GetLastHitBody());
        world->PlayHitSoundOnEntity(character, 1);
        EXPECT_EQ(std::string(GetSoundSys()->GetLastPlayKey()), c.sample);
        EXPECT_FLOAT_EQ(GetSoundSys()->GetLastPlayParams().position.x, c.x);
    }
    world->GetLastHitBody().Reset();
    // The controller is a local of this test, so the character must let go of it before it goes
    // out of scope.
    SetEntityActCtrl(character, nullptr);
    DestroySurfaceTable();
    SoundSystemShutdown();
}

TEST_F(WorldTest, WeaponTypeTable) {
    EXPECT_TRUE(world->SetWeaponTypeCount(3));
    ASSERT_NE(world->GetWeaponType(2), nullptr);
    int idx = -1;
    world->GetWeaponType(2)->AccessInt("idxAmmo", &idx, false);
    // A new weapon type starts with its own index in the table as its ammo index.
    EXPECT_EQ(idx, 2);
    EXPECT_EQ(world->GetWeaponType(3), nullptr);
    EXPECT_EQ(world->GetWeaponType(-1), nullptr);
    // A count that cannot be met is refused as a whole: the table keeps its three entries instead
    // of being lost or partly resized.
    EXPECT_FALSE(world->SetWeaponTypeCount(INT_MAX));
    EXPECT_EQ(world->GetWeaponTypeCount(), 3);
    EXPECT_TRUE(world->SetWeaponTypeCount(0));
    EXPECT_EQ(world->GetWeaponType(0), nullptr);
}

TEST_F(WorldTest, NamedListsAndTheLastHitRecords) {
    cEntityList* first = world->CreateEntityList("Team");
    cEntityList* second = world->CreateEntityList("Team");
    // A second list under a taken name is still created, but the name keeps leading to the first
    // one and the clash is logged.
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(world->GetEntityList("Team"), first);
    EXPECT_EQ(CountLines("CHashTable3: Symbol already defined: 'Team'"), 1);

    V3D position, normal;
    const char* name = nullptr;
    int surface = -1, flag = -1;
    // The result names the source of the answer: 0 for no hit, 1 for the map, 2 for an entity.
    EXPECT_EQ(world->GetLastWeaponHitInfo(&position, &normal, &name, &surface, &flag), 0);
    sMapHitRecord& map = world->GetLastMapHit();
    map.position = V3D(1, 2, 3);
    // The first three components of the plane are the normal that comes back below; the fourth is
    // left out of it.
    map.plane = V4D(0, 1, 0, 5);
    map.surface = 7;
    map.flags = 2;
    EXPECT_EQ(world->GetLastWeaponHitInfo(&position, &normal, &name, &surface, &flag), 1);
    EXPECT_EQ(normal, V3D(0, 1, 0));
    EXPECT_EQ(surface, 7);
    // The flag comes back as 1 although the record holds 2, so it is a yes or no answer and not
    // the raw flags.
    EXPECT_EQ(flag, 1);
    cEntity* body = Make("Crate");
    body->AttachRef(&world->GetLastHitBody());
    world->SetLastWeaponHit(V3D(4, 5, 6), V3D(1, 0, 0));
    // The map record is still filled in, so this also shows that a hit on an entity takes
    // precedence over it.
    EXPECT_EQ(world->GetLastWeaponHitInfo(&position, &normal, &name, &surface, &flag), 2);
    EXPECT_EQ(position, V3D(4, 5, 6));
    EXPECT_STREQ(name, "Crate");
}

TEST_F(WorldTest, WorldOwnsTheClockAndTheScheduledCalls) {
    world->Update(0.25f);
    EXPECT_EQ(GetWorldTimer(), &world->GetTimer());
    EXPECT_FLOAT_EQ(GetWorldTime(), 0.25f);
    EXPECT_EQ(&GetWorldScheduledFuncs(), &world->GetScheduledFuncs());
    cWorld* mine = world;
    // The free functions go through the current world. Without one, GetWorldTimer() must not hand
    // out this world's clock, and the world is set again afterwards for the fixture.
    SetWorld(nullptr);
    EXPECT_NE(GetWorldTimer(), &mine->GetTimer());
    SetWorld(mine);
}

// The network list against the walk it mirrors: the active entities with
// network names, in update order, each with the number behind its prefix.
std::vector<std::string> NetWalk(const cWorld* w, bool fromList) {
    std::vector<std::string> out;
    if (fromList) {
        for (cEntity* e = w->GetFirstNetEntity(); e; e = e->GetNextNetEntity())
            out.push_back(std::string(e->GetName()) + "=" + std::to_string(e->GetNetNumber()));
        return out;
    }
    for (cEntity* e = w->GetFirstEntity(); e; e = e->GetNextEntity()) {
        const std::string name = e->GetName();
        // The name must be longer than the prefix, so plain "net" is no network name while "netx"
        // is one.
        if (name.size() > 3 && name.compare(0, 3, "net") == 0)
            out.push_back(name + "=" + std::to_string(e->GetNetNumber()));
    }
    return out;
}

TEST_F(WorldTest, TheNetworkListFollowsTheUpdateOrderAndTheNames) {
    TestEntity* a = Make("net1");
    TestEntity* crate = Make("Crate");
    TestEntity* b = Make("net600");
    Make("net");
    Make("netx");
    Make("net99999999999"); // past the int range: a network name without a number
    TestEntity* c = Make("net07");
    // Newest first, as in the update order. A rest that is no number, or one too large for an int,
    // gives -1, and the leading zero of "net07" is dropped.
    EXPECT_EQ(NetWalk(world, true),
              (std::vector<std::string>{"net07=7", "net99999999999=-1", "netx=-1", "net600=600", "net1=1"}));
    uint32_t stamp = cWorld::GetNetListStamp();
    // The steps share one world and their order matters: the crate has to be "net5" before its
    // later moves can touch the network list, and a and c are not used again once destroyed.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"renamed in", [&] { crate->Rename("net5"); }},
        {"renamed out", [&] { b->Rename("Box"); }},
        {"renamed to a taken network name", [&] { b->Rename("net5"); }},
        {"first", [&] { a->SetFirstProcess(); }},
        {"last", [&] { c->SetLastProcess(); }},
        {"after", [&] { a->ProcessAfter(crate); }},
        {"before", [&] { c->ProcessBefore(a); }},
        {"inactive",
         [&] {
             crate->SetActive(false);
             // SetActive() only queues the change; without the step the list and the stamp would
             // still be the old ones.
             world->Update(0.02f);
         }},
        {"active",
         [&] {
             crate->SetActive(true);
             world->Update(0.02f);
         }},
        {"deleted",
         [&] {
             a->Delete();
             world->Update(0.02f);
         }},
        {"destroyed directly", [&] { delete c; }},
        {"made", [&] { Make("net8"); }},
    };
    for (const auto& step : steps) {
        step.second();
        EXPECT_EQ(NetWalk(world, true), NetWalk(world, false)) << step.first;
        // The stamp is compared with the one from the step before, so a single change that fails
        // to move it shows up under its own label.
        EXPECT_NE(cWorld::GetNetListStamp(), stamp) << step.first;
        stamp = cWorld::GetNetListStamp();
    }
    // Entities without network names leave the stamp alone.
    Make("Barrel")->SetFirstProcess();
    EXPECT_EQ(cWorld::GetNetListStamp(), stamp);
    world->ClearAll();
    EXPECT_EQ(world->GetFirstNetEntity(), nullptr);
    // Emptying the list counts as a change too, so a reader that compares stamps notices that its
    // entities are gone.
    EXPECT_NE(cWorld::GetNetListStamp(), stamp);
}

} // namespace
