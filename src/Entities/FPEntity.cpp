/*
 * Keeps a pair of first-person hands in step with one player: shows and places them, picks their
 * actions and carries a flashlight. Player data arrives through the installed hooks as a fresh
 * snapshot for each use, and shot values and the view go back the same way. Update pairs the hands
 * with the player and blends two timer steps for drawing, while UpdateTimers moves sway and wall
 * offset before it chooses actions. FollowView places the hands and works out camera offsets,
 * which ApplyCameraAnimation later adds to the view. Actions are looked up by set prefix plus
 * name, and a missing one is null, which PlayPtr accepts.
 */
#include "Entities/FPEntity.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// One set of hooks serves all hands. Entries may be null, so every use tests its pointer first.
sFPPlayerHooks g_hooks;
const float kPi = 3.14159265358979f;

// Prefix and name must fit the 255 characters an action name may have.
bool ComposeName(char (&out)[256], const char* prefix, const char* name) {
    // Lengths of 200 and 55 just fit, filling 255 characters and the terminator. On failure the
    // buffer is left unwritten, so it must not be read.
    const size_t a = std::strlen(prefix), b = std::strlen(name);
    if (a + b > 255)
        return false;
    std::memcpy(out, prefix, a);
    // The extra byte copies the terminator.
    std::memcpy(out + a, name, b + 1);
    return true;
}

// Looks for a part anywhere in the text, so "RelaxTalkEnd" contains both "Relax" and "Talk". A
// null on either side gives false.
bool Contains(const char* text, const char* part) { return text && part && std::strstr(text, part); }

const char* NameOf(const cActionMove* a) { return a ? a->GetName() : ""; }
} // namespace

void SetFPPlayerHooks(const sFPPlayerHooks& hooks) { g_hooks = hooks; }

sFPEntityConfig& FPEntityConfig() {
    // Created on first call, so static initialisers can use it whatever order they run in.
    static sFPEntityConfig cfg;
    return cfg;
}

namespace {
// Must stay above the variables below: objects in one file are initialised in order of
// declaration, and each of them takes an address through C.
sFPEntityConfig& C = FPEntityConfig();
cFGvar FPSAngSpeedGvar("FPSAngSpeed", &C.FPSAngSpeed, 0, "Angle retrace to reach the center in fps hands.");
cFGvar FPSAngLimitGvar("FPSAngLimit", &C.FPSAngLimit, 0, "Angle retrace to limit in fps hands.");
cFGvar FPSPosHitSpeedGvar("FPSPosHitSpeed", &C.FPSPosHitSpeed, 0, "Avoid the wall collision speed.");
cSGvar FPSFlashLightModelGvar("FPSFlashLightModel", &C.FPSFlashLightModel, nullptr, 0,
                              "Flash light model for fps hands.");
cVGvar FPSFlashLightPosGvar("FPSFlashLightPos", C.FPSFlashLightPos, 0, "Flashlight Position.");
cVGvar FPSFlashLightAngGvar("FPSFlashLightAng", C.FPSFlashLightAng, 0, "Flashlight Rotation.");
cVGvar FPSFlashLightColorGvar("FPSFlashLightColor", C.FPSFlashLightColor, 0, "Flashlight Color.");
cFGvar FPSFlashLightIConeGvar("FPSFlashLightICone", &C.FPSFlashLightICone, 0, "Flashlight Inner cone.");
cFGvar FPSFlashLightRangeGvar("FPSFlashLightRange", &C.FPSFlashLightRange, 0, "Flashlight Range.");
cFGvar FPSFlashLightIntensGvar("FPSFlashLightIntens", &C.FPSFlashLightIntens, 0, "Flashlight Intensity.");
cFGvar FPSFlashLightAttStartGvar("FPSFlashLightAttStart", &C.FPSFlashLightAttStart, 0,
                                 "Flashlight Attenuation Start.");
cIGvar FPSFlashLightShadowCastGvar("FPSFlashLightShadowCast", &C.FPSFlashLightShadowCast, 0, "Shadow Cast.");
cIGvar FPSFlashLightShadowsGvar("FPSFlashLightShadows", &C.FPSFlashLightShadows, 0,
                                "Flashlight shadows active (1/0).");
cIGvar FPSFlashLightTextureGvar("FPSFlashLightTexture", &C.FPSFlashLightTexture, 0,
                                "Flash light Texture id for fps hands.");
cFGvar FPSFlashLightDotAttGvar("FPSFlashLightDotAtt", &C.FPSFlashLightDotAtt, 0, "Flashlight Dot attenuation.");
cFGvar FPSFlashLightFlashIGvar("FPSFlashLightFlashI", &C.FPSFlashLightFlashI, 0, "Flashlight random flashing.");
cFGvar FPSFlashLightTimeOnGvar("FPSFlashLightTimeOn", &C.FPSFlashLightTimeOn, 0, "Flashlight time turned on.");
cFGvar FPSFlashLightTimeFlashGvar("FPSFlashLightTimeFlash", &C.FPSFlashLightTimeFlash, 0,
                                  "Flashlight time flashing.");
} // namespace

