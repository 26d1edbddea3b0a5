// What the layer's tests share: a byte stream over a vector, an output
// stream that keeps what the SDK reported, and a scene with the engine's
// gravity and timing over a cooked floor.
#pragma once

#include "platform/physx/NxPhysics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Writes append at the end while reads advance their own cursor, so a stream that was just cooked
// into can be handed straight to the SDK without rewinding. Values are stored as their raw bytes
// in the machine's own order.
class VectorStream : public NxStream {
public:
    std::vector<uint8_t> bytes;
    // Read position, mutable because the read methods are const. Reads never move it past the end
    // of bytes.
    mutable size_t at = 0;
    // Set by the first read that runs past the end; no method here clears it.
    mutable bool bad = false;

    NxU8 readByte() const override { return Read<NxU8>(); }
    NxU16 readWord() const override { return Read<NxU16>(); }
    NxU32 readDword() const override { return Read<NxU32>(); }
    NxF32 readFloat() const override { return Read<NxF32>(); }
    NxF64 readDouble() const override { return Read<NxF64>(); }
    // A read that doesn't fit gives no partial data: the whole buffer is zeroed and the cursor
    // jumps to the end. With 10 bytes and the cursor at 8, reading 4 yields four zero bytes and
    // leaves the cursor at 10, so further reads fail too.
    void readBuffer(void* buffer, NxU32 size) const override {
        if (at + size > bytes.size()) {
            std::memset(buffer, 0, size);
            bad = true;
            at = bytes.size();
            return;
        }
        std::memcpy(buffer, bytes.data() + at, size);
        at += size;
    }
    NxStream& storeByte(NxU8 v) override { return Store(v); }
    NxStream& storeWord(NxU16 v) override { return Store(v); }
    NxStream& storeDword(NxU32 v) override { return Store(v); }
    NxStream& storeFloat(NxF32 v) override { return Store(v); }
    NxStream& storeDouble(NxF64 v) override { return Store(v); }
    // The source must not lie inside bytes itself, since inserting may reallocate the vector.
    NxStream& storeBuffer(const void* b, NxU32 size) override {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + size);
        return *this;
    }
    bool failed() const override { return bad; }
    // The subtraction can't wrap as long as the cursor stays within bytes, which readBuffer
    // ensures.
    NxU32 remaining() const override { return NxU32(bytes.size() - at); }

private:
    // T must be trivially copyable. Leaving v uninitialised is fine because readBuffer fills it on
    // success and on failure.
    template <class T> T Read() const {
        T v;
        readBuffer(&v, sizeof(T));
        return v;
    }
    template <class T> NxStream& Store(T v) { return storeBuffer(&v, sizeof(T)); }
};

// Errors and violated assertions go into one list, in order of arrival, so a test can check either
// by its size.
class KeptReports : public NxUserOutputStream {
public:
    std::vector<std::string> errors;
    void reportError(NxErrorCode, const char* message, const char*, int) override { errors.push_back(message); }
    NxAssertResponse reportAssertViolation(const char* message, const char*, int) override {
        errors.push_back(message);
        // Lets the run go on after a violated assertion; the test finds it in errors.
        return NX_AR_CONTINUE;
    }
    void print(const char*) override {}
};

// A square floor of two triangles at y = 0, 2·half wide, cooked with the
// given triangle materials.
inline NxTriangleMesh* CookFloor(NxPhysicsSDK* sdk, float half, NxMaterialIndex m0, NxMaterialIndex m1) {
    const float points[] = {-half, 0, -half, half, 0, -half, half, 0, half, -half, 0, half};
    // wound so that the faces look up
    const NxU32 triangles[] = {0, 2, 1, 0, 3, 2};
    const NxMaterialIndex materials[] = {m0, m1};
    NxTriangleMeshDesc desc;
    desc.numVertices = 4, desc.numTriangles = 2;
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
    // The description only points at these local arrays, so cooking has to happen before the
    // function returns.
    desc.points = points, desc.triangles = triangles;
    desc.materialIndices = materials, desc.materialIndexStride = 2;
    VectorStream cooked;
    if (!NxCookTriangleMesh(desc, cooked))
        return nullptr;
    return sdk->createTriangleMesh(cooked);
}

// Holds the SDK, the scene and the reports for one test. The SDK and the cooking library both get
// the address of out, so TearDown has to shut them down before the members are destroyed.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &out);
        ASSERT_NE(sdk, nullptr);
        NxInitCooking(nullptr, &out);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0, -980, 0);
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        // Fixed steps of 1/60 s, at most 3 per simulate call. Step passes exactly 1/60 s, so each
        // of its rounds advances one step.
        scene->setTiming(1.0f / 60.0f, 3, NX_TIMESTEP_FIXED);
    }
    void TearDown() override {
        NxCloseCooking();
        NxReleasePhysicsSDK(sdk);
    }
    NxActor* AddFloor(NxMaterialIndex m0 = 0, NxMaterialIndex m1 = 0, NxCollisionGroup group = 0) {
        NxTriangleMesh* mesh = CookFloor(sdk, 1000, m0, m1);
        if (!mesh)
            return nullptr;
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        shape.group = group;
        // No body is given, which makes the floor a static actor.
        NxActorDesc actor;
        actor.shapes.pushBack(&shape);
        actor.name = "Floor";
        return scene->createActor(actor);
    }
    // half holds half extents: (10, 10, 10) gives a cube 20 wide. The result is null if the actor
    // can't be created.
    NxActor* AddBox(const NxVec3& at, const NxVec3& half, NxReal mass = 10, NxReal wake = NX_SLEEP_INTERVAL,
                    NxMaterialIndex material = 0) {
        NxBoxShapeDesc box;
        box.dimensions = half;
        box.materialIndex = material;
        NxBodyDesc body;
        body.wakeUpCounter = wake;
        NxActorDesc actor;
        actor.shapes.pushBack(&box);
        // The actor description points at the local box and body, so both have to live until
        // createActor returns.
        actor.body = &body;
        actor.globalPose.t = at;
        NxActor* a = scene->createActor(actor);
        if (a)
            a->updateMassFromShapes(0, mass);
        return a;
    }
    // Runs n steps of 1/60 s, so Step(60) is one second. fetchResults blocks until the step is
    // done, which has to happen before the next simulate.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            scene->simulate(1.0f / 60.0f);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    KeptReports out;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
