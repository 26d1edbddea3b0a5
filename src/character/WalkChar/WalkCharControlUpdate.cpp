// The player's step of the control state: the "Walk" input actions of the
// character's player slot turned into axes, buttons, modes and timers.
#include "Actions/ActCtrl.h"
#include "Entities/Camera/CameraEntities.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/InputActions.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

const float kPi = 3.14159265f;

// The actions this step reads, by name; their positions in the set are looked up once.
enum eAct {
    // The order here is tied to kActNames below: an enumerator's value is its index into that
    // table, so an action is added to both at the same place.
    A_TURN_UP,
    A_TURN_DOWN,
    A_TURN_LEFT,
    A_TURN_RIGHT,
    A_BLOCK_STRAFE,
    A_FORWARD,
    A_BACKWARD,
    A_STRAFE_LEFT,
    A_STRAFE_RIGHT,
    A_STRAFE_UP,
    A_STRAFE_DOWN,
    A_STRAFE_TURN_LEFT,
    A_STRAFE_TURN_RIGHT,
    A_SWITCH_RUN_WALK,
    A_SPRINT,
    A_SHIFT,
    A_SWITCH_CROUCH,
    A_SWITCH_LOCK_ENEMY,
    A_LOCK_ENEMY,
    A_SWITCH_ZOOM,
    A_SWITCH_FPS,
    A_NEXT_ACTION,
    A_PREV_ACTION,
    A_FREE_CAMERA,
    A_FLASHLIGHT,
    A_TAKE_SPECIAL,
    A_TAKE_SPECIAL_PLUS,
    A_ORDERS_MAIN,
    A_ORDERS_SIDE,
    A_SWITCH_CHARACTER,
    A_DIGITAL_UP,
    A_DIGITAL_DOWN,
    A_DIGITAL_LEFT,
    A_DIGITAL_RIGHT,
    A_PC_DIGITAL_UP,
    A_PC_DIGITAL_DOWN,
    A_PC_DIGITAL_LEFT,
    A_PC_DIGITAL_RIGHT,
    A_MAIN_SHOT,
    A_SECONDARY_SHOT,
    A_COUNT
};

// Sized by A_COUNT, so a name left out at the end would compile and leave a null pointer for
// FindActionIndex. The spelling is the lookup key; "Secondaryshot" has the same lower-case s in
// both tables.
const char* const kActNames[A_COUNT] = {
    "TurnUp",         "TurnDown",        "TurnLeft",       "TurnRight",      "BlockStrafe",     "Forward",
    "Backward",       "StrafeLeft",      "StrafeRight",    "StrafeUp",       "StrafeDown",      "StrafeTurnLeft",
    "StrafeTurnRight", "SwitchRunWalk",  "Sprint",         "Shift",          "SwitchCrouch",    "SwitchLockEnemy",
    "LockEnemy",      "SwitchZoom",      "SwitchFPS",      "NextAction",     "PrevAction",      "FreeCamera",
    "Flashlight",     "TakeSpecial",     "TakeSpecialPlus", "OrdersMain",    "OrdersSide",      "SwitchCharacter",
    "DigitalUp",      "DigitalDown",     "DigitalLeft",    "DigitalRight",   "PC_DigitalUp",    "PC_DigitalDown",
    "PC_DigitalLeft", "PC_DigitalRight", "MainShot",       "Secondaryshot"};

// The buttons of both sets: the plain name, its shifted twin, and where it lands.
enum eSetButton {
    // Indexes kSetNames, row for row. MainShot and Secondaryshot stand here as well as in eAct,
    // because this table also knows their shifted twins.
    SB_USE,
    SB_JUMP,
    SB_HIT,
    SB_LINK,
    SB_RELOAD,
    SB_SWITCH_WEAPON,
    SB_SPECIAL,
    SB_SPECIAL_PLUS,
    SB_AREA_ATTACK,
    SB_DIRECTIONAL_ATTACK,
    SB_RANGED_ATTACK,
    SB_GRIP,
    SB_PARRY,
    SB_SHOT,
    SB_MAIN_SHOT,
    SB_SECONDARY_SHOT,
    SB_COUNT
};
// Column 0 is read for the plain set and column 1 for the shifted set; sPad::SetValue picks the
// column.
const char* const kSetNames[SB_COUNT][2] = {
    {"Use", "ShiftUse"},
    {"Jump", "ShiftJump"},
    {"Hit", "ShiftHit"},
    {"Link", "ShiftLink"},
    {"Reload", "ShiftReload"},
    {"SwitchWeapon", "ShiftSwitchWeapon"},
    {"Special", "ShiftSpecial"},
    {"SpecialPlus", "ShiftSpecialPlus"},
    {"AreaAttack", "ShiftAreaAttack"},
    {"DirectionalAttack", "ShiftDirectionalAttack"},
    {"RangedAttack", "ShiftRangedAttack"},
    {"Grip", "ShiftGrip"},
    {"Parry", "ShiftParry"},
    {"Shot", "ShiftShot"},
    {"MainShot", "ShiftMainShot"},
    {"Secondaryshot", "ShiftSecondaryshot"},
};

// Resolves both name tables to positions in the "Walk" set, so that the step itself reads by index
// and compares no strings.
struct sWalkActions {
    int act[A_COUNT];
    int set[SB_COUNT][2];
    sWalkActions() {
        for (int i = 0; i < A_COUNT; ++i)
            act[i] = FindActionIndex(ACTIONSET_WALK, kActNames[i]);
        for (int i = 0; i < SB_COUNT; ++i)
            for (int s = 0; s < 2; ++s)
                set[i][s] = FindActionIndex(ACTIONSET_WALK, kSetNames[i][s]);
    }
};

// The local static is built on the first call, not at program start, and its indices are kept from
// then on. The "Walk" set therefore has to be filled before the first sample; an action added
// later would not be picked up.
const sWalkActions& WalkActs() {
    static const sWalkActions actions;
    return actions;
}

