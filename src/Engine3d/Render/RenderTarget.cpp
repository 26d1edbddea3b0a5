// Render targets over the device's render-target textures. Resolving copies
// the target's own surface (when it has one) into its texture; textures made
// as render targets are drawn into directly, so most resolves only mark the
// picture finished. Memory is counted only for textures the target made.
#include "Engine3d/Render/RenderTarget.h"

#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Creates colour textures and depth surfaces, binds them to the device for drawing and tracks
// which target is in use. Create fills a target, Activate binds it with up to three others, and
// Resolve or Deactivate ends the drawing. The two globals here are plain, non-owning pointers
// shared by these methods and cleared by the destructor. Create also queues each texture it makes
// for PreLoadNextRenderTarget, which takes one per call, and Release undoes both the queueing and
// the memory count.
CRenderTarget* g_pCurrentRenderTarget = nullptr;
CRenderTarget* g_pLastRenderTarget = nullptr;

namespace {

struct FormatRow {
    const char* name;
    D3DFORMAT d3d;
};
// Indexed directly by RenderTargetFormat, so the rows must stay in the enum's order, as must the
// byte table in GetFormatBytes.
const FormatRow kFormats[RTF_COUNT] = {
    {"NULL", D3DFMT_UNKNOWN},           {"ARGB_8", D3DFMT_A8R8G8B8}, {"ARGB_16F", D3DFMT_A16B16G16R16F},
    {"ARGB_32F", D3DFMT_A32B32G32R32F}, {"R_32F", D3DFMT_R32F},      {"D24S8", D3DFMT_D24S8}};

// The cache's log: formatted and discarded.
void StateLog(const char*, ...) {}

// Prefers the state cache's device and falls back to ShaderDevice() while no cache exists. The
// result can be null, so callers test it.
IDirect3DDevice9* Device() {
    return g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : ShaderDevice();
}

// Targets whose texture was made and not yet preloaded, oldest first.
std::vector<CRenderTarget*> g_awaitingPreLoad;

} // namespace

// Takes a D3DFORMAT value, not an RTF_ index. The result is a float because DXT1 stores 4 bits per
// pixel, half a byte. Unlisted formats count as 1.
float GetFormatBytesPerPixel(uint32_t f) {
    switch (f) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_R32F:
        return 4;
    case D3DFMT_A16B16G16R16F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    case D3DFMT_DXT1:
        return 0.5f;
    default:
        return 1;
    }
}

// Clearing the globals after the release keeps later code from following a pointer to a destroyed
// target.
CRenderTarget::~CRenderTarget() {
    Release();
    if (g_pCurrentRenderTarget == this)
        g_pCurrentRenderTarget = nullptr;
    if (g_pLastRenderTarget == this)
        g_pLastRenderTarget = nullptr;
}

const char* CRenderTarget::GetFormatName() const {
    return m_format >= 0 && m_format < RTF_COUNT ? kFormats[m_format].name : "NULL";
}

uint32_t CRenderTarget::GetFormatBytes() const {
    static const uint32_t bytes[RTF_COUNT] = {0, 4, 8, 16, 4, 4};
    return m_format >= 0 && m_format < RTF_COUNT ? bytes[m_format] : 0;
}

// An ARGB_8 target of 640 x 480 gives "(ARGB_8) (640x480) (32 bpp) (1200 Kb)". The size is
// multiplied in 64 bits because 16384 x 16384 x 16 bytes is already 2^32, which would wrap to 0 in
// 32.
void CRenderTarget::GetInfoText(char* buffer, int length) const {
    uint32_t b = GetFormatBytes();
    std::snprintf(buffer, size_t(length), "(%s) (%ux%u) (%u bpp) (%u Kb)", GetFormatName(), m_width, m_height, b * 8,
                  uint32_t(uint64_t(m_width) * m_height * b / 1024));
}

