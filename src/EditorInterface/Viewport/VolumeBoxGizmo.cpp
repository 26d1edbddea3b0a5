// The volume box of a helper: drawn, its face under the cursor, a face dragged.
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Host/EditorView.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Each entry picks the low (0) or high (1) extent for x, y and z, and the index holds the same
// choice in bits 0, 1 and 2. Corner 5 is {1, 0, 1}: BoxRight, BoxTop, BoxFar.
const int kBoxCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
// Faces come in pairs by axis: 0 and 1 are low and high z, 2 and 3 x, 4 and 5 y, so an even face
// is a low side. The first triangle of each face is wound so that its normal points into the box;
// ScreenCode and the hover line subtract that normal to go outward, so the vertex order matters.
const int kBoxFaceTriangles[6][2][3] = {{{0, 1, 2}, {2, 1, 3}}, {{4, 6, 5}, {6, 7, 5}}, {{4, 0, 6}, {0, 2, 6}},
                                        {{1, 5, 3}, {3, 5, 7}}, {{0, 4, 1}, {4, 5, 1}}, {{2, 3, 7}, {2, 7, 6}}};
// Corners are listed around the rim, so neighbours in a row share a box edge; in another order
// Outline would draw diagonals.
const int kBoxFaceOutlines[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}, {4, 5, 1, 0}, {2, 3, 7, 6}};

