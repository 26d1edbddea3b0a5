// What the button mini-games share: the places of the four face-button
// prompts, a coloured ring drawn as triangle strips, short-lived circle
// effects around a point, the optional world anchor of a game (an entity's
// model node on the screen) and two shorthands that show a button prompt
// through the pad-prompt manager. Coordinates are the HUD's 640x480 screen.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class CSprite2D;
class cAbstractFile;

// Glyph frames of the mini-game button atlas by button (0 directional,
// 1 area, 2 jump, 3 ranged; the last four are the pad's alternate glyphs).
extern const uint32_t MiniGameButtonGlyphs[8];

// Set by a mini-game that shows its area prompt this frame; the HUD layer
// update clears it at the start of every HUD frame.
extern bool MiniGameAreaPromptShown;

// The place of button index's prompt: by index with a pad; without one the
// jump place, or the area place while the area prompt shows on the abbey
// catacombs. Any index outside 0..3 (with a pad) is the screen's centre.
void GetMiniGameButtonPos(float out[2], int index);

// The band between the two radii about (x, y), colours interpolated from the
// inner edge (inner colour, ARGB) to the outer one: three strips of 62
// vertices through the shared white sprite.
void DrawMiniGameRing(float x, float y, float innerRadius, float outerRadius, uint32_t innerColour,
                      uint32_t outerColour);
enum { kMiniGameRingStrips = 3, kMiniGameRingStripVertices = 62 };
// Strip k (0..2) of that ring: points, texture coordinates (two a vertex)
// and colours.
void BuildMiniGameRingStrip(int k, float x, float y, float innerRadius, float outerRadius, uint32_t innerColour,
                            uint32_t outerColour, V3D* points, float* uvs, uint32_t* colours);

// One circle effect of a list an owner holds (head null at first).
struct sCircleEffect {
    float x = 320, y = 240;
    float progress = 0;
    int32_t spriteFrame = -1;
    uint8_t done = 0;
    sCircleEffect* next = nullptr;
    float rate = 1.0f;
    uint32_t colour = 0xFFFFFF;
    float baseRadius = 10;
    float innerGrowth = 50;
    float outerGrowth = 100;
    uint8_t inverted = 0;
};
// A new green effect at (x, y) at the front of the list; the caller sets
// rate, colour, radii and inversion after.
sCircleEffect* AddCircleEffect(sCircleEffect** head, float x, float y, int unused, int spriteFrame);
// Advances and draws every effect (not while NoHUD is set), then frees the
// finished ones; the sprite is left unflipped with pivot (0, 0).
void UpdateCircleEffects(sCircleEffect** head, int layer, CSprite2D* sprite);
void DrawCircleEffect(sCircleEffect* effect, int layer, CSprite2D* sprite);
// Frees the whole list (owners' destructors).
void FreeCircleEffects(sCircleEffect** head);

// The mini-game's world anchor "ENTITY=<entity>#<node>" (CenterNodeMiniGame).
void SetMinGameNode(const char* entity, const char* node);
// The native "SetMinGameNode": two texts, anything else does nothing.
void SetMinGameNodeNative(cAbstractFile* args);
void ResetMiniGameCenter();
// The anchor's node in the world and on the screen; false (outputs left as
// they were) unless the anchor names a living entity whose model has the node.
bool GetMiniGameCenter(V3D* world, float screen[2]);

// The prompt of button index (0..3) at place through the manager's fast or
// slow prompt; any other index shows nothing.
void ShowMiniGameButtonFast(void* unused, const float place[2], int index, float alpha);
void ShowMiniGameButtonSlow(void* unused, const float place[2], int index, float alpha);

// Whether the action of the set ("Walk", "Inactive") is held (value above
// 0.5) in the player slot; a null action is never held.
bool MiniGameHeld(const char* set, const char* action, int slot);
// The player slot of a HUD layer: the layer's number, 0 outside 0..3.
int MiniGameSlot(int layer);
// A number in [lo, hi] from the game's generator (15 bits of it).
float MiniGameUniform(float lo, float hi);

// Registers "SetMinGameNode" (done before main as well).
void RegisterMiniGameNatives();

// What the prompts and rings draw, for tests and tools: each sprite frame
// drawn by the kit's prompts and each ring (frame -1) and text (frame -2).
struct sMiniGameDraw {
    // "ring", "glyph", "flash", "arrow", "pad", "stick", "cap", "turn", "key",
    // "keyBack"; the press games' "rect", "tapNow", "tapNowIcon", "tutorial",
    // "label"; the quick-time event's "qteFlash" and "qte".
    const char* what = "";
    int frame = 0;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    uint32_t colour = 0;
    uint32_t glow = 0;
    int rotate = 0;
    float innerRadius = 0, outerRadius = 0;
    uint32_t innerColour = 0, outerColour = 0;
    const char* text = "";
    V3D corners[4];
    float w = 0, h = 0; // a rectangle's size
    float gap = 0;      // a tap-now text's gap
};
typedef void (*MiniGameDrawTrace)(const sMiniGameDraw& draw);
void SetMiniGameDrawTrace(MiniGameDrawTrace trace);
void TraceMiniGameDraw(const sMiniGameDraw& draw);