// One player slot's view of the "Walk" set; actions the set lacks read 0.
struct sPad {
    // Indexes the current and previous arrays without a range check here. Update admits 0 to 3; a
    // direct caller of IsShotDown must pass a valid slot itself.
    int slot;
    const cInputAction* At(int index) const { return GetAction(ACTIONSET_WALK, index); }
    float Now(int index) const {
        const cInputAction* a = At(index);
        return a ? a->current[slot] : 0.0f;
    }
    float Prev(int index) const {
        const cInputAction* a = At(index);
        return a ? a->previous[slot] : 0.0f;
    }
    float operator[](eAct a) const { return Now(WalkActs().act[a]); }
    bool Pressed(eAct a) const { return ActionJustPressed(At(WalkActs().act[a]), slot); }
    bool Released(eAct a) const { return ActionJustReleased(At(WalkActs().act[a]), slot); }
    // shifted: the "Shift" twin; specials swapped when asked.
    float SetValue(int button, bool shifted, bool swapSpecials) const {
        // The swap happens before the lookup, so it applies to both columns: SB_SPECIAL with
        // shifted and swapSpecials set reads "ShiftSpecialPlus". The second test must stay an
        // else, or the first swap would be undone at once.
        if (swapSpecials && button == SB_SPECIAL)
            button = SB_SPECIAL_PLUS;
        else if (swapSpecials && button == SB_SPECIAL_PLUS)
            button = SB_SPECIAL;
        return Now(WalkActs().set[button][shifted ? 1 : 0]);
    }
};

// Answers null both for no camera and for one of another type; the type test is what makes the
// static_cast valid.
cFollowCamEntity* FollowCamOf(cWalkCharEntity* c) {
    cEntity* cam = c->GetFollowCamera();
    return cam && cam->IsTypeHash(EntityType::FCam) ? static_cast<cFollowCamEntity*>(cam) : nullptr;
}

// Takes the action of channel 0, or null when the controller, the channel or the action is absent,
// so callers test the result before reading tuning values from it.
const cActionMove* RunningAction(cWalkCharEntity* c) {
    cActCtrl* ctrl = c->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

// Writes the current byte and leaves prev alone. That keeps Pressed() true for the rest of the
// step, until the owner closes it.
void SetButton(sCtrlButton& b, bool on) {
    b.now = on ? 1 : 0;
}

} // namespace

// Any of three actions of the chosen set counts as a shot, each from a light pull of more than
// 0.15. SampleButtons calls this once for each set, with opposite values of shift.
bool sWalkCharControl::IsShotDown(int slot, bool shift) const {
    if (BlockShot)
        return false;
    const sPad pad{slot};
    const bool swap = SpecialsInverted != 0;
    return pad.SetValue(SB_SHOT, shift, swap) > 0.15f || pad.SetValue(SB_MAIN_SHOT, shift, swap) > 0.15f ||
           pad.SetValue(SB_SECONDARY_SHOT, shift, swap) > 0.15f;
}

// Having a fixed camera attached is not enough: the follow camera must also be following the
// player. A true answer implies that FollowCamOf is not null, which Update relies on when it
// dereferences followCam.
bool sWalkCharControl::IsOnFixedCamera(cWalkCharEntity* character) {
    cFollowCamEntity* cam = FollowCamOf(character);
    return cam && cam->GetFixedCamera() && cam->IsFollowingPlayer();
}

// Works in two independent parts on the turn rates already in HRot and VRot: first a scaling by
// slowDown, then an added pull that follows the target's relative motion. A factor of 0 switches
// its part off; a slowDown of 0 does not stop the view. Since the scaling comes first, the pull is
// not damped by it.
void sWalkCharControl::ApplyAimBrake(cWalkCharEntity* character, cEntity* target, float slowDown, float pull,
                                     float dt) {
    const sWalkCharControlConfig& cfg = WalkCharControlConfig();
    if (cfg.AimBrakeFollow && slowDown != 0.0f) {
        HRot *= slowDown;
        VRot *= slowDown;
        TurnAccel = 0.0f;
    }
    if (!cfg.AimBrakeSpeed || pull == 0.0f || !target || !target->IsTypeHash(EntityType::Obj))
        return;
    // A paused clock gives no step to measure the drift over: no pull then.
    if (!(dt > 0.0f))
        return;
    cObjEntity* obj = static_cast<cObjEntity*>(target);
    float lx = 0.0f, ly = 0.0f;
    if (cfg.AimBrakeFollow) {
        // Brings the target's velocity to the character's clock: a target at clock speed 0.5
        // beside a character at 1 counts with half its velocity. A stopped character clock gives
        // the ratio 1 instead of a division by zero.
        const float mine = character->GetClock().GetSpeed();
        const float k = mine > 0.0f ? obj->GetClock().GetSpeed() / mine : 1.0f;
        // The dt in this divisor cancels against the dt in f below, so the amount added to HRot
        // and VRot depends on the relative velocity and not on the step length.
        const V3D drift = (character->GetVelocity() - obj->GetVelocity() * k) * (1.0f / (20.0f * dt));
        V3D local;
        const V3D view = character->GetViewAng();
        // The negated view angles turn the world-space drift into the view's own frame, where x
        // feeds the yaw rate and y the pitch rate.
        V3DRotateEuler(&local, drift, V3D(-view.x, -view.y, 0.0f));
        lx = local.x;
        ly = local.y;
    }
    V3D a, b;
    character->GetPosition(&a);
    target->GetPosition(&b);
    // The clamp shapes the fade of the pull. At 400 or nearer the bracket below is 1 - 0.08 =
    // 0.92, at 800 it is 0.42, and at 5000 or beyond it is 0.08 - 0.08 = 0, so a far target has no
    // pull and the factor never turns negative.
    const float d = std::fmin(5000.0f, std::fmax(400.0f, (b - a).Length()));
    const float f = dt * (400.0f / d - 0.08f) * 1.08f * pull;
    HRot += f * lx;
    VRot += f * ly;
    TurnAccel = 0.0f;
}

