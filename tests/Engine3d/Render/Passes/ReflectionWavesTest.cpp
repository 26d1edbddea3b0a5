// The planar reflection and the water, glass and mist pass on the recording
// device: the reflection's target size, its plane (fixed, handed over once,
// none), the mirror, culling and light tint; the waves' program keys, bump
// frames, plane hand-over, shadow variants, switches and the refraction copy.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightAtPoint.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/Terrain.h"
#include "Engine3d/Render/Passes/Waves.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"

#include <cmath>
#include <cstring>

using namespace RT;

namespace {

// Fixture on the recording device: the tests look at states, keys, chosen programs and recorded
// draws, not at pixels. Each test calls Start itself, so it can check functions that need no
// device first.
struct ReflectionWavesTest : RenderCoreTest {
    void Start(uint32_t w = 1280, uint32_t h = 720) {
        InstallRenderPasses();
        ResetReflectionVars();
        GetWavesVars() = WavesVars();
        GetTerrainVars() = TerrainVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        UseRecording(w, h);
        Restore();
    }
    // The current model record may point at a local of the test that just ended, and the facts
    // source at a function of this file, so both are cleared before other tests draw.
    void TearDown() override {
        ResetReflectionVars();
        GetWavesVars() = WavesVars();
        SetGBufferModelFactsSource(nullptr);
        g_pCurrentModelRecord = nullptr;
        RenderCoreTest::TearDown();
    }
    // A plane holds the points where ax + by + cz + d = 0, so (0, 1, 0, -100) is the level y =
    // 100.
    static void SetPlane(float* dst, float a, float b, float c, float d) {
        dst[0] = a;
        dst[1] = b;
        dst[2] = c;
        dst[3] = d;
    }
    // Copies exactly four floats so that whole planes and colours compare in one check; the
    // comparison is exact, without tolerance.
    static std::vector<float> Vec(const float* v) { return std::vector<float>(v, v + 4); }
};

bool ModelPresent(GBufferModelFacts* out) {
    out->present = true;
    return true;
}

// Returns a new material with its shader data made for the given kind. The caller ends it in two
// steps, DestroyWavesMaterialShader and then delete. The shader data stays null while the waves
// are switched off.
CMaterial* WavesMaterial(int kind) {
    auto* m = new CMaterial;
    m->shaderType = kind;
    CreateWavesMaterialShader(m);
    return m;
}

// Writes raw floats into a named parameter. The ASSERT ends only this helper when the name is
// unknown; the calling test carries on.
void SetFloats(CMaterial* m, const char* name, const std::vector<float>& v) {
    Render::CMatParam* p = m->shaderData->FindParam(name);
    ASSERT_NE(p, nullptr) << name;
    std::memcpy(p->GetData(), v.data(), sizeof(float) * v.size());
}

} // namespace

TEST_F(ReflectionWavesTest, ReflectionTargetSizeKeepsWithinFrameAndBound) {
    const struct {
        int w, h;
        float p;
        uint32_t tw, th;
    } cases[] = {{1280, 720, 0.5f, 640, 360}, {1920, 1080, 0.5f, 640, 360}, {1920, 1080, 0.25f, 480, 270},
                 {1280, 720, 0.0f, 1, 1},     {1280, 720, -3.0f, 1, 1},      {320, 240, 4.0f, 320, 240},
                 {1280, 720, NAN, 1, 1}};
    // Half of 1920 by 1080 would be 960 by 540 but is held to 640 by 360, while a quarter, 480 by
    // 270, fits and is kept. Zero, negative and NaN proportions fall to one pixel, and a
    // proportion of 4 stops at the frame's own 320 by 240.
    for (const auto& c : cases) {
        uint32_t w = 0, h = 0;
        ReflectionTargetSize(c.w, c.h, c.p, &w, &h);
        EXPECT_EQ(w, c.tw) << c.w << " " << c.p;
        EXPECT_EQ(h, c.th) << c.h << " " << c.p;
    }
    Start(1280, 720);
    CReflection* r = GetReflection();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->GetTarget(), nullptr);
    EXPECT_EQ(r->GetTarget()->GetWidth(), 640u);
    EXPECT_EQ(r->GetTarget()->GetHeight(), 360u);
    EXPECT_EQ(r->fullSizeTarget, nullptr);
    EXPECT_NE(r->clipMask, nullptr);
}

