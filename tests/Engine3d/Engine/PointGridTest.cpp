// The point grid: cell look-up with clamping, sphere queries, removal, the
// "POCL" round trip with remapped values, and the refused grids.
#include "Engine3d/Engine/PointGrid.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Takes the point grid through cell lookup, sphere queries, removal and a save and load. Points
// are allocated here and handed over with Insert; a test deletes only those the grid refused or
// that Remove took out. Cells are numbered along x first, then z, then y, and that order decides
// how ForEach visits the points after a round trip.
sGridPoint* P(float x, float y, float z, uint32_t v) {
    return new sGridPoint{x, y, z, v};
}

TEST(PointGrid, CellsClampToTheBoxAndTheMaximumCornerIsTheLastCell) {
    CPointGrid g;
    ASSERT_TRUE(g.Create(V3D(0, 0, 0), V3D(100, 50, 30), 10, 10, 10));
    // Each axis gets one cell more than the box divided by the cell size, 100 / 10 + 1 = 11, so a
    // point exactly on the maximum side still has a cell.
    EXPECT_EQ(g.nx, 11);
    EXPECT_EQ(g.ny, 6);
    EXPECT_EQ(g.nz, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        V3D p;
        int ix, iy, iz;
    } cases[] = {
        {V3D(100, 50, 30), 10, 5, 3},  {V3D(0, 0, 0), 0, 0, 0},      {V3D(-500, 20, 999), 0, 2, 3},
        {V3D(15, 9.99f, 20), 1, 0, 2}, {V3D(nan, nan, 25), 0, 0, 2},
    };
    // Coordinates outside the box go to the nearest border cell, -500 to 0 and 999 to 3, and a NaN
    // goes to cell 0. Inside, the division is cut down: 9.99 / 10 is cell 0 and 20 / 10 is cell 2.
    for (const auto& c : cases) {
        int ix, iy, iz;
        g.CellCoords(c.p.x, c.p.y, c.p.z, &ix, &iy, &iz);
        EXPECT_EQ(ix, c.ix) << c.p.x;
        EXPECT_EQ(iy, c.iy) << c.p.y;
        EXPECT_EQ(iz, c.iz) << c.p.z;
        // The maximum corner gives 10 + (3 + 5 * 4) * 11 = 263, the last of the 11 * 6 * 4 = 264
        // cells.
        EXPECT_EQ(g.CellIndex(c.p), ix + (iz + iy * g.nz) * g.nx);
    }
}

TEST(PointGrid, RefusesGridsWithoutAUsableCellSizeOrWithTooManyCells) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        V3D hi;
        float cx, cy, cz;
    } bad[] = {{V3D(10, 10, 10), 0, 1, 1},
               {V3D(10, 10, 10), 1, -1, 1},
               {V3D(10, 10, 10), 1, 1, nan},
               {V3D(1e9f, 1e9f, 1e9f), 1, 1, 1},
               {V3D(10, 10, 10), 1e-30f, 1, 1}};
    // The first three cases have a zero, negative or NaN cell size; the last two have valid sizes
    // but far too many cells. A refused grid must stay usable as an empty one.
    for (const auto& b : bad) {
        LogCapture log;
        CPointGrid g;
        EXPECT_FALSE(g.Create(V3D(0, 0, 0), b.hi, b.cx, b.cy, b.cz));
        EXPECT_EQ(g.cellCount, 0);
        EXPECT_EQ(log.Count("ERROR : CPointGrid::Create"), 1);
        sGridPoint* p = P(1, 1, 1, 1);
        EXPECT_FALSE(g.Insert(p)); // no cells: nothing indexed
        delete p;
        // Starting at -1 shows that the query writes the count even when there is nothing to find.
        int count = -1;
        sGridPoint* out[1];
        EXPECT_TRUE(g.FindInSphere(1, 1, 1, 5, 1, out, &count));
        EXPECT_EQ(count, 0);
    }
}

