/*
 * Implements screen effects that rework the finished scene picture: distortion, motion blur,
 * blobs, a reduced-size buffer, silhouettes and aberration, plus the resources of a ghost trail. A
 * pass's IsActive checks its switches and notes the current picture as source and the other target
 * of a pair as destination. Apart from the aberration, it also binds a side target for the draws
 * that follow. Render or Compose then resolves that side target and draws a screen quad that mixes
 * it with the source into the destination, so it must follow a successful IsActive. The distortion
 * pass leaves its target for the motion blur to read, and a shared frame stamp tells the blur when
 * nothing was drawn there.
 */
#include "Engine3d/Render/Passes/MotionEffects.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Engine/Texture.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The passes read their switches straight from this copy, and GetMotionEffectVars hands out a
// reference to it, so a change takes effect at the next test of the variable.
MotionEffectVars MV;
MotionEffectVars MVD;

// Pastes the name into the object's name, its console string and both field addresses, so a
// variable needs a field of the same name in MotionEffectVars. MV and MVD stand above these
// objects because globals of one source file are constructed from top to bottom.
#define ME_INT(name, desc) cIGvar name##Gvar(#name, &MV.name, &MVD.name, 0, desc)
#define ME_FLOAT(name, desc) cFGvar name##Gvar(#name, &MV.name, &MVD.name, 0, desc)

ME_INT(RT_PixelMotionBlurHQ, "PixelMotionBlur High Quality (0/1)");
ME_FLOAT(RT_PixelMotionBlurValue, "PixelMotionBlur Value");
ME_FLOAT(RT_PixelMotionBlurVelPower, "PixelMotionBlur Velocity Power");
ME_FLOAT(RT_PixelMotionBlurVelScale, "PixelMotionBlur Velocity Scale");
ME_FLOAT(RT_PixelMotionBlurVelFPS, "PixelMotionBlur Velocity FPS");
ME_INT(RT_PixelMotionBlurSkipCamera, "PixelMotionBlur Skip Camera Motion");
ME_FLOAT(RT_DeformationScale, "Deformation Scale (PMB)");
ME_FLOAT(RT_DeformationVelScale, "Deformation Velocity Scale (PMB)");
ME_INT(RT_ReductionBuffer, "Init ReductionBuffer Render target (0/1)");
ME_FLOAT(RT_ReductionBufferSizeP, "ReductionBuffer size percentage over frame buffer (0...1)");
ME_INT(RT_Blobs, "Init Blobs Render target (0/1)");
ME_FLOAT(RT_BlobsThreshold, "Blobs Threshold");
ME_FLOAT(RT_BlobsKernelScale, "Blobs Kernel Scale");
ME_FLOAT(RT_BlobsNormalPlain, "Blobs Normal Plain");
ME_INT(RT_Silhouette, "Init Silhouette (0/1)");
ME_INT(RT_SilhouetteUseZ, "Silhouette Use Depth Buffer (0/1)");
ME_INT(RT_GhostTrail, "Init Ghost Trail (0/1)");
ME_FLOAT(RT_GhostTrailSpeed, "Ghost Trail Speed");
ME_INT(RT_Aberration, "Init Aberration Render target (0/1)");
ME_FLOAT(RT_AberrationValue, "Aberration Density Value");
ME_FLOAT(RT_AberrationFPS, "Aberration FPS Value");

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

CRenderTarget* FrameTarget(int slot) {
    return g_pRenderFrame ? g_pRenderFrame->GetTarget(slot) : nullptr;
}

// Falls back to the last target when none is current, so a pass that starts between two bindings
// still finds the picture.
CRenderTarget* CurrentTarget() {
    return g_pCurrentRenderTarget ? g_pCurrentRenderTarget : g_pLastRenderTarget;
}

// Picks the target to write while the source is being read, since a texture cannot be sampled and
// drawn into at once. With the pair 8 and 9, a source of 8 gives 9; a source of 9, or one outside
// the pair, gives 8.
CRenderTarget* Other(CRenderTarget* source, int a, int b) {
    CRenderTarget* t = FrameTarget(a);
    return t == source ? FrameTarget(b) : t;
}

// A target's drawn pixels reach its texture through Resolve, so this runs before a pass samples
// the source. Null and already resolved targets are passed over.
void ResolveIfBound(CRenderTarget* t) {
    if (t && !t->IsResolved())
        t->Resolve();
}

bool RTOn() {
    return GetRenderFrameVars().RT != 0;
}

// A handle without a stage belongs to a constant the program does not have, and is skipped. The
// callers can therefore set the same constants on program variants that use different ones.
void Vec(const CShaderConstant& h, float x, float y = 0, float z = 0, float w = 0) {
    if (!h.stage)
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(h, v);
}

void Matrix(const CShaderConstant& h, const float* m) {
    if (h.stage)
        SetShaderConstantMatrix(h, m);
}

// A null target empties the stage, so the shader does not read whatever an earlier pass left
// there. The mip filter is off because these pictures are read at their full size.
void Sampler(CRenderStateCache* c, int stage, CRenderTarget* t, uint32_t address, uint32_t filter) {
    c->SetTexture(stage, t ? t->GetTexture() : nullptr);
    c->SetSamplerAddressUV(stage, address, address);
    c->SetSamplerFilter(stage, filter, D3DTEXF_NONE, 1);
}

// Both ends are included: 0 and 3 clear four stages. The passes call it after their quad because
// the same targets are drawn into later, and must not still be bound as textures then.
void Unbind(CRenderStateCache* c, int first, int last) {
    for (int s = first; s <= last; ++s)
        c->SetTexture(s, nullptr);
}

// The state cache remembers the bound programs by address. A program that is still bound is taken
// off first, or the cache would keep comparing with, and might use, a released one.
void ReleaseProgram(CShaderProgram& p) {
    CRenderStateCache* c = Cache();
    if (c && (c->GetVertexProgram() == &p || c->GetPixelProgram() == &p))
        c->SetShaderProgram(nullptr, true, true);
    p.Release();
}

// A failed build is logged and does not stop the caller's Create. The blobs and the reduction
// buffer test for a pixel shader in IsActive and stay off without one.
void Build(CShaderProgram& p, const char* file, const char* defines, const char* vs, const char* ps) {
    if (!p.CreateShader(file, defines, vs, ps, nullptr, nullptr))
        DebugPrintf("ERROR : %s %s does not build\n", file, ps ? ps : vs);
}

