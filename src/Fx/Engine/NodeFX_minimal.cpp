// Minimal node effects (see NodeFX.h): no kind exists yet.
#include "Fx/Engine/NodeFX.h"

INodeFX* CreateNodeFX(const char*, CNodo3D*) {
    return nullptr;
}

INodeFX* CloneNodeFX(const INodeFX*) {
    return nullptr;
}
