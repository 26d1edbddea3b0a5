// The particle runtime: the pool report, the table look-ups, registration,
// the frame driver's switches, draw order, statistics and the worker.
#include "ParticleKit.h"

#include "Global/Math/Matrix.h"
#include "platform/thread/Thread.h"

#include <cmath>

using namespace ptest;

namespace {

using Runtime = ParticleRuntimeTest;

// The expected figures follow from the slot count. BS matches one bit per slot plus 4 bytes (16384
// / 8 + 4 = 2052), FQ matches 4 bytes per slot plus 4 (65540), and T adds both to slots times
// object size. With 0 slots just the two 4-byte remainders are left, so T is 8 whatever the object
// size.
TEST_F(Runtime, StartUpReportsEveryPoolAndZeroSlotPoolsServeExtras) {
    ASSERT_NE(log.find("PS: LOG_PoolInfo\n"), std::string::npos) << log;
    const uint32_t node = uint32_t(sizeof(VoidPtrNode));
    char voidPtr[160];
    std::snprintf(voidPtr, sizeof(voidPtr), " (VoidPtr) [InPool:0 Extra:0] [Pool:16384 Obj:%u BS:2052 FQ:65540 T:%u]\n",
                  node, 16384 * (node + 4) + 2052 + 4);
    EXPECT_NE(log.find(voidPtr), std::string::npos) << log;
    EXPECT_NE(log.find("  (CParticleDynamic_ModelInfo) [InPool:0 Extra:0] [Pool:0 Obj:"), std::string::npos) << log;
    EXPECT_NE(log.find("BS:4 FQ:4 T:8]\n"), std::string::npos) << log;
    for (const char* label : {"(CParticleStatic)", "(CParticleDynamic)", "(CParticleDynamic_StickyInfo)",
                              "(CParticleDynamic_TrailInfo)", "(CParticleDynamic_PhysicsInfo)", "(CParticleLeaf)",
                              "(CParticlePointList)", "(CParticlePointList_Point)", "(CParticleGlass)"})
        EXPECT_NE(log.find(label), std::string::npos) << label;
    // A 0-slot pool hands out general blocks and counts them as extras.
    VMemPool& model = ParticlePoolAt(PSPOOL_DynamicModel);
    // The pool has no slot to give, so this block moves Extra from 0 to 1 in the next report while
    // InPool stays 0.
    void* a = model.Alloc();
    ASSERT_NE(a, nullptr);
    log.clear();
    ParticleSystem_LogPoolInfo(false);
    EXPECT_NE(log.find("  (CParticleDynamic_ModelInfo) [InPool:0 Extra:1] [Pool:0 Obj:"), std::string::npos) << log;
    model.Free(a);
    // A fresh pool hands its slots out in address order.
    VMemPool& dyn = ParticlePoolAt(PSPOOL_Dynamic);
    // Both blocks are held at once, so the second cannot be the first one's slot handed out again.
    // This needs a pool from which the fixture has taken nothing yet.
    uint8_t* first = static_cast<uint8_t*>(dyn.Alloc());
    uint8_t* second = static_cast<uint8_t*>(dyn.Alloc());
    EXPECT_EQ(second - first, ptrdiff_t(dyn.BlockBytes()));
    dyn.Free(second);
    dyn.Free(first);
}

// One block is kept across the clean-up. Its pool must keep its memory and name the count in the
// log, while the Dynamic pool, with nothing in use, gives its memory up.
TEST_F(Runtime, ShutdownKeepsAPoolWhoseBlocksAreStillInUse) {
    VMemPool& pool = ParticlePoolAt(PSPOOL_Static);
    void* live = pool.Alloc();
    ASSERT_TRUE(pool.Owns(live));
    // The pattern is read back after the clean-up, which shows that the block's contents survived
    // as well as the pool's claim to them.
    std::memset(live, 0x5A, pool.BlockBytes());
    log.clear();
    ParticleSystem_CleanUp();
    EXPECT_NE(log.find("PS: pool (CParticleStatic) keeps its block: 1 blocks still in use"), std::string::npos) << log;
    EXPECT_TRUE(pool.HasMemory());
    EXPECT_EQ(static_cast<uint8_t*>(live)[0], 0x5A);
    EXPECT_FALSE(ParticlePoolAt(PSPOOL_Dynamic).HasMemory());
    // The late block goes back to the pool that kept its memory before the system starts again, so
    // the new start finds no block in use there.
    pool.Free(live);
    ASSERT_TRUE(ParticleSystem_Init());
    EXPECT_TRUE(ParticlePoolAt(PSPOOL_Dynamic).HasMemory());
}

TEST(ParticleTables, SinCosIndexEdgesAndYawPitchRoll) {
    // 4 steps per degree times degrees per radian: about 229.18 table steps per radian, 1440 for a
    // full turn. The index rounds down and then wraps, so -0.5 steps gives -1 and thus 1439, -1.2
    // gives -2 and thus 1438, and a full turn comes back to 0.
    const float k = 4.0f * 57.29578f;
    struct Case {
        float angle;
        int index;
    } cases[] = {{0.0f, 0}, {-0.5f / k, 1439}, {-1.2f / k, 1438}, {6.2831855f, 0}, {1.0f / k + 1e-6f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParticleSinCosIndex(c.angle), c.index) << c.angle;
    BuildParticleSinCosTables();
    float s = 0, co = 0;
    // This angle is about 360.02 steps, so entry 360 is used. The true cosine here is about
    // -0.0001, outside the tolerance of 0.00001: the check passes only because the angle snaps to
    // the table step.
    ParticleSinCos(float(M_PI / 2) + 1e-4f, &s, &co);
    EXPECT_NEAR(s, 1.0f, 1e-5f);
    EXPECT_NEAR(co, 0.0f, 1e-5f);
    // Roll about Z, then pitch about X, then yaw about Y, at whole table steps.
    const float step = 6.2831855f / 1440.0f;
    // Whole steps (25, 9.25 and 62.5 degrees) let table values be compared with exact matrices.
    // The small addend keeps float rounding from dropping an angle just below its step, which
    // would select the entry before it.
    const float yaw = 100 * step + 1e-6f, pitch = 37 * step + 1e-6f, roll = 250 * step + 1e-6f;
    M4D m, rz, rx, ry, t, expected;
    ParticleRotationYawPitchRoll(&m, yaw, pitch, roll);
    M4DRotationZ(&rz, roll);
    M4DRotationX(&rx, pitch);
    M4DRotationY(&ry, yaw);
    // The middle argument receives the product, so t is roll times pitch and the next call appends
    // yaw. Matrix products do not commute; another order gives another rotation.
    M4DMultiply(rz, &t, rx);
    M4DMultiply(t, &expected, ry);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected.m[i], 1e-4f) << i;
    FreeParticleSinCosTables();
    const int r = ParticleRandomInt();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
    const float f = ParticleRandomRange(2.0f, 3.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LT(f, 3.0f);
}

TEST_F(Runtime, RegisterTwiceAddsOneNodeAndUnknownUnregisterFails) {
    // MakeSystem leaves the system unregistered, unlike Add, so the first Register call below is
    // the one that adds it.
    Built b = MakeSystem("a", 5, false);
    systems.push_back(b.system);
    EXPECT_TRUE(ParticleSystem_Register(b.system));
    EXPECT_FALSE(ParticleSystem_Register(b.system));
    EXPECT_EQ(ParticleSystem_ActiveCount(), 1);
    // A single call must empty the list again; a second node from the refused registration would
    // keep the count at 1.
    EXPECT_TRUE(ParticleSystem_Unregister(b.system));
    EXPECT_FALSE(ParticleSystem_Unregister(b.system));
    EXPECT_EQ(ParticleSystem_ActiveCount(), 0);
}

// Each case turns one switch off and looks at five effects of the same frame. In the call strings
// "R" marks a draw recorded by the draw-list job and "M" one made while its pass renders.
// Recording comes before the passes, hence "d:5:R" ahead of "i:3:M"; without "ps_cb" both draw in
// their passes, and 3 comes before 5.
TEST_F(Runtime, SwitchesDecideWhatIsPreparedUpdatedRecordedAndDrawn) {
    struct Case {
        const char* name;
        int* value;
        bool prepared, updated, statistics, drawList;
        std::vector<std::string> calls;
    };
    ParticleVars& v = GetParticleVars();
    const std::vector<std::string> normal = {"d:5:R", "i:3:M"};
    const Case cases[] = {
        {"defaults", nullptr, true, true, true, true, normal},
        {"ps_update", &v.ps_update, false, false, true, true, normal},
        {"ps_render", &v.ps_render, true, true, false, true, {}},
        {"ps_cb", &v.ps_cb, true, true, true, true, {"i:3:M", "d:5:M"}},
        {"ps_sortgroups", &v.ps_sortgroups, true, true, true, false, normal},
    };
    Built d = Add("d", 5, true);
    Add("i", 3, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case pointers aim into this same object. Assigning a fresh value resets the fields
        // without moving them, so the pointers stay valid, but the reset has to come before the
        // switch is cleared or it would undo it.
        v = ParticleVars();
        v.ps_checkvisibility = 0;
        if (c.value)
            *c.value = 0;
        Calls().clear();
        // Frames add to the statistics without zeroing them, so the counts of the case before
        // would otherwise hide a switch that stops the counting.
        ParticleStats() = ParticleFrameStats();
        d.emitter->preUpdates = d.emitter->updates = 0;
        RunFrame({3, 5});
        EXPECT_EQ(d.emitter->preUpdates > 0, c.prepared);
        EXPECT_EQ(d.emitter->updates > 0, c.updated);
        EXPECT_EQ(ParticleStats().systemsActive > 0, c.statistics);
        EXPECT_EQ(ParticleSystem_DrawListCount() > 0, c.drawList);
        EXPECT_EQ(Calls(), c.calls);
    }
    // With updates off the frame time keeps its old value.
    v = ParticleVars();
    ParticleSystem_SetFrameTime(0.25f);
    v.ps_update = 0;
    ParticleSystem_SetFrameTime(0.5f);
    EXPECT_EQ(ParticleSystem_GetFrameTime(), 0.25f);
}

// A frame uses the step up: 0.1 times the speed 2 gives 0.2, and the next frame, with no new
// SetFrameTime, gets 0. The emitter is still updated then, hence two updates.
TEST_F(Runtime, AFrameWithoutAnEffectStepUpdatesWithZero) {
    Built b = Add("a", 5, false);
    GetParticleVars().ps_speed = 2.0f;
    ParticleSystem_SetFrameTime(0.1f);
    RunFrame();
    EXPECT_FLOAT_EQ(b.emitter->lastDt, 0.2f);
    RunFrame();
    EXPECT_FLOAT_EQ(b.emitter->lastDt, 0.0f);
    EXPECT_EQ(b.emitter->updates, 2);
}

// The last argument of Add is the group: d (-3), then b and c (both 1), then a (2). With sorting
// off the order is plain registration order.
TEST_F(Runtime, LowerGroupsDrawFirstAndEqualGroupsKeepRegistrationOrder) {
    Add("a", 5, false, 2);
    Add("b", 5, false, 1);
    Add("c", 5, false, 1);
    Add("d", 5, false, -3);
    RunFrame({5});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"d:5:M", "b:5:M", "c:5:M", "a:5:M"}));
    GetParticleVars().ps_sortgroups = 0;
    Calls().clear();
    RunFrame({5});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a:5:M", "b:5:M", "c:5:M", "d:5:M"}));
}

