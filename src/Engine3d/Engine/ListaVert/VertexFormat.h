// The fifteen vertex formats of the engine's vertex lists, "POS" to
// "TEX2TGX2": stride, flexible-vertex-format code, element layout, the packed
// form of each format, the packing of single values and the device vertex
// declarations made from the layouts.
//
// Elements are numbered (position 0, colour 1, normal 2, texture coordinates
// 3 and 4, tangent 11 with its sign 12, blend indices 13 and weights 14, and
// the packed forms 19 to 24). Packed formats hold normals and tangents as
// normalised shorts, blend data as bytes and, in the "X2" formats, texture
// coordinates as half floats. A kind outside 1..15 has no name, stride 0 and
// no elements. The declaration table lives between the device objects'
// creation and release; main thread only.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

enum VertexElementId {
    VE_POSITION = 0,
    VE_COLOR = 1,
    VE_NORMAL = 2,
    VE_TEX0 = 3,
    VE_TEX1 = 4,
    VE_TANGENT = 11,
    VE_TANGENT_SIGN = 12,
    VE_BLEND_INDICES = 13,
    VE_BLEND_WEIGHTS = 14,
    VE_PACKED_NORMAL = 19,
    VE_PACKED_TANGENT = 20,
    VE_PACKED_BLEND_INDICES = 21,
    VE_PACKED_BLEND_WEIGHTS = 22,
    VE_HALF_TEX0 = 23,
    VE_HALF_TEX1 = 24,
};

enum VertexFormatKind {
    VF_NONE = 0,
    VF_POS = 1,
    VF_POSSKIN = 2,
    VF_POSSKINX = 3,
    VF_TEX1 = 4,
    VF_TEX1SKIN = 5,
    VF_TEX1SKINX = 6,
    VF_TEX1TG = 7,
    VF_TEX1TGSKIN = 8,
    VF_TEX1TGX = 9,
    VF_TEX1TGSKINX = 10,
    VF_TEX1TGX2 = 11,
    VF_TEX1TGSKINX2 = 12,
    VF_TEX2TG = 13,
    VF_TEX2TGX = 14,
    VF_TEX2TGX2 = 15,
    VF_KIND_COUNT = 15,
};

int GetVertexFormatStride(int kind);
uint32_t GetVertexFormatFVF(int kind);
const char* GetVertexFormatName(int kind);
// The packed kind under "R_PackVertexBuffers" (0 keeps every kind).
int GetPackedVertexFormat(int kind);
// Byte offset of an element in a kind's layout; -1 when it has none.
int GetVertexElementOffset(int kind, int element);

// The configuration variable "R_PackVertexBuffers" (0/1/2).
int& PackVertexBuffersMode();

// Packing of single values.
void PackShort4N(int16_t out[4], float x, float y, float z, float w);
void UnpackShort4N(const int16_t in[4], float out[3]);
void PackUByte4(uint8_t out[4], const float in[4]);
void PackBlendWeights(uint8_t out[4], const float in[4]);
uint16_t FloatToHalf(float f);

// One format's declaration: element count, stride, the elements in layout
// order (stream 0, default method) and the device declaration, if made.
struct VertexDeclRecord {
    uint8_t elementCount = 0;
    uint8_t stride = 0;
    D3DVERTEXELEMENT9* elements = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
};

// Makes the fifteen declarations on a device (null: the render framework's
// device). A failed creation leaves its record without a declaration.
void CreateVertexDeclarations(IDirect3DDevice9* device = nullptr);
void ReleaseVertexDeclarations();
// The record of a kind 1..15 while it holds a device declaration, else null.
const VertexDeclRecord* GetVertexDeclaration(int kind);
// The declaration of the kind with this FVF code and stride (a packed kind
// shares its FVF code with the unpacked one), else null.
IDirect3DVertexDeclaration9* FindVertexDeclaration(uint32_t fvf, uint32_t stride);
// The declarations made and released with the render device's objects and
// looked up by every indexed buffer draw.
void InstallVertexDeclarations();
