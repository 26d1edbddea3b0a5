// The walking character's gait: the stick turned into a speed and a
// direction, the locomotion action chosen by name and played, the stop in
// front of a wall, the minimum walking time, the displacement the step moves
// by, the turn round during a gait, and crouching with its room test.
//
// The gait is a matter of action names only: a class that lacks a name does
// without that behaviour, and a missing name never plays another in its place.
#include "character/WalkChar/WalkCharEntity.h"

#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/InputGvars.h"
#include "character/WalkChar/WalkCharConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns the stick into a gait and the gait into movement. UpdateLocomotion derives StickSpeed and
// DisplAng, picks an action name, starts it through PlayWalkAction or ends it through StopWalk,
// then advances the animation and moves by its displacement. PlayWalkAction stores the end actions
// that StopWalk and UpdateCrouch use later, and UpdateWalkTurn sets ExtraWalkAction, which
// PlayWalkAction must recognise. The gait predicates read the gait back from the name of the
// action on channel 0. UpdateCrouch changes the height apart from all this.
const float kPi = 3.14159265358979f;

bool StartsWith(const char* s, const char* prefix) {
    return s && prefix && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(const char* s, const char* suffix) {
    if (!s || !suffix)
        return false;
    const size_t n = std::strlen(s), m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

float Length(const cActionMove* a) {
    return a && a->AnmTotalTime > 0.0f ? a->AnmTotalTime : 0.0f;
}

const cActChannel* Channel0(const cWalkCharEntity* c) {
    cActCtrl* ctrl = c->GetActCtrl();
    return ctrl ? ctrl->GetChannel(0) : nullptr;
}

cActionMove* Running(const cWalkCharEntity* c) {
    const cActChannel* ch = Channel0(c);
    return ch ? ch->action : nullptr;
}

// The class's action named by a track's Info text at the current frame.
cActionMove* TrackAction(cActCtrl* ctrl, const char* track) {
    const char* info = ctrl->GetTrackInfoAt(0, track, -1.0f);
    cActClass* c = ctrl->GetActClass();
    return info && *info && c ? c->FindAction(info) : nullptr;
}

// Zero is straight ahead, half of pi is Str alone on the positive side, and pi is straight back.
float StickAngle(const sWalkCharControl& owc) {
    return std::atan2(owc.Str, owc.Walk);
}

} // namespace

// Predicates ------------------------------------------------------------------------------

bool cWalkCharEntity::IsInGaitNamed(const char* gait) const {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return false;
    const char* name = StripPrefix(ctrl->GetChannelActionName(0));
    if (!StartsWith(name, gait))
        return false;
    const char* rest = name + std::strlen(gait);
    const cActChannel* ch = ctrl->GetChannel(0);
    const float half = 0.5f * Length(ch ? ch->action : nullptr);
    const float t = ch ? ch->time : 0.0f;
    // The first half of an Init and the second half of an End do not count: a RunInit of 0.4 s is
    // a run from past 0.2 s, a RunEnd until 0.2 s.
    if (StartsWith(rest, "Init"))
        return t > half;
    if (StartsWith(rest, "End"))
        return t < half;
    // Other endings count as well, so RunTurn is still Run.
    return true;
}

bool cWalkCharEntity::IsSprintGait() const {
    return IsInGaitNamed("Sprint");
}

bool cWalkCharEntity::IsForwardGait() const {
    return IsInGaitNamed("Run") || IsInGaitNamed("Walk") || IsInGaitNamed("Sprint");
}

bool cWalkCharEntity::IsStrLeftGait() const {
    return IsInGaitNamed("StrLeft");
}

bool cWalkCharEntity::IsStrRightGait() const {
    return IsInGaitNamed("StrRight");
}

bool cWalkCharEntity::IsStrafeGait() const {
    return IsStrLeftGait() || IsStrRightGait();
}

bool cWalkCharEntity::IsBackGait() const {
    return IsInGaitNamed("Back");
}

bool cWalkCharEntity::IsStraightGait() const {
    return IsBackGait() || IsForwardGait();
}

// Crouching rules out a sprint. Otherwise the Sprint control is enough by itself, then a running
// time above SprintTimeTrigger, and last a double tap, which also needs the class's
// SprintOnDoubleTap, a running time under MaxSprintTime (negative for no limit) and no LockSprint
// track at the current frame.
bool cWalkCharEntity::IsSprinting() const {
    if (isCrouch)
        return false;
    const cActClass* c = GetActClass();
    if (owc.Sprint)
        return true;
    if (!c)
        return false;
    if (c->SprintTimeTrigger > 0.0f && c->SprintTimeTrigger < RunningTime)
        return true;
    cActCtrl* ctrl = GetActCtrl();
    return InputGvars().DoingStopChat <= 0 && c->SprintOnDoubleTap && owc.DoubleTap.now &&
           (c->MaxSprintTime < 0.0f || c->MaxSprintTime > RunningTime) &&
           !(ctrl && ctrl->GetTrackInfoAt(0, "LockSprint", -1.0f));
}

// Compares the direction asked for with the way the body faces: with a Turn180Factor of 0.75 the
// angle must exceed 135 degrees.
bool cWalkCharEntity::IsTurn180() const {
    const V3D body = GetAngles();
    const float a = WrapAngle(ViewAng.y - body.y + DisplAng);
    return std::fabs(a) > WalkCharConfig().Turn180Factor * kPi && !isStrafer && !bBlocking && !isFalling;
}

// The result is appended to an Init name by PlayWalkAction. A turn gives RunInitTurn; a landing in
// FallHighEnd drops its last three letters and gives RunInitFallHigh, but just during the
// landing's InterpTime.
std::string cWalkCharEntity::GetTurnOrLandingName() const {
    if (IsTurn180())
        return "Turn";
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    if (!ch || !ch->action)
        return std::string();
    const char* name = StripPrefix(ctrl->GetChannelActionName(0));
    if (StartsWith(name, "Fall") && EndsWith(name, "End") && ch->action->InterpTime > ch->time)
        return std::string(name, std::strlen(name) - 3);
    return std::string();
}

bool cWalkCharEntity::UsesDisplacement(const cActionMove* action) const {
    if (!action || !bCharUseDisp)
        return false;
    return isFalling ? action->UseAnmDispInFly != 0 : action->UseDisp != 0;
}

// Starting and stopping a gait -----------------------------------------------------------

bool cWalkCharEntity::PlayWalkAction(const char* name, bool skipInit, const char* fromName) {
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!ctrl || !cls || !name)
        return false;
    const std::string base(name);
    // When a crouch is asked for but not yet taken up, Run starts with RunDuckInit instead of
    // RunInit.
    const std::string init = base + (owc.Crouch && !isCrouch ? "Duck" : "") + "Init";
    auto find = [&](const std::string& n) { return cls->FindAction((ActionPrefix + n).c_str()); };
    cActionMove* loop = base.empty() ? nullptr : find(base);
    cActionMove* initAction = bFPSNear ? nullptr : find(init);
    cActionMove* fromAction = bFPSNear || !fromName || !*fromName ? nullptr : find(init + fromName);
    // A turn in progress stands for the loop, as RunTurn begins with Run; without this the next
    // step would cut it off by starting Run.
    if (loop && ExtraWalkAction && ctrl->IsPlayingActionPtr(ExtraWalkAction) &&
        StartsWith(ExtraWalkAction->GetName(), loop->GetName()))
        loop = ExtraWalkAction;
    else
        ExtraWalkAction = nullptr;
    const char* current = ctrl->GetChannelActionName(0);
    if (initAction && StartsWith(current, initAction->GetName()))
        return false;
    if (loop && ctrl->IsPlayingActionPtr(loop))
        return false;
    ctrl->SetDefLoop((ActionPrefix + base).c_str(), false);
    if (fromAction)
        initAction = fromAction;
    if (!initAction || skipInit || !ctrl->PlayActionPtr(initAction, false, 1.0f)) {
        const cActChannel* ch = ctrl->GetChannel(0);
        const float len = Length(ch ? ch->action : nullptr);
        // Worked out before the new loop replaces the action: 0.3 s of a 0.6 s loop is 0.5, and a
        // following loop of 0.8 s then starts at 0.4 s.
        const float r = len > 0.0f ? ch->time / len : 0.0f;
        // The new loop goes on at the old one's phase, so the feet keep their step.
        if (loop && ctrl->PlayActionPtr(loop, false, cls->WalkRunInterpFactor) && r > 0.0f && r < 1.0f)
            ctrl->SetChannelTime(0, r * Length(loop), false);
    }
    // Chosen now, while the gait's name is known; StopWalk has just the pointer.
    ForceEndWalkAction = bFPSNear ? nullptr : find(base + "End");
    DuckEndWalkAction = bFPSNear ? nullptr : find(base + "DuckEnd");
    return true;
}

