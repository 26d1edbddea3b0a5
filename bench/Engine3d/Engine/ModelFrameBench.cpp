// The per-frame model steps (visible list, sort, visibility, pass tests and
// preparation) for 300 shown copies of a sample prop whose poses do not
// change, against the same frame with "R_InvalidateTransform" 1 (every pose
// recomputed), side by side in one run. Target: at most 0.3x. The prop is
// the placeholder box: a model with lights (the chest carries one) prepares
// its pose every frame, since its lights need their node matrices.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "FileSys/FilePak/PackArchive.h"

#include "../../DataCopy.h"
#include "../../QuickRun.h"
#include "../../RatioReporter.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* kProp = "Models/Unknown/Unknown.M3D";
std::vector<CModelo*> g_models;

// The numbering and bounds that the scene's post-load passes give it.
void FinishScene(CEscena* scene) {
    int i = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (CNodo3D* n = scene->first; n; n = n->next)
            if (((n->flags & NODO_UNUSED) != 0) == (pass == 1))
                n->nodeIndex = i++;
    scene->BuildDeviceMeshes(0x12);
    scene->ComputeBounds();
}

bool Setup() {
    CEscena* scene = LoadScene(kProp, MODEL_LOAD_SHARE, nullptr, nullptr);
    if (!scene)
        return false;
    FinishScene(scene);
    for (int i = 0; i < 300; ++i) {
        CModelo* m = CreateModel(kProp, MODEL_LOAD_SHARE, nullptr);
        m->position = V3D(float(i % 20) * 150.0f - 1500.0f, 0.0f, 600.0f + float(i / 20) * 150.0f);
        AddToModelList(m, MODEL_LOAD_SHARE);
        CModelo::SetVisible(m, true);
        g_models.push_back(m);
    }
    M4D view, projection;
    projection.SetPerspective(1.5707964f, 1.0f, 1.0f, 10000.0f);
    SetCameraMatrices(view, projection);
    return true;
}

void Frame() {
    ++RenderFrameCounter();
    BuildVisibleModelList();
    SortVisibleModels();
    UpdateModelVisibility();
    PublishModelMasks();
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    benchmark::DoNotOptimize(TestModelPasses());
    SetCurrentRenderPass(RENDERPASS_SHADOWS);
    benchmark::DoNotOptimize(TestModelPasses());
}

void Run(benchmark::State& state, int invalidate) {
    R_InvalidateTransformValue() = invalidate;
    Frame(); // the first capture always prepares
    for (auto _ : state)
        Frame();
    R_InvalidateTransformValue() = 0;
}

void BM_UnchangedPoses(benchmark::State& state) {
    Run(state, 0);
}
void BM_InvalidatedPoses(benchmark::State& state) {
    Run(state, 1);
}
BENCHMARK(BM_UnchangedPoses)->Repetitions(QuickCount(3));
BENCHMARK(BM_InvalidatedPoses)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    std::string data = CopySampleData(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data"));
    if (data.empty() || chdir(data.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    if (!Setup())
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double same = reporter.Fastest("BM_UnchangedPoses"), all = reporter.Fastest("BM_InvalidatedPoses");
    if (same > 0 && all > 0)
        std::printf("model frame, 300 copies: unchanged %.3f ms, invalidated %.3f ms; unchanged / invalidated "
                    "%.2f (target <= 0.3) %s\n",
                    same * 1e3, all * 1e3, same / all, same <= 0.3 * all ? "ok" : "MISSED");
    for (CModelo*& m : g_models) {
        CModelo::SetVisible(m, false);
        ReleaseModel(&m, false);
    }
    ReleaseAllModels(true);
    return 0;
}
