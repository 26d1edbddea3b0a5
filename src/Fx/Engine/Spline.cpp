/*
 * Builds a chain of cubic curve segments through a list of points and evaluates it over time, next
 * to standalone geometry, range and random-direction helpers. A spline needs Reserve first, then
 * Build, and only then does Evaluate have coefficients to read; SetTimeSpan affects Evaluate alone
 * and can change without a rebuild. The outline search relies on TriangleNormalArea for its turn
 * test and its area. The random directions share one table, filled during static initialisation.
 */
#include "Fx/Engine/Spline.h"

#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"

#include <cfloat>
#include <cstdint>

CSpline::~CSpline() {
    delete[] m_segments;
}

void CSpline::Reserve(int count) {
    delete[] m_segments;
    // Cleared before the allocation so that a throwing new leaves no dangling pointer for the
    // destructor to delete again.
    m_segments = nullptr;
    m_count = count > 0 ? count : 0;
    if (m_count > 0)
        m_segments = new Segment[m_count];
}

void CSpline::Build(const V3D* points, int n, bool closed, float tension, float bias, float continuity) {
    m_length = 0;
    if (!points || !m_segments)
        return;
    // Evaluate spreads time over the reserved count, not over n.
    if (n > m_count)
        n = m_count;
    if (n <= 0)
        return;
    // With tension, bias and continuity all 0, each factor is 0.5, so a tangent is the mean of the
    // two neighbouring steps: for x values 0, 1, 3 the middle tangent is 1.5. Tension 1 zeroes
    // every tangent.
    const float t = 1.0f - tension;
    const float startA = t * (1 + bias) * (1 - continuity) * 0.5f, startB = t * (1 - bias) * (1 + continuity) * 0.5f;
    const float endA = t * (1 + bias) * (1 + continuity) * 0.5f, endB = t * (1 - bias) * (1 - continuity) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const V3D& prev = i > 0 ? points[i - 1] : (closed ? points[n - 1] : points[0]);
        const V3D& next = i < n - 1 ? points[i + 1] : (closed ? points[0] : points[n - 1]);
        const V3D d0 = points[i] - prev, d1 = next - points[i];
        Segment& s = m_segments[i];
        s.c[0] = points[i];
        s.c[1] = next;
        s.c[2] = startA * d0 + startB * d1;
        // The incoming tangent at point i belongs to the segment that ends there, so point 0 fills
        // the last segment's slot.
        m_segments[i > 0 ? i - 1 : n - 1].c[3] = endA * d0 + endB * d1;
        m_length += d1.Length();
    }
    // Needs its own pass: a segment's end tangent arrives only while the following point is
    // handled. Turns endpoints and tangents into coefficients of 1, u, u² and u³.
    for (int i = 0; i < n; ++i) {
        Segment& s = m_segments[i];
        const V3D p = s.c[0], q = s.c[1], t0 = s.c[2], t1 = s.c[3];
        s.c[0] = p;
        s.c[1] = t0;
        s.c[2] = 3.0f * q - 3.0f * p - 2.0f * t0 - t1;
        s.c[3] = 2.0f * p - 2.0f * q + t0 + t1;
    }
}

void CSpline::SetTimeSpan(float span) {
    // The floor keeps the division in Evaluate away from zero and negative spans.
    m_timeSpan = span < 0.25f ? 0.25f : span;
}

V3D CSpline::Evaluate(float s) const {
    if (!m_segments || m_count <= 0)
        return V3D();
    // Written as a negation so that NaN also becomes 0.
    if (!(s > 0))
        s = 0;
    // One pass over the chain takes four time spans, then wraps. With 8 segments, span 2 and s =
    // 2.5, x is 2.5: segment 2 at u = 0.5.
    const float x = float(m_count) / m_timeSpan * s * 0.25f;
    // Far past the chain's end the segment number no longer fits an int.
    const double whole = double(int64_t(x));
    const int k = int(int64_t(x) % m_count);
    const float u = float(double(x) - whole);
    const Segment& seg = m_segments[k];
    return seg.c[0] + u * (seg.c[1] + u * (seg.c[2] + u * seg.c[3]));
}

V3D BezierCubicPoint(const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t) {
    const float u = 1 - t;
    return (u * u * u) * p0 + (3 * t * u * u) * p1 + (3 * t * t * u) * p2 + (t * t * t) * p3;
}

