// The sound library layer: channel state and clock-driven positions of the
// no-sound output, errors, and the OpenAL Soft device path.
#include "Main/Debug/DebugOutput.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/fmod/FmodEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The time in seconds that the sound layer sees while the test clock is installed. Tests move it
// by hand, so positions are exact and no real time passes.
double g_now = 0.0;
double TestNow(void*) {
    return g_now;
}
// A sleep moves the clock instead of waiting, so code that sleeps until some time still gets
// there.
void TestSleep(void*, unsigned ms) {
    g_now += ms / 1000.0;
}

// Gives each test a created but not yet initialised system under the test clock. Sounds and
// channels left by a test go with the system.
class FmodLayer : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 100.0;
        // Installed before the system is created and taken out only after it is released, so the
        // system lives under one clock throughout.
        FMOD_Clock_Install(TestNow, TestSleep, nullptr);
        ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    }
    void TearDown() override {
        FMOD_System_Release(system);
        FMOD_Clock_Install(nullptr, nullptr, nullptr);
    }
    // Kept out of SetUp because output type and speaker mode must be chosen before Init, and some
    // tests choose their own. The 32 is the channel count that the allocation test relies on.
    void InitNoSound() {
        ASSERT_EQ(FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
        ASSERT_EQ(FMOD_System_Init(system, 32, 0, nullptr), FMOD_OK);
    }
    // With FMOD_OPENMEMORY the name argument is the data itself, which carries no size, so the
    // length has to come from the info block. The type is passed on as the caller's claim about
    // the format and may be wrong on purpose.
    FMOD_RESULT Create(const std::vector<uint8_t>& image, FMOD_SOUND** sound, int type = FMOD_SOUND_TYPE_WAV) {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(image.size());
        info.suggestedsoundtype = type;
        return FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()),
                                       FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_SOFTWARE | FMOD_2D, &info, sound);
    }
    // Mono. The default rate of 22050 is also the base for the expected positions and memory sizes
    // in the tests.
    FMOD_SOUND* Tone(double seconds, int rate = 22050) {
        FMOD_SOUND* s = nullptr;
        EXPECT_EQ(Create(MakeWavImage(SineTone(rate, seconds, 440, 0.5), rate, 1), &s), FMOD_OK);
        return s;
    }
    unsigned PositionMs(FMOD_CHANNEL* c) {
        unsigned ms = 0;
        EXPECT_EQ(FMOD_Channel_GetPosition(c, &ms, FMOD_TIMEUNIT_MS), FMOD_OK);
        return ms;
    }
    // Starts false and ignores the result code, so a handle that has gone stale reads as not
    // playing.
    bool Playing(FMOD_CHANNEL* c) {
        bool playing = false;
        FMOD_Channel_IsPlaying(c, &playing);
        return playing;
    }
    FMOD_SYSTEM* system = nullptr;
};

TEST_F(FmodLayer, NoSoundChannelsRunWithTheClockUntilTheirLength) {
    InitNoSound();
    FMOD_SOUND* sound = Tone(0.5);
    unsigned length = 0;
    FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS);
    EXPECT_EQ(length, 500u);
    FMOD_CHANNEL* c = nullptr;
    ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, true, &c), FMOD_OK);
    // The channel was started paused, so these 0.2 s must not move it.
    g_now += 0.2;
    EXPECT_NEAR(PositionMs(c), 0, 1); // paused
    FMOD_Channel_SetPaused(c, false);
    g_now += 0.2;
    EXPECT_NEAR(PositionMs(c), 200, 1);
    // a paused group holds it; twice the frequency runs twice as fast
    FMOD_CHANNELGROUP* group = nullptr;
    FMOD_System_CreateChannelGroup(system, "game", &group);
    FMOD_Channel_SetChannelGroup(c, group);
    FMOD_ChannelGroup_SetPaused(group, true);
    // A whole second passes, twice the sound's length, yet the channel stays at 200 ms because its
    // group is paused.
    g_now += 1.0;
    EXPECT_NEAR(PositionMs(c), 200, 1);
    FMOD_ChannelGroup_SetPaused(group, false);
    // Twice the sound's own 22050, so the next 0.1 s advances 200 ms, from 200 to 400.
    FMOD_Channel_SetFrequency(c, 44100.0f);
    g_now += 0.1;
    EXPECT_NEAR(PositionMs(c), 400, 1);
    EXPECT_TRUE(Playing(c));
    // 100 ms of sound are left, which take 50 ms at double rate, so 60 ms is past the end.
    g_now += 0.06;
    FMOD_System_Update(system);
    EXPECT_FALSE(Playing(c));
    // the handle is stale now
    float volume = 0;
    // Once the sound has ended the handle is refused outright.
    EXPECT_EQ(FMOD_Channel_GetVolume(c, &volume), FMOD_ERR_INVALID_HANDLE);
    int playing = -1;
    FMOD_System_GetChannelsPlaying(system, &playing);
    EXPECT_EQ(playing, 0);
}

