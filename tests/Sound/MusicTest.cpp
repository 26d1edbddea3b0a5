// Music and voice-over streams on the no-sound output under a manual clock:
// the music slots' opening, rotation, fades and loop counts; voices' paths,
// waits, ducking, groups and placement; the bounded waits.
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "GvarTableCheck.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/Music.h"
#include "Sound/SoundFMod.h"
#include "Sound/SoundStreams.h"
#include "Sound/SoundWorldHooks.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/TempUserHome.h"
#include "platform/fmod/FmodEx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Two fixtures drive the same music and voice code. Streams installs a manual library clock that
// moves when a test advances it or when the sound code sleeps, so waits can be timed exactly;
// MusicRender records the output to a wav file and measures its loudness. Both build a game folder
// under a temporary home, make it the working directory and data root, and set variables and hooks
// before SoundSystemInit. The globals here are shared by the Streams tests and reset in its SetUp.
// Log lines gather in g_log, which a test clears before it counts them.
double g_musicNow = 0.0;
int g_sleeps = 0;
int g_releaseHoldAfter = -1; // sleeps after which held stream opens go on
double MusicNow(void*) {
    return g_musicNow;
}
// Advances the clock instead of blocking, so a wait of five seconds costs no real time and its
// length can be read from g_musicNow. The hold on stream opens is lifted at exactly one sleep;
// with g_releaseHoldAfter at -1 the count never matches.
void MusicSleep(void*, unsigned ms) {
    g_musicNow += ms / 1000.0;
    if (++g_sleeps == g_releaseHoldAfter)
        FMOD_Debug_HoldStreamOpens(false);
}
std::string g_log;
void Sink(DebugChannel, const char* text, void*) {
    g_log += text;
}
// Moves on by one character after each hit, so overlapping hits count too.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
// The cast is unchecked: the name must belong to an integer variable here, and to a string
// variable in SetS.
void SetI(const char* name, int v) {
    static_cast<cIGvar*>(FindGvar(name))->SetValue(v);
}
void SetS(const char* name, const char* v) {
    static_cast<cSGvar*>(FindGvar(name))->SetValue(v);
}

class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        const std::string game = home.Root() + "/game";
        fs::create_directories(game + "/Music");
        fs::create_directories(game + "/Sounds/Voices");
        // The tests write and open files by relative names such as "Music/A.ogg", so the working
        // directory has to be the game folder before the first file is written.
        ASSERT_EQ(::chdir(game.c_str()), 0);
        SetDataRoot((game + "/").c_str());
        // Paths and packs known from an earlier test's folder must not answer for this one.
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr);
        for (const char* name : {"A", "B", "C", "D"})
            WriteOggFile(std::string("Music/") + name + ".ogg", SineTone(22050, 3.0, 220, 0.5), 22050, 1, 0.3);
        WriteOggFile("Music/Short.ogg", SineTone(22050, 1.0, 330, 0.5), 22050, 1, 0.3);
        WriteOggFile("Sounds/Voices/Gate.ogg", SineTone(22050, 0.5, 440, 0.5), 22050, 1, 0.3);
        SetI("SoundInit", 1);
        SetS("S_SoundOutputType", "nosound");
        SetI("S_PauseGameSounds", 0);
        g_musicNow = 100.0;
        g_sleeps = 0;
        g_releaseHoldAfter = -1;
        // The clock goes in before the sound system starts, so the library runs on manual time
        // from its first call.
        FMOD_Clock_Install(MusicNow, MusicSleep, nullptr);
        SoundHooks& h = GetSoundHooks();
        h = SoundHooks();
        // The step of 0.1 s and the rate of 10 describe the same frame that Frame() adds to the
        // clock; change all three together, or fades and stream positions drift apart.
        h.frameStep = [] { return 0.1f; };
        h.frameRate = [] { return 10.0f; };
        g_log.clear();
        SetDebugSink(Sink, nullptr);
        SoundSystemInit();
        ASSERT_NE(GetSoundLibrarySystem(), nullptr);
    }
    void TearDown() override {
        // Held opens are let go first, because closing a stream that is still opening waits for
        // it. The shutdown then runs while the manual clock is still installed, so any wait in it
        // passes in virtual time.
        FMOD_Debug_HoldStreamOpens(false);
        SoundSystemShutdown();
        GetSoundWorldHooks() = SoundWorldHooks();
        FMOD_Clock_Install(nullptr, nullptr, nullptr);
        SetDebugSink(nullptr, nullptr);
        GetSoundHooks() = SoundHooks();
        SetS("S_SoundOutputType", "");
        SetDataRoot("");
        // Leaves the temporary folder before the home member is destroyed, which happens after
        // TearDown.
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    // One rendered frame of 0.1 s.
    void Frame(int n = 1) {
        // The clock moves before the update, so the n-th update sees n * 0.1 s passed.
        for (int i = 0; i < n; ++i) {
            g_musicNow += 0.1;
            SoundSystemUpdateAll();
        }
    }
    CSoundSys* Sys() { return GetSoundSys(); }
    FMOD_CHANNELGROUP* GroupOf(FMOD_CHANNEL* c) {
        FMOD_CHANNELGROUP* g = nullptr;
        FMOD_Channel_GetChannelGroup(c, &g);
        return g;
    }
    // A failing call counts as not playing, so a handle whose channel has ended can still be
    // asked.
    bool ChannelPlaying(FMOD_CHANNEL* c) {
        bool playing = false;
        return FMOD_Channel_IsPlaying(c, &playing) == FMOD_OK && playing;
    }
    float Volume(FMOD_CHANNEL* c) {
        // Stays -1, which no real volume equals, if the library does not fill it in.
        float v = -1;
        FMOD_Channel_GetVolume(c, &v);
        return v;
    }

    TempUserHome home;
    std::string m_cwd;
};

