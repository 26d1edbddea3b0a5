#include "Entities/FPEntity.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
sFPPlayerHooks g_hooks;
const float kPi = 3.14159265358979f;

// Prefix and name must fit the 255 characters an action name may have.
bool ComposeName(char (&out)[256], const char* prefix, const char* name) {
    const size_t a = std::strlen(prefix), b = std::strlen(name);
    if (a + b > 255)
        return false;
    std::memcpy(out, prefix, a);
    std::memcpy(out + a, name, b + 1);
    return true;
}

bool Contains(const char* text, const char* part) { return text && part && std::strstr(text, part); }

const char* NameOf(const cActionMove* a) { return a ? a->GetName() : ""; }
} // namespace

void SetFPPlayerHooks(const sFPPlayerHooks& hooks) { g_hooks = hooks; }

sFPEntityConfig& FPEntityConfig() {
    static sFPEntityConfig cfg;
    return cfg;
}

float FPFlashlightIntensity(const sFPEntityConfig& c) {
    const float full = c.FPSFlashLightIntens + c.FPSFlashLightFlashI;
    if (c.FPSFlashLightTimeOn < c.FPSFlashLightTimeFlash && c.FPSFlashLightTimeFlash > 0.0f) {
        const float q = 1.0f - (c.FPSFlashLightTimeFlash - c.FPSFlashLightTimeOn) / c.FPSFlashLightTimeFlash;
        const float s = 1.0f - q * q * (2.0f - q);
        return (RandRange(0.0f, s / 3.0f) + 1.0f - s) * full;
    }
    return c.FPSFlashLightIntens + RandRange(0.0f, c.FPSFlashLightFlashI);
}

float FPCameraWeightStep(float weight, bool on, float step, float interval) {
    // An interval of 0 (or less) switches at once rather than dividing by it.
    if (!(interval > 0.0f))
        return on ? 1.0f : 0.0f;
    const float rate = step / interval;
    return std::clamp(on ? weight + rate : weight - rate, 0.0f, 1.0f);
}

cFPEntity::cFPEntity(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
    SetUpdateWhenInactive();
    GetSlotController().Reset(1.0f / 60.0f);
}

cFPEntity::~cFPEntity() = default;

bool cFPEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FP")) || cWithLifeEntity::IsTypeName(typeName);
}

bool cFPEntity::AccessInt(const char* name, int* value, bool set) {
    if (!std::strcmp(name, "id")) {
        if (!set) {
            *value = playerIndex;
        } else if (*value < 0 || *value > 3) {
            // The hands then follow no player rather than an unknown slot.
            DebugPrintf("FP %s: player index %d refused (0..3)\n", GetName(), *value);
            playerIndex = -1;
        } else {
            playerIndex = *value;
        }
        return true;
    }
    return cWithLifeEntity::AccessInt(name, value, set);
}

cEntity* cFPEntity::GetPlayerEntity() const {
    if (playerIndex < 0 || playerIndex > 3)
        return nullptr;
    cWorld* world = GetWorld();
    return world ? world->GetPlayer(playerIndex) : nullptr;
}

bool cFPEntity::ReadPlayer(sFPPlayerState* out) const {
    *out = sFPPlayerState();
    cEntity* player = GetPlayerEntity();
    return player && g_hooks.read && g_hooks.read(player, out);
}

void cFPEntity::CountDownFlashlight() {
    cWorld* world = GetWorld();
    if (world)
        FPEntityConfig().FPSFlashLightTimeOn -= world->GetTimer().GetDelta();
}

void cFPEntity::Update() {
    CountDownFlashlight();
    SyncWithPlayer();
    cWithLifeEntity::Update();
    const float L = GetSlotController().GetCurrentPeriod();
    const float f = L > 0.0f ? GetSlotController().GetCountdown() / L : 0.0f;
    m_drawSway = m_sway + (m_prevSway - m_sway) * f;
    m_drawWallOffset = m_wallOffset + (m_prevWallOffset - m_wallOffset) * f;
}

void cFPEntity::UpdateInactive() {
    SyncWithPlayer();
    cWithLifeEntity::UpdateInactive();
}

void cFPEntity::SyncWithPlayer() {
    sFPPlayerState p;
    const bool exists = ReadPlayer(&p);
    // A player without a weapon controller never matches the hands.
    const bool match = exists && p.firstPerson && p.hasWeaponCtrl && p.hasWeaponType &&
                       p.fpName == GetActClassName();
    cEntity* player = GetPlayerEntity();
    if (match) {
        GetModel().EnableLight(0, FPEntityConfig().FPSFlashLightTimeOn > 0.0f);
        if (!IsActive())
            SetActive(true);
        if (player)
            ProcessAfter(player);
        return;
    }
    if (exists && p.hasCamera) {
        m_handsPos = p.viewPos;
        m_handsAng = V3D(-p.viewAng.x, p.viewAng.y + kPi, 0.0f);
        PlayPtr(FindActionByName("Relax"), true);
    } else {
        m_handsPos = m_handsAng = V3D(0, 0, 0);
    }
    m_sway = m_prevSway = m_drawSway = V3D(0, 0, 0);
    GetModel().EnableLight(0, false);
    if (IsActive())
        SetActive(false);
    if (player)
        ProcessAfter(player);
}

