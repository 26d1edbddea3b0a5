// The walking character's step: control, camera centre, the time-sliced
// movement step and the resolution of the wanted position against the
// world and other entities.
#include "AI/AIWorldManagers.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Camera/CameraEntities.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/InputActions.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponWhip.h"

#include <cmath>
#include <cstring>

namespace {

// Compared with squared lengths, so the still limit is a move of 0.05 units (0.05 * 0.05 =
// 0.0025).
const float kStillSq = 0.0025f;
// In units per second; times kKmh this comes to 500 km/h, the figure the debug message would show
// at the limit.
const float kMaxSpeed = 14000.0f;
const float kKmh = 0.035714287f;

// Gives null when there is no controller, no channel 0 or no action on it, so callers test the
// result before reading flags.
const cActionMove* Running(const cWalkCharEntity* c) {
    cActCtrl* ctrl = c->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

// The length test comes first because s + n - m would point before the string when the tail is
// longer than s.
bool EndsWith(const char* s, const char* tail) {
    const size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && !std::strcmp(s + n - m, tail);
}

float Smooth(float h) {
    return h * h * (3.0f - 2.0f * h);
}

// Moves value by at most step and stops on the target, so 0.9 toward 1.0 with step 0.25 gives 1.0.
// The step must not be negative.
float Toward(float value, float target, float step) {
    if (value < target)
        return std::fmin(target, value + step);
    return std::fmax(target, value - step);
}

// Only the presence of the track counts; its text is not read, so any value turns the behaviour
// on.
bool RunningHasTrack(const cWalkCharEntity* c, const char* key) {
    cActCtrl* ctrl = c->GetActCtrl();
    if (!ctrl || !Running(c))
        return false;
    const char* v = ctrl->GetTrackInfoAt(0, key, -1.0f);
    return v != nullptr;
}

// The member pointer picks which callback of the class to run. A null class or an unset callback
// is skipped before anything is pushed.
void CallClass(const cActClass* cls, cPy_Function cActClass::*f, cWalkCharEntity* c) {
    if (!cls)
        return;
    cPy_Function& fn = const_cast<cActClass*>(cls)->*f;
    if (!fn.IsSet())
        return;
    fn.PushObject(c);
    fn.Call(false);
}

} // namespace

// The per-step update ---------------------------------------------------------------------

void cWalkCharEntity::Update() {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl) {
        // Without an action controller a walking character is a plain living entity.
        cWithLifeEntity::Update();
        return;
    }
    const cActClass* cls = GetActClass();
    if (AIStatisticsHooks().logActionUse)
        AIStatisticsHooks().logActionUse(cls ? cls->GetName() : "", ctrl->GetChannelActionName(0));
    // The tick comes before the delta is read, and this one dt then drives the rest of the update.
    ClockTick();
    const float dt = GetClock().GetDelta();
    const cActionMove* action = Running(this);
    // Remembers whether owc.Update ran this time. If it did not, the shoot timer has to be ticked
    // separately further down.
    bool userUpdated = false;
    if (IsPlayer() && action && action->UseUserControl) {
        owc.Update(this, dt);
        userUpdated = true;
    }
    UpdatePeriod(dt);
    UpdateCameraCenter(dt);
    cWithLifeEntity::Update();

    // Balance hold.
    const int grip = FindActionIndex(ACTIONSET_WALK, "Grip");
    const cInputAction* gripAction = GetAction(ACTIONSET_WALK, grip);
    const float gripValue = gripAction ? gripAction->current[0] : 0.0f;
    // The model reports no channel-0 hold of its own yet.
    ctrl->SetHoldPrimary(bEquilibriumMode && (gripValue > 0.0f || (userUpdated && !isWalking)));
    if (bEquilibriumMode)
        ctrl->rotSpeedOverride = gripValue > 0.0f ? 0.0f : -1.0f;

