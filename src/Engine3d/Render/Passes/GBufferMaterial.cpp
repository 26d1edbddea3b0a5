// The G-buffer's material pipeline: keys from material flags and map
// channels, textures in fixed sampler slots, dissolve, wet surfaces, masked
// colours, transforms and bones; the material shader blocks of the kinds
// Standard to Wrinkles and the split of two-layer Multitexture triangles.
#include "Engine3d/Render/Passes/GBuffer.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Util/RandomState.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Turns each material of the scene into a vertex and a pixel program plus the state both need.
// SetMaterial reads the current model, mesh node and material flags, builds the two keys, then
// binds programs, textures and constants. SetObjectConstants, ApplyTransforms and DrawIndexed look
// up or test what it left behind, so it has to run first for each material. The free functions do
// single steps of that work and can be called without a G-buffer object. The wet textures, the
// model facts source, the level scene and the settings are shared by all of them.
enum : uint32_t {
    MAT_SCAT = 0x800,
    MAT_SUBSURFACE = 0x80000,
    MAT_NO_WET = 0x8000000,
    MAT_DRY = 0x10000000,
    MAT_GLOW_FLICKER = 0x4000400,
};
// Map channel bits of one layer.
enum : uint32_t {
    CH_DIFFUSE_COLOR = 0x2,
    CH_BUMP_NORMAL = 0x8,
    CH_BUMP_HEIGHT = 0x10,
    CH_SPECULAR_COLOR = 0x20,
    CH_ENV = 0x80,
    CH_SCAT = 0x200,
};
enum { kWhite = 0, kBlack = 1, kCheckerboard = 2, kGrey = 3, kNormalDXT = 5, kNoiseVolume = 6 };

// Filled by LoadWetTextures. One null entry is enough to make PrepareWet refuse the wet variants.
CMaterial* g_wet[3] = {};
// Only its address is used here, as a colour seed; it is not dereferenced in this code.
const void* g_levelScene = nullptr;

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

CMapaMat* DefaultMap(int index) {
    CMaterial* m = GetDefaultMaterial(index);
    return m ? m->maps[MAT_SLOT_DIFFUSE] : nullptr;
}

// Returns false before writing anything when no model is being drawn, which leaves present false
// and makes callers treat the piece as world geometry.
bool DefaultFacts(GBufferModelFacts* out) {
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    if (!record || !record->model)
        return false;
    CModelo* model = static_cast<CModelo*>(record->model);
    out->present = true;
    out->model = model;
    out->scene = model->scene;
    out->character = model->modelGroup == MODEL_GROUP_CHARACTER;
    out->ambientOcclusion = model->ambientOcclusion;
    out->fadeFlag = (record->renderFlags & (1u << 26)) != 0;
    out->fadeValue = record->fade;
    out->fadeStart = model->fadeDist;
    out->fadeEnd = model->viewDist;
    out->distance = model->CameraDistance();
    // The cast relies on the slot for MODELFX_DISOLVE holding that effect type. Without the effect
    // dissolveLevel keeps its 0.
    if (auto* d = static_cast<CModelFXDisolve*>(model->GetModelFX(MODELFX_DISOLVE)))
        out->dissolveLevel = d->Amount;
    if (model->scene) {
        out->wetUseCharacter = model->scene->wetUsesCharacter != 0;
        if (model->scene->properties)
            out->maskedColour = model->scene->properties->GetRGBA("Model", "MaskedColor", 0);
    }
    return true;
}

// Never null: the setter puts DefaultFacts back when it is given null, so callers need no test.
GBufferModelFactsSource g_factsSource = DefaultFacts;

Render::CMatParam* Param(const CMaterial* m, int index) {
    return m && m->shaderData ? m->shaderData->GetParam(index) : nullptr;
}

// Checks the stored type before the cast. A missing or differently typed parameter gives 0, which
// SetMaterial reads as no channels or no second layer.
int IntParam(const CMaterial* m, int index) {
    Render::CMatParam* p = Param(m, index);
    if (p && p->GetType() == Render::MATPARAM_INT)
        return static_cast<Render::CMatParamInt*>(p)->value[0];
    return 0;
}

