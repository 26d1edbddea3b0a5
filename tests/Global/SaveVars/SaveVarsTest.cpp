// Save variables and the save block: the list and its index, soft saves and
// loads, hard saves through the save thread, damaged blocks that change
// nothing, and a save killed mid-way that leaves the previous one loadable.
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"
#include "platform/savecipher/SaveDataThread.h"
#include "platform/steam/SteamMemoryBackend.h"
#include "platform/steam/SteamServices.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Variables marked GV_CONSOLE travel in the save block; SvSlot has no flags, so a load must leave
// it alone.
cIGvar SvKills("SvKills", 0, GV_CONSOLE, "console counter");
cBGvar SvFlag("SvFlag", false, GV_CONSOLE, "console flag");
cVGvar SvVector("SvVector", 1, 2, 3, 4, GV_CONSOLE, "travels as its name alone");
cIGvar SvSlot("SvSlot", 5, 0, "not in the block");

// Writes the list as name, value and type letter, such as "Count=3S;", newest variable first. One
// string comparison then covers content, types and order.
std::string Names() {
    std::string out;
    for (cSaveVar* v = GetFirstSaveVar(); v; v = v->GetNext())
        out += std::string(v->GetName()) + "=" + v->GetValue() + v->GetLetter() + ";";
    return out;
}

int g_doneCalls = 0;
// Starts at a value the tests never expect, just as g_busyAtDone starts as true, so a passing
// check proves that the callback ran.
int g_doneResult = -99;
bool g_busyAtDone = true;
void OnDone(cGvar*, int result) {
    ++g_doneCalls;
    g_doneResult = result;
    g_busyAtDone = IsSaveDataBusy();
}

class SaveVarsTest : public ::testing::Test {
protected:
    // The backend must be in place before SteamStartup(). Save variables and console variables are
    // global, so what an earlier test left behind is cleared here; the empty prefix matches every
    // name.
    void SetUp() override {
        SetSteamBackend(&mem);
        GetSteamVars().UseSteamCloud = true;
        ASSERT_TRUE(SteamStartup());
        EnsureSaveData();
        DeleteSaveVars("", true);
        SaveGameFile.SetValue("");
        SvKills.SetValue(0);
        SvFlag.SetValue(false);
        SaveSlotUsed.SetValue(0);
        g_doneCalls = 0;
        SetHardSaveDoneHook(OnDone);
    }
    // The save thread has to finish and its completion be collected before the hook and the
    // backend go away, since mem dies with the fixture.
    void TearDown() override {
        WaitSaveData();
        while (CompleteHardSave()) {
        }
        SetHardSaveDoneHook(nullptr);
        DeleteSaveVars("", true);
        SteamShutdown();
        SetSteamBackend(nullptr);
    }
    TempUserHome home;
    SteamMemoryBackend mem;
};

} // namespace

TEST_F(SaveVarsTest, ListIndexAndLetters) {
    EXPECT_TRUE(SetSaveVar("Lvl1", "a", 'N')); // created as text whatever the letter
    EXPECT_TRUE(CreateSaveVar("LvlBoss", "b", 'B'));
    // Creating never overwrites: the variable keeps "b" and its letter B.
    EXPECT_FALSE(CreateSaveVar("LvlBoss", "c", 'S'));
    EXPECT_TRUE(SetSaveVar("lvl2", "c", 'S'));
    // A missing counter is created and starts from 0, with the letter S.
    EXPECT_EQ(IncSaveVar("Count", 5), 5);
    EXPECT_EQ(IncSaveVar("Count", -2), 3);
    // Counters stop at the integer limits instead of changing sign.
    SetSaveVar("Max", "2147483646", 'S');
    EXPECT_EQ(IncSaveVar("Max", 5), 2147483647);
    EXPECT_EQ(IncSaveVar("Max", 1), 2147483647);
    SetSaveVar("Min", "-2147483647", 'S');
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // direct literal.
    EXPECT_EQ(IncSaveVar("Min", -9), -2147483647 - 1);
    DeleteSaveVars("M", true);
    EXPECT_EQ(Names(), "Count=3S;lvl2=cS;LvlBoss=bB;Lvl1=aS;");

    cSaveVar* var = FindSaveVar("Lvl1");
    ASSERT_NE(var, nullptr);
    int i = 0;
    EXPECT_FALSE(var->AccessInt("Value", &i, false)); // set as text: the base answers
    i = 42;
    // Writing an integer changes the variable's letter to N, which is why the same read fails
    // before and works after.
    EXPECT_TRUE(var->AccessInt("Value", &i, true));
    i = 0;
    EXPECT_TRUE(var->AccessInt("Value", &i, false));
    EXPECT_EQ(i, 42);
    const char* newName = "Renamed";
    EXPECT_TRUE(var->AccessString("Name", &newName, true));
    // A rename must update the index too: the old name is gone, and the new one leads to the same
    // object.
    EXPECT_EQ(FindSaveVar("Lvl1"), nullptr);
    EXPECT_EQ(FindSaveVar("Renamed"), var);

    DeleteSaveVars("Lvl", true);
    // The prefix is compared with case, so "lvl2" stays while "LvlBoss" goes. The former "Lvl1"
    // escapes through its new name.
    EXPECT_EQ(Names(), "Count=3S;lvl2=cS;Renamed=42N;");
    DeleteSaveVars("", true);
    EXPECT_EQ(GetFirstSaveVar(), nullptr);
    EXPECT_EQ(GetSaveVarCount(), 0);
    EXPECT_EQ(FindSaveVar("Count"), nullptr);
}

