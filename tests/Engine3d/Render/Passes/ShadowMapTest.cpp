// The shadow-map effect on the recording device: its size and targets, its
// shader keys, settings, fade and the per-frame state the consumers read.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderTarget.h"

#include <vector>

using namespace RT;

namespace {

// Checks the shadow map at two levels. Sizes, keys, settings, fade, cascades and material
// acceptance run on a CShadowMap made in the test, several of them without a device; whole passes
// run on the frame's own effect from slot 31, in the order IsActive, SetShadowSettings,
// RenderShadow, Render. For those passes a recording function takes the place of the world draw
// and notes the split and bias in force. The variables, draw hooks, light-pass state and current
// mesh part are global, so TearDown, guard structs or a test's last lines reset them.
struct ShadowMapTest : RenderCoreTest {
    // A device whose textures are at most 4096 texels wide.
    void UseSmallDevice() {
        RecordingSystem s = MakeStandardRecordingSystem();
        s.adapters[0].halCaps.MaxTextureWidth = s.adapters[0].halCaps.MaxTextureHeight = 4096;
        InstallRecordingBackend(s);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        MakeDevice(320, 240);
    }
    void TearDown() override {
        GetShadowMapVars() = ShadowMapVars();
        RenderCoreTest::TearDown();
    }
};

} // namespace

TEST_F(ShadowMapTest, SizeSnapsAndTheDeviceLimitsTheStrip) {
    UseSmallDevice();
    const struct {
        // Snapping does not pick the nearest size: 536 gives 391 though 587 is closer. 2048 snaps
        // to 1566, but three cascades of that would need 4698 rows against the device's 4096, so
        // the side becomes 4096 / 3 = 1365. A count of 7 is used as 4, which gives 1024.
        int requested, cascades, side, kept;
    } cases[] = {{100, 3, 391, 391},   {600, 3, 587, 587},   {536, 1, 391, 391},  {537, 1, 587, 587},
                 {733, 3, 783, 783},   {1466, 1, 1566, 1566}, {2048, 3, 1365, 1566}, {2048, 0, 1566, 1566},
                 {2048, 7, 1024, 1566}};
    for (const auto& c : cases) {
        GetRenderVars().R_ShadowMapsSize = c.requested;
        GetShadowMapVars().R_ShadowMapsCascades = c.cascades;
        CShadowMap sm;
        ASSERT_TRUE(sm.Create()) << c.requested;
        EXPECT_EQ(sm.size, c.side) << c.requested << " / " << c.cascades;
        // The snapped size is written back, not the one cut for the device: the row with side 1365
        // leaves 1566 in the variable.
        EXPECT_EQ(GetRenderVars().R_ShadowMapsSize, c.kept);
        EXPECT_EQ(GetShadowMapVars().R_ShadowMapsCascades, c.cascades); // the variable keeps its value
        ASSERT_NE(sm.colourTargets[1], nullptr);
        const int used = c.cascades < 1 ? 1 : (c.cascades > 4 ? 4 : c.cascades);
        EXPECT_EQ(sm.colourTargets[1]->GetHeight(), uint32_t(c.side * used));
        EXPECT_EQ(sm.colourTargets[0]->GetFormat(), int(RTF_R_32F));
        EXPECT_EQ(sm.depthTargets[0][0]->GetFormat(), int(RTF_D24S8));
        EXPECT_EQ(sm.colourTargets[0]->GetDepthTarget(), sm.depthTargets[0][0]);
    }
    // Depth mode makes no colour targets.
    GetRenderVars().R_ShadowMapsSize = 600;
    GetShadowMapVars().R_ShadowMapsDepth = 1;
    GetShadowMapVars().R_ShadowMapsCascades = 3;
    CShadowMap depth;
    ASSERT_TRUE(depth.Create());
    EXPECT_EQ(depth.colourTargets[0], nullptr);
    // In depth mode the cascade strip is the depth target itself, so its height carries the count:
    // 587 * 3 = 1761.
    ASSERT_NE(depth.depthTargets[1][0], nullptr);
    EXPECT_EQ(depth.depthTargets[1][0]->GetHeight(), 587u * 3);
}

