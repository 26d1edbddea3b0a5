// HUD layout, frame boxes, fill bars and the sprite-effect natives.
#include "hud/core/ScorerLayout.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The type test guards the downcast: a variable that is missing or of another type gives the
// fallback.
float FloatGvar(const char* name, float fallback) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : fallback;
}

// A variable that is missing or not a bool reads as false.
bool BoolGvar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

// Truncation toward zero kept inside int (NaN gives 0).
int ToInt(double v) {
    // NaN is the one value that differs from itself. It must go first, since both range tests
    // below are false for it and the final cast would be undefined.
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// One phase for all callers of MetroUsrHere; every call that finds its layer and a non-empty name
// advances it.
float g_metroPhase = 0;
float g_fadeOutFinal = 0;

} // namespace

float& ScorerMetroPhase() {
    return g_metroPhase;
}

float& ScorerFadeOutFinalAccumulator() {
    return g_fadeOutFinal;
}

// A running, open or sliding menu counts, and so does bookState 2. If the menu state can't be
// read, IsEyefinity alone decides.
bool ScorerMenuView() {
    sHudMenuState menu;
    if (ReadHudMenu(&menu) && (menu.running || menu.open || menu.slideRate != 0 || menu.bookState == 2))
        return true;
    return BoolGvar("IsEyefinity");
}

float ScorerAspectInUse() {
    return ScorerMenuView() ? FloatGvar("PhysicalAspectRatio", 1.7777778f) : FloatGvar("CameraAspectRatio", 1.7777778f);
}

// The half width h reduces to 240 * aspect, and area scales both half sizes about the centre (320,
// 240). Rounding goes outward, so the rectangle never loses a fraction. At 16:9 and area 0.5, b is
// 213.33, giving left 106, right 534, top 120 and bottom 360.
void GetValidRectForArea(float area, float* left, float* top, float* right, float* bottom) {
    const float a = ScorerAspectInUse();
    const float h = float((a * 480.0f - 640.0f) * 0.5f + 320.0f);
    const float b = h * area;
    *left = std::floor(320.0f - b);
    *top = std::floor(240.0f - 240.0f * area);
    *right = std::ceil(320.0f + b);
    *bottom = std::ceil(240.0f + 240.0f * area);
}

void GetValidRect(float* left, float* top, float* right, float* bottom) {
    GetValidRectForArea(GetScorerVars().ValidViewArea, left, top, right, bottom);
}

// Stretches the distance from the centre by aspect * 0.75, which is 1 at 4:3. The camera's ratio
// applies only outside menu view and when wider than 16:9: at 2.4, x = 0 becomes -256.
float ScaleScreenXForAspect(float x) {
    const float camera = FloatGvar("CameraAspectRatio", 1.7777778f);
    if (!ScorerMenuView() && camera > 1.7777779f)
        return camera * (x - 320.0f) * 0.75f + 320.0f;
    // Reached in menu view or with a camera no wider than 16:9. A 16:9 display takes x = 0 to
    // about -106.7, while 4:3 or narrower leaves x alone.
    const float physical = FloatGvar("PhysicalAspectRatio", 1.7777778f);
    if (physical > 1.3333334f)
        return physical * (x - 320.0f) * 0.75f + 320.0f;
    return x;
}

// Only the outer quarters move, by aspect * 0.5625, which is 1 at 16:9. With a camera ratio of
// 2.4, x = 0 goes to -112 and 160 to 104, but 161 stays, so the map is not continuous at the two
// limits.
float ScaleScreenXForWideEdges(float x) {
    if (ScorerMenuView() || (x > 160.0f && x < 480.0f))
        return x;
    const float camera = FloatGvar("CameraAspectRatio", 1.7777778f);
    if (camera > 1.7777779f)
        return (x - 320.0f) * camera * 0.5625f + 320.0f;
    return x;
}

