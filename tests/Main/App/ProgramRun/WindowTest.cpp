// Runs in a window under a virtual display.
#include "Main/App/ProgramRun/ProgramRunFixture.h"
#include "PictureStructure.h"

namespace {

using namespace programrun;

bool XvfbInstalled() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// The program in a window on display, its log (stderr) at logPath, on the
// frame clock in the crypt; env sets more variables (an empty value unsets).
pid_t StartWindowRun(const std::string& game, const std::string& display, const std::string& logPath,
                     const std::vector<std::pair<std::string, std::string>>& env) {
    const int fd = OpenRunLog(logPath);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (fd < 0 || ::chdir(game.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::setenv("DISPLAY", display.c_str(), 1);
        for (const char* name : {"WAYLAND_DISPLAY", "DUSKMIRE_HEADLESS", "DUSKMIRE_RUN_SECONDS", "DUSKMIRE_SCREENSHOT",
                                 "DUSKMIRE_SCREENSHOT_AT", "DUSKMIRE_RENDER"})
            ::unsetenv(name);
        ::setenv("DUSKMIRE_WINDOW", "1", 1);
        ::setenv("DUSKMIRE_LOG", "1", 1);
        ::setenv("DUSKMIRE_FRAME_RATE", "60", 1);
        ::setenv("DUSKMIRE_SEED", "1", 1);
        ::setenv("DUSKMIRE_FRAMES", std::to_string(int(kMaxRunSeconds * 60)).c_str(), 1);
        ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
        for (const auto& e : env) {
            if (e.second.empty())
                ::unsetenv(e.first.c_str());
            else
                ::setenv(e.first.c_str(), e.second.c_str(), 1);
        }
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    if (fd >= 0)
        ::close(fd);
    return pid;
}

// Waits (wall clock, at most limit seconds) for a line in the log; pid
// becomes -1 once the program has ended, its exit status in *status.
bool WaitForLine(pid_t* pid, const std::string& logPath, const std::string& line, double limit, int* status = nullptr) {
    for (double waited = 0; waited < limit; waited += 0.1) {
        if (ReadLog(logPath).find(line) != std::string::npos)
            return true;
        int s = 0;
        if (*pid > 0 && ::waitpid(*pid, &s, WNOHANG) == *pid) {
            *pid = -1;
            if (status)
                *status = s;
            return ReadLog(logPath).find(line) != std::string::npos;
        }
        if (*pid <= 0)
            return false;
        ::usleep(100 * 1000);
    }
    return false;
}

void EndRun(pid_t* pid) {
    if (*pid > 0) {
        ::kill(*pid, SIGCONT);
        ::kill(*pid, SIGKILL);
        ::waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
}

// The window's place on the screen, from xdotool; false when not found.
bool WindowGeometry(const std::string& display, int* x, int* y, int* w, int* h) {
    const std::string command = "env DISPLAY='" + display +
                                "' xdotool search --onlyvisible --name Duskmire getwindowgeometry --shell 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return false;
    char line[256];
    *x = *y = *w = *h = -1;
    while (std::fgets(line, sizeof(line), out)) {
        std::sscanf(line, "X=%d", x);
        std::sscanf(line, "Y=%d", y);
        std::sscanf(line, "WIDTH=%d", w);
        std::sscanf(line, "HEIGHT=%d", h);
    }
    ::pclose(out);
    return *w > 0 && *h > 0 && *x >= 0 && *y >= 0;
}

// The mean luminance (0..1) of a rectangle of Xvfb's screen file (XWD: a
// big-endian header, a colour map, then 32-bit pixels); -1 when unreadable.
double ScreenMeanLuminance(const std::string& path, int x0, int y0, int w, int h) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto field = [&](int i) {
        const size_t at = size_t(i) * 4;
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
               uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    };
    if (b.size() < 100)
        return -1;
    const uint32_t header = field(0), width = field(4), height = field(5), bits = field(11), line = field(12),
                   colours = field(19);
    const size_t pixels = size_t(header) + size_t(colours) * 12;
    if (bits != 32 || x0 + w > int(width) || y0 + h > int(height) || b.size() < pixels + size_t(line) * height)
        return -1;
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const size_t at = pixels + size_t(y) * line + size_t(x) * 4;
            sum += 0.114 * uint8_t(b[at]) + 0.587 * uint8_t(b[at + 1]) + 0.299 * uint8_t(b[at + 2]);
        }
    return sum / (255.0 * w * h);
}

// A person starts the game in a window on an X display, without asking for
// a renderer: OpenGL starts in the window's own context (the start-up
// probe's offscreen one gives way) and draws the crypt. The program's
// screenshot of a moment three seconds in and the X server's picture of the
// window, taken while the program is held just after it, both show it as the
// default run does: within that run's band of mean luminance, and alike.
TEST_F(ProgramRun, TheOpenGLWindowShowsTheCrypt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn frames in a window run in the normal build only";
#endif
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log", shot = home.Root() + "/shot.bmp";
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)},
                                {"DUSKMIRE_SCREENSHOT", shot},
                                {"DUSKMIRE_SCREENSHOT_AT", "3"},
                                {"DUSKMIRE_DRAW_BEFORE_SHOTS", kDrawBeforeShots}});
    ASSERT_GT(pid, 0);
    const std::string shotAt = home.Root() + "/shot-3.bmp";
    const bool written = WaitForLine(&pid, logPath, "screenshot written: " + shotAt, 900);
    // Held while the X server's picture is read: it shows the frame the
    // program presented last, at most a frame or two after its own shot.
    if (pid > 0)
        ::kill(pid, SIGSTOP);
    int x = 0, y = 0, w = 0, h = 0;
    const bool placed = written && WindowGeometry(display.name, &x, &y, &w, &h);
    const double screen = placed ? ScreenMeanLuminance(display.screenFile, x, y, w, h) : -1;
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("INFO: window backend: SDL2"), std::string::npos) << log;
    // The window's context names its renderer, and the backend draws with it.
    const size_t context = log.find("OpenGL in the window: ");
    ASSERT_NE(context, std::string::npos) << log;
    const std::string description = log.substr(context + 22, log.find('\n', context) - context - 22);
    const size_t bar = description.find(" | ");
    ASSERT_NE(bar, std::string::npos) << description;
    EXPECT_GT(description.find(" | ", bar + 3), bar + 3) << "no renderer named: " << description;
    EXPECT_NE(log.find("render backend: OpenGL (" + description + ")", context), std::string::npos) << log;
    EXPECT_EQ(log.find("X error"), std::string::npos) << log;
    ASSERT_TRUE(written) << log;
    ASSERT_NE(log.find("Loading level at 'Levels/Crypt'"), std::string::npos) << log;
    const FrameLight own = ReadFrameLight(shotAt);
    ASSERT_TRUE(own.read) << shotAt;
    EXPECT_GE(own.mean, 0.05) << "too dark";
    EXPECT_LE(own.mean, 0.35) << "washed out";
    ASSERT_TRUE(placed) << "xdotool (package xdotool) found no window on " << display.name;
    EXPECT_GE(screen, 0.05) << "the window on the X screen is dark: " << w << " x " << h << " at " << x << ", " << y;
    EXPECT_LE(screen, 0.35);
    EXPECT_NEAR(screen, own.mean, 0.05);
}

