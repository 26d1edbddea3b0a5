// Fifty far zombies whose vanish check runs the whole appear-point search,
// every candidate refused at the last test (the floor lies 400 below the
// player), beside a plain loop making the same floor probes, reachability
// tests and projections (target: at most 1.3x).
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIZombie.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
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
#include <string>
#include <vector>

namespace {

// A floor 400 below the player's feet: every candidate is found and reachable,
// and too low.
constexpr float kFloorY = -528.0f;
// Stands in for the world's line test with an endless flat floor. Only a line that starts above
// the floor and ends on or below it hits, so a level line at the player's height passes freely.
// The hit keeps the start's x and z, which is exact for a vertical probe.
bool FloorLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    if (start.y > kFloorY && end.y <= kFloorY) {
        if (point)
            *point = V3D(start.x, kFloorY, start.z);
        return true;
    }
    // On a miss the point is the far end of the line; either way a caller may pass null when it
    // needs the answer alone.
    if (point)
        *point = end;
    return false;
}

// One scene for both benchmarks: the player at the origin and a block of zombies far from it, all
// standing over the floor that FloorLine describes.
struct Graveyard {
    enum { COUNT = 50 };
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    std::vector<cAIZombie*> zombies;
    float now = 10.0f;

    Graveyard() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        // From here on line tests go to FloorLine, so the scene needs no level geometry.
        SetWorldLine3DTestHook(&FloorLine);
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* z = RegisterActClass("Zombie");
        z->DefAction = z->CreateAction("Relax");
        z->Radius = 50.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Zombie");
        cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
        params->SetBehavParamValue("Zombie", "DisappearProbability", 100, 0, 100);
        params->SetBehavParamValue("Zombie", "CheckCollisionsToAppear", 1, 0, 1);
        // The 800 is also the far end of the 500 to 800 span that the direct loop draws its
        // distances from; change the two together or the sides search different ranges.
        params->SetBehavParamValue("Zombie", "AppearMaxDist", 800, 100, 1000);
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < COUNT; ++i) {
            const std::string name = "Zombie" + std::to_string(i);
            // Five rows of ten, 100 apart: zombie 23 stands at x 3300, z 3200. The nearest one is
            // about 4243 from the player. i / 10 is an integer division, which is what makes the
            // rows.
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(
                name.c_str(), 3000.0f + 100.0f * float(i % 10), 0, 3000.0f + 100.0f * float(i / 10),
                EntityType::WalkChar));
            w->SetActClass("Zombie");
            auto* ai = new cAIZombie(w, nullptr, "Zombie");
            w->SetAIChar(ai);
            cAITeamList::GetInstance()->AddMember("Zombie", "ENEMIES", name.c_str());
            zombies.push_back(ai);
        }
        GetWorldTimer()->SetTime(now);
    }
};

Graveyard& G() {
    // Never deleted, and shared by both benchmarks; each asks for it before its timed loop, so
    // building it isn't measured.
    static Graveyard* g = new Graveyard;
    return *g;
}

void BM_ZombieVanishChecks50(benchmark::State& state) {
    Graveyard& g = G();
    // Seeding at the start of each run makes the random candidates repeat from run to run.
    SRand(7);
    for (auto _ : state) {
        for (cAIZombie* z : g.zombies) {
            // World time is set to 10 and not advanced here, so without this the stamp could stay
            // current after the first check. At -100 the last check looks 110 old.
            z->vanishCheckStamp = -100.0f;
            g.player->SetPosition(V3D(0, 0, 0));
            benchmark::DoNotOptimize(z->DisappearCheck());
        }
    }
}

// The same search made directly: eight rounds of five candidates, each
// probed to the floor, tested for reach from the player and projected.
void BM_ZombieSearchQueries50(benchmark::State& state) {
    Graveyard& g = G();
    SRand(7);
    const V3D at(0, 0, 0);
    for (auto _ : state) {
        for (cAIZombie* z : g.zombies) {
            cWalkCharEntity* self = z->GetWalkChar();
            // Looked up once per zombie and reused for all of its floor probes.
            const unsigned mask = AIEntityMoveMask(self);
            V3D direction;
            V3DRotateEuler(&direction, V3D(0.0f, 0.0f, -1.0f), g.player->GetAngles());
            bool found = false;
            for (int round = 0; round < 8 && !found; ++round) {
                // The turn may reach 45 degrees either way in rounds 0 to 2, 90 in rounds 3 to 5
                // and 180 in the last two.
                const float limit = round < 3 ? 0.7853982f : round < 6 ? 1.5707964f : 3.1415927f;
                const float turn = RandRange(-limit, limit), c = std::cos(turn), s = std::sin(turn);
                // Turns the direction about the vertical axis and keeps it level: (0, 0, -1)
                // turned by 90 degrees gives (-1, 0, 0). The result is stored back, so turns add
                // up over the rounds: 30 degrees and then 40 leave it 70 from the start.
                direction = V3D(direction.x * c + direction.z * s, 0.0f, -direction.x * s + direction.z * c);
                for (int attempt = 0; attempt < 5; ++attempt) {
                    // The random part runs from 0 to 1, so the distance runs from 500 * 0.4 + 100
                    // = 300 to 800 * 0.4 + 100 = 420.
                    const float distance = (500.0f + float(Rand() & 0x7FFF) / 32767.0f * 300.0f) * 0.4f + 100.0f;
                    V3D point;
                    if (!AIProbeFloor(mask, at + direction * distance, &point, self->GetFloorDist(), 5000.0f))
                        continue;
                    ScreenPoint screen;
                    float depth = 0.0f;
                    // The order matters for the comparison: && stops at the first failure, so the
                    // height test must stay last for a refused candidate to pay for the reach test
                    // and the projection. As it refuses them all, the loops go through 8 * 5 = 40
                    // candidates per zombie.
                    found = AIIsPointReachable(self, point, &at) && ProjectToScreen(point, &screen, &depth, true) &&
                            std::fabs(point.y - at.y) < 300.0f;
                    if (found)
                        break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
}

BENCHMARK(BM_ZombieVanishChecks50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZombieSearchQueries50)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        // Interleaving mixes the repetitions of the two benchmarks, so a slow spell of the machine
        // doesn't fall on one side alone.
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double check = reporter.Fastest("BM_ZombieVanishChecks50"),
                 queries = reporter.Fastest("BM_ZombieSearchQueries50");
    // A filter can leave one side out, so the ratio is printed only when both times are positive.
    if (check > 0 && queries > 0)
        std::printf("ratio BM_ZombieVanishChecks50 / BM_ZombieSearchQueries50: %.2fx (target at most 1.3x)\n",
                    check / queries);
    return 0;
}
