// The weapon controller's zoom, reloading and melee (see WeaponCtrl.h).
#include "character/WalkChar/WeaponCtrl.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Entities/FPEntity.h"
#include "Global/Math/Matrix.h"
#include "World/Targeting.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Runs the controller's zoom blend, its reloads and its melee blows. The zoom is driven by
// ZoomProgress: below 0 it waits for the aim animation, from 0 to 1 it blends ZoomFactor from
// ZoomStart to the target, and at 1 it rests. A reload sets bReloading, which sends that target
// back to 1, and sets RechargeTime, which also holds off further reloads and blows. Melee goes
// from the attack and its animation to a target search, and the hit is traced separately and
// reported to the weapon type's script handler.
float Smooth(float x) {
    return x * x * (3.0f - 2.0f * x);
}

float ZoomTime() {
    const float t = WalkCharConfig().CharZoomTime;
    // The result is used as a divisor, so a configured time that is zero or negative is replaced
    // by a quarter of a second.
    return t > 0.0f ? t : 0.25f;
}

// The ragdoll part of an entity nearest to a point, or none.
cEntity* NearestRagdollBody(cEntity* entity, const V3D& point) {
    cActCtrl* ctrl = GetEntityActCtrl(entity);
    cRagdollContainer* ragdoll = ctrl ? ctrl->GetRagdoll() : nullptr;
    cEntity* best = nullptr;
    float bestSq = 0.0f;
    if (ragdoll)
        for (cEntity* part : ragdoll->parts) {
            V3D p;
            part->GetPosition(&p);
            const float d = (p - point).LengthSq();
            // Squared distances order the parts just as true distances would, and the strict
            // comparison keeps the first of two equally near parts.
            if (!best || d < bestSq) {
                best = part;
                bestSq = d;
            }
        }
    return best;
}

} // namespace

// Zoom -------------------------------------------------------------------------------------

void cWeaponCtrl::SetZoomLevel(int level) {
    // A negative ZoomProgress means the aim lead-in is still running; a change of level now would
    // cut it short.
    if (bReloading || ZoomProgress < 0.0f)
        return;
    if (level < 0)
        return;
    // This must be read before ZoomLevel is overwritten, since the lead-in belongs only to
    // entering level 1 from another level.
    const bool toOne = level == 1 && ZoomLevel != 1;
    ZoomLevel = level;
    // Zero marks the factor as unknown, so that UpdateZoomBlend asks the type for the new level's
    // value.
    ZoomLevelFov = 0.0f;
    RestartZoomBlend();
    // Comes after the restart so that the negative progress it may write is the value that stands.
    if (toOne)
        BeginAimInit();
}

void cWeaponCtrl::BeginAimInit() {
    if (cFPEntity* fp = GetActiveFP()) {
        if (!fp->IsAiming())
            return;
        // Makes the zoom finish together with the aim animation. With an aim time of 0.5 and a
        // zoom time of 0.25 the start is 1 - 2 = -1: 0.25 seconds of waiting, then 0.25 of
        // blending. An animation shorter than the zoom time gives a positive value, and the blend
        // starts at 0 instead.
        const float v = 1.0f - fp->GetAimTime() / ZoomTime();
        ZoomProgress = v <= 0.0f ? v : 0.0f;
        return;
    }
    if (!m_owner)
        return;
    float length = 0.0f;
    const std::string name = std::string(m_owner->GetActionPrefix()) + "AimInit";
    // Here the zoom waits for the whole animation: a length of 0.5 with a zoom time of 0.25 gives
    // -2, so the blend begins after 0.5 seconds. If the action does not start, ZoomProgress is
    // left as it is.
    if (PlayAction(name.c_str(), false, &length))
        ZoomProgress = -(length / ZoomTime());
}

void cWeaponCtrl::CycleZoom() {
    cWeaponType* t = GetCurrentType();
    if (t) {
        // A type without zoom levels (ZoomNum 0 or less) stays at level 0.
        SetZoomLevel(t->ZoomNum > 0 ? (ZoomLevel + 1) % (t->ZoomNum + 1) : 0);
        return;
    }
    // Without a type the level is cleared directly, so the refusals in SetZoomLevel do not apply.
    ZoomLevel = 0;
    RestartZoomBlend();
}

void cWeaponCtrl::CountShotPress() {
    if (m_owner && m_owner->GetControl().Button(sWalkCharControl::B_SHOT).Pressed())
        ++FireCounter;
}

void cWeaponCtrl::UpdateZoom(float dt) {
    CountShotPress();
    UpdateZoomBlend(dt);
}

