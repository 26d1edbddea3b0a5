// The follow camera (see CameraEntities.h).
#include "Entities/Camera/CameraEntities.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/ObjEntity.h"
#include "Entities/ScriptMemberAccess.h"
#include "Entities/WithLifeEntity.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Input/IDevice/InputActions.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>
#include <string>
#include <algorithm>

using EntityMembers::Is;

namespace {
constexpr float kPiF = 3.14159265358979f;
constexpr double kToRad = 0.017453292519943295;
constexpr double kToDeg = 57.29577951308232;
// The level and the entities the camera keeps out of.
constexpr unsigned kWorldMask = 0x40A;
constexpr uint32_t kEntityMask = 0xF11;

// The type hash is tested before the cast, so callers may pass null or an entity of another kind
// and get null back.
cObjEntity* AsObj(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
}

// The entity must not be null. Objects answer with their own camera point; other entities fall
// back to their plain position.
V3D ViewPoint(cEntity* t) {
    if (cObjEntity* o = AsObj(t))
        return o->GetCameraPosition();
    V3D p;
    t->GetPosition(&p);
    return p;
}

// Anything that is not an object, null included, answers with a default vector, so callers need no
// type test of their own.
V3D ViewAngles(cEntity* t) {
    cObjEntity* o = AsObj(t);
    return o ? o->GetCameraAngles() : V3D();
}

V3D TargetVelocity(cEntity* t) {
    cObjEntity* o = AsObj(t);
    return o ? o->GetVelocity() : V3D();
}

bool IsWalkChar(cEntity* t) {
    return t && t->IsTypeHash(EntityType::WalkChar);
}

// The walking character's camera inputs; a still character when nobody answers.
sWalkCharCameraInputs WalkInputs(cEntity* t) {
    sWalkCharCameraInputs in;
    sWorldServices& s = WorldServices();
    if (IsWalkChar(t) && s.walkCharCameraInputs)
        s.walkCharCameraInputs(t, &in);
    return in;
}

// Without a world timer the step is zero, so the motions scaled by it stand still.
float WorldDelta() {
    cTimer* timer = GetWorldTimer();
    return timer ? timer->GetDelta() : 0.0f;
}

float WorldSpeed() {
    cTimer* timer = GetWorldTimer();
    return timer ? timer->GetSpeed() : 1.0f;
}

// Uniform in [-amplitude, amplitude].
float RandomSpread(float amplitude) {
    // The mask keeps fifteen bits, so a draw of 0 maps to -amplitude and 32767 to +amplitude.
    return (float(Rand() & 0x7FFF) / 32767.0f * 2.0f - 1.0f) * amplitude;
}

// Script setters test incoming numbers here before storing them: a NaN or an infinity is logged
// and refused, and the member keeps its old value.
bool Finite(double v, const char* entity, const char* member) {
    if (std::isfinite(v))
        return true;
    DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
    return false;
}

// The native "SetToUserCamera" (a name, not used, and a view): the view's
// follow camera drops its fixed camera.
void SetToUserCamera(cAbstractFile* args) {
    char name[cCamControl::LINK_NAME + 1];
    int32_t view = 0;
    // The name has to be read although it goes unused, because the view number follows it in the
    // arguments. A failure in either read leaves the cameras as they were.
    if (!args || args->ReadString(name, int(sizeof(name))) < 0 || args->ReadInt32(&view) != 4)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(world->GetCameraName(view)) : nullptr;
    if (e && e->IsTypeHash(EntityType::FCam))
        static_cast<cFollowCamEntity*>(e)->SetFixedCameraByName("");
}

// Constructing the static object registers the function during static initialisation, and the
// entry it registers lives as long as the object does.
struct Natives {
    NativeScriptFuncEntry setToUser;
    Natives() { RegisterNativeScriptFunc(&setToUser, "SetToUserCamera", &SetToUserCamera); }
} g_natives;
} // namespace

// cFollowCameraModifier -----------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cFollowCameraModifier, "cBaseScriptType") {
    SCRIPT_FIELD("Roll", SCRIPT_KIND_ANGLE, Roll);
    SCRIPT_FIELD("Pitch", SCRIPT_KIND_ANGLE, Pitch);
    SCRIPT_FIELD("Yaw", SCRIPT_KIND_ANGLE, Yaw);
    SCRIPT_FIELD("Zoom", SCRIPT_KIND_FLOAT, Zoom);
}

cFollowCameraModifier::cFollowCameraModifier() {
    SetScriptClass(GetScriptClass());
}

// cFollowCamEntity ----------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cFollowCamEntity, "cCamControl") {
    (void)scriptClass; // its names are served by its own access operations
}

cFollowCamEntity::cFollowCamEntity(const char* name, float x, float y, float z)
    : cCamControl(name, x, y, z), m_camAng(float(-15.0 * kToRad)) {
    m_camera.fov = float(65.0 * kToRad);
    m_camera.SetPerspective(false);
    m_output.position = V3D(x, y, z);
    m_output.clipNear = m_camera.nearPlane;
    m_output.clipFar = m_camera.farPlane;
    m_output.fov = m_camera.fov;
    // The three states start out equal, so a switch or a fixed view that begins before the first
    // placement reads real clip distances and a real field of view.
    m_switchFrom = m_fixedState = m_output;
    m_onSuddenChange.SetFunc("Effects.OnSuddenCameraChange");
}

cFollowCamEntity::~cFollowCamEntity() {
    // No script hears of the target change a dying camera makes.
    m_onSwitch.Clear();
    // Going through SetTarget, rather than just dropping the reference, also clears the followed
    // object's link back to this camera.
    SetTarget(nullptr);
    m_fixedCam.Reset();
    m_prevFixedCam.Reset();
}

bool cFollowCamEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FCam")) || cCamControl::IsTypeName(typeName);
}

// The state a switch blends from moves along with the output, so a blend already running does not
// hold on to the old place.
void cFollowCamEntity::SetPosition(const V3D& position) {
    cCamControl::SetPosition(position);
    m_output.position = m_switchFrom.position = position;
}

// Target --------------------------------------------------------------------------------

