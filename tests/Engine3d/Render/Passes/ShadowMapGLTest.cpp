// The shadow map through OpenGL on EGL (surfaceless): a spot light looking
// down on a floor with a box, the depth read back from the map; the sky
// light's cascade strip, where a box near the camera lands in the nearest
// (top) split only; and a model behind the camera, which the camera's own
// test leaves out, still shading the floor before it. Skipped where no
// context starts.
#include "../../Engine/ModelKit.h"
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderTarget.h"

#include <algorithm>
#include <vector>

using namespace RT;

namespace {

struct PosVertex {
    float x, y, z;
    float u, v;
};
constexpr uint32_t kPosFVF = D3DFVF_XYZ | D3DFVF_TEX1;

std::vector<PosVertex>& Triangles() {
    static std::vector<PosVertex> t;
    return t;
}

// A horizontal quad at height y.
void Flat(float x0, float z0, float x1, float z1, float y) {
    const PosVertex a{x0, y, z0, 0, 0}, b{x1, y, z0, 1, 0}, c{x0, y, z1, 0, 1}, d{x1, y, z1, 1, 1};
    for (const PosVertex& p : {a, b, c, c, b, d})
        Triangles().push_back(p);
}

void DrawWorld(CLuz*) {
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(GetDefaultMaterial(1));
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, Triangles().data(), kPosFVF, sizeof(PosVertex), uint32_t(Triangles().size() / 3));
}

// A left-handed view from `pos` with the given axes.
M4D ViewOf(const V3D& pos, const V3D& r, const V3D& u, const V3D& l) {
    M4D v;
    v.Set(r.x, u.x, l.x, 0, r.y, u.y, l.y, 0, r.z, u.z, l.z, 0, -V3DDot(pos, r), -V3DDot(pos, u), -V3DDot(pos, l), 1);
    return v;
}

struct ShadowMapGL : RenderCoreTest {
    CLuz light;
    std::vector<float> depth;
    uint32_t w = 0, h = 0;

