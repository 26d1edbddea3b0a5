/*
 * Steering runs in two passes per step, told apart by the update count: Integrate turns the force
 * from ComputeSteering into a velocity, then ApplyVelocity hands that velocity to the entity as
 * motion and angles. The velocity member is the link between the passes, and the helper's forces
 * read it too. The helper computes a desired velocity at maxSpeed and returns its difference from
 * the current one, so maxSpeed has to be set before the forces mean anything.
 */
#include "AI/Generic/AISteeringControl.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/LevelAIObjects.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Random.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

cAISteeringHelper* g_helper = nullptr;

float AIStep(const cAIComponent& c) {
    const cAIObject* ai = c.GetAIObject();
    return ai ? ai->GetStep() : 0.0f;
}

V3D Flat(const V3D& v) {
    return V3D(v.x, 0.0f, v.z);
}

} // namespace

cAISteeringControl::cAISteeringControl(cEntity* entity, cAIComponent* creator)
    : cAIState(entity, creator), m_control(nullptr), m_moved(entity) {
    // PeriodicTick needs both passes, with update counts 0 and 1; with a limit of one the velocity
    // would not reach the entity.
    SetUpdateLimit(2);
    // Other entities leave m_control null, and ApplyToControl then does nothing for them.
    if (entity && entity->IsTypeHash(EntityType::WalkChar))
        m_control = &static_cast<cWalkCharEntity*>(entity)->GetControl();
}

bool cAISteeringControl::OnActivate() {
    cAIState::OnActivate();
    OnStart();
    return true;
}

bool cAISteeringControl::PeriodicTick() {
    if (!cAIState::PeriodicTick())
        return false;
    if (GetUpdateCount() == 0)
        Integrate(AIStep(*this));
    else if (GetUpdateCount() == 1)
        ApplyVelocity(AIStep(*this));
    return true;
}

bool cAISteeringControl::AccessFloat(const char* name, double* value, bool set) {
    float* field = nullptr;
    if (name && std::strcmp(name, "SteeringSpeed") == 0)
        field = &maxSpeed;
    else if (name && std::strcmp(name, "SteeringMass") == 0)
        field = &mass;
    else if (name && std::strcmp(name, "SteeringRadius") == 0)
        field = &radius;
    // Names not handled here go on to the base state.
    if (!field)
        return cAIState::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

V3D cAISteeringControl::ComputeSteering(float dt) {
    (void)dt;
    // No force: a creature without an override keeps its velocity, subject to the speed limit.
    return V3D();
}

void cAISteeringControl::Integrate(float step) {
    // The cap keeps a long frame from producing one huge jump in velocity.
    const float dt = step > 0.1f ? 0.1f : step;
    lastForce = ComputeSteering(dt);
    // With the default mass 0.1, a force of (1, 0, 0) and a step of 0.5 capped to 0.1, the
    // velocity gains 1 * 10 * 0.1 = 1 along x. The mass divides, so it must not be zero.
    velocity = velocity + lastForce * (1.0f / mass) * dt;
    // Squares are compared to spare a square root. While maxSpeed is 0, any nonzero velocity is
    // cut to zero.
    if (maxSpeed * maxSpeed < velocity.LengthSq())
        velocity = V3DNormalizedInline(velocity) * maxSpeed;
    ApplyToControl();
}

void cAISteeringControl::ApplyToControl() {
    if (!m_control)
        return;
    // No speed set yet: stand at the slowest walk rather than divide by zero.
    if (maxSpeed <= 0.0f) {
        m_control->Walk = minWalkFactor;
        return;
    }
    // Maps speed 0..maxSpeed onto minWalkFactor..1: with a factor of 0.3 and a maxSpeed of 10, a
    // speed of 5 gives 0.3 + 5 * 0.7 / 10 = 0.65.
    m_control->Walk = minWalkFactor + velocity.Length() * (1.0f - minWalkFactor) / maxSpeed;
}

void cAISteeringControl::ApplyVelocity(float dt) {
    (void)dt;
    cObjEntity* obj = m_moved && m_moved->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(m_moved) : nullptr;
    if (obj)
        obj->SetVelocity(velocity);
    direction = velocity.Normalized();
    // Pitch is positive when climbing. Yaw is about 0 for a direction of (0, 0, -1) and about
    // -1.57 for (1, 0, 0), so the model's forward is -z. Roll stays 0.
    const V3D angles(-std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)),
                     -std::atan2(direction.z, direction.x) - 1.57f, 0.0f);
    if (obj)
        obj->SetAngles(angles);
    // A walking character also has a view angle, which is kept in line with its body.
    if (m_moved && m_moved->IsTypeHash(EntityType::WalkChar))
        static_cast<cWalkCharEntity*>(m_moved)->SetViewAng(angles);
}

