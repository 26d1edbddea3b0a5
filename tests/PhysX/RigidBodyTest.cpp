// Rigid-body entities and their kinds: a body starts asleep, its script
// members reach the actor, kinematic mode and its refusals, the kinds'
// sizes and shared skeletons, the world's defaults, the mass and size
// guards, a dropped body coming to rest; and the contact handling between
// bodies: the speed filter, breaking on contact, the queue's limit, the
// contact modification and the kinematic push; and the scene queries over
// a square floor of the level collision.
#include "PhysicsLevelKit.h"

#include "PhysX/RigidBody.h"
#include "World/ObjEntityServices.h"
#include "PhysX/StaticActor.h"
#include "PhysX/RagdollContainer.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "Entities/WithLifeEntity.h"

#include <cmath>
#include <memory>

namespace {

// Fixture for the tests below: each test runs in its own world, set as the global one. The static
// helpers reach members by name through the Access calls, whose last argument is false to read and
// true to write.
class RigidBody : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        // The services table is global and outlives a test, so it is emptied before this test's
        // functions go in. Emptying it after the install would wipe them.
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        // The bodies' constructors take no world, so the global one has to be in place before a
        // test builds its first body.
        world = new cWorld;
        SetWorld(world);
    }
    void TearDown() override {
        // The world goes first, while the global pointer and the services table are still filled,
        // so whatever its destruction calls can still find them.
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    // A cube with sides of 50 and mass 100. Its centre rests 25 above whatever it lies on, which
    // is where the resting heights in the drop tests come from.
    cPxBodyBox* Box(const char* name, float y = 0.0f) {
        auto* box = new cPxBodyBox(name, 0, y, 0, 100);
        box->SetBoxDimensions(V3D(50, 50, 50), 1.0f);
        return box;
    }
    // A refused read marks the test as failed but does not stop it; the caller then gets zeros.
    static V3D Vec(cEntity* e, const char* member) {
        double x = 0, y = 0, z = 0;
        EXPECT_TRUE(e->AccessVector3(member, &x, &y, &z, false)) << member;
        return V3D(float(x), float(y), float(z));
    }
    // Returns whether the member took the write, so that a test can check a refusal as well as a
    // success.
    static bool SetVec(cEntity* e, const char* member, V3D v) {
        double x = v.x, y = v.y, z = v.z;
        return e->AccessVector3(member, &x, &y, &z, true);
    }
    static int Int(cEntity* e, const char* member) {
        // Starts at -1 so that a refused read is not mistaken for a flag that is 0 or 1.
        int v = -1;
        EXPECT_TRUE(e->AccessInt(member, &v, false)) << member;
        return v;
    }
    static bool SetInt(cEntity* e, const char* member, int v) { return e->AccessInt(member, &v, true); }
    static double Float(cEntity* e, const char* member) {
        double v = -1;
        EXPECT_TRUE(e->AccessFloat(member, &v, false)) << member;
        return v;
    }
    static bool SetFloat(cEntity* e, const char* member, double v) { return e->AccessFloat(member, &v, true); }
    // Runs one step and waits for its results, so actor poses and velocities read afterwards
    // belong to the finished step. The entity's own position is not pulled here; tests that need
    // it call PullPositionFromActor themselves.
    void Simulate(float seconds) {
        cPhysicsScene* scene = world->GetPhysicsScene();
        scene->Simulate(seconds);
        scene->FetchSimulation();
    }
    cWorld* world = nullptr;
};

// An object's static actor stands in the scene: a dropped box comes to rest
// on it, the scene's segment test names the object, a move of the actor
// moves what is hit, a shape kept out of queries is not hit, and a second
// actor cooked under the same name shares the mesh.
TEST_F(RigidBody, AnObjectsStaticActorStopsAFallingBodyAndIsNamedByTheQueries) {
    // Fills the table that s refers to, so it has to run before the first call through s.
    InstallStaticActorServices();
    sObjEntityServices& s = ObjEntityServices();
    cEntity* slab = world->CreateEntity("Slab", 0, 0, 0, EntityType::Obj);
    ASSERT_NE(slab, nullptr);
    cPhysicsScene* scene = world->GetPhysicsScene();
    // Counts are compared with this one because the scene can already hold actors of its own, such
    // as the ground box.
    const NxU32 before = scene->GetScene()->getNbActors();
    // A square of 400 by 400 at height 0, cut into two triangles along the diagonal from point 0
    // to point 2. The actor's pose lifts it to y 100.
    const float points[] = {-200, 0, -200, 200, 0, -200, 200, 0, 200, -200, 0, 200};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    const sStaticMeshDesc mesh{4, 2, points, triangles};
    // The actor is handed the entity's name and no pointer to it. The entity itself stays at the
    // origin while the actor stands at y 100, so the hit below cannot be matched by place.
    cStaticActor* actor = s.createStaticActor(scene, "Slab", V3D(0, 100, 0), V3D());
    ASSERT_TRUE(s.addTriangleMeshShape(actor, "SlabScene", mesh, "Slab", 10));
    ASSERT_NE(actor->shapes[0].shape, nullptr);
    EXPECT_EQ(scene->GetScene()->getNbActors(), before + 1);

    // dropped from a little above: the slab is one face thick
    cPxBodyBox* box = Box("Drop", 160.0f);
    box->WakeUp();
    // At most 600 steps, which is ten simulated seconds, and fewer once the body falls asleep.
    for (int i = 0; i < 600 && !box->IsSleeping(); ++i)
        Simulate(1.0f / 60.0f);
    // Stepping moves the actor; the entity's position follows only with this pull, so GetPosition
    // has to come after it.
    box->PullPositionFromActor(1.0f / 60.0f);
    V3D at;
    box->GetPosition(&at);
    // Slab height 100 plus half the box's side, 25.
    EXPECT_NEAR(at.y, 125.0f, 3.0f);

    V3D point;
    cPhysicsScene::sLineHit hit;
    // At x 100 the ray misses the box, which reaches only to about x 25, and so meets the slab
    // itself.
    ASSERT_TRUE(scene->LineTest(0xFFFFFFFFu, V3D(100, 500, 0), V3D(100, -500, 0), &point, &hit));
    EXPECT_NEAR(point.y, 100.0f, 0.5f);
    EXPECT_EQ(hit.entity, slab);
    const V3D lower(0, 50, 0);
    s.setActorPose(actor, &lower, nullptr);
    ASSERT_TRUE(scene->LineTest(0xFFFFFFFFu, V3D(100, 500, 0), V3D(100, -500, 0), &point, &hit));
    EXPECT_NEAR(point.y, 50.0f, 0.5f);
    s.setShapeFlag(actor, 0, SHAPE_FLAG_DISABLE_SCENE_QUERIES, true);
    // With the slab's single shape hidden, a miss also shows that nothing else lies on the ray
    // down to y -500.
    EXPECT_FALSE(scene->LineTest(0xFFFFFFFFu, V3D(100, 500, 0), V3D(100, -500, 0), &point, &hit));

    // Both shapes are added under the mesh name "SlabScene" while the actors' names differ, so the
    // shared mesh follows from the mesh name. The addresses are compared, not the contents.
    cStaticActor* twin = s.createStaticActor(scene, "Twin", V3D(1000, 0, 0), V3D());
    ASSERT_TRUE(s.addTriangleMeshShape(twin, "SlabScene", mesh, "Twin", 10));
    ASSERT_NE(twin->shapes[0].shape, nullptr);
    EXPECT_EQ(&twin->shapes[0].shape->isTriangleMesh()->getTriangleMesh(),
              &actor->shapes[0].shape->isTriangleMesh()->getTriangleMesh());
    // The twin goes first, while the slab's actor still uses the shared mesh.
    s.releaseStaticActor(scene, twin);
    s.releaseStaticActor(scene, actor);
    EXPECT_EQ(scene->GetScene()->getNbActors(), before + 1); // the box
}

