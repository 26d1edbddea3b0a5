// The HDR chain that turns the lit scene target into the shown picture:
// measuring how bright the scene is and adapting to it over time (slot 45),
// the bright pass and its bloom (slot 46), and the final pass with exposure,
// tone mapping and levels (slot 47).
//
// Each pass reads the bound scene target as its source and draws with the
// render frame's full-screen quad; the final pass leaves the frame's other
// scene target bound, so the next post effect reads its result.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CRenderTarget;

namespace RT {

class CHDRLuminance : public CRenderEffect {
public:
    CHDRLuminance() = default;
    ~CHDRLuminance() override;

    int GetType() override { return RENDEREFFECT_HDRLUMINANCE; }
    const char* GetTypeName() override { return "RENDEREFFECT_HDRLUMINANCE"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    // The adapted target holding the newest value.
    CRenderTarget* Adapted() const { return adapted[currentAdapted & 1]; }
    // The adaptation factor for a frame time.
    static float AdaptationFactor(float frameTime);

    int32_t currentAdapted = 0;
    CRenderTarget* adapted[2] = {};
    // Index 0 is 1x1, 5 is 243x243.
    CRenderTarget* chain[6] = {};
    CShaderProgram* display = nullptr;
    CShaderProgram* greyDownSample = nullptr;
    CShaderConstant lumOffsets, greyRenderMult;
    CShaderProgram* downSample = nullptr;
    CShaderConstant dsOffsets;
    CShaderProgram* adaptedLum = nullptr;
    CShaderConstant elapsed, adaptedMinMax;
    CShaderProgram* directLum = nullptr;
    CShaderConstant directMinMax;
    int32_t lastMeasuredFrame = -1;
    CRenderTarget* source = nullptr;
    CRenderTarget* other = nullptr;
    // What the last measurement chose, for the debug text and tests.
    bool lastDirect = false;
    float lastFactor = 0;

private:
    void Measure();
    void FreeAll();
};

class CHDRPostProcessing : public CRenderEffect {
public:
    CHDRPostProcessing() = default;
    ~CHDRPostProcessing() override;

    int GetType() override { return RENDEREFFECT_HDRPOSTPROCESSING; }
    const char* GetTypeName() override { return "RENDEREFFECT_HDRPOSTPROCESSING"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CRenderTarget* brightPass = nullptr;
    CRenderTarget* bloomA = nullptr;
    CRenderTarget* bloomB = nullptr;
    CShaderProgram* debug = nullptr;
    CShaderProgram* bright = nullptr;
    CShaderConstant threshold, offset, alphaMult, renderMult;
    CShaderProgram* downSample = nullptr;
    CShaderConstant downSampleOffsets;
    CShaderProgram* blur = nullptr;
    CShaderConstant blurWeights, blurOffsets;
    CShaderProgram* bloom = nullptr;
    CShaderConstant bloomWeights, bloomOffsets;
    CRenderTarget* source = nullptr;
    CRenderTarget* other = nullptr;

private:
    void FreeTargets();
    void FreePrograms();
};

struct HDRFinalProgram {
    CShaderProgram program;
    CShaderConstant renderMult, exposure, gaussianScalar, levelsColorShift, levelsContrast;
};

class CHDRFinalPass : public CRenderEffect {
public:
    CHDRFinalPass() = default;
    ~CHDRFinalPass() override;

    int GetType() override { return RENDEREFFECT_HDRFINALPASS; }
    const char* GetTypeName() override { return "RENDEREFFECT_HDRFINALPASS"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    // The define string of a variant (1: tone mapped) under the current settings.
    static std::string Defines(int variant);

    HDRFinalProgram* programs[2] = {};
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    // The variant the last Render bound.
    int lastVariant = -1;

private:
    void FreePrograms();
};

} // namespace RT

// True while the frame being drawn is the pre-pass frame of the front-end menu.
bool HDRMenuFrame();
// 1 / R_Mult; 1 (logged once) when R_Mult is 0 or less.
float HDRRenderMult();

// The first reduction's four taps and the chain's nine, for a source of w x h texels.
void HDRLuminanceOffsets(float w, float h, float out[16]);
void HDRDownSampleOffsets(float w, float h, float out[36]);

struct HDRVars {
    int RT_HDRLuminance = 1;
    float RT_HDRExposureTime = 0.4f;
    float RT_HDRLuminanceMin = 0.28f;
    float RT_HDRLuminanceMax = 0.5f;
    int RT_HDRLuminanceSkipInterp = 0;

    int RT_HDRPostProcessing = 1;
    float RT_HDRBrightPassThreshold = 0.7f;
    float RT_HDRBrightPassOffset = 3;
    float RT_HDRBrightPassAlphaMult = 1;
    float RT_HDRBrightPassThreshold_Menu = 1;
    float RT_HDRBrightPassOffset_Menu = 0.6f;
    float RT_HDRBrightPassAlphaMult_Menu = 1;
    float RT_HDRGaussMultiplier = 1.5f;
    float RT_HDRGaussMean = 1;
    float RT_HDRBloomMultiplier = 1;
    float RT_HDRBloomStdDev = 4;

    int RT_HDRFinalPass = 1;
    float RT_HDRExposure = 0.4f;
    int RT_HDRToneMap = 1;
    int RT_HDRLevels = 1;
    float RT_HDRLevelsColorShift[4] = {1, 1, 1, 0};
    float RT_HDRLevelsContrast = 1;
    float RT_HDRLevelsColorShift_Menu[4] = {1, 0.96f, 0.93f, 0.35f};
    float RT_HDRLevelsContrast_Menu = 1.02f;
    float RT_HDRGaussianScalar = 1;
};
HDRVars& GetHDRVars();
