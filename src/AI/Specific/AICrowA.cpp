/*
 * Keeps a bird on the ground until the player or another scaring character comes near or it takes
 * damage, then flies it away and back. Think and OnDamage call TakeOff, which builds the steering
 * state. That state drops crumbs on the way out, follows them on the way back and finally calls
 * Land, which returns to the ground state with its short random walks. The crow keeps a plain
 * pointer to the steering state, to be read through GetSteeringControl.
 */
#include "AI/Specific/AICrowA.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ObjEntity.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) { return a && b && !std::strcmp(a, b); }

float StepOf(const cAIComponent& c) {
    const cAIObject* ai = c.GetAIObject();
    return ai ? ai->GetStep() : 0.0f;
}

cAICrowA* CrowOf(const cEntity* entity) { return entity ? dynamic_cast<cAICrowA*>(entity->GetAIChar()) : nullptr; }

// Entities that are not objects have no angles to read and count as yaw 0.
float YawOf(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<const cObjEntity*>(e)->GetAngles().y : 0.0f;
}

} // namespace

cAICrowA::cAICrowA(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), m_takeOffPoint(CreaturePosition(entity)) {
    CreatureSetUp(entity, {true, false, false, false});
}

cAICrowASteerCtrl* cAICrowA::GetSteeringControl() const {
    cAIStateController* controller = GetStateController();
    if (!m_control || !controller)
        return nullptr;
    // The stored pointer can outlive its state, so it is only compared, not followed, until the
    // controller confirms it as the current or the pending state.
    return controller->GetState() == m_control || controller->GetPendingState() == m_control ? m_control : nullptr;
}

bool cAICrowA::AccessFloat(const char* name, double* value, bool set) {
    const bool mine = Is(name, "SteeringSpeed") || Is(name, "SteeringMass") || Is(name, "SteeringRadius");
    if (!mine)
        return cAICharSpec::AccessFloat(name, value, set);
    // Before the first take-off (or once the flight is over) there is no control to read or write.
    cAICrowASteerCtrl* control = GetSteeringControl();
    return control && control->AccessFloat(name, value, set);
}

void cAICrowA::OnDamage(int damage, const char* attacker) {
    cAICharSpec::OnDamage(damage, attacker);
    TakeOff();
}

bool cAICrowA::Think(float step) {
    // The states run before the think of the same pass: a crow that landed in
    // this pass watches again from its next think, or it would never touch down.
    const bool landedThisPass = m_landedThisPass;
    m_landedThisPass = false;
    // Without a player neither scare test runs, in line with TakeOff, which also refuses then.
    if (!landedThisPass && GetPlayerEntity()) {
        if (CreaturePlayerWithin(GetEntity(), scareDistance))
            TakeOff();
        else if (CheckNearbyCharacters())
            TakeOff();
    }
    return cAICharSpec::Think(step);
}

bool cAICrowA::CheckNearbyCharacters() { return CreatureScareScan(GetEntity(), "CrowA") != nullptr; }

// The general descriptions "STATE" and "MOV STATE" also give the ground state, so a request for a
// default state ends in watching and walking.
cAIComponent* cAICrowA::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc) {
        if (Is(*desc, "CROW A STEERING CONTROL CHAR"))
            return new cAICrowASteerCtrl(GetEntity(), owner);
        static const char* const kStatic[] = {"STATIC CROW_A STATE CHAR", "STATIC STATE", "MOV STATE", "STATE"};
        for (const char* d : kStatic)
            if (Is(*desc, d))
                return new cAICharStStaticCrowA(GetEntity(), this);
    }
    return cAICharSpec::CreateState(desc, parameters, owner);
}

// May be called on every think: while a steering state is current or pending it returns before it
// picks a point or restarts "FlyInit".
void cAICrowA::TakeOff() {
    if (!GetPlayerEntity())
        return;
    cAIStateController* controller = GetStateController();
    if (!controller)
        return;
    const char* desc = "CROW A STEERING CONTROL CHAR";
    cAIComponent* current = controller->GetState();
    if (current && current->IsThisYourDesc(&desc))
        return;
    // A take-off already asked for this step waits for the controller's pass.
    cAIComponent* pending = controller->GetPendingState();
    if (pending && pending->IsThisYourDesc(&desc))
        return;
    const V3D target = PickFlyAwayPoint();
    PlayAction("FlyInit");
    auto* control = dynamic_cast<cAICrowASteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!control)
        return;
    // Replaces the constructor's home, which lies 30 units higher, with the exact place of
    // take-off.
    control->home = CreaturePosition(GetEntity());
    control->target = target;
    // A refused control was never handed over, so it is deleted here; m_control is set only once
    // the controller has accepted it.
    if (!controller->ChangeState(control)) {
        delete control;
        return;
    }
    m_control = control;
}

// Tries points 500 units away and 400 up, turning 0.2 radians each time: yaw 0 starts with (0,
// 400, -500), and 30 tries cover 5.8 radians, almost a full circle. The first point with a clear
// line wins. If all are blocked, the answer is the last position from which a clear line was
// found, or at first the place of creation.
V3D cAICrowA::PickFlyAwayPoint() {
    cEntity* e = GetEntity();
    const V3D position = CreaturePosition(e);
    float a = CreatureWrapAngle(YawOf(e));
    for (int i = 0; i < 30; ++i) {
        const V3D candidate = position + V3D(-500.0f * std::sin(a), 400.0f, -500.0f * std::cos(a));
        DebugDrawLine(position, candidate, 0x800000);
        if (!AILineCheckForEntity(e, position, candidate, nullptr, nullptr)) {
            m_takeOffPoint = position;
            return candidate;
        }
        a += 0.2f;
    }
    return m_takeOffPoint;
}

