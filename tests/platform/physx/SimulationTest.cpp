// The layer's scenes driving the real Bullet backend: falling, resting,
// sleeping, damping, materials, kinematic moves and contact reports.
#include "PhysxTestKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Drives a scene through the Bullet backend: the tests build actors, advance time in steps of 1/60
// s and compare positions, speeds and contact counts with values worked out by hand in
// centimetres, with gravity at 980. Two small callback types collect what the scene tells its user
// while it steps: one notes the first touch, the other answers whether a contact may act. Both
// live on the test's stack and are registered by pointer, so they must outlast the stepping. The
// tests on the SceneTest fixture share its sdk, scene and kept error reports, while the two at the
// end create and release the SDK themselves.
struct CountReports : NxUserContactReport {
    int starts = 0;
    int calls = 0;
    // Stays -1 until a touch starts, so a missing landing can't pass for a landing at step 0.
    int firstStep = -1;
    // Written by the test's own loop, not by the callback, which only copies it into firstStep.
    int step = 0;
    NxVec3 firstPoint;
    NxActor* actors[2] = {nullptr, nullptr};
    void onContactNotify(NxContactPair& pair, NxU32 events) override {
        ++calls;
        // The events are a bit mask, so the start bit is tested on its own; other notifications
        // count in calls only.
        if (!(events & NX_NOTIFY_ON_START_TOUCH))
            return;
        // Only the first start fills in the step, actors and point; later ones just raise the
        // count.
        if (starts++ == 0) {
            firstStep = step;
            actors[0] = pair.actors[0], actors[1] = pair.actors[1];
            // The stream is nested: a pair, then a patch, then a point must be advanced to before
            // getPoint has anything to read. Without a point, firstPoint keeps its default.
            NxContactStreamIterator i(pair.stream);
            if (i.goNextPair() && i.goNextPatch() && i.goNextPoint())
                firstPoint = i.getPoint();
        }
    }
};

// A contact modifier with a fixed answer: returning false drops the constraint, returning true
// keeps it. The test can flip the answer between steps.
struct Refuse : NxUserContactModify {
    bool answer = false;
    int asked = 0;
    NxReal restitution = -1;
    bool onContactConstraint(NxU32&, const NxShape*, const NxShape*, NxU32, NxU32,
                             NxContactCallbackData& data) override {
        ++asked;
        restitution = data.restitution;
        return answer;
    }
};

// The box is 25 cm in half height, so its underside starts 500 cm up. It lands at about 990 cm/s,
// which is 16.5 cm a step, and that sets the tolerance on the contact point's height.
TEST_F(SceneTest, DroppedBoxLandsAtTheFreeFallTimeOnceAndComesToRest) {
    ASSERT_NE(AddFloor(), nullptr);
    CountReports reports;
    scene->setUserContactReport(&reports);
    // Touches are reported only for pairs that ask for it; this asks for pairs within group 0,
    // which both the floor and the box belong to.
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH);
    // a crate big enough not to pass through the thin floor at 10 m/s
    NxActor* box = AddBox(NxVec3(0, 525, 0), NxVec3(25, 25, 25));
    ASSERT_NE(box, nullptr);
    // Counting from 1 makes firstStep the number of steps run when the touch came. The 300 steps
    // are 5 s: about one to fall, the rest to settle and fall asleep.
    for (reports.step = 1; reports.step <= 300; ++reports.step)
        Step();
    // t = sqrt(2·500 / 980) s, 60.6 steps of 1/60 s
    double expected = std::sqrt(2.0 * 500.0 / 980.0) * 60.0;
    EXPECT_NEAR(reports.firstStep, expected, 1.5);
    // A second start would mean that the box had left the floor and come back.
    EXPECT_EQ(reports.starts, 1);
    EXPECT_NEAR(reports.firstPoint.y, 0.0f, 17.0f); // within one step of travel (16.5)
    // Exactly one of the two actors must be the box; the order within a pair is left open.
    EXPECT_TRUE((reports.actors[0] == box) != (reports.actors[1] == box));
    EXPECT_NEAR(box->getGlobalPosition().y, 25.0f, 1.5f);
    EXPECT_LT(box->getLinearVelocity().magnitude(), 1.0f);
    EXPECT_TRUE(box->isSleeping());
}

