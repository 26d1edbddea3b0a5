// The volumetric lighting, self-shadow and shadow-volume effects on the
// recording device: their keys and programs, the states they set and give
// back, and the light pass's slice limit.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/SelfShadow.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
#include "Engine3d/Render/Passes/VolumetricLighting.h"
#include "Engine3d/Render/RenderMath.h"

#include <vector>

using namespace RT;

namespace {

// Takes the volumetric, self-shadow and shadow-volume effects through a common cycle: IsActive
// sets the device states, a light or material then selects a program by key, and Render gives the
// states back. The two shadow effects also install themselves as the render pipeline in between
// and return the earlier one. Effects are made in Start from the settings of that moment, so a
// test that needs shadow volumes switches them on first or resets and restores the device.
// TearDown clears the mesh pointer and light-pass state, which can point at a test's own objects.
struct LightVolumeTest : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        GetVolumetricLightingVars() = VolumetricLightingVars();
        GetShadowVolumeVars() = ShadowVolumeVars();
        GetSelfShadowVars() = SelfShadowVars();
        GetLightPassVars() = LightPassVars();
    }
    void TearDown() override {
        GetVolumetricLightingVars() = VolumetricLightingVars();
        GetShadowVolumeVars() = ShadowVolumeVars();
        GetSelfShadowVars() = SelfShadowVars();
        GetLightPassVars() = LightPassVars();
        GetShadowMapVars() = ShadowMapVars();
        CurrentLightPass() = LightPassState();
        g_pCurrentMeshNode = nullptr;
        RenderCoreTest::TearDown();
    }
    // The effect settings are left as they are, unlike the pipeline settings, so a test can switch
    // an effect on before this call and have it made with the frame.
    void Start() {
        InstallRenderPasses();
        GetRenderPipelineVars() = RenderPipelineVars();
        UseRecording(320, 240);
        Restore();
    }
    // Null when there is no frame or the effect was not made. The cast is unchecked, so T has to
    // match the type passed. Slots are the effect types moved up by 23.
    template <class T>
    T* Effect(int type) {
        return g_pRenderFrame ? static_cast<T*>(g_pRenderFrame->GetEffect(23 + type)) : nullptr;
    }
    uint32_t State(uint32_t s) const { return cache->GetDeviceState(int(s)); }
};

// The same light is returned on each call. The fields written here are set afresh, but others,
// such as castsShadow, keep what a test left in them and must be put back by that test.
CLuz* SpotLight() {
    static CLuz l;
    l.kind = CLuz::KIND_SPOT;
    l.range = 500;
    l.attenuationStart = 1;
    l.volumetricMult = 1;
    l.visible = 1;
    return &l;
}

} // namespace

TEST_F(LightVolumeTest, VolumetricKeysAndDefines) {
    // Walks the whole key range, so a combination gained or lost is noticed. The effect made in
    // the next test must hold the same number of programs.
    int built = 0;
    for (uint32_t k = 0; k < uint32_t(kVolumetricKeys); ++k)
        built += VolumetricKeyBuilt(k) ? 1 : 0;
    EXPECT_EQ(built, 35);
    EXPECT_TRUE(VolumetricKeyBuilt(VLK_DEBUG));
    // The debug program stands alone: joined with a light kind it has no build, and the set-up has
    // to use the bare debug key.
    EXPECT_FALSE(VolumetricKeyBuilt(VLK_DEBUG | VLK_SPOT_LIGHT));
    EXPECT_TRUE(VolumetricKeyBuilt(VLK_SKY_LIGHT | VLK_SPLIT_SHADOWMAP | VLK_SPLIT_FADEBLACK | VLK_DIRECT_LIGHT));
    // A box light loses spot and overshoot; a key with no program left gives none.
    EXPECT_EQ(NearestVolumetricKey(VLK_BOX_LIGHT | VLK_SPOT_LIGHT | VLK_OVERSHOOT), uint32_t(VLK_BOX_LIGHT));
    // All bits set is the answer for no program. It cannot be taken for key 0, and a caller has to
    // test for it before it indexes the program table.
    EXPECT_EQ(NearestVolumetricKey(VLK_SKY_LIGHT | VLK_COLOREND), 0xFFFFFFFFu);

    GetShadowMapVars().R_ShadowMapsCascades = 3;
    GetVolumetricLightingVars().RT_VolumetricHQ = 0;
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // that the quality define comes first.
    EXPECT_EQ(VolumetricDefines(VLK_SKY_LIGHT | VLK_SPLIT_SHADOWMAP).rfind("HQ_0;", 0), 0u);
    EXPECT_NE(VolumetricDefines(VLK_SKY_LIGHT | VLK_SPLIT_SHADOWMAP).find("SPLIT_SHADOWMAP;SPLIT_SHADOWMAP_3;"),
              std::string::npos);
    // A value of -1 leaves the quality define out. The expected text below has 20 characters and
    // 21 are taken, so the comparison would also catch anything added after it.
    GetVolumetricLightingVars().RT_VolumetricHQ = -1;
    EXPECT_EQ(VolumetricDefines(VLK_SPOT_LIGHT).find("HQ_"), std::string::npos);
    EXPECT_EQ(VolumetricDefines(VLK_SPOT_LIGHT | VLK_COLOREND).substr(0, 21), "SPOT_LIGHT;COLOREND;");
}

