/*
 * Each periodic tick runs the inherited movement tick first and then PatrolStep, which has three
 * cases: a walk is in progress, no target is set, or the character is standing at its target.
 * NextPoint shifts the target into the current point, picks the following one and starts or
 * redirects the walk. The walk is a sub-component, so its presence in the tree is what tells
 * walking from waiting. stayTime and stuckTime carry the two waits from tick to tick.
 */
#include "AI/Generic/AIPatrolControl.h"

#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/GameHelper.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// The unchecked cast holds because both references are filled only from cHelperFPS pointers.
cHelperFPS* AsPoint(const cWeakRef& ref) {
    return static_cast<cHelperFPS*>(ref.Get());
}

} // namespace

cAIPatrolControl::cAIPatrolControl(cEntity* entity, cAIComponent* creator) : cAICharStMov(entity, creator) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActionSet("Patrol");
}

bool cAIPatrolControl::IsClassDesc(const char* desc) {
    return AIDescEquals(desc, "AI PATROL CONTROL") || AIDescEquals(desc, "MOV STATE") || AIDescEquals(desc, "STATE") ||
           AIDescEquals(desc, "AI COMPONENT");
}

cHelperFPS* cAIPatrolControl::GetCurrentPoint() const {
    return AsPoint(m_current);
}

cHelperFPS* cAIPatrolControl::GetTargetPoint() const {
    return AsPoint(m_target);
}

void cAIPatrolControl::SetCurrentPoint(cHelperFPS* point) {
    m_current = point;
}

void cAIPatrolControl::SetTargetPoint(cHelperFPS* point) {
    m_target = point;
}

cAIComponent* cAIPatrolControl::CreateComponent(const char** desc, void* parameters) {
    // The parameters are read as stGoToOrientParams whichever of the accepted descriptions was
    // asked for, so a caller asking for a plain "STATE" must pass that type too.
    if (!desc || !*desc || !parameters)
        return nullptr;
    if (!AIDescEquals(*desc, "GO TO ORIENT CHAR STATE") && !AIDescEquals(*desc, "MOV STATE") &&
        !AIDescEquals(*desc, "STATE") && !AIDescEquals(*desc, "AI COMPONENT"))
        return nullptr;
    return new cAICharStGoToOrient(GetEntity(), this, *static_cast<const stGoToOrientParams*>(parameters));
}

bool cAIPatrolControl::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop))
        return false;
    PatrolStep(m_ai ? m_ai->GetStep() : 0.0f);
    return true;
}

cAIComponent* cAIPatrolControl::FindGoToOrient() {
    return FindSubComponent("GO TO ORIENT CHAR STATE", true, ~0);
}

void cAIPatrolControl::PatrolStep(float dt) {
    if (!IsEnabled())
        return;
    if (cAIComponent* walk = FindGoToOrient()) {
        // The point walked to was deleted: the walk ends here.
        if (!GetTargetPoint()) {
            walk->Terminate();
            return;
        }
        // The walking character answers its angles through the entity's
        // position-and-velocity query, so the body's own velocity is read.
        V3D velocity;
        if (m_owner && m_owner->IsTypeHash(EntityType::Obj))
            velocity = static_cast<cObjEntity*>(m_owner)->GetVelocity();
        // Any movement restarts the stuck count, so only an unbroken stand counts; an owner that
        // is not an Obj reads as standing.
        if (velocity != V3D()) {
            stuckTime = 0.0f;
            return;
        }
        stuckTime += dt;
        if (stuckTime > 10.0f) {
            // NextPoint finds the walk still in place and redirects it, so the blocked point is
            // given up without an arrival event.
            stuckTime = 0.0f;
            stayTime = 0.0f;
            NextPoint();
        }
        return;
    }
    cHelperFPS* target = GetTargetPoint();
    if (!target) {
        NextPoint();
        return;
    }
    // A zero stayTime marks the first tick of a stay, which is when the parent is told. With a
    // step of 0.5 and a timeToStay of 1.0 the stay ends on the third tick, since 1.0 is not yet
    // greater than 1.0.
    if (stayTime == 0.0f)
        SendEventToParent(EVENT_OBJECTIVE_REACHED);
    stayTime += dt;
    if (stayTime > target->timeToStay) {
        stayTime = 0.0f;
        NextPoint();
    }
}

void cAIPatrolControl::NextPoint() {
    // With no current point the target itself is the first destination; later calls advance along
    // the chain.
    if (GetCurrentPoint()) {
        cHelperFPS* current = GetTargetPoint();
        m_current = current;
        cHelperFPS* next = nullptr;
        if (current) {
            next = walkingBackwards ? current->GetPrevPatrolPoint() : current->GetNextPatrolPoint();
            if (!next) {
                // At an end of the chain the direction flips and is kept for later calls: on
                // points A, B, C the targets run A, B, C, B, A, B.
                walkingBackwards = !walkingBackwards;
                next = walkingBackwards ? current->GetPrevPatrolPoint() : current->GetNextPatrolPoint();
            }
            // A chain of one point: the character returns to it after each stay.
            if (!next)
                next = current;
        }
        m_target = next;
    } else {
        m_current = GetTargetPoint();
    }
    cHelperFPS* target = GetTargetPoint();
    if (!target)
        return;
    const V3D destination = target->GetPosition();
    V3D facing;
    V3DRotateEuler(&facing, V3D(0.0f, 0.0f, -1.0f), target->GetAngles());
    facing = facing.Normalized();
    stGoToOrientParams params;
    // The look-at point lies 1000 units ahead of the destination along the point's facing, so the
    // character ends up turned the way the point is.
    params.Set(destination, destination + facing * 1000.0f, 1.0f, false, true);
    if (cAIComponent* walk = FindGoToOrient()) {
        walk->Reconfigure(&params);
        return;
    }
    const char* desc = "GO TO ORIENT CHAR STATE";
    cAIComponent* made = RequestComponent(&desc, &params);
    // No ancestor offers one: the control makes its own.
    if (!made)
        made = CreateComponent(&desc, &params);
    if (made)
        AddLastSubComp(made);
}