TEST_F(SceneTest, BodiesSleepAndWakeAsAsked) {
    ASSERT_NE(AddFloor(), nullptr);
    // The closing 0 is the wake counter, which other boxes give as NX_SLEEP_INTERVAL; with nothing
    // on it the body begins asleep, even in mid air.
    NxActor* asleep = AddBox(NxVec3(0, 200, 0), NxVec3(10, 10, 10), 10, 0);
    NxActor* awake = AddBox(NxVec3(100, 200, 0), NxVec3(10, 10, 10));
    ASSERT_TRUE(asleep && awake);
    EXPECT_TRUE(asleep->isSleeping());
    EXPECT_FALSE(awake->isSleeping());
    Step(10);
    // Gravity does not act on a sleeping body, while the awake one has dropped roughly 14 cm in
    // these ten steps.
    EXPECT_FLOAT_EQ(asleep->getGlobalPosition().y, 200.0f);
    EXPECT_LT(awake->getGlobalPosition().y, 200.0f);

    asleep->wakeUp();
    EXPECT_FALSE(asleep->isSleeping());
    Step(10);
    EXPECT_LT(asleep->getGlobalPosition().y, 200.0f);

    awake->putToSleep();
    EXPECT_TRUE(awake->isSleeping());
    NxVec3 held = awake->getGlobalPosition();
    Step(5);
    // Exact equality is meant here: a sleeping body is not integrated, so not even rounding may
    // shift it.
    EXPECT_EQ(awake->getGlobalPosition(), held);
    awake->addForce(NxVec3(0, 100, 0), NX_IMPULSE);
    // No step lies between the impulse and this check, so the wake must happen within addForce.
    EXPECT_FALSE(awake->isSleeping());
}

// Bullet's own damping clamps the factor to 1, and at 1 it takes away all the speed in one step.
// The rule wanted here scales the speed by 1 - d·h instead: with d = 1.5 that is 0.975 a step, so
// 100 becomes 97.5 and, after 60 steps, about 21.9.
TEST_F(SceneTest, DampingAboveOneSlowsWithoutStoppingInOneStep) {
    // Without gravity or a floor, damping is the only thing that changes the speed.
    scene->setGravity(NxVec3(0, 0, 0));
    NxActor* body = AddBox(NxVec3(0, 0, 0), NxVec3(10, 10, 10));
    ASSERT_NE(body, nullptr);
    body->setLinearDamping(1.5f);
    body->setLinearVelocity(NxVec3(100, 0, 0));
    Step();
    float v = body->getLinearVelocity().x;
    EXPECT_NEAR(v, 100.0f * (1.0f - 1.5f / 60.0f), 0.01f);
    // Together with the step above this makes 60, the exponent in the next check.
    Step(59);
    EXPECT_NEAR(body->getLinearVelocity().x, 100.0f * std::pow(1.0f - 1.5f / 60.0f, 60.0f), 0.1f);
    EXPECT_GT(body->getLinearVelocity().x, 0.0f);
}

TEST_F(SceneTest, FrictionCombinesByTheAverage) {
    NxMaterialDesc rough, smooth;
    rough.dynamicFriction = rough.staticFriction = 0.6f;
    smooth.dynamicFriction = smooth.staticFriction = 0.2f;
    NxMaterial* floorMaterial = scene->createMaterial(rough);
    NxMaterial* boxMaterial = scene->createMaterial(smooth);
    ASSERT_TRUE(floorMaterial && boxMaterial);
    // the floor's triangles carry the rough material
    NxActor* floor = AddFloor(floorMaterial->getMaterialIndex(), floorMaterial->getMaterialIndex());
    ASSERT_NE(floor, nullptr);
    NxActor* box = AddBox(NxVec3(0, 10, 0), NxVec3(10, 10, 10), 10, NX_SLEEP_INTERVAL, boxMaterial->getMaterialIndex());
    ASSERT_NE(box, nullptr);
    // The box starts exactly on the floor; these steps let the contact settle before the slide is
    // measured.
    Step(10);
    box->setLinearVelocity(NxVec3(300, 0, 0));
    NxReal start = box->getGlobalPosition().x;
    // At 0.4 · 980 = 392 cm/s² the box stops after about 0.77 s, well within these 2 s.
    Step(120);
    // v² / (2 μ g): 114.8 with μ = 0.4; the product (0.12) would slide 383
    EXPECT_NEAR(box->getGlobalPosition().x - start, 300.0f * 300.0f / (2 * 0.4f * 980.0f), 8.0f);
    EXPECT_NEAR(box->getLinearVelocity().x, 0.0f, 10.0f); // stopped, give or take settling
}

