// The G-buffer: the scene's depth and surface attributes in four targets
// bound together, for the lighting and post effects that read them.
//
// While it is the installed render pipeline every material the scene drawing
// sets picks a vertex and a pixel program by permutation key (see
// GBufferMaterial.cpp). The keys a material can produce are known at Create;
// each key's program is compiled the first time a material selects it, so a
// level pays only for the variants it draws. A key whose build fails is
// logged once and its parts draw nothing.
//
// Targets: 0 depth ("R_32F", post-projection depth, own depth-stencil
// buffer), 1 surface colour, 2 normal, 3 further colour; 1 to 3 live on the
// surfaces of frame targets 0 to 2. Stencil: 1 self-illuminated, 2 world,
// 4 models, 12 characters, 0 nothing.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>
#include <string>
#include <vector>

class CRenderTarget;
class CMapaMat;
class CMaterial;

namespace RT {

constexpr int kGBufferVertexKeys = 128;
constexpr int kGBufferPixelKeys = 8192;
constexpr int kGBufferMaskedModes = 8;

// Vertex key bits.
constexpr uint32_t GBVK_DISOLVE = 0x1;
constexpr uint32_t GBVK_SKINNING = 0x2;
constexpr uint32_t GBVK_SKINNING_ONE = 0x4;
constexpr uint32_t GBVK_PARALLAX = 0x8;
constexpr uint32_t GBVK_ENVMAP = 0x10;
constexpr uint32_t GBVK_TEXCOORD2 = 0x20;
constexpr uint32_t GBVK_WET = 0x40;
// Pixel key bits.
constexpr uint32_t GBPK_ALPHATEST = 0x1;
constexpr uint32_t GBPK_PARALLAX = 0x2;
constexpr uint32_t GBPK_ENVMAP = 0x4;
constexpr uint32_t GBPK_SCATTERING = 0x8;
constexpr uint32_t GBPK_DISOLVE = 0x10;
constexpr uint32_t GBPK_DOUBLEFACE = 0x20;
constexpr uint32_t GBPK_TRANSLUCENCY = 0x40;
constexpr uint32_t GBPK_SUBSURFACE = 0x80;
constexpr uint32_t GBPK_MULTITEXTURE_2 = 0x100;
constexpr uint32_t GBPK_DEBUGCOLOR = 0x200;
constexpr uint32_t GBPK_WET = 0x400;
constexpr uint32_t GBPK_WET_REFLECTION = 0x800;
constexpr uint32_t GBPK_WRINKLES = 0x1000;

bool GBufferVertexKeyBuilt(uint32_t key);
bool GBufferPixelKeyBuilt(uint32_t key);
// The define texts of a key or masked mode (1..7), with the current NormalDXT
// and RT_GBufferRelief.
std::string GBufferVertexDefines(uint32_t key);
std::string GBufferPixelDefines(uint32_t key);
std::string GBufferMaskedDefines(int mode);
// The nearest built key: drops 0x40, then 0x1000, until the key is built.
uint32_t GBufferNearestPixelKey(uint32_t key);

struct GBufferVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldView, worldViewProj, cameraPos, bones, disolveLevels;
};
struct GBufferPixelProgram {
    CShaderProgram program;
    CShaderConstant cameraPosPS, levels, levels2, dualMapLevels, wetUV, wetParams, wetParams2, doubleFaceSign;
};

class CGBuffer : public CRenderEffect, public CRenderPipeline {
public:
    CGBuffer() = default;
    ~CGBuffer() override;

    int GetType() override { return RENDEREFFECT_GBUFFER; }
    const char* GetTypeName() override { return "RENDEREFFECT_GBUFFER"; }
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

