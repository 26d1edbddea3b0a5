// The scene graph's floor look-up over the map collision: the highest floor
// under a point within optional bounds, with its sector.
#include "MapCollisionQueryKit.h"

#include <cmath>
#include <limits>

namespace {

struct FloorFixture : MapQueryFixture {
    void SetUp() override {
        MapQueryFixture::SetUp();
        Add(Floor(0, 0, 100, 100, 0))->sectorSlot = 1;  // ground, sector 0
        Add(Floor(20, 20, 40, 40, 10))->sectorSlot = 3; // balcony, sector 2
        // A ceiling above the balcony faces down: never a floor.
        Add({Tri{V3D(20, 30, 20), V3D(40, 30, 20), V3D(20, 30, 40)},
             Tri{V3D(40, 30, 20), V3D(40, 30, 40), V3D(20, 30, 40)}})
            ->sectorSlot = 5;
        // A disabled platform higher still.
        Add(Floor(20, 20, 40, 40, 20), 0, COLMESH_KIND2 | COLMESH_KIND3)->sectorSlot = 7;
    }
};

TEST_F(FloorFixture, HighestFloorWithinTheBounds) {
    struct Case {
        float x, z;
        uint32_t flags;
        float lower, upper;
        bool found;
        float height;
        int sector;
    };
    const Case cases[] = {
        {30, 30, 0, 0, 0, true, 10, 2},                               // no bounds: the balcony
        {30, 30, YSQ_MAX_HEIGHT, 0, 5, true, 0, 0},                   // under the balcony
        {30, 30, YSQ_MAX_HEIGHT, 0, 10, true, 10, 2},                 // a bound on the floor counts
        {30, 30, YSQ_MIN_HEIGHT, 0.5f, 0, true, 10, 2},               // above the ground only
        {30, 30, YSQ_MIN_HEIGHT | YSQ_MAX_HEIGHT, 1, 9, false, 0, 0}, // nothing between
        {30, 30, YSQ_MIN_HEIGHT, 11, 0, false, 0, 0},                 // the ceiling and the disabled mesh are no floor
        {60, 55, 0x202, 0, 100, true, 0, 0},                          // the sector look-up's flags
        {150, 50, 0, 0, 0, false, 0, 0},                              // off the grid
        {-1, 50, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " flags " << c.flags);
        YSectorQuery q;
        q.flags = c.flags;
        q.minHeight = c.lower;
        q.maxHeight = c.upper;
        ASSERT_EQ(s.FindFloor(c.x, c.z, &q), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(q.height, c.height);
            EXPECT_EQ(q.sector, c.sector);
        }
    }
}

TEST_F(FloorFixture, BadPointsFindNothingAndNoTriangleIsMarked) {
    YSectorQuery q;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(s.FindFloor(nan, 30, &q));
    EXPECT_FALSE(s.FindFloor(30, std::numeric_limits<float>::infinity(), &q));
    EXPECT_FALSE(s.FindFloor(30, 30, nullptr));
    ASSERT_TRUE(s.FindFloor(30, 30, &q));
    for (const auto& m : meshes)
        for (const sCollisionTri& t : m->triangles)
            EXPECT_EQ(t.flags & (COLTRI_NEAREST | COLTRI_TESTED | COLTRI_VISITED), 0);
}

} // namespace
