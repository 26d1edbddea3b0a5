// The connected renderers on the recording device: beam strips (segment
// rectangles, trimming, space mapping, the edge-on fade), fans (hub, texture
// coordinates, the wire loop) and point trails (ribbons, widths, rectangles,
// the overflow rule), and the lighting, blobs and reduction renderers.
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFrame.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderStrip.h"

#include <cmath>
#include <vector>

using namespace PS;

namespace {

// Checks the vertices, indices and draws that renderers produce when they join the particles of a
// list, along with the state and XML handling of some related renderers. Tests add particles, then
// either call Build to inspect raw geometry or RenderOnce to see what reaches the recording
// device. The list order decides which particles are joined, and the time is passed in as a
// number, so results are repeatable. Particle switches and the camera are global and are reset by
// the fixture. This tolerance absorbs float rounding.
constexpr float kStripEps = 1e-4f;

void ExpectAt(const ParticleVertex& v, const V3D& p, const char* what) {
    EXPECT_NEAR(v.x, p.x, kStripEps) << what;
    EXPECT_NEAR(v.y, p.y, kStripEps) << what;
    EXPECT_NEAR(v.z, p.z, kStripEps) << what;
}

// The parameter t is compared with the vertex's v coordinate.
void ExpectUV(const ParticleVertex& v, float u, float t, const char* what) {
    EXPECT_NEAR(v.u, u, kStripEps) << what;
    EXPECT_NEAR(v.v, t, kStripEps) << what;
}

// The alpha of c is ignored; the caller passes the alpha it expects, so a faded vertex can be
// checked against the particle's own red, green and blue.
uint32_t Colour(const V4D& c, float alpha) {
    const float rgb[3] = {c.x, c.y, c.z};
    return PackParticleColor(rgb, alpha);
}

// Owns the particles of one test through made and gives it a begun scene and particle frame. The
// list may be cleared or reordered without affecting who frees the particles.
struct StripRender : RenderCoreTest {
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
        view.SetTranslation(V3D(0, 0, 10));
        projection.SetPerspective(1.0f, 640.0f / 480.0f, 0.1f, 1000.0f);
        // The matrices have to be in place before the particle frame begins, because the frame
        // keeps its own copy and the beam's facing is worked out from the camera.
        SetCameraMatrices(view, projection);
        ParticleRender_BeginFrame();
    }
    void TearDown() override {
        list.Clear();
        for (CParticle* p : made)
            DeleteHeapParticle(p);
        ParticleRender_EndFrame();
        // The camera and the frame's copy of it are process state: leave them as found.
        SetCameraMatrices(M4D(), M4D());
        ParticleRender_BeginFrame();
        ParticleRender_EndFrame();
        cache->EndScene();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // The default size 2 gives strips a half width of 1, which makes the expected edges easy to
    // read. The returned pointer stays valid until TearDown.
    CParticleDynamic* Add(const V3D& at, float size = 2, const V4D& colour = V4D(1, 0.5f, 0.25f, 1)) {
        CParticleDynamic* p = static_cast<CParticleDynamic*>(CreateHeapParticle(PARTICLE_DYNAMIC));
        made.push_back(p);
        p->Position = at;
        p->Size = size;
        p->Color = colour;
        list.Append(p);
        return p;
    }
    // The indexed draws since the last clear: (primitive type, count).
    std::vector<std::pair<int, uint32_t>> Draws() {
        std::vector<std::pair<int, uint32_t>> out;
        for (const RecordedDraw& d : Control()->Draws())
            if (d.kind == RECORDED_DRAW_INDEXED)
                out.emplace_back(int(d.type), d.primCount);
        return out;
    }
    // The record is cleared first, so Draws covers this pass alone. If Begin fails, only the
    // helper returns, and the test carries on with an empty record.
    template <class R> void RenderOnce(R& r) {
        Control()->ClearDraws();
        ASSERT_TRUE(r.Begin(nullptr));
        r.Render(0, list, nullptr);
        r.End();
    }
    PtrList list;
    std::vector<CParticle*> made;
    // Build is given no sizes. The vertex array holds 1024 quads and the index array 1365, so
    // larger lists must go through Render instead.
    ParticleVertex v[4096];
    uint16_t idx[8192];
};

} // namespace

