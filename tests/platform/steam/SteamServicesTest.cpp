// Platform services against the in-memory backend (and the local store on a
// temporary home): achievement masks and run flags, statistics arrival and
// retries, overlay pause, cloud files and their bounds.
#include "platform/steam/SteamLocalStore.h"
#include "platform/steam/SteamServices.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Exercises the Steam service functions against an in-memory backend, with clock, sleeps, pause,
// rumble, popups and debug text routed into globals that the tests read back. The fixture resets
// those globals and the shared SteamVars before each test, but leaves SteamStartup to the test,
// because many tests first set how the backend will answer. Answers and notices from the backend
// take effect in SteamFrame, so the usual path is to arrange the backend, run a frame, then look
// at masks, log or popups. The last two tests switch to the on-disk store and put the memory
// backend back before that store is destroyed.
uint32_t g_clock = 100000;
std::vector<uint32_t> g_sleeps;
uint32_t FakeNow() {
    return g_clock;
}
// Records the requested delay and returns at once without moving g_clock, so retry loops cost no
// real time and their exact waits can be compared.
void FakeSleep(uint32_t ms) {
    g_sleeps.push_back(ms);
}

struct AppState {
    bool paused = false;
    int rumbleStops = 0;
    std::vector<int> popups;
} g_app;
bool GetPaused() {
    return g_app.paused;
}
void SetPaused(bool p) {
    g_app.paused = p;
}
void StopRumble() {
    ++g_app.rumbleStops;
}
void Popup(int n) {
    g_app.popups.push_back(n);
}
const SteamAppHooks kHooks = {GetPaused, SetPaused, StopRumble, Popup};

std::vector<std::string> g_log;
// Text is kept as it arrives, newline included, so a line given to Logged must end in "\n" to
// match.
void Sink(DebugChannel, const char* text, void*) {
    g_log.push_back(text);
}
bool Logged(const std::string& line) {
    for (const std::string& l : g_log) {
        if (l == line)
            return true;
    }
    return false;
}

class SteamServicesTest : public ::testing::Test {
protected:
    // SteamVars and the hooks are global and outlive a test, so everything a test may have changed
    // is set again here, before any startup.
    void SetUp() override {
        g_clock = 100000;
        g_sleeps.clear();
        g_app = AppState();
        g_log.clear();
        SetDebugSink(Sink, nullptr);
        SetSteamTimeHooks(FakeNow, FakeSleep);
        SetSteamAppHooks(&kHooks);
        SetSteamBackend(&mem);
        SteamVars& v = GetSteamVars();
        v.UseSteamCloud = true;
        v.UnlockedAchievements1 = v.UnlockedAchievements2 = 0;
        v.Achievements1Status = v.Achievements2Status = 0;
        v.IsSteamOverlayEnabled = true;
        v.SteamOverlayActivated = false;
        // Run flags have no direct reset here. The pending clear makes the next UnlockTrophyOnce
        // forget flags left by an earlier test.
        SetAchievementClearPending(true);
    }
    // Shutdown comes first, while backend and hooks are still in place. The backend pointer must
    // then be dropped, because mem dies with the fixture.
    void TearDown() override {
        SteamShutdown();
        SetSteamBackend(nullptr);
        SetSteamAppHooks(nullptr);
        SetSteamTimeHooks(nullptr, nullptr);
        SetDebugSink(nullptr, nullptr);
    }
    // Startup only requests the statistics; the first frame delivers them. A failed ASSERT in here
    // leaves this helper, not the calling test.
    void StartAndReceive() {
        ASSERT_TRUE(SteamStartup());
        SteamFrame();
        ASSERT_TRUE(GetSteamStats() && GetSteamStats()->AreStatsValid());
    }
    SteamMemoryBackend mem;
};

} // namespace

// The names have gaps, so a table position and the number in the name part ways after Trophy044:
// index 46 carries number 47 but the name Trophy053, which parses to 53.
TEST_F(SteamServicesTest, AchievementTableHoldsThe47Names) {
    ASSERT_TRUE(SteamStartup());
    const SteamAchievement* t = GetSteamAchievementTable();
    EXPECT_STREQ(t[0].apiName, "Trophy001");
    EXPECT_STREQ(t[43].apiName, "Trophy044");
    EXPECT_STREQ(t[44].apiName, "Trophy047");
    EXPECT_STREQ(t[45].apiName, "Trophy048");
    EXPECT_STREQ(t[46].apiName, "Trophy053");
    EXPECT_EQ(t[46].number, 47);
    EXPECT_EQ(AchievementNumberFromName("Trophy053"), 53);
    // The digits must be padded to three, so Trophy53 gives -1.
    EXPECT_EQ(AchievementNumberFromName("Trophy53"), -1);
    EXPECT_TRUE(GetSteamVars().SteamAchievementsInitialized);
}

