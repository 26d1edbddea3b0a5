// The walking character's links to what it stands on and touches: the
// platform under it (through its platform linker) and the separation from an overlapping entity (through
// the collision capsules).
#include "character/WalkChar/WalkCharEntity.h"

#include "Actions/ActCtrl.h"

#include <cmath>

cEntity* cWalkCharEntity::GetPlatform() const {
    return PlatformLink.Platform.Get();
}

void cWalkCharEntity::ReleasePlatform() {
    PlatformLink.SetPlatform(nullptr);
}

void cWalkCharEntity::ApplyPlatformDisplacement(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    if (!GetPlatform()) {
        if (ctrl)
            ctrl->SetPlatformDisp(V3D());
        return;
    }
    V3D d = PlatformLink.GetPlatformDisplacement();
    PlatformLink.ApplySpeedLimit(dt, &d);
    V3D p;
    GetPosition(&p);
    MoveTo(p + d);
    // A kinematic platform's actor reaches its new pose only in the next
    // simulation: the floor test meets it that far behind, which the floor
    // following makes up (unlimited, and zero for any other platform).
    if (ctrl)
        ctrl->SetPlatformDisp(PlatformLink.GetPlatformDisplacement() - PlatformLink.GetPlatformDisplacementActor());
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

