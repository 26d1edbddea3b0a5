// The texture manager: every texture the engine has loaded, one CTextura
// record each in a single list, found by file name and opacity-map name.
//
// Creation records the file kind and flags (and keeps PNG and DDC files whole
// in memory); the device texture is made on first use, with its mip chain,
// and decoded pixels are freed right after the upload. Releasing device
// textures returns records to that unloaded state; the next use makes them
// again. Results are Direct3D result codes. Everything runs on the main
// thread. Names are data paths of at most 259 characters that keep '/' and
// never climb out of the data root; other names are refused with a log line.
#pragma once

#include "Engine3d/Util/ImageRGBA.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

enum {
    TEX_NO_MIPMAPS = 0x20,
    TEX_NO_MIPMAPS_24BIT = 0x40,
    TEX_NO_CACHE = 0x80,
    TEX_CACHE = 0x100,
    TEX_NORMAL_MAP = 0x10000,
    TEX_PREMULTIPLIED = 0x20000,
    TEX_NAME_MAX = 259,
};

enum TextureKind { TEXKIND_2D = 1, TEXKIND_CUBE = 2, TEXKIND_VOLUME = 3 };

struct TextureInfo {
    int32_t width;
    int32_t height;
    uint32_t flags;
    int32_t alphaFromName;
    int32_t hasMipmaps;
    int32_t keepsFileFormat;
    int32_t kind;
};

class CTextura {
public:
    CTextura(const char* fileName, const char* opacityName, uint32_t flags);
    ~CTextura();
    CTextura(const CTextura&) = delete;
    CTextura& operator=(const CTextura&) = delete;

    static int AddRef(CTextura* texture);
    static int Release(CTextura* texture);
    static IDirect3DTexture9* GetDeviceTexture(CTextura* texture);
    static void ReleaseDeviceTexture(CTextura* texture);

    HRESULT LoadFromFile(bool decode);
    HRESULT CreateDeviceTexture();
    // Fills a level from the source and, with mipmaps, the levels below it.
    HRESULT FillLevel(IDirect3DTexture9* target, const CImageRGBA& source, uint32_t level);
    // alphaExact: the device keeps the level's alpha as it is (8 bits).
    void NoteSeenBounds(const CImageRGBA& level, uint32_t index, bool alphaExact = true);

    char fileName[TEX_NAME_MAX + 1];
    char opacityName[TEX_NAME_MAX + 1];
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 32;
    uint32_t flags = 0;
    bool hasAlpha = false;
    bool alphaFromName = false;
    bool hasMipmaps = false;
    bool wantsMipmaps = true;
    bool bump = false;
    bool normalMap = false;
    bool keepsFileFormat = false;
    bool loadFailed = false;
    // Set while the device texture is made: reading the file can redraw the
    // loading screen, whose 2D records may ask for this same texture.
    bool creating = false;
    bool ddx = false, ddy = false, ddv = false;
    int32_t kind = TEXKIND_2D;
    bool created = false; // the device resource header's "created" byte
    int32_t refCount = 0;
    int32_t memoryBytes = 0;
    CTextura* next = nullptr;
    IDirect3DTexture9* deviceTexture = nullptr;
    CImageRGBA* image = nullptr;
    uint8_t* fileData = nullptr;
    int32_t fileSize = 0;
    int32_t lastUsedFrame = 0;
    // Where a drawn texel can weigh anything (alpha above zero, widened by
    // the linear filter's half-texel reach), as texture coordinates
    // {u0, v0, u1, v1}; entry k covers levels 0..k. Made while the decoded
    // levels upload (the pixels are gone after), so drawers may cut fully
    // transparent margins; none for textures made straight from their files.
    static constexpr int kMaxSeenLevels = 16;
    float seenUV[kMaxSeenLevels][4] = {};
    int32_t seenLevels = 0;
    // The largest alpha of level 0's first column, first row, last column
    // and last row seen (the sides u0, v0, u1, v1 of its box), each with
    // alpha 0 beyond it: over the filter's reach outside such a texel its
    // weight grows from 0, so a drawer magnifying level 0 may cut the part
    // where it cannot move an 8-bit target. 255 where nothing is known (the
    // box meets the picture's edge, the device holds alpha coarser).
    uint8_t seenEdgeAlpha[4] = {255, 255, 255, 255};
};

