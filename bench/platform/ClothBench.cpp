// One 32 x 32 cloth held at two corners, stepped through the physics layer's
// cloth solver (receive buffers filled every step), beside a Bullet soft body
// made from the same grid with the same solver iterations, bending links and
// step. Neither has a body to collide with. Aim: at most 2x.
#include "platform/physx/NxPhysics.h"

#include "QuickRun.h"
#include "RatioReporter.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A grid of 32 x 32 points has 1024 particles and 31 * 31 * 2 = 1922 triangles. Both cloths take
// their size from this constant, so changing it keeps the two sides comparable.
const int kSide = 32;
// 32 points leave 31 gaps, so a side is 155 cm in the layer and 1.55 m in Bullet, which is given
// metres.
const float kSpacing = 5.0f; // cm
const int kIterations = 5;
const int kWarmUpSteps = 10;
// One benchmark iteration times this many steps together, so main divides by it to print the time
// of a single step.
const int kTimedSteps = 60;

// Minimal in-memory stream for the cooked mesh.
class Bytes : public NxStream {
public:
    std::vector<uint8_t> data;
    // Read position. It is mutable because the read overrides are const yet have to advance it; it
    // starts at 0, so a freshly written stream is read back from its first byte.
    mutable size_t at = 0;
    NxU8 readByte() const override { return Read<NxU8>(); }
    NxU16 readWord() const override { return Read<NxU16>(); }
    NxU32 readDword() const override { return Read<NxU32>(); }
    NxF32 readFloat() const override { return Read<NxF32>(); }
    NxF64 readDouble() const override { return Read<NxF64>(); }
    // A read that does not fit copies nothing and leaves the position alone. With 10 bytes stored
    // and the position at 8, a 4-byte read fails since 12 > 10, while a 2-byte read still succeeds
    // afterwards.
    void readBuffer(void* b, NxU32 size) const override {
        if (at + size > data.size())
            return;
        std::memcpy(b, data.data() + at, size);
        at += size;
    }
    NxStream& storeByte(NxU8 v) override { return storeBuffer(&v, 1); }
    NxStream& storeWord(NxU16 v) override { return storeBuffer(&v, 2); }
    NxStream& storeDword(NxU32 v) override { return storeBuffer(&v, 4); }
    NxStream& storeFloat(NxF32 v) override { return storeBuffer(&v, 4); }
    NxStream& storeDouble(NxF64 v) override { return storeBuffer(&v, 8); }
    // The typed store methods end here, appending raw bytes in the machine's own order. Reads copy
    // them back the same way, so values must be read in the order and sizes they were stored in.
    NxStream& storeBuffer(const void* b, NxU32 size) override {
        data.insert(data.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + size);
        return *this;
    }
    NxU32 remaining() const override { return NxU32(data.size() - at); }

private:
    // The value starts zeroed, so a read past the end returns 0 and not an indeterminate value.
    template <class T> T Read() const {
        T v{};
        readBuffer(&v, sizeof(T));
        return v;
    }
};

// The cloth as the layer runs it. The struct also owns the receive buffers and their counters,
// whose addresses go into the cloth descriptor, so it must not be moved and the vectors must not
// be resized while the cloth exists.
struct LayerCloth {
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    NxCloth* cloth = nullptr;
    std::vector<NxVec3> positions, normals;
    std::vector<NxU32> indices, parents;
    NxU32 counts[3] = {0, 0, 0};

