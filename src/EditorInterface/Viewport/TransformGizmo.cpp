// The move and turn gizmo of the highlighted helper, and its group pass.
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/EditorView.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/Screen2D.h"
#include "Entities/Entity.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace {
// Draws the move and turn handles of a helper, finds the one under the cursor and turns cursor
// movement into changes of position and angles. UpdateTransformGizmo handles one helper: it
// applies the turn stored on the previous frame, picks a handle, draws, and then lets
// ApplyGizmoDrag move the helper or store the next turn. UpdateGroupGizmo carries the rest of the
// selection along and reads the OldPos and OldAng that UpdateTransformGizmo saves, so it depends
// on that call having come first. Both passes share this one state, where a handle's hit flag
// starts a drag and its drag flag then blocks new picking until Click1 is released.
SGizmoState g_gizmo;

constexpr float kToRadians = 0.017453292f;
constexpr float kToDegrees = 180.0f * 0.31830987f;

V3D PosOf(const CEditorHelper* h) {
    return V3D(h->Pos()[0], h->Pos()[1], h->Pos()[2]);
}
// The unit depends on when this is called: radians between the two ScaleAng calls of an update
// pass, degrees outside them.
V3D AngOf(const CEditorHelper* h) {
    return V3D(h->Ang()[0], h->Ang()[1], h->Ang()[2]);
}
void SetPos(CEditorHelper* h, const V3D& v) {
    h->Shared().position[0] = v.x;
    h->Shared().position[1] = v.y;
    h->Shared().position[2] = v.z;
}
void SetAng(CEditorHelper* h, const V3D& v) {
    h->Shared().angles[0] = v.x;
    h->Shared().angles[1] = v.y;
    h->Shared().angles[2] = v.z;
}
// Used in pairs, kToRadians on entry and kToDegrees on exit. A pass that scales a helper once
// only, or twice the same way, leaves its stored angles in the wrong unit.
void ScaleAng(CEditorHelper* h, float k) {
    for (float& a : h->Shared().angles)
        a *= k;
}

bool Held(const char* action) {
    return ViewportInput().value(action) > 0.5f;
}
float Amount(const char* action) {
    return ViewportInput().value(action);
}

void SetCursorKind(int kind) {
    if (IEditorHost* host = GetEditorHost())
        host->Requests().cursorKind = kind;
}

void ZEnable(bool on) {
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetZEnable(on);
}

// Drawn once in each winding, so the triangle shows from both sides even when back faces are
// culled.
void Triangle2(const V3D& a, const V3D& b, const V3D& c, unsigned colour) {
    EngineDrawTriangle3D(a, b, c, colour);
    EngineDrawTriangle3D(a, c, b, colour);
}

// The two halves share the diagonal from p + e1 to p + e2; e1 and e2 are edge vectors from the
// corner p, not points.
void FillSquare(const V3D& p, const V3D& e1, const V3D& e2, unsigned colour) {
    Triangle2(p, p + e1, p + e2, colour);
    Triangle2(p + e1 + e2, p + e1, p + e2, colour);
}

bool IsHelperSelected(const CEditorHelper* h) {
    return CEditorHelperManager::HasInstance() && CEditorHelperManager::GetInstance()->GetSelectedHelper() == h;
}

// The three plane squares' corners along two axes.
struct SquarePick {
    V3D e1, e2;
    // A pointer to member lets one loop test the squares and still set a different flag for each.
    bool SGizmoState::*hit;
};

// The moves of the helper's selection by a delta.
void MoveSelection(const V3D& delta) {
    if (!CEditorHelperManager::HasInstance())
        return;
    // Each member gets the same delta, so the distances between the selected helpers stay as they
    // were.
    FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->Selection(), m) SetPos(m, PosOf(m) + delta);
}
} // namespace

// Leaves the arc flags, moved, the turn values and the plane hit as they are; the full reset is
// done in ApplyGizmoDrag when Click1 is up.
void SGizmoState::ClearHitsAndDrags() {
    hitAxisX = hitAxisY = hitAxisZ = false;
    hitPlaneXY = hitPlaneXZ = hitPlaneYZ = false;
    dragX = dragY = dragZ = false;
    dragPlaneXY = dragPlaneXZ = dragPlaneYZ = false;
}

SGizmoState& GizmoState() {
    return g_gizmo;
}