// Builds the record in a fixed order: raw turn input, rates, movement, buttons, then corrections
// that overwrite or limit earlier results. Later stages depend on earlier ones: the hold menus
// need the sampled buttons, the view limits need the final HRot, and the Usr copies are taken
// last. PrevWalk, PrevStr and the buttons' prev bytes are read here but not written.
void sWalkCharControl::Update(cWalkCharEntity* character, float dt) {
    // Leaves before anything is cleared, so while user control is ignored the axes and buttons
    // keep what a script or another controller put there.
    if (IgnoreUserControl || !character)
        return;
    const sWalkCharControlConfig& cfg = WalkCharControlConfig();
    const sWalkCharConfig& wcfg = WalkCharConfig();
    const int slot = character->GetPlayerIndex();
    // The slot indexes the per-player arrays of the input actions, so a character without a player
    // slot must stop here.
    if (slot < 0 || slot > 3)
        return;
    const sPad pad{slot};
    cWeaponCtrl* weapons = character->GetWeaponCtrl();
    const cActionMove* action = RunningAction(character);
    const cActClass* cls = character->GetActClass();
    cFollowCamEntity* followCam = FollowCamOf(character);
    const bool fixedCam = IsOnFixedCamera(character);
    const V3D view = character->GetViewAng();
    const float bodyYaw = character->GetAngles().y;

    // 2-3: turn input.
    HRot = VRot = Walk = Str = Up = FixedCamHRot = FixedCamVRot = 0.0f;
    // On a fixed camera the turn stick goes to the FixedCam pair and HRot and VRot stay 0, so at
    // this point the stick does not turn the character's view.
    if (fixedCam) {
        FixedCamHRot = pad[A_TURN_RIGHT] - pad[A_TURN_LEFT];
        FixedCamVRot = pad[A_TURN_UP] - pad[A_TURN_DOWN];
    } else {
        const float t = pad[A_TURN_RIGHT] - pad[A_TURN_LEFT];
        // Holding the block-strafe action turns the horizontal stick into sideways movement. Str
        // is filled early for that reason, and the movement stage adds to it instead of assigning.
        if (pad[A_BLOCK_STRAFE] > 0.5f)
            Str = t;
        else
            HRot = t;
        VRot = pad[A_TURN_UP] - pad[A_TURN_DOWN];
        if (cfg.InvertCharAxisControl != 0)
            VRot = -VRot;
    }

    // 4: turn acceleration.
    cEntity* lockTarget = LockTarget.Get();
    // Both rates are still raw input here; 0.25 is the square of half deflection. Beyond it
    // TurnAccel climbs from 0 to 1 over TurnAccelTime, 1.5 seconds by default. Releasing any turn
    // direction, aiming or holding a lock starts it again from 0. IsAiming is still the previous
    // step's value, as it is refreshed further down.
    if (VRot * VRot > 0.25f || HRot * HRot > 0.25f) {
        if (pad.Released(A_TURN_RIGHT) || pad.Released(A_TURN_UP) || pad.Released(A_TURN_DOWN) ||
            pad.Released(A_TURN_LEFT))
            TurnAccel = 0.0f;
        else if (IsAiming || lockTarget)
            TurnAccel = 0.0f;
        else if (cfg.TurnAccelTime > 0.0f)
            TurnAccel = std::fmin(1.0f, TurnAccel + dt / cfg.TurnAccelTime);
        else
            TurnAccel = 1.0f;
    } else {
        TurnAccel = 0.0f;
    }

    // 5: zoom factor and aim brake. The weapon types give no brake factors yet.
    const float zoom = weapons ? weapons->ZoomFactor : 1.0f;
    // A lock target switches the brake off.
    if (cfg.AimBrake != 0 && weapons && weapons->GetCurrentType() && !lockTarget) {
        cEntity* target = character->AimEntity.Get();
        if (target && target->IsHittable() && target->IsTypeHash(EntityType::WithLife)) {
            const int tg = static_cast<cWithLifeEntity*>(target)->GetArrowIndicator().TgType;
            if (tg != 2 && tg != 3)
                ApplyAimBrake(character, target, 0.0f, 0.0f, dt);
        }
    }

    // 6: turn rates.
    const float speed = cfg.MinTurnAccelSpeed + (cfg.MaxTurnAccelSpeed - cfg.MinTurnAccelSpeed) * TurnAccel;
    // With the default settings full vertical deflection gives 1 * 1.0 * 0.5 * zoom, then times
    // speed, which runs from 1 at TurnAccel 0 to 3 at TurnAccel 1. While a lock target exists
    // TurnAccel is 0, so VRotAccel and HRotAccel then decide just whether MinTurnAccelSpeed is
    // applied.
    VRot = VRot * cfg.FullRotSpeed * cfg.VRotSpeed * zoom;
    if (!(IsAiming || (lockTarget && cfg.VRotAccel != 0)))
        VRot *= speed;
    HRot = HRot * cfg.HRotSpeed * cfg.FullRotSpeed * zoom;
    if (!(IsAiming || (lockTarget && cfg.HRotAccel != 0)))
        HRot *= speed;

    // 7-8: movement and sprint.
    Walk += pad[A_FORWARD] - pad[A_BACKWARD];
    // Adds to Str, which may already hold the turn stick from the block-strafe case.
    Str += pad[A_STRAFE_RIGHT] - pad[A_STRAFE_LEFT];
    Up += pad[A_STRAFE_UP] - pad[A_STRAFE_DOWN];
    Str += pad[A_STRAFE_TURN_RIGHT] - pad[A_STRAFE_TURN_LEFT];
    Sprint = LockUsrSprint ? 1 : (pad[A_SPRINT] > 0.5f ? 1 : 0);

    // 9: buttons.
    const float lastShot = LShTimer;
    // lastShot is saved just before this call because the call updates LShTimer. The centring test
    // below needs the old value to tell the first attack from one that continues.
    SampleButtons(character, slot, dt);

    // 10: lock and crouch.
    if (pad.Pressed(A_SWITCH_LOCK_ENEMY))
        Lock = Lock ? 0 : 1;
    // Two styles of crouching: held, where Crouch follows the button, or toggled, where each press
    // flips it.
    if (cfg.CrouckKeepPressed != 0)
        Crouch = pad[A_SWITCH_CROUCH] > 0.5f ? 1 : 0;
    else if (pad.Pressed(A_SWITCH_CROUCH))
        Crouch = Crouch ? 0 : 1;

    // 11: view toggles.
    if (weapons) {
        if (pad.Pressed(A_SWITCH_ZOOM))
            weapons->CycleZoom();
        // Read after CycleZoom so that a zoom press takes effect in this step for the turn rates
        // of the next one.
        IsAiming = weapons->IsZoomed() ? 1 : 0;
    }
    // Acts on the world's camera 0, found by name, and not on the camera that FollowCamOf returned
    // for this character.
    if (pad.Pressed(A_SWITCH_FPS)) {
        cWorld* world = GetWorld();
        const char* name = world ? world->GetCameraName(0) : nullptr;
        cEntity* cam = world && name ? world->FindEntity(name) : nullptr;
        if (cam && cam->IsTypeHash(EntityType::FCam)) {
            cFollowCamEntity* f = static_cast<cFollowCamEntity*>(cam);
            f->SetFixedMode(!f->IsFollowingPlayer());
        }
    }
    if (character->GetLife() < 1) {
        // UseFPS survives death if the action class has DeadFPS; a missing class counts as not
        // having it.
        if (!(cls && cls->DeadFPS))
            UseFPS = 0;
        if (weapons)
            weapons->ZoomLevel = 0;
        Crouch = 0;
    }

    // 12: lock and centring.
    const float lockValue = pad[A_LOCK_ENEMY];
    // One analogue value drives three results: above 0.25 it forces centring, above 0.5 it counts
    // as held, and crossing 0.85 upwards is a centring press. A pull of 0.3 thus centres the
    // camera with LockHeld still 0.
    const int lockIndex = WalkActs().act[A_LOCK_ENEMY];
    LockHeld = lockValue > 0.5f ? 1 : 0;
    ForceCenterCameraVal = (Lock || lockValue > 0.25f) ? 1 : 0;
    if (lockValue >= 0.85f && pad.Prev(lockIndex) < 0.85f)
        CenterCameraPress = 1;
    // Without a lock, attacking centres the camera too. A press that finds the posture timer at
    // rest asks for centring once, and ForceCenterCameraVal then stays on while LShTimer runs.
    // WalkCameraCenter at 0 turns this off.
    if (!ForceCenterCameraVal && wcfg.WalkCameraCenter != 0.0f) {
        if (lastShot <= 0.0f && (buttons[B_SHOT].Pressed() || buttons[B_HIT].Pressed()))
            CenterCameraPress = 1;
        if (LShTimer > 0.0f)
            ForceCenterCameraVal = 1;
    }

    // 13
    if (character->isStrafer)
        RelaxTime = wcfg.WalkCameraCenter;

    // Forced centring and the pad-turning corrections exclude each other: the lock is maintained
    // in this branch, and the turning and levelling below run just when nothing forces the camera.
    if (ForceCenterCameraVal) {
        // 14: the lock target.
        if (!lockTarget) {
            LockTimer = 0.0f;
        } else {
            if (!lockTarget->IsActive()) {
                SetLockTarget(nullptr, "inactive");
            } else if (weapons && weapons->GetCurrentType() && weapons->IsZoomed() &&
                       !weapons->KeepsLockWhileZoomed()) {
                SetLockTarget(nullptr, "zoom");
            }
            // A LockTimer of 0 means a lock without a time limit; only a positive value counts
            // down and releases the target when it runs out.
            if (LockTimer > 0.0f) {
                LockTimer -= dt;
                if (LockTimer <= 0.0f) {
                    SetLockTarget(nullptr, "timeout");
                    LockTimer = 0.0f;
                }
            }
        }
    } else {
        // 15: pad turning and the fixed camera.
        const float P = (1.5f - 0.5f * pad[A_FORWARD]) * wcfg.PadTurnSpeed;
        bool pitchTaken = false;
        const bool strafer = character->isStrafer != 0;
        if (!strafer) {
            // P falls from 1.5 to 1.0 times PadTurnSpeed as Forward goes from 0 to 1, so turning
            // is quicker when not running ahead. The running action can scale it further.
            const float P2 = P * (action ? action->TurnStrafeSpeed : 1.0f);
            if (fixedCam) {
                // While the character moves, HRot is replaced by the wrapped angle from its view
                // to the fixed camera's heading, so the view swings round the short way. The added
                // pi brings GetViewYaw to the convention of view.y, as in CameraRelativeMove.
                if (Walk != 0.0f || Str != 0.0f)
                    HRot = WrapAngle(followCam->GetViewYaw() - view.y + kPi) * P2;
                // The pitch returns to level once per step, here or below.
                VRot -= view.x;
                pitchTaken = true;
            } else {
                HRot += P2 * pad[A_STRAFE_TURN_RIGHT] - P2 * pad[A_STRAFE_TURN_LEFT];
            }
        }
        // 16: camera pitch.
        if (!strafer) {
            if (wcfg.WalkCameraCenter != 0.0f) {
                const bool idle = !character->isFalling && Walk == 0.0f && Str == 0.0f && Up == 0.0f;
                if (!idle) {
                    // A fall tilts the view towards a pitch that depends on the vertical speed.
                    // With the defaults, vy = -1500 gives c = -0.5 and a target of -1.0, so from
                    // view.x = 0.2 VRot drops by 1.2. The clamp keeps the target within
                    // CamFallMaxControl either way.
                    if (character->isFalling && !fixedCam) {
                        const float vy = character->GetVelocity().y;
                        const float c = cfg.CamFallSpeedControl != 0.0f
                                            ? std::fmax(-1.0f, std::fmin(1.0f, vy / cfg.CamFallSpeedControl))
                                            : 0.0f;
                        VRot -= view.x - c * cfg.CamFallMaxControl;
                    } else if (!pitchTaken) {
                        // Subtracting the pitch drives it back to 0. On a fixed camera this was
                        // done above, and a second time would double the rate: -0.4 instead of
                        // -0.2 for a pitch of 0.2.
                        VRot -= view.x;
                    }
                }
            }
        }
    }

    // 17: recentring.
    if (wcfg.WalkCameraCenter != 0.0f) {
        // Any input, or a fall, reloads the countdown. The rates set by recentring do not reload
        // it on the next step, because Update clears HRot and VRot before it reads the input, so
        // recentring goes on until the player acts.
        if (character->isFalling || HRot != 0.0f || VRot != 0.0f || Walk != 0.0f || Str != 0.0f || Up != 0.0f) {
            RelaxTime = wcfg.WalkCameraCenter;
        } else {
            RelaxTime -= dt;
            if (RelaxTime <= 0.0f) {
                cActionMove* relax = character->FindActionByName("Relax");
                // Recentring needs a "Relax" action that does not rotate by itself; otherwise the
                // countdown just starts over.
                if (relax && relax->RotSpeed == 0.0f) {
                    VRot = -view.x;
                    HRot = WrapAngle(bodyYaw - view.y);
                } else {
                    RelaxTime = wcfg.WalkCameraCenter;
                }
            }
        }
    }

    // 18: walk or run.
    if ((pad[A_SWITCH_RUN_WALK] > 0.5f) != (wcfg.AlwaysRun == 0)) {
        // The condition pairs the button with AlwaysRun. With AlwaysRun 0 the character walks at
        // half input unless the button is held; with it set, holding the button is what slows to a
        // walk. Up is not scaled.
        Walk *= 0.5f;
        Str *= 0.5f;
    }

    // 19
    CameraRelativeMove(character, followCam, action);

    // 20: the aim target's arrow indicator steps through its options.
    cEntity* aim = character->AimEntity.Get();
    if (character->AutoSelect && aim && aim->IsTypeHash(EntityType::WithLife)) {
        cArrowIndicator& arrow = static_cast<cWithLifeEntity*>(aim)->GetArrowIndicator();
        if (pad.Pressed(A_NEXT_ACTION))
            arrow.NextOption();
        else if (pad.Pressed(A_PREV_ACTION))
            arrow.PreviousOption();
    }
    // 21
    if (weapons)
        weapons->ApplyZoomPulse(*this, dt);

    // 22
    ApplyViewLimits(action, view.y - bodyYaw, dt);

    // 23
    UpdateHoldMenus(character, slot, dt);

    // 24
    if (character->GetLife() <= 0)
        VRot = HRot = Up = Str = Walk = 0.0f;

    // 25-26
    UpdateDoubleTap(dt);
    UsrWalk = Walk;
    UsrStr = Str;
    UsrUp = Up;
    // Straight ahead, Walk 1 and Str 0, atan2 gives pi/2 and the result is the view yaw less pi;
    // pure right strafe gives the view yaw less pi/2. The resting case below adds pi to the body
    // yaw to match this half-turn offset.
    WorldControlAng = WrapAngle(view.y - (std::atan2(Walk, Str) + kPi / 2.0f));
    UsrMoveLen = std::sqrt(UsrStr * UsrStr + UsrWalk * UsrWalk);
    // Under 0.1 the stick direction carries no useful angle, so the body's own heading is used.
    if (UsrMoveLen < 0.1f)
        WorldControlAng = WrapAngle(bodyYaw + kPi);

    // 27
    if (OverrideControls.IsSet()) {
        // The script callback runs last and gets the slot, so it finds the finished record and
        // what it changes is not overwritten in this step.
        OverrideControls.PushInt(slot);
        OverrideControls.Call(false);
    }
}