    bool Start() {
        InstallRenderPasses();
        GetShadowMapVars() = ShadowMapVars();
        GetRenderVars().R_ShadowMapsSize = 587;
        if (!UseGL(64, 64))
            return false;
        Restore();
        GetShadowSceneDraws().world = DrawWorld;
        light.castsShadow = 1;
        light.attenuationStart = 1;
        light.range = 100;
        CurrentLightPass().currentLight = &light;
        return GetShadowMap() != nullptr;
    }
    void TearDown() override {
        CurrentLightPass() = LightPassState();
        GetShadowSceneDraws() = ShadowSceneDraws();
        GetShadowMapVars() = ShadowMapVars();
        Triangles().clear();
        RenderCoreTest::TearDown();
    }
    void Draw(int kind) {
        CShadowMap* sm = GetShadowMap();
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        ASSERT_TRUE(sm->IsActive());
        sm->SetShadowSettings(kind);
        EXPECT_TRUE(sm->RenderShadow(kind, &light, nullptr));
        sm->Render();
        cache->EndScene();
        CRenderTarget* t = sm->colourTargets[kind];
        ASSERT_NE(t, nullptr);
        w = t->GetWidth();
        h = t->GetHeight();
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(w, h, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(t->GetTexture()->GetSurfaceLevel(0, &level), D3D_OK);
        const HRESULT read = device->GetRenderTargetData(level, copy);
        level->Release();
        ASSERT_EQ(read, D3D_OK);
        D3DLOCKED_RECT r;
        ASSERT_EQ(copy->LockRect(&r, nullptr, 0), D3D_OK);
        depth.resize(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                depth[size_t(y) * w + x] = reinterpret_cast<const float*>(static_cast<const uint8_t*>(r.pBits) +
                                                                          size_t(y) * size_t(r.Pitch))[x];
        copy->UnlockRect();
        copy->Release();
    }
    float At(uint32_t x, uint32_t y) const { return depth[size_t(y) * w + x]; }
};

TEST_F(ShadowMapGL, TheBoxLiesNearerTheLightThanTheFloor) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    Flat(-20, -20, 20, 20, 0);
    Flat(-2, -2, 2, 2, 3);
    // Above the origin, looking down: right +x, up +z.
    light.spotView = ViewOf(V3D(0, 10, 0), V3D(1, 0, 0), V3D(0, 0, 1), V3D(0, -1, 0));
    ASSERT_EQ(MatrixPerspectiveFov(&light.spotProjection, 1.5707964f, 1, 1, 100), D3D_OK);
    Draw(0);
    ASSERT_EQ(w, 587u);
    const float box = At(w / 2, h / 2), floor = At(20, 20), outside = At(w / 2, h / 2 + 150);
    EXPECT_LT(box, floor);
    EXPECT_NEAR(outside, floor, 1e-4f);
    EXPECT_LT(floor, 1.0f);
    EXPECT_TRUE(GetShadowMap()->hasShadow[0]);
}

TEST_F(ShadowMapGL, ABoxNearTheCameraFillsTheNearestSplitMost) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // The camera at the origin looking along +x over a floor; a box 30 units ahead.
    Flat(20, -5, 40, 5, 0);
    M4D camView = ViewOf(V3D(0, 10, 0), V3D(0, 0, -1), V3D(0, 1, 0), V3D(1, 0, 0)), camProj;
    ASSERT_EQ(MatrixPerspectiveFov(&camProj, 1.0f, 1, 10, 20000), D3D_OK);
    ASSERT_TRUE(SetCameraMatrices(camView, camProj));
    SetNearFar(10, 20000);
    // The sky light straight above, orthographic.
    light.sky = 1;
    light.ortho = 1;
    light.spotView = ViewOf(V3D(0, 20000, 0), V3D(1, 0, 0), V3D(0, 0, 1), V3D(0, -1, 0));
    M4D proj;
    proj.m[0] = proj.m[5] = 1.0f / 40000;
    proj.m[10] = 1.0f / 40000;
    proj.m[14] = 0;
    light.spotProjection = proj;
    light.range = 40000;
    Draw(1);
    ASSERT_EQ(h, w * 3);
    // Texels drawn (below the cleared 1.0) per split (rows: the nearest split
    // on top). The middle split's square reaches back to the camera, so the
    // box may touch its edge, at a coarser scale than in the nearest split;
    // the farthest split's square lies beyond it.
    int marked[3] = {0, 0, 0};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (At(x, y) < 1.0f)
                ++marked[y / w];
    EXPECT_GT(marked[0], 0);
    EXPECT_LT(marked[1], marked[0]);
    EXPECT_EQ(marked[2], 0);
}

// A box standing on the floor at its node, drawn in world space.
struct BoxCaster : IObjeto3D {
    float half = 3, height = 8;
    int drawn = 0;
    BoxCaster() : IObjeto3D(OBJ3D_NONE) {}
    void Update(CNodoR*) override {}
    void Render(CNodoR* entry) override {
        ++drawn;
        const V3D at = entry ? entry->world.GetTranslation() : V3D();
        const float x0 = at.x - half, x1 = at.x + half, z0 = at.z - half, z1 = at.z + half;
        std::vector<PosVertex> box;
        auto quad = [&](const PosVertex& a, const PosVertex& b, const PosVertex& c, const PosVertex& d) {
            for (const PosVertex& p : {a, b, c, c, b, d})
                box.push_back(p);
        };
        const float y0 = at.y, y1 = at.y + height;
        quad({x0, y1, z0, 0, 0}, {x1, y1, z0, 1, 0}, {x0, y1, z1, 0, 1}, {x1, y1, z1, 1, 1});
        quad({x0, y0, z0, 0, 0}, {x0, y1, z0, 1, 0}, {x0, y0, z1, 0, 1}, {x0, y1, z1, 1, 1});
        quad({x1, y0, z0, 0, 0}, {x1, y1, z0, 1, 0}, {x1, y0, z1, 0, 1}, {x1, y1, z1, 1, 1});
        quad({x0, y0, z0, 0, 0}, {x1, y0, z0, 1, 0}, {x0, y1, z0, 0, 1}, {x1, y1, z0, 1, 1});
        quad({x0, y0, z1, 0, 0}, {x1, y0, z1, 1, 0}, {x0, y1, z1, 0, 1}, {x1, y1, z1, 1, 1});
        SetWorldMatrix(g_IdentityMatrix);
        ApplyMaterial(GetDefaultMaterial(1));
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, box.data(), kPosFVF, sizeof(PosVertex), uint32_t(box.size() / 3));
    }
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
};

