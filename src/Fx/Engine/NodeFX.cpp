// Node-effect entry points (see NodeFX.h).
#include "Fx/Engine/NodeFX.h"

namespace {
NodeFXCreateFn g_create = nullptr;
NodeFXCloneFn g_clone = nullptr;
} // namespace

void SetNodeFXFactory(NodeFXCreateFn create, NodeFXCloneFn clone) {
    // Null is accepted: creating or cloning then returns null instead of calling.
    g_create = create;
    g_clone = clone;
}

INodeFX* CreateNodeFX(const char* typeName, CNodo3D* node) {
    return g_create ? g_create(typeName, node) : nullptr;
}

INodeFX* CloneNodeFX(const INodeFX* effect) {
    // A null effect stops here and never reaches the installed function.
    return g_clone && effect ? g_clone(effect) : nullptr;
}