// One system more than the list holds is added, all in the same group, so the stable order puts
// "last" at the end, where it finds no room. The frame still draws the full list.
TEST_F(Runtime, The2049thSystemIsLeftOutWhileSorting) {
    for (int n = 0; n < kParticleDrawListSize + 1; ++n)
        Add(n == kParticleDrawListSize ? "last" : "s", 5, false);
    RunFrame({5});
    EXPECT_EQ(ParticleSystem_DrawListCount(), kParticleDrawListSize);
    EXPECT_EQ(Calls().size(), size_t(kParticleDrawListSize));
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "last:5:M"), 0);
}

TEST_F(Runtime, StatisticsAreZeroedOnlyByAnOverlayFrame) {
    Add("a", 5, false);
    RunFrame();
    ParticleSystem_DrawStats(); // "ps_debug" 0: nothing shown, nothing zeroed
    RunFrame();
    // One system over two frames counts as 2, since the sums run on until an overlay frame ends
    // them.
    EXPECT_EQ(ParticleStats().systemsActive, 2);
    EXPECT_EQ(ParticleStats().pass[5].renderersActive, 2);
    GetParticleVars().ps_debug = 1;
    ParticleSystem_DrawStats(); // no debug font here: nothing drawn, the counts end all the same
    EXPECT_EQ(ParticleStats().systemsActive, 0);
    EXPECT_EQ(ParticleStats().pass[5].renderersActive, 0);
}

