// The squad displays' own drawing steps, each told to the draw trace first.
#pragma once

#include <cstdint>

class CFont2D;
class CSprite2D;

// Frame (0: the sprite's own rectangle) at (x, y) with quarter turns and mirror bits.
void SquadBlit(CSprite2D* sprite, const char* what, int frame, float x, float y, int orient = 0, int mirror = 0);
// The text with "%s" in the mode and colour, the alignment (0 left, 1 right,
// 4 centre) and the effect bits added; the shared font gets its own settings
// back after. fontName is what the trace reports.
void SquadPrint(CFont2D* font, const char* fontName, const char* what, float x, float y, int mode, const char* text,
                uint32_t colour, int align, uint32_t effects = 0);