// On a software OpenGL the window takes the program's own cheaper preset
// (whatever a hand-started test program was given): its first crypt frame,
// drawn with no device call refused, keeps the structure of the card's window
// frame of the same moment without the fog, one of the HDR chain's effects
// the preset leaves out.
TEST_F(ProgramRun, TheSoftwarePresetsWindowKeepsTheCardFramesStructure) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn frames in a window run in the normal build only";
#endif
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
    } runs[] = {{"preset", {{"DUSKMIRE_SOFTWARE_PRESET", ""}}},
                {"card", {{"DUSKMIRE_SOFTWARE_PRESET", "0"}, {"DUSKMIRE_SETTINGS", "RT_Fog 0"}}}};
    std::string presetLog;
    for (const auto& run : runs) {
        const std::string logPath = home.Root() + "/" + run.name + ".log", shot = home.Root() + "/" + run.name + ".bmp";
        std::vector<std::pair<std::string, std::string>> env = {{"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)},
                                                                 {"DUSKMIRE_SCREENSHOT", shot},
                                                                 {"DUSKMIRE_SCREENSHOT_AT", "3"},
                                                                 {"DUSKMIRE_DRAW_BEFORE_SHOTS", kDrawBeforeShots}};
        env.insert(env.end(), run.settings.begin(), run.settings.end());
        pid_t pid = StartWindowRun(game, display.name, logPath, env);
        ASSERT_GT(pid, 0);
        const bool written =
            WaitForLine(&pid, logPath, "screenshot written: " + home.Root() + "/" + run.name + "-3.bmp", 900);
        EndRun(&pid);
        ASSERT_TRUE(written) << ReadLog(logPath);
        if (presetLog.empty())
            presetLog = ReadLog(logPath);
    }
    if (presetLog.find("software rasterizer: its own preset on top of the card's\n") == std::string::npos)
        GTEST_SKIP() << "not a software rasterizer";
    EXPECT_EQ(presetLog.find("device call refused"), std::string::npos) << presetLog;
    const PictureStructureResult structure = ComparePictureStructure(ReadPictureBmp(home.Root() + "/preset-3.bmp"),
                                                                     ReadPictureBmp(home.Root() + "/card-3.bmp"));
    EXPECT_TRUE(structure.matches) << structure.Explain();
}

// A person plays in a window: the follow camera shows all of Kestrel. With
// the world stilled where he stands after landing, his picture with him and
// without him (hidden) differ in one figure round the point he projects to;
// that figure lies wholly inside the frame, touching none of its edges. (The
// sky's stars and shafts, which move on the program's clock, differ too,
// apart from him.)
TEST_F(ProgramRun, TheFollowCameraShowsAllOfKestrelInTheWindow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn frames in a window run in the normal build only";
#endif
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local framingArrives = Level.KestrelArrives
function Level.KestrelArrives(kestrel)
    framingArrives(kestrel)
    Game.AddScheduledFunc(Game.GetTime() + 3, "framing", "init.FramingStill")
end
function init.FramingStill()
    Game.SetTimeSpeed(0)
    local x, y = Scorer.Get2DPos(Game.GetEntity("Kestrel").Pos)
    print(string.format("Frame: framing still, Kestrel at %.3f %.3f", x, y))
    Scorer.AddScheduledFunc(0, 1.5, "framinga", "init.FramingHide")
end
function init.FramingHide()
    Game.GetEntity("Kestrel").bObjectVisible = false
    print("Frame: framing without Kestrel")
    Scorer.AddScheduledFunc(0, 1.5, "framingb", "init.FramingDone")
end
function init.FramingDone()
    Game.GetEntity("Kestrel").bObjectVisible = true
    Game.SetTimeSpeed(1)
    print("Frame: framing done")
end
)";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log", shot = home.Root() + "/shot.bmp";
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)},
                                {"DUSKMIRE_SCREENSHOT", shot},
                                {"DUSKMIRE_SCREENSHOT_AT", FightViewShotTimes(12)},
                                {"DUSKMIRE_DRAW_BEFORE_SHOTS", kDrawBeforeShots}});
    ASSERT_GT(pid, 0);
    const bool done = WaitForLine(&pid, logPath, "Frame: framing done\n", 900);
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_TRUE(done) << log;
    const std::string head = "Frame: framing still, Kestrel at ";
    const size_t still = log.find(head), hidden = log.find("Frame: framing without Kestrel\n");
    const size_t back = log.find("Frame: framing done\n");
    ASSERT_TRUE(still != std::string::npos && hidden != std::string::npos && still < hidden && hidden < back) << log;
    float kx = 0, ky = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + still + head.size(), "%f %f", &kx, &ky), 2) << log;
    Shot with, without;
    ASSERT_TRUE(with.Read(ShotBetween(log, shot, still, hidden))) << log.substr(still);
    ASSERT_TRUE(without.Read(ShotBetween(log, shot, hidden, back))) << log.substr(still);
    const int w = with.width, h = with.rows;
    ASSERT_TRUE(without.width == w && without.rows == h);
    std::vector<char> differs(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto a = with.Pixel(x, y), b = without.Pixel(x, y);
            differs[size_t(y) * w + x] =
                std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) > 24;
        }
    int px = 0, py = 0;
    with.HudPixel(kx, ky, &px, &py);
    ASSERT_TRUE(px >= 0 && px < w && py >= 0 && py < h) << "Kestrel projects out of the frame: " << px << "," << py;
    // His figure: the differing pixels joined to the one nearest his point
    // (gaps of a pixel or two, such as his outline's, bridged).
    int seedX = -1, seedY = -1;
    for (int r = 0; r <= 24 && seedX < 0; ++r)
        for (int y = std::max(0, py - r); y <= std::min(h - 1, py + r) && seedX < 0; ++y)
            for (int x = std::max(0, px - r); x <= std::min(w - 1, px + r); ++x)
                if (differs[size_t(y) * w + x]) {
                    seedX = x;
                    seedY = y;
                    break;
                }
    ASSERT_GE(seedX, 0) << "hiding Kestrel changes nothing round " << px << "," << py;
    std::vector<char> seen(differs.size(), 0);
    std::vector<std::array<int, 2>> todo{{seedX, seedY}};
    seen[size_t(seedY) * w + seedX] = 1;
    int x0 = seedX, x1 = seedX, y0 = seedY, y1 = seedY, pixels = 0;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ++pixels;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const size_t i = size_t(ny) * w + nx;
                if (differs[i] && !seen[i]) {
                    seen[i] = 1;
                    todo.push_back({nx, ny});
                }
            }
    }
    std::printf("Kestrel's figure: %d pixels from %d,%d to %d,%d of %d x %d\n", pixels, x0, y0, x1, y1, w, h);
    // a figure, not a few pixels of his outline
    EXPECT_GT(y1 - y0, h / 8) << x0 << "," << y0 << " to " << x1 << "," << y1;
    EXPECT_GT(x0, 2);
    EXPECT_GT(y0, 2);
    EXPECT_LT(x1, w - 3);
    EXPECT_LT(y1, h - 3) << "his feet are under the frame's bottom edge";
}

