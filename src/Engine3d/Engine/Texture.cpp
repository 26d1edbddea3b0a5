// The texture records, their loading in two steps and the device textures.
#include "Engine3d/Engine/Texture.h"

#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/D3DX.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Keeps every texture as a CTextura record on one list and makes its Direct3D texture on demand.
// CreateTextureObject links a record and lets LoadFromFile classify it by name and flags; the
// pixels reach the device later, in CreateDeviceTexture, from a decoded image, from file bytes
// kept in memory or straight from disk. GetDeviceTexture serves records without kept bytes, while
// GetDeviceTextureCached also creates and evicts those with them. Device textures can be released
// and rebuilt while the records stay, which is how a device reset is survived. The list and the
// memory totals are shared without locking.
CTextura* g_head = nullptr;
int32_t g_memoryTotal = 0;
bool g_resetting = false;
// The all-ones frame number makes the first real frame count as new, so the first cached lookup
// runs its scan.
TextureCacheStats g_cache = {0xFFFFFFFFu, 0, 0, 0, 0};
int g_loadCounters[4] = {};
uint32_t g_loadCountersFrame = 0xFFFFFFFFu;

// A device hook wins outright, even when it returns null; the application is asked only when no
// hook is set.
IDirect3DDevice9* Device() {
    TextureManagerHooks& h = GetTextureManagerHooks();
    if (h.device)
        return h.device();
    CD3DApplication* app = GetD3DApplication();
    return app ? app->GetDevice() : nullptr;
}

bool IsExtendedDevice() {
    IDirect3DDevice9* d = Device();
    return d && d->IsExtended();
}

// Extended (9Ex) devices do not accept the managed pool, so their textures live in the default
// pool.
D3DPOOL TexturePool() {
    return IsExtendedDevice() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

bool Empty(const char* s) {
    return !s || !*s;
}

// Names are cut at TEX_NAME_MAX characters, so out needs room for one more. A null name becomes an
// empty string.
void CopyName(char* out, const char* name) {
    size_t n = name ? strlen(name) : 0;
    if (n > TEX_NAME_MAX)
        n = TEX_NAME_MAX;
    if (n)
        memcpy(out, name, n);
    out[n] = 0;
}

bool PShadersOn() {
    // The render device's switch; without it pixel shaders count as on.
    cGvar* v = FindGvar("R_PShaders");
    return !v || v->GetType() != GVAR_TYPE_INT || static_cast<cIGvar*>(v)->GetValue() != 0;
}

// True when the text right before the name's last '.' is the tag.
bool TagBeforeExtension(const char* name, const char* tag) {
    // For "wall.bump.tga" the last dot is at 9 and ".bump" has 5 characters, so the comparison
    // starts at 4. The length test keeps it from starting before the name.
    const char* dot = strrchr(name, '.');
    size_t n = strlen(tag);
    return dot && size_t(dot - name) >= n && strncasecmp(dot - n, tag, n) == 0;
}

uint32_t Frame() {
    return RenderFrameCounter();
}

// The per-frame counts start again on a new frame.
int* LoadCountersOfThisFrame() {
    // Slots 1 and 2 count within a frame; slots 0 and 3 keep growing. Reaching the array through
    // this function is what makes the reset happen before a new frame's first count.
    if (g_loadCountersFrame != Frame()) {
        g_loadCountersFrame = Frame();
        g_loadCounters[1] = g_loadCounters[2] = 0;
    }
    return g_loadCounters;
}

} // namespace

TextureManagerHooks& GetTextureManagerHooks() {
    static TextureManagerHooks hooks;
    return hooks;
}

void SetTextureDeviceResetInProgress(bool resetting) {
    g_resetting = resetting;
}

int* TextureLoadCounters() {
    return LoadCountersOfThisFrame();
}

const TextureCacheStats& GetTextureCacheStats() {
    return g_cache;
}

CTextura* GetTextureList() {
    return g_head;
}

bool IsAcceptableTextureName(const char* name) {
    if (Empty(name))
        return false;
    if (strlen(name) > TEX_NAME_MAX) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture name longer than %d characters refused: '%.64s...'\n",
                      TEX_NAME_MAX, name);
        return false;
    }
    // Checks each path segment on its own, with either slash as separator: "a/../b" is refused,
    // while "a..b" and "..." pass.
    for (const char* p = name; *p;) {
        const char* end = p + strcspn(p, "/\\");
        if (end - p == 2 && p[0] == '.' && p[1] == '.') {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture name outside the data folder refused: '%s'\n", name);
            return false;
        }
        p = *end ? end + 1 : end;
    }
    return true;
}

// Records ---------------------------------------------------------------

CTextura::CTextura(const char* file, const char* opacity, uint32_t f) : flags(f) {
    CopyName(fileName, file);
    CopyName(opacityName, opacity);
    width = height = bitsPerPixel = memoryBytes = refCount = 0;
    // Only the initial wish: LoadFromFile can switch mipmaps off for bump maps and on for normal
    // maps.
    wantsMipmaps = !(f & TEX_NO_MIPMAPS);
    if (f & TEX_NO_MIPMAPS_24BIT)
        wantsMipmaps = false;
    ++GetTextureVars().R_Tex_Count;
    // The record is on the list before anything is loaded, so a failed load must delete it to take
    // it off again.
    next = g_head;
    g_head = this;
}

