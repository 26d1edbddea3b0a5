// The render core: between the render device and the passes.
//
// It restores and invalidates the device objects of every render module in a
// fixed order (and with them the render frame), identifies the adapter, keeps
// the frame and current viewports, computes the frame's light multiplier,
// owns the default materials that stand in for missing textures, derives the
// material texture filtering from the settings and offers the viewport, clear
// and depth-format queries. Modules that are not built yet take part in the
// restore and invalidation through RenderModuleHooks, which do nothing until
// their owners install them.
#pragma once

#include "Global/Math/Matrix.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>

class CMaterial;

struct RenderCoreVars {
    int R_EnvMap = 1;
    int R_EnvBump = 1;
    int R_GlowMap = 1;
    int R_PShaders = 1;
    int R_Shader20 = 1;
    int R_PShaderCount = 0;
    float R_MipmapBias = 0;
    int R_Anisotropy = 2;
    int R_MaxAnisotropy = 64;
    int R_TexFilter = 2;
    int R_MipFilter = 1;
    int R_UseDefTexture = 1;
    int R_UseDefMaterial = 0;
    int R_ShowSphereVis = 0;
    int R_MaterialLog = 0;
    int R_CullMode = 0;
    float R_DecalZBias = 2;
    float R_DecalSBias = 0.1f;
    int R_AlphaFog = 1;
    int R_AlphaZWrite = 12;
    std::string R_LastDevice;
    float R_Mult = 0.666f;
    float R_GlobalMult = 1;
    int FP_Z = 0;
};
RenderCoreVars& GetRenderCoreVars();

// The restore and invalidate steps of modules built elsewhere, each a plain
// call that does nothing while unset. The order in which the core calls them
// is fixed; who fills them is not the core's business.
struct RenderModuleHooks {
    void (*restoreVideoLock)() = nullptr;
    void (*invalidateVideoLock)() = nullptr;
    void (*restoreShaderTables)() = nullptr;
    void (*invalidateShaderTables)() = nullptr;
    void (*invalidateShaderDeviceData)() = nullptr;
    void (*resetDeviceFlag)() = nullptr;
    void (*invalidateDeviceStep)() = nullptr;
    void (*restoreParticles)() = nullptr;
    void (*invalidateParticles)() = nullptr;
    void (*restoreStencilCheck)() = nullptr;
    void (*invalidateStencilCheck)() = nullptr;
    void (*restoreLightQueries)() = nullptr;
    void (*invalidateLightQueries)() = nullptr;
    void (*updateGammaRamp)() = nullptr;
    void (*releaseGammaRamp)() = nullptr;
    // The video decoding service (its own module): started at the end of a
    // restore, stopped at the start of an invalidation.
    void (*startVideoDecoding)() = nullptr;
    void (*stopVideoDecoding)() = nullptr;
    // The front-end menu's scene state: true while its 3D scene shows and is not suspended.
    bool (*menuSceneShowing)() = nullptr;
    // The render device's switches and counters the core reads or writes.
    void (*clearShader20Switch)() = nullptr;
    void (*forgetCrossFadeTarget)() = nullptr;
    // The queued geometry of the transparent list.
    void (*flushTransparentNodes)(int list) = nullptr;
    void (*closeQueuePass)() = nullptr;
    void (*clearForcedMaterial)() = nullptr;
    // The engine started with its no-clear option.
    bool (*noClear)() = nullptr;
    // Told the name of each restore and invalidation step as it runs (tests, tracing).
    void (*trace)(const char* step) = nullptr;
};
RenderModuleHooks& GetRenderModuleHooks();

struct RenderViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// A normalised rectangle (x0, y0, x1, y1) in fractions of the viewport.
struct NormRect {
    float x0, y0, x1, y1;
};

extern RenderViewport FrameViewport;
extern RenderViewport CurrentViewport;
extern M4D g_IdentityMatrix;
extern float RenderMultiplier;
// The frame counter the per-frame stamps compare with; one per rendered frame.
uint32_t& GlobalFrameCounter();

struct TextureFilterSettings {
    uint32_t filter = 2;
    uint32_t mipFilter = 2;
    uint32_t anisotropy = 1;
};
const TextureFilterSettings& GetTextureFilterSettings();

void RenderCore_RestoreDeviceObjects();
void ResetDeviceState();
void RenderCore_BeginFrame();
bool RenderCoreRestored();

void UpdateTextureFilters();
CMaterial* CreateDefaultMaterial(const char* name, const char* textureFile, bool wrap, int option, bool extraFlag);
void InitRenderCoreMatrices();
M4D* InitRenderCoreMatrices(M4D* m);
// The default materials by number (0..6), null before a restore.
CMaterial* GetDefaultMaterial(int index);
// The four static materials: 0 neutral, 1 line, 2 and 3 the alpha-blended pair.
CMaterial* GetStaticMaterial(int index);

void FlushQueuedDraws();
void ResetDrawState();
void ResetFrameDrawState();
bool ClearViewport(const void* rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
void RenderCoreEmptyHook();
bool SetViewportRect(const NormRect* rect, bool adjustProjection);
bool ComputeViewportRect(PixelRect* out, const RenderViewport& viewport, const NormRect* rect);
uint32_t GetViewportWidth();
uint32_t GetViewportHeight();
void GetViewportSize(uint32_t* width, uint32_t* height);

int GetDepthBits();
int GetDepthStencilBits();
int DepthBitsOfFormat(uint32_t format);
int DepthStencilBitsOfFormat(uint32_t format);
const char* GetDeviceDescription();
const char* GetDeviceIdentity();
const char* FormatShaderVersion(uint32_t version);
// The occlusion query slots' three modes (GpuQuery.h).
bool IsOcclusionRecording();
bool IsOcclusionConditional();
bool IsPixelCountActive();

// The adapter's texture capability flags copied at restore.
struct RenderCoreCaps {
    bool repeatNotScaled = false;
    bool pow2Required = false;
    bool nonPow2Conditional = false;
    D3DCAPS9 caps;
};
const RenderCoreCaps& GetRenderCoreCaps();
