// The follow camera's scripted overrides and free mode (see CameraEntities.h):
// the entity-camera link, forced view parameters, and free flight.
#include "Entities/Camera/CameraEntities.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/CameraHooks.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/ObjEntity.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/TextHelpers.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputHandlers.h"
#include "Input/IDevice/InputHost.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldGvars.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using EntityMembers::Is;

namespace {
constexpr float kPiF = 3.14159265358979f;
constexpr float kToRadF = 0.017453292519943295f;

float WorldDelta() {
    // Without a world timer the delta is 0, so the blends below hold their progress instead of
    // jumping.
    cTimer* timer = GetWorldTimer();
    return timer ? timer->GetDelta() : 0.0f;
}

// Turns a pair of angle sets into the wrapped step between them, so a blend does not swing through
// a full turn. From 3.0 to -3.0 radians the raw difference is -6.0, which wraps to about 0.283.
V3D WrappedDifference(const V3D& to, const V3D& from) {
    V3D d;
    V3DWrapAngles(&d, to - from);
    return d;
}

V3D WrapAll(const V3D& a) {
    V3D w;
    V3DWrapAngles(&w, a);
    return w;
}

// A "Walk" action of the control mapping; null when the set has no such action.
cInputAction* WalkAction(const char* name) {
    const int index = FindActionIndex(ACTIONSET_WALK, name);
    return index >= 0 ? GetAction(ACTIONSET_WALK, index) : nullptr;
}

float WalkValue(const char* name, int view) {
    // A missing action or a view outside 0 to 3 reads as 0, the same as an input at rest, so
    // callers can combine values without checks.
    const cInputAction* a = WalkAction(name);
    return a && view >= 0 && view < 4 ? a->current[view] : 0.0f;
}

// Guards the script entry points. A NaN duration would make the end tests of the link and the
// forced parameters false on every step, so neither would finish.
bool AllFinite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Snaps an angle in radians to the nearest multiple of a quarter turn: 1.2 / 1.5708 is about 0.76,
// which rounds to 1 and gives 1.5708.
float RoundToQuarterTurn(float a) {
    const float q = kPiF / 2.0f;
    return std::round(a / q) * q;
}
} // namespace

// Entity-camera link --------------------------------------------------------------------

void cFollowCamEntity::StartEntityCameraLink(cEntity* entity, float blendIn, float blendOut, float nearOverride,
                                             const char* node) {
    m_link.entity.Reset();
    if (entity)
        entity->AttachRef(&m_link.entity);
    m_link.blendIn = blendIn;
    m_link.blendOut = blendOut;
    m_link.nearOverride = nearOverride;
    StrCopyN(m_link.node, node ? node : "", sizeof(m_link.node));
    // Both timers restart here. UnlinkEntityCamera does not clear sinceUnlink, so the blend-out
    // relies on this reset to begin at zero.
    m_link.sinceLink = m_link.sinceUnlink = 0.0f;
    m_link.running = true;
    m_link.saved.position = m_camera.position;
    m_link.saved.angles = m_camera.angles;
    m_link.saved.fov = m_camera.fov;
    // Until a node pose has been read, both ends of the blend are the same view, so a model that
    // is not loaded yet leaves the camera where it was.
    m_link.nodeView = m_link.saved;
}

void cFollowCamEntity::UnlinkEntityCamera() {
    // Dropping the reference is enough to begin the blend-out: the step sees no entity and starts
    // counting sinceUnlink. The link keeps running until that time reaches blendOut.
    m_link.entity.Reset();
    m_link.sinceLink = 0.0f;
}

