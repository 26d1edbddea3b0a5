// cObjEntity: clock, logic slots, interpolation, model, lights, sounds,
// selection display, static map collision and destruction (see
// ObjEntity.h). The script members live in ObjEntityScript.cpp.
#include "Entities/ObjEntity.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/NetController.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetGame.h"
#include "World/ObjEntityServices.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const float kPi = 3.14159265358979f;
// Twenty-five logic slots a second. Also the fallback where the slot controller hands back a
// period that is not positive.
const float kSlotLength = 0.04f;
// Ten seconds of slots in one update.
const int kMaxSlotsPerUpdate = 250;
// Updates with a smaller clock step are skipped whole, which covers a stopped clock.
const float kMinStep = 0.000001f;
// The square of 3000 units, compared with squared lengths to save the root.
const float kTeleportSq = 9000000.0f;

sObjEntityConfig& C() {
    return ObjEntityConfig();
}

// These objects are given the addresses of config fields, and the code below reads the fields
// directly through C(), so a changed value counts from the next read.
cIGvar AIActivatedGvar("AIActivated", &C().AIActivated, 0, "1 to activate the AI process.");
cFGvar MeshSelTestRadiusGvar("MeshSelTestRadius", &C().MeshSelTestRadius, 0,
                             "Radius to test the mesh pointer selection.");
cFGvar MeshSelTestBackGvar("MeshSelTestBack", &C().MeshSelTestBack, 0, "Line to test back the mesh pointer selection.");
cFGvar MeshSelTestFwrdGvar("MeshSelTestFwrd", &C().MeshSelTestFwrd, 0,
                           "Line to test forward the mesh pointer selection.");
cFGvar MssnRadarBlinkTimeGvar("MssnRadarBlinkTime", &C().MssnRadarBlinkTime, 0,
                              "Time blinking if the new mission is assigned.");
cIGvar ActiveExtrapolationGvar("ActiveExtrapolation", &C().ActiveExtrapolation, 0,
                               "1 Uses Extrapolation if possible, 0 Uses Interpolation allways");
cVGvar SelectedSightColorOffGvar("SelectedSightColorOff", C().SelectedSightColorOff, 0, "Off color of the sight.");
cVGvar SelectedSightColorOnGvar("SelectedSightColorOn", C().SelectedSightColorOn, 0, "On color of the sight.");
cVGvar SelectedSightParamsGvar("SelectedSightParams", C().SelectedSightParams, 0, "Params of the sight.");
cVGvar SelectedUseColorOffGvar("SelectedUseColorOff", C().SelectedUseColorOff, 0, "On color if usable.");
cVGvar SelectedUseColorOnGvar("SelectedUseColorOn", C().SelectedUseColorOn, 0, "On color if usable.");
cVGvar SelectedUseParamsGvar("SelectedUseParams", C().SelectedUseParams, 0, "Params if usable.");
cVGvar SelectedHintColorOffGvar("SelectedHintColorOff", C().SelectedHintColorOff, 0, "Off color of the Hint.");
cVGvar SelectedHintColorOnGvar("SelectedHintColorOn", C().SelectedHintColorOn, 0, "On color of the Hint.");
cVGvar SelectedHintParamsGvar("SelectedHintParams", C().SelectedHintParams, 0, "Params of the Hint.");
cFGvar SelectedAngleSpeedGvar("SelectedAngleSpeed", &C().SelectedAngleSpeed, 0, "Rotation speeed of the selection.");

// Null without a world; the callers below hand it on to the physics services as it is.
cPhysicsScene* Scene() {
    cWorld* w = GetWorld();
    return w ? w->GetPhysicsScene() : nullptr;
}

// Negative values and NaN both fail the test and give 0, and large ones stop at 255, so the
// conversion is always defined and a channel cannot spill into its neighbour.
uint32_t Channel(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : uint32_t(v);
}

// Alpha sits in the top byte: (255, 255, 128, 0) packs to 0xFFFF8000.
uint32_t PackARGB(float a, float r, float g, float b) {
    return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

const float kDefaultParams[4] = {1.0f, 8.0f, 2.0f, 2.5f};

} // namespace

// Made on first use with every hook empty, which is why callers test a hook before calling it.
sObjEntityServices& ObjEntityServices() {
    static sObjEntityServices services{};
    return services;
}

cEntity* MakeObjEntity(const char* name, float x, float y, float z) {
    return new cObjEntity(name, x, y, z);
}

// Where an object's sound items are placed: at the entity, moving with it.
static void ObjSoundMotion(void* owner, V3D* position, V3D* velocity) {
    // The owner must be the cObjEntity pointer the constructor gave to m_sound; a void pointer
    // made from another type would not cast back correctly.
    const cObjEntity* e = static_cast<const cObjEntity*>(owner);
    e->GetPosition(position);
    *velocity = e->GetVelocity();
}

// Life.

cObjEntity::cObjEntity(const char* name, float x, float y, float z)
    : cEntity(name, x, y, z), m_lastClockTick(-1.0f), m_useRealTime(false), m_objectVisible(true), m_coldWork(0),
      m_selectionKind(SELECT_IDLE), m_collisionModel(nullptr), m_ownSelectionColor(0), m_radarShow(0), m_lastRadar(0),
      m_radarCountdown(0.0f), m_followCam(nullptr), m_net(nullptr), m_slots(kSlotLength),
      m_sound(this, 1, &ObjSoundMotion), m_netResource(0), m_cameraOffset(0.0f, 50.0f, -50.0f), m_selectionPhase(0.0f),
      m_selectionColor(0), m_selectionParams{0, 0, 0, 0}, m_selectionMaterial(nullptr),
      m_selectionFXMaterial(nullptr), m_ownSelectionParams{1.0f, 8.0f, 2.0f, 2.5f}, m_selectionAngle(0.0f),
      m_staticActor(nullptr), m_rebuildOnEnable(false), m_twoPass(false), m_mapCollision(false), m_useVisible(false),
      m_useAnim(false), m_collisionGroup(10), m_onDestroyModel(nullptr), m_onDebugDraw(nullptr) {
    // The list head must be set up before a sound can be attached. The drawn and previous
    // positions start at the spawn point so that the first frame does not slide in from elsewhere.
    m_sounds.InitHead(this);
    const V3D p(x, y, z);
    m_previousPosition = m_drawPosition = p;
    m_mover.SetOwner(this);
    // Outside network play there is no controller, so users of m_net test it for null.
    if (NetworkMode())
        m_net = new cNetController;
}

