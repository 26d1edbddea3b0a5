// Combat music stepped with the world's step on the no-sound output: the
// defaults' timeline and the edge cases of forcing, empty lists, "!" names,
// the first half second and the action songs' order.
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "GvarTableCheck.h"
#include "Sound/CombatMusic.h"
#include "Sound/Music.h"
#include "Sound/SoundFMod.h"
#include "Sound/SoundWorldHooks.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/TempUserHome.h"
#include "platform/fmod/FmodEx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

double g_now = 0.0;
double TestNow(void*) {
    return g_now;
}
void TestSleep(void*, unsigned ms) {
    g_now += ms / 1000.0;
}
bool g_fight = false;
float g_worldTime = 10.0f;

constexpr float kStep = 0.125f; // exact in binary, so timers land on their marks

// Every song is the same 40 s tone: encoded once for the program, as the
// encoder took longer than the cases themselves.
struct SongFile {
    std::string path = fs::temp_directory_path() / ("combat-music-song-" + std::to_string(::getpid()) + ".ogg");
    bool written = WriteOggFile(path, SineTone(8000, 40.0, 220, 0.3), 8000, 1, 0.1);
    ~SongFile() { fs::remove(path); }
};
const SongFile& Song() {
    static const SongFile song;
    return song;
}

class CombatMusic : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        const std::string game = home.Root() + "/game";
        fs::create_directories(game + "/Music");
        ASSERT_EQ(::chdir(game.c_str()), 0);
        SetDataRoot((game + "/").c_str());
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr);
        ASSERT_TRUE(Song().written);
        for (const char* name : {"Relax1", "Relax2", "Once", "Act1", "Act2"})
            fs::copy_file(Song().path, std::string("Music/") + name + ".ogg");
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
        g_now = 100.0;
        FMOD_Clock_Install(TestNow, TestSleep, nullptr);
        GetSoundHooks().frameStep = [] { return kStep; };
        g_fight = false;
        g_worldTime = 10.0f;
        SoundWorldHooks& w = GetSoundWorldHooks();
        w.fightDetected = [] { return g_fight; };
        w.worldTime = [] { return g_worldTime; };
        SoundSystemInit();
        ASSERT_NE(GetSoundLibrarySystem(), nullptr);
        SoundLevelReset();
        CombatMusicClearSongList();
        CombatMusicClearSongList2();
        CombatMusicTimeFade(5.0f);
    }
    void TearDown() override {
        SoundLevelReset();
        CombatMusicClearSongList();
        CombatMusicClearSongList2();
        SoundSystemShutdown();
        GetSoundWorldHooks() = SoundWorldHooks();
        GetSoundHooks() = SoundHooks();
        FMOD_Clock_Install(nullptr, nullptr, nullptr);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("");
        SetDataRoot("");
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    // One world step and one rendered frame.
    void Step() {
        g_now += kStep;
        g_worldTime += kStep;
        CombatMusicUpdate(kStep);
        SoundSystemUpdateAll();
    }
    // Steps until the condition holds; the number of steps taken (-1: never within max).
    int StepsUntil(const std::function<bool()>& done, int max) {
        for (int i = 1; i <= max; ++i) {
            Step();
            if (done())
                return i;
        }
        return -1;
    }
    static const sMusicSlot& Current() { return GetMusicSlot(GetMusicLevels().current); }
    static std::string Playing() { return Current().sound ? Current().name : ""; }
    static bool AnyMusic() {
        for (int i = 0; i < MUSIC_SLOTS; ++i)
            if (GetMusicSlot(i).sound)
                return true;
        return false;
    }

    TempUserHome home;
    std::string m_cwd;
};

TEST_F(CombatMusic, Variables) {
    const GvarRow rows[] = {
        {"RelaxMusicVolume", GVAR_TYPE_FLOAT, 0, "1"},
        {"ActionMusicVolume", GVAR_TYPE_FLOAT, 0, "1"},
        {"RelaxMusicPath", GVAR_TYPE_STRING, 0, "Music/"},
        {"ActionMusicPath", GVAR_TYPE_STRING, 0, "Music/"},
    };
    CheckGvarTable(rows);
}

