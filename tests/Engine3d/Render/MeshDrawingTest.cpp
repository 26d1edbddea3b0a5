// The render core's drawing services: camera state and visibility tests,
// material application, DrawMeshNode with its palettes and queries, the
// mesh batch queue, GPU queries and the occlusion slots (recording device).
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "RenderCoreKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Feeds hand-built cameras, mesh parts, materials and queries to the drawing code and checks the
// numbers and device states that come out. The mesh fixtures put TestPipeline in place of the
// active pipeline; it logs each indexed draw with the world matrix's x, so a test can tell which
// part was drawn, in what order and with which matrix. Much of the state is global, such as the
// pass mask, the frame counter, the camera and the queues, so set-up gives it known values and
// tear-down flushes what is queued while the pipeline and buffers still exist.
M4D Projection() {
    M4D p;
    // With 90 degrees and aspect 1 the half width of the view equals the depth: at z 50 the side
    // planes lie at x -50 and 50. The expected numbers of the camera tests rest on this.
    MatrixPerspectiveFov(&p, 1.5707964f, 1, 1, 100);
    return p;
}

// Camera at the origin looking down +z, 90 degrees, near 1, far 100.
sFrustum Frustum(const M4D& view = M4D()) {
    sFrustum f;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so needs a void
    // function.
    EXPECT_TRUE(BuildFrustum(&f, view, Projection()));
    return f;
}

TEST(CameraState, VisibilityTestsAgainstTheFrustum) {
    const sFrustum f = Frustum();
    struct Sphere {
        V3D c;
        float r;
        int code;
        bool fully;
    } spheres[] = {
        {V3D(0, 0, 50), 5, 0, true},     // well inside
        {V3D(0, 0, 50), 40, 0, false},   // across the left and right planes from inside
        {V3D(0, 0, 200), 10, 1, false},  // beyond the far plane
        {V3D(0, 0, -10), 2, 2, false},   // behind the eye: the near plane
        {V3D(-200, 0, 50), 10, 3, false} // left
    };
    // The codes are a plane's index plus one, 0 for not culled: far 1, near 2, left 3. The second
    // sphere is 50 / sqrt(2), about 35.4, from the side planes, less than its radius of 40, so it
    // is visible but not fully inside.
    for (const Sphere& s : spheres) {
        // 99 is no expected code, so an answer that was never written fails the check.
        uint8_t code = 99;
        CullSpheresByFrustum(f, &s.c, &s.r, 1, &code);
        EXPECT_EQ(code, s.code) << s.c.x << "," << s.c.z << " r " << s.r;
        // Starts as the opposite of the expected value, so the check below also fails if the test
        // leaves it unwritten.
        bool fully = !s.fully;
        EXPECT_EQ(SphereFrustumTest(f, s.c, s.r, &fully), s.code == 0);
        if (s.code == 0) {
            EXPECT_EQ(fully, s.fully);
        }
    }
    struct Segment {
        V3D a, b;
        int answer;
    } segments[] = {
        {V3D(-100, 0, 50), V3D(100, 0, 50), 0},    // left to right through the view
        {V3D(0, 0, 50), V3D(0, 0, 500), 0},        // one end inside
        {V3D(-50, 0, 150), V3D(50, 0, 200), 1},    // both beyond the far plane
        {V3D(-50, 0, 10), V3D(10, 50, 10), 10},    // left and top, passing the corner outside
    };
    // No single plane excludes the last segment: its first end is inside the top plane and its
    // second end inside the left one. It reaches x -10, the left edge at z 10, two thirds of the
    // way along, where y is already 33 and the top edge is at 10.
    for (const Segment& s : segments)
        EXPECT_EQ(SegmentFrustumTest(f, s.a, s.b, 0), s.answer) << s.a.x << " -> " << s.b.x;
    EXPECT_EQ(PointOutsidePlaneIndex(f, V3D(-200, 0, 50), 0, 0), 3);
    // Bit 2 of the mask takes out plane index 2, the left one that was answered as 3. No other
    // plane has the point outside, so the answer becomes 0.
    EXPECT_EQ(PointOutsidePlaneIndex(f, V3D(-200, 0, 50), 1u << 2, 0), 0);

    // A mirrored view still has its normals pointing out of the volume.
    M4D mirror;
    // Negating x flips the handedness of the view, which would turn the plane normals around if
    // they were built without regard to it.
    mirror.m[0] = -1;
    const sFrustum m = Frustum(mirror);
    // The point (0, 0, 50) is inside, so it must lie on the negative side of each plane.
    for (const Plane& p : m.planes)
        EXPECT_LT(p.a * 0 + p.b * 0 + p.c * 50 + p.d, 0.0f);
    // Plane 0 is the far one: z 200 is beyond it and comes out positive.
    EXPECT_GT(m.planes[0].c * 200 + m.planes[0].d, 0.0f);
}

