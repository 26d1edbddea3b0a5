// Drawing helpers shared by HUD items: a text split around a gap where a
// button picture goes, a bevelled box in one triangle strip, and an integer
// power.
#pragma once

#include <cstdint>

class CFont2D;
class CSprite2D;

// Darkness adds the "Darkness" effect. With gap <= 0 the whole text is drawn
// at (x, y); otherwise the text (at most 511 characters) is split at its
// first "[]": the left part ends gap units left of x, the right part starts
// gap units right of x, both raised by 1.1 times half the taller part.
void DrawTextAroundGap(CFont2D* font, float x, float y, const char* text, uint32_t colour, int alignment,
                       uint32_t effect, bool darkness, float gap);
// One print of a gap text: the part, where it goes and its alignment.
struct sGapTextPart {
    char text[512];
    float x, y;
    int alignment;
};
// The two prints DrawTextAroundGap makes for a positive gap (left part, then
// right part), measured in the font.
void GapTextParts(CFont2D* font, float x, float y, const char* text, float gap, sGapTextPart parts[2]);
// Inside from the top colour (0: the bottom colour) to the bottom colour,
// framed by a border of bw by bh in the border colour; corners at +-2w, +-2h
// about (x, y).
void DrawBevelBox(CSprite2D* sprite, float x, float y, float w, float h, float bw, float bh, uint32_t bottom,
                  uint32_t border, uint32_t top);
// The strip DrawBevelBox draws: 12 offsets (x, y), texture corners and colours.
void BevelBoxStrip(float w, float h, float bw, float bh, uint32_t bottom, uint32_t border, uint32_t top,
                   float points[24], float uvs[24], uint32_t colours[12]);
float IntPower(float x, int n);