CTextura::~CTextura() {
    --GetTextureVars().R_Tex_Count;
    // Goes first because it takes this record's memoryBytes out of the shared total.
    ReleaseDeviceTexture(this);
    delete image;
    image = nullptr;
    MemFree(fileData);
    fileData = nullptr;
    // Searching by link lets the head be removed like any other record. FreeAllTextures depends on
    // this step moving g_head on.
    for (CTextura** p = &g_head; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
}

int CTextura::AddRef(CTextura* t) {
    return t ? ++t->refCount : -1;
}

// Dropping to zero deletes nothing; the record stays until FreeUnusedTextures or an explicit
// delete.
int CTextura::Release(CTextura* t) {
    return t ? --t->refCount : -1;
}

IDirect3DTexture9* CTextura::GetDeviceTexture(CTextura* t) {
    if (!t)
        return nullptr;
    // Creates on first use. Records holding file bytes are left out because GetDeviceTextureCached
    // manages their lifetime, so for them this returns whatever exists now.
    if (!t->deviceTexture && !t->fileData)
        t->CreateDeviceTexture();
    return t->deviceTexture;
}

void CTextura::ReleaseDeviceTexture(CTextura* t) {
    if (!t)
        return;
    // memoryBytes is subtracted here and zeroed below, so a second release changes nothing in the
    // total.
    g_memoryTotal -= t->memoryBytes;
    if (t->deviceTexture) {
        VideoRamUsed() -= EstimateTextureMemory(t->deviceTexture);
        t->deviceTexture->Release();
        t->deviceTexture = nullptr;
    }
    t->memoryBytes = 0;
    t->created = false;
}

// First step of loading: derives format, alpha and kind from the name and flags. With decode
// false, a .bmp, .tga or .tex record gets only an empty image object, which tells
// CreateDeviceTexture to call back with decode true. A .png or .ddc file is read into memory
// undecoded. Other extensions load nothing here and are read from disk at creation.
HRESULT CTextura::LoadFromFile(bool decode) {
    if (!DataFileExists(fileName))
        return D3DERR_NOTFOUND;
    const char* dot = strrchr(fileName, '.');
    if (!dot)
        return E_INVALIDARG;
    static const char* const kDdsKinds[] = {".dds", ".dds1", ".dds2", ".dds3", ".ddc", ".ddx", ".ddy", ".ddv"};
    keepsFileFormat = false;
    for (const char* k : kDdsKinds)
        keepsFileFormat = keepsFileFormat || strcasecmp(dot, k) == 0;
    ddx = strcasecmp(dot, ".ddx") == 0;
    ddy = strcasecmp(dot, ".ddy") == 0;
    ddv = strcasecmp(dot, ".ddv") == 0;
    width = height = 0;
    bitsPerPixel = 32;
    hasAlpha = alphaFromName = false;
    char lower[TEX_NAME_MAX + 1];
    for (size_t i = 0;; ++i) {
        lower[i] = char(tolower((unsigned char)fileName[i]));
        if (!fileName[i])
            break;
    }
    // Matches anywhere in the path, folders included, unlike the tags below, which must stand
    // right before the extension.
    if (strstr(lower, ".alpha.")) {
        bitsPerPixel = 32;
        hasAlpha = alphaFromName = true;
    }
    if (TagBeforeExtension(fileName, ".bump")) {
        bitsPerPixel = 16;
        bump = true;
        wantsMipmaps = wantsMipmaps && GetTextureVars().BumpMipmap != 0;
        // With pixel shaders off, a bump map is reported as not found, so CreateTextureObject
        // drops its record.
        if (!PShadersOn())
            return D3DERR_NOTFOUND;
    }
    if (TagBeforeExtension(fileName, ".cube"))
        kind = TEXKIND_CUBE;
    else if (TagBeforeExtension(fileName, ".volume"))
        kind = TEXKIND_VOLUME;
    // Comes after the bump and mipmap decisions so that it overrides them: a normal map gets 32
    // bits, alpha and mipmaps whatever the constructor chose.
    if (flags & TEX_NORMAL_MAP) {
        bitsPerPixel = 32;
        hasAlpha = normalMap = wantsMipmaps = true;
        bump = false;
    }
    if (flags & TEX_PREMULTIPLIED) {
        bitsPerPixel = 32;
        hasAlpha = true;
    }
    bool decoded = strcasecmp(dot, ".bmp") == 0 || strcasecmp(dot, ".tga") == 0 || strcasecmp(dot, ".tex") == 0;
    if (decoded) {
        delete image;
        image = new CImageRGBA();
        // A separate opacity file means the texture will have alpha, which is known before either
        // file is decoded.
        if (!Empty(opacityName)) {
            bitsPerPixel = 32;
            hasAlpha = alphaFromName = true;
        }
        if (!decode)
            return D3D_OK;
        if (image->Load(fileName, 0) != 0) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture '%s' not decoded\n", fileName);
            delete image;
            image = nullptr;
            return D3DERR_NOTFOUND;
        }
        width = image->GetWidth();
        height = image->GetHeight();
        CImageRGBA opacity;
        // An opacity file that fails to load is not an error; the texture goes on without it.
        bool haveOpacity = !Empty(opacityName) && opacity.Load(opacityName, 0) == 0 && opacity.GetPixels();
        // Normal-map and premultiplied textures skip this plain copy because their packing
        // functions below read the opacity image themselves.
        if (haveOpacity && !(flags & (TEX_NORMAL_MAP | TEX_PREMULTIPLIED))) {
            opacity.AverageChannels(7, 8);
            image->CopyFrom(opacity, 8);
        }
        if (flags & TEX_NORMAL_MAP)
            PackNormalMapDXT5(image, haveOpacity ? &opacity : nullptr);
        if (flags & TEX_PREMULTIPLIED)
            PremultiplyWithOpacity(image, haveOpacity ? &opacity : nullptr);
        return D3D_OK;
    }
    if (strcasecmp(dot, ".png") == 0 || strcasecmp(dot, ".ddc") == 0) {
        void* data = nullptr;
        uint32_t size = 0;
        if (!LoadFileToMemory(fileName, &data, &size, 0))
            return D3DERR_NOTFOUND;
        // A repeated load replaces the kept bytes, which the record owns until its destructor.
        MemFree(fileData);
        fileData = static_cast<uint8_t*>(data);
        fileSize = int32_t(size);
    }
    return D3D_OK;
}

