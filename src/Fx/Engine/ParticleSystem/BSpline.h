// A 3D path read from its own small XML file ("Spline" with "Knot"
// children): a chain of cubic Bezier segments, each from one knot's point
// along its "out" handle and the next knot's "in" handle to the next knot's
// point. The parameter 0..1 is spread evenly over the segments, whatever
// their lengths. A closed curve joins the last knot back to the first.
#pragma once

#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class BSpline : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    struct Knot {
        V3D point, in, out;
    };

    BSpline() = default;
    ~BSpline();
    BSpline(const BSpline&) = delete;
    BSpline& operator=(const BSpline&) = delete;

    // The curve of the file's last "Spline" element; null when it has none,
    // or (with a log line and *failed set) when the file cannot be read or
    // parsed. The caller owns the result.
    static BSpline* ParseFromXML(const char* fileName, bool* failed = nullptr);
    // Builds the segments from the knots in order (replacing any).
    bool Build(const Knot* knots, int count, bool closed);
    // The point at t (clamped to 0..1). Without segments: the first knot's
    // point, or the origin.
    V3D* Evaluate(V3D* out, float t) const;
    int GetSegmentCount() const { return m_segmentCount; }

private:
    // Control points already weighted 1, 3, 3, 1.
    struct Segment {
        V3D w[4];
    };
    Segment* m_segments = nullptr;
    int32_t m_segmentCount = 0;
    V3D m_first;
};
