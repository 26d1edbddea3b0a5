// The self-shadow of character models: after the shadow map has been fitted
// to one model, the model is drawn again with these programs, which compare
// each pixel against that map and write the shadow term into frame target 10
// (read by the deferred lighting's self-shadow variant). While active the
// effect is the installed render pipeline.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CMaterial;

namespace RT {

struct SelfShadowVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldViewProj, bones, disolveLevels;
};
struct SelfShadowPixelProgram {
    CShaderProgram program;
    CShaderConstant shadowMat, shadowSize, shadowParams;
};

class CSelfShadow : public CRenderEffect, public CRenderPipeline {
public:
    CSelfShadow() = default;
    ~CSelfShadow() override;

    int GetType() override { return RENDEREFFECT_SELFSHADOW; }
    const char* GetTypeName() override { return "RENDEREFFECT_SELFSHADOW"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;

    SelfShadowVertexProgram* vertexPrograms[8] = {};
    uint32_t vertexKey = 0;
    SelfShadowPixelProgram* pixelPrograms[4] = {};
    uint32_t pixelKey = 0;

private:
    void FreePrograms();
    CRenderPipeline* m_previous = nullptr;
    int m_savedLightKind = 0;
};

} // namespace RT

struct SelfShadowVars {
    int RT_SelfShadow = 1;
};
SelfShadowVars& GetSelfShadowVars();