// Once less than FPSFlashLightTimeFlash is left, the light dims and flickers. With 1 s left of 2,
// q is 0.5 and s is 1 - 0.25 * 1.5 = 0.625, so the result lies between 0.375 and about 0.583 of
// full. With all 2 s left s is 0 and the light is full; at 0 s it flickers between 0 and a third.
float FPFlashlightIntensity(const sFPEntityConfig& c) {
    const float full = c.FPSFlashLightIntens + c.FPSFlashLightFlashI;
    // The second test keeps the division below from a zero flash time.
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
    // With a step of 0.1 and an interval of 0.5 the weight moves by 0.2, so 0.5 becomes 0.7, and
    // 0.9 stops at 1.
    const float rate = step / interval;
    return std::clamp(on ? weight + rate : weight - rate, 0.0f, 1.0f);
}

cFPEntity::cFPEntity(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
    // Hidden hands are inactive, and it is UpdateInactive that notices when the player needs them
    // again.
    SetUpdateWhenInactive();
    GetSlotController().Reset(1.0f / 60.0f);
    const std::string& model = FPEntityConfig().FPSFlashLightModel;
    if (!model.empty())
        m_flashlight.LoadWithFlags(model.c_str(), nullptr);
    // Stays dark until SyncWithPlayer finds a player whose weapon these hands belong to.
    m_flashlight.Hide();
    m_flashlight.EnableLight(0, false);
    m_flashlight.SetLightSectorTracking(0, true);
}

cFPEntity::~cFPEntity() { m_flashlight.Unload(); }

// A null name skips the comparison and is left to the parent.
bool cFPEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FP")) || cWithLifeEntity::IsTypeName(typeName);
}

