// The map collision's development view: what it draws after queries, the
// clearing of the run-time flags, the sector filter and the quad gap check.
#include "Engine3d/Render/DebugDraw.h"
#include "MapCollisionQueryKit.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These are globals because Watch gets no user pointer to carry a fixture. They outlive a test, so
// counts would add up across draws without Reset.
int g_triangles = 0, g_lines = 0;
std::vector<uint32_t> g_triangleColours;
// A call with three points counts as a triangle and keeps its colour; a call with any other count
// is taken as a line.
void Watch(const V3D*, int count, uint32_t colour) {
    if (count == 3) {
        ++g_triangles;
        g_triangleColours.push_back(colour);
    } else {
        ++g_lines;
    }
}
std::string g_log;
void Log(DebugChannel, const char* text, void*) {
    g_log += text;
}

// The debug settings are global, so SetUp copies them and TearDown puts them back; otherwise a
// mode set here would leak into later tests.
struct DebugViewTest : MapQueryFixture {
    void SetUp() override {
        MapQueryFixture::SetUp();
        saved = GetMapDebugVars();
        SetDebugPrimitiveSink(Watch);
        Reset();
    }
    void TearDown() override {
        GetMapDebugVars() = saved;
        SetDebugPrimitiveSink(nullptr);
        SetDebugSink(nullptr, nullptr);
    }
    // Zeroes only the draw counters: the settings, g_log and the triangle flags stay as they are.
    void Reset() {
        g_triangles = g_lines = 0;
        g_triangleColours.clear();
    }
    MapDebugVars saved;
};

TEST_F(DebugViewTest, TestedModeDrawsWhatTheQueriesTouchedAndClearsIt) {
    sCollisionMesh& level = s.grid.meshes[2][0];
    CMallaTri m;
    for (const Tri& t : Floor(0, 0, 100, 100, 0)) {
        CornerRecord c[3];
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = t[size_t(k)].x;
            c[k].position[1] = t[size_t(k)].y;
            c[k].position[2] = t[size_t(k)].z;
        }
        m.AddTriangle(c[0], c[1], c[2], nullptr, 0);
    }
    s.AddMesh(&level, &m, nullptr);
    GetMapDebugVars().ShowMapCollision = 1;

    V3D hit;
    // The segment crosses y = 0 halfway, at (5.5, 0, 5.5), so it hits the floor and leaves the
    // marks that mode 1 draws from.
    ASSERT_TRUE(s.LineTest(V3D(5, 3, 5), V3D(6, -3, 6), &hit, nullptr, 0));
    s.DrawDebug();
    // The one triangle tested, drawn filled and outlined in the nearest-hit colour.
    ASSERT_EQ(g_triangles, 1);
    EXPECT_EQ(g_triangleColours[0], 0x803F0000u); // the nearest-hit red, channels quartered
    EXPECT_GE(g_lines, 3);
    for (const sCollisionTri& t : level.triangles)
        EXPECT_EQ(t.flags & (COLTRI_TESTED | COLTRI_NEAREST | COLTRI_VISITED), 0);
    Reset();
    // With no query in between, the marks are gone and mode 1 has nothing to draw.
    s.DrawDebug();
    EXPECT_EQ(g_triangles, 0);

    // Mode 2 draws everything; the sector filter -1 keeps only slot 0.
    GetMapDebugVars().ShowMapCollision = 2;
    Reset();
    s.DrawDebug();
    EXPECT_EQ(g_triangles, 2);
    // Slot 3 stands for sector 2 (slot = sector + 1), so filter -1 drops the mesh while -2 below
    // lets it through again.
    level.sectorSlot = 3;
    GetMapDebugVars().ShowMapQSector = -1;
    Reset();
    s.DrawDebug();
    EXPECT_EQ(g_triangles, 0);
    GetMapDebugVars().ShowMapQSector = -2;
    Reset();
    s.DrawDebug();
    EXPECT_EQ(g_triangles, 2);

    // The solid modes set the solid switch every frame.
    GetMapDebugVars().ShowMapCollision = 7;
    s.DrawDebug();
    EXPECT_EQ(GetMapDebugVars().ShowMapSolid, 2);
    GetMapDebugVars().ShowMapCollision = 0;
    Reset();
    s.DrawDebug();
    EXPECT_EQ(GetMapDebugVars().ShowMapSolid, 0);
    EXPECT_EQ(g_triangles + g_lines, 0);
}

TEST_F(DebugViewTest, GapCheckReportsANodeWhoseGapATriangleReaches) {
    Add(Floor(0, 0, 100, 100, 0));
    SetDebugSink(Log, nullptr);
    g_log.clear();
    GetMapDebugVars().AnalizeQuads = 1;
    s.DrawDebug();
    EXPECT_NE(g_log.find("SECTORES CORRECTOS\n"), std::string::npos) << g_log;
    // The request is one-shot: DrawDebug sets it back to 0, so it has to be raised again for the
    // second check.
    EXPECT_EQ(GetMapDebugVars().AnalizeQuads, 0);

    sCollisionQuad* q = s.GetGridCellAt(3, 4);
    ASSERT_NE(q, nullptr);
    // Forces a gap of -1..1 around the floor at y = 0, so the stored gap no longer matches the
    // triangles. The report names the cell's column as X and its row as Z.
    q->gapBottom = -1;
    q->gapTop = 1;
    g_log.clear();
    GetMapDebugVars().AnalizeQuads = 1;
    s.DrawDebug();
    EXPECT_NE(g_log.find("SECTOR INCORRECTO: X: 3 Z: 4\n"), std::string::npos) << g_log;
    EXPECT_NE(g_log.find("NUMERO SECTORES INCORRECTOS: "), std::string::npos) << g_log;
}

} // namespace