TEST_F(LightVolumeTest, VolumetricProgramsAndSlices) {
    Start();
    CVolumetricLighting* v = Effect<CVolumetricLighting>(RENDEREFFECT_VOLUMETRICLIGHTING);
    ASSERT_NE(v, nullptr) << "made by default";
    EXPECT_EQ(v->BuiltPrograms(), 35);
    // IsActive binds the vertex program shared by the slices and sets additive blending. The slice
    // set-up then changes the pixel program by light.
    ASSERT_TRUE(v->IsActive());
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(D3DRS_SRCBLEND), uint32_t(D3DBLEND_ONE));
    EXPECT_EQ(State(D3DRS_DESTBLEND), uint32_t(D3DBLEND_ONE));
    EXPECT_EQ(cache->GetVertexProgram(), &v->vertexProgram);

    CLuz* l = SpotLight();
    VolumetricSliceSetup(l, false, 1, 10, 100);
    EXPECT_EQ(v->lightKey, uint32_t(VLK_SPOT_LIGHT));
    EXPECT_EQ(cache->GetPixelProgram(), &v->pixelPrograms[VLK_SPOT_LIGHT]->program);
    // The debug switch takes effect at the next slice set-up, without making the effect again.
    GetVolumetricLightingVars().RT_VolumetricShow = 1;
    VolumetricSliceSetup(l, false, 1, 10, 100);
    EXPECT_EQ(cache->GetPixelProgram(), &v->pixelPrograms[VLK_DEBUG]->program);
    GetVolumetricLightingVars().RT_VolumetricShow = 0;

    // A light without a volumetric value is not set up.
    cache->SetShaderProgram(nullptr, false, true);
    // The pixel program was cleared just before, so finding it still null proves that the set-up
    // returned before it bound one.
    l->volumetricMult = 0;
    VolumetricSliceSetup(l, false, 1, 10, 100);
    EXPECT_EQ(cache->GetPixelProgram(), nullptr);
    // The light is shared with other tests and later calls, so the value is put back.
    l->volumetricMult = 1;

    // Render ends the effect by taking both programs off the device, so that later draws do not
    // run with them.
    EXPECT_TRUE(v->Render());
    EXPECT_EQ(cache->GetVertexProgram(), nullptr);
    EXPECT_EQ(cache->GetPixelProgram(), nullptr);
    GetVolumetricLightingVars().RT_VolumetricLighting = 0;
    EXPECT_FALSE(v->IsActive());
}

namespace {
std::vector<float>& SliceFars() {
    static std::vector<float> s;
    return s;
}
// Keeps the far distance alone, which is enough to count the slices and to see where the last one
// lies.
void CountSlice(CLuz*, bool, float, float, float farDist) {
    SliceFars().push_back(farDist);
}
} // namespace