void cFollowCamEntity::SetTarget(cEntity* target) {
    // Setting the same target again does nothing: the angles are kept and OnSwitch is not called.
    cEntity* old = m_target.Get();
    if (target == old)
        return;
    // The old target's link is cleared only while it still names this camera, since another camera
    // may have taken the object over in the meantime.
    if (cObjEntity* o = AsObj(old))
        if (o->GetFollowCamera() == this)
            o->SetFollowCamera(nullptr);
    m_target.Reset();
    const CameraVars& v = CamV();
    // The clip distances are chosen again on every real change of target, also when the target
    // becomes null.
    const bool outdoor = ReadIntGvar("IsMapOutDoor") != 0;
    m_output.clipNear = outdoor ? v.OutWalkCamNear : v.WalkCamNear;
    m_output.clipFar = outdoor ? v.OutWalkCamFar : v.WalkCamFar;
    if (target) {
        target->AttachRef(&m_target);
        SetWorldViewPosition(0, ViewPoint(target));
        if (cObjEntity* o = AsObj(target)) {
            // A target leaves the camera that followed it before.
            if (cEntity* other = o->GetFollowCamera())
                if (other != this && other->IsTypeHash(EntityType::FCam))
                    static_cast<cFollowCamEntity*>(other)->SetTarget(nullptr);
            // Releasing the other camera clears the object's link, so this camera's own link is
            // written afterwards. The nested SetTarget gets null and therefore cannot come back
            // into this branch.
            o->SetFollowCamera(this);
        }
        SyncAnglesToTarget();
    }
    // The script runs last, when target, links and angles are already in place. It receives the
    // camera's name and then its view index.
    if (m_onSwitch.IsSet()) {
        m_onSwitch.PushString(GetName());
        m_onSwitch.PushInt(GetViewIndex());
        m_onSwitch.Call(false);
    }
}

// Previous, current and interpolated angles are set together. If one of them kept its old value,
// the next placement would swing from the old direction to the new one.
void cFollowCamEntity::SyncAnglesToTarget() {
    cEntity* t = m_target.Get();
    if (!t)
        return;
    const V3D a = ViewAngles(t);
    m_prevPitch = m_curPitch = m_interpPitch = a.x;
    m_prevYaw = m_curYaw = m_interpYaw = a.y + AddTurn;
}

// Forces a direction and places the camera at once. When smoothing is active, StepCamera first
// copies the given angles into the previous pair, and an alpha of 1 makes PlaceCamera show exactly
// that pair. In the direct mode StepCamera replaces them with the target's angles. Free flight
// ignores the call.
void cFollowCamEntity::SnapToAngles(float pitch, float yaw) {
    if (FreeCam)
        return;
    m_prevPitch = m_curPitch = m_interpPitch = pitch;
    m_prevYaw = m_curYaw = m_interpYaw = yaw;
    StepCamera(0.05f);
    PlaceCamera(1.0f);
}

// When the link is not made, the camera goes back to its target's direction instead of keeping the
// angles it had.
bool cFollowCamEntity::LinkToEntity(const char* name) {
    const bool linked = cCamControl::LinkToEntity(name);
    if (!linked && m_target.Get())
        SyncAnglesToTarget();
    return linked;
}

void cFollowCamEntity::GetLookAngles(float* pitch, float* yaw) const {
    *pitch = m_interpPitch;
    *yaw = m_interpYaw;
}

// Only the interpolated pair is written. StepCamera measures its error from that pair, while
// PlaceCamera rebuilds it from the previous and current angles.
void cFollowCamEntity::SetLookAngles(float pitch, float yaw) {
    m_interpPitch = pitch;
    m_interpYaw = yaw;
}

void cFollowCamEntity::StartKick(float time, float amplitude) {
    m_kickTime = time;
    m_kickAmplitude = amplitude;
    // The sideways part of the kick is drawn once here, within half the amplitude either way, and
    // stays the same for the whole kick. KickStep lets it fade.
    m_kickYaw = RandomSpread(amplitude) * 0.5f;
}

// Tracking and placement ----------------------------------------------------------------

void cFollowCamEntity::StepCamera(float dt) {
    // Advances the tracked angles by one step. The previous pair is kept beside the current one so
    // that PlaceCamera can draw a moment between two steps.
    cEntity* t = m_target.Get();
    if (!t)
        return;
    const V3D a = ViewAngles(t);
    if (AddTurnSpeed != 0.0f)
        AddTurn += AddTurnSpeed * dt;
    const float wantYaw = a.y + AddTurn;
    const float wantPitch = a.x;
    // The direct mode: with interpolation off, no added turn and both speeds at their base, the
    // angles copy the target's. PlaceCamera repeats this test to decide whether to refresh them,
    // so the two conditions have to change together.
    if (CamV().CamInterp == 0 && AddTurn == 0.0f && AddTurnSpeed == 0.0f && HSpeed == m_baseHSpeed &&
        VSpeed == m_baseVSpeed) {
        m_prevPitch = m_curPitch = wantPitch;
        m_prevYaw = m_curYaw = wantYaw;
        return;
    }
    // Makes turning quicker the closer the camera is: the factor is 1 at a distance of 500 and 2
    // at 249.5.
    const float k = 501.0f / (m_distance + 1.0f);
    m_prevPitch = m_curPitch;
    m_prevYaw = m_curYaw;
    // Speeds return to their base before the combo values are applied, so a combo wins while it
    // lasts and its speeds relax back afterwards.
    ApproachValue(&HSpeed, m_baseHSpeed, m_hRelax * dt);
    ApproachValue(&VSpeed, m_baseVSpeed, m_vRelax * dt);
    const sWalkCharCameraInputs in = WalkInputs(t);
    if (in.combo) {
        HSpeed = in.comboHSpeed;
        VSpeed = in.comboVSpeed;
    }
    // Smoothing is dropped close to the target, and while slow frames are being counted unless the
    // world itself runs at a quarter speed or less. Otherwise the camera takes the wanted angles
    // at once.
    if (m_distance > 1.0f && (m_slowFrames <= 0 || WorldSpeed() <= 0.25f)) {
        const float bV = (VSpeed - 1.0f) * k + 1.0f;
        const float bH = (HSpeed - 1.0f) * k + 1.0f;
        // The share of the error removed is 1 - 1/b^(10 dt). At a distance of 500 with a speed of
        // 4, b is 4; a step of 0.05 s gives an exponent of 0.5 and removes half of the error. A
        // speed of 1 removes nothing.
        const float e = 10.0f * dt;
        // The error is taken from the interpolated angle, the one last shown, but added to the
        // current one. The wrap applies to the difference, so the current angles themselves may
        // run past a full turn.
        m_curPitch += (1.0f - 1.0f / std::pow(bV, e)) * WrapAngle(wantPitch - m_interpPitch);
        m_curYaw += (1.0f - 1.0f / std::pow(bH, e)) * WrapAngle(wantYaw - m_interpYaw);
    } else {
        m_curPitch = wantPitch;
        m_curYaw = wantYaw;
    }
}