// Fills the triggers, both button sets and the shooting posture timer. The trigger order has to be
// settled before B_SHOT, and B_SHOT and B_HIT before the timer. UpdateHoldMenus may later clear
// some of these results again.
void sWalkCharControl::SampleButtons(cWalkCharEntity* character, int slot, float dt) {
    const sWalkCharControlConfig& cfg = WalkCharControlConfig();
    const sPad pad{slot};
    // 1-2: triggers and their order.
    if (BlockShot) {
        MainWeaponTrigger = SecondWeaponTrigger = 0.0f;
    } else {
        MainWeaponTrigger = pad[A_MAIN_SHOT];
        SecondWeaponTrigger = pad[A_SECONDARY_SHOT];
    }
    SetButton(MainWeaponShoot, MainWeaponTrigger > 0.15f);
    SetButton(SecondWeaponShoot, SecondWeaponTrigger > 0.15f);
    // With both triggers down neither counts as first, which lets B_SHOT come on below. The held
    // flags are cleared as well, so when one trigger is released the other is treated as a fresh
    // pull and becomes first.
    if (MainWeaponShoot.now && SecondWeaponShoot.now) {
        MainTriggerFirst = SecondTriggerFirst = MainTriggerHeld = SecondTriggerHeld = 0;
    } else {
        if (!MainTriggerHeld && MainWeaponShoot.now) {
            MainTriggerFirst = 1;
            SecondTriggerFirst = 0;
        } else if (!SecondTriggerHeld && SecondWeaponShoot.now) {
            SecondTriggerFirst = 1;
            MainTriggerFirst = 0;
        }
        if (BlockShot) {
            MainTriggerHeld = SecondTriggerHeld = 0;
        } else {
            // The same 0.15 threshold as the shoot buttons above, so the held flags and the
            // buttons change on the same pull.
            MainTriggerHeld = pad[A_MAIN_SHOT] > 0.15f ? 1 : 0;
            SecondTriggerHeld = pad[A_SECONDARY_SHOT] > 0.15f ? 1 : 0;
        }
    }
    // 3-5: the active set.
    Shift = pad[A_SHIFT] > 0.5f ? 1 : 0;
    const bool swap = SpecialsInverted != 0;
    const bool active = Shift != 0;
    // Shift exchanges the two sets. Without it buttons reads "Jump" and others reads "ShiftJump";
    // with it the reverse. The lambda passes the special swap along, so both sets honour it.
    auto v = [&](int b, bool shifted) { return pad.SetValue(b, shifted, swap); };
    // A trigger marked as first keeps the common shot button off, leaving that pull to its own
    // weapon's button.
    SetButton(buttons[B_SHOT], !(MainTriggerFirst || SecondTriggerFirst) && IsShotDown(slot, active));
    SetButton(buttons[B_USE], v(SB_USE, active) > 0.5f);
    SetButton(buttons[B_JUMP], v(SB_JUMP, active) > 0.5f);
    SetButton(buttons[B_HIT], v(SB_HIT, active) > 0.5f);
    SetButton(buttons[B_LINK], v(SB_LINK, active) > 0.5f);
    SetButton(buttons[B_SWITCH_WEAPON], v(SB_SWITCH_WEAPON, active) > 0.5f);
    if (!BlockReload)
        SetButton(buttons[B_RELOAD], v(SB_RELOAD, active) > 0.5f);
    const cActClass* cls = character->GetActClass();
    // The specials of the active set also need the action class to report them ready; without a
    // class they stay off. The other set below reports the bare input.
    SetButton(buttons[B_SPECIAL], cls && cls->SpecialReady && v(SB_SPECIAL, active) > 0.5f);
    SetButton(buttons[B_SPECIAL_PLUS], cls && cls->SpecialPlusReady && v(SB_SPECIAL_PLUS, active) > 0.5f);
    SetButton(buttons[B_AREA_ATTACK], v(SB_AREA_ATTACK, active) > 0.5f);
    SetButton(buttons[B_DIRECTIONAL_ATTACK], v(SB_DIRECTIONAL_ATTACK, active) > 0.5f);
    SetButton(buttons[B_RANGED_ATTACK], v(SB_RANGED_ATTACK, active) > 0.5f);
    // Parry and grip react to a much lighter pull, 0.05, in this set than in the other one, where
    // 0.5 applies.
    SetButton(buttons[B_PARRY], v(SB_PARRY, active) > 0.05f);
    SetButton(buttons[B_GRIP], v(SB_GRIP, active) > 0.05f);
    // 6-7: the other set.
    SetButton(buttons[B_FREE_CAMERA], pad[A_FREE_CAMERA] > 0.5f);
    SetButton(others[S_SHOT], IsShotDown(slot, !active));
    const bool other = !active;
    SetButton(others[S_USE], v(SB_USE, other) > 0.5f);
    SetButton(others[S_JUMP], v(SB_JUMP, other) > 0.5f);
    SetButton(others[S_HIT], v(SB_HIT, other) > 0.5f);
    SetButton(others[S_LINK], v(SB_LINK, other) > 0.5f);
    if (!BlockReload)
        SetButton(others[S_RELOAD], v(SB_RELOAD, other) > 0.5f);
    SetButton(others[S_SWITCH_WEAPON], v(SB_SWITCH_WEAPON, other) > 0.5f);
    SetButton(others[S_SPECIAL], v(SB_SPECIAL, other) > 0.5f);
    SetButton(others[S_SPECIAL_PLUS], v(SB_SPECIAL_PLUS, other) > 0.5f);
    SetButton(others[S_AREA_ATTACK], v(SB_AREA_ATTACK, other) > 0.5f);
    SetButton(others[S_DIRECTIONAL_ATTACK], v(SB_DIRECTIONAL_ATTACK, other) > 0.5f);
    SetButton(others[S_RANGED_ATTACK], v(SB_RANGED_ATTACK, other) > 0.5f);
    SetButton(others[S_PARRY], v(SB_PARRY, other) > 0.5f);
    SetButton(others[S_GRIP], v(SB_GRIP, other) > 0.5f);
    // 8
    SetButton(buttons[B_FLASHLIGHT], pad[A_FLASHLIGHT] > 0.5f);
    SetButton(buttons[B_TAKE_SPECIAL], pad[A_TAKE_SPECIAL] > 0.5f);
    SetButton(buttons[B_TAKE_SPECIAL_PLUS], pad[A_TAKE_SPECIAL_PLUS] > 0.5f);
    // 9: the shooting posture.
    cActCtrl* ctrl = character->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    const bool combo = ch && ch->action && ch->action->isCombo;
    // With the defaults a first shot starts the timer at 1.25 seconds. Holding fire counts it down
    // to 0.25 and no further, so the posture outlasts a long burst by about a quarter second and a
    // single tap by about 1.25.
    if (buttons[B_SHOT].now) {
        if (LShTimer <= 0.0f)
            LShTimer = cfg.FirstShootTolerance;
        else
            LShTimer = std::fmax(LShTimer - dt, cfg.LastShootTolerance);
    } else if (buttons[B_HIT].now || combo) {
        // A hit or combo never lets the timer fall below HitTolerance, just enough to keep it
        // positive while the attack lasts; with the default 0.001 it runs out almost at once
        // afterwards.
        LShTimer = std::fmax(LShTimer - dt, cfg.HitTolerance);
    } else if (LShTimer > 0.0f) {
        LShTimer -= dt;
    } else {
        LShTimer = 0.0f;
    }
}

