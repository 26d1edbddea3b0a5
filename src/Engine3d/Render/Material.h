// Materials: how a surface is drawn, shared through reference-counted lists.
//
// A CMaterial holds colours, blend and depth modes, flags, seven texture map
// slots (CMapaMat), an optional material shader (type, preset, three extra
// textures) and optional sub-materials. One global list holds every material
// the engine made; CreateMaterial hands out an equal one instead of making a
// second. Maps find their files here (redirects and compressed folders come
// from the texture manager's lookup, then the "bmp" folder, then the fall-back
// picture) and make their textures through the texture manager, which lives
// above this layer and is reached through MaterialTextureHooks. The "MAT"
// chunk stores one material inside scene, mesh and map files.
#pragma once

#include "Engine3d/Render/TextureFrameAnim.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Name.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <vector>

class CImageRGBA;
class CTextura; // the texture manager's texture object
class cChunkStream;
class CMapaMat;
class CListaMat;
class CMaterialShader;

// What the texture manager tells about a texture.
struct MaterialTextureInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t formatFlags = 0;
    uint8_t hasAlpha = 0;
    uint8_t extra[2] = {0, 0};
    uint32_t last = 0;
};

// The texture manager's side of material maps, installed by the program.
// Unset entries make no textures and find no compressed files.
struct MaterialTextureHooks {
    int (*createTextureObject)(const char* name, const char* alphaName, int zero, uint32_t flags) = nullptr;
    CTextura* (*acquireTexture)(const char* name, const char* alphaName) = nullptr;
    IDirect3DTexture9* (*getDeviceTexture)(CTextura* texture) = nullptr;
    int (*getInfo)(CTextura* texture, MaterialTextureInfo* info) = nullptr;
    const CImageRGBA* (*getImage)(CTextura* texture, const char* path) = nullptr;
    int (*release)(CTextura* texture) = nullptr;
    void (*deleteTexture)(CTextura* texture) = nullptr;
    void* (*createTextureEffect)(int kind, CMapaMat* map) = nullptr;
    void (*deleteTextureEffect)(void* effect) = nullptr;
    // Lets a map's texture effect update for a draw and gives the device
    // texture it offers in place of the map's own (null: the map's own).
    IDirect3DTexture9* (*textureEffectTexture)(CMapaMat* map) = nullptr;
    // The compressed-texture search with its redirect files: 1 found (out
    // filled), 0 nothing found, -1 a redirect whose texture is missing.
    int (*findCompressedTexture)(const char* path, const char* alphaName, int qualityClass, char* out,
                                 int outSize) = nullptr;
    // Whether device-gated maps may load; unset: the device-state cache's
    // ready flag while a device exists.
    bool (*deviceReady)() = nullptr;
};
void SetMaterialTextureHooks(const MaterialTextureHooks& hooks);
const MaterialTextureHooks& GetMaterialTextureHooks();

enum MaterialSlot {
    MAT_SLOT_DIFFUSE = 0,
    MAT_SLOT_OPACITY = 1,
    MAT_SLOT_ENV = 2,
    MAT_SLOT_BUMP = 3,
    MAT_SLOT_GLOW = 4,
    MAT_SLOT_SPECULAR = 5,
    MAT_SLOT_HEIGHT = 6,
    MAT_SLOT_COUNT = 7,
};

enum MaterialFlags : uint32_t {
    MATF_NO_COLLIDE = 0x1,
    MATF_TEXTURE_MATERIAL = 0x8,
    MATF_SORT_HINT = 0x10,
    MATF_ALPHA_TEST = 0x20,
    MATF_SPRITE = 0x40,
    MATF_DECAL = 0x80,
    MATF_AREA_LIGHT = 0x100,
    MATF_ENV = 0x200,
    MATF_GLOW = 0x400,
    MATF_ZBIAS = 0x1000,
    MATF_TRANS = 0x8000,
    MATF_TWO_SIDED = 0x10000,
    MATF_ALWAYS_TRANSPARENT = 0x20000,
    MATF_NORMAL_MAP = 0x40000,
    MATF_TEXTURE_BITS = 0x300000,
};

// A device texture with the texture object it came from.
struct MaterialTexturePair {
    IDirect3DTexture9* device = nullptr;
    CTextura* texture = nullptr;
};

class CMapaMat : public CMemAlloc<MEMORY_TYPE_CMapaMat> {
public:
    enum { STATE_NOT_FOUND = 2 };
    CMapaMat() = default;
    ~CMapaMat();
    CMapaMat(const CMapaMat&) = delete;
    CMapaMat& operator=(const CMapaMat&) = delete;

    // Settings only (name and the stored fields); textures are not shared.
    void CopySettings(const CMapaMat& other);
    bool SettingsEqual(const CMapaMat& other) const;

    void Load(CMapaMat* alphaSource, uint32_t creationFlags, int qualityClass);
    void Unload();
    // The file found for the map, or null (state "not found").
    const char* Resolve(bool useRules, CMapaMat* alphaSource, int qualityClass);
    bool GetSize(int* width, int* height);
    const CImageRGBA* GetImage();
    // Material-shader maps: a new name and a load by kind (see CMaterialShader).
    void Configure(const char* fileName, int* kind, const char* alphaFileName, int* alphaKind, int qualityClass);

