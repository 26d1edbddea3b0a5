// The movement state's control rules: which locomotion and turn animations
// a set of control values would start, withdrawing values that cannot take
// effect, turning towards a direction and braking near the objective.
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;

// Brings an angle into the range above -pi up to and including pi, so 3pi/2 becomes -pi/2. It
// steps by whole turns, so the input must be finite.
float Wrap(float a) {
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a <= -kPi)
        a += 2.0f * kPi;
    return a;
}

// Elevation of a direction: positive when it points up, 0 for a vector of no length.
float Pitch(const V3D& d) {
    return Wrap(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
}

// The turning rate for an angle: proportional up to pi/4, then the limit.
float Rate(float angle, float limit) {
    // 1.2732395 is 4/pi, which makes the two branches meet at pi/4. With a limit of 2, an angle of
    // pi/8 gives 1 and pi/4 or more gives 2. The angle comes in unsigned; callers add the sign.
    return angle <= 0.7853982f ? angle * limit * 1.2732395f : std::fabs(limit);
}

// The names in these lists carry no action prefix, because MatchesAnim strips it before comparing.
// The list sizes are taken by sizeof, so a name can be added without touching the tests.
const char* const kTurnStep[] = {"TurnLeft", "TurnRight"};
const char* const kTurnInPlace[] = {"Turn180", "Turn90Left", "Turn90Right"};
const char* const kStrLeft[] = {"StrLeftInit", "StrLeft", "StrLeftEnd"};
const char* const kStrRight[] = {"StrRightInit", "StrRight", "StrRightEnd"};
const char* const kStrUp[] = {"StrUpInit", "StrUp", "StrUpEnd"};
const char* const kStrDown[] = {"StrDownInit", "StrDown", "StrDownEnd"};
const char* const kWalk[] = {"WalkInit", "Walk", "WalkEnd"};
const char* const kRun[] = {"RunInit", "Run", "RunEnd"};
const char* const kBack[] = {"BackInit", "Back", "BackEnd"};
const char* const kLocoEnd[] = {"WalkEnd", "RunEnd", "BackEnd"};
// While one of these plays, FilterWalk and FilterStrafe hold their controls at 0, so an ending
// animation finishes before a new movement starts.
const char* const kEnd[] = {"StrLeftEnd", "StrRightEnd", "StrUpEnd", "StrDownEnd", "WalkEnd", "RunEnd", "BackEnd"};

V3D Horizontal(const V3D& v) {
    return V3D(v.x, 0.0f, v.z);
}

bool IsZeroV(const V3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

// The action must start with the character's prefix and the rest must equal a listed name in full:
// after the prefix, "WalkInit" matches the walk list but "WalkFast" would not. The empty name that
// CurrentAction gives when nothing plays matches no list.
bool cAICharStMov::MatchesAnim(const char* action, const char* const* names, int n) const {
    const cWalkCharEntity* w = GetWalkChar();
    if (!action || !w)
        return false;
    const char* prefix = w->GetActionPrefix();
    const size_t len = prefix ? std::strlen(prefix) : 0;
    // Without a prefix, len is 0 and the whole action name is compared.
    if (len && std::strncmp(action, prefix, len) != 0)
        return false;
    for (int i = 0; i < n; ++i)
        if (std::strcmp(action + len, names[i]) == 0)
            return true;
    return false;
}

#define ANIM_TEST(fn, list)                                                                                            \
    bool cAICharStMov::fn(const char* action) const {                                                                  \
        return MatchesAnim(action, list, int(sizeof(list) / sizeof(list[0])));                                         \
    }
ANIM_TEST(IsTurnStepAnim, kTurnStep)
ANIM_TEST(IsTurnInPlaceAnim, kTurnInPlace)
ANIM_TEST(IsStrafeLeftAnim, kStrLeft)
ANIM_TEST(IsStrafeRightAnim, kStrRight)
ANIM_TEST(IsStrafeUpAnim, kStrUp)
ANIM_TEST(IsStrafeDownAnim, kStrDown)
ANIM_TEST(IsWalkAnim, kWalk)
ANIM_TEST(IsRunAnim, kRun)
ANIM_TEST(IsBackAnim, kBack)
ANIM_TEST(IsLocomotionEndAnim, kLocoEnd)
ANIM_TEST(IsEndAnim, kEnd)
#undef ANIM_TEST

bool cAICharStMov::IsStrafeAnim(const char* action) const {
    return IsStrafeLeftAnim(action) || IsStrafeRightAnim(action) || IsStrafeUpAnim(action) || IsStrafeDownAnim(action);
}

bool cAICharStMov::IsLocomotionAnim(const char* action) const {
    return IsWalkAnim(action) || IsRunAnim(action) || IsBackAnim(action);
}

// Never returns null, so callers can compare the result directly. The text is not copied here,
// which is why ApplyControlLimits stores it in a string.
const char* cAICharStMov::CurrentAction() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return name ? name : "";
}

// Permissions.

sAIMoveDesc cAICharStMov::MoveDesc() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    // This is a local copy, so writing the two turn rules into it leaves the controller's
    // description as it was. Without a controller the defaults of sAIMoveDesc apply.
    sAIMoveDesc d = ctrl ? ctrl->GetMoveDesc() : sAIMoveDesc();
    d.noTurnInPlace = m_desc.noTurnInPlace;
    d.turnOnlyFromStep = m_desc.turnOnlyFromStep;
    return d;
}