    // With no time elapsed the steps below are skipped, but the camera, the base update and the
    // hold state above have already run.
    if (dt <= 1e-6f)
        return;
    if (ShotCount > 0 && WorldTime() - ShotTime > 0.1f)
        ShotCount = 0;
    UpdateStrafer(dt);
    if (!userUpdated)
        owc.TickShootTimer(dt);
    // Fetched again because the base update ran since the first read, and the earlier pointer may
    // no longer be the running action.
    action = Running(this);
    if (action && action->anmConeView && CameraNode >= 0) {
        M4D m;
        if (GetModel().GetNodeMatrix(&m, CameraNode, nullptr)) {
            // The yaw comes from the node's third axis and is turned half a circle: an axis along
            // +z gives atan2(0, 1) = 0, so LookYaw becomes pi. If the node matrix can't be had,
            // LookYaw keeps its last value.
            V3D fwd(m.m[8], m.m[9], m.m[10]);
            LookYaw = std::atan2(fwd.x, fwd.z) + 3.14159265f;
        }
    } else {
        LookYaw = GetModelAngles().y;
    }
    if (oWeapCtrl) {
        // The movement steps above already took this step's buttons as the
        // previous ones, so the weapon step judges its presses against what it
        // saw itself: else no press would fire a semi-automatic or burst weapon.
        sCtrlButton* const seen[] = {&owc.Button(sWalkCharControl::B_SHOT), &owc.Button(sWalkCharControl::B_RELOAD),
                                     &owc.MainWeaponShoot, &owc.SecondWeaponShoot};
        // The movement side's previous states are set aside and put back after the weapon update,
        // so neither side sees the other's history. Example: a button held now, with prev already
        // 1 from movement but 0 remembered here, reads as 0 to 1, a fresh press, for the weapon;
        // afterwards 1 is remembered and prev is 1 again.
        uint8_t movedPrev[4];
        for (int i = 0; i < 4; ++i) {
            movedPrev[i] = seen[i]->prev;
            seen[i]->prev = WeaponStepButtons[i];
        }
        oWeapCtrl->Update(dt);
        for (int i = 0; i < 4; ++i) {
            WeaponStepButtons[i] = seen[i]->now;
            seen[i]->prev = movedPrev[i];
        }
    }
    UpdateWalkCharWhip(this, dt);
    if (cEntity* platform = GetPlatform()) {
        platform->SetIntensiveProcess(true);
        if (cls && cls->bIntensiveOnPlatform)
            SetIntensiveProcess(true);
    }
}

// Runs the simulation slice: view, movement, grid, then the base timers, regeneration and script
// events. Events come last so that they report the state the movement step left behind.
void cWalkCharEntity::UpdateTimers(float dt) {
    if (!GetActCtrl()) {
        cWithLifeEntity::UpdateTimers(dt);
        return;
    }
    // Where the view will be at the end of the slice: with extrapolation on, a velocity of 2 over
    // a period of 0.04 adds 0.08.
    ViewAngEnd = ViewAng;
    if (Extrapolating())
        ViewAngEnd = ViewAng + ViewAngVel * GetSlotController().GetCurrentPeriod();
    // A timed move that turns the view itself leaves the character alone;
    // one that does not still lets it turn, but not walk.
    const sCharObjMove& move = GetCharObjMove();
    if (!move.Active || !move.UseViewAng) {
        UpdateTargetSelection(dt);
        bForceWall = RunningHasTrack(this, "ForceWall") ? 1 : 0;
        if (DisableControl || move.Active)
            UpdateOrientation(dt);
        else
            MoveStep(dt);
        UpdateInCollisionGrid();
    }
    if (!GetFollowCamera())
        FPSEntity.Reset();
    const cActionMove* action = Running(this);
    if (!(action && action->isCombo))
        ComboStatus = 0;
    cWithLifeEntity::UpdateTimers(dt);
    UpdateRegeneration(dt);
    UpdateEventCallbacks();
}

// The movement step -----------------------------------------------------------------------