// A living entity that counts its floor's notices.
class Stander : public cWithLifeEntity {
public:
    using cWithLifeEntity::cWithLifeEntity;
    // Replaces the base handling without calling it. The floor reference still empties when the
    // body is deleted, so that does not depend on this hook.
    void OnFloorBodyChanged() override { ++notices; }
    int notices = 0;
};

// A body tells the entities standing on it when it moves and when it goes;
// one standing elsewhere hears nothing.
TEST_F(RigidBody, ABodyTellsWhoStandsOnItWhenItMovesOrGoes) {
    cPxBodyBox* floor = Box("Floor", 300.0f);
    auto* on = new Stander("On", 0, 330, 0);
    auto* off = new Stander("Off", 500, 0, 0);
    floor->AddStandingEntity(on);
    // The body has not been stepped yet, so the pull finds the same position and sends no notice.
    floor->PullPositionFromActor(1.0f / 60.0f); // still where it was
    EXPECT_EQ(on->notices, 0);
    floor->WakeUp();
    // One step of gravity is enough: the next pull finds a new position and sends the first
    // notice.
    Simulate(1.0f / 60.0f);
    floor->PullPositionFromActor(1.0f / 60.0f);
    EXPECT_EQ(on->notices, 1);
    // Deleting the body directly sends the second notice and empties the reference the entity
    // holds to it.
    delete floor;
    EXPECT_EQ(on->notices, 2);
    EXPECT_EQ(on->GetFloorBody().Get(), nullptr);
    EXPECT_EQ(off->notices, 0);
    delete on;
    delete off;
}

// A box that can say it follows a model node.
class FollowingBox : public cPxBodyBox {
public:
    using cPxBodyBox::cPxBodyBox;
    // Sets the protected node index directly, without a model. With it set, the Kinematic write
    // below is refused.
    void Follow() { m_attachNodeIndex = 3; }
};

