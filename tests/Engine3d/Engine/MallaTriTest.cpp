/*
 * Checks the triangle mesh CMallaTri through its array sizes, bounds, transform, welding,
 * coincidence search, merging and file form. Meshes are built in two ways: AddTriangle appends
 * three fresh vertices and UVs per call, while the count setters size the arrays first and the
 * entries are filled in afterwards. Expected indices follow from that, since whatever is appended
 * starts at the count held before. The file tests write and read through one fixture whose
 * material table serves both directions, so materials can be compared by pointer after a round
 * trip.
 */
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Engine/MeshKit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Passes a position alone, leaving the other arguments of Corner at their defaults.
CornerRecord C(float x, float y, float z) {
    return Corner(x, y, z);
}

TEST(MallaTri, GrowthOfAppendedTriangles) {
    CMallaTri m;
    BBox3D box;
    // An empty mesh gives an inverted box, with min at the largest float and max at the lowest, so
    // the first point folded in by min and max replaces both.
    m.ComputeBounds(&box, true);
    EXPECT_EQ(box.min.x, FLT_MAX);
    EXPECT_EQ(box.max.z, -FLT_MAX);

    // The three calls need 3, 6 and 9 vertices, so capacities of 3, 7 and 11 leave 0, 1 and 2
    // spare. Triangles grow with no slack.
    const int vertexCaps[] = {3, 7, 11}, triangleCaps[] = {1, 2, 3};
    for (int t = 0; t < 3; ++t) {
        m.AddTriangle(C(0, 0, float(t)), C(1, 0, 0), C(0, 1, 0), nullptr, 0);
        EXPECT_EQ(m.vertexCapacity, vertexCaps[t]);
        EXPECT_EQ(m.triangleCapacity, triangleCaps[t]);
    }
    EXPECT_EQ(m.GetVertexCount(), 9);
    EXPECT_EQ(m.GetUVCount(), 9);
    EXPECT_EQ(m.GetTriangleCount(), 3);
    // Corners are not shared on adding: two earlier triangles used vertices 0 to 5, so the third
    // starts at 6.
    EXPECT_EQ(m.GetTriangle(2).vertices[0], 6);
    // A UV count of zero is ignored here instead of emptying the array, so the nine UVs stay.
    m.SetUVCount(0);
    EXPECT_EQ(m.GetUVCount(), 9);
    m.SetVertexCount(4); // counts never shrink capacities
    EXPECT_EQ(m.vertexCapacity, 11);
    // Reserving zero is what gives the arrays back; lowering a count does not.
    m.Reserve(0, 0, 0);
    EXPECT_EQ(m.positions, nullptr);
    EXPECT_EQ(m.triangles, nullptr);
}

// A mesh sized at once in one block keeps its values through every way an
// array grows or is freed by itself afterwards.
TEST(MallaTri, CountsSetAtOnceKeepTheirValuesAsArraysGrow) {
    // Three different counts make a mix-up between the arrays show. The triangle record is cleared
    // before its indices are set, because clearing it later would wipe them.
    auto sized = [](CMallaTri* m) {
        m->SetCounts(3, 2, 1);
        EXPECT_EQ(m->GetVertexCount(), 3);
        EXPECT_EQ(m->GetUVCount(), 2);
        EXPECT_EQ(m->GetTriangleCount(), 1);
        for (int i = 0; i < 3; ++i)
            m->SetVertex(i, V3D(float(i), 1, 2));
        m->SetUV(0, 0.25f, 0.5f);
        m->SetUV(1, 0.75f, 1);
        m->GetTriangle(0) = TriangleRecord{};
        m->SetTriangleVertices(0, 0, 2, 1);
        m->SetTriangleUVs(0, 1, 0, 1);
    };
    // Looks at the last vertex and last UV as well as the triangle, so a copy that stops short is
    // noticed.
    auto same = [](const CMallaTri& m) {
        EXPECT_EQ(m.GetVertex(2).x, 2.0f);
        EXPECT_EQ(m.uvs[1][0], 0.75f);
        EXPECT_EQ(m.GetTriangle(0).vertices[1], 2);
        EXPECT_EQ(m.GetTriangle(0).uvs[0], 1);
    };
    CMallaTri grown, merged, welded, reserved, none;
    sized(&grown);
    // The arrays are exactly full, so this must grow them. The new corners become vertices 3 to 5,
    // which puts x = 7 at index 5.
    grown.AddTriangle(C(5, 0, 0), C(6, 0, 0), C(7, 0, 0), nullptr, 0);
    same(grown);
    EXPECT_EQ(grown.GetVertex(5).x, 7.0f);
    EXPECT_EQ(grown.GetTriangleCount(), 2);
    sized(&merged);
    merged.Merge(&grown);
    same(merged);
    // The merge appends the two triangles of grown as 1 and 2. The second one started at vertex 3
    // there and is shifted by the 3 vertices already here.
    EXPECT_EQ(merged.GetTriangle(2).vertices[0], 3 + 3);
    sized(&welded);
    // The three positions differ in x, so nothing is joined; what matters is that the UVs are
    // still intact after the weld has dealt with the positions.
    welded.WeldPositions();
    EXPECT_EQ(welded.GetVertexCount(), 3);
    EXPECT_EQ(welded.uvs[0][1], 0.5f);
    sized(&reserved);
    reserved.Reserve(4, 8, 8);
    same(reserved);
    reserved.Clear();
    EXPECT_EQ(reserved.positions, nullptr);
    // Zero counts on an empty mesh must allocate nothing, leaving null pointers and not empty
    // blocks.
    none.SetCounts(0, 0, 0);
    EXPECT_EQ(none.positions, nullptr);
    EXPECT_EQ(none.uvs, nullptr);
    EXPECT_EQ(none.triangles, nullptr);
}

