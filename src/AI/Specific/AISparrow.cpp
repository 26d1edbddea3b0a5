/*
 * Drives two kinds of bird, each split into a behaviour class that decides and a steering state
 * that moves the entity. For cAISparrow the think callbacks look for the player and other scares,
 * and TakeOff builds a steering state that calls back for new flight targets and, at the end of
 * the way home, for Land or another TakeOff. cAISparrowB gets its steering state on activation and
 * is asked for a wander point when the target is missing or reached. A steering state belongs to
 * the state controller once ChangeState accepts it; until then the code that requested it has to
 * delete it.
 */
#include "AI/Specific/AISparrow.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/NodesWorld.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ObjEntity.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

const float kTwoPi = 6.28318f;

bool Is(const char* a, const char* b) { return a && b && !std::strcmp(a, b); }

float YawOf(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<const cObjEntity*>(e)->GetAngles().y : 0.0f;
}

// Gives 0 when there is no controller or its state isn't a cAIState, which the caller reads as a
// state that has just begun.
float StateTime(const cAIChar* ai) {
    cAIStateController* controller = ai ? ai->GetStateController() : nullptr;
    const cAIState* state = controller ? dynamic_cast<const cAIState*>(controller->GetState()) : nullptr;
    return state ? state->GetTimeInState() : 0.0f;
}

void SetIgnoreCollision(cEntity* e, bool on) {
    if (e)
        e->AccessBool("bIgnoreCollision", &on, true);
}

bool RenderOnScreen(const V3D& point) {
    ScreenPoint screen;
    float inverseDepth = 0.0f;
    return ProjectToScreen(point, &screen, &inverseDepth, false);
}

// Takes off one turn at most, which is enough while a step adds less than a full turn: 6.5 becomes
// 0.21682.
float WrapPhase(float p) { return p > kTwoPi ? p - kTwoPi : p; }

} // namespace

// Can be replaced by another test. With null here the free sparrow counts as out of view, so it
// hides once its timer reaches 5 s.
bool (*cAISparrowBSteerCtrl::onScreen)(const V3D& point) = &RenderOnScreen;

// Sparrow -----------------------------------------------------------------------------

cAISparrow::cAISparrow(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), wait(1.0f + 4.0f * CreatureRand01()),
      lastFlightTarget(CreaturePosition(entity)) {
    CreatureSetUp(entity, {true, true, true, false});
}

cAIComponent* cAISparrow::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // TakeOff requests its steering by this same string and casts what it gets, so the two have to
    // stay equal.
    if (desc && Is(*desc, "SPARROW STEERING CONTROL CHAR"))
        return new cAISparrowSteerCtrl(GetEntity(), owner);
    return cAICharSpec::CreateState(desc, parameters, owner);
}

void cAISparrow::OnStaticThink() {
    idleTimer += GetStep();
    if (GetPlayerEntity()) {
        if (CreaturePlayerWithin(GetEntity(), 500.0f)) {
            idleTimer = 0.0f;
            TakeOff();
            return;
        }
        // A take-off in here zeroes idleTimer, and wait is at least 1 s, so the idle walk below
        // can't follow it in the same think.
        ScanNearby();
    }
    if (idleTimer > wait) {
        idleTimer = 0.0f;
        WalkAwayFrom(CreaturePosition(GetEntity()));
    }
}

// Watches the walk. The first half second is a grace period, so a walk that began with the player
// near isn't cut short at once; after 10 s the sparrow takes off however far the player is.
void cAISparrow::OnGoToOrientThink() {
    const float t = StateTime(this);
    if (t <= 0.5f || !GetPlayerEntity())
        return;
    if (t > 10.0f || CreaturePlayerWithin(GetEntity(), 500.0f))
        TakeOff();
}

void cAISparrow::OnDamage(int damage, const char* attacker) {
    cAICharSpec::OnDamage(damage, attacker);
    WalkAwayFrom(CreaturePosition(GetEntity()));
}

void cAISparrow::ScanNearby() {
    if (CreatureScareScan(GetEntity(), "Sparrow")) {
        idleTimer = 0.0f;
        TakeOff();
    }
}

V3D cAISparrow::PickFarPoint(const V3D& scarePoint) {
    return CreatureFarthestFloorPoint(GetEntity(), scarePoint, 30);
}

