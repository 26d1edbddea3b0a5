// The smart-object manager: lists and activation, dropping with deferred
// deletion, the four searches and their bounds, the place tests, graph
// support points, the collision checks and the level reset.
#include "SmartObjectTestUtil.h"

#include "AI/AIMapValidator.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/LevelAIObjects.h"
#include "platform/window/MessageBox.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

// Exercises the smart-object manager through its whole cycle: objects are created, activated,
// searched for, dropped and finally removed by an update. Searches work on active objects, so most
// tests activate an object after giving it data. Dropping only marks an object, and Update does
// the deletion, which is why many checks come in pairs around an Update call. Geometry and
// collision answers come from hooks, which lets a test place walls and ceilings by number. The
// last tests cover the handover to a character's state and the service pointers through which the
// world reaches the manager.
class ManagerTest : public SmartWorldTest {};

TEST_F(ManagerTest, ActivationDeactivationAndDoubleDrop) {
    CSmartObject* a = Object("A");
    CSmartObject* b = Object("B");
    M().ActivateSmartObject("A");
    // A repeated activation must not add a second entry, and an unknown name below must change
    // nothing. The list keeps the order of activation.
    M().ActivateSmartObject("A");
    M().Activate(b);
    M().ActivateSmartObject("Nobody");
    EXPECT_EQ(M().GetActive(), (std::vector<CSmartObject*>{a, b}));

    // Three ways of deactivating.
    M().DeActivateSmartObject("A");
    EXPECT_TRUE(a->bActivated) << "by name the flag stays";
    // Removal by pointer clears the flag, unlike removal by name, and leaves the object in
    // existence, since it is activated again by name below.
    M().RemoveSmartObject(b);
    EXPECT_FALSE(b->bActivated);
    M().ActivateSmartObject("A");
    M().ActivateSmartObject("B");
    M().DeActivateSmartObjects();
    EXPECT_TRUE(M().GetActive().empty());
    EXPECT_FALSE(a->bActivated);
    EXPECT_FALSE(b->bActivated);

    M().Activate(a);
    M().DropSmartObject(a);
    // The second drop finds the object already waiting for deletion, so the list still holds one
    // entry. Two entries would mean deleting the same object twice.
    M().DropSmartObjectByName("A");
    EXPECT_EQ(M().GetDropped().size(), 1u);
    EXPECT_EQ(M().FindSmartObject("A"), a) << "findable until the update";
    EXPECT_EQ(M().GetActive().size(), 1u);
    // The actual deletion: the object leaves the name lookup, the active list and the full list
    // together.
    M().Update(0.1f);
    EXPECT_EQ(M().FindSmartObject("A"), nullptr);
    EXPECT_TRUE(M().GetActive().empty());
    EXPECT_EQ(M().GetAll(), std::vector<CSmartObject*>{b});
}

// The stored types are lower case while the calls use capitals, so a match depends on the argument
// being lowered. Deletion by type is deferred like a drop and needs the update.
TEST_F(ManagerTest, TypesAreLoweredForActivationAndDeletion) {
    CSmartObject* a = Object("A", "barrel");
    Object("B", "crate");
    CSmartObject* c = Object("C", "barrel");
    M().ActivateSmartObjectsOfType("BARREL");
    EXPECT_EQ(M().GetActive(), (std::vector<CSmartObject*>{a, c}));
    M().DeleteSmartObjectsOfType("Barrel");
    M().Update(0.1f);
    ASSERT_EQ(M().GetAll().size(), 1u);
    EXPECT_EQ(M().GetAll()[0]->Name, "B");
}

