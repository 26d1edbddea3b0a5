// The editor camera (see EditorCamera.h).
#include "Entities/Camera/EditorCamera.h"

#include "EditorInterface/Host/EditorHooks.h"
#include "EditorInterface/Host/EditorView.h"
#include "EditorInterface/Host/GrassBuilder.h"
#include "Entities/Camera/CameraHooks.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/SectorPresets.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputHost.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldGvars.h"
#include "platform/input/PlatformInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using EntityMembers::Is;

namespace {
// Drives the editor's camera from named input actions. Update is the entry point for a frame: a
// linked line or path camera takes the whole frame through EditFixedCamera, otherwise MoveStep
// works out the view in m_wanted, which is then copied to m_camera and handed to the world. Grass
// painting and mouse panning follow that hand-over, so a pan shows in the next frame. The editor's
// view mode selects between free flight (0) and three axis views (1 to 3), and MoveStep saves the
// flight state so that it can be put back on return. Editor and HUD services come through hooks,
// each tested before use.
constexpr float kPiF = 3.14159265358979f;
constexpr float kToRadF = 0.017453292519943295f;
constexpr double kToRad = 0.017453292519943295;
// Ten degrees in radians.
constexpr float kAxisFov = 0.17453f;
// Eighty degrees in radians, the steepest the orbit goes above or below the selection.
constexpr float kOrbitPitch = 1.3962634f;
constexpr int kVkLeftAlt = 0xA4, kVkRightAlt = 0xA5;

// A NaN comes out as hi, because both comparisons with it are false. Callers that may hold one
// have to test for it first.
float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(hi, v));
}

// Null for a name the EDITORIN set does not have; In, JustPressed and JustReleased then report no
// input.
const cInputAction* EditorAction(const char* name) {
    const int index = FindActionIndex(ACTIONSET_EDITORIN, name);
    return index >= 0 ? GetAction(ACTIONSET_EDITORIN, index) : nullptr;
}

// Keeps NaN and infinity from scripts out of the view, where they would spread into every later
// position and angle.
bool Finite(double v, const char* entity, const char* member) {
    if (std::isfinite(v))
        return true;
    DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
    return false;
}
} // namespace

CCameraEditor::CCameraEditor(const char* name, float x, float y, float z) : cCamControl(name, x, y, z) {
    const CameraVars& v = CamV();
    const bool outdoor = ReadIntGvar("IsMapOutDoor") != 0;
    m_camera.nearPlane = outdoor ? v.OutWalkCamNear : v.WalkCamNear;
    m_camera.farPlane = outdoor ? v.OutWalkCamFar : v.WalkCamFar;
    m_camera.fov = float(v.EditorCameraFOV) * kToRadF;
    m_userFov = m_camera.fov;
    // These are shared settings, not members of this camera, so other readers see the change too.
    CamV().FreeCameraCollide = 0;
    CamV().FreeCameraCycle = 0;
    // Mode 0 agrees with the initial m_prevViewMode. The first MoveStep therefore does not try to
    // restore a flight state that was never saved.
    SetEditorViewMode(0);
    m_current.angles = m_camera.angles;
    m_current.position = m_camera.position;
    m_current.target = m_camera.target;
    m_current.clipFar = m_camera.farPlane;
    m_current.clipNear = m_camera.nearPlane;
    m_current.fov = m_camera.fov;
    // Update overwrites m_camera from m_wanted, so m_wanted has to start out equal to the view set
    // up above.
    m_wanted = m_current;
}

CCameraEditor::~CCameraEditor() {
    m_fixedCam.Reset();
}

bool CCameraEditor::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "EditorCam")) || cCamControl::IsTypeName(typeName);
}

