// TcbCurve: a tension-continuity-bias (Kochanek-Bartels) curve through
// points, one cubic segment per point, kept in power form. An open curve
// repeats its end points as neighbours, so its last segment is a single
// point; a closed curve wraps around.
#pragma once

#include "Global/Math/Vector.h"

#include <vector>

class TcbCurve {
public:
    void Build(const V3D* points, int count, bool closed, float tension, float continuity, float bias);
    // Steps below 0.25 are raised to 0.25.
    void SetStep(float step);
    float GetStep() const { return m_step; }
    // (0, 0, 0) without segments; t runs over count - 1 segments when the step is 1 / (count - 1).
    V3D Evaluate(float t) const;
    float GetLength() const { return m_length; }
    int GetSegmentCount() const { return int(m_segments.size()); }

private:
    struct sSegment {
        V3D a, b, c, d; // a + b u + c u² + d u³
    };
    std::vector<sSegment> m_segments;
    float m_step = 5.0f;
    float m_length = 0.0f;
};