TEST_F(FmodLayer, LoopingChannelsWrapAndKeepEveryValueTheyAreGiven) {
    InitNoSound();
    FMOD_SOUND* sound = Tone(0.5);
    FMOD_CHANNEL* c = nullptr;
    ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &c), FMOD_OK);
    FMOD_Channel_SetMode(c, FMOD_LOOP_NORMAL);
    // Eight different levels, so that reading back the last one would show a shortened or shifted
    // copy.
    FMOD_Channel_SetSpeakerMix(c, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
    FMOD_Channel_SetVolume(c, 0.25f);
    FMOD_Channel_SetPriority(c, 40);
    FMOD_REVERB_CHANNELPROPERTIES room{0, -600, 0};
    FMOD_Channel_SetReverbProperties(c, &room);
    // 1.3 s of a 0.5 s loop is two full passes and 300 ms of the third.
    g_now += 1.3;
    EXPECT_TRUE(Playing(c));
    EXPECT_NEAR(PositionMs(c), 300, 1);
    float levels[8];
    FMOD_Channel_GetSpeakerMix(c, levels);
    EXPECT_FLOAT_EQ(levels[7], 0.8f);
    float volume = 0;
    FMOD_Channel_GetVolume(c, &volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    int priority = 0;
    FMOD_Channel_GetPriority(c, &priority);
    EXPECT_EQ(priority, 40);
    FMOD_REVERB_CHANNELPROPERTIES got{};
    FMOD_Channel_GetReverbProperties(c, &got);
    EXPECT_EQ(got.Room, -600);
    // a loop count of 1 plays it twice in all
    FMOD_Channel_SetLoopCount(c, 1);
    // From 300 ms this pass has 200 ms left and one repeat adds 500, so 0.8 s outlasts both.
    g_now += 0.8;
    EXPECT_FALSE(Playing(c));
}

TEST_F(FmodLayer, ThirtyTwoChannelsAndNoneStolen) {
    InitNoSound();
    FMOD_SOUND* sound = Tone(0.5);
    FMOD_CHANNEL* first = nullptr;
    FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &first);
    // Starts at 1 because the first channel is already taken; after the loop all 32 are in use.
    for (int i = 1; i < 32; ++i) {
        FMOD_CHANNEL* c = nullptr;
        ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &c), FMOD_OK);
    }
    FMOD_CHANNEL* extra = nullptr;
    // The next request fails and leaves a null handle. The oldest channel plays on, as the last
    // check confirms.
    EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &extra), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(extra, nullptr);
    EXPECT_TRUE(Playing(first));
}

