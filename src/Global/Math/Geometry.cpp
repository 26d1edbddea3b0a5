// Box, plane and intersection helpers, solvers and curves.
#include "Global/Math/Geometry.h"

#include <cfloat>
#include <cmath>

// Computes bounds, distances, overlaps, launch angles, collision responses and curve points from
// plain values, with no state shared between calls. A reset box is inside out, so the first point
// added becomes both its corners. The larger tests build on the smaller ones: the sphere tests try
// the triangle's face through PointInTriangle and then its edges through PointToSegmentDistanceSq,
// and TriangleBoxOverlap ends in PlaneBoxOverlap. BallisticAngles turns its problem into a
// quadratic for SolveQuadratic.
void BBox3D::Reset() {
    min.Set(FLT_MAX);
    max.Set(-FLT_MAX);
}

void BBox3D::AddPoint(const V3D& p) {
    V3DMin(&min, min, p);
    V3DMax(&max, max, p);
}

// Half the diagonal, the radius of the sphere through all corners: a 2 by 2 by 1 box gives 1.5.
float BBox3D::GetRadius() const {
    return 0.5f * (max - min).Length();
}

void BBox3D::Extend(const BBox3D& other) {
    V3DMin(&min, min, other.min);
    V3DMax(&max, max, other.max);
}

// With copy set, the old contents of dest are not read, so the first box of a series needs no
// Reset before it.
void BBox3D::CopyOrExtend(BBox3D* dest, const BBox3D& source, bool copy) {
    if (!dest)
        return;
    if (copy)
        *dest = source;
    else
        dest->Extend(source);
}