// Records which part of the level has alpha above zero, as a UV rectangle in seenUV, and for level
// 0 also the strongest alpha along each side of that part. Levels must arrive in order from 0,
// because each one is merged with the rectangle of the level before.
void CTextura::NoteSeenBounds(const CImageRGBA& level, uint32_t index, bool alphaExact) {
    const int w = level.GetWidth(), h = level.GetHeight();
    const uint8_t* p = level.GetPixels();
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    // A row's seen span is its first and last texel of alpha above zero.
    for (int y = 0; p && y < h; ++y) {
        const uint8_t* alpha = p + size_t(y) * size_t(w) * 4 + 3;
        int first = 0;
        // The scan from the left stops at w for an empty row, which is skipped; the scan from the
        // right therefore needs no bound, as it must meet a seen texel.
        while (first < w && alpha[size_t(first) * 4] == 0)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (alpha[size_t(last) * 4] == 0)
            --last;
        x0 = first < x0 ? first : x0;
        x1 = last > x1 ? last : x1;
        y0 = y < y0 ? y : y0;
        y1 = y;
    }
    if (index == 0) {
        // 255 is the cautious default, kept when nothing is seen or when the surface will not
        // store alpha exactly.
        for (uint8_t& a : seenEdgeAlpha)
            a = 255;
        if (x1 >= 0 && alphaExact) {
            const auto at = [p, w](int x, int y) { return p[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
            // Sides run left, top, right, bottom, each taking the largest alpha in its column or
            // row of the bounding box.
            uint8_t side[4] = {0, 0, 0, 0};
            for (int y = y0; y <= y1; ++y) {
                side[0] = std::max(side[0], at(x0, y));
                side[2] = std::max(side[2], at(x1, y));
            }
            for (int x = x0; x <= x1; ++x) {
                side[1] = std::max(side[1], at(x, y0));
                side[3] = std::max(side[3], at(x, y1));
            }
            // A side lying on the image border keeps 255; only one with at least one unseen row or
            // column beyond it gets its measured alpha.
            const bool inside[4] = {x0 > 0, y0 > 0, x1 < w - 1, y1 < h - 1};
            for (int i = 0; i < 4; ++i)
                seenEdgeAlpha[i] = inside[i] && side[i] > 0 ? side[i] : 255;
        }
    }
    float* out = seenUV[index];
    if (x1 < 0) {
        // An inverted rectangle is neutral in the merge below: minimum with 1 and maximum with 0
        // leave the other level's values unchanged.
        out[0] = out[1] = 1;
        out[2] = out[3] = 0; // nothing seen
    } else {
        // A linear fetch weighs a texel from half a texel outside it.
        auto clamp01 = [](float f) { return f < 0 ? 0.0f : f > 1 ? 1.0f : f; };
        // With seen columns 2 to 5 of 8, the span is (2 - 0.5) / 8 = 0.1875 to (5 + 1.5) / 8 =
        // 0.8125.
        out[0] = clamp01((float(x0) - 0.5f) / float(w));
        out[1] = clamp01((float(y0) - 0.5f) / float(h));
        out[2] = clamp01((float(x1) + 1.5f) / float(w));
        out[3] = clamp01((float(y1) + 1.5f) / float(h));
    }
    // The union makes rectangles grow or stay as levels get smaller, so the last recorded one
    // covers all levels noted so far.
    if (index > 0) {
        const float* above = seenUV[index - 1];
        for (int i = 0; i < 2; ++i) {
            out[i] = above[i] < out[i] ? above[i] : out[i];
            out[i + 2] = above[i + 2] > out[i + 2] ? above[i + 2] : out[i + 2];
        }
    }
    seenLevels = int32_t(index) + 1;
}

// Writes one level and then calls itself for the next, passing its own finished pixels as the
// source. Each level thus derives from the one above, and sharpening or tinting carries down the
// chain. Level 0 is uploaded unaltered.
HRESULT CTextura::FillLevel(IDirect3DTexture9* target, const CImageRGBA& source, uint32_t level) {
    D3DSURFACE_DESC desc;
    HRESULT hr = target->GetLevelDesc(level, &desc);
    if (FAILED(hr))
        return hr;
    CImageRGBA work;
    if (!work.Resize(int(desc.Width), int(desc.Height)))
        return E_OUTOFMEMORY;
    work.CopyFrom(source, 15);
    const TextureVars& v = GetTextureVars();
    if (level > 0) {
        work.Sharpen();
        if (v.MipmapFade) {
            CImageRGBA tint;
            if (tint.Resize(work.GetWidth(), work.GetHeight())) {
                tint.Fill(0x0064C8FFu);
                work.BlendRect(0, 0, tint, 0, 0, work.GetWidth(), work.GetHeight(), 10, 256);
            }
        }
        // Replaces the picture with a flat colour per level, level 3 and beyond sharing the last
        // one, so the level being sampled shows on screen.
        if (v.MipmapColor)
            work.Fill(level == 1 ? 0x8000FF00u : level == 2 ? 0x80FF0000u : 0x800000FFu);
    }
    // Requiring level == seenLevels keeps the recorded levels contiguous from 0. Only the two
    // formats with usable alpha are noted, and four-bit alpha is passed as inexact because it
    // rounds.
    if (level == uint32_t(seenLevels) && level < uint32_t(kMaxSeenLevels) &&
        (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_A4R4G4B4))
        NoteSeenBounds(work, level, desc.Format == D3DFMT_A8R8G8B8);
    IDirect3DDevice9* device = Device();
    IDirect3DSurface9* scratch = nullptr;
    // Pixels go through a 32-bit scratch surface so that D3DX converts them to whatever format the
    // target has.
    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &scratch);
    if (FAILED(hr))
        return hr;
    D3DLOCKED_RECT locked;
    hr = scratch->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(hr)) {
        const uint8_t* src = work.GetPixels();
        for (uint32_t y = 0; y < desc.Height; ++y) {
            // Rows step by Pitch, which may be larger than width * 4.
            uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
            for (uint32_t x = 0; x < desc.Width; ++x, src += 4) {
                // The image stores R, G, B, A bytes; A8R8G8B8 lies in memory as B, G, R, A.
                row[x * 4 + 0] = src[2];
                row[x * 4 + 1] = src[1];
                row[x * 4 + 2] = src[0];
                row[x * 4 + 3] = src[3];
            }
        }
        scratch->UnlockRect();
        IDirect3DSurface9* surface = nullptr;
        hr = target->GetSurfaceLevel(level, &surface);
        if (SUCCEEDED(hr)) {
            hr = D3DXLoadSurfaceFromSurface(surface, nullptr, nullptr, scratch, nullptr, nullptr, D3DX_FILTER_POINT, 0);
            surface->Release();
        }
    }
    scratch->Release();
    if (FAILED(hr))
        return hr;
    // The recursion ends at the texture's own level count, so a one-level texture stops after
    // level 0.
    if (wantsMipmaps && level + 1 < target->GetLevelCount())
        return FillLevel(target, work, level + 1);
    return D3D_OK;
}

