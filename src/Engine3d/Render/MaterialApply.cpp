// Material application: states, blending and the texture of layer 0.
//
// Of a material's texture layer the wrap bits are the map's tiling, the
// mirror bits its mirroring, the mipmapping byte its filter byte and the
// no-anisotropy byte its third stored byte. A map without mipmapping is
// sampled by point, so 2D pictures keep their texels.
#include "Engine3d/Render/RenderServices.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"

CMaterial* ForcedMaterial = nullptr;

namespace {
bool (*g_textureFacts)(CTextura*, LayerTextureFacts*) = nullptr;

CMapaMat* Layer0(CMaterial* m) {
    return m ? m->maps[MAT_SLOT_DIFFUSE] : nullptr;
}

CMapaMat* DefaultLayer(int index) {
    return Layer0(GetDefaultMaterial(index));
}

enum { kWhite = 0, kCheckerboard = 2, kGrey = 3 };

LayerTextureFacts FactsOf(const MaterialTexturePair* frame) {
    LayerTextureFacts facts;
    if (!frame || !frame->device) {
        facts.loadFailed = true;
        return facts;
    }
    facts.hasMipLevels = frame->device->GetLevelCount() > 1;
    if (frame->texture && g_textureFacts)
        g_textureFacts(frame->texture, &facts);
    return facts;
}
} // namespace

void SetLayerTextureFactsSource(bool (*source)(CTextura* texture, LayerTextureFacts* out)) {
    g_textureFacts = source;
}

void ApplyMaterialStates(CMaterial* m) {
    if (ForcedMaterial)
        m = ForcedMaterial;
    CRenderStateCache* cache = g_pRenderStateCache;
    if (!m || !cache)
        return;
    ApplyMaterialTexture(m);
    cache->SetZWriteEnable(m->depthWrite != 0);
    cache->SetZFunc(uint32_t(m->depthFunc));
    cache->SetDecalBias((m->flags & MATF_ZBIAS) != 0);
    CMapaMat* layer = Layer0(m);
    bool alpha = layer && layer->hasAlpha;
    const bool alphaTest = (m->flags & MATF_ALPHA_TEST) != 0;
    bool forced = (m->flags & MATF_ALWAYS_TRANSPARENT) != 0;
    if (alphaTest) {
        alpha = true;
        forced = false;
    }
    if ((alphaTest && !CurrentLightPass().currentLight) || (!alpha && !forced)) {
        cache->SetAlphaBlendEnable(false);
        return;
    }
    cache->SetAlphaBlendEnable(!alphaTest);
    cache->SetBlendFunc(uint32_t(m->srcBlend), uint32_t(m->dstBlend));
}

bool MaterialDrawsInAnyOrder(const CMaterial* m) {
    if (ForcedMaterial)
        m = ForcedMaterial;
    if (!m || m->depthWrite != 0 || (m->flags & MATF_ALPHA_TEST))
        return false;
    const CMapaMat* layer = m->maps[MAT_SLOT_DIFFUSE];
    if (!(layer && layer->hasAlpha) && !(m->flags & MATF_ALWAYS_TRANSPARENT))
        return false; // drawn opaque: the last one stays
    // Material blends in the particle codes: 0 zero, 1 one, 2 and 3 the
    // source colour and its inverse, 4 and 5 the source alpha and its inverse.
    return m->dstBlend == 1 && m->srcBlend >= 0 && m->srcBlend <= 5;
}

bool ApplyMaterial(CMaterial* material) {
    if (!material)
        return false;
    ++RenderStats().materialChanges;
    if (CRenderPipeline* p = GetRenderPipeline()) {
        ++RenderStats().materialApplications;
        p->SetMaterial(material);
    } else {
        ApplyMaterialStates(material);
    }
    return true;
}

