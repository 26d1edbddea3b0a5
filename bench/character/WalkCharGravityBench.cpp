// The walking character's floor probe: UpdateGravity of 256 characters, 192
// standing on the sample menu level's ramp and floor (map collision) and 64
// on kinematic boxes of the physics scene that bob up and down between
// rounds (moving platforms, found by the entity line test), every step
// forced to probe, beside a plain loop of the same world queries and entity
// line checks for the same characters and the same platform moves. Target:
// the gravity step at most 1.3x the time of the plain queries.
#include "PhysX/FreshLevel.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "DataCopy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kMap = "Levels/Menu/Map/Map3D.m3d";
constexpr int kCharacters = 256;
constexpr int kOnPlatforms = 64;
constexpr float kPlatformTop = 300.0f;
constexpr float kDt = 1.0f / 60.0f;

std::vector<cWalkCharEntity*> g_walkers;
std::vector<cPxBodyPhysics*> g_platforms;
int g_round = 0;

// The platforms move by a unit up or down each round, as a lift would.
void MovePlatforms() {
    const float dy = (g_round++ & 1) ? -1.0f : 1.0f;
    for (cPxBodyPhysics* b : g_platforms) {
        V3D p;
        b->GetPosition(&p);
        b->SetPosition(p + V3D(0.0f, dy, 0.0f));
        b->UpdateInCollisionGrid();
    }
}

void Quiet(DebugChannel, const char*, void*) {}

void BM_UpdateGravity(benchmark::State& state) {
    for (auto _ : state) {
        MovePlatforms();
        for (cWalkCharEntity* w : g_walkers) {
            w->TestInFloorTimer = 1.0f;
            w->UpdateGravity(kDt);
        }
    }
}

// What the probe asks of the world, without the character around it.
void BM_PlainQueries(benchmark::State& state) {
    cWorld* world = GetWorld();
    for (auto _ : state) {
        MovePlatforms();
        for (cWalkCharEntity* w : g_walkers) {
            V3D p;
            w->GetPosition(&p);
            const float probe = 30.0f;
            const V3D end(p.x, p.y - probe - w->FloorDist + 10.0f, p.z);
            V3D contact, hit;
            cEntity* entity = nullptr;
            benchmark::DoNotOptimize(WorldSphereTest(p, end, 10.0f, &contact, 1050));
            benchmark::DoNotOptimize(world->CheckLineEntities(w, 4096, p, end - V3D(0, 10, 0), &hit, &entity));
            sPhysicsLineHit record{};
            benchmark::DoNotOptimize(WorldLine3DPhysicsTest(p, V3D(p.x, end.y - 10.0f, p.z), &hit, &record, true, 1050));
            benchmark::DoNotOptimize(contact);
        }
    }
}

BENCHMARK(BM_UpdateGravity)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainQueries)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    if (!InitPhysics())
        return 1;
    CreateSurfaceTable();
    InstallPhysicsWorldServices();
    RegisterRigidBodyClasses();
    NxInitCooking();
    m3dw::WriteSampleData(".");
    CSuelo* map = BuildSampleMapCollision(kMap);
    if (!map)
        return 1;
    CreateWorld3D();
    GetWorld3D()->mapCollision = map;
    InstallWorldCollisionQueries();
    WorldQueryVars& v = GetWorldQueryVars();
    v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = 0;
    SetLevelBoundingBox(map->collisionBox[0], map->collisionBox[1]);

    cWorld* world = new cWorld;
    SetWorld(world);
    InstallWalkCharClass();
    cActClass* cls = RegisterActClass("Hero");
    cls->DefAction = cls->CreateAction("Relax");
    for (const char* a : {"Fall", "FallInit", "FallEnd"})
        cls->CreateAction(a);
    // A grid over the ramp (x 200..600, rising 150 over 200 of z) and the flat
    // floor beside it, and a grid of platforms above the floor on the other side.
    for (int i = 0; i < kCharacters; ++i) {
        const bool platform = i >= kCharacters - kOnPlatforms;
        float x = 210.0f + 380.0f * float(i % 16) / 15.0f;
        const float z = (i / 16 < 8 ? 1.0f : -1.0f) * (210.0f + 180.0f * float((i / 16) % 8) / 7.0f);
        float y = 400.0f;
        if (platform) {
            x = -x;
            std::string body = "P" + std::to_string(i);
            auto* box = static_cast<cPxBodyBox*>(
                world->CreateEntity(body.c_str(), x, kPlatformTop - 10.0f, z, EntityType::PxBoxPhysics));
            box->SetBoxDimensions(V3D(14.0f, 14.0f, 14.0f), 1.0f); // its body: a sphere of radius about 12
            box->SetKinematic(true);
            box->SetCollisionMask(4096);
            box->UpdateInCollisionGrid();
            g_platforms.push_back(box);
            y = kPlatformTop + 150.0f;
        }
        std::string name = "W" + std::to_string(i);
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name.c_str(), x, y, z, EntityType::WalkChar));
        w->SetActClass("Hero");
        w->GetCapsule().SetRadius(10.0f); // slim enough to stand 25 apart
        for (int s = 0; s < 240; ++s)
            w->MoveStep(kDt);
        g_walkers.push_back(w);
    }
    int standing = 0, onPlatforms = 0;
    for (cWalkCharEntity* w : g_walkers) {
        standing += !w->IsFalling();
        V3D p;
        w->GetPosition(&p);
        onPlatforms += !w->IsFalling() && p.y > kPlatformTop;
    }
    std::printf("%d of %d characters stand, %d of them on the %d moving platforms\n", standing, kCharacters,
                onPlatforms, kOnPlatforms);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double gravity = reporter.Fastest("BM_UpdateGravity");
    const double plain = reporter.Fastest("BM_PlainQueries");
    if (gravity > 0 && plain > 0) {
        const double r = gravity / plain;
        std::printf("floor probe of %d characters: UpdateGravity %.2fx the time of its plain queries (target <= 1.3) %s\n",
                    kCharacters, r, r <= 1.3 ? "ok" : "MISSED");
    }
    g_walkers.clear();
    g_platforms.clear();
    delete world;
    SetWorld(nullptr);
    UnregisterActClasses();
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    delete map;
    GetGlobalMaterialList().DeleteAll();
    NxCloseCooking();
    DestroySurfaceTable();
    ShutdownPhysics();
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
