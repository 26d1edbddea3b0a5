// Hard saves and loads on the save thread: result codes, one job at a time,
// and a writer killed mid-save leaving the last complete save loadable.
#include "platform/savecipher/SaveCipher.h"
#include "platform/savecipher/SaveDataThread.h"
#include "platform/steam/SteamLocalStore.h"
#include "platform/steam/SteamServices.h"
#include "platform/thread/Thread.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

const uint32_t kBlockSize = 294916;
const uint32_t kChecksumOffset = 0x48000;
const char* const kPath = "C:\\Users\\x\\AppData\\Local\\Quellworks\\DuskmireVyr\\Duskmire.profile";

// The save block's own integrity check, as its owner computes it.
uint32_t SaveChecksum(const uint8_t* block) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kChecksumOffset; ++i)
        sum += block[i] ^ (i & 0xFF);
    return sum;
}

std::vector<uint8_t> MakeBlock(uint32_t serial) {
    std::vector<uint8_t> block(kBlockSize);
    for (uint32_t i = 0; i < kChecksumOffset; ++i)
        block[i] = static_cast<uint8_t>((i * 31u + serial * 7u) >> 3);
    std::memcpy(block.data(), &serial, 4);
    uint32_t sum = SaveChecksum(block.data());
    std::memcpy(block.data() + kChecksumOffset, &sum, 4);
    return block;
}

// Loads the block and checks it the way the save system does: 0, or the failure code.
int LoadAndCheck(std::vector<uint8_t>* block) {
    block->assign(kBlockSize, 0);
    int result = CloudLoadSaveData(block->data(), kBlockSize, kPath);
    if (result != HARD_SAVE_OK)
        return result;
    uint32_t stored;
    std::memcpy(&stored, block->data() + kChecksumOffset, 4);
    return stored == SaveChecksum(block->data()) ? HARD_SAVE_OK : HARD_SAVE_FILE_CORRUPT;
}

void ShortSleep(uint32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int WaitResult() {
    for (int i = 0; i < 2000 && IsSaveDataBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return GetSaveDataResult();
}

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSteamBackend(&mem);
        GetSteamVars().UseSteamCloud = true;
        SetSteamTimeHooks(nullptr, ShortSleep);
        ASSERT_TRUE(SteamStartup());
    }
    void TearDown() override {
        WaitSaveData();
        SetSteamTimeHooks(nullptr, nullptr);
        SteamShutdown();
        SetSteamBackend(nullptr);
    }
    SteamMemoryBackend mem;
};

} // namespace