// The X server goes away while the game runs in its window: the game says
// so in its log and ends with its own exit code (3), not Xlib's exit 1 or a
// signal.
TEST_F(ProgramRun, ALostDisplayEndsTheRunWithItsOwnExitCode) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log";
    // The first level's frames, without the crypt's load.
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_CONSOLE", ""}, {"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)}});
    ASSERT_GT(pid, 0);
    const bool running = WaitForLine(&pid, logPath, "Engine 3D initialized", 600);
    ::usleep(1000 * 1000);
    display.Stop();
    int status = 0;
    const bool ended = running && WaitForLine(&pid, logPath, "the game ends", 300, &status);
    if (ended && pid > 0)
        ::waitpid(pid, &status, 0), pid = -1;
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_TRUE(running) << log;
    ASSERT_NE(log.find("OpenGL in the window: "), std::string::npos) << log;
    ASSERT_TRUE(ended) << log;
    EXPECT_NE(log.find("ERROR : the connection to the X display " + display.name + " was lost; the game ends"),
              std::string::npos)
        << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// A person in the crypt presses Esc: the in-game menu opens and the world
// waits (its clock stands while frames go by); Enter on its first entry
// takes him back to play and the world's clock runs on. Then another program
// destroys the window (XDestroyWindow, as a window manager's kill does): the
// game says so and ends with the lost display's code, and its shutdown
// raises no X error (it destroys nothing twice).
TEST_F(ProgramRun, EscPausesInTheMenuAndADestroyedWindowEndsTheRun) {
#if defined(__SANITIZE_ADDRESS__)
    const bool drawn = false;
#else
    const bool drawn = true;
#endif
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log";
    std::vector<std::pair<std::string, std::string>> env = {{"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)},
                                                            {"DUSKMIRE_FRAMES", std::to_string(3600 * 60)}};
    if (!drawn)
        env.push_back({"DUSKMIRE_RENDER", "recording"});
    pid_t pid = StartWindowRun(game, display.name, logPath, env);
    ASSERT_GT(pid, 0);
    const std::string xdotool = "env DISPLAY='" + display.name + "' xdotool ";
    auto keys = [&](const std::string& what) {
        return std::system((xdotool + what + " >>" + logPath + ".xdotool 2>&1").c_str()) == 0;
    };
    auto waitFor = [&](const std::string& line, double limit, int* status = nullptr) {
        return WaitForLine(&pid, logPath, line, limit, status);
    };
    const bool ready = waitFor("Player: Kestrel ready", 600);
    bool focused = false, shown = false, resumed = false, ranOn = false, ended = false;
    size_t menuEnd = 0;
    int status = 0;
    for (int tries = 0; ready && !focused && tries < 20; ++tries)
        focused = keys("search --onlyvisible --name Duskmire windowfocus") || (::usleep(500 * 1000), false);
    if (focused) {
        // Each key is held until the game has acted on it: on a loaded
        // machine a frame may take longer than a short tap, and a key down
        // and up between two frames is no press.
        keys("keydown Escape");
        shown = waitFor("Menu: in-game menu shown", 300);
        keys("keyup Escape");
        // frames go by with the book open
        ::sleep(3);
        menuEnd = ReadLog(logPath).size();
        // Enter is pressed again, as a person would, while the book has not
        // taken it: a key already down when the menu starts to listen is no
        // press, and on a loaded machine the book may still be opening.
        for (int tries = 0; shown && !resumed && tries < 60; ++tries) {
            keys("keydown Return");
            resumed = waitFor("Menu: closed, back to play at ", 5);
            keys("keyup Return");
        }
        const size_t back = ReadLog(logPath).size();
        for (int waited = 0; resumed && !ranOn && waited < 600 && pid > 0; ++waited) {
            ranOn = ReadLog(logPath).find("Player: Kestrel at (", back) != std::string::npos;
            ::usleep(100 * 1000);
        }
        keys("search --name Duskmire windowclose");
        ended = waitFor("the game ends", 300, &status);
        if (ended && pid > 0)
            ::waitpid(pid, &status, 0), pid = -1;
    }
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_TRUE(ready) << log;
    ASSERT_TRUE(focused) << "xdotool found no window: " << ReadLog(logPath + ".xdotool");
    ASSERT_TRUE(shown) << log;
    const size_t opened = log.find("Menu: the book opens over Levels/Crypt, the world waits at ");
    ASSERT_NE(opened, std::string::npos) << log;
    double at = -1, backAt = -2;
    int flag = -1;
    EXPECT_EQ(std::sscanf(log.c_str() + opened, "Menu: the book opens over Levels/Crypt, the world waits at %lf s (InGameMenu %d)",
                          &at, &flag),
              2);
    EXPECT_EQ(flag, 1);
    // While it was open the world's clock stood: no report of Kestrel, who
    // is told of every half second of play.
    EXPECT_EQ(log.substr(opened, menuEnd - opened).find("Player: Kestrel at ("), std::string::npos)
        << log.substr(opened, menuEnd - opened);
    ASSERT_TRUE(resumed) << log.substr(opened);
    EXPECT_NE(log.find("Menu: accepted IgmResume", opened), std::string::npos);
    const size_t closed = log.find("Menu: closed, back to play at ", opened);
    EXPECT_EQ(std::sscanf(log.c_str() + closed, "Menu: closed, back to play at %lf", &backAt), 1);
    EXPECT_NEAR(backAt, at, 0.06) << "the world ran while the book was open";
    EXPECT_TRUE(ranOn) << log.substr(closed);
    ASSERT_TRUE(ended) << log.substr(closed);
    EXPECT_NE(log.find("ERROR : the game's window was destroyed by another program; the game ends\n", closed),
              std::string::npos);
    EXPECT_EQ(log.find("X error"), std::string::npos) << log.substr(closed);
    EXPECT_EQ(log.find("X Error of failed request"), std::string::npos) << log.substr(closed);
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// The default window run's log stays readable: over a minute and a half of
// the crypt with nobody at the keys, no line of play comes more than once every two
// seconds on the average, and no lookup of a missing entity is repeated
// (each scene's check asks only for what it made, or stops asking).
TEST_F(ProgramRun, TheWindowRunsLogRepeatsNoLineOften) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log";
    const int seconds = 90;
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_RENDER", "recording"},
                                {"DUSKMIRE_FRAME_RATE", "30"},
                                {"DUSKMIRE_FRAMES", std::to_string(seconds * 30)}});
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = WaitForLine(&pid, logPath, "INFO: run limit reached after ", 1200, &status);
    if (pid > 0)
        ::waitpid(pid, &status, 0), pid = -1;
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_TRUE(ended) << log;
    ASSERT_NE(log.find("Player: Kestrel is the player's: no recording, no demo moves"), std::string::npos) << log;
    // the play's log, after the level's load
    std::map<std::string, int> counts;
    std::istringstream lines(log.substr(log.find("Player: Kestrel is the player's")));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            ++counts[line];
    for (const auto& c : counts) {
        EXPECT_LE(c.second, seconds / 2) << c.first;
        if (c.first.find("Not found") != std::string::npos || c.first.rfind("WARNING", 0) == 0) {
            EXPECT_LE(c.second, 3) << c.first;
        }
    }
}

