// The device state and resource rules both backends share.
#include "platform/d3d9/DeviceCommon.h"
#include "platform/d3d9/D3DX.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace {

template <class T> void Assign(T*& slot, T* value) {
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

bool IsRenderTargetFormat(D3DFORMAT f) {
    return !IsDepthFormat(f) && !IsCompressedFormat(f) && FormatBytesPerPixel(f) != 0;
}

// Fills columns x0..x2 of rows y0..y2 (ends excluded) of a 4-byte store.
void FillRect32(uint8_t* base, uint32_t pitch, uint32_t x0, uint32_t y0, uint32_t x2, uint32_t y2, uint32_t color) {
    const size_t rowBytes = size_t(x2 - x0) * 4;
    uint8_t* first = base + size_t(y0) * pitch + size_t(x0) * 4;
    const uint8_t b = uint8_t(color);
    const bool oneByte = color == b * 0x01010101u;
    if (rowBytes == pitch) {
        // Rows are contiguous: one block.
        const size_t total = rowBytes * (y2 - y0);
        if (oneByte) {
            std::memset(first, b, total);
            return;
        }
        std::memcpy(first, &color, 4);
        for (size_t done = 4; done < total;) {
            const size_t n = std::min(done, total - done);
            std::memcpy(first + done, first, n);
            done += n;
        }
        return;
    }
    if (oneByte) {
        for (uint32_t y = y0; y < y2; ++y)
            std::memset(first + size_t(y - y0) * pitch, b, rowBytes);
        return;
    }
    std::memcpy(first, &color, 4);
    for (size_t done = 4; done < rowBytes;) {
        const size_t n = std::min(done, rowBytes - done);
        std::memcpy(first + done, first, n);
        done += n;
    }
    for (uint32_t y = y0 + 1; y < y2; ++y)
        std::memcpy(first + size_t(y - y0) * pitch, first, rowBytes);
}

} // namespace

// Resources -------------------------------------------------------------

DeviceChild::DeviceChild(CommonDevice* device, D3DPOOL pool, bool counted)
    : m_device(device), m_pool(pool), m_counted(counted) {
    if (m_device)
        m_device->Track(this, m_counted);
}

DeviceChild::~DeviceChild() {
    if (m_device)
        m_device->Untrack(this, m_counted);
}

void DeviceChild::Destroyed() {
    if (m_device)
        m_device->OnChildDestroyed(*this);
}

ZeroedBytes::ZeroedBytes(const ZeroedBytes& other) {
    *this = other;
}

ZeroedBytes::ZeroedBytes(ZeroedBytes&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
}

ZeroedBytes& ZeroedBytes::operator=(const ZeroedBytes& other) {
    if (this == &other)
        return *this;
    if (other.m_size != m_size) {
        clear();
        if (other.m_size) {
            m_data = static_cast<uint8_t*>(std::malloc(other.m_size));
            if (!m_data)
                throw std::bad_alloc();
            m_size = other.m_size;
        }
    }
    if (m_size)
        std::memcpy(m_data, other.m_data, m_size);
    return *this;
}

ZeroedBytes& ZeroedBytes::operator=(ZeroedBytes&& other) noexcept {
    if (this != &other) {
        clear();
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

ZeroedBytes::~ZeroedBytes() {
    std::free(m_data);
}

void ZeroedBytes::clear() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void ZeroedBytes::assign(size_t n, uint8_t value) {
    clear();
    if (n == 0)
        return;
    m_data = static_cast<uint8_t*>(std::calloc(n, 1));
    if (!m_data)
        throw std::bad_alloc();
    m_size = n;
    if (value)
        std::memset(m_data, value, n);
}

void ZeroedBytes::resize(size_t n) {
    if (n == m_size)
        return;
    ZeroedBytes grown;
    grown.assign(n, 0);
    if (m_size && n)
        std::memcpy(grown.m_data, m_data, std::min(n, m_size));
    *this = std::move(grown);
}

void PixelStore::Allocate(D3DFORMAT f, uint32_t w, uint32_t h, bool withBytes) {
    format = f;
    width = w;
    height = h;
    pitch = FormatRowPitch(f, w);
    bytes.clear();
    if (withBytes)
        bytes.assign(FormatLevelBytes(f, w, h), 0);
    // Fresh bytes are all zero, so a first clear to 0 has nothing to write.
    uniform = withBytes;
    uniformColour = 0;
}

BufferCore::BufferCore(CommonDevice* device, BufferKind kind, uint32_t size, uint32_t usage, D3DPOOL pool,
                       D3DFORMAT format)
    : DeviceChild(device, pool, pool == D3DPOOL_DEFAULT), kind(kind) {
    desc.Size = size;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Format = format;
    bytes.assign(size, 0);
}

HRESULT BufferCore::DoLock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (data)
        *data = nullptr;
    if (!data || locked) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : buffer lock refused (%s)\n", locked ? "already locked" : "no pointer");
        if (Device())
            ++Device()->invalidCalls;
        return D3DERR_INVALIDCALL;
    }
    uint64_t end = uint64_t(offset) + (size ? size : 0);
    if (offset > desc.Size || end > desc.Size) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : buffer lock past its end (offset %u, size %u, buffer %u bytes)\n",
                      offset, size, desc.Size);
        if (Device())
            ++Device()->invalidCalls;
        return D3DERR_INVALIDCALL;
    }
    lockOffset = offset;
    lockSize = size ? size : desc.Size - offset;
    lockFlags = flags;
    locked = true;
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT BufferCore::DoUnlock() {
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    if (Device())
        Device()->OnBufferUnlocked(*this, lockOffset, lockSize, (lockFlags & D3DLOCK_DISCARD) != 0);
    return D3D_OK;
}

HRESULT VertexBufferImpl::GetDesc(D3DBUFFER_DESC* d) {
    if (!d)
        return D3DERR_INVALIDCALL;
    *d = desc;
    return D3D_OK;
}