TEST_F(FmodLayer, SamplesThatDoNotDecodeAreRefused) {
    InitNoSound();
    const std::vector<uint8_t> wav = MakeWavImage(SineTone(8000, 0.1, 300, 0.5), 8000, 1);
    // 30 bytes end inside the wave header, before any sample.
    std::vector<uint8_t> cut(wav.begin(), wav.begin() + 30);
    std::vector<uint8_t> junk(400, 0x5A);
    // Two images are damaged. The last two cases pass a good wave under a type that is not
    // supported, so there the claimed type alone brings the refusal.
    struct Case {
        const std::vector<uint8_t>* image;
        int type;
        FMOD_RESULT result;
    } cases[] = {{&cut, FMOD_SOUND_TYPE_WAV, FMOD_ERR_FORMAT},
                 {&junk, FMOD_SOUND_TYPE_UNKNOWN, FMOD_ERR_FORMAT},
                 {&wav, FMOD_SOUND_TYPE_XMA, FMOD_ERR_FORMAT},
                 {&wav, FMOD_SOUND_TYPE_FSB, FMOD_ERR_FORMAT}};
    for (const Case& c : cases) {
        // Non-null at first, so the check below proves that a failed create clears it.
        FMOD_SOUND* s = reinterpret_cast<FMOD_SOUND*>(1);
        EXPECT_EQ(Create(*c.image, &s, c.type), c.result);
        EXPECT_EQ(s, nullptr);
    }
    EXPECT_STRNE(FMOD_ErrorString(FMOD_ERR_FORMAT), "Unknown error.");
    // Ogg Vorbis decodes too
    FMOD_SOUND* ogg = nullptr;
    const std::vector<uint8_t> image = MakeOggImage(SineTone(22050, 0.3, 440, 0.5), 22050, 1, 0.4);
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(Create(image, &ogg, FMOD_SOUND_TYPE_UNKNOWN), FMOD_OK);
    unsigned ms = 0;
    FMOD_Sound_GetLength(ogg, &ms, FMOD_TIMEUNIT_MS);
    EXPECT_NEAR(int(ms), 300, 2);
    int current = 0, maximum = 0;
    FMOD_Memory_GetStats(&current, &maximum);
    // 0.3 s at 22050 is 6615 samples of 2 bytes, 13230 bytes. It is a lower bound, since other
    // memory may be counted too.
    EXPECT_GE(current, 22050 * 3 / 10 * 2);
}

// A FLAC file of 42 bytes, its stream information alone, claims ten minutes
// of 48 kHz stereo: it is refused for holding no sound, and the five of them
// leave the peak memory of a child process within a few megabytes, not the
// 110 MB each claim would take.
TEST_F(FmodLayer, ShortFilesThatClaimTenMinutesTakeOnlyWhatTheyHold) {
    InitNoSound();
    // 4 bytes of marker, 4 of block header and 34 of stream information make the 42.
    std::vector<uint8_t> flac(42, 0);
    std::memcpy(flac.data(), "fLaC", 4);
    flac[4] = 0x80; // the last block: stream information of 34 bytes
    flac[7] = 34;
    flac[8] = 0x10, flac[10] = 0x10; // blocks of 4096 samples
    // Packed as the format lays it out: 20 bits of sample rate, 3 of channels less one, 5 of bits
    // per sample less one, 36 of total samples. 48000 * 600 s = 28800000 samples, at 4 bytes each
    // about 115 million bytes. The loop stores it high byte first at 18, which is 8 + 10 bytes
    // into the stream information.
    const uint64_t fields = (uint64_t(48000) << 44) | (uint64_t(1) << 41) | (uint64_t(15) << 36) | 28800000u;
    for (int i = 0; i < 8; ++i)
        flac[size_t(18 + i)] = uint8_t(fields >> (8 * (7 - i)));
    // Peak memory is a high-water mark that never falls during a process's life, so the growth is
    // measured in a fresh child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        int refused = 0;
        for (int i = 0; i < 5; ++i) {
            FMOD_SOUND* s = nullptr;
            // Counts a refusal only when there is an error and no sound was handed out.
            refused += Create(flac, &s, FMOD_SOUND_TYPE_UNKNOWN) != FMOD_OK && !s;
        }
        ::getrusage(RUSAGE_SELF, &after);
        // Linux reports the peak in kilobytes. The growth leaves through the exit status, which
        // has 8 bits, so it is capped at 200 and 255 is kept for a claim that was accepted. _exit
        // skips the exit handlers the child inherited from the test runner.
        const long grownMb = (after.ru_maxrss - before.ru_maxrss) / 1024;
        ::_exit(refused == 5 ? int(std::min(grownMb, 200L)) : 255);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 255) << "a claim of ten minutes was taken";
    EXPECT_LT(WEXITSTATUS(status), 16) << "peak memory grew by this many MB";
}

