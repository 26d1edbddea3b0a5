// Full-screen post effects over the finished scene: FXAA, god rays, depth of
// field and focus, distance fog, the scene blur they share, radial blur and
// eagle view. Each reads the bound scene target and writes the other target
// of a ping-pong pair (8/9, or 6/7 for the late passes).
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Engine3d/Util/RandomState.h"

class CRenderTarget;

namespace RT {

class CAntialias : public CRenderEffect {
public:
    ~CAntialias() override;
    int GetType() override { return RENDEREFFECT_ANTIALIAS; }
    const char* GetTypeName() override { return "RENDEREFFECT_ANTIALIAS"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}
    // True when Render would pick the menu program.
    bool UsesMenuProgram() const;

    CShaderProgram gameProgram, menuProgram;
    CShaderConstant gameHandle, menuHandle;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    bool menuFlag = false;
};
// Off below 20 frames per second, back on above 25.
bool& AntialiasLowFrameRate();

class CGodRays : public CRenderEffect, public CRenderPipeline {
public:
    ~CGodRays() override;
    int GetType() override { return RENDEREFFECT_GODRAYS; }
    const char* GetTypeName() override { return "RENDEREFFECT_GODRAYS"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}
    // The occluder fill has no skinning program.
    bool BendsSkinnedParts() const override { return false; }
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int, const float*) override {}
    void ApplyTransforms() override;

    static bool BeginOcclusion(float x, float y, float z, float value, float extrude, bool facingTest);
    static bool Compose(float x0, float y0, float x1, float y1);
    // Binds the white screen-space program of a begun pass's occluder quad.
    static void BindOccluder();
    // "RadialBlurParams" for the current sun, value and extrude.
    void RadialParams(bool menu, float out[4]) const;

    CRenderTarget* occlusion = nullptr;
    CRenderTarget* half = nullptr;
    CRenderTarget* quarter = nullptr;
    CShaderProgram fill, occluder, downSample, blur, radial, finalPass, finalMenu;
    CShaderConstant fillWorld, fillWVP, fillCamera, dsOffsets, blurWeights, blurOffsets, radialParams;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    float sunX = 0, sunY = 0, value = 0, extrude = 0;
    CRenderPipeline* saved = nullptr;
    // Draws that reached the occlusion target since the pass began.
    int occluderDraws = 0;
};
CGodRays*& ActiveGodRays();

