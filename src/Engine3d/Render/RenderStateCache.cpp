// The device-state cache and the draw calls.
//
// Values are compared at the engine level first (one comparison per call)
// and then per device state; "unset" is all bits set, so a fresh or
// invalidated slot never matches. Out-of-range stages and transform indices
// are refused with a log line rather than written past the tables.
#include "Engine3d/Render/RenderStateCache.h"

#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <chrono>
#include <cstring>
#include <thread>

// The draw calls reach their device through this pointer and return early while it is null.
// Constructing a cache does not set it; the destructor clears it when it points at the object
// being destroyed.
CRenderStateCache* g_pRenderStateCache = nullptr;

bool& RenderStateCacheDeviceReady() {
    static bool ready = true;
    return ready;
}

RenderStatsCounters& RenderStats() {
    static RenderStatsCounters stats;
    return stats;
}

RenderStateVars& GetRenderStateVars() {
    static RenderStateVars vars;
    return vars;
}

namespace {

// The value lives in a function-local static, so it is built on first use and exists when this
// variable's constructor takes its address, whatever order the static objects start in.
cIGvar R_EventTimeGvar("R_EventTime", &GetRenderStateVars().R_EventTime, 0, "Measure Render Event Time");

// While null, BindVertexLayout falls back to the FVF code.
VertexDeclarationLookup g_declarationLookup = nullptr;

// The cache's own log: formatted and discarded.
void CacheLog(const char*, ...) {}

// Direct3D 9 takes float render states as the raw 32 bits in an integer argument. A cast would
// convert the number instead: 1.0f must arrive as 0x3F800000, not as 1. memcpy avoids the aliasing
// problem of a pointer cast.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

constexpr uint32_t kClipPlaneEnable = 152;
constexpr uint32_t kClipping = 136;
constexpr uint32_t kLighting = 137;
constexpr uint32_t kMultisampleAntialias = 161;
// One state per render target. The numbers for targets 1 to 3 do not follow on from target 0's,
// hence a table instead of an addition.
constexpr uint32_t kColorWrite[4] = {168, 190, 191, 192};

bool DrawingOn() {
    return GetRenderVars().R_DrawFrame != 0;
}

IDirect3DDevice9* CacheDevice() {
    return g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : nullptr;
}

} // namespace

// The engine counts from 0 and D3DBLEND from 1, in the same order. Engine 1 becomes 2
// (D3DBLEND_ONE) and engine 4 becomes 5 (D3DBLEND_SRCALPHA). Anything above 10 gives 0, which is
// no D3DBLEND value.
uint32_t BlendFactorToDevice(uint32_t engine) {
    return engine <= 10 ? engine + 1 : 0;
}

// Engine order differs from the device's, so the table carries the mapping. 0 and values of 5 or
// more both give 0, which names no stencil operation.
uint32_t StencilOpToDevice(uint32_t engine) {
    static const uint32_t table[5] = {0, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR};
    return engine < 5 ? table[engine] : 0;
}

uint32_t AddressModeToDevice(uint32_t engine) {
    static const uint32_t table[5] = {0, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER, D3DTADDRESS_MIRROR};
    return engine < 5 ? table[engine] : 0;
}

// Engine values 0 to 3 already equal D3DTEXF_NONE, POINT, LINEAR and ANISOTROPIC, so they only
// need a range check; larger values become NONE.
uint32_t FilterToDevice(uint32_t engine) {
    return engine <= 3 ? engine : 0;
}

