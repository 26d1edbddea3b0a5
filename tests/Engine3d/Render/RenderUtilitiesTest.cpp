// The shared vertex batches, the debug point list, colour packing, the video
// frame lock and the gamma ramp (recording device).
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/DebugPoints.h"
#include "Engine3d/Render/GammaRamp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderUtilities.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "RenderCoreKit.h"
#include "platform/d3d9/DeviceCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Gives each batch test default settings and an open scene on the recording device. Buffers are
// not made here, since the tests need different sizes: call MakeBuffers first.
struct SharedBatches : RenderCoreTest {
    CMaterial batchMaterial;
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        GetSharedBatchVars() = SharedBatchVars();
        // Draws need an open scene, or the device refuses them.
        ASSERT_TRUE(cache->BeginScene());
    }
    void TearDown() override {
        // Undone in reverse: the scene closes, then the buffers go while the device still exists,
        // and the base class comes last. R_DrawFrame is put back because a test turns it off.
        cache->EndScene();
        ReleaseSharedVertexBuffers();
        GetSharedBatchVars() = SharedBatchVars();
        GetRenderVars().R_DrawFrame = 1;
        RenderCoreTest::TearDown();
    }
    void MakeBuffers(int vertices) {
        // The size is counted in vertices and must be set before the buffers are created. With 0,
        // none are made.
        GetSharedBatchVars().sr_vb = vertices;
        ASSERT_TRUE(CreateSharedVertexBuffers());
    }
    // n triangles whose vertices carry their number in x.
    static std::vector<Vertex2D> Triangles(int first, int n) {
        // x holds the triangle's number and y the corner, so a vertex read back shows where it
        // came from.
        std::vector<Vertex2D> v;
        for (int t = first; t < first + n; ++t)
            for (int k = 0; k < 3; ++k)
                v.push_back(Vertex2D{float(t), float(k), 0, 0xFFFFFFFFu, 0, 0});
        return v;
    }
    // The x of the current buffer's vertex at.
    float XAt(uint32_t at) {
        // Locks the whole buffer and indexes it in vertices from its start, not from the start of
        // the batch. After a flip it reads the other buffer.
        void* data = nullptr;
        EXPECT_TRUE(SharedVertexBuffer()->Lock(0, 0, &data, false));
        const float x = static_cast<const Vertex2D*>(data)[at].x;
        SharedVertexBuffer()->Unlock();
        return x;
    }
    const std::vector<RecordedDraw>& Draws() { return Control()->Draws(); }
};

// Without buffers a batch cannot open, and adding to it or ending it does nothing. Single
// primitives still work by being drawn straight from memory.
TEST_F(SharedBatches, WithoutBuffersNoBatchOpensAndPrimitivesDrawFromMemory) {
    MakeBuffers(0);
    EXPECT_FALSE(HasSharedVertexBuffer());
    EXPECT_FALSE(BeginVertexBatch(&batchMaterial, nullptr));
    const std::vector<Vertex2D> v = Triangles(0, 2);
    AddBatchTriangles(v.data(), 2);
    EndVertexBatch();
    EXPECT_TRUE(Draws().empty());
    DrawVertexPrimitives(2, v.data(), 2);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].kind, RECORDED_DRAW_UP);
    EXPECT_EQ(Draws()[0].primCount, 2u);
}

// Five triangles go into a buffer with room for three, so the add itself has to draw, wrap and
// carry on.
TEST_F(SharedBatches, ABatchOutgrowingTheBufferIsDrawnInTwoParts) {
    MakeBuffers(12); // three triangles before the end is reached
    ASSERT_TRUE(BeginVertexBatch(&batchMaterial, nullptr));
    // Twelve vertices would hold four triangles, but the fourth would end exactly at the end of
    // the buffer, which already counts as full.
    const std::vector<Vertex2D> v = Triangles(0, 5);
    AddBatchTriangles(v.data(), 5);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].startIndex, 0u);
    EXPECT_EQ(Draws()[0].primCount, 3u);
    EXPECT_TRUE(IsVertexBatchOpen()); // reopened at the start
    EndVertexBatch();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].kind, RECORDED_DRAW);
    EXPECT_EQ(Draws()[1].startIndex, 0u);
    EXPECT_EQ(Draws()[1].primCount, 2u);
    // Triangles 3 and 4 were written from the start of the buffer, over the part already drawn.
    EXPECT_EQ(XAt(0), 3.0f);
    EXPECT_EQ(XAt(3), 4.0f);
    EXPECT_FALSE(IsVertexBatchOpen());
}

