/*
 * Drives a character after a target entity and keeps it between fMinDist and fMaxDist of it.
 * ChaseUpdate works in one of two ways, along a planned path or straight at the target
 * (m_directMode), and UpdateApproachMode switches between them on timers. When the direct approach
 * is lost, a short side step may take over from both. Planning failures and a lost path arrive in
 * OnChildEvent, which starts a child state to recover; until that child completes, PeriodicTick
 * leaves the controls alone, and then OnActivate starts the chase afresh.
 */
#include "AI/Generic/AICharStChase.h"

#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Render/DebugDraw.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;
// The square of 200 units: an offset of (120, 0, 160) gives exactly 40000 and still counts as
// near.
const float kNearReplanSq = 40000.0f;
const float kSideStepLimit = 1.5f;
// The square of 5 units, the least the target must move for its own movement to decide the side.
const float kTargetMovedSq = 25.0f;
const float kOccupiedDistance = 20.0f;

bool ChildIs(cAIComponent* child, const char* desc) {
    return child && child->IsThisYourDesc(&desc);
}

bool IsZero(const V3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// (3, 7, 4) becomes (0.6, 0, 0.8). A zero or purely vertical vector has no direction on the floor
// and gives V3D(), which KeepDistance tests for.
V3D FlatUnit(const V3D& v) {
    const V3D flat(v.x, 0.0f, v.z);
    return flat.LengthSq() > 0.0f ? flat.Normalized() : V3D();
}

// The component's own factory is asked only when the request yields nothing. The caller has to add
// the result to the tree or delete it.
cAIComponent* RequestOrCreate(cAIComponent* self, const char* desc, void* params) {
    const char* d = desc;
    cAIComponent* made = self->RequestComponent(&d, params);
    if (!made) {
        // The first call gets the address of d and may have changed it, so it is set again.
        d = desc;
        made = self->CreateComponent(&d, params);
    }
    return made;
}

bool MovChain(const char* desc) {
    return AIDescEquals(desc, "MOV STATE") || AIDescEquals(desc, "STATE") || AIDescEquals(desc, "AI COMPONENT");
}

} // namespace

// The timer periods are given by position, so their order has to match the T_ constants that index
// m_timers.
cAICharStChase::cAICharStChase(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
    : cAICharStMov(entity, creator), m_params(params), m_ownAI(entity ? entity->GetAIChar() : nullptr),
      m_directDist(params.fMaxDist), m_directMode(false), m_mayBackOff(true), m_sideStepArmed(false),
      m_sideStepTime(0.0f), m_side(0), m_stillTime(0.0f),
      m_recovering(false), m_timers{cSlotController(0.2f),         cSlotController(0.2f), cSlotController(0.2f),
                                    cSlotController(1.0f / 15.0f), cSlotController(5.0f), cSlotController(0.2f),
                                    cSlotController(0.2f)} {
    // A record without a target links nothing; activation then fails.
    if (params.pTarget)
        params.pTarget->AttachRef(&m_target);
    SetTurnSpeed(params.fTurnSpeed);
    m_checkTimer.Reset(0.5f);
}

cAICharStChase::~cAICharStChase() {
    m_target.Reset();
}

// Without an AI object the step is 0, and time-based counts such as m_stillTime do not grow.
float cAICharStChase::Step() const {
    return m_ownAI ? m_ownAI->GetStep() : 0.0f;
}

bool cAICharStChase::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "ObjectiveDin")) {
        if (set)
            return false;
        *value = m_target.GetName();
        return true;
    }
    return cAICharStMov::AccessString(name, value, set);
}

void cAICharStChase::GetParams(stChaseParams* out) const {
    if (out)
        *out = m_params;
}

bool cAICharStChase::SetParams(const stChaseParams& params) {
    if (!params.IsValid())
        return false;
    m_params = params;
    SetSpeed(params.fSpeed);
    // The reference is relinked only for a different target. Path and mode stay as they are until
    // the timers next plan or test the way.
    if (params.pTarget != m_target.Get()) {
        m_target.Reset();
        params.pTarget->AttachRef(&m_target);
    }
    return true;
}

