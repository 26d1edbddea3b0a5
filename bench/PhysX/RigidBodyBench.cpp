// Rigid bodies in the physics scene. Two comparisons, each beside the
// physics layer doing the same work without entities:
// - cPhysicsScene::LineTest over a level with 500 box bodies, beside the
//   layer's raw closest-shape ray on the same scene (aim: at most 1.2x);
// - a world step of 1000 box entities (simulate, fetch, each body's physics
//   step and the pull of its pose), beside the layer simulating and
//   fetching the same 1000 actors (aim: at most 1.5x). Each side runs 200
//   steps on its own fresh 1000 boxes, dropped from the same heights, and
//   the sides take turns for three rounds.
// The floor is the sample level's collision, freshly cooked in a scratch
// folder (a grid floor of its own if that cooks nothing).
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FreshLevel.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "DataCopy.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

cWorld* g_world = nullptr;
std::vector<cPxBodyBox*> g_boxes;

bool PrepareLevel() {
    int found = CookSampleLevelInto("Lv");
    if (found == 0) {
        std::printf("The sample level cooked no collision files: a grid floor stands in.\n");
        std::vector<float> p;
        std::vector<NxU32> t;
        const int cells = 60;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                p.insert(p.end(), {100.0f * x, float((x * 7 + z * 13) % 5) * 10.0f, 100.0f * z});
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                NxU32 a = NxU32(z * (cells + 1) + x), b = a + 1, c = a + cells + 1, d = c + 1;
                t.insert(t.end(), {a, c, b, b, c, d});
            }
        NxTriangleMeshDesc desc;
        desc.numVertices = NxU32(p.size() / 3), desc.numTriangles = NxU32(t.size() / 3);
        desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
        desc.points = p.data(), desc.triangles = t.data();
        MemoryWriteBuffer cooked;
        if (!NxCookTriangleMesh(desc, cooked))
            return false;
        std::ofstream out("Lv/Map/Map3D_1.pxm", std::ios::binary);
        out.write(reinterpret_cast<const char*>(cooked.data), cooked.currentSize);
    }
    return GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv");
}

void MakeBoxes(int count) {
    for (cPxBodyBox* b : g_boxes)
        delete b;
    g_boxes.clear();
    for (int i = 0; i < count; ++i) {
        const float x = 100.0f + 150.0f * float(i % 40), z = 100.0f + 150.0f * float((i / 40) % 40);
        auto* box = new cPxBodyBox(("Box" + std::to_string(i)).c_str(), x, 300.0f + 80.0f * float(i / 1600), z, 100);
        box->SetBoxDimensions(V3D(40, 40, 40), 1.0f);
        g_boxes.push_back(box);
    }
}

// Rays straight down over the grid of bodies, from the same seeds on both sides.
V3D RayStart(int i) {
    return V3D(100.0f + 37.0f * float(i % 160), 1000.0f, 100.0f + 53.0f * float((i / 160) % 110));
}

void BM_LayerLineTest(benchmark::State& state) {
    cPhysicsScene* scene = g_world->GetPhysicsScene();
    int i = 0;
    for (auto _ : state) {
        const V3D from = RayStart(i++);
        V3D point;
        cPhysicsScene::sLineHit hit;
        benchmark::DoNotOptimize(scene->LineTest(~0u, from, from - V3D(0, 2000, 0), &point, &hit));
    }
}

void BM_RawClosestShapeRay(benchmark::State& state) {
    NxScene* scene = GetPhysicsScene();
    int i = 0;
    for (auto _ : state) {
        const V3D from = RayStart(i++);
        NxRaycastHit hit;
        NxRay ray(NxVec3(from.x, from.y, from.z), NxVec3(0, -1, 0));
        NxShape* shape = scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, ~0u, 2000.0f, 194);
        benchmark::DoNotOptimize(shape);
        // the raw side names the entity too, as a caller of the layer would get
        if (shape)
            benchmark::DoNotOptimize(g_world->FindEntity(shape->getActor().getName()));
    }
}

void WakeAll() {
    for (cPxBodyBox* b : g_boxes)
        b->WakeUp();
}

// Each run starts on fresh boxes (outside the timing), so both sides step
// the same falling, then settling scene.
void BM_WorldStepOfBoxEntities(benchmark::State& state) {
    MakeBoxes(1000);
    cPhysicsScene* scene = g_world->GetPhysicsScene();
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        state.PauseTiming();
        WakeAll();
        state.ResumeTiming();
        scene->Simulate(dt);
        scene->FetchSimulation();
        scene->ProcessContactPairs();
        scene->ApplyKinematicPush();
        for (cPxBodyBox* b : g_boxes) {
            b->UpdatePhysics(dt);
            b->PullPositionFromActor(dt);
            b->PullOrientationFromActor(dt);
        }
    }
}

void BM_LayerStepOfActors(benchmark::State& state) {
    MakeBoxes(1000);
    NxScene* scene = GetPhysicsScene();
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        state.PauseTiming();
        WakeAll();
        state.ResumeTiming();
        scene->simulate(dt);
        scene->flushStream();
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
}

double Ratio(const RatioReporter& r, const char* a, const char* b, const char* what, double target) {
    const double x = r.Fastest(a), y = r.Fastest(b);
    if (y <= 0)
        return 0;
    const double q = x / y;
    std::printf("%s (target <= %.2f): %.3f (%.3f us, %.3f us) %s\n", what, target, q, x * 1e6, y * 1e6,
                q <= target ? "ok" : "ABOVE TARGET");
    return q;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string& folder = ScratchFolder();
    if (folder.empty() || ::chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetLevelBoundingBox(V3D(0, 0, 0), V3D(9000, 1000, 9000));
    if (!InitPhysics() || !PrepareLevel()) {
        std::printf("the level could not be prepared\n");
        return 1;
    }
    InstallPhysicsWorldServices();
    g_world = new cWorld;
    SetWorld(g_world);

    RatioReporter reporter;
    MakeBoxes(500);
    benchmark::RegisterBenchmark("BM_LayerLineTest", BM_LayerLineTest);
    benchmark::RegisterBenchmark("BM_RawClosestShapeRay", BM_RawClosestShapeRay);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();

    for (int round = 0; round < 3; ++round) {
        benchmark::RegisterBenchmark("BM_WorldStepOfBoxEntities", BM_WorldStepOfBoxEntities)
            ->Iterations(QuickCount(200));
        benchmark::RegisterBenchmark("BM_LayerStepOfActors", BM_LayerStepOfActors)->Iterations(QuickCount(200));
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n");
    Ratio(reporter, "BM_LayerLineTest", "BM_RawClosestShapeRay", "LineTest over 500 bodies / raw closest-shape ray",
          1.2);
    Ratio(reporter, "BM_WorldStepOfBoxEntities", "BM_LayerStepOfActors", "World step of 1000 box entities / layer step",
          1.5);
    for (cPxBodyBox* b : g_boxes)
        delete b;
    g_boxes.clear();
    delete g_world;
    SetWorld(nullptr);
    ShutdownPhysics();
    UnmountPacks();
    benchmark::Shutdown();
    return 0;
}