TEST_F(Runtime, JobsRunOnTheWorker) {
    Built b = Add("d", 5, true);
    EXPECT_TRUE(ParticleWorkerRunning());
    RunFrame();
    EXPECT_NE(log.find("PS: update job on PS_Thread\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PS: draw-list job on PS_Thread\n"), std::string::npos) << log;
    EXPECT_EQ(b.emitter->updates, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"d:5:R"}));
    // The first frame names its calls in order.
    const char* order[] = {"PS: ParticleSystem_BeginFrame\n", "PS: update job on PS_Thread\n",
                           "PS: ParticleSystem_SyncUpdate\n", "PS: draw-list job on PS_Thread\n",
                           "PS: ParticleSystem_WaitWorker\n",
                           "PS: ParticleSystem_RenderPass 2\n", "PS: ParticleSystem_EndFrame\n"};
    // Each search starts at the previous hit, so a line logged too early is not found. Other lines
    // may stand between the expected ones.
    size_t at = 0;
    for (const char* line : order) {
        const size_t next = log.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << log;
        at = next;
    }
}

// The fixture's worker already runs, so the system is stopped and started again under the
// simulated failure. The draws still read "R": recording depends on the job, not on the thread
// that runs it.
TEST_F(Runtime, AWorkerThatCannotStartLeavesTheJobsToTheMainThread) {
    ParticleSystem_CleanUp();
    log.clear();
    CThread::SimulateStartFailure(3);
    ASSERT_TRUE(ParticleSystem_Init());
    // Lifted as soon as the start has been tried, so that threads started later are not affected.
    CThread::SimulateStartFailure(0);
    EXPECT_FALSE(ParticleWorkerRunning());
    EXPECT_NE(log.find("PS: PS_Thread could not start; the particle jobs run on the main thread\n"), std::string::npos)
        << log;
    Built b = Add("d", 5, true);
    RunFrame();
    RunFrame();
    EXPECT_EQ(b.emitter->updates, 2);
    EXPECT_NE(log.find("PS: update job on the main thread\n"), std::string::npos) << log;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"d:5:R", "d:5:R"}));
}

