// The point-list and glass renderers and the screen-space scorer and corona
// renderers on the recording device: fans, wire loops, scrolling, order, the
// shard slab and its faded colour, the quads' corners and frames, the screen
// shape corrections, the HUD switch and the corona's fade and dropped quads.
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderScreen.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace PS;

namespace {

// Most checks call the renderers' geometry functions directly and read the vertices and indices
// they write into the fixture's arrays; RenderOnce instead runs the full Begin, Render, End
// sequence and looks at the draws the device recorded. Both ways use the same list, which the
// builder helpers fill with particles. The particle switches, render variables, camera and screen
// hooks are global, so the fixture sets them before a test and puts them back after it. This
// tolerance covers float rounding in the coordinate comparisons.
constexpr float kPolyEps = 1e-4f;

void ExpectPolyAt(float x, float y, float z, const V3D& p, const char* what) {
    EXPECT_NEAR(x, p.x, kPolyEps) << what;
    EXPECT_NEAR(y, p.y, kPolyEps) << what;
    EXPECT_NEAR(z, p.z, kPolyEps) << what;
}

// Holds the particles, output arrays and saved globals of one test. Particles made during a test
// live until TearDown, even when the test clears the list to start another case.
struct PolygonRender : RenderCoreTest {
    // The order matters: the particle system starts before its render part, and the camera
    // matrices are set before ParticleRender_BeginFrame because the frame works from its own copy
    // of the camera.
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
        SetCameraMatrices(view, projection);
        ParticleRender_BeginFrame();
        savedRender = GetRenderVars();
    }
    // The first ParticleRender_EndFrame closes the frame opened in SetUp. The empty frame after
    // the identity matrices replaces the frame's copy of the camera, so the next test does not
    // inherit this one.
    void TearDown() override {
        list.Clear();
        for (CParticle* p : made)
            DeleteHeapParticle(p);
        GetRenderVars() = savedRender;
        GetParticleScreenHooks() = ParticleScreenHooks();
        // The variable may not exist, since only one of the tests here creates it, hence the
        // lookup before the reset.
        if (cGvar* g = FindGvar("NoHUD"))
            static_cast<cIGvar*>(g)->SetValue(0);
        ParticleRender_EndFrame();
        SetCameraMatrices(M4D(), M4D());
        ParticleRender_BeginFrame();
        ParticleRender_EndFrame();
        cache->EndScene();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // The cast is unchecked, so T must be the class that CreateHeapParticle builds for the kind.
    // The new particle goes both into made, which owns it, and into the list, which only refers to
    // it.
    template <class T> T* Make(int kind) {
        T* p = static_cast<T*>(CreateHeapParticle(kind));
        made.push_back(p);
        list.Append(p);
        return p;
    }
    // Points step by 1 in x and alternate between y 0 and 1, so no three in a row are collinear.
    // With u = 0.1 x i the third point has u 0.2, and x0 lets a test tell two strips apart in the
    // output.
    CParticlePointList* Strip(int points, float x0 = 0) {
        CParticlePointList* p = Make<CParticlePointList>(PARTICLE_POINTLIST);
        for (int i = 0; i < points; ++i) {
            CParticlePointList_Point* q = p->NewPoint();
            q->Position = V3D(x0 + float(i), float(i % 2), 0);
            q->u = 0.1f * float(i);
            q->v = 0.5f;
        }
        p->SetColor(1, 1, 1, 1);
        return p;
    }
    // The corners run counter-clockwise in the z = 0 plane, which gives the normal +Z that the
    // shard tests expect. Texture coordinates equal the corner positions, so a side of 2 runs them
    // up to 2.
    CParticleGlass* Square(float side = 1) {
        CParticleGlass* g = Make<CParticleGlass>(PARTICLE_GLASS);
        const float corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        for (const auto& c : corners) {
            CParticlePointList_Point* q = g->NewPoint();
            q->Position = V3D(c[0], c[1], 0);
            q->u = c[0];
            q->v = c[1];
        }
        return g;
    }
    CParticleStatic* Sprite(const V3D& at, float size = 1) {
        CParticleStatic* p = Make<CParticleStatic>(PARTICLE_STATIC);
        p->Position = at;
        p->Size = size;
        p->Color = V4D(1, 1, 1, 1);
        return p;
    }
    // Reduces the record to (primitive type, primitive count) and leaves out draws of other kinds,
    // so a test can compare a whole pass with one literal.
    std::vector<std::pair<int, uint32_t>> Draws() {
        std::vector<std::pair<int, uint32_t>> out;
        for (const RecordedDraw& d : Control()->Draws())
            if (d.kind == RECORDED_DRAW_INDEXED)
                out.emplace_back(int(d.type), d.primCount);
        return out;
    }
    // Clearing first makes Draws describe this pass alone. A failed Begin marks the test as failed
    // but returns only from this helper, not from the calling test.
    template <class R> void RenderOnce(R& r) {
        Control()->ClearDraws();
        ASSERT_TRUE(r.Begin(nullptr));
        r.Render(0, list, nullptr);
        r.End();
    }
    // Vertices 0 and 3 are diagonal corners of a quad, so their midpoint is its centre whatever
    // its width and height.
    V3D Centre(const ParticleVertex* q) {
        return V3D((q[0].x + q[3].x) * 0.5f, (q[0].y + q[3].y) * 0.5f, (q[0].z + q[3].z) * 0.5f);
    }
    PtrList list;
    std::vector<CParticle*> made;
    RenderVars savedRender;
    // These arrays are handed to Fill and BuildQuad without a size, so a test must keep its
    // geometry within 256 vertices and 512 indices.
    ParticleVertex v[256];
    GlassVertex gv[256];
    uint16_t idx[512];
};

} // namespace