TEST_F(SceneTest, KinematicBodyReachesItsTargetOverOneSimulate) {
    NxBoxShapeDesc shape;
    NxBodyDesc body;
    body.flags |= NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.shapes.pushBack(&shape);
    desc.body = &body;
    desc.density = 1;
    NxActor* mover = scene->createActor(desc);
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->readBodyFlag(NX_BF_KINEMATIC));
    mover->moveGlobalPosition(NxVec3(30, 0, 0));
    // A single call covers three sub-steps, so the target must be met when the whole call ends,
    // not after its first sub-step.
    scene->simulate(3.0f / 60.0f);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_NEAR(mover->getGlobalPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(mover->getGlobalPosition().y, 0.0f, 1e-3f); // no gravity on a kinematic body
}

// Only the actor with the modification flag is put to the callback, so the plain box lands under
// the same refusing modifier while the flagged one falls through.
TEST_F(SceneTest, ContactModificationDropsTheRefusedPairs) {
    ASSERT_NE(AddFloor(), nullptr);
    Refuse modify;
    scene->setUserContactModify(&modify);
    NxActor* refused = AddBox(NxVec3(0, 30, 0), NxVec3(10, 10, 10));
    NxActor* plain = AddBox(NxVec3(100, 30, 0), NxVec3(10, 10, 10));
    ASSERT_TRUE(refused && plain);
    refused->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    Step(60);
    EXPECT_GT(modify.asked, 0);
    EXPECT_LT(refused->getGlobalPosition().y, -100.0f);
    EXPECT_NEAR(plain->getGlobalPosition().y, 10.0f, 1.5f);

    // The scene still holds the same object, so the changed answer takes effect at the next step.
    modify.answer = true;
    refused->setGlobalPosition(NxVec3(0, 30, 0));
    // Moving the body leaves its velocity alone; after a second of falling that is near 980 cm/s,
    // and the box would no longer start from rest.
    refused->setLinearVelocity(NxVec3(0, 0, 0));
    Step(60);
    EXPECT_NEAR(refused->getGlobalPosition().y, 10.0f, 1.5f);
}

TEST_F(SceneTest, SimulateWhilePendingIsRefusedAndFetchWithoutSimulateAnswersFalse) {
    EXPECT_FALSE(scene->fetchResults(NX_RIGID_BODY_FINISHED, false));
    scene->simulate(1.0f / 60.0f);
    size_t before = out.errors.size();
    scene->simulate(1.0f / 60.0f);
    // The second simulate adds exactly one error and leaves the first one pending, which the next
    // fetch then completes.
    EXPECT_EQ(out.errors.size(), before + 1);
    EXPECT_TRUE(scene->fetchResults(NX_RIGID_BODY_FINISHED, false));
    // A successful fetch ends the pending step, so there is nothing left to collect.
    EXPECT_FALSE(scene->fetchResults(NX_RIGID_BODY_FINISHED, false));
}

TEST_F(SceneTest, FixedTimingRunsWholeSubStepsUpToTheLimit) {
    NxU32 steps = 0;
    NxReal h;
    NxU32 most;
    NxTimeStepMethod method;
    struct Case {
        float seconds;
        NxU32 subSteps;
    } cases[] = {{1.0f / 60.0f, 1}, {1.0f / 120.0f, 0}, {1.0f / 120.0f, 1}, {10.0f / 60.0f, 3}, {0, 0}};
    for (const Case& c : cases) {
        scene->simulate(c.seconds);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        scene->getTiming(h, most, method, &steps);
        EXPECT_EQ(steps, c.subSteps) << c.seconds;
    }
}

