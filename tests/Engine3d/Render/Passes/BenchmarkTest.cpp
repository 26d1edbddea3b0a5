// The fill-rate benchmark on the recording device: its result slots, the
// quad count, a target the device cannot make, and the table's positions.
#include "../RenderCoreKit.h"
#include "Engine3d/Render/Passes/Benchmark.h"
#include "Engine3d/Render/Passes/RenderPasses.h"

using namespace RT;

namespace {

// Runs the fill-rate benchmark with known settings and counts what it draws. Start sets the global
// variables, opens a scene and hands back effect 65, or null without a render frame, so its
// callers check the pointer first. TearDown ends the scene and resets the globals, which would
// otherwise carry over into later tests.
struct BenchmarkTest : RenderCoreTest {
    CBenchmark* Start() {
        InstallRenderPasses();
        GetBenchmarkVars() = BenchmarkVars();
        GetBenchmarkVars().RT_Benchmark = 1;
        GetBenchmarkVars().RT_FBAnalyze = 1;
        UseRecording(320, 240);
        Restore();
        EXPECT_TRUE(cache->BeginScene());
        return g_pRenderFrame ? static_cast<CBenchmark*>(g_pRenderFrame->GetEffect(65)) : nullptr;
    }
    void TearDown() override {
        if (cache)
            cache->EndScene();
        GetBenchmarkVars() = BenchmarkVars();
        RenderCoreTest::TearDown();
    }
};

} // namespace

TEST_F(BenchmarkTest, ResultIndexAndTablePositions) {
    // The index is t * 10 + p * 2 + b: the last case gives 80 + 8 + 1 = 89.
    const struct {
        int t, p, b, index;
    } cases[] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 4, 1, 9}, {1, 0, 0, 10}, {8, 4, 1, 89}};
    for (const auto& c : cases)
        EXPECT_EQ(CBenchmark::ResultIndex(c.t, c.p, c.b), c.index);
    float x, y;
    CBenchmark::SizePosition(2, 1, &x, &y);
    EXPECT_EQ(x, 45 * 9 + 40);
    EXPECT_EQ(y, 20);
    CBenchmark::TimePosition(1, 0, 3, 1, &x, &y);
    EXPECT_EQ(x, 45 * 4 + 40);
    EXPECT_EQ(y, 40 + 135 + 15);
}

TEST_F(BenchmarkTest, MeasuresEveryTargetProgramAndBlendOnlyWhenAsked) {
    CBenchmark* b = Start();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(g_pRenderFrame->GetEffect(66), nullptr);
    EXPECT_TRUE(g_pRenderFrame->GetEffect(66)->IsActive());
    for (CRenderTarget* t : b->targets)
        ASSERT_NE(t, nullptr);
    EXPECT_EQ(b->targets[8]->GetWidth(), 1024u);
    EXPECT_EQ(b->targets[8]->GetFormat(), RTF_ARGB_32F);
    EXPECT_FALSE(b->IsActive()); // RT_BenchmarkValue 0
    GetBenchmarkVars().RT_BenchmarkValue = 1;
    GetBenchmarkVars().RT_BenchmarkCount = 2;
    // Drops the draws recorded so far, so that the count below is the benchmark's alone.
    Control()->ClearDraws();
    // IsActive itself runs the measurement: 9 targets, 5 programs, 2 blends and 2 quads each make
    // 180 draws before Render is called.
    ASSERT_TRUE(b->IsActive());
    EXPECT_EQ(b->quadsDrawn, 9 * 5 * 2 * 2);
    EXPECT_EQ(Control()->Draws().size(), size_t(9 * 5 * 2 * 2));
    for (float r : b->results)
        EXPECT_GE(r, 0);
    // A count of 0 measures the flushes alone.
    GetBenchmarkVars().RT_BenchmarkCount = 0;
    Control()->ClearDraws();
    ASSERT_TRUE(b->IsActive());
    // The counter starts again with each measurement; a running total would still read 180.
    EXPECT_EQ(b->quadsDrawn, 0);
    EXPECT_TRUE(Control()->Draws().empty());
    EXPECT_TRUE(b->Render());
}

TEST_F(BenchmarkTest, MissingTargetIsSkipped) {
    CBenchmark* b = Start();
    ASSERT_NE(b, nullptr);
    // As when the device cannot make the 1024 float target.
    b->targets[8]->Release();
    delete b->targets[8];
    // The null pointer is what marks the target as missing; left as it was, it would point to a
    // deleted object.
    b->targets[8] = nullptr;
    GetBenchmarkVars().RT_BenchmarkValue = 1;
    GetBenchmarkVars().RT_BenchmarkCount = 1;
    // Measured results are 0 or more, so a -1 that survives shows that slot 80 was not written.
    b->results[CBenchmark::ResultIndex(8, 0, 0)] = -1;
    ASSERT_TRUE(b->IsActive());
    EXPECT_EQ(b->quadsDrawn, 8 * 5 * 2);
    EXPECT_EQ(b->results[CBenchmark::ResultIndex(8, 0, 0)], -1);
    EXPECT_TRUE(b->Render());
}