// Ends a gait with the first of these that applies: the action of an EndLink track, Relax when
// there is no end action or Relax is forced, or the stored end action. Clearing isWalking makes
// further calls return early.
void cWalkCharEntity::StopWalk() {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return;
    const cActChannel* ch = ctrl->GetChannel(0);
    cActionMove* a = ch ? ch->action : nullptr;
    if (!isWalking && a && a->isLoop && a->UseDisp && ch->priority < 1) {
        const char* n = StripPrefix(a->GetName());
        for (const char* gait : {"Run", "Walk", "Back", "Sprint", "StrafeLeft", "StrafeRight"})
            if (StartsWith(n, gait)) {
                isWalking = 1; // a gait a script started counts as walking
                break;
            }
    }
    if (!bCheckRelaxStatus || !isWalking)
        return;
    if (isStrafer)
        DisplAng = 0.0f;
    const float t0 = ch ? ch->time : 0.0f;
    const std::string relax = ActionPrefix + "Relax";
    if (cActionMove* link = TrackAction(ctrl, "EndLink")) {
        ctrl->PlayActionPtr(link, false, 1.0f);
    } else if (!ForceEndWalkAction || bForceRelaxOnStop) {
        bForceRelaxOnStop = 0;
        ctrl->PlayAction(relax.c_str(), false, 1.0f);
    } else {
        const cActClass* cls = ctrl->GetActClass();
        const char* def = ctrl->GetDefLoopName();
        const char* cur = ctrl->GetChannelActionName(0);
        // A difference means the gait is not in its loop yet, for instance still in its Init, and
        // the end is then played with InitEndWalkInterpFactor.
        const bool differs = !def || !cur || std::strcmp(def, cur) != 0;
        ctrl->PlayActionPtr(ForceEndWalkAction, false, differs && cls ? cls->InitEndWalkInterpFactor : 1.0f);
    }
    ctrl->SetDefLoop(relax.c_str(), false);
    if (bEquilibriumMode)
        ctrl->SetChannelTime(0, t0, true);
    ctrl->AnimSpeed = 0.0f;
    isWalking = 0;
}

