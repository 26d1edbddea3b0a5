// The see-through surfaces drawn after the opaque scene is lit: water
// ("Waves"), glass ("Glass") and mist ("Mist").
//
// Water and glass refract a copy of the lit picture (frame target 8 copied
// into 9 by BeginPass), read the G-buffer's depth, receive the sky light's
// cascaded shadow and show the planar reflection; they also hand their plane
// to the next frame's reflection. Mist is blended over the picture.
//
// The game frame runs two passes: 0x2000 (water and glass), then 0x4000
// (mist), each IsActive, BeginPass, the draws, Render. Pixel programs are
// compiled the first time a material selects their key.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>
#include <string>

class CMaterial;
class CRenderTarget;

namespace RT {

constexpr uint32_t WPK_WAVES = 0x1;
constexpr uint32_t WPK_GLASS = 0x2;
constexpr uint32_t WPK_MIST = 0x4;
constexpr uint32_t WPK_NORMAL_SHADOWMAP = 0x8;
constexpr uint32_t WPK_SPLIT_SHADOWMAP = 0x10;
constexpr uint32_t WPK_VCOLOR_MASK = 0x20;
constexpr uint32_t WPK_REFLECTION = 0x40;
constexpr uint32_t WPK_DEBUGCOLOR = 0x80;

bool WavesPixelKeyBuilt(uint32_t key);
// The defines of a key with the current shadow settings.
std::string WavesPixelDefines(uint32_t key);

struct WavesVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldView, worldViewProj, cameraPos, bones, waveDuDv, frameTime, bumpSpeed, bumpScale;
};
struct WavesPixelProgram {
    CShaderProgram program;
    CShaderConstant cameraPosPS, depthPlanes, renderMult, shadowMat, shadowSize, shadowParams, shadowSplitDist,
        shadowMatSplit, lightPos, framePhase, deepColor, shallowColor, reflectionColor, reflectionGloss, envColor,
        fresnel, rippleScale, deformationScale, normalScale, alpha, gradientDist;
};

// "GradientDist" as the programs take it: its inverse, 0.05 for 0 or below.
float WavesGradientDist(float distance);
// The bump strip's frame and the phase towards the next at time t.
void WavesBumpFrame(float t, float bumpFPS, int frameCount, int* frame, float* phase);

class CWaves : public CRenderEffect, public CRenderPipeline {
public:
    CWaves() = default;
    ~CWaves() override;
    CWaves(const CWaves&) = delete;
    CWaves& operator=(const CWaves&) = delete;

    int GetType() override { return RENDEREFFECT_WAVES; }
    const char* GetTypeName() override { return "RENDEREFFECT_WAVES"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int, const float*) override {}
    void ApplyTransforms() override;

    bool BeginPass(uint32_t passBits);
    // The key's program, compiled on first use; null for a key not built or whose build failed.
    WavesPixelProgram* PixelProgram(uint32_t key);
    int ValidVertexKeys() const;
    int ValidPixelKeys() const;

    WavesVertexProgram* vertexPrograms[8] = {};
    uint32_t vertexKey = 0;
    WavesPixelProgram* pixelPrograms[256] = {};
    uint32_t pixelKey = 0;
    CRenderTarget* refractionSource = nullptr;
    CRenderTarget* sceneTarget = nullptr;

private:
    void FreePrograms();
    bool m_valid[256] = {};
    bool m_tried[256] = {};
    CRenderPipeline* m_previous = nullptr;
    int m_savedReceiveMode = -1;
    bool m_receiveSaved = false;
    bool m_kindLogged[3] = {};
    bool m_bumpLogged = false;
};

// The frame's waves effect (slot 62), or null.
CWaves* GetWaves();

} // namespace RT

bool CreateWavesMaterialShader(CMaterial* material);
void DestroyWavesMaterialShader(CMaterial* material);

struct WavesVars {
    int RT_Waves = 1;
    int RT_WavesDebugColor = 0;
};
WavesVars& GetWavesVars();
