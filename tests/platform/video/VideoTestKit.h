// A data folder of its own (the current folder while a test runs), a clock
// that the player's sleeps advance, and the player's hooks recording what
// the player asks of the renderer, the HUD and the pads.
#pragma once

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "platform/bink/Bink.h"
#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Microseconds. The static inside an inline function gives one clock to all test files, and the
// returned reference lets tests set or advance it.
inline uint64_t& FakeNow() {
    static uint64_t now = 1;
    return now;
}
inline uint64_t FakeClock() {
    return FakeNow();
}

struct VideoFixture : ::testing::Test {
    std::string root, previous;
    // Sleeps of exactly 20 ms, the step of the player's waits; sleepsTotal counts sleeps of any
    // length.
    int sleeps20 = 0;
    int sleepsTotal = 0;
    bool quit = false;
    // Empty until a test sets it, which counts as a key that is not pressed.
    std::function<bool()> skipKey;
    std::vector<std::string> subtitleTexts;
    std::vector<int> messageFrames;
    std::vector<std::pair<float, float>> rumbles;
    std::vector<int> drawnFrames;

    void SetUp() override {
        // A writable array, because mkdtemp puts the folder's real name over the X characters.
        char pattern[] = "/tmp/duskmire-video-XXXXXX";
        root = ::mkdtemp(pattern);
        char cwd[1024];
        previous = ::getcwd(cwd, sizeof(cwd)) ? cwd : "/tmp";
        // Has to come before the steps below: the player's file names are relative, and cached
        // paths still belong to the folder of an earlier test.
        ASSERT_EQ(::chdir(root.c_str()), 0);
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // loose files
        ::mkdir("bik", 0777);
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        BinkHeadlessClear();
        FakeNow() = 1;
        BinkSetClock(FakeClock);
        g_VideoPlayVars = VideoPlayVars();
        VideoPlayerHooks h;
        // No real time passes. Moving the clock here is what lets waits and time limits in the
        // player run out at once.
        h.sleepMs = [this](int ms) {
            FakeNow() += uint64_t(ms) * 1000;
            ++sleepsTotal;
            if (ms == 20)
                ++sleeps20;
        };
        h.quitting = [this] { return quit; };
        h.skipKeyDown = [this] { return skipKey && skipKey(); };
        h.appendSubtitleText = [this](const char* key) { subtitleTexts.push_back(key); };
        h.drawBigMessage = [this](float, float, void*) { messageFrames.push_back(g_VideoPlayVars.PlayVideoFrame); };
        h.rumble = [this](float l, float r) { rumbles.emplace_back(l, r); };
        h.drawFrame = [this](float, float, float, float) { drawnFrames.push_back(g_VideoPlayVars.PlayVideoFrame); };
        SetVideoPlayerHooks(h);
        // Stepped opens need this thread; a test that shuts it down has to start it again before
        // the next one.
        ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));
    }
    void TearDown() override {
        // First of all, since the hooks capture this fixture and must not be called once it is
        // gone.
        VideoShutdown();
        SetVideoPlayerHooks(VideoPlayerHooks());
        BinkSetClock(nullptr);
        BinkHeadlessClear();
        g_VideoPlayVars = VideoPlayVars();
        // Leaves the folder before it is deleted. The walk below visits contents before their
        // folder, as a folder can only be removed when empty, and doesn't follow links.
        EXPECT_EQ(::chdir(previous.c_str()), 0);
        ::nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
        FlushDiskPathCache();
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::string dir;
        // Creates each parent in turn: for "Video/French/Intro.bik" first "Video", then
        // "Video/French". A folder that already exists is fine, so the result is not looked at.
        for (size_t i = 0; i < path.size(); ++i)
            if (path[i] == '/')
                ::mkdir(path.substr(0, i).c_str(), 0777);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A headless video under the hashed name of the data path.
    std::string AddVideo(const char* dataPath, BinkHeadlessVideo v = BinkHeadlessVideo()) {
        char hashed[64];
        VideoHashedName(hashed, sizeof(hashed), dataPath);
        // The empty file satisfies the search on disk, while the video itself comes from the
        // headless backend under the same name. Both are needed for an open to succeed.
        WriteFile(hashed, "");
        BinkHeadlessAddVideo(hashed, v);
        return hashed;
    }
    static BinkHeadlessVideo Frames(uint32_t n) {
        BinkHeadlessVideo v;
        v.frames = n;
        return v;
    }
    // Non-waiting passes until the video ends (bounded).
    int StepToEnd(int limit = 100000) {
        // Returns the number of passes made; a result equal to the limit normally means that the
        // video is still open. Each pass moves the clock by 5 ms.
        int passes = 0;
        while (VideoIsOpen() && passes < limit) {
            VideoStep();
            FakeNow() += 5000;
            ++passes;
        }
        return passes;
    }
};