void cWalkCharEntity::UpdateWalkTurn() {
    if (!isWalking || !IsTurn180())
        return;
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    cActionMove* p = ch ? ch->action : nullptr;
    if (!p || !cls)
        return;
    const char* t = ctrl->GetTrackInfoAt(0, "TurnLink", -1.0f);
    if (t && !*t)
        t = nullptr;
    // A turn may start from a loop, from the turn already standing in for it, or from an action
    // with a TurnLink track, and not from an action of higher priority.
    if ((!p->isLoop && p != ExtraWalkAction && !t) || !p->UseDisp || ch->priority > 0)
        return;
    const char* n = StripPrefix(p->GetName());
    const char* turn = StartsWith(n, "Run") ? "RunTurn" : StartsWith(n, "Walk") ? "WalkTurn"
                       : StartsWith(n, "Sprint")                                 ? "SprintTurn"
                                                                                  : nullptr;
    cActionMove* s = turn ? cls->FindAction((ActionPrefix + turn).c_str()) : nullptr;
    cActionMove* r = t ? cls->FindAction(t) : nullptr;
    if (!r)
        r = s;
    // Without this test a turn would restart itself at each step until the body had come round.
    if (!r || r == p)
        return;
    if (r == s)
        ExtraWalkAction = r; // stands in for the loop while it plays
    ctrl->PlayActionPtr(r, false, 1.0f);
}

// The step --------------------------------------------------------------------------------

