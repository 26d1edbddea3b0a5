// The walking character's two yaws: the view, which its controller turns,
// and the body, which follows the view plus the movement direction at the
// running action's rotation speed. Also the idle loop kept in step with the
// prefix, the corner view and the weapon, turning on the spot, the extra
// idles, the auto face, the lean, and the drawn placement.
#include "character/WalkChar/WalkCharEntity.h"

#include "Actions/ActCtrl.h"
#include "Entities/Camera/CameraEntities.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "character/WalkChar/WalkCharConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Angles in this file are radians. Heading differences are wrapped before they are compared: from
// 3.0 to -3.0 is a turn of about 0.28, not -6.0.
const float kPi = 3.14159265358979f;

// A null string or prefix is simply no match, so a missing action name can be passed straight in.
bool StartsWith(const char* s, const char* prefix) {
    return s && prefix && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool Contains(const char* s, const char* part) {
    return s && std::strstr(s, part) != nullptr;
}

// Moves a toward a + delta by at most step.
float Approach(float a, float delta, float step) {
    // The step must not be negative. With a = 1.0 and step = 0.2, a delta of -0.5 gives 0.8, while
    // a delta of 0.1 is taken whole and gives 1.1.
    return a + std::max(-step, std::min(delta, step));
}

// A negative override means none is set, while 0 is a real override and stops the body from
// turning.
float RotationSpeed(const cActCtrl* ctrl) {
    return ctrl->rotSpeedOverride >= 0.0f ? ctrl->rotSpeedOverride : ctrl->ActionRotSpeed;
}

} // namespace

// Integrates the controller's rotation input into the view and keeps the rate in ViewAngVel, which
// Interpolate needs for extrapolation. An HRot of 0.5 over 0.02 s gives a rate of 1.0 and a yaw
// step of 0.02. The yaw is not wrapped here, so its readers wrap the differences.
void cWalkCharEntity::UpdateViewRotation(float dt) {
    const cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return;
    ViewAngVel.y = 2.0f * owc.HRot;
    ViewAng.y += 2.0f * owc.HRot * dt;
    ViewAngVel.x = 2.0f * owc.VRot;
    ViewAng.x += 2.0f * owc.VRot * dt;
    const cActClass* cls = GetActClass();
    const cActionMove* a = ctrl->GetChannel(0)->action;
    // Pitch may reach 90 degrees up or down if either the class or the running action can fly, and
    // stops at 60 degrees otherwise.
    const float limit = (cls && cls->CanFly) || (a && a->CanFly) ? kPi / 2.0f : kPi / 3.0f;
    ViewAng.x = std::max(-limit, std::min(ViewAng.x, limit));
}

// Looks for the action of the wanted side first and falls back to a shared "Turn". A direction of
// 0 counts as right, and the result is null when the class has neither.
cActionMove* cWalkCharEntity::GetTurnAction(int direction) const {
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!cls)
        return nullptr;
    cActionMove* a = cls->FindAction((ActionPrefix + (direction < 0 ? "TurnLeft" : "TurnRight")).c_str());
    return a ? a : cls->FindAction((ActionPrefix + "Turn").c_str());
}