TEST(CameraState, ProjectionsRectanglesAndTheBoxAroundTheEye) {
    // IsAABBInView further down is given no matrices and works from this global camera, while the
    // projection and clamping calls are handed vp.
    SetCameraMatrices(M4D(), Projection());
    M4D vp;
    MatrixMultiply(&vp, M4D(), Projection());
    ClipRect r;
    V3D front[2] = {V3D(-10, -10, 20), V3D(10, 10, 20)};
    // Both points are in front of the eye. At depth 20 an x of -10 projects to -10 / 20 = -0.5,
    // and y 10 to 0.5.
    EXPECT_EQ(ProjectPointsBounds(front, 2, &r, vp), 2);
    EXPECT_NEAR(r.x0, -0.5f, 1e-5f);
    EXPECT_NEAR(r.y1, 0.5f, 1e-5f);
    V3D behind[2] = {V3D(0, 0, 20), V3D(0, 0, -5)};
    // A point behind the eye has no usable projection, so the bounds widen to the whole clip
    // square and the answer drops to 1.
    EXPECT_EQ(ProjectPointsBounds(behind, 2, &r, vp), 1);
    EXPECT_EQ(r.x0, -1.0f);
    EXPECT_EQ(r.y0, -1.0f);
    EXPECT_EQ(r.x1, 1.0f);
    EXPECT_EQ(r.y1, 1.0f);

    PixelRect px;
    ClipRectToViewportPixels(&px, ClipRect{-1, -1, 0, 1, 1, 1}, 0, 0, 1280, 720);
    EXPECT_EQ(px.left, 0);
    EXPECT_EQ(px.top, 0);
    EXPECT_EQ(px.right, 1280);
    EXPECT_EQ(px.bottom, 720);
    // Clip y points up and pixel y down, so y1 gives the top: 20 + (1 - 0.5) / 2 * 100 = 45, and
    // y0 the bottom: 20 + 50 = 70. The left edge is 10 + 50 = 60; x1 of 2 is cut to 1 first, which
    // gives 110.
    ClipRectToViewportPixels(&px, ClipRect{0, 0, 0, 2, 0.5f, 1}, 10, 20, 100, 100);
    EXPECT_EQ(px.left, 60);
    EXPECT_EQ(px.top, 45);
    EXPECT_EQ(px.right, 110);
    EXPECT_EQ(px.bottom, 70);

    // A box around the eye has corners behind it: the whole screen, visible.
    EXPECT_TRUE(IsAABBInView(V3D(-1, -1, -1), V3D(1, 1, 1), 0, nullptr));
    EXPECT_FALSE(IsAABBInView(V3D(-1, -1, -20), V3D(1, 1, -10), 0, nullptr));
    EXPECT_TRUE(IsAABBInView(V3D(-1, -1, 10), V3D(1, 1, 12), 0, nullptr));

    V3D points[2] = {V3D(500, 0, 50), V3D(0, 0, -30)};
    ASSERT_TRUE(ClampPointsToView(points, 2, vp));
    EXPECT_NEAR(points[0].x, 50.0f, 0.01f); // pulled onto the right plane
    EXPECT_GE(points[1].z, 0.99f);          // behind the eye: onto the near plane
}

TEST(CameraState, SetCameraReadsTheCameraObjectThroughItsSource) {
    // Static, because the source below is a lambda without captures.
    static int asked = 0;
    // With no source set, even a camera that is not null is refused.
    SetCameraObjectSource(nullptr);
    // A mere token: the source below ignores the pointer, so nothing here reads through it.
    CCamara* camera = reinterpret_cast<CCamara*>(0x40);
    EXPECT_FALSE(SetCamera(camera));
    SetCameraObjectSource([](CCamara*, CameraObjectView* out) {
        ++asked;
        out->view.SetTranslation(V3D(0, 0, -10)); // the eye at z 10... behind: at -(-10)
        out->projection = Projection();
        // Unlike the 1 and 100 inside the projection, so GetNearFar must take its answer from
        // these fields and not from the matrix.
        out->nearPlane = 2;
        out->farPlane = 300;
        return true;
    });
    EXPECT_TRUE(SetCamera(camera));
    EXPECT_EQ(asked, 1);
    float n = 0, f = 0;
    GetNearFar(&n, &f);
    EXPECT_EQ(n, 2.0f);
    EXPECT_EQ(f, 300.0f);
    EXPECT_NEAR(GetCameraPosition().z, 10.0f, 1e-4f);
    EXPECT_TRUE(CameraMatricesSet());
    EXPECT_FALSE(SetCamera(nullptr));
    // The source is global; clearing it keeps later tests from getting this camera.
    SetCameraObjectSource(nullptr);
}

// A pipeline that records what the mesh drawing asks of it.
struct TestPipeline : CRenderPipeline {
    // Set to false to make the pipeline refuse the material of a part.
    bool accept = true;
    int materials = 0, constants = 0, transforms = 0;
    int lastBones = -1;
    const float* lastPalette = nullptr;
    // One DrawIndexed call. The start counts indices, three to a triangle, so start / 3 gives back
    // the firstTriangle of the part; the tests use that as a part's name.
    struct Draw {
        int32_t base;
        uint32_t start, count;
        float worldX;
    };
    std::vector<Draw> draws;
    bool AcceptMaterial() override { return accept; }
    void SetMaterial(CMaterial*) override { ++materials; }
    void SetObjectConstants(int bones, const float* palette) override {
        ++constants;
        lastBones = bones;
        // The address is kept and not the matrices, so a test can compare it with a palette in the
        // pool.
        lastPalette = palette;
    }
    void ApplyTransforms() override { ++transforms; }
    void DrawIndexed(CVertexBufferD3D*, CIndexBufferD3D*, uint32_t, uint32_t, int32_t base, uint32_t, uint32_t start,
                     uint32_t count) override {
        // Read at the moment of the draw, since the world matrix changes between draws. Without a
        // state cache it is 0, the same as for an identity matrix.
        float x = g_pRenderStateCache ? g_pRenderStateCache->Transform(RT_WORLD).m[12] : 0;
        draws.push_back({base, start, count, x});
    }
};

