/*
 * Makes a character act on a target entity once the target lies in the wanted distance, height and
 * angle. PeriodicTick first deals with a target that is gone, the global switch, an owner that
 * must stand still and a running action that forbids AI actions; only then does it judge position
 * and way. A script handler, if set, takes precedence and is called once; without one, an empty
 * action name means a control button is held, and any other name means that action is played. The
 * destructor and OnTerminate let go of the character only while it still holds the AI object seen
 * at construction.
 */
#include "AI/Generic/AICharDoActionEnt.h"

#include "AI/Generic/AI.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/WeaponType.h"

#include <cstring>
#include <strings.h>

namespace {

// One value for all components of this kind, read in PeriodicTick, so a change takes effect at a
// component's next tick.
int g_notShootAI = 0;
cIGvar NotShootAIGvar("NotShootAI", &g_notShootAI, GV_COMMAND, "0 = Shoot AI, 1 = Not Shoot AI");

const float kPi = 3.14159265358979f;

// The type hash is tested before the cast, so null and entities of other kinds both give null and
// callers need to test only the result.
cWalkCharEntity* WalkCharOf(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

cActCtrl* ActCtrlOf(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WithLife) ? static_cast<cWithLifeEntity*>(e)->GetActCtrl() : nullptr;
}

// strcmp and strcasecmp need a real string, so a name that holds a null pointer is read as empty.
const char* Text(const CName& name) {
    return name.c_str() ? name.c_str() : "";
}

bool IsZero(const V3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// A standing character that hovers or settles onto the floor keeps a drift
// of a fraction of a unit a second: below this speed it counts as still, or
// an action that waits for it to stand would never start.
const float kStillSpeed = 1.0f;
// Compares squares and so needs no root: a velocity of (0.6, 0, 0.6) gives 0.72 and counts as
// still, (1, 0, 0) gives 1 and counts as moving.
bool Moves(const cEntity* e) {
    return e->GetMoveVelocity().LengthSq() >= kStillSpeed * kStillSpeed;
}

} // namespace

int& NotShootAIValue() {
    return g_notShootAI;
}

// PeriodicTick uses this answer to choose between holding a button and playing an action.
bool AIIsNoActionName(const CName& name) {
    const char* t = Text(name);
    return !*t || !std::strcmp(t, " ");
}

bool stDoActionParams::IsValid() const {
    // Written as !(a >= b) and not as a < b, because a < b is false for a NaN and would let it
    // pass.
    if (!pTarget || !(fMinDist >= 0.0f) || !(fMaxDist >= fMinDist) || !(fMinVert >= 0.0f) || !(fMaxVert >= fMinVert))
        return false;
    if (iMode < 0 || iMode > 4 || !(fAngle >= 0.0f))
        return false;
    // An end action needs an action to end: "" with "stop" is refused, while "" with "" is valid
    // and means button mode.
    return !(AIIsNoActionName(sAction) && !AIIsNoActionName(sActionEndLoop));
}

// The parameters are taken unchecked, unlike in SetParams. An entity that is no walking character
// leaves m_control null, and without a target OnActivate fails.
cAICharDoActionEnt::cAICharDoActionEnt(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
    : cAIComponent(entity, creator), m_owner(entity), m_params(params), m_ownAI(entity ? entity->GetAIChar() : nullptr),
      m_handlerReady(false), m_standTime(0.0f), m_actionTime(0.0f), m_spare(0), m_control(nullptr) {
    if (params.pTarget)
        params.pTarget->AttachRef(&m_target);
    if (cWalkCharEntity* w = WalkCharOf(entity))
        m_control = &w->GetControl();
}

cAICharDoActionEnt::~cAICharDoActionEnt() {
    // Release asks whether a handler is set, so it has to run before the handler is cleared;
    // otherwise a component with a handler would take the action or button branch.
    if (AIObjectAlive())
        Release();
    m_handler.Clear();
    m_target.Reset();
}

// False once the entity has let go of its AI object: the tree is being torn
// down and the character must not be touched.
bool cAICharDoActionEnt::AIObjectAlive() const {
    return m_owner && m_ownAI && m_owner->GetAIChar() == m_ownAI;
}

bool cAICharDoActionEnt::AccessBool(const char* name, bool* value, bool set) {
    if (name && !std::strcmp(name, "bActionStopped")) {
        if (set)
            m_params.bActionStopped = *value ? 1 : 0;
        else
            *value = m_params.bActionStopped != 0;
        return true;
    }
    return cAIComponent::AccessBool(name, value, set);
}

// OnActionEvent can only be written and ObjectiveDin only read; the other direction returns false
// without asking the base class.
bool cAICharDoActionEnt::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "OnActionEvent")) {
        if (!set)
            return false;
        SetActionHandler(*value);
        return true;
    }
    if (name && !std::strcmp(name, "ObjectiveDin")) {
        if (set)
            return false;
        *value = m_target.GetName();
        return true;
    }
    return cAIComponent::AccessString(name, value, set);
}