// Angles are kept in radians and exchanged in degrees: setting "CamRot" to 90 stores about 1.5708,
// and the default CamAng of -0.2617994 reads as -15. A scale of 1 leaves fVelocity as it is. Names
// not handled here go to the base class, and a number that is not finite is refused with false,
// leaving the field unchanged.
bool CCameraEditor::AccessFloat(const char* name, double* value, bool set) {
    float* plain = nullptr;
    double scale = 1.0;
    if (Is(name, "fVelocity")) {
        plain = &velocity;
    } else if (Is(name, "CamAng")) {
        plain = &CamAng;
        scale = kToRad;
    } else if (Is(name, "CamRot")) {
        plain = &CamRot;
        scale = kToRad;
    } else if (Is(name, "AddTurn")) {
        plain = &AddTurn;
        scale = kToRad;
    } else if (Is(name, "AddTurnSpeed")) {
        plain = &AddTurnSpeed;
        scale = kToRad;
    }
    if (plain) {
        if (!set) {
            *value = *plain / scale;
            return true;
        }
        if (!Finite(*value, GetName(), name))
            return false;
        *plain = float(*value * scale);
        return true;
    }
    if (!Is(name, "clipFar") && !Is(name, "clipNear") && !Is(name, "Fov"))
        return cCamControl::AccessFloat(name, value, set);
    if (!set) {
        *value = Is(name, "clipFar") ? m_wanted.clipFar : Is(name, "clipNear") ? m_wanted.clipNear : m_wanted.fov;
        return true;
    }
    if (!Finite(*value, GetName(), name))
        return false;
    const float f = float(*value);
    if (Is(name, "clipFar")) {
        m_wanted.clipFar = m_current.clipFar = f;
    } else if (Is(name, "clipNear")) {
        m_wanted.clipNear = m_current.clipNear = m_camera.nearPlane = f;
    } else {
        // Radians as they stand.
        m_wanted.fov = m_current.fov = m_camera.fov = f;
    }
    return true;
}

bool CCameraEditor::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "FixedCam"))
        return cCamControl::AccessString(name, value, set);
    if (set) {
        SetFixedCamera(*value);
    } else {
        // The linked entity may be gone or never set, and the name then reads as an empty string.
        cEntity* e = m_fixedCam.Get();
        *value = e ? e->GetName() : "";
    }
    return true;
}

bool CCameraEditor::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Pos")) {
        if (!EntityMembers::VectorField(GetName(), name, &m_wanted.position, x, y, z, set))
            return false;
        // m_current follows so that both states agree; m_camera receives the position in the next
        // Update.
        if (set)
            m_current.position = m_wanted.position;
        return true;
    }
    if (Is(name, "Ang")) {
        // The exchange works on a copy in degrees, so a refused value leaves the stored radians
        // untouched.
        V3D degrees = m_wanted.angles * float(1.0 / kToRad);
        if (!EntityMembers::VectorField(GetName(), name, &degrees, x, y, z, set))
            return false;
        if (set)
            m_wanted.angles = m_current.angles = m_camera.angles = degrees * kToRadF;
        return true;
    }
    return cCamControl::AccessVector3(name, x, y, z, set);
}

void CCameraEditor::SetFixedCamera(const char* name) {
    cWorld* world = GetWorld();
    // A null or empty name skips the search and ends up where an unknown name does.
    cEntity* e = world && name && *name ? world->FindEntity(name) : nullptr;
    // Dropped before the new entity is judged, so a name that fails does not leave the earlier
    // camera linked.
    m_fixedCam.Reset();
    CSectorPresetManager* sectors = GetSectorPresetManager();
    // The type test has to come before the cast to cFixedViewCameraEntity below.
    if (e && e->IsTypeHash(EntityType::FixCam)) {
        e->AttachRef(&m_fixedCam);
        if (sectors)
            sectors->SetForcedPreset(static_cast<cFixedViewCameraEntity*>(e)->GetSectorPreset());
    } else if (sectors) {
        sectors->SetForcedPreset("default");
    }
}

// Divides the world's clock speed back out, so the editor camera moves at the same pace in slow
// motion. With a delta of 0.008 at timer speed 0.5 and "WorldTimerSpeed" 1, the result is 0.016. A
// combined speed of zero gives 0 instead of a division by zero, and time-scaled movement then
// stops.
float CCameraEditor::FrameStep() const {
    cTimer* timer = GetWorldTimer();
    if (!timer)
        return 0.0f;
    const float scale = timer->GetSpeed() * (FindGvar("WorldTimerSpeed") ? ReadFloatGvar("WorldTimerSpeed") : 1.0f);
    const float dt = scale != 0.0f ? timer->GetDelta() / scale : 0.0f;
    return std::isfinite(dt) ? dt : 0.0f;
}