namespace {
// One state serves whichever helper is being updated. The corners are those of the last
// UpdateVolumeBoxGizmo call, and the recentring functions read them whatever helper they are
// given.
SVolumeBoxState g_box;

// The extents of one axis: x left/right, y top/bottom, z near/far.
float* MinOf(CEditorHelper* h, int axis) {
    return axis == 0 ? &h->BoxLeft : axis == 1 ? &h->BoxTop : &h->BoxNear;
}
float* MaxOf(CEditorHelper* h, int axis) {
    return axis == 0 ? &h->BoxRight : axis == 1 ? &h->BoxBottom : &h->BoxFar;
}

V3D PosOf(const CEditorHelper* h) {
    return V3D(h->Pos()[0], h->Pos()[1], h->Pos()[2]);
}

// Decides how an off-centre box is settled: an AISeed keeps its position and stores the centre in
// boxCentre, while other helpers have their position moved to the centre.
bool IsAISeed(const CEditorHelper* h) {
    return std::strcmp(h->GetHelperType(), "AISeed") == 0;
}

V3D CornersMean() {
    V3D sum;
    for (const V3D& c : g_box.corners)
        sum = sum + c;
    return 0.125f * sum;
}

// The symmetric extents and the centre; leaves the extents as they were when restore is set.
void Symmetrise(CEditorHelper* h, V3D* centre, V3D* half, bool movePos) {
    float* size = h->Shared().size;
    for (int axis = 0; axis < 3; ++axis) {
        float* mn = MinOf(h, axis);
        float* mx = MaxOf(h, axis);
        // An axis whose extents already match in size is skipped. If that holds for the three of
        // them, neither the centre nor the position is written.
        if (std::fabs(*mn) == std::fabs(*mx))
            continue;
        const float halfAxis = (*mx - *mn) / 2.0f;
        *mn = -halfAxis;
        *mx = halfAxis;
        // Comes from the stored corners, which this loop does not change, so two lopsided axes
        // yield the same mean rather than adding up.
        const V3D mean = CornersMean();
        if (movePos) {
            h->Shared().position[0] = mean.x;
            h->Shared().position[1] = mean.y;
            h->Shared().position[2] = mean.z;
        }
        // Written only for a lopsided axis, so callers must fill in centre beforehand or they may
        // read an unset value.
        if (centre)
            *centre = mean;
        size[axis] = std::fabs(halfAxis);
        // The other two sizes are taken from one extent each. If a later axis is lopsided as well,
        // this is provisional and its own turn replaces it.
        size[(axis + 1) % 3] = std::fabs((axis + 1) % 3 == 0 ? *MaxOf(h, 0) : *MinOf(h, (axis + 1) % 3));
        size[(axis + 2) % 3] = std::fabs((axis + 2) % 3 == 0 ? *MaxOf(h, 0) : *MinOf(h, (axis + 2) % 3));
    }
    // The extents are rebuilt from size, not the reverse. With extents of -10 and 30 the half is
    // 20 and the result -20 to 20; if no axis was lopsided, whatever size already held overrides
    // the extents.
    for (int axis = 0; axis < 3; ++axis) {
        *MinOf(h, axis) = -std::fabs(size[axis]);
        *MaxOf(h, axis) = std::fabs(size[axis]);
    }
    if (half)
        *half = V3D(size[0], size[1], size[2]);
}

// Draws both windings so the face shows from either side, even with back faces culled.
void Triangle2(const V3D& a, const V3D& b, const V3D& c, unsigned colour) {
    EngineDrawTriangle3D(a, b, c, colour);
    EngineDrawTriangle3D(a, c, b, colour);
}

void FillFace(int face, unsigned colour) {
    for (const auto& t : kBoxFaceTriangles[face])
        Triangle2(g_box.corners[t[0]], g_box.corners[t[1]], g_box.corners[t[2]], colour);
}

void Outline(int face) {
    for (int i = 0; i < 4; ++i) {
        const V3D& a = g_box.corners[kBoxFaceOutlines[face][i]];
        const V3D& b = g_box.corners[kBoxFaceOutlines[face][(i + 1) % 4]];
        DrawLine3D(a, b, BOX_EDGE);
        DrawLine3D(b, a, BOX_EDGE);
    }
}

// Averages six triangle vertices, not four corners. The two that count twice are diagonally
// opposite, so the result is still the middle of the face.
V3D FaceCentre(int face) {
    V3D sum;
    for (const auto& t : kBoxFaceTriangles[face])
        for (int c : t)
            sum = sum + g_box.corners[c];
    return (1.0f / 6.0f) * sum;
}

V3D TriangleNormal(const V3D& a, const V3D& b, const V3D& c) {
    V3D n;
    V3DCross(&n, b - a, c - a);
    const float len = std::sqrt(V3DDot(n, n));
    // A triangle with no area has no direction; it yields the default vector instead of a division
    // by zero.
    return len > 0 ? (1.0f / len) * n : V3D();
}

// The screen direction code of a triangle: where its outward push moves on screen.
int ScreenCode(const V3D& a, const V3D& b, const V3D& c) {
    const V3D n = TriangleNormal(a, b, c);
    const V3D g = (1.0f / 3.0f) * (a + b + c);
    ScreenPoint pg, pn;
    ProjectToScreenUnclipped(g, &pg);
    // Stepping against the inward normal gives a point outside the face, so pg minus pn is the
    // reverse of the outward motion on screen.
    ProjectToScreenUnclipped(g - 100.0f * n, &pn);
    const float k = GetAspectFactor() * 0.75f;
    const float dx = k * (pg.x - pn.x), dy = pg.y - pn.y;
    // The larger screen component wins and ties go to the vertical. Codes 0 and 1 mean outward is
    // toward smaller or larger y, 2 and 3 smaller or larger x. With k = 1, pg (300, 200) and pn
    // (340, 210) give dx = -40 and dy = -10, hence code 3.
    if (std::fabs(dx) <= std::fabs(dy))
        return dy <= 0 ? 1 : 0;
    return dx <= 0 ? 3 : 2;
}

void ZEnable(bool on) {
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetZEnable(on);
}
} // namespace

SVolumeBoxState& VolumeBoxState() {
    return g_box;
}

// Moves the helper's position to the mean of the stored corners, so the extents can be made
// symmetric around it.
void RecentreVolumeBox(CEditorHelper* helper) {
    if (helper)
        Symmetrise(helper, nullptr, nullptr, true);
}

