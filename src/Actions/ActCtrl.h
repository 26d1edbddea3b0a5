// cActCtrl: the action controller of a character. It plays the actions of
// the character's action class on four animation channels: it decides
// whether a requested action may replace the one running on its channel,
// advances the channels each step at the speed the action asks for, fires
// the actions' frame events in time order, chains an ended action to its
// follower or to the default loop, and derives the displacement velocity the
// character moves by.
//
// The controller reaches its character only through cActCtrlOwner (the
// entities sit above this library). While the character's model plays a
// channel's action, the model keeps that channel's clock (time, laps, weight,
// the finished flag) and the controller reads it back after every advance; a
// channel whose animation the model lacks, or a character without a loaded
// model, keeps the same clock in the controller.
//
// The ragdoll containers are still minimal: a container is a list of part
// entities with its owner; starting a ragdoll is counted. A controller
// without a class records the names it is asked to play (doors and tests
// that never load a class).
#pragma once

#include "Actions/ActClass.h"
#include "Actions/AngleModifier.h"
#include "Global/Math/Vector.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class cEntity;
class CModeloHandle;

// Finds the class in the global list, creating the list and the class when
// missing (for entities and tests that set a class up by hand).
cActClass* RegisterActClass(const char* name);
// Deletes the global list (and every class) when one exists.
void UnregisterActClasses();

struct cRagdollContainer {
    cEntity* owner = nullptr;
    std::vector<cEntity*> parts;
    int GetCount() const { return int(parts.size()); }
    cEntity* GetPart(int i) const { return i >= 0 && i < GetCount() ? parts[size_t(i)] : nullptr; }
};

// What the controller needs from the character it animates.
class cActCtrlOwner {
public:
    virtual ~cActCtrlOwner() = default;
    virtual const char* GetActOwnerName() const = 0;
    // Null while the character has no model.
    virtual CModeloHandle* GetActModel() = 0;
    // The world clock and the character's own clock, in seconds.
    virtual float GetActWorldTime() const = 0;
    virtual float GetActClockTime() const = 0;
    virtual float GetActClockSpeed() const { return 1.0f; }
    // How often the character repeated its current move (1: no repetition).
    virtual int GetActRepetitionCount() const { return 1; }
    // The default loop the character accepts in place of the named one.
    virtual const char* ValidateDefLoop(const char* name) { return name; }
    // The object track callbacks get.
    virtual cBaseScriptType* GetActScriptObject() { return nullptr; }

    // What the leg adjustment reads of the character: placement, whether it
    // walks (walking characters get their leg modifiers at once), falls, the
    // height of its root above the floor, the suffix of its action names
    // (the foot check entry), its world collision mask, and the hittable
    // entities along a segment (mask 0xF00, never itself).
    virtual bool IsActWalkChar() const { return false; }
    virtual V3D GetActPosition() const { return V3D(); }
    virtual V3D GetActAngles() const { return V3D(); }
    virtual bool IsActFalling() const { return false; }
    virtual float GetActFloorDist() const { return 0.0f; }
    virtual const char* GetActSuffix() const { return ""; }
    virtual unsigned GetActWorldMask() const { return ~0u; }
    virtual bool ActLineEntities(const V3D& from, const V3D& to, V3D* hit) {
        (void)from, (void)to, (void)hit;
        return false;
    }
    // A walking character takes the class's height adjustment, extra-relax
    // timer, collision shape, weapon slots and hold tests when the class is set.
    virtual void ApplyActClassToWalkChar(const cActClass* c) { (void)c; }
};

// What a channel's step looks up again and again, kept between steps: the
// tracks it reads by name (while the track layout is unchanged), the last
// text parsed from each, and whether the action's root moves at all and its
// displacement at the last clock values asked for (while no model or
// animation was loaded anywhere since).
struct sParsedTrackText {
    char text[32] = {0};
    bool valid = false;
    int fields = 0;
    float v[3] = {0.0f, 0.0f, 0.0f};
};
struct sDisplacementSample {
    const void* action = nullptr;
    int animation = -1;
    int generation = -1;
    float at = 0.0f;
    V3D value;
};
struct sRootStillness {
    const void* action = nullptr;
    int animation = -1;
    int generation = -1;
    bool still = false;
};
struct sChannelStepCache {
    const void* container = nullptr;
    uint32_t stamp = 0;
    cActionTrack* animSpeed = nullptr;
    cActionTrack* repetitionInc = nullptr;
    cActionTrack* animDisp = nullptr;
    sParsedTrackText speedText, incText, dispText;
    sDisplacementSample last, length;
    sRootStillness still;
};