TEST_F(CombatMusic, TheDefaultsTimeline) {
    CombatMusicSetSongList("Relax1.ogg");
    CombatMusicSetSongList2("Act1.ogg");
    CombatMusicSetActive(true);
    EXPECT_EQ(GetCombatMusicState().fadeTimer, 5.0f);
    // the activation's fade runs down to 1 s, then the relax song starts
    EXPECT_EQ(StepsUntil([] { return Playing() == "Music/Relax1.ogg"; }, 100), 32);
    int loops = 0;
    // a fight: seen at the next detection (every half second), action at the step after
    g_fight = true;
    const int toAction = StepsUntil([] { return Playing() == "Music/Act1.ogg"; }, 20);
    EXPECT_GE(toAction, 2);
    EXPECT_LE(toAction, 6);
    EXPECT_EQ(Current().volume, 1.0f);
    // the fight lasts 20 s, longer than the hold after the change
    for (int i = 0; i < 160; ++i)
        Step();
    g_fight = false;
    // the action music holds at full volume for 10 s after the fight is seen to end ...
    const int hold = StepsUntil([] { return Current().volume < 1.0f; }, 200);
    EXPECT_GE(hold, 80);
    EXPECT_LE(hold, 85);
    EXPECT_EQ(Playing(), "Music/Act1.ogg");
    // ... fades out over 4 s ...
    Step();
    Step();
    EXPECT_NEAR(Current().volume, (15.0f - 10.0f - 3 * kStep) / 5.0f, 0.03f);
    const int fade = StepsUntil([] { return Playing() == "Music/Relax1.ogg"; }, 100);
    EXPECT_GE(fade, 29);
    EXPECT_LE(fade, 31);
    FMOD_Channel_GetLoopCount(Current().channel, &loops);
    EXPECT_EQ(Current().loopCount, -1);
    EXPECT_EQ(Current().volume, 1.0f);
    // ... and nothing changes for 15 s after the change
    g_fight = true;
    const int quiet = StepsUntil([] { return Playing() == "Music/Act1.ogg"; }, 200);
    EXPECT_GE(quiet, 118);
    EXPECT_LE(quiet, 126);
}

TEST_F(CombatMusic, ForcingQuietDuringActionStartsTheRelaxSongAtOnce) {
    CombatMusicSetSongList("Relax1.ogg");
    CombatMusicSetSongList("Relax2.ogg");
    CombatMusicSetSongList2("Act1.ogg");
    CombatMusicSetActive(true);
    g_fight = true;
    ASSERT_GT(StepsUntil([] { return Playing() == "Music/Act1.ogg"; }, 100), 0);
    CombatMusicForceNoCombatMusic(true);
    Step();
    EXPECT_EQ(GetCombatMusicState().currentMode, 0);
    EXPECT_EQ(Playing(), "Music/Relax2.ogg"); // the list's next song
    // forced quiet, the fight is no longer looked for
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(Playing(), "Music/Relax2.ogg");
}

TEST_F(CombatMusic, AnEmptyActionListStopsTheMusic) {
    CombatMusicSetSongList("Relax1.ogg");
    CombatMusicSetActive(true);
    ASSERT_GT(StepsUntil([] { return Playing() == "Music/Relax1.ogg"; }, 100), 0);
    g_fight = true;
    EXPECT_GT(StepsUntil([] { return GetCombatMusicState().currentMode == 1; }, 20), 0);
    Step();
    EXPECT_FALSE(AnyMusic());
}

TEST_F(CombatMusic, BangRelaxNamesPlayOnce) {
    CombatMusicSetSongList("!Once.ogg");
    EXPECT_EQ(GetCombatMusicState().relax[0], "!Music/Once.ogg");
    CombatMusicSetActive(true);
    ASSERT_GT(StepsUntil([] { return Playing() == "Music/Once.ogg"; }, 100), 0);
    EXPECT_EQ(Current().loopCount, 0);
}

TEST_F(CombatMusic, ActivationInTheFirstHalfSecondUsesAShortFade) {
    g_worldTime = 0.25f;
    CombatMusicSetActive(true);
    EXPECT_EQ(GetCombatMusicState().fadeTimer, 0.5f);
    EXPECT_EQ(GetCombatMusicState().fadeDuration, 0.5f);
    CombatMusicSetActive(true); // no change: nothing reset
    EXPECT_EQ(GetCombatMusicState().fadeTimer, 0.5f);
    CombatMusicSetActive(false);
    g_worldTime = 3.0f;
    CombatMusicSetActive(true);
    EXPECT_EQ(GetCombatMusicState().fadeTimer, 5.0f);
}

TEST_F(CombatMusic, ActionSongsAlternateAndTheLevelResetKeepsTheLists) {
    CombatMusicSetSongList("Relax1.ogg");
    CombatMusicSetSongList2("Act1.ogg");
    CombatMusicSetSongList2("Act2.ogg");
    CombatMusicMinMusicTimeAfterFade(2.0f);
    CombatMusicTimeFade(1.5f);
    CombatMusicSetActive(true);
    std::vector<std::string> actions;
    for (int round = 0; round < 3; ++round) {
        g_fight = true;
        ASSERT_GT(StepsUntil([] { return GetCombatMusicState().currentMode == 1 && Playing().find("Act") != std::string::npos; }, 400), 0);
        actions.push_back(Playing());
        g_fight = false;
        ASSERT_GT(StepsUntil([] { return Playing() == "Music/Relax1.ogg"; }, 400), 0);
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"Music/Act1.ogg", "Music/Act2.ogg", "Music/Act1.ogg"}));
    SoundLevelReset();
    EXPECT_FALSE(CombatMusicIsActive());
    EXPECT_EQ(GetCombatMusicState().minMusicTime, 15.0f);
    EXPECT_EQ(GetCombatMusicState().action.size(), 2u);
}

} // namespace
