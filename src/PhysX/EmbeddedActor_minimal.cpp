// Minimal embedded actors and body nodes (see EmbeddedActor.h).
#include "PhysX/EmbeddedActor.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/SurfaceTable.h"

#include "World/MissilePhysicsServices.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

namespace {

// Serves the missile table from plain records alone, with no SDK actor or scene behind them.
// Create lists a record, SetPose and the setters write to it, the getters read it back, and
// Release unlists and deletes it. Model nodes of bodies are kept apart, in a map that
// SetBodyModelNode fills and Node reads.
std::vector<cEmbeddedActor*>& Actors() {
    static std::vector<cEmbeddedActor*> actors;
    return actors;
}

struct BodyNode {
    std::string node;
    M4D offset;
};
std::map<const cEntity*, BodyNode>& BodyNodes() {
    static std::map<const cEntity*, BodyNode> nodes;
    return nodes;
}

cEmbeddedActor* Create(cPhysicsScene*, const char* userData, const char* name, float radius, float height,
                       const V3D& localAngles, float density, uint32_t flags) {
    cEmbeddedActor* a = new cEmbeddedActor;
    a->userData = userData ? userData : "";
    a->name = name ? name : "";
    a->radius = radius;
    a->height = height;
    a->localAngles = localAngles;
    a->density = density;
    a->flags = flags;
    Actors().push_back(a);
    return a;
}
// Searching the list first makes a null or repeated release do nothing.
void Release(cPhysicsScene*, cEmbeddedActor* actor) {
    auto& all = Actors();
    auto at = std::find(all.begin(), all.end(), actor);
    if (at == all.end())
        return;
    all.erase(at);
    delete actor;
}
// The pose takes effect at once, so WorldAngles reflects it on the next call. The counter goes up
// even when the pose is unchanged.
void SetPose(cEmbeddedActor* a, const V3D& position, const V3D& angles) {
    a->position = position;
    a->angles = angles;
    ++a->poses;
}
float Radius(const cEmbeddedActor* a) {
    return a->radius;
}
float Height(const cEmbeddedActor* a) {
    return a->height;
}
void SetRadius(cEmbeddedActor* a, float r) {
    a->radius = r;
}
void SetHeight(cEmbeddedActor* a, float h) {
    a->height = h;
}
V3D WorldAngles(const cEmbeddedActor* a) {
    // Shape orientation = local orientation then the actor's pose.
    M4D local, pose, world;
    M4DFromEuler(&local, a->localAngles);
    M4DFromEuler(&pose, a->angles);
    // Rotations do not commute, so the capsule's own tilt has to come first. Going through
    // matrices also means the result may be a different angle triple for the same rotation.
    M4DMultiply(local, &world, pose);
    return world.GetEuler();
}
// The returned text points into the map entry, so it must not be kept past the next
// SetBodyModelNode for this body.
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

const cEmbeddedActor* GetEmbeddedActor(int index) {
    return index >= 0 && index < EmbeddedActorCount() ? Actors()[size_t(index)] : nullptr;
}

// An empty node name still makes an entry, and Node then succeeds with an empty text; only null
// removes it.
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