// Draws the corners clockwise from the top left, mirroring the pivot on each axis so that (u, v)
// means the same point of every corner. The sprite is left with scale 1 and pivot (u, 1 - v).
void DrawCornerBox(CSprite2D* sprite, int frame, float x, float y, float width, float height, uint32_t fill,
                   float u, float v) {
    if (!sprite)
        return;
    sprite->scaleX = sprite->scaleY = 1;
    sprite->pivotX = u;
    sprite->pivotY = v;
    sprite->DrawFrameEx(frame, x, y, 0, 0);
    sprite->pivotX = 1 - u;
    sprite->pivotY = v;
    sprite->DrawFrameEx(frame, x + width, y, 1, 0);
    sprite->pivotX = 1 - u;
    sprite->pivotY = 1 - v;
    sprite->DrawFrameEx(frame, x + width, y + height, 2, 0);
    sprite->pivotX = u;
    sprite->pivotY = 1 - v;
    sprite->DrawFrameEx(frame, x, y + height, 3, 0);
    // Drawn last, so the fill covers the corners where they overlap. Without a white sprite the
    // box has corners only.
    if (CSprite2D* white = GetWhiteSprite()) {
        white->unitSize = 1;
        white->aspectCorrection = 1;
        white->pivotX = white->pivotY = 0;
        white->scaleX = width;
        white->scaleY = height;
        white->colour = fill;
        white->DrawAt(x, y);
        white->aspectCorrection = 0;
    }
}

// Builds the box from three consecutive frames: corner, edge and middle, on a 7 unit border. Width
// and height should be at least 14, as the stretch (w - 14) / 7 turns negative below that. A 100 x
// 50 box stretches its top edge by 86 / 7 and its sides by 36 / 7.
void DrawFrameBox(CSprite2D* s, int frame, float x, float y, float w, float h) {
    if (!s)
        return;
    s->scaleX = s->scaleY = 1;
    s->DrawFrameEx(frame, x, y, 0, 0);
    s->DrawFrameEx(frame, x + w - 7, y, 1, 0);
    s->DrawFrameEx(frame, x + w - 7, y + h - 7, 2, 0);
    s->DrawFrameEx(frame, x, y + h - 7, 3, 0);
    s->scaleX = (w - 14) / 7;
    s->scaleY = 1;
    s->DrawFrameEx(frame + 1, x + 7, y, 0, 0);
    s->DrawFrameEx(frame + 1, x + 7, y + h - 7, 0, 2);
    // The sides reuse the edge frame with orientation argument 1, so their height goes into
    // scaleX, the frame's own length, and not into scaleY.
    s->scaleX = (h - 14) / 7;
    s->scaleY = 1;
    s->DrawFrameEx(frame + 1, x, y + 7, 1, 2);
    s->DrawFrameEx(frame + 1, x + w - 7, y + 7, 1, 0);
    s->scaleX = (w - 14) / 7;
    s->scaleY = (h - 14) / 7;
    s->DrawFrameEx(frame + 2, x + 7, y + 7, 0, 0);
    s->scaleX = s->scaleY = 1;
}

namespace {

// The part [from, to] of a texture rectangle along the bar's axis, corner by
// corner in the quad's order.
void BarUV(const float rect[4], float from, float to, bool vertical, float uv[8]) {
    // Corners run top left, top right, bottom right, bottom left, the order FillBarQuads uses for
    // positions. With u from 0 to 0.5, the part 0.25 to 0.75 gives 0.125 to 0.375.
    const float ul = rect[0], vt = rect[1], ur = rect[2], vb = rect[3];
    if (!vertical) {
        const float a = ul + (ur - ul) * from, b = ul + (ur - ul) * to;
        const float q[8] = {a, vt, b, vt, b, vb, a, vb};
        std::memcpy(uv, q, sizeof(q));
    } else {
        const float a = vt + (vb - vt) * from, b = vt + (vb - vt) * to;
        const float q[8] = {ul, a, ur, a, ur, b, ul, b};
        std::memcpy(uv, q, sizeof(q));
    }
}

} // namespace