cObjEntity::~cObjEntity() {
    // Movers linked to this model forget it before it goes.
    m_mover.SetTargetNode("", "");
    m_mover.ReleaseLinked();
    sObjEntityServices& s = ObjEntityServices();
    if (m_followCam && s.followCamRelease)
        s.followCamRelease(m_followCam);
    m_followCam = nullptr;
    delete m_net;
    m_net = nullptr;
    // The script handler runs while the model, the sounds and the collision model still exist. The
    // parts of a derived class are already destroyed by now, so virtual calls the handler causes
    // end in this class.
    FireOnDestroyModel();
    delete m_onDebugDraw;
    m_onDebugDraw = nullptr;
    // Ends because deleting a sound takes it off the list; a delete that left it linked would loop
    // for ever.
    while (cPositionalSound* sound = GetFirstPosSound())
        DeletePositionalSound(sound);
    delete m_collisionModel;
    m_collisionModel = nullptr;
    // Delete() does the same and clears the name, so the smart object is dropped once whichever of
    // them runs first.
    if (*GetSmartObjectName()) {
        if (WorldServices().dropSmartObjectByName)
            WorldServices().dropSmartObjectByName(GetSmartObjectName());
        m_smartObjectName = "";
    }
    if (m_staticActor && s.releaseStaticActor)
        s.releaseStaticActor(Scene(), m_staticActor);
    m_staticActor = nullptr;
    m_sounds.Clear();
}

bool cObjEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "Obj")) || cEntity::IsTypeName(typeName);
}

// Clock and update.

inline void cObjEntity::StepClock() {
    // Moves the entity's clock at most once per world tick. The tick is remembered, so when
    // ClockTick and Update both run in a frame the second call leaves the clock's delta as it is.
    // The starting value of -1 lets the first call through.
    cTimer* world = GetWorldTimer();
    if (!world)
        return;
    const float raw = world->GetRealTime();
    if (m_lastClockTick == raw)
        return;
    // Real time is the plain difference between two ticks; otherwise the world's own delta is
    // used.
    const float step = m_useRealTime ? raw - world->GetPreviousRealTime() : world->GetDelta();
    m_clock.Update(step);
    m_lastClockTick = raw;
}

void cObjEntity::ClockTick() {
    StepClock();
}

// Runs every logic slot that has come due. Each slot first saves where the entity stands, since
// drawing blends from there, then runs the script handlers, then the AI or the timers, and last
// the follow camera, which so sees the moved entity.
void cObjEntity::RunLogicSlots(float dt) {
    const bool extrapolate = Extrapolating();
    sObjEntityServices& s = ObjEntityServices();
    float acc = 0.0f;
    float L = kSlotLength;
    int ran = 0;
    while (m_slots.Poll(&L)) {
        // A huge clock step (a script's time speed) would otherwise run
        // slots for ever: once the countdown is too large for a period to
        // change it, the backlog is dropped.
        if (++ran > kMaxSlotsPerUpdate) {
            DebugPrintf("WARNING : '%s' skips logic slots after a step of %g s\n", GetName(), double(dt));
            m_slots.SetCountdown(L > 0.0f ? L : kSlotLength);
            break;
        }
        // The sum over the slots of this update: at the third slot of 0.04 the AI is handed 0.12,
        // while UpdateTimers still gets 0.04.
        acc += L;
        // Worked out in registers and stored once: a wide read of narrow
        // stores just made waits for them to reach the cache.
        V3D previousPosition = GetLogicPosition();
        V3D previousAngles = m_angles;
        // Extrapolated drawing runs one slot ahead of the logic. The starting point is therefore
        // the predicted end of the slot, which matches the base that Interpolate works out.
        if (extrapolate) {
            previousPosition = previousPosition + L * m_velocity;
            previousAngles = previousAngles + L * m_angularVelocity;
        }
        m_previousPosition = previousPosition;
        m_previousAngles = previousAngles;
        if (m_net)
            m_net->ResetSentFlags();
        OnLogicSlot(L);
        cAIObject* ai = GetAIChar();
        // Any value but 1 turns the AI off, and the entity's timers then run directly.
        const bool aiOn = ai && C().AIActivated == 1;
        if (aiOn) {
            ai->StepAndUpdate(acc);
            // With entityStepped set, UpdateTimers is left out here so that the slot is not
            // stepped twice.
            if (!ai->entityStepped)
                UpdateTimers(L);
            ai->SetStep(acc);
        } else {
            UpdateTimers(L);
        }
        if (m_followCam && s.followCamSlot)
            s.followCamSlot(m_followCam, L);
    }
    // A teleport is drawn at once, not as a slide.
    const float current = m_slots.GetCurrentPeriod();
    V3D target = GetLogicPosition();
    if (Extrapolating())
        target = target + current * m_velocity;
    // Measured from the last slot's start to the point that will be drawn towards; beyond 3000
    // units both become the same point.
    if ((target - m_previousPosition).LengthSq() > kTeleportSq)
        m_previousPosition = target;
}

