/*
 * Draws a light's shadow casters with the camera's matrices so that they mark the stencil buffer,
 * or blends them over the frame when RT_ShadowVolume is 2. IsActive sets the device states and
 * installs this object as the render pipeline, RenderShadow then draws the casters of one light,
 * and Render puts the earlier pipeline back, so the three belong in that order. While casters are
 * drawn, SetMaterial picks the variant keys that SetObjectConstants, ApplyTransforms and
 * DrawIndexed rely on. The camera matrices reach ApplyTransforms through two file-level variables
 * that DrawCasters fills. The file also registers this effect together with the self shadow and
 * the volumetric lighting.
 */
#include "Engine3d/Render/Passes/ShadowVolume.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/SelfShadow.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/VolumetricLighting.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

#include <string>

namespace {

ShadowVolumeVars SV;
ShadowVolumeVars SVD;
// Besides off and on, the code treats 2 as a separate display mode, and any other nonzero value as
// the stencil mode.
cIGvar RT_ShadowVolumeGvar("RT_ShadowVolume", &SV.RT_ShadowVolume, &SVD.RT_ShadowVolume, 0, "Init ShadowVolume (0/1)");

// The camera's view and projection while the casters are drawn from the light.
M4D g_cameraView;
M4D g_cameraProjection;

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// Tests the bounding sphere against the frustum current at draw time, which for a spot light is
// the light's own, although the matrices are the camera's by then.
void DrawVolumeCaster(CModelo* model) {
    if (!model)
        return;
    V3D centre;
    model->GetBoundCenter(&centre);
    if (IsSphereInView(centre, model->GetBoundRadius(), nullptr))
        model->Draw();
}

// Uses the same sphere test as DrawVolumeCaster, so false means that a walk over the visible
// models would draw none of them. An empty list gives false, and the search stops at the first
// hit.
bool AnyVolumeCaster() {
    for (int i = 0; i < VisibleModelCount(); ++i) {
        CModelo* m = VisibleModel(i);
        if (!m)
            continue;
        V3D centre;
        m->GetBoundCenter(&centre);
        if (IsSphereInView(centre, m->GetBoundRadius(), nullptr))
            return true;
    }
    return false;
}

RT::CRenderEffect* MakeSelfShadow() {
    return new RT::CSelfShadow;
}
bool SelfShadowOn() {
    return GetSelfShadowVars().RT_SelfShadow != 0;
}
RT::CRenderEffect* MakeVolumetricLighting() {
    return new RT::CVolumetricLighting;
}
bool VolumetricLightingOn() {
    return GetVolumetricLightingVars().RT_VolumetricLighting != 0;
}
RT::CRenderEffect* MakeShadowVolume() {
    return new RT::CShadowVolume;
}
bool ShadowVolumeOn() {
    return SV.RT_ShadowVolume != 0;
}

} // namespace

ShadowVolumeVars& GetShadowVolumeVars() {
    return SV;
}

// Pairs each effect's factory with the test that tells whether it is switched on. The slot is 23
// plus the effect type, so the self shadow in slot 28 has type 5.
void InstallLightVolumeEffects() {
    RegisterRenderEffect(23 + RT::RENDEREFFECT_SELFSHADOW, RenderEffectEntry{MakeSelfShadow, SelfShadowOn});
    RegisterRenderEffect(23 + RT::RENDEREFFECT_VOLUMETRICLIGHTING,
                         RenderEffectEntry{MakeVolumetricLighting, VolumetricLightingOn});
    RegisterRenderEffect(23 + RT::RENDEREFFECT_SHADOWVOLUME, RenderEffectEntry{MakeShadowVolume, ShadowVolumeOn});
    SetVolumetricLightSetup(VolumetricSliceSetup);
}