// Mixes two views by a weight w, where 0 gives the saved view and 1 the node view. While the
// entity exists, the saved view stays as captured at the start and w rises. Once it is gone, the
// last node pose is held, the saved view is taken from m_camera on each step, and w falls.
void cFollowCamEntity::EntityCameraLinkStep() {
    cEntity* e = m_link.entity.Get();
    // A linked entity that died leaves the reference empty: the link blends out.
    if (!e && m_link.blendOut <= m_link.sinceUnlink) {
        m_link.running = false;
        m_link.nearOverride = 0.0f;
        return;
    }
    const float dt = WorldDelta();
    float w;
    if (e) {
        m_link.sinceLink += dt;
        if (e->IsTypeHash(EntityType::Obj)) {
            CModeloHandle& model = static_cast<cObjEntity*>(e)->GetModel();
            if (model.IsLoaded()) {
                // The pose is read into a copy, so a failed node lookup keeps the last good view.
                View v = m_link.nodeView;
                if (model.GetNodeCameraPose(m_link.node, &v.position, &v.angles, &v.fov, false))
                    m_link.nodeView = v;
            }
        }
        // With a blendIn of 2 and 0.5 elapsed, w is 0.25. A blendIn of zero or less switches to
        // the node view at once.
        w = m_link.blendIn > 0.0f ? std::min(m_link.sinceLink / m_link.blendIn, 1.0f) : 1.0f;
    } else {
        m_link.sinceUnlink += dt;
        m_link.saved.position = m_camera.position;
        m_link.saved.angles = m_camera.angles;
        m_link.saved.fov = m_camera.fov;
        // The weight runs the other way here: with a blendOut of 2 and 0.5 elapsed, w is 0.75,
        // still mostly the node view.
        w = m_link.blendOut > 0.0f ? 1.0f - std::min(m_link.sinceUnlink / m_link.blendOut, 1.0f) : 0.0f;
    }
    const View& s = m_link.saved;
    View& n = m_link.nodeView;
    // Re-expresses the node angles as the saved angles plus a wrapped step, so the plain
    // subtraction in the angle blend below stays short. The result may lie outside one turn until
    // WrapAll brings it back.
    n.angles = s.angles + WrappedDifference(n.angles, s.angles);
    m_camera.fov = s.fov * (1.0f - w) + n.fov * w;
    m_camera.position = s.position * (1.0f - w) + n.position * w;
    m_camera.angles = WrapAll(s.angles + (n.angles - s.angles) * w);
    if (m_link.nearOverride > 0.0f)
        m_camera.nearPlane = m_link.nearOverride;
}

// Forced parameters ---------------------------------------------------------------------

void cFollowCamEntity::StartForcedParams(const V3D& position, const V3D& angles, float fov, float total, float in,
                                         float out) {
    m_forced.target.position = position;
    m_forced.target.angles = angles;
    m_forced.remaining = m_forced.total = total;
    m_forced.elapsed = 0.0f;
    m_forced.in = in;
    m_forced.out = out;
    m_forced.start.position = m_camera.position;
    m_forced.start.angles = m_camera.angles;
    m_forced.start.fov = m_camera.fov;
    m_forced.difference = WrappedDifference(angles, m_forced.start.angles);
    // A fov of zero or less means no forced fov: the target takes the current one, so only
    // position and angles change during the blend in.
    m_forced.target.fov = fov > 0.0f ? fov : m_forced.start.fov;
    m_forced.running = true;
}

void cFollowCamEntity::CancelForcedParams() {
    if (!m_forced.running)
        return;
    // Jumps the clocks to the start of the out phase, keeping elapsed plus remaining equal to
    // total. The next step then fails the elapsed < total - out test and blends back; with an out
    // of 0 it stops at once.
    m_forced.remaining = m_forced.out;
    m_forced.elapsed = m_forced.total - m_forced.out;
}

void cFollowCamEntity::ForcedParamsStep() {
    ForcedParams& f = m_forced;
    if (f.remaining <= 0.0f) {
        f.running = false;
        return;
    }
    const float dt = WorldDelta();
    f.elapsed += dt;
    f.remaining -= dt;
    float u;
    if (f.elapsed < f.total - f.out) {
        u = f.in > 0.0f ? std::min(f.elapsed / f.in, 1.0f) : 1.0f;
    } else {
        // The out phase blends back toward this frame's normal view.
        f.start.position = m_camera.position;
        f.start.angles = m_camera.angles;
        f.start.fov = m_camera.fov;
        // The start angles have just changed, so the difference stored at the start no longer fits
        // and must be taken again before the angle blend uses it.
        f.difference = WrappedDifference(f.target.angles, f.start.angles);
        u = f.out > 0.0f ? std::min(f.remaining / f.out, 1.0f) : 1.0f;
    }
    m_camera.fov = f.target.fov * u + f.start.fov * (1.0f - u);
    m_camera.position = f.target.position * u + f.start.position * (1.0f - u);
    m_camera.angles = WrapAll(f.start.angles + f.difference * u);
}

// Free mode -----------------------------------------------------------------------------

void cFollowCamEntity::SetFreeCam(bool on) {
    if (!on && m_mainTarget[0]) {
        cWorld* world = GetWorld();
        cEntity* e = world ? world->FindEntity(m_mainTarget) : nullptr;
        if (e && e->IsTypeHash(EntityType::Obj)) {
            SetTarget(e);
            FreeCam = false;
            return;
        }
    }
    SetTarget(nullptr);
    FreeCam = true;
}

// Divides the world's speed back out of the frame delta, so flight does not slow down or speed up
// with the world. A delta of 0.008 at a scale of 0.5 gives 0.016.
float cFollowCamEntity::FreeFlyStep() const {
    cTimer* timer = GetWorldTimer();
    const float speed = timer ? timer->GetSpeed() : 1.0f;
    // Without the application's setting the world runs at its own speed.
    const float scale = speed * (FindGvar("WorldTimerSpeed") ? ReadFloatGvar("WorldTimerSpeed") : 1.0f);
    const float dt = timer && scale != 0.0f ? timer->GetDelta() / scale : 0.0f;
    if (std::isfinite(dt) && scale != 0.0f)
        return dt;
    // A paused world: the application's own frame step keeps the camera flying.
    const sCameraHooks& hooks = CameraHooks();
    return hooks.appFrameStep ? hooks.appFrameStep() : 0.0f;
}

