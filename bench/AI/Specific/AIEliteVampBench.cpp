// The second elite vampire's teleport search in its worst case: every one of
// the first search's 20 candidates reaches the ring test and is refused there
// (the camera looks away from the arena), beside a plain loop making the same
// floor probes, line tests and projections (target: at most 1.2x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIEliteVampB.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Hall {
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    cAIEliteVampB* vamp = nullptr;

    Hall() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("EliteVampB");
        c->DefAction = c->CreateAction("Relax");
        c->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("EliteVampB");
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        // 1000 away: every candidate of the first search (600 round the player) is more than 300 from it.
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("EVB", 0, 0, 1000, EntityType::WalkChar));
        w->SetActClass("EliteVampB");
        vamp = new cAIEliteVampB(w, nullptr, "EliteVampB");
        w->SetAIChar(vamp);
        vamp->arenaCentre = V3D(0, 0, 0);
        vamp->catchStamp = -100.0f;
        // The camera behind the arena looking away from it.
        SetVirtualScreenSize(640, 480);
        M4D camera, view, projection;
        MatrixRotationY(&camera, 3.14159265f);
        camera.SetTranslation(V3D(0, 300, -3000));
        MatrixInverseAffine(&view, camera);
        MatrixPerspectiveFov(&projection, 1.5707964f, 640.0f / 480.0f, 1.0f, 100000.0f);
        SetCameraMatrices(view, projection);
    }
};

Hall& H() {
    static Hall* hall = new Hall;
    return *hall;
}

void BM_FindTeleportPointsRefused(benchmark::State& state) {
    Hall& h = H();
    for (auto _ : state) {
        h.vamp->teleportStamp = -100.0f;
        benchmark::DoNotOptimize(h.vamp->FindTeleportPoints());
    }
}

// The same queries made directly: 20 candidates, each dropped to the floor,
// tested on its line from the player and projected once (its ring's first point).
void BM_TeleportQueries(benchmark::State& state) {
    Hall& h = H();
    cWalkCharEntity* w = h.vamp->GetWalkChar();
    for (auto _ : state) {
        V3D p;
        h.player->GetPosition(&p);
        bool any = false;
        for (int i = 0; i < 20; ++i) {
            const float a = 1.0f + 0.3f * float(i);
            V3D c(p.x + 600.0f * std::sin(a), p.y, p.z + 600.0f * std::cos(a));
            V3D floor, hit;
            if (AIProbeFloorForEntity(w, c, &floor, 0.0f, 5000.0f))
                c = floor;
            sWorldLineHit info;
            any = any || AILineCheckForEntity(w, p, c, &hit, &info);
            ScreenPoint screen;
            float depth = 0.0f;
            any = any || ProjectToScreen(V3D(c.x, c.y, c.z + 200.0f), &screen, &depth, true);
        }
        benchmark::DoNotOptimize(any);
    }
}

BENCHMARK(BM_FindTeleportPointsRefused)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeleportQueries)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double search = reporter.Fastest("BM_FindTeleportPointsRefused"), queries = reporter.Fastest("BM_TeleportQueries");
    if (search > 0 && queries > 0) {
        std::printf("ratio BM_FindTeleportPointsRefused / BM_TeleportQueries: %.2fx (target at most 1.2x)\n",
                    search / queries);
        std::printf("FindTeleportPoints, every candidate refused at the ring test: %.2f us a call\n", search * 1e6);
    }
    return 0;
}
