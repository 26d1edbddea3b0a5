// Thirty mandrakes whose teleport checks fail every 0.25 s: a wall stands on
// every level line that is not a floor probe, so each one wants to sink, finds
// the floor in front of the player, meets no web on the physics segment and
// is refused at the reachability test. Beside them a plain loop makes the
// same queries (target: at most 1.3x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIMandrake.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/SurfaceTable.h"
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

// Replaces the world's line tests with two fixed answers, so that each teleport check takes the
// same long path and ends in a refusal. Field installs these hooks, places the mandrakes and
// starts their chases; the first benchmark then makes each check due and runs it, and the second
// repeats its queries in the open. Both seed the random generator alike before timing. Since no
// check succeeds, the mandrakes are meant to stay where they were placed, and the distances worked
// out for them hold through the run.
constexpr float kFloorY = -10.0f;
// Vertical probes find the floor; every other line meets a wall at once.
bool WalledLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    // The exact comparison works for a probe that goes straight down, since its end has the same x
    // and z as its start.
    const bool vertical = start.x == end.x && start.z == end.z;
    if (!vertical) {
        // The wall is reported at the start itself, so nothing is ever seen or reached along a
        // level line. The caller may pass null for the point.
        if (point)
            *point = start;
        return true;
    }
    // A hit needs a start strictly above the floor and an end on it or below. From y 0 down to
    // -5000 the hit is at -10; a probe that ends at -9 misses.
    if (start.y > kFloorY && end.y <= kFloorY) {
        if (point)
            *point = V3D(start.x, kFloorY, start.z);
        return true;
    }
    if (point)
        *point = end;
    return false;
}
// The physics segment meets plain floor.
bool FloorPhysics(const V3D&, const V3D& end, V3D* hitPoint, sPhysicsLineHit* hit, bool, unsigned) {
    if (hitPoint)
        *hitPoint = end;
    // Always fills in material 0, so the later surface name lookup gets the same input for each
    // segment.
    if (hit)
        hit->material = 0;
    return true;
}

struct Field {
    enum { COUNT = 30 };
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    std::vector<cAIMandrake*> mandrakes;

    Field() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        // These hooks are set before the first chase starts and stay in place until the program
        // ends.
        SetWorldLine3DTestHook(&WalledLine);
        SetWorldLine3DPhysicsTestHook(&FloorPhysics);
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* m = RegisterActClass("Mandrake");
        m->DefAction = m->CreateAction("Relax");
        m->CreateAction("Disappear");
        m->Radius = 50.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Mandrake");
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < COUNT; ++i) {
            const std::string name = "Mandrake" + std::to_string(i);
            // Three rows of ten, 100 apart. The nearest mandrake, at (-600, 1000), is about 1166
            // from the player and the farthest, at (-1500, 1200), about 1921. All lie between the
            // limits of 700 and 2000 used in the checks.
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(
                name.c_str(), -1500.0f + 100.0f * float(i % 10), 0, 1000.0f + 100.0f * float(i / 10),
                EntityType::WalkChar));
            w->SetActClass("Mandrake");
            auto* ai = new cAIMandrake(w, nullptr, "Mandrake");
            w->SetAIChar(ai);
            ai->SetEnable(true);
            cAITeamList::GetInstance()->AddMember("Mandrake", "ENEMIES", name.c_str());
            ai->StartChase();
            mandrakes.push_back(ai);
        }
        GetWorldTimer()->SetTime(10.0f);
    }
};

Field& F() {
    static Field* f = new Field;
    return *f;
}

void BM_MandrakeTeleportChecks30(benchmark::State& state) {
    Field& f = F();
    // The same seed as in the other benchmark, so both draw from the start of one random sequence.
    SRand(7);
    for (auto _ : state) {
        for (cAIMandrake* m : f.mandrakes) {
            // Brings the timer up to its interval, so the check is due at once; the step can then
            // pass zero elapsed time.
            m->teleportTimer = m->teleportInterval;
            m->TeleportStep(0.0f);
            benchmark::DoNotOptimize(m->teleportInterval);
        }
    }
}

