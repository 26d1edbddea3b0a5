#include "platform/bink/Bink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <thread>
#include <vector>

namespace {

uint64_t g_now = 1000;
uint64_t Now() {
    return g_now;
}

// Threads of this process. A joined thread can linger there for a moment,
// so a count is awaited (bounded) rather than read once.
int ProcessThreads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}
int AwaitProcessThreads(int want) {
    int n = ProcessThreads();
    for (int i = 0; i < 2000 && n != want; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = ProcessThreads();
    }
    return n;
}

struct BinkLayerTest : ::testing::Test {
    void SetUp() override {
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        BinkHeadlessClear();
        BinkSetClock(Now);
        g_now = 1000;
    }
    void TearDown() override {
        BinkShutdown();
        BinkSetClock(nullptr);
        BinkHeadlessClear();
    }
    HBINK Open(uint32_t frames, uint32_t fps = 25) {
        BinkHeadlessVideo v;
        v.frames = frames;
        v.fps = fps;
        v.trackCount = 2;
        v.tracks[0] = 0;
        v.tracks[1] = 100;
        BinkHeadlessAddVideo("v.bik", v);
        return BinkOpen("v.bik", BINK_OPEN_SOUND_TRACKS);
    }
};

TEST_F(BinkLayerTest, FramesComeOnTheClockAndPausesShiftIt) {
    HBINK b = Open(10);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(BinkWait(b)); // the first frame is due at once
    ASSERT_TRUE(BinkDoFrame(b));
    EXPECT_EQ(b->LastFrameNum, 1u);
    BinkNextFrame(b);
    EXPECT_TRUE(BinkWait(b));
    g_now += 39999;
    EXPECT_TRUE(BinkWait(b));
    g_now += 1;
    EXPECT_FALSE(BinkWait(b));
    BinkPause(b, 1);
    g_now += 1000000;
    EXPECT_TRUE(BinkWait(b));
    EXPECT_FALSE(BinkShouldSkip(b));
    BinkPause(b, 0); // the second we were paused does not count as lag
    EXPECT_FALSE(BinkWait(b));
    EXPECT_FALSE(BinkShouldSkip(b));
    g_now += 40000; // a whole frame late
    EXPECT_TRUE(BinkShouldSkip(b));
    // At the last frame there is nothing to skip to, and without a loop it stays.
    BinkGoto(b, 10, 0);
    EXPECT_FALSE(BinkShouldSkip(b));
    BinkNextFrame(b);
    EXPECT_EQ(b->FrameNum, 10u);
    BinkSetWillLoop(b, 1);
    BinkNextFrame(b);
    EXPECT_EQ(b->FrameNum, 1u);
    BinkClose(b);
}

TEST_F(BinkLayerTest, TracksAreTheRequestedOnes) {
    const uint32_t wanted[] = {0, 1, 100};
    BinkSetSoundTrack(3, wanted);
    HBINK b = Open(5);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(BinkTrackHasSound(b, 0));
    EXPECT_FALSE(BinkTrackHasSound(b, 1)); // asked for, not in the file: silent
    EXPECT_TRUE(BinkTrackHasSound(b, 100));
    EXPECT_EQ(BinkGetTrackVolume(b, 1), 32768);
    EXPECT_EQ(BinkGetTrackVolume(b, 2), -1); // not asked for
    BinkSetVolume(b, 100, 1234);
    BinkSetVolume(b, 0, -5);
    EXPECT_EQ(BinkGetTrackVolume(b, 100), 1234);
    EXPECT_EQ(BinkGetTrackVolume(b, 0), 0);
    BinkClose(b);
}

TEST_F(BinkLayerTest, DecodingThreadJobsAlwaysFinish) {
    HBINK b = Open(5);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(BinkDoFrameAsync(b, 0, 1));   // no thread
    EXPECT_FALSE(BinkDoFrameAsyncWait(b, -1)); // nothing started: answers at once
    ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));
    ASSERT_TRUE(BinkDoFrameAsync(b, 0, 1));
    EXPECT_TRUE(BinkDoFrameAsyncWait(b, -1));
    EXPECT_EQ(b->LastFrameNum, 1u);
    EXPECT_EQ(b->ReadError, 0);
    // A job left when the thread stops fails; its wait and the close end.
    ASSERT_TRUE(BinkDoFrameAsync(b, 0, 1));
    BinkRequestStopAsyncThread(0);
    EXPECT_TRUE(BinkWaitStopAsyncThread(0));
    EXPECT_FALSE(BinkAsyncThreadRunning(0));
    BinkDoFrameAsyncWait(b, -1);
    BinkClose(b);
    // Frames past a damaged one fail and stick.
    BinkHeadlessVideo d;
    d.frames = 5;
    d.readErrorAt = 2;
    BinkHeadlessAddVideo("d.bik", d);
    HBINK damaged = BinkOpen("d.bik", 0);
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(BinkDoFrame(damaged));
    BinkNextFrame(damaged);
    EXPECT_FALSE(BinkDoFrame(damaged));
    EXPECT_EQ(damaged->ReadError, 1);
    BinkClose(damaged);
    EXPECT_EQ(BinkOpen("missing.bik", 0), nullptr);
}

// The shutdown joins both decoding threads and the FFmpeg preload, whether
// a thread sits idle, decodes, or has a job queued behind the decode; a close
// during a decode waits for it. Each job's wait ends either way.
TEST_F(BinkLayerTest, ShutdownJoinsEveryThreadWhateverItIsDoing) {
    ASSERT_TRUE(BinkShutdown());
    ASSERT_EQ(BinkLiveThreads(), 0);
    // A thread an earlier test joined can still be listed while the kernel
    // reaps it: the count is taken once only the test's own thread is left
    // (or what stays after the wait).
    const int before = AwaitProcessThreads(1);
    BinkHeadlessVideo slow;
    slow.frames = 5;
    slow.decodeMicros = 30000;
    BinkHeadlessAddVideo("slow.bik", slow);
    enum { kStopWhileDecoding, kCloseWhileDecoding, kStopWhileIdle, kRounds };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round == 0)
            PreloadVideoLibraries();
        ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));
        ASSERT_TRUE(BinkStartAsyncThread(1, nullptr));
        EXPECT_EQ(BinkLiveThreads(), round == 0 ? 3 : 2);
        HBINK a = BinkOpen("slow.bik", 0);
        HBINK b = BinkOpen("slow.bik", 0);
        ASSERT_TRUE(a && b);
        if (round != kStopWhileIdle) {
            ASSERT_TRUE(BinkDoFrameAsync(a, 1, 0));
            ASSERT_TRUE(BinkDoFrameAsync(b, 1, 0)); // queued behind a's decode
        }
        if (round == kCloseWhileDecoding) {
            BinkClose(a);
            a = nullptr;
        }
        EXPECT_TRUE(BinkShutdown());
        EXPECT_EQ(BinkLiveThreads(), 0);
        EXPECT_FALSE(BinkAsyncThreadRunning(0));
        EXPECT_FALSE(BinkAsyncThreadRunning(1));
        for (HBINK h : {a, b}) {
            if (h && round != kStopWhileIdle) {
                EXPECT_TRUE(BinkDoFrameAsyncWait(h, 0)); // finished or failed, not pending
            }
            BinkClose(h);
        }
        EXPECT_EQ(AwaitProcessThreads(before), before);
    }
}

} // namespace
