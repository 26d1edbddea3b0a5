// Ten seconds of an Ogg music stream through the sound layer (non-blocking
// open, 600 updates of 1/60 s, loopback render into a WAV file) beside
// libsndfile decoding the same file and the same render fed directly.
// Target: at most 1.3x.
#define AL_ALEXT_PROTOTYPES
#include "RatioReporter.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/fmod/FmodEx.h"
#include "DataCopy.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both sides run this many blocks: 600 of 800 frames (48000 / 60) make 480,000 frames, the ten
// seconds of tone that main encodes. The direct side passes kFrame to its device, so it must agree
// with the 48000 in that device's attributes.
constexpr int kUpdates = 600;
constexpr int kFrame = 48000 / 60;
std::string g_folder, g_ogg;

// Simulated time in seconds, moved only by Sleep and by the update loop in BM_LayerStream. A wait
// through Sleep costs no real time: 10 ms adds 0.01 and returns at once. It is not reset between
// iterations, so the clock never runs backwards.
double g_now = 0.0;
double Now(void*) {
    return g_now;
}
void Sleep(void*, unsigned ms) {
    g_now += ms / 1000.0;
}

// Each iteration builds and releases a whole system, so set-up, opening, rendering and file
// writing are all timed, as on the direct side.
void BM_LayerStream(benchmark::State& state) {
    FMOD_Clock_Install(Now, Sleep, nullptr);
    const std::string out = g_folder + "/layer.wav";
    for (auto _ : state) {
        FMOD_SYSTEM* system = nullptr;
        FMOD_System_Create(&system);
        FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_WAVWRITER_NRT);
        // For this output type the extra driver argument is the path of the WAV file. A failed
        // start releases the system here because the break skips the release at the end of the
        // loop body.
        if (FMOD_System_Init(system, 32, 0, const_cast<char*>(out.c_str())) != FMOD_OK) {
            state.SkipWithError("no loopback device");
            FMOD_System_Release(system);
            break;
        }
        // reverb off, as the sound system starts it
        const FMOD_REVERB_PROPERTIES off = FMOD_ReverbPreset(0);
        FMOD_System_SetReverbProperties(system, &off);
        FMOD_SOUND* sound = nullptr;
        // A non-blocking open may return before the stream is ready; playback is requested at
        // once, without polling for it.
        FMOD_System_CreateStream(system, g_ogg.c_str(), FMOD_LOOP_NORMAL | FMOD_2D | FMOD_NONBLOCKING, nullptr,
                                 &sound);
        FMOD_CHANNEL* channel = nullptr;
        FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &channel);
        for (int i = 0; i < kUpdates; ++i) {
            // The clock moves before the update, so each update finds a sixtieth of a second gone
            // by.
            g_now += 1.0 / 60.0;
            FMOD_System_Update(system);
        }
        FMOD_Sound_Release(sound);
        FMOD_System_Release(system);
    }
    FMOD_Clock_Install(nullptr, nullptr, nullptr);
    std::remove(out.c_str());
}
BENCHMARK(BM_LayerStream)->Unit(benchmark::kMillisecond);

void BM_DirectDecodeAndRender(benchmark::State& state) {
    const std::string out = g_folder + "/raw.wav";
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* f = sf_open(g_ogg.c_str(), SFM_READ, &info);
        if (!f) {
            state.SkipWithError("cannot decode");
            break;
        }
        // Samples are interleaved, so the size is frames times channels: 441,000 stereo frames
        // need 882,000 values. The whole file is decoded before any rendering.
        std::vector<int16_t> pcm(size_t(info.frames * info.channels));
        sf_readf_short(f, pcm.data(), info.frames);
        sf_close(f);
        ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
        // Pairs ended by a zero. Stereo 16-bit output fixes the block below at 800 * 2 values, or
        // 3200 bytes.
        const ALCint attrs[] = {ALC_FREQUENCY, 48000, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
        ALCcontext* context = device ? alcCreateContext(device, attrs) : nullptr;
        if (!context) {
            state.SkipWithError("no loopback device");
            break;
        }
        alcMakeContextCurrent(context);
        ALuint buffer = 0, source = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * 2), info.samplerate);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcePlay(source);
        FILE* file = std::fopen(out.c_str(), "wb");
        std::vector<int16_t> block(size_t(kFrame) * 2);
        for (int i = 0; i < kUpdates; ++i) {
            alcRenderSamplesSOFT(device, block.data(), kFrame);
            std::fwrite(block.data(), 2, block.size(), file);
        }
        std::fclose(file);
        // The source goes first, since a buffer still attached to a source cannot be deleted. The
        // context is then made non-current before it is destroyed, and the device closes last.
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_DirectDecodeAndRender)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_folder = ScratchFolder();
    if (g_folder.empty()) {
        std::printf("no scratch folder; nothing measured\n");
        return 0;
    }
    g_ogg = g_folder + "/Music.ogg";
    std::vector<int16_t> stereo;
    // The tone is mono; the loop below interleaves it into stereo with the right side at half
    // level, so a sample of 1000 becomes the pair 1000, 500.
    const std::vector<int16_t> tone = SineTone(44100, 10.0, 220, 0.4);
    for (int16_t s : tone) {
        stereo.push_back(s);
        stereo.push_back(int16_t(s / 2));
    }
    WriteOggFile(g_ogg, stereo, 44100, 2, 0.5);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Fastest("BM_LayerStream");
    const double raw = reporter.Fastest("BM_DirectDecodeAndRender");
    // Fastest gives 0 for a side that was skipped, so no ratio is printed then and the division is
    // never by zero.
    if (ours > 0 && raw > 0) {
        const double r = ours / raw;
        std::printf("10 s of an Ogg music stream through the layer vs libsndfile and OpenAL directly: %.2f x "
                    "(target <= 1.3) %s\n",
                    r, r <= 1.3 ? "ok" : "ABOVE TARGET");
    }
    std::remove(g_ogg.c_str());
    benchmark::Shutdown();
    return 0;
}