TEST_F(SaveVarsTest, SoftSaveAndLoadRestoreBothKinds) {
    SetSaveVar("Quest", "3", 'S');
    SvKills.SetValue(12);
    SvFlag.SetValue(true);
    TimePlaying.SetValue(5.0f);
    FullTimePlaying.SetValue(1.0f);
    ASSERT_TRUE(SoftSaveAutoSave());
    // A soft save moves the session's time into the total and starts it again: 5 added to 1 gives
    // 6.
    EXPECT_EQ(TimePlaying.GetValue(), 0.0f);
    EXPECT_EQ(FullTimePlaying.GetValue(), 6.0f);
    EXPECT_TRUE(SoftCompareConfig());

    // The live values now differ from the block, so whatever returns after the load must have come
    // from it.
    SvKills.SetValue(0);
    SvFlag.SetValue(false);
    SvSlot.SetValue(9);
    SetSaveVar("Quest", "4", 'S');
    EXPECT_FALSE(SoftCompareConfig());
    ASSERT_TRUE(LoadSaveVarsFromBlock());
    EXPECT_EQ(SvKills.GetValue(), 12);
    EXPECT_TRUE(SvFlag.GetValue());
    EXPECT_EQ(SvSlot.GetValue(), 9);
    EXPECT_STREQ(GetSaveVarValue("Quest"), "3");
    EXPECT_STREQ(LastSaveGameName.GetValue(), "AutoSave");
    // Bit 0 is set by the save; the fixture had cleared the whole value.
    EXPECT_EQ(SaveSlotUsed.GetValue() & 1, 1);
    EXPECT_TRUE(SoftCompareConfig());

    // Reset to defaults touches only console variables that are not read-only.
    ResetGVarsToDefault();
    EXPECT_EQ(SvKills.GetValue(), 0);
    EXPECT_EQ(SvSlot.GetValue(), 9);
}

TEST_F(SaveVarsTest, DamagedPartsChangeNothing) {
    SetSaveVar("Keep", "me", 'S');
    ASSERT_TRUE(SoftSaveAutoSave());
    std::vector<uint8_t> good(GetSaveData(), GetSaveData() + SAVE_BLOCK_SIZE);

    // Each case spoils one byte, at offsets 4, 28, 44 and 51 of the part. These follow the stored
    // layout and have to move with it.
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>& part);
    } cases[] = {
        {"tag", [](std::vector<uint8_t>& p) { p[4] ^= 0x20; }},
        {"version", [](std::vector<uint8_t>& p) { p[4 + 24] ^= 0x01; }},
        {"count", [](std::vector<uint8_t>& p) { p[4 + 24 + 4 + 4 + 8] = 9; }},
        {"name length", [](std::vector<uint8_t>& p) { p[4 + 24 + 4 + 4 + 8 + 4 + 1 + 2] = 0x7F; }},
    };
    // Exists only in memory, not in the saved block. A reader that cleared the list before finding
    // the damage would lose it and fail the comparison.
    SetSaveVar("Live", "1", 'S');
    std::string before = Names();
    for (const Case& c : cases) {
        // A new copy for each case, so damage does not add up.
        std::vector<uint8_t> part(good.begin(), good.begin() + SAVE_VARS_SIZE);
        c.damage(part);
        cFileMem file(part.data(), int(part.size()), 0);
        file.Open("part", FILE_MODE_READ);
        EXPECT_FALSE(ReadSaveVars(&file)) << c.what;
        EXPECT_EQ(Names(), before) << c.what;
    }

    // A stored hard save that does not decipher to a sound block: result 2,
    // the block in memory unchanged.
    ASSERT_EQ(RequestHardSave(false), HARD_SAVE_OK);
    const char* name = CloudNameOfPath(SaveGameFile.GetValue());
    // The stored form is 16 bytes longer than the block in memory, and the size check on the read
    // confirms it.
    std::vector<uint8_t> stored(SAVE_BLOCK_SIZE + 16);
    ASSERT_EQ(CloudRead(name, stored.data(), int32_t(stored.size())), int32_t(stored.size()));
    stored[1000] ^= 0x55;
    ASSERT_TRUE(CloudWrite(name, stored.data(), int32_t(stored.size())));
    // Makes the block in memory differ from the stored one, so a load that replaced it despite the
    // damage would be noticed.
    SetSaveVar("Other", "x", 'S');
    ASSERT_TRUE(SoftSaveAutoSave());
    std::vector<uint8_t> current(GetSaveData(), GetSaveData() + SAVE_BLOCK_SIZE);
    EXPECT_EQ(LoadSaveBlock(), HARD_SAVE_FILE_CORRUPT);
    EXPECT_EQ(memcmp(current.data(), GetSaveData(), SAVE_BLOCK_SIZE), 0);

    // A fresh block's stored checksum is 0 while its data checksum is not.
    std::vector<uint8_t> zeros(SAVE_BLOCK_SIZE, 0);
    EXPECT_NE(SaveChecksum(zeros.data()), 0u);
}

