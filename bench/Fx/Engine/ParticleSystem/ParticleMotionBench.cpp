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

void BM_EmittersWithoutMotions(benchmark::State& state) {
    Emitters e(false);
    for (auto _ : state)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}
BENCHMARK(BM_EmittersWithoutMotions)->Unit(benchmark::kMicrosecond);

void BM_EmittersVectorChaosSpeedDamp(benchmark::State& state) {
    Emitters e(true);
    for (auto _ : state)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}
BENCHMARK(BM_EmittersVectorChaosSpeedDamp)->Unit(benchmark::kMicrosecond);

// The three motions' per-particle work written plainly over the same
// records, walked with the update's look-ahead: the life's step and test,
// the vector's push, the chaos's turn test and, on a turn, the same seeded
// draw of three angles (the minimal-standard generator's numbers, its
// product reduced by the modulus's form, seeded with four steps; a table
// sine and cosine) turning (1, 1, 1) into the acceleration, and the speed
// damp's step (gravity and acceleration in, the speed held under the damp
// curve, the position moved).
void BM_PlainMotionsFloor(benchmark::State& state) {
    Emitters e(true);
    constexpr int kTable = 1440, kAhead = 12;
    static float sine[kTable], cosine[kTable];
    for (int i = 0; i < kTable; ++i) {
        sine[i] = std::sin(float(i) * 6.2831855f / kTable);
        cosine[i] = std::cos(float(i) * 6.2831855f / kTable);
    }
    const float push = 0.1f * kStep, power = 0.5f, turnsPerSecond = 1 / 0.25f, gy = -9.8f;
    const float most = 20, least = 5, rampRate = 1 / 100.0f;
    float clock = 0;
    for (auto _ : state) {
        clock += kStep;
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
                p->Position.x += push;
                if (int32_t(life * turnsPerSecond) != int32_t((life - kStep) * turnsPerSecond)) {
                    const uint32_t seed = (p->GetIdentity() % 4095u) * (uint32_t(int64_t(life + clock)) + 1u);
                    uint64_t x = seed % 2147483647u;
                    const auto step = [&x] {
                        x *= 48271u;
                        x = (x & 2147483647u) + (x >> 31);
                        x = x >= 2147483647u ? x - 2147483647u : x;
                    };
                    for (int i = 0; i < 4; ++i)
                        step();
                    int a[3];
                    for (int& angle : a) {
                        step();
                        angle = int(float(double(x) / 2147483648.0) * float(kTable));
                        angle = angle >= kTable ? angle - kTable : angle;
                    }
                    const float x1 = cosine[a[2]] - sine[a[2]], y1 = cosine[a[2]] + sine[a[2]];
                    const float y2 = y1 * cosine[a[0]] - sine[a[0]], z1 = cosine[a[0]] + y1 * sine[a[0]];
                    p->Acceleration = V3D(power * (x1 * cosine[a[1]] + z1 * sine[a[1]]), power * y2,
                                          power * (z1 * cosine[a[1]] - x1 * sine[a[1]]));
                }
                const float t = life * rampRate;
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
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMotionsFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ParticleSystem_Init();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Fastest("BM_EmittersVectorChaosSpeedDamp");
    const double without = reporter.Fastest("BM_EmittersWithoutMotions");
    const double floor = reporter.Fastest("BM_PlainMotionsFloor");
    if (with > 0 && without > 0 && floor > 0)
        std::printf("Vector, Chaos and SpeedDamp motions / no motions: %.3f (at most 2.5; floor %.3f, the motions' "
                    "work written plainly over the records)\n",
                    with / without, floor / without);
    ParticleSystem_CleanUp();
    benchmark::Shutdown();
    return 0;
}