TEST_F(ReflectionWavesTest, FixedPlaneReflectsEveryFrameAndLeavesTheHandedPlane) {
    Start();
    CReflection* r = GetReflection();
    ASSERT_NE(r, nullptr);
    ReflectionVars& v = GetReflectionVars();
    SetPlane(v.RT_ReflectionPlane, 0, 1, 0, -100);
    // A marker in the slot where surfaces hand over their plane. While a fixed plane is set the
    // pass must neither use nor clear it, which the check at the end of the loop confirms.
    SetPlane(v.RT_ReflectionPlaneShader, 0, 1, 0, -5);
    // Run twice because a fixed plane, unlike a handed one, is not used up by the first frame.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(r->IsActive());
        // Starting a new frame's pass drops the validity of the image before it; Render sets it
        // again.
        EXPECT_FALSE(r->IsValid());
        EXPECT_EQ(GetRenderPipeline(), r);
        // Mirrored triangles keep their front faces under clockwise culling.
        EXPECT_EQ(cache->GetDeviceState(D3DRS_CULLMODE), 2u);
        EXPECT_EQ(Vec(r->plane), std::vector<float>({0, 1, 0, -100}));
        V3D out;
        ASSERT_TRUE(M4DTransformPoint(&out, V3D(5, 30, 7), r->mirror));
        EXPECT_NEAR(out.x, 5, 1e-4);
        // Mirrored about y = 100, a height of 30 becomes 2 * 100 - 30 = 170, while x and z stay.
        EXPECT_NEAR(out.y, 170, 1e-3);
        EXPECT_NEAR(out.z, 7, 1e-4);
        EXPECT_TRUE(r->Render());
        EXPECT_TRUE(r->IsValid());
        EXPECT_EQ(cache->GetDeviceState(D3DRS_CULLMODE), 3u);
        EXPECT_NE(GetRenderPipeline(), r);
        EXPECT_EQ(Vec(v.RT_ReflectionPlaneShader), std::vector<float>({0, 1, 0, -5}));
    }
    // A plane whose normal is not of unit length mirrors the same way, not scaled.
    SetPlane(v.RT_ReflectionPlane, 0, 4, 0, -400);
    ASSERT_TRUE(r->IsActive());
    // The plane is divided by the length of its normal: 4 / 4 = 1 and -400 / 4 = -100. Without
    // that the mirror matrix would scale as well as reflect.
    EXPECT_EQ(Vec(r->plane), std::vector<float>({0, 1, 0, -100}));
    r->Render();
}

TEST_F(ReflectionWavesTest, HandedPlaneIsUsedOnceAndNoPlaneMeansNoImage) {
    Start();
    CReflection* r = GetReflection();
    ASSERT_NE(r, nullptr);
    ReflectionVars& v = GetReflectionVars();
    // The normal is only 0.005 long, too short to give a direction, so the plane is refused. The
    // distance of 7 does not save it.
    const float zero[4] = {0.005f, 0, 0, 7};
    EXPECT_FALSE(HandReflectionPlane(zero));
    EXPECT_FALSE(r->IsActive());
    EXPECT_FALSE(r->IsValid());
    const float water[4] = {0, 2, 0, -10};
    EXPECT_TRUE(HandReflectionPlane(water));
    ASSERT_TRUE(r->IsActive());
    EXPECT_EQ(Vec(r->plane), std::vector<float>({0, 1, 0, -5}));
    // Taking the plane clears the slot. A surface has to hand its plane again during this frame if
    // the next one is to have a reflection.
    EXPECT_EQ(Vec(v.RT_ReflectionPlaneShader), std::vector<float>({0, 0, 0, 0}));
    r->Render();
    EXPECT_TRUE(r->IsValid());
    // No surface handed a plane during that frame: the next has no reflection.
    EXPECT_FALSE(r->IsActive());
    EXPECT_FALSE(r->IsValid());
    // Switched off.
    v.RT_Reflection = 0;
    // Handing over still succeeds while the reflection is off; it is IsActive that refuses.
    EXPECT_TRUE(HandReflectionPlane(water));
    EXPECT_FALSE(r->IsActive());
}

