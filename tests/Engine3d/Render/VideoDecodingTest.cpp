/*
 * Drives video decoding from start to stop with the headless Bink backend, which plays registered
 * clips instead of real files, and checks the script variables that steer the player. Each
 * decoding test registers clips, starts decoding, and then plays names through PlayVideoFile.
 * Starting creates the plane textures and the decoding thread; stopping closes the open video and
 * takes both away. The player's state, its hooks and the clip list are global, so the fixture
 * resets them before and after each test.
 */
#include "Engine3d/Render/VideoDecoding.h"

#include "GvarTableCheck.h"
#include "RenderDataKit.h"

#include "Global/Gvar/Gvar.h"
#include "platform/bink/Bink.h"
#include "platform/video/VideoPlayer.h"

namespace {

class VideoDecodingTest : public RenderDataTest {
protected:
    void SetUp() override {
        RenderDataTest::SetUp();
        UseRecordingDevice();
        // The language is a variable that the player looks up by itself, so it is created here
        // before any video is opened; French picks the "Video/French" folder in the fallback test.
        language = static_cast<cSGvar*>(CreateGvar("SelectedLanguage", "STRING", "language", 0));
        ASSERT_NE(language, nullptr);
        language->SetValue("French");
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        BinkHeadlessClear();
        g_VideoPlayVars = VideoPlayVars();
        VideoPlayerHooks h;
        // The hook reads the fixture's device when it is called, not when it is set.
        h.device = [this] { return device; };
        SetVideoPlayerHooks(h);
        // The result is ignored because the folder may be left from an earlier test.
        mkdir("bik", 0777);
    }
    // Decoding stops first, while the device hook is still set; the hook captures this fixture, so
    // it must be gone before the fixture is destroyed.
    void TearDown() override {
        StopVideoDecoding();
        SetVideoPlayerHooks(VideoPlayerHooks());
        BinkHeadlessClear();
        g_VideoPlayVars = VideoPlayVars();
        language->SetValue("English");
        RenderDataTest::TearDown();
    }
    // Makes a clip known in two places under its hashed name: an empty file on disk, and an entry
    // in the headless backend that supplies the frame count and rate.
    void AddVideo(const char* dataPath, uint32_t frames) {
        char hashed[64];
        VideoHashedName(hashed, sizeof(hashed), dataPath);
        FILE* f = std::fopen(hashed, "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        BinkHeadlessVideo v;
        v.frames = frames;
        v.fps = 1000; // due at once on the real clock
        BinkHeadlessAddVideo(hashed, v);
    }
    cSGvar* language = nullptr;
};

TEST_F(VideoDecodingTest, SwitchedOffAnswersOneAndOpensNothing) {
    AddVideo("Video/Intro.bik", 5);
    ASSERT_TRUE(StartVideoDecoding());
    g_VideoPlayVars.PlayVideos = 0;
    // While videos are switched off the name is not looked at: a missing clip, a joined name and
    // an empty one all answer 1, like one that exists.
    for (const char* name : {"Video/Intro", "Video/Missing", "a|b", ""})
        EXPECT_EQ(PlayVideoFile(name, false, false, ""), 1) << name;
    EXPECT_FALSE(VideoIsOpen());
    EXPECT_EQ(BinkHeadlessDecodedFrames(), 0u);
    g_VideoPlayVars.PlayVideos = 1;
    // The same missing name answers 0 once videos are on, so a caller can tell "switched off" from
    // "not found".
    EXPECT_EQ(PlayVideoFile("Video/Missing", false, false, ""), 0);
}

TEST_F(VideoDecodingTest, JoinedNamesAndTheLanguageFallBack) {
    AddVideo("Video/First.bik", 3);
    AddVideo("Video/French/Second.bik", 5);
    AddVideo("Video/German/Second.bik", 7);
    ASSERT_TRUE(StartVideoDecoding());
    // Both parts play in turn; the second from the language folder.
    EXPECT_EQ(PlayVideoFile("Video/First|  Video/Second", true, false, ""), VIDEO_PLAYED);
    // The French clip has 5 frames and the German one 7, so a total of 8 shows which folder was
    // used; the wrong one would give 10.
    EXPECT_EQ(BinkHeadlessDecodedFrames(), 3u + 5u);
    // Only the plain name exists: it is opened.
    EXPECT_EQ(PlayVideoFile("Video/First", false, false, ""), VIDEO_PLAYING);
    EXPECT_EQ(g_VideoPlayVars.PlayVideoFrames, 3);
    float position[2], size[2];
    bool alpha = true, gray = true;
    EXPECT_TRUE(GetVideoFrameInfo(position, size, &alpha, &gray));
    EXPECT_FLOAT_EQ(position[0], 0.0f);
    // The size comes back as a fraction, here about 0.166 by 0.219, not in pixels.
    EXPECT_FLOAT_EQ(size[0], 159.0f / 960.0f);
    EXPECT_FLOAT_EQ(size[1], 119.0f / 544.0f);
    EXPECT_FALSE(alpha);
    EXPECT_FALSE(gray);
    // Each output pointer may be null; the call then only tells whether there is a frame.
    EXPECT_TRUE(GetVideoFrameInfo(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(SkipVideo());
}

TEST_F(VideoDecodingTest, DeviceResetStopsAndRestartsDecoding) {
    AddVideo("Video/Intro.bik", 50);
    EXPECT_FALSE(NextVideoFrame()); // not started: nothing to forward
    ASSERT_TRUE(StartVideoDecoding());
    EXPECT_TRUE(VideoDecodingStarted());
    EXPECT_TRUE(BinkAsyncThreadRunning(0));
    ASSERT_NE(VideoPlaneTexture(0, 0), nullptr);
    EXPECT_EQ(VideoPlaneTexture(0, 3), nullptr); // no alpha planes
    ASSERT_EQ(PlayVideoFile("Video/Intro", false, false, ""), VIDEO_PLAYING);
    EXPECT_TRUE(NextVideoFrame());

    // The device objects' invalidation, then their restore.
    EXPECT_TRUE(StopVideoDecoding());
    EXPECT_FALSE(VideoIsOpen());
    EXPECT_FALSE(BinkAsyncThreadRunning(0));
    EXPECT_EQ(VideoPlaneTexture(0, 0), nullptr);
    EXPECT_FALSE(GetVideoFrameInfo(nullptr, nullptr, nullptr, nullptr));
    // Stopping twice in a row is allowed and still reports success.
    EXPECT_TRUE(StopVideoDecoding());
    ASSERT_TRUE(StartVideoDecoding());
    EXPECT_TRUE(BinkAsyncThreadRunning(0));
    // Stopping closed the video, so after a restart it has to be opened again by name.
    EXPECT_EQ(PlayVideoFile("Video/Intro", false, false, ""), VIDEO_PLAYING);
    EXPECT_TRUE(GetVideoFrameInfo(nullptr, nullptr, nullptr, nullptr));

    // Without a device the textures fail; the flag stays so a stop still runs.
    EXPECT_TRUE(StopVideoDecoding());
    // The accessor returns the live hooks, so this takes the device away without installing a new
    // set.
    GetVideoPlayerHooks().device = nullptr;
    EXPECT_FALSE(StartVideoDecoding());
    EXPECT_TRUE(VideoDecodingStarted());
    EXPECT_TRUE(StopVideoDecoding());
    EXPECT_FALSE(VideoDecodingStarted());
}

TEST(VideoSettings, DeclaredOnceWithTheirDefaults) {
    // Each row holds name, type, flags and default text. The vectors have a null default here
    // because their four components are compared separately below.
    const GvarRow rows[] = {
        {"PlayVideos", GVAR_TYPE_INT, GV_COMMAND, "1"},
        {"PlayVideoRect", GVAR_TYPE_VECTOR, 0, nullptr},
        {"PlayVideoLoop", GVAR_TYPE_INT, 0, "0"},
        {"PlayVideoPause", GVAR_TYPE_INT, 0, "0"},
        {"PlayVideoSkippable", GVAR_TYPE_INT, 0, "1"},
        {"PlayVideoFrame", GVAR_TYPE_INT, GV_READONLY, "0"},
        {"PlayVideoFrames", GVAR_TYPE_INT, GV_READONLY, "0"},
        {"PlayVideoSubtitlePos", GVAR_TYPE_VECTOR, 0, nullptr},
        {"PlayVideoShowStats", GVAR_TYPE_INT, 0, "0"},
        {"PlayVideoForcedPath", GVAR_TYPE_STRING, 0, ""},
        {"PlayVideoVolume", GVAR_TYPE_FLOAT, 0, "0.7"},
        {"PlayVideo51Audio", GVAR_TYPE_INT, 0, "0"},
        {"EngineSequences", GVAR_TYPE_INT, 0, "0"},
    };
    CheckGvarTable(rows);
    const float* rect = static_cast<cVGvar*>(FindGvar("PlayVideoRect"))->GetDefault();
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 0, 1, 1}));
    const float* pos = static_cast<cVGvar*>(FindGvar("PlayVideoSubtitlePos"))->GetDefault();
    EXPECT_EQ(std::vector<float>(pos, pos + 4), (std::vector<float>{320, 400, 0, 0}));
    // The player reads what scripts write.
    cSGvar* forced = static_cast<cSGvar*>(FindGvar("PlayVideoForcedPath"));
    // Setting the variable writes straight into g_VideoPlayVars, so a script's change reaches the
    // player without a copying step.
    ASSERT_TRUE(forced->SetValue("Mods/"));
    EXPECT_STREQ(g_VideoPlayVars.PlayVideoForcedPath, "Mods/");
    forced->SetValue("");
    // The frame counter is flagged read-only, so a write through the variable is refused.
    EXPECT_FALSE(static_cast<cIGvar*>(FindGvar("PlayVideoFrame"))->SetValue(5));
}

} // namespace