// Keeps the walking direction stable when cameras change. RefYaw is the heading the stick is
// measured against, RefCamera the fixed camera it was taken from, and RefWalk and RefStr the stick
// at that moment. As long as the player holds the stick about the same, the old heading stays in
// use after a cut.
void sWalkCharControl::CameraRelativeMove(cWalkCharEntity* character, cFollowCamEntity* followCam,
                                          const cActionMove* action) {
    const float viewYaw = character->GetViewAng().y;
    // Movement relative to the view: the stick is left as it is and the stored reference is
    // replaced, with no camera attached.
    auto plain = [&]() {
        RefCamera.Reset();
        RefWalk = Walk;
        RefStr = Str;
        RefYaw = viewYaw;
    };
    // Walk and Str are later read relative to the view, so the stick is turned by the difference
    // between the reference heading and the view. Equal headings leave it unchanged.
    auto rotate = [&]() {
        V3D stick(Str, Walk, 0.0f), turned;
        Rotate2D(&turned, stick, RefYaw - viewYaw);
        Str = turned.x;
        Walk = turned.y;
    };
    // Such an action takes the stick unrotated, and the flag makes the next step without it take a
    // new reference.
    if (action && action->UsrControlFixed) {
        plain();
        ResetRef = 1;
        return;
    }
    // Steady means that the camera blend is near either end and the stick moved less than 1 from
    // its reference. From (1, 0) to (0.5, 0.5) the squared change is 0.5 and counts as steady; to
    // (0, 1) it is 2 and does not.
    const bool steady = followCam && (followCam->GetBlendFactor() < 0.25f || followCam->GetBlendFactor() > 0.75f) &&
                        (Walk - RefWalk) * (Walk - RefWalk) + (Str - RefStr) * (Str - RefStr) < 1.0f;
    const bool idle = Walk == 0.0f && Str == 0.0f;
    cEntity* fixed = followCam ? followCam->GetFixedCamera() : nullptr;
    if (fixed && followCam->IsFollowingPlayer()) {
        RelaxTime = WalkCharConfig().WalkCameraCenter;
        // Under the same fixed camera the reference is renewed each step and follows its yaw.
        // After a cut to another one, a steady stick skips this block and keeps the earlier
        // heading until it is let go or clearly moved.
        if (!steady || idle || ResetRef || RefCamera.Get() == fixed) {
            RefWalk = Walk;
            RefStr = Str;
            RefCamera.Reset();
            fixed->AttachRef(&RefCamera);
            RefYaw = followCam->GetViewYaw() + kPi;
        }
        // Back from a fixed camera with the stick still held, the old heading goes on. Without a
        // live lock the turn rates are dropped so that the view holds still meanwhile. If the
        // reference camera is gone, Get answers null and plain movement takes over.
        rotate();
    } else if (steady && !idle && !ResetRef && RefCamera.Get()) {
        rotate();
        if (!HasLiveLockTarget())
            HRot = VRot = 0.0f;
    } else {
        plain();
    }
    ResetRef = 0;
}