// The range test protects the index into current[]. Opposed actions are subtracted by the callers,
// so holding both cancels out.
float CCameraEditor::In(const char* action) const {
    const cInputAction* a = EditorAction(action);
    const int view = GetViewIndex();
    return a && view >= 0 && view < 4 ? a->current[view] : 0.0f;
}

bool CCameraEditor::JustPressed(const char* action) const {
    const cInputAction* a = EditorAction(action);
    const int view = GetViewIndex();
    return a && view >= 0 && view < 4 && ActionJustPressed(a, view);
}

bool CCameraEditor::JustReleased(const char* action) const {
    const cInputAction* a = EditorAction(action);
    const int view = GetViewIndex();
    return a && view >= 0 && view < 4 && ActionJustReleased(a, view);
}

bool CCameraEditor::CursorActive() const {
    const sCameraHooks& hooks = CameraHooks();
    return hooks.hudCursorActive && hooks.hudCursorActive(GetViewIndex());
}

void CCameraEditor::Update() {
    cWorld* world = GetWorld();
    // Editor actions must not move a camera that is not on screen, hence the comparison with the
    // name of view 0's camera.
    if (!world || GetViewIndex() < 0 || std::strcmp(world->GetCameraName(0), GetName()) != 0)
        return;
    if (EditFixedCamera())
        return;
    ToggleCursor();
    MoveStep();
    // m_wanted is the master copy; anything written to m_camera alone is lost here.
    m_camera.position = m_wanted.position;
    m_camera.angles = m_wanted.angles;
    m_camera.target = m_wanted.target;
    m_camera.farPlane = m_wanted.clipFar;
    m_camera.nearPlane = m_wanted.clipNear;
    m_camera.fov = m_wanted.fov;
    // Hands the view to the camera object the world draws through.
    m_camera.GetCamera();
    Grass();
    Pan();
}

void CCameraEditor::ToggleCursor() {
    const sCameraHooks& hooks = CameraHooks();
    // The two cases exclude each other: in free flight the cursor is toggled by a key press, while
    // the axis views ask for it again on every update.
    const int mode = EditorViewMode();
    if (InputToolMode() != 0 && mode == 0 && JustPressed("Cursor") && hooks.toggleHudCursor)
        hooks.toggleHudCursor(GetViewIndex());
    if (mode >= 1 && mode <= 3 && hooks.useHudCursor)
        hooks.useHudCursor(GetViewIndex());
}

