// What the particle effects look up in the world: entities and their model
// nodes by a "Entity#Node" reference, the current view's camera, and script
// functions called by their "Library.Function" name.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstddef>

class cEntity;
class IParticleSystem;
class CModeloHandle;

namespace Effects {

enum { kEntityNameLimit = 129, kNodeNameLimit = 79 };

// Copies at most limit characters (the rest is cut) and terminates.
void CopyBounded(char* out, size_t limit, const char* text, size_t length);

struct NodeRef {
    char entity[kEntityNameLimit + 1] = "";
    char node[kNodeNameLimit + 1] = "";
    cEntity* found = nullptr;
    CModeloHandle* model = nullptr;
    int index = -1;
};
// Splits "Entity#Node" and finds both; false when the text, the entity, its
// model or the node is missing.
bool ResolveNodeRef(const char* text, NodeRef* out);
// The same with the entity's name cut at limit into name, stored before the
// look-up: false when the '#', the entity, its model or the node is missing;
// the model is given whenever the entity has one.
bool ResolveEntityNode(const char* text, char* name, size_t limit, CModeloHandle** model, int* node);
// A live entity by name: null when missing or queued for deletion.
cEntity* FindLiveEntity(const char* name);
bool NodeWorldMatrix(CModeloHandle* model, int node, M4D* out);
// The camera of the world's current view: position and view angles.
bool CurrentCamera(V3D* position, V3D* angles);
// Calls "Library.Function" with the floats, then the texts, pushed in order.
void CallScriptFunction(const char* name, const float* floats, int floatCount, const char* const* texts,
                        int textCount);
// A system is drawn once per instance: a file that places none gets one.
void EnsureInstance(IParticleSystem* particles);
// The pure rotation of a direction, its first angle turned by a quarter turn.
M4D DirectionMatrix(const V3D& direction);

} // namespace Effects
