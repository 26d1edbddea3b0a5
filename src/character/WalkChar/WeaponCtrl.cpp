// The weapon controller's steps: switching, firing, shooting, shot
// animations, the secondary first-person weapon and the weapon position
// (see WeaponCtrl.h).
#include "character/WalkChar/WeaponCtrl.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Entities/FPEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Runs a character's weapons step by step: switching slots, firing, shot animations, a second
// first-person weapon and the point a shot leaves from. Update offers the step to UpdateSwitch,
// then to MeleeWhenEmpty, and calls Fire if neither claims it; RechargeTime, counted down there,
// holds back both the next shot and the stages of a switch. Fire filters the button through
// GetFireButtons, lets Shoot trace the rays and call the script handler, and spends a round if the
// result is 0. UpdateControl separately answers button changes with handlers, reloads and the end
// of a shot.
float LockDist() {
    double v = 5000.0;
    cGvar* g = FindGvar("CharLockDist");
    return g && g->AccessFloat("Value", &v, false) ? float(v) : 5000.0f;
}

int PadAcurateLock() {
    return WalkCharConfig().PadAcurateLock;
}

float Uniform() {
    return float(Rand() & 0x7FFF) / 32767.0f;
}

} // namespace

// The line mode belongs to the world, so it is switched on for this one trace and put back
// afterwards; later traces would otherwise inherit it. The owner must not be null.
bool TraceWeaponWithEntities(cEntity* owner, float yaw, float pitch, float* range, V3D* point, cEntity** hit) {
    cWorld* world = GetWorld();
    const bool kept = world && world->GetWeaponLineMode();
    if (world)
        world->SetWeaponLineMode(true);
    const bool found = owner->TraceWeaponLine(yaw, pitch, range, point, hit, 0xF11);
    if (world)
        world->SetWeaponLineMode(kept);
    return found;
}

sWeaponCtrlHooks& WeaponCtrlHooks() {
    static sWeaponCtrlHooks hooks;
    return hooks;
}

cWeaponCtrl::cWeaponCtrl(cWalkCharEntity* owner) : m_owner(owner) {
    RegisterWeaponNatives();
}

cWeaponCtrl::~cWeaponCtrl() {
    for (cWeaponSlot* s : m_slots)
        delete s;
}

// What the slots ask ----------------------------------------------------------------------

cWeaponType* cWeaponCtrl::FindWeaponType(int index) const {
    cWorld* world = GetWorld();
    return world ? world->GetWeaponType(index) : nullptr;
}

// The pointer leads into m_ammo and lasts until SetNumSlots rebuilds that array. A kind out of
// range gives null.
int* cWeaponCtrl::GetAmmoCount(int kind) {
    return kind >= 0 && kind < int(m_ammo.size()) ? &m_ammo[size_t(kind)] : nullptr;
}

cBaseScriptType* cWeaponCtrl::GetSlotOwnerObject() const {
    return m_owner;
}

bool cWeaponCtrl::IsSlotOwnerFirstPlayer() const {
    return m_owner && m_owner->GetPlayerIndex() == 0;
}

bool cWeaponCtrl::IsPlayer() const {
    return m_owner && m_owner->GetPlayerIndex() >= 0;
}

// Actions ---------------------------------------------------------------------------------

cActionMove* cWeaponCtrl::FindAction(const char* name) const {
    const cActClass* c = m_owner ? m_owner->GetActClass() : nullptr;
    return c ? c->FindAction(name) : nullptr;
}

cActionMove* cWeaponCtrl::CurrentAction() const {
    cActCtrl* ctrl = m_owner ? m_owner->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return channel ? channel->action : nullptr;
}

// Starts the named action; false when it is missing or does not start.
bool cWeaponCtrl::PlayAction(const char* name, bool force, float* length) {
    cActionMove* a = FindAction(name);
    cActCtrl* ctrl = m_owner ? m_owner->GetActCtrl() : nullptr;
    if (!a || !ctrl || !ctrl->PlayActionPtr(a, force, 1.0f))
        return false;
    if (length)
        *length = a->AnmTotalTime > 0.0f ? a->AnmTotalTime : 0.0f;
    return true;
}