void cAISparrow::WalkAwayFrom(const V3D& scarePoint) {
    if (!GetPlayerEntity())
        return;
    const V3D position = CreaturePosition(GetEntity());
    const V3D point = PickFarPoint(scarePoint);
    // A point equal to the own position means there is nowhere to go, and the direction below
    // would come from a zero vector.
    if (point == position)
        return;
    // TakeOff makes the entity ignore collision; this turns it back on for the walk.
    SetIgnoreCollision(GetEntity(), false);
    // The point to face lies one unit beyond the goal on the same line, so the bird ends up
    // looking the way it walked: from (0,0,0) to (300,0,0) it faces (301,0,0).
    CreatureGoToOrient(this, point, point + (point - position).Normalized());
}

// Finds a free point 400 away on the floor plane. The first eleven tries start within 0.5 rad of
// the current yaw and turn by 0.2 rad a try; from index 11 on, each try draws a new heading within
// 1.5 rad of the yaw. The caller gets a usable point even if no try succeeds.
V3D cAISparrow::PickFlightTarget(bool rising) {
    cEntity* e = GetEntity();
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(FLT_MAX);
    const V3D position = CreaturePosition(e);
    const float yaw = YawOf(e);
    float a = CreatureWrapAngle(yaw + (CreatureRand01() - 0.5f));
    for (int i = 0; i < 30; ++i) {
        if (i >= 11)
            a = CreatureWrapAngle(yaw + CreatureRand01() * 3.0f - 1.5f);
        V3D candidate = position - V3D(400.0f * std::sin(a), 0.0f, 400.0f * std::cos(a));
        // A take-off climbs by 200; later targets lie between 100 below and 300 above the bird.
        candidate.y = rising ? position.y + 200.0f : position.y + CreatureRand01() * 400.0f - 100.0f;
        DebugDrawLine(position, candidate, 0x800000);
        if (!AILineCheckForEntity(e, position, candidate, nullptr, nullptr)) {
            lastFlightTarget = candidate;
            return candidate;
        }
        a += 0.2f;
    }
    DebugPrintf("No valid pos found!\n");
    const V3D above = position + V3D(0.0f, 200.0f, 0.0f);
    DebugDrawLine(position, above, 0x800000);
    if (!AILineCheckForEntity(e, position, above, nullptr, nullptr)) {
        lastFlightTarget = above;
        return above;
    }
    // With the way up blocked too, the last accepted target is used again; before the first
    // success that is the position at construction.
    return lastFlightTarget;
}

void cAISparrow::TakeOff() {
    cEntity* e = GetEntity();
    cAIStateController* controller = GetStateController();
    if (!e || !controller)
        return;
    const V3D target = PickFlightTarget(true);
    PlayAction("Fly0");
    SetIgnoreCollision(e, true);
    const char* desc = "SPARROW STEERING CONTROL CHAR";
    auto* control = dynamic_cast<cAISparrowSteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!control)
        return;
    // A refused state has no owner yet, so it is deleted here and m_control stays as it was.
    if (!controller->ChangeState(control)) {
        delete control;
        return;
    }
    m_control = control;
    const V3D position = CreaturePosition(e);
    // Starts as the own position, so floor holds a sensible value even if the probe leaves it
    // alone.
    V3D floor = position;
    AIProbeFloorForEntity(e, position, &floor, CreatureFloorHeight(e), 5000.0f);
    e->SetPosition(position + V3D(0.0f, 10.0f, 0.0f));
    // Replaces the home set in the constructor: the way back ends 10 above the floor under the
    // take-off point.
    control->home = floor + V3D(0.0f, 10.0f, 0.0f);
    control->target = target;
}

void cAISparrow::Land() {
    cEntity* e = GetEntity();
    if (!e)
        return;
    const V3D position = CreaturePosition(e);
    V3D floor = position;
    AIProbeFloorForEntity(e, position, &floor, CreatureFloorHeight(e), 5000.0f);
    if (e->IsTypeHash(EntityType::Obj)) {
        cObjEntity* obj = static_cast<cObjEntity*>(e);
        // Keeps the yaw and drops pitch and roll, so the bird stands level after the flight.
        const V3D angles(0.0f, obj->GetAngles().y, 0.0f);
        obj->SetLogicAngles(angles);
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetViewAng(angles);
        // Still before the move starts: a running move keeps the velocity it writes.
        obj->SetVelocity(V3D());
        obj->StartTimedMove(1, 0.3f, floor);
        PlayAction("Relax");
    }
    // The controller owns the steering state, so this pointer is dropped before that state is
    // replaced.
    m_control = nullptr;
    CreatureChangeState(this, "STATIC STATE");
}

cAISparrowSteerCtrl::cAISparrowSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAICreatureSteerCtrl(entity, creator), flightTime(5.0f * (1.0f + CreatureRand01())) {
    maxSpeed = 700.0f;
    mass = 0.1f;
    radius = 200.0f;
    home = CreaturePosition(entity) + V3D(0.0f, 30.0f, 0.0f);
    // A tenth of the flight: with flightTime at 8 s a crumb is dropped about every 0.8 s.
    crumbInterval = flightTime * 0.1f;
    bobPhase = CreatureRand01() * kTwoPi;
}