// Frame update: step the clock, run due slots, blend between the last two logic states, place the
// model, then update what hangs on the drawn placement. The order matters, because the blend needs
// the states the slots have just saved.
void cObjEntity::Update() {
    StepClock();
    const float dt = m_clock.GetDelta();
    if (!(dt > kMinStep))
        return;
    if (m_slots.CountDown(dt))
        RunLogicSlots(dt);
    cEntity::Update();
    const bool extrapolate = Extrapolating();
    const float L = m_slots.GetCurrentPeriod();
    // The share of the slot still to run: 1 draws the previous state and 0 the current one. With
    // 0.01 s left of 0.04 it is 0.25. A period of zero draws the current state instead of dividing
    // by it.
    const float fraction = L > 0.0f ? m_slots.GetCountdown() / L : 0.0f;
    Interpolate(extrapolate, fraction);
    PlaceModel(dt);
    // The m_coldWork bits are set when a feature is first used, so a plain object skips these
    // loops at the cost of one test. Code that adds such work must set its bit, or it will not
    // run.
    if (m_coldWork & COLD_LIGHTS)
        for (int i = 0; i < m_lights.GetCount(); ++i)
            m_lights.GetItem(i)->Update(dt);
    if (m_coldWork & COLD_SOUNDS) {
        // The getters are virtual calls: asked only when there are sounds to place.
        if (!m_sounds.IsEmpty() && IsActive()) {
            const V3D position = GetSoundPosition();
            const V3D velocity = GetVelocity();
            // A circular list whose head is m_sounds itself. The next pointer is read after Step,
            // so Step must not take its own node off the list.
            for (cLinkNode* n = m_sounds.next; n != &m_sounds; n = n->next)
                static_cast<cPositionalSound*>(n->element)->Step(dt, position, velocity);
        }
        if (m_sound.HasItems())
            m_sound.Update(dt);
    }
    // Nothing to show or fade when neither kind nor own colour is set.
    if (m_model.IsLoaded() && (m_ownSelectionColor != 0 || m_selectionKind >= 0))
        UpdateSelection(dt);
    if (m_followCam) {
        sObjEntityServices& s = ObjEntityServices();
        if (s.followCamFrame)
            s.followCamFrame(m_followCam, fraction);
    }
    OnUpdateEnd();
}

// The clock keeps ticking but the slot countdown does not, so an entity that wakes up has no
// backlog of slots to run.
void cObjEntity::UpdateInactive() {
    ClockTick();
    const float dt = m_clock.GetDelta();
    if (!(dt > kMinStep))
        return;
    m_sound.StopAll();
    cEntity::UpdateInactive();
    sObjEntityServices& s = ObjEntityServices();
    if (m_followCam && s.followCamInactive)
        s.followCamInactive(m_followCam, dt);
}

void cObjEntity::UpdateTimers(float step) {
    if (m_coldWork & COLD_MOVE)
        m_move.Update(*this, step);
    // A change of m_radarShow restarts the countdown, which then falls by every step and may go
    // below zero.
    if (m_radarShow != m_lastRadar) {
        m_lastRadar = m_radarShow;
        m_radarCountdown = C().MssnRadarBlinkTime;
    }
    m_radarCountdown -= step;
}

// Both handlers get the entity's name and the step. When both are set, the second one's result is
// returned, cut down to 8 bits; RunLogicSlots does not use it.
int8_t cObjEntity::OnLogicSlot(float step) {
    int result = 0;
    if (!(m_coldWork & COLD_HANDLERS))
        return 0;
    if (m_onSlot.IsSet()) {
        m_onSlot.PushString(GetName());
        m_onSlot.PushFloat(step);
        result = m_onSlot.Call(false);
    }
    if (m_onNextSlot.IsSet()) {
        m_onNextSlot.PushString(GetName());
        m_onNextSlot.PushFloat(step);
        result = m_onNextSlot.Call(true);
    }
    return int8_t(result);
}

void cObjEntity::OnUpdateEnd() {
    if ((m_coldWork & COLD_HANDLERS) && m_onFrame.IsSet()) {
        m_onFrame.PushString(GetName());
        m_onFrame.Call(false);
    }
}

// Placement.

void cObjEntity::PlaceModel(float time) {
    // A time of 0 puts the model at the present placement without moving the mover on in time.
    PlaceModelStart(time);
    PlaceModelEnd();
}

// The mover is updated ahead of the placement, so both work within the same frame.
void cObjEntity::PlaceModelStart(float time) {
    // A mover that was never linked has nothing to move.
    if (m_coldWork & COLD_MOVER)
        m_mover.Update(time);
    if (m_model.IsLoaded())
        m_model.SetPlacement(m_drawPosition, m_drawAngles);
}

void cObjEntity::InterpolateAngles(bool extrapolate, float fraction) {
    // A still entity skips the blend and keeps its exact angles.
    if (!extrapolate && m_previousAngles == m_angles) {
        m_drawAngles = m_angles;
        return;
    }
    V3D base = m_angles;
    if (extrapolate)
        base = base + m_slots.GetCurrentPeriod() * m_angularVelocity;
    // Worked out in registers and stored once: the model placement reads the
    // angles back straight away, and a wide read of three separate narrow
    // stores waits for them to reach the cache.
    V3D drawn;
    // The difference is wrapped so the turn takes the short way. From 3.1 to -3.1 the raw
    // difference is 6.2, and halfway would face 0; wrapped it is about -0.083, and halfway comes
    // to about -3.14.
    for (int i = 0; i < 3; ++i)
        drawn[i] = base[i] + fraction * WrapAngle(m_previousAngles[i] - base[i]);
    m_drawAngles = drawn;
}

// Blends back from the newest state towards the previous one. With x going from 0 to 10 and a
// fraction of 0.25, the model is drawn at 7.5. When extrapolating, the newest state is the logic
// position carried one slot ahead.
void cObjEntity::Interpolate(bool extrapolate, float fraction) {
    const V3D position = GetLogicPosition();
    if (!extrapolate && m_previousPosition == position) {
        m_drawPosition = position;
    } else {
        V3D base = position;
        if (extrapolate)
            base = base + m_slots.GetCurrentPeriod() * m_velocity;
        m_drawPosition = base + fraction * (m_previousPosition - base);
    }
    InterpolateAngles(extrapolate, fraction);
}

// Asks cEntity by name, so a GetPosition override in a derived class cannot change what the logic
// works with.
V3D cObjEntity::GetLogicPosition() const {
    V3D p;
    cEntity::GetPosition(&p);
    return p;
}

// Sets the previous and drawn positions as well, so the model jumps. With MoveTo alone the next
// frames would still blend from the old previous position.
void cObjEntity::SetPosition(const V3D& position) {
    MoveTo(position);
    m_previousPosition = m_drawPosition = position;
    PlaceModel(0.0f);
}

