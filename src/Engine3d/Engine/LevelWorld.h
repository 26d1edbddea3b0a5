// The level's 3D world as the entity world sees it: the level bounding box,
// the map dummies (named placements) and the world's collision queries.
//
// The level load sets the box from the level's map collision before the
// physics scene and the entity world are made (empty, both corners at the
// origin, between levels); the dummies are those the level start adds. The
// queries are answered through hooks the physics layer installs for the
// game (InstallWorldCollisionQueries); unset, nothing is hit.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class cEntity;

void GetLevelBoundingBox(V3D* minimum, V3D* maximum);
void SetLevelBoundingBox(const V3D& minimum, const V3D& maximum);

struct sMapDummy {
    char name[128];
    V3D position;
    V3D angles; // Euler angles of the dummy's matrix
    bool plain; // a world dummy or a scene node with no attached object
};
void AddMapDummy(const char* name, const V3D& position, const V3D& angles, bool plain);
void ClearMapDummies();
int GetMapDummyCount();
const sMapDummy* GetMapDummy(int index);

// Hit of the physics segment test: hit plane, point, struck surface and entity.
struct sPhysicsLineHit {
    V4D plane;
    V3D point;
    int material;
    cEntity* entity;
};
// Closest hit between start and end for the masked collision groups; the
// out point is the hit point (the end when nothing is hit).
bool WorldLine3DPhysicsTest(const V3D& start, const V3D& end, V3D* hitPoint, sPhysicsLineHit* hit, bool player,
                            unsigned groupMask);
// Null: no hit.
typedef bool (*WorldLine3DPhysicsTestHook)(const V3D& start, const V3D& end, V3D* hitPoint, sPhysicsLineHit* hit,
                                           bool player, unsigned groupMask);
void SetWorldLine3DPhysicsTestHook(WorldLine3DPhysicsTestHook hook);

// Segment test against selectable meshes: flags bit 1 marks an entity's mesh,
// whose entity name is given. Minimal: no selectable meshes exist yet, so
// never a hit.
bool WorldMeshSelectionTest(const V3D& start, const V3D& end, int* flags, const char** entityName);

// Hit record of the level segment test: the hit plane (normal, distance) first.
struct sWorldLineHit {
    V4D plane;
    V3D point;
    int surface;
};
// Segment test against the level geometry of the masked collision tags; the
// out point is the hit point, or the end when nothing is hit. Unset hook:
// never a hit.
bool WorldLine3DTest(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned mask);
typedef bool (*WorldLine3DTestHook)(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned mask);
void SetWorldLine3DTestHook(WorldLine3DTestHook hook);

// Sphere and box queries against the level, answered by the physics layer
// through these hooks. Unset, the sphere test and both slides stop the centre
// at the level segment test's hit (the end when nothing is hit) and the box
// touches nothing. Results: the sphere was stopped / touched the level / the
// box touches something.
// A moving object's box cache, zeroed by its owner to start: the map forms
// of the sphere queries skip their steps while the move stays inside a box
// tested free of the level.
struct sSphereBoxCache {
    uint16_t flags = 0; // 0x1 box known free, 0x2 the box served a query
    uint16_t countdown = 0;
    int32_t stamp = 0;
    float box[6] = {0, 0, 0, 0, 0, 0};
};
enum : uint16_t { SPHEREBOX_FREE = 0x1, SPHEREBOX_USED = 0x2 };

struct WorldShapeQueryHooks {
    bool (*sphereTest)(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned groupMask,
                       sSphereBoxCache* cache) = nullptr;
    bool (*sphereSlide)(const V3D& from, const V3D& to, float radius, V3D* end, unsigned groupMask,
                        sSphereBoxCache* cache) = nullptr;
    bool (*sphereSlide2D)(const V3D& from, const V3D& to, float radius, V3D* end, unsigned groupMask,
                          sSphereBoxCache* cache) = nullptr;
    bool (*boxTest)(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned groupMask) = nullptr;
    // false: keeps the map tolerance aside and cuts it to an eighth; true: restores it.
    void (*fineTests)(bool restore) = nullptr;
};
void SetWorldShapeQueryHooks(const WorldShapeQueryHooks& hooks);
bool WorldSphereTest(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned groupMask,
                     sSphereBoxCache* cache = nullptr);
bool WorldSphereSlide(const V3D& from, const V3D& to, float radius, V3D* end, unsigned groupMask,
                      sSphereBoxCache* cache = nullptr);
bool WorldSphereSlide2D(const V3D& from, const V3D& to, float radius, V3D* end, unsigned groupMask,
                        sSphereBoxCache* cache = nullptr);
bool WorldBoxTest(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned groupMask);
void SetFineWorldTests(bool restore);