cFPEntity* cWeaponCtrl::GetActiveFP() const {
    cEntity* e = m_owner ? m_owner->FPSEntity.Get() : nullptr;
    if (!e || !e->IsTypeHash(FPEntityTypeHash()) || !e->IsActive())
        return nullptr;
    return static_cast<cFPEntity*>(e);
}

// Slots -----------------------------------------------------------------------------------

void cWeaponCtrl::SetNumSlots(int count) {
    // Everything starts over: slot pointers and ammo counters handed out earlier become invalid,
    // the counts return to 0 and slot 0 is current. A negative count gives no slots.
    for (cWeaponSlot* s : m_slots)
        delete s;
    m_slots.clear();
    nSlots = count > 0 ? count : 0;
    iSlot = iDesiredSlot = 0;
    for (int i = 0; i < nSlots; ++i)
        m_slots.push_back(new cWeaponSlot(this));
    cWorld* world = GetWorld();
    m_ammo.assign(size_t(world ? world->GetWeaponTypeCount() : 0), 0);
}

cWeaponSlot* cWeaponCtrl::GetSlot(int index) {
    if (!IsValidSlot(index)) {
        DebugPrintf("cWeaponCtrl::GetSlot(%i) in entity '%s'\n", index, m_owner ? m_owner->GetName() : "");
        return nullptr;
    }
    return m_slots[size_t(index)];
}

cWeaponType* cWeaponCtrl::GetCurrentType() {
    cWeaponSlot* s = GetCurrentSlot();
    return s ? s->GetType() : nullptr;
}

const char* cWeaponCtrl::GetActionPrefix() {
    cWeaponType* t = GetCurrentType();
    return t ? t->GetText(t->AnmSufix) : "";
}

int cWeaponCtrl::GetSlotAmmoSupply(int index) {
    cWeaponSlot* s = GetSlot(index);
    return s ? s->GetAmmoSupply() : 0;
}

int cWeaponCtrl::GetAmmo(int kind) {
    const int* c = GetAmmoCount(kind);
    return c ? *c : 0;
}

void cWeaponCtrl::SetAmmo(int kind, int count) {
    int* c = GetAmmoCount(kind);
    if (!c)
        return;
    *c = count;
    for (cWeaponSlot* s : m_slots)
        s->CheckOutOfAmmo();
}

void cWeaponCtrl::RestartZoomBlend() {
    ZoomStart = ZoomFactor;
    ZoomProgress = 0.0f;
    ZoomPulsePhase = 0.0f;
}

void cWeaponCtrl::ZoomOutOnSwitch() {
    cWeaponType* t = GetCurrentType();
    if (t && t->bSwitchZoomOut && !bReloading && ZoomProgress >= 0.0f) {
        ZoomLevel = 0;
        RestartZoomBlend();
    }
}

// Records the wish; the slot itself changes later, when UpdateSwitch has been through the hide
// stage. The index is checked at that point and not here.
void cWeaponCtrl::SetDesiredSlot(int index) {
    iDesiredSlot = index;
    bHideRequest = true;
    ZoomOutOnSwitch();
}

// Takes effect at once, without the hide and show stages. A confirm left on the newly chosen slot
// is cleared, so an old one cannot release a shot after the change.
void cWeaponCtrl::SetSlot(int index) {
    const bool changed = index != iSlot;
    iSlot = iDesiredSlot = index;
    if (changed)
        if (cWeaponSlot* s = GetCurrentSlot())
            s->bShotConfirm = false;
    ZoomOutOnSwitch();
}

// Counts from iDesiredSlot, so two calls during one switch move two slots on. With three slots, 2
// is followed by 0.
void cWeaponCtrl::NextSlot() {
    if (nSlots > 0)
        SetDesiredSlot((iDesiredSlot + 1) % nSlots);
}