bool cFPEntity::AccessInt(const char* name, int* value, bool set) {
    if (!std::strcmp(name, "id")) {
        // True is returned even for a refused index, since the member itself is known.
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
    // The player is looked up by slot on each call and no pointer is kept, so a player that leaves
    // or changes cannot leave a stale one here.
    if (playerIndex < 0 || playerIndex > 3)
        return nullptr;
    cWorld* world = GetWorld();
    return world ? world->GetPlayer(playerIndex) : nullptr;
}

bool cFPEntity::ReadPlayer(sFPPlayerState* out) const {
    *out = sFPPlayerState();
    // False without a player, without a hook or when the hook declines. The snapshot was reset
    // first, so in the first two cases it holds defaults, on which callers that ignore the result
    // rely.
    cEntity* player = GetPlayerEntity();
    return player && g_hooks.read && g_hooks.read(player, out);
}

// Runs from Update alone, so time on the lamp stands still while the hands are inactive. The value
// may pass below 0; SyncWithPlayer lights the lamp only above it.
void cFPEntity::CountDownFlashlight() {
    cWorld* world = GetWorld();
    if (world)
        FPEntityConfig().FPSFlashLightTimeOn -= world->GetTimer().GetDelta();
}

void cFPEntity::Update() {
    // Counted down before the pairing, so the lamp goes out in the same update in which its time
    // ends.
    CountDownFlashlight();
    SyncWithPlayer();
    cWithLifeEntity::Update();
    const float L = GetSlotController().GetCurrentPeriod();
    // The share of the period still to run. With a quarter left, the drawn sway is a quarter the
    // previous and three quarters the current value; a period of 0 draws the current one.
    const float f = L > 0.0f ? GetSlotController().GetCountdown() / L : 0.0f;
    m_drawSway = m_sway + (m_prevSway - m_sway) * f;
    m_drawWallOffset = m_wallOffset + (m_prevWallOffset - m_wallOffset) * f;
}

void cFPEntity::UpdateInactive() {
    SyncWithPlayer();
    cWithLifeEntity::UpdateInactive();
}

// Shows the hands when the player is in first person and the weapon's fpName equals this entity's
// action class; otherwise it parks, hides and deactivates them. Both update paths call it, as it
// is the way out of either state.
void cFPEntity::SyncWithPlayer() {
    sFPPlayerState p;
    const bool exists = ReadPlayer(&p);
    // A player without a weapon controller never matches the hands.
    const bool match = exists && p.firstPerson && p.hasWeaponCtrl && p.hasWeaponType &&
                       p.fpName == GetActClassName();
    cEntity* player = GetPlayerEntity();
    if (match) {
        // The torch is drawn with the hands only, not left behind in a third-person view.
        m_flashlight.Show();
        m_flashlight.EnableLight(0, FPEntityConfig().FPSFlashLightTimeOn > 0.0f);
        if (!IsActive())
            SetActive(true);
        // Placed behind the player in the update order, so the hands read a state the player has
        // already updated in that step.
        if (player)
            ProcessAfter(player);
        return;
    }
    // The parked hands stay at the view in a forced "Relax", so they start from rest when they
    // return.
    if (exists && p.hasCamera) {
        m_handsPos = p.viewPos;
        // Pitch is negated and yaw turned by half a circle, as in FollowView, but roll is dropped.
        m_handsAng = V3D(-p.viewAng.x, p.viewAng.y + kPi, 0.0f);
        PlayPtr(FindActionByName("Relax"), true);
    } else {
        m_handsPos = m_handsAng = V3D(0, 0, 0);
    }
    // All three are cleared together, or the blend in Update would draw leftover sway on the next
    // appearance.
    m_sway = m_prevSway = m_drawSway = V3D(0, 0, 0);
    m_flashlight.Hide();
    m_flashlight.EnableLight(0, false);
    if (IsActive())
        SetActive(false);
    if (player)
        ProcessAfter(player);
}

// L is the length of the timer step. Without player state nothing moves, the parent's timers
// included.
void cFPEntity::UpdateTimers(float L) {
    sFPPlayerState p;
    if (!ReadPlayer(&p))
        return;
    // Saved before the new values are worked out, because Update blends between the two.
    m_prevWallOffset = m_wallOffset;
    m_prevSway = m_sway;

    const sFPEntityConfig& c = FPEntityConfig();
    const V3D target(-c.FPSAngLimit * p.VRot, -c.FPSAngLimit * p.HRot, 0.0f);
    // Each step closes a fixed share of the gap to the target. With a speed of 0.1 and a target of
    // 1, the sway goes 0, 0.1, 0.19. The target has the opposite sign to the turn, so the hands
    // lag behind it.
    m_sway = m_sway * (1.0f - c.FPSAngSpeed) + target * c.FPSAngSpeed;
    const float len = std::sqrt(m_sway.x * m_sway.x + m_sway.y * m_sway.y + m_sway.z * m_sway.z);
    // Limits the combined length, not each axis: with a limit of 1, a sway of (1, 1) is scaled to
    // about (0.71, 0.71).
    if (len > c.FPSAngLimit && len > 0.0f)
        m_sway = m_sway * (c.FPSAngLimit / len);

    float d = 0.0f;
    V3D hit;
    const cActClass* cls = GetActClass();
    // A value of 0 or more replaces the probe with a fixed distance. The stop-chat branch also
    // reports a hit but leaves d at 0, so the hands take the pose without being pushed.
    if (m_testWall >= 0.0f) {
        m_wallHit = true;
        d = m_testWall;
    } else if (p.doingStopChat) {
        // A stop-chat holds the hands in their talk pose.
        m_wallHit = true;
    } else {
        const V3D k = cls ? cls->CenterMove : V3D(0, 0, 0);
        V3D r, rb;
        V3DRotateEuler(&r, k, m_handsAng);
        V3DRotateEuler(&rb, V3D(k.x, k.y, 0.0f), m_handsAng);
        // The two points differ only by the z part of CenterMove, so the probe runs along the
        // hands' own z axis. Without a class both coincide.
        const V3D tip = m_handsPos + r, base = m_handsPos + rb;
        m_wallHit = WorldLine3DPhysicsTest(base, tip, &hit, nullptr, false, 6u);
        if (m_wallHit) {
            // How far the tip reaches past the point of impact, and so how far the hands have to
            // give way.
            const V3D e = hit - tip;
            d = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
        }
    }
    cActionMove* cur = GetCurrentAction();
    // Cancels only the offset: m_wallHit stays set, and UpdateActions still sees the wall.
    if (m_wallHit && cur && cur->GetActFP() && cur->GetActFP()->bWallIgnore)
        d = 0.0f;
    ApproachValue(&m_wallOffset.z, d, c.FPSPosHitSpeed * L);

    // Needs the m_wallHit decided above. The secondary shot follows because it looks at the action
    // this call leaves on channel 0.
    if (p.firstPerson)
        UpdateActions(p, L);
    SetObjectVisible(!p.aimZoomActive);
    UpdateSecondaryShot(L);
    cWithLifeEntity::UpdateTimers(L);
}

// Works down a ladder: weapon switch, wall or talk pose, crouch, fall, locomotion, then idling.
// Later stages leave the hands alone when an earlier one holds them.
void cFPEntity::UpdateActions(const sFPPlayerState& p, float L) {
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = GetActClass();
    if (!ctrl || !cls)
        return;
    // Read once and kept as the action at the start of the step. Plays below may replace it on the
    // channel, so the stages that need the latest one ask again.
    cActionMove* cur = GetCurrentAction();
    const cActionFP* curFP = cur ? cur->GetActFP() : nullptr;
    const bool firing = (p.mainShotHeld || p.secondShotHeld) && p.ammoLoaded > 0 &&
                        (p.mainTrigger >= 0.95f || p.secondTrigger >= 0.95f);
    // Weapon switch: the old set's "SwitchShot" (while firing) or "Switch"
    // followed by the new set, else the new "Relax".
    if (p.hasWeaponType && p.anmSet != m_anmSet && cur && (!curFP || curFP->bSwitchOverride)) {
        char name[256];
        cActionMove* pending = nullptr;
        // Going from set "A" to set "B" while firing looks for "ASwitchShotB" and then "ASwitchB".
        // The old prefix is needed, so this comes before m_anmSet changes.
        if (firing && ComposeName(name, m_anmSet.c_str(), ("SwitchShot" + p.anmSet).c_str()))
            pending = cls->FindAction(name);
        if (!pending && ComposeName(name, m_anmSet.c_str(), ("Switch" + p.anmSet).c_str()))
            pending = cls->FindAction(name);
        m_anmSet = p.anmSet;
        // Now searched with the new prefix, as m_anmSet has just been replaced.
        cActionMove* relax = FindActionByName("Relax");
        if (relax)
            ctrl->SetDefLoop(relax->GetName());
        PlayPtr(pending ? pending : relax, true);
        // Only a switch made while firing is watched to its end.
        if (!firing)
            pending = nullptr;
        else if (pending && pending->GetActFP() && pending->GetActFP()->bCanShot)
            WriteShot(1, -1);
        m_pendingSwitch = pending;
    } else if (m_pendingSwitch && m_pendingSwitch != cur) {
        WriteShot(p.shotOnSwitch ? 1 : -1, 0);
        m_pendingSwitch = nullptr;
    } else if (curFP && curFP->ShootAnim.c_str() && *curFP->ShootAnim.c_str() && firing) {
        // ShootAnim goes to the controller as it stands, without the set prefix.
        ctrl->PlayAction(curFP->ShootAnim.c_str(), true, 1.0f);
    }
    cActionMove* relax = FindActionByName("Relax");

    // Wall and talk poses.
    const bool talk = p.doingStopChat || Contains(NameOf(cur), "Talk");
    const char* loopName = talk ? "RelaxTalk" : "SkipWall";
    const char* initName = talk ? "RelaxTalkInit" : "SkipWallInit";
    const char* endName = talk ? "RelaxTalkEnd" : "SkipWallEnd";
    // For a wall the walk and loop names are the same, which makes the walk swap further down do
    // nothing.
    const char* walkName = talk ? "WalkTalk" : "SkipWall";
    // Matches by part of the name, so "SkipWallInit" and "SkipWallEnd" count as being in the pose
    // too.
    const bool inPose = cur && (Contains(NameOf(cur), loopName) || Contains(NameOf(cur), walkName));
    if (m_wallHit && !inPose) {
        cActionMove* a = FindActionByName(loopName);
        if (a != cur) {
            cActionMove* b = FindActionByName(initName);
            // The opening move is not played over an action of higher priority. The pose itself is
            // only set as the default loop, to follow the opening.
            if (b && (!cur || cur->PriorityLevel <= b->PriorityLevel)) {
                PlayPtr(b, false);
                if (a)
                    ctrl->SetDefLoop(a->GetName());
            } else if (relax) {
                ctrl->SetDefLoop(relax->GetName());
            }
        }
    } else if (m_wallHit && inPose) {
        cActionMove* a = FindActionByName(loopName);
        cActionMove* w = FindActionByName(walkName);
        if (w != a) {
            if (cur == a && p.isWalking)
                PlayPtr(w, false);
            else if (cur == w && !p.isWalking)
                PlayPtr(a, false);
        }
    } else if (inPose) {
        // An opening move is allowed to finish before the closing one is asked for.
        if (cur != FindActionByName(initName)) {
            PlayPtr(FindActionByName(endName), false);
            if (relax)
                ctrl->SetDefLoop(relax->GetName());
        }
    }

    // A change made during a pose is not recorded, so it is still seen, and played, once the pose
    // is over.
    if (p.isCrouch != m_crouch && !inPose) {
        m_crouch = p.isCrouch;
        // If the opposite duck move is still the current action, the new one is not started,
        // although m_crouch already holds the new state.
        if (GetCurrentAction() != FindActionByName(m_crouch ? "DuckEnd" : "DuckInit"))
            PlayPtr(FindActionByName(m_crouch ? "DuckInit" : "DuckEnd"), false);
    }

    // An empty weapon cuts its shot loop.
    const bool cutShot = cur && cur->isLoop && Contains(NameOf(cur), FormatWeaponAction("Shot%s", -1).c_str()) &&
                         p.ammoLoaded <= 0;
    bool idle = false;
    if (p.isFalling) {
        // Falling goes ahead of a wall or talk pose. "FallInit" is preferred, and neither fall
        // action is restarted while it runs.
        cActionMove* now = GetCurrentAction();
        if (now != FindActionByName("Fall") && now != FindActionByName("FallInit")) {
            cActionMove* a = FindActionByName("FallInit");
            PlayPtr(a ? a : FindActionByName("Fall"), false);
        }
    } else if (!inPose) {
        // "FallEnd" contains "Fall" as well, so it keeps locomotion and idling away until it is
        // done.
        if (Contains(NameOf(cur), "Fall")) {
            cActionMove* end = FindActionByName("FallEnd");
            if (cur != end)
                PlayPtr(end ? end : relax, cutShot);
        } else if (!PlayLocomotion(p, cutShot) && Contains(p.playerAction.c_str(), "Relax")) {
            idle = true;
        }
    }

    cActionMove* now = GetCurrentAction();
    if (!idle) {
        // Locomotion, a pose or a fall has the hands.
    } else if (p.Str != 0 || p.Walk != 0 || p.CornerView != 0 || p.zoomed) {
        // Any action with "Relax" in its name is left to play, the extra ones included.
        if (!Contains(NameOf(now), "Relax")) {
            m_idleTimer = cls->MaxTimeToExtraRelax;
            PlayPtr(relax, cutShot);
        }
    } else if (p.VRot != 0 || p.HRot != 0 || now != relax) {
        if (!Contains(NameOf(now), "Relax")) {
            m_idleTimer = cls->MaxTimeToExtraRelax;
            PlayPtr(relax, cutShot);
        }
    } else if (relax) {
        m_idleTimer -= L;
        if (m_idleTimer <= 0.0f) {
            char name[] = "Relax0";
            // Replaces the last character with a random digit from 0 to 4. A set may lack some of
            // these, so up to five draws are made; draws can repeat, and all may fail.
            for (int i = 0; i < 5; ++i) {
                name[5] = static_cast<char>('0' + Rand() % 5);
                if (PlayPtr(FindActionByName(name), cutShot))
                    break;
            }
            // Brings the hands back to the plain "Relax" after the extra one.
            ctrl->SetDefLoop(relax->GetName());
            m_idleTimer = RandRange(cls->MinTimeToExtraRelax, cls->MaxTimeToExtraRelax);
        }
    }
    // A Walk of 0.8 and a Str of 0.5 add up to 1.3 and are held at 1.
    ctrl->AnimSpeed = std::min(std::fabs(p.Walk) + std::fabs(p.Str), 1.0f);
}

// The player's action name decides first and the walking flag last, so strafing and stepping back
// win over a plain walk. False tells UpdateActions that the hands may idle.
bool cFPEntity::PlayLocomotion(const sFPPlayerState& p, bool force) {
    cActionMove* strLeft = FindActionByName("StrLeft");
    cActionMove* strRight = FindActionByName("StrRight");
    cActionMove* walk = FindActionByName("Walk");
    cActionMove* back = FindActionByName("Back");
    cActionMove* relax = FindActionByName("Relax");
    const char* act = p.playerAction.c_str();
    bool chosen = true;
    cActionMove* a = nullptr;
    if (Contains(act, "StrLeft"))
        a = strLeft;
    else if (Contains(act, "StrRight"))
        a = strRight;
    else if (Contains(act, "Back"))
        a = back;
    else if (p.isWalking)
        a = walk;
    else
        chosen = false;
    if (!chosen)
        return false;
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    cActionMove* cur = GetCurrentAction();
    const bool idleChannel = !ch || !ch->active || !ch->action;
    // Forced from an idle channel or from an action that is not locomotion.
    if (a)
        PlayPtr(a, force || idleChannel ||
                       (cur != strLeft && cur != strRight && cur != walk && cur != back && cur != relax));
    // Reports that a matching action exists, not that it was started: a walk that is already
    // running still counts as locomotion.
    return a != nullptr;
}

// Puts the weapon's letter into the name. With a shotPrefix of "A", "Shot%s" becomes "ShotA"; with
// no weapon or a slot that matches neither, it becomes "Shot". A negative slot means the main
// weapon.
std::string cFPEntity::FormatWeaponAction(const char* format, int slot) const {
    sFPPlayerState p;
    const bool exists = ReadPlayer(&p);
    std::string letter;
    if (exists && p.hasWeaponCtrl) {
        // Tested first, so the main prefix wins if both slots have the same number.
        if (slot < 0 || slot == p.slot)
            letter = p.hasSlot ? p.shotPrefix : "";
        else if (slot == p.secondSlot)
            letter = p.secPrefix;
    }
    // Only the one "%s" of the fixed formats is filled.
    std::string out(format ? format : "");
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, letter);
    return out;
}

