// The camera entities: cCamControl ("Cam"), the base of every camera that
// can drive a view, and cFollowCamEntity ("FCam"), which follows an entity.
//
// Minimal until the cameras are built: a camera keeps its camera object
// (placed at the entity's position, looking along its direction), its view
// number (-1 for none), the entity it follows and the lock onto a model
// camera; nothing moves it. A follow camera tells the object entity it
// follows, and counts the slot, frame and inactive steps that object gives it. RegisterCameraEntities enters both
// classes in the world's factory and installs the camera services the world calls.
#pragma once

#include "Engine3d/Engine/ModelCamera.h"
#include "Entities/Entity.h"

class cCamControl : public cEntity {
public:
    cCamControl(const char* name, float x, float y, float z);

    const char* GetEntityTypeName() const override { return "Cam"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Cam || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void SetPosition(const V3D& position) override;

    CModelCamera* GetCamera() { return &m_camera; }
    int GetView() const { return m_view; }
    void SetView(int view) { m_view = view; }
    void SetDirection(const V3D& direction) { m_camera.direction = direction; }
    // Follows the named entity; none (or an unknown name) unlinks.
    void LinkToEntity(const char* name) { LinkEntityRefByName(&m_linked, name); }
    cEntity* GetLinkedEntity() const { return m_linked.Get(); }
    bool IsLockedOnModelCamera() const { return m_lockedOnModel; }
    void SetLockedOnModelCamera(bool on) { m_lockedOnModel = on; }

private:
    CModelCamera m_camera;
    int m_view;
    EntityRef m_linked;
    bool m_lockedOnModel;
};

class cFollowCamEntity : public cCamControl {
public:
    cFollowCamEntity(const char* name, float x, float y, float z) : cCamControl(name, x, y, z) {}

    const char* GetEntityTypeName() const override { return "FCam"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::FCam || cCamControl::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;

    // Follows the entity; an object entity learns which camera follows it.
    void SetTarget(cEntity* target);
    cEntity* GetTarget() const { return m_target.Get(); }

    // The fixed camera used while a trigger asks for one (none: plain following).
    void SetFixedCamera(cEntity* fixedCam);
    // An entity of that name that is a fixed camera; other names leave the current one.
    void SetFixedCameraByName(const char* name);
    cEntity* GetFixedCamera() const { return m_fixedCam.Get(); }
    int fixedCameraSwitches = 0;

    // The followed object's calls: counted; the view angles are kept.
    V3D angles;
    float camAng = 0.0f;
    float distance = 0.0f;
    int slotSteps = 0, frameSteps = 0, inactiveSteps = 0;

    // What a player character reads and writes; plain values until the follow camera is built.
    bool IsFollowingPlayer() const { return m_followingPlayer; }
    void SetFollowingPlayer(bool on) { m_followingPlayer = on; }
    float HSpeed = 0.0f, VSpeed = 0.0f;
    float strafe = 0.0f;
    float yaw = 0.0f;
    // 0 at the start of a camera transition, 1 and above when it is done.
    float blendFactor = 1.0f;

private:
    EntityRef m_target;
    EntityRef m_fixedCam;
    bool m_followingPlayer = false;
};

// A fixed camera ("FxCm") that triggers hand to follow cameras; a higher
// "Priority" wins where triggers overlap. Minimal: the placement and the priority.
class cFixedCamEntity : public cCamControl {
public:
    cFixedCamEntity(const char* name, float x, float y, float z) : cCamControl(name, x, y, z) {}

    const char* GetEntityTypeName() const override { return "FxCm"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::FxCm || cCamControl::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    bool AccessInt(const char* name, int* value, bool set) override;

    int Priority = 0;
};

// Factory rows "Cam", "FCam" and "FxCm" and the world's camera services.
void RegisterCameraEntities();

// Camera settings the walking character reads (declared with the cameras).
float FPSCamDist();
float ArrowActiveRadius();
float ArrowDeactivationRadius();