namespace RT {

CShadowVolume::~CShadowVolume() {
    FreeAll();
    // The pipeline pointer is global, so leaving it on this object would make the next draw call
    // into freed memory.
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

// Can run repeatedly, as from Release and then the destructor, because each pointer is nulled
// after its delete.
void CShadowVolume::FreeAll() {
    CRenderStateCache* c = Cache();
    auto drop = [&](CShaderProgram*& p) {
        // A program still bound in the state cache is unbound first, or the cache would keep a
        // pointer to a deleted object.
        if (p && c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
        delete p;
        p = nullptr;
    };
    if (target) {
        target->Release();
        delete target;
        target = nullptr;
    }
    drop(secondProgram);
    for (ShadowVolumeVertexProgram& v : vertexVariants) {
        drop(v.program);
        // The handles were looked up in the program just deleted, so they are emptied along with
        // it.
        for (CShaderConstant* h : {&v.lightView, &v.worldView, &v.proj, &v.worldViewProj, &v.bones})
            h->Clear();
    }
    for (CShaderProgram*& p : pixelVariants)
        drop(p);
}

bool CShadowVolume::Create() {
    // Drops whatever an earlier Create made, so calling it again does not leak.
    FreeAll();
    const int w = g_pRenderFrame ? g_pRenderFrame->width : 0;
    const int h = g_pRenderFrame ? g_pRenderFrame->height : 0;
    target = new CRenderTarget;
    // Made and released with the effect; nothing draws into it.
    if (!target->Create(RTF_ARGB_8, uint32_t(w), uint32_t(h), false, nullptr, 0, 0, nullptr, 0)) {
        // With target null, RenderForLight returns 0 at once, so a failed Create leaves the effect
        // drawing nothing.
        delete target;
        target = nullptr;
        DebugPrintf("ERROR : RTShadowVolume: the %dx%d target cannot be created\n", w, h);
        return false;
    }
    for (int key = 0; key < 4; ++key) {
        // A skinned part without per-pixel data has no program (see DrawIndexed).
        if (key == 2)
            continue;
        UpdateMovies(false);
        // Bit 0 of the key stands for per-pixel data and bit 1 for skinning, matching SetMaterial:
        // key 3 compiles with "PERPIXEL;SKINNING;", key 0 with no defines.
        const std::string defines = std::string(key & 1 ? "PERPIXEL;" : "") + (key & 2 ? "SKINNING;" : "");
        ShadowVolumeVertexProgram& v = vertexVariants[key];
        v.program = new CShaderProgram;
        v.program->CreateShader("ShadowVolume", defines.c_str(), "MainVS", nullptr, nullptr, nullptr);
        v.program->GetVSConstant("LightView", &v.lightView);
        v.program->GetVSConstant("matWorldView", &v.worldView);
        v.program->GetVSConstant("matProj", &v.proj);
        v.program->GetVSConstant("matWorldViewProj", &v.worldViewProj);
        v.program->GetVSConstant("Bones", &v.bones);
        // The tables are dropped only after all five handles have been looked up in them.
        v.program->ReleaseConstantTables();
    }
    for (int key = 0; key < 4; ++key) {
        UpdateMovies(false);
        const std::string defines = std::string(key & 1 ? "DEBUG;" : "") + (key & 2 ? "ALPHATEST;" : "");
        pixelVariants[key] = new CShaderProgram;
        pixelVariants[key]->CreateShader("ShadowVolume", defines.c_str(), nullptr, "MainPS", nullptr, nullptr);
    }
    return true;
}

bool CShadowVolume::Release() {
    FreeAll();
    return true;
}

// Returns false before any state is changed. After true, Render has to follow, since it restores
// the pipeline and the colour writes changed here.
bool CShadowVolume::IsActive() {
    if (SV.RT_ShadowVolume == 0 || GetRenderFrameVars().RT == 0)
        return false;
    LogName();
    CRenderStateCache* c = Cache();
    if (!c)
        return false;
    c->SetZEnable(true);
    // Volumes are tested against the scene's depth but must not write it, or they would hide one
    // another and later geometry.
    c->SetZWriteEnable(false);
    // Front and back faces both count in the stencil, so neither may be culled.
    c->SetCullMode(D3DCULL_NONE);
    c->SetDecalBias(false);
    if (SV.RT_ShadowVolume != 2) {
        c->SetZFunc(D3DCMP_LESS);
        c->SetAlphaBlendEnable(false);
        c->SetAlphaTestEnable(false);
        c->SetStencilEnable(true);
        c->SetShadowVolumeStencil(true);
        // Only the stencil result is wanted, so the volumes must leave the colours untouched;
        // Render switches the writes on again.
        c->SetColorWriteMask(false, false, false, false);
    } else {
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetAlphaBlendEnable(true);
        // Engine blend factors: 4 source alpha, 1 one.
        c->SetBlendFunc(4, 1);
        c->SetAlphaTestEnable(false);
        c->SetStencilEnable(false);
        c->SetColorWriteMask(true, true, true, true);
    }
    m_previous = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    // Forces the first SetMaterial to bind its pixel program even if the material was also the
    // last one of another pipeline or mode.
    RenderPipelineMatCache().valid = false;
    SetCurrentRenderPass(0x400);
    return true;
}

bool CShadowVolume::Render() {
    // If IsActive ran twice without Render between, m_previous is this object itself; null is
    // installed then, so the effect does not stay in place.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    if (CRenderStateCache* c = Cache()) {
        if (SV.RT_ShadowVolume == 2) {
            c->SetAlphaBlendEnable(false);
        } else {
            c->SetColorWriteMask(true, true, true, true);
            c->SetShadowVolumeStencil(false);
        }
    }
    return true;
}

// Kind 0 draws unforced and also clears the flag of kind 1; kind 1 draws forced and leaves the
// flag of kind 0. Another kind returns false with both flags unchanged.
bool CShadowVolume::RenderShadow(int m, CLuz* light) {
    int result = 0;
    if (m == 0) {
        result = RenderForLight(0, light, false);
        drawn[1] = 0;
    } else if (m == 1) {
        result = RenderForLight(1, light, true);
    } else {
        return false;
    }
    drawn[m] = result > 0;
    return result > 0;
}

void CShadowVolume::ResetFrameState() {
    drawn[0] = drawn[1] = 0;
    volumeIndex = -1;
}

// Wraps DrawCasters so that the light pass gets its light, kind, matrices, frustum and viewport
// back whether or not anything was drawn. The early return comes before any of these change.
int CShadowVolume::RenderForLight(int m, CLuz* light, bool force) {
    LightPassState& pass = CurrentLightPass();
    if (!pass.currentLight || SV.RT_ShadowVolume == 0 || !target || !g_pCurrentRenderTarget || !light)
        return 0;
    mode = m;
    ResetDrawState();
    CRenderStateCache* c = Cache();
    const M4D savedView = GetViewMatrix();
    const M4D savedProjection = GetProjectionMatrix();
    D3DVIEWPORT9 savedViewport;
    if (c)
        c->GetViewport(&savedViewport);
    void* savedLight = pass.currentLight;
    const int savedKind = pass.kind;
    // The casters are drawn with no current light in the pass; the light itself travels as an
    // argument and in m_light.
    pass.currentLight = nullptr;
    pass.kind = 0;
    const bool result = DrawCasters(m, light, force);
    pass.currentLight = savedLight;
    pass.kind = savedKind;
    SetViewMatrix(savedView);
    SetProjectionMatrix(savedProjection);
    SetFrustumFromMatrices(savedView, savedProjection);
    if (c)
        c->SetViewport(savedViewport);
    return result ? 1 : 0;
}

bool CShadowVolume::DrawCasters(int /*m*/, CLuz* light, bool force) {
    ResetDrawState();
    // Bit 0 lets the world cast and bit 1 the models. A value of 3 with no model in the frustum
    // drops to 1 below and draws the world alone; a value of 2 drops to 0, and the result is
    // false.
    int mask = int(light->castsShadow) & 3;
    // Must be read before the spot light's matrices are installed below, since ApplyTransforms
    // takes these copies as the camera's.
    g_cameraView = GetViewMatrix();
    g_cameraProjection = GetProjectionMatrix();
    m_light = light;
    // Culling is done from the light: a spot's own frustum; an omni light
    // reaches every side, so its casters are the camera's visible ones.
    if (light->kind == CLuz::KIND_SPOT) {
        SetViewMatrix(light->spotView);
        SetProjectionMatrix(light->spotProjection);
        SetFrustumFromMatrices(light->spotView, light->spotProjection);
    }
    LightPassState& pass = CurrentLightPass();
    pass.shadowPassFlags = 1u | (force ? 2u : 0u);
    // The pixel tests and the benchmark hand in fixed meshes as the shadow map's do.
    const ShadowSceneDraws& draws = GetShadowSceneDraws();
    if ((mask & 2) && !draws.models && !AnyVolumeCaster())
        mask &= ~2;
    // The volumes are drawn with the camera's matrices.
    SetViewMatrix(g_cameraView);
    // Only the matrices go back here. The frustum set for a spot stays until RenderForLight
    // restores it, so model culling is still done from the light.
    SetProjectionMatrix(g_cameraProjection);
    bool result = false;
    if (mask) {
        if (mask & 1)
            (draws.world ? draws.world : DrawWorldForLight)(light);
        if ((mask & 2) && draws.models)
            draws.models();
        else if (mask & 2)
            DrawVisibleModels(DrawVolumeCaster);
        // Queued draws have to go out while m_light and the pass flags are still set, because
        // ApplyTransforms reads the light's position from m_light.
        FlushQueuedDraws();
        // Tells that casters were submitted, not that any triangle reached the screen.
        result = true;
    }
    pass.shadowPassFlags = 0;
    m_light = nullptr;
    return result;
}

void CShadowVolume::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool skinned = GetRenderPipelineVars().R_UseSkin == 2 && node && node->skinned;
    // A normal-mapped, skinned part gets key 3. A skinned part without a normal map gets 2, the
    // variant with no program.
    vertexKey = ((material->flags & MATF_NORMAL_MAP) ? 1u : 0u) | (skinned ? 2u : 0u);
    pixelKey = (SV.RT_ShadowVolume == 2 ? 1u : 0u) | ((material->flags & MATF_ALPHA_TEST) ? 2u : 0u);
    CRenderStateCache* c = Cache();
    // Bound ahead of the cache test below, because skinning depends on the mesh piece and can
    // differ between two parts that share a material.
    if (c && vertexVariants[vertexKey].program)
        c->SetShaderProgram(vertexVariants[vertexKey].program, true, false);
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material)
        return;
    cache.lastMaterial = material;
    cache.valid = true;
    if (c && pixelVariants[pixelKey])
        c->SetShaderProgram(pixelVariants[pixelKey], false, true);
    // Only the alpha test needs the diffuse map. On a cache hit the method has already returned,
    // and the texture bound earlier is relied on.
    if (material->flags & MATF_ALPHA_TEST)
        SetMaterialTextureStage(0, material->maps[MAT_SLOT_DIFFUSE]);
}

