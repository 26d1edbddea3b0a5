// Gap text layout and prints, the bevel box's strip, and IntPower.
#include "Engine3d/Engine/Font2D.h"
#include "hud/core/ScorerDraw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// With x = 300 and a gap of 12 the left part ends at 288 and the right part starts at 312. Only
// the first mark splits; a later one stays in the text as it is.
TEST(ScorerDrawTest, GapTextSplitsAtTheFirstMarkAroundX) {
    CFont2D font("Gap");
    sGapTextPart parts[2];
    GapTextParts(&font, 300, 200, "Press[]to jump[]now", 12, parts);
    EXPECT_STREQ(parts[0].text, "Press");
    EXPECT_EQ(parts[0].alignment, 1); // ends at x - gap
    EXPECT_EQ(parts[0].x, 288);
    EXPECT_STREQ(parts[1].text, "to jump[]now");
    EXPECT_EQ(parts[1].alignment, 0); // starts at x + gap
    EXPECT_EQ(parts[1].x, 312);

    GapTextParts(&font, 300, 200, "No mark", 12, parts);
    // Without a mark the whole text becomes the left part and keeps its place at x - gap; the
    // right part is empty.
    EXPECT_STREQ(parts[0].text, "No mark");
    EXPECT_EQ(parts[0].x, 288);
    EXPECT_STREQ(parts[1].text, "");

    // A long text is cut to 511 characters.
    std::string longText(700, 'a');
    GapTextParts(&font, 0, 0, longText.c_str(), 1, parts);
    EXPECT_EQ(std::strlen(parts[0].text), 511u);
}

TEST(ScorerDrawTest, GapTextPrints) {
    CFont2D font("Gap");
    // The print record is shared by the whole program, so the test counts from its current value.
    const int before = Font2DLastPrint().count;
    DrawTextAroundGap(&font, 300, 200, "Left[]Right", 0xFF102030u, 4, 0x20000, true, 10);
    EXPECT_EQ(Font2DLastPrint().count, before + 2);
    // The left part is printed first, so the record holds the right one, at 300 + 10.
    EXPECT_STREQ(Font2DLastPrint().text, "Right");
    EXPECT_EQ(Font2DLastPrint().x, 310);
    EXPECT_EQ(Font2DLastPrint().mode, 1 | 2 | 8 | 16);
    // The caller's alignment 4 is not used here: each part brings its own, and the right part's is
    // 0.
    EXPECT_EQ(Font2DLastPrint().printFlags, 0);
    // The caller's 0x20000 is kept and 0x200000 is added to it.
    EXPECT_EQ(Font2DLastPrint().effectBits, 0x220000u);
    EXPECT_EQ(Font2DLastPrint().colour, 0xFF102030u);

    // No gap: the whole text once, with the caller's alignment.
    DrawTextAroundGap(&font, 300, 200, "Left[]Right", 0xFFFFFFFFu, 4, 0, false, 0);
    EXPECT_EQ(Font2DLastPrint().count, before + 3);
    EXPECT_STREQ(Font2DLastPrint().text, "Left[]Right");
    EXPECT_EQ(Font2DLastPrint().x, 300);
    EXPECT_EQ(Font2DLastPrint().printFlags, 4);
    EXPECT_EQ(Font2DLastPrint().effectBits, 0u);
}

// Twelve x, y pairs. The inner corners lie at twice the given size (20, 10), and the outer ones
// add the border (23, 12). Vertices 0 to 3 form the inside, the rest run round the border. The
// last vertex repeats vertex 4, which closes the bottom edge.
TEST(ScorerDrawTest, BevelStripVerticesAndColours) {
    float p[24], uv[24];
    uint32_t c[12];
    const uint32_t B = 0xFF0000FFu, R = 0xFF00FF00u, T = 0xFFFF0000u;
    BevelBoxStrip(10, 5, 3, 2, B, R, T, p, uv, c);
    const float expectP[24] = {20, 10, -20, 10, 20, -10, -20, -10, -23, -12, -20, 10,
                               -23, 12, 20, 10, 23, 12, 20, -10, 23, -12, -23, -12};
    const float expectUV[24] = {0.7f, 0.7f, 0.3f, 0.7f, 0.7f, 0.3f, 0.3f, 0.3f, 0, 0, 0.3f, 0.7f,
                                0,    1,    0.7f, 0.7f, 1,    1,    0.7f, 0.3f, 1, 0, 0,    0};
    // Inner vertices at y = 10 take T, those at y = -10 take B, and the outer ones take R.
    const uint32_t expectC[12] = {T, T, B, B, R, T, R, T, R, B, R, R};
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(p[i], expectP[i]) << i;
        EXPECT_FLOAT_EQ(uv[i], expectUV[i]) << i;
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c[i], expectC[i]) << i;
    // No top colour: the inside is one colour.
    BevelBoxStrip(10, 5, 3, 2, B, R, 0, p, uv, c);
    // Vertices 0 and 5 had the top colour above; with 0 passed for it they fall back to B.
    EXPECT_EQ(c[0], B);
    EXPECT_EQ(c[5], B);
}

// INT_MAX needs a method whose steps do not grow with n, and INT_MIN has no positive counterpart
// in an int, so n cannot simply be negated. 2 to that power is too small for a float and gives 0.
// A power of 0 gives 1, even for 0.
TEST(ScorerDrawTest, IntPower) {
    const struct {
        float x;
        int n;
        float expect;
    } cases[] = {
        {2, -3, 0.125f}, {2, 0, 1}, {0, 0, 1}, {-2, 3, -8}, {3, 5, 243}, {2, 30, 1073741824.0f},
        {1, INT_MAX, 1}, {-1, INT_MAX, -1}, {2, INT_MIN, 0}, {0.5f, -4, 16},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(IntPower(c.x, c.n), c.expect) << c.x << "^" << c.n;
}

} // namespace
