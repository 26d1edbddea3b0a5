// One shot through a resting 100 x 100 pane with the default numbers (crack,
// hole, splits above 3000 and the blast) against making the same pieces from
// their vertex lists through the glass handles: at most 3x. The break's own
// time is printed in milliseconds.
#include "Fx/Engine/Effects/EffectGlass.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "RatioReporter.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The shot runs along z at x = -350, y = 250 and crosses z = 0 halfway, which is the exact centre
// of the pane that Pane builds.
const V3D kStart(-350, 250, -100), kEnd(-350, 250, 100);

struct Glass {
    // Declared before the handle, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse.
    PS::CParticleEmitterGlass emitter;
    CParticleGlassEmitterHandle handle{&emitter};
    Effects::CEffectGlass effect;
    Glass() { effect.Init(); }
    // Runs before the members are destroyed, so the handle and the emitter are still usable while
    // the pieces are deleted.
    ~Glass() { Clear(); }
    void Clear() {
        while (handle.GetParticleCount() > 0)
            handle.DeleteFirstParticle();
    }
    // Emits one square piece in the plane z = 0. Each row of corners holds x, y, u, v, so the
    // texture spans the pane once. All points must be added before SetUpFromPoints. The unique_ptr
    // frees only the handle; the piece stays in the emitter.
    void Pane() {
        const float corners[4][4] = {{-400, 200, 0, 0}, {-300, 200, 1, 0}, {-300, 300, 1, 1}, {-400, 300, 0, 1}};
        std::unique_ptr<CParticleGlassHandle> piece(handle.EmitParticle());
        for (const auto& c : corners) {
            PS::CParticlePointList_Point p;
            p.Position = V3D(c[0], c[1], 0);
            p.u = c[2];
            p.v = c[3];
            piece->AddPoint(p);
        }
        piece->SetUpFromPoints();
    }
};

// The pieces one break leaves, in the world.
std::vector<std::vector<PS::CParticlePointList_Point>> BrokenPieces() {
    Glass g;
    g.Pane();
    // These arguments must match those in BM_GlassBreak, or the two benchmarks would no longer
    // deal with the same pieces.
    g.effect.TryToBreak_Proyectile(&g.handle, kStart, kEnd, 1, 10, 3000, 250, 750, 0);
    std::vector<std::vector<PS::CParticlePointList_Point>> lists;
    for (int i = 0; i < g.handle.GetParticleCount(); ++i) {
        std::unique_ptr<CParticleGlassHandle> piece(g.handle.GetParticle(i));
        std::vector<PS::CParticlePointList_Point> points;
        for (PS::PtrList::Node* n = piece->GetPoints().First(); n; n = n->next) {
            // Copied by value, because the emitter and its point lists are gone once this function
            // returns.
            PS::CParticlePointList_Point p = *static_cast<const PS::CParticlePointList_Point*>(n->value);
            // A piece keeps its points in its own space. World positions let BM_GlassMakePieces
            // add them to a new piece directly, as Pane does with its corners.
            p.Position = piece->LocalToWorld(p.Position);
            points.push_back(p);
        }
        lists.push_back(points);
    }
    return lists;
}

void BM_GlassBreak(benchmark::State& state) {
    Glass g;
    size_t pieces = 0;
    for (auto _ : state) {
        // Clearing the last break's pieces and making a new pane stay out of the time. Without
        // them the next shot would meet glass that is already broken.
        state.PauseTiming();
        g.Clear();
        g.Pane();
        state.ResumeTiming();
        g.effect.TryToBreak_Proyectile(&g.handle, kStart, kEnd, 1, 10, 3000, 250, 750, 0);
        pieces = size_t(g.handle.GetParticleCount());
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_GlassBreak)->Unit(benchmark::kMicrosecond);

void BM_GlassMakePieces(benchmark::State& state) {
    // Worked out once before the loop, so that the break itself is not part of this benchmark's
    // time.
    const auto lists = BrokenPieces();
    Glass g;
    for (auto _ : state) {
        // Only the deletion is untimed. Allocating the handles and adding the points count, as
        // they are the work being compared.
        state.PauseTiming();
        g.Clear();
        state.ResumeTiming();
        for (const auto& points : lists) {
            std::unique_ptr<CParticleGlassHandle> piece(g.handle.EmitParticle());
            for (const PS::CParticlePointList_Point& p : points)
                piece->AddPoint(p);
            piece->SetUpFromPoints();
            piece->SetLifeTime(10.5f);
            piece->SetLevel(1);
        }
    }
    state.counters["pieces"] = double(lists.size());
}
BENCHMARK(BM_GlassMakePieces)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Must precede the benchmarks, which create emitters. Their Glass objects are locals, so all
    // are destroyed before the clean-up below.
    ParticleSystem_Init();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double b = reporter.Fastest("BM_GlassBreak"), m = reporter.Fastest("BM_GlassMakePieces");
    // Fastest gives seconds, hence the factor 1.0e3 for milliseconds: 0.0004 s prints as 0.400.
    if (b > 0)
        std::printf("Glass break of a 100 x 100 pane: %.3f ms\n", b * 1.0e3);
    if (b > 0 && m > 0)
        std::printf("Glass break / making its pieces: %.3f (at most 3)\n", b / m);
    ParticleSystem_CleanUp();
    benchmark::Shutdown();
    return 0;
}