class CDepthOfField : public CRenderEffect {
public:
    ~CDepthOfField() override;
    int GetType() override { return RENDEREFFECT_DOF; }
    const char* GetTypeName() override { return "RENDEREFFECT_DOF"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram program;
    CShaderConstant handles[10];
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
};
// Moves each distance and range towards its target (seconds t).
void StepDOFInterpolators(float t);
// "g_ZRangeFar", its inverse, "g_ZRangeNear", its inverse.
void DOFRanges(float out[4]);

class CFocus : public CRenderEffect, public CRenderPipeline {
public:
    ~CFocus() override;
    int GetType() override { return RENDEREFFECT_FOCUS; }
    const char* GetTypeName() override { return "RENDEREFFECT_FOCUS"; }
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
    CShaderProgram fillPlain, fillSkinned, fillFixed, fillPixel, composite;
    CShaderConstant wvp[3], bonesHandle;
    CShaderConstant depthPlanes, viewProjInv, currentViewProj, lastViewProj, gValue, focusPoint, renderMult;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    CRenderPipeline* saved = nullptr;
    float lastView[16] = {}, currentView[16] = {};
    // The camera jitter's own draws: the shared generator is the play's, and
    // a frame drawn without this pass must play the same.
    RandomState jitter;
    // Parts drawn into the mask since IsActive.
    int maskParts = 0;
};
// The focus point: RT_FocusPoint, or VegetationCharPos (the player) when it is the origin.
void FocusPoint(float out[4]);

class CFog : public CRenderEffect {
public:
    ~CFog() override;
    int GetType() override { return RENDEREFFECT_FOG; }
    const char* GetTypeName() override { return "RENDEREFFECT_FOG"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram program;
    CShaderConstant handles[13];
    // The vertex stage's copy of matViewProjectionInv.
    CShaderConstant cornerMatrix;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
};

class CSceneBlur : public CRenderEffect {
public:
    ~CSceneBlur() override;
    int GetType() override { return RENDEREFFECT_SCENEBLUR; }
    const char* GetTypeName() override { return "RENDEREFFECT_SCENEBLUR"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram downScale, blur;
    CShaderConstant dsTexel, blurWeights;
    CRenderTarget* half = nullptr;
    CRenderTarget* quarter = nullptr;
    int baseWidth = 0, baseHeight = 0;
    CRenderTarget* source = nullptr;
};
// The blur's base size: a multiple of 8 within 1280 x 720.
void SceneBlurBase(int width, int height, int* w, int* h);
CSceneBlur* GetSceneBlur();

class CRadialBlur : public CRenderEffect {
public:
    ~CRadialBlur() override;
    int GetType() override { return RENDEREFFECT_RADIALBLUR; }
    const char* GetTypeName() override { return "RENDEREFFECT_RADIALBLUR"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram program;
    CShaderConstant gValue, gOff, gScale, pivot, colour;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
    float worldPivot[3] = {}, screenPivot[2] = {};
};
// The screen pivot (0..1, y down) of the 2D or world pivot.
void RadialBlurPivot(float out[2]);

class CEagleView : public CRenderEffect {
public:
    ~CEagleView() override;
    int GetType() override { return RENDEREFFECT_EAGLEVIEW; }
    const char* GetTypeName() override { return "RENDEREFFECT_EAGLEVIEW"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram program;
    CShaderConstant gValue, gColour;
    CRenderTarget* source = nullptr;
    CRenderTarget* destination = nullptr;
};

// Projects a world point by view x projection; W is kept at least a small
// positive value so a point on the camera plane stays finite.
void ProjectToClip(const float p[3], float* x, float* y);

} // namespace RT

struct PostEffectVars {
    int RT_Antialias = 1;
    int RT_GodRays = 1, RT_GodRaysHQ = 0;
    float RT_GodRaysValue = 0, RT_GodRaysExtrude = 0.7f;
    float RT_GodRaysSun[4] = {0, 0, 0, 0};
    float RT_GodRaysFixAngle = 0;
    int RT_DOF = 1, RT_DOFHQ = 0;
    float RT_DOFValue = 0.25f;
    float RT_DOFNearDist = 400, RT_DOFNearDistTo = -1, RT_DOFNearDistStep = 0;
    float RT_DOFNearRange = 200, RT_DOFNearRangeTo = -1, RT_DOFNearRangeStep = 0;
    float RT_DOFFarDist = 1200, RT_DOFFarDistTo = -1, RT_DOFFarDistStep = 0;
    float RT_DOFFarRange = 2000, RT_DOFFarRangeTo = -1, RT_DOFFarRangeStep = 0;
    float RT_DOFAutoFocus = 5000, RT_DOFAutoFocusField = 0.5f;
    int RT_DOFAutoFocusNear = 1, RT_DOFAutoFocusFar = 1;
    int RT_Focus = 1;
    float RT_FocusValue = 0, RT_FocusMovRand = 2;
    float RT_FocusPoint[4] = {0, 0, 0, 0};
    int RT_Fog = 1;
    float RT_VFogDistance = 15000, RT_VFogRange = 2500, RT_VFogHorizon = -1500, RT_VFogOffset = 0.2f,
          RT_VFogValue = 0.5f;
    float RT_VFogColor[4] = {1, 1, 1, 1}, RT_VFogHorizonColor[4] = {1, 1, 1, 1};
    int RT_SceneBlur = 1;
    float RT_SceneBlurScale = 1.5f;
    int RT_RadialBlur = 1;
    float RT_RadialBlurOff = 0.05f, RT_RadialBlurScale = 0.015f;
    float RT_RadialBlurColor[4] = {0, 0, 0, 0};
    float RT_EagleViewColor[4] = {1, 1, 1, 1};
};
PostEffectVars& GetPostEffectVars();
// The fog's and focus' constant names, in handle order.
extern const char* const kFogConstants[13];
extern const char* const kDOFConstants[10];
