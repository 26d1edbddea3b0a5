// Format sizes, primitive counts and vertex layouts shared by both backends.
#include "platform/d3d9/D3D9.h"

// Returns 0 for formats without a whole number of bytes a pixel, DXT among them, and for unlisted
// ones; OnTextureUnlocked tests for that before dividing by the result.
uint32_t FormatBytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_R32F:
    case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
        return 1;
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

bool IsCompressedFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
        return true;
    default:
        return false;
    }
}

bool FormatHasStencil(D3DFORMAT format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4;
}

// For DXT a row is a row of blocks and covers four pixel lines: width 10 gives 3 blocks, 24 bytes
// in DXT1, against 40 bytes in a 4-byte format.
uint32_t FormatRowPitch(D3DFORMAT format, uint32_t width) {
    if (IsCompressedFormat(format))
        return ((width + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u);
    return width * FormatBytesPerPixel(format);
}

uint32_t FormatLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
    if (IsCompressedFormat(format))
        return FormatRowPitch(format, width) * ((height + 3) / 4);
    return width * height * FormatBytesPerPixel(format);
}

// The early return matters for strips and fans, where adding 1 or 2 would give vertices for no
// primitive. Four triangles take 12 vertices as a list and 6 as a strip.
uint32_t PrimitiveVertexCount(D3DPRIMITIVETYPE type, uint32_t primCount) {
    if (primCount == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return primCount;
    case D3DPT_LINELIST:
        return primCount * 2;
    case D3DPT_LINESTRIP:
        return primCount + 1;
    case D3DPT_TRIANGLELIST:
        return primCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primCount + 2;
    }
    return 0;
}

uint32_t VertexElementBytes(uint8_t type) {
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_FLOAT16_2:
        return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

// Gives the shader attribute slot of an element: 0 position, 1 normal, 2 and 3 colours, 4 to 11
// texture coordinates, 12 to 15 the rest. With -1 ApplyAttributes skips the element. That method
// also relies on slot 2 being the diffuse colour.
int VertexElementLocation(const D3DVERTEXELEMENT9& e) {
    switch (e.Usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return e.UsageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_NORMAL:
        return e.UsageIndex == 0 ? 1 : -1;
    case D3DDECLUSAGE_COLOR:
        return e.UsageIndex < 2 ? 2 + e.UsageIndex : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return e.UsageIndex < 8 ? 4 + e.UsageIndex : -1;
    case D3DDECLUSAGE_TANGENT:
        return 12;
    case D3DDECLUSAGE_BINORMAL:
        return 13;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return 14;
    case D3DDECLUSAGE_BLENDINDICES:
        return 15;
    default:
        return -1;
    }
}

// Adds elements in the fixed memory order of an FVF vertex while the lambda keeps the running
// offset. Elements beyond the capacity are left out, and the return value counts those written.
int ElementsFromFVF(uint32_t fvf, D3DVERTEXELEMENT9* out, int capacity) {
    int n = 0;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
        if (n < capacity)
            out[n++] = D3DVERTEXELEMENT9{0, offset, type, 0, usage, index};
        offset = uint16_t(offset + VertexElementBytes(type));
    };
    if (fvf & D3DFVF_XYZRHW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    else if (fvf & D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    // Bits 8 to 11 hold the number of texture sets, each taken as two floats. Position, normal,
    // diffuse and one set land at offsets 0, 12, 24 and 28.
    uint32_t texSets = (fvf >> 8) & 0xF;
    for (uint32_t i = 0; i < texSets; ++i)
        add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, uint8_t(i));
    return n;
}

// The stride is the end of the last element, 28 + 8 = 36 in the example above; flags that yield no
// element give 0. Direct3D's eight texture sets make at most twelve elements, so 16 slots hold
// them.
uint32_t StrideFromFVF(uint32_t fvf) {
    D3DVERTEXELEMENT9 e[16];
    int n = ElementsFromFVF(fvf, e, 16);
    return n ? e[n - 1].Offset + VertexElementBytes(e[n - 1].Type) : 0;
}
