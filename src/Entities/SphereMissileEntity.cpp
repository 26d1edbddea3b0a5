// The sphere missile (see SphereMissileEntity.h): physics step, collision
// test, hit notice, settling and the script members and methods.
#include "Entities/SphereMissileEntity.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Math/Matrix.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>
#include <strings.h>

using EntityMembers::Field;
using EntityMembers::Is;

namespace {

// Moves a ball through the level by summing queued forces once per step, and reports its hits and
// its stop to script handlers. UpdateTimers drives it: the forces give a velocity, TestCollision
// sweeps the path and calls NotifyHit, and TrySettle may then switch the ball off. Otherwise the
// force list is emptied, a bounce queues its reaction for the next step, and TurnStep sets the
// angles. A ball that is switched off skips all of this until it is enabled again, which
// ApplyForce does by itself. The script accessors at the end work on the same fields and pass
// unknown names to the base class.
const float kMaxStep = 0.06666667f;

} // namespace

CSphereMissileEntity::CSphereMissileEntity(const char* name, float x, float y, float z)
    : cWithLifeEntity(name, x, y, z) {
    GetSlotController().Trigger();
}

CSphereMissileEntity::~CSphereMissileEntity() {
    m_onZeroSpeed.Clear();
    m_onHit.Clear();
    m_parent.Reset();
    m_forces.ReleaseAll();
}

cEntity* MakeSphereMissileEntity(const char* name, float x, float y, float z) {
    return new CSphereMissileEntity(name, x, y, z);
}

// The null test comes first because the comparison uses strcmp, which must not be given null.
bool CSphereMissileEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "SphereMissile")) || cWithLifeEntity::IsTypeName(typeName);
}

// The normal must have unit length. Velocity (3, -4, 0) on normal (0, 1, 0) has dot product -4,
// giving (3, 4, 0) and then (0.6, 0.8, 0). The speed is lost here, so the caller scales the
// result.
V3D CSphereMissileEntity::ReflectDirection(const V3D& velocity, const V3D& normal) {
    return (velocity - normal * (2.0f * V3DDot(velocity, normal))).Normalized();
}

// Null just drops the current parent.
void CSphereMissileEntity::SetParent(cEntity* parent) {
    m_parent.Reset();
    if (parent)
        parent->AttachRef(&m_parent);
}

// A force acts for one step, since UpdateTimers empties the list after using it. Waking also
// clears the rebound count, so the ball gets its full number of bounces before it may settle
// again.
void CSphereMissileEntity::ApplyForce(const V3D& force) {
    if (!m_bEnabled) {
        m_bEnabled = true;
        m_reboundCounter = 0;
    }
    m_forces.PushPoint(force);
}

void CSphereMissileEntity::UpdateTimers(float step) {
    if (!m_bEnabled)
        return;
    // Time beyond the cap is dropped, not caught up: a 0.2 s step moves the ball as if 0.0667 s
    // had passed.
    const float dt = std::fmin(step, kMaxStep);
    // The weight is listed only when other forces are (the sum keeps its order) or
    // when the step keeps its forces (a settle): a flight without forces then
    // steps without taking and freeing a node.
    const V3D weight = m_gravityAcc * m_mass;
    const bool weightListed = m_forces.GetHead() != nullptr;
    V3D forces;
    if (weightListed) {
        m_forces.PushPoint(weight);
        forces = m_forces.Sum();
    } else {
        forces.Add(weight);
    }
    m_acceleration = forces * (1.0f / m_mass);
    // Velocity is updated before the sweep and the move, so both use the new value. Under weight
    // alone the mass cancels out and the acceleration equals m_gravityAcc.
    m_velocity.Add(m_acceleration * dt);
    V3D H, N;
    const bool hit = TestCollision(dt, &H, &N);
    if (hit) {
        ++m_reboundCounter;
        // The centre goes slightly more than one radius from the surface, 20.01 for a radius of
        // 20, so the ball does not start the next step touching it. The qualified call bypasses
        // any override of SetPosition.
        cEntity::SetPosition(H + N * (m_sphereRadius * 1.0005f));
        // With a limit of 10, the 11th hit is the first that may settle. Settling returns early,
        // so the forces stay listed and neither the turn nor the base update runs.
        if (m_reboundCounter > m_reboundLimit && TrySettle()) {
            // Forces the hit added came after the weight.
            if (!weightListed)
                m_forces.AppendPoint(weight);
            return;
        }
    } else {
        V3D p;
        GetPosition(&p);
        cEntity::SetPosition(p + m_velocity * dt);
    }
    // This also discards forces added while the hit was being reported, so the reaction below has
    // to be pushed after the loop.
    while (m_forces.GetHead())
        m_forces.FreeFirst();
    if (hit && m_bCanRebound) {
        // On a flat floor this force cancels the weight in the next step.
        m_forces.PushPoint(N * (m_mass * m_gravityAcc.Length()));
        const V3D r = ReflectDirection(m_velocity, N);
        // Dividing by dt turns the wanted speed into a force for one step of the same length. A
        // speed of 500 with restitution 0.4 comes back as 200 along r. The velocity is zeroed so
        // that the old motion is not added to it.
        m_forces.PushPoint(r * (m_restitution * m_velocity.Length() * m_mass / dt));
        m_velocity = V3D();
    }

    TurnStep(dt);
    // The base class gets the capped step, the same one the ball moved by.
    cWithLifeEntity::UpdateTimers(dt);
}