TEST_F(ShadowMapTest, KeyTablesAndDefineOrder) {
    int vertexKeys = 0, pixelKeys = 0;
    // Nine vertex bits give 512 candidates and three pixel bits give 8. The vertex count must
    // equal the number of programs Create builds further down, so a newly allowed combination
    // changes both expectations of 144.
    for (uint32_t k = 0; k < 512; ++k)
        vertexKeys += ShadowVertexKeyValid(k) ? 1 : 0;
    for (uint32_t k = 0; k < 8; ++k)
        pixelKeys += ShadowPixelKeyValid(k) ? 1 : 0;
    EXPECT_EQ(vertexKeys, 144);
    EXPECT_EQ(pixelKeys, 6);
    EXPECT_FALSE(ShadowVertexKeyValid(SMV_GRASS | SMV_LEAF));
    EXPECT_FALSE(ShadowVertexKeyValid(SMV_CHARMOV | SMV_LEAF));
    EXPECT_FALSE(ShadowVertexKeyValid(SMV_SKINNING_ONE));
    EXPECT_FALSE(ShadowPixelKeyValid(SMP_LEAF_DEPTHREPLACE));

    const uint32_t all = SMV_SKINNING | SMV_SKINNING_ONE | SMV_DISOLVE | SMV_TEXCOORD | SMV_POSITION2 | SMV_TREE |
                         SMV_CHARMOV;
    // Whole strings are compared, so the order of the defines and the closing semicolon are part
    // of what is fixed here.
    EXPECT_EQ(ShadowVertexDefines(all, true),
              "DEPTH_SHADOWMAP;SKINNING;SKINNING_ONE;VS_TEXCOORD;VS_POSITION2;DISOLVE;TREE;CHARMOV;");
    EXPECT_EQ(ShadowVertexDefines(SMV_LEAF | SMV_DISOLVE, false), "DISOLVE;LEAF;");
    EXPECT_EQ(ShadowPixelDefines(7, true, true), "DEPTH_SHADOWMAP;DXTNORMAL;ALPHATEST;DISOLVE;LEAF_DEPTHREPLACE;");
    EXPECT_EQ(ShadowPixelDefines(2, false, false), "DISOLVE;");

    UseRecording(320, 240);
    CShadowMap sm;
    ASSERT_TRUE(sm.Create());
    int built = 0;
    for (ShadowMapVertexProgram* p : sm.vertexPrograms)
        built += p ? 1 : 0;
    EXPECT_EQ(built, 144);
    EXPECT_EQ(sm.pixelPrograms[4], nullptr);
    EXPECT_NE(sm.pixelPrograms[5], nullptr);
    ASSERT_NE(sm.noiseMaterial, nullptr);
    EXPECT_EQ(sm.noiseMaterial->flags & 0x200008u, 0x200008u);

    // Material keys: alpha test, leaf depth replacement, grass.
    CMaterial plain, alphaLeaf, grass;
    alphaLeaf.flags = MATF_ALPHA_TEST;
    alphaLeaf.shaderType = SHADER_TYPE_LEAF;
    grass.shaderType = SHADER_TYPE_GRASS;
    EXPECT_EQ(sm.ChooseVertexKey(plain, false, false, false), uint32_t(SMV_POSITION2));
    EXPECT_EQ(sm.ChooseVertexKey(plain, true, true, false), uint32_t(SMV_POSITION2 | SMV_SKINNING | SMV_SKINNING_ONE));
    EXPECT_EQ(sm.ChooseVertexKey(grass, false, false, true), uint32_t(SMV_POSITION2 | SMV_GRASS | SMV_DISOLVE));
    GetShadowMapVars().R_ShadowMapsDepth = 1;
    EXPECT_EQ(sm.ChooseVertexKey(plain, false, false, false), 0u);
    sm.currentSplit = -1;
    // Depth mode drops POSITION2 for the plain material, yet the leaf keeps it while no split is
    // current. With the setting at 1, split 2 lies outside the replacement, so POSITION2 goes and
    // the texture coordinates stay.
    EXPECT_EQ(sm.ChooseVertexKey(alphaLeaf, false, false, false), uint32_t(SMV_TEXCOORD | SMV_POSITION2 | SMV_LEAF));
    GetShadowMapVars().R_ShadowMapsLeafDepthReplace = 1;
    sm.currentSplit = 2; // replacement reaches splits 0 and 1 only
    EXPECT_EQ(sm.ChooseVertexKey(alphaLeaf, false, false, false), uint32_t(SMV_TEXCOORD | SMV_LEAF));
}

