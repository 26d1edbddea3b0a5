// The shared particle buffers and the command buffer on the recording
// device, and the box visibility test against a set camera.
#include "ParticleKit.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Fx/Engine/ParticleSystem/ParticleVisibility.h"

#include <algorithm>

using namespace ptest;

namespace {

// Runs the particle code against the recording device, so that a test can count draws and uploaded
// bytes. Tests take one of two paths. On the immediate path, runs are written and drawn at once
// between ParticleRender_BeginFrame and ParticleRender_EndFrame. On the deferred path, a
// registered system is recorded by the worker and ParticleSystem_RenderPass replays it. The
// settings, buffers and recorded commands are global state, which is why both SetUp and TearDown
// put the settings back.
struct ParticleBuffers : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        RegisterTestKinds();
        Calls().clear();
        // A failed assert leaves SetUp at that line. GoogleTest then skips the test body but still
        // runs TearDown, so TearDown has to cope with a start that got only part of the way.
        ASSERT_TRUE(ParticleSystem_Init());
        ASSERT_TRUE(ParticleSystem_InitRender());
        ASSERT_TRUE(cache->BeginScene());
    }
    // Undoes SetUp from the end backwards. The systems are deleted while the particle system is
    // still up, before the two clean-up calls. Restoring the settings keeps a test's change, such
    // as ps_draw = 0, from reaching the next test.
    void TearDown() override {
        for (PS::CParticleSystem* s : systems)
            delete s;
        cache->EndScene();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // The fixture keeps the system pointer and deletes it in TearDown, so a test must not delete
    // it. A test that calls this more than once has to unregister the earlier system itself if it
    // should no longer be recorded.
    Built Add(const std::string& tag, int pass, bool defer) {
        Built b = MakeSystem(tag, pass, defer);
        systems.push_back(b.system);
        ParticleSystem_Register(b.system);
        return b;
    }
    // A list of quads drawn the way the renderers draw: runs as large as fit,
    // the overflow rule when nothing fits. Gives the runs drawn.
    std::vector<int> DrawQuads(int count) {
        std::vector<int> runs;
        while (count > 0) {
            // The three arguments describe one quad: 4 vertices, 24 bytes per vertex and 6
            // indices. The answer is in whole quads and counts what is left in both buffers of the
            // current pair.
            int fit = ParticleRender_ItemsThatFit(4, 24, 6);
            if (fit < 1) {
                if (!ParticleRender_HandleOverflow())
                    break;
                // A successful overflow call has moved on to other buffers, so the room is asked
                // for again. If there is still none the list ends here, which keeps the loop from
                // spinning without progress.
                fit = ParticleRender_ItemsThatFit(4, 24, 6);
                if (fit < 1)
                    break;
            }
            const int n = std::min(fit, count);
            void* v = nullptr;
            uint16_t* idx = nullptr;
            if (!ParticleRender_Reserve(kParticleVertexFVF, 24, 4 * n, &v, 6 * n, &idx))
                break;
            for (int q = 0; q < n; ++q) {
                // Indices count from the first vertex of the run, not of the buffer, so they
                // restart at 0 for each run. They fit 16 bits: the largest run, 10922 quads, ends
                // at index 43687. The vertices themselves are left unwritten, as the tests look
                // only at counts and bytes.
                const uint16_t b = uint16_t(4 * q);
                const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 3), uint16_t(b + 2), b};
                std::memcpy(idx + 6 * q, six, sizeof(six));
            }
            ParticleRender_DrawTriangles();
            ParticleRender_Commit();
            runs.push_back(n);
            count -= n;
        }
        return runs;
    }
    // Gives one triangle count per indexed draw, in the order drawn. A quad is two triangles, so a
    // run of 10922 quads shows up as 21844.
    std::vector<uint32_t> IndexedDrawPrims() {
        std::vector<uint32_t> prims;
        for (const RecordedDraw& d : Control()->Draws())
            if (d.kind == RECORDED_DRAW_INDEXED)
                prims.push_back(d.primCount);
        return prims;
    }
    std::vector<PS::CParticleSystem*> systems;
};

