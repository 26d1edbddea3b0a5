// The window layer's headless backend, run limits, one-copy lock, locale
// language and program start.
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/ViewCoords.h"
#include "platform/window/Window.h"
#include "platform/window/WindowBackend.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises the window layer's global state: the event queue, the client rectangle and cursor, the
// choice of backend, the instance lock and program start. The fixture shuts the system down before
// choosing the headless backend, so nothing from an earlier test remains, and shuts it down again
// afterwards. Events are posted or provoked and then taken one by one with PeekWindowEvent. The
// lock and spawn tests use real files under a temporary home.
class HeadlessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowSystemShutdown();
        ASSERT_EQ(WindowSystemInit(false), WINDOW_BACKEND_HEADLESS);
    }
    void TearDown() override { WindowSystemShutdown(); }
};

TEST_F(HeadlessWindowTest, EventsComeOneAtATimeInOrder) {
    ASSERT_TRUE(CreateMainWindow("t", 10, 20, 800, 450, false));
    PostWindowEvent(WM_MOVE, 5, 6);
    PostWindowEvent(WM_CHAR, 'a');
    WindowEvent e;
    ASSERT_TRUE(PeekWindowEvent(&e));
    EXPECT_EQ(e.message, WM_MOVE);
    EXPECT_EQ(e.a, 5);
    // Peeking removes the event, so one of the two posted is left; creating the window queued none
    // of its own.
    EXPECT_EQ(PendingWindowEvents(), 1);
    ASSERT_TRUE(PeekWindowEvent(&e));
    EXPECT_EQ(e.message, WM_CHAR);
    EXPECT_FALSE(PeekWindowEvent(&e));
}

TEST_F(HeadlessWindowTest, MinimisingReportsZeroClientAndRestoringTheSize) {
    ASSERT_TRUE(CreateMainWindow("t", 0, 0, 800, 450, false));
    HeadlessSetShowState(SHOW_MINIMIZED);
    WindowEvent e;
    ASSERT_TRUE(PeekWindowEvent(&e));
    EXPECT_EQ(e.message, WM_SIZE);
    // For WM_SIZE, a is the width and b the height, so a minimised window reports height 0.
    EXPECT_EQ(e.b, 0);
    int x, y, w, h;
    GetMainWindowClientRect(&x, &y, &w, &h);
    EXPECT_EQ(h, 0);
    HeadlessSetShowState(SHOW_NORMAL);
    ASSERT_TRUE(PeekWindowEvent(&e));
    // The size from before minimising comes back without the caller giving it again.
    EXPECT_EQ(e.a, 800);
    EXPECT_EQ(e.b, 450);
}

TEST_F(HeadlessWindowTest, ClientCoordinatesMapOntoTheViewSpace) {
    ASSERT_TRUE(CreateMainWindow("t", 0, 0, 1280, 720, false));
    // The view space is 640 by 480 whatever the client size: x = 320 of 1280 gives 320 * 640 /
    // 1280 = 160, and y = 180 of 720 gives 180 * 480 / 720 = 120.
    struct Case {
        float x, y, vx, vy;
    } cases[] = {{0, 0, 0, 0}, {1280, 720, 640, 480}, {640, 360, 320, 240}, {320, 180, 160, 120}};
    for (const Case& c : cases) {
        float vx = -1, vy = -1;
        WindowToView(c.x, c.y, &vx, &vy);
        EXPECT_FLOAT_EQ(vx, c.vx);
        EXPECT_FLOAT_EQ(vy, c.vy);
    }
    WindowToView(10, 10, nullptr, nullptr); // either out may be null

    HeadlessSetCursorPos(960, 180);
    float view[2] = {-1, -1};
    EXPECT_TRUE(CursorPosToView(view));
    EXPECT_FLOAT_EQ(view[0], 480);
    EXPECT_FLOAT_EQ(view[1], 120);
    // The editor holds the mouse on a row by moving it.
    SetMainWindowCursorPos(12, 34);
    int cx = 0, cy = 0;
    ASSERT_TRUE(GetMainWindowCursorPos(&cx, &cy));
    EXPECT_EQ(cx, 12);
    EXPECT_EQ(cy, 34);

    // A minimised window has no client to divide by.
    HeadlessSetShowState(SHOW_MINIMIZED);
    // Starting from -1 shows that both outputs are really written with 0.
    float vx = -1, vy = -1;
    WindowToView(100, 100, &vx, &vy);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
}

TEST_F(HeadlessWindowTest, MaximisedWindowStartsMaximised) {
    ASSERT_TRUE(CreateMainWindow("t", 0, 0, 800, 450, true));
    EXPECT_EQ(GetMainWindowShowState(), SHOW_MAXIMIZED);
    int x, y, w, h;
    GetMainWindowClientRect(&x, &y, &w, &h);
    // Headless, maximising changes the show state only; the client keeps the size asked for.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
}

