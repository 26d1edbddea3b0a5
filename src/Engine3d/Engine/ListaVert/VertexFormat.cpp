// The vertex format table, value packing and the device declarations.
//
// Every layout is written out once below; strides, offsets and declarations
// are read from it. The tangent (element 11) is declared as four floats that
// take the sign (element 12) as their fourth component, so the sign has no
// declaration entry of its own.
#include "Engine3d/Engine/ListaVert/VertexFormat.h"

#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Answers stride, offset, name and FVF queries from one constant table whose row number is the
// format kind, and packs single values into the compact element types. CreateVertexDeclarations
// turns the same rows into Direct3D 9 declarations held in g_records, which GetVertexDeclaration
// and FindVertexDeclaration then look up. InstallVertexDeclarations registers creation and release
// as device hooks, so the records are filled only after a create hook has run. The packing mode is
// a console variable that steers GetPackedVertexFormat alone.
struct ElementAt {
    int8_t element;
    uint8_t offset;
};

// The layout array has room for 8 elements, which TEX1TGSKIN fills. Unused entries are zero and
// would read as element 0 at offset 0, so loops must stop at count. The stride ends right after
// the last element: in TEX1TGX2 that starts at 28 and takes 8 bytes, giving 36.
struct FormatRow {
    const char* name;
    int stride;
    uint32_t fvf;
    ElementAt layout[8];
    int count;
};

// clang-format off
const FormatRow kFormats[VF_KIND_COUNT + 1] = {
    {nullptr, 0, 0, {}, 0},
    {"POS", 12, 0x2, {{0, 0}}, 1},
    {"POSSKIN", 44, 0xA0200, {{0, 0}, {13, 12}, {14, 28}}, 3},
    {"POSSKINX", 20, 0xA0200, {{0, 0}, {21, 12}, {22, 16}}, 3},
    {"TEX1", 24, 0x142, {{0, 0}, {1, 12}, {3, 16}}, 3},
    {"TEX1SKIN", 56, 0x280342, {{0, 0}, {1, 12}, {3, 16}, {13, 24}, {14, 40}}, 5},
    {"TEX1SKINX", 32, 0x280342, {{0, 0}, {1, 12}, {3, 16}, {21, 24}, {22, 28}}, 5},
    {"TEX1TG", 52, 0x80252, {{0, 0}, {1, 12}, {2, 16}, {3, 28}, {11, 36}, {12, 48}}, 6},
    {"TEX1TGSKIN", 84, 0xA80452, {{0, 0}, {1, 12}, {2, 16}, {3, 28}, {11, 36}, {12, 48}, {13, 52}, {14, 68}}, 8},
    {"TEX1TGX", 40, 0x80252, {{0, 0}, {1, 12}, {19, 16}, {3, 24}, {20, 32}}, 5},
    {"TEX1TGSKINX", 48, 0xA80452, {{0, 0}, {1, 12}, {19, 16}, {3, 24}, {20, 32}, {21, 40}, {22, 44}}, 7},
    {"TEX1TGX2", 36, 0x80252, {{0, 0}, {1, 12}, {19, 16}, {23, 24}, {20, 28}}, 5},
    {"TEX1TGSKINX2", 44, 0xA80452, {{0, 0}, {1, 12}, {19, 16}, {23, 24}, {20, 28}, {21, 36}, {22, 40}}, 7},
    {"TEX2TG", 60, 0x80352, {{0, 0}, {1, 12}, {2, 16}, {3, 28}, {11, 36}, {12, 48}, {4, 52}}, 7},
    {"TEX2TGX", 48, 0x80352, {{0, 0}, {1, 12}, {19, 16}, {3, 24}, {20, 32}, {4, 40}}, 6},
    {"TEX2TGX2", 40, 0x80352, {{0, 0}, {1, 12}, {19, 16}, {23, 24}, {20, 28}, {24, 36}}, 6},
};
// clang-format on

struct ElementDecl {
    // The three values go unchanged into the D3DVERTEXELEMENT9 entry that CreateVertexDeclarations
    // builds.
    uint8_t type;
    uint8_t usage;
    uint8_t usageIndex;
};

