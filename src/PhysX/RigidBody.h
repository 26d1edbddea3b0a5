// cPxBodyPhysics ("PxBodyPhysics"): the entity of one free rigid body, a
// dynamic actor with one shape in the world's physics scene, and its four
// kinds (box, capsule, sphere, convex mesh) that make that shape.
//
// The entity mirrors its actor: after each physics step the actor's pose
// and velocities are pulled into the entity's position, angles and
// velocity; position, angles, velocity, impulses, sleep and kinematic mode
// asked of the entity go to the actor. A body starts asleep. The kinds keep
// their sizes as they were written (the actor gets absolute sizes with a
// small minimum so that a negative or zero size never makes a broken shape),
// set the living entity's collision radius from them and give the shape a
// box skeleton for continuous collision from the scene's shared cache.
// Joints, linked pieces and node following arrive with breakable bodies;
// the ragdoll links with ragdolls.
#pragma once

#include "Entities/WithLifeEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Name.h"
#include "platform/physx/NxPhysics.h"
#include "platform/physx/NxuStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class cPhysicsScene;
class cPxRagdollContainer;

namespace EntityType {
const uint32_t PxBoxPhysics = 0x44BE6B43;
const uint32_t PxCapsulePhysics = 0x6303FD35;
const uint32_t PxSpherePhysics = 0x6B78F949;
const uint32_t PxConvexMeshPhysics = 0xB999C4C8;
} // namespace EntityType

class cPxBodyPhysics : public cWithLifeEntity {
public:
    cPxBodyPhysics(const char* name, float x, float y, float z);
    ~cPxBodyPhysics() override;