void cWalkCharEntity::UpdateLocomotion(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!ctrl || !cls)
        return;
    const sWalkCharConfig& cfg = WalkCharConfig();
    cActionMove* start = Running(this);
    V3D a(0.0f, 0.0f, 0.0f);
    bool run = false;
    const bool wasWalking = isWalking != 0;

    // The stick.
    const float m = std::sqrt(owc.Walk * owc.Walk + owc.Str * owc.Str);
    if (m < 0.2f) {
        StickSpeed = 0.0f;
        TimePushingStick = 0.0f;
    } else if (m < cfg.DeathZoneWhip && start && start->IsWhip == 1) {
        // The whip turns the character without moving it.
        StickSpeed = 0.0f;
        DisplAng = StickAngle(owc);
    } else {
        // Spreads the range beyond the dead zone over 0 to 1: a tilt of 0.6 gives 0.5 and a full 1
        // gives 1. The limit is for diagonals longer than 1.
        StickSpeed = std::min((m - 0.2f) * 1.25f, 1.0f);
        TimePushingStick += dt;
    }
    float S = StickSpeed;
    bWasBlocking = bBlocking;
    bBlocking = owc.Button(sWalkCharControl::B_PARRY).now ? 1 : 0;

    // Runs once; it lets a case leave early with break and still reach the displacement part.
    do {
        if (isFalling) {
            if (start && start->UseFallCtrl && start->UseFlyDisp) {
                const float f = WorldTime() >= FallUsrMoveInactiveUntil ? cls->FlyAccel * dt : 0.0f;
                a = V3D(-owc.Str * f, 0.0f, -owc.Walk * f);
            }
            if (isStrafer)
                DisplAng = 0.0f;
            else if (S != 0.0f)
                DisplAng = StickAngle(owc);
            break;
        }
        // For MinTimeWalking after a start, a released stick goes on with the direction and speed
        // last kept.
        const bool keep = KeepRunTimer > 0.0f && S == 0.0f;
        // bWasBlocking gives UpdateBlock one more step after the button is let go.
        if (cls->UseParrying && (bBlocking || bWasBlocking)) {
            UpdateBlock(dt);
            break;
        }
        if (S == 0.0f && !keep) {
            StopWalk();
            break;
        }
        DisplAng = start && start->RotCtrl == 4 ? 0.0f : StickAngle(owc);
        if (keep) {
            DisplAng = KeptDisplAng;
            S = KeptSpeed;
        } else {
            KeptDisplAng = DisplAng;
            KeptSpeed = S;
        }
        const int rotCtrl = start ? start->RotCtrl : 0;
        bool forward = true;
        if (isStrafer) {
            // Splits the circle into quarters centred on the axes: beyond 45 and below 135 degrees
            // is a strafe, from 135 up is backwards, and the rest is forward.
            const float q = kPi / 4.0f;
            if (DisplAng > q && DisplAng < 3.0f * q) {
                forward = false;
                // These RotCtrl values turn the body in place of playing a strafe action: 1 by 90
                // degrees, 2 by 45, 3 and 4 not at all.
                if (rotCtrl >= 1 && rotCtrl <= 4) {
                    DisplAng = rotCtrl == 1 ? kPi / 2.0f : rotCtrl == 2 ? q : 0.0f;
                } else {
                    PlayWalkAction("StrRight", IsStrRightGait() || (cls->SkipInitOnChange && IsStraightGait()),
                                   nullptr);
                    DisplAng = 0.0f;
                }
            } else if (DisplAng < -q && DisplAng > -3.0f * q) {
                forward = false;
                if (rotCtrl >= 1 && rotCtrl <= 4) {
                    DisplAng = rotCtrl == 1 ? -kPi / 2.0f : rotCtrl == 2 ? -q : 0.0f;
                } else {
                    PlayWalkAction("StrLeft", IsStrLeftGait() || (cls->SkipInitOnChange && IsStraightGait()),
                                   nullptr);
                    DisplAng = 0.0f;
                }
            } else if (std::fabs(DisplAng) >= 3.0f * q) {
                forward = false;
                PlayWalkAction("Back", IsBackGait() || (cls->SkipInitOnChange && IsStrafeGait()), nullptr);
                // The body keeps facing the view while the action carries it backwards.
                if (rotCtrl != 4)
                    DisplAng = WrapAngle(DisplAng + kPi);
            }
        }
        if (forward) {
            const bool sprint = IsSprinting();
            const char* gait = sprint ? "Sprint" : "Run";
            const char* alt = sprint ? "Run" : "Walk";
            if (IsPlayer()) {
                bool hit = false;
                if (cls->bStopOnWall) {
                    V3D p, end;
                    GetPosition(&p);
                    const float yaw = ViewAng.y + DisplAng;
                    const V3D ahead = p + V3D(-std::sin(yaw), 0.0f, -std::cos(yaw)) * 50.0f;
                    hit = WorldSphereSlide2D(p, ahead, cls->Radius, &end, unsigned(GetMoveCollisionFlags()));
                    if (hit) {
                        // 0.02 is one over the 50 units probed, so 10 free units leave a speed of
                        // at most 0.2.
                        const float v = std::min(S, 0.02f * (end - p).Length());
                        WallStopTimer -= dt;
                        if (v < cfg.StopWalkSpeed && WallStopTimer <= 0.0f) {
                            S = 0.0f;
                            StopWalk();
                        }
                    }
                }
                if (!hit)
                    WallStopTimer += dt;
                // The timer runs between plus and minus half of StopWalkTime. With 0.4 s, a
                // character long clear of walls stops after 0.2 s of contact, so brushing past a
                // wall does not end the gait.
                const float h = cfg.StopWalkTime * 0.5f;
                WallStopTimer = std::max(-h, std::min(WallStopTimer, h));
            }
            if (S <= 0.0f)
                break;
            // Looked up before PlayWalkAction changes the current action and its tracks, but
            // played after it, so the link replaces the gait's start.
            cActionMove* link = IsTurn180() ? TrackAction(ctrl, "TurnLink") : nullptr;
            const std::string from = GetTurnOrLandingName();
            const char* fromName = from.empty() ? nullptr : from.c_str();
            if (cls->FindAction((ActionPrefix + gait).c_str())) {
                const bool skip = IsForwardGait() || (cls->SkipInitOnChange && IsStrafeGait());
                // Above 0.7 the character runs and RunTimer is refilled; below it, the run is held
                // for up to half a second before it falls back to the walk.
                if (S > 0.7f) {
                    RunTimer = 0.5f;
                    run = true;
                } else if (RunTimer > 0.0f) {
                    S = 0.7f;
                    run = true;
                } else {
                    PlayWalkAction(alt, skip, fromName);
                    // Walking uses speeds up to 0.7, stretched to 1: 0.35 gives 0.5.
                    S *= 1.4285715f;
                }
                if (run) {
                    PlayWalkAction(gait, skip, fromName);
                    // Running uses 0.7 to 1, stretched to 0 to 1: 0.85 gives 0.5.
                    S = (S - 0.7f) * 3.3333333f;
                }
            } else {
                PlayWalkAction(alt, IsForwardGait() || IsStrafeGait(), fromName);
            }
            if (link)
                ctrl->PlayActionPtr(link, false, 1.0f);
        }
        if (S > 0.0f) {
            isWalking = 1;
            ctrl->AnimSpeed = std::min(S, 1.0f);
        }
    } while (false);

    // The animation time this step owns, so that its displacement is this step's.
    V3D position;
    GetPosition(&position);
    V3D velocity = GetVelocity();
    const float pending = GetPendingAnimTime();
    if (pending > 0.0f) {
        const float t = std::min(dt, pending);
        ctrl->Update(t * GetActCtrlSpeed());
        SetPendingAnimTime(pending - t);
        cActionMove* now = Running(this);
        // When an action that moved the falling character gives way to one that does not, its last
        // displacement speed becomes the velocity, so a jump does not stop in mid-air.
        if (now != start && isFalling && UsesDisplacement(start) && !UsesDisplacement(now)) {
            V3DRotateEuler(&velocity, DispVel, GetAngles());
            position = position + velocity * dt;
            FallVel = velocity;
            a = V3D(0.0f, 0.0f, 0.0f);
        }
    }
    cActionMove* now = Running(this);
    // The animation's own displacement replaces the stick's push, and DispVel keeps it for the
    // hand-over above.
    if (bCharUseDisp && now && (isFalling ? now->UseAnmDispInFly : now->UseDisp))
        DispVel = a = ctrl->GetDispVel();
    ctrl->ResetDisplacement();

    V3D d;
    const V3D angles = GetAngles();
    if (!isFalling) {
        // On the floor the yaw alone is used, so a tilted body does not walk into or off the
        // ground.
        const float c = std::cos(angles.y), s = std::sin(angles.y);
        d = V3D(a.x * c + a.z * s, now && now->DiscardYDisp ? 0.0f : a.y, a.z * c - a.x * s);
    } else if (!(now && now->UseFlyDisp)) {
        V3DRotateEuler(&d, a, angles);
    } else {
        const float c = std::cos(ViewAng.y), s = std::sin(ViewAng.y);
        d = V3D(a.x * c + a.z * s - velocity.x * dt * FlyFric, 0.0f, a.z * c - a.x * s - velocity.z * dt * FlyFric);
    }
    velocity = velocity + d;
    if (isFalling) {
        const float h = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        // Limits the sideways speed and leaves the fall to UpdateGravity: 1250 against a FlySpeed
        // of 1000 gives a factor of 0.8.
        if (h > cls->FlySpeed) {
            const float k = cls->FlySpeed > 0.0f ? cls->FlySpeed / h : 0.0f;
            velocity.x *= k;
            velocity.z *= k;
        }
    }
    cWithLifeEntity::SetVelocity(velocity);
    // Moves by this step's share alone; UpdateGravity moves by the stored velocity, after clearing
    // x and z on the floor unless the action slides.
    MoveTo(position + d * dt);

    if (!isFalling) {
        if (isWalking)
            KeepRunTimer = wasWalking ? KeepRunTimer - dt : cls->MinTimeWalking;
    } else {
        KeepRunTimer = 0.0f;
    }
    RunTimer = std::max(RunTimer - dt, 0.0f);
    // A step without a run starts the time again from zero, and IsSprinting counts on that.
    if (run && now && now->PriorityLevel == 0)
        RunningTime += dt;
    else
        RunningTime = 0.0f;
    UpdateWalkTurn();
}

