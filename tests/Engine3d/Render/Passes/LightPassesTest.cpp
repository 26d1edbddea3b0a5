// The light passes, the deferred lighting's light keys and the ambient
// occlusion's tap table on the recording device.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/AmbientOcclusion.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"

#include <cmath>
#include <vector>

using namespace RT;

namespace {

struct Slice {
    CLuz* light;
    bool full;
    float mult, nearDist, farDist;
};
// RecordSlice is a plain function with no object to write into, so the list is reached through
// this function. It has to be emptied before each pass that is to be counted.
std::vector<Slice>& Slices() {
    static std::vector<Slice> s;
    return s;
}
void RecordSlice(CLuz* light, bool full, float mult, float nearDist, float farDist) {
    Slices().push_back({light, full, mult, nearDist, farDist});
}

// Stands in the volumetric effect's slot: active, drawing nothing of its own.
struct TestVolumetric : CRenderEffect {
    int GetType() override { return RENDEREFFECT_VOLUMETRICLIGHTING; }
    bool Create() override { return true; }
    bool Release() override { return true; }
    bool IsActive() override { return true; }
    bool Render() override { return true; }
    void Hook() override {}
};
// The effect table takes a factory and a condition as plain functions. This one hands over a new
// object and keeps no pointer to it.
CRenderEffect* MakeTestVolumetric() {
    return new TestVolumetric;
}
bool Always() {
    return true;
}

// One array for the whole run, so a light's number is its distance from the first element. Its
// fields keep their values from test to test until Place writes them again.
CLuz* Lights() {
    static CLuz lights[5];
    return lights;
}

// The position is stored in both the world matrix and the device light, and the two must agree.
// The camera stands at the origin in these tests, so the distance to it is the length of pos.
// Enabling the light is left to the caller.
void Place(CLuz* l, int kind, const V3D& pos, float range) {
    l->kind = kind;
    l->range = range;
    l->attenuationStart = 1;
    l->falloff = 60;
    l->world.SetIdentity();
    l->world.SetTranslation(pos);
    l->device.position = pos;
    l->cameraDistance = pos.Length();
    l->visible = 1;
    l->volumetricMult = 1;
}

struct LightPassTest : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        GetLightPassVars() = LightPassVars();
        GetLightPassSelection() = LightPassSelection();
        GetDeferredLightingVars() = DeferredLightingVars();
        GetAmbientOcclusionVars() = AmbientOcclusionVars();
        Slices().clear();
    }
    void TearDown() override {
        for (int i = 0; i < 5; ++i)
            Lights()[i].SetEnabled(3, false);
        SetVolumetricLightSetup(nullptr);
        RegisterRenderEffect(30, RenderEffectEntry{});
        CurrentLightPass() = LightPassState();
        GetLightPassVars() = LightPassVars();
        GetLightPassSelection() = LightPassSelection();
        GetDeferredLightingVars() = DeferredLightingVars();
        GetAmbientOcclusionVars() = AmbientOcclusionVars();
        RenderCoreTest::TearDown();
    }
    // A frame with the volumetric stand-in in slot 30; the camera at the
    // origin looking along +z.
    void StartFrame(uint32_t w = 640, uint32_t h = 480) {
        InstallRenderPasses();
        RegisterRenderEffect(30, RenderEffectEntry{MakeTestVolumetric, Always});
        SetVolumetricLightSetup(RecordSlice);
        UseRecording(w, h);
        Restore();
        M4D view, proj;
        // A field of view of 90 degrees, with near 1 and far 10000. The matrices go to the
        // engine's camera state as well as the device, and SetNearFar has to repeat the same two
        // distances.
        MatrixPerspectiveFov(&proj, 1.5707964f, float(w) / float(h), 1, 10000);
        SetViewMatrix(view);
        SetProjectionMatrix(proj);
        cache->SetTransform(RT_VIEW, view);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(1, 10000);
    }
    uint32_t State(uint32_t s) const { return cache->GetDeviceState(int(s)); }
};

} // namespace