// The tests below compute with these defaults: a voice plays at 0.7 * 0.8 = 0.56 and ducked music
// at 0.4 * 0.8 = 0.32.
TEST_F(Streams, Variables) {
    const GvarRow rows[] = {
        {"MusicMasterLevel", GVAR_TYPE_FLOAT, 0, "1"},
        {"MusicMainVolume", GVAR_TYPE_FLOAT, GV_PRG_CFG, "0.8"},
        {"VoiceMasterLevel", GVAR_TYPE_FLOAT, 0, "0.7"},
        {"VoiceMainVolume", GVAR_TYPE_FLOAT, GV_PRG_CFG, "0.8"},
        {"S_VoiceoverVolume", GVAR_TYPE_FLOAT, 0, "0.4"},
        {"S_VoiceoverFadein", GVAR_TYPE_FLOAT, 0, "4"},
        {"S_VoiceoverFadeout", GVAR_TYPE_FLOAT, 0, "1"},
        {"S_PauseMusicVolume", GVAR_TYPE_FLOAT, 0, "0.4"},
        {"VoiceAttenIni", GVAR_TYPE_FLOAT, 0, "10000"},
        {"VoiceAttenEnd", GVAR_TYPE_FLOAT, 0, "1e+06"},
        {"VoicePath", GVAR_TYPE_STRING, 0, "Sounds/Voices/"},
        {"StreamPath", GVAR_TYPE_STRING, 0, "Sounds/Stream/"},
    };
    CheckGvarTable(rows);
}

// The slot holds the start back until 1 s after the open, so nine frames leave it loading and the
// tenth starts it.
TEST_F(Streams, MusicStartsASecondAfterItsOpenAndTheSamePieceDoesNotRestart) {
    ASSERT_TRUE(PlayMusicByName("Music/A.ogg"));
    sMusicSlot& a = GetMusicSlot(0);
    ASSERT_NE(a.sound, nullptr);
    Frame(9); // 0.9 s: the library has it ready, the slot still waits
    EXPECT_EQ(a.channel, nullptr);
    EXPECT_EQ(MusicSlotReadiness(0), FMOD_OPENSTATE_LOADING);
    Frame(1);
    ASSERT_NE(a.channel, nullptr);
    EXPECT_EQ(GroupOf(a.channel), GetSoundGroup(SG_MUSIC));
    FMOD_SOUND* sound = a.sound;
    // The name is compared without regard to case, so the slot, the sound and its channel all stay
    // as they were.
    PlayMusicByName("MUSIC/a.OGG");
    EXPECT_EQ(GetMusicLevels().current, 0);
    EXPECT_EQ(a.sound, sound);
    EXPECT_TRUE(ChannelPlaying(a.channel));
    // the main level follows MusicMainVolume at 1 / frame rate per frame
    EXPECT_NEAR(GetMusicLevels().main, 0.8f, 1e-5f);
    EXPECT_NEAR(Volume(a.channel), 0.8f, 1e-5f);
}

// There are three slots, so the fourth piece comes round to slot 0, whose piece has not started
// yet.
TEST_F(Streams, AFourthPieceWaitsForSlotZeroToStartThenReplacesIt) {
    PlayMusicByName("Music/A.ogg");
    PlayMusicByName("Music/B.ogg");
    PlayMusicByName("Music/C.ogg");
    EXPECT_EQ(GetMusicLevels().current, 2);
    // Each new piece sends the ones before it towards silence; the current slot is not among them.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(GetMusicSlot(i).fadeTarget, 0.0f);
        EXPECT_EQ(GetMusicSlot(i).fadeRate, 0.5f);
    }
    // No frame is stepped from here to the checks, so the whole second comes from sleeps inside
    // PlayMusicByName.
    const double opened = g_musicNow;
    PlayMusicByName("Music/D.ogg");
    EXPECT_EQ(GetMusicLevels().current, 0);
    EXPECT_GE(g_musicNow - opened, 1.0); // waited for A to start before releasing it
    EXPECT_LT(g_musicNow - opened, 1.05);
    EXPECT_STREQ(GetMusicSlot(0).name, "Music/D.ogg");
    // The reused slot starts at full fade rather than inheriting the target of 0 that the old
    // piece had.
    EXPECT_EQ(GetMusicSlot(0).fade, 1.0f);
    EXPECT_STREQ(GetMusicSlot(1).name, "Music/B.ogg");
}

