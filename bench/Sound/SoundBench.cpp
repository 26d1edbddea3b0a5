// 32 positional channels per 1/60 s frame: the sound system's emitters (3D
// mix, channel update, loopback render into the WAV file) beside the same 32
// OpenAL sources set directly and rendered the same way. Target: at most 1.25x.
#define AL_ALEXT_PROTOTYPES
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "DataCopy.h"
#include "RatioReporter.h"
#include "Sound/SoundEmitter.h"
#include "Sound/SoundFMod.h"
#include "Sound/tools/SoundWriter.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Also the bound of the sources array in the direct benchmark, so it has to stay a compile-time
// constant.
constexpr int kChannels = 32;
// Sample frames per rendered step: 48000 / 60 = 800. The 48000 has to match ALC_FREQUENCY in the
// direct benchmark, or a block would no longer last 1/60 s.
constexpr int kFrame = 48000 / 60;
// Filled by main before the benchmarks run; both of them build their output paths from it.
std::string g_folder;

// Places channel i on a circle of radius 600 in the XZ plane. Channels sit 0.2 rad apart, so the
// last one starts at 31 * 0.2 = 6.2 rad, just short of a full turn, and the whole ring moves by
// 0.01 rad a frame. Both benchmarks use it, so their sources follow the same path.
V3D Around(int i, int frame) {
    const float a = 0.2f * float(i) + 0.01f * float(frame);
    return V3D(600.0f * std::cos(a), 0.0f, 600.0f * std::sin(a));
}

void BM_SoundSystemFrame(benchmark::State& state) {
    SetSoundWavOutput((g_folder + "/ours.wav").c_str());
    SoundSystemInit();
    CSoundSys* sound = GetSoundSys();
    sound->LoadSound("Sounds/Tone.wav");
    sound->SetListener(0, V3D(), V3D(), V3D());
    std::vector<sSoundEmitter> emitters(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        emitters[size_t(i)].SetSound("Tone");
        emitters[size_t(i)].params.spatial = 1.0f;
        // Looping keeps all channels sounding however many iterations the library picks; a tone
        // that ended would leave later frames with less to mix.
        emitters[size_t(i)].params.loop = true;
        emitters[size_t(i)].params.volume = 0.5f;
        emitters[size_t(i)].params.position = Around(i, 0);
        emitters[size_t(i)].Play();
    }
    int frame = 0;
    for (auto _ : state) {
        // Counting before use makes the first timed frame a real move away from the frame 0
        // positions set above.
        ++frame;
        for (int i = 0; i < kChannels; ++i) {
            emitters[size_t(i)].params.position = Around(i, frame);
            emitters[size_t(i)].Update();
        }
        SoundSystemUpdateAll();
    }
    // The emitters outlive SoundSystemShutdown, as the vector is destroyed only when the function
    // returns, so they are stopped while the system is still up.
    for (sSoundEmitter& e : emitters)
        e.Stop();
    SoundSystemShutdown();
    SetSoundWavOutput("");
}
BENCHMARK(BM_SoundSystemFrame)->Unit(benchmark::kMicrosecond);

void BM_OpenALDirectFrame(benchmark::State& state) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    // Key and value pairs closed by a 0. Six channels of 16-bit samples mean 6 shorts per sample
    // frame, which the size of block below relies on.
    const ALCint attrs[] = {ALC_FREQUENCY, 48000, ALC_FORMAT_CHANNELS_SOFT, ALC_5POINT1_SOFT,
                            ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
    ALCcontext* context = device ? alcCreateContext(device, attrs) : nullptr;
    if (!context) {
        state.SkipWithError("no loopback device");
        return;
    }
    alcMakeContextCurrent(context);
    // With no distance model OpenAL leaves the gain alone, so a source's position only steers its
    // panning.
    alDistanceModel(AL_NONE);
    // The same arguments as the tone main writes to Sounds/Tone.wav, so both sides play the same
    // signal.
    const std::vector<int16_t> pcm = SineTone(22050, 1.0, 440, 0.5);
    ALuint buffer = 0, sources[kChannels];
    alGenBuffers(1, &buffer);
    // The size is in bytes, hence two per 16-bit sample. OpenAL copies the data, so pcm isn't
    // needed by the sources afterwards.
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * 2), 22050);
    alGenSources(kChannels, sources);
    for (ALuint s : sources) {
        alSourcei(s, AL_BUFFER, ALint(buffer));
        alSourcei(s, AL_LOOPING, AL_TRUE);
        // Positions count from the listener, so the loop can pass a plain direction.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcePlay(s);
    }
    FILE* out = std::fopen((g_folder + "/raw.wav").c_str(), "wb");
    // alcRenderSamplesSOFT counts sample frames, not samples: 800 frames of 6 channels need 4800
    // shorts.
    std::vector<int16_t> block(size_t(kFrame) * 6);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kChannels; ++i) {
            const V3D p = Around(i, frame);
            // The distance is 600 for every point of Around, so the division is never by zero. At
            // angle 0, (600, 0, 0) becomes the direction (1, 0, 0). The z sign is flipped because
            // OpenAL looks along negative z.
            const float d = std::sqrt(p.x * p.x + p.z * p.z);
            // Gain and pitch don't change between frames but are set each time, so every channel
            // costs three property calls. The 0.5 matches the emitters' volume.
            alSourcef(sources[i], AL_GAIN, 0.5f * 0.32f);
            alSourcef(sources[i], AL_PITCH, 1.0f);
            alSource3f(sources[i], AL_POSITION, p.x / d, 0.0f, -p.z / d);
        }
        // A loopback device mixes only when asked, so this call is where the mixing cost of the
        // frame falls.
        alcRenderSamplesSOFT(device, block.data(), kFrame);
        // The write stays inside the timed loop because the sound system's frame writes its mix to
        // a file too.
        std::fwrite(block.data(), 2, block.size(), out);
    }
    std::fclose(out);
    // Sources go before the buffer, since OpenAL refuses to delete a buffer still attached to one.
    // The context is released before it is destroyed, and the device closes last.
    alDeleteSources(kChannels, sources);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_OpenALDirectFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Everything the run writes (the tone, the pack list, the mixes) goes into
    // the scratch folder, which is removed at exit.
    g_folder = ScratchFolder();
    // After the chdir the relative Sounds paths below land in the scratch folder. Without a folder
    // the run ends here, before it writes anything.
    if (g_folder.empty() || ::chdir(g_folder.c_str()) != 0) {
        std::printf("no scratch folder; nothing measured\n");
        return 1;
    }
    ::mkdir("Sounds", 0777);
    // Has to exist before the benchmarks run, as BM_SoundSystemFrame loads it by this path.
    WriteWavFile("Sounds/Tone.wav", SineTone(22050, 1.0, 440, 0.5), 22050, 1);
    SetDataRoot((g_folder + "/").c_str());
    FlushDiskPathCache();
    LoadPackFile("NoData", nullptr); // loose files

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Fastest("BM_SoundSystemFrame");
    const double raw = reporter.Fastest("BM_OpenALDirectFrame");
    // A time that isn't positive gives no ratio, which also rules out a division by zero. Missing
    // the target only changes the printed word; the exit code stays 0.
    if (ours > 0 && raw > 0) {
        const double r = ours / raw;
        std::printf("32 positional channels per frame vs OpenAL sources set directly: %.2f x (target <= 1.25) %s\n",
                    r, r <= 1.25 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