// Builds the output state for a drawn frame: angles, pivot, distance after collisions, then the
// fixed view if one is in force, and last the shakes. alpha weighs the previous step: 0 shows the
// current angles, 1 the previous ones.
void cFollowCamEntity::PlaceCamera(float alpha) {
    cEntity* t = m_target.Get();
    if (!t || IsLockedOnModelCamera())
        return;
    // In the direct mode the angles are read from the target again here, so they follow it on each
    // placement and not just on each step. Previous and current then agree, and alpha makes no
    // difference.
    if (CamV().CamInterp == 0 && AddTurn == 0.0f && AddTurnSpeed == 0.0f && HSpeed == m_baseHSpeed &&
        VSpeed == m_baseVSpeed)
        StepCamera(0.0f);
    const float dt = WorldDelta();
    // A frame longer than a fifteenth of a second raises the count to at least 1 without lowering
    // a higher one; each shorter frame takes one off. StepCamera reads the count to skip
    // smoothing.
    if (dt > 1.0f / 15.0f)
        m_slowFrames = m_slowFrames < 1 ? 1 : m_slowFrames;
    else if (m_slowFrames > 0)
        --m_slowFrames;
    const V3D p0 = ViewPoint(t);
    // With a current pitch of 0.4, a previous one of 0.2 and an alpha of 0.25, the result is 0.35.
    m_interpPitch = m_curPitch * (1.0f - alpha) + m_prevPitch * alpha;
    m_interpYaw = m_curYaw * (1.0f - alpha) + m_prevYaw * alpha;
    // The output yaw is half a turn from the tracked yaw, and the pitch has the opposite sign,
    // with CamRot added as a constant tilt.
    m_output.angles.y = m_interpYaw + kPiF;
    m_output.angles.x = CamRot - m_interpPitch;

    const bool walker = IsWalkChar(t);
    float lateral = 0.0f;
    if (walker) {
        const sWalkCharCameraInputs in = WalkInputs(t);
        if (in.centring) {
            // The step is the remaining gap times dt, so centring slows down as it nears its goal.
            // A value of 1 swings the camera arm by 30 degrees.
            ApproachValue(&m_centre, m_centreTarget, std::fabs(m_centre - m_centreTarget) * dt);
            lateral = m_centre * kPiF / 6.0f;
        }
    }

    cObjEntity* obj = AsObj(t);
    const V3D o = obj ? obj->GetCameraOffset() : V3D(0.0f, 50.0f, -50.0f);
    V3D up, full;
    // Two points come from the same offset: pv uses its height alone and pt all of it. pv is where
    // the sweep starts when something blocks the way to pt.
    V3DRotateXY(&up, V3D(0.0f, o.y, 0.0f), m_interpPitch, m_interpYaw);
    V3DRotateXY(&full, o, m_interpPitch, m_interpYaw);
    const V3D pv = p0 + up;
    V3D pt = p0 + full;

    const float r1 = 2.0f * m_output.clipNear;
    // The sphere test finds a pivot too close to the level, and the line test finds a wall between
    // pv and pt. The line is skipped when the points coincide. If the sweep then reports no hit,
    // pt stays where it was.
    if (WorldSphereTest(pt, pt, r1, nullptr, kWorldMask) ||
        (pv != pt && WorldLine3DTest(pv, pt, nullptr, nullptr, kWorldMask))) {
        V3D stop = pt;
        if (WorldSphereTest(pv, pt, r1, &stop, kWorldMask))
            pt = stop;
    }
    m_targetPoint = pt;

    // d is a unit vector from the pivot to the camera. With the initial -15 degrees, no pitch and
    // no yaw, tAng is -105 degrees and d is about (0, 0.26, 0.97), so a distance of 100 puts the
    // camera 26 up and 97 along z.
    const float tAng = m_camAng + m_interpPitch - kPiF / 2.0f;
    // The centring swing moves the camera's place but not its view angles, which were set from the
    // plain yaw above.
    const float f = m_interpYaw - lateral;
    const V3D d(-std::sin(f) * std::sin(tAng), -std::cos(tAng), -std::cos(f) * std::sin(tAng));
    // The distance recovers in proportion to what is missing: 100 short with a RetSpd of 2 and a
    // dt of 0.05 gives a step of 10.
    ApproachValue(&m_distance, CamDist, std::fabs(m_distance - CamDist) * RetSpd * dt);
    const V3D q = pt + d * m_distance;

    // Fine tests are switched on again after the block below. A return added between the two calls
    // would leave them off for later users.
    SetFineWorldTests(false);
    const float r2 = 1.65f * m_output.clipNear;
    // The shortcut: at full distance, with a free line and room at the end point, the sweep is not
    // needed. FullCameraTest forces the sweep.
    if (CamV().FullCameraTest == 0 && m_distance == CamDist && !WorldLine3DTest(pt, q, nullptr, nullptr, kWorldMask) &&
        !WorldSphereTest(q, q, r2, nullptr, kWorldMask)) {
        m_output.position = q;
    } else {
        V3D stop = q;
        if (WorldSphereTest(pt, q, r2, &stop, kWorldMask)) {
            m_output.position = stop;
            // Storing the shortened distance makes the camera ease back out from the obstacle over
            // the next frames instead of jumping back to CamDist.
            m_distance = (pt - stop).Length();
        } else {
            m_output.position = q;
        }
    }
    SetFineWorldTests(true);

    if (walker && m_output.position != pt) {
        cWorld* world = GetWorld();
        V3D hit;
        // Entities between pivot and camera are tested for walking targets only. A hit shortens
        // the stored distance too, so recovery is the same as after a wall.
        if (world && world->CheckLineEntities(t, kEntityMask, pt, m_output.position, &hit, nullptr)) {
            m_distance = (hit - pt).Length();
            m_output.position = pt + d * m_distance;
        }
    }
    // Roll starts from zero each time because the effects below add to it; otherwise it would pile
    // up from frame to frame.
    m_output.angles.z = 0.0f;

    // A fixed view replaces everything computed so far. In the other case m_fixedState copies the
    // free view. Both happen before the shakes, so m_fixedState does not collect them.
    if (IsFollowingPlayer() && m_fixedCam.Get())
        m_output = m_fixedState;
    else
        m_fixedState = m_output;

    Quake(dt);
    ApplyModifier();
    if (walker) {
        Bob(dt);
        Pulse(dt);
        KickStep(dt);
        RollWithTarget();
    }
}

// Each call draws new offsets of up to QuakeFactor radians on each axis. The strength does not
// fade; the shake just ends when QuakeTime runs out.
void cFollowCamEntity::Quake(float dt) {
    if (QuakeTime > 0.0f && QuakeFactor > 0.0f) {
        m_output.angles.x += RandomSpread(QuakeFactor);
        m_output.angles.y += RandomSpread(QuakeFactor);
        m_output.angles.z += RandomSpread(QuakeFactor);
        QuakeTime -= dt;
    }
}

void cFollowCamEntity::ApplyModifier() {
    m_output.angles.x += m_modifier.Pitch;
    m_output.angles.y += m_modifier.Yaw;
    m_output.angles.z += m_modifier.Roll;
    m_output.fov /= m_modifier.Zoom + 1.0f;
}

