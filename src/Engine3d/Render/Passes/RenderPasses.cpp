/*
 * Small factory functions and switch tests are paired into slot entries, and thin forwarders adapt
 * effect methods to the plain functions the frame's hooks expect. InstallRenderPasses ties them
 * together and is the one function here meant for the outside. The switch tests read their setting
 * at the moment of the call, so a changed variable is seen by the next test without registering
 * again. The forwarders that fetch an effect through its getter do so on each call and accept
 * null, so their hooks can be called while that effect does not exist.
 */
#include "Engine3d/Render/Passes/RenderPasses.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/Passes/AmbientOcclusion.h"
#include "Engine3d/Render/Passes/Benchmark.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/HDR.h"
#include "Engine3d/Render/Passes/ModelFXRender.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/MultitextureSplit.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/SelfIlum.h"
#include "Engine3d/Render/Passes/ShadowCaster.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/LightAtPoint.h"
#include "Engine3d/Render/Passes/Vegetation.h"
#include "Engine3d/Render/Passes/Waves.h"
#include "Engine3d/Render/Passes/VegetationBuilders.h"
#include "Engine3d/Render/VegetationMesh.h"
#include "Engine3d/Render/Passes/SceneDepth.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
#include "Engine3d/Render/Passes/Terrain.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPassHooks.h"