    void Fill();
    void DrawGeometry();
    void DrawMaskedPass();
    void DrawDebugViews();
    // The masked program of the masked mode when that is not 0, else the pixel key's.
    CShaderProgram* GetProgram();
    void SetMaskedProgram(CMaterial* material);
    static void LoadWetTextures();
    static void ForgetWetTextures();
    // The font shader's off-screen text target ("ARGB_8", no depth buffer).
    // The effect lends it whether or not the frame made the effect, so text
    // keeps its effects where the G-buffer is switched off. Made on first
    // need at the size asked (that of the target the text is drawn over) and
    // made again when that size changes; null when it cannot be made.
    static CRenderTarget* TextTarget(uint32_t width, uint32_t height);
    // With the device objects (before a reset and at shutdown).
    static void ReleaseTextTarget();
    bool PrepareWet(CMaterial* material, bool* reflection);

    // The key's program, compiled on first use; null for a key not built or
    // whose build failed.
    GBufferVertexProgram* VertexProgram(uint32_t key);
    GBufferPixelProgram* PixelProgram(uint32_t key);
    GBufferPixelProgram* MaskedProgram(int mode);
    // Counts of the keys Create recorded as valid (tests, statistics).
    int ValidVertexKeys() const;
    int ValidPixelKeys() const;
    int ValidMaskedModes() const;

    uint8_t maskedPass = 0;
    uint32_t vertexKey = 0;
    uint32_t pixelKey = 0;
    int maskedMode = 0;
    CRenderTarget* depthTarget = nullptr;
    CRenderTarget* colourTarget2 = nullptr;
    CRenderTarget* colourTarget1 = nullptr;
    CRenderTarget* colourTarget3 = nullptr;
    CRenderTarget* maskedTarget = nullptr;
    float depthPlanes[4] = {1, 1000, 1, 1};

private:
    struct Slot {
        bool valid = false;
        bool tried = false;
        void* record = nullptr;
    };
    void FreePrograms();
    void ReleaseTargets();
    void DrawPassStep(uint32_t pass, int effectSlot);
    CShaderProgram* Fixed(int index);
    bool LogOutsideKeyOnce(const CMaterial* material);

    Slot m_vertex[kGBufferVertexKeys];
    Slot m_pixel[kGBufferPixelKeys];
    Slot m_masked[kGBufferMaskedModes];
    CShaderProgram* m_fixed[5] = {};
    CShaderConstant m_depthPlanesHandle;
    bool m_fixedTried = false;
    int m_savedLightKind = 0;
    // False while the current material's programs did not build: its parts draw nothing.
    bool m_drawable = true;
    bool m_pixelDrawable = false;
    std::vector<const CMaterial*> m_loggedOutside;
    int m_materialsThisFrame = 0;
    bool m_firstFillLogged = false;
    bool m_firstDissolveLogged = false;
};

// The G-buffer of the current render frame, or null.
CGBuffer* GetGBuffer();
// The camera's near and far planes and the two terms that turn a stored
// depth back into a distance, as the depth readers expect them.
void ComputeDepthPlanes(float planes[4]);

} // namespace RT

// Free parts of the material pipeline, shared with the passes that draw the
// same materials with programs of their own.
void ApplyGBufferCullAndStencil(CMaterial* material);
void BindGBufferTextures(int diffuseSlot, CMapaMat* diffuse, int normalSlot, CMapaMat* normal, int specularSlot,
                         CMapaMat* specular);
bool GetDisolveFade(float* level, float* scale);
void SetDisolveConstants(CShaderProgram* program, const CShaderConstant* handle, float level, float scale);
void SetWetConstants(CMaterial* material, const CShaderConstant* wetUV, const CShaderConstant* wetParams,
                     const CShaderConstant* wetParams2);
void SetGBufferTransformConstants(CShaderProgram* vertexProgram, CShaderProgram* pixelProgram,
                                  const CShaderConstant* world, const CShaderConstant* worldView,
                                  const CShaderConstant* worldViewProj, const CShaderConstant* cameraPos,
                                  const CShaderConstant* cameraPosPS);
void SetBoneConstants(CShaderProgram* program, const CShaderConstant* handle, int count, const float* palette);
bool CreateMaterialShader(CMaterial* material);
void DestroyMaterialShader(CMaterial* material);

