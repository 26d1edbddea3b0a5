// The sprite renderers on the recording device: corners and texture
// rectangles, the orientation modes, rotation, sorting, fades, the colour
// word, runs and wire edges, and the light renderer's normals, tangent,
// angle fade and nearest-light step.
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleVisibility.h"

#include <cmath>

using namespace PS;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const V3D& a, const V3D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// Runs the sprite renderers on a recording device, so a test can read back the draws. The one
// particle keeps its default place unless a test moves it, and its size of 2 makes a centred quad
// reach from -1 to 1.
struct SpriteRender : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        ASSERT_TRUE(ParticleSystem_Init());
        ASSERT_TRUE(ParticleSystem_InitRender());
        ASSERT_TRUE(cache->BeginScene());
        // The camera at (0, 0, -10) looking along +Z.
        M4D view, projection;
        // The view matrix is the inverse of the camera's placement, so a translation of +10 puts
        // the camera at z = -10.
        view.SetTranslation(V3D(0, 0, 10));
        projection.SetPerspective(1.0f, 640.0f / 480.0f, 0.1f, 1000.0f);
        SetCameraMatrices(view, projection);
        // The frame takes its own copy of the camera, so this must follow SetCameraMatrices. A
        // test that changes the camera later has to end the frame and begin it again.
        ParticleRender_BeginFrame();
        particle.Size = 2;
        particle.Color = V4D(1, 1, 1, 1);
    }
    void TearDown() override {
        ParticleRender_EndFrame();
        SetCameraMatrices(M4D(), M4D()); // the camera is process state: leave it as found
        cache->EndScene();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // Builds the fixture's particle into a zeroed sprite. A failed build is recorded but does not
    // stop the test, which then goes on with whatever the sprite holds. The light flag selects the
    // light renderer's way of building, which the angle fade test relies on.
    CParticleRenderPoint::Sprite Build(CParticleRenderPoint& r, bool light = false) {
        CParticleRenderPoint::Sprite s{};
        EXPECT_TRUE(r.BuildSprite(particle, nullptr, light, &s));
        return s;
    }
    CParticleStatic particle;
};

} // namespace