TEST_F(PolygonRender, FactoryMakesTheFourKinds) {
    for (int type : {PARTICLE_RENDER_POINTLIST, PARTICLE_RENDER_GLASS, PARTICLE_RENDER_SCORER, PARTICLE_RENDER_CORONA}) {
        CParticleRender* r = CreateParticleRender(type);
        ASSERT_NE(r, nullptr) << type;
        // Number to renderer to name and back to number: the name table and the factory must agree
        // for each kind.
        EXPECT_EQ(ParseParticleRenderType(r->GetTypeName()), type);
        CParticleRender* copy = r->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetType(), type);
        delete copy;
        delete r;
    }
    // The counts are exact, so adding or removing a property on one of these renderers means
    // changing its number here.
    EXPECT_EQ(CParticleRenderPointList().GetPropertyCount(), 26);
    EXPECT_EQ(CParticleRenderGlass().GetPropertyCount(), 27);
    EXPECT_EQ(CParticleRenderCorona().GetPropertyCount(), 34);
    EXPECT_FALSE(CParticleRenderCorona().CanDefer());
}

TEST_F(PolygonRender, PointListFansWireLoopsScrollAndOrder) {
    CParticleRenderPointList r;
    struct Case {
        int points;
        bool wire;
        std::vector<uint16_t> indices;
    } cases[] = {
        {3, false, {0, 1, 2}},
        {5, false, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {3, true, {0, 1, 1, 2, 2, 0}},
        {2, false, {}},
    };
    for (const Case& c : cases) {
        list.Clear();
        Strip(c.points);
        uint32_t nv = 0, ni = 0;
        r.Count(list, c.wire, &nv, &ni);
        ASSERT_EQ(ni, c.indices.size()) << c.points;
        EXPECT_EQ(nv, c.points >= 3 ? uint32_t(c.points) : 0u);
        r.Fill(list, nullptr, c.wire, v, idx);
        EXPECT_EQ(std::vector<uint16_t>(idx, idx + ni), c.indices) << c.points << (c.wire ? " wire" : "");
    }
    list.Clear();
    RenderOnce(r);
    EXPECT_TRUE(Draws().empty());

    // Scrolling by the life fraction, a whole texture for an endless strip.
    r.ScrollUV = true;
    struct Scroll {
        // The third point starts at u 0.2. A life of 1.5 out of 3 shifts it by 0.5 to 0.7. A
        // lifetime of 0 cannot be divided by and shifts it by a whole 1.0 to 1.2.
        float life, lifeTime, du;
    } scrolls[] = {{1.5f, 3.0f, 0.5f}, {1.5f, 0.0f, 1.0f}};
    for (const Scroll& s : scrolls) {
        list.Clear();
        CParticlePointList* p = Strip(3);
        p->Life = s.life;
        p->LifeTime = s.lifeTime;
        uint32_t nv = 0, ni = 0;
        r.Count(list, false, &nv, &ni);
        r.Fill(list, nullptr, false, v, idx);
        EXPECT_NEAR(v[2].u, 0.2f + s.du, kPolyEps) << s.lifeTime;
        EXPECT_NEAR(v[2].v, 0.5f, kPolyEps);
    }

    // Reversed, the list's last strip is written first; indices follow the run.
    r.ScrollUV = false;
    list.Clear();
    Strip(3, 0);
    Strip(4, 100);
    // SetProperty reads the value through a pointer; the string's first byte, 1, serves as the
    // bool true.
    r.SetProperty("Reverse", "\1");
    uint32_t nv = 0, ni = 0;
    r.Count(list, false, &nv, &ni);
    EXPECT_EQ(nv, 7u);
    r.Fill(list, nullptr, false, v, idx);
    EXPECT_NEAR(v[0].x, 100, kPolyEps);
    // The four-point strip comes first and takes vertices 0..3 and indices 0..5. The three-point
    // strip therefore starts at index 6 and counts from vertex 4.
    EXPECT_EQ(std::vector<uint16_t>(idx + 6, idx + 9), (std::vector<uint16_t>{4, 5, 6}));
    RenderOnce(r);
    // Both strips go out in a single draw: 2 + 1 = 3 triangles.
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLELIST, 3}}));
}

