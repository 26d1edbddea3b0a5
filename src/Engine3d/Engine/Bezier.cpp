// Bezier evaluation (see Bezier.h). The powers are built by repeated
// multiplication in single precision, so results match term for term
// whatever the count; no fixed buffer limits the number of points.
#include "Engine3d/Engine/Bezier.h"

#include <cmath>
#include <cstdint>

namespace {
float Power(float x, int n) {
    float p = 1.0f;
    for (int i = 0; i < n; ++i)
        p *= x;
    return p;
}
} // namespace

void BezierPrepare(int count, const V3D* points, V3D* weighted) {
    if (count <= 0)
        return;
    // Integer coefficients one from the other; each division is exact. Past
    // 60 points they no longer fit 64 bits and are carried in double precision.
    int64_t c = 1;
    double cd = 1.0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            c = count <= 60 ? c * (count - i) / i : 0;
            cd = cd * double(count - i) / double(i);
        }
        weighted[i] = float(count <= 60 ? double(c) : cd) * points[i];
    }
}

void BezierEvaluate(int count, const V3D* weighted, V3D* out, float t) {
    if (count < 1)
        return;
    float u = 1.0f - t;
    V3D sum = Power(t, count - 1) * weighted[count - 1];
    float up = 1.0f;
    for (int i = count - 2; i >= 0; --i) {
        up *= u;
        V3D s = i == 0 ? weighted[0] : Power(t, i) * weighted[i];
        sum = sum + up * s;
    }
    *out = sum;
}

void BezierWindowEvaluate(int count, const V3D* points, V3D* out, float t) {
    if (count < 1)
        return;
    float step = 1.0f / float(count);
    float f = std::floor(t / step);
    int n = !(f > 0.0f) ? 0 : (f >= float(count - 1) ? count - 1 : int(f));
    V3D local[7], weighted[7];
    for (int k = 0; k < 7; ++k) {
        int i = n - 3 + k;
        local[k] = points[i < 0 ? 0 : (i > count - 1 ? count - 1 : i)];
    }
    BezierPrepare(7, local, weighted);
    BezierEvaluate(7, weighted, out, (t - float(n) * step) * float(count) * 0.14285715f + 0.42857146f);
}