TEST_F(RigidBody, ANewBodySleepsUntilWokenPushedOrEnabled) {
    // Each way of waking is a lambda without captures, so it fits a plain function pointer and one
    // loop can run them all.
    struct Case {
        const char* how;
        void (*wake)(cPxBodyPhysics*);
    } cases[] = {
        {"WakeUp", [](cPxBodyPhysics* b) { b->WakeUp(); }},
        {"Force", [](cPxBodyPhysics* b) { SetVec(b, "Force", V3D(0, 500, 0)); }},
        {"Enable", [](cPxBodyPhysics* b) { SetInt(b, "Enable", 1); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a new box under its own name, Box0 to Box2, because the check is about a
        // body that has never been awake.
        cPxBodyBox* box = Box(("Box" + std::to_string(n++)).c_str());
        EXPECT_TRUE(box->IsSleeping()) << c.how;
        EXPECT_EQ(Int(box, "Enable"), 0) << c.how;
        EXPECT_FLOAT_EQ(box->GetActor()->getCCDMotionThreshold(), 500.0f);
        EXPECT_STREQ(box->GetActor()->getName(), box->GetName());
        c.wake(box);
        // "Enable" reads back as the awake state however the body was woken, and writing 0 puts it
        // to sleep again.
        EXPECT_EQ(Int(box, "Enable"), 1) << c.how;
        SetInt(box, "Enable", 0);
        EXPECT_TRUE(box->IsSleeping()) << c.how;
    }
}

TEST_F(RigidBody, KinematicBodiesFollowMovesRefuseWhileAttachedAndFilterContactsWhenAsked) {
    cPxBodyBox* box = Box("Kin");
    // Kept so that the end of the test can tell the same skeleton being put back from a new one
    // being built.
    NxCCDSkeleton* skeleton = box->GetShape()->getCCDSkeleton();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_TRUE(SetInt(box, "Kinematic", 1));
    EXPECT_EQ(Int(box, "Kinematic"), 1);
    EXPECT_EQ(Int(box, "Static"), 0);
    EXPECT_EQ(box->GetShape()->getCCDSkeleton(), nullptr);
    // A kinematic body has its contacts filtered by default, which the actor flag shows. Enabling
    // kinematic contacts clears the flag, and disabling them sets it again.
    EXPECT_TRUE(box->GetActor()->readActorFlag(NX_AF_CONTACT_MODIFICATION));
    box->SetKinematicContactsEnabled(true);
    EXPECT_FALSE(box->GetActor()->readActorFlag(NX_AF_CONTACT_MODIFICATION));
    box->SetKinematicContactsEnabled(false);
    EXPECT_TRUE(box->GetActor()->readActorFlag(NX_AF_CONTACT_MODIFICATION));

    // velocities and pushes do not reach a kinematic actor; moves do
    SetVec(box, "Vel", V3D(100, 0, 0));
    // The results of both writes are left unchecked on purpose; what counts is that the velocity
    // still reads zero.
    SetVec(box, "Force", V3D(0, 1000, 0));
    EXPECT_EQ(Vec(box, "Vel"), V3D(0, 0, 0));
    ASSERT_TRUE(SetVec(box, "Pos", V3D(10, 20, 30)));
    // No step runs between the write and this read, so the write itself has moved the actor.
    const NxVec3 at = box->GetActor()->getGlobalPosition();
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, 20.0f, 1e-3f);
    EXPECT_NEAR(at.z, 30.0f, 1e-3f);

    ASSERT_TRUE(SetInt(box, "Kinematic", 0));
    // Leaving kinematic mode hands the shape its old skeleton back, the very same pointer.
    EXPECT_EQ(box->GetShape()->getCCDSkeleton(), skeleton);
    EXPECT_FALSE(box->GetActor()->readActorFlag(NX_AF_CONTACT_MODIFICATION));

    auto* following = new FollowingBox("Follows", 0, 0, 0, 100);
    following->Follow();
    // A body that follows a model node refuses kinematic mode and keeps the flag at 0.
    EXPECT_FALSE(SetInt(following, "Kinematic", 1));
    EXPECT_EQ(Int(following, "Kinematic"), 0);
}

TEST_F(RigidBody, AngPosVelAndForceMembers) {
    cPxBodyBox* box = Box("Members");
    ASSERT_TRUE(SetVec(box, "Ang", V3D(90, 0, 0)));
    // The member takes degrees and the entity keeps radians: 90 becomes 1.5707963, and reading the
    // member gives 90 again.
    EXPECT_NEAR(box->GetLogicAngles().x, 1.5707963f, 1e-6f);
    const V3D ang = Vec(box, "Ang");
    EXPECT_NEAR(ang.x, 90.0f, 1e-4f);
    // the actor holds the same turn: pulling it back changes nothing
    box->PullOrientationFromActor(1.0f / 60.0f);
    // The tolerance is wider than above because the angle has been through the actor's orientation
    // and back.
    EXPECT_NEAR(box->GetLogicAngles().x, 1.5707963f, 1e-4f);
    EXPECT_NEAR(box->GetLogicAngles().y, 0.0f, 1e-4f);

    ASSERT_TRUE(SetVec(box, "Vel", V3D(0, 0, 250)));
    EXPECT_EQ(Vec(box, "Vel"), V3D(0, 0, 250));
    // "Force" is an impulse: mass 100 and 1000 units give 10 more
    ASSERT_TRUE(SetVec(box, "Force", V3D(1000, 0, 0)));
    // The x speed was 0 before the push, so the whole 10 comes from 1000 / 100.
    EXPECT_NEAR(Vec(box, "Vel").x, 10.0f, 1e-3f);
    EXPECT_FALSE(box->IsSleeping());

    // write-only and read-only members refuse the other way
    double x = 0, y = 0, z = 0;
    // "Force" can only be written, while "Static" and "MaxColSoundTimeStamp" can only be read.
    // "Damping" takes writes but not a value that is not a number.
    EXPECT_FALSE(box->AccessVector3("Force", &x, &y, &z, false));
    EXPECT_FALSE(SetInt(box, "Static", 1));
    EXPECT_FALSE(SetFloat(box, "MaxColSoundTimeStamp", 3));
    double bad = std::nan("");
    EXPECT_FALSE(box->AccessFloat("Damping", &bad, true));
}

TEST_F(RigidBody, MassAtOrBelowZeroIsRefusedAndTheActorStaysDynamic) {
    cPxBodyBox* box = Box("Heavy");
    for (double bad : {0.0, -5.0}) {
        EXPECT_FALSE(SetFloat(box, "Mass", bad)) << bad;
        // A refused write leaves the old mass of 100 in place, and the actor stays dynamic.
        EXPECT_FLOAT_EQ(float(Float(box, "Mass")), 100.0f);
        EXPECT_TRUE(box->GetActor()->isDynamic());
    }
    // The logged line carries the refused value, so this counts the write of 0 and not that of -5.
    EXPECT_EQ(CountLogged("Mass: 0 refused"), 1);
    ASSERT_TRUE(SetFloat(box, "Mass", 50));
    EXPECT_FLOAT_EQ(box->GetActor()->getMass(), 50.0f);
}

TEST_F(RigidBody, BoxDimensionsReadBackInStoredOrderAndNegativeSizesStayWhole) {
    // Built without the Box helper so that no size has been set before the first write.
    cPxBodyBox* box = new cPxBodyBox("Dims", 0, 0, 0, 100);
    ASSERT_TRUE(SetVec(box, "BoxDimensions", V3D(1, 2, 3)));
    // The second and third sizes change places when stored, so (1, 2, 3) reads back as (1, 3, 2).
    // A write of the value just read would swap them again.
    EXPECT_EQ(Vec(box, "BoxDimensions"), V3D(1, 3, 2));
    // The shape holds half sizes in the stored order: 1, 3 and 2 become 0.5, 1.5 and 1.
    const NxVec3 half = box->GetShape()->isBox()->getDimensions();
    EXPECT_FLOAT_EQ(half.x, 0.5f);
    EXPECT_FLOAT_EQ(half.y, 1.5f);
    EXPECT_FLOAT_EQ(half.z, 1.0f);
    // The radius is half the box's diagonal: the root of 0.25 + 2.25 + 1 = 3.5, about 1.8708.
    EXPECT_FLOAT_EQ(box->GetRadius(), 1.8708287f);

    // The member keeps the sign and the zero as written, but the shape cannot: -40 becomes a half
    // size of 20, and 0 becomes some small thickness above zero.
    ASSERT_TRUE(SetVec(box, "BoxDimensions", V3D(-40, 0, 20)));
    EXPECT_EQ(Vec(box, "BoxDimensions"), V3D(-40, 20, 0));
    const NxVec3 layer = box->GetShape()->isBox()->getDimensions();
    EXPECT_FLOAT_EQ(layer.x, 20.0f);
    EXPECT_FLOAT_EQ(layer.y, 10.0f);
    EXPECT_GT(layer.z, 0.0f);
    // Resizing the shape must not change the mass given at construction.
    EXPECT_FLOAT_EQ(box->GetActor()->getMass(), 100.0f);
}

TEST_F(RigidBody, TheCapsuleSkeletonWaitsForBothSizes) {
    auto* capsule = new cPxBodyCapsule("Cap", 0, 0, 0, 100);
    ASSERT_TRUE(SetFloat(capsule, "CapsuleRadius", 20));
    // With only the radius known there is no skeleton yet; the length write below builds it.
    EXPECT_EQ(capsule->GetSavedSkeleton(), nullptr);
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 20.0f); // length still -1 counts as 0
    ASSERT_TRUE(SetFloat(capsule, "CapsuleLength", 60));
    EXPECT_NE(capsule->GetSavedSkeleton(), nullptr);
    // Half the length plus the radius: 60 / 2 + 20 = 50.
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 50.0f);
    EXPECT_FLOAT_EQ(float(Float(capsule, "CapsuleRadius")), 20.0f);
    EXPECT_FLOAT_EQ(float(Float(capsule, "CapsuleLength")), 60.0f);
}

