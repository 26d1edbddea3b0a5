// The movie queue over a fake player and clock: minimum play times before a
// skip, the skip on the last movie, a device lost mid-movie, and the
// "PlayVideo" command's prefixes.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "platform/input/PlatformInput.h"
#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Steps the movie queue and the PlayVideo command against a fake player, device and clock whose
// whole state is the globals here. Playing a movie sets g_open and adds a row to g_played, closing
// it clears g_open, and each movie frame raises g_frames. Time moves just when a test raises
// g_now. A test queues movies or sets a command, then calls UpdateMovies or
// ProcessPlayVideoCommand once per step: one step opens a movie, a later one draws, skips or ends
// it. SetUp installs the fakes and TearDown puts default hooks back.
uint32_t g_now = 0;
// g_open is changed by the fake player as well as by tests. The other two are inputs: g_lost says
// the device is lost now, g_wasLost that it had been lost, which makes the last command play
// again.
bool g_open = false, g_lost = false, g_wasLost = false;
int g_frames = 0;
// A snapshot taken at the moment of playing. The command sets PlayVideoSkippable back to 1
// afterwards, so reading the variables after the call would miss the value the movie started with.
struct Played {
    std::string name;
    bool wait;
    int loop, skippable;
};
std::vector<Played> g_played;

struct MovieFixture : ::testing::Test {
    void SetUp() override {
        ClearMovieQueue();
        g_now = 10000;
        g_open = g_lost = g_wasLost = false;
        g_frames = 0;
        g_played.clear();
        // The queue takes its time from the loading screen's clock, so this hook is what makes the
        // minimum play times testable.
        GetLoadingScreenHooks().milliseconds = [] { return g_now; };
        MovieQueueHooks& h = GetMovieQueueHooks();
        h.videoOpen = [] { return g_open; };
        h.renderFrame = [] {
            ++g_frames;
            return true;
        };
        h.closeVideo = [] { g_open = false; };
        h.playByName = [](const char* name, bool wait, const char*) {
            g_played.push_back({name, wait, g_VideoPlayVars.PlayVideoLoop, g_VideoPlayVars.PlayVideoSkippable});
            g_open = true;
            return 1;
        };
        h.deviceLost = [] { return g_lost; };
        // Reports that the device could not be brought back, so a lost device stays lost until a
        // test clears g_lost.
        h.handleDeviceLost = [] { return false; };
        h.deviceWasLost = [] { return g_wasLost; };
        PlatformClearKeyboard();
    }
    void TearDown() override {
        // Assigning fresh objects drops every fake at once, including the ones a single test put
        // in place of SetUp's.
        GetLoadingScreenHooks() = LoadingScreenHooks();
        GetMovieQueueHooks() = MovieQueueHooks();
        ClearMovieQueue();
        PlatformClearKeyboard();
        Text("PlayVideo")->SetValue("");
        Text("LastVideo")->SetValue("");
        GetRenderVars().R_DrawFrame = 1;
        VideoHoldFlag() = false;
    }
    // The cast is unchecked, so the name must belong to an existing text variable.
    static cSGvar* Text(const char* name) { return static_cast<cSGvar*>(FindGvar(name)); }
};

TEST_F(MovieFixture, SkipKeysWaitForTheMovieMinimumTime) {
    QueueMovie("Video/Legal.bik", 999.0f);
    QueueMovie("Video/Logo.bik", 0.5f);
    EXPECT_TRUE(UpdateMovies(true));
    ASSERT_EQ(g_played.size(), 1u);
    // The key stays down for the rest of the test. What changes between the steps is the time, so
    // the minimum alone decides whether the held key counts.
    PlatformSetKeyState(0x20, true); // Space
    // 2 seconds have passed against a minimum of 999, so the step draws a frame instead of
    // skipping. The step that opened the movie drew none, hence one frame in total.
    g_now += 2000;
    EXPECT_TRUE(UpdateMovies(true));
    EXPECT_EQ(g_played.size(), 1u) << "the legal movie cannot be skipped yet";
    EXPECT_EQ(g_frames, 1);
    g_open = false; // it ends by itself
    EXPECT_TRUE(UpdateMovies(true));
    ASSERT_EQ(g_played.size(), 2u);
    EXPECT_EQ(g_played[1].name, "Video/Logo.bik");
    // The logo was opened at 12000. At 12400 it has played 0.4 s, below its 0.5 s; at 12600 it has
    // played 0.6 s and the held key closes it.
    g_now += 400;
    EXPECT_TRUE(UpdateMovies(true)) << "0.4 s is before the logo's minimum";
    g_now += 200;
    // the last movie skipped: closed, and the queue reports no movie at once
    EXPECT_FALSE(UpdateMovies(true));
    EXPECT_FALSE(g_open);
    EXPECT_FALSE(GetMovieQueue().moviePlaying);
    EXPECT_FALSE(UpdateMovies(true));
}