// Runs the step in a fixed order: turn the body, recentre the view, then choose the idle, face the
// selected entity and lean. The idle choice needs the heading error left by the turn, and the lean
// needs the TurnRate measured from it.
void cWalkCharEntity::UpdateOrientation(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return;
    const cActClass* cls = ctrl->GetActClass();
    const sWalkCharConfig& cfg = WalkCharConfig();
    // Read once: the turn and the auto face both use this action, even if a step in between starts
    // another one.
    cActionMove* A = ctrl->GetChannel(0)->action;
    V3D angles = GetAngles();
    const float y0 = angles.y;
    float y = y0;
    const float w = ViewAng.y + DisplAng;
    // The AI reads where the body is heading, not where it points now.
    AIWantedAngles = V3D(ViewAng.x, w, ViewAng.z);

    // A strafer's body may trail the view by the action's limit at most. For the others 2 pi is
    // more than a wrapped difference can reach, so the clamp below has no effect.
    const float L = isStrafer && A ? A->AngRotLimit : 2.0f * kPi;
    const float s = RotationSpeed(ctrl) * dt;
    float g = WrapAngle(w - y);
    const int dir = A ? A->RotDirection : 0;
    // Direction 0 takes the short way. With -1, g = 0.5 and s = 0.1, g becomes about -5.78 and the
    // body steps by -0.1. A value outside -1 to 1 skips the turn, leaving just the trailing limit
    // to move the body.
    if (dir >= -1 && dir <= 1) {
        // A fixed direction goes the long way unless the turn ends within this step.
        if (dir == -1 && g > s)
            g -= 2.0f * kPi;
        else if (dir == 1 && g < -s)
            g += 2.0f * kPi;
        y = Approach(y, g, s);
    }
    // The error left after this step. The clamp below does not update it, so the idle code further
    // down still sees the full value: with L = 0.8 and r = 1.0 the body is pulled to 0.8 behind,
    // but r stays 1.0.
    const float r = WrapAngle(w - y);
    if (r > L)
        y = w - L;
    else if (r < -L)
        y = w + L;
    y = WrapAngle(y);
    angles.y = y;
    SetLogicAngles(angles);
    // A paused step has no rate to measure.
    if (dt > 0.0f)
        TurnRate = (y0 - y) / dt;

    // The pointer serves just for the type test until that succeeds. Another kind of camera
    // becomes null, so the later code tests one pointer.
    auto* cam = static_cast<cFollowCamEntity*>(GetFollowCamera());
    if (cam && !cam->IsTypeHash(EntityType::FCam))
        cam = nullptr;
    if (owc.CenterCameraPress) {
        owc.SetLockTarget(nullptr, "Block first");
        // The view is about to snap to the body's yaw, so the stick is rotated by DisplAng to keep
        // its world direction. With DisplAng = pi/2, Walk = 0 and Str = 1 the result is Walk = 1
        // and Str = 0. Both results need both old values, hence the locals.
        const float c = std::cos(DisplAng), sn = std::sin(DisplAng);
        const float walk = owc.Walk * c + owc.Str * sn, str = owc.Str * c - owc.Walk * sn;
        owc.Walk = walk;
        owc.Str = str;
        SetViewAng(V3D(0.0f, y, 0.0f));
        DisplAng = 0.0f;
        if (cam)
            cam->HSpeed = cam->VSpeed = 1.1f;
        // Cleared so that one press recentres once.
        owc.CenterCameraPress = 0;
    } else if (owc.IsRelaxDue()) {
        // The body stays where it is while the view recentres.
        DisplAng = WrapAngle(y - ViewAng.y);
    }
    // Follows the press handling because that may have rotated Str. A strafer passes 0, so its
    // sideways movement does not shift the target.
    if (cam)
        cam->SetCentreTarget(isStrafer ? 0.0f : owc.Str);
    // True when the character may turn on the spot to follow the view: camera centring is off, it
    // is not the player, or centring is forced.
    const bool free = cfg.WalkCameraCenter == 0.0f || !IsPlayer() || owc.ForceCenterCameraVal;

    if (bPrefixChanged) {
        // The running name may still carry the earlier prefix, so the words are searched anywhere
        // in it. The excluded crouch and tired transitions are left to play out.
        const char* n = ctrl->GetChannelActionName(0);
        if (Contains(n, "Relax") && !Contains(n, "DuckRelaxInit") && !Contains(n, "DuckRelaxEnd") &&
            !Contains(n, "TiredRelaxEnd"))
            ctrl->PlayAction((ActionPrefix + "Relax").c_str(), false, 1.0f);
        else if (Contains(n, "Aim"))
            ctrl->PlayAction((ActionPrefix + "Aim").c_str(), false, 1.0f);
        // Tested apart from the running action, because the default loop can be a relax or aim
        // loop while something else plays.
        const char* def = ctrl->GetDefLoopName();
        if (Contains(def, "Relax"))
            ctrl->SetDefLoop((ActionPrefix + "Relax").c_str(), false);
        else if (Contains(def, "Aim"))
            ctrl->SetDefLoop((ActionPrefix + "Aim").c_str(), false);
    }

    // Without a class the body may trail by 45 degrees before it turns on the spot.
    const float turnLimit = cls ? cls->TurnAngLimit : kPi / 4.0f;
    // Turning on the spot starts only from an idle. The fixed limit of 1.727876 is 99 degrees and
    // applies to a non-strafer even when free is false. A positive error picks the right turn.
    if (StartsWith(StripPrefix(ctrl->GetChannelActionName(0)), "Relax") &&
        ((free && std::fabs(r) > turnLimit) || (!isStrafer && std::fabs(r) > 1.727876f)))
        if (cActionMove* turn = GetTurnAction(r > 0.0f ? 1 : -1))
            ctrl->PlayActionPtr(turn, false, 1.0f);

    // Read again because a turn or a prefix change above may have replaced the action.
    const std::string n = StripPrefix(ctrl->GetChannelActionName(0));
    const std::string relax = ActionPrefix + "Relax";
    const float recharge = oWeapCtrl ? oWeapCtrl->RechargeTime : 0.0f;
    const bool isRelax = StartsWith(n.c_str(), "Relax");
    bool done = false;
    if (isRelax || StartsWith(n.c_str(), "Aim") || StartsWith(n.c_str(), "Turn")) {
        // 1 looks round the right corner and -1 round the left one, and this wins over the
        // weapon's recharge. Back at 0, a weapon still recharging holds the plain idle. Setting
        // done keeps the code below from choosing a second action.
        if (owc.CornerView == 1 || owc.CornerView == -1) {
            ctrl->PlayAction((ActionPrefix + (owc.CornerView == 1 ? "RelaxRight" : "RelaxLeft")).c_str(), false, 1.0f);
            done = true;
        } else if (owc.CornerView == 0 && isRelax && recharge > 0.0f) {
            ctrl->PlayAction(relax.c_str(), false, 1.0f);
            done = true;
        }
    }
    if (!done) {
        // Reached once the corner view has ended, to bring the corner idle back to the plain one.
        if (n == "RelaxRight" || n == "RelaxLeft") {
            ctrl->PlayAction(relax.c_str(), false, 1.0f);
        } else if (n == "Relax") {
            // Only the plain idle counts down to an extra one. While a variant such as
            // RelaxViewLeft0 plays, the timer is neither run nor reset.
            UpdateExtraRelax(dt, free, r);
        } else if (!isRelax) {
            // Any action other than an idle or a turn cancels the corner view. The timer is
            // reloaded for turns too, so a full wait follows the return to the idle.
            if (!StartsWith(n.c_str(), "Turn"))
                owc.CornerView = 0;
            if (cls)
                TimeToExtraRelax = IsPlayer() ? RandRange(cls->MinTimeToExtraRelax, cls->MaxTimeToExtraRelax)
                                              : cls->MinTimeToExtraRelax;
        }
    }

    cEntity* selected = SelectedEntity.Get();
    // The step is a divisor below, so a paused step must not get in.
    if (A && A->AutoFaceSpeed > 0.0f && selected && dt > 0.0f) {
        V3D own, other, a, d;
        GetPosition(&own);
        selected->GetPosition(&other);
        // The vector runs from the selected entity to the character because forward is -Z, as in
        // the wall test of PlayExtraRelax.
        V3DToAngles(&a, own - other);
        V3DWrapAngles(&d, V3D(a.x - ViewAng.x - A->AutoFaceOffsetV, a.y - ViewAng.y - A->AutoFaceOffsetH,
                              a.z - ViewAng.z));
        // AutoFaceSpeed is the share of the error closed per step, since dt cancels out: 0.25 with
        // an error of 0.4 turns the view by 0.1.
        ViewAngVel = d * (A->AutoFaceSpeed / dt);
        ViewAng = ViewAng + ViewAngVel * dt;
    }
    UpdateLean(dt);
}