void cFPEntity::UpdateTimers(float L) {
    sFPPlayerState p;
    if (!ReadPlayer(&p))
        return;
    m_prevWallOffset = m_wallOffset;
    m_prevSway = m_sway;

    const sFPEntityConfig& c = FPEntityConfig();
    const V3D target(-c.FPSAngLimit * p.VRot, -c.FPSAngLimit * p.HRot, 0.0f);
    m_sway = m_sway * (1.0f - c.FPSAngSpeed) + target * c.FPSAngSpeed;
    const float len = std::sqrt(m_sway.x * m_sway.x + m_sway.y * m_sway.y + m_sway.z * m_sway.z);
    if (len > c.FPSAngLimit && len > 0.0f)
        m_sway = m_sway * (c.FPSAngLimit / len);

    float d = 0.0f;
    V3D hit;
    const cActClass* cls = GetActClass();
    if (m_testWall >= 0.0f) {
        m_wallHit = true;
        d = m_testWall;
    } else {
        const V3D k = cls ? cls->CenterMove : V3D(0, 0, 0);
        V3D r, rb;
        V3DRotateEuler(&r, k, m_handsAng);
        V3DRotateEuler(&rb, V3D(k.x, k.y, 0.0f), m_handsAng);
        const V3D tip = m_handsPos + r, base = m_handsPos + rb;
        m_wallHit = WorldLine3DPhysicsTest(base, tip, &hit, nullptr, false, 6u);
        if (m_wallHit) {
            const V3D e = hit - tip;
            d = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
        }
    }
    cActionMove* cur = GetCurrentAction();
    if (m_wallHit && cur && cur->GetActFP() && cur->GetActFP()->bWallIgnore)
        d = 0.0f;
    ApproachValue(&m_wallOffset.z, d, c.FPSPosHitSpeed * L);

    if (p.firstPerson)
        UpdateActions(p, L);
    SetObjectVisible(!p.aimZoomActive);
    cWithLifeEntity::UpdateTimers(L);
}

void cFPEntity::UpdateActions(const sFPPlayerState& p, float L) {
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = GetActClass();
    if (!ctrl || !cls)
        return;
    cActionMove* cur = GetCurrentAction();
    // Weapon switch: the old set's "Switch" + new set, else the new "Relax".
    if (p.hasWeaponType && p.anmSet != m_anmSet && (!cur || !cur->GetActFP() || cur->GetActFP()->bSwitchOverride)) {
        char name[256];
        const std::string mid = "Switch" + p.anmSet;
        cActionMove* pending = ComposeName(name, m_anmSet.c_str(), mid.c_str()) ? cls->FindAction(name) : nullptr;
        m_anmSet = p.anmSet;
        cActionMove* relax = FindActionByName("Relax");
        if (relax)
            ctrl->SetDefLoop(relax->GetName());
        PlayPtr(pending ? pending : relax, true);
        m_pendingSwitch = pending;
    } else if (m_pendingSwitch && m_pendingSwitch != cur) {
        m_pendingSwitch = nullptr;
    }
    cActionMove* relax = FindActionByName("Relax");
    cActionMove* now = GetCurrentAction();
    if (p.isCrouch != m_crouch) {
        m_crouch = p.isCrouch;
        if (now != FindActionByName(m_crouch ? "DuckEnd" : "DuckInit"))
            PlayPtr(FindActionByName(m_crouch ? "DuckInit" : "DuckEnd"), false);
    }
    if (p.isFalling) {
        if (now != FindActionByName("Fall") && now != FindActionByName("FallInit")) {
            cActionMove* a = FindActionByName("FallInit");
            PlayPtr(a ? a : FindActionByName("Fall"), false);
        }
    }
    now = GetCurrentAction();
    if (m_pendingSwitch && now == m_pendingSwitch) {
        // The switch runs to its end before the idle rule takes over.
    } else if (p.Str != 0 || p.Walk != 0 || p.CornerView != 0) {
        if (!Contains(NameOf(now), "Relax")) {
            m_idleTimer = cls->MaxTimeToExtraRelax;
            PlayPtr(relax, false);
        }
    } else if (p.VRot != 0 || p.HRot != 0 || now != relax) {
        if (!Contains(NameOf(now), "Relax")) {
            m_idleTimer = cls->MaxTimeToExtraRelax;
            PlayPtr(relax, false);
        }
    } else if (relax) {
        m_idleTimer -= L;
        if (m_idleTimer <= 0.0f) {
            char name[] = "Relax0";
            for (int i = 0; i < 5; ++i) {
                name[5] = static_cast<char>('0' + Rand() % 5);
                if (PlayPtr(FindActionByName(name), false))
                    break;
            }
            ctrl->SetDefLoop(relax->GetName());
            m_idleTimer = RandRange(cls->MinTimeToExtraRelax, cls->MaxTimeToExtraRelax);
        }
    }
    ctrl->AnimSpeed = std::min(std::fabs(p.Walk) + std::fabs(p.Str), 1.0f);
}