void cWeaponCtrl::UpdateZoomBlend(float dt) {
    cWeaponType* t = GetCurrentType();
    float target = 1.0f;
    if (t && ZoomLevel != 0 && !bReloading) {
        // Looked up once per level and then kept. Scripts can write ZoomLevelFov too, and a
        // nonzero value takes the place of the type's factor until the next accepted level change.
        if (ZoomLevelFov == 0.0f)
            ZoomLevelFov = t->GetZoomFactor(ZoomLevel);
        target = ZoomLevelFov;
    }
    // At rest ZoomFactor is not recomputed, so a changed target shows only after the blend has
    // been restarted.
    if (ZoomProgress >= 1.0f)
        return;
    ZoomProgress += dt / ZoomTime();
    if (ZoomProgress < 0.0f)
        return;
    const bool capped = ZoomProgress >= 1.0f;
    if (capped)
        ZoomProgress = 1.0f;
    // Smoothing twice flattens both ends of the blend further: a progress of 0.25 becomes about
    // 0.156 and then about 0.066, while 0, 0.5 and 1 keep their values.
    const float g = Smooth(Smooth(ZoomProgress));
    ZoomFactor = (1.0f - g) * ZoomStart + g * target;
    // The reached factor becomes the start of the next blend, which then begins without a jump.
    if (capped)
        ZoomStart = ZoomFactor;
}

void cWeaponCtrl::ApplyZoomPulse(sWalkCharControl& control, float dt) {
    cWeaponType* t = GetCurrentType();
    // A negative TgtZoomPulse turns the sway off for a type, and crouching turns it off for the
    // character.
    if (!t || ZoomLevel == 0 || bReloading || t->TgtZoomPulse < 0.0f || (m_owner && m_owner->IsCrouched()))
        return;
    ZoomPulsePhase += WeaponConfig().ZoomPulseSpeed * dt;
    control.HRot += std::sin(ZoomPulsePhase) * t->TgtZoomPulse;
    // Scaling the phase by pi gives the vertical sway a frequency that is no simple multiple of
    // the horizontal one, so the combined path does not settle into a short loop.
    control.VRot += std::sin(ZoomPulsePhase * 3.14159265358979323846f) * t->TgtZoomPulse;
}

bool cWeaponCtrl::IsZoomed() {
    cWeaponType* t = GetCurrentType();
    // Level 1 counts as zoomed only once its blend has finished; higher levels count at once.
    return t && t->AimZoom && ZoomLevel != 0 && !bReloading && (ZoomProgress >= 1.0f || ZoomLevel != 1);
}

// Reloading --------------------------------------------------------------------------------

bool cWeaponCtrl::AutoReloadEnabled(const cWeaponType* type) {
    const int mode = WeaponConfig().AutoReload;
    // Mode 1 enables it just for types that prefer it, and higher modes for everything, even a
    // null type.
    return mode > 1 || (mode == 1 && type && type->bPreferredAutoReload);
}

bool cWeaponCtrl::CanReload(cWeaponSlot* slot) {
    if (cFPEntity* fp = GetActiveFP())
        if (cActionMove* a = fp->GetCurrentAction())
            if (std::strstr(a->GetName(), "Reload"))
                return false;
    cWeaponType* t = slot ? slot->GetType() : nullptr;
    // Both timers belong to the controller, not to a slot, so while either runs no slot can be
    // reloaded.
    if (!t || RechargeTime > 0.0f || SwitchTimer > 0.0f)
        return false;
    // The smaller of free room and supply: with a load of 30, 12 loaded and 10 in supply, min(18,
    // 10) is 10.
    return std::min(t->AmmoLoad - slot->AmmoLoaded, slot->GetAmmoSupply()) > 0;
}

void cWeaponCtrl::Reload() {
    cWeaponSlot* slot = GetCurrentSlot();
    cWeaponType* t = slot ? slot->GetType() : nullptr;
    if (!t || !m_owner || RechargeTime > 0.0f || SwitchTimer > 0.0f)
        return;
    cPy_Function& onReload = t->Handler(cWeaponType::H_ON_RELOAD);
    if (onReload.IsSet()) {
        onReload.PushString(m_owner->GetName());
        // A nonzero result means the script has dealt with the reload, so no ammunition, timer or
        // flag is touched here.
        if (onReload.Call(false) != 0)
            return;
    }
    // Read after the handler, which may have changed the counts.
    int* supply = slot->GetSupply();
    const int n = supply ? std::min(t->AmmoLoad - slot->AmmoLoaded, *supply) : 0;
    if (n < 1)
        return;
    float duration = 0.0f;
    if (cFPEntity* fp = GetActiveFP()) {
        // The animation has to start before any ammunition moves; if it is refused, the reload
        // leaves the counts unchanged.
        if (!fp->StartReload())
            return;
        duration = t->FPReloadTime > 0.0f ? t->FPReloadTime : fp->GetReloadTime();
    } else {
        cActionMove* current = CurrentAction();
        // An action marked ShelterAnm lends its own name as the prefix, so the reload matches that
        // pose rather than the owner's general one.
        const std::string prefix = current && current->ShelterAnm ? current->GetName() : m_owner->GetActionPrefix();
        const std::string name = prefix + "Reload" + slot->GetAnimSufix();
        if (!PlayAction(name.c_str(), false, &duration))
            return;
    }
    RechargeTime = duration;
    // The rounds are moved when the reload starts, not when it ends; RechargeTime covers the
    // animation.
    slot->AmmoLoaded += n;
    *supply -= n;
    slot->CheckOutOfAmmo();
    const bool wasReloading = bReloading;
    bReloading = true;
    // The blend restarts only on the change into reloading, so repeated reloads do not keep
    // resetting it, and a running aim lead-in is not disturbed.
    if (!wasReloading && ZoomProgress >= 0.0f)
        RestartZoomBlend();
}

