/*
 * Keeps a character on the spot while it turns toward an entity, turns toward a point or simply
 * stands. Each PeriodicTick first runs the base MovementTick and quits if that fails or asks to
 * stop; then it sets the controls and reports to the parent through events. Both turning states
 * take their direction from the AI's vision point and pass it to AISteerToDirection, which looks
 * at the action on channel 0 to decide whether to steer. OnActivate runs the base activation
 * before preparing its own starting values.
 */
#include "AI/Generic/AICharStOrient.h"

#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Math/Matrix.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;

float StepOf(const cAICharStMov* state) {
    const cAIChar* ai = state->GetAI();
    return ai ? ai->GetStep() : 0.0f;
}

V3D PositionOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

V3D VisionPoint(const cAICharStMov* state) {
    const cAIChar* ai = state->GetAI();
    return ai ? ai->GetVisionPoint() : PositionOf(state->GetEntity());
}

} // namespace

// Each step of the chain may be missing, from the walking character to its action name, and any
// gap gives null. Callers must therefore check the result.
const cAIActionMove* AICurrentActionAI(const cAICharStMov* state) {
    const cWalkCharEntity* w = state ? state->GetWalkChar() : nullptr;
    const cActClass* c = w ? w->GetActClass() : nullptr;
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    const cActionMove* a = c && name ? c->FindAction(name) : nullptr;
    return a ? a->GetAI() : nullptr;
}

bool AICurrentActionMoves(const cAICharStMov* state) {
    const cAIActionMove* a = AICurrentActionAI(state);
    return a && (a->bDisplacement || a->bRot);
}

void AISteerToDirection(cAICharStMov* state, const V3D& direction, float turnSpeed) {
    // When this returns true the turn has been dealt with, and steering on top of it is skipped.
    if (state->TryTurnInPlace(direction, turnSpeed))
        return;
    const cWalkCharEntity* w = state->GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* current = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    if (!current)
        current = "";
    const bool turning = state->IsTurnInPlaceAnim(current);
    const cAIActionMove* a = AICurrentActionAI(state);
    // A rotating action turns the character by itself, so steering as well would add a second
    // rotation. Turn-in-place animations and actions with bForceEnableCtrlOrient are exempt.
    if (a && a->bRot && !turning && !a->bForceEnableCtrlOrient)
        return;
    state->TurnTowards(direction, turning ? state->m_defaultTurn : turnSpeed);
}

// Orient entity.

cAICharStOrientEnt::cAICharStOrientEnt(cEntity* entity, cAIComponent* creator, const stOrientEntParams& params)
    : cAICharStMov(entity, creator), m_params(params), m_inSight(false), m_sightTimer(0.2f) {
    // The link is made by name and may stay empty; OnActivate then refuses to start the state.
    if (params.pTarget)
        LinkEntityRefByName(&m_target, params.pTarget->GetName());
    SetTurnSpeed(params.fTurnSpeed);
}

bool cAICharStOrientEnt::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "ObjectiveDin")) {
        // The name can be read but not set through this interface.
        if (set)
            return false;
        *value = m_target.GetName();
        return true;
    }
    return cAICharStMov::AccessString(name, value, set);
}

bool cAICharStOrientEnt::OnActivate() {
    if (!cAICharStMov::OnActivate() || !m_target.Get())
        return false;
    // Gives m_inSight a value at once, since the timer in UpdateInSight may not fire on the first
    // tick.
    m_inSight = AIIsInViewCone(GetEntity(), m_target.Get(), kPi, -1.0f);
    return true;
}

bool cAICharStOrientEnt::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    // Checked before sight and steering, so neither works with a target that is gone.
    if (IsEntityGone(m_target.Get())) {
        SetStatus(AI_STATUS_TERMINATE);
        SendEventToParent(EVENT_OBJECTIVE_DIED);
        return true;
    }
    UpdateInSight();
    if (m_inSight && m_control) {
        // Movement is zeroed before steering, so the character turns without walking, strafing or
        // rising.
        m_control->Walk = 0.0f;
        ClearStrafe();
        m_control->Up = 0.0f;
        SteerToTarget();
    } else {
        StopControls();
    }
    return true;
}