void CCameraEditor::MoveStep() {
    const float dt = FrameStep();
    const int mode = EditorViewMode();
    // Without an editor the stored position and the view centre are the camera's own.
    static float ownPosition[3] = {0.0f, 0.0f, 0.0f}, ownCentre[3] = {0.0f, 0.0f, 0.0f};
    const EditorHooks& hooks = GetEditorHooks();
    // The fallback arrays are static, so they keep their contents between frames and are shared by
    // all editor cameras.
    float* storedPosition = hooks.storedCameraPosition ? hooks.storedCameraPosition() : ownPosition;
    float* viewCentre = hooks.viewCentre ? hooks.viewCentre() : ownCentre;
    V3D& pos = m_wanted.position;
    if (mode == 0) {
        // Coming back from an axis view restores angles, speed and only the coordinate along that
        // view's axis, which had been replaced by the view distance. The other two keep the place
        // panned to: saved (10, 200, 30) and a top view left at (500, 90000, 700) give (500, 200,
        // 700).
        if (m_prevViewMode >= 1 && m_prevViewMode <= 3) {
            m_wanted.angles = m_savedAngles;
            velocity = m_savedVelocity;
            if (m_prevViewMode == 1)
                pos.y = m_savedPosition.y;
            else if (m_prevViewMode == 2)
                pos.x = m_savedPosition.x;
            else
                pos.z = m_savedPosition.z;
        }
        // Has to follow the restore above, or the axis view's values would overwrite the saved
        // flight state.
        m_savedPosition = pos;
        m_savedAngles = m_wanted.angles;
        m_savedVelocity = velocity;
        for (int i = 0; i < 3; ++i)
            storedPosition[i] = pos[i];
        // Set again on every frame, so a change of EditorCameraFOV shows at once.
        m_wanted.fov = float(CamV().EditorCameraFOV) * kToRadF;
    } else if (mode >= 1 && mode <= 3) {
        // Each axis view starts from the stored flight position and not from the previous axis
        // view, whose depth coordinate is only a view distance.
        if (m_prevViewMode != mode)
            pos = V3D(storedPosition[0], storedPosition[1], storedPosition[2]);
        m_wanted.fov = kAxisFov;
        if (mode == 1) {
            // Depth comes from m_viewDistance on every frame, which makes zooming a matter of
            // changing that one number. Only the two coordinates in the view's plane go to the
            // editor's centre; the third is left alone. The other two modes do the same on their
            // own axes.
            pos.y = m_viewDistance;
            m_wanted.angles = V3D(1.57f, 0.0f, 0.0f);
            viewCentre[0] = pos.x;
            viewCentre[2] = pos.z;
        } else if (mode == 2) {
            pos.x = m_viewDistance;
            m_wanted.angles = V3D(0.0f, -1.57f, 0.0f);
            viewCentre[1] = pos.y;
            viewCentre[2] = pos.z;
        } else {
            pos.z = -m_viewDistance;
            m_wanted.angles = V3D(0.0f, 0.0f, 0.0f);
            viewCentre[0] = pos.x;
            viewCentre[1] = pos.y;
        }
    }
    // After the comparisons with the previous mode, and ahead of the early return for orbiting.
    m_prevViewMode = mode;
    const bool axisView = mode >= 1 && mode <= 3;

    // Look.
    const float p = (In("Down") - In("Up")) * dt;
    const float y = (In("Right") - In("Left")) * dt;
    float selection[3] = {0.0f, 0.0f, 0.0f};
    const bool hasSelection = hooks.selectedHelperPosition && hooks.selectedHelperPosition(selection);
    bool orbit = false;
    // While the HUD cursor is in use the same input moves the cursor, so the camera neither turns
    // nor starts to orbit.
    if (!(InputToolMode() != 0 && CursorActive())) {
        const bool alt = PlatformIsKeyDown(kVkLeftAlt) || PlatformIsKeyDown(kVkRightAlt);
        if (alt && mode == 0 && hasSelection) {
            orbit = true;
        } else {
            m_wanted.angles.x += 2.0f * p;
            m_wanted.angles.y += 2.0f * y;
        }
    }
    // Stops the pitch at straight up and straight down so the view cannot tip over backwards.
    m_wanted.angles.x = Clamp(m_wanted.angles.x, -kPiF / 2.0f, kPiF / 2.0f);

    // Move input.
    const bool ctrl = In("Ctrl") > 0.5f;
    V3D m(In("StrafeRight") - In("StrafeLeft"), In("Elevate") - In("Descend"), In("StrafeUp") - In("StrafeDown"));
    // Ctrl turns forward and back into up and down, in place of Elevate and Descend.
    if (ctrl) {
        m.y = In("StrafeUp") - In("StrafeDown");
        m.z = 0.0f;
    }

    // Speed.
    if (!axisView) {
        // While orbiting, the speed actions change the distance instead of the speed. On the first
        // orbiting frame the distance is still 0 and is measured further down, so the limits of
        // 100 and 10000 apply from the second frame.
        if (orbit && m_orbitDistance > 0.0f)
            m_orbitDistance = Clamp(m_orbitDistance + 200.0f * (In("SpeedDown") - In("SpeedUp")), 100.0f, 10000.0f);
        else
            velocity *= 1.0f + 0.1f * (In("SpeedUp") - In("SpeedDown"));
        velocity = Clamp(velocity, 100.0f, 500000.0f);
    } else {
        // Both ways of zooming change only the distance: one full SpeedUp step takes the default
        // 90000 to 80000. The fixed speed set below does not lose the flight speed, which waits in
        // m_savedVelocity.
        if (In("Click3") > 0.5f)
            m_viewDistance -= 1000.0f * (In("Up") - In("Down"));
        else
            m_viewDistance += 10000.0f * (In("SpeedDown") - In("SpeedUp"));
        velocity = 10.0f;
    }
    m_velocityCopy = velocity;
    m_targetMode = orbit;

    if (orbit) {
        const V3D s(selection[0], selection[1], selection[2]);
        const V3D r = pos - s;
        // Zero marks the start of an orbit, since flying resets it, and the camera then keeps the
        // distance it already has.
        if (m_orbitDistance == 0.0f)
            m_orbitDistance = r.Length();
        V3D a;
        V3DToAngles(&a, r);
        // Staying ten degrees short of the poles keeps the yaw around the selection well defined.
        a.x = Clamp(a.x + p, -kOrbitPitch, kOrbitPitch);
        a.y -= y;
        V3D dir;
        V3DRotateEuler(&dir, V3D(0.0f, 0.0f, 1.0f), a);
        pos = s + dir * m_orbitDistance;
        m_wanted.target = s;
        // The angles are derived from the new position, so releasing Alt continues flying from the
        // same view.
        V3DToAngles(&m_wanted.angles, s - pos);
        return;
    }

    // Flying.
    m_orbitDistance = 0.0f;
    // A speed of 5000 and a step of 0.016 s move the camera 10 units for full input.
    const float step = dt * velocity * 0.5f * 0.25f;
    // With the cursor active only the yaw turns the movement, so the camera keeps its height even
    // when it looks down. Ctrl lifts this, because its movement is vertical.
    if (InputToolMode() != 0 && CursorActive() && !ctrl) {
        V3D flat;
        V3DRotateEuler(&flat, V3D(m.x, 0.0f, m.z), V3D(0.0f, m_wanted.angles.y, 0.0f));
        pos.x += flat.x * step;
        pos.z += flat.z * step;
    } else {
        V3D turned;
        V3DRotateEuler(&turned, m, m_wanted.angles);
        pos = pos + turned * step;
    }
}

