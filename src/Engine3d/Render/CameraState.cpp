// The camera state and the visibility tests (see CameraState.h).
#include "Engine3d/Render/CameraState.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/Screen2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Holds the current view, projection, near and far distances and CurrentFrustum, and answers
// visibility and projection questions from them. SetCamera reads a camera object through the
// installed source and passes its matrices to SetCameraMatrices, which updates the stored copies,
// the render state cache and the frustum together. The sphere, segment and box tests work on
// frustum planes whose normals point outward, so a positive distance means outside. The screen
// projections multiply the stored view and projection instead, so they follow SetViewMatrix and
// SetProjectionMatrix even when the frustum has not been rebuilt.
sFrustum CurrentFrustum;

// Clip volume corners with z from 0 to 1: indices 0 to 3 lie at z = 0 and 4 to 7 at z = 1. The
// corner indices in BuildFrustum depend on this order.
const V3D UnitCubeCorners[8] = {V3D(-1, 1, 0), V3D(1, 1, 0), V3D(1, -1, 0), V3D(-1, -1, 0),
                                V3D(-1, 1, 1), V3D(1, 1, 1), V3D(1, -1, 1), V3D(-1, -1, 1)};

namespace {
M4D g_view, g_cameraMatrix, g_projection;
float g_near = 1.0f, g_far = 1000.0f;
bool g_matricesSet = false;
// Turns a camera object into matrices and near and far distances. While it is null, SetCamera
// fails.
bool (*g_cameraSource)(CCamara*, CameraObjectView*) = nullptr;

// Positive outside a frustum plane, negative inside. Comparing the result with a radius or margin
// relies on unit-length normals.
float Distance(const Plane& p, const V3D& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

void PlaneThrough(Plane* out, const V3D& p0, const V3D& p1, const V3D& p2) {
    V4D v;
    PlaneFromPointsUnchecked(&v, p0, p1, p2);
    out->Set(v.x, v.y, v.z, v.w);
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int ClampI(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

// Stores the view and derives the camera matrix and eye from it before looking for the cache, so
// the getters are right even when -1 reports that there is no cache. It does not rebuild
// CurrentFrustum.
int SetViewMatrix(const M4D& view) {
    g_view = view;
    // A view without an inverse leaves an identity camera matrix, which puts the eye at the
    // origin.
    if (FAILED(MatrixInverseAffine(&g_cameraMatrix, view)))
        g_cameraMatrix.SetIdentity();
    V3D eye = g_cameraMatrix.GetTranslation();
    SetRenderCameraPosition(eye.x, eye.y, eye.z);
    if (!g_pRenderStateCache)
        return -1;
    g_pRenderStateCache->SetTransform(RT_VIEW, view);
    return 0;
}

// As with the view, the matrix is kept even when the missing cache makes the call return -1.
int SetProjectionMatrix(const M4D& projection) {
    g_projection = projection;
    if (!g_pRenderStateCache)
        return -1;
    g_pRenderStateCache->SetTransform(RT_PROJECTION, projection);
    return 0;
}

const M4D& GetViewMatrix() {
    return g_view;
}
const M4D& GetCameraMatrix() {
    return g_cameraMatrix;
}
V3D GetCameraPosition() {
    return g_cameraMatrix.GetTranslation();
}
const M4D& GetProjectionMatrix() {
    return g_projection;
}
bool CameraMatricesSet() {
    return g_matricesSet;
}

void SetNearFar(float nearPlane, float farPlane) {
    g_near = nearPlane;
    g_far = farPlane;
}

void GetNearFar(float* nearPlane, float* farPlane) {
    if (nearPlane)
        *nearPlane = g_near;
    if (farPlane)
        *farPlane = g_far;
}

void SetWorldMatrix(const M4D& matrix) {
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetTransform(RT_WORLD, matrix);
}

void SetWorldMatrix2(const M4D& matrix) {
    SetWorldMatrix(matrix);
}

void SetWorldIdentity() {
    SetWorldMatrix(g_IdentityMatrix);
}

// The results of the two setters are ignored, so this also works without a render state cache; the
// return value tells only whether the frustum could be built. This is the one place that makes
// CameraMatricesSet true.
bool SetCameraMatrices(const M4D& view, const M4D& projection) {
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
    g_matricesSet = true;
    // Starting from the current planes means that a failed build leaves CurrentFrustum as it was.
    sFrustum work = CurrentFrustum;
    bool ok = BuildFrustum(&work, view, projection);
    CurrentFrustum = work;
    return ok;
}

void SetCameraObjectSource(bool (*source)(CCamara*, CameraObjectView*)) {
    g_cameraSource = source;
}

// Returns false with the state unchanged when the camera is null, no source is installed or the
// source refuses. Near and far are stored as well because SetDepthBoundsFromDistances needs them.
bool SetCamera(CCamara* camera) {
    CameraObjectView v;
    if (!camera || !g_cameraSource || !g_cameraSource(camera, &v))
        return false;
    SetNearFar(v.nearPlane, v.farPlane);
    return SetCameraMatrices(v.view, v.projection);
}

// General inverse by cofactors, needed because a projection is not affine. The terms are complete
// before out is written, so out may be M itself; on failure out is untouched.
bool MatrixInverse4x4(M4D* out, const M4D& M) {
    const float* m = M.m;
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expands along the first row of M, using cofactors already computed. Only an exact zero, an
    // infinity or a NaN counts as having no inverse.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det))
        return false;
    for (int i = 0; i < 16; ++i)
        out->m[i] = float(inv[i] / det);
    return true;
}

// Maps the clip volume's corners into world space with the inverse view-projection and builds one
// plane per face. The planes are written only after the inversion has succeeded.
bool BuildFrustum(sFrustum* out, const M4D& view, const M4D& projection) {
    M4D vp, inv;
    MatrixMultiply(&vp, view, projection);
    if (!MatrixInverse4x4(&inv, vp))
        return false;
    V3D c[8];
    for (int i = 0; i < 8; ++i)
        TransformCoordProjective(&c[i], UnitCubeCorners[i], inv);
    // Plane order is z = 1, z = 0, x = -1, x = 1, y = 1, y = -1. The codes returned by the culling
    // functions are these indices plus one, so a new order would change their meaning.
    PlaneThrough(&out->planes[0], c[4], c[6], c[5]);
    PlaneThrough(&out->planes[1], c[0], c[1], c[2]);
    PlaneThrough(&out->planes[2], c[0], c[3], c[4]);
    PlaneThrough(&out->planes[3], c[1], c[5], c[2]);
    PlaneThrough(&out->planes[4], c[0], c[4], c[1]);
    PlaneThrough(&out->planes[5], c[2], c[6], c[3]);
    const float* v = view.m;
    float det =
        v[0] * (v[5] * v[10] - v[6] * v[9]) - v[1] * (v[4] * v[10] - v[6] * v[8]) + v[2] * (v[4] * v[9] - v[5] * v[8]);
    // A mirrored view turns the corner order inside out.
    if (det < 0.0f)
        for (Plane& p : out->planes)
            p.Set(-p.a, -p.b, -p.c, -p.d);
    return true;
}

// Replaces only the frustum; the stored matrices and the render state cache keep their values.
bool SetFrustumFromMatrices(const M4D& view, const M4D& projection) {
    return BuildFrustum(&CurrentFrustum, view, projection);
}

// Writes one code per sphere: 0 when no plane rejects it, otherwise 1 to 6 for the first plane
// that does. A code of 3 means outside the x = -1 face.
void CullSpheresByFrustum(const sFrustum& f, const V3D* centres, const float* radii, int count, uint8_t* codes) {
    for (int i = 0; i < count; ++i) {
        const V3D& c = centres[i];
        const float r = radii[i];
        uint8_t code = 0;
        for (int j = 0; j < 6; ++j)
            if (r < Distance(f.planes[j], c)) {
                code = uint8_t(j + 1);
                break;
            }
        codes[i] = code;
    }
}

// Tells outside, crossing and fully inside apart. With radius 2, a distance of 3 to a plane
// rejects the sphere, -1 means it crosses the plane and -5 means it is inside that plane.
bool SphereFrustumTest(const sFrustum& f, const V3D& centre, float radius, bool* fullyInside) {
    bool inside = true;
    for (const Plane& p : f.planes) {
        float s = Distance(p, centre);
        if (radius < s) {
            if (fullyInside)
                *fullyInside = false;
            return false;
        }
        // Less than a radius behind the plane, so the sphere sticks out or touches; it stays
        // visible but is no longer fully inside.
        if (-radius < s)
            inside = false;
    }
    if (fullyInside)
        *fullyInside = inside;
    return true;
}

// Returns the first plane, counted from 1, that the point lies beyond by more than margin, or 0
// for none. Bits set in skipMask leave planes out.
int PointOutsidePlaneIndex(const sFrustum& f, const V3D& p, uint32_t skipMask, float margin) {
    for (int i = 0; i < 6; ++i)
        if (!(skipMask & (1u << i)) && margin < Distance(f.planes[i], p))
            return i + 1;
    return 0;
}

// Returns 0 when the segment touches the frustum, 1 to 6 when both ends are outside that plane,
// and 10 when it passes by without one plane separating it. A positive margin moves the planes
// outward.
int SegmentFrustumTest(const sFrustum& f, const V3D& p0, const V3D& p1, float margin) {
    float s0[6], s1[6];
    uint32_t mask0 = 0, mask1 = 0;
    for (int i = 0; i < 6; ++i) {
        s0[i] = Distance(f.planes[i], p0) - margin;
        s1[i] = Distance(f.planes[i], p1) - margin;
        if (s0[i] > 0)
            mask0 |= 1u << i;
        if (s1[i] > 0)
            mask1 |= 1u << i;
        if ((mask0 & mask1) & (1u << i))
            return i + 1;
    }
    // An end with an empty mask is inside all planes, so the segment is visible without further
    // work.
    if (!mask0 || !mask1)
        return 0;
    // Both ends are outside, but of different planes. The segment enters the frustum only if one
    // of its plane crossings lies within the other planes.
    for (int j = 0; j < 6; ++j) {
        if (((mask0 ^ mask1) & (1u << j)) == 0)
            continue;
        // The ends lie on different sides, so the divisor cannot be zero. Distances 2 and -6 give
        // 2 / 8, a crossing a quarter of the way along. The crossed plane is skipped in the check,
        // as rounding could put the point just outside it.
        V3D x = p0 + (p1 - p0) * (s0[j] / (s0[j] - s1[j]));
        if (PointOutsidePlaneIndex(f, x, 1u << j, margin) == 0)
            return 0;
    }
    return 10;
}

// Needs all eight corners beyond one plane to reject, so a box diagonally off a frustum edge can
// still pass.
bool BoxCornersInFrustum(const sFrustum& f, const V3D corners[8]) {
    for (const Plane& p : f.planes) {
        int outside = 0;
        for (int i = 0; i < 8; ++i)
            if (Distance(p, corners[i]) > 0.0f)
                ++outside;
        if (outside == 8)
            return false;
    }
    return true;
}

bool IsSphereInView(const V3D& centre, float radius, const sFrustum* frustum) {
    uint8_t code = 0;
    CullSpheresByFrustum(frustum ? *frustum : CurrentFrustum, &centre, &radius, 1, &code);
    if (code)
        return false;
    // Debug aid: only accepted spheres are drawn, and only with the variable above 1.
    if (GetRenderCoreVars().R_ShowSphereVis > 1)
        DebugDrawSphere(centre, radius, 255, 10, -1);
    return true;
}

// Unlike IsSphereInView it also reports whether the sphere is fully inside. The local flag lets
// fullyInside be null, and the unnamed int has no effect.
bool IsSphereInViewEx(const V3D& centre, float radius, bool* fullyInside, int, const sFrustum* frustum) {
    bool inside = false;
    bool visible = SphereFrustumTest(frustum ? *frustum : CurrentFrustum, centre, radius, &inside);
    if (fullyInside)
        *fullyInside = inside;
    if (visible && GetRenderCoreVars().R_ShowSphereVis > 1)
        DebugDrawSphere(centre, radius, 255, 10, -1);
    return visible;
}

bool IsSegmentInView(const V3D& p0, const V3D& p1, float margin, int, const sFrustum* frustum) {
    return SegmentFrustumTest(frustum ? *frustum : CurrentFrustum, p0, p1, margin) == 0;
}

bool IsBoxInView(const V3D corners[8], const sFrustum* frustum) {
    return BoxCornersInFrustum(frustum ? *frustum : CurrentFrustum, corners);
}

// Tries the sphere around the box first, with half the diagonal as radius. If that is outside or
// fully inside, the answer is settled; only a crossing sphere pays for projecting the corners.
bool IsAABBInView(const V3D& minimum, const V3D& maximum, int, const sFrustum* frustum) {
    V3D centre = (minimum + maximum) * 0.5f;
    float radius = (maximum - minimum).Length() * 0.5f;
    bool fully = false;
    if (!SphereFrustumTest(frustum ? *frustum : CurrentFrustum, centre, radius, &fully))
        return false;
    if (fully)
        return true;
    V3D corners[8];
    // The bits of i choose the side on x, y and z: i = 5 takes maximum x, minimum y and maximum z.
    for (int i = 0; i < 8; ++i)
        corners[i] =
            V3D(i & 1 ? maximum.x : minimum.x, i & 2 ? maximum.y : minimum.y, i & 4 ? maximum.z : minimum.z);
    ClipRect r;
    if (!ProjectPointsToScreenRect(corners, 8, &r, nullptr))
        return false;
    // The rectangle was clamped to -1..1, so a box beyond one screen side collapses: x from 1.5 to
    // 2 becomes 1 to 1, with no width.
    return r.x1 - r.x0 > 0 && r.y1 - r.y0 > 0;
}

// Finds the clip-space rectangle around the points, treating them as row vectors, and returns how
// many are in front of the camera. With a count of 0 the rectangle comes out inverted, x0 = 1 and
// x1 = -1.
int ProjectPointsBounds(const V3D* points, int count, ClipRect* out, const M4D& matrix) {
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    int n = 0;
    const float* a = matrix.m;
    for (int i = 0; i < count; ++i) {
        const V3D& p = points[i];
        float X = p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12];
        float Y = p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13];
        float W = p.x * a[3] + p.y * a[7] + p.z * a[11] + a[15];
        // Dividing by a zero or negative W would give infinities or mirrored positions, so such
        // points are only counted as missing.
        if (W <= 0)
            continue;
        float x = X / W, y = Y / W;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        ++n;
    }
    out->z0 = 0;
    out->z1 = 1;
    // With some points behind the camera the visible extent is unknown, so the whole screen is
    // taken.
    if (n < count) {
        out->x0 = -1;
        out->y0 = -1;
        out->x1 = 1;
        out->y1 = 1;
    } else {
        out->x0 = Clamp(x0, -1, 1);
        out->y0 = Clamp(y0, -1, 1);
        out->x1 = Clamp(x1, -1, 1);
        out->y1 = Clamp(y1, -1, 1);
    }
    return n;
}

// A null matrix means the current camera: the cache's view-projection, or the product of the
// stored matrices when there is no cache. Returns true if at least one point is in front.
bool ProjectPointsToScreenRect(const V3D* points, int count, ClipRect* out, const M4D* matrix) {
    M4D vp;
    if (!matrix) {
        if (g_pRenderStateCache)
            vp = g_pRenderStateCache->Transform(RT_VIEWPROJ);
        else
            MatrixMultiply(&vp, g_view, g_projection);
        matrix = &vp;
    }
    return ProjectPointsBounds(points, count, out, *matrix) > 0;
}

// Moves points in place to the nearest clip-space position inside the view. Returns false and
// changes nothing when the matrix has no inverse.
bool ClampPointsToView(V3D* points, int count, const M4D& matrix) {
    M4D inv;
    if (!MatrixInverse4x4(&inv, matrix))
        return false;
    const float* a = matrix.m;
    for (int i = 0; i < count; ++i) {
        V3D& p = points[i];
        float X = p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12];
        float Y = p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13];
        float Z = p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14];
        float W = p.x * a[3] + p.y * a[7] + p.z * a[11] + a[15];
        // A point before the z = 0 face is moved onto it, and W grows by the same amount: Z = -2
        // with W = 1 becomes Z = 0 with W = 3.
        if (Z < 0) {
            W -= Z;
            Z = 0;
        }
        V3D clip(Clamp(X / W, -1, 1), Clamp(Y / W, -1, 1), Z / W);
        TransformCoordProjective(&p, clip, inv);
    }
    return true;
}

