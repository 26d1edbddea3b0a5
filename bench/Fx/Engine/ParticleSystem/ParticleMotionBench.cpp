// 100,000 live dynamic particles moved by a Vector, a Chaos (turning every
// quarter second of life) and a SpeedDamp motion against the same emitters
// without motions (gravity only): at most 2.5x. The floor: the same records
// walked through their lists with the three motions' own per-particle work
// called directly, without the emitter's update around it.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Math/Vector.h"
#include "RatioReporter.h"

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

void BM_RecordsMotionsFloor(benchmark::State& state) {
    Emitters e(true);
    for (auto _ : state) {
        for (auto* d : e.list) {
            auto* v = static_cast<PS::CParticleMotionVector*>(d->GetMotion(0));
            auto* c = static_cast<PS::CParticleMotionChaos*>(d->GetMotion(1));
            auto* s = static_cast<PS::CParticleMotionSpeedDamp*>(d->GetMotion(2));
            c->Step(kStep, d);
            s->Step(kStep, d);
            for (PS::PtrList::Node* n = d->GetParticles().First(); n; n = n->next) {
                auto* p = static_cast<PS::CParticleDynamic*>(n->value);
                p->Life += kStep;
                v->PS::CParticleMotionVector::ApplyToParticle(kStep, p);
                c->PS::CParticleMotionChaos::ApplyToParticle(kStep, p);
                s->PS::CParticleMotionSpeedDamp::ApplyToParticle(kStep, p);
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecordsMotionsFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ParticleSystem_Init();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Fastest("BM_EmittersVectorChaosSpeedDamp");
    const double without = reporter.Fastest("BM_EmittersWithoutMotions");
    const double floor = reporter.Fastest("BM_RecordsMotionsFloor");
    if (with > 0 && without > 0 && floor > 0)
        std::printf("Vector, Chaos and SpeedDamp motions / no motions: %.3f (at most 2.5; floor %.3f, the motions' "
                    "own work over the records)\n",
                    with / without, floor / without);
    ParticleSystem_CleanUp();
    benchmark::Shutdown();
    return 0;
}
