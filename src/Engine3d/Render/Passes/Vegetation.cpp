#include "Engine3d/Render/Passes/Vegetation.h"

// No vegetation effect yet: no wind, and nothing bends.
void SetVegetationConstants(CShaderProgram*, const CShaderConstant* const*, const CMaterial*) {}

bool UsesCharMovement(const CMaterial*) {
    return false;
}
