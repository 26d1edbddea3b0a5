// The lava, scroll and book page effects.
#include "Engine3d/Engine/TextureEffects.h"

#include "Engine3d/Render/D3DApp.h"

#include <cmath>
#include <cstring>
#include <vector>
#include <strings.h>

namespace {

// Turns an effect tag in a texture name into an object that repaints or replaces that texture.
// GetTextureEffectKind finds the tag and CreateTextureEffect builds the object, whose Update then
// takes the reference that owns it. Lava and scroll hold two images: source stays as loaded, while
// working is blended in place on each accepted tick and uploaded through the reference, so a
// picture depends on the ones before it. The book page effect has no pixels of its own and fetches
// a render target through the hooks when asked.
float g_cos[256];
bool g_cosReady = false;

void FillCosTable() {
    if (g_cosReady)
        return;
    for (int i = 0; i < 256; ++i)
        g_cos[i] = float(cos(i * 2.0 * M_PI / 256.0));
    g_cosReady = true;
}

// Non-negative remainder: negative sums stay inside the table and the tile.
int Wrap(int v, int n) {
    // In C++ the remainder takes the sign of v, so Wrap(-3, 128) gets r = -3 and returns 125. n
    // must be above zero.
    int r = v % n;
    return r < 0 ? r + n : r;
}

float TableAt(int i) {
    return g_cos[Wrap(i, 256)];
}

// Without a hook or an application the time stays 0, which never passes the 50 ms test in Update,
// so the effects stand still.
int32_t NowMs() {
    const TextureEffectHooks& h = GetTextureEffectHooks();
    if (h.frameTimeMs)
        return int32_t(h.frameTimeMs());
    CD3DApplication* app = GetD3DApplication();
    return app ? int32_t(app->Time() * 1000.0f) : 0;
}

// Halves the four bytes separately; the mask drops the bit shifted in from the neighbouring byte,
// so no channel carries into the next. Low bits are lost: 255 with 255 gives 127 + 127 = 254.
uint32_t Average(uint32_t a, uint32_t b) {
    return ((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu);
}

void LoadPair(const char* fileName, CImageRGBA* working, CImageRGBA* source) {
    if (fileName && working->Load(fileName, 0) == 0 && working->GetPixels())
        source->CopyFrom(*working, 15);
}

bool Usable(const CImageRGBA& working, const CImageRGBA& source) {
    return working.GetPixels() && source.GetPixels() && working.GetWidth() > 0 && working.GetHeight() > 0;
}

} // namespace

TextureEffectHooks& GetTextureEffectHooks() {
    static TextureEffectHooks hooks;
    return hooks;
}

int IFXTextura::Update(ITextureEffectTarget*) {
    return 0;
}

IDirect3DTexture9* IFXTextura::GetTexture() {
    return nullptr;
}

float LavaCos(float x) {
    FillCosTable();
    return TableAt(int(x * 256.0f / float(2.0 * M_PI)));
}

CFXTexLava::CFXTexLava(const char* fileName) {
    FillCosTable();
    LoadPair(fileName, &working, &source);
}

int CFXTexLava::Update(ITextureEffectTarget* reference) {
    int32_t t = NowMs();
    if (t < lastUpdateMs + 50)
        return 0;
    lastUpdateMs = t;
    if (!Usable(working, source))
        return 0;
    float s = float(t) * 0.001f;
    int w = working.GetWidth(), h = working.GetHeight();
    int tileW = source.GetWidth() < 128 ? source.GetWidth() : 128;
    int tileH = source.GetHeight() < 128 ? source.GetHeight() : 128;
    std::vector<int> dx(static_cast<size_t>(w));
    // The offset depends on the column alone, so it is worked out once per column and reused for
    // all rows. One wave spans about 128 columns (256 / 1.996) and shifts by up to 4 texels.
    for (int x = 0; x < w; ++x)
        dx[size_t(x)] = int(4.0f * TableAt(int(float(x) * 1.9964395f - s * 40.743664f)));
    uint32_t* out = reinterpret_cast<uint32_t*>(working.GetPixels());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetPixels());
    int srcW = source.GetWidth();
    for (int y = 0; y < h; ++y) {
        // The time factor 0.73 makes this wave run slower than the one in dx, and 7 * s adds a
        // steady drift: 70 texels after 10 seconds.
        int dy = int(4.0f * TableAt(int(float(y) * 1.9964395f - 0.73f * s * 40.743664f)) + 7.0f * s);
        for (int x = 0; x < w; ++x) {
            // The offsets cross over: dx, indexed by column, moves the row that is read, and dy,
            // computed per row, moves the column.
            int sy = Wrap(dx[size_t(x)] + y, tileH), sx = Wrap(dy + x, tileW);
            uint32_t& o = out[size_t(y) * size_t(w) + size_t(x)];
            // The old output weighs half, so an earlier picture fades to a half, a quarter, an
            // eighth over the following ticks.
            o = Average(src[size_t(sy) * size_t(srcW) + size_t(sx)], o);
        }
    }
    if (reference)
        reference->UploadImage(working, 0, 0, w, h);
    return 0;
}