// Counterpart of FindActionByName for the secondary set. Its prefix is refreshed only by
// UpdateSecondaryShot.
cActionMove* cFPEntity::FindSecondaryAction(const char* name) const {
    const cActClass* cls = GetActClass();
    char full[256];
    if (!cls || !name || !ComposeName(full, m_secAnmSet.c_str(), name))
        return nullptr;
    return cls->FindAction(full);
}

cActionMove* cFPEntity::GetPunchAction() const {
    sFPPlayerState p;
    // The result is not needed: without a player the default names are looked up, and null is a
    // valid answer.
    ReadPlayer(&p);
    cActionMove* a = FindActionByName(p.punchAnm.c_str());
    return a ? a : FindActionByName(p.defCombo.c_str());
}

void cFPEntity::WriteShot(int now, int prev) {
    cEntity* player = GetPlayerEntity();
    if (player && g_hooks.writeShot)
        g_hooks.writeShot(player, now, prev);
}

// Channel 1 carries the secondary weapon while channel 0 keeps the main action. A weapon without a
// secondary returns before m_secAnmSet is touched.
void cFPEntity::UpdateSecondaryShot(float) {
    sFPPlayerState p;
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = GetActClass();
    if (!ReadPlayer(&p) || !p.hasSecondaryFP || !ctrl || !cls)
        return;
    m_secAnmSet = p.secAnmSet;
    cActionMove* cur = GetCurrentAction();
    const cActChannel* ch1 = ctrl->GetChannel(1);
    // The main action claims both hands, so whatever is on channel 1 is dropped and nothing new
    // starts.
    if (cur && cur->GetActFP() && cur->GetActFP()->bAbortSecond) {
        if (ch1 && ch1->action)
            ctrl->ClearChannel(1);
        return;
    }
    const std::string q = p.secPrefix;
    cActionMove* shot2 = FindSecondaryAction(("Shot" + q).c_str());
    cActionMove* end2 = FindSecondaryAction(("Shot" + q + "End").c_str());
    cActionMove* reload2 = FindSecondaryAction(("Reload" + q).c_str());
    // A running reload is not interrupted by the shot.
    if (!shot2 || (reload2 && ch1 && ch1->action == reload2))
        return;
    const bool shoot = p.secAmmoLoaded > 0 && p.secondShoot;
    if (shot2->isLoop) {
        if (shoot) {
            PlayPtr(shot2, true);
        } else if (end2 && (!ch1 || ch1->action != end2)) {
            if (ch1 && ch1->action == shot2)
                PlayPtr(end2, true);
            else if (ch1 && ch1->action)
                ctrl->ClearChannel(1);
        }
    } else if (shoot) {
        PlayPtr(shot2, true);
    }
    // Read again because the plays above may have changed the channel.
    ch1 = ctrl->GetChannel(1);
    if (ch1 && ch1->action) {
        // Reset in each step with a secondary action, so an extra relax cannot come due meanwhile.
        m_idleTimer = cls->MinTimeToExtraRelax;
        cActionMove* relax = FindActionByName("Relax");
        cur = GetCurrentAction();
        // True for a longer name that starts with the full "Relax" name, such as an extra
        // "Relax2", which is then replaced by the plain one.
        if (relax && cur && cur != relax && !std::strncmp(cur->GetName(), relax->GetName(), std::strlen(relax->GetName())))
            PlayPtr(relax, true);
    }
}