void ApplyMaterialTexture(CMaterial* m) {
    const RenderCoreVars& v = GetRenderCoreVars();
    if (v.R_UseDefMaterial != 0 && m && !(m->flags & (MATF_SPRITE | MATF_ZBIAS)) && GetDefaultMaterial(kWhite))
        m = GetDefaultMaterial(kWhite);
    CMapaMat* own = Layer0(m);
    const bool sprite = m && (m->flags & MATF_SPRITE);
    CMapaMat* layer;
    switch (v.R_UseDefTexture) {
    case 1:
        layer = own ? own : DefaultLayer(kWhite);
        break;
    case 2:
        layer = sprite ? own : DefaultLayer(kWhite);
        break;
    case 3:
        layer = sprite ? own : DefaultLayer(kCheckerboard);
        break;
    case 4:
        layer = sprite ? own : DefaultLayer(kGrey);
        break;
    default:
        layer = own;
        break;
    }
    SetMaterialTextureStage(0, layer);
}

void SetTextureLayerFrame(CMapaMat* layer, int frame) {
    if (!layer)
        return;
    if (frame >= 0 && frame < int(layer->frames.size()))
        layer->current = &layer->frames[size_t(frame)];
    else
        layer->current = &layer->own;
}

void SetMaterialTextureStage(int stage, CMapaMat* layer) {
    const TextureFilterSettings& f = GetTextureFilterSettings();
    // Without a picture (even the checkerboard missing) plain white stands
    // in: the fixed programs sample stage 0, and vertex colours must show.
    if (!layer) {
        SetTextureStage(stage, WhiteTexture(), nullptr, 1, 2, 2, 2, 1, 0, 1);
        return;
    }
    const MaterialTexturePair* frame = layer->current ? layer->current : &layer->own;
    LayerTextureFacts facts = FactsOf(frame);
    if (layer->state == CMapaMat::STATE_NOT_FOUND || facts.loadFailed) {
        CMapaMat* checker = DefaultLayer(kCheckerboard);
        SetMaterialTextureStage(stage, checker != layer ? checker : nullptr);
        return;
    }
    uint32_t anisotropy = f.anisotropy;
    if (layer->flag128 || anisotropy <= 1)
        anisotropy = 1;
    else if (anisotropy > 16)
        anisotropy = 16;
    if (layer->animation && layer->frameCount > 0) {
        int index = layer->animation->GetFrame();
        SetTextureLayerFrame(layer, index < 0 ? 0 : index < layer->frameCount ? index : layer->frameCount - 1);
        frame = layer->current ? layer->current : &layer->own;
        facts = FactsOf(frame);
    }
    IDirect3DTexture9* device = frame->device;
    // A texture effect (lava, scroll, a book page) updates and may offer a
    // picture of its own.
    if (layer->textureEffect && GetMaterialTextureHooks().textureEffectTexture)
        if (IDirect3DTexture9* offered = GetMaterialTextureHooks().textureEffectTexture(layer))
            device = offered;
    // Without mipmapping the map keeps its texels (sprites drawn one to one).
    const uint32_t filter = layer->filter ? f.filter : 1;
    uint32_t wrap = layer->tiling & 3, mirror = layer->mirroring & 3;
    if (facts.kind == 2)
        wrap = 0;
    const uint32_t mipFilter = layer->filter && facts.hasMipLevels ? f.mipFilter : 0;
    auto mode = [&](uint32_t bit) -> uint32_t { return (wrap & bit) ? 1 : ((mirror & bit) ? 4 : 2); };
    SetTextureStage(stage, device, frame->texture, facts.kind, mode(1), mode(2), wrap ? 1 : 2, filter, mipFilter,
                    layer->filter ? anisotropy : 1);
}

void SetTextureStage(int stage, IDirect3DTexture9* device, CTextura*, int kind, uint32_t u, uint32_t v, uint32_t w,
                     uint32_t filter, uint32_t mipFilter, uint32_t anisotropy) {
    CRenderStateCache* cache = g_pRenderStateCache;
    if (!cache)
        return;
    cache->SetTexture(stage, device);
    if (!device)
        return;
    cache->SetSamplerAddress(stage, u, v, w);
    cache->SetSamplerFilter(stage, filter, mipFilter, kind == 3 ? 1 : anisotropy);
}
