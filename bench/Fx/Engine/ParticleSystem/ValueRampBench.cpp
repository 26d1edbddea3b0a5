// A three-key colour ramp evaluated for 100,000 particles at increasing life
// fractions, against a plain loop interpolating the same keys from an array;
// the ramp (its segment cache skipping the key walk) should cost at most 2x.
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Global/Math/Vector.h"
#include "RatioReporter.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kParticles = 100000;
// The times must rise strictly, because the plain loop divides by the difference between
// neighbouring keys.
const float kTimes[3] = {0.0f, 0.4f, 1.0f};
const float kValues[3][4] = {{1, 0.9f, 0.5f, 0}, {1, 0.5f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 0}};

std::vector<float> Fractions() {
    std::vector<float> f(kParticles);
    // Dividing by the count minus one makes the last fraction exactly 1, so both end keys are
    // reached. The rising order lets consecutive lookups stay in the same segment.
    for (int i = 0; i < kParticles; ++i)
        f[size_t(i)] = float(i) / float(kParticles - 1);
    return f;
}

void BM_RampGetVector4(benchmark::State& state) {
    PS::CValueRamp ramp;
    ramp.SetChannelCount(4);
    // Every channel holds its own keys, so three colours of four channels take twelve AddKey
    // calls.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c)
            ramp.AddKey(c, kTimes[k], kValues[k][c]);
    const std::vector<float> fractions = Fractions();
    std::vector<V4D> out(static_cast<size_t>(kParticles));
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i)
            ramp.GetVector4(&out[size_t(i)], fractions[size_t(i)]);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the output array as read, so the stores cannot be removed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RampGetVector4);

void BM_PlainInterpolation(benchmark::State& state) {
    const std::vector<float> fractions = Fractions();
    std::vector<V4D> out(static_cast<size_t>(kParticles));
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            const float t = fractions[size_t(i)];
            int k = 0;
            // The k < 1 limit keeps k + 1 within the three keys. For t = 0.7 the loop stops at k =
            // 1 and a is 0.3 / 0.6 = 0.5, so the first channel becomes 1 + 0.5 * (0.2 - 1) = 0.6.
            while (k < 1 && t > kTimes[k + 1])
                ++k;
            const float a = (t - kTimes[k]) / (kTimes[k + 1] - kTimes[k]);
            V4D& o = out[size_t(i)];
            for (int c = 0; c < 4; ++c)
                o[c] = kValues[k][c] + a * (kValues[k + 1][c] - kValues[k][c]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainInterpolation);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ramp = reporter.Fastest("BM_RampGetVector4"), plain = reporter.Fastest("BM_PlainInterpolation");
    // The ratio needs both times, and a filter can leave one of them out.
    if (ramp > 0 && plain > 0)
        std::printf("ValueRamp GetVector4 / plain interpolation: %.3f (at most 2)\n", ramp / plain);
    benchmark::Shutdown();
    return 0;
}