// The caller owns the result and frees it with DeleteTarget. A zero side becomes 1, and a failed
// creation deletes the object and gives null, so a returned target is ready for use.
CRenderTarget* MakeTarget(int format, uint32_t w, uint32_t h, bool depth, CRenderTarget* split) {
    auto* t = new CRenderTarget;
    if (!t->Create(format, w > 0 ? w : 1, h > 0 ? h : 1, depth, nullptr, 0, 0, split, 0)) {
        delete t;
        return nullptr;
    }
    return t;
}

// Clearing the pointer lets Release run again, from the destructor for instance, without deleting
// the target twice.
void DeleteTarget(CRenderTarget*& t) {
    delete t;
    t = nullptr;
}

// The composing passes after a canvas or before a late overlay.
void PlainStates(CRenderStateCache* c) {
    // With depth, alpha test and blending off, the screen quad replaces the pixels it covers,
    // whatever the scene left in the depth buffer. Depth writes go off too, so the quad leaves the
    // scene's depth as it was.
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
}

void FrameSize(uint32_t* w, uint32_t* h) {
    *w = g_pRenderFrame && g_pRenderFrame->width > 0 ? uint32_t(g_pRenderFrame->width) : 1;
    *h = g_pRenderFrame && g_pRenderFrame->height > 0 ? uint32_t(g_pRenderFrame->height) : 1;
}

// The test for zero is needed because zero means that no menu frame has been stamped; without it,
// a frame counter of 0 would count as a match.
bool PrePassFrame() {
    const uint32_t stamp = EngineAppState().lastMenuFrame;
    return stamp != 0 && stamp == GlobalFrameCounter();
}

// Two levels are checked: the hook may not be installed, and an installed one points to a flag
// that may be off.
bool MenuRenderRequest() {
    const EngineSceneHooks& h = GetEngineSceneHooks();
    return h.menuCaptureRequest && *h.menuCaptureRequest;
}

float (*g_menuFadeWeight)() = nullptr;

// Without a hook the weight is 0, which leaves the blur at full strength. The result is held
// within 0 to 1, so a hook returning 1.4 gives 1 and cannot turn the blur's power negative.
float MenuFadeWeight() {
    const float w = g_menuFadeWeight ? g_menuFadeWeight() : 0.0f;
    return std::max(0.0f, std::min(1.0f, w));
}

// The frame whose deformation pass drew no distortion.
int64_t g_emptyDistortionFrame = -1;

// The distortion particles' target: 10 with 8-bit scene targets, else 6.
CRenderTarget* DistortionTarget() {
    return FrameTarget(GetRenderFrameVars().RT_HDR == 2 ? 10 : 6);
}

void CopyMatrix(float* out, const M4D& m) {
    std::copy(m.m, m.m + 16, out);
}

M4D ViewProj() {
    M4D vp;
    M4DMultiply(GetViewMatrix(), &vp, GetProjectionMatrix());
    return vp;
}

RT::CGBuffer* GBuffer() {
    return RT::GetGBuffer();
}

// Outside a model's draw there is no record, and the result is null; SilhouetteOf accepts that.
CModelo* DrawnModel() {
    const sModelRenderRecord* r = g_pCurrentModelRecord;
    return r ? static_cast<CModelo*>(r->model) : nullptr;
}

CModelFXSilhouette* SilhouetteOf(CModelo* model) {
    return model ? static_cast<CModelFXSilhouette*>(model->GetModelFX(MODELFX_SILHOUETTE)) : nullptr;
}

// The diffuse layer: a shader block's first map for kinds 2 to 5, else the first layer.
CMapaMat* DiffuseLayer(CMaterial* m) {
    // A shader block that has no texture parameter falls through to the plain diffuse slot, like a
    // material of another kind.
    if (m->shaderType >= SHADER_TYPE_STANDARD && m->shaderType <= SHADER_TYPE_WRINKLES && m->shaderData) {
        for (int i = 0; i < m->shaderData->count; ++i) {
            Render::CMatParam* p = m->shaderData->GetParam(i);
            if (p && p->GetType() == Render::MATPARAM_MAPAMAT)
                return &static_cast<Render::CMatParamMapaMat*>(p)->map;
        }
    }
    return m->maps[MAT_SLOT_DIFFUSE];
}

} // namespace

// Passing null removes the hook and brings the weight back to 0.
void SetMenuFadeWeightHook(float (*weight)()) {
    g_menuFadeWeight = weight;
}

MotionEffectVars& GetMotionEffectVars() {
    return MV;
}

