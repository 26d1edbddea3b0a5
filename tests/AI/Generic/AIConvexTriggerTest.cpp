// Convex AI triggers: faces from a cube model, following the entity's
// position and yaw, enter, exit and all-exit events, names in order,
// disabling, deferred deletion, the player-inside flag and scripts that
// change the list while it is ticked.
#include "SmartObjectTestUtil.h"

#include "AI/Generic/LevelAIObjects.h"

#include <cmath>

namespace {

SmartObjectHandlers g_handlers;

// Triangles the test model gives: a cube of side 200 around the origin, or
// extra fan triangles to pass the face limit.
int g_triangles = 12;
// Points are x, y, z triples and triangles are index triples into them; index 6, for example, is
// the corner (100, 100, 100). With no triangles wanted it returns false and leaves both outputs
// untouched.
bool CubeTriangles(cEntity*, std::vector<float>* points, std::vector<unsigned short>* triangles) {
    if (g_triangles == 0)
        return false;
    *points = {-100, -100, -100, 100, -100, -100, 100, 100, -100, -100, 100, -100,
               -100, -100, 100,  100, -100, 100,  100, 100, 100,  -100, 100, 100};
    // Counter-clockwise seen from outside: normals point out.
    *triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                  3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    // Repeats one triangle of the bottom face until the wanted number is reached. At the usual 12
    // the loop adds nothing; at 129 it adds 117.
    while (int(triangles->size() / 3) < g_triangles)
        triangles->insert(triangles->end(), {0, 2, 1});
    return true;
}

class ConvexTriggerTest : public SmartWorldTest {
protected:
    void SetUp() override {
        SmartWorldTest::SetUp();
        // The count is a global that one test changes, so it is put back before each test.
        g_triangles = 12;
        SmartObjectHooks().modelTriangles = &CubeTriangles;
    }
    // The instance is fetched on each call instead of being kept, because a level reset can
    // destroy it.
    CAIConvexTriggerList& L() { return *CAIConvexTriggerList::GetInstance(); }
    CAIConvexTrigger* Cube(const char* name, const V3D& at) {
        // All five events share one handler, so the log does not say which event was raised. Enter
        // and exit lines carry the entity's name, while enable, disable and all-exit lines carry
        // only the trigger's; the tests tell them apart by that and by their order.
        CAIConvexTrigger* t = L().CreateConvexTrigger(Obj(name, at));
        for (std::string* f : {&t->OnEnterFunc, &t->OnExitFunc, &t->OnAllExitFunc, &t->OnEnableFunc,
                               &t->OnDisableFunc})
            *f = "!SOEvent";
        return t;
    }
    void Tick() { L().Update(0.05f); }
    void Place(const char* name, const V3D& p) { world->FindEntity(name)->SetPosition(p); }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out;
        // Swapping also empties the log, so each call returns only what happened since the last
        // one.
        out.swap(HandlerCalls());
        return out;
    }
};