// The draw calls treat a result of 0 as a refusal, so an unknown kind never reaches the device.
D3DPRIMITIVETYPE PrimitiveKindToDevice(uint32_t kind) {
    static const D3DPRIMITIVETYPE table[5] = {D3DPRIMITIVETYPE(0), D3DPT_LINELIST, D3DPT_TRIANGLELIST,
                                              D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
    return kind < 5 ? table[kind] : D3DPRIMITIVETYPE(0);
}

// The tables start as all bits set and m_valid stays false, so setters write through until the
// first Reset has put the device into a known state.
CRenderStateCache::CRenderStateCache(IDirect3DDevice9* device) : m_device(device) {
    for (M4D& m : m_matrices)
        m.SetIdentity();
    // Null cannot mark an unknown slot, because null is a real binding (no texture). The all-ones
    // pointer is a marker to compare with and must not be dereferenced.
    for (auto& t : m_textures)
        t = reinterpret_cast<IDirect3DTexture9*>(~uintptr_t(0));
    std::memset(m_address, 0xFF, sizeof(m_address));
    std::memset(m_filter, 0xFF, sizeof(m_filter));
    std::memset(m_states, 0xFF, sizeof(m_states));
    std::memset(m_engine, 0xFF, sizeof(m_engine));
    CaptureMainSurfaces();
}

CRenderStateCache::~CRenderStateCache() {
    if (g_pRenderStateCache == this)
        g_pRenderStateCache = nullptr;
}

// Both pointers are cleared first, so a failed query leaves null and not a surface from an earlier
// capture.
void CRenderStateCache::CaptureMainSurfaces() {
    m_backBuffer = m_mainDepth = nullptr;
    if (!m_device)
        return;
    IDirect3DSurface9* s = nullptr;
    if (SUCCEEDED(m_device->GetRenderTarget(0, &s)) && s) {
        m_backBuffer = s;
        // GetRenderTarget adds a reference. It is given back at once, which leaves the cache with
        // a plain pointer that does not keep the surface alive; capture again after the device's
        // surfaces are recreated.
        s->Release();
    }
    s = nullptr;
    if (SUCCEEDED(m_device->GetDepthStencilSurface(&s)) && s) {
        m_mainDepth = s;
        s->Release();
    }
}

// Engine-level comparison. It also stores the key, so a caller that gets false must go on to write
// the state, or the cache would claim a value the device was not given.
bool CRenderStateCache::Same(int ev, uint32_t key) {
    if (m_valid && m_engine[ev] == key)
        return true;
    m_engine[ev] = key;
    return false;
}

// Device-level comparison, reached when the engine-level one did not stop the call. The state
// number is cut to 8 bits to stay inside the 256-entry table. The value is recorded even without a
// device.
void CRenderStateCache::WriteState(uint32_t state, uint32_t value) {
    state &= 0xFF;
    if (m_valid && m_states[state] == value)
        return;
    m_states[state] = value;
    if (m_device)
        m_device->SetRenderState(D3DRENDERSTATETYPE(state), value);
}

// Goes straight to the device-level comparison and leaves the engine-level keys as they are.
void CRenderStateCache::SetRenderState(uint32_t state, uint32_t value) {
    WriteState(state, value);
}

void CRenderStateCache::SetBool(int ev, uint32_t state, bool on) {
    uint32_t v = on ? 1 : 0;
    if (Same(ev, v))
        return;
    WriteState(state, v);
}

void CRenderStateCache::SetWireframe(bool on) {
    if (Same(EV_WIREFRAME, on ? 1 : 0))
        return;
    WriteState(D3DRS_FILLMODE, on ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void CRenderStateCache::SetZEnable(bool on) {
    SetBool(EV_ZENABLE, D3DRS_ZENABLE, on);
}
void CRenderStateCache::SetZWriteEnable(bool on) {
    SetBool(EV_ZWRITE, D3DRS_ZWRITEENABLE, on);
}
void CRenderStateCache::SetStencilEnable(bool on) {
    SetBool(EV_STENCIL, D3DRS_STENCILENABLE, on);
}
void CRenderStateCache::SetAlphaTestEnable(bool on) {
    SetBool(EV_ALPHATEST, D3DRS_ALPHATESTENABLE, on);
}
void CRenderStateCache::SetAlphaBlendEnable(bool on) {
    SetBool(EV_ALPHABLEND, D3DRS_ALPHABLENDENABLE, on);
}
void CRenderStateCache::SetClipping(bool on) {
    SetBool(EV_CLIPPING, kClipping, on);
}

void CRenderStateCache::SetZFunc(uint32_t compare) {
    if (Same(EV_ZFUNC, compare))
        return;
    WriteState(D3DRS_ZFUNC, compare);
}

// Mode 2 culls clockwise faces, 3 counterclockwise ones, and other values cull nothing. The key is
// the untranslated mode, so going from 0 to 1 passes the first comparison, but both mean
// D3DCULL_NONE and WriteState then drops the repeat.
void CRenderStateCache::SetCullMode(uint32_t mode) {
    if (Same(EV_CULL, mode))
        return;
    WriteState(D3DRS_CULLMODE, mode == 2 ? D3DCULL_CW : mode == 3 ? D3DCULL_CCW : D3DCULL_NONE);
}

// Has no engine key; repeats are caught per device state alone.
void CRenderStateCache::SetShadeMode(uint32_t mode) {
    WriteState(D3DRS_SHADEMODE, mode);
}

void CRenderStateCache::SetStencilWriteMask(uint32_t mask) {
    if (Same(EV_STENCILWRITEMASK, mask & 0xFF))
        return;
    WriteState(D3DRS_STENCILWRITEMASK, mask & 0xFF);
}

void CRenderStateCache::SetStencilFunc(uint32_t compare, uint32_t reference, uint32_t mask) {
    // Three bytes in one key, so one comparison covers all three states. Compare 8, reference 1
    // and mask 0xFF pack to 0x00FF0108. The top byte stays 0, so the key cannot equal the all-ones
    // unset value.
    uint32_t key = (compare & 0xFF) | (reference & 0xFF) << 8 | (mask & 0xFF) << 16;
    if (Same(EV_STENCILFUNC, key))
        return;
    WriteState(D3DRS_STENCILFUNC, compare & 0xFF);
    WriteState(D3DRS_STENCILREF, reference & 0xFF);
    WriteState(D3DRS_STENCILMASK, mask & 0xFF);
}

void CRenderStateCache::SetStencilOps(uint32_t fail, uint32_t depthFail, uint32_t pass) {
    // Packed like the stencil function key, but from engine values before translation: fail 1,
    // depth fail 1 and pass 2 give 0x00020101 and write KEEP, KEEP and REPLACE.
    uint32_t key = (fail & 0xFF) | (depthFail & 0xFF) << 8 | (pass & 0xFF) << 16;
    if (Same(EV_STENCILOPS, key))
        return;
    WriteState(D3DRS_STENCILFAIL, StencilOpToDevice(fail & 0xFF));
    WriteState(D3DRS_STENCILZFAIL, StencilOpToDevice(depthFail & 0xFF));
    WriteState(D3DRS_STENCILPASS, StencilOpToDevice(pass & 0xFF));
}

void CRenderStateCache::SetAlphaTest(uint32_t compare, int reference) {
    // The pair needs two full-width keys, with EV_SPARE holding the reference. Both are compared
    // before either is stored, and both are stored before the early return, so they stay in step.
    bool same = m_valid && m_engine[EV_ALPHAFUNC] == compare && m_engine[EV_SPARE] == uint32_t(reference);
    m_engine[EV_ALPHAFUNC] = compare;
    m_engine[EV_SPARE] = uint32_t(reference);
    if (same)
        return;
    WriteState(D3DRS_ALPHAFUNC, compare);
    // Clamped to 0..255: -5 writes 0, 128 writes 128 and 300 writes 255. The key keeps the
    // unclamped reference.
    WriteState(D3DRS_ALPHAREF, reference < 1 ? 0u : reference > 254 ? 255u : uint32_t(reference));
}

void CRenderStateCache::SetBlendFunc(uint32_t source, uint32_t destination, uint32_t sourceAlpha,
                                     uint32_t destinationAlpha) {
    // Four keys are compared as one group and then all stored. They hold the raw arguments,
    // including the "same as colour" default, so a repeated two-argument call matches.
    bool same = m_valid && m_engine[EV_BLEND_SRC] == source && m_engine[EV_BLEND_DST] == destination &&
                m_engine[EV_BLEND_SRCALPHA] == sourceAlpha && m_engine[EV_BLEND_DSTALPHA] == destinationAlpha;
    m_engine[EV_BLEND_SRC] = source;
    m_engine[EV_BLEND_DST] = destination;
    m_engine[EV_BLEND_SRCALPHA] = sourceAlpha;
    m_engine[EV_BLEND_DSTALPHA] = destinationAlpha;
    if (same)
        return;
    // 0x7FFFFFFF is the default argument and means that alpha uses the colour factor. It must be
    // replaced before translation, which would turn it into 0.
    if (sourceAlpha == 0x7FFFFFFF)
        sourceAlpha = source;
    if (destinationAlpha == 0x7FFFFFFF)
        destinationAlpha = destination;
    WriteState(D3DRS_SRCBLEND, BlendFactorToDevice(source));
    WriteState(D3DRS_DESTBLEND, BlendFactorToDevice(destination));
    WriteState(D3DRS_SRCBLENDALPHA, BlendFactorToDevice(sourceAlpha));
    WriteState(D3DRS_DESTBLENDALPHA, BlendFactorToDevice(destinationAlpha));
    // Separate alpha blending is switched on only when the factors differ. SetBlendFunc(4, 5)
    // writes 5 and 6 for both colour and alpha with the state off; SetBlendFunc(4, 5, 1, 0) writes
    // 2 and 1 for alpha and turns it on.
    WriteState(D3DRS_SEPARATEALPHABLENDENABLE, (source == sourceAlpha && destination == destinationAlpha) ? 0 : 1);
}

void CRenderStateCache::SetColorWriteMasks(const bool masks[16]) {
    // Sixteen flags become one key, four bits per target with red lowest, which is also the
    // device's bit order. Red, green and blue on target 0 alone give 0x0007, so the targets
    // receive 7, 0, 0 and 0.
    uint32_t key = 0;
    for (int i = 0; i < 16; ++i)
        if (masks[i])
            key |= 1u << i;
    if (Same(EV_COLORWRITE, key))
        return;
    for (int t = 0; t < 4; ++t)
        WriteState(kColorWrite[t], (key >> (4 * t)) & 0xF);
}

// Repeats one set of channels for all four targets, so both forms share one key and can be mixed
// freely.
void CRenderStateCache::SetColorWriteMask(bool red, bool green, bool blue, bool alpha) {
    bool masks[16];
    for (int t = 0; t < 4; ++t) {
        masks[4 * t] = red;
        masks[4 * t + 1] = green;
        masks[4 * t + 2] = blue;
        masks[4 * t + 3] = alpha;
    }
    SetColorWriteMasks(masks);
}

void CRenderStateCache::SetDepthBias(float bias, float slopeScale) {
    // The factor is 2^-23, so callers give the bias in steps of that size: -4 becomes about
    // -4.8e-7 in depth. The slope scale is passed unscaled.
    WriteState(D3DRS_DEPTHBIAS, FloatBits(bias * 1.1920929e-7f));
    WriteState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(slopeScale));
}

// The key holds just on or off. A change to R_DecalZBias or R_DecalSBias while decals are on is
// therefore picked up at the next switch from off to on, or after an Invalidate. The variables are
// negated, so positive values move decals towards the viewer.
void CRenderStateCache::SetDecalBias(bool on) {
    if (Same(EV_DECALBIAS, on ? 1 : 0))
        return;
    const RenderCoreVars& v = GetRenderCoreVars();
    if (on)
        SetDepthBias(-v.R_DecalZBias, -v.R_DecalSBias);
    else
        SetDepthBias(0, 0);
}

// Counts by depth fail: where the depth test fails, clockwise faces decrement the stencil and
// counterclockwise ones increment it. Culling is off and two-sided mode is on so that one draw of
// the volume handles both windings.
void CRenderStateCache::SetShadowVolumeStencil(bool on) {
    if (on) {
        WriteState(D3DRS_CULLMODE, D3DCULL_NONE);
        WriteState(D3DRS_STENCILENABLE, 1);
        WriteState(D3DRS_TWOSIDEDSTENCILMODE, 1);
        WriteState(D3DRS_STENCILREF, 1);
        WriteState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        WriteState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        WriteState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_STENCILZFAIL, D3DSTENCILOP_DECR);
        WriteState(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_INCR);
        WriteState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        WriteState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    } else {
        WriteState(D3DRS_TWOSIDEDSTENCILMODE, 0);
        WriteState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        WriteState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
    }
}

void CRenderStateCache::SetScissorTestEnable(bool on) {
    WriteState(D3DRS_SCISSORTESTENABLE, on ? 1 : 0);
}

void CRenderStateCache::SetScissorRect(const D3DRECT& rect) {
    if (m_device)
        m_device->SetScissorRect(&rect);
}

void CRenderStateCache::SetClipPlanes(bool enable, int count, const float*) {
    // The device layer has no user clip planes; the enable mask is kept for
    // the state readers and the planes are not passed on.
    uint32_t mask = 0;
    // One bit per plane from bit 0, six at most: a count of 3 gives 7, and 6 or more gives 0x3F.
    // Disabled gives 0.
    if (enable)
        for (int i = 0; i < count && i < 6; ++i)
            mask |= 1u << i;
    if (!m_valid || mask != m_clipMask) {
        m_clipMask = mask;
        m_states[kClipPlaneEnable] = mask;
        if (m_device)
            m_device->SetRenderState(D3DRENDERSTATETYPE(kClipPlaneEnable), mask);
    }
}

// After an Invalidate this can return the all-ones marker, so compare the result but do not
// dereference it before the stage has been set again. An out-of-range stage gives null.
IDirect3DTexture9* CRenderStateCache::GetBoundTexture(int stage) const {
    return stage >= 0 && stage < kStages ? m_textures[stage] : nullptr;
}

void CRenderStateCache::SetTexture(int stage, IDirect3DTexture9* texture) {
    if (stage < 0 || stage >= kStages) {
        DebugPrintf("WARNING : SetTexture: stage %d out of range\n", stage);
        return;
    }
    // Raised before the comparison, so UnbindTextures reaches this stage even when the call turns
    // out to be a repeat.
    if (stage > m_highestStage)
        m_highestStage = stage;
    if (m_valid && m_textures[stage] == texture)
        return;
    ++RenderStats().textureChanges;
    m_textures[stage] = texture;
    m_lastStage = stage;
    if (m_device)
        m_device->SetTexture(uint32_t(stage), texture);
}

// Clears every stage up to the highest one used, without comparing, so it also works when the
// slots hold the unknown marker. The slots become null, which matches the device, and the mark
// starts again from -1.
void CRenderStateCache::UnbindTextures() {
    for (int s = 0; s <= m_highestStage && s < kStages; ++s) {
        m_textures[s] = nullptr;
        if (m_device)
            m_device->SetTexture(uint32_t(s), nullptr);
    }
    m_highestStage = -1;
}

// Sampler values are cached as single bytes, with 0xFF for unset. The value is the translated
// device value, and the caller has already checked the stage.
void CRenderStateCache::WriteSampler(int stage, D3DSAMPLERSTATETYPE type, uint8_t* cached, uint32_t value) {
    if (m_valid && *cached == uint8_t(value))
        return;
    *cached = uint8_t(value);
    if (m_device)
        m_device->SetSamplerState(uint32_t(stage), type, value);
}

void CRenderStateCache::SetSamplerAddress(int stage, uint32_t u, uint32_t v, uint32_t w, uint32_t) {
    if (stage < 0 || stage >= kStages) {
        DebugPrintf("WARNING : SetSamplerAddress: stage %d out of range\n", stage);
        return;
    }
    WriteSampler(stage, D3DSAMP_ADDRESSU, &m_address[stage][0], AddressModeToDevice(u));
    WriteSampler(stage, D3DSAMP_ADDRESSV, &m_address[stage][1], AddressModeToDevice(v));
    WriteSampler(stage, D3DSAMP_ADDRESSW, &m_address[stage][2], AddressModeToDevice(w));
}

void CRenderStateCache::SetSamplerFilter(int stage, uint32_t filter, uint32_t mipFilter, uint32_t maxAnisotropy) {
    if (stage < 0 || stage >= kStages) {
        DebugPrintf("WARNING : SetSamplerFilter: stage %d out of range\n", stage);
        return;
    }
    // The minifying filter follows the request, while magnifying stops at linear. Filter 0 or 1
    // gives point for both, 2 linear for both, and 3 anisotropic minifying with linear magnifying.
    uint32_t minF = filter <= 1 ? 1 : filter;
    uint32_t magF = filter <= 1 ? 1 : 2;
    WriteSampler(stage, D3DSAMP_MINFILTER, &m_filter[stage][0], FilterToDevice(minF));
    WriteSampler(stage, D3DSAMP_MAGFILTER, &m_filter[stage][1], FilterToDevice(magF));
    WriteSampler(stage, D3DSAMP_MIPFILTER, &m_filter[stage][2], FilterToDevice(mipFilter));
    // The anisotropy limit matters to the device only with anisotropic filtering, so other filters
    // leave the stage's last limit alone.
    if (minF == 3)
        WriteSampler(stage, D3DSAMP_MAXANISOTROPY, &m_filter[stage][3], maxAnisotropy);
}

void CRenderStateCache::SetSamplerMipFilter(int stage, uint32_t mipFilter) {
    if (stage < 0 || stage >= kStages) {
        DebugPrintf("WARNING : SetSamplerMipFilter: stage %d out of range\n", stage);
        return;
    }
    // Uses the same cache slot as SetSamplerFilter, so either call sees what the other wrote.
    WriteSampler(stage, D3DSAMP_MIPFILTER, &m_filter[stage][2], FilterToDevice(mipFilter));
}

// Returns the device value from the cache. 0xFF also comes back for an out-of-range stage and
// after a full Invalidate.
uint32_t CRenderStateCache::GetSamplerMipFilter(int stage) const {
    return stage >= 0 && stage < kStages ? m_filter[stage][2] : 0xFFu;
}

// The vertex and pixel halves are tracked apart, so they can come from different programs. Unbind
// is called only when a half goes to none; changing from one program to another relies on the new
// Bind to replace the old one. The comparison does not look at m_valid: Reset forgets the programs
// instead.
void CRenderStateCache::SetShaderProgram(CShaderProgram* program, bool vertex, bool pixel) {
    if (vertex && program != m_vertexProgram) {
        if (!program && m_vertexProgram)
            m_vertexProgram->Unbind(true, false);
        m_vertexProgram = program;
        if (program)
            program->Bind(true, false);
    }
    if (pixel && program != m_pixelProgram) {
        if (!program && m_pixelProgram)
            m_pixelProgram->Unbind(false, true);
        m_pixelProgram = program;
        if (program)
            program->Bind(false, true);
    }
}

// Makes no device call; it stores the matrix and refreshes the products that depend on it. World
// changes the world-view product, projection the view-projection product and its inverse, and view
// changes all of them. The full product changes every time.
void CRenderStateCache::SetTransform(int index, const M4D& matrix) {
    if (index < 0 || index > 2) {
        DebugPrintf("WARNING : SetTransform: index %d out of range\n", index);
        return;
    }
    // Identity is recognised by the address of g_IdentityMatrix, not by content. An equal matrix
    // stored elsewhere is still correct but goes through the multiplications.
    bool identity = index == 0 && &matrix == &g_IdentityMatrix;
    if (identity && m_worldIsIdentity)
        return;
    m_matrices[index] = matrix;
    if (index == 0)
        m_worldIsIdentity = identity;
    if (index == 0 || index == 1)
        MatrixMultiply(&m_matrices[RT_WORLDVIEW], m_matrices[RT_WORLD], m_matrices[RT_VIEW]);
    if (index == 1 || index == 2) {
        MatrixMultiply(&m_matrices[RT_VIEWPROJ], m_matrices[RT_VIEW], m_matrices[RT_PROJECTION]);
        if (FAILED(MatrixInverseAffine(&m_matrices[RT_INVVIEWPROJ], m_matrices[RT_VIEWPROJ]))) {
            // A projection is not affine; invert it the general way.
            if (!MatrixInverse4x4(&m_matrices[RT_INVVIEWPROJ], m_matrices[RT_VIEWPROJ]))
                m_matrices[RT_INVVIEWPROJ].SetIdentity();
        }
    }
    // Must come last, since it reads the view-projection product refreshed above. The factors go
    // world, view, projection from left to right.
    MatrixMultiply(&m_matrices[RT_WORLDVIEWPROJ], m_matrices[RT_WORLD], m_matrices[RT_VIEWPROJ]);
}

bool CRenderStateCache::GetTransform(int index, M4D* out) const {
    if (index < 0 || index > 6) {
        DebugPrintf("WARNING : GetTransform: index %d out of range\n", index);
        out->SetIdentity();
        return false;
    }
    *out = m_matrices[index];
    return true;
}

// Returns a reference into the cache, so its contents change with a later SetTransform; copy it to
// keep a value. An index out of range quietly gives the world matrix.
const M4D& CRenderStateCache::Transform(int index) const {
    return m_matrices[index >= 0 && index <= 6 ? index : 0];
}

void CRenderStateCache::SetViewport(const D3DVIEWPORT9& viewport) {
    m_viewport = viewport;
    if (m_device)
        m_device->SetViewport(&viewport);
}

bool CRenderStateCache::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil, const float* floatColour) {
    // A depth buffer with stencil bits has its stencil cleared along with depth, even if the
    // caller did not ask: flags 2 become 6.
    if ((flags & D3DCLEAR_ZBUFFER) && GetDepthStencilBits() != 0)
        flags |= D3DCLEAR_STENCIL;
    CacheLog("Clear  Flags=%04X  RGB=%08X  RGBF=%X  Z=%f  S=%d", flags, colour, floatColour ? 1 : 0, z, stencil);
    if (!m_device || FAILED(m_device->Clear(0, nullptr, flags & 7, colour, z, stencil)))
        return false;
    // Forgets textures and engine keys but keeps the per-state values, so the next setters pass
    // the first comparison and are still filtered by the second.
    Invalidate(false);
    return true;
}