// Runs in two phases. Outbound, it seeks one flight target after another and drops crumbs until
// flightTime is over; then it seeks the crumbs from newest to oldest and last of all home. At home
// it takes off again if the player is within 400, or else lands.
V3D cAISparrowSteerCtrl::ComputeSteering(float step) {
    cEntity* e = GetMovedEntity();
    cAISparrow* sparrow = e ? dynamic_cast<cAISparrow*>(e->GetAIChar()) : nullptr;
    const V3D position = CreaturePosition(e);
    if (outbound) {
        flightTimer += step;
        if (flightTimer > flightTime) {
            outbound = false;
            flightTimer = 0.0f;
        }
        crumbTimer += step;
        if (crumbTimer > crumbInterval) {
            crumbTimer = 0.0f;
            crumbs.PushFront(position);
        }
    }
    const cAISteeringHelper* helper = GetSteeringHelper();
    // Tested again because the timer above may have ended the outbound phase in this very step.
    if (outbound) {
        const V3D force = helper->SteerSeek(*this, target);
        // The force was computed for the old target, so a new one takes effect on the next step.
        // Distances are compared squared: 150 * 150 stands for 150 units.
        if (CreatureDistanceSq(position, target) < 150.0f * 150.0f && sparrow)
            target = sparrow->PickFlightTarget(false);
        return force;
    }
    const V3D goal = crumbs.GetFirst() ? crumbs.GetFirst()->value : home;
    const V3D force = helper->SteerSeek(*this, goal);
    if (CreatureDistanceSq(position, goal) < 150.0f * 150.0f) {
        if (crumbs.GetFirst()) {
            crumbs.PopFront();
        } else if (CreaturePlayerWithin(e, 400.0f)) {
            if (sparrow)
                sparrow->TakeOff();
        } else {
            while (crumbs.GetFirst())
                crumbs.PopFront();
            // Landing returns no force, so this step adds no push after Land has set the velocity
            // to zero.
            outbound = true;
            if (sparrow)
                sparrow->Land();
            return V3D();
        }
    }
    return force;
}

// Moves first, then shifts the result by the bob. The shift is added to the current height at each
// step rather than to a fixed one, and it is skipped when the line check finds the short way
// blocked.
void cAISparrowSteerCtrl::ApplyVelocity(float step) {
    CreatureUpdateMotion(this, false);
    bobPhase = WrapPhase(bobPhase + step);
    cEntity* e = GetMovedEntity();
    if (!e)
        return;
    const V3D position = CreaturePosition(e);
    const V3D bob = position + V3D(0.0f, 10.0f * std::sin(bobPhase), 0.0f);
    if (!AILineCheckBothWaysForEntity(e, position, bob, 20.0f, false, nullptr))
        e->SetPosition(bob);
}

// Free sparrow ------------------------------------------------------------------------

cAISparrowB::cAISparrowB(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), lastPickTime(CreatureRand01() * 10.0f - 15.0f) {
    CreatureSetUp(entity, {false, false, false, true});
}

bool cAISparrowB::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    if (!GetSteeringControl())
        CreateSteeringControl();
    PlayAction("Fly0");
    return true;
}

cAIComponent* cAISparrowB::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && Is(*desc, "SPARROW B STEERING CONTROL CHAR"))
        return new cAISparrowBSteerCtrl(GetEntity(), owner);
    return cAICharSpec::CreateState(desc, parameters, owner);
}

// Compares pointers without following them: m_control is handed out just while the controller
// holds it as current or pending state, so a replaced state reads as null.
cAISparrowBSteerCtrl* cAISparrowB::GetSteeringControl() const {
    cAIStateController* controller = GetStateController();
    if (!m_control || !controller)
        return nullptr;
    return controller->GetState() == m_control || controller->GetPendingState() == m_control ? m_control : nullptr;
}

void cAISparrowB::CreateSteeringControl() {
    cAIStateController* controller = GetStateController();
    const char* desc = "SPARROW B STEERING CONTROL CHAR";
    auto* control = dynamic_cast<cAISparrowBSteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!control || !controller)
        return;
    if (!controller->ChangeState(control)) {
        delete control;
        return;
    }
    m_control = control;
}