// A fade from 1 to 0 over 2 s has a rate of 0.5 per second, or 0.05 per frame. After 19 frames 1 -
// 0.95 = 0.05 is left and the slot still holds its sound; the 20th frame reaches 0 and releases
// it.
TEST_F(Streams, AFadeToZeroReleasesTheSlotAfterItsTime) {
    PlayMusicByName("Music/A.ogg");
    Frame(10);
    ASSERT_NE(GetMusicSlot(0).channel, nullptr);
    Sys()->SetMusicVolume(0.0f, 2.0f);
    EXPECT_NEAR(GetMusicSlot(0).volumeRate, 0.5f, 1e-6f);
    Frame(19);
    EXPECT_NE(GetMusicSlot(0).sound, nullptr);
    EXPECT_NEAR(GetMusicSlot(0).volume, 0.05f, 1e-4f);
    Frame(1);
    EXPECT_EQ(GetMusicSlot(0).sound, nullptr);
    EXPECT_EQ(GetMusicSlot(0).channel, nullptr);
}

TEST_F(Streams, LoopCountsAndAStreamThatEndsReleasesItsSlot) {
    PlayMusicByName("Music/Short.ogg");
    Sys()->SetMusicLoopCount(1); // not started yet: kept for the start
    Frame(10);
    FMOD_CHANNEL* c = GetMusicSlot(0).channel;
    ASSERT_NE(c, nullptr);
    // A value no test sets, so a call that fails to fill it in is noticed.
    int loops = -5;
    FMOD_Channel_GetLoopCount(c, &loops);
    EXPECT_EQ(loops, 1);
    // The channel started at the tenth frame. A loop count of 1 means two passes of 1 s: at 1.9 s
    // the second is still running, and at 2.1 s the slot has been emptied by the stream's end.
    Frame(19); // two passes of 1 s
    EXPECT_NE(GetMusicSlot(0).sound, nullptr);
    Frame(2);
    EXPECT_EQ(GetMusicSlot(0).sound, nullptr);
    // a playing slot takes a new count at once
    PlayMusicByName("Music/Short.ogg");
    Frame(10);
    Sys()->SetMusicLoopCount(0);
    FMOD_Channel_GetLoopCount(GetMusicSlot(0).channel, &loops);
    EXPECT_EQ(loops, 0);
}

// A missing file fails at the open, yet the slot keeps the name that was asked for.
TEST_F(Streams, StreamsThatCannotOpenLeaveTheSlotEmptyWithOneLogLine) {
    PlayMusicByName("Music/Missing.ogg");
    EXPECT_EQ(GetMusicSlot(0).sound, nullptr);
    EXPECT_STREQ(GetMusicSlot(0).name, "Music/Missing.ogg");
    EXPECT_EQ(Count(g_log, "Music/Missing.ogg"), 1);
    // damaged data: opened, then released with one line when it fails
    FILE* f = std::fopen("Music/Bad.ogg", "wb");
    std::fputs("OggS but not really a stream of any kind", f);
    std::fclose(f);
    g_log.clear();
    PlayMusicByName("Music/Bad.ogg");
    Frame(12);
    EXPECT_EQ(GetMusicSlot(0).sound, nullptr);
    EXPECT_EQ(Count(g_log, "Music/Bad.ogg"), 1);
    EXPECT_FALSE(Sys()->OpenVoice("Sounds/Voices/Nobody", 0, false));
}

