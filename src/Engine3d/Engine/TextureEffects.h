// Texture effects: a texture named with an effect tag moves. Lava wobbles
// its texels in two cosine waves, scroll slides its picture sideways, and a
// page of the front end's travel book shows one of the two page render
// targets instead of its own picture.
//
// Lava and scroll keep a CPU copy of the picture, change it at most every
// 50 ms and upload it into the texture reference that owns the effect. The
// source is read as a tile of 128 x 128 texels (of its own size when it is
// smaller), with wrap-around that stays inside the picture for any offset.
#pragma once

#include "Engine3d/Util/ImageRGBA.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

// The texture reference an effect belongs to (a material's texture slot).
class ITextureEffectTarget {
public:
    virtual ~ITextureEffectTarget() = default;
    virtual const char* GetResolvedFileName() const = 0;
    // Copies that rectangle of the picture into the top level of the
    // reference's device texture.
    virtual void UploadImage(const CImageRGBA& image, int x, int y, int width, int height) = 0;
};

class IFXTextura {
public:
    virtual ~IFXTextura() = default;
    virtual int Update(ITextureEffectTarget* reference);
    virtual IDirect3DTexture9* GetTexture();
};

class CFXTexLava : public IFXTextura {
public:
    explicit CFXTexLava(const char* fileName);
    int Update(ITextureEffectTarget* reference) override;
    CImageRGBA working;
    CImageRGBA source;
    int32_t lastUpdateMs = 0;
};

class CFXTexScroll : public IFXTextura {
public:
    explicit CFXTexScroll(const char* fileName);
    int Update(ITextureEffectTarget* reference) override;
    CImageRGBA working;
    CImageRGBA source;
    int32_t lastUpdateMs = 0;
    int32_t steps = 0;
    int32_t unused = 0;
};

class CFXBookRT : public IFXTextura {
public:
    explicit CFXBookRT(int page) : page(page) {}
    int Update(ITextureEffectTarget*) override { return 0; }
    IDirect3DTexture9* GetTexture() override;
    int page;
};

enum { TEXFX_NONE = 0, TEXFX_LAVA = 1, TEXFX_SCROLL = 2, TEXFX_BOOK_FIRST = 3, TEXFX_BOOK_LAST = 6 };

int GetTextureEffectKind(const char* textureName);
IFXTextura* CreateTextureEffect(int kind, ITextureEffectTarget* reference);
float LavaCos(float x);

// What the effects ask of the frame and the front end.
struct TextureEffectHooks {
    // The frame time in ms; null: the render framework's clock.
    float (*frameTimeMs)() = nullptr;
    // The menu's book page target (0 or 1) showing that page; -1 when the
    // menu is absent, hidden or has no page targets in use.
    int (*menuPageTarget)(int page) = nullptr;
    // The render frame's book page target texture.
    IDirect3DTexture9* (*bookPageTexture)(int target) = nullptr;
};
TextureEffectHooks& GetTextureEffectHooks();