// Looks at the second weapon's slot whichever slot is current. True also guarantees that this slot
// and its type exist, which UpdateSecondary relies on.
bool cWeaponCtrl::IsSecondaryFirstPerson() {
    cWeaponSlot* s = IsValidSlot(idSecondWeapon) ? m_slots[size_t(idSecondWeapon)] : nullptr;
    cWeaponType* t = s ? s->GetType() : nullptr;
    return t && t->bFPSecondary;
}

// Per-step update --------------------------------------------------------------------------

void cWeaponCtrl::Update(float dt) {
    if (!UpdateSwitch(dt) && !MeleeWhenEmpty())
        Fire();
    // This comes after Fire, so the firing step already counts: a recharge of 0.10 with a dt of
    // 0.02 leaves this step as 0.08.
    RechargeTime -= dt;
    if (RechargeTime <= 0.0f) {
        RechargeTime = 0.0f;
        if (bReloading) {
            // The flag goes down before the zoom is set again, because zoom effects such as the
            // scaled side offset are suspended while it is up.
            bReloading = false;
            if (ZoomLevel != 0)
                SetZoomLevel(ZoomLevel);
        }
    }
    if (m_owner) {
        sCtrlButton& reload = m_owner->GetControl().Button(sWalkCharControl::B_RELOAD);
        cWeaponType* t = GetCurrentType();
        if (t && reload.now != reload.prev) {
            cPy_Function& f = t->Handler(reload.now ? cWeaponType::H_RELOAD_PRESS : cWeaponType::H_RELOAD_RELEASE);
            if (f.IsSet())
                f.Call(false);
        }
    }
    if (cWeaponSlot* s = GetCurrentSlot())
        s->UpdateDrift(dt);
    UpdateSecondary();
}

// The raw pair gives the button itself; the other pair gives what counts as firing once life and
// shoot mode are applied. This is more than a query: in burst mode a fresh press resets
// BurstCounter.
void cWeaponCtrl::GetFireButtons(bool* now, bool* prev, bool* rawNow, bool* rawPrev) {
    *now = *prev = *rawNow = *rawPrev = false;
    if (!m_owner)
        return;
    sWalkCharControl& c = m_owner->GetControl();
    const sCtrlButton& b = IsSecondaryFirstPerson() && IsPlayer() ? c.MainWeaponShoot : c.Button(sWalkCharControl::B_SHOT);
    *now = *rawNow = b.now != 0;
    *prev = *rawPrev = b.prev != 0;
    // A dead owner cannot fire. The previous state survives while the button is still down, so
    // UpdateControl can end a running shot; letting go after death ends nothing more.
    if (m_owner->GetLife() <= 0) {
        *now = false;
        if (!b.now)
            *prev = false;
    }
    cWeaponSlot* slot = GetCurrentSlot();
    cWeaponType* t = slot ? slot->GetType() : nullptr;
    if (!t)
        return;
    // Mode 0 fires on the first step of a press, mode 1 until BurstCounter reaches BurstNumber,
    // and mode 2 for as long as the button is held. With a BurstNumber of 3, three counted shots
    // make the button read as up until it is pressed anew.
    switch (slot->ShootMode) {
    case 0:
        if (*now && *prev)
            *now = false;
        break;
    case 1:
        if (*rawNow && !*rawPrev)
            BurstCounter = 0;
        if (*now && BurstCounter >= t->BurstNumber)
            *now = false;
        break;
    case 2:
        break;
    default:
        DebugPrintf("Shoot Mode not supported %d\n", slot->ShootMode);
        break;
    }
}

