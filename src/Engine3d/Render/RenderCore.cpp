// The render core's restore, invalidation and frame start, its viewports,
// default materials, texture filtering and depth-format queries.
//
// The order of the restore and invalidation steps is fixed: later modules
// rely on the earlier ones' objects. Steps of modules not built yet go
// through RenderModuleHooks and do nothing while unset.
#include "Engine3d/Render/RenderCore.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

// Keeps the renderer's device-wide state and moves it through restore, frame and invalidation.
// RenderCore_RestoreDeviceObjects reads the caps, limits the settings to them, records
// FrameViewport and rebuilds the modules' objects; ResetDeviceState takes them down again. In
// between, RenderCore_BeginFrame copies FrameViewport to CurrentViewport, which the flush, clear
// and viewport functions work from. ResetFrameDrawState sets CurrentViewport to zero size, and
// that turns FlushQueuedDraws into a no-op until the next frame begins.
RenderViewport FrameViewport;
RenderViewport CurrentViewport;
M4D g_IdentityMatrix;
float RenderMultiplier = 1;

namespace {

// The gvars below hold pointers into this one object, so a console or config change is seen
// directly by the code reading V.
RenderCoreVars& V = GetRenderCoreVars();
cIGvar R_EnvMapGvar("R_EnvMap", &V.R_EnvMap, 0, "Use EnvMap (0/1)");
cIGvar R_EnvBumpGvar("R_EnvBump", &V.R_EnvBump, 0, "Use EnvBump (0/1)");
cIGvar R_GlowMapGvar("R_GlowMap", &V.R_GlowMap, 0, "Use GlowMap (0/1)");
cIGvar R_PShadersGvar("R_PShaders", &V.R_PShaders, 0, "Use pixel shaders (0/1)");
cIGvar R_Shader20Gvar("R_Shader20", &V.R_Shader20, 0, "Use vertex&pixel shaders 2.0 (0/1)");
cIGvar R_PShaderCountGvar("R_PShaderCount", &V.R_PShaderCount, 0, "Count of pixel shader changes (readonly)");
cFGvar R_MipmapBiasGvar("R_MipmapBias", &V.R_MipmapBias, 0, "Mipmapping bias (def. 0.0)");
cIGvar R_AnisotropyGvar("R_Anisotropy", &V.R_Anisotropy, GV_PRG_CFG | GV_COMMAND,
                        "Max. anisotropic texture filter level");
cIGvar R_MaxAnisotropyGvar("R_MaxAnisotropy", &V.R_MaxAnisotropy, 0, "Max. anisotropic texture filter level");
cIGvar R_TexFilterGvar("R_TexFilter", &V.R_TexFilter, 0, "Texture filter (0=point,1=linear,2=anisotropic)");
cIGvar R_MipFilterGvar("R_MipFilter", &V.R_MipFilter, GV_PRG_CFG, "MipMap filter (0=point,1=linear)");
cIGvar R_UseDefTextureGvar("R_UseDefTexture", &V.R_UseDefTexture, 0, "Use default white texture (0/1/2)");
cIGvar R_UseDefMaterialGvar("R_UseDefMaterial", &V.R_UseDefMaterial, 0, "Use default white material (0/1)");
cIGvar R_ShowSphereVisGvar("R_ShowSphereVis", &V.R_ShowSphereVis, 0, "Show sphere visibility tests (0/1/2)");
cIGvar R_MaterialLogGvar("R_MaterialLog", &V.R_MaterialLog, 0, "Log material usage (0/1)");
cIGvar R_CullModeGvar("R_CullMode", &V.R_CullMode, 0, "Triangle culling mode (0=normal, 1=force two-sided)");
cFGvar R_DecalZBiasGvar("R_DecalZBias", &V.R_DecalZBias, 0, "Z-Bias for decals");
cFGvar R_DecalSBiasGvar("R_DecalSBias", &V.R_DecalSBias, 0, "Sloped scaled Z-Bias for decals");
cIGvar R_AlphaFogGvar("R_AlphaFog", &V.R_AlphaFog, 0, "Allow fog with alpha blending (0/1)");
cIGvar R_AlphaZWriteGvar("R_AlphaZWrite", &V.R_AlphaZWrite, 0, "Alpha ref value for transparency with ZWrite");
// Declared before the gvar that takes its address: objects in one source file are constructed in
// order of definition, so the string exists by then.
std::string g_lastDeviceDefault;
cSGvar R_LastDeviceGvar("R_LastDevice", &V.R_LastDevice, &g_lastDeviceDefault, GV_PRG_CFG, "Render Last Device name");
cFGvar R_MultGvar("R_Mult", &V.R_Mult, 0, "Render Multiplier (1..x)");
cFGvar R_GlobalMultGvar("R_GlobalMult", &V.R_GlobalMult, 0, "Global Multiplier (1..x)");
cIGvar FP_ZGvar("FP_Z", &V.FP_Z, 0, "FP Z (0/1)");

D3DADAPTER_IDENTIFIER9 g_adapter;
// Room for the adapter's whole description and driver name and the version.
char g_description[sizeof(D3DADAPTER_IDENTIFIER9::Description) + sizeof(D3DADAPTER_IDENTIFIER9::Driver) + 32] = "";
char g_identity[256] = "";
RenderCoreCaps g_caps;
TextureFilterSettings g_filters;
bool g_restored = false;

// Row i describes g_defaultMaterials[i]. The count 7 is repeated in GetDefaultMaterial and in the
// restore loop, so a new row means changing those too.
const struct {
    const char* name;
    const char* file;
} kDefaultMaterials[7] = {{"Material_RGB_White", "bmp/rgb_white.tga"},     {"Material_RGB_Black", "bmp/rgb_black.tga"},
                          {"Material_RGB_CheckBrd", "bmp/rgb_chkbrd.tga"}, {"Material_RGB_Grey", "bmp/rgb_grey.tga"},
                          {"Material_RGB_Ground", "bmp/rgb_ground.tga"},   {"Material_NormalDXT", "bmp/normaldxt.tga"},
                          {"Material_NoiseVolume", "bmp/noise.volume.tga"}};
CMaterial* g_defaultMaterials[7] = {};

// A function-local static is constructed on first use, which keeps the materials' constructors out
// of the start-up order of global objects.
CMaterial* StaticMaterials() {
    static CMaterial materials[4];
    return materials;
}

void Trace(const char* step) {
    if (GetRenderModuleHooks().trace)
        GetRenderModuleHooks().trace(step);
}

// The step is traced even when its hook is unset, so a trace shows the full order whichever
// modules are installed.
void Call(void (*hook)(), const char* step) {
    Trace(step);
    if (hook)
        hook();
}

} // namespace