TEST_F(Runtime, UnregisteringLeavesTheDrawListAtOnce) {
    Built a = Add("a", 10, false);
    Built b = Add("b", 10, false);
    RunFrame({10});
    ASSERT_EQ(ParticleSystem_DrawListCount(), 2);
    // Deleting a registered system takes it out of both lists.
    systems.erase(std::find(systems.begin(), systems.end(), a.system));
    delete a.system;
    EXPECT_EQ(ParticleSystem_DrawListCount(), 1);
    EXPECT_EQ(ParticleSystem_DrawListAt(0).system, b.system);
    EXPECT_TRUE(ParticleSystem_Unregister(b.system));
    EXPECT_EQ(ParticleSystem_DrawListCount(), 0);
    // The menu frame draws pass 10 alone and walks no dead system.
    Calls().clear();
    // No new frame is begun, so this pass works from the list built earlier. A system that stayed
    // in it after its delete would be reached here.
    ParticleSystem_RenderPass(10);
    EXPECT_TRUE(Calls().empty());
}

// System "a" sits in pass 0, so a pass number let through by mistake would show up as a call. The
// numbers test both sides of the range, and 12 is its last valid value. The frame is driven by
// hand to place these passes between the wait and the end.
TEST_F(Runtime, PassesOutsideOneToTwelveDoNothing) {
    Add("a", 0, false);
    Add("b", 12, false);
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    for (int pass : {-1, 0, 13, 1000})
        ParticleSystem_RenderPass(pass);
    EXPECT_TRUE(Calls().empty());
    ParticleSystem_RenderPass(12);
    ParticleSystem_EndFrame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b:12:M"}));
}

} // namespace