// The batch's vertices are sent when it is drawn: adds made one by one all
// reach the buffer, in order, before the one draw.
TEST_F(SharedBatches, TrianglesAddedOneByOneAreInTheBufferWhenTheBatchIsDrawn) {
    MakeBuffers(64);
    ASSERT_TRUE(BeginVertexBatch(&batchMaterial, nullptr));
    for (int t = 0; t < 4; ++t) {
        const std::vector<Vertex2D> v = Triangles(t, 1);
        AddBatchTriangles(v.data(), 1);
    }
    EXPECT_TRUE(Draws().empty());
    EndVertexBatch();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].startIndex, 0u);
    EXPECT_EQ(Draws()[0].primCount, 4u);
    // Vertex 3t + 2 is the last corner of triangle t, so an add that was cut short would show
    // here.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(XAt(uint32_t(3 * t + 2)), float(t));
    // The next batch follows the first in the buffer.
    ASSERT_TRUE(BeginVertexBatch(&batchMaterial, nullptr));
    const std::vector<Vertex2D> v = Triangles(7, 1);
    AddBatchTriangles(v.data(), 1);
    EndVertexBatch();
    ASSERT_EQ(Draws().size(), 2u);
    // Four triangles took vertices 0 to 11, so the next batch starts at 12.
    EXPECT_EQ(Draws()[1].startIndex, 12u);
    EXPECT_EQ(XAt(12), 7.0f);
    // The second batch left the first one's vertices alone, as draws already issued may still need
    // them.
    EXPECT_EQ(XAt(3), 1.0f);
}

// A primitive drawn in the middle of a batch shares its buffer. The test follows the write
// position through a flush without a wrap and then one with a wrap.
TEST_F(SharedBatches, APrimitiveDrawnWhileABatchIsOpenKeepsTheBatchWhole) {
    MakeBuffers(16);
    ASSERT_TRUE(BeginVertexBatch(&batchMaterial, nullptr));
    const std::vector<Vertex2D> first = Triangles(0, 1);
    AddBatchTriangles(first.data(), 1);
    const Vertex2D line[2] = {{50, 0, 0, 0, 0, 0}, {51, 0, 0, 0, 0, 0}};
    DrawVertexPrimitives(1, line, 1);
    // The batch's triangle first, then the line after it.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(Draws()[0].primCount, 1u);
    EXPECT_EQ(Draws()[1].type, D3DPT_LINELIST);
    EXPECT_EQ(Draws()[1].startIndex, 3u);
    CMaterial* m = nullptr;
    CGrafico2D_Shader* s = nullptr;
    // The batch was reopened behind the line with the same material, so the caller can go on
    // adding.
    GetVertexBatchState(&m, &s);
    EXPECT_EQ(m, &batchMaterial);

    // Three more triangles (5 to 13) leave no room for a primitive of three
    // vertices: the batch is drawn, the buffer wraps, the primitive goes first.
    const std::vector<Vertex2D> more = Triangles(1, 3);
    AddBatchTriangles(more.data(), 3);
    // 5 + 9 = 14, and three more vertices would need 17 of the 16.
    ASSERT_EQ(GetSharedBatchState().writePosition, 14u);
    const std::vector<Vertex2D> quad = Triangles(9, 1);
    DrawVertexPrimitives(2, quad.data(), 1);
    ASSERT_EQ(Draws().size(), 4u);
    EXPECT_EQ(Draws()[2].startIndex, 5u);
    EXPECT_EQ(Draws()[2].primCount, 3u);
    EXPECT_EQ(Draws()[3].startIndex, 0u);
    EXPECT_EQ(XAt(0), 9.0f);
    EXPECT_TRUE(IsVertexBatchOpen());
    // The primitive took vertices 0 to 2, so the batch reopens right behind it.
    EXPECT_EQ(GetSharedBatchState().batchStart, 3u);
    EndVertexBatch();
    EXPECT_EQ(Draws().size(), 4u); // the reopened batch held nothing
}

// Two buffers take turns, so a new frame does not write into the one just used.
TEST_F(SharedBatches, TheBuffersFlipAfterEveryPresentedFrame) {
    MakeBuffers(64);
    CVertexBufferD3D* first = SharedVertexBuffer();
    const std::vector<Vertex2D> v = Triangles(0, 1);
    DrawVertexPrimitives(2, v.data(), 1);
    EXPECT_EQ(GetSharedBatchState().writePosition, 3u);
    // A flip also moves the write position back to the start, 0 instead of 3.
    FlipSharedVertexBuffers();
    EXPECT_NE(SharedVertexBuffer(), first);
    EXPECT_EQ(GetSharedBatchState().writePosition, 0u);
    // This flips although nothing was drawn in between; what matters is R_DrawFrame, not whether
    // the buffer was used.
    FlipSharedVertexBuffers();
    EXPECT_EQ(SharedVertexBuffer(), first);
    // A frame that is not drawn keeps its buffer.
    GetRenderVars().R_DrawFrame = 0;
    // With drawing off, the primitive takes no space and the flip does nothing.
    DrawVertexPrimitives(2, v.data(), 1);
    FlipSharedVertexBuffers();
    EXPECT_EQ(SharedVertexBuffer(), first);
    EXPECT_EQ(GetSharedBatchState().writePosition, 0u);
}

