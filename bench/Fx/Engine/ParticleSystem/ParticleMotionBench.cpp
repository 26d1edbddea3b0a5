// 100,000 live dynamic particles moved by a Vector, a Chaos (turning every
// quarter second of life) and a SpeedDamp motion against the same emitters
// without motions (gravity only): at most 2.5x. The floor: the same records
// walked through their lists with the three motions' per-particle work
// written plainly, without the emitter's update around it.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Math/Vector.h"
#include "RatioReporter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kParticles = 100000;
constexpr int kEmitters = 10;
constexpr float kStep = 1.0f / 60;

struct Emitters {
    std::vector<PS::CParticleEmitterDynamic*> list;
    explicit Emitters(bool motions) {
        for (int e = 0; e < kEmitters; ++e) {
            auto* d = new PS::CParticleEmitterDynamic;
            d->BirthEnable = false;
            d->Gravity = V3D(0, -9.8f, 0);
            if (motions) {
                auto* v = static_cast<PS::CParticleMotionVector*>(PS::CreateParticleMotion(PS::PARTICLE_MOTION_VECTOR));
                v->Vector = V3D(0.1f, 0, 0);
                d->AppendMotion(v);
                auto* c = static_cast<PS::CParticleMotionChaos*>(PS::CreateParticleMotion(PS::PARTICLE_MOTION_CHAOS));
                c->Power = 0.5f;
                c->TimeStep = 0.25f;
                d->AppendMotion(c);
                auto* s =
                    static_cast<PS::CParticleMotionSpeedDamp*>(PS::CreateParticleMotion(PS::PARTICLE_MOTION_SPEEDDAMP));
                s->MaxValue = 20;
                s->MinValue = 5;
                s->TimeToMinValue = 100;
                d->AppendMotion(s);
            }
            for (int i = 0; i < kParticles / kEmitters; ++i) {
                auto* p = static_cast<PS::CParticleDynamic*>(d->NewParticle());
                if (!p)
                    break;
                p->Velocity = V3D(float(i % 7), 1, 0);
                // Spread over the quarter second, so the chaos turns a share each step.
                p->Life = float(i % 15) * kStep;
            }
            list.push_back(d);
        }
    }
    ~Emitters() {
        for (auto* d : list)
            delete d;
    }
};

// Steps before the timing: four seconds of fall take every particle past
// the speed damp's limit, so each run times the same kind of step from its
// first iteration (before that the damp divides for none of them).
constexpr int kWarmUpSteps = 240;

void WarmUp(Emitters& e) {
    for (int i = 0; i < kWarmUpSteps; ++i)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}

void BM_EmittersWithoutMotions(benchmark::State& state) {
    Emitters e(false);
    WarmUp(e);
    for (auto _ : state)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}
BENCHMARK(BM_EmittersWithoutMotions)->Unit(benchmark::kMicrosecond);

void BM_EmittersVectorChaosSpeedDamp(benchmark::State& state) {
    Emitters e(true);
    WarmUp(e);
    for (auto _ : state)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}
BENCHMARK(BM_EmittersVectorChaosSpeedDamp)->Unit(benchmark::kMicrosecond);

// The three motions' per-particle work written plainly over the same
// records, walked with the update's look-ahead: the life's step and test,
// the vector's push, the chaos's turn test and, on a turn, the same seeded
// draw of three angles (the minimal-standard generator's fifth to seventh
// numbers from the seed, each one product by its multiplier's power reduced
// by the modulus's form, as the seed itself; the runtime's sine and cosine
// tables) turning
// (1, 1, 1) into the acceleration, and the speed damp's step (gravity and
// acceleration in, the speed held under the damp curve, the position moved).
// It gives the update's numbers to the last bit (main checks that).
constexpr float kPush[3] = {0.1f * kStep, 0 * kStep, 0 * kStep};

inline float UnitAfter(uint64_t start, uint64_t power) {
    uint64_t x = start * power;
    x = (x & 2147483647u) + (x >> 31);
    x = (x & 2147483647u) + (x >> 31);
    x = x >= 2147483647u ? x - 2147483647u : x;
    return float(x == 0 ? 2147483647u : x) * 0x1p-31f;
}

inline int TableIndex(float u) {
    const int i = int(6.2831855f * u * kParticleSinCosFactor);
    return i >= kParticleSinCosCount ? i - kParticleSinCosCount : i;
}