// Every layer has to agree: the AI's own switch for this axis, then the running action's general
// AI control, its rotation flag and its flag for the axis. The three permissions below follow the
// same pattern, and without an AI they all refuse.
bool cAICharStMov::CanRotateVert() const {
    const sAIMoveDesc d = MoveDesc();
    return m_ai && m_ai->IsVertRotActive() && d.aiControl && d.rotation && d.vertRot;
}
bool cAICharStMov::CanRotateHoriz() const {
    const sAIMoveDesc d = MoveDesc();
    return m_ai && m_ai->IsHorizRotActive() && d.aiControl && d.rotation && d.horizRot;
}
bool cAICharStMov::CanWalk() const {
    const sAIMoveDesc d = MoveDesc();
    return m_ai && m_ai->IsVelActive() && d.aiControl && d.walking;
}
bool cAICharStMov::CanStrafe() const {
    const sAIMoveDesc d = MoveDesc();
    return m_ai && m_ai->IsStrActive() && d.aiControl && d.strafing;
}

bool cAICharStMov::IsWalkReversed() const {
    // Compares with the value left after the last filtering. A zero on either side is no reversal,
    // so a change of direction costs one step at 0: after 0.5, a request of -0.5 is cut to 0, and
    // the same request passes this test on the next step.
    return m_control && m_control->Walk != 0.0f && m_prevWalk != 0.0f && (m_control->Walk > 0.0f) != (m_prevWalk > 0.0f);
}
bool cAICharStMov::IsWalkStopping() const {
    // True just for the step in which the walk drops to 0, because the stored previous value
    // becomes 0 at the end of that step.
    return m_control && m_control->Walk == 0.0f && m_prevWalk != 0.0f;
}
bool cAICharStMov::IsStrafeReversed() const {
    return m_control && m_control->Str != 0.0f && m_prevStr != 0.0f && (m_control->Str > 0.0f) != (m_prevStr > 0.0f);
}

void cAICharStMov::StopControls() {
    if (!m_control)
        return;
    m_control->Walk = m_control->HRot = m_control->VRot = m_control->Str = m_control->Up = 0.0f;
}

// Run this after the step's controls are written. The walk is filtered before the strafe because
// FilterStrafe reads the resulting Walk, and the previous values are stored last because both
// filters compare against those of the step before.
void cAICharStMov::ApplyControlLimits() {
    if (!m_control)
        return;
    // There is no return after the stop: the zeros must still reach the stored previous values, or
    // the next step would compare against a movement that has ended.
    if (!MoveDesc().aiControl)
        StopControls();
    if (!CanRotateHoriz())
        m_control->HRot = 0.0f;
    if (!CanRotateVert())
        m_control->VRot = 0.0f;
    FilterWalk();
    FilterStrafe();
    m_lastAction = CurrentAction();
    m_prevWalk = m_control->Walk;
    m_prevStr = m_control->Str;
}