TEST_F(ParticleBuffers, StartLogsTheBuffersAndTheCommandBuffer) {
    EXPECT_TRUE(Logged("ParticleRender_Init\n"));
    EXPECT_TRUE(Logged(" VB/IB Init (VertexBuffer: 2 of 1024 Kb) (IndexBuffer: 2 of 256 Kb)\n"));
    // The expected line is built from sizeof because the command's size depends on the build. The
    // total is in whole Kb, with the fraction cut off by the integer division.
    char line[128];
    std::snprintf(line, sizeof(line), " CommandBuffer: (Count: 2048) (Size: %d b) (Total: %d Kb)\n",
                  int(sizeof(ParticleCommand)), int(sizeof(ParticleCommand) * 2048 / 1024));
    EXPECT_TRUE(Logged(line)) << line;
    ASSERT_NE(ParticleRender_SharedLight(), nullptr);
    EXPECT_EQ(ParticleRender_SharedLight()->kind, 5000);
}

// Asks for 12000 quads, more than one buffer pair holds. With ps_flush at 0 the list stops when
// the pair is full; at 1 a flush moves the remaining 1078 quads to the other pair.
TEST_F(ParticleBuffers, OverflowStopsTheListOrFlushesOnce) {
    for (int flush : {0, 1}) {
        SCOPED_TRACE(flush);
        GetParticleVars().ps_flush = flush;
        // Cleared in each round, so that the overflow message found below comes from this setting
        // and not from the round before.
        log.clear();
        ParticleRender_BeginFrame();
        // The vertices are the limit: 1024 Kb is 1048576 bytes, and at 96 bytes per quad that
        // gives 10922. The 256 Kb of indices would hold 21845 quads at 12 bytes each.
        EXPECT_EQ(ParticleRender_ItemsThatFit(4, 24, 6), 10922);
        Control()->ClearDraws();
        const int switches = ParticleRender_VertexSwitches();
        const std::vector<int> runs = DrawQuads(12000);
        EXPECT_TRUE(Logged("PS:: Render Buffers Overflow\n"));
        if (flush) {
            EXPECT_EQ(runs, (std::vector<int>{10922, 1078}));
            EXPECT_EQ(IndexedDrawPrims(), (std::vector<uint32_t>{21844, 2156}));
            EXPECT_EQ(ParticleRender_VertexSwitches(), switches + 1);
        } else {
            EXPECT_EQ(runs, (std::vector<int>{10922}));
            EXPECT_EQ(IndexedDrawPrims(), (std::vector<uint32_t>{21844}));
        }
        // No run is written past the buffers.
        void* v = nullptr;
        uint16_t* i = nullptr;
        // 43691 vertices of 24 bytes need 1048584 bytes, 8 more than the whole buffer, so this
        // must fail even on an empty pair. The pointer has to stay null on refusal.
        EXPECT_FALSE(ParticleRender_Reserve(kParticleVertexFVF, 24, 43691, &v, 6, &i));
        EXPECT_EQ(v, nullptr);
        ParticleRender_EndFrame();
        // Immediate draws upload as they go, so nothing may be left waiting when the frame ends.
        EXPECT_EQ(ParticleRender_PendingUploadBytes(), 0u);
    }
}

TEST_F(ParticleBuffers, RecordedRunsReplayAndThe2048thIsDropped) {
    Built b = Add("d", 5, true);
    // Each quad is recorded as a command of its own, so 2100 quads ask for more commands than the
    // buffer's 2048. Recording stops at 2047 and raises the overflow flag.
    b.emitter->quads = 2100;
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    // The worker fills the command buffer, so the counts and commands may be read only after this
    // wait. The other deferred tests keep the same order: begin frame, update, wait, inspect,
    // render.
    ParticleSystem_WaitWorker();
    EXPECT_EQ(ParticleRender_CommandCount(), 2047);
    EXPECT_TRUE(ParticleRender_CommandOverflow());
    int first = 0, end = 0;
    ParticleRender_PassRange(5, &first, &end);
    // The range is half open: end is one past the last command of the pass, so the difference is
    // the number of commands.
    EXPECT_EQ(end - first, 2047);
    Control()->ClearDraws();
    ParticleSystem_RenderPass(5);
    EXPECT_EQ(IndexedDrawPrims().size(), 2047u);
    ParticleSystem_EndFrame();
    // The menu frame's lone pass replays nothing of the last game frame.
    Control()->ClearDraws();
    ParticleSystem_RenderPass(5);
    EXPECT_TRUE(IndexedDrawPrims().empty());
}