// Gives the mesh tests a recording pipeline, a model record with 40 bones and 4 skin entries, and
// one pair of buffers. The buffers are static members because the static Part() hands them to the
// parts, so Part() is of use only after SetUp.
struct MeshDrawing : RenderCoreTest {
    static CVertexBufferD3D* vb;
    static CIndexBufferD3D* ib;
    TestPipeline pipe;
    // Put back in TearDown, as pipe dies with the fixture.
    CRenderPipeline* previous = nullptr;
    M4D bones[40];
    sSkinEntry skins[4];
    sModelRenderRecord record;
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        previous = SetRenderPipeline(&pipe);
        // Palettes are reused within a frame, so each test starts a frame of its own and gets none
        // from the test before.
        ++RenderFrameCounter();
        BeginMeshDrawFrame();
        // Bone i is moved by i along x, so a palette matrix shows which bone it came from.
        for (int i = 0; i < 40; ++i)
            bones[i].SetTranslation(V3D(float(i), 0, 0));
        record.bones = bones;
        record.boneCount = 40;
        record.skins = skins;
        record.skinCount = 4;
        // The address of the fixture serves as the model's identity; there is no model object
        // behind it.
        record.model = this;
        // These variables are global. Motion blur is off, so no previous-frame palettes take room
        // in the pool, and the mesh cache is on, so opaque parts are queued until a flush.
        GetRenderPipelineVars() = RenderPipelineVars();
        GetRenderVars().RT_PixelMotionBlur = 0;
        GetMeshQueueVars().R_MeshCache = 1;
        // Part() gives its parts the same pass bit; under another mask the pass filter would leave
        // them out.
        CurrentPassMask = RENDERPASS_STANDARD;
        vb = new CVertexBufferD3D;
        ASSERT_TRUE(vb->Create(4 * 24, false));
        ib = new CIndexBufferD3D;
        ASSERT_TRUE(ib->CreateForIndices(64, false));
    }
    void TearDown() override {
        // The flush comes first because it draws through pipe and the buffers, which the lines
        // below take away. Queued entries point to parts that are usually locals of a test, so a
        // test should flush its own before it returns.
        FlushMeshQueue();
        GetMeshQueueVars() = MeshQueueVars();
        delete vb;
        delete ib;
        vb = nullptr;
        ib = nullptr;
        SetRenderPipeline(previous);
        CurrentPassMask = 0;
        // Recording, conditional drawing and pixel counting are global modes; left on, they would
        // reach into the next test.
        EndOcclusionRecording();
        EndOcclusionConditional();
        SetPixelCountActive(false);
        RenderCoreTest::TearDown();
    }
    // Makes a part of two triangles on the shared buffers. A count above 0 makes it skinned. The
    // index array is passed on by pointer, so it has to outlive the part; the tests use static
    // arrays.
    static sMeshPieceDraw Part(int bonesUsed, const int16_t* indices) {
        sMeshPieceDraw p;
        p.passMask = RENDERPASS_STANDARD;
        p.vertexCount = 4;
        p.triangleCount = 2;
        p.skinned = bonesUsed > 0;
        p.boneCount = bonesUsed;
        p.boneIndices = indices;
        p.vertexBuffer = vb;
        p.indexBuffer = ib;
        return p;
    }
};
CVertexBufferD3D* MeshDrawing::vb = nullptr;
CIndexBufferD3D* MeshDrawing::ib = nullptr;

TEST_F(MeshDrawing, PalettesAreBuiltOncePerPartPerFrameAndOverflowToTheTemporaries) {
    static const int16_t idx[2] = {3, 7};
    sMeshPieceDraw part = Part(2, idx);
    // Two bones take two pool entries: node 3 goes to entry 0 and node 7 to entry 1.
    DrawMeshNode(&part, &record);
    SkinPalettePoolState& pool = SkinPalettePool();
    EXPECT_EQ(pool.used, 2);
    EXPECT_EQ(skins[0].palette, &pool.entries[0]);
    EXPECT_EQ(skins[0].palette[1].m[3], 7.0f); // bone 7's x translation, transposed
    EXPECT_EQ(pipe.lastBones, 2);
    EXPECT_EQ(pipe.lastPalette, skins[0].palette[0].m);
    // A second pass in the same frame reuses the palette.
    DrawMeshNode(&part, &record);
    EXPECT_EQ(pool.used, 2);
    // The palette is built once, but its constants are sent for both draws.
    EXPECT_EQ(pipe.constants, 2);
    EXPECT_EQ(TriangleCount >= 4u, true);

    // A pool short of 76 entries: temporary palette, cached ones stay.
    pool.used = kSkinPalettePoolSize - 75;
    // Without a new frame the palette from the first draw would be reused and the shortage never
    // noticed.
    ++RenderFrameCounter();
    DrawMeshNode(&part, &record);
    EXPECT_EQ(skins[0].palette, pool.temporaryA);
    EXPECT_EQ(pool.lastOverflowFrame, RenderFrameCounter());
    EXPECT_EQ(pool.used, kSkinPalettePoolSize - 75);

    // Previous-frame palettes only with motion blur and not for kind 2048.
    pool.used = 0;
    GetRenderVars().RT_PixelMotionBlur = 1;
    ++RenderFrameCounter();
    DrawMeshNode(&part, &record);
    EXPECT_NE(skins[0].previousPalette, nullptr);
    // Two entries for this frame's palette and two for the previous one.
    EXPECT_EQ(pool.used, 4);
    part.kind = MESHPART_NO_PREVIOUS_PALETTE;
    ++RenderFrameCounter();
    DrawMeshNode(&part, &record);
    // Motion blur is still on here, so it is the kind of the part that suppresses the previous
    // palette.
    EXPECT_EQ(skins[0].previousPalette, nullptr);
}

TEST_F(MeshDrawing, BadPartsAreSkippedAndBigPalettesCut) {
    static int16_t many[40];
    for (int i = 0; i < 40; ++i)
        many[i] = int16_t(i);
    // Two bones more than the 38 a palette holds: the part is still drawn, with bones 38 and 39
    // left out.
    sMeshPieceDraw big = Part(40, many);
    DrawMeshNode(&big, &record);
    EXPECT_EQ(pipe.lastBones, kSkinPaletteBones);
    EXPECT_EQ(SkinPalettePool().used, kSkinPaletteBones);
    EXPECT_TRUE(Logged("drawn with its first 38"));

    // The second bone names node 90, but the record has nodes 0 to 39. One bad index is enough to
    // drop the whole part.
    static const int16_t wrong[2] = {1, 90};
    sMeshPieceDraw bad = Part(2, wrong);
    const size_t before = pipe.draws.size();
    DrawMeshNode(&bad, &record);
    // A skinned part without an index array is dropped as well.
    sMeshPieceDraw noIndices = Part(2, nullptr);
    DrawMeshNode(&noIndices, &record);
    EXPECT_EQ(pipe.draws.size(), before);
    EXPECT_TRUE(Logged("bone 1 names node 90 of 40"));
}