void TriangleNormalArea(V3D p, V3D q, V3D r, V3D* normal, float* area, int* side) {
    V3D n;
    V3DCross(&n, q - p, r - p);
    if (normal)
        *normal = n.Normalized();
    if (area) {
        const float length = n.Length();
        *area = length > 0 ? 0.5f * length : 0.0f;
    }
    // The sign tells which way the normal faces relative to (1, 1, 1), so swapping q and r flips
    // it unless the sum is 0; a degenerate triangle gives 1.
    if (side)
        *side = n.x + n.y + n.z >= 0 ? 1 : -1;
}

int ConvexOutline(const V3D* points, int n, int* indices, float* area, V3D* midpoint) {
    // The limit of 256 matches the used array; indices needs room for n entries.
    if (!points || !indices || n < 1 || n > 256)
        return 0;
    bool used[256] = {};
    int a = 0;
    V3D best(FLT_MAX, FLT_MAX, FLT_MAX);
    for (int i = 0; i < n; ++i) {
        const V3D& p = points[i];
        // Ties on x fall to y, then z, so the start does not depend on input order.
        if (p.x < best.x || (p.x == best.x && (p.y < best.y || (p.y == best.y && p.z < best.z)))) {
            best = p;
            a = i;
        }
    }
    used[a] = true;
    indices[0] = a;
    int count = 1;
    for (bool appended = true; appended;) {
        appended = false;
        for (int i = 0; i < n; ++i) {
            if (i == a || used[i])
                continue;
            bool rejected = false;
            for (int j = 0; j < n && !rejected; ++j) {
                if (j == i || j == a || used[j])
                    continue;
                float ar = 0;
                int side = 1;
                TriangleNormalArea(points[a], points[i], points[j], nullptr, &ar, &side);
                // Collinear or duplicate points have zero area and reject nothing, so among such
                // candidates the lowest index wins.
                rejected = ar > 0 && side == -1;
            }
            if (!rejected) {
                indices[count++] = i;
                used[i] = true;
                a = i;
                appended = true;
                break;
            }
        }
    }
    // Below three outline points, area and midpoint are left unwritten.
    if ((!area && !midpoint) || count < 3)
        return count;
    const V3D m = 0.5f * (points[indices[0]] + points[indices[2]]);
    float total = 0;
    V3D mid;
    // Runs to count inclusive so that the modulo closes the outline. A unit square gives four
    // triangles of 0.25 around m, total 1.
    for (int k = 0; k <= count; ++k) {
        const V3D& current = points[indices[k % count]];
        if (k == 0) {
            mid = current;
            continue;
        }
        float ar = 0;
        TriangleNormalArea(m, points[indices[k - 1]], current, nullptr, &ar, nullptr);
        total += ar;
        mid = 0.5f * (mid + current);
    }
    if (area)
        *area = total;
    if (midpoint)
        *midpoint = mid;
    return count;
}

float PlaneDistance(const float origin[3], const float normal[3], const float point[3]) {
    // Signed, and scaled by the normal's length: a true distance needs a unit normal.
    return normal[0] * (point[0] - origin[0]) + normal[1] * (point[1] - origin[1]) + normal[2] * (point[2] - origin[2]);
}

bool RangeFraction(float v, float low, float high, float* fraction) {
    if (fraction) {
        float f = 1;
        // An empty or reversed range yields 1 without dividing. The clamp leaves the result of the
        // range test alone: 5 in 0 to 4 gives fraction 1 but returns false.
        if (low < high) {
            f = (v - low) / (high - low);
            f = f < 0 ? 0 : (f > 1 ? 1 : f);
        }
        *fraction = f;
    }
    return low <= v && v <= high;
}

V3D RandomRotatedVector() {
    V3D angles;
    for (int i = 0; i < 3; ++i)
        angles[i] = float(Rand() & 0x7FFF) / 32767.0f * 6.2831855f;
    V3D out;
    V3DRotateEuler(&out, V3D(1, 1, 1), angles);
    return out;
}

void FillRandomDirectionTable(V3D table[64]) {
    for (int i = 0; i < 64; ++i)
        table[i] = RandomRotatedVector();
}

V3D RandomDirectionTable[64];

const V3D& PickRandomDirection() {
    // The mask must stay one less than the table size, a power of two.
    return RandomDirectionTable[Rand() & 63];
}

namespace {
// Filled before main so every effect reads a ready table.
struct RandomDirectionTableFiller {
    // Must stay below the table's definition, since objects in one source file are initialised in
    // order.
    RandomDirectionTableFiller() { FillRandomDirectionTable(RandomDirectionTable); }
} g_fillRandomDirections;
} // namespace
