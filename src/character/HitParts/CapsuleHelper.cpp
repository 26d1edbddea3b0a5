// Capsule geometry (see CapsuleHelper.h).
#include "character/HitParts/CapsuleHelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Tests segments and spheres against an upright capsule given by a position, two axis lengths and
// a radius. A sphere test compares the squared distance between the capsule's axis and the
// sphere's path with the summed radii. A segment test takes the earliest entry among the cylinder
// wall and the two end spheres, then shortens the segment to it. Both answer false while the
// radius is 0 and use its magnitude otherwise.
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Smallest t in [0, 1] where start + t * d enters the sphere, or -1.
float RaySphere(const V3D& start, const V3D& d, const V3D& centre, float r) {
    const V3D m = start - centre;
    const float c = V3DDot(m, m) - r * r;
    if (c <= 0.0f)
        return 0.0f;
    const float a = V3DDot(d, d);
    const float b = V3DDot(m, d);
    // No length would divide by zero below, and a positive b means the path leads away from the
    // centre.
    if (a <= 0.0f || b > 0.0f)
        return -1.0f;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return -1.0f;
    // The smaller root is the entry, the larger the exit. From 5 units before the centre, with r 1
    // and a path of 10, a = 100, b = -50 and c = 24, so t = (50 - 10) / 100 = 0.4.
    const float t = (-b - std::sqrt(disc)) / a;
    return t <= 1.0f ? t : -1.0f;
}

} // namespace

float SegmentSegmentDistanceSq(const V3D& p0, const V3D& p1, const V3D& q0, const V3D& q1) {
    const V3D d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = V3DDot(d1, d1), e = V3DDot(d2, d2), f = V3DDot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= 1e-12f && e <= 1e-12f)
        return V3DDot(r, r);
    if (a <= 1e-12f) {
        t = Clamp01(f / e);
    } else {
        const float c = V3DDot(d1, r);
        if (e <= 1e-12f) {
            s = Clamp01(-c / a);
        } else {
            const float b = V3DDot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments make denom vanish; s = 0 is then a valid start, since the clamping
            // of t below corrects s where needed.
            s = denom > 1e-12f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped to an end of q, the old s no longer fits and is solved again for
            // that end.
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    const V3D diff = (p0 + d1 * s) - (q0 + d2 * t);
    return V3DDot(diff, diff);
}

bool cCapsuleHelper::AccessFloat(const char* name, double* value, bool set) {
    if (!std::strcmp(name, "VRadius")) {
        if (set)
            SetVRadius(float(*value));
        else
            *value = m_radius;
        return true;
    }
    float* field = !std::strcmp(name, "HiCapsule")   ? &HiCapsule
                   : !std::strcmp(name, "LoCapsule") ? &LoCapsule
                                                     : nullptr;
    if (!field)
        return false;
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool cCapsuleHelper::TestSphereOverlap(const V3D& position, const V3D& centre, float radius, const V3D* second) const {
    if (!IsEnabled())
        return false;
    const V3D lo(position.x, position.y - LoCapsule, position.z);
    const V3D hi(position.x, position.y + HiCapsule, position.z);
    const float reach = std::fabs(m_radius) + radius;
    // Without a second point the path shrinks to a point, which the distance function handles as a
    // segment of no length.
    const float d2 = SegmentSegmentDistanceSq(lo, hi, centre, second ? *second : centre);
    return std::isfinite(d2) && d2 <= reach * reach;
}

bool cCapsuleHelper::CollideSegment(const V3D& position, const V3D& start, V3D* end) const {
    if (!IsEnabled())
        return false;
    const float r = std::fabs(m_radius);
    const V3D d = *end - start;
    const float yLo = position.y - LoCapsule, yHi = position.y + HiCapsule;
    // Any value above 1 means no hit yet.
    float best = 2.0f;
    // The side wall: an upright cylinder, so a circle in x and z.
    const float mx = start.x - position.x, mz = start.z - position.z;
    const float a = d.x * d.x + d.z * d.z;
    const float c = mx * mx + mz * mz - r * r;
    if (c <= 0.0f && start.y >= yLo && start.y <= yHi) {
        best = 0.0f;
    } else if (a > 0.0f) {
        const float b = mx * d.x + mz * d.z;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float y = start.y + d.y * t;
            // A crossing above or below the axis ends is no wall hit; the end spheres decide
            // there.
            if (t >= 0.0f && t <= 1.0f && y >= yLo && y <= yHi)
                best = t;
        }
    }
    for (float y : {yLo, yHi}) {
        const float t = RaySphere(start, d, V3D(position.x, y, position.z), r);
        if (t >= 0.0f && t < best)
            best = t;
    }
    if (best > 1.0f || !std::isfinite(best))
        return false;
    *end = start + d * best;
    return true;
}