// Built on first call, so static objects in other source files can use the settings before this
// file's own globals are constructed.
RenderCoreVars& GetRenderCoreVars() {
    static RenderCoreVars vars;
    return vars;
}

RenderModuleHooks& GetRenderModuleHooks() {
    static RenderModuleHooks hooks;
    return hooks;
}

// Returns a reference to the front end's counter, not a copy: the increment at the end of a
// restore changes the value the front end counts.
uint32_t& GlobalFrameCounter() {
    return RenderFrameCounter();
}

const TextureFilterSettings& GetTextureFilterSettings() {
    return g_filters;
}

const RenderCoreCaps& GetRenderCoreCaps() {
    return g_caps;
}

bool RenderCoreRestored() {
    return g_restored;
}

CMaterial* GetDefaultMaterial(int index) {
    return index >= 0 && index < 7 ? g_defaultMaterials[index] : nullptr;
}

CMaterial* GetStaticMaterial(int index) {
    return index >= 0 && index < 4 ? &StaticMaterials()[index] : nullptr;
}

void InitRenderCoreMatrices() {
    g_IdentityMatrix.SetIdentity();
}

// Also resets the global identity matrix. A null m is allowed and comes back as null.
M4D* InitRenderCoreMatrices(M4D* m) {
    g_IdentityMatrix.SetIdentity();
    if (m)
        m->SetIdentity();
    return m;
}

// Fills a temporary template and hands it to CreateMaterial. Without a name, the texture's file
// name serves as the material's name; wrap selects tiling 3, otherwise 0.
CMaterial* CreateDefaultMaterial(const char* name, const char* file, bool wrap, int option, bool extra) {
    CMaterial templ;
    templ.SetName(name ? name : file);
    CMapaMat* map = templ.SetTexture(MAT_SLOT_DIFFUSE, file);
    if (map)
        map->tiling = wrap ? 3 : 0;
    templ.flags |= 0x8;
    if (extra)
        templ.flags |= 0x200000;
    templ.qualityClass = uint8_t(option);
    return CreateMaterial(&templ, true);
}

