// Static actors of the world's physics scene: what an object entity's
// static map collision is made of (triangle-mesh shapes, each with a
// collision group and shape flags), and the cooked-mesh cache by name.
//
// An actor keeps its name, pose and shapes (group, flags) as state and,
// in a world with a physics scene, stands in it as a static SDK actor from
// its first shape on, so bodies collide with it and the scene's queries
// name it (its user data is the owner's name). A mesh is cooked once per
// cook name; an actor whose shape could not be cooked keeps the shape's
// state only.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class NxActor;
class NxShape;
class cPhysicsScene;

struct sStaticShape {
    std::string name;
    std::string meshName;
    int triangles = 0;
    int group = 0;
    uint32_t flags = 0;
    NxShape* shape = nullptr; // in the scene's actor, or none
};

class cStaticActor {
public:
    std::string name;
    V3D position, angles;
    std::vector<sStaticShape> shapes;
    NxActor* actor = nullptr; // made with the first shape the scene takes
};

// Live static actors, meshes cooked by name and debug-drawn shapes (for tests).
int StaticActorCount();
int CookedMeshCount();
int& StaticShapeDebugDraws();

// Enters the actor services of object entities (with InstallPhysicsWorldServices).
void InstallStaticActorServices();
