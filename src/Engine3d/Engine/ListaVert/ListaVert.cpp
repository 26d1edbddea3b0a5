// ListaVert: storage, element access, conversion to the packed formats,
// tangents, welding, cache reordering and the "LFVF" chunk.
//
// Conversion reads only the unpacked elements (absent ones read as zero),
// so it always goes from an unpacked format to its packed form. Welding and
// reordering renumber vertices in order of first use and move their bytes
// to match; the caller shrinks the index array and the list afterwards.
#include "Engine3d/Engine/ListaVert/ListaVert.h"

#include "Engine3d/Engine/Strip.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Vector.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <unordered_set>
#include <vector>

namespace {

// Holds vertices as one owned byte block and reaches a value by asking the format table for an
// element's offset, so the same code serves each layout. An element the format lacks gives a null
// address, which reads as zeros and swallows writes. Data normally flows from SetCount and direct
// filling through WeldVertices, ComputeTangents and ReorderForCache to Pack, and ComputeTangents
// has to come before Pack because it needs the unpacked elements. The data pointer, count,
// capacity and kind describe the block together, so methods that replace the block set them
// together at the end. Write and Read carry the block through a chunk stream.
const char* const kSource = "Engine3d/Engine/ListaVert";

// Labels the list's allocations with one source name; __LINE__ expands here, so they also share
// one line number whichever method asked.
void* Realloc(void* block, size_t bytes) {
    return MemRealloc(block, bytes, kSource, __LINE__, MEMORY_TYPE_Unknown);
}

// Takes the null that GetElement returns for an absent element and gives zeros, so callers need no
// test of their own.
void ReadFloats(const uint8_t* p, float* out, int n) {
    if (p)
        std::memcpy(out, p, sizeof(float) * size_t(n));
    else
        std::fill(out, out + n, 0.0f);
}

// A null target means the format has no such element, and the value is dropped.
void WriteFloats(uint8_t* p, const float* in, int n) {
    if (p)
        std::memcpy(p, in, sizeof(float) * size_t(n));
}

// One blend element in either form is enough, so a target that holds just indices or just weights
// would count too.
bool HasBlendElements(int kind) {
    return GetVertexElementOffset(kind, VE_BLEND_INDICES) >= 0 || GetVertexElementOffset(kind, VE_BLEND_WEIGHTS) >= 0 ||
           GetVertexElementOffset(kind, VE_PACKED_BLEND_INDICES) >= 0 ||
           GetVertexElementOffset(kind, VE_PACKED_BLEND_WEIGHTS) >= 0;
}

// Gives each corner its own 16-bit lane, so the values must stay below 65536 or they would
// overlap. Corner order matters: (1, 2, 3) gives 1 + 2 * 65536 + 3 * 2^32, and (2, 3, 1) gives a
// different key.
uint64_t TriangleKey(uint32_t a, uint32_t b, uint32_t c) {
    return uint64_t(a) | (uint64_t(b) << 16) | (uint64_t(c) << 32);
}

} // namespace

ListaVert::~ListaVert() {
    Release();
}

// Drops the storage and leaves an empty list of the new format; SetCount must follow before
// elements can be written.
void ListaVert::Reset(int newKind) {
    MemFree(data);
    data = nullptr;
    count = 0;
    capacity = 0;
    kind = newKind;
}

void ListaVert::Release() {
    Reset(0);
}

// Sets the vertex count and reallocates on each call, even when n would fit the present capacity.
// Added vertices are not initialised, so the caller must fill them.
bool ListaVert::SetCount(int n, bool exact) {
    if (n < 0) {
        DebugPrintf("ERROR : ListaVert::SetCount: negative count %d\n", n);
        return false;
    }
    // Spare room of a quarter is added only when a block already exists: going to 100 vertices
    // gives capacity 125, while a first or exact request gives 100. The 64-bit sum keeps n + n / 4
    // from overflowing before the INT_MAX test.
    int64_t cap = (data && !exact) ? int64_t(n) + n / 4 : int64_t(n);
    if (cap > INT_MAX) {
        DebugPrintf("ERROR : ListaVert::SetCount: %d vertices are too many\n", n);
        return false;
    }
    size_t bytes = size_t(cap) * size_t(GetStride());
    // No bytes are needed for n = 0 or for kind 0, whose stride is 0; the block is freed and data
    // becomes null, so GetElement answers null.
    if (bytes == 0) {
        MemFree(data);
        data = nullptr;
    } else {
        // The result is checked before data is replaced, which keeps data, count and capacity as
        // they were on failure.
        void* p = Realloc(data, bytes);
        if (!p) {
            DebugPrintf("ERROR : ListaVert::SetCount: no memory for %d vertices\n", n);
            return false;
        }
        data = static_cast<uint8_t*>(p);
    }
    count = n;
    capacity = int32_t(cap);
    return true;
}