// Leaves the model where it is until the next placement; SetAngles adds that and turns the follow
// camera too.
void cObjEntity::SetAnglesNoInterp(const V3D& angles) {
    SetLogicAngles(angles);
    m_previousAngles = m_drawAngles = angles;
}

void cObjEntity::SetAngles(const V3D& angles) {
    SetAnglesNoInterp(angles);
    PlaceModel(0.0f);
    sObjEntityServices& s = ObjEntityServices();
    if (m_followCam && s.followCamSetViewAngles)
        s.followCamSetViewAngles(m_followCam, angles.x, angles.y);
}

// Ignored while a timed move runs, because the move supplies the velocity itself through
// MoveBodyWrite, which writes the member directly.
void cObjEntity::SetVelocity(const V3D& velocity) {
    if (!m_move.Active)
        m_velocity = velocity;
}

// Without the bit UpdateTimers would never step the move.
void cObjEntity::StartTimedMove(int easeType, float duration, const V3D& position) {
    m_coldWork |= COLD_MOVE;
    m_move.StartMove(*this, easeType, duration, position);
}

// Goes to cEntity::SetPosition on purpose: this class's own version would overwrite the previous
// position, and the move would be drawn in jumps from slot to slot.
void cObjEntity::MoveBodyWrite(const V3D& position, const V3D& velocity, const V3D& angles, const V3D& angular) {
    cEntity::SetPosition(position);
    m_velocity = velocity;
    m_angles = angles;
    m_angularVelocity = angular;
}

// False when no hook is installed or the hook itself says no, so the caller must not use the
// outputs then.
bool cObjEntity::MoveBodyViewAngles(V3D* angles, V3D* rate) const {
    const sObjEntityServices& s = ObjEntityServices();
    return s.walkCharViewAngles && s.walkCharViewAngles(this, angles, rate);
}

void cObjEntity::MoveBodySetViewAngles(const V3D& angles, const V3D& rate) {
    const sObjEntityServices& s = ObjEntityServices();
    if (s.walkCharSetViewAngles)
        s.walkCharSetViewAngles(this, angles, rate);
}

float cObjEntity::MoveBodyModelWeight() const {
    return m_mover.GetProgress();
}

V3D cObjEntity::MoveBodyModelPosition() const {
    V3D p = m_model.GetPosition();
    const sObjEntityServices& s = ObjEntityServices();
    if (s.walkCharYModelDisp)
        p.y -= s.walkCharYModelDisp(this);
    return p;
}

namespace {

// Reads an entity name and stops that object's timed move. The script gets 1 if an object of that
// name was found, moving or not, and 0 otherwise; an unreadable name returns without setting a
// result.
void CharObjMoveEndDrop(cAbstractFile* args) {
    char name[128];
    if (!args || args->ReadString(name, sizeof name) < 0)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    // The type test must come before the cast below, since the name may belong to an entity of
    // another class.
    const bool obj = e && e->IsTypeHash(EntityType::Obj);
    if (obj)
        static_cast<cObjEntity*>(e)->GetCharObjMove().Active = false;
    SetNativeScriptResult(obj ? 1 : 0);
}

} // namespace

void RegisterCharObjMoveNatives() {
    // The entry is static so that it outlives this call, and the lookup makes a second call
    // harmless.
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc(CharObjMoveEndDropName()))
        RegisterNativeScriptFunc(&entry, CharObjMoveEndDropName(), &CharObjMoveEndDrop);
}

// Activation and deletion.

void cObjEntity::SetActive(bool active) {
    // The old state has to be asked before the base class changes it, so the sounds are stopped
    // just on the step from active to inactive.
    if (IsActive() && !active)
        for (cLinkNode* n = m_sounds.next; n != &m_sounds; n = n->next)
            static_cast<cPositionalSound*>(n->element)->StopEmitters();
    cEntity::SetActive(active);
    if (m_model.IsLoaded()) {
        // Looks at the state after the base call, not at the argument. A model that comes back is
        // placed at once, as no frame update has placed it while the entity was inactive.
        if (IsActive()) {
            if (m_objectVisible)
                m_model.Show();
            PlaceModel(0.0f);
        } else {
            m_model.Hide();
        }
    }
    // Clears what is left of a selection fade, so the entity does not finish an old one when it
    // comes back.
    if (!active)
        m_selectionPhase = 0.0f;
}

bool cObjEntity::Delete() {
    const bool result = cEntity::Delete();
    // The name is cleared afterwards so that the destructor does not drop the smart object again.
    if (*GetSmartObjectName()) {
        if (WorldServices().dropSmartObjectByName)
            WorldServices().dropSmartObjectByName(GetSmartObjectName());
        m_smartObjectName = "";
    }
    return result;
}

// The wish is stored even while the entity is inactive; SetActive shows the model later if it is
// set. Repeating the same value does not touch the model.
void cObjEntity::SetObjectVisible(bool visible) {
    if (visible != m_objectVisible) {
        if (visible && IsActive())
            m_model.Show();
        else
            m_model.Hide();
    }
    m_objectVisible = visible;
}

// Model.

void cObjEntity::LoadModel(const char* file, int, int, int, int, int flags) {
    // No name means no model: the entity is made inactive through the base class, and the handler
    // runs before the unload so that it can still see the old model.
    if (!file || !*file) {
        cEntity::SetActive(false);
        FireOnDestroyModel();
        m_model.Unload();
        return;
    }
    FireOnDestroyModel();
    // A missing file is replaced by the placeholder model, so the entity still has something
    // loaded and the code below works the same for both.
    if (CModeloHandle::Exists(file)) {
        m_model.LoadWithFlags(file, flags);
    } else {
        DebugPrintf("MISSING : %s\n", file);
        m_model.LoadWithFlags(kUnknownModelName, flags);
        m_model.EnableLight(0, false);
    }
    m_model.SetOwner(this);
    m_model.SetPivotNode("DC_Root");
    m_model.SetPosition(GetLogicPosition());
    m_model.SetRotation(m_angles);
    const int camera = m_model.FindNode("DC_Camera");
    const int root = m_model.FindNode("DC_Root");
    // The camera offset is measured from the root node. If either node is missing the earlier
    // offset stays, which at first is the constructor's (0, 50, -50).
    if (camera >= 0 && root >= 0)
        m_cameraOffset = m_model.GetNodePosition(camera, false) - m_model.GetNodePosition(root, false);
    // A fresh model has to take over the entity's hidden state; SetObjectVisible would not do it,
    // as it acts only on a change.
    if (!IsActive() || !m_objectVisible)
        m_model.Hide();
}