void cAICharDoActionEnt::GetParams(stDoActionParams* out) const {
    if (out)
        *out = m_params;
}

bool cAICharDoActionEnt::SetParams(const stDoActionParams& params) {
    if (!params.IsValid())
        return false;
    // StopAction reads the old action and its end action from m_params, so it must run before the
    // new record is copied in.
    if (std::strcmp(Text(params.sAction), Text(m_params.sAction)) != 0)
        StopAction();
    m_params = params;
    // IsValid has already refused a null target, so the new one can be linked without a test.
    if (params.pTarget != m_target.Get()) {
        m_target.Reset();
        params.pTarget->AttachRef(&m_target);
    }
    return true;
}

// Only sAction changes: a later loop still ends with the present sActionEndLoop, and an empty name
// puts the component in button mode.
void cAICharDoActionEnt::ChangeAction(const char* name) {
    if (strcasecmp(name ? name : "", Text(m_params.sAction)) != 0)
        StopAction();
    m_params.sAction = name;
}

void cAICharDoActionEnt::SetActionHandler(const char* name) {
    // Button mode may be holding the button, and once a handler is set Release no longer touches
    // it.
    SetButton(false);
    if (!m_handler.SetFunc(name))
        Log("DoActionEnt: no handler \"%s\"\n", name ? name : "");
}

sCtrlButton* cAICharDoActionEnt::Button() const {
    static const int kButtons[] = {sWalkCharControl::B_HIT, sWalkCharControl::B_JUMP, sWalkCharControl::B_USE,
                                   sWalkCharControl::B_SHOT, sWalkCharControl::B_SPECIAL};
    // The constructor does not check iMode, so the range is tested here before it indexes
    // kButtons; mode 3, for example, picks B_SHOT.
    if (!m_control || m_params.iMode < 0 || m_params.iMode > 4)
        return nullptr;
    // A character being destroyed lets its AI go after its own members (the
    // control among them) are gone; by then it no longer answers as one.
    if (!WalkCharOf(m_owner))
        return nullptr;
    return &m_control->Button(kButtons[m_params.iMode]);
}

bool cAICharDoActionEnt::ButtonPressed() const {
    const sCtrlButton* b = Button();
    return b && b->now != 0;
}

// The way is tested only at the moment of pressing. A button that is already down returns at the
// first test and stays down until a call with false.
void cAICharDoActionEnt::SetButton(bool on) {
    sCtrlButton* b = Button();
    if (!b || (b->now != 0) == on)
        return;
    if (on && !CanDoAction())
        return;
    b->now = on ? 1 : 0;
}

bool cAICharDoActionEnt::ActionRuns() const {
    const cActCtrl* ctrl = ActCtrlOf(m_owner);
    const char* running = ctrl ? ctrl->GetChannelActionName(0) : "";
    return !AIIsNoActionName(m_params.sAction) && running && *running && !strcasecmp(running, Text(m_params.sAction));
}

// Judges whatever plays on channel 0, not sAction, so callers ask ActionRuns first.
bool cAICharDoActionEnt::RunningActionLoops() const {
    const cActCtrl* ctrl = ActCtrlOf(m_owner);
    const cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
    const char* running = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    const cActionMove* a = c && running && *running ? c->FindAction(running) : nullptr;
    return a && a->isLoop;
}

bool cAICharDoActionEnt::PlayNamed(const CName& name, bool force) {
    cActCtrl* ctrl = ActCtrlOf(m_owner);
    return ctrl && !AIIsNoActionName(name) && ctrl->PlayAction(Text(name), force, 1.0f);
}