TEST_F(SpriteRender, CornersAndTextureRectangles) {
    struct Case {
        const char* name;
        float pivot[2], tile[2], strip[2];
        int sprite;
        V3D c0, c3;
        float ua, va, ub, vb;
    };
    // The pivot is a share of the size measured from the top-left corner. Tiling spreads round the
    // middle of the texture: 0.5 - 2/2 = -0.5 to 0.5 + 2/2 = 1.5. Strip cells count from 1, and 0
    // means the whole texture. With cells of 0.25 by 0.5 there are four columns, so cell 6 is
    // index 5: column 1, row 1, from (0.25, 0.5) to (0.5, 1). A cell wider than the texture still
    // counts as one column, so cell 2 falls in row 1.
    const Case cases[] = {
        {"default quad", {0.5f, 0.5f}, {1, 1}, {0, 0}, 0, V3D(-1, 1, 0), V3D(1, -1, 0), 0, 0, 1, 1},
        {"pivot top-left", {0, 0}, {1, 1}, {0, 0}, 0, V3D(0, 0, 0), V3D(2, -2, 0), 0, 0, 1, 1},
        {"tiles", {0.5f, 0.5f}, {2, 2}, {0, 0}, 0, V3D(-1, 1, 0), V3D(1, -1, 0), -0.5f, -0.5f, 1.5f, 1.5f},
        {"strip cell 6", {0.5f, 0.5f}, {1, 1}, {0.25f, 0.5f}, 6, V3D(-1, 1, 0), V3D(1, -1, 0), 0.25f, 0.5f, 0.5f, 1},
        {"sprite index 0", {0.5f, 0.5f}, {1, 1}, {0.25f, 0.5f}, 0, V3D(-1, 1, 0), V3D(1, -1, 0), 0, 0, 1, 1},
        {"wide strip: one column", {0.5f, 0.5f}, {1, 1}, {2, 0.5f}, 2, V3D(-1, 1, 0), V3D(1, -1, 0), 0, 0.5f, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParticleRenderPoint r;
        ASSERT_TRUE(r.Begin(nullptr));
        std::memcpy(r.Pivot, c.pivot, sizeof(r.Pivot));
        std::memcpy(r.TileUV, c.tile, sizeof(r.TileUV));
        std::memcpy(r.StripSize, c.strip, sizeof(r.StripSize));
        particle.SpriteIndex = int8_t(c.sprite);
        const CParticleRenderPoint::Sprite s = Build(r);
        ExpectNear(s.corner[0], c.c0, "first corner");
        ExpectNear(s.corner[3], c.c3, "fourth corner");
        EXPECT_NEAR(s.u[0], c.ua, kEps);
        EXPECT_NEAR(s.v[0], c.va, kEps);
        EXPECT_NEAR(s.u[3], c.ub, kEps);
        EXPECT_NEAR(s.v[3], c.vb, kEps);
        // Corners run top-left, top-right, bottom-left, bottom-right, so the second shares its u
        // with the fourth and the third shares its v with the fourth.
        EXPECT_NEAR(s.u[1], c.ub, kEps);
        EXPECT_NEAR(s.v[2], c.vb, kEps);
    }
}

TEST_F(SpriteRender, EachOrientationModeGivesItsAxes) {
    struct Case {
        int mode;
        V3D orientation, direction;
        V3D right, up;
    };
    // The aimed and vector cases face +Z, away from the camera, so their right axis turns to -X.
    // In the fixed case right is direction x orientation: y x z = x. The physics case has no
    // vectors set and gives the same axes as the view mode.
    const Case cases[] = {
        {PARTICLE_ORIENTATION_VIEW, V3D(), V3D(), V3D(1, 0, 0), V3D(0, 1, 0)},
        {PARTICLE_ORIENTATION_AIMED, V3D(0, 0, 10), V3D(), V3D(-1, 0, 0), V3D(0, 1, 0)},
        {PARTICLE_ORIENTATION_VECTOR, V3D(0, 0, 1), V3D(), V3D(-1, 0, 0), V3D(0, 1, 0)},
        {PARTICLE_ORIENTATION_ALIGN, V3D(0, 1, 0), V3D(), V3D(1, 0, 0), V3D(0, 1, 0)},
        {PARTICLE_ORIENTATION_VECTORFIXED, V3D(0, 0, 1), V3D(0, 1, 0), V3D(1, 0, 0), V3D(0, 1, 0)},
        {PARTICLE_ORIENTATION_VECTORALIGNED, V3D(0, 0, 1), V3D(0, 1, 0), V3D(1, 0, 0), V3D(0, 1, 0)},
        {PARTICLE_ORIENTATION_PHYSICS, V3D(), V3D(), V3D(1, 0, 0), V3D(0, 1, 0)},
    };
    for (const Case& c : cases) {
        char name[kParticleOrientationNameSize];
        GetOrientationName(c.mode, name);
        SCOPED_TRACE(name);
        // The name written for a mode must parse back to that mode, so both directions are checked
        // for every row of the table.
        EXPECT_EQ(ParseOrientation(name), c.mode);
        CParticleRenderPoint r;
        r.Orientation = c.mode;
        r.OrientationVector = c.orientation;
        r.DirectionVector = c.direction;
        ASSERT_TRUE(r.Begin(nullptr));
        const CParticleRenderPoint::Sprite s = Build(r);
        ExpectNear(s.right, c.right, "right");
        ExpectNear(s.up, c.up, "up");
    }
    // Y: upright, the right axis across the camera's horizontal view line.
    M4D view, projection;
    // The camera is turned and moved because an upright, unturned one would give the same axes in
    // this mode as in the view mode.
    M4DRotationY(&view, 0.6f);
    view.SetTranslation(V3D(1, 2, 10));
    projection.SetPerspective(1.0f, 1.3f, 0.1f, 1000.0f);
    SetCameraMatrices(view, projection);
    // Restarting the frame makes it pick up the new camera. Without this the sprite would still be
    // built from the one set in SetUp.
    ParticleRender_EndFrame();
    ParticleRender_BeginFrame();
    CParticleRenderPoint r;
    r.Orientation = PARTICLE_ORIENTATION_Y;
    ASSERT_TRUE(r.Begin(nullptr));
    const CParticleRenderPoint::Sprite s = Build(r);
    ExpectNear(s.up, V3D(0, 1, 0), "Y up");
    const M4D& cam = ParticleRender_Camera().camera;
    // The camera's third row is its forward axis. Dropping y leaves the horizontal view line, and
    // a zero dot product with it shows that the right axis is square to that line.
    const V3D forward(cam.m[8], 0, cam.m[10]);
    EXPECT_NEAR(s.right.x * forward.x + s.right.z * forward.z, 0.0f, kEps);
    GetOrientationName(42, nullptr); // a null buffer is ignored
    char text[kParticleOrientationNameSize];
    // An unknown mode is named as the view mode, and unknown text parses to a default as well:
    // view for orientations, none for sorting. The point mode below is given in lower case to show
    // that parsing ignores case.
    GetOrientationName(42, text);
    EXPECT_STREQ(text, "PARTICLE_ORIENTATION_VIEW");
    EXPECT_EQ(ParseOrientation("nonsense"), PARTICLE_ORIENTATION_VIEW);
    EXPECT_EQ(ParsePointMode("particle_pointmode_triangle"), PARTICLE_POINTMODE_TRIANGLE);
    EXPECT_EQ(ParseSortMode("PARTICLE_SORT_Q"), PARTICLE_SORT_NONE);
    EXPECT_FALSE(CanDefer(PSI::PARTICLE_PASS_BLOBS));
    EXPECT_TRUE(CanDefer(PSI::PARTICLE_PASS_MODELS));
}

// Unrotated, the top edge is (2, 0, 0) and the left edge, taken from bottom to top, is (0, 2, 0).
// After the quarter turn they are (0, 2, 0) and (-2, 0, 0).
TEST_F(SpriteRender, RotationByAQuarterTurnSwapsTheAxes) {
    CParticleRenderPoint r;
    ASSERT_TRUE(r.Begin(nullptr));
    particle.Rotation = 1.5707964f;
    const CParticleRenderPoint::Sprite s = Build(r);
    // R' = U: the top edge runs up; U' = -R: the left edge runs right to left.
    const V3D top = s.corner[1] - s.corner[0];
    const V3D left = s.corner[0] - s.corner[2];
    EXPECT_NEAR(top.y, 2.0f, 1e-3f);
    EXPECT_NEAR(top.x, 0.0f, 1e-3f);
    EXPECT_NEAR(left.x, -2.0f, 1e-3f);
}

TEST_F(SpriteRender, FadesByDistanceAndAngle) {
    CParticleRenderPoint r;
    ASSERT_TRUE(r.Begin(nullptr));
    // The fade is the distance to the camera over AlphaDistance: 5 / 10 = 0.5, and 10 / 10 = 1.
    // Setting ps_alphadistance to 0 switches it off, so the same 5 units then give full alpha.
    r.AlphaDistance = 10;
    particle.Position = V3D(0, 0, -5); // 5 units from the camera
    EXPECT_NEAR(Build(r).alpha, 0.5f, kEps);
    particle.Position = V3D(0, 0, 0); // 10 units
    EXPECT_NEAR(Build(r).alpha, 1.0f, kEps);
    GetParticleVars().ps_alphadistance = 0;
    particle.Position = V3D(0, 0, -5);
    EXPECT_NEAR(Build(r).alpha, 1.0f, kEps);

    // A face seen edge-on fades with the point renderer's angle test.
    r.AlphaDistance = 0;
    // The distance fade is put to 0 first so that only the angle counts. Up is y and right is -z,
    // so the face normal U x R is -x, its dot product with the view line is 0, and the sprite
    // vanishes.
    r.AlphaDot = 0.5f;
    r.Orientation = PARTICLE_ORIENTATION_VECTORFIXED;
    r.DirectionVector = V3D(0, 1, 0);
    r.OrientationVector = V3D(1, 0, 0); // R = y × x = -z: the face normal lies across the view
    EXPECT_NEAR(Build(r).alpha, 0.0f, kEps);
}

TEST_F(SpriteRender, ColourWordAndFakeLightBytes) {
    CParticleRenderPoint r;
    ASSERT_TRUE(r.Begin(nullptr));
    particle.Color = V4D(1, 0, 0, 1);
    CParticleRenderPoint::Sprite s = Build(r);
    // The sprite's own fade is overwritten so the expected word does not depend on distance. It
    // multiplies the particle's alpha: 0.5 x 255 = 127.5, cut to 0x7F.
    s.alpha = 0.5f;
    // The colour scale is set through a free function and not on the renderer, so the test fixes
    // it at 1 instead of relying on what was left there.
    ParticleRender_SetColorScale(1.0f);
    EXPECT_EQ(r.SpriteColour(particle, s), 0x7FFF0000u);
    r.SetShaderType(PARTICLE_SHADER_FAKELIGHT);
    // Rotation 0: sine 0 -> red 128, cosine 1 -> green 255; alpha and blue stay.
    EXPECT_EQ(r.SpriteColour(particle, s), 0x7F80FF00u);
}

TEST_F(SpriteRender, SortZOrdersNearestFirstAndKeepsTies) {
    CParticleEmitterStatic e;
    // With the camera at z = -10 these are 15, 5, 15, 30 and 1 units away, which gives the order
    // -9, -5, 5, 5, 20.
    const float zs[] = {5, -5, 5, 20, -9};
    for (float z : zs) {
        CParticle* p = e.AddParticle();
        ASSERT_NE(p, nullptr);
        static_cast<CParticlePoint*>(p)->Position = V3D(0, 0, z);
    }
    CParticleRenderPoint r;
    PtrList out(true);
    r.SortParticles(e.GetParticles(), out, nullptr);
    std::vector<float> order;
    for (PtrList::Node* n = out.First(); n; n = n->next)
        order.push_back(static_cast<CParticlePoint*>(static_cast<CParticle*>(n->value))->Position.z);
    EXPECT_EQ(order, (std::vector<float>{-9, -5, 5, 5, 20}));
    // All at one distance: the input order.
    std::vector<CParticle*> input;
    // Two equal z values cannot show which particle came first, so the tie rule is tested by
    // pointer, with all five at the same place.
    for (PtrList::Node* n = e.GetParticles().First(); n; n = n->next) {
        static_cast<CParticlePoint*>(static_cast<CParticle*>(n->value))->Position = V3D(0, 3, 0);
        input.push_back(static_cast<CParticle*>(n->value));
    }
    // The list still holds the first result here. The comparison below passes only if sorting
    // replaces what is in it and does not add to it.
    r.SortParticles(e.GetParticles(), out, nullptr);
    std::vector<CParticle*> same;
    for (PtrList::Node* n = out.First(); n; n = n->next)
        same.push_back(static_cast<CParticle*>(n->value));
    EXPECT_EQ(same, input);
    out.Clear();
}

TEST_F(SpriteRender, RunsWireEdgesAndTheOverflowRule) {
    CParticleEmitterStatic e;
    // 12000 quads are 24000 triangles, more than one run takes. A run stops at 21844 triangles,
    // which is 10922 quads or 65532 indices; one more quad would pass 65535. With ps_flush on, the
    // other 1078 quads go out as a second run of 2156 triangles. With it off they are dropped.
    for (int i = 0; i < 12000; ++i) {
        CParticle* p = e.AddParticle();
        ASSERT_NE(p, nullptr);
        static_cast<CParticlePoint*>(p)->Size = 1;
    }
    // Keeps just the indexed draws, in the order they were made, and gives the primitive count of
    // each.
    auto indexedPrims = [this] {
        std::vector<uint32_t> prims;
        for (const RecordedDraw& d : Control()->Draws())
            if (d.kind == RECORDED_DRAW_INDEXED)
                prims.push_back(d.primCount);
        return prims;
    };
    for (int flush : {0, 1}) {
        SCOPED_TRACE(flush);
        GetParticleVars().ps_flush = flush;
        // Each pass starts a new frame and an empty draw record, so the runs of the pass before it
        // are not counted again.
        ParticleRender_EndFrame();
        ParticleRender_BeginFrame();
        Control()->ClearDraws();
        CParticleRenderPoint r;
        ASSERT_TRUE(r.Begin(nullptr));
        r.Render(0, e.GetParticles(), nullptr);
        r.End();
        if (flush)
            EXPECT_EQ(indexedPrims(), (std::vector<uint32_t>{21844, 2156}));
        else
            EXPECT_EQ(indexedPrims(), (std::vector<uint32_t>{21844}));
    }
    // Wire: each quad as four lines, each triangle as three.
    GetParticleVars().ps_flush = 0;
    GetParticleVars().ps_drawwire = 1;
    // Two sprites fit in one run, so the wire counts come from a single draw: 2 x 4 = 8 lines for
    // quads and 2 x 3 = 6 for triangles.
    while (e.GetParticles().Count() > 2)
        e.DeleteParticle(static_cast<CParticle*>(e.GetParticles().First()->value));
    for (int mode : {PARTICLE_POINTMODE_QUAD, PARTICLE_POINTMODE_TRIANGLE}) {
        ParticleRender_EndFrame();
        ParticleRender_BeginFrame();
        Control()->ClearDraws();
        CParticleRenderPoint r;
        r.PointMode = mode;
        ASSERT_TRUE(r.Begin(nullptr));
        r.Render(0, e.GetParticles(), nullptr);
        r.End();
        ASSERT_EQ(indexedPrims().size(), 1u);
        EXPECT_EQ(indexedPrims()[0], mode == PARTICLE_POINTMODE_QUAD ? 8u : 6u);
        EXPECT_EQ(Control()->Draws().back().type, D3DPT_LINELIST);
    }
}

TEST_F(SpriteRender, LightNormalsTangentAndAngleFade) {
    CParticleRenderLight r;
    ASSERT_TRUE(r.Begin(nullptr));
    CParticleRenderPoint::Sprite s = Build(r, true);
    V3D n[4], tangent;
    r.LightFrame(s, V3D(0, 0, 0), n, &tangent);
    ExpectNear(tangent, V3D(1, 0, 0), "tangent: the camera's right axis");
    const V3D face(0, 0, -1); // U x R, toward the camera
    // Each corner normal is the face normal and the unit diagonal to that corner, both scaled by
    // 0.7071. The diagonal's parts are 0.7071 too, so x and y come to 0.5, and 0.25 + 0.25 + 0.5 =
    // 1 keeps the length at one.
    const float h = 0.5f, q = 0.70710677f;
    ExpectNear(n[0], V3D(-h, h, -q), "top-left");
    ExpectNear(n[1], V3D(h, h, -q), "top-right");
    ExpectNear(n[2], V3D(-h, -h, -q), "bottom-left");
    ExpectNear(n[3], V3D(h, -h, -q), "bottom-right");
    for (const V3D& v : n)
        EXPECT_NEAR(v.x * face.x + v.y * face.y + v.z * face.z, q, kEps) << "45 degrees off the face";

    // Volume normals: a particle at the centre keeps its normals.
    r.VolumeNormal = true;
    V3D same[4];
    // The outward direction has no length here, so the bend must leave the normals alone and not
    // divide by zero.
    r.LightFrame(s, s.position, same, &tangent);
    for (int k = 0; k < 4; ++k)
        ExpectNear(same[k], n[k], "at the centre");
    // Away from the centre they bend toward the outward direction.
    r.LightFrame(s, V3D(-10, 0, 0), same, &tangent);
    EXPECT_GT(same[0].x, n[0].x);

    // The light's angle fade: the orientation vector along the view fades out.
    r.AlphaDot = 0.5f;
    struct Fade {
        V3D orientation;
        float alpha;
    };
    // The vectors are of unit length and their z is the cosine to the view line. The results fit
    // (1 - z) / 0.5 held at 1: 0.75 gives 0.5, while 0.5 and 0 give full alpha. This runs against
    // the point renderer's test above, which fades at a cosine of 0.
    for (const Fade& f : {Fade{V3D(0, 0, 1), 0.0f}, Fade{V3D(0, 0.6614378f, 0.75f), 0.5f},
                          Fade{V3D(0, 0.8660254f, 0.5f), 1.0f}, Fade{V3D(0, 1, 0), 1.0f}}) {
        r.OrientationVector = f.orientation;
        EXPECT_NEAR(Build(r, true).alpha, f.alpha, 1e-3f) << f.orientation.z;
    }
}

// Takes a whole system through a frame: the update records one command for each renderer, in the
// order they were added, and the pass then replays them as draws. The system owns the batch,
// renderers and emitter given to it, so deleting it is the only clean-up.
TEST_F(SpriteRender, RecordedLightRunsCarryTheCentreForTheirReplay) {
    ptest::RegisterTestKinds();
    CParticleSystem* system = new CParticleSystem;
    CParticleBatch* batch = system->AddBatch();
    CParticleRenderLight* light = new CParticleRenderLight;
    light->SetPass(PSI::PARTICLE_PASS_MODELS);
    light->SetShaderType(PARTICLE_SHADER_LIGHT);
    batch->AddRender(light);
    CParticleRenderPoint* point = new CParticleRenderPoint;
    point->SetPass(PSI::PARTICLE_PASS_MODELS);
    batch->AddRender(point);
    CParticleEmitterStatic* e = new CParticleEmitterStatic;
    batch->AddEmitter(e);
    CParticle* p = e->AddParticle();
    ASSERT_NE(p, nullptr);
    static_cast<CParticlePoint*>(p)->Size = 1;
    system->AddInstance();
    system->CountPassRenderers();
    ParticleSystem_Register(system);
    // SetUp left a frame open. It is ended here because ParticleSystem_BeginFrame starts the one
    // this test records into.
    ParticleRender_EndFrame();
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    // The commands are read only after the worker has finished, since until then the list may
    // still be changing.
    ParticleSystem_WaitWorker();
    ASSERT_EQ(ParticleRender_CommandCount(), 2);
    const ParticleCommand& lit = ParticleRender_CommandAt(0);
    EXPECT_EQ(lit.renderer, light);
    EXPECT_EQ(lit.fvf, kParticleLightVertexFVF);
    EXPECT_EQ(lit.stride, 48u);
    // The lighting shader may be unavailable on this device. The command then carries no light
    // point, so the expectation follows what the lookup returns.
    const bool hasVariant = GetParticleShader(PARTICLE_SHADER_LIGHT) != nullptr;
    EXPECT_EQ(lit.hasLightPoint, hasVariant);
    if (hasVariant)
        ExpectNear(lit.lightPoint, ParticleLastTestedCentre(), "the tested centre");
    // The point renderer's run takes no light step.
    EXPECT_FALSE(ParticleRender_CommandAt(1).hasLightPoint);
    Control()->ClearDraws();
    ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
    EXPECT_EQ(Control()->Draws().size(), 2u);
    ParticleSystem_EndFrame();
    // Unregistering comes before the delete, so the list of registered systems is not left with a
    // pointer to freed memory.
    ParticleSystem_Unregister(system);
    delete system;
    // Opens a frame again so that the ParticleRender_EndFrame in TearDown has one to close.
    ParticleRender_BeginFrame();
}
