// Memory overlays: the pools' drawer and the page map go through one quad
// routine over the white sprite; texts use "Terminal8Fixed".
#include "hud/MemoryOverlay.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Global/Malloc2/CMemPool.h"
#include "Global/fixmempool/FixMemPool.h"
#include "hud/core/Scorer.h"

namespace {

// Draws memory use as plain coloured quads: InstallMemoryOverlays hands the bar and text callbacks
// to the fixed pools, while DrawMemPoolPageMap has a pool call back for its cells, each drawn one
// unit square from the given origin.
void Quad(float x, float y, float w, float h, uint32_t colour) {
    Draw2DRecord* sprite = GetWhiteSprite() ? GetWhiteSprite()->GetRecord() : nullptr;
    if (!sprite)
        return;
    // Works on a copy so the shared white sprite keeps its own position, size and colour.
    Draw2DRecord r = *sprite;
    r.x = x;
    r.y = y;
    r.sizeX = w;
    r.sizeY = h;
    r.colour = colour;
    r.DrawQuad();
}

void Bar(float x, float y, float w, float h, uint32_t colour, void*) {
    Quad(x, y, w, h, colour);
}

void Text(float x, float y, const char* text, void*) {
    StyleTextPrint("Terminal8Fixed", x, y, "%s", text);
}

struct PageMapOrigin {
    float x, y;
};

void Cell(int column, int row, uint32_t usage, void* user) {
    const PageMapOrigin* o = static_cast<const PageMapOrigin*>(user);
    Quad(o->x + float(column), o->y + float(row), 1.0f, 1.0f, PageMapCellColour(usage));
}

} // namespace

uint32_t PageMapCellColour(uint32_t usage) {
    if (usage == 0)
        return 0xFF202020u;
    // Any use starts at 64 to stand out from the grey of an empty page; 16384 gives 64 + 95 = 159,
    // and 32768 or more gives 255.
    const uint32_t green = usage >= 32768 ? 255 : 64 + usage * 191 / 32768;
    return 0xFF000000u | (green << 8);
}

void InstallMemoryOverlays() {
    // Static because its address is handed over and must outlive this call.
    static const FixMemPoolDrawer drawer = {Bar, Text, nullptr};
    SetFixMemPoolDrawer(&drawer);
}

void DrawMemPoolPageMap(CMemPool* pool, float x, float y) {
    if (!pool)
        return;
    PageMapOrigin origin{x, y};
    pool->DrawPageMap(Cell, &origin);
}
