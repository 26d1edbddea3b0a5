// The simulated cloth's vertex slots, buffers and draws (see Cloth.h).
#include "PhysX/Cloth.h"

#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/physx/NxUtilLib.h"

#include <cstring>
#include <new>

namespace {

// The biggest slot count whose vertex list still fits a 32-bit byte size.
const uint64_t kMaxSlots = 0x7FFFFFFF / 64;

void PutV3D(uint8_t* at, const V3D& v) {
    if (at)
        std::memcpy(at, &v, sizeof(float) * 3);
}

template <class Buffer> void FreeBuffer(Buffer*& buffer) {
    if (!buffer)
        return;
    buffer->Release();
    buffer->~Buffer();
    MemFree(buffer);
    buffer = nullptr;
}

} // namespace

CCloth::CCloth() : IObjeto3D(OBJ3D_CLOTH) {
    ResetMeshFields();
}

int CCloth::ResetMeshFields() {
    InvalidateDeviceObjects();
    typeCode = OBJ3D_CLOTH;
    material = nullptr;
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    fvf = 0;
    stride = 0;
    frontCount = 0;
    totalCount = 0;
    drawnVertexCount = 0;
    indexCount = 0;
    indices.clear();
    return 0;
}

CCloth::~CCloth() {
    indices.clear();
    if (vertexBuffer || indexBuffer)
        InvalidateDeviceObjects();
    vertices.Release();
}

bool CCloth::Init(uint32_t factor, uint32_t vertexCount, uint32_t inputIndexCount, const V3D* positions,
                  const uint16_t* input, const float* uvs, CMaterial* mat) {
    if (factor < 1 || vertexCount == 0 || inputIndexCount == 0 || inputIndexCount % 3 != 0 || !positions || !input ||
        !uvs || uint64_t(factor) * vertexCount * 2 > kMaxSlots) {
        DebugPrintf("ERROR : CCloth::Init: bad cloth (factor %u, %u vertices, %u indices)\n", factor, vertexCount,
                    inputIndexCount);
        return false;
    }
    for (uint32_t i = 0; i < inputIndexCount; ++i)
        if (input[i] >= vertexCount) {
            DebugPrintf("ERROR : CCloth::Init: index %u at or beyond the %u vertices\n", unsigned(input[i]),
                        vertexCount);
            return false;
        }
    frontCount = factor * vertexCount;
    totalCount = 2 * frontCount;
    drawnVertexCount = vertexCount;
    indexCount = 2 * inputIndexCount;
    indices.assign(input, input + inputIndexCount);
    for (uint32_t t = 0; t < inputIndexCount; t += 3) {
        indices.push_back(input[t + 1]);
        indices.push_back(input[t]);
        indices.push_back(input[t + 2]);
    }

    std::vector<NxVec3> points(vertexCount), normals(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        points[i].set(positions[i].x, positions[i].y, positions[i].z);
    NxGetUtilLib()->NxCreateSmoothVertexNormals(inputIndexCount / 3, vertexCount, points.data(), nullptr, input,
                                                normals.data(), false);

    vertices.Reset(VF_TEX1TG);
    if (!vertices.SetCount(int(totalCount), true)) {
        indices.clear();
        indexCount = frontCount = totalCount = drawnVertexCount = 0;
        return false;
    }
    std::memset(vertices.data, 0, size_t(totalCount) * size_t(vertices.GetStride()));
    for (uint32_t j = 0; j < vertexCount; ++j) {
        const V3D n(normals[j].x, normals[j].y, normals[j].z);
        for (uint32_t slot : {j, frontCount + j}) {
            PutV3D(vertices.GetElement(VE_POSITION, int(slot)), positions[j]);
            PutV3D(vertices.GetElement(VE_NORMAL, int(slot)), slot == j ? n : V3D(-n.x, -n.y, -n.z));
            if (uint8_t* uv = vertices.GetElement(VE_TEX0, int(slot)))
                std::memcpy(uv, uvs + size_t(j) * 2, sizeof(float) * 2);
        }
    }
    // Reserve slots copy vertex 0's place and mapping, normal unturned on both sides.
    for (uint32_t j = vertexCount; j < frontCount; ++j)
        for (uint32_t slot : {j, frontCount + j}) {
            PutV3D(vertices.GetElement(VE_POSITION, int(slot)), positions[0]);
            PutV3D(vertices.GetElement(VE_NORMAL, int(slot)), V3D(normals[0].x, normals[0].y, normals[0].z));
            if (uint8_t* uv = vertices.GetElement(VE_TEX0, int(slot)))
                std::memcpy(uv, uvs, sizeof(float) * 2);
        }
    vertices.ComputeTangents(indices.data(), int(indexCount / 3));
    // The back half of the index array names front slots only, so the back
    // copies borrow their twin's tangent (not its sign).
    const int tangentSize = sizeof(float) * 3;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const uint8_t* from = vertices.GetElement(VE_TANGENT, int(i));
        uint8_t* to = vertices.GetElement(VE_TANGENT, int(frontCount + i));
        if (from && to)
            std::memcpy(to, from, tangentSize);
    }
    vertices.Pack();
    fvf = int32_t(vertices.GetFVF());
    stride = vertices.GetStride();
    material = mat;
    return true;
}

bool CCloth::IsValid() const {
    return vertices.count > 0 && indexCount != 0 && !indices.empty() && material != nullptr;
}