void cFPEntity::PlaceModel(float fraction) {
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = const_cast<cActClass*>(GetActClass());
    const cActClassFP* fp = cls ? cls->GetFirstPersonData() : nullptr;
    // Without a model, controller or first-person data there are no offsets to apply, so the
    // parent places the model alone.
    if (!GetModel().IsLoaded() || !ctrl || !fp) {
        cWithLifeEntity::PlaceModel(fraction);
        return;
    }
    // The class's offsets move the drawn hands only, not the logic placement;
    // raised before the object placement, what is linked to the hands follows them.
    const V3D angles = GetDrawAngles(), position = GetDrawPosition();
    const V3D raised = angles + fp->deltaAng;
    V3D d;
    // The offset is turned by the angles that already include deltaAng, so it follows the
    // corrected hands.
    V3DRotateEuler(&d, fp->deltaPos, raised);
    SetDrawPlacement(position + d, raised);
    cWithLifeEntity::PlaceModel(fraction);
    // Restores the saved placement; otherwise the offsets would add up with each call.
    SetDrawPlacement(position, angles);
}

// Takes the view from the player passed in, not from playerIndex, and does nothing outside first
// person.
void cFPEntity::FollowView(cEntity* player) {
    sFPPlayerState p;
    if (!player || !g_hooks.read || !g_hooks.read(player, &p) || !p.firstPerson)
        return;
    m_handsPos = p.viewPos;
    m_handsAng = V3D(-p.viewAng.x, p.viewAng.y + kPi, -p.viewAng.z);
    V3D off;
    // The wall offset is kept in the hands' own axes and has to be turned into the world before it
    // is added.
    V3DRotateEuler(&off, m_drawWallOffset, m_handsAng);
    SetPosition(m_handsPos + off);
    SetAngles(m_handsAng + m_drawSway + p.angleOffset);
    FollowFlashlight(p);
    FollowCameraAnimation(p);
    // Touches the clock only when the speed really differs.
    if (GetClock().GetSpeed() != p.clockSpeed)
        GetClock().SetSpeed(p.clockSpeed);
}

