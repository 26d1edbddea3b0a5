// The world step's positional sounds: 256 free looping sounds with a pitch
// wobble through UpdatePositionalSounds, beside a plain loop that sets and
// updates 256 emitter records the same way (3D mix and channel update on the
// no-sound output). Target: at most 1.5x.
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "DataCopy.h"
#include "RatioReporter.h"
#include "Sound/PositionalSound.h"
#include "Sound/SoundEmitter.h"
#include "Sound/SoundFMod.h"
#include "Sound/tools/SoundWriter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Fills the 16 by 16 grid laid out by Place; another count would change the grid's depth.
constexpr int kSounds = 256;
constexpr float kStep = 1.0f / 60.0f;
std::string g_folder;

// Column i % 16 and row i / 16, 40 units apart: 17 lands on (40, 0, 40) and 255 on (600, 0, 600).
// With the listener at (300, 0, 300), distances run from about 28 to 424, on both sides of the
// attenIni of 200 and well inside the attenEnd of 2000.
V3D Place(int i) {
    return V3D(40.0f * float(i % 16), 0.0f, 40.0f * float(i / 16));
}

// Both benchmarks call this first and shut the sound system down at the end, since the library may
// enter a benchmark function several times while it settles the iteration count. It needs the tone
// file and data root that main prepares.
void Start() {
    // The casts are unchecked, so these names must exist with exactly these types. Both values are
    // set before SoundSystemInit so that they are in place when it starts.
    static_cast<cIGvar*>(FindGvar("SoundInit"))->SetValue(1);
    static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
    SoundSystemInit();
    GetSoundSys()->LoadSound("Sounds/Tone.wav");
    GetSoundSys()->SetListener(0, V3D(300, 0, 300), V3D(), V3D());
}

void BM_PositionalSounds(benchmark::State& state) {
    Start();
    for (int i = 0; i < kSounds; ++i) {
        cPositionalSound* s = CreatePositionalSound(("Loop" + std::to_string(i)).c_str());
        s->GetEmitter(0).SetSound("Tone");
        s->Pos = Place(i);
        s->Volume = 0.5f;
        s->Pitch = 1.0f;
        s->VarPitch = 0.5f;
        s->GetEmitter(0).params.attenIni = 200.0f;
        s->GetEmitter(0).params.attenEnd = 2000.0f;
    }
    // Creation and settings stay outside the timing; only the per-step update is measured.
    for (auto _ : state)
        UpdatePositionalSounds(kStep);
    SoundLevelReset();
    SoundSystemShutdown();
}
BENCHMARK(BM_PositionalSounds)->Unit(benchmark::kMicrosecond);

void BM_PlainEmitters(benchmark::State& state) {
    Start();
    std::vector<sSoundEmitter> emitters(kSounds);
    std::vector<float> phase(kSounds, 0.0f);
    for (int i = 0; i < kSounds; ++i) {
        sSoundEmitter& e = emitters[size_t(i)];
        e.SetSound("Tone");
        e.params.spatial = 1.0f;
        e.params.attenIni = 200.0f;
        e.params.attenEnd = 2000.0f;
    }
    for (auto _ : state)
        for (int i = 0; i < kSounds; ++i) {
            sSoundEmitter& e = emitters[size_t(i)];
            // Every emitter keeps its own phase, although all stay equal, so the loop carries
            // state per sound. After 60 steps the phase is 1.0 and the wobble is sin(0.5), about
            // 0.48 semitones.
            phase[size_t(i)] += kStep;
            e.params.loop = true;
            e.params.position = Place(i);
            e.params.volume = 0.5f;
            e.params.pan = 0.0f;
            e.params.pitch = SemitonesToRatio(std::sin(phase[size_t(i)] * 0.5f));
            e.Update();
        }
    // The vector outlives the shutdown below, so each emitter is stopped while the sound system
    // still exists.
    for (sSoundEmitter& e : emitters)
        e.Stop();
    SoundSystemShutdown();
}
BENCHMARK(BM_PlainEmitters)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Everything the run writes (the tone, the pack list, the mixes) goes into
    // the scratch folder, which is removed at exit.
    g_folder = ScratchFolder();
    if (g_folder.empty() || ::chdir(g_folder.c_str()) != 0) {
        std::printf("no scratch folder; nothing measured\n");
        return 1;
    }
    ::mkdir("Sounds", 0777);
    // The relative path relies on the chdir above, and Start loads the tone by the same name.
    WriteWavFile("Sounds/Tone.wav", SineTone(22050, 1.0, 440, 0.5), 22050, 1);
    SetDataRoot((g_folder + "/").c_str());
    // The flush follows the change of data root, so paths cached earlier are not used for the new
    // one.
    FlushDiskPathCache();
    LoadPackFile("NoData", nullptr); // loose files

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Fastest("BM_PositionalSounds");
    const double raw = reporter.Fastest("BM_PlainEmitters");
    if (ours > 0 && raw > 0) {
        const double r = ours / raw;
        std::printf("256 free looping positional sounds per step vs 256 emitter records: %.2f x (target <= 1.5) %s\n",
                    r, r <= 1.5 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
