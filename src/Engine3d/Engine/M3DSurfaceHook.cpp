// The surface-name lookup the scene-file reader asks for material surface
// types; the program installs the physics layer's table. Kept apart so that
// installing it links nothing else of the reader.
#include "Engine3d/Engine/M3DReader.h"

namespace {
M3DSurfaceLookup g_surfaceLookup = nullptr;
}

void SetM3DSurfaceLookup(M3DSurfaceLookup lookup) {
    g_surfaceLookup = lookup;
}

M3DSurfaceLookup GetM3DSurfaceLookup() {
    return g_surfaceLookup;
}