HRESULT IndexBufferImpl::GetDesc(D3DBUFFER_DESC* d) {
    if (!d)
        return D3DERR_INVALIDCALL;
    *d = desc;
    return D3D_OK;
}

uint32_t SetTextureLOD(IDirect3DTexture9* texture, uint32_t lod) {
    auto* t = dynamic_cast<TextureImpl*>(texture);
    if (!t || t->levels.empty())
        return 0;
    const uint32_t old = t->lod;
    // As the device does: never past the smallest level.
    t->lod = std::min<uint32_t>(lod, t->levelCount - 1);
    if (t->lod != old && t->Device())
        t->Device()->OnTextureLODChanged(*t);
    return old;
}

uint32_t GetTextureLOD(IDirect3DTexture9* texture) {
    auto* t = dynamic_cast<TextureImpl*>(texture);
    return t ? t->lod : 0;
}

TextureImpl::TextureImpl(CommonDevice* device, uint32_t width, uint32_t height, uint32_t levelCount, uint32_t usage,
                         D3DFORMAT format, D3DPOOL pool, D3DRESOURCETYPE type, uint32_t depth)
    : DeviceChild(device, pool, pool == D3DPOOL_DEFAULT), type(type), usage(usage) {
    uint32_t full = 1;
    for (uint32_t w = width, h = height, d = depth; w > 1 || h > 1 || d > 1;
         w = std::max(1u, w / 2), h = std::max(1u, h / 2), d = std::max(1u, d / 2))
        ++full;
    if (levelCount == 0 || levelCount > full)
        levelCount = full;
    this->levelCount = levelCount;
    faces = type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    const bool target = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    const bool withBytes = !target || !device || device->KeepsTargetPixels();
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = width, h = height, d = depth;
        for (uint32_t i = 0; i < levelCount; ++i) {
            PixelStore s;
            s.Allocate(format, w, h * d, withBytes);
            s.height = h;
            levels.push_back(std::move(s));
            if (face == 0)
                depths.push_back(d);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
            d = std::max(1u, d / 2);
        }
    }
    lockedLevels.assign(levels.size(), false);
    lockedRects.assign(levels.size(), D3DRECT{0, 0, 0, 0});
}

HRESULT TextureImpl::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levelCount)
        return D3DERR_INVALIDCALL;
    desc->Format = levels[level].format;
    desc->Type = type == D3DRTYPE_TEXTURE ? D3DRTYPE_TEXTURE : D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = Pool();
    desc->MultiSampleType = 0;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    return D3D_OK;
}

HRESULT TextureImpl::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t) {
    if (type == D3DRTYPE_VOLUMETEXTURE || level >= levelCount)
        return LockStore(uint32_t(levels.size()), locked, rect);
    return LockStore(level, locked, rect);
}

HRESULT TextureImpl::LockStore(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect) {
    if (!locked || level >= levels.size() || lockedLevels[level] || (usage & D3DUSAGE_RENDERTARGET)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture level %u cannot be locked\n", level);
        if (Device())
            ++Device()->invalidCalls;
        return D3DERR_INVALIDCALL;
    }
    PixelStore& s = levels[level];
    uint32_t offset = 0;
    if (rect) {
        if (rect->x1 < 0 || rect->y1 < 0 || uint32_t(rect->x2) > s.width || uint32_t(rect->y2) > s.height ||
            rect->x1 >= rect->x2 || rect->y1 >= rect->y2)
            return D3DERR_INVALIDCALL;
        uint32_t rowBlocks = IsCompressedFormat(s.format) ? 4 : 1;
        offset = uint32_t(rect->y1) / rowBlocks * s.pitch + FormatRowPitch(s.format, uint32_t(rect->x1));
    }
    lockedLevels[level] = true;
    lockedRects[level] = rect ? *rect : D3DRECT{0, 0, int32_t(s.width), int32_t(s.height)};
    s.uniform = false;
    locked->Pitch = int(s.pitch);
    locked->pBits = s.bytes.data() + offset;
    return D3D_OK;
}

HRESULT TextureImpl::UnlockRect(uint32_t level) {
    if (type == D3DRTYPE_VOLUMETEXTURE || level >= levelCount)
        return D3DERR_INVALIDCALL;
    return UnlockStore(level);
}

void TextureImpl::PreLoad() {
    ++preLoads;
    if (Device())
        Device()->OnTexturePreLoad(*this);
}

HRESULT TextureImpl::UnlockStore(uint32_t level) {
    if (level >= levels.size() || !lockedLevels[level])
        return D3DERR_INVALIDCALL;
    lockedLevels[level] = false;
    ++generation;
    if (Device())
        Device()->OnTextureUnlocked(*this, level);
    return D3D_OK;
}

HRESULT CubeTextureImpl::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect,
                                  uint32_t) {
    if (uint32_t(face) >= 6 || level >= levelCount)
        return LockStore(uint32_t(levels.size()), locked, rect);
    return LockStore(uint32_t(face) * levelCount + level, locked, rect);
}

HRESULT CubeTextureImpl::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) {
    if (uint32_t(face) >= 6 || level >= levelCount)
        return D3DERR_INVALIDCALL;
    return UnlockStore(uint32_t(face) * levelCount + level);
}

HRESULT VolumeTextureImpl::GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) {
    if (!desc || level >= levelCount)
        return D3DERR_INVALIDCALL;
    desc->Format = levels[level].format;
    desc->Type = D3DRTYPE_VOLUMETEXTURE;
    desc->Usage = usage;
    desc->Pool = Pool();
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    desc->Depth = depths[level];
    return D3D_OK;
}

