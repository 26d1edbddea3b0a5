// The level's physics scene and the world's scene manager: the simulate and
// fetch pairing, the step's speed rule, what Init sets in a fresh scene
// (ground box, floor, timing, materials), release around the level
// collision, twisters, debug visibility and the SDK outliving managers.
#include "PhysicsLevelKit.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Entities/Entity.h"
#include "Entities/ObjEntity.h"
#include "Global/Gvar/Gvar.h"
#include "World/World.h"

#include <cmath>

namespace {

using PhysicsScene = PhysicsLevel;

// Reads the named variable through AccessFloat, whose last argument false means read and true
// means write. The name must belong to a registered variable, since the result of FindGvar is used
// at once.
float Gvar(const char* name) {
    double v = 0;
    FindGvar(name)->AccessFloat("Value", &v, false);
    return float(v);
}
// The ASSERT ends only this helper when the write fails; the calling test goes on.
void SetGvar(const char* name, double v) {
    ASSERT_TRUE(FindGvar(name)->AccessFloat("Value", &v, true));
}

// A step stays pending from Simulate until it is fetched, and a second Simulate in between is
// dropped, not queued.
TEST_F(PhysicsScene, SimulateAndFetchPairUp) {
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    EXPECT_FALSE(manager.FetchSimulation()); // nothing pending
    manager.Simulate(1.0f / 60.0f);
    EXPECT_TRUE(IsPhysicsFetchPending());
    // The time differs from the first call's, so the "(0.02)" in the log line proves which call
    // was refused.
    manager.Simulate(0.02f); // refused: the first is not fetched yet
    EXPECT_EQ(CountLogged("PhysX: _PhysicsSimulationStep with Fetch Pending! (0.02)\n"), 1);
    EXPECT_TRUE(manager.FetchSimulation());
    EXPECT_FALSE(IsPhysicsFetchPending());
    // One fetch takes the whole result, so asking the scene directly afterwards finds nothing.
    EXPECT_FALSE(PhysicsFetchResults(GetPhysicsScene()));
}

// Step reads the speed variable, writes the limited value back to it and hands the same value to
// the scene as its step length. For example -1 comes back as 0 and no simulation starts, while
// 0.01 stays as it is.
TEST_F(PhysicsScene, SpeedAtZeroOrBelowStartsNothingAndIsStoredAsZero) {
    struct Case {
        float speed, stored;
        bool simulates;
    } cases[] = {{0.0f, 0.0f, false}, {-1.0f, 0.0f, false}, {0.01f, 0.01f, true}};
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    for (const Case& c : cases) {
        SetGvar("PhysXSpeed", c.speed);
        // The 0.02 passed here does not become the step length: with a speed of 0.01 getTiming
        // answers 0.01.
        manager.Step(0.02f);
        EXPECT_FLOAT_EQ(Gvar("PhysXSpeed"), c.stored) << c.speed;
        NxReal step;
        NxU32 iterations;
        NxTimeStepMethod method;
        GetPhysicsScene()->getTiming(step, iterations, method);
        EXPECT_FLOAT_EQ(step, c.stored);
        manager.Simulate(0.02f);
        EXPECT_EQ(IsPhysicsFetchPending(), c.simulates) << c.speed;
        // Clears the pending step of the last case; without this a later Simulate would be
        // refused. For the two cases at zero there is nothing to fetch.
        manager.FetchSimulation();
    }
    // The variable outlives the test, so it gets its usual 1/60 back for those that follow.
    SetGvar("PhysXSpeed", 1.0 / 60.0);
}

TEST_F(PhysicsScene, InitSetsTheSceneUpFromTheLevelBounds) {
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    NxScene* scene = GetPhysicsScene();
    // bounds (-100, 0, -200) .. (300, 50, 200)
    EXPECT_FLOAT_EQ(manager.GetFloorHeight(), -500.0f);
    // The box is the level's footprint widened by 1000 on each side: x runs from -100 to 300, so
    // the centre is 100 and the half width 200 + 1000 = 1200. In z the centre is 0 and the half
    // width again 1200.
    NxActor* ground = manager.GetGroundBox();
    ASSERT_NE(ground, nullptr);
    EXPECT_STREQ(ground->getName(), "Plane");
    EXPECT_STREQ(static_cast<const char*>(ground->userData), "Plane");
    EXPECT_FALSE(ground->isDynamic());
    const NxVec3 at = ground->getGlobalPosition();
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    // The top of the box must lie on the floor height: -27750 + 27250 = -500.
    EXPECT_FLOAT_EQ(at.y, -27750.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    NxBoxShape* box = ground->getShapes()[0]->isBox();
    ASSERT_NE(box, nullptr);
    // getDimensions gives half extents, not full sizes.
    const NxVec3 half = box->getDimensions();
    EXPECT_FLOAT_EQ(half.x, 1200.0f);
    EXPECT_FLOAT_EQ(half.y, 27250.0f);
    EXPECT_FLOAT_EQ(half.z, 1200.0f);
    EXPECT_EQ(box->getGroup(), 0);

    NxReal step;
    NxU32 iterations;
    NxTimeStepMethod method;
    scene->getTiming(step, iterations, method);
    EXPECT_FLOAT_EQ(step, 1.0f / 60.0f);
    // With a fixed step of 1/60 s and at most 3 steps per call, one Simulate advances the scene by
    // no more than 0.05 s.
    EXPECT_EQ(iterations, 3u);
    EXPECT_EQ(method, NX_TIMESTEP_FIXED);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 1.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_CONTINUOUS_CD), 0.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_CCD_EPSILON), 0.01f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_BOUNCE_THRESHOLD), -35.0f);
    EXPECT_EQ(scene->getActorGroupPairFlags(0, 0), NxU32(NX_NOTIFY_ON_START_TOUCH));
    // Index 0 is the default material which the SDK makes with the scene; it is changed here, not
    // created.
    NxMaterial* standard = scene->getMaterialFromIndex(0);
    EXPECT_FLOAT_EQ(standard->getRestitution(), 0.5f);
    EXPECT_FLOAT_EQ(standard->getStaticFriction(), 0.5f);
    EXPECT_FLOAT_EQ(standard->getDynamicFriction(), 0.5f);
    // each surface gets a material of its own after the default one
    for (int i = 0; i < SURFACE_COUNT; ++i) {
        NxMaterial* m = GetSurfaceData(i)->sceneMaterial;
        ASSERT_NE(m, nullptr) << i;
        // The surfaces follow the default material in order, so surface 1 has index 2. The release
        // test below relies on that.
        EXPECT_EQ(m->getMaterialIndex(), i + 1);
        EXPECT_FLOAT_EQ(m->getDynamicFriction(), 0.5f);
    }
}

