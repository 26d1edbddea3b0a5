// The floor queries over a small map collision grid: the open band, two
// quads in one cell, the shortcut's single quad and the grid's origin.
#include "Engine3d/Render/RenderPipeline.h"
#include "PhysX/Suelo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A flat square floor at height h over x, z in 0..10, in its own mesh.
std::unique_ptr<sCollisionMesh> SueloFloor(float h, uint16_t sectorSlot, uint16_t surface) {
    auto m = std::make_unique<sCollisionMesh>();
    m->sectorSlot = sectorSlot;
    m->vertices = {V3D(0, h, 0), V3D(10, h, 0), V3D(0, h, 10), V3D(10, h, 10)};
    for (int t = 0; t < 2; ++t) {
        sCollisionTri tri;
        tri.minY = tri.maxY = h;
        tri.nx = 0;
        tri.ny = 1;
        tri.nz = 0;
        tri.d = -h;
        tri.v[0] = t == 0 ? 0 : 1;
        tri.v[1] = t == 0 ? 1 : 3;
        tri.v[2] = 2;
        tri.surface = surface;
        m->triangles.push_back(tri);
    }
    return m;
}

struct SueloFixture : ::testing::Test {
    CSuelo suelo;
    std::unique_ptr<sCollisionMesh> low = SueloFloor(0, 2, 7), high = SueloFloor(5, 3, 9);
    sCollisionQuad qLow, qHigh;
    void SetUp() override {
        suelo.grid.minimum = V3D(0, 0, 0);
        suelo.grid.invCellX = suelo.grid.invCellZ = 0.1f; // one 10 x 10 cell
        suelo.grid.columns = suelo.grid.rows = 1;
        for (auto* q : {&qLow, &qHigh}) {
            sCollisionMesh* m = q == &qLow ? low.get() : high.get();
            q->mesh = m;
            q->triangles = {0, 1};
            q->bottom = m->vertices[0].y - 0.1f;
            q->top = m->vertices[0].y + 0.1f;
        }
        suelo.grid.cells = {&qLow};
    }
    // The quads belong to the fixture, not to the map collision.
    void TearDown() override { suelo.grid.cells.clear(); }
    YSectorQuery Band(float minimum, float maximum) {
        YSectorQuery q;
        q.flags = YSQ_MIN_HEIGHT | YSQ_MAX_HEIGHT;
        q.minHeight = minimum;
        q.maxHeight = maximum;
        return q;
    }
};

TEST_F(SueloFixture, TheBandIsOpenAtBothEnds) {
    // The exact search alone: the shortcut answers from quad ranges.
    GetRenderPipelineVars().FastGetYSector = 0;
    qLow.next = &qHigh;
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        YSectorQuery q = Band(0, 3); // the floor lies exactly on the minimum
        q.height = 123;
        EXPECT_FALSE(filtered ? suelo.GetYSectorFiltered(4, 3, &q) : suelo.GetYSector(4, 3, &q));
        EXPECT_EQ(q.height, 123); // untouched
        q = Band(-1, 10);
        ASSERT_TRUE(filtered ? suelo.GetYSectorFiltered(4, 3, &q) : suelo.GetYSector(4, 3, &q));
        EXPECT_EQ(q.height, 5); // the highest floor in the band, whatever the order
        EXPECT_EQ(q.sector, 2);
        EXPECT_EQ(q.surface, 9);
    }
    GetRenderPipelineVars().FastGetYSector = 1;
}

TEST_F(SueloFixture, APointOnTheSeamOfTwoFloorTrianglesFindsTheFloor) {
    GetRenderPipelineVars().FastGetYSector = 0;
    // (4, 6) lies on the diagonal both triangles of the square share, (0, 3) on its edge, (0, 0) at its corner.
    const float points[3][2] = {{4, 6}, {0, 3}, {0, 0}};
    for (const auto& at : points)
        for (bool filtered : {false, true}) {
            SCOPED_TRACE(testing::Message() << at[0] << "," << at[1] << " filtered " << filtered);
            YSectorQuery q = Band(-1, 3);
            ASSERT_TRUE(filtered ? suelo.GetYSectorFiltered(at[0], at[1], &q) : suelo.GetYSector(at[0], at[1], &q));
            EXPECT_EQ(q.height, 0);
            EXPECT_EQ(q.surface, 7);
        }
    GetRenderPipelineVars().FastGetYSector = 1;
}

TEST_F(SueloFixture, TwoQuadsTakeTheExactSearchAndOneQuadTheShortcut) {
    GetRenderPipelineVars().FastGetYSector = 1;
    // Overlapping height ranges: the shortcut gives way and the surface is written.
    qHigh.bottom = -0.5f;
    qLow.next = &qHigh;
    YSectorQuery q = Band(-1, 10);
    q.surface = 0;
    ASSERT_TRUE(suelo.GetYSector(4, 3, &q));
    EXPECT_EQ(q.height, 5);
    EXPECT_EQ(q.surface, 9);
    EXPECT_TRUE(high->triangles[0].flags & 0x2000 || high->triangles[1].flags & 0x2000);
    // A single quad: the answer comes from its range and the surface stays as it was.
    qLow.next = nullptr;
    q = Band(-1, 10);
    q.surface = 77;
    ASSERT_TRUE(suelo.GetYSector(4, 3, &q));
    EXPECT_EQ(q.height, 10); // the band's top: nothing lies above the quad
    EXPECT_EQ(q.sector, 1);
    EXPECT_EQ(q.surface, 77);
}

TEST_F(SueloFixture, GridCellsNearTheOriginAndBadCoordinates) {
    sCollisionQuad* cell = nullptr;
    EXPECT_TRUE(suelo.GetGridCell(&cell, -0.5f, 3)); // less than a cell to the left: column 0
    EXPECT_EQ(cell, &qLow);
    EXPECT_FALSE(suelo.GetGridCell(&cell, -10.5f, 3));
    EXPECT_EQ(cell, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {nan, 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(suelo.GetGridCell(&cell, bad, 3)) << bad;
        EXPECT_FALSE(suelo.GetGridCell(&cell, 3, bad)) << bad;
    }
    EXPECT_EQ(suelo.GetGridCellAt(0, 0), &qLow);
    EXPECT_EQ(suelo.GetGridCellAt(1, 0), nullptr);
}

} // namespace