// A box locks its whole level (the pointer moved to the box's corner), so the
// backend sends up the level whole.
HRESULT VolumeTextureImpl::LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t) {
    if (!locked || level >= levelCount)
        return LockStore(uint32_t(levels.size()), nullptr, nullptr);
    const PixelStore& s = levels[level];
    if (box && (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back ||
                box->Right > s.width || box->Bottom > s.height || box->Back > depths[level]))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT rect;
    HRESULT hr = LockStore(level, &rect, nullptr);
    if (FAILED(hr))
        return hr;
    locked->RowPitch = rect.Pitch;
    locked->SlicePitch = int(s.pitch * s.height);
    size_t offset = box ? size_t(box->Front) * s.pitch * s.height + size_t(box->Top) * s.pitch +
                              FormatRowPitch(s.format, box->Left)
                        : 0;
    locked->pBits = static_cast<uint8_t*>(rect.pBits) + offset;
    return D3D_OK;
}

HRESULT VolumeTextureImpl::UnlockBox(uint32_t level) {
    if (level >= levelCount)
        return D3DERR_INVALIDCALL;
    return UnlockStore(level);
}

HRESULT TextureImpl::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) {
    if (!surface || level >= levelCount)
        return D3DERR_INVALIDCALL;
    *surface = new SurfaceImpl(this, level);
    return D3D_OK;
}

SurfaceImpl::SurfaceImpl(CommonDevice* device, SurfaceKind kind, uint32_t width, uint32_t height, D3DFORMAT format,
                         D3DPOOL pool, bool counted)
    : DeviceChild(device, pool, counted), kind(kind) {
    // Depth values are never written here (clears and draws leave them to a
    // backend), so a depth surface keeps no bytes.
    store.Allocate(format, width, height,
                   kind == SURFACE_PLAIN || (kind != SURFACE_DEPTH && (!device || device->KeepsTargetPixels())));
}

SurfaceImpl::SurfaceImpl(TextureImpl* texture, uint32_t level)
    : DeviceChild(texture->Device(), texture->Pool(), false), kind(SURFACE_TEXTURE_LEVEL), texture(texture),
      level(level) {
    texture->AddRef();
}

SurfaceImpl::~SurfaceImpl() {
    Destroyed();
    if (texture)
        texture->Release();
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    if (texture)
        return texture->GetLevelDesc(level, desc);
    desc->Format = store.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = kind == SURFACE_DEPTH                                          ? D3DUSAGE_DEPTHSTENCIL
                  : (kind == SURFACE_RENDERTARGET || kind == SURFACE_BACKBUFFER) ? D3DUSAGE_RENDERTARGET
                                                                                 : 0;
    desc->Pool = Pool();
    desc->MultiSampleType = 0;
    desc->Width = store.width;
    desc->Height = store.height;
    return D3D_OK;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* lockedRect, const D3DRECT* rect, uint32_t flags) {
    if (texture)
        return texture->LockRect(level, lockedRect, rect, flags);
    if (!lockedRect || locked || kind != SURFACE_PLAIN)
        return D3DERR_INVALIDCALL;
    uint32_t offset = 0;
    if (rect) {
        if (rect->x1 < 0 || rect->y1 < 0 || uint32_t(rect->x2) > store.width || uint32_t(rect->y2) > store.height)
            return D3DERR_INVALIDCALL;
        offset = uint32_t(rect->y1) * store.pitch + FormatRowPitch(store.format, uint32_t(rect->x1));
    }
    locked = true;
    store.uniform = false;
    lockedRect->Pitch = int(store.pitch);
    lockedRect->pBits = store.bytes.data() + offset;
    return D3D_OK;
}

