// Static actors of object entities (see StaticActor.h).
#include "PhysX/StaticActor.h"

#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CollisionGroups.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/WorldScene.h"
#include "World/ObjEntityServices.h"

#include <set>
#include <strings.h>

namespace {

// Implements the static actor services of object entities and mirrors their state into the SDK
// scene. InstallStaticActorServices puts the local functions into the service table, through which
// they are reached. Create records only name and pose; AddShape cooks the mesh and has EnterScene
// build the SDK actor with the first shape that succeeds. Later setters change the stored state
// first and then the SDK object, if there is one. Release ends the actor and takes it off the live
// count kept here.
int g_actors = 0;

// Orders names without regard to case, so "Crate" and "crate" are one entry in the set.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::set<std::string, NoCase>& Cooked() {
    static std::set<std::string, NoCase> cooked;
    return cooked;
}

// The angles are negated before conversion. Both EnterScene and SetPose go through here, so an
// actor turned before or after entering the scene ends up with the same orientation.
NxMat33 Orientation(const V3D& angles) {
    V4D q;
    QuatFromEuler(&q, -angles.x, -angles.y, -angles.z);
    NxQuat nq;
    ToNxQuat(q, nq);
    return NxMat33(nq);
}

// No SDK actor is made yet, as there is no shape to give it. The caller owns the result and hands
// it back through Release.
cStaticActor* Create(cPhysicsScene*, const char* name, const V3D& position, const V3D& angles) {
    cStaticActor* actor = new cStaticActor;
    actor->name = name ? name : "";
    actor->position = position;
    actor->angles = angles;
    ++g_actors;
    return actor;
}

// The shape in the scene: the actor is made with its first shape (an SDK
// static actor has at least one), later shapes join it.
NxShape* EnterScene(cPhysicsScene* scene, cStaticActor* actor, NxTriangleMesh* mesh, int group) {
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    shape.group = NxCollisionGroup(group);
    // drawn once the object's physics debug switch asks for it
    shape.shapeFlags = 0;
    shape.userData = const_cast<char*>(actor->name.c_str());
    if (actor->actor) {
        return actor->actor->createShape(shape);
    }
    NxActorDesc desc;
    desc.shapes.pushBack(&shape);
    // The SDK keeps these pointers and does not copy the text, so the name must not change while
    // the actor is in the scene. LineTest reads it back to find the entity.
    desc.name = actor->name.c_str();
    desc.userData = const_cast<char*>(actor->name.c_str());
    desc.globalPose.M = Orientation(actor->angles);
    desc.globalPose.t = Nx(actor->position);
    actor->actor = scene->GetScene()->createActor(desc);
    // The descriptor held a single shape, so the first one is the one just made.
    return actor->actor && actor->actor->getNbShapes() > 0 ? actor->actor->getShapes()[0] : nullptr;
}

// Returns false only for a null actor. A shape that gets no SDK counterpart is still recorded, so
// shape indices follow the order of the calls.
bool AddShape(cStaticActor* actor, const char* cookName, const sStaticMeshDesc& mesh, const char* shapeName,
              int group) {
    if (!actor)
        return false;
    const char* cook = cookName ? cookName : "";
    // The name is entered before any cooking, so it counts even where no scene or mesh data is
    // present.
    Cooked().insert(cook);
    sStaticShape shape;
    shape.name = shapeName ? shapeName : "";
    shape.meshName = cook;
    shape.triangles = mesh.triangleCount;
    shape.group = group;
    cPhysicsScene* scene = WorldPhysicsManager();
    if (scene && scene->GetScene() && mesh.triangleCount > 0 && mesh.vertexCount > 0 && mesh.points &&
        mesh.triangles) {
        NxTriangleMeshDesc desc;
        desc.numVertices = NxU32(mesh.vertexCount);
        desc.numTriangles = NxU32(mesh.triangleCount);
        // Points are packed as three floats and triangles as three 16-bit indices. The strides and
        // the index flag must change together with that layout.
        desc.pointStrideBytes = 3 * sizeof(float);
        desc.triangleStrideBytes = 3 * sizeof(uint16_t);
        desc.points = mesh.points;
        desc.triangles = mesh.triangles;
        desc.flags = NX_MF_16_BIT_INDICES;
        // one cooking per name: objects of one model share its mesh
        NxTriangleMesh* cooked = scene->CreateCachedTriangleMesh(cook, desc);
        if (cooked)
            shape.shape = EnterScene(scene, actor, cooked, group);
        if (!shape.shape)
            DebugPrintf("WARNING : static actor '%s': the mesh '%s' gives no collision\n", actor->name.c_str(), cook);
    }
    actor->shapes.push_back(shape);
    return true;
}

