// Twenty rays rebuilt and emitted every frame, against the same subdivision
// written as a plain recursive loop over a local array that emits straight
// into the same emitters. Target: at most 1.3x.
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectRay.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/Spline.h"
#include "Global/Math/Random.h"

#include "DataCopy.h"
#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

Effects::CEffectPool g_pool;
std::vector<Effects::CEffectRay*> g_rays;
// One entry per ray. It owns both handles until the end of main; from and to repeat the end points
// the ray got as text.
struct Plain {
    CParticleEmitterHandle* emitter;
    CParticleHandle* seed;
    V3D from, to;
};
std::vector<Plain> g_plain;

// Range of the sideways offset at scale 1. The same 10 and 40 close the Begin text in Setup, so
// change them together.
constexpr float kLow = 10, kHigh = 40;

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

// Fills the points strictly between p[i] and p[k], which must already be set. Spans shrink from 81
// to 27, 9 and 3, and a span of 1 ends the recursion.
void Split(V3D* p, int i, int k, float scale) {
    if (k - i < 3)
        return;
    const int s = (k - i) / 3, a = i + s, b = i + 2 * s;
    const V3D d = p[k] - p[i];
    const float length = d.Length();
    const V3D u = d.Normalized();
    p[a] = p[i] + u * (length * 0.3333f);
    p[b] = p[i] + u * (length * 0.6666f);
    for (int q : {a, b}) {
        // The double cross product gives a direction at right angles to d, so the point moves
        // sideways off the straight line.
        const V3D n = Cross(Cross(d, PickRandomDirection()), d).Normalized();
        // The mask keeps the draw in 0 to 32767, so the offset is 10 to 40 at scale 1 and about
        // 3.3 to 13.3 one level down.
        p[q] = p[q] + n * ((kLow + float(Rand() & 0x7FFF) / 32767.0f * (kHigh - kLow)) * scale);
    }
    // Both inner points must be final by now, because these calls take them as fixed ends.
    Split(p, i, a, scale / 3);
    Split(p, a, b, scale / 3);
    Split(p, b, k, scale / 3);
}

void Setup() {
    // It runs on a copy: the engine writes its caches beside what it reads.
    const std::string data = CopySampleData(SampleDataFolder(BENCH_DATA_DIR));
    if (!data.empty() && chdir(data.c_str()) != 0)
        std::perror(data.c_str());
    MountGamePacks("", "");
    ParticleSystem_Init();
    g_pool.InitText = "FX/Crypt/Ray.ps.xml";
    for (int i = 0; i < 20; ++i) {
        auto* r = new Effects::CEffectRay;
        r->Pool = &g_pool;
        r->Init();
        r->Begin("0,0,0,10,40");
        char text[96];
        std::snprintf(text, sizeof(text), "IniPos (0,%d,500)", i * 20);
        r->SetParam(text);
        std::snprintf(text, sizeof(text), "EndPos (900,%d,700)", i * 20 + 100);
        r->SetParam(text);
        r->UpdateFrame(0.02f);
        g_rays.push_back(r);
        // A second handle on the emitter the ray itself uses, so both benchmarks fill the same
        // one.
        CParticleEmitterHandle* e = new CParticleEmitterHandle(r->GetEmitter()->Get());
        // For i = 3 this is (0, 60, 500) to (900, 160, 700), as in the two texts above.
        g_plain.push_back({e, e->GetSeedParticle(), V3D(0, float(i * 20), 500), V3D(900, float(i * 20 + 100), 700)});
    }
}

void BM_RayFrames(benchmark::State& state) {
    for (auto _ : state)
        for (Effects::CEffectRay* r : g_rays)
            benchmark::DoNotOptimize(r->UpdateFrame(0.02f));
}

void BM_PlainSubdivision(benchmark::State& state) {
    // 81 is 3 to the fourth, so four levels of Split fill each slot between the ends exactly once.
    V3D points[82];
    for (auto _ : state)
        for (Plain& p : g_plain) {
            points[0] = p.from;
            points[81] = p.to;
            Split(points, 0, 81, 1);
            p.emitter->Reset();
            for (const V3D& q : points) {
                p.seed->SetPosition(q);
                p.emitter->Emit(0);
            }
        }
}

} // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::RegisterBenchmark("BM_RayFrames", BM_RayFrames);
    benchmark::RegisterBenchmark("BM_PlainSubdivision", BM_PlainSubdivision);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rays = reporter.Fastest("BM_RayFrames"), plain = reporter.Fastest("BM_PlainSubdivision");
    if (rays > 0 && plain > 0)
        std::printf("20 ray frames / the plain subdivision emitted directly: %.3f (at most 1.3)\n", rays / plain);
    // The handles go before the rays whose emitters they wrap.
    for (Plain& p : g_plain) {
        delete p.seed;
        delete p.emitter;
    }
    for (Effects::CEffectRay* r : g_rays)
        delete r;
    benchmark::Shutdown();
    return 0;
}