// Second step of loading: builds the device texture from the first source available, in the order
// image, fileData, disk file. It does not release an existing device texture, so callers
// rebuilding one release it first.
HRESULT CTextura::CreateDeviceTexture() {
    IDirect3DDevice9* device = Device();
    if (!device)
        return D3DERR_INVALIDCALL;
    // loadFailed stays set until ReleaseAllDeviceTextures clears it, which keeps a refused texture
    // from being retried at every use. creating stops a nested call for the same record.
    if (loadFailed || creating)
        return E_FAIL;
    // Runs its destructor on every return path, so creating is always cleared. The load is counted
    // only if the record had no texture before and has one now.
    struct Creating {
        CTextura& t;
        bool had;
        explicit Creating(CTextura& texture) : t(texture), had(texture.deviceTexture != nullptr) { t.creating = true; }
        ~Creating() {
            t.creating = false;
            if (had || !t.deviceTexture)
                return;
            int* c = LoadCountersOfThisFrame();
            ++c[0];
            ++c[2];
            c[3] += t.width * t.height;
        }
    } guard(*this);
    const TextureVars& v = GetTextureVars();
    HRESULT hr = D3D_OK;
    if (image) {
        // The image object exists but holds no pixels, either because only the first step has run
        // or because an earlier creation freed them, so the file is decoded now.
        if (!image->GetPixels()) {
            delete image;
            image = nullptr;
            if (FAILED(LoadFromFile(true)))
                return E_FAIL;
        }
        // Counts four bytes per source pixel whatever the device format: 256 x 256 adds 262144.
        memoryBytes = 4 * width * height;
        g_memoryTotal += memoryBytes;
        int depth = (flags & TEX_NO_MIPMAPS_24BIT) ? 24 : bitsPerPixel;
        D3DFORMAT format;
        // Bump maps take signed formats; an alpha flag selects the variant with a luminance
        // channel.
        if (bump)
            format =
                depth >= 24 ? (hasAlpha ? D3DFMT_X8L8V8U8 : D3DFMT_Q8W8V8U8) : (hasAlpha ? D3DFMT_L6V5U5 : D3DFMT_V8U8);
        else
            format = depth >= 24 ? (hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8)
                                 : (hasAlpha ? D3DFMT_A4R4G4B4 : D3DFMT_R5G6B5);
        uint32_t w = uint32_t(width), h = uint32_t(height), levels = 0;
        // D3DX may change the size and the format to ones the device supports, so w and h can
        // differ from width and height from here on.
        D3DXCheckTextureRequirements(device, &w, &h, nullptr, 0, &format, D3DPOOL_MANAGED);
        // One alpha bit would lose soft edges, so four bits are asked for instead and the
        // requirements are checked again.
        if (format == D3DFMT_A1R5G5B5) {
            format = D3DFMT_A4R4G4B4;
            D3DXCheckTextureRequirements(device, &w, &h, nullptr, 0, &format, D3DPOOL_MANAGED);
        }
        // FillLevel notes bounds only when the level equals seenLevels, so a rebuild has to start
        // again from zero.
        seenLevels = 0;
        levels = wantsMipmaps ? 0 : 1;
        if (levels == 0)
            levels = uint32_t(MipLevelCount(int(w), int(h)));
        IDirect3DTexture9* tex = nullptr;
        hr = device->CreateTexture(w, h, levels, 0, format, TexturePool(), &tex);
        if (SUCCEEDED(hr))
            hr = FillLevel(tex, *image, 0);
        if (SUCCEEDED(hr)) {
            deviceTexture = tex;
            created = true;
            VideoRamUsed() += EstimateTextureMemory(tex);
            // Needs the decoded pixels, so it must come before the Free below.
            if (v.BuildDDS)
                BuildCompressedTexture(this, image, 0);
        } else {
            if (tex)
                tex->Release();
            // Nothing went to the device, so nothing is counted.
            g_memoryTotal -= memoryBytes;
            memoryBytes = 0;
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : device texture for '%s' not created: 0x%08X\n", fileName,
                          unsigned(hr));
        }
        // The pixels are not kept after upload, but the object is, so a later creation takes this
        // branch again and decodes the file anew.
        image->Free();
        if (FAILED(hr))
            return hr;
        // File bytes stay in memory after creation, so a texture evicted by the cache can be
        // rebuilt without touching the disk.
        hasMipmaps = deviceTexture->GetLevelCount() > 1;
    } else if (fileData) {
        // D3DFMT_UNKNOWN makes D3DX keep the format found in the file.
        D3DFORMAT format = keepsFileFormat
                               ? D3DFMT_UNKNOWN
                               : ChooseTextureFormat(bitsPerPixel, hasAlpha, bitsPerPixel <= 8, bump, keepsFileFormat);
        IDirect3DTexture9* tex = nullptr;
        hr = D3DXCreateTextureFromFileInMemoryEx(device, fileData, uint32_t(fileSize), D3DX_DEFAULT, D3DX_DEFAULT,
                                                 wantsMipmaps ? 0 : 1, 0, format, TexturePool(), D3DX_FILTER_TRIANGLE,
                                                 D3DX_FILTER_BOX, 0, nullptr, nullptr, &tex);
        if (FAILED(hr)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture '%s' not created from its file: 0x%08X\n", fileName,
                          unsigned(hr));
            return hr;
        }
        deviceTexture = tex;
        created = true;
        D3DSURFACE_DESC desc;
        tex->GetLevelDesc(0, &desc);
        width = int32_t(desc.Width);
        height = int32_t(desc.Height);
        hasMipmaps = tex->GetLevelCount() > 1;
        // Stamped as used now, so that the eviction scan does not see a new texture as an old one.
        lastUsedFrame = int32_t(Frame());
    } else {
        TextureManagerHooks& hooks = GetTextureManagerHooks();
        if (hooks.abortRequested && hooks.abortRequested()) {
            // An aborted load counts as failed, so later uses return at once instead of asking the
            // hook again.
            loadFailed = true;
            return E_FAIL;
        }
        if (v.TexFakeLoad == 1 || (v.TexFakeLoad == 2 && wantsMipmaps)) {
            // The file is opened and closed without being read, and the record is then marked
            // failed so that no texture is made.
            cStdFile* f = StdFileOpen(fileName, "rb");
            if (f)
                StdFileClose(f);
            loadFailed = true;
            return E_FAIL;
        }
        void* data = nullptr;
        uint32_t size = 0;
        if (!LoadFileToMemory(fileName, &data, &size, 0)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture file '%s' not read\n", fileName);
            return D3DERR_NOTFOUND;
        }
        // Here the total counts the size of the file, not an estimate of what the device uses.
        memoryBytes = int32_t(size);
        g_memoryTotal += memoryBytes;
        D3DXIMAGE_INFO info;
        hr = D3DXGetImageInfoFromFileInMemory(data, size, &info);
        D3DFORMAT format = keepsFileFormat
                               ? D3DFMT_UNKNOWN
                               : ChooseTextureFormat(bitsPerPixel, hasAlpha, bitsPerPixel <= 8, bump, keepsFileFormat);
        IDirect3DTexture9* tex = nullptr;
        if (SUCCEEDED(hr)) {
            if (kind == TEXKIND_2D) {
                // Files with more levels than allowed lose their largest ones. With 11 levels and
                // a limit of 9, two are skipped and nine are created.
                int maxMips = std::max(1, TextureMaxMipCount());
                uint32_t levels = std::min(info.MipLevels, uint32_t(maxMips));
                uint32_t skip = info.MipLevels > uint32_t(maxMips) ? info.MipLevels - uint32_t(maxMips) : 0;
                hr = D3DXCreateTextureFromFileInMemoryEx(
                    device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, format, TexturePool(),
                    D3DX_FILTER_TRIANGLE, D3DX_SKIP_DDS_MIP_LEVELS(skip, D3DX_FILTER_BOX), 0, nullptr, nullptr, &tex);
                if (SUCCEEDED(hr)) {
                    D3DSURFACE_DESC desc;
                    tex->GetLevelDesc(0, &desc);
                    // Shifts back to the size in the file: a 1024-wide file with two levels
                    // skipped has a 256-wide top level, and 256 << 2 = 1024.
                    width = int32_t(desc.Width << skip);
                    height = int32_t(desc.Height << skip);
                }
            } else if (kind == TEXKIND_CUBE) {
                IDirect3DCubeTexture9* cube = nullptr;
                hr = D3DXCreateCubeTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, info.MipLevels, 0,
                                                             format, TexturePool(), D3DX_FILTER_TRIANGLE,
                                                             D3DX_FILTER_BOX, 0, nullptr, nullptr, &cube);
                // All kinds are held through the one deviceTexture pointer; kind tells which it
                // is.
                tex = cube;
                if (SUCCEEDED(hr)) {
                    D3DSURFACE_DESC desc;
                    tex->GetLevelDesc(0, &desc);
                    // Cube faces are square, so one edge gives both sizes.
                    width = height = int32_t(desc.Width);
                }
            } else {
                IDirect3DVolumeTexture9* volume = nullptr;
                hr = D3DXCreateVolumeTextureFromFileInMemoryEx(
                    device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, info.MipLevels, 0, format,
                    TexturePool(), D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX, 0, nullptr, nullptr, &volume);
                tex = volume;
                if (SUCCEEDED(hr)) {
                    D3DSURFACE_DESC desc;
                    tex->GetLevelDesc(0, &desc);
                    width = height = int32_t(desc.Width);
                }
            }
        }
        // Freed before the result is tested, so both outcomes release the file bytes; the texture
        // holds its own copy of the pixels.
        MemFree(data);
        if (FAILED(hr)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture '%s' not created: 0x%08X\n", fileName, unsigned(hr));
            g_memoryTotal -= memoryBytes;
            memoryBytes = 0;
            return hr;
        }
        deviceTexture = tex;
        created = true;
        VideoRamUsed() += EstimateTextureMemory(tex);
        hasMipmaps = tex->GetLevelCount() > 1;
    }
    // Reached by all three sources once they have succeeded.
    if (deviceTexture && GetTextureVars().TextureLOD > 0)
        SetTextureLOD(deviceTexture, uint32_t(GetTextureVars().TextureLOD));
    return D3D_OK;
}