// Only a loop is cut short; an action that does not loop runs to its own end. With no end action
// PlayNamed does nothing and the loop goes on.
void cAICharDoActionEnt::StopAction() {
    if (ActionRuns() && RunningActionLoops())
        PlayNamed(m_params.sActionEndLoop, true);
}

void cAICharDoActionEnt::Release() {
    if (m_handler.IsSet())
        m_handlerReady = false;
    else if (!AIIsNoActionName(m_params.sAction))
        StopAction();
    else
        SetButton(false);
}

// Without a cAIChar the entity's position and model direction stand in for eye and view. A zero
// vector has no angle and gives 0, which passes any fAngle above 0.
float cAICharDoActionEnt::AngleToPoint(cEntity* entity, const V3D& point) {
    const cAIChar* ai = entity ? dynamic_cast<const cAIChar*>(entity->GetAIChar()) : nullptr;
    V3D eye, view;
    if (ai) {
        eye = ai->GetVisionPoint();
        view = ai->GetViewDirection();
    } else {
        if (entity)
            entity->GetPosition(&eye);
        AIGetModelForward(&view, entity);
    }
    const V3D to = point - eye;
    if (IsZero(view) || IsZero(to))
        return 0.0f;
    return AngleBetweenV3D(view, to);
}

float cAICharDoActionEnt::AngleToPointXZ(cEntity* entity, const V3D& point) {
    const cAIChar* ai = entity ? dynamic_cast<const cAIChar*>(entity->GetAIChar()) : nullptr;
    V3D eye, view;
    if (ai) {
        eye = ai->GetVisionPoint();
        view = ai->GetViewDirection();
    } else {
        if (entity)
            entity->GetPosition(&eye);
        AIGetModelForward(&view, entity);
    }
    // Both heights are dropped: a difference of (3, 4, 4) is judged as (3, 0, 4), and a point
    // straight above the eye gives 0.
    V3D to = point - eye;
    to.y = view.y = 0.0f;
    if (IsZero(view) || IsZero(to))
        return 0.0f;
    return AngleBetweenV3D(view, to);
}

bool cAICharDoActionEnt::IsInPosition() {
    cEntity* target = m_target.Get();
    if (!m_owner || !target)
        return false;
    V3D p1, p2;
    m_owner->GetPosition(&p1);
    target->GetPosition(&p2);
    const float h = AIBodyHorizontalGap(m_owner, target, p1, p2);
    const float v = AIBodyVerticalGap(m_owner, target, p1, p2);
    // Both bands include their ends. Written as a negated whole, so a NaN gap also counts as out
    // of position.
    if (!(h >= m_params.fMinDist && h <= m_params.fMaxDist && v >= m_params.fMinVert && v <= m_params.fMaxVert))
        return false;
    // With no gap left either way the view angle is not asked for, so facing does not matter. The
    // bands above let this happen only when both minimums are 0.
    if (h <= 0.0f && v <= 0.0f)
        return true;
    V3D aim;
    cAI::GetAIPosition(&aim, target);
    // The vertical window above already judges the heights; a character whose
    // view does not tilt, close to a target whose AI point stands higher or
    // lower than its eye, is judged across the floor, else it never acts.
    return AngleToPoint(m_owner, aim) < m_params.fAngle || AngleToPointXZ(m_owner, aim) < m_params.fAngle;
}

bool cAICharDoActionEnt::CanDoAction() {
    cEntity* target = m_target.Get();
    if (!m_owner || !target)
        return false;
    // Without bCheckWay the view cone test decides, with kPi as its angle; with it, the line
    // between the two positions must meet nothing.
    if (!m_params.bCheckWay)
        return AIIsInViewCone(m_owner, target, kPi, -1.0f);
    V3D p1, p2;
    m_owner->GetPosition(&p1);
    target->GetPosition(&p2);
    return !AILineCheckForEntity(m_owner, p1, p2, nullptr, nullptr);
}

bool cAICharDoActionEnt::OnActivate() {
    if (!m_target.Get())
        return false;
    m_standTime = m_actionTime = 0.0f;
    m_spare = 0;
    m_handlerReady = false;
    // A loop or a held button left from an earlier run must not carry over into this one.
    Release();
    return true;
}

