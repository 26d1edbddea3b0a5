/*
 * Moves the archfiend's spheres and decides which of them may close in on the player. Activating a
 * sphere creates its steering control and makes it the current state; the control enables the
 * sphere if there is a player. Two timed checks then change the control's mode through SetMode,
 * which keeps the approach count and the strike flag, both shared by all spheres, in step with the
 * modes. ComputeSteering turns the mode into a force and ApplyVelocity hands the velocity to the
 * entity, while StepAndUpdate ages the sphere and tests for contact with the player.
 */
#include "AI/Specific/AISwampThing.h"
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int cAISwampThing::ApproachCount = 0;
bool cAISwampThing::StrikeFlag = false;

namespace {

// A player that is no walking character, or has no action class, counts as a point: the radius is
// 0 and only the caller's margin remains.
float PlayerBodyRadius(const cEntity* player) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(player);
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Radius : 0.0f;
}

} // namespace

// The sphere ---------------------------------------------------------------------------------------

cAISwampThing::cAISwampThing(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName) {
    // Without the parameter manager the life is 0, so the first StepAndUpdate with a positive step
    // deletes the entity.
    lifeTime = cAIBehavParamManager::Exists() ? cAIBehavParamManager::GetInstance()->GetFloat("Archfiend", "SphereLife")
                                              : 0.0f;
    if (cEntity* e = GetEntity()) {
        bool on = true;
        e->AccessBool("bIgnoreCollision", &on, true);
    }
    if (cWalkCharEntity* w = GetWalkChar())
        w->GetArrowIndicator().TgType = 2;
    // The sphere stays disabled until the steering control's OnStart finds a player.
    SetEnable(false);
}

cAISwampThing::~cAISwampThing() {
    // The control outlives this part of the sphere: it must not reach back.
    if (m_steer)
        m_steer->ai = nullptr;
    if (m_owner)
        m_owner->OnSphereDestroyed(this);
}

// The statics outlive the spheres. A strike that ends while no scheduler exists leaves StrikeFlag
// set, and CheckAttack would then refuse every later strike.
void cAISwampThing::ResetShared() {
    ApproachCount = 0;
    StrikeFlag = false;
}

void cAISwampThing::SetOwner(cAIArchfiend* owner) { m_owner = owner; }

bool cAISwampThing::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "DarkMagic"))
        return cAICharSpec::AccessBool(name, value, set);
    if (set)
        darkMagic = *value;
    else
        *value = darkMagic;
    return true;
}

bool cAISwampThing::AccessFloat(const char* name, double* value, bool set) {
    const bool speed = EnemyNameIs(name, "SteeringSpeed"), mass = EnemyNameIs(name, "SteeringMass"),
               radius = EnemyNameIs(name, "SteeringRadius");
    if (!speed && !mass && !radius)
        return cAIChar::AccessFloat(name, value, set);
    if (!m_steer) {
        // No control yet: reads give 0 and writes are dropped.
        if (!set)
            *value = 0.0;
        return true;
    }
    // One of the three names has matched by now, so what is neither speed nor mass must be the
    // radius.
    float* field = speed ? &m_steer->maxSpeed : mass ? &m_steer->mass : &m_steer->radius;
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool cAISwampThing::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    if (!m_steer)
        CreateSteeringControl();
    return true;
}

cAISwampThingSteerCtrl* cAISwampThing::CreateSteeringControl() {
    const char* desc = cAISwampThingSteerCtrl::kDesc;
    auto* steer = dynamic_cast<cAISwampThingSteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!steer)
        return nullptr;
    m_steer = steer;
    steer->OnStart();
    cAIStateController* states = GetStateController();
    // A refused control still belongs to this method, which deletes it. m_steer is cleared first
    // so that it never points at a deleted control.
    if (!states || !states->ChangeState(steer)) {
        m_steer = nullptr;
        delete steer;
        return nullptr;
    }
    return steer;
}