// Maps -1..1 to pixels and flips y, so top comes from y1. At 800 by 600, x0 = -0.5 gives 200 and
// y1 = 0.5 gives 150. Clamping happens before the offset is added, which keeps the rectangle
// inside the viewport.
void ClipRectToViewportPixels(PixelRect* out, const ClipRect& r, int x, int y, int W, int H) {
    out->left = ClampI(int(float(W) * (r.x0 + 1) * 0.5f), 0, W) + x;
    out->top = ClampI(int(float(H) * (1 - r.y1) * 0.5f), 0, H) + y;
    out->right = ClampI(int(float(W) * (r.x1 + 1) * 0.5f), 0, W) + x;
    out->bottom = ClampI(int(float(H) * (1 - r.y0) * 0.5f), 0, H) + y;
}

void ClipRectToCurrentViewport(PixelRect* out, const ClipRect& r) {
    // Without a cache the viewport stays zero-sized and every edge becomes 0.
    D3DVIEWPORT9 vp{0, 0, 0, 0, 0, 1};
    if (g_pRenderStateCache)
        g_pRenderStateCache->GetViewport(&vp);
    ClipRectToViewportPixels(out, r, int(vp.X), int(vp.Y), int(vp.Width), int(vp.Height));
}

void SetDepthBoundsFromDistances(bool enable, float a, float b) {
    if (!g_pRenderStateCache)
        return;
    // A distance of zero or less has no depth value and would break the division below, so the
    // bounds are switched off instead.
    if (enable && a > 0 && b > 0) {
        float n = g_near, f = g_far;
        // Perspective depth f / (f - n) * (d - n) / d, which is 0 at the near plane and 1 at the
        // far plane. With near 1 and far 1000, a distance of 2 already gives about 0.5.
        float h = f / (f - n);
        float zMin = Clamp(h * (a - n) / a, 0, 1);
        float zMax = Clamp(h * (b - n) / b, 0, 1);
        g_pRenderStateCache->SetDepthBounds(true, zMin, zMax);
    } else {
        g_pRenderStateCache->SetDepthBounds(false, 0, 1);
    }
}