// Confines the view's yaw, relative to the body, to the range of the running action. It can
// replace HRot, so it must come after the stages that set it. An action with no positive
// HAngFixSpeed has no limits.
void sWalkCharControl::ApplyViewLimits(const cActionMove* action, float relativeYaw, float dt) {
    if (!action || !(action->HAngFixSpeed > 0.0f))
        return;
    const float lo = action->MinCamHAng, hi = action->MaxCamHAng, fix = action->HAngFixSpeed;
    // A range whose minimum is not below its maximum runs through +-pi: its
    // centre is then opposite the plain midpoint and its width what the gap leaves.
    const bool plain = hi > lo;
    // M is the centre and H the half-width. From -1 to 1 they are 0 and 1. From 2.5 to -2.5,
    // through the half turn, the centre is pi and the half-width (2 * pi - 5) / 2, about 0.64.
    const float M = WrapAngle((hi + lo) / 2.0f + (plain ? 0.0f : kPi));
    const float H = plain ? -WrapAngle(lo - hi) / 2.0f : (2.0f * kPi - (lo - hi)) / 2.0f;
    const float D = WrapAngle(relativeYaw - M);
    // Looks two steps ahead so that the turn stops before the limit. With H = 1, D = 0.95, HRot =
    // 2 and dt = 0.02, E is 1.03 and the turn is stopped. Outside the range the player's turn is
    // overridden at the fix speed; turning back inwards is left alone.
    const float E = D + 2.0f * HRot * dt;
    if (D < -H)
        HRot = fix;
    else if (D > H)
        HRot = -fix;
    else if ((HRot < 0.0f && E < -H) || (HRot > 0.0f && E > H))
        HRot = 0.0f;
}