TEST_F(FmodLayer, VersionAndUnknownOutputs) {
    unsigned version = 0;
    FMOD_System_GetVersion(system, &version);
    EXPECT_GE(version, 0x44413u);
    FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_WASAPI);
    // An output type that is not supported shows up as an error at Init.
    EXPECT_EQ(FMOD_System_Init(system, 32, 0, nullptr), FMOD_ERR_OUTPUT_INIT);
}


// ---- streams ----

std::string TempFile(const char* tag, const std::vector<uint8_t>& bytes) {
    // The process id keeps test runs in parallel off each other's files. The caller removes the
    // file.
    char path[256];
    std::snprintf(path, sizeof(path), "/tmp/fmodstream_%d_%s", int(getpid()), tag);
    FILE* f = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Starts as the error state, so a call that wrote nothing could not pass for ready. Callers ask
// once, without polling, and expect a settled answer unless stream opens are being held.
int OpenState(FMOD_SOUND* s) {
    FMOD_OPENSTATE state = FMOD_OPENSTATE_ERROR;
    EXPECT_EQ(FMOD_Sound_GetOpenState(s, &state, nullptr, nullptr), FMOD_OK);
    return state;
}

const unsigned kStreamMode = FMOD_LOOP_NORMAL | FMOD_2D | FMOD_SOFTWARE | FMOD_NONBLOCKING | FMOD_IGNORETAGS;

TEST_F(FmodLayer, NonBlockingStreamsLoadOnTheWorkerThenPlayAndLoopTheirCount) {
    InitNoSound();
    const std::string path = TempFile("a.ogg", MakeOggImage(SineTone(22050, 1.0, 440, 0.5), 22050, 1, 0.4));
    // Held before the stream is created, otherwise the worker might finish before the loading
    // state is looked at.
    FMOD_Debug_HoldStreamOpens(true);
    int before = 0, loaded = 0, maximum = 0;
    FMOD_Memory_GetStats(&before, &maximum);
    FMOD_SOUND* s = nullptr;
    ASSERT_EQ(FMOD_System_CreateStream(system, path.c_str(), kStreamMode, nullptr, &s), FMOD_OK);
    EXPECT_EQ(OpenState(s), FMOD_OPENSTATE_LOADING);
    FMOD_CHANNEL* c = nullptr;
    // A stream that is still loading cannot be played, and the call says so instead of waiting.
    EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, s, false, &c), FMOD_ERR_NOTREADY);
    FMOD_Debug_HoldStreamOpens(false);
    EXPECT_EQ(OpenState(s), FMOD_OPENSTATE_READY);
    // the stream's decoded second counts in the sound memory until it is released
    FMOD_Memory_GetStats(&loaded, &maximum);
    // One second of mono at 22050 samples, 2 bytes each: 44100 bytes.
    EXPECT_EQ(loaded - before, 22050 * 2);
    unsigned length = 0;
    FMOD_Sound_GetLength(s, &length, FMOD_TIMEUNIT_MS);
    EXPECT_NEAR(length, 1000, 2);
    char name[256];
    FMOD_Sound_GetName(s, name, sizeof(name));
    EXPECT_EQ(path, name);
    // the stream's loop mode reaches its channel; a loop count of 1 plays it twice
    ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, s, false, &c), FMOD_OK);
    FMOD_Channel_SetLoopCount(c, 1);
    // 1.5 s is half way through the second pass; the 0.6 s added later takes it to 2.1 s, past the
    // two passes.
    g_now += 1.5;
    EXPECT_TRUE(Playing(c));
    EXPECT_NEAR(PositionMs(c), 500, 2);
    g_now += 0.6;
    EXPECT_FALSE(Playing(c));
    // released while still loading: nothing is left behind
    FMOD_Debug_HoldStreamOpens(true);
    FMOD_SOUND* pending = nullptr;
    ASSERT_EQ(FMOD_System_CreateStream(system, path.c_str(), kStreamMode, nullptr, &pending), FMOD_OK);
    // Released while the open is held back, so the worker is let go only after the sound has been
    // given up. The memory count below must return to its first value, which covers this stream
    // and the played one.
    EXPECT_EQ(FMOD_Sound_Release(pending), FMOD_OK);
    FMOD_Debug_HoldStreamOpens(false);
    EXPECT_EQ(FMOD_Sound_Release(s), FMOD_OK);
    int after = 0;
    FMOD_Memory_GetStats(&after, &maximum);
    EXPECT_EQ(after, before);
    std::remove(path.c_str());
}