void cAICharStChase::SetSpeed(float speed) {
    m_moveSpeed = speed;
}

V3D cAICharStChase::TargetPosition() const {
    V3D p;
    cAI::GetAIPosition(&p, m_target.Get());
    return p;
}

// Without m_ai the distance is measured here and cut off at 0, so an overlap of -3 counts as 0.
float cAICharStChase::BodyGap() const {
    cEntity* target = m_target.Get();
    return m_ai ? m_ai->GetDistanceTo(target) : std::max(0.0f, AIBodyDistance(m_owner, target));
}

float cAICharStChase::WalkGap() const {
    return m_ai ? m_ai->GetWalkGapTo(m_target.Get()) : BodyGap();
}

// The index is checked at both ends first, so an empty path or no current point gives false.
bool cAICharStChase::OnLabelledLink() const {
    return m_current >= 0 && m_current < int(m_path.size()) && m_path[size_t(m_current)].linkValue > 0.0f;
}

bool cAICharStChase::WayTest() {
    return IsPassable(Position(), TargetPosition(), AIEntitySize(m_owner));
}

bool cAICharStChase::ViewTest() {
    return AIIsInViewCone(m_owner, m_target.Get(), kPi, -1.0f);
}

// On false, callers leave the tick at once: a recovery may already have stopped the controls, and
// further steps would write them again.
bool cAICharStChase::PlanToTarget() {
    return CreatePath(TargetPosition());
}

void cAICharStChase::SetStraightToTarget() {
    SetDirectObjective(TargetPosition(), false);
}

bool cAICharStChase::OnActivate() {
    if (!cAICharStMov::OnActivate() || !m_target.Get())
        return false;
    m_started = true;
    m_moveSpeed = m_params.fSpeed;
    m_recovering = false;
    m_stillTime = 0.0f;
    m_sideStepArmed = false;
    m_sideStepTime = 0.0f;
    m_side = 0;
    m_sideStartSelf = m_sideStartTarget = V3D();
    m_mayBackOff = true;
    SetSpeed(m_params.fSpeed);
    m_arrivalRadius = AIEntitySize(m_target.Get());
    m_directMode = false;
    // A failed plan arrives through OnChildEvent and starts a recovery.
    if (PlanToTarget() && IsObjective(m_nextPoint)) {
        m_directMode = true;
        m_mayBackOff = true;
    }
    m_timers[T_PATH_CHECK].Trigger();
    m_checkTimer.Trigger();
    m_timers[T_DIRECT_CHECK].Trigger();
    m_timers[T_ENTER_DIRECT].Trigger();
    return true;
}

bool cAICharStChase::PeriodicTick() {
    // The recovery child moves the character now; writing the controls here as well would work
    // against it.
    if (m_recovering)
        return true;
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    const V3D v = m_owner ? m_owner->GetMoveVelocity() : V3D();
    // Standing still is counted only on a path: in direct mode KeepDistance stops the character on
    // purpose inside the distance band.
    if (IsZero(v) && !m_directMode)
        m_stillTime += Step();
    else
        m_stillTime = 0.0f;
    if (IsEntityGone(m_target.Get())) {
        SetStatus(AI_STATUS_TERMINATE);
        SendEventToParent(EVENT_OBJECTIVE_DIED);
        return true;
    }
    ChaseUpdate();
    return true;
}