// With a maxSpeed of 10, a point along +x and a velocity of (4, 0, 0), the force is (6, 0, 0); it
// fades as the velocity nears the desired one.
V3D cAISteeringHelper::SteerSeek(const cAISteeringControl& c, const V3D& point) const {
    V3D position;
    if (c.GetMovedEntity())
        c.GetMovedEntity()->GetPosition(&position);
    return SteerSeekFrom(c, position, point);
}

V3D cAISteeringHelper::SteerSeekXZ(const cAISteeringControl& c, const V3D& point) const {
    V3D position;
    if (c.GetMovedEntity())
        c.GetMovedEntity()->GetPosition(&position);
    // Flattened before normalizing, so a height difference does not take away from the horizontal
    // speed.
    const V3D d = Flat(point - position).Normalized();
    return V3D(c.maxSpeed * d.x - c.velocity.x, 0.0f, c.maxSpeed * d.z - c.velocity.z);
}

V3D cAISteeringHelper::SteerFlee(const cAISteeringControl& c, const V3D& point) const {
    V3D position;
    if (c.GetMovedEntity())
        c.GetMovedEntity()->GetPosition(&position);
    return (position - point).Normalized() * c.maxSpeed - c.velocity;
}

V3D cAISteeringHelper::SteerFleeXZ(const cAISteeringControl& c, const V3D& point) const {
    V3D position;
    if (c.GetMovedEntity())
        c.GetMovedEntity()->GetPosition(&position);
    const V3D d = Flat(position - point).Normalized();
    return V3D(c.maxSpeed * d.x - c.velocity.x, 0.0f, c.maxSpeed * d.z - c.velocity.z);
}

V3D cAISteeringHelper::SteerCircleLeft(const cAISteeringControl& c, const V3D& point) const {
    const V3D s = SteerSeek(c, point);
    // The seek force turned a quarter about the y axis: (6, 0, 0) becomes (0, 0, 6). Its size is
    // unchanged.
    return V3D(-s.z, s.y, s.x);
}

V3D cAISteeringHelper::SteerCircleLeftXZ(const cAISteeringControl& c, const V3D& point) const {
    const V3D s = SteerSeekXZ(c, point);
    return V3D(-s.z, 0.0f, s.x);
}

V3D cAISteeringHelper::SteerCircleRight(const cAISteeringControl& c, const V3D& point) const {
    const V3D s = SteerSeek(c, point);
    // The opposite quarter turn: (6, 0, 0) becomes (0, 0, -6).
    return V3D(s.z, s.y, -s.x);
}

V3D cAISteeringHelper::SteerCircleRightXZ(const cAISteeringControl& c, const V3D& point) const {
    const V3D s = SteerSeekXZ(c, point);
    return V3D(s.z, 0.0f, -s.x);
}

V3D cAISteeringHelper::RandomV3DInRange(float r) const {
    // The low 15 bits give 0..32767, so 0 maps to -r and 32767 to r, both ends included.
    auto draw = [r]() { return -r + 2.0f * r * (float(Rand() & 0x7FFF) / 32767.0f); };
    V3D out;
    out.z = draw();
    out.y = draw();
    out.x = draw();
    return out;
}

// A pointer obtained here dies with ReleaseSharedSteering, after which the next call makes a new
// helper; fetch it when needed rather than keeping it.
cAISteeringHelper* GetSteeringHelper() {
    if (!g_helper)
        g_helper = new cAISteeringHelper();
    return g_helper;
}

void ReleaseSharedSteering() {
    delete g_helper;
    g_helper = nullptr;
}