// The places of the log's position lines from offset on: x and z.
std::vector<std::array<double, 2>> PlacesFrom(const std::string& log, size_t from) {
    std::vector<std::array<double, 2>> places;
    for (size_t at = log.find("Player: Kestrel at (", from); at != std::string::npos;
         at = log.find("Player: Kestrel at (", at + 1)) {
        double x = 0, y = 0, z = 0;
        if (std::sscanf(log.c_str() + at, "Player: Kestrel at (%lf, %lf, %lf)", &x, &y, &z) == 3)
            places.push_back({x, z});
    }
    return places;
}

// The view's heading of the last "faces" line from offset on; -1 when none.
int LastFacing(const std::string& log, size_t from) {
    int yaw = -1;
    for (size_t at = log.find("Player: Kestrel faces ", from); at != std::string::npos;
         at = log.find("Player: Kestrel faces ", at + 1))
        yaw = std::atoi(log.c_str() + at + 22);
    return yaw;
}

// A person plays in a window on OpenGL, with the crypt's walk recording not
// in the user's folder: no recording nor demo moves Kestrel (he stands where
// he landed). Keys pressed through the X server (as a keyboard sends them)
// reach him through SDL and the default bindings: W runs him ahead along the
// nave (z changes, x stays), and D turns his view to the right. So does the
// mouse moved to the right (XTest motion), and its right button whips.
TEST_F(ProgramRun, KeyPressesInTheWindowWalkKestrel) {
#if defined(__SANITIZE_ADDRESS__)
    // Software-drawn window frames take too long under the sanitizers: there
    // the keys' way through the window is checked on the recording device.
    const bool drawn = false;
#else
    const bool drawn = true;
#endif
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    ASSERT_FALSE(fs::exists(home.DataFolder() + "/CryptWalk.Input"));
    const std::string logPath = home.Root() + "/window.log";
    std::vector<std::pair<std::string, std::string>> env = {{"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)}};
    if (!drawn)
        env.push_back({"DUSKMIRE_RENDER", "recording"});
    pid_t pid = StartWindowRun(game, display.name, logPath, env);
    ASSERT_GT(pid, 0);
    auto waitFor = [&](const std::string& line, double limit) { return WaitForLine(&pid, logPath, line, limit); };
    // Waits for count more position lines after the log's present end (or,
    // with a heading, for a "faces" line at least that far round); the log's
    // size then.
    auto after = [&](size_t count, int heading = -1, size_t from = std::string::npos) {
        if (from == std::string::npos)
            from = ReadLog(logPath).size();
        for (int waited = 0; waited < 6000 && pid > 0; ++waited) {
            const std::string log = ReadLog(logPath);
            if (heading < 0 ? PlacesFrom(log, from).size() >= count : LastFacing(log, from) >= heading)
                return log.size();
            ::usleep(100 * 1000);
        }
        return ReadLog(logPath).size();
    };
    const std::string xdotool = "env DISPLAY='" + display.name + "' xdotool ";
    auto keys = [&](const std::string& what) { std::system((xdotool + what + " >/dev/null 2>&1").c_str()); };
    const bool ready = waitFor("Player: Kestrel ready", 600);
    bool pressed = false, walked = false, turned = false, swung = false;
    size_t stood = 0, forwardEnd = 0, turnEnd = 0, mouseFrom = 0, mouseEnd = 0, settled = 0, newRunEnd = 0;
    int turnedTo = -1;
    if (ready) {
        // He lands first, then stands: three reports.
        stood = after(3);
        // The window may still be mapping: a few tries.
        const std::string press =
            xdotool + "search --onlyvisible --name Duskmire windowfocus keydown w >>" + logPath + ".xdotool 2>&1";
        for (int tries = 0; !pressed && tries < 20; ++tries)
            pressed = std::system(press.c_str()) == 0 || (::usleep(500 * 1000), false);
        walked = pressed && waitFor("Player: control Walk 1.00 Str 0.00 HRot 0.00\n", 600);
        // One more report of the run.
        forwardEnd = after(1);
        keys("keyup w keydown d");
        turned = walked && waitFor("Player: control Walk 0.00 Str 1.00", 600);
        // A quarter turn or so (a report comes every 90 degrees of it).
        turnEnd = after(0, 45, forwardEnd);
        keys("keyup d");
        // The mouse: moved to the right it turns the view on, and its right
        // button swings the whip.
        turnedTo = LastFacing(ReadLog(logPath).substr(0, after(1)), forwardEnd);
        mouseFrom = ReadLog(logPath).size();
        keys("mousemove_relative -- 300 0");
        mouseEnd = after(0, turnedTo + 20, mouseFrom);
        keys("click 3");
        swung = waitFor("Whip: Kestrel swings", 300);
        // W after the turns runs him along the view, not the nave.
        settled = after(1);
        keys("keydown w");
        newRunEnd = after(5);
        keys("keyup w");
    }
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("INFO: window backend: SDL2"), std::string::npos) << log;
    if (drawn) {
        ASSERT_NE(log.find("OpenGL in the window: "), std::string::npos) << log;
    }
    ASSERT_TRUE(ready) << log;
    EXPECT_NE(log.find("Player: Kestrel is the player's: no recording, no demo moves"), std::string::npos);
    ASSERT_TRUE(pressed) << "xdotool (package xdotool) could not press W in the window of " << display.name << ": "
                         << ReadLog(logPath + ".xdotool");
    ASSERT_TRUE(walked) << log;
    ASSERT_TRUE(turned) << log;
    // Before the key he stood where he landed, without a control of his own.
    EXPECT_GT(log.find("Player: control"), stood) << log;
    const auto still = PlacesFrom(log.substr(0, stood), log.find("Player: Kestrel ready"));
    ASSERT_GE(still.size(), 3u) << log;
    for (const auto& p : still)
        EXPECT_TRUE(p == still.front()) << p[0] << ", " << p[1];
    // W: ahead along the nave, the same x.
    const auto ahead = PlacesFrom(log.substr(0, forwardEnd), stood);
    ASSERT_GE(ahead.size(), 1u) << log;
    EXPECT_GT(std::fabs(ahead.back()[1] - still.front()[1]), 100) << log.substr(stood, forwardEnd - stood);
    EXPECT_LT(std::fabs(ahead.back()[0] - still.front()[0]), 20) << log.substr(stood, forwardEnd - stood);
    // D: his view goes round.
    const int heading = LastFacing(log.substr(0, turnEnd), forwardEnd);
    EXPECT_GE(heading, 45) << log.substr(forwardEnd, turnEnd - forwardEnd);
    EXPECT_LE(heading, 180) << log.substr(forwardEnd, turnEnd - forwardEnd);
    // The mouse, read through SDL: 300 pixels to the right turn the view a
    // good way further right, and the right button swings the whip.
    EXPECT_NE(log.find("INFO: mouse read through SDL"), std::string::npos) << log;
    ASSERT_GE(turnedTo, 45) << log.substr(forwardEnd);
    const int looked = LastFacing(log.substr(0, mouseEnd), mouseFrom);
    EXPECT_GE(looked, turnedTo + 20) << log.substr(mouseFrom, mouseEnd - mouseFrom);
    EXPECT_LE(looked, turnedTo + 150) << log.substr(mouseFrom, mouseEnd - mouseFrom);
    EXPECT_TRUE(swung) << log.substr(mouseEnd);
    // The run after the turns: his body comes round in the first reports.
    const int view = LastFacing(log.substr(0, settled), forwardEnd);
    const auto run = PlacesFrom(log.substr(0, newRunEnd), settled);
    ASSERT_GE(run.size(), 5u) << log.substr(settled);
    // How far round the keys and the mouse turned him depends on how long
    // each was held, so some runs meet a wall within the reports and slide
    // along it or stop: the run counts while he keeps his pace off the walls,
    // from the third report (the first two bring his body round), or is the
    // first stretch alone when the wall comes by the third. The crypt's walls
    // run along the axes, so a stretch that keeps x or z is a slide along one,
    // at much of his pace.
    auto stretch = [&](size_t i) { return std::hypot(run[i + 1][0] - run[i][0], run[i + 1][1] - run[i][1]); };
    auto slides = [&](size_t i) {
        return std::fabs(run[i + 1][0] - run[i][0]) < 0.5 || std::fabs(run[i + 1][1] - run[i][1]) < 0.5;
    };
    auto blocked = [&](size_t i) { return stretch(i) < 0.8 * stretch(i - 1) || slides(i); };
    size_t first = 2, last = 3;
    if (blocked(2)) {
        first = blocked(1) ? 0 : 1;
        last = first + 1;
    }
    while (last + 1 < run.size() && stretch(last) >= 0.8 * stretch(first) && !slides(last))
        ++last;
    const double dx = run[last][0] - run[first][0], dz = run[last][1] - run[first][1];
    ASSERT_GT(std::hypot(dx, dz), 100) << log.substr(settled, newRunEnd - settled);
    // Yaw y runs toward (-sin y, -cos y).
    const double along = std::atan2(-dx, -dz) * 180.0 / M_PI;
    EXPECT_LT(std::fabs(std::remainder(along - view, 360.0)), 20.0)
        << "ran toward " << along << " with the view at " << view << ": " << log.substr(settled, newRunEnd - settled);
}

// A pad in a person's hands, through SDL's game-controller layer: SDL's
// virtual joystick stands in for it (DUSKMIRE_VIRTUAL_PAD names the file the
// test writes its sticks and buttons to). Through the default bindings its
// X swings the whip (his directional attack), whose blow rumbles the pad's
// motors, the left stick pushed up runs Kestrel ahead and A makes him jump.
TEST_F(ProgramRun, AVirtualPadWalksKestrelJumpsAttacksAndRumbles) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log", padPath = home.Root() + "/pad.txt";
    // Left stick x y, right stick x y, the triggers, the buttons' mask (A 1, X 4).
    auto pad = [&](const std::string& state) {
        const std::string part = padPath + ".part";
        std::ofstream(part) << state << "\n";
        fs::rename(part, padPath);
    };
    pad("0 0 0 0 0 0 0");
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_RENDER", "recording"}, {"DUSKMIRE_VIRTUAL_PAD", padPath}});
    ASSERT_GT(pid, 0);
    auto waitFor = [&](const std::string& line, double limit) { return WaitForLine(&pid, logPath, line, limit); };
    auto reports = [&](size_t count) {
        const size_t from = ReadLog(logPath).size();
        for (int waited = 0; waited < 3000 && pid > 0; ++waited) {
            if (PlacesFrom(ReadLog(logPath), from).size() >= count)
                return;
            ::usleep(100 * 1000);
        }
    };
    const bool ready = waitFor("Player: Kestrel ready", 600);
    bool walked = false, jumped = false, swung = false, rumbled = false;
    size_t before = 0;
    if (ready) {
        // landed where he starts, the statues at the whip's reach
        reports(3);
        pad("0 0 0 0 0 0 4");
        swung = waitFor("Whip: Kestrel swings", 300);
        pad("0 0 0 0 0 0 0");
        rumbled = swung && waitFor("INFO: virtual pad: rumble ", 300);
        reports(2);
        before = ReadLog(logPath).size();
        pad("0 -32767 0 0 0 0 0");
        walked = waitFor("Player: control Walk 1.00 Str 0.00", 300);
        reports(1);
        pad("0 0 0 0 0 0 1");
        jumped = waitFor("Player: Kestrel jumps", 300);
        pad("0 0 0 0 0 0 0");
    }
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("INFO: virtual pad attached"), std::string::npos) << log;
    ASSERT_TRUE(ready) << log;
    EXPECT_TRUE(walked) << log.substr(before);
    // the stick's run took him from where he stood
    const auto places = PlacesFrom(log, before);
    ASSERT_GE(places.size(), 2u) << log.substr(before);
    EXPECT_GT(std::fabs(places.back()[1] - places.front()[1]), 100) << log.substr(before);
    EXPECT_TRUE(jumped) << log.substr(before);
    EXPECT_TRUE(swung) << log;
    EXPECT_TRUE(rumbled) << log;
    const size_t rumble = log.find("INFO: virtual pad: rumble ");
    if (rumble != std::string::npos) {
        unsigned left = 0, right = 0;
        EXPECT_EQ(std::sscanf(log.c_str() + rumble, "INFO: virtual pad: rumble %u / %u", &left, &right), 2);
        EXPECT_GT(left + right, 0u);
    }
    EXPECT_EQ(log.find("WARNING : the virtual pad"), std::string::npos) << log;
}