// Debug points ------------------------------------------------------------

struct Seen {
    // One entry for each call of the sink. The colour at the same index in the other list belongs
    // to it.
    std::vector<std::vector<V3D>> lines;
    std::vector<uint32_t> colours;
};
// Global because the sink is a plain function and has no object to write to.
Seen g_seen;
void Watch(const V3D* points, int count, uint32_t colour) {
    // The points are copied, so the record does not depend on the caller's array after the call.
    g_seen.lines.push_back(std::vector<V3D>(points, points + count));
    g_seen.colours.push_back(colour);
}

// Catches the debug lines in a sink, so these tests need no device. The point list and the sink
// are global and are reset before and after each test.
struct DebugPointList : ::testing::Test {
    void SetUp() override {
        ClearDebugPoints();
        g_seen = Seen();
        SetDebugPrimitiveSink(Watch);
    }
    void TearDown() override {
        SetDebugPrimitiveSink(nullptr);
        ClearDebugPoints();
    }
};

TEST_F(DebugPointList, TheFourThousandAndFirstPointStartsTheListAgain) {
    for (int i = 0; i < kMaxDebugPoints; ++i)
        AddDebugPoint(V3D(float(i), 0, 0), 0x00FF00u, 1);
    EXPECT_EQ(GetDebugPointCount(), kMaxDebugPoints);
    // A full list does not drop the new point: everything before it is thrown away and it becomes
    // entry 0.
    AddDebugPoint(V3D(-7, 0, 0), 0xFF0000u, 2);
    ASSERT_EQ(GetDebugPointCount(), 1);
    EXPECT_EQ(GetDebugPoints()[0].position.x, -7.0f);
    EXPECT_EQ(GetDebugPoints()[0].colour, 0xFF0000u);
}

// The number after the colour decides the shape. A positive one is the arm length of a marker; the
// negative ones here start a box (-2) or a line (-0.5), which take the next record as their other
// end.
TEST_F(DebugPointList, RecordsDrawAsMarkersBoxesAndSegments) {
    DrawDebugPoints();
    EXPECT_TRUE(g_seen.lines.empty()); // nothing before the first point
    // The counter keeps running across tests, so just the difference is checked.
    const int prints = DebugFontCounters().prints;
    AddDebugPoint(V3D(10, 0, 0), 0x0000FFu, 5); // marker: three lines
    AddDebugPoint(V3D(0, 0, 0), 0x00FF00u, -2); // box to the next corner: twelve lines
    AddDebugPoint(V3D(1, 1, 1), 0x123456u, 1);
    AddDebugSegment(V3D(0, 0, 0), V3D(2, 0, 0), 0xAAu, 0xAAu);     // one line
    AddDebugSegment(V3D(0, 0, 0), V3D(0, 4, 0), 0xFF0000u, 0xFFu); // two halves
    AddDebugPoint(V3D(9, 9, 9), 0xFFFFFFu, -0.5f);                 // a lone last line start: nothing
    DrawDebugPoints();
    // The point at (1, 1, 1) is used up as the box's far corner and gives no marker of its own, or
    // there would be three more lines.
    ASSERT_EQ(g_seen.lines.size(), 3u + 12u + 1u + 2u);
    EXPECT_EQ(DebugFontCounters().prints, prints + 1);
    // Records are counted, not shapes: marker 1, box 2, two segments 4 and the lone start 1.
    EXPECT_STREQ(DebugFontCounters().lastText, "puntos: 8");
    EXPECT_NEAR(g_seen.lines[0][0].x, 5.0f, 1e-5f); // 10 - 5
    // The box takes its colour from its first corner; 0x123456 is not used.
    for (int i = 3; i < 15; ++i)
        EXPECT_EQ(g_seen.colours[size_t(i)], 0x00FF00u);
    EXPECT_EQ(g_seen.colours[15], 0xAAu);
    // With two end colours the segment is split in half, and each half takes the colour of its own
    // end.
    EXPECT_EQ(g_seen.colours[16], 0xFF0000u);
    EXPECT_EQ(g_seen.colours[17], 0xFFu);
    EXPECT_NEAR(g_seen.lines[16][1].y, 2.0f, 1e-5f); // they meet at the midpoint
    EXPECT_NEAR(g_seen.lines[17][0].y, 2.0f, 1e-5f);

    // A lone box corner at the end draws nothing either.
    ClearDebugPoints();
    g_seen = Seen();
    AddDebugPoint(V3D(0, 0, 0), 0xFFu, -3);
    DrawDebugPoints();
    EXPECT_TRUE(g_seen.lines.empty());
    EXPECT_STREQ(DebugFontCounters().lastText, "puntos: 1");
}

