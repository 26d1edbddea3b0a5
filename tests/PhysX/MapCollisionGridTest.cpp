// The map collision grid: collide tags, cell sizes, bucketing on cell
// borders and through box diagonals, quad spans and gaps, mesh changes and
// the query stamp's wrap.
#include "Engine3d/Engine/MallaTri.h"
#include "PhysX/CollideTags.h"
#include "PhysX/Suelo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Tri = std::array<V3D, 3>;

void FillMesh(CMallaTri* m, const std::vector<Tri>& tris, uint32_t tag = 2) {
    for (const Tri& t : tris) {
        CornerRecord c[3];
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = t[size_t(k)].x;
            c[k].position[1] = t[size_t(k)].y;
            c[k].position[2] = t[size_t(k)].z;
        }
        m->AddTriangle(c[0], c[1], c[2], nullptr, tag);
    }
}

// A grid over x, z in 0..extent with the given cell size.
void SetupGrid(CSuelo* s, float extent, float quadSize, int triangles = 1) {
    s->grid.Setup(V3D(0, 0, 0), V3D(extent, 10, extent), triangles, quadSize, V3D(0, 0, 0), V3D(extent, 10, extent));
}

std::vector<int32_t> CellIndices(CSuelo& s, int column, int row, const sCollisionMesh* mesh) {
    for (sCollisionQuad* q = s.GetGridCellAt(column, row); q; q = q->next)
        if (q->mesh == mesh)
            return q->triangles;
    return {};
}

TEST(MapCollisionTags, CollideTagOfNodeNames) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"Floor(+collide)", 1},
        {"Wall(+collide:WALL)", 5},
        {"wall(+collide:wall)", 5},
        {"x(+collide:VIS)", 2},
        {"x(+collide:Logic)", 3},
        {"x(+collide:CHAR)", 4},
        {"x(+collide:AI)", 6},
        {"x(+collide:AI2D)", 7},
        {"x(+collide:ai3d)", 8},
        {"x(+collide:PLAYER)", 9},
        {"x(+collide:ABC)", 0},
        {"x(+collide)(+collide:ABC)", 1},
        {"x(+collide:AI2D", 0},
        {"x(+collide:WALLS)", 0},
        {"Plain", 0},
        {"x(+collide:)(+collide)", 1},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCollideTag(c.name), c.kind) << (c.name ? c.name : "null");
}

TEST(MapCollisionGrid, CellSizeFollowsTheSettingsAndTheSceneOption) {
    MapCollisionVars saved = GetMapCollisionVars();
    const struct {
        float balance, minSize, maxSize, quadSize, extent;
        int triangles;
        float cell;
        int columns;
    } cases[] = {
        {12, 200, 200, 0, 1000, 12, 200, 5},   // the defaults
        {12, 200, 200, 250, 1000, 12, 250, 4}, // the scene's "quad_size" wins
        {12, 0, 0, 0, 1000, 12, 1000, 1},      // sqrt(area / faces x balance)
        {12, 300, 0, 0, 1000, 1200, 300, 4},   // raised to the minimum; the grid snaps to 1200
        {12, 0, 50, 0, 1000, 1200, 50, 20},    // cut to the maximum
        {12, 200, 200, 0, 15, 3, 200, 1},      // a box smaller than one cell: one cell
    };
    for (const auto& c : cases) {
        GetMapCollisionVars().MapCollisionBalance = c.balance;
        GetMapCollisionVars().MapMinQuadSize = c.minSize;
        GetMapCollisionVars().MapMaxQuadSize = c.maxSize;
        CSuelo s;
        SetupGrid(&s, c.extent, c.quadSize, c.triangles);
        EXPECT_FLOAT_EQ(s.grid.cellSizeX, c.cell) << c.quadSize << " " << c.minSize << " " << c.maxSize;
        EXPECT_EQ(s.grid.columns, c.columns);
        EXPECT_EQ(s.grid.rows, c.columns);
        EXPECT_EQ(s.grid.cellCount, c.columns * c.columns);
        EXPECT_FLOAT_EQ(s.grid.invCellX, float(c.columns) / s.grid.size.x);
    }
    GetMapCollisionVars() = saved;
    // Without faces (or with an empty box) the grid is empty, not a division by zero.
    CSuelo empty;
    empty.grid.Setup(V3D(1, 1, 1), V3D(-1, -1, -1), 0, 0, V3D(1, 1, 1), V3D(-1, -1, -1));
    EXPECT_EQ(empty.grid.cellCount, 0);
    EXPECT_EQ(empty.grid.columns, 0);
    CMallaTri m;
    FillMesh(&m, {{V3D(0, 0, 0), V3D(1, 0, 0), V3D(0, 0, 1)}});
    empty.AddMesh(&empty.grid.meshes[2][0], &m, nullptr);
    EXPECT_EQ(empty.quadCount, 0);
    EXPECT_EQ(empty.GetGridCell(0.5f, 0.5f), nullptr);
}