bool cAICharStChase::ChaseUpdate() {
    if (m_path.empty())
        return true;
    // A walking character on a link with a positive linkValue does not report arrival, even if the
    // next point is the objective; a flying one may.
    if ((FlyingChar() || !OnLabelledLink()) && IsObjective(m_nextPoint)) {
        if (m_firstStep && BodyGap() < m_params.fMaxDist) {
            m_firstStep = false;
            SendEventToParent(EVENT_OBJECTIVE_REACHED);
        } else {
            m_firstStep = true;
        }
    }
    if (!UpdateApproachMode())
        return false;
    // A running side step replaces the path checks, the steering and the distance keeping for this
    // tick.
    if (UpdateSideStep()) {
        ApplySideStep();
        return true;
    }
    if (!m_directMode) {
        if (!RefreshPath())
            return false;
    } else {
        ResetSpares();
    }
    if (m_directMode) {
        ChaseStep();
        SteerToTarget();
        KeepDistance();
    } else {
        PathStep();
        SteerAlongPath();
        WalkStep();
    }
    return true;
}

bool cAICharStChase::UpdateApproachMode() {
    const float step = Step();
    if (!m_directMode) {
        if (m_timers[T_NEAR_REPLAN].Tick(step)) {
            V3D d = m_objective - Position();
            // A walking character is measured across the floor, so a target on a higher level can
            // still count as near.
            if (!FlyingChar())
                d.y = 0.0f;
            if (d.LengthSq() <= kNearReplanSq) {
                if (!PlanToTarget())
                    return false;
                m_timers[T_PATH_CHECK].Trigger();
            }
        }
        if (m_timers[T_ENTER_DIRECT].Tick(step)) {
            // The conditional binds last: with m_directDist 100 and no bCheckWay, a gap of 80
            // needs only the view test, while a gap of 120 needs the way test. With bCheckWay it
            // is the way test at either distance.
            const bool pass = BodyGap() <= m_directDist && !m_params.bCheckWay ? ViewTest() : WayTest();
            m_lineClear = pass;
            if (pass) {
                m_directMode = m_mayBackOff = true;
                SetStraightToTarget();
                m_timers[T_DIRECT_CHECK].Trigger();
                return true;
            }
        }
        // This replan does not depend on distance, so the path to a far target that moves is
        // renewed too.
        if (m_timers[T_FORCED_REPLAN].Tick(step)) {
            if (!PlanToTarget())
                return false;
            m_timers[T_PATH_CHECK].Trigger();
            m_timers[T_NEAR_REPLAN].Trigger();
        }
        return true;
    }
    // Between two ticks of this timer the direct mode is kept without any new test.
    if (!m_timers[T_DIRECT_CHECK].Tick(step))
        return true;
    m_direct = false;
    const float d = BodyGap();
    bool hold = false, fallback = false;
    // Three bands: with fMinDist 50, m_directDist 100 and no bCheckWay, a gap of 120 needs a
    // passable way, 70 needs a view, and 30 needs a view as well but skips the way test.
    if (d > m_directDist) {
        hold = WayTest();
    } else if (d >= m_params.fMinDist) {
        if (m_params.bCheckWay) {
            hold = WayTest();
        } else if (ViewTest()) {
            hold = true;
            // The target is seen but the way to it is not passable. Direct mode goes on with
            // m_direct set, and KeepDistance then holds Walk at 0, so the character turns to the
            // target without walking.
            fallback = !WayTest();
        }
    } else {
        hold = m_params.bCheckWay ? WayTest() : ViewTest();
    }
    m_lineClear = hold;
    if (hold) {
        SetStraightToTarget();
        // cAIChar itself returns -1 as the limit, so the second condition matters only for an AI
        // that overrides it with a positive value.
        if (fallback || (m_ai && m_ai->GetWalkTestLimit() > 0.0f && !CanContinueToNext()))
            m_direct = true;
        return true;
    }
    // The straight approach no longer holds, so the chase returns to a path, which must be planned
    // now because the old one may lead to where the target was.
    m_directMode = false;
    if (!PlanToTarget())
        return false;
    m_timers[T_NEAR_REPLAN].Trigger();
    m_timers[T_ENTER_DIRECT].Trigger();
    m_timers[T_PATH_CHECK].Trigger();
    return true;
}