// In a format of stride 24 with the element at offset 16, vertex 2 has it at byte 2 * 24 + 16 =
// 64. Null is also the answer while there is no block. Pointers from here go stale when SetCount,
// ConvertFormat, Reset or Read replaces the block.
uint8_t* ListaVert::GetElement(int element, int i) const {
    int offset = GetVertexElementOffset(kind, element);
    if (offset < 0 || !data)
        return nullptr;
    return data + size_t(i) * size_t(GetStride()) + size_t(offset);
}

V3D ListaVert::GetPosition(int i) const {
    float p[3];
    ReadFloats(GetElement(VE_POSITION, i), p, 3);
    return V3D(p[0], p[1], p[2]);
}

void ListaVert::GetUV(int i, float* u, float* v) const {
    float t[2];
    ReadFloats(GetElement(VE_TEX0, i), t, 2);
    *u = t[0];
    *v = t[1];
}

// Looks for the float normal first and falls back to the packed one, so it works before and after
// packing; a packed normal comes back with its 16-bit precision.
V3D ListaVert::GetNormal(int i) const {
    if (const uint8_t* p = GetElement(VE_NORMAL, i)) {
        float n[3];
        ReadFloats(p, n, 3);
        return V3D(n[0], n[1], n[2]);
    }
    if (const uint8_t* p = GetElement(VE_PACKED_NORMAL, i)) {
        int16_t packed[4];
        // Copied out with memcpy because data is a plain byte block; this avoids reading it
        // through a pointer of another type.
        std::memcpy(packed, p, sizeof(packed));
        float n[3];
        UnpackShort4N(packed, n);
        return V3D(n[0], n[1], n[2]);
    }
    return V3D();
}

// Without reset the box grows from its present values, so one box can gather several lists. With
// reset and no vertices it keeps the inverted start values, min above max, which a caller can meet
// for an empty list.
void ListaVert::ComputeBounds(BBox3D* box, bool reset) const {
    if (reset) {
        box->min.Set(3.4028235e38f);
        box->max.Set(-3.4028235e38f);
    }
    for (int i = 0; i < count; ++i) {
        V3D p = GetPosition(i);
        V3DMin(&box->min, box->min, p);
        V3DMax(&box->max, box->max, p);
    }
}