TEST_F(ConvexTriggerTest, CubeAtAThousandContainsAnEnemyAndFollowsItsEntity) {
    CAIConvexTrigger* t = Cube("Box", V3D(1000, 0, 0));
    EXPECT_EQ(t->Name, "AICTrig_Box");
    EXPECT_FALSE(t->IsEnabled());
    // The radius reaches the cube's corners: 100 times the square root of 3 is about 173.2.
    EXPECT_NEAR(t->GetBoundingRadius(), 173.2f, 0.1f);
    Tick();
    EXPECT_FLOAT_EQ(t->GetCentre().x, 1000.0f);
    for (const CRntFace& f : t->GetFaces())
        for (const V3D& v : f.vertices)
            EXPECT_NEAR(std::fabs(v.x - 1000.0f), 100.0f, 0.01f);
    cAI* a = Enemy("A", V3D(1050, 0, 0));
    EXPECT_TRUE(t->IsEntityInside(a->GetEntity()));
    // The nearest face lies at x = 1100. This sphere reaches only to 1190, while the next one,
    // centred at 1105, reaches 1095 and crosses it.
    EXPECT_FALSE(t->IsSphereInside(V3D(1200, 0, 0), 10));
    EXPECT_TRUE(t->IsSphereInside(V3D(1105, 0, 0), 10)) << "a sphere touching a face";

    // Yaw turns the faces; pitch and roll do not.
    cObjEntity* box = static_cast<cObjEntity*>(world->FindEntity("Box"));
    box->SetAngles(V3D(0.7f, 0, 0.3f));
    Tick();
    EXPECT_NEAR(t->GetFaces()[0].vertices[0].y, -100.0f, 0.01f);
    box->SetAngles(V3D(0.7f, 3.14159265f / 4, 0.3f));
    Tick();
    float furthest = 0;
    for (const CRntFace& f : t->GetFaces())
        for (const V3D& v : f.vertices)
            furthest = std::max(furthest, v.x - 1000.0f);
    // A yaw of 45 degrees turns a vertical edge to point along x, at 100 times the square root of
    // 2, about 141.42.
    EXPECT_NEAR(furthest, 141.42f, 0.05f);
}

TEST_F(ConvexTriggerTest, EnterExitAllExitOnceAndNamesInOrder) {
    CAIConvexTrigger* t = Cube("Box", V3D(0, 0, 0));
    t->SetEnable(true);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"event AICTrig_Box"});
    t->SetEnable(true);
    EXPECT_TRUE(TakeCalls().empty()) << "enabling an enabled trigger does nothing";
    Enemy("A", V3D(50, 0, 0));
    // 150 is outside the cube but within the bounding sphere of 173.2, so a check by radius alone
    // would let B in too early.
    Enemy("B", V3D(150, 0, 0));
    Tick();
    Place("B", V3D(-50, 0, 0));
    Tick();
    // Nobody has moved, so this extra tick must not raise the enter events again.
    Tick();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"event AICTrig_Box A", "event AICTrig_Box B"}));
    EXPECT_EQ(t->GetNumEntitiesInside(), 2);
    // B entered after A but is listed first.
    EXPECT_STREQ(t->GetEntityNameAt(0), "B");
    EXPECT_STREQ(t->GetEntityNameAt(1), "A");
    EXPECT_STREQ(t->GetEntityNameAt(2), "");
    EXPECT_STREQ(t->GetEntityNameAt(-1), "");
    EXPECT_EQ(t->GetDebugColour(), uint32_t(CAIConvexTrigger::COLOUR_ENTERED));
    int n = 0;
    ASSERT_TRUE(t->AccessInt("NumEntitiesInside", &n, false));
    EXPECT_EQ(n, 2);
    Pushed() = PushedResults();
    // A script number is cut to a whole index: 1.7 becomes 1, which is A. Rounding would give 2
    // and an empty name.
    Call(t, "GetEntityNameAt", [](cScriptArgsWriter& w) { w.WriteFloat(1.7f); });
    Call(t, "IsEntityInside", [](cScriptArgsWriter& w) { w.WriteString("A"); });
    Call(t, "IsEntityInside", [](cScriptArgsWriter& w) { w.WriteString("Nobody"); });
    EXPECT_EQ(Pushed().texts, std::vector<std::string>{"A"});
    EXPECT_EQ(Pushed().flags, (std::vector<int>{1, 0}));

    // Out within the bounding sphere: exit; the last one out: all-exit.
    Place("A", V3D(120, 0, 0));
    Tick();
    Place("B", V3D(0, 120, 0));
    Tick();
    Tick();
    // The two exits name their entities. The all-exit line follows the last exit and comes once,
    // despite the extra tick.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"event AICTrig_Box A", "event AICTrig_Box B",
                                                     "event AICTrig_Box"}));
    EXPECT_EQ(t->GetDebugColour(), uint32_t(CAIConvexTrigger::COLOUR_IDLE));
}

