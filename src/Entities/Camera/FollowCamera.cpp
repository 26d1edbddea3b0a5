// The follow camera (see CameraEntities.h).
#include "Entities/Camera/CameraEntities.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/ObjEntity.h"
#include "Entities/ScriptMemberAccess.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

using EntityMembers::Is;

namespace {
constexpr float kPiF = 3.14159265358979f;
constexpr double kToRad = 0.017453292519943295;
constexpr double kToDeg = 57.29577951308232;
// The level and the entities the camera keeps out of.
constexpr unsigned kWorldMask = 0x40A;
constexpr uint32_t kEntityMask = 0xF11;

cObjEntity* AsObj(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
}

V3D ViewPoint(cEntity* t) {
    if (cObjEntity* o = AsObj(t))
        return o->GetCameraPosition();
    V3D p;
    t->GetPosition(&p);
    return p;
}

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
    return (float(Rand() & 0x7FFF) / 32767.0f * 2.0f - 1.0f) * amplitude;
}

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
    if (!args || args->ReadString(name, int(sizeof(name))) < 0 || args->ReadInt32(&view) != 4)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(world->GetCameraName(view)) : nullptr;
    if (e && e->IsTypeHash(EntityType::FCam))
        static_cast<cFollowCamEntity*>(e)->SetFixedCameraByName("");
}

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
    m_switchFrom = m_fixedState = m_output;
    m_onSuddenChange.SetFunc("Effects.OnSuddenCameraChange");
}

cFollowCamEntity::~cFollowCamEntity() {
    // No script hears of the target change a dying camera makes.
    m_onSwitch.Clear();
    SetTarget(nullptr);
    m_fixedCam.Reset();
}

bool cFollowCamEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FCam")) || cCamControl::IsTypeName(typeName);
}

void cFollowCamEntity::SetPosition(const V3D& position) {
    cCamControl::SetPosition(position);
    m_output.position = m_switchFrom.position = position;
}

// Target --------------------------------------------------------------------------------

void cFollowCamEntity::SetTarget(cEntity* target) {
    cEntity* old = m_target.Get();
    if (target == old)
        return;
    if (cObjEntity* o = AsObj(old))
        if (o->GetFollowCamera() == this)
            o->SetFollowCamera(nullptr);
    m_target.Reset();
    const CameraVars& v = CamV();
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
            o->SetFollowCamera(this);
        }
        SyncAnglesToTarget();
    }
    if (m_onSwitch.IsSet()) {
        m_onSwitch.PushString(GetName());
        m_onSwitch.PushInt(GetViewIndex());
        m_onSwitch.Call(false);
    }
}

void cFollowCamEntity::SyncAnglesToTarget() {
    cEntity* t = m_target.Get();
    if (!t)
        return;
    const V3D a = ViewAngles(t);
    m_prevPitch = m_curPitch = m_interpPitch = a.x;
    m_prevYaw = m_curYaw = m_interpYaw = a.y + AddTurn;
}

void cFollowCamEntity::SnapToAngles(float pitch, float yaw) {
    if (FreeCam)
        return;
    m_prevPitch = m_curPitch = m_interpPitch = pitch;
    m_prevYaw = m_curYaw = m_interpYaw = yaw;
    StepCamera(0.05f);
    PlaceCamera(1.0f);
}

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

void cFollowCamEntity::SetLookAngles(float pitch, float yaw) {
    m_interpPitch = pitch;
    m_interpYaw = yaw;
}

void cFollowCamEntity::StartKick(float time, float amplitude) {
    m_kickTime = time;
    m_kickAmplitude = amplitude;
    m_kickYaw = RandomSpread(amplitude) * 0.5f;
}

bool cFollowCamEntity::IsFollowingPlayer() const {
    cEntity* t = m_target.Get();
    if (!FixedMode || CamV().CameraFixedMode == 0 || !IsWalkChar(t))
        return false;
    sWorldServices& s = WorldServices();
    if (!s.playerIndex || s.playerIndex(t) < 0)
        return false;
    return !WalkInputs(t).fixedExcluded;
}

void cFollowCamEntity::SetFixedCamera(cEntity* fixedCam) {
    if (fixedCam)
        fixedCam->AttachRef(&m_fixedCam);
    else
        m_fixedCam.Reset();
    ++fixedCameraSwitches;
}

void cFollowCamEntity::SetFixedCameraByName(const char* name) {
    cWorld* world = GetWorld();
    if (name && !*name) {
        SetFixedCamera(nullptr);
        return;
    }
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (e && e->IsTypeHash(EntityType::FxCm))
        SetFixedCamera(e);
}

// Tracking and placement ----------------------------------------------------------------