// Projection through the current camera: a point is outside when
// w <= |x| or w <= |y|, so everything at or behind the camera plane is
// outside and only inside points are divided by w.
namespace {
struct Clip {
    float x, y, w;
};

// Multiplies the stored matrices again on each call, so there is no cached product to go stale.
// The z term is dropped because the callers do not use it.
Clip ToClip(const V3D& p) {
    M4D m;
    MatrixMultiply(&m, g_view, g_projection);
    const float* a = m.m;
    return {p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
            p.x * a[3] + p.y * a[7] + p.z * a[11] + a[15]};
}

bool Outside(const Clip& c) {
    return c.w <= std::fabs(c.x) || c.w <= std::fabs(c.y);
}

// Maps -1..1 to the virtual screen with y pointing down: on 640 by 480, (0.5, 0.5) becomes (480,
// 120).
void ToScreen(float x, float y, bool aspect, ScreenPoint* screen) {
    int w = 640, h = 480;
    GetVirtualScreenSize(&w, &h);
    // Applied before the shift to pixels, so the correction scales around the screen centre.
    if (aspect)
        x /= GetAspectCorrection(true);
    screen->x = (x + 1) * float(w) / 2;
    screen->y = (1 - y) * float(h) / 2;
}
} // namespace

// Returns whether the point is inside the view. The screen position is written either way,
// inverseDepth only for inside points.
bool ProjectToScreen(const V3D& point, ScreenPoint* screen, float* inverseDepth, bool aspect) {
    Clip c = ToClip(point);
    bool inside = !Outside(c);
    float x, y;
    if (!inside) {
        // Dividing by the larger component pushes an outside point to the screen edge in its own
        // direction, without using w, which may be zero or negative. Clip x 30 and y -10 give 1
        // and -1/3. A point with both zero goes to the top centre.
        float ax = std::fabs(c.x), ay = std::fabs(c.y);
        if (ax + ay != 0) {
            float m = std::max(ax, ay);
            x = c.x / m;
            y = c.y / m;
        } else {
            x = 0;
            y = 1;
        }
    } else {
        x = c.x / c.w;
        y = c.y / c.w;
    }
    if (screen)
        ToScreen(x, y, aspect, screen);
    if (inside && inverseDepth)
        *inverseDepth = 1.0f / c.w;
    return inside;
}