// Manager ---------------------------------------------------------------

CTextura* FindTexture(const char* file, const char* opacity) {
    if (Empty(file))
        return nullptr;
    for (CTextura* t = g_head; t; t = t->next) {
        if (strcasecmp(t->fileName, file) != 0)
            continue;
        // Both names must agree: without an opacity name only a record that has none matches, so
        // the same file can be listed once per opacity partner.
        if (Empty(opacity) ? t->opacityName[0] == 0 : (t->opacityName[0] && strcasecmp(t->opacityName, opacity) == 0))
            return t;
    }
    return nullptr;
}

CTextura* FindTextureByAnyName(const char* name) {
    if (Empty(name))
        return nullptr;
    // Either name may match, and the first hit from the newest record wins. The empty check above
    // matters, since an empty name would match every record without opacity.
    for (CTextura* t = g_head; t; t = t->next)
        if (strcasecmp(t->fileName, name) == 0 || strcasecmp(t->opacityName, name) == 0)
            return t;
    return nullptr;
}

HRESULT CreateTextureObject(const char* file, const char* opacity, int, uint32_t flags) {
    if (Empty(file) || !IsAcceptableTextureName(file) || (!Empty(opacity) && !IsAcceptableTextureName(opacity)))
        return E_INVALIDARG;
    // An existing record counts as success and keeps its original flags; the ones passed now are
    // ignored.
    if (FindTexture(file, opacity))
        return D3D_OK;
    CTextura* t = new CTextura(file, opacity, flags);
    if (FAILED(t->LoadFromFile(false))) {
        DebugPrintf("Texture '%s' not loaded\n", file);
        delete t;
        return E_FAIL;
    }
    // The new record has a reference count of zero. Until AcquireTexture raises it,
    // FreeUnusedTextures would remove it.
    return D3D_OK;
}