void cFollowCamEntity::StepCamera(float dt) {
    cEntity* t = m_target.Get();
    if (!t)
        return;
    const V3D a = ViewAngles(t);
    if (AddTurnSpeed != 0.0f)
        AddTurn += AddTurnSpeed * dt;
    const float wantYaw = a.y + AddTurn;
    const float wantPitch = a.x;
    if (CamV().CamInterp == 0 && AddTurn == 0.0f && AddTurnSpeed == 0.0f && HSpeed == m_baseHSpeed &&
        VSpeed == m_baseVSpeed) {
        m_prevPitch = m_curPitch = wantPitch;
        m_prevYaw = m_curYaw = wantYaw;
        return;
    }
    const float k = 501.0f / (m_distance + 1.0f);
    m_prevPitch = m_curPitch;
    m_prevYaw = m_curYaw;
    ApproachValue(&HSpeed, m_baseHSpeed, m_hRelax * dt);
    ApproachValue(&VSpeed, m_baseVSpeed, m_vRelax * dt);
    const sWalkCharCameraInputs in = WalkInputs(t);
    if (in.combo) {
        HSpeed = in.comboHSpeed;
        VSpeed = in.comboVSpeed;
    }
    if (m_distance > 1.0f && (m_slowFrames <= 0 || WorldSpeed() <= 0.25f)) {
        const float bV = (VSpeed - 1.0f) * k + 1.0f;
        const float bH = (HSpeed - 1.0f) * k + 1.0f;
        const float e = 10.0f * dt;
        m_curPitch += (1.0f - 1.0f / std::pow(bV, e)) * WrapAngle(wantPitch - m_interpPitch);
        m_curYaw += (1.0f - 1.0f / std::pow(bH, e)) * WrapAngle(wantYaw - m_interpYaw);
    } else {
        m_curPitch = wantPitch;
        m_curYaw = wantYaw;
    }
}