void cFPEntity::FollowFlashlight(const sFPPlayerState& p) {
    const sFPEntityConfig& c = FPEntityConfig();
    V3D h(kPi / 2 - p.viewAng.x, p.viewAng.y + kPi, p.viewAng.z);
    // Each input leans the beam by at most 0.3 radians. Opposite ones cancel: accel[0] and
    // accel[1] both at 1 leave the yaw unchanged.
    h.y += 0.3f * std::clamp(p.accel[0], 0.0f, 1.0f);
    h.y -= 0.3f * std::clamp(p.accel[1], 0.0f, 1.0f);
    h.x -= 0.3f * std::clamp(p.accel[2], 0.0f, 1.0f);
    h.x += 0.3f * std::clamp(p.accel[3], 0.0f, 1.0f);
    m_flashlightDir = h;
    m_flashlight.SetRotation(h + V3D(c.FPSFlashLightAng[0], c.FPSFlashLightAng[1], c.FPSFlashLightAng[2]));
    V3D off;
    // Turned by the leaned direction without the configured extra rotation, so changing that
    // rotation does not shift the lamp.
    V3DRotateEuler(&off, V3D(c.FPSFlashLightPos[0], c.FPSFlashLightPos[1], c.FPSFlashLightPos[2]), h);
    m_flashlight.SetPosition(p.viewPos + off);
    // The intensity is drawn anew in each call, which makes the flicker.
    m_flashlight.SetLightColor(0, c.FPSFlashLightColor, FPFlashlightIntensity(c));
    m_flashlight.SetLightAttStart(0, c.FPSFlashLightAttStart);
    m_flashlight.SetLightShadowCast(0, c.FPSFlashLightShadowCast);
    m_flashlight.SetLightCone(0, 0.5f, c.FPSFlashLightICone);
    m_flashlight.SetLightRange(0, 5.0f, c.FPSFlashLightRange);
    m_flashlight.SetLightProjection(0, true, c.FPSFlashLightTexture);
    m_flashlight.SetLightDotAtt(0, c.FPSFlashLightDotAtt);
    m_flashlight.SetLightShadow(0, c.FPSFlashLightShadows != 0);
}

