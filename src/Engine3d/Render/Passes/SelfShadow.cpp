/*
 * Redraws geometry whose depth is already in the buffer and shades it by comparing with shadow map
 * index 0. IsActive saves the pipeline and light kind and sets the fixed render states; Render
 * restores the pipeline and light kind, but not those states. SetMaterial picks a vertex and a
 * pixel program by key and hands the pixel program the shadow map's constants and textures,
 * borrowing the CShadowMap object for that. SetObjectConstants and ApplyTransforms follow the
 * vertex key it stored.
 */
#include "Engine3d/Render/Passes/SelfShadow.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

#include <string>

namespace {

SelfShadowVars SV;
SelfShadowVars SVD;
cIGvar RT_SelfShadowGvar("RT_SelfShadow", &SV.RT_SelfShadow, &SVD.RT_SelfShadow, 0, "Init SelfShadow (0/1)");

// Index handed to GetDefaultMaterial for the noise texture that fading objects use.
constexpr int kNoiseVolume = 6;

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// The range test relies on the block-carrying shader types lying next to each other in the
// enumeration, from STANDARD to LEAF.
bool HasShaderBlock(const CMaterial* m) {
    return m->shaderType >= SHADER_TYPE_STANDARD && m->shaderType <= SHADER_TYPE_LEAF && m->shaderData;
}

// A material with a block takes its map from parameter 1 and gets null if that is no map; the
// diffuse slot is read only for materials without a block.
CMapaMat* DiffuseOf(CMaterial* m) {
    if (HasShaderBlock(m)) {
        Render::CMatParam* p = m->shaderData->GetParam(1);
        if (p && p->GetType() == Render::MATPARAM_MAPAMAT)
            return &static_cast<Render::CMatParamMapaMat*>(p)->map;
        return nullptr;
    }
    return m->maps[MAT_SLOT_DIFFUSE];
}

} // namespace

SelfShadowVars& GetSelfShadowVars() {
    return SV;
}