// Times five held buttons and opens a menu for the first that exceeds the limit. An open menu
// takes over the shot, special and digital pad input; otherwise the pad and the corner view are
// read here. It needs buttons already filled by SampleButtons.
void sWalkCharControl::UpdateHoldMenus(cWalkCharEntity* character, int slot, float dt) {
    const sWalkCharControlConfig& cfg = WalkCharControlConfig();
    const sPad pad{slot};
    HoldMenuOpen = 0;
    const bool swapOrders = TeamControlSwitched();
    SetButton(OSide, (swapOrders ? pad[A_ORDERS_MAIN] : pad[A_ORDERS_SIDE]) > 0.5f);
    SetButton(OMain, (swapOrders ? pad[A_ORDERS_SIDE] : pad[A_ORDERS_MAIN]) > 0.5f);
    SetButton(SwitchChar, ForceSwitchCharMenu || pad[A_SWITCH_CHARACTER] > 0.5f);
    // Both arrays follow the order of eHold, which also decides who wins when two buttons pass the
    // limit in one step.
    float* timers[H_COUNT] = {&TimeOSidePressed, &TimeOMainPressed, &TimeSwitchCharPressed, &TimeLinkPressed,
                              &TimeReloadPressed};
    const bool down[H_COUNT] = {OSide.now != 0, OMain.now != 0, SwitchChar.now != 0, buttons[B_LINK].now != 0,
                                buttons[B_RELOAD].now != 0};
    bool allDown = true;
    for (int h = 0; h < H_COUNT && !HoldMenuOpen; ++h) {
        if ((h == H_OSIDE || h == H_OMAIN) && cfg.AdvancedTeamOrders == 0)
            continue;
        if (!down[h]) {
            *timers[h] = 0.0f;
            allDown = false;
            continue;
        }
        *timers[h] += dt;
        // With the default 0.3 and steps of 0.125, the third step reaches 0.375 and opens the
        // menu. The winner's timer keeps growing, so the menu stays open while the button is held;
        // clearing the others makes them start again from 0.
        if (*timers[h] > cfg.TimeToHoldingToMenu) {
            HoldMenuOpen = 1;
            for (int o = 0; o < H_COUNT; ++o)
                if (o != h)
                    *timers[o] = 0.0f;
        }
    }
    if (HoldMenuOpen) {
        // Clears what SampleButtons set earlier in this step, so choosing in a menu does not fire.
        // Only the current bytes change. The trigger flags go too, so a trigger still down when
        // the menu closes counts as a fresh pull.
        for (sCtrlButton* b : {&DigitalUp, &DigitalDown, &DigitalLeft, &DigitalRight, &MainWeaponShoot,
                               &SecondWeaponShoot, &buttons[B_SPECIAL], &buttons[B_SPECIAL_PLUS], &buttons[B_SHOT],
                               &others[S_SHOT]})
            b->now = 0;
        MainWeaponTrigger = SecondWeaponTrigger = 0.0f;
        MainTriggerFirst = SecondTriggerFirst = MainTriggerHeld = SecondTriggerHeld = 0;
        CornerView = 0;
        return;
    }
    if (allDown)
        return;
    SetButton(DigitalUp, pad[A_DIGITAL_UP] > 0.5f || pad[A_PC_DIGITAL_UP] > 0.5f);
    SetButton(DigitalDown, pad[A_DIGITAL_DOWN] > 0.5f || pad[A_PC_DIGITAL_DOWN] > 0.5f);
    SetButton(DigitalLeft, pad[A_DIGITAL_LEFT] > 0.5f || pad[A_PC_DIGITAL_LEFT] > 0.5f);
    SetButton(DigitalRight, pad[A_DIGITAL_RIGHT] > 0.5f || pad[A_PC_DIGITAL_RIGHT] > 0.5f);
    // Diagonals cancel: up together with right leaves all four off. The corner view below reads
    // the pad itself and is not affected.
    if ((DigitalUp.now || DigitalDown.now) && (DigitalLeft.now || DigitalRight.now))
        DigitalUp.now = DigitalDown.now = DigitalLeft.now = DigitalRight.now = 0;
    if (cfg.UseUsrSideView == 0)
        return;
    // Corner view.
    if (cfg.HoldCornerView == 1) {
        if (pad[A_PC_DIGITAL_RIGHT] > 0.5f || pad[A_DIGITAL_RIGHT] > 0.5f)
            CornerView = 1;
        else if (pad[A_PC_DIGITAL_LEFT] > 0.5f || pad[A_DIGITAL_LEFT] > 0.5f)
            CornerView = -1;
        else
            CornerView = 0;
    } else {
        // Each press moves one notch between -1 and 1, so from the left corner a press to the
        // right first returns to 0 and a second one leans right.
        if (pad.Pressed(A_DIGITAL_RIGHT) || pad.Pressed(A_PC_DIGITAL_RIGHT))
            CornerView = CornerView < 1 ? CornerView + 1 : 1;
        if (pad.Pressed(A_DIGITAL_LEFT) || pad.Pressed(A_PC_DIGITAL_LEFT))
            CornerView = CornerView > -1 ? CornerView - 1 : -1;
    }
    // Tests the line from the character to a point two radii to the side, in the view's frame: a
    // radius of 40 gives an x offset of -80 for CornerView 1. An obstacle there cancels the corner
    // view for this step.
    if (CornerView != 0) {
        V3D from, side;
        character->GetPosition(&from);
        V3DRotateEuler(&side, V3D(float(CornerView) * character->GetRadius() * -2.0f, 0.0f, 0.0f),
                       character->GetViewAng());
        V3D hit;
        sPhysicsLineHit record{};
        if (WorldLine3DPhysicsTest(from, from + side, &hit, &record, true, 6))
            CornerView = 0;
    }
}