// Sizes grow with camera depth, so the handles keep about the same size on screen in the
// perspective view. At depth 10 the length is 10 * 0.4 * 0.5 = 2 and the square 0.65; in any other
// view mode both are a tenth of that.
SGizmoSizes GizmoSizes(float d, int viewMode) {
    SGizmoSizes s = {d * 0.4f * 0.5f, d * 0.13f * 0.5f, d * 0.08f * 0.5f, d * 0.02f * 0.5f};
    if (viewMode != 0) {
        s.length *= 0.1f;
        s.square *= 0.1f;
        s.head *= 0.1f;
        s.halfWidth *= 0.1f;
    }
    return s;
}

// Walks the projected segment in steps of about one screen unit and compares squared distances, so
// tolerance is a squared radius: 20 means about 4.5 units and 10 about 3.2.
bool CursorNearScreenSegment(const V3D& a, const V3D& b, float tolerance) {
    ScreenPoint pa, pb;
    float inv = 0;
    ProjectToScreen(a, &pa, &inv, true);
    ProjectToScreen(b, &pb, &inv, true);
    float cx = 0, cy = 0;
    GetCursorHudPos(&cx, &cy);
    const float dx = pb.x - pa.x, dy = pb.y - pa.y;
    const float longest = std::max(std::fabs(dx), std::fabs(dy));
    // Must come before the conversion to int: a point that projects to infinity or NaN has no
    // valid step count, and a huge one would make the loop below very long.
    if (!std::isfinite(longest) || longest > 100000.0f)
        return false;
    const int n = int(longest);
    // The two end points are not tested, so a segment shorter than two units on screen is never
    // hit.
    for (int i = 1; i < n; ++i) {
        const float t = float(i) / float(n);
        const float x = pa.x + dx * t - cx, y = pa.y + dy * t - cy;
        if (x * x + y * y < tolerance)
            return true;
    }
    return false;
}

// Adds up the angles at which the cursor sees the three corners. Inside the triangle they make a
// full turn, about 6.2832; outside, the largest equals the sum of the other two and the total
// stays below that.
bool CursorInScreenTriangle(const V3D& a, const V3D& b, const V3D& c) {
    float cx = 0, cy = 0;
    GetCursorHudPos(&cx, &cy);
    V3D dir[3];
    const V3D* points[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        ScreenPoint s;
        ProjectToScreenUnclipped(*points[i], &s);
        // Scales x about the screen centre to match the cursor's corrected x. With an aspect
        // factor of 4/3 nothing changes; with a factor of 1, x = 640 becomes 560.
        const float x = GetAspectFactor() * 0.75f * (s.x - 320.0f) + 320.0f;
        dir[i] = V3D(x - cx, s.y - cy, 0).Normalized();
    }
    auto angle = [](const V3D& p, const V3D& q) { return std::acos(std::min(1.0f, p.x * q.x + p.y * q.y)); };
    const float sum = angle(dir[0], dir[1]) + angle(dir[0], dir[2]) + angle(dir[1], dir[2]);
    // The limit is 0.1 below a full turn, which absorbs rounding and also accepts a cursor just
    // outside an edge.
    return sum > 6.1832f;
}

// Both ends must be nearer to the camera than the centre. The rings use this for picking and for
// drawing, so a hidden back half can't be grabbed.
bool IsSegmentNearSide(const V3D& a, const V3D& b, const V3D& centre) {
    const float z = ToCameraSpace(centre).z;
    return ToCameraSpace(a).z < z && ToCameraSpace(b).z < z;
}

// Of two points equally far from origin, the one whose camera depth differs less lies more across
// the view. A drag plane through it faces the camera better, which keeps the cursor ray from
// running almost along the plane. On a tie q is taken.
V3D ChooseFacingPoint(const V3D& p, const V3D& q, const V3D& origin) {
    const float o = ToCameraSpace(origin).z;
    return std::fabs(ToCameraSpace(p).z - o) < std::fabs(ToCameraSpace(q).z - o) ? p : q;
}

V3D GetEditorCameraPosition() {
    cWorld* world = GetWorld();
    if (!world)
        return V3D();
    const char* name = world->GetCameraName(world->GetCurrentView());
    cEntity* camera = name && *name ? world->FindEntity(name) : nullptr;
    // Any other camera type yields the zero vector, the same result as having no world or no
    // camera.
    if (!camera || !camera->IsTypeName("EditorCam"))
        return V3D();
    V3D p;
    camera->GetPosition(&p);
    return p;
}