TEST_F(SaveVarsTest, PartsThatDoNotFitAreRefused) {
    ASSERT_TRUE(SoftSaveAutoSave());
    std::vector<uint8_t> before(GetSaveData(), GetSaveData() + SAVE_BLOCK_SIZE);
    // Sixty values of 5000 characters make 300000 bytes, more than the variables' part can hold.
    // The refusal must come before any byte of the block changes.
    std::string big(5000, 'v');
    for (int i = 0; i < 60; ++i)
        SetSaveVar(("Big" + std::to_string(i)).c_str(), big.c_str(), 'S');
    EXPECT_FALSE(SoftSaveAutoSave());
    EXPECT_EQ(memcmp(before.data(), GetSaveData(), SAVE_BLOCK_SIZE), 0);
    EXPECT_FALSE(SaveSaveVarsFile((home.Root() + "/vars.sav").c_str(), nullptr));

    DeleteSaveVars("Big", true);
    CreateSaveVar("Small", "1", 'N');
    std::string path = home.Root() + "/vars.sav";
    ASSERT_TRUE(SaveSaveVarsFile(path.c_str(), "Mon Jan  1 00:00:00 2024"));
    DeleteSaveVars("", true);
    ASSERT_TRUE(LoadSaveVarsFile(path.c_str()));
    EXPECT_EQ(Names(), "Small=1N;");
    EXPECT_FALSE(LoadSaveVarsFile((home.Root() + "/missing.sav").c_str()));
}

TEST_F(SaveVarsTest, HardSaveAndLoad) {
    SetSaveVar("Hard", "yes", 'S');
    SvKills.SetValue(7);
    ASSERT_TRUE(SoftSaveAutoSave());
    ASSERT_EQ(RequestHardSave(false), HARD_SAVE_OK);
    EXPECT_STREQ(CloudNameOfPath(SaveGameFile.GetValue()), "Duskmire.profile");

    SvKills.SetValue(1);
    DeleteSaveVars("", true);
    // Overwrites the block with the new state, so the 7 and "yes" can only come back from the
    // stored save.
    ASSERT_TRUE(SoftSaveAutoSave());
    // Loading takes two steps: this fills the block from storage, and the next call copies the
    // block into the variables.
    ASSERT_EQ(LoadSaveBlock(), HARD_SAVE_OK);
    ASSERT_TRUE(LoadSaveVarsFromBlock());
    EXPECT_EQ(SvKills.GetValue(), 7);
    EXPECT_STREQ(GetSaveVarValue("Hard"), "yes");
}

// A new session's block, or one whose soft save was refused, never goes
// over the stored save: the hard save refuses and the old save still loads.
TEST_F(SaveVarsTest, HardSaveNeverReplacesAValidSaveWithABlockThatWouldNotLoad) {
    SetSaveVar("Progress", "kept", 'S');
    ASSERT_TRUE(SoftSaveAutoSave());
    ASSERT_EQ(RequestHardSave(false), HARD_SAVE_OK);

    FreeSaveData(); // the next session: nothing filled the block yet
    EnsureSaveData();
    EXPECT_EQ(RequestHardSave(false), HARD_SAVE_NOT_STARTED);
    // The background form refuses at once as well, and leaves nothing pending.
    EXPECT_EQ(RequestHardSave(true), HARD_SAVE_NOT_STARTED);
    EXPECT_FALSE(IsHardSavePending());

    std::string big(5000, 'v');
    for (int i = 0; i < 60; ++i)
        SetSaveVar(("Big" + std::to_string(i)).c_str(), big.c_str(), 'S');
    EXPECT_FALSE(SoftSaveAutoSave());
    // The refused soft save did not make the block fit for storing, so the hard save still turns
    // it down.
    EXPECT_EQ(RequestHardSave(false), HARD_SAVE_NOT_STARTED);

    DeleteSaveVars("", true);
    ASSERT_EQ(LoadSaveBlock(), HARD_SAVE_OK);
    ASSERT_TRUE(LoadSaveVarsFromBlock());
    EXPECT_STREQ(GetSaveVarValue("Progress"), "kept");
}

