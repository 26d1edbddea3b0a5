// The tab panel: a menu panel with a folder tab on its top edge, built from
// square tiles of one sheet on a grid.
#include "hud/items/MenuItems.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Language/Language.h"
#include "Global/TextWrap.h"
#include "hud/core/ScorerLayout.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Ignores case, so scripts may write property names in any case. strcasecmp takes no null, which
// is why SetProperty rejects a null name first.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

} // namespace

// Starts at -1, meaning not measured. It returns a reference so that the constructor can store the
// measured width, which Render reads for the notch of Type 2.
float& cTabScorer::MenuBackWidth() {
    static float width = -1;
    return width;
}

cTabScorer::cTabScorer() {
    x = 320;
    y = 240;
    UpdateLocalPos();
    sheet = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 0x20);
    sheet->colour = 0xFFFFFFFFu;
    static bool measured = false;
    // The flag is set before the font and label are looked up, so only the first panel built tries
    // to measure. Font and language texts must be loaded by then; otherwise the width stays at -1
    // and Render falls back to its default notch.
    if (!measured) {
        measured = true;
        CFont2D* font = GetFontByName("HoratioBig");
        const char* label = GetLanguageText("Menu_Back", false);
        if (font && label)
            MenuBackWidth() = MeasureTextWidth(int(std::strlen(label)), label, font);
    }
}

cTabScorer::~cTabScorer() {
    delete sheet;
}

// Turns the pixel size into whole cells, dropping the remainder: SizeX 200 with 14-pixel cells
// gives 14 columns and leaves 4 pixels over. HighRes is read here, so a change of it reaches the
// grid at the next write of a size or tab property.
void cTabScorer::UpdateGrid() {
    cell = HighRes ? 7 : 14;
    columns = int(SizeX / float(cell));
    rows = int(SizeY / float(cell));
    // Both ends at 0 means no tab span was chosen, so the tab takes the full width. Once TabEnd is
    // non-zero a later resize leaves the span as it is.
    if (TabInit == 0 && TabEnd == 0) {
        TabInit = 0;
        TabEnd = TabMax = columns;
    }
}

