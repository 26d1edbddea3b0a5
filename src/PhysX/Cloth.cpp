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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Byte shuffles for the index halves, chosen at run time where the
// processor has them.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define ENGINE_CLOTH_SSSE3 1
#include <immintrin.h>
#include <tmmintrin.h>
#endif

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

#if defined(ENGINE_CLOTH_SSSE3)
__attribute__((target("ssse3"))) inline __m128i Low16Ssse3(const uint32_t* p, __m128i low) {
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), low);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), low);
    return _mm_unpacklo_epi64(a, b);
}

// The blocks of WriteIndexHalves with byte shuffles, where the processor
// has them: the same bytes in fewer steps. Answers the entries done.
__attribute__((target("ssse3"))) uint32_t WriteIndexBlocksSsse3(uint16_t* out, const uint32_t* in, uint32_t half,
                                                                 __m128i last, __m128i* over) {
    uint16_t* back = out + half;
    // Low 16 bits of four 32-bit entries into the low eight bytes.
    const __m128i low = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -128, -128, -128, -128, -128, -128, -128, -128);
    // Corner 0 from the next lane, corner 1 from the previous one, in each of
    // the three vectors of eight triangles; -128 lanes come from a neighbour.
    const __m128i m0 = _mm_setr_epi8(2, 3, 0, 1, 4, 5, 8, 9, 6, 7, 10, 11, 14, 15, 12, 13);
    const __m128i m1 = _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 10, 11, 8, 9, 12, 13, -128, -128);
    const __m128i m2 = _mm_setr_epi8(-128, -128, 2, 3, 6, 7, 4, 5, 8, 9, 12, 13, 10, 11, 14, 15);
    __m128i seen = *over;
    uint32_t t = 0;
    for (; t + 24 <= half; t += 24) {
        const __m128i f0 = Low16Ssse3(in + t, low), f1 = Low16Ssse3(in + t + 8, low),
                      f2 = Low16Ssse3(in + t + 16, low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), f0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t + 8), f1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t + 16), f2);
        seen = _mm_or_si128(seen, _mm_subs_epu16(f0, last));
        seen = _mm_or_si128(seen, _mm_subs_epu16(f1, last));
        seen = _mm_or_si128(seen, _mm_subs_epu16(f2, last));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + t), _mm_shuffle_epi8(f0, m0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + t + 8),
                         _mm_or_si128(_mm_shuffle_epi8(f1, m1), _mm_slli_si128(f2, 14)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + t + 16),
                         _mm_or_si128(_mm_shuffle_epi8(f2, m2), _mm_srli_si128(f1, 14)));
    }
    *over = seen;
    return t;
}
#endif

// Writes both halves of the index buffer straight from the simulation's
// indices (never reading the write-only buffer back): the low 16 bits of
// each, then each triangle again with its first two corners swapped.
// Answers whether any corner lies at or beyond the front slots.
bool WriteIndexHalves(uint16_t* out, const uint32_t* in, uint32_t half, uint32_t front) {
    uint16_t* back = out + half;
    uint32_t t = 0;
    bool beyond = front == 0 && half > 0;
#if defined(__SSE2__)
    // Eight triangles (24 indices, three vectors) a step. The low 16 bits
    // survive the signed pack once sign-extended from bit 15.
    const auto pack8 = [](const uint32_t* p) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
        a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        return _mm_packs_epi32(a, b);
    };
    // Lane masks of corner 0, 1 and 2 within each of the three vectors.
    const __m128i c0a = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    const __m128i c1a = _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
    const __m128i c2a = _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
    const __m128i c0b = _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
    const __m128i c1b = _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
    const __m128i c2b = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    const __m128i c0c = _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
    const __m128i c1c = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    const __m128i c2c = _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
    // An index is beyond the slots when it exceeds front - 1 (unsigned).
    const bool check = front > 0 && front <= 0xFFFFu;
    const __m128i last = _mm_set1_epi16(static_cast<short>(check ? front - 1 : 0xFFFFu));
    __m128i over = _mm_setzero_si128();
#if defined(ENGINE_CLOTH_SSSE3)
    if (__builtin_cpu_supports("ssse3"))
        t = WriteIndexBlocksSsse3(out, in, half, last, &over);
#endif
    for (; t + 24 <= half; t += 24) {
        const __m128i f0 = pack8(in + t), f1 = pack8(in + t + 8), f2 = pack8(in + t + 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), f0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t + 8), f1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t + 16), f2);
        over = _mm_or_si128(over, _mm_subs_epu16(f0, last));
        over = _mm_or_si128(over, _mm_subs_epu16(f1, last));
        over = _mm_or_si128(over, _mm_subs_epu16(f2, last));
        // Corner 0 takes the next lane, corner 1 the previous one; the
        // triangle split across vectors b and c borrows the neighbour's lane.
        const __m128i b0 = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_si128(f0, 2), c0a),
                                                     _mm_and_si128(_mm_slli_si128(f0, 2), c1a)),
                                        _mm_and_si128(f0, c2a));
        const __m128i b1 = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_si128(f1, 2), c0b),
                                                     _mm_and_si128(_mm_slli_si128(f1, 2), c1b)),
                                        _mm_or_si128(_mm_and_si128(f1, c2b), _mm_slli_si128(f2, 14)));
        const __m128i b2 = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_si128(f2, 2), c0c),
                                                     _mm_and_si128(_mm_slli_si128(f2, 2), c1c)),
                                        _mm_or_si128(_mm_and_si128(f2, c2c), _mm_srli_si128(f1, 14)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + t), b0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + t + 8), b1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + t + 16), b2);
    }
    if (check && _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF)
        beyond = true;