bool CRenderStateCache::BeginScene() {
    if (!m_device || FAILED(m_device->BeginScene()))
        return false;
    m_inScene = true;
    // The statistics start over only when the scene really opened, so a failed BeginScene keeps
    // the last frame's numbers.
    RenderStats() = RenderStatsCounters();
    return true;
}

bool CRenderStateCache::EndScene() {
    // Cleared before the device is asked, so InScene is false afterwards even when the call fails.
    m_inScene = false;
    return m_device && SUCCEEDED(m_device->EndScene());
}

void CRenderStateCache::Present() {
    CD3DApplication* app = GetD3DApplication();
    // The application presents only its own device; a cache over another device presents directly.
    if (app && app->GetDevice() == m_device) {
        app->PresentPaced();
        return;
    }
    if (m_device)
        m_device->Present();
}

void CRenderStateCache::RestoreBackBuffer() {
    // Must happen before the target changes, or a clear held for the previous target would wipe
    // the back buffer at the next draw.
    DropClearBeforeNextDraw();
    if (!m_device)
        return;
    CD3DApplication* app = GetD3DApplication();
    if (app && app->GetDevice() == m_device) {
        app->RestoreBackBufferTarget();
    } else {
        // Target 0 may not be null, so a missing back buffer is skipped. A null depth surface is a
        // legal binding and is passed on.
        if (m_backBuffer)
            m_device->SetRenderTarget(0, m_backBuffer);
        m_device->SetDepthStencilSurface(m_mainDepth);
    }
    // Binding target 0 resets the device's viewport to the whole back buffer;
    // the cached one must say so too (the 2D mapping and screen quads read it).
    m_device->GetViewport(&m_viewport);
}