void UpdateTextureFilters() {
    uint32_t a = uint32_t(V.R_Anisotropy), m = uint32_t(V.R_MaxAnisotropy);
    // The smaller of the two settings wins, compared as unsigned: with 2 wanted and 16 allowed the
    // level is 2. A negative R_Anisotropy becomes a huge number, so the maximum is used instead.
    uint32_t level = a < m ? a : m;
    g_filters.anisotropy = level;
    // These are Direct3D filter numbers: 1 point, 2 linear, 3 anisotropic. R_TexFilter 2 with
    // level 0 falls back to linear.
    g_filters.filter = (V.R_TexFilter == 2 && level > 0) ? 3 : (V.R_TexFilter != 0 ? 2 : 1);
    g_filters.mipFilter = V.R_MipFilter == 1 ? 2 : 1;
    if (g_pRenderStateCache)
        g_pRenderStateCache->UnbindTextures();
}

// Needs the state cache; without it the function logs and returns before touching anything, and
// RenderCoreRestored keeps its old value. The caps come first because the anisotropy and shader
// steps further down depend on them.
void RenderCore_RestoreDeviceObjects() {
    CRenderStateCache* cache = g_pRenderStateCache;
    if (!cache) {
        DebugPrintf("ERROR : RenderCore_RestoreDeviceObjects without a state cache\n");
        return;
    }
    Trace("caps");
    g_caps.caps = cache->GetDeviceCaps();
    Trace("static materials");
    // Materials 0 and 1 are left as constructed. The blended pair gets the same values at each
    // restore, so repeating this does no harm.
    for (int i = 2; i < 4; ++i) {
        CMaterial* m = GetStaticMaterial(i);
        m->srcBlend = 4;
        m->dstBlend = 5;
        m->depthWrite = 0;
        m->flags = i == 2 ? 0x30000 : 0x20040;
        if (i == 3)
            m->depthFunc = 8;
    }
    Trace("adapter");
    // Cleared first, so when the application is absent, drives another device or has no such
    // adapter, the texts below are built from empty names and zeros rather than from the previous
    // adapter.
    g_adapter = D3DADAPTER_IDENTIFIER9{};
    if (CD3DApplication* app = GetD3DApplication())
        if (app->GetDevice() == cache->GetDevice() && app->AdapterCount() > app->CurrentAdapter())
            g_adapter = app->Adapter(app->CurrentAdapter()).d3dAdapterIdentifier;
    // The version packs four 16-bit parts, highest first: 0x0009000600020001 prints as
    // 9.06.02.0001.
    uint64_t ver = g_adapter.DriverVersion;
    std::snprintf(g_description, sizeof(g_description), "%s [%s]  %d.%02d.%02d.%04d", g_adapter.Description,
                  g_adapter.Driver, int(ver >> 48 & 0xFFFF), int(ver >> 32 & 0xFFFF), int(ver >> 16 & 0xFFFF),
                  int(ver & 0xFFFF));
    std::snprintf(g_identity, sizeof(g_identity), "VendorId: %04X   DeviceId: %04X   SubSysId: %04X   Revision: %d",
                  g_adapter.VendorId, g_adapter.DeviceId, g_adapter.SubSysId, int(g_adapter.Revision));
    Trace("viewport");
    cache->CaptureMainSurfaces();
    D3DVIEWPORT9 vp;
    if (cache->GetDevice())
        cache->GetDevice()->GetViewport(&vp);
    FrameViewport = RenderViewport{vp.X, vp.Y, vp.Width, vp.Height, vp.MinZ, vp.MaxZ};
    cache->SetViewport(vp);
    InitRenderCoreMatrices();
    // Texture capability bits of the device (not reported by our layer: all clear).
    g_caps.repeatNotScaled = false;
    g_caps.pow2Required = false;
    g_caps.nonPow2Conditional = false;
    Trace("anisotropy");
    int maxAniso = int(g_caps.caps.MaxAnisotropy);
    // The maximum is lowered first, then the chosen level against it. On a device allowing 16, the
    // default 64 becomes 16 and the default level 2 stays. The settings themselves are
    // overwritten, so a later restore on a stronger device does not raise them again.
    if (V.R_MaxAnisotropy > maxAniso)
        V.R_MaxAnisotropy = maxAniso;
    if (V.R_Anisotropy > V.R_MaxAnisotropy)
        V.R_Anisotropy = V.R_MaxAnisotropy;
    RenderModuleHooks& h = GetRenderModuleHooks();
    Call(h.updateGammaRamp, "gamma ramp");
    Trace("shader versions");
    // Direct3D pixel shader versions are 0xFFFF, major, minor, so a plain unsigned compare orders
    // them; this one means below 1.1. The switches are only turned off here, not back on.
    if (g_caps.caps.PixelShaderVersion < 0xFFFF0101u) {
        V.R_PShaders = 0;
        V.R_EnvBump = 0;
        V.R_EnvMap = 0;
    }
    // Both stages must reach 2.0; vertex shader versions carry 0xFFFE in the high half. The hook
    // passes the change on to the switch kept outside the core.
    if (g_caps.caps.PixelShaderVersion < 0xFFFF0200u || g_caps.caps.VertexShaderVersion < 0xFFFE0200u) {
        V.R_Shader20 = 0;
        if (h.clearShader20Switch)
            h.clearShader20Switch();
    }
    Trace("fixed programs");
    InitFixedPrograms();
    Call(h.restoreVideoLock, "video lock");
    Call(h.restoreShaderTables, "shader tables");
    Call(h.resetDeviceFlag, "device flag");
    Trace("vertex batches");
    CreateSharedVertexBuffers();
    Trace("2D shaders");
    CreateGrafico2DShaders();
    Call(h.restoreParticles, "particles");
    Call(h.restoreStencilCheck, "stencil check");
    Call(h.restoreLightQueries, "light queries");
    Trace("render frame");
    // A frame may still exist from before, since ResetDeviceState keeps it when
    // DeviceKeepsObjects() is true; RenderFrame_Init runs in both cases.
    if (!g_pRenderFrame)
        new CRenderFrame;
    RenderFrame_Init();
    ModelFXDeviceStartUp();
    Trace("occlusion slots");
    InitOcclusionQueries();
    Trace("default materials");
    for (int i = 0; i < 7; ++i)
        g_defaultMaterials[i] =
            CreateDefaultMaterial(kDefaultMaterials[i].name, kDefaultMaterials[i].file, true, 1, true);
    Call(h.startVideoDecoding, "start video decoding");
    // Comes after the anisotropy limits above, so the filters are derived from values the device
    // supports.
    UpdateTextureFilters();
    V.R_LastDevice = g_description;
    g_restored = true;
    // Moves past the current number so that per-frame stamps taken before the restore no longer
    // match. A counter still at 0, before the first frame, is left alone.
    if (GlobalFrameCounter() != 0)
        ++GlobalFrameCounter();
}