TEST_F(LightPassTest, StencilKindsAndGroups) {
    UseRecording();
    // Compare 3 is equal, 6 is not equal and 7 is greater-or-equal in Direct3D 9. Kind 1 thus
    // takes pixels whose stencil is 0, and kinds 2, 3, 4 and 6 take pixels with a bit of their
    // mask set. Direct3D compares the reference with the stored value, so kind 5 takes stencil
    // values up to 2.
    const struct {
        int kind;
        bool on;
        uint32_t compare, reference, mask;
    } cases[] = {{0, false, 0, 0, 0},      {1, true, 3, 0, 0xFF}, {2, true, 6, 0, 2}, {3, true, 6, 0, 4},
                 {4, true, 6, 0, 6},       {5, true, 7, 2, 0xFF}, {6, true, 6, 0, 8}};
    for (const auto& c : cases) {
        // The enable state is first set to the opposite of what is expected, so a call that
        // changed nothing could not pass.
        cache->SetStencilEnable(!c.on);
        SetLightStencilTest(c.kind);
        EXPECT_EQ(State(D3DRS_STENCILENABLE) != 0, c.on) << c.kind;
        if (!c.on)
            continue;
        EXPECT_EQ(State(D3DRS_STENCILFUNC), c.compare) << c.kind;
        EXPECT_EQ(State(D3DRS_STENCILREF), c.reference) << c.kind;
        EXPECT_EQ(State(D3DRS_STENCILMASK), c.mask) << c.kind;
    }
    // Group bits lie one place higher in the stencil: group 1 uses mask 2, group 2 mask 4 and
    // group 4 mask 8. Group 3 is both of the first two and gets kind 4, whose mask is 6. Groups 0
    // and 8 get that kind as well.
    const int groups[][2] = {{1, 2}, {2, 3}, {4, 6}, {0, 4}, {3, 4}, {8, 4}};
    for (const auto& g : groups)
        EXPECT_EQ(LightStencilKindForGroup(g[0]), g[1]) << g[0];
}

TEST_F(LightPassTest, FadeOverTheSecondHalfOfTheAttenuationDistance) {
    CLuz l;
    l.lightAttDist = 2000;
    // With a distance of 2000 the fade starts at 1000 and grows evenly: (1500 - 1000) / 1000 =
    // 0.5. At exactly 2000 the light is still drawn with fade 1, and beyond that it is dropped.
    const struct {
        float distance;
        bool drawn;
        float fade;
    } cases[] = {{500, true, 0}, {1000, true, 0}, {1500, true, 0.5f}, {2000, true, 1}, {2001, false, 0}};
    for (const auto& c : cases) {
        l.cameraDistance = c.distance;
        // The start value of -1 lies outside the range of a fade, so it shows whether the function
        // wrote one.
        float fade = -1;
        EXPECT_EQ(ComputeLightFade(&l, &fade), c.drawn) << c.distance;
        if (c.drawn) {
            EXPECT_NEAR(fade, c.fade, 1e-5f) << c.distance;
        }
    }
    // R_LightAttDist overrides the light's own distance; 0 means no limit.
    GetLightPassVars().R_LightAttDist = 1000;
    l.cameraDistance = 1500;
    // A caller that needs just the yes or no may pass null for the fade. Here 1500 lies beyond the
    // override of 1000 although the light's own distance is 2000.
    EXPECT_FALSE(ComputeLightFade(&l, nullptr));
    GetLightPassVars().R_LightAttDist = 0;
    l.lightAttDist = 0;
    float fade = -1;
    EXPECT_TRUE(ComputeLightFade(&l, &fade));
    EXPECT_EQ(fade, 0);
}

