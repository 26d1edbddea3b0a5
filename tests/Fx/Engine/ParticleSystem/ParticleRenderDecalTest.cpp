// The decal renderer on the recording device: texture rectangles, the box and
// full-screen forms, the projector, the switches and the skipped degenerate
// particles, and one draw per particle through the decal shader.
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderDecal.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"

#include <cmath>

using namespace PS;

namespace {

constexpr float kDecalEps = 1e-4f;

// Sets up one renderer and one particle that make a valid floor decal. The tests change a field or
// two of these and rebuild, so a difference in the result comes from that change.
struct DecalRender : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        GetParticleVars() = ParticleVars();
        ASSERT_TRUE(ParticleSystem_Init());
        ASSERT_TRUE(ParticleSystem_InitRender());
        ASSERT_TRUE(cache->BeginScene());
        // The camera at (0, 0, -10) looking along +Z.
        M4D view, projection;
        // The view matrix is the inverse of the camera's placement: a camera at z -10 shifts the
        // world by +10, so the decal at z 20 lies 30 ahead of it.
        view.SetTranslation(V3D(0, 0, 10));
        projection.SetPerspective(1.0f, 640.0f / 480.0f, 0.1f, 1000.0f);
        SetCameraMatrices(view, projection);
        // This takes the frame's copy of the camera, so it has to follow SetCameraMatrices.
        ParticleRender_BeginFrame();
        // A floor decal ahead: projected down, the texture's up along +Z.
        r.OrientationVector = V3D(0, -1, 0);
        r.DirectionVector = V3D(0, 0, 1);
        // The box reaches this far to both sides of the particle along the projection axis, so
        // here it spans y -6 to -4.
        r.ProjectorFar = 1;
        particle.Position = V3D(0, -5, 20);
        particle.Size = 2;
        particle.Color = V4D(1, 1, 1, 1);
    }
    void TearDown() override {
        ParticleRender_EndFrame();
        // The camera and the frame's copy of it are process state: leave them as found.
        SetCameraMatrices(M4D(), M4D());
        // The matrices were reset after the frame had ended, so one more begin and end is needed
        // to carry the reset into the frame's copy.
        ParticleRender_BeginFrame();
        ParticleRender_EndFrame();
        cache->EndScene();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        GetParticleShaderVars() = ParticleShaderVars();
        RenderCoreTest::TearDown();
    }
    // Checks BuildProjector's answer against the expected one. The projector starts zeroed, so a
    // refused particle gives back defined values. Build(false) states that the particle must be
    // skipped.
    CParticleRenderDecal::Projector Build(bool expected = true) {
        CParticleRenderDecal::Projector p{};
        EXPECT_EQ(r.BuildProjector(particle, nullptr, &p), expected);
        return p;
    }
    CParticleRenderDecal r;
    CParticleStatic particle;
};

// Rows 0 to 2 of a box matrix are its axes and row 3 is its centre; the fourth element of the row
// is dropped.
V3D DecalRow(const M4D& m, int i) {
    return V3D(m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]);
}

} // namespace

TEST_F(DecalRender, TextureRectanglesAndStripFrames) {
    struct Case {
        float pivot[2], strip[2];
        int sprite;
        float uMin, vMin, uMax, vMax;
    };
    // A pivot of 0.5 leaves the rectangle at 0 to 1, and a pivot of 0 shifts it by 0.5. Strip
    // cells of 0.25 by 0.5 make 4 columns and 2 rows. Sprite 6 fits a count from 1: 5 steps on is
    // row 1, column 1, so u starts at 0.25 and v at 0.5.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0, 0}, 0, 0, 0, 1, 1},
        {{0, 0}, {0, 0}, 0, 0.5f, 0.5f, 1.5f, 1.5f},
        {{0.5f, 0.5f}, {0.25f, 0.5f}, 6, 0.25f, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        std::memcpy(r.PivotUV, c.pivot, sizeof(r.PivotUV));
        std::memcpy(r.StripSize, c.strip, sizeof(r.StripSize));
        particle.SpriteIndex = int8_t(c.sprite);
        const auto p = Build();
        EXPECT_NEAR(p.uvMin[0], c.uMin, kDecalEps);
        EXPECT_NEAR(p.uvMin[1], c.vMin, kDecalEps);
        EXPECT_NEAR(p.uvMax[0], c.uMax, kDecalEps);
        EXPECT_NEAR(p.uvMax[1], c.vMax, kDecalEps);
        EXPECT_NEAR(p.vertices[0].u, c.uMin, kDecalEps);
    }
}

