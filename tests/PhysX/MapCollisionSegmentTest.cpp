// Segment queries against the map collision: the cell walks, the line tests
// and the visibility rays with their hit caches, on small hand-made meshes.
#include "MapCollisionQueryKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MapCollisionCellWalk, CellOfPointAndStepsFollowTheGridRules) {
    CQuadGrid g;
    g.minimum = V3D(128, 0, 128);
    g.cellSizeX = g.cellSizeZ = 64;
    const struct {
        float x;
        int column;
    } cells[] = {{128, 0}, {191.9f, 0}, {192, 1}, {127, -1}};
    for (const auto& c : cells) {
        int column = 99, row = 99;
        g.CellOfPoint(c.x, 130, &column, &row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, 0);
    }

    // Start and end in one cell: no step, fraction 1 (2 for the fast walk).
    int column = 0, row = 0;
    float t = -1;
    EXPECT_FALSE(g.StepCell(&column, &row, V3D(130, 0, 130), V3D(150, 0, 160), &t));
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    sGridSegment seg;
    seg.Prepare(V3D(130, 0, 130), V3D(150, 0, 160));
    EXPECT_FALSE(g.StepCellFast(seg, &column, &row, &t));
    EXPECT_EQ(t, 2.0f);

    // From the middle of a cell of 10 towards a point 30 further along +x.
    CQuadGrid ten;
    ten.cellSizeX = ten.cellSizeZ = 10;
    column = row = 0;
    EXPECT_TRUE(ten.StepCell(&column, &row, V3D(5, 0, 5), V3D(35, 0, 5), &t));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    EXPECT_FLOAT_EQ(t, 1.0f / 6.0f);

    // Leaving exactly through a corner steps the column, in both walks.
    column = row = 0;
    EXPECT_TRUE(ten.StepCell(&column, &row, V3D(5, 0, 5), V3D(15, 0, 15), &t));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    column = row = 0;
    seg.Prepare(V3D(5, 0, 5), V3D(15, 0, 15));
    EXPECT_TRUE(ten.StepCellFast(seg, &column, &row, &t));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // Going the other way steps down.
    column = row = 0;
    EXPECT_TRUE(ten.StepCell(&column, &row, V3D(5, 0, 5), V3D(5, 0, -20), &t));
    EXPECT_EQ(row, -1);
}

TEST(MapCollisionCellWalk, SameSideTestWithAndWithoutTheZeroVectorRule) {
    const V3D a(0, 0, 0), b(10, 0, 0), c(0, 0, 10);
    for (const V3D& p : {a, b, c, V3D(5, 0, 0), V3D(5, 0, 5), V3D(0, 0, 5), V3D(2, 0, 2)}) {
        EXPECT_TRUE(PointInTriangleSameSide(p, a, b, c, false)) << p.x << "," << p.z;
        EXPECT_TRUE(PointInTriangleSameSide(p, a, b, c)) << p.x << "," << p.z;
    }
    EXPECT_FALSE(PointInTriangleSameSide(V3D(5.1f, 0, 5.1f), a, b, c, false));
    // On the line through a and b beyond b: the first product is zero, so
    // only the rule of the line tests turns it away.
    EXPECT_TRUE(PointInTriangleSameSide(V3D(20, 0, 0), a, b, c, false));
    EXPECT_FALSE(PointInTriangleSameSide(V3D(20, 0, 0), a, b, c));
}

