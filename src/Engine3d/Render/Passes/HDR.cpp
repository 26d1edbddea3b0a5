/*
 * Runs three full-screen effects on the scene image: it measures and adapts luminance, extracts
 * and blurs bright areas, and combines both with the scene in a second target. Each effect picks
 * up the bound scene target in IsActive, and the first two already draw there, so IsActive must
 * come before Render. The final pass fetches the adapted luminance and the bloom from the other
 * two effects through the frame's effect slots 45 and 46, so it depends on their results. All of
 * them read their settings from one shared structure that console variables write to.
 */
#include "Engine3d/Render/Passes/HDR.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>

namespace {

// The passes read HV; HVD is only handed to the variables below. Statics of one file are
// initialised in order of declaration, so both must stand before the variables that take their
// addresses.
HDRVars HV;
HDRVars HVD;
cIGvar RT_HDRLuminanceGvar("RT_HDRLuminance", &HV.RT_HDRLuminance, &HVD.RT_HDRLuminance, 0,
                           "Init HDR Luminance render target (0/1)");
cFGvar RT_HDRExposureTimeGvar("RT_HDRExposureTime", &HV.RT_HDRExposureTime, &HVD.RT_HDRExposureTime, 0,
                              "HDR Exposure Time");
cFGvar RT_HDRLuminanceMinGvar("RT_HDRLuminanceMin", &HV.RT_HDRLuminanceMin, &HVD.RT_HDRLuminanceMin, 0,
                              "HDR Luminance Min");
cFGvar RT_HDRLuminanceMaxGvar("RT_HDRLuminanceMax", &HV.RT_HDRLuminanceMax, &HVD.RT_HDRLuminanceMax, 0,
                              "HDR Luminance Max");
// A countdown rather than a switch: each measured frame lowers a positive value by one. Set to 3,
// it makes three frames in a row take the measured value directly. A negative value is not lowered
// and keeps doing so.
cIGvar RT_HDRLuminanceSkipInterpGvar("RT_HDRLuminanceSkipInterp", &HV.RT_HDRLuminanceSkipInterp,
                                     &HVD.RT_HDRLuminanceSkipInterp, 0, "HDR Luminance Skip Camera Interpolation");
cIGvar RT_HDRPostProcessingGvar("RT_HDRPostProcessing", &HV.RT_HDRPostProcessing, &HVD.RT_HDRPostProcessing, 0,
                                "Init HDR Post Processing render target (0/1)");
cFGvar RT_HDRBrightPassThresholdGvar("RT_HDRBrightPassThreshold", &HV.RT_HDRBrightPassThreshold,
                                     &HVD.RT_HDRBrightPassThreshold, 0, "HDR BrightPass Threshold");
cFGvar RT_HDRBrightPassOffsetGvar("RT_HDRBrightPassOffset", &HV.RT_HDRBrightPassOffset, &HVD.RT_HDRBrightPassOffset,
                                  0, "HDR BrightPass Offset");
cFGvar RT_HDRBrightPassAlphaMultGvar("RT_HDRBrightPassAlphaMult", &HV.RT_HDRBrightPassAlphaMult,
                                     &HVD.RT_HDRBrightPassAlphaMult, 0, "HDR BrightPass AlphaMult");
cFGvar RT_HDRBrightPassThreshold_MenuGvar("RT_HDRBrightPassThreshold_Menu", &HV.RT_HDRBrightPassThreshold_Menu,
                                          &HVD.RT_HDRBrightPassThreshold_Menu, 0, "HDR BrightPass Threshold Menu");
cFGvar RT_HDRBrightPassOffset_MenuGvar("RT_HDRBrightPassOffset_Menu", &HV.RT_HDRBrightPassOffset_Menu,
                                       &HVD.RT_HDRBrightPassOffset_Menu, 0, "HDR BrightPass Offset Menu");
cFGvar RT_HDRBrightPassAlphaMult_MenuGvar("RT_HDRBrightPassAlphaMult_Menu", &HV.RT_HDRBrightPassAlphaMult_Menu,
                                          &HVD.RT_HDRBrightPassAlphaMult_Menu, 0, "HDR BrightPass AlphaMult Menu");
cFGvar RT_HDRGaussMultiplierGvar("RT_HDRGaussMultiplier", &HV.RT_HDRGaussMultiplier, &HVD.RT_HDRGaussMultiplier, 0,
                                 "HDR Gauss Multiplier");
cFGvar RT_HDRGaussMeanGvar("RT_HDRGaussMean", &HV.RT_HDRGaussMean, &HVD.RT_HDRGaussMean, 0, "HDR Gauss Mean");
cFGvar RT_HDRBloomMultiplierGvar("RT_HDRBloomMultiplier", &HV.RT_HDRBloomMultiplier, &HVD.RT_HDRBloomMultiplier, 0,
                                 "HDR Bloom Multiplier");
cFGvar RT_HDRBloomStdDevGvar("RT_HDRBloomStdDev", &HV.RT_HDRBloomStdDev, &HVD.RT_HDRBloomStdDev, 0,
                             "HDR Bloom StdDev");
cIGvar RT_HDRFinalPassGvar("RT_HDRFinalPass", &HV.RT_HDRFinalPass, &HVD.RT_HDRFinalPass, 0,
                           "Init HDR Final Pass render target (0/1)");
cFGvar RT_HDRExposureGvar("RT_HDRExposure", &HV.RT_HDRExposure, &HVD.RT_HDRExposure, 0, "HDR Exposure");
cIGvar RT_HDRToneMapGvar("RT_HDRToneMap", &HV.RT_HDRToneMap, &HVD.RT_HDRToneMap, 0, "HDR Tone Mapping (0/1)");
cIGvar RT_HDRLevelsGvar("RT_HDRLevels", &HV.RT_HDRLevels, &HVD.RT_HDRLevels, 0, "HDR Final Pass levels (0/1)");
// The colour shifts are float arrays and are registered without a counterpart in HVD.
cVGvar RT_HDRLevelsColorShiftGvar("RT_HDRLevelsColorShift", HV.RT_HDRLevelsColorShift, 0, "HDR Levels Color Shift");
cFGvar RT_HDRLevelsContrastGvar("RT_HDRLevelsContrast", &HV.RT_HDRLevelsContrast, &HVD.RT_HDRLevelsContrast, 0,
                                "HDR Leves Contrast (def. 1.0f)");
cVGvar RT_HDRLevelsColorShift_MenuGvar("RT_HDRLevelsColorShift_Menu", HV.RT_HDRLevelsColorShift_Menu, 0,
                                       "HDR Levels Color Shift Menu");
cFGvar RT_HDRLevelsContrast_MenuGvar("RT_HDRLevelsContrast_Menu", &HV.RT_HDRLevelsContrast_Menu,
                                     &HVD.RT_HDRLevelsContrast_Menu, 0, "HDR Leves Contrast Menu (def. 1.0f)");
cFGvar RT_HDRGaussianScalarGvar("RT_HDRGaussianScalar", &HV.RT_HDRGaussianScalar, &HVD.RT_HDRGaussianScalar, 0,
                                "HDR Gaussian Scalar");

const char* const kLuminanceFile = "RenderTarget/HDRLuminance";
const char* const kPostFile = "RenderTarget/HDRPostProcessing";
const char* const kFinalFile = "RenderTarget/HDRFinalPass";

// May be null, which is why the helpers below test it before use.
CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

bool FrameOn() {
    return GetRenderFrameVars().RT != 0;
}
bool PostFXOn() {
    return GetSceneSettingVars().RT_HDRPostFX > 0;
}

// Sets each state outright and saves none, so whatever draws next has to set the states it needs.
void FullScreenStates() {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    c->SetDecalBias(false);
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    // A stencil test the scene left on would keep the pass from writing its
    // target, which shares its surface with a G-buffer target.
    c->SetStencilEnable(false);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
}

// A null target empties the stage. The same address mode serves both directions, and mipmaps are
// not used.
void BindTexture(int stage, CRenderTarget* t, uint32_t address, uint32_t filter) {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    c->SetTexture(stage, t ? t->GetTexture() : nullptr);
    c->SetSamplerAddressUV(stage, address, address);
    c->SetSamplerFilter(stage, filter, D3DTEXF_NONE, 1);
}

// The corners are fractions of the target; without arguments the quad covers all of it.
void Quad(float x0 = 0, float y0 = 0, float x1 = 1, float y1 = 1) {
    if (g_pRenderFrame)
        g_pRenderFrame->DrawScreenQuad(x0, y0, x1, y1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
}

CRenderTarget* FrameTarget(int slot) {
    return g_pRenderFrame ? g_pRenderFrame->GetTarget(slot) : nullptr;
}

// The source is the bound scene target; the other is target 8, or 9 when 8 is the source.
void TakeSource(CRenderTarget*& source, CRenderTarget*& other) {
    source = g_pLastRenderTarget;
    other = FrameTarget(8);
    if (other == source)
        other = FrameTarget(9);
    // The source is about to be sampled, and Direct3D 9 does not allow reading a texture that is
    // bound as the render target at the same time.
    if (source && g_pCurrentRenderTarget == source)
        source->Deactivate();
}

// Makes a target or leaves nothing behind.
bool MakeTarget(CRenderTarget*& t, int format, uint32_t w, uint32_t h) {
    // The old pointer is overwritten without being freed, so callers must free the target first.
    // After a failure the pointer is null, which the effects use as their test for a missing
    // target.
    t = new CRenderTarget;
    if (!t->Create(format, w, h, false, nullptr, 0, 1, nullptr, 0)) {
        t->Release();
        delete t;
        t = nullptr;
        return false;
    }
    return true;
}

// Accepts null and clears the pointer, so it can be called repeatedly. A target still bound is
// deactivated before its surface goes away.
void FreeTarget(CRenderTarget*& t) {
    if (!t)
        return;
    if (g_pCurrentRenderTarget == t)
        t->Deactivate();
    t->Release();
    delete t;
    t = nullptr;
}

void FreeProgram(CShaderProgram*& p) {
    if (!p)
        return;
    CRenderStateCache* c = Cache();
    // The state cache would otherwise keep a pointer to a deleted program.
    if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
        c->SetShaderProgram(nullptr, true, true);
    delete p;
    p = nullptr;
}

// Returns an object even when the build fails, so callers can look up constants without a null
// test; the failure is only logged.
CShaderProgram* MakeProgram(const char* file, const char* entry) {
    auto* p = new CShaderProgram;
    if (!p->CreateShader(file, "", nullptr, entry, nullptr, nullptr))
        DebugPrintf("ERROR : RTHDR: %s %s does not build\n", file, entry);
    return p;
}

void UseProgram(CShaderProgram* p) {
    if (Cache())
        Cache()->SetShaderProgram(p, true, true);
}

// Empties stages 0 to stages - 1 and drops the program, so that the textures just read can serve
// as render targets again.
void Unbind(int stages) {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    for (int i = 0; i < stages; ++i)
        c->SetTexture(i, nullptr);
    c->SetShaderProgram(nullptr, true, true);
}

// A handle with stage 0 is skipped, here and in the two setters below, so a shader variant may
// lack a constant that its caller sets.
void SetFloat(const CShaderConstant& h, float v) {
    if (h.stage)
        SetShaderConstantFloat(h, v);
}
void SetVector(const CShaderConstant& h, const float* v) {
    if (h.stage)
        SetShaderConstantVector(h, v);
}
void SetVectors(const CShaderConstant& h, const float* v, int n) {
    if (h.stage)
        SetShaderConstantVectors(h, v, n);
}

} // namespace

HDRVars& GetHDRVars() {
    return HV;
}

// A stamp of 0 means no menu frame yet; without that test a frame counter of 0 would match it.
bool HDRMenuFrame() {
    const uint32_t stamp = EngineAppState().lastMenuFrame;
    return stamp != 0 && stamp == GlobalFrameCounter();
}

// The factor that undoes R_Mult: 4 gives 0.25. Zero, negative and NaN values all fail the
// comparison and give 1, with a single warning so that the log is not filled every frame.
float HDRRenderMult() {
    const float m = GetRenderCoreVars().R_Mult;
    if (m > 0)
        return 1.0f / m;
    static bool logged = false;
    if (!logged) {
        logged = true;
        DebugPrintf("WARNING : RTHDR: R_Mult %g is not above 0, the HDR passes use 1\n", double(m));
    }
    return 1.0f;
}

// Four offsets of half a texel around the centre, each padded to a four-float shader vector. A
// width of 100 gives x offsets of -0.005 and 0.005. Neither size may be 0.
void HDRLuminanceOffsets(float w, float h, float out[16]) {
    const float o[16] = {-0.5f / w, 0.5f / h, 0, 0, 0.5f / w, 0.5f / h,  0, 0,
                         -0.5f / w, -0.5f / h, 0, 0, 0.5f / w, -0.5f / h, 0, 0};
    std::copy(o, o + 16, out);
}

// Nine offsets one texel apart, a 3 x 3 block around the centre. This fits the luminance chain,
// where each target is three times smaller than the one before, so every source texel is read
// once.
void HDRDownSampleOffsets(float w, float h, float out[36]) {
    int n = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            out[n++] = float(i) / w;
            out[n++] = float(j) / h;
            out[n++] = 0;
            out[n++] = 0;
        }
}