void CCameraEditor::Grass() {
    IGrassBuilder* grass = GetGrassBuilder();
    if (!grass || !grass->IsWindowOpen())
        return;
    float aspect = FindGvar("PhysicalAspectRatio") ? ReadFloatGvar("PhysicalAspectRatio") : 1.3333334f;
    // Written as a negation so that NaN gets the 4:3 fallback as well as zero and negative values.
    if (!(aspect > 0.0f))
        aspect = 1.3333334f;
    // Squeezes x around the centre of a 640-wide screen: at 16:9 the factor is 0.75, so 640
    // becomes 560 while 320 stays put. At 4:3 nothing changes.
    const int x = int((m_mouse[0] - 320.0f) * (1.3333334f / aspect) + 320.0f);
    const int y = int(m_mouse[1]);
    grass->TrackCursor(x, y);
    if (In("Click1") > 0.5f)
        grass->PaintAt(x, y, In("Ctrl") > 0.5f);
    if (JustReleased("Click1"))
        grass->BeginPaint();
}

void CCameraEditor::Pan() {
    const int mode = EditorViewMode();
    if (mode < 1 || mode > 3 || In("Cursor") <= 0.5f)
        return;
    // Starts the drag with a zero delta; otherwise the view would jump by the distance the mouse
    // travelled since the last drag.
    if (JustPressed("Cursor")) {
        m_prevMouse[0] = m_mouse[0];
        m_prevMouse[1] = m_mouse[1];
    }
    m_mouseDelta[0] = m_mouse[0] - m_prevMouse[0];
    m_mouseDelta[1] = m_mouse[1] - m_prevMouse[1];
    m_prevMouse[0] = m_mouse[0];
    m_prevMouse[1] = m_mouse[1];
    V3D& pos = m_wanted.position;
    const float dx = m_mouseDelta[0], dy = m_mouseDelta[1];
    if (mode == 1) {
        // Scaled by depth so that dragging feels alike at any zoom: at 90000 one mouse unit moves
        // the view 18 units.
        const float k = pos.y * 0.0002f;
        pos.x -= k * dx;
        pos.z += k * dy;
    } else if (mode == 2) {
        const float k = pos.x * 0.0002f;
        pos.z -= k * dx;
        pos.y += k * dy;
    } else {
        // z is negative in this view, so k is too, and the signs are the reverse of the top
        // view's. At -90000 a drag of 10 to the right lowers x by 180.
        const float k = pos.z * 0.0002f;
        pos.x += k * dx;
        pos.y -= k * dy;
    }
}

