// The steering entity (see SteeringEntity.h): the steering step and its
// script members.
#include "Entities/SteeringEntity.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

using EntityMembers::Is;

CSteeringEntity::CSteeringEntity(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {}

CSteeringEntity::~CSteeringEntity() {
    // Both are released before the base class destructor runs.
    m_parent.Reset();
    m_steeringFunction.Clear();
}

cEntity* MakeSteeringEntity(const char* name, float x, float y, float z) {
    return new CSteeringEntity(name, x, y, z);
}

bool CSteeringEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "SteeringEntity")) || cWithLifeEntity::IsTypeName(typeName);
}

void CSteeringEntity::UpdateTimers(float step) {
    // A long frame is cut to 0.1, so the entity moves less in it instead of making one large jump.
    const float dt = std::fmin(step, 0.1f);
    if (m_steeringFunction.IsSet()) {
        // The script gets the entity and the step, and delivers its result by writing
        // v3SteeringForce through AccessVector3. If it writes nothing, the force of the previous
        // step is applied again.
        m_steeringFunction.PushObject(this);
        m_steeringFunction.PushFloat(dt);
        m_steeringFunction.Call(false);
    } else {
        m_steeringForce = ComputeSteeringForce(dt);
    }
    // Velocity is updated before position, so this step's force already affects this step's move.
    // A force of 500 with mass 1 and dt 0.02 adds 10 to the speed.
    m_velocity.Add(m_steeringForce * (dt / m_steeringMass));
    if (m_velocity.LengthSq() > m_maxSteeringSpeed * m_maxSteeringSpeed)
        m_velocity = m_velocity.Normalized() * m_maxSteeringSpeed;
    V3D position;
    GetPosition(&position);
    // The qualified call skips any override of SetPosition in a derived class.
    cEntity::SetPosition(position + m_velocity * dt);
    // Standing still gives no direction: heading and angles stay as they were.
    if (m_velocity.LengthSq() > 0.0f) {
        // Pitch comes from the height against the horizontal length, yaw from x and z, and roll is
        // kept. A heading of (1, 0, 0) gives pitch 0 and yaw -1.57; (0, 0, 1) gives a yaw of about
        // -3.14 before wrapping.
        m_heading = m_velocity.Normalized();
        const V3D& h = m_heading;
        V3D angles(-std::atan2(-h.y, std::sqrt(h.x * h.x + h.z * h.z)), -std::atan2(h.z, h.x) - 1.57f,
                   GetLogicAngles().z);
        V3DWrapAngles(&angles, angles);
        SetLogicAngles(angles);
    }
    // The base class gets the shortened step too, so its timers keep pace with the movement.
    cWithLifeEntity::UpdateTimers(dt);
}

void CSteeringEntity::DebugRender() {
    V3D p;
    GetPosition(&p);
    DrawDebugSphere(p, 10.0f, 0xFFFF0000, 10, 10);
}

bool CSteeringEntity::AccessFloat(const char* name, double* value, bool set) {
    // Both members share one path; the name picks the field for reading and for writing.
    const bool speed = Is(name, "fMaxSteeringSpeed"), mass = Is(name, "fSteeringMass");
    if (speed || mass) {
        if (!set) {
            *value = speed ? m_maxSteeringSpeed : m_steeringMass;
            return true;
        }
        // The mass divides the force: it must be a positive number.
        if (!std::isfinite(*value) || (mass && !(*value > 0.0))) {
            DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
            return false;
        }
        (speed ? m_maxSteeringSpeed : m_steeringMass) = float(*value);
        return true;
    }
    // The speed is derived from the velocity, so it can be read but a write is refused.
    if (Is(name, "fVelocityModule")) {
        if (set)
            return false;
        *value = m_velocity.Length();
        return true;
    }
    return cWithLifeEntity::AccessFloat(name, value, set);
}

bool CSteeringEntity::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "SteeringFunction")) {
        // A null name is passed on as an empty one, so SetFunc gets a real string.
        if (set)
            return m_steeringFunction.SetFunc(*value ? *value : "");
        *value = m_steeringFunction.GetName();
        return true;
    }
    return cWithLifeEntity::AccessString(name, value, set);
}

bool CSteeringEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // These two are writable fields; other names go to the base class.
    V3D* field = Is(name, "v3Heading") ? &m_heading : (Is(name, "v3SteeringForce") ? &m_steeringForce : nullptr);
    if (!field)
        return cWithLifeEntity::AccessVector3(name, x, y, z, set);
    return EntityMembers::VectorField(GetName(), name, field, x, y, z, set);
}

bool CSteeringEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!Is(name, "oParent"))
        return cWithLifeEntity::AccessObject(name, value, set);
    if (!set) {
        *value = m_parent.Get();
        return true;
    }
    cBaseScriptType* object = *value;
    cEntity* entity = object ? dynamic_cast<cEntity*>(object) : nullptr;
    // The type is checked before the old reference is dropped, so a refused object leaves the
    // present parent in place. A null object passes and clears it.
    if (object && !entity)
        return false;
    m_parent.Reset();
    if (entity)
        entity->AttachRef(&m_parent);
    return true;
}