void cWeaponCtrl::UpdateControl() {
    if (!m_owner)
        return;
    bool now, prev, rawNow, rawPrev;
    GetFireButtons(&now, &prev, &rawNow, &rawPrev);
    sWalkCharControl& c = m_owner->GetControl();
    cWeaponSlot* slot = GetCurrentSlot();
    cWeaponType* t = slot ? slot->GetType() : nullptr;
    if (t) {
        if (rawNow != rawPrev) {
            cPy_Function& f = t->Handler(rawNow ? cWeaponType::H_SHOT_PRESS : cWeaponType::H_SHOT_RELEASE);
            if (f.IsSet()) {
                f.PushString(m_owner->GetName());
                f.Call(false);
            }
            if (rawNow && IsPlayer() && slot->AmmoLoaded < 1)
                Reload();
        } else if (IsPlayer()) {
            if (AutoReloadEnabled(t) && slot->AmmoLoaded < 1 && t->AmmoLoad > 0) {
                Reload();
            } else {
                // The current weapon is not due for an automatic reload, so the other one is
                // examined. If that is empty, has supply and reloads automatically, and no fire
                // button is down, a switch to it is requested; once it is current, the branch
                // above can load it. UpdateSwitch picks the request up.
                const bool mainCurrent = iSlot == idMainWeapon;
                const int other = mainCurrent ? idSecondWeapon : idMainWeapon;
                cWeaponSlot* o = IsValidSlot(other) ? m_slots[size_t(other)] : nullptr;
                cWeaponType* ot = o ? o->GetType() : nullptr;
                if (o && other != iDesiredSlot && ot && AutoReloadEnabled(ot) && o->AmmoLoaded < 1 &&
                    ot->AmmoLoad > 0 && o->GetAmmoSupply() > 0 && !c.Button(sWalkCharControl::B_SHOT).now &&
                    !c.MainWeaponShoot.now && !c.SecondWeaponShoot.now) {
                    c.SwitchToSecond = mainCurrent;
                    c.SwitchToMain = !mainCurrent;
                }
            }
        }
        UpdatePendingReload();
        if ((rawNow || rawNow != rawPrev) && WeaponCtrlHooks().ammoNotice)
            WeaponCtrlHooks().ammoNotice(m_owner, rawNow);
    } else if (const cActClass* ac = m_owner->GetActClass()) {
        // Without a weapon type the class supplies the handlers, and they get the owner object
        // instead of its name.
        const sCtrlButton& shot = c.Button(sWalkCharControl::B_SHOT);
        cPy_Function* f = shot.now && !shot.prev   ? const_cast<cPy_Function*>(&ac->ShotPress)
                          : !shot.now && shot.prev ? const_cast<cPy_Function*>(&ac->ShotRelease)
                                                   : nullptr;
        if (f && f->IsSet()) {
            f->PushObject(m_owner);
            f->Call(false);
        }
    }
    // These are the filtered values, so the end can come with the button still held: in mode 0 the
    // second held step has now false and prev true.
    if (!now && prev) {
        if (cFPEntity* fp = GetActiveFP())
            fp->ShotEnd();
        else
            PlayShotEnd();
    }
}

// Firing -----------------------------------------------------------------------------------

