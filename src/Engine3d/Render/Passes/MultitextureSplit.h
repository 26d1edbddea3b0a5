// The split of two-layer Multitexture triangles into one-layer Standard
// materials when a world mesh is built: a triangle whose three corners all
// blend only the first layer (or only the second) draws with a copy of its
// material that carries that layer alone.
#pragma once

#include <vector>

class CMaterial;
struct sMapPart;

// A mesh as the split sees it.
struct MultitextureSplitMesh {
    int triangleCount = 0;
    CMaterial** triangleMaterials = nullptr; // rewritten in place
    const float* blendWeights = nullptr;     // three per corner, in triangle order; null: none
    bool hasTriangleData = false;            // the further per-triangle data set
};

// The number of materials created (owned by the caller through the A and B
// lists, indexed like the source list).
int SplitMultitextureMaterials(MultitextureSplitMesh* mesh, std::vector<CMaterial*>& source,
                               std::vector<CMaterial*>& materialsA, std::vector<CMaterial*>& materialsB,
                               int* layeredCount, int* countA, int* countB);

// The map build's split of one scene mesh: a corner's layer weights are the
// blend the G-buffer draws with (the first layer's share in the first value
// of corner channel 1, the second layer's the rest); a mesh carrying its own
// second coordinates (corner channel 3) is left as it is. New materials go
// to the global material list; false when nothing was made.
bool SplitMultitextureEntry(sMapPart* entry);