// Reports the centre without moving the helper. The extents are put back afterwards, but the
// helper's shared size is still overwritten by Symmetrise.
void ComputeVolumeBoxCentre(CEditorHelper* helper, V3D* centre, V3D* half) {
    if (!helper)
        return;
    float saved[6];
    for (int axis = 0; axis < 3; ++axis) {
        saved[axis * 2] = *MinOf(helper, axis);
        saved[axis * 2 + 1] = *MaxOf(helper, axis);
    }
    Symmetrise(helper, centre, half, false);
    for (int axis = 0; axis < 3; ++axis) {
        *MinOf(helper, axis) = saved[axis * 2];
        *MaxOf(helper, axis) = saved[axis * 2 + 1];
    }
}

// Tests the position against the plane of one face, not the whole box, using boxCentre and size
// along the world axes without the helper's rotation. A point on the plane passes: for face 0 with
// centre z 100 and size 20, z = 80 is true and 79 is false. An unknown face gives true.
bool IsOriginInsideBoxFace(CEditorHelper* helper, int face) {
    const float* m = helper->Shared().boxCentre;
    const float* s = helper->Shared().size;
    const float* p = helper->Pos();
    switch (face) {
    case 0: return !(p[2] < m[2] - std::fabs(s[2]));
    case 1: return !(p[2] > m[2] + std::fabs(s[2]));
    case 2: return !(p[0] < m[0] - std::fabs(s[0]));
    case 3: return !(p[0] > m[0] + std::fabs(s[0]));
    case 4: return !(p[1] < m[1] - std::fabs(s[1]));
    case 5: return !(p[1] > m[1] + std::fabs(s[1]));
    default: return true;
    }
}

void PickBoxFaceUnderCursor(int* nearFace, int* farFace) {
    int found[2] = {-1, -1};
    int depth[2] = {0, 0};
    int count = 0;
    // Stops at two hits, since a line of sight through a box normally enters by one face and
    // leaves by another.
    for (int face = 0; face < 6 && count < 2; ++face) {
        bool hit = false;
        for (const auto& t : kBoxFaceTriangles[face])
            hit = hit || CursorInScreenTriangle(g_box.corners[t[0]], g_box.corners[t[1]], g_box.corners[t[2]]);
        if (!hit)
            continue;
        found[count] = face;
        depth[count] = int(ToCameraSpace(FaceCentre(face)).z);
        count += 1;
    }
    // A single hit is reported as the far face with no near one. UpdateVolumeBoxGizmo starts from
    // the near face, so such a hit is not highlighted.
    if (count == 0) {
        *nearFace = *farFace = -1;
    } else if (count == 1) {
        *nearFace = -1;
        *farFace = found[0];
    } else {
        // Depths were cut to whole units, so faces closer than that can tie; the lower face index
        // then counts as near.
        const bool firstNear = depth[0] <= depth[1];
        *nearFace = firstNear ? found[0] : found[1];
        *farFace = firstNear ? found[1] : found[0];
    }
}

void PickBoxFaceOrtho(int* nearFace, int* farFace, const V3D& position) {
    float x = 0, y = 0;
    GetCursorHudPos(&x, &y);
    float nearPlane = 1, farPlane = 1000;
    GetNearFar(&nearPlane, &farPlane);
    const M4D& projection = GetProjectionMatrix();
    const float t = projection(0, 0) != 0.0f ? 1.0f / projection(0, 0) : 1.0f;
    // Maps the 640 by 480 cursor space to view coordinates: x = 480 gives 0.5, and y = 120 gives
    // about 0.375, with y pointing up.
    const float u = x * 0.003125f - 1.0f;
    const float v = (1.0f - y * 0.004166667f) * 0.7500188f;
    M4D inverse;
    *nearFace = *farFace = -1;
    // If the view matrix cannot be inverted, both faces stay at -1.
    if (!M4DInverseAffine(&inverse, GetViewMatrix()))
        return;
    V3D r, q;
    M4DTransformPoint(&r, V3D(u * t * nearPlane, v * t * nearPlane, nearPlane), inverse);
    M4DTransformPoint(&q, V3D(u * t * farPlane, v * t * farPlane, farPlane), inverse);
    const V3D toR = position - r;
    // The probe starts at the cursor's near-plane point and travels as far as the helper is from
    // that point, along the direction from the helper to the cursor's far-plane point.
    const V3D probe = r + std::sqrt(V3DDot(toR, toR)) * (q - position).Normalized();
    int best = -1;
    int bestDistance = 100000;
    // There is no hit test here: the face centre nearest the probe wins, even with the cursor off
    // the box. Equal distances keep the lower index, and both outputs get the same face.
    for (int face = 0; face < 6; ++face) {
        const V3D d = probe - FaceCentre(face);
        const int distance = int(std::sqrt(V3DDot(d, d)));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = face;
        }
    }
    *nearFace = *farFace = best;
}