// An active reposition wins over following the direction, which wins over spinning. This runs
// after TestCollision, which refreshes m_dirAng and, through NotifyHit, may start the reposition.
void CSphereMissileEntity::TurnStep(float dt) {
    V3D angles = GetLogicAngles();
    if (m_repositionActive) {
        if (m_repositionTime > 0.0f && m_repositionTimer < m_repositionTime) {
            const float t = m_repositionTimer / m_repositionTime;
            V3DWrapAngles(&angles, angles);
            for (int k = 0; k < 3; ++k)
                if (m_repositionAxes[k])
                    angles[k] = WrapAngle(WrapAngle(m_repositionTarget[k] + angles[k]) * t * 0.5f);
            m_repositionTimer += dt;
        } else {
            // Once the time is up, or if it was 0 from the start, all three target angles apply.
            // NotifyHit has filled the axes that were not chosen with the angles at the hit, so
            // those hold still.
            angles = m_repositionTarget;
        }
    } else if (m_bOrientToDir) {
        // An axis outside 0 to 2 means no spin and keeps the index in range. A speed of 400 with
        // factor 0.025 over 0.05 s turns by 0.5 radians.
        angles = m_dirAng;
    } else if (m_spinAxis >= 0 && m_spinAxis <= 2) {
        angles[m_spinAxis] = WrapAngle(angles[m_spinAxis] + m_velocity.Length() * m_spinFactor * dt);
    }
    SetLogicAngles(angles);
}

// The level is tested before entities, and the first accepted hit ends the search. NotifyHit runs
// from here, so handlers see the ball where it was before the step. On false, point and normal may
// already have been written and must be ignored.
bool CSphereMissileEntity::TestCollision(float dt, V3D* point, V3D* normal) {
    // Leaving here also skips the direction update, so m_dirVector and m_dirAng keep their last
    // values.
    if (m_bIgnoresCollisions)
        return false;
    V3D P;
    GetPosition(&P);
    const V3D M = P + m_velocity * dt;
    m_dirVector = M - P;
    const V3D& v = m_dirVector;
    // Pitch comes from the climb and yaw from the horizontal heading; roll is carried over. Flight
    // along +x gives pitch 0 and yaw -1.57.
    V3D ang(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)), -std::atan2(v.z, v.x) - 1.57f, m_dirAng.z);
    V3DWrapAngles(&m_dirAng, ang);
    const V3D d = m_velocity.Normalized();
    // The swept line runs from one radius behind the start to one radius past the end: a 30 unit
    // step with radius 20 tests 70 units. It is a line through the centre, not a swept volume.
    const V3D A = P - d * m_sphereRadius;
    const V3D E = M + d * m_sphereRadius;

    if (m_bIsPalitroque) {
        sWorldLineHit hit{};
        if (AILineCheck(A, E, 0x43A, point, &hit)) {
            *normal = hit.plane.XYZ();
            NotifyHit(*point, *normal, nullptr, "");
            return true;
        }
    } else {
        sPhysicsLineHit hit{};
        if (WorldLine3DPhysicsTest(A, E, point, &hit, false, 6)) {
            *normal = hit.plane.XYZ();
            sWorldServices& s = WorldServices();
            const char* surface = s.surfaceName ? s.surfaceName(hit.material) : nullptr;
            NotifyHit(*point, *normal, hit.entity, surface ? surface : "NONE");
            return true;
        }
    }
    if (m_colorToIgnore == -1)
        return false;
    cEntity* struck = nullptr;
    V3D n = d;
    if (!AITraceWithWorldFlags(true, true, this, 0xF11, A, E, point, &struck, true, &n, 0) || !struck)
        return false;
    *normal = n;
    // For a character not held by its ragdoll, the normal points from its position to the ball,
    // replacing the one from the trace.
    if (struck->IsTypeHash(EntityType::WalkChar)) {
        cActCtrl* ctrl = GetEntityActCtrl(struck);
        if (ctrl && !ctrl->animHeldByRagdoll) {
            V3D q;
            struck->GetPosition(&q);
            *normal = (P - q).Normalized();
        }
        // The ball flies through characters of this team. The test comes before the stamp, so
        // passing one does not start the 0.1 s gap.
        if (struck->GetTeam() == m_colorToIgnore)
            return false;
    }
    cWorld* world = GetWorld();
    const float now = world ? world->GetTimer().GetTime() : 0.0f;
    if (!StampEntityHit(now))
        return false;
    NotifyHit(*point, *normal, struck, "");
    return true;
}

