// Node effects: procedural motions attached to scene nodes (wheels, springs).
//
// The interface lives below the scene graph, which creates an effect for
// each node that asks for one, gives each model instance its own copy, runs
// Apply while it builds the instance's node matrices and DebugDraw while the
// node-effect display is on. The kinds themselves live above the scene graph
// (Fx/Engine/NodeFX): the game's wiring installs their factory, and until it
// does every node asks for none.
#pragma once

#include <cstdint>

struct M4D;
class CNodo3D;
class CNodoR;

class INodeFX {
public:
    enum : uint8_t { TYPE_NONE = 0, TYPE_WHEEL = 1, TYPE_SPRING = 2 };

    virtual ~INodeFX() {}
    virtual uint8_t GetType() const { return TYPE_NONE; }
    // The matrix is the node's world matrix for this instance, changed in place.
    virtual int Apply(M4D* matrix, CNodo3D* node, CNodoR* instance) = 0;
    virtual void DebugDraw(CNodoR* instance) { (void)instance; }
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;

    // A number the model handle keeps for scripts; no effect kind reads it.
    float value = 0.0f;
};

using NodeFXCreateFn = INodeFX* (*)(const char* typeName, CNodo3D* node);
using NodeFXCloneFn = INodeFX* (*)(const INodeFX* effect);
// Installed by the game's wiring; null pointers go back to "no effect".
void SetNodeFXFactory(NodeFXCreateFn create, NodeFXCloneFn clone);

// The effect named, or the node's "NodeEffect" "Type" property when typeName is null.
INodeFX* CreateNodeFX(const char* typeName, CNodo3D* node);
INodeFX* CloneNodeFX(const INodeFX* effect);