TEST_F(ShadowMapTest, SettingsFadeModelsAndFrameState) {
    CShadowMap sm;
    ShadowMapVars& v = GetShadowMapVars();
    ASSERT_TRUE(sm.SetShadowSettings(0));
    EXPECT_FLOAT_EQ(sm.biasWorld[0][0], 0.05f);
    EXPECT_FLOAT_EQ(sm.biasModels[0][1], 0.01f);
    EXPECT_EQ(sm.cullModels, 1);
    EXPECT_EQ(sm.splitDrawModels, 0);
    // The second call overwrites the same members the first one filled. These values stay in force
    // for the rest of the test: the model checks near the end depend on splitDrawModels being 2.
    ASSERT_TRUE(sm.SetShadowSettings(1));
    EXPECT_FLOAT_EQ(sm.biasWorld[1][0], 30);
    EXPECT_FLOAT_EQ(sm.biasWorld[3][1], 60);
    EXPECT_FLOAT_EQ(sm.biasModels[0][1], 18);
    EXPECT_FLOAT_EQ(sm.splitDists[2], 17000);
    EXPECT_EQ(sm.splitDrawModels, 2);

    // Fade over the last quarter of a 1000 limit, from the variable or the light.
    const struct {
        int attDist;
        float lightDist, distance;
        bool shadow;
        float fade;
    } fades[] = {{1000, 0, 700, true, 0},   {1000, 0, 875, true, 0.5f}, {1000, 0, 1001, false, 0},
                 {0, 1000, 875, true, 0.5f}, {0, 0, 99999, true, 0}};
    // The fade starts at 750 and reaches 1 at 1000: 700 gives 0 and 875 gives (875 - 750) / 250 =
    // 0.5. The light's own distance counts when the variable is 0, and with both at 0 there is no
    // limit. The stored fade is checked only where a shadow is reported.
    for (const auto& f : fades) {
        v.R_ShadowMapsAttDist = f.attDist;
        EXPECT_EQ(sm.ComputeShadowFade(0, f.lightDist, f.distance), f.shadow) << f.distance;
        if (f.shadow) {
            EXPECT_FLOAT_EQ(sm.params[0].w, f.fade) << f.distance;
        }
    }

    // Three cascades, models in the two nearest splits only.
    const bool expected[] = {false, true, true};
    for (int s = 0; s < 3; ++s) {
        // Split 0 is the farthest, so with two of three cascades drawing models the first accepted
        // index is 3 - 2 = 1. Passing true lifts the restriction for every split.
        sm.currentSplit = s;
        EXPECT_EQ(sm.AcceptModelAt(false), expected[s]) << s;
        EXPECT_TRUE(sm.AcceptModelAt(true));
    }
    // With no split current the limit on model splits does not apply.
    sm.currentSplit = -1;
    EXPECT_TRUE(sm.AcceptModelAt(false));

    sm.hasShadow[0] = sm.hasShadow[1] = 1;
    sm.indexInUse = 1;
    sm.ResetFrameState();
    EXPECT_EQ(sm.hasShadow[0] + sm.hasShadow[1], 0);
    EXPECT_EQ(sm.indexInUse, -1);
}