void cFollowCamEntity::CycleTarget() {
    cWorld* world = GetWorld();
    if (!world)
        return;
    cEntity* current = m_target.Get();
    // The search begins after the current target, or at the first entity when there is none.
    // Running off the end leaves e null, which clears the target, so the following call starts
    // from the front again.
    cEntity* e = current ? current->GetNextEntity() : world->GetFirstEntity();
    for (; e; e = e->GetNextEntity())
        if (e->IsActive() && e->IsTypeHash(EntityType::WalkChar))
            break;
    SetTarget(e);
}

// Reads the view's inputs and either flies the camera through m_output or, when moving is true,
// leaves its position and angles alone and hands the motion to a script callback. The fov and the
// FreeCamera handling at the end apply in both modes.
void cFollowCamEntity::FreeFly(float dt) {
    const int view = GetViewIndex();
    if (IsLockedOnModelCamera() || view < 0 || view > 3)
        return;
    CameraVars& cv = CamV();
    auto in = [view](const char* name) { return WalkValue(name, view); };
    cPy_Function* moveCallback = cv.FreeObjMoveCallBack ? &cv.FreeObjMoveCallBack->GetFunction() : nullptr;
    // This also proves moveCallback is non-null, which the pushes and the call near the end depend
    // on.
    const bool moving = cv.FreeObjMoveSpeed > 0.0f && moveCallback && moveCallback->IsSet() &&
                        in("RangedAttack") > 0.5f && cv.FreeCameraCycle == 0;
    cWorld* world = GetWorld();
    cEntity* carried = world && m_mainTarget[0] ? world->FindEntity(m_mainTarget) : nullptr;

    if (InputToolMode() != 0) {
        const cInputAction* toggle = WalkAction("SwitchRunWalk");
        if (toggle && ActionJustPressed(toggle, view) && CameraHooks().toggleHudCursor)
            CameraHooks().toggleHudCursor(view);
    }

    const bool strafe = in("BlockStrafe") > 0.5f;
    const float fast = in("Parry"), slow = in("Grip");
    const bool carry = in("SpecialPlus") > 0.5f;
    float t1 = (in("TurnDown") - in("TurnUp")) * dt;
    float t2 = strafe ? 0.0f : (in("TurnRight") - in("TurnLeft")) * dt;
    // Full Parry input cuts the turn rate to a tenth, so aiming stays manageable while the same
    // input speeds up the flight.
    t1 *= 1.0f - 0.9f * fast;
    t2 *= 1.0f - 0.9f * fast;
    if (!moving) {
        // Pitch is held within a quarter turn up or down so the view cannot tip over; yaw is left
        // to accumulate.
        m_output.angles.x = std::max(-kPiF / 2.0f, std::min(kPiF / 2.0f, m_output.angles.x + 2.0f * t1));
        m_output.angles.y += 2.0f * t2;
    }
    V3D move(strafe ? in("TurnRight") - in("TurnLeft")
                    : in("StrafeTurnRight") - in("StrafeTurnLeft") + in("PC_Right") - in("PC_Left"),
             0.0f, in("Forward") - in("Backward") + in("PC_Up") - in("PC_Down"));
    if (!moving) {
        // Grip wins over Parry here. Full Grip gives 0.1 * 2100 = 210, full Parry 2.5 * 16800 =
        // 42000, and neither gives 8400; the 0.25 below brings that last one to 2100 units per
        // unit of dt.
        const float speed = slow > 0.0f   ? (1.1f - slow) * 2100.0f
                            : fast > 0.0f ? (2.0f * fast + 0.5f) * 16800.0f
                                          : 8400.0f;
        V3D turned;
        V3DRotateEuler(&turned, move, m_output.angles);
        V3D candidate = m_output.position + turned * (speed * 0.25f * dt);
        if (cv.FreeCameraCollide) {
            candidate.y = std::min(candidate.y, GetWorldGvars().TopLimit);
            // Preset to the wanted position, so end holds a usable value even if the slide leaves
            // it untouched.
            V3D end = candidate;
            WorldSphereSlide(m_output.position, candidate, 500.0f, &end, 0x40A);
            m_output.position = end;
        } else {
            m_output.position = candidate;
        }
        if (carry && carried) {
            // Places the main target 500 units along the view's forward axis, using the position
            // just updated so it does not trail a step behind.
            V3D ahead;
            V3DRotateEuler(&ahead, V3D(0.0f, 0.0f, 500.0f), m_output.angles);
            carried->SetPosition(m_output.position + ahead);
        }
    }
    m_output.fov = std::max(0.03f, std::min(3.0f, m_output.fov + dt * (in("DirectionalAttack") - in("AreaAttack"))));
    if (moving) {
        const float s = cv.FreeObjMoveSpeed;
        V3D v((t2 * 10.0f + move.x) * s, -t1 * 10.0f * s, move.z * s);
        // Parry is tested first here, the reverse of the camera speed above, so holding both
        // doubles the motion.
        if (fast > 0.0f)
            v = v * 2.0f;
        else if (slow > 0.0f)
            v = v * 0.5f;
        // Mode 1 turns the motion by the camera's angles. Mode 2 first snaps those angles to
        // quarter turns, so the motion follows the axes nearest the view. Other values pass it on
        // unrotated.
        if (cv.FreeObjWorldCoord == 1 || cv.FreeObjWorldCoord == 2) {
            V3D a = m_output.angles;
            if (cv.FreeObjWorldCoord == 2) {
                a = WrapAll(a);
                a = V3D(RoundToQuarterTurn(a.x), RoundToQuarterTurn(a.y), RoundToQuarterTurn(a.z));
            }
            V3D turned;
            V3DRotateEuler(&turned, v, a);
            v = turned;
        }
        moveCallback->PushFloat(v.x);
        moveCallback->PushFloat(v.y);
        moveCallback->PushFloat(v.z);
        moveCallback->Call(false);
    }
    const cInputAction* freeCamera = WalkAction("FreeCamera");
    // True only on the step where the input falls through 0.5, so leaving free mode happens on
    // release, not on press. In the other case the free camera input state is set again and the
    // handlers are reset, after the reads above are done.
    if (freeCamera && freeCamera->current[view] < 0.5f && freeCamera->previous[view] > 0.5f) {
        if (cv.SwitchFreeCameraCallBack)
            cv.SwitchFreeCameraCallBack->GetFunction().Call(false);
        SetInputFreeCamera(false);
    } else {
        SetInputFreeCamera(true);
        ResetInputHandlers();
    }
}