// Cuts the bar at fill into two slanted quads that share the cut edge. Fill is not clamped, so
// callers keep it within 0 to 1; at 0 the second quad is still returned, with no length. Shear is
// divided by the scale along the bar, which must not be 0.
int FillBarQuads(float scaleX, float scaleY, uint32_t c0, float fill, int flags, float shear, const float A[4],
                 const float B[4], uint32_t colourA, uint32_t colourB, sFillBarQuad out[2]) {
    const float W = A[2] - A[0], H = A[3] - A[1];
    const bool reversed = (flags & 4) != 0;
    // A reversed bar grows from the far end: fill 0.25 becomes 0.75, B takes the first three
    // quarters and A the last one. Rectangles and colours must be swapped together with it.
    if (reversed)
        fill = 1 - fill;
    const bool vertical = (flags & 1) != 0;
    const float k = vertical ? shear * (scaleX / scaleY) : shear * (scaleY / scaleX);
    // Shrinking by 1 - k makes room for the slant: the shifted edge ends at (1 + k)(1 - k)W, which
    // doesn't exceed W. With W = 100, k = 0.1, fill 0.25 and no flags, the top edge is cut at 22.5
    // and the bottom one, shifted by 9, at 31.5.
    const float Wk = W * (1 - k), Hk = H * (1 - k);
    // e1 shifts the top edge, or the left one of a vertical bar; e2 shifts the opposite edge. Just
    // one of them carries k.
    const float e1 = (flags & 2) ? k : 0, e2 = (flags & 2) ? 0 : k;
    const float* fillRect = reversed ? B : A;
    const float* restRect = reversed ? A : B;
    uint32_t fillColour = reversed ? colourB : colourA;
    uint32_t restColour = reversed ? colourA : colourB;
    int n = 0;
    if (fill < 1) {
        sFillBarQuad& q = out[n++];
        if (!vertical) {
            const float c[8] = {(e1 + fill) * Wk, 0, (e1 + 1) * Wk, 0, (e2 + 1) * Wk, Hk, (e2 + fill) * Wk, Hk};
            std::memcpy(q.corners, c, sizeof(c));
        } else {
            const float c[8] = {0, (e1 + fill) * Hk, Wk, (e2 + fill) * Hk, Wk, (e2 + 1) * Hk, 0, (e1 + 1) * Hk};
            std::memcpy(q.corners, c, sizeof(c));
        }
        // The texture is cut at the same fraction as the shape, so a changing fill uncovers the
        // image instead of squeezing it.
        BarUV(restRect, fill, 1, vertical, q.uv);
        q.colour = restColour ? restColour : c0;
    }
    sFillBarQuad& q = out[n++];
    if (!vertical) {
        const float c[8] = {e1 * Wk, 0, (e1 + fill) * Wk, 0, (e2 + fill) * Wk, Hk, e2 * Wk, Hk};
        std::memcpy(q.corners, c, sizeof(c));
    } else {
        const float c[8] = {0, e1 * Hk, Wk, e2 * Hk, Wk, (e2 + fill) * Hk, 0, (e1 + fill) * Hk};
        std::memcpy(q.corners, c, sizeof(c));
    }
    BarUV(fillRect, 0, fill, vertical, q.uv);
    q.colour = fillColour ? fillColour : c0;
    return n;
}

void DrawFillBar(CSprite2D* s, float x, float y, float fill, int flags, float shear, const float A[4],
                 const float B[4], uint32_t colourA, uint32_t colourB) {
    if (!s)
        return;
    s->x = x;
    s->y = y;
    sFillBarQuad quads[2];
    // The entry colour is passed here, before the loop overwrites s->colour, so a colour of 0
    // means the same for both quads. Afterwards the sprite keeps the filled part's colour.
    const int n = FillBarQuads(s->scaleX, s->scaleY, s->colour, fill, flags, shear, A, B, colourA, colourB, quads);
    for (int i = 0; i < n; ++i) {
        V3D p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = V3D(quads[i].corners[2 * c], quads[i].corners[2 * c + 1], 0);
        s->colour = quads[i].colour;
        // A fan of the four corners: the quad's two triangles.
        s->Draw(p, quads[i].uv, nullptr, 4, 6);
    }
}