namespace RT {

// Luminance -----------------------------------------------------------------

CHDRLuminance::~CHDRLuminance() {
    FreeAll();
}

void CHDRLuminance::FreeAll() {
    for (CRenderTarget*& t : adapted)
        FreeTarget(t);
    for (CRenderTarget*& t : chain)
        FreeTarget(t);
    FreeProgram(display);
    FreeProgram(greyDownSample);
    FreeProgram(downSample);
    FreeProgram(adaptedLum);
    FreeProgram(directLum);
}

// The targets are freed first because MakeTarget overwrites the pointers. If one cannot be made,
// those already built stay until the next Create, Release or the destructor.
bool CHDRLuminance::Create() {
    for (CRenderTarget*& t : adapted)
        FreeTarget(t);
    for (CRenderTarget*& t : chain)
        FreeTarget(t);
    for (CRenderTarget*& t : adapted)
        if (!MakeTarget(t, RTF_R_32F, 1, 1))
            return false;
    // The sizes grow by powers of three: 1, 3, 9, 27, 81 and 243 for chain[5]. The reduction runs
    // the other way and ends in the single texel of chain[0].
    uint32_t size = 1;
    for (CRenderTarget*& t : chain) {
        if (!MakeTarget(t, RTF_R_32F, size, size))
            return false;
        size *= 3;
    }
    FreeProgram(display);
    FreeProgram(greyDownSample);
    FreeProgram(downSample);
    FreeProgram(adaptedLum);
    FreeProgram(directLum);
    display = MakeProgram(kLuminanceFile, "LuminanceDisplay");
    greyDownSample = MakeProgram(kLuminanceFile, "GreyScaleDownSample");
    // Constant handles are looked up again after each rebuild, as they belong to the program just
    // created.
    greyDownSample->GetPSConstant("tcLumOffsets", &lumOffsets);
    greyDownSample->GetPSConstant("RenderMult", &greyRenderMult);
    downSample = MakeProgram(kLuminanceFile, "DownSample");
    downSample->GetPSConstant("tcDSOffsets", &dsOffsets);
    adaptedLum = MakeProgram(kLuminanceFile, "AdaptedLum");
    adaptedLum->GetPSConstant("Elapsed", &elapsed);
    adaptedLum->GetPSConstant("MinMaxLuminance", &adaptedMinMax);
    directLum = MakeProgram(kLuminanceFile, "DirectLum");
    directLum->GetPSConstant("MinMaxLuminance", &directMinMax);
    // The new targets hold no earlier measurement, and -1 makes the next one take the direct path
    // instead of blending with them.
    lastMeasuredFrame = -1;
    return true;
}

bool CHDRLuminance::Release() {
    FreeAll();
    return true;
}

float CHDRLuminance::AdaptationFactor(float frameTime) {
    const float exposureTime = HV.RT_HDRExposureTime;
    if (!(exposureTime > 0))
        return 0;
    return std::min(1.0f, std::max(0.0001f, frameTime / exposureTime));
}

// All the measuring happens here; Render only adds a debug view. The luminance is used for tone
// mapping alone, so nothing is measured while that is off.
bool CHDRLuminance::IsActive() {
    if (!FrameOn() || HV.RT_HDRLuminance <= 0 || !PostFXOn() || HV.RT_HDRToneMap <= 0)
        return false;
    LogName();
    TakeSource(source, other);
    // chain[5] is the last target Create makes, so if it exists, all the others do too.
    if (!source || !chain[5])
        return false;
    Measure();
    // Lowered after Measure, so a value of 1 still affects this frame.
    if (HV.RT_HDRLuminanceSkipInterp > 0)
        --HV.RT_HDRLuminanceSkipInterp;
    // A frame whose pixels the device dropped measured nothing: after such
    // frames the exposure takes the scene's own value again, as after any
    // gap in measuring.
    IDirect3DDevice9* device = Cache() ? Cache()->GetDevice() : nullptr;
    // Without a device to ask, the frame counts as measured.
    if (!device || device->GetPixelsDrawn())
        lastMeasuredFrame = int32_t(GlobalFrameCounter());
    // Measure bound its own targets, so the scene target is bound again for what follows.
    source->Activate();
    return true;
}

// Shrinks the scene to one average texel, then either takes that value or moves the previous one
// towards it.
void CHDRLuminance::Measure() {
    FullScreenStates();
    // First reduction: four taps around each destination texel's centre.
    BindTexture(0, source, D3DTADDRESS_BORDER, D3DTEXF_POINT);
    chain[5]->Activate();
    UseProgram(greyDownSample);
    // Sized for the nine-tap offsets; the four-tap set fills only the first 16 floats.
    float o[36];
    // The lower bound of 1 avoids a division by zero in the offsets.
    HDRLuminanceOffsets(float(std::max(1u, source->GetWidth())), float(std::max(1u, source->GetHeight())), o);
    SetVectors(lumOffsets, o, 4);
    SetFloat(greyRenderMult, HDRRenderMult());
    Quad();
    chain[5]->Resolve();
    UseProgram(downSample);
    // Five steps, from 243 to 81, 27, 9, 3 and 1. Each target is resolved before the next step
    // samples it, and the offsets are recomputed because they depend on the size of the source.
    for (int k = 5; k >= 1; --k) {
        CRenderTarget* from = chain[k];
        CRenderTarget* to = chain[k - 1];
        to->Activate();
        BindTexture(0, from, D3DTADDRESS_BORDER, D3DTEXF_POINT);
        HDRDownSampleOffsets(float(from->GetWidth()), float(from->GetHeight()), o);
        SetVectors(dsOffsets, o, 9);
        Quad();
        to->Resolve();
    }
    const float factor = AdaptationFactor(RenderClock().elapsed);
    const float bounds[4] = {HV.RT_HDRLuminanceMin, HV.RT_HDRLuminanceMax, 0, 0};
    const int32_t frame = int32_t(GlobalFrameCounter());
    // Blending is skipped when one frame covers more than half the exposure time, when nothing was
    // measured before, after a gap, or on request. If frame 100 was the last one measured, 101 may
    // blend but 102 is direct.
    const bool direct = factor > 0.5f || lastMeasuredFrame < 0 || frame - lastMeasuredFrame >= 2 ||
                        HV.RT_HDRLuminanceSkipInterp != 0;
    lastDirect = direct;
    lastFactor = factor;
    if (direct) {
        UseProgram(directLum);
        SetVector(directMinMax, bounds);
    } else {
        UseProgram(adaptedLum);
        SetFloat(elapsed, factor);
        SetVector(adaptedMinMax, bounds);
    }
    const int previous = currentAdapted & 1;
    // The index flips between 0 and 1, since (0 - 1) & 1 is 1. Two targets are needed because the
    // previous value is read while the new one is written.
    currentAdapted = (currentAdapted - 1) & 1;
    adapted[currentAdapted]->Activate();
    BindTexture(0, adapted[previous], D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    // Stage 0 holds the previous adapted value, stage 1 the one just measured.
    BindTexture(1, chain[0], D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Quad();
    adapted[currentAdapted]->Resolve();
    Unbind(2);
}

// From 2 upwards the setting also draws the reduction chain over the image; 1 only measures.
bool CHDRLuminance::Render() {
    if (HV.RT_HDRLuminance < 2)
        return true;
    UseProgram(display);
    // A column at the left edge, each tile a sixth of the screen in width and height, starting
    // with the largest target.
    for (int i = 0; i < 6; ++i) {
        BindTexture(0, chain[5 - i], D3DTADDRESS_WRAP, D3DTEXF_POINT);
        Quad(0, float(i) / 6, 1.0f / 6, float(i + 1) / 6);
    }
    Unbind(1);
    return true;
}

// Bright pass and bloom ------------------------------------------------------

CHDRPostProcessing::~CHDRPostProcessing() {
    FreeTargets();
    FreePrograms();
}

void CHDRPostProcessing::FreeTargets() {
    FreeTarget(brightPass);
    FreeTarget(bloomA);
    FreeTarget(bloomB);
}

void CHDRPostProcessing::FreePrograms() {
    FreeProgram(debug);
    FreeProgram(bright);
    FreeProgram(downSample);
    FreeProgram(blur);
    FreeProgram(bloom);
}

// Targets are always rebuilt, as their size follows the frame. Programs are kept if the device
// keeps its objects and they were built before.
bool CHDRPostProcessing::Create() {
    FreeTargets();
    // Without a frame, or with a size of 0, the targets are still at least 1 x 1.
    const int fw = g_pRenderFrame ? g_pRenderFrame->width : 0, fh = g_pRenderFrame ? g_pRenderFrame->height : 0;
    const uint32_t w = uint32_t(std::max(1, fw)), h = uint32_t(std::max(1, fh));
    // Bloom works at a quarter of the frame, at most 320 x 180: 800 x 600 gives 200 x 150, while
    // 1920 x 1080 would give 480 x 270 and is capped.
    const uint32_t bw = std::max(1u, std::min(w / 4, 320u)), bh = std::max(1u, std::min(h / 4, 180u));
    if (!MakeTarget(brightPass, RTF_ARGB_8, w, h) || !MakeTarget(bloomA, RTF_ARGB_8, bw, bh) ||
        !MakeTarget(bloomB, RTF_ARGB_8, bw, bh))
        return false;
    if (DeviceKeepsObjects() && bright)
        return true;
    FreePrograms();
    debug = MakeProgram(kPostFile, "Debug");
    bright = MakeProgram(kPostFile, "BrightPass");
    bright->GetPSConstant("fBrightPassThreshold", &threshold);
    bright->GetPSConstant("fBrightPassOffset", &offset);
    bright->GetPSConstant("fBrightPassAlphaMult", &alphaMult);
    bright->GetPSConstant("RenderMult", &renderMult);
    downSample = MakeProgram(kPostFile, "DownSample");
    downSample->GetPSConstant("tcDownSampleOffsets", &downSampleOffsets);
    blur = MakeProgram(kPostFile, "GaussBlur5x5");
    blur->GetPSConstant("g_avSampleWeights", &blurWeights);
    blur->GetPSConstant("g_avSampleOffsets", &blurOffsets);
    bloom = MakeProgram(kPostFile, "Bloom");
    bloom->GetPSConstant("g_avSampleWeights", &bloomWeights);
    bloom->GetPSConstant("g_avSampleOffsets", &bloomOffsets);
    return true;
}

bool CHDRPostProcessing::Release() {
    FreeTargets();
    // The counterpart of the test in Create: programs are dropped only when the device does not
    // keep them.
    if (!DeviceKeepsObjects())
        FreePrograms();
    return true;
}

// Draws the bright pass and returns with its target still bound; Render resolves it.
bool CHDRPostProcessing::IsActive() {
    if (!FrameOn() || HV.RT_HDRPostProcessing <= 0 || !PostFXOn())
        return false;
    LogName();
    TakeSource(source, other);
    if (!brightPass)
        return false;
    FullScreenStates();
    // Menu frames have their own threshold, offset and alpha factor, so a menu can be tuned apart
    // from the game scene.
    const bool menu = HDRMenuFrame();
    // The quad below writes every texel without blending or a depth test, so
    // a colour clear first would only fill the target once more.
    brightPass->Activate(true);
    BindTexture(0, source, D3DTADDRESS_BORDER, D3DTEXF_POINT);
    UseProgram(bright);
    SetFloat(threshold, menu ? HV.RT_HDRBrightPassThreshold_Menu : HV.RT_HDRBrightPassThreshold);
    SetFloat(offset, menu ? HV.RT_HDRBrightPassOffset_Menu : HV.RT_HDRBrightPassOffset);
    SetFloat(alphaMult, menu ? HV.RT_HDRBrightPassAlphaMult_Menu : HV.RT_HDRBrightPassAlphaMult);
    SetFloat(renderMult, HDRRenderMult());
    Quad();
    if (Cache())
        Cache()->SetZEnable(true);
    return true;
}

// Call only after IsActive returned true, since the bright-pass target is used without a test.
bool CHDRPostProcessing::Render() {
    brightPass->Resolve();
    FullScreenStates();
    // Taps one bright-pass texel apart into a quarter-size target: blur and shrink at once.
    bloomA->Activate();
    BindTexture(0, brightPass, D3DTADDRESS_BORDER, D3DTEXF_POINT);
    // Room for the 15 taps of the line kernel; the first blur uses 13 of them.
    float offsets[4 * 15] = {}, weights[4 * 15] = {};
    GetGaussianKernel(13, float(brightPass->GetWidth()), float(brightPass->GetHeight()), offsets, weights,
                      HV.RT_HDRGaussMultiplier, HV.RT_HDRGaussMean);
    UseProgram(blur);
    SetVectors(blurOffsets, offsets, 13);
    SetVectors(blurWeights, weights, 13);
    Quad();
    bloomA->Resolve();
    UseProgram(bloom);
    // A blur in two directions: along x from bloomA to bloomB, then along y back again. The result
    // thus ends in bloomA, the target the final pass reads.
    for (int i = 0; i < 2; ++i) {
        CRenderTarget* from = i == 0 ? bloomA : bloomB;
        CRenderTarget* to = i == 0 ? bloomB : bloomA;
        to->Activate();
        BindTexture(0, from, D3DTADDRESS_BORDER, D3DTEXF_POINT);
        // Rebuilt for each direction, because the step depends on the width or the height and the
        // second pass alters the offsets in place.
        BuildGaussianLineKernel(float(i == 0 ? from->GetWidth() : from->GetHeight()), offsets, weights,
                                HV.RT_HDRBloomStdDev, HV.RT_HDRBloomMultiplier);
        // The kernel is laid out along x. Swapping the first two components turns it upright:
        // (0.01, 0) becomes (0, 0.01).
        if (i == 1)
            for (int t = 0; t < 15; ++t)
                std::swap(offsets[4 * t], offsets[4 * t + 1]);
        SetVectors(bloomOffsets, offsets, 15);
        SetVectors(bloomWeights, weights, 15);
        Quad();
        to->Resolve();
    }
    Unbind(1);
    // The scene target is bound again before the debug views, so they appear on top of the scene.
    if (source)
        source->Activate();
    const int mode = HV.RT_HDRPostProcessing;
    // Mode 2 shows the bright pass above the bloom in the left half, 3 the bright pass alone, 4
    // the bloom alone. Other positive values run the effect without a view.
    if (mode >= 2 && mode <= 4) {
        UseProgram(debug);
        auto show = [](CRenderTarget* t, float x0, float y0, float x1, float y1) {
            BindTexture(0, t, D3DTADDRESS_WRAP, D3DTEXF_LINEAR);
            Quad(x0, y0, x1, y1);
        };
        if (mode == 2) {
            show(brightPass, 0, 0, 0.5f, 0.5f);
            show(bloomA, 0, 0.5f, 0.5f, 1);
        } else {
            show(mode == 3 ? brightPass : bloomA, 0, 0, 1, 1);
        }
        Unbind(1);
    }
    return true;
}

// Final pass -----------------------------------------------------------------

CHDRFinalPass::~CHDRFinalPass() {
    FreePrograms();
}

// The shader program is a member of the object deleted here, so the cache is compared with the
// member's address and unbound first.
void CHDRFinalPass::FreePrograms() {
    CRenderStateCache* c = Cache();
    for (HDRFinalProgram*& p : programs) {
        if (p && c && (c->GetVertexProgram() == &p->program || c->GetPixelProgram() == &p->program))
            c->SetShaderProgram(nullptr, true, true);
        delete p;
        p = nullptr;
    }
}

// The settings are compiled in: a change of RT_HDRLuminance or RT_HDRLevels reaches the shader
// only at the next Create. With luminance 1, levels 0 and variant 1 the result is
// "USE_LUMINANCE;TONEMAP;".
std::string CHDRFinalPass::Defines(int variant) {
    std::string d;
    if (HV.RT_HDRLuminance != 0)
        d += "USE_LUMINANCE;";
    if (HV.RT_HDRLevels != 0)
        d += "USE_LEVELS;";
    if (variant == 1)
        d += "TONEMAP;";
    return d;
}

bool CHDRFinalPass::Create() {
    FreePrograms();
    // Both variants are built up front, so Render can switch tone mapping from frame to frame
    // without compiling.
    for (int v = 0; v < 2; ++v) {
        auto* p = new HDRFinalProgram;
        if (!p->program.CreateShader(kFinalFile, Defines(v).c_str(), nullptr, "main", nullptr, nullptr))
            DebugPrintf("ERROR : RTHDR: %s variant %d does not build\n", kFinalFile, v);
        p->program.GetPSConstant("RenderMult", &p->renderMult);
        p->program.GetPSConstant("fExposure", &p->exposure);
        p->program.GetPSConstant("fGaussianScalar", &p->gaussianScalar);
        p->program.GetPSConstant("g_LevelsColorShift", &p->levelsColorShift);
        p->program.GetPSConstant("g_LevelsContrast", &p->levelsContrast);
        programs[v] = p;
    }
    return true;
}

bool CHDRFinalPass::Release() {
    FreePrograms();
    return true;
}

// Draws nothing yet; it only secures a source and a different target to write to.
bool CHDRFinalPass::IsActive() {
    if (!FrameOn() || HV.RT_HDRFinalPass <= 0 || !PostFXOn())
        return false;
    LogName();
    TakeSource(source, destination);
    return source && destination;
}

// Reads the scene and writes the finished image to the other target, which is left active instead
// of the source.
bool CHDRFinalPass::Render() {
    FullScreenStates();
    const bool menu = HDRMenuFrame();
    destination->Activate();
    BindTexture(0, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    // The casts here and below rely on slot 45 holding the luminance effect and slot 46 the bloom
    // effect.
    auto* luminance = g_pRenderFrame ? static_cast<CHDRLuminance*>(g_pRenderFrame->GetEffect(45)) : nullptr;
    // Menu frames are not tone mapped, whatever the setting; they use variant 0 with stage 1
    // empty.
    const bool toneMap = luminance && HV.RT_HDRToneMap != 0 && !menu;
    BindTexture(1, toneMap ? luminance->Adapted() : nullptr, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    auto* post = g_pRenderFrame ? static_cast<CHDRPostProcessing*>(g_pRenderFrame->GetEffect(46)) : nullptr;
    // Linear filtering, unlike the first two stages, because the bloom target is smaller than the
    // frame and gets stretched over it.
    BindTexture(2, post ? post->bloomA : nullptr, D3DTADDRESS_BORDER, D3DTEXF_LINEAR);
    lastVariant = toneMap ? 1 : 0;
    HDRFinalProgram* p = programs[lastVariant];
    if (p) {
        UseProgram(&p->program);
        SetFloat(p->renderMult, HDRRenderMult());
        SetFloat(p->exposure, HV.RT_HDRExposure);
        SetVector(p->levelsColorShift, menu ? HV.RT_HDRLevelsColorShift_Menu : HV.RT_HDRLevelsColorShift);
        SetFloat(p->levelsContrast, menu ? HV.RT_HDRLevelsContrast_Menu : HV.RT_HDRLevelsContrast);
    }
    Quad();
    // Frees the scene, luminance and bloom textures, which later passes write to as targets.
    Unbind(3);
    return true;
}

} // namespace RT
