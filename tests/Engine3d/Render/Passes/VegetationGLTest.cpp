// The vegetation pass through OpenGL on EGL (surfaceless): every program
// compiles and links, a grass blade faces the camera from two view
// directions, and its tip sways between frames only while the wind blows.
// The depth target's red channel shows where the blade was drawn. Skipped
// where no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/Vegetation.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

using namespace RT;

namespace {

// The card vertex as the mesh build lays grass out: root, colour (corner
// value, size, random, light), corner.
struct CardVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The field order of CardVertex has to match these flags: position, diffuse colour, then one
// texture coordinate pair, 24 bytes in all.
constexpr uint32_t kCardFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One quad blade rooted at (x, y, z) with the builder's corner table and order.
std::vector<CardVertex> Blade(float x, float y, float z, float random) {
    // The first two numbers go into u and v, the third into the red byte of the colour. All four
    // vertices share the root position, so the quad has no area until the vertex program spreads
    // it by corner and size.
    const float corners[4][3] = {{1, 0, 0.7f}, {-1, 0, 0.5f}, {-1, -1, 0}, {1, -1, 0.2f}};
    // Packs alpha, red, green and blue from the top byte down, with fractions cut off: value 0.5
    // and random 0.5 give 0xFF7FFF7F. Both inputs must lie in 0 to 1, or their bits run into the
    // neighbouring channel.
    auto colour = [&](float value) {
        return (0xFFu << 24) | (uint32_t(value * 255) << 16) | (0xFFu << 8) | uint32_t(random * 255);
    };
    CardVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {x, y, z, colour(corners[i][2]), corners[i][0], corners[i][1]};
    // Two triangles sharing the diagonal from v[1] to v[3], as six vertices without an index
    // buffer.
    return {v[3], v[0], v[1], v[1], v[2], v[3]};
}

// Returns null if creation fails; otherwise the caller owns one reference and must release it. One
// mip level means that filling level 0 fills the whole texture.
IDirect3DTexture9* Solid(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    // Rows are stepped by Pitch in bytes, as a driver may pad them beyond the 16 bytes that four
    // pixels take.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

// Copies raw bytes into the parameter's storage, so T and count must match how the shader keeps
// it: floats for GrassSize, one byte for GrassFacing. A failed assertion leaves this helper only,
// and the calling method carries on.
template <class T> void SetParam(CMaterial* m, const char* name, const T* values, size_t count) {
    Render::CMatParam* p = m->shaderData ? m->shaderData->FindParam(name) : nullptr;
    ASSERT_NE(p, nullptr) << name;
    std::memcpy(p->GetData(), values, sizeof(T) * count);
}

// A test calls Start, then MakeGrass, then Frame for each picture; Frame leaves its result in
// pixels, w and h, which Covered and TipX read.
struct VegetationGL : RenderCoreTest {
    IDirect3DTexture9* texture = nullptr;
    CMaterial* grass = nullptr;
    CVegetation* pass = nullptr;
    SceneSettingVars savedScene;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    bool Start(uint32_t size) {
        // Saved before any early return, because TearDown also runs after a skipped test and
        // writes this copy back.
        savedScene = GetSceneSettingVars();
        InstallRenderPasses();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        if (!UseGL(size, size))
            return false;
        // Frame reads the picture back after Present, so the device has to keep it.
        device->SetKeepPresentedFrame(true);
        Restore();
        // The cast gives null when effect 27 is absent or of another type, and Start then returns
        // false.
        pass = g_pRenderFrame ? dynamic_cast<CVegetation*>(g_pRenderFrame->GetEffect(27)) : nullptr;
        return pass != nullptr;
    }
    void TearDown() override {
        if (grass) {
            // The material only borrows the texture. The pointer is cleared before the material
            // goes, and the fixture drops its own reference at the end.
            if (grass->maps[MAT_SLOT_DIFFUSE])
                grass->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
            DestroyVegetationMaterialShader(grass);
            delete grass;
        }
        GetSceneSettingVars() = savedScene;
        GetWind().vector = V3D(0, 0, 0);
        RenderCoreTest::TearDown();
        if (texture)
            texture->Release();
    }
    // A two-sided grass material, blades 6 wide and 8 tall, the given facing,
    // wind preset 0 leaning and waving.
    void MakeGrass(bool facing) {
        // The process id keeps test processes running side by side from sharing one preset file.
        std::string path = ::testing::TempDir() + "WindPresets_gl." + std::to_string(::getpid()) + ".ini";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the presets are loaded.
        std::ofstream(path) << "[Preset0]\nName=Meadow\nWindDirection=1\nWindWave=1\n";
        // The result is checked only after the file is removed, so a failed load leaves nothing
        // behind.
        const bool loaded = pass->LoadWindPresets(path.c_str(), false);
        std::remove(path.c_str());
        ASSERT_TRUE(loaded);
        grass = new CMaterial;
        grass->shaderType = SHADER_TYPE_GRASS;
        grass->shaderTypeName = "Grass";
        grass->flags |= MATF_TWO_SIDED;
        grass->SetTexture(MAT_SLOT_DIFFUSE, "blade.tga");
        texture = Solid(device, 0xFFFFFFFFu);
        CMapaMat* map = grass->maps[MAT_SLOT_DIFFUSE];
        // The white texture takes the place of blade.tga. SetTexture must have filled the slot
        // first, since map is dereferenced here.
        map->own.device = texture;
        map->current = &map->own;
        map->state = 0;
        // Has to precede the SetParam calls, which look the parameters up in the material's
        // shaderData.
        ASSERT_TRUE(CreateVegetationMaterialShader(grass));
        const float size[2] = {6, 8};
        SetParam(grass, "GrassSize", size, 2);
        const uint8_t face = facing ? 1 : 0;
        SetParam(grass, "GrassFacing", &face, 1);
    }
    // The camera at the origin looking along +z, or along +x when turned.
    void Camera(bool turned) {
        M4D camera, view, proj;
        if (turned) {
            // Only the changed elements are written; up stays (0, 1, 0), and right becomes (0, 0,
            // -1) to keep the axes left-handed.
            camera.m[0] = 0, camera.m[2] = -1; // right
            camera.m[8] = 1, camera.m[10] = 0; // look
        }
        ASSERT_EQ(MatrixInverseAffine(&view, camera), D3D_OK);
        SetViewMatrix(view);
        // A quarter-turn field of view shows 20 units at distance 10, so in a 64-pixel picture one
        // unit there spans 3.2 pixels.
        ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
        SetProjectionMatrix(proj);
        SetNearFar(1, 100);
    }
    void Frame(bool turned, const std::vector<CardVertex>& blade) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        Camera(turned);
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0));
        SetWorldMatrix(g_IdentityMatrix);
        cache->SetZEnable(true);
        cache->SetZWriteEnable(true);
        cache->SetZFunc(D3DCMP_LESSEQUAL);
        cache->SetAlphaBlendEnable(false);
        ASSERT_TRUE(pass->IsActive());
        // Marked stale so that material state kept from an earlier frame is not taken for this
        // one's.
        RenderPipelineMatCache().valid = false;
        pass->SetMaterial(grass);
        pass->ApplyTransforms();
        DrawUserPrimitives(2, blade.data(), kCardFVF, sizeof(CardVertex), uint32_t(blade.size() / 3));
        pass->Render();
        // Queued draws must reach the device before the scene ends, or the picture would lack
        // them.
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        // Copied, so the picture no longer depends on the device's buffer when the next frame is
        // drawn.
        pixels.assign(p, p + size_t(w) * h);
    }
    // The clear colour has red 0, so untouched pixels stay under the threshold of 64. The
    // coordinates must lie inside w and h.
    bool Drawn(uint32_t x, uint32_t y) const { return ((pixels[size_t(y) * w + x] >> 16) & 0xFF) > 0x40; }
    int Covered() const {
        int n = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                n += Drawn(x, y);
        return n;
    }
    // The middle of the drawn pixels in the topmost drawn row (x), or -1.
    float TipX() const {
        // Row 0 is the top of the picture. Drawn columns 30, 31 and 32 in the first covered row
        // give 93 / 3 = 31.
        for (uint32_t y = 0; y < h; ++y) {
            int n = 0, sum = 0;
            for (uint32_t x = 0; x < w; ++x)
                if (Drawn(x, y))
                    ++n, sum += int(x);
            if (n)
                return float(sum) / float(n);
        }
        return -1;
    }
};

} // namespace