namespace {

// Hands over a new heap object and keeps no pointer to it, so ownership passes to whoever calls
// through the slot entry. The other Make functions keep the same contract.
RT::CRenderEffect* MakeSelfIlum() {
    return new RT::CSelfIlum;
}
// Any value other than 0 counts as on, so 2 enables the effect just as 1 does. The tests below
// that read a variable work the same way.
bool SelfIlumOn() {
    return GetSelfIlumVars().RT_SelfIlum != 0;
}
RT::CRenderEffect* MakeVegetation() {
    return new RT::CVegetation;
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

RT::CRenderEffect* MakeHDRLuminance() {
    return new RT::CHDRLuminance;
}
// The three HDR stages have separate switches, so turning one off leaves the answers for the other
// two unchanged.
bool HDRLuminanceOn() {
    return GetHDRVars().RT_HDRLuminance != 0;
}
RT::CRenderEffect* MakeHDRPostProcessing() {
    return new RT::CHDRPostProcessing;
}
bool HDRPostProcessingOn() {
    return GetHDRVars().RT_HDRPostProcessing != 0;
}
RT::CRenderEffect* MakeHDRFinalPass() {
    return new RT::CHDRFinalPass;
}
bool HDRFinalPassOn() {
    return GetHDRVars().RT_HDRFinalPass != 0;
}

RT::CRenderEffect* MakeModelFXRender() {
    return new RT::CModelFXRender;
}
bool ModelFXRenderOn() {
    return GetModelFXRenderVars().RT_ModelFXRender != 0;
}

RT::CRenderEffect* MakeBenchmark() {
    return new RT::CBenchmark;
}
bool BenchmarkOn() {
    return GetBenchmarkVars().RT_Benchmark != 0;
}
RT::CRenderEffect* MakeFBAnalyze() {
    return new RT::CFBAnalyze;
}
bool FBAnalyzeOn() {
    return GetBenchmarkVars().RT_FBAnalyze != 0;
}

RT::CRenderEffect* MakeDeferredLighting() {
    return new RT::CDeferredLighting;
}
bool DeferredLightingOn() {
    return GetDeferredLightingVars().RT_DeferredLighting != 0;
}
RT::CRenderEffect* MakeAmbientOcclusion() {
    return new RT::CAmbientOcclusion;
}
// Always made; IsActive decides each frame.
bool AmbientOcclusionOn() {
    return true;
}

// Without a G-buffer effect this does nothing, so the frame can call the hook unconditionally.
void Fill() {
    if (RT::CGBuffer* g = RT::GetGBuffer())
        g->Fill();
}
// The overdraw view runs after the G-buffer's Render gave the pipeline back.
void MaskedPass() {
    if (RT::CGBuffer* g = RT::GetGBuffer()) {
        // SetRenderPipeline returns the pipeline it replaces. It is kept here because draws after
        // this pass would otherwise still go through the G-buffer.
        CRenderPipeline* previous = SetRenderPipeline(g);
        // The cache may describe what the previous pipeline set up. Marking it invalid before the
        // first draw keeps the masked pass from reusing it.
        RenderPipelineMatCache().valid = false;
        g->DrawMaskedPass();
        SetRenderPipeline(previous);
    }
}
// Unlike MaskedPass, this leaves the current pipeline in place and just forwards the call.
void DebugViews() {
    if (RT::CGBuffer* g = RT::GetGBuffer())
        g->DrawDebugViews();
}

// Each instantiation is an ordinary function without parameters, so its address fits the entry's
// create field. T must derive from CRenderEffect and be constructible without arguments.
template <class T> RT::CRenderEffect* MakePost() {
    return new T;
}
bool AntialiasOn() {
    return GetPostEffectVars().RT_Antialias != 0;
}
bool SceneBlurOn() {
    return GetPostEffectVars().RT_SceneBlur != 0;
}
bool FogOn() {
    return GetPostEffectVars().RT_Fog != 0;
}
bool DOFOn() {
    return GetPostEffectVars().RT_DOF != 0;
}
bool GodRaysOn() {
    return GetPostEffectVars().RT_GodRays != 0;
}
bool FocusOn() {
    return GetPostEffectVars().RT_Focus != 0;
}
bool RadialBlurOn() {
    return GetPostEffectVars().RT_RadialBlur != 0;
}
// This switch lives with the scene settings, not with the post effect variables its neighbours
// read.
bool EagleViewOn() {
    return GetSceneSettingVars().RT_EagleView != 0;
}

RT::CRenderEffect* MakeReflection() {
    return new RT::CReflection;
}
// The default of 1 gives the reflection alone. A value of 2 also passes this test, and is the
// level from which DrawDebug shows the image.
bool ReflectionOn() {
    return GetReflectionVars().RT_Reflection != 0;
}
// Only an image drawn this frame is sampled.
CRenderTarget* ValidReflectionTarget() {
    RT::CReflection* r = RT::GetReflection();
    // Null has two causes, no reflection effect or an effect without an image this frame, and the
    // caller has to handle it in both.
    return r && r->IsValid() ? r->GetTarget() : nullptr;
}
RT::CRenderEffect* MakeTerrain() {
    return new RT::CTerrain;
}
RT::CRenderEffect* MakeWaves() {
    return new RT::CWaves;
}
bool WavesOn() {
    return GetWavesVars().RT_Waves != 0;
}
void WavesBeginPass(uint32_t passBits) {
    if (RT::CWaves* w = RT::GetWaves())
        w->BeginPass(passBits);
}
// Switches the vegetation effect in and out of forward drawing. The call may be repeated with the
// same value, and does nothing when the effect is missing.
void VegetationForward(bool on) {
    RT::CVegetation* v = RT::GetVegetationEffect();
    if (!v)
        return;
    // The wind advances only on the change from off to on. For the calls on, on, off, on it is
    // updated at the first and the last, so a repeated "on" does not add the elapsed time twice.
    // The test must come before the flag is stored, or the change could not be seen.
    if (on && !v->forward)
        v->UpdateWind(RenderClock().scaledElapsed);
    v->forward = on;
}
// No switch is tested here, because DrawDebug itself checks the setting and the valid flag.
void ReflectionDrawDebug() {
    if (RT::CReflection* r = RT::GetReflection())
        r->DrawDebug();
}

} // namespace

void InstallRenderPasses() {
    RenderEffectEntry selfIlum;
    selfIlum.create = MakeSelfIlum;
    selfIlum.enabled = SelfIlumOn;
    // The number is the effect's slot, so these calls need not follow slot order: further down 65
    // is registered before 27. A new effect needs a number not used elsewhere in this list.
    RegisterRenderEffect(24, selfIlum);
    RenderEffectEntry gbuffer;
    gbuffer.create = MakeGBuffer;
    gbuffer.enabled = GBufferOn;
    RegisterRenderEffect(25, gbuffer);
    // The font shader draws text with effects through the G-buffer's text target.
    GetGrafico2DHooks().textTarget = RT::CGBuffer::TextTarget;
    // Both release functions are registered without a create partner. For the scene depth none is
    // needed, since the next SceneDepthTarget call that has to draw builds its program and target
    // again.
    AddDeviceObjectHooks(nullptr, RT::CGBuffer::ReleaseTextTarget);
    AddDeviceObjectHooks(nullptr, RT::ReleaseSceneDepth);
    RenderEffectEntry shadowMap;
    shadowMap.create = MakeShadowMap;
    shadowMap.enabled = ShadowMapOn;
    RegisterRenderEffect(31, shadowMap);
    // The short form fills the same two fields by position, first create, then enabled.
    RegisterRenderEffect(29, RenderEffectEntry{MakeDeferredLighting, DeferredLightingOn});
    RegisterRenderEffect(35, RenderEffectEntry{MakeAmbientOcclusion, AmbientOcclusionOn});
    SetLitTrianglesHook(ShadowCasterLitTriangles);
    SetSampleLightHook(SampleWorldLightAtPoint);
    // The builder hooks are collected in a local struct and handed over in one call, so all three
    // must be filled before SetVegetationBuilderHooks.
    VegetationBuilderHooks vegetationBuilders;
    vegetationBuilders.buildMesh = BuildVegetationMesh;
    vegetationBuilders.placeBlade = PlaceGrassBlade;
    vegetationBuilders.placeBladeInGroup = PlaceGrassBladeInGroup;
    SetVegetationBuilderHooks(vegetationBuilders);
    RegisterRenderEffect(34, RenderEffectEntry{MakeModelFXRender, ModelFXRenderOn});
    RegisterRenderEffect(45, RenderEffectEntry{MakeHDRLuminance, HDRLuminanceOn});
    RegisterRenderEffect(46, RenderEffectEntry{MakeHDRPostProcessing, HDRPostProcessingOn});
    RegisterRenderEffect(47, RenderEffectEntry{MakeHDRFinalPass, HDRFinalPassOn});
    RegisterRenderEffect(36, RenderEffectEntry{MakePost<RT::CAntialias>, AntialiasOn});
    RegisterRenderEffect(37, RenderEffectEntry{MakePost<RT::CSceneBlur>, SceneBlurOn});
    RegisterRenderEffect(38, RenderEffectEntry{MakePost<RT::CFog>, FogOn});
    RegisterRenderEffect(39, RenderEffectEntry{MakePost<RT::CDepthOfField>, DOFOn});
    RegisterRenderEffect(48, RenderEffectEntry{MakePost<RT::CGodRays>, GodRaysOn});
    RegisterRenderEffect(49, RenderEffectEntry{MakePost<RT::CFocus>, FocusOn});
    RegisterRenderEffect(51, RenderEffectEntry{MakePost<RT::CRadialBlur>, RadialBlurOn});
    RegisterRenderEffect(54, RenderEffectEntry{MakePost<RT::CEagleView>, EagleViewOn});
    RegisterRenderEffect(65, RenderEffectEntry{MakeBenchmark, BenchmarkOn});
    // The switch test comes from the vegetation pass itself, as TerrainOn does for the terrain
    // below.
    RegisterRenderEffect(27, RenderEffectEntry{MakeVegetation, RT::VegetationOn});
    RegisterRenderEffect(66, RenderEffectEntry{MakeFBAnalyze, FBAnalyzeOn});
    InstallLightVolumeEffects();
    RegisterRenderEffect(33, RenderEffectEntry{MakeReflection, ReflectionOn});
    // A function is installed, not a pointer to the target, because the answer changes from frame
    // to frame with the valid flag.
    GetGBufferHooks().reflectionTarget = ValidReflectionTarget;
    RegisterRenderEffect(62, RenderEffectEntry{MakeWaves, WavesOn});
    RegisterRenderEffect(26, RenderEffectEntry{MakeTerrain, TerrainOn});
    SetSplitMultitextureHook(SplitMultitextureEntry);
    SetSplitTerrainHook(SplitTerrainEntry);
    InstallMotionEffects();

    // Create and destroy functions are registered as a pair for each shader kind. Replace both
    // together, so that data is released by the code that matches its builder.
    SetMaterialShaderEffect(RT::RENDEREFFECT_SELFILUM, CreateSelfIlumMaterialShader, DestroySelfIlumMaterialShader);
    SetMaterialShaderEffect(RT::RENDEREFFECT_GBUFFER, CreateMaterialShader, DestroyMaterialShader);
    SetMaterialShaderEffect(RT::RENDEREFFECT_MODELFXRENDER, CreateModelFXMaterialShader, DestroyModelFXMaterialShader);
    SetMaterialShaderEffect(RT::RENDEREFFECT_VEGETATION, CreateVegetationMaterialShader,
                            DestroyVegetationMaterialShader);
    SetMaterialShaderEffect(RT::RENDEREFFECT_WAVES, CreateWavesMaterialShader, DestroyWavesMaterialShader);
    SetMaterialShaderEffect(RT::RENDEREFFECT_TERRAIN, CreateTerrainMaterialShader, DestroyTerrainMaterialShader);

    // The hooks are reached by reference, so each assignment below changes the shared table
    // directly and no final set call is needed.
    RenderPassHooks& h = GetRenderPassHooks();
    h.gbufferFill = Fill;
    h.gbufferDrawMaskedPass = MaskedPass;
    h.gbufferDrawDebugViews = DebugViews;
    h.renderSkyLights = RenderSkyLights;
    h.renderLightPasses = RenderLightPasses;
    // The menu frame lights only what the G-buffer marked as a model (stencil 4 or 12).
    h.renderSingleLightPass = [](int slot, CLuz* light) {
        // A null light is skipped here, so the menu frame may pass an empty entry.
        if (light)
            RenderSingleLightPass(slot, light, 4, nullptr, false);
    };
    h.drawLightQueryDebug = DrawLightQueryDebug;
    h.reflectionDrawDebug = ReflectionDrawDebug;
    h.wavesBeginPass = WavesBeginPass;
    h.vegetationForward = VegetationForward;
    // The menu's sun needs no facing test: it stands where the book is seen from.
    h.godRaysBegin = [](float value, float x, float y, float z, float extrude) {
        // The argument order changes on the way: the hook receives the value first, while
        // BeginOcclusion takes the position first and the value fourth. Passing them straight
        // through would still compile, as all are floats.
        return RT::CGodRays::BeginOcclusion(x, y, z, value, extrude, false);
    };
    h.godRaysOccluderMaterial = RT::CGodRays::BindOccluder;
    h.godRaysFinish = [] { return RT::CGodRays::Compose(0, 0, 1, 1); };
    RenderModuleHooks& m = GetRenderModuleHooks();
    m.restoreLightQueries = CreateLightQueries;
    m.invalidateLightQueries = DestroyLightQueries;
}
