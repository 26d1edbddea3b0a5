/*
 * Measures gaps between upright cylinder bodies, solves ballistic flights and answers questions
 * about segments, polygons and convex volumes. Results depend on the arguments alone; the jump
 * test reaches the level only through its two callbacks. That test works out its own launch
 * velocity, takes the path length to choose a time step, then walks the arc piece by piece. The
 * polygon test rests on the segment intersection, and the hull builder on segment equality.
 */
#include "AI/Generic/AIObject/AIGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

const float kHalfGravity = 490.5f;
// Two divided by 981: vertical speed times this is the time until a body is back at its launch
// height, and half of that is the time to the apex.
const float kTwoOverGravity = 0.002038736f;
const double kEpsilon = 2.220446e-16;

// The sign tells on which side of u the vector v lies; zero means parallel or a zero vector.
// Products of two floats are exact in double, so callers can compare the result with zero exactly.
double PerpXZ(double ux, double uz, double vx, double vz) {
    return ux * vz - uz * vx;
}

// Interpolates y as well, so a crossing found on the ground plane gets the height of the segment
// it is taken from.
V3D Along(const V3D& start, const V3D& d, double t) {
    return V3D(float(start.x + t * d.x), float(start.y + t * d.y), float(start.z + t * d.z));
}

bool IsPointXZ(const V3D& d) {
    return d.x == 0.0f && d.z == 0.0f;
}

// Whether p lies within the segment's x range, or its z range when the
// segment runs along z.
bool WithinRange(const AISegment& s, const V3D& p) {
    // One axis is enough because callers have already established that p is on the segment's line.
    if (s.start.x != s.end.x)
        return p.x >= std::min(s.start.x, s.end.x) && p.x <= std::max(s.start.x, s.end.x);
    return p.z >= std::min(s.start.z, s.end.z) && p.z <= std::max(s.start.z, s.end.z);
}

float Distance(const V3D& a, const V3D& b) {
    return (b - a).Length();
}

} // namespace

float AIBodyDistanceAt(const AIBody& b1, const AIBody& b2, const V3D& p1, const V3D& p2) {
    const float dx = p1.x - p2.x, dz = p1.z - p2.z;
    const float radii = b1.radius + b2.radius;
    const float top1 = p1.y + b1.above, bottom2 = p2.y - b2.below;
    // Body 1 is wholly below: the distance runs from its top to the bottom of body 2. With radii
    // summing to 60 and no horizontal offset, a height gap of 100 gives 40 and a gap of 20 gives
    // -40.
    if (top1 <= bottom2)
        return std::sqrt(dx * dx + (top1 - bottom2) * (top1 - bottom2) + dz * dz) - radii;
    const float top2 = p2.y + b2.above, bottom1 = p1.y - b1.below;
    if (top2 <= bottom1)
        return std::sqrt(dx * dx + dz * dz + (top2 - bottom1) * (top2 - bottom1)) - radii;
    // The height ranges overlap, so only the horizontal distance counts, and intersecting
    // cylinders give 0.
    return std::max(0.0f, std::sqrt(dx * dx + dz * dz) - radii);
}

float AIBodyHorizontalGap(const AIBody& b1, const AIBody& b2, const V3D& p1, const V3D& p2) {
    const float dx = p1.x - p2.x, dz = p1.z - p2.z;
    return std::max(0.0f, std::sqrt(dx * dx + dz * dz) - (b1.radius + b2.radius));
}

float AIBodyVerticalGap(const AIBody& b1, const AIBody& b2, const V3D& p1, const V3D& p2) {
    const float radii = b1.radius + b2.radius;
    const float top1 = p1.y + b1.above, bottom1 = p1.y - b1.below;
    const float top2 = p2.y + b2.above, bottom2 = p2.y - b2.below;
    // Stays 0 when the height ranges overlap.
    float gap = 0.0f;
    if (bottom2 >= top1)
        gap = bottom2 - top1 - radii;
    else if (top2 <= bottom1)
        gap = bottom1 - top2 - radii;
    return std::max(0.0f, gap);
}

float AIBodyMaxExtent(const AIBody& b) {
    return std::max(b.above, b.below);
}

void ComputeBallisticVelocity(const V3D& from, const V3D& to, float timeFactor, V3D* velocity, float* time) {
    // The factor is seconds per unit of straight distance: 1000 units at 0.001 take 1 second.
    const float t = Distance(from, to) * timeFactor;
    if (t == 0.0f || !std::isfinite(t)) {
        // No flight: a division by the time would give infinities.
        if (velocity)
            *velocity = V3D(0.0f, 0.0f, 0.0f);
        if (time)
            *time = 0.0f;
        return;
    }
    if (time)
        *time = t;
    // Solves dy = vy * t - 490.5 * t * t for vy; the horizontal speed is constant. A level flight
    // of 1000 units in 1 second needs 1000 across and 490.5 up.
    if (velocity)
        *velocity = V3D((to.x - from.x) / t, (t * t * kHalfGravity + (to.y - from.y)) / t, (to.z - from.z) / t);
}