// A display backend standing in for SDL2: every window call must reach it
// once it is chosen, and none once the window system is shut down.
struct FakeDisplay {
    // The first says whether a display is there, the second whether its backend manages to start.
    static bool present, starts;
    static int creates, shutdowns;
    static const WindowBackendOps ops;
    static const DisplayWindowBackend display;
};
bool FakeDisplay::present = true, FakeDisplay::starts = true;
int FakeDisplay::creates = 0, FakeDisplay::shutdowns = 0;
// The entries are matched by position, so their order must follow WindowBackendOps. The sizes and
// positions differ from the headless answers, which lets the test tell who replied.
const WindowBackendOps FakeDisplay::ops = {
    [](const char*, int, int, int, int, bool) { return ++creates, true; },
    [] {},
    [] { return creates > 0; },
    [] {},
    [] {},
    [](int* x, int* y, int* w, int* h) { *x = 1, *y = 2, *w = 3, *h = 4; },
    [] { return SHOW_MAXIMIZED; },
    []() -> void* { return &creates; },
    [] { ++shutdowns; },
    [](int* x, int* y) { return *x = 7, *y = 8, true; },
    [](int* w, int* h) { *w = 2560, *h = 1440; },
    [](int* w, int* h) { *w = 5120, *h = 1440; },
    nullptr,
    nullptr,
    nullptr,
};
// A start that fails is reported by a null table, and the window system then falls back to
// headless.
const DisplayWindowBackend FakeDisplay::display = {[] { return present; },
                                                   []() -> const WindowBackendOps* { return starts ? &ops : nullptr; }};

TEST_F(HeadlessWindowTest, RegisteredDisplayBackendTakesEveryCall) {
    // Cleared so that the environment of whoever runs the tests cannot sway the choice of backend.
    unsetenv("DUSKMIRE_HEADLESS");
    unsetenv("DUSKMIRE_SCREEN");
    WindowSystemShutdown();
    EXPECT_EQ(WindowSystemInit(true), WINDOW_BACKEND_HEADLESS) << "nothing registered";
    WindowSystemShutdown();

    RegisterDisplayWindowBackend(&FakeDisplay::display);
    // The display is used only when it is present, starts and is wanted; each later row takes away
    // one of the three.
    struct Case {
        bool present, starts, want;
        WindowBackendKind kind;
    } cases[] = {
        {true, true, true, WINDOW_BACKEND_SDL},
        {true, true, false, WINDOW_BACKEND_HEADLESS},
        {false, true, true, WINDOW_BACKEND_HEADLESS},
        {true, false, true, WINDOW_BACKEND_HEADLESS},
    };
    for (const Case& c : cases) {
        FakeDisplay::present = c.present;
        FakeDisplay::starts = c.starts;
        FakeDisplay::creates = FakeDisplay::shutdowns = 0;
        // The headless cursor is expected at 0 below, so it is put there for each row.
        HeadlessSetCursorPos(0, 0);
        ASSERT_EQ(WindowSystemInit(c.want), c.kind);
        ASSERT_TRUE(CreateMainWindow("t", 0, 0, 800, 450, false));
        int x, y, w, h;
        GetMainWindowClientRect(&x, &y, &w, &h);
        int cx = 0, cy = 0;
        ASSERT_TRUE(GetMainWindowCursorPos(&cx, &cy));
        int sw, sh;
        GetDesktopVirtualScreenSize(&sw, &sh);
        const bool fake = c.kind == WINDOW_BACKEND_SDL;
        EXPECT_EQ(FakeDisplay::creates, fake ? 1 : 0);
        EXPECT_EQ(w, fake ? 3 : 800);
        EXPECT_EQ(cx, fake ? 7 : 0);
        EXPECT_EQ(sw, fake ? 5120 : 1920);
        // Only the fake has a native window to hand out; headless answers null.
        EXPECT_EQ(GetMainWindowNative() != nullptr, fake);
        EXPECT_EQ(GetMainWindowShowState(), fake ? SHOW_MAXIMIZED : SHOW_NORMAL);
        WindowSystemShutdown();
        EXPECT_EQ(FakeDisplay::shutdowns, fake ? 1 : 0);
        // The creates counter is still 1 here, so the fake would answer true; false shows that the
        // call no longer reaches it.
        EXPECT_FALSE(HasMainWindow()) << "back on the headless backend";
    }
    // Unregistered so that later tests are not offered the fake.
    RegisterDisplayWindowBackend(nullptr);
}

TEST_F(HeadlessWindowTest, FrameBudgetClosesOnce) {
    // With a budget of 3, the first two frames post nothing, the third posts WM_CLOSE and the
    // fourth does not repeat it.
    SetWindowFrameBudget(3);
    WindowEvent e;
    for (int i = 0; i < 2; ++i)
        WindowFrameDone();
    EXPECT_FALSE(PeekWindowEvent(&e));
    WindowFrameDone();
    ASSERT_TRUE(PeekWindowEvent(&e));
    EXPECT_EQ(e.message, WM_CLOSE);
    WindowFrameDone();
    EXPECT_FALSE(PeekWindowEvent(&e));
}