TEST_F(MapQueryFixture, EdgeCasesOfThePlaneTest) {
    Add(Floor(0, 0, 100, 100, 0));
    const struct {
        const char* what;
        V3D a, b;
        float tolerance;
        bool lineHit, checkHit;
    } cases[] = {
        {"zero length on the floor", V3D(5, 0, 5), V3D(5, 0, 5), 0, false, false},
        {"in the plane", V3D(5, 0, 5), V3D(45, 0, 7), 0, false, false},
        {"down onto the plane", V3D(5, 3, 5), V3D(5, 0, 5), 0, false, false},
        {"up onto the plane", V3D(5, -3, 5), V3D(5, 0, 5), 0, true, true},
        {"down through", V3D(5, 3, 5), V3D(25, -3, 35), 0, true, true},
        {"out 0.3 behind, tolerance 0.5", V3D(5, -0.3f, 5), V3D(5, 3, 5), 0.5f, true, false},
        {"out 0.7 behind, tolerance 0.5", V3D(5, -0.7f, 5), V3D(5, 3, 5), 0.5f, true, true},
        {"above only", V3D(5, 3, 5), V3D(95, 1, 95), 0, false, false},
        {"not finite", V3D(std::numeric_limits<float>::quiet_NaN(), 3, 5), V3D(5, -3, 5), 0, false, false},
        {"infinite end", V3D(5, 3, 5), V3D(5, -std::numeric_limits<float>::infinity(), 5), 0, false, false},
    };
    for (const auto& c : cases) {
        sSegmentHitCache cache;
        V3D hit;
        EXPECT_EQ(s.LineTest(c.a, c.b, &hit, nullptr, 0), c.lineHit) << c.what;
        EXPECT_EQ(s.LineTest(c.a, c.b, nullptr, nullptr, 0), c.lineHit) << c.what;
        EXPECT_EQ(s.CheckSegment(c.a, c.b, &hit, c.tolerance, &cache, 0), c.checkHit) << c.what;
        if (c.checkHit) {
            EXPECT_NEAR(hit.y, 0.0f, 1e-4f) << c.what;
        }
        sSegmentHitCache fresh;
        EXPECT_EQ(s.CheckSegment(c.a, c.b, nullptr, c.tolerance, &fresh, 0), c.checkHit) << c.what;
    }
}

TEST_F(MapQueryFixture, NearestHitAcrossCellsAndLayers) {
    Add(Floor(0, 0, 100, 100, 0));
    Add(Floor(30, 0, 50, 100, 10));
    // A long shallow ray: it crosses y 10 at x 34, over the upper floor.
    const V3D a(2, 20, 3), b(98, -10, 97);
    V3D line, check;
    sSegmentHitCache cache;
    ASSERT_TRUE(s.LineTest(a, b, &line, nullptr, 0));
    ASSERT_TRUE(s.CheckSegment(a, b, &check, 0, &cache, 0));
    EXPECT_NEAR(line.y, 10.0f, 1e-3f);
    EXPECT_NEAR(check.y, 10.0f, 1e-3f);
    EXPECT_NEAR(line.x, check.x, 1e-3f);
    EXPECT_EQ(cache.node->mesh, meshes[1].get());
    // The reverse direction meets the lower floor first.
    ASSERT_TRUE(s.CheckSegment(b, a, &check, 0, &cache, 0));
    EXPECT_NEAR(check.y, 0.0f, 1e-3f);
    EXPECT_EQ(cache.node->mesh, meshes[0].get());

    // A vertical segment stays in its cell and finds the upper floor.
    ASSERT_TRUE(s.CheckSegment(V3D(40, 30, 50), V3D(40, -30, 50), &check, 0, &cache, 0));
    EXPECT_NEAR(check.y, 10.0f, 1e-4f);
    ASSERT_TRUE(s.LineTest(V3D(40, 30, 50), V3D(40, -30, 50), &line, nullptr, 0));
    EXPECT_NEAR(line.y, 10.0f, 1e-4f);
}

TEST_F(MapQueryFixture, TiesKeepTheTriangleMetFirst) {
    sCollisionMesh* first = Add(Floor(0, 0, 100, 100, 0));
    Add(Floor(0, 0, 100, 100, 0));
    sSegmentHitCache cache;
    V3D hit;
    ASSERT_TRUE(s.CheckSegment(V3D(55, 5, 55), V3D(55, -5, 55), &hit, 0, &cache, 0));
    EXPECT_EQ(cache.node->mesh, first);
}