// Stream and sound names from scripts and data keep to the data root: a
// file beside the game folder is never opened, however it is named.
TEST_F(Streams, StreamAndSoundNamesOutsideTheDataFolderAreRefusedWithALogLine) {
    // The files are real and lie beside the game folder, so a refusal comes from the name and not
    // from a missing file.
    const std::string outside = home.Root() + "/Secret";
    WriteOggFile(outside + ".ogg", SineTone(22050, 1.0, 330, 0.5), 22050, 1, 0.3);
    ASSERT_TRUE(WriteWavFile(outside + ".wav", SineTone(22050, 0.2, 330, 0.5), 22050, 1));
    WriteOggFile("Music/Inside.ogg", SineTone(22050, 1.0, 330, 0.5), 22050, 1, 0.3);
    ASSERT_TRUE(WriteWavFile("Sounds/Inside.wav", SineTone(22050, 0.2, 330, 0.5), 22050, 1));
    struct Case {
        std::string name; // without its extension
        bool allowed;
    };
    // The refused forms are an absolute path, parent steps with either slash, a path rooted by a
    // backslash, and a drive letter. A leading "./" stays inside and is allowed.
    const Case cases[] = {
        {outside, false},
        {"../Secret", false},
        {"Music/../../Secret", false},
        {"Music\\..\\..\\Secret", false},
        {"\\" + outside.substr(1), false},
        {"C:/Secret", false},
        {"Sounds/Voices/Gate", true},
        {"./Sounds/Voices/Gate", true},
        {"Music/Inside", true},
    };
    auto* fmod = static_cast<CSoundFMod*>(Sys());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, as the count of refusals below covers one name only.
        g_log.clear();
        // voices
        EXPECT_EQ(Sys()->OpenVoice(c.name.c_str(), 3, false), c.allowed);
        EXPECT_EQ(GetVoiceSlot(3).sound != nullptr, c.allowed);
        // Empties slot 3, so that the next case's check of its sound is not answered by this one.
        Sys()->StopVoice(3);
        // music, from disk and through the memory reader
        for (const char* prefix : {"", "!"}) {
            const std::string music = prefix + c.name + ".ogg";
            EXPECT_EQ(PlayMusicByName(music.c_str()), c.allowed);
            // The allowed flag is in the loop condition, so only refused names are checked. A
            // refused name must not even be stored, unlike the name of a missing file.
            for (int slot = 0; slot < MUSIC_SLOTS && !c.allowed; ++slot)
                EXPECT_STRNE(GetMusicSlot(slot).name, music.c_str());
            ReleaseMusicStreams();
        }
        // samples
        const std::string sample = c.name + ".wav";
        fmod->LoadSound(sample.c_str());
        // One refusal comes from the voice, two from the music (with and without "!") and one from
        // the sample, which makes 4. Allowed names are not checked here, since not each of them
        // has a .wav file.
        if (!c.allowed) {
            EXPECT_EQ(Count(g_log, "Data name outside the data folder refused"), 4) << g_log;
            EXPECT_EQ(Count(g_log, "Loading sound"), Count(g_log, "MISSING")) << g_log;
        }
    }
}

