// Minimal active camera and the camera state (see ActiveCamera.h).
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderPipeline.h"

#include <cmath>

sFrustum CurrentFrustum;

// Corners of the clip volume, x and y from -1 to 1 and z from 0 to 1. The first four lie at z = 0,
// the last four at z = 1 in the same order; BuildFrustum picks its plane points by these indices.
const V3D UnitCubeCorners[8] = {V3D(-1, 1, 0), V3D(1, 1, 0), V3D(1, -1, 0), V3D(-1, -1, 0),
                                V3D(-1, 1, 1), V3D(1, 1, 1), V3D(1, -1, 1), V3D(-1, -1, 1)};

namespace {
CModelCamera* g_camera = nullptr;
void (*g_worldHook)(CModelCamera*) = nullptr;
M4D g_view, g_cameraMatrix, g_projection;
float g_near = 1.0f, g_far = 1000.0f;
bool g_matricesSet = false;

// Signed distance to the plane, positive on the outer side of a frustum plane. It is a true length
// only while the normal has length 1.
float Distance(const Plane& p, const V3D& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// The order of the points decides which way the normal faces. With normal (0, 0, 1) and p0 at z =
// 1, d becomes -1, so a point at z = 3 is 2 outside.
void PlaneThrough(Plane* out, const V3D& p0, const V3D& p1, const V3D& p2) {
    V3D n;
    V3DCross(&n, p1 - p0, p2 - p0);
    n = n.Normalized();
    out->Set(n.x, n.y, n.z, -V3DDot(n, p0));
}

V3D Project(const V3D& p, const M4D& M) {
    float x, y, z, w;
    M4DTransformPointComponents(&x, &y, &z, &w, p, M);
    return V3D(x / w, y / w, z / w);
}
} // namespace

void SetActiveCamera(CModelCamera* camera) {
    if (!camera && !g_camera)
        return;
    g_camera = camera;
    if (g_worldHook)
        g_worldHook(camera);
}

void SetActiveCameraWorldHook(void (*hook)(CModelCamera* camera)) {
    g_worldHook = hook;
}

CModelCamera* GetActiveCamera() {
    return g_camera;
}

// The point is ignored: the result is always 0, 0, and the return value only tells whether a
// camera is set.
bool ProjectToScreen(const V3D& point, float* x, float* y) {
    if (x)
        *x = 0.0f;
    if (y)
        *y = 0.0f;
    (void)point;
    return g_camera != nullptr;
}

// Cofactor inverse. All sixteen terms are computed before out is written, so out may be the same
// matrix as M, and on failure it keeps its old content.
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
    // First row of M times the first column of cofactors. A diagonal of 2, 2, 2, 1 gives 8, and
    // inv[0] = 4 then becomes 0.5.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det))
        return false;
    for (int i = 0; i < 16; ++i)
        out->m[i] = float(inv[i] / det);
    return true;
}

// Carries the clip volume's corners back to world space through the inverse of view times
// projection and lays a plane through three corners of each face. Returns false with out untouched
// when that product has no inverse.
bool BuildFrustum(sFrustum* out, const M4D& view, const M4D& projection) {
    M4D vp, inv;
    M4DMultiply(view, &vp, projection);
    if (!MatrixInverse4x4(&inv, vp))
        return false;
    V3D c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = Project(UnitCubeCorners[i], inv);
    // The faces follow as z = 1, z = 0, x = -1, x = 1, y = 1 and y = -1. Each corner order makes
    // the normal point out of the volume.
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

bool SetCameraMatrices(const M4D& view, const M4D& projection) {
    g_view = view;
    // The inverse of the view places the camera in the world, so its translation is the eye.
    // Without an inverse the eye falls back to the origin.
    if (!M4DInverseAffine(&g_cameraMatrix, view))
        g_cameraMatrix.SetIdentity();
    g_projection = projection;
    g_matricesSet = true;
    V3D eye = g_cameraMatrix.GetTranslation();
    SetRenderCameraPosition(eye.x, eye.y, eye.z);
    sFrustum work;
    M4D identity;
    // Fills work first, because the second build writes nothing when it fails and CurrentFrustum
    // is replaced either way.
    BuildFrustum(&work, identity, identity);
    bool ok = BuildFrustum(&work, view, projection);
    CurrentFrustum = work;
    return ok;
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

const M4D& GetViewMatrix() {
    return g_view;
}

const M4D& GetCameraMatrix() {
    return g_cameraMatrix;
}

V3D GetCameraPosition() {
    return g_cameraMatrix.GetTranslation();
}

bool CameraMatricesSet() {
    return g_matricesSet;
}

const M4D& GetProjectionMatrix() {
    return g_projection;
}

// A sphere that only touches a plane still counts as visible: radius 1 passes at distance 1 and
// fails at 1.5.
bool IsSphereInView(const V3D& centre, float radius, const sFrustum* frustum) {
    const sFrustum& f = frustum ? *frustum : CurrentFrustum;
    for (const Plane& p : f.planes)
        if (radius < Distance(p, centre))
            return false;
    return true;
}

// Rejects a box only when all eight corners are outside the same plane. A box near a frustum edge
// can therefore pass without being visible, but a visible one is not dropped.
bool IsBoxInView(const V3D corners[8], const sFrustum* frustum) {
    const sFrustum& f = frustum ? *frustum : CurrentFrustum;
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