float AIBallisticPathLength(const V3D& from, const V3D& to, const V3D& velocity) {
    const float apexTime = velocity.y * kTwoOverGravity * 0.5f;
    V3D apex(from.x + apexTime * velocity.x, 0.0f, from.z + apexTime * velocity.z);
    const float toApexX = apex.x - from.x, toApexZ = apex.z - from.z;
    const float toTargetX = to.x - from.x, toTargetZ = to.z - from.z;
    // The arc is measured as two chords, up to the apex and on to the target. Launched at 1000
    // across and 490.5 up, it peaks after 0.5 s, 500 out and about 122.6 high, which gives about
    // 1030 for a target 1000 away. An apex no nearer than the target horizontally leaves the
    // straight distance.
    if (toApexX * toApexX + toApexZ * toApexZ < toTargetX * toTargetX + toTargetZ * toTargetZ) {
        apex.y = from.y + velocity.y * apexTime - apexTime * apexTime * kHalfGravity;
        return Distance(from, apex) + Distance(apex, to);
    }
    return Distance(from, to);
}

bool AIJumpArcClear(const V3D& start, const V3D& destination, float speed, float gravity, float testDistance,
                    const std::function<bool(const V3D&, const V3D&)>& visible,
                    const std::function<bool(const V3D&)>& clearBelow) {
    // The negated comparison also turns away a speed that is not a number.
    if (!AIIsFinite(start) || !AIIsFinite(destination) || !(speed > 0.0f) || !std::isfinite(gravity))
        return false;
    const float t = Distance(start, destination) / speed;
    if (!(t > 0.0f) || !std::isfinite(t))
        return false;
    // Uses the caller's gravity. The path length below works with the fixed 981, but it sets only
    // the spacing of the tests, not the arc they follow.
    const V3D v((destination.x - start.x) / t, (t * t * gravity * 0.5f + (destination.y - start.y)) / t,
                (destination.z - start.z) / t);
    const float tests = AIBallisticPathLength(start, destination, v) / testDistance;
    float step = t / tests;
    // A test distance of zero makes the count infinite and the step 0, and a negative one makes
    // the step negative; both end here.
    if (!(step > 0.0f) || !std::isfinite(step))
        return visible(start, destination);
    // A lower bound on the step is what caps the number of tests.
    step = std::max(step, t / float(AI_JUMP_MAX_TESTS));
    V3D previous = start;
    // Times are multiples of the step rather than a running sum, so rounding does not build up. A
    // 1 s flight of length 1030 with a test distance of 100 has a step of about 0.097 and ten
    // points between; the rest goes to the final check.
    for (int k = 1; float(k) * step < t; ++k) {
        const float tau = float(k) * step;
        const V3D q = start + tau * v - V3D(0.0f, tau * tau * gravity * 0.5f, 0.0f);
        if (!visible(previous, q) || !clearBelow(q))
            return false;
        previous = q;
    }
    // The destination gets no floor test. When the step covers the whole flight, this is the only
    // check.
    return visible(previous, destination);
}

bool AISegmentsEqual(const AISegment& s1, const AISegment& s2) {
    return (s1.start == s2.start && s1.end == s2.end) || (s1.start == s2.end && s1.end == s2.start);
}