TEST_F(SteamServicesTest, AchievementBitsAndStatus) {
    // A leftover status bit is planted first, to show that unlocking number 5 clears it. The
    // result tells whether the bit was new, hence false on the second call.
    GetSteamVars().Achievements1Status = 1u << 5;
    EXPECT_TRUE(SetAchievementBit(5));
    EXPECT_EQ(GetSteamVars().Achievements1Status & (1u << 5), 0u);
    EXPECT_FALSE(SetAchievementBit(5));

    // Numbers from 32 up live in the second mask: 40 - 32 = 8, so bit 8 is set there.
    EXPECT_TRUE(SetAchievementBit(40));
    EXPECT_EQ(GetSteamVars().UnlockedAchievements2, 1u << 8);
    // An unlocked number reads back as 2 or 1 according to the status last given; a locked one
    // stays 0 whatever status is set.
    SetAchievementStatus(40, 2);
    EXPECT_EQ(GetAchievementState(40), 2);
    SetAchievementStatus(40, 1);
    EXPECT_EQ(GetAchievementState(40), 1);
    SetAchievementStatus(41, 2); // locked: no status
    EXPECT_EQ(GetAchievementState(41), 0);

    ClearAchievementBit(40);
    EXPECT_EQ(GetAchievementState(40), 0);
    ClearAllAchievementBits();
    EXPECT_EQ(GetAchievementState(5), 0);
}

TEST_F(SteamServicesTest, NumbersOutOfRangeAreRefused) {
    // Two 32-bit masks hold numbers 0 to 63. Values such as 64, 128 and -64 are multiples of 32
    // and would land on bit 0 if the shift were merely wrapped.
    for (int n : {-1, -64, 64, 128, 129, 1000, 0x7FFFFFFF}) {
        EXPECT_FALSE(SetAchievementBit(n)) << n;
        ClearAchievementBit(n);
        SetAchievementStatus(n, 2);
        EXPECT_EQ(GetAchievementState(n), 0) << n;
        EXPECT_FALSE(GetAchievementRunFlag(n)) << n;
    }
    // Run flags reach further than the mask bits (100 has one, see the next test), so this list
    // keeps to -1 and to 129 and above.
    for (int n : {-1, 129, 100000})
        EXPECT_FALSE(UnlockTrophyOnce(n)) << n;
    EXPECT_EQ(GetSteamVars().UnlockedAchievements1, 0u);
    EXPECT_EQ(GetSteamVars().UnlockedAchievements2, 0u);
    EXPECT_TRUE(g_app.popups.empty());
}

TEST_F(SteamServicesTest, WithoutServicesTheHudAnnouncesOnceAndRunFlagsGuard) {
    // With a failed init the service cannot show a notice, so the game's popup hook has to.
    // Startup also switches off the overlay setting that the fixture had turned on.
    mem.SetInitResult(false);
    EXPECT_FALSE(SteamStartup());
    EXPECT_EQ(GetSteamStatus(), 2);
    EXPECT_FALSE(GetSteamVars().IsSteamOverlayEnabled);

    EXPECT_TRUE(UnlockTrophyOnce(3));
    EXPECT_FALSE(UnlockTrophyOnce(3)); // same run: UnlockAchievement not called again
    EXPECT_EQ(g_app.popups, std::vector<int>{3});
    EXPECT_TRUE(Logged("Achievement 3. Was LOCKED\n"));
    g_log.clear();

    // The pending clear drops the run flag but not the mask bit. The call therefore gets as far as
    // UnlockAchievement again, finds bit 3 set, and returns false without a second popup.
    SetAchievementClearPending();      // a hard load
    EXPECT_FALSE(UnlockTrophyOnce(3)); // called again, but already unlocked
    EXPECT_TRUE(Logged("Achievement 3. Was UNLOCKED\n"));
    EXPECT_EQ(g_app.popups.size(), 1u);

    // The run flag is set even though the unlock itself fails, since 100 lies beyond the 64 mask
    // bits.
    EXPECT_FALSE(UnlockTrophyOnce(100)); // has a run flag but no mask bit
    EXPECT_TRUE(GetAchievementRunFlag(100));
}