TEST_F(ShadowMapTest, FrameSlotAndPipelineLifecycle) {
    InstallRenderPasses();
    UseRecording(320, 240);
    Restore();
    ASSERT_NE(g_pRenderFrame, nullptr);
    auto* sm = static_cast<CShadowMap*>(g_pRenderFrame->GetEffect(31));
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->GetType(), int(RENDEREFFECT_SHADOWMAP));
    EXPECT_EQ(GetShadowMap(), sm);
    // IsActive does more than answer: once it has returned true the effect is the current
    // pipeline, and Render gives that place up again.
    ASSERT_TRUE(sm->IsActive());
    EXPECT_EQ(GetRenderPipeline(), sm);
    EXPECT_TRUE(sm->BeginIndex(0));
    EXPECT_TRUE(sm->Render());
    EXPECT_NE(GetRenderPipeline(), sm);
}

TEST_F(ShadowMapTest, CascadesFitTheCameraSplitsNearestLast) {
    CShadowMap sm;
    // Create is not called here, so the size is given by hand; the fit runs without a device.
    sm.size = 587;
    ShadowCamera cam;
    cam.right = V3D(0, 0, -1);
    cam.up = V3D(0, 1, 0);
    cam.look = V3D(1, 0, 0);
    cam.nearDist = 10;
    cam.farDist = 20000; // clamped to R_ShadowMapsSplitMaxDist
    M4D view, proj;
    proj.m[0] = proj.m[5] = 1.0f / 40000;
    proj.m[10] = 1e-5f;
    proj.m[14] = 0.5f;
    bool fitted[4];
    ASSERT_EQ(sm.FitCascades(1, cam, view, proj, true, fitted), 3);
    EXPECT_TRUE(fitted[0] && fitted[1] && fitted[2]);
    EXPECT_FALSE(fitted[3]);
    // The expected ends fit a blend of 0.7 logarithmic and 0.3 even division of 10..17000. The
    // nearest split ends at 0.7 * 119.35 + 0.3 * 5673.3 = 1785.5, the middle one at 0.7 * 1424.4 +
    // 0.3 * 11336.7 = 4398.1. They are stored farthest first, and w, the fourth split, stays 0
    // with three cascades.
    EXPECT_NEAR(sm.splitFar[1].x, 17000, 0.5f);
    EXPECT_NEAR(sm.splitFar[1].y, 4398.1f, 0.5f);
    EXPECT_NEAR(sm.splitFar[1].z, 1785.5f, 0.5f);
    EXPECT_EQ(sm.splitFar[1].w, 0);
    // The nearest split's crop magnifies most.
    EXPECT_GT(sm.splitMatrices[1][2].m[0], sm.splitMatrices[1][0].m[0]);

    // A count outside 1..4 is used as the nearest of them: never past four splits.
    GetShadowMapVars().R_ShadowMapsCascades = 9;
    EXPECT_EQ(sm.FitCascades(1, cam, view, proj, true, fitted), 4);
    EXPECT_EQ(GetShadowMapVars().R_ShadowMapsCascades, 9);

    // A projection that cannot form a frustum draws no shadow.
    M4D flat;
    for (float& f : flat.m)
        f = 0;
    const V4D before = sm.splitFar[1];
    // A refused fit returns 0 and leaves splitFar from the fit before it, so the return value, not
    // the stored distances, tells whether there are cascades to draw.
    EXPECT_EQ(sm.FitCascades(1, cam, view, flat, false, fitted), 0);
    EXPECT_FALSE(fitted[0]);
    EXPECT_EQ(sm.splitFar[1].x, before.x);
}

namespace {

// A default M4D serves as the view, which puts the camera at the origin looking along +z. With a
// 90 degree field the view reaches as far up as it is deep: at z = 20 it spans y from -20 to 20.
sFrustum CameraLookingAlongZ() {
    M4D view, proj;
    MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 1000);
    sFrustum f;
    BuildFrustum(&f, view, proj);
    return f;
}