// Packed and unpacked forms of an element share usage and index, so a shader input binds to
// either. When the answer is false, out is not written.
bool DeclOf(int element, ElementDecl* out) {
    switch (element) {
    case VE_POSITION:
        *out = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0};
        return true;
    case VE_COLOR:
        *out = {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0};
        return true;
    case VE_NORMAL:
        *out = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0};
        return true;
    case VE_TEX0:
        *out = {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0};
        return true;
    case VE_TEX1:
        *out = {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1};
        return true;
    // Four floats cover 16 bytes, so a layout must put the sign exactly 12 bytes after the
    // tangent, as TEX1TG does with 36 and 48.
    case VE_TANGENT:
        *out = {D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TANGENT, 0};
        return true;
    case VE_BLEND_INDICES:
        *out = {D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDINDICES, 0};
        return true;
    case VE_BLEND_WEIGHTS:
        *out = {D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0};
        return true;
    case VE_PACKED_NORMAL:
        *out = {D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_NORMAL, 0};
        return true;
    case VE_PACKED_TANGENT:
        *out = {D3DDECLTYPE_SHORT4N, D3DDECLUSAGE_TANGENT, 0};
        return true;
    case VE_PACKED_BLEND_INDICES:
        *out = {D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0};
        return true;
    case VE_PACKED_BLEND_WEIGHTS:
        *out = {D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_BLENDWEIGHT, 0};
        return true;
    case VE_HALF_TEX0:
        *out = {D3DDECLTYPE_FLOAT16_2, D3DDECLUSAGE_TEXCOORD, 0};
        return true;
    case VE_HALF_TEX1:
        *out = {D3DDECLTYPE_FLOAT16_2, D3DDECLUSAGE_TEXCOORD, 1};
        return true;
    default:
        return false; // the tangent sign rides in the tangent's fourth component
    }
}

// Kind 0 is refused along with numbers beyond the table, which lets callers answer 0, null or -1
// for a list without a format.
const FormatRow* Row(int kind) {
    return kind >= 1 && kind <= VF_KIND_COUNT ? &kFormats[kind] : nullptr;
}

int g_packMode = 1;
cIGvar g_packModeGvar("R_PackVertexBuffers", &g_packMode, 0, "Use packed vertex buffers (0/1/2)");

// Indexed by kind like kFormats; entry 0 is never filled.
VertexDeclRecord g_records[VF_KIND_COUNT + 1];
// The device the records were made on, kept without a reference of its own so that release can
// unbind from it.
IDirect3DDevice9* g_declDevice = nullptr;

// Truncation toward zero that is defined for every float (NaN and values
// beyond the integer range give 0).
int64_t Truncate(float v) {
    // Written as a negated test because comparisons with NaN are false, so NaN takes this branch
    // too. The limits lie just inside the 64-bit range, where the cast is defined.
    if (!(v > -9.0e18f && v < 9.0e18f))
        return 0;
    return int64_t(v);
}

} // namespace

int GetVertexFormatStride(int kind) {
    const FormatRow* r = Row(kind);
    return r ? r->stride : 0;
}

uint32_t GetVertexFormatFVF(int kind) {
    const FormatRow* r = Row(kind);
    return r ? r->fvf : 0;
}

const char* GetVertexFormatName(int kind) {
    const FormatRow* r = Row(kind);
    return r ? r->name : nullptr;
}

int& PackVertexBuffersMode() {
    return g_packMode;
}

// Mode 2 differs from mode 1 by also using half-float texture coordinates: TEX1TG has 52 bytes, 40
// in mode 1 and 36 in mode 2. Other kinds, the packed ones included, map to themselves, so packing
// twice changes nothing.
int GetPackedVertexFormat(int kind) {
    int mode = g_packMode;
    if (mode != 1 && mode != 2)
        return kind;
    switch (kind) {
    case VF_POSSKIN:
        return VF_POSSKINX;
    case VF_TEX1SKIN:
        return VF_TEX1SKINX;
    case VF_TEX1TG:
        return mode == 1 ? VF_TEX1TGX : VF_TEX1TGX2;
    case VF_TEX1TGSKIN:
        return mode == 1 ? VF_TEX1TGSKINX : VF_TEX1TGSKINX2;
    case VF_TEX2TG:
        return mode == 1 ? VF_TEX2TGX : VF_TEX2TGX2;
    default:
        return kind;
    }
}

int GetVertexElementOffset(int kind, int element) {
    const FormatRow* r = Row(kind);
    if (!r)
        return -1;
    for (int i = 0; i < r->count; ++i)
        if (r->layout[i].element == element)
            return r->layout[i].offset;
    return -1;
}

// Truncates instead of rounding and clamps evenly, so -32768 is never produced: 0.5 gives 16383
// and 1.5 gives 32767.
void PackShort4N(int16_t out[4], float x, float y, float z, float w) {
    const float in[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) {
        int64_t v = Truncate(in[i] * 32767.0f);
        out[i] = int16_t(v < -32767 ? -32767 : (v > 32767 ? 32767 : v));
    }
}

// Reads three components only; a sign stored in the fourth is left to the caller.
void UnpackShort4N(const int16_t in[4], float out[3]) {
    const float scale = float(1.0 / 32767.0);
    for (int i = 0; i < 3; ++i)
        out[i] = float(in[i]) * scale;
}