struct cActChannel {
    float time = 0.0f;
    cActionMove* action = nullptr;
    sActionEvent* nextEvent = nullptr;
    uint8_t active = 0;
    int fading = 0;
    V3D startRotation;
    int priority = 0;
    float speed = 1.0f;
    cTrackController tracks;

    // The channel's animation clock: read back from the model while it plays
    // the action (modelAnim, its index there), else kept here.
    int modelAnim = -1;
    float animTime = 0.0f;
    bool animLoop = false;
    bool animFinished = false;
    int loopCount = 0;
    float weight = 1.0f, weightTarget = 1.0f, weightRate = 0.0f;
    float blendIn = 0.0f;
    mutable sChannelStepCache cache;
};

// The movement description the AI's movement states and do-action read of
// the action running on channel 0: its AI record's control switches (AI
// control, rotation, horizontal and vertical rotation, walking, strafing),
// whether the AI may act ("bCanShoot") and the action's flight flag. No
// action data gives the turn-in-place ban or the turn-step rule: they stay
// clear. Without an action every switch allows.
struct sAIMoveDesc {
    bool noTurnInPlace = false;
    bool turnOnlyFromStep = false;
    bool aiControl = true;
    bool rotation = true;
    bool horizRot = true;
    bool vertRot = true;
    bool walking = true;
    bool strafing = true;
    bool aiActions = true;
    bool flying = false;
};

class cActCtrl : public cBaseScriptType {
public:
    enum { NUM_CHANNELS = 4, MAX_FOLLOWERS = 127 };

    cActCtrl() = default;
    cActCtrl(cActCtrlOwner* owner, cActClass* c);
    ~cActCtrl() override;
    cActCtrl(const cActCtrl&) = delete;
    cActCtrl& operator=(const cActCtrl&) = delete;

