// Minimal triangle meshes (see MallaTri.h).
#include "Engine3d/Engine/MallaTri.h"

#include "Engine3d/Engine/MatrixOps.h"

#include <cfloat>

// Grows a box from an inverted start, so a mesh without positions yields min above max, and
// transforms those same positions in place by a matrix.
void CMallaTri::GetBounds(BBox3D* box, int) const {
    box->min = V3D(FLT_MAX, FLT_MAX, FLT_MAX);
    box->max = V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const V3D& p : positions) {
        V3DMin(&box->min, box->min, p);
        V3DMax(&box->max, box->max, p);
    }
}

void CMallaTri::Transform(const M4D& matrix) {
    for (V3D& p : positions)
        TransformCoord(&p, p, matrix);
}
