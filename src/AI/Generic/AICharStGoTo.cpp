/*
 * Walks a character to a fixed point and, in the second class, turns it towards another point
 * afterwards. Activation plans a path or sets a straight objective. Each tick then runs the base
 * movement, updates the arrival radius, tests for arrival, refreshes the path and steers, in that
 * order. Arrival is a phase of its own: the state stays alive with stopped controls until the
 * current action no longer displaces or rotates the character. A lost path is handed to a child
 * that heads for the last good position, and its success activates the walk again. The final
 * placement goes through a replaceable hook shared by all characters.
 */
#include "AI/Generic/AICharStGoTo.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/AITeam.h"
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

// The default hook moves the character at once and ignores the angles and the duration. A
// replacement may use both to spread the move over time.
void PlaceNow(cWalkCharEntity* character, const V3D& point, const V3D* angles, float time) {
    (void)angles;
    (void)time;
    if (character)
        character->PlaceAt(point);
}

// Not null at any time: it starts with the default and SetAIPlacementHook turns null back into it,
// so the callers below don't test it.
AIPlacementHook g_placement = &PlaceNow;

// Runs a behaviour handler with the entity's name; false when it has none.
bool CallBehaviourHandler(cAIChar* ai, cAIBehaviour::Handler which) {
    // True means that a handler was set and called; the outcome of the call itself is not
    // reported.
    cAIBehaviour* behaviour = ai ? ai->GetBehaviour() : nullptr;
    cPy_Function* f = behaviour ? behaviour->GetHandler(which) : nullptr;
    if (!f || !f->IsSet())
        return false;
    f->PushString(ai->EntityName());
    f->Call(false);
    return true;
}

bool HasBehaviourHandler(cAIChar* ai, cAIBehaviour::Handler which) {
    cAIBehaviour* behaviour = ai ? ai->GetBehaviour() : nullptr;
    cPy_Function* f = behaviour ? behaviour->GetHandler(which) : nullptr;
    return f && f->IsSet();
}

// Exact comparison without tolerance: a component of 0.001 already counts as movement or as an
// offset.
bool IsZeroV3(const V3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Looks up the action playing on channel 0 by name in the character's action class. A missing link
// in the chain gives null, so callers must test the result.
const cActionMove* CurrentMove(const cAICharStMov* state) {
    const cWalkCharEntity* w = state->GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return c && name ? c->FindAction(name) : nullptr;
}

bool ChildIs(cAIComponent* child, const char* desc) {
    return child && child->IsThisYourDesc(&desc);
}

// Asks the parent chain first, then this state's own factory: the
// character's factory does not make the helper states.
cAIComponent* RequestOrCreate(cAIComponent* self, const char* desc, void* params) {
    const char* d = desc;
    cAIComponent* made = self->RequestComponent(&d, params);
    if (!made) {
        d = desc;
        made = self->CreateComponent(&d, params);
    }
    return made;
}

// The chain function runs after both pointers were tested, which is why MovChain dereferences
// without a check. General names such as "STATE" match too, so the order of tests in a factory
// decides which class they produce.
bool PassesIsA(const char** desc, const char* own, bool (*chain)(const char**)) {
    return desc && *desc && (AIDescEquals(*desc, own) || chain(desc));
}

bool MovChain(const char** desc) {
    return AIDescEquals(*desc, "MOV STATE") || AIDescEquals(*desc, "STATE") || AIDescEquals(*desc, "AI COMPONENT");
}

} // namespace

void SetAIPlacementHook(AIPlacementHook hook) {
    g_placement = hook ? hook : &PlaceNow;
}

AIPlacementHook GetAIPlacementHook() {
    return g_placement;
}

// Go to.

cAICharStGoTo::cAICharStGoTo(cEntity* entity, cAIComponent* creator, const stGoToParams& params)
    : cAICharStMov(entity, creator), m_params(params), m_goToTurn(3.0f), m_secondAngle(3.14159265f / 4.0f),
      m_pathCheck(1.0f / 15.0f), m_arrived(false), m_stillTime(0.0f), m_recovering(false) {
    (void)m_secondAngle;
    // UpdateTurnSpeed comes before SetTurnSpeed because the latter is given m_goToTurn.
    m_moveSpeed = params.fSpeed;
    UpdateTurnSpeed(params.fSpeed);
    SetTurnSpeed(m_goToTurn);
    m_checkTimer.Reset(0.5f);
}