void cWeaponCtrl::Fire() {
    if (!m_owner)
        return;
    cWeaponSlot* slot = GetCurrentSlot();
    if (!slot)
        return;
    cWeaponType* t = slot->GetType();
    // An empty magazine stops a typed weapon alone; a slot without a type fires through the OnShot
    // of the class and is not held back here.
    if (t && slot->AmmoLoaded < 1)
        return;
    cActionMove* current = CurrentAction();
    if (current && current->PlatformType)
        return;
    bool now, prev, rawNow, rawPrev;
    GetFireButtons(&now, &prev, &rawNow, &rawPrev);
    if (!now)
        return;
    cFPEntity* fp = GetActiveFP();
    cActionMove* fpAction = fp ? fp->GetCurrentAction() : nullptr;
    cActionFP* fpData = fpAction ? fpAction->GetActFP() : nullptr;
    if (fpData && !fpData->bCanShot)
        return;
    const cActClass* ac = m_owner->GetActClass();
    cPy_Function* handler = t ? &t->Handler(cWeaponType::H_ON_SHOT)
                              : ac ? const_cast<cPy_Function*>(&ac->OnShot) : nullptr;
    if (!handler || !handler->IsSet() || RechargeTime > 0.0f)
        return;
    bool wait = false;
    if (t) {
        // Where confirmation is asked for, this pass starts the animation and fires no ray; a
        // later pass shoots once bShotConfirm has been set. The flag is cleared below in either
        // case, so one confirm allows one shot.
        const bool asks = fp ? (t->bFPShotOnConfirm || (fpData && fpData->bShotOnConfirm)) : t->bShotOnConfirm;
        wait = asks && !slot->bShotConfirm;
    }
    slot->bShotConfirm = false;
    int result = 0;
    // An accurate type sends the first shot of a press straight, while prev is still false. Held
    // fire spreads.
    if (!wait)
        result = Shoot(slot, !(t && t->bAccurateType && !prev));
    float length = 0.0f;
    if (fp)
        fp->Shot(wait);
    else
        length = PlayShotAnim();
    if (!wait && result == 0) {
        --slot->AmmoLoaded;
        ++BurstCounter;
        // The slot's own rate wins unless it is negative, so 0 is a real rate. With
        // ReduceShotRateInAI on, owners other than player 0 have it scaled: 0.2 with an AIRateMult
        // of 2 becomes 0.4.
        RechargeTime = slot->ShotRate >= 0.0f ? slot->ShotRate : t ? t->ShotRate : 0.0f;
        if (t && m_owner->GetPlayerIndex() != 0 && WeaponConfig().ReduceShotRateInAI)
            RechargeTime *= t->AIRateMult;
        if (t && WeaponCtrlHooks().shotKick)
            WeaponCtrlHooks().shotKick(m_owner, t->BackMove, t->BackMoveFactor);
        if (!fp) {
            // In third person the animation's length replaces the rate worked out above, scaling
            // included: a rate of 0.2 with an animation of 0.5 waits 0.5.
            if (length > 0.0f) {
                RechargeTime = length;
            } else if (cActionMove* extra = m_owner->GetExtraWalkAction()) {
                cActCtrl* ctrl = m_owner->GetActCtrl();
                if (ctrl && ctrl->IsPlayingActionPtr(extra))
                    m_owner->ExtraWalkAction = nullptr;
            }
        }
    }
    if (t && WeaponConfig().InfiniteAmmo && IsPlayer())
        slot->AmmoLoaded = t->AmmoLoad;
}