TEST_F(DecalRender, BoxAxesProjectorAndForms) {
    // Rotation 0: X = D x O, D unchanged; the box: size x size x 2 far.
    auto p = Build();
    EXPECT_FALSE(p.fullScreen);
    // Eight corners and six faces of two triangles each, which makes 36 indices.
    EXPECT_EQ(p.vertexCount, 8);
    EXPECT_EQ(p.indexCount, 36);
    // (0, 0, 1) x (0, -1, 0) is (1, 0, 0), so the box's first axis is world x and its second stays
    // on world z.
    const V3D x = DecalRow(p.box, 0), d = DecalRow(p.box, 1);
    EXPECT_NEAR(x.x, 1, kDecalEps);
    EXPECT_NEAR(d.z, 1, kDecalEps);
    EXPECT_NEAR(p.size[2], 2, kDecalEps);
    // Corner 7 (+, +, +) sits at P + X + D + O·far and projects to (1, 1).
    EXPECT_NEAR(p.vertices[7].x, 1, kDecalEps);
    // From (0, -5, 20), half the size of 2 adds 1 to x and to z, and the projection axis takes 1
    // off y: (1, -6, 21).
    EXPECT_NEAR(p.vertices[7].y, -6, kDecalEps);
    EXPECT_NEAR(p.vertices[7].z, 21, kDecalEps);
    V3D corner(p.vertices[7].x, p.vertices[7].y, p.vertices[7].z), projected;
    M4DTransformPoint(&projected, corner, p.projector);
    EXPECT_NEAR(projected.x, 1, kDecalEps);
    EXPECT_NEAR(projected.y, 1, kDecalEps);
    // The particle's own scale widens the box only with particle scale on.
    particle.Scale = V2D{2, 3};
    // Size 2 times the scale (2, 3) gives 4 by 6. With ParticleScale off, the same particle falls
    // back to 2 by 2.
    p = Build();
    EXPECT_NEAR(p.size[0], 4, kDecalEps);
    EXPECT_NEAR(p.size[1], 6, kDecalEps);
    r.ParticleScale = false;
    p = Build();
    EXPECT_NEAR(p.size[0], 2, kDecalEps);
    EXPECT_NEAR(p.size[1], 2, kDecalEps);
    // A quarter turn swaps the box's in-plane axes.
    particle.Rotation = 1.5707964f;
    p = Build();
    EXPECT_NEAR(DecalRow(p.box, 0).z, 1, 1e-3f);
    EXPECT_NEAR(DecalRow(p.box, 1).x, -1, 1e-3f);
    particle.Rotation = 0;

    // The camera inside the box: the full-screen quad.
    particle.Position = V3D(0, 0, -10);
    // The particle sits on the camera and the box now reaches 20 along its axis, so the camera is
    // inside. From there the box's front faces are out of view, so a quad over the whole screen,
    // with corners at 1, takes their place.
    r.ProjectorFar = 20;
    p = Build();
    EXPECT_TRUE(p.fullScreen);
    EXPECT_EQ(p.vertexCount, 4);
    EXPECT_NEAR(p.vertices[3].x, 1, kDecalEps);
    EXPECT_NEAR(p.vertices[3].y, 1, kDecalEps);
    // Wholly behind the camera: nothing.
    particle.Position = V3D(0, 0, -50);
    // The reach goes back to 1 so that the box, 40 behind the camera, can't stretch around it and
    // count as the inside case.
    r.ProjectorFar = 1;
    Build(false);
}

// Each step breaks one thing and the next puts it right first, so a refusal has a single cause: no
// area, no side axis because the cross product is zero, or no projection axis.
TEST_F(DecalRender, DegenerateParticlesAreSkipped) {
    particle.Size = 0;
    Build(false);
    particle.Size = 2;
    r.DirectionVector = V3D(0, -2, 0); // parallel to the projection axis
    Build(false);
    r.DirectionVector = V3D(0, 0, 1);
    r.OrientationVector = V3D(0, 0, 0);
    Build(false);
}

