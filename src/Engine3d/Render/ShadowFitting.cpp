/*
 * Cuts the view range into cascade distances and narrows a light's projection to the part that a
 * set of points covers. FitSplitCrop turns one camera slice into the eight corners of a cube and
 * hands them to FitShadowCrop, which projects them, bounds them in the light's [-1, 1] square and
 * stretches those bounds over the whole map. The result is projection times crop, without the
 * view. The radius factor is the one value kept between calls.
 */
#include "Engine3d/Render/ShadowFitting.h"

#include "Engine3d/Render/RenderMath.h"
#include "Global/Gvar/Gvar.h"

#include <algorithm>
#include <cmath>

namespace {

float g_radiusFactor = 0.85f;
cFGvar ShadowRadiusFactorGvar("ShadowRadiusFactor", &g_radiusFactor, 0,
                              "Factor used to compute radius for light (see ln ~1203)");

void TransformRow(float v[4], const V3D& p, const M4D& m) {
    for (int c = 0; c < 4; ++c)
        v[c] = p.x * m.m[c] + p.y * m.m[4 + c] + p.z * m.m[8 + c] + m.m[12 + c];
}

} // namespace

float ShadowRadiusFactor() {
    return g_radiusFactor;
}

void SetShadowRadiusFactor(float factor) {
    g_radiusFactor = factor;
}

// The logarithmic part divides by nearDist, so nearDist must be above 0 once n exceeds 1. With
// near 1, far 100, n 2 and lambda 0.5 the middle split is 0.5 * 10 + 0.5 * 50.5 = 30.25.
void ComputeSplitDistances(float* out, float lambda, int n, float nearDist, float farDist) {
    if (!out || n < 1)
        return;
    lambda = std::clamp(lambda, 0.0f, 1.0f);
    out[0] = nearDist;
    out[n] = farDist;
    for (int i = 1; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        float logSplit = nearDist * std::pow(farDist / nearDist, t);
        float uniSplit = nearDist + (farDist - nearDist) * t;
        out[i] = lambda * logSplit + (1 - lambda) * uniSplit;
    }
}

bool FitSplitCrop(const V3D& position, const V3D& right, const V3D& up, const V3D& look, float sliceNear,
                  float sliceFar, float fovY, float aspect, const M4D& view, const M4D& projection, M4D* out,
                  float size, bool orthographic, bool square) {
    float t = std::tan(fovY * 0.5f);
    V3D centre = position + look * ((sliceNear + sliceFar) * 0.5f);
    // With unit axes at right angles the radius depends on slice, angle and aspect alone, so
    // turning the camera does not resize the cube. For a slice from 10 to 30, 90 degrees and
    // aspect 1, a far corner lies (30, 30, 10) from the centre: about 43.6, or 37 after a factor
    // of 0.85.
    float radius = 0;
    for (float d : {sliceNear, sliceFar}) {
        V3D mid = position + look * d;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                V3D corner = mid + right * (sx * t * d * aspect) + up * (sy * t * d);
                radius = std::max(radius, (corner - centre).Length());
            }
    }
    radius *= g_radiusFactor;
    V3D cube[8];
    for (int i = 0; i < 8; ++i)
        cube[i] = V3D(centre.x + ((i & 1) ? radius : -radius), centre.y + ((i & 2) ? radius : -radius),
                      centre.z + ((i & 4) ? radius : -radius));
    return FitShadowCrop(cube, 8, view, projection, out, size, orthographic, square);
}

bool FitShadowCrop(const V3D* points, int count, const M4D& view, const M4D& projection, M4D* out, float size,
                   bool orthographic, bool square) {
    if (!points || count <= 0 || !out || !(size > 0))
        return false;
    M4D viewProj;
    MatrixMultiply(&viewProj, view, projection);
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, maxZ = -INFINITY;
    bool allLeft = true, allRight = true, allBelow = true, allAbove = true;
    for (int i = 0; i < count; ++i) {
        float v[4];
        TransformRow(v, points[i], viewProj);
        float x = v[0], y = v[1];
        if (!orthographic) {
            x /= v[3];
            y /= v[3];
        }
        // A point on the light's plane or a broken matrix has no place in the map.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(v[2]))
            return false;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        maxZ = std::max(maxZ, v[2]);
        allLeft = allLeft && x <= -1;
        allRight = allRight && x >= 1;
        allBelow = allBelow && y <= -1;
        allAbove = allAbove && y >= 1;
    }
    if (!(maxZ > 0) || allLeft || allRight || allBelow || allAbove)
        return false;
    // Widens the shorter side about its middle: x from 0.7 to 0.9 with y 1 high becomes 0.3 to
    // 1.3. The clamp below then cuts x to 0.3 to 1, so a box at the map's edge can end up not
    // square.
    if (square) {
        float w = maxX - minX, h = maxY - minY;
        if (w < h) {
            float c = (maxX + minX) * 0.5f;
            minX = c - h * 0.5f;
            maxX = c + h * 0.5f;
        } else if (h < w) {
            float c = (maxY + minY) * 0.5f;
            minY = c - w * 0.5f;
            maxY = c + w * 0.5f;
        }
    }
    minX = std::clamp(minX, -1.0f, 1.0f);
    maxX = std::clamp(maxX, -1.0f, 1.0f);
    minY = std::clamp(minY, -1.0f, 1.0f);
    maxY = std::clamp(maxY, -1.0f, 1.0f);
    const float eps = 1.0f / 8388608.0f; // 2^-23
    // Must follow the clamp, which can collapse a box onto an edge, and precede the divisions by
    // width and height.
    if (minX + eps > maxX - eps || minY + eps > maxY - eps)
        return false;

    M4D crop;
    // Maps [minX, maxX] onto [-1, 1]: 0 to 0.5 gives scale 4 and offset -1. The offsets are
    // multiplied by w, so they still hold after a perspective divide.
    crop.m[0] = 2 / (maxX - minX);
    crop.m[5] = 2 / (maxY - minY);
    crop.m[12] = -(maxX + minX) / (maxX - minX);
    crop.m[13] = -(maxY + minY) / (maxY - minY);

    // Snap the crop's origin to whole texels.
    M4D projCrop;
    MatrixMultiply(&projCrop, projection, crop);
    float v[4];
    // One fixed point shows how far the texel grid is off. With size 1024 and x at 0.3 it lands on
    // texel 153.6, so the crop moves by -0.6 / 512.
    TransformRow(v, V3D(1, 1, 1), projCrop);
    if (v[3] != 0 && std::isfinite(v[3])) {
        float tx = size * (v[0] / v[3]) * 0.5f, ty = size * (v[1] / v[3]) * 0.5f;
        if (std::isfinite(tx) && std::isfinite(ty)) {
            crop.m[12] += (std::floor(tx) - tx) / (size * 0.5f);
            crop.m[13] += (std::floor(ty) - ty) / (size * 0.5f);
        }
    }
    MatrixMultiply(out, projection, crop);
    return true;
}