TEST_F(StripRender, FactoryMakesEveryBuiltRendererByNumberAndName) {
    for (int type : {PARTICLE_RENDER_POINT, PARTICLE_RENDER_BEAM, PARTICLE_RENDER_FAN, PARTICLE_RENDER_POINTTRAIL,
                     PARTICLE_RENDER_MODEL, PARTICLE_RENDER_LIGHT, PARTICLE_RENDER_DECAL, PARTICLE_RENDER_LIGHTING,
                     PARTICLE_RENDER_BLOBS, PARTICLE_RENDER_REDUCTION}) {
        CParticleRender* r = CreateParticleRender(type);
        ASSERT_NE(r, nullptr) << type;
        EXPECT_EQ(r->GetType(), type);
        // The renderer's own name must parse back to the number it was created from, because files
        // refer to renderers by name.
        EXPECT_EQ(ParseParticleRenderType(r->GetTypeName()), type);
        CParticleRender* copy = r->Clone();
        ASSERT_NE(copy, nullptr) << type;
        EXPECT_EQ(copy->GetType(), type);
        delete copy;
        delete r;
    }
}

TEST_F(StripRender, BeamSegmentsTakeHeadBodyAndTailRectangles) {
    CParticleRenderBeam r;
    const float head[4] = {0.1f, 0.2f, 0.3f, 0.4f}, body[4] = {0.5f, 0.5f, 0.6f, 0.6f},
                tail[4] = {0.7f, 0.8f, 0.9f, 1.0f};
    // Each array holds minimum u, v and then maximum u, v; 8 bytes are the two floats of one
    // corner.
    std::memcpy(r.HeadUVMin, head, 8), std::memcpy(r.HeadUVMax, head + 2, 8);
    std::memcpy(r.BodyUVMin, body, 8), std::memcpy(r.BodyUVMax, body + 2, 8);
    std::memcpy(r.TailUVMin, tail, 8), std::memcpy(r.TailUVMax, tail + 2, 8);

    Add(V3D(0, 0, 0));
    // Build returns the number of segments, which is one less than the number of particles joined.
    EXPECT_EQ(r.Build(list, nullptr, 0, false, v, idx), 0) << "one particle draws nothing";
    RenderOnce(r);
    EXPECT_TRUE(Draws().empty());

    // Two particles: one quad, the head rectangle wins over the tail one.
    Add(V3D(2, 0, 0));
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 1);
    // Camera-facing side: normalise((A - E) x (B - E)) = +Y here.
    ExpectAt(v[0], V3D(0, -1, 0), "start-left");
    ExpectAt(v[1], V3D(0, 1, 0), "start-right");
    ExpectAt(v[2], V3D(2, -1, 0), "end-left");
    ExpectAt(v[3], V3D(2, 1, 0), "end-right");
    ExpectUV(v[0], 0.1f, 0.2f, "head min");
    // The u coordinate runs across the beam and v along it: start-right has the maximum u with the
    // minimum v, and end-left the reverse.
    ExpectUV(v[1], 0.3f, 0.2f, "head");
    ExpectUV(v[2], 0.1f, 0.4f, "head");
    ExpectUV(v[3], 0.3f, 0.4f, "head max");
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{0, 1, 3, 3, 2, 0}));
    RenderOnce(r);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLELIST, 2}}));

    // Four: head, body, tail; each segment starts on the previous one's end.
    Add(V3D(4, 0, 0), 4);
    Add(V3D(6, 0, 0));
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 3);
    ExpectUV(v[4], 0.5f, 0.5f, "body");
    ExpectUV(v[8], 0.7f, 0.8f, "tail");
    // Segment k owns vertices 4k to 4k + 3. Its start must match the previous end, 4k - 2 and 4k -
    // 1, or gaps would show where the width or direction changes.
    for (int k = 1; k < 3; ++k) {
        ExpectAt(v[4 * k], V3D(v[4 * k - 2].x, v[4 * k - 2].y, v[4 * k - 2].z), "shared left");
        ExpectAt(v[4 * k + 1], V3D(v[4 * k - 1].x, v[4 * k - 1].y, v[4 * k - 1].z), "shared right");
    }
    // The third particle has size 4, so its edges lie at y -2 and 2. Vertices 6 and 7 are the end
    // of the second segment, which stops at that particle.
    EXPECT_NEAR(v[7].y - v[6].y, 4.0f, kStripEps) << "width = size x scale at the third particle";
    // Each quad takes 6 indices, so index 12 opens the third quad, whose first vertex is 2 x 4 =
    // 8.
    EXPECT_EQ(idx[12], 8);

    // Reverse walks from the last particle.
    r.SetProperty("Reverse", "\1");
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 3);
    EXPECT_NEAR(v[0].x, 6.0f, kStripEps);
}