TEST_F(SceneTest, CreationFailuresAnswerNullWithAReport) {
    NxBoxShapeDesc bad;
    bad.dimensions = NxVec3(-1, 1, 1);
    NxActorDesc desc;
    desc.shapes.pushBack(&bad);
    EXPECT_EQ(scene->createActor(desc), nullptr);
    EXPECT_FALSE(out.errors.empty());

    NxTriangleMesh* mesh = CookFloor(sdk, 10, 0, 0);
    ASSERT_NE(mesh, nullptr);
    NxTriangleMeshShapeDesc meshShape;
    meshShape.meshData = mesh;
    NxBodyDesc body;
    NxActorDesc moving;
    moving.shapes.pushBack(&meshShape);
    // The body makes the actor a moving one, and a triangle mesh is refused for those.
    moving.body = &body;
    EXPECT_EQ(scene->createActor(moving), nullptr);

    NxMaterialDesc material;
    // Restitution ends at 1; above that each bounce would gain energy.
    material.restitution = 2;
    EXPECT_EQ(scene->createMaterial(material), nullptr);
    NxSceneDesc sceneDesc;
    sceneDesc.gravity = NxVec3(NAN, 0, 0);
    EXPECT_EQ(sdk->createScene(sceneDesc), nullptr);
    // The refused actors must leave nothing behind in the scene.
    EXPECT_EQ(scene->getNbActors(), 0u);
}

// Three ways to fall through the floor, told apart by the report: an ignored pair and a body
// without collision make no contact, while a body without response still touches but is not
// pushed.
TEST_F(SceneTest, PairsCanBeKeptApartOrLeftWithoutResponse) {
    NxActor* floor = AddFloor();
    ASSERT_NE(floor, nullptr);
    CountReports reports;
    scene->setUserContactReport(&reports);
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH);
    NxActor* ignored = AddBox(NxVec3(0, 30, 0), NxVec3(10, 10, 10));
    NxActor* ghost = AddBox(NxVec3(100, 30, 0), NxVec3(10, 10, 10));
    NxActor* unseen = AddBox(NxVec3(200, 30, 0), NxVec3(10, 10, 10));
    ASSERT_TRUE(ignored && ghost && unseen);
    scene->setActorPairFlags(*ignored, *floor, NX_IGNORE_PAIR);
    // Read back in the opposite order from the one it was set in, so a pair has no direction; the
    // group's start-touch flag isn't mixed in either.
    EXPECT_EQ(scene->getActorPairFlags(*floor, *ignored), NxU32(NX_IGNORE_PAIR));
    ghost->raiseActorFlag(NX_AF_DISABLE_RESPONSE);
    unseen->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    Step(60);
    EXPECT_LT(ignored->getGlobalPosition().y, -100.0f);
    EXPECT_LT(unseen->getGlobalPosition().y, -100.0f);
    EXPECT_LT(ghost->getGlobalPosition().y, -100.0f);
    // only the body without response still touched the floor on its way
    EXPECT_EQ(reports.starts, 1);
    EXPECT_TRUE(reports.actors[0] == ghost || reports.actors[1] == ghost);
}

// With restitution 1 on both sides only the threshold can stop a bounce. It is given as a negative
// speed, so 35 cm/s lies between the two impacts.
TEST_F(SceneTest, SlowContactsDoNotBounce) {
    sdk->setParameter(NX_BOUNCE_THRESHOLD, -35);
    NxMaterialDesc bouncy;
    bouncy.restitution = 1;
    NxMaterial* m = scene->createMaterial(bouncy);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(AddFloor(m->getMaterialIndex(), m->getMaterialIndex()), nullptr);
    // impact speeds √(2·980·h): 31 cm/s from 0.5 cm, 313 cm/s from 50 cm
    NxActor* slow = AddBox(NxVec3(0, 10.5f, 0), NxVec3(10, 10, 10), 10, NX_SLEEP_INTERVAL, m->getMaterialIndex());
    NxActor* fast = AddBox(NxVec3(100, 60, 0), NxVec3(10, 10, 10), 10, NX_SLEEP_INTERVAL, m->getMaterialIndex());
    ASSERT_TRUE(slow && fast);
    // Starting from 0 leaves out the downward speeds, so only a rebound can raise these.
    float highest = 0, slowHighest = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        if (i > 8)
            highest = std::max(highest, fast->getLinearVelocity().y);
        // The slow box lands after about two steps and the fast one after about nineteen, so 30
        // steps hold both impacts and the start of the fast rebound.
        if (i > 3)
            slowHighest = std::max(slowHighest, slow->getLinearVelocity().y);
    }
    EXPECT_GT(highest, 150.0f);
    EXPECT_LT(slowHighest, 10.0f);
}