TEST_F(ReflectionWavesTest, DebugViewDrawsOnlyAValidImageWhenAsked) {
    Start();
    CReflection* r = GetReflection();
    ASSERT_NE(r, nullptr);
    ReflectionVars& v = GetReflectionVars();
    SetPlane(v.RT_ReflectionPlane, 0, 1, 0, 0);
    ASSERT_TRUE(cache->BeginScene());
    for (int mode : {1, 2}) {
        v.RT_Reflection = mode;
        ASSERT_TRUE(r->IsActive());
        // Cleared after the pass has started, so only draws made from here on are counted. Render
        // adds none of its own, which leaves 0 in mode 1 and the single debug draw in mode 2.
        Control()->ClearDraws();
        r->DrawDebug(); // not valid yet
        EXPECT_TRUE(Control()->Draws().empty());
        r->Render();
        r->DrawDebug();
        EXPECT_EQ(Control()->Draws().size(), mode == 2 ? 1u : 0u) << mode;
    }
    cache->EndScene();
}

TEST_F(ReflectionWavesTest, ReflectionTakesOnlyModelsThatAskAndTintsThemByLight) {
    Start();
    CReflection* r = GetReflection();
    ASSERT_NE(r, nullptr);
    CModelo plain, mirrored;
    mirrored.reflection = true;
    EXPECT_FALSE(r->AcceptModel(&plain));
    EXPECT_TRUE(r->AcceptModel(&mirrored));
    SetPlane(GetReflectionVars().RT_ReflectionPlane, 0, 1, 0, 0);
    ASSERT_TRUE(r->IsActive());
    CMaterial m;
    m.flags = MATF_ALPHA_TEST;
    // The same material is set three times with other surroundings. With the cache on, the later
    // calls could be skipped and the old tint kept.
    GetRenderPipelineVars().RP_MatCache = 0;
    // The world: no model, plain colour.
    r->SetMaterial(&m);
    // The alpha-tested material picks pixel key 1, and the key is also the index of the program
    // that must be bound.
    EXPECT_EQ(r->pixelKey, 1u);
    EXPECT_EQ(r->vertexKey, 0u);
    EXPECT_EQ(Vec(r->colorMult), std::vector<float>({1, 1, 1, 1}));
    EXPECT_EQ(cache->GetPixelProgram(), &r->pixelPrograms[1]->program);
    // A model: the light summed at its position while RT_ReflectionLight is on.
    sModelRenderRecord record;
    record.model = &mirrored;
    // Elements 12 to 14 of the world matrix are the translation, so the model stands at (40, 3,
    // -20), the point at which the lights are summed.
    record.world.m[12] = 40;
    record.world.m[13] = 3;
    record.world.m[14] = -20;
    g_pCurrentModelRecord = &record;
    SetGBufferModelFactsSource(ModelPresent);
    // The expected tint comes from the same light sum the pass uses, called directly. The test
    // therefore checks the point and the flags passed on, not the lights' brightness.
    float expected[4] = {0, 0, 0, 0};
    AccumulateLightsAtPoint(expected, 40, 3, -20, true, false, false);
    r->SetMaterial(&m);
    EXPECT_EQ(Vec(r->colorMult), Vec(expected));
    // With the switch off the tint goes back to white even though a model is still current.
    GetReflectionVars().RT_ReflectionLight = 0;
    r->SetMaterial(&m);
    EXPECT_EQ(Vec(r->colorMult), std::vector<float>({1, 1, 1, 1}));
    r->Render();
}

