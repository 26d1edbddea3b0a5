// The utility library's one instance (see NxUtilLib.h).
#include "platform/physx/NxUtilLib.h"

namespace {

class UtilLib : public NxUtilLib {
public:
    bool NxCreateSmoothVertexNormals(NxU32 triangleCount, NxU32 vertexCount, const NxVec3* vertices,
                                     const NxU32* faces32, const NxU16* faces16, NxVec3* normals, bool flip) override {
        if (!normals || (vertexCount && !vertices))
            return false;
        // Zeroing comes before the face check, so a call that fails for lack of indices still
        // leaves zeroed normals.
        for (NxU32 i = 0; i < vertexCount; ++i)
            normals[i].zero();
        if (triangleCount && !faces32 && !faces16)
            return false;
        bool allFaces = true;
        for (NxU32 t = 0; t < triangleCount; ++t) {
            NxU32 v[3];
            // The 32-bit indices win when both arrays are given.
            for (int k = 0; k < 3; ++k)
                v[k] = faces32 ? faces32[t * 3 + k] : NxU32(faces16[t * 3 + k]);
            // A triangle with an out-of-range index is skipped whole; the rest still count, but
            // the result becomes false.
            if (v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount) {
                allFaces = false;
                continue;
            }
            // Unit length gives each triangle equal weight whatever its area. Corners (0,0,0),
            // (2,0,0), (0,2,0) give (0,0,4), then (0,0,1).
            NxVec3 n = (vertices[v[1]] - vertices[v[0]]).cross(vertices[v[2]] - vertices[v[0]]);
            n.normalize();
            for (NxU32 k : v)
                normals[k] += n;
        }
        for (NxU32 i = 0; i < vertexCount; ++i) {
            normals[i].normalize();
            if (flip)
                normals[i] = -normals[i];
        }
        return allFaces;
    }

    void NxComputeBounds(NxVec3& min, NxVec3& max, NxU32 pointCount, const NxVec3* points) override {
        NxBounds3 box;
        // With null points or a zero count, the outputs are the box's initial corners.
        for (NxU32 i = 0; points && i < pointCount; ++i)
            box.include(points[i]);
        min = box.min, max = box.max;
    }
};

} // namespace

NxUtilLib* NxGetUtilLib() {
    // Built on the first call and shared by all callers, who must not delete it.
    static UtilLib lib;
    return &lib;
}
