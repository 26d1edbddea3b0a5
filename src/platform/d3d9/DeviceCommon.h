// What both backends share: resources with CPU copies and the device's state.
//
// Every buffer, texture level and surface keeps its bytes in memory; the
// OpenGL backend uploads on unlock. The common device stores every state the
// engine sets, validates locks and draws, and counts live resources per pool
// so a plain reset can be refused while default-pool objects live. A backend
// derives from CommonDevice and fills the hooks (upload, draw, clear,
// present). Resources outliving their device are orphaned, never dangling.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CommonDevice;

// A resource's link to its device (cleared when the device goes first).
class DeviceChild {
public:
    explicit DeviceChild(CommonDevice* device, D3DPOOL pool, bool counted);
    virtual ~DeviceChild();
    CommonDevice* Device() const { return m_device; }
    D3DPOOL Pool() const { return m_pool; }
    void Orphan() { m_device = nullptr; }
    // Tells the backend, from the most derived destructor (the type is still known there).
    void Destroyed();
    // Backend data (the OpenGL object names); freed by the backend hook.
    uint32_t glName = 0;
    uint32_t glName2 = 0;
    bool storagePending = false; // named, its storage made at first use

private:
    CommonDevice* m_device;
    D3DPOOL m_pool;
    bool m_counted;
};

// A pixel store's bytes, zero from the start. calloc hands large blocks out
// as fresh pages that the system zeroes on first touch, so a big render
// target that is never written costs neither a fill nor its memory.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    ZeroedBytes(const ZeroedBytes& other);
    ZeroedBytes(ZeroedBytes&& other) noexcept;
    ZeroedBytes& operator=(const ZeroedBytes& other);
    ZeroedBytes& operator=(ZeroedBytes&& other) noexcept;
    ~ZeroedBytes();
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();
    // n bytes of value (all zero without a fill when value is 0).
    void assign(size_t n, uint8_t value);
    // Keeps the first bytes; new bytes are zero.
    void resize(size_t n);

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

struct PixelStore {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    ZeroedBytes bytes; // empty for a target whose pixels live only in the backend
    // Set by a clear of the whole store and dropped by every other write, so
    // a frame's repeated clear to the same colour costs nothing.
    bool uniform = false;
    uint32_t uniformColour = 0;
    void Allocate(D3DFORMAT f, uint32_t w, uint32_t h, bool withBytes = true);
};

enum BufferKind { BUFFER_VERTEX = 0, BUFFER_INDEX = 1 };

class BufferCore : public DeviceChild {
public:
    BufferCore(CommonDevice* device, BufferKind kind, uint32_t size, uint32_t usage, D3DPOOL pool, D3DFORMAT format);
    ~BufferCore() override { Destroyed(); }
    HRESULT DoLock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HRESULT DoUnlock();
    BufferKind kind;
    D3DBUFFER_DESC desc;
    ZeroedBytes bytes; // calloc: a large buffer costs no fill before its first write
    bool locked = false;
    uint32_t lockOffset = 0;
    uint32_t lockSize = 0;
    uint32_t lockFlags = 0;
};

class VertexBufferImpl final : public IDirect3DVertexBuffer9, public BufferCore {
public:
    VertexBufferImpl(CommonDevice* device, uint32_t size, uint32_t usage, D3DPOOL pool)
        : BufferCore(device, BUFFER_VERTEX, size, usage, pool, D3DFMT_UNKNOWN) {}
    D3DPOOL GetPool() const override { return Pool(); }
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        return DoLock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return DoUnlock(); }
    HRESULT GetDesc(D3DBUFFER_DESC* d) override;
};

class IndexBufferImpl final : public IDirect3DIndexBuffer9, public BufferCore {
public:
    IndexBufferImpl(CommonDevice* device, uint32_t size, uint32_t usage, D3DPOOL pool, D3DFORMAT format)
        : BufferCore(device, BUFFER_INDEX, size, usage, pool, format) {}
    D3DPOOL GetPool() const override { return Pool(); }
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        return DoLock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return DoUnlock(); }
    HRESULT GetDesc(D3DBUFFER_DESC* d) override;
};

