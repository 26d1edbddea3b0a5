// Building the node matrices of 100 instances of a model with 20 spring
// nodes (a root and four strands of five, as hair hangs), with the node
// effects applied against the same build with "R_SkipNodeFX" 1. Target: at
// most 1.5x. The floor adds to the skipped build the springs' own arithmetic
// done plainly over one packed array: a step each 50 ms, and every frame the
// blend of the last two steps, the distance clamp to the parent and the turn
// towards the swung place (three normalisations, the half turn, a 3 x 3
// product), which no layout of the nodes takes away.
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

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Owned here: Setup fills it and main deletes the models after the runs.
std::vector<CModelo*> g_models;
// One scene serves all the instances, so Frame poses it again for each model in turn.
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
            // The strands' tops stand at x = -15, -5, 5 and 15, 100 up; each further node hangs 12
            // below its parent.
            n->position = parent == root ? V3D(float(strand) * 10.0f - 15.0f, 100, 0) : V3D(0, -12, 0);
            n->flags |= NODO_EFFECT;
            n->nodeEffect = CreateNodeFX("Hair", n);
            parent = n;
        }
    }
    // Indices follow the scene's list order from 0 and are set before any model builds its node
    // table.
    int i = 0;
    for (CNodo3D* n = g_scene->first; n; n = n->next)
        n->nodeIndex = i++;
    for (int m = 0; m < 100; ++m) {
        CModelo* model = new CModelo();
        model->name = "Strands.M3D";
        model->SetScene(g_scene);
        model->BuildNodeTable();
        // A 10 x 10 grid, 100 apart: m = 37 stands at (700, 0, 300).
        model->position = V3D(float(m % 10) * 100.0f, 0, float(m / 10) * 100.0f);
        g_models.push_back(model);
    }
}

// One frame: the clocks move on and every instance builds its node matrices.
void Frame() {
    ++RenderFrameCounter();
    // The plain loop's clock moves by the same 16 ms, so its springs step about as often, roughly
    // one frame in three.
    RenderClock().gameTimeMs += 16;
    for (CModelo* m : g_models) {
        CModelPose pose;
        m->CapturePose(&pose);
        g_scene->UpdateTransforms(&pose);
    }
}

// One frame runs untimed after the switch, so the change of setting stays out of the timing. The
// variable goes back to 0 for whatever runs next.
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

// One spring's state and the two places it reads, packed.
struct PlainSpring {
    V3D prev, cur, target, parent;
    // A 3 x 3 rotation, row by row, carried from frame to frame.
    float w[9];
    // Both 0, so the first frame takes a step and gives the interval its length before the blend
    // divides by it.
    uint32_t start = 0, end = 0;
};
std::vector<PlainSpring> g_plain;