// Gives the screen direction in which the mouse must move to turn the picked ring: the direction
// from the helper to the cursor, rotated by a quarter turn. It works on the selected helper and
// needs its angles in radians, so it belongs inside an update pass.
float GizmoRotationStartAngle() {
    CEditorHelper* h = CEditorHelperManager::HasInstance() ? CEditorHelperManager::GetInstance()->GetSelectedHelper()
                                                           : nullptr;
    if (!h)
        return 0.0f;
    ScreenPoint q;
    float inv = 0;
    ProjectToScreen(PosOf(h), &q, &inv, true);
    float cx = 0, cy = 0;
    GetCursorHudPos(&cx, &cy);
    const float alpha = std::atan2(cy - q.y, cx - q.x);
    V3D v;
    // The camera offset is taken into the helper's own frame because the rings turn with the
    // helper. Its sign along the ring's axis tells from which side the ring is seen, and so which
    // way the quarter turn goes.
    V3DRotateEulerInverse(&v, GetEditorCameraPosition() - PosOf(h), AngOf(h));
    float component = 0;
    if (g_gizmo.hitAxisX)
        component = v.x;
    else if (g_gizmo.hitAxisY)
        component = v.y;
    else if (g_gizmo.hitAxisZ)
        component = v.z;
    else
        return alpha;
    const float halfPi = 1.5707964f;
    return component > 0 ? alpha + halfPi : alpha - halfPi;
}

// Returns radians, as the update passes expect while they run.
V3D GizmoMatrixToEuler(const M4D& m) {
    const float m00 = m(0, 0), m01 = m(0, 1), m02 = m(0, 2);
    const float m20 = m(2, 0), m21 = m(2, 1), m22 = m(2, 2);
    V3D out;
    out.y = std::atan2(m20, m22);
    // The length of the third row without its y part, which shrinks to zero as x nears plus or
    // minus 90 degrees.
    const float e = std::sqrt(m20 * m20 + m22 * m22);
    out.x = std::atan2(-m21, e);
    // The other branch divides by e. Near zero, z is instead found by undoing the x and y turns on
    // the first row.
    if (e < 0.0001f) {
        out.z = std::atan2(m01 * std::cos(-out.x) - std::sin(-out.x) * (m02 * std::cos(-out.y) - m00 * std::sin(-out.y)),
                           m02 * std::sin(-out.y) + m00 * std::cos(-out.y));
    } else {
        const float h = 1.0f / std::sqrt(m21 * m21 + e * e);
        out.z = std::atan2(e * h * m01 - (m22 * m02 + m20 * m00) * m21 * h / e, (m22 * m00 - m20 * m02) / e);
    }
    return out;
}

// Casts a ray through the cursor, meets it with the plane through a, b and c, and returns how far
// the hit moved since the last call. Each call stores its hit, so a second call in the same frame
// with the same plane returns zero.
V3D PlaneDragDelta(CEditorHelper* helper, const V3D& a, const V3D& b, const V3D& c) {
    float x = 0, y = 0;
    GetCursorHudPos(&x, &y);
    float nearPlane = 1, farPlane = 1000;
    GetNearFar(&nearPlane, &farPlane);
    const M4D& projection = GetProjectionMatrix();
    const float t = projection(0, 0) != 0.0f ? 1.0f / projection(0, 0) : 1.0f;
    // Maps the 640 x 480 cursor to view coordinates: x = 320 gives 0 and x = 640 gives 1, while y
    // = 0 gives about 0.75 and y = 240 about 0.
    const float u = x * 0.003125f - 1.0f;
    const float v = (1.0f - y * 0.004166667f) * 0.7500188f;
    M4D inverse;
    if (!M4DInverseAffine(&inverse, GetViewMatrix()))
        return V3D();
    V3D r, q;
    M4DTransformPoint(&r, V3D(u * t * nearPlane, v * t * nearPlane, nearPlane), inverse);
    M4DTransformPoint(&q, V3D(u * t * farPlane, v * t * farPlane, farPlane), inverse);
    V3D normal;
    V3DCross(&normal, b - a, c - a);
    const V3D dir = q - r;
    const float along = V3DDot(normal, dir);
    // A ray parallel to the plane (or a degenerate plane) never meets it: nothing moves.
    if (std::fabs(along) < 1e-12f || V3DDot(normal, normal) < 1e-12f)
        return V3D();
    // s runs from 0 at the near plane to 1 at the far plane.
    const float s = V3DDot(normal, a - r) / along;
    const V3D hit = r + s * dir;
    // A hit past the far plane calls the drag off. The callers still set their drag flag
    // afterwards, so Dragging() holds and no axis or square is picked again until Click1 is
    // released.
    if (ToCameraSpace(hit).z > farPlane) {
        SetPos(helper, g_gizmo.dragStart);
        g_gizmo.lastPlaneHit = V3D();
        g_gizmo.dragStart = V3D();
        g_gizmo.ClearHitsAndDrags();
        return V3D();
    }
    V3D result;
    const V3D& last = g_gizmo.lastPlaneHit;
    // A zero lastPlaneHit means that the drag has just begun: the helper's position is kept as
    // dragStart and the delta is zero, so the helper doesn't jump to the cursor.
    if (last.x != 0.0f || last.y != 0.0f || last.z != 0.0f)
        result = hit - last;
    else
        g_gizmo.dragStart = PosOf(helper);
    g_gizmo.lastPlaneHit = hit;
    return result;
}