TEST(MapCollisionGrid, BorderTrianglesLandInBothCells) {
    CSuelo s;
    SetupGrid(&s, 400, 200);
    ASSERT_EQ(s.grid.columns, 2);
    CMallaTri m;
    // an edge lies on x = 200, between columns 0 and 1
    FillMesh(&m, {{V3D(100, 5, 50), V3D(200, 5, 50), V3D(200, 5, 150)}, // border
                  {V3D(250, 5, 250), V3D(350, 5, 250), V3D(350, 5, 350)}});
    sCollisionMesh* mesh = &s.grid.meshes[2][0];
    s.AddMesh(mesh, &m, nullptr);
    EXPECT_EQ(CellIndices(s, 0, 0, mesh), std::vector<int32_t>{0});
    EXPECT_EQ(CellIndices(s, 1, 0, mesh), std::vector<int32_t>{0});
    EXPECT_EQ(CellIndices(s, 1, 1, mesh), std::vector<int32_t>{1});
    EXPECT_EQ(s.GetGridCellAt(0, 1), nullptr);
    EXPECT_EQ(s.quadCount, 3);
    EXPECT_EQ(mesh->refCount, 3);
    // the floor queries find the bucketed triangles
    YSectorQuery q;
    q.flags = YSQ_MIN_HEIGHT | YSQ_MAX_HEIGHT;
    q.minHeight = 0;
    q.maxHeight = 10;
    EXPECT_TRUE(s.GetYSectorFiltered(300, 260, &q));
    EXPECT_FLOAT_EQ(q.height, 5);
}

TEST(MapCollisionGrid, ABoxDiagonalFindsATriangleAroundTheBox) {
    // Every corner outside, no edge through a face: only the diagonal meets it.
    sCollisionTri tri;
    tri.v[0] = 0;
    tri.v[1] = 1;
    tri.v[2] = 2;
    tri.nx = 0;
    tri.ny = 1;
    tri.nz = 0;
    tri.d = -0.5f;
    const V3D around[3] = {V3D(-10, 0.5f, -10), V3D(10, 0.5f, -10), V3D(0, 0.5f, 10)};
    EXPECT_TRUE(TriangleTouchesBox(V3D(0, 0, 0), V3D(1, 1, 1), tri, around));
    const V3D above[3] = {V3D(-10, 5, -10), V3D(10, 5, -10), V3D(0, 5, 10)};
    tri.d = -5;
    EXPECT_FALSE(TriangleTouchesBox(V3D(0, 0, 0), V3D(1, 1, 1), tri, above));
    // The same through the bucketing of a one-cell grid.
    CSuelo s;
    SetupGrid(&s, 200, 200);
    ASSERT_EQ(s.grid.cellCount, 1);
    CMallaTri m;
    FillMesh(&m, {{V3D(-1000, 5, -1000), V3D(0, 5, 1000), V3D(1000, 5, -1000)}});
    s.AddMesh(&s.grid.meshes[2][0], &m, nullptr);
    EXPECT_EQ(CellIndices(s, 0, 0, &s.grid.meshes[2][0]), std::vector<int32_t>{0});
}