void cFPEntity::FollowCameraAnimation(const sFPPlayerState& p) {
    // Without a "Camera01" node or a flagged action the weights fade to 0.
    if (m_camNode < 0 && GetModel().IsLoaded())
        m_camNode = GetModel().FindNode("Camera01");
    cActionMove* cur = GetCurrentAction();
    cActionFP* fp = cur ? cur->GetActFP() : nullptr;
    const bool ctrl = GetActCtrl() != nullptr;
    const bool pos = m_camNode >= 0 && ctrl && fp && fp->bAnmCamPos;
    const bool ang = m_camNode >= 0 && ctrl && fp && fp->bAnmCamAng;
    cWorld* world = GetWorld();
    const float step = world ? world->GetTimer().GetDelta() : 0.0f;
    // Without an action (or a controller) the weights jump.
    const float interval = fp ? fp->AnmCamIT : 0.0f;
    if (pos || ang) {
        M4D m;
        // If the matrix cannot be had, the last offsets stay, and the weights below move on
        // regardless.
        if (GetModel().GetNodeMatrix(&m, m_camNode, nullptr)) {
            if (ang) {
                M4D rx, r;
                rx.SetRotationX(kPi / 2);
                M4DMultiply(rx, &r, m);
                V3D wrapped;
                // The difference is wrapped so that views on either side of a full turn are joined
                // the short way round.
                V3DWrapAngles(&wrapped, r.GetEuler() - p.viewAng);
                m_camAngOffset = wrapped + p.angleOffset;
            }
            if (pos)
                m_camPosOffset = m.GetTranslation() - p.viewPos;
        }
    }
    // The offsets are not cleared when an action stops asking for them, so the camera fades back
    // from its last place instead of jumping.
    m_camPosWeight = FPCameraWeightStep(m_camPosWeight, pos, step, interval);
    m_camAngWeight = FPCameraWeightStep(m_camAngWeight, ang, step, interval);
}

void cFPEntity::ApplyCameraAnimation(cEntity* player) {
    // With both weights at 0 the view is not written at all. FollowView has to run first, as it
    // sets weights and offsets.
    if (!(m_camPosWeight > 0.0f || m_camAngWeight > 0.0f) || !g_hooks.writeView)
        return;
    sFPPlayerState p;
    if (!player || !g_hooks.read || !g_hooks.read(player, &p) || !p.firstPerson)
        return;
    V3D vp = p.viewPos, va = p.viewAng;
    if (m_camPosWeight > 0.0f)
        vp = vp + m_camPosOffset * FPSmoothWeight(m_camPosWeight);
    if (m_camAngWeight > 0.0f)
        va = va + m_camAngOffset * FPSmoothWeight(m_camAngWeight);
    g_hooks.writeView(player, vp, va);
}

cActionMove* cFPEntity::FindActionByName(const char* name) const {
    const cActClass* cls = GetActClass();
    char full[256];
    if (!cls || !name || !ComposeName(full, m_anmSet.c_str(), name))
        return nullptr;
    return cls->FindAction(full);
}