TEST_F(MeshDrawing, StatisticsRefusedPartsAndTheDrawItself) {
    sMeshPieceDraw part = Part(0, nullptr);
    CMaterial stone;
    part.material = &stone;
    part.baseVertex = 5;
    part.firstTriangle = 3;
    // Zeroed so that the checks can ask for exact counts: one draw adds 2 triangles and 4
    // vertices.
    TriangleCount = VertexCount = 0;
    RenderStats() = RenderStatsCounters();
    // An unskinned part can do without a model record.
    DrawMeshNode(&part, nullptr);
    EXPECT_EQ(pipe.materials, 1);
    EXPECT_EQ(pipe.transforms, 1);
    EXPECT_EQ(pipe.constants, 0); // unskinned
    EXPECT_EQ(RenderStats().materialApplications, 1u);
    EXPECT_EQ(RenderStats().transforms, 1u);
    EXPECT_EQ(TriangleCount, 2u);
    EXPECT_EQ(VertexCount, 4u);
    EXPECT_EQ(g_pCurrentMeshNode, &part);
    pipe.accept = false;
    DrawMeshNode(&part, nullptr);
    // A refused part adds nothing to the statistics.
    EXPECT_EQ(TriangleCount, 2u);
}

TEST_F(MeshDrawing, TheSixtyThirdNewModelEndsRecordingAndConditionalDrawsFollowTheFrame) {
    sMeshPieceDraw part = Part(0, nullptr);
    // Sized up front and never grown, because the records hold pointers into both vectors.
    std::vector<sModelRenderRecord> models(64);
    std::vector<sSkinEntry> entries(64);
    BeginOcclusionRecording();
    for (int i = 0; i < 63; ++i) {
        // Each record names itself as its model, so the loop presents 63 different models. Each
        // also needs its own skin entry, where the query index is stored.
        models[size_t(i)].model = &models[size_t(i)];
        models[size_t(i)].skins = &entries[size_t(i)];
        models[size_t(i)].skinCount = 1;
        DrawMeshNode(&part, &models[size_t(i)]);
        // Slots begin at 1, so model i gets slot i + 1 and the 62nd model gets slot 62, the last
        // one there is. The next new model finds none left, which ends the recording.
        if (i == 61) {
            EXPECT_TRUE(IsOcclusionRecording());
            EXPECT_EQ(entries[61].queryIndex, 62);
            EXPECT_EQ(GetOcclusionRecordingSlot(), 62);
        }
    }
    EXPECT_FALSE(IsOcclusionRecording());
    EXPECT_EQ(entries[62].queryIndex, -1);
    EXPECT_EQ(GetOcclusionRecordingSlot(), -1);

    BeginOcclusionConditional();
    DrawMeshNode(&part, &models[5]);
    // Model 5 was recorded in this same frame, in slot 5 + 1.
    EXPECT_EQ(GetOcclusionConditionalSlot(), 6);
    EndOcclusionConditional();
    // The stored index is good for its own frame only; after this step the draw falls back to no
    // slot.
    ++RenderFrameCounter();
    BeginOcclusionConditional();
    DrawMeshNode(&part, &models[7]); // recorded in an earlier frame
    EXPECT_EQ(GetOcclusionConditionalSlot(), -1);
}

TEST_F(MeshDrawing, LinesLeaveAnOpenBatchOpenWithItsMaterial) {
    Restore();
    // Set again after Restore, so that the transforms counted below are those of pipe.
    SetRenderPipeline(&pipe);
    CMaterial batch;
    ASSERT_TRUE(cache->BeginScene());
    ASSERT_TRUE(BeginVertexBatch(&batch, nullptr));
    // Drops what was recorded so far, so the line must be the only draw counted.
    Control()->ClearDraws();
    DrawLine3D(V3D(0, 0, 0), V3D(1, 1, 1), 0xFF00FF00u);
    EXPECT_TRUE(IsVertexBatchOpen());
    CMaterial* m = nullptr;
    CGrafico2D_Shader* s = nullptr;
    GetVertexBatchState(&m, &s);
    // The line is drawn at once, yet the batch keeps its own material for the vertices that
    // follow.
    EXPECT_EQ(m, &batch);
    ASSERT_EQ(Control()->Draws().size(), 1u);
    EXPECT_EQ(Control()->Draws()[0].type, D3DPT_LINELIST);
    EXPECT_EQ(pipe.transforms, 1);
    EndVertexBatch();
    cache->EndScene();
}

