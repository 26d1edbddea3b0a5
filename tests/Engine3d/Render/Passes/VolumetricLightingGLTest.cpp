// The volumetric lighting through OpenGL on EGL (surfaceless): a dark wall
// behind an omni light, the light pass drawn with and without a volumetric
// value, read back from the back buffer. Skipped where no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/AmbientOcclusion.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/SelfShadow.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
#include "Engine3d/Render/Passes/VolumetricLighting.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace RT;

namespace {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Scene {
    CMaterial* material = nullptr;
    std::vector<LitVertex> triangles;
};
Scene& TheScene() {
    static Scene s;
    return s;
}

void DrawTheScene() {
    Scene& s = TheScene();
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(s.material);
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, s.triangles.data(), kLitFVF, sizeof(LitVertex), uint32_t(s.triangles.size() / 3));
}

void Quad(std::vector<LitVertex>* out, const V3D& a, const V3D& b, const V3D& c, const V3D& d, const V3D& n) {
    const V3D* corners[6] = {&a, &b, &c, &c, &b, &d};
    for (int i = 0; i < 6; ++i)
        out->push_back({corners[i]->x, corners[i]->y, corners[i]->z, n.x, n.y, n.z, 0xFFFFFFFFu, 0, 0});
}

IDirect3DTexture9* VolumeSolid(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

void GiveTexture(CMapaMat* map, IDirect3DTexture9* texture) {
    map->own.device = texture;
    map->current = &map->own;
    map->state = 0;
}

// The lights live in static storage: a pass may keep a pointer past a test body.
CLuz& VolumeLight() {
    static CLuz l;
    return l;
}

void MakeOmni(CLuz* l, const V3D& pos, float range) {
    l->kind = CLuz::KIND_OMNI;
    l->boxLight = 0;
    l->sky = 0;
    l->range = range;
    l->attenuationStart = 0;
    l->world.SetIdentity();
    l->world.SetTranslation(pos);
    l->device.position = pos;
    l->device.direction = V3D(0, 0, 0);
    // Bright enough to read through the frame multiplier and the presented frame's ramp.
    for (int i = 0; i < 4; ++i)
        l->device.diffuse[i] = 3;
    l->fixedColour.intensity = 0;
    l->fourthColour.intensity = 0;
    l->visible = 1;
    l->castsShadow = 0;
    l->cameraDistance = pos.Length();
}

struct VolumetricGL : RenderCoreTest {
    std::vector<IDirect3DTexture9*> textures;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    int shadowMapsSize = GetRenderVars().R_ShadowMapsSize;
    uint32_t passBits[3] = {GetScenePassBits(0), GetScenePassBits(1), GetScenePassBits(2)};

    bool Start(uint32_t size) {
        InstallRenderPasses();
        ResetGBufferVars();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetLightPassVars() = LightPassVars();
        GetDeferredLightingVars() = DeferredLightingVars();
        GetVolumetricLightingVars() = VolumetricLightingVars();
        // The wall is flat: no specular, no scattering wrap, plain levels.
        GetDeferredLightingVars().RT_DeferredScattering = 0;
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        for (int index : {1, 5}) {
            CMaterial* m = GetDefaultMaterial(index);
            if (!m || !m->maps[MAT_SLOT_DIFFUSE])
                return false;
            textures.push_back(VolumeSolid(device, index == 5 ? 0x808080FFu : 0xFF000000u));
            GiveTexture(m->maps[MAT_SLOT_DIFFUSE], textures.back());
        }
        GetGBufferVars().RT_GBufferCull = 0;
        SetScenePassBits(0, RENDERPASS_STANDARD);
        SetScenePassBits(1, 0);
        Scene& s = TheScene();
        s.material = new CMaterial;
        s.material->SetTexture(MAT_SLOT_DIFFUSE, "wall.tga");
        textures.push_back(VolumeSolid(device, 0xFFFFFFFFu));
        GiveTexture(s.material->maps[MAT_SLOT_DIFFUSE], textures.back());
        GetGBufferSceneDraws().world = DrawTheScene;
        return GetGBuffer() != nullptr && g_pRenderFrame &&
               g_pRenderFrame->GetEffect(23 + RENDEREFFECT_VOLUMETRICLIGHTING) != nullptr;
    }
    void TearDown() override {
        GetGBufferSceneDraws() = GBufferSceneDraws();
        if (TheScene().material && TheScene().material->maps[MAT_SLOT_DIFFUSE])
            TheScene().material->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        delete TheScene().material;
        TheScene() = Scene();
        for (int index : {1, 5})
            if (CMaterial* m = GetDefaultMaterial(index))
                m->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        CurrentLightPass() = LightPassState();
        // A later test in the process starts from the settings a fresh one has.
        ResetGBufferVars();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetLightPassVars() = LightPassVars();
        GetDeferredLightingVars() = DeferredLightingVars();
        GetVolumetricLightingVars() = VolumetricLightingVars();
        GetShadowVolumeVars() = ShadowVolumeVars();
        GetShadowMapVars() = ShadowMapVars();
        GetRenderVars().R_ShadowMapsSize = shadowMapsSize;
        for (int group = 0; group < 3; ++group)
            SetScenePassBits(group, passBits[group]);
        RenderCoreTest::TearDown();
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
    }
    void Camera() {
        M4D view, proj;
        SetViewMatrix(view);
        ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
        SetProjectionMatrix(proj);
        cache->SetTransform(RT_VIEW, view);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(1, 100);
    }
    // The G-buffer fill, then each light over the cleared back buffer.
    void Frame(const std::vector<std::pair<CLuz*, int>>& lights) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        Camera();
        CGBuffer* g = GetGBuffer();
        ASSERT_TRUE(g->IsActive());
        g->Fill();
        g->Render();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
        for (const auto& l : lights)
            RenderSingleLightPass(0, l.first, l.second, nullptr, false);
        FlushQueuedDraws();
        cache->SetAlphaBlendEnable(false);
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        pixels.assign(p, p + size_t(w) * h);
    }
    int Red(int x, int y) const { return int((pixels[size_t(y) * w + size_t(x)] >> 16) & 0xFF); }
};

} // namespace

