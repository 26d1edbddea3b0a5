// ListaVert: a typed vertex array in one of the fifteen vertex formats, the
// source that device vertex buffers are filled from byte for byte.
//
// The list converts itself into its packed format, computes tangents, welds
// byte-identical vertices, reorders a triangle list for the vertex cache
// (renumbering its vertices in order of first use) and reads and writes
// itself as the unsized chunk "LFVF". Index arrays are 16-bit; indices at or
// beyond the vertex count are refused with a log line. Main thread only.
#pragma once

#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class cChunkStream;

class ListaVert {
public:
    ListaVert() = default;
    ~ListaVert();
    ListaVert(const ListaVert&) = delete;
    ListaVert& operator=(const ListaVert&) = delete;

    void Reset(int kind);
    // False (with a log line, the list unchanged) for a negative count or
    // when the memory cannot be had.
    bool SetCount(int n, bool exact);
    void Release();

    int GetStride() const { return GetVertexFormatStride(kind); }
    uint32_t GetFVF() const { return GetVertexFormatFVF(kind); }
    const char* GetFormatName() const { return GetVertexFormatName(kind); }

    // Address of an element of vertex i, or null when the format lacks it.
    // i is not range-checked.
    uint8_t* GetElement(int element, int i) const;
    V3D GetPosition(int i) const;
    void GetUV(int i, float* u, float* v) const;
    V3D GetNormal(int i) const;
    void ComputeBounds(BBox3D* box, bool reset) const;

    // Into a packed form of the current (unpacked) format. Refuses, with a
    // log line and the list unchanged, a kind outside 1..15 and a target
    // with blend elements the source lacks.
    bool ConvertFormat(int kind);
    // Converts to the packed format the current mode picks; true when it did.
    bool Pack();

    void ComputeTangents(const uint16_t* indices, int triangles);
    // Both return false, changing nothing, when an index is out of range.
    bool WeldVertices(uint16_t* indices, int triangles, int* outTriangles, int* outVertices);
    bool ReorderForCache(uint16_t* indices, int triangles, int* outTriangles, int* outVertices);

    int Write(cChunkStream* s) const;
    // Anything but a whole chunk leaves the list empty (kind 0).
    int Read(cChunkStream* s);

    uint8_t* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t kind = 0;

private:
    bool IndicesInRange(const uint16_t* indices, int triangles, const char* what) const;
};