TEST_F(ManagerTest, SearchBoundsOwnersAndTies) {
    // The guard stands at the origin, so the x of each piece of data is its distance.
    cAI* guard = Enemy("Guard", V3D(0, 0, 0));
    struct Case {
        float distance;
        bool inclusive, exclusive;
    };
    // min 100, max 500: only FindSmartDataForEnemy takes the bounds themselves.
    for (const Case& c : {Case{100, true, false}, Case{500, true, false}, Case{300, true, true},
                          Case{99, false, false}, Case{501, false, false}}) {
        SCOPED_TRACE(c.distance);
        CSmartObject* o = Object("O", "crate");
        Data(o, V3D(c.distance, 0, 0));
        M().Activate(o);
        // At exactly 100 or 500 only this search returns the data; the other three need a distance
        // strictly between the bounds. At 300 all four find it, and at 99 or 501 none does.
        EXPECT_EQ(M().FindSmartDataForEnemy(guard, 100, 500, false) != nullptr, c.inclusive);
        EXPECT_EQ(M().FindBestSmartObjectDataIgnoringOwner(guard, 100, 500) != nullptr, c.exclusive);
        EXPECT_EQ(M().FindNearestSmartData(guard, "CRATE", 100, 500, false, false) != nullptr, c.exclusive);
        EXPECT_EQ(M().FindRandomSmartData(guard, "crate", 100, 500, false, false) != nullptr, c.exclusive);
        M().DropSmartObject(o);
        // Deletes the dropped object before the next round creates another with the same name;
        // otherwise the owner-blind search could still find the old one.
        M().Update(0);
    }

    // Equal distances: the earlier active object wins; owned objects only for the owner-blind search.
    CSmartObject* first = Object("First", "crate");
    // Both pieces of data are 200 units from the guard, on opposite sides, so only the order of
    // activation can decide between them.
    CSmartData* d1 = Data(first, V3D(200, 0, 0));
    CSmartObject* second = Object("Second", "crate");
    CSmartData* d2 = Data(second, V3D(-200, 0, 0));
    M().Activate(first);
    M().Activate(second);
    EXPECT_EQ(M().FindSmartDataForEnemy(guard, 0, 1000, false), d1);
    EXPECT_EQ(M().FindNearestSmartData(guard, "crate", 0, 1000, false, false), d1);
    // An owner hides the first object from the enemy search, which falls back to the second, while
    // the owner-blind search keeps returning the first.
    first->SetOwner(Obj("Holder"));
    EXPECT_EQ(M().FindSmartDataForEnemy(guard, 0, 1000, false), d2);
    EXPECT_EQ(M().FindBestSmartObjectDataIgnoringOwner(guard, 0, 1000), d1);
    // Being picked is a separate condition from being owned, and it excludes the object from the
    // owner-blind search too.
    first->SetPicked(true);
    EXPECT_EQ(M().FindBestSmartObjectDataIgnoringOwner(guard, 0, 1000), d2);
    // No update follows, so the object still exists. The enemy search now has nothing left: the
    // first object is owned and the second is dropped.
    M().DropSmartObject(second);
    EXPECT_EQ(M().FindSmartDataForEnemy(guard, 0, 1000, false), nullptr) << "dropped objects are skipped";
    EXPECT_EQ(M().FindBestSmartObjectDataIgnoringOwner(guard, 0, 1000), d2) << "except by the owner-blind search";
}

TEST_F(ManagerTest, OccupiedAndNearPlayerSkips) {
    cAI* guard = Enemy("Guard", V3D(0, 0, 0));
    CSmartObject* o = Object("O", "crate");
    Data(o, V3D(400, 0, 0));
    M().Activate(o);
    // An enemy standing on the data occupies it (1.5 × its radius).
    cAI* sitter = Enemy("Sitter", V3D(410, 0, 0));
    double radius = 20;
    // Writes the radius, as the last argument is true. With 20 the occupied distance is 30 around
    // x = 410: 439 is 29 away and counts, 441 is 31 away and does not.
    ASSERT_TRUE(sitter->GetEntity()->AccessFloat("VRadius", &radius, true));
    EXPECT_TRUE(CSmartObjectManager::IsSmartDataOccupied(V3D(400, 0, 0)));
    EXPECT_TRUE(CSmartObjectManager::IsSmartDataOccupied(V3D(439, 0, 0)));
    EXPECT_FALSE(CSmartObjectManager::IsSmartDataOccupied(V3D(441, 0, 0))) << "beyond 1.5 x its radius";
    // The last argument asks for occupied data to be skipped; the same search without it succeeds.
    EXPECT_EQ(M().FindSmartDataForEnemy(guard, 0, 1000, true), nullptr);
    EXPECT_NE(M().FindSmartDataForEnemy(guard, 0, 1000, false), nullptr);
    // Also clears the way for the player checks below, where the sitter must no longer occupy the
    // data.
    static_cast<cWithLifeEntity*>(world->FindEntity("Sitter"))->SetLife(0);
    EXPECT_FALSE(CSmartObjectManager::IsSmartDataOccupied(V3D(400, 0, 0))) << "the dead occupy nothing";

    EXPECT_FALSE(CSmartObjectManager::IsPlayerNearPoint(V3D(400, 0, 0))) << "no player";
    // Placed 300 units away along z, so the limit itself counts as near. Moving the tested point
    // to z = -1 makes it 301 and the answer false.
    Obj("Kestrel", V3D(400, 0, 300));
    EXPECT_TRUE(CSmartObjectManager::IsPlayerNearPoint(V3D(400, 0, 0))) << "exactly 300 units";
    EXPECT_FALSE(CSmartObjectManager::IsPlayerNearPoint(V3D(400, 0, -1)));
    // The last argument turns on the skip for data near the player, and it alone separates this
    // call from the next.
    EXPECT_EQ(M().FindNearestSmartData(guard, "crate", 0, 1000, false, true), nullptr);
    EXPECT_NE(M().FindNearestSmartData(guard, "crate", 0, 1000, false, false), nullptr);
}