// The result tells which argument carried the value: 1 text, 2 number, 3 integer, and 0 for a null
// name. Names not handled here, or whose argument pointer is null, go on to the base class.
int cTabScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    auto integer = [&](int& field) {
        if (set)
            field = *value;
        else
            *value = field;
        return 3;
    };
    if (number && sheet) {
        if (Is(p, "ScaleX") || Is(p, "ScaleY")) {
            float& f = Is(p, "ScaleX") ? sheet->scaleX : sheet->scaleY;
            if (set)
                f = float(*number);
            else
                *number = f;
            return 2;
        }
    }
    if (number && (Is(p, "SizeX") || Is(p, "SizeY"))) {
        float& f = Is(p, "SizeX") ? SizeX : SizeY;
        if (!set) {
            *number = f;
            return 2;
        }
        f = float(*number);
        UpdateGrid();
        return 2;
    }
    if (value) {
        if (Is(p, "HighRes"))
            return integer(HighRes);
        // Write only here; a read falls through to the base class. The mode is used when "File"
        // builds the next sheet, so it has to be set before "File".
        if (Is(p, "BlendingMode") && set)
            return integer(BlendingMode);
        if (Is(p, "TabSpriteIndex"))
            return integer(TabSpriteIndex);
        if (sheet) {
            // Picks the byte's position in the ARGB colour, -1 for other names. Writing Green =
            // 0x80 to 0xFFFFFFFF gives 0xFFFF80FF; values are cut to their low byte, so 256 stores
            // 0.
            const int shift = Is(p, "Red") ? 16 : Is(p, "Green") ? 8 : Is(p, "Blue") ? 0 : Is(p, "Alpha") ? 24 : -1;
            if (shift >= 0) {
                uint32_t& c = sheet->colour;
                if (set)
                    c = (c & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
                else
                    *value = int((c >> shift) & 0xFFu);
                return 3;
            }
            if (Is(p, "Unit")) {
                if (set)
                    sheet->unitSize = *value != 0 ? 1 : 0;
                else
                    *value = sheet->unitSize ? 1 : 0;
                return 3;
            }
        }
        if (Is(p, "TabInit") || Is(p, "TabEnd") || Is(p, "TabMax")) {
            int& f = Is(p, "TabInit") ? TabInit : Is(p, "TabEnd") ? TabEnd : TabMax;
            integer(f);
            if (set)
                UpdateGrid();
            return 3;
        }
        if (Is(p, "SizeTabQuad"))
            return integer(SizeTabQuad);
        if (Is(p, "Type"))
            return integer(Type);
        if (Is(p, "Filled"))
            return integer(Filled);
    }
    if (text && set && Is(p, "File")) {
        // The name is copied before the old sheet is deleted, so it stays valid whatever the
        // pointer led to. Colour, scale and unit belong to the sheet, so values set before "File"
        // are lost with the old one.
        const std::string file = *text ? *text : "";
        delete sheet;
        sheet = new CSprite2D(file.c_str(), nullptr, BlendingMode, HighRes ? 0x10060u : 0x60u);
        sheet->colour = 0xFFFFFFFFu;
        return 1;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

// Draws one frame at a grid cell. The cell size sets only the position; the quad's size comes from
// the frame's extent in UV. The count rises even when the frame does not exist.
void cTabScorer::Tile(int column, int row, int frame, int turns, bool mirrored) {
    ++tilesDrawn;
    float tl[2] = {0, 0}, br[2] = {1, 1};
    if (!sheet->GetFrameUV(frame, tl, br))
        return;
    sheet->x = x + float(column * cell);
    sheet->y = y + float(row * cell);
    const float du = br[0] - tl[0], dv = br[1] - tl[1];
    const V3D points[4] = {V3D(0, 0, 0), V3D(du, 0, 0), V3D(du, dv, 0), V3D(0, dv, 0)};
    float corners[4][2] = {{tl[0], tl[1]}, {br[0], tl[1]}, {br[0], br[1]}, {tl[0], br[1]}};
    // The left-right flip comes before the turning, so a mirrored tile is flipped first and then
    // rotated.
    if (mirrored) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }
    float uv[8];
    for (int i = 0; i < 4; ++i) {
        // Each turn shifts the UV corners by one vertex, a quarter turn anticlockwise. With turns
        // = 1 the frame's top edge lands on the left side, so one edge frame serves all four
        // sides: 0 top, 1 left, 2 bottom, 3 right.
        const int c = (i + (turns & 3)) & 3;
        uv[2 * i] = corners[c][0];
        uv[2 * i + 1] = corners[c][1];
    }
    sheet->Draw(points, uv, nullptr, 4, 6);
}

// Stretches one frame over columns c0 to c1 - 1 and rows r0 to r1 - 1. The end values are
// exclusive, and an empty or reversed range draws nothing, so callers need not check narrow
// panels.
void cTabScorer::Fill(int c0, int r0, int c1, int r1, int frame) {
    ++tilesDrawn;
    float tl[2] = {0, 0}, br[2] = {1, 1};
    if (c1 <= c0 || r1 <= r0 || !sheet->GetFrameUV(frame, tl, br))
        return;
    sheet->x = x + float(c0 * cell);
    sheet->y = y + float(r0 * cell);
    const float du = (br[0] - tl[0]) * float(c1 - c0), dv = (br[1] - tl[1]) * float(r1 - r0);
    const V3D points[4] = {V3D(0, 0, 0), V3D(du, 0, 0), V3D(du, dv, 0), V3D(0, dv, 0)};
    const float uv[8] = {tl[0], tl[1], br[0], tl[1], br[0], br[1], tl[0], br[1]};
    sheet->Draw(points, uv, nullptr, 4, 6);
}

void cTabScorer::Render(int) {
    tilesDrawn = 0;
    if (!sheet)
        return;
    const int F = TabSpriteIndex, T = SizeTabQuad, N = columns, M = rows;
    if (Type == 4) {
        DrawFrameBox(sheet, F, x, y, SizeX, SizeY);
        return;
    }
    // Before the first grid update there is nothing to draw.
    if (N <= 0 || M <= 0)
        return;
    // Local copies, so the override below leaves the properties alone. A Type 0 panel without tab
    // height uses the tab's top row as its own top edge, over the full width.
    int S = TabInit, E = TabEnd;
    if (Type == 0 && T <= 0) {
        S = 0;
        E = N;
    }
    // Tab.
    for (int c = S + 1; c <= E - 2; ++c)
        Tile(c, 0, F + 1);
    Tile(S, 0, F);
    Tile(E - 1, 0, F, 3);
    for (int r = 1; r <= T - 1; ++r) {
        Tile(S, r, F + 1, 1);
        Tile(E - 1, r, F + 1, 3);
    }
    // The fill normally runs through row T, which opens the tab into the panel. Type 1 stops one
    // row earlier because its row T gets a separate edge that closes the tab off.
    if (Filled != 0 || Type == 1)
        Fill(S + 1, 1, E - 1, Type != 1 ? T + 1 : T, F + 2);
    if (T > 0) {
        if (Type == 1)
            Tile(E - 1, T, F + 6);
        else if (Type == 2 || Type == 3)
            Tile(E - 1, T, F + 3);
        else if (Type == 0)
            E < N ? Tile(E - 1, T, F + 3) : Tile(E - 1, T, F + 1, 3);
    }
    if (S > 0 && Type == 1)
        Tile(S, T, F + 6, 0, true);
    else if (S > 0)
        Tile(0, T, F + 5);
    else if (Type == 1)
        Tile(0, T, F + 8);
    if (Type == 1)
        for (int c = S + 1; c <= E - 2; ++c)
            Tile(c, T, F + 7);
    // Panel top edge.
    for (int c = E; c <= N - 2; ++c)
        Tile(c, T, F + 1);
    if (S > 0)
        Tile(S, T, F + 4);
    for (int c = 1; c <= S - 1; ++c)
        Tile(c, T, F + 1);
    // Left out for a Type 0 tab that reaches the last column: there the right side runs straight
    // on from tab to panel and has no corner.
    if (T > 0 && (Type != 0 || E < N))
        Tile(N - 1, T, F, 3);
    // Sides.
    const int B = Type == 3 ? M - 5 : M - 1;
    // Starts below whatever already occupies column 0. With T = 2 the side begins at row 2 when
    // the tab starts at the left edge, but at row 3 when S > 0, since row 2 then holds the panel's
    // corner.
    for (int r = (S > 0 ? 1 : 0) + (T > 1 ? T : 1); r <= B - 1; ++r)
        Tile(0, r, F + 1, 1);
    if (Type != 3) {
        Tile(0, M - 1, F, 1);
        Tile(N - 1, M - 1, F, 2);
    }
    for (int r = T + 1; r <= B - 1; ++r)
        Tile(N - 1, r, F + 1, 3);
    // Bottom.
    if (Type == 2) {
        const float width = MenuBackWidth();
        // Half the notch's width in cells, 4 when no width was measured. For a width of 70 and N =
        // 40, k is 5, n is 13 and m is 27, so the bottom edge is raised by one row over columns 14
        // to 26.
        const int k = width > 0 ? int(width / 14) : 4;
        const int n = N / 2 - k - 2, m = N / 2 + k + 2;
        for (int c = 1; c <= n - 1; ++c)
            Tile(c, M - 1, F + 1, 2);
        Tile(n, M - 1, F, 2);
        Tile(n, M - 2, F + 4, 2);
        for (int c = m + 1; c <= N - 2; ++c)
            Tile(c, M - 1, F + 1, 2);
        Tile(m, M - 1, F, 1);
        Tile(m, M - 2, F + 4, 1);
        for (int c = n + 1; c <= m - 1; ++c)
            Tile(c, M - 2, F + 1, 2);
        // Three blocks keep the fill out of the notch: the full-width body down to row M - 3, then
        // row M - 2 only to the left and right of it. Type 2 and 3 fill the body whatever Filled
        // says.
        Fill(1, T + 1, N - 1, M - 2, F + 2);
        Fill(1, M - 2, n, M - 1, F + 2);
        Fill(m + 1, M - 2, N - 1, M - 1, F + 2);
    } else if (Type == 3) {
        // One frame stands for the whole lower corner, so the sides stop above row M - 5 and the
        // bottom edge leaves out seven columns at each end. The right corner is the same frame
        // mirrored.
        Tile(0, M - 5, F + 14);
        Tile(N - 7, M - 5, F + 14, 0, true);
        for (int c = 7; c <= N - 8; ++c)
            Tile(c, M - 1, F + 1, 2);
        Fill(1, T + 1, N - 1, M - 5, F + 2);
        Fill(7, M - 5, N - 7, M - 1, F + 2);
    } else {
        for (int c = 1; c <= N - 2; ++c)
            Tile(c, M - 1, F + 1, 2);
        if (Filled != 0)
            Fill(1, T + 1, N - 1, M - 1, F + 2);
    }
}
