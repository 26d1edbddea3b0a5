// Layout: the valid rectangle and the two x maps at 4:3 and wide aspects,
// the fill bar's quads, and the sprite-effect natives over given frames.
#include "HudFixture.h"

#include "Global/Gvar/Gvar.h"
#include "hud/core/ScorerLayout.h"

#include <cmath>

namespace {

struct ScorerLayoutTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        ScorerMetroPhase() = 0;
        ScorerFadeOutFinalAccumulator() = 0;
        cameraWas = Aspect("CameraAspectRatio", -1);
        physicalWas = Aspect("PhysicalAspectRatio", -1);
    }
    void TearDown() override {
        Aspect("CameraAspectRatio", cameraWas);
        Aspect("PhysicalAspectRatio", physicalWas);
        HudFixture::TearDown();
    }
    // Sets the aspect variable (when value >= 0); returns the old value.
    static float Aspect(const char* name, float value) {
        cGvar* g = FindGvar(name);
        if (!g || g->GetType() != GVAR_TYPE_FLOAT)
            return 1.7777778f;
        auto* f = static_cast<cFGvar*>(g);
        const float old = f->GetValue();
        if (value >= 0)
            f->SetValue(value);
        return old;
    }
    static void Aspects(float camera, float physical) {
        Aspect("CameraAspectRatio", camera);
        Aspect("PhysicalAspectRatio", physical);
    }
    float cameraWas = 0, physicalWas = 0;
};

TEST_F(ScorerLayoutTest, ValidRectangleFollowsTheAspectInUse) {
    ASSERT_NE(FindGvar("CameraAspectRatio"), nullptr);
    float l, t, r, b;
    Aspects(4.0f / 3.0f, 4.0f / 3.0f);
    GetValidRectForArea(1.0f, &l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 640);
    EXPECT_EQ(b, 480);
    GetValidRect(&l, &t, &r, &b); // 0.85 of it
    EXPECT_EQ(l, 48);
    EXPECT_EQ(t, 36);
    EXPECT_EQ(r, 592);
    EXPECT_EQ(b, 444);
    Aspects(1.7777778f, 4.0f / 3.0f);
    GetValidRectForArea(1.0f, &l, &t, &r, &b);
    EXPECT_EQ(l, -107);
    EXPECT_EQ(r, 747);
    // In menu view the display's aspect counts.
    HasMenu() = true;
    Menu().running = true;
    GetValidRectForArea(1.0f, &l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 640);
}

TEST_F(ScorerLayoutTest, XMapsAtTheirBorders) {
    struct Case {
        float camera, physical, x, aspect, edges;
    } cases[] = {
        {4.0f / 3.0f, 4.0f / 3.0f, 100, 100, 100},
        {4.0f / 3.0f, 4.0f / 3.0f, 600, 600, 600},
        {1.7777778f, 1.7777778f, 320, 320, 320},
        {1.7777778f, 1.7777778f, 0, 320 - 1.7777778f * 240, 0}, // 16:9 is not wider than 16:9 for the edges
        {2.0f, 2.0f, 161, 320 - 2.0f * 159 * 0.75f, 161},
        {2.0f, 2.0f, 479, 320 + 2.0f * 159 * 0.75f, 479},
        {2.0f, 2.0f, 160, 80, 320 - 160 * 2.0f * 0.5625f},
        {2.0f, 2.0f, 480, 560, 320 + 160 * 2.0f * 0.5625f},
    };
    for (const Case& c : cases) {
        Aspects(c.camera, c.physical);
        EXPECT_NEAR(ScaleScreenXForAspect(c.x), c.aspect, 1e-3f) << c.camera << " " << c.x;
        EXPECT_NEAR(ScaleScreenXForWideEdges(c.x), c.edges, 1e-3f) << c.camera << " " << c.x;
    }
}

TEST_F(ScorerLayoutTest, FillBarSplitsAtTheFill) {
    const float A[4] = {0, 0, 100, 10}, B[4] = {0, 20, 100, 30};
    struct Case {
        float fill;
        int flags;
        int quads;
        float splitX;     // the filled quad's right top corner
        float filledU1;   // its texture's right edge
        uint32_t colour;  // the filled quad's colour
    } cases[] = {
        {1.0f, 0, 1, 100, 100, 0xFF00FF00},
        {0.5f, 0, 2, 50, 50, 0xFF00FF00},
        {0.0f, 0, 2, 0, 0, 0xFF00FF00},
        {0.25f, 4, 2, 75, 75, 0xFFFF0000}, // reversed: the looks change sides
    };
    for (const Case& c : cases) {
        sFillBarQuad q[2];
        const int n = FillBarQuads(1, 1, 0xFFFFFFFF, c.fill, c.flags, 0, A, B, 0xFF00FF00, 0xFFFF0000, q);
        ASSERT_EQ(n, c.quads) << c.fill;
        const sFillBarQuad& filled = q[n - 1];
        EXPECT_FLOAT_EQ(filled.corners[0], 0) << c.fill;
        EXPECT_FLOAT_EQ(filled.corners[2], c.splitX) << c.fill;
        EXPECT_FLOAT_EQ(filled.corners[5], 10) << c.fill;
        EXPECT_FLOAT_EQ(filled.uv[2], c.filledU1) << c.fill;
        EXPECT_EQ(filled.colour, c.colour) << c.fill;
        if (n == 2) {
            EXPECT_FLOAT_EQ(q[0].corners[0], c.splitX) << c.fill;
            EXPECT_FLOAT_EQ(q[0].corners[2], 100) << c.fill;
        }
    }
    // A colour of 0 is the sprite's own; a shear moves one edge.
    sFillBarQuad q[2];
    FillBarQuads(1, 1, 0xFF123456, 1.0f, 0, 0.5f, A, B, 0, 0, q);
    EXPECT_EQ(q[0].colour, 0xFF123456u);
    EXPECT_FLOAT_EQ(q[0].corners[0], 0);                    // top left
    EXPECT_FLOAT_EQ(q[0].corners[6], 0.5f * 50);            // bottom left shifted by k * Wk
    EXPECT_FLOAT_EQ(q[0].corners[5], 5);                    // Hk = H * (1 - k)
    // Vertical bars split along y.
    FillBarQuads(1, 1, 0, 0.5f, 1, 0, A, B, 1, 2, q);
    EXPECT_FLOAT_EQ(q[1].corners[7], 5);
    EXPECT_FLOAT_EQ(q[1].uv[5], 5);
}

