// The walking character's view as the object entity's timed move reaches it.
#include "World/ObjEntityServices.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// Returns null both for a null entity and for one of another type, so each function below needs
// just one test before it touches the character.
const cWalkCharEntity* AsWalkChar(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<const cWalkCharEntity*>(e) : nullptr;
}

// On false neither output is written, so the caller has to test the result before reading them.
bool ViewAnglesOf(const cEntity* e, V3D* angles, V3D* rate) {
    const cWalkCharEntity* w = AsWalkChar(e);
    if (!w)
        return false;
    *angles = w->GetViewAng();
    *rate = w->GetViewAngVel();
    return true;
}

void SetViewAnglesOf(cEntity* e, const V3D& angles, const V3D& rate) {
    if (!AsWalkChar(e))
        return;
    auto* w = static_cast<cWalkCharEntity*>(e);
    // The rate is stored after the angles, so the passed value stands whatever the angle setter
    // does to it.
    w->SetJustViewAng(angles);
    w->ViewAngVel = rate;
}

float YModelDispOf(const cEntity* e) {
    const cWalkCharEntity* w = AsWalkChar(e);
    return w ? w->GetYModelDisp() : 0.0f;
}

} // namespace

void InstallWalkCharMoveServices() {
    sObjEntityServices& s = ObjEntityServices();
    s.walkCharViewAngles = &ViewAnglesOf;
    s.walkCharSetViewAngles = &SetViewAnglesOf;
    s.walkCharYModelDisp = &YModelDispOf;
}