// Colours ------------------------------------------------------------------

TEST(ColourPacking, ClampedChannelsAndScaledBytes) {
    // Values are clamped to 0 to 1, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so
    // 0x7F.
    EXPECT_EQ(PackColorClamped(1.5f, 0.5f, 0, 1), 0xFFFF7F00u);
    EXPECT_EQ(PackColorClamped(1, 1, 1, 1), 0xFFFFFFFFu);
    // Negative values and NaN become 0 and huge ones 255. The clamp has to come before the
    // conversion, as turning such floats into integers is undefined.
    EXPECT_EQ(PackColorClamped(-0.5f, 0.25f, 1e30f, std::nanf("")), 0x00003FFFu);
    // The array runs red, green, blue, alpha, while the packed value has alpha in its top byte.
    const float c[4] = {0, 1, 0.5f, 0.5f};
    EXPECT_EQ(ColorToARGB(c), 0x7F00FF7Fu);
    EXPECT_EQ(ScaledColorToARGB({0x10, 0x20, 0x30, 0x40, 1.0f}), 0x40102030u);
    // The scale applies to alpha too, and halves are cut: 201 gives 100 (0x64), 101 gives 50
    // (0x32), 51 gives 25 (0x19) and 255 gives 127 (0x7F).
    EXPECT_EQ(ScaledColorToARGB({201, 101, 51, 255, 0.5f}), 0x7F643219u);
}

// Video lock ----------------------------------------------------------------

struct VideoLock : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        // Defaults come first, so the query is not created under settings left by another test.
        GetVideoLockVars() = VideoLockVars();
        CreateVideoLockQuery();
    }
    void TearDown() override {
        // The query belongs to the device, so it is released before the base class takes that
        // down.
        ReleaseVideoLockQuery();
        GetVideoLockVars() = VideoLockVars();
        RenderCoreTest::TearDown();
    }
};

TEST_F(VideoLock, ModesOneAndTwoIssueAndTheSwitchTurnsEverythingOff) {
    ASSERT_TRUE(HasVideoLockQuery());
    // Modes 0 and 3 issue nothing even when enabled, and EnableVideoLock at 0 overrides the mode.
    const struct {
        int enable, mode, issues;
    } cases[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 1}, {1, 3, 0}, {0, 1, 0}, {0, 2, 0}};
    for (const auto& c : cases) {
        GetVideoLockVars().EnableVideoLock = c.enable;
        GetVideoLockVars().R_VideoLockMode = c.mode;
        const int before = Control()->EventIssues();
        IssueVideoLockForMode();
        // Called in every case: it finishes a query that was issued, so none is pending in the
        // next case, and it must also return when there was none.
        WaitVideoLock();
        EXPECT_EQ(Control()->EventIssues() - before, c.issues) << c.enable << " " << c.mode;
    }
    // Without a query nothing is issued or waited for.
    ReleaseVideoLockQuery();
    // The last case left the switch at 0, so the defaults are put back before the missing query is
    // tried.
    GetVideoLockVars() = VideoLockVars();
    const int before = Control()->EventIssues();
    IssueVideoLock();
    WaitVideoLock();
    EXPECT_EQ(Control()->EventIssues(), before);
}

TEST_F(VideoLock, NoQueryWithTheNoClearStart) {
    // SetUp has already made a query; it must go, or the check below would find that one.
    ReleaseVideoLockQuery();
    GetRenderModuleHooks().noClear = [] { return true; };
    CreateVideoLockQuery();
    // The hook is global and would stop later tests from getting their query.
    GetRenderModuleHooks().noClear = nullptr;
    EXPECT_FALSE(HasVideoLockQuery());
}

// Gamma ramp ----------------------------------------------------------------