void cFollowCamEntity::PlaceCamera(float alpha) {
    cEntity* t = m_target.Get();
    if (!t || IsLockedOnModelCamera())
        return;
    if (CamV().CamInterp == 0 && AddTurn == 0.0f && AddTurnSpeed == 0.0f && HSpeed == m_baseHSpeed &&
        VSpeed == m_baseVSpeed)
        StepCamera(0.0f);
    const float dt = WorldDelta();
    if (dt > 1.0f / 15.0f)
        m_slowFrames = m_slowFrames < 1 ? 1 : m_slowFrames;
    else if (m_slowFrames > 0)
        --m_slowFrames;
    const V3D p0 = ViewPoint(t);
    m_interpPitch = m_curPitch * (1.0f - alpha) + m_prevPitch * alpha;
    m_interpYaw = m_curYaw * (1.0f - alpha) + m_prevYaw * alpha;
    m_output.angles.y = m_interpYaw + kPiF;
    m_output.angles.x = CamRot - m_interpPitch;

    const bool walker = IsWalkChar(t);
    float lateral = 0.0f;
    if (walker) {
        const sWalkCharCameraInputs in = WalkInputs(t);
        if (in.centring) {
            ApproachValue(&m_centre, m_centreTarget, std::fabs(m_centre - m_centreTarget) * dt);
            lateral = m_centre * kPiF / 6.0f;
        }
    }

    cObjEntity* obj = AsObj(t);
    const V3D o = obj ? obj->GetCameraOffset() : V3D(0.0f, 50.0f, -50.0f);
    V3D up, full;
    V3DRotateXY(&up, V3D(0.0f, o.y, 0.0f), m_interpPitch, m_interpYaw);
    V3DRotateXY(&full, o, m_interpPitch, m_interpYaw);
    const V3D pv = p0 + up;
    V3D pt = p0 + full;

    const float r1 = 2.0f * m_output.clipNear;
    if (WorldSphereTest(pt, pt, r1, nullptr, kWorldMask) ||
        (pv != pt && WorldLine3DTest(pv, pt, nullptr, nullptr, kWorldMask))) {
        V3D stop = pt;
        if (WorldSphereTest(pv, pt, r1, &stop, kWorldMask))
            pt = stop;
    }
    m_targetPoint = pt;

    const float tAng = m_camAng + m_interpPitch - kPiF / 2.0f;
    const float f = m_interpYaw - lateral;
    const V3D d(-std::sin(f) * std::sin(tAng), -std::cos(tAng), -std::cos(f) * std::sin(tAng));
    ApproachValue(&m_distance, CamDist, std::fabs(m_distance - CamDist) * RetSpd * dt);
    const V3D q = pt + d * m_distance;

    SetFineWorldTests(false);
    const float r2 = 1.65f * m_output.clipNear;
    if (CamV().FullCameraTest == 0 && m_distance == CamDist && !WorldLine3DTest(pt, q, nullptr, nullptr, kWorldMask) &&
        !WorldSphereTest(q, q, r2, nullptr, kWorldMask)) {
        m_output.position = q;
    } else {
        V3D stop = q;
        if (WorldSphereTest(pt, q, r2, &stop, kWorldMask)) {
            m_output.position = stop;
            m_distance = (pt - stop).Length();
        } else {
            m_output.position = q;
        }
    }
    SetFineWorldTests(true);

    if (walker && m_output.position != pt) {
        cWorld* world = GetWorld();
        V3D hit;
        if (world && world->CheckLineEntities(t, kEntityMask, pt, m_output.position, &hit, nullptr)) {
            m_distance = (hit - pt).Length();
            m_output.position = pt + d * m_distance;
        }
    }
    m_output.angles.z = 0.0f;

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

void cFollowCamEntity::Bob(float dt) {
    const CameraVars& v = CamV();
    if (CamDist > v.FPSCamDist)
        return;
    cEntity* t = m_target.Get();
    const V3D vel = t ? TargetVelocity(t) : V3D();
    // The ground velocity as the camera sees it.
    const float yaw = m_camera.angles.y;
    const float a = vel.x * std::cos(yaw) - vel.z * std::sin(yaw);
    const float b = vel.x * std::sin(yaw) + vel.z * std::cos(yaw);
    float g = v.CamBobLRFactor * a;
    if (IsWalkChar(t))
        g += WalkInputs(t).turnSpeed * v.CamBobRotFactor;
    ApproachValue(&m_bobRoll, g, v.CamBobLRSpeed * dt);
    const float h = (std::fabs(a) + std::fabs(b)) * v.CamBobMoveSpeed;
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
    // The fixed cameras' own pulse factor comes with the fixed cameras.
    const float s = m_output.fov;
    for (SmoothRandomValue& signal : m_pulse)
        signal.Update(dt);
    m_output.angles.x += m_pulse[0].Get() * pv[0] * s;
    m_output.angles.y += m_pulse[1].Get() * pv[1] * s;
    m_output.angles.z += m_pulse[2].Get() * pv[2] * s;
}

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

// The plain output: the model camera takes the output state (the switch
// blends come with the fixed cameras).
void cFollowCamEntity::OutputStep() {
    m_camera.angles = m_output.angles;
    m_camera.position = m_output.position;
    m_camera.farPlane = m_output.clipFar;
    m_camera.nearPlane = m_output.clipNear;
    m_camera.fov = m_output.fov;
    m_camera.GetCamera();
}

void cFollowCamEntity::Update() {
    cEntity* t = m_target.Get();
    if (t)
        m_lastFixedTgtPos = ViewPoint(t);
    if (!IsLockedOnModelCamera())
        OutputStep();
    sWorldServices& s = WorldServices();
    if (t && s.objCameraHook)
        s.objCameraHook(t);
}

void cFollowCamEntity::DebugRender() {
    V3D p;
    cEntity::GetPosition(&p);
    DrawWireSphere(p, 1.65f * m_camera.nearPlane, 10, 10, 0xFFFF);
    cCamControl::DebugRender();
}

// Script members ------------------------------------------------------------------------

bool cFollowCamEntity::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "FreeCam"))
        return EntityMembers::Field(&FreeCam, value, set);
    if (Is(name, "FixedMode")) {
        if (set)
            FixedMode = *value;
        else
            *value = IsFollowingPlayer();
        return true;
    }
    return cCamControl::AccessBool(name, value, set);
}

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
        CamDist = m_distance = float(*value);
        return true;
    }
    struct Row {
        const char* name;
        float* field;
        bool angle;
    };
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
    if (Is(name, "oModif") || Is(name, "oFixedCam")) {
        if (set)
            return false;
        *value = Is(name, "oModif") ? static_cast<cBaseScriptType*>(&m_modifier) : m_fixedCam.Get();
        return true;
    }
    return cCamControl::AccessObject(name, value, set);
}

int cFollowCamEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!args)
        return Is(name, "SetBackMove") ? 1 : cCamControl::CallFunction(name, args, state);
    if (Is(name, "SetBackMove")) {
        if (!std::memchr(args->letters, 0, sizeof(args->letters)))
            return 0;
        cScriptArgs in(args);
        float time = 0.0f, amplitude = 0.0f;
        if (!in.Match("ff") || !in.ReadFloat(&time) || !in.ReadFloat(&amplitude))
            return 0;
        if (!Finite(time, GetName(), name) || !Finite(amplitude, GetName(), name))
            return 0;
        StartKick(time, amplitude);
        return 0;
    }
    return cCamControl::CallFunction(name, args, state);
}