void cWalkCharEntity::MoveStep(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return;
    const cActClass* cls = GetActClass();
    const cActionMove* action = Running(this);
    const bool flying = (cls && cls->CanFly) || (action && action->CanFly);
    UpdateViewRotation(dt);
    RebuildActionPrefix();
    // A weapon prefix change is folded into the general flag, which UpdateEventCallbacks reads
    // later in the same slice.
    if (bWeaponPrefixChanged) {
        bPrefixChanged = 1;
        bWeaponPrefixChanged = 0;
    }
    UpdateCrouch();
    V3D position;
    GetPosition(&position);
    // A set mark means PrevPos already holds the start position to use, so it is kept for this one
    // step and the mark is consumed.
    if (bPrevPosMarked)
        bPrevPosMarked = 0;
    else
        PrevPos = position;
    ApplyPush(dt);
    ApplyPlatformDisplacement(dt);
    UpdateOrientation(dt);
    action = Running(this);
    if (!(action && action->IgnoreFloor)) {
        if (flying)
            UpdateFlight(dt);
        else
            UpdateGravity(dt);
    }
    UpdateLocomotion(dt);
    GetPosition(&position);
    // The squared length of the wanted move, before any collision response.
    LastMoveSq = (position - PrevPos).LengthSq();
    const float r = GetRadius();
    // A character standing still is normally not resolved. If the box around it, widened by 30
    // units and reaching down past the floor distance, passes the world test, the step is treated
    // as a move. LastMoveSq is set by hand to 0.003, just above kStillSq, since the 0.003 shift of
    // PrevPos squared would be only 0.000009.
    if (LastMoveSq < kStillSq) {
        const V3D lo(-(r + 30.0f), -(FloorDist + 30.0f), -(r + 30.0f)), hi(r + 30.0f, r + 30.0f, r + 30.0f);
        if (WorldBoxTest(position, lo, hi, 0x400)) {
            PrevPos = position - V3D(0.0f, 0.003f, 0.0f);
            LastMoveSq = 0.003f;
            SetIntensiveProcess(true);
        }
    }
    // While this timer runs, even a motionless character goes through collision resolution.
    if (ForcePlayerTestTime > 0.0f) {
        ForcePlayerTestTime -= dt;
        if (LastMoveSq < kStillSq)
            LastMoveSq = 0.003f;
    }
    action = Running(this);
    if (LastMoveSq < kStillSq) {
        CollideEntity.Reset();
        // Drops moves shorter than 0.05 units, so tiny shifts don't add up into unchecked drift.
        MoveTo(PrevPos);
        cEntity* body = GetFloorBody().Get();
        if (body && body->IsTypeHash(EntityType::PxBodyPhysics) && !static_cast<cPxBodyPhysics*>(body)->IsSleeping())
            SetIntensiveProcess(true); // a woken body under the character keeps it under test
    } else if (!(action && action->IgnoreCollision) && !cWithLifeEntity::IgnoresCollision()) {
        ResolveMove(dt, flying);
    }
    GetPosition(&position);
    // A paused clock has no step to measure a velocity over.
    if (dt > 0.0f) {
        // Measured from the net displacement after collision, so a character stopped by a wall
        // gets the speed it really had. It also replaces the temporary value ResolveMove leaves in
        // the velocity.
        V3D velocity = (position - PrevPos) * (1.0f / dt);
        const float speed = velocity.Length();
        if (speed > kMaxSpeed) {
            DebugPrintf("Character %s, was trying to run at %f Km/h.\n Previous speed %f Km/h.", GetName(),
                        double(speed * kKmh), double(std::sqrt(LastMoveSq) / dt * kKmh));
            if (!RunningHasTrack(this, "SkipFixSpeed")) {
                // Scaling keeps the direction. At a speed of 28000 the factor is 0.5, so with dt
                // 0.01 a move of 280 units is cut to 140, and the position is rebuilt from PrevPos
                // to match.
                velocity = velocity * (kMaxSpeed / speed);
                MoveTo(PrevPos + velocity * dt);
                DebugPrintf("(Fixed)\n");
            } else {
                DebugPrintf("(Ignored)\n");
            }
        }
        cWithLifeEntity::SetVelocity(velocity);
    }
    UpdateButtonCallbacks(dt);
    if (owc.CornerView != 0 && CornerShotDrawFunc.IsSet()) {
        CornerShotDrawFunc.PushString(GetName());
        CornerShotDrawFunc.Call(false);
    }
    if (oWeapCtrl)
        oWeapCtrl->UpdateZoom(dt);
    owc.ResetSlot();
    // Cleared only at the end, because RequestPush uses the flag to take one push at a time and
    // PushOther needs it during ResolveMove to pass a push along.
    bPushed = 0;
    UpdateTraversalProbe(dt);
    UpdateGhostTime(dt);
    SetPlatformLinkPosition();
}

