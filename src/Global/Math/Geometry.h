// Boxes, planes, geometric tests, closed-form solvers and curve points.
//
// A plane is (a, b, c, d): the points p with a·p.x + b·p.y + c·p.z + d = 0,
// (a, b, c) being the unit normal. A box is its minimum and maximum corner.
// Out values given as pointers may be null where a function says so; a
// degenerate input (coincident points, zero masses, a zero leading
// coefficient) gives the defined result documented beside the function.
#pragma once

#include "Global/Math/Vector.h"

struct BBox3D {
    V3D min, max;

    void Extend(const BBox3D& other);
    // Nothing when dest is null; copies when copy is true, else extends.
    static void CopyOrExtend(BBox3D* dest, const BBox3D& source, bool copy);
    // Corner 0..7: bit 0 picks max x, bit 1 max y, bit 2 max z; any other index gives the origin.
    V3D GetCorner(int i) const;
    V3D GetMin() const { return min; }
    V3D GetMax() const { return max; }
    // Empty: min at +FLT_MAX, max at -FLT_MAX, so the first point sets both.
    void Reset();
    void AddPoint(const V3D& p);
    // Half the diagonal.
    float GetRadius() const;
};

struct Plane {
    float a, b, c, d;

    Plane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
    Plane(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}

    // False when the points are collinear: (a, b, c) then holds the zero raw normal and d is kept.
    bool FromPoints(const V3D& p0, const V3D& p1, const V3D& p2);
    void SetPoint(const V3D& p);
    float Distance(const V3D& p) const;
    void Set(float pa, float pb, float pc, float pd) {
        a = pa;
        b = pb;
        c = pc;
        d = pd;
    }
    V3D Normal() const { return V3D(a, b, c); }
    V4D AsV4D() const { return V4D(a, b, c, d); }
};

// p is assumed to lie in the triangle's plane; points on an edge count as inside.
bool PointInTriangle(const V3D& p, const V3D& a, const V3D& b, const V3D& c);
// Distance from p to the segment ab; closest may be null.
float PointToSegmentDistance(const V3D& a, const V3D& b, const V3D& p, V3D* closest);
float PointToSegmentDistanceSq(const V3D& a, const V3D& b, const V3D& p, V3D* closest);
// p ≈ a + u·(b − a) + v·(c − a); either out may be null. A degenerate triangle gives 0, 0.
void TriangleBarycentric(const V3D& a, const V3D& b, const V3D& c, const V3D& p, float* u, float* v);
// Contact of a sphere (radius + extraRadius) with triangle abc; point may be null.
bool SphereTriangleContact(const V3D& centre, float radius, const V3D& a, const V3D& b, const V3D& c, V3D* point,
                           float extraRadius = 0.0f);
bool SphereBoxOverlap(const V3D& centre, float radius, const V3D& boxMin, const V3D& boxMax);
// Plane n·p + d = 0 against a box centred at the origin.
bool PlaneBoxOverlap(const V3D& normal, float d, const V3D& halfSizes);
// Separating-axis test of a triangle (three corners) against a box.
bool TriangleBoxOverlap(const V3D& boxCentre, const V3D& boxHalfSizes, const V3D triangle[3]);
// The sphere touches the triangle: its centre lies within the radius of the
// plane with the projected point inside, or an edge lies within the radius.
bool SphereTouchesTriangle(const V3D& centre, float radius, const V3D triangle[3]);

// Real roots of a·x² + b·x + c with r1 ≤ r2. A zero a falls back to the linear
// root (both outs), and false when b is zero too.
bool SolveQuadratic(float a, float b, float c, float* r1, float* r2);
// Launch angles (radians) reaching (distance, height); low is the flatter one.
// False when out of reach or when gravity·distance is 0 (both angles then 0).
bool BallisticAngles(float speed, float gravity, float distance, float height, float* low, float* high);
// Perfectly elastic exchange along the unit normal; nothing when the masses sum to 0.
void ElasticCollision(const V3D& normal, float mass1, float mass2, V3D* velocity1, V3D* velocity2);

V3D* V3DBezierQuadratic(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, float t);
V3D* V3DBezierCubicPoints(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t);
// Smooth-step blend of the lines p0→p1 and p2→p3.
V3D* V3DSmoothBlend(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t);
// Derivative of V3DSmoothBlend with respect to t.
V3D* V3DSmoothBlendTangent(V3D* out, const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t);