// A file in memory for the callbacks below. It counts opens and closes, and `at` is the read
// position.
struct Image {
    std::vector<uint8_t> bytes;
    int opens = 0, closes = 0;
    size_t at = 0;
};

// The image arrives as the user data set in the info block and is handed back as the file handle,
// which is how the other callbacks find it.
FMOD_RESULT CbOpen(const char*, int, unsigned* size, void** handle, void** user) {
    Image* im = static_cast<Image*>(*user);
    ++im->opens;
    *size = unsigned(im->bytes.size());
    *handle = im;
    return FMOD_OK;
}
// Only counts. The image belongs to the test, which keeps it alive until the stream has been read.
FMOD_RESULT CbClose(void* handle, void*) {
    ++static_cast<Image*>(handle)->closes;
    return FMOD_OK;
}
FMOD_RESULT CbRead(void* handle, void* out, unsigned n, unsigned* got, void*) {
    Image* im = static_cast<Image*>(handle);
    // A request beyond the end gets what is left: with 10 bytes remaining and 64 asked for, 10 are
    // copied and the end-of-file code is returned along with them.
    const size_t k = std::min<size_t>(n, im->bytes.size() - im->at);
    std::memcpy(out, im->bytes.data() + im->at, k);
    im->at += k;
    *got = unsigned(k);
    return k < n ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT CbSeek(void* handle, unsigned pos, void*) {
    static_cast<Image*>(handle)->at = pos;
    return FMOD_OK;
}

TEST_F(FmodLayer, StreamsOpenFromAFileRegionOrThroughFileCallbacks) {
    InitNoSound();
    const std::vector<uint8_t> ogg = MakeOggImage(SineTone(22050, 0.5, 440, 0.5), 22050, 1, 0.4);
    // an entry inside a bigger file, as a pack holds it
    std::vector<uint8_t> pack(1000, 0xAB);
    // Filler on both sides means that a wrong offset would not start on the stream's first byte.
    // Offset 1000 and the length pick out just the entry.
    pack.insert(pack.end(), ogg.begin(), ogg.end());
    pack.insert(pack.end(), 500, 0xCD);
    const std::string path = TempFile("pack.dat", pack);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.fileoffset = 1000;
    info.length = unsigned(ogg.size());
    FMOD_SOUND* s = nullptr;
    ASSERT_EQ(FMOD_System_CreateStream(system, path.c_str(), kStreamMode, &info, &s), FMOD_OK);
    EXPECT_EQ(OpenState(s), FMOD_OPENSTATE_READY);
    unsigned length = 0;
    FMOD_Sound_GetLength(s, &length, FMOD_TIMEUNIT_MS);
    EXPECT_NEAR(length, 500, 2);
    // the callbacks: opened once, closed once the stream is read
    Image im;
    im.bytes = ogg;
    FMOD_CREATESOUNDEXINFO cb{};
    cb.cbsize = sizeof(cb);
    cb.useropen = CbOpen;
    cb.userclose = CbClose;
    cb.userread = CbRead;
    cb.userseek = CbSeek;
    cb.fileuserdata = &im;
    FMOD_SOUND* t = nullptr;
    ASSERT_EQ(FMOD_System_CreateStream(system, "image", kStreamMode, &cb, &t), FMOD_OK);
    EXPECT_EQ(OpenState(t), FMOD_OPENSTATE_READY);
    // Both counts are already 1 when the stream is ready, so the file is not kept open for
    // playback.
    EXPECT_EQ(im.opens, 1);
    EXPECT_EQ(im.closes, 1);
    // errors: a missing file at once, damaged data as the error state
    FMOD_SOUND* u = nullptr;
    EXPECT_EQ(FMOD_System_CreateStream(system, "/nonexistent/x.ogg", kStreamMode, nullptr, &u), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(u, nullptr);
    const std::string junk = TempFile("junk.ogg", std::vector<uint8_t>(300, 7));
    // The create call succeeds here because the file exists. The damage shows only in the open
    // state, and playing then gives the same code as a stream still loading.
    ASSERT_EQ(FMOD_System_CreateStream(system, junk.c_str(), kStreamMode, nullptr, &u), FMOD_OK);
    EXPECT_EQ(OpenState(u), FMOD_OPENSTATE_ERROR);
    FMOD_CHANNEL* c = nullptr;
    EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, u, false, &c), FMOD_ERR_NOTREADY);
    std::remove(path.c_str());
    std::remove(junk.c_str());
}