// The wanted position against the map, then against other entities.
void cWalkCharEntity::ResolveMove(float dt, bool flying) {
    const cActClass* cls = GetActClass();
    const bool huge = cls && cls->HugeChar;
    const float r = GetRadius();
    V3D wanted;
    GetPosition(&wanted);
    V3D result = wanted;
    if (!huge) {
        const unsigned mask = unsigned(GetMoveCollisionFlags());
        if (flying) {
            const bool hit = WorldSphereSlide(PrevPos, wanted, r, &result, mask, &MoveBoxCache);
            // After a hit, the player gets a second sweep that keeps the slid x and z but asks
            // again for the wanted height, so touching a wall doesn't cost the vertical part of
            // the flight.
            if (hit && IsPlayer())
                WorldSphereSlide(PrevPos, V3D(result.x, wanted.y, result.z), r, &result, mask, &MoveBoxCache);
            SlidingAndFallingTime = 0.0f;
        } else if (isFalling) {
            const bool hit = WorldSphereSlide(PrevPos, wanted, r, &result, mask, &MoveBoxCache);
            // Only when the slide cut the height short; this sweep goes on straight up or down
            // from where the first one ended.
            if (hit && IsPlayer() && result.y != wanted.y) {
                const V3D from = result;
                WorldSphereSlide(from, V3D(result.x, wanted.y, result.z), r, &result, mask, &MoveBoxCache);
            }
            if (GetVelocity().y > 0.0f) {
                SlidingAndFallingTime = 0.0f;
            } else if (!hit) {
                // Free fall wears the timer down at two thirds of the rate at which contact builds
                // it up: 0.3 seconds of sliding takes 0.45 seconds to undo.
                SlidingAndFallingTime -= dt * 2.0f / 3.0f;
            } else {
                SlidingAndFallingTime += dt;
                // The timer is not reset here, so a callback repeats on each step with contact
                // while its limit stays exceeded.
                if (cls && SlidingAndFallingTime >= cls->SlideFallLimit)
                    CallClass(cls, &cActClass::OnSlideFallLimit, this);
                if (cls && SlidingAndFallingTime >= cls->SlideFallLimitBreak)
                    CallClass(cls, &cActClass::OnSlideFallLimitBreak, this);
            }
        } else {
            SlidingAndFallingTime = 0.0f;
            // On the ground the move is split: first straight up or down at the old x and z, then
            // sideways at the height actually reached. The sideways sweep is two-dimensional and
            // relies on both ends having the same y.
            V3D middle = PrevPos;
            if (PrevPos.y != wanted.y)
                WorldSphereSlide(PrevPos, V3D(PrevPos.x, wanted.y, PrevPos.z), r, &middle,
                                 unsigned(WorldCollisionMask), &MoveBoxCache);
            wanted.y = middle.y;
            // The wall mask is switched on only once the path is clear in both directions with
            // walls included, so a character that still touches a wall isn't suddenly held by it.
            if (!bWallMaskActive && !(middle == wanted)) {
                const unsigned both = unsigned(WorldCollisionMask | WallCollisionMask);
                V3D scratch;
                if (!WorldSphereSlide2D(middle, wanted, r, &scratch, both) &&
                    !WorldSphereSlide2D(wanted, middle, r, &scratch, both))
                    bWallMaskActive = 1;
            }
            // The flags are asked for again here, since bWallMaskActive may have changed just
            // above.
            WorldSphereSlide2D(middle, wanted, r, &result, unsigned(GetMoveCollisionFlags()), &MoveBoxCache);
        }
        MoveTo(result);
    }

    // Entities.
    V3D position = result;
    // From here until MoveStep sets the measured value, the velocity serves as an accumulator:
    // OnCollideEntity adds its separation offset to it, and that offset is added to the position
    // as a distance, without dt. It must start at zero or old speed would shift the character.
    cWithLifeEntity::SetVelocity(V3D());
    cWorld* world = GetWorld();
    const float hi = GetCapsule().HiCapsule, lo = GetCapsule().LoCapsule;
    if (world && !IgnoresCollision()) {
        cEntity* other = nullptr;
        if (world->FindEntitiesInBox(this, 17, PrevPos, V3D(r, r, r), &other, true, &position, hi, lo)) {
            CollideEntity.Reset();
            other->AttachRef(&CollideEntity);
            OnCollideEntity(other);
            if (other->IsTypeHash(EntityType::WalkChar))
                PushOther(static_cast<cWalkCharEntity*>(other));
            position = position + GetVelocity();
            MoveTo(position);
        } else {
            CollideEntity.Reset();
        }
    }
    if (!huge) {
        V3D point;
        sWorldLineHit line{};
        V3D contact;
        // Separation from an entity may have pushed the character into or through the map. The
        // line catches a crossing, the sphere catches an overlap at the end point.
        if (WorldLine3DTest(PrevPos, position, &point, &line, unsigned(WorldCollisionMask)) ||
            WorldSphereTest(position, position, r, &contact, unsigned(WorldCollisionMask))) {
            position = PrevPos;
            MoveTo(position);
        }
    }
    if (world && !IgnoresCollision()) {
        cEntity* other = nullptr;
        // A last look at the final place: if an entity still overlaps it, the step is undone and
        // that entity becomes the collided one.
        if (world->FindEntitiesInBox(this, 17, position, V3D(r, r, r), &other, true, nullptr, hi, lo)) {
            MoveTo(PrevPos);
            CollideEntity.Reset();
            other->AttachRef(&CollideEntity);
        }
    }
}