HRESULT SurfaceImpl::UnlockRect() {
    if (texture)
        return texture->UnlockRect(level);
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

DeclarationImpl::DeclarationImpl(const D3DVERTEXELEMENT9* e) {
    for (int i = 0; e && e[i].Stream != 0xFF && i < 64; ++i)
        elements.push_back(e[i]);
}

int DeclarationImpl::GetElements(D3DVERTEXELEMENT9* out, int capacity) {
    int n = std::min(capacity, int(elements.size()));
    for (int i = 0; i < n; ++i)
        out[i] = elements[size_t(i)];
    return int(elements.size());
}

ShaderImpl::ShaderImpl(CommonDevice* device, bool pixel, const char* glsl, const ShaderConstant* table, int count)
    : DeviceChild(device, D3DPOOL_MANAGED, false), pixel(pixel), source(glsl ? glsl : "") {
    names.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        names.emplace_back(table[i].Name ? table[i].Name : "");
    for (int i = 0; i < count; ++i)
        constants.push_back(ShaderConstant{names[size_t(i)].c_str(), table[i].Register, table[i].Count});
}

const ShaderConstant* ShaderImpl::GetConstant(int index) {
    return index >= 0 && index < int(constants.size()) ? &constants[size_t(index)] : nullptr;
}

int ShaderImpl::FindConstant(const char* name) {
    for (const ShaderConstant& c : constants)
        if (name && std::strcmp(c.Name, name) == 0)
            return c.Register;
    return -1;
}

HRESULT QueryImpl::Issue(uint32_t flags) {
    issued = true;
    return Device() ? Device()->OnQueryIssue(*this, flags) : D3DERR_DEVICELOST;
}

HRESULT QueryImpl::GetData(void* data, uint32_t size, uint32_t flags) {
    if (!Device())
        return D3DERR_DEVICELOST;
    return Device()->OnQueryGetData(*this, data, size, flags);
}

uint32_t ReadPixelARGB(const PixelStore& s, uint32_t x, uint32_t y) {
    if (x >= s.width || y >= s.height || FormatBytesPerPixel(s.format) != 4 || s.bytes.empty())
        return 0;
    uint32_t v;
    std::memcpy(&v, s.bytes.data() + y * s.pitch + x * 4, 4);
    return s.format == D3DFMT_X8R8G8B8 ? (v | 0xFF000000u) : v;
}

void WritePixelARGB(PixelStore& s, uint32_t x, uint32_t y, uint32_t argb) {
    if (x >= s.width || y >= s.height || FormatBytesPerPixel(s.format) != 4 || s.bytes.empty())
        return;
    s.uniform = false;
    std::memcpy(s.bytes.data() + y * s.pitch + x * 4, &argb, 4);
}

// Device ------------------------------------------------------------------

CommonDevice::CommonDevice(bool extended, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps,
                           uint32_t textureMemory)
    : m_extended(extended), m_params(params), m_caps(caps), m_textureMemory(textureMemory) {
    for (int i = 0; i < 256; ++i) {
        uint16_t v = uint16_t(i * 257);
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
    }
    ResetStates();
}

CommonDevice::~CommonDevice() {
    ReleaseBindings();
    if (m_backBuffer)
        m_backBuffer->Release();
    if (m_autoDepth)
        m_autoDepth->Release();
    m_backBuffer = m_autoDepth = nullptr;
    for (DeviceChild* c : m_children)
        c->Orphan();
    m_children.clear();
}

void CommonDevice::ResetStates() {
    ++m_statesGeneration;
    ++m_texturesGeneration;
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    m_renderStates[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? 1 : 0;
    m_renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_renderStates[D3DRS_SHADEMODE] = 2;
    m_renderStates[D3DRS_ZWRITEENABLE] = 1;
    m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILFAIL] = m_renderStates[D3DRS_STENCILZFAIL] = m_renderStates[D3DRS_STENCILPASS] =
        D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_CCW_STENCILFAIL] = m_renderStates[D3DRS_CCW_STENCILZFAIL] =
        m_renderStates[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILFUNC] = m_renderStates[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILMASK] = m_renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    // The write masks of render targets 1 to 3.
    for (uint32_t state = 190; state <= 192; ++state)
        m_renderStates[state] = 0xF;
    m_renderStates[D3DRS_BLENDOP] = m_renderStates[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    m_renderStates[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    for (auto& s : m_samplerStates) {
        std::fill(std::begin(s), std::end(s), 0u);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    m_viewport = D3DVIEWPORT9{0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.0f, 1.0f};
    m_scissor = D3DRECT{0, 0, int32_t(m_params.BackBufferWidth), int32_t(m_params.BackBufferHeight)};
}

void CommonDevice::CreateSwapSurfaces() {
    if (m_params.BackBufferWidth == 0)
        m_params.BackBufferWidth = 640;
    if (m_params.BackBufferHeight == 0)
        m_params.BackBufferHeight = 480;
    if (m_params.BackBufferFormat == D3DFMT_UNKNOWN)
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
    D3DFORMAT bb = m_params.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    m_backBuffer = new SurfaceImpl(this, SURFACE_BACKBUFFER, m_params.BackBufferWidth, m_params.BackBufferHeight, bb,
                                   D3DPOOL_DEFAULT, false);
    OnSurfaceCreated(*m_backBuffer);
    if (m_params.EnableAutoDepthStencil) {
        D3DFORMAT df = IsDepthFormat(m_params.AutoDepthStencilFormat) ? m_params.AutoDepthStencilFormat : D3DFMT_D24S8;
        m_autoDepth = new SurfaceImpl(this, SURFACE_DEPTH, m_params.BackBufferWidth, m_params.BackBufferHeight, df,
                                      D3DPOOL_DEFAULT, false);
        OnSurfaceCreated(*m_autoDepth);
    }
    Assign(m_targets[0], m_backBuffer);
    Assign(m_depth, m_autoDepth);
    ResetStates();
}

void CommonDevice::ReleaseBindings() {
    ++m_targetsGeneration;
    ++m_texturesGeneration;
    ++m_streamsGeneration;
    for (auto& t : m_targets)
        Assign<SurfaceImpl>(t, nullptr);
    Assign<SurfaceImpl>(m_depth, nullptr);
    for (auto& t : m_textures)
        Assign<IDirect3DTexture9>(t, nullptr);
    for (auto& s : m_streams) {
        Assign<IDirect3DVertexBuffer9>(s.buffer, nullptr);
        s = StreamBinding{};
    }
    Assign<IDirect3DIndexBuffer9>(m_indices, nullptr);
    Assign<DeclarationImpl>(m_declaration, nullptr);
    Assign<ShaderImpl>(m_vertexShader, nullptr);
    Assign<ShaderImpl>(m_pixelShader, nullptr);
}

void CommonDevice::Track(DeviceChild* child, bool counted) {
    m_children.push_back(child);
    if (counted)
        ++m_liveDefault;
}

void CommonDevice::Untrack(DeviceChild* child, bool counted) {
    // Searched from the newest: most children that go are a frame's own
    // surfaces and views, made after the device's thousands of resources.
    auto it = std::find(m_children.rbegin(), m_children.rend(), child);
    if (it != m_children.rend())
        m_children.erase(std::next(it).base());
    if (counted)
        --m_liveDefault;
}

HRESULT CommonDevice::Invalid(const char* what) {
    ++invalidCalls;
    DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : device call refused: %s\n", what);
    return D3DERR_INVALIDCALL;
}

HRESULT CommonDevice::OnQueryGetData(QueryImpl& q, void* data, uint32_t size, uint32_t) {
    if (!q.issued)
        return D3DERR_INVALIDCALL;
    if (data && size >= 4) {
        uint32_t answer = q.type == D3DQUERYTYPE_EVENT ? 1u : 0u;
        std::memcpy(data, &answer, 4);
    }
    return D3D_OK;
}

HRESULT CommonDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params)
        return Invalid("reset without parameters");
    if (!m_extended && m_liveDefault > 0) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : reset refused: %d default-pool objects still live\n", m_liveDefault);
        ++invalidCalls;
        return D3DERR_INVALIDCALL;
    }
    if (m_state == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    ++m_resets;
    HRESULT hr = DoReset(*params);
    if (FAILED(hr))
        return hr;
    ReleaseBindings();
    if (m_backBuffer)
        m_backBuffer->Release();
    if (m_autoDepth)
        m_autoDepth->Release();
    m_backBuffer = m_autoDepth = nullptr;
    m_params = *params;
    CreateSwapSurfaces();
    *params = m_params;
    m_state = D3D_OK;
    m_inScene = false;
    return D3D_OK;
}

HRESULT CommonDevice::ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* mode) {
    if (!m_extended)
        return Invalid("extended reset on a plain device");
    if (params && !params->Windowed && (!mode || mode->Size != sizeof(D3DDISPLAYMODEEX)))
        return Invalid("full-screen extended reset without a display mode");
    return Reset(params);
}