// The result points into the material's own shader data, so it is good only as long as that data
// lives.
CMapaMat* MapParam(const CMaterial* m, int index) {
    Render::CMatParam* p = Param(m, index);
    if (p && p->GetType() == Render::MATPARAM_MAPAMAT)
        return &static_cast<Render::CMatParamMapaMat*>(p)->map;
    return nullptr;
}

// A shader map that found no file leaves the material's own picture in place.
CMapaMat* UsableMap(CMapaMat* map) {
    // Needs a non-empty name and a state other than STATE_NOT_FOUND; otherwise it gives null and
    // the caller falls back.
    return map && map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND ? map : nullptr;
}

const float* WetVector(int cls, const float* world, const float* character, const float* skin) {
    return cls == 2 ? skin : cls == 1 ? character : world;
}

void BindSlot(int slot, CMapaMat* map) {
    SetMaterialTextureStage(slot, map);
}

// Gives an object a repeatable colour by seeding the generator with its address, cut to 32 bits.
// The same address gives the same colour in each frame, so no colour has to be stored. A null
// object is black and returns 0.
uint32_t Seeded(const void* object, float rgb[3]) {
    if (!object) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return 0;
    }
    RandomState rs(uint32_t(reinterpret_cast<uintptr_t>(object)));
    // These six draws are discarded, so the colour comes from draws seven to nine. Changing the
    // count changes the colour of every object.
    for (int i = 0; i < 6; ++i)
        RandomRange(&rs, 0, 1);
    for (int i = 0; i < 3; ++i)
        rgb[i] = RandomRange(&rs, 0.1f, 0.9f);
    return 1;
}

} // namespace

void SetGBufferModelFactsSource(GBufferModelFactsSource source) {
    g_factsSource = source ? source : DefaultFacts;
}

GBufferModelFacts CurrentGBufferModelFacts() {
    GBufferModelFacts f;
    // A source may have filled some fields before it failed, so they are all reset and present is
    // false again.
    if (!g_factsSource(&f))
        f = GBufferModelFacts();
    return f;
}

void SetGBufferLevelScene(const void* scene) {
    g_levelScene = scene;
}

CMaterial* GBufferWetTexture(int index) {
    return index >= 0 && index < 3 ? g_wet[index] : nullptr;
}

// Class 0 also covers models that are not characters and characters in a scene that turns
// wetUseCharacter off. MAT_SCAT is what separates skin from the rest of a character.
int GBufferWetClass(const CMaterial* material) {
    GBufferModelFacts f = CurrentGBufferModelFacts();
    if (!f.present || !f.character || !f.wetUseCharacter)
        return 0;
    return material && (material->flags & MAT_SCAT) ? 2 : 1;
}

namespace {
// Takes the facts as a parameter so that SetMaterial can pass on those it has already read.
void CullAndStencil(CMaterial* material, const GBufferModelFacts& f) {
    CRenderStateCache* c = Cache();
    if (!c || !material)
        return;
    const GBufferVars& v = GetGBufferVars();
    // The setting is one below the Direct3D 9 cull value: the default 2 becomes 3, D3DCULL_CCW.
    // Two-sided materials get 1, D3DCULL_NONE.
    c->SetCullMode((material->flags & MATF_TWO_SIDED) ? 1u : uint32_t(v.RT_GBufferCull + 1));
    c->SetDecalBias((material->flags & MATF_ZBIAS) != 0);
    if (f.present)
        c->SetStencilFunc(D3DCMP_ALWAYS, f.character ? 12 : 4, 0xFFFFFFFFu);
}
} // namespace

void ApplyGBufferCullAndStencil(CMaterial* material) {
    CullAndStencil(material, CurrentGBufferModelFacts());
}

