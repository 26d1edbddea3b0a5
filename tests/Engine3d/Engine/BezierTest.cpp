// Bezier curves: weighting, the Bernstein sum for any count, and the smoothed
// polyline point near its ends.
#include "Engine3d/Engine/Bezier.h"
#include "SceneKit.h"

#include <vector>

namespace {

// De Casteljau's construction, in double precision, as the reference curve.
V3D Casteljau(std::vector<V3D> p, double t) {
    std::vector<double> x, y, z;
    for (const V3D& v : p) {
        x.push_back(v.x), y.push_back(v.y), z.push_back(v.z);
    }
    // Each pass replaces n points by n - 1 blends of neighbours, until slot 0 holds the point on
    // the curve.
    for (size_t n = p.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i) {
            // Overwriting in place works because i rises: entry i + 1 still holds its value from
            // the previous pass when it is read.
            x[i] += (x[i + 1] - x[i]) * t;
            y[i] += (y[i + 1] - y[i]) * t;
            z[i] += (z[i + 1] - z[i]) * t;
        }
    return V3D(float(x[0]), float(y[0]), float(z[0]));
}

V3D Curve(const std::vector<V3D>& p, float t) {
    // BezierEvaluate expects weighted points, so the curve always goes through BezierPrepare
    // first, into a separate array.
    std::vector<V3D> w(p.size());
    BezierPrepare(int(p.size()), p.data(), w.data());
    V3D out(99, 99, 99);
    BezierEvaluate(int(p.size()), w.data(), &out, t);
    return out;
}

TEST(Bezier, AnyCountMatchesTheReferenceCurve) {
    EXPECT_V3D_NEAR(Curve({V3D(1, 2, 3)}, 0.7f), V3D(1, 2, 3), 0.0f);
    const V3D a(0, 0, 0), b(4, 8, 0), c(8, 0, 4);
    EXPECT_V3D_NEAR(Curve({a, b, c}, 0.5f), 0.25f * a + 0.5f * b + 0.25f * c, 1e-6f);
    // More points than the particle curves' old fixed buffer of eight.
    std::vector<V3D> many;
    for (int i = 0; i < 13; ++i)
        many.push_back(V3D(float(i), float((i * 7) % 5), float(i * i) * 0.1f));
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_V3D_NEAR(Curve(many, t), Casteljau(many, t), 1e-3f);

    std::vector<V3D> w(3);
    BezierPrepare(3, std::vector<V3D>{a, b, c}.data(), w.data());
    // The middle one of three points has the binomial weight 2.
    EXPECT_V3D_NEAR(w[1], 2.0f * b, 0.0f);
    V3D untouched(5, 5, 5);
    // A count of 0 must leave the output as it was.
    BezierEvaluate(0, w.data(), &untouched, 0.5f);
    BezierWindowEvaluate(0, w.data(), &untouched, 0.5f);
    EXPECT_V3D_NEAR(untouched, V3D(5, 5, 5), 0.0f);
}

TEST(Bezier, WindowEvaluateUsesSevenClampedNeighbours) {
    std::vector<V3D> line;
    for (int i = 0; i < 10; ++i)
        line.push_back(V3D(float(i), float(i % 2), 0));
    // t picks the centre point and what is left over moves u. For t = 0.55 of ten points the
    // centre is 5, so points 2..8 are used, and the remaining 0.5 gives u = 0.5 / 7 + 3 / 7 = 0.5.
    // Near the ends the first or last point is repeated to keep seven.
    struct Case {
        float t;
        std::vector<int> idx;
        float u;
    } cases[] = {
        {0.0f, {0, 0, 0, 0, 1, 2, 3}, 0.42857146f},
        {1.0f, {6, 7, 8, 9, 9, 9, 9}, (1.0f - 0.9f) * 10 * 0.14285715f + 0.42857146f},
        {0.55f, {2, 3, 4, 5, 6, 7, 8}, (0.55f - 5 * 0.1f) * 10 * 0.14285715f + 0.42857146f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        std::vector<V3D> local;
        for (int i : c.idx)
            local.push_back(line[size_t(i)]);
        V3D out;
        BezierWindowEvaluate(10, line.data(), &out, c.t);
        EXPECT_V3D_NEAR(out, Curve(local, c.u), 1e-5f);
    }
}

} // namespace