void cAICharStMov::FilterWalk() {
    if (!m_control || m_control->Walk == 0.0f)
        return;
    const char* current = CurrentAction();
    // IgnoresLocomotionBlock lifts only the priority test. An action that allows moving still
    // loses its walk to a missing permission, an end animation, a reversal, a turn on the spot or
    // a strafe.
    if (!CanWalk() || IsEndAnim(current) || IsWalkReversed() ||
        (!IgnoresLocomotionBlock(current) && IsLocomotionBlocked(current)) || IsTurnInPlaceAnim(current) ||
        IsStrafeAnim(current))
        m_control->Walk = 0.0f;
}

void cAICharStMov::FilterStrafe() {
    if (!m_control)
        return;
    const char* current = CurrentAction();
    if (!CanStrafe() || IsEndAnim(current)) {
        m_control->Str = m_control->Up = 0.0f;
        return;
    }
    // With a strafe side set, the tests below are skipped, so the strafe may start over a walk
    // animation. The permission and end animation tests above still hold.
    if (m_strafeSide != 0)
        return;
    // Str and Up are withdrawn together, even when only one of them is refused. IsWalkStopping
    // also delays a strafe by one step after the walk ends.
    if (IsStrafeReversed() || IsWalkStopping() || IsStrafeBlocked(current) || IsTurnInPlaceAnim(current) ||
        IsLocomotionAnim(current))
        m_control->Str = m_control->Up = 0.0f;
}

// Priority level of the prefixed "<base>Init" or "<base>"; found is false
// when the class has neither.
int cAICharStMov::PriorityOf(const char* base, bool* found) const {
    *found = false;
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    if (!c)
        return 0;
    char name[160];
    // The Init animation is looked up first, so its level decides when the class has both. Callers
    // must check found, since a returned 0 may also be a real level.
    std::snprintf(name, sizeof(name), "%s%sInit", w->GetActionPrefix(), base);
    const cActionMove* a = c->FindAction(name);
    if (!a) {
        std::snprintf(name, sizeof(name), "%s%s", w->GetActionPrefix(), base);
        a = c->FindAction(name);
    }
    if (!a)
        return 0;
    *found = true;
    return a->PriorityLevel;
}

// Only a strictly lower level is blocked: level 2 under a running level 3 is refused, 3 under 3 is
// not. An animation the class lacks blocks nothing.
bool cAICharStMov::IsBlockedBy(const char* base, int currentLevel) const {
    bool found = false;
    const int level = PriorityOf(base, &found);
    return found && level < currentLevel;
}

// Each nonzero control is tested against the animation its sign would start. An animation of the
// same family already running never blocks itself, and a sideways control that passes still leaves
// the vertical one to be tested.
bool cAICharStMov::IsStrafeBlocked(const char* action) {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    const cActionMove* current = c && action ? c->FindAction(action) : nullptr;
    if (!current || !m_control)
        return false;
    const int level = current->PriorityLevel;
    if (m_control->Str > 0.0f && !IsStrafeRightAnim(action) && IsBlockedBy("StrRight", level))
        return true;
    if (m_control->Str < 0.0f && !IsStrafeLeftAnim(action) && IsBlockedBy("StrLeft", level))
        return true;
    if (m_control->Up > 0.0f)
        return !IsStrafeUpAnim(action) && IsBlockedBy("StrUp", level);
    if (m_control->Up < 0.0f)
        return !IsStrafeDownAnim(action) && IsBlockedBy("StrDown", level);
    return false;
}

// Forward locomotion is blocked by priority as backward locomotion is: by
// the walk animation up to 0.6, the run animation above it.
bool cAICharStMov::IsLocomotionBlocked(const char* action) {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    const cActionMove* current = c && action ? c->FindAction(action) : nullptr;
    // An action not found in the class has no level to compare with, so it blocks nothing.
    if (!current || !m_control || m_control->Walk == 0.0f)
        return false;
    const int level = current->PriorityLevel;
    if (m_control->Walk < 0.0f)
        return !IsBackAnim(action) && IsBlockedBy("Back", level);
    if (m_control->Walk <= 0.6f)
        return !IsWalkAnim(action) && IsBlockedBy("Walk", level);
    return !IsRunAnim(action) && IsBlockedBy("Run", level);
}

// Turning.

