/*
 * Turns a list of points into cubic segments and evaluates them by a repeating parameter. Build
 * works out a leaving and an arriving tangent for each point, then solves one cubic between each
 * point and its successor. Evaluate scales its parameter by the segment count and the step, picks
 * a segment from the whole part and feeds the fraction to the cubic. Build replaces the earlier
 * segments and length but leaves the step alone.
 */
#include "character/WalkChar/TcbCurve.h"

#include <cmath>

void TcbCurve::Build(const V3D* points, int count, bool closed, float tension, float continuity, float bias) {
    m_segments.clear();
    m_length = 0.0f;
    if (!points || count <= 0)
        return;
    // The added count keeps the index of the point before the first one positive: with 4 points,
    // -1 becomes 3.
    auto at = [&](int i) -> const V3D& {
        if (closed)
            return points[((i % count) + count) % count];
        return points[i < 0 ? 0 : (i >= count ? count - 1 : i)];
    };
    std::vector<V3D> leaving(static_cast<size_t>(count)), arriving(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // With all three settings zero both tangents are half the way from the previous to the
        // next point: for x values 0, 1, 3 the middle one gets 1.5.
        const V3D d = (1.0f + continuity) * (at(i) - at(i - 1));
        const V3D f = ((1.0f - continuity) * (at(i + 1) - at(i)) - d) * 0.5f;
        leaving[size_t(i)] = (1.0f - tension) * (d + (1.0f + bias) * f);
        arriving[size_t(i)] = (1.0f - tension) * (d + (1.0f - bias) * f);
    }
    m_segments.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const V3D p0 = at(i), p1 = at(i + 1);
        // Adds straight chords, so the length is at most that of the curve's own path between the
        // points.
        m_length += (p1 - p0).Length();
        const V3D t0 = leaving[size_t(i)];
        // The tangent arriving at a point ends the segment before it; point 0's ends the last one.
        const V3D t1 = arriving[size_t((i + 1) % count)];
        sSegment& s = m_segments[size_t(i)];
        s.a = p0;
        s.b = t0;
        // These two make the cubic reach p1 with tangent t1 at u = 1.
        s.c = 3.0f * (p1 - p0) - 2.0f * t0 - t1;
        s.d = 2.0f * (p0 - p1) + t0 + t1;
    }
}

void TcbCurve::SetStep(float step) {
    m_step = step < 0.25f ? 0.25f : step;
}

V3D TcbCurve::Evaluate(float t) const {
    if (m_segments.empty())
        return V3D(0.0f, 0.0f, 0.0f);
    const int n = int(m_segments.size());
    // Four segments, step 1 and t 2.5 give k 2.5: segment 2 at u 0.5.
    const float k = (float(n) / m_step) * t * 0.25f;
    const float whole = std::floor(k);
    const float u = k - whole;
    int index = int(std::fmod(double(whole), double(n)));
    // fmod keeps the sign, so k -0.25 gives whole -1 and u 0.75, and the index becomes the last
    // segment.
    if (index < 0)
        index += n;
    const sSegment& s = m_segments[size_t(index)];
    return s.a + u * (s.b + u * (s.c + u * s.d));
}