TEST(PointGrid, FindRemoveAndRemoveIf) {
    CPointGrid g;
    ASSERT_TRUE(g.Create(V3D(0, 0, 0), V3D(100, 100, 100), 10, 10, 10));
    sGridPoint* a = P(50, 50, 50, 1);
    sGridPoint* b = P(55, 50, 50, 2);
    sGridPoint* c = P(80, 50, 50, 3);
    sGridPoint* outside = P(-40, 50, 50, 4); // clamped into the border cell
    for (sGridPoint* p : {a, b, c, outside})
        ASSERT_TRUE(g.Insert(p));
    sGridPoint* out[8];
    int count = -1;
    EXPECT_TRUE(g.FindInSphere(50, 50, 50, 5, 8, out, &count));
    ASSERT_EQ(count, 2); // distance exactly r counts
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    EXPECT_TRUE(g.FindInSphere(50, 50, 50, 100, 0, out, &count));
    EXPECT_EQ(count, 0);
    // All four points lie within 100, the farthest 90 away, so it is the capacity of 2 that ends
    // the search. The array must have room for as many pointers as the capacity says.
    EXPECT_TRUE(g.FindInSphere(50, 50, 50, 100, 2, out, &count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(g.FindInSphere(0, 50, 50, 1, 8, out, &count));
    EXPECT_EQ(count, 0); // the clamped point keeps its own position
    EXPECT_TRUE(g.FindInSphere(-40, 50, 50, 1, 8, out, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], outside);

    g.Remove(b);
    EXPECT_EQ(g.PointCount(), 3);
    g.Remove(b); // not there any more: nothing
    delete b;
    // Takes out c and the outside point, values 3 and 4, in one pass, which leaves a alone.
    g.RemoveIf([](const sGridPoint& p) { return p.value >= 3; });
    EXPECT_EQ(g.PointCount(), 1);
    EXPECT_TRUE(g.FindInSphere(50, 50, 50, 1000, 8, out, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], a);
}

TEST(PointGrid, RoundTripOrdersByCellAndRemapsValues) {
    LooseDataFolder folder;
    CPointGrid g;
    ASSERT_TRUE(g.Create(V3D(0, 0, 0), V3D(100, 10, 10), 10, 10, 10));
    g.Insert(P(95, 0, 0, 2)); // last cell first
    g.Insert(P(5, 0, 0, 1));
    g.Insert(P(6, 0, 0, 70)); // beyond the table
    cChunkStream w;
    ASSERT_EQ(w.Open("grid.bin", "wb"), 0);
    EXPECT_TRUE(g.Write(&w));
    w.Close();

    CPointGrid r;
    ASSERT_TRUE(r.Create(V3D(0, 0, 0), V3D(100, 10, 10), 10, 10, 10));
    cChunkStream s;
    ASSERT_EQ(s.Open("grid.bin", "rb"), 0);
    EXPECT_TRUE(r.Read(&s));
    s.Close();
    // The old value is the index into the table: 1 becomes 7 and 2 becomes 9. The value 70 is past
    // the 64 entries and must become 0 without a read beyond the table.
    uint32_t table[64] = {};
    table[1] = 7;
    table[2] = 9;
    r.RemapValues(table, 64);
    std::vector<std::pair<float, uint32_t>> seen;
    r.ForEach([&](const sGridPoint& p) { seen.push_back({p.x, p.value}); });
    // The points at 5 and 6 share cell 0 and keep their order of insertion; the one at 95 comes
    // last although it was inserted first.
    const std::vector<std::pair<float, uint32_t>> expected = {{5, 7}, {6, 0}, {95, 9}};
    EXPECT_EQ(seen, expected);
}

TEST(PointGrid, ADamagedCountEndsTheReadWithoutRunningOn) {
    LooseDataFolder folder;
    LogCapture log;
    cChunkStream w;
    ASSERT_EQ(w.Open("bad.bin", "wb"), 0);
    w.BeginUnsizedChunk("POCL");
    // The count promises 2147483647 points, but the chunk holds one: three floats and a value.
    w.WriteInt(0x7FFFFFFF);
    for (float f : {1.0f, 2.0f, 3.0f})
        w.WriteFloat(f);
    w.WriteInt(1);
    w.EndChunk("POCL");
    w.Close();
    CPointGrid g;
    ASSERT_TRUE(g.Create(V3D(0, 0, 0), V3D(10, 10, 10), 5, 5, 5));
    cChunkStream s;
    ASSERT_EQ(s.Open("bad.bin", "rb"), 0);
    EXPECT_FALSE(g.Read(&s));
    s.Close();
    // The point read before the data ended stays in the grid although Read failed, so a caller
    // can't take false to mean empty.
    EXPECT_EQ(g.PointCount(), 1);
    EXPECT_EQ(log.Count("the points end after 1"), 1);
}

} // namespace
