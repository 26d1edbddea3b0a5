// The physics stream format: what content tools export for the game (mesh
// descriptions and one physics scene) as a versioned text of our own.
//
// Coordinates stay as exported (Z up); the reader converts nothing, so the
// game's import code turns them into its own axes. Every count and index is
// checked against the data: a damaged stream is refused whole with a reason,
// never half read. The writer serves tests, tools and sample content.
//
//   NXUSTREAM 1
//   trianglemesh <name> <vertices> <triangles> <materials 0|1>  x y z ... a b c ... [m ...]
//   convexmesh <name> <vertices> <triangles>                    x y z ... a b c ...
//   clothmesh <name> <vertices> <triangles>                     x y z ... a b c ...
//   scene <name>
//     material <index> <dynamic friction> <static friction> <restitution>
//     actor <name> <mass> <pose> <shapes>
//       shape sphere|box|capsule|convex|mesh <material> <group> <pose> <radius | hx hy hz | radius height | mesh>
//     joint <actor or -1> <actor> <flags> <anchor0> <anchor1> <normal0> <normal1> <axis0> <axis1>
//     cloth <name> <clothmesh> <pose> <thickness> <density> <flags>
//   end
//
// A pose is the 3x3 rotation row by row, then the position. Names are one
// token: bytes outside '!'..'~' and '%' are written %XX, the empty name "-".
#pragma once

#include "platform/physx/NxPhysics.h"

#include <string>
#include <vector>

enum { NXU_STREAM_VERSION = 1 };

struct NxuTriangleMesh {
    std::string name;
    std::vector<NxVec3> points;
    std::vector<NxU32> triangles; // three per triangle
    std::vector<NxU16> materials; // one per triangle, or none
    NxTriangleMeshDesc Desc() const;
};

struct NxuConvexMesh {
    std::string name;
    std::vector<NxVec3> points;
    std::vector<NxU32> triangles;
    NxConvexMeshDesc Desc() const;
};

struct NxuClothMesh {
    std::string name;
    std::vector<NxVec3> points;
    std::vector<NxU32> triangles;
    NxClothMeshDesc Desc() const;
};

struct NxuShape {
    NxShapeType type = NX_SHAPE_SPHERE;
    NxMaterialIndex material = 0;
    NxCollisionGroup group = 0;
    NxMat34 localPose;
    NxReal radius = 0, height = 0; // sphere, capsule
    NxVec3 dimensions;             // box half extents
    int mesh = -1;                 // convex or triangle mesh of the collection
};

struct NxuActor {
    std::string name;
    NxReal mass = 0;
    NxMat34 globalPose;
    std::vector<NxuShape> shapes;
};

struct NxuMaterial {
    NxMaterialIndex index = 0;
    NxMaterialDesc desc;
};

// A six-degree-of-freedom joint between two actors of the scene (the first
// may be -1: the world).
struct NxuJoint {
    int actor[2] = {-1, -1};
    NxU32 flags = 0;
    NxVec3 localAnchor[2], localNormal[2], localAxis[2];
};

struct NxuCloth {
    std::string name;
    int mesh = -1; // cloth mesh of the collection
    NxMat34 globalPose;
    NxReal thickness = 0, density = 0;
    NxU32 flags = 0;
};

struct NxuScene {
    std::string name;
    std::vector<NxuMaterial> materials;
    std::vector<NxuActor> actors;
    std::vector<NxuJoint> joints;
    std::vector<NxuCloth> cloths;
};

struct NxuPhysicsCollection {
    std::vector<NxuTriangleMesh> triangleMeshes;
    std::vector<NxuConvexMesh> convexMeshes;
    std::vector<NxuClothMesh> clothMeshes;
    bool hasScene = false;
    NxuScene scene;
};

// False, with the reason, for anything that is not a whole valid stream.
bool NxuReadCollection(const char* data, size_t size, NxuPhysicsCollection& out, std::string* error);
std::string NxuWriteCollection(const NxuPhysicsCollection& collection);
