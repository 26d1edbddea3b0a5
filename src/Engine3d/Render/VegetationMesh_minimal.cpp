// No vegetation builder yet: every tree keeps the mesh it was read with and
// grass tufts find no floor, so no grass geometry is made.
#include "Engine3d/Render/VegetationMesh.h"

#include "Global/Malloc2/Malloc2.h"

CMallaTri* BuildVegetationMesh(CMallaTri*, bool, bool, float, bool) {
    return nullptr;
}

bool AddGrassTuft(const V3D&, int, int, float, int, float, int, CMallaTri*) {
    return false;
}

bool AddGrassTuftToSectors(const V3D&, int, CMallaTri**, int) {
    return false;
}

namespace RT {
bool CVegetation::FreeWindPresets() {
    for (void*& slot : windPresets)
        if (slot) {
            MemFree(slot);
            slot = nullptr;
        }
    return true;
}
} // namespace RT