// Where a person plays, the crypt's scenes that want Kestrel at a place wait
// there for him, not for the demo's clock: long past the clock's 3 s (the
// chest's burst), 12 s (the altar scene) and 37 s (the first-person hands),
// none has started until he is brought into its area, and each starts as he
// gets there.
TEST_F(ProgramRun, ThePersonsCryptStartsItsScenesWhereKestrelArrives) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local arrives = Level.KestrelArrives
function Level.KestrelArrives(kestrel)
    arrives(kestrel)
    Game.AddScheduledFunc(Game.GetTime() + 14, "testaltar", "init.TestToAltar")
    Game.AddScheduledFunc(Game.GetTime() + 39, "testaisle", "init.TestToAisle")
    Game.AddScheduledFunc(Game.GetTime() + 44, "testchest", "init.TestToChest")
end
local function bring(where, x, z)
    local k = Game.GetEntity("Kestrel")
    print("test: Kestrel brought to the " .. where)
    k.Pos = V3D(x, k.Pos.y, z)
end
function init.TestToAltar()
    bring("altar", 2500, 90)
end
function init.TestToAisle()
    bring("aisle", 1500, 0)
end
function init.TestToChest()
    bring("chest", 2100, -30)
end
)";
    const std::string logPath = home.Root() + "/window.log";
    // He is brought, not walked: the slower frame clock reaches the chest's
    // minute in a third of the frames.
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_RENDER", "recording"}, {"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)}});
    ASSERT_GT(pid, 0);
    const bool chestBurst = WaitForLine(&pid, logPath, "Crypt: aberration raised\n", 900);
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("Player: Kestrel is the player's: no recording, no demo moves"), std::string::npos) << log;
    ASSERT_TRUE(chestBurst) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Player: Kestrel goes to"), std::string::npos) << log;
    const size_t toAltar = log.find("test: Kestrel brought to the altar\n");
    const size_t toAisle = log.find("test: Kestrel brought to the aisle\n");
    ASSERT_NE(toAltar, std::string::npos) << log;
    ASSERT_NE(toAisle, std::string::npos) << log;
    const size_t toChest = log.find("test: Kestrel brought to the chest\n");
    ASSERT_NE(toChest, std::string::npos) << log;
    struct Scene {
        const char* area;
        const char* line;
        size_t brought;
    } scenes[] = {{"AltarScene", "FX: the altar scene drives the depth of field\n", toAltar},
                  {"FirstPersonHall", "Hands: on\n", toAisle},
                  {"ChestScene", "Chest: breakable true", toChest}};
    for (const Scene& scene : scenes) {
        const std::string reaches = std::string("Scene: Kestrel reaches ") + scene.area + "\n";
        const size_t reached = log.find(reaches);
        const size_t started = log.find(scene.line);
        ASSERT_NE(reached, std::string::npos) << scene.area << "\n" << log;
        ASSERT_NE(started, std::string::npos) << scene.area << "\n" << log;
        EXPECT_GT(reached, scene.brought) << scene.area;
        EXPECT_GT(started, reached) << scene.area;
        // once: walking in again starts nothing
        EXPECT_EQ(log.find(reaches, reached + 1), std::string::npos) << scene.area;
    }
}

