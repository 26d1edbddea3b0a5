// Building the node matrices of 100 instances of a model with 20 spring
// nodes (a root and four strands of five, as hair hangs), with the node
// effects applied against the same build with "R_SkipNodeFX" 1. Target: at
// most 1.5x.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Fx/Engine/NodeFX/NodeFXKinds.h"
#include "Global/Gvar/Gvar.h"

#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<CModelo*> g_models;
CEscena* g_scene = nullptr;

void Setup() {
    InstallNodeFXFactory();
    g_scene = new CEscena();
    g_scene->SetName("Strands.M3D");
    CNodo3D* root = new CNodo3D();
    root->SetName("DC_Root");
    g_scene->AddNode(root);
    for (int strand = 0; strand < 4; ++strand) {
        CNodo3D* parent = root;
        for (int k = 0; k < 5; ++k) {
            CNodo3D* n = new CNodo3D();
            n->SetNameF("Strand%d_%d", strand, k);
            g_scene->AddNode(n);
            n->SetParent(parent);
            n->position = parent == root ? V3D(float(strand) * 10.0f - 15.0f, 100, 0) : V3D(0, -12, 0);
            n->flags |= NODO_EFFECT;
            n->nodeEffect = CreateNodeFX("Hair", n);
            parent = n;
        }
    }
    int i = 0;
    for (CNodo3D* n = g_scene->first; n; n = n->next)
        n->nodeIndex = i++;
    for (int m = 0; m < 100; ++m) {
        CModelo* model = new CModelo();
        model->name = "Strands.M3D";
        model->SetScene(g_scene);
        model->BuildNodeTable();
        model->position = V3D(float(m % 10) * 100.0f, 0, float(m / 10) * 100.0f);
        g_models.push_back(model);
    }
}

// One frame: the clocks move on and every instance builds its node matrices.
void Frame() {
    ++RenderFrameCounter();
    RenderClock().gameTimeMs += 16;
    for (CModelo* m : g_models) {
        CModelPose pose;
        m->CapturePose(&pose);
        g_scene->UpdateTransforms(&pose);
    }
}

void Run(benchmark::State& state, int skip) {
    static_cast<cIGvar*>(FindGvar("R_SkipNodeFX"))->SetValue(skip);
    Frame();
    for (auto _ : state)
        Frame();
    static_cast<cIGvar*>(FindGvar("R_SkipNodeFX"))->SetValue(0);
}

void BM_WithSprings(benchmark::State& state) {
    Run(state, 0);
}
BENCHMARK(BM_WithSprings);

void BM_Skipped(benchmark::State& state) {
    Run(state, 1);
}
BENCHMARK(BM_Skipped);

} // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Fastest("BM_WithSprings"), without = reporter.Fastest("BM_Skipped");
    if (with > 0 && without > 0)
        std::printf("node effects / R_SkipNodeFX 1: %.3f (at most 1.5)\n", with / without);
    for (CModelo* m : g_models)
        delete m;
    benchmark::Shutdown();
    return 0;
}