#endif
    for (uint32_t i = t; i < half; ++i) {
        out[i] = uint16_t(in[i] & 0xFFFFu);
        if (out[i] >= front)
            beyond = true;
    }
    for (; t + 2 < half; t += 3) {
        back[t] = out[t + 1];
        back[t + 1] = out[t];
        back[t + 2] = out[t + 2];
    }
    return beyond;
}

#if defined(ENGINE_CLOTH_SSSE3)
// The simulated vertices of WriteCopy with 32-byte moves, where the
// processor has them (vertices of 32 to 64 bytes, position first). Answers
// the vertices done.
__attribute__((target("avx2"))) uint32_t WriteVerticesAvx2(uint8_t* bytes, const uint8_t* templ, size_t step,
                                                            uint32_t count, const float* from) {
    uint32_t v = 0;
    const size_t tail = step - 32;
    for (; v + 1 < count; ++v) {
        uint8_t* to = bytes + size_t(v) * step;
        const uint8_t* t = templ + size_t(v) * step;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + tail),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + tail)));
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
        const __m256i p =
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(v) * 3)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blend_epi32(head, p, 0x07));
    }
    return v;
}
#endif

// The template into one copy (slots vertices from first) with the simulated
// positions over its first count vertices: the bytes of one block copy of
// the template followed by the positions, one stride a step. Each simulated
// vertex is written once, template and position together, instead of being
// copied and then written over.
void WriteCopy(uint8_t* bytes, const uint8_t* templ, size_t at, size_t step, uint32_t first, uint32_t slots,
               uint32_t count, const float* from) {
    bytes += size_t(first) * step;
    templ += size_t(first) * step;
    uint32_t v = 0;
#if defined(__SSE2__)
    // The last simulated vertex is left to the plain path, since its 16-byte
    // read would pass the caller's array.
#if defined(ENGINE_CLOTH_SSSE3)
    if (at == 0 && step >= 32 && step <= 64 && __builtin_cpu_supports("avx2"))
        v = WriteVerticesAvx2(bytes, templ, step, count, from);
#endif
    if (v + 1 < count && at + 16 <= step) {
        const __m128i keep = _mm_setr_epi32(0, 0, 0, -1);
        const size_t lastPiece = step - 16;
        const size_t firstPiece = at == 0 ? 16 : 0;
        for (; v + 1 < count; ++v) {
            uint8_t* to = bytes + size_t(v) * step;
            const uint8_t* t = templ + size_t(v) * step;
            size_t k = firstPiece;
            for (; k < lastPiece; k += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + lastPiece),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + lastPiece)));
            // The position's three floats and the template's next four bytes,
            // stored last so that the pieces above never cover the position.
            const __m128i p = _mm_andnot_si128(keep, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(v) * 3)));
            const __m128i k4 = _mm_and_si128(keep, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_or_si128(p, k4));
        }
    }
#endif
    const uint32_t plain = v;
    if (plain < slots)
        std::memcpy(bytes + size_t(plain) * step, templ + size_t(plain) * step, size_t(slots - plain) * step);
    for (; v < count; ++v)
        std::memcpy(bytes + size_t(v) * step + at, from + size_t(v) * 3, sizeof(float) * 3);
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
        if (WriteIndexHalves(out, current, half, front)) {
            // A corner beyond the slots would read another side's (or no)
            // vertex: such triangles collapse to vertex 0 in both halves.
            for (uint32_t t = 0; t + 2 < half; t += 3)
                if (out[t] >= front || out[t + 1] >= front || out[t + 2] >= front)
                    out[t] = out[t + 1] = out[t + 2] = 0;
            uint16_t* back = out + half;
            for (uint32_t t = 0; t + 2 < half; t += 3) {
                back[t] = out[t + 1];
                back[t + 1] = out[t];
                back[t + 2] = out[t + 2];
            }
            if (!m_indexCutLogged)
                DebugPrintf("WARNING : CCloth::UpdateVertices: triangles beyond the %u vertex slots ignored\n", front);
            m_indexCutLogged = true;
        }
        uint8_t* bytes = static_cast<uint8_t*>(vertexData);
        const uint8_t* templ = static_cast<const uint8_t*>(vertices.data);
        const size_t step = size_t(stride);
        const uint32_t slots = vertices.count > 0 ? uint32_t(vertices.count) : 0;
        const int at = GetVertexElementOffset(vertices.kind, VE_POSITION);
        if (at >= 0 && size_t(at) + sizeof(float) * 3 <= step && uint64_t(front) * 2 <= slots) {
            WriteCopy(bytes, templ, size_t(at), step, 0, front, count, positions);
            WriteCopy(bytes, templ, size_t(at), step, front, slots - front, count, positions);
        } else {
            std::memcpy(bytes, templ, size_t(slots) * step);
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