TEST_F(ParticleBuffers, ReplayRebindsOnlyWhenTheContextChangesAndAnEmptyPassUploads) {
    Built b = Add("d", 5, true);
    TestRender* second = new TestRender;
    // The second renderer is deferred and set to the same pass as the first, so both record into
    // pass 5. It joins the batch after MakeSystem has run, hence the new count of renderers per
    // pass below.
    second->defer = true;
    second->SetPass(5);
    b.batch->AddRender(second);
    b.system->CountPassRenderers();
    b.emitter->quads = 2;
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    // Two renderers with two quads each make four commands.
    ASSERT_EQ(ParticleRender_CommandCount(), 4);
    EXPECT_EQ(ParticleRender_CommandAt(0).renderer, b.render);
    EXPECT_EQ(ParticleRender_CommandAt(3).renderer, second);
    // The second run starts right behind the first quad's 4 vertices of 24 bytes, which is 96.
    EXPECT_EQ(ParticleRender_CommandAt(1).vertexOffset, 96u);
    EXPECT_EQ(ParticleRender_CommandAt(1).primitiveCount, 2u);
    // Pass 7 recorded nothing: it replays nothing but uploads what the
    // worker wrote, four runs of 96 vertex and 12 index bytes.
    EXPECT_EQ(ParticleRender_PendingUploadBytes(), 4u * 108);
    ParticleSystem_RenderPass(7);
    EXPECT_EQ(ParticleRender_PendingUploadBytes(), 0u);
    const int binds = ParticleRender_ReplayBinds();
    Control()->ClearDraws();
    ParticleSystem_RenderPass(5);
    // The four commands come in two groups, one per renderer, so the replay binds twice and not
    // four times. The counter keeps running, so only the difference is compared.
    EXPECT_EQ(ParticleRender_ReplayBinds() - binds, 2);
    EXPECT_EQ(IndexedDrawPrims(), (std::vector<uint32_t>{2, 2, 2, 2}));
    ParticleSystem_EndFrame();
}

TEST_F(ParticleBuffers, ASecondFlushRefusesThePairThatHoldsRecordedRuns) {
    Built b = Add("d", 5, true);
    b.emitter->quads = 1;
    std::vector<bool> results;
    // Runs on the worker once the emitter's own quad is recorded in the first pair. The first
    // flush moves to the empty second pair, and the quad drawn there becomes command 1. The second
    // flush would go back to the first pair, whose recorded quad has not been replayed yet, so it
    // is refused and logged as an overflow.
    b.emitter->onSubmit = [&results] {
        results.push_back(ParticleRender_Flush());
        ParticleRender_DrawQuad(0, 0, 0, 1);
        results.push_back(ParticleRender_Flush());
    };
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Logged("PS:: Render Buffers Overflow\n"));
    ASSERT_EQ(ParticleRender_CommandCount(), 2);
    EXPECT_NE(ParticleRender_CommandAt(0).vertexBuffer, ParticleRender_CommandAt(1).vertexBuffer);
    // Offset 0 shows that the second pair was filled from its start.
    EXPECT_EQ(ParticleRender_CommandAt(1).vertexOffset, 0u);
    Control()->ClearDraws();
    ParticleSystem_RenderPass(5);
    EXPECT_EQ(IndexedDrawPrims().size(), 2u);
    ParticleSystem_EndFrame();
}

TEST_F(ParticleBuffers, ImmediateQuadsDrawOneBehindTheOther) {
    ParticleRender_BeginFrame();
    Control()->ClearDraws();
    ParticleRender_DrawQuad(1, 2, 3, 0.5f);
    ASSERT_EQ(Control()->Draws().size(), 1u);
    EXPECT_EQ(Control()->Draws()[0].primCount, 2u);
    EXPECT_EQ(Control()->Draws()[0].numVertices, 4u);
    // The next run maps again and goes on behind the first.
    ParticleRender_DrawQuad(1, 2, 3, 0.5f);
    ASSERT_EQ(Control()->Draws().size(), 2u);
    // Two quads of the 10922 are used up, so the second run was placed behind the first and did
    // not overwrite it.
    EXPECT_EQ(ParticleRender_ItemsThatFit(4, 24, 6), 10920);
    GetParticleVars().ps_draw = 0;
    ParticleRender_DrawQuad(1, 2, 3, 0.5f);
    EXPECT_EQ(Control()->Draws().size(), 2u);
    // With ps_draw at 0 the quad is not drawn, yet it still takes its place in the buffers: the
    // room drops by one more.
    EXPECT_EQ(ParticleRender_ItemsThatFit(4, 24, 6), 10919);
    ParticleRender_EndFrame();
}