// Sways and leans the view with the target's movement, but only when CamDist is within the
// first-person limit. It tests the wanted distance, so a wall that pushes the camera in does not
// start it.
void cFollowCamEntity::Bob(float dt) {
    const CameraVars& v = CamV();
    if (CamDist > v.FPSCamDist)
        return;
    cEntity* t = m_target.Get();
    const V3D vel = t ? TargetVelocity(t) : V3D();
    // The ground velocity as the camera sees it.
    const float yaw = m_camera.angles.y;
    // The velocity is split into a sideways part a and a forward part b. At yaw 0 they are simply
    // vel.x and vel.z.
    const float a = vel.x * std::cos(yaw) - vel.z * std::sin(yaw);
    const float b = vel.x * std::sin(yaw) + vel.z * std::cos(yaw);
    float g = v.CamBobLRFactor * a;
    if (IsWalkChar(t))
        g += WalkInputs(t).turnSpeed * v.CamBobRotFactor;
    ApproachValue(&m_bobRoll, g, v.CamBobLRSpeed * dt);
    const float h = (std::fabs(a) + std::fabs(b)) * v.CamBobMoveSpeed;
    // While the target moves, the second phase runs at 0.731 of the first one's pace, so roll and
    // pitch sway drift apart. At rest both phases return to zero, where their sines vanish and the
    // view settles level.
    if (h > 0.001f) {
        m_bobPhase1 = WrapAngle(m_bobPhase1 + h * dt);
        m_bobPhase2 = WrapAngle(m_bobPhase2 + 0.731f * h * dt);
    } else {
        ApproachValue(&m_bobPhase1, 0.0f, v.CamBobBackSpeed * dt);
        ApproachValue(&m_bobPhase2, 0.0f, v.CamBobBackSpeed * dt);
    }
    m_output.angles.z += std::sin(m_bobPhase1) * v.CamBobMoveFactorZ - m_bobRoll;
    m_output.angles.x += std::sin(m_bobPhase2) * v.CamBobMoveFactorX;
}

void cFollowCamEntity::Pulse(float dt) {
    const float* pv = CamV().PulseVector;
    cEntity* fixed = m_fixedCam.Get();
    // The strength follows the field of view, so a narrow view shakes by a smaller angle. The cast
    // relies on SetFixedCamera linking nothing but entities that passed AsFixed.
    const float s = m_output.fov * (fixed ? static_cast<cFixedCameraEntity*>(fixed)->PulseFactor : 1.0f);
    // The signals advance here. ApplyFocus reads the same ones without updating them, so both
    // effects stay in step.
    for (SmoothRandomValue& signal : m_pulse)
        signal.Update(dt);
    m_output.angles.x += m_pulse[0].Get() * pv[0] * s;
    m_output.angles.y += m_pulse[1].Get() * pv[1] * s;
    m_output.angles.z += m_pulse[2].Get() * pv[2] * s;
}

// The kick fades with the cube of the time left: at 0.5 s it has 0.125 of the amplitude, at 1 s
// all of it, and a 2 s kick starts at eight times the amplitude. Moving CamDist past the
// first-person limit cancels it.
void cFollowCamEntity::KickStep(float dt) {
    if (CamDist > CamV().FPSCamDist) {
        m_kickTime = 0.0f;
        return;
    }
    if (m_kickTime <= 0.0f)
        return;
    const float q = m_kickTime * m_kickTime * m_kickTime;
    m_kickTime -= dt;
    m_output.angles.x -= q * m_kickAmplitude;
    m_output.angles.y += q * m_kickYaw;
}

void cFollowCamEntity::RollWithTarget() {
    if (cEntity* t = m_target.Get())
        m_output.angles.z += ViewAngles(t).z;
}

// Runs one frame: free flight or fixed tracking first, then the blend into m_camera, the object
// hook, and finally the entity link and the forced parameters, which come last so that they act on
// the finished camera.
void cFollowCamEntity::Update() {
    if (FreeCam) {
        const int view = GetViewIndex();
        // The view number picks whose button is read, so cycling is limited to views 0 to 3.
        if (view >= 0 && view < 4 && CamV().FreeCameraCycle == 1) {
            const int shot = FindActionIndex(ACTIONSET_WALK, "Shot");
            const cInputAction* a = shot >= 0 ? GetAction(ACTIONSET_WALK, shot) : nullptr;
            if (a && ActionJustPressed(a, view))
                CycleTarget();
        }
        if (!m_target.Get())
            FreeFly(FreeFlyStep());
    }
    cEntity* t = m_target.Get();
    if (FreeCam) {
        // Free flight places the output itself.
    } else if (IsFollowingPlayer() && m_fixedCam.Get() && t) {
        // Fills m_fixedState, which PlaceCamera copies into the output; nothing is shown directly
        // from here.
        FixedModeTrack();
    } else {
        // Entering the fixed mode starts from the target.
        m_lockBlend = 1.0f;
        // Keeps the tracking state at rest while no fixed view is in force: no look-ahead and no
        // offset, with the look point on the target. A later entry then does not start from where
        // the last fixed view ended.
        m_lookAhead = V3D();
        if (t) {
            t->GetPosition(&m_lastFixedTgtPos);
            m_fixedTargetOffset = V3D();
        }
    }
    if (!IsLockedOnModelCamera())
        OutputStep();
    sWorldServices& s = WorldServices();
    if (t && s.objCameraHook)
        s.objCameraHook(t);
    if (m_link.running)
        EntityCameraLinkStep();
    if (m_forced.running)
        ForcedParamsStep();
    // OutputStep has already called GetCamera by this point, so the call is repeated while a link
    // or forced parameters have run after it.
    if (m_link.running || m_forced.running)
        m_camera.GetCamera();
}

void cFollowCamEntity::DebugRender() {
    V3D p;
    cEntity::GetPosition(&p);
    // The same 1.65 factor as the collision sweep in PlaceCamera, but with the near distance of
    // the live camera, which differs from the output's during a blend.
    DrawWireSphere(p, 1.65f * m_camera.nearPlane, 10, 10, 0xFFFF);
    cCamControl::DebugRender();
}

// Script members ------------------------------------------------------------------------

bool cFollowCamEntity::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "FreeCam")) {
        if (set)
            SetFreeCam(*value);
        else
            *value = FreeCam;
        return true;
    }
    // Writing sets the wish and reading gives the effect: a script can write true and read false
    // back while the target or the global setting does not allow the mode.
    if (Is(name, "FixedMode")) {
        if (set)
            SetFixedMode(*value);
        else
            *value = IsFollowingPlayer();
        return true;
    }
    return cCamControl::AccessBool(name, value, set);
}

// The value goes to the output, the blend start and the live camera at once, so it shows
// immediately and is not blended in. A name other than the two clip names is taken as the field of
// view in degrees, so callers have to check the name first.
bool cFollowCamEntity::SetClip(const char* name, double value) {
    if (!Finite(value, GetName(), name))
        return false;
    const float v = float(value);
    if (Is(name, "clipFar"))
        m_output.clipFar = m_switchFrom.clipFar = m_camera.farPlane = v;
    else if (Is(name, "clipNear"))
        m_output.clipNear = m_switchFrom.clipNear = m_camera.nearPlane = v;
    else
        m_output.fov = m_switchFrom.fov = m_camera.fov = float(value * kToRad);
    return true;
}