// The settings on the renderer stay the same throughout while the switches are turned on one at a
// time, so a change in the result belongs to the switch just set.
TEST_F(DecalRender, ZBiasAndFadesActOnlyWithTheirSwitches) {
    GetParticleVars().ps_zbias = 0;
    GetParticleVars().ps_alphadistance = 0;
    GetParticleVars().ps_alphadot = 0;
    r.ZBias = 5;
    r.AlphaDistance = 1000;
    r.AlphaDot = 0.5f;
    r.OrientationVector = V3D(0, 0, 1); // along the camera's forward axis
    // The direction moves to y because the usual (0, 0, 1) would now be parallel to the projection
    // axis, and the decal would be refused.
    r.DirectionVector = V3D(0, 1, 0);
    const uint32_t full = Build().colour;
    EXPECT_EQ(full >> 24, 255u);
    EXPECT_NEAR(DecalRow(Build().box, 3).z, 20, kDecalEps);
    GetParticleVars().ps_zbias = 1;
    // The camera looks from z -10 towards +Z, so a smaller z means that the bias pulled the box
    // towards the camera.
    EXPECT_LT(DecalRow(Build().box, 3).z, 20);
    GetParticleVars().ps_zbias = 0;
    GetParticleVars().ps_alphadistance = 1;
    // The particle is about 30 from the camera, well within the fade distance of 1000, so some
    // alpha is lost.
    EXPECT_LT(Build().colour >> 24, 255u);
    GetParticleVars().ps_alphadistance = 0;
    GetParticleVars().ps_alphadot = 1;
    EXPECT_EQ(Build().colour >> 24, 0u) << "seen head-on: faded out";
}

TEST_F(DecalRender, OneDrawPerParticleThroughTheShaderAndNoneWithoutIt) {
    CParticleEmitterStatic e;
    for (int i = 0; i < 3; ++i) {
        CParticlePoint* p = static_cast<CParticlePoint*>(e.AddParticle());
        ASSERT_NE(p, nullptr);
        p->Position = V3D(float(i) * 3, -5, 20);
        p->Size = i == 1 ? 0.0f : 2.0f; // the middle one is skipped
        p->Color = V4D(1, 1, 1, 1);
    }
    r.SetShaderType(PARTICLE_SHADER_DECAL);
    CParticleShader* shader = GetParticleShader(PARTICLE_SHADER_DECAL);
    ASSERT_NE(shader, nullptr);
    // Drops the draws recorded so far, so the count below belongs to this one pass.
    Control()->ClearDraws();
    ASSERT_TRUE(r.Begin(nullptr));
    r.Render(0, e.GetParticles(), nullptr);
    r.End();
    int indexed = 0;
    for (const RecordedDraw& d : Control()->Draws())
        if (d.kind == RECORDED_DRAW_INDEXED) {
            ++indexed;
            EXPECT_EQ(d.primCount, 12u);
        }
    // Three particles were added, but the one of size 0 is refused by the projector and gets no
    // draw.
    EXPECT_EQ(indexed, 2);
    EXPECT_TRUE(shader->WasWritten(PSC_matProjector));
    EXPECT_TRUE(shader->WasWritten(PSC_TexCoord));

    GetParticleShaderVars().ps_shaders = 0;
    Control()->ClearDraws();
    // With shaders switched off Begin still succeeds, yet Render issues no indexed draw. The
    // fixture restores the switch afterwards.
    ASSERT_TRUE(r.Begin(nullptr));
    r.Render(0, e.GetParticles(), nullptr);
    r.End();
    for (const RecordedDraw& d : Control()->Draws())
        EXPECT_NE(d.kind, RECORDED_DRAW_INDEXED);
}

TEST_F(DecalRender, PropertiesAndFileAttributes) {
    EXPECT_EQ(r.GetPropertyCount(), 40);
    char name[128], type[128];
    // Properties are found by index here, so adding one ahead of these shifts the numbers 37 and
    // 25 as well as the count.
    r.GetPropertyInfo(37, name, type);
    EXPECT_STREQ(name, "Alpha");
    r.GetPropertyInfo(25, name, type);
    EXPECT_STREQ(type, "PSI::PARTICLE_ORIENTATION_TYPE");
    const float alpha = 0.25f;
    r.SetProperty("Alpha", &alpha);
    EXPECT_EQ(r.GetAlpha(), 0.25f);
    ptest::RegisterTestKinds();
    // This renderer is a new one and doesn't share the fixture's settings. The file leaves out
    // ProjectorFar and ParticleScale, so the text written back shows their defaults, and the
    // unknown orientation name ends up as the view mode.
    CParticleSystem* s = ptest::ReadSystem(
        "<ParticleSystem><ParticleBatch><ParticleRender Type=\"PARTICLE_RENDER_DECAL\" "
        "OrientationVector=\"(0,-1,0)\" Orientation=\"NOT_A_MODE\"/></ParticleBatch></ParticleSystem>");
    ASSERT_NE(s, nullptr);
    const std::string text = ptest::WriteSystem(s);
    EXPECT_NE(text.find("ProjectorFar=\"50\""), std::string::npos);
    EXPECT_NE(text.find("Orientation=\"PARTICLE_ORIENTATION_VIEW\""), std::string::npos);
    EXPECT_NE(text.find("ParticleScale=\"True\""), std::string::npos);
    delete s;
}