TEST(MallaTri, CornersChannelsAndPlanes) {
    CMallaTri m;
    m.SetVertexCount(3);
    m.SetVertex(0, V3D(0, 0, 0));
    m.SetVertex(1, V3D(1, 0, 0));
    m.SetVertex(2, V3D(0, 0, 1));
    m.SetTriangleCount(1);
    m.SetTriangleVertices(0, 0, 1, 2);
    m.SetTriangleNormals(0, V3D(0, 1, 0), V3D(0, 1, 0), V3D(0, 1, 0));
    CornerRecord c = m.GetCorner(0, 1);
    EXPECT_EQ(c.position[0], 1.0f);
    // The mesh has no UVs and no channels yet, so GetCorner has to supply zeros for both.
    EXPECT_EQ(c.uv[0], 0.0f);
    EXPECT_EQ(c.channel[2][1], 0.0f);
    m.CreateChannel(2);
    // Entries are indexed by triangle, then corner; the 0.25 is the second component, read back
    // below as channel[2][1].
    m.channels[2]->entries[0][1] = V3D(0.5f, 0.25f, 0);
    EXPECT_EQ(m.GetCorner(0, 1).channel[2][1], 0.25f);
    Plane p = m.GetTrianglePlane(0);
    // The three corners lie in y = 0, so the normal runs along y. The absolute value accepts
    // either facing.
    EXPECT_NEAR(std::fabs(p.b), 1.0f, 1e-6f);
    BBox3D b = m.GetTriangleBounds(0);
    EXPECT_EQ(b.max.x, 1.0f);
    EXPECT_EQ(b.max.y, 0.0f);
}

TEST(MallaTri, TransformNormalisesNormalsAndKeepsZeroOnes) {
    CMallaTri m;
    m.AddTriangle(C(1, 1, 1), C(2, 0, 0), C(0, 2, 0), nullptr, 0);
    // A zero normal has no length to divide by, so normalising must leave it at zero.
    m.GetTriangle(0).normals[2] = V3D();
    M4D s;
    s.m[0] = 2;
    s.m[5] = 3;
    s.m[10] = 4;
    s.m[12] = 1;
    m.Transform(s);
    // Scaling by 2 and then moving by m[12] = 1 gives x = 1 * 2 + 1 = 3; z is only scaled, 1 * 4 =
    // 4.
    EXPECT_EQ(m.GetVertex(0).x, 3.0f);
    EXPECT_EQ(m.GetVertex(0).z, 4.0f);
    // A y of 1 despite the y scale of 3 shows the normal was brought back to unit length.
    EXPECT_NEAR(m.GetTriangle(0).normals[0].y, 1.0f, 1e-6f);
    EXPECT_EQ(m.GetTriangle(0).normals[2].y, 0.0f);
}

TEST(MallaTri, WeldingIsExact) {
    CMallaTri m;
    m.AddTriangle(C(0, 0, 0), C(1, 0, 0), C(0, 1, 0), nullptr, 0);
    m.AddTriangle(C(1, 0, 0), C(0, 1, 0), C(1, 1, 0), nullptr, 0);
    // Six vertices hold four distinct positions, numbered by first appearance. The second triangle
    // reuses 1 and 2, and its new corner (1, 1, 0) becomes 3.
    m.WeldPositions();
    EXPECT_EQ(m.GetVertexCount(), 4);
    EXPECT_EQ(m.GetTriangle(1).vertices[0], 1);
    EXPECT_EQ(m.GetTriangle(1).vertices[1], 2);
    EXPECT_EQ(m.GetTriangle(1).vertices[2], 3);
    EXPECT_EQ(m.GetUVCount(), 6); // UVs untouched

    CMallaTri z;
    z.AddTriangle(C(0.0f, 0, 0), C(1, 0, 0), C(0, 1, 0), nullptr, 0);
    // 0.0f and -0.0f compare equal as floats, yet they must stay separate vertices here: welding
    // by value would leave 3, not 4.
    z.AddTriangle(C(-0.0f, 0, 0), C(1, 0, 0), C(0, 1, 0), nullptr, 0);
    z.WeldPositions();
    EXPECT_EQ(z.GetVertexCount(), 4);
}