void cAICharStMov::TurnTowards(const V3D& direction, float defaultValue) {
    if (!m_control)
        return;
    const float maxRot = m_ai ? m_ai->GetMaxVelRot() : -1.0f;
    // A limit of 0 from the AI counts and stops all turning; only a negative one gives way to the
    // caller's default.
    const float limit = maxRot >= 0.0f ? maxRot : defaultValue;
    const bool vert = CanRotateVert(), horiz = CanRotateHoriz();
    if (!vert && !horiz) {
        m_control->HRot = m_control->VRot = 0.0f;
        return;
    }
    const V3D view = m_ai ? m_ai->GetViewDirection().Normalized() : V3D(0.0f, 0.0f, -1.0f);
    // A direction of no length asks for no turn.
    if (IsZeroV(direction) || !AIIsFinite(direction)) {
        m_control->HRot = m_control->VRot = 0.0f;
        return;
    }
    const V3D asked = direction.Normalized();
    if (!vert) {
        m_control->VRot = 0.0f;
    } else {
        const float d = std::fabs(Wrap(Pitch(view) - Pitch(asked)));
        const float rate = Rate(d, limit);
        // Both vectors have length 1, so comparing their y values tells which one points higher. A
        // view above the asked direction needs a negative rate.
        m_control->VRot = view.y > asked.y ? -rate : rate;
    }
    const V3D hv = Horizontal(view), ha = Horizontal(asked);
    // A view or direction straight up or down has no heading on the ground plane, so there is no
    // side to turn to.
    if (!horiz || IsZeroV(hv) || IsZeroV(ha)) {
        m_control->HRot = 0.0f;
        return;
    }
    const float rate = Rate(AngleBetweenV3D(hv, ha), limit);
    V3D cross;
    V3DCross(&cross, hv, ha);
    // The sign of cross.y picks the side: facing (0, 0, -1) and asked for (1, 0, 0), which is
    // left, it is -1 and the rate is negative. For a direction exactly behind, it is 0 and the
    // positive rate is used, so the turn still starts.
    m_control->HRot = cross.y < 0.0f ? -rate : rate;
}

// Decides whether a turn animation may start now; ChooseTurn then picks it by angle. False means
// none was started, leaving the turn values untouched.
bool cAICharStMov::TryTurnInPlace(const V3D& direction, float value) {
    if (m_desc.noTurnInPlace)
        return false;
    const char* running = CurrentAction();
    if (m_desc.turnOnlyFromStep && !IsTurnStepAnim(running))
        return false;
    // A turn on the spot under way is carried on by the steer: another one
    // would restart it with the turn values at 0 and the body would never
    // come round. Nor does one cut into an action that moves or turns the
    // body itself (an attack's lunge), except a turn step.
    if (IsTurnInPlaceAnim(running))
        return false;
    if (!IsTurnStepAnim(running))
        if (const cAIActionMove* settings = AICurrentActionAI(this))
            if (settings->bDisplacement || settings->bRot)
                return false;
    return ChooseTurn(direction, value);
}

bool cAICharStMov::ChooseTurn(const V3D& direction, float value) {
    (void)value;
    if (m_ignoreAnimRot || !m_control)
        return false;
    const V3D view = Horizontal(m_ai ? m_ai->GetViewDirection() : V3D(0.0f, 0.0f, -1.0f));
    const V3D asked = Horizontal(direction);
    if (IsZeroV(view) || IsZeroV(asked) || !AIIsFinite(asked))
        return false;
    const float a = AngleBetweenV3D(view, asked);
    const char* base = nullptr;
    if (a < 1.1780972f)
        return false;
    // The limits are 3pi/8 and 3pi/4. Below 67.5 degrees no animation is chosen, from there up to
    // 135 a quarter turn to the side given by cross.y, and from 135 a half turn. So 90 degrees to
    // the left gives Turn90Left, and 150 to either side gives Turn180.
    if (a < 2.356194490192345f) {
        V3D cross;
        V3DCross(&cross, view, asked);
        if (cross.y < 0.0f)
            base = "Turn90Left";
        else if (cross.y > 0.0f)
            base = "Turn90Right";
        else
            return false;
    } else {
        base = "Turn180";
    }
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActClass* c = w ? w->GetActClass() : nullptr;
    char name[160];
    // The action set of this very step: a block that has just set its own
    // must not be cut by a turn from the set it left.
    std::snprintf(name, sizeof(name), "%s%s", w ? w->CurrentActionPrefix().c_str() : "", base);
    // A class without this turn returns false before any control is changed.
    if (!ctrl || !c || !c->FindAction(name))
        return false;
    ctrl->PlayAction(name, true, 1.0f);
    m_control->HRot = m_control->VRot = 0.0f;
    return true;
}