void cAICharDoActionEnt::OnTerminate() {
    if (AIObjectAlive())
        Release();
}

bool cAICharDoActionEnt::SetEnable(bool enable) {
    // Only the button is let go; a named action that is running is not ended here.
    if (!enable)
        SetButton(false);
    return cAIComponent::SetEnable(enable);
}

bool cAICharDoActionEnt::PeriodicTick() {
    cEntity* target = m_target.Get();
    if (IsEntityGone(target)) {
        SetStatus(AI_STATUS_TERMINATE);
        // The parent may end this component or its character: nothing after.
        SendEventToParent(EVENT_OBJECTIVE_DIED);
        return true;
    }
    if (g_notShootAI != 0) {
        Release();
        return cAIComponent::PeriodicTick();
    }
    const float step = m_ownAI ? m_ownAI->GetStep() : 0.0f;
    const cWalkCharEntity* targetChar = WalkCharOf(target);
    // A target that is not a walking character has no walk controls and counts as standing.
    const bool targetStands =
        !targetChar || (targetChar->GetControl().Walk == 0.0f && targetChar->GetControl().Str == 0.0f);
    // With steps of 0.1 the time grows to 0.2 in two ticks and falls back to 0 in the tick in
    // which the target walks.
    m_standTime = targetStands ? m_standTime + step : 0.0f;
    const bool buttonMode = AIIsNoActionName(m_params.sAction);
    const bool acting = buttonMode ? ButtonPressed() : ActionRuns();
    m_actionTime = acting ? m_actionTime + step : 0.0f;

    if (m_params.bActionStopped && m_owner) {
        if (Moves(m_owner)) {
            // The button goes up while the owner moves, but a named action already playing is left
            // alone.
            SetButton(false);
            return cAIComponent::PeriodicTick();
        }
    }
    // The running action may forbid the AI to act.
    if (const cWalkCharEntity* me = WalkCharOf(m_owner))
        if (const cActCtrl* ctrl = me->GetActCtrl())
            if (!ctrl->GetMoveDesc().aiActions) {
                SetButton(false);
                return cAIComponent::PeriodicTick();
            }

    bool running = false;
    if (m_handler.IsSet())
        running = m_handlerReady;
    else if (!buttonMode)
        running = ActionRuns();
    else
        running = ButtonPressed();
    bool inPosition = true;
    cWalkCharEntity* self = WalkCharOf(m_owner);
    cWeaponCtrl* weapons = self ? self->GetWeaponCtrl() : nullptr;
    cWeaponSlot* slot = weapons ? weapons->GetCurrentSlot() : nullptr;
    // A button held with nothing loaded counts as out of position, so it goes up in this tick. In
    // the next tick it is no longer pressed, the position is judged again, and the button can go
    // down anew.
    if (buttonMode && !m_handler.IsSet() && slot && slot->AmmoLoaded <= 0 && running)
        inPosition = false;
    else
        inPosition = IsInPosition();

    if (m_handler.IsSet()) {
        // The flag follows the position alone: it can be set while CanDoAction still holds the
        // call back.
        m_handlerReady = inPosition;
        SetButton(false);
        if (inPosition && CanDoAction()) {
            // The handler receives the owner first and the target second.
            m_handler.PushObject(m_owner);
            m_handler.PushObject(target);
            // Emptied before the call, so it runs once; the handler may end
            // this component or its character, so nothing follows the call.
            m_handler.Call(true);
            return true;
        }
        return cAIComponent::PeriodicTick();
    }
    if (buttonMode) {
        SetButton(inPosition);
        return cAIComponent::PeriodicTick();
    }
    SetButton(false);
    // Started without force and only when not yet running, so the action is not restarted each
    // tick. A loop is ended by force as soon as the target leaves the position or the way closes.
    if (inPosition && std::strcmp(Text(m_params.sAction), " ") != 0 && !running && CanDoAction())
        PlayNamed(m_params.sAction, false);
    else if (running && RunningActionLoops() && (!inPosition || !CanDoAction()))
        PlayNamed(m_params.sActionEndLoop, true);
    return cAIComponent::PeriodicTick();
}