// Cleared at the start, so code asking RenderCoreRestored during the teardown already gets false.
void ResetDeviceState() {
    RenderModuleHooks& h = GetRenderModuleHooks();
    g_restored = false;
    Trace("unbind");
    if (CRenderStateCache* cache = g_pRenderStateCache) {
        if (IDirect3DDevice9* device = cache->GetDevice()) {
            // A Direct3D device holds references to its bound textures and shaders; unbinding them
            // first lets the releases below really free the objects.
            for (uint32_t s = 0; s < 16; ++s)
                device->SetTexture(s, nullptr);
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        UnbindStreams();
    }
    Call(h.stopVideoDecoding, "stop video decoding");
    Trace("fixed programs");
    FreeFixedPrograms();
    Call(h.invalidateShaderDeviceData, "shader device data");
    Call(h.invalidateVideoLock, "video lock");
    Call(h.invalidateShaderTables, "shader tables");
    Call(h.invalidateDeviceStep, "device step");
    Trace("2D shaders");
    FreeGrafico2DShaders();
    Trace("vertex batches");
    ReleaseSharedVertexBuffers();
    Call(h.invalidateParticles, "particles");
    Call(h.invalidateStencilCheck, "stencil check");
    Call(h.invalidateLightQueries, "light queries");
    Trace("render frame");
    RenderFrame_CleanUp();
    if (!DeviceKeepsObjects())
        delete g_pRenderFrame;
    Trace("occlusion slots");
    ReleaseOcclusionQueries();
    // The last invalidation is the program's end: the batch queue's entries go
    // with it (the next use makes them again).
    FreeMeshQueue();
    Call(h.releaseGammaRamp, "gamma ramp");
    Trace("default materials");
    // The pointers are nulled as well, so GetDefaultMaterial returns null until the next restore
    // instead of a deleted material.
    for (CMaterial*& m : g_defaultMaterials) {
        if (m)
            GetGlobalMaterialList().Delete(m);
        m = nullptr;
    }
    GetGlobalMaterialList().ReleaseUnused(1);
    Call(h.forgetCrossFadeTarget, "cross fade");
    // Done last, after the steps above that may still go through the cache.
    if (g_pRenderStateCache)
        g_pRenderStateCache->Reset(true);
}

void RenderCore_BeginFrame() {
    RenderModuleHooks& h = GetRenderModuleHooks();
    // Called directly rather than through Call, so the per-frame update does not show up in the
    // restore trace.
    if (h.updateGammaRamp)
        h.updateGammaRamp();
    bool menuScene = h.menuSceneShowing && h.menuSceneShowing();
    // The global factor is left out while the menu scene shows: with R_Mult 0.666 and R_GlobalMult
    // 1.5 the game gets 0.999 and the menu 0.666.
    RenderMultiplier = menuScene ? V.R_Mult : V.R_Mult * V.R_GlobalMult;
    // Needed each frame, because ResetFrameDrawState leaves the current viewport at zero size and
    // flushes do nothing in that state.
    CurrentViewport = FrameViewport;
    if (g_pRenderStateCache) {
        D3DVIEWPORT9 vp;
        vp.X = CurrentViewport.x;
        vp.Y = CurrentViewport.y;
        vp.Width = CurrentViewport.width;
        vp.Height = CurrentViewport.height;
        vp.MinZ = CurrentViewport.minZ;
        vp.MaxZ = CurrentViewport.maxZ;
        g_pRenderStateCache->SetViewport(vp);
    }
    // Recomputed per frame so that changed filter settings take effect without a device restore.
    UpdateTextureFilters();
    V.R_PShaderCount = 0;
    BeginMeshDrawFrame();
}

void RenderCoreEmptyHook() {}

// Draws the mesh queue first, then transparent list 0, then closes the pass. With a zero-width
// viewport it returns at once and the queues stay as they are.
void FlushQueuedDraws() {
    if (CurrentViewport.width == 0)
        return;
    RenderModuleHooks& h = GetRenderModuleHooks();
    FlushMeshQueue();
    if (h.flushTransparentNodes)
        h.flushTransparentNodes(0);
    if (h.closeQueuePass)
        h.closeQueuePass();
}

// Flushes before dropping the forced material, the cached material state and the streams, so draws
// already queued still run under the state they were queued with.
void ResetDrawState() {
    FlushQueuedDraws();
    ForcedMaterial = nullptr;
    if (GetRenderModuleHooks().clearForcedMaterial)
        GetRenderModuleHooks().clearForcedMaterial();
    RenderPipelineMatCache().valid = false;
    UnbindStreams();
}

// The flush must precede the zeroed viewport, since FlushQueuedDraws returns early at width 0.
void ResetFrameDrawState() {
    FlushQueuedDraws();
    ApplyMaterial(GetStaticMaterial(0));
    CurrentViewport = RenderViewport{0, 0, 0, 0, 0, 0};
}

// The rectangle argument is ignored. Queued draws are flushed first so they land before the clear,
// and this happens even with the no-clear option, which then reports success. Without a state
// cache the result is false.
bool ClearViewport(const void*, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    FlushQueuedDraws();
    if (GetRenderModuleHooks().noClear && GetRenderModuleHooks().noClear())
        return true;
    return g_pRenderStateCache && g_pRenderStateCache->Clear(flags, colour, z, stencil);
}

// A null rect means the whole viewport. Edges are rounded to the nearest pixel: in a 1280x720
// viewport at the origin, {0.25, 0, 0.75, 0.5} gives left 320, top 0, right 960, bottom 360. An
// empty or inverted result returns false and a zero-size rectangle at left, top.
bool ComputeViewportRect(PixelRect* out, const RenderViewport& vp, const NormRect* rect) {
    NormRect r = rect ? *rect : NormRect{0, 0, 1, 1};
    auto px = [](float v) { return int(v + 0.5f); };
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    int w = int(vp.width), h = int(vp.height);
    int left = clamp(px(float(vp.x) + r.x0 * float(w)), w);
    int top = clamp(px(float(vp.y) + r.y0 * float(h)), h);
    int right = clamp(px(float(vp.x) + r.x1 * float(w)), w);
    int bottom = clamp(px(float(vp.y) + r.y1 * float(h)), h);
    if (left < right && top < bottom) {
        *out = PixelRect{left, top, right, bottom};
        return true;
    }
    *out = PixelRect{left, top, left, top};
    return false;
}

// Narrows the device viewport to a part of CurrentViewport, which itself stays unchanged, so
// successive rectangles do not nest. A null rect puts back the full viewport and the unadjusted
// projection.
bool SetViewportRect(const NormRect* rect, bool adjustProjection) {
    // Queued draws belong to the old viewport, so they go out before it changes.
    FlushQueuedDraws();
    CRenderStateCache* cache = g_pRenderStateCache;
    if (!cache)
        return false;
    M4D projection = CameraMatricesSet() ? GetProjectionMatrix() : cache->Transform(RT_PROJECTION);
    D3DVIEWPORT9 vp;
    vp.MinZ = CurrentViewport.minZ;
    vp.MaxZ = CurrentViewport.maxZ;
    if (!rect) {
        cache->SetTransform(RT_PROJECTION, projection);
        vp.X = CurrentViewport.x;
        vp.Y = CurrentViewport.y;
        vp.Width = CurrentViewport.width;
        vp.Height = CurrentViewport.height;
        cache->SetViewport(vp);
        return true;
    }
    PixelRect r;
    ComputeViewportRect(&r, CurrentViewport, rect);
    vp.X = uint32_t(r.left);
    vp.Y = uint32_t(r.top);
    vp.Width = uint32_t(r.right - r.left);
    vp.Height = uint32_t(r.bottom - r.top);
    cache->SetViewport(vp);
    if (adjustProjection && CurrentViewport.width && CurrentViewport.height) {
        float W = float(CurrentViewport.width), H = float(CurrentViewport.height);
        // Edges as offsets from the viewport's centre, -0.5 to 0.5, with the vertical pair negated
        // because pixel rows count downwards.
        float u = float(r.right) / W - 0.5f, v = float(r.left) / W - 0.5f;
        float s = -(float(r.top) / H - 0.5f), t = -(float(r.bottom) / H - 0.5f);
        M4D p = projection;
        // Scales the projection so the sub-rectangle shows its own part of the full picture. For
        // the left half u is 0 and v is -0.5: m[0] doubles and m[8] becomes 1. The full rectangle
        // divides by 1 and gives offsets of 0. An empty rectangle skips this, avoiding a division
        // by zero.
        if (u != v && s != t) {
            p.m[0] /= (u - v);
            p.m[5] /= (s - t);
            p.m[8] = (v + u) / (v - u);
            p.m[9] = (s + t) / (t - s);
        }
        cache->SetTransform(RT_PROJECTION, p);
    }
    return true;
}

// Reports the current viewport, not the frame's, so it is 0 after ResetFrameDrawState.
uint32_t GetViewportWidth() {
    return CurrentViewport.width;
}
uint32_t GetViewportHeight() {
    return CurrentViewport.height;
}
void GetViewportSize(uint32_t* width, uint32_t* height) {
    if (width)
        *width = CurrentViewport.width;
    if (height)
        *height = CurrentViewport.height;
}

// Takes a D3DFORMAT number. Unlisted formats give 0, the same answer as having no depth buffer.
int DepthBitsOfFormat(uint32_t f) {
    switch (f) {
    case 70:
    case 80:
        return 16;
    case 71:
        return 32;
    case 73:
        return 15;
    case 75:
    case 77:
    case 79:
        return 24;
    default:
        return 0;
    }
}

int DepthStencilBitsOfFormat(uint32_t f) {
    // Format 75 has 8 stencil bits beside its 24 depth bits, 79 has 4 and 73 has 1; the others
    // count as having none.
    return f == 73 ? 1 : f == 75 ? 8 : f == 79 ? 4 : 0;
}

namespace {
// Asks the device at each call. No device, a failed query or no automatic depth buffer gives 0,
// which both bit tables turn into 0 bits.
uint32_t DepthFormat() {
    D3DPRESENT_PARAMETERS pp;
    if (g_pRenderStateCache && g_pRenderStateCache->GetDevice() &&
        SUCCEEDED(g_pRenderStateCache->GetDevice()->GetPresentParameters(&pp)) && pp.EnableAutoDepthStencil)
        return pp.AutoDepthStencilFormat;
    return 0;
}
} // namespace

int GetDepthBits() {
    return DepthBitsOfFormat(DepthFormat());
}
int GetDepthStencilBits() {
    return DepthStencilBitsOfFormat(DepthFormat());
}

const char* GetDeviceDescription() {
    return g_description;
}
const char* GetDeviceIdentity() {
    return g_identity;
}

// Uses the two low bytes, so 0xFFFE0300 becomes "3.0". The buffer is shared: a second call
// overwrites the first result, so copy it before formatting another version.
const char* FormatShaderVersion(uint32_t v) {
    static char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d.%d", int(v >> 8 & 0xFF), int(v & 0xFF));
    return buffer;
}


