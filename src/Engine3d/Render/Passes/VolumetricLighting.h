// Volumetric lighting: the light scattered in the air inside a light's volume.
// The light pass draws the light's geometry once per depth slice; each slice
// goes through SetupLight (the program of the light's feature key, its
// constants and the slice's planes) and adds to the bound target.
//
// Its feature keys are a smaller set than the deferred lighting's; the 35
// programs that make sense are built at Create, after every device reset.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>
#include <string>

class CLuz;

namespace RT {

enum : uint32_t {
    VLK_BOX_LIGHT = 0x1,
    VLK_SPOT_LIGHT = 0x2,
    VLK_OVERSHOOT = 0x4,
    VLK_PROJECT_LIGHT = 0x8,
    VLK_SKY_LIGHT = 0x10,
    VLK_NORMAL_SHADOWMAP = 0x20,
    VLK_SPLIT_SHADOWMAP = 0x40,
    VLK_SPLIT_FADEBLACK = 0x80,
    VLK_DIRECT_LIGHT = 0x100,
    VLK_COLOREND = 0x200,
    VLK_DEBUG = 0x400,
};
constexpr int kVolumetricKeys = 2048;

bool VolumetricKeyBuilt(uint32_t key);
// The define text of a key with the current quality and shadow-map settings.
std::string VolumetricDefines(uint32_t key);
// shadowKind: the shadow map's indexInUse (-1 none).
uint32_t ComputeVolumetricKey(const CLuz* light, int shadowKind);
// A key outside the built set: a box light drops spot and overshoot, then
// fade-black goes; 0xFFFFFFFF when still unbuilt.
uint32_t NearestVolumetricKey(uint32_t key);

struct VolumetricPixelProgram {
    CShaderProgram program;
    CShaderConstant cameraPos, cameraDir, depthPlanes, viewProjInv, lightMTr, lightPos, lightRange, lightColor,
        lightColorEnd, lightAtt, dirVector, matProjector, shadowMat, shadowSize, shadowParams, shadowSplitDist,
        projUV, lightPlanes, value;
};

class CVolumetricLighting : public CRenderEffect {
public:
    CVolumetricLighting() = default;
    ~CVolumetricLighting() override;

    int GetType() override { return RENDEREFFECT_VOLUMETRICLIGHTING; }
    const char* GetTypeName() override { return "RENDEREFFECT_VOLUMETRICLIGHTING"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetupLight(CLuz* light, bool fullScreen, float intensity, float planeNear, float planeFar);
    int BuiltPrograms() const;

    CShaderProgram vertexProgram;
    CShaderConstant worldViewProj, vertexViewProjInv, vertexEye, vertexSplitMat;
    int32_t vertexProgramIndex = 0;
    VolumetricPixelProgram* pixelPrograms[kVolumetricKeys] = {};
    uint32_t lightKey = 0;

private:
    void FreePrograms();
};

} // namespace RT

struct VolumetricLightingVars {
    int RT_VolumetricLighting = 1;
    int RT_VolumetricHQ = 0;
    int RT_VolumetricShow = 0;
    float RT_VolumetricMult = 1.0f;
};
VolumetricLightingVars& GetVolumetricLightingVars();
// Hands one slice from the light pass to the effect in frame slot 30.
void VolumetricSliceSetup(CLuz* light, bool fullScreen, float multiplier, float nearDist, float farDist);
// One light draws at most this many slices; a finer step is widened to fit.
constexpr int kMaxVolumetricSlices = 256;
