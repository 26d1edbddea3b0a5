/*
 * Checks the player's rules against the headless backend, where a video is only a description such
 * as a frame count and time is a counter. A waiting VideoOpen runs the whole play inside the call;
 * a stepped one returns at once, and the test then calls VideoStep and moves FakeNow itself.
 * Results are read from g_VideoPlayVars, from the count of decoded frames, and from what the hooks
 * recorded. The fixture gives each test fresh play variables and hooks, but the settings defined
 * here live as long as the process, so a changed value carries over unless it is put back.
 */
#include "VideoTestKit.h"

#include "Global/Gvar/Gvar.h"

#include <algorithm>
#include <cstring>

namespace {

cSGvar TestLanguage("SelectedLanguage", "English", 0, "language of the video tests");
cIGvar TestNoHud("NoHUD", 0, 0, "HUD switch of the video tests");
// The starting values 0.8, 0.6 and 0.4 of these three are factors in the table of the volume test;
// changing one means changing that table.
cFGvar TestSoundVolume("SoundMainVolume", 0.8f, 0, "");
cFGvar TestVoiceVolume("VoiceMainVolume", 0.6f, 0, "");
cFGvar TestMusicVolume("MusicMainVolume", 0.4f, 0, "");
cIGvar TestEyefinity("IsEyefinity", 0, 0, "");
cFGvar TestAspect("CameraAspectRatio", 16.0f / 9.0f, 0, "");

// 64-bit FNV-1a over the name with ASCII capitals made small, written out here so that the
// player's hash is checked against a second implementation. The XOR comes before the
// multiplication, which wraps modulo 2^64. The unsigned char keeps bytes above 127 from being
// sign-extended into the upper bits of h.
uint64_t Fnv1a64Folded(const char* s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (; *s; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        h = (h ^ c) * 0x100000001b3ull;
    }
    return h;
}

// The language and the HUD switch outlast a test, unlike the play variables, so they are put back
// here even when an assertion ended the test early.
struct PlayerTest : VideoFixture {
    void TearDown() override {
        TestLanguage.SetValue("English");
        TestNoHud.SetValue(0);
        VideoFixture::TearDown();
    }
};

TEST_F(PlayerTest, HashedNamesAndTheLanguageFolderFirst) {
    char hashed[64];
    VideoHashedName(hashed, sizeof(hashed), "Video/Legal.bik");
    char expected[64];
    // Sixteen hexadecimal digits, zero-padded and in capitals. The case matters, because file
    // names on Linux are case-sensitive.
    std::snprintf(expected, sizeof(expected), "bik/%016llX.bik",
                  static_cast<unsigned long long>(Fnv1a64Folded("video/legal.bik")));
    EXPECT_STREQ(hashed, expected);
    char folded[64];
    // Another spelling of the same path must give the same file name.
    VideoHashedName(folded, sizeof(folded), "VIDEO/LEGAL.BIK");
    EXPECT_STREQ(folded, hashed);

    TestLanguage.SetValue("French");
    EXPECT_FALSE(FindBinkFile("Video/Intro", ""));
    AddVideo("Video/French/Intro.bik");
    EXPECT_TRUE(FindBinkFile("Video/Intro", ""));     // only the language's copy exists
    EXPECT_TRUE(FindBinkFile("Intro.avi", "Video/")); // any extension, with a prefix
    TestLanguage.SetValue("German");
    // The French copy exists by now, but German finds neither a file of its own nor a plain one.
    // Once the plain file is added below, German falls back to it.
    EXPECT_FALSE(FindBinkFile("Video/Intro", ""));
    AddVideo("Video/Intro.bik");
    EXPECT_TRUE(FindBinkFile("Video/Intro", ""));
    // Two names joined by a bar are not taken as a list: the lookup fails although Video/Intro
    // exists.
    EXPECT_FALSE(FindBinkFile("Video/Intro|Video/Intro", ""));
}

// Tracks 0 to 3 and 100 to 102 open in every row, and 103 is absent in the row with NoHUD set. The
// last track follows the language: 112 English, 122 Spanish, 132 French, 142 German, 152 Italian.
// Polish has none of its own and gets the English 112, and the spelling's case makes no
// difference.
TEST_F(PlayerTest, TracksPerLanguageAndHud) {
    AddVideo("Video/Talk.bik", Frames(50));
    const struct {
        const char* language;
        int noHud;
        std::vector<uint32_t> opened;
    } cases[] = {
        {"French", 0, {0, 1, 2, 3, 100, 101, 102, 103, 132}},  {"english", 0, {0, 1, 2, 3, 100, 101, 102, 103, 112}},
        {"SPANISH", 0, {0, 1, 2, 3, 100, 101, 102, 103, 122}}, {"German", 1, {0, 1, 2, 3, 100, 101, 102, 142}},
        {"Italian", 0, {0, 1, 2, 3, 100, 101, 102, 103, 152}}, {"Polish", 0, {0, 1, 2, 3, 100, 101, 102, 103, 112}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TestLanguage.SetValue(c.language);
        TestNoHud.SetValue(c.noHud);
        ASSERT_EQ(VideoOpen("Video/Talk", "", false, false), VIDEO_PLAYING);
        std::vector<uint32_t> opened;
        // A track that was not opened reports a negative volume, while an opened but silent one
        // reports 0, so the test is for zero or more.
        for (uint32_t t = 0; t < 200; ++t)
            if (BinkGetTrackVolume(VideoHandle(), t) >= 0)
                opened.push_back(t);
        EXPECT_EQ(opened, c.opened);
        VideoClose(false);
    }
}

TEST_F(PlayerTest, VolumesFollowTheSettingsAndMusicSuppression) {
    AddVideo("Video/Talk.bik", Frames(50));
    TestLanguage.SetValue("French");
    g_VideoPlayVars.PlayVideoVolume = 0.5f;
    bool suppressed = false;
    GetVideoPlayerHooks().musicSuppressed = [&] { return suppressed; };
    // Volumes are whole numbers with 32768 as full level, cut off and not rounded: 0.5 gives
    // 16384, and 0.35 gives 11468 from 11468.8.
    auto volume = [](float level) { return int32_t(level * 32768.0f); };
    // Each value is the video's own 0.5 times the track's factors. In the normal mix track 100
    // gets 0.5 * 0.7 * 0.8 = 0.28, the 0.8 being the sound setting. With PlayVideo51Audio on, the
    // mixing factors drop out, leaving 0.5 * 0.8 = 0.4, and track 2 is heard instead of silent.
    // Tracks 102 and 132 follow the voice setting, 103 the music setting.
    const struct {
        uint32_t track;
        float normal, full;
    } table[] = {{0, 0.5f, 0.5f},
                 {1, 0.5f * 0.7f, 0.5f},
                 {2, 0.0f, 0.5f},
                 {3, 0.5f * 0.7f, 0.5f},
                 {100, 0.5f * 0.7f * 0.8f, 0.5f * 0.8f},
                 {101, 0.5f * 0.5f * 0.8f, 0.5f * 0.8f},
                 {102, 0.5f * 0.6f, 0.5f * 0.6f},
                 {103, 0.5f * 0.4f, 0.5f * 0.4f},
                 {132, 0.5f * 0.6f, 0.5f * 0.6f}};
    for (int full = 0; full < 2; ++full) {
        g_VideoPlayVars.PlayVideo51Audio = full;
        ASSERT_EQ(VideoOpen("Video/Talk", "", false, false), VIDEO_PLAYING);
        for (const auto& row : table)
            EXPECT_EQ(BinkGetTrackVolume(VideoHandle(), row.track), volume(full ? row.full : row.normal))
                << "track " << row.track << " full " << full;
        VideoClose(false);
    }
    g_VideoPlayVars.PlayVideo51Audio = 0;
    ASSERT_EQ(VideoOpen("Video/Talk", "", false, false), VIDEO_PLAYING);
    // Changed while the video is open: the next step must pick it up, silence only the music track
    // 103, and bring it back once the flag clears.
    suppressed = true;
    VideoStep();
    EXPECT_EQ(BinkGetTrackVolume(VideoHandle(), 103), 0);
    EXPECT_EQ(BinkGetTrackVolume(VideoHandle(), 100), volume(0.5f * 0.7f * 0.8f));
    suppressed = false;
    VideoStep();
    EXPECT_EQ(BinkGetTrackVolume(VideoHandle(), 103), volume(0.5f * 0.4f));
}

TEST_F(PlayerTest, LoopCountsAndSingleFrames) {
    AddVideo("Video/Short.bik", Frames(12));
    // A loop count of n means n repeats after the first play, so 12 frames with a count of 2
    // decode 12 * 3 = 36. A single-frame open decodes one frame and ends.
    const struct {
        int loop;
        bool single;
        uint64_t decoded;
    } cases[] = {{0, false, 12}, {2, false, 36}, {1, false, 24}, {0, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " single " << c.single);
        // The decode counter is not reset between opens, so only differences are compared.
        uint64_t before = BinkHeadlessDecodedFrames();
        g_VideoPlayVars.PlayVideoLoop = c.loop;
        EXPECT_EQ(VideoOpen("Video/Short", "", true, c.single), VIDEO_PLAYED);
        EXPECT_EQ(BinkHeadlessDecodedFrames() - before, c.decoded);
        EXPECT_FALSE(VideoIsOpen());
        EXPECT_EQ(g_VideoPlayVars.PlayVideoFrame, 0);
    }
    // -1 never ends: five plays' worth of passes and still open.
    g_VideoPlayVars.PlayVideoLoop = -1;
    ASSERT_EQ(VideoOpen("Video/Short", "", false, false), VIDEO_PLAYING);
    // A frame of 40 ms takes 8 passes of 5 ms, so ten passes a frame is more than five plays need.
    // Getting the limit back means that the video never closed.
    EXPECT_EQ(StepToEnd(12 * 5 * 10), 12 * 5 * 10);
    EXPECT_TRUE(VideoIsOpen());
    // The endless value must not be counted down as the plays go by.
    EXPECT_EQ(g_VideoPlayVars.PlayVideoLoop, -1);
    // Stepped without a loop, the video closes itself at its end.
    VideoClose(false);
    g_VideoPlayVars.PlayVideoLoop = 0;
    ASSERT_EQ(VideoOpen("Video/Short", "", false, false), VIDEO_PLAYING);
    EXPECT_EQ(g_VideoPlayVars.PlayVideoFrames, 12);
    StepToEnd();
    EXPECT_FALSE(VideoIsOpen());
}

TEST_F(PlayerTest, SkipKey) {
    AddVideo("Video/Long.bik", Frames(100));
    // Pressed at frame 10: skippable videos end there, others play on.
    skipKey = [] { return g_VideoPlayVars.PlayVideoFrame >= 10; };
    for (int skippable = 0; skippable < 2; ++skippable) {
        g_VideoPlayVars.PlayVideoSkippable = skippable;
        uint64_t before = BinkHeadlessDecodedFrames();
        EXPECT_EQ(VideoOpen("Video/Long", "", true, false), VIDEO_PLAYED);
        uint64_t decoded = BinkHeadlessDecodedFrames() - before;
        if (skippable)
            EXPECT_LE(decoded, 11u);
        else
            EXPECT_EQ(decoded, 100u);
    }
    // Held at the start: the player waits for the release, at most a second.
    g_VideoPlayVars.PlayVideoSkippable = 1;
    // The clock is in microseconds, so the key stays down for 300 ms. The player waits in sleeps
    // of 20 ms, and 300 / 20 gives the 15 counted below. Once the key is up the whole video plays.
    uint64_t released = FakeNow() + 300 * 1000;
    skipKey = [&] { return FakeNow() < released; };
    sleeps20 = 0;
    uint64_t before = BinkHeadlessDecodedFrames();
    EXPECT_EQ(VideoOpen("Video/Long", "", true, false), VIDEO_PLAYED);
    EXPECT_EQ(BinkHeadlessDecodedFrames() - before, 100u);
    EXPECT_EQ(sleeps20, 15);
    // A key that never comes up uses the full second, 50 sleeps of 20 ms. The first frame is then
    // skipped at once, and the wait after it takes another 50.
    skipKey = [] { return true; };
    sleeps20 = 0;
    before = BinkHeadlessDecodedFrames();
    EXPECT_EQ(VideoOpen("Video/Long", "", true, false), VIDEO_PLAYED);
    EXPECT_EQ(BinkHeadlessDecodedFrames() - before, 1u);
    EXPECT_EQ(sleeps20, 100); // a second before the first frame, a second after the last
}

TEST_F(PlayerTest, QuitEndsAWaitingPlay) {
    AddVideo("Video/Long.bik", Frames(100));
    // Raises the quit flag from inside the play, since a waiting open gives the test no other
    // chance to act.
    GetVideoPlayerHooks().drawFrame = [this](float, float, float, float) {
        quit = g_VideoPlayVars.PlayVideoFrame >= 5;
    };
    // A play cut short by quitting returns VIDEO_PLAYING and not VIDEO_PLAYED, although the video
    // is closed by then.
    EXPECT_EQ(VideoOpen("Video/Long", "", true, false), VIDEO_PLAYING);
    EXPECT_FALSE(VideoIsOpen());
}

TEST_F(PlayerTest, SubtitlesAndRumbleFromSideFiles) {
    AddVideo("Video/Intro.bik", Frames(70));
    // Each row is first frame, last frame and text key, parted by tabs. The second row has no key,
    // and nothing after it is used: the well-formed third row must not appear.
    WriteFile("Video/Intro.MSEsub", "10\t20\tINTRO_01\n30\t40\n50\t60\tNEVER\n");
    // The third column is the left and right motor strength, parted by a semicolon. 2.0 and -1 lie
    // outside the range and must come out as 1.0 and 0.
    WriteFile("Video/Intro.MSErum", "5\t6\t0.5;2.0\n8\t8\t-1;0.25\n");
    EXPECT_EQ(VideoOpen("Video/Intro", "", true, false), VIDEO_PLAYED);
    // The text is asked for once for the whole range, while the message is drawn again on every
    // frame of it.
    EXPECT_EQ(subtitleTexts, std::vector<std::string>{"INTRO_01"});
    std::vector<int> expected;
    // Both ends of the range count, so the message is expected on eleven frames, each once.
    for (int f = 10; f <= 20; ++f)
        expected.push_back(f);
    ASSERT_FALSE(messageFrames.empty());
    // The last frame is drawn once more after the end; it is outside the range.
    EXPECT_EQ(messageFrames, expected);
    // The hook is called once a frame, so entry i belongs to frame i + 1.
    ASSERT_GE(rumbles.size(), 9u);
    EXPECT_EQ(rumbles[0], std::make_pair(0.0f, 0.0f)); // frame 1
    EXPECT_EQ(rumbles[4], std::make_pair(0.5f, 1.0f)); // frame 5, clamped to the pads' range
    EXPECT_EQ(rumbles[5], std::make_pair(0.5f, 1.0f));
    EXPECT_EQ(rumbles[6], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(rumbles[7], std::make_pair(0.0f, 1.0f * 0.25f)); // frame 8, negative clamped
    // The motors must be off when the video is over.
    EXPECT_EQ(rumbles.back(), std::make_pair(0.0f, 0.0f));

    // A looping video reads no side files.
    subtitleTexts.clear();
    messageFrames.clear();
    rumbles.clear();
    g_VideoPlayVars.PlayVideoLoop = 1;
    EXPECT_EQ(VideoOpen("Video/Intro", "", true, false), VIDEO_PLAYED);
    EXPECT_TRUE(subtitleTexts.empty());
    EXPECT_TRUE(messageFrames.empty());
    EXPECT_TRUE(rumbles.empty());
}

TEST_F(PlayerTest, LostDeviceKeepsThePosition) {
    AddVideo("Video/Long.bik", Frames(100));
    bool lost = false;
    GetVideoPlayerHooks().isLostDevice = [&] { return lost; };
    ASSERT_EQ(VideoOpen("Video/Long", "", false, false), VIDEO_PLAYING);
    // One frame a step, as each pass moves the clock by the 40 ms of a frame.
    while (g_VideoPlayVars.PlayVideoFrame < 7) {
        ASSERT_TRUE(VideoStep());
        FakeNow() += 40000;
    }
    // The device has to be lost before the close: that makes the close remember the frame, where
    // an ordinary close sets the position back to 0.
    lost = true;
    VideoClose(false);
    EXPECT_EQ(VideoGotoFrame(), 7u);
    lost = false;
    ASSERT_EQ(VideoOpen("Video/Long", "", false, false), VIDEO_PLAYING);
    for (int i = 0; i < 6; ++i) {
        VideoStep();
        FakeNow() += 40000;
    }
    // Six steps from the beginning, at one frame a step, would not get this far, so reaching frame
    // 8 shows that the open resumed.
    EXPECT_GE(g_VideoPlayVars.PlayVideoFrame, 8); // went on from frame 7
    // The remembered frame is used up by the open, so a later one starts from the beginning.
    EXPECT_EQ(VideoGotoFrame(), 0u);
    VideoClose(false);
    EXPECT_EQ(g_VideoPlayVars.PlayVideoFrame, 0);
}

TEST_F(PlayerTest, RefusedAndFailedOpens) {
    BinkHeadlessVideo big = Frames(10);
    // 1920 x 1088 is still accepted; a width of 1921 or a height of 1090 is refused.
    big.width = 1920;
    big.height = 1088;
    AddVideo("Video/Big.bik", big);
    EXPECT_EQ(VideoOpen("Video/Big", "", false, false), VIDEO_PLAYING);
    VideoClose(false);
    big.width = 1921;
    AddVideo("Video/Wide.bik", big);
    EXPECT_EQ(VideoOpen("Video/Wide", "", false, false), VIDEO_NOT_PLAYED);
    big.width = 640;
    big.height = 1090;
    AddVideo("Video/Tall.bik", big);
    EXPECT_EQ(VideoOpen("Video/Tall", "", false, false), VIDEO_NOT_PLAYED);
    BinkHeadlessVideo alpha = Frames(10);
    alpha.alpha = true; // the planes hold no alpha
    AddVideo("Video/Alpha.bik", alpha);
    EXPECT_EQ(VideoOpen("Video/Alpha", "", false, false), VIDEO_NOT_PLAYED);
    EXPECT_FALSE(VideoIsOpen());
    // Refused opens must leave no path behind, as if nothing had been opened.
    EXPECT_STREQ(VideoPath(), "");
    EXPECT_EQ(VideoOpen("Video/Missing", "", true, false), VIDEO_NOT_PLAYED);
    EXPECT_EQ(VideoOpen("", "", true, false), VIDEO_NOT_PLAYED);

    // A damaged file ends like its last frame.
    BinkHeadlessVideo damaged = Frames(30);
    // Reading fails at frame 5, so four frames are decoded, and the play still counts as complete.
    damaged.readErrorAt = 5;
    AddVideo("Video/Damaged.bik", damaged);
    uint64_t before = BinkHeadlessDecodedFrames();
    EXPECT_EQ(VideoOpen("Video/Damaged", "", true, false), VIDEO_PLAYED);
    EXPECT_EQ(BinkHeadlessDecodedFrames() - before, 4u);
}

TEST_F(PlayerTest, ADeviceThatStaysLostGivesUp) {
    AddVideo("Video/Short.bik", Frames(10));
    // A hook that returns false says the device is not back yet, so the player keeps waiting.
    GetVideoPlayerHooks().handleDeviceLost = [] { return false; };
    EXPECT_EQ(VideoOpen("Video/Short", "", true, false), VIDEO_NOT_PLAYED);
    EXPECT_GT(sleepsTotal, 0);
    // Five seconds in steps of 20 ms are 250 sleeps, with a little room on top. They pass at once,
    // because sleeping only moves the fake clock.
    EXPECT_LE(sleepsTotal, 260); // about five seconds of 20 ms waits
    // With quit already set, the open must give up without a single sleep.
    quit = true;
    sleepsTotal = 0;
    EXPECT_EQ(VideoOpen("Video/Short", "", true, false), VIDEO_NOT_PLAYED);
    EXPECT_EQ(sleepsTotal, 0);
    // Back once the device is: the open plays.
    int polls = 0;
    quit = false;
    // Answers false three times and true from the fourth poll on, so the wait must end before its
    // time limit.
    GetVideoPlayerHooks().handleDeviceLost = [&] { return ++polls > 3; };
    EXPECT_EQ(VideoOpen("Video/Short", "", true, false), VIDEO_PLAYED);
}

TEST_F(PlayerTest, ScreenRectangleAndLetterbox) {
    AddVideo("Video/Four.bik", Frames(2)); // 320 x 240
    GetVideoPlayerHooks().screenSize = [](int* w, int* h) {
        *w = 1000;
        *h = 500;
    };
    std::vector<float> rect;
    // Each draw replaces the rectangle, so the last one drawn is compared.
    GetVideoPlayerHooks().drawFrame = [&](float x0, float y0, float x1, float y1) { rect = {x0, y0, x1, y1}; };
    // The area holds left, top, right and bottom as parts of the 1000 x 500 screen, so 0.5 becomes
    // 500 across and 250 down. With IsEyefinity on, the shape is kept by comparing the video's 4:3
    // with CameraAspectRatio. For 16:9 the width shrinks to (4/3) / (16/9) = 0.75, leaving 125 on
    // each side; for 1.0 the height shrinks to 0.75, leaving 62.5 above and below.
    const struct {
        int eyefinity;
        float aspect;
        float area[4];
        std::vector<float> drawn;
    } cases[] = {
        {0, 16.0f / 9.0f, {0, 0, 1, 1}, {0, 0, 1000, 500}},
        {0, 16.0f / 9.0f, {0.5f, 0.5f, 1, 1}, {500, 250, 1000, 500}},
        {1, 16.0f / 9.0f, {0, 0, 1, 1}, {125, 0, 875, 500}}, // wider screen: narrowed
        {1, 1.0f, {0, 0, 1, 1}, {0, 62.5f, 1000, 437.5f}},   // narrower: shortened
        {1, 4.0f / 3.0f, {0, 0, 1, 1}, {0, 0, 1000, 500}},   // same shape
    };
    for (const auto& c : cases) {
        TestEyefinity.SetValue(c.eyefinity);
        TestAspect.SetValue(c.aspect);
        // The rectangle is read for the play that follows, so it has to be set before the open.
        std::copy(c.area, c.area + 4, g_VideoPlayVars.PlayVideoRect);
        rect.clear();
        EXPECT_EQ(VideoOpen("Video/Four", "", true, false), VIDEO_PLAYED);
        ASSERT_EQ(rect.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rect[size_t(i)], c.drawn[size_t(i)], 0.01f) << "eyefinity " << c.eyefinity << " side " << i;
    }
    TestEyefinity.SetValue(0);
}

TEST_F(PlayerTest, StatisticsOverlay) {
    AddVideo("Video/Short.bik", Frames(3));
    std::vector<std::string> lines;
    GetVideoPlayerHooks().debugText = [&](float, float, const char* text) { lines.push_back(text); };
    g_VideoPlayVars.PlayVideoShowStats = 2;
    ASSERT_EQ(VideoOpen("Video/Short", "", false, false), VIDEO_PLAYING);
    // Called while the video is still open, as the lines describe the current play.
    VideoDrawStats();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], std::string(VideoPath()) + " (01004400)");
    // Current frame, number of frames, and frames a second.
    EXPECT_EQ(lines[1], "1 3 25.000");
    // rfind with position 0 tests for a prefix; the figures after it are left out of the check
    // because they depend on timing.
    EXPECT_EQ(lines[4].rfind("FramesTime : ", 0), 0u);
    EXPECT_EQ(lines[11].rfind("FramesSkipped ", 0), 0u);
    lines.clear();
    g_VideoPlayVars.PlayVideoShowStats = 1;
    VideoDrawStats();
    // Level 1 prints a shorter set of lines than level 2.
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(PlayerTest, ShutdownJoinsTheDecodingThread) {
    AddVideo("Video/Short.bik", Frames(10));
    ASSERT_EQ(VideoOpen("Video/Short", "", false, false), VIDEO_PLAYING);
    // Called with the video still open, so the shutdown has to close it as well as end the thread.
    VideoShutdown();
    EXPECT_FALSE(VideoIsOpen());
    EXPECT_FALSE(BinkAsyncThreadRunning(0));
    // Without the thread a stepped open fails instead of waiting for ever.
    EXPECT_EQ(VideoOpen("Video/Short", "", false, false), VIDEO_NOT_PLAYED);
}

} // namespace