TEST_F(PolygonRender, FlatShardTakesTheFadedColourAndItsOwnNormal) {
    CParticleRenderGlass r;
    r.SetColor(0xC8102030u); // alpha 200
    CParticleGlass* g = Square();
    g->Fade = 0.25f;
    uint32_t nv = 0, ni = 0;
    r.Count(list, false, &nv, &ni);
    EXPECT_EQ(nv, 4u);
    EXPECT_EQ(ni, 6u);
    r.Fill(list, false, V3D(0, 0, 1), gv, idx);
    EXPECT_EQ(gv[0].colour, 0x96102030u) << "alpha 200 x 0.75 = 150";
    EXPECT_NEAR(gv[0].nz, 1, kPolyEps);
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // A fully faded shard is still written, with alpha 0, so the counts do not depend on the fade.
    g->Fade = 1;
    r.Fill(list, false, V3D(0, 0, 1), gv, idx);
    EXPECT_EQ(gv[0].colour >> 24, 0u);

    // A shard turned half a turn about y keeps its untransformed normal; its points follow the matrix.
    g->Fade = 0;
    // The quaternion (0, 1, 0, 0) maps (x, y, z) to (-x, y, -z). UpdateMatrix must follow the
    // changes to rotation and position, because Fill takes the points through the matrix. A turned
    // normal would show as nz -1.
    g->RotationQuaternionIPS = V4D(0, 1, 0, 0);
    g->Position = V3D(5, 0, 0);
    g->UpdateMatrix();
    r.Fill(list, false, V3D(0, 0, 1), gv, idx);
    EXPECT_NEAR(gv[1].nz, 1, kPolyEps);
    EXPECT_NEAR(gv[1].x, 4, kPolyEps) << "(1, 0, 0) turned to (-1, 0, 0), moved by 5";

    // Three points in a line: a zero normal, drawn all the same.
    list.Clear();
    // The edges of collinear points have a zero cross product, and dividing by its length would
    // give values that are not finite. The thickness makes Fill offset points along that normal
    // too, so positions are checked as well as normals.
    CParticleGlass* line = Make<CParticleGlass>(PARTICLE_GLASS);
    for (int i = 0; i < 3; ++i)
        line->NewPoint()->Position = V3D(float(i), 0, 0);
    r.Thickness = 0.2f;
    r.Count(list, false, &nv, &ni);
    r.Fill(list, false, V3D(0, 0, 1), gv, idx);
    for (uint32_t i = 0; i < nv; ++i)
        EXPECT_TRUE(std::isfinite(gv[i].x) && std::isfinite(gv[i].nx)) << i;
}