namespace RT {

CSelfShadow::~CSelfShadow() {
    FreePrograms();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

void CSelfShadow::FreePrograms() {
    CRenderStateCache* c = Cache();
    auto unbind = [&](CShaderProgram* p) {
        if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (SelfShadowVertexProgram*& p : vertexPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    for (SelfShadowPixelProgram*& p : pixelPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
}

bool CSelfShadow::Create() {
    // Rebuilt after every reset: the pixel defines follow the shadow-map settings.
    FreePrograms();
    // Bit 0 is skinning, bit 1 texture coordinates, bit 2 dissolve, as SetMaterial composes
    // vertexKey: key 5 builds with "SKINNING;DISOLVE;".
    for (int key = 0; key < 8; ++key) {
        UpdateMovies(false);
        std::string defines = std::string(key & 1 ? "SKINNING;" : "") + (key & 2 ? "VS_TEXCOORD;" : "") +
                              (key & 4 ? "DISOLVE;" : "");
        auto* v = new SelfShadowVertexProgram;
        if (!v->program.CreateShader("SelfShadow", defines.c_str(), "MainVS", nullptr, nullptr, nullptr))
            DebugPrintf("ERROR : RTSelfShadow: vertex program %d does not build\n", key);
        v->program.GetVSConstant("World", &v->world);
        v->program.GetVSConstant("WorldViewProj", &v->worldViewProj);
        v->program.GetVSConstant("Bones", &v->bones);
        v->program.GetVSConstant("DisolveLevels", &v->disolveLevels);
        v->program.ReleaseConstantTables();
        vertexPrograms[key] = v;
    }
    const ShadowMapVars& sv = GetShadowMapVars();
    // The two shadow-map settings are compiled into all four variants, so changing them takes
    // effect at the next Create. The key adds alpha test in bit 0 and dissolve in bit 1.
    for (int key = 0; key < 4; ++key) {
        UpdateMovies(false);
        std::string defines = std::string(sv.R_ShadowMapsDepth == 1 ? "DEPTH_SHADOWMAP;" : "") +
                              (sv.RT_ShadowMapHQ == 1 ? "HQ_SHADOWMAP;" : "") + (key & 1 ? "ALPHATEST;" : "") +
                              (key & 2 ? "DISOLVE;" : "");
        auto* p = new SelfShadowPixelProgram;
        if (!p->program.CreateShader("SelfShadow", defines.c_str(), nullptr, "MainPS", nullptr, nullptr))
            DebugPrintf("ERROR : RTSelfShadow: pixel program %d does not build\n", key);
        p->program.GetPSConstant("ShadowMap_Mat", &p->shadowMat);
        p->program.GetPSConstant("ShadowMap_Size", &p->shadowSize);
        p->program.GetPSConstant("ShadowMap_Params", &p->shadowParams);
        p->program.ReleaseConstantTables();
        pixelPrograms[key] = p;
    }
    return true;
}

bool CSelfShadow::Release() {
    FreePrograms();
    return true;
}

bool CSelfShadow::IsActive() {
    if (SV.RT_SelfShadow == 0 || GetRenderFrameVars().RT == 0 || !LogName())
        return false;
    m_previous = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    m_savedLightKind = CurrentLightPass().kind;
    CurrentLightPass().kind = 0;
    // Without this, a material left in the cache by another pipeline could pass as already set,
    // and its first draw here would keep the wrong pixel program.
    RenderPipelineMatCache().valid = false;
    if (CRenderStateCache* c = Cache()) {
        c->SetAlphaBlendEnable(false);
        c->SetZEnable(true);
        c->SetZWriteEnable(false);
        // Only pixels at exactly the stored depth pass, so the model must have been drawn to this
        // depth buffer before, with positions that come out identical. Depth writing is off
        // because the values are there already.
        c->SetZFunc(D3DCMP_EQUAL);
        c->SetCullMode(D3DCULL_CCW);
        c->SetColorWriteMask(true, true, true, true);
    }
    return true;
}

bool CSelfShadow::Render() {
    // A pipeline that was installed over itself is replaced by null, so the effect does not remain
    // installed.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    CurrentLightPass().kind = m_savedLightKind;
    return true;
}

void CSelfShadow::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    // Cull mode, stencil, vertex program and dissolve values are set ahead of the cache test, so
    // they are renewed even when the material repeats.
    ApplyGBufferCullAndStencil(material);
    CMapaMat* diffuse = DiffuseOf(material);
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool skinned = GetRenderPipelineVars().R_UseSkin == 2 && node && node->skinned;
    const bool twoSided = (material->flags & MATF_TWO_SIDED) != 0;
    const bool alphaTest = (material->flags & MATF_ALPHA_TEST) != 0;
    float level = 0, scale = 1;
    const bool fade = GetDisolveFade(&level, &scale);
    // A skinned, alpha-tested piece that does not fade gets 2 | 1 = 3. Alpha test asks for texture
    // coordinates, since the pixel program then samples the diffuse map.
    vertexKey = (fade ? 4u : 0u) | (alphaTest ? 2u : 0u) | (skinned ? 1u : 0u);
    SelfShadowVertexProgram* v = vertexPrograms[vertexKey];
    if (v && c)
        c->SetShaderProgram(&v->program, true, false);
    // The fade level belongs to the object being drawn, not to its material, so two objects
    // sharing a material each need their own constants.
    if (fade) {
        CMaterial* noise = GetDefaultMaterial(kNoiseVolume);
        SetMaterialTextureStage(1, noise ? noise->maps[MAT_SLOT_DIFFUSE] : nullptr);
        if (v)
            SetDisolveConstants(&v->program, &v->disolveLevels, level, scale);
    }
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    // The dissolve state is compared too, because it selects the pixel program along with the
    // material.
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material &&
        cache.lastDissolve == fade)
        return;
    cache.lastMaterial = material;
    cache.lastDissolve = fade;
    cache.valid = true;
    // The bits differ from the vertex key: alpha test is 1 here and 2 there, dissolve 2 here and 4
    // there.
    pixelKey = (fade ? 2u : 0u) | (alphaTest ? 1u : 0u);
    SelfShadowPixelProgram* p = pixelPrograms[pixelKey];
    if (p && c)
        c->SetShaderProgram(&p->program, false, true);
    if (alphaTest)
        SetMaterialTextureStage(0, diffuse);
    CShadowMap* shadowMap = GetShadowMap();
    // Only index 0, the map without splits, can be read by these programs; they have no handles
    // for split distances or matrices.
    if (shadowMap && shadowMap->currentIndex == 0 && p) {
        const ShadowMapVars& sv = GetShadowMapVars();
        // Replaces the normal bias in the shared parameters with the self-shadow one. RenderShadow
        // writes params[0] afresh for its next map of kind 0.
        shadowMap->params[0].x = twoSided ? sv.R_ShadowMapsSelfEpsilonDF : sv.R_ShadowMapsSelfEpsilon;
        const int saved = shadowMap->indexInUse;
        // SetShadowConstants takes its index from indexInUse, so it is set to 0 for the call and
        // then put back for the other users of the map.
        shadowMap->indexInUse = 0;
        shadowMap->SetShadowConstants(&p->program, &p->shadowMat, &p->shadowSize, &p->shadowParams, nullptr,
                                      nullptr);
        shadowMap->BindShadowMap(0, true);
        shadowMap->indexInUse = saved;
    }
}

// The mask keeps the index within the eight entries; the key is the one the last SetMaterial
// stored.
void CSelfShadow::SetObjectConstants(int boneCount, const float* bones) {
    SelfShadowVertexProgram* v = vertexPrograms[vertexKey & 7];
    if (v)
        SetBoneConstants(&v->program, &v->bones, boneCount, bones);
}

void CSelfShadow::ApplyTransforms() {
    SelfShadowVertexProgram* v = vertexPrograms[vertexKey & 7];
    if (v)
        SetShaderTransformConstants(&v->program, &v->world, nullptr, nullptr, &v->worldViewProj, nullptr);
}

} // namespace RT
