// cTriggerEntity ("Trigger"): a volume of oriented boxes that calls script
// handlers as the two tracked entities, the camera and living entities that
// ask for it enter, leave or stand inside.
//
// Inside checks of the tracked slots run every TriggerCheckTime seconds of
// unscaled time; a trigger whose state changed joins the changed list, and
// the world's UpdateTriggers (once per step, after physics) reports every
// exit of that list before any enter. A point is tested against the bounding
// box first, then each box's squared half-diagonal, and only then in the
// box's own frame. A trigger may switch the follow cameras to its fixed
// camera and may own a sound zone (TriggerSound.h).
#pragma once

#include "Entities/Entity.h"

class cTriggerSound;

struct sTriggerBox {
    float radius2;
    V3D position;
    V3D halfSize;
    V3D rotation; // radians
};

class cTriggerEntity : public cEntity {
public:
    enum { ON_ENTER_CAM, ON_EXIT_CAM, ON_ENTER, ON_EXIT, ON_ALL_INSIDE, ON_CAMERA_VIEW, ON_ENTITY_INSIDE, HANDLERS };
    enum { BOX_TEXT_CAPACITY = 2048, MAX_BOXES = 65536 };

    cTriggerEntity(const char* name, float x, float y, float z);
    ~cTriggerEntity() override;

    // Script object (TriggerEntityScript.cpp).
    const char* GetTypeName() const override { return "cTriggerEntity"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void Update() override;
    void UpdateInactive() override;
    const char* GetEntityTypeName() const override { return "Trigger"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Trigger || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void SetPosition(const V3D& position) override;
    void SetActive(bool active) override;
    void DebugRender() override;

    virtual void CheckEnter();
    virtual void CheckExit();
    virtual void CheckCameraView();
    virtual void FireOnEnter(int slot);
    virtual void FireOnExit(int slot);
    virtual void FireOnAllInside();
    virtual void FireOnCameraView();
    virtual void FireOnEnterCam();
    virtual void FireOnExitCam();
    virtual void FireOnEntityInside(cEntity* entity);
    virtual void CheckCameraInside();
    virtual void DrawDebug(uint32_t colour, bool labels, int blinkBox);

    bool ContainsPoint(const V3D& point) const;

    // Box text: one line "x,y,z#rx,ry,rz#hx,hy,hz" per box, whole degrees.
    // False (logged) for an empty or over-long text, or a line without its separators.
    bool SetBoxesString(const char* text);
    // Shared buffer, overwritten by the next call.
    const char* GetBoxesString() const;

    // False (logged, boxes unchanged) for a count the allocator cannot serve
    // or above MAX_BOXES.
    bool SetBoxCount(int count);
    int GetBoxCount() const { return m_boxCount; }
    void SetBoxPosition(int index, const V3D& position);
    void SetBoxHalfSize(int index, const V3D& halfSize);
    void SetBoxRotation(int index, const V3D& radians);
    V3D GetBoxPosition(int index) const;
    V3D GetBoxHalfSize(int index) const;
    V3D GetBoxRotation(int index) const;
    void GetBounds(V3D* min, V3D* max) const {
        *min = m_boundsMin;
        *max = m_boundsMax;
    }

    void SetFixedCamera(const char* name);
    cEntity* GetFixedCamera() const { return m_fixedCam.Get(); }
    void SetSound(const char* name);
    cTriggerSound* GetSound() const { return m_sound; }

    bool IsInside(int slot) const { return slot >= 0 && slot < 2 && m_inside[slot]; }
    bool WasInside(int slot) const { return slot >= 0 && slot < 2 && m_prevInside[slot]; }
    cPy_Function& GetHandler(int which) { return m_handlers[which]; }
    bool& ClearFlag(int which) { return m_clear[which]; }

private:
    void UpdateBounds();
    bool BoxMember(const char* name, int* index, int* kind) const;
    bool AllInside(bool previous) const;
    void BeginCall(int which, const char* event);
    void EndCall(int which);
    void JoinChangedList();

    V3D m_boundsMin, m_boundsMax;
    int m_boxCount;
    sTriggerBox* m_boxes;
    cLinkNode m_changedNode;
    cLinkNode m_entityInsideNode;
    bool m_prevInside[2];
    bool m_inside[2];
    float m_checkCountdown;
    EntityRef m_fixedCam;
    cTriggerSound* m_sound;
    bool m_cameraInside;
    CName m_extraData;
    bool m_bMoveMainPos;
    cPy_Function m_handlers[HANDLERS];
    bool m_clear[HANDLERS];
    V3D m_cameraPoint;
    float m_cameraAngle;
};

cEntity* MakeTriggerEntity(const char* name, float x, float y, float z);

// The world's calls: once per step after the physics step, and at creation.
void UpdateTriggers();
void ResetTriggerLists();
// A living entity with bCheckOnTrigger, once per logic slot: true when an
// OnEntityInside handler ran.
bool CheckEntityOnTriggers(cEntity* entity);
// The tracked-entity slots (TriggerSlots.h) under the trigger's names.
bool SetTriggeredEntity(int index, cBaseScriptType* object);
cEntity* GetTriggeredEntity(int index);

// Configuration of the triggers.
struct sTriggerConfig {
    float TriggerCheckTime = 0.1f;
    int LockFixedCameraTrigger = 0;
    int DebugTriggerBoxBlink = -1;
};
sTriggerConfig& TriggerConfig();
// "CalledFromTrigger": "event,trigger,function" during a handler call, else "".
const char* CalledFromTrigger();
