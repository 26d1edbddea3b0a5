// Deferred lighting: lights the scene from the G-buffer one light at a time.
// The light pass calls IsActive (states and the G-buffer's textures),
// SetupLight (the program of the light's feature key and its constants), draws
// the light's quad or volume, then Render. Light is added to the bound target.
//
// Of the 65536 keys, the combinations that make sense (513) are known at
// Create; each is compiled the first time a light selects it.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>
#include <string>

class CLuz;
class CMaterial;

namespace RT {

enum : uint32_t {
    DLK_BOX_LIGHT = 0x1,
    DLK_SPOT_LIGHT = 0x2,
    DLK_OVERSHOOT = 0x4,
    DLK_PROJECT_LIGHT = 0x8,
    DLK_SKY_LIGHT = 0x10,
    DLK_NORMAL_SHADOWMAP = 0x20,
    DLK_SPLIT_SHADOWMAP = 0x40,
    DLK_SPLIT_FADEBLACK = 0x80,
    DLK_SELFSHADOW = 0x100,
    DLK_DIRECT_LIGHT = 0x200,
    DLK_SCATTERING = 0x400,
    DLK_ENV = 0x800,
    DLK_FRESNEL = 0x1000,
    DLK_COLOREND = 0x2000,
    DLK_SKY_AMBIENT = 0x4000,
    DLK_DEBUG = 0x8000,
};
constexpr int kDeferredLightKeys = 65536;

bool DeferredLightKeyBuilt(uint32_t key);
// The define text of a key, with the current shadow-map settings.
std::string DeferredLightDefines(uint32_t key);
// The key of a light's features. shadowKind: the shadow map's indexInUse (-1 none).
// The light's shape and shadow bits (box to split fade-black), which the
// volumetric keys share with the deferred ones.
uint32_t LightShapeKey(const CLuz* light, int shadowKind);
uint32_t ComputeDeferredLightKey(const CLuz* light, bool selfShadow, int shadowKind);
// A key outside the built set loses features until it is built (a box light
// drops spot and overshoot, then self shadow, then fade-black); 0xFFFFFFFF
// when none is.
uint32_t NearestDeferredLightKey(uint32_t key);

struct DeferredLightingPixelProgram {
    CShaderProgram program;
    CShaderConstant cameraPos, cameraDir, depthPlanes, viewProjInv, lightMTr, lightPos, lightRange, levels, lightColor,
        lightColorEnd, dirVector, lightAtt, ambientDirVector, ambientLightAtt, ambientLightColor, fixedLightColor,
        fixedLightColorC, matProjector, shadowMat, shadowSize, shadowParams, shadowSplitDist, projUV, envDiffuseColor,
        envSpecularColor, envMult, fresnelInner, fresnelEdge, fresnelMult;
    // Worked out for the draw from the ones above.
    CShaderConstant lightDir, lightScales, ambientDir, fixedLightSum, shadowSplits;
};

class CDeferredLighting : public CRenderEffect {
public:
    CDeferredLighting() = default;
    ~CDeferredLighting() override;

    int GetType() override { return RENDEREFFECT_DEFERREDLIGHTING; }
    const char* GetTypeName() override { return "RENDEREFFECT_DEFERREDLIGHTING"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetupLight(CLuz* light, bool fullScreen, float intensity, bool selfShadow);
    // The key's program, compiled on first use; null for a key not built or
    // whose build failed.
    DeferredLightingPixelProgram* PixelProgram(uint32_t key);
    int ValidKeys() const;

    CShaderProgram vertexProgram;
    CShaderConstant worldViewProj, vertexViewProjInv, vertexEye, vertexSplitMat;
    int32_t vertexProgramIndex = 0;
    uint32_t lightKey = 0;
    CMaterial* scatteringMaterial = nullptr;

private:
    void FreePrograms();
    struct Slot {
        bool valid = false;
        bool tried = false;
        DeferredLightingPixelProgram* program = nullptr;
    };
    Slot* m_slots = nullptr;
    bool m_vertexBuilt = false;
};

} // namespace RT

struct DeferredLightingVars {
    int RT_DeferredLighting = 1;
    int RT_DeferredScattering = 1;
    int RT_DeferredShow = 0;
    int RT_DeferredEnv = 1;
    int RT_DeferredFresnel = 1;
    float EnvMult = 0.25f;
};
DeferredLightingVars& GetDeferredLightingVars();