// The scene is taken from the SDK actor itself. That actor goes first, since it still points at
// the name that the delete frees; its shapes go with it.
void Release(cPhysicsScene*, cStaticActor* actor) {
    if (!actor)
        return;
    if (actor->actor)
        actor->actor->getScene().releaseActor(*actor->actor);
    delete actor;
    --g_actors;
}

// A null position or angles leaves that part as it is. The stored pose is updated even without an
// SDK actor, because EnterScene reads it later. The actor must not be null.
void SetPose(cStaticActor* actor, const V3D* position, const V3D* angles) {
    if (position)
        actor->position = *position;
    if (angles)
        actor->angles = *angles;
    if (!actor->actor)
        return;
    if (position)
        actor->actor->setGlobalPosition(Nx(*position));
    if (angles)
        actor->actor->setGlobalOrientation(Orientation(*angles));
}

// Guards the per-shape functions, so a bad index reads as 0 and writes nothing.
bool Valid(const cStaticActor* actor, int shape) {
    return actor && shape >= 0 && shape < int(actor->shapes.size());
}

int ShapeCount(const cStaticActor* actor) {
    return actor ? int(actor->shapes.size()) : 0;
}

int ShapeGroup(const cStaticActor* actor, int shape) {
    return Valid(actor, shape) ? actor->shapes[size_t(shape)].group : 0;
}

void SetShapeGroup(cStaticActor* actor, int shape, int group) {
    if (!Valid(actor, shape))
        return;
    sStaticShape& s = actor->shapes[size_t(shape)];
    s.group = group;
    if (s.shape)
        s.shape->setGroup(NxCollisionGroup(group));
}

uint32_t ShapeFlags(const cStaticActor* actor, int shape) {
    return Valid(actor, shape) ? actor->shapes[size_t(shape)].flags : 0u;
}

// The flag's bits go to the SDK unchanged, so they must have the values of NxShapeFlag. Switching
// flag 4 off in flags 5 leaves 1.
void SetShapeFlag(cStaticActor* actor, int shape, uint32_t flag, bool on) {
    if (!Valid(actor, shape))
        return;
    sStaticShape& s = actor->shapes[size_t(shape)];
    s.flags = on ? (s.flags | flag) : (s.flags & ~flag);
    if (s.shape)
        s.shape->setFlag(NxShapeFlag(flag), on);
}

// The shape's triangles under its world pose, in its group's colour.
void DrawShape(const cStaticActor* actor, int shape) {
    if (!Valid(actor, shape) || !(actor->shapes[size_t(shape)].flags & SHAPE_FLAG_VISUALIZATION))
        return;
    // Counted before the SDK shape is looked at, so a flagged shape without one counts as well.
    ++StaticShapeDebugDraws();
    NxShape* s = actor->shapes[size_t(shape)].shape;
    if (!s)
        return;
    const NxMat33 r = s->getGlobalOrientation();
    const NxVec3 t = s->getGlobalPosition();
    M4D m;
    for (int i = 0; i < 3; ++i) {
        const NxVec3 c = r.getColumn(i);
        // Each rotation column fills four consecutive elements, and the translation takes elements
        // 12 to 14.
        m.m[i * 4 + 0] = c.x, m.m[i * 4 + 1] = c.y, m.m[i * 4 + 2] = c.z, m.m[i * 4 + 3] = 0.0f;
    }
    m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z, m.m[15] = 1.0f;
    DrawTriangleMeshShape(s, &m);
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

// Returned by reference so that a caller can reset the count.
int& StaticShapeDebugDraws() {
    static int draws = 0;
    return draws;
}

// Must run before object entities ask for actors through the table.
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