// Level geometry of the place tests: a ceiling at a height and a wall at x.
float g_ceiling = 1e9f, g_wallX = 1e9f, g_floor = 0.0f;
// Stands in for the level's line test with three axis-aligned planes. A product of zero or less
// means that the ends lie on different sides or touch the plane, and the inequality leaves out
// lines parallel to it. Planes are tried in a fixed order, and the first one crossed is reported
// even if another is nearer. The hit keeps the start's other two coordinates, which is exact for
// lines perpendicular to the plane.
bool Level(const V3D& a, const V3D& b, V3D* point, sWorldLineHit*, unsigned) {
    if ((a.y - g_ceiling) * (b.y - g_ceiling) <= 0.0f && a.y != b.y) {
        *point = V3D(a.x, g_ceiling, a.z);
        return true;
    }
    if ((a.x - g_wallX) * (b.x - g_wallX) <= 0.0f && a.x != b.x) {
        *point = V3D(g_wallX, a.y, a.z);
        return true;
    }
    if ((a.y - g_floor) * (b.y - g_floor) <= 0.0f && a.y != b.y) {
        *point = V3D(a.x, g_floor, a.z);
        return true;
    }
    *point = b;
    // Without a hit the point is the end of the line, so a caller can read it either way.
    return false;
}

TEST_F(ManagerTest, SecurePlaceRefusesLowCeilingsAndNearWalls) {
    SetWorldLine3DTestHook(&Level);
    struct Case {
        float ceiling, wallX, pointY;
        bool secure;
    };
    // A plane at 1e9 is out of reach and so counts as absent. Each refused row changes one value
    // from the first: a ceiling at 150, a wall at 40, or a point 100 above the floor. The wall at
    // 60 is accepted, so the clearance needed lies between 40 and 60.
    for (const Case& c : {Case{1e9f, 1e9f, 10, true}, Case{150, 1e9f, 10, false}, Case{1e9f, 40, 10, false},
                          Case{1e9f, 60, 10, true}, Case{1e9f, 1e9f, 100, false}}) {
        g_ceiling = c.ceiling;
        g_wallX = c.wallX;
        EXPECT_EQ(CSmartObjectManager::IsSecurePlaceForSmartObject(V3D(0, c.pointY, 0), 50, 20, false), c.secure)
            << c.ceiling << " " << c.wallX << " " << c.pointY;
    }
    // The planes are globals that outlive the test, so they are moved out of reach again.
    g_ceiling = g_wallX = 1e9f;
}