float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

TEST_F(FmodLayer, WaveDataIsWhatTheOutputAndEachGroupPlay) {
    // The speaker mode has to be set before Init, and it makes the output two channels wide.
    FMOD_System_SetSpeakerMode(system, FMOD_SPEAKERMODE_STEREO);
    InitNoSound();
    FMOD_SOUND* full = nullptr;
    // 441 Hz at 22050 is 50 samples a cycle at full scale, so some sample comes within a hundredth
    // of the peak: sin(86.4°) is 0.998.
    ASSERT_EQ(Create(MakeWavImage(SineTone(22050, 2.0, 441, 1.0), 22050, 1), &full), FMOD_OK);
    FMOD_CHANNELGROUP* music = nullptr;
    FMOD_System_CreateChannelGroup(system, "music", &music);
    FMOD_CHANNEL* c = nullptr;
    FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, full, false, &c);
    FMOD_Channel_SetChannelGroup(c, music);
    // Left plays at 1 and right at 2. The group's right channel therefore peaks at 2.0, which
    // shows that its data is not clipped to 1.
    FMOD_Channel_SetSpeakerMix(c, 1, 2, 0, 0, 0, 0, 0, 0);
    g_now += 0.5;
    std::vector<float> w(2048);
    ASSERT_EQ(FMOD_System_GetWaveData(system, w.data(), 2048, 0), FMOD_OK);
    EXPECT_NEAR(Peak(w), 1.0f, 0.01f);
    ASSERT_EQ(FMOD_ChannelGroup_GetWaveData(music, w.data(), 2048, 1), FMOD_OK);
    EXPECT_NEAR(Peak(w), 2.0f, 0.02f);
    FMOD_CHANNELGROUP* other = nullptr;
    FMOD_System_CreateChannelGroup(system, "voice", &other);
    // No channel belongs to this group, so it reads as silence while the other one plays.
    ASSERT_EQ(FMOD_ChannelGroup_GetWaveData(other, w.data(), 2048, 0), FMOD_OK);
    EXPECT_EQ(Peak(w), 0.0f);
    // a stereo output has no third channel; a paused channel plays nothing
    EXPECT_EQ(FMOD_System_GetWaveData(system, w.data(), 2048, 2), FMOD_ERR_INVALID_PARAM);
    FMOD_Channel_SetPaused(c, true);
    FMOD_System_GetWaveData(system, w.data(), 2048, 0);
    EXPECT_EQ(Peak(w), 0.0f);
}

// The wave writer on a full disk (a file-size limit stands in for one, and
// /dev/full): its first failure is one line, nothing more is written, and a
// regular file keeps a header that counts the whole frames it holds. Each
// case runs in a child process, whose exit code is the count of lines.
int g_soundErrors = 0;
// Adds one for each text that contains the sound error marker; other debug output adds nothing.
void CountSoundErrors(DebugChannel, const char* text, void*) {
    g_soundErrors += std::strstr(text, "ERROR : sound:") != nullptr;
}