bool CRenderTarget::Create(int format, uint32_t width, uint32_t height, bool useDepthBuffer, CRenderTarget* depthTarget,
                           int, int sampleKind, CRenderTarget* splitFrom, int userValue) {
    RenderMovieStep(false);
    if (format < 0 || format >= RTF_COUNT) {
        DebugPrintf("ERROR : [RT] unknown format %d\n", format);
        return false;
    }
    // The description is stored before any device call, so after a failed creation the target
    // still reports the requested size and format.
    m_width = width;
    m_height = height;
    m_format = format;
    m_useDepthBuffer = useDepthBuffer;
    m_depthTarget = depthTarget;
    m_userValue = userValue;
    char info[128];
    GetInfoText(info, sizeof(info));
    DebugPrintf("[RT] %s%s%s%s\n", info, useDepthBuffer ? " UseDepthBuffer" : "", splitFrom ? " SplitFrom" : "",
                sampleKind == 2   ? "MSAA_4X"
                : sampleKind == 1 ? "MSAA_2X"
                                  : "");
    // Sample kinds 0, 1 and 2 become the pairs (1, 1), (2, 1) and (2, 2).
    m_sampleKindA = 1 + (sampleKind >= 1);
    m_sampleKindB = 1 + (sampleKind >= 2);
    RenderMovieStep(false);
    IDirect3DDevice9* device = Device();
    if (!device)
        return false;
    // A depth target gets a surface and no texture, and returns before the memory count and the
    // preload queue.
    if (format == RTF_D24S8)
        return SUCCEEDED(device->CreateDepthStencilSurface(width, height, D3DFMT_D24S8, true, &m_surface)) && m_surface;
    // Sharing takes its own reference, so either target may be released first. The bytes stay
    // counted by the target that made the texture, and a source without a texture still gives
    // true.
    if (splitFrom) {
        m_texture = splitFrom->m_texture;
        if (m_texture)
            m_texture->AddRef();
        return true;
    }
    RenderMovieStep(false);
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, kFormats[format].d3d, D3DPOOL_DEFAULT,
                                     &m_texture)) ||
        !m_texture) {
        m_texture = nullptr;
        return false;
    }
    // The amount is remembered so that Release subtracts exactly what was added here. 640 x 480 in
    // ARGB_16F counts 8 x 640 x 480 = 2457600 bytes.
    m_countedBytes = GetFormatBytesPerPixel(kFormats[format].d3d) * float(width) * float(height);
    VideoRamUsed() += m_countedBytes;
    // The search keeps a target in the queue at most once.
    if (std::find(g_awaitingPreLoad.begin(), g_awaitingPreLoad.end(), this) == g_awaitingPreLoad.end())
        g_awaitingPreLoad.push_back(this);
    return true;
}

void CRenderTarget::Release() {
    // The queue holds raw pointers, so a target must leave it before it can be destroyed.
    g_awaitingPreLoad.erase(std::remove(g_awaitingPreLoad.begin(), g_awaitingPreLoad.end(), this),
                            g_awaitingPreLoad.end());
    VideoRamUsed() -= m_countedBytes;
    // Zeroing the count and the pointers makes a second call harmless: nothing is subtracted or
    // released twice.
    m_countedBytes = 0;
    if (m_texture)
        m_texture->Release();
    if (m_surface)
        m_surface->Release();
    m_texture = nullptr;
    m_surface = nullptr;
}