// Makes the cache forget without touching the device. The partial form keeps sampler and per-state
// values; the full form drops those too. m_valid and the highest used stage are unchanged, so
// UnbindTextures still covers earlier bindings.
void CRenderStateCache::Invalidate(bool full) {
    m_lastStage = -1;
    for (auto& t : m_textures)
        t = reinterpret_cast<IDirect3DTexture9*>(~uintptr_t(0));
    std::memset(m_engine, 0xFF, sizeof(m_engine));
    if (full) {
        std::memset(m_address, 0xFF, sizeof(m_address));
        std::memset(m_filter, 0xFF, sizeof(m_filter));
        std::memset(m_states, 0xFF, sizeof(m_states));
    }
}

// Writes a baseline to the device and ends with a valid cache. m_valid is false for the whole run,
// so every state below is sent even if its recorded value matches. The shader programs are
// forgotten without an Unbind, so the next SetShaderProgram with a program binds it again.
void CRenderStateCache::Reset(bool full) {
    Invalidate(full);
    m_vertexProgram = m_pixelProgram = nullptr;
    m_valid = false;
    // The pipelines' material cache describes states that are rewritten here.
    RenderPipelineMatCache().valid = false;
    SetWireframe(false);
    SetZEnable(false);
    SetZWriteEnable(false);
    SetStencilEnable(false);
    SetZFunc(D3DCMP_LESSEQUAL);
    SetClipping(true);
    SetCullMode(3);
    SetAlphaBlendEnable(false);
    SetBlendFunc(1, 1, 1, 1);
    SetColorWriteMask(true, true, true, true);
    SetAlphaTestEnable(false);
    SetAlphaTest(D3DCMP_NEVER, 0);
    SetShadeMode(2);
    SetDecalBias(false);
    SetDepthBias(0, 0);
    WriteState(kMultisampleAntialias, 0);
    WriteState(kLighting, 0);
    // Must stay last: set any earlier, the remaining writes could be skipped as repeats.
    m_valid = true;
}