// After a hit at 5.00, one at 5.05 is refused and the stamp stays at 5.00, so one at 5.12 is
// accepted. Refused hits do not extend the gap.
bool CSphereMissileEntity::StampEntityHit(float now) {
    if (m_hadEntityHit && now - m_lastEntityHitTime < 0.1f)
        return false;
    m_hadEntityHit = true;
    m_lastEntityHitTime = now;
    return true;
}

void CSphereMissileEntity::NotifyHit(const V3D& point, const V3D&, cEntity* entity, const char* surface) {
    // The first hit after arming starts the turn; later hits do not restart its timer.
    if (m_repositionArmed && !m_repositionActive) {
        m_repositionTimer = 0.0f;
        const V3D angles = GetLogicAngles();
        for (int k = 0; k < 3; ++k)
            if (!m_repositionAxes[k])
                m_repositionTarget[k] = angles[k];
        m_repositionActive = true;
    }
    m_onHit.PushObject(this);
    m_onHit.PushFloat(point.x);
    m_onHit.PushFloat(point.y);
    m_onHit.PushFloat(point.z);
    // The entity is null for hits from the AILineCheck branch. The surface name follows as a sixth
    // argument only when it is not empty, so handlers must accept five or six.
    m_onHit.PushObject(entity);
    if (surface && strcasecmp(surface, ""))
        m_onHit.PushString(surface);
    m_onHit.Call(false);
}

bool CSphereMissileEntity::TrySettle() {
    if (m_bNeverDisable)
        return false;
    V3D p, rest;
    GetPosition(&p);
    AIProbeFloorWithMask(6, p, &rest, m_sphereRadius, 5000.0f);
    // With no floor point within one radius of the centre, the count starts over and the ball
    // needs another full series of hits.
    if ((rest - p).LengthSq() > m_sphereRadius * m_sphereRadius) {
        m_reboundCounter = 0;
        return false;
    }
    if (m_repositionArmed) {
        // An unfinished turn refuses to settle but keeps the count, so the next hit tries again.
        // TurnStep advances the timer in between.
        if (m_repositionTime > m_repositionTimer)
            return false;
        // UpdateTimers skips TurnStep after a settle, so the final angles are set here.
        SetLogicAngles(m_repositionTarget);
    }
    // The ball is switched off before the handler runs, so an ApplyForce made from OnZeroSpeed
    // wakes it and is not undone.
    m_bEnabled = false;
    CallOnZeroSpeed();
    return true;
}

void CSphereMissileEntity::CallOnZeroSpeed() {
    if (!m_onZeroSpeed.IsSet())
        return;
    V3D p;
    GetPosition(&p);
    // This handler gets the name as a string, where OnHit gets the object itself.
    m_onZeroSpeed.PushString(GetName());
    m_onZeroSpeed.PushFloat(p.x);
    m_onZeroSpeed.PushFloat(p.y);
    m_onZeroSpeed.PushFloat(p.z);
    m_onZeroSpeed.Call(false);
}

void CSphereMissileEntity::DebugRender() {
    V3D p;
    GetPosition(&p);
    DrawDebugSphere(p, 10.0f, 0xFFFF0000, 10, 10);
}

// Script members and methods.

bool CSphereMissileEntity::AccessBool(const char* name, bool* value, bool set) {
    struct Row {
        const char* name;
        bool* field;
    };
    // Writing bEnabled sets the flag alone; unlike ApplyForce, it leaves the rebound count as it
    // was.
    const Row rows[] = {{"bEnabled", &m_bEnabled},
                        {"bNeverDisable", &m_bNeverDisable},
                        {"bOrientToDir", &m_bOrientToDir},
                        {"bCanRebound", &m_bCanRebound},
                        {"bIsPalitroque", &m_bIsPalitroque}};
    for (const Row& r : rows)
        if (Is(name, r.name))
            return Field(r.field, value, set);
    // This member goes through the virtual accessors, so a derived class can change what it does.
    if (Is(name, "bIgnoresCollisions")) {
        if (set)
            SetIgnoresCollisions(*value);
        else
            *value = GetIgnoresCollisions();
        return true;
    }
    return cWithLifeEntity::AccessBool(name, value, set);
}

