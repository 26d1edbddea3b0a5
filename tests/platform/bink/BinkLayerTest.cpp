#include "platform/bink/Bink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint64_t g_now = 1000;
uint64_t Now() {
    return g_now;
}

struct BinkLayerTest : ::testing::Test {
    void SetUp() override {
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        BinkHeadlessClear();
        BinkSetClock(Now);
        g_now = 1000;
    }
    void TearDown() override {
        BinkRequestStopAsyncThread(0);
        BinkWaitStopAsyncThread(0);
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

} // namespace