// A person walks the crypt with the keys alone (through the X server): from
// the gate along the nave past the lycanthrope's line, into the aisle (its
// first-person hands come on), up to the altar and back to the chest by the
// tomb, each scene starting as he walks into its area. The test steers as a
// person would, by what the program says of him (his place and heading every
// half second): D and A turn his view, W runs him along it. The real clock
// runs, so a press lasts in the world as long as it is held.
TEST_F(ProgramRun, APersonWalksTheCryptToItsScenes) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log";
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_RENDER", "recording"},
                                {"DUSKMIRE_FRAME_RATE", ""},
                                {"DUSKMIRE_FRAMES", std::to_string(3600 * 60)}});
    ASSERT_GT(pid, 0);
    const std::string xdotool = "env DISPLAY='" + display.name + "' xdotool ";
    auto keys = [&](const std::string& what) {
        return std::system((xdotool + what + " >>" + logPath + ".xdotool 2>&1").c_str()) == 0;
    };
    const bool ready = WaitForLine(&pid, logPath, "Player: Kestrel ready", 600);
    size_t from = ready ? ReadLog(logPath).find("Player: Kestrel ready") : 0;
    // Waits for a report after the log's present end; the last place and
    // heading then (false once the program ended or none came).
    auto report = [&](std::array<double, 2>* place, int* heading) {
        const size_t seen = PlacesFrom(ReadLog(logPath), from).size();
        for (int waited = 0; waited < 100 && pid > 0; ++waited) {
            const std::string log = ReadLog(logPath);
            const auto places = PlacesFrom(log, from);
            if (places.size() > seen) {
                *place = places.back();
                *heading = LastFacing(log, from);
                return *heading >= 0;
            }
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                pid = -1;
            ::usleep(50 * 1000);
        }
        return false;
    };
    // Where he heads for: a way past the lycanthrope's line on the nave's
    // north side, then each scene's area (the aisle's fills its hall).
    struct Leg {
        const char* area;
        double x, z;
    } legs[] = {{nullptr, 0, 350}, {"FirstPersonHall", 1500, 350}, {"AltarScene", 2250, 150}, {"ChestScene", 2100, -100}};
    bool focused = false, running = false;
    std::string trail;
    for (int tries = 0; ready && !focused && tries < 20; ++tries)
        focused = keys("search --onlyvisible --name Duskmire windowfocus") || (::usleep(500 * 1000), false);
    for (const Leg& leg : legs) {
        const std::string reaches = leg.area ? std::string("Scene: Kestrel reaches ") + leg.area + "\n" : "";
        std::array<double, 2> p{};
        int heading = -1;
        for (int steps = 0; focused && steps < 300 && report(&p, &heading); ++steps) {
            const double dx = leg.x - p[0], dz = leg.z - p[1];
            if (leg.area ? ReadLog(logPath).find(reaches, from) != std::string::npos : std::hypot(dx, dz) < 150)
                break;
            // Yaw y runs toward (-sin y, -cos y); D turns it up.
            const double off = std::remainder(std::atan2(-dx, -dz) * 180.0 / M_PI - heading, 360.0);
            trail += "at " + std::to_string(int(p[0])) + ", " + std::to_string(int(p[1])) + " facing " +
                     std::to_string(heading) + ", " + std::to_string(int(off)) + " off\n";
            if (std::fabs(off) > 45 && running) {
                keys("keyup w");
                running = false;
            }
            if (std::fabs(off) > 15)
                keys(std::string(off > 0 ? "keydown d sleep 0.08 keyup d" : "keydown a sleep 0.08 keyup a"));
            else if (!running)
                running = keys("keydown w");
        }
        // he stops where the scene starts
        if (running) {
            keys("keyup w");
            running = false;
        }
    }
    const bool burst = WaitForLine(&pid, logPath, "Crypt: aberration raised\n", 30);
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("Player: Kestrel is the player's: no recording, no demo moves"), std::string::npos) << log;
    ASSERT_TRUE(ready) << log;
    ASSERT_TRUE(focused) << "xdotool (package xdotool) found no window: " << ReadLog(logPath + ".xdotool");
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Player: Kestrel goes to"), std::string::npos) << log;
    struct Scene {
        const char* area;
        const char* line;
    } scenes[] = {{"FirstPersonHall", "Hands: on\n"},
                  {"AltarScene", "FX: the altar scene drives the depth of field\n"},
                  {"ChestScene", "Chest: breakable true"}};
    size_t last = from;
    for (const Scene& scene : scenes) {
        const size_t reached = log.find(std::string("Scene: Kestrel reaches ") + scene.area + "\n", from);
        ASSERT_NE(reached, std::string::npos) << scene.area << "\n" << trail << log.substr(from);
        EXPECT_GT(reached, last) << scene.area << ": out of the walk's order";
        EXPECT_NE(log.find(scene.line, reached), std::string::npos) << scene.area << "\n" << log.substr(reached);
        last = reached;
    }
    EXPECT_TRUE(burst) << log.substr(last);
    // He walked there: no report is farther from the last than a run of
    // half a second takes him.
    const auto places = PlacesFrom(log, from);
    ASSERT_GE(places.size(), 2u);
    for (size_t i = 1; i < places.size(); ++i)
        EXPECT_LT(std::hypot(places[i][0] - places[i - 1][0], places[i][1] - places[i - 1][1]), 400)
            << places[i - 1][0] << ", " << places[i - 1][1] << " to " << places[i][0] << ", " << places[i][1];
}