void ApplyGizmoDrag(CEditorHelper* helper, const V3D& p, float a) {
    SGizmoState& g = g_gizmo;
    if (!Held("Click1")) {
        // With the button up all flags and the last plane hit are dropped, so hits live for one
        // frame only and the next drag starts afresh. Only the turn values are carried over.
        const V3D turn = g.turnDelta;
        const float start = g.turnStartAngle;
        g = SGizmoState();
        g.turnDelta = turn;
        g.turnStartAngle = start;
        return;
    }
    const float mx = Amount("Right") - Amount("Left");
    const float my = Amount("Down") - Amount("Up");
    const float phi = std::atan2(my, mx);
    const float len = std::sqrt(mx * mx + my * my);
    const bool translate = ManipulatorTranslateOn();
    const bool rotate = ManipulatorRotateOn();
    auto axis = [&](bool hit, bool& drag, float V3D::*component, const V3D& k, const V3D& b, const V3D& c) {
        if (!hit)
            return;
        if (translate) {
            const V3D delta = PlaneDragDelta(helper, k, b, c);
            // Read after PlaneDragDelta, because that call may itself have changed the helper's
            // position.
            V3D pos = PosOf(helper);
            pos.*component += delta.*component;
            SetPos(helper, pos);
        }
        if (rotate) {
            // The start angle is taken once, on the first frame of the drag, so the turning
            // direction stays fixed while the cursor moves round the ring.
            if (!drag)
                g.turnStartAngle = GizmoRotationStartAngle();
            // Only the part of the mouse movement along the start direction counts. With a start
            // angle of 0, moving 5 to the right gives 0.5 radians and moving 5 down gives 0.
            // UpdateTransformGizmo applies the value on the next frame.
            g.turnDelta.*component = std::cos(g.turnStartAngle - phi) * len * 0.1f;
        }
        drag = true;
        g.moved = true;
    };
    // Each plane holds the dragged axis plus one point beside it, so the hit can follow the axis
    // freely; the part of the movement off the axis is then thrown away.
    axis(g.hitAxisX, g.dragX, &V3D::x, ChooseFacingPoint(p + V3D(0, 0, a), p + V3D(0, a, 0), p), p, p + V3D(a, 0, 0));
    axis(g.hitAxisY, g.dragY, &V3D::y, ChooseFacingPoint(p + V3D(0, 0, a), p + V3D(a, 0, 0), p), p, p + V3D(0, a, 0));
    axis(g.hitAxisZ, g.dragZ, &V3D::z, p + V3D(0, 0, 100), p, ChooseFacingPoint(p + V3D(0, a, 0), p + V3D(a, 0, 0), p));
    if (translate) {
        auto plane = [&](bool hit, bool& drag, const V3D& k, const V3D& b, const V3D& c) {
            if (!hit)
                return;
            SetPos(helper, PosOf(helper) + PlaneDragDelta(helper, k, b, c));
            drag = true;
            g.moved = true;
        };
        plane(g.hitPlaneXY, g.dragPlaneXY, p + V3D(0, 10, 0), p + V3D(10, 10, 0), p + V3D(10, 0, 0));
        plane(g.hitPlaneXZ, g.dragPlaneXZ, p + V3D(0, 0, 10), p + V3D(10, 0, 10), p + V3D(10, 0, 0));
        plane(g.hitPlaneYZ, g.dragPlaneYZ, p + V3D(0, 0, 10), p + V3D(0, 10, 10), p + V3D(0, 10, 0));
    }
    if (rotate) {
        // The arc flags stay set while Click1 is held, so the turn goes on after the cursor has
        // left the arc.
        if (g.hitArcTop) {
            g.turnDelta.y = mx;
            g.applyArcY = g.moved = true;
        }
        if (g.hitArcRight) {
            g.turnDelta.x = mx;
            g.applyArcX = g.moved = true;
        }
        if (g.hitArcFront) {
            g.turnDelta.z = mx;
            g.applyArcZ = g.moved = true;
        }
    }
}