TEST_F(ReflectionWavesTest, WavesBuildsItsKeysAndMaterialData) {
    Start();
    CWaves* w = GetWaves();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ValidVertexKeys(), 3);
    EXPECT_EQ(w->ValidPixelKeys(), 31);
    EXPECT_NE(w->vertexPrograms[1], nullptr);
    EXPECT_NE(w->vertexPrograms[2], nullptr);
    EXPECT_NE(w->vertexPrograms[4], nullptr);
    // These three show the rules of the keys: mist takes no reflection, the two kinds of shadow
    // map exclude each other, and the debug colour stands alone without a kind bit.
    EXPECT_FALSE(WavesPixelKeyBuilt(WPK_MIST | WPK_REFLECTION));
    EXPECT_FALSE(WavesPixelKeyBuilt(WPK_WAVES | WPK_NORMAL_SHADOWMAP | WPK_SPLIT_SHADOWMAP));
    EXPECT_FALSE(WavesPixelKeyBuilt(WPK_DEBUGCOLOR | WPK_WAVES));
    // The search is for two neighbouring definitions, so it fixes their order as well as their
    // presence.
    EXPECT_NE(WavesPixelDefines(WPK_GLASS | WPK_SPLIT_SHADOWMAP).find("SPLIT_SHADOWMAP;SPLIT_SHADOWMAP_"),
              std::string::npos);
    const struct {
        int kind;
        int count;
    } kinds[] = {{SHADER_TYPE_WAVES, 23}, {SHADER_TYPE_GLASS, 14}, {SHADER_TYPE_MIST, 11}};
    for (const auto& k : kinds) {
        CMaterial* m = WavesMaterial(k.kind);
        ASSERT_NE(m->shaderData, nullptr);
        EXPECT_EQ(m->shaderData->count, k.count);
        // Destroying the shader data clears the pointer but leaves the material itself, which is
        // deleted separately.
        DestroyWavesMaterialShader(m);
        EXPECT_EQ(m->shaderData, nullptr);
        delete m;
    }
    // Switched off: no material data, not active.
    GetWavesVars().RT_Waves = 0;
    CMaterial off;
    off.shaderType = SHADER_TYPE_WAVES;
    CreateWavesMaterialShader(&off);
    EXPECT_EQ(off.shaderData, nullptr);
    EXPECT_FALSE(w->IsActive());
    // The waves are switched on again first, so that the missing HDR alone explains the second
    // refusal.
    GetWavesVars().RT_Waves = 1;
    GetRenderFrameVars().RT_HDR = 0;
    EXPECT_FALSE(w->IsActive());
}

TEST_F(ReflectionWavesTest, BumpFramesAndGradient) {
    const struct {
        float t, fps;
        int n, frame;
        float phase;
    } cases[] = {{1.05f, 0, 16, 10, 0.5f}, {1.55f, 0, 16, 15, 0.5f}, {2.0f, 4, 3, 2, 0.0f}, {1.0f, 5, 0, 0, 0.0f}};
    // A rate of 0 falls back to 10 frames a second: 1.05 s is 10.5, frame 10 and half way to the
    // next. At rate 4, 2 s is 8 frames, and 8 modulo 3 gives frame 2. With no frames at all both
    // results are 0.
    for (const auto& c : cases) {
        // Both start at -1, a value none of the cases expects, so an output the function fails to
        // write shows up.
        int f = -1;
        float phase = -1;
        WavesBumpFrame(c.t, c.fps, c.n, &f, &phase);
        EXPECT_EQ(f, c.frame) << c.t;
        EXPECT_NEAR(phase, c.phase, 1e-3) << c.t;
    }
    // Zero and negative arguments fall back to 0.05; 200 gives 1 / 200 = 0.005.
    EXPECT_FLOAT_EQ(WavesGradientDist(0), 0.05f);
    EXPECT_FLOAT_EQ(WavesGradientDist(-4), 0.05f);
    EXPECT_FLOAT_EQ(WavesGradientDist(200), 0.005f);
}