// The handler results of all rays are joined by OR, so one nonzero answer makes the callers keep
// the round and, in Fire, skip the recharge. A shot with no rays or no range returns 0 as well.
int cWeaponCtrl::Shoot(cWeaponSlot* slot, bool dispersed) {
    if (!slot || !m_owner)
        return 0;
    cWeaponType* t = slot->GetType();
    const int rays = slot->nShots > 0 ? slot->nShots : t ? t->nShots : 0;
    if (rays <= 0)
        return 0;
    const cActClass* ac = m_owner->GetActClass();
    cPy_Function* handler = t ? &t->Handler(cWeaponType::H_ON_SHOT)
                              : ac ? const_cast<cPy_Function*>(&ac->OnShot) : nullptr;
    const bool player = IsPlayer();
    sWalkCharControl& c = m_owner->GetControl();
    const float range = t ? t->ShotDist : LockDist();
    // The negated comparison also refuses NaN, which a plain test for 0 or less would let through.
    if (!(range > 0.0f) || !std::isfinite(range))
        return 0; // a shot of no length fires no ray
    // Every ray of a shot aims from the same view angles over the same range,
    // so the aim is traced once.
    V3D view = PadAcurateLock() ? c.GetLockAimAngles(m_owner) : V3D();
    if (!player)
        view = view + slot->GetDrift();
    V3D aim = m_owner->TraceLine(V3D(view.x, view.y, 0.0f), range, nullptr);
    aim.z = view.z;
    int result = 0;
    for (int i = 0; i < rays; ++i) {
        V3D angles = aim;
        if (dispersed || i > 0) {
            // A negative dispersion means not set: the AI value is tried first for owners who are
            // not players, then the slot's, then the type's. The offset lies evenly between -d and
            // d: with d = 2, a Uniform of 0.75 gives -2 + 3 = 1. Second and later rays spread even
            // in an accurate shot.
            float d = slot->AIDispersion >= 0.0f && !player ? slot->AIDispersion
                      : slot->Dispersion >= 0.0f            ? slot->Dispersion
                      : t                                   ? t->Dispersion
                                                            : 0.0f;
            angles.x += -d + 2.0f * d * Uniform();
            angles.y += -d + 2.0f * d * Uniform();
        }
        V3D hitPoint;
        cEntity* hit = nullptr;
        float traced = range;
        TraceWeaponWithEntities(m_owner, angles.x, angles.y, &traced, &hitPoint, &hit);
        if (t && t->affectCloth) {
            cWorld* world = GetWorld();
            if (cPhysicsScene* scene = world ? world->GetPhysicsScene() : nullptr) {
                V3D from, dir;
                GetWeaponPosForView(&from);
                V3DRotateEuler(&dir, V3D(0.0f, 0.0f, -range), angles);
                scene->CheckSegmentAgainstCloths(from, dir.Normalized());
            }
        }
        // A ragdoll's body stands for its owner, so the handler receives the owner's name. If the
        // entity then proves not hittable, the handler still runs, with an empty name and the
        // traced point.
        if (hit && hit->IsTypeHash(EntityType::PxBodyPhysics)) {
            if (cEntity* owner = FindRagdollOwner(hit))
                hit = owner;
        }
        if (hit && !hit->IsHittable())
            hit = nullptr;
        if (handler && handler->IsSet()) {
            // UpdateSecondary can shoot a slot that is not current. During the call iSlot points
            // at the firing slot, so that a handler working with the current weapon finds that
            // one; afterwards it is put back.
            const int saved = iSlot;
            for (int k = 0; k < nSlots; ++k)
                if (m_slots[size_t(k)] == slot)
                    iSlot = k;
            handler->PushString(m_owner->GetName());
            handler->PushString(hit ? hit->GetName() : "");
            handler->PushFloat(hitPoint.x);
            handler->PushFloat(hitPoint.y);
            handler->PushFloat(hitPoint.z);
            handler->PushInt(i);
            result |= handler->Call(false);
            iSlot = saved;
        }
    }
    return result;
}

// Returns the time Fire should wait, or 0 if the weapon's rate is to stand. A looping shot has
// named stages: with prefix "Gun" and suffix "2", "GunShot2Init" leads into "GunShot2", but from
// "GunShot2Relax" or "GunReload2" the loop starts directly. Nothing plays while the owner walks or
// is in a corner view.
float cWeaponCtrl::PlayShotAnim() {
    cWeaponSlot* slot = GetCurrentSlot();
    if (!m_owner || !slot || m_owner->isWalking || m_owner->GetControl().CornerView != 0)
        return 0.0f;
    const std::string base = std::string(m_owner->GetActionPrefix()) + "Shot" + slot->GetAnimSufix();
    cActionMove* shot = FindAction(base.c_str());
    if (!shot)
        return 0.0f;
    float length = 0.0f;
    if (!shot->isLoop)
        return PlayAction(base.c_str(), false, &length) ? length : 0.0f;
    cActionMove* current = CurrentAction();
    if (current == shot)
        return 0.0f;
    const std::string relax = base + "Relax";
    const std::string reload = std::string(m_owner->GetActionPrefix()) + "Reload" + slot->GetAnimSufix();
    if (current && (relax == current->GetName() || reload == current->GetName()))
        return PlayAction(base.c_str(), false, &length) ? length : 0.0f;
    const std::string init = base + "Init";
    cActionMove* initAction = FindAction(init.c_str());
    if (initAction && current == initAction)
        return initAction->AnmTotalTime > 0.0f ? initAction->AnmTotalTime : 0.0f;
    if (PlayAction(init.c_str(), false, &length))
        return length;
    PlayAction(base.c_str(), false, nullptr);
    return 0.0f;
}