namespace {
// The ring point of one of the three rings at angle t (radius l), turned by the helper's angles.
V3D RingOffset(int ring, float t, float l, const M4D& turn) {
    // Ring 0 lies in the xz plane and turns about y, ring 1 about x and ring 2 about z. The tables
    // of hits and colours in UpdateTransformGizmo follow this order: Y, X, Z.
    V3D o = ring == 0 ? V3D(l * std::sin(t), 0, l * std::cos(t))
            : ring == 1 ? V3D(0, l * std::sin(t), l * std::cos(t))
                        : V3D(l * std::sin(t), l * std::cos(t), 0);
    V3D out;
    M4DTransformVector(&out, o, turn);
    return out;
}

void DrawArrowHead(const V3D& end, const V3D& along, const V3D& side1, const V3D& side2, float h, float w,
                   unsigned colour) {
    const V3D tip = end + h * along;
    // Two flat triangles crossed at a right angle, so the head is visible from any side of the
    // arrow.
    Triangle2(tip, end - w * side1, end + w * side1, colour);
    Triangle2(tip, end - w * side2, end + w * side2, colour);
}

// Step 9: the orthographic views' arc.
void OrthoArc(const V3D& pos, float l, int viewMode) {
    const float r = l * 0.5f;
    auto point = [&](float t) {
        return viewMode == 1 ? pos + V3D(r * std::cos(t), 0, r * std::sin(t))
               : viewMode == 2 ? pos + V3D(0, r * std::cos(t), r * std::sin(t))
                               : pos + V3D(r * std::cos(t), r * std::sin(t), 0);
    };
    bool picked = false;
    for (int i = 0; i < 8 && !picked; ++i)
        picked = CursorNearScreenSegment(point(i * 0.5f), point((i + 1) * 0.5f), 20);
    if (picked) {
        // The flag is only ever set here; ApplyGizmoDrag clears it once Click1 is up.
        SetCursorKind(1);
        (viewMode == 1 ? g_gizmo.hitArcTop : viewMode == 2 ? g_gizmo.hitArcRight : g_gizmo.hitArcFront) = true;
    }
    const unsigned colour = picked ? GIZMO_PICKED : GIZMO_ARC;
    for (int i = 0; i < 7; ++i)
        DrawLine3D(point(i * 0.5f), point((i + 1) * 0.5f), colour);
    const V3D end = point(3.5f);
    const V3D dir = (point(3.0f) - pos).Normalized();
    // The arc's radius is l / 2, so strokes starting at l / 3 and 2l / 3 lie on either side of it
    // and form the arrow head at its end.
    DrawLine3D(pos + (l / 3.0f) * dir, end, colour);
    DrawLine3D(pos + (2.0f * l / 3.0f) * dir, end, colour);
}
} // namespace

