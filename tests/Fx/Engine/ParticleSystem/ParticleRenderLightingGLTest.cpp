// The lighting renderer on OpenGL (EGL surfaceless): a white floor facing
// the camera is drawn into the G-buffer, and one particle in front of it,
// given to the deferred light pass as the shared particle light, lights the
// floor round the point it faces and leaves the rest dark. Skipped where no
// OpenGL context starts.
#include "ParticleKit.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFrame.h"

#include <vector>

using namespace ptest;

namespace {

// Laid out in the order that kFloorFVF names: position, normal, one packed colour, one texture
// coordinate pair. That makes 12 + 12 + 4 + 8 = 36 bytes, and sizeof(FloorVertex) is passed as the
// stride, so a field added or moved here needs the same change in the FVF.
struct FloorVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kFloorFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The floor's material and vertices are globals because DrawFloor is installed as a plain function
// that takes no arguments and so cannot reach the fixture.
CMaterial* g_floorMaterial = nullptr;
std::vector<FloorVertex> g_floor;

// Installed by Start as the G-buffer's world draw. The list is not indexed, so the primitive count
// is the vertices over three: 6 / 3 = 2 triangles.
void DrawFloor() {
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(g_floorMaterial);
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, g_floor.data(), kFloorFVF, sizeof(FloorVertex), uint32_t(g_floor.size() / 3));
}

IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    // Rows are stepped by the locked pitch in bytes, since a row may take more than the 16 bytes
    // its four pixels need.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

// Stores the bare pointer without adding a reference. The reference stays with the fixture's
// textures list, so a map must drop the pointer before that list is released.
void GiveTexture(CMapaMat* map, IDirect3DTexture9* texture) {
    map->own.device = texture;
    map->current = &map->own;
    map->state = 0;
}

struct LightingGL : RenderCoreTest {
    std::string log;
    std::vector<IDirect3DTexture9*> textures;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    // Returns false as soon as a needed piece is missing, and the test then skips. TearDown still
    // runs after that, so it has to cope with a floor material that was not made yet.
    bool Start() {
        // These variables are shared by the whole process, so they are reset before the device
        // starts and values set by an earlier test do not leak in.
        InstallRenderPasses();
        ResetGBufferVars();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetLightPassVars() = LightPassVars();
        GetDeferredLightingVars() = DeferredLightingVars();
        GetDeferredLightingVars().RT_DeferredScattering = 0;
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        for (int index : {1, 5}) {
            CMaterial* m = GetDefaultMaterial(index);
            if (!m || !m->maps[MAT_SLOT_DIFFUSE])
                return false;
            textures.push_back(SolidTexture(device, index == 5 ? 0x808080FFu : 0xFF000000u));
            GiveTexture(m->maps[MAT_SLOT_DIFFUSE], textures.back());
        }
        GetGBufferVars().RT_GBufferCull = 0;
        SetScenePassBits(0, RENDERPASS_STANDARD);
        SetScenePassBits(1, 0);
        g_floorMaterial = new CMaterial;
        g_floorMaterial->SetTexture(MAT_SLOT_DIFFUSE, "floor.tga");
        textures.push_back(SolidTexture(device, 0xFFFFFFFFu));
        GiveTexture(g_floorMaterial->maps[MAT_SLOT_DIFFUSE], textures.back());
        // The floor faces the camera 10 away, 20 across.
        const FloorVertex a{-10, 10, 10, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{10, 10, 10, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
            c{-10, -10, 10, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{10, -10, 10, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
        // Two triangles share the edge b-c, and both run clockwise as seen from the camera: a, b,
        // c and then c, b, d.
        g_floor = {a, b, c, c, b, d};
        GetGBufferSceneDraws().world = DrawFloor;
        GetParticleVars() = ParticleVars();
        ParticleSystem_Init();
        return RT::GetGBuffer() && g_pRenderFrame && ParticleSystem_InitRender();
    }
    void TearDown() override {
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        GetGBufferSceneDraws() = GBufferSceneDraws();
        if (g_floorMaterial && g_floorMaterial->maps[MAT_SLOT_DIFFUSE])
            g_floorMaterial->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        delete g_floorMaterial;
        g_floorMaterial = nullptr;
        g_floor.clear();
        // The default materials are not deleted here, so their maps would keep pointers to
        // released textures if these were not cleared first.
        for (int index : {1, 5})
            if (CMaterial* m = GetDefaultMaterial(index))
                m->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        CurrentLightPass() = LightPassState();
        SetDebugSink(nullptr, nullptr);
        RenderCoreTest::TearDown();
        // The textures go last, after the maps have dropped them and the base fixture has shut
        // down. A null entry is a texture that could not be created.
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
    }
    int Red(int x, int y) const { return int((pixels[size_t(y) * w + size_t(x)] >> 16) & 0xFF); }
};

} // namespace

// The particle 2 in front of the floor's middle, of size 12 (range 6 at
// scale 1) and intensity 3: the middle is lit, 2.5 from it less, the corner
// (about 13 away) not at all.
TEST_F(LightingGL, AParticleLightBrightensTheFloorItFacesOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    PS::CParticleEmitterStatic emitter;
    PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(emitter.AddParticle());
    ASSERT_NE(p, nullptr);
    p->Position = V3D(0, 0, 8);
    p->Size = 12;
    p->Color = V4D(1, 1, 1, 1);
    PS::CParticleRenderLighting lighting;
    lighting.Intensity = 3;

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    M4D view, proj;
    SetViewMatrix(view);
    // The angle is 90 degrees, so at depth 10 the view spans 20 units and the floor just fills it.
    // On a 64 pixel frame one pixel is 20 / 64 = 0.3125 units of floor.
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    SetProjectionMatrix(proj);
    cache->SetTransform(RT_VIEW, view);
    cache->SetTransform(RT_PROJECTION, proj);
    SetNearFar(1, 100);
    RT::CGBuffer* g = RT::GetGBuffer();
    ASSERT_TRUE(g->IsActive());
    g->Fill();
    g->Render();
    cache->RestoreBackBuffer();
    // The back buffer is cleared to black after the G-buffer work, so red found in the presented
    // frame was added by the particle's light.
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
    // The counter is static and shared by all lighting renderers, so the test compares it with its
    // value before the draw instead of with a fixed number.
    const int before = PS::CParticleRenderLighting::LightPassesDrawn();
    lighting.Render(0, emitter.GetParticles(), nullptr);
    FlushQueuedDraws();
    cache->SetAlphaBlendEnable(false);
    cache->EndScene();
    device->Present();
    const uint32_t* shown = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &shown));
    pixels.assign(shown, shown + size_t(w) * h);
    EXPECT_EQ(PS::CParticleRenderLighting::LightPassesDrawn(), before + 1);
    // Pixel 40 lies 8 x 0.3125 = 2.5 units from the middle, about 3.2 from the particle and inside
    // its range of 6. Pixel (2, 2) lies 30 x 0.3125 = 9.4 units off on both axes, about 13.4 from
    // the particle.
    const int centre = Red(32, 32), middle = Red(40, 32), corner = Red(2, 2);
    EXPECT_GT(centre, 100) << log;
    EXPECT_LT(middle, centre);
    EXPECT_GT(middle, 0);
    EXPECT_EQ(corner, 0) << "dark beyond the particle's range";
}