// A tiny step over the sky light's 25..3000 would draw millions of slices.
TEST_F(LightVolumeTest, OneLightDrawsAtMostTheSliceLimit) {
    Start();
    M4D view, proj;
    MatrixPerspectiveFov(&proj, 1.5707964f, 320.0f / 240.0f, 1, 10000);
    SetViewMatrix(view);
    SetProjectionMatrix(proj);
    SetVolumetricLightSetup(CountSlice);
    static CLuz sky;
    sky.kind = CLuz::KIND_SPOT;
    sky.sky = 1;
    sky.range = 5000;
    sky.volumetricMult = 1;
    sky.SetEnabled(3, true);
    sky.visible = 1;
    // 2975 / 0.0001 would be almost thirty million slices. With the limit of 256 the step becomes
    // 2975 / 256, about 11.6, and the last slice, number 255, lies near 2988.
    GetLightPassVars().volumetricStep = 0.0001f;
    ASSERT_EQ(GetActiveLightCount(), 1);
    RenderLightPasses();
    // Done before the checks, because a failed ASSERT leaves the test at once and the static light
    // would stay enabled for the tests that follow.
    sky.SetEnabled(3, false);
    SetVolumetricLightSetup(nullptr);
    ASSERT_EQ(SliceFars().size(), size_t(kMaxVolumetricSlices));
    EXPECT_NEAR(SliceFars().back(), 25 + (3000 - 25) * 255.0f / 256.0f, 0.5f) << "the step widened to fit";
}

TEST_F(LightVolumeTest, SelfShadowKeysEpsilonsAndPipeline) {
    Start();
    CSelfShadow* s = Effect<CSelfShadow>(RENDEREFFECT_SELFSHADOW);
    ASSERT_NE(s, nullptr) << "made by default";
    CShadowMap* map = GetShadowMap();
    ASSERT_NE(map, nullptr);
    // Kept so that the end of the test can show that Render gives back the pipeline which was in
    // use before IsActive.
    CRenderPipeline* before = GetRenderPipeline();
    ASSERT_TRUE(s->IsActive());
    EXPECT_EQ(GetRenderPipeline(), s);
    // The pass draws again over depth that is already laid down. It touches just the surfaces with
    // that same depth and leaves the depth as it is.
    EXPECT_EQ(State(D3DRS_ZFUNC), uint32_t(D3DCMP_EQUAL));
    EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
    // Skinning is on so that the skinned part gets its own key. The material cache is off so that
    // each row below goes through the full set-up, even where a material repeats.
    GetRenderPipelineVars().R_UseSkin = 2;
    GetRenderPipelineVars().RP_MatCache = 0;
    static sMeshPieceDraw rigid, skinned;
    skinned.skinned = 1;
    CMaterial plain, alpha, twoSided;
    alpha.flags = MATF_ALPHA_TEST;
    twoSided.flags = MATF_TWO_SIDED;
    GetShadowMapVars().R_ShadowMapsSelfEpsilon = 0.001f;
    GetShadowMapVars().R_ShadowMapsSelfEpsilonDF = 0.005f;
    // Index 0 is the single map, the case in which the set-up writes the epsilon into the shadow
    // constants.
    map->currentIndex = 0;
    // In the vertex key, 1 stands for skinning and 2 for alpha test, so a skinned alpha-tested
    // part gets 3. The pixel key follows alpha test alone. A two-sided material changes neither
    // key but takes the larger epsilon, 0.005 instead of 0.001.
    const struct {
        const sMeshPieceDraw* part;
        CMaterial* material;
        uint32_t vertexKey, pixelKey;
        float epsilon;
    } cases[] = {{&rigid, &plain, 0, 0, 0.001f},
                 {&skinned, &plain, 1, 0, 0.001f},
                 {&rigid, &alpha, 2, 1, 0.001f},
                 {&skinned, &alpha, 3, 1, 0.001f},
                 {&rigid, &twoSided, 0, 0, 0.005f}};
    for (const auto& c : cases) {
        g_pCurrentMeshNode = c.part;
        s->SetMaterial(c.material);
        EXPECT_EQ(s->vertexKey, c.vertexKey);
        EXPECT_EQ(s->pixelKey, c.pixelKey);
        EXPECT_EQ(cache->GetVertexProgram(), &s->vertexPrograms[c.vertexKey]->program);
        EXPECT_EQ(cache->GetPixelProgram(), &s->pixelPrograms[c.pixelKey]->program);
        EXPECT_FLOAT_EQ(map->params[0].x, c.epsilon);
    }
    // Split maps: the programs change, the shadow constants do not.
    map->currentIndex = 1;
    // The 7 is a marker that no epsilon here equals. A two-sided material would write 0.005 over
    // it if the split maps took the single map's path.
    map->params[0].x = 7;
    s->SetMaterial(&twoSided);
    EXPECT_EQ(map->params[0].x, 7);
    // The material cache skips the pixel set-up of a repeated material.
    GetRenderPipelineVars().RP_MatCache = 1;
    // The first call makes this the remembered material. The program is then removed behind its
    // back, so a null after the second call shows that the pixel set-up was skipped.
    s->SetMaterial(&plain);
    cache->SetShaderProgram(nullptr, false, true);
    s->SetMaterial(&plain);
    EXPECT_EQ(cache->GetPixelProgram(), nullptr);
    EXPECT_TRUE(s->Render());
    EXPECT_EQ(GetRenderPipeline(), before);
    GetSelfShadowVars().RT_SelfShadow = 0;
    EXPECT_FALSE(s->IsActive());
}