cAIComponent* cAISwampThing::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The control answers to its own description and to the general steering one. ai is filled in
    // after construction, so the control's constructor can't use it.
    if (desc && *desc &&
        (AIDescEquals(*desc, cAISwampThingSteerCtrl::kDesc) || AIDescEquals(*desc, "AI STEERING CONTROL"))) {
        auto* steer = new cAISwampThingSteerCtrl(GetEntity(), owner ? owner : this);
        steer->ai = this;
        return steer;
    }
    return cAIChar::CreateState(desc, parameters, owner);
}

void cAISwampThing::StepAndUpdate(float step) {
    age += step;
    cEntity* e = GetEntity();
    if (age > lifeTime && e && !m_deleted) {
        // Once: the entity goes at the world's next step.
        m_deleted = true;
        e->Delete();
    }
    cEntity* player = GetPlayerEntity();
    if (player && e && m_owner && m_owner->GetEntity()) {
        // Comparing squares saves a square root: a body radius of 30 gives a reach of 55, and
        // contact means a squared distance below 3025. The script is called on each step in
        // contact, not once per touch.
        const float reach = PlayerBodyRadius(player) + 25.0f;
        if ((EnemyEntityPosition(player) - EnemyEntityPosition(e)).LengthSq() < reach * reach) {
            cPy_Function f;
            if (f.SetFunc("Archfiend.ResolvePlayerSphereDamage")) {
                f.PushObject(m_owner->GetEntity());
                f.PushObject(e);
                f.Call(true);
            }
        }
    }
    cAICharSpec::StepAndUpdate(step);
}

// The steering control -----------------------------------------------------------------------------

cAISwampThingSteerCtrl::cAISwampThingSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAISteeringControl(entity, creator), home(EnemyEntityPosition(entity)) {
    // r lies between 0 and 1 and gives each sphere its own rhythm, so the spheres of a volley
    // don't all check at the same moment. r = 0.5 gives intervals of 2.5 s for CheckAttack and 5 s
    // for NoAttackCtrl.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const float check = 2.0f + r, control = 4.0f + 2.0f * r;
    sched->AddFunctor(new CSchedFunctor0<cAISwampThingSteerCtrl>(this, &cAISwampThingSteerCtrl::CheckAttack,
                                                                 "ArchfiendSphere::CheckAttack"),
                      check, true, false);
    sched->AddFunctor(new CSchedFunctor0<cAISwampThingSteerCtrl>(this, &cAISwampThingSteerCtrl::NoAttackCtrl,
                                                                 "ArchfiendSphere::NoAttackCtrl"),
                      control, true, false);
}

cAISwampThingSteerCtrl::~cAISwampThingSteerCtrl() {
    // Leaving the approach group or the strike releases them for the others.
    SetMode(HOVER);
    // Both member functors point at this object and must go with it. The reset that SetMode may
    // just have queued is a static functor without a target, so it can still run after the sphere
    // is gone.
    if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
        sched->RemoveTarget(this);
    if (ai && ai->m_steer == this)
        ai->m_steer = nullptr;
}

void cAISwampThingSteerCtrl::ResetAttackFlag() { cAISwampThing::StrikeFlag = false; }

// The first approaching sphere to find the flag clear takes the strike. SetMode raises the flag at
// once, so the next one to check stays in APPROACH.
void cAISwampThingSteerCtrl::CheckAttack() {
    if (mode == APPROACH && !cAISwampThing::StrikeFlag)
        SetMode(STRIKE);
}

void cAISwampThingSteerCtrl::NoAttackCtrl() {
    // The count includes the sphere that asks, so the group rotates: with three approaching, the
    // next of them to check goes back to HOVER, the count drops to 2 and a hovering sphere can
    // take the place.
    if (mode == HOVER && cAISwampThing::ApproachCount < 3)
        SetMode(APPROACH);
    else if (mode == APPROACH && cAISwampThing::ApproachCount >= 3)
        SetMode(HOVER);
}