// A shot that does not loop is left to finish by itself. For a looping one the "End" stage follows
// only while the loop or its Init is playing, so an unrelated action is not interrupted.
void cWeaponCtrl::PlayShotEnd() {
    cWeaponSlot* slot = GetCurrentSlot();
    if (!m_owner || !slot)
        return;
    const std::string base = std::string(m_owner->GetActionPrefix()) + "Shot" + slot->GetAnimSufix();
    cActionMove* shot = FindAction(base.c_str());
    if (!shot || !shot->isLoop)
        return;
    cActionMove* current = CurrentAction();
    cActionMove* init = FindAction((base + "Init").c_str());
    if (current && (current == shot || current == init))
        PlayAction((base + "End").c_str(), false, nullptr);
}

void cWeaponCtrl::UpdateSecondary() {
    if (!IsSecondaryFirstPerson() || !m_owner)
        return;
    cWeaponSlot* s = m_slots[size_t(idSecondWeapon)];
    cWeaponType* t = s->GetType();
    // The confirm flag has two uses on this slot: with rounds loaded it fires a shot, with none it
    // asks for a reload. Firing the last round leaves it set, so the reload test below can act in
    // the same step.
    if (s->bShotConfirm && s->AmmoLoaded > 0) {
        if (Shoot(s, false) == 0) {
            --s->AmmoLoaded;
            ++BurstCounter;
        }
        s->bShotConfirm = s->AmmoLoaded <= 0;
    }
    if (s->bShotConfirm && s->AmmoLoaded <= 0 &&
        (AutoReloadEnabled(t) || m_owner->GetControl().SecondWeaponShoot.Pressed()))
        ReloadSecondary();
    if (WeaponConfig().InfiniteAmmo && IsPlayer())
        s->AmmoLoaded = t->AmmoLoad;
}

void cWeaponCtrl::ReloadSecondary() {
    cWeaponSlot* s = IsValidSlot(idSecondWeapon) ? m_slots[size_t(idSecondWeapon)] : nullptr;
    cWeaponType* t = s ? s->GetType() : nullptr;
    int* supply = s ? s->GetSupply() : nullptr;
    if (!t || !supply)
        return;
    // With a supply of 5, an AmmoLoad of 8 and 2 loaded, 6 are missing and 5 are moved, which
    // leaves 7 loaded and no supply. A full magazine or an empty supply moves nothing.
    const int n = std::min(*supply, t->AmmoLoad - s->AmmoLoaded);
    if (n <= 0)
        return;
    s->AmmoLoaded += n;
    *supply -= n;
    s->bShotConfirm = false;
    s->CheckOutOfAmmo();
    if (cFPEntity* fp = GetActiveFP())
        fp->OnSecondaryReload();
}

// Switching --------------------------------------------------------------------------------

void cWeaponCtrl::StartSwitchStep(bool show) {
    // The type is that of the current slot, so the hide step has to run before SetSlot and the
    // show step after it.
    cWeaponType* t = GetCurrentType();
    if (t && t->InstantChange) {
        // The value must be above 0: UpdateSwitch takes a timer of 0 as no switch running and
        // would not get to SetSlot.
        SwitchTimer = 0.001f;
        if (show && m_owner)
            m_owner->RefreshWeapon();
        return;
    }
    const std::string name = std::string(t ? t->GetText(t->AnmSufix) : "") + (show ? "ShowWeapon" : "HideWeapon");
    float length = 0.0f;
    if (FindAction(name.c_str())) {
        cActionMove* a = FindAction(name.c_str());
        SwitchTimer = a->AnmTotalTime > 0.0f ? a->AnmTotalTime : 0.0f;
        PlayAction(name.c_str(), true, &length);
    }
    if (show && m_owner)
        m_owner->RefreshWeapon();
    if (cFPEntity* fp = GetActiveFP()) {
        if (show)
            fp->ShowWeapon();
        else
            fp->HideWeapon();
    }
}

