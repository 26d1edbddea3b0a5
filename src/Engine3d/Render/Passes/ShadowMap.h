// Shadow maps of scene lights: one square map for an ordinary shadowing light
// (index 0) and one strip of parallel-split cascades for the sky light
// (index 1), the nearest split at the top of the strip.
//
// The effect draws nothing in the frame's effect loop: the light passes call
// IsActive, SetShadowSettings, RenderShadow and Render for each light, and the
// consumers bind the map and read its constants (BindShadowMap,
// SetShadowConstants) through indexInUse.
#pragma once

#include "Engine3d/Engine/Sector.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>

class CMaterial;
class CRenderTarget;
class CLuz;
class CModelo;
struct sFrustum;

namespace RT {

enum : uint32_t {
    SMV_SKINNING = 0x1,
    SMV_SKINNING_ONE = 0x2,
    SMV_DISOLVE = 0x4,
    SMV_TEXCOORD = 0x8,
    SMV_POSITION2 = 0x10,
    SMV_GRASS = 0x20,
    SMV_TREE = 0x40,
    SMV_LEAF = 0x80,
    SMV_CHARMOV = 0x100,
    SMP_ALPHATEST = 0x1,
    SMP_DISOLVE = 0x2,
    SMP_LEAF_DEPTHREPLACE = 0x4,
};

bool ShadowVertexKeyValid(uint32_t key);
bool ShadowPixelKeyValid(uint32_t key);
std::string ShadowVertexDefines(uint32_t key, bool depthMode);
std::string ShadowPixelDefines(uint32_t key, bool depthMode, bool normalDxt);
// The side the size variable snaps to (391, 587, 783 or 1566).
int SnapShadowMapSize(int requested);

struct ShadowMapVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldViewProj, bones, disolveLevels, bias, vegetationTime, vegetationRight, vegetationUp,
        vegetationLook, vegetationWindImpulse, vegetationWindFactor, grassVector, grassVector2, grassVector3, charPos,
        charDir;
};
struct ShadowMapPixelProgram {
    CShaderProgram program;
    CShaderConstant lightPlanes;
};

// What the split fitting needs of the render camera.
struct ShadowCamera {
    V3D position, right, up, look;
    float nearDist = 1, farDist = 1000, fovY = 1, aspect = 1;
};

class CShadowMap : public CRenderEffect, public CRenderPipeline {
public:
    CShadowMap() = default;
    ~CShadowMap() override;

    int GetType() override { return RENDEREFFECT_SHADOWMAP; }
    const char* GetTypeName() override { return "RENDEREFFECT_SHADOWMAP"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    bool AcceptModel(void* model) override;
    bool AcceptPart(void* model) override;
    bool AcceptMaterial() override;
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;
    // The vertex key of a material: world (or level-model) geometry, the
    // part's skinning, the dissolve state.
    uint32_t ChooseVertexKey(const CMaterial& material, bool skinned, bool oneBone, bool disolve) const;

    bool SetShadowSettings(int mode);
    // Draws the shadow map of `light` (kind 0 single, 1 cascaded; `model`
    // for a self-shadow map); true when anything was drawn. Called between
    // IsActive and Render, with the light pass's current light set.
    bool RenderShadow(int kind, CLuz* light, CModelo* model);
    int RenderCascades(int index, CLuz* light, bool split, bool force, CModelo* model);
    // Answers the number of splits drawn (1 for a drawn single map).
    int RenderLightShadow(int index, CLuz* light, bool split, bool force, CModelo* model);
    bool ComputeShadowFade(int index, CLuz* light);
    // Fade of the light at `distance` from the camera; false beyond the limit
    // (R_ShadowMapsAttDist when at least 1, else the light's own distance).
    bool ComputeShadowFade(int index, float lightAttDist, float distance);
    // Whether a model reaches the split being drawn.
    bool AcceptModelAt(bool levelModel) const;
    void ResetFrameState();
    void BindShadowMap(int index, bool on);
    void PrepareShadowSamplers();
    // Each handle may be null.
    void SetShadowConstants(CShaderProgram* program, CShaderConstant* matrix, CShaderConstant* size,
                            CShaderConstant* params, CShaderConstant* splitDist, CShaderConstant* splitMatrices);
    // Fits the cascades of the light (view, projection) to the camera's
    // splits: splitMatrices[index] and splitFar[index] are filled, `fitted`
    // marks the splits that have a crop. Answers the number of fitted splits
    // (fitting ends at the first failure; 0 when the farthest fails).
    int FitCascades(int index, const ShadowCamera& camera, const M4D& view, const M4D& projection, bool orthographic,
                    bool fitted[4]);
    // Clears the map of `index` and installs its target (colour mode: R_32F).
    bool BeginIndex(int index);

    // Shadow settings.
    int32_t cullWorld = 0, cullModels = 0;
    float biasWorld[4][2] = {}, biasModels[4][2] = {};
    int32_t modelsOpt = 0;
    int32_t splitDrawModels = 0;
    float splitDists[4] = {};

    ShadowMapVertexProgram* vertexPrograms[512] = {};
    uint32_t vertexKey = 0;
    ShadowMapPixelProgram* pixelPrograms[8] = {};
    uint32_t pixelKey = 0;
    int32_t size = 0;
    CShaderProgram clearProgram;
    CRenderTarget* colourTargets[2] = {};
    CRenderTarget* depthTargets[2][4] = {};
    int32_t currentIndex = 0;
    M4D lightViewProj;
    V4D sizeVec[2];
    V4D params[2];
    V4D biasInUse;
    V4D depthRange;
    M4D indexViewProj[2];
    M4D splitMatrices[2][4];
    V4D splitFar[2];
    uint8_t hasShadow[2] = {};
    int32_t indexInUse = -1;
    CMaterial* noiseMaterial = nullptr;
    int32_t currentSplit = -1;
    CLuz* currentLight = nullptr;
    float currentNear = 0, currentFar = 0;

    // Shadow maps drawn since the counter was last cleared (statistics).
    int shadowMapsDrawn = 0;

private:
    int DrawSplits(int index, CLuz* light, bool split, bool force, CModelo* model, int n, const bool fitted[4],
                   const M4D& view, const M4D& projection, const M4D* modelProjection);
    void FreePrograms();
    void FreeTargets();
    CRenderPipeline* m_previous = nullptr;
    // The fitted crop and the distances of each split.
    M4D m_crops[4];
    float m_splitNear[4] = {}, m_splitFarDist[4] = {};
};

CShadowMap* GetShadowMap();

// Whether the shadow a sphere (centre, radius) casts away from a light can
// reach the camera's view: the line from just before the sphere to the end
// of the light's reach, for a sky light first clipped to the camera's depth
// slab [sliceNear, sliceFar] along `look`.
struct ShadowLineQuery {
    V3D lightPos, lightDir;
    float lightRange = 0;
    bool orthographic = false, sky = false;
    V3D cameraPos, cameraLook;
    float sliceNear = 0, sliceFar = 0;
};
bool ShadowLineInView(const V3D& centre, float radius, const ShadowLineQuery& q, const sFrustum& cameraFrustum);

// The visible-node list of the shadow pass: the depth range of the split
// being drawn, the light, the sectors seen from the light (walked through
// the portals from its own sector, so casters the camera does not see still
// throw their shadows into its view) and the light-precalculation slot made
// current with them. While current, the sectors are the alternative
// visibility set, numbered by the slot (kShadowCasterSet without one).
constexpr int kShadowCasterSet = 33;
struct ShadowCasterList {
    float nearDist = 0, farDist = 0;
    CLuz* light = nullptr;
    bool force = false;
    bool current = false;
    int precalcSlot = 0;
    CSectorVisibility sectors;
    // Every sector when forced or the light is bound to none.
    void Collect(CLuz* light, bool force);
    void MakeCurrent(int slot);
    void ClearCurrent();
};
ShadowCasterList& ShadowCasterCollector();
// Stand-ins for the world and model draws of the shadow pass and of the
// shadow volumes (null: the scene's own draws); the pixel tests and the
// benchmarks draw fixed meshes.
struct ShadowSceneDraws {
    void (*world)(CLuz* light) = nullptr;
    void (*models)() = nullptr;
};
ShadowSceneDraws& GetShadowSceneDraws();
// The slot (1 to 32) of the world's light-precalculation table that still
// matches the light, 0 for none.
int LightPrecalcSlot(const CLuz* light);

} // namespace RT