TEST_F(MeshDrawing, TheQueueSortsFlushesWhenFullAndDrawsSkinnedPartsWithoutTheirGroupsMatrix) {
    CMaterial a, b, glass;
    glass.flags = MATF_ALWAYS_TRANSPARENT;
    static const int16_t idx[1] = {0};
    // Three opaque parts and one transparent, in an order that the queue has to change: the
    // skinned part comes before the unskinned one of the same material.
    sMeshPieceDraw parts[4] = {Part(1, idx), Part(0, nullptr), Part(0, nullptr), Part(0, nullptr)};
    parts[0].material = parts[1].material = &a; // same texture and material, the first skinned
    parts[2].material = &glass;
    parts[3].material = &b;
    for (int i = 0; i < 3; ++i)
        parts[i].next = &parts[i + 1];
    for (int i = 0; i < 4; ++i)
        parts[i].firstTriangle = i; // tells the draws apart
    // An x of 7 tells the group's matrix from the identity in the draw log.
    record.world.SetTranslation(V3D(7, 0, 0));
    QueueMeshParts(parts, &record);
    // The transparent part went to transparent list 0, drawn with its flush.
    EXPECT_TRUE(pipe.draws.empty());
    EXPECT_EQ(GetTransparentNodeList(0).count, 1);
    FlushTransparentNodes(0);
    // Part 2 starts at index 2 * 3 = 6. The three opaque parts stay queued, as the two lists are
    // flushed separately.
    ASSERT_EQ(pipe.draws.size(), 1u);
    EXPECT_EQ(pipe.draws[0].start, 6u);
    EXPECT_EQ(GetMeshQueueCount(), 3);
    FlushMeshQueue();
    EXPECT_EQ(GetMeshQueueCount(), 0);
    ASSERT_EQ(pipe.draws.size(), 4u);
    // Unskinned before skinned within one texture and material.
    std::vector<uint32_t> order;
    // Draw 0 was the transparent part. Where material b falls among the others depends on
    // addresses, so the test looks up the positions of parts 1 and 0, at indices 3 and 0, instead
    // of expecting a fixed order.
    for (size_t i = 1; i < 4; ++i)
        order.push_back(pipe.draws[i].start);
    const size_t unskinned = size_t(std::find(order.begin(), order.end(), 3u) - order.begin());
    const size_t skinned = size_t(std::find(order.begin(), order.end(), 0u) - order.begin());
    EXPECT_LT(unskinned, skinned);
    EXPECT_EQ(pipe.draws[1 + skinned].worldX, 0.0f); // the identity, not the group's matrix
    EXPECT_EQ(pipe.draws[1 + unskinned].worldX, 7.0f);

    // The 1025th opaque part flushes the queue before it is queued.
    static sMeshPieceDraw many[1025];
    for (int i = 0; i < 1025; ++i) {
        many[i] = Part(0, nullptr);
        many[i].material = &a;
        // One chain of 1025 parts, ended by the null of the last.
        many[i].next = i < 1024 ? &many[i + 1] : nullptr;
    }
    pipe.draws.clear();
    QueueMeshParts(many, nullptr);
    // The queue holds 1024: the last part finds it full, those 1024 are drawn, and the part is
    // then queued alone.
    EXPECT_EQ(pipe.draws.size(), 1024u);
    EXPECT_EQ(GetMeshQueueCount(), 1);
    FlushMeshQueue();

    // Without the cache every opaque part draws at once (the transparent one
    // too, while no list is selected).
    GetMeshQueueVars().R_MeshCache = 0;
    // -1 selects neither transparent list, so the transparent part cannot be put aside.
    SetTransparentQueue(-1);
    pipe.draws.clear();
    QueueMeshParts(parts, &record);
    SetTransparentQueue(0);
    EXPECT_EQ(pipe.draws.size(), 4u);
    EXPECT_EQ(GetMeshQueueCount(), 0);
}

// Adds two transparent materials and a camera at the origin, so the distance of a node is simply
// the length of its centre's position in the world. The biased material also carries the sort
// hint.
struct TransparentLists : MeshDrawing {
    CMaterial glass, biased;
    void SetUp() override {
        MeshDrawing::SetUp();
        glass.flags = MATF_ALWAYS_TRANSPARENT;
        biased.flags = MATF_ALWAYS_TRANSPARENT | MATF_SORT_HINT;
        GetTransparentNodeVars() = TransparentNodeVars();
        SetTransparentQueue(0);
        M4D projection;
        MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 1000);
        SetCameraMatrices(M4D(), projection); // the eye at the origin
    }
    void TearDown() override {
        // Both lists are emptied before the base tear-down, since their draws need pipe and the
        // buffers.
        FlushTransparentNodes(0);
        FlushTransparentNodes(1);
        GetTransparentNodeVars() = TransparentNodeVars();
        SetTransparentQueue(0);
        MeshDrawing::TearDown();
    }
    // A part whose box centre is (id, 0, 0) in its own space, placed at z.
    sMeshPieceDraw Node(int id, CMaterial* material) {
        sMeshPieceDraw p = Part(0, nullptr);
        p.material = material;
        // Comes back as a start of 3 * id, from which Order() reads the id.
        p.firstTriangle = id;
        p.boxMin = V3D(float(id) - 1, -1, -1);
        p.boxMax = V3D(float(id) + 1, 1, 1);
        return p;
    }
    static M4D At(float z) {
        M4D m;
        m.SetTranslation(V3D(0, 0, z));
        return m;
    }
    std::vector<uint32_t> Order() const {
        std::vector<uint32_t> ids;
        for (const TestPipeline::Draw& d : pipe.draws)
            ids.push_back(d.start / 3);
        return ids;
    }
};

TEST_F(TransparentLists, FarthestFirstWithTheSortBiasAndOneMatrixPerGroup) {
    sMeshPieceDraw near = Node(1, &glass), far = Node(2, &glass), middle = Node(3, &glass);
    sMeshPieceDraw nearBiased = Node(4, &biased), beyondBias = Node(5, &glass);
    // The biased node at 100 counts as 300: ahead of 290, behind 310.
    sMeshPieceDraw within = Node(6, &glass);
    QueueTransparentNode(&near, At(10), false, nullptr);
    QueueTransparentNode(&far, At(500), false, nullptr);
    QueueTransparentNode(&middle, At(50), false, nullptr);
    QueueTransparentNode(&nearBiased, At(100), false, nullptr);
    QueueTransparentNode(&beyondBias, At(310), false, nullptr);
    QueueTransparentNode(&within, At(290), false, nullptr);
    EXPECT_TRUE(pipe.draws.empty());
    FlushTransparentNodes(0);
    // By distance: 2 at 500, 5 at 310, 4 at 100 + 200 = 300, 6 at 290, 3 at 50 and 1 at 10. The
    // ids shift the centres a little along x, too little to change the order.
    EXPECT_EQ(Order(), (std::vector<uint32_t>{2, 5, 4, 6, 3, 1}));
    EXPECT_EQ(GetTransparentNodeList(0).count, 0);
    // The flush also restarts the group numbers at 1, as 0 is kept for the identity.
    EXPECT_EQ(GetTransparentNodeList(0).groupCounter, 1);

    // Nodes of one group share its matrix; the identity makes group 0.
    sMeshPieceDraw a = Node(1, &glass), b = Node(2, &glass), c = Node(3, &glass);
    SetTransparentQueue(1);
    QueueTransparentNode(&a, At(20), false, nullptr);
    // The true joins this node to the group of the node before it.
    QueueTransparentNode(&b, At(20), true, nullptr);
    QueueTransparentNode(&c, M4D(), false, nullptr);
    const TransparentNodeList& list = GetTransparentNodeList(1);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[0].group, list.entries[1].group);
    EXPECT_NE(list.entries[0].group, 0);
    EXPECT_EQ(list.entries[2].group, 0);
    // Group 0's centre is taken as it is: (3, 0, 0) is nearer than z 20.
    FlushTransparentNodes(1);
    // The log was not cleared, so it holds the six earlier draws and these three; index 8 is the
    // last and therefore the nearest.
    ASSERT_EQ(pipe.draws.size(), 9u);
    EXPECT_EQ(pipe.draws[8].start / 3, 3u);
    EXPECT_EQ(GetTransparentNodeList(0).count, 0);

    // A selector that is no list queues nothing: the caller draws.
    SetTransparentQueue(2);
    // False leaves the part with the caller, whereas a true means the caller must not draw it.
    EXPECT_FALSE(QueueTransparentNode(&a, At(20), false, nullptr));
}