void cAICrowA::Land() {
    PlayAction("FlyEnd");
    cEntity* e = GetEntity();
    if (e && e->IsTypeHash(EntityType::Obj)) {
        cObjEntity* obj = static_cast<cObjEntity*>(e);
        // Keeps only the yaw, so a tilt from the flight does not stay on the standing bird. A
        // walking character gets the same angles as its view.
        const V3D angles(0.0f, obj->GetAngles().y, 0.0f);
        obj->SetLogicAngles(angles);
        if (e->IsTypeHash(EntityType::WalkChar))
            static_cast<cWalkCharEntity*>(e)->SetJustViewAng(angles);
    }
    CreatureChangeState(this, "STATIC STATE");
    m_control = nullptr;
    // Only a pass whose think is still to come.
    m_landedThisPass = IsUpdating() && GetUpdateCount() < GetUpdateLimit();
}

cAICrowASteerCtrl::cAICrowASteerCtrl(cEntity* entity, cAIComponent* creator) : cAICreatureSteerCtrl(entity, creator) {
    maxSpeed = 500.0f;
    mass = 0.1f;
    radius = 200.0f;
    home = CreaturePosition(entity) + V3D(0.0f, 30.0f, 0.0f);
    float low = 0.0f, high = 0.0f;
    if (cAIBehavParamManager::Exists()) {
        const cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
        if (params->GetBehavParamContainer("CrowA")) {
            low = params->GetFloat("CrowA", "MinFlyingTime");
            high = params->GetFloat("CrowA", "MaxFlyingTime");
        }
    }
    // With limits of 10 and 20 seconds and a draw of 0.5 the flight out lasts 15 seconds and drops
    // a crumb every 1.5. Without parameters both limits are 0, and the crow turns back on its
    // first step that takes any time.
    flightTime = low + CreatureRand01() * (high - low);
    crumbInterval = flightTime * 0.1f;
}

V3D cAICrowASteerCtrl::ComputeSteering(float step) {
    cEntity* e = GetMovedEntity();
    const V3D position = CreaturePosition(e);
    if (outbound) {
        flightTimer += step;
        // The first half second is a burst with higher speed and lower mass; after it the cruising
        // values return.
        if (flightTimer < 0.5f) {
            maxSpeed = 800.0f;
            mass = 0.05f;
        } else {
            maxSpeed = 500.0f;
            mass = 0.1f;
        }
        // Switched before the force is computed, so the same step already steers back.
        if (flightTimer > flightTime) {
            outbound = false;
            flightTimer = 0.0f;
        }
        crumbTimer += step;
        if (crumbTimer > crumbInterval) {
            crumbTimer = 0.0f;
            crumbs.PushPoint(position);
        }
    }
    const cAISteeringHelper* helper = GetSteeringHelper();
    if (outbound) {
        const V3D force = helper->SteerSeek(*this, target);
        // Near the target a new one is picked, which keeps the crow flying until its time is up.
        // The force returned now still aims at the old point.
        if (CreatureDistanceSq(position, target) < 150.0f * 150.0f)
            if (cAICrowA* crow = CrowOf(e))
                target = crow->PickFlyAwayPoint();
        return force;
    }
    // Leads from crumb to crumb, each freed once it is within 150 units, and to home only when the
    // list is empty.
    const V3D goal = crumbs.GetHead() ? crumbs.GetHead()->Get() : home;
    const V3D force = helper->SteerSeek(*this, goal);
    if (CreatureDistanceSq(position, goal) < 150.0f * 150.0f) {
        if (!crumbs.GetHead()) {
            // Set before Land, which asks the controller to replace this state; afterwards only a
            // zero force is returned.
            outbound = true;
            if (cAICrowA* crow = CrowOf(e))
                crow->Land();
            return V3D();
        }
        crumbs.FreeFirst();
    }
    return force;
}

cAICharStStaticCrowA::cAICharStStaticCrowA(cEntity* entity, cAIComponent* creator)
    : cAICharStStatic(entity, creator) {
    // Waits 1 to 4 seconds between walks and starts at a random part of that wait, so crows
    // created together do not walk in step.
    walkWait = 1.0f + 3.0f * CreatureRand01();
    walkTimer = CreatureRand01() * walkWait;
}

bool cAICharStStaticCrowA::PeriodicTick() {
    // Time is added only at update count 0, so further updates do not add the same step again. A
    // negative walkWait switches the walks off.
    if (GetUpdateCount() == 0) {
        walkTimer += StepOf(*this);
        if (walkWait > 0.0f && walkTimer > walkWait)
            PickWalkPoint();
    }
    return cAICharStStatic::PeriodicTick();
}

// Searches a circle of 300 units from a random angle in steps of 0.2 radians, about 32 points, and
// takes the first walkable one.
bool cAICharStStaticCrowA::PickWalkPoint() {
    cEntity* e = GetEntity();
    const V3D position = CreaturePosition(e);
    const float a0 = CreatureRand01() * 6.28f;
    for (float a = a0; a < a0 + 6.28f; a += 0.2f) {
        V3D floor;
        if (CreatureWalkableCandidate(e, position + V3D(300.0f * std::cos(a), 0.0f, 300.0f * std::sin(a)), &floor)) {
            // Reset before the walk is requested, so a refused walk also waits the full time
            // before the next try.
            walkTimer = 0.0f;
            cAICrowA* crow = CrowOf(e);
            return crow && CreatureGoToOrient(crow, floor, floor);
        }
    }
    // No point around is walkable, so this state stops trying. The state created after the next
    // landing draws a new wait.
    walkWait = -1.0f;
    return false;
}