TEST_F(ConvexTriggerTest, DisablingRaisesNoExitAndTheNextCheckEntersAgain) {
    CAIConvexTrigger* t = Cube("Box", V3D(0, 0, 0));
    t->SetEnable(true);
    Enemy("A", V3D(0, 0, 0));
    Tick();
    TakeCalls();
    // The lookup by name ignores case, unlike the comparison of types further down.
    L().EnableConvexTrigger("aictrig_box", false);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"event AICTrig_Box"}) << "only OnDisable";
    EXPECT_EQ(t->GetNumEntitiesInside(), 0);
    t->SetEnable(false);
    EXPECT_EQ(TakeCalls().size(), 1u) << "disabling again raises OnDisable again";
    t->Type = "Doors";
    L().EnableConvexTriggersOfType("doors", true);
    EXPECT_FALSE(t->IsEnabled()) << "types compare exactly";
    L().EnableConvexTriggersOfType("Doors", true);
    Tick();
    // Disabling emptied the list of entities inside, so A, who never moved, enters again after the
    // enable event.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"event AICTrig_Box", "event AICTrig_Box A"}));
}

TEST_F(ConvexTriggerTest, DeadEntitiesArePrunedWithAllExitButNoExit) {
    CAIConvexTrigger* t = Cube("Box", V3D(0, 0, 0));
    t->SetEnable(true);
    cAI* a = Enemy("A", V3D(0, 0, 0));
    Tick();
    TakeCalls();
    static_cast<cWithLifeEntity*>(a->GetEntity())->SetLife(0);
    Tick();
    // The single line has no entity name, so it is the all-exit; an exit would have named A.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"event AICTrig_Box"});
    EXPECT_EQ(t->GetNumEntitiesInside(), 0);
}

TEST_F(ConvexTriggerTest, PlayerInsideFlag) {
    CAIConvexTrigger* t = Cube("Box", V3D(0, 0, 0));
    t->SetEnable(true);
    cEntity* player = Obj("Kestrel", V3D(0, 0, 0));
    world->SetPlayerSlot(0, player);
    Tick();
    EXPECT_TRUE(L().IsPlayerInside());
    EXPECT_EQ(t->GetNumEntitiesInside(), 1);
    // 150 is above the cube's top at 100 but still within the bounding sphere.
    player->SetPosition(V3D(0, 0, 150));
    Tick();
    EXPECT_FALSE(L().IsPlayerInside());
    // Empties the slot so that it does not keep pointing at this test's player.
    world->SetPlayerSlot(0, nullptr);
}

TEST_F(ConvexTriggerTest, DeletionWaitsForTheEndOfTheUpdateAndNamesAreQueuedOnce) {
    CAIConvexTrigger* t = Cube("Box", V3D(0, 0, 0));
    Cube("Other", V3D(500, 0, 0));
    L().DeleteConvexTrigger("AICTRIG_BOX");
    L().QueueDeletion(t);
    L().DeleteConvexTrigger("Nothing");
    // The name in other case and the pointer lead to the same trigger, which is queued once; the
    // unknown name adds nothing.
    EXPECT_EQ(L().GetPendingDeletions().size(), 1u);
    EXPECT_EQ(L().GetConvexTriggerByName("AICTrig_Box"), t);
    EXPECT_EQ(t->GetEntity(), nullptr) << "it loses its entity at once";
    Tick();
    EXPECT_EQ(L().GetConvexTriggerByName("AICTrig_Box"), nullptr);
    EXPECT_EQ(L().GetTriggers().size(), 1u);
}

// An enter event that deletes its own trigger, creates more and deletes the
// entity of another while the list is ticked.
void Meddle(cAbstractFile*) {
    CAIConvexTriggerList* list = CAIConvexTriggerList::GetInstance();
    list->DeleteConvexTrigger("AICTrig_Box");
    cWorld* world = GetWorld();
    for (int i = 0; i < 20; ++i) {
        // Deletions wait until the update ends, so the list only grows during the walk and its
        // size gives a fresh name each time. The first event starts at Extra2, because two
        // triggers exist by then.
        const std::string name = "Extra" + std::to_string(list->GetTriggers().size());
        list->CreateConvexTrigger(
            static_cast<cObjEntity*>(world->CreateEntity(name.c_str(), 0, 0, 0, EntityType::Obj)));
    }
    // This runs for each event, and by the second one the entity may already be gone.
    if (cEntity* other = world->FindEntity("Other"))
        other->Delete();
}