// Here turn is the heading error that UpdateOrientation has left. With bFPSNear set the function
// returns before the countdown, so the timer stands still and does not run out.
void cWalkCharEntity::UpdateExtraRelax(float dt, bool free, float turn) {
    if (bFPSNear)
        return;
    TimeToExtraRelax -= dt;
    if (TimeToExtraRelax > 0.0f)
        return;
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!cls)
        return;
    // A due timer first squares the body up and plays an extra idle only if no turn is needed.
    // 1.0995574 is 63 degrees; for a player who is free to turn, 0.1 (about 6 degrees) is enough.
    if ((!isStrafer && std::fabs(turn) > 1.0995574f) || (free && std::fabs(turn) > 0.1f && IsPlayer())) {
        if (cActionMove* a = GetTurnAction(turn > 0.0f ? 1 : -1))
            ctrl->PlayActionPtr(a, false, 1.0f);
    } else if ((!oWeapCtrl || oWeapCtrl->RechargeTime <= 0.0f) && cls->CanDoExtraRelax(this)) {
        PlayExtraRelax("Relax");
    }
    // Reloaded even if nothing was played, otherwise the search would run again on each step.
    TimeToExtraRelax = RandRange(cls->MinTimeToExtraRelax, cls->MaxTimeToExtraRelax);
}