bool CCameraEditor::EditFixedCamera() {
    cEntity* e = m_fixedCam.Get();
    if (!e || !e->IsTypeHash(EntityType::FixCam))
        return false;
    auto* fc = static_cast<cFixedViewCameraEntity*>(e);
    const int mode = fc->GetCameraMode();
    if (mode != cFixedViewCameraEntity::LINE && mode != cFixedViewCameraEntity::PATH)
        return false;
    const int pointCount = fc->GetPathCount();
    // A line has two stops, its ends, while a path has one for each point.
    const int w = mode == cFixedViewCameraEntity::LINE ? 2 : pointCount;
    // Snapping to fewer than two points would divide by zero.
    if (w < 2)
        return false;

    FixedCameraView view;
    fc->GetView(&view);
    m_camera.position = view.position;
    m_camera.angles = view.angles;
    m_camera.target = view.lookAt;
    m_camera.nearPlane = view.clipNear;
    m_camera.farPlane = view.clipFar;
    m_camera.fov = view.fov;
    m_camera.GetCamera();
    // Called here as well because Update returns before its own call when this method takes the
    // frame.
    ToggleCursor();

    const float dt = FrameStep();
    const bool cursor = CursorActive();
    float s = CamV().TestFixedCameraPos;
    float u = 0.0f, v = 0.0f;
    V3D move;
    if (In("Shift") > 0.5f && !cursor) {
        s += dt * (In("Right") - In("Left")) * velocity * 0.00005f;
    } else if (!cursor) {
        velocity *= 1.0f + 0.1f * (In("SpeedUp") - In("SpeedDown"));
        u = 0.2f * dt * (In("Down") - In("Up"));
        v = 0.2f * dt * (In("Right") - In("Left"));
        move = V3D(In("StrafeRight") - In("StrafeLeft"), In("Elevate") - In("Descend"),
                   In("StrafeUp") - In("StrafeDown")) *
               (0.2f * dt * velocity);
    }
    // The finite test has to come first: Clamp would turn a NaN into 1.0 and jump to the start
    // point.
    s = Clamp(std::isfinite(s) ? s : 0.0f, 0.0f, 1.0f);
    // The nearest point; a fraction of exactly one half goes down.
    int n = int(std::ceil(float(w - 1) * s - 0.5f));
    if (JustPressed("PgUp"))
        n = (n + 1) % w;
    // Adding w before the remainder keeps it from going negative: from 0 of 5 it wraps to 4.
    if (JustPressed("PgDown"))
        n = (n - 1 + w) % w;
    s = float(n) / float(w - 1);
    CamV().TestFixedCameraPos = s;

    // Path indices run against s: 1 is point 0 and 0 is the last point. With five points, s at
    // 0.25 gives index 3.
    const int i = pointCount > 0 ? int(std::lround((1.0f - s) * float(pointCount - 1))) : 0;
    const bool ctrl = In("Ctrl") > 0.5f;
    // On a path the look input turns the selected point alone. With Ctrl held, or on a line, it
    // changes DeltaView, of which the camera has just one.
    if (mode == cFixedViewCameraEntity::PATH && !ctrl) {
        V3D a;
        if (fc->GetPathAngles(i, &a))
            fc->SetPathAngles(i, a + V3D(u, v, 0.0f));
    } else {
        fc->DeltaView = fc->DeltaView + V3D(u, v, 0.0f);
    }
    V3D turned;
    V3DRotateEuler(&turned, move, m_camera.angles);
    // The exact comparisons hold because s was computed as n / (w - 1), which is exactly 1 or 0 at
    // the ends. There the camera's own end position and the path point are written together to
    // keep them equal.
    if (s == 1.0f) {
        fc->CameraStart = fc->CameraStart + turned;
        fc->SetPathPoint(0, fc->CameraStart);
    } else if (s == 0.0f) {
        fc->CameraEnd = fc->CameraEnd + turned;
        fc->SetPathPoint(pointCount - 1, fc->CameraEnd);
    } else {
        V3D point;
        if (fc->GetPathPoint(i, &point))
            fc->SetPathPoint(i, point + turned);
    }
    // True even when nothing was pressed, since the view has been set for this frame.
    return true;
}

void RegisterEditorCamera() {
    // Whoever calls the factory receives the new camera as a raw pointer; no reference to it is
    // kept here.
    cWorld::RegisterEntityClass(EntityType::EditorCam, [](const char* name, float x, float y, float z) -> cEntity* {
        return new CCameraEditor(name, x, y, z);
    });
}
