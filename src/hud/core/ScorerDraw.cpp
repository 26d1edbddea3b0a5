// Gap text, bevel box and integer power.
#include "hud/core/ScorerDraw.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"

#include <cstdio>
#include <cstring>

namespace {

// The flag set is shared by each print in DrawTextAroundGap, so the whole text and the two halves
// come out in the same mode.
constexpr int kPrintMode = 1 | 2 | 8 | 16;
constexpr uint32_t kDarkness = 0x200000;

} // namespace

// Colour, print flags and effect bits are written into the font itself and are not put back, so a
// later user of the same font must set its own.
void DrawTextAroundGap(CFont2D* font, float x, float y, const char* text, uint32_t colour, int alignment,
                       uint32_t effect, bool darkness, float gap) {
    if (!font)
        return;
    // A "%s" argument must not be null, so a missing text becomes an empty one here.
    const char* t = text ? text : "";
    font->colour = colour;
    font->printFlags = alignment;
    font->effectBits = effect | (darkness ? kDarkness : 0u);
    if (gap <= 0) {
        // The text is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        font->Printf(x, y, kPrintMode, "%s", t);
        return;
    }
    sGapTextPart parts[2];
    GapTextParts(font, x, y, t, gap, parts);
    for (const sGapTextPart& part : parts) {
        // Each half brings its own alignment and replaces the one set above, so the alignment
        // parameter decides the final placing only when gap <= 0.
        font->printFlags = part.alignment;
        font->Printf(part.x, part.y, kPrintMode, "%s", part.text);
    }
}

void GapTextParts(CFont2D* font, float x, float y, const char* text, float gap, sGapTextPart parts[2]) {
    std::snprintf(parts[0].text, sizeof(parts[0].text), "%s", text ? text : "");
    parts[1].text[0] = '\0';
    // Cutting at the marker in place turns "Press [] now" into "Press " and " now". Only the first
    // "[]" counts; a second one stays in the right half. Without a marker the right half is empty.
    if (char* mark = std::strstr(parts[0].text, "[]")) {
        *mark = '\0';
        std::snprintf(parts[1].text, sizeof(parts[1].text), "%s", mark + 2);
    }
    float leftSize[2] = {0, 0}, rightSize[2] = {0, 0};
    font->PrintfBox(nullptr, leftSize, 0, 0, "%s", parts[0].text);
    font->PrintfBox(nullptr, rightSize, 0, 0, "%s", parts[1].text);
    // Both halves share one vertical shift so that their lines stay level. Heights of 20 and 30
    // give 1.1 * 0.5 * 30 = 16.5.
    const float v = 1.1f * 0.5f * (leftSize[1] > rightSize[1] ? leftSize[1] : rightSize[1]);
    parts[0].x = x - gap;
    parts[1].x = x + gap;
    parts[0].y = parts[1].y = y - v;
    parts[0].alignment = 1;
    parts[1].alignment = 0;
}

void BevelBoxStrip(float w, float h, float bw, float bh, uint32_t bottom, uint32_t border, uint32_t top,
                   float points[24], float uvs[24], uint32_t colours[12]) {
    const uint32_t T = top ? top : bottom, B = bottom, R = border;
    // The sizes are doubled, so w = 10 gives an inside from -20 to 20, which is 40 units wide.
    const float W = 2 * w, H = 2 * h;
    // The first four points are the inside. The strip then alternates between outer and inner
    // corners around the frame, and the last point repeats the fifth to close it. Order matters:
    // the bottom side gets one triangle from points 2 to 4 and the other from points 9 to 11.
    const float p[12][2] = {{W, H},   {-W, H},           {W, -H},          {-W, -H},
                            {-W - bw, -H - bh},          {-W, H},          {-W - bw, H + bh},
                            {W, H},   {W + bw, H + bh},  {W, -H},          {W + bw, -H - bh},
                            {-W - bw, -H - bh}};
    const float t[12][2] = {{0.7f, 0.7f}, {0.3f, 0.7f}, {0.7f, 0.3f}, {0.3f, 0.3f}, {0, 0}, {0.3f, 0.7f},
                            {0, 1},       {0.7f, 0.7f}, {1, 1},       {0.7f, 0.3f}, {1, 0}, {0, 0}};
    // Inner corners keep the fill colours even where they serve the frame, so the frame blends
    // from the border colour outside to the fill inside.
    const uint32_t c[12] = {T, T, B, B, R, T, R, T, R, B, R, R};
    for (int i = 0; i < 12; ++i) {
        points[2 * i] = p[i][0];
        points[2 * i + 1] = p[i][1];
        uvs[2 * i] = t[i][0];
        uvs[2 * i + 1] = t[i][1];
        colours[i] = c[i];
    }
}

void DrawBevelBox(CSprite2D* sprite, float x, float y, float w, float h, float bw, float bh, uint32_t bottom,
                  uint32_t border, uint32_t top) {
    if (!sprite)
        return;
    float p[24], uv[24];
    uint32_t colours[12];
    BevelBoxStrip(w, h, bw, bh, bottom, border, top, p, uv, colours);
    V3D points[12];
    for (int i = 0; i < 12; ++i)
        points[i] = V3D(p[2 * i], p[2 * i + 1], 0);
    sprite->Reset();
    sprite->x = x;
    sprite->y = y;
    sprite->unitSize = 1;
    sprite->Draw(points, uv, colours, 12, 5);
}

float IntPower(float x, int n) {
    // The magnitude as unsigned, so that INT_MIN needs no negation.
    unsigned e = n < 0 ? 0u - unsigned(n) : unsigned(n);
    float result = 1, base = x;
    // Squaring takes one round per bit of the exponent. For x = 2, n = 5 (binary 101) the result
    // goes 2, 2, 32 while the base goes 2, 4, 16. With n = 0 the loop is skipped and the result is
    // 1.
    while (e) {
        if (e & 1)
            result *= base;
        base *= base;
        e >>= 1;
    }
    return n < 0 ? 1 / result : result;
}
