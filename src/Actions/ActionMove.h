// cActionMove: one named animation of an action class with its frame events.
//
// An action knows its animation in the class model (index, length, frame
// rate, first frame, whole root displacement), its channel, priority and
// blending, a time-ordered list of frame events (sActionEvent: a function
// handle called with the entity name, the event text and the event time),
// a time-ordered list of hit checks (whip node positions at a time), its
// named tracks and the many movement settings the walking character reads.
// Events and tracks flagged persistent are saved into, and loaded from, the
// shared tag stream with the class's persistent data; a damaged stream ends
// the load with a log line and keeps what was read before.
#pragma once

#include "Actions/ActionTrack.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <vector>

class cActClass;
class cActionFP;
class cAIActionMove;
class cSingleTable;

class sActionEvent : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(sActionEvent);

public:
    explicit sActionEvent(float time = 0.0f);
    const char* GetTypeName() const override { return "ActEvent"; }
    const char* GetDescription() const override;

    bool SetFunc(const char* text) { return Func.SetFunc(text); }
    const char* GetFuncName() const { return Func.GetName(); }
    // Calls the function with the entity name, the text and the time.
    void Fire(const char* entityName);

    float Time;
    cPy_Function Func;
    sActionEvent* next = nullptr;
    CName Name;
    uint8_t Discardable = 1;
    uint8_t Persistent = 0;
    // The action the event belongs to (null once unlinked).
    class cActionMove* owner = nullptr;
};

// Whip node positions of the class model at one time of an action.
struct sHitCheck {
    uint8_t persistent = 0;
    float time = 0.0f;
    V3D whip[4];
    int values[5] = {-1, -1, -1, -1, 0}; // the fourth, third, second and first argument, then the fifth
};

class cActionMove : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cActionMove);

