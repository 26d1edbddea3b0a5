// cObjEntity ("Obj"): the entity that has a 3D model.
//
// Every drawn object derives from it. It adds its own clock (advanced at
// most once per tick of the world timer), fixed logic slots of 0.04 s paced
// by a slot controller with a random phase (script slot handlers, the AI's
// think and the timers run once per slot), and a model drawn every frame at
// a placement interpolated between the previous and the current slot, or
// extrapolated along the velocities. Around the model: its lights, node
// visibility and flags, the pivot "DC_Root" and the camera offset from
// "DC_Camera", positional sounds and named emitters, the mover that links
// the model to another object's node, the scripted move, the selection
// highlight, the static map collision built from the model's meshes, the
// link to a smart object, and, in network mode, the sync record controller.
#pragma once

#include "Entities/Camera/ObjParts/ObjectLight.h"
#include "Entities/Entity.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptTypeArray.h"
#include "Global/SlotController.h"
#include "Global/Timer.h"
#include "Sound/PositionalSound.h"
#include "character/CharObjMove/CharObjMove.h"

class cNetController;
class cStaticActor;

class cObjEntity : public cEntity, private ICharObjMoveBody, private iModMoverOwner {
public:
    enum { SELECT_IDLE = -1, SELECT_STEADY = 0, SELECT_SIGHT = 1, SELECT_USE = 2, SELECT_HINT = 3, SELECT_OWN = 4 };

    cObjEntity(const char* name, float x, float y, float z);
    ~cObjEntity() override;

