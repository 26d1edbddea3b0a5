// 1,000 thick four-point glass shards built by the glass renderer (face and
// rim slabs, 20 vertices and 30 indices a shard, written into the particle
// buffer) beside a plain loop writing the same vertices and indices into the
// same mapped buffer from corners, normals and offsets worked out beforehand,
// each drawn once, offscreen at 1280 x 720 (EGL surfaceless; Mesa's software
// rasteriser where no GPU is there). Each frame ends when the device has
// finished; each side takes the fastest of five repetitions (target: the
// renderer at most 2x the plain loop). Without an OpenGL context nothing is
// timed.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPointList.h"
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

constexpr int kShards = 1000;
constexpr float kThickness = 0.05f;

PS::PtrList g_list;
std::vector<PS::CParticle*> g_made;
PS::CParticleRenderGlass* g_glass = nullptr;

// What the plain loop starts from: each shard's world corners, the face's
// offset and normal toward the camera, and the rims' normals.
struct PlainShard {
    V3D corner[4];
    V3D offset, faceNormal, half;
    V3D rimNormal[4];
};
std::vector<PlainShard> g_plain;

void Quiet(DebugChannel, const char*, void*) {}

void GlassFrame() {
    BeginFrame();
    if (g_glass->Begin(nullptr)) {
        g_glass->Render(0, g_list, nullptr);
        g_glass->End();
    }
    EndFrame();
}

void Put(PS::GlassVertex* out, const V3D& p, const V3D& n, uint32_t colour) {
    *out = PS::GlassVertex{p.x, p.y, p.z, n.x, n.y, n.z, colour, 0, 0, {0, 0, 0}};
}

// The same slabs, written by a plain loop into the reserved run.
void PlainFrame() {
    BeginFrame();
    if (g_glass->Begin(nullptr)) {
        void* vp = nullptr;
        uint16_t* ip = nullptr;
        if (ParticleRender_Reserve(PS::kGlassVertexFVF, sizeof(PS::GlassVertex), 20 * kShards, &vp, 30 * kShards,
                                   &ip)) {
            PS::GlassVertex* v = static_cast<PS::GlassVertex*>(vp);
            const uint32_t face = 0xFF000000u | PS::kGlassFaceTag, rim = 0xFF000000u | PS::kGlassRimTag;
            for (int s = 0; s < kShards; ++s) {
                const PlainShard& shard = g_plain[size_t(s)];
                PS::GlassVertex* out = v + 20 * s;
                const uint16_t b = uint16_t(20 * s);
                for (int i = 0; i < 4; ++i) {
                    const V3D& q = shard.corner[i];
                    const V3D& p = shard.corner[(i + 1) % 4];
                    Put(out + 5 * i + 4, q + shard.offset, shard.faceNormal, face);
                    Put(out + 5 * i + 0, q - shard.half, shard.rimNormal[i], rim);
                    Put(out + 5 * i + 1, q + shard.half, shard.rimNormal[i], rim);
                    Put(out + 5 * i + 2, p - shard.half, shard.rimNormal[i], rim);
                    Put(out + 5 * i + 3, p + shard.half, shard.rimNormal[i], rim);
                    const uint16_t k = uint16_t(b + 5 * i);
                    const uint16_t tri[6] = {k, uint16_t(k + 1), uint16_t(k + 3), uint16_t(k + 3), uint16_t(k + 2), k};
                    for (int j = 0; j < 6; ++j)
                        *ip++ = tri[j];
                }
                const uint16_t faces[6] = {uint16_t(b + 4), uint16_t(b + 9), uint16_t(b + 14),
                                           uint16_t(b + 4), uint16_t(b + 14), uint16_t(b + 19)};
                for (int j = 0; j < 6; ++j)
                    *ip++ = faces[j];
            }
            ParticleRender_DrawTriangles();
            ParticleRender_Commit();
        }
        g_glass->End();
    }
    EndFrame();
}

void BM_GlassRenderer(benchmark::State& state) {
    for (auto _ : state)
        GlassFrame();
    state.SetItemsProcessed(state.iterations() * kShards);
}
BENCHMARK(BM_GlassRenderer)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

