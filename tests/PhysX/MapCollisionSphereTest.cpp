// Sphere and box queries against the map collision: contacts and push-outs,
// the horizontal variant, the moving sphere, and the box overlap.
#include "MapCollisionQueryKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares each component with a margin of 1e-4; the text in what tells the cases of a table apart
// when one fails.
void ExpectNear(const V3D& got, const V3D& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// One triangle with corners (0,0,0), (0,0,10), (10,0,0), facing up.
const std::vector<Tri> kSmall = {Tri{V3D(0, 0, 0), V3D(0, 0, 10), V3D(10, 0, 0)}};

TEST_F(MapQueryFixture, SphereContactPushesOutOfTheNearestTriangle) {
    sCollisionMesh* m = Add(Floor(0, 0, 100, 100, 0));
    V3D pos, contact, normal;
    const float eps = CollisionEpsilon();
    // Exactly r away is no contact.
    EXPECT_FALSE(s.SphereContact(V3D(5, 1, 5), V3D(5, 1, 5), 1.0f, &pos, &contact, &normal));
    ASSERT_TRUE(s.SphereContact(V3D(5, 1, 5), V3D(5, 1, 5), 2.0f, &pos, &contact, &normal));
    ExpectNear(contact, V3D(5, 0, 5), "contact");
    ExpectNear(normal, V3D(0, 1, 0), "normal");
    // A sphere of radius 2 whose centre is 1 above the floor is 1 too deep. It is lifted by that
    // depth plus eps, to 2 + eps, because a centre left exactly r away would sit right on the
    // limit.
    ExpectNear(pos, V3D(5, 1 + (2 - 1 + eps), 5), "push-out");
    // The point (5, 5) lies in the half of the floor where x + z is at most 100, which is triangle
    // 0.
    EXPECT_TRUE(m->triangles[0].flags & COLTRI_NEAREST);
    // The centre on the surface: no direction, the position stays.
    ASSERT_TRUE(s.SphereContact(V3D(5, 0, 5), V3D(5, 0, 5), 1.0f, &pos, &contact, &normal));
    ExpectNear(pos, V3D(5, 0, 5), "centre on the face");
    ExpectNear(normal, V3D(0, 0, 0), "zero normal");
    // With no outs the first contact answers.
    EXPECT_TRUE(s.SphereContact(V3D(5, 1, 5), V3D(5, 0.5f, 5), 1.0f, nullptr, nullptr, nullptr));
    // The start is exactly r from the floor in both calls, which is no contact, so the second
    // point decides: 0.5 above touches, 2.5 above does not.
    EXPECT_FALSE(s.SphereContact(V3D(5, 1, 5), V3D(5, 2.5f, 5), 1.0f, nullptr, nullptr, nullptr));
}

TEST_F(MapQueryFixture, SphereContactOnAnEdge) {
    Add(kSmall);
    V3D pos, contact, normal;
    // The distance counts to the edge, not to the plane: (-0.6, 0.6) is about 0.85 from the edge x
    // = 0 and touches, while (-0.8, 0.8) is about 1.13 away and misses although it is only 0.8
    // above the plane.
    ASSERT_TRUE(s.SphereContact(V3D(-0.6f, 0.6f, 5), V3D(-0.6f, 0.6f, 5), 1.0f, &pos, &contact, &normal));
    ExpectNear(contact, V3D(0, 0, 5), "edge point");
    EXPECT_NEAR(normal.x, -normal.y, 1e-5f);
    EXPECT_FALSE(s.SphereContact(V3D(-0.8f, 0.8f, 5), V3D(-0.8f, 0.8f, 5), 1.0f, &pos, &contact, &normal));
}

TEST_F(MapQueryFixture, HorizontalContactPrefersWallsAndLeavesFloorsAlone) {
    Add(Floor(0, 0, 100, 100, 0));
    V3D pos, contact, normal;
    const V3D a(15, 0.5f, 5), b(19.5f, 0.5f, 5);
    // The floor is 0.5 below the centre and within the radius, so the query reports a contact, but
    // it gives back the start instead of lifting the sphere.
    ASSERT_TRUE(s.SphereContact2D(a, b, 1.0f, &pos, &contact, &normal));
    ExpectNear(pos, a, "floor only: back to the start");

    // A wall at x 20 facing -x.
    Add({Tri{V3D(20, -10, 0), V3D(20, -10, 100), V3D(20, 10, 0)}});
    ASSERT_TRUE(s.SphereContact2D(a, b, 1.0f, &pos, &contact, &normal));
    // The end point is 0.5 from the wall, so the sphere of radius 1 goes back by the missing 0.5
    // and a quarter of eps, where SphereContact adds a whole eps. The height stays at 0.5 although
    // the floor is still within reach.
    const float k = 1.0f - 0.5f + 0.25f * CollisionEpsilon();
    ExpectNear(pos, V3D(19.5f - k, 0.5f, 5), "pushed off the wall");
    ExpectNear(normal, V3D(-1, 0, 0), "wall normal");
    ExpectNear(contact, V3D(20, 0.5f, 5), "wall contact");
}

TEST_F(MapQueryFixture, SweepSphereCases) {
    Add(Floor(0, 0, 100, 100, 0));
    Add({Tri{V3D(0, 20, 0), V3D(0, 20, 10), V3D(10, 20, 0)}});
    const float eps = CollisionEpsilon();
    const struct {
        const char* what;
        V3D a, b;
        bool hit;
        // Expected resting centre, compared for hits only. In the sliding case the centre is 0.5
        // above the edge, so it touches at sqrt(1 - 0.25), about 0.866, before x = 0 and stops eps
        // earlier. For the short moves, B at 20.9 is about 1.03 from the edge and at 20.8 about
        // 0.94.
        V3D centre;
    } cases[] = {
        {"touching and moving away", V3D(50, 0.5f, 50), V3D(50, 3, 50), true, V3D(50, 3, 50)},
        {"touching and moving in", V3D(50, 0.5f, 50), V3D(50, -3, 50), true, V3D(50, 0.5f, 50)},
        {"falling onto the floor", V3D(50, 5, 50), V3D(50, -5, 50), true, V3D(50, 1 + eps, 50)},
        {"far above", V3D(50, 5, 50), V3D(60, 8, 50), false, V3D()},
        // Beside the raised triangle's edge x = 0, starting level with it.
        {"short move, B off the edge", V3D(-0.5f, 21, 5), V3D(-0.5f, 20.9f, 5), false, V3D()},
        {"short move, B within r of the edge", V3D(-0.5f, 21, 5), V3D(-0.5f, 20.8f, 5), true, V3D(-0.5f, 21, 5)},
        {"sliding into the edge", V3D(-3, 20.5f, 5), V3D(3, 20.5f, 5), true, V3D(-std::sqrt(0.75f) - eps, 20.5f, 5)},
    };
    for (const auto& c : cases) {
        V3D p1, p2, dir;
        ASSERT_EQ(s.SweepSphere(c.a, c.b, 1.0f, &p1, &p2, &dir), c.hit) << c.what;
        // Leaving out the results must not change the answer.
        EXPECT_EQ(s.SweepSphere(c.a, c.b, 1.0f, nullptr, nullptr, nullptr), c.hit) << c.what;
        if (!c.hit)
            continue;
        ExpectNear(p1, c.centre, c.what);
        ExpectNear(p2, c.centre, c.what);
    }
}

TEST_F(MapQueryFixture, BoxOverlapNeedsTheTriangleNotItsPlane) {
    Add(kSmall);
    const V3D zero(0, 0, 0);
    // The first argument moves the box and the other two are its corners relative to it, so this
    // box spans 1 to 3 on x and z.
    EXPECT_TRUE(s.BoxOverlap(V3D(1, 0, 1), V3D(0, -1, 0), V3D(2, 1, 2)));
    // The box starts at (6, 6), where x + z is 12, past the slanted edge at x + z = 10.
    EXPECT_FALSE(s.BoxOverlap(V3D(6, 0, 6), V3D(0, -1, 0), V3D(3, 1, 3))); // cut by the plane only
    EXPECT_FALSE(s.BoxOverlap(V3D(1, 2, 1), V3D(0, 0, 0), V3D(2, 1, 2)));  // above it
    const int queries = s.queries;
    EXPECT_FALSE(s.BoxOverlap(V3D(-50, 0, 1), V3D(0, -1, 0), V3D(5, 1, 5))); // beside the grid
    // A box beside the grid is turned away before it counts as a query.
    EXPECT_EQ(s.queries, queries);
    EXPECT_FALSE(s.BoxOverlap(zero, V3D(NAN, 0, 0), V3D(1, 1, 1)));
}

} // namespace