TEST(MallaTri, CoincidentTriangles) {
    CMallaTri m;
    m.AddTriangle(C(5, 5, 5), C(6, 5, 5), C(5, 6, 5), nullptr, 0);
    m.AddTriangle(C(0, 0, 0), C(10, 0, 0), C(0, 10, 0), nullptr, 0);
    // Each case gives a query triangle, the index to start searching from, and the index wanted,
    // with -1 for no match.
    struct Case {
        V3D q[3];
        int start;
        int want;
    } cases[] = {
        {{V3D(0.5f, 0, 0), V3D(10, 0, 0), V3D(0, 10, 0)}, 0, 1},
        {{V3D(10, 0, 0), V3D(0, 10, 0), V3D(0, 0, 0)}, 0, -1}, // rotated by one
        {{V3D(5, 5, 5), V3D(6, 5, 5), V3D(5, 6, 5)}, 1, -1},   // before start
        {{V3D(0, 0, 0), V3D(13, 0, 0), V3D(0, 10, 0)}, 0, -1}, // second corner too far
    };
    for (const Case& c : cases) {
        float tol = 0.6f;
        EXPECT_EQ(m.FindCoincidentTriangle(c.start, c.q, &tol), c.want);
        // The tolerance is also an output: a match narrows it to the distance found, here 0.5 at
        // the first corner, and a miss leaves it alone.
        EXPECT_EQ(tol, c.want < 0 ? 0.6f : 0.5f);
    }
    // A triangle whose second corner also lies near the query's first does not match.
    CMallaTri tight;
    tight.AddTriangle(C(0, 0, 0), C(0.1f, 0, 0), C(0, 1, 0), nullptr, 0);
    // The query equals the triangle corner for corner, but its first two corners are 0.1 apart,
    // inside the 0.6 tolerance, so the match is refused.
    const V3D q[3] = {V3D(0, 0, 0), V3D(0.1f, 0, 0), V3D(0, 1, 0)};
    float tol = 0.6f;
    EXPECT_EQ(tight.FindCoincidentTriangle(0, q, &tol), -1);
}

TEST(MallaTri, MergingUVsChannelsAndSkin) {
    // UVs into a mesh without them: old corners take the single (0, 0).
    CMallaTri a;
    a.SetVertexCount(3);
    a.SetTriangleCount(1);
    a.SetTriangleVertices(0, 0, 1, 2);
    CMallaTri b;
    b.AddTriangle(Corner(0, 0, 0, 0.5f, 0.5f), Corner(1, 0, 0, 1, 0), Corner(0, 1, 0, 0, 1), nullptr, 3);
    a.Merge(&b);
    ASSERT_EQ(a.GetTriangleCount(), 2);
    EXPECT_EQ(a.GetTriangle(0).uvs[1], 0);
    EXPECT_EQ(a.GetCorner(0, 1).uv[0], 0.0f);
    // Index 0 now belongs to the (0, 0) entry, so the UV indices coming from b must have been
    // shifted.
    EXPECT_EQ(a.GetCorner(1, 0).uv[0], 0.5f);
    EXPECT_EQ(a.GetTriangle(1).vertices[2], 5);
    EXPECT_EQ(a.GetTriangle(1).flags, 3u);

    // No UVs into a mesh with them: one (0, 0) appended for all new corners.
    CMallaTri c;
    c.AddTriangle(Corner(0, 0, 0, 0.5f, 0.5f), Corner(1, 0, 0, 1, 0), Corner(0, 1, 0, 0, 1), nullptr, 0);
    CMallaTri d;
    d.SetVertexCount(3);
    d.SetTriangleCount(1);
    d.SetTriangleVertices(0, 0, 1, 2);
    d.CreateChannel(1);
    d.channels[1]->entries[0][2] = V3D(0.75f, 0, 0);
    d.CreateSkinRecords();
    d.GetSkinRecord(2).influenceCount = 1;
    d.GetSkinRecord(2).bones[0] = 7;
    c.Merge(&d);
    // Three UVs of its own plus the one shared (0, 0) make 4, and every new corner points at index
    // 3.
    EXPECT_EQ(c.GetUVCount(), 4);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(c.GetTriangle(1).uvs[k], 3);
    EXPECT_EQ(c.GetCorner(1, 2).channel[1][0], 0.75f);
    EXPECT_EQ(c.GetCorner(0, 2).channel[1][0], 0.0f);
    ASSERT_TRUE(c.IsSkinned());
    // Vertex 2 of d lands at 3 + 2 = 5. The vertices c already had get records too, with no
    // influences.
    EXPECT_EQ(c.GetSkinRecord(5).bones[0], 7);
    EXPECT_EQ(c.GetSkinRecord(0).influenceCount, 0);

    CMallaTri copy(&c);
    EXPECT_EQ(copy.GetTriangleCount(), 2);
    EXPECT_EQ(copy.GetCorner(1, 2).channel[1][0], 0.75f);
}