cAICharStGoTo::~cAICharStGoTo() {
    SetUseDisp(true);
}

// OnArrive switches the flag off for the final placement. The destructor, OnTerminate and the
// events sent to the parent switch it on again, so it doesn't stay off after the state ends.
void cAICharStGoTo::SetUseDisp(bool on) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->bCharUseDisp = on ? 1 : 0;
}

bool cAICharStGoTo::SendEventToParent(int event) {
    // ArrivalTest sends this one event right after OnArrive cleared the flag; restoring it here
    // would undo that within the same call.
    if (event != EVENT_OBJECTIVE_REACHED)
        SetUseDisp(true);
    return cAICharStMov::SendEventToParent(event);
}

void cAICharStGoTo::OnTerminate() {
    SetUseDisp(true);
    cAICharStMov::OnTerminate();
}

void cAICharStGoTo::GetParams(stGoToParams* out) const {
    if (out)
        *out = m_params;
}

// An invalid record leaves the old one in force. No path is planned here: a new destination
// reaches the planner with the next CreatePath call in OnActivate or RefreshPath.
bool cAICharStGoTo::SetParams(const stGoToParams& params) {
    if (!params.IsValid())
        return false;
    m_params = params;
    m_moveSpeed = params.fSpeed;
    UpdateTurnSpeed(params.fSpeed);
    return true;
}

// The turn rate is 3 whatever the walk speed.
void cAICharStGoTo::UpdateTurnSpeed(float walk) {
    (void)walk;
    m_goToTurn = 3.0f;
}

bool cAICharStGoTo::OnActivate() {
    if (!cAICharStMov::OnActivate())
        return false;
    m_moveSpeed = m_params.fSpeed;
    if (m_control)
        m_control->Walk = m_params.fSpeed;
    // OnChildEvent calls this method again after a recovery, so the arrival and stillness data of
    // the earlier attempt must be cleared.
    m_stillTime = 0.0f;
    m_recovering = m_arrived = false;
    UpdateTurnSpeed(m_params.fSpeed);
    if (!m_params.bStraight)
        CreatePath(m_params.vDest); // a failure arrives through OnChildEvent
    else
        SetDirectObjective(m_params.vDest, false);
    m_pathCheck.Trigger();
    m_checkTimer.Trigger();
    return true;
}

// Sets the radius that ArrivalTest uses later in the same tick and, once arrived, decides whether
// the state is finished.
void cAICharStGoTo::UpdateArrival(bool* completed) {
    *completed = false;
    const cActionMove* move = CurrentMove(this);
    const cAIActionMove* ai = move ? move->GetAI() : nullptr;
    // Exactly -1 selects an automatic radius. It is 100 unless the current action displaces the
    // character and the end-walk action has a displacement: (30, 0, 40) has length 50, so the
    // radius becomes 50. A zero length keeps 100.
    if (m_params.fArriveDist == -1.0f) {
        float dist = 100.0f;
        const cWalkCharEntity* w = GetWalkChar();
        if (ai && ai->bDisplacement && w && w->ForceEndWalkAction) {
            const float len = w->ForceEndWalkAction->Displacement.Length();
            if (len > 0.0f)
                dist = len;
        }
        m_arrivalRadius = dist;
    } else {
        m_arrivalRadius = m_params.fArriveDist;
    }
    if (!m_arrived)
        return;
    // Completion waits while the current action still displaces or rotates the character. An
    // action without AI data completes at once.
    if (!ai || (!ai->bDisplacement && !ai->bRot)) {
        m_waiting = false;
        SendEventToParent(EVENT_COMPLETED);
        *completed = true;
        return;
    }
    if (!m_params.bSnapToDest)
        return;
    // During the final action the move to the destination is given up when a team member is nearer
    // than 5 or the line check to the destination returns true. The character is then placed where
    // it stands.
    bool cancel = false;
    const char* teamName = GetAvoidTeamName();
    if (teamName && *teamName && cAITeamList::Exists()) {
        cAITeam* team = nullptr;
        cAIInfoMemberTeam* member = nullptr;
        cAITeamList* teams = cAITeamList::GetInstance();
        for (bool more = teams->GetFirstMemberOfTeam(teamName, &team, &member); more && !cancel;
             more = teams->GetNextMemberOfTeam(teamName, team, member, &team, &member)) {
            cEntity* other = member ? member->GetEntity() : nullptr;
            // The owner is skipped because it may be listed in the team itself and would cancel
            // its own arrival.
            if (other && other != m_owner && AIBodyDistance(m_owner, other) < 5.0f)
                cancel = true;
        }
    }
    if (!cancel) {
        V3D hit;
        cancel = AILineCheckForEntity(m_owner, Position(), m_params.vDest, &hit, nullptr);
    }
    if (cancel)
        if (cWalkCharEntity* w = GetWalkChar())
            g_placement(w, Position(), nullptr, 0.0f);
}