// The player pushes whoever it touches, and others push only while being pushed themselves, so a
// push travels through a crowd. Dividing by the length gives a fixed speed: an offset of (3, 0, 4)
// has length 5 and yields 0.6 and 0.8 of CharUsrPushSpeed. Coinciding positions give no direction
// and no push.
void cWalkCharEntity::PushOther(cWalkCharEntity* other) {
    V3D mine, theirs;
    GetPosition(&mine);
    other->GetPosition(&theirs);
    V3D d = theirs - mine;
    if (IsPlayer()) {
        // Flattened so that a player standing higher or lower doesn't push the other up or down.
        d.y = 0.0f;
        const float len = d.Length();
        if (len > 0.0f)
            other->RequestPush(d * (WalkCharConfig().CharUsrPushSpeed / len));
    } else if (bPushed) {
        const float len = d.Length();
        if (len > 0.0f)
            other->RequestPush(d * (WalkCharConfig().CharUsrPushSpeed / len));
    }
}

// Picks the slice length from visibility and distance to the nearest player, then eases toward it
// at 0.1 per second: going from 0.04 to 0.1 takes about 0.6 seconds.
void cWalkCharEntity::UpdatePeriod(float dt) {
    if (UsrControl != -1)
        return;
    const cActClass* cls = GetActClass();
    float wanted;
    if (GetModel().WasRendered()) {
        wanted = cls ? cls->VisibleSlotTime : 0.04f;
    } else {
        // Negative means no player was found, which falls through to the far case. Distances stay
        // squared, so the limit is squared too.
        float nearest = -1.0f;
        V3D p;
        GetPosition(&p);
        if (cWorld* world = GetWorld())
            for (int i = 0; i < cWorld::PLAYERS; ++i)
                if (cEntity* player = world->GetPlayer(i)) {
                    V3D q;
                    player->GetPosition(&q);
                    const float d = (q - p).LengthSq();
                    if (nearest < 0.0f || d < nearest)
                        nearest = d;
                }
        const float reduce = WalkCharConfig().CharProcessReduction;
        if (nearest >= 0.0f && nearest < reduce * reduce)
            wanted = cls ? cls->HiddenNearSlotTime : 0.04f;
        else
            wanted = cls ? cls->HiddenFarSlotTime : 0.1f;
    }
    cSlotController& slots = GetSlotController();
    const float period = Toward(slots.GetCurrentPeriod(), wanted, dt * 0.1f);
    if (period != slots.GetCurrentPeriod()) {
        // The remaining countdown is carried over the reset, so a period that changes a little on
        // each update doesn't disturb the slice already pending.
        const float countdown = slots.GetCountdown();
        slots.Reset(period);
        slots.SetCountdown(countdown);
    }
}