void cAICharStOrientEnt::DebugDraw() {
    if (ShowMovCtrlAIValue() && GetEntity() && m_target.Get())
        DebugDrawLine(PositionOf(GetEntity()), PositionOf(m_target.Get()), 0xFF0000);
    cAICharStMov::DebugDraw();
}

void cAICharStOrientEnt::GetParams(stOrientEntParams* out) const {
    if (out)
        *out = m_params;
}

bool cAICharStOrientEnt::SetParams(const stOrientEntParams& params) {
    // IsValid also rules out a null target, which the GetName call below relies on.
    if (!params.IsValid())
        return false;
    // The reference is linked again only for a different target; a change of turn speed alone
    // leaves it as it is.
    if (params.pTarget != m_target.Get()) {
        m_target.Reset();
        LinkEntityRefByName(&m_target, params.pTarget->GetName());
    }
    m_params = params;
    return true;
}

void cAICharStOrientEnt::SteerToTarget() {
    cEntity* target = m_target.Get();
    if (!target)
        return;
    V3D point;
    cAI::GetAIPosition(&point, target);
    AISteerToDirection(this, point - VisionPoint(this), m_params.fTurnSpeed);
}

void cAICharStOrientEnt::ClearStrafe() {
    if (m_control)
        m_control->Str = 0.0f;
}

// Looks again only when the 0.2 timer fires, and m_inSight holds the last answer in between. The
// return value is true either way and does not tell whether the target is seen.
bool cAICharStOrientEnt::UpdateInSight() {
    if (m_sightTimer.Tick(StepOf(this)))
        m_inSight = AIIsInViewCone(GetEntity(), m_target.Get(), kPi, -1.0f);
    return true;
}

// Orient point.

cAICharStOrientPoint::cAICharStOrientPoint(cEntity* entity, cAIComponent* creator, const stOrientPointParams& params)
    : cAICharStMov(entity, creator), m_params(params), m_direction(-FLT_MAX, -FLT_MAX, -FLT_MAX) {
    SetTurnSpeed(params.fTurnSpeed);
}

void cAICharStOrientPoint::ComputeDirection() {
    m_direction = m_params.vPoint - VisionPoint(this);
}

bool cAICharStOrientPoint::OnActivate() {
    if (!cAICharStMov::OnActivate())
        return false;
    // The point to face also serves as objective and next point, so the base state has no other
    // place to head for.
    m_objective = m_params.vPoint;
    m_nextPoint = m_params.vPoint;
    ComputeDirection();
    StopControls();
    return true;
}

bool cAICharStOrientPoint::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    ComputeDirection();
    const V3D view = m_ai ? m_ai->GetViewDirection() : V3D(0.0f, 0.0f, -1.0f);
    // Within pi / 64, about 2.8 degrees, the turn counts as done. Clearing m_firstStep makes the
    // completion event go out once.
    if (m_firstStep && AngleBetweenV3D(view, m_direction) < kPi / 64.0f) {
        m_firstStep = false;
        SendEventToParent(EVENT_COMPLETED);
        SetStatus(AI_STATUS_TERMINATE);
    }
    SteerToPoint();
    if (m_control)
        m_control->Str = m_control->Up = m_control->Walk = 0.0f;
    return true;
}

void cAICharStOrientPoint::SteerToPoint() {
    V3D d = m_direction;
    // Without bOrient3D the height difference is dropped, so a point above or below turns the
    // character only sideways.
    if (!m_params.bOrient3D)
        d.y = 0.0f;
    AISteerToDirection(this, d, m_params.fTurnSpeed);
}

// Static.

bool cAICharStStatic::OnActivate() {
    if (!cAICharStMov::OnActivate())
        return false;
    StopControls();
    return true;
}

bool cAICharStStatic::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    StopControls();
    // The stop is reported only once the current action neither displaces nor rotates the
    // character, which can be some ticks after the controls were released.
    if (m_firstStep && !AICurrentActionMoves(this)) {
        m_firstStep = false;
        SendEventToParent(EVENT_STOPPED);
    }
    return true;
}