void cWeaponCtrl::RequestReload() {
    if (WeaponConfig().AutoSelectAndReload) {
        if (IsSecondaryFirstPerson()) {
            Reload();
            ReloadSecondary();
            return;
        }
        if (IsPlayer()) {
            SelectReloadable();
            // If the selection has asked for another slot, the reload is left to
            // UpdatePendingReload once the switch is done.
            if (iSlot == iDesiredSlot)
                Reload();
            return;
        }
    }
    Reload();
    ReloadSecondary();
}

bool cWeaponCtrl::SelectReloadable() {
    if (CanReload(GetCurrentSlot()))
        return true;
    // A slot already being switched to comes before any other candidate, so the request does not
    // redirect the switch.
    if (iDesiredSlot != iSlot && IsValidSlot(iDesiredSlot) && CanReload(m_slots[size_t(iDesiredSlot)])) {
        bPendingReload = true;
        return true;
    }
    for (int i = 0; i < nSlots; ++i) {
        // Only the main and second weapon are candidates for an automatic switch.
        if (i == iSlot || i == iDesiredSlot || (i != idMainWeapon && i != idSecondWeapon))
            continue;
        if (CanReload(m_slots[size_t(i)])) {
            SetDesiredSlot(i);
            bPendingReload = true;
            return true;
        }
    }
    return false;
}

void cWeaponCtrl::UpdatePendingReload() {
    if (!bPendingReload || iSlot != iDesiredSlot || RechargeTime > 0.0f || SwitchTimer > 0.0f)
        return;
    if (cFPEntity* fp = GetActiveFP()) {
        cWeaponType* t = GetCurrentType();
        // In first person the slot can change before the visible weapon does, so the reload waits
        // until the shown weapon matches the type and the current action has priority 0.
        if (!t || std::strcmp(fp->GetShownWeapon(), t->GetText(t->Name)) != 0)
            return;
        if (cActionMove* a = fp->GetCurrentAction())
            if (a->PriorityLevel != 0)
                return;
    }
    // Cleared before the call, so the request is tried once and not repeated if Reload refuses.
    bPendingReload = false;
    Reload();
}

// Melee ------------------------------------------------------------------------------------

const char* cWeaponCtrl::GetPunchAnm() {
    cWeaponSlot* s = GetCurrentSlot();
    return s ? s->GetPunchAnm() : "";
}

bool cWeaponCtrl::MeleeWhenEmpty() {
    cWeaponSlot* slot = GetCurrentSlot();
    cWeaponType* t = slot ? slot->GetType() : nullptr;
    if (!t || !m_owner)
        return false;
    sWalkCharControl& c = m_owner->GetControl();
    if (!c.Button(sWalkCharControl::B_SHOT).now || slot->AmmoLoaded > 0 || slot->GetAmmoSupply() > 0)
        return false;
    if (IsSecondaryFirstPerson()) {
        cWeaponSlot* second = m_slots[size_t(idSecondWeapon)];
        // A loaded second weapon whose own button is down takes precedence over the blow.
        if (second->AmmoLoaded > 0 && c.SecondWeaponShoot.now)
            return false;
    }
    return DoMeleeAttack();
}

bool cWeaponCtrl::DoMeleeAttack() {
    cWeaponType* t = GetCurrentType();
    if (!t || !m_owner)
        return false;
    cFPEntity* fp = GetActiveFP();
    cActionMove* current = fp ? fp->GetCurrentAction() : CurrentAction();
    if (current && current->PriorityLevel > WeaponConfig().ShotPriority)
        return false;
    if (!fp && current && current->PlatformType)
        return false;
    if (RechargeTime > 0.0f)
        return false;
    // Set before the handler runs, because a script may call CheckMeleeTarget itself, and that
    // uses this time for the turn.
    MeleeTurnTime = t->MeleeTurnTime;
    cPy_Function& onMelee = t->Handler(cWeaponType::H_ON_MELEE);
    if (onMelee.IsSet()) {
        onMelee.PushString(m_owner->GetName());
        if (onMelee.Call(false) != 0)
            return true;
    }
    RawMeleeAttack();
    return true;
}