TEST_F(ReflectionWavesTest, WaterHandsItsPlaneAndPicksReflectionAndShadowVariants) {
    Start();
    CWaves* w = GetWaves();
    CReflection* r = GetReflection();
    CShadowMap* s = GetShadowMap();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    ReflectionVars& v = GetReflectionVars();
    // A valid reflection image this frame.
    SetPlane(v.RT_ReflectionPlane, 0, 1, 0, 0);
    ASSERT_TRUE(r->IsActive());
    // The image is valid only after Render, and the water asks for a reflection only from a valid
    // image. The reflection therefore has to finish before the waves pass starts.
    r->Render();
    ASSERT_TRUE(r->IsValid());
    GetRenderPipelineVars().RP_MatCache = 0;
    CMaterial* water = WavesMaterial(SHADER_TYPE_WAVES);
    ASSERT_TRUE(w->IsActive());
    if (s)
        s->indexInUse = -1;
    // A zero plane never asks for a reflection, even with a valid image.
    SetFloats(water, "ReflectionPlane", {0, 0, 0, 5});
    // SetMaterial picks the key from the material, the reflection and the shadow in use at that
    // moment, so the test changes one of these at a time and sets the material again.
    w->SetMaterial(water);
    EXPECT_EQ(w->pixelKey, WPK_WAVES);
    EXPECT_EQ(Vec(v.RT_ReflectionPlaneShader), std::vector<float>({0, 0, 0, 0}));
    SetFloats(water, "ReflectionPlane", {0, 1, 0, -5});
    w->SetMaterial(water);
    EXPECT_EQ(w->pixelKey, WPK_WAVES | WPK_REFLECTION);
    // Drawing the water hands its plane over for the next reflection while this frame's image is
    // being used.
    EXPECT_EQ(Vec(v.RT_ReflectionPlaneShader), std::vector<float>({0, 1, 0, -5}));
    // Mist never reflects.
    CMaterial* mist = WavesMaterial(SHADER_TYPE_MIST);
    w->SetMaterial(mist);
    EXPECT_EQ(w->pixelKey, WPK_MIST);
    if (s) {
        // The index in use decides the shadow variant: 1 the split map of the cascades, 0 the
        // normal one, -1 none.
        s->indexInUse = 1;
        w->SetMaterial(mist);
        EXPECT_EQ(w->pixelKey, WPK_MIST | WPK_SPLIT_SHADOWMAP);
        s->indexInUse = 0;
        w->SetMaterial(mist);
        EXPECT_EQ(w->pixelKey, WPK_MIST | WPK_NORMAL_SHADOWMAP);
        s->indexInUse = -1;
    }
    GetWavesVars().RT_WavesDebugColor = 1;
    w->SetMaterial(water);
    // The debug program replaces the whole key: the kind bit is gone, and so is the reflection
    // this same water asked for above.
    EXPECT_EQ(w->pixelKey, WPK_DEBUGCOLOR);
    w->Render();
    for (CMaterial* m : {water, mist}) {
        DestroyWavesMaterialShader(m);
        delete m;
    }
}

TEST_F(ReflectionWavesTest, BeginPassCopiesThePictureAndSetsTheShadowReceiveMode) {
    Start();
    CWaves* w = GetWaves();
    CShadowMap* s = GetShadowMap();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(g_pRenderFrame->GetTarget(9), nullptr);
    // Stands for a receive mode left by an earlier pass. BeginPass has to override it for its own
    // draws and Render has to put it back.
    s->indexInUse = 0;
    s->hasShadow[1] = 0;
    ASSERT_TRUE(cache->BeginScene());
    ASSERT_TRUE(w->IsActive());
    // Cleared after IsActive so that the count below holds just what BeginPass draws.
    Control()->ClearDraws();
    EXPECT_TRUE(w->BeginPass(RENDERPASS_DEFORMATION));
    EXPECT_EQ(w->sceneTarget, g_pRenderFrame->GetTarget(8));
    EXPECT_EQ(w->refractionSource, g_pRenderFrame->GetTarget(9));
    // The lit picture drawn into the refraction copy.
    EXPECT_EQ(Control()->Draws().size(), 1u);
    // No cascades this frame: no shadow received; the mode comes back after.
    EXPECT_EQ(s->indexInUse, -1);
    w->Render();
    EXPECT_EQ(s->indexInUse, 0);
    s->hasShadow[1] = 1;
    ASSERT_TRUE(w->IsActive());
    w->BeginPass(RENDERPASS_MIST);
    // The mist pass refracts nothing: the source left by the pass before must be dropped, not
    // kept. Cascades are now present, so index 1 is received.
    EXPECT_EQ(w->refractionSource, nullptr);
    EXPECT_EQ(s->indexInUse, 1);
    w->Render();
    EXPECT_EQ(s->indexInUse, 0);
    s->hasShadow[1] = 0;
    cache->EndScene();
}