TEST_F(RigidBody, BodiesOfEqualTruncatedSizesShareOneSkeleton) {
    cPhysicsScene* scene = world->GetPhysicsScene();
    auto* a = new cPxBodyBox("A", 0, 0, 0, 100);
    auto* b = new cPxBodyBox("B", 0, 0, 0, 100);
    auto* c = new cPxBodyBox("C", 0, 0, 0, 100);
    a->SetBoxDimensions(V3D(10, 10, 10), 1.0f);          // 6.5 -> 6
    b->SetBoxDimensions(V3D(10.7f, 10.7f, 10.7f), 1.0f); // 6.955 -> 6
    // Taken once A and B have their sizes, so the difference at the end is C's skeleton alone. One
    // differing side, 7 against 6, is enough to need a new one.
    const size_t before = scene->GetCcdSkeletonCount();
    c->SetBoxDimensions(V3D(11, 10, 10), 1.0f); // 7.15 -> 7
    EXPECT_EQ(a->GetShape()->getCCDSkeleton(), b->GetShape()->getCCDSkeleton());
    EXPECT_NE(a->GetShape()->getCCDSkeleton(), c->GetShape()->getCCDSkeleton());
    EXPECT_EQ(scene->GetCcdSkeletonCount(), before + 1);
}

TEST_F(RigidBody, TheWorldMakesTheKindsWithTheirDefaults) {
    struct Case {
        uint32_t hash;
        const char* type;
        float mass, damping;
        // The four kinds' bits add up to 0xF00. A box, for example, ends up with 0x8 | 0x100 =
        // 0x108.
        uint32_t flag;
    } cases[] = {{EntityType::PxBoxPhysics, "PxBoxPhysics", 100, 0, 0x100},
                 {EntityType::PxCapsulePhysics, "PxCapsulePhysics", 100, 0.5f, 0x400},
                 {EntityType::PxSpherePhysics, "PxSpherePhysics", 1, 0.5f, 0x200},
                 {EntityType::PxConvexMeshPhysics, "PxConvexMeshPhysics", 100, 0, 0x800}};
    for (const Case& c : cases) {
        // The type name doubles as the entity's name, which is what lets FindEntity pick out the
        // sphere and the convex body after the loop.
        cEntity* e = world->CreateEntity(c.type, 0, 0, 0, c.hash);
        ASSERT_NE(e, nullptr) << c.type;
        auto* body = static_cast<cPxBodyPhysics*>(e);
        EXPECT_TRUE(e->IsTypeHash(EntityType::PxBodyPhysics)) << c.type;
        EXPECT_TRUE(e->IsTypeName(c.type));
        EXPECT_TRUE(e->IsTypeName("WithLife"));
        // the living entity's bit and the kind's, which the world's body queries (0xF00) look for
        EXPECT_EQ(e->GetCollisionMask(), 0x8u | c.flag) << c.type;
        EXPECT_FLOAT_EQ(body->GetDamping(), c.damping) << c.type;
        if (c.hash != EntityType::PxConvexMeshPhysics) { // its mass waits for its shape
            EXPECT_FLOAT_EQ(body->GetMass(), c.mass) << c.type;
        }
    }
    auto* sphere = static_cast<cPxBodySphere*>(world->FindEntity("PxSpherePhysics"));
    EXPECT_FLOAT_EQ(sphere->GetSphereRadius(), 100.0f);
    EXPECT_FLOAT_EQ(sphere->GetShape()->isSphere()->getRadius(), 100.0f);
    auto* convex = static_cast<cPxBodyConvexMesh*>(world->FindEntity("PxConvexMeshPhysics"));
    // A convex body has no shape until its mesh file is written, so code that uses GetShape has to
    // allow for null here.
    EXPECT_EQ(convex->GetShape(), nullptr);
}