// Builds a second block vertex by vertex: each unpacked element is read into floats, then written
// in whichever forms the target has. An element the source lacks ends up as zero in the target.
bool ListaVert::ConvertFormat(int target) {
    if (target < 1 || target > VF_KIND_COUNT) {
        DebugPrintf("ERROR : ListaVert::ConvertFormat: no vertex format %d\n", target);
        return false;
    }
    // Both elements must be there in float form, because the loop below reads only those; a source
    // with packed blend data does not qualify.
    bool sourceBlends =
        GetVertexElementOffset(kind, VE_BLEND_INDICES) >= 0 && GetVertexElementOffset(kind, VE_BLEND_WEIGHTS) >= 0;
    if (HasBlendElements(target) && !sourceBlends) {
        DebugPrintf("ERROR : ListaVert::ConvertFormat: %s has no blend data for %s\n",
                    GetFormatName() ? GetFormatName() : "(none)", GetVertexFormatName(target));
        return false;
    }
    const int stride = GetVertexFormatStride(target);
    uint8_t* out = nullptr;
    // An empty list skips the allocation and merely changes its kind, with data becoming null.
    if (count > 0) {
        out = static_cast<uint8_t*>(Realloc(nullptr, size_t(count) * size_t(stride)));
        if (!out) {
            DebugPrintf("ERROR : ListaVert::ConvertFormat: no memory for %d vertices\n", count);
            return false;
        }
        std::memset(out, 0, size_t(count) * size_t(stride));
    }
    // Does for the new block what GetElement does for the old one, with the target's offsets and
    // stride; null again makes a write drop out.
    auto at = [&](int element, int i) -> uint8_t* {
        int offset = GetVertexElementOffset(target, element);
        return offset < 0 ? nullptr : out + size_t(i) * size_t(stride) + size_t(offset);
    };
    for (int i = 0; i < count; ++i) {
        float position[3], normal[3], tex0[2], tex1[2], tangent[3], sign, indices[4], weights[4];
        uint32_t colour = 0;
        ReadFloats(GetElement(VE_POSITION, i), position, 3);
        ReadFloats(GetElement(VE_NORMAL, i), normal, 3);
        if (const uint8_t* p = GetElement(VE_COLOR, i))
            std::memcpy(&colour, p, 4);
        ReadFloats(GetElement(VE_TEX0, i), tex0, 2);
        ReadFloats(GetElement(VE_TEX1, i), tex1, 2);
        ReadFloats(GetElement(VE_TANGENT, i), tangent, 3);
        ReadFloats(GetElement(VE_TANGENT_SIGN, i), &sign, 1);
        ReadFloats(GetElement(VE_BLEND_INDICES, i), indices, 4);
        ReadFloats(GetElement(VE_BLEND_WEIGHTS, i), weights, 4);

        WriteFloats(at(VE_POSITION, i), position, 3);
        WriteFloats(at(VE_NORMAL, i), normal, 3);
        if (uint8_t* p = at(VE_PACKED_NORMAL, i)) {
            int16_t packed[4];
            PackShort4N(packed, normal[0], normal[1], normal[2], 0.0f);
            std::memcpy(p, packed, sizeof(packed));
        }
        if (uint8_t* p = at(VE_COLOR, i))
            std::memcpy(p, &colour, 4);
        WriteFloats(at(VE_TEX0, i), tex0, 2);
        WriteFloats(at(VE_TEX1, i), tex1, 2);
        // Half-float coordinates exist only in some packed formats, so each of the two sets is
        // tested separately and a format with one set skips the other.
        for (int k = 0; k < 2; ++k) {
            uint8_t* p = at(k == 0 ? VE_HALF_TEX0 : VE_HALF_TEX1, i);
            if (!p)
                continue;
            const float* t = k == 0 ? tex0 : tex1;
            uint16_t half[2] = {FloatToHalf(t[0]), FloatToHalf(t[1])};
            std::memcpy(p, half, sizeof(half));
        }
        WriteFloats(at(VE_TANGENT, i), tangent, 3);
        WriteFloats(at(VE_TANGENT_SIGN, i), &sign, 1);
        if (uint8_t* p = at(VE_PACKED_TANGENT, i)) {
            int16_t packed[4];
            // The separate sign element moves into the fourth component here, so -1 is stored as
            // -32767 and the packed format needs no element for it.
            PackShort4N(packed, tangent[0], tangent[1], tangent[2], sign);
            std::memcpy(p, packed, sizeof(packed));
        }
        WriteFloats(at(VE_BLEND_INDICES, i), indices, 4);
        WriteFloats(at(VE_BLEND_WEIGHTS, i), weights, 4);
        if (uint8_t* p = at(VE_PACKED_BLEND_INDICES, i))
            PackUByte4(p, indices);
        if (uint8_t* p = at(VE_PACKED_BLEND_WEIGHTS, i))
            PackBlendWeights(p, weights);
    }
    // The old block can go only now: GetElement reads it through data and kind during the whole
    // loop, so changing either earlier would mix two layouts.
    MemFree(data);
    data = out;
    capacity = count;
    kind = target;
    return true;
}

// False means either that the format has no packed form in the current mode or that the conversion
// failed; the list is unchanged in both cases.
bool ListaVert::Pack() {
    int target = GetPackedVertexFormat(kind);
    if (target == kind)
        return false;
    return ConvertFormat(target);
}

// Guards the methods that index vertices without further tests. Zero triangles pass even with a
// null array, and the 64-bit counter keeps triangles * 3 from overflowing. The what argument names
// the calling method in the log.
bool ListaVert::IndicesInRange(const uint16_t* indices, int triangles, const char* what) const {
    if (triangles < 0 || (triangles > 0 && !indices)) {
        DebugPrintf("ERROR : ListaVert::%s: bad triangle list (%d triangles)\n", what, triangles);
        return false;
    }
    for (int64_t i = 0; i < int64_t(triangles) * 3; ++i)
        if (indices[i] >= count) {
            DebugPrintf("ERROR : ListaVert::%s: index %d at or beyond the %d vertices\n", what, int(indices[i]), count);
            return false;
        }
    return true;
}