bool cFollowCamEntity::AccessFloat(const char* name, double* value, bool set) {
    // Reads come from the output state, so during a switch they give the value being blended to,
    // not the one on screen.
    if (Is(name, "clipFar") || Is(name, "clipNear") || Is(name, "Fov")) {
        if (set)
            return SetClip(name, *value);
        *value = Is(name, "clipFar") ? m_output.clipFar : Is(name, "clipNear") ? m_output.clipNear
                                                                                : m_output.fov * kToDeg;
        return true;
    }
    if (Is(name, "CamDist")) {
        if (!set) {
            *value = CamDist;
            return true;
        }
        if (!Finite(*value, GetName(), name))
            return false;
        // Setting both values makes the camera jump to the new distance; setting CamDist alone
        // would let it ease there at the RetSpd rate.
        CamDist = m_distance = float(*value);
        return true;
    }
    struct Row {
        const char* name;
        float* field;
        bool angle;
    };
    // Rows marked as angles are degrees for scripts and radians in the field, so writing 90 to
    // AddTurn stores about 1.571. HSpeed and VSpeed written here are temporary, as StepCamera
    // moves them back to their base values.
    const Row rows[] = {{"QuakeFactor", &QuakeFactor, true}, {"CamAng", &m_camAng, true},
                        {"CamRot", &CamRot, true},           {"AddTurnSpeed", &AddTurnSpeed, true},
                        {"AddTurn", &AddTurn, true},         {"QuakeTime", &QuakeTime, false},
                        {"HSpeed", &HSpeed, false},          {"VSpeed", &VSpeed, false},
                        {"RetSpd", &RetSpd, false}};
    for (const Row& r : rows) {
        if (!Is(name, r.name))
            continue;
        const double scale = r.angle ? kToRad : 1.0;
        if (!set) {
            *value = *r.field / scale;
            return true;
        }
        if (!Finite(*value, GetName(), name))
            return false;
        *r.field = float(*value * scale);
        return true;
    }
    return cCamControl::AccessFloat(name, value, set);
}

bool cFollowCamEntity::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "OnSwitch")) {
        if (set)
            m_onSwitch.SetFunc(*value ? *value : "");
        else
            *value = m_onSwitch.GetName();
        return true;
    }
    if (Is(name, "MainTarget")) {
        if (set)
            StrCopyN(m_mainTarget, *value ? *value : "", sizeof(m_mainTarget));
        else
            *value = m_mainTarget;
        return true;
    }
    if (Is(name, "FixedCam")) {
        // An empty or null name releases the fixed camera; a name no entity has leaves the present
        // one in place.
        if (set)
            SetFixedCameraByName(*value ? *value : "");
        else
            *value = m_fixedCam.GetName();
        return true;
    }
    if (Is(name, "Target")) {
        if (set) {
            cWorld* world = GetWorld();
            cEntity* e = world && *value && **value ? world->FindEntity(*value) : nullptr;
            // Unlike FixedCam, an unknown name, or one of an entity that is not an object, clears
            // the target.
            SetTarget(e && e->IsTypeHash(EntityType::Obj) ? e : nullptr);
        } else {
            cEntity* t = m_target.Get();
            *value = t ? t->GetName() : "";
        }
        return true;
    }
    return cCamControl::AccessString(name, value, set);
}

bool cFollowCamEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Pos")) {
        if (!EntityMembers::VectorField(GetName(), name, &m_output.position, x, y, z, set))
            return false;
        if (set)
            m_switchFrom.position = m_output.position;
        return true;
    }
    if (Is(name, "Ang")) {
        // The conversion is done on a copy in degrees, so a refused write leaves the angles
        // untouched.
        V3D degrees = m_output.angles * float(kToDeg);
        if (!EntityMembers::VectorField(GetName(), name, &degrees, x, y, z, set))
            return false;
        if (set)
            m_output.angles = m_switchFrom.angles = degrees * float(kToRad);
        return true;
    }
    if (Is(name, "LastFixedTgtPos")) {
        if (set)
            return false;
        return EntityMembers::VectorField(GetName(), name, &m_lastFixedTgtPos, x, y, z, false);
    }
    return cCamControl::AccessVector3(name, x, y, z, set);
}

bool cFollowCamEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Both are read-only. The modifier is a member of this camera and must not be used after it is
    // gone; the fixed camera may be null.
    if (Is(name, "oModif") || Is(name, "oFixedCam")) {
        if (set)
            return false;
        *value = Is(name, "oModif") ? static_cast<cBaseScriptType*>(&m_modifier) : m_fixedCam.Get();
        return true;
    }
    return cCamControl::AccessObject(name, value, set);
}

int cFollowCamEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    bool handled = false;
    // A script override goes first, and when it handles the call the native code below is not
    // reached.
    const int overridden = CallOverride(name, args, state, &handled);
    if (handled)
        return overridden;
    if (!args)
        return Is(name, "SetBackMove") ? 1 : cCamControl::CallFunction(name, args, state);
    if (Is(name, "SetBackMove")) {
        // The argument letters must end inside their own array before they are handed to the
        // reader.
        if (!std::memchr(args->letters, 0, sizeof(args->letters)))
            return 0;
        cScriptArgs in(args);
        float time = 0.0f, amplitude = 0.0f;
        if (!in.Match("ff") || !in.ReadFloat(&time) || !in.ReadFloat(&amplitude))
            return 0;
        if (!Finite(time, GetName(), name) || !Finite(amplitude, GetName(), name))
            return 0;
        // The amplitude goes in as given, in radians, unlike the angle members above, which
        // scripts write in degrees.
        StartKick(time, amplitude);
        return 0;
    }
    return cCamControl::CallFunction(name, args, state);
}

// Fixed-camera mode and switching ---------------------------------------------------------

namespace {
cFixedCameraEntity* AsFixed(cEntity* e) {
    return e && e->IsTypeHash(EntityType::FxCm) ? static_cast<cFixedCameraEntity*>(e) : nullptr;
}

float WorldClockTime() {
    cTimer* timer = GetWorldTimer();
    return timer ? timer->GetTime() : 0.0f;
}

// Expects 0 to 1 and is flat at both ends: 0.25 gives 0.156, 0.5 gives 0.5. Callers limit the
// input, since the curve turns back outside that range.
float SmoothStep(float s) {
    return s * s * (3.0f - 2.0f * s);
}

bool EyefinityOn() {
    // The variable may be stored as an integer or as a boolean; a missing one or another type
    // counts as off.
    cGvar* g = FindGvar("IsEyefinity");
    switch (g ? g->GetType() : GVAR_TYPE_NONE) {
    case GVAR_TYPE_INT:
        return static_cast<cIGvar*>(g)->GetValue() != 0;
    case GVAR_TYPE_BOOL:
        return static_cast<cBGvar*>(g)->GetValue();
    default:
        return false;
    }
}

} // namespace

// Tells whether the fixed mode may drive this camera now. It does not say that a fixed camera is
// linked, so callers that need one also test m_fixedCam.
bool cFollowCamEntity::IsFollowingPlayer() const {
    cEntity* t = m_target.Get();
    if (!FixedMode || CamV().CameraFixedMode == 0 || !IsWalkChar(t))
        return false;
    sWorldServices& s = WorldServices();
    const bool player = s.playerIndex && s.playerIndex(t) >= 0;
    // Input mode 4 frames any walking character.
    if (!player && GetCurrentActionSet() != 4)
        return false;
    return !WalkInputs(t).fixedExcluded;
}