const char* cObjEntity::GetModelName() {
    return m_model.IsLoaded() ? m_model.GetName() : "";
}

void cObjEntity::RefreshModel() {
    if (m_model.IsLoaded())
        m_model.UpdateNow();
}

// Made on first request and owned by the entity, so the caller must not delete it.
// FireOnDestroyModel consumes it, which makes an older pointer invalid.
cPy_Function* cObjEntity::GetOnDestroyModelHandler() {
    if (!m_onDestroyModel)
        m_onDestroyModel = new cPy_Function;
    return m_onDestroyModel;
}

cPy_Function* cObjEntity::GetOnDebugDrawHandler() {
    if (!m_onDebugDraw)
        m_onDebugDraw = new cPy_Function;
    return m_onDebugDraw;
}

void cObjEntity::FireOnDestroyModel() {
    if (!m_onDestroyModel)
        return;
    // The member is cleared before the call. A handler that loads another model comes back into
    // this method, finds null and returns, so the handler neither runs twice nor is deleted while
    // running.
    cPy_Function* handler = m_onDestroyModel;
    m_onDestroyModel = nullptr;
    if (handler->IsSet()) {
        handler->PushObject(this);
        handler->Call(true);
    }
    delete handler;
}

// Nodes.

bool cObjEntity::IsNodeVisibleByName(const char* node) {
    // An unknown node counts as visible here and as disabled in IsExtNodeDisabled, but as having
    // no effects in IsNodeFXEnabled.
    const int n = m_model.FindNode(node);
    return n < 0 ? true : IsNodeVisible(n);
}

int cObjEntity::SetNodeVisibleByName(const char* node, bool on) {
    const int n = m_model.FindNode(node);
    // -1 tells the script that the node does not exist; nothing is changed.
    if (n < 0)
        return -1;
    SetNodeVisible(n, on);
    return 0;
}

bool cObjEntity::IsExtNodeDisabled(const char* node) {
    const int n = m_model.FindNode(node);
    return n < 0 ? true : m_model.IsNodeExtDisabled(n);
}

void cObjEntity::SetExtNodeDisabled(const char* node, bool on) {
    const int n = m_model.FindNode(node);
    if (n >= 0)
        m_model.SetNodeExtDisabled(n, on);
}

bool cObjEntity::IsNodeFXEnabled(const char* node) {
    const int n = m_model.FindNode(node);
    return n >= 0 && m_model.IsNodeFXEnabled(n);
}

int cObjEntity::SetNodeFXEnabled(const char* node, bool on) {
    const int n = m_model.FindNode(node);
    if (n < 0)
        return -1;
    m_model.SetNodeFXEnabled(n, on);
    return 0;
}

namespace {
// A decimal slot number; 0 for text that is not one (or does not fit).
int SlotNumber(const char* text) {
    // "12" gives 12, while "7a", "-3" and an empty text give 0. The value is checked after each
    // digit, so it never passes 1,000,009 and cannot overflow; a longer positive number stops at
    // 100000 without looking at the rest.
    if (!text || !*text)
        return 0;
    long n = 0;
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!*p)
        return 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        n = n * 10 + (*p - '0');
        if (n > 100000)
            return negative ? 0 : 100000;
    }
    return negative ? 0 : int(n);
}
} // namespace

bool cObjEntity::IsAltNeverVisSlot(const char* text) {
    // SlotNumber uses 0 for bad text, so slot 0 cannot be asked for by name.
    const int n = SlotNumber(text);
    return n > 0 && m_model.IsNeverVisibleSlot(n);
}

void cObjEntity::SetAltNeverVisSlot(const char* text, bool on) {
    const int n = SlotNumber(text);
    if (n > 0)
        m_model.SetNeverVisibleSlot(n, on);
}

bool cObjEntity::GetNodeWorldPosition(const char* node, V3D* out) {
    const int n = m_model.FindNode(node);
    // On failure the output keeps its old value, so the result must be checked first.
    if (n < 0)
        return false;
    M4D m;
    if (!m_model.GetNodeMatrix(&m, n, nullptr))
        return false;
    *out = m.GetTranslation();
    return true;
}

// Lights.

cBaseScriptTypeArray<cObjectLight>* cObjEntity::GetLights() {
    // Once handed out, scripts may resize the array: every update then walks it.
    m_coldWork |= COLD_LIGHTS;
    // Filled from the model while the array is empty; later calls return it as the scripts left
    // it. Each item is tied to the model's light of the same index.
    if (m_lights.GetCount() == 0) {
        const int count = m_model.GetLightCount();
        m_lights.Resize(count);
        for (int i = 0; i < m_lights.GetCount(); ++i) {
            m_lights.GetItem(i)->Attach(i, &m_model);
            m_model.SetLightOwnerName(i, GetName());
        }
    }
    return &m_lights;
}

// Positional sounds.

cPositionalSound* cObjEntity::AddPosSound() {
    // The entity's list holds the sound from here on: DelPosSound or the destructor deletes it.
    // The bit makes Update step the list.
    cPositionalSound* sound = new cPositionalSound;
    sound->AttachTo(&m_sounds);
    m_coldWork |= COLD_SOUNDS;
    return sound;
}

bool cObjEntity::DelPosSound(cPositionalSound* sound) {
    // Ownership is tested before the owner is read, and a sound of another entity is refused, so
    // the list of one object cannot be changed through another.
    if (!sound || !sound->IsOwned() || sound->GetOwner() != this)
        return false;
    DeletePositionalSound(sound);
    return true;
}

cPositionalSound* cObjEntity::GetFirstPosSound() const {
    return static_cast<cPositionalSound*>(m_sounds.FirstElement());
}

// Smart object and network resource.