struct DrawSeen {
    int split;
    V4D bias;
};
std::vector<DrawSeen>& Seen() {
    static std::vector<DrawSeen> s;
    return s;
}
// Runs inside RenderShadow, while the two members still hold the values of this draw; after the
// pass currentSplit is back at -1. The hook receives only the light, so the notes go to static
// storage, which outlives a test and has to be cleared.
void RecordWorldDraw(CLuz*) {
    Seen().push_back({GetShadowMap()->currentSplit, GetShadowMap()->biasInUse});
}

} // namespace

TEST_F(ShadowMapTest, ShadowLineReachesTheViewOrNot) {
    const sFrustum view = CameraLookingAlongZ();
    ShadowLineQuery q;
    q.lightRange = 100;
    q.cameraLook = V3D(0, 0, 1);
    q.sliceNear = 10;
    q.sliceFar = 100;
    const struct {
        const char* what;
        // The shadow line leads from `centre` away from the light: away from lightPos for a spot
        // light, along lightDir for an orthographic one. The first and third rows share their
        // positions. Straight down from y = 50 at z = 20 the line meets the view at y = 20;
        // sideways it stays at 50 and misses.
        V3D centre, lightPos, lightDir;
        bool sky, ortho, accepted;
    } cases[] = {
        // Above the view, the light above it: the shadow falls through the view.
        {"shadow falls into view", {0, 50, 20}, {0, 100, 20}, {}, false, false, true},
        {"behind the camera", {0, 50, -20}, {0, 100, -20}, {}, false, false, false},
        {"orthographic, direction sideways", {0, 50, 20}, {0, 100, 20}, {1, 0, 0}, false, true, false},
        // Sky light: the slab [10, 100] along the look clips the line.
        {"sky, line beyond the slab", {0, 50, 500}, {0, 100, 500}, {0, -1, 0}, true, true, false},
        {"sky, line before the slab", {0, 50, 2}, {0, 100, 2}, {0, -1, 0}, true, true, false},
        {"sky, line inside the slab", {0, 50, 50}, {0, 100, 50}, {0, -1, 0}, true, true, true},
        // Slanting through the far plane: kept up to the cut, which lies in view.
        {"sky, line crosses the far plane", {0, 5, 60}, {0, 100, -40}, {0, -0.7071f, 0.7071f}, true, true, true},
        // The same slant from higher up enters the view only past the slab.
        {"sky, in view only past the slab", {0, 200, 60}, {0, 300, -40}, {0, -0.7071f, 0.7071f}, true, true, false},
        {"not sky, no slab", {0, 200, 60}, {0, 300, -40}, {0, -0.7071f, 0.7071f}, false, true, true},
    };
    // The last two rows differ only in `sky`. From y = 200, z = 60, falling as fast as it moves
    // forward, the line is still at y = 160 when z reaches 100, outside the view. It enters at y =
    // z = 130, past the slab, which counts only when no slab applies.
    for (const auto& c : cases) {
        q.lightPos = c.lightPos;
        q.lightDir = c.lightDir;
        q.sky = c.sky;
        q.orthographic = c.ortho;
        EXPECT_EQ(ShadowLineInView(c.centre, 1, q, view), c.accepted) << c.what;
    }
}

