// Affine matrix decomposition: translation, rotation and stretch.
//
// Shoemake's polar decomposition (iterated averaging of the matrix with its
// inverse transpose), the spectral decomposition of the stretch by Jacobi
// sweeps, and the choice of the stretch rotation nearest to identity among the
// equivalent axis orders and signs. The input is a row-vector M4D; the
// quaternions come out in the same row-vector convention.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

struct sAffineParts {
    V3D translation;
    V4D rotation;        // essential rotation (x, y, z, w)
    V4D stretchRotation; // rotation of the stretch axes
    V3D scale;           // stretch factors along those axes
    float sign;          // −1 for a mirroring matrix, else +1
};

sAffineParts* DecomposeMatrix(const M4D& matrix, sAffineParts* out);
// The translation and rotation alone, as DecomposeMatrix gives them, without
// the stretch's spectral decomposition.
void DecomposeRotation(const M4D& matrix, V3D* translation, V4D* rotation);
