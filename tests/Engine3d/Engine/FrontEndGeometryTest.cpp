// Projections through the current camera, the picking ray, boxes, the
// sector visibility set and wildcard names.
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/Sector.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Holds one camera at (1, 2, 3) with a 90 degree view (1.5707964 rad) and aspect 1 on a 640x480
// virtual screen, so a local point with x / z = 1 lies half a screen width from the centre. Tests
// give points in the camera's own frame and World moves them out, which keeps the expected pixels
// independent of where the camera stands.
struct CameraFixture : ::testing::Test {
    M4D camera;
    void SetUp() override { Place(0.0f); }
    // The rotation fills the whole matrix, so the translation has to be set after it. The view is
    // the inverse of this placement, and calling Place again replaces the current camera.
    void Place(float turn) {
        SetVirtualScreenSize(640, 480);
        MatrixRotationY(&camera, turn);
        camera.SetTranslation(V3D(1, 2, 3));
        M4D view, projection;
        ASSERT_TRUE(SUCCEEDED(MatrixInverseAffine(&view, camera)));
        MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
        SetCameraMatrices(view, projection);
    }
    // A point in the camera's own frame, placed in the world.
    V3D World(float x, float y, float z) const {
        V3D out;
        TransformCoordProjective(&out, V3D(x, y, z), camera);
        return out;
    }
};

TEST_F(CameraFixture, PointsBehindAndBesideTheCameraGoToTheBorder) {
    struct Case {
        V3D local;
        bool result, clampedResult;
        float x, y;
    };
    // The two projections disagree only on the point straight behind: the plain one rejects it,
    // the clamped one accepts it, and both put it on the border.
    const Case cases[] = {
        {{0, 0, -5}, false, true, 320, 0},      // straight behind on the axis
        {{100, 0, -1}, false, false, 640, 240}, // far right and behind: the right edge
        {{0, 0, 10}, true, true, 320, 240},     // straight ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.x);
        ScreenPoint s, t;
        float depth = -1;
        EXPECT_EQ(ProjectToScreen(World(c.local.x, c.local.y, c.local.z), &s, &depth, false), c.result);
        EXPECT_NEAR(s.x, c.x, 1e-3f);
        EXPECT_NEAR(s.y, c.y, 1e-3f);
        EXPECT_EQ(ProjectToScreenClamped(World(c.local.x, c.local.y, c.local.z), &t, nullptr), c.clampedResult);
        if (c.result) {
            // Depth is the reciprocal of the distance along the view axis: z = 10 gives 0.1.
            EXPECT_NEAR(depth, 1.0f / c.local.z, 1e-5f);
        }
    }
    ScreenPoint s;
    // The loop checks only what the clamped call returns; its position is checked here.
    ProjectToScreenClamped(World(0, 0, -5), &s, nullptr);
    EXPECT_NEAR(s.x, 320, 1e-3f);
    EXPECT_NEAR(s.y, 0, 1e-3f);
    // On the camera plane there is no position: the centre, never infinities.
    ProjectToScreenUnclipped(World(3, 1, 0), &s);
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_NEAR(s.x, 320, 1e-3f);
    EXPECT_NEAR(s.y, 240, 1e-3f);
}

TEST_F(CameraFixture, TheCentreRayRunsAlongTheCameraAxis) {
    // With a turned camera the expected direction differs from the world's z axis, so a ray left
    // in camera space would fail.
    Place(0.5f);
    V3D origin, direction;
    ScreenToWorldRay(320, 240, &origin, &direction);
    EXPECT_NEAR(origin.x, 1, 1e-5f);
    // The ray starts at the eye. A start on the near plane, 1 unit ahead, would give a z of about
    // 3.88.
    EXPECT_NEAR(origin.z, 3, 1e-5f);
    EXPECT_NEAR(direction.x, camera.m[8], 1e-5f);
    EXPECT_NEAR(direction.y, camera.m[9], 1e-5f);
    EXPECT_NEAR(direction.z, camera.m[10], 1e-5f);
    // The top-left corner's ray projects back onto the corner.
    ScreenToWorldRay(0, 0, &origin, &direction);
    // Every point on the ray in front of the camera shares one pixel, so the distance of 10 is
    // arbitrary.
    V3D p(origin.x + direction.x * 10, origin.y + direction.y * 10, origin.z + direction.z * 10);
    ScreenPoint s;
    ProjectToScreen(p, &s, nullptr, false);
    EXPECT_NEAR(s.x, 0, 1e-2f);
    EXPECT_NEAR(s.y, 0, 1e-2f);
}

TEST(Box3D, TouchingBoxesOverlapAndDisjointIntersectionsTurnOver) {
    CBox3D a, b;
    a.Set(V3D(0, 0, 0), V3D(1, 1, 1));
    b.Set(V3D(1, 0, 0), V3D(2, 1, 1)); // shares the face x = 1
    EXPECT_TRUE(CBox3D::Overlaps(a, b));
    b.Set(V3D(1.001f, 0, 0), V3D(2, 1, 1));
    EXPECT_FALSE(CBox3D::Overlaps(a, b));
    b.Set(V3D(3, 0, 0), V3D(4, 1, 1));
    // Intersect changes its box in place, so it works on a copy and a stays usable for the merge.
    CBox3D i = a;
    i.Intersect(b);
    // [0, 1] against [3, 4] gives min 3 and max 1; min above max is how an empty intersection
    // shows.
    EXPECT_GT(i.min.x, i.max.x);
    a.Merge(b);
    EXPECT_EQ(a.max.x, 4);
    EXPECT_EQ(a.GetCenter().x, 2);
    // After the merge a reaches from x = 0 to 4, so a sphere of radius 1 at x = 5 just touches it
    // and one at 5.01 does not.
    EXPECT_TRUE(CBox3D::TouchesSphere(V3D(5, 0.5f, 0.5f), 1.0f, a)); // bounds inclusive
    EXPECT_FALSE(CBox3D::TouchesSphere(V3D(5.01f, 0.5f, 0.5f), 1.0f, a));
}

TEST(SectorVisibility, SetAllFalseStillFillsEveryEntry) {
    CSectorVisibility v;
    v.SetAll(true);
    EXPECT_EQ(v.Count(), 128);
    // Hiding all sectors still writes each entry's index and a box from -1 to 1, and VisibleItem
    // stays the identity list, although Count is 0.
    v.SetAll(false);
    EXPECT_EQ(v.Count(), 0);
    EXPECT_FALSE(v.IsVisible(5));
    EXPECT_EQ(v.Entry(127).index, 127);
    EXPECT_EQ(v.Entry(127).box.min.x, -1);
    EXPECT_EQ(v.Entry(127).box.max.z, 1);
    EXPECT_EQ(v.VisibleItem(42), 42);
    v.Clear();
    EXPECT_EQ(v.startSector, -1);
}

TEST(SectorRecord, ASecondReleaseIsHarmless) {
    CSector s;
    s.Release();
    s.Release();
    EXPECT_EQ(s.node, nullptr);
    EXPECT_EQ(s.portalCount, 0);
    EXPECT_EQ(s.index, -1);
}

TEST(Names, WildcardsWithAndWithoutCase) {
    // The last argument set to true ignores letter case; a null pattern matches nothing.
    EXPECT_TRUE(MatchWildcard("lev*", "Levels", true));
    EXPECT_FALSE(MatchWildcard("lev*", "Levels", false));
    EXPECT_FALSE(MatchWildcard(nullptr, "x", true));
}

} // namespace
