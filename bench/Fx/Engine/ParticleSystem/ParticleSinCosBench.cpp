// The particle code's table sine and cosine against sinf and cosf over the
// same angles; the table should cost at most 0.5 of the two calls.
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The angles run from about -28.06 to 28.04 radians, roughly four and a half turns each way. The
// table therefore has to cope with negative angles and with angles beyond one turn.
std::vector<float> Angles() {
    std::vector<float> a(4096);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = (float(i) - 2048.0f) * 0.0137f;
    return a;
}

void BM_ParticleSinCos(benchmark::State& state) {
    const std::vector<float> angles = Angles();
    // The sum gives every result a use. Together with DoNotOptimize it keeps the compiler from
    // dropping the calls being timed.
    float sum = 0;
    for (auto _ : state) {
        for (float a : angles) {
            float s, c;
            ParticleSinCos(a, &s, &c);
            sum += s + c;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ParticleSinCos);

void BM_SinfCosf(benchmark::State& state) {
    const std::vector<float> angles = Angles();
    float sum = 0;
    for (auto _ : state) {
        for (float a : angles)
            sum += std::sin(a) + std::cos(a);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SinfCosf);

} // namespace

int main(int argc, char** argv) {
    // The tables must exist before the first ParticleSinCos call, and they are freed only after
    // the last benchmark has run.
    BuildParticleSinCosTables();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double table = reporter.Fastest("BM_ParticleSinCos"), libm = reporter.Fastest("BM_SinfCosf");
    // Both times must be present before dividing, since a filter may have left one benchmark out.
    if (table > 0 && libm > 0)
        std::printf("ParticleSinCos / sinf+cosf: %.3f (at most 0.5)\n", table / libm);
    FreeParticleSinCosTables();
    benchmark::Shutdown();
    return 0;
}
