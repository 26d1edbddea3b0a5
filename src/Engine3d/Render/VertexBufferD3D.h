// Vertex and index buffers of the device for the rest of the renderer.
//
// A wrapper knows its size and whether it is dynamic, picks the pool and the
// usage from that (dynamic buffers, and every buffer on the extended device,
// live in the default pool and must be made again after a plain reset),
// locks with discard or no-overwrite, and keeps two accounts: the shared
// video-memory estimate and the buffer statistics of the overlay. Indices are
// 16-bit. Main thread only.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

// The render-resource base: the wrapper clears the active flag before it releases.
struct CRenderResource {
    enum Kind { RESOURCE_VERTEXBUFFER = 1, RESOURCE_INDEXBUFFER = 2 };
    explicit CRenderResource(Kind kind) : kind(kind) {}
    Kind kind;
    bool active = false;
};

struct BufferStatsHalf {
    uint32_t count = 0;
    uint32_t bytes = 0;
    uint32_t largest = 0; // never lowered
};
struct BufferStats {
    BufferStatsHalf staticHalf;
    BufferStatsHalf dynamicHalf;
};
BufferStats& VertexBufferStats();
BufferStats& IndexBufferStats();
// Bytes handed to the device by the unlocks of vertex and index buffers: the
// ranges that were locked (a lock of 0 bytes spans the rest of the buffer).
uint64_t& BufferBytesUploaded();

// A vertex list as the buffers copy it: stride x count bytes, its vertex format.
struct CVertexList {
    const void* vertices = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
    uint32_t fvf = 0;
};

class CIndexBufferD3D : public CRenderResource {
public:
    CIndexBufferD3D() : CRenderResource(RESOURCE_INDEXBUFFER) {}
    ~CIndexBufferD3D();
    bool Create(uint32_t bytes, bool dynamic);
    bool CreateForIndices(uint32_t count, bool dynamic) { return Create(count * 2, dynamic); }
    bool CreateFromIndexList(const uint16_t* indices, uint32_t count, bool dynamic);
    bool Lock(uint32_t offset, uint32_t bytes, void** data, bool discard);
    bool Unlock();
    bool Release();
    void ReleaseBuffer();
    uint32_t Size() const { return m_size; }
    bool IsDynamic() const { return m_dynamic; }
    IDirect3DIndexBuffer9* Buffer() const { return m_buffer; }

private:
    uint32_t m_size = 0;
    uint32_t m_lockBytes = 0;
    bool m_dynamic = false;
    IDirect3DIndexBuffer9* m_buffer = nullptr;
};

class CVertexBufferD3D : public CRenderResource {
public:
    CVertexBufferD3D() : CRenderResource(RESOURCE_VERTEXBUFFER) {}
    ~CVertexBufferD3D();
    bool Create(uint32_t bytes, bool dynamic);
    bool CreateForVertices(D3DPRIMITIVETYPE, uint32_t stride, uint32_t count, bool dynamic) {
        return Create(stride * count, dynamic);
    }
    bool CreateFromVertexList(const CVertexList& list, bool dynamic);
    bool Lock(uint32_t offset, uint32_t bytes, void** data, bool discard);
    bool Unlock();
    bool Release();
    void ReleaseBuffer();
    uint32_t Size() const { return m_size; }
    bool IsDynamic() const { return m_dynamic; }
    uint32_t VertexFormat() const { return m_fvf; }
    IDirect3DVertexBuffer9* Buffer() const { return m_buffer; }

private:
    uint32_t m_size = 0;
    uint32_t m_lockBytes = 0;
    bool m_dynamic = false;
    uint32_t m_fvf = 0;
    IDirect3DVertexBuffer9* m_buffer = nullptr;
};
