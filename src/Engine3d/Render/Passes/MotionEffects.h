// The motion and overlay effects of the frame: the pixel motion blur with the
// deformation target the distortion particles draw into, the particles'
// reduction-buffer and blob canvases, the silhouette mask, the aberration
// overlay of the late passes and the ghost trail (made, never drawn).
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CMapaMat;
class CRenderTarget;

namespace RT {

class CDeformation : public CRenderEffect {
public:
    ~CDeformation() override = default;
    int GetType() override { return RENDEREFFECT_DEFORMATION; }
    const char* GetTypeName() override { return "RENDEREFFECT_DEFORMATION"; }
    bool Create() override { return true; }
    bool Release() override { return true; }
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CRenderTarget* source = nullptr;
    CRenderTarget* other = nullptr;
};

class CPixelMotionBlur : public CRenderEffect, public CRenderPipeline {
public:
    ~CPixelMotionBlur() override;
    int GetType() override { return RENDEREFFECT_PIXELMOTIONBLUR; }
    const char* GetTypeName() override { return "RENDEREFFECT_PIXELMOTIONBLUR"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}
    bool AcceptModel(void* model) override;
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;

    float lastViewProj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t lastFrame = -1;
    CRenderTarget* velocity = nullptr;
    CShaderProgram velocityVS[4];
    CShaderConstant lastWVP[4], wvp[4], lastBones[4], bones[4];
    int vertexKey = 0;
    CShaderProgram velocityPS;
    CShaderConstant velocityScale;
    int pixelKey = 0;
    CShaderProgram composite[4];
    CShaderConstant velocityPower[4], deformationScale[4], deformationVelScale[4], depthPlanes[4], viewProjInv[4],
        currentViewProj[4], lastViewProjHandle[4], compositeVelocityScale[4];
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    CRenderPipeline* saved = nullptr;
    // What the last composite wrote (read by tests).
    float lastVelocityPower = 0, lastDeformationScale = 0, lastDeformationVelScale = 0;
    float lastComposedLast[16] = {};
    int lastCompositeKey = 0;
    bool lastCameraMoved = false;
    // "LastWorldViewProj" of the last velocity draw.
    float lastVelocityLast[16] = {};
    bool lastBonesWritten = false;
    bool logged = false;
};

// "VelocityScale" for a frame time (seconds).
float PixelMotionBlurVelocityScale(float frameTime);
// The stored last view-projection when the frame gap allows, else the current one.
const float* PixelMotionBlurLast(const CPixelMotionBlur& blur, const float current[16], int maxGap);

class CReductionBuffer : public CRenderEffect {
public:
    ~CReductionBuffer() override;
    int GetType() override { return RENDEREFFECT_REDUCTIONBUFFER; }
    const char* GetTypeName() override { return "RENDEREFFECT_REDUCTIONBUFFER"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override { return true; }
    void Hook() override {}
    void Compose();

    CRenderTarget* reduced = nullptr;
    CRenderTarget* second = nullptr;
    CShaderProgram program;
    CShaderConstant offset, renderMult;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    float lastOffset[4] = {};
};
// The reduced target's side for a frame side and size factor: the factor is
// held within 0 to 1 and the side within one texel and the frame's side.
uint32_t ReducedSide(uint32_t frameSide, float factor);

class CBlobs : public CRenderEffect {
public:
    ~CBlobs() override;
    int GetType() override { return RENDEREFFECT_BLOBS; }
    const char* GetTypeName() override { return "RENDEREFFECT_BLOBS"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override { return true; }
    void Hook() override {}
    void Compose(const float color[4], const float envColor[4], CMapaMat* envLayer);

    CRenderTarget* blobs = nullptr;
    CShaderProgram program;
    CShaderConstant threshold, colour, colourEnv, kernelSize, normalPlain, renderMult, viewInv;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    float lastKernel[4] = {};
};

class CSilhouette : public CRenderEffect, public CRenderPipeline {
public:
    ~CSilhouette() override;
    int GetType() override { return RENDEREFFECT_SILHOUETTE; }
    const char* GetTypeName() override { return "RENDEREFFECT_SILHOUETTE"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}
    bool AcceptMaterial() override;
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;

    CShaderProgram* current = nullptr;
    CShaderProgram fillPlain, fillSkinned, fillPixel, composite, compositeDebug;
    CShaderConstant world[2], wvp[2], bonesHandle, cameraPos, fillColour, alpha;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    CRenderPipeline* saved = nullptr;
    float lastFill[4] = {};
    bool logged = false;
};
// The composite's box weights (four vectors).
extern const float kSilhouetteSampleWeights[16];

class CAberration : public CRenderEffect {
public:
    ~CAberration() override;
    int GetType() override { return RENDEREFFECT_ABERRATION; }
    const char* GetTypeName() override { return "RENDEREFFECT_ABERRATION"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram program;
    CShaderConstant value, frameTime, framePhase;
    CMaterial* material = nullptr;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    int lastFrames[2] = {-1, -1};
    float lastPhase = 0;
    bool logged = false;
};
// The strip's frames on stages 1 and 2 and the phase between them for a
// running time, rate and frame count.
void AberrationFrames(double time, float fps, int frameCount, int* first, int* second, float* phase);

class CGhostTrail : public CRenderEffect {
public:
    ~CGhostTrail() override;
    int GetType() override { return RENDEREFFECT_GHOSTTRAIL; }
    const char* GetTypeName() override { return "RENDEREFFECT_GHOSTTRAIL"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override { return false; }
    bool Render() override { return true; }
    void Hook() override {}

    CRenderTarget* targets[2] = {nullptr, nullptr};
    int index = 0;
    CShaderProgram blend, blur, present;
    CShaderConstant blendAlpha, sampleOffsets, sampleWeights, blurOffset;
    CMaterial* material = nullptr;
    float stamps[2] = {-100, -100};
};

} // namespace RT

struct MotionEffectVars {
    int RT_PixelMotionBlurHQ = 0;
    float RT_PixelMotionBlurValue = 1;
    float RT_PixelMotionBlurVelPower = 0.005f;
    float RT_PixelMotionBlurVelScale = 5;
    float RT_PixelMotionBlurVelFPS = 55;
    int RT_PixelMotionBlurSkipCamera = 0;
    float RT_DeformationScale = 0.25f;
    float RT_DeformationVelScale = 0.02f;
    int RT_ReductionBuffer = 0;
    float RT_ReductionBufferSizeP = 0.2f;
    int RT_Blobs = 1;
    float RT_BlobsThreshold = 0.6f;
    float RT_BlobsKernelScale = 3.5f;
    float RT_BlobsNormalPlain = 0.5f;
    int RT_Silhouette = 0;
    int RT_SilhouetteUseZ = 2;
    int RT_GhostTrail = 0;
    float RT_GhostTrailSpeed = 5;
    int RT_Aberration = 1;
    float RT_AberrationValue = 0;
    float RT_AberrationFPS = 2;
};
MotionEffectVars& GetMotionEffectVars();

// The front-end menu's fade weight (0 at rest, else the squared fade
// progress), which the program installs; unset reads 0. In a menu frame the
// blur's velocity power is scaled by 1 minus it.
void SetMenuFadeWeightHook(float (*weight)());

// The frame-slot rows of these effects (InstallRenderPasses calls it).
void InstallMotionEffects();