// The terrain pass: its keys, the standard-program switch, the ice plane and
// mask name, the accumulation vector and the map build's black-red split.
TEST_F(ReflectionWavesTest, TerrainKeysAndStandardSwitch) {
    Start();
    auto* t = static_cast<CTerrain*>(g_pRenderFrame->GetEffect(26));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ValidVertexKeys(), 32);
    EXPECT_EQ(t->ValidPixelKeys(), 145);
    // The last definition is compared by cutting the tail off the string, so the text must be at
    // least as long as that name.
    const std::string d = TerrainPixelDefines(TPK_ICE | TPK_ICE_REFLECTION);
    EXPECT_EQ(d.substr(d.size() - std::strlen("DOUBLEFACE_SIGN;")), "DOUBLEFACE_SIGN;");
    // Moss needs a further bit before it has a program, and the modifiers belong to their own
    // kinds: no accumulation vector on ice and no ice coordinates on snow.
    EXPECT_FALSE(TerrainPixelKeyBuilt(TPK_MOSS));
    EXPECT_FALSE(TerrainPixelKeyBuilt(TPK_ICE | TPK_ACCUMVECTOR));
    EXPECT_FALSE(TerrainPixelKeyBuilt(TPK_SNOW | TPK_ICE_WORLDUV));
    ASSERT_TRUE(t->IsActive());
    EXPECT_EQ(GetRenderPipeline(), t);
    t->Render();
    GetTerrainVars().RT_TerrainUseStandard = 1;
    // With the standard switch on, the pass still runs but leaves the G-buffer's pipeline current
    // in place of its own.
    ASSERT_TRUE(t->IsActive());
    EXPECT_EQ(GetRenderPipeline(), static_cast<CRenderPipeline*>(GetGBuffer()));
    t->Render();
    // TearDown does not reset the terrain's switches, so this one is put back by hand.
    GetTerrainVars().RT_TerrainUseStandard = 0;
}

TEST_F(ReflectionWavesTest, TerrainIcePlaneSnowVectorAndMaskName) {
    EXPECT_EQ(IceMaskName("Textures/rock-D.tga"), "Textures/rock-ICEMASK.tga");
    // The last -D before the extension is the one replaced; an earlier one in the name stays. A
    // name without the suffix, a bare -D without an extension and null all give an empty name.
    EXPECT_EQ(IceMaskName("a-D.b-D.dds"), "a-D.b-ICEMASK.dds");
    EXPECT_EQ(IceMaskName("rock.tga"), "");
    EXPECT_EQ(IceMaskName("-D"), "");
    EXPECT_EQ(IceMaskName(nullptr), "");
    Start();
    auto* t = static_cast<CTerrain*>(g_pRenderFrame->GetEffect(26));
    CReflection* r = GetReflection();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(r, nullptr);
    ReflectionVars& v = GetReflectionVars();
    SetPlane(v.RT_ReflectionPlane, 0, 1, 0, 0);
    ASSERT_TRUE(r->IsActive());
    // Leaves a valid reflection image behind, so the ice's own plane alone decides whether the
    // reflection bit appears.
    r->Render();
    GetRenderPipelineVars().RP_MatCache = 0;
    ASSERT_TRUE(t->IsActive());
    CMaterial ice;
    ice.shaderType = SHADER_TYPE_ICE;
    ice.SetTexture(MAT_SLOT_DIFFUSE, "rock.tga");
    CreateTerrainMaterialShader(&ice);
    ASSERT_NE(ice.shaderData, nullptr);
    EXPECT_EQ(ice.shaderData->count, 18);
    SetFloats(&ice, "IceReflectionPlane", {0, 0, 0, 40});
    t->SetMaterial(&ice);
    // The mask keeps just the two bits under test, since the key may carry others chosen from the
    // material.
    EXPECT_EQ(t->pixelKey & (TPK_ICE | TPK_ICE_REFLECTION), TPK_ICE);
    EXPECT_EQ(Vec(v.RT_ReflectionPlaneShader), std::vector<float>({0, 0, 0, 0}));
    SetFloats(&ice, "IceReflectionPlane", {0, 1, 0, -3});
    t->SetMaterial(&ice);
    EXPECT_EQ(t->pixelKey & (TPK_ICE | TPK_ICE_REFLECTION), TPK_ICE | TPK_ICE_REFLECTION);
    EXPECT_EQ(Vec(v.RT_ReflectionPlaneShader), std::vector<float>({0, 1, 0, -3}));
    DestroyTerrainMaterialShader(&ice);

    CMaterial snow;
    snow.shaderType = SHADER_TYPE_SNOW;
    CreateTerrainMaterialShader(&snow);
    ASSERT_NE(snow.shaderData, nullptr);
    EXPECT_EQ(snow.shaderData->count, 14);
    t->SetMaterial(&snow);
    EXPECT_EQ(t->pixelKey & (TPK_SNOW | TPK_ACCUMVECTOR), TPK_SNOW);
    EXPECT_EQ(Vec(t->accumVector), std::vector<float>({0, 1, 0, 0}));
    // With the local vector: the object's up axis.
    *static_cast<uint8_t*>(snow.shaderData->FindParam("SnowLocalAccumVector")->GetData()) = 1;
    // The second row of the world matrix is the object's up axis. Turned to (0, 0, 1) it must come
    // out as the accumulation vector, where the default was the world's (0, 1, 0). The transform
    // is set before SetMaterial, which reads it.
    M4D tilted;
    tilted.m[4] = 0;
    tilted.m[5] = 0;
    tilted.m[6] = 1;
    cache->SetTransform(RT_WORLD, tilted);
    t->SetMaterial(&snow);
    EXPECT_EQ(t->pixelKey & (TPK_SNOW | TPK_ACCUMVECTOR), TPK_SNOW | TPK_ACCUMVECTOR);
    EXPECT_EQ(Vec(t->accumVector), std::vector<float>({0, 0, 1, 0}));
    DestroyTerrainMaterialShader(&snow);
    t->Render();
}

