// The minimal walking character (see WalkCharEntity.h).
#include "character/WalkChar/WalkCharEntity.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

cLinkNode* WalkingLinkOf(cEntity* e) {
    return static_cast<cWalkCharEntity*>(e)->GetWalkingLink();
}

int PlayerIndexOf(cEntity* e) {
    return static_cast<cWalkCharEntity*>(e)->GetPlayerIndex();
}

bool WeaponHitOf(cEntity* e, const V3D& start, const V3D& end, V3D* point, V3D* normal) {
    return static_cast<cWalkCharEntity*>(e)->WeaponHitTest(start, end, point, normal);
}

} // namespace

cEntity* MakeWalkCharEntity(const char* name, float x, float y, float z) {
    return new cWalkCharEntity(name, x, y, z);
}

void InstallWalkCharClass() {
    cWorld::RegisterEntityClass(EntityType::WalkChar, &MakeWalkCharEntity);
    sWorldServices& s = WorldServices();
    s.walkingLink = &WalkingLinkOf;
    s.playerIndex = &PlayerIndexOf;
    s.walkCharWeaponHit = &WeaponHitOf;
}

cWalkCharEntity::cWalkCharEntity(const char* name, float x, float y, float z)
    : cWithLifeEntity(name, x, y, z), m_playerIndex(-1), m_jumping(false), m_aimMemoryTime(0.0f) {
    m_walkingLink.element = this;
    // The character bit ("R") beside the living entity's.
    SetCollisionMask(GetCollisionMask() | 0x10);
    if (cWorld* world = GetWorld())
        world->LinkWalking(&m_walkingLink);
}

cWalkCharEntity::~cWalkCharEntity() {
    m_walkingLink.Unlink();
}

bool cWalkCharEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "WalkChar")) || cWithLifeEntity::IsTypeName(typeName);
}

void cWalkCharEntity::SetPlayerIndex(int index) {
    m_playerIndex = index >= 0 && index < cWorld::PLAYERS ? index : -1;
}

void cWalkCharEntity::RememberAimTarget(cEntity* target, float worldTime) {
    m_aimMemory.Reset();
    if (target)
        target->AttachRef(&m_aimMemory);
    m_aimMemoryTime = worldTime;
}

bool cWalkCharEntity::WeaponHitTest(const V3D& start, const V3D& end, V3D* point, V3D* normal) const {
    if (!HitSelectionBox(start, end, point))
        return false;
    if (normal)
        *normal = (end - start).Normalized();
    return true;
}

bool cWalkCharEntity::SnapToFloor(float distance) {
    if (!std::isfinite(distance) || distance <= 0.0f)
        return false;
    V3D p;
    GetPosition(&p);
    const V3D below(p.x, p.y - distance, p.z);
    V3D hit;
    sWorldLineHit record{};
    if (!WorldLine3DTest(p, below, &hit, &record, 1034))
        return false;
    MoveTo(V3D(p.x, hit.y + GetCapsule().LoCapsule, p.z));
    return true;
}

bool cWalkCharEntity::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bJumping")) {
        if (set)
            m_jumping = *value;
        else
            *value = m_jumping;
        return true;
    }
    return cWithLifeEntity::AccessBool(name, value, set);
}

bool cWalkCharEntity::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "UsrControl")) {
        if (set)
            SetPlayerIndex(*value);
        else
            *value = m_playerIndex;
        return true;
    }
    return cWithLifeEntity::AccessInt(name, value, set);
}

bool cWalkCharEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "ControlAngles")) {
        if (set) {
            if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
                return false;
            m_controlAngles = V3D(float(*x), float(*y), float(*z));
        } else {
            *x = m_controlAngles.x;
            *y = m_controlAngles.y;
            *z = m_controlAngles.z;
        }
        return true;
    }
    return cWithLifeEntity::AccessVector3(name, x, y, z, set);
}
