// Stencil shadow volumes: the casters seen from a light are drawn with the
// camera's matrices through a vertex program that pushes the faces turned
// away from the light to the far distance, with a two-sided depth-fail
// stencil set-up; the light pass then lights only where the stencil stayed 0.
// RT_ShadowVolume 2 shows the volumes blended over the frame instead.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CLuz;
class CMaterial;
class CRenderTarget;

namespace RT {

struct ShadowVolumeVertexProgram {
    CShaderProgram* program = nullptr;
    CShaderConstant lightView, worldView, proj, worldViewProj, bones;
};

class CShadowVolume : public CRenderEffect, public CRenderPipeline {
public:
    CShadowVolume() = default;
    ~CShadowVolume() override;

    int GetType() override { return RENDEREFFECT_SHADOWVOLUME; }
    const char* GetTypeName() override { return "RENDEREFFECT_SHADOWVOLUME"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;
    void DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                     uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                     uint32_t primitiveCount) override;

    bool RenderShadow(int mode, CLuz* light);
    void ResetFrameState();
    int RenderForLight(int mode, CLuz* light, bool force);
    bool DrawCasters(int mode, CLuz* light, bool force);

    ShadowVolumeVertexProgram vertexVariants[4];
    uint32_t vertexKey = 0;
    CShaderProgram* pixelVariants[4] = {};
    uint32_t pixelKey = 0;
    // Never made; released when present.
    CShaderProgram* secondProgram = nullptr;
    CRenderTarget* target = nullptr;
    int32_t mode = 0;
    uint8_t drawn[2] = {};
    int32_t volumeIndex = -1;
    // Parts drawn with a vertex variant that has no program (skipped).
    int skippedDraws = 0;

private:
    void FreeAll();
    CRenderPipeline* m_previous = nullptr;
    CLuz* m_light = nullptr;
};

} // namespace RT

struct ShadowVolumeVars {
    int RT_ShadowVolume = 0;
};
ShadowVolumeVars& GetShadowVolumeVars();
// Registers the self shadow, the volumetric lighting and the shadow volumes
// in their frame slots (28, 30, 32) and hands the light pass its slice call.
void InstallLightVolumeEffects();