struct GammaRamp : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        // Settings go back to their defaults before the reset, so that no test starts with a
        // change pending.
        GetGammaRampVars() = GammaRampVars();
        ResetGammaRamp();
    }
    void TearDown() override {
        GetGammaRampVars() = GammaRampVars();
        ResetGammaRamp();
        RenderCoreTest::TearDown();
    }
    const std::vector<D3DGAMMARAMP>& Sets() { return Control()->GammaRampSets(); }
    // Works out an entry independently of the code under test. i * 257 spreads 0 to 255 over 0 to
    // 65535; after the power and scale the result is capped and its high byte is copied into the
    // low one. For i = 64, exponent 1 and scale 2: 16448 * 2 = 32896, whose high byte is 128, and
    // 128 * 257 = 32896.
    static uint16_t Expected(int i, double exponent, double scale) {
        double r = std::pow(double(i * 257) / 65536.0, exponent) * scale * 65536.0;
        long e = r >= 65535.0 ? 65535 : long(r);
        return uint16_t((e >> 8) * 257);
    }
};

TEST_F(GammaRamp, SetOnlyWhenASettingChangedAndAlwaysSeenAsAChange) {
    UpdateGammaRamp();
    EXPECT_TRUE(Sets().empty()); // all ones after a reset

    // A gamma of 2 becomes the exponent 1 / 2, the 0.5 passed to Expected below.
    GetGammaRampVars().VideoGammaRGB = 2;
    UpdateGammaRamp();
    // One update sets the ramp twice: first a copy that differs slightly, then the real one, so
    // the second is seen as a change.
    ASSERT_EQ(Sets().size(), 2u);
    const D3DGAMMARAMP& last = Sets()[1];
    for (int i : {0, 1, 64, 128, 200, 255}) {
        EXPECT_EQ(last.red[i], Expected(i, 0.5, 1)) << i;
        EXPECT_EQ(last.green[i], last.red[i]);
        EXPECT_EQ(last.blue[i], last.red[i]);
        EXPECT_EQ(last.red[i] >> 8, last.red[i] & 0xFF); // both bytes alike
    }
    // Red entry 0 differs in its lowest bit between the two sets only.
    EXPECT_EQ(Sets()[0].red[0], last.red[0] ^ 1);
    EXPECT_EQ(Sets()[0].red[1], last.red[1]);
    D3DGAMMARAMP held;
    // The device must end up with the exact ramp, not the altered copy.
    device->GetGammaRamp(&held);
    EXPECT_EQ(held.red[0], last.red[0]);

    UpdateGammaRamp();
    EXPECT_EQ(Sets().size(), 2u); // nothing changed

    // A channel scale of 2 saturates red above the middle.
    GetGammaRampVars().VideoGammaRGB = 1;
    GetGammaRampVars().VideoScaleRed = 2;
    UpdateGammaRamp();
    ASSERT_EQ(Sets().size(), 4u);
    EXPECT_EQ(Sets()[3].red[64], Expected(64, 1, 2));
    // 200 * 257 * 2 = 102800 is over 65535 and is capped, while green keeps its unscaled value.
    EXPECT_EQ(Sets()[3].red[200], 0xFFFFu);
    EXPECT_EQ(Sets()[3].green[200], Expected(200, 1, 1));

    // After a reset the next update sets the ramp again when a value is not 1.
    ResetGammaRamp();
    UpdateGammaRamp();
    // The red scale is still 2, so forgetting the last settings is enough to cause another pair of
    // sets.
    EXPECT_EQ(Sets().size(), 6u);
}

// Game logic draws debug lines while it updates, outside any scene: the
// device would refuse each one.
struct DebugLineScene : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
    }
    // Counts the calls the device has refused. -1 means the device is of another class and has no
    // such count.
    int Refused() {
        auto* common = dynamic_cast<CommonDevice*>(device);
        return common ? common->invalidCalls : -1;
    }
};

TEST_F(DebugLineScene, ALineOutsideASceneReachesNoDeviceAndOneInsideIsDrawn) {
    const size_t before = Control()->Draws().size();
    const int refused = Refused();
    // Without this, -1 would equal -1 in the comparisons below and they would prove nothing.
    ASSERT_GE(refused, 0);
    DebugDrawLine(V3D(0, 0, 0), V3D(1, 0, 0), 0x800000u);
    EXPECT_EQ(Control()->Draws().size(), before);
    // Neither drawn nor refused: the line was dropped before it got to the device.
    EXPECT_EQ(Refused(), refused);
    ASSERT_TRUE(cache->BeginScene());
    DebugDrawLine(V3D(0, 0, 0), V3D(1, 0, 0), 0x800000u);
    EXPECT_EQ(Control()->Draws().size(), before + 1);
    EXPECT_TRUE(cache->EndScene());
    // The same call inside a scene adds one draw and no refusal, so it is the scene that decides.
    EXPECT_EQ(Refused(), refused);
}

} // namespace