TEST_F(PhysicsScene, EmptyLevelBoundsGiveAGroundBoxWithWidthAndALogLine) {
    // This has to come before the manager is made, because its constructor builds the ground box
    // from the bounds set at that time.
    SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    ASSERT_NE(manager.GetGroundBox(), nullptr);
    const NxVec3 half = manager.GetGroundBox()->getShapes()[0]->isBox()->getDimensions();
    EXPECT_GT(half.x, 1000.0f);
    EXPECT_GT(half.z, 1000.0f);
    EXPECT_EQ(CountLogged("WARNING : cPhysicsScene: the level bounds are empty"), 1);
    // a body dropped on the level lands on the box instead of falling for ever
    NxSphereShapeDesc sphere;
    // With the floor at -500 and a radius of 10 the ball comes to rest with its centre at -490.
    sphere.radius = 10;
    NxBodyDesc body;
    NxActorDesc desc;
    desc.shapes.pushBack(&sphere);
    // The body description makes the actor dynamic; without one it would be static and never fall.
    desc.body = &body;
    desc.density = 1;
    desc.globalPose.t = NxVec3(0, -400, 0);
    NxActor* ball = GetPhysicsScene()->createActor(desc);
    ASSERT_NE(ball, nullptr);
    // Sixty steps are one second. The fall of 90 units at a gravity of 980 takes about 0.43 s, and
    // the tolerance of 5 leaves room for a small bounce.
    for (int i = 0; i < 60; ++i) {
        manager.Simulate(1.0f / 60.0f);
        manager.FetchSimulation();
    }
    EXPECT_NEAR(ball->getGlobalPosition().y, -490.0f, 5.0f);
}

