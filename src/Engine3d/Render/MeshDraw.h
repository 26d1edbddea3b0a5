// Submission of device-mesh pieces to the renderer.
//
// A device mesh hands over one draw record per piece, chained in its own
// order, so that the renderer needs nothing of the mesh classes above it.
// Minimal until the render passes and their queues are built: every piece
// whose pass mask meets the current pass is drawn at once, with the world
// matrix given and its material applied, from its static buffers as one
// indexed triangle list (counted; pieces without buffers are only counted).
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>

class CMaterial;
class CVertexBufferD3D;
class CIndexBufferD3D;

struct sMeshPieceDraw {
    const sMeshPieceDraw* next = nullptr;
    uint32_t passMask = 0;
    CMaterial* material = nullptr;
    int vertexCount = 0;
    int triangleCount = 0;
    CVertexBufferD3D* vertexBuffer = nullptr;
    CIndexBufferD3D* indexBuffer = nullptr;
    uint32_t fvf = 0;
    uint32_t stride = 0;
};

// Walks the chain up to the first piece without vertices; returns the pieces drawn.
int DrawDeviceMeshChain(const sMeshPieceDraw* first, const M4D& world);
// The world matrix and material of the last piece drawn, for tests.
const M4D& GetLastMeshPieceWorld();
CMaterial* GetLastMeshPieceMaterial();