// Unlike ProjectToScreen, an outside point keeps its undivided clip x and y and returns false. One
// with both at zero goes to the top centre and returns true, but leaves inverseDepth unwritten.
bool ProjectToScreenClamped(const V3D& point, ScreenPoint* screen, float* inverseDepth) {
    Clip c = ToClip(point);
    float x, y;
    bool result;
    if (Outside(c)) {
        if (std::fabs(c.x) + std::fabs(c.y) != 0) {
            x = c.x;
            y = c.y;
            result = false;
        } else {
            x = 0;
            y = 1;
            result = true;
        }
    } else {
        x = c.x / c.w;
        y = c.y / c.w;
        result = true;
        if (inverseDepth)
            *inverseDepth = 1.0f / c.w;
    }
    if (screen)
        ToScreen(x, y, false, screen);
    return result;
}

// Tests depth only; a point far off to the side still counts as in front.
bool IsInFrontOfCamera(const V3D& point) {
    return ToClip(point).w > 0;
}

// Points behind the camera are divided by their negative w too, so callers that care should ask
// IsInFrontOfCamera first.
void ProjectToScreenUnclipped(const V3D& point, ScreenPoint* screen) {
    Clip c = ToClip(point);
    float x = 0, y = 0;
    // On the camera plane there is no screen position; its centre keeps
    // callers away from infinities.
    if (c.w != 0 && std::isfinite(c.w)) {
        x = c.x / c.w;
        y = c.y / c.w;
        // A tiny w can still overflow the division, so the result is checked as well.
        if (!std::isfinite(x) || !std::isfinite(y))
            x = y = 0;
    }
    if (screen)
        ToScreen(x, y, false, screen);
}