// Where a person plays, the lycanthrope's fight is his: no scripted blow
// lands for him, and the whip's sweeps his J key swings (through the X
// server) are what hurt it until it dies. The test's script stands in for
// his aim, keeping him at the whip's reach facing it (yaw y faces -sin y,
// -cos y), where the whip sweeps.
TEST_F(ProgramRun, ThePersonsWhipFightsTheCryptsLycanthrope) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local arrives = Level.KestrelArrives
function Level.KestrelArrives(kestrel)
    arrives(kestrel)
    Game.AddScheduledFunc(Game.GetTime() + 2, "testaim", "init.TestAim")
end
function init.TestAim()
    local k, lycan = Game.GetEntity("Kestrel"), Game.GetEntity("Lycan")
    if k == nil or lycan == nil or lycan.Life <= 0 then
        return
    end
    local a, b = lycan.Pos, k.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    local d = math.max(math.sqrt(dx * dx + dz * dz), 1)
    if d > 130 then
        k.Pos = V3D(a.x - dx / d * 130, b.y, a.z - dz / d * 130)
    end
    local yaw = math.deg(math.atan2(-dx, -dz))
    k.Ang = V3D(0, yaw, 0)
    k.ViewAng = V3D(0, yaw, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "testaim", "init.TestAim")
end
)";
    const std::string logPath = home.Root() + "/window.log";
    // The frame clock runs ahead of the X server's keys: time for many presses.
    // Each is held over several frames: a tap between two slow frames of
    // the sanitizer build is not seen.
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_RENDER", "recording"}, {"DUSKMIRE_FRAMES", std::to_string(3600 * 60)}});
    ASSERT_GT(pid, 0);
    const bool saw = WaitForLine(&pid, logPath, "Enemy: Lycan sees Kestrel", 600);
    const std::string press = "env DISPLAY='" + display.name +
                              "' xdotool search --onlyvisible --name Duskmire windowfocus keydown j sleep 0.6 keyup j >>" + logPath +
                              ".xdotool 2>&1";
    bool pressed = false, died = false;
    for (int tries = 0; saw && !died && pid > 0 && tries < 60; ++tries) {
        pressed = std::system(press.c_str()) == 0 || pressed;
        died = WaitForLine(&pid, logPath, "Enemy: Lycan dies\n", 1);
    }
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("Player: Kestrel is the player's: no recording, no demo moves"), std::string::npos) << log;
    ASSERT_TRUE(saw) << log;
    ASSERT_TRUE(pressed) << "xdotool could not press J: " << ReadLog(logPath + ".xdotool");
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    ASSERT_TRUE(died) << log;
    // Each loss of life was a blow of his whip, one a swing: three of its
    // 40 take its 100.
    const size_t death = log.find("Enemy: Lycan dies\n");
    const std::string hurts = "Player: Kestrel's Whip hurts Lycan\n", swings = "Whip: Kestrel swings\n";
    size_t blows = 0, lastSwing = std::string::npos;
    for (size_t at = log.find("Enemy: Lycan hit by "); at < death; at = log.find("Enemy: Lycan hit by ", at + 1)) {
        ++blows;
        EXPECT_EQ(log.compare(at, 28, "Enemy: Lycan hit by Kestrel,"), 0) << log.substr(at, 60);
        const size_t blow = log.rfind(hurts, at), swing = log.rfind(swings, at);
        ASSERT_NE(blow, std::string::npos) << "a blow no weapon of his landed:\n" << log.substr(0, at + 60);
        EXPECT_EQ(log.find("Enemy: Lycan hit by ", blow), at) << log.substr(blow, at - blow + 60);
        ASSERT_LT(swing, blow) << log.substr(0, at + 60);
        EXPECT_NE(swing, lastSwing) << "two blows of one swing:\n" << log.substr(swing, at - swing + 60);
        lastSwing = swing;
    }
    EXPECT_EQ(blows, 3u) << log;
}