// Runs the item's native OnRender over frames of dt seconds.
void Frames(HudFixture& f, int n, double dt) {
    for (int i = 0; i < n; ++i)
        f.Step(dt);
}

TEST_F(ScorerLayoutTest, FadeNativesCountMillisecondsAndStop) {
    CountingItem* in = Add("In");
    in->onRender.SetFunc("!ScorerSpriteFadeIn");
    Step(0);
    in->alpha = 0;
    Frames(*this, 15, 0.0165); // 16 ms each
    EXPECT_EQ(in->alpha, 240);
    EXPECT_TRUE(in->onRender.IsSet());
    Frames(*this, 1, 0.0165);
    EXPECT_EQ(in->alpha, 255);
    EXPECT_FALSE(in->onRender.IsSet());
    EXPECT_TRUE(in->visible);

    CountingItem* slow = Add("Slow");
    slow->onRender.SetFunc("!ScorerSpriteFadeIn");
    Frames(*this, 3, 0.0002); // below a millisecond still adds 1
    EXPECT_EQ(slow->alpha, 3);

    CountingItem* out = Add("Out");
    out->alpha = 20;
    out->onRender.SetFunc("!ScorerSpriteFadeOut");
    Frames(*this, 2, 0.016);
    EXPECT_EQ(out->alpha, 0);
    EXPECT_FALSE(out->visible);
    EXPECT_FALSE(out->onRender.IsSet());
}

TEST_F(ScorerLayoutTest, FadeOutFinalSharesOneAccumulator) {
    GetScorerVars().FadeOutFinalTime = 0.5f;
    CountingItem* a = Add("A");
    CountingItem* b = Add("B");
    Step(0);
    a->onRender.SetFunc("!ScorerSpriteFadeOutFinal");
    b->onRender.SetFunc("!ScorerSpriteFadeOutFinal");
    Step(0.0625);
    EXPECT_EQ(a->alpha, 31);
    EXPECT_EQ(b->alpha, 63); // both calls advanced the one accumulator
    Frames(*this, 3, 0.0625);
    EXPECT_EQ(a->alpha, 223);
    EXPECT_EQ(b->alpha, 255);
    EXPECT_FALSE(b->onRender.IsSet());
    EXPECT_FLOAT_EQ(ScorerFadeOutFinalAccumulator(), 0);
    Step(0.0625);
    EXPECT_EQ(a->alpha, 31); // from the start again
}

TEST_F(ScorerLayoutTest, GlowFlashAndRingsFollowTheLayerClock) {
    CountingItem* glow = Add("Glow");
    CountingItem* flash = Add("Flash");
    glow->onRender.SetFunc("!ScorerSpriteGlow");
    flash->onRender.SetFunc("!ScorerSpriteFlash");
    Now() = 0.2;
    Step(0);
    EXPECT_EQ(glow->alpha, 137); // |136 mod 255 - 127| + 128
    EXPECT_EQ(flash->alpha, 75); // q = 90 / 255: 255 - 180
    Now() = 0.2 + 40.0 / 450; // 130 of 255
    Step(0);
    EXPECT_EQ(flash->alpha, 0); // past half the period

    CountingItem* rings[4] = {Add("Ring0"), nullptr, Add("Ring2"), Add("Ring3")}; // a missing ring is skipped
    CountingItem* driver = Add("Ring9"); // names the rings through its last character
    driver->onRender.SetFunc("!ScorerMetroUsrHere");
    Step(0.05);
    const float phase = ScorerMetroPhase();
    EXPECT_NEAR(phase, 0.05f, 1e-4f);
    EXPECT_EQ(rings[0]->alpha, int(255 * phase));
    EXPECT_EQ(rings[3]->alpha, 255 - int(255 * phase));
    EXPECT_EQ(rings[2]->alpha, 255);
    EXPECT_NEAR(rings[2]->scaleX, (2 + phase) * 0.5, 1e-6);
    // An empty name names no ring.
    driver->name = "";
    Step(0.05);
    EXPECT_FLOAT_EQ(ScorerMetroPhase(), phase);
}

} // namespace