TEST_F(SteamServicesTest, StatsArrivalOverwritesTheMasksAndReadsTheTable) {
    mem.DefineAchievement("Trophy053", "Last Light", "Beat the end");
    mem.SetAchievement("Trophy053");
    mem.SetAchievement("Trophy002");
    mem.SetStat("Version", 7);
    // Arrival replaces the masks and does not merge them, so this local bit must be gone after the
    // frame.
    SetAchievementBit(1); // unlocked locally, not in the service
    ASSERT_TRUE(SteamStartup());
    EXPECT_FALSE(GetSteamStats()->AreStatsValid());
    SteamFrame();
    ASSERT_TRUE(GetSteamStats()->AreStatsValid());
    EXPECT_TRUE(Logged("Received stats and achievements from Steam\n"));
    EXPECT_EQ(GetAchievementState(53), 1);
    EXPECT_EQ(GetAchievementState(2), 1);
    EXPECT_EQ(GetAchievementState(1), 0);
    EXPECT_EQ(GetSteamVars().SteamVersion, 7);
    const SteamAchievement& last = GetSteamAchievementTable()[46];
    EXPECT_TRUE(last.achieved);
    EXPECT_STREQ(last.displayName, "Last Light");
    EXPECT_STREQ(last.description, "Beat the end");

    // A loaded save block brings other masks; the service's view wins again.
    GetSteamVars().UnlockedAchievements2 = 0;
    // Both directions are covered: 53 was lost from the mask and must return, while 4 is unknown
    // to the service and must vanish.
    SetAchievementBit(4);
    ResyncAchievements();
    EXPECT_EQ(GetAchievementState(53), 1);
    EXPECT_EQ(GetAchievementState(4), 0);
    EXPECT_FALSE(IsAchievementClearPending());
}

TEST_F(SteamServicesTest, StatsForAnotherGameChangeNothing) {
    mem.SetAchievement("Trophy010");
    // The request succeeds with result 1, but the answer carries 999 as its game id, so it must be
    // ignored.
    mem.SetStatsAnswer(1, 999);
    ASSERT_TRUE(SteamStartup());
    SteamFrame();
    EXPECT_FALSE(GetSteamStats()->AreStatsValid());
    EXPECT_EQ(GetAchievementState(10), 0);
    // An ignored answer leaves the fixture's pending clear standing; only accepted statistics use
    // it up.
    EXPECT_TRUE(IsAchievementClearPending());
    ResyncAchievements(); // not valid: nothing happens
    EXPECT_EQ(GetAchievementState(10), 0);
}

TEST_F(SteamServicesTest, FailedStatsRequestIsRepeatedAfter30Seconds) {
    mem.SetStatsAnswer(2, 0);
    ASSERT_TRUE(SteamStartup());
    SteamFrame();
    EXPECT_TRUE(Logged("RequestStats - failed, 2\n"));
    EXPECT_EQ(mem.GetRequestCount(), 1);
    // The failure was noted at 100000. At 130000 exactly 30000 ms have passed, which is not yet
    // enough; one more millisecond triggers the request.
    g_clock += 30000;
    SteamFrame();
    EXPECT_EQ(mem.GetRequestCount(), 1);
    g_clock += 1;
    mem.SetStatsAnswer(1, 0);
    SteamFrame(); // re-requests
    EXPECT_EQ(mem.GetRequestCount(), 2);
    // The repeated request goes out during the previous frame, so its answer is delivered one
    // frame later.
    SteamFrame(); // delivers
    EXPECT_TRUE(GetSteamStats()->AreStatsValid());
    // Once the statistics are valid the retry timer no longer matters, however much time passes.
    g_clock += 60000;
    SteamFrame();
    EXPECT_EQ(mem.GetRequestCount(), 2);
}

TEST_F(SteamServicesTest, LoggedOffUserIsNotAskedForStats) {
    mem.SetLoggedOn(false);
    ASSERT_TRUE(SteamStartup());
    // Startup still succeeds without a logged-on user; it is the request that reports false.
    EXPECT_FALSE(GetSteamStats()->RequestStats());
    SteamFrame();
    EXPECT_FALSE(GetSteamStats()->AreStatsValid());
}

