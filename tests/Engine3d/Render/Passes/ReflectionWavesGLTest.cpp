// The reflection, terrain and waves programs through OpenGL on EGL
// (surfaceless): every program compiles and links, a red quad above the
// plane y = 0 shows below the horizon in the reflection image, snow
// whitens a face turned up but not one turned aside (with no normal map of
// its own), bars behind a glass pane shift with its deformation scale, and
// water darkens where the sky light's cascaded shadow falls on it.
// Skipped where no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/Terrain.h"
#include "Engine3d/Render/Passes/Waves.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderTarget.h"

#include <cstring>
#include <vector>

using namespace RT;

namespace {

// The field order is fixed by kWavesLitFVF: position, normal, diffuse colour, one texture
// coordinate pair. That makes 12 + 12 + 4 + 8 = 36 bytes, and the draws pass sizeof of this struct
// as the stride, so a field added or moved here needs the FVF changed with it.
struct WavesLitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kWavesLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Makes a 4 by 4 texture with one level and every texel set to argb, or returns null when creation
// fails. The caller owns the reference and has to release it.
IDirect3DTexture9* WavesSolid(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    // Rows are stepped by the locked pitch, which may be wider than the 16 bytes of four texels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

// Points a material map straight at a texture, with no file loaded. The pointer is stored without
// taking a reference, so the texture still belongs to the caller and must outlive the map's use of
// it. A null name leaves the map's name as it was.
void GiveTexture(CMapaMat* map, const char* name, IDirect3DTexture9* texture) {
    if (name)
        map->name = name;
    map->own.device = texture;
    map->current = &map->own;
    map->state = 0;
}

CMaterial* g_terrainMaterial = nullptr;
std::vector<WavesLitVertex> g_terrainQuads;

// World callback for the G-buffer's scene draws. It returns in passes other than the terrain one,
// so the quads do not reach other targets, and it reads its material and vertices from the two
// globals above because the callback takes no arguments. Twelve vertices make 12 / 3 = 4
// triangles.
void DrawTerrainQuads() {
    if (GetCurrentRenderPass() != RENDERPASS_TERRAIN || g_terrainQuads.empty())
        return;
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(g_terrainMaterial);
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, g_terrainQuads.data(), kWavesLitFVF, sizeof(WavesLitVertex), uint32_t(g_terrainQuads.size() / 3));
}

std::vector<WavesLitVertex> g_casters;

// World callback for the shadow map. The light it is given is ignored: the same casters are drawn
// for whichever light or cascade asks.
void DrawCasters(CLuz*) {
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(GetDefaultMaterial(1));
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, g_casters.data(), kWavesLitFVF, sizeof(WavesLitVertex), uint32_t(g_casters.size() / 3));
}

// A left-handed view from `pos` with the given axes.
M4D WavesViewOf(const V3D& pos, const V3D& r, const V3D& u, const V3D& l) {
    M4D v;
    // The axes form the columns and the last row holds the negated position along each axis, for
    // row vectors multiplied from the left. With pos (0, 10, 0) and up (0, 1, 0) a point at height
    // 0 gets view y = 0 - 10 = -10. The axes must be of unit length and at right angles, or the
    // view scales or shears.
    v.Set(r.x, u.x, l.x, 0, r.y, u.y, l.y, 0, r.z, u.z, l.z, 0, -V3DDot(pos, r), -V3DDot(pos, u), -V3DDot(pos, l), 1);
    return v;
}

// A horizontal quad at height y, facing up.
std::vector<WavesLitVertex> WavesFlat(float x0, float z0, float x1, float z1, float y) {
    const WavesLitVertex a{x0, y, z1, 0, 1, 0, 0xFFFFFFFFu, 0, 0}, b{x1, y, z1, 0, 1, 0, 0xFFFFFFFFu, 1, 0},
        c{x0, y, z0, 0, 1, 0, 0xFFFFFFFFu, 0, 1}, d{x1, y, z0, 0, 1, 0, 0xFFFFFFFFu, 1, 1};
    // The first two triangles are repeated with the opposite winding, so the quad is drawn from
    // above and from below whatever the cull mode.
    return {a, b, c, c, b, d, a, c, b, c, d, b};
}