TEST_F(RigidBody, EachConvexMeshWriteAddsAShapeAndAMissingFileAddsNone) {
    NxuPhysicsCollection c;
    c.convexMeshes.push_back(Hull());
    // The file has to exist before the member is written, because the write loads it and builds
    // the shape at once.
    WriteStream("Models/Physics/Hull.pxs", c);
    cEntity* e = world->CreateEntity("Rock", 0, 0, 0, EntityType::PxConvexMeshPhysics);
    auto* rock = static_cast<cPxBodyConvexMesh*>(e);
    const char* file = "Models/Physics/Hull.pxs";
    ASSERT_TRUE(rock->AccessString("ConvexMesh", &file, true));
    EXPECT_TRUE(rock->IsShapeCreated());
    EXPECT_EQ(rock->GetActor()->getNbShapes(), 1u);
    // Unlike the box in the line tests below, a convex shape is kept out of scene queries.
    EXPECT_TRUE(rock->GetShape()->getFlag(NX_SF_DISABLE_SCENE_QUERIES));
    EXPECT_FLOAT_EQ(rock->GetActor()->getMass(), 100.0f);
    EXPECT_GT(rock->GetRadius(), 0.0f);
    // Writing the same file again adds a second shape beside the first; it neither replaces it nor
    // is skipped as a duplicate.
    ASSERT_TRUE(rock->AccessString("ConvexMesh", &file, true));
    EXPECT_EQ(rock->GetActor()->getNbShapes(), 2u);
    const char* missing = "Models/Physics/None.pxs";
    EXPECT_FALSE(rock->AccessString("ConvexMesh", &missing, true));
    // A failed load leaves the two shapes already there untouched.
    EXPECT_EQ(rock->GetActor()->getNbShapes(), 2u);
}

TEST_F(RigidBody, TheSpeedWarningComesOncePerExcess) {
    cPxBodyBox* box = Box("Fast");
    const char* line = "Entidad de física con mucha velocidad (Fast)";
    struct Step {
        float speed;
        // The counts are running totals. The first 6000 warns and the second stays silent; 5000 is
        // not over the limit and arms the warning again, so 5001 makes it two.
        int warnings;
    } steps[] = {{6000, 1}, {6000, 1}, {5000, 1}, {5001, 2}};
    for (const Step& s : steps) {
        box->SetLinearVelocity(V3D(s.speed, 0, 0));
        // The speed check runs in here. The scene is not stepped, so gravity and damping cannot
        // shift the speed off the limit.
        box->UpdatePhysics(1.0f / 60.0f);
        EXPECT_EQ(CountLogged(line), s.warnings) << s.speed;
    }
}

TEST_F(RigidBody, RefusedWritesChangeNothing) {
    cPxBodyBox* box = Box("Refuse");
    cPxBodyBox* other = Box("Other");
    (void)other;
    const char* nobody = "Nobody";
    const char* self = "Refuse";
    // One name belongs to no entity and the other is the body's own. Both links are refused, and
    // the list of pieces stays empty.
    EXPECT_FALSE(box->AccessString("LinkPiece", &nobody, true));
    EXPECT_FALSE(box->AccessString("LinkPiece", &self, true));
    EXPECT_TRUE(box->GetPieces().empty());
    EXPECT_EQ(Vec(box, "AnchorPos"), V3D(0, 0, 0));
    EXPECT_FALSE(SetVec(box, "AnchorPos", V3D(1, 2, 3)));
    cBaseScriptType* part = other;
    EXPECT_FALSE(box->AccessObject("oRagDollDamagePart", &part, true));
    const char* jointed = "x";
    // Starts as "x" so that the empty result must have been written by the read. A body without a
    // joint reads as an empty string, and the read still succeeds.
    ASSERT_TRUE(box->AccessString("JointedEntity", &jointed, false));
    EXPECT_STREQ(jointed, "");
}

// A living entity's standing reference names the body it was last added to
// and empties when that body goes; the world's service reaches the same list.
TEST_F(RigidBody, StandingEntitiesMoveBetweenBodiesAndAreLetGoWhenTheBodyDies) {
    cPxBodyBox* crate = Box("Crate");
    cPxBodyBox* barrel = Box("Barrel", 200);
    auto* walker = static_cast<cWithLifeEntity*>(world->CreateEntity("Walker", 0, 60, 0, EntityType::WithLife));
    auto* other = static_cast<cWithLifeEntity*>(world->CreateEntity("Other", 0, 60, 0, EntityType::WithLife));
    crate->AddStandingEntity(walker);
    // The pointer is there because SetUp installed the services; the call through it must do the
    // same as the body's own method.
    ASSERT_NE(WorldServices().bodyAddStandingEntity, nullptr);
    WorldServices().bodyAddStandingEntity(crate, other);
    EXPECT_EQ(walker->GetFloorBody().Get(), crate);
    EXPECT_EQ(other->GetFloorBody().Get(), crate);
    EXPECT_EQ(crate->CountStandingEntities(), 2);
    // An entity stands on one body at a time: joining the barrel takes it off the crate, whose
    // count drops from 2 to 1.
    barrel->AddStandingEntity(walker);
    EXPECT_EQ(walker->GetFloorBody().Get(), barrel);
    EXPECT_EQ(crate->CountStandingEntities(), 1);
    EXPECT_EQ(barrel->CountStandingEntities(), 1);
    // Standing does not make the entity one of the body's ordinary references.
    crate->Delete();
    world->Update(0.02f);
    EXPECT_EQ(world->FindEntity("Crate"), nullptr);
    EXPECT_EQ(other->GetFloorBody().Get(), nullptr);
    // The walker had left the crate before it went, so its reference to the barrel is not
    // disturbed.
    EXPECT_EQ(walker->GetFloorBody().Get(), barrel);
    other->Delete();
    walker->Delete();
    world->Update(0.02f);
    // It works the other way too: a walker that is removed drops out of the barrel's list, so no
    // dead entry stays behind.
    EXPECT_EQ(barrel->CountStandingEntities(), 0);
}

TEST_F(RigidBody, ADroppedBoxComesToRestOnTheGround) {
    cPhysicsScene* scene = world->GetPhysicsScene();
    NxActor* ground = scene->GetGroundBox();
    ASSERT_NE(ground, nullptr);
    NxBounds3 floor;
    // The height is read from the ground's bounds, so the test does not depend on where the ground
    // box stands.
    ground->getShapes()[0]->getWorldBounds(floor);
    cPxBodyBox* box = Box("Drop", floor.max.y + 200.0f);
    box->WakeUp();
    for (int i = 0; i < 600 && !box->IsSleeping(); ++i)
        Simulate(1.0f / 60.0f);
    box->PullPositionFromActor(1.0f / 60.0f);
    V3D at;
    box->GetPosition(&at);
    EXPECT_NEAR(at.y, floor.max.y + 25.0f, 3.0f);
    // The loop may also end at its step limit with the body still awake, so a small remaining
    // speed is allowed.
    EXPECT_LT(box->GetLinearVelocity().Length(), 5.0f);
}