// A negative slot leaves that sampler alone. A missing normal or specular map gets a default map,
// while a missing diffuse map is passed on as null.
void BindGBufferTextures(int diffuseSlot, CMapaMat* diffuse, int normalSlot, CMapaMat* normal, int specularSlot,
                         CMapaMat* specular) {
    const GBufferVars& v = GetGBufferVars();
    if (diffuseSlot >= 0) {
        if (v.RT_GBufferDebugDiffuse != 0)
            diffuse = DefaultMap(v.RT_GBufferDebugDiffuse == 2 ? kCheckerboard
                                 : v.RT_GBufferDebugDiffuse >= 3 ? kWhite
                                                                 : kGrey);
        BindSlot(diffuseSlot, diffuse);
    }
    if (normalSlot >= 0)
        BindSlot(normalSlot, !normal || v.RT_GBufferDebugNormal != 0 ? DefaultMap(kNormalDXT) : normal);
    // The missing-map test comes first, so the grey debug map replaces only specular maps that
    // exist and the others stay black.
    if (specularSlot >= 0)
        BindSlot(specularSlot, !specular ? DefaultMap(kBlack) : v.RT_GBufferDebugSpec != 0 ? DefaultMap(kGrey) : specular);
}

// Works out how far the current model is dissolved, and the noise scale. The render flag comes
// first and overrides both the dissolve effect and the distance fade. Level and scale are written
// even when the result is false.
bool GetDisolveFade(float* level, float* scale) {
    const GBufferVars& v = GetGBufferVars();
    GBufferModelFacts f = CurrentGBufferModelFacts();
    float l = f.dissolveLevel, s = v.RT_GBufferDisolveScale;
    if (f.fadeFlag) {
        // A fade of 1 gives level 0, 0.75 gives 0.5 and 0 gives 2, so a flagged fade can go beyond
        // the 1 at which the distance fade stops.
        l = 2 * (1 - f.fadeValue);
        s = v.RT_GBufferDisolveScale;
    } else if (f.fadeStart > 0 && f.fadeEnd > 0 && v.RT_GBufferModelFadeDist != 0) {
        float span = f.fadeEnd - f.fadeStart;
        // With a start of 50, an end of 60 and a distance of 55 the level is 0.5. Equal start and
        // end would divide by zero, so the fade becomes a step at the start distance.
        float d = span != 0 ? (f.distance - f.fadeStart) / span : (f.distance >= f.fadeStart ? 1.0f : 0.0f);
        d = d < 0 ? 0 : d > 1 ? 1 : d;
        // The stronger of the model effect and the distance fade wins; they are not added.
        l = l > d ? l : d;
        // Start 50 gives scale 0.1. The branch condition keeps the start above 0, so the division
        // holds. This scale also applies when the level came from the model effect.
        s = 5 / f.fadeStart;
    }
    if (level)
        *level = l;
    if (scale)
        *scale = s;
    return l > 0;
}

void SetDisolveConstants(CShaderProgram* program, const CShaderConstant* handle, float level, float scale) {
    // Sampler 10 is bound even when the program has no constant to set.
    BindSlot(10, DefaultMap(kNoiseVolume));
    if (program && handle && handle->stage) {
        float v[4] = {level, scale, 0, 0};
        SetShaderConstantVector(*handle, v);
    }
}

// Uses samplers 13 to 15 for the wet textures and picks each vector by wet class. A handle without
// a stage is skipped, so one call serves programs that use only some of the constants.
void SetWetConstants(CMaterial* material, const CShaderConstant* wetUV, const CShaderConstant* wetParams,
                     const CShaderConstant* wetParams2) {
    for (int i = 0; i < 3; ++i)
        BindSlot(13 + i, g_wet[i] ? g_wet[i]->maps[MAT_SLOT_DIFFUSE] : nullptr);
    const GBufferVars& v = GetGBufferVars();
    const int cls = GBufferWetClass(material);
    if (wetUV && wetUV->stage) {
        const float* uv = WetVector(cls, v.RT_GBufferWetUV, v.RT_GBufferWetUVC, v.RT_GBufferWetUVCS);
        CD3DApplication* app = GetD3DApplication();
        const float t = app ? app->Time() : 0.0f;
        // The first two components scroll with time and the last two pass unchanged. At 10 seconds
        // the world defaults give offsets 0.1 and 8.
        float out[4] = {t * uv[0], t * uv[1], uv[2], uv[3]};
        SetShaderConstantVector(*wetUV, out);
    }
    if (wetParams && wetParams->stage)
        SetShaderConstantVector(*wetParams,
                                WetVector(cls, v.RT_GBufferWetParams, v.RT_GBufferWetParamsC, v.RT_GBufferWetParamsCS));
    if (wetParams2 && wetParams2->stage)
        SetShaderConstantVector(
            *wetParams2, WetVector(cls, v.RT_GBufferWetParams2, v.RT_GBufferWetParams2C, v.RT_GBufferWetParams2CS));
}