    // Script object (RigidBodyScript.cpp).
    const char* GetTypeName() const override { return "PxBodyPhysics"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Operations the class adds.
    virtual void SetupCcdSkeleton();
    virtual void CreateShape() = 0;
    virtual NxShape* GetShape() const;
    virtual bool RayCast(const V3D& origin, const V3D& direction, float length, V3D* point, V3D* normal,
                         bool skipRagdollParts);
    virtual bool OverlapSphere(const V3D& centre, float radius, bool skipRagdollParts);
    virtual void SetMaterialIndex(int index);
    virtual void SetRadialForceScalar(float value) { m_radialForceScalar = value; }
    virtual float GetRadialForceScalar() const { return m_radialForceScalar; }
    virtual bool IsSleeping() const;
    virtual void SetDamping(float value);
    virtual float GetDamping() const;
    virtual void SetNodeOffset(const M4D& offset) { m_nodeOffset = offset; }
    virtual const M4D& GetNodeOffset() const { return m_nodeOffset; }
    virtual void SetNodeName(const char* name) { m_nodeName = name ? name : ""; }
    virtual const char* GetNodeName() const { return m_nodeName.c_str() ? m_nodeName.c_str() : ""; }
    virtual void SetNodeIndex(int index) { m_nodeIndex = index; }
    virtual int GetNodeIndex() const { return m_nodeIndex; }
    virtual void SetPieceOffset(const V3D& offset) { m_pieceOffset = offset; }
    virtual V3D GetPieceOffset() const { return m_pieceOffset; }
    virtual void GetWorldBounds(V3D* min, V3D* max) const;
    virtual void PullPositionFromActor(float span);
    virtual void PullOrientationFromActor(float span);
    virtual void SetJointCollisionOff() { m_jointCollisionOff = true; }
    virtual bool IsJointCollisionOff() const { return m_jointCollisionOff; }
    virtual void SetDrivesNode() { m_drivesNode = true; }
    virtual bool DrivesNode() const { return m_drivesNode; }
    virtual void SetSkipStretchTest() { m_skipStretchTest = true; }
    virtual bool SkipsStretchTest() const { return m_skipStretchTest; }
    virtual bool AddDegenerateTime(float time);
    void SetMaxJointStretch(float squared) { m_maxJointStretch = squared; }
    float GetMaxJointStretch() const { return m_maxJointStretch; }
    // Links a damage part ("RDDamage") and takes its surface; null unlinks.
    void SetDamagePart(cBaseScriptType* part);
    // A ragdoll part gives every body of its ragdoll a new sleep period.
    void RenewRagdollSleep();
    cBaseScriptType* GetDamagePart() const { return m_damagePart; }
    virtual void ResetDegenerateTime() { m_degenerateTime = 0.0f; }

    // Overrides of the bases.
    void Update() override;
    void UpdatePhysics(float step) override;
    const char* GetEntityTypeName() const override { return "PxBodyPhysics"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxBodyPhysics || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void SetPosition(const V3D& position) override;
    void SetActive(bool active) override;
    void DebugRender() override;
    void SetSurfaceType(int type) override;
    void UpdateTimers(float step) override;
    void InterpolateAngles(bool extrapolate, float fraction) override;
    void SetAngles(const V3D& angles) override;
    void SetMass(float mass) override;
    // Auto destroy: an unseen body deletes itself after a while.
    void PlaceModel(float time) override;

    // Game-side operations.
    void WakeUp();
    void PutToSleep();
    // False while the body follows a model node.
    bool SetKinematic(bool on);
    bool IsKinematic() const;
    bool IsStatic() const;
    void SetCollisionEnabled(bool on);
    bool IsCollisionDisabled() const;
    void SetKinematicContactsEnabled(bool on);
    void AddImpulse(const V3D& impulse);
    void AddImpulseAtPosition(const V3D& impulse, const V3D& point);
    void SetLinearVelocity(const V3D& v);
    void SetAngularVelocity(const V3D& v) override;
    V3D GetLinearVelocity() const;
    V3D GetActorAngularVelocity() const;
    V3D GetPointVelocity(const V3D& point) const;
    void SetSleepTime(float time) {
        m_sleepRequested = false;
        m_nextSleepTime = time;
    }
    float GetNextSleepTime() const { return m_nextSleepTime; }

    // Breakable bodies, pieces and joints (RigidBodyPieces.cpp).
    // Links the piece first; false (logged) for the body itself or one of
    // its parents. A piece linked elsewhere leaves its old parent first.
    bool LinkPiece(cPxBodyPhysics* piece);
    void CrashObject(float force);
    void AttachToModelNode(const char* objectName, const char* nodeName);
    void DetachFromModelNode();
    void AllocJoints(int count);
    // The joint's index; -1 (logged, no joint made) when the arrays are full.
    int AddJoint(const NxJointDesc& desc, cEntity* other);
    void ReleaseJoints();
    V3D GetJointAnchor(int n) const;
    void SetJointAnchor(int n, const V3D& point);
    // Null: the world (or no such joint).
    cEntity* GetJointedEntity(int n) const;
    NxJoint* GetJoint(int n) const;
    void SetJointsBreakable(float maxForce, float maxTorque);
    void StoreWorldJointAnchor();
    void RestoreWorldJoint();
    void AddWorldJoint(const V3D& point);
    // -1 when the last joint held the body to the world and was released,
    // else the joint count.
    int RemoveLastWorldJoint();
    int GetJointCount() const { return m_jointCount; }
    int GetJointCapacity() const { return m_jointCapacity; }
    cPxBodyPhysics* GetPieceParent() const { return m_pieceParent; }
    // The linked pieces, the one linked last first.
    const std::vector<cPxBodyPhysics*>& GetPieces() const { return m_pieces; }
    cEntity* GetAttachedObject() const { return m_attachRef.Get(); }
    // The entity's standing reference leaves the body it named and names this one.
    void AddStandingEntity(cWithLifeEntity* entity);
    int CountStandingEntities() const;
    // Tells every entity standing on the body that its floor moved or goes.
    void NotifyStandingEntities();

    NxActor* GetActor() const { return m_actor; }
    NxCCDSkeleton* GetSavedSkeleton() const { return m_savedSkeleton; }
    bool IsRagdollPart() const { return m_ragdoll != nullptr; }
    cPxRagdollContainer* GetRagdoll() const { return m_ragdoll; }
    void SetRagdoll(cPxRagdollContainer* ragdoll) { m_ragdoll = ragdoll; }
    float GetDissolveSoundEnd() const { return m_dissolveSoundEnd; }
    float GetSurfaceHitVolume() const { return m_surfaceHitVolume; }
    int GetSurfaceHitSoundCount() const { return m_surfaceHitSoundCount; }
    const char* GetSurfaceHitSound() const { return m_surfaceHitSound.c_str() ? m_surfaceHitSound.c_str() : ""; }
    int GetAttachNodeIndex() const { return m_attachNodeIndex; }
    bool IsDestroyableOnContact() const { return m_destroyableOnContact; }
    float GetMinImpactSpeed() const { return m_minImpactSpeed; }
    bool IsDetachable() const { return m_detachable; }
    const V4D& GetCurrentOrientation() const { return m_currentOrientation; }
    const V4D& GetPreviousOrientation() const { return m_previousOrientation; }
    float GetUnseenTime() const { return m_unseenTime; }

protected:
    // The kind's bit (box 0x100, sphere 0x200, capsule 0x400, convex mesh
    // 0x800) joins the collision mask, where the world's body queries (mask
    // 0xF00) look for it.
    void AddEntityFlags(uint32_t bits) { SetCollisionMask(GetCollisionMask() | bits); }
    // Colour of the kinds' shape drawing: dim while asleep or kinematic.
    uint32_t ShapeColour() const;
    void DrawName(const V3D& at) const;
    void ShowAngles(const V3D& drawn);
    cPhysicsScene* SceneManager() const;

    bool m_kinematicPieceStatus = false;
    V3D m_worldJointAnchor;
    float m_dissolveSoundEnd = -1.0f;
    bool m_speedWarned = false;
    bool m_detachable = true;
    bool m_jointCollisionOff = false;
    bool m_skipStretchTest = false;
    bool m_destroyableOnContact = false;
    bool m_autoDestroy = false;
    bool m_drivesNode = false;
    bool m_crashableElement = false;
    M4D m_nodeOffset;
    CName m_nodeName;
    int m_nodeIndex = -1;
    int m_attachNodeIndex = -1;
    V3D m_pieceOffset;
    int m_jointCapacity = 0, m_jointCount = 0;
    bool m_sleepRequested = false;
    float m_degenerateTime = 0.0f;
    float m_maxJointStretch = 0.0f;
    float m_nextSleepTime = 0.0f;
    float m_unseenTime = 0.0f;
    cBaseScriptType* m_damagePart = nullptr;
    cPxRagdollContainer* m_ragdoll = nullptr;
    NxActor* m_actor = nullptr;
    V4D m_previousOrientation{0, 0, 0, 1};
    V4D m_currentOrientation{0, 0, 0, 1};
    float m_surfaceHitVolume = 0.1f;
    float m_dissolveDelayTime = 0.5f;
    float m_dissolveDeleteTime = 4.0f;
    bool m_dissolveAndBurn = false;
    float m_minImpactSpeed = 100.0f;
    int m_surfaceHitSoundCount = 0;
    int m_crashableModelNodeIndex = -1;
    V3D m_keepingForce;
    NxCCDSkeleton* m_savedSkeleton = nullptr;
    float m_radialForceScalar = 0.0f;
    CName m_surfaceHitSound;
    bool m_useWhipCollisionMesh = false, m_weakPoint = false, m_dontBlockAim = false;
    cPxBodyPhysics* m_pieceParent = nullptr;
    std::vector<cPxBodyPhysics*> m_pieces;
    size_t m_pieceCursor = 0;
    EntityRef m_attachRef;
    // The standing references of the living entities on the body.
    cLinkNode m_standing;
    std::vector<NxJoint*> m_joints;
    std::vector<std::unique_ptr<EntityRef>> m_jointedEntities;

    static float s_stepAccumulator;
    static V3D s_tempPosition;
};

// ---------------------------------------------------------------- the kinds (RigidBodyShapes.cpp)

class cPxBodyBox : public cPxBodyPhysics {
public:
    cPxBodyBox(const char* name, float x, float y, float z, float mass);
    const char* GetTypeName() const override { return "PxBoxPhysics"; }
    const char* GetEntityTypeName() const override { return "PxBoxPhysics"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxBoxPhysics || cPxBodyPhysics::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    void DebugRender() override;
    void SetupCcdSkeleton() override;
    void CreateShape() override;

    // Stored as (x, z, y).
    void SetBoxDimensions(const V3D& size, float scale);
    V3D GetStoredSizes() const { return m_sizes; }

private:
    V3D m_sizes{-1, -1, -1};
};

class cPxBodyCapsule : public cPxBodyPhysics {
public:
    cPxBodyCapsule(const char* name, float x, float y, float z, float mass);
    const char* GetTypeName() const override { return "PxCapsulePhysics"; }
    const char* GetEntityTypeName() const override { return "PxCapsulePhysics"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxCapsulePhysics || cPxBodyPhysics::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    void DebugRender() override;
    void SetupCcdSkeleton() override;
    void CreateShape() override;

    void SetCapsuleRadius(float radius, float scale);
    void SetCapsuleLength(float length, float scale);
    float GetCapsuleRadius() const { return m_radius; }
    float GetCapsuleLength() const { return m_length; }

private:
    float m_radius = -1.0f, m_length = -1.0f;
};

class cPxBodySphere : public cPxBodyPhysics {
public:
    cPxBodySphere(const char* name, float x, float y, float z, float radius, float mass);
    const char* GetTypeName() const override { return "PxSpherePhysics"; }
    const char* GetEntityTypeName() const override { return "PxSpherePhysics"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxSpherePhysics || cPxBodyPhysics::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    void DebugRender() override;
    void CreateShape() override;

    void SetSphereRadius(float radius, float scale);
    float GetSphereRadius() const { return m_radius; }

private:
    float m_radius;
};

class cPxBodyConvexMesh : public cPxBodyPhysics {
public:
    cPxBodyConvexMesh(const char* name, float x, float y, float z, float mass);
    const char* GetTypeName() const override { return "PxConvexMeshPhysics"; }
    const char* GetEntityTypeName() const override { return "PxConvexMeshPhysics"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxConvexMeshPhysics || cPxBodyPhysics::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    void DebugRender() override;
    void SetupCcdSkeleton() override;
    void CreateShape() override {}
    void SetMass(float mass) override;

    // The mesh from the scene's import ("file"), or cooked from the
    // description's points when given; false when no shape was made.
    bool CreateConvexShape(const char* file, const NxuConvexMesh* description, float scale);
    void SetPxsOffset(const V3D& offset) { m_importOffset = offset; }
    bool IsShapeCreated() const { return m_shapeCreated; }

private:
    bool m_shapeCreated = false;
    float m_mass;
    V3D m_importOffset;
};

// The rigid-body configuration variables.
struct sRigidBodyConfig {
    int ShowPxPhysicsDebugNames = 0;
    int PxUpdateKinematicActors = 1;
    float PxRagDollDisableTime = 15.0f;
    float PxRagDollPartMaxDegTime = 1.0f;
    float AutoDestroyWaitTime = 10.0f;
    float MaxVelocityWarning = 5000.0f;
    float DissolveTimeSoundPerc = 0.5f;
};
sRigidBodyConfig& RigidBodyConfig();
// The script function a detached ragdoll part hands its owner's name to
// ("RemoveDetachedEntity").
const char* RemoveDetachedEntityFunction();

// Registers the four kinds with the world's creation by type hash.
void RegisterRigidBodyClasses();

// The impact sound of a rigid body hitting another living entity (or none:
// the level) at a contact point; installed as the world's body collision
// sound by the physics services.
void PlayImpactSound(cEntity* first, cEntity* second, const V3D& point);

// The native script function "WakeUpSurroundingObjects" (one length-prefixed
// entity name): wakes that body and pushes it down a little.
void RegisterRigidBodyNatives();
