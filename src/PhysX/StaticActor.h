// Static actors of the world's physics scene: what an object entity's
// static map collision is made of (triangle-mesh shapes, each with a
// collision group and shape flags), and the cooked-mesh cache by name.
//
// Minimal until the physics layer is built: actors keep their name, pose and
// shapes as state; cooking records the names it has cooked (a name already
// cooked reuses its entry); debug drawing counts the shapes it would draw.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class cPhysicsScene;

struct sStaticShape {
    std::string name;
    std::string meshName;
    int triangles = 0;
    int group = 0;
    uint32_t flags = 0;
};

class cStaticActor {
public:
    std::string name;
    V3D position, angles;
    std::vector<sStaticShape> shapes;
};

// Live static actors, cooked meshes and debug-drawn shapes (for tests).
int StaticActorCount();
int CookedMeshCount();
int& StaticShapeDebugDraws();

// Enters the actor services of object entities (with InstallPhysicsWorldServices).
void InstallStaticActorServices();
