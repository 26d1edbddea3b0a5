/*
 * Draws two full-screen quads: the first computes an occlusion term into a small target of its
 * own, the second multiplies that term into the alpha of the G-buffer's colour target 1. Create
 * builds both programs, looks up the constants and fills the sample offsets, so it has to run
 * before Render, which feeds those constants from the console variables. Render changes the shared
 * state cache directly and at its end puts back depth testing, the colour mask and blending for
 * the passes after it.
 */
#include "Engine3d/Render/Passes/AmbientOcclusion.h"

#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/Passes/BlendCodes.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

namespace {

AmbientOcclusionVars V;
AmbientOcclusionVars VD;
cFGvar RT_AOScaleGvar("RT_AOScale", &V.RT_AOScale, &VD.RT_AOScale, GV_PRG_CFG | GV_COMMAND, "AO Scale");
cFGvar RT_AOAngleScaleGvar("RT_AOAngleScale", &V.RT_AOAngleScale, &VD.RT_AOAngleScale, GV_PRG_CFG | GV_COMMAND,
                           "AO Angle Scale");
cFGvar RT_AOBiasGvar("RT_AOBias", &V.RT_AOBias, &VD.RT_AOBias, GV_PRG_CFG | GV_COMMAND, "AO Bias");
cFGvar RT_AmbientOcclusionValueGvar("RT_AmbientOcclusionValue", &V.RT_AmbientOcclusionValue,
                                    &VD.RT_AmbientOcclusionValue, 0, "AmbientOcclusion Value");

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// Copies the scalar into all four components, so the program may read it from any of them. A
// constant with no stage set is skipped.
void SetFloat(const CShaderConstant& h, float f) {
    if (!h.stage)
        return;
    const float v[4] = {f, f, f, f};
    SetShaderConstantVector(h, v);
}

} // namespace

AmbientOcclusionVars& GetAmbientOcclusionVars() {
    return V;
}

