// CSoundFMod over the sound library: start-up, the sample table, playing,
// the per-frame update and pause, emitters, and rendered output in virtual time.
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "GvarTableCheck.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"
#include "Sound/SoundFMod.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/TempUserHome.h"
#include "platform/fmod/FmodEx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Virtual clock, in seconds, that the sound library reads once SetUp installs it. It moves only
// when the library sleeps or a test adds to it, so the tests' timing does not depend on the
// machine's speed.
double g_systemNow = 0.0;
double SystemNow(void*) {
    return g_systemNow;
}
void SystemSleep(void*, unsigned ms) {
    // Milliseconds become seconds here: a sleep of 250 adds 0.25 and returns at once.
    g_systemNow += ms / 1000.0;
}
// Read by the hook lambdas that SetUp installs. The lambdas capture nothing and look at these
// globals on every call, so a test can change an answer while the sound system is running.
bool g_quit = false, g_closing = false;
int g_preload = 0;
std::string g_systemLog;
// The log only grows within a test, so a count of lines covers everything since SetUp cleared it,
// start-up included.
void SystemSink(DebugChannel, const char* text, void*) {
    g_systemLog += text;
    if (std::getenv("SOUND_TEST_LOG"))
        std::fputs(text, stderr);
}

// The cast is unchecked, as in the two setters below: the name must be registered, and with the
// type that the setter expects.
void SystemSetI(const char* name, int v) {
    static_cast<cIGvar*>(FindGvar(name))->SetValue(v);
}
void SetF(const char* name, float v) {
    static_cast<cFGvar*>(FindGvar(name))->SetValue(v);
}
void SystemSetS(const char* name, const char* v) {
    static_cast<cSGvar*>(FindGvar(name))->SetValue(v);
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int SystemCount(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        game = home.Root() + "/game";
        fs::create_directories(game + "/Sounds/Other");
        // The wave files below are written to relative paths, so the working directory has to
        // change before the first of them.
        ASSERT_EQ(::chdir(game.c_str()), 0);
        SetDataRoot((game + "/").c_str());
        // Cached paths and mounted packs are process-wide state. They are dropped before the new
        // folder is used, so that nothing found for an earlier test answers for this one.
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose files
        WriteWavFile("Sounds/Tone.wav", SineTone(22050, 1.0, 440, 0.5), 22050, 1);
        WriteWavFile("Sounds/Half.wav", SineTone(22050, 0.5, 440, 0.5), 22050, 1);
        WriteWavFile("Sounds/Noise.wav", WhiteNoise(48000, 1.0, 0.5, 7), 48000, 1);
        WriteWavFile("Sounds/Step.wav", SineTone(22050, 0.2, 200, 0.5), 22050, 1);
        // Has the same file name as the sample above but lasts 0.3 s instead of 0.2 s, so the
        // length of a loaded "Step" tells which of the two was taken.
        WriteWavFile("Sounds/Other/Step.wav", SineTone(22050, 0.3, 300, 0.5), 22050, 1);
        // The contents are an ordinary wave file and only the extension differs, so a refusal
        // cannot be put down to damaged data.
        WriteWavFile("Sounds/Clip.xma", SineTone(22050, 0.3, 300, 0.5), 22050, 1);
        // Starts with the RIFF letters and then turns into plain text, which gives a file that
        // exists and opens but cannot be decoded.
        std::ofstream("Sounds/Bad.wav") << "RIFF this is not a wave file at all";
        SystemSetI("SoundInit", 1);
        SystemSetS("S_SoundOutputType", "nosound");
        SystemSetS("S_PlayMute", "");
        // Variables keep their values from one test to the next in the same process. Any variable
        // that a test here changes needs its starting value set again in this function.
        for (const char* v : {"S_SkipPlay", "S_SkipUpdates", "SndFakeLoad", "S_PauseGameSounds", "S_ReverbType"})
            SystemSetI(v, 0);
        SetF("S_ReverbLevel", 1.0f);
        SetF("S_LowPassCutoff", 22000.0f);
        SetF("S_LowPassResonance", 1.0f);
        SetF("SoundMainVolume", 0.8f);
        SetF("SoundMasterLevel", 0.4f);
        SetF("S_PitchScale", 1.0f);
        g_quit = g_closing = false;
        g_preload = 0;
        SoundHooks& h = GetSoundHooks();
        // Back to the defaults first, so that only the three hooks assigned below are in force.
        h = SoundHooks();
        h.quitting = [] { return g_quit; };
        h.closing = [] { return g_closing; };
        h.preloadMode = [] { return g_preload; };
        g_systemNow = 50.0;
        // Installed before any test starts the sound system, so the library sees virtual time from
        // its first reading, which is 50 s.
        FMOD_Clock_Install(SystemNow, SystemSleep, nullptr);
        g_systemLog.clear();
        SetDebugSink(SystemSink, nullptr);
    }
    void TearDown() override {
        // Shut down first, while the virtual clock, the log sink and the hooks are still in place
        // for whatever the shutdown calls.
        SoundSystemShutdown();
        SetSoundWavOutput("");
        FMOD_Clock_Install(nullptr, nullptr, nullptr);
        SetDebugSink(nullptr, nullptr);
        GetSoundHooks() = SoundHooks();
        SystemSetS("S_SoundOutputType", "");
        ::unsetenv("ALSOFT_DRIVERS");
        SetDataRoot("");
        // The temporary home is a member and is destroyed only after this function, so by then the
        // process no longer stands inside its folder.
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    CSoundFMod* Sys() { return static_cast<CSoundFMod*>(GetSoundSys()); }
    int Playing() {
        // Stays -1 if the library does not fill it in, which no expected count can match.
        int n = -1;
        FMOD_System_GetChannelsPlaying(GetSoundLibrarySystem(), &n);
        return n;
    }
    FMOD_CHANNEL* Play(const char* key, sSoundParams p = sSoundParams()) { return Sys()->PlayWithParams(key, p); }

    TempUserHome home;
    std::string game;
    std::string m_cwd;
};

// The last column is the declared default, not the current value: SetUp has already set
// S_SoundOutputType to "nosound", yet its row expects an empty text.
TEST_F(SoundSystemTest, Variables) {
    const GvarRow rows[] = {
        {"SoundInit", GVAR_TYPE_INT, 0, "1"},
        {"S_SoundOutputType", GVAR_TYPE_STRING, 0, ""},
        {"S_DSPBufferSize", GVAR_TYPE_INT, 0, "1024"},
        {"SoundMasterLevel", GVAR_TYPE_FLOAT, 0, "0.4"},
        {"SoundMainVolume", GVAR_TYPE_FLOAT, GV_PRG_CFG, "0.8"},
        {"S_PitchScale", GVAR_TYPE_FLOAT, 0, "1"},
        {"S_PlayMute", GVAR_TYPE_STRING, 0, ""},
        {"S_SkipPlay", GVAR_TYPE_INT, 0, "0"},
        {"S_SkipUpdates", GVAR_TYPE_INT, 0, "0"},
        {"S_PriorityMode", GVAR_TYPE_INT, 0, "1"},
        {"S_ReverbType", GVAR_TYPE_INT, 0, "0"},
        {"S_ReverbLevel", GVAR_TYPE_FLOAT, 0, "1"},
        {"S_LowPassCutoff", GVAR_TYPE_FLOAT, 0, "22000"},
        {"S_LowPassResonance", GVAR_TYPE_FLOAT, 0, "1"},
        {"SndFakeLoad", GVAR_TYPE_INT, 0, "0"},
        {"S_PauseGameSounds", GVAR_TYPE_INT, 0, "0"},
        {"SoundAttenIni", GVAR_TYPE_FLOAT, 0, "100"},
        {"SoundAttenEnd", GVAR_TYPE_FLOAT, 0, "1500"},
        {"SoundDopplerLevel", GVAR_TYPE_FLOAT, 0, "1"},
        {"SoundWideness", GVAR_TYPE_FLOAT, 0, "12"},
        {"SoundShowSetMode", GVAR_TYPE_INT, 0, "0"},
    };
    CheckGvarTable(rows);
}

TEST_F(SoundSystemTest, StartUpChoosesTheOutputAndFallsBackToNoSound) {
    // Names match without regard to case, and a name that is not known gives the same type as the
    // empty one: "alsa" and "" are both 6.
    const struct {
        const char* name;
        int type;
    } names[] = {{"auto", 0}, {"NOSOUND", 2}, {"WavWriter", 3}, {"wavwriterNRT", 5}, {"dsound", 6},
                 {"WinMM", 7}, {"ASIO", 9},    {"", 6},           {"alsa", 6}};
    for (const auto& n : names)
        EXPECT_EQ(SoundOutputTypeFromName(n.name), n.type) << n.name;
    // The two numbers are neighbours, which pins the lowest accepted version to exactly 0x44413.
    EXPECT_FALSE(SoundLibraryVersionSupported(0x44412));
    EXPECT_TRUE(SoundLibraryVersionSupported(0x44413));

    // No device can open: the system still starts, silent, with 5.1 for "asio".
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    // This spelling asks for type 9 of the table above. The output read back further down is the
    // silent one, while the 5.1 speaker mode that goes with "asio" survives the fallback.
    SystemSetS("S_SoundOutputType", "Asio");
    SoundSystemInit();
    EXPECT_NE(g_systemLog.find("Sound system initialized\n"), std::string::npos);
    ASSERT_NE(GetSoundLibrarySystem(), nullptr);
    int output = -1, speakers = -1;
    FMOD_System_GetOutput(GetSoundLibrarySystem(), &output);
    FMOD_System_GetSpeakerMode(GetSoundLibrarySystem(), &speakers);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
    EXPECT_EQ(speakers, FMOD_SPEAKERMODE_5POINT1);
    // A silent system must still behave like a full one: samples load and playing hands out a
    // channel.
    Sys()->LoadSound("Sounds/Tone.wav");
    EXPECT_NE(Play("Tone"), nullptr);
    SoundSystemShutdown();
    EXPECT_NE(g_systemLog.find("Sound system closed\n"), std::string::npos);

    // SoundInit 0: no library; loads keep keys, nothing plays.
    SystemSetI("SoundInit", 0);
    SoundSystemInit();
    EXPECT_EQ(GetSoundLibrarySystem(), nullptr);
    Sys()->LoadSound("Sounds/Tone.wav");
    // A key can exist without a sound. Code that looks up a sample has to test both the entry and
    // its sound pointer before using it.
    ASSERT_NE(Sys()->FindSample("Tone"), nullptr);
    EXPECT_EQ(Sys()->FindSample("Tone")->sound, nullptr);
    EXPECT_EQ(Play("Tone"), nullptr);
    // Starting from -1 shows that the zeros were written by the call and were not simply left
    // over.
    int current = -1, maximum = -1;
    GetSoundMemoryStats(current, maximum);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(maximum, 0);
}

TEST_F(SoundSystemTest, SampleLoadingEdgeCases) {
    SoundSystemInit();
    CSoundFMod* s = Sys();
    s->LoadSound("Sounds/Tone.wav");
    s->LoadSound("Sounds/Tone.wav");
    // One "Loading sound" line is logged for each real attempt, so counting the lines shows
    // whether the second call went to the file or was answered from the table.
    EXPECT_EQ(SystemCount(g_systemLog, "Loading sound: Sounds/Tone.wav\n"), 1);
    // the same file name in another folder is the same key: the first stays
    s->LoadSound("Sounds/Step.wav");
    s->LoadSound("Sounds/Other/Step.wav");
    EXPECT_EQ(SystemCount(g_systemLog, "Loading sound: Sounds/Other/Step.wav"), 0);
    unsigned ms = 0;
    // The lookup ignores case. 200 ms is the length of Sounds/Step.wav; the file in the other
    // folder would give 300.
    FMOD_Sound_GetLength(s->FindSample("STEP")->sound, &ms, FMOD_TIMEUNIT_MS);
    EXPECT_EQ(ms, 200u);
    // a missing file adds nothing and is tried again
    s->LoadSound("Sounds/Late.wav");
    EXPECT_NE(g_systemLog.find("MISSING : Sounds/Late.wav"), std::string::npos);
    EXPECT_EQ(s->FindSample("Late"), nullptr);
    // The file appears after the failed attempt and no cache is flushed in between, so the failure
    // must not be remembered for the next call to succeed.
    WriteWavFile("Sounds/Late.wav", SineTone(22050, 0.1, 300, 0.5), 22050, 1);
    s->LoadSound("Sounds/Late.wav");
    ASSERT_NE(s->FindSample("Late"), nullptr);
    EXPECT_NE(s->FindSample("Late")->sound, nullptr);
    // damaged and unsupported samples keep their key without a sound and are not retried
    for (const char* path : {"Sounds/Bad.wav", "Sounds/Clip.xma"}) {
        s->LoadSound(path);
        s->LoadSound(path);
        EXPECT_EQ(SystemCount(g_systemLog, std::string("Loading sound: ") + path + "\n"), 1) << g_systemLog;
        // "Sounds/" is seven characters long, so index 7 is the first letter of the file name. The
        // log is not cleared between the two paths, hence one error after Bad.wav and two in all
        // after Clip.xma.
        EXPECT_EQ(SystemCount(g_systemLog, std::string("SOUND ERROR: ")), path[7] == 'B' ? 1 : 2) << g_systemLog;
    }
    for (const char* key : {"Bad", "Clip"}) {
        ASSERT_NE(s->FindSample(key), nullptr);
        EXPECT_EQ(s->FindSample(key)->sound, nullptr);
        EXPECT_EQ(Play(key), nullptr);
    }
    // fake loads register keys only; the closing application loads nothing
    SystemSetI("SndFakeLoad", 1);
    s->LoadSound("Sounds/Half.wav");
    ASSERT_NE(s->FindSample("Half"), nullptr);
    EXPECT_EQ(s->FindSample("Half")->sound, nullptr);
    SystemSetI("SndFakeLoad", 0);
    // Stricter than a fake load: while the application is closing not even the key is added, so
    // the lookup below finds nothing at all.
    g_closing = true;
    s->LoadSound("Sounds/Noise.wav");
    EXPECT_EQ(s->FindSample("Noise"), nullptr);
}

TEST_F(SoundSystemTest, PreloadedSamplesOutliveALevelsRelease) {
    SoundSystemInit();
    // The preload mode counts at the moment of loading. Step is loaded while it is 1 and survives
    // ReleaseAll(false); the others are loaded after it went back to 0 and do not.
    g_preload = 1;
    Sys()->LoadSound("Sounds/Step.wav");
    g_preload = 0;
    Sys()->LoadSound("Sounds/Tone.wav");
    Sys()->LoadSound("Sounds/Half.wav");
    FMOD_CHANNEL* c = Play("Tone");
    ASSERT_NE(c, nullptr);
    // Releasing by key ignores case as well, and removes the entry from the table, not just its
    // sound.
    Sys()->ReleaseSound("half");
    EXPECT_EQ(Sys()->FindSample("Half"), nullptr);
    Sys()->ReleaseAll(false);
    EXPECT_NE(Sys()->FindSample("Step"), nullptr);
    EXPECT_EQ(Sys()->FindSample("Tone"), nullptr);
    // The call's result is what matters, not this flag: the handle itself is refused once the
    // sample is gone, so code that keeps a channel must expect an error and not just "not
    // playing".
    bool playing = true;
    EXPECT_NE(FMOD_Channel_IsPlaying(c, &playing), FMOD_OK); // its channel went with it
    // With true the preloaded samples go too, which leaves the table empty.
    Sys()->ReleaseAll(true);
    EXPECT_EQ(Sys()->GetSampleCount(), 0);
}

TEST_F(SoundSystemTest, WhatKeepsASoundFromPlaying) {
    SoundSystemInit();
    for (const char* p : {"Sounds/Tone.wav", "Sounds/Step.wav", "Sounds/Half.wav"})
        Sys()->LoadSound(p);
    sSoundParams quiet;
    // Too quiet to be heard, so the request is turned down before it takes one of the limited
    // channels.
    quiet.volume = 0.004f;
    EXPECT_EQ(Play("Tone", quiet), nullptr);
    EXPECT_EQ(Play("Unknown"), nullptr);
    // Despite its name, the variable holds the pattern of what may still play: with "Step*" the
    // tone is refused and the step is heard. An empty pattern lets everything through.
    SystemSetS("S_PlayMute", "Step*");
    EXPECT_EQ(Play("Tone"), nullptr);
    EXPECT_NE(Play("Step"), nullptr);
    // A question mark stands for one character, so "H?lf" matches Half.
    SystemSetS("S_PlayMute", "H?lf");
    EXPECT_NE(Play("Half"), nullptr);
    SystemSetS("S_PlayMute", "");
    SystemSetI("S_SkipPlay", 1);
    EXPECT_EQ(Play("Tone"), nullptr);
    SystemSetI("S_SkipPlay", 0);
    g_quit = true;
    EXPECT_EQ(Play("Tone"), nullptr);
    g_quit = false;
    // The sound system takes over a new main volume in Update, so Update has to run after each
    // change before Play reflects it.
    SetF("SoundMainVolume", 0.0f);
    Sys()->Update();
    EXPECT_EQ(Play("Tone"), nullptr);
    SetF("SoundMainVolume", 0.8f);
    Sys()->Update();
    // The two are Step and Half from the pattern checks above. The virtual clock has not been
    // moved, so neither has reached its end, however long the test really takes.
    EXPECT_EQ(Playing(), 2);
    // Starts at 2 because two channels are already in use. The loop fills the rest, and the
    // request after it finds none free.
    for (int i = 2; i < CSoundFMod::CHANNELS; ++i)
        ASSERT_NE(Play("Tone"), nullptr);
    EXPECT_EQ(Play("Tone"), nullptr); // nothing is stolen
}

TEST_F(SoundSystemTest, ChannelsTakeTheirGroupFrequencyRoomAndLevels) {
    SoundSystemInit();
    Sys()->LoadSound("Sounds/Tone.wav");
    FMOD_CHANNELGROUP* master = nullptr;
    FMOD_System_GetMasterChannelGroup(GetSoundLibrarySystem(), &master);
    // Kind 1 is split by its filter share: a full share goes to the filtered group and 0.5 to the
    // unfiltered one. A kind outside the known ones, here 7, lands in the master group like kind
    // 0.
    const struct {
        int kind;
        float share;
        FMOD_CHANNELGROUP* group;
    } groups[] = {{0, 1, master},
                  {1, 1, GetSoundGroup(SG_FILTERED)},
                  {1, 0.5f, GetSoundGroup(SG_UNFILTERED)},
                  {2, 1, GetSoundGroup(SG_UNPAUSED)},
                  {7, 1, master}};
    for (const auto& g : groups) {
        sSoundParams p;
        p.groupKind = uint8_t(g.kind);
        p.filterShare = g.share;
        FMOD_CHANNEL* c = Play("Tone", p);
        FMOD_CHANNELGROUP* got = nullptr;
        FMOD_Channel_GetChannelGroup(c, &got);
        EXPECT_EQ(got, g.group) << g.kind << " " << g.share;
    }
    // Pitch multiplies the sample's own rate of 22050 Hz and the result is held between 200 and
    // 100000. 150/22050 would give 150 Hz and is raised to 200; 10 would give 220500 and is cut to
    // 100000; 2 gives 44100.
    const struct {
        float pitch, frequency;
    } pitches[] = {{1.0f, 22050}, {150.0f / 22050, 200}, {10.0f, 100000}, {2.0f, 44100}};
    for (const auto& f : pitches) {
        sSoundParams p;
        p.pitch = f.pitch;
        float frequency = 0;
        FMOD_Channel_GetFrequency(Play("Tone", p), &frequency);
        EXPECT_FLOAT_EQ(frequency, f.frequency) << f.pitch;
    }
    // Room is in hundredths of a decibel, so half the reverb is about 6 dB less, or -600. 4.0
    // would be about +12 dB and is held at 1000. 0.0005 would be about -66 dB but gets the bottom
    // value, -10000, outright.
    const struct {
        float reverb;
        int room;
    } rooms[] = {{1.0f, 0}, {0.5f, -600}, {0.0005f, -10000}, {4.0f, 1000}};
    for (const auto& r : rooms) {
        sSoundParams p;
        p.reverb = r.reverb;
        FMOD_REVERB_CHANNELPROPERTIES props{};
        FMOD_Channel_GetReverbProperties(Play("Tone", p), &props);
        EXPECT_EQ(props.Room, r.room) << r.reverb;
    }
    // On a 5.1 output the side levels join the back ones; the volume takes both levels.
    sSoundParams p;
    p.outVolume = 1.0f;
    // All levels are cleared first, so that what is read back can only come from the two set
    // below: 0.2 + 0.3 = 0.5 at the back and nothing left at the side.
    for (float& l : p.levels)
        l = 0.0f;
    p.levels[SPK_BL] = 0.2f;
    p.levels[SPK_SL] = 0.3f;
    FMOD_CHANNEL* c = nullptr;
    ASSERT_TRUE(Sys()->PlayEmitter("Tone", p, c));
    float levels[8], volume = 0;
    FMOD_Channel_GetSpeakerMix(c, levels);
    FMOD_Channel_GetVolume(c, &volume);
    EXPECT_FALSE(SoundLibraryHas71());
    EXPECT_FLOAT_EQ(levels[SPK_BL], 0.5f);
    EXPECT_FLOAT_EQ(levels[SPK_SL], 0.0f);
    // Master level times main volume as SetUp left them, 0.4 * 0.8 = 0.32, with an outVolume of 1
    // changing nothing.
    EXPECT_FLOAT_EQ(volume, 0.4f * 0.8f);
}

TEST_F(SoundSystemTest, UpdateAppliesReverbAndTheLowPass) {
    SoundSystemInit();
    FMOD_REVERB_PROPERTIES props{};
    // Start-up may already have applied the reverb, so only the difference from this count is
    // compared.
    const int start = Sys()->GetReverbUpdates();
    // The accessor returns a reference to the setting, and the next Update picks the change up.
    // The second Update sees nothing new and must not apply the reverb again.
    SoundReverbType() = 30;
    Sys()->Update();
    Sys()->Update();
    EXPECT_EQ(Sys()->GetReverbUpdates(), start + 1);
    FMOD_System_GetReverbProperties(GetSoundLibrarySystem(), &props);
    EXPECT_EQ(props.Room, -1000);
    EXPECT_EQ(props.DecayTime, 0.0f); // the all-zero entry
    EXPECT_NE(g_systemLog.find("update_reverb_prop: type=30, level=1.00, main=1.00\n"), std::string::npos);
    SoundReverbType() = 3;
    SoundReverbLevel() = 0.0f;
    Sys()->Update();
    FMOD_System_GetReverbProperties(GetSoundLibrarySystem(), &props);
    // A level of 0 takes only Room to the bottom. The decay time still comes from preset 3, so the
    // level does not replace the chosen type.
    EXPECT_EQ(props.Room, -10000);
    EXPECT_EQ(props.DecayTime, FMOD_ReverbPreset(3).DecayTime);
    SoundReverbLevel() = 0.5f;
    Sys()->Update();
    FMOD_System_GetReverbProperties(GetSoundLibrarySystem(), &props);
    // 600 below -1000, the same loss that a half causes in the per-channel reverb.
    EXPECT_EQ(props.Room, -1600);

    EXPECT_FALSE(Sys()->IsLowPassActive());
    // Lowering the cutoff works at once: a single Update is enough to reach 500. Raising it again
    // is gradual, as the frame counts below show.
    SetF("S_LowPassCutoff", 500.0f);
    Sys()->Update();
    EXPECT_TRUE(Sys()->IsLowPassActive());
    EXPECT_FLOAT_EQ(Sys()->GetCurrentCutoff(), 500.0f);
    SetF("S_LowPassCutoff", 22000.0f);
    for (int i = 0; i < 156; ++i) // 2.6 s of frames
        Sys()->Update();
    EXPECT_TRUE(Sys()->IsLowPassActive());
    // Twelve more frames make 168, or 2.8 s, so the filter switches itself off somewhere between
    // 2.6 and 2.8 s after the cutoff was opened.
    for (int i = 0; i < 12; ++i)
        Sys()->Update();
    EXPECT_FALSE(Sys()->IsLowPassActive());
    EXPECT_EQ(SystemCount(g_systemLog, "update_lowpass_prop: active=0\n"), 2); // start-up and now
}

TEST_F(SoundSystemTest, GamePauseSilencesAtOncePausesNextAndFadesBackIn) {
    SoundSystemInit();
    FMOD_CHANNELGROUP* game = GetSoundGroup(SG_FILTERED);
    // Reads both values afresh from the filtered group, because pausing and fading happen in
    // different frames and have to be told apart.
    auto state = [&](bool* paused, float* volume) {
        FMOD_ChannelGroup_GetPaused(game, paused);
        FMOD_ChannelGroup_GetVolume(game, volume);
    };
    bool paused = false;
    float volume = 0;
    // The volume drops to 0 one frame before the group is paused, and on the way back it rises one
    // frame before the pause is lifted. Each step below is one frame, so an added or removed
    // update shifts all that follows.
    SystemSetI("S_PauseGameSounds", 1);
    SoundSystemUpdateAll();
    state(&paused, &volume);
    EXPECT_FALSE(paused);
    EXPECT_EQ(volume, 0.0f);
    SoundSystemUpdateAll();
    state(&paused, &volume);
    EXPECT_TRUE(paused);
    bool music = false;
    FMOD_ChannelGroup_GetPaused(GetSoundGroup(SG_MUSIC), &music);
    EXPECT_FALSE(music); // music is the shell's to pause
    SystemSetI("S_PauseGameSounds", 0);
    SoundSystemUpdateAll();
    state(&paused, &volume);
    EXPECT_TRUE(paused);
    // The first frame of the fade gives 0.001 + 1/60, about 0.0177, and the group is still paused.
    EXPECT_NEAR(volume, 0.001f + 1.0f / 60, 1e-4f);
    SoundSystemUpdateAll();
    state(&paused, &volume);
    EXPECT_FALSE(paused);
    // With the two frames above this makes 59 steps: 0.001 + 59/60 is about 0.984, still below
    // full. Three more pass 1.0, where the volume is held at exactly 1.
    for (int i = 0; i < 57; ++i)
        SoundSystemUpdateAll();
    state(&paused, &volume);
    EXPECT_LT(volume, 1.0f);
    for (int i = 0; i < 3; ++i)
        SoundSystemUpdateAll();
    state(&paused, &volume);
    EXPECT_EQ(volume, 1.0f);
    // Unlike S_PauseGameSounds, this call stops the music group too.
    SetSoundPaused(true);
    FMOD_ChannelGroup_GetPaused(GetSoundGroup(SG_MUSIC), &music);
    EXPECT_TRUE(music);
    EXPECT_TRUE(IsSoundPaused());
}

TEST_F(SoundSystemTest, LoopingEmittersStopAndRestartByAudibility) {
    SoundSystemInit();
    Sys()->LoadSound("Sounds/Tone.wav");
    Sys()->LoadSound("Sounds/Half.wav");
    sSoundEmitter e;
    e.SetSound("Tone");
    e.params.loop = true;
    e.params.volume = 0.003f;
    EXPECT_FALSE(e.Play()); // inaudible loops do not start
    // Starting and stopping use different volumes. A running loop survives 0.0045 and stops at
    // 0.004; a stopped one stays silent at 0.0045 and returns at 0.005. The gap keeps a sound near
    // the limit from switching on and off. The steps share one emitter, so their order matters.
    const struct {
        float volume;
        bool held;
    } steps[] = {{0.01f, true}, {0.0045f, true}, {0.004f, false}, {0.0045f, false}, {0.005f, true}};
    for (const auto& s : steps) {
        e.params.volume = s.volume;
        e.Update();
        EXPECT_EQ(e.channel != nullptr, s.held) << s.volume;
    }
    // a one-shot that ended lets go of its channel
    sSoundEmitter once;
    once.SetSound("Half");
    ASSERT_TRUE(once.Play());
    EXPECT_TRUE(once.Update());
    // Half lasts 0.5 s, so 0.6 s takes the clock past its end without waiting.
    g_systemNow += 0.6;
    EXPECT_FALSE(once.Update());
    EXPECT_EQ(once.channel, nullptr);
    // a new key stops the old sound
    SoundChannel held = e.channel;
    e.SetSound("Half");
    bool playing = true;
    EXPECT_NE(FMOD_Channel_IsPlaying(held, &playing), FMOD_OK);
}

// Rendered output in virtual time: the wave writer renders exactly the
// frames' time, so what it holds is checked sample by sample.
class SoundRender : public SoundSystemTest {
protected:
    // Runs frames of 1/60 s with the sample playing; returns the 5.1 samples.
    std::vector<int16_t> Render(const char* key, sSoundParams p, int frames, float cutoff = 22000.0f) {
        const std::string wav = home.Root() + "/render.wav";
        // Output file and cutoff are set before start-up, and the file is read only after
        // shutdown, when the writer has finished with it.
        SetSoundWavOutput(wav.c_str());
        SetF("S_LowPassCutoff", cutoff);
        SoundSystemInit();
        Sys()->LoadSound((std::string("Sounds/") + key + ".wav").c_str());
        Sys()->SetListener(0, V3D(), V3D(), V3D());
        // One update before the sample starts, so the listener and the cutoff are already in force
        // when its first sample is rendered.
        Sys()->Update();
        // Kept in the member so that a test can see a refused play as a null pointer. After Render
        // returns the system is closed, and the handle is good for nothing else.
        channel = Sys()->PlayWithParams(key, p);
        for (int i = 0; i < frames; ++i)
            SoundSystemUpdateAll();
        SoundSystemShutdown();
        SetSoundWavOutput("");
        std::ifstream in(wav, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GE(bytes.size(), 68u);
        // The samples are read from byte 68 onward, two bytes each, with the six channels
        // interleaved.
        std::vector<int16_t> pcm((bytes.size() - 68) / 2);
        std::memcpy(pcm.data(), bytes.data() + 68, pcm.size() * 2);
        return pcm;
    }
    // Sum of squares over the chosen channels of each six-sample frame; an incomplete frame at the
    // end is left out. A frame starting 3, 4 adds 9 + 16 = 25 for channels 0 and 1. The sum is a
    // double because it soon outgrows an int.
    static double Energy(const std::vector<int16_t>& pcm, std::initializer_list<int> channels) {
        double e = 0;
        for (size_t i = 0; i + 6 <= pcm.size(); i += 6)
            for (int c : channels)
                e += double(pcm[i + size_t(c)]) * pcm[i + size_t(c)];
        return e;
    }
    // Energy of the sample-to-sample differences: mostly what lies above a few kHz.
    static double HighEnergy(const std::vector<int16_t>& pcm) {
        double e = 0;
        // Starts with the second frame, since each sample is compared with the same channel one
        // frame, or six values, earlier.
        for (size_t i = 6; i + 6 <= pcm.size(); i += 6)
            for (int c = 0; c < 6; ++c) {
                const double d = double(pcm[i + size_t(c)]) - pcm[i - 6 + size_t(c)];
                e += d * d;
            }
        return e;
    }
    FMOD_CHANNEL* channel = nullptr;
};

TEST_F(SoundRender, ToneToTheRightIsLouderOnTheRightAndSilentBeyondItsEnd) {
    sSoundParams p;
    p.spatial = 1.0f;
    p.loop = true;
    p.position = V3D(500, 0, 0);
    const std::vector<int16_t> right = Render("Tone", p, 30);
    // 30 frames of 1/60 s are half a second, or 24000 samples per channel at 48000 Hz.
    EXPECT_NEAR(double(right.size()) / 6, 48000 * 0.5, 2);
    // Channels 0 and 4 are front and back left, 1 and 5 front and back right. Centre and bass are
    // left out because they belong to neither side.
    const double rl = Energy(right, {0, 4}), rr = Energy(right, {1, 5});
    EXPECT_GT(rr, 2 * rl);
    p.position = V3D(-500, 0, 0);
    const std::vector<int16_t> left = Render("Tone", p, 30);
    EXPECT_GT(Energy(left, {0, 4}), 2 * Energy(left, {1, 5}));
    // One unit past the default SoundAttenEnd of 1500, so the play is refused and the channel
    // comes back null.
    p.position = V3D(0, 0, 1501);
    const std::vector<int16_t> far = Render("Tone", p, 30);
    EXPECT_EQ(channel, nullptr);
    EXPECT_LT(Energy(far, {0, 1, 2, 3, 4, 5}), 1e-4 * rr); // the output's dither only
}

TEST_F(SoundRender, AHalfSecondSampleEndsAfterHalfASecond) {
    const std::string wav = home.Root() + "/half.wav";
    SetSoundWavOutput(wav.c_str());
    SoundSystemInit();
    Sys()->LoadSound("Sounds/Half.wav");
    FMOD_CHANNEL* c = Sys()->PlayWithParams("Half", *std::make_unique<sSoundParams>());
    bool playing = false;
    // 29 frames are just short of the half second and 32 just past it, so the end is pinned to
    // within a few frames.
    for (int i = 0; i < 29; ++i)
        SoundSystemUpdateAll();
    FMOD_Channel_IsPlaying(c, &playing);
    EXPECT_TRUE(playing) << "0.483 s";
    for (int i = 0; i < 3; ++i)
        SoundSystemUpdateAll();
    EXPECT_NE(FMOD_Channel_IsPlaying(c, &playing), FMOD_OK) << "0.533 s";
}

TEST_F(SoundRender, TheLowPassRemovesMostOfANoisesHighEnergy) {
    sSoundParams p;
    // Both renders play the same noise file for the same time and differ only in the cutoff, so
    // the ratio measures the filter alone. Each call starts and closes its own sound system.
    const double open = HighEnergy(Render("Noise", p, 30));
    const double filtered = HighEnergy(Render("Noise", p, 30, 500.0f));
    EXPECT_GT(open, 0.0);
    EXPECT_LT(filtered, 0.2 * open);
}

} // namespace