void CShadowVolume::SetObjectConstants(int boneCount, const float* bones) {
    ShadowVolumeVertexProgram& v = vertexVariants[vertexKey & 3];
    if (v.program)
        SetBoneConstants(v.program, &v.bones, boneCount, bones);
}

// Builds the matrices from the saved camera copies, so only the world transform comes from the
// state cache. A constant whose handle has no stage is skipped.
void CShadowVolume::ApplyTransforms() {
    ShadowVolumeVertexProgram& v = vertexVariants[vertexKey & 3];
    CRenderStateCache* c = Cache();
    if (!v.program || !c)
        return;
    const M4D& W = c->Transform(RT_WORLD);
    const M4D& V = g_cameraView;
    if (v.lightView.stage) {
        // The light's position in the camera's view space; w the far distance.
        const V3D p = m_light ? m_light->GetWorldPosition() : V3D(0, 0, 0);
        const float* m = V.m;
        // Row vector times matrix, with the translation in elements 12 to 14: for an unrotated
        // view with m[14] = 100, a light at z = 50 lands at z = 150.
        float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
        float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
        float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
        const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
        // An affine view gives w = 1 and needs no division; 0 is left out to avoid dividing by it.
        if (w != 0 && w != 1) {
            x /= w;
            y /= w;
            z /= w;
        }
        float nearPlane = 1, farPlane = 1000;
        GetNearFar(&nearPlane, &farPlane);
        const float lv[4] = {x, y, z, farPlane};
        SetShaderConstantVector(v.lightView, lv);
    }
    M4D wv, wvp;
    MatrixMultiply(&wv, W, V);
    MatrixMultiply(&wvp, wv, g_cameraProjection);
    if (v.worldView.stage)
        SetShaderConstantMatrix(v.worldView, wv.m);
    if (v.proj.stage)
        SetShaderConstantMatrix(v.proj, g_cameraProjection.m);
    if (v.worldViewProj.stage)
        SetShaderConstantMatrix(v.worldViewProj, wvp.m);
}

void CShadowVolume::DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                                uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                                uint32_t primitiveCount) {
    // The device has no fixed-function path to extrude with.
    if (!vertexVariants[vertexKey & 3].program) {
        // SetMaterial bound nothing for this key, so the draw would otherwise run with whichever
        // vertex program was bound before.
        ++skippedDraws;
        return;
    }
    CRenderPipeline::DrawIndexed(vertexBuffer, indexBuffer, vertexFormat, stride, baseVertex, vertexCount, startIndex,
                                 primitiveCount);
}

} // namespace RT
