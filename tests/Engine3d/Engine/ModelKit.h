// Helpers of the model tests: scenes built in memory with the node indices,
// bounds and pass masks the post-load passes would give them, and the
// manager's lists emptied between tests.
#pragma once

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "SceneKit.h"

#include <cstring>
#include <vector>

// Numbers the nodes as the post-load passes do (used ones first) and sets
// the scene's pass mask from its drawable nodes.
inline void NumberNodes(CEscena* scene) {
    int i = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (CNodo3D* n = scene->first; n; n = n->next)
            if (((n->flags & NODO_UNUSED) != 0) == (pass == 1)) {
                n->nodeIndex = i++;
                if (n->id < 0)
                    n->id = n->nodeIndex;
            }
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->object && !(n->flags & (NODO_HIDDEN | NODO_NO_RENDER)))
            scene->passMask |= n->passMask;
}

// A scene of a root and `drawable` children that carry a counting object in
// the given pass, with visible bounds of ±1.
inline CEscena* MakeModelScene(const char* name, int drawable, uint32_t passMask = 0x2) {
    CEscena* s = new CEscena();
    s->SetName(name);
    CNodo3D* root = AddNamedNode(*s, "DC_Root");
    for (int i = 0; i < drawable; ++i) {
        char text[16];
        std::snprintf(text, sizeof(text), "part%d", i);
        CNodo3D* n = AddNamedNode(*s, text, root);
        n->object = new CountingObject();
        n->passMask = passMask;
    }
    s->visibleBounds.min = V3D(-1, -1, -1);
    s->visibleBounds.max = V3D(1, 1, 1);
    NumberNodes(s);
    return s;
}

// A model over a scene (the model holds the only count on it).
inline CModelo* MakeModel(CEscena* scene, const char* name = "test.M3D") {
    CModelo* m = new CModelo();
    m->name = name;
    m->SetScene(scene);
    m->BuildNodeTable();
    return m;
}

// Releases what the manager holds between tests.
struct ManagerReset {
    ~ManagerReset() {
        while (CModelo* m = FirstManagedModel()) {
            CModelo::SetVisible(m, false);
            RemoveFromModelList(m);
        }
        ReleaseAllModels(true);
    }
};