CTextura* AcquireTexture(const char* file, const char* opacity) {
    CTextura* t = FindTexture(file, opacity);
    if (t)
        CTextura::AddRef(t);
    return t;
}

// Deletes whatever the reference count is, so no holder may use the pointer afterwards; null is
// accepted.
void DeleteTexture(CTextura* t) {
    delete t;
}

int DeleteTextureByName(const char* file, const char* opacity) {
    DeleteTexture(FindTexture(file, opacity));
    return 0;
}

void FreeUnusedTextures() {
    for (CTextura* t = g_head; t;) {
        // The successor is read before the delete destroys the link.
        CTextura* n = t->next;
        if (t->refCount == 0)
            delete t;
        t = n;
    }
}

void FreeAllTextures() {
    // Each destructor unlinks its record and moves g_head on, which ends the loop.
    while (g_head)
        delete g_head;
}

// Pure lookup: null means either no such record or one whose device texture does not exist yet.
IDirect3DTexture9* FindDeviceTexture(const char* file, const char* opacity) {
    CTextura* t = FindTexture(file, opacity);
    return t ? t->deviceTexture : nullptr;
}

HRESULT GetTextureInfo(CTextura* t, TextureInfo* info) {
    if (!t)
        return D3DERR_NOTFOUND;
    // info may be null, which turns the call into a test of the record alone. Sizes can still be 0
    // before the first creation.
    if (info)
        *info = TextureInfo{t->width,      t->height,          t->flags, t->alphaFromName ? 1 : 0,
                            t->hasMipmaps, t->keepsFileFormat, t->kind};
    return D3D_OK;
}

HRESULT ReleaseAllDeviceTextures() {
    // Textures on an extended device survive a reset, so they are kept. RecreateAllDeviceTextures
    // makes the same test, and the two must agree.
    if (g_resetting && IsExtendedDevice())
        return D3D_OK;
    for (CTextura* t = g_head; t; t = t->next) {
        CTextura::ReleaseDeviceTexture(t);
        // Gives textures whose creation was refused another chance after the release.
        t->loadFailed = false;
    }
    return D3D_OK;
}

HRESULT ReleaseDeviceTextureByName(const char* file, const char* opacity) {
    CTextura* t = FindTexture(file, opacity);
    if (!t)
        return D3DERR_NOTFOUND;
    CTextura::ReleaseDeviceTexture(t);
    return D3D_OK;
}

HRESULT RefreshTexture(const char* name) {
    CTextura* t = FindTextureByAnyName(name);
    if (!t)
        return D3DERR_NOTFOUND;
    if (t->fileData)
        return D3DERR_NOTAVAILABLE;
    // Only releases: the next GetDeviceTexture builds the texture again from the file, so an
    // edited file shows up then.
    CTextura::ReleaseDeviceTexture(t);
    if (GetTextureManagerHooks().refreshMaterials)
        GetTextureManagerHooks().refreshMaterials();
    return D3D_OK;
}

HRESULT RecreateDeviceTexture(const char* file, const char* opacity) {
    CTextura* t = FindTexture(file, opacity);
    if (!t)
        return D3DERR_NOTFOUND;
    if (t->fileData)
        return D3DERR_NOTAVAILABLE;
    return t->CreateDeviceTexture();
}

HRESULT RecreateAllDeviceTextures() {
    if (g_resetting && IsExtendedDevice())
        return D3D_OK;
    // Follows ReleaseAllDeviceTextures. Single failures do not stop the loop or reach the return
    // value; records with kept bytes wait for their next cached use.
    for (CTextura* t = g_head; t; t = t->next)
        if (!t->fileData)
            t->CreateDeviceTexture();
    return D3D_OK;
}

int32_t GetTextureMemoryTotal() {
    return g_memoryTotal;
}

// Returns the device texture for drawing. Records without kept file bytes get what exists; the
// others are created on demand, and the first such call of each frame also looks for one texture
// to evict.
IDirect3DTexture9* GetDeviceTextureCached(CTextura* t) {
    if (!t)
        return nullptr;
    if (!t->fileData)
        return t->deviceTexture;
    uint32_t frame = Frame();
    // The scan walks the whole list, so it runs once per frame. It evicts at most one texture each
    // time, which spreads the cost when the cache is over its limit.
    if (g_cache.lastCheckFrame != frame) {
        g_cache.lastCheckFrame = frame;
        g_cache.usesThisFrame = 0;
        g_cache.pixelsThisFrame = 0;
        int count = 0;
        CTextura* oldest = nullptr;
        for (CTextura* r = g_head; r; r = r->next) {
            if (!r->fileData || !r->deviceTexture)
                continue;
            ++count;
            // A candidate must have gone unused for more than 100 frames: last used in frame 50,
            // it qualifies from frame 151. If none does, the cache may stay above CachedTex.
            if (uint32_t(r->lastUsedFrame) + 100 < frame && (!oldest || r->lastUsedFrame < oldest->lastUsedFrame))
                oldest = r;
        }
        // Taken before the eviction, so it can be one higher than what remains.
        g_cache.inMemoryWithDevice = count;
        if (count > GetTextureVars().CachedTex && oldest)
            CTextura::ReleaseDeviceTexture(oldest);
    }
    // Counts each texture once per frame. It has to come before the creation below, which stamps
    // lastUsedFrame with the current frame and would hide the first use.
    if (uint32_t(t->lastUsedFrame) != frame) {
        ++LoadCountersOfThisFrame()[1];
        ++g_cache.usesThisFrame;
        g_cache.pixelsThisFrame += int64_t(t->width) * t->height;
    }
    // Also covers t having just been evicted by the scan above. creations counts attempts,
    // successful or not.
    if (!t->deviceTexture) {
        t->CreateDeviceTexture();
        ++g_cache.creations;
    }
    t->lastUsedFrame = int32_t(frame);
    return t->deviceTexture;
}