TEST_F(TransparentLists, DecalsOffAndTheNodeBeyondTheList) {
    sMeshPieceDraw node = Node(1, &glass);
    GetTransparentNodeVars().RenderDecals = 0;
    EXPECT_TRUE(QueueTransparentNode(&node, At(10), false, nullptr)); // taken, and dropped
    EXPECT_EQ(GetTransparentNodeList(0).count, 0);
    FlushTransparentNodes(0);
    EXPECT_TRUE(pipe.draws.empty());

    GetTransparentNodeVars().RenderDecals = 1;
    // Cleared so that the count below sees the messages of this loop alone.
    log.clear();
    // Two nodes too many: both are left out, but the message is logged once and not per node.
    for (int i = 0; i < kTransparentListCapacity + 2; ++i)
        QueueTransparentNode(&node, At(float(i + 1)), false, nullptr);
    EXPECT_EQ(GetTransparentNodeList(0).count, kTransparentListCapacity);
    int lines = 0;
    for (const std::string& l : log)
        lines += l.find("more than 1024 transparent nodes") != std::string::npos;
    EXPECT_EQ(lines, 1);
    FlushTransparentNodes(0);
    EXPECT_EQ(pipe.draws.size(), size_t(kTransparentListCapacity));
}

TEST_F(TransparentLists, ASkinnedPartOfAModelIsLeftToItsPalette) {
    static const int16_t idx[1] = {0};
    sMeshPieceDraw plain = Node(1, &glass), skinned = Part(1, idx);
    skinned.material = &glass;
    skinned.firstTriangle = 2;
    M4D farther = At(80), nearer = At(40);
    // The two x values differ from each other and from 0, so worldX shows whose matrix was used
    // for a draw.
    farther.m[12] = 9;
    nearer.m[12] = 7;
    QueueTransparentNode(&skinned, farther, false, &record);
    QueueTransparentNode(&plain, nearer, false, nullptr);
    // The world matrix starts as the identity, so a 9 in the log could come from the skinned
    // entry's matrix alone.
    SetWorldMatrix(M4D());
    FlushTransparentNodes(0);
    ASSERT_EQ(pipe.draws.size(), 2u);
    EXPECT_EQ(pipe.draws[0].start / 3, 2u);
    EXPECT_EQ(pipe.draws[0].worldX, 0.0f); // not the entry's matrix
    EXPECT_EQ(pipe.draws[1].worldX, 7.0f);
}

TEST(MeshQueue, OrderIsTextureThenMaterialThenUnskinnedFirst) {
    CMaterial m1, m2;
    sMeshPieceDraw p1, p2, skinned;
    p1.material = &m1;
    p2.material = &m2;
    skinned.material = &m1;
    skinned.skinned = 1;
    MeshQueueEntry a{&p1, M4D(), 1, 0, nullptr}, b{&p2, M4D(), 1, 0, nullptr}, c{&skinned, M4D(), 1, 0, nullptr};
    // The key is 2^40. Cut to 32 bits, the difference 1 - 2^40 would be 1, a positive number, and
    // would put a after far.
    MeshQueueEntry far{&p1, M4D(), uintptr_t(1) << 40, 0, nullptr};
    // Materials are ordered by address and the addresses of the two locals are not fixed, so the
    // expected order is taken from them.
    const bool m1First = &m1 < &m2;
    EXPECT_EQ(CompareQueuedMeshes(&a, &b) < 0, m1First);
    EXPECT_LT(CompareQueuedMeshes(&a, &c), 0);
    EXPECT_GT(CompareQueuedMeshes(&c, &a), 0);
    // Keys far apart compare by value, not by a difference cut to 32 bits.
    EXPECT_LT(CompareQueuedMeshes(&a, &far), 0);
    EXPECT_GT(CompareQueuedMeshes(&far, &a), 0);
}

struct Queries : RenderCoreTest {};