TEST_F(ReflectionWavesTest, BlackRedSplitMovesOnlyTrianglesWithoutRed) {
    CMaterial snow, stone;
    snow.SetName("Cloister snow");
    snow.SetShaderType("Snow");
    stone.SetShaderType("Standard");
    ASSERT_EQ(snow.shaderType, SHADER_TYPE_SNOW);
    CMallaTri mesh;
    mesh.SetVertexCount(3);
    mesh.SetTriangleCount(4);
    // The triangles share the same three vertices, which does no harm because channel colours are
    // kept per triangle corner. The first three are snow and the last is stone.
    for (int t = 0; t < 4; ++t) {
        mesh.SetTriangleVertices(t, 0, 1, 2);
        mesh.SetTriangleMaterial(t, t == 3 ? &stone : &snow);
    }
    mesh.CreateChannel(0);
    const CornerChannel* ch = mesh.GetChannel(0);
    ASSERT_NE(ch, nullptr);
    // Triangle 0 has red in one corner, and that is enough to keep it. Triangles 1 and 2 have none
    // and move. Triangle 3 has none either but is stone, so it stays. Green and blue are 1
    // throughout and must not count.
    const float reds[4][3] = {{0, 0, 0.2f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k)
            ch->entries[t][k] = V3D(reds[t][k], 1, 1);
    std::vector<CMaterial*> materials = {&snow, &stone}, copies;
    // The result counts material copies, not triangles: two triangles move to one copy. The copies
    // list runs parallel to the materials, with null where nothing was split off.
    EXPECT_EQ(SplitBlackAccumulationMaterials(&mesh, materials, copies), 1);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_NE(copies[0], nullptr);
    EXPECT_EQ(copies[1], nullptr);
    EXPECT_STREQ(copies[0]->GetName(), "Cloister snow [BLACKRED]");
    EXPECT_EQ(copies[0]->shaderType, SHADER_TYPE_STANDARD);
    EXPECT_EQ(mesh.GetTriangle(0).material, &snow);
    EXPECT_EQ(mesh.GetTriangle(1).material, copies[0]);
    EXPECT_EQ(mesh.GetTriangle(2).material, copies[0]);
    EXPECT_EQ(mesh.GetTriangle(3).material, &stone);
    // The split leaves its copies to the caller to delete.
    delete copies[0];
    // No vertex colours at all: every accumulation triangle moves.
    CMallaTri plain;
    plain.SetVertexCount(3);
    plain.SetTriangleCount(1);
    plain.SetTriangleVertices(0, 0, 1, 2);
    plain.SetTriangleMaterial(0, &snow);
    // The same copies vector goes in again and has to come back with a new pointer, since the one
    // it held was deleted above.
    EXPECT_EQ(SplitBlackAccumulationMaterials(&plain, materials, copies), 1);
    EXPECT_EQ(plain.GetTriangle(0).material, copies[0]);
    delete copies[0];
}
