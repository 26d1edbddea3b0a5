// Matrix and plane operations of the scene graph.
#include "Engine3d/Engine/MatrixOps.h"

#include <cmath>

// The result is built as a whole before it is stored, so out may point at p itself.
V3D* TransformCoord(V3D* out, const V3D& p, const M4D& M) {
    const float* m = M.m;
    *out = V3D(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
               p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
    return out;
}

V3D* TransformNormal(V3D* out, const V3D& v, const M4D& M) {
    return M4DTransformVector(out, v, M);
}

M4D* MatrixTranslate(M4D* matrix, const V3D& v) {
    matrix->m[12] += v.x;
    matrix->m[13] += v.y;
    matrix->m[14] += v.z;
    return matrix;
}

M4D* MatrixMultiplyInto(M4D* out, const M4D& a, const M4D& b) {
    M4D t;
    MatrixMultiply(&t, a, b);
    *out = t;
    return out;
}

// Works through a temporary, so out may be m.
M4D* MatrixTranspose(M4D* out, const M4D& m) {
    M4D t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[c * 4 + r] = m.m[r * 4 + c];
    *out = t;
    return out;
}

M4D* MatrixFromTranslation(M4D* out, const V3D& v) {
    out->SetIdentity();
    out->SetTranslation(v);
    return out;
}

// The normal is u × v, so the order of the points decides its side: (0,0,5), (1,0,5), (0,1,5) give
// (0, 0, 1, -5), and swapping the last two flips all the signs.
bool PlaneFromPoints(Plane* out, const V3D& p0, const V3D& p1, const V3D& p2) {
    V3D u = p1 - p0, v = p2 - p0;
    V3D n((v.z * u.y) - (v.y * u.z), (v.x * u.z) - (v.z * u.x), (v.y * u.x) - (v.x * u.y));
    float len = n.Length();
    // The finite test also rejects NaN and overflowing coordinates before the division.
    if (len == 0.0f || !std::isfinite(len)) {
        out->Set(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    n = (1.0f / len) * n;
    out->Set(n.x, n.y, n.z, -V3DDot(n, p0));
    return true;
}

// Solves the plane equation for y: plane (0, 1, 0, -5) gives height 5 at any x and z. A vertical
// plane has no single height.
int PlaneHeightAt(float* height, float x, float z, const Plane& plane) {
    if (plane.b == 0.0f)
        return -1;
    *height = -(plane.a * x + plane.c * z + plane.d) / plane.b;
    return 0;
}
