// Rebuilding the lines of 50 live tracers for one frame, against emitting the
// same particles directly from the same seeds (the points precomputed).
// Target: at most 1.3x.
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectTracer.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"

#include "DataCopy.h"
#include "RatioReporter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One emitter's particles from a finished frame, with points and colours in parallel, one entry of
// each per particle. Copying a Recorded duplicates only the two raw pointers, not the handles, so
// main deletes them once, through g_direct.
struct Recorded {
    CParticleEmitterHandle* emitter;
    CParticleHandle* seed;
    std::vector<V3D> points;
    std::vector<uint32_t> colours;
};

Effects::CEffectPool g_pool;
std::vector<Effects::CEffectBulletTracer*> g_tracers;
std::vector<Recorded> g_direct;

// Written into FrameTime before each UpdateFrame, in Setup and in the timed loop, so the timed
// frames start from the same value as the recorded one.
constexpr float kAge = 0.45f;

void Setup() {
    // It runs on a copy: the engine writes its caches beside what it reads.
    const std::string data = CopySampleData(SampleDataFolder(BENCH_DATA_DIR));
    if (!data.empty() && chdir(data.c_str()) != 0)
        std::perror(data.c_str());
    MountGamePacks("", "");
    ParticleSystem_Init();
    g_pool.InitText = "FX/Crypt/Tracer.ps.xml";
    for (int i = 0; i < 50; ++i) {
        auto* t = new Effects::CEffectBulletTracer;
        t->Pool = &g_pool;
        t->Init();
        char shot[160];
        std::snprintf(shot, sizeof(shot), i % 2 ? "(0,%d,0),(2000,%d,300),3000,400" : "I(0,%d,0),(1000,%d,600),(2000,0,0),3000,400",
                      i * 10, i * 10 + 200);
        t->Begin(shot);
        g_tracers.push_back(t);
        t->FrameTime = kAge;
        t->UpdateFrame(0.01f);
        // The same points, kept per emitter for the direct emission.
        for (CParticleEmitterHandle* h : {t->GetGlow(), t->GetStreak()}) {
            // A null glow or streak is skipped, so a tracer adds at most two records.
            std::unique_ptr<CParticleEmitterHandle> copy(h ? new CParticleEmitterHandle(h->Get()) : nullptr);
            if (!copy)
                continue;
            // The release hands the new handle to the record, which must keep it beyond this loop.
            Recorded r{copy.release(), nullptr, {}, {}};
            r.seed = r.emitter->GetSeedParticle();
            for (int p = 0; p < r.emitter->GetParticleCount(); ++p) {
                // This handle is freed at the end of each step, so the position and colour are
                // copied into the record's own vectors. They then stay usable after
                // BM_DirectEmission resets the emitter.
                std::unique_ptr<CParticleHandle> q(r.emitter->GetParticle(p));
                r.points.push_back(q->Get()->GetPosition());
                r.colours.push_back(q->GetColor());
            }
            g_direct.push_back(r);
        }
    }
}

void BM_TracerFrames(benchmark::State& state) {
    for (auto _ : state)
        for (Effects::CEffectBulletTracer* t : g_tracers) {
            t->FrameTime = kAge;
            benchmark::DoNotOptimize(t->UpdateFrame(0.01f));
        }
}

void BM_DirectEmission(benchmark::State& state) {
    for (auto _ : state)
        for (Recorded& r : g_direct) {
            // Reset comes first because the emitter is shared with the tracer and filled again on
            // each pass.
            r.emitter->Reset();
            for (size_t i = 0; i < r.points.size(); ++i) {
                r.seed->SetPosition(r.points[i]);
                r.seed->SetColor(r.colours[i]);
                r.emitter->Emit(0);
            }
        }
}

} // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::RegisterBenchmark("BM_TracerFrames", BM_TracerFrames);
    benchmark::RegisterBenchmark("BM_DirectEmission", BM_DirectEmission);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tracers = reporter.Fastest("BM_TracerFrames"), direct = reporter.Fastest("BM_DirectEmission");
    // Requiring both times to be positive also keeps a zero out of the divisor.
    if (tracers > 0 && direct > 0)
        std::printf("50 tracer frames / the same particles emitted directly: %.3f (at most 1.3)\n", tracers / direct);
    for (Recorded& r : g_direct) {
        delete r.seed;
        delete r.emitter;
    }
    for (Effects::CEffectBulletTracer* t : g_tracers)
        delete t;
    benchmark::Shutdown();
    return 0;
}