TEST_F(SteamServicesTest, UnlockingStoresInTheServiceOnceStatsAreValid) {
    StartAndReceive();
    EXPECT_TRUE(UnlockTrophyOnce(7));
    EXPECT_EQ(mem.GetStoreCount(), 1);
    bool achieved = false;
    mem.GetAchievement("Trophy007", &achieved);
    EXPECT_TRUE(achieved);
    // The store call in the unlock is answered later, so both confirmations are logged only after
    // this frame.
    SteamFrame();
    EXPECT_TRUE(Logged("Stored stats for Steam\n"));
    EXPECT_TRUE(Logged("Stored Achievement for Steam\n"));
    EXPECT_TRUE(g_app.popups.empty()); // the service shows its own notice
    // Without an overlay (the local store) the notice is the game's, once.
    mem.SetOverlayEnabled(false);
    EXPECT_TRUE(UnlockTrophyOnce(9));
    EXPECT_FALSE(UnlockTrophyOnce(9));
    EXPECT_EQ(g_app.popups, std::vector<int>{9});

    mem.SetStoreResult(5);
    // Calling UnlockAchievement directly passes by the run flags. The failed store shows up in the
    // next frame's log.
    UnlockAchievement(8);
    SteamFrame();
    EXPECT_TRUE(Logged("StatsStored - failed, 5\n"));
}

TEST_F(SteamServicesTest, OverlayPausesAndRestores) {
    ASSERT_TRUE(SteamStartup());
    mem.QueueOverlay(true);
    SteamFrame();
    EXPECT_TRUE(GetSteamVars().SteamOverlayActivated);
    EXPECT_TRUE(IsSteamOverlayActive());
    EXPECT_TRUE(g_app.paused);
    EXPECT_EQ(g_app.rumbleStops, 1);
    mem.QueueOverlay(false);
    SteamFrame();
    EXPECT_FALSE(IsSteamOverlayActive());
    EXPECT_FALSE(g_app.paused);
    EXPECT_EQ(g_app.rumbleStops, 1);

    // The pause state is remembered on opening and restored on closing, so a game that was already
    // paused must stay paused.
    g_app.paused = true; // already paused when the overlay opens
    // Both notices are handled in order within one frame.
    mem.QueueOverlay(true);
    mem.QueueOverlay(false);
    SteamFrame();
    EXPECT_TRUE(g_app.paused);
    // The count rises from 1 to 3: opening stops the rumble, and so does closing back into a
    // paused game. The earlier close into a running game left it at 1.
    EXPECT_EQ(g_app.rumbleStops, 3);
    EXPECT_TRUE(Logged("Steam overlay now active\n"));
    EXPECT_TRUE(Logged("Steam overlay now inactive\n"));

    mem.QueueShutdownNotice();
    SteamFrame();
    EXPECT_TRUE(WasSteamShutdownRequested());
}

TEST_F(SteamServicesTest, LanguageAndShutdown) {
    EXPECT_EQ(GetSteamGameLanguage(), nullptr);
    mem.SetLanguage("spanish");
    ASSERT_TRUE(SteamStartup());
    EXPECT_STREQ(GetSteamGameLanguage(), "spanish");
    // Only the last interface is taken away, so the language becomes null while the services are
    // still up.
    mem.SetInterfaces(true, true, true, true, false);
    EXPECT_EQ(GetSteamGameLanguage(), nullptr);
    SteamShutdown();
    EXPECT_FALSE(GetSteamVars().SteamInitialized);
    EXPECT_EQ(GetSteamStats(), nullptr);
    EXPECT_FALSE(IsCloudAvailable());
}