TEST_F(MovieFixture, WithoutSkippingAKeyChangesNothing) {
    QueueMovie("Video/Logo.bik", 0.5f);
    UpdateMovies(false);
    PlatformSetKeyState(0x0D, true);
    // Five seconds are well past the 0.5 s minimum, so the argument false is what keeps the movie
    // open.
    g_now += 5000;
    EXPECT_TRUE(UpdateMovies(false));
    EXPECT_TRUE(g_open);
}

TEST_F(MovieFixture, ALostDevicePutsTheMovieBackAtTheHead) {
    const char* names[kMovieQueueSize] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"};
    for (const char* n : names)
        ASSERT_TRUE(QueueMovie(n, 1.0f));
    EXPECT_FALSE(QueueMovie("m8", 1.0f)) << "eight places";
    // Starting m0 moves the others down one place, which frees the last place for m8.
    UpdateMovies(false); // m0 plays; the queue is m1..m7
    EXPECT_STREQ(GetMovieQueue().names[kMovieQueueSize - 1], "") << "the last place is emptied";
    ASSERT_TRUE(QueueMovie("m8", 2.0f));
    // The playing movie goes back in at the head and pushes the others up. With m1 to m8 waiting
    // that makes nine names for eight places, so the last one is lost.
    g_lost = true;
    EXPECT_TRUE(UpdateMovies(false));
    EXPECT_FALSE(g_open);
    // A reference to the live state, so the later checks on q see what the following steps change.
    const MovieQueueState& q = GetMovieQueue();
    EXPECT_STREQ(q.names[0], "m0");
    EXPECT_STREQ(q.names[1], "m1");
    EXPECT_STREQ(q.names[7], "m7") << "m8 fell off";
    // while the device is lost the start waits; when it is back m0 starts again
    EXPECT_TRUE(UpdateMovies(false));
    EXPECT_TRUE(q.waitingForDevice);
    g_lost = false;
    EXPECT_TRUE(UpdateMovies(false));
    EXPECT_FALSE(q.waitingForDevice);
    EXPECT_EQ(g_played.back().name, "m0");
    // Both entries are m0: its first start and the restart. No start was made while the device was
    // lost.
    EXPECT_EQ(g_played.size(), 2u);
}