cEntity* cWeaponCtrl::RawMeleeAttack() {
    if (!m_owner)
        return nullptr;
    if (cFPEntity* fp = GetActiveFP()) {
        if (fp->StartMelee())
            RechargeTime = fp->GetMeleeTime();
    } else {
        float length = 0.0f;
        const std::string name = std::string(m_owner->GetActionPrefix()) + GetPunchAnm();
        if (PlayAction(name.c_str(), false, &length))
            RechargeTime = length;
    }
    // Turns toward the target but strikes nothing; the hit needs a separate CheckMeleeTarget call
    // with its second argument set, which scripts can make.
    return CheckMeleeTarget(true, false);
}

cEntity* cWeaponCtrl::CheckMeleeTarget(bool turn, bool hit) {
    if (!m_owner)
        return nullptr;
    sTgtData record;
    if (cWeaponType* t = GetCurrentType())
        record = t->MeleeTgtData;
    // The record is a copy, so forcing these two fields does not alter the weapon type's own data.
    record.mode = 1;
    record.pressed = true;
    float cosine = 0.0f, distance = 0.0f;
    cEntity* target = FindTargetEntity(m_owner, record, &cosine, &distance);
    if (turn && target && GetActiveFP()) {
        V3D point;
        target->GetPosition(&point);
        if (cEntity* body = NearestRagdollBody(target, point))
            body->GetPosition(&point);
        V3D from, angles;
        GetWeaponPosForView(&from);
        V3DToAngles(&angles, from - point);
        sWeaponCtrlHooks& hooks = WeaponCtrlHooks();
        // An unset turnFree hook counts as free, while an unset turnTo means no turn at all.
        if (hooks.turnTo && (!hooks.turnFree || hooks.turnFree(m_owner)))
            hooks.turnTo(m_owner, V3D(angles.x, angles.y, 0.0f), MeleeTurnTime, 3);
    }
    if (hit)
        DoMeleeHit(target);
    return target;
}

void cWeaponCtrl::DoMeleeHit(cEntity* target) {
    cWeaponType* t = GetCurrentType();
    if (!t || !m_owner)
        return;
    // Dropped first, so a blow that finds no body part does not leave the previous one visible as
    // oLastMeleeBodyPiece.
    m_lastMeleeBodyPiece.Reset();
    cPy_Function& onHit = t->Handler(cWeaponType::H_ON_MELEE_HIT);
    V3D from;
    GetWeaponPosForView(&from);
    float range = t->MeleeTgtData.FarDist;
    V3D point;
    cEntity* struck = nullptr;
    if (target) {
        V3D aim, centre;
        target->GetAimPoint(&aim);
        target->GetPosition(&centre);
        cEntity* body = NearestRagdollBody(target, centre);
        if (body) {
            body->GetPosition(&aim);
            body->AttachRef(&m_lastMeleeBodyPiece);
        }
        V3D angles;
        V3DToAngles(&angles, from - aim);
        TraceWeaponWithEntities(m_owner, angles.x, angles.y, &range, &point, &struck);
        // Something else in the way ends the blow without a call. The ragdoll part counts as well
        // as the target, since the ray was aimed at that part.
        if (!struck || (struck != target && struck != body))
            return;
        if (!onHit.IsSet())
            return;
        onHit.PushObject(m_owner);
        onHit.PushInt(1);
        onHit.PushObject(target);
    } else {
        const V3D view = m_owner->GetViewAng();
        if (!TraceWeaponWithEntities(m_owner, view.x, view.y, &range, &point, &struck))
            return;
        if (!onHit.IsSet())
            return;
        onHit.PushObject(m_owner);
        if (!struck || !struck->IsHittable()) {
            // The handler gets six arguments in each case: owner, code, object and the three
            // coordinates. Code 0 has no object, so an integer 0 fills its place; 1 is the chosen
            // target, 2 another walking character and 3 any other hittable entity.
            onHit.PushInt(0);
            onHit.PushInt(0);
        } else {
            onHit.PushInt(struck->IsTypeHash(EntityType::WalkChar) ? 2 : 3);
            onHit.PushObject(struck);
        }
    }
    onHit.PushFloat(point.x);
    onHit.PushFloat(point.y);
    onHit.PushFloat(point.z);
    onHit.Call(false);
}

bool cWeaponCtrl::KeepsLockWhileZoomed() {
    const cWeaponType* type = GetCurrentType();
    return type && type->TgtInZoom;
}