bool cAICharStChase::RefreshPath() {
    const float step = Step();
    if (m_timers[T_PATH_CHECK].Tick(step) && CheckNextPoint()) {
        if (!RecoverNextPoint())
            return false;
        if (!IsObjective(m_nextPoint))
            AdvanceAlongPath();
        // The own position is kept here because StartLostPath hands it to the recovery state as
        // the last known place.
        m_spare[0] = Position();
        m_spare[1] = m_nextPoint;
    }
    if (m_direct && m_checkTimer.Tick(step)) {
        if (!PlanToTarget())
            return false;
        if (CheckNextPoint()) {
            m_direct = m_nextReselected = m_nextUnreachable = false;
            m_spare[0] = Position();
            m_spare[1] = m_nextPoint;
        }
    }
    return true;
}

bool cAICharStChase::ChaseStep() {
    MoveStep();
    return true;
}

void cAICharStChase::PathStep() {
    MoveStep();
}

void cAICharStChase::WalkStep() {
    SetWalkControl();
}

// While m_shirkOffset is not zero, the direction is its reverse and not the way to the target.
void cAICharStChase::GetTargetDirection(V3D* direction, V3D* point) {
    const V3D eye = m_ai ? m_ai->GetVisionPoint() : Position();
    if (IsZero(m_shirkOffset)) {
        *point = TargetPosition();
        *direction = *point - eye;
        return;
    }
    const V3D v = m_shirkOffset * -1.0f;
    *direction = v;
    *point = V3D(eye.x * v.x * 100000.0f, eye.y * v.y * 100000.0f, eye.z * v.z * 100000.0f);
}

// During a turn-in-place animation the default turn speed applies, otherwise the one from the
// parameters.
void cAICharStChase::Steer(const V3D& direction) {
    const bool turning = IsTurnInPlaceAnim(CurrentAction());
    TurnTowards(direction, turning ? m_defaultTurn : m_params.fTurnSpeed);
}

void cAICharStChase::SteerToTarget() {
    V3D direction, point;
    GetTargetDirection(&direction, &point);
    if (TryTurnInPlace(direction, m_params.fTurnSpeed))
        return;
    const char* action = CurrentAction();
    // Such a character may rotate only while a step-turn or locomotion animation plays; until then
    // both rotation controls are held at 0.
    if (m_desc.turnOnlyFromStep && !IsTurnStepAnim(action) && !IsLocomotionAnim(action)) {
        if (m_control)
            m_control->HRot = m_control->VRot = 0.0f;
        return;
    }
    Steer(direction);
}

void cAICharStChase::SteerAlongPath() {
    V3D d = IsZero(m_shirkOffset) || m_waiting || m_direct ? m_nextPoint - Position() : m_shirkOffset * -1.0f;
    const PathPoint* after = GetNextPathPoint();
    // The height is dropped for a walking character while the point after the next is not yet the
    // objective. On the last stretch it stays, so the view can tilt.
    if (!FlyingChar() && after && !IsObjective(after->position))
        d.y = 0.0f;
    Steer(d);
}

void cAICharStChase::KeepDistance() {
    if (m_timers[T_BACK_OFF].Tick(Step())) {
        // The space behind, away from the target, must hold the body.
        const V3D from = Position();
        const V3D away = FlatUnit(from - TargetPosition());
        const float size = AIEntitySize(m_owner);
        // Straight above or below the target there is no direction away from it, so the space
        // behind the body is tested instead.
        m_mayBackOff = IsZero(away) ? IsBackClear(size) : CanMoveBodyBetween(from, from + away * size);
    }
    const float d = BodyGap();
    const float g = WalkGap();
    if (g > 0.0f || d <= m_params.fMinDist) {
        const float mid = (m_params.fMaxDist + m_params.fMinDist) * 0.5f;
        // Mode 0 stands, 1 approaches and 2 backs off. The middle keeps the modes from flickering:
        // with 100 and 200 the limit is 150, so the character sets off beyond 200 and walks until
        // below 150, or backs off below 100 until beyond 150.
        switch (m_moveMode) {
        case 0:
            if (d > m_params.fMaxDist)
                m_moveMode = 1;
            else if (d >= m_params.fMinDist)
                m_mayBackOff = true;
            else if (m_mayBackOff)
                m_moveMode = 2;
            break;
        case 1:
            m_mayBackOff = true;
            if (d < mid)
                m_moveMode = 0;
            break;
        default:
            if (d > mid || !m_mayBackOff)
                m_moveMode = 0;
            break;
        }
    } else {
        m_moveMode = 0;
    }
    if (!m_control)
        return;
    m_control->Walk = m_moveMode == 1 ? m_moveSpeed : (m_moveMode == 2 ? -m_moveSpeed : 0.0f);
    // Waiting only silences the control; m_moveMode is kept, so the movement resumes once the wait
    // ends.
    if (m_waiting || m_direct)
        m_control->Walk = 0.0f;
}