TEST_F(StripRender, BeamMinSegmentTrimsTheRunAway) {
    CParticleRenderBeam r;
    // The particles at x 0, 1 and 2 are all closer to the first one than 5, so none of them ends a
    // segment.
    r.MinSegment = 5;
    for (int i = 0; i < 3; ++i)
        Add(V3D(float(i), 0, 0));
    EXPECT_EQ(r.Build(list, nullptr, 0, false, v, idx), 0);
    RenderOnce(r);
    EXPECT_TRUE(Draws().empty()) << "trimmed to nothing: no draw";
    // A particle far enough joins the strip, the near ones are skipped.
    Add(V3D(8, 0, 0));
    // The strip runs from the first particle straight to the one at x 8, a distance of 8. The
    // skipped ones leave no vertices.
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 1);
    EXPECT_NEAR(v[0].x, 0.0f, kStripEps);
    EXPECT_NEAR(v[2].x, 8.0f, kStripEps);
    RenderOnce(r);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLELIST, 2}}));
}

TEST_F(StripRender, BeamSpaceMappingRepeatsScrollsAndStepsThroughStrips) {
    CParticleRenderBeam r;
    // A length above 0 switches to mapping by distance, and the axes change roles: u now follows
    // the beam and v crosses it, unlike the rectangles of the segment test.
    r.SpaceMapULength = 2;
    Add(V3D(0, 0, 0));
    Add(V3D(2, 0, 0));
    Add(V3D(5, 0, 0));
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 2);
    // Length 5 over 2 per repeat: u runs 0 -> 1 -> 2.5, continuous.
    ExpectUV(v[0], 0, 0, "start-left");
    ExpectUV(v[1], 0, 1, "start-right");
    ExpectUV(v[2], 1, 0, "end-left");
    ExpectUV(v[3], 1, 1, "end-right");
    ExpectUV(v[4], 1, 0, "second start");
    ExpectUV(v[7], 2.5f, 1, "second end");

    // The scroll: 0.25 repeats a second, 1.5 s in -> 0.375.
    r.SpaceMapUDisplaceSpeed = 0.25f;
    // The third argument is the time in milliseconds: 1500 ms x 0.25 a second = 0.375. The same
    // shift is added at both ends, so 2.5 becomes 2.875.
    ASSERT_EQ(r.Build(list, nullptr, 1500, false, v, idx), 2);
    EXPECT_NEAR(v[0].u, 0.375f, kStripEps);
    EXPECT_NEAR(v[7].u, 2.875f, kStripEps);

    // Four strips of 0.25 s: one pass through the bands a second.
    r.SpaceMapVStripCount = 4;
    r.SpaceMapVStripTime = 0.25f;
    struct Step {
        uint32_t ms;
        float vMin;
    };
    // The band is the number of whole 0.25 s steps, wrapped at 4: 260 ms gives 1, 600 ms gives 2,
    // 999 ms gives 3, and 1000 ms gives 4, which wraps to 0. Each band is 1 / 4 = 0.25 high.
    for (const Step& s : {Step{0, 0}, Step{260, 0.25f}, Step{600, 0.5f}, Step{999, 0.75f}, Step{1000, 0}}) {
        ASSERT_EQ(r.Build(list, nullptr, s.ms, false, v, idx), 2);
        EXPECT_NEAR(v[0].v, s.vMin, kStripEps) << s.ms;
        EXPECT_NEAR(v[1].v, s.vMin + 0.25f, kStripEps) << s.ms;
    }
    // A strip time of 0 keeps the first band.
    r.SpaceMapVStripTime = 0;
    ASSERT_EQ(r.Build(list, nullptr, 600, false, v, idx), 2);
    EXPECT_NEAR(v[0].v, 0.0f, kStripEps);
    EXPECT_NEAR(v[1].v, 0.25f, kStripEps);
}