float Len(const V3D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero vector comes back unchanged instead of being divided by its length.
V3D Unit(const V3D& v) {
    const float l = Len(v);
    return l > 0 ? v * (1 / l) : v;
}

// Puts x at exactly the rest distance from the parent, stretching as well as shortening: rest 12
// and d 15 scale the offset by 0.8. An x on the parent has no direction, so the parent is
// returned.
V3D Clamped(const V3D& x, const V3D& target, const V3D& parent) {
    const float rest = Len(target - parent), d = Len(x - parent);
    return d > 0 ? parent + (x - parent) * (rest / d) : parent;
}

void SetupPlain() {
    for (int m = 0; m < 100; ++m)
        for (int strand = 0; strand < 4; ++strand) {
            V3D parent(float(m % 10) * 100.0f, 0, float(m / 10) * 100.0f);
            for (int k = 0; k < 5; ++k) {
                PlainSpring p;
                p.parent = parent;
                p.target = parent + (k == 0 ? V3D(float(strand) * 10.0f - 15.0f, 100, 0) : V3D(0, -12, 0));
                // Starting off the target gives the spring something to do; equal prev and cur
                // mean no speed at the first step.
                p.prev = p.cur = p.target + V3D(0.5f, 0, 0.25f);
                for (int i = 0; i < 9; ++i)
                    p.w[i] = i % 4 == 0 ? 1.0f : 0.0f;
                g_plain.push_back(p);
                // The next node hangs from the resting place, not the swung one, so the springs
                // stay independent of each other.
                parent = p.target;
            }
        }
}

void BM_PlainSpringArithmetic(benchmark::State& state) {
    uint32_t now = 0;
    for (auto _ : state) {
        now += 16;
        for (PlainSpring& p : g_plain) {
            if (now >= p.end) {
                // Speed is the last step's movement, damped to 0.6; a fifth of the way back to the
                // target and a constant drop are added to it.
                const V3D v = (p.cur - p.prev) * 0.6f;
                V3D n = p.cur + (p.target - p.cur) * 0.2f + v;
                n.y -= 0.5f;
                n = Clamped(n, p.target, p.parent);
                p.prev = p.cur;
                p.cur = n;
                // Keeps the steps on multiples of 50: now = 64 with end = 50 gives start 50 and
                // end 100, so the blend begins at 14 / 50. A late frame still takes a single step.
                p.start = now - (now - p.end) % 50;
                p.end = p.start + 50;
            }
            const float f = float(now - p.start) / float(p.end - p.start);
            V3D x = p.prev * (1 - f) + p.cur * f;
            // The swing is cut to 0.6, then clamped again because blending and scaling change the
            // distance to the parent.
            x = Clamped(p.target + (x - p.target) * 0.6f, p.target, p.parent);
            const V3D pivot = p.parent * 0.5f + p.target * 0.5f;
            const V3D u1 = Unit(p.target - pivot), u2 = Unit(x - pivot);
            const float dot = u1.x * u2.x + u1.y * u2.y + u1.z * u2.z;
            // With equal directions there is no axis to turn about, and a dot rounded above 1
            // would put a negative number under the root.
            if (dot < 1) {
                const V3D axis =
                    Unit(V3D(u1.y * u2.z - u1.z * u2.y, u1.z * u2.x - u1.x * u2.z, u1.x * u2.y - u1.y * u2.x));
                const float s2 = std::sqrt((1 - dot) * 0.5f), c2 = std::sqrt((1 + dot) * 0.5f);
                // Quarter-angle terms make a quaternion for half the turn, reversed. At 60 degrees
                // dot is 0.5, s2 0.5 and c2 0.866, so w is 0.966 and sn -0.259: 30 degrees the
                // other way. As c2 is not negative, w stays above 0.7 and the division holds.
                const float w = std::sqrt((1 + c2) * 0.5f), sn = -s2 / (2 * w);
                const float a = axis.x * sn, b = axis.y * sn, c = axis.z * sn;
                const float r[9] = {1 - 2 * (b * b + c * c), 2 * (a * b - c * w),     2 * (a * c + b * w),
                                    2 * (a * b + c * w),     1 - 2 * (a * a + c * c), 2 * (b * c - a * w),
                                    2 * (a * c - b * w),     2 * (b * c + a * w),     1 - 2 * (a * a + b * b)};
                // A separate result, because each row of p.w is read three times while its product
                // is being formed.
                float out[9];
                for (int i = 0; i < 3; ++i)
                    for (int k = 0; k < 3; ++k)
                        out[i * 3 + k] = p.w[i * 3] * r[k] + p.w[i * 3 + 1] * r[3 + k] + p.w[i * 3 + 2] * r[6 + k];
                for (int i = 0; i < 9; ++i)
                    p.w[i] = out[i];
            }
            // Keeps the compiler from dropping the final place, which nothing else reads after the
            // turn.
            benchmark::DoNotOptimize(x);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSpringArithmetic);

} // namespace

int main(int argc, char** argv) {
    Setup();
    SetupPlain();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Fastest("BM_WithSprings"), without = reporter.Fastest("BM_Skipped");
    const double plain = reporter.Fastest("BM_PlainSpringArithmetic");
    // Ratios need all three times; a benchmark filter can leave some out. With 200 skipped and 60
    // plain, the floor is 260 / 200 = 1.3.
    if (with > 0 && without > 0 && plain > 0)
        std::printf("node effects / R_SkipNodeFX 1: %.3f (target at most 1.5; floor %.3f, the skipped build and the "
                    "springs' arithmetic done plainly)\n",
                    with / without, (without + plain) / without);
    for (CModelo* m : g_models)
        delete m;
    benchmark::Shutdown();
    return 0;
}