// With a clock of 10 and a CameraAimEntTime of 3, an aim time of 6 has expired and one of 8 has
// not. A target that is not a walking character never expires.
bool cFollowCamEntity::IsAimLockExpired() const {
    cEntity* t = m_target.Get();
    if (!IsWalkChar(t))
        return false;
    return WalkInputs(t).aimTime < WorldClockTime() - CamV().CameraAimEntTime;
}

void cFollowCamEntity::SetFixedCamera(cEntity* fixedCam) {
    cFixedCameraEntity* next = AsFixed(fixedCam);
    cFixedCameraEntity* current = AsFixed(m_fixedCam.Get());
    // Null is ignored here, so this call cannot release the camera; SetFixedCameraByName with an
    // empty name does that.
    if (!next || next == current)
        return;
    if (current)
        current->AttachRef(&m_prevFixedCam);
    else
        m_prevFixedCam.Reset();
    // Decides between blend and cut. Coming from the free view it blends; between two fixed
    // cameras it blends only if both carry the same non-zero SoftSwitch. In the first tenth of a
    // second of world time, or outside the fixed mode, it cuts.
    if (WorldClockTime() >= 0.1f && IsFollowingPlayer() &&
        (!current || (next->SoftSwitch != 0 && next->SoftSwitch == current->SoftSwitch))) {
        StartSoftSwitch(next);
    } else {
        m_switchBlend = 0.0f;
        cWorld* world = GetWorld();
        if (world && !std::strcmp(world->GetCameraName(0), GetName()))
            WriteIntGvar("DrawNextFrame", -2);
        m_onSuddenChange.Call(false);
    }
    // The link changes after StartSoftSwitch, which still has to find the outgoing camera in
    // m_fixedCam to choose the speed.
    next->AttachRef(&m_fixedCam);
    next->SetFollowCamera(GetName());
    ++fixedCameraSwitches;
    // The wide-screen values are written into the camera's ordinary members and stay there after
    // it is left. Position and delta view are taken only when all three components are set.
    if (EyefinityOn()) {
        if (cFixedCameraEntity::IsSet(next->EF_Fov))
            next->Fov = next->EF_Fov;
        const V3D& p = next->EF_Pos;
        if (cFixedCameraEntity::IsSet(p.x) && cFixedCameraEntity::IsSet(p.y) && cFixedCameraEntity::IsSet(p.z))
            next->SetPosition(p);
        const V3D& d = next->EF_DeltaView;
        if (cFixedCameraEntity::IsSet(d.x) && cFixedCameraEntity::IsSet(d.y) && cFixedCameraEntity::IsSet(d.z))
            next->DeltaView = d;
    }
}

void cFollowCamEntity::SetFixedCameraByName(const char* name) {
    if (name && *name) {
        cWorld* world = GetWorld();
        if (cEntity* e = world ? world->FindEntity(name) : nullptr)
            SetFixedCamera(e);
        return;
    }
    // The blend is started before the reference is dropped, because its speed comes from the
    // camera being left.
    if (m_fixedCam.Get() && IsFollowingPlayer())
        StartSoftSwitch(nullptr);
    m_fixedCam.Reset();
}

void cFollowCamEntity::SetFixedMode(bool on) {
    // The comparison is with the mode in effect, not the stored flag, and is made before the flag
    // changes. A blend starts only when a fixed camera is linked.
    if (on != IsFollowingPlayer() && m_fixedCam.Get())
        StartSoftSwitch(nullptr);
    FixedMode = on;
}

void cFollowCamEntity::StartSoftSwitch(cFixedCameraEntity* next) {
    const CameraVars& v = CamV();
    // Without a switch speed there is no blend (and nothing to divide by).
    if (v.SwitchCamSpeed == 0.0f)
        return;
    float s = v.SwitchCamSpeed;
    cFixedCameraEntity* current = AsFixed(m_fixedCam.Get());
    if (current && !next) {
        if (current->SwitchSpeed > 0.0f)
            s = current->SwitchSpeed;
    } else if (current && next) {
        const float k = current->SwitchSpeed, n = next->SwitchSpeed;
        // Between two cameras the slower positive speed wins: 2 and 0.5 give 0.5, while 0 and 3
        // give 3 because zero means unset. With neither set, the global speed stays.
        if (k > 0.0f || n > 0.0f)
            s = k <= 0.0f ? n : (n <= 0.0f ? k : std::min(k, n));
    } else if (next && next->SwitchSpeed > 0.0f) {
        s = next->SwitchSpeed;
    }
    if (m_switchBlend <= 0.0f) {
        m_switchFromRest = true;
        m_switchRate = s;
        m_switchFrom = m_output;
    } else {
        // A switch during a switch starts where the blended camera is.
        m_switchFromRest = false;
        // The chosen speed is scaled by the ratio of the fast to the normal global speed: a speed
        // of 1 with 4 and 2 gives 2.
        m_switchRate = s * v.SwitchCamFastSpeed / v.SwitchCamSpeed;
        m_switchFrom.clipFar = m_camera.farPlane;
        m_switchFrom.clipNear = m_camera.nearPlane;
        m_switchFrom.fov = m_camera.fov;
        m_switchFrom.position = m_camera.position;
        m_switchFrom.angles = m_camera.angles;
    }
    // 2 marks a fresh switch. The first OutputStep cuts it to 1 and shows the starting view alone;
    // the next one tests the tolerances and begins the countdown.
    m_switchBlend = 2.0f;
}