TEST_F(StripRender, BeamAlphaDotFadesAnEdgeOnBeam) {
    CParticleRenderBeam r;
    r.OrientationFromParticle = true;
    r.AlphaDot = 0.5f;
    const V4D c(1, 1, 1, 0.8f);
    for (int i = 0; i < 3; ++i)
        Add(V3D(2.0f * float(i), 0, 0), 2, c)->Orientation = V3D(0, 0, 1); // its face edge-on to the camera
    // Switch off: the particles' own alpha.
    GetParticleVars().ps_alphadot = 0;
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i].colour, Colour(c, 0.8f)) << i;
    // On: every vertex but the first segment's start ones goes to 0.
    GetParticleVars().ps_alphadot = 1;
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 2);
    EXPECT_EQ(v[0].colour, Colour(c, 0.8f));
    EXPECT_EQ(v[1].colour, Colour(c, 0.8f));
    // Vertices 4 and 5 fade as well, because the second segment starts on the faded end of the
    // first. Only the first segment's start has no earlier end to take over.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(v[i].colour, Colour(c, 0.0f)) << i;
    // An alpha dot of 0 is off.
    r.AlphaDot = 0;
    ASSERT_EQ(r.Build(list, nullptr, 0, false, v, idx), 2);
    EXPECT_EQ(v[7].colour, Colour(c, 0.8f));
}

TEST_F(StripRender, BeamPropertiesXmlAndClone) {
    CParticleRenderBeam r;
    // The count and the indices below pin the property order. A property inserted before HeadUVMin
    // would move both 27 and 38.
    EXPECT_EQ(r.GetPropertyCount(), 40);
    char name[128], type[128];
    r.GetPropertyInfo(38, name, type);
    EXPECT_STREQ(name, "SpaceMapVStripCount");
    EXPECT_STREQ(type, "int");
    r.GetPropertyInfo(27, name, type);
    EXPECT_STREQ(name, "HeadUVMin");
    EXPECT_STREQ(type, "V2D");
    // SetProperty takes an untyped pointer, so the data must match the property's type: two floats
    // for a V2D, a 32-bit integer for an int and one byte for a bool.
    const float uv[2] = {0.25f, 0.75f};
    r.SetProperty("TailUVMax", uv);
    const int32_t strips = 3;
    r.SetProperty("SpaceMapVStripCount", &strips);
    r.SetProperty("RotationFromParticle", "\1");
    r.Scale = 2.5f;
    // The clone must carry values set through properties as well as those set directly on the
    // member, such as Scale.
    CParticleRender* copy = r.Clone();
    CParticleRenderBeam* b = dynamic_cast<CParticleRenderBeam*>(copy);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TailUVMax[1], 0.75f);
    EXPECT_EQ(b->SpaceMapVStripCount, 3);
    EXPECT_TRUE(b->RotationFromParticle);
    EXPECT_EQ(b->Scale, 2.5f);
    delete copy;

    // The test kinds are registered before any system is read. The unknown attribute Bogus must
    // not make the read fail, and the values after the round trip are looked up in the written
    // text.
    ptest::RegisterTestKinds();
    CParticleSystem* s = ptest::ReadSystem(
        "<ParticleSystem><ParticleBatch><ParticleRender Type=\"PARTICLE_RENDER_BEAM\" MinSegment=\"0.5\" "
        "SpaceMapVStripCount=\"4\" HeadUVMin=\"(0.5,0.5)\" Bogus=\"1\"/></ParticleBatch></ParticleSystem>");
    ASSERT_NE(s, nullptr);
    const std::string text = ptest::WriteSystem(s);
    EXPECT_NE(text.find("Type=\"PARTICLE_RENDER_BEAM\""), std::string::npos);
    EXPECT_NE(text.find("MinSegment=\"0.5\""), std::string::npos);
    EXPECT_NE(text.find("Scale=\"1\""), std::string::npos) << "absent scale reads as 1";
    EXPECT_NE(text.find("SpaceMapVStripCount=\"4\""), std::string::npos);
    delete s;
}

