// The two-layer ground materials ("Snow", "Moss", "Ice") drawn into the
// G-buffer at the fill's terrain step: a base layer and a second layer that
// lies on surfaces facing the accumulation direction where the vertex
// colour's red allows it; ice can show the planar reflection.
//
// Programs are compiled the first time a material selects their key (the
// keys a material can produce are known at Create). The map build moves
// accumulation triangles that carry no red onto a plain Standard copy of
// their material (SplitBlackAccumulationMaterials).
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>
#include <string>
#include <vector>

class CMallaTri;
class CMaterial;
struct sMapPart;

namespace RT {

constexpr int kTerrainVertexKeys = 32;
constexpr int kTerrainPixelKeys = 2048;
// Pixel key bits.
constexpr uint32_t TPK_ALPHATEST = 0x1;
constexpr uint32_t TPK_PARALLAX = 0x2;
constexpr uint32_t TPK_DISOLVE = 0x4;
constexpr uint32_t TPK_DOUBLEFACE = 0x8;
constexpr uint32_t TPK_DEBUGCOLOR = 0x10;
constexpr uint32_t TPK_SNOW = 0x20;
constexpr uint32_t TPK_MOSS = 0x40;
constexpr uint32_t TPK_ICE = 0x80;
constexpr uint32_t TPK_ICE_REFLECTION = 0x100;
constexpr uint32_t TPK_ICE_WORLDUV = 0x200;
constexpr uint32_t TPK_ACCUMVECTOR = 0x400;

bool TerrainPixelKeyBuilt(uint32_t key);
std::string TerrainVertexDefines(uint32_t key);
std::string TerrainPixelDefines(uint32_t key);

struct TerrainVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldView, worldViewProj, cameraPos, bones, disolveLevels;
};
struct TerrainPixelProgram {
    CShaderProgram program;
    CShaderConstant cameraPosPS, levels2, detailRepeatRate, accumVector, accumStartStop, normalFactor, mossParams,
        iceEnvColor, iceParams, doubleFaceSign;
};

class CTerrain : public CRenderEffect, public CRenderPipeline {
public:
    CTerrain() = default;
    ~CTerrain() override;
    CTerrain(const CTerrain&) = delete;
    CTerrain& operator=(const CTerrain&) = delete;

    int GetType() override { return RENDEREFFECT_TERRAIN; }
    const char* GetTypeName() override { return "RENDEREFFECT_TERRAIN"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;

    TerrainVertexProgram* VertexProgram(uint32_t key);
    TerrainPixelProgram* PixelProgram(uint32_t key);
    int ValidVertexKeys() const;
    int ValidPixelKeys() const;

    TerrainVertexProgram* vertexPrograms[kTerrainVertexKeys] = {};
    uint32_t vertexKey = 0;
    TerrainPixelProgram* pixelPrograms[kTerrainPixelKeys] = {};
    uint32_t pixelKey = 0;
    // The "AccumVector" the last material wrote.
    float accumVector[4] = {0, 1, 0, 0};

private:
    void FreePrograms();
    bool m_vertexTried[kTerrainVertexKeys] = {};
    bool m_pixelValid[kTerrainPixelKeys] = {};
    bool m_pixelTried[kTerrainPixelKeys] = {};
    bool m_created = false;
    CRenderPipeline* m_previous = nullptr;
};

} // namespace RT

bool CreateTerrainMaterialShader(CMaterial* material);
void DestroyTerrainMaterialShader(CMaterial* material);
// The ice mask's file name from a diffuse map's: "-D." becomes "-ICEMASK.";
// empty when the name holds no "-D.".
std::string IceMaskName(const char* diffuseName);
// Moves every Snow or Moss triangle without red in its vertex colours (or
// without vertex colours) onto a Standard copy of its material, one copy per
// source material; copies[i] is the copy of materials[i] or null. Answers
// the number of copies made.
int SplitBlackAccumulationMaterials(CMallaTri* mesh, const std::vector<CMaterial*>& materials,
                                    std::vector<CMaterial*>& copies);
// The map build's terrain split of one entry; the copies join the global material list.
bool SplitTerrainEntry(sMapPart* entry);

struct TerrainVars {
    int RT_TerrainUseStandard = 0;
};
TerrainVars& GetTerrainVars();
// Whether the frame makes the effect (`RT_Terrain` of the scene settings).
bool TerrainOn();