// The level collision is loaded outside the manager's lifetime and must survive it, together with
// the material its shape refers to.
TEST_F(PhysicsScene, ReleaseKeepsOnlyTheLevelCollisionAndItsMaterial) {
    CookSquare("Lv/Map/Map3D_3.pxm", 500, 0);
    ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
    NxActor* level = GetPhysicsManager()->GetLevelCollisionActor();
    NxScene* scene = GetPhysicsScene();
    {
        // The manager lives only in this block, so its destructor has run before the checks below.
        cPhysicsScene manager(GetPhysicsSDK(), scene);
        // the level collision's shape uses a surface material
        level->getShapes()[0]->setMaterial(GetSurfaceData(1)->sceneMaterial->getMaterialIndex());
        manager.GetBoxCcdSkeleton(10, 20, 30);
        EXPECT_EQ(scene->getNbActors(), 2u); // level and ground box
        // Any value other than 1 will do: the check at the end sees the release put the volume
        // back to 1.
        GetSurfaceData(4)->volume = 0.25f;
    }
    ASSERT_EQ(scene->getNbActors(), 1u);
    EXPECT_EQ(scene->getActors()[0], level);
    // default material and the level's surface material (index 2) remain
    EXPECT_EQ(scene->getNbMaterials(), 2u);
    // The kept material holds its index although only two materials are left. A shape stores the
    // index, not a pointer, so renumbering would give the level another surface.
    EXPECT_EQ(scene->getMaterialFromIndex(2)->getMaterialIndex(), 2);
    for (int i = 0; i < SURFACE_COUNT; ++i)
        EXPECT_EQ(GetSurfaceData(i)->sceneMaterial, nullptr);
    EXPECT_FLOAT_EQ(GetSurfaceData(4)->volume, 1.0f);
}

// A physics body and a twister that note their physics steps in one list.
std::vector<std::string>& Steps() {
    // The list lasts as long as the program, so the fixture empties it before each test.
    static std::vector<std::string> steps;
    return steps;
}
// Answers to whatever type it is given, so that one class can play body, twister or plain object.
// The flag passed as gone must live at least as long as the entity.
class NotingEntity : public cEntity {
public:
    NotingEntity(const char* name, uint32_t type, bool* gone = nullptr)
        : cEntity(name, 0, 0, 0), m_type(type), m_gone(gone) {}
    // Only the world's own manager is asked. An entity listed in another manager is not in that
    // list, and the call then has nothing to take out.
    ~NotingEntity() override {
        if (m_gone)
            *m_gone = true;
        // as a twister does: a deleted one leaves the list
        if (GetWorld() && GetWorld()->GetPhysicsScene())
            GetWorld()->GetPhysicsScene()->RemoveTwister(this);
    }
    bool IsTypeHash(uint32_t hash) const override { return hash == m_type || cEntity::IsTypeHash(hash); }
    void UpdatePhysics(float) override { Steps().push_back(GetName()); }

private:
    uint32_t m_type;
    bool* m_gone;
};

class ObjWatch : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    // A hidden group is noted with a minus sign; group 0 looks the same either way.
    void ShowPhysicsDebug(int group, bool show) override { calls.push_back(show ? group : -group); }
    std::vector<int> calls;
};

// Adds a world on top of the started SDK. The world has a scene manager of its own, which works on
// the SDK's one scene.
class PhysicsWorld : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        // Clears the service table first so that no service of an earlier test stays in it, then
        // installs the physics ones before the world is made.
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        world = new cWorld;
        SetWorld(world);
        Steps().clear();
    }
    void TearDown() override {
        // The world is deleted while it is still the current one, because entity destructors reach
        // the scene manager through GetWorld. The SDK must still be running too, so the base
        // TearDown comes last.
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    cWorld* world = nullptr;
};

TEST_F(PhysicsWorld, TwistersStepOnceAfterTheBodiesAndGoWithTheSceneManager) {
    cPhysicsScene* scene = world->GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetScene(), GetPhysicsScene());
    // The world's clearing deletes the twister after this body has returned.
    static bool gone;
    // A static keeps its value when the test is repeated in the same run.
    gone = false;
    auto* twister = new NotingEntity("Twister", EntityType::Twister, &gone);
    scene->AddTwister(twister);
    scene->AddTwister(twister); // listed once
    new NotingEntity("Body", EntityType::PxBodyPhysics);
    new NotingEntity("Plain", EntityType::Obj);
    scene->Step(1.0f / 60.0f);
    // The twister was made first but steps last, so the kind decides the order and not the age.
    // "Plain" is neither kind and does not step.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Body", "Twister"}));
    // a scene manager going first takes its twisters along
    auto* own = new cPhysicsScene(GetPhysicsSDK(), GetPhysicsScene());
    bool ownGone = false;
    // A local flag is enough here because the manager, and the twister with it, is deleted before
    // the function ends.
    own->AddTwister(new NotingEntity("Owned", EntityType::Twister, &ownGone));
    delete own;
    EXPECT_TRUE(ownGone);
    EXPECT_FALSE(gone);
}