TEST_F(FmodLayer, TheWaveWriterStopsAtItsFirstFailedWriteWithOneLine) {
    char folder[] = "/tmp/wavwriterXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // The limit of 100001 is odd while header and frame sizes are even, so it falls inside a frame
    // and the writer has to cut back to whole ones. 40 bytes cannot hold even the header, and two
    // lines are expected there.
    struct Case {
        const char* path; // "" for a file in the folder
        long limit;       // file-size limit in bytes, 0 for none
        int lines;
    } cases[] = {{"", 0, 0}, {"", 100001, 1}, {"", 40, 2}, {"/dev/full", 0, 1}};
    for (const Case& c : cases) {
        const std::string path = *c.path ? std::string(c.path) : std::string(folder) + "/out.wav";
        SCOPED_TRACE(path + " limit " + std::to_string(c.limit));
        ::unlink((std::string(folder) + "/out.wav").c_str());
        // The file-size limit, the ignored signal and the debug sink then stay in the child and
        // cannot affect later tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Passing the size limit raises SIGXFSZ, which by default ends the process. With it
        // ignored, the write fails with an error that the writer can report.
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            if (c.limit > 0) {
                const rlimit r{rlim_t(c.limit), rlim_t(c.limit)};
                ::setrlimit(RLIMIT_FSIZE, &r);
            }
            SetDebugSink(CountSoundErrors, nullptr);
            FMOD_SYSTEM* s = nullptr;
            FMOD_System_Create(&s);
            FMOD_System_SetOutput(s, FMOD_OUTPUTTYPE_WAVWRITER_NRT);
            // 100 matches none of the expected line counts, so a failed Init cannot pass for a
            // result.
            if (FMOD_System_Init(s, 32, 0, const_cast<char*>(path.c_str())) != FMOD_OK)
                ::_exit(100);
            // 120 steps of 1/60 s make two seconds of sound.
            for (int i = 0; i < 120; ++i) {
                g_now += 1.0 / 60.0;
                FMOD_System_Update(s);
            }
            // Released before the count is taken, so errors raised while the file is being
            // finished are counted as well.
            FMOD_System_Release(s);
            ::_exit(g_soundErrors);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.lines);
        if (*c.path || c.limit == 40) // a device, or a file too short for its header
            continue;
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::vector<unsigned char> b(4 << 20);
        b.resize(std::fread(b.data(), 1, b.size(), f));
        std::fclose(f);
        ASSERT_GE(b.size(), 44u);
        // Reads a little-endian value. The top byte is widened to unsigned first, because shifting
        // it by 24 as an int could overflow.
        auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
        // 12 bytes of RIFF header and 8 of format chunk head, then the format data, whose size is
        // stored at 16, then 8 of data chunk head. With 16 bytes of format data that is 44.
        const size_t header = 20 + u32(16) + 8;
        // The channel count at offset 22 times 2 bytes per sample.
        const unsigned frame = unsigned(b[22] | b[23] << 8) * 2u;
        ASSERT_GE(b.size(), header);
        // The RIFF size leaves out its own first 8 bytes. The data size sits in the last 4 bytes
        // of the header and counts only what follows it.
        EXPECT_EQ(u32(4), b.size() - 8);
        EXPECT_EQ(u32(header - 4), b.size() - header);
        EXPECT_EQ((b.size() - header) % frame, 0u);
        if (c.limit > 0)
            EXPECT_LE(b.size(), size_t(c.limit));
        else
            EXPECT_GE(b.size() - header, size_t(FMOD_WAV_RATE) * frame); // a second at least
    }
    ::unlink((std::string(folder) + "/out.wav").c_str());
    ::rmdir(folder);
}

// OpenAL Soft's null backend stands in for a device: it opens, and channels
// play and advance in real time.
TEST(FmodDevice, TheDefaultDeviceOpensAndPlaysUnderTheNullDriver) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    FMOD_SYSTEM* system = nullptr;
    FMOD_System_Create(&system);
    FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_DSOUND);
    ASSERT_EQ(FMOD_System_Init(system, 32, 0, nullptr), FMOD_OK);
    FMOD_SOUND* sound = nullptr;
    const std::vector<uint8_t> image = MakeWavImage(SineTone(22050, 2.0, 440, 0.5), 22050, 1);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(image.size());
    ASSERT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()), FMOD_OPENMEMORY, &info,
                                      &sound),
              FMOD_OK);
    FMOD_CHANNEL* c = nullptr;
    ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &c), FMOD_OK);
    unsigned ms = 0;
    // No test clock is installed here, so real time has to pass. It polls for up to 100 * 20 ms =
    // 2 s and stops as soon as the position moves, while the 2 s sound should still be playing.
    for (int i = 0; i < 100 && ms == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FMOD_System_Update(system);
        FMOD_Channel_GetPosition(c, &ms, FMOD_TIMEUNIT_MS);
    }
    EXPECT_GT(ms, 0u);
    bool playing = false;
    FMOD_Channel_IsPlaying(c, &playing);
    EXPECT_TRUE(playing);
    FMOD_System_Release(system);
    ::unsetenv("ALSOFT_DRIVERS");
}