// A box that notes its collision calls.
class HitBox : public cPxBodyBox {
public:
    HitBox(const char* name, float mass) : cPxBodyBox(name, 0, 0, 0, mass) {}
    void OnCollision(cWithLifeEntity* other, const void* contact) override {
        // The contact comes as an untyped pointer to the touch point. The point is copied at once,
        // so the record does not depend on the caller's memory. The other body is null when the
        // level was touched.
        hits.push_back({other, *static_cast<const V3D*>(contact)});
    }
    struct Hit {
        cWithLifeEntity* other;
        V3D point;
    };
    std::vector<Hit> hits;
};

class Contacts : public RigidBody {
protected:
    // What the SDK hands the report for a touch of the two actors at a point.
    void Report(NxActor* a, NxActor* b, const V3D& at) {
        // The contact data lives on this function's stack, so the report has to take what it needs
        // before onContactNotify returns.
        NxContactStreamData data;
        NxContactShapePair shapes;
        NxContactPoint p;
        p.point = NxVec3(at.x, at.y, at.z);
        shapes.points.push_back(p);
        data.pairs.push_back(shapes);
        NxContactPair pair;
        pair.actors[0] = a, pair.actors[1] = b;
        pair.stream = &data;
        NxUserContactReport* report = GetPhysicsScene()->getUserContactReport();
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on, with the
        // failure recorded.
        ASSERT_NE(report, nullptr);
        report->onContactNotify(pair, NX_NOTIFY_ON_START_TOUCH);
    }
};

TEST_F(Contacts, TheSpeedFilterUsesTheHeavierBodysMinimumImpactSpeed) {
    auto* light = new HitBox("Light", 10);
    // The masses decide whose limit counts. With the lighter body's 1000 the touch at 200.1 would
    // be filtered out; with the heavier body's 200 it passes, and 199.9 does not.
    auto* heavy = new HitBox("Heavy", 50);
    SetFloat(light, "MinVelSoundColl", 1000);
    SetFloat(heavy, "MinVelSoundColl", 200);
    cPhysicsScene* scene = world->GetPhysicsScene();
    struct Case {
        float speed;
        size_t hits;
    } cases[] = {{199.9f, 0}, {200.1f, 1}};
    for (const Case& c : cases) {
        light->hits.clear();
        light->SetVelocity(V3D(c.speed, 0, 0));
        Report(light->GetActor(), heavy->GetActor(), V3D(1, 2, 3));
        // The report only queues the pair. The OnCollision calls are made here, so the hits cannot
        // be checked any earlier.
        scene->ProcessContactPairs();
        ASSERT_EQ(light->hits.size(), c.hits) << c.speed;
        EXPECT_TRUE(heavy->hits.empty());
    }
    EXPECT_EQ(light->hits[0].other, heavy);
    EXPECT_EQ(light->hits[0].point, V3D(1, 2, 3));

    // a body touching the level alone: its own speed and limit, and it comes first
    heavy->SetVelocity(V3D(0, -300, 0));
    // The ground is named first, yet the call goes to the heavy body with a null partner. The
    // speed counts by its size, so -300 passes the limit of 200.
    Report(scene->GetGroundBox(), heavy->GetActor(), V3D(0, 0, 0));
    scene->ProcessContactPairs();
    ASSERT_EQ(heavy->hits.size(), 1u);
    EXPECT_EQ(heavy->hits[0].other, nullptr);
}

TEST_F(Contacts, ABodyDestroyableOnContactBreaksWithoutACollisionCall) {
    auto* glass = new HitBox("Glass", 10);
    auto* ram = new HitBox("Ram", 10);
    SetInt(glass, "DestroyableOnContact", 1);
    glass->SetLife(20);
    // The ram has no speed; being kinematic is what makes its touch break the glass.
    ram->SetKinematic(true);
    cPhysicsScene* scene = world->GetPhysicsScene();
    // Queued directly, so the pair does not pass through the contact report used above.
    scene->QueueContactPair(glass, ram, V3D(0, 0, 0));
    scene->ProcessContactPairs();
    EXPECT_EQ(glass->GetLife(), 0);
    EXPECT_TRUE(glass->hits.empty());
    // a slow dynamic body does not break it
    auto* vase = new HitBox("Vase", 10);
    SetInt(vase, "DestroyableOnContact", 1);
    vase->SetLife(20);
    auto* ball = new HitBox("Ball", 10);
    ball->SetVelocity(V3D(999, 0, 0));
    scene->QueueContactPair(vase, ball, V3D(0, 0, 0));
    scene->ProcessContactPairs();
    EXPECT_EQ(vase->GetLife(), 20);
    // A body that does not break gets the ordinary collision call and keeps its life.
    EXPECT_EQ(vase->hits.size(), 1u);
}

TEST_F(Contacts, TheTenthPairIsKeptAndTheEleventhDropped) {
    auto* a = new HitBox("A", 10);
    cPhysicsScene* scene = world->GetPhysicsScene();
    // The x of each point is its number in the order of queuing, 0 to 10. The last one kept is 9,
    // so a full queue turns away the newcomer and keeps the older pairs. Repeats of the same body
    // are not merged.
    for (int i = 0; i < 11; ++i)
        scene->QueueContactPair(a, nullptr, V3D(float(i), 0, 0));
    EXPECT_EQ(scene->GetQueuedContactCount(), 10u);
    scene->ProcessContactPairs();
    ASSERT_EQ(a->hits.size(), 10u);
    EXPECT_EQ(a->hits.back().point.x, 9.0f);
    EXPECT_EQ(scene->GetQueuedContactCount(), 0u);
}