void UpdateTransformGizmo(CEditorHelper* helper) {
    if (!helper)
        return;
    // Saved before anything changes, with the angles still in degrees. UpdateGroupGizmo uses this
    // pose as the pivot for the other helpers.
    std::copy(helper->Pos(), helper->Pos() + 3, helper->OldPos);
    std::copy(helper->Ang(), helper->Ang() + 3, helper->OldAng);
    SetWorldIdentity();
    // From here to the last line the angles are in radians; a return added in between would leave
    // them so.
    ScaleAng(helper, kToRadians);
    // Runs before pos is read, so the handles follow if the box gizmo moves the helper.
    if (helper->Shared().bHasBox)
        UpdateVolumeBoxGizmo(helper);
    const V3D pos = PosOf(helper);
    const int viewMode = EditorViewMode();
    const SGizmoSizes size = GizmoSizes(ToCameraSpace(pos).z, viewMode);
    const float l = size.length;
    const bool translate = ManipulatorTranslateOn();
    const bool rotate = ManipulatorRotateOn();
    SGizmoState& g = g_gizmo;
    // Applies the delta that ApplyGizmoDrag stored at the end of the previous frame.
    if (rotate && viewMode == 0) {
        const bool drag[3] = {g.dragX, g.dragY, g.dragZ};
        const bool allowed[3] = {helper->bEnableAxeX, helper->bEnableAxeY, helper->bEnableAxeZ};
        const float delta[3] = {g.turnDelta.x, g.turnDelta.y, g.turnDelta.z};
        for (int i = 0; i < 3; ++i) {
            if (!drag[i] || !allowed[i])
                continue;
            M4D turn, euler, out;
            if (i == 0)
                turn.SetRotationX(delta[i]);
            else if (i == 1)
                turn.SetRotationY(delta[i]);
            else
                turn.SetRotationZ(delta[i]);
            M4DFromEuler(&euler, AngOf(helper));
            // The turn stands before the helper's rotation in the product, so it goes about the
            // helper's own axis, matching the rings that are drawn turned with it.
            M4DMultiply(turn, &out, euler);
            SetAng(helper, GizmoMatrixToEuler(out));
        }
    }
    V3D ends[3] = {pos + V3D(l, 0, 0), pos + V3D(0, l, 0), pos + V3D(0, 0, l)};
    if (rotate) {
        V3D ang = AngOf(helper);
        if (g.applyArcY && helper->bEnableAxeY)
            ang.y += g.turnDelta.y;
        if (g.applyArcX && helper->bEnableAxeX)
            ang.x += g.turnDelta.x;
        if (g.applyArcZ && helper->bEnableAxeZ)
            ang.z += g.turnDelta.z;
        SetAng(helper, ang);
        if (viewMode == 0)
            for (V3D& end : ends) {
                V3D off;
                V3DRotateEuler(&off, end - pos, ang);
                end = pos + off;
            }
    }
    // Moving goes along the world axes whatever the helper's angles, and this wins when both tools
    // are on.
    if (translate)
        ends[0] = pos + V3D(l, 0, 0), ends[1] = pos + V3D(0, l, 0), ends[2] = pos + V3D(0, 0, l);

    unsigned colours[3] = {GIZMO_X, GIZMO_Y, GIZMO_Z};
    // Without the depth test the handles show through the geometry in front of them.
    ZEnable(false);
    M4D turn;
    M4DFromEuler(&turn, AngOf(helper));
    // While a handle is dragged nothing is picked, so the drag can't jump to another handle that
    // the cursor crosses.
    if (!g.Dragging()) {
        int n = 0;
        if (translate) {
            bool* hits[3] = {&g.hitAxisX, &g.hitAxisY, &g.hitAxisZ};
            for (int i : {1, 0, 2})
                if (CursorNearScreenSegment(pos, ends[i], 20)) {
                    *hits[i] = true;
                    n += 1;
                    colours[i] = GIZMO_PICKED;
                    SetCursorKind(1);
                }
        }
        if (rotate) {
            bool* ringHits[3] = {&g.hitAxisY, &g.hitAxisX, &g.hitAxisZ};
            for (int ring = 0; ring < 3; ++ring) {
                bool picked = false;
                // 26 steps of 0.25 reach 6.5 radians, a little over a full turn, so the ring
                // closes without a gap.
                for (int i = 0; i < 26 && !picked; ++i) {
                    const V3D a = pos + RingOffset(ring, i * 0.25f, l, turn);
                    const V3D b = pos + RingOffset(ring, (i + 1) * 0.25f, l, turn);
                    picked = IsSegmentNearSide(a, b, pos) && CursorNearScreenSegment(a, b, 10);
                }
                if (picked) {
                    *ringHits[ring] = true;
                    n += 1;
                    SetCursorKind(1);
                }
            }
        }
        if (translate) {
            if (!Held("Shift") && IsHelperSelected(helper))
                helper->Shared().duplicateLatch = false;
            const float s = size.square;
            const SquarePick squares[3] = {{V3D(s, 0, 0), V3D(0, s, 0), &SGizmoState::hitPlaneXY},
                                           {V3D(s, 0, 0), V3D(0, 0, s), &SGizmoState::hitPlaneXZ},
                                           {V3D(0, s, 0), V3D(0, 0, s), &SGizmoState::hitPlaneYZ}};
            // The squares are tried only when no axis was hit, and the first match ends the
            // search.
            for (const SquarePick& q : squares) {
                if (n != 0)
                    break;
                // Only the outer half of the square is tested, the triangle away from the helper,
                // though the whole square is filled.
                if (CursorInScreenTriangle(pos + q.e1 + q.e2, pos + q.e1, pos + q.e2)) {
                    n = 1;
                    SetCursorKind(1);
                    FillSquare(pos, q.e1, q.e2, GIZMO_PLANE_FILL);
                    g.*q.hit = true;
                }
            }
        }
        // Where handles overlap on screen the choice is unclear, so none is taken: a cursor near
        // both the X and Y arrows gives n = 2 and clears both.
        if (n > 1) {
            g.hitAxisX = g.hitAxisY = g.hitAxisZ = false;
            g.hitPlaneXY = g.hitPlaneXZ = g.hitPlaneYZ = false;
            g.hitArcTop = g.hitArcRight = g.hitArcFront = false;
            colours[0] = GIZMO_X, colours[1] = GIZMO_Y, colours[2] = GIZMO_Z;
        }
    }
    if (translate) {
        const V3D axes[3] = {V3D(1, 0, 0), V3D(0, 1, 0), V3D(0, 0, 1)};
        for (int i = 0; i < 3; ++i) {
            DrawLine3D(pos, ends[i], colours[i]);
            const V3D& o1 = axes[(i + 1) % 3];
            const V3D& o2 = axes[(i + 2) % 3];
            DrawArrowHead(ends[i], axes[i], o1, o2, size.head, size.halfWidth, colours[i]);
            // Two lines from this point on each axis together outline the three plane squares.
            const V3D onAxis = pos + size.square * axes[i];
            DrawLine3D(onAxis, onAxis + size.square * o1, colours[i]);
            DrawLine3D(onAxis, onAxis + size.square * o2, colours[i]);
        }
    } else if (rotate && viewMode == 0) {
        DrawWireSphere(pos, l, 10, 10, GIZMO_SPHERE);
        const unsigned ringColours[3] = {g.hitAxisY ? GIZMO_PICKED : GIZMO_Y, g.hitAxisX ? GIZMO_PICKED : GIZMO_X,
                                         g.hitAxisZ ? GIZMO_PICKED : GIZMO_Z};
        for (int ring = 0; ring < 3; ++ring)
            for (int i = 0; i < 26; ++i) {
                const V3D a = pos + RingOffset(ring, i * 0.25f, l, turn);
                const V3D b = pos + RingOffset(ring, (i + 1) * 0.25f, l, turn);
                if (IsSegmentNearSide(a, b, pos))
                    DrawLine3D(a, b, ringColours[ring]);
            }
    }
    if (rotate && viewMode >= 1 && viewMode <= 3)
        OrthoArc(pos, l, viewMode);
    ZEnable(true);
    // Comes after drawing, so a move made here shows on the next frame, and before the angles go
    // back to degrees.
    ApplyGizmoDrag(helper, pos, l);
    ScaleAng(helper, kToDegrees);
}