TEST_F(StripRender, FanHubTextureCoordinatesAndWireLoop) {
    CParticleRenderFan r;
    // The fan takes a particle's Scale as its texture coordinate, so (1, 0) becomes u 1 and v 0
    // and does not change any size.
    Add(V3D(0, 0, 0))->Scale = V2D{1, 0};
    Add(V3D(1, 0, 0));
    RenderOnce(r);
    EXPECT_TRUE(Draws().empty()) << "two particles draw nothing";
    Add(V3D(0, 1, 0), 2, V4D(0, 1, 0, 0.5f));
    RenderOnce(r);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLEFAN, 1}}));
    // For a fan, Build returns the number of vertices, not segments: three particles give 3
    // vertices but 1 triangle. The indices are a plain 0, 1, 2, as the triangle fan primitive
    // shares its first vertex itself.
    ASSERT_EQ(r.Build(list, nullptr, false, v, idx), 3);
    ExpectUV(v[0], 1, 0, "scale as texture coordinates");
    ExpectAt(v[0], V3D(0, 0, 0), "hub");
    EXPECT_EQ(v[2].colour, Colour(V4D(0, 1, 0, 0.5f), 0.5f));
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 3), (std::vector<uint16_t>{0, 1, 2}));
    // Reverse: the last particle is the hub.
    r.SetProperty("Reverse", "\1");
    ASSERT_EQ(r.Build(list, nullptr, false, v, idx), 3);
    ExpectAt(v[0], V3D(0, 1, 0), "reversed hub");
    // Wire with four: the closed outline.
    r.SetProperty("Reverse", "\0");
    Add(V3D(-1, 0, 0));
    ASSERT_EQ(r.Build(list, nullptr, true, v, idx), 4);
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 8), (std::vector<uint16_t>{0, 1, 1, 2, 2, 3, 3, 0}));
    // Build is told directly whether to make lines, while Render decides by this switch. Four
    // particles then give 4 lines, the last from 3 back to 0.
    GetParticleVars().ps_drawwire = 1;
    RenderOnce(r);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_LINELIST, 4}}));
}

TEST_F(StripRender, TrailRibbonsSharedEdgesWidthsAndRectangles) {
    CParticleRenderPointTrail r;
    // The two scales multiply the particle's size: 2 x 1 gives a width of 2 at the head and 2 x
    // 0.5 a width of 1 at the tail.
    r.HeadScale = 1;
    r.TailScale = 0.5f;
    const float head[4] = {0, 0, 0.5f, 0.5f}, tail[4] = {0.5f, 0.5f, 1, 1};
    std::memcpy(r.HeadUVMin, head, 8), std::memcpy(r.HeadUVMax, head + 2, 8);
    std::memcpy(r.TailUVMin, tail, 8), std::memcpy(r.TailUVMax, tail + 2, 8);

    CParticleDynamic* p = Add(V3D(0, 0, 0));
    // This particle stays in the list for the rest of the test, so the segment counts below also
    // show that it adds nothing.
    Add(V3D(5, 5, 0)); // no trail record: skipped
    RenderOnce(r);
    EXPECT_TRUE(Draws().empty()) << "no trail points: nothing reserved or drawn";
    p->SetTrailInfo(true);
    ASSERT_NE(p->TrailInfo, nullptr);
    RenderOnce(r);
    EXPECT_TRUE(Draws().empty()) << "a count of 0 adds nothing";

    // Points newest first: (2,0,0), then (4,0,0).
    p->TrailInfo->count = 2;
    p->TrailInfo->points[0] = V3D(2, 0, 0);
    p->TrailInfo->points[1] = V3D(4, 0, 0);
    // There is one segment for each stored point: the particle to points[0], then points[0] to
    // points[1].
    EXPECT_EQ(r.CountSegments(list), 2);
    ASSERT_EQ(r.Build(list, nullptr, false, v, idx), 2);
    // Head quad: the particle to P[0] at the head scale (half width 1).
    ExpectAt(v[0], V3D(0, -1, 0), "head start-left");
    ExpectAt(v[3], V3D(2, 1, 0), "head end-right");
    ExpectUV(v[0], 0, 0, "head rectangle");
    ExpectUV(v[3], 0.5f, 0.5f, "head rectangle");
    // Tail quad: starts on the head's end edge, ends at the tail scale.
    ExpectAt(v[4], V3D(2, -1, 0), "shared edge");
    ExpectAt(v[5], V3D(2, 1, 0), "shared edge");
    ExpectAt(v[6], V3D(4, -0.5f, 0), "tail end-left");
    ExpectAt(v[7], V3D(4, 0.5f, 0), "tail end-right");
    ExpectUV(v[4], 0.5f, 0.5f, "tail rectangle");
    EXPECT_EQ(idx[6], 4);
    RenderOnce(r);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLELIST, 4}}));

    // One point: the head segment at the head scale.
    p->TrailInfo->count = 1;
    // With one segment the head rule wins, as it does for the beam, so its end is 2 wide and the
    // tail scale plays no part.
    ASSERT_EQ(r.Build(list, nullptr, false, v, idx), 1);
    EXPECT_NEAR(v[3].y - v[2].y, 2.0f, kStripEps);

    // Missing scales in a file read as 0: no width.
    ptest::RegisterTestKinds();
    CParticleSystem* s = ptest::ReadSystem("<ParticleSystem><ParticleBatch><ParticleRender "
                                           "Type=\"PARTICLE_RENDER_POINTTRAIL\"/></ParticleBatch></ParticleSystem>");
    ASSERT_NE(s, nullptr);
    const std::string text = ptest::WriteSystem(s);
    // Unlike the beam, whose absent Scale reads as 1, a trail without scales in its file becomes
    // invisible.
    EXPECT_NE(text.find("HeadScale=\"0\""), std::string::npos);
    EXPECT_NE(text.find("TailScale=\"0\""), std::string::npos);
    delete s;
    CParticleRenderPointTrail zero;
    zero.HeadScale = zero.TailScale = 0;
    // A zero width does not remove the segment: it is still counted and built, with both edges on
    // the same line.
    ASSERT_EQ(zero.Build(list, nullptr, false, v, idx), 1);
    EXPECT_NEAR(v[3].y - v[2].y, 0.0f, kStripEps);
}