void DumpTextureUsage(int x, int y, int depth, bool toLog) {
    struct Group {
        char name[256];
        int count;
        int64_t bytes;
    };
    std::vector<Group> groups;
    for (CTextura* t = g_head; t; t = t->next) {
        char folder[256];
        const char* slash = strrchr(t->fileName, '/');
        size_t n = slash ? size_t(slash - t->fileName) : 0;
        n = std::min(n, sizeof(folder) - 1);
        // Upper case makes folders that differ only in case print alike.
        for (size_t i = 0; i < n; ++i)
            folder[i] = char(toupper((unsigned char)t->fileName[i]));
        folder[n] = 0;
        int seen = 0;
        // Cuts at the depth-th slash: "textures/city/walls/a.tga" at depth 2 gives
        // "TEXTURES/CITY". Starting at 1 ignores a leading slash, and a depth of 0 or less never
        // matches, leaving the full folder.
        for (size_t i = 1; i < n; ++i)
            if (folder[i] == '/' && ++seen == depth) {
                folder[i] = 0;
                break;
            }
        Group* g = nullptr;
        for (Group& e : groups)
            if (strcasecmp(e.name, folder) == 0)
                g = &e;
        if (!g) {
            // Beyond 128 groups, textures in new folders are left out, while those in known
            // folders still count.
            if (groups.size() >= 128)
                continue;
            groups.push_back(Group{});
            // Taken after push_back, which may move the elements and leave earlier pointers
            // dangling.
            g = &groups.back();
            memcpy(g->name, folder, strlen(folder) + 1);
        }
        ++g->count;
        g->bytes += t->memoryBytes;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return strcmp(a.name, b.name) < 0; });
    if (toLog)
        DebugPrintf("\nDumpTextureUsage (%d) (%d)\n", depth, int(groups.size()));
    for (size_t j = 0; j < groups.size(); ++j) {
        char line[320];
        snprintf(line, sizeof(line), "%s (%d %dKb)\n", groups[j].name, groups[j].count, int(groups[j].bytes / 1024));
        if (toLog)
            DebugPrintf("%s", line);
        else if (GetTextureManagerHooks().drawText)
            GetTextureManagerHooks().drawText(x + int(j / 42) * 310, y + int(j % 42) * 9, line);
    }
}

const char* D3DFormatName(D3DFORMAT f) {
    switch (f) {
// Builds the case label and the returned string from one token, so the two cannot disagree.
// Formats not listed fall to the default text.
#define NAME(x)                                                                                                        \
    case D3DFMT_##x:                                                                                                   \
        return #x;
        NAME(UNKNOWN)
        NAME(R8G8B8)
        NAME(A8R8G8B8)
        NAME(X8R8G8B8)
        NAME(R5G6B5)
        NAME(X1R5G5B5)
        NAME(A1R5G5B5)
        NAME(A4R4G4B4)
        NAME(R3G3B2)
        NAME(A8)
        NAME(A8R3G3B2)
        NAME(X4R4G4B4)
        NAME(A2B10G10R10)
        NAME(G16R16)
        NAME(A8P8)
        NAME(P8)
        NAME(L8)
        NAME(A8L8)
        NAME(A4L4)
        NAME(V8U8)
        NAME(L6V5U5)
        NAME(X8L8V8U8)
        NAME(Q8W8V8U8)
        NAME(V16U16)
        NAME(A2W10V10U10)
        NAME(D16_LOCKABLE)
        NAME(D32)
        NAME(D15S1)
        NAME(D24S8)
        NAME(D24X8)
        NAME(D24X4S4)
        NAME(D16)
        NAME(VERTEXDATA)
        NAME(INDEX16)
        NAME(INDEX32)
        NAME(DXT1)
        NAME(DXT2)
        NAME(YUY2)
        NAME(DXT3)
        NAME(DXT4)
        NAME(DXT5)
        NAME(UYVY)
#undef NAME
    default:
        return "(invalid D3DFMT)";
    }
}

// Bump is decided first, then palettes for low depth without alpha, then compression, then plain
// formats. Depth 32 with alpha gives A8R8G8B8; depth 16 without gives R5G6B5. CreateDeviceTexture
// calls this only when keeps is false, so it does not get the DXT results.
D3DFORMAT ChooseTextureFormat(int depth, bool hasAlpha, bool lowDepth, bool bump, bool keeps) {
    if (bump) {
        if (keeps && depth == 16)
            return D3DFMT_DXT1;
        return depth >= 24 ? (hasAlpha ? D3DFMT_X8L8V8U8 : D3DFMT_Q8W8V8U8) : (hasAlpha ? D3DFMT_L6V5U5 : D3DFMT_V8U8);
    }
    if (lowDepth && !hasAlpha)
        return D3DFMT_P8;
    if (keeps)
        return hasAlpha ? D3DFMT_DXT5 : D3DFMT_DXT1;
    return depth >= 24 ? (hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8) : (hasAlpha ? D3DFMT_A4R4G4B4 : D3DFMT_R5G6B5);
}

static float BytesPerPixelOf(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A16B16G16R16F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    case D3DFMT_DXT1:
        // DXT1 packs 16 texels into 8 bytes.
        return 0.5f;
    default:
        return FormatBytesPerPixel(f) == 4 ? 4.0f : 1.0f;
    }
}