TEST_F(LightVolumeTest, ShadowVolumesOnlyWhenAsked) {
    Start();
    EXPECT_EQ(Effect<CShadowVolume>(RENDEREFFECT_SHADOWVOLUME), nullptr) << "off by default";
    // Made after a reset with RT_ShadowVolume on.
    GetShadowVolumeVars().RT_ShadowVolume = 1;
    // Changing the setting does not make the effect by itself. Effects are made while the frame is
    // restored, so the device state is dropped and built again.
    ResetDeviceState();
    Restore();
    CShadowVolume* v = Effect<CShadowVolume>(RENDEREFFECT_SHADOWVOLUME);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->target, nullptr);
    // Variant 2 is the skinned one and has no program in this set-up. The draw further down
    // depends on that gap.
    EXPECT_EQ(v->vertexVariants[2].program, nullptr);
    EXPECT_EQ(v->secondProgram, nullptr);

    CRenderPipeline* before = GetRenderPipeline();
    ASSERT_TRUE(v->IsActive());
    EXPECT_EQ(GetRenderPipeline(), v);
    // Both windings are handled in one draw: where the depth test fails, clockwise faces count
    // down and counter-clockwise ones count up. Colour writes are off, so the volumes change the
    // stencil and not the picture.
    EXPECT_EQ(State(D3DRS_TWOSIDEDSTENCILMODE), 1u);
    EXPECT_EQ(State(D3DRS_STENCILZFAIL), uint32_t(D3DSTENCILOP_DECR));
    EXPECT_EQ(State(D3DRS_CCW_STENCILZFAIL), uint32_t(D3DSTENCILOP_INCR));
    EXPECT_EQ(State(D3DRS_ZFUNC), uint32_t(D3DCMP_LESS));
    EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 0u);
    // A skinned part without per-pixel data has no program: skipped, counted.
    GetRenderPipelineVars().R_UseSkin = 2;
    static sMeshPieceDraw skinned;
    skinned.skinned = 1;
    g_pCurrentMeshNode = &skinned;
    CMaterial m;
    v->SetMaterial(&m);
    EXPECT_EQ(v->vertexKey, 2u);
    // Null buffers do no harm here, because the draw is dropped for want of a program before it
    // reaches the device.
    v->DrawIndexed(nullptr, nullptr, 0, 32, 0, 3, 0, 1);
    EXPECT_EQ(v->skippedDraws, 1);
    // No current light: nothing is drawn.
    EXPECT_FALSE(v->RenderShadow(0, SpotLight()));
    EXPECT_TRUE(v->Render());
    EXPECT_EQ(GetRenderPipeline(), before);
    EXPECT_EQ(State(D3DRS_TWOSIDEDSTENCILMODE), 0u);

    // The debug view: blended, the stencil left alone.
    GetShadowVolumeVars().RT_ShadowVolume = 2;
    // Stencil is switched off beforehand, so a value of 0 after IsActive shows that the debug view
    // did not turn it on.
    cache->SetStencilEnable(false);
    ASSERT_TRUE(v->IsActive());
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(D3DRS_SRCBLEND), uint32_t(D3DBLEND_SRCALPHA));
    EXPECT_EQ(State(D3DRS_DESTBLEND), uint32_t(D3DBLEND_ONE));
    EXPECT_EQ(State(D3DRS_STENCILENABLE), 0u);
    EXPECT_EQ(State(D3DRS_TWOSIDEDSTENCILMODE), 0u);
    // With no mesh part current the material set-up must still work. It selects pixel variant 1,
    // the one for the debug view.
    g_pCurrentMeshNode = nullptr;
    v->SetMaterial(&m);
    EXPECT_EQ(v->pixelKey, 1u);
    EXPECT_EQ(cache->GetPixelProgram(), v->pixelVariants[1]);
    v->Render();

    // The counts and the index are given used values first, so that the reset has something to
    // clear. An index of -1 means no volume is current.
    v->drawn[0] = v->drawn[1] = 1;
    v->volumeIndex = 0;
    v->ResetFrameState();
    EXPECT_EQ(v->drawn[0] + v->drawn[1], 0);
    EXPECT_EQ(v->volumeIndex, -1);
    GetShadowVolumeVars().RT_ShadowVolume = 0;
    EXPECT_FALSE(v->IsActive()) << "RT_ShadowVolume 0";
}