// Picks a look to the left, right or rear, or a plain variant, and plays the first action the
// class has for it. If none is found it returns false and leaves ExtraWalkAction null.
bool cWalkCharEntity::PlayExtraRelax(const char* name) {
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!cls || !name)
        return false;
    const std::string base(name);
    // 0 to 2 index kViews, and 3 means the plain variant without a view.
    int k = Rand() % 4;
    static const char* const kViews[3] = {"ViewLeft", "ViewRight", "ViewRear"};
    if (k < 3) {
        const float yaw = ViewAng.y + (k == 0 ? -kPi / 2.0f : k == 1 ? kPi / 2.0f : kPi);
        V3D p, ahead, hitPoint;
        GetPosition(&p);
        V3DRotateXY(&ahead, V3D(0.0f, 0.0f, -WalkCharConfig().XtraRelaxViewTestDist), 0.0f, yaw);
        sWorldLineHit hit;
        // No view idle toward a wall close by.
        if (WorldLine3DTest(p, p + ahead, &hitPoint, &hit, 6))
            k = 3;
    }
    const std::string candidate = k < 3 ? base + kViews[k] : base;
    // The rear view is a single action without a number and has no fallback; the others are
    // numbered from 0.
    const bool digit = k != 2;
    auto find = [&](const std::string& n) { return cls->FindAction((ActionPrefix + n).c_str()); };
    // Builds a name with exactly one digit, so an index of 12 still asks for 9.
    auto numbered = [](const std::string& n, int d) { return n + char('0' + std::max(0, std::min(d, 9))); };
    ExtraWalkAction = nullptr;
    cActionMove* found = nullptr;
    if (!digit) {
        found = find(candidate);
    } else {
        // Plays the variants in turn. With only 0 and 1 present and an index of 2, the search
        // restarts at 0 and leaves the index at 1. All the kinds share this index.
        found = find(numbered(candidate, ExtraRelaxIndex));
        if (found) {
            ++ExtraRelaxIndex;
        } else {
            found = find(numbered(candidate, 0));
            ExtraRelaxIndex = 1;
            if (!found && k < 3) {
                // The index is 1 by now, so the plain fallback tries variant 1 before variant 0.
                found = find(numbered(base, ExtraRelaxIndex));
                if (found) {
                    ++ExtraRelaxIndex;
                } else {
                    found = find(numbered(base, 0));
                    ExtraRelaxIndex = 1;
                }
            }
        }
    }
    if (!found)
        return false;
    ExtraWalkAction = found;
    ctrl->PlayActionPtr(found, false, 1.0f);
    return true;
}

