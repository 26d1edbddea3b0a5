// One eight-ray shot of a walking character's weapon controller on a level
// with 100 living entities, beside a plain loop of the same eight weapon
// traces (target: the shot at most 1.2x the plain traces).
#include "Actions/ActCtrl.h"
#include "Actions/ActClass.h"
#include "Global/Math/Random.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <random>

namespace {

// Each living entity becomes an obstacle that both the timed shot and the plain traces have to get
// past.
const int kLiving = 100;
const int kRays = 8;
// Half the level's side in x and z. Twice this value is the shot distance: 10000 from the origin
// reaches beyond the corners, which lie about 7071 away.
const float kHalfLevel = 5000.0f;

// Both benchmarks share this one level, so shot and plain traces run against the same entities.
struct Range {
    cWorld* world = nullptr;
    cWalkCharEntity* shooter = nullptr;
    Range() {
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        world->SetWeaponLineMode(true);
        world->GetCollisionGrid().Setup(V3D(-kHalfLevel, -1000, -kHalfLevel), V3D(kHalfLevel, 1000, kHalfLevel),
                                        V3D(1000, 2000, 1000));
        world->SetWeaponTypeCount(1);
        cWeaponType* type = world->GetWeaponType(0);
        // Must equal the ray count of the plain loop, otherwise the printed ratio compares
        // different amounts of work.
        type->nShots = kRays;
        type->Dispersion = 0.05f;
        type->ShotDist = 2 * kHalfLevel;
        cActClass* c = RegisterActClass("Gunner");
        c->DefAction = c->CreateAction("Relax");
        // A fixed seed places the entities alike in every run, so timings of separate runs can be
        // compared.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> side(-kHalfLevel * 0.9f, kHalfLevel * 0.9f);
        // The shooter stands at z 0, so the others spread from z -4500 to -100 on one side of it
        // and none starts on top of it.
        std::uniform_real_distribution<float> ahead(-kHalfLevel * 0.9f, -100.0f);
        char name[32];
        for (int i = 0; i < kLiving; ++i) {
            std::snprintf(name, sizeof(name), "W%d", i);
            // Half of them stand in the line of fire.
            const float x = i % 2 ? side(rng) * 0.01f : side(rng);
            // Odd-numbered entities get an x within 45 of the centre line, close to their capsule
            // radius of 40; even-numbered ones lie anywhere within 4500.
            auto* w = static_cast<cWithLifeEntity*>(world->CreateEntity(name, x, 0, ahead(rng), EntityType::WalkChar));
            w->GetCapsule().SetRadius(40);
            w->GetCapsule().HiCapsule = 100;
            w->GetCapsule().LoCapsule = 100;
            w->UpdateInCollisionGrid();
        }
        shooter = static_cast<cWalkCharEntity*>(world->CreateEntity("Shooter", 0, 0, 0, EntityType::WalkChar));
        shooter->SetActClass("Gunner");
        shooter->SetPlayerIndex(0);
        shooter->GetWeaponCtrl()->SetNumSlots(1);
        shooter->GetWeaponCtrl()->GetSlot(0)->SetType(0);
    }
    // The world goes first, while it is still the current one and the action classes its entities
    // were given are still registered.
    ~Range() {
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
    }
};

// Built on the first call, which both benchmarks make before their timed loop, so the setup is
// never measured. It is destroyed after main returns.
Range& TheRange() {
    static Range range;
    return range;
}

void BM_Shoot(benchmark::State& state) {
    Range& r = TheRange();
    cWeaponCtrl* ctrl = r.shooter->GetWeaponCtrl();
    for (auto _ : state) {
        SRand(7); // the same spread in every run and in the plain traces
        benchmark::DoNotOptimize(ctrl->Shoot(ctrl->GetSlot(0), true));
    }
}

void BM_PlainWeaponTraces(benchmark::State& state) {
    Range& r = TheRange();
    // Read from the weapon type, so a changed dispersion reaches both sides.
    const float d = r.world->GetWeaponType(0)->Dispersion;
    // The shot's aim, traced once outside the loop, and its spread drawn the same way.
    const V3D aim = r.shooter->TraceLine(V3D(), 2 * kHalfLevel, nullptr);
    for (auto _ : state) {
        SRand(7);
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            // Passed by address, so it is set afresh for each ray; a value written by one trace
            // cannot shorten the next.
            float range = 2 * kHalfLevel;
            V3D point;
            cEntity* e = nullptr;
            // The mask leaves 0 to 32767, which maps to aim - d up to aim + d: with d 0.05, 0
            // gives -0.05 and 32767 gives +0.05. Pitch is drawn before yaw, and swapping them
            // would change the rays for the same seed.
            const float pitch = aim.x - d + 2.0f * d * (float(Rand() & 0x7FFF) / 32767.0f);
            const float yaw = aim.y - d + 2.0f * d * (float(Rand() & 0x7FFF) / 32767.0f);
            hits += r.shooter->TraceWeaponLine(pitch, yaw, &range, &point, &e, 0xF11);
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_Shoot);
BENCHMARK(BM_PlainWeaponTraces);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double shoot = reporter.Fastest("BM_Shoot"), plain = reporter.Fastest("BM_PlainWeaponTraces");
    // Both times must be positive: the quotient needs a divisor above zero, and one side alone
    // gives no ratio.
    if (shoot > 0 && plain > 0)
        std::printf("ratio BM_Shoot / BM_PlainWeaponTraces: %.2fx (target at most 1.2x)\n", shoot / plain);
    return 0;
}