void cWalkCharEntity::UpdateCameraCenter(float dt) {
    const cActClass* cls = GetActClass();
    if (!cls)
        return;
    const sWalkCharConfig& cfg = WalkCharConfig();
    V3D aim = cls->CenterAim;
    if (oWeapCtrl && oWeapCtrl->IsZoomed())
        aim.x *= oWeapCtrl->ZoomFactor;
    // A zero zoom time gives rate 1, enough to finish a blend between 0 and 1 in one call.
    const float zoomRate = cfg.CharZoomTime > 0.0f ? dt / cfg.CharZoomTime : 1.0f;
    V3D centre;
    if (cfg.WalkCameraCenter == 0.0f) {
        const bool aiming = owc.UseFPS || owc.IsAiming;
        AimBlend = Toward(AimBlend, aiming ? 1.0f : 0.0f, zoomRate);
        const float s = Smooth(Smooth(AimBlend));
        centre = cls->CenterPC * (1.0f - s) + cls->CenterMove * s;
        CornerBlend = Toward(CornerBlend, float(owc.CornerView), zoomRate);
        // The sign picks the side and the size is the weight. At -0.5 the x offset is multiplied
        // by -0.5 and then mixed in by half, so it contributes -0.25 of its full value.
        if (CornerBlend != 0.0f) {
            const float e = std::fabs(CornerBlend);
            V3D v = cls->Center3Aim * (1.0f - AimBlend) + aim * AimBlend;
            v.x *= CornerBlend;
            centre = centre * (1.0f - e) + v * e;
        }
    } else {
        const float rate = cfg.CameraAimSwitchVel * dt;
        // Between the two thresholds the last side is kept, so the camera doesn't swing back when
        // strafing stops.
        if (owc.Str > 0.75f)
            CameraCenterLeft = 0;
        else if (owc.Str < -0.75f)
            CameraCenterLeft = 1;
        // In this mode CornerBlend runs from 0 to 1 as a side selector, unlike the signed weight
        // in the branch above.
        CornerBlend = std::fmin(1.0f, std::fmax(0.0f, CornerBlend + (CameraCenterLeft ? rate : -rate)));
        AimBlend = std::fmin(1.0f, std::fmax(0.0f, AimBlend + (!ActionPrefix.empty() ? rate : -rate)));
        const float s = Smooth(Smooth(AimBlend)), k = Smooth(Smooth(CornerBlend));
        // The factor 2k - 1 turns the selector into a side: k = 0 gives -aim.x, 0.5 gives the
        // middle and 1 gives +aim.x, each weighted by the aim blend s.
        centre.x = (1.0f - s) * cls->CenterMove.x + s * (2.0f * k - 1.0f) * aim.x;
        centre.y = (1.0f - s) * cls->CenterMove.y + s * aim.y;
        centre.z = (1.0f - s) * cls->CenterMove.z + s * aim.z;
    }
    CamCenter = centre;
    CrouchBlend = Toward(CrouchBlend, 0.0f, cfg.CharCrouchTime > 0.0f ? dt / cfg.CharCrouchTime : 1.0f);
    if (bCheckFPSVisible) {
        cEntity* cam = GetFollowCamera();
        // The model is hidden while aiming or in first person with the follow camera this close,
        // and shown again as soon as one of these conditions fails.
        const bool near = (owc.UseFPS || owc.IsAiming) && cam && cam->IsTypeHash(EntityType::FCam) &&
                          static_cast<cFollowCamEntity*>(cam)->GetCurrentDistance() <= FPSCamDist();
        bFPSNear = near ? 1 : 0;
        if (near)
            GetModel().Hide();
        else
            GetModel().Show();
    }
}