// The order matters: extents are settled while the button is up, then corners are built, drawn and
// picked, and the drag comes last. A dragged extent therefore shows on the next call, when the
// corners are rebuilt.
void UpdateVolumeBoxGizmo(CEditorHelper* helper) {
    if (!helper)
        return;
    const SViewportInput& in = ViewportInput();
    const bool click = in.value("Click1") > 0.5f;
    const bool seed = IsAISeed(helper);
    CEditorShared& shared = helper->Shared();
    for (bool& f : g_box.hoverFace)
        f = false;
    if (seed)
        helper->MoveBox = in.value("Ctrl") > 0.5f;
    // The release reports a change even when the centre comes out the same, unlike the idle path
    // below.
    if (in.released("Click1") && seed) {
        V3D centre(shared.boxCentre[0], shared.boxCentre[1], shared.boxCentre[2]);
        ComputeVolumeBoxCentre(helper, &centre, nullptr);
        shared.boxCentre[0] = centre.x, shared.boxCentre[1] = centre.y, shared.boxCentre[2] = centre.z;
        shared.CallOnChange();
    }
    if (!click) {
        for (bool& f : g_box.faceDragging)
            f = false;
        if (seed) {
            V3D centre(shared.boxCentre[0], shared.boxCentre[1], shared.boxCentre[2]);
            const V3D old = centre;
            ComputeVolumeBoxCentre(helper, &centre, nullptr);
            // This path runs on each call with the button up, so without the comparison
            // CallOnChange would fire continually.
            if (centre.x != old.x || centre.y != old.y || centre.z != old.z) {
                shared.boxCentre[0] = centre.x, shared.boxCentre[1] = centre.y, shared.boxCentre[2] = centre.z;
                shared.CallOnChange();
            }
        } else {
            RecentreVolumeBox(helper);
        }
    }
    M4D turn;
    M4DFromEuler(&turn, V3D(helper->Ang()[0], helper->Ang()[1], helper->Ang()[2]));
    const V3D pos = PosOf(helper);
    for (int c = 0; c < 8; ++c) {
        // The extents are offsets from the helper's position, so they are rotated first and moved
        // afterwards. boxCentre plays no part in where the box is drawn.
        const V3D local(kBoxCorners[c][0] ? helper->BoxRight : helper->BoxLeft,
                        kBoxCorners[c][1] ? helper->BoxBottom : helper->BoxTop,
                        kBoxCorners[c][2] ? helper->BoxFar : helper->BoxNear);
        V3D turned;
        M4DTransformVector(&turned, local, turn);
        g_box.corners[c] = pos + turned;
    }
    int codes[6];
    for (int face = 0; face < 6; ++face) {
        const auto& t = kBoxFaceTriangles[face][0];
        // Codes are taken before the drag loop changes any extent, so the whole step uses the
        // directions of the box as drawn.
        codes[face] = ScreenCode(g_box.corners[t[0]], g_box.corners[t[1]], g_box.corners[t[2]]);
    }
    const bool noColour = shared.bBoxNoColor;
    // A box without colour keeps its white edges.
    if (!noColour) {
        for (int face = 0; face < 6; ++face)
            FillFace(face, BOX_FILL + unsigned(g_box.fillPulse));
    }
    // With the depth test off, edges hidden behind geometry still show; it has to be switched back
    // on before anything else is drawn.
    ZEnable(false);
    for (int face = 0; face < 6; ++face)
        Outline(face);
    if (g_box.grabbedFace >= 0)
        Outline(g_box.grabbedFace);
    ZEnable(true);
    // The check precedes the step, so after a reset the pulse runs 59, 65 and so on to 137 and
    // then returns to 59.
    if (g_box.fillPulse > 133)
        g_box.fillPulse = 53;
    g_box.fillPulse += 6;
    // Outside scale mode the box is only displayed; picking and dragging are skipped.
    if (!ViewportSettings().scale)
        return;
    bool dragging = false;
    for (bool f : g_box.faceDragging)
        dragging = dragging || f;
    // No new pick during a drag, so the cursor can cross other faces without switching the one
    // being pulled.
    if (!dragging) {
        int nearFace = -1, farFace = -1;
        if (EditorViewMode() == 0)
            PickBoxFaceUnderCursor(&nearFace, &farFace);
        else
            PickBoxFaceOrtho(&nearFace, &farFace, pos);
        int face = nearFace;
        if (face >= 0) {
            // Set by a second press on the grabbed face; used once to reach the face behind it.
            if (g_box.takeFarFace && farFace >= 0) {
                face = farFace;
                g_box.takeFarFace = false;
            }
            FillFace(face, BOX_HOVER);
            const auto& t = kBoxFaceTriangles[face][0];
            const V3D inward = TriangleNormal(g_box.corners[t[0]], g_box.corners[t[1]], g_box.corners[t[2]]);
            const V3D centre = FaceCentre(face);
            // Points 100 units outward, the way the face can be pulled.
            DrawLine3D(centre, centre - 100.0f * inward, BOX_EDGE);
            g_box.hoverFace[face] = true;
        }
        if (!noColour && g_box.grabbedFace >= 0) {
            FillFace(g_box.grabbedFace, BOX_GRABBED);
            FillFace(g_box.grabbedFace, BOX_GRABBED);
        }
    }
    const bool pressed = in.pressed("Click1");
    for (int face = 0; face < 6; ++face) {
        if (!click || !(g_box.hoverFace[face] || g_box.grabbedFace == face))
            continue;
        if (pressed && g_box.grabbedFace == face) {
            // This press moves nothing; it only asks the next pick for the far face.
            g_box.takeFarFace = true;
            continue;
        }
        g_box.grabbedFace = face;
        float m = 0;
        // Makes m negative when the mouse moves the way the face points on screen, so pulling
        // outward enlarges the box.
        switch (codes[face]) {
        case 0: m = in.value("Down") - in.value("Up"); break;
        case 1: m = in.value("Up") - in.value("Down"); break;
        case 2: m = in.value("Right") - in.value("Left"); break;
        default: m = in.value("Left") - in.value("Right"); break;
        }
        if (seed) {
            V3D centre(shared.boxCentre[0], shared.boxCentre[1], shared.boxCentre[2]), half;
            // boxCentre and size must be stored before the face test below, which reads both.
            ComputeVolumeBoxCentre(helper, &centre, &half);
            shared.boxCentre[0] = centre.x, shared.boxCentre[1] = centre.y, shared.boxCentre[2] = centre.z;
            shared.size[0] = half.x, shared.size[1] = half.y, shared.size[2] = half.z;
            if (IsOriginInsideBoxFace(helper, face))
                m = -m;
        }
        const int axis = face == 0 || face == 1 ? 2 : face == 2 || face == 3 ? 0 : 1;
        // Positive m shrinks the box from either side. For face 3 with code 3, Right = 1 and Left
        // = 0 give m = -1, so BoxRight grows by 10, unless the seed branch reversed the sign.
        if (face % 2 == 0)
            *MinOf(helper, axis) += m * 10.0f;
        else
            *MaxOf(helper, axis) -= m * 10.0f;
        // Stays set until the button is up, which is what holds off picking in the meantime.
        g_box.faceDragging[face] = true;
    }
}