// The device opened ahead (while the start-up does other work) is the one
// the next device output takes: it plays under the null driver.
TEST(FmodDevice, ADeviceOpenedAheadServesTheNextDeviceOutput) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    FMOD_Platform_OpenDeviceAhead();
    FMOD_Platform_OpenDeviceAhead(); // a second call while the first is pending changes nothing
    FMOD_SYSTEM* system = nullptr;
    FMOD_System_Create(&system);
    FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_DSOUND);
    // Setting the driver before the early open matters, because that is when the device is chosen.
    EXPECT_EQ(FMOD_System_Init(system, 32, 0, nullptr), FMOD_OK);
    FMOD_System_Release(system);
    ::unsetenv("ALSOFT_DRIVERS");
}

// Where no playback node exists, the search runs only when a setting or a
// sound server could still give an output (on a machine with a sound node
// the answer is yes whatever the settings).
TEST(FmodDevice, SettingsOrServersThatCouldGiveAnOutputLetTheSearchRun) {
    // All of these are cleared first, so each case below adds exactly one reason for the search to
    // run.
    const char* const kVars[] = {"ALSOFT_DRIVERS", "ALSOFT_CONF",         "PULSE_SERVER", "PIPEWIRE_REMOTE",
                                 "JACK_DEFAULT_SERVER", "ALSA_CONFIG_PATH", "AUDIODEV",     "HOME",
                                 "XDG_RUNTIME_DIR",     "XDG_CONFIG_HOME"};
    std::vector<std::pair<std::string, bool>> kept;
    for (const char* v : kVars) {
        const char* value = std::getenv(v);
        // The flag keeps an unset variable apart from one set to an empty string, so both can be
        // put back as they were.
        kept.emplace_back(value ? value : "", value != nullptr);
        ::unsetenv(v);
    }
    char folder[] = "/tmp/fmod-output-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // HOME and the runtime folder both point at this empty folder, which hides the user's own
    // sound settings and server sockets.
    const std::string home = folder;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    // The answer with no settings at all: true on a machine with a sound node. Each case must
    // return to it once undone.
    const bool machine = FMOD_Platform_SoundOutputMayExist();
    struct Case {
        const char* var;
        const char* value;
        const char* file; // made under the home folder instead
    } cases[] = {{"ALSOFT_DRIVERS", "null", nullptr},
                 {"PULSE_SERVER", "tcp:localhost", nullptr},
                 {nullptr, nullptr, ".asoundrc"},
                 {nullptr, nullptr, ".alsoftrc"},
                 {nullptr, nullptr, "pipewire-0"}};
    // Each case sets one variable or makes one empty file, expects yes, then takes it away and
    // asks again. The second question shows that the answer is worked out anew and not remembered.
    // For the files, being there is enough.
    for (const Case& c : cases) {
        const std::string path = c.file ? home + "/" + c.file : "";
        if (c.var)
            ::setenv(c.var, c.value, 1);
        else
            std::fclose(std::fopen(path.c_str(), "w"));
        EXPECT_TRUE(FMOD_Platform_SoundOutputMayExist()) << (c.var ? c.var : c.file);
        if (c.var)
            ::unsetenv(c.var);
        else
            ::unlink(path.c_str());
        EXPECT_EQ(FMOD_Platform_SoundOutputMayExist(), machine) << (c.var ? c.var : c.file);
    }
    ::rmdir(folder);
    // Entries were saved in the order of kVars, so the same index names the variable. This also
    // restores HOME and the runtime folder.
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].second)
            ::setenv(kVars[i], kept[i].first.c_str(), 1);
        else
            ::unsetenv(kVars[i]);
}

} // namespace
