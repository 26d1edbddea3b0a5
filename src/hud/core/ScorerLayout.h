// HUD layout on the 640 x 480 virtual screen (which reaches past 0..640 on
// displays wider than 4:3): the valid rectangle, two x maps for the aspect
// in use, boxes and bars built from sprite-sheet frames, and the native
// script functions that animate an item's alpha or scale as its OnRender.
#pragma once

#include <cstdint>

class CSprite2D;

// The aspect ratio in use: the display's in menu view, else the camera's.
float ScorerAspectInUse();
bool ScorerMenuView();

void GetValidRectForArea(float area, float* left, float* top, float* right, float* bottom);
// For the area ValidViewArea.
void GetValidRect(float* left, float* top, float* right, float* bottom);
float ScaleScreenXForAspect(float x);
float ScaleScreenXForWideEdges(float x);

void DrawCornerBox(CSprite2D* sprite, int frame, float x, float y, float width, float height, uint32_t fill,
                   float pivotU, float pivotV);
void DrawFrameBox(CSprite2D* sprite, int frame, float x, float y, float width, float height);
// rect = (uLeft, vTop, uRight, vBottom); flags: 1 vertical, 2 shift the
// other edge, 4 reversed. A colour of 0 is the sprite's colour on entry.
// The bar's quads, offsets from the sprite's position: the remainder (only
// when the fill is below 1) then the filled part; returns how many.
struct sFillBarQuad {
    float corners[8];
    float uv[8];
    uint32_t colour;
};
int FillBarQuads(float scaleX, float scaleY, uint32_t colourOnEntry, float fill, int flags, float shear,
                 const float rectA[4], const float rectB[4], uint32_t colourA, uint32_t colourB, sFillBarQuad out[2]);
void DrawFillBar(CSprite2D* sprite, float x, float y, float fill, int flags, float shear, const float rectA[4],
                 const float rectB[4], uint32_t colourA, uint32_t colourB);

// Registers ScorerMetroUsrHere, ScorerSpriteGlow, ScorerSpriteFlash,
// ScorerSpriteFadeIn, ScorerSpriteFadeOut and ScorerSpriteFadeOutFinal
// (done before main as well).
void RegisterScorerNatives();
// The two process-wide values the natives share (tests start them afresh).
float& ScorerMetroPhase();
float& ScorerFadeOutFinalAccumulator();