// A wall facing the camera at distance 10, the deferred light switched off; an omni light 2 in front of it with range 6.
// The air around the light glows only with a volumetric value; the corner,
// outside the light's reach, is the same either way.
TEST_F(VolumetricGL, AirInsideTheLightGlowsWithAVolumetricValue) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10),
         V3D(0, 0, -1));
    GetDeferredLightingVars().RT_DeferredLighting = 0;
    MakeOmni(&VolumeLight(), V3D(0, 0, 8), 6);
    VolumeLight().volumetricMult = 0;
    Frame({{&VolumeLight(), 0}});
    const int darkCentre = Red(32, 32), darkCorner = Red(2, 2);
    VolumeLight().volumetricMult = 1;
    Frame({{&VolumeLight(), 0}});
    EXPECT_FALSE(Logged("does not build")) << "a volumetric program failed on the GL device";
    EXPECT_GT(Red(32, 32), darkCentre + 8);
    EXPECT_EQ(Red(2, 2), darkCorner);
}

// Every program of the three effects builds on the GL device.
TEST_F(VolumetricGL, SelfShadowAndShadowVolumeProgramsBuild) {
    GetShadowVolumeVars().RT_ShadowVolume = 1;
    if (!Start(64)) {
        GetShadowVolumeVars() = ShadowVolumeVars();
        GTEST_SKIP() << "no OpenGL context";
    }
    auto* s = static_cast<CSelfShadow*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_SELFSHADOW));
    auto* v = static_cast<CShadowVolume*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_SHADOWVOLUME));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(v, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_NE(s->vertexPrograms[k]->program.GetVertexShader(), nullptr) << k;
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(s->pixelPrograms[k]->program.GetPixelShader(), nullptr) << k;
    for (int k : {0, 1, 3})
        EXPECT_NE(v->vertexVariants[k].program->GetVertexShader(), nullptr) << k;
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(v->pixelVariants[k]->GetPixelShader(), nullptr) << k;
    EXPECT_FALSE(Logged("does not build"));
    GetShadowVolumeVars() = ShadowVolumeVars();
}

