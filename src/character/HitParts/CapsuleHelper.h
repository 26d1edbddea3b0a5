// cCapsuleHelper: the upright collision capsule of a living entity.
//
// The capsule's axis runs from LoCapsule below the owner's position to
// HiCapsule above it; VRadius is its radius and 0 switches it off. Segment
// and sphere tests against it stand in for the owner's body in the world's
// queries.
#pragma once

#include "Global/Math/Vector.h"

class cCapsuleHelper {
public:
    // Enabled exactly when the radius is not zero.
    void SetVRadius(float radius) { m_radius = radius; }
    float GetVRadius() const { return m_radius; }
    bool IsEnabled() const { return m_radius != 0.0f; }
    float HiCapsule = 0.0f;
    float LoCapsule = 0.0f;

    // Member access for the owner's float lookup ("VRadius", "HiCapsule", "LoCapsule").
    bool AccessFloat(const char* name, double* value, bool set);

    // Segment from start to *end against the capsule at the position: on a hit
    // *end is pulled back to the entry point.
    bool CollideSegment(const V3D& position, const V3D& start, V3D* end) const;
    // The sphere (or the swept sphere from centre to *second) meets the capsule.
    bool TestSphereOverlap(const V3D& position, const V3D& centre, float radius, const V3D* second) const;

private:
    float m_radius = 0.0f;
};

// Squared distance between the segments p0-p1 and q0-q1.
float SegmentSegmentDistanceSq(const V3D& p0, const V3D& p1, const V3D& q0, const V3D& q1);
