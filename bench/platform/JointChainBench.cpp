// A hanging chain of 200 boxes joined by 6-DOF joints (linear axes locked,
// angular axes within limits), the first held to the world, stepped through
// the physics layer, beside raw Bullet with the same generic 6-DOF
// constraints and the same joint-force feedback. Aim: at most 1.2x.
#include "platform/physx/NxPhysics.h"

#include "QuickRun.h"
#include "RatioReporter.h"

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kLinks = 200;
const float kHalf = 5.0f; // cm
const float kMass = 1.0f; // kg
// Limit in radians, about 29 degrees either way, used for both swings and the twist on both sides.
const float kSwing = 0.5f;
const int kWarmUpSteps = 10;
const int kTimedSteps = 60;

// Link i hangs along +x from the world anchor at the origin, 300 cm up.
NxVec3 LinkCentre(int i) {
    // Centres are one box length apart: link 0 is at x = 5, link 1 at 15 and link 199 at 1995. The
    // chain therefore starts as a straight horizontal line and swings down during the run.
    return NxVec3(kHalf + float(i) * 2.0f * kHalf, 300.0f, 0.0f);
}

// The chain built through the layer, in centimetres. Each pass of the constructor makes one box
// and joins it to the box before, so links have to be created in order.
struct LayerChain {
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    LayerChain() {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0, -980, 0);
        scene = sdk->createScene(desc);
        scene->setTiming(1.0f / 60.0f, 3, NX_TIMESTEP_FIXED);
        // Null for the first link, which joins that box to the world instead of to another body.
        NxActor* previous = nullptr;
        for (int i = 0; i < kLinks; ++i) {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(kHalf, kHalf, kHalf);
            NxBodyDesc body;
            NxActorDesc actor;
            // The descriptors hold the addresses of box and body, so these locals have to live
            // until createActor returns.
            actor.shapes.pushBack(&box);
            actor.body = &body;
            actor.globalPose.t = LinkCentre(i);
            NxActor* a = scene->createActor(actor);
            // With density 0 the mass comes from the second argument, so each box weighs 1 kg
            // whatever its volume.
            a->updateMassFromShapes(0, kMass);
            NxD6JointDesc joint;
            // The actors are filled in before the global anchor and axis, since those are turned
            // into frames local to the two actors.
            joint.actor[0] = a, joint.actor[1] = previous;
            // The anchor is the middle of the box's left face: x = 0 for link 0 and x = 10 for
            // link 1, where it meets the right face of link 0.
            joint.setGlobalAnchor(LinkCentre(i) - NxVec3(kHalf, 0, 0));
            joint.setGlobalAxis(NxVec3(1, 0, 0));
            joint.xMotion = joint.yMotion = joint.zMotion = NX_D6JOINT_MOTION_LOCKED;
            joint.swing1Motion = joint.swing2Motion = joint.twistMotion = NX_D6JOINT_MOTION_LIMITED;
            joint.swing1Limit.value = joint.swing2Limit.value = kSwing;
            joint.twistLimit.low.value = -kSwing, joint.twistLimit.high.value = kSwing;
            // With no flags set, joined boxes do not collide with each other. Neighbours touch
            // face to face, so contacts between them would add work and fight the joints.
            joint.jointFlags = 0;
            scene->createJoint(joint);
            previous = a;
        }
    }
    ~LayerChain() { NxReleasePhysicsSDK(sdk); }
    void Step() {
        scene->simulate(1.0f / 60.0f);
        scene->flushStream();
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
};