TEST_F(MovieFixture, ThePlayVideoPrefixesChooseTheMode) {
    struct Case {
        const char* command;
        const char* name;
        bool wait;
        int loop, skippable;
        bool hold;
    };
    // The prefix is cut from the name and sets the mode: # plays without waiting, $ also loops
    // with -1, @ also raises the hold flag, & waits and cannot be skipped. A plain name waits and
    // can be skipped.
    const Case cases[] = {
        {"#bg.bik", "bg.bik", false, 0, 1, false},     {"$loop.bik", "loop.bik", false, -1, 1, false},
        {"@held.bik", "held.bik", false, 0, 1, true},  {"&fixed.bik", "fixed.bik", true, 0, 0, false},
        {"plain.bik", "plain.bik", true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_played.clear();
        // Lowered for each row, so that the flag raised by the @ row is not still up when the &
        // row is checked.
        VideoHoldFlag() = false;
        Text("PlayVideo")->SetValue(c.command);
        EXPECT_TRUE(ProcessPlayVideoCommand(false)) << "pending without playing";
        EXPECT_TRUE(g_played.empty());
        EXPECT_TRUE(ProcessPlayVideoCommand(true));
        ASSERT_EQ(g_played.size(), 1u);
        EXPECT_EQ(g_played[0].name, c.name);
        EXPECT_EQ(g_played[0].wait, c.wait);
        EXPECT_EQ(g_played[0].loop, c.loop);
        EXPECT_EQ(g_played[0].skippable, c.skippable);
        EXPECT_EQ(VideoHoldFlag(), c.hold);
        EXPECT_STREQ(Text("PlayVideo")->GetValue(), "");
        // The whole command is kept with its prefix, so a replay after a device loss runs in the
        // same mode.
        EXPECT_STREQ(Text("LastVideo")->GetValue(), c.command);
        EXPECT_EQ(g_VideoPlayVars.PlayVideoSkippable, 1);
    }
    EXPECT_FALSE(ProcessPlayVideoCommand(true)) << "no command";
}

TEST_F(MovieFixture, BlockingCommandsWaitForADrawnFrameAndReplayAfterALoss) {
    // With no drawn frame a waiting movie is put off: the call returns false and the command stays
    // in place. The # movie does not wait and runs at once.
    GetRenderVars().R_DrawFrame = 0;
    Text("PlayVideo")->SetValue("&fixed.bik");
    EXPECT_FALSE(ProcessPlayVideoCommand(true));
    EXPECT_STREQ(Text("PlayVideo")->GetValue(), "&fixed.bik") << "still pending";
    Text("PlayVideo")->SetValue("#bg.bik");
    EXPECT_TRUE(ProcessPlayVideoCommand(true)) << "background movies need no frame";
    GetRenderVars().R_DrawFrame = 1;
    g_played.clear();
    // PlayVideo is empty by now, so the movie that plays comes from LastVideo, which still holds
    // #bg.bik.
    g_wasLost = true;
    EXPECT_TRUE(ProcessPlayVideoCommand(true));
    ASSERT_EQ(g_played.size(), 1u);
    EXPECT_EQ(g_played[0].name, "bg.bik");
}

// A movie frame is a frame of its own: one asked for while another frame
// draws (a loading frame's step, a file its own picture reads under the
// loading screen) waits instead of beginning a scene inside the open one.
TEST_F(MovieFixture, AMovieFrameNeverBeginsInsideAnotherFrame) {
    // Static so that the captureless lambda can reach them, and set to 0 again because statics
    // keep their values when the test is repeated in one process.
    static int depth = 0, deepest = 0;
    depth = deepest = 0;
    GetMovieQueueHooks().renderFrame = [] {
        ++g_frames;
        // Counts how deep frames are nested. If the progress tick below began another movie frame,
        // this line would run a second time before depth drops, and deepest would be 2.
        deepest = std::max(deepest, ++depth);
        // the picture's first frame loads its texture through the file layer
        AllowLoadingRedrawNow();
        LoadingProgressTick("2D/white.alpha.tga");
        --depth;
        return true;
    };
    GetLoadingScreenHooks().drawFrame = [] { ADD_FAILURE() << "a loading frame inside the movie's frame"; };
    const int shown = GetFrontEndVars().ShowProgressBar;
    GetFrontEndVars().ShowProgressBar = 1;
    LoadingScreenActive() = true;
    QueueMovie("Video/Legal.bik", 999.0f);
    EXPECT_TRUE(UpdateMovies(false)); // opens it
    EXPECT_TRUE(UpdateMovies(false)); // its first frame
    EXPECT_EQ(g_frames, 1);
    EXPECT_EQ(deepest, 1);
    // Raised by hand to act as an open frame. The step still answers that a movie plays, but the
    // frame count stays at 1.
    EngineFrameDrawing() = true; // a loading frame asks whether a movie plays
    EXPECT_TRUE(UpdateMovies(false));
    EngineFrameDrawing() = false;
    EXPECT_EQ(g_frames, 1) << "no movie frame inside the open one";
    EXPECT_TRUE(UpdateMovies(false));
    EXPECT_EQ(g_frames, 2) << "the next step outside it draws";
    // The movie frame raises this flag while it draws and has to lower it again, or every later
    // step would wait.
    EXPECT_FALSE(EngineFrameDrawing());
    LoadingScreenActive() = false;
    GetFrontEndVars().ShowProgressBar = shown;
}

TEST_F(MovieFixture, PadsAndKeysSkip) {
    EXPECT_FALSE(IsSkipKeyPressed());
    PlatformPadState pad;
    pad.buttons = PLATFORM_PAD_A;
    PlatformSetPadState(2, &pad);
    EXPECT_TRUE(IsSkipKeyPressed());
    // Takes the pad away, so the next answer can come from the key alone.
    PlatformSetPadState(2, nullptr);
    PlatformSetKeyState(0x1B, true);
    EXPECT_TRUE(IsSkipKeyPressed());
}

} // namespace