TEST_F(SceneTest, SkeletonsKeepFastBodiesFromPassingThroughWhenCcdIsOn) {
    ASSERT_NE(AddFloor(), nullptr);
    const float cube[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    const NxU32 faces[] = {0, 1, 2, 0, 2, 3};
    NxSimpleTriangleMesh points;
    points.numVertices = 8, points.numTriangles = 2;
    // Twelve bytes is three floats for a point and three indices for a triangle.
    points.pointStrideBytes = 12, points.triangleStrideBytes = 12;
    points.points = cube, points.triangles = faces;
    NxCCDSkeleton* skeleton = sdk->createCCDSkeleton(points);
    ASSERT_NE(skeleton, nullptr);
    // Fires a small ball at the floor and returns its height after ten steps. At 83 cm a step it
    // goes from 40 to -43 in the first one, never overlapping the floor at a step's end, so only
    // the swept test can catch it.
    auto shoot = [&](bool ccd) {
        sdk->setParameter(NX_CONTINUOUS_CD, ccd ? 1.0f : 0.0f);
        NxSphereShapeDesc ball;
        ball.radius = 2;
        ball.ccdSkeleton = skeleton;
        NxBodyDesc body;
        body.linearVelocity = NxVec3(0, -5000, 0); // 83 cm a step
        NxActorDesc desc;
        desc.shapes.pushBack(&ball);
        desc.body = &body;
        desc.density = 0.01f;
        desc.globalPose.t = NxVec3(ccd ? 50.0f : -50.0f, 40, 0);
        NxActor* a = scene->createActor(desc);
        Step(10);
        // Read before the release, after which the actor may not be used.
        float y = a->getGlobalPosition().y;
        scene->releaseActor(*a);
        return y;
    };
    EXPECT_LT(shoot(false), -100.0f);
    EXPECT_GT(shoot(true), -1.0f);
    // Both balls are released by now, so neither holds the skeleton and it can be released in
    // turn.
    EXPECT_EQ(skeleton->getReferenceCount(), 0u);
    sdk->releaseCCDSkeleton(*skeleton);
}

// Counts blocks handed out and still held. The other malloc forms all forward to malloc(size_t),
// so each request is counted once.
struct CountingAllocator : NxUserAllocator {
    long live = 0, total = 0;
    void* mallocDEBUG(size_t n, const char*, int, const char*, int) override { return malloc(n); }
    void* mallocDEBUG(size_t n, const char*, int) override { return malloc(n); }
    void* malloc(size_t n, int) override { return malloc(n); }
    void* malloc(size_t n) override {
        ++live, ++total;
        // The std:: is needed: inside this type a bare malloc names the member and would call
        // itself without end.
        return std::malloc(n);
    }
    void* realloc(void* p, size_t n) override { return std::realloc(p, n); }
    void free(void* p) override {
        // Freeing null is allowed and must not lower the count.
        if (p)
            --live;
        std::free(p);
    }
};

TEST(PhysicsSdk, BulletAllocatesThroughTheProgramsAllocator) {
    CountingAllocator counting;
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &counting);
    ASSERT_NE(sdk, nullptr);
    NxSceneDesc desc;
    NxScene* scene = sdk->createScene(desc);
    ASSERT_NE(scene, nullptr);
    NxSphereShapeDesc sphere;
    NxBodyDesc body;
    NxActorDesc actor;
    actor.shapes.pushBack(&sphere);
    actor.body = &body;
    ASSERT_NE(scene->createActor(actor), nullptr);
    scene->simulate(1.0f / 60.0f);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_GT(counting.total, 0);
    // The scene and its actor are not released one by one, so the live count returns to 0 only if
    // the SDK's release takes down everything it owns.
    NxReleasePhysicsSDK(sdk);
    EXPECT_EQ(counting.live, 0);
}

// The SDK is shared and counted: a second create returns the same pointer, and each create needs
// its own release.
TEST(PhysicsSdk, WrongVersionFailsAndASecondCreateSharesTheSdk) {
    KeptReports out;
    // Begins as no error, so the later value must have been written by the failing call.
    NxSDKCreateError error = NXCE_NO_ERROR;
    EXPECT_EQ(NxCreatePhysicsSDK(0x2070000, nullptr, &out, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_WRONG_VERSION);
    NxPhysicsSDK* a = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &out);
    NxPhysicsSDK* b = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &out);
    EXPECT_EQ(a, b);
    NxReleasePhysicsSDK(b);
    EXPECT_NE(a->createScene(NxSceneDesc()), nullptr); // still alive after one release
    NxReleasePhysicsSDK(a);
}

} // namespace