TEST_F(HeadlessWindowTest, TerminationSignalTakesTheClosePath) {
    InstallCloseSignals();
    // The handler has run by the time raise returns, so the event can be peeked at once. Without
    // the handler, SIGTERM would end the test program.
    ASSERT_EQ(::raise(SIGTERM), 0);
    WindowEvent e;
    ASSERT_TRUE(PeekWindowEvent(&e));
    EXPECT_EQ(e.message, WM_CLOSE);
}

TEST(InstanceLock, SecondHolderIsRefusedWhateverItsRuntimeFolder) {
    TempUserHome home;
    std::string runtime = home.Root() + "/run";
    ::mkdir(runtime.c_str(), 0700);
    // The folder must exist first, since O_CREAT makes the file but not its parents.
    ASSERT_TRUE(MakeFolders(home.StateFolder()));
    // Another copy holds the lock.
    int fd = ::open((home.StateFolder() + "/QuellGameClass.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so a second open in this same process
    // conflicts just as another process would.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // Started with or without a runtime folder, a copy meets the same lock.
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_FALSE(AcquireInstanceLock("QuellGameClass"));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(AcquireInstanceLock("QuellGameClass"));
    ::close(fd);
    // Closing the only descriptor dropped the lock, so the next attempt gets it.
    EXPECT_TRUE(AcquireInstanceLock("QuellGameClass"));
    ReleaseInstanceLock();
}

TEST(InstanceLock, LockThatCannotBeCreatedIsAnError) {
    TempUserHome home;
    // The state folder's place is taken by a file, and there is no runtime folder.
    std::string blocker = home.Root() + "/blocker";
    ::close(::open(blocker.c_str(), O_WRONLY | O_CREAT, 0600));
    ::setenv("XDG_STATE_HOME", (blocker + "/state").c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    std::vector<std::string> lines;
    // The sink writes into the local vector, so it is removed again before the vector goes out of
    // scope.
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    // The answer is still true: a lock that cannot be made does not stop the program, and only the
    // logged error tells of it.
    EXPECT_TRUE(AcquireInstanceLock("QuellGameClass"));
    SetDebugSink(nullptr, nullptr);
    ReleaseInstanceLock();
    bool error = false;
    for (const std::string& l : lines)
        error = error || l.rfind("ERROR : ", 0) == 0;
    EXPECT_TRUE(error);
}

TEST(SystemLanguage, LocaleGivesPrimaryLanguage) {
    // Only the language part counts, so "pt_BR" gives plain Portuguese, 22. "C" counts as English,
    // 9, and a language outside the known set gives 0.
    struct Case {
        const char* locale;
        int id;
    } cases[] = {{"fr_FR.UTF-8", 12}, {"es_ES", 10}, {"ca_ES", 3}, {"gl_ES", 86}, {"de", 7},
                 {"it_IT", 16},       {"pt_BR", 22}, {"en_GB", 9}, {"C", 9},      {"ru_RU", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PrimaryLanguageFromLocale(c.locale), c.id) << c.locale;
}

TEST(SpawnProgram, ArgumentsAreNeverShellText) {
    TempUserHome home;
    std::string target = home.Root() + "/a;b";
    // A shell would run "touch .../a" and then "b"; an argument vector
    // creates the one file whose name holds the semicolon.
    ASSERT_TRUE(SpawnProgram("/usr/bin/touch", ("\"" + target + "\"").c_str()));
    // The program runs on its own after SpawnProgram returns, so the file is awaited for up to 200
    // * 10 ms, about two seconds.
    for (int i = 0; i < 200 && ::access(target.c_str(), F_OK) != 0; ++i)
        ::usleep(10000);
    EXPECT_EQ(::access(target.c_str(), F_OK), 0);
    EXPECT_FALSE(SpawnProgram("/no/such/program", ""));
    std::string words[4];
    // The double space yields no empty word, and the quotes join "a b" into one word and are
    // dropped.
    EXPECT_EQ(SplitArguments("-window  \"a b\" -x:1", words, 4), 3);
    EXPECT_EQ(words[1], "a b");
}

} // namespace

// Runs without the fixture and without creating a window: placement alone sets the rectangle and
// the show state.
TEST(HeadlessWindow, PlacementAndCursorAreKept) {
    PlaceMainWindow(10, 20, 1024, 576, true);
    int x = 0, y = 0, w = 0, h = 0;
    GetMainWindowClientRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
    EXPECT_EQ(GetMainWindowShowState(), SHOW_MAXIMIZED);
    PlaceMainWindow(0, 0, 800, 600, false);
    EXPECT_EQ(GetMainWindowShowState(), SHOW_NORMAL);
    ShowMainWindowCursor(false);
    EXPECT_FALSE(IsMainWindowCursorShown());
    ShowMainWindowCursor(true);
    EXPECT_TRUE(IsMainWindowCursorShown());
    // Placing the window posts no events. This also needs earlier tests to have left the queue
    // empty.
    EXPECT_EQ(PendingWindowEvents(), 0);
}
