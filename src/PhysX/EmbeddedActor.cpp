// The missiles' embedded capsule actors and the ragdoll bodies' model nodes
// (see EmbeddedActor.h).
#include "PhysX/EmbeddedActor.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/SurfaceTable.h"
#include "PhysX/WorldScene.h"

#include "Main/Debug/DebugOutput.h"
#include "World/MissilePhysicsServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

namespace {

// Backs the missile service table with real kinematic capsules in the physics scene.
// InstallMissilePhysicsServices enters the functions; from then on Create makes an SDK actor with
// its record, SetPose moves it and Release ends both. The list returned here owns the records, so
// a pointer counts as live only while it is in it. A separate table, filled by SetBodyModelNode
// and read by Node, ties bodies to model nodes.
std::vector<cEmbeddedActor*>& Actors() {
    static std::vector<cEmbeddedActor*> actors;
    return actors;
}

struct BodyNode {
    std::string node;
    M4D offset;
};
// The entity pointer serves only as a key and is not dereferenced here. An entry stays until
// SetBodyModelNode gets a null node for that body.
std::map<const cEntity*, BodyNode>& BodyNodes() {
    static std::map<const cEntity*, BodyNode> nodes;
    return nodes;
}

// The layer takes only positive, finite sizes.
float ShapeSize(float v) {
    // NaN fails the first test and infinity the second, so -3, NaN and infinity all become 0.01.
    return v > 0.0f && std::isfinite(v) ? v : 0.01f;
}

// Null covers a missing record, actor, shape or capsule alike; the getters then read 0 and the
// setters do nothing.
NxCapsuleShape* Capsule(const cEmbeddedActor* a) {
    if (!a || !a->actor || a->actor->getNbShapes() == 0)
        return nullptr;
    return a->actor->getShapes()[0]->isCapsule();
}

cEmbeddedActor* Create(cPhysicsScene* manager, const char* userData, const char* name, float radius, float height,
                       const V3D& localAngles, float density, uint32_t flags) {
    NxScene* scene = manager ? manager->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    auto* a = new cEmbeddedActor;
    // The texts are copied before the actor is made, because the descriptor below takes pointers
    // into these strings. They must not be reassigned while the actor lives.
    a->userData = userData ? userData : "";
    a->name = name ? name : "";
    a->localAngles = localAngles;
    a->density = density;
    a->flags = flags;
    a->scene = scene;

    NxBodyDesc body;
    body.flags |= NX_BF_KINEMATIC;
    NxCapsuleShapeDesc capsule;
    capsule.radius = ShapeSize(radius);
    capsule.height = ShapeSize(height);
    // The tilt goes into the shape's local pose, so SetPose can later replace the actor's pose
    // without losing it.
    EulerToNxMat33(localAngles, capsule.localPose.M);
    NxActorDesc desc;
    desc.shapes.pushBack(&capsule);
    desc.body = &body;
    desc.density = density > 0.0f && std::isfinite(density) ? density : 1.0f;
    desc.userData = const_cast<char*>(a->userData.c_str());
    desc.name = a->name.c_str();
    a->actor = scene->createActor(desc);
    if (!a->actor) {
        DebugPrintf("ERROR : the embedded actor of '%s' could not be made\n", a->userData.c_str());
        // The record is not in the list yet, so it is deleted directly instead of through Release.
        delete a;
        return nullptr;
    }
    if (flags & ACTOR_FLAG_CONTACT_MODIFICATION)
        a->actor->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    Actors().push_back(a);
    return a;
}

// The pointer is looked up before it is dereferenced, so null or an already released actor is
// ignored.
void Release(cPhysicsScene*, cEmbeddedActor* actor) {
    auto& all = Actors();
    auto at = std::find(all.begin(), all.end(), actor);
    if (at == all.end())
        return;
    all.erase(at);
    // The scene it was made in, which a level change may have replaced.
    if (actor->actor && actor->scene && actor->scene == SceneOfWorld())
        actor->scene->releaseActor(*actor->actor);
    delete actor;
}

// The record changes at once, but moveGlobalPose only sets a target for the next simulation step.
// WorldAngles reads the shape and can therefore lag behind the angles stored here.
void SetPose(cEmbeddedActor* a, const V3D& position, const V3D& angles) {
    a->position = position;
    a->angles = angles;
    ++a->poses;
    if (!a->actor)
        return;
    NxMat34 pose;
    EulerToNxMat33(angles, pose.M);
    pose.t = Nx(position);
    a->actor->moveGlobalPose(pose);
}

float Radius(const cEmbeddedActor* a) {
    const NxCapsuleShape* c = Capsule(a);
    return c ? c->getRadius() : 0.0f;
}

float Height(const cEmbeddedActor* a) {
    const NxCapsuleShape* c = Capsule(a);
    return c ? c->getHeight() : 0.0f;
}

void SetRadius(cEmbeddedActor* a, float r) {
    if (NxCapsuleShape* c = Capsule(a))
        c->setRadius(ShapeSize(r));
}

void SetHeight(cEmbeddedActor* a, float h) {
    if (NxCapsuleShape* c = Capsule(a))
        c->setHeight(ShapeSize(h));
}

V3D WorldAngles(const cEmbeddedActor* a) {
    V3D angles;
    if (const NxCapsuleShape* c = Capsule(a))
        NxMat33ToEuler(c->getGlobalOrientation(), angles);
    return angles;
}

// On false both outputs are left untouched. The text belongs to the table and is good only until
// the body's entry is replaced or erased.
bool Node(cEntity* body, const char** node, M4D* offset) {
    auto at = BodyNodes().find(body);
    if (at == BodyNodes().end())
        return false;
    *node = at->second.node.c_str();
    *offset = at->second.offset;
    return true;
}

} // namespace

int EmbeddedActorCount() {
    return int(Actors().size());
}

// Release closes the gap in the list, so an index may mean another actor afterwards.
const cEmbeddedActor* GetEmbeddedActor(int index) {
    return index >= 0 && index < EmbeddedActorCount() ? Actors()[size_t(index)] : nullptr;
}

void SetBodyModelNode(cEntity* body, const char* node, const M4D& offset) {
    if (!node) {
        BodyNodes().erase(body);
        return;
    }
    BodyNodes()[body] = BodyNode{node, offset};
}

void InstallMissilePhysicsServices() {
    sMissilePhysicsServices& s = MissilePhysicsServices();
    s.createKinematicCapsule = &Create;
    s.releaseActor = &Release;
    s.setGlobalPose = &SetPose;
    s.capsuleRadius = &Radius;
    s.capsuleHeight = &Height;
    s.setCapsuleRadius = &SetRadius;
    s.setCapsuleHeight = &SetHeight;
    s.capsuleWorldAngles = &WorldAngles;
    s.surfaceRestitution = &GetSurfaceRestitution;
    s.bodyModelNode = &Node;
}