// Sums all levels from their own size and format: the top level of a 256 x 256 DXT1 texture adds
// 32768. One unreadable level makes the whole estimate 0.
float EstimateTextureMemory(IDirect3DTexture9* tex) {
    if (!tex)
        return 0;
    float total = 0;
    for (uint32_t l = 0; l < tex->GetLevelCount(); ++l) {
        D3DSURFACE_DESC d;
        if (FAILED(tex->GetLevelDesc(l, &d)))
            return 0;
        total += float(d.Width) * float(d.Height) * BytesPerPixelOf(d.Format);
    }
    return total;
}

// Moves X into alpha and Y into green, the two channels DXT5 keeps most precisely, and puts a
// height from the opacity image into red. Works in place and does nothing unless NormalDXT is set.
void PackNormalMapDXT5(CImageRGBA* image, const CImageRGBA* opacity) {
    if (!GetTextureVars().NormalDXT || !image || !image->GetPixels())
        return;
    uint8_t* p = image->GetPixels();
    const bool haveOpacity = opacity && opacity->GetPixels();
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x, p += 4) {
            uint32_t o = 0;
            if (haveOpacity) {
                // Nearest-texel lookup, so the images may differ in size: column 200 of 256 reads
                // column 50 of a 64-wide opacity image.
                int ox = std::min(x * opacity->GetWidth() / image->GetWidth(), opacity->GetWidth() - 1);
                int oy = std::min(y * opacity->GetHeight() / image->GetHeight(), opacity->GetHeight() - 1);
                o = opacity->GetPixel(ox, oy);
            }
            int g = (int(o & 0xFF) + int((o >> 8) & 0xFF) + int((o >> 16) & 0xFF)) / 3;
            // Height is signed around mid grey and weighted by the opacity image's own alpha: mean
            // 200 at alpha 255 gives 72.
            int v = ((g - 128) * int(o >> 24)) / 255;
            int X = p[0], Y = p[1], Z = p[2];
            // Near-black texels hold no usable direction and become the straight-up normal.
            if (X < 96 && Y < 96 && Z < 128)
                X = 128, Y = 128, Z = 255;
            // With Z at 255 a height of 72 gives 200. Red is 0, not 128, when there is no opacity
            // image.
            int t = (v * Z) / 255 + 128;
            p[0] = haveOpacity ? uint8_t(std::clamp(t, 0, 255)) : 0;
            p[1] = uint8_t(Y);
            p[2] = 0;
            p[3] = uint8_t(X);
        }
}

// Multiplies colour by the image's own alpha, then replaces that alpha with the strength of the
// opacity image. Colour 200 at alpha 128 becomes 100; an opaque opacity texel of mean 120 gives
// alpha 120.
void PremultiplyWithOpacity(CImageRGBA* image, const CImageRGBA* opacity) {
    if (!image || !image->GetPixels())
        return;
    uint8_t* p = image->GetPixels();
    const bool haveOpacity = opacity && opacity->GetPixels();
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x, p += 4) {
            int s = 0;
            if (haveOpacity) {
                int ox = std::min(x * opacity->GetWidth() / image->GetWidth(), opacity->GetWidth() - 1);
                int oy = std::min(y * opacity->GetHeight() / image->GetHeight(), opacity->GetHeight() - 1);
                uint32_t o = opacity->GetPixel(ox, oy);
                s = ((int(o & 0xFF) + int((o >> 8) & 0xFF) + int((o >> 16) & 0xFF)) / 3 * int(o >> 24)) / 255;
            }
            // Read before p[3] is overwritten, since the colours need the old alpha.
            int a = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(p[c] * a / 255);
            // Alpha never falls below 1, and it is 1 everywhere when there is no opacity image.
            p[3] = uint8_t(s <= 1 ? 1 : s);
        }
}

uint32_t SwapRedBlue(uint32_t c) {
    // Alpha and green stay in place: 0xFF102030 becomes 0xFF302010.
    return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF);
}

bool IsPowerOfTwo(int n) {
    // A power of two has one bit set, which n - 1 clears: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // and negatives are excluded first.
    return n > 0 && (n & (n - 1)) == 0;
}

// Halves the larger side until it is gone: 256 x 64 has 9 levels, down to 1 x 1. Sizes of zero or
// less give 0.
int MipLevelCount(int w, int h) {
    int m = std::max(w, h), n = 0;
    while (m > 0) {
        ++n;
        m >>= 1;
    }
    return n;
}

void SlashesToBackslashes(char* path) {
    for (; path && *path; ++path)
        if (*path == '/')
            *path = '\\';
}

void BackslashesToSlashes(char* path) {
    for (; path && *path; ++path)
        if (*path == '\\')
            *path = '/';
}

void StopLoadingWorker() {}

static bool DecodeWithImageReader(const void* data, size_t size, std::vector<uint8_t>* rgba, uint32_t* w, uint32_t* h) {
    CImageRGBA image;
    // TGA has no signature at its start, so anything that does not begin with "BM" is tried as TGA
    // first and as TEX if that fails.
    int kind = size >= 2 && memcmp(data, "BM", 2) == 0 ? IMAGE_FILE_BMP : IMAGE_FILE_TGA;
    if (image.LoadFromMemory(data, size, kind, 0) != 0 && image.LoadFromMemory(data, size, IMAGE_FILE_TEX, 0) != 0)
        return false;
    if (!image.GetPixels())
        return false;
    *w = uint32_t(image.GetWidth());
    *h = uint32_t(image.GetHeight());
    // The pixels are copied because image is destroyed on return. The outputs are written only on
    // success.
    rgba->assign(image.GetPixels(), image.GetPixels() + size_t(*w) * *h * 4);
    return true;
}

void InstallTextureImageDecoder() {
    // From here on the D3DX layer can hand image files to the engine's own readers.
    SetD3DXImageDecoder(DecodeWithImageReader);
}