namespace {

CLuz& SpotLight() {
    static CLuz l;
    return l;
}

// A spot placed by its node's world matrix, as a level light is: pointing
// down (its local direction) from `pos`, cone 40 degrees, reach 8.
void PlaceSpot(CLuz* l, const V3D& pos) {
    l->kind = CLuz::KIND_SPOT;
    l->boxLight = 0;
    l->sky = 0;
    l->enableBits = 0x1;
    l->localDirection = V3D(0, -1, 0);
    l->attenuationStart = 0.5f;
    l->range = 8;
    l->hotspot = 30;
    l->falloff = 40;
    l->castsShadow = 0;
    CNodoR entry;
    entry.world.SetIdentity();
    entry.world.SetTranslation(pos);
    l->Update(&entry);
    for (int i = 0; i < 4; ++i)
        l->device.diffuse[i] = 3;
    l->fixedColour.intensity = 0;
    l->fourthColour.intensity = 0;
    l->visible = 1;
    l->cameraDistance = pos.Length();
}

} // namespace

// The camera looks at a dark wall at distance 10; a spot hangs 4 above the
// view axis at depth 6 and shines down. The air of its cone on the axis glows
// only with a volumetric value; pixels beside the cone stay as they were.
TEST_F(VolumetricGL, AirInsideASpotConeGlowsAndBesideItDoesNot) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10),
         V3D(0, 0, -1));
    GetDeferredLightingVars().RT_DeferredLighting = 0;
    PlaceSpot(&SpotLight(), V3D(0, 4, 6));
    ASSERT_TRUE(SpotLight().spotFrustumValid);
    SpotLight().volumetricMult = 0;
    Frame({{&SpotLight(), 0}});
    const int darkAxis = Red(32, 36), darkBeside = Red(6, 36), darkCorner = Red(2, 2);
    SpotLight().volumetricMult = 1;
    Frame({{&SpotLight(), 0}});
    EXPECT_FALSE(Logged("does not build")) << "a volumetric program failed on the GL device";
    EXPECT_GT(Red(32, 36), darkAxis + 8);
    EXPECT_EQ(Red(6, 36), darkBeside);
    EXPECT_EQ(Red(2, 2), darkCorner);
}

namespace {

std::vector<LitVertex>& VolumeRoof() {
    static std::vector<LitVertex> t;
    return t;
}

// Into every cascade, or only the nearest one (the last split) when set.
bool& VolumeRoofNearestOnly() {
    static bool nearest = false;
    return nearest;
}

void DrawVolumeRoof(CLuz*) {
    if (VolumeRoofNearestOnly() && GetShadowMap()->currentSplit != ShadowCascadeCount() - 1)
        return;
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(GetDefaultMaterial(1));
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, VolumeRoof().data(), kLitFVF, sizeof(LitVertex), uint32_t(VolumeRoof().size() / 3));
}

// A left-handed view from `pos` with the given axes.
M4D VolumeTestView(const V3D& pos, const V3D& r, const V3D& u, const V3D& l) {
    M4D v;
    v.Set(r.x, u.x, l.x, 0, r.y, u.y, l.y, 0, r.z, u.z, l.z, 0, -V3DDot(pos, r), -V3DDot(pos, u), -V3DDot(pos, l), 1);
    return v;
}

} // namespace

