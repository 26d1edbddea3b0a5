// Buffer creation, pools, lock flags and the two accounts.
#include "Engine3d/Render/VertexBufferD3D.h"

#include "Engine3d/Render/ShaderProgram.h"

#include "Engine3d/Render/D3DApp.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

BufferStats g_vertexStats;
BufferStats g_indexStats;

IDirect3DDevice9* Device() {
    CD3DApplication* app = GetD3DApplication();
    // Tools and tests without a framework make buffers on the shader programs' device.
    return app ? app->GetDevice() : ShaderDevice();
}

// Direct3D 9 refuses dynamic buffers in the managed pool, and an extended device has no managed
// pool at all. On a plain device, buffers in the default pool must be released before a reset.
D3DPOOL PoolFor(bool dynamic) {
    CD3DApplication* app = GetD3DApplication();
    bool extended = app && app->UsesExtendedDevice();
    return dynamic || extended ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

uint32_t UsageFor(bool dynamic) {
    return D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0);
}

// Discard and no-overwrite are valid only on dynamic buffers. Discard hands out fresh memory while
// the GPU may still read the old contents; without it the caller promises not to touch data that
// issued draws still use.
uint32_t LockFlags(bool dynamic, bool discard) {
    if (!dynamic)
        return 0;
    return discard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
}

// The largest size is a high-water mark that Unbook does not lower. Video memory is added here but
// subtracted in ReleaseBooked, not in Unbook.
void Book(BufferStats& stats, bool dynamic, uint32_t size) {
    BufferStatsHalf& h = dynamic ? stats.dynamicHalf : stats.staticHalf;
    ++h.count;
    h.bytes += size;
    if (size > h.largest)
        h.largest = size;
    VideoRamUsed() += float(size);
}

void Unbook(BufferStats& stats, bool dynamic, uint32_t size) {
    BufferStatsHalf& h = dynamic ? stats.dynamicHalf : stats.staticHalf;
    --h.count;
    h.bytes -= size;
}

} // namespace

uint64_t& BufferBytesUploaded() {
    static uint64_t bytes = 0;
    return bytes;
}

namespace {

// The two wrappers differ only in their buffer type and account.
template <class Buffer>
bool LockBuffer(Buffer* buffer, bool dynamic, uint32_t offset, uint32_t bytes, void** data, bool discard) {
    if (!buffer || !data)
        return false;
    return SUCCEEDED(buffer->Lock(offset, bytes, data, LockFlags(dynamic, discard)));
}

template <class Buffer> void ReleaseBooked(Buffer*& buffer, BufferStats& stats, bool dynamic, uint32_t size) {
    // A null buffer ends the call before any account changes, so releasing twice subtracts once.
    // Size 0 was never booked, hence the test before Unbook.
    if (!buffer)
        return;
    if (size != 0)
        Unbook(stats, dynamic, size);
    buffer->Release();
    buffer = nullptr;
    VideoRamUsed() -= float(size);
}

} // namespace

BufferStats& VertexBufferStats() {
    return g_vertexStats;
}

BufferStats& IndexBufferStats() {
    return g_indexStats;
}

// Index buffers ---------------------------------------------------------

CIndexBufferD3D::~CIndexBufferD3D() {
    ReleaseBuffer();
}

bool CIndexBufferD3D::Create(uint32_t bytes, bool dynamic) {
    // Must come before the size and kind are overwritten, because Release takes the old values off
    // the account. When a static buffer of 4096 bytes gives way to a dynamic one of 1024, the
    // static half has to lose 4096.
    if (m_buffer)
        Release();
    m_size = bytes;
    m_dynamic = dynamic;
    IDirect3DDevice9* device = Device();
    if (!device) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : index buffer without a device\n");
        return false;
    }
    HRESULT hr = device->CreateIndexBuffer(bytes, UsageFor(dynamic), D3DFMT_INDEX16, PoolFor(dynamic), &m_buffer);
    if (FAILED(hr)) {
        m_buffer = nullptr;
        return false;
    }
    if (m_buffer && m_size != 0)
        Book(g_indexStats, m_dynamic, m_size);
    active = true;
    return true;
}