    CName name;
    CName path;
    uint8_t filter = 1;
    uint8_t deviceGated = 0;
    uint8_t flag128 = 0;
    uint8_t lightmapNumber = 0; // 1 or 2 on a light-map page's images
    uint8_t tiling = 3;
    uint8_t mirroring = 0;
    uint8_t effectKind = 0;
    float offsetU = 0, offsetV = 0;
    float scaleU = 1, scaleV = 1;
    float extra[2] = {0, 0};
    float angle = 0;
    float amount = 1;
    MaterialTexturePair* current = nullptr;
    MaterialTexturePair own;
    uint8_t animated = 0;
    int frameCount = 0;
    CName framePattern;
    std::vector<MaterialTexturePair> frames;
    CTextureFrameAnim* animation = nullptr;
    void* textureEffect = nullptr;
    uint8_t hasAlpha = 0;
    uint8_t info2 = 0;
    int32_t state = 0;
    const CImageRGBA* image = nullptr;
};

// An extra texture of a material shader ("Texture1" to "Texture3").
struct CShaderTexture {
    CName name;
    uint8_t tiling = 3;
    uint8_t mirroring = 0;
    uint8_t effectKind = 0;
    float offsetU = 0, offsetV = 0;
    float scaleU = 1, scaleV = 1;
    float angle = 0;
    void CopyFrom(const CShaderTexture& other);
    bool Equals(const CShaderTexture& other) const;
};

// The render-state record: the device material of fixed-function lighting.
struct MaterialRenderState {
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
    float power;
};

class CMaterial : public CMemAlloc<MEMORY_TYPE_CMaterial> {
public:
    CMaterial() = default;
    virtual ~CMaterial();
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    void SetName(const char* text) { name = text; }
    const char* GetName() const { return name.c_str(); }

    void CopyFrom(const CMaterial& other);
    // Everything FindEqual compares (sub-materials and textures aside).
    bool Equals(const CMaterial& other) const;
    void Prepare();
    void ReleaseTextures();
    void FillRenderState(MaterialRenderState* record) const;
    bool IsTransparent() const;
    bool IsSeeThrough() const;
    CMapaMat* SetTexture(int slot, const char* fileName);
    CMapaMat* SetTextureFrom(int slot, const CMapaMat* map);
    const char* GetTextureName(int slot) const;
    const CImageRGBA* GetTextureObject(int slot);
    // Sets the shader type name and the type parsed from it.
    void SetShaderType(const char* typeName);

    int Write(cChunkStream* stream) const;
    // The stream's status: -1 (and a log line) after an error or damaged data,
    // the material then unchanged.
    int Read(cChunkStream* stream);

    static const char* Describe(const CMaterial* material);
    static const char* DescribeShort(const CMaterial* material);

    CName name;
    int32_t refCount = 0;
    CListaMat* subMaterials = nullptr;
    uint8_t ambient[4] = {255, 255, 255, 0};
    uint8_t diffuse[4] = {255, 255, 255, 0}; // the fourth byte is the opacity
    uint8_t specular[4] = {0, 0, 0, 0};
    uint8_t selfIllum[4] = {0, 0, 0, 0};
    float glossiness = 0;
    float specularLevel = 0;
    int32_t materialClass = 0;
    int32_t srcBlend = 4;
    int32_t dstBlend = 5;
    uint32_t flags = 0;
    uint16_t reserved16 = 0;
    uint8_t qualityClass = 0;
    uint8_t depthWrite = 1;
    int32_t depthFunc = 4;
    int32_t reserved32 = 0;
    CName shaderTypeName;
    CName presetName;
    CShaderTexture shaderTextures[3];
    int32_t shaderType = 0;
    uint8_t poolKey = 1;
    uint8_t reprepare = 0;
    uint8_t keep = 0;
    CMaterial* next = nullptr;
    CMaterial* prev = nullptr;
    MaterialRenderState renderState = {};
    CMapaMat* maps[MAT_SLOT_COUNT] = {};
    CMaterialShader* shaderData = nullptr;
};

class CListaMat {
public:
    CListaMat() = default;
    virtual ~CListaMat();
    CListaMat(const CListaMat&) = delete;
    CListaMat& operator=(const CListaMat&) = delete;

    void Add(CMaterial* material);
    CMaterial* Unlink(CMaterial* material, bool searchSubLists);
    void Delete(CMaterial* material);
    CMaterial* FindEqual(const CMaterial* templ);
    int Count(bool withSubLists) const;
    void PrepareAll();
    void ReleaseTexturesAll();
    void PrepareFlagged();
    void ReleaseUnused(int key);
    void DeleteAll();
    void ResetShaderParams();
    void Dump() const;

    CName name;
    CMaterial* first = nullptr;
    CMaterial* last = nullptr;
};

CListaMat& GetGlobalMaterialList();
CMaterial* CreateMaterial(const CMaterial* templ, bool share);
int CompareMaterials(const CMaterial* a, const CMaterial* b, const CMaterial* secondA, const CMaterial* secondB);
bool CopyImageToTexture(CMapaMat* map, int x, int y, const CImageRGBA* image, int sourceX, int sourceY, int width,
                        int height);

// Texture lookup settings.
void AddTextureTemplate(const char* text);
void ClearTextureTemplates();
int GetTextureTemplateCount();
const char* GetTextureTemplate(int index);
void AddTextureSearchDir(const char* folder);
void ClearTextureSearchDirs();
int GetTextureSearchDirCount();

// Configuration variables of materials.
struct MaterialVars {
    float MatEmissive = 0;
};
MaterialVars& GetMaterialVars();
const char* GetPxSkipMaterialCollision();

// The fall-back picture of user-interface art.
constexpr const char* kUnknownTexture = "2D/Unknown/dds/Unknown.alpha.dds";