int AISegmentIntersectXZ(const AISegment& s1, const AISegment& s2, V3D* out, V3D* out2) {
    const V3D d1 = s1.end - s1.start;
    const V3D d2 = s2.end - s2.start;
    const V3D w = s1.start - s2.start;
    const double k = PerpXZ(d1.x, d1.z, d2.x, d2.z);
    // The lines are not parallel and meet in one point, at fraction t of s1 and u of s2. For
    // (0,0)-(4,4) and (0,4)-(4,0), k is -32 and both fractions are 0.5, so they cross at (2,2).
    if (std::fabs(k) >= kEpsilon) {
        const double t = PerpXZ(d2.x, d2.z, w.x, w.z) / k;
        const double u = PerpXZ(d1.x, d1.z, w.x, w.z) / k;
        if (!(t >= kEpsilon && t <= 1.0 && u >= kEpsilon && u <= 1.0))
            return 0;
        if (out)
            *out = Along(s1.start, d1, t);
        return 1;
    }
    // Parallel segments share points only on one line. A zero-length segment makes its own product
    // 0, so both products are needed to let the other segment decide.
    if (PerpXZ(d1.x, d1.z, w.x, w.z) != 0.0 || PerpXZ(d2.x, d2.z, w.x, w.z) != 0.0)
        return 0;
    const bool point1 = IsPointXZ(d1), point2 = IsPointXZ(d2);
    if (!point1 && !point2) {
        // Fractions along s2 at which s1 ends and starts. With s2 from x = 0 to 10 and s1 from 4
        // to 14 they are 1.4 and 0.4; clipped to 0..1 this gives the stretch from 4 to 10.
        double a, b;
        // s2 is not a point here, so when x does not change z must, and neither division is by
        // zero.
        if (d2.x != 0.0f) {
            a = double(s1.end.x - s2.start.x) / d2.x;
            b = double(w.x) / d2.x;
        } else {
            a = double(s1.end.z - s2.start.z) / d2.z;
            b = double(w.z) / d2.z;
        }
        double f = std::max(a, b), g = std::min(a, b);
        if (f < 0.0 || g > 1.0)
            return 0;
        g = std::max(g, 0.0);
        f = std::min(f, 1.0);
        if (out)
            *out = Along(s2.start, d2, g);
        // A stretch clipped down to one point counts as a single crossing.
        if (g != f) {
            if (out2)
                *out2 = Along(s2.start, d2, f);
            return 2;
        }
        return 1;
    }
    // At least one segment is a point in x-z, so the answer is whether that point lies on the
    // other.
    bool hit;
    V3D at;
    if (!point1) {
        hit = WithinRange(s1, s2.start);
        at = s2.start;
    } else if (!point2) {
        hit = WithinRange(s2, s1.start);
        at = s1.start;
    } else {
        hit = s1.start.x == s2.start.x && s1.start.z == s2.start.z;
        at = s1.start;
    }
    if (hit && out)
        *out = at;
    return hit ? 1 : 0;
}

bool AIIsPointInsideEdges(const V3D& point, const std::vector<AISegment>& edges) {
    if (!AIIsFinite(point))
        return false;
    for (size_t i = 0; i < edges.size(); ++i) {
        AISegment toMiddle = {point, 0.5f * (edges[i].start + edges[i].end)};
        for (size_t j = 0; j < edges.size(); ++j) {
            V3D a, b;
            // The edge itself is skipped because the way ends on its midpoint, which would count
            // as a crossing. An empty edge list answers true.
            if (j != i && AISegmentIntersectXZ(edges[j], toMiddle, &a, &b) != 0)
                return false;
        }
    }
    return true;
}

void AIConvexHullEdgesXZ(std::vector<V3D> points, std::vector<AISegment>* edges, bool skipDuplicates) {
    for (size_t i = 0; i < points.size(); ++i) {
        // Both orders of a pair are tried, so each hull edge is found twice, once in either
        // direction, unless duplicates are skipped. With only two points there is nothing to
        // contradict the pair, and it is kept.
        for (size_t j = 0; j < points.size(); ++j) {
            if (i == j)
                continue;
            const V3D& p = points[i];
            const V3D& q = points[j];
            // Each side value is held against the one just before it only.
            bool edge = true;
            float previous = 0.0f;
            for (size_t o = 0; o < points.size() && edge; ++o) {
                if (o == i || o == j)
                    continue;
                // Positive on one side of the line through p and q, negative on the other, 0 on
                // the line.
                const float side = (p.z - q.z) * (points[o].x - q.x) - (p.x - q.x) * (points[o].z - q.z);
                if ((side > 0.0f && previous < 0.0f) || (side < 0.0f && previous > 0.0f))
                    edge = false;
                previous = side;
            }
            if (!edge)
                continue;
            const AISegment s = {p, q};
            // The comparison covers edges already in the list before the call, not just those
            // added by it.
            if (skipDuplicates &&
                std::any_of(edges->begin(), edges->end(), [&](const AISegment& e) { return AISegmentsEqual(e, s); }))
                continue;
            edges->push_back(s);
        }
    }
}

bool PointInsideFaces(const V3D& point, const std::vector<AIFace>& faces) {
    if (!AIIsFinite(point))
        return false;
    float previous = 0.0f;
    // Only a change of sign fails, so normals may all point outward or all inward. No faces at all
    // answers true.
    for (const AIFace& face : faces) {
        const float side = V3DDot(face.point - point, face.normal);
        if ((side > 0.0f && previous < 0.0f) || (side < 0.0f && previous > 0.0f))
            return false;
        previous = side;
    }
    return true;
}

float AngleBetweenV3D(const V3D& a, const V3D& b) {
    const float la = a.Length(), lb = b.Length();
    const V3D na = la > 0.0f ? (1.0f / la) * a : V3D(0.0f, 0.0f, 0.0f);
    const V3D nb = lb > 0.0f ? (1.0f / lb) * b : V3D(0.0f, 0.0f, 0.0f);
    // Rounding can carry the product of two unit vectors just past 1 or -1, where acos gives no
    // number.
    return std::acos(std::max(-1.0f, std::min(1.0f, V3DDot(na, nb))));
}
