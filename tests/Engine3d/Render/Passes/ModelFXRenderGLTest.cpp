// The model-effect pass through OpenGL on EGL (surfaceless): every program
// compiles and links, a glow adds over a lit quad, a Blend material blends by
// its alpha, and a phantom colours only where its depth pass laid depth.
// Skipped where no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/ModelFXRender.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"

#include <cstring>
#include <vector>

using namespace RT;

namespace {

// Field order has to match kLitFVF, since the device reads the vertex by that format: position (12
// bytes), normal (12), diffuse (4) and one texture coordinate pair (8), 36 bytes in all. A field
// added here without its flag would shift all that follows it.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A camera-facing quad at depth z from x0 to x1, full height.
std::vector<LitVertex> Quad(float x0, float x1, float z) {
    // BeginFrame sets a 90 degree field of view at aspect 1, so at depth z the view reaches from
    // -z to z both ways. Quad(-10, 0, 10) therefore covers the left half of the picture, columns 0
    // to 31 of 64.
    const float y0 = -z, y1 = z;
    const LitVertex a{x0, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{x1, y1, z, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
        c{x0, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{x1, y0, z, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
    // Two triangles share the edge b-c and wind the same way, so both face the camera.
    return {a, b, c, c, b, d};
}

// Returns a 4x4 texture of one colour holding one reference that the caller must release, or null
// when the device can't create it.
IDirect3DTexture9* Solid(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    // Rows are stepped by Pitch and not by 16 bytes, because a locked row may be wider than its
    // four texels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

// Owns the materials and one reference to each texture until TearDown, so a test that stops early
// still frees them.
struct ModelFXRenderGL : RenderCoreTest {
    std::vector<IDirect3DTexture9*> textures;
    std::vector<CMaterial*> materials;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    CModelFXRender* pass = nullptr;

    // The global settings go back to their defaults first, so values from an earlier test can't
    // change the picture. False means no GL start or no effect 34 in the frame, and the tests then
    // skip.
    bool Start(uint32_t size) {
        InstallRenderPasses();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetModelFXRenderVars() = ModelFXRenderVars();
        if (!UseGL(size, size))
            return false;
        // EndFrame reads the picture back with GetPresentedFrame, which needs the frame kept after
        // Present.
        device->SetKeepPresentedFrame(true);
        Restore();
        pass = g_pRenderFrame ? static_cast<CModelFXRender*>(g_pRenderFrame->GetEffect(34)) : nullptr;
        return pass != nullptr;
    }
    void TearDown() override {
        for (CMaterial* m : materials) {
            // Material stored the texture pointer in the map without adding a reference. It is
            // cleared before the material is deleted, so the reference in textures is the one
            // released, once, below.
            for (CMapaMat* map : m->maps)
                if (map)
                    map->own.device = nullptr;
            DestroyModelFXMaterialShader(m);
            delete m;
        }
        RenderCoreTest::TearDown();
        // An entry is null when Solid failed.
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
    }
    // Builds a material whose given slot shows a solid colour. SetTexture makes the map, whose
    // texture pointer is then replaced by the generated one. Blend and phantom kinds also get the
    // shader data that their tests check or write to.
    CMaterial* Material(int kind, int slot, uint32_t argb) {
        CMaterial* m = new CMaterial;
        materials.push_back(m);
        m->shaderType = kind;
        m->SetTexture(slot, "quad.tga");
        textures.push_back(Solid(device, argb));
        CMapaMat* map = m->maps[slot];
        map->own.device = textures.back();
        map->current = &map->own;
        map->state = 0;
        if (kind == SHADER_TYPE_BLEND || kind == SHADER_TYPE_PHANTOM)
            CreateModelFXMaterialShader(m);
        return m;
    }
    void BeginFrame() {
        // A failing ASSERT leaves this helper but not the test that called it, which is also why
        // the helper returns void.
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        RenderMultiplier = 1; // the frame start sets the HDR's; plain values here
        M4D view, proj;
        cache->SetTransform(RT_VIEW, view);
        ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(1, 100);
        cache->RestoreBackBuffer();
        // Black gives the tests a zero to compare with, and depth 1 lets the first LESSEQUAL draw
        // pass everywhere.
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0));
        SetWorldMatrix(g_IdentityMatrix);
    }
    // The fixed pipeline's opaque draw, laying depth.
    void DrawLit(CMaterial* m, const std::vector<LitVertex>& quad) {
        // The depth written here is what a later mode with an EQUAL test, such as glow, has to
        // find.
        cache->SetZEnable(true);
        cache->SetZWriteEnable(true);
        cache->SetZFunc(D3DCMP_LESSEQUAL);
        cache->SetAlphaBlendEnable(false);
        ApplyMaterial(m);
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, quad.data(), kLitFVF, sizeof(LitVertex), uint32_t(quad.size() / 3));
    }
    void DrawMode(int mode, CMaterial* m, const std::vector<LitVertex>& quad) {
        // The mode is handed over through ModelFxSubPass, so it must be set before IsActive, which
        // reads it and sets the states. Render ends the mode, and must come after the draw.
        ModelFxSubPass() = mode;
        ASSERT_TRUE(pass->IsActive());
        cache->SetCullMode(1);
        pass->SetMaterial(m);
        pass->ApplyTransforms();
        DrawUserPrimitives(2, quad.data(), kLitFVF, sizeof(LitVertex), uint32_t(quad.size() / 3));
        pass->Render();
    }
    void EndFrame() {
        // Queued draws have to reach the device before the scene closes, or they would be missing
        // from the picture.
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        pixels.assign(p, p + size_t(w) * h);
    }
    // Works only after EndFrame has filled pixels. Shift 16 takes red, 8 green and 0 blue:
    // 0xFF804040 at shift 16 gives 0x80.
    int Channel(int x, int y, int shift) const { return int((pixels[size_t(y) * w + size_t(x)] >> shift) & 0xFF); }
};

} // namespace

TEST_F(ModelFXRenderGL, EveryProgramCompilesAndLinks) {
    if (!Start(16))
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(cache->BeginScene());
    LitVertex tri[3] = {{-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                        {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
                        {-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 1}};
    // Each program is used in a real draw, as a vertex and a pixel program can only link as a
    // pair.
    auto draw = [&](CShaderProgram* vs, CShaderProgram* ps) {
        cache->SetShaderProgram(vs, true, false);
        cache->SetShaderProgram(ps, false, true);
        DrawUserPrimitives(2, tri, kLitFVF, sizeof(LitVertex), 1);
    };
    // One known pixel program partners every vertex program; below, vertex program 2 does the same
    // for the pixel programs.
    ModelFXProgram* plainPixel = pass->pixelPrograms[1];
    ASSERT_NE(plainPixel, nullptr);
    int programs = 0;
    for (ModelFXProgram* v : pass->vertexPrograms)
        if (v) {
            draw(&v->program, &plainPixel->program);
            ++programs;
        }
    for (ModelFXProgram* p : pass->pixelPrograms)
        if (p) {
            draw(&pass->vertexPrograms[2]->program, &p->program);
            ++programs;
        }
    cache->EndScene();
    // 13 vertex and 48 pixel programs, 61 draws. The sum changes with the set of keys that get
    // built.
    EXPECT_EQ(programs, 13 + 48);
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
}

TEST_F(ModelFXRenderGL, GlowAddsOverALitQuad) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CMaterial* lit = Material(0, MAT_SLOT_DIFFUSE, 0xFF404040u);
    CMaterial* glow = Material(0, MAT_SLOT_GLOW, 0xFF200000u);
    BeginFrame();
    const std::vector<LitVertex> quad = Quad(-10, 0, 10); // the left half
    DrawLit(lit, quad);
    // The same vertices are drawn again because glow passes only at equal depth; another depth
    // would fail the test.
    DrawMode(MODELFXRENDER_GLOW, glow, quad);
    EndFrame();
    // 0x40 lit, plus the glow's 0x20 x R_GlowLimit 2 x R_Glow 1.
    EXPECT_NEAR(Channel(16, 32, 16), 0x80, 4);
    // The glow texture has no green, so the lit 0x40 must stay.
    EXPECT_NEAR(Channel(16, 32, 8), 0x40, 4);
    EXPECT_EQ(Channel(48, 32, 16), 0) << "nothing glows where nothing was lit";
}

TEST_F(ModelFXRenderGL, BlendMaterialBlendsByItsAlpha) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CMaterial* back = Material(0, MAT_SLOT_DIFFUSE, 0xFF0000FFu);
    CMaterial* blend = Material(SHADER_TYPE_BLEND, MAT_SLOT_DIFFUSE, 0x80FF0000u);
    ASSERT_NE(blend->shaderData, nullptr);
    int32_t filter = 1;
    // Parameters are reached by index and written as raw bytes, so the sizes must fit: 2 is the
    // blend mode, an int, and 3 takes four floats.
    std::memcpy(blend->shaderData->GetParam(2)->GetData(), &filter, sizeof(filter));
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(blend->shaderData->GetParam(3)->GetData(), white, sizeof(white));
    BeginFrame();
    // The backdrop fills the view at depth 20, and the Blend quad lies nearer, at 10, so it passes
    // LESSEQUAL.
    DrawLit(back, Quad(-20, 20, 20));
    DrawMode(MODELFXRENDER_BLEND, blend, Quad(-10, 0, 10));
    EndFrame();
    // Half red over blue where the Blend quad lies.
    EXPECT_NEAR(Channel(16, 32, 16), 0x80, 4);
    // Alpha 0x80 is 128/255, so red keeps 255 x 128/255 = 128 and blue 255 x 127/255 = 127.
    EXPECT_NEAR(Channel(16, 32, 0), 0x7F, 4);
    EXPECT_NEAR(Channel(48, 32, 0), 0xFF, 2);
    EXPECT_EQ(Channel(48, 32, 16), 0);
}

TEST_F(ModelFXRenderGL, PhantomColoursOnlyWhereItsDepthWasLaid) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CMaterial* phantom = Material(SHADER_TYPE_PHANTOM, MAT_SLOT_DIFFUSE, 0xFFFFFFFFu);
    ASSERT_NE(phantom->shaderData, nullptr);
    BeginFrame();
    // Depth 10 is laid in the left half only. The colour draw then spans the view at the same
    // depth with an EQUAL test, so the right half, still at the cleared 1, rejects it.
    DrawMode(MODELFXRENDER_PHANTOM_DEPTH, phantom, Quad(-10, 0, 10));
    // Depth only: the picture stays black.
    DrawMode(MODELFXRENDER_PHANTOM_COLOR, phantom, Quad(-10, 10, 10));
    EndFrame();
    EXPECT_GT(Channel(16, 32, 16), 0x60) << "coloured where the depth pass laid depth";
    EXPECT_EQ(Channel(48, 32, 16), 0) << "no depth laid, no colour";
}