TEST_F(Contacts, KinematicBodiesKeepOnlyTheirContactsWithTheLevel) {
    // The level file has to be written before LoadLevelCollision looks for it.
    CookSquare("Lv/Map/Map3D_1.pxm", 500, 0);
    ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
    NxShape* level = GetPhysicsManager()->GetLevelCollisionActor()->getShapes()[0];
    cPxBodyBox* kin = Box("Kin");
    cPxBodyBox* free = Box("Free");
    kin->SetKinematic(true);
    NxUserContactModify* modify = GetPhysicsScene()->getUserContactModify();
    ASSERT_NE(modify, nullptr);
    NxU32 flags = 0;
    NxContactCallbackData data;
    // True keeps the contact. The level and the kinematic shape may come in either order, so both
    // are tried.
    EXPECT_TRUE(modify->onContactConstraint(flags, level, kin->GetShape(), 0, 0, data));
    EXPECT_TRUE(modify->onContactConstraint(flags, kin->GetShape(), level, 0, 0, data));
    // A kinematic body's contact with another body is dropped, which is why the scene pushes such
    // bodies separately, as the tests after this one show.
    EXPECT_FALSE(modify->onContactConstraint(flags, kin->GetShape(), free->GetShape(), 0, 0, data));
    EXPECT_FALSE(modify->onContactConstraint(flags, level, free->GetShape(), 0, 0, data));
    // A missing shape is answered with false and must not be followed.
    EXPECT_FALSE(modify->onContactConstraint(flags, level, nullptr, 0, 0, data));
}

TEST_F(Contacts, TheFirstKinematicPushOfAStepWins) {
    cPxBodyBox* box = Box("Pushed");
    cPxBodyBox* other = Box("Other");
    cPhysicsScene* scene = world->GetPhysicsScene();
    // The scene holds one push at a time. The second call does not replace the first, so the other
    // body stays still.
    scene->SetKinematicPush(box, V3D(1, 0, 0));
    scene->SetKinematicPush(other, V3D(0, 0, 1));
    scene->ApplyKinematicPush();
    // impulse = direction x mass x KinVsDynAcceleration: speed 300
    EXPECT_NEAR(box->GetLinearVelocity().x, 300.0f, 1e-2f);
    EXPECT_EQ(other->GetLinearVelocity(), V3D(0, 0, 0));
    scene->ApplyKinematicPush(); // forgotten after use
    // A push that was still held would bring the speed to 600.
    EXPECT_NEAR(box->GetLinearVelocity().x, 300.0f, 1e-2f);
}