TEST_F(StripRender, TrailOverflowDropsOrFlushes) {
    CParticleRenderPointTrail r;
    // 300 full trails: 9,600 segments, most of one vertex buffer.
    for (int i = 0; i < 300; ++i) {
        CParticleDynamic* p = Add(V3D(float(i), 0, 0), 1);
        p->SetTrailInfo(true);
        // 9,600 / 300 = 32 points for each particle. At 4 vertices a segment, one pass writes
        // 38,400 vertices.
        p->TrailInfo->count = CParticleDynamic_TrailInfo::kMaxPoints;
        for (int k = 0; k < CParticleDynamic_TrailInfo::kMaxPoints; ++k)
            p->TrailInfo->points[k] = V3D(float(i), float(k + 1) * 0.1f, 0);
    }
    for (int flush : {0, 1}) {
        SCOPED_TRACE(flush);
        GetParticleVars().ps_flush = flush;
        // Each setting starts in a new particle frame, so the first Render meets the same buffer
        // state in both rounds.
        ParticleRender_EndFrame();
        ParticleRender_BeginFrame();
        Control()->ClearDraws();
        ASSERT_TRUE(r.Begin(nullptr));
        r.Render(0, list, nullptr);
        r.Render(0, list, nullptr); // does not fit behind the first
        r.End();
        // With ps_flush at 0 the second batch is dropped and the first one still draws. With 1
        // both batches reach the device, as two draws.
        EXPECT_EQ(Draws().size(), flush ? 2u : 1u);
    }
}