struct ReflectionWavesGL : RenderCoreTest {
    // Kept by the fixture because a failed ASSERT leaves the test body at once; TearDown still
    // runs and releases it.
    IDirect3DTexture9* red = nullptr;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    // Puts the passes' switches back to their defaults before the device comes up, so that values
    // from an earlier test do not carry over. It returns false when no context starts and also
    // when there is no reflection pass; the tests skip in both cases.
    bool Start(uint32_t size) {
        InstallRenderPasses();
        ResetReflectionVars();
        GetWavesVars() = WavesVars();
        ResetGBufferVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        if (!UseGL(size, size))
            return false;
        // The tests read their pixels back after Present, through GetPresentedFrame, and need the
        // frame kept for that.
        device->SetKeepPresentedFrame(true);
        Restore();
        return GetReflection() != nullptr;
    }
    // The globals reset here may still point at things that ended with the test body: the current
    // light and the terrain material are locals of their tests, and the scene draws are callbacks
    // that read the vectors cleared here. They have to go before the next test renders.
    void TearDown() override {
        ResetReflectionVars();
        GetGBufferSceneDraws() = GBufferSceneDraws();
        GetShadowSceneDraws() = ShadowSceneDraws();
        CurrentLightPass() = LightPassState();
        GetShadowMapVars() = ShadowMapVars();
        g_casters.clear();
        g_terrainQuads.clear();
        g_terrainMaterial = nullptr;
        RenderCoreTest::TearDown();
        if (red)
            red->Release();
    }
};

} // namespace

TEST_F(ReflectionWavesGL, EveryProgramBuilds) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    CReflection* r = GetReflection();
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(r->vertexPrograms[k], nullptr);
        EXPECT_NE(r->vertexPrograms[k]->program.GetVertexShader(), nullptr) << k;
        ASSERT_NE(r->pixelPrograms[k], nullptr);
        EXPECT_NE(r->pixelPrograms[k]->program.GetPixelShader(), nullptr) << k;
    }
    ASSERT_NE(r->clipMask, nullptr);
    EXPECT_NE(r->clipMask->program.GetPixelShader(), nullptr);
    CWaves* w = GetWaves();
    ASSERT_NE(w, nullptr);
    // The vertex program array is indexed by the kind bit itself, so its entries are not
    // consecutive.
    for (uint32_t key : {WPK_WAVES, WPK_GLASS, WPK_MIST})
        EXPECT_NE(w->vertexPrograms[key]->program.GetVertexShader(), nullptr) << key;
    // Walks each combination of eight key bits and asks for a program just where the predicate
    // says the combination is built; the others have no program to check.
    for (uint32_t key = 0; key < 256; ++key)
        if (WavesPixelKeyBuilt(key)) {
            EXPECT_NE(w->PixelProgram(key), nullptr) << key;
        }
    auto* t = static_cast<CTerrain*>(g_pRenderFrame->GetEffect(26));
    ASSERT_NE(t, nullptr);
    for (uint32_t key = 0; key < uint32_t(kTerrainVertexKeys); ++key)
        EXPECT_NE(t->VertexProgram(key), nullptr) << key;
    for (uint32_t key = 0; key < uint32_t(kTerrainPixelKeys); ++key)
        if (TerrainPixelKeyBuilt(key)) {
            EXPECT_NE(t->PixelProgram(key), nullptr) << key;
        }
}