HRESULT CommonDevice::Present() {
    if (m_state != D3D_OK)
        return m_state == D3DERR_DEVICENOTRESET ? D3DERR_DEVICELOST : m_state;
    if (m_inScene)
        return Invalid("present inside a scene");
    ++m_presents;
    return m_pixelsDrawn ? DoPresent() : D3D_OK;
}

HRESULT CommonDevice::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT CommonDevice::GetPresentParameters(D3DPRESENT_PARAMETERS* params) {
    if (!params)
        return D3DERR_INVALIDCALL;
    *params = m_params;
    return D3D_OK;
}

HRESULT CommonDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!texture)
        return Invalid("texture without out pointer");
    *texture = nullptr;
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return Invalid("texture size");
    if (FormatBytesPerPixel(format) == 0 && !IsCompressedFormat(format))
        return Invalid("texture format");
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(format)))
        return Invalid("render-target texture outside the default pool");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Invalid("dynamic texture in the managed pool");
    if (m_state != D3D_OK && pool == D3DPOOL_DEFAULT && m_state != D3DERR_DEVICENOTRESET)
        return m_state;
    auto* t = new TextureImpl(this, width, height, levels, usage, format, pool);
    OnTextureCreated(*t);
    *texture = t;
    return D3D_OK;
}

HRESULT CommonDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DCubeTexture9** texture) {
    if (!texture)
        return Invalid("cube texture without out pointer");
    *texture = nullptr;
    if (edge == 0 || edge > 16384)
        return Invalid("cube texture size");
    if ((FormatBytesPerPixel(format) == 0 && !IsCompressedFormat(format)) || (usage & D3DUSAGE_RENDERTARGET))
        return Invalid("cube texture format");
    if (m_state != D3D_OK && pool == D3DPOOL_DEFAULT && m_state != D3DERR_DEVICENOTRESET)
        return m_state;
    auto* t = new CubeTextureImpl(this, edge, levels, usage, format, pool);
    OnTextureCreated(*t);
    *texture = t;
    return D3D_OK;
}

HRESULT CommonDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                          uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DVolumeTexture9** texture) {
    if (!texture)
        return Invalid("volume texture without out pointer");
    *texture = nullptr;
    if (width == 0 || height == 0 || depth == 0 || width > 2048 || height > 2048 || depth > 2048)
        return Invalid("volume texture size");
    if (FormatBytesPerPixel(format) == 0 || (usage & D3DUSAGE_RENDERTARGET))
        return Invalid("volume texture format");
    if (m_state != D3D_OK && pool == D3DPOOL_DEFAULT && m_state != D3DERR_DEVICENOTRESET)
        return m_state;
    auto* t = new VolumeTextureImpl(this, width, height, depth, levels, usage, format, pool);
    OnTextureCreated(*t);
    *texture = t;
    return D3D_OK;
}

HRESULT CommonDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, D3DPOOL pool,
                                         IDirect3DVertexBuffer9** buffer) {
    if (!buffer)
        return Invalid("vertex buffer without out pointer");
    *buffer = nullptr;
    if (length == 0 || length > (256u << 20))
        return Invalid("vertex buffer size");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Invalid("dynamic vertex buffer in the managed pool");
    *buffer = new VertexBufferImpl(this, length, usage, pool);
    return D3D_OK;
}

HRESULT CommonDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DIndexBuffer9** buffer) {
    if (!buffer)
        return Invalid("index buffer without out pointer");
    *buffer = nullptr;
    if (length == 0 || length > (256u << 20) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return Invalid("index buffer size or format");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Invalid("dynamic index buffer in the managed pool");
    *buffer = new IndexBufferImpl(this, length, usage, pool, format);
    return D3D_OK;
}

HRESULT CommonDevice::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                         IDirect3DSurface9** surface) {
    if (!surface)
        return Invalid("render target without out pointer");
    *surface = nullptr;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || !IsRenderTargetFormat(format))
        return Invalid("render target size or format");
    auto* s = new SurfaceImpl(this, SURFACE_RENDERTARGET, width, height, format, D3DPOOL_DEFAULT, true);
    OnSurfaceCreated(*s);
    *surface = s;
    return D3D_OK;
}

HRESULT CommonDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, bool,
                                                IDirect3DSurface9** surface) {
    if (!surface)
        return Invalid("depth surface without out pointer");
    *surface = nullptr;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || !IsDepthFormat(format))
        return Invalid("depth surface size or format");
    auto* s = new SurfaceImpl(this, SURFACE_DEPTH, width, height, format, D3DPOOL_DEFAULT, true);
    OnSurfaceCreated(*s);
    *surface = s;
    return D3D_OK;
}

HRESULT CommonDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DSurface9** surface) {
    if (!surface)
        return Invalid("plain surface without out pointer");
    *surface = nullptr;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || FormatBytesPerPixel(format) == 0)
        return Invalid("plain surface size or format");
    *surface = new SurfaceImpl(this, SURFACE_PLAIN, width, height, format, pool, pool == D3DPOOL_DEFAULT);
    return D3D_OK;
}

HRESULT CommonDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                              IDirect3DVertexDeclaration9** declaration) {
    if (!elements || !declaration)
        return Invalid("vertex declaration");
    *declaration = new DeclarationImpl(elements);
    return D3D_OK;
}