TEST_F(LightPassTest, CornersInTheUnitCubeOrder) {
    V3D c[8];
    M4D m;
    m.SetTranslation(V3D(0, 50, 0));
    // A 90-degree spot pointing down -y: near 10, far 100.
    SpotFrustumCorners(c, m, 10, 100, 1.5707964f, false);
    // At 90 degrees the half-width equals the distance, so the near face is 10 either side at y =
    // 50 - 10 and the far face 100 either side at y = 50 - 100. Corners 0 to 3 lie on the near
    // face and 4 to 7 on the far one.
    EXPECT_NEAR(c[0].x, -10, 1e-3f);
    EXPECT_NEAR(c[0].y, 40, 1e-3f);
    EXPECT_NEAR(c[0].z, -10, 1e-3f);
    EXPECT_NEAR(c[3].x, 10, 1e-3f);
    EXPECT_NEAR(c[3].z, 10, 1e-3f);
    EXPECT_NEAR(c[7].x, 100, 1e-2f);
    EXPECT_NEAR(c[7].y, -50, 1e-3f);
    EXPECT_NEAR(c[7].z, 100, 1e-2f);
    // Orthographic: the near face is as wide as the far one.
    SpotFrustumCorners(c, m, 10, 100, 1.5707964f, true);
    EXPECT_NEAR(c[0].x, -100, 1e-2f);
    // Centre (1, 2, 3) with the same half-sizes spans 0..2, 0..4 and 0..6. The index bits choose
    // the upper side in x, y and z: corner 6 (binary 110) has y 4, while corner 3 (011) stays at z
    // 0.
    BoxCornersFromCentre(c, V3D(1, 2, 3), V3D(1, 2, 3));
    EXPECT_EQ(c[0].x, 0);
    EXPECT_EQ(c[6].y, 4);
    EXPECT_EQ(c[3].z, 0);
    EXPECT_EQ(c[5].z, 6);
}

// R_LightSphereDiv 6 encloses the sphere in a cube 1.25 times the range; a
// camera inside the cube (a point behind the near plane) draws the light over
// the whole viewport; one in front gets its rectangle. Values past the
// divisions' range are kept within 4..15.
TEST_F(LightPassTest, ScreenBoundsOfOmniLights) {
    StartFrame();
    const int vp[4] = {0, 0, 640, 480};
    CLuz l;
    Place(&l, CLuz::KIND_OMNI, V3D(0, 0, 1000), 100);
    LightScreenRect r;
    V3D c[8];
    int count = 0;
    LightDepthRange depth;
    // The result is true when the light needs the whole viewport and false when the rectangle is
    // narrower. The cube reaches 125 from the centre, so its depths run from 1000 - 125 to 1000 +
    // 125.
    EXPECT_FALSE(ComputeLightScreenBounds(&l, &r, vp, c, &count, &depth, nullptr, nullptr));
    EXPECT_EQ(count, 8);
    EXPECT_NEAR(c[7].x - 0, 125, 1e-3f);
    EXPECT_NEAR(depth.nearest, 875, 0.5f);
    EXPECT_NEAR(depth.farthest, 1125, 0.5f);
    EXPECT_GT(r.left, 0);
    EXPECT_LT(r.right, 640);
    EXPECT_LT(r.left, 320);
    EXPECT_GT(r.right, 320);

    // The cube now starts at 50 - 125 = -75, behind the camera. Such corners cannot be projected
    // to a usable rectangle, so the full viewport is given.
    Place(&l, CLuz::KIND_OMNI, V3D(0, 0, 50), 100);
    EXPECT_TRUE(ComputeLightScreenBounds(&l, &r, vp, c, &count, &depth, nullptr, nullptr));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);

    for (int div : {2, 40}) {
        GetLightPassVars().R_LightSphereDiv = div;
        EXPECT_EQ(LightSphereDivisions(), div < 4 ? 4 : 15);
    }
}