CFXTexScroll::CFXTexScroll(const char* fileName) {
    LoadPair(fileName, &working, &source);
}

int CFXTexScroll::Update(ITextureEffectTarget* reference) {
    int32_t t = NowMs();
    if (t < lastUpdateMs + 50)
        return 0;
    lastUpdateMs = t;
    // Counted before the image check, so k numbers accepted ticks, starting at 0.
    int k = steps++;
    if (!Usable(working, source))
        return 0;
    int w = working.GetWidth(), h = working.GetHeight();
    int tileW = source.GetWidth() < 128 ? source.GetWidth() : 128;
    int tileH = source.GetHeight() < 128 ? source.GetHeight() : 128;
    uint32_t* out = reinterpret_cast<uint32_t*>(working.GetPixels());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetPixels());
    int srcW = source.GetWidth();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& o = out[size_t(y) * size_t(w) + size_t(x)];
            // Reading at x - k slides the picture right by one texel per tick: at k = 3, column 3
            // shows source column 0 and column 0 wraps round to 125 in a 128-wide tile.
            o = Average(src[size_t(Wrap(y, tileH)) * size_t(srcW) + size_t(Wrap(x - k, tileW))], o);
        }
    if (reference)
        reference->UploadImage(working, 0, 0, w, h);
    return 0;
}

IDirect3DTexture9* CFXBookRT::GetTexture() {
    const TextureEffectHooks& h = GetTextureEffectHooks();
    if (!h.menuPageTarget || !h.bookPageTexture)
        return nullptr;
    int target = h.menuPageTarget(page);
    if (target < 0 || target > 1)
        return nullptr;
    return h.bookPageTexture(target);
}

int GetTextureEffectKind(const char* name) {
    if (!name)
        return TEXFX_NONE;
    // Tries every opening bracket, so a tag may follow other bracketed text; the first one
    // recognised wins.
    for (const char* p = strchr(name, '('); p; p = strchr(p + 1, '(')) {
        if (strncasecmp(p, "(fxlava)", 8) == 0)
            return TEXFX_LAVA;
        if (strncasecmp(p, "(fxscroll)", 10) == 0)
            return TEXFX_SCROLL;
        // The page digit follows the 11 matched characters, so "(+fx:BookRT2" gives 3 + 2 = 5. At
        // worst p[11] is the terminator, which is still inside the string.
        if (strncasecmp(p, "(+fx:BookRT", 11) == 0)
            return TEXFX_BOOK_FIRST + (p[11] - '0');
    }
    return TEXFX_NONE;
}

// The caller owns the returned object. Kinds 3 to 6 become book pages 0 to 3, and a kind outside
// the listed ones gives null.
IFXTextura* CreateTextureEffect(int kind, ITextureEffectTarget* reference) {
    const char* file = reference ? reference->GetResolvedFileName() : nullptr;
    switch (kind) {
    case TEXFX_LAVA:
        return new CFXTexLava(file);
    case TEXFX_SCROLL:
        return new CFXTexScroll(file);
    case 3:
    case 4:
    case 5:
    case 6:
        return new CFXBookRT(kind - TEXFX_BOOK_FIRST);
    default:
        return nullptr;
    }
}