// Sums the texture directions of the triangles round each vertex, makes the sums perpendicular to
// the normal and stores a unit tangent with a handedness sign. Packed formats are refused because
// the float normal, coordinates, tangent and sign are all required.
void ListaVert::ComputeTangents(const uint16_t* indices, int triangles) {
    if (GetVertexElementOffset(kind, VE_NORMAL) < 0 || GetVertexElementOffset(kind, VE_TEX0) < 0 ||
        GetVertexElementOffset(kind, VE_TANGENT) < 0 || GetVertexElementOffset(kind, VE_TANGENT_SIGN) < 0) {
        DebugPrintf("ERROR : ListaVert::ComputeTangents: format %s has no tangents\n",
                    GetFormatName() ? GetFormatName() : "(none)");
        return;
    }
    if (!IndicesInRange(indices, triangles, "ComputeTangents"))
        return;
    // Each triangle adds its tangent and bitangent once to each distinct
    // corner, in triangle order: the same sums as gathering them per vertex.
    std::vector<V3D> tangents(static_cast<size_t>(count)), bitangents(static_cast<size_t>(count));
    for (int t = 0; t < triangles; ++t) {
        int c[3] = {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
        V3D p0 = GetPosition(c[0]), p1 = GetPosition(c[1]), p2 = GetPosition(c[2]);
        float s[3], tc[3];
        for (int k = 0; k < 3; ++k)
            GetUV(c[k], &s[k], &tc[k]);
        V3D e1 = p1 - p0, e2 = p2 - p0;
        float ds1 = s[1] - s[0], dt1 = tc[1] - tc[0], ds2 = s[2] - s[0], dt2 = tc[2] - tc[0];
        // This is twice the signed area of the triangle in texture space. With coordinates (0,0),
        // (1,0), (0,1) it is 1, so tan becomes e1 and bit becomes e2. Zero area sets r to 0, and
        // the triangle adds nothing instead of infinities.
        float d = ds1 * dt2 - ds2 * dt1;
        float r = d == 0.0f ? 0.0f : 1.0f / d;
        V3D tan = r * (e1 * dt2 - e2 * dt1);
        V3D bit = r * (e2 * ds1 - e1 * ds2);
        for (int k = 0; k < 3; ++k) {
            // A corner that repeats an earlier one is skipped, or a degenerate triangle would
            // count twice at that vertex.
            if ((k >= 1 && c[k] == c[0]) || (k == 2 && c[2] == c[1]))
                continue;
            tangents[size_t(c[k])] = tangents[size_t(c[k])] + tan;
            bitangents[size_t(c[k])] = bitangents[size_t(c[k])] + bit;
        }
    }
    for (int i = 0; i < count; ++i) {
        V3D n = GetNormal(i);
        // Removes the part along the normal, which leaves a perpendicular vector only if the
        // stored normal has unit length.
        V3D t = tangents[size_t(i)] - n * V3DDot(n, tangents[size_t(i)]);
        V3D b = bitangents[size_t(i)] - n * V3DDot(n, bitangents[size_t(i)]);
        t = t.Normalized();
        b = b.Normalized();
        float tangent[3] = {t.x, t.y, t.z};
        V3D side;
        // The sign is -1 where the texture is mirrored, that is where the cross product of normal
        // and tangent points against the summed bitangent. It lets the bitangent's direction be
        // rebuilt from normal, tangent and sign; a zero dot product gives 1.
        float sign = V3DDot(*V3DCross(&side, n, t), b) < 0.0f ? -1.0f : 1.0f;
        WriteFloats(GetElement(VE_TANGENT, i), tangent, 3);
        WriteFloats(GetElement(VE_TANGENT_SIGN, i), &sign, 1);
    }
}

bool ListaVert::WeldVertices(uint16_t* indices, int triangles, int* outTriangles, int* outVertices) {
    if (!IndicesInRange(indices, triangles, "WeldVertices"))
        return false;
    const size_t stride = size_t(GetStride());
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorting puts equal vertices side by side, and the stable sort keeps them in index order, so
    // each run begins with its lowest index.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return std::memcmp(data + size_t(a) * stride, data + size_t(b) * stride, stride) < 0;
    });
    std::vector<int32_t> representative(static_cast<size_t>(count));
    for (size_t k = 0; k < order.size(); ++k) {
        bool same =
            k > 0 && std::memcmp(data + size_t(order[k]) * stride, data + size_t(order[k - 1]) * stride, stride) == 0;
        // Passing the value along the run gives all its members the first index. For vertices A,
        // B, A with A sorting first, order is 0, 2, 1 and representative becomes 0, 1, 0.
        representative[size_t(order[k])] = same ? representative[size_t(order[k - 1])] : order[k];
    }
    // Vertices are moved to the front of data while later ones are still to be read, so the moves
    // take their bytes from this copy.
    std::vector<uint8_t> copy(data, data + size_t(count) * stride);
    std::vector<int32_t> firstUse(static_cast<size_t>(count), -1);
    // An output triangle equal to an earlier one can only repeat vertices
    // already numbered, so a set of the output answers the same as scanning it.
    std::unordered_set<uint64_t> output;
    int kept = 0, numbered = 0;
    for (int t = 0; t < triangles; ++t) {
        int32_t r[3];
        for (int k = 0; k < 3; ++k)
            r[k] = representative[indices[3 * t + k]];
        // Triangles that have two equal corners after welding are dropped before numbering, so
        // vertices used by them alone get no number.
        if (r[0] == r[1] || r[1] == r[2] || r[0] == r[2])
            continue;
        bool anyNew = false;
        for (int32_t v : r)
            if (firstUse[size_t(v)] == -1) {
                firstUse[size_t(v)] = numbered;
                std::memcpy(data + size_t(numbered) * stride, copy.data() + size_t(v) * stride, stride);
                ++numbered;
                anyNew = true;
            }
        uint32_t n[3] = {uint32_t(firstUse[size_t(r[0])]), uint32_t(firstUse[size_t(r[1])]),
                         uint32_t(firstUse[size_t(r[2])])};
        uint64_t key = TriangleKey(n[0], n[1], n[2]);
        // Only a repeat with the same corners in the same order is dropped; a rotated or reversed
        // copy has another key and stays.
        if (!anyNew && output.count(key))
            continue;
        output.insert(key);
        // Writing into the input array is possible because kept never passes t and the corners of
        // triangle t are already in r.
        for (int k = 0; k < 3; ++k)
            indices[3 * kept + k] = uint16_t(n[k]);
        ++kept;
    }
    *outTriangles = kept;
    *outVertices = numbered;
    return true;
}