TEST_F(SteamServicesTest, CloudFiles) {
    ASSERT_TRUE(SteamStartup());
    char buf[16] = {};
    // A missing file has size -1 but reads as 0 bytes; -1 from a read means that the buffer is too
    // small.
    EXPECT_EQ(CloudFileSize("Duskmire.cfg"), -1);
    EXPECT_EQ(CloudRead("Duskmire.cfg", buf, sizeof(buf)), 0);
    EXPECT_EQ(mem.GetFileReadCount(), 1); // a missing file is read once
    EXPECT_TRUE(g_sleeps.empty());

    ASSERT_TRUE(CloudWrite("Duskmire.cfg", "hello", 5));
    EXPECT_EQ(CloudFileSize("Duskmire.cfg"), 5);
    EXPECT_EQ(CloudRead("Duskmire.cfg", buf, sizeof(buf)), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(CloudRead("Duskmire.cfg", buf, 4), -1); // larger than the buffer: nothing read
    EXPECT_EQ(std::string(buf, 5), "hello");

    // Two empty reads cost two waits of 500 ms, and the third read brings the 5 bytes.
    mem.SetEmptyReads(2); // still arriving
    EXPECT_EQ(CloudRead("Duskmire.cfg", buf, sizeof(buf)), 5);
    EXPECT_EQ(g_sleeps, (std::vector<uint32_t>{500, 500}));
    // There is a wait after each of the 10 tries, the last included, so 10 sleeps are recorded
    // before 0 is returned.
    mem.SetEmptyReads(20); // never arrives: 10 tries
    g_sleeps.clear();
    EXPECT_EQ(CloudRead("Duskmire.cfg", buf, sizeof(buf)), 0);
    EXPECT_EQ(g_sleeps.size(), 10u);
    mem.SetEmptyReads(0);

    // An empty file is answered at once, without waiting for more bytes.
    g_sleeps.clear();
    ASSERT_TRUE(CloudWrite("Duskmire.profile", "", 0));
    EXPECT_EQ(CloudRead("Duskmire.profile", buf, sizeof(buf)), 0);
    EXPECT_TRUE(g_sleeps.empty());

    // With the setting off the stored file looks absent to reads and size queries, although it is
    // still there, as the first delete below proves.
    GetSteamVars().UseSteamCloud = false;
    EXPECT_EQ(CloudRead("Duskmire.cfg", buf, sizeof(buf)), 0);
    EXPECT_FALSE(CloudWrite("Duskmire.cfg", "x", 1));
    EXPECT_EQ(CloudFileSize("Duskmire.cfg"), -1);
    EXPECT_TRUE(CloudDelete("Duskmire.cfg")); // delete ignores the setting
    EXPECT_FALSE(CloudDelete("Duskmire.cfg"));
    GetSteamVars().UseSteamCloud = true;

    mem.SetFileWriteFails(true);
    EXPECT_FALSE(CloudWrite("Duskmire.cfg", "x", 1));
}

TEST_F(SteamServicesTest, LocalStoreKeepsFilesAndRecordsOnDisk) {
    TempUserHome home;
    {
        // The first store lives only in this block, so whatever the second one knows must have
        // come from disk.
        SteamLocalStore store;
        SetSteamBackend(&store);
        ASSERT_TRUE(SteamStartup());
        SteamFrame();
        ASSERT_TRUE(GetSteamStats()->AreStatsValid());
        ASSERT_TRUE(CloudWrite("Duskmire.profile", "save-bytes", 10));
        // Cloud names become file names on disk, so names with a path separator are refused.
        EXPECT_FALSE(CloudWrite("../escape", "x", 1));
        EXPECT_FALSE(CloudWrite("a/b", "x", 1));
        EXPECT_EQ(CloudFileSize("../escape"), -1);
        EXPECT_TRUE(UnlockAchievement(12));
        ASSERT_TRUE(SteamUserStats()->SetStat("Version", 3));
        ASSERT_TRUE(SteamUserStats()->StoreStats());
        SteamShutdown();
        SetSteamBackend(&mem);
    }
    std::string stats = home.DataFolder() + "/SteamStats/userstats.txt";
    {
        std::ofstream f(stats, std::ios::app);
        // Three bad records are appended: a name with path characters, a stat without a number,
        // and a line of 400 characters. Each must be skipped with one warning and leave the good
        // records readable.
        f << "achievement Trophy0../x 1\nstat Broken notanumber\n" << std::string(400, 'z') << "\n";
    }
    // Achievement 12 is wiped from memory here, so finding it later proves that it was read from
    // the file.
    ClearAllAchievementBits();
    g_log.clear();
    SteamLocalStore store;
    SetSteamBackend(&store);
    ASSERT_TRUE(SteamStartup());
    SteamFrame();
    EXPECT_EQ(GetAchievementState(12), 1);
    EXPECT_EQ(GetSteamVars().SteamVersion, 3);
    char buf[32] = {};
    EXPECT_EQ(CloudRead("Duskmire.profile", buf, sizeof(buf)), 10);
    EXPECT_EQ(std::string(buf, 10), "save-bytes");
    EXPECT_TRUE(CloudDelete("Duskmire.profile"));
    EXPECT_EQ(CloudFileSize("Duskmire.profile"), -1);
    int warnings = 0;
    // rfind with position 0 tests for the prefix, and the bool adds 1 for each warning.
    for (const std::string& l : g_log)
        warnings += l.rfind("WARNING : ", 0) == 0;
    EXPECT_EQ(warnings, 3);
    SteamShutdown();
    SetSteamBackend(&mem);
}

TEST_F(SteamServicesTest, LocalStoreWithoutAUserFolderDoesNotStart) {
    TempUserHome home;
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    // With HOME and XDG_DATA_HOME both unset there is no place for the store's files, and startup
    // ends in the same status 2 as a failed init.
    SteamLocalStore store;
    SetSteamBackend(&store);
    EXPECT_FALSE(SteamStartup());
    EXPECT_EQ(GetSteamStatus(), 2);
    EXPECT_FALSE(IsCloudAvailable());
    // TearDown runs after the local store is destroyed, so the backend must point at mem again by
    // then.
    SetSteamBackend(&mem);
}
