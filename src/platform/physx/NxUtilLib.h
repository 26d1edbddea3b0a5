// The physics SDK's utility library: geometry helpers that need no scene.
//
// Smooth vertex normals sum the unit normal of every face that uses a vertex
// and normalise the sum; a vertex no face uses keeps a zero normal. Faces come
// as 32-bit or 16-bit triangle lists (the 32-bit list wins when both are
// given); a face with a vertex number beyond the vertex count is skipped and
// makes the call answer false. Pure arithmetic, so every backend shares it.
#pragma once

#include "platform/physx/NxPhysics.h"

class NxUtilLib {
public:
    virtual ~NxUtilLib() = default;
    virtual bool NxCreateSmoothVertexNormals(NxU32 triangleCount, NxU32 vertexCount, const NxVec3* vertices,
                                             const NxU32* faces32, const NxU16* faces16, NxVec3* normals,
                                             bool flip) = 0;
    // The box around the points; an empty box (min above max) for none.
    virtual void NxComputeBounds(NxVec3& min, NxVec3& max, NxU32 pointCount, const NxVec3* points) = 0;
};

NxUtilLib* NxGetUtilLib();