// The same chain in metres on plain Bullet. Member order matters: feedback, joints and bodies are
// destroyed before the world and the shape, and joints before the bodies they refer to.
struct RawChain {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // One shape serves all links, which is why the inertia is also computed just once.
    btBoxShape shape{btVector3(kHalf, kHalf, kHalf) * btScalar(0.01)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofConstraint>> joints;
    std::vector<btJointFeedback> feedback;
    RawChain() {
        world.setGravity(btVector3(0, -9.8f, 0));
        // Sized in full before the loop because each joint keeps a pointer to its element; growing
        // the vector later would leave those pointers dangling.
        feedback.resize(kLinks);
        btVector3 inertia;
        shape.calculateLocalInertia(kMass, inertia);
        // Joint frame on the link's own side, 0.05 m towards the previous link.
        const btTransform half(btMatrix3x3::getIdentity(), btVector3(-kHalf * 0.01f, 0, 0));
        for (int i = 0; i < kLinks; ++i) {
            const NxVec3 c = LinkCentre(i);
            btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &shape, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(c.x, c.y, c.z) * btScalar(0.01));
            bodies.emplace_back(new btRigidBody(info));
            world.addRigidBody(bodies.back().get());
            btRigidBody& other = i ? *bodies[size_t(i) - 1] : btTypedConstraint::getFixedBody();
            // The other side of the same point. For link 1, 0.15 - 0.05 and 0.05 + 0.05 both give
            // x = 0.10 m. The fixed body sits at the origin, so link 0 uses the world position 3 m
            // up.
            const btTransform otherFrame = i ? btTransform(btMatrix3x3::getIdentity(), btVector3(kHalf * 0.01f, 0, 0))
                                             : btTransform(btMatrix3x3::getIdentity(), btVector3(0, 3.0f, 0));
            auto* j = new btGeneric6DofConstraint(*bodies.back(), other, half, otherFrame, true);
            // Equal lower and upper limits lock an axis in Bullet; a lower limit above the upper
            // one would free it.
            j->setLinearLowerLimit(btVector3(0, 0, 0)), j->setLinearUpperLimit(btVector3(0, 0, 0));
            j->setAngularLowerLimit(btVector3(-kSwing, -kSwing, -kSwing));
            j->setAngularUpperLimit(btVector3(kSwing, kSwing, kSwing));
            j->setJointFeedback(&feedback[size_t(i)]);
            j->enableFeedback(true);
            // The true argument turns off collisions between the two joined bodies, as the layer's
            // cleared joint flags do.
            world.addConstraint(j, true);
            joints.emplace_back(j);
        }
    }
    // The world only refers to joints and bodies, and it outlives both vectors, so everything is
    // taken out of it before the vectors free their elements.
    ~RawChain() {
        for (auto& j : joints)
            world.removeConstraint(j.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    void Step() {
        world.stepSimulation(1.0f / 60.0f, 3, 1.0f / 60.0f);
        // what the layer does after each sub-step: read and clear the feedback
        volatile btScalar sink = 0;
        for (btJointFeedback& f : feedback) {
            // Writing to a volatile keeps the compiler from dropping the reads, whose cost belongs
            // in the comparison.
            sink = sink + f.m_appliedForceBodyA.length() + f.m_appliedTorqueBodyA.length();
            f.m_appliedForceBodyA.setZero(), f.m_appliedTorqueBodyA.setZero();
            f.m_appliedForceBodyB.setZero(), f.m_appliedTorqueBodyB.setZero();
        }
    }
};

// A new chain per iteration makes each run time the same stretch of the swing, steps 11 to 70,
// with building and teardown off the clock.
template <class Chain> void Stepping(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto chain = std::make_unique<Chain>();
        for (int i = 0; i < kWarmUpSteps; ++i)
            chain->Step();
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i)
            chain->Step();
        state.PauseTiming();
        chain.reset();
        // Pause and resume have to alternate, so the clock runs again before the next round pauses
        // it.
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_LayerJointChain", [](benchmark::State& s) { Stepping<LayerChain>(s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(QuickCount(3))
        ->Repetitions(QuickCount(3));
    benchmark::RegisterBenchmark("BM_RawBulletJointChain", [](benchmark::State& s) { Stepping<RawChain>(s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(QuickCount(3))
        ->Repetitions(QuickCount(3));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.Fastest("BM_LayerJointChain"), b = reporter.Fastest("BM_RawBulletJointChain");
    // Guards the division when the Bullet benchmark gave no time.
    if (b > 0) {
        const double r = a / b;
        std::printf("\nChain of %d jointed bodies, layer / raw Bullet (target <= 1.20): %.3f (%.2f ms, %.2f ms per "
                    "step) %s\n",
                    kLinks, r, a * 1e3 / kTimedSteps, b * 1e3 / kTimedSteps, r <= 1.2 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