// Every kind of texture. A cube keeps its six faces' chains one after the
// other in levels (face * LevelCount() + level); a volume keeps each level's
// slices stacked in one store, slice after slice.
class TextureImpl : public virtual IDirect3DTexture9, public DeviceChild {
public:
    TextureImpl(CommonDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                D3DFORMAT format, D3DPOOL pool, D3DRESOURCETYPE type = D3DRTYPE_TEXTURE, uint32_t depth = 1);
    ~TextureImpl() override { Destroyed(); }
    D3DPOOL GetPool() const override { return Pool(); }
    D3DRESOURCETYPE GetType() override { return type; }
    uint32_t GetLevelCount() override { return levelCount; }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
    HRESULT UnlockRect(uint32_t level) override;
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override;
    void PreLoad() override;
    // On a store index (face * LevelCount() + level).
    HRESULT LockStore(uint32_t index, D3DLOCKED_RECT* locked, const D3DRECT* rect);
    HRESULT UnlockStore(uint32_t index);
    D3DRESOURCETYPE type;
    uint32_t levelCount = 0;
    uint32_t faces = 1;
    uint32_t usage;
    std::vector<PixelStore> levels;
    // Slices of each level (1 but for a volume).
    std::vector<uint32_t> depths;
    std::vector<bool> lockedLevels;
    // The rectangle of each level's current lock (the whole level without one),
    // so a backend can send up only what may have changed.
    std::vector<D3DRECT> lockedRects;
    // Bumped when a level changes so a backend can re-upload lazily.
    uint32_t generation = 1;
    // The most detailed level sampled (SetTextureLOD).
    uint32_t lod = 0;
    uint32_t preLoads = 0; // PreLoad calls, for a recording device's reader
};

class CubeTextureImpl final : public TextureImpl, public IDirect3DCubeTexture9 {
public:
    CubeTextureImpl(CommonDevice* device, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                    D3DPOOL pool)
        : TextureImpl(device, edge, edge, levels, usage, format, pool, D3DRTYPE_CUBETEXTURE) {}
    using TextureImpl::LockRect;
    using TextureImpl::UnlockRect;
    HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect,
                     uint32_t flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;
};

class VolumeTextureImpl final : public TextureImpl, public IDirect3DVolumeTexture9 {
public:
    VolumeTextureImpl(CommonDevice* device, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                      uint32_t usage, D3DFORMAT format, D3DPOOL pool)
        : TextureImpl(device, width, height, levels, usage, format, pool, D3DRTYPE_VOLUMETEXTURE, depth) {}
    using TextureImpl::GetLevelDesc;
    HRESULT GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override;
    HRESULT UnlockBox(uint32_t level) override;
};

enum SurfaceKind {
    SURFACE_BACKBUFFER = 0,
    SURFACE_RENDERTARGET,
    SURFACE_DEPTH,
    SURFACE_PLAIN,
    SURFACE_TEXTURE_LEVEL,
};