// The light pass's selections, visibility and the sky-only switch, seen
// through the volumetric step (one call per slice); a sky light slices its
// fixed range by RT_VolumetricStep.
TEST_F(LightPassTest, SelectionsAndVolumetricSlices) {
    StartFrame();
    CLuz* l = Lights();
    for (int i = 0; i < 4; ++i) {
        l[i].SetEnabled(3, true);
        Place(&l[i], CLuz::KIND_OMNI, V3D(float(i) * 10, 0, 500), 50);
    }
    l[2].visible = 0;
    ASSERT_EQ(GetActiveLightCount(), 4);
    // Draws one pass and gives the light number of each slice. The list is emptied first, and a
    // light with several slices would appear several times.
    auto drawn = [&]() {
        Slices().clear();
        RenderLightPasses();
        std::vector<int> out;
        for (const Slice& s : Slices())
            out.push_back(int(s.light - l));
        return out;
    };
    EXPECT_EQ(drawn(), (std::vector<int>{0, 1, 3})) << "the invisible light is skipped";
    // The current light is valid only during the pass. Afterwards the pointer, index and kind are
    // back at their empty values, so later code does not take the last light for a live one.
    EXPECT_EQ(CurrentLightPass().currentLight, nullptr);
    EXPECT_EQ(CurrentLightPass().lightIndex, -1);
    EXPECT_EQ(CurrentLightPass().kind, int(kLightPassNone));
    GetLightPassSelection().R_OneLight = 3;
    EXPECT_EQ(drawn(), (std::vector<int>{3}));
    // -1 means no selection. It is put back before the next switch is tried, or the two would act
    // together.
    GetLightPassSelection().R_OneLight = -1;
    GetLightPassSelection().R_SkipLight = 1;
    EXPECT_EQ(drawn(), (std::vector<int>{0, 3}));
    GetLightPassSelection().R_SkipLight = -1;

    // The sky light: a spot with the sky flag, over the whole viewport.
    l[4].SetEnabled(3, true);
    Place(&l[4], CLuz::KIND_SPOT, V3D(0, 1000, 0), 5000);
    l[4].sky = 1;
    GetLightPassVars().R_SkyLightOnly = 1;
    EXPECT_EQ(drawn(), (std::vector<int>{4}));
    EXPECT_EQ(FindSkyLight(), &l[4]);
    ASSERT_EQ(Slices().size(), 1u) << "step 0: one slice";
    EXPECT_TRUE(Slices()[0].full);
    EXPECT_EQ(Slices()[0].nearDist, 25);
    EXPECT_EQ(Slices()[0].farDist, 3000);
    // 250 / 100 is cut to two whole slices, placed at near + i * step, which gives 0 and 100. Each
    // takes an equal share of the light, hence 0.5.
    GetLightPassVars().volumetricSkyNear = 0;
    GetLightPassVars().volumetricSkyFar = 250;
    GetLightPassVars().volumetricStep = 100;
    drawn();
    ASSERT_EQ(Slices().size(), 2u);
    EXPECT_EQ(Slices()[0].farDist, 0);
    EXPECT_EQ(Slices()[1].farDist, 100);
    EXPECT_NEAR(Slices()[1].mult, 0.5f, 1e-5f);
}

TEST_F(LightPassTest, LightKeysByKindAndFeatures) {
    int built = 0;
    // Counts over the whole key range, so a combination that is added or lost changes the total
    // even if no other check names it.
    for (uint32_t k = 0; k < uint32_t(kDeferredLightKeys); ++k)
        built += DeferredLightKeyBuilt(k) ? 1 : 0;
    EXPECT_EQ(built, 513);

    CLuz omni;
    omni.kind = CLuz::KIND_OMNI;
    CLuz spot;
    spot.kind = CLuz::KIND_SPOT;
    CLuz sky;
    sky.kind = CLuz::KIND_SPOT;
    sky.sky = 1;
    sky.ambientColour.intensity = 1;
    sky.colourEnd[0] = 1; // a sky light never takes the end colour
    CLuz box;
    box.kind = CLuz::KIND_OMNI;
    box.boxLight = 1;
    box.useProjection = 1;
    box.projectionId = 7; // names no light texture: no projector
    // Shadow kind -1 is no map, 0 the single map and 1 the split maps. A plain omni light has no
    // bit of its own, so its key holds just the scattering bit, which comes from a setting that is
    // on by default.
    const struct {
        const CLuz* light;
        int shadowKind;
        uint32_t key;
    } cases[] = {
        {&omni, -1, DLK_SCATTERING},
        {&spot, 0, DLK_SPOT_LIGHT | DLK_NORMAL_SHADOWMAP | DLK_SCATTERING},
        {&sky, 1, DLK_SKY_LIGHT | DLK_SPLIT_SHADOWMAP | DLK_DIRECT_LIGHT | DLK_SCATTERING | DLK_SKY_AMBIENT},
        {&box, -1, DLK_BOX_LIGHT | DLK_SCATTERING},
    };
    for (const auto& c : cases) {
        // The key must be the expected one and also belong to a program that is built, as a light
        // whose key has no program could not be drawn.
        const uint32_t key = ComputeDeferredLightKey(c.light, false, c.shadowKind);
        EXPECT_EQ(key, c.key) << c.light->kind;
        EXPECT_TRUE(DeferredLightKeyBuilt(key)) << std::hex << key;
    }
    // A box spot loses the spot bit; self shadow without a map is dropped.
    EXPECT_EQ(NearestDeferredLightKey(DLK_BOX_LIGHT | DLK_SPOT_LIGHT), uint32_t(DLK_BOX_LIGHT));
    EXPECT_EQ(NearestDeferredLightKey(DLK_SELFSHADOW), 0u);
    // A sky light while the single map is in use (0x10 with 0x20) has no program.
    EXPECT_EQ(NearestDeferredLightKey(DLK_SKY_LIGHT | DLK_NORMAL_SHADOWMAP), 0xFFFFFFFFu);
    GetDeferredLightingVars().RT_DeferredShow = 1;
    // The debug view replaces the whole key: the spot and shadow bits that these arguments would
    // otherwise give are gone.
    EXPECT_EQ(ComputeDeferredLightKey(&spot, true, 0), uint32_t(DLK_DEBUG));
    GetDeferredLightingVars().RT_DeferredShow = 0;
    GetDeferredLightingVars().RT_DeferredScattering = 0;
    EXPECT_EQ(ComputeDeferredLightKey(&omni, false, -1), 0u);
    // A search for part of the text lets other defines stand around it, but the three must follow
    // each other directly. The last one carries the number of cascades.
    const std::string d = DeferredLightDefines(DLK_SKY_LIGHT | DLK_SPLIT_SHADOWMAP);
    EXPECT_NE(d.find("SKY_LIGHT;SPLIT_SHADOWMAP;SPLIT_SHADOWMAP_3;"), std::string::npos) << d;
}