TEST_F(SaveVarsTest, BackgroundSaveKeepsTheGuardAndReportsTheRealResult) {
    ASSERT_TRUE(SoftSaveAutoSave());
    // For a background save, OK means only that the job was started; its outcome arrives through
    // the hook.
    ASSERT_EQ(RequestHardSave(true), HARD_SAVE_OK);
    EXPECT_TRUE(IsSaveBusy());
    EXPECT_FALSE(SoftSaveConfig()); // the save thread owns the block
    EXPECT_FALSE(SoftSaveAutoSave());
    // CompleteHardSave() is nonzero while the job is unfinished, so it is polled until the result
    // has been delivered.
    while (CompleteHardSave())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_doneCalls, 1);
    // The block was already free when the callback ran, so a callback may start on the next save.
    EXPECT_FALSE(g_busyAtDone);
    EXPECT_EQ(g_doneResult, HARD_SAVE_OK);
    EXPECT_TRUE(SoftSaveConfig());

    // Without cloud storage the job fails, and the callback says so.
    SteamShutdown();
    // The request is still accepted, and the missing cloud shows up only in the callback. The
    // direct save below returns the same error itself.
    ASSERT_EQ(RequestHardSave(true), HARD_SAVE_OK);
    while (CompleteHardSave())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_doneCalls, 2);
    EXPECT_EQ(g_doneResult, HARD_SAVE_NO_CLOUD);
    EXPECT_EQ(RequestHardSave(false), HARD_SAVE_NO_CLOUD);
}

// The child half of the kill test: keeps saving numbered saves through the
// local store and reports each one that finished on a pipe.
TEST(SaveVarsKill, ChildSavesUntilKilled) {
    // Set only by the parent test. In an ordinary run the test skips itself, as its loop has no
    // end of its own.
    const char* fd = getenv("PERSIST_KILL_CHILD_FD");
    if (!fd)
        GTEST_SKIP() << "run by KilledSaveLeavesThePreviousOneLoadable";
    int out = atoi(fd);
    if (!SteamStartup())
        _exit(3);
    for (int serial = 1;; ++serial) {
        SetSaveVar("Serial", std::to_string(serial).c_str(), 'N');
        if (!SoftSaveAutoSave() || RequestHardSave(false) != HARD_SAVE_OK)
            _exit(4);
        // Reported only after the hard save returned OK, so every number the parent reads belongs
        // to a finished save.
        if (write(out, &serial, 4) != 4)
            _exit(5);
    }
}

TEST(SaveVarsKill, KilledSaveLeavesThePreviousOneLoadable) {
    TempUserHome home;
    SetSteamBackend(nullptr); // the local store: files in the data folder
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("PERSIST_KILL_CHILD_FD", std::to_string(fds[1]).c_str(), 1);
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n <= 0)
            _exit(6);
        self[n] = '\0';
        // Starts the test program anew in the child, which gives it fresh globals and threads. The
        // pipe stays open across the call, and its number travels in the environment.
        execl(self, self, "--gtest_filter=SaveVarsKill.ChildSavesUntilKilled", static_cast<char*>(nullptr));
        _exit(7);
    }
    // The parent must drop its own write end, or the read loop after the kill would never see the
    // end of the pipe.
    close(fds[1]);
    int last = 0, serial = 0;
    while (last < 3 && read(fds[0], &serial, 4) == 4)
        last = serial;
    // Lets the child get into a later save, so the kill is likely to land in the middle of one.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGKILL);
    // Collects the numbers still waiting in the pipe, so last is the newest save the child
    // reported.
    while (read(fds[0], &serial, 4) == 4)
        last = serial;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must have died from the signal; an exit code would mean that one of its own steps
    // failed.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_GE(last, 3);

    ASSERT_TRUE(SteamStartup());
    EnsureSaveData();
    SaveGameFile.SetValue("");
    ASSERT_EQ(LoadSaveBlock(), HARD_SAVE_OK);
    ASSERT_TRUE(LoadSaveVarsFromBlock());
    int loaded = atoi(GetSaveVarValue("Serial"));
    // The kill may fall between a finished save and its report. With 3 as the last number read,
    // save 4 may already be stored, so both are right.
    EXPECT_TRUE(loaded == last || loaded == last + 1) << loaded << " " << last;
    DeleteSaveVars("", true);
    SteamShutdown();
}
