// The particle system's geometric questions: the triangle and segment tests,
// the view-volume answers against a camera looking down +z, and the pool
// report written again by a restart.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "ParticleKit.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticleQueries, PointInTriangleCases) {
    const V3D t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    struct Case {
        V3D p, a, b, c;
        bool inside;
    } cases[] = {
        {t0, t0, t1, t2, true},                    // a corner: every product is zero
        {V3D(0.25f, 0.25f, 0), t0, t1, t2, true},  // interior
        {V3D(0.5f, 0, 0), t0, t1, t2, true},       // on an edge
        {V3D(2, 0, 0), t0, t1, t2, false},         // on the edge's line past its end
        {V3D(1, 1, 0), t0, t1, t2, false},         // outside
        {V3D(0.25f, 0.25f, 1), t0, t1, t2, false}, // off the plane
        {V3D(5, 5, 5), t0, t0, t0, true},          // degenerate triangle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PS::PointInTriangle(c.p, c.a, c.b, c.c), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(PS::PointInTriangleByValue(c.p, c.a, c.b, c.c), c.inside);
    }
}

TEST(ParticleQueries, SegmentAgainstTriangle) {
    const V3D t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    V3D point, normal;
    ASSERT_TRUE(PS::IntersectSegmentTriangle(V3D(0.25f, 0.25f, -1), V3D(0.25f, 0.25f, 3), t0, t1, t2, &point,
                                             &normal));
    EXPECT_NEAR(point.z, 0.0f, 1e-6f);
    EXPECT_NEAR(point.x, 0.25f, 1e-6f);
    EXPECT_EQ(normal, V3D(0, 0, 1));
    // Misses: both ends on one side, through the plane outside, in the plane.
    EXPECT_FALSE(PS::IntersectSegmentTriangle(V3D(0.2f, 0.2f, 1), V3D(0.2f, 0.2f, 2), t0, t1, t2, nullptr, nullptr));
    EXPECT_FALSE(PS::IntersectSegmentTriangle(V3D(3, 3, -1), V3D(3, 3, 1), t0, t1, t2, nullptr, nullptr));
    EXPECT_FALSE(PS::IntersectSegmentTriangle(V3D(0.1f, 0.1f, 0), V3D(0.3f, 0.2f, 0), t0, t1, t2, nullptr, nullptr));
}

TEST(ParticleQueries, ViewVolumeAnswers) {
    M4D projection;
    MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100);
    const sFrustum saved = CurrentFrustum;
    ASSERT_TRUE(BuildFrustum(&CurrentFrustum, M4D(), projection));
    EXPECT_FALSE(CheckLineVisibility(V3D(0, 0, -5), V3D(1, 1, -10))); // behind the camera
    EXPECT_TRUE(CheckLineVisibility(V3D(0, 0, -5), V3D(0, 0, 10)));   // one end inside
    EXPECT_TRUE(CheckSphereVisibility(V3D(0, 0, 10), 1));
    EXPECT_FALSE(CheckSphereVisibility(V3D(0, 0, -10), 1));
    EXPECT_TRUE(CheckSphereVisibility(V3D(0, 0, 0.5f), 1)); // reaches across the near plane
    CurrentFrustum = saved;
    EXPECT_EQ(RadiansToDegrees(V3D(3.14159265f, 0, -1.5707964f)).x, 3.14159265f * 57.29578f);
}

struct ParticleRestart : ptest::ParticleRuntimeTest {};

TEST_F(ParticleRestart, RestartWritesThePoolReportAgain) {
    log.clear();
    PS_PoolInfo();
    const size_t first = log.find("PS: LOG_PoolInfo");
    ASSERT_NE(first, std::string::npos);
    // A live system keeps its pools through the restart.
    ptest::Built b = ptest::MakeSystem("restart", 1, false);
    systems.push_back(b.system);
    const int live = b.emitter->GetLiveCount();
    RestartParticleSystem();
    EXPECT_TRUE(ParticleSystem_IsStarted());
    EXPECT_EQ(b.emitter->GetLiveCount(), live);
    PS_PoolInfo();
    EXPECT_NE(log.find("PS: LOG_PoolInfo", first + 1), std::string::npos);
}

} // namespace