cBaseScriptType* cObjEntity::GetSmartObject() const {
    sWorldServices& s = WorldServices();
    // The smart object is kept by name and looked up on every call, so no pointer is left behind
    // when it goes away.
    return !*GetSmartObjectName() || !s.findSmartObject ? nullptr : s.findSmartObject(GetSmartObjectName());
}

void cObjEntity::SetSmartObject(cEntity* entity) {
    m_smartObjectName = entity ? entity->GetName() : "";
}

void cObjEntity::SetNetResource(const char* name) {
    const int index = AddResource(name);
    // A name that gets no index leaves the present resource in place.
    if (index != -1)
        m_netResource = uint8_t(index);
}

const char* cObjEntity::GetNetResourceName() const {
    const char* name = NetResourceName(m_netResource);
    return name ? name : "";
}

void cObjEntity::WriteNetData(float, cAbstractFile*, bool) {}

void cObjEntity::ReadNetData(cAbstractFile*, int) {}

void cObjEntity::SynchronizeSlots(const char* entityName) {
    cWorld* world = GetWorld();
    cEntity* other = world ? world->FindEntity(entityName) : nullptr;
    // Takes over the other object's slot timing, so both run their slots in step from then on. The
    // type test guards the cast, and copying from itself is pointless and skipped.
    if (other && other != this && other->IsTypeHash(EntityType::Obj))
        m_slots.CopyFrom(static_cast<cObjEntity*>(other)->GetSlotController());
}

// Selection display.

void cObjEntity::UpdateSelection(float dt) {
    if (m_ownSelectionColor == 0 && m_selectionKind < 0)
        return;
    const sObjEntityConfig& c = C();
    // The kinds in this range pulse between two colours. Any other kind falls through to the
    // fade-out and then to the resting display below.
    if (m_selectionKind >= SELECT_SIGHT && m_selectionKind <= SELECT_OWN) {
        float first[4], second[4];
        const float* params = kDefaultParams;
        float speed;
        if (m_selectionKind == SELECT_OWN) {
            // Unpacked as red, green, blue, alpha to match the order of the config colours.
            const float own[4] = {float((m_ownSelectionColor >> 16) & 0xFF), float((m_ownSelectionColor >> 8) & 0xFF),
                                  float(m_ownSelectionColor & 0xFF), float(m_ownSelectionColor >> 24)};
            for (int i = 0; i < 4; ++i) {
                first[i] = 0.3f * own[i];
                second[i] = own[i];
            }
            // The own colour's alpha sets the pulse rate, not the opacity: 255 gives one pulse a
            // second and 128 about half of one. The config colours use the off colour's fourth
            // number in the same way.
            speed = own[3] / 255.0f;
        } else {
            const float* off = c.SelectedSightColorOff;
            const float* on = c.SelectedSightColorOn;
            params = c.SelectedSightParams;
            if (m_selectionKind == SELECT_USE) {
                off = c.SelectedUseColorOff;
                on = c.SelectedUseColorOn;
                params = c.SelectedUseParams;
            } else if (m_selectionKind == SELECT_HINT) {
                off = c.SelectedHintColorOff;
                on = c.SelectedHintColorOn;
                params = c.SelectedHintParams;
            }
            for (int i = 0; i < 4; ++i) {
                first[i] = off[i];
                second[i] = on[i];
            }
            speed = off[3];
        }
        // The sine repeats with every whole number, so the jump back by 2 cannot be seen. Adding 2
        // keeps the phase above zero: 2.5 advanced by 0.04 becomes 0.54 and is stored as 2.54. The
        // fade below relies on a positive phase.
        m_selectionPhase = std::fmod(m_selectionPhase + speed * dt, 2.0f) + 2.0f;
        // Runs between 0 and 1; 1 shows the first colour and 0 the second. A quarter past a whole
        // phase gives 1.
        const float b = (std::sin(2.0f * kPi * m_selectionPhase) + 1.0f) * 0.5f;
        m_selectionAngle = WrapAngle(m_selectionAngle + c.SelectedAngleSpeed * dt * kPi);
        m_selectionColor = PackARGB(255.0f, b * first[0] + (1.0f - b) * second[0],
                                    b * first[1] + (1.0f - b) * second[1], b * first[2] + (1.0f - b) * second[2]);
        for (int i = 0; i < 4; ++i)
            m_selectionParams[i] = params[i];
        m_model.SetSelectionFX(true, m_selectionColor, m_selectionAngle, m_selectionMaterial, m_selectionParams);
        return;
    }
    // Fade-out once the pulse has ended. The phase left by the pulse is normally 2 or more, so the
    // first step is clamped to 1 and the fade starts at full strength; at 4 per second it then
    // takes a quarter of a second.
    if (m_selectionPhase > 0.0f) {
        float phase = m_selectionPhase - 4.0f * dt;
        m_selectionPhase = phase < 0.0f ? 0.0f : (phase > 1.0f ? 1.0f : phase);
        const float p = m_selectionPhase;
        // Colour and alpha shrink together. The faded colour is not stored, since scaling a value
        // already scaled in the last frame would darken it far too fast.
        const uint32_t color = PackARGB(255.0f * p, float((m_selectionColor >> 16) & 0xFF) * p,
                                        float((m_selectionColor >> 8) & 0xFF) * p, float(m_selectionColor & 0xFF) * p);
        m_model.SetSelectionFX(true, color, 0.0f, m_selectionMaterial, m_selectionParams);
        return;
    }
    // The fade is over: without an own colour the effect is switched off, with one it stays on
    // steadily without pulsing.
    if (m_ownSelectionColor == 0) {
        m_model.SetSelectionFX(false, 0, 0.0f, nullptr, kDefaultParams);
        m_selectionKind = SELECT_IDLE;
    } else {
        m_model.SetSelectionFX(true, m_ownSelectionColor, m_selectionAngle, m_selectionFXMaterial,
                               m_ownSelectionParams);
        m_selectionKind = SELECT_STEADY;
    }
}

// Static map collision.