bool cAICharStGoTo::ArrivalTest() {
    const bool flying = FlyingChar();
    // Arrival counts on the last leg alone, so a path that passes close to the destination before
    // turning away doesn't end early.
    if (!IsObjective(m_nextPoint))
        return false;
    const V3D pos = Position();
    // Flyers are measured in a straight 3D line, walkers by floor distance. The test is strict:
    // with a radius of 50, 49.9 arrives and 50 does not.
    const float dist = flying ? (m_params.vDest - pos).Length() : AIFloorDistance(m_owner, pos, m_params.vDest);
    if (!(dist < m_arrivalRadius))
        return false;
    StopControls();
    // Set before the event goes out, so the parent's reaction already finds the state arrived.
    // From the next tick on UpdateArrival takes over.
    m_arrived = true;
    if (m_params.bSnapToDest && !m_waiting)
        OnArrive();
    SendEventToParent(EVENT_OBJECTIVE_REACHED);
    return true;
}

// Keeps the path current: validates and advances the waypoint, remembers
// where the path was last valid, and re-plans from the straight-line
// fall-back.
bool cAICharStGoTo::RefreshPath() {
    const float step = m_ai ? m_ai->GetStep() : 0.0f;
    // The waypoint is checked when the timer elapses, not on each tick. A false result from this
    // method makes the caller skip steering for the tick.
    if (m_pathCheck.Tick(step) && CheckNextPoint()) {
        if (!RecoverNextPoint())
            return false;
        if (!IsObjective(m_nextPoint))
            AdvanceAlongPath();
        // StartLostPath sends the character back to m_spare[0], so the position is stored after
        // the waypoint was recovered or advanced.
        m_spare[0] = Position();
        m_spare[1] = m_nextPoint;
    }
    if (m_direct && m_checkTimer.Tick(step)) {
        if (!CreatePath(m_params.vDest))
            return false;
        // The straight-line flags are cleared when the new path's first waypoint passes the check.
        // Otherwise the state stays in direct mode and plans again when the timer next elapses.
        if (CheckNextPoint()) {
            m_direct = m_nextReselected = m_nextUnreachable = false;
            m_spare[0] = Position();
            m_spare[1] = m_nextPoint;
        }
    }
    return true;
}

bool cAICharStGoTo::PeriodicTick() {
    // The lost-path child moves the character meanwhile; running the movement here as well would
    // make two states drive the same controls.
    if (m_recovering)
        return true;
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    if (!m_params.bStraight) {
        const V3D v = m_owner ? m_owner->GetMoveVelocity() : V3D();
        // Adds up the time without any velocity before arrival. Three still ticks of 0.1 give 0.3,
        // and one moving tick sets it back to 0.
        if (IsZeroV3(v) && !m_arrived)
            m_stillTime += m_ai ? m_ai->GetStep() : 0.0f;
        else
            m_stillTime = 0.0f;
    }
    bool completed = false;
    // Must precede ArrivalTest, which compares against the radius set here. An arrival found below
    // can therefore complete on the next tick at the earliest.
    UpdateArrival(&completed);
    if (completed) {
        SetStatus(AI_STATUS_TERMINATE);
        return true;
    }
    if (m_arrived) {
        StopControls();
        return true;
    }
    // Without a path there is no waypoint to test or steer to; returning true keeps the state
    // alive.
    if (m_path.empty())
        return true;
    if (ArrivalTest())
        return true;
    if (!m_params.bStraight && !RefreshPath())
        return true;
    MoveStep();
    SteerAlongPath();
    SetWalkControl();
    return true;
}

