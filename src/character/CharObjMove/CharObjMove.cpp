// Timed object moves (see CharObjMove.h).
#include "character/CharObjMove/CharObjMove.h"

#include "Global/Math/Matrix.h"

namespace {

V3D Wrapped(const V3D& v) {
    V3D out;
    V3DWrapAngles(&out, v);
    return out;
}

} // namespace

// Maps 0 to 0 and 1 to 1 for each type. Type 2 is type 1 mirrored: at e = 0.5 they give 0.625 and
// 0.375. Type 4 arrives early: 2.25 * 0.8 - 1.25 * 0.64 is already 1, and the cap hides the
// overshoot beyond that.
float sCharObjMove::Ease(int type, float e) {
    switch (type) {
    case 1:
        return e * e * (2.0f - e);
    case 2:
        return 1.0f - (1.0f - e) * (1.0f - e) * (1.0f + e);
    case 3:
        return e * e * (3.0f - 2.0f * e);
    case 4: {
        const float v = 2.25f * e - 1.25f * e * e;
        return v < 1.0f ? v : 1.0f;
    }
    default:
        return e;
    }
}

void sCharObjMove::BindDefaultEnd() {
    OnEnd.SetNative(FindNativeScriptFunc(CharObjMoveEndDropName()));
}

// The target angles are the body's own at the time of the call, so the move blends back to that
// orientation if something turns the entity meanwhile.
void sCharObjMove::StartMove(const ICharObjMoveBody& entity, int easeType, float duration, const V3D& position) {
    TargetPos = position;
    TargetAng = entity.MoveBodyAngles();
    EaseType = easeType;
    UseViewAng = false;
    SetMoveTime(duration);
    BindDefaultEnd();
}

void sCharObjMove::StartMoveAng(int easeType, float duration, const V3D& position, const V3D& angles) {
    TargetPos = position;
    TargetAng = angles;
    EaseType = easeType;
    UseViewAng = true;
    SetMoveTime(duration);
    BindDefaultEnd();
}

// A zero or negative duration switches the mover off and leaves Duration and Time alone. Otherwise
// the negative Time tells Update to capture the start on its next run.
bool sCharObjMove::SetMoveTime(float duration) {
    Active = duration > 0.0f;
    if (Active) {
        Duration = duration;
        Time = -1.0f;
    }
    return Active;
}

void sCharObjMove::CallOnEnd(const ICharObjMoveBody& entity) {
    if (!OnEnd.IsSet())
        return;
    OnEnd.PushString(entity.MoveBodyName());
    OnEnd.Call(true);
}

void sCharObjMove::Update(ICharObjMoveBody& entity, float dt) {
    if (!Active)
        return;
    if (LogicToModel) {
        if (entity.MoveBodyModelWeight() >= 1.0f) {
            entity.MoveBodyPlace(entity.MoveBodyModelPosition());
            return;
        }
        LogicToModel = false;
        CallOnEnd(entity);
        Active = false;
        return;
    }
    V3D viewAng, viewRate;
    const bool view = UseViewAng && entity.MoveBodyViewAngles(&viewAng, &viewRate);
    // Time was clamped to Duration by the ending update, so a mover still active holds the target
    // here with zero rates.
    if (Time >= Duration) {
        if (view) {
            entity.MoveBodyWrite(TargetPos, V3D(), V3D(0.0f, TargetAng.y, 0.0f), V3D());
            entity.MoveBodySetViewAngles(V3D(TargetAng.x, TargetAng.y, 0.0f), V3D());
        } else {
            entity.MoveBodyWrite(TargetPos, V3D(), TargetAng, V3D());
        }
        return;
    }
    const V3D position = entity.MoveBodyPosition();
    V3D velocity = entity.MoveBodyVelocity();
    V3D angular = entity.MoveBodyAngularVelocity();
    if (Time < 0.0f) {
        Time = 0.0f;
        StartPos = position;
        // Stepping back by one dt makes the rate computed below equal the current velocity, since
        // this update blends with a fraction of 0.
        LastPos = position - velocity * dt;
        if (view) {
            StartAng = viewAng;
            LastAng = viewAng - viewRate * dt;
        } else {
            StartAng = entity.MoveBodyAngles();
            LastAng = StartAng - angular * dt;
            // Fixes the choice for the whole move, as StartAng now holds body angles and must not
            // be blended as view angles.
            UseViewAng = false;
        }
    } else {
        Time += dt;
    }
    // With Duration 1 and dt 0.4, successive updates see Time 0, 0.4, 0.8 and then 1.2, clamped to
    // 1 so the last blend lands on the target.
    const bool ended = Time >= Duration;
    if (ended)
        Time = Duration;
    const float f = Ease(EaseType, Duration > 0.0f ? Time / Duration : 1.0f);
    const V3D p = TargetPos * f + StartPos * (1.0f - f);
    const V3D a = StartAng + Wrapped(TargetAng - StartAng) * f;
    // A paused clock gives no step to measure a rate over: the rates stay.
    if (dt > 0.0f) {
        velocity = (p - LastPos) * (1.0f / dt);
        angular = viewRate = Wrapped(a - LastAng) * (1.0f / dt);
    } else if (view) {
        // The body's yaw rate is written from angular below, so it has to match the view's.
        angular.y = viewRate.y;
    }
    LastPos = p;
    LastAng = a;
    if (view) {
        entity.MoveBodyWrite(p, velocity, V3D(0.0f, a.y, 0.0f), V3D(0.0f, angular.y, 0.0f));
        entity.MoveBodySetViewAngles(V3D(a.x, a.y, 0.0f), V3D(viewRate.x, viewRate.y, 0.0f));
    } else {
        entity.MoveBodyWrite(p, velocity, a, angular);
    }
    if (ended) {
        // Reset first: an end call that starts the next move keeps its easing.
        EaseType = 0;
        CallOnEnd(entity);
    }
}
