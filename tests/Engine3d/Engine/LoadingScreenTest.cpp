// The loading screen on a fake millisecond clock: the throttled progress
// tick and its redraws, the reference count from "bmp/loading.ini", the
// choice and localisation of the loading picture, the start-up movies, the
// menu's start countdown and the file layer's retry question.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/FileSysHooks.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "hud/items/LoadingScorer.h"
#include "platform/video/VideoPlayer.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

uint32_t g_now = 1000;
uint32_t g_redrawCost = 0;
int g_frames = 0;
bool g_menu = false, g_menuShowing = false, g_quitting = false;
int g_countdown = -1, g_released = 0;
std::string g_level;

struct TempData {
    char root[64] = "/tmp/loadingXXXXXX";
    char previous[1024] = "";
    TempData() {
        if (!getcwd(previous, sizeof(previous)))
            previous[0] = 0;
        if (mkdtemp(root))
            (void)!chdir(root);
        MountGamePacks("", "");
    }
    ~TempData() {
        UnmountPacks();
        (void)!chdir(previous);
        (void)!std::system((std::string("rm -rf ") + root).c_str());
    }
    void Write(const std::string& path, const char* text = "x") {
        size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            (void)!std::system(("mkdir -p " + path.substr(0, slash)).c_str());
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
};

void SetIntVar(const char* name, int value) {
    cGvar* g = FindGvar(name);
    if (g && g->GetType() == GVAR_TYPE_INT)
        static_cast<cIGvar*>(g)->SetValue(value);
}

struct LoadingFixture : ::testing::Test {
    FrontEndVars saved;
    void SetUp() override {
        saved = GetFrontEndVars();
        ResetLoadingState();
        ClearMovieQueue();
        ReleaseSplashPictures();
        g_now = 1000;
        g_redrawCost = 0;
        g_frames = 0;
        g_menu = g_menuShowing = g_quitting = false;
        g_countdown = -1;
        g_released = 0;
        g_level = "Levels/Crypt";
        LoadingScreenHooks& h = GetLoadingScreenHooks();
        h.milliseconds = [] { return g_now; };
        h.sleepMs = [](uint32_t ms) { g_now += ms; };
        h.drawFrame = [] {
            ++g_frames;
            ++RenderFrameCounter();
            g_now += g_redrawCost;
        };
        h.currentLevelName = [] { return g_level.c_str(); };
        h.quitting = [] { return g_quitting; };
        h.menuExists = [] { return g_menu; };
        h.menuShowing = [] { return g_menuShowing; };
        h.menuSetStartCountdown = [](int frames) { g_countdown = frames; };
        h.menuReleaseAnimations = [] { ++g_released; };
        // the HUD's loading screen, as the program wires it
        h.hudSetMode = SetLoadingScreenMode;
        h.hudGetMode = GetLoadingScreenMode;
        h.hudSetFileName = SetLoadingFileName;
        h.hudSetProgress = SetLoadingProgress;
        // no movie is ever open here
        GetMovieQueueHooks().videoOpen = [] { return false; };
        GetMovieQueueHooks().playByName = [](const char*, bool, const char*) { return 0; };
        GetFrontEndVars().ShowSplashScreen = 0;
        SetIntVar("VideoCardPower", 2);
    }
    void TearDown() override {
        GetLoadingScreenHooks() = LoadingScreenHooks();
        GetMovieQueueHooks() = MovieQueueHooks();
        GetFrontEndVars() = saved;
        ResetLoadingState();
        ClearMovieQueue();
        ReleaseSplashPictures();
    }
    // A loading screen that is running, in mode 4, its first redraw done long ago.
    void StartLoading() {
        ShowLoadingScreen(4);
        g_now += 1000;
        g_frames = 0;
    }
};

cIGvar g_videoCardPower("VideoCardPower", 2, 0, "rating of the video card (test)");
cSGvar g_language("SelectedLanguage", "English", 0, "language (test)");

TEST_F(LoadingFixture, FileOpensAlwaysCountButRedrawAtMostEvery40Ms) {
    StartLoading();
    LoadingProgressTick("a.dds");
    g_now += 10;
    LoadingProgressTick("b.dds");
    EXPECT_EQ(GetLoadingState().progressCount, 2);
    EXPECT_EQ(g_frames, 1);
    EXPECT_STREQ(GetLoadingScorerState().fileName, "b.dds");
    EXPECT_EQ(GetLoadingScorerState().count, 2);
    g_now += 40;
    LoadingProgressTick("c.dds");
    EXPECT_EQ(g_frames, 2);
}

// A slow loading frame that reads a file while it draws (its font, its
// picture): the read counts, but no second frame starts inside the first,
// whose scene is still open.
TEST_F(LoadingFixture, AFileReadInsideASlowLoadingFrameDrawsNoFrameInsideIt) {
    static int depth, deepest, refused;
    depth = deepest = refused = 0;
    StartLoading();
    GetLoadingScreenHooks().drawFrame = [] {
        if (depth > 0)
            ++refused; // the device refuses a scene begun inside another
        ++depth;
        deepest = std::max(deepest, depth);
        ++g_frames;
        g_now += 100; // far past the redraw spacing
        if (g_frames == 1)
            LoadingProgressTick("2D/Fonts/Loading.fnt");
        --depth;
    };
    LoadingProgressTick("a.dds");
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(g_frames, 1);
    EXPECT_EQ(GetLoadingState().progressCount, 2);
    EXPECT_STREQ(GetLoadingScorerState().fileName, "2D/Fonts/Loading.fnt");
    // A read once eleven times the frame's cost has passed since it began draws again.
    g_now += 900;
    LoadingProgressTick("b.dds");
    EXPECT_EQ(g_frames, 1);
    g_now += 100;
    LoadingProgressTick("b.dds");
    EXPECT_EQ(g_frames, 2);
    EXPECT_EQ(refused, 0);
}

// A load of a file every 5 ms for two seconds: with a 60 ms redraw the frames
// after the first add at most a tenth to the load (they come eleven times
// their cost apart);
// once redraws are cheap again they come every 40 ms. A new loading screen
// draws its first frame at once whatever the spacing.
TEST_F(LoadingFixture, SlowRedrawsTakeAtMostATenthOfTheLoad) {
    StartLoading();
    g_redrawCost = 60;
    const uint32_t start = g_now;
    for (int i = 0; i < 400; ++i) {
        LoadingProgressTick("a.dds");
        g_now += 5;
    }
    const uint32_t drawing = uint32_t(g_frames) * g_redrawCost, loading = g_now - start - drawing;
    EXPECT_GE(g_frames, 3);
    EXPECT_LE(10 * (drawing - g_redrawCost), loading) << g_frames << " frames";
    g_redrawCost = 0;
    g_now += 700;
    LoadingProgressTick("b.dds"); // the last slow frame's spacing has passed: a cheap frame
    const int cheap = g_frames;
    for (int i = 0; i < 40; ++i) {
        g_now += 5;
        LoadingProgressTick("c.dds");
    }
    EXPECT_EQ(g_frames - cheap, 5) << "every 40 ms over 200 ms";
    g_redrawCost = 60;
    g_now += 40;
    LoadingProgressTick("d.dds");
    const int slow = g_frames;
    ShowLoadingScreen(4);
    EXPECT_EQ(g_frames, slow + 1) << "a new screen's first frame";
}

// A quick load after a slow first frame: the frames between wait for its
// spacing, but the end's final redraw comes once 40 ms have passed, so the
// last loading frame shows the count the load reached.
TEST_F(LoadingFixture, TheFinalRedrawWaitsOnlyTheFortyMilliseconds) {
    ShowLoadingScreen(0);
    g_redrawCost = 60;
    g_now += 40;
    LoadingProgressTick("a.dds"); // a slow frame: the next ones 660 ms on
    g_redrawCost = 0;
    const int slow = g_frames;
    for (int i = 0; i < 20; ++i) {
        g_now += 5;
        LoadingProgressTick("b.dds");
    }
    EXPECT_EQ(g_frames, slow);
    EndLoadingScreen();
    EXPECT_EQ(g_frames, slow + 1);
    EXPECT_EQ(GetLoadingScorerState().count, 21);
    // within 40 ms of the last redraw it is still left out
    ShowLoadingScreen(0);
    const int shown = g_frames;
    g_now += 10;
    EndLoadingScreen();
    EXPECT_EQ(g_frames, shown);
}

// The same for a read while the engine draws any frame: its loading redraw
// waits for the first read after the frame.
TEST_F(LoadingFixture, AReadWhileAFrameDrawsWaitsForTheNextTick) {
    StartLoading();
    EngineFrameDrawing() = true;
    LoadingProgressTick("a.dds");
    EngineFrameDrawing() = false;
    EXPECT_EQ(g_frames, 0);
    EXPECT_EQ(GetLoadingState().progressCount, 1);
    LoadingProgressTick("b.dds");
    EXPECT_EQ(g_frames, 1);
}

TEST_F(LoadingFixture, ReadsWaitTwiceTheRedrawCostOrTheCardsFloor) {
    struct Case {
        uint32_t cost;
        uint32_t interval;
    };
    for (Case c : {Case{150, 300}, Case{60, 200}}) {
        SCOPED_TRACE(c.cost);
        StartLoading();
        g_redrawCost = c.cost;
        LoadingProgressTick(nullptr); // accepted: redraws and measures
        EXPECT_EQ(GetLoadingState().tickInterval, c.interval);
        g_redrawCost = 0;
        const int frames = g_frames;
        const uint32_t accepted = GetLoadingState().lastTickTime;
        g_now = accepted + c.interval - 1;
        LoadingProgressTick(nullptr);
        EXPECT_EQ(GetLoadingState().lastTickTime, accepted) << "accepted too early";
        g_now += 1;
        LoadingProgressTick(nullptr);
        EXPECT_EQ(GetLoadingState().lastTickTime, g_now);
        // that slow frame's redraw spacing (eleven times its cost) still holds
        EXPECT_EQ(g_frames, frames);
        g_now = accepted + 11 * c.cost;
        LoadingProgressTick(nullptr);
        EXPECT_EQ(g_frames, frames + 1);
        EndLoadingScreen();
    }
}

TEST_F(LoadingFixture, WithoutTheProgressBarTheCountAdvancesButNothingIsDrawn) {
    GetFrontEndVars().ShowProgressBar = 0;
    StartLoading();
    for (int i = 0; i < 3; ++i) {
        LoadingProgressTick("f.bin");
        g_now += 100;
    }
    EXPECT_EQ(GetLoadingState().progressCount, 3);
    EXPECT_EQ(g_frames, 0);
}

TEST_F(LoadingFixture, TheReferenceCountComesFromTheLevelsSection) {
    TempData data;
    data.Write("bmp/loading.ini", "[Levels/Crypt]\nfilecount = 42\n[Levels/Zero]\nfilecount = 0\n"
                                  "[Levels/Minus]\nfilecount = -5\n");
    struct Case {
        const char* level;
        int count;
    };
    for (Case c : {Case{"Levels/Crypt", 42}, Case{"Levels/Other", 1000}, Case{"Levels/Zero", 1000},
                   Case{"Levels/Minus", 1000}}) {
        g_level = c.level;
        ShowLoadingScreen(0);
        EXPECT_EQ(GetFrontEndVars().ProgressBar, c.count) << c.level;
        EndLoadingScreen();
    }
    std::remove("bmp/loading.ini");
    g_level = "Levels/Crypt";
    ShowLoadingScreen(0);
    EXPECT_EQ(GetFrontEndVars().ProgressBar, 1000);
    EndLoadingScreen();
    EXPECT_FALSE(LoadingScreenActive());
}

TEST_F(LoadingFixture, ThePictureIsTheLevelsOwnTheDefaultOrTheBook) {
    TempData data;
    data.Write("2D/Loading/Levels/Default.dds");
    data.Write("2D/Loading/PapelLibro-D.dds");
    data.Write("2D/Loading/Levels/Crypt.dds");
    char out[260];
    g_level = "Levels/Crypt";
    EXPECT_STREQ(ChooseLoadingPicture(out, 260), "2D/Loading/Levels/Crypt.dds");
    g_level = "Levels/Menu";
    EXPECT_STREQ(ChooseLoadingPicture(out, 260), "2D/Loading/Levels/Default.dds");
    g_menu = g_menuShowing = true;
    EXPECT_STREQ(ChooseLoadingPicture(out, 260), "2D/Loading/PapelLibro-D.dds");

    // null chooses, "" repeats the last request, a missing file clears both names
    ShowSplashScreen(nullptr);
    EXPECT_STREQ(LoadingPictureName(), "2D/Loading/PapelLibro-D.dds");
    SetOverlayScreenPicture("2D/Loading/Levels/Default.dds");
    ShowSplashScreen("");
    EXPECT_STREQ(LoadingPictureName(), "2D/Loading/PapelLibro-D.dds");
    EXPECT_STREQ(OverlayPictureName(), "");
    ShowSplashScreen("2D/Loading/None.dds");
    EXPECT_STREQ(LoadingPictureName(), "");
    EXPECT_STREQ(LastRequestedPicture(), "2D/Loading/None.dds");
}

TEST_F(LoadingFixture, LocalisedVariantsAreTriedPcAndLanguageFirst) {
    TempData data;
    cGvar* language = FindGvar("SelectedLanguage");
    ASSERT_NE(language, nullptr);
    static_cast<cSGvar*>(language)->SetValue("French");
    data.Write("P/X.dds");
    struct Step {
        const char* add; // file made before the call
        const char* chosen;
    };
    // each step adds a better variant
    for (Step s : {Step{nullptr, "P/X.dds"}, Step{"P/X_French.dds", "P/X_French.dds"}, Step{"P/X_PC.dds", "P/X_PC.dds"},
                   Step{"P/X_PC_French.dds", "P/X_PC_French.dds"}}) {
        if (s.add)
            data.Write(s.add);
        ShowSplashScreen("P/X.dds");
        EXPECT_STREQ(LoadingPictureName(), s.chosen);
    }
    static_cast<cSGvar*>(language)->SetValue("English");
}

// The logos the data carries are queued after the legal movie; one it lacks
// (here the title) stays out.
TEST_F(LoadingFixture, LogosAreQueuedOnceHoweverManyLevelsLoad) {
    TempData data;
    for (const char* logo : {"Video/Zelvor.bik", "Video/Quellworks.bik"}) {
        char hashed[64];
        VideoHashedName(hashed, int(sizeof(hashed)), logo);
        data.Write(hashed);
    }
    GetFrontEndVars().ShowSplashScreen = 1;
    for (int level = 0; level < 3; ++level) {
        ShowLoadingScreen(0);
        if (level == 0) {
            EXPECT_STREQ(GetMovieQueue().names[0], "Video/Legal.bik");
            EXPECT_STREQ(GetMovieQueue().names[1], "Video/Zelvor.bik");
            EXPECT_STREQ(GetMovieQueue().names[2], "Video/Quellworks.bik");
            EXPECT_FLOAT_EQ(GetMovieQueue().minimumTimes[0], 999.0f);
            EXPECT_FLOAT_EQ(GetMovieQueue().minimumTimes[2], 0.5f);
            EXPECT_STREQ(GetMovieQueue().names[3], "");
        }
        g_now += 100;
        EndLoadingScreen();
        ClearMovieQueue();
    }
    EXPECT_TRUE(MovieQueueEmpty());
    EXPECT_TRUE(GetLoadingState().logosQueued);
}

TEST_F(LoadingFixture, LoadingAPictureStartsTheMenusCountdown) {
    TempData data;
    data.Write("2D/Loading/A.dds");
    g_menu = true;
    SetLoadingScreenPicture("2D/Loading/A.dds");
    EXPECT_EQ(UpdateSplashPictures(), 0);
    EXPECT_EQ(g_countdown, 3);
    EXPECT_TRUE(BackgroundPictureLoaded());
    EXPECT_EQ(UpdateSplashPictures(), 0) << "nothing changed";
    SetLoadingScreenPicture(nullptr);
    EXPECT_EQ(UpdateSplashPictures(), 0);
    EXPECT_FALSE(BackgroundPictureLoaded());
}

TEST_F(LoadingFixture, TheRetryQuestionHonoursTheAnswer) {
    MessageBoxResetState();
    MessageBoxQueueAnswer(IDYES);
    EXPECT_TRUE(AskFileAccessRetry("a.bin"));
    EXPECT_STREQ(MessageBoxLastText(), "File access error, retry?");
    EXPECT_STREQ(MessageBoxLastCaption(), "Message");
    EXPECT_FALSE(AskFileAccessRetry("a.bin")) << "the headless default is No";
    g_quitting = true;
    MessageBoxQueueAnswer(IDYES);
    EXPECT_FALSE(AskFileAccessRetry("a.bin"));
    MessageBoxResetState();
}

TEST_F(LoadingFixture, NumberedFilesStopAtTheFirstFreeName) {
    TempData data;
    data.Write("shot00.bmp");
    data.Write("shot01.bmp");
    char out[64];
    int index = -1;
    ASSERT_TRUE(FindNumberedFile(out, sizeof(out), "shot%02d.bmp", &index));
    EXPECT_EQ(index, 2);
    EXPECT_STREQ(out, "shot02.bmp");
    EXPECT_FALSE(FindNumberedFile(out, sizeof(out), "shot%s.bmp", &index));
}

} // namespace
