// Screen-space ambient occlusion: darkens creases and contacts from the
// G-buffer's depth and normals. The term is computed at half the G-buffer's
// size from twelve neighbouring samples, then upscaled into the alpha of the
// G-buffer's colour target 1 (its colour is kept).
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/ShaderProgram.h"

class CRenderTarget;

namespace RT {

class CAmbientOcclusion : public CRenderEffect {
public:
    CAmbientOcclusion() = default;
    ~CAmbientOcclusion() override;

    int GetType() override { return RENDEREFFECT_AMBIENTOCCLUSION; }
    const char* GetTypeName() override { return "RENDEREFFECT_AMBIENTOCCLUSION"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    CShaderProgram occlusionProgram;
    CShaderConstant value, viewProjInv, sampleOffsets, aoScale, aoAngleScale, aoBias, aoIntensity;
    float samples[36][4] = {};
    CShaderProgram upscaleProgram;
    CRenderTarget* target = nullptr;
};

} // namespace RT

struct AmbientOcclusionVars {
    float RT_AOScale = 100;
    float RT_AOAngleScale = 0.005f;
    float RT_AOBias = 0.1f;
    float RT_AmbientOcclusionValue = 2;
};
AmbientOcclusionVars& GetAmbientOcclusionVars();