TEST_F(ConvexTriggerTest, EventsThatChangeTheListNeverBreakTheWalk) {
    CAIConvexTrigger* t = Cube("Box", V3D(0, 0, 0));
    CAIConvexTrigger* other = Cube("Other", V3D(0, 0, 0));
    t->SetEnable(true);
    other->SetEnable(true);
    Enemy("A", V3D(0, 0, 0));
    // Set only after both triggers are enabled, because their enable events would otherwise run
    // the action too.
    HandlerAction() = &Meddle;
    Tick();
    HandlerAction() = nullptr;
    EXPECT_EQ(L().GetConvexTriggerByName("AICTrig_Box"), nullptr);
    // Both enter events ran the action: 2 triggers plus 40 new ones, less the deleted Box, make
    // 41. Other's trigger stays, although its entity was deleted.
    EXPECT_EQ(L().GetTriggers().size(), 1u + 20u * 2u);
    Tick();
}

TEST_F(ConvexTriggerTest, FacelessTriggersContainNothingAndTooManyFacesWarn) {
    g_triangles = 0;
    CAIConvexTrigger* none = Cube("Empty", V3D(0, 0, 0));
    // Without an entity the name is just the prefix, and there is no model to take faces from.
    CAIConvexTrigger* detached = L().CreateConvexTrigger(nullptr);
    EXPECT_EQ(detached->Name, "AICTrig_");
    cAI* a = Enemy("A", V3D(0, 0, 0));
    Tick();
    for (CAIConvexTrigger* t : {none, detached}) {
        EXPECT_TRUE(t->GetFaces().empty());
        EXPECT_FALSE(t->IsEntityInside(a->GetEntity()));
        EXPECT_FALSE(t->IsSphereInside(V3D(0, 0, 0), 1000));
        EXPECT_FALSE(t->PointInsideFaces(V3D(0, 0, 0)));
    }
    // There is no entity to pass the group on to, so the call must simply return.
    detached->SetEntityCollisionGroup(7);
    EXPECT_EQ(Count("WARNING: too many faces in AI convex trigger!"), 0);
    g_triangles = 129;
    CAIConvexTrigger* big = Cube("Big", V3D(0, 0, 0));
    // The faces exist before any tick, so they are built at creation, and going over the limit
    // warns without dropping any.
    EXPECT_EQ(big->GetFaces().size(), 129u);
    EXPECT_EQ(Count("WARNING: too many faces in AI convex trigger!"), 1);
    big->SetEntityCollisionGroup(7);
    EXPECT_EQ(static_cast<cObjEntity*>(world->FindEntity("Big"))->GetCollisionGroup(), 7);
}

TEST_F(ConvexTriggerTest, TheWorldTicksTheListAndALevelResetDestroysIt) {
    CAIConvexTriggerList::InstallWorldServices();
    CAIConvexTrigger* t = Cube("Box", V3D(300, 0, 0));
    // Calls the installed service directly, as a stand-alone way to reach the list's update.
    WorldServices().updateConvexTriggers(0.05f);
    EXPECT_FLOAT_EQ(t->GetCentre().x, 300.0f);
    ReleaseAIConvexTriggers();
    EXPECT_EQ(CAIConvexTriggerList::Existing(), nullptr);
    // The service stays installed after the list is destroyed, so it has to cope with there being
    // none.
    WorldServices().updateConvexTriggers(0.05f);
    // The services are shared beyond this test, so the callback is taken out again.
    WorldServices().updateConvexTriggers = nullptr;
}

} // namespace
