// What the first-person hands read of their walking character.
#include "Actions/ActCtrl.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/FPEntity.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "World/WorldServices.h"
#include "character/WeaponType/WeaponType.h"

namespace {
// Links the first-person hands to a walking character through function pointers, so the hands need
// not know its class. The read callback copies control, camera and weapon state into a plain
// struct; the write callbacks put the shot button and the view back. InstallFPHandsReader
// registers them and also puts HandsCameraHook in front of the object camera hook already set,
// which still runs first. A null entity or one of another type is turned away before the cast.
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
    // A follow camera of another type counts as no camera; viewPos, viewAng and angleOffset then
    // keep what the caller's struct held.
    out->hasCamera = cam && cam->IsTypeHash(EntityType::FCam);
    if (out->hasCamera) {
        CModelCamera* mc = static_cast<cFollowCamEntity*>(cam)->GetCamera();
        out->viewPos = mc->position;
        out->viewAng = mc->angles;
        out->angleOffset = static_cast<cFollowCamEntity*>(cam)->GetAngleOffset();
    }
    out->clockSpeed = w->GetClock().GetSpeed();
    // Looked up on the first call and kept, a null result included.
    static cGvar* sensor = FindGvar("UseMovementSensor");
    int useSensor = 0;
    // The accel values are filled in only for a setting of exactly 1; otherwise they stay as
    // passed in.
    if (sensor && sensor->AccessInt("Value", &useSensor, false) && useSensor == 1) {
        const char* names[4] = {"AccelNegX", "AccelPosX", "AccelPosZ", "AccelNegZ"};
        for (int i = 0; i < 4; ++i)
            GetActionValue("Walk", names[i], w->UsrControl, &out->accel[i]);
    }
    out->firstPerson = out->hasCamera && w->bFPSNear;
    out->mainShotHeld = c.MainTriggerHeld != 0;
    out->secondShotHeld = c.SecondTriggerHeld != 0;
    out->mainTrigger = c.MainWeaponTrigger;
    out->secondTrigger = c.SecondWeaponTrigger;
    out->secondShoot = c.SecondWeaponShoot.now != 0;
    out->doingStopChat = InputGvars().DoingStopChat != 0;
    if (cActCtrl* ac = w->GetActCtrl()) {
        const char* name = ac->GetChannelActionName(0);
        out->playerAction = name ? name : "";
    }
    cWeaponCtrl* ctrl = w->GetWeaponCtrl();
    out->hasWeaponCtrl = ctrl != nullptr;
    if (ctrl) {
        out->aimZoomActive = ctrl->IsZoomed();
        out->zoomed = out->aimZoomActive;
        out->slot = ctrl->iSlot;
        out->secondSlot = ctrl->idSecondWeapon;
        cWeaponSlot* slot = ctrl->GetCurrentSlot();
        out->hasSlot = slot != nullptr;
        if (slot) {
            out->shotPrefix = slot->ShotReloadPrefix;
            out->ammoLoaded = slot->AmmoLoaded;
            out->punchAnm = slot->GetPunchAnm();
        }
        // GetSlot logs a bad index; a character without a second slot has none.
        const bool hasSecond = ctrl->idSecondWeapon >= 0 && ctrl->idSecondWeapon < ctrl->nSlots;
        // With nSlots at 2, an index of 0 or 1 is fetched, while -1 or 2 gives a null slot and so
        // no second type.
        cWeaponSlot* second = hasSecond ? ctrl->GetSlot(ctrl->idSecondWeapon) : nullptr;
        const cWeaponType* secType = second ? second->GetType() : nullptr;
        out->hasSecondaryFP = secType && secType->bFPSecondary;
        if (second) {
            out->secPrefix = second->ShotReloadPrefix;
            out->secAmmoLoaded = second->AmmoLoaded;
        }
        // hasSecondaryFP is true only with a non-null secType, so the pointer needs no test of its
        // own here.
        if (out->hasSecondaryFP)
            out->secAnmSet = secType->FPAnmSet.c_str() ? secType->FPAnmSet.c_str() : "";
        const cWeaponType* type = slot ? slot->GetType() : nullptr;
        out->hasWeaponType = type != nullptr;
        if (type) {
            out->fpName = type->FPName.c_str() ? type->FPName.c_str() : "";
            out->anmSet = type->FPAnmSet.c_str() ? type->FPAnmSet.c_str() : "";
            out->defCombo = type->DefComboName.c_str() ? type->DefComboName.c_str() : "";
            out->shotOnSwitch = type->bFPShotOnSwitch;
        }
    }
    // True means the entity was a walking character, not that each part was found: a caller has to
    // look at hasCamera, hasWeaponCtrl, hasSlot and hasWeaponType before using what belongs to
    // them.
    return true;
}
void WriteWalkCharView(cEntity* e, const V3D& pos, const V3D& ang) {
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    cEntity* cam = static_cast<cWalkCharEntity*>(e)->GetFollowCamera();
    if (!cam || !cam->IsTypeHash(EntityType::FCam))
        return;
    CModelCamera* mc = static_cast<cFollowCamEntity*>(cam)->GetCamera();
    mc->position = pos;
    mc->angles = ang;
}

void WriteWalkCharShot(cEntity* e, int now, int prev) {
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    sCtrlButton& shot = static_cast<cWalkCharEntity*>(e)->GetControl().Button(sWalkCharControl::B_SHOT);
    // A negative argument leaves that half of the button alone: now 1 with prev -1 presses the
    // button and keeps its previous state.
    if (now >= 0)
        shot.now = now != 0 ? 1 : 0;
    if (prev >= 0)
        shot.prev = prev != 0 ? 1 : 0;
}
} // namespace

// The follow camera's hook after its output: the hands' camera animation.
static void (*g_prevObjCameraHook)(cEntity*) = nullptr;
static void HandsCameraHook(cEntity* e) {
    // Runs before the type test, so an earlier hook still gets entities that are not walking
    // characters.
    if (g_prevObjCameraHook)
        g_prevObjCameraHook(e);
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    cEntity* arms = static_cast<cWalkCharEntity*>(e)->FPSEntity.Get();
    if (arms && arms->IsTypeHash(FPEntityTypeHash()))
        static_cast<cFPEntity*>(arms)->ApplyCameraAnimation(e);
}

void InstallFPHandsReader() {
    sFPPlayerHooks h;
    h.read = &ReadWalkChar;
    h.writeShot = &WriteWalkCharShot;
    h.writeView = &WriteWalkCharView;
    sWorldServices& services = WorldServices();
    // Without this test a second install would save HandsCameraHook as its own predecessor, and
    // the hook would then call itself without end.
    if (services.objCameraHook != &HandsCameraHook) {
        g_prevObjCameraHook = services.objCameraHook;
        services.objCameraHook = &HandsCameraHook;
    }
    SetFPPlayerHooks(h);
}