// A dynamic body touched by one of the player's own kinematic ragdoll parts
// is pushed level, away from the player, whichever actor the pair names
// first; another character's part, or a part that is not kinematic, pushes
// nothing.
TEST_F(Contacts, ThePlayersKinematicRagdollPartPushesADynamicBodyAwayLevel) {
    cActClass cls("Walker");
    // Two controllers of the same class, so that only the ragdoll's owner separates the player's
    // part from another character's.
    cActCtrl mine(nullptr, &cls), theirs(nullptr, &cls);
    cPxBodyBox* player = Box("Player");
    SetEntityActCtrl(player, &mine);
    world->SetPlayerSlot(0, player);
    cPxRagdollContainer own("RagDoll", 0, 0, 0), other("RagDoll2", 0, 0, 0);
    own.SetOwner(&mine, player);
    other.SetOwner(&theirs, nullptr);
    cPxBodyBox* part = Box("Arm");
    cPxBodyBox* crate = Box("Crate");
    // Seen from the player at the origin, the level offset is 30 and 40, a distance of 50. That
    // gives the direction (0.6, 0, 0.8) and, at speed 300, the velocity (180, 0, 240). The height
    // of 50 is left out.
    crate->SetPosition(V3D(30, 50, 40));
    cPhysicsScene* scene = world->GetPhysicsScene();
    struct Case {
        const char* what;
        cPxRagdollContainer* ragdoll;
        bool kinematic, crateFirst;
        V3D velocity;
    } cases[] = {
        {"the player's part", &own, true, false, V3D(180, 0, 240)},
        {"named second", &own, true, true, V3D(180, 0, 240)},
        {"another's part", &other, true, false, V3D()},
        {"a dynamic part", &own, false, false, V3D()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        crate->SetVelocity(V3D());
        // The entity's velocity and the actor's are both cleared, so that a push from one case
        // cannot pass for the result of the next.
        crate->SetLinearVelocity(V3D());
        part->SetRagdoll(k.ragdoll);
        part->SetKinematic(k.kinematic);
        if (k.crateFirst)
            Report(crate->GetActor(), part->GetActor(), V3D());
        else
            Report(part->GetActor(), crate->GetActor(), V3D());
        scene->ApplyKinematicPush();
        // Empties the contact queue, so this case's pair is not carried into the next.
        scene->ProcessContactPairs();
        const V3D v = crate->GetLinearVelocity();
        EXPECT_NEAR(v.x, k.velocity.x, 0.01f);
        EXPECT_NEAR(v.y, k.velocity.y, 0.01f);
        EXPECT_NEAR(v.z, k.velocity.z, 0.01f);
    }
    // The controllers and ragdolls are locals and die before TearDown deletes the world. The
    // entities' pointers to them are cleared first so that none is left dangling.
    part->SetRagdoll(nullptr);
    world->SetPlayerSlot(0, nullptr);
    SetEntityActCtrl(player, nullptr);
}

// Adds a square floor at y 0, loaded as level collision, to the world of the base fixture. The
// queries stay between 100 and 250 in x and z, well inside it.
class Queries : public RigidBody {
protected:
    void SetUp() override {
        // Has to come first: it makes the world whose scene is fetched below. If the load then
        // fails, the ASSERT ends the set-up and the test body is not run.
        RigidBody::SetUp();
        CookSquare("Lv/Map/Map3D_1.pxm", 500, 0);
        ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
        scene = world->GetPhysicsScene();
    }
    cPhysicsScene* scene = nullptr;
};

TEST_F(Queries, LineTestsHitTheFloorAndBodiesOnlyWhenTheMaskHasTheirGroup) {
    V3D point;
    cPhysicsScene::sLineHit hit;
    // The segment is only about 0.00005 long, too short to test. It counts as a miss, and a miss
    // leaves the point at the segment's end.
    EXPECT_FALSE(scene->LineTest(~0u, V3D(250, 100, 250), V3D(250, 100.00005f, 250), &point, &hit));
    EXPECT_EQ(point, V3D(250, 100.00005f, 250));

    ASSERT_TRUE(scene->LineTest(~0u, V3D(250, 100, 250), V3D(250, -100, 250), &point, &hit));
    EXPECT_NEAR(point.y, 0.0f, 0.01f);
    // The sign is left open, so the check holds whichever way the floor's triangles face.
    EXPECT_NEAR(std::fabs(hit.normal.y), 1.0f, 1e-3f);
    EXPECT_EQ(hit.entity, nullptr); // the level has no entity

    cPxBodyBox* box = Box("InTheWay", 50);
    // The actor is moved directly because the queries look at the actor; the entity's own position
    // is not needed here.
    box->GetActor()->setGlobalPosition(NxVec3(100, 50, 100));
    ASSERT_TRUE(scene->LineTest(~0u, V3D(100, 200, 100), V3D(100, -100, 100), &point, &hit));
    EXPECT_EQ(hit.entity, box);
    // Centre at 50 plus half the side, 25.
    EXPECT_NEAR(point.y, 75.0f, 0.5f);
    // without bit 0 the ray passes the body and meets the floor
    ASSERT_TRUE(scene->LineTest(~1u, V3D(100, 200, 100), V3D(100, -100, 100), &point, &hit));
    EXPECT_EQ(hit.entity, nullptr);
    EXPECT_NEAR(point.y, 0.0f, 0.01f);
}

TEST_F(Queries, ASphereSweptDownRestsJustAboveTheFloor) {
    V3D point;
    ASSERT_TRUE(scene->SweepSphere(~0u, V3D(250, 100, 250), V3D(250, -100, 250), 10, &point));
    // The centre stops at the radius of 10 plus a gap of 1.2, so the sphere ends up just clear of
    // the floor.
    EXPECT_NEAR(point.y, 11.2f, 0.05f);
    EXPECT_NEAR(point.x, 250.0f, 0.05f);
    // from equal to to: whether a sphere there overlaps something
    EXPECT_TRUE(scene->SweepSphere(~0u, V3D(250, 5, 250), V3D(250, 5, 250), 10, &point));
    // At height 5 a sphere of radius 10 reaches through the floor; at 50 it is clear of it. A
    // clear result returns the end point unchanged.
    EXPECT_FALSE(scene->SweepSphere(~0u, V3D(250, 50, 250), V3D(250, 50, 250), 10, &point));
    EXPECT_EQ(point, V3D(250, 50, 250));
}

TEST_F(Queries, SlidingThroughTheFloorIsPushedUpButNeverSidewaysInTheHorizontalMode) {
    V3D point;
    // full slide: the floor pushes the sphere up out of it
    ASSERT_TRUE(scene->SlideSphere(~0u, V3D(100, 30, 100), V3D(200, 5, 100), 10, false, &point));
    // The end at height 5 lies inside the floor, so the sphere is lifted to the same 11.2 at which
    // a sweep comes to rest.
    EXPECT_NEAR(point.y, 11.2f, 0.1f);
    // horizontal slide: a floor contact cannot be resolved; the last free
    // position stays
    ASSERT_TRUE(scene->SlideSphere(~0u, V3D(100, 30, 100), V3D(100, 5, 100), 10, true, &point));
    // Above 10 means the sphere does not touch the floor, and at most 30 means it was not lifted
    // above its start.
    EXPECT_GT(point.y, 10.0f);
    EXPECT_LE(point.y, 30.0f);
    // nothing in the way: false with the point at the end
    EXPECT_FALSE(scene->SlideSphere(~0u, V3D(100, 100, 100), V3D(200, 100, 100), 10, false, &point));
    EXPECT_EQ(point, V3D(200, 100, 100));
    // The corners are offsets from the centre: at height 0 the box spans -5 to 5 and cuts the
    // floor, at 50 it spans 45 to 55 and meets nothing.
    EXPECT_TRUE(scene->CheckBox(~0u, V3D(250, 0, 250), V3D(-5, -5, -5), V3D(5, 5, 5)));
    EXPECT_FALSE(scene->CheckBox(~0u, V3D(250, 50, 250), V3D(-5, -5, -5), V3D(5, 5, 5)));
}

TEST_F(Queries, AnOverlapIsResolvedOutOfTheFloorUnlessTheIterationLimitIsZero) {
    NxActor* level = GetPhysicsManager()->GetLevelCollisionActor();
    ASSERT_NE(level, nullptr);
    ASSERT_GT(level->getNbShapes(), 0u);
    // The resolve works against one given shape, so the floor's own shape is passed rather than
    // found by a query.
    NxShape* mesh = level->getShapes()[0];
    V3D point;
    ASSERT_TRUE(scene->ResolveSphereOverlap(~0u, mesh, V3D(250, 5, 250), 10, &point, false));
    EXPECT_NEAR(point.y, 11.2f, 0.05f);

    // the world's queries own the setting; a stand-in when they are absent
    cGvar* limit = FindGvar("c_sldi");
    // Owns the setting only when the test had to make it; one that was found is left to its owner.
    std::unique_ptr<cIGvar> own;
    if (!limit) {
        own.reset(new cIGvar("c_sldi", 10, 0, ""));
        limit = own.get();
    }
    int saved = 0, zero = 0;
    limit->AccessInt("Value", &saved, false);
    limit->AccessInt("Value", &zero, true);
    point = V3D(1, 2, 3);
    // The same call succeeded above. With no iterations allowed, the overlap cannot be resolved
    // and the result is false.
    EXPECT_FALSE(scene->ResolveSphereOverlap(~0u, mesh, V3D(250, 5, 250), 10, &point, false));
    // The setting may outlive this test, so its old value is put back. The check before it is an
    // EXPECT, so a failure there still reaches this line.
    limit->AccessInt("Value", &saved, true);
}

} // namespace
