// 10,000 placements of a follow camera behind a walking target that stands
// before a wall (the pivot test, the sphere sweep that stops at the wall and
// the entity segment test), beside the same level and entity queries made
// directly with the same arguments. Target: the placements at most 1.25x the
// time of the bare queries.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Mundo.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/ObjEntity.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Compares the follow camera's placement with the bare world queries behind it, both against one
// floor, one wall and one target. main builds the scene, places the camera once and derives from
// that placement the points and radii in g_pv, g_pt, g_q, g_r1 and g_r2, which the direct
// benchmark then passes to the queries. The scene and the first placement must therefore be
// finished before the benchmarks start. One iteration is kCalls rounds, so the printed times are
// for 10,000 calls.
constexpr int kCalls = 10000;

// The camera treats it as a walking character: it runs the entity segment test for it.
class Walker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash); }
};

using Tri = std::array<V3D, 3>;
// Owns the collision meshes, since the map is handed only raw pointers. When the vector grows the
// pointers move but the meshes stay where they are.
std::vector<std::unique_ptr<sCollisionMesh>> g_meshes;

void AddMesh(CSuelo* map, const std::vector<Tri>& tris) {
    CMallaTri m;
    for (const Tri& t : tris) {
        CornerRecord c[3];
        // Only the positions are filled in below; the rest of each corner record is left at zero
        // instead of stack garbage.
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = t[size_t(k)].x;
            c[k].position[1] = t[size_t(k)].y;
            c[k].position[2] = t[size_t(k)].z;
        }
        m.AddTriangle(c[0], c[1], c[2], nullptr, 0);
    }
    g_meshes.push_back(std::make_unique<sCollisionMesh>());
    map->AddMesh(g_meshes.back().get(), &m, nullptr);
}

cFollowCamEntity* g_cam = nullptr;
Walker* g_target = nullptr;
V3D g_pv, g_pt, g_q;
float g_r1 = 0, g_r2 = 0;

void Quiet(DebugChannel, const char*, void*) {}

void BM_PlaceCamera(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            g_cam->PlaceCamera(1.0f);
        benchmark::DoNotOptimize(g_cam->GetOutput().position);
    }
}

void BM_SameQueriesDirectly(benchmark::State& state) {
    cWorld* world = GetWorld();
    for (auto _ : state) {
        V3D stop, hit;
        for (int i = 0; i < kCalls; ++i) {
            // The start and the end are the same point, so this tests a sphere at rest on the
            // pivot. Only when it reports nothing is the line towards the pivot tested.
            if (!WorldSphereTest(g_pt, g_pt, g_r1, nullptr, 0x40A))
                WorldLine3DTest(g_pv, g_pt, nullptr, nullptr, 0x40A);
            // Fine tests are off for the sweep alone and are switched on again right after it, so
            // the pivot test of the next round runs under the same setting.
            SetFineWorldTests(false);
            // Starts as the full distance, so a sweep that meets nothing leaves the entity segment
            // running all the way to g_q.
            stop = g_q;
            WorldSphereTest(g_pt, g_q, g_r2, &stop, 0x40A);
            SetFineWorldTests(true);
            // The segment ends where the sweep stopped, so the sweep has to come first.
            world->CheckLineEntities(g_target, 0xF11, g_pt, stop, &hit, nullptr);
        }
        benchmark::DoNotOptimize(stop);
        benchmark::DoNotOptimize(hit);
    }
}

BENCHMARK(BM_PlaceCamera)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_SameQueriesDirectly)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    // A floor and a wall across z = 400, 200 behind the target.
    CSuelo* map = new CSuelo();
    map->grid.Setup(V3D(-2000, -500, -2000), V3D(2000, 1500, 2000), 1, 200.0f, V3D(-2000, 0, -2000),
                    V3D(2000, 0, 2000));
    AddMesh(map, {Tri{V3D(-2000, 0, -2000), V3D(-2000, 0, 2000), V3D(2000, 0, -2000)},
                  Tri{V3D(2000, 0, -2000), V3D(-2000, 0, 2000), V3D(2000, 0, 2000)}});
    // The wall reaches from x = -1000 to 1000 and is 600 high; its two triangles share the
    // diagonal from its upper corner at x = -1000 to its lower corner at x = 1000.
    AddMesh(map, {Tri{V3D(-1000, 0, 400), V3D(-1000, 600, 400), V3D(1000, 0, 400)},
                  Tri{V3D(-1000, 600, 400), V3D(1000, 600, 400), V3D(1000, 0, 400)}});
    CreateWorld3D();
    GetWorld3D()->mapCollision = map;
    InstallWorldCollisionQueries();
    WorldQueryVars& v = GetWorldQueryVars();
    // These settings are global, so both benchmarks run under the same ones.
    v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = 0;

    RegisterCameraEntities();
    cWorld* world = new cWorld;
    SetWorld(world);
    world->GetCollisionGrid().Setup(V3D(-4000, -1000, -4000), V3D(4000, 1000, 4000), V3D(500, 2000, 500));
    g_target = new Walker("Target", 0, 100, 200);
    g_target->SetPosition(V3D(0, 100, 200));
    g_cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    g_cam->SetTarget(g_target);
    world->GetTimer().Update(1.0f / 60.0f);
    // Has to run before the target point, the near clip distance and the current distance are read
    // below.
    g_cam->PlaceCamera(1.0f);
    // The arguments the placement passes (the target looks along -z, yaw 0).
    const V3D p0 = g_target->GetCameraPosition();
    g_pv = p0 + V3D(0, 50, 0);
    g_pt = g_cam->GetTargetPoint();
    // The angle is -15 - 90 = -105 degrees. Its cosine is about -0.259 and its sine about -0.966,
    // so the negated pair points 0.259 up and 0.966 along +z, towards the wall. A CamDist of 100
    // would put g_q 25.9 above and 96.6 behind the pivot.
    const float pi = 3.14159265358979f, t = -15.0f * pi / 180.0f - pi / 2.0f;
    g_q = g_pt + V3D(0.0f, -std::cos(t), -std::sin(t)) * g_cam->CamDist;
    // Both radii grow with the near clip distance: a value of 10 would give 20 for the pivot test
    // and 16.5 for the sweep.
    g_r1 = 2.0f * float(g_cam->GetOutput().clipNear);
    g_r2 = 1.65f * float(g_cam->GetOutput().clipNear);
    std::printf("camera stops %.0f from the pivot (wall at z 400)\n", double(g_cam->GetCurrentDistance()));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double placed = reporter.Fastest("BM_PlaceCamera");
    const double direct = reporter.Fastest("BM_SameQueriesDirectly");
    if (placed > 0 && direct > 0) {
        const double r = placed / direct;
        // The times are in seconds, hence the factor of 1e3. The limit itself passes: 20 ms
        // against 16 ms is 1.25 and prints "ok".
        std::printf("%d PlaceCamera calls: %.3f ms, the same queries directly: %.3f ms, %.2fx (target <= 1.25) %s\n",
                    kCalls, placed * 1e3, direct * 1e3, r, r <= 1.25 ? "ok" : "MISSED");
    }
    delete g_cam;
    delete g_target;
    delete world;
    SetWorld(nullptr);
    // main deletes the map itself, so the pointer is taken out of the 3D world before that is
    // released.
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    delete map;
    return 0;
}