// Takes the wanted roll from the stick direction, from TurnRate, or as upright, and eases towards
// it at the action's ZRotSpeed.
void cWalkCharEntity::UpdateLean(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    const cActionMove* A = ctrl ? ctrl->GetChannel(0)->action : nullptr;
    if (!A)
        return;
    V3D angles = GetAngles();
    float b = 0.0f;
    const float v = RotationSpeed(ctrl);
    if (A->UseZRotMove) {
        // Compares the squared length, so a stick pushed less than about 0.32 keeps the present
        // lean and does not straighten the body.
        if (owc.Walk * owc.Walk + owc.Str * owc.Str < 0.1f)
            return;
        // Straight ahead (Walk = 1, Str = 0) gives 0 and fully sideways (Walk = 0, Str = 1) gives
        // pi/2, before the action's limits apply.
        b = WrapAngle(kPi / 2.0f - std::atan2(owc.Walk, owc.Str));
        if (b <= A->ZMinRotLimit)
            b = A->ZMinRotLimit;
        else if (b >= A->ZMaxRotLimit)
            b = A->ZMaxRotLimit;
    } else if (A->ZTurnAng != 0.0f && v > 0.0f) {
        // A lean into the turn, full at the full rotation speed.
        b = -(A->ZTurnAng * TurnRate) / v;
    } else {
        if (angles.z == 0.0f)
            return;
        // A roll of whole turns looks upright already, so it becomes exactly 0 and later steps
        // return early.
        if (WrapAngle(angles.z) == 0.0f)
            angles.z = 0.0f;
    }
    angles.z = Approach(angles.z, WrapAngle(b - angles.z), A->ZRotSpeed * dt);
    SetLogicAngles(angles);
}

// Drawing ---------------------------------------------------------------------------------

V3D cWalkCharEntity::GetModelPosition() const {
    V3D p = cWithLifeEntity::GetModelPosition();
    const cActClass* cls = GetActClass();
    const float k = CrouchBlend;
    if (k != 0.0f && cls) {
        const float u = std::fabs(k);
        // The blend is smoothed at both ends: k = 0.5 gives 0.25 * 2 = 0.5, so the model is drawn
        // half of DispCrouch lower. A negative k raises it.
        p.y -= (k > 0.0f ? 1.0f : -1.0f) * u * u * (3.0f - 2.0f * u) * cls->DispCrouch;
    }
    return p;
}

// Sets the view angles used for drawing and leaves ViewAng alone. The first-person link is updated
// last, once ViewAngDraw is new.
void cWalkCharEntity::Interpolate(bool extrapolate, float fraction) {
    cWithLifeEntity::Interpolate(extrapolate, fraction);
    V3D from = ViewAng;
    if (extrapolate)
        from = from + ViewAngVel * GetSlotController().GetCurrentPeriod();
    V3D d;
    // Blends the short way round: halfway from 3.0 to -3.0 is about 3.14, not 0.
    V3DWrapAngles(&d, ViewAngEnd - from);
    ViewAngDraw = from + d * fraction;
    UpdateFirstPersonLink();
}

namespace {

// A uniform value in [-f, f] from the engine's 15-bit generator.
float Shake(float f) {
    return -f + (float(Rand() & 0x7FFF) / 32767.0f) * 2.0f * f;
}

} // namespace

void cWalkCharEntity::PlaceModel(float time) {
    PlaceModelStart(time);
    PlaceCharacterModel(time);
    PlaceModelEnd();
}

