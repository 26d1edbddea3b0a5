// Minimal static actors (see StaticActor.h).
#include "PhysX/StaticActor.h"

#include "PhysX/CollisionGroups.h"
#include "World/ObjEntityServices.h"

#include <set>
#include <strings.h>

namespace {

// Provides the same services as state only: no mesh is cooked and no SDK actor is made, so the
// actors here take no part in collision. InstallStaticActorServices fills the service table,
// Create and Release keep the live count, and the shape functions read and write the records held
// in each actor. StaticActor.cpp defines the same public functions, so a program can link only one
// of the two.
int g_actors = 0;

// Case is ignored, so names differing only in case count as one mesh.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::set<std::string, NoCase>& Cooked() {
    static std::set<std::string, NoCase> cooked;
    return cooked;
}

// The scene is not used. The caller holds the actor until it passes it to Release.
cStaticActor* Create(cPhysicsScene*, const char* name, const V3D& position, const V3D& angles) {
    cStaticActor* actor = new cStaticActor;
    actor->name = name ? name : "";
    actor->position = position;
    actor->angles = angles;
    ++g_actors;
    return actor;
}

// Only the triangle count is taken from the mesh; its points and indices are not read. The shape
// pointer stays null, and the new shape's index is the previous shape count.
bool AddShape(cStaticActor* actor, const char* cookName, const sStaticMeshDesc& mesh, const char* shapeName,
              int group) {
    if (!actor)
        return false;
    Cooked().insert(cookName ? cookName : "");
    sStaticShape shape;
    shape.name = shapeName ? shapeName : "";
    shape.meshName = cookName ? cookName : "";
    shape.triangles = mesh.triangleCount;
    shape.group = group;
    actor->shapes.push_back(shape);
    return true;
}

// Null is ignored and does not lower the count.
void Release(cPhysicsScene*, cStaticActor* actor) {
    if (!actor)
        return;
    delete actor;
    --g_actors;
}

// Either pointer may be null to keep that part of the pose, but the actor must exist.
void SetPose(cStaticActor* actor, const V3D* position, const V3D* angles) {
    if (position)
        actor->position = *position;
    if (angles)
        actor->angles = *angles;
}

bool Valid(const cStaticActor* actor, int shape) {
    return actor && shape >= 0 && shape < int(actor->shapes.size());
}

int ShapeCount(const cStaticActor* actor) {
    return actor ? int(actor->shapes.size()) : 0;
}

// An invalid index gives 0, which a caller cannot tell from a shape in group 0.
int ShapeGroup(const cStaticActor* actor, int shape) {
    return Valid(actor, shape) ? actor->shapes[size_t(shape)].group : 0;
}

void SetShapeGroup(cStaticActor* actor, int shape, int group) {
    if (Valid(actor, shape))
        actor->shapes[size_t(shape)].group = group;
}

uint32_t ShapeFlags(const cStaticActor* actor, int shape) {
    return Valid(actor, shape) ? actor->shapes[size_t(shape)].flags : 0u;
}

// Changes only the bits in flag: flags 1 with flag 4 on become 5, and switching it off again gives
// 1.
void SetShapeFlag(cStaticActor* actor, int shape, uint32_t flag, bool on) {
    if (!Valid(actor, shape))
        return;
    uint32_t& f = actor->shapes[size_t(shape)].flags;
    f = on ? (f | flag) : (f & ~flag);
}

// Nothing is drawn; a flagged shape only raises the counter.
void DrawShape(const cStaticActor* actor, int shape) {
    // Only shapes with the visualisation flag are drawn.
    if (Valid(actor, shape) && (actor->shapes[size_t(shape)].flags & SHAPE_FLAG_VISUALIZATION))
        ++StaticShapeDebugDraws();
}

const char* GroupName(int group) {
    return GetCollisionGroupName(group);
}

} // namespace

int StaticActorCount() {
    return g_actors;
}

int CookedMeshCount() {
    return int(Cooked().size());
}

// The reference lets a caller set the counter back to zero.
int& StaticShapeDebugDraws() {
    static int draws = 0;
    return draws;
}

// Replaces whatever these table entries held before.
void InstallStaticActorServices() {
    sObjEntityServices& s = ObjEntityServices();
    s.createStaticActor = &Create;
    s.addTriangleMeshShape = &AddShape;
    s.releaseStaticActor = &Release;
    s.setActorPose = &SetPose;
    s.shapeCount = &ShapeCount;
    s.shapeGroup = &ShapeGroup;
    s.setShapeGroup = &SetShapeGroup;
    s.shapeFlags = &ShapeFlags;
    s.setShapeFlag = &SetShapeFlag;
    s.drawShapeDebug = &DrawShape;
    s.collisionGroupFromName = &FindCollisionGroup;
    s.collisionGroupName = &GroupName;
}
