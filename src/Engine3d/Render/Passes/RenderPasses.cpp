#include "Engine3d/Render/Passes/RenderPasses.h"

#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/SelfIlum.h"
#include "Engine3d/Render/Passes/ShadowCaster.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPassHooks.h"

namespace {

RT::CRenderEffect* MakeSelfIlum() {
    return new RT::CSelfIlum;
}
bool SelfIlumOn() {
    return GetSelfIlumVars().RT_SelfIlum != 0;
}
RT::CRenderEffect* MakeGBuffer() {
    return new RT::CGBuffer;
}
bool GBufferOn() {
    return GetRenderPipelineVars().RT_GBuffer != 0;
}

RT::CRenderEffect* MakeShadowMap() {
    return new RT::CShadowMap;
}
// The light passes draw shadows whatever the configuration.
bool ShadowMapOn() {
    return true;
}

void Fill() {
    if (RT::CGBuffer* g = RT::GetGBuffer())
        g->Fill();
}
// The overdraw view runs after the G-buffer's Render gave the pipeline back.
void MaskedPass() {
    if (RT::CGBuffer* g = RT::GetGBuffer()) {
        CRenderPipeline* previous = SetRenderPipeline(g);
        RenderPipelineMatCache().valid = false;
        g->DrawMaskedPass();
        SetRenderPipeline(previous);
    }
}
void DebugViews() {
    if (RT::CGBuffer* g = RT::GetGBuffer())
        g->DrawDebugViews();
}

} // namespace

void InstallRenderPasses() {
    RenderEffectEntry selfIlum;
    selfIlum.create = MakeSelfIlum;
    selfIlum.enabled = SelfIlumOn;
    RegisterRenderEffect(24, selfIlum);
    RenderEffectEntry gbuffer;
    gbuffer.create = MakeGBuffer;
    gbuffer.enabled = GBufferOn;
    RegisterRenderEffect(25, gbuffer);
    RenderEffectEntry shadowMap;
    shadowMap.create = MakeShadowMap;
    shadowMap.enabled = ShadowMapOn;
    RegisterRenderEffect(31, shadowMap);
    SetLitTrianglesHook(ShadowCasterLitTriangles);

    SetMaterialShaderEffect(RT::RENDEREFFECT_SELFILUM, CreateSelfIlumMaterialShader, DestroySelfIlumMaterialShader);
    SetMaterialShaderEffect(RT::RENDEREFFECT_GBUFFER, CreateMaterialShader, DestroyMaterialShader);

    RenderPassHooks& h = GetRenderPassHooks();
    h.gbufferFill = Fill;
    h.gbufferDrawMaskedPass = MaskedPass;
    h.gbufferDrawDebugViews = DebugViews;
}