TEST(MapCollisionGrid, SpanAndLargestGapOfAQuad) {
    const struct {
        std::vector<std::array<float, 2>> spans; // lowest, highest Y per triangle
        float bottom, top, gapBottom, gapTop;
    } cases[] = {
        // the overlap 0..20 closes, then gaps 20..50 and 60..100: the larger wins
        {{{0, 10}, {5, 20}, {50, 60}, {100, 101}}, -0.1f, 101.1f, 60, 100},
        // in another order the sweep still finds it
        {{{100, 101}, {50, 60}, {5, 20}, {0, 10}}, -0.1f, 101.1f, 60, 100},
        // a triangle reaching the cover raises it, and the scan starts again
        {{{0, 10}, {12, 14}, {5, 11}}, -0.1f, 14.1f, 11, 12},
        {{{0, 10}, {5, 20}, {40, 50}}, -0.1f, 50.1f, 20, 40},
    };
    for (const auto& c : cases) {
        CSuelo s;
        sCollisionMesh mesh;
        sCollisionQuad q;
        for (const auto& span : c.spans) {
            sCollisionTri t;
            t.minY = span[0];
            t.maxY = span[1];
            q.triangles.push_back(int32_t(mesh.triangles.size()));
            mesh.triangles.push_back(t);
        }
        q.mesh = &mesh;
        s.ComputeSpanAndGap(&q);
        EXPECT_FLOAT_EQ(q.bottom, c.bottom);
        EXPECT_FLOAT_EQ(q.top, c.top);
        EXPECT_FLOAT_EQ(q.gapBottom, c.gapBottom);
        EXPECT_FLOAT_EQ(q.gapTop, c.gapTop);
    }
}

TEST(MapCollisionGrid, RemovingAndDisablingMeshes) {
    sCollisionMesh ma, mb, mc; // model meshes outlive the nodes that point at them
    CSuelo s;
    SetupGrid(&s, 200, 200);
    CMallaTri a, b;
    FillMesh(&a, {{V3D(10, 5, 10), V3D(50, 5, 10), V3D(10, 5, 50)}});
    FillMesh(&b, {{V3D(60, 5, 60), V3D(90, 5, 60), V3D(60, 5, 90)}});
    int idA = 0, idB = 0;
    s.AddMesh(&ma, &a, &idA);
    uint32_t version = GetCollisionVersion();
    s.AddMesh(&mb, &b, &idB);
    s.AddMesh(&mc, &b, nullptr);
    EXPECT_EQ(GetCollisionVersion(), version + 2);
    EXPECT_EQ(idA, 1);
    EXPECT_EQ(idB, 2);
    EXPECT_TRUE(ma.flags & COLMESH_WITH_ID);
    EXPECT_TRUE(ma.triangles[0].flags & COLTRI_MODEL);
    EXPECT_EQ(s.quadCount, 3);
    s.RemoveMesh(&ma);
    EXPECT_EQ(s.quadCount, 2);
    EXPECT_EQ(ma.refCount, 0);
    sCollisionQuad* cell = s.GetGridCellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mesh, &mb); // the others keep their order
    ASSERT_NE(cell->next, nullptr);
    EXPECT_EQ(cell->next->mesh, &mc);
    uint16_t saved = mb.flags;
    s.SetMeshEnabled(&mb, false, saved);
    EXPECT_EQ(mb.flags & 3, 3);
    s.SetMeshEnabled(&mb, true, saved);
    EXPECT_EQ(mb.flags, saved);
}

TEST(MapCollisionGrid, QueryStampWrapResetsTriangleStamps) {
    CSuelo s;
    SetupGrid(&s, 200, 200);
    CMallaTri m;
    FillMesh(&m, {{V3D(10, 5, 10), V3D(50, 5, 10), V3D(10, 5, 50)}});
    sCollisionMesh* mesh = &s.grid.meshes[2][0];
    s.AddMesh(mesh, &m, nullptr);
    mesh->triangles[0].stamp = 77;
    s.queryStamp = 0xFFFFFFFEu;
    s.BeginQuery();
    EXPECT_EQ(s.queryStamp, 0xFFFFFFFFu);
    EXPECT_EQ(mesh->triangles[0].stamp, 77);
    s.BeginQuery();
    EXPECT_EQ(s.queryStamp, 1u);
    EXPECT_EQ(mesh->triangles[0].stamp, 0);
}

TEST(MapCollisionGrid, DegenerateFacesAreKeptButNeverHit) {
    sCollisionMesh mesh;
    CSuelo s;
    SetupGrid(&s, 200, 200);
    CMallaTri m;
    FillMesh(&m, {{V3D(10, 5, 10), V3D(20, 5, 10), V3D(30, 5, 10)}}, 0x00000002 | (7u << 24));
    s.AddMesh(&mesh, &m, nullptr);
    ASSERT_EQ(mesh.triangles.size(), 1u);
    EXPECT_EQ(mesh.triangles[0].flags & 3, 3);
    EXPECT_EQ(mesh.triangles[0].surface, 7);
}

} // namespace