TEST_F(VegetationGL, EveryProgramCompilesAndLinks) {
    if (!Start(16))
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(cache->BeginScene());
    const CardVertex tri[3] = {{-1, -1, 0.5f, 0xFFFFFFFFu, 0, 0},
                               {1, -1, 0.5f, 0xFFFFFFFFu, 1, 0},
                               {-1, 1, 0.5f, 0xFFFFFFFFu, 0, 1}};
    VegetationPixelProgram* plain = pass->PixelProgram(0);
    VegetationVertexProgram* grassVertex = pass->VertexProgram(VGVK_GRASS);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(grassVertex, nullptr);
    int vertexPrograms = 0, pixelPrograms = 0;
    // Keys without a program return null and are skipped, so the totals below pin how many
    // combinations exist. Each vertex program is drawn with the same plain pixel program, and the
    // second loop swaps the roles.
    for (uint32_t k = 0; k < uint32_t(kVegetationVertexKeys); ++k)
        if (VegetationVertexProgram* v = pass->VertexProgram(k)) {
            cache->SetShaderProgram(&v->program, true, false);
            cache->SetShaderProgram(&plain->program, false, true);
            DrawUserPrimitives(2, tri, kCardFVF, sizeof(CardVertex), 1);
            ++vertexPrograms;
        }
    for (uint32_t k = 0; k < uint32_t(kVegetationPixelKeys); ++k)
        if (VegetationPixelProgram* p = pass->PixelProgram(k)) {
            cache->SetShaderProgram(&grassVertex->program, true, false);
            cache->SetShaderProgram(&p->program, false, true);
            DrawUserPrimitives(2, tri, kCardFVF, sizeof(CardVertex), 1);
            ++pixelPrograms;
        }
    cache->EndScene();
    EXPECT_EQ(vertexPrograms, 96);
    EXPECT_EQ(pixelPrograms, 25);
    // The loops check no result from the draws; a program that fails shows up in the log.
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
}

