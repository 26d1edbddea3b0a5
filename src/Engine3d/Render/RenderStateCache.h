// The device-state cache: the one gate between the engine and the device.
//
// Every setter keeps the last value it wrote at two levels: the engine's own
// argument (compared first, before any translation) and the device's state
// number (compared per state). A repeated value costs one comparison and no
// device call. While the cache is not valid (after construction and during
// Reset) every setter writes through. The cache speaks the engine's small
// enumerations and translates them through fixed tables (blend factors,
// stencil operations, address modes, filters, primitive kinds). Next to it
// stand the draw calls every mesh, batch and quad goes through; R_DrawFrame 0
// turns them off. Main thread only.
#pragma once

#include "Global/Math/Matrix.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class CShaderProgram;
class CVertexBufferD3D;
class CIndexBufferD3D;

// The frame statistics the statistics display shows; reset by BeginScene.
struct RenderStatsCounters {
    uint32_t textureChanges = 0;
    uint32_t materialChanges = 0;
    uint32_t triangles = 0;
    uint32_t vertices = 0;
    uint32_t drawCalls = 0;
    uint32_t pipelineInstalls = 0;
    // Counted by the pipeline forwarders of the mesh drawing.
    uint32_t materialApplications = 0;
    uint32_t objectConstants = 0;
    uint32_t transforms = 0;
};
RenderStatsCounters& RenderStats();

// The variables registered with the cache.
struct RenderStateVars {
    int R_EventTime = 0;
};
RenderStateVars& GetRenderStateVars();

// Engine enumerations -> device values.
uint32_t BlendFactorToDevice(uint32_t engine);
uint32_t StencilOpToDevice(uint32_t engine);
uint32_t AddressModeToDevice(uint32_t engine);
uint32_t FilterToDevice(uint32_t engine);
// 0 for a kind that is not 1..4.
D3DPRIMITIVETYPE PrimitiveKindToDevice(uint32_t kind);

enum RenderTransform {
    RT_WORLD = 0,
    RT_VIEW = 1,
    RT_PROJECTION = 2,
    RT_WORLDVIEW = 3,
    RT_VIEWPROJ = 4,
    RT_INVVIEWPROJ = 5,
    RT_WORLDVIEWPROJ = 6,
};

class CRenderStateCache {
public:
    enum EngineValue {
        EV_WIREFRAME,
        EV_ZENABLE,
        EV_ZWRITE,
        EV_ZFUNC,
        EV_STENCIL,
        EV_STENCILWRITEMASK,
        EV_STENCILFUNC,
        EV_STENCILOPS,
        EV_CLIPPING,
        EV_CULL,
        EV_DECALBIAS,
        EV_ALPHATEST,
        EV_ALPHAFUNC,
        EV_COLORWRITE,
        EV_ALPHABLEND,
        EV_BLEND_SRC,
        EV_BLEND_DST,
        EV_BLEND_SRCALPHA,
        EV_BLEND_DSTALPHA,
        EV_SPARE,
        EV_COUNT
    };
    static constexpr uint32_t kUnset = 0xFFFFFFFFu;
    static constexpr int kStages = 16;

    explicit CRenderStateCache(IDirect3DDevice9* device);
    ~CRenderStateCache();
    CRenderStateCache(const CRenderStateCache&) = delete;
    CRenderStateCache& operator=(const CRenderStateCache&) = delete;

    IDirect3DDevice9* GetDevice() const { return m_device; }
    // Remembers the device's current target 0 and depth-stencil surface as the
    // back buffer and main depth buffer (plain pointers; the device owns them).
    void CaptureMainSurfaces();
    IDirect3DSurface9* GetMainDepthSurface() const { return m_mainDepth; }
    IDirect3DSurface9* GetBackBufferSurface() const { return m_backBuffer; }

    void SetWireframe(bool on);
    void SetZEnable(bool on);
    void SetZWriteEnable(bool on);
    void SetStencilEnable(bool on);
    void SetAlphaTestEnable(bool on);
    void SetAlphaBlendEnable(bool on);
    void SetClipping(bool on);
    void SetZFunc(uint32_t compare);
    void SetCullMode(uint32_t mode);
    void SetShadeMode(uint32_t mode);
    void SetStencilWriteMask(uint32_t mask);
    void SetStencilFunc(uint32_t compare, uint32_t reference, uint32_t mask);
    void SetStencilOps(uint32_t fail, uint32_t depthFail, uint32_t pass);
    void SetAlphaTest(uint32_t compare, int reference);
    void SetBlendFunc(uint32_t source, uint32_t destination, uint32_t sourceAlpha = 0x7FFFFFFF,
                      uint32_t destinationAlpha = 0x7FFFFFFF);
    void SetColorWriteMasks(const bool masks[16]);
    void SetColorWriteMask(bool red, bool green, bool blue, bool alpha);
    void SetRenderState(uint32_t state, uint32_t value);
    void SetDepthBias(float bias, float slopeScale);
    void SetDecalBias(bool on);
    void SetShadowVolumeStencil(bool on);
    void SetScissorTestEnable(bool on);
    void SetScissorRect(const D3DRECT& rect);
    void SetClipPlanes(bool enable, int count, const float* planes);

    void SetTexture(int stage, IDirect3DTexture9* texture);
    void UnbindTextures();
    void SetSamplerAddress(int stage, uint32_t u, uint32_t v, uint32_t w, uint32_t border = 0);
    void SetSamplerAddressUV(int stage, uint32_t u, uint32_t v, uint32_t border = 0) {
        SetSamplerAddress(stage, u, v, 2, border);
    }
    void SetSamplerFilter(int stage, uint32_t filter, uint32_t mipFilter, uint32_t maxAnisotropy);
    // The mip filter alone, the stage's other filters kept; read back as last
    // set (0xFF before any).
    void SetSamplerMipFilter(int stage, uint32_t mipFilter);
    uint32_t GetSamplerMipFilter(int stage) const;