TEST_F(Queries, KindsSequenceNumbersPendingCountsAndTheSlots) {
    CGpuQuery none;
    EXPECT_FALSE(none.Create(1)); // no device
    UseRecording();
    const int32_t before = GpuQuerySequenceCounter();
    CGpuQuery s1, s2, occlusion, event;
    // Kind 3 takes a sequence number and no device query, so its query pointer stays null.
    EXPECT_TRUE(s1.Create(3));
    EXPECT_TRUE(s2.Create(3));
    EXPECT_EQ(s1.sequence, before + 1);
    EXPECT_EQ(s2.sequence, before + 2);
    EXPECT_EQ(s1.query, nullptr);
    ASSERT_TRUE(occlusion.Create(1));
    ASSERT_TRUE(event.Create(2));
    EXPECT_NE(occlusion.query, nullptr);
    occlusion.Begin();
    // idle is 0 between Begin and End and 1 outside them.
    EXPECT_EQ(occlusion.idle, 0);
    occlusion.End();
    EXPECT_EQ(occlusion.idle, 1);
    EXPECT_EQ(occlusion.GetPendingCount(), 1);
    uint32_t value = 77;
    EXPECT_TRUE(occlusion.GetResult(true, &value));
    EXPECT_EQ(occlusion.GetPendingCount(), 0);
    // Each read takes one off the pending count, with no stop at 0: a second read after a single
    // End gives -1.
    occlusion.GetResult(false, nullptr);
    EXPECT_EQ(occlusion.GetPendingCount(), -1);
    s1.Release();
    EXPECT_EQ(s1.sequence, -1);

    // The slots: empty ones change numbers only; out of range is null.
    InitOcclusionQueries();
    EXPECT_NE(PixelCountQuery.query, nullptr);
    // Valid slots run from 0 to 62.
    EXPECT_EQ(GetOcclusionSlotQuery(-1), nullptr);
    EXPECT_EQ(GetOcclusionSlotQuery(63), nullptr);
    CGpuQuery* q = new CGpuQuery;
    // This query was never created on the device, so idle is what shows whether the slot was begun
    // or ended.
    OcclusionSlotQueries[4] = q;
    BeginOcclusionRecording();
    SetOcclusionRecordingSlot(4);
    EXPECT_EQ(q->idle, 0);
    q->idle = 5; // setting the same slot again ends and begins nothing
    SetOcclusionRecordingSlot(4);
    EXPECT_EQ(q->idle, 5);
    SetOcclusionRecordingSlot(9);
    // Moving to slot 9 ended the query of slot 4, which overwrites the 5 set above with 1.
    EXPECT_EQ(q->idle, 1);
    EndOcclusionRecording();
    ReleaseOcclusionQueries();
    EXPECT_EQ(OcclusionSlotQueries[4], nullptr);
    EXPECT_EQ(PixelCountQuery.query, nullptr);
    // Counting without a device query issues nothing and reads 0.
    BeginPixelCount();
    EndPixelCount();
    EXPECT_EQ(ReadPixelCount(), 0u);
}

// Textures 0, 2 and 3 go to the default materials of the same index. Texture 1, the one with two
// mip levels, is for the materials that Textured() makes.
struct Materials : RenderCoreTest {
    IDirect3DTexture9* textures[4] = {};
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        Restore();
        // The default materials' pictures: white, checkerboard and grey.
        for (int i : {0, 2, 3}) {
            ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i]), D3D_OK);
            GetDefaultMaterial(i)->maps[MAT_SLOT_DIFFUSE]->own.device = textures[i];
            // State 0 lets the layer use its texture; with STATE_NOT_FOUND the checkerboard would
            // be bound instead.
            GetDefaultMaterial(i)->maps[MAT_SLOT_DIFFUSE]->state = 0;
        }
        ASSERT_EQ(device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[1]), D3D_OK);
    }
    void TearDown() override {
        // The default materials outlive the test, so they must let go of these textures before the
        // loop below releases them.
        for (int i : {0, 2, 3})
            GetDefaultMaterial(i)->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
        SetLayerTextureFactsSource(nullptr);
        CurrentLightPass() = LightPassState();
        RenderCoreTest::TearDown();
    }
    // Makes a material whose diffuse layer already holds a device texture, with no file read for
    // it here. SetTexture comes first, because the lines after it write into the layer. The caller
    // deletes the material.
    CMaterial* Textured(uint32_t flags) {
        CMaterial* m = new CMaterial;
        m->flags = flags;
        m->SetTexture(MAT_SLOT_DIFFUSE, "own.tga");
        m->maps[MAT_SLOT_DIFFUSE]->own.device = textures[1];
        m->maps[MAT_SLOT_DIFFUSE]->state = 0;
        return m;
    }
    uint32_t Sampler(D3DSAMPLERSTATETYPE type) {
        uint32_t v = 0;
        device->GetSamplerState(0, type, &v);
        return v;
    }
};

TEST_F(Materials, DefaultTextureModesFailedTexturesAndBlending) {
    CMaterial* plain = Textured(0);
    CMaterial* sprite = Textured(MATF_SPRITE);
    struct Case {
        int mode;
        CMaterial* m;
        int texture;
    } cases[] = {{0, plain, 1}, {1, plain, 1}, {2, plain, 0}, {2, sprite, 1}, {3, plain, 2},
                 {3, sprite, 1}, {4, plain, 3}, {4, sprite, 1}};
    // Modes 0 and 1 keep the material's own texture. Modes 2, 3 and 4 replace it with white,
    // checkerboard and grey, except on sprites, which keep theirs.
    for (const Case& c : cases) {
        GetRenderCoreVars().R_UseDefTexture = c.mode;
        ApplyMaterialTexture(c.m);
        EXPECT_EQ(cache->GetBoundTexture(0), textures[c.texture]) << c.mode << " " << c.m->flags;
    }
    GetRenderCoreVars().R_UseDefTexture = 1;
    CMaterial bare;
    ApplyMaterialTexture(&bare); // no layer: the white one
    EXPECT_EQ(cache->GetBoundTexture(0), textures[0]);
    plain->maps[MAT_SLOT_DIFFUSE]->state = CMapaMat::STATE_NOT_FOUND;
    ApplyMaterialTexture(plain); // failed: the checkerboard
    EXPECT_EQ(cache->GetBoundTexture(0), textures[2]);
    plain->maps[MAT_SLOT_DIFFUSE]->state = 0;

    // Alpha test never blends outside a light pass; inside one it sets its factors.
    CMaterial* tested = Textured(MATF_ALPHA_TEST);
    // Blend factors are set on purpose: the alpha test flag still has to keep blending off.
    tested->srcBlend = 2;
    tested->dstBlend = 2;
    uint32_t blend = 9;
    ApplyMaterialStates(tested);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    // A light that is not null marks a light pass; the address of the fixture will do, and
    // TearDown resets the state.
    CurrentLightPass().currentLight = this;
    ApplyMaterialStates(tested);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    CMaterial* forced = Textured(MATF_ALWAYS_TRANSPARENT);
    ApplyMaterialStates(forced);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 1u);
    // A forced material wins over the one asked for.
    ForcedMaterial = plain;
    ApplyMaterialStates(forced);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    ResetDrawState();
    EXPECT_EQ(ForcedMaterial, nullptr);
    EXPECT_FALSE(ApplyMaterial(nullptr));
    // Deleted only after ResetDrawState has cleared ForcedMaterial, which pointed at plain.
    for (CMaterial* m : {plain, sprite, tested, forced})
        delete m;
}