// E_INVALIDARG without a name (or a refused one); 0 when the pair exists
// already (no reference taken); E_FAIL when the file cannot be loaded.
HRESULT CreateTextureObject(const char* fileName, const char* opacityName, int ignored, uint32_t flags);
CTextura* AcquireTexture(const char* fileName, const char* opacityName);
void DeleteTexture(CTextura* texture);
int DeleteTextureByName(const char* fileName, const char* opacityName);
void FreeUnusedTextures();
void FreeAllTextures();
CTextura* FindTexture(const char* fileName, const char* opacityName);
CTextura* FindTextureByAnyName(const char* name);
CTextura* GetTextureList();
IDirect3DTexture9* GetDeviceTextureCached(CTextura* texture);
IDirect3DTexture9* FindDeviceTexture(const char* fileName, const char* opacityName);
HRESULT GetTextureInfo(CTextura* texture, TextureInfo* info);
HRESULT ReleaseAllDeviceTextures();
HRESULT ReleaseDeviceTextureByName(const char* fileName, const char* opacityName);
HRESULT RefreshTexture(const char* name);
HRESULT RecreateDeviceTexture(const char* fileName, const char* opacityName);
HRESULT RecreateAllDeviceTextures();
int32_t GetTextureMemoryTotal();
void DumpTextureUsage(int x, int y, int depth, bool toLog);
const char* D3DFormatName(D3DFORMAT format);

D3DFORMAT ChooseTextureFormat(int depth, bool hasAlpha, bool lowDepth, bool bump, bool keepsFileFormat);
float EstimateTextureMemory(IDirect3DTexture9* texture);
// The pixel rules of normal maps and premultiplied textures (opacity may be null).
void PackNormalMapDXT5(CImageRGBA* image, const CImageRGBA* opacity);
void PremultiplyWithOpacity(CImageRGBA* image, const CImageRGBA* opacity);

uint32_t SwapRedBlue(uint32_t colour);
bool IsPowerOfTwo(int n);
int MipLevelCount(int width, int height);
void SlashesToBackslashes(char* path);
void BackslashesToSlashes(char* path);
void StopLoadingWorker();
// A name within the limits: not empty, at most 259 characters, no ".." step.
bool IsAcceptableTextureName(const char* name);

// Hooks and state the render frame and the materials give the manager.
struct TextureManagerHooks {
    // The device; null: the render framework's.
    IDirect3DDevice9* (*device)() = nullptr;
    // The materials drop and prepare their state again (after a refresh).
    void (*refreshMaterials)() = nullptr;
    // Draws one line of the usage summary.
    void (*drawText)(int x, int y, const char* text) = nullptr;
    // The application is closing: file textures are not read any more.
    bool (*abortRequested)() = nullptr;
};
TextureManagerHooks& GetTextureManagerHooks();
// Raised by the render framework around a reset of an extended device,
// which keeps its textures through the reset.
void SetTextureDeviceResetInProgress(bool resetting);
// Counters of the cached access.
struct TextureCacheStats {
    uint32_t lastCheckFrame;
    int inMemoryWithDevice;
    int usesThisFrame;
    int64_t pixelsThisFrame;
    int creations;
};
const TextureCacheStats& GetTextureCacheStats();
// The loader's counters the statistics overlay reads (and resets all but the
// third of): device textures made since it last read them, textures first
// used this frame, device textures made this frame, texels of those made.
int* TextureLoadCounters();
// Installs the CImageRGBA reader as the D3DX layer's decoder of BMP, TGA and
// ".tex" pictures (the program does this once at start).
void InstallTextureImageDecoder();

// The manager's settings.
struct TextureVars {
    int BuildDDS = 0;
    int BumpMipmap = 0;
    int DUDVMipmap = 1;
    int TextureLOD = 0;
    int MipmapFade = 0;
    int MipmapColor = 0;
    int MipAutogen = 0;
    int CachedTex = 20;
    int BumpDDS = 0;
    int SaveDXT5 = 1;
    int NormalDXT = 1;
    int R_Tex_Count = 0;
    int TexFakeLoad = 0;
};
TextureVars& GetTextureVars();
// MaxMipCount lives with the render settings' storage (the presets write it).
int TextureMaxMipCount();