HRESULT CommonDevice::CreateShaderStage(bool pixel, const char* glsl, const ShaderConstant* constants, int count,
                                        IDirect3DShader9** shader) {
    const char* what = pixel ? "pixel shader" : "vertex shader";
    const uint32_t registers = pixel ? kPixelShaderRegisters : kVertexShaderRegisters;
    if (!glsl || !shader || count < 0 || (count > 0 && !constants))
        return Invalid(what);
    for (int i = 0; i < count; ++i)
        if (!constants[i].Name || constants[i].Count == 0 || constants[i].Register + constants[i].Count > registers)
            return Invalid(pixel ? "pixel shader constant table" : "vertex shader constant table");
    auto* s = new ShaderImpl(this, pixel, glsl, constants, count);
    if (!OnShaderCreated(*s)) {
        s->Release();
        *shader = nullptr;
        return E_FAIL;
    }
    *shader = s;
    return D3D_OK;
}

HRESULT CommonDevice::CreateVertexShader(const char* glsl, const ShaderConstant* constants, int count,
                                         IDirect3DShader9** shader) {
    return CreateShaderStage(false, glsl, constants, count, shader);
}

HRESULT CommonDevice::CreatePixelShader(const char* glsl, const ShaderConstant* constants, int count,
                                        IDirect3DShader9** shader) {
    return CreateShaderStage(true, glsl, constants, count, shader);
}

HRESULT CommonDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    const bool timer = type == D3DQUERYTYPE_TIMESTAMP || type == D3DQUERYTYPE_TIMESTAMPFREQ;
    if (type != D3DQUERYTYPE_EVENT && type != D3DQUERYTYPE_OCCLUSION && !(timer && HasTimestamps()))
        return D3DERR_NOTAVAILABLE;
    if (!query) // asking whether the type exists
        return D3D_OK;
    *query = new QueryImpl(this, type);
    return D3D_OK;
}

HRESULT CommonDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, IDirect3DSurface9** surface) {
    if (!surface || swapChain != 0 || !m_backBuffer || index >= std::max(1u, m_params.BackBufferCount))
        return Invalid("back buffer");
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT CommonDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (!surface)
        return Invalid("depth surface");
    *surface = m_depth;
    if (!m_depth)
        return D3DERR_NOTFOUND;
    m_depth->AddRef();
    return D3D_OK;
}

HRESULT CommonDevice::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
    if (!surface || index >= 4)
        return Invalid("render target index");
    *surface = m_targets[index];
    if (!m_targets[index])
        return D3DERR_NOTFOUND;
    m_targets[index]->AddRef();
    return D3D_OK;
}

HRESULT CommonDevice::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
    if (index >= 4 || (index == 0 && !surface))
        return Invalid("render target index");
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (s && s->kind != SURFACE_BACKBUFFER && s->kind != SURFACE_RENDERTARGET &&
        !(s->kind == SURFACE_TEXTURE_LEVEL && (s->texture->usage & D3DUSAGE_RENDERTARGET)))
        return Invalid("surface is not a render target");
    ++m_targetsGeneration;
    Assign(m_targets[index], s);
    if (index == 0 && s) {
        ++m_statesGeneration;
        // Setting target 0 resets the viewport to the whole target.
        m_viewport = D3DVIEWPORT9{0, 0, s->Store().width, s->Store().height, 0.0f, 1.0f};
        m_scissor = D3DRECT{0, 0, int32_t(s->Store().width), int32_t(s->Store().height)};
    }
    return D3D_OK;
}

HRESULT CommonDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (s && s->kind != SURFACE_DEPTH)
        return Invalid("surface is not a depth surface");
    ++m_targetsGeneration;
    Assign(m_depth, s);
    return D3D_OK;
}

HRESULT CommonDevice::StretchRect(IDirect3DSurface9* source, const D3DRECT* sourceRect, IDirect3DSurface9* dest,
                                  const D3DRECT* destRect, uint32_t filter) {
    auto* s = static_cast<SurfaceImpl*>(source);
    auto* d = static_cast<SurfaceImpl*>(dest);
    if (!s || !d || s == d)
        return Invalid("stretch copy surfaces");
    D3DRECT sr = sourceRect ? *sourceRect : D3DRECT{0, 0, int32_t(s->Store().width), int32_t(s->Store().height)};
    D3DRECT dr = destRect ? *destRect : D3DRECT{0, 0, int32_t(d->Store().width), int32_t(d->Store().height)};
    auto inside = [](const D3DRECT& r, const PixelStore& p) {
        return r.x1 >= 0 && r.y1 >= 0 && r.x1 < r.x2 && r.y1 < r.y2 && uint32_t(r.x2) <= p.width &&
               uint32_t(r.y2) <= p.height;
    };
    if (!inside(sr, s->Store()) || !inside(dr, d->Store()))
        return Invalid("stretch copy rectangle");
    return m_pixelsDrawn ? DoStretchRect(*s, sr, *d, dr, filter) : D3D_OK;
}

HRESULT CommonDevice::DoStretchRect(SurfaceImpl& s, const D3DRECT& sr, SurfaceImpl& d, const D3DRECT& dr, uint32_t) {
    PixelStore& src = s.Store();
    PixelStore& dst = d.Store();
    // A side whose pixels live only in the backend has none here to copy.
    if (FormatBytesPerPixel(src.format) != 4 || FormatBytesPerPixel(dst.format) != 4 || src.bytes.empty() ||
        dst.bytes.empty())
        return D3D_OK;
    uint32_t dw = uint32_t(dr.x2 - dr.x1), dh = uint32_t(dr.y2 - dr.y1);
    uint32_t sw = uint32_t(sr.x2 - sr.x1), sh = uint32_t(sr.y2 - sr.y1);
    dst.uniform = false;
    if (sw == dw && sh == dh && src.format == dst.format) {
        for (uint32_t y = 0; y < dh; ++y)
            std::memcpy(dst.bytes.data() + size_t(dr.y1 + y) * dst.pitch + size_t(dr.x1) * 4,
                        src.bytes.data() + size_t(sr.y1 + y) * src.pitch + size_t(sr.x1) * 4, size_t(dw) * 4);
        return D3D_OK;
    }
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x)
            WritePixelARGB(dst, uint32_t(dr.x1) + x, uint32_t(dr.y1) + y,
                           ReadPixelARGB(src, uint32_t(sr.x1) + x * sw / dw, uint32_t(sr.y1) + y * sh / dh));
    return D3D_OK;
}

