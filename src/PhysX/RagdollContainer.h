// Ragdoll containers: the object entity a character that can fall as a
// ragdoll owns, holding the physics pieces that stand for the nodes of its
// model (piece i belongs to the model's ragdoll slot i).
//
// cPxRagdollContainer ("PxRagdollContainer") holds rigid bodies joined by
// joints and the cloths hanging from them. While the character is
// animated its bodies are placed on their nodes at the class's slot rate;
// once the ragdoll takes over, the bodies drive the nodes (blending from
// the animation over 0.1 s), stretched joints are watched, and the owner
// entity follows the bodies. cPxDynamicRagdollContainer
// ("PxDynamicRagdollContainer") holds kinematic triangle-mesh elements that
// follow the animated model as a precise hit volume.
//
// The body table holds 48 bodies; a description with more keeps the first
// 48 in use and the rest are refused with a log line.
#pragma once

#include "Entities/ObjEntity.h"
#include "Sound/SoundEmitter.h"

#include <memory>
#include <vector>

class cActClass;
class cActCtrl;
class cPxBodyPhysics;
class cPxDynamicElement;

namespace EntityType {
const uint32_t PxRagdollContainer = 0x47BBF10F;
const uint32_t PxDynamicRagdollContainer = 0x7D67C9B4;
} // namespace EntityType

// What both kinds share: the owner, the piece references, the bounds, the
// ray cache and the follow accumulator.
class cPxRagdollBase : public cObjEntity {
public:
    cPxRagdollBase(const char* name, float x, float y, float z);
    ~cPxRagdollBase() override;

    void SetOwner(cActCtrl* owner, cEntity* ownerEntity);
    cActCtrl* GetOwner() const { return m_owner; }
    cEntity* GetOwnerEntity() const { return m_ownerEntity.Get(); }
    // The owner's class; null without owner.
    cActClass* GetOwnerActClass() const;

    int GetPieceCount() const { return int(m_pieces.size()); }
    cEntity* GetPiece(int i) const;
    const V3D& GetBoundsMin() const { return m_boundsMin; }
    const V3D& GetBoundsMax() const { return m_boundsMax; }
    float GetFollowAccumulator() const { return m_followAccumulator; }
    void SetFollowAccumulator(float value) { m_followAccumulator = value; }

    // False when nothing is cached for the query.
    bool GetRayCache(int query, bool* result) const;
    // A piece going away leaves the owner's part list.
    void ForgetPiece(cEntity* piece);
    void SetRayCache(int query, bool result) {
        m_rayQuery = query;
        m_rayResult = result;
    }

    bool Delete() override;
    void SetPosition(const V3D& position) override;
    void SetActive(bool active) override;
    void DebugRender() override;

protected:
    // Appends a reference and mirrors it into the owner's part list.
    void AddPiece(cEntity* piece);
    void DeletePieces();
    // Due when the accumulator reached the class's slot time (or in every step when asked).
    bool FollowDue(float dt);
    void UnionBounds();

    cActCtrl* m_owner = nullptr;
    EntityRef m_ownerEntity;
    std::vector<std::unique_ptr<EntityRef>> m_pieces;
    float m_followAccumulator = 0.0f;
    V3D m_boundsMin, m_boundsMax;
    int m_rayQuery = 0;
    bool m_rayResult = false;
    bool m_dynamic = false;
};

class cPxRagdollContainer : public cPxRagdollBase {
public:
    enum { kMaxBodies = 48 };

    cPxRagdollContainer(const char* name, float x, float y, float z);
    ~cPxRagdollContainer() override;

    const char* GetTypeName() const override { return "PxRagdollContainer"; }
    const char* GetEntityTypeName() const override { return "PxRagdollContainer"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxRagdollContainer || cObjEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Update() override;
    bool Delete() override;

    // False (logged) once the table is full.
    bool AddBody(cPxBodyPhysics* body);
    void AddCloth(cEntity* cloth);
    int GetBodyCount() const { return m_bodyCount; }
    int GetClothCount() const { return int(m_cloths.size()); }
    // Null at or beyond the body count, or once the body is gone.
    cPxBodyPhysics* GetBody(int i) const;
    cEntity* GetCloth(int i) const;
    void SetSleepTimeAll(float time);
    void SetDampingAll(float value);
    // Null without bodies; the first of equally near bodies wins.
    cPxBodyPhysics* GetNearestBody(const V3D& point) const;
    void UpdateBodiesFromModel();
    // True when it removed the character.
    bool UpdateNodeFromBody(cPxBodyPhysics* body, CModeloHandle& model, int i, float blend);
    void UpdateBounds();
    void PlayRagdollSound();
    void AttachClothsToCollidingShapes();
    void DetachClothsFromBodies();

    void SetTakeOverTime(float time) { m_takeOverTime = time; }
    float GetTakeOverTime() const { return m_takeOverTime; }
    float GetPreviousBlend() const { return m_previousBlend; }
    bool GetCheckDegenerated() const { return m_checkDegenerated; }
    void SetCheckDegenerated(bool on) { m_checkDegenerated = on; }
    const sSoundEmitter& GetRagdollSound() const { return m_sound; }

    bool deathSoundPlayed = false;

private:
    bool m_checkDegenerated = true;
    float m_takeOverTime = 0.0f;
    float m_previousBlend = 0.0f;
    int m_bodyCount = 0;
    std::vector<std::unique_ptr<EntityRef>> m_cloths;
    sSoundEmitter m_sound;
};

class cPxDynamicRagdollContainer : public cPxRagdollBase {
public:
    cPxDynamicRagdollContainer(const char* name, float x, float y, float z);

    const char* GetTypeName() const override { return "PxDynamicRagdollContainer"; }
    const char* GetEntityTypeName() const override { return "PxDynamicRagdollContainer"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxDynamicRagdollContainer || cObjEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Update() override;

    void AddPart(cPxDynamicElement* part);
    cPxDynamicElement* GetPart(int i) const;
    int GetPartCount() const { return GetPieceCount(); }
    void SetCollidingAll(bool on);
    bool SetCollidingByNode(const char* node, bool on);
    void SetAllPartsActive(bool on);
    bool IsColliding() const { return m_colliding; }
    bool updateFromModel = true;

private:
    bool m_colliding = true;
};

// The factory rows of both kinds.
void RegisterRagdollContainerClasses();
// Gives the action controllers the ragdoll work (RagdollHandOver.cpp) and registers both kinds.
void InstallRagdollHooks();
// A walking character's own part of the hand-over (its recorded pushes and
// its embedded actor), installed by the walking character; unset, nothing.
void SetWalkCharHandOverHook(void (*hook)(cEntity* walkChar));
