// What the first-person hands read of their walking character.
#include "Entities/Camera/CameraEntities.h"
#include "Entities/FPEntity.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponCtrl.h"
#include "character/WeaponType/WeaponType.h"

namespace {
bool ReadWalkChar(cEntity* e, sFPPlayerState* out) {
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return false;
    cWalkCharEntity* w = static_cast<cWalkCharEntity*>(e);
    const sWalkCharControl& c = w->GetControl();
    out->HRot = c.HRot;
    out->VRot = c.VRot;
    out->Walk = c.Walk;
    out->Str = c.Str;
    out->CornerView = float(c.CornerView);
    out->isCrouch = w->IsCrouched();
    out->isFalling = w->IsFalling();
    out->isWalking = w->isWalking != 0;
    cEntity* cam = w->GetFollowCamera();
    out->hasCamera = cam && cam->IsTypeHash(EntityType::FCam);
    if (out->hasCamera) {
        CModelCamera* mc = static_cast<cFollowCamEntity*>(cam)->GetCamera();
        out->viewPos = mc->position;
        out->viewAng = mc->angles;
    }
    out->firstPerson = out->hasCamera && w->bFPSNear;
    cWeaponCtrl* ctrl = w->GetWeaponCtrl();
    out->hasWeaponCtrl = ctrl != nullptr;
    if (ctrl) {
        out->aimZoomActive = ctrl->IsZoomed();
        cWeaponSlot* slot = ctrl->GetCurrentSlot();
        const cWeaponType* type = slot ? slot->GetType() : nullptr;
        out->hasWeaponType = type != nullptr;
        if (type) {
            out->fpName = type->FPName.c_str() ? type->FPName.c_str() : "";
            out->anmSet = type->FPAnmSet.c_str() ? type->FPAnmSet.c_str() : "";
        }
    }
    return true;
}
} // namespace

void InstallFPHandsReader() {
    sFPPlayerHooks h;
    h.read = &ReadWalkChar;
    SetFPPlayerHooks(h);
}