void cAICharStGoTo::SteerAlongPath() {
    // A non-zero shirk offset takes precedence over the waypoint and is steered against: (2, 0, 0)
    // gives the direction (-2, 0, 0).
    V3D d = IsZeroV3(m_shirkOffset) ? m_nextPoint - Position() : m_shirkOffset * -1.0f;
    // Walkers turn in the floor plane, so a height difference must not tilt the direction.
    if (!FlyingChar())
        d.y = 0.0f;
    const bool turning = IsTurnInPlaceAnim(CurrentAction());
    TurnTowards(d, turning ? m_defaultTurn : m_goToTurn);
}

void cAICharStGoTo::OnArrive() {
    cAIObject* aiObject = m_owner ? m_owner->GetAIChar() : nullptr;
    const float step = aiObject ? aiObject->GetStep() : 0.0f;
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->UpdateTimers(step);
    if (aiObject)
        aiObject->entityStepped = true;
    // Cleared before the placement starts; the completion event or the end of the state sets it
    // again.
    SetUseDisp(false);
    if (!w)
        return;
    const cActionMove* move = CurrentMove(this);
    const cAIActionMove* ai = move ? move->GetAI() : nullptr;
    // A missing action or a non-positive duration counts as zero.
    const float length = move && move->AnmTotalTime > 0.0f ? move->AnmTotalTime : 0.0f;
    // An action with no duration, displacement or rotation gets a short placement of 0.1 without
    // angles. Otherwise the placement lasts as long as the animation, for example 1.2, and
    // includes angles. A displacing action of zero duration also takes the second branch, with
    // time 0.
    if (length <= 0.0f && !(ai && (ai->bDisplacement || ai->bRot))) {
        w->SetGhostTime(0.1f);
        g_placement(w, m_params.vDest, nullptr, 0.1f);
    } else {
        w->SetGhostTime(0.25f);
        V3D angles;
        // The vector runs from the destination back to the character: standing at 0 with the
        // destination at z = 10 gives (0, 0, -10).
        V3DToAngles(&angles, Position() - m_params.vDest);
        g_placement(w, m_params.vDest, &angles, length);
    }
}

void cAICharStGoTo::StartLostPath() {
    m_recovering = true;
    StopControls();
    // All three components at -FLT_MAX mean that no good position was recorded. There is nowhere
    // to return to, so the walk fails.
    if (m_spare[0].x == -FLT_MAX && m_spare[0].y == -FLT_MAX && m_spare[0].z == -FLT_MAX) {
        SetStatus(AI_STATUS_FAILED);
        SendEventToParent(EVENT_FAILED);
        return;
    }
    stLostPathParams p;
    p.Set(m_spare[0], m_params.fSpeed);
    if (cAIComponent* child = RequestOrCreate(this, "LOST PATH CHAR STATE", &p))
        AddLastSubComp(child);
}