void cObjEntity::BuildStaticMapCollision() {
    // Cooks the model's geometry into one static actor. A separate collision model takes the place
    // of the drawn one when set. Without the two needed services nothing is built and
    // m_staticActor stays as it was.
    sObjEntityServices& s = ObjEntityServices();
    if (!s.createStaticActor || !s.addTriangleMeshShape)
        return;
    const CModeloHandle& source = m_collisionModel ? *m_collisionModel : m_model;
    const V3D angles = m_collisionModel ? V3D() : m_angles;
    const V3D position = GetLogicPosition() + m_actorOffset;
    const int passes = m_twoPass ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        sModelTriangleMesh mesh;
        source.BuildTriangleMesh(&mesh, pass);
        sStaticMeshDesc desc;
        // The arrays are flat, with three coordinates to a point and three indices to a triangle.
        desc.vertexCount = int(mesh.points.size() / 3);
        desc.triangleCount = int(mesh.triangles.size() / 3);
        // The description points into the mesh's own arrays, which live until the end of this
        // pass, so the shape has to be added before then.
        desc.points = mesh.points.data();
        desc.triangles = mesh.triangles.data();
        if (pass == 0) {
            // The actor is made in the first pass, and a second pass adds its shape to the same
            // one. The first shape takes the chosen group and the second group 2, the split
            // SetStaticMapCollision relies on.
            m_staticActor = s.createStaticActor(Scene(), GetName(), position, angles);
            if (!m_staticActor)
                return;
        }
        // The visible meshes are another mesh of the same model: cooked under a name of their own.
        const std::string cookName = std::string(source.GetSceneName()) + (pass == 0 ? "" : "#visible");
        s.addTriangleMeshShape(m_staticActor, cookName.c_str(), desc, GetName(), pass == 0 ? m_collisionGroup : 2);
    }
}

// Builds the actor the first time it is needed and afterwards just switches its shapes, so turning
// collision off and on does not cook the mesh again. With m_rebuildOnEnable set, the old actor is
// released first and the geometry is taken anew.
void cObjEntity::SetStaticMapCollision(bool enable) {
    if (!m_model.IsLoaded()) {
        DebugPrintf("SetStaticMapCollision(%d) Entity '%s' has no model\n", enable ? 1 : 0, GetName());
        return;
    }
    sObjEntityServices& s = ObjEntityServices();
    m_mapCollision = enable;
    if (!m_staticActor || m_rebuildOnEnable) {
        if (m_staticActor && s.releaseStaticActor)
            s.releaseStaticActor(Scene(), m_staticActor);
        m_staticActor = nullptr;
        BuildStaticMapCollision();
        m_rebuildOnEnable = false;
    }
    if (m_staticActor && s.shapeCount) {
        const int shapes = s.shapeCount(m_staticActor);
        for (int i = 0; i < shapes; ++i) {
            // Switching off takes both steps: the shape drops out of scene queries and its group
            // goes to 0. Switching on restores the groups from the build, by shape index.
            if (s.setShapeFlag)
                s.setShapeFlag(m_staticActor, i, SHAPE_FLAG_DISABLE_SCENE_QUERIES, !enable);
            if (s.setShapeGroup)
                s.setShapeGroup(m_staticActor, i, enable ? (i == 0 ? m_collisionGroup : 2) : 0);
        }
    }
    // Comes last, when m_mapCollision and the shapes already have their new state.
    UpdateInCollisionGrid();
}

void cObjEntity::ResetStaticMapCollision(bool enable, bool useVisible, bool useAnim) {
    // The flags have to be in place before the call below, because it reads them when it builds
    // the actor.
    m_rebuildOnEnable = m_useAnim = useAnim;
    m_twoPass = m_useVisible = useVisible;
    SetStaticMapCollision(enable);
    if (useAnim)
        DebugPrintf("ResetStaticMapCollision WARNING: parameter 'UseAnim' must not be 'true' in real time\n");
}

void cObjEntity::SetStaticMapCollisionGroup(int group) {
    m_collisionGroup = group;
    // An existing actor is given the new group at once with its on or off state kept. Without an
    // actor the number waits for the build.
    if (m_staticActor)
        SetStaticMapCollision(m_mapCollision);
}

void cObjEntity::SetStaticMapCollisionGroupByName(const char* name) {
    sObjEntityServices& s = ObjEntityServices();
    SetStaticMapCollisionGroup(s.collisionGroupFromName ? s.collisionGroupFromName(name) : 0);
}

const char* cObjEntity::GetStaticMapCollisionGroupName() const {
    sObjEntityServices& s = ObjEntityServices();
    const char* name = s.collisionGroupName ? s.collisionGroupName(m_collisionGroup) : nullptr;
    return name ? name : "";
}

void cObjEntity::SetOptionalCollisionModel(const char* name) {
    // The first model named is kept for the entity's life; further names are ignored.
    if (!name || !*name || m_collisionModel)
        return;
    m_collisionModel = new CModeloHandle;
    m_collisionModel->Load(name);
    m_collisionModel->SetOwner(this);
    m_collisionModel->SetPivotNode("DC_Root");
    m_collisionModel->SetPosition(GetLogicPosition());
    m_collisionModel->SetRotation(m_angles);
    SetStaticMapCollision(true);
}

void cObjEntity::ShowPhysicsDebug(int group, bool show) {
    sObjEntityServices& s = ObjEntityServices();
    // Accepts groups 1 to 13 and then changes the first shape found in that group, leaving others
    // of the same group alone.
    if (group < 1 || group > 13 || !m_staticActor || !s.shapeCount || !s.shapeGroup || !s.setShapeFlag)
        return;
    const int shapes = s.shapeCount(m_staticActor);
    for (int i = 0; i < shapes; ++i) {
        if (s.shapeGroup(m_staticActor, i) == group) {
            s.setShapeFlag(m_staticActor, i, SHAPE_FLAG_VISUALIZATION, show);
            return;
        }
    }
}

void cObjEntity::DrawCollisionDebug() {
    sObjEntityServices& s = ObjEntityServices();
    if (!m_staticActor || !s.shapeCount || !s.drawShapeDebug)
        return;
    const int shapes = s.shapeCount(m_staticActor);
    for (int i = 0; i < shapes; ++i)
        s.drawShapeDebug(m_staticActor, i);
}

