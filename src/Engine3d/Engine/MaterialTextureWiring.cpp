// Material maps reach the texture manager here: the material code sits below
// this layer and only knows the entries of MaterialTextureHooks, which this
// file fills from the texture records, the compressed-texture lookup and the
// texture effects. A map's effect gets a small target that names the map's
// file and writes into the top level of the map's own device texture.
#include "Engine3d/Engine/MaterialTextureWiring.h"

#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Engine/TextureEffects.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Util/Cadenas/PathText.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>
#include <memory>
#include <string>

namespace {

// An effect with the map it animates.
class MapEffectTarget : public ITextureEffectTarget {
public:
    explicit MapEffectTarget(CMapaMat* map) : m_map(map) {}
    const char* GetResolvedFileName() const override { return m_map->path.c_str(); }
    void UploadImage(const CImageRGBA& image, int x, int y, int width, int height) override;
    std::unique_ptr<IFXTextura> effect;

private:
    CMapaMat* m_map;
};

void MapEffectTarget::UploadImage(const CImageRGBA& image, int x, int y, int width, int height) {
    IDirect3DTexture9* texture = m_map->own.device;
    D3DSURFACE_DESC desc;
    if (!texture || !image.GetPixels() || FAILED(texture->GetLevelDesc(0, &desc)))
        return;
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
        return;
    // The rectangle inside both the picture and the level.
    if (x < 0 || y < 0)
        return;
    if (x + width > image.GetWidth())
        width = image.GetWidth() - x;
    if (y + height > image.GetHeight())
        height = image.GetHeight() - y;
    if (x + width > int(desc.Width))
        width = int(desc.Width) - x;
    if (y + height > int(desc.Height))
        height = int(desc.Height) - y;
    if (width <= 0 || height <= 0)
        return;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return;
    const uint8_t* pixels = image.GetPixels();
    for (int row = y; row < y + height; ++row) {
        uint8_t* out = static_cast<uint8_t*>(locked.pBits) + size_t(row) * size_t(locked.Pitch);
        const uint8_t* in = pixels + (size_t(row) * size_t(image.GetWidth()) + size_t(x)) * 4;
        for (int col = x; col < x + width; ++col, in += 4) {
            uint8_t* texel = out + size_t(col) * 4;
            texel[0] = in[2];
            texel[1] = in[1];
            texel[2] = in[0];
            texel[3] = in[3];
        }
    }
    texture->UnlockRect(0);
}

int GetInfo(CTextura* texture, MaterialTextureInfo* out) {
    TextureInfo info;
    HRESULT hr = GetTextureInfo(texture, &info);
    if (FAILED(hr))
        return int(hr);
    if (out) {
        out->width = uint32_t(info.width);
        out->height = uint32_t(info.height);
        out->formatFlags = info.flags;
        out->hasAlpha = texture->hasAlpha ? 1 : 0;
        out->extra[0] = uint8_t(info.hasMipmaps);
        out->extra[1] = uint8_t(info.keepsFileFormat);
        out->last = uint32_t(info.kind);
    }
    return 0;
}

// The manager frees decoded pixels after the upload, so the pictures the
// materials read (collision and lighting look at them) are kept here, one per
// file, for the life of the program: the maps hold on to the pointers.
std::map<std::string, std::unique_ptr<CImageRGBA>>& KeptImages() {
    static std::map<std::string, std::unique_ptr<CImageRGBA>> images;
    return images;
}

const CImageRGBA* GetImage(CTextura* texture, const char* path) {
    if (!texture || !path || !*path || !IsAcceptableTextureName(path))
        return nullptr;
    // Only the decoded formats have a picture in memory; a compressed one
    // (".dds") is the device's alone.
    const char* dot = std::strrchr(path, '.');
    if (!dot || !(strcasecmp(dot, ".bmp") == 0 || strcasecmp(dot, ".tga") == 0 || strcasecmp(dot, ".tex") == 0))
        return nullptr;
    auto& images = KeptImages();
    auto found = images.find(path);
    if (found != images.end())
        return found->second.get();
    std::unique_ptr<CImageRGBA> image(new CImageRGBA);
    if (image->Load(path, 0) != 0 || !image->GetPixels())
        return nullptr;
    return (images[path] = std::move(image)).get();
}

void* CreateEffect(int kind, CMapaMat* map) {
    if (!map)
        return nullptr;
    std::unique_ptr<MapEffectTarget> target(new MapEffectTarget(map));
    target->effect.reset(CreateTextureEffect(kind, target.get()));
    if (!target->effect)
        return nullptr;
    return target.release();
}

void DeleteEffect(void* effect) {
    delete static_cast<MapEffectTarget*>(effect);
}

int FindCompressed(const char* path, const char* alphaName, int qualityClass, char* out, int outSize) {
    char found[PATH_TEXT_SIZE];
    int r = FindCompressedTexture(path, alphaName && *alphaName, uint32_t(qualityClass), found, nullptr);
    if (r <= 0)
        return r;
    // A name that does not fit counts as not found rather than a cut one.
    if (!out || outSize <= 0 || int(std::strlen(found)) >= outSize)
        return 0;
    std::snprintf(out, size_t(outSize), "%s", found);
    return 1;
}

void RefreshMaterials() {
    CListaMat& list = GetGlobalMaterialList();
    list.ReleaseTexturesAll();
    list.PrepareAll();
}

} // namespace

void InstallMaterialTextureHooks() {
    // The material code asks a texture's kind, mip levels and load failure.
    SetLayerTextureFactsSource([](CTextura* texture, LayerTextureFacts* out) {
        out->kind = texture->kind;
        out->hasMipLevels = out->hasMipLevels || texture->hasMipmaps;
        out->loadFailed = out->loadFailed || texture->loadFailed;
        return true;
    });
    MaterialTextureHooks hooks;
    hooks.createTextureObject = [](const char* name, const char* alphaName, int zero, uint32_t flags) {
        return int(CreateTextureObject(name, alphaName, zero, flags));
    };
    hooks.acquireTexture = AcquireTexture;
    hooks.getDeviceTexture = CTextura::GetDeviceTexture;
    hooks.getInfo = GetInfo;
    hooks.getImage = GetImage;
    hooks.release = CTextura::Release;
    hooks.deleteTexture = DeleteTexture;
    hooks.createTextureEffect = CreateEffect;
    hooks.deleteTextureEffect = DeleteEffect;
    hooks.textureEffectTexture = [](CMapaMat* map) -> IDirect3DTexture9* {
        if (!map || !map->textureEffect)
            return nullptr;
        UpdateMaterialMapEffect(map);
        return static_cast<MapEffectTarget*>(map->textureEffect)->effect->GetTexture();
    };
    hooks.findCompressedTexture = FindCompressed;
    SetMaterialTextureHooks(hooks);
    GetTextureManagerHooks().refreshMaterials = RefreshMaterials;
}

int UpdateMaterialMapEffect(CMapaMat* map) {
    if (!map || !map->textureEffect)
        return 0;
    MapEffectTarget* target = static_cast<MapEffectTarget*>(map->textureEffect);
    return target->effect->Update(target);
}