bool CIndexBufferD3D::CreateFromIndexList(const uint16_t* indices, uint32_t count, bool dynamic) {
    if (!indices || !CreateForIndices(count, dynamic))
        return false;
    void* data = nullptr;
    // Offset 0 with 0 bytes locks the whole buffer. A dynamic buffer is locked with discard, which
    // suits a full rewrite.
    if (!Lock(0, 0, &data, dynamic))
        return false;
    std::memcpy(data, indices, size_t(count) * 2);
    Unlock();
    return true;
}

bool CIndexBufferD3D::Lock(uint32_t offset, uint32_t bytes, void** data, bool discard) {
    const bool locked = LockBuffer(m_buffer, m_dynamic, offset, bytes, data, discard);
    // Zero bytes means up to the end: offset 200 in a buffer of 1000 counts as 800. A failed lock
    // records 0, so a later Unlock adds nothing to the upload total.
    m_lockBytes = !locked ? 0 : bytes ? bytes : offset < m_size ? m_size - offset : 0;
    return locked;
}

bool CIndexBufferD3D::Unlock() {
    if (m_buffer)
        m_buffer->Unlock();
    BufferBytesUploaded() += m_lockBytes;
    // Cleared so that a second Unlock does not count the same bytes again.
    m_lockBytes = 0;
    return true;
}

// Leaves active as it is; ReleaseBuffer is the call that also clears it. Size and kind remain too,
// harmless once the pointer is null.
bool CIndexBufferD3D::Release() {
    ReleaseBooked(m_buffer, g_indexStats, m_dynamic, m_size);
    return true;
}

void CIndexBufferD3D::ReleaseBuffer() {
    active = false;
    Release();
}

// Vertex buffers --------------------------------------------------------

CVertexBufferD3D::~CVertexBufferD3D() {
    ReleaseBuffer();
}

bool CVertexBufferD3D::Create(uint32_t bytes, bool dynamic) {
    if (m_buffer)
        Release();
    m_size = bytes;
    m_dynamic = dynamic;
    IDirect3DDevice9* device = Device();
    if (!device) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : vertex buffer without a device\n");
        return false;
    }
    // The vertex format is passed as 0, so the device does not learn the layout from the buffer;
    // CreateFromVertexList keeps the list's format in m_fvf.
    HRESULT hr = device->CreateVertexBuffer(bytes, UsageFor(dynamic), 0, PoolFor(dynamic), &m_buffer);
    if (FAILED(hr)) {
        m_buffer = nullptr;
        return false;
    }
    // Booked under the same size and kind that Release later passes to ReleaseBooked; changing
    // either member while the buffer lives would unbalance the account.
    if (m_buffer && m_size != 0)
        Book(g_vertexStats, m_dynamic, m_size);
    active = true;
    return true;
}

bool CVertexBufferD3D::CreateFromVertexList(const CVertexList& list, bool dynamic) {
    m_fvf = list.fvf;
    if (!list.vertices || !Create(list.stride * list.count, dynamic))
        return false;
    void* data = nullptr;
    if (!Lock(0, 0, &data, dynamic))
        return false;
    // The copy length matches the size given to Create, stride times count, so the list must hold
    // that many bytes.
    std::memcpy(data, list.vertices, size_t(list.stride) * list.count);
    Unlock();
    return true;
}

bool CVertexBufferD3D::Lock(uint32_t offset, uint32_t bytes, void** data, bool discard) {
    const bool locked = LockBuffer(m_buffer, m_dynamic, offset, bytes, data, discard);
    // Same rule as for index buffers: 0 bytes counts from offset to the end, and an offset at or
    // past the end counts as 0 instead of wrapping below zero.
    m_lockBytes = !locked ? 0 : bytes ? bytes : offset < m_size ? m_size - offset : 0;
    return locked;
}

bool CVertexBufferD3D::Unlock() {
    if (m_buffer)
        m_buffer->Unlock();
    BufferBytesUploaded() += m_lockBytes;
    m_lockBytes = 0;
    return true;
}

bool CVertexBufferD3D::Release() {
    ReleaseBooked(m_buffer, g_vertexStats, m_dynamic, m_size);
    return true;
}

void CVertexBufferD3D::ReleaseBuffer() {
    active = false;
    Release();
}