TEST_F(ShadowMapGL, AModelBehindTheCameraShadesTheFloorBeforeIt) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    ManagerReset reset;
    Flat(-60, -20, 60, 20, 0);
    // The camera 5 above the origin looks along +x; the box stands 10 behind it.
    M4D camView = ViewOf(V3D(0, 5, 0), V3D(0, 0, -1), V3D(0, 1, 0), V3D(1, 0, 0)), camProj;
    ASSERT_EQ(MatrixPerspectiveFov(&camProj, 1.0f, 1, 1, 1000), D3D_OK);
    ASSERT_TRUE(SetCameraMatrices(camView, camProj));
    SetNearFar(1, 1000);
    CEscena* scene = MakeModelScene("caster", 0);
    CNodo3D* node = AddNamedNode(*scene, "box", scene->first);
    BoxCaster* box = new BoxCaster;
    node->object = box;
    node->passMask = RENDERPASS_SHADOWS | 0x2;
    NumberNodes(scene);
    CModelo* model = MakeModel(scene);
    model->position = V3D(-10, 0, 0);
    model->boundCentre = V3D(0, 4, 0);
    model->boundRadius = 6;
    model->hasDrawableMesh = true;
    AddToModelList(model, 0);
    model->Show();
    BuildVisibleModelList();
    UpdateModelVisibility();
    ASSERT_EQ(model->lastTest & 1, 0) << "the camera sees the box";
    // A spot light low behind the box, looking along +x and a little down:
    // the box's shadow runs forward along the floor past the camera. It casts
    // the world's and the models' shadows.
    light.castsShadow = 3;
    const V3D eye(-30, 12, 0), look = V3D(1, -0.3f, 0).Normalized(), right(0, 0, -1);
    V3D up;
    V3DCross(&up, look, right);
    light.spotView = ViewOf(eye, right, up, look);
    ASSERT_EQ(MatrixPerspectiveFov(&light.spotProjection, 1.5707964f, 1, 1, 100), D3D_OK);
    Draw(0);
    EXPECT_GT(box->drawn, 0);
    // The floor 20 before the camera, seen from the light: the map holds
    // something nearer the light there than the floor itself.
    M4D vp;
    MatrixMultiply(&vp, light.spotView, light.spotProjection);
    // The map texel a floor point lands on.
    auto texel = [&](const V3D& point) {
        V3D p;
        TransformCoordProjective(&p, point, vp);
        const float u = p.x * 0.5f + 0.5f, v = 0.5f - p.y * 0.5f;
        EXPECT_TRUE(u > 0 && u < 1 && v > 0 && v < 1) << point.x << " " << point.z;
        return At(uint32_t(std::min(std::max(u, 0.0f), 0.999f) * float(w)),
                  uint32_t(std::min(std::max(v, 0.0f), 0.999f) * float(h)));
    };
    // The floor 20 before the camera lies in the box's shadow: the map holds
    // the box there, nearer the light than the floor beside the shadow.
    const float shaded = texel(V3D(20, 0, 0)), beside = texel(V3D(20, 0, 15));
    EXPECT_LT(beside, 1.0f);
    EXPECT_LT(shaded, beside - 0.01f);
    CModelo::SetVisible(model, false);
    RemoveFromModelList(model);
    ReleaseModel(&model, true);
}

} // namespace
