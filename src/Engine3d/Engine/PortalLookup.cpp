// Portals by name: the scene list and the search.
#include "Engine3d/Engine/PortalLookup.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"

#include <algorithm>
#include <vector>

namespace {
// Keeps unowned scene pointers in one function-local list and searches them by node name; a scene
// must be removed before it is destroyed, or the next lookup would follow a dangling pointer.
std::vector<CEscena*>& Scenes() {
    static std::vector<CEscena*> scenes;
    return scenes;
}
} // namespace

void AddPortalScene(CEscena* scene) {
    std::vector<CEscena*>& s = Scenes();
    if (scene && std::find(s.begin(), s.end(), scene) == s.end())
        s.push_back(scene);
}

void RemovePortalScene(CEscena* scene) {
    std::vector<CEscena*>& s = Scenes();
    s.erase(std::remove(s.begin(), s.end(), scene), s.end());
}

void ClearPortalScenes() {
    Scenes().clear();
}

CPortal* FindPortalByName(const char* name) {
    if (!name || !*name)
        return nullptr;
    for (CEscena* scene : Scenes()) {
        CNodo3D* node = scene->FindNode(name);
        // The type code is what makes the downcast valid; a node of another kind lets the search
        // go on to the next scene.
        if (node && node->object && node->GetObjectType() == OBJ3D_PORTAL)
            return static_cast<CPortal*>(node->object);
    }
    return nullptr;
}