// Shake and line placement work on local copies, so the logic position and angles do not change.
void cWalkCharEntity::PlaceCharacterModel(float time) {
    CModeloHandle& model = GetModel();
    if (!model.IsLoaded())
        return;
    // The render position: the crouch blend eases the drawn height.
    V3D p = GetModelPosition();
    V3D q = GetDrawAngles();
    V3D e;
    // Taken before the line link and the shake change q, so neither gets into the aim offset
    // passed to the modifiers.
    V3DWrapAngles(&e, ViewAngDraw - q);
    if (LineLink.LineIdx >= 0)
        LineLink.PlaceOnLine(this, &p, &q);
    cActCtrl* ctrl = GetActCtrl();
    p.y += YModelDisp + (ctrl ? ctrl->YModelDisp : 0.0f);
    for (int i = 0; i < 3; ++i) {
        if (QuakePosFactor[i] > 0.0f)
            p[i] += Shake(QuakePosFactor[i]);
        if (QuakeAngFactor[i] > 0.0f)
            q[i] += Shake(QuakeAngFactor[i]);
    }
    model.SetRotation(q);
    model.SetPosition(p);
    // Written as a negation so that NaN returns too. A time of 0 places the model but leaves the
    // modifiers, the lean and the camera as they were.
    if (!ctrl || !(time > 0.000001f))
        return;
    // The strafing lean keeps its side while the blend eases in, so the body
    // does not swing through the middle when the view crosses it.
    float lean = 0.0f;
    if (StraferBlend == 1.0f) {
        lean = e.y;
    } else if (StraferBlend != 0.0f) {
        lean = StraferBlend * e.y;
        // With a blend of 0.5, e.y = -3.0 and a last lean of 1.4, the new lean of -1.5 is flipped
        // to 1.5. A stored lean of 0 has no side, so either is accepted.
        if ((lean < 0.0f) != (StraferLean < 0.0f) && StraferLean != 0.0f && lean != 0.0f)
            lean = -lean;
    }
    ctrl->UpdateModifiers(e.x, lean, time);
    StraferLean = lean;
    auto* cam = static_cast<cFollowCamEntity*>(GetFollowCamera());
    const cActClass* cls = ctrl->GetActClass();
    if (cam && cam->IsTypeHash(EntityType::FCam) && cls) {
        sCameraCharacterState state;
        state.ctrl = ctrl;
        state.falling = IsFalling();
        state.actionPrefix = GetActionPrefix();
        if (oWeapCtrl) {
            state.aiming = oWeapCtrl->IsZoomed();
            state.zoomLevel = state.aiming ? oWeapCtrl->ZoomLevel : -1;
            state.fovFactor = oWeapCtrl->ZoomFactor;
        }
        sFollowCameraValues values;
        cls->Camera.ApplyToCamera(state, &values);
        cam->CamDist = values.distance;
        cam->CamRot = values.rotation;
    }
}

// Turns the view half round, with the yaw plus pi and the pitch negated. The early returns leave
// the angles that the base class wrote.
void cWalkCharEntity::GetPositionAndVelocity(V3D* position, V3D* angles) const {
    cWithLifeEntity::GetPositionAndVelocity(position, angles);
    V3D a = ViewAngDraw;
    // While a centre press is pending, the body's angles replace the view, because that is where
    // the view will snap to.
    if (IsPlayer() && owc.CenterCameraPress) {
        *position = GetDrawPosition();
        a = GetAngles();
    } else if (cEntity* cam = GetFollowCamera()) {
        if (!cam->IsActive())
            return;
        if (cam->IsTypeHash(EntityType::FCam) && !static_cast<cFollowCamEntity*>(cam)->IsFollowingPlayer())
            return;
    }
    *angles = V3D(-a.x, a.y + kPi, a.z);
}

V3D cWalkCharEntity::GetModelAngles() const {
    V3D a = ViewAngDraw;
    // The corner roll applies only with camera centring off: AimBlend = 1, CornerBlend = 0.5 and
    // CornerZAng = 0.2 give -0.1.
    if (WalkCharConfig().WalkCameraCenter == 0.0f)
        a.z = -(AimBlend * CornerBlend * WalkCharConfig().CornerZAng);
    return a;
}
