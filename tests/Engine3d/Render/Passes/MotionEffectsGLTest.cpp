// The motion and overlay effects through OpenGL on EGL (surfaceless): every
// program compiles and links; a quad moved between two frames leaves a smear
// along its motion and a still quad none; a silhouette behind a wall shows
// its colour through it with depth mode 2 and not with 1; a blob canvas
// composes over the scene where its mask passes the threshold. Skipped where
// no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"

#include <vector>

using namespace RT;

namespace {

// The pixel coordinates written out in the tests, such as the middle row 32 and the loops up to
// 64, rely on this side length.
constexpr uint32_t kSize = 64;

// The field order has to match kMotionLitFVF: position, normal, diffuse, one texture pair. The
// struct is 36 bytes and its size is passed as the stride of the draws.
struct MotionLitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kMotionLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A camera-facing quad at depth z from x0 to x1, full height.
std::vector<MotionLitVertex> MotionQuad(float x0, float x1, float z) {
    // BeginFrame sets a 90 degree field of view with aspect 1, so the visible half-height at depth
    // z is z itself. The same holds sideways: x = -8 at z = 10 lands at -0.8, which is 6.4 pixels
    // from the left of a 64 pixel frame.
    const float y0 = -z, y1 = z;
    const MotionLitVertex a{x0, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{x1, y1, z, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
        c{x0, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{x1, y0, z, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
    // Both triangles wind the same way, so a cull mode keeps or drops the quad as a whole.
    return {a, b, c, c, b, d};
}

// Returns null when the texture cannot be created. The caller owns the one reference and puts it
// in the fixture's textures list, which TearDown releases.
IDirect3DTexture9* MotionSolid(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    // Rows are stepped by Pitch in bytes, because a locked row may be wider than the 16 bytes of
    // four texels. Only within a row is the pointer used as 32-bit texels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

// Owns the materials and textures a test makes, and holds the last presented frame in pixels with
// its size in w and h. A frame goes BeginFrame, SceneTarget, draws, the effect, then Show, which
// closes the scene that BeginFrame opened.
struct MotionEffectsGL : RenderCoreTest {
    std::vector<IDirect3DTexture9*> textures;
    std::vector<CMaterial*> materials;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    // The switches are written before Restore, which is when the effects come into being. A test
    // that wants an optional effect therefore sets its variable before calling Start. False means
    // no context or no render frame, and the test skips itself.
    bool Start() {
        InstallRenderPasses();
        GetMotionEffectVars().RT_Silhouette = 1;
        GetRenderVars().RT_PixelMotionBlur = 1;
        GetSceneSettingVars().RT_HDRPostFX = 1;
        GetRenderPipelineVars() = RenderPipelineVars();
        EngineAppState().lastMenuFrame = 0;
        if (!UseGL(kSize, kSize))
            return false;
        // Show reads the picture back after Present, so the device has to keep a copy of it.
        device->SetKeepPresentedFrame(true);
        Restore();
        return g_pRenderFrame != nullptr;
    }
    void TearDown() override {
        // These globals may still point at a test's local record or mesh part when an assertion
        // ended the test early, so they are cleared before anything is torn down.
        g_pCurrentModelRecord = nullptr;
        g_pCurrentMeshNode = nullptr;
        for (CMaterial* m : materials) {
            // The textures hung into the maps belong to the textures list. Unhooking them before
            // the delete leaves exactly one owner to release them.
            for (CMapaMat* map : m->maps)
                if (map)
                    map->own.device = nullptr;
            delete m;
        }
        GetMotionEffectVars() = MotionEffectVars();
        RenderClock() = sRenderClock();
        RenderCoreTest::TearDown();
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
    }
    // Builds a material with a solid colour and no image file: SetTexture creates the diffuse map
    // under a name, then the map's own texture is replaced by the generated one and made current.
    // The fixture keeps both the material and the texture.
    CMaterial* Material(uint32_t argb) {
        CMaterial* m = new CMaterial;
        materials.push_back(m);
        m->SetTexture(MAT_SLOT_DIFFUSE, "quad.tga");
        textures.push_back(MotionSolid(device, argb));
        CMapaMat* map = m->maps[MAT_SLOT_DIFFUSE];
        map->own.device = textures.back();
        map->current = &map->own;
        map->state = 0;
        return m;
    }
    void BeginFrame() {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        RenderMultiplier = 1;
        M4D view, proj;
        // The matrices go both to the state cache, for the drawing, and to the camera state, from
        // which GetViewMatrix and GetProjectionMatrix are read later.
        cache->SetTransform(RT_VIEW, view);
        ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
        cache->SetTransform(RT_PROJECTION, proj);
        SetCameraMatrices(view, proj);
        SetNearFar(1, 100);
        SetWorldMatrix(g_IdentityMatrix);
    }
    // The scene target with the main depth, cleared.
    CRenderTarget* SceneTarget() {
        CRenderTarget* t = g_pRenderFrame->GetTarget(8);
        t->Activate(true);
        cache->SetZEnable(true);
        // Depth writes are switched on before the clear because an OpenGL depth clear obeys the
        // depth mask. A mask left off by an earlier pass could keep the old depth.
        cache->SetZWriteEnable(true);
        cache->SetStencilEnable(false);
        cache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
        return t;
    }
    // Draws through the ordinary material pipeline. Depth, blend and cull states are set again
    // here, since an effect that ran before may have left others. The flush gets the draw out
    // before the caller changes target or state.
    void DrawLit(CMaterial* m, const std::vector<MotionLitVertex>& quad) {
        cache->SetZEnable(true);
        cache->SetZWriteEnable(true);
        cache->SetZFunc(D3DCMP_LESSEQUAL);
        cache->SetAlphaBlendEnable(false);
        cache->SetCullMode(1);
        SetWorldMatrix(g_IdentityMatrix);
        ApplyMaterial(m);
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, quad.data(), kMotionLitFVF, sizeof(MotionLitVertex), uint32_t(quad.size() / 3));
        FlushQueuedDraws();
    }
    // Copies the target to the back buffer and reads that back. Point sampling matters: a filtered
    // copy could invent grey pixels at hard edges, and the blur tests count grey pixels. It also
    // ends the scene, so another BeginFrame is needed before more drawing.
    void Show(CRenderTarget* t) {
        if (!t->IsResolved())
            t->Resolve();
        cache->RestoreBackBuffer();
        cache->SetZEnable(false);
        g_pRenderFrame->DrawTarget(t, D3DTEXF_POINT, true);
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        // The pixels are copied out, so the checks do not depend on how long the device keeps its
        // own buffer.
        pixels.assign(p, p + size_t(w) * h);
    }
    // Pixels are ARGB words: shift 16 reads red and shift 8 green. The coordinates are not
    // range-checked and must lie inside the last shown frame.
    int Channel(int x, int y, int shift) const { return int((pixels[size_t(y) * w + size_t(x)] >> shift) & 0xFF); }
};

} // namespace

TEST_F(MotionEffectsGL, EveryProgramCompilesAndLinks) {
    // Both effects are optional, and without these switches before Start their slots would be
    // empty and the assertion on the pointers below would fail.
    GetMotionEffectVars().RT_GhostTrail = 1;
    GetMotionEffectVars().RT_ReductionBuffer = 1;
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* blur = static_cast<CPixelMotionBlur*>(g_pRenderFrame->GetEffect(43));
    auto* sil = static_cast<CSilhouette*>(g_pRenderFrame->GetEffect(64));
    auto* blobs = static_cast<CBlobs*>(g_pRenderFrame->GetEffect(41));
    auto* reduction = static_cast<CReductionBuffer*>(g_pRenderFrame->GetEffect(42));
    auto* aberration = static_cast<CAberration*>(g_pRenderFrame->GetEffect(59));
    auto* ghost = static_cast<CGhostTrail*>(g_pRenderFrame->GetEffect(63));
    ASSERT_TRUE(blur && sil && blobs && reduction && aberration && ghost);
    BeginFrame();
    SceneTarget();
    cache->SetZEnable(false);
    const std::vector<MotionLitVertex> tri = MotionQuad(-1, 1, 2);
    // The two flags choose the stages to bind, so the vertex and pixel programs are set one after
    // the other and then linked as a pair. Drawing with them forces the link even where it is put
    // off until first use.
    auto mesh = [&](CShaderProgram* vs, CShaderProgram* ps) {
        cache->SetShaderProgram(vs, true, false);
        cache->SetShaderProgram(ps, false, true);
        DrawUserPrimitives(2, tri.data(), kMotionLitFVF, sizeof(MotionLitVertex), 2);
    };
    // A program with its own vertex stage is bound for both stages. Otherwise only its pixel stage
    // is bound and DrawScreenQuadUV is told to supply the vertex side.
    auto screen = [&](CShaderProgram* p, bool ownVertex) {
        cache->SetShaderProgram(p, ownVertex, true);
        g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, !ownVertex);
        FlushQueuedDraws();
    };
    int programs = 0;
    // The velocity vertex programs are drawn at indices 0, 1 and 3 only; index 2 is left out of
    // the count.
    for (int k : {0, 1, 3}) {
        mesh(&blur->velocityVS[k], &blur->velocityPS);
        ++programs;
    }
    for (CShaderProgram& p : blur->composite) {
        screen(&p, true);
        ++programs;
    }
    mesh(&sil->fillPlain, &sil->fillPixel);
    mesh(&sil->fillSkinned, &sil->fillPixel);
    screen(&sil->composite, false);
    screen(&sil->compositeDebug, false);
    screen(&blobs->program, false);
    screen(&reduction->program, false);
    screen(&aberration->program, false);
    for (CShaderProgram* p : {&ghost->blend, &ghost->blur, &ghost->present})
        screen(p, true);
    // Seven single draws from the silhouette, blobs, reduction buffer and aberration, plus three
    // from the ghost trail.
    programs += 10;
    FlushQueuedDraws();
    cache->SetShaderProgram(nullptr, true, true);
    cache->EndScene();
    // 3 velocity pairs, the composites and 10 others make 17, so this also holds the composite
    // array to four programs. Adding a program means changing this sum.
    EXPECT_EQ(programs, 17);
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
}

TEST_F(MotionEffectsGL, AMovedQuadSmearsAlongItsMotionAndAStillOneDoesNot) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* blur = static_cast<CPixelMotionBlur*>(g_pRenderFrame->GetEffect(43));
    ASSERT_NE(blur, nullptr);
    GetMotionEffectVars().RT_PixelMotionBlurVelPower = 0.05f;
    // The velocity scale depends on the frame time and is 0 for a time of 0, which would leave no
    // smear to measure. At 1/55 second it is well above 0.
    RenderClock().elapsed = 1.0f / 55;
    CMaterial* white = Material(0xFFFFFFFFu);
    BeginFrame();
    SceneTarget();
    // At depth 10 the quads cover about pixels 6 to 26 and 38 to 58. The middle of the frame,
    // where the two counting loops meet, lies in the black gap between them.
    const std::vector<MotionLitVertex> moving = MotionQuad(-8, -2, 10), still = MotionQuad(2, 8, 10);
    DrawLit(white, moving);
    DrawLit(white, still);
    // IsActive does more than answer: it also makes the blur the current pipeline for the velocity
    // draws. The scene must be finished before it, and Render must follow to compose and give the
    // pipeline back.
    ASSERT_TRUE(blur->IsActive());
    // The fixed pipeline's depth may round differently from the velocity program's.
    cache->SetZFunc(D3DCMP_ALWAYS);
    CModelo model;
    sModelRenderRecord movedRecord, stillRecord;
    movedRecord.model = stillRecord.model = &model;
    movedRecord.previousWorld.m[12] = -3; // it was 3 units to the left last frame
    for (const auto& draw : {std::make_pair(&movedRecord, &moving), std::make_pair(&stillRecord, &still)}) {
        // ApplyTransforms takes the previous world matrix from the current record, so the record
        // is set first. Here 3 units at depth 10 are 0.3 of the half-width, about 9.6 pixels of
        // motion for the first quad and none for the second.
        g_pCurrentModelRecord = draw.first;
        SetWorldMatrix(g_IdentityMatrix);
        blur->SetMaterial(white);
        cache->SetCullMode(1);
        blur->ApplyTransforms();
        DrawUserPrimitives(2, draw.second->data(), kMotionLitFVF, sizeof(MotionLitVertex), 2);
    }
    FlushQueuedDraws();
    g_pCurrentModelRecord = nullptr;
    blur->Render();
    Show(blur->destination);
    int smeared = 0, stillGrey = 0;
    for (int x = 0; x < 32; ++x) {
        const int g = Channel(x, 32, 8);
        // The scene holds only black and white, so a value between 20 and 235 can only come from
        // mixing the two.
        if (g > 20 && g < 235)
            ++smeared;
    }
    for (int x = 32; x < 64; ++x) {
        const int g = Channel(x, 32, 8);
        if (g > 20 && g < 235)
            ++stillGrey;
    }
    EXPECT_GT(smeared, 4);
    EXPECT_EQ(stillGrey, 0);
    EXPECT_EQ(Channel(48, 32, 8), 255) << "the still quad keeps its colour";
}

TEST_F(MotionEffectsGL, SilhouetteShowsThroughAWallOnlyWithItsOwnDepth) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* sil = static_cast<CSilhouette*>(g_pRenderFrame->GetEffect(64));
    ASSERT_NE(sil, nullptr);
    CMaterial* grey = Material(0xFF404040u);
    CMaterial* wall = Material(0xFF00C000u);
    CModelo model;
    model.modelFX = new CModelFXSet;
    model.modelFX->Init(1u << MODELFX_SILHOUETTE);
    model.modelFX->SetEnabled(MODELFX_SILHOUETTE, true);
    // The colour is written as RGB without alpha, here pure red. The scene has no strong red of
    // its own, so the red channel alone tells where the silhouette shows.
    static_cast<CModelFXSilhouette*>(model.modelFX->Get(MODELFX_SILHOUETTE))->Color = 0xFF0000;
    sModelRenderRecord record;
    record.model = &model;
    sMeshPieceDraw part;
    part.material = grey;
    // The far quad fills the frame at depth 20. The near one runs from -10 to 0 at depth 10, which
    // is pixels 0 to 32.
    const std::vector<MotionLitVertex> far = MotionQuad(-20, 20, 20), near = MotionQuad(-10, 0, 10);
    int red[3] = {};
    for (int mode : {1, 2}) {
        // The mode is read when the effect becomes active, so it is set before IsActive. Each mode
        // gets a whole frame of its own, because Show ends the scene.
        GetMotionEffectVars().RT_SilhouetteUseZ = mode;
        BeginFrame();
        SceneTarget();
        DrawLit(grey, far);
        DrawLit(wall, near); // covers the left half
        ASSERT_TRUE(sil->IsActive());
        // AcceptMaterial and SetMaterial look at the current record and mesh part, so both are set
        // before the calls and cleared again before the locals go out of scope.
        g_pCurrentModelRecord = &record;
        g_pCurrentMeshNode = &part;
        cache->SetCullMode(1);
        ASSERT_TRUE(sil->AcceptMaterial());
        SetWorldMatrix(g_IdentityMatrix);
        sil->SetMaterial(grey);
        cache->SetCullMode(1);
        // These are the same vertices the scene drew. Mode 1 tests for equal depth, and behind the
        // wall the stored depth is the wall's, so the fill fails there.
        DrawUserPrimitives(2, far.data(), kMotionLitFVF, sizeof(MotionLitVertex), 2);
        FlushQueuedDraws();
        g_pCurrentModelRecord = nullptr;
        g_pCurrentMeshNode = nullptr;
        sil->Render();
        Show(sil->destination);
        red[mode] = Channel(16, 32, 16);
        // The wall's green has to survive under the fill, so the composite must blend the
        // silhouette over the scene and not replace it.
        EXPECT_GT(Channel(16, 32, 8), 20) << "the wall still shows, mode " << mode;
    }
    EXPECT_LT(red[1], 30) << "depth mode 1 keeps only what the scene's depth shows";
    EXPECT_GT(red[2], 150) << "depth mode 2 shows the model through the wall";
}

TEST_F(MotionEffectsGL, BlobCanvasComposesWhereItsMaskPassesTheThreshold) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* blobs = static_cast<CBlobs*>(g_pRenderFrame->GetEffect(41));
    ASSERT_NE(blobs, nullptr);
    CMaterial* grey = Material(0xFF404040u);
    BeginFrame();
    SceneTarget();
    DrawLit(grey, MotionQuad(-20, 20, 20));
    ASSERT_TRUE(blobs->IsActive());
    // A blob particle: the canvas darkened in the middle.
    IDirect3DTexture9* black = MotionSolid(device, 0xFF000000u);
    textures.push_back(black);
    cache->SetZEnable(false);
    cache->SetTexture(0, black);
    cache->SetShaderProgram(g_pRenderFrame->GetProgram(12), true, true);
    // The quad covers 0.25 to 0.75 of the canvas, pixels 16 to 48. Pixel (32, 32) is therefore
    // inside the blob and (4, 4) well outside it.
    g_pRenderFrame->DrawScreenQuad(0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1, true, 0xFFFFFFFFu);
    FlushQueuedDraws();
    // The particle's texture and program are unbound so that Compose does not start with them
    // still in place.
    cache->SetTexture(0, nullptr);
    cache->SetShaderProgram(nullptr, true, true);
    const float colour[4] = {1, 0, 0, 1}, env[4] = {0, 0, 0, 0};
    blobs->Compose(colour, env, nullptr);
    Show(blobs->destination);
    EXPECT_GT(Channel(32, 32, 16), 150) << "the blob takes its colour";
    // The scene's green is 0x40, or 64, here. A value under 30 shows that the blob covers the
    // scene instead of adding to it.
    EXPECT_LT(Channel(32, 32, 8), 30);
    EXPECT_NEAR(Channel(4, 4, 16), 0x40, 4) << "outside the blob the scene stays";
    EXPECT_NEAR(Channel(4, 4, 8), 0x40, 4);
}