// Channel 0 only; an action on channel 1 does not show up here.
cActionMove* cFPEntity::GetCurrentAction() const {
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

// Takes null, so callers pass a lookup straight in and read false as nothing played.
bool cFPEntity::PlayPtr(cActionMove* action, bool force) {
    cActCtrl* ctrl = GetActCtrl();
    return ctrl && action && ctrl->PlayActionPtr(action, force, 1.0f);
}

// Expects the full action name, whereas the Play methods further down add the set prefix.
bool cFPEntity::PlayAction(const char* name, bool force, float blend) {
    cActCtrl* ctrl = GetActCtrl();
    return ctrl && name && ctrl->PlayAction(name, force, blend);
}

// A missing action lasts 0 s.
static float DurationOf(const cActionMove* a) { return a ? a->AnmTotalTime : 0.0f; }

float cFPEntity::GetReloadDuration() const {
    return DurationOf(FindActionByName(FormatWeaponAction("Reload%s", -1).c_str()));
}
float cFPEntity::GetPunchDuration() const { return DurationOf(GetPunchAction()); }
float cFPEntity::GetAimInitDuration() const { return DurationOf(FindActionByName("AimInit")); }
bool cFPEntity::PlaySecondaryReload() {
    sFPPlayerState p;
    ReadPlayer(&p);
    // Forced, unlike the main reload below, and named by the secondary slot's letter.
    return PlayPtr(FindSecondaryAction(FormatWeaponAction("Reload%s", p.secondSlot).c_str()), true);
}
bool cFPEntity::PlayReload() { return PlayPtr(FindActionByName(FormatWeaponAction("Reload%s", -1).c_str()), false); }
bool cFPEntity::PlayPunch() { return PlayPtr(GetPunchAction(), false); }
bool cFPEntity::PlayShow() { return PlayPtr(FindActionByName("Show"), false); }
bool cFPEntity::PlayHide() { return PlayPtr(FindActionByName("Hide"), false); }
bool cFPEntity::PlayAimInit() { return PlayPtr(FindActionByName("AimInit"), false); }
bool cFPEntity::PlayAimEnd() { return PlayPtr(FindActionByName("AimEnd"), false); }

// False means no shot was started: no such action, a channel of higher priority, or a play the
// controller refused.
bool cFPEntity::StartShot(bool keepRunning) {
    const std::string name = FormatWeaponAction("Shot%s", -1);
    cActionMove* shot = FindActionByName(name.c_str());
    cActCtrl* ctrl = GetActCtrl();
    if (!shot || !ctrl)
        return false;
    const cActChannel* ch = ctrl->GetChannel(0);
    if (ch && ch->priority > shot->PriorityLevel)
        return false;
    cActionMove* cur = GetCurrentAction();
    if (shot->isLoop) {
        cActionMove* init = FindActionByName((name + "Init").c_str());
        // A looping shot opens with its "Init" action if there is one; a call made during that
        // opening asks for the loop itself.
        if (init && cur != shot && cur != init)
            return PlayPtr(init, false);
        return PlayPtr(shot, false);
    }
    // Lets a single shot run out; without keepRunning it is started over.
    if (keepRunning && cur == shot)
        return false;
    // "Relax" is forced in first so that the same shot, even if still running, is asked for as a
    // new action.
    PlayPtr(FindActionByName("Relax"), true);
    return PlayPtr(shot, false);
}

bool cFPEntity::EndShot() {
    const std::string name = FormatWeaponAction("Shot%s", -1);
    cActionMove* shot = FindActionByName(name.c_str());
    cActionMove* init = FindActionByName((name + "Init").c_str());
    cActionMove* cur = GetCurrentAction();
    // Only looping shots need an end; a single one runs out by itself.
    if (!shot || !shot->isLoop || (cur != shot && cur != init))
        return false;
    cActionMove* end = FindActionByName((name + "End").c_str());
    // A shot still in its opening goes straight to "Relax", since the loop that the end action
    // closes never began.
    if (!end || cur == init)
        end = FindActionByName("Relax");
    return PlayPtr(end, true);
}

void cFPEntity::DebugRender() {
    if (!IsActive())
        return;
    const cActClass* cls = GetActClass();
    const V3D k = cls ? cls->CenterMove : V3D(0, 0, 0);
    V3D r, rb;
    // The same two points as the wall probe in UpdateTimers, so the line shows what is tested;
    // keep both in step.
    V3DRotateEuler(&r, k, m_handsAng);
    V3DRotateEuler(&rb, V3D(k.x, k.y, 0.0f), m_handsAng);
    const V3D tip = m_handsPos + r, base = m_handsPos + rb;
    DrawLine3D(base, tip, 0xFF0000);
    DrawWireSphere(tip, 5.0f, 10, 0, 0xFFFF00);
    cActCtrl* ctrl = GetActCtrl();
    CFont2D* font = GetFontByName("Terminal8Fixed");
    if (!ctrl || !font)
        return;
    for (int i = 0; i < 4; ++i) {
        const cActChannel* ch = ctrl->GetChannel(i);
        if (!ch || !ch->action)
            continue;
        // At 30 frames per second, 0.5 s into an action whose first frame is 100, this shows 115.
        const int frame = int(ch->action->AnmFPS * ch->time) + int(ch->action->FirstFrame);
        font->PrintfTwoColorsShadow(10.0f, 120.0f + 20.0f * i, 0, 0xFFFFFF, "%5d %s", frame, ch->action->GetName());
        font->PrintfTwoColorsShadow(10.0f, 130.0f + 20.0f * i, 0, 0xFFFFFF, "      %s", ch->action->GetAnmName());
    }
}

// Returns a new entity that must be destroyed through the world's deferred deletion, not with a
// direct delete.
cEntity* MakeFPEntity(const char* name, float x, float y, float z) { return new cFPEntity(name, x, y, z); }