TEST_F(ShadowMapTest, RenderShadowBiasesFadeAndCurrentLight) {
    InstallRenderPasses();
    UseRecording(320, 240);
    Restore();
    CShadowMap* sm = GetShadowMap();
    ASSERT_NE(sm, nullptr);
    CLuz light;
    light.castsShadow = 3;
    light.attenuationStart = 1;
    light.range = 100;
    light.shadowMapBias = 2;
    // Puts the light at y = 10 looking straight down: a point maps to (x, z, 10 - y), so the
    // origin lies at depth 10.
    light.spotView.Set(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1);
    ASSERT_EQ(MatrixPerspectiveFov(&light.spotProjection, 1.5707964f, 1, 1, 100), D3D_OK);
    GetShadowSceneDraws().world = RecordWorldDraw;
    struct Restore {
        // As a destructor this also runs when an ASSERT leaves the test early. The guard is
        // declared after `light`, so the global pointer to the light is dropped before the light
        // itself is destroyed.
        ~Restore() {
            GetShadowSceneDraws() = ShadowSceneDraws();
            CurrentLightPass() = LightPassState();
            Seen().clear();
        }
    } restore;

    // No current light of the light pass: nothing drawn.
    ASSERT_TRUE(sm->IsActive());
    sm->SetShadowSettings(0);
    EXPECT_FALSE(sm->RenderShadow(0, &light, nullptr));
    EXPECT_TRUE(Seen().empty());

    CurrentLightPass().currentLight = &light;
    CurrentLightPass().kind = 3;
    EXPECT_TRUE(sm->RenderShadow(0, &light, nullptr));
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].split, -1);
    // The light's own bias multiplies the settings: 0.05 * 2 for the world in x, 0.01 * 2 for the
    // models in w.
    EXPECT_FLOAT_EQ(Seen()[0].bias.x, 0.1f);
    EXPECT_FLOAT_EQ(Seen()[0].bias.w, 0.02f);
    EXPECT_TRUE(sm->hasShadow[0]);
    // The light pass's state is back, and the pass ends with no split current.
    EXPECT_EQ(CurrentLightPass().currentLight, &light);
    EXPECT_EQ(CurrentLightPass().kind, 3);
    EXPECT_EQ(sm->currentSplit, -1);

    // Orthographic lights scale every bias; a negative product is no bias.
    light.ortho = 1;
    light.shadowMapBias = -1;
    Seen().clear();
    EXPECT_TRUE(sm->RenderShadow(0, &light, nullptr));
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].bias.x, 0);
    light.shadowMapBias = 2;
    Seen().clear();
    EXPECT_TRUE(sm->RenderShadow(0, &light, nullptr));
    EXPECT_FLOAT_EQ(Seen()[0].bias.x, 0.1f * 2.5e-05f);
    light.ortho = 0;

    // Beyond the shadow distance: no shadow, nothing drawn.
    light.shadowAttDist = 1000;
    light.cameraDistance = 1001;
    Seen().clear();
    EXPECT_FALSE(sm->RenderShadow(0, &light, nullptr));
    EXPECT_TRUE(Seen().empty());
    // The flag was true from the pass before, so a refused call has to clear it, or consumers
    // would take the old map for a current one.
    EXPECT_FALSE(sm->hasShadow[0]);

    // A projection that cannot form a frustum draws nothing.
    light.shadowAttDist = 0;
    const M4D projection = light.spotProjection;
    for (float& f : light.spotProjection.m)
        f = 0;
    Seen().clear();
    EXPECT_FALSE(sm->RenderShadow(0, &light, nullptr));
    EXPECT_TRUE(Seen().empty());
    light.spotProjection = projection;

    // A light without the world bit draws no world.
    light.cameraDistance = 0;
    light.castsShadow = 2;
    EXPECT_FALSE(sm->RenderShadow(0, &light, nullptr) && !Seen().empty());
    sm->Render();
}

// A model whose record says it has an optimised shadow mesh draws only the
// parts whose 0x800 bit matches modelsOpt; any other draw is accepted.
TEST_F(ShadowMapTest, OptimisedShadowMeshChoosesOneOfTheTwoMeshes) {
    const struct {
        bool record;
        uint32_t recordFlags, partMask;
        int modelsOpt;
        bool accepted;
    } cases[] = {
        {false, 0, RENDERPASS_SHADOWS, 1, true},
        {true, 0, RENDERPASS_SHADOWS, 1, true},
        {true, 0, RENDERPASS_SHADOWS_OPT, 0, true},
        {true, RENDERPASS_SHADOWS_OPT, RENDERPASS_SHADOWS_OPT, 1, true},
        {true, RENDERPASS_SHADOWS_OPT, RENDERPASS_STANDARD | RENDERPASS_SHADOWS, 1, false},
        {true, RENDERPASS_SHADOWS_OPT, RENDERPASS_SHADOWS_OPT, 0, false},
        {true, RENDERPASS_SHADOWS_OPT, RENDERPASS_STANDARD | RENDERPASS_SHADOWS, 0, true},
    };
    CShadowMap sm;
    for (const auto& c : cases) {
        sModelRenderRecord record;
        record.renderFlags = c.recordFlags;
        sMeshPieceDraw part;
        part.passMask = c.partMask;
        sm.modelsOpt = c.modelsOpt;
        // The record decides whether the choice applies at all. An optimised part at modelsOpt 0
        // passes when the record lacks the optimised bit and is refused when the record has it.
        g_pCurrentModelRecord = c.record ? &record : nullptr;
        g_pCurrentMeshNode = &part;
        EXPECT_EQ(sm.AcceptMaterial(), c.accepted) << c.record << " " << c.recordFlags << " " << c.partMask << " "
                                                   << c.modelsOpt;
    }
    // The record and the part live only for one round of the loop, so the globals must not keep
    // pointing at them.
    g_pCurrentModelRecord = nullptr;
    g_pCurrentMeshNode = nullptr;
}