void PlainStep(Emitters& e, float clock) {
    constexpr int kAhead = 12;
    const float* sine = g_particleSinTable;
    const float* cosine = g_particleCosTable;
    const float power = 0.5f, turnsPerSecond = 1 / 0.25f, gy = -9.8f;
    const float most = 20, least = 5, timeToLeast = 100;
    for (auto* d : e.list) {
        PS::PtrList::Node* ahead = d->GetParticles().First();
        for (int k = 0; k < kAhead && ahead; ++k)
            ahead = ahead->next;
        for (PS::PtrList::Node* n = d->GetParticles().First(); n; n = n->next) {
            if (ahead) {
                const char* block = static_cast<const char*>(ahead->value);
                for (int line = 0; line < 256; line += 64)
                    __builtin_prefetch(block + line);
                ahead = ahead->next;
            }
            auto* p = static_cast<PS::CParticleDynamic*>(n->value);
            const float life = p->Life + kStep;
            p->Life = life;
            if (p->LifeTime != 0 && p->LifeTime < life)
                continue;
            p->Position = p->Position + V3D(kPush[0], kPush[1], kPush[2]);
            if (int32_t(life * turnsPerSecond) != int32_t((life - kStep) * turnsPerSecond)) {
                const uint32_t seed = (p->GetIdentity() % 4095u) * (uint32_t(int64_t(life + clock)) + 1u);
                const uint64_t folded = (seed & 2147483647u) + (seed >> 31);
                const uint64_t start = folded >= 2147483647u ? folded - 2147483647u : folded;
                const int a = TableIndex(UnitAfter(start, 2078669041u)), b = TableIndex(UnitAfter(start, 407355683u)),
                          c = TableIndex(UnitAfter(start, 1105902161u));
                const float x1 = cosine[c] - sine[c], y1 = cosine[c] + sine[c];
                const float y2 = y1 * cosine[a] - sine[a], z1 = cosine[a] + y1 * sine[a];
                p->Acceleration =
                    V3D(power * (x1 * cosine[b] + z1 * sine[b]), power * y2, power * (z1 * cosine[b] - x1 * sine[b]));
            }
            const float t = life / timeToLeast;
            const float limit =
                t >= 1 ? least : least + (1 - 2.9f * t + 2.8f * t * t - 0.9f * t * t * t) * (most - least);
            const float vx = p->Velocity.x + kStep * p->Acceleration.x;
            const float vy = p->Velocity.y + kStep * (gy + p->Acceleration.y);
            const float vz = p->Velocity.z + kStep * p->Acceleration.z;
            const float speed = std::sqrt(vx * vx + vy * vy + vz * vz);
            const float k = speed > limit ? limit / speed : 1.0f;
            p->Velocity = V3D(k * vx, k * vy, k * vz);
            p->Position = p->Position + kStep * p->Velocity;
        }
    }
}

void BM_PlainMotionsFloor(benchmark::State& state) {
    Emitters e(true);
    // The update's warm-up, its chaos clock and all (the floor's numbers are the update's).
    WarmUp(e);
    float clock = 0;
    for (int i = 0; i < kWarmUpSteps; ++i)
        clock += kStep;
    for (auto _ : state) {
        clock += kStep;
        PlainStep(e, clock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMotionsFloor)->Unit(benchmark::kMicrosecond);

// The floor against the update over the same records, step by step: each
// step's records after the update, then the floor's from the same start.
bool FloorMatchesUpdate() {
    struct Record {
        V3D position, velocity, acceleration;
        float life;
        bool operator==(const Record& o) const {
            return position == o.position && velocity == o.velocity && acceleration == o.acceleration && life == o.life;
        }
    };
    Emitters e(true);
    const auto read = [&e] {
        std::vector<Record> out;
        for (auto* d : e.list)
            for (PS::PtrList::Node* n = d->GetParticles().First(); n; n = n->next) {
                auto* p = static_cast<PS::CParticleDynamic*>(n->value);
                out.push_back({p->Position, p->Velocity, p->Acceleration, p->Life});
            }
        return out;
    };
    const auto write = [&e](const std::vector<Record>& records) {
        size_t i = 0;
        for (auto* d : e.list)
            for (PS::PtrList::Node* n = d->GetParticles().First(); n; n = n->next, ++i) {
                auto* p = static_cast<PS::CParticleDynamic*>(n->value);
                p->Position = records[i].position;
                p->Velocity = records[i].velocity;
                p->Acceleration = records[i].acceleration;
                p->Life = records[i].life;
            }
    };
    float clock = 0;
    for (int step = 0; step < 30; ++step) {
        const std::vector<Record> before = read();
        for (auto* d : e.list)
            d->Update(kStep, false, true);
        const std::vector<Record> updated = read();
        write(before);
        clock += kStep;
        PlainStep(e, clock);
        if (read() != updated)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ParticleSystem_Init();
    if (!FloorMatchesUpdate())
        std::printf("warning: the plain floor's particles differ from the update's\n");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Fastest("BM_EmittersVectorChaosSpeedDamp");
    const double without = reporter.Fastest("BM_EmittersWithoutMotions");
    const double floor = reporter.Fastest("BM_PlainMotionsFloor");
    if (with > 0 && without > 0 && floor > 0)
        std::printf("Vector, Chaos and SpeedDamp motions / no motions: %.3f (at most 2.5; floor %.3f, the motions' "
                    "work written plainly over the records)\n",
                    with / without, floor / without);
    const double withMedian = reporter.Median("BM_EmittersVectorChaosSpeedDamp");
    const double floorMedian = reporter.Median("BM_PlainMotionsFloor");
    if (withMedian > 0 && floorMedian > 0)
        std::printf("the motions' update / their plain floor: %.3f in the medians of the runs (at most 1.5)\n",
                    withMedian / floorMedian);
    ParticleSystem_CleanUp();
    benchmark::Shutdown();
    return 0;
}
