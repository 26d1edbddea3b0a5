// The world's collision queries of the running game (segment tests, sphere
// sweeps and slides, box tests) as the map collision answers them. Each kind
// goes to the physics scene while its "PhysxTest..." setting is on (the
// default) and to the current level's map collision while it is 0. Without
// a level map collision the map forms report no contact and put the end
// point into their outputs. Main thread.
#pragma once

#include "Global/Math/Vector.h"

class CSuelo;
struct sWorldLineHit;

// The switches, the slide iteration limits and the sphere test's debug
// settings.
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
};
WorldQueryVars& GetWorldQueryVars();

// The map collision's forms; kind as CSuelo::LineTest takes it. The segment
// test's point out is the hit or `to`; its record is written only on a hit.
bool WorldLine3DCollisionTest(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit, int kind);
bool WorldSphereCollisionTest(const V3D& from, const V3D& to, float radius, V3D* out);
bool WorldSphereCollisionSlide(const V3D& from, const V3D& to, float radius, V3D* out);
bool WorldSphereCollisionSlide2D(const V3D& from, const V3D& to, float radius, V3D* out);
bool WorldSphereStaticTest(const V3D& position, float radius);

// Installs the routing into the level world's query hooks (from AppWiring).
void InstallWorldCollisionQueries();
