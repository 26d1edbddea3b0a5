// No vegetation builder yet: every tree keeps the mesh it was read with.
#include "Engine3d/Render/VegetationMesh.h"

CMallaTri* BuildVegetationMesh(CMallaTri*, bool, bool, float, bool) {
    return nullptr;
}