// The save thread's start is tried once and the thread then lives until the
// process ends, so the failed start runs in a process of its own, before any
// test here has started the thread.
TEST(SaveDataThread, ThreadThatCannotStartFailsEveryRequest) {
    EXPECT_EXIT(
        {
            std::vector<uint8_t> block(64);
            CThread::SimulateStartFailure(3);
            const bool failed = !RequestCloudSave(block.data(), 64, kPath) && !IsSaveDataBusy() &&
                                !RequestCloudLoad(block.data(), 64, kPath);
            std::exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SaveDataTest, SaveAndLoadOnTheSaveThread) {
    std::vector<uint8_t> block = MakeBlock(1);
    ASSERT_TRUE(RequestCloudSave(block.data(), kBlockSize, kPath));
    EXPECT_EQ(WaitResult(), HARD_SAVE_OK);
    EXPECT_EQ(mem.GetFileSize("Duskmire.profile"), static_cast<int32_t>(kBlockSize + 16));

    std::vector<uint8_t> loaded(kBlockSize, 0);
    ASSERT_TRUE(RequestCloudLoad(loaded.data(), kBlockSize, kPath));
    EXPECT_EQ(WaitResult(), HARD_SAVE_OK);
    EXPECT_EQ(loaded, block);
}

TEST_F(SaveDataTest, ResultIsReportedOnlyWhenTheJobHasFinished) {
    std::vector<uint8_t> block = MakeBlock(2);
    mem.SetEmptyReads(1000); // the load sits in its retry loop for a while
    ASSERT_TRUE(CloudWrite("Duskmire.profile", "x", 1));
    ASSERT_TRUE(RequestCloudLoad(block.data(), kBlockSize, kPath));
    EXPECT_TRUE(IsSaveDataBusy());
    EXPECT_EQ(GetSaveDataResult(), HARD_SAVE_RUNNING);
    // A second request waits for the first job before it takes the record.
    std::vector<uint8_t> other = MakeBlock(3);
    ASSERT_TRUE(RequestCloudSave(other.data(), kBlockSize, kPath));
    EXPECT_EQ(WaitResult(), HARD_SAVE_OK);
    mem.SetEmptyReads(0);
    std::vector<uint8_t> loaded;
    EXPECT_EQ(LoadAndCheck(&loaded), HARD_SAVE_OK);
    EXPECT_EQ(loaded, other);
}

TEST_F(SaveDataTest, FailureCodes) {
    std::vector<uint8_t> block = MakeBlock(4);
    std::vector<uint8_t> loaded;
    EXPECT_EQ(LoadAndCheck(&loaded), HARD_SAVE_FILE_NOT_FOUND);

    // One byte short of a stored block: wrong size, not deciphered.
    std::vector<uint8_t> wrong(kBlockSize + 15, 0);
    ASSERT_TRUE(CloudWrite("Duskmire.profile", wrong.data(), static_cast<int32_t>(wrong.size())));
    EXPECT_EQ(LoadAndCheck(&loaded), HARD_SAVE_FILE_CORRUPT);
    wrong.resize(kBlockSize + 17);
    ASSERT_TRUE(CloudWrite("Duskmire.profile", wrong.data(), static_cast<int32_t>(wrong.size())));
    EXPECT_EQ(LoadAndCheck(&loaded), HARD_SAVE_FILE_CORRUPT);

    // A flipped byte anywhere in a stored save fails the block's check.
    ASSERT_EQ(CloudStoreSaveData(block.data(), kBlockSize, kPath), HARD_SAVE_OK);
    std::vector<uint8_t> stored(kBlockSize + 16);
    ASSERT_EQ(CloudRead("Duskmire.profile", stored.data(), static_cast<int32_t>(stored.size())),
              static_cast<int32_t>(stored.size()));
    for (size_t at : {size_t(0), size_t(16), size_t(1000), size_t(kChecksumOffset + 16), stored.size() - 1}) {
        std::vector<uint8_t> flipped = stored;
        flipped[at] ^= 0x01;
        ASSERT_TRUE(CloudWrite("Duskmire.profile", flipped.data(), static_cast<int32_t>(flipped.size())));
        EXPECT_EQ(LoadAndCheck(&loaded), HARD_SAVE_FILE_CORRUPT) << at;
    }

    // A write that fails is never success.
    mem.SetFileWriteFails(true);
    ASSERT_TRUE(RequestCloudSave(block.data(), kBlockSize, kPath));
    EXPECT_EQ(WaitResult(), HARD_SAVE_FILE_CORRUPT);
    mem.SetFileWriteFails(false);

    // No cloud storage: 6 for a save and for a load, and the buffer is untouched.
    mem.SetInterfaces(true, true, true, false, true);
    ASSERT_TRUE(RequestCloudSave(block.data(), kBlockSize, kPath));
    EXPECT_EQ(WaitResult(), HARD_SAVE_NO_CLOUD);
    std::vector<uint8_t> untouched(kBlockSize, 0xAB);
    ASSERT_TRUE(RequestCloudLoad(untouched.data(), kBlockSize, kPath));
    EXPECT_EQ(WaitResult(), HARD_SAVE_NO_CLOUD);
    EXPECT_EQ(untouched, std::vector<uint8_t>(kBlockSize, 0xAB));
}

TEST(SaveDataThread, CloudNameIsTheLastPathComponent) {
    EXPECT_STREQ(CloudNameOfPath(kPath), "Duskmire.profile");
    EXPECT_STREQ(CloudNameOfPath("Duskmire.profile"), "Duskmire.profile");
    EXPECT_STREQ(CloudNameOfPath("a/b\\c"), "c");
    EXPECT_STREQ(CloudNameOfPath(""), "");
}

// The local store is the game's save system: a save cut off by a killed
// process must leave the last complete one loadable.
TEST(SaveDataLocalStore, KilledWriterLeavesTheLastCompleteSave) {
    TempUserHome home;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!SteamStartup())
            ::_exit(3);
        for (uint32_t serial = 1;; ++serial) {
            std::vector<uint8_t> block = MakeBlock(serial);
            if (CloudStoreSaveData(block.data(), kBlockSize, kPath) != HARD_SAVE_OK)
                ::_exit(4);
            if (::write(fds[1], &serial, 4) != 4)
                ::_exit(5);
        }
    }
    ::close(fds[1]);
    uint32_t last = 0, serial = 0;
    while (last < 5 && ::read(fds[0], &serial, 4) == 4)
        last = serial;
    // Let it get into the middle of the next write, then kill it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ::kill(pid, SIGKILL);
    while (::read(fds[0], &serial, 4) == 4)
        last = serial;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_GE(last, 5u);

    ASSERT_TRUE(SteamStartup());
    std::vector<uint8_t> loaded;
    EXPECT_EQ(LoadAndCheck(&loaded), HARD_SAVE_OK);
    uint32_t loadedSerial;
    std::memcpy(&loadedSerial, loaded.data(), 4);
    // The save that was being written may have landed before the kill.
    EXPECT_TRUE(loadedSerial == last || loadedSerial == last + 1) << loadedSerial << " " << last;
    SteamShutdown();
}