// Drops the fraction and keeps the low byte, so 3.9 becomes 3 and 256 wraps to 0; indices must lie
// in 0..255.
void PackUByte4(uint8_t out[4], const float in[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(Truncate(in[i]) & 0xFF);
}

void PackBlendWeights(uint8_t out[4], const float in[4]) {
    for (int i = 1; i < 4; ++i)
        out[i] = uint8_t(Truncate(in[i] * 255.0f) & 0xFF);
    // The first weight is derived from the others, not read, so truncation losses land in it and
    // the bytes add up to 255: weights 0.5, 0.25, 0.25, 0 become 129, 63, 63, 0.
    out[0] = uint8_t((255 - (out[1] + out[2] + out[3])) & 0xFF);
}

// Splits the float into sign, exponent and mantissa and rebuilds them with 5 exponent and 10
// mantissa bits, cutting surplus bits without rounding.
uint16_t FloatToHalf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    int exponent = int((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps its sign; any NaN becomes one fixed NaN pattern plus the sign.
    if (exponent == 0xFF)
        return uint16_t(sign | (mantissa ? 0x7C01u : 0x7C00u));
    int e = exponent - 127;
    // Zero, subnormal floats and magnitudes below 2^-24 become a zero that keeps its sign.
    if (exponent == 0 || e < -24)
        return sign;
    // The half subnormal range: the implied leading bit is made explicit and shifted into place.
    // For 2^-15, e is -15, the shift is 14 and the result 0x200.
    if (e < -14)
        return uint16_t(sign | ((mantissa | 0x800000u) >> (-(e + 1))));
    // The exponent bias changes from 127 to 15, so 1.0 gives 0x3C00. Magnitudes from 65536 up fall
    // through to infinity.
    if (e < 16)
        return uint16_t(sign | (uint32_t(e + 15) << 10) | (mantissa >> 13));
    return uint16_t(sign | 0x7C00u);
}

// Releases the earlier set first, so a repeated call does not leak. Without any device the element
// lists are still filled, but each declaration stays null and a warning is logged per format.
void CreateVertexDeclarations(IDirect3DDevice9* device) {
    ReleaseVertexDeclarations();
    if (!device) {
        CD3DApplication* app = GetD3DApplication();
        device = app ? app->GetDevice() : nullptr;
    }
    g_declDevice = device;
    for (int kind = 1; kind <= VF_KIND_COUNT; ++kind) {
        const FormatRow& row = kFormats[kind];
        VertexDeclRecord& rec = g_records[kind];
        // Room for the 8 elements a row can hold plus the end marker.
        D3DVERTEXELEMENT9 list[9];
        int n = 0;
        for (int i = 0; i < row.count; ++i) {
            ElementDecl d;
            if (!DeclOf(row.layout[i].element, &d))
                continue;
            list[n++] = D3DVERTEXELEMENT9{0, row.layout[i].offset, d.type, 0, d.usage, d.usageIndex};
        }
        rec.elementCount = uint8_t(n);
        rec.stride = uint8_t(row.stride);
        // The record's own copy leaves out the end marker, which is added to list afterwards, so
        // readers must go by elementCount.
        rec.elements = new D3DVERTEXELEMENT9[size_t(n)];
        std::memcpy(rec.elements, list, sizeof(D3DVERTEXELEMENT9) * size_t(n));
        list[n] = D3DDECL_END;
        rec.declaration = nullptr;
        if (!device || FAILED(device->CreateVertexDeclaration(list, &rec.declaration))) {
            rec.declaration = nullptr;
            DebugPrintf("WARNING : no vertex declaration for format %s\n", row.name);
        }
    }
}

void ReleaseVertexDeclarations() {
    // Unbinds whatever declaration is current, so the device does not keep using one whose record
    // is being released.
    if (g_declDevice)
        g_declDevice->SetVertexDeclaration(nullptr);
    for (VertexDeclRecord& rec : g_records) {
        if (rec.declaration)
            rec.declaration->Release();
        // Clearing the fields makes a second release harmless and lets GetVertexDeclaration answer
        // null until the next creation.
        rec.declaration = nullptr;
        rec.elementCount = 0;
        rec.stride = 0;
        delete[] rec.elements;
        rec.elements = nullptr;
    }
    g_declDevice = nullptr;
}

const VertexDeclRecord* GetVertexDeclaration(int kind) {
    if (kind < 1 || kind > VF_KIND_COUNT || !g_records[kind].declaration)
        return nullptr;
    return &g_records[kind];
}

// The FVF code alone is ambiguous: 0x80252 belongs to TEX1TG, TEX1TGX and TEX1TGX2, which only the
// strides 52, 40 and 36 tell apart. The pointer carries no added reference and is valid until the
// next release.
IDirect3DVertexDeclaration9* FindVertexDeclaration(uint32_t fvf, uint32_t stride) {
    for (int kind = 1; kind <= VF_KIND_COUNT; ++kind)
        if (GetVertexFormatFVF(kind) == fvf && uint32_t(GetVertexFormatStride(kind)) == stride)
            if (const VertexDeclRecord* record = GetVertexDeclaration(kind))
                return record->declaration;
    return nullptr;
}

void InstallVertexDeclarations() {
    AddDeviceObjectHooks([](IDirect3DDevice9* device) { CreateVertexDeclarations(device); }, ReleaseVertexDeclarations);
    SetVertexDeclarationLookup(FindVertexDeclaration);
}
