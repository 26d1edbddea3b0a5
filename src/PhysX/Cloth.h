// CCloth: the node object that draws a simulated cloth.
//
// Cloth is two-sided, so every vertex lives twice in one vertex list: front
// slot i and back slot (side capacity + i), the back with its normal turned
// round. Each side keeps reserve slots beyond the cloth's vertex count for the
// vertices tearing adds. The index array holds the front triangles, then the
// same triangles with their first two corners swapped; the back half is drawn
// with the side capacity as base vertex. Each update rewrites the dynamic
// buffers (locked with discard) with the simulated positions; normals,
// tangents and texture coordinates stay those of Init. Main thread only.
#pragma once

#include "Engine3d/Engine/ListaVert/ListaVert.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

class CIndexBufferD3D;
class CMaterial;
class CVertexBufferD3D;

class CCloth : public IObjeto3D {
public:
    CCloth();
    ~CCloth() override;
    CCloth(const CCloth&) = delete;
    CCloth& operator=(const CCloth&) = delete;

    // factor: vertex slots per side for each cloth vertex (at least 1). uvs:
    // two floats a vertex. False, with a log line and nothing kept, for input
    // that cannot make a cloth.
    bool Init(uint32_t factor, uint32_t vertexCount, uint32_t indexCount, const V3D* positions, const uint16_t* indices,
              const float* uvs, CMaterial* material);
    // Every mesh field back to none or 0 (the template is left alone); 0.
    int ResetMeshFields();
    // count positions (three floats each) and the current triangle list,
    // index count / 2 numbers of which the low 16 bits count. A count of 0
    // draws nothing until the next update with vertices. More vertices than
    // the front count are cut to it, and a triangle reaching past the front
    // copy is written as a point, each logged once for the cloth. When a lock
    // fails nothing is written and the drawn count stays.
    void UpdateVertices(uint32_t count, const float* positions, const uint32_t* indices);
    bool IsValid() const;
    bool CreateBuffers();

    void Update(CNodoR* entry) override { (void)entry; }
    void Render(CNodoR* entry) override;
    void RestoreDeviceObjects() override { CreateBuffers(); }
    void InvalidateDeviceObjects() override;

    uint32_t typeCode = OBJ3D_CLOTH;
    CMaterial* material = nullptr; // not owned
    ListaVert vertices;
    uint32_t frontCount = 0;
    uint32_t totalCount = 0;
    uint32_t drawnVertexCount = 0;
    uint32_t indexCount = 0;
    std::vector<uint16_t> indices;
    int32_t fvf = 0;
    int32_t stride = 0;
    CVertexBufferD3D* vertexBuffer = nullptr;
    CIndexBufferD3D* indexBuffer = nullptr;

private:
    bool m_countCutLogged = false;
    bool m_indexCutLogged = false;
};

// A model's cloth holder: forwards the simulation's update and the validity
// test to its cloth object; without one the test answers false and the update
// does nothing.
struct CClothHolder {
    CCloth* cloth = nullptr;
    bool IsValid() const { return cloth && cloth->IsValid(); }
    void UpdateVertices(uint32_t count, const float* positions, const uint32_t* indices) {
        if (cloth)
            cloth->UpdateVertices(count, positions, indices);
    }
};
