// What the ambient creatures share: their entity set-up, the scare scan
// (one sphere query answered through a single native callback), the
// steering controls' motion step (velocity, heading, orientation written
// straight into the angles), the floor walk test and the point searches'
// small helpers.
#pragma once

#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/AISteeringControl.h"
#include "AI/Generic/NodesWorld2D.h"
#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Math/VectorInline.h"

#include <cmath>
#include <typeinfo>

class cAIChar;
class cEntity;
class cObjEntity;
class cWalkCharEntity;
class cWithLifeEntity;

// The hostility team the ground creatures and the perching crow join.
constexpr int kCreatureTeam = 2;

struct sCreatureSetUp {
    bool team2;
    bool endlessGhost;
    bool lifeProtection;
    bool ignoreCollision;
};
void CreatureSetUp(cEntity* entity, const sCreatureSetUp& setUp);

// Uniform in [0, 1]: one draw of Rand over 32767.
float CreatureRand01();
float CreatureGameTime();
// Into (-pi, pi]; a non-finite angle gives 0.
inline float CreatureWrapAngle(float a) {
    const float pi = 3.14159265358979f;
    if (!std::isfinite(a))
        return 0.0f;
    while (a > pi)
        a -= 2.0f * pi;
    while (a <= -pi)
        a += 2.0f * pi;
    return a;
}
inline V3D CreaturePosition(const cEntity* entity) {
    V3D p;
    if (entity)
        entity->GetPosition(&p);
    return p;
}
inline float CreatureDistanceSq(const V3D& a, const V3D& b) {
    return (a - b).LengthSq();
}
// The player within distance of the entity (strict).
bool CreaturePlayerWithin(const cEntity* entity, float distance);

// Another walking character with an enabled AI whose behaviour name is not
// ownBehaviour, within 200 of the entity; the last one found, or null.
cEntity* CreatureScareScan(const cEntity* entity, const char* ownBehaviour);

// A walking character's root height above the floor (its FloorDist): where
// its position stands over a floor point; 0 for any other entity.
float CreatureFloorHeight(const cEntity* entity);

// The floor walk test of the entity (its class, mask, size and heights).
PathQueryParams CreatureWalkTest(const cEntity* entity);
// The candidate moved to the floor and walkable from the entity's position.
bool CreatureWalkableCandidate(const cEntity* entity, const V3D& candidate, V3D* floor);
// Of count walkable floor points round the entity (800 out, 100 nearer every
// ten, 0.2 rad apart from a random start), the one farthest from scarePoint;
// the entity's own position when none is walkable.
V3D CreatureFarthestFloorPoint(const cEntity* entity, const V3D& scarePoint, int count);

// The character is given "GO TO ORIENT CHAR STATE" (point, face, 1.0, 0, 1).
bool CreatureGoToOrient(cAIChar* ai, const V3D& point, const V3D& face);
// The character is given a state of that description without parameters.
cAIComponent* CreatureChangeState(cAIChar* ai, const char* desc);

// The shared second update of the creature controls: the entity gets the
// velocity, the heading follows it (half way when smoothing and the turn
// exceeds 0.05), and the orientation goes straight into the angles.
void CreatureUpdateMotion(cAISteeringControl* control, bool smoothing);
// pitch = atan2(h.y, |h.xz|), yaw = -atan2(h.z, h.x) - 1.57, roll 0, wrapped.
V3D CreatureOrientation(const V3D& heading);

// A flock's link to another creature (father, son, post, owner, chain
// neighbour, target): it reads as none once that entity is destroyed or
// queued for deletion, so walks over a flock stop at a deleted crow.
class cCreatureRef {
public:
    cCreatureRef() = default;
    cCreatureRef(const cCreatureRef&) = delete;
    cCreatureRef& operator=(const cCreatureRef&) = delete;
    cEntity* Get() const {
        cEntity* e = m_ref.Get();
        return e && !e->IsQueuedForDeletion() ? e : nullptr;
    }
    void Set(cEntity* entity);

private:
    EntityRef m_ref;
};

// The entity's yaw (0 for an entity without angles).
float CreatureYaw(const cEntity* entity);
// Writes the angles into the entity's angles and the walking character's heading angles.
void CreatureSetAngles(cEntity* entity, const V3D& angles);
// Calls the script function with the texts, then the number when given; nothing without it.
void CreatureCallScript(const char* function, const char* first, const char* second = nullptr,
                        const float* number = nullptr);
// The creature AI of the entity when it is of class T, else null.
template <class T> T* CreatureAIOf(const cEntity* entity) {
    cAIObject* ai = entity ? entity->GetAIChar() : nullptr;
    if (!ai)
        return nullptr;
    // An AI of exactly that class needs no search of its bases (flocks ask for every link each step).
    if (typeid(*ai) == typeid(T))
        return static_cast<T*>(ai);
    return dynamic_cast<T*>(ai);
}
// A new "WalkChar" entity asking for the name, with the action class; the
// AI is given to it. Null when the world refuses the entity.
cEntity* CreatureSpawn(const char* name, const char* actClass, const V3D& at);
// The squared horizontal distance.
float CreatureDistanceSqXZ(const V3D& a, const V3D& b);
// The direction's angles (V3DToAngles).
inline V3D CreatureAnglesOf(const V3D& direction) {
    return V3DToAnglesInline(direction);
}

// Base of the creature controls: no walk value is written to the entity's
// controls (the creatures fly by velocity alone).
class cAICreatureSteerCtrl : public cAISteeringControl {
public:
    cAICreatureSteerCtrl(cEntity* entity, cAIComponent* creator);
    void ApplyToControl() override {}
    void DebugDraw() override {}

protected:
    // CreatureSetAngles on the moved entity.
    void SetMovedAngles(const V3D& angles);

    // The moved entity as an object, a walking character and a living entity
    // (null when it is not one): its type asked once, not on every step.
    cObjEntity* const m_movedObj;
    cWalkCharEntity* const m_movedWalker;
    cWithLifeEntity* const m_movedLife;
};