TEST_F(PolygonRender, ThickShardIsASlabFacingTheCamera) {
    CParticleRenderGlass r;
    r.Thickness = 0.2f;
    r.SetColor(0xFF000000u);
    Square(2);
    uint32_t nv = 0, ni = 0;
    r.Count(list, false, &nv, &ni);
    // Each of the 4 points contributes a rim quad of 4 vertices and one face vertex, 5 x 4 = 20.
    // The indices are 4 x 6 for the rim plus 2 x 3 for the face.
    EXPECT_EQ(nv, 20u);
    EXPECT_EQ(ni, 30u) << "2 face and 8 rim triangles";
    r.Fill(list, false, V3D(0, 0, 1), gv, idx);
    // Face vertices: the point moved 0.1 towards the camera (at -z), tagged as face.
    ExpectPolyAt(gv[4].x, gv[4].y, gv[4].z, V3D(0, 0, -0.1f), "first face vertex");
    ExpectPolyAt(gv[14].x, gv[14].y, gv[14].z, V3D(2, 2, -0.1f), "third face vertex");
    // The shard colour has zero red, green and blue, so the expected value is just the alpha
    // combined with the tag.
    EXPECT_EQ(gv[4].colour, 0xFF000000u | kGlassFaceTag);
    EXPECT_NEAR(gv[4].nz, -1, kPolyEps);
    // The first rim quad spans the edge (0,0)-(2,0) through the slab.
    ExpectPolyAt(gv[0].x, gv[0].y, gv[0].z, V3D(0, 0, -0.1f), "rim R0");
    ExpectPolyAt(gv[3].x, gv[3].y, gv[3].z, V3D(2, 0, 0.1f), "rim R3");
    EXPECT_EQ(gv[0].colour, 0xFF000000u | kGlassRimTag);
    // Only the axis of the rim normal is fixed here; fabs accepts either sign.
    EXPECT_NEAR(std::fabs(gv[0].ny), 1, kPolyEps) << "the rim faces out of the edge";
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{0, 1, 3, 3, 2, 0}));
    // The closing quad joins the last point to the first.
    ExpectPolyAt(gv[15].x, gv[15].y, gv[15].z, V3D(0, 2, -0.1f), "closing R0 at the last point");
    ExpectPolyAt(gv[17].x, gv[17].y, gv[17].z, V3D(0, 0, -0.1f), "closing R2 at the first point");
    EXPECT_EQ(gv[0].t[0], 0);
    // The camera on the other side: the slab's other face.
    r.Fill(list, false, V3D(0, 0, -1), gv, idx);
    EXPECT_NEAR(gv[4].z, 0.1f, kPolyEps);
    RenderOnce(r);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLELIST, 10}}));
}

TEST_F(PolygonRender, GlassColourRoundTrip) {
    uint32_t word = 0x12345678u;
    CParticleRenderGlass::ParseColorWord(&word, "");
    EXPECT_EQ(word, 0x12345678u) << "empty leaves it";
    CParticleRenderGlass::ParseColorWord(&word, "(1,0,0,0.5)");
    // Text order is red, green, blue, alpha, while the word keeps alpha in the top byte. Here 0.5
    // x 255 = 127.5 has to become 127, or 0x7F.
    EXPECT_EQ(word, 0x7FFF0000u);
    CParticleRenderGlass r;
    r.SetColor(word);
    ptest::StringOutput out;
    XML::Writer w(out);
    r.WriteAttributes(w);
    EXPECT_NE(out.text.find("Color=\"(1.000,0.000,0.000,0.498)\""), std::string::npos) << out.text;
    // Every byte survives being written with three decimals and read again.
    for (uint32_t b = 0; b < 256; ++b) {
        char text[64];
        std::snprintf(text, sizeof(text), "(%.3f,%.3f,%.3f,%.3f)", float(b) / 255.0f, 0.0f, 0.0f, 1.0f);
        uint32_t back = 0;
        CParticleRenderGlass::ParseColorWord(&back, text);
        ASSERT_EQ((back >> 16) & 0xFF, b) << text;
    }
    uint32_t viaProperty = 0;
    r.GetProperty("Color", &viaProperty);
    EXPECT_EQ(viaProperty, 0x7FFF0000u);
}

TEST_F(PolygonRender, ScorerCornersFramesAndScreenShape) {
    GetRenderVars().CameraAspectRatio = 1.7777778f;
    GetRenderVars().PhysicalAspectRatio = 1.7777778f;
    CParticleRenderScorer r;
    CParticleStatic* p = Sprite(V3D(0.25f, 0.5f, 0));
    ASSERT_TRUE(r.BuildQuad(*p, nullptr, v));
    // Each row is an x offset, a y offset, u and v. Size 1 gives a half height of 1 and a half
    // width of 1 / 1.7777778 = 0.5625, which keeps the quad square on a 16:9 screen.
    const float corners[4][4] = {{-0.5625f, -1, 0, 0}, {0.5625f, -1, 1, 0}, {-0.5625f, 1, 0, 1}, {0.5625f, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, 0.25f + corners[i][0], kPolyEps) << i;
        EXPECT_NEAR(v[i].y, 0.5f + corners[i][1], kPolyEps) << i;
        EXPECT_NEAR(v[i].u, corners[i][2], kPolyEps) << i;
        EXPECT_NEAR(v[i].v, corners[i][3], kPolyEps) << i;
    }
    // A strip frame: four to a row, frame 6 is column 1 of row 1.
    r.StripSize[0] = 0.25f;
    r.StripSize[1] = 0.5f;
    // The expected corner fits an index counted from 1: 6 - 1 = 5 = 1 x 4 + 1. Column 1 gives u
    // 0.25..0.5 and row 1 gives v 0.5..1.
    p->SpriteIndex = 6;
    ASSERT_TRUE(r.BuildQuad(*p, nullptr, v));
    EXPECT_NEAR(v[0].u, 0.25f, kPolyEps);
    EXPECT_NEAR(v[0].v, 0.5f, kPolyEps);
    EXPECT_NEAR(v[3].u, 0.5f, kPolyEps);
    EXPECT_NEAR(v[3].v, 1.0f, kPolyEps);

    // Wider than 16:9: the point spreads, and the physical screen narrows it back.
    p->Position = V3D(0.5f, 0, 0);
    struct Shape {
        const char* name;
        float physical;
        bool menu;
        float x;
    } shapes[] = {
        {"spread", 2.4f, false, 0.675f},
        {"physical correction", 1.7777778f, false, 0.5f},
        {"menu up", 2.4f, true, 0.5f},
    };
    GetRenderVars().CameraAspectRatio = 2.4f;
    for (const Shape& s : shapes) {
        GetRenderVars().PhysicalAspectRatio = s.physical;
        // Being static, the flag can be read by a lambda without captures. TearDown clears the
        // hook again.
        static bool menu;
        menu = s.menu;
        GetParticleScreenHooks().menuInUse = [] { return menu; };
        ASSERT_TRUE(r.BuildQuad(*p, nullptr, v));
        EXPECT_NEAR(Centre(v).x, s.x, kPolyEps) << s.name;
    }
}