HRESULT CommonDevice::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) {
    auto* t = static_cast<SurfaceImpl*>(target);
    auto* d = static_cast<SurfaceImpl*>(dest);
    if (!t || !d || d->kind != SURFACE_PLAIN || d->Pool() != D3DPOOL_SYSTEMMEM ||
        t->Store().width != d->Store().width || t->Store().height != d->Store().height ||
        FormatBytesPerPixel(t->Store().format) != FormatBytesPerPixel(d->Store().format))
        return Invalid("render-target read-back surfaces");
    return m_pixelsDrawn ? DoReadTarget(*t, *d) : D3D_OK;
}

HRESULT CommonDevice::DoReadTarget(SurfaceImpl& target, SurfaceImpl& dest) {
    dest.store.bytes = target.Store().bytes;
    dest.store.uniform = false;
    return D3D_OK;
}

HRESULT CommonDevice::BeginScene() {
    if (m_inScene)
        return Invalid("scene already begun");
    m_inScene = true;
    return D3D_OK;
}

HRESULT CommonDevice::EndScene() {
    if (!m_inScene)
        return Invalid("scene not begun");
    m_inScene = false;
    return D3D_OK;
}

HRESULT CommonDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                            uint32_t stencil) {
    if ((count > 0 && !rects) || (flags & ~7u) || flags == 0)
        return Invalid("clear arguments");
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth)
        return Invalid("clear of a missing depth surface");
    if ((flags & D3DCLEAR_STENCIL) && !FormatHasStencil(m_depth->Store().format))
        return Invalid("clear of a missing stencil");
    return m_pixelsDrawn ? DoClear(flags, color, z, stencil) : D3D_OK;
}

HRESULT CommonDevice::DoClear(uint32_t flags, uint32_t color, float, uint32_t) {
    if ((flags & D3DCLEAR_TARGET) && m_targets[0]) {
        PixelStore& s = m_targets[0]->Store();
        uint32_t x2 = std::min<uint32_t>(s.width, m_viewport.X + m_viewport.Width);
        uint32_t y2 = std::min<uint32_t>(s.height, m_viewport.Y + m_viewport.Height);
        // Clears fill whole shadow maps every frame and dominated headless runs:
        // the first row is built by doubling and copied down, so the work is
        // block copies (or one memset for a colour of four equal bytes).
        if (FormatBytesPerPixel(s.format) == 4 && m_viewport.X < x2 && m_viewport.Y < y2 && !s.bytes.empty()) {
            const bool whole = m_viewport.X == 0 && m_viewport.Y == 0 && x2 == s.width && y2 == s.height;
            if (!(whole && s.uniform && s.uniformColour == color))
                FillRect32(s.bytes.data(), s.pitch, m_viewport.X, m_viewport.Y, x2, y2, color);
            s.uniform = whole || (s.uniform && s.uniformColour == color);
            s.uniformColour = color;
        }
    }
    return D3D_OK;
}

HRESULT CommonDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 || viewport->MinZ > viewport->MaxZ)
        return Invalid("viewport");
    ++m_statesGeneration;
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT CommonDevice::GetViewport(D3DVIEWPORT9* viewport) {
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT CommonDevice::SetScissorRect(const D3DRECT* rect) {
    if (!rect)
        return Invalid("scissor rectangle");
    ++m_statesGeneration;
    m_scissor = *rect;
    return D3D_OK;
}

HRESULT CommonDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    if (uint32_t(state) >= kMaxRenderStates)
        return Invalid("render state number");
    if (m_renderStates[state] != value) {
        m_renderStates[state] = value;
        ++m_statesGeneration;
    }
    return D3D_OK;
}

HRESULT CommonDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
    if (uint32_t(state) >= kMaxRenderStates || !value)
        return D3DERR_INVALIDCALL;
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT CommonDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) {
    if (sampler >= kMaxSamplers || uint32_t(type) >= kMaxSamplerStates)
        return Invalid("sampler state");
    if (m_samplerStates[sampler][type] != value) {
        m_samplerStates[sampler][type] = value;
        ++m_texturesGeneration;
    }
    return D3D_OK;
}

HRESULT CommonDevice::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) {
    if (sampler >= kMaxSamplers || uint32_t(type) >= kMaxSamplerStates || !value)
        return D3DERR_INVALIDCALL;
    *value = m_samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT CommonDevice::SetTexture(uint32_t stage, IDirect3DTexture9* texture) {
    if (stage >= kMaxSamplers)
        return Invalid("texture stage");
    ++m_texturesGeneration;
    Assign(m_textures[stage], texture);
    return D3D_OK;
}

HRESULT CommonDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix || uint32_t(state) >= kMaxTransforms)
        return Invalid("transform");
    for (auto& t : m_transforms)
        if (t.first == state) {
            t.second = *matrix;
            return D3D_OK;
        }
    m_transforms.emplace_back(state, *matrix);
    return D3D_OK;
}

HRESULT CommonDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix)
        return D3DERR_INVALIDCALL;
    for (auto& t : m_transforms)
        if (t.first == state) {
            *matrix = t.second;
            return D3D_OK;
        }
    std::memset(matrix, 0, sizeof(*matrix));
    for (int i = 0; i < 4; ++i)
        matrix->m[i][i] = 1.0f;
    return D3D_OK;
}

HRESULT CommonDevice::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                      uint32_t stride) {
    if (stream >= kMaxStreams)
        return Invalid("stream number");
    ++m_streamsGeneration;
    Assign(m_streams[stream].buffer, buffer);
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT CommonDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
    ++m_streamsGeneration;
    Assign(m_indices, buffer);
    return D3D_OK;
}

HRESULT CommonDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    ++m_streamsGeneration;
    Assign(m_declaration, static_cast<DeclarationImpl*>(declaration));
    m_fvf = 0;
    return D3D_OK;
}