// A person walks Kestrel with the keys (through the X server) to the war
// game's board on the first hall's south side: the game starts as he gets
// there and takes the keys. J chooses a piece under the cursor, L ends the
// move and the computer's side plays its turn; the whip stays silent though J
// is its key, and W no longer runs him.
TEST_F(ProgramRun, APersonWalksToTheWarGameAndPlaysItWithTheKeys) {
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    VirtualDisplay display(home.Root() + "/screen");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string logPath = home.Root() + "/window.log";
    pid_t pid = StartWindowRun(game, display.name, logPath,
                               {{"DUSKMIRE_RENDER", "recording"},
                                {"DUSKMIRE_FRAME_RATE", ""},
                                {"DUSKMIRE_FRAMES", std::to_string(3600 * 60)}});
    ASSERT_GT(pid, 0);
    const std::string xdotool = "env DISPLAY='" + display.name + "' xdotool ";
    auto keys = [&](const std::string& what) {
        return std::system((xdotool + what + " >>" + logPath + ".xdotool 2>&1").c_str()) == 0;
    };
    const bool ready = WaitForLine(&pid, logPath, "Player: Kestrel ready", 600);
    const size_t from = ready ? ReadLog(logPath).find("Player: Kestrel ready") : 0;
    bool focused = false, running = false;
    for (int tries = 0; ready && !focused && tries < 20; ++tries)
        focused = keys("search --onlyvisible --name Duskmire windowfocus") || (::usleep(500 * 1000), false);
    // Steered as a person would, by his reported place and heading, to the
    // board's side of the hall.
    const double goalX = 150, goalZ = -330;
    int tapMs = 80, tappedFrom = -1;
    bool tapped = false;
    for (int steps = 0; focused && steps < 300 && pid > 0; ++steps) {
        const std::string log = ReadLog(logPath);
        if (log.find("Scene: Kestrel reaches WarGameTable\n", from) != std::string::npos)
            break;
        const size_t seen = PlacesFrom(log, from).size();
        std::array<double, 2> p{};
        int heading = -1;
        // One standing still is told every three seconds of game time, which
        // on a loaded machine runs slower than the clock.
        for (int waited = 0; waited < 400; ++waited) {
            const std::string now = ReadLog(logPath);
            const auto places = PlacesFrom(now, from);
            if (places.size() > seen) {
                p = places.back();
                heading = LastFacing(now, from);
                break;
            }
            ::usleep(50 * 1000);
        }
        if (heading < 0)
            break;
        // A tap that turned him not at all fell between two frames of a
        // loaded machine: the next one is held longer, as a person would.
        if (tapped && heading == tappedFrom)
            tapMs = std::min(tapMs * 2, 640);
        else
            tapMs = 80;
        tapped = false;
        const double dx = goalX - p[0], dz = goalZ - p[1];
        const double off = std::remainder(std::atan2(-dx, -dz) * 180.0 / M_PI - heading, 360.0);
        if (std::fabs(off) > 45 && running)
            running = !keys("keyup w");
        if (std::fabs(off) > 15) {
            const std::string key = off > 0 ? "d" : "a";
            keys("keydown " + key + " sleep " + std::to_string(tapMs / 1000.0) + " keyup " + key);
            tapped = true;
            tappedFrom = heading;
        } else if (!running)
            running = keys("keydown w");
    }
    if (running)
        keys("keyup w");
    const bool dealt = WaitForLine(&pid, logPath, " pieces may act\n", 120);
    size_t seated = ReadLog(logPath).size();
    bool chose = false, ended = false, answered = false;
    if (dealt) {
        keys("keydown w sleep 0.5 keyup w");
        // J and L held until the game has acted on them: on a loaded
        // machine a frame may take longer than a short tap.
        keys("keydown j");
        chose = WaitForLine(&pid, logPath, "WarGame: TopPlayer chose its ", 60);
        keys("keyup j");
        keys("keydown l");
        ended = WaitForLine(&pid, logPath, "WarGame: TopPlayer ends its move\n", 60);
        keys("keyup l");
        answered = ended && WaitForLine(&pid, logPath, "WarGame: turn 2 BottomPlayer\n", 60);
        seated = std::min(seated, ReadLog(logPath).size());
    }
    EndRun(&pid);
    const std::string log = ReadLog(logPath);
    ASSERT_TRUE(ready) << log;
    ASSERT_TRUE(focused) << "xdotool found no window: " << ReadLog(logPath + ".xdotool");
    const size_t reached = log.find("Scene: Kestrel reaches WarGameTable\n", from);
    ASSERT_NE(reached, std::string::npos) << log.substr(from);
    const size_t sits = log.find("WarGame: Kestrel sits down at the board; its keys are the game's\n", reached);
    ASSERT_NE(sits, std::string::npos) << log.substr(reached);
    ASSERT_TRUE(dealt) << log.substr(sits);
    EXPECT_TRUE(chose) << log.substr(sits);
    EXPECT_TRUE(ended) << log.substr(sits);
    EXPECT_TRUE(answered) << log.substr(sits);
    EXPECT_EQ(log.find("Whip: Kestrel swings", sits), std::string::npos) << log.substr(sits);
    // He stays where he sat down: once the run he came in with has played
    // its end, the keys (W too) move him no more.
    size_t settled = log.find("Player: Kestrel at (", sits);
    while (settled != std::string::npos && log.compare(log.find(") ", settled) + 2, 5, "Relax") != 0)
        settled = log.find("Player: Kestrel at (", settled + 1);
    ASSERT_NE(settled, std::string::npos) << log.substr(sits);
    const auto places = PlacesFrom(log, settled);
    ASSERT_FALSE(places.empty()) << log.substr(sits);
    double drift = 0;
    for (const auto& q : places)
        drift = std::max(drift, std::hypot(q[0] - places.front()[0], q[1] - places.front()[1]));
    EXPECT_LT(drift, 30) << log.substr(sits);
    const size_t luaError = log.find("LUA ERROR");
    EXPECT_EQ(luaError, std::string::npos) << log.substr(std::min(luaError, log.size()), 2000);
}

}  // namespace
