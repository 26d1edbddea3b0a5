// 300 particles with full 32-point trails drawn through the point-trail
// renderer beside a plain loop that writes the same camera-facing ribbons
// straight into the mapped particle buffer and draws them once, offscreen at
// 1280 x 720 (EGL surfaceless; Mesa's software rasteriser where no GPU is
// there). Each frame ends when the device has finished; each side takes the
// fastest of five repetitions (target: the renderer at most 1.5x the plain
// loop). Without an OpenGL context nothing is timed.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderStrip.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/VectorInline.h"
#include "Main/Debug/DebugOutput.h"
#include "OffscreenDevice.h"
#include "ParticleBufferFrame.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kParticles = 300;
// Taken from the trail type's own limit, so main fills every trail completely. The printed result
// spells out 300 and 32 as text and does not follow these constants.
constexpr int kPoints = PS::CParticleDynamic_TrailInfo::kMaxPoints;

// The list is what both sides walk when drawing, while g_made holds the same pointers so that main
// can delete the particles at the end.
PS::PtrList g_list;
std::vector<PS::CParticle*> g_made;
PS::CParticleRenderPointTrail* g_trail = nullptr;

void Quiet(DebugChannel, const char*, void*) {}

void TrailFrame() {
    BeginFrame();
    // End is called only after a successful Begin, whereas EndFrame runs either way to close the
    // frame that BeginFrame opened.
    if (g_trail->Begin(nullptr)) {
        g_trail->Render(0, g_list, nullptr);
        g_trail->End();
    }
    EndFrame();
}

// The same ribbons, written by a plain loop into the reserved run.
void PlainFrame() {
    BeginFrame();
    // The plain loop borrows the renderer's Begin and End, so both sides draw with the same
    // material and shader, and the comparison comes down to how the ribbons are built.
    if (g_trail->Begin(nullptr)) {
        // Each particle has as many segments as trail points, because the first segment runs from
        // the particle itself to point 0. That makes 300 x 32 = 9,600 segments, 38,400 vertices
        // and 57,600 indices in one reservation.
        const int segments = kParticles * kPoints;
        void* vp = nullptr;
        uint16_t* ip = nullptr;
        if (ParticleRender_Reserve(kParticleVertexFVF, 24, uint32_t(4 * segments), &vp, uint32_t(6 * segments), &ip)) {
            ParticleVertex* v = static_cast<ParticleVertex*>(vp);
            const V3D eye = ParticleRender_Camera().position;
            // The quad number keeps counting across particles, since all ribbons share one
            // reservation and the indices count from its start.
            int q = 0;
            for (PS::PtrList::Node* n = g_list.First(); n; n = n->next) {
                const auto* p = static_cast<const PS::CParticleDynamic*>(n->value);
                const float rgb[3] = {p->Color.x, p->Color.y, p->Color.z};
                const uint32_t colour = PackParticleColor(rgb, p->Color.w);
                V3D a = p->Position, left, right;
                for (int i = 0; i < kPoints; ++i, ++q) {
                    const V3D b = p->TrailInfo->points[i];
                    V3D side;
                    // The cross product of the two lines of sight is perpendicular to both, so
                    // widening the segment along it turns the ribbon's flat side to the camera.
                    V3DCross(&side, a - eye, b - eye);
                    side = V3DNormalizedInline(side);
                    // Half the width at the far end of the segment. With Size 0.1 it falls from
                    // 0.05 at i = 0 to 0.005 at i = 31, which matches the HeadScale of 1 and
                    // TailScale of 0.1 that main gives the renderer.
                    const float h = p->Size * (1.0f - 0.9f * float(i) / float(kPoints - 1)) * 0.5f;
                    // Only the first segment needs a starting edge of its own. Later ones reuse
                    // the left and right that the previous segment ended with, so the ribbon has
                    // no gaps at the joints.
                    if (i == 0) {
                        left = a - h * side;
                        right = a + h * side;
                    }
                    v[4 * q] = ParticleVertex(left, colour, 0, 0);
                    v[4 * q + 1] = ParticleVertex(right, colour, 1, 0);
                    // The near edge is already stored in v, so left and right can now take the far
                    // edge, which also becomes the near edge of the next segment.
                    left = b - h * side;
                    right = b + h * side;
                    v[4 * q + 2] = ParticleVertex(left, colour, 0, 1);
                    v[4 * q + 3] = ParticleVertex(right, colour, 1, 1);
                    static const uint16_t kQuad[6] = {0, 1, 3, 3, 2, 0};
                    // Quad 2 gets the indices 8, 9, 11, 11, 10, 8. The highest index in the run is
                    // 38,399, which fits in 16 bits. With 32 points per trail the limit is 512
                    // particles, and beyond that the cast would wrap.
                    for (int k = 0; k < 6; ++k)
                        ip[6 * q + k] = uint16_t(4 * q + kQuad[k]);
                    a = b;
                }
            }
            ParticleRender_DrawTriangles();
            ParticleRender_Commit();
        }
        g_trail->End();
    }
    EndFrame();
}