// The same queries made directly: the facing test, the line to the player,
// the player's lookup, one candidate probed to the floor, the physics segment below it and the reach.
void BM_MandrakeCheckQueries30(benchmark::State& state) {
    Field& f = F();
    SRand(7);
    for (auto _ : state) {
        for (cAIMandrake* m : f.mandrakes) {
            cWalkCharEntity* self = m->GetWalkChar();
            V3D me, at;
            self->GetPosition(&me);
            f.player->GetPosition(&at);
            V3D d = at - me, yaw, wrapped;
            // Height is dropped so that only the level direction to the player counts.
            d.y = 0.0f;
            V3DToAngles(&yaw, d);
            // The difference of two yaws can go past half a turn, so it is wrapped before being
            // compared with the limit.
            V3DWrapAngles(&wrapped, V3D(0.0f, f.player->GetAngles().y - yaw.y, 0.0f));
            // 0.7853982 is 45 degrees: within that angle the far limit of 2000 holds, outside it
            // 700.
            const float limit = std::fabs(wrapped.y) <= 0.7853982f ? 2000.0f : 700.0f;
            V3D hitPoint;
            sWorldLineHit line{};
            // Squares are compared to save a root. With limit 700, 490000 is below the smallest
            // squared distance, 1360000, so the line check is skipped. With 2000, 4000000 is above
            // the largest, 3690000, so the line is tested and meets the wall. Either way the
            // result is true.
            const bool wanted =
                limit * limit < (at - me).LengthSq() || AILineCheckForEntity(self, me, at, &hitPoint, &line);
            bool found = false;
            // the balance test asks for the player, as the mandrake does
            if (wanted && cAIEnemy::GetPlayerEntity()) {
                V3D v;
                V3DRotateEuler(&v, V3D(0.0f, 0.0f, -1.0f), f.player->GetAngles());
                // The mask keeps 15 bits, so the fraction runs from 0 to 1 and the turn from -45
                // to +45 degrees.
                const float turn = (2.0f * float(Rand() & 0x7FFF) / 32767.0f - 1.0f) * 0.7853982f;
                const float c = std::cos(turn), s = std::sin(turn);
                v = V3D(v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c);
                // Between 300 and 800 from the player.
                const float distance = 300.0f + 500.0f * float(Rand() & 0x7FFF) / 32767.0f;
                const V3D candidate = at + v * distance;
                const float height = self->GetBodyHeight();
                V3D out;
                if (AIProbeFloor(unsigned(self->GetMoveCollisionFlags()), candidate, &out, height, 5000.0f)) {
                    sPhysicsLineHit hit{};
                    // The segment runs from the candidate to two body heights below the floor
                    // point, so it passes through the floor. The name is compared only after a
                    // hit, when the material has been filled in.
                    const bool web =
                        WorldLine3DPhysicsTest(candidate, V3D(out.x, out.y - 2.0f * height, out.z), &hitPoint, &hit,
                                               true, 6) &&
                        std::strcmp(GetSurfaceName(hit.material), "WEB_EQ") == 0;
                    // The reach is not tested on a web. Here it is tested and refused, because the
                    // way to the player is a walled line.
                    found = !web && AIIsPointReachable(self, out, &at);
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
}

BENCHMARK(BM_MandrakeTeleportChecks30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MandrakeCheckQueries30)->Unit(benchmark::kMicrosecond);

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
    const double checks = reporter.Fastest("BM_MandrakeTeleportChecks30"),
                 queries = reporter.Fastest("BM_MandrakeCheckQueries30");
    // Both results must be present, since a filtered run may hold only one of them.
    if (checks > 0 && queries > 0)
        std::printf("ratio BM_MandrakeTeleportChecks30 / BM_MandrakeCheckQueries30: %.2fx (target at most 1.3x)\n",
                    checks / queries);
    return 0;
}