void cWalkCharEntity::UpdateStrafer(float dt) {
    const cActClass* cls = GetActClass();
    const bool was = isStrafer != 0;
    isStrafer = cls && cls->StrafeChar &&
                        (WalkCharConfig().WalkCameraCenter == 0.0f || !IsPlayer() || owc.ForceCenterCameraVal)
                    ? 1
                    : 0;
    // Only on entering strafe mode, so isWalking can still change afterwards.
    if (isStrafer && !was)
        isWalking = 1;
    const cActionMove* action = Running(this);
    // An action can raise the blend without making the character a strafer. At 2 per second a full
    // change takes half a second.
    const bool toward = (action && action->IgnoreStraferInTurnAngles) || isStrafer;
    StraferBlend = Toward(StraferBlend, toward ? 1.0f : 0.0f, 2.0f * dt);
}

void cWalkCharEntity::UpdateEventCallbacks() {
    const cActClass* cls = GetActClass();
    if (!cls)
        return;
    cActClass* c = const_cast<cActClass*>(cls);
    if (bCallFallEvent) {
        CallClass(cls, &cActClass::OnFall, this);
        bCallFallEvent = 0;
    }
    if (bCallOnSwitchFall) {
        CallClass(cls, &cActClass::OnSwitchFall, this);
        bCallOnSwitchFall = 0;
    }
    // Walk and sprint events fire on a change only; the new state is stored before the script
    // call.
    if (isWalking != bWasWalking) {
        bWasWalking = isWalking;
        if (c->OnWalkSwitch.IsSet()) {
            c->OnWalkSwitch.PushObject(this);
            c->OnWalkSwitch.PushInt(isWalking);
            c->OnWalkSwitch.Call(false);
        }
    }
    cActCtrl* ctrl = GetActCtrl();
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : "";
    name = name ? name : "";
    // Sprint is recognised by the end of the action name, so whatever prefix stands before it
    // doesn't matter.
    const uint8_t sprinting =
        EndsWith(name, "Sprint") || EndsWith(name, "SprintInit") || EndsWith(name, "SprintEnd") ? 1 : 0;
    if (sprinting != bWasSprinting) {
        bWasSprinting = sprinting;
        if (c->OnSprintSwitch.IsSet()) {
            c->OnSprintSwitch.PushObject(this);
            c->OnSprintSwitch.PushInt(sprinting);
            c->OnSprintSwitch.Call(false);
        }
    }
    if (bPrefixChanged)
        CallClass(cls, &cActClass::OnSufixChange, this);
    SetLastStepSurface(PendingSurface);
}