HRESULT CommonDevice::SetFVF(uint32_t fvf) {
    D3DVERTEXELEMENT9 e[16];
    int n = ElementsFromFVF(fvf, e, 16);
    ++m_streamsGeneration;
    m_fvfElements.assign(e, e + n);
    m_fvf = fvf;
    Assign<DeclarationImpl>(m_declaration, nullptr);
    return D3D_OK;
}

const std::vector<D3DVERTEXELEMENT9>& CommonDevice::CurrentElements() {
    return m_declaration ? m_declaration->elements : m_fvfElements;
}

HRESULT CommonDevice::SetVertexShader(IDirect3DShader9* shader) {
    if (shader && shader->IsPixelShader())
        return Invalid("pixel shader given as vertex shader");
    Assign(m_vertexShader, static_cast<ShaderImpl*>(shader));
    return D3D_OK;
}

HRESULT CommonDevice::SetPixelShader(IDirect3DShader9* shader) {
    if (shader && !shader->IsPixelShader())
        return Invalid("vertex shader given as pixel shader");
    Assign(m_pixelShader, static_cast<ShaderImpl*>(shader));
    return D3D_OK;
}

HRESULT CommonDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    if (!data || uint64_t(start) + count > kVertexShaderRegisters)
        return Invalid("vertex shader constants out of range");
    std::memcpy(m_vsConstants[start], data, count * 16);
    ++m_vsConstantsGeneration;
    return D3D_OK;
}

HRESULT CommonDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    if (!data || uint64_t(start) + count > kPixelShaderRegisters)
        return Invalid("pixel shader constants out of range");
    std::memcpy(m_psConstants[start], data, count * 16);
    ++m_psConstantsGeneration;
    return D3D_OK;
}

HRESULT CommonDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primCount) {
    if (!m_inScene)
        return Invalid("draw outside a scene");
    uint32_t n = PrimitiveVertexCount(type, primCount);
    if (n == 0)
        return Invalid("draw of no primitives");
    const StreamBinding& s = m_streams[0];
    if (!s.buffer || s.stride == 0)
        return Invalid("draw without a vertex stream");
    uint64_t end = uint64_t(s.offset) + (uint64_t(startVertex) + n) * s.stride;
    if (end > static_cast<VertexBufferImpl*>(s.buffer)->desc.Size)
        return Invalid("draw past the end of its vertex buffer");
    if (!m_pixelsDrawn)
        return D3D_OK;
    return DoDraw(0, type, 0, startVertex, n, primCount, nullptr, 0);
}

HRESULT CommonDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t, uint32_t numVertices,
                                           uint32_t startIndex, uint32_t primCount) {
    if (!m_inScene)
        return Invalid("draw outside a scene");
    uint32_t n = PrimitiveVertexCount(type, primCount);
    if (n == 0)
        return Invalid("draw of no primitives");
    const StreamBinding& s = m_streams[0];
    if (!s.buffer || s.stride == 0 || !m_indices)
        return Invalid("indexed draw without its buffers");
    auto* ib = static_cast<IndexBufferImpl*>(m_indices);
    uint32_t indexBytes = ib->desc.Format == D3DFMT_INDEX32 ? 4 : 2;
    if ((uint64_t(startIndex) + n) * indexBytes > ib->desc.Size)
        return Invalid("draw past the end of its index buffer");
    if (baseVertex < 0)
        return Invalid("negative base vertex");
    if (!m_pixelsDrawn)
        return D3D_OK;
    return DoDraw(1, type, baseVertex, startIndex, numVertices, primCount, nullptr, 0);
}

HRESULT CommonDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices,
                                      uint32_t stride) {
    if (!m_inScene)
        return Invalid("draw outside a scene");
    uint32_t n = PrimitiveVertexCount(type, primCount);
    if (n == 0 || !vertices || stride == 0)
        return Invalid("draw from memory arguments");
    // The stream-0 binding is cleared after a draw from memory, as the device does.
    HRESULT hr = m_pixelsDrawn ? DoDraw(2, type, 0, 0, n, primCount, vertices, stride) : D3D_OK;
    Assign<IDirect3DVertexBuffer9>(m_streams[0].buffer, nullptr);
    m_streams[0] = StreamBinding{};
    ++m_streamsGeneration;
    return hr;
}

void CommonDevice::SetGammaRamp(const D3DGAMMARAMP* ramp) {
    if (ramp)
        m_gamma = *ramp;
}

void CommonDevice::GetGammaRamp(D3DGAMMARAMP* ramp) {
    if (ramp)
        *ramp = m_gamma;
}

void CommonDevice::KeepPresentedFrame(const PixelStore& backBuffer) {
    m_presented.format = D3DFMT_A8R8G8B8;
    m_presented.width = backBuffer.width;
    m_presented.height = backBuffer.height;
    m_presented.pitch = backBuffer.width * 4;
    m_presented.bytes.resize(size_t(m_presented.pitch) * backBuffer.height);
    bool fourBytes = FormatBytesPerPixel(backBuffer.format) == 4;
    for (uint32_t y = 0; y < backBuffer.height; ++y) {
        uint8_t* out = m_presented.bytes.data() + size_t(y) * m_presented.pitch;
        if (!fourBytes) {
            std::memset(out, 0, m_presented.pitch);
            continue;
        }
        const uint8_t* in = backBuffer.bytes.data() + size_t(y) * backBuffer.pitch;
        for (uint32_t x = 0; x < backBuffer.width; ++x, in += 4, out += 4) {
            uint32_t v;
            std::memcpy(&v, in, 4);
            v |= 0xFF000000u;
            std::memcpy(out, &v, 4);
        }
    }
    m_hasPresented = true;
}

bool CommonDevice::GetPresentedFrame(uint32_t* width, uint32_t* height, const uint32_t** pixels) {
    if (!m_hasPresented)
        return false;
    *width = m_presented.width;
    *height = m_presented.height;
    *pixels = reinterpret_cast<const uint32_t*>(m_presented.bytes.data());
    return true;
}