// The sky light straight above a floor, a roof 5 above the floor's +z half
// drawn into its cascades, or only into the nearest one, for counts of
// cascades the programs are built for. The camera 10 above the
// floor looks along +x (screen left is +z), so the air it sees lies in the
// nearest split, the top square of the strip: the air under the roof is
// dark, the air beside it glows. Each point of air must read its own
// cascade's square.
struct VolumetricCascadesGL : VolumetricGL, testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(VolumetricCascadesGL, SkyShaftsReadTheNearCascadeOfTheStrip) {
    GetShadowMapVars() = ShadowMapVars();
    GetRenderVars().R_ShadowMapsSize = 587;
    GetShadowMapVars().R_ShadowMapsCascades = GetParam().first;
    VolumeRoofNearestOnly() = GetParam().second;
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CShadowMap* sm = GetShadowMap();
    ASSERT_NE(sm, nullptr);
    Quad(&TheScene().triangles, V3D(15, 0, 12), V3D(45, 0, 12), V3D(15, 0, -12), V3D(45, 0, -12), V3D(0, 1, 0));
    for (const LitVertex& v : TheScene().triangles) {
        LitVertex r = v;
        r.y = 5;
        r.z = std::max(0.0f, v.z);
        r.x = v.x < 30 ? 0.0f : 50.0f;
        VolumeRoof().push_back(r);
    }
    GetShadowSceneDraws().world = DrawVolumeRoof;
    GetDeferredLightingVars().RT_DeferredLighting = 0; // the air alone
    GetLightPassVars().volumetricSkyNear = 0;
    GetLightPassVars().volumetricSkyFar = 100;
    static CLuz sky;
    MakeOmni(&sky, V3D(0, 100, 0), 200);
    sky.kind = CLuz::KIND_SPOT;
    sky.sky = 1;
    sky.ortho = 1;
    sky.castsShadow = 1;
    sky.shadowActive = 1;
    sky.ambientColour.intensity = 0;
    sky.attenuationStart = 1;
    sky.volumetricMult = 1;
    sky.spotView = VolumeTestView(V3D(0, 100, 0), V3D(1, 0, 0), V3D(0, 0, 1), V3D(0, -1, 0));
    M4D lightProj;
    lightProj.m[0] = lightProj.m[5] = 1.0f / 200;
    lightProj.m[10] = 1.0f / 200;
    lightProj.m[14] = 0;
    sky.spotProjection = lightProj;

    // Later tests in this process read the camera: it is given back at the end.
    const M4D savedView = GetViewMatrix(), savedProjection = GetProjectionMatrix();
    const M4D view = VolumeTestView(V3D(0, 10, 0), V3D(0, 0, -1), V3D(0, 1, 0), V3D(1, 0, 0));
    M4D proj;
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.0f, 1, 10, 20000), D3D_OK);
    auto camera = [&] {
        SetCameraMatrices(view, proj);
        cache->SetTransform(RT_VIEW, view);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(10, 20000);
    };
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    camera();
    CGBuffer* g = GetGBuffer();
    ASSERT_TRUE(g->IsActive());
    g->Fill();
    g->Render();
    sm->ResetFrameState();
    CurrentLightPass().currentLight = &sky;
    ASSERT_TRUE(sm->IsActive());
    sm->SetShadowSettings(1);
    EXPECT_TRUE(sm->RenderShadow(1, &sky, nullptr));
    sm->Render();
    ASSERT_TRUE(sm->hasShadow[1]);
    camera();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
    RenderSingleLightPass(0, &sky, 0, nullptr, false);
    FlushQueuedDraws();
    cache->SetAlphaBlendEnable(false);
    cache->EndScene();
    device->Present();
    const uint32_t* p = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
    pixels.assign(p, p + size_t(w) * h);
    EXPECT_FALSE(Logged("does not build")) << "a volumetric program failed on the GL device";
    const int row = int(h) * 17 / 20; // the floor about 26 ahead
    const int beside = Red(int(w) * 3 / 4, row), under = Red(int(w) / 4, row);
    EXPECT_GT(beside, 30) << "the air beside the roof glows";
    EXPECT_LT(under, beside * 3 / 4) << "the air under the roof is shadowed";
    CurrentLightPass() = LightPassState();
    GetShadowSceneDraws() = ShadowSceneDraws();
    GetShadowMapVars() = ShadowMapVars();
    GetLightPassVars() = LightPassVars();
    SetViewMatrix(savedView);
    SetProjectionMatrix(savedProjection);
    VolumeRoof().clear();
    VolumeRoofNearestOnly() = false;
}

INSTANTIATE_TEST_SUITE_P(Counts, VolumetricCascadesGL,
                         testing::Values(std::make_pair(3, false), std::make_pair(2, true), std::make_pair(3, true)));