// Twelve taps in units of a twelfth of the frame: 1/106 and 1/60 at 1280 x 720.
TEST_F(LightPassTest, OcclusionTapsAndSwitch) {
    InstallRenderPasses();
    UseRecording(1280, 720);
    Restore();
    auto* ao = static_cast<CAmbientOcclusion*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_AMBIENTOCCLUSION));
    ASSERT_NE(ao, nullptr);
    // These are the grid points at most two steps from the centre, counting along x plus y,
    // without the centre itself. The frame size is divided in whole numbers, so 1280 / 12 is cut
    // to 106.
    const int taps[12][2] = {{-2, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -2}, {0, -1},
                             {0, 1},  {0, 2},   {1, -1}, {1, 0},  {1, 1},  {2, 0}};
    for (int n = 0; n < 12; ++n) {
        EXPECT_FLOAT_EQ(ao->samples[n][0], float(taps[n][0]) / 106.0f) << n;
        EXPECT_FLOAT_EQ(ao->samples[n][1], float(taps[n][1]) / 60.0f) << n;
        EXPECT_EQ(ao->samples[n][2], 0);
    }
    GetRenderVars().RT_AmbientOcclusion = 1;
    // The occlusion reads the G-buffer, so switching it on is not enough when that is off. A
    // strength of 0 also turns it off, as it would have no effect.
    EXPECT_EQ(ao->IsActive(), GetRenderPipelineVars().RT_GBuffer != 0);
    GetAmbientOcclusionVars().RT_AmbientOcclusionValue = 0;
    EXPECT_FALSE(ao->IsActive());
}

// Each light adds into the target: one and one on the device, whatever the
// cache's own numbering of blend factors.
TEST_F(LightPassTest, DeferredLightsAddIntoTheTarget) {
    InstallRenderPasses();
    UseRecording(640, 480);
    Restore();
    CRenderEffect* lighting = g_pRenderFrame->GetEffect(23 + RENDEREFFECT_DEFERREDLIGHTING);
    ASSERT_NE(lighting, nullptr);
    // IsActive does more than answer: it sets the blend states for the lights. They are read back
    // from the device and compared with Direct3D's own constants.
    ASSERT_TRUE(lighting->IsActive());
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(D3DRS_SRCBLEND), uint32_t(D3DBLEND_ONE));
    EXPECT_EQ(State(D3DRS_DESTBLEND), uint32_t(D3DBLEND_ONE));
}