public:
    cActionMove(cActClass* owner, const char* name);
    ~cActionMove() override;
    cActionMove(const cActionMove&) = delete;
    cActionMove& operator=(const cActionMove&) = delete;
    const char* GetTypeName() const override { return "Action"; }
    const char* GetDescription() const override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;
    // Script lookups by kind reach the generic names through these.
    bool AccessFloat(const char* name, double* value, bool set) override {
        return AccessAny(name, set, nullptr, value, nullptr) == 2 || cBaseScriptType::AccessFloat(name, value, set);
    }
    bool AccessInt(const char* name, int* value, bool set) override {
        return AccessAny(name, set, nullptr, nullptr, value) == 3 || cBaseScriptType::AccessInt(name, value, set);
    }
    bool AccessString(const char* name, const char** value, bool set) override {
        return AccessAny(name, set, value, nullptr, nullptr) == 1 || cBaseScriptType::AccessString(name, value, set);
    }

    const char* GetName() const { return Name.c_str() ? Name.c_str() : ""; }
    cActClass* GetClass() const { return m_owner; }

    // Animation.
    bool SetAnimFile(const char* path);
    const char* GetAnimFile() const { return m_animFile.c_str() ? m_animFile.c_str() : ""; }
    float TimeOfFrame(float frame) const;
    V3D GetDisplacementAt(float time) const;
    int GetLastFrame() const;
    V3D GetAnmVel() const;
    void ComputeDesplacementFrames();

    // Events.
    sActionEvent* AddEventAtTime(float time, bool afterEqual, sActionEvent* position = nullptr);
    bool RemoveEvent(sActionEvent* event);
    sActionEvent* GetFirstEvent() const { return m_firstEvent; }
    sActionEvent* GetEventAt(int index) const;
    sActionEvent* GetLastCreatedEvent() const { return m_lastCreated; }
    int GetEventCount() const;

    // The built-in event creators; null when the frame lies outside the animation.
    sActionEvent* CreateStepEvent(float frame, int sound, float value, int variants, const char* surface);
    sActionEvent* CreateSoundEvent(const char* function, const char* condition, float frame, const char* sound,
                                   float volume, float pitch, float attInit, float attEnd, float pitchVar,
                                   bool clampVolume);

    // Hit checks.
    void AddHitCheck(float time, float p1 = -1, float p2 = -1, float p3 = -1, float p4 = -1, float p5 = 0);
    const std::vector<sHitCheck>& GetHitChecks() const { return m_hitChecks; }

    // Persistent record.
    bool HasPersistentData() const;
    void SavePersistentEvents(cSingleTable& table);
    // Reads the three tables after the action name; false when the stream broke.
    bool LoadPersistentEvents(cSingleTable& table);

    cActionFP* GetActFP();
    // The action's AI settings ("oAI"), made with the action.
    cAIActionMove* GetAI() const { return m_ai; }
    cBaseScriptType* GetAIObject() const;
    cTrackContainer& GetTracks() { return m_tracks; }

    // Script members.
    int ScriptTimeFrame(const sArgCollection* args, lua_State* state);
    int ScriptGetTimDisp(const sArgCollection* args, lua_State* state);
    int ScriptGetDisp(const sArgCollection* args, lua_State* state);
    int ScriptNewEvent(const sArgCollection* args, lua_State* state);
    int ScriptDeleteEvent(const sArgCollection* args, lua_State* state);
    int ScriptStepEvent(const sArgCollection* args, lua_State* state);
    int ScriptActSound(const sArgCollection* args, lua_State* state);
    int ScriptActSoundNoRepeat(const sArgCollection* args, lua_State* state);
    int ScriptActSoundIf(const sArgCollection* args, lua_State* state);
    int ScriptActSound2D(const sArgCollection* args, lua_State* state);
    int ScriptAddHitCheck(const sArgCollection* args, lua_State* state);
    int ScriptComputeDesplacementFrames(const sArgCollection* args, lua_State* state);
    int ScriptSavePersistentEvents(const sArgCollection* args, lua_State* state);
    int ScriptLoadPersistentEvents(const sArgCollection* args, lua_State* state);
    bool SetAnmFilePathMember(const char* path) { return SetAnimFile(path); }
    const char* GetAnmName() const { return m_anmName.c_str() ? m_anmName.c_str() : ""; }
    cBaseScriptType* GetNextObject() const;
    cBaseScriptType* GetActFPObject();
    cBaseScriptType* GetFirstEventObject() const { return m_firstEvent; }
    cBaseScriptType* GetTracksObject() { return &m_tracks; }
    float GetAnmTotalTime() const { return AnmTotalTime; }
    float GetAnmFPS() const { return AnmFPS; }
    int GetFirstFrame() const { return FirstFrame; }
    bool AccessAnmVel(double* x, double* y, double* z, double* w, bool set);
    bool AccessDisplacement(double* x, double* y, double* z, double* w, bool set);

    // Fields, in the order the design lists them.
    int animation = -1;
    CName Name;
    cActionMove* next = nullptr; // next action of the class's list
    V3D Displacement;
    CName NextToLaunch;
    int displacementFrames = 0;
    uint8_t displacementFramesDone = 0;
    float AnmTotalTime = -1.0f;
    float AnmFPS = -1.0f;
    int FirstFrame = 0;
    CName Group;
    int NodeModifier = -1;
    float AngleModifierSpeed = 5.0f;
    cPy_Function OnObjSlot;
    float OnObjSlotParam = 0.0f;
    uint8_t isLoop = 0;
    float DefLoopRunFactor = 0.0f;
    int Chanel = 0;

    // Movement and control settings read by the walking character and the weapons.
    float RotSpeed = 0.0f;
    int RotDirection = 0;
    float AngRotLimit;
    float TurnStrafeSpeed = 1.0f;
    float ZTurnAng = 0.0f;
    float ZRotSpeed;
    float ZMinRotLimit;
    float ZMaxRotLimit = 0.0f;
    uint8_t UseZRotMove = 0, LinkLineZAngle = 1, LinkLineXAngle = 1, TakeItems = 0;
    int Redirection = 0;
    uint8_t Dodge = 0, NoAim = 0, Block = 0;
    float MaxSpeed = 1.0f, MinSpeed = 1.0f;
    uint8_t UseDisp = 0;
    int DispType = 0;
    V3D InitVel, EndVel;
    float HAngFixSpeed = 0.0f;
    uint8_t ShelterAnm = 0, IgnoreFloor = 0, IgnoreAI = 0, IgnoreStraferInTurnAngles = 0;
    // The action's lock byte: an action flagged so is not broken off for the
    // enemies' attack turns. No member name or file field sets it.
    uint8_t NonInterruptible = 0;
    int FKMethod = 0;
    uint8_t WhipWallCol = 0;
    int WhipPrecissionHit = 0;
    int WhipNoAdaptionDist = 0;
    uint8_t UseFallCtrl = 1, UseFlyDisp = 1, UseAnmDispInFly = 0, UseFlyFall = 1, SlideAsFly = 0;
    int RotCtrl = 0;
    uint8_t CheckClimb = 0, PlatformType = 0, UsrControlFixed = 0;
    float AutoFaceSpeed = 0.0f, AutoFaceOffsetH = 0.0f, AutoFaceOffsetV = 0.0f;
    float InterpTime;
    uint8_t anmConeView = 0;
    int PriorityLevel = 0;
    uint8_t AnimAbsMove = 0, CanFly = 0, IgnoreDeathAnim = 0;
    float ForceCameraDist = -1.0f;
    uint8_t isCombo = 0;
    float MinCamHAng, MaxCamHAng;
    uint8_t UseUserControl = 1, IgnoreCollision = 0, DiscardYDisp = 1, CanBePushed = 1;
    float LegsSpeed = 1.0f;
    int IsWhip = 0;
    uint8_t WhipWallHitAdapt = 0;
    int WhipControlPoints = 4;
    float CheckWidth = 0.0f;

private:
    void PoseClassModel(float time, bool absolute) const;
    sActionEvent* FindNEvent(const char* name, const char** member) const;

    cActClass* m_owner;
    CName m_animFile;
    CName m_anmName;
    cActionFP* m_fp = nullptr;
    cAIActionMove* m_ai = nullptr;
    sActionEvent* m_firstEvent = nullptr;
    cTrackContainer m_tracks;
    sActionEvent* m_lastCreated = nullptr;
    std::vector<sHitCheck> m_hitChecks;
};