TEST_F(ParticleBuffers, AnImmediateDrawUploadsTheBytesItWrote) {
    // Runs of n quads (4 vertices of 24 bytes, 6 indices of 2), one after the
    // other in one frame, and after a flush onto the other pair.
    ParticleRender_BeginFrame();
    for (bool flushFirst : {false, true}) {
        if (flushFirst) {
            // Flushing works here because immediate runs are already drawn and leave no recorded
            // commands in the other pair.
            ASSERT_TRUE(ParticleRender_Flush());
        }
        for (int n : {1, 7, 300}) {
            SCOPED_TRACE(n);
            const uint64_t before = BufferBytesUploaded();
            EXPECT_EQ(DrawQuads(n), std::vector<int>{n});
            // A quad costs 96 vertex bytes and 12 index bytes, so the three runs upload 108, 756
            // and 32400 bytes. A larger figure would mean that earlier runs were uploaded again.
            EXPECT_EQ(BufferBytesUploaded() - before, uint64_t(n) * (4 * 24 + 6 * 2));
        }
    }
    // Not drawn, not uploaded.
    GetParticleVars().ps_draw = 0;
    const uint64_t before = BufferBytesUploaded();
    DrawQuads(5);
    EXPECT_EQ(BufferBytesUploaded(), before);
    ParticleRender_EndFrame();
}

TEST_F(ParticleBuffers, AWorkerFlushLeavesTheUploadsToTheReplay) {
    // The first system's runs overflow on the worker: with "ps_flush" the
    // second's go to the other pair. The worker uploads nothing; the replay
    // draws both.
    for (int flush : {0, 1}) {
        SCOPED_TRACE(flush);
        GetParticleVars().ps_flush = flush;
        Built b = Add("d", 5, true);
        b.emitter->quads = 1;
        // Called on the worker after the first emitter's quad. The result is ignored on purpose of
        // the test: the second emitter submits its quad either way, and only the buffer pair it
        // lands in depends on ps_flush.
        b.emitter->onSubmit = [] { ParticleRender_HandleOverflow(); };
        TestEmitter* second = new TestEmitter;
        second->live = 1;
        second->quads = 1;
        b.batch->AddEmitter(second);
        // The emitter was added after the system was built, so the particle count has to be taken
        // again to include it.
        b.system->CountParticles();
        ParticleSystem_BeginFrame();
        const uint64_t before = BufferBytesUploaded();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        EXPECT_EQ(BufferBytesUploaded(), before) << "no upload from the worker";
        ASSERT_EQ(ParticleRender_CommandCount(), 2);
        // The pairs differ exactly when flushing is on. In both cases two quads, 216 bytes, wait
        // for the replay.
        EXPECT_EQ(ParticleRender_CommandAt(0).vertexBuffer != ParticleRender_CommandAt(1).vertexBuffer, flush == 1);
        EXPECT_EQ(ParticleRender_PendingUploadBytes(), 2u * 108);
        Control()->ClearDraws();
        ParticleSystem_RenderPass(5);
        EXPECT_EQ(BufferBytesUploaded() - before, 2u * 108);
        EXPECT_EQ(IndexedDrawPrims(), (std::vector<uint32_t>{2, 2}));
        ParticleSystem_EndFrame();
        // The system lives on until TearDown. If it stayed registered, the next round would record
        // it as well and find more than two commands.
        ParticleSystem_Unregister(b.system);
    }
}

// Words are laid out as alpha, red, green, blue from the top byte down. Channels are cut and not
// rounded: 0.5 * 255 = 127.5 gives 7F. The colour scale leaves alpha alone, and values above 1 end
// at FF. A red of -0.1 is expected to give FF, not 00.
TEST(ParticleColours, PackingTable) {
    struct Case {
        float r, g, b, a, scale;
        uint32_t word;
    } cases[] = {
        {1, 1, 1, 1, 0.5f, 0xFF7F7F7Fu},   {1, 1, 1, 1.5f, 0.5f, 0xFF7F7F7Fu}, {-0.1f, 0.5f, 0, 0.5f, 1, 0x7FFF7F00u},
        {2, 0, 0, 0, 1, 0x00FF0000u},      {0, 0, 0, 0, 1, 0x00000000u},
    };
    for (const Case& c : cases) {
        ParticleRender_SetColorScale(c.scale);
        const float rgb[3] = {c.r, c.g, c.b};
        EXPECT_EQ(PackParticleColor(rgb, c.a), c.word) << c.r << " " << c.g << " " << c.b << " " << c.a;
        const float rgba[4] = {c.r, c.g, c.b, c.a};
        EXPECT_EQ(PackParticleColorRGBA(rgba), c.word);
    }
    // The scale is global and outlives a call, so it is set to 1 before the lit case and stays
    // there for later tests.
    ParticleRender_SetColorScale(1);
    const float rgb[3] = {1, 0.5f, 1}, light[3] = {0.5f, 1, 0};
    // The light multiplies channel by channel: 1 * 0.5, 0.5 * 1 and 1 * 0 give 7F, 7F and 00.
    EXPECT_EQ(PackParticleColorLit(rgb, light, 1), 0xFF7F7F00u);
}

