// The walking character's links to what it stands on and touches: the
// platform under it and the separation from an overlapping entity (through
// the collision capsules); and the
// steps of its gait, orientation, buttons and traversal, which do nothing
// until those parts are built.
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

cEntity* cWalkCharEntity::GetPlatform() const {
    return nullptr; // no platform linker yet
}

void cWalkCharEntity::ReleasePlatform() {}

void cWalkCharEntity::ApplyPlatformDisplacement(float dt) {
    (void)dt;
}

void cWalkCharEntity::SetPlatformLinkPosition() {}

void cWalkCharEntity::SeparateFrom(cEntity* other, const V3D& otherPosition, bool horizontalOnly,
                                   V3D* position) const {
    // Only a living entity has a capsule to stand clear of.
    if (!other || !other->IsTypeHash(EntityType::WithLife))
        return;
    GetCapsule().Separate(position, otherPosition, static_cast<cWithLifeEntity*>(other)->GetCapsule(),
                          horizontalOnly);
}

void cWalkCharEntity::UpdateViewRotation(float dt) {
    (void)dt;
}

void cWalkCharEntity::UpdateOrientation(float dt) {
    (void)dt;
}

void cWalkCharEntity::UpdateCrouch() {}

void cWalkCharEntity::UpdateLocomotion(float dt) {
    (void)dt;
}

void cWalkCharEntity::UpdateButtonCallbacks(float dt) {
    (void)dt;
}

void cWalkCharEntity::UpdateTraversalProbe(float dt) {
    (void)dt;
}
