// What the shadow and G-buffer programs ask of the vegetation: the wind and
// character-movement constants of grass, tree and leaf materials.
#pragma once

class CMaterial;
class CShaderProgram;
struct CShaderConstant;

// `handles` are the eleven vertex constants "VegetationTime" to "CharDir" in
// lookup order.
void SetVegetationConstants(CShaderProgram* program, const CShaderConstant* const* handles,
                            const CMaterial* material);
// Whether a grass or tree material bends away from moving characters.
bool UsesCharMovement(const CMaterial* material);