// The casters are culled from the light; the camera's matrices come back.
TEST_F(LightVolumeTest, ShadowVolumeCastersRestoreTheCamera) {
    // Set before Start, so the effect is made with the first frame and no reset is needed.
    GetShadowVolumeVars().RT_ShadowVolume = 1;
    Start();
    CShadowVolume* v = Effect<CShadowVolume>(RENDEREFFECT_SHADOWVOLUME);
    ASSERT_NE(v, nullptr);
    M4D view, proj;
    // The camera gets a different value on each axis and the light's view another translation. If
    // the light's matrices were left in place, elements 12 and 14 would not read 1 and 3.
    view.SetTranslation(V3D(1, 2, 3));
    MatrixPerspectiveFov(&proj, 1.5707964f, 320.0f / 240.0f, 1, 10000);
    SetViewMatrix(view);
    SetProjectionMatrix(proj);
    CLuz* l = SpotLight();
    l->castsShadow = 1;
    l->spotView.SetTranslation(V3D(0, -500, 0));
    l->spotProjection = proj;
    // RenderShadow needs both a current target and a current light. Without the light it would
    // return false, as the test above shows.
    g_pCurrentRenderTarget = g_pRenderFrame->GetTarget(10);
    CurrentLightPass().currentLight = l;
    ASSERT_TRUE(v->IsActive());
    EXPECT_TRUE(v->RenderShadow(0, l));
    EXPECT_EQ(v->drawn[0], 1);
    EXPECT_FALSE(v->RenderShadow(2, l)) << "no such mode";
    v->Render();
    // The current light is pass state owned by the light loop, so the caster draws have to leave
    // it as they found it.
    EXPECT_EQ(CurrentLightPass().currentLight, l);
    EXPECT_EQ(GetViewMatrix().m[12], 1);
    EXPECT_EQ(GetViewMatrix().m[14], 3);
    // Without a current render target no volume is drawn.
    g_pCurrentRenderTarget = nullptr;
    EXPECT_EQ(v->RenderForLight(0, l, false), 0);
    // The light is static and SpotLight does not reset this field, so it is cleared for the next
    // user.
    l->castsShadow = 0;
}

// A reset can come between passes with an effect's target still bound on the
// device: the frame's clean-up gives the back buffer back first, so the device
// holds no default-pool object and the reset goes through; the three effects
// are made again after it.
TEST_F(LightVolumeTest, ResetWithAnEffectTargetBoundGoesThrough) {
    GetShadowVolumeVars().RT_ShadowVolume = 1;
    Start();
    CShadowVolume* v = Effect<CShadowVolume>(RENDEREFFECT_SHADOWVOLUME);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->target, nullptr);
    ASSERT_NE(Effect<CSelfShadow>(RENDEREFFECT_SELFSHADOW), nullptr);
    ASSERT_NE(Effect<CVolumetricLighting>(RENDEREFFECT_VOLUMETRICLIGHTING), nullptr);
    // Binds the effect's own target on the device, the situation that a reset between passes would
    // meet.
    v->target->Activate(false);
    ResetDeviceState();
    // The parameters are read from the device, so the reset asks for the same set-up and cannot
    // fail over a changed format or size.
    D3DPRESENT_PARAMETERS pp;
    ASSERT_EQ(device->GetPresentParameters(&pp), D3D_OK);
    // The count of refused calls is taken after the clean-up, so the comparison covers the reset
    // alone.
    const int refusedBefore = Control()->InvalidCalls();
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(Control()->InvalidCalls(), refusedBefore);
    // The reset replaces the back buffer and depth surface, so the cache has to fetch them again
    // before Restore makes targets and effects that rely on them.
    cache->CaptureMainSurfaces();
    Restore();
    EXPECT_NE(Effect<CShadowVolume>(RENDEREFFECT_SHADOWVOLUME), nullptr);
    EXPECT_NE(Effect<CSelfShadow>(RENDEREFFECT_SELFSHADOW), nullptr);
    EXPECT_NE(Effect<CVolumetricLighting>(RENDEREFFECT_VOLUMETRICLIGHTING), nullptr);
}