void cFPEntity::FollowView(cEntity* player) {
    sFPPlayerState p;
    if (!player || !g_hooks.read || !g_hooks.read(player, &p) || !p.firstPerson)
        return;
    m_handsPos = p.viewPos;
    m_handsAng = V3D(-p.viewAng.x, p.viewAng.y + kPi, -p.viewAng.z);
    V3D off;
    V3DRotateEuler(&off, m_drawWallOffset, m_handsAng);
    SetPosition(m_handsPos + off);
    SetAngles(m_handsAng + m_drawSway);
    // The camera animation fades out without a "Camera01" node or a flagged action.
    cActionMove* cur = GetCurrentAction();
    cActionFP* fp = cur ? cur->GetActFP() : nullptr;
    cWorld* world = GetWorld();
    const float step = world ? world->GetTimer().GetDelta() : 0.0f;
    const float interval = fp ? fp->AnmCamIT : 0.2f;
    const bool node = m_camNode >= 0;
    m_camPosWeight = FPCameraWeightStep(m_camPosWeight, node && fp && fp->bAnmCamPos, step, interval);
    m_camAngWeight = FPCameraWeightStep(m_camAngWeight, node && fp && fp->bAnmCamAng, step, interval);
}

cActionMove* cFPEntity::FindActionByName(const char* name) const {
    const cActClass* cls = GetActClass();
    char full[256];
    if (!cls || !name || !ComposeName(full, m_anmSet.c_str(), name))
        return nullptr;
    return cls->FindAction(full);
}

cActionMove* cFPEntity::GetCurrentAction() const {
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

bool cFPEntity::PlayPtr(cActionMove* action, bool force) {
    cActCtrl* ctrl = GetActCtrl();
    return ctrl && action && ctrl->PlayActionPtr(action, force, 1.0f);
}

bool cFPEntity::PlayAction(const char* name, bool force, float blend) {
    cActCtrl* ctrl = GetActCtrl();
    return ctrl && name && ctrl->PlayAction(name, force, blend);
}

// A missing action lasts 0 s.
static float DurationOf(const cActionMove* a) { return a ? a->AnmTotalTime : 0.0f; }

float cFPEntity::GetReloadDuration() const { return DurationOf(FindActionByName("Reload")); }
float cFPEntity::GetPunchDuration() const { return DurationOf(FindActionByName("Punch")); }
float cFPEntity::GetAimInitDuration() const { return DurationOf(FindActionByName("AimInit")); }
bool cFPEntity::PlayReload() { return PlayPtr(FindActionByName("Reload"), false); }
bool cFPEntity::PlayPunch() { return PlayPtr(FindActionByName("Punch"), false); }
bool cFPEntity::PlayShow() { return PlayPtr(FindActionByName("Show"), false); }
bool cFPEntity::PlayHide() { return PlayPtr(FindActionByName("Hide"), false); }
bool cFPEntity::PlayAimInit() { return PlayPtr(FindActionByName("AimInit"), false); }
bool cFPEntity::PlayAimEnd() { return PlayPtr(FindActionByName("AimEnd"), false); }

bool cFPEntity::StartShot(bool keepRunning) {
    cActionMove* shot = FindActionByName("Shot");
    cActCtrl* ctrl = GetActCtrl();
    if (!shot || !ctrl)
        return false;
    const cActChannel* ch = ctrl->GetChannel(0);
    if (ch && ch->priority > shot->PriorityLevel)
        return false;
    cActionMove* cur = GetCurrentAction();
    if (shot->isLoop) {
        cActionMove* init = FindActionByName("ShotInit");
        if (init && cur != shot && cur != init)
            return PlayPtr(init, false);
        return PlayPtr(shot, false);
    }
    if (keepRunning && cur == shot)
        return false;
    PlayPtr(FindActionByName("Relax"), true);
    return PlayPtr(shot, false);
}

bool cFPEntity::EndShot() {
    cActionMove* shot = FindActionByName("Shot");
    cActionMove* init = FindActionByName("ShotInit");
    cActionMove* cur = GetCurrentAction();
    if (!shot || !shot->isLoop || (cur != shot && cur != init))
        return false;
    cActionMove* end = FindActionByName("ShotEnd");
    if (!end || cur == init)
        end = FindActionByName("Relax");
    return PlayPtr(end, true);
}

cEntity* MakeFPEntity(const char* name, float x, float y, float z) { return new cFPEntity(name, x, y, z); }
