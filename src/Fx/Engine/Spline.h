// The curves and small geometric helpers the effect types share: a
// Kochanek-Bartels chain of cubic segments sampled by one parameter, the
// cubic Bezier point, triangle normals and areas, a convex outline, the plane
// distance, a range fraction and random directions.
#pragma once

#include "Global/Math/Vector.h"

class CSpline {
public:
    // The coefficients of c0 + c1 u + c2 u^2 + c3 u^3 once built; the points
    // and tangents of the segment while building.
    struct Segment {
        V3D c[4];
    };

    CSpline() = default;
    ~CSpline();
    CSpline(const CSpline&) = delete;
    CSpline& operator=(const CSpline&) = delete;

    // Frees any earlier array; the records' contents are undefined until a build.
    void Reserve(int count);
    // Fills the first n records (at most the reserved count); allocates nothing.
    void Build(const V3D* points, int n, bool closed, float tension, float bias, float continuity);
    void SetTimeSpan(float span);
    // The whole chain is swept while s runs from 0 to 4 x the time span, then
    // wraps. Without records the origin; a negative s counts as 0.
    V3D Evaluate(float s) const;

    int GetCount() const { return m_count; }
    // The built records (null before the first Reserve), for callers that
    // sample the same parameters every frame and keep where each one falls.
    const Segment* GetSegments() const { return m_segments; }
    float GetLength() const { return m_length; }
    float GetTimeSpan() const { return m_timeSpan; }

private:
    Segment* m_segments = nullptr;
    int m_count = 0;
    float m_length = 0;
    float m_timeSpan = 5.0f;
};

V3D BezierCubicPoint(const V3D& p0, const V3D& p1, const V3D& p2, const V3D& p3, float t);
// n = (q - p) x (r - p): unit normal (zero for a degenerate triangle), area
// |n| / 2, side +1 when the normal's component sum is not negative.
void TriangleNormalArea(V3D p, V3D q, V3D r, V3D* normal, float* area, int* side);
// Gift-wrapping outline of n points (1..256; else 0): the outline's indices
// in order; optionally its area and a midpoint.
int ConvexOutline(const V3D* points, int n, int* indices, float* area, V3D* midpoint);
float PlaneDistance(const float origin[3], const float normal[3], const float point[3]);
// True when low <= v <= high; the fraction clamped to 0..1 (1 when low >= high).
bool RangeFraction(float v, float low, float high, float* fraction);
V3D RandomRotatedVector();
void FillRandomDirectionTable(V3D table[64]);
const V3D& PickRandomDirection();

extern V3D RandomDirectionTable[64];