// Neighbours above the pass library, installed by the program: the HUD item
// that draws its own 3D view and the reflection effect's target (unset: no
// HUD view, no reflection target).
struct GBufferHooks {
    bool (*hudItemDrawing)() = nullptr;
    CRenderTarget* (*reflectionTarget)() = nullptr;
};
GBufferHooks& GetGBufferHooks();

// How the passes draw the scene: the world's meshes and the visible models
// of the current pass (the model manager's calls unless a test replaces them).
struct GBufferSceneDraws {
    void (*world)() = nullptr;
    void (*models)() = nullptr;
};
GBufferSceneDraws& GetGBufferSceneDraws();
void DrawGBufferWorld();
void DrawGBufferModels();
// True while DrawGBufferWorld draws: only the world mesh's vertex alpha is
// the map's baked openness (models' alpha means other things).
bool GBufferFillingWorld();

// What the material pipeline reads of the model being drawn. The default
// source reads the current model record's CModelo; tests give their own.
struct GBufferModelFacts {
    bool present = false;
    bool character = false;
    bool wetUseCharacter = true;
    float ambientOcclusion = 0;
    float dissolveLevel = 0; // the dissolve model effect's value
    bool fadeFlag = false;   // render flag bit 26
    float fadeValue = 1;
    float fadeStart = 0, fadeEnd = 0, distance = 0;
    const void* scene = nullptr;
    const void* model = nullptr;
    uint32_t maskedColour = 0; // "MaskedColor", 0xAARRGGBB
};
typedef bool (*GBufferModelFactsSource)(GBufferModelFacts* out);
void SetGBufferModelFactsSource(GBufferModelFactsSource source);
GBufferModelFacts CurrentGBufferModelFacts();
// The level scene the masked colours of modes 1 and 2 fall back to.
void SetGBufferLevelScene(const void* scene);

struct GBufferVars {
    int RT_GBufferDecals = 1;
    int RT_GBufferMask = 3;
    int RT_GBufferMasked = 0;
    int RT_GBufferRelief = 0;
    int RT_GBufferConditional = 0;
    int RT_GBufferOverdraw = 0;
    int RT_GBufferDebugDiffuse = 0;
    int RT_GBufferDebugSpec = 0;
    int RT_GBufferDebugNormal = 0;
    int RT_GBufferDebugColor = 0;
    int RT_GBufferCull = 2;
    int RT_GBufferAlphaTest = 1;
    float RT_GBufferDisolveScale = 0.025f;
    int RT_GBufferModelFadeDist = 1;
    int RT_GBufferWet = 1;
    int RT_GBufferNoWet = 0;
    float RT_GBufferWetUV[4] = {0.01f, 0.8f, 0.005f, 0.005f};
    float RT_GBufferWetUVC[4] = {0.005f, 1.2f, 0.01f, 0.01f};
    float RT_GBufferWetUVCS[4] = {0.01f, 2.4f, 0.02f, 0.02f};
    float RT_GBufferWetParams[4] = {0.5f, 0.5f, 1, 5};
    float RT_GBufferWetParamsC[4] = {0.3f, 0.5f, 2, 4};
    float RT_GBufferWetParamsCS[4] = {0.05f, 0.5f, 8, 4};
    float RT_GBufferWetParams2[4] = {0.25f, 0.3f, 0.3f, 1.33f};
    float RT_GBufferWetParams2C[4] = {0.5f, 0.1f, 0.18f, 0};
    float RT_GBufferWetParams2CS[4] = {0.5f, 0.06f, 0.12f, 0};
    float RT_GBufferDoubleFaceSign = 1;
    float RT_GBufferWrinklesMask[4] = {0, 0, 0, 0};
};
GBufferVars& GetGBufferVars();
// Back to the defaults (tests).
void ResetGBufferVars();

// The wet class a material is drawn with: 0 world, 1 character, 2 character skin.
int GBufferWetClass(const CMaterial* material);
// The three wet-surface textures of this frame (null when missing).
CMaterial* GBufferWetTexture(int index);