bool CSphereMissileEntity::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "ReboundLimit"))
        return Field(&m_reboundLimit, value, set);
    if (Is(name, "ColorToIgnore"))
        return Field(&m_colorToIgnore, value, set);
    // Any number is stored; TurnStep spins for 0, 1 and 2 only, so -1 turns the spin off.
    if (Is(name, "SpinAxis"))
        return Field(&m_spinAxis, value, set);
    return cWithLifeEntity::AccessInt(name, value, set);
}

bool CSphereMissileEntity::AccessFloat(const char* name, double* value, bool set) {
    struct Row {
        const char* name;
        float* field;
    };
    const Row rows[] = {{"Restitution", &m_restitution},
                        {"Mass", &m_mass},
                        {"SphereRadius", &m_sphereRadius},
                        {"SpinFactor", &m_spinFactor}};
    for (const Row& r : rows)
        if (Is(name, r.name)) {
            if (!set) {
                *value = *r.field;
                return true;
            }
            // The mass divides the forces: a positive number only.
            if (!std::isfinite(*value) || (r.field == &m_mass && !(*value > 0.0))) {
                DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
                return false;
            }
            *r.field = float(*value);
            return true;
        }
    // The speed is derived from the velocity, so a write is refused.
    if (Is(name, "VelocityModule")) {
        if (set)
            return false;
        *value = m_velocity.Length();
        return true;
    }
    return cWithLifeEntity::AccessFloat(name, value, set);
}

bool CSphereMissileEntity::AccessString(const char* name, const char** value, bool set) {
    cPy_Function* handle = Is(name, "OnHit") ? &m_onHit : (Is(name, "OnZeroSpeed") ? &m_onZeroSpeed : nullptr);
    if (!handle)
        return cWithLifeEntity::AccessString(name, value, set);
    if (set)
        return handle->SetFunc(*value ? *value : "");
    *value = handle->GetName();
    return true;
}

bool CSphereMissileEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // TestCollision overwrites v3DirVector and the pitch and yaw of v3DirAng, so written values
    // last until the next sweep.
    V3D* field = Is(name, "v3GravityAcc")  ? &m_gravityAcc
                 : Is(name, "v3DirVector") ? &m_dirVector
                 : Is(name, "v3DirAng")    ? &m_dirAng
                                           : nullptr;
    if (!field)
        return cWithLifeEntity::AccessVector3(name, x, y, z, set);
    return EntityMembers::VectorField(GetName(), name, field, x, y, z, set);
}

bool CSphereMissileEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!Is(name, "oParent"))
        return cWithLifeEntity::AccessObject(name, value, set);
    if (!set) {
        *value = m_parent.Get();
        return true;
    }
    cBaseScriptType* object = *value;
    // An object that is not an entity is refused and the old parent stays; null clears it.
    cEntity* entity = object ? dynamic_cast<cEntity*>(object) : nullptr;
    if (object && !entity)
        return false;
    SetParent(entity);
    return true;
}

int CSphereMissileEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool own = Is(name, "ApplyForce") || Is(name, "SetVelocity") || Is(name, "SetAngRepositionOnStop");
    if (!own)
        return cWithLifeEntity::CallFunction(name, args, state);
    // Without arguments, one of these names returns 1 and nothing is run.
    if (!args)
        return 1;
    cScriptArgs in(args);
    const int count = Is(name, "SetAngRepositionOnStop") ? 7 : 3;
    if (!in.Match(count == 7 ? "fffffff" : "fff"))
        return 0;
    float f[7] = {0, 0, 0, 0, 0, 0, 0};
    // All numbers are read and checked before anything is changed, so a bad last argument leaves
    // the ball untouched.
    for (int k = 0; k < count; ++k)
        if (!in.ReadFloat(&f[k]) || !std::isfinite(f[k])) {
            DebugPrintf("WARNING : '%s' %s: bad number argument\n", GetName(), name);
            return 0;
        }
    const V3D v(f[0], f[1], f[2]);
    if (Is(name, "ApplyForce")) {
        ApplyForce(v);
    } else if (Is(name, "SetVelocity")) {
        // This does not wake a ball that is switched off, as ApplyForce does.
        m_velocity = v;
    } else {
        // The arguments are three axis switches, three target angles and a time. With (1, 0, 0,
        // 0.5, 0, 0, 2) the first axis turns towards 0.5 over 2 s, beginning at the next hit.
        m_repositionArmed = true;
        for (int k = 0; k < 3; ++k)
            m_repositionAxes[k] = std::fabs(f[k]) >= 1.0f; // truncated to an integer: not 0
        m_repositionTarget = V3D(f[3], f[4], f[5]);
        m_repositionTime = f[6];
    }
    return 0;
}
