// The model-effect pass: scene geometry drawn a second time, after the opaque
// world, in one of seven modes (alpha-blended materials, the glow overlay,
// the burn overlay, the phantom depth and colour, the selection highlight and
// the book-paper mask).
//
// The caller sets the mode, asks IsActive (which installs this pipeline and
// the mode's depth and blend states), draws, and calls Render. While a mode
// runs every mesh part goes through AcceptMaterial and SetMaterial here,
// which pick a program variant per material and read the drawn model's
// enabled model effects. The pass also owns the material data of the "Blend"
// and "Phantom" shader kinds, which only it draws.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>
#include <string>

class CMaterial;

namespace RT {

enum ModelFXRenderMode {
    MODELFXRENDER_NONE = 0,
    MODELFXRENDER_BLEND = 1,
    MODELFXRENDER_BURN = 2,
    MODELFXRENDER_GLOW = 3,
    MODELFXRENDER_PHANTOM_DEPTH = 4,
    MODELFXRENDER_PHANTOM_COLOR = 5,
    MODELFXRENDER_SELECTED = 6,
    MODELFXRENDER_BOOKPAPERMASK = 7,
};

// A program with its seven constant handles (vertex: "World", "WorldView",
// "WorldViewProj", "CameraPos", "Bones", "UVModifier", "VSParams1"; pixel:
// "CameraPosPS", "DepthPlanes", "RenderMult", "Alpha", "Color", "Params1",
// "Params2"). A handle the program lacks stays empty and is skipped.
struct ModelFXProgram : public CMemAlloc<MEMORY_TYPE_RenderShader> {
    CShaderProgram program;
    CShaderConstant handles[7];
};
enum { MFX_WORLD, MFX_WORLDVIEW, MFX_WORLDVIEWPROJ, MFX_CAMERAPOS, MFX_BONES, MFX_UVMODIFIER, MFX_VSPARAMS1 };
enum { MFX_CAMERAPOSPS, MFX_DEPTHPLANES, MFX_RENDERMULT, MFX_ALPHA, MFX_COLOR, MFX_PARAMS1, MFX_PARAMS2 };

class CModelFXRender : public CRenderEffect, public CRenderPipeline {
public:
    CModelFXRender() = default;
    ~CModelFXRender() override;

    int GetType() override { return RENDEREFFECT_MODELFXRENDER; }
    const char* GetTypeName() override { return "RENDEREFFECT_MODELFXRENDER"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    bool AcceptMaterial() override;
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;
    void DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                     uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                     uint32_t primitiveCount) override;

    // Whether a mode accepts a part of this material on the drawn model.
    bool AcceptMaterial(CMaterial* material);

    int32_t mode = 0;
    ModelFXProgram* vertexPrograms[32] = {};
    int32_t vertexKey = 0;
    ModelFXProgram* pixelPrograms[4096] = {};
    int32_t pixelKey = 0;
    // The glow amount of the last material set in the glow mode.
    float glowAmount = 0;

private:
    void FreePrograms();
    CRenderPipeline* m_previous = nullptr;
    int m_savedLightKind = 0;
    RenderStatsCounters m_snapshot;
};

// Which keys are built (the rest stay null).
bool ModelFXVertexKeyBuilt(int key);
bool ModelFXPixelKeyBuilt(int key);
std::string ModelFXVertexDefines(int key);
std::string ModelFXPixelDefines(int key);

CModelFXRender* GetModelFXRender();

} // namespace RT

// "Blend", "Burn", "Glow", "Phantom_Depth", "Phantom_Color", "Selected";
// null for any other number (mode 7 has no name).
const char* GetModelFXRenderModeName(int mode);
// The mode of a name (case aside), 0 for none.
int GetModelFXRenderModeType(const char* name);

bool CreateModelFXMaterialShader(CMaterial* material);
void DestroyModelFXMaterialShader(CMaterial* material);

struct ModelFXRenderVars {
    int RT_ModelFXRender = 1;
    float RT_BlendSpiderBridgeDist = 1000.0f;
    float RT_GlowFlickParams[4] = {0.3f, 0.0002f, 0.25f, 1.0f};
    float RT_GlowFlickParamsC[4] = {0.5f, 0.001f, 0.25f, 0.5f};
};
ModelFXRenderVars& GetModelFXRenderVars();