bool cAICharStChase::UpdateSideStep() {
    const V3D self = Position(), target = TargetPosition();
    if (m_directMode) {
        if (m_sideStepTime == 0.0f || !m_sideStepArmed) {
            // Recorded anew each tick in direct mode, so when that mode ends the two points still
            // show where both stood at its last moment.
            m_sideStartSelf = self;
            m_sideStartTarget = target;
            m_sideStepArmed = true;
            m_sideStepTime = 0.0f;
            m_side = 0;
            return false;
        }
    } else if (!m_sideStepArmed) {
        m_sideStepTime = 0.0f;
        return false;
    }
    // A time of 0 means that the step is armed but not begun, so the side is chosen now.
    if (m_sideStepTime == 0.0f) {
        const V3D a = FlatUnit(m_sideStartTarget - m_sideStartSelf);
        const V3D moved = target - m_sideStartTarget;
        // If the target has hardly moved, the character's own movement since then decides instead.
        const V3D m = moved.LengthSq() >= kTargetMovedSq ? FlatUnit(moved) : FlatUnit(self - m_sideStartSelf);
        // On the floor s is the sine of the angle between the old line to the target and the
        // movement. A square of at least 0.75 means 60 to 120 degrees, so only a movement mostly
        // across the line leads to a step. With a = (0, 0, 1) and m = (1, 0, 0), s is -1 and side
        // 2 is taken.
        const float s = a.x * m.z - a.z * m.x;
        if (s * s < 0.75f) {
            m_sideStepArmed = false;
            m_side = 0;
            return false;
        }
        m_side = s > 0.0f ? 1 : 2;
        return true;
    }
    if (m_timers[T_SIDE_STEP].Tick(Step())) {
        const int side = m_side == 1 ? SIDE_RIGHT : SIDE_LEFT;
        // The step ends once the target can be reached directly, a point nearby is occupied or the
        // chosen side is blocked. Disarming means that on a path no new step begins until direct
        // mode has armed it again.
        if (CanReachDirect(self, target) || AIIsPointOccupied(m_owner, nullptr, kOccupiedDistance, nullptr, nullptr) ||
            IsSideBlocked(side)) {
            m_sideStepArmed = false;
            m_sideStepTime = 0.0f;
            m_side = 0;
            return false;
        }
    }
    if (m_sideStepTime > kSideStepLimit) {
        m_sideStepArmed = false;
        m_sideStepTime = 0.0f;
        m_side = 0;
        return false;
    }
    return true;
}

void cAICharStChase::ApplySideStep() {
    if (m_control) {
        const float m = GetSpeedFactor();
        // With a speed factor of 0.8, side 1 gives 0.8 and side 2 gives -0.8.
        m_control->Str = m_side == 1 ? m : (m_side == 2 ? -m : 0.0f);
        m_control->Up = 0.0f;
    }
    SteerToTarget();
    if (m_control)
        m_control->Walk = 0.0f;
    // The first running tick always counts, so a step never stays at zero.
    m_sideStepTime += Step() > 0.0f ? Step() : 1e-6f;
}

