// The texture manager's side of material maps: their texture objects, the
// compressed-texture lookup with its redirects, the map effects, and the
// material refresh after a texture is reloaded.
#pragma once

class CMapaMat;

// Fills the material code's texture hooks and the manager's refresh hook.
void InstallMaterialTextureHooks();
// Advances the effect of a map (lava, scroll, book page), if it has one.
int UpdateMaterialMapEffect(CMapaMat* map);