    // Script members (ActCtrlScript.cpp). Bad channel numbers and unknown
    // names change nothing and log one line.
    const char* GetTypeName() const override { return "ActCtrl"; }
    const char* GetDescription() const override { return "ActCtrl"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Deletes the controller now, or, while it runs its own update (an event
    // script replaced the class or removed the character), once the update
    // has returned. The owner is forgotten at once.
    static void Destroy(cActCtrl* ctrl);

    // The class the controller plays; its reference counter counts the
    // controller. Setting a class on a running controller restarts it on the
    // class's default action.
    void SetActClass(cActClass* c);
    // Null once the class is gone.
    cActClass* GetActClass() const { return static_cast<cActClass*>(m_class.Get()); }
    cActCtrlOwner* GetOwner() const { return m_owner; }

    // The parts of the character's ragdoll of that kind as the layers below
    // the physics see them; null when it has none.
    cRagdollContainer* GetRagdoll() { return ragdoll.parts.empty() ? nullptr : &ragdoll; }
    cRagdollContainer* GetDynamicRagdoll() { return dynamicRagdoll.parts.empty() ? nullptr : &dynamicRagdoll; }
    // Ragdoll hand-over (ActCtrlRagdoll.cpp); the physics layer does the work
    // through the installed hooks. Builds the bodies when the class asks for
    // ragdoll parts.
    void StartRagdoll();
    // Hands the animation over to the plain ragdoll; a second call, or a
    // controller without a plain container, logs one line and does nothing.
    void KillRagDoll();
    // The entity's death: the same hand-over.
    void StartDeathRagdoll() {
        ++deathRagdollStarts;
        KillRagDoll();
    }
    // Asks the container to delete itself and forgets it.
    void DetachRagdoll();
    // The container entity (a plain or dynamic one), null without one.
    cBaseScriptType* GetRagdollObject() const { return m_ragdollRef.Get(); }
    void SetRagdollObject(cBaseScriptType* container);
    // Followers by entity: none detaches every follower; an entity without
    // an action controller is ignored.
    static void AttachSlaveEntity(cActCtrl* master, cEntity* entity);

    void Update(float dt);
    void UpdateChannels(float dt);

    // Leg adjustment (ActCtrlLegs.cpp): run at the end of every channel step.
    void UpdateLegs(float dt);
    // Angle modifiers driven by the character's view input, and the node modifiers' step.
    void UpdateModifiers(float x, float y, float dt);
    void ResetLegs();
    // False for i above 5 or before the outputs exist.
    bool GetModifierOutput(int i, V3D* out) const;
    // Node modifier n (0..3), created with the others on first use; null for other n.
    cNodeModifier* GetNodeModifier(int n);
    bool HasNodeModifiers() const { return m_nodeMods != nullptr; }
    // Angle modifier n (0..5); null before the first UpdateModifiers.
    cAngleModifier* GetAngleModifier(int n) const { return m_angleMods && n >= 0 && n < 6 ? &m_angleMods[n] : nullptr; }
    int GetAngleSet() const { return m_angleSet; }
    float GetAngleBlend() const { return m_angleBlend; }
    enum { LEG_1 = 0, LEG_0 = 1, LEG_HEIGHT = 2 };
    const CFBLFloat& GetLegFollower(int i) const { return m_legs[i]; }
    float GetLegTimer() const { return m_legTimer; }

    bool PlayAction(const char* name, bool force, float blend);
    bool PlayActionPtr(cActionMove* action, bool force, float blend);
    bool StartAction(cActionMove* action, bool force, bool fireOldEvents, float blend);
    bool SetDefLoop(const char* name, bool force = false);
    const char* GetDefLoopName() const;
    // Channels outside 0..3 are refused with a log line.
    bool ClearChannel(int channel);
    bool RestartAction();
    // Holds the controller where a caller places it: clears the displacement
    // state and sets restartPending.
    void ResetChannels();
    void Pause() { ResetChannels(); }
    void ContinuePlaying() { restartPending = false; }
    bool IsPaused() const { return restartPending; }
    cActionMove* SetChannelTime(int channel, float time, bool advance);
    void FireChannelEvents(int channel, float time, bool skipDiscardable);
    bool IsFilteredOut(const char* name) const;
    void SetEventFilter(const char* filter) { m_eventFilter = filter ? filter : ""; }
    const char* GetEventFilter() const { return m_eventFilter.c_str(); }
    void SetExecEvents(bool on);
    bool GetExecEvents() const { return m_execEvents; }
    void SetExecTracks(bool on) { m_execTracks = on; }
    bool GetExecTracks() const { return m_execTracks; }
    void SetEditionMode(bool on) { m_editionMode = on; }

    // Followers mirror what their master does to their actions (under the
    // master's SyncPrefix) and are stepped by it, at its channel-0 speed.
    // While it has a master a controller refuses those calls from anyone
    // else. Every follower is stepped, however many there are.
    static void AttachSlave(cActCtrl* master, cActCtrl* follower);
    // Null leaves the current master.
    static void SetMaster(cActCtrl* follower, cActCtrl* master);
    cActCtrl* GetMaster() const { return m_master; }
    // Newest first.
    const std::vector<cActCtrl*>& GetFollowers() const { return m_followers; }
    void DetachFollowers();
    bool IsBlockedBySync() const { return m_synchronised && m_master; }

    // Queries.
    sAIMoveDesc GetMoveDesc() const; // ActCtrlMoveDesc.cpp
    const cActChannel* GetChannel(int i) const { return i >= 0 && i < NUM_CHANNELS ? &m_channels[i] : nullptr; }
    const char* GetChannelActionName(int i) const;
    bool IsActionPlaying(const char* action) const;
    bool IsPlayingActionPtr(const cActionMove* action) const;
    int GetFrame(int i) const;
    float GetAnimPos() const;
    int GetAnimFrame() const;
    V3D GetDispVel() const { return m_dispVel; }
    // The next displacement velocity then covers only the steps after this call.
    void ResetDisplacement() {
        m_dispSum = V3D();
        m_dispTime = 0.0f;
    }
    void SetAnimDisp(float x, float y, float z);
    V3D GetAnimDisp() const;
    V3D GetAddDispVel() const { return m_addDispVel; }
    void SetAddDispVel(const V3D& v) { m_addDispVel = v; }
    // The Info text of the named track's segment at a frame (-1: the current
    // frame) of the channel's action; null when there is none.
    const char* GetTrackInfoAt(int channel, const char* key, float frame) const;
    bool HasTrack(int channel, const char* name) const;
    cActionMove* GetDefLoop() const { return m_defLoop; }
    cActionMove* GetPrevAction() const { return m_prevAction; }
    const char* GetPrevActionName() const;
    float GetPrevActionTime() const { return m_prevActionTime; }
    void SetHoldPrimary(bool on) { m_holdPrimary = on; }
    // How far this step's platform has moved beyond where its physics actor
    // stands (the walking character stores it before its floor test).
    void SetPlatformDisp(const V3D& d) { m_platformDisp = d; }
    V3D GetPlatformDisp() const { return m_platformDisp; }

    // While set the update neither advances the channels nor applies their
    // displacement (a caller scrubs them by hand); PlayAction, RestartAction
    // and SetChannelTime still work. Clearing it lets the controller go on.
    bool restartPending = false;
    float AnimSpeed = 0.5f;
    float YModelDisp = 0.0f;
    float ActionRotSpeed = 0.0f;
    float rotSpeedOverride = -1.0f;
    std::string SyncPrefix;

    // Recorded by a controller without a class.
    std::vector<std::string> playing;
    std::string defLoop;
    std::vector<std::pair<std::string, std::string>> trackInfo;
    bool actionAllowsTake = false;
    // Whether the action on channel 0 lets the character take items ("TakeItems"); a controller
    // without a class answers actionAllowsTake.
    bool ActionAllowsTake() const {
        if (!GetActClass())
            return actionAllowsTake;
        const cActChannel& ch = m_channels[0];
        return ch.active && ch.action && ch.action->TakeItems != 0;
    }
    int plays = 0;

    cRagdollContainer ragdoll, dynamicRagdoll;
    bool ragdollBuilt = false;
    bool ragdollActive = true;
    // The ragdoll holds the animation (the body follows the physics, not the clips).
    bool animHeldByRagdoll = false;
    int ragdollStarts = 0, deathRagdollStarts = 0, ragdollDetaches = 0, updates = 0;
    float advanced = 0.0f;

private:
    void Reset();
    void StartDefault();
    void StopChannelAnim(int channel);
    void PlayChannelAnim(int channel, cActionMove* a, bool setBlend);
    // The character's model while it plays the channel's action, else null.
    CModeloHandle* ClockModel(int channel) const;
    // The model's step of the channel at the channel's speed, read back into its clock; the laps.
    int StepModelClock(int channel, CModeloHandle* model, float dt);
    // Sets the channel's weight and its fade, on the model too while it keeps the clock.
    void SetChannelWeight(int channel, float weight, float target, float rate);
    float AdvanceChannel(int channel, float dt, V3D* rootDisp);
    V3D RootMoved(cActChannel& ch, cActClass* c, int generation, float before, int laps);
    float ChannelFrame(int channel) const;
    // Whether FireChannelEvents would reach an event (to fire or to skip) at that time.
    bool EventsDue(int channel, float time) const {
        const cActChannel& ch = m_channels[channel];
        const sActionEvent* e = ch.nextEvent;
        if (!e)
            return false;
        const float len = ch.action ? Length(ch.action) : -1.0f;
        return e->Time < (len <= time ? FLT_MAX : time);
    }
    // The clock part of a channel's advance (weight fade, time, laps, finished flag); the laps.
    static int StepClock(cActChannel& ch, float len, float dt) {
        float t = ch.animTime + dt * ch.speed;
        if (ch.weightRate > 0.0f) {
            const float step = ch.weightRate * dt;
            ch.weight = ch.weight < ch.weightTarget ? std::fmin(ch.weightTarget, ch.weight + step)
                                                    : std::fmax(ch.weightTarget, ch.weight - step);
            if (ch.weight == ch.weightTarget)
                ch.weightRate = 0.0f;
        }
        int laps = 0;
        if (len <= 0.0f) {
            t = 0.0f;
            if (!ch.animLoop)
                ch.animFinished = true;
        } else if (ch.animLoop) {
            while (t >= len) {
                t -= len;
                ++laps;
            }
            ch.loopCount += laps;
        } else if (t >= len) {
            t = len;
            ch.animFinished = true;
        }
        ch.animTime = t;
        return laps;
    }
    float ChannelSpeed(int channel, cActionMove* a, float frame) const;
    float TrackedSpeed(sChannelStepCache& k, float speed, float frame) const;
    void EndChannelAction(int channel, cActionMove* a);
    V3D TimedDispVel(const cActionMove* a0, float time0, const V3D& rot0);
    static float Length(const cActionMove* a) { return a && a->AnmTotalTime > 0.0f ? a->AnmTotalTime : 0.0f; }
    static float TrackNumber(cActionMove* a, const char* track, float frame, bool* found);
    bool RefuseChannel(int channel, const char* what) const;
    void ComputeLegTargets(cActClass* c, cActionMove* a);
    bool AccessModifierFloat(const char* name, double* value, bool set);
    cBaseScriptType* ModifierMember(const char* name, const char** member);

    cActCtrlOwner* m_owner = nullptr;
    cWeakRef m_class;
    cActionMove* m_defLoop = nullptr;
    cActionMove* m_prevAction = nullptr;
    float m_prevActionTime = 0.0f;
    bool m_editionMode = false, m_execTracks = true, m_execEvents = true;
    std::string m_eventFilter;
    cActChannel m_channels[NUM_CHANNELS];
    V3D m_dispSum, m_dispVel, m_addDispVel, m_platformDisp;
    float m_dispTime = 0.0f;
    bool m_holdPrimary = false;
    int m_updateDepth = 0;
    bool m_destroyPending = false;
    std::string m_textOut;

    // A new follower takes its master's default loop and channel-0 action at the master's time.
    static void JoinMaster(cActCtrl* master, cActCtrl* follower);
    // Runs fn on each follower with its synchronised flag cleared.
    template <class F> void ForFollowers(F fn);
    void StepFollowers(float dt);

    cWeakRef m_ragdollRef;
    cActCtrl* m_master = nullptr;
    std::vector<cActCtrl*> m_followers;
    bool m_synchronised = true;

    int m_angleSet = -1;
    float m_angleBlend = 1.0f;
    std::unique_ptr<cAngleModifier[]> m_angleMods;
    std::unique_ptr<cNodeModifier[]> m_nodeMods;
    CFBLFloat m_legs[3];
    float m_legTimer = 0.0f;
    std::unique_ptr<V3D[]> m_modOutputs;
};

// The controller of an entity, null when it has none.
cActCtrl* GetEntityActCtrl(const cEntity* entity);
// Null detaches. The entity's owner must detach it before the entity dies.
void SetEntityActCtrl(const cEntity* entity, cActCtrl* controller);
// The entity whose ragdoll holds the part, or null.
cEntity* FindRagdollOwner(const cEntity* part);
// The entity whose controller this is, or null.
cEntity* FindActCtrlEntity(const cActCtrl* controller);
// The controller of the entity that is this script object, or null.
cActCtrl* FindScriptObjectActCtrl(const cBaseScriptType* object);

// The physics layer's side of the ragdoll hand-over.
struct sActRagdollHooks {
    // Makes the container when missing and builds its pieces.
    void (*start)(cActCtrl* controller) = nullptr;
    // Hands the animation over; false when the container is not a plain one.
    bool (*kill)(cActCtrl* controller) = nullptr;
    // Asks the container to delete itself.
    void (*detach)(cBaseScriptType* container) = nullptr;
    // "PxRagdollContainer", "PxDynamicRagdollContainer" or null.
    const char* (*kind)(cBaseScriptType* container) = nullptr;
};
void SetActRagdollHooks(const sActRagdollHooks& hooks);