// Returns a reference to the stored limit, so callers can change it for later waits.
uint32_t& CRenderStateCache::WaitLimitMs() {
    static uint32_t limit = 2000;
    return limit;
}

// Places an event query behind the queued commands and polls until the device has reached it. If
// the query cannot be created, it returns without waiting.
void CRenderStateCache::WaitForGpu() {
    if (!m_device)
        return;
    IDirect3DQuery9* query = nullptr;
    if (FAILED(m_device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query)
        return;
    query->Issue(D3DISSUE_END);
    // A device that never answers must not hang the frame: give up after the limit.
    auto start = std::chrono::steady_clock::now();
    uint32_t answer = 0;
    for (;;) {
        // The flush flag pushes queued commands to the device; without it the query might never be
        // submitted and the loop would run to its limit.
        HRESULT hr = query->GetData(&answer, sizeof(answer), D3DGETDATA_FLUSH);
        // S_FALSE alone means not finished. Success and errors such as a lost device both end the
        // wait.
        if (hr != S_FALSE)
            break;
        auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::milliseconds(WaitLimitMs())) {
            DebugPrintf("WARNING : WaitForGpu: no answer after %u ms\n", WaitLimitMs());
            break;
        }
        std::this_thread::yield();
    }
    query->Release();
}

uint32_t CRenderStateCache::GetBackBufferWidth() const {
    D3DPRESENT_PARAMETERS pp;
    return m_device && SUCCEEDED(m_device->GetPresentParameters(&pp)) ? pp.BackBufferWidth : 0;
}