TEST_F(MapQueryFixture, StartOutsideTheGrid) {
    Add(Floor(0, 0, 100, 100, 0));
    const V3D a(-30, 10, 50), b(30, -2, 50);
    sSegmentHitCache cache;
    V3D hit;
    EXPECT_FALSE(s.LineTest(a, b, &hit, nullptr, 0)); // the line tests need a start inside
    ASSERT_TRUE(s.CheckSegment(a, b, &hit, 0, &cache, 0));
    EXPECT_NEAR(hit.x, 20.0f, 1e-3f);
    // A start far away jumps to the grid instead of stepping there.
    EXPECT_FALSE(s.CheckSegment(V3D(-1e30f, 5, 50), V3D(50, 4, 50), nullptr, 0, &cache, 0));
    // Both ends beside the grid.
    EXPECT_FALSE(s.CheckSegment(V3D(-10, 5, 50), V3D(-5, -5, 150), nullptr, 0, &cache, 0));
    CSuelo empty;
    EXPECT_FALSE(empty.CheckSegment(a, b, &hit, 0, &cache, 0));
    EXPECT_FALSE(empty.LineTest(a, b, &hit, nullptr, 0));
}

TEST_F(MapQueryFixture, FlagsChooseWhatEachQueryHits) {
    const struct {
        const char* what;
        uint32_t triFlags;
        uint16_t meshFlags;
        bool withId;
        bool kind0, kind1, kind2, hybrid, check, check40, checkLevel;
    } cases[] = {
        {"plain", 0, 0, false, true, true, false, true, true, true, true},
        {"scene face in a scene mesh", 0x0002, COLMESH_KIND3, false, true, false, false, false, false, false, true},
        {"no-collide face", 0x0001, 0, false, false, true, false, true, true, true, true},
        {"alpha-tested face", 0x0020, 0, false, true, false, false, false, false, false, false},
        {"light-blocker flag", 0x0040, 0, false, true, true, false, true, true, false, true},
        {"kind-2 mesh", 0, COLMESH_KIND2, false, false, true, false, true, true, true, true},
        {"model mesh with an id", 0, 0, true, true, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        s.Clear();
        SetUp();
        meshes.clear();
        Add(Floor(0, 0, 100, 100, 0), c.triFlags, c.meshFlags, c.withId);
        const V3D a(5, 3, 5), b(25, -3, 35);
        V3D hit;
        sSegmentHitCache cache;
        EXPECT_EQ(s.LineTest(a, b, &hit, nullptr, 0), c.kind0) << c.what;
        EXPECT_EQ(s.LineTest(a, b, &hit, nullptr, 1), c.kind1) << c.what;
        EXPECT_EQ(s.LineTest(a, b, &hit, nullptr, 2), c.kind2) << c.what;
        EXPECT_EQ(s.LineTestHybrid(a, b, &hit, nullptr), c.hybrid) << c.what;
        EXPECT_EQ(s.CheckSegment(a, b, &hit, 0, &cache, 0), c.check) << c.what;
        sSegmentHitCache other;
        EXPECT_EQ(s.CheckSegment(a, b, &hit, 0, &other, 0x40), c.check40) << c.what;
        // The baked occlusion's rays: the level's own faces occlude too.
        sSegmentHitCache level;
        float value = 0;
        EXPECT_EQ(s.CheckSegmentValue(a, b, &hit, 0, &level, &value, 0x80 | kSegmentHitsLevelGeometry), c.checkLevel)
            << c.what;
    }
}

TEST_F(MapQueryFixture, LineTestsMarkTestedAndNearestTriangles) {
    sCollisionMesh* m = Add(Floor(0, 0, 100, 100, 0));
    V3D hit;
    ASSERT_TRUE(s.LineTest(V3D(5, 3, 5), V3D(6, -3, 6), &hit, nullptr, 0));
    // Only the first triangle reaches the cell.
    EXPECT_EQ(m->triangles[0].flags, COLTRI_TESTED | COLTRI_NEAREST | COLTRI_VISITED);
    EXPECT_EQ(m->triangles[1].flags, 0);
    // The visibility rays leave the triangles alone.
    for (sCollisionTri& t : m->triangles)
        t.flags = 0;
    sSegmentHitCache cache;
    ASSERT_TRUE(s.CheckSegment(V3D(5, 3, 5), V3D(6, -3, 6), &hit, 0, &cache, 0));
    for (const sCollisionTri& t : m->triangles)
        EXPECT_EQ(t.flags, 0);
}

TEST_F(MapQueryFixture, HitCacheServesBooleanQueriesUntilTheMeshesChange) {
    Add(Floor(0, 0, 100, 100, 0));
    sSegmentHitCache cache;
    V3D hit;
    ASSERT_TRUE(s.CheckSegment(V3D(5, 3, 5), V3D(5, -3, 5), &hit, 0, &cache, 0));
    ASSERT_NE(cache.node, nullptr);
    const int hits = s.hitCacheHits, misses = s.hitCacheMisses;

    // A boolean query tries the cached triangle first.
    EXPECT_TRUE(s.CheckSegment(V3D(6, 3, 4), V3D(6, -3, 4), nullptr, 0, &cache, 0));
    EXPECT_EQ(s.hitCacheHits, hits + 1);
    // A query asking for the point always walks.
    EXPECT_TRUE(s.CheckSegment(V3D(6, 3, 4), V3D(6, -3, 4), &hit, 0, &cache, 0));
    EXPECT_EQ(s.hitCacheHits, hits + 1);
    // A miss on the cached triangle counts, clears the cache, and still walks.
    EXPECT_TRUE(s.CheckSegment(V3D(95, 3, 95), V3D(95, -3, 95), nullptr, 0, &cache, 0));
    EXPECT_EQ(s.hitCacheMisses, misses + 1);

    // A mesh change makes the cache stale: its node is gone and never read.
    ASSERT_NE(cache.node, nullptr);
    s.RemoveMesh(meshes[0].get());
    EXPECT_FALSE(s.CheckSegment(V3D(95, 3, 95), V3D(95, -3, 95), nullptr, 0, &cache, 0));
    EXPECT_EQ(s.hitCacheHits, hits + 1);
    EXPECT_EQ(cache.node, nullptr);

    // Clearing the map collision, or making a new one, makes every cache
    // stale too (the cleared nodes are never read).
    Add(Floor(0, 0, 100, 100, 0));
    ASSERT_TRUE(s.CheckSegment(V3D(5, 3, 5), V3D(5, -3, 5), &hit, 0, &cache, 0));
    s.Clear();
    EXPECT_FALSE(s.CheckSegment(V3D(5, 3, 5), V3D(5, -3, 5), nullptr, 0, &cache, 0));
    EXPECT_EQ(s.hitCacheHits, 0);
    SetUp();
    Add(Floor(0, 0, 100, 100, 0));
    ASSERT_TRUE(s.CheckSegment(V3D(5, 3, 5), V3D(5, -3, 5), &hit, 0, &cache, 0));
    { CSuelo other; }
    EXPECT_TRUE(s.CheckSegment(V3D(5, 3, 5), V3D(5, -3, 5), nullptr, 0, &cache, 0));
    EXPECT_EQ(s.hitCacheHits, 0);
}

TEST_F(MapQueryFixture, ValueInterpolatesTheRedChannelAtTheHit) {
    sCollisionMesh* m = Add({Tri{V3D(0, 0, 0), V3D(0, 0, 40), V3D(40, 0, 0)}});
    m->triangles[0].colors[0] = 0x000000;
    m->triangles[0].colors[1] = 0xFF0000; // at z = 40
    m->triangles[0].colors[2] = 0x330000;
    float value = -1;
    sSegmentHitCache cache;
    V3D hit;
    ASSERT_TRUE(s.CheckSegmentValue(V3D(0, 5, 20), V3D(0, -5, 20), &hit, 0, &cache, &value, 0));
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    ASSERT_TRUE(s.CheckSegmentValue(V3D(20, 5, 0), V3D(20, -5, 0), &hit, 0, &cache, &value, 0));
    EXPECT_NEAR(value, 0.1f, 1e-4f);
    EXPECT_FALSE(s.CheckSegmentValue(V3D(30, 5, 30), V3D(30, -5, 30), &hit, 0, &cache, &value, 0));
    EXPECT_EQ(value, 0.0f);
}

TEST(MapCollisionPhysicsSegment, WithoutASceneOrLengthNothingIsHit) {
    V3D hit(1, 2, 3);
    EXPECT_FALSE(PhysicsSegmentTest(~0u, V3D(0, 0, 0), V3D(0.00005f, 0, 0), &hit, nullptr));
    EXPECT_EQ(hit.x, 0.00005f);
}

} // namespace