struct ShadowMapVars {
    int RT_ShadowMapHQ = 0;
    int R_ShadowMapsCascades = 3;
    int R_ShadowMapsDepth = 0;
    int R_ShadowMapsCullWorld = 0;
    int R_ShadowMapsCullModels = 1;
    int R_ShadowMapsMask = 3;
    int R_ShadowMapsAttDist = 0;
    float R_ShadowMapsEpsilon = 2e-06f;
    int R_ShadowMapsOpt = 3;
    int R_ShadowMapsModelsOpt = 1;
    int R_ShadowModelTest = 1;
    std::string R_ShadowModelTestDbg;
    float R_ShadowMapsBiasWorld = 0.05f;
    float R_ShadowMapsBiasWorldDF = 0.1f;
    float R_ShadowMapsBiasModels = 0.005f;
    float R_ShadowMapsBiasModelsDF = 0.01f;
    float R_ShadowMapsOrthoBiasMult = 2.5e-05f;
    float R_ShadowMapsSplitFade = 5000;
    int R_ShadowMapsSplitDrawModels = 2;
    float R_ShadowMapsSplitBiasWorld[4] = {50, 30, 30, 50};
    float R_ShadowMapsSplitBiasWorldDF[4] = {60, 40, 40, 60};
    float R_ShadowMapsSplitBiasModels[4] = {9, 6, 6, 9};
    float R_ShadowMapsSplitBiasModelsDF[4] = {18, 12, 12, 18};
    float R_ShadowMapsSplitDists[4] = {1750, 5500, 17000, 0};
    float R_ShadowMapsSplitMaxDist = 17000;
    float R_ShadowMapsSplitLambda = 0.7f;
    float R_ShadowMapsSplitAxisAlignClamp = 250;
    float R_ShadowFixes = 1;
    int R_ShadowMapsSplitAspect = 1;
    int R_ShadowMapsSelfCullModels = 1;
    float R_ShadowMapsSelfBiasDF = 0.25f;
    float R_ShadowMapsSelfEpsilon = 0;
    float R_ShadowMapsSelfEpsilonDF = 0.003f;
    float R_ShadowMapsSelfAddBias = 10;
    int R_ShadowMapsSelfCameraClamp = 1;
    int R_ShadowMapsSelfAspect = 0;
    float R_ShadowMapsClampMult = 1;
    float R_ShadowMapsOccluderRay = 0.25f;
    int R_ShadowMapsLeafDepthReplace = 2;
};
ShadowMapVars& GetShadowMapVars();
// The cascade count the split tables can hold: the variable's value, or the
// nearer of 1 and 4 when it lies outside (the variable keeps its value).
int ShadowCascadeCount();