TEST_F(VegetationGL, BladeFacesTheCameraFromTwoDirections) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    // Whatever the name suggests, 0 holds the blades still here and 1 lets them sway, as the wind
    // test below relies on.
    GetSceneSettingVars().VegetationNoWind = 0;
    // Random 0 gives the blade its own direction along x: edge-on to a camera looking along x.
    for (bool facing : {true, false}) {
        MakeGrass(facing);
        Frame(false, Blade(0, -4, 10, 0));
        const int ahead = Covered();
        // The root moves to 10 along x, so the turned camera sees it at the same distance and the
        // two counts compare directly.
        Frame(true, Blade(10, -4, 0, 0));
        const int turned = Covered();
        if (facing) {
            EXPECT_GT(ahead, 150) << "a 6 x 8 blade 10 units ahead covers about 300 pixels";
            EXPECT_NEAR(turned, ahead, ahead / 5) << "turned toward the camera both ways";
        } else {
            EXPECT_GT(ahead, 150);
            EXPECT_LT(turned, ahead / 4) << "a blade that does not face the camera is seen edge-on";
        }
        // Cleaned up here because MakeGrass overwrites both pointers on the next round; setting
        // them to null keeps TearDown from freeing them again.
        grass->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        DestroyVegetationMaterialShader(grass);
        delete grass;
        grass = nullptr;
        texture->Release();
        texture = nullptr;
    }
}

TEST_F(VegetationGL, TipSwaysBetweenFramesOnlyWithTheWind) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    MakeGrass(true);
    // The wind blows along x, across the view of a camera looking along z, so the sway shows as a
    // change in TipX.
    GetWind().vector = V3D(1, 0, 0);
    const std::vector<CardVertex> blade = Blade(0, -4, 10, 0.5f);
    for (int windOn : {1, 0}) {
        GetSceneSettingVars().VegetationNoWind = windOn;
        pass->UpdateWind(1.0f);
        Frame(false, blade);
        const float first = TipX();
        // The second wind step is all that differs between the two pictures, so with the wind off
        // their tips must match exactly.
        pass->UpdateWind(1.0f);
        Frame(false, blade);
        const float second = TipX();
        // TipX gives -1 for an empty picture; without this check two empty pictures would pass as
        // a still tip.
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        if (windOn)
            EXPECT_GT(std::abs(second - first), 1.0f) << "the tip moves with the wind";
        else
            EXPECT_EQ(second, first) << "the tip stays without wind";
    }
}
