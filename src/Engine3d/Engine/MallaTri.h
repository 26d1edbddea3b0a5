// CMallaTri: the editable triangle mesh a scene node carries between loading
// and drawing.
//
// Every triangle has its own vertex indices, UV indices, corner normals,
// material and flags word, so one position can be shared by corners with
// different normals and texture coordinates. Five optional corner channels
// hold extra per-corner values (colours, alpha, mapping data, second texture
// coordinates). The mesh is never drawn: the device-mesh build turns it into
// a CMallaD3D chain and deletes it. Indices are not range-checked; callers
// keep them below the counts. Main thread only.
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CMallaD3D;
class CMaterial;
class cChunkStream;

// One corner in exchange form; also the on-disk form, so its layout is fixed.
struct CornerRecord {
    float position[3];
    float normal[3];
    int32_t reserved;
    float uv[2];
    float channel[5][3];
};
static_assert(sizeof(CornerRecord) == 96, "corner records are 96 bytes on disk");

struct SkinRecord {
    uint8_t influenceCount; // 0 to 3
    int16_t bones[3];       // scene node ids; the first is the main bone
    float weights[3];
};

struct TriangleRecord {
    int32_t vertices[3];
    int32_t uvs[3];
    V3D normals[3];
    CMaterial* material; // not owned
    uint32_t flags;      // bit 0: shadow-only geometry
};

// One entry per triangle: the values of corners 0, 1 and 2.
struct CornerChannel {
    int32_t capacity;
    V3D (*entries)[3];
};

enum { MALLATRI_CHANNELS = 5 };

class CMallaTri : public IObjeto3D {
public:
    CMallaTri();
    CMallaTri(CMallaD3D* mesh, bool followChain);
    explicit CMallaTri(const CMallaTri* other);
    ~CMallaTri() override;

    void Clear();

    void SetVertexCount(int n);
    void SetTriangleCount(int n);
    void SetUVCount(int n); // 0 is ignored
    // The three counts of an empty mesh at once, as the three calls above
    // give them, with the arrays in one block freed as one; an array that
    // grows later moves each into its own.
    void SetCounts(int nv, int nu, int nt);
    int AddTriangleSlot();
    void Reserve(int triangles, int vertices, int uvs);

    void SetVertex(int i, const V3D& p) { positions[i] = p; }
    V3D GetVertex(int i) const { return positions[i]; }
    void SetUV(int i, float u, float v) {
        uvs[i][0] = u;
        uvs[i][1] = v;
    }
    void SetTriangleVertices(int t, int a, int b, int c);
    void SetTriangleUVs(int t, int a, int b, int c);
    void SetTriangleNormals(int t, const V3D& a, const V3D& b, const V3D& c);
    void SetTriangleMaterial(int t, CMaterial* material) { triangles[t].material = material; }
    void SetTriangleFlags(int t, uint32_t flags) { triangles[t].flags = flags; }
    TriangleRecord& GetTriangle(int t) { return triangles[t]; }
    const TriangleRecord& GetTriangle(int t) const { return triangles[t]; }
    void GetTriangleCorners(int t, float out[9]) const;
    CornerRecord GetCorner(int t, int k) const;
    void CreateSkinRecords();
    SkinRecord& GetSkinRecord(int i) { return skin[i]; }
    const SkinRecord& GetSkinRecord(int i) const { return skin[i]; }
    void CreateChannel(int n);
    const CornerChannel* GetChannel(int n) const { return channels[n]; }

    void Transform(const M4D& m);
    void ComputeBounds(BBox3D* out, bool replace);
    void GetBounds(BBox3D* out, bool recompute);
    BBox3D GetTriangleBounds(int t) const;
    Plane GetTrianglePlane(int t) const;
    int FindCoincidentTriangle(int start, const V3D corners[3], float* tolerance) const;

    void AddTriangle(const CornerRecord& c0, const CornerRecord& c1, const CornerRecord& c2, CMaterial* material,
                     uint32_t flags);
    void AppendDeviceMeshes(CMallaD3D* mesh, bool followChain);
    void EnsureUVs();
    void WeldPositions();
    void Merge(const CMallaTri* other);

    void Write(cChunkStream* s, const sChunkContext* context) const;
    // False, with a log line and the mesh left empty, on a damaged body. A
    // material index outside the context's table is damage, or with
    // noneOutsideTable a triangle without a material.
    bool Read(cChunkStream* s, const sChunkContext* context, bool noneOutsideTable = false);

    void Update(CNodoR*) override {}
    void Render(CNodoR* entry) override;
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}

    int GetVertexCount() const { return vertexCount; }
    int GetUVCount() const { return uvCount; }
    int GetTriangleCount() const { return triangleCount; }
    bool HasUVs() const { return uvs != nullptr; }
    bool IsSkinned() const { return skin != nullptr; }

    int32_t vertexCount = 0, uvCount = 0, triangleCount = 0;
    int32_t vertexCapacity = 0, uvCapacity = 0, triangleCapacity = 0;
    V3D* positions = nullptr;
    float (*uvs)[2] = nullptr;
    TriangleRecord* triangles = nullptr;
    SkinRecord* skin = nullptr;
    CornerChannel* channels[MALLATRI_CHANNELS] = {};
    BBox3D bounds = {};

private:
    void ResizeChannel(int n, int capacity);
    void SeparateArrays();

    void* m_arrays = nullptr; // the one block of SetCounts, or null
};

// Frame counters the triangle meshes feed (statistics only).
struct sMeshFrameStats {
    int triangles = 0;
    int vertices = 0;
};
sMeshFrameStats& MeshFrameStats();
