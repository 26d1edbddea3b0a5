// cPxCloth ("PxCloth"): the entity of one simulated cloth and the model
// that shows it.
//
// The SDK cloth lives in the holder with the receive buffers it fills after
// every simulation; each update hands them to the model's cloth mesh and
// moves the entity to the centre of the received vertices. Only
// CreateFromModel gives the entity a cloth: before that (or when it is
// refused) every operation does nothing and reports no hit. The vertex
// buffers are made TearableClothMemoryFactor times the mesh once, so tearing
// never reallocates them; the render mesh takes 16-bit indices, so a cloth
// whose buffers would pass 65,536 vertices is refused.
//
// A cloth sleeps through the SDK's test, "Enable" 0, or, when tearable,
// after TearableClothTimeToSleep awake seconds without a push; a tearable
// cloth forced to sleep is first pulled back inside the level.
#pragma once

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "character/HitParts/CollisionCapsule.h"
#include "platform/physx/NxPhysics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cPxBodyPhysics;

// The SDK cloth, its creation pose and the buffers it writes its mesh into.
struct sClothHolder {
    NxMat33 rotation; // given at creation, never changed
    V3D position;
    NxCloth* cloth = nullptr;

    std::vector<NxVec3> positions, normals;
    std::vector<NxU32> indices, parentIndices;
    NxU32 vertexCount = 0, indexCount = 0, parentIndexCount = 0;

    sClothHolder() = default;
    ~sClothHolder() { Release(); }
    sClothHolder(const sClothHolder&) = delete;
    sClothHolder& operator=(const sClothHolder&) = delete;

    // False (logged, no cloth) when the scene refuses it or the buffers
    // would pass the 16-bit index range.
    bool Create(NxScene* scene, NxClothMesh* mesh, NxU32 vertexCount, NxU32 triangleCount, const V3D& position,
                const V3D& angles);
    void Release();
};

class cPxCloth : public cEntity {
public:
    cPxCloth(const char* name, float x, float y, float z);
    ~cPxCloth() override;

    // Operations the class adds.
    virtual void TransformVertices(const NxMat33& rotation, const V3D& position);
    // False (logged) when no cloth is made; the render mesh may be missing
    // (a bad ".tc") while the cloth still simulates.
    virtual bool CreateFromModel(const char* path, NxClothMesh* mesh, const V3D& angles);
    virtual void AttachToCollidingShapes();
    virtual void DetachFromBody(cPxBodyPhysics* body);
    virtual bool SaveState(const char* fileName);
    virtual bool LoadState(const char* fileName);
    // maxDistanceSq: none when null; a hit at that squared distance or
    // beyond is a miss.
    virtual bool RayCast(const V3D& origin, const V3D& direction, NxU32* vertex, bool tear, const float* maxDistanceSq);
    virtual void AddImpulseAtVertex(const V3D& impulse, NxU32 vertex, bool scaled);
    virtual void AddExplosion(const V3D& position, const V3D& vector, float radius, bool scaled);
    virtual void GetBoundingSphere(V3D* centre, float* radius) const;
    virtual void JitterExternalAcceleration();
    virtual void SetAngles(const V3D& angles);
    virtual V3D GetAngles() const { return m_angles; }
    virtual bool WasRendered() const;
    virtual void SetExternalAcceleration(const V3D& acceleration);
    virtual V3D GetExternalAcceleration() const;
    virtual void WakeUp();
    virtual void ForceSleep();
    virtual bool IsSleeping() const;
    virtual bool IsTearable() const;

    // Overrides of the bases.
    const char* GetTypeName() const override { return "PxCloth"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Update() override;
    void UpdatePhysics(float seconds) override;
    const char* GetEntityTypeName() const override { return "PxCloth"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::PxCloth || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void SetPosition(const V3D& position) override;
    bool TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) override;
    void DebugRender() override;
    CModeloHandle* GetModelHandle() override { return &m_model; }

    // The physics step's name for the per-step physics work.
    void PhysicsStep(float seconds) { UpdatePhysics(seconds); }
    NxCloth* GetCloth() const { return m_holder->cloth; }
    const sClothHolder& GetHolder() const { return *m_holder; }
    float GetAwakeTime() const { return m_awakeTime; }
    // The radius of the sphere that answers the world's contact tests (0: off).
    float GetTouchRadius() const { return m_capsule.VRadius; }
    V3D GetBaseExternalAcceleration() const { return m_baseExternalAcceleration; }

private:
    void SetTouchRadiusFromBounds();
    void SetFlag(NxU32 flag, bool on);

    sCollisionCapsule m_capsule;
    V3D m_angles;
    V3D m_tempForcePos;
    V3D m_baseExternalAcceleration;
    float m_awakeTime = 0.0f;
    float m_tempForceRadius = 0.0f;
    float m_shotImpulseFactor = 1000000.0f;
    float m_explImpulseFactor = 1500.0f;
    std::unique_ptr<sClothHolder> m_holder;
    CModeloHandle m_model;
    bool m_saveClothState = false;
};

// Registers "PxCloth" with the world's creation by type hash.
void RegisterClothClass();
