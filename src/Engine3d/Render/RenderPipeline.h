// The render pipeline: the one interface every mesh part is drawn through.
//
// The mesh drawing asks the current pipeline whether a model and a part take
// part in the current pass, then has it set the material, the skinning and
// transform constants, and draw. The fixed pipeline draws with three small
// built-in programs; effects that draw scene geometry in passes of their own
// derive CRenderPipeline as a second base and install themselves while their
// pass runs. Here too: the render-pass bits, the pass state, the transform and
// bone constant writers and the light textures of "bmp/lights/lights.ini".
#pragma once

#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CMaterial;
class CVertexBufferD3D;
class CIndexBufferD3D;

enum RenderPassBits : uint32_t {
    RENDERPASS_SELFILUM = 0x1,
    RENDERPASS_STANDARD = 0x2,
    RENDERPASS_TERRAIN = 0x4,
    RENDERPASS_VEGETATION = 0x8,
    RENDERPASS_BLEND = 0x10,
    RENDERPASS_DECAL = 0x20,
    RENDERPASS_BLEND_MODELS = 0x40,
    RENDERPASS_GLOW = 0x100,
    RENDERPASS_LIGHTMAP = 0x200,
    RENDERPASS_SHADOWS = 0x400,
    RENDERPASS_SHADOWS_OPT = 0x800,
    RENDERPASS_DEFORMATION = 0x2000,
    RENDERPASS_MIST = 0x4000,
    RENDERPASS_PHANTOM = 0x8000,
};
uint32_t RenderPassFromName(const char* name);

class CRenderPipeline {
public:
    virtual ~CRenderPipeline() = default;
    virtual bool AcceptModel(void* model) { return (void)model, true; }
    virtual bool AcceptPart(void* model) { return (void)model, true; }
    virtual bool AcceptMaterial() { return true; }
    // False for programs without a skinning variant: skinned parts then go
    // to them rigidly, placed by their node's bind-space matrix.
    virtual bool BendsSkinnedParts() const { return true; }
    virtual void SetMaterial(CMaterial* material) = 0;
    virtual void SetObjectConstants(int boneCount, const float* bones) = 0;
    virtual void ApplyTransforms() = 0;
    virtual void DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                             uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                             uint32_t primitiveCount);
};

// A fixed program with its twenty constant handles (in lookup order).
struct CFixedProgram {
    enum Handle {
        VS_World,
        VS_WorldView,
        VS_WorldViewProj,
        VS_CameraPos,
        VS_ShadowMap_ParamsVS,
        VS_ClipPlane,
        PS_Camera,
        PS_LightPos,
        PS_LightColor,
        PS_LightRange,
        PS_LightMTr,
        PS_Levels,
        PS_LightAtt,
        PS_DirVector,
        PS_SpotLight_MatProjector,
        PS_ShadowMap_Params,
        PS_ShadowMap_Mat,
        PS_ShadowMap_MatZoom,
        VS_EnableSkinning,
        VS_Bones,
        HANDLE_COUNT
    };
    bool hasVertex = false;
    bool hasPixel = false;
    CShaderProgram* program = nullptr;
    CShaderConstant handles[HANDLE_COUNT];

    CFixedProgram() = default;
    ~CFixedProgram();
    CFixedProgram(const CFixedProgram&) = delete;
    CFixedProgram& operator=(const CFixedProgram&) = delete;
    bool Create(const char* name, const char* defines, const char* vertexEntry, const char* pixelEntry, int hint);
    void Destroy();
};

class CRenderPipeline_Fixed : public CRenderPipeline {
public:
    bool BendsSkinnedParts() const override { return false; }
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int, const float*) override {}
    void ApplyTransforms() override;
};

enum FixedProgramIndex { FIXED_PLAIN = 0, FIXED_SPRITE = 1, FIXED_DECAL = 2 };
CRenderPipeline_Fixed& GetFixedPipeline();
CFixedProgram* GetFixedProgram(int index);
CFixedProgram* GetCurrentFixedProgram();
// The fixed program a material is drawn with.
int FixedProgramFor(const CMaterial* material);
// While on, the fixed pipeline draws the level's own geometry: a material
// whose vertex alpha carries the map's baked openness darkens its colour by
// it, as the lit frame darkens the ambient light (the fourth "Levels" value).
void SetFixedPipelineDrawsWorld(bool on);

CRenderPipeline* GetRenderPipeline();
// Installs a pipeline (null: the fixed one); answers the previous one.
CRenderPipeline* SetRenderPipeline(CRenderPipeline* pipeline);

// The shared material cache of the render pipelines.
struct RenderPipelineMatCacheState {
    CMaterial* lastMaterial = nullptr;
    bool lastDissolve = false;
    void* lastModel = nullptr;
    bool valid = false;
};
RenderPipelineMatCacheState& RenderPipelineMatCache();

void SetCurrentRenderPass(uint32_t bits);
uint32_t GetCurrentRenderPass();
void SetModelFXPassMask(uint32_t mask);
uint32_t GetModelFXPassMask();
void SetScenePassBits(int group, uint32_t bits);
uint32_t GetScenePassBits(int group);
bool TestRenderPassBits(int group, uint32_t bits);

void SetShaderTransformConstants(CShaderProgram* program, const CShaderConstant* world, const CShaderConstant* view,
                                 const CShaderConstant* worldView, const CShaderConstant* worldViewProj,
                                 const CShaderConstant* cameraPos);
// Bone counts beyond the handle's registers are clamped (with a log line).
void SetShaderBoneConstants(CShaderProgram* program, const CShaderConstant& bonesHandle, int boneCount,
                            const float* bones);

enum LightTextureSet { LIGHTS_GLOBAL = 0, LIGHTS_LEVEL = 1 };
CMaterial* GetLightTexture(int number);
bool LoadLightTextures(int set, const char* iniPath, const char* folder, int firstNumber);
bool CleanUpLightTextures(int set);

void InitFixedPrograms();
void FreeFixedPrograms();
void ResetPipelineState();

// The camera position the transform constants carry (set by the camera state).
void SetRenderCameraPosition(float x, float y, float z);

struct RenderPipelineVars {
    int RP_MatCache = 1;
    int FastGetYSector = 1;
    int RT_GBuffer = 1;
    int RT_GBufferDebug = 0;
    int R_UseSkin = 2;
    int R_UseSkinCache = 1;
    int R_ShowSkin = 0;
    int R_UseEVA = 1;
    int R_ShowEVA = 0;
    int R_SkinOneBone = 1;
};
RenderPipelineVars& GetRenderPipelineVars();