// Takes each member into the pivot's frame, turns it there by j and takes it back, so it circles
// the pivot and turns with it. With an unrotated pivot at (10, 0, 0) and a quarter turn about y, a
// member at (12, 0, 0) ends 2 units from the pivot along z. The members' angles must be in
// radians.
void ApplyGroupTransform(const M4D& j, const M4D& n) {
    if (!CEditorHelperManager::HasInstance())
        return;
    M4D inverse;
    if (!M4DInverseAffine(&inverse, n))
        return;
    FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->Selection(), m) {
        // The highlighted helper is left out because UpdateTransformGizmo turns it itself.
        if (m->IsHighlighted())
            continue;
        M4D matrix, r;
        matrix.SetPositionAndEuler(PosOf(m), AngOf(m));
        M4DMultiply(matrix, &r, inverse);
        M4DMultiply(r, &r, j);
        M4DMultiply(r, &r, n);
        SetPos(m, r.GetTranslation());
        SetAng(m, GizmoMatrixToEuler(r));
    }
}

void UpdateGroupGizmo(CEditorHelper* helper) {
    if (!helper || !CEditorHelperManager::HasInstance())
        return;
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    SetWorldIdentity();
    ScaleAng(helper, kToRadians);
    // The helper may be in the selection too; skipping it here keeps its angles from being scaled
    // twice.
    FOR_EACH_EDITOR_HELPER(manager->Selection(), m) if (m != helper) ScaleAng(m, kToRadians);
    if (helper->IsHighlighted() && helper->Shared().bHasBox)
        UpdateVolumeBoxGizmo(helper);
    const V3D pos = PosOf(helper);
    const int viewMode = EditorViewMode();
    const SGizmoSizes size = GizmoSizes(ToCameraSpace(pos).z, viewMode);
    const float l = size.length;
    SGizmoState& g = g_gizmo;
    if (ManipulatorRotateOn()) {
        // The pivot is the pose from before this frame's turn. With the pose after it, the members
        // would circle about axes that had already moved. OldAng is in degrees, hence the factor.
        M4D pivot;
        pivot.SetPositionAndEuler(V3D(helper->OldPos[0], helper->OldPos[1], helper->OldPos[2]),
                                  kToRadians * V3D(helper->OldAng[0], helper->OldAng[1], helper->OldAng[2]));
        const bool drag[3] = {g.dragX, g.dragY, g.dragZ};
        const bool allowed[3] = {helper->bEnableAxeX, helper->bEnableAxeY, helper->bEnableAxeZ};
        const float delta[3] = {g.turnDelta.x, g.turnDelta.y, g.turnDelta.z};
        for (int i = 0; i < 3; ++i) {
            if (!drag[i] || !allowed[i])
                continue;
            M4D j;
            if (i == 0)
                j.SetRotationX(delta[i]);
            else if (i == 1)
                j.SetRotationY(delta[i]);
            else
                j.SetRotationZ(delta[i]);
            ApplyGroupTransform(j, pivot);
        }
    }
    const V3D ends[3] = {pos + V3D(l, 0, 0), pos + V3D(0, l, 0), pos + V3D(0, 0, l)};
    ZEnable(false);
    if (!g.Dragging()) {
        bool* hits[3] = {&g.hitAxisX, &g.hitAxisY, &g.hitAxisZ};
        for (int i = 0; i < 3; ++i)
            if (CursorNearScreenSegment(pos, ends[i], 20))
                *hits[i] = true;
        const float s = size.square;
        const SquarePick squares[3] = {{V3D(s, 0, 0), V3D(0, s, 0), &SGizmoState::hitPlaneXY},
                                       {V3D(s, 0, 0), V3D(0, 0, s), &SGizmoState::hitPlaneXZ},
                                       {V3D(0, s, 0), V3D(0, 0, s), &SGizmoState::hitPlaneYZ}};
        for (const SquarePick& q : squares)
            if (CursorInScreenTriangle(pos + q.e1 + q.e2, pos + q.e1, pos + q.e2)) {
                FillSquare(pos, q.e1, q.e2, GIZMO_PLANE_FILL);
                g.*q.hit = true;
            }
    }
    if (ManipulatorTranslateOn() && Held("Click1")) {
        const V3D& p = pos;
        const float a = l;
        auto move = [&](bool hit, bool& drag, float V3D::*component, const V3D& k, const V3D& b, const V3D& c) {
            if (!hit)
                return;
            const V3D delta = PlaneDragDelta(helper, k, b, c);
            V3D along;
            // A null component marks a plane square, which uses the whole delta; an axis keeps
            // only its own part.
            if (component)
                along.*component = delta.*component;
            else
                along = delta;
            MoveSelection(along);
            drag = true;
            g.moved = true;
        };
        move(g.hitAxisX, g.dragX, &V3D::x, ChooseFacingPoint(p + V3D(0, 0, a), p + V3D(0, a, 0), p), p, p + V3D(a, 0, 0));
        move(g.hitAxisY, g.dragY, &V3D::y, ChooseFacingPoint(p + V3D(0, 0, a), p + V3D(a, 0, 0), p), p, p + V3D(0, a, 0));
        move(g.hitAxisZ, g.dragZ, &V3D::z, p + V3D(0, 0, 100), p, ChooseFacingPoint(p + V3D(0, a, 0), p + V3D(a, 0, 0), p));
        move(g.hitPlaneXY, g.dragPlaneXY, nullptr, p + V3D(0, 10, 0), p + V3D(10, 10, 0), p + V3D(10, 0, 0));
        move(g.hitPlaneXZ, g.dragPlaneXZ, nullptr, p + V3D(0, 0, 10), p + V3D(10, 0, 10), p + V3D(10, 0, 0));
        move(g.hitPlaneYZ, g.dragPlaneYZ, nullptr, p + V3D(0, 0, 10), p + V3D(0, 10, 10), p + V3D(0, 10, 0));
    }
    ZEnable(true);
    ScaleAng(helper, kToDegrees);
    FOR_EACH_EDITOR_HELPER(manager->Selection(), m) {
        if (m == helper)
            continue;
        // Back to degrees before NotifyMoved, so whatever reacts to the notice reads the angles in
        // their normal unit.
        ScaleAng(m, kToDegrees);
        m->Shared().skipNextMove = true;
        m->Shared().NotifyMoved();
    }
}