namespace RT {

// ---- deformation ---------------------------------------------------------

bool CDeformation::IsActive() {
    CRenderStateCache* c = Cache();
    // The distortion reaches the picture through the motion blur's composite, so the conditions
    // that turn the blur off turn this pass off as well. Otherwise particles would be drawn into a
    // target that nobody reads.
    if (GetSceneSettingVars().RT_Deformation == 0 || !RTOn() || GetRenderVars().RT_PixelMotionBlur == 0 ||
        MV.RT_PixelMotionBlurValue <= 0 || GetSceneSettingVars().RT_HDRPostFX <= 0 || MenuRenderRequest() || !c ||
        !LogName())
        return false;
    CRenderTarget* target = DistortionTarget();
    if (!target)
        return false;
    // The source is noted before the distortion target is activated, because afterwards the
    // current target is no longer the scene's picture. Render uses it to put the picture back.
    source = CurrentTarget();
    other = Other(source, 8, 9);
    ResolveIfBound(source);
    target->Activate(true);
    // Depth is tested but not written: the scene hides the particles behind it, and its depth
    // stays intact for the blur, which reads it later.
    c->SetZEnable(true);
    c->SetZWriteEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    // Cleared only if a distortion particle draws: most frames draw none.
    ClearBeforeNextDraw(D3DCLEAR_TARGET, 0);
    UpdateTextureFilters();
    return true;
}

bool CDeformation::Render() {
    // Queued draws must go out first. They still belong in the distortion target, and the question
    // below, whether the pending clear was ever used, would get the wrong answer while they wait.
    FlushQueuedDraws();
    ResetDrawState();
    // Nothing drawn: the target holds another pass's picture, which the
    // composite reads as no distortion, as it would a cleared one.
    g_emptyDistortionFrame = EndClearBeforeNextDraw() ? -1 : int64_t(GlobalFrameCounter());
    if (CRenderTarget* target = DistortionTarget())
        target->Resolve();
    // The distortion is a side picture the motion blur's composite reads:
    // the frame's picture is still the source, also when no blur follows.
    g_pCurrentRenderTarget = g_pLastRenderTarget = source;
    return true;
}

// ---- pixel motion blur ---------------------------------------------------

float PixelMotionBlurVelocityScale(float frameTime) {
    // Fast frames get a stronger blur, so that the streak keeps its look although less moves
    // between two frames. With a velocity FPS of 30, a frame of 1/60 s gives 2, held to 1.5, less
    // 0.33 is 1.17; 1/30 s gives 0.67; from about 1/10 s down the blur is nearly gone. A frame
    // time near zero gives 0 instead of a division by it.
    float f = 0;
    if (frameTime > 0.0001f && MV.RT_PixelMotionBlurVelFPS > 0)
        f = std::min((1.0f / MV.RT_PixelMotionBlurVelFPS) / frameTime, 1.5f);
    return MV.RT_PixelMotionBlurVelScale * std::max(0.0f, f - 0.33f);
}

const float* PixelMotionBlurLast(const CPixelMotionBlur& blur, const float current[16], int maxGap) {
    // No composite yet (or a camera skip): nothing to compare with.
    if (blur.lastFrame < 0)
        return current;
    // The stored matrix counts only if it is recent enough. With a gap of 1 allowed, a matrix
    // stored at frame 100 serves frame 101; at frame 103 the caller's own matrix comes back, which
    // means no camera motion instead of a long smear. The result points into one of the two
    // arguments, so it lives no longer than they do.
    const int64_t gap = int64_t(GlobalFrameCounter()) - int64_t(blur.lastFrame);
    return gap <= maxGap ? blur.lastViewProj : current;
}

CPixelMotionBlur::~CPixelMotionBlur() {
    Release();
}

bool CPixelMotionBlur::Create() {
    uint32_t w, h;
    FrameSize(&w, &h);
    velocity = MakeTarget(RTF_ARGB_8, w, h, false, FrameTarget(3));
    if (!velocity) {
        DebugPrintf("ERROR : RTPixelMotionBlur: the velocity target (%ux%u) cannot be made\n", w, h);
        return false;
    }
    // The index is a set of bits: 1 for skinning, 2 for the one-bone variant. One bone without
    // skinning makes no sense, so index 2 is left unbuilt, and SetMaterial picks 0, 1 or 3.
    static const char* const defines[4] = {"", "SKINNING;", nullptr, "SKINNING;SKINNING_ONE;"};
    for (int k = 0; k < 4; ++k) {
        if (!defines[k])
            continue;
        Build(velocityVS[k], "RenderEffect/PixelMotionBlur", defines[k], "MainVS", nullptr);
        // The handles are looked up by name while the constant tables still exist; the tables are
        // released at the end of each round.
        velocityVS[k].GetVSConstant("LastWorldViewProj", &lastWVP[k]);
        velocityVS[k].GetVSConstant("WorldViewProj", &wvp[k]);
        velocityVS[k].GetVSConstant("LastBones", &lastBones[k]);
        velocityVS[k].GetVSConstant("Bones", &bones[k]);
        velocityVS[k].ReleaseConstantTables();
    }
    Build(velocityPS, "RenderEffect/PixelMotionBlur", "", nullptr, "MainPS");
    velocityPS.GetPSConstant("VelocityScale", &velocityScale);
    velocityPS.ReleaseConstantTables();
    // Bit 0 is the high quality variant and bit 1 the debug picture. Render builds its key from
    // the same bits, so this order and that expression must change together.
    static const char* const compositeDefines[4] = {"", "HQ;", "DEBUG;", "HQ;DEBUG;"};
    for (int k = 0; k < 4; ++k) {
        CShaderProgram& p = composite[k];
        Build(p, "RenderTarget/PixelMotionBlur", compositeDefines[k], "PixelMotionBlurVS", "PixelMotionBlur_PS");
        p.GetPSConstant("VelocityPower", &velocityPower[k]);
        p.GetPSConstant("DeformationScale", &deformationScale[k]);
        p.GetPSConstant("DeformationVelScale", &deformationVelScale[k]);
        p.GetPSConstant("DepthPlanes", &depthPlanes[k]);
        p.GetPSConstant("matViewProjectionInv", &viewProjInv[k]);
        p.GetPSConstant("CurrentViewProj", &currentViewProj[k]);
        p.GetPSConstant("LastViewProj", &lastViewProjHandle[k]);
        p.GetPSConstant("VelocityScale", &compositeVelocityScale[k]);
    }
    return true;
}

bool CPixelMotionBlur::Release() {
    // If the pass is torn down between IsActive and Render, the renderer still points at it. The
    // earlier pipeline goes back before anything is freed.
    if (saved) {
        SetRenderPipeline(saved);
        saved = nullptr;
    }
    DeleteTarget(velocity);
    for (CShaderProgram& p : velocityVS)
        ReleaseProgram(p);
    ReleaseProgram(velocityPS);
    for (CShaderProgram& p : composite)
        ReleaseProgram(p);
    return true;
}

bool CPixelMotionBlur::IsActive() {
    // Counts down once per call, also while the blur is off. Clearing lastFrame makes
    // PixelMotionBlurLast return the current matrix, so a value of 2 suppresses the camera's blur
    // for two frames, for example after a cut. Moving models still blur, through their own
    // previous matrices.
    if (MV.RT_PixelMotionBlurSkipCamera > 0) {
        --MV.RT_PixelMotionBlurSkipCamera;
        lastFrame = -1;
    }
    // A frame drawn for a menu capture gets no blur, unless it is the menu's pre-pass frame, for
    // which Render fades the blur instead.
    const bool skipped = MenuRenderRequest() && !PrePassFrame();
    CRenderStateCache* c = Cache();
    if (GetRenderVars().RT_PixelMotionBlur == 0 || !RTOn() || MV.RT_PixelMotionBlurValue <= 0 ||
        GetSceneSettingVars().RT_HDRPostFX <= 0 || skipped || !c) {
        ++MotionBlurFrameCounter;
        return false;
    }
    if (!LogName())
        return false;
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    // The camera's part of the blur reprojects each pixel by the G-buffer's
    // depth: a frame without one (RT_GBuffer 0) would smear by depth zero.
    CGBuffer* g = GBuffer();
    if (!velocity || !source || !destination || !g || !g->depthTarget) {
        ++MotionBlurFrameCounter;
        return false;
    }
    ResolveIfBound(source);
    velocity->Activate(true);
    // The clear removes last frame's velocities from the pixels that no accepted model covers this
    // time.
    c->Clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
    c->SetZEnable(true);
    // The models are drawn a second time over depth that is already there. With an equal test,
    // only the visible surface writes its velocity. This holds as long as the velocity programs
    // produce the same positions as the pass that wrote the depth.
    c->SetZFunc(D3DCMP_EQUAL);
    c->SetZWriteEnable(false);
    c->SetStencilEnable(false);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    // The pipeline is installed last, after the checks that can fail, so a false result leaves the
    // caller's pipeline in place. The earlier one is kept for Render to restore.
    saved = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    return true;
}

// A refused model writes no velocity, so its pixels keep the cleared value and are left to the
// camera's part of the blur.
bool CPixelMotionBlur::AcceptModel(void* model) {
    return model && !(static_cast<CModelo*>(model)->renderFlags & MODEL_RENDER_NO_MOTION_BLUR);
}

void CPixelMotionBlur::SetMaterial(CMaterial* material) {
    CRenderStateCache* c = Cache();
    if (!material || !c)
        return;
    // Uses the G-buffer's own culling and stencil rules, so that the same faces are drawn as there
    // and meet equal depth.
    ApplyGBufferCullAndStencil(material);
    const RenderPipelineVars& pv = GetRenderPipelineVars();
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    int key = 0;
    // A part with a single bone gets the cheaper program when the setting allows it. The key is
    // kept in vertexKey because SetObjectConstants and ApplyTransforms choose their handles by it,
    // so SetMaterial has to run before them.
    if (pv.R_UseSkin == 2 && part && part->skinned)
        key = part->boneCount == 1 && pv.R_SkinOneBone != 0 ? 3 : 1;
    vertexKey = key;
    pixelKey = 0;
    c->SetShaderProgram(&velocityVS[key], true, false);
    c->SetShaderProgram(&velocityPS, false, true);
}

void CPixelMotionBlur::SetObjectConstants(int boneCount, const float* palette) {
    CShaderProgram* p = &velocityVS[vertexKey];
    lastBonesWritten = false;
    if (boneCount <= 0 || !palette)
        return;
    if (bones[vertexKey].stage)
        SetShaderBoneConstants(p, bones[vertexKey], boneCount, palette);
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    const sModelRenderRecord* r = g_pCurrentModelRecord;
    if (!lastBones[vertexKey].stage || !part)
        return;
    // The drawn model's own skin entry is preferred, as several models may share one mesh. The
    // mesh's default entry serves when the record has no skins or the index lies outside them.
    const sSkinEntry* skin = &part->defaultSkin;
    if (r && r->skins && part->skinIndex >= 0 && part->skinIndex < r->skinCount)
        skin = &r->skins[part->skinIndex];
    // The previous palette is used only when its entry was updated in this frame; with an older
    // stamp it would not describe the pose of one frame ago. lastBonesWritten records whether it
    // was sent.
    if (skin->previousPalette && skin->paletteFrame == GlobalFrameCounter()) {
        SetShaderBoneConstants(p, lastBones[vertexKey], boneCount, skin->previousPalette[0].m);
        lastBonesWritten = true;
    }
}

void CPixelMotionBlur::ApplyTransforms() {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    Matrix(wvp[vertexKey], c->Transform(RT_WORLDVIEWPROJ).m);
    float current[16];
    CopyMatrix(current, ViewProj());
    M4D last;
    std::copy(PixelMotionBlurLast(*this, current, 1), PixelMotionBlurLast(*this, current, 1) + 16, last.m);
    const sModelRenderRecord* r = g_pCurrentModelRecord;
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    const bool skinnedDraw = GetRenderPipelineVars().R_UseSkin == 2 && part && part->skinned;
    // A rigid model goes through its previous world matrix and then last frame's view-projection.
    // A skinned part takes the view-projection alone, as its earlier place comes from the previous
    // bone palette. When neither model nor camera has moved, the product equals the current matrix
    // and the velocity is zero.
    M4D product = last;
    if (!skinnedDraw && r && r->model)
        M4DMultiply(r->previousWorld, &product, last);
    CopyMatrix(lastVelocityLast, product);
    Matrix(lastWVP[vertexKey], product.m);
    SetShaderConstantFloat(velocityScale, PixelMotionBlurVelocityScale(RenderClock().elapsed));
}

bool CPixelMotionBlur::Render() {
    CRenderStateCache* c = Cache();
    // The pipeline is restored before the checks below, so a missing target cannot leave later
    // scene draws running through the velocity programs.
    if (saved || GetRenderPipeline() == this) {
        SetRenderPipeline(saved);
        saved = nullptr;
    }
    if (!c || !g_pRenderFrame || !velocity || !destination) {
        ++MotionBlurFrameCounter;
        return true;
    }
    velocity->Resolve();
    destination->Activate(false);
    c->SetStencilEnable(false);
    c->SetDecalBias(false);
    PlainStates(c);
    Sampler(c, 0, velocity, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 1, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    CGBuffer* g = GBuffer();
    Sampler(c, 2, g ? g->depthTarget : nullptr, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 3, DistortionTarget(), D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    // High quality with the debug setting 2 gives 1 | 2 = 3, the "HQ;DEBUG;" variant.
    const int key = (MV.RT_PixelMotionBlurHQ != 0 ? 1 : 0) | (GetRenderVars().RT_PixelMotionBlur == 2 ? 2 : 0);
    lastCompositeKey = key;
    c->SetShaderProgram(&composite[key], true, true);
    static const float noPlanes[4] = {1, 1000, 1, 1};
    if (depthPlanes[key].stage)
        SetShaderConstantVector(depthPlanes[key], g ? g->depthPlanes : noPlanes);
    const M4D vp = ViewProj();
    float current[16];
    CopyMatrix(current, vp);
    Matrix(viewProjInv[key], c->Transform(RT_INVVIEWPROJ).m);
    Matrix(currentViewProj[key], current);
    const float* last = PixelMotionBlurLast(*this, current, 1);
    std::copy(last, last + 16, lastComposedLast);
    Matrix(lastViewProjHandle[key], last);
    // The camera's motion counts only when the two matrices differ; the
    // program reads the answer (y) rather than comparing them at every pixel.
    lastCameraMoved = !std::equal(current, current + 16, last);
    const float scale[4] = {PixelMotionBlurVelocityScale(RenderClock().elapsed), lastCameraMoved ? 1.0f : 0.0f, 0, 0};
    if (compositeVelocityScale[key].stage)
        SetShaderConstantVector(compositeVelocityScale[key], scale);
    // In the menu's pre-pass frame the velocity power shrinks as the menu fades in: a weight of
    // 0.25 leaves 0.75 of it, and a weight of 1 none.
    const bool prePass = PrePassFrame();
    float m = 1;
    if (prePass) {
        const float w = MenuFadeWeight();
        m = 1 - w;
        static bool s_fadeLogged = false;
        if (w > 0 && !s_fadeLogged) {
            s_fadeLogged = true;
            DebugPrintf("RTPixelMotionBlur: the menu's fade weight %.2f scales the velocity power by %.2f\n",
                        double(w), double(m));
        }
    }
    // Both distortion terms drop to 0 when the setting is off, in the menu's pre-pass frame, and
    // when no particle was drawn. In the last case the target was not cleared and holds unrelated
    // colours, which would otherwise bend the picture.
    const bool empty = g_emptyDistortionFrame == int64_t(GlobalFrameCounter());
    const float d = GetSceneSettingVars().RT_Deformation != 0 && !prePass && !empty ? 1.0f : 0.0f;
    // The blur value is a common strength for the velocity and both distortion terms: halving it
    // halves all three.
    lastVelocityPower = m * MV.RT_PixelMotionBlurVelPower * MV.RT_PixelMotionBlurValue;
    lastDeformationScale = d * MV.RT_DeformationScale * MV.RT_PixelMotionBlurValue;
    lastDeformationVelScale = d * MV.RT_DeformationVelScale * MV.RT_PixelMotionBlurValue;
    SetShaderConstantFloat(velocityPower[key], lastVelocityPower);
    SetShaderConstantFloat(deformationScale[key], lastDeformationScale);
    SetShaderConstantFloat(deformationVelScale[key], lastDeformationVelScale);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
    Unbind(c, 0, 3);
    c->SetShaderProgram(nullptr, true, true);
    c->SetZEnable(true);
    // This must wait until the composite is drawn, because last may point into lastViewProj.
    // Storing the new matrix earlier would compare the camera with itself and remove its motion.
    std::copy(current, current + 16, lastViewProj);
    lastFrame = int32_t(GlobalFrameCounter());
    ++MotionBlurFrameCounter;
    if (!logged) {
        logged = true;
        DebugPrintf("RTPixelMotionBlur: first composite (%ux%u)\n", destination->GetWidth(), destination->GetHeight());
    }
    return true;
}

// ---- reduction buffer ----------------------------------------------------

uint32_t ReducedSide(uint32_t frameSide, float factor) {
    // Written as a negated test so that NaN also becomes 0. A frame side of 1280 with a factor of
    // 0.25 gives 320; a factor of 0 gives 1, since a target needs at least one texel; a factor of
    // 2 is held to 1 and gives the full 1280.
    if (!(factor >= 0))
        factor = 0;
    factor = std::min(factor, 1.0f);
    const uint32_t side = uint32_t(float(frameSide) * factor);
    return std::max(1u, std::min(side, std::max(1u, frameSide)));
}

CReductionBuffer::~CReductionBuffer() {
    Release();
}

bool CReductionBuffer::Create() {
    // Being switched off counts as success, with nothing built. IsActive then finds no target and
    // refuses, so turning the variable on later has no effect until Create runs again.
    if (MV.RT_ReductionBuffer == 0)
        return true;
    uint32_t w, h;
    FrameSize(&w, &h);
    const float f = MV.RT_ReductionBufferSizeP;
    if (!(f > 0 && f <= 1))
        DebugPrintf("WARNING : RT_ReductionBufferSizeP %g is outside 0 to 1; held within one texel and the frame\n",
                    double(f));
    reduced = MakeTarget(RTF_ARGB_8, ReducedSide(w, f), ReducedSide(h, f), true, nullptr);
    if (!reduced)
        return false;
    Build(program, "RenderTarget/ReductionBuffer", "", nullptr, "ReductionBuffer");
    program.GetPSConstant("RenderMult", &renderMult);
    program.GetPSConstant("Offset", &offset);
    return true;
}

bool CReductionBuffer::Release() {
    DeleteTarget(reduced);
    DeleteTarget(second);
    ReleaseProgram(program);
    return true;
}

bool CReductionBuffer::IsActive() {
    CRenderStateCache* c = Cache();
    if (MV.RT_ReductionBuffer == 0 || !RTOn() || !reduced || !program.GetPixelShader() || !c || !LogName())
        return false;
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    if (!destination)
        return false;
    // The source is resolved while it is still the drawn target; the next line moves drawing to
    // the small one.
    ResolveIfBound(source);
    reduced->Activate(false);
    c->SetZEnable(true);
    c->SetZWriteEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    UpdateTextureFilters();
    return true;
}

void CReductionBuffer::Compose() {
    CRenderStateCache* c = Cache();
    // The queued draws go out while the reduced target is still bound; after the switch below they
    // would land on the destination.
    FlushQueuedDraws();
    ResetDrawState();
    if (!c || !g_pRenderFrame || !reduced || !destination)
        return;
    reduced->Resolve();
    destination->Activate(false);
    PlainStates(c);
    Sampler(c, 0, reduced, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    Sampler(c, 1, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    c->SetShaderProgram(&program, false, true);
    SetShaderConstantFloat(renderMult, RenderMultiplier);
    const float wr = float(reduced->GetWidth()), hr = float(reduced->GetHeight());
    const float wd = float(std::max(1u, destination->GetWidth())), hd = float(std::max(1u, destination->GetHeight()));
    // Moves the sampling point by the difference between half a texel of the two sizes, so that
    // the enlarged picture does not shift. From 320 to 1280 wide it is 0.5/320 - 0.5/1280, about
    // 0.00117; with equal sizes it is 0.
    lastOffset[0] = 0.5f / wr - 0.5f / wd;
    lastOffset[1] = 0.5f / hr - 0.5f / hd;
    lastOffset[2] = lastOffset[3] = 0;
    if (offset.stage)
        SetShaderConstantVector(offset, lastOffset);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    c->SetShaderProgram(nullptr, true, true);
    Unbind(c, 0, 1);
    c->SetZEnable(true);
}

// ---- blobs ---------------------------------------------------------------

CBlobs::~CBlobs() {
    Release();
}

bool CBlobs::Create() {
    if (MV.RT_Blobs == 0)
        return true;
    // The target is borrowed from the render frame. That is why Release only clears the pointer,
    // where the reduction buffer deletes its own.
    blobs = FrameTarget(10);
    Build(program, "RenderTarget/Blobs", "", nullptr, "Blobs");
    program.GetPSConstant("g_Threshold", &threshold);
    program.GetPSConstant("g_Color", &colour);
    program.GetPSConstant("g_ColorEnv", &colourEnv);
    program.GetPSConstant("g_KernelSize", &kernelSize);
    program.GetPSConstant("g_NormalPlain", &normalPlain);
    program.GetPSConstant("RenderMult", &renderMult);
    program.GetPSConstant("matViewInv", &viewInv);
    return true;
}

bool CBlobs::Release() {
    blobs = nullptr;
    ReleaseProgram(program);
    return true;
}

bool CBlobs::IsActive() {
    CRenderStateCache* c = Cache();
    if (MV.RT_Blobs == 0 || !RTOn() || !blobs || !program.GetPixelShader() || !c || !LogName())
        return false;
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    if (!destination)
        return false;
    ResolveIfBound(source);
    blobs->Activate(true);
    c->SetZEnable(true);
    c->SetZWriteEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->Clear(D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    UpdateTextureFilters();
    return true;
}

// The caller runs this after drawing the blobs. Null colours count as zeros and the environment
// layer may be missing, so a caller without an environment can pass null for both.
void CBlobs::Compose(const float color[4], const float envColor[4], CMapaMat* envLayer) {
    CRenderStateCache* c = Cache();
    FlushQueuedDraws();
    ResetDrawState();
    if (!c || !g_pRenderFrame || !blobs || !destination)
        return;
    blobs->Resolve();
    destination->Activate(false);
    PlainStates(c);
    Sampler(c, 0, blobs, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 1, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    // The layer, its current frame and that frame's texture must all exist before stage 2 is
    // bound; otherwise the stage keeps what it had.
    const bool env = envLayer && envLayer->current && envLayer->current->texture;
    if (env)
        SetMaterialTextureStage(2, envLayer);
    c->SetShaderProgram(&program, false, true);
    SetShaderConstantFloat(threshold, MV.RT_BlobsThreshold);
    static const float none[4] = {0, 0, 0, 0};
    if (colour.stage)
        SetShaderConstantVector(colour, color ? color : none);
    if (colourEnv.stage)
        SetShaderConstantVector(colourEnv, envColor ? envColor : none);
    // Turns a scale in texels into texture coordinates: a scale of 2 on a target 1280 wide is
    // 2/1280, about 0.00156. Each axis has its own divisor, so the kernel stays square in pixels
    // on a wide target.
    lastKernel[0] = MV.RT_BlobsKernelScale / float(std::max(1u, blobs->GetWidth()));
    lastKernel[1] = MV.RT_BlobsKernelScale / float(std::max(1u, blobs->GetHeight()));
    lastKernel[2] = lastKernel[3] = 0;
    if (kernelSize.stage)
        SetShaderConstantVector(kernelSize, lastKernel);
    SetShaderConstantFloat(normalPlain, MV.RT_BlobsNormalPlain);
    SetShaderConstantFloat(renderMult, RenderMultiplier);
    M4D inv;
    // A view matrix that cannot be inverted is replaced by a default-constructed one, so the
    // shader gets defined values.
    if (!M4DInverseAffine(&inv, c->Transform(RT_VIEW)))
        inv = M4D();
    Matrix(viewInv, inv.m);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    c->SetShaderProgram(nullptr, true, true);
    Unbind(c, 0, 2);
    c->SetZEnable(true);
}

// ---- silhouette ----------------------------------------------------------

const float kSilhouetteSampleWeights[16] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f,
                                            0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};

CSilhouette::~CSilhouette() {
    Release();
}

bool CSilhouette::Create() {
    Build(fillPlain, "RenderEffect/Silhouette", "", "FillVS", nullptr);
    fillPlain.GetVSConstant("World", &world[0]);
    fillPlain.GetVSConstant("WorldViewProj", &wvp[0]);
    Build(fillSkinned, "RenderEffect/Silhouette", "SKINNING;", "FillVS", nullptr);
    fillSkinned.GetVSConstant("World", &world[1]);
    fillSkinned.GetVSConstant("WorldViewProj", &wvp[1]);
    fillSkinned.GetVSConstant("Bones", &bonesHandle);
    // The variant is fixed when the pass is created: a change of the normal map format setting
    // shows after the next Create.
    Build(fillPixel, "RenderEffect/Silhouette", GetTextureVars().NormalDXT != 0 ? "DXTNORMAL;" : "", nullptr,
          "FillPS");
    fillPixel.GetPSConstant("CameraPos", &cameraPos);
    fillPixel.GetPSConstant("FillColor", &fillColour);
    fillPixel.GetPSConstant("Alpha", &alpha);
    Build(composite, "RenderEffect/Silhouette", "", "SilhouetteVS", "SilhouettePS");
    Build(compositeDebug, "RenderEffect/Silhouette", "DEBUG;", "SilhouetteVS", "SilhouettePS");
    return true;
}

bool CSilhouette::Release() {
    if (saved) {
        SetRenderPipeline(saved);
        saved = nullptr;
    }
    current = nullptr;
    for (CShaderProgram* p : {&fillPlain, &fillSkinned, &fillPixel, &composite, &compositeDebug})
        ReleaseProgram(*p);
    return true;
}

bool CSilhouette::IsActive() {
    CRenderStateCache* c = Cache();
    if (MV.RT_Silhouette == 0 || !RTOn() || !c || !LogName())
        return false;
    CRenderTarget* mask = FrameTarget(10);
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    if (!mask || !source || !destination)
        return false;
    ResolveIfBound(source);
    mask->Activate(true);
    // Chooses how the scene hides a silhouette. With 0 depth is ignored and the whole shape shows
    // through walls. With 1 only pixels at exactly the stored depth are filled, so hidden parts
    // stay out. With other values the depth buffer is cleared and the drawn models hide only each
    // other.
    switch (MV.RT_SilhouetteUseZ) {
    case 0:
        c->Clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
        c->SetZEnable(false);
        c->SetZWriteEnable(false);
        break;
    case 1:
        c->Clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
        c->SetZEnable(true);
        c->SetZWriteEnable(false);
        c->SetZFunc(D3DCMP_EQUAL);
        break;
    default:
        c->SetZEnable(true);
        c->SetZWriteEnable(true);
        c->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        c->SetZFunc(D3DCMP_LESS);
        break;
    }
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    CGBuffer* g = GBuffer();
    Sampler(c, 10, g ? g->depthTarget : nullptr, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    saved = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    return true;
}

bool CSilhouette::AcceptMaterial() {
    const CModelFXSilhouette* s = SilhouetteOf(DrawnModel());
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    // If the drawn model's silhouette effect names a material, parts with another material are
    // left out. A model without the effect, or with no material named, has its parts accepted.
    return !(s && s->Material && part && part->material != s->Material);
}

void CSilhouette::SetMaterial(CMaterial* material) {
    CRenderStateCache* c = Cache();
    if (!material || !c)
        return;
    ApplyMaterialStates(material);
    SetMaterialTextureStage(0, DiffuseLayer(material));
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    // The chosen program is remembered because SetObjectConstants and ApplyTransforms act on it.
    // ApplyTransforms, called below, would return at once if this were still null.
    current = GetRenderPipelineVars().R_UseSkin == 2 && part && part->skinned ? &fillSkinned : &fillPlain;
    c->SetShaderProgram(current, true, false);
    c->SetShaderProgram(&fillPixel, false, true);
    ApplyTransforms();
    const V3D eye = GetCameraPosition();
    Vec(cameraPos, eye.x, eye.y, eye.z, 1);
    const CModelFXSilhouette* s = SilhouetteOf(DrawnModel());
    const uint32_t packed = s ? s->Color : 0;
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    // 0xFF8000 becomes 1, about 0.502 and 0; the top byte is ignored and alpha is set to 1.
    lastFill[0] = float((packed >> 16) & 0xFF) / 255.0f;
    lastFill[1] = float((packed >> 8) & 0xFF) / 255.0f;
    lastFill[2] = float(packed & 0xFF) / 255.0f;
    lastFill[3] = 1;
    // A part drawn with another material than the one the effect names is filled with black.
    if (s && s->Material && s->Material != material)
        lastFill[0] = lastFill[1] = lastFill[2] = 0;
    if (fillColour.stage)
        SetShaderConstantVector(fillColour, lastFill);
}

void CSilhouette::SetObjectConstants(int boneCount, const float* palette) {
    // Bones are sent only while the skinned fill is bound, as the handle was taken from that
    // program.
    if (current == &fillSkinned && boneCount > 0 && palette && bonesHandle.stage)
        SetShaderBoneConstants(current, bonesHandle, boneCount, palette);
}

void CSilhouette::ApplyTransforms() {
    if (!current)
        return;
    // Index 0 holds the plain program's handles and index 1 the skinned one's, as Create filled
    // them. A handle is valid only for the program it came from.
    const int i = current == &fillSkinned ? 1 : 0;
    SetShaderTransformConstants(current, &world[i], nullptr, nullptr, &wvp[i], nullptr);
}

bool CSilhouette::Render() {
    CRenderStateCache* c = Cache();
    CRenderTarget* mask = FrameTarget(10);
    if (saved || GetRenderPipeline() == this) {
        SetRenderPipeline(saved);
        saved = nullptr;
    }
    // Once the fill is over, a late ApplyTransforms or SetObjectConstants finds no program and
    // does nothing.
    current = nullptr;
    if (!c || !g_pRenderFrame || !mask || !destination)
        return true;
    mask->Resolve();
    // IsActive put the scene's depth on this stage for the fill. It lies outside the range that
    // the final Unbind clears, so it is taken off here.
    c->SetTexture(10, nullptr);
    destination->Activate(false);
    PlainStates(c);
    Sampler(c, 0, mask, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    Sampler(c, 1, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    CShaderProgram* p = MV.RT_Silhouette == 2 ? &compositeDebug : &composite;
    c->SetShaderProgram(p, false, true);
    CShaderConstant handle;
    if (p->GetPSConstant("g_RenderMult", &handle))
        SetShaderConstantFloat(handle, RenderMultiplier);
    float offsets[16] = {};
    GetSampleOffsets2x2(float(mask->GetWidth()), float(mask->GetHeight()), offsets);
    CShaderConstant offsetHandle, weightHandle;
    if (p->GetPSConstant("g_avSampleOffsets", &offsetHandle))
        SetShaderConstantVectors(offsetHandle, offsets, 4);
    // The weights are four vectors of 0.25 for the four samples. They add up to 1, so averaging
    // softens the mask's edge without making it brighter or darker.
    if (p->GetPSConstant("g_avSampleWeights", &weightHandle))
        SetShaderConstantVectors(weightHandle, kSilhouetteSampleWeights, 4);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    Unbind(c, 0, 1);
    c->SetShaderProgram(nullptr, true, true);
    c->SetZEnable(true);
    if (!logged) {
        logged = true;
        DebugPrintf("RTSilhouette: first composite (depth mode %d)\n", MV.RT_SilhouetteUseZ);
    }
    return true;
}

// ---- aberration ----------------------------------------------------------

void AberrationFrames(double time, float fps, int frameCount, int* first, int* second, float* phase) {
    const int n = std::max(1, frameCount);
    // Wraps the running frame position into the strip. At 2.35 s, 10 frames per second and 8
    // frames, 23.5 becomes 7.5: the first frame is 7, the second wraps round to 0, and the phase
    // 0.5 blends them half and half.
    double p = std::fmod(time * double(fps), double(n));
    // fmod keeps the sign of its first argument, so a negative time is lifted by one length: -0.5
    // becomes 7.5 in a strip of 8. NaN fails both comparisons and becomes 0.
    if (!(p >= 0))
        p = p < 0 ? p + double(n) : 0;
    // Lifting a tiny negative position can round up to n itself, so the index is held to the last
    // frame.
    const int k = std::min(n - 1, std::max(0, int(p)));
    *first = k;
    *second = (k + 1) % n;
    *phase = float(p - double(k));
}

CAberration::~CAberration() {
    Release();
}

bool CAberration::Create() {
    Build(program, "RenderTarget/Aberration", "", nullptr, "mainPS");
    program.GetPSConstant("g_Value", &value);
    program.GetPSConstant("FrameTime", &frameTime);
    program.GetPSConstant("FramePhase", &framePhase);
    return true;
}

bool CAberration::Release() {
    ReleaseProgram(program);
    // The material is fetched again by IsActive and belongs to the texture table it came from, so
    // the pointer is dropped without deleting anything.
    material = nullptr;
    return true;
}

bool CAberration::IsActive() {
    if (MV.RT_Aberration < 1 || MV.RT_AberrationValue <= 0)
        return false;
    material = GetLightTexture(93);
    if (!material)
        return false;
    // Nothing is bound or cleared here, as this pass has no draws of its own between the test and
    // Render. It works on the pair 6 and 7, where the other composites use 8 and 9.
    source = g_pLastRenderTarget;
    destination = Other(source, 6, 7);
    return source && destination;
}

bool CAberration::Render() {
    CRenderStateCache* c = Cache();
    FlushQueuedDraws();
    ResetDrawState();
    if (!c || !g_pRenderFrame || !source || !destination || !material)
        return true;
    ResolveIfBound(source);
    destination->Activate(false);
    PlainStates(c);
    Sampler(c, 0, source, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    CMapaMat* layer = material->maps[MAT_SLOT_DIFFUSE];
    SetMaterialTextureStage(1, layer);
    c->SetShaderProgram(&program, false, true);
    SetShaderConstantFloat(value, MV.RT_AberrationValue);
    const double time = RenderClock().gameTime;
    SetShaderConstantFloat(frameTime, float(time));
    // The larger of the declared count and the loaded frames is used. Without a layer the count is
    // 1, which makes both frame numbers 0.
    const int n = layer ? std::max(layer->frameCount, int(layer->frames.size())) : 1;
    AberrationFrames(time, MV.RT_AberrationFPS, n, &lastFrames[0], &lastFrames[1], &lastPhase);
    SetShaderConstantFloat(framePhase, lastPhase);
    for (int s = 0; s < 2; ++s) {
        // The layer holds one current frame at a time, so each frame is selected and then bound
        // before the next is chosen. Stages 1 and 2 end up with two neighbouring frames for the
        // shader to blend by the phase.
        SetTextureLayerFrame(layer, lastFrames[s]);
        SetMaterialTextureStage(1 + s, layer);
        c->SetSamplerAddressUV(1 + s, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
        c->SetSamplerFilter(1 + s, D3DTEXF_LINEAR, D3DTEXF_NONE, 1);
    }
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    c->SetShaderProgram(nullptr, true, true);
    if (!logged) {
        logged = true;
        DebugPrintf("RTAberration: first pass over a %d-frame strip\n", n);
    }
    return true;
}

// ---- ghost trail ---------------------------------------------------------

CGhostTrail::~CGhostTrail() {
    Release();
}

bool CGhostTrail::Create() {
    uint32_t w, h;
    FrameSize(&w, &h);
    // The targets are square, with half the frame's width as their side: a frame 1280 wide gives
    // 640 by 640, whatever its height.
    const uint32_t side = std::max(1u, w / 2);
    const int format = GetRenderFrameVars().RT_HDR == 2 ? RTF_ARGB_8 : RTF_ARGB_16F;
    for (CRenderTarget*& t : targets) {
        t = MakeTarget(format, side, side, false, nullptr);
        // Release also drops the targets already made in this loop, so a failure leaves no
        // half-built set behind.
        if (!t) {
            Release();
            return false;
        }
    }
    Build(blend, "RenderTarget/GhostTrail", "", "mainVS", "BlendPS");
    blend.GetPSConstant("BlendAlpha", &blendAlpha);
    Build(blur, "RenderTarget/GhostTrail", "", "mainVS", "BlurPS");
    blur.GetPSConstant("g_avSampleOffsets", &sampleOffsets);
    blur.GetPSConstant("g_avSampleWeights", &sampleWeights);
    blur.GetPSConstant("BlurOffset", &blurOffset);
    Build(present, "RenderTarget/GhostTrail", "", "mainVS", "PresentPS");
    // The template lives on the stack and only describes the material. The pointer kept is the one
    // CreateMaterial returns.
    CMaterial templ;
    templ.SetName("GhostTrail");
    templ.SetTexture(MAT_SLOT_DIFFUSE, "bmp/fx/GhostTrail.bmp");
    templ.flags |= 0x200008;
    material = CreateMaterial(&templ, true);
    return true;
}

bool CGhostTrail::Release() {
    for (CRenderTarget*& t : targets)
        DeleteTarget(t);
    ReleaseProgram(blend);
    ReleaseProgram(blur);
    ReleaseProgram(present);
    if (material) {
        // The material is removed through the global list, so that the list does not keep an entry
        // for it.
        GetGlobalMaterialList().Delete(material);
        material = nullptr;
    }
    return true;
}

} // namespace RT

namespace {

// Gives each effect class a plain function with the same signature, which the registration table
// can hold as a pointer.
template <class T> RT::CRenderEffect* Make() {
    return new T;
}
// The motion blur is registered without a condition. Its variable is read in IsActive instead, so
// it can be switched on and off while the program runs.
bool AlwaysOn() {
    return true;
}
bool DeformationOn() {
    return GetSceneSettingVars().RT_Deformation != 0;
}
bool BlobsOn() {
    return MV.RT_Blobs != 0;
}
bool ReductionOn() {
    return MV.RT_ReductionBuffer != 0;
}
bool AberrationOn() {
    return MV.RT_Aberration != 0;
}
bool GhostTrailOn() {
    return MV.RT_GhostTrail != 0;
}
bool SilhouetteOn() {
    return MV.RT_Silhouette != 0;
}

} // namespace

// Pairs a factory with a test of the effect's variable under a fixed effect number. The
// deformation's number, 40, stands ahead of the motion blur's, 43, in keeping with the blur
// reading the target that the deformation fills.
void InstallMotionEffects() {
    RegisterRenderEffect(40, RenderEffectEntry{Make<RT::CDeformation>, DeformationOn});
    RegisterRenderEffect(41, RenderEffectEntry{Make<RT::CBlobs>, BlobsOn});
    RegisterRenderEffect(42, RenderEffectEntry{Make<RT::CReductionBuffer>, ReductionOn});
    RegisterRenderEffect(43, RenderEffectEntry{Make<RT::CPixelMotionBlur>, AlwaysOn});
    RegisterRenderEffect(59, RenderEffectEntry{Make<RT::CAberration>, AberrationOn});
    RegisterRenderEffect(63, RenderEffectEntry{Make<RT::CGhostTrail>, GhostTrailOn});
    RegisterRenderEffect(64, RenderEffectEntry{Make<RT::CSilhouette>, SilhouetteOn});
}