class SurfaceImpl final : public IDirect3DSurface9, public DeviceChild {
public:
    SurfaceImpl(CommonDevice* device, SurfaceKind kind, uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                bool counted);
    // A level of a texture (holds a reference to it).
    SurfaceImpl(TextureImpl* texture, uint32_t level);
    ~SurfaceImpl() override;
    D3DPOOL GetPool() const override { return Pool(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
    HRESULT UnlockRect() override;
    PixelStore& Store() { return texture ? texture->levels[level] : store; }
    SurfaceKind kind;
    PixelStore store;
    TextureImpl* texture = nullptr;
    uint32_t level = 0;
    bool locked = false;
};

class DeclarationImpl final : public IDirect3DVertexDeclaration9 {
public:
    explicit DeclarationImpl(const D3DVERTEXELEMENT9* elements);
    int GetElements(D3DVERTEXELEMENT9* out, int capacity) override;
    std::vector<D3DVERTEXELEMENT9> elements; // without the end marker
};

class ShaderImpl final : public IDirect3DShader9, public DeviceChild {
public:
    ShaderImpl(CommonDevice* device, bool pixel, const char* glsl, const ShaderConstant* constants, int count);
    ~ShaderImpl() override { Destroyed(); }
    bool IsPixelShader() override { return pixel; }
    int GetConstantCount() override { return int(constants.size()); }
    const ShaderConstant* GetConstant(int index) override;
    int FindConstant(const char* name) override;
    bool pixel;
    bool compileFailed = false; // a backend that compiles on first use tried and failed
    std::string source;
    std::vector<std::string> names; // owns the constants' name texts
    std::vector<ShaderConstant> constants;
};

class QueryImpl final : public IDirect3DQuery9, public DeviceChild {
public:
    QueryImpl(CommonDevice* device, D3DQUERYTYPE type) : DeviceChild(device, D3DPOOL_DEFAULT, false), type(type) {}
    ~QueryImpl() override { Destroyed(); }
    D3DQUERYTYPE GetType() override { return type; }
    HRESULT Issue(uint32_t flags) override;
    HRESULT GetData(void* data, uint32_t size, uint32_t flags) override;
    D3DQUERYTYPE type;
    bool issued = false;
    void* fence = nullptr; // the backend's sync object
    double issueTime = 0;
};

struct StreamBinding {
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

class CommonDevice : public IDirect3DDevice9 {
public:
    CommonDevice(bool extended, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps, uint32_t textureMemory);

    // Called by the backend's constructor once it can make surfaces.
    void CreateSwapSurfaces();
    void ReleaseBindings();

    // Resource bookkeeping.
    void Track(DeviceChild* child, bool counted);
    void Untrack(DeviceChild* child, bool counted);
    int LiveDefaultPool() const { return m_liveDefault; }
    int LiveChildren() const { return int(m_children.size()); }
    int invalidCalls = 0;
    HRESULT Invalid(const char* what);
    // Both stages: the constant table checked against the stage's registers.
    HRESULT CreateShaderStage(bool pixel, const char* glsl, const ShaderConstant* constants, int count,
                              IDirect3DShader9** shader);

    // Backend hooks.
    virtual void OnBufferUnlocked(BufferCore&, uint32_t /*offset*/, uint32_t /*size*/, bool /*discard*/) {}
    virtual void OnTextureUnlocked(TextureImpl&, uint32_t /*level*/) {}
    virtual void OnChildDestroyed(DeviceChild&) {}
    // False when the backend could not build the shader.
    virtual bool OnShaderCreated(ShaderImpl&) { return true; }
    virtual HRESULT OnQueryIssue(QueryImpl&, uint32_t) { return D3D_OK; }
    // Whether the backend answers timestamp queries with GPU times.
    virtual bool HasTimestamps() const { return false; }
    // Whether render targets and depth surfaces keep their pixels here too
    // (a backend that holds them itself saves the memory and its filling).
    virtual bool KeepsTargetPixels() const { return true; }
    virtual HRESULT OnQueryGetData(QueryImpl&, void* data, uint32_t size, uint32_t flags);
    virtual void OnSurfaceCreated(SurfaceImpl&) {}
    virtual void OnTextureCreated(TextureImpl&) {}
    virtual void OnTextureLODChanged(TextureImpl&) {}
    virtual void OnTexturePreLoad(TextureImpl&) {}
    virtual HRESULT DoClear(uint32_t flags, uint32_t color, float z, uint32_t stencil);
    virtual HRESULT DoDraw(int kind, D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t startVertexOrIndex,
                           uint32_t numVertices, uint32_t primCount, const void* upData, uint32_t upStride) = 0;
    virtual HRESULT DoPresent() = 0;
    virtual HRESULT DoReset(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT DoStretchRect(SurfaceImpl& source, const D3DRECT& sourceRect, SurfaceImpl& dest,
                                  const D3DRECT& destRect, uint32_t filter);
    virtual HRESULT DoReadTarget(SurfaceImpl& target, SurfaceImpl& dest);

    // IDirect3DDevice9
    bool IsExtended() override { return m_extended; }
    HRESULT TestCooperativeLevel() override { return m_state; }
    HRESULT CheckDeviceState() override { return m_state; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* mode) override;
    HRESULT Present() override;
    uint32_t GetAvailableTextureMem() override { return m_textureMemory; }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture) override;
    HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture) override;
    HRESULT CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer) override;
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, IDirect3DSurface9** surface) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, bool discard,
                                      IDirect3DSurface9** surface) override;
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateVertexShader(const char* glsl, const ShaderConstant* constants, int count,
                               IDirect3DShader9** shader) override;
    HRESULT CreatePixelShader(const char* glsl, const ShaderConstant* constants, int count,
                              IDirect3DShader9** shader) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, IDirect3DSurface9** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const D3DRECT* sourceRect, IDirect3DSurface9* dest,
                        const D3DRECT* destRect, uint32_t filter) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const D3DRECT* rect) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
    HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override;
    HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT SetVertexShader(IDirect3DShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DShader9* shader) override;
    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                 uint32_t startIndex, uint32_t primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices, uint32_t stride) override;
    void SetGammaRamp(const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(D3DGAMMARAMP* ramp) override;
    void SetKeepPresentedFrame(bool keep) override { m_keepPresented = keep; }
    void SetPixelsDrawn(bool drawn) override { m_pixelsDrawn = drawn; }
    bool GetPixelsDrawn() const override { return m_pixelsDrawn; }
    bool GetPresentedFrame(uint32_t* width, uint32_t* height, const uint32_t** pixels) override;

protected:
    ~CommonDevice() override;
    void ResetStates();
    // The elements describing the current vertex layout.
    const std::vector<D3DVERTEXELEMENT9>& CurrentElements();
    void KeepPresentedFrame(const PixelStore& backBuffer);

    bool m_extended;
    HRESULT m_state = D3D_OK;
    D3DPRESENT_PARAMETERS m_params;
    D3DCAPS9 m_caps;
    uint32_t m_textureMemory;
    std::vector<DeviceChild*> m_children;
    int m_liveDefault = 0;
    int m_presents = 0;
    int m_resets = 0;
    bool m_inScene = false;

    SurfaceImpl* m_backBuffer = nullptr;
    SurfaceImpl* m_autoDepth = nullptr;
    SurfaceImpl* m_targets[4] = {};
    SurfaceImpl* m_depth = nullptr;
    uint32_t m_renderStates[kMaxRenderStates];
    uint32_t m_samplerStates[kMaxSamplers][kMaxSamplerStates];
    IDirect3DTexture9* m_textures[kMaxSamplers] = {};
    StreamBinding m_streams[kMaxStreams];
    IDirect3DIndexBuffer9* m_indices = nullptr;
    DeclarationImpl* m_declaration = nullptr;
    uint32_t m_fvf = 0;
    std::vector<D3DVERTEXELEMENT9> m_fvfElements;
    ShaderImpl* m_vertexShader = nullptr;
    ShaderImpl* m_pixelShader = nullptr;
    float m_vsConstants[kVertexShaderRegisters][4] = {};
    float m_psConstants[kPixelShaderRegisters][4] = {};
    // Bumped by every change of their group, so a backend re-applies a group
    // only when something in it changed.
    uint32_t m_statesGeneration = 1;   // render states, viewport, scissor
    uint32_t m_texturesGeneration = 1; // textures and sampler states
    uint32_t m_streamsGeneration = 1;  // streams, indices, vertex layout
    uint32_t m_targetsGeneration = 1;  // render targets, depth surface
    uint32_t m_vsConstantsGeneration = 1;
    uint32_t m_psConstantsGeneration = 1;
    D3DVIEWPORT9 m_viewport;
    D3DRECT m_scissor = {0, 0, 0, 0};
    std::vector<std::pair<uint32_t, D3DMATRIX>> m_transforms;
    D3DGAMMARAMP m_gamma;
    bool m_keepPresented = false;
    bool m_pixelsDrawn = true;
    PixelStore m_presented;
    bool m_hasPresented = false;
};

// Conversions both backends use.
uint32_t ReadPixelARGB(const PixelStore& store, uint32_t x, uint32_t y);
void WritePixelARGB(PixelStore& store, uint32_t x, uint32_t y, uint32_t argb);