// True means the switch has claimed this step. Between two instant types, with a dt of 0.02 and no
// recharge, the first step hides and sets the timer to 0.001, the second runs it out, changes slot
// and shows, the third runs it out again and the fourth returns false.
bool cWeaponCtrl::UpdateSwitch(float dt) {
    sWalkCharControl* c = m_owner ? &m_owner->GetControl() : nullptr;
    if (c && !IsSecondaryFirstPerson()) {
        const int wanted = c->SwitchToMain ? idMainWeapon : c->SwitchToSecond ? idSecondWeapon : -1;
        // The request flags stay up until the switch is over, so a wish equal to iDesiredSlot must
        // not start it again.
        if (wanted >= 0 && wanted != iDesiredSlot)
            SetDesiredSlot(wanted);
    }
    if (bHideRequest) {
        // Update goes on counting RechargeTime down while this returns true, so the wait comes to
        // an end.
        if (RechargeTime > 0.0f)
            return true;
        bHideRequest = false;
        StartSwitchStep(false);
        return true;
    }
    if (SwitchTimer <= 0.0f) {
        if (c)
            c->SwitchToMain = c->SwitchToSecond = false;
        return false;
    }
    if (RechargeTime > 0.0f)
        return true;
    SwitchTimer -= dt;
    if (SwitchTimer > 0.0f)
        return true;
    SwitchTimer = 0.0f;
    // With equal slots there is nothing left to change, which is also how the show stage ends.
    if (iDesiredSlot == iSlot)
        return true;
    if (!IsValidSlot(iDesiredSlot)) {
        // Called for the message it prints; the result is not needed.
        GetSlot(iDesiredSlot);
        iDesiredSlot = iSlot;
        return true;
    }
    SetSlot(iDesiredSlot);
    StartSwitchStep(true);
    return true;
}

// Weapon position --------------------------------------------------------------------------

V3D cWeaponCtrl::GetSideViewOffset() {
    const cActClass* c = m_owner ? m_owner->GetActClass() : nullptr;
    V3D offset = c ? c->CenterAim : V3D();
    cWeaponType* t = GetCurrentType();
    if (t && ZoomLevel != 0 && !bReloading)
        offset.x *= t->ExtraSideViewInZoom;
    return offset;
}

void cWeaponCtrl::GetWeaponPos(V3D* out, int cornerView, bool crouched) {
    if (!m_owner) {
        *out = V3D();
        return;
    }
    const cActClass* c = m_owner->GetActClass();
    V3D offset;
    // The class holds the offset for one side, and the other side is its mirror image in x.
    // Straight ahead uses the height alone.
    if (cornerView == -1) {
        offset = GetSideViewOffset();
        offset.x = -offset.x;
    } else if (cornerView == 1) {
        offset = GetSideViewOffset();
    } else if (cornerView == 0) {
        offset = V3D(0.0f, c ? c->CenterAim.y : 0.0f, 0.0f);
    } else {
        DebugPrintf("ERROR cWeaponCtrl::GetWeaponPos - Valor cornerView erroneo:");
    }
    V3D base;
    m_owner->GetPosition(&base);
    const bool ownerCrouched = m_owner->IsCrouched();
    // The owner's position belongs to its present stance, so asking for the other stance shifts
    // the height: with a DispCrouch of 40, a crouched owner at y 100 gives 140 for standing.
    if (crouched != ownerCrouched && c)
        base.y += ownerCrouched ? c->DispCrouch : -c->DispCrouch;
    V3D rotated;
    // The offset is turned by the view before it is added, so sideways stays sideways to where the
    // owner looks.
    V3DRotateEuler(&rotated, offset, m_owner->GetViewAng());
    *out = base + rotated;
}

void cWeaponCtrl::GetWeaponPosForView(V3D* out) {
    if (!m_owner) {
        *out = V3D();
        return;
    }
    GetWeaponPos(out, m_owner->GetControl().CornerView, m_owner->IsCrouched());
}