void ObjEntityRenderedPlacement(cEntity* entity, V3D* position, V3D* velocity) {
    // For anything but an object the outputs are left untouched, so the caller should fill them
    // beforehand. The position given is the blended one on screen, not the logic position.
    if (!entity || !entity->IsTypeHash(EntityType::Obj))
        return;
    const auto* o = static_cast<const cObjEntity*>(entity);
    *position = o->GetDrawPosition();
    *velocity = o->GetVelocity();
}

// View point and aim line.

void cObjEntity::GetPositionAndVelocity(V3D* position, V3D* angles) const {
    sObjEntityServices& s = ObjEntityServices();
    // Without a camera to ask, the view starts at the aim point and comes from the entity's own
    // angles, with pitch negated and yaw turned by half a turn: pitch 0.2 and yaw 1.0 give -0.2
    // and about 4.14. The second output holds angles here.
    if (!m_followCam || !s.followCamView ||
        (s.followCamUsesFixedForPlayer && s.followCamUsesFixedForPlayer(m_followCam))) {
        GetAimPoint(position);
        const V3D a = GetAngles();
        *angles = V3D(-a.x, a.y + kPi, 0.0f);
        return;
    }
    V3D a;
    float camAng = 0.0f, distance = 0.0f;
    s.followCamView(m_followCam, &a, &camAng, &distance);
    *angles = V3D(a.x, a.y, 0.0f);
    // The camera's tilt raises or lowers the view point: an angle of -0.5 at distance 100 adds
    // about 47.9 to the height. The offset is then turned with the view before it is added.
    const V3D offset(m_cameraOffset.x, m_cameraOffset.y + std::sin(-camAng) * distance, m_cameraOffset.z);
    V3D rotated;
    V3DRotateEuler(&rotated, offset, V3D(-a.x, a.y + kPi, a.z));
    *position = GetCameraPosition() + rotated;
}

// Finds what the view line meets in three steps. Geometry shortens the line, entities are looked
// for up to that point, and if none is met a short probe around the end point asks for a
// selectable mesh. Returns the angles of the vector from the point reached to the aim point.
V3D cObjEntity::TraceLine(const V3D& angles, float length, cEntity** hit) {
    if (hit)
        *hit = nullptr;
    V3D from, view;
    GetPositionAndVelocity(&from, &view);
    V3D reach;
    // The wanted angles are applied first and the view's after them, so they count relative to the
    // view.
    V3DRotateXY(&reach, V3D(0.0f, 0.0f, length), angles.x, angles.y);
    V3DRotateXY(&reach, reach, view.x, view.y);
    const V3D end = from + reach;
    V3D point = end;
    // A miss resets the point, as the test may have written to it.
    if (!WorldLine3DPhysicsTest(from, end, &point, nullptr, IsPlayer(), 6))
        point = end;
    cEntity* entity = nullptr;
    if (cWorld* world = GetWorld()) {
        V3D entityPoint = point;
        if (world->CheckLineEntities(this, 0x0F08, from, point, &entityPoint, &entity) && entity)
            point = entityPoint;
    }
    if (!entity) {
        // Points from the end point back to the viewer. The probe starts a little in front of the
        // surface and ends a little behind it, so a mesh lying exactly at the end point is still
        // crossed.
        const V3D dir = (from - point).Normalized();
        int flags = 0;
        const char* name = nullptr;
        const V3D back = point + dir * C().MeshSelTestBack;
        const V3D forward = point - dir * C().MeshSelTestFwrd;
        // Needs both bit 2 and a name; the name may still belong to no entity, which leaves the
        // result null.
        if (WorldMeshSelectionTest(back, forward, &flags, &name) && (flags & 2) && name) {
            cWorld* world = GetWorld();
            entity = world ? world->FindEntity(name) : nullptr;
        }
    }
    if (hit)
        *hit = entity;
    V3D aim;
    GetAimPoint(&aim);
    V3D out;
    V3DToAngles(&out, aim - point);
    return out;
}

// Debug drawing.

void cObjEntity::DebugRender() {
    if (m_model.IsLoaded()) {
        for (int i = 0; i < m_model.GetLightCount(); ++i) {
            const sModelLight* light = m_model.GetLight(i);
            // A light that is switched off is drawn at a quarter of its colour so that it can
            // still be found.
            const float k = light->enabled ? 1.0f : 0.25f;
            const unsigned colour = unsigned(PackARGB(255.0f, light->color[0] * 255.0f * k,
                                                      light->color[1] * 255.0f * k, light->color[2] * 255.0f * k));
            const V3D at = m_model.GetLightPosition(i);
            if (light->kind == sModelLight::OMNI) {
                DrawWireSphere(at, light->range, 8, 8, colour);
            } else if (light->kind == sModelLight::BOX) {
                // Drawn as three crossing lines through the centre, each as long as the range,
                // instead of the box's edges.
                const float h = light->range * 0.5f;
                for (int a = 0; a < 3; ++a) {
                    V3D d;
                    d[a] = h;
                    DrawLine3D(at - d, at + d, colour);
                }
            } else if (light->kind == sModelLight::SPOT || light->kind == sModelLight::SPOT_EXTRA) {
                const float ranges[2] = {light->startRange, light->range};
                for (float r : ranges) {
                    // Half the width of the cone at that distance: an outer angle of 1.0 at range
                    // 100 gives about 54.6.
                    const float w = r * std::tan(light->coneOuter * 0.5f);
                    for (int c = 0; c < 4; ++c) {
                        // The two low bits of c choose the signs, so 0 to 3 give the four corners.
                        const V3D corner(c & 1 ? w : -w, c & 2 ? w : -w, r);
                        DrawLine3D(at, at + corner, colour);
                    }
                }
            }
        }
    }
    if (m_onDebugDraw && m_onDebugDraw->IsSet()) {
        m_onDebugDraw->PushObject(this);
        m_onDebugDraw->Call(false);
    }
    for (cLinkNode* n = m_sounds.next; n != &m_sounds; n = n->next)
        static_cast<cPositionalSound*>(n->element)->DrawDebug();
    cEntity::DebugRender();
}