void cAISwampThingSteerCtrl::SetMode(int next) {
    // Entering STRIKE twice would queue a reset that clears the flag in the middle of the strike.
    if (next == mode)
        return;
    if (mode == APPROACH)
        --cAISwampThing::ApproachCount;
    if (next == APPROACH)
        ++cAISwampThing::ApproachCount;
    // Without a scheduler (the level going) there is no next strike to hold back.
    CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance();
    if (mode == STRIKE && sched)
        sched->AddFunctor(
            new CStaticSchedFunctor0(&cAISwampThingSteerCtrl::ResetAttackFlag, "ArchfiendSphere::ResetAttackFlag"),
            1.0f, false, false);
    if (next == STRIKE) {
        cAISwampThing::StrikeFlag = true;
        mass = 0.5f;
    }
    mode = next;
}

void cAISwampThingSteerCtrl::OnStart() {
    if (!cAICharSpec::GetPlayerEntity())
        return;
    maxSpeed = 2000.0f;
    radius = 200.0f;
    mass = 4.5f;
    if (ai)
        ai->SetEnable(true);
}

V3D cAISwampThingSteerCtrl::ComputeSteering(float step) {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player)
        return V3D();
    const cAISteeringHelper* help = GetSteeringHelper();
    const V3D target = EnemyEntityPosition(player);
    switch (mode) {
    case APPROACH: {
        maxSpeed = 1300.0f;
        modeTimer += step;
        V3D force = help->SteerSeek(*this, target);
        // 4000000 is 2000 squared: the random force joins the seek only within 2000 of the player.
        if ((EnemyEntityPosition(GetMovedEntity()) - target).LengthSq() < 4000000.0f)
            force = force + help->RandomV3DInRange(7000.0f);
        return force;
    }
    case HOVER: {
        maxSpeed = 2000.0f;
        modeTimer += step;
        V3D force;
        // One step in every 3 s also flees from home, on top of the circling. The timer runs in
        // APPROACH too, so a sphere back from 4 s there flees in its first hover step.
        if (modeTimer > 3.0f) {
            modeTimer = 0.0f;
            force = help->SteerFlee(*this, home);
        }
        const float k = RandRange(0.2f, 0.8f);
        force = force + (Rand() % 2 == 0 ? help->SteerCircleRight(*this, home) : help->SteerCircleLeft(*this, home)) * k;
        return force + help->RandomV3DInRange(10000.0f);
    }
    case STRIKE: maxSpeed = 1000.0f; return help->SteerSeek(*this, target) * RandRange(1.1f, 1.2f);
    default: return V3D();
    }
}

void cAISwampThingSteerCtrl::ApplyVelocity(float step) {
    (void)step;
    cEntity* e = GetMovedEntity();
    auto* obj = e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
    if (obj)
        obj->SetVelocity(velocity);
    direction = velocity.Normalized();
    // Pitch comes from the climb against the horizontal length, yaw from the heading less a
    // quarter turn. Flying along +x gives a yaw of -1.57, flying along -z a yaw of about 0.
    V3D angles(-std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)),
               -std::atan2(direction.z, direction.x) - 1.57f, 0.0f);
    V3DWrapAngles(&angles, angles);
    if (obj)
        obj->SetAngles(angles);
    if (auto* w = dynamic_cast<cWalkCharEntity*>(e))
        w->SetViewAng(angles);
    if (!e || !cAICharSpec::GetPlayerEntity())
        return;
    V3D p = EnemyEntityPosition(e);
    // The sphere keeps between its starting height and 1000 above it: with home.y at 50, a height
    // of 1100 becomes 1050. The position is written only when the clamp changed it.
    const float clamped = std::min(std::max(p.y, home.y), home.y + 1000.0f);
    if (clamped != p.y) {
        p.y = clamped;
        e->SetPosition(p);
    }
}