void BM_PointTrailRenderer(benchmark::State& state) {
    for (auto _ : state)
        TrailFrame();
    // Items are ribbon segments, 9,600 per frame, on both sides.
    state.SetItemsProcessed(state.iterations() * kParticles * kPoints);
}
BENCHMARK(BM_PointTrailRenderer)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

void BM_PlainRibbonLoop(benchmark::State& state) {
    for (auto _ : state)
        PlainFrame();
    state.SetItemsProcessed(state.iterations() * kParticles * kPoints);
}
BENCHMARK(BM_PlainRibbonLoop)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

} // namespace

int main(int argc, char** argv) {
    const std::string data = SampleDataFolder(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/"));
    std::string old;
    if (!EnterScratchWithShaders(data, &old))
        return 1;
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex();
    LoadPackFile("NoData", nullptr);
    if (!MakeOffscreenDevice()) {
        std::printf("no OpenGL context: nothing timed\n");
        return 0;
    }
    RenderCore_RestoreDeviceObjects();
    SetBackedOffCamera();
    GetParticleVars().ps_checkvisibility = 0;
    // Both frames drive the renderer directly through Begin and End, and no particle system is
    // registered in this program.
    GetParticleVars().ps_cb = 0;
    if (!ParticleSystem_Init() || !ParticleSystem_InitRender())
        return 1;

    g_trail = new PS::CParticleRenderPointTrail;
    g_trail->SetPass(PSI::PARTICLE_PASS_MODELS);
    g_trail->SetShaderType(PS::PARTICLE_SHADER_DEFAULT);
    g_trail->SetMaterialProperty("BlendDest", "2");
    // These two scales are repeated as numbers in PlainFrame's width formula, so a change here has
    // to be made there as well.
    g_trail->HeadScale = 1.0f;
    g_trail->TailScale = 0.1f;
    for (int i = 0; i < kParticles; ++i) {
        auto* p = static_cast<PS::CParticleDynamic*>(PS::CreateHeapParticle(PS::PARTICLE_DYNAMIC));
        if (!p)
            return 1;
        g_made.push_back(p);
        // The heads form a grid of 20 columns and 15 rows, with x from -10 to 9 and y from -6 to
        // 5.2.
        const float x = float(i % 20) - 10.0f, y = float(i / 20) * 0.8f - 6.0f;
        p->Position = V3D(x, y, 0);
        p->Size = 0.1f;
        p->Color = V4D(1, 0.8f, 0.4f, 0.8f);
        // This has to come before the lines below, which write through TrailInfo.
        p->SetTrailInfo(true);
        p->TrailInfo->count = kPoints;
        // The points step evenly in x but fall with the square of the step, so the trail bends and
        // each segment needs its own side vector. The last point lies 0.64 to the left of the head
        // and 0.512 below it.
        for (int k = 0; k < kPoints; ++k)
            p->TrailInfo->points[k] = V3D(x - 0.02f * float(k + 1), y - 0.01f * float(k + 1) * float(k + 1) * 0.05f, 0);
        g_list.Append(p);
    }

    // The driver builds its state variants on first use: once, outside the timing.
    TrailFrame();
    PlainFrame();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double trail = reporter.Fastest("BM_PointTrailRenderer");
    const double plain = reporter.Fastest("BM_PlainRibbonLoop");
    if (trail > 0 && plain > 0) {
        const double ratio = trail / plain;
        std::printf("300 particles with 32-point trails: the point-trail renderer takes %.2f x the plain ribbon loop "
                    "(target <= 1.5) %s\n",
                    ratio, ratio <= 1.5 ? "ok" : "MISSED");
    }
    // The list is emptied before the particles are deleted, so none of its nodes is left pointing
    // at a freed particle. The renderer is deleted while the device still exists.
    g_list.Clear();
    for (PS::CParticle* p : g_made)
        PS::DeleteHeapParticle(p);
    delete g_trail;
    ParticleSystem_CleanUpRender();
    ParticleSystem_CleanUp();
    ReleaseOffscreenDevice();
    SetDebugSink(nullptr, nullptr);
    benchmark::Shutdown();
    if (chdir(old.c_str()) != 0)
        return 1;
    return 0;
}