// Has the strip builder order the triangles as a plain list, then renumbers the vertices in the
// order that list first uses them, so they are also fetched roughly front to back.
bool ListaVert::ReorderForCache(uint16_t* indices, int triangles, int* outTriangles, int* outVertices) {
    if (!IndicesInRange(indices, triangles, "ReorderForCache"))
        return false;
    // StripBuildGroups takes none of these options as arguments, so they must be set before it;
    // the result has to be a triangle list, since it is read back three indices per triangle.
    StripClearRestart();
    StripSetJoin(false);
    StripSetListOnly(true);
    StripSetCacheEntries(24);
    StripGroup* groups = nullptr;
    uint16_t groupCount = 0;
    if (!StripBuildGroups(indices, uint32_t(triangles) * 3u, &groups, &groupCount, false)) {
        StripReleaseGroups(groups);
        return false;
    }
    const StripGroup& list = groups[0];
    // The result is written over the caller's array, which is only known to hold triangles * 3
    // indices, so a longer list must be refused before anything is written.
    if (groupCount < 1 || list.indexCount > uint32_t(triangles) * 3u) {
        // Only a minimum strip length set elsewhere adds filler faces.
        DebugPrintf("ERROR : ListaVert::ReorderForCache: the reordered list is longer than the input\n");
        StripReleaseGroups(groups);
        return false;
    }
    const size_t stride = size_t(GetStride());
    std::vector<uint8_t> copy(data, data + size_t(count) * stride);
    std::vector<int32_t> firstUse(static_cast<size_t>(count), -1);
    int numbered = 0;
    for (uint32_t j = 0; j < list.indexCount; ++j) {
        uint16_t e = list.indices[j];
        // Each vertex moves once, at its first use. A list 5, 2, 7, 7, 2, 9 becomes 0, 1, 2, 2, 1,
        // 3 with numbered ending at 4; a vertex the list never names is left behind.
        if (firstUse[e] == -1) {
            firstUse[e] = numbered;
            std::memcpy(data + size_t(numbered) * stride, copy.data() + size_t(e) * stride, stride);
            ++numbered;
        }
        indices[j] = uint16_t(firstUse[e]);
    }
    *outTriangles = int(list.indexCount / 3);
    *outVertices = numbered;
    // The list reference points into groups, so the release waits until its indices and count have
    // been used.
    StripReleaseGroups(groups);
    return true;
}