TEST_F(PhysicsWorld, DebugVisibilitySwitchesLevelGroupsOnlyButTellsEveryObject) {
    CookSquare("Lv/Map/Map3D_1.pxm", 500, 0);
    CookSquare("Lv/Map/Map3D_13.pxm", 500, 100);
    ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
    NxActor* level = GetPhysicsManager()->GetLevelCollisionActor();
    auto flag = [&](int shape) { return level->getShapes()[shape]->getFlag(NX_SF_VISUALIZATION); };
    auto* obj = new ObjWatch("Watch", 0, 0, 0);
    // The rows build on each other, as nothing is shown again: group 1, hidden in the third row,
    // is still hidden in the fourth. Groups 0 and 14 leave both shapes alone.
    struct Case {
        int group;
        bool first, last; // the shapes of groups 1 and 13 afterwards
    } cases[] = {{0, true, true}, {14, true, true}, {1, false, true}, {13, false, false}};
    for (const Case& c : cases) {
        SetPhysicsDebugVisible(c.group, false);
        EXPECT_EQ(flag(0), c.first) << c.group;
        EXPECT_EQ(flag(1), c.last) << c.group;
    }
    // The object hears of all four groups, also of 0 and 14, which switch no level shape; the
    // first entry is 0 because -0 is 0.
    EXPECT_EQ(obj->calls, (std::vector<int>{0, -14, -1, -13}));
}

TEST_F(PhysicsWorld, AManagerAliveAtShutdownLetsGoOfTheSdk) {
    auto* late = new cPhysicsScene(GetPhysicsSDK(), GetPhysicsScene());
    // Leaves a step unfetched, so the shutdown meets a manager in the middle of a simulation.
    late->Simulate(1.0f / 60.0f);
    ShutdownPhysics();
    EXPECT_EQ(CountLogged("outlives the SDK"), 2); // the world's and this one
    EXPECT_EQ(late->GetSDK(), nullptr);
    // With its SDK pointer cleared the manager must take these calls without touching the released
    // scene.
    late->Step(0.02f);
    late->Simulate(0.02f);
    EXPECT_FALSE(late->FetchSimulation());
    delete late;
    ASSERT_TRUE(InitPhysics()); // for the fixture's own shutdown
}

} // namespace

namespace {

std::vector<std::pair<uint32_t, V3D>>& Drawn() {
    static std::vector<std::pair<uint32_t, V3D>> drawn;
    return drawn;
}
// The sink is a plain function pointer and can carry no state, so it writes to the static list.
// Only primitives of two points, the lines, are kept.
void NoteTriangle(const V3D* points, int count, uint32_t colour) {
    if (count == 2)
        Drawn().push_back({colour, points[0]});
}

TEST_F(PhysicsWorld, CollisionDrawingTakesTheGroupsColourAndNeedsTheVisualisationFlag) {
    CookSquare("Lv/Map/Map3D_6.pxm", 100, 0);
    ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
    NxShape* shape = GetPhysicsManager()->GetLevelCollisionActor()->getShapes()[0];
    // The edges are drawn only while this variable is on.
    cGvar* lines = FindGvar("ShowCollisionTriangleLines");
    int on = 1;
    ASSERT_TRUE(lines->AccessInt("Value", &on, true));
    SetDebugPrimitiveSink(&NoteTriangle);
    DrawTriangleMeshShape(shape, nullptr);
    // two triangles, each edge in the group's colour without alpha
    ASSERT_EQ(Drawn().size(), 6u);
    // Six lines are two triangles of three edges, the shared diagonal counted twice. The colour of
    // group 6, 0x7FFF0000, loses its top byte and becomes 0x00FF0000.
    EXPECT_EQ(Drawn()[0].first, 0x00FF0000u);
    Drawn().clear();
    shape->setFlag(NX_SF_VISUALIZATION, false);
    DrawTriangleMeshShape(shape, nullptr);
    EXPECT_TRUE(Drawn().empty());
    // The sink and the variable are global, so both are put back for later tests.
    SetDebugPrimitiveSink(nullptr);
    on = 0;
    lines->AccessInt("Value", &on, true);
    EXPECT_EQ(GetCollisionGroupColour(6), 0x7FFF0000u);
    EXPECT_EQ(GetCollisionGroupColour(12), 0u);
}

} // namespace
