// A field of box stacks stepped through the physics layer beside raw Bullet
// stepping the same scene with the same parameters (box size, mass, gravity,
// friction, damping, restitution threshold, solver slop, one 1/60 s sub-step
// per frame). One iteration builds a fresh field (untimed), lets it settle
// for half a second and times the next second of steps, before the bodies
// fall asleep. Prints the time ratio layer / raw; the aim is at most 1.1.
#include "platform/physx/NxPhysics.h"

#include "QuickRun.h"
#include "RatioReporter.h"

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const float kHalf = 25.0f;   // cm
const float kMass = 10.0f;   // kg
const int kColumns = 100;    // stacks on a 10 × 10 grid
const int kWarmUpSteps = 30; // contacts in place before timing
const int kTimedSteps = 60;

float ColumnX(int c) {
    return float(c % 10) * 4.0f * kHalf;
}
float ColumnZ(int c) {
    return float(c / 10) * 4.0f * kHalf;
}
// Box i stands in column i % kColumns, level i / kColumns, with a small gap.
NxVec3 BoxCentre(int i) {
    int c = i % kColumns, level = i / kColumns;
    return NxVec3(ColumnX(c), kHalf + float(level) * (2.0f * kHalf + 0.5f), ColumnZ(c));
}

struct LayerScene {
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    explicit LayerScene(int boxes) {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0, -980, 0);
        scene = sdk->createScene(desc);
        scene->setTiming(1.0f / 60.0f, 3, NX_TIMESTEP_FIXED);
        NxBoxShapeDesc ground;
        ground.dimensions = NxVec3(5000, 50, 5000);
        NxActorDesc groundActor;
        groundActor.shapes.pushBack(&ground);
        groundActor.globalPose.t = NxVec3(0, -50, 0);
        scene->createActor(groundActor);
        for (int i = 0; i < boxes; ++i) {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(kHalf, kHalf, kHalf);
            NxBodyDesc body;
            NxActorDesc actor;
            actor.shapes.pushBack(&box);
            actor.body = &body;
            actor.globalPose.t = BoxCentre(i);
            NxActor* a = scene->createActor(actor);
            a->updateMassFromShapes(0, kMass);
        }
    }
    ~LayerScene() { NxReleasePhysicsSDK(sdk); }
    void Step() {
        scene->simulate(1.0f / 60.0f);
        scene->flushStream();
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
};

struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(50, 0.5, 50)};
    btBoxShape boxShape{btVector3(kHalf, kHalf, kHalf) * btScalar(0.01)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    explicit RawScene(int boxes) {
        world.setGravity(btVector3(0, -9.8f, 0));
        // the layer's defaults: bounce threshold 2 cm/s, skin width 0.025 cm
        world.getSolverInfo().m_restitutionVelocityThreshold = btScalar(0.02);
        world.getSolverInfo().m_linearSlop = btScalar(0.00025);
        Add(0, &groundShape, btVector3(0, -0.5f, 0));
        for (int i = 0; i < boxes; ++i) {
            NxVec3 c = BoxCentre(i);
            Add(kMass, &boxShape, btVector3(c.x, c.y, c.z) * btScalar(0.01));
        }
    }
    void Add(float mass, btCollisionShape* shape, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        // Bullet multiplies the two frictions, the layer averages them: √0.5
        // on both sides gives the layer's 0.5
        info.m_friction = 0.70710678f;
        info.m_restitution = 0;
        info.m_angularDamping = 0.05f;
        bodies.emplace_back(new btRigidBody(info));
        world.addRigidBody(bodies.back().get());
    }
    ~RawScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    void Step() { world.stepSimulation(1.0f / 60.0f, 3, 1.0f / 60.0f); }
};

template <class Scene> void Stepping(benchmark::State& state, int boxes) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(boxes);
        for (int i = 0; i < kWarmUpSteps; ++i)
            scene->Step();
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i)
            scene->Step();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int sizes[] = {QuickCount(1000, 100), QuickCount(3000, 300)};
    for (int n : sizes) {
        std::string layer = "BM_LayerStep/" + std::to_string(n), raw = "BM_RawBulletStep/" + std::to_string(n);
        benchmark::RegisterBenchmark(layer.c_str(), [n](benchmark::State& s) { Stepping<LayerScene>(s, n); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(QuickCount(3))
            ->Repetitions(QuickCount(3));
        benchmark::RegisterBenchmark(raw.c_str(), [n](benchmark::State& s) { Stepping<RawScene>(s, n); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(QuickCount(3))
            ->Repetitions(QuickCount(3));
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTime per step, layer / raw Bullet (target <= 1.10, fastest runs):\n");
    for (int n : sizes) {
        auto a = reporter.fastest.find("BM_LayerStep/" + std::to_string(n));
        auto b = reporter.fastest.find("BM_RawBulletStep/" + std::to_string(n));
        if (a == reporter.fastest.end() || b == reporter.fastest.end() || b->second <= 0)
            continue;
        double r = a->second / b->second;
        std::printf("%5d boxes: %.3f  (layer %.2f ms, raw %.2f ms per step) %s\n", n, r, a->second * 1e3 / kTimedSteps,
                    b->second * 1e3 / kTimedSteps, r <= 1.1 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