void cFollowCamEntity::OutputStep() {
    const CameraVars& v = CamV();
    if (m_switchBlend != 0.0f && v.SwitchCamSpeed != 0.0f) {
        V3D d;
        // The angles are blended through their wrapped difference. Mixing them directly would fail
        // across the half turn: the plain mean of 170 and -170 degrees is 0, which faces the
        // opposite way.
        V3DWrapAngles(&d, m_switchFrom.angles - m_output.angles);
        cFixedCameraEntity* k = AsFixed(m_fixedCam.Get());
        // Tested only while the blend stands at exactly 1. If the two views are too far apart, the
        // blend is zeroed, so this same call already shows the new view. A DistTolerance of zero
        // turns the distance test off.
        if (m_switchBlend == 1.0f && k &&
            (std::fabs(d.y) > k->AngYTolerance || std::fabs(d.x) > k->AngXTolerance ||
             (k->DistTolerance != 0.0f && (m_switchFrom.position - m_output.position).Length() > k->DistTolerance))) {
            m_switchBlend = 0.0f;
            m_onSuddenChange.Call(false);
        }
        // The blend falls by the rate each second, so a rate of 2 finishes in half a second of
        // world time.
        if (m_switchBlend > 1.0f)
            m_switchBlend = 1.0f;
        else
            m_switchBlend = std::max(0.0f, m_switchBlend - WorldDelta() * m_switchRate);
        const float f = SmoothStep(m_switchBlend), g = 1.0f - f;
        // A switch begun at rest recomputes the outgoing camera's view each frame, so it keeps
        // tracking the look point while it fades. An interrupted switch fades from a frozen state
        // instead.
        if (cFixedCameraEntity* p = AsFixed(m_prevFixedCam.Get()))
            if (m_switchFromRest)
                PlaceFromFixedCamera(p, &m_switchFrom);
        m_camera.farPlane = g * m_output.clipFar + f * m_switchFrom.clipFar;
        m_camera.nearPlane = g * m_output.clipNear + f * m_switchFrom.clipNear;
        m_camera.fov = g * m_output.fov + f * m_switchFrom.fov;
        m_camera.position = m_switchFrom.position * f + m_output.position * g;
        m_camera.angles = m_output.angles + d * f;
    } else {
        // Clearing the blend here also ends a switch for good if the global speed is set to zero
        // while it runs.
        m_switchBlend = 0.0f;
        m_camera.angles = m_output.angles;
        m_camera.position = m_output.position;
        m_camera.farPlane = m_output.clipFar;
        m_camera.nearPlane = m_output.clipNear;
        m_camera.fov = m_output.fov;
    }
    m_camera.GetCamera();
}

V3D cFollowCamEntity::ClampLookPoint(const V3D& point, bool halved) const {
    cEntity* t = m_target.Get();
    const V3D s = t ? ViewPoint(t) : m_lastFixedTgtPos;
    const V3D r = point - s;
    const float e = r.Length();
    if (e <= 0.1f)
        return point;
    float dist = halved ? e / 2.0f : e;
    if (dist > m_dispLimit)
        dist = m_dispLimit;
    return s + r * (dist / e);
}

// Moves the look point m_lastFixedTgtPos for this frame and then asks the fixed camera for its
// view of it. The look point is either ahead of the target or between it and the hostiles, and
// changes between the two are blended.
void cFollowCamEntity::FixedModeTrack() {
    cEntity* t = m_target.Get();
    cFixedCameraEntity* k = AsFixed(m_fixedCam.Get());
    if (!t || !k)
        return;
    const CameraVars& cv = CamV();
    const float dt = WorldDelta();

    V3D v;
    if (IsWalkChar(t)) {
        const sWalkCharCameraInputs in = WalkInputs(t);
        // With no movement the idle look input leads the view, turned by the camera's angles; with
        // movement the input is turned by the target's own angles. Just the direction of v counts,
        // as it is normalised below.
        if (in.sideInput == 0.0f && in.forwardInput == 0.0f && !in.moving) {
            V3DRotateXY(&v, V3D(in.idleLookX, in.idleLookY, 0.0f), m_camera.angles.x, m_camera.angles.y);
        } else {
            const V3D a = ViewAngles(t);
            V3DRotateXY(&v, V3D(-in.sideInput, 0.0f, -in.forwardInput), a.x, a.y);
        }
    } else {
        v = TargetVelocity(t);
        v.y = 0.0f;
    }

    float dispDistance = k->GetDispDistance(), yLimit = k->YLimit, ySpeed = k->YSpeed;
    cFixedCameraEntity* p = AsFixed(m_prevFixedCam.Get());
    if (m_switchFromRest && p && m_switchBlend > 0.0f) {
        // During a switch from rest the tuning is mixed as well: halfway, displacements of 200 and
        // 100 give 150. The blend is limited to 1 because it may still hold the 2 of a fresh
        // switch.
        const float h = SmoothStep(std::min(m_switchBlend, 1.0f));
        dispDistance = dispDistance * (1.0f - h) + p->GetDispDistance() * h;
        yLimit = yLimit * (1.0f - h) + p->YLimit * h;
        ySpeed = ySpeed * (1.0f - h) + p->YSpeed * h;
    }
    // Stored before the calls to ClampLookPoint below, which use it as their limit.
    m_dispLimit = dispDistance;

    const V3D w = v.Normalized() * dispDistance;
    if (dispDistance > 0.001f) {
        // q is the squared gap relative to the displacement, and it slows the last part of the
        // move. With a displacement of 200 and a gap of 100, q is 0.25; against a FixedTgSpeedOut
        // of 0.5 the step is halved.
        const float q = (w - m_lookAhead).LengthSq() / (dispDistance * dispDistance);
        float step = dt * cv.FixedTgSpeed;
        if (q < cv.FixedTgSpeedOut)
            step *= q / cv.FixedTgSpeedOut;
        V3DApproach(&m_lookAhead, w, step);
    } else {
        m_lookAhead = w;
    }

    V3D target;
    t->GetPosition(&target);

    // The framing point: a free camera's chosen character, else the hostiles around.
    V3D framing = target;
    int count = 0;
    cWorld* world = GetWorld();
    bool chosen = false;
    if (cv.UseFreeCameraCenterTarget && k->IsTypeHash(EntityType::FreeCam)) {
        // Starts as true, so a camera that does not answer the member stays with the automatic
        // choice.
        bool autoChoose = true;
        const char* name = nullptr;
        if (k->AccessBool("bAutoChooseTarget", &autoChoose, false) && !autoChoose &&
            k->AccessString("TargetName", &name, false) && name && *name && world) {
            cEntity* c = world->FindEntity(name);
            if (c && c->IsTypeHash(EntityType::WalkChar)) {
                c->GetPosition(&framing);
                count = 1;
                chosen = true;
            }
        }
    }
    sWorldServices& s = WorldServices();
    cEntity* first = !chosen && world && s.walkingLink ? world->GetFirstWalkCharEntity() : nullptr;
    if (first) {
        const int team = t->GetTeam();
        V3D lo, hi;
        // The list's nodes are walked directly: the head's node has no element.
        for (cLinkNode* n = s.walkingLink(first); n && n->element; n = n->next) {
            // Only living entities join the walking list.
            cWithLifeEntity* e = static_cast<cWithLifeEntity*>(static_cast<cEntity*>(n->element));
            if (e->GetLife() > 0 && AreHostileTeams(team, e->GetTeam())) {
                V3D at;
                e->GetPosition(&at);
                // Offsets are taken from the target, and only their extremes are kept. Hostiles at
                // -100 and 300 on x frame a point 100 to the side; more of them at 300 would not
                // shift it.
                const V3D off = at - target;
                if (count == 0) {
                    lo = hi = off;
                } else {
                    V3DMin(&lo, lo, off);
                    V3DMax(&hi, hi, off);
                }
                ++count;
            }
        }
        if (count > 0)
            framing = target + (lo + hi) * 0.5f;
    }
    const bool framed = count > 0;
    CameraVars& vars = CamV();
    // A change in the number of hostiles restarts the blend too, not just the first arriving or
    // the last leaving. The offset is taken from the last look point, so the view starts where it
    // was.
    if (framed != vars.AreEnemiesNear || count != vars.NumEnemiesNear) {
        m_fixedTargetOffset = m_lastFixedTgtPos - target;
        m_lockBlend = 0.0f;
        vars.AreEnemiesNear = framed;
        vars.NumEnemiesNear = count;
    }

    // Framing goes only half of the way to the hostiles, which keeps the target in consideration;
    // without them the look point leads the target by the look-ahead.
    const V3D wanted = framed ? ClampLookPoint(framing, true) : ViewPoint(t) + m_lookAhead;
    m_lockBlend += dt * cv.FixedLockSpeed;
    if (m_lockBlend > 1.0f) {
        // Once the blend is over, the held offset follows the wanted point, so the mix below has
        // no effect and the next blend starts from fresh values.
        m_fixedTargetOffset = wanted - target;
        m_lockBlend = 1.0f;
    } else {
        // The held point is an offset from the target, so it travels along with it, and it is
        // limited again each frame as the view point moves.
        m_fixedTargetOffset = ClampLookPoint(target + m_fixedTargetOffset, false) - target;
    }
    // Easing twice makes both ends softer: 0.25 becomes 0.156 and then 0.066.
    const float m = SmoothStep(SmoothStep(m_lockBlend));
    const V3D held = target + m_fixedTargetOffset;
    m_lastFixedTgtPos.x = m * wanted.x + (1.0f - m) * held.x;
    m_lastFixedTgtPos.z = m * wanted.z + (1.0f - m) * held.z;
    const float y = m * wanted.y + (1.0f - m) * held.y;
    float oldY = m_lastFixedTgtPos.y;
    // Height lags behind on its own. With a wanted 300, an old height of 0 and a limit of 150, it
    // first jumps to 150 and then closes in at ySpeed units per second.
    oldY = std::max(y - yLimit, std::min(y + yLimit, oldY));
    ApproachValue(&oldY, y, dt * ySpeed);
    m_lastFixedTgtPos.y = oldY;

    PlaceFromFixedCamera(k, &m_fixedState);
}

