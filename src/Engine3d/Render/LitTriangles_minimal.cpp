// Minimal lit-triangle cut (see LitTriangles.h): nothing is lit.
#include "Engine3d/Render/LitTriangles.h"

CMallaTri* ComputeLitTriangles(const CMallaTri*, const CLuz*, float*, float*) {
    return nullptr;
}