// Camera at the origin looking down +z.
struct BoxVisibility : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        GetParticleVars() = ParticleVars();
        M4D view, projection;
        // The angle is 90 degrees with a square aspect, so at depth z the view reaches from -z to
        // z sideways. At z = 20 the left edge is at x = -20, which the edge cases below rely on.
        // Near and far are 1 and 100.
        MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
        SetViewMatrix(view);
        SetProjectionMatrix(projection);
        SetCameraMatrices(view, projection);
    }
    void TearDown() override {
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // The second argument is half the edge length, so 0 gives a box whose minimum and maximum are
    // the same point.
    static PS::ParticleBox Box(V3D c, float h) {
        PS::ParticleBox b;
        b.min = V3D(c.x - h, c.y - h, c.z - h);
        b.max = V3D(c.x + h, c.y + h, c.z + h);
        return b;
    }
};

TEST_F(BoxVisibility, Cases) {
    struct Case {
        const char* name;
        V3D centre;
        float half;
        bool swap;
        bool visible;
    } cases[] = {
        {"wholly inside", V3D(0, 0, 20), 1, false, true},
        {"behind the camera", V3D(0, 0, -20), 1, false, false},
        {"beside the view", V3D(200, 0, 20), 1, false, false},
        {"across the left edge", V3D(-20, 0, 20), 2, false, true},
        {"across the edge, minimum and maximum swapped", V3D(-20, 0, 20), 2, true, true},
    };
    for (const Case& c : cases) {
        PS::ParticleBox b = Box(c.centre, c.half);
        if (c.swap)
            std::swap(b.min, b.max);
        EXPECT_EQ(IsParticleBoxVisible(nullptr, b, nullptr, true, false, nullptr), c.visible) << c.name;
        EXPECT_NEAR(ParticleLastTestedCentre().x, c.centre.x, 1e-4f) << c.name;
    }
    // A box of no size is visible and leaves the last centre alone.
    const V3D last = ParticleLastTestedCentre();
    // The point lies behind the camera, so the answer comes from its size and not from its place.
    EXPECT_TRUE(IsParticleBoxVisible(nullptr, Box(V3D(0, 0, -50), 0), nullptr, true, true, nullptr));
    EXPECT_EQ(ParticleLastTestedCentre().x, last.x);
    // Placed by a matrix: the box behind the camera moved in front of it.
    M4D move;
    move.SetTranslation(V3D(0, 0, 40));
    // Moved by 40, the centre goes from z = -20 to 20, and the remembered centre is the moved one.
    EXPECT_TRUE(IsParticleBoxVisible(&move, Box(V3D(0, 0, -20), 1), nullptr, true, false, nullptr));
    EXPECT_NEAR(ParticleLastTestedCentre().z, 20.0f, 1e-4f);
    // Both settings off, or both flags false: visible; only the centre changes.
    GetParticleVars().ps_checkbounding = 0;
    GetParticleVars().ps_checksectors = 0;
    EXPECT_TRUE(IsParticleBoxVisible(nullptr, Box(V3D(0, 0, -30), 1), nullptr, true, true, nullptr));
    EXPECT_NEAR(ParticleLastTestedCentre().z, -30.0f, 1e-4f);
    GetParticleVars() = ParticleVars();
    EXPECT_TRUE(IsParticleBoxVisible(nullptr, Box(V3D(0, 0, -30), 1), nullptr, false, false, nullptr));
    // "ps_checkbounding" 2 frames the tested rectangle: yellow when it is seen.
    static std::vector<uint32_t> frames;
    frames.clear();
    // Keeps the first colour of each sink call, with the alpha byte masked off.
    SetDebug2DSink([](const V3D*, int, const uint32_t* colours) { frames.push_back(colours[0] & 0xFFFFFFu); });
    GetParticleVars().ps_checkbounding = 2;
    cache->SetViewport(D3DVIEWPORT9{0, 0, 640, 480, 0, 1});
    EXPECT_TRUE(IsParticleBoxVisible(nullptr, Box(V3D(-20, 0, 20), 2), nullptr, true, false, nullptr));
    // The sink is taken away before the assert, which leaves the test on failure and would
    // otherwise leave the sink installed.
    SetDebug2DSink(nullptr);
    ASSERT_EQ(frames.size(), 4u);
    for (uint32_t c : frames)
        EXPECT_EQ(c, 0xFFFF00u);
}

} // namespace
