// The world's collision queries of the running game (segment tests, sphere
// sweeps and slides, box tests). Each kind goes to the current world's
// physics scene while its "PhysxTest..." setting is on (the default) and to
// the current level's map collision while it is 0. Without a world or a map
// collision the forms report no contact and put the end point into their
// outputs. The map forms step the sphere along its move and
// may keep a per-caller box cache that skips the steps in free space.
// Small geometric helpers of gameplay code live here too. Main thread.
#pragma once

#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CSuelo;

// The switches, the slide iteration limits, the sphere test's debug
// settings and the box cache's.
struct WorldQueryVars {
    int PhysxTestLine3D = 1;
    int PhysxTestSphere = 1;
    int PhysxTestSlideSphere = 1;
    int PhysxTestSlide2DSphere = 1;
    int PhysxTestBox = 1;
    int c_iter = 0;
    int c_hold = 0;
    int c_caps = 1;
    int c_schk = 1;
    int c_scts = 0;
    int c_sldi = 10;
    int c_sld2 = 10;
    int c_sbox = 1;
    int c_lvhd = 1;
    int c_sboxshow = 0;
    float c_sboxmult = 20.0f;
};
WorldQueryVars& GetWorldQueryVars();

// A segment query's hit. Map collision: the triangle's plane constant, bit 0
// of flags the triangle's two-sided flag and bit 1 the mesh's id flag, the
// mesh's owner value and the triangle's surface. Physics: plane −normal·point,
// flags 0, the hit's material index.
struct sWorldHit {
    V3D normal;
    float plane = 0;
    V3D point;
    int32_t flags = 0;
    int32_t owner = 0;
    int32_t material = 0;
};

// The map collision's forms; kind as CSuelo::LineTest takes it. The segment
// test's point out is the hit or `to`; its record is written only on a hit.
// The visibility form (with c_lvhd on) uses the map's line-of-sight query.
bool WorldLine3DCollisionTest(const V3D& from, const V3D& to, V3D* point, sWorldHit* hit, int kind,
                              bool visible = false);
bool WorldSphereCollisionTest(const V3D& from, const V3D& to, float radius, V3D* out, sSphereBoxCache* cache = nullptr);
bool WorldSphereCollisionSlide(const V3D& from, const V3D& to, float radius, V3D* out,
                               sSphereBoxCache* cache = nullptr);
bool WorldSphereCollisionSlide2D(const V3D& from, const V3D& to, float radius, V3D* out,
                                 sSphereBoxCache* cache = nullptr);
bool WorldSphereStaticTest(const V3D& position, float radius);
// True when the whole move is known to be free of the level.
bool SphereBoxCacheTest(const V3D& from, const V3D& to, float radius, sSphereBoxCache* cache);

// false: keep the epsilon and use an eighth of it; true: put it back.
void SetFineCollisionEpsilon(bool restore);

// First point of the segment a–b in the circle (x, z only; the height of out
// follows the segment) or the sphere; a start inside is a hit at a. out is b
// when nothing is hit.
bool SegmentCircleHit2D(const V3D& a, const V3D& b, float cx, float cz, float r, V3D* out);
bool SegmentSphereHit(const V3D& a, const V3D& b, float cx, float cy, float cz, float r, V3D* out);

// A line test that entity code installs where no test is wanted: never a hit.
bool WorldLineNoTest(const void* from, const void* to, void* point, void* hit);

// Copies of the map collision's boxes (min xyz, max xyz): A the scene box,
// C the collision box (the level's bounds), D the sizing box, E its copy.
// False, the box untouched, without a map collision.
bool GetMapCollisionBoxA(float box[6]);
bool GetMapCollisionBoxC(float box[6]);
bool GetMapCollisionBoxD(float box[6]);
bool GetMapCollisionBoxE(float box[6]);

// The navigation code's way to the portal crossing of the sector table.
int WorldPortalCrossing(int sector, const V3D& from, const V3D& to, bool checkSide);

// Installs the routing and the physics segment test on the current world's
// scene into the level world's query hooks (from AppWiring).
void InstallWorldCollisionQueries();