void BM_PlainShardLoop(benchmark::State& state) {
    for (auto _ : state)
        PlainFrame();
    state.SetItemsProcessed(state.iterations() * kShards);
}
BENCHMARK(BM_PlainShardLoop)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

// A shard of four corners around (x, y, 0), tilted so its rims show, and
// the plain loop's copy of what the renderer works out from it.
bool AddShard(float x, float y, int i) {
    auto* g = static_cast<PS::CParticleGlass*>(PS::CreateHeapParticle(PS::PARTICLE_GLASS));
    if (!g)
        return false;
    g_made.push_back(g);
    const float tilt = 0.1f * float(i % 7);
    const float corners[4][2] = {{-0.15f, -0.15f}, {0.15f, -0.15f}, {0.15f, 0.15f}, {-0.15f, 0.15f}};
    for (const auto& c : corners) {
        PS::CParticlePointList_Point* p = g->NewPoint();
        if (!p)
            return false;
        p->Position = V3D(x + c[0], y + c[1], c[0] * tilt);
    }
    g->SetUpFromPoints();
    g_list.Append(g);

    PlainShard shard;
    int k = 0;
    for (PS::PtrList::Node* n = g->GetPoints().First(); n && k < 4; n = n->next, ++k)
        TransformCoordProjective(&shard.corner[k], static_cast<PS::CParticlePointList_Point*>(n->value)->Position,
                                 g->Matrix);
    V3D normal;
    V3DCross(&normal, shard.corner[1] - shard.corner[0], shard.corner[2] - shard.corner[1]);
    normal = V3DNormalizedInline(normal);
    const M4D& view = ParticleRender_Camera().view;
    const V3D forward(view.m[2], view.m[6], view.m[10]);
    const float side = V3DDot(normal, forward) > 0 ? -1.0f : 1.0f;
    shard.half = 0.5f * kThickness * normal;
    shard.offset = side * shard.half;
    shard.faceNormal = side * normal;
    for (int r = 0; r < 4; ++r) {
        const V3D& q = shard.corner[r];
        const V3D& p = shard.corner[(r + 1) % 4];
        V3D rn;
        V3DCross(&rn, (p - shard.half) - q, (p + shard.half) - q);
        shard.rimNormal[r] = V3DNormalizedInline(rn);
    }
    g_plain.push_back(shard);
    return true;
}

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
    GetParticleVars().ps_cb = 0;
    if (!ParticleSystem_Init() || !ParticleSystem_InitRender())
        return 1;

    g_glass = new PS::CParticleRenderGlass;
    g_glass->SetPass(PSI::PARTICLE_PASS_MODELS);
    g_glass->SetShaderType(PS::PARTICLE_SHADER_GLASS);
    g_glass->Thickness = kThickness;
    g_glass->SetColor(0x99CCE5FFu);
    // The renderer's camera is the frame's: read it once before the plain copies are made.
    BeginFrame();
    const bool fits = ParticleRender_ItemsThatFit(20 * kShards, int(sizeof(PS::GlassVertex)), 30 * kShards) >= 1;
    EndFrame();
    if (!fits) {
        std::printf("the shards do not fit one run of the particle buffer\n");
        return 1;
    }
    for (int i = 0; i < kShards; ++i)
        if (!AddShard(float(i % 40) * 0.4f - 8.0f, float(i / 40) * 0.4f - 5.0f, i))
            return 1;

    // The driver builds its state variants on first use: once, outside the timing.
    GlassFrame();
    PlainFrame();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double glass = reporter.Fastest("BM_GlassRenderer");
    const double plain = reporter.Fastest("BM_PlainShardLoop");
    if (glass > 0 && plain > 0) {
        const double ratio = glass / plain;
        std::printf("1000 thick four-point shards: the glass renderer takes %.2f x the plain vertex loop "
                    "(target <= 2) %s\n",
                    ratio, ratio <= 2 ? "ok" : "MISSED");
    }
    g_list.Clear();
    for (PS::CParticle* p : g_made)
        PS::DeleteHeapParticle(p);
    delete g_glass;
    ParticleSystem_CleanUpRender();
    ParticleSystem_CleanUp();
    ReleaseOffscreenDevice();
    SetDebugSink(nullptr, nullptr);
    benchmark::Shutdown();
    if (chdir(old.c_str()) != 0)
        return 1;
    return 0;
}