    // Script object (ObjEntityScript.cpp).
    const char* GetTypeName() const override { return "Obj"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Entity operations.
    void Update() override;
    void UpdateInactive() override;
    bool Delete() override;
    const char* GetEntityTypeName() const override { return "Obj"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Obj || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void GetPosition(V3D* out) const override { cEntity::GetPosition(out); }
    void SetPosition(const V3D& position) override;
    void SetActive(bool active) override;
    void LoadModel(const char* file, int a, int b, int c, int d, int flags) override;
    const char* GetModelName() override;
    V3D TraceLine(const V3D& angles, float length, cEntity** hit) override;
    void GetPositionAndVelocity(V3D* position, V3D* angles) const override;
    void DebugRender() override;
    CModeloHandle* GetModelHandle() override { return &m_model; }

    // Object operations, in slot order.
    virtual void UpdateTimers(float step);
    virtual int8_t OnLogicSlot(float step);
    virtual void OnUpdateEnd();
    virtual void PlaceModel(float time);
    // The two halves of the base placement, for a subclass that places its
    // model itself: the mover's step with the model on the drawn pose, and
    // the end-of-step work (what is linked to the model follows it), which
    // must come after the subclass's placement.
    void PlaceModelStart(float time);
    // The linked movers' list lies in a line no other part of an update
    // reads: looked at only once some mover was linked to this one.
    void PlaceModelEnd() {
        if (m_coldWork & COLD_LINKED)
            m_mover.UpdateLinked();
    }
    virtual void InterpolateAngles(bool extrapolate, float fraction);
    virtual void Interpolate(bool extrapolate, float fraction);
    virtual void SetPlayerIndex(int index) { (void)index; }
    virtual int GetAnimPoseParam() const { return 0; }
    virtual V3D GetModelPosition() const { return m_drawPosition; }
    virtual V3D GetModelAngles() const { return m_drawAngles; }
    virtual V3D GetModelHeading() const { return GetModelAngles(); }
    virtual V3D GetCameraPosition() const { return m_drawPosition; }
    virtual V3D GetCameraAngles() const { return m_drawAngles; }
    virtual V3D GetSoundPosition() const { return GetCameraPosition(); }
    virtual V3D GetAngles() const { return m_angles; }
    virtual void SetAngles(const V3D& angles);
    virtual V3D GetVelocity() const { return m_velocity; }
    V3D GetMoveVelocity() const override { return GetVelocity(); }
    virtual void SetVelocity(const V3D& velocity);
    virtual V3D GetAngularVelocity() const { return m_angularVelocity; }
    virtual void SetAngularVelocity(const V3D& velocity) { m_angularVelocity = velocity; }
    virtual V3D GetLogicPosition() const;
    virtual void MoveTo(const V3D& position) { cEntity::SetPosition(position); }
    virtual V3D GetLogicAngles() const { return m_angles; }
    virtual void SetLogicAngles(const V3D& angles) { m_angles = angles; }
    virtual void SetAnglesNoInterp(const V3D& angles);
    virtual CModeloHandle& GetModel() { return m_model; }
    virtual bool IsNodeVisibleByName(const char* node);
    virtual bool IsNodeVisible(int node) { return m_model.IsNodeVisible(node); }
    virtual int SetNodeVisibleByName(const char* node, bool on);
    virtual void SetNodeVisible(int node, bool on) { m_model.SetNodeVisible(node, on); }
    virtual bool IsExtNodeDisabled(const char* node);
    virtual void SetExtNodeDisabled(const char* node, bool on);
    virtual bool IsNodeFXEnabled(const char* node);
    virtual int SetNodeFXEnabled(const char* node, bool on);
    virtual bool IsAltNeverVisSlot(const char* text);
    virtual void SetAltNeverVisSlot(const char* text, bool on);
    virtual void ShowPhysicsDebug(int group, bool show);
    virtual float GetRadius() const { return 0.0f; }
    virtual void WriteNetData(float distanceSq, cAbstractFile* stream, bool force);
    virtual bool NeedsNetUpdate(float distanceSq) {
        (void)distanceSq;
        return true;
    }
    virtual void ReadNetData(cAbstractFile* stream, int value);
    virtual void RefreshModel();
    virtual void DrawCollisionDebug();
    // Stores the motion vector (walking characters do more).
    virtual void SetMotionVector(const V3D& motion) { m_motionVector = motion; }
    V3D GetMotionVector() const { return m_motionVector; }

    // Other operations.
    cPositionalSound* AddPosSound();
    bool DelPosSound(cPositionalSound* sound);
    cPositionalSound* GetFirstPosSound() const;
    cBaseScriptTypeArray<cObjectLight>* GetLights();
    cBaseScriptType* GetSmartObject() const;
    void SetSmartObject(cEntity* entity);
    const char* GetSmartObjectName() const { return m_smartObjectName.c_str() ? m_smartObjectName.c_str() : ""; }
    void SetObjectVisible(bool visible);
    bool IsObjectVisible() const { return m_objectVisible; }
    bool GetNodeWorldPosition(const char* node, V3D* out);
    // The grave digger's key byte: 1 once the oven door closed and the key is free;
    // the key's level script reads it as "GraveDiggerKey".
    uint8_t graveDiggerKey = 0;
    void SetStaticMapCollision(bool enable);
    void ResetStaticMapCollision(bool enable, bool useVisible, bool useAnim);
    void SetStaticMapCollisionGroup(int group);
    void SetStaticMapCollisionGroupByName(const char* name);
    const char* GetStaticMapCollisionGroupName() const;
    void SetNetResource(const char* name);
    const char* GetNetResourceName() const;
    cPy_Function* GetOnDestroyModelHandler();
    cPy_Function* GetOnDebugDrawHandler();
    void FireOnDestroyModel();
    void SynchronizeSlots(const char* entityName);
    void ClockTick();

    // State read by the cameras, the network layer and tests.
    cTimer& GetClock() { return m_clock; }
    cSlotController& GetSlotController() { return m_slots; }
    sCharObjMove& GetCharObjMove() {
        m_coldWork |= COLD_MOVE;
        return m_move;
    }
    // The timed, eased move of "MoveMePos" (easing type, seconds, target).
    void StartTimedMove(int easeType, float duration, const V3D& position);
    cModMover& GetMover() {
        m_coldWork |= COLD_MOVER;
        return m_mover;
    }
    iModMoverOwner* AsMoverOwner() { return this; }
    cSndInterface& GetSoundInterface() {
        m_coldWork |= COLD_SOUNDS;
        return m_sound;
    }
    cNetController* GetNetController() const { return m_net; }
    cStaticActor* GetStaticActor() const { return m_staticActor; }
    cEntity* GetFollowCamera() const { return m_followCam; }
    // Set and cleared by the follow camera.
    void SetFollowCamera(cEntity* camera) { m_followCam = camera; }
    V3D GetPreviousPosition() const { return m_previousPosition; }
    // For entities whose pose comes from outside (a physics actor).
    void SetPreviousPosition(const V3D& position) { m_previousPosition = position; }
    V3D GetPreviousAngles() const { return m_previousAngles; }
    V3D GetDrawPosition() const { return m_drawPosition; }
    V3D GetDrawAngles() const { return m_drawAngles; }
    V3D GetCameraOffset() const { return m_cameraOffset; }
    int GetSelectionKind() const { return m_selectionKind; }
    void SetSelectionKind(int kind) { m_selectionKind = kind; }
    float GetSelectionPhase() const { return m_selectionPhase; }
    uint32_t GetOwnSelectionColor() const { return m_ownSelectionColor; }
    float GetSelectionAngle() const { return m_selectionAngle; }
    int GetCollisionGroup() const { return m_collisionGroup; }
    bool GetMapCollision() const { return m_mapCollision; }
    float GetRadarCountdown() const { return m_radarCountdown; }
    uint8_t GetNetResource() const { return m_netResource; }
    // The user descriptor a network game gives the entity.
    const char* GetNetUserName() const { return m_netUserName.c_str() ? m_netUserName.c_str() : ""; }
    void SetNetUserName(const char* name) { m_netUserName = name ? name : ""; }
    uint32_t GetNetType() const { return m_netType; }
    void SetNetType(uint32_t type) { m_netType = type; }

    // Extrapolation applies ("ActiveExtrapolation" on and no follow camera).
    inline bool Extrapolating() const;

    // The map collision the door keeps while open (the door manager reads it);
    // only a level script sets it.
    bool bOpenCollision = false;

protected:
    // For a placement that draws the model elsewhere for a moment.
    void SetDrawPlacement(const V3D& position, const V3D& angles) {
        m_drawPosition = position;
        m_drawAngles = angles;
    }

private:
    // The timed move reads and writes here.
    V3D MoveBodyPosition() const override { return GetLogicPosition(); }
    V3D MoveBodyVelocity() const override { return m_velocity; }
    V3D MoveBodyAngles() const override { return m_angles; }
    V3D MoveBodyAngularVelocity() const override { return m_angularVelocity; }
    void MoveBodyWrite(const V3D& position, const V3D& velocity, const V3D& angles, const V3D& angular) override;
    const char* MoveBodyName() const override { return GetName(); }
    bool MoveBodyViewAngles(V3D* angles, V3D* rate) const override;
    void MoveBodySetViewAngles(const V3D& angles, const V3D& rate) override;
    float MoveBodyModelWeight() const override;
    V3D MoveBodyModelPosition() const override;
    void MoveBodyPlace(const V3D& position) override { SetPosition(position); }

    // What the model mover reads and writes.
    const char* MoverName() const override { return GetName(); }
    CModeloHandle* MoverModel() override { return m_model.IsLoaded() ? &m_model : nullptr; }
    V3D MoverDrawPosition() const override { return m_drawPosition; }
    V3D MoverDrawAngles() const override { return m_drawAngles; }
    void MoverSetDrawPosition(const V3D& p) override { m_drawPosition = p; }
    void MoverSetDrawAngles(const V3D& a) override { m_drawAngles = a; }
    V3D MoverPosition() const override { return GetLogicPosition(); }
    V3D MoverAngles() const override { return m_angles; }
    cModMover& MoverOf() override { return m_mover; }
    void MoverStep(float dt) override { PlaceModel(dt); }
    void MoverLinkedTo() override { m_coldWork |= COLD_LINKED; }

    // The clock's step; ClockTick for the other classes, inlined here.
    inline void StepClock();
    // Called once the slot countdown has run out.
    void RunLogicSlots(float dt);
    void UpdateSelection(float dt);
    void BuildStaticMapCollision();
    bool LightMember(const char* name, const char* const* prefixes, int count, cObjectLight** light,
                     const char** property);
    void SetOptionalCollisionModel(const char* name);
    bool SetSelectionMaterial(const char* name, bool fx);

    // Which of the colder parts may have work: lights, the mover's link, the
    // scripted move, the script handlers, the movers linked to this one's,
    // and the sounds (positional ones, or the sound items scripts fill)
    // (bits set when they are first used).
    enum { COLD_LIGHTS = 1, COLD_MOVER = 2, COLD_MOVE = 4, COLD_HANDLERS = 8, COLD_LINKED = 16, COLD_SOUNDS = 32 };

    // Read by every update: kept together, ahead of the colder state. The
    // first few share a cache line with the entity's position; a cold
    // pointer and the clock's script base (which no update reads) then fill a
    // line of their own so that the clock's fields fall in the next, and the
    // model's pointer and placement start the line after the vectors: five
    // lines in all.
    float m_lastClockTick;
    bool m_useRealTime;
    bool m_objectVisible;
    uint8_t m_coldWork;
    int m_selectionKind;
    CModeloHandle* m_collisionModel;
    cTimer m_clock;
    uint32_t m_ownSelectionColor;
    int m_radarShow;
    int m_lastRadar;
    float m_radarCountdown;
    cEntity* m_followCam;
    cNetController* m_net;
    cSlotController m_slots;
    V3D m_previousAngles, m_previousPosition;
    V3D m_drawAngles, m_drawPosition;
    V3D m_angles;
    V3D m_velocity, m_angularVelocity;
    CModeloHandle m_model;
    cLinkNode m_sounds;
    cSndInterface m_sound;
    V3D m_motionVector;
    V3D m_actorOffset;
    cBaseScriptTypeArray<cObjectLight> m_lights;
    cPy_Function m_onFrame;
    cModMover m_mover;

    uint8_t m_netResource;
    CName m_netUserName;
    uint32_t m_netType = 0;
    V3D m_cameraOffset;
    CName m_smartObjectName;
    float m_selectionPhase;
    uint32_t m_selectionColor;
    float m_selectionParams[4];
    const void* m_selectionMaterial;
    const void* m_selectionFXMaterial;
    float m_ownSelectionParams[4];
    float m_selectionAngle;
    cStaticActor* m_staticActor;
    bool m_rebuildOnEnable;
    bool m_twoPass;
    bool m_mapCollision;
    bool m_useVisible;
    bool m_useAnim;
    int m_collisionGroup;
    cPy_Function* m_onDestroyModel;
    cPy_Function* m_onDebugDraw;
    cPy_Function m_onSlot;
    cPy_Function m_onNextSlot;
    sCharObjMove m_move;
};

// The factory row of "Obj".
cEntity* MakeObjEntity(const char* name, float x, float y, float z);

// Where an object is drawn and how fast it moves (the world's
// renderedPlacement, for the sound listener that follows it); anything that
// is not an object keeps what it is given.
void ObjEntityRenderedPlacement(cEntity* entity, V3D* position, V3D* velocity);

// Configuration of object entities.
struct sObjEntityConfig {
    int AIActivated = 1;
    float MeshSelTestRadius = 600.0f;
    float MeshSelTestBack = 500.0f;
    float MeshSelTestFwrd = 50.0f;
    float MssnRadarBlinkTime = 5.0f;
    int ActiveExtrapolation = 0;
    float SelectedSightColorOff[4] = {255, 255, 255, 255};
    float SelectedSightColorOn[4] = {255, 255, 255, 255};
    float SelectedSightParams[4] = {1, 8, 2, 2.5f};
    float SelectedUseColorOff[4] = {255, 255, 255, 255};
    float SelectedUseColorOn[4] = {255, 255, 255, 255};
    float SelectedUseParams[4] = {1, 8, 2, 2.5f};
    float SelectedHintColorOff[4] = {255, 255, 255, 255};
    float SelectedHintColorOn[4] = {255, 255, 255, 255};
    float SelectedHintParams[4] = {1, 8, 2, 2.5f};
    float SelectedAngleSpeed = 2.0f;
};
// Inline, and constant-initialised (no guard): every update reads it.
inline sObjEntityConfig& ObjEntityConfig() {
    static sObjEntityConfig config;
    return config;
}

inline bool cObjEntity::Extrapolating() const {
    return ObjEntityConfig().ActiveExtrapolation != 0 && !m_followCam;
}

// Registers the native "CharObjMoveEndDrop" (once; the world does it at start-up).
void RegisterCharObjMoveNatives();