TEST_F(StripRender, LightingLightsFromParticles) {
    CParticleRenderLighting r;
    EXPECT_EQ(r.GetPass(), PSI::PARTICLE_PASS_LIGHTING);
    // The colour holds values above 1 and below 0 on purpose, to reach both clamps.
    CParticleDynamic* p = Add(V3D(1, 2, 3), 2, V4D(1.5f, 0.5f, -0.2f, 0));
    CParticleRenderLighting::ParticleLight l = r.LightOf(*p, nullptr);
    EXPECT_EQ(l.intensity, 0.0f) << "alpha 0: intensity 0";
    EXPECT_EQ(l.range, 1.0f) << "size 2, scale 1: range 1";
    EXPECT_EQ(l.rgba[0], 255) << "held at 1";
    // 0.5 x 255 = 127.5 rounds up to 128.
    EXPECT_EQ(l.rgba[1], 128);
    EXPECT_EQ(l.rgba[2], 0) << "held at 0";
    // The fourth byte is 1 although the particle's alpha is 0; alpha acts on the intensity
    // instead.
    EXPECT_EQ(l.rgba[3], 1);
    r.Intensity = 3;
    r.Scale = 4;
    p->Color.w = 0.5f;
    l = r.LightOf(*p, nullptr);
    // Intensity is alpha times the renderer's factor, 0.5 x 3 = 1.5. Range is half the scaled
    // size, 2 x 4 / 2 = 4.
    EXPECT_EQ(l.intensity, 1.5f);
    EXPECT_EQ(l.range, 4.0f);
    // Z bias only with ps_zbias: toward the camera at (0, 0, -10).
    r.ZBias = 1;
    p->Position = V3D(0, 0, 0);
    GetParticleVars().ps_zbias = 0;
    EXPECT_NEAR(r.LightOf(*p, nullptr).position.z, 0.0f, kStripEps);
    GetParticleVars().ps_zbias = 1;
    // The light moves by ZBias along the line to the camera: from the origin one unit towards z
    // -10, which is z -1.
    EXPECT_NEAR(r.LightOf(*p, nullptr).position.z, -1.0f, kStripEps);

    // The counter is shared by all lighting renderers and keeps running, so only the difference
    // across this pass means anything.
    const int before = CParticleRenderLighting::LightPassesDrawn();
    Add(V3D(0, 0, 0));
    RenderOnce(r);
    EXPECT_EQ(CParticleRenderLighting::LightPassesDrawn() - before, 2) << "one light pass a particle";

    // A file without Scale and Intensity uses 1 for both; the base
    // attributes are neither read nor written.
    ptest::RegisterTestKinds();
    CParticleSystem* s = ptest::ReadSystem(
        "<ParticleSystem><ParticleBatch><ParticleRender Type=\"PARTICLE_RENDER_LIGHTING\" "
        "Pass=\"PARTICLE_PASS_MODELS\" Stencil=\"PARTICLE_STENCIL_WORLD\"/></ParticleBatch></ParticleSystem>");
    ASSERT_NE(s, nullptr);
    const std::string text = ptest::WriteSystem(s);
    EXPECT_NE(text.find("Scale=\"1\""), std::string::npos);
    EXPECT_NE(text.find("Intensity=\"1\""), std::string::npos);
    EXPECT_NE(text.find("Stencil=\"PARTICLE_STENCIL_WORLD\""), std::string::npos);
    // Pass is given in the file but must not come back in the output, while Stencil survives the
    // round trip.
    EXPECT_EQ(text.find("Pass="), std::string::npos);
    delete s;
    EXPECT_EQ(r.GetPropertyCount(), 6);
    char name[128], type[128];
    // Stencil is the last of the six properties, at index 5.
    r.GetPropertyInfo(5, name, type);
    EXPECT_STREQ(name, "Stencil");
    const int32_t stencil = 3;
    r.SetProperty("Stencil", &stencil);
    EXPECT_EQ(r.GetStencil(), 3);
}

TEST_F(StripRender, BlobsAndReductionDoNothingWhenTheirEffectWasNotStarted) {
    CParticleRenderBlobs blobs;
    CParticleRenderReduction reduction;
    EXPECT_EQ(blobs.GetPass(), PSI::PARTICLE_PASS_BLOBS);
    EXPECT_EQ(reduction.GetPass(), PSI::PARTICLE_PASS_REDUCTION);
    // Clears the frame's effect state first, so that the two Begun checks below do not depend on
    // what ran earlier.
    ParticleRender_ResetFrameTargets();
    Control()->ClearDraws();
    // Begin reports success even with nothing to do, so a caller may go on to End as usual; the
    // proof is that no draw is recorded and neither effect counts as begun.
    EXPECT_TRUE(blobs.Begin(nullptr));
    blobs.End();
    EXPECT_TRUE(reduction.Begin(nullptr));
    reduction.End();
    EXPECT_TRUE(Control()->Draws().empty());
    EXPECT_FALSE(ParticleBlobsBegun());
    EXPECT_FALSE(ParticleReductionBegun());

    blobs.SetDiffuseColor(0.1f, 0.2f, 0.3f, 0.4f);
    float c[4];
    blobs.GetDiffuseColor(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[2], 0.3f);
    ptest::RegisterTestKinds();
    CParticleSystem* s = ptest::ReadSystem(
        "<ParticleSystem><ParticleBatch><ParticleRender Type=\"PARTICLE_RENDER_BLOBS\" Pass=\"PARTICLE_PASS_BLOBS\" "
        "EnvColor=\"(0.5,0.25,0,1)\"/></ParticleBatch></ParticleSystem>");
    ASSERT_NE(s, nullptr);
    const std::string text = ptest::WriteSystem(s);
    EXPECT_NE(text.find("EnvColor="), std::string::npos);
    // DiffuseColor is absent from the file but is written all the same.
    EXPECT_NE(text.find("DiffuseColor="), std::string::npos);
    delete s;
}
