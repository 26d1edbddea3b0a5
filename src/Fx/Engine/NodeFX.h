// Node effects: procedural motions attached to scene nodes (wheels, springs).
//
// Minimal until the particle system's node effects are built: the interface
// exists, but no effect kind does, so every node asks for none.
#pragma once

struct M4D;
class CNodo3D;
class CNodoR;

class INodeFX {
public:
    virtual ~INodeFX() {}
    // The matrix is the node's world matrix for this instance, changed in place.
    virtual int Update(M4D* matrix, CNodo3D* node, CNodoR* entry) = 0;
    virtual void Step(float dt) { (void)dt; }
    virtual void Op4(int value) { (void)value; }
    virtual void Op5() {}

    float value = 0.0f;
};

// The effect named, or the node's "NodeEffect" "Type" property when typeName is null.
INodeFX* CreateNodeFX(const char* typeName, CNodo3D* node);
INodeFX* CloneNodeFX(const INodeFX* effect);