uint32_t CRenderStateCache::GetBackBufferHeight() const {
    D3DPRESENT_PARAMETERS pp;
    return m_device && SUCCEEDED(m_device->GetPresentParameters(&pp)) ? pp.BackBufferHeight : 0;
}

D3DCAPS9 CRenderStateCache::GetDeviceCaps() const {
    D3DCAPS9 caps;
    if (m_device)
        m_device->GetDeviceCaps(&caps);
    return caps;
}

uint32_t CRenderStateCache::GetAvailableTextureMemory() const {
    return m_device ? m_device->GetAvailableTextureMem() : 0;
}

void SetVertexDeclarationLookup(VertexDeclarationLookup lookup) {
    g_declarationLookup = lookup;
}

namespace {

// At most one clear is held. waiting means a draw still has to issue it; issued records that one
// did, until EndClearBeforeNextDraw reads it or a new clear is held.
struct HeldClear {
    bool waiting = false;
    bool issued = false;
    uint32_t flags = 0;
    uint32_t colour = 0;
};
HeldClear g_heldClear;

void IssueHeldClear() {
    if (!g_heldClear.waiting)
        return;
    g_heldClear.waiting = false;
    g_heldClear.issued = true;
    // Depth is cleared to the far value 1.0 and stencil to 0. Going through the cache's Clear also
    // invalidates its textures and engine keys, which may cause repeated writes later but leaves
    // the device's bindings for this draw intact.
    if (g_pRenderStateCache)
        g_pRenderStateCache->Clear(g_heldClear.flags, g_heldClear.colour, 1.0f, 0);
}

void CountDraw(D3DPRIMITIVETYPE type, uint32_t primitives) {
    RenderStatsCounters& s = RenderStats();
    ++s.drawCalls;
    // Lists, strips and fans are numbered from D3DPT_TRIANGLELIST upwards, so a line list adds to
    // the draw and vertex counts but not to the triangles.
    if (type >= D3DPT_TRIANGLELIST)
        s.triangles += primitives;
    s.vertices += PrimitiveVertexCount(type, primitives);
}

} // namespace