// Script methods of the overrides ---------------------------------------------------------

int cFollowCamEntity::CallOverride(const char* name, const sArgCollection* args, lua_State* state, bool* handled) {
    (void)state;
    *handled = true;
    const bool known = Is(name, "LinkToEntityCamera") || Is(name, "UnlinkEntityCamera") ||
                       Is(name, "ForceCameraParams") || Is(name, "CancelForcedCameraParams") || Is(name, "FreeMove");
    if (!known) {
        *handled = false;
        return 0;
    }
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (Is(name, "UnlinkEntityCamera") || Is(name, "CancelForcedCameraParams")) {
        if (!in.Match(""))
            return 0;
        if (Is(name, "UnlinkEntityCamera"))
            UnlinkEntityCamera();
        else
            CancelForcedParams();
        return 0;
    }
    if (Is(name, "LinkToEntityCamera")) {
        char entity[LINK_NAME];
        float v[3];
        if (!in.Match("sfff") || !in.ReadString(entity, int(sizeof(entity))) || !in.ReadFloat(&v[0]) ||
            !in.ReadFloat(&v[1]) || !in.ReadFloat(&v[2]))
            return 0;
        if (!AllFinite(v, 3)) {
            DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
            return 0;
        }
        cWorld* world = GetWorld();
        // An empty name or a missing world passes null, which starts the link in its blend-out.
        StartEntityCameraLink(world && entity[0] ? world->FindEntity(entity) : nullptr, v[0], v[1], v[2]);
        return 0;
    }
    if (Is(name, "FreeMove")) {
        float dt = 0.0f;
        if (!in.Match("f") || !in.ReadFloat(&dt))
            return 0;
        if (!AllFinite(&dt, 1)) {
            DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
            return 0;
        }
        FreeFly(dt);
        // FreeFly changes m_output, so the output step has to come after it for this move to take
        // effect within the same call.
        OutputStep();
        return 0;
    }
    float v[10];
    if (!in.Match("ffffffffff"))
        return 0;
    for (float& f : v)
        if (!in.ReadFloat(&f))
            return 0;
    if (!AllFinite(v, 10)) {
        DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
        return 0;
    }
    // The ten numbers are position, angles, fov, total, in and out, in that order. Scripts give
    // angles and fov in degrees, so 90 becomes about 1.5708; a fov of 0 stays 0 and keeps the
    // current one.
    StartForcedParams(V3D(v[0], v[1], v[2]), V3D(v[3], v[4], v[5]) * kToRadF, v[6] * kToRadF, v[7], v[8], v[9]);
    return 0;
}