void cFollowCamEntity::PlaceFromFixedCamera(cFixedCameraEntity* f, FollowCameraState* state) {
    const V3D look = m_lastFixedTgtPos;
    V3D delta, position;
    f->GetDeltaView(&delta, look);
    f->GetCameraPosition(&position, look);
    V3D lookAt;
    V3DToAngles(&lookAt, look - position);
    V3D a = delta;
    // The flags choose what the look-at angles add. With neither flag, both pitch and yaw follow
    // the look point; bFixedDeltaJump alone keeps the pitch at the delta; bFixedDelta alone keeps
    // the yaw there; both together use the delta view as it is.
    if (!f->bFixedDelta) {
        a = a + lookAt;
        if (f->bFixedDeltaJump)
            a.x = delta.x;
    } else if (!f->bFixedDeltaJump) {
        a.x += lookAt.x;
    }
    a.x = std::min(a.x, f->MaxDownAngle);
    state->angles = a;
    state->clipFar = f->Far;
    state->clipNear = f->Near;
    state->position = position;
    state->fov = f->Fov;
    // The focus goes last because it adjusts the finished angles, position and field of view.
    ApplyFocus(state);
}

void cFollowCamEntity::ApplyFocus(FollowCameraState* state) {
    const CameraVars& v = CamV();
    const float h = v.CameraFixFocus;
    // Written as a negated test so that a NaN also leaves the state alone.
    if (!(h > 0.0f))
        return;
    V3D focus;
    // At either end only one point is looked up. In between, a factor of 0.25 aims a quarter of
    // the way from the first to the second.
    if (v.CameraFixAtoBFactor <= 0.0f) {
        focus = GetFocusPoint(v.CameraFixFocusNode.c_str());
    } else if (v.CameraFixAtoBFactor >= 1.0f) {
        focus = GetFocusPoint(v.CameraFixFocusNodeB.c_str());
    } else {
        const V3D a = GetFocusPoint(v.CameraFixFocusNode.c_str());
        const V3D b = GetFocusPoint(v.CameraFixFocusNodeB.c_str());
        focus = a + (b - a) * v.CameraFixAtoBFactor;
    }
    const V3D r = focus - state->position;
    V3D look;
    V3DToAngles(&look, r);
    look.z = float(v.CameraFixFocusRoll * kToRad);
    V3D turn;
    V3DWrapAngles(&turn, look - state->angles);
    state->angles = state->angles + turn * h;
    const float len = r.Length();
    // Moves the camera in until CameraFixFocusDist is left: at 500 away with a distance of 200 and
    // full weight, it moves 300. Closer than that distance the factor is zero, so the camera is
    // not pushed back.
    const float n = std::max(len, v.CameraFixFocusDist);
    if (n > 0.0f)
        state->position = state->position + r * (h * (n - v.CameraFixFocusDist) / n);
    state->fov += h * (float(v.CameraFixFocusFov * kToRad) - state->fov);
    // Uses the field of view already mixed on the line above, so the order of the two lines
    // matters.
    const float k = h * state->fov * v.CameraFixFocusPulse;
    state->angles.x += m_pulse[0].Get() * v.PulseVector[0] * k;
    state->angles.y += m_pulse[1].Get() * v.PulseVector[1] * k;
    state->angles.z += m_pulse[2].Get() * v.PulseVector[2] * k;
}

// Resolves a text to a world point. It names either a node on the target's model or, as in
// "ENTITY=name#node", a node on another object. Each lookup that fails falls back to a coarser
// point.
V3D cFollowCamEntity::GetFocusPoint(const char* text) {
    const std::string all = text ? text : "";
    cEntity* e = nullptr;
    std::string node = all;
    static const char kPrefix[] = "ENTITY=";
    if (all.compare(0, sizeof(kPrefix) - 1, kPrefix) == 0) {
        const std::string rest = all.substr(sizeof(kPrefix) - 1);
        const size_t hash = rest.find('#');
        const std::string name = hash == std::string::npos ? rest : rest.substr(0, hash);
        if (hash != std::string::npos && hash + 1 < rest.size())
            node = rest.substr(hash + 1);
        cWorld* world = GetWorld();
        cEntity* found = world && !name.empty() ? world->FindEntity(name.c_str()) : nullptr;
        // An unknown entity, or one that is not an object, is passed over, and the target takes
        // its place.
        if (found && found->IsTypeHash(EntityType::Obj))
            e = found;
    }
    if (!e)
        e = m_target.Get();
    // With no target either, the last look point is used, so there is always an answer.
    if (!e)
        return m_lastFixedTgtPos;
    if (cObjEntity* o = AsObj(e)) {
        CModeloHandle& model = o->GetModel();
        if (model.IsLoaded() && !node.empty()) {
            const int index = model.FindNode(node.c_str());
            M4D m;
            // A missing node or matrix is not an error: the code goes on to the entity's plain
            // position.
            if (index >= 0 && model.GetNodeMatrix(&m, index, nullptr))
                return m.GetTranslation();
        }
    }
    V3D p;
    e->GetPosition(&p);
    return p;
}