void cWalkCharEntity::SetLastStepSurface(int surface) {
    if (surface == iLastStepSurface)
        return;
    // Kept because the callback receives both surfaces, old first, while the field already holds
    // the new one.
    const int old = iLastStepSurface;
    iLastStepSurface = surface;
    const cActClass* cls = GetActClass();
    cActClass* c = const_cast<cActClass*>(cls);
    if (c && c->OnSurfaceChange.IsSet()) {
        c->OnSurfaceChange.PushObject(this);
        c->OnSurfaceChange.PushInt(old);
        c->OnSurfaceChange.PushInt(surface);
        c->OnSurfaceChange.Call(false);
    }
}

void cWalkCharEntity::UpdateGhostTime(float dt) {
    if (GhostTime <= 0.0f)
        return;
    GhostTime -= dt;
    if (GhostTime >= 0.0f)
        return;
    cWorld* world = GetWorld();
    V3D p;
    GetPosition(&p);
    const float r = GetRadius();
    cEntity* other = nullptr;
    // When the time runs out while an entity still overlaps, it is extended by 0.25 seconds and
    // tested again later, so ghost time doesn't end inside somebody.
    GhostTime = world && world->FindEntitiesInBox(this, 17, p, V3D(r, r, r), &other, true) ? 0.25f : 0.0f;
}

void cWalkCharEntity::ApplyPush(float dt) {
    if (IsPlayer() || !bPushed)
        return;
    V3D p;
    GetPosition(&p);
    MoveTo(p + PushVel * dt);
    // The velocity is used once, while bPushed stays set until the end of MoveStep.
    PushVel = V3D();
}

// The first push wins: further requests are refused until the step has consumed it. Both the class
// and the running action must allow pushing, and the player is never pushed.
bool cWalkCharEntity::RequestPush(const V3D& velocity) {
    const cActClass* cls = GetActClass();
    const cActionMove* action = Running(this);
    if (IsPlayer() || bPushed || !cls || !cls->CanBePushed || !action || !action->CanBePushed)
        return false;
    bPushed = 1;
    PushVel = velocity;
    return true;
}

void cWalkCharEntity::OnCollideEntity(cEntity* other) {
    if (!GetActCtrl() || !other)
        return;
    if (!(other->GetCollisionMask() & 0x11))
        return;
    if (other->IsTypeHash(EntityType::WalkChar) && other->IgnoresCollision())
        return;
    const cActClass* cls = GetActClass();
    const cActionMove* action = Running(this);
    const bool flying = (cls && cls->CanFly) || (action && action->CanFly);
    V3D mine, theirs;
    GetPosition(&mine);
    other->GetPosition(&theirs);
    V3D moved = mine;
    // Works on a copy of the position; the entity itself isn't moved here. The difference goes
    // into the velocity, from which ResolveMove takes it as an offset.
    SeparateFrom(other, theirs, !(isFalling || flying), &moved);
    cWithLifeEntity::SetVelocity(GetVelocity() + (moved - mine));
}

void cWalkCharEntity::LoadModel(const char* file, int a, int b, int c, int d, int e) {
    if (!file || !*file) {
        cWithLifeEntity::LoadModel(file, a, b, c, d, 0);
        return;
    }
    // The displacement is zero while the base class loads the model, then goes back through its
    // setter once the new model is in place.
    const float old = YModelDisp;
    YModelDisp = 0.0f;
    cWithLifeEntity::LoadModel(file, a, b, c, d, e);
    CModeloHandle& model = GetModel();
    const int root = model.FindNode("DC_Root"), floor = model.FindNode("DC_Floor");
    // Height of the root above the floor node, for example 95 - 5 = 90. Without both nodes the
    // previous FloorDist stays.
    if (root >= 0 && floor >= 0)
        FloorDist = model.GetNodePosition(root, false).y - model.GetNodePosition(floor, false).y;
    // May be negative when the node isn't there, which is why Update tests the index before using
    // it.
    CameraNode = model.FindNode("DC_Camera");
    SetYModelDisp(old);
}

void cWalkCharEntity::UpdateEmbeddedActor() {
    // Nothing creates an embedded actor for a walking character.
}