// Gives Write and Read the same context, which holds the addresses of count and list. The
// materials are deleted after the test body's meshes have gone.
struct MeshFile : ::testing::Test {
    TempFolder folder;
    CMaterial* table[2] = {new CMaterial(), new CMaterial()};
    int32_t count = 2;
    CMaterial** list = table;
    sChunkContext context{&count, &list, nullptr};
    ~MeshFile() override {
        delete table[0];
        delete table[1];
    }
    bool Write(const CMallaTri& m) {
        cChunkStream s;
        if (s.Open(folder.Path("mesh.bin").c_str(), "wb") != 0)
            return false;
        m.Write(&s, &context);
        // The result of Close counts as well, so an error reported only on closing is not lost.
        return s.Close() == 0;
    }
    bool Read(CMallaTri* m) {
        cChunkStream s;
        if (s.Open(folder.Path("mesh.bin").c_str(), "rb") != 0)
            return false;
        bool ok = m->Read(&s, &context);
        s.Close();
        return ok;
    }
};

TEST_F(MeshFile, RoundTripWithMaterialsAndChannels) {
    CMallaTri m;
    m.AddTriangle(Corner(0, 0, 0, 0.25f, 0), C(1, 0, 0), C(0, 1, 0), table[1], 5);
    m.AddTriangle(C(2, 0, 0), C(3, 0, 0), C(2, 1, 0), nullptr, 0);
    m.CreateChannel(4);
    m.channels[4]->entries[1][2] = V3D(0.5f, 0.5f, 0);
    ASSERT_TRUE(Write(m));
    // That is 620 bytes: 28 ahead of the triangles and 296 for each.
    EXPECT_EQ(ReadAll(folder.Path("mesh.bin")).size(), size_t(28 + 2 * (8 + 288)));
    CMallaTri r;
    ASSERT_TRUE(Read(&r));
    ASSERT_EQ(r.GetTriangleCount(), 2);
    EXPECT_EQ(r.GetVertexCount(), 6);
    EXPECT_EQ(r.GetTriangle(0).material, table[1]);
    EXPECT_EQ(r.GetTriangle(0).flags, 5u);
    EXPECT_EQ(r.GetTriangle(1).material, nullptr);
    EXPECT_EQ(r.GetCorner(0, 0).uv[0], 0.25f);
    EXPECT_EQ(r.GetCorner(1, 2).channel[4][0], 0.5f);
    EXPECT_EQ(r.GetChannel(0), nullptr);
}

TEST_F(MeshFile, DamagedBodiesFailAndLeaveNothing) {
    CMallaTri m;
    m.AddTriangle(C(0, 0, 0), C(1, 0, 0), C(0, 1, 0), table[0], 0);
    m.AddTriangle(C(0, 0, 0), C(1, 0, 0), C(0, 1, 0), table[0], 0);
    ASSERT_TRUE(Write(m));
    const std::string good = ReadAll(folder.Path("mesh.bin"));
    auto withInt = [&](size_t at, int32_t v) {
        std::string b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The file is 620 bytes, so the short one ends inside the second triangle. Offset 28 + 296 =
    // 324 is that triangle's material index; the table holds 0 and 1, so 2 is the first value out
    // of range. In both cases the first triangle is intact and must still be dropped.
    const std::string cases[] = {
        good.substr(0, good.size() - 10), // short
        withInt(0, -1),                   // negative count
        withInt(0, 0x7FFFFFFF),           // a count the file cannot hold
        withInt(28 + 296, 2),             // material beyond the table
    };
    for (const std::string& bytes : cases) {
        // A new catcher per case means each failure has to log something itself.
        LogCatcher log;
        WriteAll(folder.Path("mesh.bin"), bytes);
        CMallaTri r;
        EXPECT_FALSE(Read(&r));
        EXPECT_EQ(r.GetTriangleCount(), 0);
        EXPECT_EQ(r.triangles, nullptr);
        EXPECT_FALSE(log.text.empty());
    }
}

} // namespace
