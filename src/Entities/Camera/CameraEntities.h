// The camera entities: cCamControl ("Cam"), the base of every camera that
// can drive a view, and cFollowCamEntity ("FCam"), the third-person camera
// that follows an entity: it tracks the target's view angles with smoothing,
// orbits a pivot near the target, keeps out of the level and of other
// entities, and adds quake, bobbing, pulse and kick. The target drives it:
// StepCamera in each of its logic slots, PlaceCamera at the end of its
// update; the world runs the camera's own Update once per step, which hands
// the output to the model camera the renderer draws with. With a fixed
// camera assigned (FixedCamera.h) and a player to follow, it looks through
// that camera at a point near the player instead, and blends or cuts
// between views as cameras change.
//
// RegisterCameraEntities enters the classes in the world's factory and
// installs the camera services the world and the object entities call.
#pragma once

#include "Engine3d/Engine/ModelCamera.h"
#include "Entities/Entity.h"
#include "Global/Math/SmoothRandomValue.h"
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"

class cFixedCameraEntity;

class cCamControl : public cEntity {
public:
    enum { LINK_NAME = 128 };
    cCamControl(const char* name, float x, float y, float z);
    ~cCamControl() override;

    const char* GetEntityTypeName() const override { return "Cam"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Cam || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    // The camera's position, not the entity's.
    void GetPosition(V3D* out) const override { *out = m_camera.position; }
    void SetPosition(const V3D& position) override;

    // Camera operations, in slot order.
    virtual void PlaceCamera(float alpha) { (void)alpha; }
    virtual void StepCamera(float dt) { (void)dt; }
    // Binds the camera to the named object's model camera node; false (unlinked) otherwise.
    virtual bool LinkToEntity(const char* name);
    virtual void ShakeCamera(float dt) { (void)dt; }
    virtual CModelCamera* GetCamera() { return &m_camera; }
    virtual int GetViewIndex() const { return m_view; }
    virtual void SetViewIndex(int view) { m_view = view; }

    const char* GetEntityLink() const { return m_entityLink; }
    bool IsLockedOnModelCamera() const { return m_entityLink[0] != 0; }
    // Sets the world's stored position of that view while this camera serves it.
    void SetWorldViewPosition(int view, const V3D& position);

protected:
    CModelCamera m_camera;
    int m_view;
    char m_entityLink[LINK_NAME];
};

// The script object "oModif": angle offsets and a zoom added to the output.
class cFollowCameraModifier : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cFollowCameraModifier)
    cFollowCameraModifier();
    const char* GetTypeName() const override { return "cFollowCameraModifier"; }

    float Roll = 0.0f, Pitch = 0.0f, Yaw = 0.0f; // radians (degrees in scripts)
    float Zoom = 0.0f;
};

// One view of the follow camera: its output, and the two states the
// fixed-camera mode blends between.
struct FollowCameraState {
    V3D angles; // pitch, yaw, roll (radians)
    V3D position;
    float clipFar = 400000.0f;
    float clipNear = 100.0f;
    float fov = 0.0f;
};

class cFollowCamEntity : public cCamControl {
    SCRIPT_CLASS_DECLARE(cFollowCamEntity)
    cFollowCamEntity(const char* name, float x, float y, float z);
    ~cFollowCamEntity() override;