TEST_F(Materials, AddressModesKindsAndAnisotropy) {
    CMaterial* m = Textured(0);
    CMapaMat* layer = m->maps[MAT_SLOT_DIFFUSE];
    GetRenderCoreVars().R_UseDefTexture = 0;
    // Bit 0 of wrap and mirror stands for u and bit 1 for v; an axis with neither is clamped. In
    // the third row wrap 1 and mirror 2 give u wrap and v mirror. In these rows w wraps where wrap
    // has bit 0 and is clamped otherwise, whatever mirror says.
    struct Case {
        uint8_t wrap, mirror;
        uint32_t u, v, w;
    } cases[] = {{3, 0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
                 {0, 3, D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP},
                 {1, 2, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP},
                 {0, 0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP}};
    for (const Case& c : cases) {
        layer->tiling = c.wrap;
        layer->mirroring = c.mirror;
        SetMaterialTextureStage(0, layer);
        EXPECT_EQ(Sampler(D3DSAMP_ADDRESSU), c.u) << int(c.wrap) << "/" << int(c.mirror);
        EXPECT_EQ(Sampler(D3DSAMPLERSTATETYPE(D3DSAMP_ADDRESSU + 1)), c.v);
        EXPECT_EQ(Sampler(D3DSAMPLERSTATETYPE(D3DSAMP_ADDRESSU + 2)), c.w);
    }
    // A cube texture (kind 2) has its wrap bits cleared.
    static int kind = 2;
    SetLayerTextureFactsSource([](CTextura*, LayerTextureFacts* out) {
        out->kind = kind;
        return true;
    });
    // A token that is not null: the source above answers for it without reading through it.
    layer->own.texture = reinterpret_cast<CTextura*>(0x10);
    // These bits gave wrap in the first row, so the clamp below comes from the cube kind.
    layer->tiling = 3;
    layer->mirroring = 0;
    SetMaterialTextureStage(0, layer);
    EXPECT_EQ(Sampler(D3DSAMP_ADDRESSU), uint32_t(D3DTADDRESS_CLAMP));
    // Anisotropy: the level capped at 16, 1 for a layer that refuses it or a volume texture.
    kind = 1;
    GetRenderCoreVars().R_Anisotropy = 32;
    GetRenderCoreVars().R_MaxAnisotropy = 64;
    // The variables just set take effect through this call, so it has to come before the stage is
    // set. The 32 asked for is within the maximum of 64, so the 16 comes from the cap.
    UpdateTextureFilters();
    layer->filter = 1;
    SetMaterialTextureStage(0, layer);
    EXPECT_EQ(Sampler(D3DSAMP_MAXANISOTROPY), 16u);
    EXPECT_NE(Sampler(D3DSAMP_MIPFILTER), 0u); // two levels, mipmapping on
    layer->flag128 = 1;
    SetMaterialTextureStage(0, layer);
    EXPECT_EQ(Sampler(D3DSAMP_MAXANISOTROPY), 1u);
    layer->flag128 = 0;
    kind = 3;
    SetMaterialTextureStage(0, layer);
    EXPECT_EQ(Sampler(D3DSAMP_MAXANISOTROPY), 1u);
    // The token must go before the material is deleted, so that no clean-up of the layer can take
    // it for a texture.
    layer->own.texture = nullptr;
    delete m;
}

} // namespace

// A full list at distances of many magnitudes, a negative sort bias sending
// the biased nodes below zero: the draws come out farthest first.
TEST_F(TransparentLists, AFullListOfScatteredDistancesDrawsFarthestFirst) {
    // Biased nodes get about -5000 to 5050 as their distance, others up to about 10050, so the two
    // kinds mix and the sort has to handle negative keys.
    GetTransparentNodeVars().R_TranspZBias = -5000;
    std::vector<sMeshPieceDraw> nodes;
    std::vector<float> distance;
    uint32_t seed = 99;
    for (int i = 0; i < kTransparentListCapacity; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float z = std::pow(10.0f, float(seed >> 8) / float(1u << 24) * 6.0f - 2.0f); // 0.01 to 10^4
        // The low two bits of seed run through 2, 1, 0, 3, so exactly one node in four is biased,
        // beginning with node 2.
        nodes.push_back(Node(0, (seed & 3u) == 0 ? &biased : &glass));
        // The box of node id 0 is centred on the origin, so the world translation (i, 0, z) alone
        // sets the distance.
        distance.push_back(std::sqrt(float(i) * float(i) + z * z) + ((seed & 3u) == 0 ? -5000.0f : 0.0f));
    }
    // The same seed gives the same z values again. Two loops are needed because the list keeps
    // pointers to the nodes, and a push_back may move the vector's elements.
    seed = 99;
    for (int i = 0; i < kTransparentListCapacity; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float z = std::pow(10.0f, float(seed >> 8) / float(1u << 24) * 6.0f - 2.0f);
        M4D world;
        world.SetTranslation(V3D(float(i), 0, z)); // the world x names the node
        QueueTransparentNode(&nodes[size_t(i)], world, false, nullptr);
    }
    FlushTransparentNodes(0);
    std::vector<uint32_t> ids;
    for (const TestPipeline::Draw& d : pipe.draws)
        ids.push_back(uint32_t(d.worldX));
    ASSERT_EQ(ids.size(), size_t(kTransparentListCapacity));
    std::vector<bool> seen(ids.size(), false);
    for (size_t k = 0; k < ids.size(); ++k) {
        ASSERT_LT(ids[k], ids.size());
        // Together with the size check, this proves that each node is drawn exactly once.
        EXPECT_FALSE(seen[ids[k]]);
        seen[ids[k]] = true;
        if (k > 0) {
            // The slack covers float rounding: 0.01 plus a ten-thousandth of the distance, so
            // about 1.01 at 10000.
            EXPECT_GE(distance[ids[k - 1]] + 0.01f + 1e-4f * std::fabs(distance[ids[k - 1]]), distance[ids[k]]) << "at draw " << k;
        }
    }
}