// Stores kind, format name, FVF code, stride, count and then the raw vertices; Read takes the
// fields in this same order.
int ListaVert::Write(cChunkStream* s) const {
    // WriteBytes is given an int size, so the product is tested in 64 bits before anything goes
    // into the stream.
    if (int64_t(count) * GetStride() > INT_MAX) {
        DebugPrintf("ERROR : LFVF: %d vertices do not fit a chunk\n", count);
        return s->SetError();
    }
    s->BeginUnsizedChunk("LFVF");
    s->WriteInt(3);
    // An empty list is stored as kind 0 with nothing after it, so its format is not kept and Read
    // gives back kind 0.
    if (count <= 0 || !data || GetStride() == 0) {
        s->WriteInt(0);
    } else {
        s->WriteInt(kind);
        s->WriteString(GetFormatName());
        s->WriteInt(int32_t(GetFVF()));
        s->WriteInt(GetStride());
        s->WriteInt(count);
        s->WriteBytes(data, count * GetStride());
    }
    s->EndChunk("LFVF");
    return s->GetStatus();
}

int ListaVert::Read(cChunkStream* s) {
    s->ReadChunkHeader("LFVF");
    s->ReadInt(); // version
    int32_t newKind = s->ReadInt();
    // Emptying the list before the first status test means each early return below leaves it
    // empty.
    Reset(0);
    if (s->GetStatus() != 0)
        return s->GetStatus();
    if (newKind < 0 || newKind > VF_KIND_COUNT) {
        DebugPrintf("ERROR : LFVF: unknown vertex format %d\n", newKind);
        s->SetError();
        return s->GetStatus();
    }
    if (newKind == 0) {
        kind = 0;
        return s->GetStatus();
    }
    char name[32];
    // The name is read to move the stream forward; the kind number alone decides the format.
    s->ReadString(name, sizeof(name));
    s->ReadInt(); // the FVF code and stride follow from the kind
    s->ReadInt();
    int32_t n = s->ReadInt();
    const int stride = GetVertexFormatStride(newKind);
    if (s->GetStatus() != 0)
        return s->GetStatus();
    // The kind is 1 or more here, so stride is not zero. The division avoids the overflow that n *
    // stride could cause: with stride 84 the largest accepted count is 25565281.
    if (n < 0 || n > INT_MAX / stride) {
        DebugPrintf("ERROR : LFVF: bad vertex count %d\n", n);
        s->SetError();
        return s->GetStatus();
    }
    // Read in steps, so a damaged count costs no more memory than the
    // bytes actually present.
    const size_t total = size_t(n) * size_t(stride);
    uint8_t* bytes = nullptr;
    size_t done = 0;
    while (done < total) {
        // A step is at most 1048576 bytes, so 100000 vertices of 24 bytes arrive as 1048576,
        // 1048576 and 302848.
        size_t step = std::min<size_t>(total - done, size_t(1) << 20);
        void* grown = Realloc(bytes, done + step);
        if (!grown) {
            DebugPrintf("ERROR : LFVF: no memory for %d vertices\n", n);
            s->SetError();
            break;
        }
        bytes = static_cast<uint8_t*>(grown);
        // Leaving before done moves on keeps done below total, which the test after the loop takes
        // as failure.
        if (s->ReadBytes(bytes + done, int(step)) != 0)
            break;
        done += step;
    }
    if (done < total || s->GetStatus() != 0) {
        MemFree(bytes);
        // The fallback of -1 keeps a short read from being reported as success when the stream's
        // status is still 0.
        return s->GetStatus() != 0 ? s->GetStatus() : -1;
    }
    // The members are filled only once the bytes are complete, and the list takes ownership of the
    // block. A count of 0 gives a null block but keeps the kind.
    data = bytes;
    count = n;
    capacity = n;
    kind = newKind;
    return s->GetStatus();
}