// No model moves; the last view-projection is that of a camera 3 units to the
// right, so the composite rebuilds each pixel's motion from the G-buffer's
// depth and the picture smears sideways. With the camera where it was, the
// same picture keeps its hard edges. Both composites read one scene.
TEST_F(MotionEffectsGL, ACameraPanSmearsTheStillPictureAndAStillCameraDoesNot) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* blur = static_cast<CPixelMotionBlur*>(g_pRenderFrame->GetEffect(43));
    CGBuffer* g = GetGBuffer();
    ASSERT_TRUE(blur && g && g->depthTarget);
    GetMotionEffectVars().RT_PixelMotionBlurVelPower = 0.05f;
    RenderClock().elapsed = 1.0f / 55;
    CMaterial* white = Material(0xFFFFFFFFu);
    BeginFrame();
    const float nearZ = 1, farZ = 100, planes[4] = {nearZ, farZ, farZ / (farZ - nearZ), nearZ * farZ / (farZ - nearZ)};
    std::copy(planes, planes + 4, g->depthPlanes);
    // With near 1 and far 100 both plane terms are 100/99, so a point at distance 10 has depth
    // 1.0101 - 0.10101, about 0.909. That is the distance at which the stripe is drawn.
    const float z = planes[2] - planes[3] / 10, depth[4] = {z, z, z, z};
    g->depthTarget->Activate();
    // The depth is passed as floats, because a packed colour has only eight bits per channel. It
    // fills the whole target, so the black around the stripe also counts as lying at distance 10.
    cache->Clear(D3DCLEAR_TARGET, 0, 1, 0, depth);
    g->depthTarget->Resolve();
    SceneTarget();
    DrawLit(white, MotionQuad(-2, 2, 10));
    for (const bool panned : {false, true}) {
        SCOPED_TRACE(panned ? "panned camera" : "still camera");
        if (panned) {
            // The first Show ended the scene, so a new one is opened. Target 8 is bound again
            // without a clear, which keeps the picture for the second composite.
            BeginFrame();
            g_pRenderFrame->GetTarget(8)->Activate(true);
        }
        ASSERT_TRUE(blur->IsActive());
        M4D view = GetViewMatrix(), last;
        if (panned)
            view.m[12] = -3;
        M4DMultiply(view, &last, GetProjectionMatrix());
        std::copy(last.m, last.m + 16, blur->lastViewProj);
        // Marks the matrix as stored just now. A matrix more than one frame old is dropped in
        // favour of the current one, and the pan would then be lost.
        blur->lastFrame = int32_t(GlobalFrameCounter());
        blur->Render();
        Show(blur->destination);
        int grey = 0;
        for (int x = 0; x < 64; ++x) {
            const int v = Channel(x, 32, 8);
            grey += v > 20 && v < 235;
        }
        if (panned) {
            EXPECT_GT(grey, 16) << "the stripe spreads sideways";
            // The stripe is about 13 pixels wide, so at its centre the samples along the motion
            // must also reach the black beside it and pull the value down.
            EXPECT_LT(Channel(32, 32, 8), 200);
        } else {
            EXPECT_EQ(grey, 0);
            EXPECT_EQ(Channel(32, 32, 8), 255);
        }
    }
}
