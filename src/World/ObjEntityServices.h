// What object entities reach in the layers above the world: the static
// actors of the physics scene (static map collision) and the follow camera
// that follows an object.
//
// The physics layer installs the actor services with the world's other
// physics services and the camera layer the follow-camera ones
// (src/Main/App/AppWiring.cpp, or a test). A service left null answers
// "nothing there": no actor is built, no camera is told anything.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class cEntity;
class cPhysicsScene;
class cStaticActor;

// One triangle mesh handed to the physics scene (the memory stays with the caller).
struct sStaticMeshDesc {
    int vertexCount;
    int triangleCount;
    const float* points;       // three floats a vertex
    const uint16_t* triangles; // three indices a triangle
};

enum { SHAPE_FLAG_VISUALIZATION = 0x08, SHAPE_FLAG_DISABLE_SCENE_QUERIES = 0x4000 };

struct sObjEntityServices {
    // A static actor named after its owner at a pose (Euler angles).
    cStaticActor* (*createStaticActor)(cPhysicsScene* scene, const char* name, const V3D& position, const V3D& angles);
    // Cooks the mesh once per cook name and adds a triangle-mesh shape in a collision group.
    bool (*addTriangleMeshShape)(cStaticActor* actor, const char* cookName, const sStaticMeshDesc& mesh,
                                 const char* shapeName, int group);
    void (*releaseStaticActor)(cPhysicsScene* scene, cStaticActor* actor);
    void (*setActorPose)(cStaticActor* actor, const V3D* position, const V3D* angles);
    int (*shapeCount)(const cStaticActor* actor);
    int (*shapeGroup)(const cStaticActor* actor, int shape);
    void (*setShapeGroup)(cStaticActor* actor, int shape, int group);
    uint32_t (*shapeFlags)(const cStaticActor* actor, int shape);
    void (*setShapeFlag)(cStaticActor* actor, int shape, uint32_t flag, bool on);
    void (*drawShapeDebug)(const cStaticActor* actor, int shape);
    int (*collisionGroupFromName)(const char* name);
    const char* (*collisionGroupName)(int group);

    // The follow camera (an "FCam") that follows an object.
    void (*followCamSlot)(cEntity* camera, float slotLength);
    void (*followCamFrame)(cEntity* camera, float fraction);
    void (*followCamInactive)(cEntity* camera, float step);
    void (*followCamSetViewAngles)(cEntity* camera, float pitch, float yaw);
    // Follows nothing any more (the object goes).
    void (*followCamRelease)(cEntity* camera);
    // Switched to a fixed camera and follows a player.
    bool (*followCamUsesFixedForPlayer)(cEntity* camera);
    // Current angles, "CamAng" and the current distance.
    void (*followCamView)(cEntity* camera, V3D* angles, float* camAng, float* distance);

    // The walking character's view as the timed move reads and writes it
    // (installed with its class): false for any other entity.
    bool (*walkCharViewAngles)(const cEntity* e, V3D* angles, V3D* rate);
    void (*walkCharSetViewAngles)(cEntity* e, const V3D& angles, const V3D& rate);
    // How far a walking character's model sits above its logic position.
    float (*walkCharYModelDisp)(const cEntity* e);
};

sObjEntityServices& ObjEntityServices();