// Walking towards the next point, braking near the objective.
void cAICharStMov::SetWalkControl() {
    // Sets m_moveMode to 1 when walking and 0 when waiting or in direct mode. Intermediate path
    // points are passed at full speed; only the last leg, to the objective, can brake.
    if (!m_control)
        return;
    m_moveMode = 1;
    if (m_waiting || m_direct) {
        m_moveMode = 0;
        m_control->Walk = 0.0f;
        return;
    }
    if (!IsObjective(m_nextPoint)) {
        m_control->Walk = m_moveSpeed;
        return;
    }
    const V3D toNext = Horizontal(m_nextPoint - Position());
    const float d = toNext.Length();
    // Half the angle under which the arrival circle is seen from here. With a radius of 50 at
    // distance 100 it is about 0.46 radians, and it widens as the character gets closer.
    const float h = std::atan2(m_arrivalRadius, d);
    const V3D forward = Horizontal(m_ai ? m_ai->GetFacingDirection() : V3D(0.0f, 0.0f, -1.0f));
    // On top of the objective, or with no horizontal facing, the error counts as 0, so the
    // character is taken as aligned.
    const float e = IsZeroV(toNext) || IsZeroV(forward) ? 0.0f : AngleBetweenV3D(forward, toNext);
    const float brakeDist = DistBrakeObjCharValue();
    // Walks at full speed but arms the braking, so a later step inside the brake distance starts
    // slowing from m_moveSpeed.
    auto keepSpeed = [&]() {
        m_brakeSpeed = m_moveSpeed;
        m_braking = true;
        m_control->Walk = m_moveSpeed;
    };
    if (!(d < brakeDist)) {
        keepSpeed();
    } else if (m_braking) {
        // Braking goes on while the heading misses the circle, losing 0.1 each step: from 0.5 to
        // 0.4, 0.3 and on down to 0. This gives the character time to turn instead of circling the
        // objective. It ends at 0.9 of h but starts again only above h, so small changes near the
        // edge do not toggle it.
        if (e > 0.9f * h) {
            m_brakeSpeed -= 0.1f;
            if (m_brakeSpeed < 0.0f)
                m_brakeSpeed = 0.0f;
            m_control->Walk = m_brakeSpeed;
        } else {
            m_braking = false;
            m_control->Walk = m_moveSpeed;
        }
    } else if (e <= h) {
        m_control->Walk = m_moveSpeed;
    } else {
        // The heading has drifted off the circle: this step keeps full speed, and the next one
        // starts to slow if the error remains.
        keepSpeed();
    }
}

// Size of the movement being asked for, taken from the first nonzero of Walk, Str and Up. Walk
// counts a quarter: 0.8 gives 0.2, while a Str of -0.5 gives 0.5. With all at 0, a quarter of
// m_moveSpeed stands in.
float cAICharStMov::GetSpeedFactor() const {
    float v = 0.0f;
    if (m_control) {
        if (m_control->Walk != 0.0f)
            v = 0.25f * m_control->Walk;
        else if (m_control->Str != 0.0f)
            v = m_control->Str;
        else
            v = m_control->Up;
    }
    v = std::fabs(v);
    return v == 0.0f ? 0.25f * m_moveSpeed : v;
}

float cAICharStMov::GetReferenceSpeed() const {
    const cWalkCharEntity* w = GetWalkChar();
    if (m_desc.noTurnInPlace && w && w->ForceEndWalkAction) {
        const float len = w->ForceEndWalkAction->Displacement.Length();
        // A displacement of no length falls through to 100, so the result is always above 0.
        if (len > 0.0f)
            return len;
    }
    return 100.0f;
}

V3D cAICharStMov::GetSideDirection(int side) const {
    const V3D f = m_ai ? m_ai->GetFacingDirection() : V3D(0.0f, 0.0f, -1.0f);
    if (side == SIDE_NONE)
        return V3D();
    if (side == SIDE_UP)
        return V3D(0.0f, 1.0f, 0.0f);
    if (side == SIDE_DOWN)
        return V3D(0.0f, -1.0f, 0.0f);
    // The backward direction keeps the vertical part of the facing, unlike left and right, which
    // lie on the ground plane.
    if (side == SIDE_BACK)
        return -f.Normalized();
    V3D left;
    // Facing (0, 0, -1) gives left as (1, 0, 0). A vertical facing has no left, and both sides
    // then come back as zero vectors.
    V3DCross(&left, f, V3D(0.0f, 1.0f, 0.0f));
    left = left.LengthSq() > 0.0f ? left.Normalized() : V3D();
    return side == SIDE_RIGHT ? -left : left;
}

