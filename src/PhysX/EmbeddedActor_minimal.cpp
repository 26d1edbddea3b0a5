// Minimal embedded actors, surface records and body nodes (see EmbeddedActor.h).
#include "PhysX/EmbeddedActor.h"
#include "PhysX/PhysicsScene.h"

#include "World/MissilePhysicsServices.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

namespace {

std::vector<cEmbeddedActor*>& Actors() {
    static std::vector<cEmbeddedActor*> actors;
    return actors;
}

struct SurfaceRecord {
    char name[32];
    float restitution;
};
// The game's surface names until the physics data sets its own records.
SurfaceRecord g_surfaces[SURFACE_COUNT] = {
    {"NONE", 0.0f},     {"STONE", 0.0f},      {"WOOD", 0.0f},     {"METAL", 0.0f},  {"GROUND", 0.0f},
    {"MUD", 0.0f},      {"QUICKSANDS", 0.0f}, {"DRYGRASS", 0.0f}, {"GRASS", 0.0f},  {"GLASS", 0.0f},
    {"WATER", 0.0f},    {"CARPET", 0.0f},     {"ICE", 0.0f},      {"SNOW", 0.0f},   {"LEAVES", 0.0f},
    {"WETSTONE", 0.0f}, {"NIGHTMUD", 0.0f},   {"BOOK", 0.0f},     {"MUDFOG", 0.0f}, {"ASHES", 0.0f},
    {"WOOD_EQ", 0.0f},  {"WEB_EQ", 0.0f}};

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
void Release(cPhysicsScene*, cEmbeddedActor* actor) {
    auto& all = Actors();
    auto at = std::find(all.begin(), all.end(), actor);
    if (at == all.end())
        return;
    all.erase(at);
    delete actor;
}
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
    M4DMultiply(local, &world, pose);
    return world.GetEuler();
}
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

void SetSurfaceRecord(int surface, const char* name, float restitution) {
    if (surface <= 0 || surface >= SURFACE_COUNT)
        return;
    SurfaceRecord& r = g_surfaces[surface];
    std::strncpy(r.name, name ? name : "", sizeof(r.name) - 1);
    r.name[sizeof(r.name) - 1] = 0;
    r.restitution = restitution;
}

float GetSurfaceRestitution(int surface) {
    return surface > 0 && surface < SURFACE_COUNT ? g_surfaces[surface].restitution : g_surfaces[0].restitution;
}

void ClearSurfaceRecords() {
    for (int i = 1; i < SURFACE_COUNT; ++i)
        g_surfaces[i] = SurfaceRecord{{0}, 0.0f};
}

const char* GetSurfaceName(int surface) {
    return surface > 0 && surface < SURFACE_COUNT ? g_surfaces[surface].name : g_surfaces[0].name;
}

int FindSurfaceIndex(const char* name) {
    if (!name || !*name)
        return -1;
    for (int i = 0; i < SURFACE_COUNT; ++i)
        if (!strcasecmp(name, g_surfaces[i].name))
            return i;
    return -1;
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