namespace {

// The layer and item a native names, and the layer's clock.
struct NativeTarget {
    cScorer* layer = nullptr;
    cScorerItem* item = nullptr;
    char name[20] = "";
};

// Reads the layer index, then the item name, in the order the script passes them. True means both
// layer and item are set; on false the callers do nothing.
bool ReadTarget(cAbstractFile* args, NativeTarget* t) {
    int32_t layerIndex = -1;
    char buffer[128];
    if (!args || args->ReadInt32(&layerIndex) != 4 || args->ReadString(buffer, sizeof(buffer)) < 0)
        return false;
    // Names are cut to 19 characters before the lookup. strncpy leaves a longer name unterminated,
    // hence the next line.
    std::strncpy(t->name, buffer, sizeof(t->name) - 1);
    t->name[sizeof(t->name) - 1] = 0;
    t->layer = GetScorerLayer(layerIndex);
    if (!t->layer)
        return false;
    t->item = t->layer->GetItem(t->name);
    return t->item != nullptr;
}

// Stays 0 when the item's kind doesn't handle "Alpha".
int GetAlpha(cScorerItem* item) {
    int a = 0;
    item->SetProperty("Alpha", false, nullptr, nullptr, &a);
    return a;
}

void SetAlpha(cScorerItem* item, int a) {
    item->SetProperty("Alpha", true, nullptr, nullptr, &a);
}

void SetScale(cScorerItem* item, double s) {
    item->SetProperty("ScaleX", true, nullptr, &s, nullptr);
    item->SetProperty("ScaleY", true, nullptr, &s, nullptr);
}

void SetVisible(cScorerItem* item, bool on) {
    int v = on ? 1 : 0;
    item->SetProperty("Visible", true, nullptr, nullptr, &v);
}

// Animates four items whose names differ in the last character, as rings growing in an endless
// loop. It reads its own arguments because ReadTarget would demand that the name as passed exists.
void MetroUsrHere(cAbstractFile* args) {
    int32_t layerIndex = -1;
    char buffer[128];
    if (!args || args->ReadInt32(&layerIndex) != 4 || args->ReadString(buffer, sizeof(buffer)) < 0)
        return;
    buffer[19] = 0;
    const size_t n = std::strlen(buffer);
    cScorer* layer = GetScorerLayer(layerIndex);
    // The last character becomes the ring's digit: an empty name names no ring.
    if (!layer || n == 0)
        return;
    float& phase = g_metroPhase;
    phase += layer->step;
    if (phase < 0)
        phase = 0;
    // Keeps the remainder so the motion stays even: 1.2 becomes 0.2. A jump to 2 or more restarts
    // at 0.
    if (phase > 1)
        phase = phase < 2 ? phase - 1 : 0;
    for (int i = 0; i < 4; ++i) {
        buffer[n - 1] = char('0' + i);
        cScorerItem* item = layer->GetItem(buffer);
        if (!item)
            continue;
        // Ring 0 fades in, ring 3 fades out, the others stay opaque. At phase 0.5 the alphas are
        // 127, 255, 255, 128 and the scales 0.25, 0.75, 1.25, 1.75. At phase 1 each ring matches
        // the next one at phase 0, so the wrap doesn't show.
        const int a = i == 0 ? ToInt(255 * phase) : (i == 3 ? 255 - ToInt(255 * phase) : 255);
        SetAlpha(item, a);
        SetScale(item, (i + phase) * 0.5);
    }
}

void SpriteGlow(cAbstractFile* args) {
    NativeTarget t;
    if (!ReadTarget(args, &t))
        return;
    // A triangle wave between 255 and 128 that repeats every 255 / 680 of a time unit: time 0
    // gives 255, and 0.25 gives |170 - 127| + 128 = 171.
    const int a = std::abs(ToInt(double(t.layer->time) * 680) % 255 - 127) + 128;
    SetAlpha(t.item, a);
}

void SpriteFlash(cAbstractFile* args) {
    NativeTarget t;
    if (!ReadTarget(args, &t))
        return;
    // q is the place in a cycle of 255 steps. Alpha climbs by 20 a step up to step 12, falls by
    // about 2 a step through step 127, and is 0 for the rest.
    const float q = float(std::abs(ToInt(double(t.layer->time) * 450) % 255)) / 255.0f;
    const int a = q <= 0.05f ? ToInt(q * 5100) : (q <= 0.5f ? 255 - ToInt(q * 510) : 0);
    SetAlpha(t.item, a);
}

// At least 1, so a fade still advances when the clock moved by less than a millisecond.
int FrameMillis(const cScorer* layer) {
    const int d = ToInt((double(layer->time) - double(layer->prevTime)) * 1000);
    return d < 1 ? 1 : d;
}

// Adds one alpha level per millisecond, so a full fade takes about 255 ms. The item's own alpha is
// the only progress kept, and a fade therefore starts from whatever alpha the item has.
void SpriteFadeIn(cAbstractFile* args) {
    NativeTarget t;
    if (!ReadTarget(args, &t))
        return;
    const int d = FrameMillis(t.layer);
    const int a = GetAlpha(t.item);
    // Comparing with 255 - d avoids the overflow a + d could have after a very long frame.
    const int next = a > 255 - d ? 255 : a + d;
    SetAlpha(t.item, next);
    if (next >= 255) {
        // Removing the callback ends the animation; otherwise the next render would run it again.
        t.item->onRender.Clear();
        SetVisible(t.item, true);
    }
}

void SpriteFadeOut(cAbstractFile* args) {
    NativeTarget t;
    if (!ReadTarget(args, &t))
        return;
    const int d = FrameMillis(t.layer);
    const int a = GetAlpha(t.item);
    // With 16 ms frames, alpha 20 goes to 4 and then to 0, where the item is hidden.
    const int next = a - d < 1 ? 0 : a - d;
    SetAlpha(t.item, next);
    if (next <= 0) {
        t.item->onRender.Clear();
        SetVisible(t.item, false);
    }
}

// Despite the name, alpha rises here, from 0 to 255 over FadeOutFinalTime. The elapsed time is
// shared, not kept per item: two items fading at once would both advance it, and a fade that is
// broken off leaves its time to the next. With a total of 2, 0.5 elapsed gives 63.
void SpriteFadeOutFinal(cAbstractFile* args) {
    NativeTarget t;
    if (!ReadTarget(args, &t))
        return;
    g_fadeOutFinal += t.layer->time - t.layer->prevTime;
    const float total = GetScorerVars().FadeOutFinalTime;
    // A total of 0 or less finishes at once, which also avoids the division.
    int a = total > 0 ? ToInt(double(g_fadeOutFinal) * 255.0 / double(total)) : 255;
    if (a > 255)
        a = 255;
    SetAlpha(t.item, a);
    if (a >= 255) {
        // Reset so that the next fade starts from 0.
        g_fadeOutFinal = 0;
        t.item->onRender.Clear();
    }
}

// Constructing g_natives performs the registration during static initialisation.
struct Natives {
    Natives() { RegisterScorerNatives(); }
} g_natives;

} // namespace

void RegisterScorerNatives() {
    // Static because the registry is given the entries' addresses.
    static NativeScriptFuncEntry entries[6];
    static const struct {
        const char* name;
        PyNativeFunc function;
    } rows[6] = {{"ScorerMetroUsrHere", MetroUsrHere},         {"ScorerSpriteGlow", SpriteGlow},
                 {"ScorerSpriteFlash", SpriteFlash},           {"ScorerSpriteFadeIn", SpriteFadeIn},
                 {"ScorerSpriteFadeOut", SpriteFadeOut},       {"ScorerSpriteFadeOutFinal", SpriteFadeOutFinal}};
    // Names already registered are skipped, so calling this again after the static registration
    // adds nothing twice.
    for (int i = 0; i < 6; ++i)
        if (!FindNativeScriptFunc(rows[i].name))
            RegisterNativeScriptFunc(&entries[i], rows[i].name, rows[i].function);
}