// A second push counts if it starts within DoubleTapTimeCheck of the first push's start and within
// about 60 degrees of its direction. TapTime also runs while the stick is held, so with 0.3 a push
// at 0, a release at 0.1 and a push at 0.2 succeed, while a first push held for 0.4 uses up the
// time.
void sWalkCharControl::UpdateDoubleTap(float dt) {
    const float check = WalkCharControlConfig().DoubleTapTimeCheck;
    const bool pushed = Walk * Walk + Str * Str > 0.25f;
    const bool wasPushed = PrevWalk * PrevWalk + PrevStr * PrevStr > 0.25f;
    const float a = std::atan2(Walk, Str);
    if (pushed && wasPushed) {
        TapTime -= dt;
        TapAngle = a;
    } else if (pushed) {
        // TapTime has to lie strictly between 0 and check. TapAngle is updated while the stick is
        // held, so the comparison is with the direction just before the release.
        if (!DoubleTap.now && TapTime > 0.0f && TapTime < check && std::fabs(WrapAngle(a - TapAngle)) < 1.0472f)
            DoubleTap.now = 1;
        TapTime = check;
        TapAngle = a;
    } else if (DoubleTap.now && TapTime <= 0.0f) {
        // DoubleTap lasts through the second push and ends after the stick is released and the
        // time has run out.
        DoubleTap.now = 0;
        TapTime = 0.0f;
    } else {
        TapTime -= dt;
    }
}