// Looks for a visible point 1000 away on the floor plane and up to 300 higher or lower. A zero
// vector means none, either because the last search was under 2 s ago or because no try was
// visible.
V3D cAISparrowB::PickWanderPoint() {
    const float now = CreatureGameTime();
    // lastPickTime starts between -15 and -5, so the first call passes even at game time 0.
    if (now - lastPickTime < 2.0f)
        return V3D();
    // Stamped before the search, so a failed one also has to wait 2 s; this limits how often the
    // visibility tests run.
    lastPickTime = now;
    cEntity* e = GetEntity();
    const V3D position = CreaturePosition(e);
    float a = CreatureWrapAngle(YawOf(e) + CreatureRand01() * 2.0f - 1.0f);
    PathQueryParams test;
    const cEntity* constEntity = e;
    test.radius = constEntity ? AIEntitySize(constEntity) : 0.0f;
    test.mask = int32_t(AIEntityMoveMask(constEntity));
    if (const cWalkCharEntity* w = GetWalkChar())
        test.name = CName(w->GetActClassName());
    for (int i = 0; i < 15; ++i) {
        V3D candidate = position - V3D(1000.0f * std::sin(a), 0.0f, 1000.0f * std::cos(a));
        candidate.y += CreatureRand01() * 600.0f - 300.0f;
        if (CNodesWorld::ArePointsVisible(position, candidate, test, nullptr, false))
            return candidate;
        // The tries turn away from the first heading in one direction; the fifteenth lies 14 *
        // 0.35 = 4.9 rad from it.
        a += 0.35f;
    }
    return V3D();
}

cAISparrowBSteerCtrl::cAISparrowBSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAICreatureSteerCtrl(entity, creator), bobPhase(CreatureRand01() * kTwoPi) {
    maxSpeed = 700.0f;
    mass = 0.1f;
    radius = 200.0f;
}

// A zero target stands for none. While hovering, the force cancels the velocity within one step:
// velocity 10, step 0.05 and mass 0.4 give -80, and -80 / 0.4 * 0.05 is -10. A step of 0 or less
// counts as 0.1 to avoid dividing by zero.
V3D cAISparrowBSteerCtrl::ComputeSteering(float step) {
    (void)step;
    cEntity* e = GetMovedEntity();
    cAISparrowB* sparrow = e ? dynamic_cast<cAISparrowB*>(e->GetAIChar()) : nullptr;
    const V3D position = CreaturePosition(e);
    const V3D none;
    if (target == none) {
        lastPosition = position;
        if (sparrow)
            target = sparrow->PickWanderPoint();
    }
    // Replaces the constructor's 700 and 0.1 before SteerSeek gets this object.
    maxSpeed = 600.0f;
    mass = 0.4f;
    // Without a target it hovers: the force brings its velocity to 0.
    if (target == none)
        return velocity * (-1.0f / (step > 0.0f ? step : 0.1f)) * mass;
    const V3D force = GetSteeringHelper()->SteerSeek(*this, target);
    if (CreatureDistanceSq(position, target) < 50.0f * 50.0f) {
        const V3D next = sparrow ? sparrow->PickWanderPoint() : none;
        // With no new point the bird turns back to where the last leg began. lastPosition is left
        // alone then, so that point stays available until a new one is found.
        if (next == none) {
            target = lastPosition;
        } else {
            target = next;
            lastPosition = position;
        }
    }
    return force;
}

void cAISparrowBSteerCtrl::ApplyVelocity(float step) {
    cEntity* e = GetMovedEntity();
    if (!e)
        return;
    const V3D position = CreaturePosition(e);
    if (onScreen && onScreen(position))
        offScreenTimer = 0.0f;
    else
        offScreenTimer = offScreenTimer + step > 5.0f ? 5.0f : offScreenTimer + step;
    cObjEntity* obj = e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
    // Hidden, the bird also stops: the return skips motion and bob. The timer is capped at 5, and
    // the first step on screen zeroes it, which shows the model and lets the bird move again.
    if (offScreenTimer >= 5.0f) {
        if (obj && obj->IsNodeVisibleByName("DC_Root"))
            obj->SetNodeVisibleByName("DC_Root", false);
        // Cleared in both the steering and the entity, so no old speed is left when motion
        // resumes.
        velocity = V3D();
        if (obj)
            obj->SetVelocity(velocity);
        return;
    }
    if (obj && !obj->IsNodeVisibleByName("DC_Root"))
        obj->SetNodeVisibleByName("DC_Root", true);
    CreatureUpdateMotion(this, false);
    // The phase runs at 5 rad per second, so a bob takes about 1.26 s.
    bobPhase = WrapPhase(bobPhase + 5.0f * step);
    e->SetPosition(CreaturePosition(e) + V3D(0.0f, 2.5f * std::sin(bobPhase), 0.0f));
}
