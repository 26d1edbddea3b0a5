/*
 * Passes each vegetation request to a function pointer in one shared hook table.
 * SetVegetationBuilderHooks replaces the whole table, so a pointer left null turns its request
 * off: the mesh call then returns null and the blade calls return false. Blades are requested with
 * an upward normal and scale 1.
 */
#include "Engine3d/Render/VegetationMesh.h"

namespace {

VegetationBuilderHooks g_hooks;

const V3D kUp(0.0f, 1.0f, 0.0f);

} // namespace

void SetVegetationBuilderHooks(const VegetationBuilderHooks& hooks) {
    g_hooks = hooks;
}

CMallaTri* BuildSceneVegetationMesh(CMallaTri* mesh, bool billboard, bool randomRotated, float aoMult,
                                    bool keepTree) {
    return g_hooks.buildMesh ? g_hooks.buildMesh(mesh, billboard, randomRotated, aoMult, keepTree) : nullptr;
}

bool PlaceSceneGrassBlade(const V3D& point, CMaterial* material, CMallaTri* mesh) {
    return g_hooks.placeBlade && g_hooks.placeBlade(point.x, point.y, point.z, material, kUp, 1.0f, mesh, false);
}

bool PlaceSceneGrassBladeInGroup(const V3D& point, CMaterial* material, CMallaTri** meshes, int meshCount) {
    return g_hooks.placeBladeInGroup &&
           g_hooks.placeBladeInGroup(point.x, point.y, point.z, material, kUp, 1.0f, meshes, meshCount, false);
}