TEST_F(PolygonRender, ScorerDrawsNothingWithTheHudOff) {
    // The variable is looked up first and created only when absent, so the test works whether or
    // not something else has registered it.
    cGvar* g = FindGvar("NoHUD");
    if (!g)
        g = CreateGvar("NoHUD", "INT", "Disable HUD", 0);
    ASSERT_NE(g, nullptr);
    CParticleRenderScorer scorer;
    CParticleRenderCorona corona;
    Sprite(V3D(0, 0, 0));
    static_cast<cIGvar*>(g)->SetValue(1);
    RenderOnce(scorer);
    EXPECT_TRUE(Draws().empty());
    list.Clear();
    Sprite(V3D(0, 0, 10));
    RenderOnce(corona);
    EXPECT_EQ(Draws().size(), 1u) << "the corona is not a HUD item";
    // Switching the HUD back on shows that the empty result came from the variable and not from
    // the list: the same sprite now gives one quad of 2 triangles.
    static_cast<cIGvar*>(g)->SetValue(0);
    RenderOnce(scorer);
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, uint32_t>>{{D3DPT_TRIANGLELIST, 2}}));
}

TEST_F(PolygonRender, CoronaFadesWithDistanceDropsHiddenQuadsAndPlacesFlares) {
    CParticleRenderCorona r;
    r.AlphaDistanceFade = 10;
    CParticleStatic* p = Sprite(V3D(0, 0, -5));
    ASSERT_TRUE(r.BuildQuad(*p, nullptr, v));
    const float white[3] = {1, 1, 1};
    // The fade goes with the square of the distance: (5 / 10) x (5 / 10) = 0.25 is taken off the
    // alpha. A linear fade would leave 0.5 instead of 0.75.
    EXPECT_EQ(v[0].colour, PackParticleColor(white, 0.75f)) << "5 of 10 units: 1 - 0.25";
    p->Position = V3D(0, 0, 0);
    EXPECT_FALSE(r.BuildQuad(*p, nullptr, v)) << "10 units away: faded out";

    // The second of three lies behind the camera: the run holds two quads.
    r.AlphaDistanceFade = 0;
    list.Clear();
    Sprite(V3D(1, 0, 5));
    Sprite(V3D(0, 0, -20));
    Sprite(V3D(-1, 0, 5));
    RenderOnce(r);
    ASSERT_EQ(Control()->Draws().size(), 1u);
    // A rejected quad must leave no hole in the run: two quads give 2 x 4 = 8 vertices and 2 x 2 =
    // 4 triangles, still in one draw.
    EXPECT_EQ(Control()->Draws()[0].numVertices, 8u);
    EXPECT_EQ(Control()->Draws()[0].primCount, 4u);

    // Orientation (1, 1): centred on the screen wherever it stands in front.
    CParticleStatic* flare = Sprite(V3D(3, 2, 5));
    // The sprite at (3, 2) would otherwise appear right of and above the middle. The orientation's
    // x and y pull it towards the screen centre, and 1 moves it all the way.
    flare->Orientation = V3D(1, 1, 0);
    ASSERT_TRUE(r.BuildQuad(*flare, nullptr, v));
    EXPECT_NEAR(Centre(v).x, 0, kPolyEps);
    EXPECT_NEAR(Centre(v).y, 0, kPolyEps);
    EXPECT_GT(Centre(v).z, 0);
}
