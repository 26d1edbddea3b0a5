// The self-illumination pass: geometry of the "SelfIlum" shader kind, which
// glows by itself and takes no scene light.
//
// It runs twice a frame: inside the G-buffer fill with the ambient flag set
// (the "AMBIENT;" variants write depth and stencil 1 only), and in the game
// frame after lighting, over the lit picture where the stencil holds 1. The
// callers set depth, stencil and colour writes; IsActive only installs the
// pipeline.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CMaterial;

namespace RT {

struct SelfIlumVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldView, worldViewProj, cameraPos, bones;
};
struct SelfIlumPixelProgram {
    CShaderProgram program;
    CShaderConstant renderMult;
};

class CSelfIlum : public CRenderEffect, public CRenderPipeline {
public:
    CSelfIlum() = default;
    ~CSelfIlum() override;

    int GetType() override { return RENDEREFFECT_SELFILUM; }
    const char* GetTypeName() override { return "RENDEREFFECT_SELFILUM"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetMaterial(CMaterial* material) override;
    // The skinned variants bend by the palette like the G-buffer's.
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;

    SelfIlumVertexProgram* vertexPrograms[4] = {};
    uint32_t vertexKey = 0;
    SelfIlumPixelProgram* pixelPrograms[4] = {};
    uint32_t pixelKey = 0;
    int32_t ambient = 0;

private:
    void FreePrograms();
    CRenderPipeline* m_previous = nullptr;
    int m_savedLightKind = 0;
    uint32_t m_statsAtStart = 0;
};

} // namespace RT

bool CreateSelfIlumMaterialShader(CMaterial* material);
void DestroySelfIlumMaterialShader(CMaterial* material);

struct SelfIlumVars {
    int RT_SelfIlum = 1;
    float NodeFXWheelRadius = 1.0f;
    float NodeFXWheelSlide = 1.0f;
    int R_ShowPreIllumVtx = 0;
};
SelfIlumVars& GetSelfIlumVars();