V3D cAICharStMov::GetSideDirectionToNext(int side) const {
    if (side == SIDE_NONE)
        return V3D();
    if (side == SIDE_UP)
        return V3D(0.0f, 1.0f, 0.0f);
    if (side == SIDE_DOWN)
        return V3D(0.0f, -1.0f, 0.0f);
    // Sides are taken from the line to the next point, not from where the character faces. If that
    // point is straight above, below or at the character, the result is a zero vector.
    const V3D f = Horizontal(m_nextPoint - Position());
    V3D left;
    V3DCross(&left, f, V3D(0.0f, 1.0f, 0.0f));
    left = left.LengthSq() > 0.0f && AIIsFinite(left) ? left.Normalized() : V3D();
    return side == SIDE_RIGHT ? -left : left;
}

// Clearance on the ground plane by the entity's heading.
namespace {
// The heading comes from the wanted yaw, or 0 for an entity that is not a WalkChar. At yaw 0 and
// distance 100, left is 100 along +x and back is 100 along +z. The type test must come before the
// cast.
V3D HeadingPoint(const cEntity* e, const V3D& pos, float distance, int side) {
    const cWalkCharEntity* w = e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<const cWalkCharEntity*>(e) : nullptr;
    const float yaw = w ? w->AIWantedAngles.y : 0.0f;
    const V3D f(-std::sin(yaw), 0.0f, -std::cos(yaw));
    // Left is (cos yaw, 0, -sin yaw), the side GetSideDirection and the side searches call left.
    const V3D left(-f.z, 0.0f, f.x);
    const V3D d = side == SIDE_LEFT ? left : (side == SIDE_RIGHT ? -left : -f);
    return pos + d * distance;
}
} // namespace

bool cAICharStMov::IsLeftClear(float distance) {
    return !IsSegmentBlocked(HeadingPoint(m_owner, Position(), distance, SIDE_LEFT));
}
bool cAICharStMov::IsRightClear(float distance) {
    return !IsSegmentBlocked(HeadingPoint(m_owner, Position(), distance, SIDE_RIGHT));
}
bool cAICharStMov::IsBackClear(float distance) {
    return !IsSegmentBlocked(HeadingPoint(m_owner, Position(), distance, SIDE_BACK));
}

// Tests the way from the character to the point for entities and then for obstacles, stopping at
// the first hit.
bool cAICharStMov::IsSegmentBlocked(const V3D& point) {
    const V3D from = Position();
    const float size = AIEntitySize(m_owner);
    const V3D d = Horizontal(point - from);
    V3D side;
    V3DCross(&side, d, V3D(0.0f, 1.0f, 0.0f));
    side = side.LengthSq() > 0.0f ? side.Normalized() * size : V3D();
    // Bodies larger than 80 are tested along three parallel lines, since a single one could pass
    // beside something the body would touch. At size 100 the outer lines run 100 to each side of
    // the middle one.
    const int n = size > 80.0f ? 3 : 1;
    const V3D shifts[3] = {V3D(), side, -side};
    // The second test of each line runs lower by the body size, so it can meet low obstacles that
    // the line at the character's position passes over.
    const V3D lower(0.0f, -size, 0.0f);
    for (int i = 0; i < n; ++i) {
        const V3D a = from + shifts[i], b = point + shifts[i];
        V3D hit;
        cEntity* hitEntity = nullptr;
        // Without a world the entity test is skipped and the lowered line alone decides.
        if (cWorld* world = GetWorld())
            if (world->CheckLineEntities(m_owner, 16u, a, b, &hit, &hitEntity))
                return true;
        if (ShowTestStrafeAIValue() != 0)
            AIScriptDebugLine(a + lower, b + lower, 0.1f);
        if (AILineCheckForEntity(m_owner, a + lower, b + lower, nullptr, nullptr))
            return true;
    }
    return false;
}