// Each bit of i picks max over min for one axis: 5 (binary 101) gives max.x, min.y, max.z.
V3D BBox3D::GetCorner(int i) const {
    if (i < 0 || i > 7)
        return V3D();
    return V3D((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

// The normal is the cross product of p1 - p0 and p2 - p0, so swapping p1 and p2 flips it. Points
// on one line return false with a zero normal and d unchanged.
bool Plane::FromPoints(const V3D& p0, const V3D& p1, const V3D& p2) {
    V3D n;
    V3DCross(&n, p1 - p0, p2 - p0);
    a = n.x;
    b = n.y;
    c = n.z;
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return false;
    n = n.Normalized();
    a = n.x;
    b = n.y;
    c = n.z;
    // d from the unit normal, so that Distance is a true distance.
    d = -V3DDot(n, p0);
    return true;
}

// Moves the plane through p and keeps its normal.
void Plane::SetPoint(const V3D& p) {
    d = -(a * p.x + b * p.y + c * p.z);
}

float Plane::Distance(const V3D& p) const {
    return a * p.x + b * p.y + c * p.z + d;
}

bool PointInTriangle(const V3D& p, const V3D& a, const V3D& b, const V3D& c) {
    V3D n, t;
    V3DCross(&n, p - a, b - a);
    if (V3DDot(n, *V3DCross(&t, p - b, c - b)) < 0.0f)
        return false;
    if (V3DDot(n, *V3DCross(&t, p - c, a - c)) < 0.0f)
        return false;
    return true;
}

float PointToSegmentDistance(const V3D& a, const V3D& b, const V3D& p, V3D* closest) {
    V3D ab = b - a;
    V3D u = ab.Normalized();
    float h = V3DDot(u, p - a);
    V3D q;
    if (h <= 0.0f)
        q = a;
    else if (h * h > ab.LengthSq())
        q = b;
    else
        q = a + h * u;
    if (closest)
        *closest = q;
    return (p - q).Length();
}

// Works without a square root by leaving the direction unnormalised. For a = (0,0,0), b = (4,0,0)
// and p = (2,3,0), e is 16 and f is 8, so the closest point is (2,0,0) and the result 9.
float PointToSegmentDistanceSq(const V3D& a, const V3D& b, const V3D& p, V3D* closest) {
    V3D ab = b - a;
    float e = ab.LengthSq();
    V3D q;
    // Both ends coincide; dividing by e below would divide by zero.
    if (e == 0.0f) {
        q = a;
    } else {
        float f = V3DDot(ab, p - a);
        if (f <= 0.0f)
            q = a;
        else if (e < f)
            q = b;
        else
            q = a + (f / e) * ab;
    }
    if (closest)
        *closest = q;
    return (p - q).LengthSq();
}

// Finds u and v with p = a + u(b - a) + v(c - a). A part of p off the plane drops out of both
// products, so such a point gets the values of its projection. For a = (0,0,0), b = (2,0,0), c =
// (0,4,0) and p = (1,1,0), den is -8, u 0.5 and v 0.25. A degenerate triangle gives 0 and 0.
void TriangleBarycentric(const V3D& a, const V3D& b, const V3D& c, const V3D& p, float* u, float* v) {
    Plane plane;
    plane.FromPoints(a, b, c);
    V3D n = plane.Normal();
    V3D e1 = b - a, e2 = c - a, q = p - a;
    V3D x, qe;
    V3DCross(&x, n, e2);
    float den = V3DDot(e1, x);
    float ru = 0.0f, rv = 0.0f;
    if (den != 0.0f) {
        ru = V3DDot(q, x) / den;
        rv = V3DDot(n, *V3DCross(&qe, q, e1)) / den;
    }
    if (u)
        *u = ru;
    if (v)
        *v = rv;
}

bool SphereTriangleContact(const V3D& centre, float radius, const V3D& a, const V3D& b, const V3D& c, V3D* point,
                           float extraRadius) {
    // The extra radius only widens the test; the reported point still lies on the triangle.
    float r = radius + extraRadius;
    V3D n;
    n = V3DCross(&n, b - a, c - a)->Normalized();
    float s = V3DDot(n, centre) - V3DDot(n, a);
    // Squares are compared so that the centre may lie on either side of the plane.
    if (s * s > r * r)
        return false;
    V3D projected = centre - s * n;
    if (PointInTriangle(projected, a, b, c)) {
        if (point)
            *point = projected;
        return true;
    }
    V3D best;
    float bestSq = PointToSegmentDistanceSq(a, b, centre, &best);
    // Edge ab has already seeded the best distance; these are the other two.
    const V3D* ends[2][2] = {{&b, &c}, {&c, &a}};
    for (auto& e : ends) {
        V3D q;
        float dsq = PointToSegmentDistanceSq(*e[0], *e[1], centre, &q);
        // Ties go to the later edge.
        if (dsq <= bestSq) {
            bestSq = dsq;
            best = q;
        }
    }
    if (bestSq < r * r) {
        if (point)
            *point = best;
        return true;
    }
    return false;
}

// Clamping the centre to the box gives the box's nearest point. Mere touching is no overlap: a
// distance of 2 with radius 2 returns false.
bool SphereBoxOverlap(const V3D& centre, float radius, const V3D& boxMin, const V3D& boxMax) {
    V3D clamped;
    V3DMin(&clamped, *V3DMax(&clamped, centre, boxMin), boxMax);
    return (centre - clamped).Length() < radius;
}

// Takes a box centred on the origin and tests its two corners farthest against and along the
// normal; the plane cuts the box when they lie on different sides or touch it. Only signs matter,
// so the normal need not be unit length. With normal (0,0,1), d = -2 and half sizes 1, the far
// corner gives -1, hence false.
bool PlaneBoxOverlap(const V3D& normal, float d, const V3D& halfSizes) {
    V3D vmin, vmax;
    for (int q = 0; q < 3; ++q) {
        if (normal[q] > 0.0f) {
            vmin[q] = -halfSizes[q];
            vmax[q] = halfSizes[q];
        } else {
            vmin[q] = halfSizes[q];
            vmax[q] = -halfSizes[q];
        }
    }
    return V3DDot(normal, vmin) + d <= 0.0f && V3DDot(normal, vmax) + d >= 0.0f;
}

// Separating-axis test in the box's own frame: one axis on which the projections of triangle and
// box lie apart proves that they do not meet.
bool TriangleBoxOverlap(const V3D& boxCentre, const V3D& boxHalfSizes, const V3D triangle[3]) {
    const V3D v[3] = {triangle[0] - boxCentre, triangle[1] - boxCentre, triangle[2] - boxCentre};
    const V3D e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    const V3D& h = boxHalfSizes;

    // The nine axes box-axis × edge.
    for (int i = 0; i < 3; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            V3D unit;
            unit[axis] = 1.0f;
            V3D dir;
            V3DCross(&dir, unit, e[i]);
            float p0 = V3DDot(dir, v[0]), p1 = V3DDot(dir, v[1]), p2 = V3DDot(dir, v[2]);
            float lo = std::fmin(p0, std::fmin(p1, p2));
            float hi = std::fmax(p0, std::fmax(p1, p2));
            // Half the box's extent along dir. An edge parallel to the box axis makes dir zero, so
            // all values are 0 and the axis separates nothing.
            float rad = h.x * std::fabs(dir.x) + h.y * std::fabs(dir.y) + h.z * std::fabs(dir.z);
            if (lo > rad || hi < -rad)
                return false;
        }
    }
    // The three box axes.
    for (int q = 0; q < 3; ++q) {
        float lo = std::fmin(v[0][q], std::fmin(v[1][q], v[2][q]));
        float hi = std::fmax(v[0][q], std::fmax(v[1][q], v[2][q]));
        if (lo > h[q] || hi < -h[q])
            return false;
    }
    // The triangle's plane.
    V3D normal;
    V3DCross(&normal, e[0], e[1]);
    return PlaneBoxOverlap(normal, -V3DDot(normal, v[0]), h);
}

// Returns the real roots in ascending order; a linear equation gives its one root twice. On false
// the outputs stay untouched. For 1, -3, 2 the discriminant is 1 and the roots are 1 and 2.
bool SolveQuadratic(float a, float b, float c, float* r1, float* r2) {
    if (a == 0.0f) {
        if (b == 0.0f)
            return false;
        *r1 = *r2 = -c / b;
        return true;
    }
    // Double precision limits the loss when the two products nearly cancel.
    double disc = double(b) * b - 4.0 * double(a) * c;
    if (disc < 0.0)
        return false;
    double root = std::sqrt(disc);
    float x1 = static_cast<float>((root - b) / (2.0 * a));
    float x2 = static_cast<float>((-b - root) / (2.0 * a));
    *r1 = x1 < x2 ? x1 : x2;
    *r2 = x1 < x2 ? x2 : x1;
    return true;
}

bool BallisticAngles(float speed, float gravity, float distance, float height, float* low, float* high) {
    *low = *high = 0.0f;
    double gd = double(gravity) * distance;
    if (gd == 0.0)
        return false;
    double v2 = double(speed) * speed;
    // The unknown is t, the tangent of the launch angle, in t² + bt + c = 0 from the drag-free
    // trajectory. Speed, gravity and distance 10 with height 0 give b = -2 and c = 1, so both
    // angles are atan(1), or 45 degrees in radians. A target out of reach has no real root and
    // leaves both angles 0.
    float b = static_cast<float>(-2.0 * v2 / gd);
    float c = static_cast<float>(1.0 + 2.0 * v2 * height / (gd * distance));
    float t1, t2;
    if (!SolveQuadratic(1.0f, b, c, &t1, &t2))
        return false;
    *low = std::atan(t1);
    *high = std::atan(t2);
    return true;
}

void ElasticCollision(const V3D& normal, float mass1, float mass2, V3D* velocity1, V3D* velocity2) {
    float total = mass1 + mass2;
    if (total == 0.0f)
        return;
    float o = V3DDot(normal, *velocity1);
    float m = V3DDot(normal, *velocity2);
    // The change of speed along the normal, which must be unit length; motion across it is kept.
    // Equal masses swap their speeds: 4 and 0 give k1 = -4 and k2 = 4.
    float k1 = (mass1 * o + mass2 * (2.0f * m - o)) / total - o;
    float k2 = (mass1 * (2.0f * o - m) + mass2 * m) / total - m;
    velocity1->Add(k1 * normal);
    velocity2->Add(k2 * normal);
}

V3D* V3DBezierQuadratic(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, float t) {
    float u = 1.0f - t;
    *out = (u * u) * p0 + (2.0f * t * u) * p1 + (t * t) * p2;
    return out;
}

V3D* V3DBezierCubicPoints(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t) {
    float u = 1.0f - t;
    *out = (u * u * u) * p0 + (3.0f * t * u) * (u * p1 + t * p2) + (t * t * t) * p3;
    return out;
}

// Fades from the line p0-p1 to the line p2-p3 with a weight whose slope is zero at both ends, so
// the curve leaves p0 along the first line and reaches p3 along the second. At t = 0.25 the weight
// is 0.15625.
V3D* V3DSmoothBlend(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t) {
    float s = t * t * (3.0f - 2.0f * t);
    *out = (1.0f - s) * (p0 + t * (p1 - p0)) + s * (p2 + t * (p3 - p2));
    return out;
}

// The derivative of V3DSmoothBlend by t, by the product rule and not normalised; at t = 0 it is p1
// - p0. Both functions must keep the same weight formula.
V3D* V3DSmoothBlendTangent(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t) {
    float s = t * t * (3.0f - 2.0f * t);
    float ds = 6.0f * t * (1.0f - t);
    V3D l0 = p0 + t * (p1 - p0), l1 = p2 + t * (p3 - p2);
    *out = ds * (l1 - l0) + (1.0f - s) * (p1 - p0) + s * (p3 - p2);
    return out;
}

bool SphereTouchesTriangle(const V3D& centre, float radius, const V3D triangle[3]) {
    V3D n;
    V3DCross(&n, triangle[1] - triangle[0], triangle[2] - triangle[0]);
    const float rr = radius * radius;
    // A triangle without area has no normal, so it is tested by its edges alone.
    if (n.LengthSq() > 0.0f) {
        n = n.Normalized();
        const float d = V3DDot(n, centre - triangle[0]);
        if (d * d <= rr && PointInTriangle(centre - n * d, triangle[0], triangle[1], triangle[2]))
            return true;
    }
    for (int i = 0; i < 3; ++i)
        if (PointToSegmentDistanceSq(triangle[i], triangle[(i + 1) % 3], centre, nullptr) <= rr)
            return true;
    return false;
}
