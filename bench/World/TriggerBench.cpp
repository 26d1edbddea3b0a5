// Point tests of a moving point against 1,000 triggers of three rotated
// boxes, beside the same rotated-box tests without the bounding-box and
// squared-radius rejections (target: the trigger test at least 3x faster).
#include "Entities/TriggerEntity.h"
#include "Global/Math/Matrix.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int kTriggers = 1000;
const int kBoxes = 3;

// Triggers spread over a 20 km square, each three turned boxes around its place.
std::vector<cTriggerEntity*> MakeTriggers() {
    std::vector<cTriggerEntity*> out;
    for (int i = 0; i < kTriggers; ++i) {
        // Fills a grid 32 columns wide, 600 units apart. Trigger 999 falls in column 999 % 32 = 7
        // and row 999 / 32 = 31, at x = 4200 and z = 18600.
        const float x = float(i % 32) * 600.0f, z = float(i / 32) * 600.0f;
        // Made with new and not through the world, so the caller owns the triggers and has to
        // delete them. The trigger itself sits at the origin; its boxes get level positions.
        auto* t = new cTriggerEntity("Bench", 0, 0, 0);
        t->SetBoxCount(kBoxes);
        for (int b = 0; b < kBoxes; ++b) {
            // Centres are 90 apart and the half width is 60, so before turning, neighbouring boxes
            // overlap by 30 units.
            t->SetBoxPosition(b, V3D(x + float(b) * 90.0f, 100.0f, z));
            // The middle angle takes five values, from 0.3 to 1.1, so the triggers don't all share
            // one orientation.
            t->SetBoxRotation(b, V3D(0.1f * float(b), 0.3f + 0.2f * float(i % 5), 0.05f));
            t->SetBoxHalfSize(b, V3D(60.0f, 100.0f, 40.0f));
        }
        out.push_back(t);
    }
    return out;
}

// The moving point: a walk across the field, one new place per iteration.
V3D PointAt(int step) {
    // The wrap at 19200 is 32 * 600, the width of the trigger grid. Step 519 gives x = 19203,
    // which wraps to 3. The unequal strides of 37 and 23 make x and z wrap at different steps, and
    // the height of 100 is that of the box centres.
    return V3D(std::fmod(float(step) * 37.0f, 19200.0f), 100.0f, std::fmod(float(step) * 23.0f, 19200.0f));
}

void BM_TriggerContainsPoint(benchmark::State& state) {
    cWorld* world = new cWorld;
    SetWorld(world);
    std::vector<cTriggerEntity*> triggers = MakeTriggers();
    // Keeps adding up over all iterations; its value only serves to keep the tests from being
    // optimised away.
    int step = 0, inside = 0;
    for (auto _ : state) {
        const V3D p = PointAt(step++);
        for (cTriggerEntity* t : triggers)
            inside += t->ContainsPoint(p);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kTriggers);
    // The triggers are deleted while their world still exists and is registered.
    for (cTriggerEntity* t : triggers)
        delete t;
    delete world;
    SetWorld(nullptr);
}

void BM_RotatedBoxesOnly(benchmark::State& state) {
    cWorld* world = new cWorld;
    SetWorld(world);
    std::vector<cTriggerEntity*> triggers = MakeTriggers();
    int step = 0, inside = 0;
    for (auto _ : state) {
        const V3D p = PointAt(step++);
        for (cTriggerEntity* t : triggers) {
            for (int b = 0; b < kBoxes; ++b) {
                V3D local;
                // Moves the point to the box's centre and undoes the box's rotation, so the turned
                // box becomes an upright one around the origin.
                V3DRotateEulerInverse(&local, p - t->GetBoxPosition(b), t->GetBoxRotation(b));
                const V3D h = t->GetBoxHalfSize(b);
                // In local axes the test is one comparison per axis, with the surface counted as
                // inside. For the half size (60, 100, 40), the local point (50, 0, -30) is inside
                // and (50, 0, 45) is not.
                if (std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y && std::fabs(local.z) <= h.z) {
                    ++inside;
                    // Counts a trigger once even where its boxes overlap, and spares the tests of
                    // its remaining boxes.
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kTriggers);
    for (cTriggerEntity* t : triggers)
        delete t;
    delete world;
    SetWorld(nullptr);
}

BENCHMARK(BM_RotatedBoxesOnly)->Repetitions(QuickCount(5));
BENCHMARK(BM_TriggerContainsPoint)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double trigger = reporter.Fastest("BM_TriggerContainsPoint");
    const double plain = reporter.Fastest("BM_RotatedBoxesOnly");
    // The plain loop is divided by the trigger test, so a higher figure is better; both times have
    // to be there.
    if (trigger > 0 && plain > 0)
        std::printf("ratio BM_RotatedBoxesOnly / BM_TriggerContainsPoint: %.2fx (target at least 3x)\n",
                    plain / trigger);
    return 0;
}