    const char* GetEntityTypeName() const override { return "FCam"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::FCam || cCamControl::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Update() override;
    void DebugRender() override;
    // Places the output too, so a camera that follows nothing stays where it is put.
    void SetPosition(const V3D& position) override;

    void PlaceCamera(float alpha) override;
    void StepCamera(float dt) override;
    bool LinkToEntity(const char* name) override;
    void ShakeCamera(float dt) override { Quake(dt); }
    // The camera keeps no angle vector beside its output, whose angles hold
    // the quake, modifier, bob, pulse and kick: no offset to add.
    V3D GetAngleOffset() const { return V3D(); }
    // The interpolated (pitch, yaw).
    virtual void GetLookAngles(float* pitch, float* yaw) const;
    virtual void SetLookAngles(float pitch, float yaw);

    // Follows the entity (none: follows nothing); the target keeps a back link.
    void SetTarget(cEntity* target);
    cEntity* GetTarget() const { return m_target.Get(); }
    void SyncAnglesToTarget();
    void SnapToAngles(float pitch, float yaw);
    void StartKick(float time, float amplitude);
    void Quake(float dt);
    void ApplyModifier();
    void Bob(float dt);
    void Pulse(float dt);
    void KickStep(float dt);
    void RollWithTarget();

    // FixedMode is on, the fixed cameras are allowed and the target is a player
    // that does not exclude itself: with a fixed camera assigned, the camera
    // looks through it.
    bool IsFollowingPlayer() const;
    // Adopts a fixed camera ("FxCm"), blending or cutting; none and other
    // entities change nothing.
    void SetFixedCamera(cEntity* fixedCam);
    // A name adopts that camera; the empty text drops the fixed camera.
    void SetFixedCameraByName(const char* name);
    void SetFixedMode(bool on);
    // The followed walking character's aim is older than "CameraAimEntTime".
    bool IsAimLockExpired() const;
    cEntity* GetFixedCamera() const { return m_fixedCam.Get(); }
    cEntity* GetPreviousFixedCamera() const { return m_prevFixedCam.Get(); }
    // Counts the fixed cameras adopted.
    int fixedCameraSwitches = 0;
    // Fixed mode and switching.
    void StartSoftSwitch(cFixedCameraEntity* next);
    void FixedModeTrack();
    V3D ClampLookPoint(const V3D& point, bool halved) const;
    void PlaceFromFixedCamera(cFixedCameraEntity* fixedCam, FollowCameraState* state);
    void ApplyFocus(FollowCameraState* state);
    V3D GetFocusPoint(const char* text);
    V3D GetLastFixedTgtPos() const { return m_lastFixedTgtPos; }
    const FollowCameraState& GetSwitchFrom() const { return m_switchFrom; }
    const FollowCameraState& GetFixedState() const { return m_fixedState; }
    float GetSwitchRate() const { return m_switchRate; }
    bool IsSwitchFromRest() const { return m_switchFromRest; }
    float GetLockBlend() const { return m_lockBlend; }

    // The walking character writes its lateral-centre target here.
    void SetCentreTarget(float value) { m_centreTarget = value; }
    const FollowCameraState& GetOutput() const { return m_output; }
    V3D GetTargetPoint() const { return m_targetPoint; }
    float GetCurrentDistance() const { return m_distance; }
    float GetCamAng() const { return m_camAng; }
    // The switch blend: 0 without a switch, 2 as one starts, then 1 falling to 0.
    float GetBlendFactor() const { return m_switchBlend; }
    // The yaw of the view the camera shows.
    float GetViewYaw() const { return m_output.angles.y; }
    // The kick's remaining time and the bob roll (tests and the weapon code).
    float GetKickTime() const { return m_kickTime; }

    // Scripted overrides: the view of an entity's camera node, blended in and
    // out; a forced view with in, hold and out times; the free-flying mode.
    void StartEntityCameraLink(cEntity* entity, float blendIn, float blendOut, float nearOverride,
                               const char* node = "Camera01");
    void UnlinkEntityCamera();
    bool IsEntityCameraLinkRunning() const { return m_link.running; }
    void StartForcedParams(const V3D& position, const V3D& angles, float fov, float total, float in, float out);
    void CancelForcedParams();
    bool IsForcedParamsRunning() const { return m_forced.running; }
    void SetFreeCam(bool on);
    void FreeFly(float dt);
    // The free mode's step: the world step unscaled by the clocks' speeds.
    float FreeFlyStep() const;
    // Free mode's "Shot": the next active walking character after the target.
    void CycleTarget();

    float HSpeed = 5.0f, VSpeed = 5.0f;
    float CamDist = 500.0f;
    float RetSpd = 6.0f;
    float QuakeTime = 0.0f, QuakeFactor = 0.0f;
    float AddTurn = 0.0f, AddTurnSpeed = 0.0f;
    float CamRot = 0.0f;
    bool FreeCam = false;
    bool FixedMode = true;

private:
    bool SetClip(const char* name, double value);
    void OutputStep();
    void EntityCameraLinkStep();
    void ForcedParamsStep();
    int CallOverride(const char* name, const sArgCollection* args, lua_State* state, bool* handled);

    struct View {
        V3D position, angles;
        float fov = 0.0f;
    };
    struct EntityCameraLink {
        bool running = false;
        EntityRef entity;
        char node[32] = "Camera01";
        float blendIn = 0.0f, blendOut = 0.0f;
        float sinceLink = 0.0f, sinceUnlink = 0.0f;
        float nearOverride = 0.0f;
        View saved, nodeView;
    } m_link;
    struct ForcedParams {
        bool running = false;
        View start, target;
        V3D difference;
        float in = 0.0f, out = 0.0f, total = 0.0f;
        float remaining = 0.0f, elapsed = 0.0f;
    } m_forced;

    FollowCameraState m_output, m_switchFrom, m_fixedState;
    EntityRef m_target;
    float m_baseHSpeed = 5.0f, m_baseVSpeed = 5.0f;
    float m_hRelax = 2.0f, m_vRelax = 2.0f;
    float m_prevPitch = 0.0f, m_prevYaw = 0.0f;
    float m_curPitch = 0.0f, m_curYaw = 0.0f;
    float m_interpPitch = 0.0f, m_interpYaw = 0.0f;
    float m_distance = 500.0f;
    float m_camAng;
    int m_slowFrames = 0;
    float m_centreTarget = 0.0f, m_centre = 0.0f;
    V3D m_targetPoint;
    V3D m_lastFixedTgtPos;
    float m_kickTime = 0.0f, m_kickAmplitude = 0.0f, m_kickYaw = 0.0f;
    float m_bobRoll = 0.0f, m_bobPhase1 = 0.0f, m_bobPhase2 = 0.0f;
    SmoothRandomValue m_pulse[3];
    cFollowCameraModifier m_modifier;
    cPy_Function m_onSwitch;
    cPy_Function m_onSuddenChange;
    char m_mainTarget[LINK_NAME] = "";
    EntityRef m_fixedCam, m_prevFixedCam;
    float m_switchBlend = 0.0f, m_switchRate = 0.0f;
    bool m_switchFromRest = true;
    V3D m_fixedTargetOffset;
    float m_lockBlend = 1.0f;
    V3D m_lookAhead;
    // The display distance of the last fixed-mode step (the look point's limit).
    float m_dispLimit = 200.0f;
};

// Factory rows "Cam", "FCam" and "FixCam" and the world's camera services.
void RegisterCameraEntities();

// Camera settings the walking character reads (declared with the cameras).
float FPSCamDist();
float ArrowActiveRadius();
float ArrowDeactivationRadius();