bool CCloth::CreateBuffers() {
    if (vertices.count <= 0 || indices.empty())
        return false;
    if (vertexBuffer || indexBuffer)
        InvalidateDeviceObjects();
    CVertexList list;
    list.vertices = vertices.data;
    list.stride = uint32_t(stride);
    list.count = uint32_t(vertices.count);
    list.fvf = uint32_t(fvf);
    vertexBuffer = new (MemAlloc(sizeof(CVertexBufferD3D), "PhysX/Cloth", __LINE__, MEMORY_TYPE_RenderResource))
        CVertexBufferD3D();
    indexBuffer =
        new (MemAlloc(sizeof(CIndexBufferD3D), "PhysX/Cloth", __LINE__, MEMORY_TYPE_RenderResource)) CIndexBufferD3D();
    if (!vertexBuffer->CreateFromVertexList(list, true) ||
        !indexBuffer->CreateFromIndexList(indices.data(), indexCount, true)) {
        DebugPrintf("ERROR : CCloth: device buffers could not be made\n");
        InvalidateDeviceObjects();
        return false;
    }
    return true;
}

void CCloth::InvalidateDeviceObjects() {
    FreeBuffer(vertexBuffer);
    FreeBuffer(indexBuffer);
}

void CCloth::UpdateVertices(uint32_t count, const float* positions, const uint32_t* current) {
    if (count == 0) {
        drawnVertexCount = 0;
        return;
    }
    if (!positions || !current || !vertexBuffer || !indexBuffer) {
        DebugPrintf("ERROR : CCloth::UpdateVertices: no positions, indices or buffers\n");
        return;
    }
    if (count > frontCount) {
        if (!m_countCutLogged)
            DebugPrintf("WARNING : CCloth::UpdateVertices: %u vertices cut to the %u slots of a side\n", count,
                        frontCount);
        m_countCutLogged = true;
        count = frontCount;
    }
    void* vertexData = nullptr;
    void* indexData = nullptr;
    const bool vertexLocked = vertexBuffer->Lock(0, 0, &vertexData, true);
    const bool indexLocked = indexBuffer->Lock(0, 0, &indexData, true);
    if (vertexLocked && indexLocked && vertexData && indexData) {
        uint16_t* out = static_cast<uint16_t*>(indexData);
        const uint32_t half = indexCount / 2;
        const uint32_t front = frontCount;
        // The low 16 bits in one straight pass; the corners are checked
        // against the slots only when the largest one is beyond them.
        uint32_t largest = 0;
        const uint32_t whole = half & ~15u; // blocks the compiler turns into vector steps
        for (uint32_t t = 0; t < whole; ++t) {
            const uint32_t v = current[t] & 0xFFFFu;
            out[t] = uint16_t(v);
            largest = v > largest ? v : largest;
        }
        for (uint32_t t = whole; t < half; ++t) {
            const uint32_t v = current[t] & 0xFFFFu;
            out[t] = uint16_t(v);
            largest = v > largest ? v : largest;
        }
        if (largest >= front) {
            // A corner beyond the slots would read another side's (or no) vertex.
            for (uint32_t t = 0; t + 2 < half; t += 3)
                if (out[t] >= front || out[t + 1] >= front || out[t + 2] >= front)
                    out[t] = out[t + 1] = out[t + 2] = 0;
            if (!m_indexCutLogged)
                DebugPrintf("WARNING : CCloth::UpdateVertices: triangles beyond the %u vertex slots ignored\n", front);
            m_indexCutLogged = true;
        }
        uint16_t* back = out + half;
        for (uint32_t t = 0; t + 2 < half; t += 3) {
            back[t] = out[t + 1];
            back[t + 1] = out[t];
            back[t + 2] = out[t + 2];
        }
        uint8_t* bytes = static_cast<uint8_t*>(vertexData);
        std::memcpy(bytes, vertices.data, size_t(vertices.count) * size_t(stride));
        const int at = GetVertexElementOffset(vertices.kind, VE_POSITION);
        if (at >= 0) {
            const size_t step = size_t(stride);
            uint8_t* frontAt = bytes + at;
            uint8_t* backAt = bytes + size_t(front) * step + at;
            const float* from = positions;
            for (uint32_t j = 0; j < count; ++j, frontAt += step, backAt += step, from += 3) {
                std::memcpy(frontAt, from, sizeof(float) * 3);
                std::memcpy(backAt, from, sizeof(float) * 3);
            }
        }
        drawnVertexCount = count;
    }
    if (vertexLocked)
        vertexBuffer->Unlock();
    if (indexLocked)
        indexBuffer->Unlock();
}

void CCloth::Render(CNodoR* entry) {
    (void)entry;
    if (drawnVertexCount == 0)
        return;
    CRenderPipeline_Fixed& pipeline = GetFixedPipeline();
    if (!pipeline.AcceptModel(entry) || !pipeline.AcceptPart(nullptr) || !pipeline.AcceptMaterial())
        return;
    ApplyMaterial(material);
    SetWorldMatrix(M4D());
    pipeline.ApplyTransforms();
    ++FrameStats().drawCalls;
    if (!g_pRenderStateCache || !vertexBuffer || !indexBuffer)
        return;
    const uint32_t triangles = indexCount / 6;
    pipeline.DrawIndexed(vertexBuffer, indexBuffer, uint32_t(fvf), uint32_t(stride), 0, drawnVertexCount, 0, triangles);
    pipeline.DrawIndexed(vertexBuffer, indexBuffer, uint32_t(fvf), uint32_t(stride), int32_t(frontCount),
                         drawnVertexCount, indexCount / 2, triangles);
}