void ClearBeforeNextDraw(uint32_t flags, uint32_t colour) {
    g_heldClear = HeldClear{true, false, flags, colour};
}

// Leaves the issued mark alone, so the end call still reports a clear that a draw has already
// carried out.
void DropClearBeforeNextDraw() {
    g_heldClear.waiting = false;
}

bool EndClearBeforeNextDraw() {
    const bool issued = g_heldClear.issued;
    g_heldClear = HeldClear();
    return issued;
}

void DrawPrimitives(uint32_t kind, CVertexBufferD3D* vertexBuffer, uint32_t fvf, uint32_t stride, uint32_t byteOffset,
                    uint32_t startVertex, uint32_t primitiveCount) {
    IDirect3DDevice9* device = CacheDevice();
    D3DPRIMITIVETYPE type = PrimitiveKindToDevice(kind);
    // Every refusal comes before the held clear is issued, so a draw that does not happen leaves
    // that clear waiting.
    if (!DrawingOn() || !device || !vertexBuffer || type == 0)
        return;
    IssueHeldClear();
    device->SetFVF(fvf);
    device->SetStreamSource(0, vertexBuffer->Buffer(), byteOffset, stride);
    device->DrawPrimitive(type, startVertex, primitiveCount);
    CountDraw(type, primitiveCount);
}