// The vertex program receives the matrices and the camera position, the pixel program only the
// camera position. A null program skips its half.
void SetGBufferTransformConstants(CShaderProgram* vertexProgram, CShaderProgram* pixelProgram,
                                  const CShaderConstant* world, const CShaderConstant* worldView,
                                  const CShaderConstant* worldViewProj, const CShaderConstant* cameraPos,
                                  const CShaderConstant* cameraPosPS) {
    if (vertexProgram)
        SetShaderTransformConstants(vertexProgram, world, nullptr, worldView, worldViewProj, cameraPos);
    if (pixelProgram && cameraPosPS)
        SetShaderTransformConstants(pixelProgram, nullptr, nullptr, nullptr, nullptr, cameraPosPS);
}

void SetBoneConstants(CShaderProgram* program, const CShaderConstant* handle, int count, const float* palette) {
    if (program && handle && handle->stage && palette && count > 0)
        SetShaderBoneConstants(program, *handle, count, palette);
}

GBufferHooks& GetGBufferHooks() {
    // Created on the first call and shared from then on. Both hooks start null, so each has to be
    // tested before it is called.
    static GBufferHooks hooks;
    return hooks;
}

namespace RT {

void CGBuffer::ForgetWetTextures() {
    // Only the pointers are dropped; nothing is released here.
    for (CMaterial*& t : g_wet)
        t = nullptr;
}

void CGBuffer::LoadWetTextures() {
    // Cleared before the setting is tested, so switching RT_GBufferWet off and loading again
    // leaves no old texture that would keep wet surfaces on.
    ForgetWetTextures();
    if (GetGBufferVars().RT_GBufferWet == 0)
        return;
    for (int i = 0; i < 3; ++i)
        g_wet[i] = GetLightTexture(90 + i);
}

// Decides whether the material gets the wet variants and, through the out parameter, whether they
// include the reflection. It also binds the reflection target to sampler 12, so it does more than
// answer a question.
bool CGBuffer::PrepareWet(CMaterial* material, bool* reflection) {
    const GBufferVars& v = GetGBufferVars();
    if (reflection)
        *reflection = false;
    // The wet programs need all three textures, and the masked pass is never wet.
    if (v.RT_GBufferWet == 0 || !g_wet[0] || !g_wet[1] || !g_wet[2] || maskedPass)
        return false;
    if (GetGBufferHooks().hudItemDrawing && GetGBufferHooks().hudItemDrawing())
        return false;
    // MAT_DRY rules wetness out in every case, MAT_NO_WET only while RT_GBufferNoWet is set.
    if (!material || (material->flags & MAT_DRY) || ((material->flags & MAT_NO_WET) && v.RT_GBufferNoWet != 0))
        return false;
    const int cls = GBufferWetClass(material);
    const float* params2 = WetVector(cls, v.RT_GBufferWetParams2, v.RT_GBufferWetParams2C, v.RT_GBufferWetParams2CS);
    // The fourth component switches the reflection. By default it is 1.33 for the world and 0 for
    // both character classes, so characters are wet without a reflection.
    if (params2[3] <= 0)
        return true;
    CRenderEffect* mirror = g_pRenderFrame ? g_pRenderFrame->GetEffect(33) : nullptr;
    CRenderTarget* target = mirror && GetGBufferHooks().reflectionTarget ? GetGBufferHooks().reflectionTarget() : nullptr;
    const bool on = mirror && target;
    if (reflection)
        *reflection = on;
    if (!on)
        return true;
    if (CRenderStateCache* c = Cache()) {
        // A target without a texture still counts as a reflection, so the key keeps its reflection
        // bit and the sampler reads black.
        IDirect3DTexture9* texture = target->GetTexture();
        if (!texture) {
            BindSlot(12, DefaultMap(kBlack));
        } else {
            c->SetTexture(12, texture);
        }
        c->SetSamplerAddressUV(12, 2, 2);
        c->SetSamplerFilter(12, 2, 0, 1);
    }
    return true;
}

void CGBuffer::SetMaskedProgram(CMaterial* material) {
    int mode = GetGBufferVars().RT_GBufferMasked;
    // The setting may be 0 or out of range here; 0 is drawn as mode 1 and 9 as mode 7.
    mode = mode < 1 ? 1 : mode > 7 ? 7 : mode;
    maskedMode = mode;
    GBufferPixelProgram* r = MaskedProgram(mode);
    // Combined with the earlier value because SetMaterial has just stored there whether the vertex
    // program built. Either failure has to stop the draw.
    m_drawable = m_drawable && r;
    if (r && Cache())
        Cache()->SetShaderProgram(&r->program, false, true);
    float rgb[3] = {0, 0, 0};
    GBufferModelFacts f = CurrentGBufferModelFacts();
    // Modes 1 to 3 colour by scene, model and mesh node, using the address as seed. Pieces without
    // a model take the level scene in modes 1 and 2.
    switch (mode) {
    case 1:
        Seeded(f.present ? f.scene : g_levelScene, rgb);
        break;
    case 2:
        Seeded(f.present ? f.model : g_levelScene, rgb);
        break;
    case 3:
        Seeded(g_pCurrentMeshNode, rgb);
        break;
    case 4:
        // 0xFF804020 gives about 0.50, 0.25 and 0.13; the alpha byte is ignored.
        rgb[0] = float((f.maskedColour >> 16) & 0xFF) / 255.0f;
        rgb[1] = float((f.maskedColour >> 8) & 0xFF) / 255.0f;
        rgb[2] = float(f.maskedColour & 0xFF) / 255.0f;
        break;
    case 6: {
        CMapaMat* diffuse = material ? (UsableMap(MapParam(material, 1)) ? MapParam(material, 1)
                                                                          : material->maps[MAT_SLOT_DIFFUSE])
                                     : nullptr;
        int w = 0, h = 0;
        // Mode 6 sends the height of the diffuse map in the first component. It stays 0 when there
        // is no map or its size is not available.
        if (diffuse && diffuse->GetSize(&w, &h))
            rgb[0] = float(h);
        break;
    }
    case 7:
        rgb[0] = rgb[1] = rgb[2] = 0.0625f;
        break;
    // Mode 5 ends here, with its program bound and no colour constant set.
    default:
        return;
    }
    if (r && r->levels.stage) {
        float v[4] = {rgb[0], rgb[1], rgb[2], 0};
        SetShaderConstantVector(r->levels, v);
    }
}

// Vertex state is set on every call, while the pixel part may be skipped by the material cache.
// The order matters: fade, maps and wetness have to be known before the keys are built, and a
// program has to be chosen before its constants can be set.
void CGBuffer::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    ++m_materialsThisFrame;
    CRenderStateCache* c = Cache();
    const GBufferVars& v = GetGBufferVars();
    const RenderPipelineVars& pv = GetRenderPipelineVars();
    const MaterialShaderVars& mv = GetMaterialShaderVars();
    const GBufferModelFacts facts = CurrentGBufferModelFacts();
    // 1
    CullAndStencil(material, facts);
    // 2
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    // Only the value 2 of R_UseSkin selects skinning in the vertex program.
    const bool skinned = pv.R_UseSkin == 2 && node && node->skinned;
    const bool oneBone = node && node->boneCount == 1;
    // 3
    float level = 0, scale = 1;
    const bool fade = facts.present && GetDisolveFade(&level, &scale);
    if (!fade) {
        // GetDisolveFade writes the scale even when it reports no fade, so both values are put
        // back to neutral.
        level = 0;
        scale = 1;
    }
    // 4
    const int kind = material->shaderType;
    const bool wrinkles = kind == SHADER_TYPE_WRINKLES;
    // 5, 6
    const bool block = kind >= SHADER_TYPE_STANDARD && kind <= SHADER_TYPE_WRINKLES && material->shaderData;
    bool normalMap, specularMap, scatteringMap, height0, environment, normal1, height1;
    int layers = 0;
    uint32_t bits0 = 0;
    if (block) {
        const uint32_t p0 = uint32_t(IntParam(material, 0));
        // Parameter 0 packs ten bits for each layer, and the mask drops the lowest one. The value
        // 0x200A gives 0xA for the first layer (diffuse and normal) and 0x8 for the second
        // (normal).
        bits0 = p0 & 0x3FE;
        const uint32_t bits1 = (p0 >> 10) & 0x3FE;
        normalMap = (bits0 & CH_BUMP_NORMAL) != 0;
        specularMap = (bits0 & CH_SPECULAR_COLOR) != 0;
        scatteringMap = (bits0 & CH_SCAT) != 0;
        height0 = (bits0 & CH_BUMP_HEIGHT) != 0;
        environment = (bits0 & CH_ENV) != 0;
        normal1 = (bits1 & CH_BUMP_NORMAL) != 0;
        height1 = (bits1 & CH_BUMP_HEIGHT) != 0;
        layers = kind == SHADER_TYPE_MULTITEXTURE ? IntParam(material, 10) : 0;
    } else {
        // Without a shader block the map slots themselves tell which channels exist. A scattering
        // map and a second layer cannot be expressed this way.
        normalMap = material->maps[MAT_SLOT_BUMP] != nullptr;
        specularMap = material->maps[MAT_SLOT_SPECULAR] != nullptr;
        height0 = material->maps[MAT_SLOT_HEIGHT] != nullptr;
        environment = material->maps[MAT_SLOT_ENV] != nullptr;
        scatteringMap = normal1 = height1 = false;
    }
    // 7
    const bool alphaTest = v.RT_GBufferAlphaTest != 0 && (material->flags & MATF_ALPHA_TEST);
    const bool doubleFace = (material->flags & MATF_TWO_SIDED) != 0;
    const bool translucent = (material->flags & MATF_TRANS) != 0;
    const bool scattering = (material->flags & MAT_SCAT) != 0;
    const bool subsurface = (material->flags & MAT_SUBSURFACE) != 0;
    // 8
    const bool parallax = mv.R_Parallax != 0 && normalMap && (height0 || (normal1 && height1));
    // 9
    bool reflection = false;
    // Has to come before both keys, since each contains a wet bit.
    const bool wet = PrepareWet(material, &reflection);
    // 10
    uint32_t skinBits = 0;
    if (skinned)
        skinBits = oneBone && pv.R_SkinOneBone != 0 ? (GBVK_SKINNING | GBVK_SKINNING_ONE) : GBVK_SKINNING;
    // A wet, fading, skinned piece gets 0x40 + 0x1 + 0x2 = 0x43.
    vertexKey = (wet ? GBVK_WET : 0) | (parallax ? GBVK_PARALLAX : 0) | (environment ? GBVK_ENVMAP : 0) |
                (fade ? GBVK_DISOLVE : 0) | skinBits;
    GBufferVertexProgram* vp = VertexProgram(vertexKey);
    // Starts afresh with each material, so one failed build does not hide the materials after it.
    m_drawable = vp != nullptr;
    if (vp && c)
        c->SetShaderProgram(&vp->program, true, false);
    // 11
    if (vp && (vertexKey & GBVK_DISOLVE))
        SetDisolveConstants(&vp->program, &vp->disolveLevels, level, scale);
    if (fade && facts.dissolveLevel > 0 && !m_firstDissolveLogged) {
        m_firstDissolveLogged = true;
        DebugPrintf("RTGBuffer: first dissolving model drawn (level %.2f)\n", double(level));
    }
    // 12
    if (maskedPass) {
        // The masked pass returns before the material cache is read or written, and before
        // m_pixelDrawable is updated, which DrawIndexed ignores in that pass.
        pixelKey = 0;
        SetMaskedProgram(material);
        return;
    }
    // 13
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    const void* model = facts.present ? facts.model : nullptr;
    // On a hit the pixel program, textures and constants of the last call are taken to be still
    // bound. Code that changes them in between has to clear cache.valid, or the piece is drawn
    // with the wrong state. Wrinkles are excluded because their weights come from the model record
    // and may change while the material stays the same.
    if (pv.RP_MatCache != 0 && cache.valid && cache.lastMaterial == material && cache.lastDissolve == fade &&
        cache.lastModel == model && !wrinkles && m_pixelDrawable) {
        return;
    }
    cache.lastMaterial = material;
    cache.lastDissolve = fade;
    // The const is cast away only to store the pointer; here it is just compared.
    cache.lastModel = const_cast<void*>(model);
    cache.valid = true;
    // 14
    maskedMode = 0;
    uint32_t key;
    if (v.RT_GBufferDebugColor != 0) {
        // Replaces the whole key, so even alpha-tested materials are drawn without their test in
        // this view.
        key = GBPK_DEBUGCOLOR;
    } else {
        // Translucency counts only together with two-sided drawing: an alpha-tested, two-sided,
        // translucent material gets 0x1 + 0x20 + 0x40 = 0x61. A scattering map needs the
        // subsurface flag to set the scattering bit, whereas MAT_SCAT sets it alone.
        key = (alphaTest ? GBPK_ALPHATEST : 0) | (parallax ? GBPK_PARALLAX : 0) | (environment ? GBPK_ENVMAP : 0) |
              ((scattering || (scatteringMap && subsurface)) ? GBPK_SCATTERING : 0) | (fade ? GBPK_DISOLVE : 0) |
              (doubleFace ? GBPK_DOUBLEFACE : 0) | ((doubleFace && translucent) ? GBPK_TRANSLUCENCY : 0) |
              (subsurface ? GBPK_SUBSURFACE : 0) | (layers == 2 ? GBPK_MULTITEXTURE_2 : 0) | (wet ? GBPK_WET : 0) |
              ((wet && reflection) ? GBPK_WET_REFLECTION : 0) | (wrinkles ? GBPK_WRINKLES : 0);
    }
    const uint32_t built = GBufferNearestPixelKey(key);
    // The key comparison comes first, so only materials with a replaced key enter the logged list.
    if (built != key && LogOutsideKeyOnce(material))
        DebugPrintf("RTGBuffer: material %s asks for pixel program 0x%X, drawn with 0x%X\n",
                    material->GetName() ? material->GetName() : "", key, built);
    pixelKey = built;
    GBufferPixelProgram* pp = PixelProgram(pixelKey);
    m_pixelDrawable = pp != nullptr;
    if (!pp) {
        // The cache entry was marked valid above, before the build was known to fail, so it is
        // withdrawn here.
        cache.valid = false;
        return;
    }
    if (c)
        c->SetShaderProgram(&pp->program, false, true);
    // 15
    CMapaMat* diffuse0 = block ? UsableMap(MapParam(material, 1)) : nullptr;
    // Only the diffuse map falls back to the material's own slot; the normal and specular maps
    // rely on the defaults in BindGBufferTextures.
    if (!diffuse0)
        diffuse0 = material->maps[MAT_SLOT_DIFFUSE];
    CMapaMat* normal0 = nullptr;
    CMapaMat* specular0 = nullptr;
    if (normalMap)
        normal0 = block ? MapParam(material, 2) : material->maps[MAT_SLOT_BUMP];
    if (specularMap)
        specular0 = block ? MapParam(material, 3) : material->maps[MAT_SLOT_SPECULAR];
    BindGBufferTextures(0, diffuse0, 1, normal0, 2, specular0);
    // 16
    if (layers > 1 || wrinkles) {
        // Samplers 3 to 5 hold the second layer. Whether its normal and specular maps are used is
        // decided by the first layer's channel bits.
        BindGBufferTextures(3, block ? MapParam(material, 7) : nullptr, 4,
                            block && normalMap ? MapParam(material, 8) : nullptr, 5,
                            block && specularMap ? MapParam(material, 9) : nullptr);
    }
    // 17
    if (environment)
        BindSlot(9, block ? MapParam(material, 4) : material->maps[MAT_SLOT_ENV]);
    // The flag can be true only with a shader block, so no fallback to a map slot is needed.
    if (scatteringMap)
        BindSlot(11, MapParam(material, 6));
    // 18
    if (pp->levels.stage) {
        // In order: environment strength, a character mark of about 0.5, scattering, and
        // subsurface strength, which is halved when no scattering map exists.
        float levels[4] = {mv.R_EnvLimit * mv.R_Env, facts.present && facts.character ? 128.0f / 255.0f : 0.0f,
                           mv.R_Scattering, mv.R_Subsurface * (scatteringMap ? 1.0f : 0.5f)};
        SetShaderConstantVector(pp->levels, levels);
    }
    // 19
    if (pp->levels2.stage) {
        const float p = mv.R_ParallaxLimit * mv.R_Parallax;
        // Each layer gets its own parallax depth, 0 where it has no height map. The third value
        // lets vertex alpha act as openness only while the world is being filled, and the fourth
        // is 0 without a model.
        float levels2[4] = {parallax && height0 ? p : 0.0f, parallax && height1 ? p : 0.0f,
                            GBufferFillingWorld() && ShaderTypeAlphaIsOpenness(kind) ? 1.0f : 0.0f,
                            facts.present ? facts.ambientOcclusion * mv.R_ModelAO : 0.0f};
        SetShaderConstantVector(pp->levels2, levels2);
    }
    // 20
    if (wrinkles && pp->dualMapLevels.stage) {
        // Parameter 10 is a map for this kind but the layer count for Multitexture; the type
        // checks in MapParam and IntParam keep the two apart.
        BindSlot(8, MapParam(material, 10));
        float weights[4];
        // The setting is the starting value, and the record replaces all four weights at once if
        // one of them is not 0. A record of 0, 0.3, 0, 0 is used whole, while four zeros keep the
        // setting.
        std::memcpy(weights, v.RT_GBufferWrinklesMask, sizeof(weights));
        const sModelRenderRecord* record = g_pCurrentModelRecord;
        // The scene layer fills the weights only while node animation updates run.
        if (record) {
            bool any = false;
            for (float w : record->wrinkleWeights)
                any = any || w != 0;
            if (any)
                std::memcpy(weights, record->wrinkleWeights, sizeof(weights));
        }
        SetShaderConstantVector(pp->dualMapLevels, weights);
    }
    // 21
    if (wet)
        SetWetConstants(material, &pp->wetUV, &pp->wetParams, &pp->wetParams2);
    // 22
    if (pp->doubleFaceSign.stage)
        SetShaderConstantFloat(pp->doubleFaceSign, v.RT_GBufferDoubleFaceSign);
}

