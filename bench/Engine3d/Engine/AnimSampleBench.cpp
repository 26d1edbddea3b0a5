// Sampling animation tracks: position and rotation of 100 tracks of 250
// frames at random times, from kind-1 packed blocks beside the same tracks as
// per-frame arrays. Prints the time ratio (target: packed at most 1.5 × the
// arrays) and the bytes per key of each form. Random times decode two
// rotation keys (six sines and cosines) per sample, which the arrays never
// pay; so it also times the way a game samples, every track playing forward
// at 25 frames a second in steps of 1/60 s, where each key is decoded once,
// and a step of a whole frame per sample, whose extra time over the arrays
// is what one decode per key costs: the floor this layout sets.
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Global/Math/Quaternion.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kTracks = 100, kFrames = 250, kSamples = 4096;

struct Tracks {
    std::vector<CAnimNodo> packed, arrays;
    std::vector<int> track, frame;
    std::vector<float> fraction;
    double packedBytesPerKey = 0, arrayBytesPerKey = 0;

    Tracks() : packed(kTracks), arrays(kTracks) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> step(-0.2f, 0.2f), turn(-0.02f, 0.02f);
        size_t blockBytes = 0;
        for (int k = 0; k < kTracks; ++k) {
            for (CAnimNodo* t : {&packed[size_t(k)], &arrays[size_t(k)]})
                t->Reset(kFrames, 0, ANIMCH_POS | ANIMCH_ROT);
            V3D p, a;
            for (int i = 0; i < kFrames; ++i) {
                p = p + V3D(step(rng), step(rng), step(rng));
                a = a + V3D(turn(rng), turn(rng), turn(rng));
                V4D q;
                QuatFromEuler(&q, a.x, a.y, a.z);
                for (CAnimNodo* t : {&packed[size_t(k)], &arrays[size_t(k)]}) {
                    t->Positions()[i] = p;
                    t->Rotations()[i] = q;
                }
            }
            packed[size_t(k)].Compact();
            for (int c = 0; c < 2; ++c) {
                uint16_t words;
                std::memcpy(&words, packed[size_t(k)].channel[c], 2);
                blockBytes += size_t(words) * 4;
            }
        }
        packedBytesPerKey = double(blockBytes) / double(kTracks * kFrames);
        arrayBytesPerKey = 12.0 + 16.0;
        std::uniform_int_distribution<int> pickTrack(0, kTracks - 1), pickFrame(0, kFrames - 1);
        std::uniform_real_distribution<float> pickFraction(0.0f, 1.0f);
        for (int s = 0; s < kSamples; ++s) {
            track.push_back(pickTrack(rng));
            frame.push_back(pickFrame(rng));
            fraction.push_back(pickFraction(rng));
        }
    }
};

Tracks& Data() {
    static Tracks t;
    return t;
}

void Run(benchmark::State& state, const std::vector<CAnimNodo>& tracks) {
    const Tracks& d = Data();
    for (auto _ : state) {
        V3D p;
        V4D q;
        for (int s = 0; s < kSamples; ++s) {
            tracks[size_t(d.track[size_t(s)])].SamplePosRot(&p, &q, d.frame[size_t(s)], d.fraction[size_t(s)]);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

constexpr float kGameStep = 25.0f / 60.0f;

// Forty steps of every track, from a start that moves along the tracks.
void Forward(benchmark::State& state, const std::vector<CAnimNodo>& tracks, float framesPerStep = kGameStep) {
    constexpr int kSteps = kSamples / kTracks;
    float start = 0.0f;
    for (auto _ : state) {
        V3D p;
        V4D q;
        for (int s = 0; s < kSteps; ++s) {
            const float t = start + float(s) * framesPerStep;
            const int frame = int(t);
            for (const CAnimNodo& track : tracks) {
                track.SamplePosRot(&p, &q, frame, t - float(frame));
                benchmark::DoNotOptimize(p);
                benchmark::DoNotOptimize(q);
            }
        }
        start += float(kSteps) * framesPerStep;
        if (start + float(kSteps) * framesPerStep >= float(kFrames - 1))
            start = 0.0f;
    }
    state.SetItemsProcessed(state.iterations() * kSteps * kTracks);
}

void BM_SamplePacked(benchmark::State& state) {
    Run(state, Data().packed);
}
void BM_SampleArrays(benchmark::State& state) {
    Run(state, Data().arrays);
}
void BM_ForwardPacked(benchmark::State& state) {
    Forward(state, Data().packed);
}
void BM_ForwardArrays(benchmark::State& state) {
    Forward(state, Data().arrays);
}
// A whole frame per step: every sample passes one key, so the packed side
// decodes one rotation key per sample and shows what decoding a key costs.
void BM_KeyStepPacked(benchmark::State& state) {
    Forward(state, Data().packed, 1.0f);
}
void BM_KeyStepArrays(benchmark::State& state) {
    Forward(state, Data().arrays, 1.0f);
}
BENCHMARK(BM_SamplePacked)->Repetitions(QuickCount(3));
BENCHMARK(BM_SampleArrays)->Repetitions(QuickCount(3));
BENCHMARK(BM_ForwardPacked)->Repetitions(QuickCount(3));
BENCHMARK(BM_ForwardArrays)->Repetitions(QuickCount(3));
BENCHMARK(BM_KeyStepPacked)->Repetitions(QuickCount(3));
BENCHMARK(BM_KeyStepArrays)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    Data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double packed = reporter.Fastest("BM_SamplePacked"), arrays = reporter.Fastest("BM_SampleArrays");
    if (packed > 0 && arrays > 0)
        std::printf(
            "sampling: packed %.3f ms, arrays %.3f ms per %d samples; packed / arrays %.2f (target <= 1.5) %s\n",
            packed * 1e3, arrays * 1e3, kSamples, packed / arrays, packed <= 1.5 * arrays ? "ok" : "MISSED");
    double forwardPacked = reporter.Fastest("BM_ForwardPacked"), forwardArrays = reporter.Fastest("BM_ForwardArrays");
    if (forwardPacked > 0 && forwardArrays > 0)
        std::printf("playing forward: packed %.3f ms, arrays %.3f ms; packed / arrays %.2f (target <= 1.5) %s\n",
                    forwardPacked * 1e3, forwardArrays * 1e3, forwardPacked / forwardArrays,
                    forwardPacked <= 1.5 * forwardArrays ? "ok" : "MISSED");
    // The layout's floor for playing forward: the arrays' time plus one
    // decode of every key the samples pass (a key lasts 60/25 samples).
    double stepPacked = reporter.Fastest("BM_KeyStepPacked"), stepArrays = reporter.Fastest("BM_KeyStepArrays");
    if (forwardArrays > 0 && stepPacked > 0 && stepArrays > 0) {
        const double perKey = (stepPacked - stepArrays) / double(kSamples);
        const double floor = forwardArrays + perKey * double(kSamples) * double(kGameStep);
        std::printf("decoding a key: %.1f ns more than an array sample; floor for playing forward %.3f ms, "
                    "%.2f x the arrays\n",
                    perKey * 1e9, floor * 1e3, floor / forwardArrays);
    }
    std::printf("bytes per key (position + rotation): packed %.2f, arrays %.2f\n", Data().packedBytesPerKey,
                Data().arrayBytesPerKey);
    return 0;
}