void DrawTriangleList(CVertexBufferD3D* vertexBuffer, uint32_t fvf, uint32_t stride, uint32_t startVertex,
                      uint32_t primitiveCount) {
    DrawPrimitives(2, vertexBuffer, fvf, stride, 0, startVertex, primitiveCount);
}

void BindVertexLayout(CVertexBufferD3D* vertexBuffer, uint32_t fvf, uint32_t stride) {
    IDirect3DDevice9* device = CacheDevice();
    if (!device)
        return;
    // A buffer's own non-zero format is used for the lookup in place of the caller's code. With no
    // lookup set, or no declaration for that format and stride, the caller's FVF code is bound.
    uint32_t format = vertexBuffer && vertexBuffer->VertexFormat() ? vertexBuffer->VertexFormat() : fvf;
    IDirect3DVertexDeclaration9* declaration = g_declarationLookup ? g_declarationLookup(format, stride) : nullptr;
    if (declaration)
        device->SetVertexDeclaration(declaration);
    else
        device->SetFVF(fvf);
}

void DrawIndexedBuffers(uint32_t kind, CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t fvf,
                        uint32_t stride, uint32_t byteOffset, int32_t baseVertex, uint32_t vertexCount,
                        uint32_t startIndex, uint32_t primitiveCount) {
    IDirect3DDevice9* device = CacheDevice();
    D3DPRIMITIVETYPE type = PrimitiveKindToDevice(kind);
    if (!DrawingOn() || !device || !vertexBuffer || !indexBuffer || type == 0)
        return;
    IssueHeldClear();
    BindVertexLayout(vertexBuffer, fvf, stride);
    device->SetStreamSource(0, vertexBuffer->Buffer(), byteOffset, stride);
    device->SetIndices(indexBuffer->Buffer());
    // The device adds baseVertex to each index it reads, so index 5 with base 100 fetches vertex
    // 105. startIndex counts indices, not bytes.
    device->DrawIndexedPrimitive(type, baseVertex, 0, vertexCount, startIndex, primitiveCount);
    CountDraw(type, primitiveCount);
}

void DrawIndexedTriangleList(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t fvf,
                             uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                             uint32_t primitiveCount) {
    DrawIndexedBuffers(2, vertexBuffer, indexBuffer, fvf, stride, 0, baseVertex, vertexCount, startIndex,
                       primitiveCount);
}

// Draws from caller memory without a vertex buffer. Direct3D 9 leaves stream 0 unset after such a
// draw; the buffer draws here bind stream 0 each time and so do not depend on it.
void DrawUserPrimitives(uint32_t kind, const void* vertices, uint32_t fvf, uint32_t stride, uint32_t primitiveCount) {
    IDirect3DDevice9* device = CacheDevice();
    D3DPRIMITIVETYPE type = PrimitiveKindToDevice(kind);
    if (!DrawingOn() || !device || !vertices || type == 0 || primitiveCount == 0)
        return;
    IssueHeldClear();
    device->SetFVF(fvf);
    device->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    CountDraw(type, primitiveCount);
}

// Direct3D 9 holds a reference to each bound buffer, so buffers must be unbound before releasing
// them can really free them.
void UnbindStreams() {
    IDirect3DDevice9* device = CacheDevice();
    if (!device)
        return;
    for (uint32_t s = 0; s < uint32_t(kMaxStreams); ++s)
        device->SetStreamSource(s, nullptr, 0, 0);
    device->SetIndices(nullptr);
}
