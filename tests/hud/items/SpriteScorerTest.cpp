// The sprite item without a device: what survives a new "File", write-only
// and read-only properties, colour packing, angle degrees, the fade-out frame,
// SkipRender holding the fade, the blink's alpha and the factory row.
#include "../HudFixture.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "hud/items/SpriteScorer.h"

#include <cmath>

namespace {

// Drives one sprite item through its property interface, with no drawing. SetProperty takes a
// write flag and three value slots (text, double, int) and returns the kind it handled: 1 for
// text, 2 for a double, 3 for an int, 0 when it refuses. The read helpers expect their own kind,
// while the Set helpers hand the code back so that a test can also expect a refusal.
struct SpriteScorerTest : HudFixture {
    cSpriteScorer* item = nullptr;
    void SetUp() override {
        HudFixture::SetUp();
        // The layer creates the item and the fixture keeps only a pointer to it, so no test
        // deletes it.
        item = static_cast<cSpriteScorer*>(layer->NewItem("Badge", "sprite", true, true));
        ASSERT_NE(item, nullptr);
    }
    int Int(const char* name) {
        // A refused read leaves -999 in place, so a value check after it fails too instead of
        // passing on a plausible 0.
        int v = -999;
        EXPECT_EQ(item->SetProperty(name, false, nullptr, nullptr, &v), 3) << name;
        return v;
    }
    double Num(const char* name) {
        double v = -999;
        EXPECT_EQ(item->SetProperty(name, false, nullptr, &v, nullptr), 2) << name;
        return v;
    }
    int SetInt(const char* name, int v) { return item->SetProperty(name, true, nullptr, nullptr, &v); }
    int SetNum(const char* name, double v) { return item->SetProperty(name, true, nullptr, &v, nullptr); }
    int SetText(const char* name, const char* v) { return item->SetProperty(name, true, &v, nullptr, nullptr); }
    const char* Text(const char* name) {
        const char* v = nullptr;
        EXPECT_EQ(item->SetProperty(name, false, &v, nullptr, nullptr), 1) << name;
        return v ? v : "(null)";
    }
};

TEST_F(SpriteScorerTest, FactoryMakesACentredWhiteSprite) {
    EXPECT_EQ(item->x, 320);
    EXPECT_EQ(item->y, 240);
    ASSERT_NE(item->GetSprite(), nullptr);
    EXPECT_EQ(item->GetSprite()->colour, 0xFFFFFFFFu);
    EXPECT_EQ(Int("SpriteIndex"), 1);
    EXPECT_STREQ(Text("File"), "");
    EXPECT_STREQ(Text("BlinkFactorizer"), "");
    // Stored as "Badge" and found as "badge": the lookup ignores case.
    EXPECT_EQ(layer->GetItem("badge"), item);
}

TEST_F(SpriteScorerTest, NewFileDiscardsSpriteSettingsButKeepsItemFields) {
    // Each value set here differs from the one a fresh sprite has, so a reset and a kept value can
    // be told apart below.
    SetNum("ScaleX", 2);
    SetNum("Angle", 45);
    SetInt("Unit", 1);
    SetInt("WideScale", 0);
    SetInt("ShaderFilterMask", 8);
    SetInt("Alpha", 16);
    SetNum("ShadowX", 3);
    SetNum("ShadowZ", 100);
    SetNum("JumpFX", 2);
    SetInt("SpriteIndex", 4);
    SetInt("Mirror", 1);
    SetInt("Rotate", 2);
    SetInt("FixPosition", 1);
    float glow[4] = {1, 2, 3, 4};
    item->VectorProperty("GlowColor", true, &glow[0], &glow[1], &glow[2], &glow[3]);
    SetNum("FadeOut", 1);

    EXPECT_EQ(SetText("File", "2D/white.alpha.tga"), 1);
    EXPECT_STREQ(Text("File"), "2D/white.alpha.tga");
    EXPECT_NE(item->GetSprite(), nullptr);
    // Sprite settings start again...
    EXPECT_EQ(Num("ScaleX"), 1);
    EXPECT_EQ(Num("Angle"), 0);
    EXPECT_EQ(Int("Unit"), 0);
    EXPECT_EQ(Int("WideScale"), 1);
    EXPECT_EQ(Int("ShaderFilterMask"), 0);
    EXPECT_EQ(Int("Alpha"), 255);
    // ...item fields stay.
    EXPECT_EQ(Num("ShadowX"), 3);
    EXPECT_EQ(Num("ShadowZ"), 100);
    EXPECT_EQ(Num("JumpFX"), 2);
    EXPECT_EQ(Int("SpriteIndex"), 4);
    EXPECT_EQ(Int("Mirror"), 1);
    EXPECT_EQ(Int("Rotate"), 2);
    EXPECT_EQ(Int("FixPosition"), 1);
    // The vector comes as red, green, blue, alpha and is packed with alpha in the top byte: (1, 2,
    // 3, 4) gives 04 01 02 03.
    EXPECT_EQ(item->GlowColor, 0x04010203u);
    EXPECT_TRUE(item->fade.IsFadingOut());
}

TEST_F(SpriteScorerTest, WriteOnlyAndReadOnlyProperties) {
    for (const char* name : {"FadeOut", "FadeIn"}) {
        double v = 0;
        // Returning 0 marks the property as unreadable, though writing the same name works in the
        // other tests.
        EXPECT_EQ(item->SetProperty(name, false, nullptr, &v, nullptr), 0) << name;
    }
    for (const char* name : {"SkipRender", "BlendingMode"}) {
        int v = 0;
        EXPECT_EQ(item->SetProperty(name, false, nullptr, nullptr, &v), 0) << name;
    }
    EXPECT_EQ(SetNum("FadeFactor", 0.5), 0);
    EXPECT_EQ(Num("FadeFactor"), 1);
    EXPECT_EQ(SetInt("SubSprites", 9), 0);
    EXPECT_EQ(Int("SubSprites"), 1);
    float x = 5, y = 5, z = 0, w = 0;
    EXPECT_FALSE(item->VectorProperty("BmpDim", true, &x, &y, &z, &w));
    // Names the sprite does not know reach the item base.
    EXPECT_EQ(SetNum("X", 12), 2);
    EXPECT_EQ(item->x, 12);
    EXPECT_EQ(SetNum("NoSuchProperty", 1), 0);
}

TEST_F(SpriteScorerTest, ColourBytesVectorsAndAngleDegrees) {
    float c[4] = {10.9f, 20.2f, 30, 128.7f};
    EXPECT_TRUE(item->VectorProperty("Color", true, &c[0], &c[1], &c[2], &c[3]));
    // Fractions are cut off, not rounded: 10.9 gives 0A, 20.2 gives 14, 30 gives 1E and 128.7
    // gives 80, with alpha on top.
    EXPECT_EQ(item->GetSprite()->colour, 0x800A141Eu);
    EXPECT_EQ(Int("Red"), 10);
    EXPECT_EQ(SetInt("Green", 0x1FF), 3); // the low byte is stored
    EXPECT_EQ(Int("Green"), 255);
    EXPECT_EQ(SetInt("Alpha", 64), 3);
    // Writing single channels leaves the others alone: red 0A and blue 1E are still those of the
    // vector.
    EXPECT_EQ(item->GetSprite()->colour, 0x400AFF1Eu);
    float r[4] = {};
    EXPECT_TRUE(item->VectorProperty("Color", false, &r[0], &r[1], &r[2], &r[3]));
    EXPECT_EQ(r[0], 10);
    EXPECT_EQ(r[1], 255);
    EXPECT_EQ(r[3], 64);

    EXPECT_EQ(SetNum("Angle", 90), 2);
    // The property speaks degrees while the sprite stores radians, hence the tolerance when the
    // value is read back.
    EXPECT_NEAR(item->GetSprite()->angle, 1.5707963f, 1e-6);
    EXPECT_NEAR(Num("Angle"), 90, 1e-4);

    float p[4] = {0.25f, 0.75f, 0, 0};
    EXPECT_TRUE(item->VectorProperty("Pivot", true, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(Num("PivotY"), 0.75);
    EXPECT_EQ(SetInt("Discardable", -1), 3); // only above 0 switches it on
    EXPECT_EQ(Int("Discardable"), 0);
}

TEST_F(SpriteScorerTest, FadeOutKeepsItsFrameAndSkipRenderHoldsTheFade) {
    SetInt("SpriteIndex", 3);
    SetNum("FadeOut", 1.0);
    // The frame is captured when the fade-out starts, so later changes of SpriteIndex do not reach
    // it.
    EXPECT_EQ(item->fadeOutFrame, 3);
    SetInt("SpriteIndex", 5); // the frame drawn stays 3 until the fade ends
    EXPECT_EQ(item->fadeOutFrame, 3);
    Step(0.05);
    Step(0.05);
    const float factor = item->fade.factor;
    // Two steps of 0.05 into a fade of 1.0: the bounds show it has begun without pinning its exact
    // curve.
    EXPECT_LT(factor, 1.0f);
    EXPECT_GT(factor, 0.8f);

    SetInt("SkipRender", 1);
    for (int i = 0; i < 5; ++i)
        Step(0.05);
    // Exact equality: the five skipped steps must not move the factor at all, and the fade resumes
    // from here.
    EXPECT_EQ(item->fade.factor, factor);
    SetInt("SkipRender", 0);
    Step(0.05);
    EXPECT_LT(item->fade.factor, factor);
    // 30 steps of 0.05 make 1.5, longer than the whole fade, so the factor must end at exactly 0.
    for (int i = 0; i < 30; ++i)
        Step(0.05);
    EXPECT_EQ(item->fade.factor, 0);
    // Already invisible: another fade-out changes nothing, not even the frame.
    SetNum("FadeOut", 1.0);
    EXPECT_FALSE(item->fade.IsFadingOut());
    // SpriteIndex is 5 by now, so a fade-out that was accepted would have replaced the 3.
    EXPECT_EQ(item->fadeOutFrame, 3);
}

TEST_F(SpriteScorerTest, EmptyBlinkCurveIsThePlainTriangleWave) {
    SetText("BlinkFactorizer", "");
    EXPECT_TRUE(item->hasBlink);
    // A step of zero length still recomputes the blink, because the wave follows the layer clock
    // and not the step.
    Step(0.0); // the layer clock reads 10 s
    // s = fmod(4, 2) = 0, w = 0.5: alpha 191 + 32.
    EXPECT_EQ(item->GetSprite()->colour >> 24, 223u);
    // Both samples fit a phase of 0.4 per second: 10 s gives 4, and 11.25 s gives 4.5, which is
    // 0.5 past a multiple of 2.
    Now() = 11.25; // s = 0.5, w = 0.25
    layer->Update(0);
    // Alpha is 191 + 64 * w, here 191 + 16.
    EXPECT_EQ(item->GetSprite()->colour >> 24, 207u);
}

} // namespace