    LayerCloth() {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
        NxInitCooking();
        NxSceneDesc sceneDesc;
        // The layer's scene is in centimetres: 980 cm/s² here is the 9.8 m/s² given to Bullet.
        sceneDesc.gravity = NxVec3(0, -980, 0);
        scene = sdk->createScene(sceneDesc);
        scene->setTiming(1.0f / 60.0f, 3, NX_TIMESTEP_FIXED);
        // the same grid and diagonals as Bullet's patch
        std::vector<float> points;
        std::vector<NxU32> triangles;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                points.insert(points.end(), {float(c) * kSpacing, 0.0f, float(r) * kSpacing});
        for (int r = 0; r + 1 < kSide; ++r)
            for (int c = 0; c + 1 < kSide; ++c) {
                // Corners of one cell: a and b lie on row r, d and e below them on row r + 1. Cell
                // (0, 0) has a = 0, b = 1, d = 32, e = 33.
                NxU32 a = NxU32(r * kSide + c), b = a + 1, d = a + kSide, e = d + 1;
                // The diagonal alternates like a chequerboard. Cell (0, 0) is even and splits
                // along 1-32; its neighbour (0, 1) is odd and splits along 1-34. A different split
                // would give the two solvers different diagonal links.
                if ((r + c) & 1)
                    triangles.insert(triangles.end(), {a, b, e, a, e, d});
                else
                    triangles.insert(triangles.end(), {d, a, b, d, b, e});
            }
        NxClothMeshDesc meshDesc;
        meshDesc.numVertices = NxU32(points.size() / 3), meshDesc.numTriangles = NxU32(triangles.size() / 3);
        // Both strides are 12 bytes: three floats per point and three 32-bit indices per triangle.
        meshDesc.pointStrideBytes = 12, meshDesc.triangleStrideBytes = 12;
        meshDesc.points = points.data(), meshDesc.triangles = triangles.data();
        Bytes cooked;
        NxCookClothMesh(meshDesc, cooked);
        NxClothDesc desc;
        desc.clothMesh = sdk->createClothMesh(cooked);
        desc.globalPose.t = NxVec3(0, 300, 0);
        desc.thickness = 0.5f;
        desc.solverIterations = kIterations;
        desc.flags = NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_DAMPING;
        // Vertex, normal and parent buffers have room for 2 * 1024 = 2048 entries, twice the
        // mesh's own vertices, while the index buffer holds just the mesh's 5766 indices.
        const NxU32 vertices = 2 * meshDesc.numVertices;
        positions.resize(vertices), normals.resize(vertices), parents.resize(vertices);
        indices.resize(triangles.size());
        NxMeshData& m = desc.meshData;
        m.verticesPosBegin = positions.data(), m.verticesPosByteStride = 12;
        m.verticesNormalBegin = normals.data(), m.verticesNormalByteStride = 12;
        m.maxVertices = vertices, m.numVerticesPtr = &counts[0];
        m.indicesBegin = indices.data(), m.indicesByteStride = 4;
        m.maxIndices = NxU32(indices.size()), m.numIndicesPtr = &counts[1];
        m.parentIndicesBegin = parents.data(), m.parentIndicesByteStride = 4;
        m.maxParentIndices = vertices, m.numParentIndicesPtr = &counts[2];
        cloth = scene->createCloth(desc);
        // Vertices 0 and 31 are the ends of row 0. Each is pinned at its starting place, the grid
        // point raised by the pose's 300 cm, so the pins do not stretch the cloth at the start.
        cloth->attachVertexToGlobalPosition(0, NxVec3(0, 300, 0));
        cloth->attachVertexToGlobalPosition(kSide - 1, NxVec3(float(kSide - 1) * kSpacing, 300, 0));
    }
    // Members are destroyed after this body, so the receive buffers are still alive while the SDK
    // is released.
    ~LayerCloth() {
        NxCloseCooking();
        NxReleasePhysicsSDK(sdk);
    }
    void Step() {
        scene->simulate(1.0f / 60.0f);
        scene->flushStream();
        // The true argument makes the call wait for the step to finish, which puts the whole step
        // inside the timed section.
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
};

// The same cloth in Bullet, in metres. The world holds pointers to the members declared above it;
// members die in reverse order, so the world goes before what it uses.
struct BulletCloth {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSoftBody* body = nullptr;

    BulletCloth() {
        world.setGravity(btVector3(0, -9.8f, 0));
        btSoftBodyWorldInfo& info = world.getWorldInfo();
        // Soft bodies take gravity from this info block and not from the world's setting, so it
        // has to be copied over before stepping.
        info.m_gravity = world.getGravity();
        info.m_sparsesdf.Initialize();
        const btScalar s = btScalar(kSpacing * 0.01f * (kSide - 1));
        // corners 00 and 10 (the first row's ends) are fixed
        body = btSoftBodyHelpers::CreatePatch(info, btVector3(0, 3, 0), btVector3(s, 3, 0), btVector3(0, 3, s),
                                              btVector3(s, 3, s), kSide, kSide, 1 + 2, true);
        body->m_cfg.piterations = kIterations;
        body->m_cfg.kDP = btScalar(0.005);
        // Adds links between nodes two links apart, which resist folding. It works from the links
        // the patch already has, so it has to follow CreatePatch.
        body->generateBendingConstraints(2, body->m_materials[0]);
        // 1024 * 0.01 gives 10.24 kg in total. Pinned nodes have zero inverse mass, which the
        // scaling leaves at zero, so they stay pinned.
        body->setTotalMass(btScalar(kSide * kSide) * btScalar(0.01));
        world.addSoftBody(body);
    }
    // The world does not own the body, so it is taken out first and then deleted, while the world
    // is still alive.
    ~BulletCloth() {
        world.removeSoftBody(body);
        delete body;
    }
    void Step() { world.stepSimulation(1.0f / 60.0f, 3, 1.0f / 60.0f); }
};

// Each iteration gets a new cloth, so every timed stretch covers the same part of the fall, steps
// 11 to 70. Building, warming up and destroying are kept off the clock.
template <class Cloth> void Stepping(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto cloth = std::make_unique<Cloth>();
        for (int i = 0; i < kWarmUpSteps; ++i)
            cloth->Step();
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i)
            cloth->Step();
        state.PauseTiming();
        cloth.reset();
        // The next round begins with PauseTiming, which expects a running timer, so the clock is
        // restarted even though nothing is left to time.
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_LayerCloth", [](benchmark::State& s) { Stepping<LayerCloth>(s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(QuickCount(3))
        ->Repetitions(QuickCount(3));
    benchmark::RegisterBenchmark("BM_BulletSoftBodyCloth", [](benchmark::State& s) { Stepping<BulletCloth>(s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(QuickCount(3))
        ->Repetitions(QuickCount(3));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.Fastest("BM_LayerCloth"), b = reporter.Fastest("BM_BulletSoftBodyCloth");
    // Without a positive Bullet time, for instance when a filter leaves that benchmark out, no
    // ratio is printed.
    if (b > 0) {
        const double r = a / b;
        // The times are seconds per iteration: 0.12 s over 60 steps prints as 2.000 ms per step.
        // The verdict is only text; the exit code stays 0.
        std::printf("\nCloth of %d x %d particles, layer / Bullet soft body (target <= 2.00): %.3f (%.3f ms, %.3f ms "
                    "per step) %s\n",
                    kSide, kSide, r, a * 1e3 / kTimedSteps, b * 1e3 / kTimedSteps, r <= 2.0 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
