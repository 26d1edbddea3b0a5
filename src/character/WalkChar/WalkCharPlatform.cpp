// The walking character's links to what it stands on and touches: the
// platform under it (through its platform linker) and the separation from an overlapping entity (through
// the collision capsules).
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

cEntity* cWalkCharEntity::GetPlatform() const {
    return PlatformLink.Platform.Get();
}

void cWalkCharEntity::ReleasePlatform() {
    PlatformLink.SetPlatform(nullptr);
}

void cWalkCharEntity::ApplyPlatformDisplacement(float dt) {
    if (!GetPlatform())
        return;
    V3D d = PlatformLink.GetPlatformDisplacement();
    PlatformLink.ApplySpeedLimit(dt, &d);
    V3D p;
    GetPosition(&p);
    MoveTo(p + d);
    // The action controller takes no platform displacement of its own yet.
}

void cWalkCharEntity::SetPlatformLinkPosition() {
    V3D p;
    GetPosition(&p);
    PlatformLink.SetLinkPos(p);
}

void cWalkCharEntity::SeparateFrom(cEntity* other, const V3D& otherPosition, bool horizontalOnly,
                                   V3D* position) const {
    // Only a living entity has a capsule to stand clear of.
    if (!other || !other->IsTypeHash(EntityType::WithLife))
        return;
    GetCapsule().Separate(position, otherPosition, static_cast<cWithLifeEntity*>(other)->GetCapsule(),
                          horizontalOnly);
}