// The eye sits at the origin, on the mirror plane, with a 90 degree view. The quad at z = 10 spans
// y = 2 to 8, so its mirror image spans -2 to -8 and lands between -0.2 and -0.8 of the half
// height, below the horizon.
TEST_F(ReflectionWavesGL, AQuadAboveThePlaneShowsBelowTheHorizonInTheReflection) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    CReflection* r = GetReflection();
    ASSERT_TRUE(SUCCEEDED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red)));
    D3DLOCKED_RECT lr;
    red->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = 0xFFFF0000u;
    red->UnlockRect(0);
    CMaterial m;
    m.SetTexture(MAT_SLOT_DIFFUSE, "red.tga");
    CMapaMat* map = m.maps[MAT_SLOT_DIFFUSE];
    map->own.device = red;
    map->current = &map->own;
    map->state = 0;

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    M4D view, proj;
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    SetViewMatrix(view);
    SetProjectionMatrix(proj);
    SetNearFar(1, 100);
    // The plane handed over by a surface of the frame before.
    const float plane[4] = {0, 1, 0, 0};
    ASSERT_TRUE(HandReflectionPlane(plane));
    // IsActive is more than a question: it takes the handed plane, builds the mirror and makes the
    // reflection the current pipeline. The material and transforms must be set after it.
    ASSERT_TRUE(r->IsActive());
    SetWorldMatrix(g_IdentityMatrix);
    r->SetMaterial(&m);
    r->ApplyTransforms();
    // Both windings: one of them faces the mirrored eye.
    const float z = 10, y0 = 2, y1 = 8;
    const WavesLitVertex a{-4, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{4, y1, z, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
        c{-4, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{4, y0, z, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
    const std::vector<WavesLitVertex> quad = {a, b, c, c, b, d, a, c, b, c, d, b};
    DrawUserPrimitives(2, quad.data(), kWavesLitFVF, sizeof(WavesLitVertex), uint32_t(quad.size() / 3));
    // The quad has to leave the queue while the reflection's target and states are in force, since
    // Render ends the pass.
    FlushQueuedDraws();
    ASSERT_TRUE(r->Render());
    ASSERT_TRUE(r->IsValid());
    cache->RestoreBackBuffer();
    // The back buffer starts black, so red found later can come only from the reflection image
    // drawn over it.
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    // DrawDebug shows the image in mode 2 and only once it is valid, which is why it comes after
    // Render.
    GetReflectionVars().RT_Reflection = 2;
    r->DrawDebug();
    FlushQueuedDraws();
    cache->EndScene();
    device->Present();
    const uint32_t* p = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
    pixels.assign(p, p + size_t(w) * h);
    auto redAt = [&](uint32_t x, uint32_t y) { return int((pixels[size_t(y) * w + x] >> 16) & 0xFF); };
    // Rows run downwards: the mirrored quad lies in the lower half, nothing in the upper.
    EXPECT_GT(redAt(w / 2, h * 3 / 4), 200);
    // An image that was not mirrored would show the quad here: the row at a quarter of the height
    // is about +0.5 of the half height, inside the 0.2 to 0.8 the real quad covers.
    EXPECT_LT(redAt(w / 2, h / 4), 40);
}

// Against an up vector of (0, 1, 0) the floor's normal gives 1 and the wall's 0. With the ranges
// 0.3 to 0.7 and 0 to 0.5 set below, 1 lies past both stops and 0 does not pass either start, so
// neither face falls in a blend.
TEST_F(ReflectionWavesGL, SnowWhitensAFaceTurnedUpAndNotOneTurnedAside) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    CGBuffer* g = GetGBuffer();
    auto* t = static_cast<CTerrain*>(g_pRenderFrame->GetEffect(26));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(t, nullptr);
    // The slots' default maps (flat normal, black specular): a material
    // without maps of its own must read these, not what an earlier draw left.
    std::vector<IDirect3DTexture9*> textures = {WavesSolid(device, 0xFF000000u), WavesSolid(device, 0x808080FFu),
                                                WavesSolid(device, 0xFF505050u), WavesSolid(device, 0xFFFFFFFFu)};
    GiveTexture(GetDefaultMaterial(1)->maps[MAT_SLOT_DIFFUSE], nullptr, textures[0]);
    GiveTexture(GetDefaultMaterial(5)->maps[MAT_SLOT_DIFFUSE], nullptr, textures[1]);
    CMaterial snow;
    snow.shaderType = SHADER_TYPE_SNOW;
    snow.shaderTypeName = "Snow";
    snow.flags |= MATF_TWO_SIDED;
    ASSERT_TRUE(CreateTerrainMaterialShader(&snow));
    ASSERT_NE(snow.shaderData, nullptr);
    // Returns the map held inside the named parameter of the shader data. The address is good only
    // until DestroyTerrainMaterialShader, and the cast expects the name of a map parameter.
    auto map = [&](const char* name) {
        return &static_cast<Render::CMatParamMapaMat*>(snow.shaderData->FindParam(name))->map;
    };
    GiveTexture(map("DiffuseMap"), "stone.tga", textures[2]);
    GiveTexture(map("DiffuseMap2"), "snow.tga", textures[3]);
    const float base[2] = {0.3f, 0.7f}, rock[2] = {0.0f, 0.5f};
    std::memcpy(snow.shaderData->FindParam("SnowAccumBaseStartStop")->GetData(), base, sizeof(base));
    std::memcpy(snow.shaderData->FindParam("SnowAccumRockStartStop")->GetData(), rock, sizeof(rock));

    // The floor and the wall reach the terrain pass as the world's terrain surfaces.
    const WavesLitVertex a{-8, 3, 10, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{-2, 3, 10, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
        c{-8, -3, 10, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{-2, -3, 10, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
    const WavesLitVertex f0{2, -3, 14, 0, 1, 0, 0xFFFFFFFFu, 0, 0}, f1{8, -3, 14, 0, 1, 0, 0xFFFFFFFFu, 1, 0},
        f2{2, -3, 6, 0, 1, 0, 0xFFFFFFFFu, 0, 1}, f3{8, -3, 6, 0, 1, 0, 0xFFFFFFFFu, 1, 1};
    // Unlike the quads of WavesFlat these are wound one way only, so the material is two-sided and
    // culling in the G-buffer is switched off below.
    g_terrainQuads = {a, b, c, c, b, d, f0, f1, f2, f2, f1, f3};
    g_terrainMaterial = &snow;
    GetGBufferVars().RT_GBufferCull = 0;
    SetScenePassBits(0, RENDERPASS_TERRAIN);
    SetScenePassBits(1, 0);
    GetGBufferSceneDraws().world = DrawTerrainQuads;
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    M4D view, proj;
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    cache->SetTransform(RT_VIEW, view);
    cache->SetTransform(RT_PROJECTION, proj);
    SetNearFar(1, 100);
    ASSERT_TRUE(g->IsActive());
    g->Fill();
    g->Render();
    // The callback is taken out once the G-buffer is filled, so nothing after this draws the quads
    // again.
    GetGBufferSceneDraws() = GBufferSceneDraws();
    cache->RestoreBackBuffer();
    // Magenta has no green. A pixel the debug view left untouched reads 0, which fails both the
    // wall's check near 0x50 and the floor's check above 0xF0.
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1, 0));
    GetRenderPipelineVars().RT_GBufferDebug = 4;
    g->DrawDebugViews();
    FlushQueuedDraws();
    cache->EndScene();
    device->Present();
    const uint32_t* p = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
    pixels.assign(p, p + size_t(w) * h);
    auto green = [&](uint32_t x, uint32_t y) { return int((pixels[size_t(y) * w + x] >> 8) & 0xFF); };
    // The colour target: the wall keeps its stone, the floor is snow.
    EXPECT_NEAR(green(w / 4, h / 2), 0x50, 8) << "wall";
    // This pixel looks right by 0.5 and down by about a third per unit of depth. It meets the
    // floor at y = -3 near z = 9 and x = 4.5, inside the quad's 6 to 14 and 2 to 8.
    EXPECT_GT(green(w * 3 / 4, h * 2 / 3), 0xF0) << "floor";
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
    // The maps only borrowed the textures. Their pointers are cleared before the shader data goes,
    // and the references are given up once, in the loop at the end.
    for (const char* name : {"DiffuseMap", "DiffuseMap2"})
        map(name)->own.device = nullptr;
    DestroyTerrainMaterialShader(&snow);
    // The default materials are shared and stay in use after this test, so they must not keep
    // pointers to textures about to be released.
    for (int index : {1, 5})
        GetDefaultMaterial(index)->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
    for (IDirect3DTexture9* texture : textures)
        texture->Release();
}

TEST_F(ReflectionWavesGL, StripesBehindAGlassPaneShiftWithItsDeformationScale) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CWaves* waves = GetWaves();
    ASSERT_NE(waves, nullptr);
    IDirect3DTexture9* bump = WavesSolid(device, 0xFFFF8080u); // every normal leans along +x
    CMaterial glass;
    glass.shaderType = SHADER_TYPE_GLASS;
    glass.shaderTypeName = "Glass";
    ASSERT_TRUE(CreateWavesMaterialShader(&glass));
    auto* bumpParam = static_cast<Render::CMatParamMapaMat*>(glass.shaderData->FindParam("BumpMap"));
    ASSERT_NE(bumpParam, nullptr);
    GiveTexture(&bumpParam->map, "lean.tga", bump);
    // Copies as many floats as the list holds straight into the parameter's storage; the list must
    // not be longer than the parameter.
    auto set = [&](const char* name, std::vector<float> v) {
        std::memcpy(glass.shaderData->FindParam(name)->GetData(), v.data(), sizeof(float) * v.size());
    };
    // Only the refracted picture: no tint, no reflection, no highlight.
    set("Color", {1, 1, 1, 0});
    set("ReflectionColor", {0, 0, 0, 0});
    set("EnvColor", {0, 0, 0, 0});
    set("NormalScale", {1});
    set("UVScale", {1, 1});
    auto quad = [](float x0, float x1, float y, float z) {
        const WavesLitVertex a{x0, y, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{x1, y, z, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
            c{x0, -y, z, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{x1, -y, z, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
        return std::vector<WavesLitVertex>{a, b, c, c, b, d};
    };
    // Upright bars 4 wide every 8 at distance 20 (about 6 of 13 pixels lit).
    std::vector<WavesLitVertex> bars;
    // The view is 40 units wide at distance 20. Of the six bars the first, from -24 to -20, ends
    // at the left edge, which leaves five of 4 units: 20 of 40, about 32 of the 64 pixels. The
    // bounds of a third and two thirds below sit on either side of that.
    for (float x = -24; x < 24; x += 8) {
        const std::vector<WavesLitVertex> q = quad(x, x + 4, 20, 20);
        bars.insert(bars.end(), q.begin(), q.end());
    }
    // At distance 10 the view reaches 10 units each way, so a pane reaching 12 covers the whole
    // picture and each pixel read goes through the glass.
    const std::vector<WavesLitVertex> pane = quad(-12, 12, 12, 10);
    auto draw = [&](const std::vector<WavesLitVertex>& v) {
        // The same material comes back with another debug switch and another deformation scale. A
        // cached match could keep the earlier program and constants, so the cache is dropped
        // before each draw.
        RenderPipelineMatCache().valid = false;
        SetWorldMatrix(g_IdentityMatrix);
        waves->SetMaterial(&glass);
        waves->ApplyTransforms();
        DrawUserPrimitives(2, v.data(), kWavesLitFVF, sizeof(WavesLitVertex), uint32_t(v.size() / 3));
        FlushQueuedDraws();
    };
    // Renders one frame with the given scale and returns, for each column of the middle row,
    // whether it is lit. The two calls differ only in that scale.
    auto row = [&](float deformation) {
        set("DeformationScale", {deformation});
        EXPECT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        M4D view, proj;
        MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100);
        SetViewMatrix(view);
        SetProjectionMatrix(proj);
        SetNearFar(1, 100);
        CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
        scene->Activate(true);
        cache->SetCullMode(D3DCULL_NONE);
        cache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
        GetWavesVars().RT_WavesDebugColor = 1; // the bars in cyan
        draw(bars);
        GetWavesVars().RT_WavesDebugColor = 0;
        // BeginPass copies the scene so far as the picture the glass refracts. The bars must
        // already be drawn and flushed, and the debug colour switched off, or the pane would show
        // no bars or be drawn in the debug colour itself.
        waves->BeginPass(RENDERPASS_DEFORMATION);
        cache->SetCullMode(D3DCULL_NONE);
        draw(pane);
        waves->Render();
        scene->Resolve();
        cache->RestoreBackBuffer();
        // Without this the full-screen copy could be rejected by whatever depth the back buffer
        // holds.
        cache->SetZEnable(false);
        g_pRenderFrame->DrawTarget(scene, D3DTEXF_POINT, true);
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        EXPECT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        std::vector<bool> lit;
        // Cyan has full green and the background none, so green alone decides. When no frame came
        // back p is null, the loop does not run, and the size checks after the calls report it.
        for (uint32_t x = 0; p && x < w; ++x)
            lit.push_back(((p[size_t(h / 2) * w + x] >> 8) & 0xFF) > 128);
        return lit;
    };
    const std::vector<bool> still = row(0), bent = row(0.5f);
    ASSERT_EQ(still.size(), size_t(w));
    ASSERT_EQ(bent.size(), size_t(w));
    // Nine bar edges lie inside the view, from x = -16 to 16 in steps of 4. Moved by about 3
    // pixels each they change some 27 columns, well over the 64 / 5 = 12 asked for.
    int litStill = 0, moved = 0;
    for (uint32_t x = 0; x < w; ++x) {
        litStill += still[x];
        moved += still[x] != bent[x];
    }
    EXPECT_GT(litStill, int(w) / 3) << "the bars show through the pane";
    EXPECT_LT(litStill, int(w) * 2 / 3);
    // A shift of 0.05 of the view (3 pixels) moves about half the bars' edges' pixels.
    EXPECT_GT(moved, int(w) / 5) << "the deformation shifts the bars";
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
    bumpParam->map.own.device = nullptr;
    DestroyWavesMaterialShader(&glass);
    bump->Release();
}

TEST_F(ReflectionWavesGL, WaterDarkensInTheSkyLightsCascadedShadow) {
    GetShadowMapVars() = ShadowMapVars();
    GetRenderVars().R_ShadowMapsSize = 587;
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CWaves* waves = GetWaves();
    CShadowMap* sm = GetShadowMap();
    ASSERT_NE(waves, nullptr);
    ASSERT_NE(sm, nullptr);
    // The camera 10 above the water looking along +x (screen left is +z); a
    // roof at height 5 over the water's +z half, seen only by the light.
    const M4D camView = WavesViewOf(V3D(0, 10, 0), V3D(0, 0, -1), V3D(0, 1, 0), V3D(1, 0, 0));
    M4D camProj;
    ASSERT_EQ(MatrixPerspectiveFov(&camProj, 1.0f, 1, 10, 20000), D3D_OK);
    g_casters = WavesFlat(10, 0, 50, 12, 5);
    GetShadowSceneDraws().world = DrawCasters;
    CLuz sky;
    sky.castsShadow = 1;
    sky.sky = 1;
    sky.ortho = 1;
    sky.attenuationStart = 1;
    sky.range = 200;
    // The light looks straight down from height 100, with +x to its right and +z up its picture,
    // so the roof's shadow falls directly beneath it.
    sky.spotView = WavesViewOf(V3D(0, 100, 0), V3D(1, 0, 0), V3D(0, 0, 1), V3D(0, -1, 0));
    M4D lightProj;
    // An orthographic box reaching 200 each way and 200 deep. The roof at height 5 gets depth 95 /
    // 200 = 0.475 and the water 100 / 200 = 0.5, so the roof is the nearer of the two.
    lightProj.m[0] = lightProj.m[5] = 1.0f / 200;
    lightProj.m[10] = 1.0f / 200;
    lightProj.m[14] = 0;
    sky.spotProjection = lightProj;
    CurrentLightPass().currentLight = &sky;

    CMaterial water;
    water.shaderType = SHADER_TYPE_WAVES;
    water.shaderTypeName = "Waves";
    ASSERT_TRUE(CreateWavesMaterialShader(&water));
    auto set = [&](const char* name, std::vector<float> v) {
        std::memcpy(water.shaderData->FindParam(name)->GetData(), v.data(), sizeof(float) * v.size());
    };
    // Opaque white water: its own colour only, no reflection or highlight.
    set("DeepColor", {1, 1, 1, 1});
    set("ShallowColor", {1, 1, 1, 1});
    set("ReflectionColor", {0, 0, 0, 0});
    set("EnvColor", {0, 0, 0, 0});
    const std::vector<WavesLitVertex> surface = WavesFlat(15, -12, 45, 12, 0);

    // Draws the water once, with or without the shadow map rendered first. The rest of the frame
    // is the same, so a difference between two calls comes from the shadow.
    auto frame = [&](bool shadowed) {
        EXPECT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        SetCameraMatrices(camView, camProj);
        SetNearFar(10, 20000);
        sm->ResetFrameState();
        if (shadowed) {
            EXPECT_TRUE(sm->IsActive());
            sm->SetShadowSettings(1);
            EXPECT_TRUE(sm->RenderShadow(1, &sky, nullptr));
            sm->Render();
            EXPECT_TRUE(sm->hasShadow[1]);
            // The shadow pass renders from the light, so the camera's matrices and depth range are
            // set again before the water is drawn.
            SetCameraMatrices(camView, camProj);
            SetNearFar(10, 20000);
        }
        CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
        scene->Activate(true);
        cache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
        ASSERT_TRUE(waves->IsActive());
        waves->BeginPass(RENDERPASS_DEFORMATION);
        // BeginPass picks the shadow to receive: 1 for the cascades when they were rendered this
        // frame, -1 for none. SetMaterial then turns that into the program key checked below, so
        // the order matters.
        EXPECT_EQ(sm->indexInUse, shadowed ? 1 : -1);
        cache->SetCullMode(D3DCULL_NONE);
        RenderPipelineMatCache().valid = false;
        SetWorldMatrix(g_IdentityMatrix);
        waves->SetMaterial(&water);
        EXPECT_EQ(waves->pixelKey & (WPK_SPLIT_SHADOWMAP | WPK_NORMAL_SHADOWMAP), shadowed ? WPK_SPLIT_SHADOWMAP : 0u);
        waves->ApplyTransforms();
        DrawUserPrimitives(2, surface.data(), kWavesLitFVF, sizeof(WavesLitVertex), uint32_t(surface.size() / 3));
        FlushQueuedDraws();
        waves->Render();
        scene->Resolve();
        cache->RestoreBackBuffer();
        cache->SetZEnable(false);
        g_pRenderFrame->DrawTarget(scene, D3DTEXF_POINT, true);
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        pixels.assign(p, p + size_t(w) * h);
    };
    auto green = [&](uint32_t x, uint32_t y) { return int((pixels[size_t(y) * w + x] >> 8) & 0xFF); };
    frame(false);
    // A failed ASSERT inside the lambda leaves only the lambda. This check stops the test before
    // an empty picture is indexed.
    ASSERT_EQ(pixels.size(), size_t(w) * h);
    const uint32_t row = h * 17 / 20; // the water about 26 ahead
    EXPECT_GT(green(w / 4, row), 0xF0) << "no shadow map: the whole surface is lit";
    EXPECT_GT(green(w * 3 / 4, row), 0xF0);
    frame(true);
    ASSERT_EQ(pixels.size(), size_t(w) * h);
    // At 26 ahead this column lies near z = +7, under the roof's 0 to 12. The column at three
    // quarters lies near z = -7, on open water, and has to stay as bright as before.
    EXPECT_LT(green(w / 4, row), 0xA0) << "under the roof";
    EXPECT_GT(green(w * 3 / 4, row), 0xF0) << "beside the roof";
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
    DestroyWavesMaterialShader(&water);
}
