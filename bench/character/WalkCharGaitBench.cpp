// The walking character's gait: 64 non-player characters with a written
// control (the stick forward, a slow turn) walking and turning over the
// sample menu level's floor (map collision) for 2 s of fixed steps, beside a
// plain loop making the same world queries (the floor probe, its entity
// line, the move's slide and its tests against the level and the other
// characters) with the same positions. Target: the walk at most 1.5x the time of
// the plain queries. The time of 1,000 characters is printed as well.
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
constexpr float kDt = 1.0f / 60.0f;
constexpr int kSteps = 120;

std::vector<cWalkCharEntity*> g_walkers;
std::vector<V3D> g_start;

void Quiet(DebugChannel, const char*, void*) {}

void AddWalkers(size_t count) {
    cWorld* world = GetWorld();
    // On the flat floor beside the ramp, 40 to a row.
    for (size_t i = g_walkers.size(); i < count; ++i) {
        const float x = -580.0f + 1160.0f * float(i % 40) / 39.0f;
        const float z = -200.0f - 380.0f * float(i / 40) / 24.0f;
        std::string name = "W" + std::to_string(i);
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name.c_str(), x, 400.0f, z, EntityType::WalkChar));
        w->SetActClass("Hero");
        w->GetCapsule().SetRadius(10.0f);
        w->isStrafer = 0;
        for (int s = 0; s < 240; ++s)
            w->MoveStep(kDt);
        V3D p;
        w->GetPosition(&p);
        g_start.push_back(p);
        // The written control: forward at a run, turning slowly; the gait's displacement along -z.
        w->GetControl().Walk = 0.9f;
        w->GetControl().HRot = 0.2f * float(int(i % 3) - 1);
        w->GetActCtrl()->SetAddDispVel(V3D(0.0f, 0.0f, -200.0f));
        g_walkers.push_back(w);
    }
}

void Place(size_t count) {
    for (size_t i = 0; i < count && i < g_walkers.size(); ++i) {
        g_walkers[i]->MoveTo(g_start[i]);
        g_walkers[i]->SetJustViewAng(V3D());
    }
}

void Walk(size_t count) {
    for (int s = 0; s < kSteps; ++s)
        for (size_t i = 0; i < count; ++i) {
            cWalkCharEntity* w = g_walkers[i];
            w->MoveStep(kDt);
            w->GetActCtrl()->Update(kDt);
        }
}

void BM_Walk(benchmark::State& state) {
    const size_t count = size_t(state.range(0));
    // The 1,000 come after the measured 64, so that those walk among themselves only.
    AddWalkers(count);
    for (auto _ : state) {
        state.PauseTiming();
        Place(count);
        state.ResumeTiming();
        Walk(count);
    }
}

// The floor probe and the move's slide of each step, at positions moving as the walkers do.
void BM_PlainQueries(benchmark::State& state) {
    const size_t count = size_t(state.range(0));
    for (auto _ : state) {
        for (int s = 0; s < kSteps; ++s)
            for (size_t i = 0; i < count; ++i) {
                const V3D p = g_start[i] + V3D(0.0f, 0.0f, -200.0f * kDt * float(s));
                const V3D end(p.x, p.y - 30.0f - 128.0f + 10.0f, p.z);
                V3D contact, slid, hit;
                cEntity* entity = nullptr;
                benchmark::DoNotOptimize(WorldSphereTest(p, end, 10.0f, &contact, 1050));
                benchmark::DoNotOptimize(
                    GetWorld()->CheckLineEntities(g_walkers[i], 4096, p, end - V3D(0, 10, 0), &hit, &entity));
                const V3D next = p + V3D(0.0f, 0.0f, -200.0f * kDt);
                benchmark::DoNotOptimize(WorldSphereSlide(p, next, 10.0f, &slid, 1050));
                // the move against the other characters and the level, as the step resolves it
                cWalkCharEntity* w = g_walkers[i];
                const float hi = w->GetCapsule().HiCapsule, lo = w->GetCapsule().LoCapsule;
                cEntity* other = nullptr;
                V3D second = next;
                benchmark::DoNotOptimize(
                    GetWorld()->FindEntitiesInBox(w, 17, p, V3D(10, 10, 10), &other, true, &second, hi, lo));
                sWorldLineHit line{};
                benchmark::DoNotOptimize(WorldLine3DTest(p, next, &hit, &line, 1050));
                benchmark::DoNotOptimize(WorldSphereTest(next, next, 10.0f, &contact, 1050));
                benchmark::DoNotOptimize(GetWorld()->FindEntitiesInBox(w, 17, next, V3D(10, 10, 10), &other, true,
                                                                      nullptr, hi, lo));
                benchmark::DoNotOptimize(contact);
                benchmark::DoNotOptimize(slid);
            }
    }
}

BENCHMARK(BM_Walk)->Arg(64)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainQueries)->Arg(64)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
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
    for (const char* a : {"Fall", "FallInit", "FallEnd", "WalkEnd", "RunEnd"})
        cls->CreateAction(a);
    for (const char* a : {"Walk", "Run"}) {
        cActionMove* m = cls->CreateAction(a);
        m->isLoop = 1;
        m->UseDisp = 1;
    }
    AddWalkers(64);
    int standing = 0;
    for (cWalkCharEntity* w : g_walkers)
        standing += !w->IsFalling();
    std::printf("%d of %zu characters stand on the level\n", standing, g_walkers.size());

    benchmark::Initialize(&argc, argv);
    // A thousand walkers take seconds, through the same code as the 64.
    if (!QuickRun())
        benchmark::RegisterBenchmark("BM_Walk", BM_Walk)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double walk = reporter.Fastest("BM_Walk/64");
    const double plain = reporter.Fastest("BM_PlainQueries/64");
    if (walk > 0 && plain > 0) {
        const double r = walk / plain;
        std::printf("gait of 64 characters over 2 s: the walk %.2fx the time of its plain queries (target <= 1.5) %s\n",
                    r, r <= 1.5 ? "ok" : "MISSED");
    }
    const double many = reporter.Fastest("BM_Walk/1000");
    if (many > 0)
        std::printf("gait of 1000 characters over 2 s of steps: %.1f ms\n", many * 1000.0);
    g_walkers.clear();
    delete world;
    SetWorld(nullptr);
    UnregisterActClasses();
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    delete map;
    GetGlobalMaterialList().DeleteAll();
    NxCloseCooking();
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