// Only this target is marked unresolved and becomes current; t1 to t3 are just bound to slots 1 to
// 3. Without a device the binding loop is skipped, but the viewport and the globals are still set.
void CRenderTarget::Activate(bool attachMainDepth, CRenderTarget* t1, CRenderTarget* t2, CRenderTarget* t3) {
    m_resolved = false;
    DropClearBeforeNextDraw();
    IDirect3DDevice9* device = Device();
    CRenderTarget* targets[4] = {this, t1, t2, t3};
    for (int i = 0; i < 4 && device; ++i) {
        CRenderTarget* t = targets[i];
        if (!t) {
            // Empty slots are unbound explicitly, otherwise a target from an earlier activation
            // would go on receiving output.
            device->SetRenderTarget(uint32_t(i), nullptr);
            continue;
        }
        char info[128];
        t->GetInfoText(info, sizeof(info));
        StateLog("Activate(%d) %s  attachm=%X  force=%d", i, info, m_depthTarget, attachMainDepth);
        IDirect3DSurface9* surface = t->m_surface;
        bool temporary = false;
        // GetSurfaceLevel adds a reference, which is dropped at the end of the pass. The device
        // holds its own reference to a bound surface.
        if (!surface && t->m_texture && SUCCEEDED(t->m_texture->GetSurfaceLevel(0, &surface)))
            temporary = true;
        if (t->m_format != RTF_D24S8)
            device->SetRenderTarget(uint32_t(i), surface);
        // Slot 0 alone decides the depth attachment. The main depth surface wins over the target's
        // own depth target, and with neither, null is set and drawing has no depth buffer.
        if (i == 0) {
            IDirect3DSurface9* depth = nullptr;
            if (t->m_useDepthBuffer || attachMainDepth)
                depth = g_pRenderStateCache ? g_pRenderStateCache->GetMainDepthSurface() : nullptr;
            else if (t->m_depthTarget)
                depth = t->m_depthTarget->m_surface;
            device->SetDepthStencilSurface(depth);
        }
        if (temporary && surface)
            surface->Release();
    }
    // This follows the binding because Direct3D 9 resets the viewport and scissor rectangle when
    // render target 0 changes. The size is this target's, whatever the sizes of t1 to t3.
    if (g_pRenderStateCache) {
        D3DVIEWPORT9 vp;
        vp.X = 0;
        vp.Y = 0;
        vp.Width = m_width;
        vp.Height = m_height;
        vp.MinZ = 0;
        vp.MaxZ = 1;
        g_pRenderStateCache->SetViewport(vp);
        D3DRECT r = {0, 0, int32_t(m_width), int32_t(m_height)};
        g_pRenderStateCache->SetScissorRect(r);
    }
    g_pCurrentRenderTarget = g_pLastRenderTarget = this;
}

// Does the same bookkeeping as Resolve without copying anything. The device bindings stay as they
// are.
bool CRenderTarget::Deactivate() {
    m_resolved = true;
    g_pCurrentRenderTarget = nullptr;
    return true;
}

void CRenderTarget::Resolve(bool clearTarget, bool clearDepth, int, CRenderTarget* t1, CRenderTarget* t2,
                            CRenderTarget* t3) {
    IDirect3DDevice9* device = Device();
    CRenderTarget* targets[4] = {this, t1, t2, t3};
    // Goes from the last slot to the first, so this target is copied last. The resolved flag
    // changes for this target only.
    for (int i = 3; i >= 0; --i) {
        CRenderTarget* t = targets[i];
        if (!t)
            continue;
        char info[128];
        t->GetInfoText(info, sizeof(info));
        StateLog("Resolve(%d) %s  attachm=%X  cleartgt=%d  cleardph=%d", i, info, m_depthTarget, clearTarget,
                 clearDepth);
        if (t->m_surface && t->m_texture && device) {
            IDirect3DSurface9* level = nullptr;
            if (SUCCEEDED(t->m_texture->GetSurfaceLevel(0, &level)) && level) {
                device->StretchRect(t->m_surface, nullptr, level, nullptr, D3DTEXF_NONE);
                level->Release();
            }
        }
    }
    m_resolved = true;
    g_pCurrentRenderTarget = nullptr;
}

// Bypasses the bookkeeping: g_pCurrentRenderTarget, the depth surface and the cached viewport are
// left alone. A bad index returns before anything is touched.
void SetDeviceRenderTarget(int index, IDirect3DSurface9* surface) {
    IDirect3DDevice9* device = Device();
    if (index < 0 || index > 3) {
        DebugPrintf("WARNING : SetDeviceRenderTarget: index %d out of range\n", index);
        return;
    }
    DropClearBeforeNextDraw();
    if (device)
        device->SetRenderTarget(uint32_t(index), surface);
}

// The target leaves the queue before its texture is loaded, so repeated calls are sure to reach
// false. True means an entry was taken, even if it had no texture.
bool PreLoadNextRenderTarget() {
    if (g_awaitingPreLoad.empty())
        return false;
    CRenderTarget* target = g_awaitingPreLoad.front();
    g_awaitingPreLoad.erase(g_awaitingPreLoad.begin());
    if (IDirect3DTexture9* texture = target->GetTexture())
        texture->PreLoad();
    return true;
}