// Crouching -------------------------------------------------------------------------------

bool cWalkCharEntity::UpdateCrouch() {
    // The flag is read and set back to 1, so clearing it suppresses the crouch action for one
    // call.
    const bool b = bDoAnimCrouch != 0;
    const V3D savedCenter = CamCenter;
    bDoAnimCrouch = 1;
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!ctrl || !cls || cls->DispCrouch == 0.0f)
        return false;
    const sWalkCharConfig& cfg = WalkCharConfig();
    bool want = owc.Crouch != 0;
    // A fast walk stands the character up. For a player the Crouch control stays set, so crouching
    // returns on slowing down; for others the request is dropped.
    if (cfg.CrouchWalkUp && isWalking && StickSpeed > cls->StandUpSpeed) {
        want = false;
        if (!IsPlayer())
            owc.Crouch = 0;
    }
    // False means nothing to change; true is returned for a requested change, even one that lack
    // of room prevented.
    if (want == (isCrouch != 0))
        return false;
    // Standing up moves the root up.
    const float g = isCrouch ? -cls->DispCrouch : cls->DispCrouch;
    V3D position;
    GetPosition(&position);
    // With DispCrouch at 40 the root goes 40 down to crouch and 40 up to stand.
    const V3D target = position - V3D(0.0f, g, 0.0f);
    V3D out = target;
    if (!cls->HugeChar)
        WorldSphereSlide(position, target, GetRadius(), &out, unsigned(WorldCollisionMask));
    if (want && out.y - target.y >= cfg.CrouchDownTolerance)
        return true;
    // A ceiling that stops the slide 10 short with a tolerance of 5 keeps the character crouched.
    if (!want && target.y - out.y >= cfg.StandUpTolerance)
        return true;
    isCrouch = want ? 1 : 0;
    // The model is shifted against the root's move, so the feet stay where they are.
    SetYModelDisp(YModelDisp + g);
    CamCenter = savedCenter;
    cEntity::SetPosition(out);
    // The drawn model eases back to the new height.
    CrouchBlend = isCrouch ? std::fabs(CrouchBlend) - 1.0f : 1.0f - std::fabs(CrouchBlend);
    if (bFPSNear)
        return true;
    const cActChannel* ch = ctrl->GetChannel(0);
    // Crouching while a gait is ending swaps in that gait's ducking end instead of DuckRelaxInit.
    if (isCrouch && DuckEndWalkAction && ch && ch->action == ForceEndWalkAction) {
        if (b)
            ctrl->PlayActionPtr(DuckEndWalkAction, false, 1.0f);
        return true;
    }
    if (b)
        ctrl->PlayAction(GetPrefixedActionName(isCrouch ? "DuckRelaxInit" : "DuckRelaxEnd", false).c_str(), false,
                         1.0f);
    return true;
}
