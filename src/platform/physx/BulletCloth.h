// Inside the physics layer: the cloth solver of our own.
//
// Bullet's soft bodies can neither tear a vertex nor tell where a new vertex
// came from, so cloth is a position-based particle solver beside the Bullet
// world, stepped after it in every sub-step. It works in centimetres; only
// the pushes it gives dynamic bodies cross into Bullet's metres. Particles
// keep their rest positions (the cooked mesh's own), so a vertex torn off
// keeps the rest lengths of the edges it takes along.
#pragma once

#include "platform/physx/BulletBackend.h"

namespace nxb {

class ClothImpl : public NxCloth {
public:
    ClothImpl(SceneImpl* s, ClothMeshImpl* m) : scene(s), mesh(m) { ++mesh->refs; }
    ~ClothImpl() override;
    // Places the particles and checks the receive buffers; false (reported)
    // when they cannot hold the mesh.
    bool Init(const NxClothDesc& desc);

    NxScene& getScene() const override;
    NxClothMesh* getClothMesh() const override { return mesh; }
    void setFlags(NxU32 f) override;
    NxU32 getFlags() const override { return flags; }

    void setBendingStiffness(NxReal v) override;
    NxReal getBendingStiffness() const override { return bendingStiffness; }
    void setStretchingStiffness(NxReal v) override;
    NxReal getStretchingStiffness() const override { return stretchingStiffness; }
    void setDampingCoefficient(NxReal v) override;
    NxReal getDampingCoefficient() const override { return dampingCoefficient; }
    void setFriction(NxReal v) override;
    NxReal getFriction() const override { return friction; }
    void setTearFactor(NxReal v) override;
    NxReal getTearFactor() const override { return tearFactor; }
    void setAttachmentTearFactor(NxReal v) override;
    NxReal getAttachmentTearFactor() const override { return attachmentTearFactor; }
    void setCollisionResponseCoefficient(NxReal v) override;
    NxReal getCollisionResponseCoefficient() const override { return collisionResponse; }
    void setAttachmentResponseCoefficient(NxReal v) override;
    NxReal getAttachmentResponseCoefficient() const override { return attachmentResponse; }
    void setSleepLinearVelocity(NxReal v) override;
    NxReal getSleepLinearVelocity() const override { return sleepLinearVelocity; }
    void setThickness(NxReal v) override;
    NxReal getThickness() const override { return thickness; }
    NxReal getDensity() const override { return density; }
    void setSolverIterations(NxU32 n) override;
    NxU32 getSolverIterations() const override { return iterations; }

    void setMeshData(const NxMeshData& data) override;
    NxMeshData getMeshData() const override { return meshData; }
    NxU32 getNumberOfParticles() const override { return NxU32(pos.size()); }
    void getPositions(void* buffer, NxU32 byteStride) const override;
    void setPositions(const void* buffer, NxU32 byteStride) override;
    void getVelocities(void* buffer, NxU32 byteStride) const override;
    void setVelocities(const void* buffer, NxU32 byteStride) override;
    void getWorldBounds(NxBounds3& bounds) const override;

    void attachToCollidingShapes(NxU32 attachmentFlags) override;
    void attachToShape(const NxShape* shape, NxU32 attachmentFlags) override;
    void detachFromShape(const NxShape* shape) override;
    void attachVertexToGlobalPosition(NxU32 vertexId, const NxVec3& position) override;
    void freeVertex(NxU32 vertexId) override;

    bool raycast(const NxRay& worldRay, NxVec3& hit, NxU32& vertexId) override;
    bool tearVertex(NxU32 vertexId, const NxVec3& normal) override;
    // The split itself; the plane's normal is in rest space or the world.
    bool Tear(NxU32 vertex, const NxVec3& normal, bool inRest);

    void addForceAtVertex(const NxVec3& force, NxU32 vertexId, NxForceMode mode) override;
    void addForceAtPos(const NxVec3& position, NxReal magnitude, NxReal radius, NxForceMode mode) override;
    void setExternalAcceleration(const NxVec3& a) override;
    NxVec3 getExternalAcceleration() const override { return externalAcceleration; }

    bool isSleeping() const override { return sleeping; }
    void wakeUp(NxReal wakeCounterValue) override;
    void putToSleep() override;

    // One sub-step of h seconds.
    void Step(float h);
    // After a simulate call: held forces end, the receive buffers are filled.
    void EndSimulate();
    void ForgetShape(const ShapeImpl* shape);

    struct Link {
        NxU32 a, b;
        float rest;
    };
    struct Collider;

    SceneImpl* scene;
    ClothMeshImpl* mesh;
    NxU32 flags = 0;
    NxReal thickness = 0, density = 0, bendingStiffness = 1, stretchingStiffness = 1, dampingCoefficient = 0,
           friction = 0, tearFactor = 1.5f, attachmentTearFactor = 1.5f, collisionResponse = 0, attachmentResponse = 0,
           sleepLinearVelocity = -1;
    NxU32 iterations = 5;
    NxVec3 externalAcceleration;
    NxMeshData meshData;
    bool sleeping = false;
    float wakeCounter = NX_SLEEP_INTERVAL;
    bool dirty = true;

    // per particle
    std::vector<NxVec3> pos, prev, vel, rest, accel;
    std::vector<float> mass, invMass;
    std::vector<NxU32> parent;
    std::vector<const ShapeImpl*> attachShape; // with attached: null holds it at a world position
    std::vector<NxVec3> attachAt;              // in the shape's frame, or the world position
    std::vector<uint8_t> attached;
    std::vector<NxU32> attachedList;

    std::vector<NxU32> triangles; // three particle numbers each
    std::vector<Link> stretch, bend;
    bool topologyDirty = true;

private:
    NxU32 Capacity() const;
    bool Known(NxU32 vertex, const char* call) const;
    void Rebuild();
    void UpdateMasses();
    void SetAttached(NxU32 i, const ShapeImpl* shape, const NxVec3& at);
    void RefreshAttachedList();
    void PlaceAttached();
    void GatherColliders(std::vector<Collider>& out, float reach) const;
    void Collide(float h, std::vector<Collider>& colliders);
    void Solve(const std::vector<Link>& links, float stiffness);
    void Damp(float h);
    void TearStretched();
    void WriteMeshData();
};

} // namespace nxb