void CGBuffer::SetObjectConstants(int boneCount, const float* bones) {
    // Finds the program again by the key SetMaterial stored, so the bones go to the program chosen
    // for the current material.
    GBufferVertexProgram* vp = VertexProgram(vertexKey);
    if (vp)
        SetBoneConstants(&vp->program, &vp->bones, boneCount, bones);
}

void CGBuffer::ApplyTransforms() {
    GBufferVertexProgram* vp = VertexProgram(vertexKey);
    CShaderProgram* pixel = GetProgram();
    // In a masked mode there is no pixel record, so the null handle keeps the camera position from
    // being sent to the masked program.
    GBufferPixelProgram* pp = maskedMode == 0 ? PixelProgram(pixelKey) : nullptr;
    SetGBufferTransformConstants(vp ? &vp->program : nullptr, pixel, vp ? &vp->world : nullptr,
                                 vp ? &vp->worldView : nullptr, vp ? &vp->worldViewProj : nullptr,
                                 vp ? &vp->cameraPos : nullptr, pp ? &pp->cameraPosPS : nullptr);
}

void CGBuffer::DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                           uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                           uint32_t primitiveCount) {
    // A key whose program did not build draws nothing rather than whatever
    // program was bound before.
    if (!m_drawable || (!maskedPass && !m_pixelDrawable))
        return;
    CRenderPipeline::DrawIndexed(vertexBuffer, indexBuffer, vertexFormat, stride, baseVertex, vertexCount, startIndex,
                                 primitiveCount);
}

// Compares addresses only and does not read the material. The list gains one entry for each
// distinct material.
bool CGBuffer::LogOutsideKeyOnce(const CMaterial* material) {
    for (const CMaterial* m : m_loggedOutside)
        if (m == material)
            return false;
    m_loggedOutside.push_back(material);
    return true;
}

} // namespace RT