// A map drawn while the frame has bound its surfaces itself (no target object
// current, as at the sky step) or bound a target with the main depth (as the
// light passes do) hands back exactly those surfaces: the frame's next draws
// land where they did before, not in the map's target, and keep their depth.
TEST_F(ShadowMapTest, RenderShadowHandsBackTheSurfacesThatWereBound) {
    InstallRenderPasses();
    UseRecording(320, 240);
    Restore();
    CShadowMap* sm = GetShadowMap();
    ASSERT_NE(sm, nullptr);
    CLuz light;
    light.castsShadow = 1;
    light.attenuationStart = 1;
    light.range = 100;
    light.spotView.Set(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1);
    ASSERT_EQ(MatrixPerspectiveFov(&light.spotProjection, 1.5707964f, 1, 1, 100), D3D_OK);
    GetShadowSceneDraws().world = RecordWorldDraw;
    CurrentLightPass().currentLight = &light;
    struct Restore {
        ~Restore() {
            GetShadowSceneDraws() = ShadowSceneDraws();
            CurrentLightPass() = LightPassState();
            Seen().clear();
        }
    } restore;
    // Both getters add a reference, which is dropped at once because only the addresses are
    // compared later. A device with no depth surface answers with an error, taken here as null. An
    // ASSERT that fails in here leaves just the lambda, not the test.
    const auto bound = [&](IDirect3DSurface9** colour, IDirect3DSurface9** depth) {
        ASSERT_EQ(device->GetRenderTarget(0, colour), D3D_OK);
        if (device->GetDepthStencilSurface(depth) != D3D_OK)
            *depth = nullptr;
        (*colour)->Release();
        if (*depth)
            (*depth)->Release();
    };
    CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
    ASSERT_NE(scene, nullptr);
    for (bool targetObject : {false, true}) {
        SCOPED_TRACE(targetObject ? "a target with the main depth" : "surfaces bound without a target object");
        // Deactivate after Activate leaves the surfaces bound with no target object current.
        // Remembering the current target object is then not enough to restore them; the device's
        // own surfaces count.
        scene->Activate(true);
        if (!targetObject)
            scene->Deactivate();
        IDirect3DSurface9 *colourBefore = nullptr, *depthBefore = nullptr;
        bound(&colourBefore, &depthBefore);
        ASSERT_NE(depthBefore, nullptr);
        ASSERT_TRUE(sm->IsActive());
        sm->SetShadowSettings(0);
        Seen().clear();
        EXPECT_TRUE(sm->RenderShadow(0, &light, nullptr));
        // Had nothing been drawn, the surfaces could match without any restoring, so this gives
        // the comparison below its meaning.
        EXPECT_EQ(Seen().size(), 1u) << "the map was drawn";
        sm->Render();
        IDirect3DSurface9 *colourAfter = nullptr, *depthAfter = nullptr;
        bound(&colourAfter, &depthAfter);
        EXPECT_EQ(colourAfter, colourBefore);
        EXPECT_EQ(depthAfter, depthBefore);
    }
    cache->RestoreBackBuffer();
}