// A music name inside the data folder that reaches a device (through a
// link), a special file, a folder or an empty file is refused with one line
// before anything opens it: such a file reads forever, blocks, or reads
// another process. A real piece still plays.
TEST_F(Streams, MusicNamesOfDevicesAndSpecialFilesAreRefused) {
    // Opening a pipe for reading blocks until a writer appears, and none ever does here, so the
    // refusal has to come before the open.
    ASSERT_EQ(::mkfifo("Music/Pipe.ogg", 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", "Music/Zero.ogg"), 0);
    ASSERT_EQ(::symlink("/proc/self/mem", "Music/Mem.ogg"), 0);
    std::ofstream("Music/Empty.ogg").close();
    for (const char* name : {"Music/Zero.ogg", "Music/Mem.ogg", "Music/Pipe.ogg", "Music", "Music/Empty.ogg"}) {
        g_log.clear();
        PlayMusicByName(name);
        Frame(2);
        EXPECT_EQ(GetMusicSlot(0).sound, nullptr) << name;
        EXPECT_EQ(Count(g_log, std::string("SOUND ERROR: stream '") + name + "' refused"), 1) << name << g_log;
        // Empties the slots so that the next name is again looked for in slot 0.
        ReleaseMusicStreams();
    }
    PlayMusicByName("Music/A.ogg");
    EXPECT_NE(GetMusicSlot(0).sound, nullptr);
}

// With opens held, a stream never becomes ready, and both ways of waiting for one must give up:
// playing a voice and releasing music.
TEST_F(Streams, WaitsForAStreamThatNeverOpensEndAfterFiveSeconds) {
    FMOD_Debug_HoldStreamOpens(true);
    ASSERT_TRUE(Sys()->OpenVoice("Sounds/Voices/Gate", 2, false));
    EXPECT_FALSE(Sys()->IsVoiceReady(2));
    g_log.clear();
    double start = g_musicNow;
    EXPECT_FALSE(Sys()->PlayVoice(2));
    // Only sleeps move the clock here, so the difference is the length of the wait itself; the
    // tolerance allows for a step or two of 10 ms.
    EXPECT_NEAR(g_musicNow - start, 5.0, 0.02);
    // Giving up also empties the slot, so the voice does not start late.
    EXPECT_EQ(GetVoiceSlot(2).sound, nullptr);
    EXPECT_EQ(Count(g_log, "after 5 s"), 1);
    PlayMusicByName("Music/A.ogg");
    start = g_musicNow;
    g_log.clear();
    // Music opened under the hold is still loading, so its release waits too and then drops the
    // slot with one log line.
    ReleaseMusicStreams();
    EXPECT_NEAR(g_musicNow - start, 5.0, 0.02);
    EXPECT_EQ(GetMusicSlot(0).sound, nullptr);
    EXPECT_EQ(Count(g_log, "after 5 s"), 1);
}

TEST_F(Streams, VoicesExpandTheirPathWaitWhileLoadingAndRefuseOtherSlots) {
    FMOD_Debug_HoldStreamOpens(true);
    // The extension given is replaced: "Gate.wav" is opened as "Gate.ogg".
    ASSERT_TRUE(Sys()->OpenVoice("Sounds/Voices/Gate.wav", 0, false));
    EXPECT_STREQ(GetVoiceSlot(0).name, "Sounds/Voices/Gate.ogg");
    EXPECT_FALSE(Sys()->IsVoiceReady(0));
    // Sleeps are counted from SetUp, so this must be set before any wait. The third sleep lifts
    // the hold, and three sleeps of 10 ms give the 0.03 s checked below.
    g_releaseHoldAfter = 3;
    const double start = g_musicNow;
    EXPECT_TRUE(Sys()->PlayVoice(0));
    EXPECT_NEAR(g_musicNow - start, 0.03, 1e-6);
    EXPECT_TRUE(Sys()->IsVoiceReady(0));
    EXPECT_EQ(GroupOf(GetVoiceSlot(0).channel), GetSoundGroup(SG_VOICE));
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    FMOD_Channel_GetReverbProperties(GetVoiceSlot(0).channel, &reverb);
    EXPECT_EQ(reverb.Room, -600); // a send of 0.5
    EXPECT_NEAR(Volume(GetVoiceSlot(0).channel), 0.7f * 0.8f, 1e-5f);
    // The slots run from 0 to 7, so these are the nearest indices outside on either side.
    for (int bad : {-1, 8}) {
        EXPECT_FALSE(Sys()->OpenVoice("Sounds/Voices/Gate", bad, false));
        EXPECT_FALSE(Sys()->PlayVoice(bad));
        EXPECT_FALSE(Sys()->StopVoice(bad));
        EXPECT_FALSE(Sys()->SetVoiceString(bad, "x"));
    }
    // Only the one good open is counted; the refused ones leave the number alone.
    EXPECT_EQ(GetMusicLevels().openVoices, 1);
}

// The voice opened with true as its last argument ducks the music. The level goes from 1 to 0.6 in
// one frame; the next step of 0.4 would pass the target, so it stops at 0.4.
TEST_F(Streams, ADuckingVoiceLowersTheMusicAndTheGamePauseSetsThePauseLevel) {
    PlayMusicByName("Music/A.ogg");
    Frame(10);
    ASSERT_TRUE(Sys()->OpenVoice("Sounds/Voices/Gate", 1, true));
    ASSERT_TRUE(Sys()->PlayVoice(1));
    EXPECT_EQ(GetMusicLevels().duckTarget, 0.4f);
    Frame(1);
    EXPECT_NEAR(GetMusicLevels().duck, 0.6f, 1e-5f); // 4 per second at 10 frames per second
    Frame(1);
    EXPECT_NEAR(GetMusicLevels().duck, 0.4f, 1e-5f);
    EXPECT_NEAR(Volume(GetMusicSlot(0).channel), 0.4f * 0.8f, 1e-5f);
    Sys()->StopVoice(1);
    // Stopping gives back the voice's hold on the level; a count left above 0 would keep the music
    // down.
    EXPECT_EQ(GetMusicLevels().duckCounter, 0);
    Frame(1);
    EXPECT_NEAR(GetMusicLevels().duck, 0.5f, 1e-5f); // back at 1 per second
    Frame(5);
    EXPECT_NEAR(GetMusicLevels().duck, 1.0f, 1e-5f);
    // the voice's end does the same as a stop
    Sys()->OpenVoice("Sounds/Voices/Gate", 1, true);
    Sys()->PlayVoice(1);
    // The voice lasts 0.5 s, so six frames take it past its end and the slot is released without a
    // stop.
    Frame(6);
    EXPECT_EQ(GetVoiceSlot(1).sound, nullptr);
    EXPECT_EQ(GetMusicLevels().duckTarget, 1.0f);
    // game pause: the pause level at speed 1
    SetI("S_PauseGameSounds", 1);
    Frame(1);
    // The pause level and the voice-over level are both 0.4 by default; the speed of 1, against 4
    // for a voice, tells which of them is in force.
    EXPECT_EQ(GetMusicLevels().duckTarget, 0.4f);
    EXPECT_EQ(GetMusicLevels().duckSpeed, 1.0f);
    SetI("S_PauseGameSounds", 0);
    Frame(1);
    EXPECT_EQ(GetMusicLevels().duckTarget, 1.0f);
}

// Slot 6 belongs to the story group and slot 0 to the ordinary voices. Both start at the same
// moment, so their positions after a pause can be compared.
TEST_F(Streams, StorySlotsPlayWithoutReverbAndThroughTheGamePause) {
    Sys()->OpenVoice("Sounds/Voices/Gate", 6, false);
    Sys()->OpenVoice("Sounds/Voices/Gate", 0, false);
    ASSERT_TRUE(Sys()->PlayVoice(6));
    ASSERT_TRUE(Sys()->PlayVoice(0));
    FMOD_CHANNEL* story = GetVoiceSlot(6).channel;
    EXPECT_EQ(GroupOf(story), GetSoundGroup(SG_STORY));
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    FMOD_Channel_GetReverbProperties(story, &reverb);
    // This is the library's lowest room level, which means no reverb send at all.
    EXPECT_EQ(reverb.Room, -10000);
    SetI("S_PauseGameSounds", 1);
    Frame(4); // the game groups pause at the update after the request
    unsigned storyAt = 0, voiceAt = 0;
    FMOD_Channel_GetPosition(story, &storyAt, FMOD_TIMEUNIT_MS);
    FMOD_Channel_GetPosition(GetVoiceSlot(0).channel, &voiceAt, FMOD_TIMEUNIT_MS);
    // Four frames are 400 ms, and the story voice played through them. The other voice stopped
    // after at most two, at about 200 ms; 10 ms are allowed either way.
    EXPECT_GE(storyAt, 390u);
    EXPECT_LE(voiceAt, 210u);
    // past the story voice's end its remaining time is 0
    g_musicNow += 1.0;
    float remain = -1;
    EXPECT_TRUE(Sys()->GetVoiceRemain(6, remain));
    EXPECT_EQ(remain, 0.0f);
    EXPECT_TRUE(Sys()->GetVoiceRemain(0, remain));
    // The paused voice is not carried along by the jump: 0.5 s less the 0.2 s it played leaves 0.3
    // s.
    EXPECT_NEAR(remain, 0.3f, 0.011f);
    SetI("S_PauseGameSounds", 0);
}

TEST_F(Streams, AVoiceFollowsTheObjectEntityItsTextNames) {
    // Starts non-empty to show that a failed read clears the buffer.
    char text[VOICE_TEXT_SIZE] = "x";
    EXPECT_FALSE(Sys()->SetVoiceString(3, "Speaker")); // no sound: not kept
    EXPECT_FALSE(Sys()->GetVoiceString(3, text, sizeof(text)));
    EXPECT_STREQ(text, "");
    // Stands in for the world: it knows one name and returns false for others, leaving the output
    // untouched.
    GetSoundWorldHooks().objectEntityPosition = [](const char* name, V3D* out) {
        if (std::string(name) != "Speaker")
            return false;
        *out = V3D(300, 0, 400);
        return true;
    };
    // Without a listener a spatial sound is silent, and the volume check below would fail.
    Sys()->SetListener(0, V3D(), V3D(), V3D());
    Sys()->OpenVoice("Sounds/Voices/Gate", 3, false);
    Sys()->PlayVoice(3);
    ASSERT_TRUE(Sys()->SetVoiceString(3, "Speaker"));
    EXPECT_TRUE(Sys()->GetVoiceString(3, text, sizeof(text)));
    EXPECT_STREQ(text, "Speaker");
    // Called directly instead of through a frame, so the clock stands still and the 0.5 s voice
    // cannot end during the test.
    UpdatePositionalSounds(0.1f);
    const sVoiceSlot& v = GetVoiceSlot(3);
    EXPECT_EQ(v.spatial, 1.0f);
    EXPECT_EQ(v.position.x, 300.0f);
    EXPECT_EQ(v.attenIni, 10000.0f);
    EXPECT_EQ(v.attenEnd, 1000000.0f);
    // within AttenIni: the full voice volume, mixed toward the speaker's side
    EXPECT_NEAR(Volume(v.channel), 0.7f * 0.8f, 1e-4f);
    // another name: nothing moves
    Sys()->SetVoiceString(3, "Nobody");
    // The hook finds nothing under the new name, so a position set by hand is kept.
    Sys()->SetVoicePosition(3, V3D(1, 2, 3));
    UpdatePositionalSounds(0.1f);
    EXPECT_EQ(GetVoiceSlot(3).position.x, 1.0f);
    Sys()->StopVoice(3);
    // The text goes with the sound: a stopped slot has none to give.
    EXPECT_FALSE(Sys()->GetVoiceString(3, text, sizeof(text)));
}


TEST_F(Streams, AMoviesSoundTrackPlaysInTheMasterGroupThroughTheGamePause) {
    // Interleaved stereo: 4410 frames of two samples. Dividing the index by 2 gives both channels
    // of a frame the same value.
    std::vector<float> tone(2 * 4410);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(float(i / 2) * 0.0628f);
    // the decoding thread hands over 0.4 s of a stereo track at half volume
    std::thread decoder([&] {
        for (int k = 0; k < 4; ++k)
            SoundQueueVideoSamples(3, tone.data(), 4410, 2, 44100, 16384, nullptr);
    });
    // Joining first makes sure all four blocks are queued before the update that starts the track.
    decoder.join();
    Frame();
    FMOD_CHANNEL* c = GetVideoSoundChannel(3);
    ASSERT_NE(c, nullptr);
    FMOD_CHANNELGROUP* master = nullptr;
    FMOD_System_GetMasterChannelGroup(GetSoundLibrarySystem(), &master);
    EXPECT_EQ(GroupOf(c), master);
    // The volume is given in 32768ths: 16384 / 32768 = 0.5.
    EXPECT_NEAR(Volume(c), 0.5f, 1e-4f);
    EXPECT_NE(g_log.find("Video sound: track 3 plays (2 channels, 44100 Hz)"), std::string::npos);
    SetI("S_PauseGameSounds", 1);
    Frame(2);
    unsigned left = 0;
    FMOD_SOUND* sound = nullptr;
    FMOD_Channel_GetCurrentSound(c, &sound);
    FMOD_Sound_GetQueuedFrames(sound, &left);
    // Of 4 * 4410 = 17640 frames, 0.2 s takes 8820, so half remain; had the pause held the track,
    // nearly all would.
    EXPECT_NEAR(double(left), 4 * 4410 - 0.2 * 44100, 2.0); // two frames of 0.1 s played while paused
    SetI("S_PauseGameSounds", 0);
    // dry for more than a second: the track ends
    Frame(13);
    EXPECT_EQ(GetVideoSoundChannel(3), nullptr);
    EXPECT_TRUE(ChannelPlaying(c) == false);
}

} // namespace

namespace {

// The rendered output of a recorded run (5.1 at 48 kHz), in virtual time.
class MusicRender : public ::testing::Test {
protected:
    // Unlike Streams, this installs no clock: each update renders 1/50 s of sound, so 50 frames
    // are one second in the recording.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        const std::string game = home.Root() + "/game";
        fs::create_directories(game + "/Music");
        fs::create_directories(game + "/Sounds/Voices");
        ASSERT_EQ(::chdir(game.c_str()), 0);
        SetDataRoot((game + "/").c_str());
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr);
        WriteOggFile("Music/A.ogg", SineTone(22050, 8.0, 220, 0.5), 22050, 1, 0.4);
        // An amplitude of 0 makes this voice silent, so a test that ducks the music with it
        // measures the music alone.
        WriteOggFile("Sounds/Voices/Hush.ogg", SineTone(22050, 4.0, 440, 0.0), 22050, 1, 0.4);
        fs::create_directories(game + "/Sounds/Loading");
        WriteOggFile("Sounds/Loading/Loading_Crypt.ogg", SineTone(22050, 3.0, 330, 0.5), 22050, 1, 0.4);
        SetI("SoundInit", 1);
        GetSoundHooks() = SoundHooks();
        GetSoundHooks().frameStep = [] { return 1.0f / 50.0f; };
        GetSoundHooks().frameRate = [] { return 50.0f; };
        wav = home.Root() + "/music.wav";
        // The output has to be chosen before SoundSystemInit opens it.
        SetSoundWavOutput(wav.c_str());
        SoundSystemInit();
        ASSERT_NE(GetSoundLibrarySystem(), nullptr);
    }
    void TearDown() override {
        SoundSystemShutdown();
        SetSoundWavOutput("");
        GetSoundHooks() = SoundHooks();
        SetDataRoot("");
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            SoundSystemUpdateAll();
    }
    // RMS of the front pair over the rendered seconds [from, to).
    std::vector<double> Levels(const std::vector<std::pair<double, double>>& spans) {
        SoundSystemShutdown();
        SetSoundWavOutput("");
        std::ifstream in(wav, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Skips a 68 byte header and reads the rest as 16-bit samples; a file no longer than that
        // gives no samples, and each level is then 0.
        std::vector<int16_t> pcm(bytes.size() > 68 ? (bytes.size() - 68) / 2 : 0);
        std::memcpy(pcm.data(), bytes.data() + 68, pcm.size() * 2);
        std::vector<double> out;
        for (const auto& span : spans) {
            // Seconds become frames and then samples of six channels: 0.5 s is 24000 frames, so
            // index 144000. The end is cut to what was recorded.
            const size_t a = size_t(span.first * 48000) * 6, b = std::min(size_t(span.second * 48000) * 6, pcm.size());
            double e = 0;
            size_t n = 0;
            // Steps by whole frames and takes the first two channels of each, so both front
            // speakers count equally.
            for (size_t i = a; i + 6 <= b; i += 6, ++n)
                e += double(pcm[i]) * pcm[i] + double(pcm[i + 1]) * pcm[i + 1];
            // Two samples were added per frame, hence the mean over 2 * n. A span beyond the
            // recording gives 0 and not a division by zero.
            out.push_back(n ? std::sqrt(e / double(2 * n)) : 0.0);
        }
        return out;
    }

    TempUserHome home;
    std::string m_cwd, wav;
};

TEST_F(MusicRender, AFadeLowersTheMusicOverItsTime) {
    PlayMusicByName("Music/A.ogg");
    Frames(150); // starts at 1 s, the main level is up by 2 s
    // The fade starts at 3 s and ends at 5 s. The spans measure the level before it, around its
    // middle at 4 s, over its last 0.4 s, where at most 0.2 is left, and after the release.
    GetSoundSys()->SetMusicVolume(0.0f, 2.0f);
    Frames(150);
    const std::vector<double> l = Levels({{2.5, 3.0}, {3.9, 4.1}, {4.6, 5.0}, {5.2, 6.0}});
    EXPECT_GT(l[0], 1000.0);
    EXPECT_NEAR(l[1] / l[0], 0.5, 0.08); // halfway through the fade
    EXPECT_LT(l[2] / l[0], 0.22);
    EXPECT_LT(l[3], 5.0); // released
}

TEST_F(MusicRender, AMoviesSoundTrackIsHeard) {
    std::vector<float> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(float(i) * 0.0577f);
    for (int frame = 0; frame < 100; ++frame) {
        // 960 samples at 48000 Hz are 20 ms, exactly one frame, so the queue is refilled as fast
        // as it is played.
        SoundQueueVideoSamples(0, tone.data(), 960, 1, 48000, 32768, nullptr);
        Frames(1);
    }
    const std::vector<double> l = Levels({{0.5, 1.9}});
    EXPECT_GT(l[0], 1500.0);
}

// The loading voice-over on stream 6: it is heard, its time left counts
// down with the frames and, once it has ended, the question fails.
TEST_F(MusicRender, TheLoadingVoiceOverStreamIsHeardAndItsTimeLeftAnswers) {
    // The pointer may be null; the question still has to fail when no stream is open.
    EXPECT_FALSE(SoundGetStreamTimeLeft(6, nullptr)) << "nothing opened";
    // A failed open keeps the name asked for, but there is no sound behind it, so playing fails as
    // well.
    EXPECT_FALSE(SoundOpenStream(6, "!Sounds/Loading/Loading_Nowhere.ogg", 1));
    EXPECT_STREQ(SoundStreamName(6), "!Sounds/Loading/Loading_Nowhere.ogg");
    EXPECT_FALSE(SoundPlayStream(6));
    EXPECT_FALSE(SoundOpenStream(8, "!Sounds/Loading/Loading_Crypt.ogg", 1));
    ASSERT_TRUE(SoundOpenStream(6, "!Sounds/Loading/Loading_Crypt.ogg", 1));
    ASSERT_TRUE(SoundPlayStream(6));
    float left = 0;
    ASSERT_TRUE(SoundGetStreamTimeLeft(6, &left));
    EXPECT_NEAR(left, 3.0f, 0.05f);
    EXPECT_EQ(GetVoiceSlot(6).channel != nullptr, true);
    Frames(100); // 2 s
    ASSERT_TRUE(SoundGetStreamTimeLeft(6, &left));
    EXPECT_NEAR(left, 1.0f, 0.1f);
    // 2 s and 1.5 s make 3.5 s, past the 3 s of the file.
    Frames(75); // past its end: the slot is released
    EXPECT_FALSE(SoundGetStreamTimeLeft(6, &left));
    // The failing call also writes 0, replacing the second or so left from the answer before.
    EXPECT_EQ(left, 0.0f);
    // A voice has no start delay of a second as music has, so it is already heard at 0.5 s; the
    // second span lies after its end.
    const std::vector<double> l = Levels({{0.5, 2.5}, {3.2, 3.5}});
    EXPECT_GT(l[0], 1000.0);
    EXPECT_LT(l[1], 5.0);
}

TEST_F(MusicRender, ADuckingVoiceBringsTheMusicToTheVoiceoverLevel) {
    PlayMusicByName("Music/A.ogg");
    Frames(150);
    ASSERT_TRUE(GetSoundSys()->OpenVoice("Sounds/Voices/Hush", 0, true));
    ASSERT_TRUE(GetSoundSys()->PlayVoice(0));
    // Two seconds are well within the voice's 4 s, so the duck lasts to the end of the recording.
    Frames(100);
    // The voice starts at 3 s, and going from 1 to 0.4 at 4 per second takes 0.15 s, so from 3.5 s
    // on the level is steady.
    const std::vector<double> l = Levels({{2.5, 3.0}, {3.5, 5.0}});
    EXPECT_NEAR(l[1] / l[0], 0.4, 0.04);
}

} // namespace
