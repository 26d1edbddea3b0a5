// CEscena::BuildVegetation: tree and leaf nodes get the mesh the render
// passes build from theirs, steered by the node's "Leaf" and "Tree" settings.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/VegetationMesh.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Main/Debug/DebugOutput.h"

// Walks the scene's node list once and swaps the mesh of each tree-flagged triangle-mesh node for
// the one BuildSceneVegetationMesh grows from it. A node without properties gets the same defaults
// as one whose keys are absent: no billboards, random rotation, AO 0.5, original kept.
void CEscena::BuildVegetation() {
    for (CNodo3D* n = first; n; n = n->next) {
        if (!(n->flags & NODO_TREE) || n->GetObjectType() != OBJ3D_MALLATRI)
            continue;
        CIniFile* p = n->properties;
        bool billboard = p ? p->GetInt("Leaf", "Billboard", 0) != 0 : false;
        bool randomRotation = p ? p->GetInt("Leaf", "RandomRotated", 1) != 0 : true;
        float ao = p ? p->GetFloat("Leaf", "AOmult", 0.5f) : 0.5f;
        bool keep = !(p ? p->GetInt("Tree", "Discard", 0) != 0 : false);
        CMallaTri* built = BuildSceneVegetationMesh(static_cast<CMallaTri*>(n->object), billboard, randomRotation, ao, keep);
        // Null or the same mesh leaves the node alone; going on with the same mesh would delete
        // the object about to be set.
        if (!built || built == n->object)
            continue;
        int leafTriangles = 0;
        for (int t = 0; t < built->GetTriangleCount(); ++t) {
            const CMaterial* m = built->GetTriangle(t).material;
            leafTriangles += m && m->shaderType == SHADER_TYPE_LEAF;
        }
        // Two leaf triangles make one card, so 10 triangles print as 5.
        DebugPrintf("Vegetation: '%s' grew %d leaf cards\n", n->GetName(), leafTriangles / 2);
        n->DeleteObject();
        n->SetObject(built);
    }
}