void cAICharStChase::StartLostPathChase() {
    // Set before the child is added, so that no tick in between moves the character.
    m_recovering = true;
    StopControls();
    stLostPathChaseParams p;
    p.Set(m_target.Get(), m_params.fSpeed, m_params.fMaxDist, 1);
    if (cAIComponent* child = RequestOrCreate(this, "LOST PATH CHASE CHAR STATE", &p))
        if (!AddLastSubComp(child))
            delete child;
}

void cAICharStChase::StartLostPath() {
    m_recovering = true;
    StopControls();
    const V3D& last = m_spare[0];
    // -FLT_MAX in all three coordinates marks a position that was never stored; one differing
    // coordinate is enough to use it. Without a position the recovery gets the target instead.
    const bool known = last.x != -FLT_MAX || last.y != -FLT_MAX || last.z != -FLT_MAX;
    cAIComponent* child = nullptr;
    if (known) {
        stLostPathParams p;
        p.Set(last, m_params.fSpeed);
        child = RequestOrCreate(this, "LOST PATH CHAR STATE", &p);
    } else {
        stLostPathChaseParams p;
        p.Set(m_target.Get(), m_params.fSpeed, m_params.fMaxDist, 0);
        child = RequestOrCreate(this, "LOST PATH CHASE CHAR STATE", &p);
    }
    if (child && !AddLastSubComp(child))
        delete child;
}

bool cAICharStChase::OnChildEvent(int event, cAIComponent* child) {
    const bool chaseRecovery = ChildIs(child, "LOST PATH CHASE CHAR STATE");
    // The recovery states are tested first, so a child that also answers to the general chase
    // description is still handled as a recovery.
    if (chaseRecovery || ChildIs(child, "LOST PATH CHAR STATE")) {
        if (event == EVENT_COMPLETED) {
            // Cleared before OnActivate: if the new plan fails at once, the recovery it starts
            // sets the flag again, and clearing it afterwards would undo that.
            m_recovering = false;
            OnActivate();
            LogChildEvent(event, child);
            return true;
        }
        if (event == EVENT_FAILED) {
            SetStatus(AI_STATUS_FAILED);
            ForwardChildEvent(event, child, event);
            return true;
        }
        if (chaseRecovery && event == EVENT_OBJECTIVE_DIED) {
            SetStatus(AI_STATUS_TERMINATE);
            ForwardChildEvent(event, child, event);
            return true;
        }
        return false;
    }
    if (ChildIs(child, "CHASE CHAR STATE")) {
        // An objective that was not found leads to a recovery that knows the target; a lost agent
        // leads to one that prefers the last known position.
        if (event == EVENT_OBJECTIVE_NOT_FOUND) {
            StartLostPathChase();
            LogChildEvent(event, child);
            return true;
        }
        if (event == EVENT_LOST_AGENT) {
            StartLostPath();
            LogChildEvent(event, child);
            return true;
        }
    }
    return false;
}

cAIComponent* cAICharStChase::CreateComponent(const char** desc, void* parameters) {
    // The casts below are unchecked, so the parameter record must be of the kind that belongs to
    // the description; the general descriptions take stLostPathChaseParams.
    if (!parameters || !desc || !*desc)
        return nullptr;
    if (AIDescEquals(*desc, "LOST PATH CHASE CHAR STATE") || MovChain(*desc))
        return new cAICharStLostPathChase(GetEntity(), this, *static_cast<stLostPathChaseParams*>(parameters));
    if (AIDescEquals(*desc, "LOST PATH CHAR STATE"))
        return new cAICharStLostPath(GetEntity(), this, *static_cast<stLostPathParams*>(parameters));
    return nullptr;
}

void cAICharStChase::DebugDraw() {
    if (ShowMovCtrlAIValue() && m_target.Get())
        DebugDrawLine(TargetPosition(), Position(), 0xFF0000);
    cAICharStMov::DebugDraw();
}