    void SetShaderProgram(CShaderProgram* program, bool vertex, bool pixel);
    CShaderProgram* GetVertexProgram() const { return m_vertexProgram; }
    CShaderProgram* GetPixelProgram() const { return m_pixelProgram; }

    // Index 0..2; other indices are refused with a log line.
    void SetTransform(int index, const M4D& matrix);
    // Index 0..6; false (and identity) for others.
    bool GetTransform(int index, M4D* out) const;
    const M4D& Transform(int index) const;

    void SetViewport(const D3DVIEWPORT9& viewport);
    void GetViewport(D3DVIEWPORT9* out) const { *out = m_viewport; }

    bool Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil, const float* floatColour = nullptr);
    bool BeginScene();
    bool EndScene();
    // Between a BeginScene that went through and its EndScene.
    bool InScene() const { return m_inScene; }
    void Present();
    void RestoreBackBuffer();

    void Reset(bool full);
    void Invalidate(bool full);
    // Waits for the device to finish its queued work, at most a bounded time.
    void WaitForGpu();

    uint32_t GetBackBufferWidth() const;
    uint32_t GetBackBufferHeight() const;
    D3DCAPS9 GetDeviceCaps() const;
    uint32_t GetAvailableTextureMemory() const;

    void SetDepthBounds(bool, float, float) {}
    void SetVideoRenderMode(bool) {}
    void SetStencilEnableHint(bool) {}
    void SetStencilHint(int, int, int) {}

    // Read by tests and the statistics.
    bool IsValid() const { return m_valid; }
    uint32_t GetEngineValue(int index) const { return m_engine[index]; }
    uint32_t GetDeviceState(int state) const { return m_states[state & 0xFF]; }
    IDirect3DTexture9* GetBoundTexture(int stage) const;
    int GetHighestStage() const { return m_highestStage; }
    const char* VertexProfile() const { return m_vsProfile; }
    const char* PixelProfile() const { return m_psProfile; }

    // How long WaitForGpu waits at most (milliseconds).
    static uint32_t& WaitLimitMs();

private:
    bool Same(int ev, uint32_t key);
    void WriteState(uint32_t state, uint32_t value);
    void WriteSampler(int stage, D3DSAMPLERSTATETYPE type, uint8_t* cached, uint32_t value);
    void SetBool(int ev, uint32_t state, bool on);

    char m_psProfile[8] = "ps_3_0";
    char m_vsProfile[8] = "vs_3_0";
    M4D m_matrices[7];
    CShaderProgram* m_vertexProgram = nullptr;
    CShaderProgram* m_pixelProgram = nullptr;
    bool m_valid = false;
    bool m_inScene = false;
    int m_lastStage = -1;
    IDirect3DTexture9* m_textures[kStages];
    uint8_t m_address[kStages][3];
    uint8_t m_filter[kStages][4];
    uint32_t m_states[256];
    uint32_t m_engine[EV_COUNT];
    int m_highestStage = -1;
    D3DVIEWPORT9 m_viewport;
    bool m_worldIsIdentity = false;
    uint32_t m_clipMask = 0;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DSurface9* m_backBuffer = nullptr;
    IDirect3DSurface9* m_mainDepth = nullptr;
};

extern CRenderStateCache* g_pRenderStateCache;

// The device-ready flag: the device framework clears it while its one-time
// set-up runs and sets it once that succeeded; device-gated texture maps load
// only while it is set (a device made outside the framework counts as ready).
bool& RenderStateCacheDeviceReady();

// The vertex declarations the render device registers per vertex format
// (unset: every buffer binds its FVF code). Packed layouts share the FVF
// code of their unpacked kind, so the stride tells them apart.
typedef IDirect3DVertexDeclaration9* (*VertexDeclarationLookup)(uint32_t fvf, uint32_t stride);
void SetVertexDeclarationLookup(VertexDeclarationLookup lookup);

// A clear of the bound target held until the next draw, for a pass that
// often draws nothing there: clearing a full-screen target costs a software
// rasteriser as much as a pass. Binding a target drops it; the end call
// answers whether a draw issued it, and ends the wait either way.
void ClearBeforeNextDraw(uint32_t flags, uint32_t colour);
void DropClearBeforeNextDraw();
bool EndClearBeforeNextDraw();

void DrawPrimitives(uint32_t kind, CVertexBufferD3D* vertexBuffer, uint32_t fvf, uint32_t stride, uint32_t byteOffset,
                    uint32_t startVertex, uint32_t primitiveCount);
void DrawTriangleList(CVertexBufferD3D* vertexBuffer, uint32_t fvf, uint32_t stride, uint32_t startVertex,
                      uint32_t primitiveCount);
void DrawIndexedBuffers(uint32_t kind, CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t fvf,
                        uint32_t stride, uint32_t byteOffset, int32_t baseVertex, uint32_t vertexCount,
                        uint32_t startIndex, uint32_t primitiveCount);
void DrawIndexedTriangleList(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t fvf,
                             uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                             uint32_t primitiveCount);
void DrawUserPrimitives(uint32_t kind, const void* vertices, uint32_t fvf, uint32_t stride, uint32_t primitiveCount);
void BindVertexLayout(CVertexBufferD3D* vertexBuffer, uint32_t fvf, uint32_t stride);
void UnbindStreams();