TEST_F(ManagerTest, GraphSupportFromLoweredModelNamesOnly) {
    // The model is registered in memory under a name in capitals, so it can only match after
    // lowering.
    RegisterMemoryModel("GRAPHSUPPORT.m3d", {{"DC_Root", M4D()}});
    cObjEntity* e = Obj("Post", V3D(5, 6, 7));
    e->GetModel().Load("GRAPHSUPPORT.m3d");
    Object("Real")->SetObjectEntity(e);
    // Has the matching word as its type but is given no model here, so it must add no point.
    Object("Raw", "graphsupport");
    Object("Other", "crate");
    // Starts with a point already in the list. One entry with y = 6 at the end shows that the list
    // is replaced, not extended.
    std::vector<V3D> points{V3D(1, 1, 1)};
    M().GetGraphSupportList(&points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_FLOAT_EQ(points[0].y, 6.0f);
}

TEST_F(ManagerTest, CollisionChecksWarnWithoutBlocking) {
    cActClass* c = RegisterActClass("Guards");
    c->Radius = 40;
    WorldShapeQueryHooks hooks;
    hooks.sphereTest = [](const V3D& from, const V3D&, float radius, V3D*, unsigned, sSphereBoxCache*) {
        // Looks only at the start of the sweep: with the class radius of 40, data at 980 reaches
        // 1020 and collides, while data at 0 reaches 40 and does not.
        return from.x + radius > 1000.0f; // a wall at x = 1000
    };
    SetWorldShapeQueryHooks(hooks);
    CSmartObject* in = Object("InWall");
    Data(in, V3D(0, 0, 0));
    Data(in, V3D(980, 0, 0));
    Object("Free")->CreateSmartData()->UsableBy = "Guards";
    // Names a class that was not registered. It stands close to the wall but must not raise the
    // count.
    Data(Object("NoClass"), V3D(990, 0, 0), "Nobody");
    MessageBoxResetState();
    EXPECT_EQ(M().CheckSmartDataCollision(), 1);
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_STREQ(MessageBoxLastText(), "WARNING: There are 1 smart objects colliding!!");
    EXPECT_STREQ(MessageBoxLastCaption(), "Hot Quell Message");
    EXPECT_EQ(Count("WARNING: There are 1 smart objects colliding!!"), 1);

    // Drops the validator so that the warnings counted below come from this report alone.
    cAIMapValidator::ReleaseInstance();
    M().ReportSmartDataCollisions();
    const auto& w = cAIMapValidator::GetInstance()->GetWarnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, 3);
    EXPECT_EQ(w[0].text, "InWall: Smart object colliding");
    EXPECT_TRUE(w[0].hasPosition);
    // The position is that of the colliding data, not of the object's first data at 0.
    EXPECT_FLOAT_EQ(w[0].position.x, 980.0f);
    cAIMapValidator::ReleaseInstance();
    MessageBoxResetState();
}

TEST_F(ManagerTest, GoToPickStartsTheGoToOrientStateAndOwnsTheObject) {
    InstallWalkCharClass();
    RegisterActClass("Guard")->DefAction = nullptr;
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 0, 0, 0, EntityType::WalkChar));
    w->SetActClass("Guard");
    cAIChar* ai = new cAIChar(w, nullptr, "Guards");
    w->SetAIChar(ai);
    CSmartObject* o = Object("Lever");
    CSmartData* d = Data(o, V3D(300, 0, 0));
    // The entity does not exist, yet the object ends up active, so a failed request still has this
    // effect.
    M().GoToPickSmartObject("Lever", "Nobody");
    EXPECT_TRUE(o->bActivated) << "activated before the entity is looked up";
    M().GoToPickSmartObject("Lever", "Guard");
    // Ownership is kept as the entity's name.
    EXPECT_EQ(o->oOwner, "Guard");
    cAIStateController* controller = ai->GetStateController();
    ASSERT_NE(controller, nullptr);
    // The new state may still be waiting to be switched in, so the pending one is looked at first
    // and the current one only if there is none.
    cAIComponent* state = controller->GetPendingState() ? controller->GetPendingState() : controller->GetState();
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state->GetDesc(), "GO TO ORIENT CHAR STATE");
    (void)d;
}

TEST_F(ManagerTest, LevelResetForgetsEveryObjectAndTheWorldReachesTheManager) {
    // Fills the function pointers through which the world calls the manager; the next calls go
    // through them instead of through M().
    CSmartObjectManager::InstallWorldServices();
    Data(Object("A"), V3D());
    EXPECT_NE(WorldServices().findSmartObject("A"), nullptr);
    WorldServices().dropSmartObjectByName("A");
    // The drop made through the services is deferred as well, so the object is gone only after
    // this update.
    WorldServices().updateSmartObjects(0.1f);
    EXPECT_EQ(WorldServices().findSmartObject("A"), nullptr);
    Object("B");
    ReleaseSmartObjectManager();
    // Existing reports the lack of a manager without creating one, and the service lookup must
    // cope with that too.
    EXPECT_EQ(CSmartObjectManager::Existing(), nullptr);
    EXPECT_EQ(WorldServices().findSmartObject("B"), nullptr);
    // The manager can be used again after the release, and it knows nothing of the earlier
    // objects.
    EXPECT_EQ(M().FindSmartObject("B"), nullptr);
    // The pointers are global and would otherwise stay set for tests that run later.
    WorldServices().findSmartObject = nullptr;
    WorldServices().dropSmartObjectByName = nullptr;
    WorldServices().updateSmartObjects = nullptr;
}

} // namespace