bool cAICharStGoTo::OnChildEvent(int event, cAIComponent* child) {
    if (ChildIs(child, "LOST PATH CHAR STATE")) {
        // A completed recovery starts the walk afresh from the present position. The event is
        // logged and not forwarded, so the parent doesn't take it for the end of the walk.
        if (event == EVENT_COMPLETED) {
            m_recovering = false;
            OnActivate();
            LogChildEvent(event, child);
            return true;
        }
        if (event == EVENT_FAILED) {
            SetStatus(AI_STATUS_FAILED);
            ForwardChildEvent(EVENT_FAILED, child, EVENT_FAILED);
            return true;
        }
        return false;
    }
    if (ChildIs(child, "GO TO CHAR STATE")) {
        // An objective that cannot be found ends the state, while a lost agent starts the recovery
        // and is kept from the parent.
        if (event == EVENT_OBJECTIVE_NOT_FOUND) {
            SetStatus(AI_STATUS_FAILED);
            ForwardChildEvent(event, child, event);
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

cAIComponent* cAICharStGoTo::CreateComponent(const char** desc, void* parameters) {
    // The general movement names also produce the lost-path state here, so their parameters must
    // be stLostPathParams.
    if (parameters && PassesIsA(desc, "LOST PATH CHAR STATE", &MovChain))
        return new cAICharStLostPath(GetEntity(), this, *static_cast<stLostPathParams*>(parameters));
    return nullptr;
}

void cAICharStGoTo::DebugDraw() {
    if (ShowMovCtrlAIValue())
        DebugDrawLine(Position(), m_params.vDest, 0xFF);
    cAICharStMov::DebugDraw();
}

// Go to, then face a point.

cAICharStGoToOrient::cAICharStGoToOrient(cEntity* entity, cAIComponent* creator, const stGoToOrientParams& params)
    : cAICharStMov(entity, creator), m_ownerEntity(entity), m_params(params) {
    stGoToParams go;
    go.Set(params.vDest, params.fSpeed, params.bSnapToDest, false, -1.0f);
    cAIComponent* goTo = RequestOrCreate(this, "GO TO CHAR STATE", &go);
    if (!goTo)
        return;
    // The go-to child must be in the tree first, because the orient child is added relative to it.
    // Without a go-to child neither is added.
    AddLastSubComp(goTo);
    stOrientPointParams orient;
    orient.Set(params.vFacePoint, params.bOrient3D, 1.0f);
    if (cAIComponent* face = RequestOrCreate(this, "ORIENT POINT CHAR STATE", &orient))
        if (!AddComp(face, goTo, true))
            delete face;
}

void cAICharStGoToOrient::GetParams(stGoToOrientParams* out) const {
    if (out)
        *out = m_params;
}

bool cAICharStGoToOrient::OnChildEvent(int event, cAIComponent* child) {
    if (ChildIs(child, "GO TO CHAR STATE")) {
        // A failed walk ends the whole state, since facing the point makes sense at the
        // destination only.
        if (event == EVENT_FAILED || event == EVENT_OBJECTIVE_NOT_FOUND) {
            SetStatus(AI_STATUS_FAILED);
            ForwardChildEvent(event, child, event);
            return true;
        }
        if (event == EVENT_OBJECTIVE_REACHED) {
            // The handler may change or delete this character: both are
            // deferred by the tree, and the event is passed on after it.
            CallBehaviourHandler(m_ai, cAIBehaviour::ON_GO_TO_OBJECTIVE_REACHED);
            ForwardChildEvent(event, child, event);
            return true;
        }
        return false;
    }
    if (ChildIs(child, "ORIENT POINT CHAR STATE") && event == EVENT_COMPLETED) {
        // The flag is cleared before the call, so a handler that leads back here is not run twice.
        // Without a handler the flag keeps its value.
        if (m_oneShot && HasBehaviourHandler(m_ai, cAIBehaviour::ON_GO_TO_END)) {
            m_oneShot = false;
            CallBehaviourHandler(m_ai, cAIBehaviour::ON_GO_TO_END);
        }
        SetStatus(AI_STATUS_TERMINATE);
        ForwardChildEvent(event, child, event);
        return true;
    }
    return false;
}

cAIComponent* cAICharStGoToOrient::CreateComponent(const char** desc, void* parameters) {
    if (!parameters || !desc || !*desc)
        return nullptr;
    // Tested first, so general names such as "MOV STATE" give the walk; the orient state needs its
    // exact description. The parameters must match the chosen class.
    if (PassesIsA(desc, "GO TO CHAR STATE", &MovChain))
        return new cAICharStGoTo(GetEntity(), this, *static_cast<stGoToParams*>(parameters));
    if (AIDescEquals(*desc, "ORIENT POINT CHAR STATE"))
        return new cAICharStOrientPoint(GetEntity(), this, *static_cast<stOrientPointParams*>(parameters));
    return nullptr;
}
