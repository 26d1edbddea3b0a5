// cMissileEntity ("Missile"): a projectile that flies on its own once a
// script has made and set it up.
//
// Each logic slot it counts down its explosion timer and the delay before
// the level can stop it, takes a ballistic step under its own gravity, tests
// the segment it covers against characters (how, CharColMode says) and the
// level's physics geometry, and on a hit tells "OnHit", explodes, bounces
// with the struck surface's restitution, slows in water and blood or flies
// through. After enough bounces it rests and, on a physics body, hooks itself
// to it (or to the model node of the ragdoll the body belongs to) and
// follows it. What a hit or an explosion does is the scripts' business: the
// missile deals no damage. While it flies a kinematic capsule actor follows
// it when its parent is an object entity.
#pragma once

#include "Entities/WithLifeEntity.h"

class cEmbeddedActor;

namespace EntityType {
const uint32_t Missile = 0x2B903D23;
} // namespace EntityType

class cMissileEntity : public cWithLifeEntity {
public:
    cMissileEntity(const char* name, float x, float y, float z);
    ~cMissileEntity() override;

    // Script object.
    const char* GetTypeName() const override { return "Missile"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    void Update() override;
    const char* GetEntityTypeName() const override { return "Missile"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::Missile || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void DebugRender() override;
    // The flight step.
    void UpdateTimers(float step) override;

    virtual void Explode(const V3D* point, cEntity* entity);
    virtual cEntity* GetHookedEntity() const { return m_hooked.Get(); }

    void SetParent(cEntity* parent);
    cEntity* GetParent() const { return m_parent.Get(); }
    // Sets the world's character line-test modes for a mode after saving the
    // current ones, or (on false) puts the saved ones back. One save area for all missiles.
    static void SetCharColMode(int mode, bool on);
    float GetEmbeddedCapsuleRadius() const;
    float GetEmbeddedCapsuleHeight() const;
    void SetEmbeddedCapsuleRadius(float radius);
    void SetEmbeddedCapsuleHeight(float height);
    cEmbeddedActor* GetEmbeddedActor() const { return m_actor; }

    // The turn that puts the +z axis along the normal, keeping y near the old
    // up axis; an up axis along the normal keeps the angles.
    static V3D OrientToNormal(const V3D& angles, const V3D& normal);

    // State read by tests and the AI.
    bool IsStopped() const { return m_stopped; }
    bool IsRest() const { return m_bRest; }
    bool IsHooked() const { return m_hookedFlag; }
    bool HasExploded() const { return m_bHasExploded; }
    bool IsMapCollisionActive() const { return m_mapCollision; }
    float GetTimeToExplode() const { return m_timeToExplode; }
    int GetReboundCounter() const { return m_reboundCounter; }
    V3D GetLastHitNormal() const { return m_lastHitNormal; }
    V3D GetRayStartOffset() const { return m_rayStartOffset; }
    V3D GetSpin() const { return m_spin; }
    const char* GetHookNodeName() const { return m_hookNode.c_str() ? m_hookNode.c_str() : ""; }
    V3D GetHookOffset() const { return m_hookOffset; }

private:
    void ReleaseActor();
    void Hook(cEntity* body);
    void CallOnZeroSpeed(const V3D& point);
    // The hook frame of the hooked entity; false without one.
    bool HookFrame(cEntity* hooked, V3D* position, V3D* angles);

    EntityRef m_parent;
    cEmbeddedActor* m_actor = nullptr;
    int m_charColMode = 2;
    bool m_bHasExploded = false;
    cPy_Function m_onHit;
    cPy_Function m_onExplode;
    cPy_Function m_onZeroSpeed;
    EntityRef m_hooked;
    V3D m_hookOffset;
    V3D m_hookDirection;
    CName m_hookNode;
    bool m_hookedFlag = false;
    float m_gravity = 0.0f;
    float m_influenceRadius = 500.0f;
    bool m_bExplodeOnHit = true;
    bool m_bBounceOnHit = false;
    float m_restitution = 0.6f;
    float m_timeToExplode = -1.0f;
    float m_epsilonSpeed = 0.1f;
    bool m_stopped = false;
    bool m_bRest = false;
    bool m_bOrientOnCol = false;
    V3D m_lastHitNormal;
    int m_colorToIgnore = -1;
    float m_timeToActivateMapCol = 0.01f;
    bool m_mapCollision = false;
    bool m_bOrientWithTrajectory = false;
    float m_randomRotationFactor = 0.5f;
    int m_reboundCounter = 0;
    int m_reboundLimit = 15;
    bool m_bCheckIfStablePos = true;
    V3D m_rayStartOffset;
    V3D m_spin;
    bool m_bActualizeAng = true;
};

cEntity* MakeMissileEntity(const char* name, float x, float y, float z);