namespace RT {

CAmbientOcclusion::~CAmbientOcclusion() {
    Release();
}

// Returns true even when something fails: the failure is just printed. The G-buffer's depth target
// must exist by now, else no target is made here and Render leaves at once, before it touches any
// state.
bool CAmbientOcclusion::Create() {
    UpdateMovies(false);
    if (!occlusionProgram.CreateShader("RenderTarget/AmbientOcclusion", "SAMPLES12;", "MainVS", "MainPS", nullptr,
                                       nullptr))
        DebugPrintf("ERROR : RTAmbientOcclusion: the occlusion program does not build\n");
    occlusionProgram.GetPSConstant("g_Value", &value);
    occlusionProgram.GetPSConstant("matViewProjectionInv", &viewProjInv);
    occlusionProgram.GetPSConstant("g_avSampleOffsets", &sampleOffsets);
    occlusionProgram.GetPSConstant("g_aoScale", &aoScale);
    occlusionProgram.GetPSConstant("g_aoAngleScale", &aoAngleScale);
    occlusionProgram.GetPSConstant("g_aoBias", &aoBias);
    occlusionProgram.GetPSConstant("g_aoIntensity", &aoIntensity);
    // The kernel is built for a twelfth of the frame: 1920 x 1080 gives 160 x 90. A side under 12
    // pixels divides to 0 and is passed as 1, as it is when there is no frame.
    const int w = g_pRenderFrame ? g_pRenderFrame->width / 12 : 1;
    const int h = g_pRenderFrame ? g_pRenderFrame->height / 12 : 1;
    BuildGaussianKernel(2, 1, 2, float(w > 0 ? w : 1), float(h > 0 ? h : 1), &samples[0][0], nullptr, 1, 1);
    CGBuffer* g = GetGBuffer();
    if (g && g->depthTarget) {
        target = new CRenderTarget;
        if (!target->Create(1, g->depthTarget->GetWidth() / 2, g->depthTarget->GetHeight() / 2, false, nullptr, 0, 0,
                            nullptr, 0))
            DebugPrintf("ERROR : RTAmbientOcclusion: the half-size target cannot be made\n");
    }
    if (!upscaleProgram.CreateShader("RenderTarget/AmbientOcclusion", "", "DrawFullScreenQuad", "Upscale", nullptr,
                                     nullptr))
        DebugPrintf("ERROR : RTAmbientOcclusion: the upscale program does not build\n");
    return true;
}

bool CAmbientOcclusion::Release() {
    CRenderStateCache* c = Cache();
    // The state cache holds a pointer to the bound program, so it must let go of either one before
    // they are released. The destructor comes through here too, hence the null left in target.
    if (c && (c->GetPixelProgram() == &occlusionProgram || c->GetPixelProgram() == &upscaleProgram))
        c->SetShaderProgram(nullptr, true, true);
    occlusionProgram.Release();
    upscaleProgram.Release();
    delete target;
    target = nullptr;
    return true;
}

// Two switches must be on, the render variable and a positive value, and the frame must have its
// G-buffer effect, whose targets are this pass's input. The name is logged last, so a pass that is
// off logs nothing.
bool CAmbientOcclusion::IsActive() {
    if (GetRenderVars().RT_AmbientOcclusion < 1 || V.RT_AmbientOcclusionValue <= 0)
        return false;
    if (!g_pRenderFrame || !g_pRenderFrame->GetEffect(23 + RENDEREFFECT_GBUFFER))
        return false;
    LogName();
    return true;
}

bool CAmbientOcclusion::Render() {
    CRenderStateCache* c = Cache();
    CGBuffer* g = GetGBuffer();
    if (!c || !g || !target || !g_pRenderFrame)
        return true;
    // The quad has to reach every pixel of the target and replace what it held, so depth is
    // neither tested nor written and blending is off.
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    target->Activate(false);
    c->SetTexture(0, g->depthTarget ? g->depthTarget->GetTexture() : nullptr);
    c->SetTexture(1, g->colourTarget2 ? g->colourTarget2->GetTexture() : nullptr);
    // Point sampling keeps depths unmixed: a blend of two depths across an edge would belong to no
    // surface. Clamping stops samples beyond the border from wrapping to the opposite side.
    for (int s = 0; s < 2; ++s) {
        c->SetSamplerAddressUV(s, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        c->SetSamplerFilter(s, D3DTEXF_POINT, D3DTEXF_NONE, 1);
    }
    c->SetShaderProgram(&occlusionProgram, true, true);
    SetFloat(value, V.RT_AmbientOcclusionValue);
    if (viewProjInv.stage)
        SetShaderConstantMatrix(viewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    // Six vectors hold 24 floats, room for twelve x, y pairs; the rest of the array is not sent.
    if (sampleOffsets.stage)
        SetShaderConstantVectors(sampleOffsets, &samples[0][0], 6);
    SetFloat(aoScale, V.RT_AOScale);
    SetFloat(aoAngleScale, V.RT_AOAngleScale);
    SetFloat(aoBias, V.RT_AOBias);
    SetFloat(aoIntensity, GetRenderVars().RT_AOIntensity);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
    // Finishes the first quad's output before the second one reads it as a texture.
    target->Resolve(true);
    if (g->colourTarget1)
        g->colourTarget1->Activate(false);
    c->SetTexture(1, nullptr);
    // Into the G-buffer's openness (the map's baked occlusion), not over it.
    c->SetColorWriteMask(false, false, false, true);
    c->SetAlphaBlendEnable(true);
    // The new alpha is the old alpha times the source alpha: 0.8 stored and 0.5 computed leave
    // 0.4, while a computed 1 changes nothing.
    c->SetBlendFunc(BLEND_ZERO, BLEND_SRCALPHA);
    c->SetShaderProgram(&upscaleProgram, true, true);
    c->SetTexture(0, target->GetTexture());
    // Linear filtering smooths the half-size term as it is stretched to full size.
    c->SetSamplerFilter(0, D3DTEXF_LINEAR, D3DTEXF_NONE, 0);
    c->SetSamplerAddressUV(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    if (g->colourTarget1)
        g->colourTarget1->Resolve(true);
    c->SetTexture(0, nullptr);
    c->SetTexture(1, nullptr);
    c->SetShaderProgram(nullptr, true, true);
    c->SetZEnable(true);
    return true;
}

} // namespace RT
