// The whole program, started as a player starts it: the duskmire executable
// runs headless in a copy of the sample data, with its user folders in a
// temporary home, for a few frames, and its log shows the start-up.
#include "FileSys/tools/PackWriter.h"
#include "platform/NeedsLocalhost.h"
#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string log;
};

std::string ReadLog(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in folder with the log on; its stderr is the log.
// Every frame counts 1/kFrameRate seconds of world time, whatever the
// machine's speed. With seconds > 0 the run ends after that much world time
// instead of after frames, or earlier, through the close signal, once every
// line of awaited is in the log: a slow sanitizer build on a busy machine
// reaches each line at the same frame as a fast one, only later. Runs draw
// on the recording device, which keeps thousands of frames cheap on a
// software GL; screenshot names a file to run on OpenGL and save the last
// frame into. Those runs count kOpenGLFrameRate frames a second: software
// shading costs the same per frame whatever world time it counts, so a
// slower rate reaches a scripted moment in a third of the frames. An OpenGL
// run whose checks hold at any frame size sets DUSKMIRE_SCREEN to 800x450,
// which gives the smallest back buffer (1024 x 576) at two thirds of the
// default's pixels.
constexpr int kFrameRate = 60;
constexpr int kOpenGLFrameRate = 20;

RunResult RunProgram(const std::string& folder, int frames, double seconds = 0, const std::string& screenshot = "",
                     const std::vector<std::string>& awaited = {}, const char* screenshotKind = "") {
    RunResult result;
    const std::string logPath = folder + "/../run.log";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::setenv("DUSKMIRE_LOG", "1", 1);
        ::setenv("DUSKMIRE_HEADLESS", "1", 1);
        ::unsetenv("DUSKMIRE_WINDOW");
        ::unsetenv("DUSKMIRE_RUN_SECONDS");
        ::setenv("DUSKMIRE_FRAMES", std::to_string(frames).c_str(), 1);
        ::setenv("DUSKMIRE_RENDER", screenshot.empty() ? "recording" : "gl", 1);
        if (screenshot.empty())
            ::unsetenv("DUSKMIRE_SCREENSHOT");
        else
            ::setenv("DUSKMIRE_SCREENSHOT", screenshot.c_str(), 1);
        ::setenv("DUSKMIRE_SCREENSHOT_KIND", screenshotKind, 1);
        const int rate = screenshot.empty() ? kFrameRate : kOpenGLFrameRate;
        ::setenv("DUSKMIRE_FRAME_RATE", std::to_string(rate).c_str(), 1);
        // A fixed seed, which each level load starts its draws from again.
        ::setenv("DUSKMIRE_SEED", "1", 1);
        if (seconds > 0)
            ::setenv("DUSKMIRE_FRAMES", std::to_string(int(seconds * rate)).c_str(), 1);
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    int status = 0;
    bool signalled = awaited.empty();
    pid_t done = 0;
    while (pid > 0 && (done = ::waitpid(pid, &status, signalled ? 0 : WNOHANG)) == 0) {
        ::usleep(100 * 1000);
        const std::string log = ReadLog(logPath);
        bool all = true;
        for (const std::string& line : awaited)
            all = all && log.find(line) != std::string::npos;
        if (all) {
            ::kill(pid, SIGTERM);
            signalled = true;
        }
    }
    if (pid > 0 && done == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.log = ReadLog(logPath);
    return result;
}

// Runs end when their lines are in; this world time only bounds a run
// whose lines never come.
constexpr double kMaxRunSeconds = 120.0;

// Position of line in the log (npos when absent).
size_t At(const RunResult& r, const std::string& line) {
    return r.log.find(line);
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        game = home.Root() + "/game";
        fs::copy(DUSKMIRE_SAMPLE_DATA, game, fs::copy_options::recursive);
        // Earlier runs in the source folder leave compiled scripts, lists and
        // map caches there; the test starts from the data as shipped.
        for (const auto& entry : fs::recursive_directory_iterator(game)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".lc" || ext == ".lbt" || ext == ".2Bpack" || ext == ".msh" ||
                                            ext == ".mpc" || ext == ".SM3" || ext == ".amc" || ext == ".dum" ||
                                            ext == ".pxm" || ext == ".CM3"))
                stale.push_back(entry.path());
        }
        for (const fs::path& p : stale)
            fs::remove(p);
        // Nor the compiled shaders: the copy's fresh file times could make
        // stages compiled from older sources look newer than them.
        fs::remove_all(game + "/csh");
        // The one-copy lock lives in the runtime folder.
        std::string runtime = home.Root() + "/run";
        fs::create_directories(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // The crypt's lycanthrope fight. Thread timing can still leave the
    // lycanthrope running in place against a figure (its chase has no stuck
    // handling yet), so a run without its death is made once more from a
    // fresh copy and fresh user folders.
    RunResult RunLycanFight(const std::vector<std::string>& awaited) {
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", awaited);
        if (r.log.find("Enemy: Lycan dies\n") != std::string::npos)
            return r;
        for (const fs::directory_entry& entry : fs::directory_iterator(home.Root()))
            fs::remove_all(entry.path());
        stale.clear();
        SetUp();
        return RunProgram(game, 0, kMaxRunSeconds, "", awaited);
    }

    void WriteText(const std::string& name, const std::string& text) {
        std::ofstream out(game + "/" + name, std::ios::trunc);
        out << text;
    }

    TempUserHome home;
    std::string game;
    std::vector<fs::path> stale;
};

TEST_F(ProgramRun, SampleLevelModifiersEndAndTheCancelledCallNeverRuns) {
    // The slide takes three seconds of world time; the door call was due
    // long before it ends.
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"init: time fade ended on the System clock\n", "init: prop slide ended after 3.00 s\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t cancelled = At(r, "init: scheduled call 'SampleDoor' cancelled: true\n");
    size_t fade = At(r, "init: time fade ended on the System clock\n");
    size_t slide = At(r, "init: prop slide ended after 3.00 s\n");
    EXPECT_NE(cancelled, std::string::npos) << r.log;
    EXPECT_NE(fade, std::string::npos) << r.log;
    EXPECT_NE(slide, std::string::npos) << r.log;
    EXPECT_LT(fade, slide);
    EXPECT_EQ(r.log.find("scheduled door call ran"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("cSingleValueModifier"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, SampleLevelDrawsThroughOpenGLIntoTheScreenshot) {
    const std::string shot = home.Root() + "/shot.bmp";
    RunResult r = RunProgram(game, 3, 0, shot);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    // A BMP of the back buffer's size.
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.compare(0, 2, "BM"), 0);
    int32_t width = 0, height = 0;
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    EXPECT_GT(width, 0);
    EXPECT_NE(height, 0);
}

// The showcase run turns the version text on: the level's frames carry it at
// the top right (x 560 of 640 lands further left on a wide frame).
TEST_F(ProgramRun, TheShowcasesFramesCarryTheVersionText) {
    const std::string shot = home.Root() + "/version.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Player: Kestrel ready"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    ASSERT_GT(width, 0);
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&bits, &bytes[28], 2);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    int light = 0;
    for (int y = 0; y < h * 16 / 480; ++y)
        for (int x = width * 440 / 640; x < width; ++x) {
            const int row = height < 0 ? y : h - 1 - y;
            const auto* p =
                reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(light, 10) << "version text";
}

// The README's loading screenshot: the second level's load draws its
// loading picture (the PC variant of "Crypt.dds": purple with a light band)
// under the frame-rate and frame-counter lines, turned on from the console.
TEST_F(ProgramRun, TheLoadingScreenshotShowsTheLevelsPictureAndTheStatisticsText) {
    const std::string shot = home.Root() + "/loading.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 1) Game.Set('R_ShowFrame', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"init: second level Levels/Crypt running"}, "loading");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    ASSERT_NE(height, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    // (x, y) from the top; rows are stored bottom-up unless the height is negative
    auto pixel = [&](int x, int y) {
        const int row = height < 0 ? y : h - 1 - y;
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    auto near = [](std::array<int, 3> p, int r, int g, int b) {
        return std::abs(p[0] - r) < 14 && std::abs(p[1] - g) < 14 && std::abs(p[2] - b) < 14;
    };
    EXPECT_TRUE(near(pixel(width / 2, h / 2), 210, 150, 230)) << "the band";
    EXPECT_TRUE(near(pixel(width / 2, h * 3 / 4), 110, 40, 130)) << "the picture's base";
    // light text in the top-left corner (frame rate) and at the frame line
    auto light = [&](int x0, int x1, int y1) {
        int n = 0;
        for (int y = 0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::array<int, 3> p = pixel(x, y);
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    };
    EXPECT_GT(light(0, width * 80 / 640, h * 20 / 480), 10) << "frame rate";
    EXPECT_GT(light(width * 200 / 640, width * 420 / 640, h * 12 / 480), 10) << "frame line";
    // The HUD's loading screen over it: the level's title in ink at the top
    // left and the progress bar's green fill at the bottom left.
    auto count = [&](int x0, int x1, int y0, int y1, auto test) {
        int n = 0;
        for (int y = y0 * h / 480; y < y1 * h / 480; ++y)
            for (int x = x0 * width / 640; x < x1 * width / 640; ++x) {
                std::array<int, 3> p = pixel(x, y);
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(count(0, 60, 30, 50, [](int r, int g, int b) { return r < 90 && g < 70 && b < 60; }), 20) << "title";
    EXPECT_GT(count(38, 50, 441, 445, [](int r, int g, int b) { return g > r + 20 && g > b + 10; }), 10)
        << "the bar's fill";
}

TEST_F(ProgramRun, ThePlainRunsEditorInterfaceAnswersTheLevelStart) {
    RunResult r = RunProgram(game, 120);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Editor: interface Game BaseType: EditorInterface\n",
        "Editor: GetMaxSectors 128\n",
        "Editor: sector entry 5 = 12\n",
        "Editor: callback made true, second of that name refused true\n",
        "Editor: callback comment 'Runs when the level starts'\n",
        "Editor: popup menu holds 3 items\n",
        "MapCallbacks: OnLevelStarted Levels/Menu\n",
    };
    size_t at = 0;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // The menu's torches: the first selected and placed, which the undo history tells the editor's scripts.
    const size_t undo = r.log.find("EditorIni: undo 1\n", at);
    ASSERT_NE(undo, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: 3 helpers, selected Torch01, OldPos (0, 0, 0)\n", undo), std::string::npos) << r.log;
    // The torches' dialog without a host: its rows kept, its values empty; the painter's preset read back.
    const char* const dialog[] = {
        "Editor: dialog Torch rows Name true, Lit true, Actions true, button Close false\n",
        "Editor: dialog Torch values Name '', Lit false, Name as INT 0\n",
        "Editor: dialog Torch cut to Name true, Lit false, Actions false\n",
        "Editor: grass preset bmp/mtl/Grass.mtl#Meadow\n",
        "Editor: printable \"the \\\"Torch\\\" lit\"\n",
        "Editor: CameraRig scene frames 0 to 50\n",
    };
    at = undo;
    for (const char* line : dialog) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // Not in tool mode: no host, no tool-mode menu.
    EXPECT_EQ(r.log.find("editor host:"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Editor: GetTabSize"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, TheMenuLevelSetsTheAnimationTesterOnTheStrider) {
    RunResult r = RunProgram(game, 120);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // After the torches' dialog: the descriptions, the track type and record mode through the real testers.
    const size_t dialog = r.log.find("Editor: CameraRig scene frames 0 to 50\n");
    ASSERT_NE(dialog, std::string::npos) << r.log;
    const char* const inOrder[] = {
        ("Editor: tester track Invulnerable calls EditorEventTypes.OnInvulnerable and "
         "EditorEventTypes.OnInvulnerableMove\n"),
        "Editor: tester record mode true then false\n",
        // The host chooses the action filter; without one the stored text stays empty.
        "Editor: tester action filter \n",
    };
    size_t at = dialog;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// Starts a program (our editor-host peer) with its arguments, its output
// going into log; the child's pid.
pid_t StartPeer(const std::string& log, std::vector<std::string> argv) {
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(&a[0]);
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(121);
    }
    return peer;
}

TEST_F(ProgramRun, ToolModeTalksToOurEditorHostPeer) {
    // The peer waits for the socket, which comes with the level the start
    // line reloads in tool mode.
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--answer", "GetTabSize=4", "--seconds",
                 "600", "--wait-socket", "600", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Editor: GetTabSize 4\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t listening = At(r, "editor host: listening on '" + home.Root() + "/run/duskmire-editor'\n");
    ASSERT_NE(listening, std::string::npos) << r.log;
    const size_t connected = r.log.find("editor host: peer connected", listening);
    ASSERT_NE(connected, std::string::npos) << r.log;
    const size_t menu = r.log.find("Editor: tool mode menu true, item true\n", connected);
    ASSERT_NE(menu, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: GetTabSize 4\n", menu), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("no answer to"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const size_t added = peerText.find("call AddMenu Level LevelMenu 0\n");
    ASSERT_NE(added, std::string::npos) << peerText;
    const size_t item = peerText.find("call AddSubMenuItem Level Reload level 1\n", added);
    ASSERT_NE(item, std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call GetTabSize\n", item), std::string::npos) << peerText;
    // The animation tester's panel hears the action filters change and the actions reload.
    const size_t filters = peerText.find("call TesterDataChanged\n");
    ASSERT_NE(filters, std::string::npos) << peerText;
    const size_t cleared = peerText.find("call ClearTesterEvents\n", filters);
    ASSERT_NE(cleared, std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call IsTesterAutoRefresh\n", cleared), std::string::npos) << peerText;
}

// In tool mode the torches' dialog is a panel of the peer: the values read
// back are the peer's, and the peer's change and show notices run the
// script's functions.
TEST_F(ProgramRun, TheTorchDialogIsAPanelOfTheEditorPeer) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                 "--send-after", "PanelDeleteControlsFrom", "--send", "notify\\t{panel}\\tshow", "--send",
                 "notify\\t{panel}\\tchange\\tName", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "Editor: dialog Torch name changed to 'Torch02'\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: dialog Torch rows Name true, Lit true, Actions true, button Close false\n",
        "Editor: dialog Torch values Name 'Torch02', Lit true, Name as INT 0\n",
        "Editor: dialog Torch cut to Name true, Lit false, Actions false\n",
        "Editor: dialog Torch shown\n",
        last.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    EXPECT_EQ(r.log.find("no answer to"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const char* const calls[] = {"call CreatePropertiesPanel Torch\n", "call PanelAddEditText ",
                                 "call PanelAddCheckBox ", "call PanelAddButtonContainer ",
                                 "call PanelAddContainerButton ", "call PanelAddButton ",
                                 "call PanelSetStringValue ", "call PanelGetStringValue ",
                                 "call PanelDeleteControlsFrom "};
    size_t seen = 0;
    for (const char* line : calls) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
}

// The peer selects the menu's second torch, moves it as a gizmo drag would
// and undoes the move; the game answers each engine line.
TEST_F(ProgramRun, TheEditorPeerSelectsMovesAndUndoesAHelper) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                 "--send-after", "GetTabSize", "--send", "engine\\t1\\tSelectHelper\\tTorch02", "--send",
                 "engine\\t2\\tMoveHelper\\tTorch02\\t10\\t0\\t-5", "--send", "engine\\t3\\tUndo", "--send",
                 "engine\\t4\\tSelectHelper\\tNoSuchTorch", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "editor host: engine call 'SelectHelper' failed: no helper NoSuchTorch\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: 3 helpers, selected Torch01, OldPos (0, 0, 0)\n",
        "Editor: Torch02 selected\n",
        "Editor: host selected Torch02\n",
        "Editor: host moved Torch02 to (10, 0, -5)\n",
        "EditorIni: redo 1\n",
        "Editor: host undo, Torch02 at (0, 0, 0)\n",
        last.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    const std::string peerText = ReadLog(peerLog);
    const char* const answers[] = {"call ClearProperties\n", "ret 1 1\n", "ret 2 Torch02 10 0 -5\n",
                                   "call UpdateProperties Torch02\n", "ret 3 2 Torch02 0 0 0\n",
                                   "fail 4 no helper NoSuchTorch\n"};
    size_t seen = peerText.find("call GetTabSize\n");
    ASSERT_NE(seen, std::string::npos) << peerText;
    for (const char* line : answers) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
}

// With the peer as host the editor view runs each frame: the host's console
// line switches the move tool on, its list adds the second torch to the
// selection, its focus request finds that torch, and every frame the host
// hears that a new frame began.
TEST_F(ProgramRun, TheEditorViewAnswersTheHostsConsoleLineAndFocusRequest) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                 "--send-after", "GetTabSize", "--send",
                 "flag\\tconsoleLine\\tGame.Set('ManipulatorTranslate', 1) "
                 "print('Editor: move tool ' .. Game.Get('ManipulatorTranslate'))",
                 "--send", "flag\\tconfirmA\\tTorch02", "--send", "flag\\tfocusName\\tTorch02",
                 static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "Editor: camera to Torch02\n";
    const std::string picked = "Editor: Torch02 selected\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last, picked});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const size_t helpers = r.log.find("Editor: 3 helpers, selected Torch01", connected);
    ASSERT_NE(helpers, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: move tool 1\n", helpers), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(last, helpers), std::string::npos) << r.log;
    // The host's list added the second torch to the selection and selected it.
    EXPECT_NE(r.log.find(picked, helpers), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    EXPECT_NE(peerText.find("call BeginFrameUpdate\n"), std::string::npos) << peerText;
}

// With the peer as host, a user's keys and pointer (fed to the headless run)
// work the editor view: the host's console lines set the view up (the
// editor camera 200 in front of Torch02, looking at it, the pointer item,
// the "EditorIn" actions) and switch the move tool on; the held "Translate"
// key reaches the host as its gizmo buttons; a click on Torch02's tag picks
// it instead of Torch01 and a drag of its X handle moves it along X, which
// the undo history records as one entry; then the host's focus request
// takes the camera to the other torch.
TEST_F(ProgramRun, TheEditorViewPicksAndDragsAHelperWithTheHostsMoveTool) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    std::vector<std::string> sends = {
        "flag\tconsoleLine\tInput.SetActionSet('EditorIn') Scorer.NewItem(0, 'Cursor', 'Sprite', 1) "
        "Scorer.SetCursor(0, 'Cursor') Game.CreateEntity('EditorCamera', 'EditorCam', V3D(0, 0, -200)) "
        "Game.SetCam(0, 'EditorCamera')",
        "wait\tBeginFrameUpdate",
        "wait\tBeginFrameUpdate",
        // The three helpers share the origin: the seed and the selected
        // Torch01 go aside, so Torch02's tag is the one at the view's centre.
        "flag\tconsoleLine\tlocal m = Game.GetEditorHelperManager() "
        "m:GetHelperByName('Seed01').Pos = V3D(-400, 0, 400) m:GetHelperByName('Torch01').Pos = V3D(400, 0, 400) "
        "Editor.ResetClipBoard()",
        "wait\tBeginFrameUpdate",
        "wait\tBeginFrameUpdate",
        "flag\tconsoleLine\tGame.Set('ManipulatorTranslate', 1) "
        "print('Editor: move tool ' .. Game.Get('ManipulatorTranslate'))",
        // The tag's click; forty frames later the drag is long over.
        "wait\tClearProperties",
    };
    sends.insert(sends.end(), 40, "wait\tEndRequests");
    sends.push_back("flag\tconsoleLine\tlocal h = Game.GetEditorHelperManager().oHelperSelected local p = h.Pos "
                    "print(string.format('Editor: %s at (%g, %g, %g)', h.Text, p.x, p.y, p.z)) Editor.Undo() "
                    "print('Editor: undone, x ' .. h.Pos.x)");
    sends.push_back("flag\tfocusName\tTorch01");
    std::vector<std::string> argv = {"python3",       peerScript, "duskmire-editor", "--seconds",
                                     "600",           "--wait-socket", "600",        "--send-after",
                                     "GetTabSize"};
    for (const std::string& line : sends) {
        argv.push_back("--send");
        argv.push_back(line);
    }
    pid_t peer = StartPeer(peerLog, argv);
    ASSERT_GT(peer, 0);
    // The pointer follows the mouse (not exclusive); the left button is
    // "Click1" and T "Translate".
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') Game.Set('MouseExclusive', 0) "
             "Input.AssingEntry('Kb', 'CLICK', 0, 'EditorIn', 'Click1') "
             "Input.AssingEntry('Kb', 'T', 0, 'EditorIn', 'Translate') Game.LoadLevel(Game.GetLevelPath())",
             1);
    // The editor's step runs from about frame 190 on, once the menu book has
    // faded, and takes the host's lines at once; the user starts at frame 300.
    // Torch02's tag is at the view's centre, its X handle runs right from it.
    ::setenv("DUSKMIRE_INPUT",
             "300 cursor 320 240; 300 key 84 1; 310 key 1 1; 312 key 1 0; 320 cursor 332 240; 325 key 1 1; "
             "327 cursor 336 240; 329 cursor 344 240; 331 cursor 352 240; 335 key 1 0; 340 key 84 0",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Editor: undone, x ", "Editor: camera to Torch01\n"});
    ::unsetenv("DUSKMIRE_INPUT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "EditorIni: undo 0\n",         "Editor: move tool 1\n",        "input: frame 312 key 1 up\n",
        "Editor: Torch02 selected\n",  "input: frame 335 key 1 up\n",  "EditorIni: undo 1\n",
        "Editor: Torch02 at (",        "EditorIni: undo 0\n",          "Editor: undone, x 0\n",
    };
    size_t at = connected;
    std::vector<size_t> found;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        found.push_back(at);
    }
    // The tag's click selected another helper: no entry; the drag's release made the first.
    EXPECT_EQ(r.log.substr(found[1], found[4] - found[1]).find("EditorIni: undo 1"), std::string::npos) << r.log;
    float x = 0, y = 1, z = 1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + found[6], "Editor: Torch02 at (%f, %f, %f)", &x, &y, &z), 3) << r.log;
    EXPECT_GT(x, 5.0f) << "20 pixels of drag at 200 from the camera";
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_NE(r.log.find("Editor: camera to Torch01\n", found[5]), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR : DUSKMIRE_INPUT"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const size_t buttons = peerText.find("call SetGizmoButtons 0 1 0 0 0\n");
    ASSERT_NE(buttons, std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call ClearProperties\n", buttons), std::string::npos) << peerText;
}

// The peer raises the host's request flags one frame after another and
// reads back what the engine made of them; then it loads the fire into the
// particle-effect editor and saves a copy, which loads again whole.
TEST_F(ProgramRun, TheEditorPeersRequestsAndTheEffectEditorRunInToolMode) {
    fs::create_directories(game + "/FX/Editor");
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    // Two frame ends between steps: the first may close a frame that began before the flag came.
    const std::vector<std::string> steps = {
        "flag\ttranslateTool",
        "flag\tconsoleText\tprint('Editor: tools ' .. Game.Get('ManipulatorSelect') .. Game.Get('ManipulatorTranslate'))",
        "flag\tshowTree",
        "record\t0\tTorch02\tTorch\t1",
        "record\t1\tNobody\tTorch\t99",
        "flag\tselectListed",
        "flag\ttreeShown",
        "flag\tsyntaxText\tlocal a = 1 return a",
        "flag\tsyntaxText\tlocal = = 1",
        "flag\tportalsTwo",
        "flag\tconsoleText\tprint('Editor: portals ' .. Game.Get('R_UsePortals') .. ' selection mode ' .. "
        "Game.Get('SelectionMode'))",
        "flag\tsectorListRequest",
        "flag\taddSector\t0",
        "flag\tsectorListRequest",
        "flag\tremoveSector\t0",
        "flag\tsectorListRequest",
        "flag\tgoToWarning",
        "engine\t1\tLoadFXFile\tC:\\\\data\\\\FX\\\\Fire\\\\Fire.ps.xml",
        "engine\t2\tSave\tFX/Editor/FireCopy.ps.xml",
        "engine\t3\tGetBatchCount",
        "engine\t4\tLoadFXFile\tFX/Editor/FireCopy.ps.xml",
        "engine\t5\tGetBatchCount",
        "flag\tconsoleText\tprint('Editor: requests done')",
    };
    std::vector<std::string> argv = {"python3",  peerScript, "duskmire-editor", "--seconds",  "600",
                                     "--wait-socket", "600", "--send-after",   "GetTabSize"};
    for (const std::string& step : steps) {
        for (const char* line : {step.c_str(), "wait\tEndRequests", "wait\tEndRequests"}) {
            argv.push_back("--send");
            argv.push_back(line);
        }
    }
    pid_t peer = StartPeer(peerLog, argv);
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "Editor: requests done\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: tools 01\n",
        "Editor: portals 2 selection mode 1\n",
        "Editor: host loaded the effect C:\\data\\FX\\Fire\\Fire.ps.xml\n",
        "Editor: host saved the effect FX/Editor/FireCopy.ps.xml\n",
        "Editor: host loaded the effect FX/Editor/FireCopy.ps.xml\n",
        last.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    const std::string peerText = ReadLog(peerLog);
    const char* const heard[] = {
        "call ShowHelperTree 1\n",
        "call GetHelperTreeItem 0\n",
        "call AddHelperTreeItem Torch01 ",
        "call AddHelperTreeItem Torch02 ",
        "call EndHelperTree\n",
        "call RefreshTreeFilters\n",
        "call EndHelperTree\n",
        "call PrintConsole TREESHOWED\n 255 1\n",
        "call PrintConsole Syntax successfull\n 255 1\n",
        "call PrintConsole Syntax error\n 255 1\n",
        "call ShowConsoleError\n",
        "call ClearSectorList\n",
        "call GetSelectedMapWarning\n",
        "ret 1 1\n",
        "ret 2 1\n",
        "call EndRequests\n",
    };
    size_t seen = peerText.find("call GetTabSize\n");
    ASSERT_NE(seen, std::string::npos) << peerText;
    for (const char* line : heard) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
    // Listed first in the host's tree as visible (state 2), Torch02 is then in the multiple selection (state 1).
    EXPECT_NE(peerText.find("call AddHelperTreeItem Torch02 Torch 1 2 0 0 0 0\n"), std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call AddHelperTreeItem Torch02 Torch 1 1 0 0 0 0\n"), std::string::npos) << peerText;
    // The copy holds what the fire holds: the same batch count from both loads.
    const size_t first = peerText.find("ret 3 ");
    const size_t second = peerText.find("ret 5 ");
    ASSERT_NE(first, std::string::npos) << peerText;
    ASSERT_NE(second, std::string::npos) << peerText;
    EXPECT_EQ(peerText.substr(first + 6, peerText.find('\n', first) - first - 6),
              peerText.substr(second + 6, peerText.find('\n', second) - second - 6));
    EXPECT_NE(peerText.substr(first + 6, 1), "0") << peerText;
    // Written at the origin, the copy has the fire's batches, emitters and renderers.
    const std::string fire = ReadLog(game + "/FX/Fire/Fire.ps.xml");
    const std::string copy = ReadLog(game + "/FX/Editor/FireCopy.ps.xml");
    ASSERT_FALSE(copy.empty());
    auto count = [](const std::string& text, const std::string& tag) {
        size_t n = 0;
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
            ++n;
        return n;
    };
    for (const char* tag : {"<ParticleBatch", "<ParticleEmitter", "<ParticleRender"})
        EXPECT_EQ(count(copy, tag), count(fire, tag)) << tag << copy;
}

TEST_F(ProgramRun, SampleDataStartsRunsItsFramesAndEndsWithZero) {
    RunResult r = RunProgram(game, 5);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The preload machine ran before the first level; the level's scripts
    // ran inside its load.
    size_t preload = At(r, "Preload.main: shared resources ready");
    // The preload built and saved the walker's action class; the level built it again and loaded its events.
    size_t saved = At(r, "Preload: action class Walker saved (Relax, Walk, Run)");
    size_t walker = At(r, "Action class Walker: Relax (0 events), Walk (3 events), Run (1 events), Fall (0 events); default Relax");
    ASSERT_NE(saved, std::string::npos) << r.log;
    ASSERT_NE(walker, std::string::npos) << r.log;
    EXPECT_LT(saved, preload);
    // The witch's and her children's flying classes with the frame events a fight level answers.
    for (const char* flyer : {"Preload: action class Witch saved (14 actions, 4 events)",
                              "Preload: action class WitchChild saved (25 actions, 4 events)"}) {
        const size_t at = At(r, flyer);
        ASSERT_NE(at, std::string::npos) << flyer << "\n" << r.log;
        EXPECT_LT(at, preload);
    }
    size_t loading = At(r, "Loading level at 'Levels/Menu'...\n");
    size_t init = At(r, "init.main: Duskmire: Oath of Cinders level scripts started\n");
    size_t loaded = At(r, "Level loaded in ");
    size_t world = At(r, "CollisionGrid Size:(7,1,3)");
    size_t end = At(r, "run limit reached after 5 frames");
    ASSERT_NE(preload, std::string::npos) << r.log;
    ASSERT_NE(world, std::string::npos) << r.log;
    EXPECT_LT(loading, world);
    EXPECT_LT(world, init);
    ASSERT_NE(init, std::string::npos) << r.log;
    ASSERT_NE(loaded, std::string::npos) << r.log;
    ASSERT_NE(end, std::string::npos) << r.log;
    EXPECT_LT(preload, loading);
    EXPECT_LT(loading, init);
    EXPECT_LT(init, loaded);
    EXPECT_LT(loaded, end);
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
    // The HUD makes its four layers at the level start.
    EXPECT_LT(loading, At(r, "INFO: InitScorerSystem: four HUD layers\n"));
    EXPECT_EQ(r.log.find("minimal: InitScorerSystem"), std::string::npos) << r.log;
    // Loose mode: the scripts were compiled beside their sources; the
    // shutdown saved the configuration into the user's folder.
    EXPECT_TRUE(fs::exists(game + "/Scripts/init.lc"));
    EXPECT_TRUE(fs::exists(home.Root() + "/config/Quellworks/DuskmireVyr/Duskmire.localcfg"));
}

// The particle runtime starts with the engine (its pool report), makes its
// buffers with the device objects, and the first game frame makes its six
// calls in order, the worker "PS_Thread" running both jobs between them.
TEST_F(ProgramRun, ParticleRuntimeReportsItsPoolsAndTheGameFrameDrivesIt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"PS: ParticleSystem_DrawStats\n"});
    size_t report = At(r, "PS: LOG_PoolInfo\n");
    ASSERT_NE(report, std::string::npos) << r.log;
    size_t at = report;
    for (const char* pool : {" (VoidPtr) [InPool:", " (CParticleStatic) [", " (CParticleDynamic) [",
                             "  (CParticleDynamic_StickyInfo) [", "  (CParticleDynamic_ModelInfo) [", "  (CParticleDynamic_TrailInfo) [",
                             "  (CParticleDynamic_PhysicsInfo) [", " (CParticleLeaf) [", " (CParticlePointList) [",
                             " (CParticlePointList_Point) [", "  (CParticleGlass) ["}) {
        const size_t next = r.log.find(pool, at);
        ASSERT_NE(next, std::string::npos) << pool;
        at = next;
    }
    EXPECT_NE(At(r, "  (CParticleDynamic_ModelInfo) [InPool:0 Extra:0] [Pool:0 Obj:"), std::string::npos);
    size_t init = At(r, "ParticleRender_Init\n");
    ASSERT_NE(init, std::string::npos) << r.log;
    EXPECT_LT(report, init);
    EXPECT_LT(init, At(r, " VB/IB Init (VertexBuffer: 2 of 1024 Kb) (IndexBuffer: 2 of 256 Kb)\n"));
    EXPECT_NE(At(r, " CommandBuffer: (Count: 2048) (Size: "), std::string::npos);
    // The particle shaders are made with the device objects, every variant compiled.
    const size_t shaders = At(r, "ParticleShader_Init\n");
    ASSERT_NE(shaders, std::string::npos) << r.log;
    EXPECT_LT(init, shaders);
    EXPECT_EQ(At(r, "did not compile; it draws without constants"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "PS_Thread could not start"), std::string::npos) << r.log;
    at = init;
    for (const char* call :
         {"PS: ParticleSystem_BeginFrame\n", "PS: update job on PS_Thread\n", "PS: ParticleSystem_SyncUpdate\n",
          "PS: draw-list job on PS_Thread\n", "PS: ParticleSystem_WaitWorker\n", "PS: ParticleSystem_RenderPass 2\n",
          "PS: ParticleSystem_RenderPass 1\n", "PS: ParticleSystem_RenderPass 3\n", "PS: ParticleSystem_RenderPass 5\n",
          "PS: ParticleSystem_RenderPass 9\n", "PS: ParticleSystem_EndFrame\n", "PS: ParticleSystem_DrawStats\n"}) {
        const size_t next = r.log.find(call, at);
        ASSERT_NE(next, std::string::npos) << call << r.log;
        at = next;
    }
}

// The sample level's object props: a slot handler turns one, a lift ends its
// scripted move, a lever is highlighted and released, an hourglass runs at
// half speed.
TEST_F(ProgramRun, SampleLevelObjectsRunTheirSlotsMovesAndClocks) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Hourglass: its clock reads ", "Windmill: slot 50, turned to 180.0 degrees\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Lever: selected, selection 1\n", "Windmill: slot 1, turned to 3.6 degrees\n",
        "Lever: released, selection 0\n", "Lift: Lift arrived at height 120\n",
        "Hourglass: its clock reads ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "Windmill: slot 50, turned to 180.0 degrees\n"), std::string::npos) << r.log;
    // Read four seconds into the level (a frame later on a busy machine) at half speed.
    const double clock = std::atof(r.log.c_str() + last + std::strlen("Hourglass: its clock reads "));
    EXPECT_GE(clock, 2.0) << r.log;
    EXPECT_LT(clock, 2.2) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's living entities: the burning barrel, the player's line
// and sphere queries, a hurt guard, and both guards down.
TEST_F(ProgramRun, SampleLevelLivingEntitiesTakeDamageAndDie) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Guards: all of Guards are down, 2 members\n", "Barrel: the fire is out, life 9"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Barrel: catches fire for 1.0 s\n",
        "Kestrel: TestLine hits Guard at x 110\n",
        "Kestrel: SphereCall finds Guard\n",
        "Kestrel: SphereCall called 1\n",
        "Guards: Guard hurt by 30, life 70\n",
        "Guards: Guard died\n",
        "Guards: all of Guards are down, 2 members\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "Barrel: the fire is out, life 9"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's squad areas and helper points: the chain of links, a patrol
// point filed in the aisle, the start dummy's area through the Game library,
// and the area manager's main area moved to the aisle by script.
TEST_F(ProgramRun, CryptAreasLinkTheirHallsAndTheManagerMovesTheMainArea) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Areas: main area Aisle\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Areas: Nave links Aisle\n",
        "Helpers: P1 in Aisle\n",
        "Areas: DM_Start lies in Nave\n",
        "Areas: main area Aisle\n",
        "Player: Kestrel ready",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Areas: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's script asks for the particle pools' report a second time and
// prints what the view and the particle editor see.
TEST_F(ProgramRun, CryptScriptReportsThePoolsAndAsksTheParticleQueries) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Particles: the editor lists "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = At(r, "PS: LOG_PoolInfo\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("PS: LOG_PoolInfo\n", first + 1), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Particles: altar "), std::string::npos) << r.log;
    EXPECT_NE(At(r, ", start to altar "), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Particles: the crypt's dummies are missing"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's map options turn ambient occlusion on: its first load, with no
// map cache, builds the map with occlusion baked on the line-check workers.
TEST_F(ProgramRun, CryptMapIsBuiltWithBakedOcclusion) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"time (ao): ", "World meshes: "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t options = At(r, "FILE LOAD: Levels/Crypt/Map/BuildMap.ini");
    ASSERT_NE(options, std::string::npos) << r.log;
    const size_t sampled = r.log.find("ambient occlusion: ", options);
    const size_t ao = r.log.find("time (ao): ", options);
    ASSERT_NE(sampled, std::string::npos) << r.log;
    ASSERT_NE(ao, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" corners sampled with 1000 rays each\n", sampled), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("World meshes: ", ao), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("no map collision, every corner is open"), std::string::npos) << r.log;
}

// The crypt's lesser lycanthrope: Kestrel gets his AI record and fairies,
// the lycanthrope is made by the AI factory and patrols with its attacks held;
// it sees Kestrel, is let go, is admitted by the team manager, chases him
// and attacks through its own do-action; the script's three blows, each
// announced as a pre-hit, make it dodge and kill it.
TEST_F(ProgramRun, CryptLycanthropeSeesKestrelAttacksAndDies) {
    // The defender's choice is written to the AI trace channel, silent by default.
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    RunResult r = RunLycanFight({"Enemy: Lycan dies\n"});
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "init: second level Levels/Crypt running\n",
        "Player: 3 fairies in the pocket\n",
        "Enemy: Lycan patrols\n",
        "AIEnemy: ObtainEnemyLevelFor Lycan\n",
        "Enemy: Lycan sees Kestrel at ",
        "attacking 1\n",
        "Enemy: Lycan attacks with ",
        "Enemy: Lycan hit by Kestrel, life 60\n",
        "Enemy: Lycan hit by Kestrel, life 20\n",
        "Enemy: Lycan hit by Kestrel, life 0\n",
        "Enemy: Lycan dies\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // one of its close attacks or its run attack
    const size_t attack = r.log.find("Enemy: Lycan attacks with ");
    ASSERT_NE(attack, std::string::npos);
    char action[32] = {};
    ASSERT_EQ(std::sscanf(r.log.c_str() + attack, "Enemy: Lycan attacks with %31s", action), 1);
    static const std::set<std::string> attacks = {"Attack", "Attack0", "Attack1", "RunAttack"};
    EXPECT_EQ(attacks.count(action), 1u) << action;
    // Kestrel's blows come through the "PreHit" native to its defence, which
    // chooses to dodge, and the dodge plays.
    const size_t dies = r.log.find("Enemy: Lycan dies\n");
    EXPECT_LT(r.log.find("Trying to dodge", attack), dies) << r.log;
    const size_t dodge = r.log.find("Enemy: Lycan dodges with ", attack);
    ASSERT_LT(dodge, dies) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + dodge, "Enemy: Lycan dodges with %31s", action), 1);
    static const std::set<std::string> dodges = {"DodgeRight", "DodgeLeft", "DodgeBack"};
    EXPECT_EQ(dodges.count(action), 1u) << action;
    // Its dodges carry the no-taunt track: the AI may taunt while it attacks,
    // never while it dodges.
    EXPECT_NE(r.log.find("Enemy: Lycan may taunt while attacking: true\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Enemy: Lycan may taunt while dodging: false\n", dodge), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Enemy: Lycan may taunt while dodging: true"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Enemy: Lycan not placed"), std::string::npos) << r.log;
    // Its AI's running state is what its own target search asks: the chase
    // and act hands it Kestrel (the crypt's AI-check script logs it).
    const size_t aims = r.log.find("AI: Lycan aims at Kestrel\n");
    EXPECT_LT(aims, dies) << r.log;
    EXPECT_EQ(r.log.find("AI: Lycan aims at "), aims) << "no other target first";
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A relic for the player alone and only during a take action: Kestrel, the
// character the player controls, leaves it while he relaxes and takes it
// once his running action allows taking.
TEST_F(ProgramRun, CryptRelicIsTakenOnlyDuringATakeAction) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('InitLuaLine', 'RelicTake = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Relic: Kestrel takes"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t lies = At(r, "Relic: lies at Kestrel's feet while he plays ");
    const size_t still = r.log.find("Relic: still lying there after ", lies);
    const size_t taken = r.log.find("Relic: Kestrel takes Relic during Punch\n", still);
    ASSERT_NE(lies, std::string::npos) << r.log;
    ASSERT_NE(still, std::string::npos) << r.log;
    EXPECT_NE(taken, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Relic: Kestrel takes"), taken) << "nothing taken before the reach";
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's AI check: the map validator's printout and its report at load
// go to the log, then the enemy name list, the body test and the exclusion
// lookup of the script's check.
TEST_F(ProgramRun, CryptAICheckLogsTheValidatorAndEnemyQueries) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"AI: RightWarg excluded ", "There are errors on AI graph!"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "init: second level Levels/Crypt running\n",
        ": Lycan: enemy checked near the graph\n",
        "AI: 1 enemies of LycanthropeLesser: Lycan\n",
        "AI: Lycan body collides 0\n",
        "AI: RightWarg excluded true\n",
        "MessageBox [Message]: There are errors on AI graph! Please check them... -> OK\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A villager with the villager's AI is made beside Kestrel and keeps near
// him; once the lycanthrope's attacks are let go the villager's own target
// and attack choice take it into the fight, and it attacks before the
// lycanthrope dies. Then one of Kestrel's fairies goes out: with no enemy
// left it wanders, flies home and is back in the pocket.
TEST_F(ProgramRun, CryptVillagerFollowsKestrelAndTheFairyFliesHome) {
    RunResult r = RunLycanFight({"Fairy: LilFairy0 back in the pocket\n", " units from Kestrel\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Friend: Villager made\n",
        "Enemy: Lycan sees Kestrel at ",
        "Enemy: Lycan attacks with ",
        "Friend: Villager attacks with ",
        "Enemy: Lycan dies\n",
        "Fairy: LilFairy0 in normal mode\n",
        "Fairy: out, 2 in the pocket\n",
        "Fairy: LilFairy0 back in the pocket\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(r.log.find("Fairy: LilFairy0 goes home\n"), std::string::npos) << r.log;
    // one of its three attacks
    const size_t attack = r.log.find("Friend: Villager attacks with ");
    char action[32] = {};
    ASSERT_EQ(std::sscanf(r.log.c_str() + attack, "Friend: Villager attacks with %31s", action), 1);
    static const std::set<std::string> attacks = {"Attack", "Attack0", "Attack1"};
    EXPECT_EQ(attacks.count(action), 1u) << action;
    const size_t report = r.log.find(" units from Kestrel\n");
    ASSERT_NE(report, std::string::npos) << r.log;
    const size_t seen = r.log.rfind("Friend: Villager ", report);
    ASSERT_NE(seen, std::string::npos) << r.log;
    double distance = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + seen, "Friend: Villager %31[^,], %lf units from Kestrel", action, &distance), 2);
    EXPECT_GT(distance, 0.0);
    EXPECT_EQ(r.log.find("Friend: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's ally: made once the lycanthrope is dead, Tarrin follows Kestrel,
// walks to the "tarrin_point" the script sends him to, plays its "Search"
// there, and comes back to Kestrel when the script lets him go (as the search
// begins), before Kestrel leaves for the chapel's wall line.
TEST_F(ProgramRun, CryptAllyTarrinFollowsKestrelAndSearchesAtTheStatue) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "lycanthrope cycle runs in the normal build only";
#endif
    RunResult r = RunLycanFight({"Ally: Tarrin follows Kestrel again\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Enemy: Lycan dies\n",
        "Ally: Tarrin made\n",
        "Ally: Tarrin goes to the statue\n",
        "Ally: Tarrin Search, ",
        "Ally: Tarrin searches at the statue\n",
        "Ally: Tarrin leaves the statue\n",
        "Ally: Tarrin follows Kestrel again\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    const size_t seen = r.log.find("Ally: Tarrin ", r.log.find("Ally: Tarrin made\n") + 1);
    ASSERT_NE(seen, std::string::npos) << r.log;
    char action[32] = {};
    double distance = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + seen, "Ally: Tarrin %31[^,], %lf units from Kestrel", action, &distance), 2)
        << r.log;
    EXPECT_GT(distance, 0.0);
    EXPECT_EQ(r.log.find("Ally: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's guard: made with its behaviour, AI and team, it walks to its
// first patrol point, sees Kestrel there and chases him, and the chase loses
// its path when Kestrel stands where the floor graph does not reach. The AI
// trace channel is silent by default, so this run switches it on.
TEST_F(ProgramRun, CryptGuardPatrolsSeesKestrelChasesAndLosesThePath) {
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"(CryptGuard) STATE: LOST PATH"});
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Teams: ENEMIES 1 team(s)\n",
        "(CryptGuard) STATE: GO TO ORIENT CHAR STATE - ACTIVATED\n",
        "Guard: CryptGuard at P1",
        "Guard: CryptGuard sees Kestrel",
        "(CryptGuard) STATE: CHASE CHAR STATE - ACTIVATED\n",
        "(CryptGuard) STATE: LOST PATH",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Guard: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's perching crow: Kestrel stands within its scare distance, so it
// takes off, flies out for its flight time, comes back along its crumbs and
// lands where it took off.
TEST_F(ProgramRun, CryptCrowTakesOffFromKestrelAndLandsBackAtHome) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Creature: Crow FlyEnd"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Creatures: Crow, Rat and Sparrow placed\n",
        "Creature: Crow FlyInit at (",
        "Creature: Crow FlyEnd at (",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // It lands within reach of where it took off.
    float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + r.log.find("Creature: Crow FlyInit at ("),
                          "Creature: Crow FlyInit at (%f, %f, %f)", &x0, &y0, &z0),
              3);
    ASSERT_EQ(std::sscanf(r.log.c_str() + last, "Creature: Crow FlyEnd at (%f, %f, %f)", &x1, &y1, &z1), 3);
    EXPECT_LT(std::hypot(x1 - x0, z1 - z0), 300.0f) << r.log;
    EXPECT_EQ(r.log.find("Creatures: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's rat runs to floor points it can reach. Without the
// lycanthrope it has its AI from the start (with it, it wakes once the
// lycanthrope is down, off its road).
TEST_F(ProgramRun, CryptRatRunsToFloorPointsItCanReach) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Creature: Rat ran "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Creatures: Crow, Rat and Sparrow placed\n",
        "Creature: Rat Run\n",
        "Creature: Rat ran ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    float ran = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + last, "Creature: Rat ran %f units", &ran), 1);
    EXPECT_GT(ran, 200.0f) << r.log;
    EXPECT_EQ(r.log.find("Enemy: Lycan patrols"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's projectiles: a guard's bolt strikes the player and
// explodes, and a steered seeker reaches the player.
TEST_F(ProgramRun, SampleLevelBoltStrikesThePlayerAndTheSeekerArrives) {
    RunResult r =
        RunProgram(game, 0, kMaxRunSeconds, "", {"Projectiles: bolt exploded at x ", "Projectiles: seeker within "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Projectiles: bolt hit Kestrel (NONE) at x 40\n",
        "Projectiles: bolt exploded at x 40\n",
        "Projectiles: seeker within ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level builds its scene from script; three seconds of world time
// pass its scheduled calls.
TEST_F(ProgramRun, SampleLevelBuildsItsSceneAndRunsItsScheduledCalls) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Crate: OnDestroy, the crate is gone\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Scene: created Guard in list Guards\n",
        "Scene: created Guard0 in list Guards\n",
        "Scene: 2 guards, first Guard0\n",
        "Guards: list Guards generated patrol x2\n",
        "Guards: Guard0 off duty\n",
        "Ledge: halfway along the second line at (300, 200, 200), yaw 0, pitch 0\n",
        "Census at ",
        // half a second in, later on a busy machine; the chest's two waiting
        // pieces are inactive and not counted; the strider's ragdoll adds its
        // container and three bodies; the follow camera PlayerCam and the gate's fixed camera count too,
        // and so do the fly-by path, the duel's free camera and its trigger, and the
        // camera scene's rig and its SceneCamera
        " s: 36 entities\n",
        "Rubble: thrown 3 pieces from the tower\n",
        "Crate: deleting after two seconds\n",
        "Crate: OnDestroy, the crate is gone\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's machinery: Kestrel is carried through the gate trigger,
// a guard's shock wave passes him, he takes the gem, which comes back, and the
// carrier takes the bench along its curve and removes itself.
TEST_F(ProgramRun, SampleLevelMachineryReportsItsEvents) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Gem: back after its respawn time, rTime 0\n", "Gate: OnExit Gate slot 0 (north road)\n",
                              "Quake: OnHit Kestrel at radius ", "Carrier: path done, bench at (-300, 0, 600)\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The quake comes at one second, Kestrel's walk to the gate after the menu's camera scene.
    const char* const inOrder[] = {
        "Quake: a shock wave from Guard\n",
        "Kestrel: walks to the gate\n",
        "Gate: OnEnter Gate slot 0 (north road)\n",
        "Kestrel: walks on past the gem\n",
        "Gem: OnTake Gem by Kestrel\n",
        "Gem: back after its respawn time, rTime 0\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // Leaving the gate and reaching the gem can fall into one long frame, in either order.
    EXPECT_NE(r.log.find("Gate: OnExit Gate slot 0 (north road)\n", r.log.find("Kestrel: walks on past the gem")),
              std::string::npos)
        << r.log;
    EXPECT_NE(At(r, "Quake: OnHit Kestrel at radius "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Carrier: path done, bench at (-300, 0, 600)\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Gem: OnTake Gem by Kestrel\n", r.log.find("Gem: OnTake") + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The gate's fixed camera: placed with its path text at level start, read
// back as written, and looked through by the player's camera once Kestrel is
// inside the gate (the trigger hands it over, the follow camera frames him).
TEST_F(ProgramRun, GateCamTakesOverThePlayersViewInsideTheGate) {
    // The menu's camera scene would own view 0 while Kestrel walks into the gate.
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Camera: PlayerCam looks through GateCam at ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t placed = At(r, "Camera: GateCam path 3 points\n"
                                "0.00,0.00,0.00!-5.00,0.00,0.00|300.00,250.00,600.00\n"
                                "0.30,0.30,0.50!-5.00,-10.00,0.00|350.00,300.00,1000.00\n"
                                "0.00,0.00,0.00!-5.00,0.00,0.00|300.00,250.00,1400.00\n");
    ASSERT_NE(placed, std::string::npos) << r.log;
    const size_t enter = r.log.find("Gate: OnEnter Gate slot 0 (north road)\n", placed);
    ASSERT_NE(enter, std::string::npos) << r.log;
    // Kestrel at the gate: the look point is by him, near (0, 50, 1000).
    const std::string looks = "Camera: PlayerCam looks through GateCam at (";
    const size_t at = r.log.find(looks, enter);
    ASSERT_NE(at, std::string::npos) << r.log;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + looks.size(), "%f, %f, %f)", &x, &y, &z), 3) << r.log;
    EXPECT_LT(std::fabs(x), 150.0f) << r.log;
    EXPECT_NEAR(z, 1000.0f, 200.0f) << r.log;
    // The player's camera took GateCam in a blend, not a cut.
    EXPECT_EQ(r.log.find("Camera: cut\n", enter), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The menu's camera scene: its frame events listed at level start, the cut
// to the rig's second camera, and view 0 handed back to the player's camera
// when the script deletes the controller.
TEST_F(ProgramRun, MenuCameraSceneCutsAndHandsViewZeroBack) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Scene: ended, view 0 shows PlayerCam\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "Scene: 51 frames, events at 10, 25, 30\nScene: frame 25 C\n");
    ASSERT_NE(start, std::string::npos) << r.log;
    const size_t cut = r.log.find("Scene: camera Camera02\n", start);
    ASSERT_NE(cut, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Scene: ended, view 0 shows PlayerCam\n", cut), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Scene: camera Camera02\n", cut + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The menu level's travel book: it fades in, opens (the open animation's end
// is the first page-turn end), turns forward and back, closes and fades out,
// each step told by the level's script in order.
TEST_F(ProgramRun, MenuBookFadesInOpensTurnsClosesAndFadesOut) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: faded out\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t at = 0;
    for (const char* line :
         {"Menu: start, book fades in\n", "Menu: faded in, opening\n", "Menu: open, turning forward\n",
          "Menu: page turn begins\n", "Menu: turned forward, turning back\n", "Menu: page turn begins\n",
          "Menu: turned back, closing\n", "Menu: closing\n", "Menu: closed, fading out\n",
          "Menu: fade-out begins\n", "Menu: faded out\n"}) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        ++at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Menu: CreateLight"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, MenuBookPageShowsTheBookScene) {
    // The page's picture is drawn from the book's own world.
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('ShowAldricOnBook', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: faded out\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t turned = r.log.find("Menu: turned forward, turning back\n");
    ASSERT_NE(turned, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: book scene shown\n", turned), std::string::npos) << r.log;
    const size_t world = r.log.find("BookScene: world 'Levels/MenuBookScene/map/map3d.m3d' loaded, player posed, "
                                    "bramble placed, 12 rig lights active\n",
                                    turned);
    EXPECT_NE(world, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23 "
                         "with 12 lights\n",
                         turned),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("BookScene: the picture composited through its mask\n", turned), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR : BookScene"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A device reset while the page is held: the item drops and remakes the
// book's models, lights and world and the level's world set aside, and the
// book's picture is drawn again; the level's light textures come back.
TEST_F(ProgramRun, MenuBookPageKeepsBothWorldsThroughADeviceReset) {
    ::setenv("DUSKMIRE_CONSOLE",
             "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end "
             "BookReset = {} MenuBookPageHeld = function() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookreset', 'BookReset.Now') end "
             "function BookReset.Now() Game.Reset3D() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookshown', 'BookReset.Shown') end "
             "function BookReset.Shown() print('Menu: book page shown after the reset') end",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: book page shown after the reset\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t reset = At(r, "ResetEngine3D_All\n");
    ASSERT_NE(reset, std::string::npos) << r.log;
    const size_t again = r.log.find("BookScene: device objects made again for the book's world and the level's\n", reset);
    ASSERT_NE(again, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23", again),
              std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "reset refused"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : BookScene"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The level's environment and sector presets: listed at level start, and
// once the player's camera looks through GateCam, the sky multiplier moves
// from "default"'s 1 to GateCam's 0.4 in the two-second blend and stays.
TEST_F(ProgramRun, EnvironmentBlendsToTheGateCamerasPresetInsideTheGate) {
    // The menu's camera scene, the duel's free camera and the forced chest
    // view would take the player's view from GateCam during the blend, and
    // the book's page scene forces its own preset.
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true init.noMovingCameras = true MenuBookHold = 'closed'", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Environment: SkyMult 0.40\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t env = At(r, "Environment: presets default, GateCam\n");
    ASSERT_NE(env, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sectors: Gate shows Sector1 true, Sector4 false\nSectors: presets default, Gate\n", env),
              std::string::npos)
        << r.log;
    const size_t looks = r.log.find("Camera: PlayerCam looks through GateCam at (", env);
    ASSERT_NE(looks, std::string::npos) << r.log;
    // GateCam's sector preset is the one the scene graph holds.
    EXPECT_NE(r.log.find("Sectors: hidden layers Sector4/_MapLayer0_\n", looks), std::string::npos) << r.log;
    std::vector<float> values;
    const std::string tag = "Environment: SkyMult ";
    for (size_t at = r.log.find(tag, looks); at != std::string::npos; at = r.log.find(tag, at + 1))
        values.push_back(std::strtof(r.log.c_str() + at + tag.size(), nullptr));
    ASSERT_GE(values.size(), 4u) << r.log;
    EXPECT_FLOAT_EQ(values.front(), 1.0f) << r.log;
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i], values[i - 1]) << r.log;
    EXPECT_GT(values[1], 0.4f) << "a blend, not a switch" << r.log;
    EXPECT_NEAR(values.back(), 0.4f, 1e-3f) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The first level's moving cameras: the fly-by built as a direct flight
// ends, the free camera on the road keeps the guard in view at its limits,
// and the player's view is forced onto the chest and released.
TEST_F(ProgramRun, FirstLevelFliesByFreeCamKeepsTheGuardAndForcesTheChestView) {
    // The menu's camera scene would own view 0 while Kestrel walks into the duel.
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Camera: FlyBy ended\n", "Camera: released\n", "Camera: DuelCam keeps "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "Camera: FlyBy 3 waypoints\n");
    ASSERT_NE(built, std::string::npos) << r.log;
    EXPECT_LT(built, At(r, "Camera: FlyBy ended\n")) << r.log;
    const size_t forced = At(r, "Camera: forced view\n");
    ASSERT_NE(forced, std::string::npos) << r.log;
    EXPECT_LT(forced, At(r, "Camera: released\n")) << r.log;
    const std::string keeps = "Camera: DuelCam keeps Guard in view, ";
    const size_t at = At(r, keeps);
    ASSERT_NE(at, std::string::npos) << r.log;
    const double d = std::atof(r.log.c_str() + at + keeps.size());
    // Between the free camera's near and far distances from Kestrel.
    EXPECT_GT(d, 450.0) << r.log;
    EXPECT_LT(d, 1050.0) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The level's physics: the scene comes after the 3D engine's level, the
// collision actor is built from the level's files, and the world steps it.
TEST_F(ProgramRun, SampleLevelMakesItsPhysicsSceneAndStepsIt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"INFO: cPhysicsScene: the world steps physics"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "INFO: CreateSurfaceTable: 22 surface types\n", "INFO: InitPhysics: physics SDK",
        "Loading level at 'Levels/Menu'...\n",          "INFO: CreatePhysicsScene: physics scene created\n",
        "INFO: LoadLevelCollision: 'Levels/Menu'",      "Level loaded in ",
        "INFO: cPhysicsScene: the world steps physics",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Fetch Pending"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "INFO: ShutdownPhysics: physics SDK stopped\n"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, BrokenLevelScriptIsReportedAndTheLevelStillRuns) {
    WriteText("Scripts/init.lua", "function init.main()\n  error('no torches left')\nend\n");
    RunResult r = RunProgram(game, 3);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "LUA ERROR: Error at function init.main() : "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "no torches left"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Level loaded in "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "run limit reached after 3 frames"), std::string::npos) << r.log;
}

// With a "Data" pack the scripts come from the packs only, and a later pack
// ("Pack" over "Data", then the "mods" folder) replaces the same name.
TEST_F(ProgramRun, PacksAreMountedInOrderAndLaterPacksWin) {
    fs::remove_all(game + "/Scripts");
    auto script = [](const char* module, const char* text) {
        return std::string("function ") + module + ".main()\n  print('" + text + "')\nend\n";
    };
    auto pack = [&](const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
        cPackWriter writer;
        for (const auto& f : files)
            writer.Add(f.first.c_str(), f.second.data(), f.second.size());
        ASSERT_TRUE(writer.Write((game + "/" + path).c_str()));
    };
    fs::create_directories(game + "/mods");
    pack("Data00.dat", {{"Scripts/Preload.lua", script("Preload", "preload from Data")},
                        {"Scripts/init.lua", script("init", "init from Data")}});
    pack("Pack00.dat", {{"Scripts/init.lua", script("init", "init from Pack")}});
    pack("mods/extra.dat", {{"Scripts/Preload.lua", script("Preload", "preload from mods")}});
    RunResult r = RunProgram(game, 2);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "preload from mods\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "init from Pack\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "from Data"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Pack not found"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Level loaded in "), std::string::npos) << r.log;
}

// The sample data packed and the loose scripts gone: the start module still
// finds each level's own script in the packs, so the menu's timeline and
// then the crypt's play as they do on loose files.
TEST_F(ProgramRun, EachLevelsOwnScriptRunsFromThePacks) {
    cPackWriter writer;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(game))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writer.Add(fs::relative(path, game).string().c_str(), bytes.data(), bytes.size());
        if (path.extension() == ".lua")
            fs::remove(path);
    }
    ASSERT_TRUE(writer.Write((game + "/Data00.dat").c_str()));
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    // the menu's own lines, then the crypt's
    const size_t ledge = At(r, "Ledge: halfway along the second line");
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(ledge, std::string::npos) << r.log;
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_LT(ledge, crypt) << r.log;
    EXPECT_NE(r.log.find("Lines: 4 segments\n", crypt), std::string::npos) << r.log;
}

// The default run as scripts/run.sh starts it (the crypt's recording copied
// into the user's data folder): the menu level, then the crypt until
// Kestrel's first-person hands have come and gone. Each scene the sample
// sets plays in turn, the HUD holds play's items only, and the log holds no
// error or warning line but those allowed below, each for its reason.
TEST_F(ProgramRun, TheDefaultRunPlaysItsScenesAndLogsNoErrorOrWarningOfItsOwn) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Hands: off\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Hands: off\n"), std::string::npos) << r.log;
    // the menu's camera scene, then the gate's camera and sky
    const size_t scene = At(r, "Scene: ended, view 0 shows PlayerCam\n");
    ASSERT_NE(scene, std::string::npos) << r.log;
    const size_t gate = r.log.find("Camera: PlayerCam looks through GateCam at (", scene);
    ASSERT_NE(gate, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Environment: SkyMult 0.40\n", gate), std::string::npos) << r.log;
    // the crypt's walk: the shots, the blow, the whip, the rune and the hands
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    size_t last = crypt;
    for (const char* line : {"Shot: Kestrel hits Statue at (", "Shot: Kestrel hits Statue at (",
                             "Melee: Kestrel strikes Statue\n", "Whip: Kestrel hits Statue at (",
                             "Rune 12 struck by Kestrel\n", "Hands: on\n", "Hands: off\n"}) {
        const size_t at = r.log.find(line, last + 1);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "Shot: Kestrel misses"), std::string::npos) << r.log;
    // play's HUD, not the showcase
    EXPECT_NE(r.log.find("HUD: play's items ready\n", crypt), std::string::npos) << r.log;
    for (const char* showcase :
         {"Showcase: on", "HUD: layer 0 built", "HUD: mission badge", "HUD: menu over", "HUD: focus meter on"})
        EXPECT_EQ(At(r, showcase), std::string::npos) << showcase << r.log;
    const struct {
        const char* text;
        const char* reason;
    } allowed[] = {
        {"Duskmire.localcfg' not found!", "a first run's user folder holds no local settings yet"},
        {"'Duskmire.cfg' not found in Steam!", "this machine has no Steam cloud store"},
        {"WARN: Material with alpha blending and normal map [",
         "the model loader flags every shaded material but the self-lit one as normal-mapped, so the see-through "
         "shaders the crypt shows (its pool, pane, mist and cobweb) log it whatever their data holds"},
        {"WARN: Model still uses a released scene, detached: Candle.m3d",
         "the book scene's candle outlives the book world it was drawn in"},
    };
    std::istringstream lines(r.log);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        const std::string text = first == std::string::npos ? "" : line.substr(first);
        std::string upper = text.substr(0, 9);
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        const bool flagged = upper.rfind("ERROR", 0) == 0 || upper.rfind("WARN", 0) == 0 ||
                             upper.rfind("LUA ERROR", 0) == 0 || text.rfind("MessageBox", 0) == 0;
        if (!flagged)
            continue;
        bool known = false;
        for (const auto& a : allowed)
            known = known || text.find(a.text) != std::string::npos;
        EXPECT_TRUE(known) << text;
    }
    // what this machine lacks is told once, as information
    const size_t sound = At(r, "INFO: sound: no OpenAL device could be opened\n");
    if (sound != std::string::npos) {
        EXPECT_EQ(r.log.find("INFO: sound: no OpenAL device could be opened\n", sound + 1), std::string::npos);
    }
}

// What the player changes and saves in one run is in effect in the next:
// a setting changed by a script, a hand-edited local configuration and the
// hard-saved progress all survive, and the files stay loadable.
TEST_F(ProgramRun, SettingsAndSavesCarryOverBetweenRuns) {
    const std::string report = "  print('anisotropy ' .. tostring(Game.Get('R_Anisotropy')) .. ', shadow size ' ..\n"
                               "        tostring(Game.Get('R_ShadowMapsSize')))\n";
    WriteText("Scripts/init.lua", "function init.main()\n" + report +
                                      "  Game.Set('R_Anisotropy', 7)\n"
                                      "  Game.CreateSaveVar('Gold', '250')\n"
                                      "  print('soft ' .. tostring(Game.SoftSaveAutoSave()))\n"
                                      "  print('hard ' .. tostring(Game.HardSaveGame()))\n"
                                      "end\n");
    RunResult first = RunProgram(game, 2);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_NE(At(first, "soft true\n"), std::string::npos) << first.log;
    EXPECT_NE(At(first, "hard 0\n"), std::string::npos) << first.log;

    // The player edits the local configuration by hand, in plain text.
    const std::string local = home.Root() + "/config/Quellworks/DuskmireVyr/Duskmire.localcfg";
    std::ofstream(local, std::ios::trunc) << "## Begin\nR_ShadowMapsSize = 1234\n## End\n";
    // The shadow map snaps the size in place to one of its four sides (1234: 783).
    const std::string load =
        "  print('load ' .. tostring(Game.HardLoadGame()) .. ' ' .. tostring(Game.SoftLoadAutoSave()))\n"
        "  print('gold ' .. tostring(Game.GetSaveVar('Gold')))\n";
    WriteText("Scripts/init.lua", "function init.main()\n" + report + load + "end\n");
    RunResult second = RunProgram(game, 2);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(At(second, "anisotropy 7, shadow size 783\n"), std::string::npos) << second.log;
    EXPECT_NE(At(second, "load 0 true\n"), std::string::npos) << second.log;
    EXPECT_NE(At(second, "gold 250\n"), std::string::npos) << second.log;

    // What the second run saved at its shutdown loads in a third.
    RunResult third = RunProgram(game, 2);
    ASSERT_EQ(third.exitCode, 0) << third.log;
    EXPECT_NE(At(third, "anisotropy 7, shadow size 783\n"), std::string::npos) << third.log;
    EXPECT_NE(At(third, "gold 250\n"), std::string::npos) << third.log;
}

// A hard save before any soft save would write an empty block over the
// profile: it is refused, and the earlier save still loads.
TEST_F(ProgramRun, HardSaveWithoutASoftSaveKeepsTheStoredSave) {
    WriteText("Scripts/init.lua",
              "function init.main()\n  Game.CreateSaveVar('Gold', '9')\n"
              "  Game.SoftSaveAutoSave()\n  print('hard ' .. tostring(Game.HardSaveGame()))\nend\n");
    ASSERT_EQ(RunProgram(game, 2).exitCode, 0);
    WriteText("Scripts/init.lua",
              "function init.main()\n  print('blind ' .. tostring(Game.HardSaveGame()))\n"
              "  print('load ' .. tostring(Game.HardLoadGame()) .. ' ' .. tostring(Game.SoftLoadAutoSave()))\n"
              "  print('gold ' .. tostring(Game.GetSaveVar('Gold')))\nend\n");
    RunResult r = RunProgram(game, 2);
    EXPECT_NE(At(r, "blind 4\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "ERROR : hard save refused"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "load 0 true\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "gold 9\n"), std::string::npos) << r.log;
}

// Without a level script and without language texts the data is not the
// game's: the run says so and fails instead of showing nothing.
TEST_F(ProgramRun, NoGameDataIsAFailure) {
    fs::remove_all(game + "/Scripts");
    fs::remove_all(game + "/Language");
    RunResult r = RunProgram(game, 2);
    EXPECT_NE(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "ERROR : No game data was found"), std::string::npos) << r.log;
}

// Top-level data folders in another case are still the data root: the run
// stays in its folder, says which root it took and writes nothing above it.
TEST_F(ProgramRun, DataFoldersInAnotherCaseKeepTheDataRoot) {
    fs::rename(game + "/Scripts", game + "/SCRIPTS");
    fs::rename(game + "/Language", game + "/LANGUAGE");
    RunResult r = RunProgram(game, 2);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "INFO: data root '" + fs::canonical(game).string() + "'\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "init.main: "), std::string::npos) << r.log;
    EXPECT_FALSE(fs::exists(fs::path(game).parent_path() / "filelist.2Bpack"));
}

// A save interrupted in an earlier run left its temporary file behind; the
// next start removes it.
TEST_F(ProgramRun, LeftoverTemporaryFilesGoAtTheNextStart) {
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string folder = home.Root() + "/data/Quellworks/DuskmireVyr/SteamCloud";
    fs::create_directories(folder);
    const std::string leftover = folder + "/Duskmire.profile.tmp." + std::to_string(long(child)) + ".0";
    std::ofstream(leftover) << std::string(1000, 'x');
    RunResult r = RunProgram(game, 2);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_FALSE(fs::exists(leftover)) << r.log;
}

// The sample level's map collision: the first run builds it from the text
// scene (writing the compiled scene, the ".amc" cache and the cooked
// meshes); the next run loads it from the caches.
TEST_F(ProgramRun, SampleLevelBuildsItsMapCollisionThenLoadsItFromTheCache) {
    const std::string map = game + "/Levels/Menu/Map/";
    for (const char* generated : {"Map3D.SM3", "Map3D.amc", "Map3D.amc.tmp"})
        fs::remove(map + generated);
    RunResult first =
        RunProgram(game, 0, kMaxRunSeconds, "", {"CreateQuadCollision: Building AMC\n", "Map collision memory: "});
    EXPECT_EQ(first.exitCode, 0) << first.log;
    EXPECT_NE(At(first, "SaveCookedCollisionMesh: Building PXM files\n"), std::string::npos) << first.log;
    EXPECT_EQ(At(first, "Level loaded from SM3+AMC"), std::string::npos) << first.log;
    EXPECT_TRUE(fs::exists(map + "Map3D.amc")) << first.log;
    // The rooms are sectors joined by portals, the courtyard under the sky.
    EXPECT_NE(At(first, "Sectors: 5\n"), std::string::npos) << first.log;
    EXPECT_NE(At(first, "SkySectors: 1, EndSectors: 0, OutSectors: 0\n"), std::string::npos) << first.log;
    RunResult second = RunProgram(game, 0, kMaxRunSeconds, "", {"Level loaded from SM3+AMC\n"});
    EXPECT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(At(second, "Collision data loaded: "), std::string::npos) << second.log;
    EXPECT_EQ(At(second, "CreateQuadCollision: Building AMC"), std::string::npos) << second.log;
}

// The sample level's world meshes: the first run builds them and writes the
// mesh file and the build cache; the next run reads the mesh file.
TEST_F(ProgramRun, SampleLevelBuildsItsWorldMeshesThenReadsThemBack) {
    const std::string map = game + "/Levels/Menu/Map/";
    for (const char* generated : {"Map3D.msh", "BuildMap.mpc"})
        fs::remove(map + generated);
    RunResult first = RunProgram(game, 0, kMaxRunSeconds, "", {"World meshes: "});
    EXPECT_EQ(first.exitCode, 0) << first.log;
    EXPECT_NE(At(first, "groups, built\n"), std::string::npos) << first.log;
    EXPECT_TRUE(fs::exists(map + "Map3D.msh") && fs::exists(map + "BuildMap.mpc")) << first.log;
    RunResult second = RunProgram(game, 0, kMaxRunSeconds, "", {"World meshes: "});
    EXPECT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(At(second, "groups, read from the mesh file\n"), std::string::npos) << second.log;
}

// A console shortcut typed in the running game: the QuickConsole function
// starts two line-check workers, casts a batch of segments across the first
// sample level's map collision and prints the count of hits and the time.
TEST_F(ProgramRun, TheConsoleCastsALineBatchAcrossTheSampleLevel) {
    ::setenv("DUSKMIRE_CONSOLE", "/CastLines 5000, 2", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"CastLines: 5000 segments, "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t at = At(r, "CastLines: 5000 segments, ");
    ASSERT_NE(at, std::string::npos) << r.log;
    int hits = -1;
    double seconds = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at, "CastLines: 5000 segments, %d hits, %lf s", &hits, &seconds), 2) << r.log;
    EXPECT_GE(hits, 0);
    EXPECT_GE(seconds, 0.0);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The navigation graphs' settings are in the game at their defaults, for the
// console and scripts.
TEST_F(ProgramRun, TheNavigationGraphSettingsStartAtTheirDefaults) {
    ::setenv("DUSKMIRE_CONSOLE",
             "print('NavGraph settings: ' .. Game.Get('AltPerpFloorAI') .. ' ' .. Game.Get('ShowNumGraph3DAI') .. "
             "' ' .. Game.Get('CreatingAllGraphs') .. ' ' .. Game.Des('ShowNodesAI'))",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"NavGraph settings: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "NavGraph settings: 20000 -1 0 Show info graph."), std::string::npos) << r.log;
}

// The brightness setting typed at the console reaches the device's gamma
// ramp at the next frame's start: entry 128 of each channel at gamma 2.
TEST_F(ProgramRun, TheConsolesGammaReachesTheDevicesRamp) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('VideoGammaRGB', 2)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Gamma ramp: gamma 2.00"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Gamma ramp: gamma 2.00, scale 1.00, middle entries 46517 46517 46517\n"), std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "Gamma ramp: gamma 1.00"), std::string::npos) << r.log; // nothing set before
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// With the sphere cache's display on, the crypt's scripted sphere query
// through the map collision leaves its debug points, which the game frame
// draws after the scene.
TEST_F(ProgramRun, TheScriptedSphereQueryLeavesDebugPointsTheFrameDraws) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('c_sboxshow', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Debug points: the frame draws "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t sphere = At(r, "Walls: map sphere stops at z ");
    ASSERT_NE(sphere, std::string::npos) << r.log;
    const size_t drawn = At(r, "Debug points: the frame draws ");
    ASSERT_NE(drawn, std::string::npos) << r.log;
    EXPECT_LT(sphere, drawn) << r.log;
    int count = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + drawn, "Debug points: the frame draws %d", &count), 1) << r.log;
    EXPECT_GE(count, 1);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The model tools from the console on the sample level: the listing of the
// loaded scenes and models, and an info window, which a headless run writes
// to the log.
TEST_F(ProgramRun, TheConsoleListsModelsAndShowsModelInfo) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.ListModels() Game.ModelInfo(\"*\", 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Dialog 153 [Escena: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t list = At(r, "\nEscenas:");
    ASSERT_NE(list, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" escenas (", list), std::string::npos) << r.log;
    const size_t info = At(r, "Dialog 153 [Escena: \"");
    ASSERT_NE(info, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("  -- Scene Info --\n", info), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" Nodes:\n", info), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The game's scripts reach the AI team list: a team made from the console
// counts in its meta-team, and a member the level does not have is refused.
TEST_F(ProgramRun, TheConsoleReachesTheAITeamList) {
    ::setenv("DUSKMIRE_CONSOLE",
             "print(('AITeamList: %d %d %d'):format(AITeamList.Create('Squad', 'ENEMIES'), "
             "AITeamList.GetNumMetaTeam('ENEMIES'), AITeamList.InsertMember('Squad', 'ENEMIES', 'Nobody')))",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"AITeamList: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "AITeamList: 1 1 0"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's physics props: the box stack comes to rest, the platform
// pushes its boxes into impact sounds, and the chest breaks into its pieces.
TEST_F(ProgramRun, SamplePhysicsPropsSettlePushAndBreak) {
    RunResult r =
        RunProgram(game, 0, kMaxRunSeconds, "",
                   {"Box stack: StackBox4 sleeps at ", "Sound: play BoxHit", "Dissolve: ChestLock fades after "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Box stack: 5 boxes stacked, 3 balls dropped\n"), std::string::npos) << r.log;
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(At(r, "Box stack: StackBox" + std::to_string(i) + " sleeps at "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Platform: collision group DYNELEM\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Sound: play BoxHit"), std::string::npos) << r.log;
    const size_t crash = At(r, "Chest: breakable true, first piece ChestLock\n");
    ASSERT_NE(crash, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Dissolve: ChestBody fades after ", crash), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Dissolve: ChestLock fades after ", crash), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Node not found"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's imported props: a door read from a physics stream whose
// struck wing breaks off its joint, a surface value set from the script, and
// a twister that lifts its boxes up its column.
TEST_F(ProgramRun, SampleLevelImportsABreakableDoorAndATwisterLiftsBoxes) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Door: the wing broke off and lies ", "Twister: 3 of 3 boxes lifted\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "FILE LOAD: Models/Props/Door/Door.pxs\n",
        "Door: imported with root DoorPost_, the wing breaks at 2000\n",
        "Surfaces: 22 types, WOOD plays 2 sounds\n",
        "Twister: inserted with 3 boxes\n",
        "Door: the wing is struck\n",
        "Door: the wing broke off and lies ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "Twister: 3 of 3 boxes lifted\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A console shortcut swings a sabre through the sample level's cloth banner
// once it hangs: the state saved after the blow holds the vertices the blade
// tore off. Put to sleep, the torn banner stays where it hangs, inside the
// level's box.
TEST_F(ProgramRun, TheConsoleSabreTearsTheSampleBanner) {
    ::setenv("DUSKMIRE_CONSOLE", "/Sabre", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Sabre: the torn banner sleeps at ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t hung = At(r, "Banner: hangs at (");
    ASSERT_NE(hung, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("), tearing 4096\n", hung), std::string::npos) << r.log;
    ASSERT_NE(r.log.find("Sabre: swung through Banner0_\n", hung), std::string::npos) << r.log;
    // a state file is the particle count and 24 bytes a particle
    const auto before = fs::file_size(game + "/BannerBefore.cst");
    const auto after = fs::file_size(game + "/BannerAfter.cst");
    EXPECT_EQ(before, 4u + 9u * 13u * 24u);
    EXPECT_GT(after, before);
    EXPECT_EQ((after - 4) % 24, 0u);
    const size_t sleeps = At(r, "Sabre: the torn banner sleeps at (");
    ASSERT_NE(sleeps, std::string::npos) << r.log;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + sleeps, "Sabre: the torn banner sleeps at (%f, %f, %f)", &x, &y, &z), 3);
    EXPECT_NEAR(x, -300, 150) << r.log;
    EXPECT_NEAR(z, 700, 150) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample character plays its idle, walks and idles again, its frame events in the log.
TEST_F(ProgramRun, SampleCharacterAnimatesThroughItsActions) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Strider: Relax (was Walk)\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Strider: Relax\n",
        "Strider: Walk (was Relax)\n",
        "Event \"Strider\" (0,",
        "Strider: Relax (was Walk)\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample character is killed through its controller: its ragdoll takes
// the animation over, falls onto the level and its bodies go to sleep.
TEST_F(ProgramRun, SampleCharacterFallsAsARagdoll) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"from its body\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Entity Strider of type Walker creating ragdoll...\n",
        "Strider: falls as a ragdoll of 3 bodies\n",
        "INFO: 'Strider' hands its animation to its ragdoll of 3 bodies\n",
        "INFO: ragdoll body 'Bip01 Pelvis_' goes to sleep\n",
        "Strider: ragdoll Bip01 Pelvis_ rests at (",
        "Strider: pelvis node at (",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // the drawn pelvis lies on its fallen body, not where the animation held it
    float body[3] = {}, node[3] = {}, gap = -1.0f;
    ASSERT_EQ(std::sscanf(r.log.c_str() + r.log.find("Strider: ragdoll Bip01 Pelvis_ rests at ("),
                          "Strider: ragdoll Bip01 Pelvis_ rests at (%f, %f, %f)", &body[0], &body[1], &body[2]),
              3)
        << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + last, "Strider: pelvis node at (%f, %f, %f), %f from its body", &node[0],
                          &node[1], &node[2], &gap),
              4)
        << r.log;
    // the body's own offset from its node is a few units; the animated pelvis
    // would stand about 90 above the lying body
    EXPECT_LE(gap, 20.0f) << r.log;
    EXPECT_NEAR(node[0], body[0], 20.0f) << r.log;
    EXPECT_NEAR(node[2], body[2], 20.0f) << r.log;
    EXPECT_EQ(r.log.find("Eliminando posible ragdoll degenerado"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The world step samples the player for the enemies' statistics once Kestrel
// exists: with the catch report on, the first level prints the player's
// catchable state from the statistics manager's pass.
TEST_F(ProgramRun, TheWorldStepSamplesThePlayerForTheEnemies) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('ShowInfoCatchPlayerAI', 1)", 1);
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"ENABLE TO CATCH"});
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t level = At(r, "Loading level at 'Levels/Menu'");
    ASSERT_NE(level, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("PLAYER ENABLE TO CATCH: Time: ", level), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// In the crypt Kestrel is the player: the level's script gives him his
// action class and player slot 0 at the level's start, with the walking
// character's floor distance and movement masks.
TEST_F(ProgramRun, CryptMakesKestrelThePlayer) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Player: Kestrel ready (player 0, FloorDist 128, masks 1050/32)\n", crypt), std::string::npos)
        << r.log;
    // Its weapon types, slots and supply come from the script through the weapon controller.
    EXPECT_NE(r.log.find("Weapons: Kestrel carries Bolt and Fists (5 rounds, 10 spare)\n", crypt), std::string::npos)
        << r.log;
    // The scripted walk to the gate belongs to the first level only.
    EXPECT_EQ(r.log.find("Kestrel: walks to the gate", crypt), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The frame builds the post effects, and the crypt's script sets its fog
// and rays once Kestrel is the player.
TEST_F(ProgramRun, CryptSetsItsPostEffects) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Crypt: fog and rays set"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* name : {"RTAntialias\n", "RTSceneBlur\n", "RTFog\n"})
        EXPECT_NE(r.log.find(name), std::string::npos) << name << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Crypt: fog and rays set\n", crypt), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("does not build"), std::string::npos) << r.log;
}

// The frame builds the self-illumination and G-buffer effects with the
// G-buffer's depth target, and the crypt's materials fill the G-buffer every
// frame before the light passes draw the picture.
TEST_F(ProgramRun, CryptFillsTheGBuffer) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t self = At(r, "RTSelfIlum\n");
    ASSERT_NE(self, std::string::npos) << r.log;
    const size_t gbuffer = r.log.find("RTGBuffer\n", self);
    ASSERT_NE(gbuffer, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[RT] (R_32F) (1280x720)", gbuffer), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTGBuffer: first scene filled ("), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("does not build"), std::string::npos) << r.log;
}

// The frame builds the model-effect pass and every program of it builds on
// the game's device.
TEST_F(ProgramRun, CryptBuildsTheModelEffectPass) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "RTModelFXRender\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR : RTModelFXRender"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The frame builds the shadow map of slot 31: a square map of the snapped
// side and the cascade strip three maps high, with its programs.
TEST_F(ProgramRun, CryptBuildsTheShadowMaps) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t shadow = At(r, "RTShadowMap\n");
    ASSERT_NE(shadow, std::string::npos) << r.log;
    int side = 0, w = 0, h = 0;
    const size_t first = r.log.find("[RT] (R_32F) (", shadow);
    ASSERT_NE(first, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + first, "[RT] (R_32F) (%dx%d)", &side, &h), 2) << r.log;
    EXPECT_EQ(side, h);
    // The video preset's side, or the variable's own 587 where the preset sets none.
    int power = -1;
    const size_t preset = r.log.find("gvVideoCardPower = ");
    ASSERT_NE(preset, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + preset, "gvVideoCardPower = %d", &power), 1) << r.log;
    ASSERT_TRUE(power >= 0 && power <= 5) << power;
    const int presetSides[6] = {587, 391, 587, 587, 783, 1566};
    EXPECT_EQ(side, presetSides[power]) << "video preset " << power;
    const size_t strip = r.log.find("[RT] (R_32F) (", first + 1);
    ASSERT_NE(strip, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + strip, "[RT] (R_32F) (%dx%d)", &w, &h), 2) << r.log;
    EXPECT_EQ(w, side);
    EXPECT_EQ(h, 3 * side);
    EXPECT_EQ(r.log.find("RTShadowMap: the clear program does not build"), std::string::npos) << r.log;
}

// The crypt's lights take their settings from their scene properties: with
// shadow maps on (this machine's video preset leaves them off) the sky light
// draws its shadow into the cascade strip in the sky-light step.
TEST_F(ProgramRun, CryptSkyLightDrawsItsCascadesFromItsSceneSettings) {
    const char* sky = "Light passes: the sky light's shadow drawn into 3 cascades";
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShadowMaps', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {sky});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t settings = At(r, "World light 'Sky01': 19 settings (sky spot, shadow cast 3, volumetric 0.30)");
    ASSERT_NE(settings, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("World light 'Spot01': 4 settings (spot, shadow cast 3, volumetric 0.60)"),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find(sky, settings), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("WARNING : World light"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTShadowMap: the light's farthest split cannot be fitted"), std::string::npos) << r.log;
}

// The crypt's sky light, placed from its node when the level loads, draws
// its shafts through the volumetric light, and the moon's god rays the
// crypt's script asks for are composed over the frame.
TEST_F(ProgramRun, CryptDrawsTheSkyLightsShaftsAndTheGodRays) {
    const char* rays = "RTGodRays: first rays composed from the sun at (";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {rays});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Light passes: first sky volumetric light drawn in ", crypt), std::string::npos) << r.log;
    const size_t set = r.log.find("Crypt: fog and rays set", crypt);
    ASSERT_NE(set, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(rays, set), std::string::npos) << r.log;
}

// The menu level's book script puts a candle in the book's light slot 0; the
// menu frame draws that light over the book in the G-buffer.
TEST_F(ProgramRun, MenuFrameDrawsTheCandleOfTheBooksLightSlot) {
    const char* drawn = "Menu frame: the light of slot 0 drawn over the book";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {drawn});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "Menu: start, book fades in");
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(drawn, start), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Menu: CreateLight"), std::string::npos) << r.log;
}

// On OpenGL the open book shows in the candle's light: its two pages bright
// either side of the darker spine, the room around it lit by the god rays. (A black book
// here meant the light passes found the G-buffer's depth and stencil
// cleared, or the book's surface colour was zero.)
TEST_F(ProgramRun, MenuBookShowsLitOnOpenGL) {
    const std::string shot = home.Root() + "/menu.bmp";
    // Held open, and the menu level does not hand over to the crypt.
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'open' init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: open, held\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Menu frame: the light of slot 0 drawn over the book"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    ASSERT_GE(bits, 24);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    // The brightness (least channel) at a point given as fractions of the frame.
    auto light = [&](float fx, float fy) {
        const int x = int(fx * float(width)), y = int(fy * float(h));
        const int row = height < 0 ? y : h - 1 - y;
        const auto* p = reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
        return std::min({int(p[0]), int(p[1]), int(p[2])});
    };
    EXPECT_GT(light(0.35f, 0.5f), 100) << "left page";
    EXPECT_GT(light(0.65f, 0.5f), 100) << "right page";
    EXPECT_LT(light(0.5f, 0.5f), light(0.35f, 0.5f) - 40) << "the spine's cover between the pages";
    // The open book lets the god rays past: the room around it is lit by them.
    EXPECT_GT(light(0.05f, 0.9f), 100) << "the room around the book";
    EXPECT_NE(At(r, "Menu frame: god rays of the book's opening"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

namespace {

// A screenshot the program saved: the colour at a pixel or at a point given
// as fractions of the frame.
struct Shot {
    std::string bytes;
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    int rows = 0, stride = 0;
    bool Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() <= 54)
            return false;
        std::memcpy(&offset, &bytes[10], 4);
        std::memcpy(&width, &bytes[18], 4);
        std::memcpy(&height, &bytes[22], 4);
        std::memcpy(&bits, &bytes[28], 2);
        rows = height < 0 ? -height : height;
        stride = ((width * bits / 8) + 3) & ~3;
        return width > 0 && bits >= 24 && bytes.size() >= size_t(offset) + size_t(stride) * rows;
    }
    // Red, green and blue of pixel (x, y) from the top left.
    std::array<int, 3> Pixel(int x, int y) const {
        const int row = height < 0 ? y : rows - 1 - y;
        const auto* p = reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
        return {p[2], p[1], p[0]};
    }
    std::array<int, 3> At(float fx, float fy) const { return Pixel(int(fx * float(width)), int(fy * float(rows))); }
    // The pixel where a point of the 2D layer's 640 x 480 falls: its x runs
    // over the frame's width scaled by the 4:3 layer's aspect over the
    // frame's, its y over the whole height.
    void HudPixel(float vx, float vy, int* px, int* py) const {
        const float aspect = (640.0f / 480.0f) / (float(width) / float(rows));
        *px = int(((vx / 320.0f - 1.0f) * aspect + 1.0f) * 0.5f * float(width));
        *py = int(vy / 480.0f * float(rows));
    }
    // The mean colour of the square of pixels reaching half from (cx, cy).
    std::array<int, 3> Mean(int cx, int cy, int half) const {
        std::array<int, 3> sum{0, 0, 0};
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                const std::array<int, 3> p = Pixel(x, y);
                for (int k = 0; k < 3; ++k)
                    sum[k] += p[k];
            }
        const int n = (2 * half + 1) * (2 * half + 1);
        for (int& v : sum)
            v /= n;
        return sum;
    }
    int Least(float fx, float fy) const {
        const std::array<int, 3> c = At(fx, fy);
        return std::min({c[0], c[1], c[2]});
    }
};

// The book page's picture in a screenshot: its least and greatest channel
// over a grid inside the mask, each point grey (the picture is desaturated).
// The item's rectangle is (100, 50) to (300, 200) of 640 x 480; its mask is
// opaque within three quarters of its half-size around the middle.
void BookPicture(const Shot& s, int* least, int* most) {
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            const std::array<int, 3> p = s.At(0.3125f + 0.035f * float(i), 0.2604f + 0.035f * float(j));
            const int lo = std::min({p[0], p[1], p[2]});
            const int hi = std::max({p[0], p[1], p[2]});
            EXPECT_LE(hi - lo, 6) << "grey at " << i << ", " << j;
            *least = std::min(*least, lo);
            *most = std::max(*most, hi);
        }
}

} // namespace

// On OpenGL the book's page shows its own world: grey (the picture is
// desaturated) inside the mask's middle, not black and not one flat colour
// there. (Black meant the pre-pass cleared the G-buffer's depth and stencil,
// tested no world meshes or lights from the book's camera, or drew before the
// rig's lights had their device data.)
TEST_F(ProgramRun, MenuBookPageShowsTheBookWorldGreyOnOpenGL) {
    const std::string shot = home.Root() + "/page.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot,
                             {"Menu: book page held\n", "BookScene: the picture composited through its mask\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23"),
              std::string::npos)
        << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    int least = 255, most = 0;
    BookPicture(s, &least, &most);
    EXPECT_GT(most, 12) << "the book world lit, not black";
    EXPECT_GE(most - least, 5) << "the book world, not a flat picture";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A device reset while the page is held on OpenGL: the picture drawn again
// is still the book's world, not one flat colour. (Flat meant the first
// picture was drawn before the book's fog preset was in force and the one
// after the reset under it, with a fog whole from its distance on.)
TEST_F(ProgramRun, MenuBookPageKeepsItsPictureThroughADeviceResetOnOpenGL) {
    const std::string shot = home.Root() + "/reset.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end "
             "BookReset = {} MenuBookPageHeld = function() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookreset', 'BookReset.Now') end "
             "function BookReset.Now() Game.Reset3D() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookshown', 'BookReset.Shown') end "
             "function BookReset.Shown() print('Menu: book page shown after the reset') end",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: book page shown after the reset\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t again = At(r, "BookScene: device objects made again for the book's world and the level's\n");
    ASSERT_NE(again, std::string::npos) << r.log;
    EXPECT_NE(
        r.log.find("Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23", again),
        std::string::npos)
        << r.log;
    ASSERT_NE(r.log.find("screenshot written: ", again), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    int least = 255, most = 0;
    BookPicture(s, &least, &most);
    EXPECT_GT(most, 12) << "the book world lit, not black";
    EXPECT_GE(most - least, 10) << "the book world, not a flat picture";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// While the book fades in, the menu frame's motion blur reaches only as far
// as the menu's fade weight leaves it: 1 minus the weight.
TEST_F(ProgramRun, MenuFadeWeightScalesTheMenuFramesMotionBlur) {
    const std::string tag = "RTPixelMotionBlur: the menu's fade weight ";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {tag});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "Menu: start, book fades in\n");
    ASSERT_NE(start, std::string::npos) << r.log;
    const size_t at = r.log.find(tag, start);
    ASSERT_NE(at, std::string::npos) << r.log;
    float weight = -1, factor = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + tag.size(), "%f scales the velocity power by %f", &weight, &factor), 2)
        << r.log;
    EXPECT_GT(weight, 0.0f);
    EXPECT_LE(weight, 1.0f);
    EXPECT_NEAR(factor, 1.0f - weight, 0.011f);
}

// The frame builds the deferred lighting and the ambient occlusion after the
// G-buffer, and the crypt's light programs build on the GL device.
TEST_F(ProgramRun, CryptIsLitThroughTheDeferredLighting) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t gbuffer = At(r, "RTGBuffer\n");
    ASSERT_NE(gbuffer, std::string::npos) << r.log;
    const size_t deferred = r.log.find("RTDeferredLighting\n", gbuffer);
    EXPECT_NE(deferred, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTAmbientOcclusion\n", deferred), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTDeferredLighting: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTAmbientOcclusion: "), std::string::npos) << r.log;
}

// The frame builds the HDR chain: the luminance chain from 243 x 243 down to
// 1 x 1 and the bloom at a quarter of the frame, and its programs build.
TEST_F(ProgramRun, CryptRunsThroughTheHDRChain) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t hdr = At(r, "RTHDR\n");
    ASSERT_NE(hdr, std::string::npos) << r.log;
    for (const char* target : {"[RT] (R_32F) (243x243)", "[RT] (R_32F) (1x1)", "[RT] (ARGB_8) (320x180)"})
        EXPECT_NE(r.log.find(target, hdr), std::string::npos) << target << "\n" << r.log;
    EXPECT_EQ(r.log.find("RTHDR: "), std::string::npos) << r.log;
}

// Loaded at once from the console, the crypt drops Kestrel 100 units above
// its floor: the log shows it high, then at one steady height with its
// landing or idle action and then the run and the walk the recorded stick
// asks for, and the recorded jump up and down onto the same floor, while the
// recorded walk's controls arrive in order.
TEST_F(ProgramRun, CryptDropsKestrelOntoItsFloorAndPlaysTheRecordedWalk) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: control Walk -0.50 Str 0.00 HRot 0.00\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    std::vector<float> heights;
    std::vector<std::string> actions;
    float farthest = 0.0f, x0 = 0.0f, z0 = 0.0f;
    for (size_t at = r.log.find("Player: Kestrel at ("); at != std::string::npos;
         at = r.log.find("Player: Kestrel at (", at + 1)) {
        float x = 0, y = 0, z = 0;
        char action[64] = {};
        ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Player: Kestrel at (%f, %f, %f) %63s", &x, &y, &z, action), 4)
            << r.log;
        if (heights.empty()) {
            x0 = x;
            z0 = z;
        }
        farthest = std::max(farthest, std::hypot(x - x0, z - z0));
        heights.push_back(y);
        actions.push_back(action);
    }
    // the gaits carry him along the nave at their set speeds
    EXPECT_GT(farthest, 500.0f) << r.log;
    ASSERT_GE(heights.size(), 3u) << r.log;
    // created 100 above its standing height (the floor at 0, FloorDist 128)
    EXPECT_EQ(heights[0], 228.0f) << r.log;
    bool ran = false, walked = false, rose = false, landed = false;
    float highest = heights[1];
    for (size_t i = 1; i < heights.size(); ++i) {
        // the recorded jump: up through "Jump" and "Fall" (a report may catch
        // either near the floor), down again onto the same floor
        if (actions[i] == "Jump" || actions[i] == "Fall") {
            EXPECT_GE(heights[i], heights[1]) << i << r.log;
            highest = std::max(highest, heights[i]);
            rose = true;
            continue;
        }
        landed = landed || (rose && actions[i] == "FallEnd");
        EXPECT_NEAR(heights[i], 129.0f, 1.5f) << i << r.log;
        EXPECT_EQ(heights[i], heights[1]) << i << r.log;
        // the recorded stick plays the gait: the run at full stick, the walk at half;
        // the weapon demo follows the walk
        static const std::set<std::string> played = {"FallEnd", "Relax",   "Run",      "Walk",      "Shot",
                                                     "Reload",  "Punch",   "WalkInit", "WalkEnd",   "RunInit",
                                                     "RunEnd",  "Relax1",  "Relax2",   "TurnLeft",  "TurnRight"};
        EXPECT_EQ(played.count(actions[i]), 1u) << actions[i];
        ran = ran || actions[i] == "Run";
        walked = walked || (ran && actions[i].rfind("Walk", 0) == 0);
    }
    EXPECT_TRUE(ran && walked) << r.log;
    EXPECT_NE(At(r, "Player: Kestrel jumps\n"), std::string::npos) << r.log;
    EXPECT_TRUE(rose && landed) << r.log;
    EXPECT_GT(highest, heights[1] + 20.0f) << r.log;
    const char* const controls[] = {"Player: control Walk 1.00 Str 0.00 HRot 0.00\n",
                                    "Player: control Walk 1.00 Str 1.00 HRot 1.00\n",
                                    "Player: control Walk -0.50 Str 0.00 HRot 0.00\n"};
    size_t last = 0;
    for (const char* line : controls) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "B R U T A L"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "was trying to run at"), std::string::npos) << r.log;
}

// After the weapon demo the crypt's script puts Kestrel before the nave's
// north wall, which stops his recorded run, then before the ossuary's ledge
// (230 high); the recording jumps, and the climb probe catches the ledge: he
// hangs, shuffles right at the hang event, climbs up and walks on.
TEST_F(ProgramRun, CryptKestrelHangsFromTheLedgeShufflesAndClimbsOntoIt) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: control Walk 0.50 Str 0.00 HRot 0.00\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ledge = At(r, "Player: Kestrel goes to the ledge\n");
    ASSERT_NE(ledge, std::string::npos) << r.log;
    // Before the ledge, put before the nave's north wall (z 1000), the recording
    // runs him into it: he stops at the wall while the stick still pushes.
    const size_t north = At(r, "Player: Kestrel goes to the north wall\n");
    ASSERT_NE(north, std::string::npos) << r.log;
    ASSERT_LT(north, ledge) << r.log;
    std::vector<float> wallZ;
    for (size_t at = r.log.find("Player: Kestrel at (", north); at != std::string::npos && at < ledge;
         at = r.log.find("Player: Kestrel at (", at + 1)) {
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Player: Kestrel at (%f, %f, %f)", &x, &y, &z), 3) << r.log;
        wallZ.push_back(z);
    }
    ASSERT_GE(wallZ.size(), 2u) << r.log;
    for (float z : wallZ) {
        EXPECT_GT(z, 900.0f) << r.log;
        EXPECT_LT(z, 1000.0f) << r.log;
    }
    EXPECT_EQ(wallZ[wallZ.size() - 1], wallZ[wallZ.size() - 2]) << r.log;
    const size_t push = r.log.find("Player: control Walk 1.00 Str 0.00 HRot 0.00\n", north);
    EXPECT_LT(push, ledge) << r.log;
    EXPECT_NE(r.log.find("Player: Kestrel jumps\n", ledge), std::string::npos) << r.log;
    struct sLine {
        float x, y, z;
        std::string action;
    };
    std::vector<sLine> lines;
    for (size_t at = r.log.find("Player: Kestrel at (", ledge); at != std::string::npos;
         at = r.log.find("Player: Kestrel at (", at + 1)) {
        sLine l{};
        char action[64] = {};
        ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Player: Kestrel at (%f, %f, %f) %63s", &l.x, &l.y, &l.z, action), 4)
            << r.log;
        l.action = action;
        lines.push_back(l);
    }
    ASSERT_FALSE(lines.empty()) << r.log;
    const float floorHeight = lines[0].y;
    // The hang, then the shuffle, then the climb, in that order.
    size_t next = 0;
    for (const char* action : {"Hang", "HangRight", "HangClimb"}) {
        while (next < lines.size() && lines[next].action != action)
            ++next;
        ASSERT_LT(next, lines.size()) << action << r.log;
    }
    const size_t hang = size_t(std::find_if(lines.begin(), lines.end(), [](const sLine& l) {
                                   return l.action == "Hang";
                               }) -
                               lines.begin());
    // Hanging: off the floor, below the ledge's top.
    EXPECT_GT(lines[hang].y, floorHeight + 10.0f) << r.log;
    EXPECT_LT(lines[hang].y, floorHeight + 230.0f) << r.log;
    // After the climb Kestrel stands on the ledge: higher by its height, moved sideways by the shuffle.
    const sLine& last = lines.back();
    EXPECT_NEAR(last.y, floorHeight + 230.0f, 2.0f) << r.log;
    EXPECT_NEAR(std::fabs(last.x - lines[0].x), 60.0f, 2.0f) << r.log;
    EXPECT_TRUE(last.action == "Relax" || last.action.rfind("Walk", 0) == 0 || last.action == "FallEnd")
        << last.action;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// After the ledge the crypt's script puts Kestrel below the chapel's wall
// line on a hop: the ledge test finds the line and he hangs on it, the
// recording shuffles him onto its rune segment, strikes the rune, climbs
// onto the beam above and runs along it. The nave's statues behind his start
// are his automatic targets.
TEST_F(ProgramRun, CryptKestrelHangsOnTheWallLineStrikesTheRuneAndWalksTheBeam) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel's report ends\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Player: auto target NaveStatue"), std::string::npos) << r.log;
    const size_t wall = At(r, "Player: Kestrel goes to the wall line\n");
    ASSERT_NE(wall, std::string::npos) << r.log;
    // In order: the hang on the wall line, the shuffle onto the rune, the strike, the beam.
    size_t at = wall;
    for (const char* line : {"Player: Kestrel on line 0 (chapel wall)\n", ") HangWall\n", ") HangWallRight\n",
                             "Player: Kestrel on line 1 (RUNE=12)\n", "Rune 12 struck by Kestrel\n",
                             "Player: Kestrel on line 2 (beam)\n", ") BalanceRun\n"}) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // The run carries him east along the beam, on top of it.
    struct sAt {
        float x, y, z;
    };
    std::vector<sAt> run;
    for (size_t p = r.log.find("Player: Kestrel at (", wall); p != std::string::npos;
         p = r.log.find("Player: Kestrel at (", p + 1)) {
        sAt v{};
        char action[64] = {};
        if (std::sscanf(r.log.c_str() + p, "Player: Kestrel at (%f, %f, %f) %63s", &v.x, &v.y, &v.z, action) == 4 &&
            std::string(action).rfind("BalanceRun", 0) == 0)
            run.push_back(v);
    }
    ASSERT_GE(run.size(), 2u) << r.log;
    EXPECT_GT(run.back().x - run.front().x, 50.0f) << r.log;
    EXPECT_NEAR(run.back().y, 330.0f + 128.0f, 2.0f) << r.log;
    EXPECT_EQ(At(r, "LineLinker"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Both levels' scripts show view 0 through the follow camera "PlayerCam",
// which follows Kestrel once he exists and keeps behind him.
TEST_F(ProgramRun, PlayerCamFollowsKestrelInBothLevels) {
    RunResult r = RunProgram(game, 0, 16.0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    for (size_t from : {size_t(0), crypt}) {
        const size_t shows = r.log.find("Camera: view 0 shows PlayerCam\n", from);
        ASSERT_NE(shows, std::string::npos) << r.log;
        if (from == 0) {
            EXPECT_LT(shows, crypt) << r.log;
        }
        EXPECT_NE(r.log.find("Sectors: 5 sectors, 4 portals\n", from), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("MatShaders: 16 types\n", from), std::string::npos) << r.log;
        const size_t follows = r.log.find("Camera: PlayerCam follows Kestrel\n", shows);
        ASSERT_NE(follows, std::string::npos) << r.log;
        // The camera's own distance line (other reports also end in " from Kestrel").
        const std::string distance = "Camera: PlayerCam ", tail = " from Kestrel";
        size_t at = std::string::npos;
        for (size_t start = r.log.find(distance, follows + 1); start != std::string::npos && at == std::string::npos;
             start = r.log.find(distance, start + 1)) {
            const std::string line = r.log.substr(start, r.log.find('\n', start) - start);
            if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                at = start;
        }
        ASSERT_NE(at, std::string::npos) << r.log;
        const double d = std::atof(r.log.c_str() + at + distance.size());
        // Behind him at about the camera distance (500 from the pivot above his view point).
        EXPECT_GT(d, 200.0) << r.log;
        EXPECT_LT(d, 700.0) << r.log;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// Kestrel's whip attack, tested in advance beside the crypt's statue: its
// chain nodes come from his model, the sweeps from the attack's hit checks.
TEST_F(ProgramRun, CryptWhipPreHitsTheStatue) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Whip: Kestrel would hit "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ready = At(r, "Player: Kestrel ready (player 0");
    ASSERT_NE(ready, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Whip: Kestrel would hit Statue at 0.1 s\n", ready), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("missing node in Kestrel"), std::string::npos) << r.log;
}

// After the punch the crypt's demo presses "Hit" by the statue: the class's
// press plays the whip attack, whose sweeps meet the statue.
TEST_F(ProgramRun, CryptHitButtonWhipsTheStatue) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Whip: Kestrel hits Statue at ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t punch = At(r, "Melee: Kestrel strikes Statue\n");
    ASSERT_NE(punch, std::string::npos) << r.log;
    const size_t hit = r.log.find("Whip: Kestrel hits Statue at (", punch);
    ASSERT_NE(hit, std::string::npos) << r.log;
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(std::sscanf(r.log.c_str() + hit, "Whip: Kestrel hits Statue at (%f, %f, %f)", &x, &y, &z), 3) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// After the walk the crypt's demo shoots the nave's statue twice, reloads the
// two spent rounds, switches to the fists and punches the statue.
// After the demo Kestrel's view goes to first person for a while: the hands
// entity of player 0 follows the view flag on and off, relaxes and shows the
// bolt when the weapon is switched back to it. The drawn arms rise through
// the show (the model's clock runs the action: 25 units over its 0.44 s).
TEST_F(ProgramRun, CryptHandsFollowTheFirstPersonView) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Hands: off\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "Player: Kestrel ready (player 0");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"Hands: on\n", "Hands: Relax\n", "Hands: Show\n", "Hands: off\n"}) {
        const size_t at = r.log.find(line, last + 1);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    const size_t rose = At(r, "Hands: the arm rose by ");
    ASSERT_NE(rose, std::string::npos) << r.log;
    EXPECT_GT(std::atof(r.log.c_str() + rose + std::strlen("Hands: the arm rose by ")), 5.0) << r.log;
    EXPECT_EQ(At(r, "Hands: not ready"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, CryptKestrelShootsReloadsSwitchesAndPunches) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Melee: Kestrel strikes Statue\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const steps[] = {"Shot: Kestrel hits Statue at (", "Shot: Kestrel hits Statue at (",
                                 "Reload: 2 rounds\n", "Weapons: Kestrel switches to Fists\n",
                                 "Melee: Kestrel strikes Statue\n"};
    size_t last = At(r, "Player: Kestrel ready (player 0");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : steps) {
        const size_t at = r.log.find(line, last + 1);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "Shot: Kestrel misses"), std::string::npos) << r.log;
}

} // namespace

namespace {

// Reads the first number after text in the log (NaN when absent).
double NumberAfter(const RunResult& r, const std::string& text, size_t from = 0) {
    const size_t at = r.log.find(text, from);
    return at == std::string::npos ? std::nan("") : std::atof(r.log.c_str() + at + text.size());
}

// Each level's bounding box comes from its map collision before the physics
// scene and the entity world are made, so the ground box and the grid fit it.
// The crypt's lift rises and comes back down, its script lays out the
// traversal lines, and the menu's lift still arrives first. The walker on the
// lift's slab rises and sinks with it, standing as high above it at the top
// and back at the bottom as before it rose.
TEST_F(ProgramRun, CryptLiftCarriesItsRiderAndItsLinesAreBuilt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Crypt lift: down"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t menuLift = At(r, "Lift: Lift arrived at height 120\n");
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(menuLift, std::string::npos) << r.log;
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_LT(menuLift, crypt);
    const size_t lines = r.log.find("Lines: 4 segments\n", crypt);
    const size_t up = r.log.find("Crypt lift: up, the rider ", crypt);
    ASSERT_NE(lines, std::string::npos) << r.log;
    ASSERT_NE(up, std::string::npos) << r.log;
    const size_t down = r.log.find("Crypt lift: down, the rider ", up);
    ASSERT_NE(down, std::string::npos) << r.log;
    const double before = NumberAfter(r, "(", up);
    const double atTop = NumberAfter(r, "Crypt lift: up, the rider ", crypt);
    const double atBottom = NumberAfter(r, "Crypt lift: down, the rider ", up);
    // the walker's root stands its floor distance above the slab's top
    EXPECT_GT(before, 100.0) << r.log;
    EXPECT_NEAR(atTop, before, 2.0) << r.log;
    EXPECT_NEAR(atBottom, before, 2.0) << r.log;
    EXPECT_EQ(r.log.find("LineLinker"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, EachLevelSetsItsBoundsBeforeItsPhysicsAndItsGrid) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"init: second level Levels/Crypt running"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "the level bounds are empty"), std::string::npos) << r.log;
    for (const char* level : {"Levels/Menu", "Levels/Crypt"}) {
        SCOPED_TRACE(level);
        const size_t load = At(r, std::string("Loading level at '") + level);
        ASSERT_NE(load, std::string::npos) << r.log;
        const size_t bounds = r.log.find("Level bounds: (", load);
        const size_t scene = r.log.find("INFO: CreatePhysicsScene: physics scene created\n", load);
        const size_t grid = r.log.find("CollisionGrid Size:(", load);
        ASSERT_NE(grid, std::string::npos) << r.log;
        EXPECT_LT(bounds, scene) << r.log;
        EXPECT_LT(scene, grid) << r.log;
        int nx = 0, ny = 0, nz = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + grid, "CollisionGrid Size:(%d,%d,%d)", &nx, &ny, &nz), 3) << r.log;
        // both levels run 6000 along x and 2000 across z; cells are 1000 wide
        EXPECT_EQ(nx, 7);
        EXPECT_EQ(nz, 3);
        EXPECT_GE(ny, 1);
    }
}

// The crypt's first hall aims through its north wall at z 1000: the segment,
// sphere and slide tests stop at the wall through the physics scene and,
// with the physics switches off, through the map collision; the wall hides
// a target behind it from a line of sight, and a bolt fired at it stops there.
TEST_F(ProgramRun, TheCryptsWallStopsSegmentsSpheresSightAndABolt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Walls: bolt rests at z "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const double segment = NumberAfter(r, "Walls: physics segment hits at z ");
    EXPECT_NEAR(segment, 1000, 1) << r.log;
    for (const char* kind : {"physics", "map"}) {
        SCOPED_TRACE(kind);
        const std::string k = std::string("Walls: ") + kind;
        EXPECT_NEAR(NumberAfter(r, k + " line hits at z "), 1000, 1) << r.log;
        EXPECT_NE(At(r, k + " line hits at z 1000, normal z -1, surface "), std::string::npos) << r.log;
        const double stop = NumberAfter(r, k + " sphere stops at z ");
        EXPECT_GT(stop, 970) << r.log;
        EXPECT_LT(stop, 985) << r.log;
        const double slid = NumberAfter(r, k + " slide ends at z ");
        EXPECT_GT(slid, 970) << r.log;
        EXPECT_LT(slid, 985) << r.log;
    }
    // both forms name the wall's own surface
    const double physicsSurface = NumberAfter(r, "Walls: physics line hits at z 1000, normal z -1, surface ");
    EXPECT_EQ(physicsSurface, NumberAfter(r, "Walls: map line hits at z 1000, normal z -1, surface ")) << r.log;
    EXPECT_EQ(physicsSurface, NumberAfter(r, "Walls: physics segment hits at z 1000, surface ")) << r.log;
    EXPECT_NE(At(r, "Walls: the warden aims at '' behind the wall, 'Lurker' in the hall\n"), std::string::npos)
        << r.log;
    const size_t hit = At(r, "Walls: bolt hit the level (");
    ASSERT_NE(hit, std::string::npos) << r.log;
    EXPECT_NEAR(NumberAfter(r, ") at z ", hit), 1000, 5) << r.log;
    const double rest = NumberAfter(r, "Walls: bolt rests at z ");
    EXPECT_GT(rest, 900) << r.log;
    EXPECT_LE(rest, 1000) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Every file of a tree below root (relative name → bytes), leaving out the
// folders skip names.
std::map<std::string, std::string> Snapshot(const std::string& root, const std::vector<std::string>& skip,
                                            const std::vector<std::string>& kinds = {}) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!it->is_regular_file() || (!kinds.empty() && std::find(kinds.begin(), kinds.end(), ext) == kinds.end()))
            continue;
        files[name] = ReadLog(it->path().string());
    }
    return files;
}

// Each script call that writes a file, aimed where it must not write: out of
// the data with "..", at an absolute name, over a file of another kind and
// under a name too long for the file layer. Nothing outside the game's
// folders changes, no data file of the game is replaced, and a name of the
// right kind inside the data is still written.
TEST_F(ProgramRun, ScriptWritersStayInsideTheGamesFolders) {
    const std::string root = home.Root();
    fs::create_directories(root + "/outside/Scripts");
    fs::create_directories(root + "/user/evil/Scripts");
    WriteText("../outside/keep.txt", "kept\n");
    const std::string longName = [] {
        std::string n;
        for (int i = 0; i < 30; ++i)
            n += "Deeper/Folder/";
        return n;
    }();
    std::string lua = R"(
function QuickConsole.Writers()
    local cloth = init ~= nil and init.banner or nil
    if cloth == nil then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, 'writers', 'QuickConsole.Writers')
        return
    end
    local abs, long = '@ROOT@/outside/', '@LONG@'
    local function each(ext, others, write)
        write('../escape' .. ext)
        write(abs .. 'absolute' .. ext)
        write(long .. 'long' .. ext)
        for _, other in ipairs(others) do write(other) end
    end
    local game = { 'Scripts/Preload.lua', 'Levels/Menu/Map/Map3D.m3d', '2D/white.alpha.tga' }
    each('.cst', game, function(n) print('Writers: cloth state ' .. n .. ' ' .. Physics.SaveClothState(cloth, n)) end)
    local t = Game.GetSingleTable()
    each('.bin', game, function(n) t.TargetFile = n t:OpenFileOut() t:WriteInteger(7) t:CloseFileOut() end)
    each('.log', game, function(n) if Game.CreateOutFile(n) then Game.OutFile('x') Game.CloseFile() end end)
    local bitmap = Game.CreateDebugBitmap('Writers', 2, 2)
    each('.tga', game, function(n) bitmap:WriteFile(n) end)
    each('.sav', { 'Duskmire.profile' }, function(n) Game.SaveGameVars(n) end)
    each('.tga', { 'Scripts/Preload.lua' }, function(n) Game.BuildFont(n, 64, 64) end)
    each('.bmp', {}, function(n) Game.ScreenShot(n) end)
    Game.Set('SaveGameFile', abs .. 'profile')
    Game.HardSaveGame()
    Game.SaveConfig()
    Game.LoadLevel('../user/evil')
    Game.LoadLevel(abs .. 'level')
    Game.LoadLevel(long .. 'level')
    print('Writers: in the data ' .. Physics.SaveClothState(cloth, 'Writers.cst'))
    Game.AddScheduledFunc(Game.GetTime() + 1, 'writers', 'QuickConsole.WritersDone')
end
function QuickConsole.WritersDone()
    print('Writers: done in ' .. Game.GetLevelPath())
end
)";
    lua.replace(lua.find("@ROOT@"), 6, root);
    lua.replace(lua.find("@LONG@"), 6, longName);
    std::ofstream(game + "/Scripts/QuickConsole.lua", std::ios::app) << lua;
    // the game's own folders: its data, the user folders and the run's lock and log
    const std::vector<std::string> gameFolders = {"game",
                                                  "run",
                                                  "run.log",
                                                  "config/Quellworks/DuskmireVyr",
                                                  "data/Quellworks/DuskmireVyr",
                                                  "state/Quellworks/DuskmireVyr"};
    const std::vector<std::string> dataKinds = {".lua", ".m3d", ".tc",  ".ini", ".tga", ".dds", ".pxs", ".fnt",
                                                ".mst", ".bik", ".bmp", ".vsh", ".vst", ".mtl", ".txt", ".uct"};
    const auto outsideBefore = Snapshot(root, gameFolders);
    const auto dataBefore = Snapshot(game, {}, dataKinds);
    ::setenv("DUSKMIRE_CONSOLE", "/Writers", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Writers: done in "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Writers: done in Levels/Menu"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Writers: in the data 1\n"), std::string::npos) << r.log;
    EXPECT_TRUE(fs::exists(game + "/Writers.cst"));
    EXPECT_EQ(At(r, "Writers: cloth state ../escape.cst 1"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "ERROR : level '../user/evil' refused; nothing is loaded\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const auto outsideAfter = Snapshot(root, gameFolders);
    for (const auto& file : outsideAfter)
        EXPECT_TRUE(outsideBefore.count(file.first) && outsideBefore.at(file.first) == file.second) << file.first;
    EXPECT_EQ(outsideAfter.size(), outsideBefore.size());
    const auto dataAfter = Snapshot(game, {}, dataKinds);
    for (const auto& file : dataBefore)
        EXPECT_TRUE(dataAfter.count(file.first) && dataAfter.at(file.first) == file.second) << file.first;
}

// The crypt's frames take their camera through the camera state and draw
// their mesh parts through the sorted queue, on the recording device and on
// OpenGL: with the queue's info mode each flush names its parts and the
// camera position the frame set.
TEST_F(ProgramRun, TheCryptDrawsThroughTheMeshQueueFromItsCameraOnBothBackends) {
    for (const bool gl : {false, true}) {
        ::setenv("DUSKMIRE_CONSOLE", "Game.Set(\"R_MeshCache\", 10)", 1);
        const std::string shot = gl ? home.Root() + "/queue.bmp" : "";
        ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot,
                                 {"init: second level Levels/Crypt running", "Walls: physics segment hits at z "});
        ::unsetenv("DUSKMIRE_SCREEN");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        const size_t crypt = At(r, "init: second level Levels/Crypt running");
        ASSERT_NE(crypt, std::string::npos) << r.log;
        const size_t line = r.log.find("Mesh queue: ", crypt);
        ASSERT_NE(line, std::string::npos) << (gl ? "OpenGL\n" : "recording\n") << r.log;
        const std::string text = r.log.substr(line, r.log.find('\n', line) - line);
        EXPECT_EQ(text.find(" parts drawn sorted, camera at ("), text.find(' ', 12)) << text;
        // the crypt's camera stands away from the origin
        EXPECT_EQ(text.find("camera at (0, 0, 0)"), std::string::npos) << text;
    }
}

} // namespace

// The sound system starts (with no audio device, as in CI, it falls back to no
// sound), loads the walker class's samples and closes at exit; a recorded run
// renders its 5.1 sound into a WAV file in step with the frames.
TEST_F(ProgramRun, SoundSystemLoadsTheWalkersSamplesAndRecordsTheRun) {
    const std::string wav = home.Root() + "/run.wav";
    ::setenv("DUSKMIRE_SOUND_WAV", wav.c_str(), 1);
    RunResult r = RunProgram(game, 3 * kFrameRate);
    ::unsetenv("DUSKMIRE_SOUND_WAV");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t init = At(r, "Sound system initialized\n");
    ASSERT_NE(init, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Loading sound: Sounds/Chars/Walker/Step.wav\n", init), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Loading sound: Sounds/Chars/Walker/Breath.wav\n", init), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "SOUND ERROR"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound system closed\n", init), std::string::npos) << r.log;

    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in) << r.log;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 68u);
    auto u16 = [&](size_t at) { return unsigned(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u16(22), 6u); // 5.1
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u16(34), 16u);
    const uint32_t data = u32(64);
    EXPECT_EQ(bytes.size(), 68u + data);
    // The frames' world time, not the machine's: about 3 s (start-up frames add a little).
    const double seconds = double(data) / (48000.0 * 6 * 2);
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 4.0);
    // the menu level's relax music starts a second after its open and is heard in the last half second
    EXPECT_NE(At(r, "Music: playing 'Music/Relax01.ogg'\n"), std::string::npos) << r.log;
    // and the logo movie's tone plays through its sound track
    EXPECT_NE(At(r, "Video sound: track 0 plays (1 channels, 22050 Hz)\n"), std::string::npos) << r.log;
    double energy = 0;
    const size_t frames = data / 12, from = frames > 24000 ? frames - 24000 : 0;
    for (size_t f = from; f < frames; ++f)
        for (size_t c = 0; c < 2; ++c) {
            const double v = double(int16_t(u16(68 + (f * 6 + c) * 2)));
            energy += v * v;
        }
    EXPECT_GT(std::sqrt(energy / double(2 * (frames - from))), 300.0);
}

// The sample's sounds in the crypt: the level script places its positional
// sounds and says so, Kestrel's recorded walk sets down stone steps through
// the step command on the floor's surface entry, the gate's wind loops and
// combat music plays; the recording of the run carries them.
TEST_F(ProgramRun, CryptPlaysStepsWindAndMusicIntoTheRecording) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    const std::string wav = home.Root() + "/crypt.wav";
    ::setenv("DUSKMIRE_SOUND_WAV", wav.c_str(), 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 8 * kFrameRate);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_SOUND_WAV");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Sound: GateWind plays Wind in a loop at (0, 50, 1000)\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Sound: CryptDrip plays Drip at intervals at (400, 220, 600)\n"), std::string::npos) << r.log;
    // from the crypt's own placing on
    const size_t crypt = r.log.rfind("Sound: GateWind plays");
    ASSERT_NE(At(r, "Player: Kestrel ready"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound: play StepStone", crypt), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound: play Wind\n", crypt), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Music: playing '", crypt), std::string::npos) << r.log;
    // The crypt's loading voice-over plays on stream 6 and tells its length.
    const size_t load = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(load, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound: stream 6 plays '!Sounds/Loading/Loading_Crypt.ogg'\n", load), std::string::npos)
        << r.log;
    EXPECT_NEAR(NumberAfter(r, "Loading: voice-over ", load), 4.0, 0.05) << r.log;
    EXPECT_EQ(At(r, "SOUND ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR!:Anm"), std::string::npos) << r.log;
    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in) << r.log;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 68u + 48000u * 12u);
    double energy = 0;
    for (size_t at = 68; at + 1 < bytes.size(); at += 2) {
        const double v = double(int16_t(bytes[at] | (bytes[at + 1] << 8)));
        energy += v * v;
    }
    EXPECT_GT(std::sqrt(energy / double((bytes.size() - 68) / 2)), 100.0);
}

// Combat music hears only the player's enemies: in the crypt the lycanthrope
// makes the fight, and once it and the guard are down the villager, the
// companion, the ally and the fairies (all on the player's side) keep none
// going, so the relax music comes back while they stand by Kestrel.
TEST_F(ProgramRun, CryptFriendsStartNoActionMusic) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app)
        << "init.cryptCreatures = false\n"
           "init.cryptFlocks = false\n"
           "local lycanDied = init.LycanDied\n"
           "function init.LycanDied(name, attacker)\n"
           "    lycanDied(name, attacker)\n"
           "    local guard = Game.GetEntity('CryptGuard')\n"
           "    if guard ~= nil then\n"
           "        guard.Life = 0\n"
           "    end\n"
           "    print('test: the guard falls with the lycanthrope')\n"
           "    Game.AddScheduledFunc(Game.GetTime() + 30, 'testcalm', 'init.TestCalm')\n"
           "end\n"
           "function init.TestCalm()\n"
           "    print('test: thirty seconds of calm')\n"
           "end\n";
    RunResult r = RunLycanFight({"test: thirty seconds of calm\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t made = At(r, "Friend: Villager made\n");
    ASSERT_NE(made, std::string::npos) << r.log;
    const size_t fight = r.log.find("Combat music: fight with Lycan\n", made);
    ASSERT_NE(fight, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Music: playing 'Music/Action01.ogg'\n", fight), std::string::npos) << r.log;
    const size_t down = At(r, "test: the guard falls with the lycanthrope\n");
    ASSERT_NE(down, std::string::npos) << r.log;
    const size_t calm = r.log.find("Combat music: no fight\n", down);
    ASSERT_NE(calm, std::string::npos) << r.log;
    // No friend ever makes a fight, and none comes back once the enemies are down.
    for (const char* who : {"Villager", "Mirela", "Tarrin", "Kestrel", "LilFairy"})
        EXPECT_EQ(r.log.find(std::string("Combat music: fight with ") + who), std::string::npos) << who << r.log;
    EXPECT_EQ(r.log.find("Combat music: fight with ", calm), std::string::npos) << r.log;
    const size_t relax = r.log.find("Music: playing 'Music/Relax01.ogg'\n", calm);
    ASSERT_NE(relax, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Friend: Villager ", relax), std::string::npos) << "the villager is still there" << r.log;
}

namespace {

// The numbers of every "Statistics: <prefix>..." line after from, read by format.
template <int N>
std::vector<std::array<double, N>> StatisticsLines(const RunResult& r, const char* format, size_t from) {
    std::vector<std::array<double, N>> out;
    const std::string prefix = std::string(format).substr(0, std::string(format).find('%'));
    for (size_t at = r.log.find(prefix, from); at != std::string::npos; at = r.log.find(prefix, at + 1)) {
        std::array<double, N> v{};
        double a[6] = {};
        if (std::sscanf(r.log.c_str() + at, format, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) == N) {
            std::copy(a, a + N, v.begin());
            out.push_back(v);
        }
    }
    return out;
}

} // namespace

// The statistics page in the crypt reads its counters from their owners: the
// lights the level holds and the light passes draw, the memory manager's
// totals; and the level memory report written at the load carries the map's
// build flags and the engine's memory.
TEST_F(ProgramRun, CryptStatisticsPageShowsLightsAndMemoryAndTheReportItsOwners) {
    ::setenv("DUSKMIRE_LOG_STATISTICS", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 2) Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 6 * kFrameRate);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_STATISTICS");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const auto lights = StatisticsLines<6>(
        r, "Statistics: luz: (%lf total / %lf active)  (%lf visible / %lf shadow)  (%lf render / %lf shadow)", crypt);
    ASSERT_FALSE(lights.empty()) << r.log;
    bool drawn = false;
    for (const auto& l : lights)
        drawn = drawn || (l[0] > 0 && l[1] > 0 && l[4] > 0);
    EXPECT_TRUE(drawn) << "the level's lights, and some drawn by the light passes" << r.log;
    const auto memory = StatisticsLines<2>(r, "Statistics: mem: %lf %lf ", crypt);
    ASSERT_FALSE(memory.empty()) << r.log;
    EXPECT_GT(memory.back()[0], 1 << 20) << r.log;
    EXPECT_GT(memory.back()[1], 1000) << r.log;

    const size_t report = r.log.find("Log Level Memory: Levels/Crypt\n", crypt);
    ASSERT_NE(report, std::string::npos) << r.log;
    EXPECT_GT(NumberAfter(r, "build_info = ", report), 0) << r.log;
    EXPECT_GT(NumberAfter(r, "game_memory_kb = ", report), 1024) << r.log;
    std::string ini;
    for (const auto& entry : fs::recursive_directory_iterator(home.Root()))
        if (entry.path().filename() == "LogLevelMemory.ini")
            ini = ReadLog(entry.path().string());
    EXPECT_NE(ini.find("[Levels/Crypt]"), std::string::npos) << ini;
}

// The menu level's last material preset file is not kept once its load has
// ended: the crypt reads its grass presets from the file again rather than
// from what the menu parsed.
TEST_F(ProgramRun, CryptReadsItsMaterialPresetsAfreshAfterTheMenusLoad) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Log Level Memory: Levels/Crypt"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    const size_t menu = At(r, "Loading level at 'Levels/Menu'");
    ASSERT_NE(menu, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("MatParams: File Cache hit. (bmp/mtl/Grass.mtl)", menu), std::string::npos) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const size_t first = r.log.find("MatParams: File Cache ", crypt);
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_EQ(r.log.compare(first, 49, "MatParams: File Cache not hit. (bmp/mtl/Grass.mtl"), 0)
        << r.log.substr(first, 60);
}

// With the game's data in a pack, the statistics page of the pack reader
// draws a bar for the open pack while the crypt loads and runs.
TEST_F(ProgramRun, CryptStatisticsPageDrawsThePackBars) {
    cPackWriter writer;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(game))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& file : files) {
        const std::string bytes = ReadLog(file.string());
        writer.Add(fs::relative(file, game).string().c_str(), bytes.data(), bytes.size());
    }
    ASSERT_TRUE(writer.Write((game + "/Data00.dat").c_str()));
    ::setenv("DUSKMIRE_LOG_STATISTICS", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 5) Game.Set('ShowTSCMode', 2) Game.LoadLevel('Levels/Crypt')",
             1);
    RunResult r = RunProgram(game, 4 * kFrameRate);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_STATISTICS");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Pack: Data00.dat"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "Loading level at 'Levels/Crypt'"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Statistics: Data00  ("), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Statistics: seek: "), std::string::npos) << r.log;
}

// The sample level's object parts: the chest's torch light flickers, the
// guards offer their options, and the gem settles on the chest's lid.
TEST_F(ProgramRun, SampleLevelLightsArrowsAndMover) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             // the chest breaks after both light reports
                             {"Arrows: Guard options ", "Mover: Gem on the chest lid\n", "Chest: breakable "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Lights: Chest has 1 light, torch on\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arrows: Guard options talk, trade\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Mover: Gem on the chest lid\n"), std::string::npos) << r.log;
    const size_t first = At(r, "Lights: Chest intensity ");
    ASSERT_NE(first, std::string::npos) << r.log;
    const size_t second = r.log.find("Lights: Chest intensity ", first + 1);
    ASSERT_NE(second, std::string::npos) << r.log;
    auto value = [&](size_t at) { return r.log.substr(at, r.log.find('\n', at) - at); };
    EXPECT_NE(value(first), value(second)) << "the torch changes the light between the reports";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's HUD module builds layer 0 from the HUD sheet: the checker
// badge at the top-left anchor, the ring glowing at the top right until a
// call scheduled on the layer clock fades it, and the emblem drawn each frame
// by name. With the debug switch on, the anchor named from the console (the
// focus display's) shows its cross (white) on its alignment lines (red).
TEST_F(ProgramRun, CryptHudShowsItsSpritesAndTheAnchorCross) {
    const std::string shot = home.Root() + "/hud.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "SampleShowcase = 1 Game.Set(\"RenderDebugScorer\", 1) Game.Set(\"ActualScorerPos\", \"FocusScorerPos\") "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: ring fading out\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "HUD: layer 0 built, 3 items\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: text items ready The Crypt\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "minimal: BuildScorerPosIndex"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    // Pixels of a kind in a part of the frame (fractions of its size).
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const int row = height < 0 ? y : h - 1 - y;
                const auto* p =
                    reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
                n += test(p[2], p[1], p[0]) ? 1 : 0;
            }
        return n;
    };
    auto blue = [](int r, int g, int b) { return b > 200 && r < 60 && g < 60; };
    auto orange = [](int r, int g, int b) { return r > 200 && g > 140 && g < 230 && b < 120; };
    auto red = [](int r, int g, int b) { return r > 200 && g < 40 && b < 40; };
    auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    EXPECT_GT(count(0.0f, 0.0f, 0.3f, 0.3f, blue), 100) << "the checker badge";
    EXPECT_GT(count(0.5f, 0.0f, 1.0f, 0.3f, orange), 20) << "the glowing ring";
    EXPECT_GT(count(0.5f, 0.6f, 1.0f, 1.0f, orange), 20) << "the emblem";
    // The focus anchor: 40 right of the valid rectangle's left edge, halfway down.
    EXPECT_GT(count(0.0f, 0.45f, 1.0f, 0.55f, red), 400) << "the anchor's centre line";
    EXPECT_GT(count(0.05f, 0.45f, 0.2f, 0.55f, white), 4) << "the anchor's cross";
}

// The crypt's menu widgets: the torch-oil bar runs out within the level's
// first second and calls its finish function; the screenshot shows the tab
// panel's gold tiles and the buttons' grey frames at the right.
TEST_F(ProgramRun, CryptMenuWidgetsRunTheOilBarAndDrawThePanel) {
    const std::string shot = home.Root() + "/widgets.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: the torch is out\n", "HUD: ring fading out\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "HUD: help lines ");
    EXPECT_NE(built, std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: the torch is out\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("HUD: the torch is out\n", At(r, "HUD: the torch is out\n") + 1), std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "minimal: HUD item kind"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const int row = height < 0 ? y : h - 1 - y;
                const auto* p =
                    reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
                n += test(p[2], p[1], p[0]) ? 1 : 0;
            }
        return n;
    };
    auto gold = [](int r, int g, int b) { return r > 150 && r < 215 && g > 120 && g < 185 && b > 50 && b < 105; };
    auto grey = [](int r, int g, int b) { return r > 150 && r < 235 && std::abs(r - g) < 8 && std::abs(r - b) < 8; };
    EXPECT_GT(count(0.65f, 0.3f, 1.0f, 0.7f, gold), 100) << "the tab panel";
    EXPECT_GT(count(0.7f, 0.38f, 0.95f, 0.68f, grey), 100) << "the buttons";
}

// The crypt's life bar: Kestrel's bar at the bottom left in its green, the
// first guard as the boss with its bar in purple at the bottom right; the
// guard's hurt reaches the boss bar's damage handler with both fractions.
TEST_F(ProgramRun, CryptLifeBarShowsThePlayersAndTheBossBars) {
    const std::string shot = home.Root() + "/lifebar.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: boss hit 1.00 -> 0.70\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "HUD: life bar ready\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: boss hit 1.00 -> 0.70\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const int row = height < 0 ? y : h - 1 - y;
                const auto* p =
                    reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
                n += test(p[2], p[1], p[0]) ? 1 : 0;
            }
        return n;
    };
    // The bars' bodies under their half-transparent noise overlays.
    auto green = [](int r, int g, int b) { return g > 120 && r < 90 && b < 110 && g > r + 60; };
    auto purple = [](int r, int g, int b) { return r > 80 && b > 90 && g < 60 && r > g + 40; };
    EXPECT_GT(count(0.0f, 0.7f, 0.5f, 1.0f, green), 100) << "Kestrel's life bar";
    EXPECT_GT(count(0.5f, 0.7f, 1.0f, 1.0f, purple), 30) << "the boss bar";
}

// Two programs on one machine: one serves the crypt, the other joins it from
// the console, each in a home of its own; the server's log shows the join and
// the chat the sample's client sends, the client's its own entity, and when
// the client's run ends the server sees it go.
namespace {

int FreeUdpPort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

// Starts the program in folder with user folders under root and one console line.
pid_t StartProgram(const std::string& folder, const std::string& root, int frames, const std::string& console) {
    fs::create_directories(root + "/run");
    const std::string logPath = root + "/run.log";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        ::setenv("DUSKMIRE_LOG", "1", 1);
        ::setenv("DUSKMIRE_HEADLESS", "1", 1);
        ::unsetenv("DUSKMIRE_WINDOW");
        ::unsetenv("DUSKMIRE_RUN_SECONDS");
        ::unsetenv("DUSKMIRE_SCREENSHOT");
        ::setenv("DUSKMIRE_RENDER", "recording", 1);
        ::setenv("DUSKMIRE_FRAMES", std::to_string(frames).c_str(), 1);
        ::setenv("DUSKMIRE_FRAME_RATE", std::to_string(kFrameRate).c_str(), 1);
        // A fixed seed, which each level load starts its draws from again.
        ::setenv("DUSKMIRE_SEED", "1", 1);
        ::setenv("DUSKMIRE_CONSOLE", console.c_str(), 1);
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    return pid;
}

// Waits until the program's log holds line or the program ends; true for the line.
bool AwaitLine(pid_t pid, const std::string& logPath, const std::string& line, bool* ended) {
    int status = 0;
    while (true) {
        if (ReadLog(logPath).find(line) != std::string::npos)
            return true;
        if (*ended || ::waitpid(pid, &status, WNOHANG) == pid) {
            *ended = true;
            return ReadLog(logPath).find(line) != std::string::npos;
        }
        ::usleep(100 * 1000);
    }
}

} // namespace

TEST_F(ProgramRun, TwoProgramsServeAndJoinTheCryptOnOneMachine) {
    SKIP_WITHOUT_LOCALHOST(); // the server names itself by it
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    const std::string serverRoot = home.Root() + "/server", clientRoot = home.Root() + "/client";
    const std::string clientGame = clientRoot + "/game";
    fs::create_directories(clientRoot);
    fs::copy(game, clientGame, fs::copy_options::recursive);

    const std::string binded = "port " + std::to_string(port) + " binded!\n";
    const pid_t server = StartProgram(game, serverRoot, int(kMaxRunSeconds * kFrameRate),
                                      "Net.InitServer(\"Levels/Crypt\", 2, " + std::to_string(port) + ")");
    bool serverEnded = false;
    ASSERT_TRUE(AwaitLine(server, serverRoot + "/run.log", binded, &serverEnded)) << ReadLog(serverRoot + "/run.log");

    // The client's run is long enough to join and be named; it then ends.
    const pid_t client = StartProgram(clientGame, clientRoot, 20 * kFrameRate,
                                      "Net.InitClient(\"127.0.0.1\", " + std::to_string(port) + ")");
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    const std::string clientLog = ReadLog(clientRoot + "/run.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << clientLog;

    const bool gone = AwaitLine(server, serverRoot + "/run.log", "Client net0 disconected!\n", &serverEnded);
    if (!serverEnded) {
        ::kill(server, SIGTERM);
        ::waitpid(server, &status, 0);
    }
    const std::string serverLog = ReadLog(serverRoot + "/run.log");
    EXPECT_TRUE(gone) << serverLog;
    EXPECT_NE(serverLog.find("Starting server at  'localhost' (127.0.0.1)...\n"), std::string::npos) << serverLog;
    EXPECT_NE(serverLog.find("Net: serving Levels/Crypt at 127.0.0.1:" + std::to_string(port) + "\n"),
              std::string::npos)
        << serverLog;
    const size_t joined = serverLog.find("Net: net0 joined (no name)\n");
    EXPECT_NE(joined, std::string::npos) << serverLog;
    EXPECT_NE(serverLog.find("Net: chat from 0: hello from net0\n"), std::string::npos) << serverLog;
    EXPECT_GT(serverLog.find("Client net0 disconected!\n"), joined);
    EXPECT_NE(clientLog.find("Net: joined 127.0.0.1:" + std::to_string(port) + " in Levels/Crypt\n"), std::string::npos)
        << clientLog;
    EXPECT_NE(clientLog.find("Net: my entity is net0\n"), std::string::npos) << clientLog;
    EXPECT_EQ(serverLog.find("LUA ERROR"), std::string::npos) << serverLog;
    EXPECT_EQ(clientLog.find("LUA ERROR"), std::string::npos) << clientLog;
}

// Saves made again and again from the menu level, where the travel book
// is up, each run killed at a random moment: every run loads the save the
// one before last finished (or the one it was writing, when that reached
// its end), never a damaged one, and a clean run loads the last.
TEST_F(ProgramRun, KillsDuringSavesLoseNoEarlierSave) {
    const std::string root = home.Root() + "/saver";
    const std::string console =
        "local r = Game.HardLoadGame() local s = Game.SoftLoadAutoSave() "
        "local v = Game.GetSaveVar('Gold') local g = tonumber(v or 0) or 0 "
        "print('Saver: loaded ' .. tostring(r) .. ' ' .. tostring(s) .. ' gold ' .. g) "
        "for i = g + 1, g + 1000000 do Game.SetSaveVar('Gold', tostring(i)) Game.SoftSaveAutoSave() "
        "local h = Game.HardSaveGame() if h ~= 0 then print('Saver: save failed ' .. tostring(h)) break end "
        "print('Saver: saved ' .. i) end";
    // The last number a run said it saved, from its log (0 when none).
    auto lastSaved = [](const std::string& log) {
        const size_t at = log.rfind("\nSaver: saved ");
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 14);
    };
    auto loaded = [](const std::string& log, int* gold) {
        const size_t at = log.find("Saver: loaded 0 true gold ");
        if (at == std::string::npos)
            return false;
        *gold = std::atoi(log.c_str() + at + 26);
        return true;
    };
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int saved = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The last run's log must not answer for this one before it starts.
        fs::remove(root + "/run.log");
        const pid_t pid = StartProgram(game, root, int(kMaxRunSeconds * kFrameRate), console);
        ASSERT_GT(pid, 0);
        bool ended = false;
        // The first run has no save to load.
        const std::string first = run == 0 ? "Saver: saved 1\n" : "Saver: loaded ";
        const bool started = AwaitLine(pid, root + "/run.log", first, &ended);
        if (started && !ended) {
            ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 400)(random)) * 1000);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        if (!ended)
            ::waitpid(pid, &status, 0);
        const std::string log = ReadLog(root + "/run.log");
        ASSERT_TRUE(started) << log;
        EXPECT_EQ(log.find("Saver: save failed"), std::string::npos) << log;
        EXPECT_EQ(log.find("Checksum differs"), std::string::npos) << log;
        if (run > 0) {
            int gold = -1;
            ASSERT_TRUE(loaded(log, &gold)) << log;
            // The save that was being written when the run before was killed
            // may have reached its end; none before it is lost.
            EXPECT_GE(gold, saved) << log;
            EXPECT_LE(gold, saved + 1) << log;
            saved = std::max(saved, gold);
        }
        saved = std::max(saved, lastSaved(log));
    }
    // A clean run loads the last save.
    const pid_t pid = StartProgram(game, root, 2,
                                   "local r = Game.HardLoadGame() local s = Game.SoftLoadAutoSave() "
                                   "print('Saver: loaded ' .. tostring(r) .. ' ' .. tostring(s) .. ' gold ' .. "
                                   "tostring(Game.GetSaveVar('Gold')))");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string log = ReadLog(root + "/run.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    int gold = -1;
    ASSERT_TRUE(loaded(log, &gold)) << log;
    EXPECT_GE(gold, saved) << log;
    EXPECT_LE(gold, saved + 1) << log;
}

// A run started to join a server that cannot be named ends at once with a
// failure exit and says why, instead of running on alone.
TEST_F(ProgramRun, AJoinThatCannotStartEndsTheRunWithAFailure) {
    ::setenv("DUSKMIRE_CONSOLE", "Net.InitClient(\"300.1.1.1\", 28086)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 1) << r.log;
    for (const char* line : {"ERROR : Net: '300.1.1.1' is no host: not a dotted address (four numbers 0-255)\n",
                             "ERROR : Net: cannot join '300.1.1.1' on port 28086\n",
                             "ERROR : the start line 'Net.InitClient(\"300.1.1.1\", 28086)' could not start its "
                             "network game; quitting\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
}

// Two clients in the crypt at once, each chatting twice: the server's script
// callbacks stay set, so it hears every join, chat and exit of both, each
// client's in order.
TEST_F(ProgramRun, TwoClientsAreHeardByTheServerScriptEveryTime) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    const std::string serverRoot = home.Root() + "/server";
    // Each client greets twice when it learns its entity.
    const std::string twoChats = "\nfunction init.NetPlayer(name)\n"
                                 "    print(\"Net: my entity is \" .. name)\n"
                                 "    Net.SendChatString(-1, \"hello from \" .. name)\n"
                                 "    Net.SendChatString(-1, \"bye from \" .. name)\n"
                                 "end\n";
    std::string clientRoots[2], clientGames[2];
    for (int i = 0; i < 2; ++i) {
        clientRoots[i] = home.Root() + "/client" + std::to_string(i);
        clientGames[i] = clientRoots[i] + "/game";
        fs::create_directories(clientRoots[i]);
        fs::copy(game, clientGames[i], fs::copy_options::recursive);
        std::ofstream(clientGames[i] + "/Scripts/init.lua", std::ios::app) << twoChats;
    }

    const std::string serverLogPath = serverRoot + "/run.log";
    const pid_t server = StartProgram(game, serverRoot, int(kMaxRunSeconds * kFrameRate),
                                      "Net.InitServer(\"Levels/Crypt\", 2, " + std::to_string(port) + ")");
    bool serverEnded = false;
    ASSERT_TRUE(AwaitLine(server, serverLogPath, "port " + std::to_string(port) + " binded!\n", &serverEnded))
        << ReadLog(serverLogPath);

    // The second client joins while the first is still in.
    const std::string join = "Net.InitClient(\"127.0.0.1\", " + std::to_string(port) + ")";
    pid_t clients[2];
    clients[0] = StartProgram(clientGames[0], clientRoots[0], 20 * kFrameRate, join);
    ASSERT_TRUE(AwaitLine(server, serverLogPath, "Net: net0 joined", &serverEnded)) << ReadLog(serverLogPath);
    clients[1] = StartProgram(clientGames[1], clientRoots[1], 20 * kFrameRate, join);
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(clients[i], &status, 0), clients[i]);
        const std::string clientLog = ReadLog(clientRoots[i] + "/run.log");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << clientLog;
        EXPECT_EQ(clientLog.find("LUA ERROR"), std::string::npos) << clientLog;
    }
    bool gone = true;
    for (const char* name : {"net0", "net1"})
        gone = AwaitLine(server, serverLogPath, std::string("Client ") + name + " disconected!\n", &serverEnded) &&
               gone;
    if (!serverEnded) {
        int status = 0;
        ::kill(server, SIGTERM);
        ::waitpid(server, &status, 0);
    }
    const std::string serverLog = ReadLog(serverLogPath);
    EXPECT_TRUE(gone) << serverLog;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "net" + std::to_string(i), index = std::to_string(i);
        size_t at = 0;
        for (const std::string& line : {"Net: " + name + " joined (no name)\n", "Net: chat from " + index +
                                                                                     ": hello from " + name + "\n",
                                         "Net: chat from " + index + ": bye from " + name + "\n",
                                         "Net: " + name + " left\n"}) {
            const size_t found = serverLog.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << serverLog;
            EXPECT_EQ(serverLog.find(line, found + 1), std::string::npos) << line << serverLog; // heard once
            if (found != std::string::npos)
                at = found + 1;
        }
    }
    EXPECT_EQ(serverLog.find("LUA ERROR"), std::string::npos) << serverLog;
}

// The puzzle pages, run from the start-up console in the first level: the
// factory makes every puzzle kind, the pages set them up through the
// "Scorer" library and item members, and the solved runes call the module
// back once. (The first level's menu keeps HUD items from drawing; the
// drawing is tested on the OpenGL backend.)
TEST_F(ProgramRun, PuzzlePagesRunInTheFirstLevel) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Puzzles.ShowMusicBox() Puzzles.TintMusicBox(200, 0, 0) Puzzles.ShowEclipse(3, 1, 12) "
             "Puzzles.ShowPan() Puzzles.TakeRune(2) Puzzles.StartRunes() Puzzles.SolveRunes()",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Puzzle: runes solved\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Puzzle: music box shown\n", "Puzzle: music box colour 200 0 0\n",
                             "Puzzle: eclipse shown\n", "Puzzle: rune panel shown\n", "Puzzle: rune 2 taken\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    const size_t solved = At(r, "Puzzle: runes solved\n");
    ASSERT_NE(solved, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Puzzle: runes solved\n", solved + 1), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "minimal: HUD item kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The HUD's media items on the sample: the gate's trigger unlocks achievement
// 1 in the local store and the platform's unlock queues the banner, which
// shows the trophy's title; the crypt's HUD module launches its sparks and the
// last one's end-of-step callback reports.
TEST_F(ProgramRun, GateUnlocksTheBannerAndTheCryptsSparksEnd) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"HUD: achievement banner 1 \"Into the Crypt\"\n", "HUD: sparks done\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // the banner starts inside the unlock, before the script's line
    const size_t banner = At(r, "HUD: achievement banner 1 \"Into the Crypt\"\n");
    ASSERT_NE(banner, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: achievement unlocked\n", banner), std::string::npos) << r.log;
    const size_t launched = At(r, "HUD: sparks launched\n");
    ASSERT_NE(launched, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: sparks done\n", launched), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("HUD: sparks done\n", r.log.find("HUD: sparks done\n") + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's script loads the navigation graphs committed with the sample
// instead of building them again.
TEST_F(ProgramRun, CryptLoadsItsCommittedNavigationGraphs) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Graphs: crypt loaded"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "Graphs: crypt loaded 2D 1 3D 1\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Graphs: crypt built"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// With its graph folder emptied, as scripts/make_sample_graphs.sh leaves it,
// the crypt builds both graphs again and writes the committed bytes.
TEST_F(ProgramRun, CryptRebuildsItsGraphsToTheCommittedBytes) {
    const fs::path folder = fs::path(game) / "Levels/Crypt/AI";
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::remove(entry.path());
    }
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Graphs: crypt loaded"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "Graphs: crypt built 2D 1 3D 1\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Graphs: crypt loaded 2D 1 3D 1\n"), std::string::npos) << r.log;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(DUSKMIRE_SAMPLE_DATA) / "Levels/Crypt/AI")) {
        std::ifstream a(entry.path(), std::ios::binary), b(folder / entry.path().filename(), std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string written((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, committed) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 8);
}

// The crypt's life bar counts experience: 25 at once at the start, then 10
// flying from the guard when it is hurt; the gauges over the characters, the
// stamina meter and Kestrel's head are on.
TEST_F(ProgramRun, CryptLifeBarGivesExperienceAtStartAndWhenTheGuardIsHurt) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: experience 10\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "HUD: experience 25\n");
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_GT(At(r, "HUD: experience 10\n"), start) << r.log;
    EXPECT_NE(At(r, "HUD: enemy status on\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: focus meter on\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: head 0\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "animation -1 out of range in model 'Kestrel.M3D'"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's opening: the HUD module fades in, shows cinema bars and a
// pop-up, builds its menu page with the chat lines and says a short line
// whose end callback reports.
TEST_F(ProgramRun, CryptOpeningSpeaksItsLineAndReportsTheEnd) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: speech ended\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "HUD: layer 0 built, 3 items\n");
    ASSERT_NE(built, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: speech ended\n", built), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's mission badge is set at the start with its last state read
// back; the modal message, brought forward to the second second, is
// accepted for the player at the sixth and reports it; the pad prompts
// are drawn while the tutorial runs; the short credit list rolls past and
// its exit function reports once.
TEST_F(ProgramRun, CryptMissionBadgeModalMessagePadPromptsAndCredits) {
    std::ofstream(game + "/Scripts/Hud.lua", std::ios::app) << "Hud.modalAt = 2\nHud.acceptAt = 6\nHud.creditsAt = 1\n";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: modal accepted\n", "HUD: credits done\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "HUD: mission badge set, last status 0\n"), std::string::npos) << r.log;
    const size_t shown = At(r, "HUD: modal shown\n");
    ASSERT_NE(shown, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: modal accepted\n", shown), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: pad prompt drawn\n"), std::string::npos) << r.log;
    const size_t open = At(r, "HUD: credits open\n");
    ASSERT_NE(open, std::string::npos) << r.log;
    const size_t done = r.log.find("HUD: credits done\n", open);
    ASSERT_NE(done, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("HUD: credits done\n", done + 1), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The frame makes the vegetation effect in its slot, the map build grows the
// first room's grass blades from the grass map through the vegetation
// builders, and the level script lets the wind blow; the level still ends
// cleanly.
TEST_F(ProgramRun, SampleLevelGrowsItsGrassForTheVegetationPass) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: the wind sways the grass\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("RTVegetation\n"), std::string::npos) << r.log;
    // 400 points, a quad blade each.
    EXPECT_NE(At(r, "BuildMap: grass map grew 800 blade triangles\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : RTVegetation"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The frame makes the self-shadow and volumetric effects by default and the
// shadow volumes only when asked; their programs build.
TEST_F(ProgramRun, TheFrameMakesTheSelfShadowAndVolumetricEffects) {
    RunResult r = RunProgram(game, 5);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("RTSelfShadow\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTVolumetricLighting\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTShadowVolume\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTSelfShadow: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTVolumetricLighting: "), std::string::npos) << r.log;
}

// The frame makes the reflection, terrain and waves effects; the nave's pool
// hands its plane over while it is drawn, and the next frame's reflection
// draws the world mirrored about the pool's surface.
TEST_F(ProgramRun, CryptPoolHandsItsPlaneToTheReflection) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"RTReflection: first image about the plane ("});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t reflection = At(r, "RTReflection\n");
    ASSERT_NE(reflection, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[RT] (ARGB_8) (640x360)", reflection), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTTerrain\n"), std::string::npos) << r.log;
    // The cloister's snow strip without red in its vertex colours.
    EXPECT_NE(At(r, "RTTerrain: triangles without snow or moss moved to 'CloisterSnow [BLACKRED]'"),
              std::string::npos)
        << r.log;
    // The chapel mosaic's cells of one stone each draw with a one-layer copy.
    for (const char* copy : {"ChapelMosaic [A]", "ChapelMosaic [B]"})
        EXPECT_NE(At(r, std::string("GBuffer: one-layer multitexture triangles moved to '") + copy + "'\n"),
                  std::string::npos)
            << copy << r.log;
    // The cloister's ice finds its mask by its standard diffuse map's name.
    EXPECT_NE(At(r, "FILE LOAD: Levels/Crypt/Textures/ice-ICEMASK.tga\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTTerrain: material 'CloisterIce': ice mask 'Levels/Crypt/Textures/ice-ICEMASK.bmp'\n"),
              std::string::npos)
        << r.log;
    const size_t water = At(r, "RTWaves: first water surface drawn");
    ASSERT_NE(water, std::string::npos) << r.log;
    // The pool's ripples run through their sixteen-frame strip.
    EXPECT_NE(r.log.find("RTWaves: the water's bump map runs 16 frame(s)\n", water), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTReflection: first image about the plane (0.000, 1.000, 0.000, -6.000)", water),
              std::string::npos)
        << r.log;
    for (const char* bad : {"ERROR : RTReflection", "ERROR : RTWaves", "ERROR : RTTerrain", "LUA ERROR"})
        EXPECT_EQ(r.log.find(bad), std::string::npos) << bad << "\n" << r.log;
}

// The crypt runs the pixel motion blur's composite in its frames and the
// aberration over its light texture 93 while the chest bursts open; every
// program of the motion and overlay effects builds.
TEST_F(ProgramRun, CryptBlursMotionAndShimmersAsTheChestOpens) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"RTPixelMotionBlur: first composite (", "RTAberration: first pass over a 4-frame strip\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTPixelMotionBlur: first composite (1280x720)"), std::string::npos) << r.log;
    const size_t raised = r.log.find("Crypt: aberration raised\n", crypt);
    ASSERT_NE(raised, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTAberration: first pass over a 4-frame strip\n", raised), std::string::npos) << r.log;
    for (const char* file : {"RenderEffect/PixelMotionBlur", "RenderTarget/PixelMotionBlur", "RenderTarget/Blobs",
                             "RenderTarget/Aberration"})
        EXPECT_EQ(r.log.find(std::string("ERROR : ") + file), std::string::npos) << file << "\n" << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's companion: made once the lycanthrope is gone, Mirela follows
// Kestrel (the script logs how far she is every 2 s), then walks to her spot
// when the script sends her there with a go-and-act move.
TEST_F(ProgramRun, CryptCompanionFollowsKestrelAndReachesHerSpot) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "lycanthrope cycle runs in the normal build only";
#endif
    RunResult r = RunLycanFight({"Companion: Mirela reached her spot\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Enemy: Lycan dies\n",
        "Companion: Mirela made\n",
        "Companion: Mirela follows Kestrel (",
        "Companion: Mirela goes to (",
        "Companion: Mirela reached her spot\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Companion: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's flocks: the bat group's squeaking followers, the perching crow
// flock that rises 10 s in and settles on its second post, and the crow
// swarm deleted at the end of its patrol chain.
TEST_F(ProgramRun, CryptFlocksSqueakArriveAndFinish) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Creature: AttrezzoBat0 squeaks", "Creature: crow flock arrived at",
                              "Creature: crow swarm done"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Creatures: flocks placed\n", "Creature: AttrezzoBat0 squeaks\n",
                             "Creature: AttrezzoBat12 squeaks\n", "Creature: BatLeader at (",
                             "Creature: crow swarm done\n"})
        EXPECT_NE(r.log.find(line), std::string::npos) << line << r.log;
    const size_t rises = r.log.find("Creature: crow flock rises\n");
    ASSERT_NE(rises, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Creature: crow flock arrived at CrowPostB\n", rises), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Creatures: flocks not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL, in the crypt's view when the lycanthrope is first hit: Kestrel's
// life gauge stands over his head in the middle of the frame, full and green
// with its white outline and the orange stamina orbs on both sides, and the
// stamina meter's orange slots show at the left edge, halfway down. The head
// item's box at the top (x 270 to 370, y 20 to 120 of the 640 by 480 layer)
// shows the sample figure's head close up over the sky behind it.
// (The sheet's slots were once 8 by 8 texels, dots of a few pixels whose
// count passed or failed by one.)
TEST_F(ProgramRun, CryptShowsKestrelsGaugeAndTheStaminaMeterOnOpenGL) {
    const std::string shot = home.Root() + "/gauges.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Enemy: Lycan hit by Kestrel, life 60\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "HUD: enemy status on\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "bShowLifeBar can't write"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    auto count = [&](float x0, float x1, float y0, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * float(s.rows)); y < int(y1 * float(s.rows)); ++y)
            for (int x = int(x0 * float(s.width)); x < int(x1 * float(s.width)); ++x) {
                const std::array<int, 3> c = s.Pixel(x, y);
                n += test(c[0], c[1], c[2]) ? 1 : 0;
            }
        return n;
    };
    auto green = [](int r, int g, int b) { return g > 220 && r < 40 && b < 40; };
    auto orange = [](int r, int g, int b) { return r > 220 && g > 90 && g < 170 && b < 100; };
    // the slots' orange lit further by their glow
    auto warm = [](int r, int g, int b) { return r > 220 && g > 100 && g < 230 && b < 110 && b < g - 40; };
    // The gauge stands the body height over Kestrel's root, below the frame's middle.
    EXPECT_GT(count(0.44f, 0.56f, 0.58f, 0.68f, green), 50) << "the gauge over Kestrel";
    EXPECT_GT(count(0.35f, 0.7f, 0.58f, 0.68f, orange), 20) << "the stamina orbs round it";
    EXPECT_GT(count(0.0f, 0.2f, 0.47f, 0.53f, warm), 30) << "the stamina meter's slots";
    auto grey = [](int r, int g, int b) {
        return r > 90 && r < 170 && std::abs(r - g) < 8 && std::abs(g - b) < 8;
    };
    // The head box shows the top of the figure close up: the sky over its
    // head inside the box, its top in the box's upper half, its body running
    // out at the bottom and filling much of the box's width. (The whole figure
    // standing small in the middle was a thin column; an empty box, sky.)
    const float layerWidth = float(s.rows) * 640.0f / 480.0f, scale = float(s.rows) / 480.0f;
    const int bx0 = int((float(s.width) - layerWidth) / 2 + 270 * scale), bx1 = int(float(bx0) + 100 * scale);
    const int by0 = int(20 * scale), by1 = int(120 * scale);
    int top = -1, bottom = -1, widest = 0;
    for (int y = by0; y < by1; ++y) {
        int n = 0;
        for (int x = bx0; x < bx1; ++x) {
            const std::array<int, 3> c = s.Pixel(x, y);
            n += grey(c[0], c[1], c[2]) ? 1 : 0;
        }
        if (n > (bx1 - bx0) / 10) {
            top = top < 0 ? y : top;
            bottom = y;
        }
        widest = std::max(widest, n);
    }
    EXPECT_GT(top, by0 + (by1 - by0) / 20) << "the sky over the head, inside the box";
    EXPECT_LT(top, (by0 + by1) / 2) << "the head's top in the box's upper half";
    EXPECT_GE(bottom, by1 - 2) << "the body runs out at the bottom";
    EXPECT_GT(widest, (bx1 - bx0) / 2) << "close up: the figure fills much of the box's width";
}

// On OpenGL the crypt's lesser lycanthrope shows in its own dark red where
// its entity projects. Once it has seen Kestrel the run's script turns the
// follow camera on it from 400 units towards Kestrel, then logs the point it
// projects to (in the 2D layer's 640 by 480 units, whose width the frame's
// aspect scales) and holds the world still, so the last frame shows that
// moment. (Black there meant a figure without vertex colours: the G-buffer's
// surface colour is its picture times them.)
TEST_F(ProgramRun, CryptLycanthropeShowsDarkRedWhereItProjectsOnOpenGL) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local lycanLooks = init.LycanLooks
function init.LycanLooks()
    lycanLooks()
    local lycan, kestrel = Game.GetEntity("Lycan"), Game.GetEntity("Kestrel")
    local cam = Game.GetEntity("PlayerCam")
    if init.lycanFramed or lycan == nil or kestrel == nil or cam == nil or not init.lycanSaw then
        return
    end
    init.lycanFramed = true
    -- On its clear line to Kestrel, 80 above it, looking at a point 70 above
    -- its middle: it stands below the view's middle.
    local p, k = lycan.Pos, kestrel.Pos
    local dx, dz = k.x - p.x, k.z - p.z
    local d = math.sqrt(dx * dx + dz * dz)
    local yaw = math.deg(math.atan2(-dx, -dz))
    cam:ForceCameraParams(p.x + 400 * dx / d, p.y + 80, p.z + 400 * dz / d, math.deg(math.atan2(10, 400)), yaw, 0,
                          60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "lycanframe", "init.LycanFrame")
end
function init.LycanFrame()
    Game.Pause(true)
    local x, y = Scorer.Get2DPos(Game.GetEntity("Lycan").Pos)
    print(string.format("Frame: Lycan at %.2f %.2f", x, y))
end
)";
    const std::string shot = home.Root() + "/lycan.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    // A smaller frame keeps the software renderer quicker.
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: Lycan at "});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: Lycan at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: Lycan at %f %f", &vx, &vy), 2) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    const int width = s.width, h = s.rows;
    int px = 0, py = 0;
    s.HudPixel(vx, vy, &px, &py);
    ASSERT_GE(px, 2);
    ASSERT_LT(px, width - 2);
    ASSERT_GE(py, 2);
    ASSERT_LT(py, h - 2);
    // The mean colour of the 5 by 5 pixels round the point.
    const std::array<int, 3> mean = s.Mean(px, py, 2);
    const int red = mean[0], green = mean[1], blue = mean[2];
    // The halls are dim under the sky light's night-blue ambient: red enough to see, and red over the rest.
    EXPECT_GT(red, 15) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * green) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
}

// The arena's fight: the start line hands the fighters' names over through
// InitLuaLine (a level load deletes every save variable), the arena's script
// reads them at its first step and makes each fighter with its kind's AI.
RunResult RunArena(const std::string& game, const std::string& fight, const std::vector<std::string>& awaited,
                   const std::string& screenshot = "") {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"" + fight +
                             "\")]]) Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, screenshot, awaited);
    ::unsetenv("DUSKMIRE_CONSOLE");
    return r;
}

// The action a fighter's "plays" lines show, each in the order they come.
std::vector<std::string> ArenaPlays(const RunResult& r, const std::string& fighter) {
    std::vector<std::string> actions;
    const std::string head = "Arena: " + fighter + " plays ";
    for (size_t at = r.log.find(head); at != std::string::npos; at = r.log.find(head, at + 1)) {
        const size_t from = at + head.size();
        actions.push_back(r.log.substr(from, r.log.find('\n', from) - from));
    }
    return actions;
}

bool PlaysAnyOf(const std::vector<std::string>& played, const std::set<std::string>& wanted) {
    return std::any_of(played.begin(), played.end(), [&](const std::string& a) { return wanted.count(a) > 0; });
}

// A kind built before the arena: the lesser lycanthrope comes out of its
// corner, attacks Kestrel, takes his blows (the third leaves it below its
// crazy threshold, so the fourth is the crystal's) and falls within the
// fight's 30 s.
TEST_F(ProgramRun, ArenaLesserLycanthropeFightsKestrelAndFalls) {
    RunResult r = RunArena(game, "LycanthropeLesser", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Arena: level Levels/Arena running\n",
        "Graphs: arena loaded 2D 1 3D 1\n",
        "Player: Kestrel in the arena\n",
        "Arena: fight LycanthropeLesser\n",
        "Arena: LycanthropeLesser01 (LycanthropeLesser) enters, life 100\n",
        "Arena hook: AIEnemy.ObtainEnemyLevelFor(LycanthropeLesser01)\n",
        "Arena: Kestrel strikes LycanthropeLesser01\n",
        "Arena: LycanthropeLesser01 life 75\n",
        "Arena: Kestrel strikes LycanthropeLesser01 with the crystal\n",
        "Arena: LycanthropeLesser01 dies\n",
        "Arena: fight over after ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "standing: none\n"), std::string::npos) << r.log;
    const std::vector<std::string> played = ArenaPlays(r, "LycanthropeLesser01");
    EXPECT_TRUE(PlaysAnyOf(played, {"Attack", "Attack0", "Attack1", "RunAttack"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(played, {"RelaxCombat", "RelaxCombat1"})) << r.log;
    // each line a change of its action
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]) << i;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The warg and the sword master together: both attack Kestrel and stand in
// their combat idles between attacks; the warg's catch is a hook the arena
// records; the crystal's blow drives the warg crazy and lifts its life to
// its crazy threshold (30 % of 120).
TEST_F(ProgramRun, ArenaWargAndSwordMasterAttackAndIdle) {
    RunResult r = RunArena(game, "WargGreat,SwordMaster", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight WargGreat, SwordMaster\n", "Arena: WargGreat01 (Warg) enters, life 120\n",
                             "Arena: SwordMaster01 (SwordMaster) enters, life 150\n",
                             "Arena: Kestrel strikes WargGreat01 with the crystal\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    const std::vector<std::string> warg = ArenaPlays(r, "WargGreat01");
    const std::vector<std::string> master = ArenaPlays(r, "SwordMaster01");
    EXPECT_TRUE(PlaysAnyOf(warg, {"Attack", "Attack1", "Attack2"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(master, {"Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack1b", "AttackThrust",
                                    "AttackWave", "AttackAir", "BlockBreaker"}))
        << r.log;
    const std::set<std::string> idles = {"RelaxCombat", "RelaxCombat0", "RelaxCombat1"};
    EXPECT_TRUE(PlaysAnyOf(warg, idles)) << r.log;
    EXPECT_TRUE(PlaysAnyOf(master, idles)) << r.log;
    const size_t crystal = At(r, "Arena: Kestrel strikes WargGreat01 with the crystal\n");
    EXPECT_NE(r.log.find("Arena: WargGreat01 life 36\n", crystal), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: WargGreat01 plays Crazy\n", crystal), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The giant spider and the chupacabra: the spider bites or spits web balls
// (each ends through "SpiderGiant.MissileDeleted"); the chupacabra shows
// itself and vanishes along its chain of points, then hides at its end and
// taunts Kestrel through team-talk lines.
TEST_F(ProgramRun, ArenaSpiderSpitsAndChupacabraHidesAndTaunts) {
    RunResult r = RunArena(game, "SpiderGiant,Chupacabra", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight SpiderGiant, Chupacabra\n",
                             "Arena: SpiderGiant01 (SpiderGiant) enters, life 1000\n",
                             "Arena: Chupacabra01's chain of 4 points\n",
                             "Arena: Chupacabra01 (Chupacabra) enters, life 300\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const std::vector<std::string> spider = ArenaPlays(r, "SpiderGiant01");
    EXPECT_TRUE(PlaysAnyOf(spider, {"SpitInit", "Attack", "Attack0"})) << r.log;
    // A turn each second, Kestrel's blows sparing its spits: a web ball flies
    // within the fight, and its end comes through the hook.
    const size_t spit = At(r, "Arena: SpiderGiant01 spits SpiderWeb1\n");
    ASSERT_NE(spit, std::string::npos) << r.log;
    const size_t hit = r.log.find("Arena hook: SpiderGiant.MissileDeleted(0, SpiderWeb1)\n", spit);
    const size_t timedOut = r.log.find("Arena hook: SpiderGiant.MissileDeleted(1, SpiderWeb1)\n", spit);
    EXPECT_TRUE(hit != std::string::npos || timedOut != std::string::npos) << r.log;
    // Along the chain: shown and gone at each point before it hides.
    const std::vector<std::string> chupi = ArenaPlays(r, "Chupacabra01");
    EXPECT_GE(std::count(chupi.begin(), chupi.end(), "Appear"), 2) << r.log;
    EXPECT_GE(std::count(chupi.begin(), chupi.end(), "Disappear"), 2) << r.log;
    const size_t taunt = At(r, "Arena hook: TeamTalk.PlaySingleChat(CHUPACABRA_0");
    ASSERT_NE(taunt, std::string::npos) << r.log;
    EXPECT_LT(r.log.rfind("Arena: Chupacabra01 plays Disappear\n", taunt), taunt) << r.log;
    EXPECT_EQ(r.log.find("Arena: Chupacabra01 plays Disappear\n", taunt), std::string::npos)
        << "hidden, it stays" << r.log;
}

// Two small trolls and a big one: the small ones fetch the arena's rocks
// and throw them or run at Kestrel, and escape; the big one attacks, knocks
// small trolls out of its way and rages once its life falls below its
// threshold.
TEST_F(ProgramRun, ArenaTrollsEscapeAttackAndRage) {
    RunResult r = RunArena(game, "TrollSmall,TrollSmall,TrollBig", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: 4 rocks for TrollSmall, a club for TrollBig\n",
                             "Arena: fight TrollSmall, TrollSmall, TrollBig\n",
                             "Arena: TrollSmall01 (TrollSmall) enters, life 100\n",
                             "Arena: TrollSmall02 (TrollSmall) enters, life 100\n",
                             "Arena: TrollBig01 (TrollBig) enters, life 1000\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    std::vector<std::string> small = ArenaPlays(r, "TrollSmall01");
    const std::vector<std::string> second = ArenaPlays(r, "TrollSmall02");
    small.insert(small.end(), second.begin(), second.end());
    const auto starts = [&](const char* head) {
        return std::any_of(small.begin(), small.end(), [&](const std::string& a) { return a.rfind(head, 0) == 0; });
    };
    // a throw, not the idle that only names the rock
    const bool thrown = std::any_of(small.begin(), small.end(), [](const std::string& a) {
        return a.rfind("ThrowRock", 0) == 0 && a.rfind("ThrowRockNone", 0) != 0;
    });
    EXPECT_TRUE(thrown || starts("RunAttack")) << r.log;
    EXPECT_TRUE(starts("Escape")) << r.log;
    // the big troll's push
    EXPECT_TRUE(starts("HitTrollBig")) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "TrollBig01"), {"Attack", "Attack0", "Attack1", "AttackTrollBig",
                                                        "AttackTrollBig0", "RunAttack", "RunAttack0", "RunRage",
                                                        "AttackGround", "PickAttack", "BlockFrontAttack"}))
        << r.log;
    const std::string rageLine = "Arena hook: TrollBig.OnStartRageFX(TrollBig01)\n";
    const size_t rage = At(r, rageLine);
    EXPECT_NE(rage, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("TrollBig.OnStartRageFX", rage + rageLine.size()), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two goblins and a warthog: the goblins strike and throw grenades that warn
// before they blow; the warthog charges down its free lane, and once Kestrel
// has stepped away from it (500 units or more) it offers its back and a
// goblin climbs on.
TEST_F(ProgramRun, ArenaGoblinsThrowGrenadesBesideTheWarthog) {
    RunResult r = RunArena(game, "Goblin,Goblin,Warthog", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Goblin, Goblin, Warthog\n", "Arena: Goblin01 (Goblin) enters, life 100\n",
                             "Arena: Goblin02 (Goblin) enters, life 100\n",
                             "Arena: Warthog01 (Warthog) enters, life 200\n", "Arena hook: Goblin.ThrowGrenade(Goblin0",
                             "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    std::vector<std::string> goblins = ArenaPlays(r, "Goblin01");
    const std::vector<std::string> second = ArenaPlays(r, "Goblin02");
    goblins.insert(goblins.end(), second.begin(), second.end());
    EXPECT_TRUE(PlaysAnyOf(goblins, {"Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0"})) << r.log;
    // the first grenade warns before it blows
    const size_t warned = At(r, "Arena hook: Goblin.OnGrenadeAboutToExplode(GoblinGrenade1)\n");
    EXPECT_NE(warned, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Goblin.ExplodeGrenade(GoblinGrenade1)\n", warned), std::string::npos) << r.log;
    // the charge, and a goblin on the warthog's back after Kestrel stepped away
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Warthog01"), {"AttackSpecial"})) << r.log;
    const size_t stepped = At(r, "Arena: Kestrel steps away from Warthog01 to (");
    ASSERT_NE(stepped, std::string::npos) << r.log;
    const size_t caught = r.log.find("Arena hook: Goblin.CatchWarthog(Goblin0", stepped);
    ASSERT_NE(caught, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(", Warthog01)\n", caught), std::string::npos) << r.log;
    EXPECT_TRUE(PlaysAnyOf(goblins, {"WtRideCatchedInit"})) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two goblins with the catch information on: 20 s in the arena hides every
// loose grenade, each listed one through the "Goblin" module's effect hook,
// and the enemies' sampler shows Kestrel catchable while he stands and not
// while he walks (the AI trace channel carries those lines).
TEST_F(ProgramRun, ArenaGoblinFightHidesGrenadesAndShowsCatchTime) {
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Goblin,Goblin\") "
             "Game.CreateSaveVar(\"ArenaShowCatch\", \"1\")]]) Game.LoadLevel(\"Levels/Arena\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: grenades hidden"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    const size_t shown = At(r, "Arena: catch info shown\n");
    ASSERT_NE(shown, std::string::npos) << r.log;
    const size_t standing = r.log.find("PLAYER ENABLE TO CATCH: Time: ", shown);
    const size_t walks = r.log.find("Arena: Kestrel plays Walk\n", shown);
    ASSERT_NE(walks, std::string::npos) << r.log;
    EXPECT_LT(standing, walks) << r.log;
    EXPECT_NE(r.log.find("PLAYER NOT ENABLE TO CATCH\n", walks), std::string::npos) << r.log;
    const size_t stands = r.log.find("Arena: Kestrel plays Relax\n", walks);
    ASSERT_NE(stands, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("PLAYER ENABLE TO CATCH: Time: ", stands), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena: catch info hidden\n"), std::string::npos) << r.log;

    const size_t rolled = At(r, "Arena: a grenade rolls in at (");
    const size_t hidden = At(r, "Arena: grenades hidden\n");
    ASSERT_NE(hidden, std::string::npos) << r.log;
    const size_t hook = r.log.find("Arena hook: Goblin.HideGrenadeFX(ArenaGrenade)\n", rolled);
    EXPECT_LT(hook, hidden) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The witch: she flies out round her pivot over the arena, launches her crows
// (they fly at Kestrel and back to her), throws eggs until three children
// have hatched, launches her crows again and then screams; the children
// attack Kestrel. She reports to the scorer, is stunned at her landing once
// the level starts it after her first crazy state, and recovers after the
// recover scene.
TEST_F(ProgramRun, ArenaWitchFliesLaunchesAndIsStunned) {
    RunResult r = RunArena(game, "Witch", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Witch\n", "Arena: Witchie (Witch) enters, life 1000\n",
                             "Arena hook: Witch.UpdateScorer()", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    const std::vector<std::string> witch = ArenaPlays(r, "Witchie");
    EXPECT_TRUE(PlaysAnyOf(witch, {"FlyInitLeft", "FlyInitRight"})) << r.log;
    EXPECT_NE(At(r, "Arena hook: Witch.LaunchCrows(Witchie"), std::string::npos) << r.log;
    // her launches in their order: the crows twice, then the scream, with the
    // eggs (no child left) after the first (her throws run into one another)
    std::vector<std::string> launches;
    for (const std::string& a : witch)
        if ((a == "AttackCrow" || a == "ScreamInit" || a == "ThrowEgg") && (launches.empty() || launches.back() != a))
            launches.push_back(a);
    const std::vector<std::string> order = {"AttackCrow", "ThrowEgg", "AttackCrow", "ScreamInit"};
    ASSERT_GE(launches.size(), order.size()) << r.log;
    EXPECT_TRUE(std::equal(order.begin(), order.end(), launches.begin())) << r.log;
    // each egg hatches a child until three live; her crows come back to her
    const size_t egg = At(r, "Arena hook: Witch.ThrowEgg(Witchie)\n");
    ASSERT_NE(egg, std::string::npos) << r.log;
    const size_t third = r.log.find("Arena: WitchChild03 hatches, life 100\n", egg);
    EXPECT_NE(third, std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Arena: WitchChild04 hatches"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Witch.RestoreCam()\n", third), std::string::npos) << r.log;
    std::vector<std::string> children;
    for (const char* child : {"WitchChild01", "WitchChild02", "WitchChild03"}) {
        const std::vector<std::string> played = ArenaPlays(r, child);
        children.insert(children.end(), played.begin(), played.end());
    }
    EXPECT_TRUE(PlaysAnyOf(children, {"Charge", "Attack", "Attack0", "Attack1", "AttackWing", "AttackWing0",
                                      "AttackWing1", "Kamikaze", "Breath", "AttackAir"}))
        << r.log;
    const size_t crazy = At(r, "Arena: Witchie plays Crazy\n");
    const size_t start = At(r, "Arena: Witchie StartStunning\n");
    ASSERT_NE(crazy, std::string::npos) << r.log;
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_LT(crazy, start) << r.log;
    const size_t stunned = r.log.find("Arena: Witchie plays Stunned\n", start);
    EXPECT_NE(stunned, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Witchie recovers\n", stunned), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two ghouls and a gremlin: the ghouls feed at the arena's spots until the
// pack is woken; the first falls, its corpse is placed where it fell, and
// the second, hurt below its dinner threshold, eats it and turns berserker;
// the gremlin, entering on the raised ledge, sinks towards Kestrel's height
// and spits or throws.
TEST_F(ProgramRun, ArenaHurtGhoulEatsTheFallenAndTurnsBerserker) {
    RunResult r = RunArena(game, "Ghoul,Ghoul,Gremlin", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Arena: fight Ghoul, Ghoul, Gremlin\n",
        "Arena: hungerpoint ArenaHunger01 at ",
        "Arena: Ghoul01 (Ghoul) enters, life 400\n",
        "Arena: Ghoul02 (Ghoul) enters, life 400\n",
        "Arena: Gremlin01 (Gremlin) enters, life 300\n",
        "Arena hook: Ghoul.OnStopEating()\n",
        "Arena: Ghoul01 dies\n",
        "Arena: ghouldeath ArenaCorpse_Ghoul01 at ",
        "Arena hook: Ghoul.OnEnterBerserker(Ghoul02)\n",
        "Arena: fight over after ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Ghoul02"), {"EatCorpse"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Gremlin01"), {"Throw", "Spit"})) << r.log;
    // It enters on the raised ledge, more than its chase height above Kestrel.
    const size_t gremlin = At(r, "Arena: Gremlin01 (Gremlin) enters, life 300\n");
    EXPECT_NE(r.log.find("AI: Gremlin01 sinks towards Kestrel's height\n", gremlin), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two zombies and a reaper: a zombie far from Kestrel rises near him inside
// the arena's "ZOMBIE_ZONE", and the reaper attacks or counters.
TEST_F(ProgramRun, ArenaZombiesRiseAndTheReaperAttacks) {
    RunResult r = RunArena(game, "Zombie,Zombie,Reaper", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Zombie, Zombie, Reaper\n", "Arena: ZOMBIE_ZONE at ",
                             "Arena: Zombie01 (Zombie) enters, life 100\n", "Arena: Reaper01 (Reaper) enters, life 100\n",
                             "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Zombie01"), {"Appear"}) || PlaysAnyOf(ArenaPlays(r, "Zombie02"), {"Appear"}))
        << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Reaper01"), {"Attack", "Attackb"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content in the arena: two later ghouls feed at their spots until
// Kestrel's blow ends the meal in berserker mode, then vomit; the reaper is
// the later content's: it attacks in its turns, counters Kestrel pressing it
// and later fights in colour.
TEST_F(ProgramRun, ArenaLaterGhoulsFeedTurnBerserkerAndVomit) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaDLC\", \"1\") "
                             "Game.CreateSaveVar(\"ArenaFight\", \"GhoulDLC,GhoulDLC,Reaper\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Arena: fight GhoulDLC, GhoulDLC, Reaper\n",
        "Arena: the later content plays\n",
        "Arena: hungerpoint ArenaHungerDLC01 at ",
        "Arena: GhoulDLC01 (GhoulDLC) enters, life 400\n",
        "Arena: Reaper01 (Reaper) enters, life 100\n",
        "plays EatCorpse\n",
        "Arena: Kestrel strikes GhoulDLC0",
        "Arena hook: GhoulDLC.OnEnterBerserker(GhoulDLC0",
        "plays Vomit\n",
        "Arena: fight over after ",
    };
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The script's switch to the later content is taken: a refused one
    // leaves the arena the first reaper.
    EXPECT_EQ(At(r, "'PlayingDLC' global variable must be"), std::string::npos) << r.log;
    const size_t pressed = At(r, "Arena: Kestrel presses Reaper01\n");
    ASSERT_NE(pressed, std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena: Reaper01 plays Attack\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Reaper01 plays Attackb\n", pressed), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena: Reaper01 fights in colour 1\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "is not built"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The boss halls' first hall: the necromancer charges, raises its zombies
// and sends each a ball, which brings it to life.
TEST_F(ProgramRun, BossHallsNecromancerChargesAndInvokes) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Necromancer\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Necromancer hall\n", "Arena: fight Necromancer\n",
                          "Arena: Necromancer01 (Necromancer) enters, life 1000\n",
                          "Arena hook: Necromancer.CreateBall(Necromancer01, ", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Necromancer01"), {"Charge"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Necromancer01"), {"InvokeZombies"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The mechanical monster in its hall: its first segment boundary launches the
// recharge scene, later ones send it running to its recharge point, and once
// its hall module has switched on the second phase it pulls the hall's pieces.
TEST_F(ProgramRun, BossHallsMechanicalMonsterRechargesAndPullsPieces) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"MechanicalM\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the MechanicalM hall\n", "Arena: fight MechanicalM\n",
                          "Arena: MechanicalM01 (MechanicalM) enters, life 1000\n",
                          "Arena hook: MechanicalM.LaunchFirstRechargeScene(MechanicalM01, ",
                          "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "MechanicalM01"), {"RechargeRun", "Recharge"})) << r.log;
    const size_t phase2 = At(r, "Arena hook: MechanicalM.OnPhase2(MechanicalM01)");
    ASSERT_NE(phase2, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: MechanicalM.OnMagnetObject(MechanicalM01, MechPiece", phase2), std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The butcher in its kitchen: it fetches what lies around and drinks, throws
// or wears it, and below its threshold puts on its helmet.
TEST_F(ProgramRun, BossHallsButcherPicksUpAndPutsOnItsHelmet) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Butcher\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Butcher hall\n", "Arena: fight Butcher\n",
                          "Arena: Butcher01 (Butcher) enters, life 1000\n",
                          "Arena hook: Butcher.OnWithHelmet(Butcher01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Butcher01"),
                           {"PickBottle", "PickKnife", "PickJam", "PickCauldronLeft", "PickCauldronCenter",
                            "PickCauldronRight", "BottleDrink", "BottleThrow", "KnifeThrow", "JamThrow"}))
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The mandrake, set down behind Kestrel, sinks and rises in front of him
// behind its joker, off the arena's web; the stone idol stomps or throws.
TEST_F(ProgramRun, ArenaMandrakeSinksAndRisesAndTheIdolAttacks) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Mandrake,StoneIdol\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight Mandrake, StoneIdol\n", "Arena: Mandrake01 (Mandrake) enters, life 150\n",
                          "Arena: StoneIdol01 (StoneIdol) enters, life 600\n",
                          "Arena hook: Mandrake.MandrakeJokerCreated(Joker)\n"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> mandrake = ArenaPlays(r, "Mandrake01");
    const auto sinks = std::find(mandrake.begin(), mandrake.end(), "Disappear");
    ASSERT_NE(sinks, mandrake.end()) << r.log;
    EXPECT_NE(std::find(sinks, mandrake.end(), "Appear"), mandrake.end()) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "StoneIdol01"), {"Stomp", "Throw"})) << r.log;
    // The web Kestrel is set before covers most of the ground in front of
    // him: points found on it are refused, and the mandrake rises beside it,
    // never on it (the patch spans x -2000..-1000, z -2750..-2000).
    EXPECT_NE(At(r, "Mandrake Mandrake01: no surfacing on WEB_EQ at ("), std::string::npos) << r.log;
    const std::string rises = "Arena: Mandrake01 rises at (";
    int risings = 0;
    for (size_t at = r.log.find(rises); at != std::string::npos; at = r.log.find(rises, at + 1)) {
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + at + rises.size(), "%f, %f, %f", &x, &y, &z), 3) << r.log;
        EXPECT_FALSE(x >= -2000 && x <= -1000 && z >= -2750 && z <= -2000) << x << ", " << z << "\n" << r.log;
        ++risings;
    }
    EXPECT_GT(risings, 0) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The ice elemental's hall: its first attack is the far one, and its punches,
// all inside its arena, open holes of which the oldest is handed back to the
// scripts to delete.
TEST_F(ProgramRun, BossHallsIceElementalOpensFarAndDeletesOldHoles) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"IceElemental\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the IceElemental hall\n", "Arena: fight IceElemental\n",
                          "Arena: IceElemental01 (IceElemental) enters, life 1000\n",
                          "BossHalls: IceElemental01 punches hole IceHole01 inside its arena\n",
                          "Arena hook: IceElemental.DeleteHole(IceHole01)\n"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    // The hall's round floor lies about the elemental's arena.
    EXPECT_EQ(At(r, "outside its arena"), std::string::npos) << r.log;
    std::vector<std::string> attacks;
    for (const std::string& a : ArenaPlays(r, "IceElemental01"))
        if (a.rfind("Attack", 0) == 0)
            attacks.push_back(a);
    ASSERT_FALSE(attacks.empty()) << r.log;
    EXPECT_EQ(attacks.front(), "AttackFar") << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crawlers: two creeping corpses, told shortly before their time is up,
// crawl into the arena's coffins or die of age; the creeping coffin loses a
// leg to Kestrel's blows and then collapses.
TEST_F(ProgramRun, ArenaCreepingCorpsesAgeAndTheCoffinCollapses) {
    RunResult r = RunArena(game, "CreepingCorpse,CreepingCorpse,CreepingCoffin", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight CreepingCorpse, CreepingCorpse, CreepingCoffin\n",
                             "Arena: coffin ArenaCoffin01 at ", "Arena: CreepingCorpse01 (CreepingCorpse) enters",
                             "Arena: CreepingCoffin01 (CreepingCoffin) enters, life 100\n",
                             "Arena hook: CreepingCorpse.FXBeforeDeathAdvise(", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    bool ended = false;
    for (const char* corpse : {"CreepingCorpse01", "CreepingCorpse02"})
        ended = ended || PlaysAnyOf(ArenaPlays(r, corpse), {"JumpInside", "DeathTime"});
    EXPECT_TRUE(ended) << r.log;
    // A leg first, then the collapse.
    const std::vector<std::string> coffin = ArenaPlays(r, "CreepingCoffin01");
    size_t leg = coffin.size(), collapse = coffin.size();
    for (size_t i = 0; i < coffin.size(); ++i) {
        if (leg == coffin.size() && coffin[i].rfind("HitHard", 0) == 0 && coffin[i].size() == 9)
            leg = i;
        if (leg < i && collapse == coffin.size() && coffin[i] == "HitDeath")
            collapse = i;
    }
    EXPECT_LT(leg, coffin.size()) << r.log;
    EXPECT_LT(collapse, coffin.size()) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The grave digger's hall: the boss breaks the platforms, invokes, and a
// blow below its threshold sends it crazy at the hall's spots; the phase's
// end is reported, the oven opens and the boss closes it again.
TEST_F(ProgramRun, BossHallsGraveDiggerBreaksInvokesAndGoesCrazy) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"GraveDigger\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the GraveDigger hall\n", "Arena: fight GraveDigger\n",
                          "Arena: GraveDigger01 (GraveDigger) enters, life 1000\n", "BossHalls: the oven Horno at ",
                          "BossHalls: GraveDigger01 breaks 3 platforms\n",
                          "BossHalls: Kestrel hurts GraveDigger01 below its crazy threshold\n",
                          "Arena hook: Actions.OnCrazySwitch(GraveDigger01, 0, 0)\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> plays = ArenaPlays(r, "GraveDigger01");
    EXPECT_TRUE(PlaysAnyOf(plays, {"FirstAttack3"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(plays, {"Invoke"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(plays, {"CrazyWalk"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The second elite vampire with its two lycanthrope allies: its boomerangs
// come back to its hands, it vanishes and shows at its hops while Kestrel
// keeps away, and below its first threshold it leaves for a lycanthrope.
TEST_F(ProgramRun, BossHallsSecondEliteVampireThrowsHopsAndLeeches) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"EliteVampB,LycanthropeGreater,LycanthropeGreater\")]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the EliteVampB hall\n", "Arena: EliteVampB01 (EliteVampB) enters",
                          "Arena hook: EliteVampB.PutBoomerangInHand(EliteVampB01, ",
                          "Arena hook: EliteVampB.TeleportToLycanPos(EliteVampB01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t gone = At(r, "Arena: EliteVampB01 plays Disappear\n");
    ASSERT_NE(gone, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: EliteVampB01 plays Appear\n", gone), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The first elite vampire: a far attack throws its boomerang, and below its
// first threshold it hands over to the first wave's scene.
TEST_F(ProgramRun, BossHallsFirstEliteVampireThrowsAndEndsItsFirstWave) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"EliteVampA\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the EliteVampA hall\n", "Arena: EliteVampA01 (EliteVampA) enters",
                          "Arena hook: EliteVampA.LaunchWave1Morematic(EliteVampA01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "EliteVampA01"), {"AttackBoomInit"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two vampire warriors: the first burns in the light round its start and,
// healed in the shade, ends its burning; the second flees to the secure
// spots while it holds the refuge.
TEST_F(ProgramRun, ArenaVampireWarriorsBurnHealAndFlee) {
    RunResult r = RunArena(game, "VampireWarrior,VampireWarrior", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight VampireWarrior, VampireWarrior\n",
                          "Arena: VampireWarrior01 (VampireWarrior) enters, life 100\n",
                          "Arena: VampireWarrior01 burns in the light\n",
                          "Arena hook: VampireWarrior.EndBurningFX(VampireWarrior01)\n", " holds the refuge\n",
                          "Arena: fight over after 40 s"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t refuge = r.log.find(" holds the refuge\n");
    ASSERT_NE(refuge, std::string::npos) << r.log;
    const std::string after = r.log.substr(refuge);
    EXPECT_TRUE(after.find(" plays FleeDodge") != std::string::npos || after.find(" plays Run\n") != std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The vampire dark lord on its summon points' floor: it summons its
// warriors, the hall moves it to wave 2 after its first crazy period, and
// its whip catch plays.
TEST_F(ProgramRun, BossHallsVampireDarkLordSummonsAndIsCaught) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"Darklord2V\")]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord2V hall\n", "Arena: Darklord2V01 (Darklord2V) enters",
                          "BossHalls: Darklord2V01 moves to wave 2\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t invoke = At(r, "Arena: Darklord2V01 plays Invoke\n");
    ASSERT_NE(invoke, std::string::npos) << r.log;
    const size_t appear = r.log.find(" plays Appear\n", invoke);
    ASSERT_NE(appear, std::string::npos) << r.log;
    EXPECT_EQ(r.log.rfind("Arena: VW", appear), r.log.rfind("Arena: ", appear)) << "a summoned warrior appears\n"
                                                                                  << r.log;
    EXPECT_NE(At(r, "Arena: Darklord2V01 plays WhipDl2Catched2Init\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The second dark lord rises and hovers; its attack turn sinks it, the hall
// switches to the attack camera, and its ray ends after its time.
TEST_F(ProgramRun, BossHallsSecondDarkLordFiresItsRay) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"Darklord2,VampireWarrior,VampireWarrior\")]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord2 hall\n", "Arena: Darklord201 (Darklord2) enters",
                          "Arena: VampireWarrior02 (VampireWarrior) enters", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> lord = ArenaPlays(r, "Darklord201");
    EXPECT_TRUE(PlaysAnyOf(lord, {"Fly"})) << r.log;
    const std::string hovers = "Arena: Darklord201 hovers ";
    const size_t hover = At(r, hovers);
    ASSERT_NE(hover, std::string::npos) << r.log;
    const int height = std::atoi(r.log.c_str() + hover + hovers.size());
    EXPECT_GE(height, 800) << r.log;
    EXPECT_LT(height, 900) << "it stops rising once 800 above its start\n" << r.log;
    const size_t camera = At(r, "Arena hook: Darklord2.SetAttackCamera(Darklord201)\n");
    ASSERT_NE(camera, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Darklord201 plays ThrowRayEnd\n", camera), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The animated armour takes Kestrel's blows on its shield: below half of
// it the catch window is told, the fourth strong blow breaks it, and the
// armour fights on with its "Ns" actions.
TEST_F(ProgramRun, ArenaAnimatedArmourLosesItsShield) {
    RunResult r = RunArena(game, "AnimArmour", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight AnimArmour\n", "Arena: AnimArmour01 (AnimArmour) enters, life 1000\n",
                          "Arena: AnimArmour01 blocks Kestrel's blow\n",
                          "Arena hook: AnimArmour.OnCanCatchForShieldSwitch(AnimArmour01)",
                          "Arena: AnimArmour01 plays ShieldBroken\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> played = ArenaPlays(r, "AnimArmour01");
    const size_t broken = At(r, "Arena: AnimArmour01 plays ShieldBroken\n");
    EXPECT_NE(r.log.find("Arena: AnimArmour01 plays Ns", broken), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two skeleton warriors: the second loses its shield 5 s in and fights on
// with its "Ns" actions; a twister spins at Kestrel, reaches him or another
// warrior, and ends.
TEST_F(ProgramRun, ArenaSkeletonWarriorsShieldAndTwister) {
    RunResult r = RunArena(game, "SkeletonWarrior,SkeletonWarrior", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight SkeletonWarrior, SkeletonWarrior\n",
                          "Arena: SkeletonWarrior01 (SkeletonWarrior) enters, life 1000\n",
                          "Arena: SkeletonWarrior02 plays ShieldBroken\n", " plays TwisterInit\n",
                          " plays Twister\n", "Arena hook: SkeletonWarrior.TwisterHit(", " plays TwisterEnd\n",
                          "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t broken = At(r, "Arena: SkeletonWarrior02 plays ShieldBroken\n");
    EXPECT_NE(r.log.find("Arena: SkeletonWarrior02 plays Ns", broken), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content's skeleton warrior, flame skeleton and sword master fight
// together: all three attack, the flame skeleton never spins, and the sword
// master's charge lights its sword for the flaming set.
TEST_F(ProgramRun, ArenaLaterSkeletonsAndSwordMasterCharge) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaDLC\", \"1\") "
                             "Game.CreateSaveVar(\"ArenaFight\", \"SkeletonWarrior,SkeletonFlame,SwordMaster\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight SkeletonWarrior, SkeletonFlame, SwordMaster\n",
                          "Arena: the later content plays\n",
                          "Arena: SkeletonFlame01 (SkeletonFlame) enters, life 1000\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::set<std::string> warriorAttacks = {"Attack", "Attack1", "AttackDash", "AttackAir", "BlockBreaker",
                                                  "TwisterInit"};
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "SkeletonWarrior01"), warriorAttacks)) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "SkeletonFlame01"), warriorAttacks)) << r.log;
    EXPECT_EQ(At(r, "SkeletonFlame01 plays TwisterInit"), std::string::npos) << r.log;
    const size_t charge = At(r, "Arena: SwordMaster01 plays Charge\n");
    ASSERT_NE(charge, std::string::npos) << r.log;
    bool flaming = false;
    for (const char* a : {"Attackb\n", "Attack1b\n", "AttackThrust\n", "AttackWave\n"})
        flaming = flaming || r.log.find(std::string("Arena: SwordMaster01 plays ") + a, charge) != std::string::npos;
    EXPECT_TRUE(flaming) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The scarecrow spins its wheel or breaks Kestrel's dodges, and the level
// script deals the damage when it reaches him.
TEST_F(ProgramRun, ArenaScarecrowWheelsAndDodgeBreaks) {
    RunResult r = RunArena(game, "Scarecrow", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight Scarecrow\n", "Arena: Scarecrow01 (Scarecrow) enters, life 1000\n",
                          "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Scarecrow01"), {"AttackWheel", "DodgeBreaker"})) << r.log;
    EXPECT_NE(At(r, "Arena hook: Scarecrow.PerformDamageOn"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The silver warrior in its hall: its first wave starts with the fight, and
// Kestrel's light power, lent by the hall from the second wave on, makes it
// change its magic.
TEST_F(ProgramRun, BossHallsSilverWarriorWavesAndMagic) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"SilverWarrior\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the SilverWarrior hall\n", "Arena: fight SilverWarrior\n",
                          "Arena: SilverWarrior01 (SilverWarrior) enters, life 1000\n",
                          "Arena hook: SilverWarrior.StartWave1(SilverWarrior01)",
                          "Arena hook: SilverWarrior.MagicChangeFX(SilverWarrior01, ", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Three greater lycanthropes round Kestrel: they slap him while he is
// surrounded, the first walks to howl beside him, and the first death leaves
// the pack at its big-group size, so each survivor is told to shout.
TEST_F(ProgramRun, ArenaGreaterLycanthropesSurroundSlapAndShout) {
    RunResult r = RunArena(game, "LycanthropeGreater,LycanthropeGreater,LycanthropeGreater", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight LycanthropeGreater, LycanthropeGreater, LycanthropeGreater\n",
                             "Arena: LycanthropeGreater01 (LycanthropeGreater) enters, life 80\n",
                             "Arena: LycanthropeGreater01 goes to howl\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_NE(At(r, " plays AttackSlap\n"), std::string::npos) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "LycanthropeGreater01"), {"Howl"})) << r.log;
    const size_t death = r.log.find(" dies\n");
    ASSERT_NE(death, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: LycanthropeGreater.ScheduleShout(", death), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The ogre in the arena: it turns to Kestrel, waits its first moment, then
// strikes with wave-1 palms or punches; its module switches its waves from
// the values it offers as Kestrel's blows bring its life down.
TEST_F(ProgramRun, ArenaOgreFightsInWaves) {
    RunResult r = RunArena(game, "Ogre", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Ogre\n", "Arena: Ogre01 (Ogre) enters, life 200\n",
                             "Arena: Kestrel strikes Ogre01\n", "Arena: Ogre01 CurrentWave 2\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    const std::vector<std::string> ogre = ArenaPlays(r, "Ogre01");
    EXPECT_TRUE(PlaysAnyOf(ogre, {"Wave1PalmLeft", "Wave1PalmRight", "Wave1DoublePalm", "Wave1PunchLeft",
                                  "Wave1PunchRight", "Wave1DoublePunch"}))
        << r.log;
    // Wave 1 comes first: its blows before the first change.
    const auto first = std::find_if(ogre.begin(), ogre.end(), [](const std::string& a) {
        return a.rfind("Wave1P", 0) == 0 || a.rfind("Wave1D", 0) == 0 || a.rfind("Wave2", 0) == 0;
    });
    ASSERT_NE(first, ogre.end()) << r.log;
    EXPECT_EQ(first->rfind("Wave1", 0), 0u) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The besieged village: Kestrel's blow takes the great warg under its
// threshold; it calls for its cinematic, leaps onto the fountain when the
// cinematic ends, waits there, comes down by a leap at Kestrel or a jump,
// and fights on, all within the scene's 30 s of world time.
TEST_F(ProgramRun, VillageGreatWargRetreatsToTheFountainAndComesDown) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/1_1_Besieged_Village\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: village over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: level Levels/1_1_Besieged_Village running\n",
                             "Graphs: 1_1_besieged_village loaded 2D 1 3D 1\n",
                             "Arena: Villager01 (Villager01) joins Kestrel\n",
                             "Arena: Villager02 (Villager02) joins Kestrel\n",
                             "Arena: WargGreat01 (WargGreat) enters, life 1000\n", "Arena: village over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    // The blow stops at the threshold (40% of 1000), the fountain gives back 60%.
    const size_t blow = At(r, "Arena: Kestrel strikes WargGreat01\n");
    ASSERT_NE(blow, std::string::npos) << r.log;
    const size_t cinematic = r.log.find("Arena hook: WargGreat.JumpFountainCinematic(WargGreat01)\n", blow);
    ASSERT_NE(cinematic, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: WargGreat01 life 400\n", blow), std::string::npos) << r.log;
    const size_t fountain = r.log.find("Arena: WargGreat01 reaches the fountain\n", cinematic);
    ASSERT_NE(fountain, std::string::npos) << r.log;
    // The friends stand round "o8", then the wait, then a way down.
    for (const char* line : {"Arena hook: MapScenes.PreloadTorch(Villager01)\n",
                             "Arena hook: MapScenes.PreloadTorch(Villager02)\n",
                             "Arena hook: WargGreat.TweakCam(WargGreat01)\n", "Arena: WargGreat01 life 600\n"})
        EXPECT_NE(r.log.find(line, fountain), std::string::npos) << line << r.log;
    size_t down = std::string::npos;
    for (const char* way : {"Arena: WargGreat01 plays JumpFontainEnd\n", "Arena: WargGreat01 plays JumpAttackShort\n",
                            "Arena: WargGreat01 plays JumpAttack\n"})
        down = std::min(down, r.log.find(way, fountain));
    ASSERT_NE(down, std::string::npos) << r.log;
    // Back on the ground it fights on.
    EXPECT_NE(r.log.find("Arena: WargGreat01 plays Attack", down), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the arena's warg shows its rust brown where its entity projects:
// once it stands, the run's script turns the follow camera on it from 400
// units and logs the point it projects to, holding the world still.
TEST_F(ProgramRun, ArenaWargShowsItsBrownWhereItProjectsOnOpenGL) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    Game.AddScheduledFunc(Game.GetTime() + 1.5, "wargframe", "init.WargFrame")
end
function init.WargFrame()
    local warg, cam = Game.GetEntity("WargGreat01"), Game.GetEntity("PlayerCam")
    if warg == nil or cam == nil then
        print("Frame: no warg")
        return
    end
    -- 400 units from it along the courtyard's -z, 60 above its middle, looking at it
    local p = warg.Pos
    cam:ForceCameraParams(p.x, p.y + 60, p.z - 400, math.deg(math.atan2(60, 400)), 0, 0, 60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "wargshot", "init.WargShot")
end
function init.WargShot()
    Game.Pause(true)
    local x, y = Scorer.Get2DPos(Game.GetEntity("WargGreat01").Pos)
    print(string.format("Frame: WargGreat01 at %.2f %.2f", x, y))
end
)";
    const std::string shot = home.Root() + "/warg.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunArena(game, "WargGreat", {"Frame: WargGreat01 at "}, shot);
    ::unsetenv("DUSKMIRE_SCREEN");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: WargGreat01 at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: WargGreat01 at %f %f", &vx, &vy), 2) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    const int width = s.width, h = s.rows;
    int px = 0, py = 0;
    s.HudPixel(vx, vy, &px, &py);
    ASSERT_GE(px, 2);
    ASSERT_LT(px, width - 2);
    ASSERT_GE(py, 2);
    ASSERT_LT(py, h - 2);
    // The mean colour of the 5 by 5 pixels round the point.
    const std::array<int, 3> mean = s.Mean(px, py, 2);
    const int red = mean[0], green = mean[1], blue = mean[2];
    // Rust brown: red over green over blue, lit enough to see.
    EXPECT_GT(red, 25) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, green) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(green, blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
}

// On OpenGL the arena's ghoul shows its dark red where its body projects:
// once it feeds at its spot, standing still, the run's script turns the
// follow camera on it from 400 units and logs the point it projects to,
// holding the world still.
TEST_F(ProgramRun, ArenaGhoulShowsItsDarkRedWhereItProjectsOnOpenGL) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    Game.AddScheduledFunc(Game.GetTime() + 4, "ghoulframe", "init.GhoulFrame")
end
function init.GhoulFrame()
    local ghoul, cam = Game.GetEntity("Ghoul01"), Game.GetEntity("PlayerCam")
    if ghoul == nil or cam == nil then
        print("Frame: no ghoul")
        return
    end
    local p = ghoul.Pos
    cam:ForceCameraParams(p.x, p.y + 60, p.z - 400, math.deg(math.atan2(60, 400)), 0, 0, 60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "ghoulshot", "init.GhoulShot")
end
function init.GhoulShot()
    Game.Pause(true)
    local x, y = Scorer.Get2DPos(Game.GetEntity("Ghoul01").Pos)
    print(string.format("Frame: Ghoul01 at %.2f %.2f", x, y))
end
)";
    const std::string shot = home.Root() + "/ghoul.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunArena(game, "Ghoul", {"Frame: Ghoul01 at "}, shot);
    ::unsetenv("DUSKMIRE_SCREEN");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: Ghoul01 at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: Ghoul01 at %f %f", &vx, &vy), 2) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    const int width = s.width, h = s.rows;
    int px = 0, py = 0;
    s.HudPixel(vx, vy, &px, &py);
    ASSERT_GE(px, 2);
    ASSERT_LT(px, width - 2);
    ASSERT_GE(py, 2);
    ASSERT_LT(py, h - 2);
    // The mean colour of the 5 by 5 pixels round the point.
    const std::array<int, 3> mean = s.Mean(px, py, 2);
    const int red = mean[0], green = mean[1], blue = mean[2];
    EXPECT_GT(red, 15) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * green) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
}

// Held closed on OpenGL, the book shows its brown cover right of the spine
// where the open book's right page lies, nothing left of it where the left
// page would be, and no rays: a closed book lets no light past.
TEST_F(ProgramRun, MenuBookShowsClosedOnOpenGL) {
    const std::string shot = home.Root() + "/closed.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'closed' init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: faded in, held closed\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    const std::array<int, 3> cover = s.At(0.65f, 0.5f);
    EXPECT_GT(cover[0], cover[2] + 15) << "the cover's brown, not a page's white";
    EXPECT_GT(cover[0], 20) << "the cover lit";
    EXPECT_LT(s.Least(0.65f, 0.5f), 90) << "no page on top";
    EXPECT_LT(s.Least(0.35f, 0.5f), 10) << "nothing left of the spine";
    EXPECT_EQ(At(r, "Menu frame: god rays of the book's opening"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A few frames into a fade-in of the open book the view is still near the
// render camera's place, straight above the right page: the page fills the
// middle of the frame where, at the loop position the fade ends in, the
// darker spine lies (MenuBookShowsLitOnOpenGL).
TEST_F(ProgramRun, MenuBookFadesInFromTheRenderCameraOnOpenGL) {
    const std::string shot = home.Root() + "/fadein.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'fadein' init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: fading in true, program ends\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "Menu: faded in, open"), std::string::npos) << "the shot is taken during the fade" << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    for (float fx : {0.4f, 0.5f, 0.6f})
        EXPECT_GT(s.Least(fx, 0.5f), 100) << "the page across the middle at " << fx;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's grass map grows blades on the nave's floor with the crypt's own
// grass material (the menu level's material of the same preset is still
// listed while the crypt builds its map), so the vegetation pass draws them;
// the cloister's tree grows its leaf cards when its model loads.
TEST_F(ProgramRun, CryptDrawsItsGrassAndTheCloisterTreeGrowsLeaves) {
    // Held closed, the menu keeps the first level's frames: once the book has
    // faded out, the menu level would draw its own grass first.
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'closed'", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Crypt: the wind sways the nave's grass and the cloister's tree\n",
                              "RTVegetation: first pass drawn (", "Vegetation: 'Tree(+tree)' grew "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    // 400 points, a quad blade each, on the crypt's floor too.
    EXPECT_NE(r.log.find("BuildMap: grass map grew 800 blade triangles\n", At(r, "FILE LOAD: Levels/Crypt/Map/Grass.bin")),
              std::string::npos)
        << r.log;
    // The menu frames draw no world: the first vegetation draw is the crypt's grass.
    const size_t drawn = At(r, "RTVegetation: first pass drawn (");
    ASSERT_NE(drawn, std::string::npos) << r.log;
    EXPECT_GT(drawn, crypt) << r.log;
    EXPECT_NE(r.log.find("vertex key 0x8", drawn), std::string::npos) << r.log; // the grass bit with wet
    const size_t tree = At(r, "Vegetation: 'Tree(+tree)' grew ");
    ASSERT_NE(tree, std::string::npos) << r.log;
    EXPECT_GT(std::atoi(r.log.c_str() + tree + std::strlen("Vegetation: 'Tree(+tree)' grew ")), 10) << r.log;
    EXPECT_EQ(At(r, "ERROR : RTVegetation"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : BuildVegetationMesh"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Seen from the aisle (a start-up console line asks the crypt's script for
// the view) and with shadow maps on (this machine's video preset leaves them
// off), the chapel's tomb light draws its shafts in the dusty air through its
// own shadow map.
TEST_F(ProgramRun, CryptTombLightDrawsItsShaftsThroughItsShadowMap) {
    const char* shafts = "Light passes: first shadowed spot volumetric light 'Spot01' drawn in ";
    // The line runs when the crypt's scripts start.
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShadowMaps', 1) Game.Set('InitLuaLine', 'TombView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {shafts});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("World light 'Spot01': ", crypt), std::string::npos) << r.log;
    const size_t view = r.log.find("Camera: tomb view", crypt);
    ASSERT_NE(view, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(shafts, view), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The HDR chain on the crypt, on OpenGL. The luminance effect's debug column
// (RT_HDRLuminance 2) shows this frame's measured luminance in its bottom
// tile, the 1 x 1 target, through the final pass: once the view has turned
// from the dark aisle's wall to the cloister it is far brighter than in a run
// held on the wall. Beside a run whose bloom is off, the bloom lights the
// view's brightest spot (a torch's flame or the chest's glow) and the floor
// just below it, and far less the floor at the bottom of the frame. Each run's frame is the one
// presented at 12 s of the program's clock, after the view has settled: the
// last frame before the close signal came a frame early or late, and the
// chest's glow with it.
TEST_F(ProgramRun, CryptAdaptsFromTheAisleToTheCloisterAndBlooms) {
    const char* settled = "Camera: the aisle view settles\n";
    auto run = [&](const char* name, const std::string& line, Shot* s) {
        const std::string shot = home.Root() + "/" + name + ".bmp";
        const std::string timed = home.Root() + "/" + name + "-12.bmp";
        const std::string console = "Game.LoadLevel('Levels/Crypt') Game.Set('RT_HDRLuminance', 2) " + line;
        ::setenv("DUSKMIRE_CONSOLE", console.c_str(), 1);
        ::setenv("DUSKMIRE_SCREENSHOT_AT", "12", 1);
        ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + timed});
        ::unsetenv("DUSKMIRE_SCREEN");
        ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        const size_t written = At(r, "screenshot written: " + timed);
        ASSERT_NE(written, std::string::npos) << r.log;
        EXPECT_LT(At(r, settled), written) << r.log;
        EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
        EXPECT_EQ(At(r, "RTHDR: "), std::string::npos) << r.log;
        ASSERT_TRUE(s->Read(timed)) << name;
    };
    Shot wall, cloister, noBloom;
    run("wall", "Game.Set('InitLuaLine', [[AisleTurn = 'wall']])", &wall);
    run("cloister", "Game.Set('InitLuaLine', 'AisleTurn = true')", &cloister);
    run("nobloom", "Game.Set('InitLuaLine', 'AisleTurn = true') Game.Set('RT_HDRBloomMultiplier', 0)", &noBloom);
    if (HasFailure())
        return;
    // The bottom tile: x 0 to 1/6, y 5/6 to 1.
    EXPECT_GT(cloister.Least(1 / 12.0f, 11 / 12.0f), wall.Least(1 / 12.0f, 11 / 12.0f) + 30);

    // Mean brightness of a square block (its side a 24th of the height) from
    // its top left corner, every other pixel.
    const int side = noBloom.rows / 24;
    auto block = [&](const Shot& s, int x0, int y0) {
        int sum = 0, n = 0;
        for (int y = y0; y < y0 + side; y += 2)
            for (int x = x0; x < x0 + side; x += 2, ++n) {
                const std::array<int, 3> c = s.Pixel(x, y);
                sum += c[0] + c[1] + c[2];
            }
        return float(sum) / float(3 * n);
    };
    // The brightest block without bloom, right of the debug column, between
    // the sky and the near floor, that stands out from the floor below it (a
    // torch's wide pool of light on the floor is bright all through, and
    // what bloom adds below it is the pool's own spill).
    const int w = noBloom.width, h = noBloom.rows;
    const int drop = h / 12;
    int bx = -1, by = -1;
    float brightest = 0.0f;
    for (int y = h / 3; y + side < h * 4 / 5; y += side / 2)
        for (int x = w / 4; x + side < w * 19 / 20; x += side / 2) {
            const float b = block(noBloom, x, y);
            if (b > brightest && block(noBloom, x, y + drop) < b - 20) {
                brightest = b;
                bx = x;
                by = y;
            }
        }
    ASSERT_GE(bx, 0) << "no bright spot above a darker floor";
    auto gain = [&](int y) { return block(cloister, bx, y) - block(noBloom, bx, y); };
    EXPECT_GT(gain(by), 10.0f) << "the brightest spot at " << bx << ", " << by;
    const int below = by + drop;
    std::printf("bloom: spot (%d, %d) gains %.2f, below it %.2f, the bottom %.2f\n", bx, by, gain(by), gain(below),
                gain(h * 9 / 10));
    EXPECT_GT(gain(below), 3.0f) << "the floor just below it";
    // Far from the spot the spill fades, measured against the floor below it.
    EXPECT_LT(std::fabs(gain(h * 9 / 10)), gain(below) / 4) << "the floor at the bottom";
}

// The crypt keeps a gentle depth of field; a second before the chest bursts
// the script raises the focus on it (the focus composite runs over its mask),
// and as it bursts the screen effects pulse the radial blur about the chest.
TEST_F(ProgramRun, CryptFocusesOnTheChestAndPulsesTheRadialBlur) {
    const char* focus = "RTFocus: first composite, value 0.70, ";
    const char* blur = "RTRadialBlur: first blur about (";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {focus, blur});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Crypt: a gentle depth of field, sharp from 40 to 1500\n", crypt), std::string::npos)
        << r.log;
    const size_t raised = r.log.find("Crypt: focus on the chest\n", crypt);
    ASSERT_NE(raised, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(focus, raised), std::string::npos) << r.log;
    const size_t pulse = r.log.find("Crypt: the radial blur pulses from the chest\n", raised);
    ASSERT_NE(pulse, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(blur, pulse), std::string::npos) << r.log;
    for (const char* file : {"RenderTarget/Focus", "RenderTarget/RadialBlur", "RenderTarget/DepthOfField"})
        EXPECT_EQ(r.log.find(std::string("ERROR : ") + file), std::string::npos) << file << "\n" << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A picture scene over the crypt: the HUD module's scene controller shows
// the blue picture at once, then mixes the orange one in over a second; on
// OpenGL the middle of the frame is the orange picture once it is shown.
// The scene ends and hands the view back.
TEST_F(ProgramRun, CryptScenePicturesAppearAndMixOnOpenGL) {
    std::ofstream(game + "/Scripts/Hud.lua", std::ios::app) << "Hud.picturesAt = 2\n";
    const std::string shot = home.Root() + "/pictures.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: second picture shown false\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = At(r, "HUD: picture appears true\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_GT(r.log.find("HUD: second picture mixing in\n", first), first) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    for (float fx : {0.4f, 0.5f, 0.6f}) {
        const std::array<int, 3> c = s.At(fx, 0.5f);
        EXPECT_GT(c[0], 200) << fx;
        EXPECT_GT(c[1], 100) << fx;
        EXPECT_LT(c[1], 180) << fx;
        EXPECT_LT(c[2], 80) << fx;
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The front-end menu over the crypt: the frame is captured as it fades in,
// and the HUD module's render item shows that capture, its alpha rising
// with the menu's slide in and falling with its slide out.
TEST_F(ProgramRun, CryptMenuShowsTheCapturedFrameFadingWithItsSlide) {
    std::ofstream(game + "/Scripts/Hud.lua", std::ios::app) << "Hud.menuAt = 2\n";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: menu out, backdrop alpha "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    auto alpha = [&](const char* line) {
        const size_t at = At(r, line);
        return at == std::string::npos ? -1 : std::atoi(r.log.c_str() + at + std::strlen(line));
    };
    const int half = alpha("HUD: menu sliding in, backdrop alpha ");
    EXPECT_GT(half, 0) << r.log;
    EXPECT_LT(half, 255) << r.log;
    EXPECT_GE(alpha("HUD: menu in, backdrop alpha "), 240) << r.log; // drawn a step before the end
    const int out = alpha("HUD: menu out, backdrop alpha ");
    EXPECT_GE(out, 0) << r.log;
    EXPECT_LT(out, 64) << r.log;
    EXPECT_LT(At(r, "HUD: menu over the game\n"), At(r, "HUD: menu in, backdrop alpha ")) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the nave's grass shows green where its patch lies: the run's
// script turns the follow camera down onto the patch from its near side,
// hides the HUD layers and holds the world still, so the last frame shows
// the blades the vegetation pass drew over the flagstones.
TEST_F(ProgramRun, CryptGrassShowsGreenOverItsPatchOnOpenGL) {
    std::ofstream(game + "/Scripts/init.lua", std::ios::app) << R"(
local kestrelArrives = init.KestrelArrives
function init.KestrelArrives()
    kestrelArrives()
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "grassview", "init.GrassView")
end
function init.GrassView()
    -- The grass map's patch: x 450 to 950, z 0 to 500, on the floor.
    local eye, at = V3D(700, 260, -150), V3D(700, 0, 250)
    local dx, dy, dz = at.x - eye.x, at.y - eye.y, at.z - eye.z
    local yaw = math.deg(math.atan2(dx, dz))
    local pitch = math.deg(math.atan2(-dy, math.sqrt(dx * dx + dz * dz)))
    Game.GetEntity("PlayerCam"):ForceCameraParams(eye.x, eye.y, eye.z, pitch, yaw, 0, 60, 1000, 0, 0)
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "grassframe", "init.GrassFrame")
end
function init.GrassFrame()
    Game.Pause(true)
    print("Frame: over the grass")
end
)";
    const std::string shot = home.Root() + "/grass.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: over the grass\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "RTVegetation: first pass drawn ("), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    // Grass green: green well above red and blue (the flagstones are orange,
    // the bricks red, the sky blue).
    auto green = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::array<int, 3> p = s.Pixel(x, y);
                n += p[1] > 60 && p[1] > p[0] + 25 && p[1] > p[2] + 25 ? 1 : 0;
            }
        return n;
    };
    const int w = s.width, h = s.rows;
    const int middle = green(w / 4, h / 4, 3 * w / 4, 3 * h / 4);
    EXPECT_GT(middle, w * h / 40) << "blades over the patch in the middle of the frame";
}

// The README view on OpenGL, asked for by the line scripts/make_screenshot.sh
// gives (shadow maps and silhouettes on, the device reset so the frame makes
// the silhouette effect): the chapel's spot light draws its shaft through its
// shadow map and the chest's self-shadow, and the chest the script sets
// behind the pillar, the level's stand-in antagonist, shows its red halo
// through the stone.
TEST_F(ProgramRun, CryptReadmeViewShowsTheHaloThroughThePillarOnOpenGL) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local readmeView = init.ReadmeView
function init.ReadmeView()
    readmeView()
    Game.AddScheduledFunc(Game.GetTime() + 2, "readmeframe", "init.ReadmeFrame")
end
function init.ReadmeFrame()
    Game.Pause(true)
    print("Frame: README view held")
end
)";
    const std::string shot = home.Root() + "/readme.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('R_ShadowMaps', 1) Game.Set('RT_Silhouette', 1) Game.Reset3D() Game.LoadLevel('Levels/Crypt') "
             "Game.Set('InitLuaLine', 'ReadmeView = true')",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: README view held\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    // every map part has its material, so every draw has its shaders
    for (const char* bad : {"draw without both shaders", "without a material"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << "\n" << r.log;
    const size_t view = At(r, "Camera: README view\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    for (const char* line : {"Light passes: first shadowed spot volumetric light 'Spot01' drawn in ",
                             "Light passes: first self-shadow of the visible models drawn for 'Spot01'\n",
                             "RTSilhouette: first composite (depth mode 0)\n"})
        EXPECT_NE(r.log.find(line, view), std::string::npos) << line << "\n" << r.log;
    // The sky reaches the god rays' occlusion target.
    EXPECT_NE(At(r, "RTGodRays: first occluders drawn ("), std::string::npos) << r.log;
    // Kestrel, dropped before the chest with his recording stopped, lands and
    // stands there.
    const size_t stands = r.log.find("Player: Kestrel at (1980, 168, 60) FallEnd\n", view);
    EXPECT_NE(stands, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Player: Kestrel at (1980, 168, 60) ", stands + 1), std::string::npos)
        << "still standing half a second later\n" << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    // The halo's red where the hidden chest lies behind the pillar, low on
    // the left; none on the pillar above it, nor anywhere on the right half
    // (the bricks are a duller red).
    auto red = [&](float fx0, float fy0, float fx1, float fy1) {
        int n = 0, all = 0;
        for (int y = int(fy0 * float(s.rows)); y < int(fy1 * float(s.rows)); ++y)
            for (int x = int(fx0 * float(s.width)); x < int(fx1 * float(s.width)); ++x, ++all) {
                const std::array<int, 3> p = s.Pixel(x, y);
                n += p[0] > 90 && p[0] > p[1] + 60 && p[0] > p[2] + 60 ? 1 : 0;
            }
        return all ? float(n) / float(all) : 0.0f;
    };
    EXPECT_GT(red(0.05f, 0.55f, 0.35f, 0.75f), 0.04f) << "the halo through the pillar";
    EXPECT_LT(red(0.05f, 0.30f, 0.35f, 0.45f), 0.005f) << "the pillar above it";
    EXPECT_LT(red(0.5f, 0.0f, 1.0f, 1.0f), 0.002f) << "the right half";
    // The tomb, lit from past its far end, throws its shadow towards the
    // view: the floor just before it is darker than the lit floor beside it.
    auto grey = [&](float fx0, float fy0, float fx1, float fy1) {
        int sum = 0, all = 0;
        for (int y = int(fy0 * float(s.rows)); y < int(fy1 * float(s.rows)); ++y)
            for (int x = int(fx0 * float(s.width)); x < int(fx1 * float(s.width)); ++x, ++all) {
                const std::array<int, 3> p = s.Pixel(x, y);
                sum += (p[0] + p[1] + p[2]) / 3;
            }
        return all ? float(sum) / float(all) : 0.0f;
    };
    const float shadow = grey(0.45f, 0.56f, 0.59f, 0.64f), lit = grey(0.31f, 0.56f, 0.41f, 0.64f);
    EXPECT_LT(shadow, lit * 0.88f) << "the tomb's shadow " << shadow << " beside the lit floor " << lit;
}

// The fill-rate benchmark asked for at the console: with the device objects
// made again, the frame makes the benchmark's nine targets (three formats at
// 256, 512 and 1024) and goes on running the level with the measurement on;
// the last frame, with its table, is saved.
TEST_F(ProgramRun, TheConsoleTurnsTheFillRateBenchmarkOn) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('RT_Benchmark', 1) Game.Set('RT_BenchmarkValue', 1) Game.Set('RT_BenchmarkCount', 1) "
             "Game.Reset3D()",
             1);
    // On OpenGL, so the last frame, with the table the benchmark prints, is saved.
    const std::string shot = home.Root() + "/benchmark.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Scene: ended, view 0 shows PlayerCam\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    const size_t first = At(r, "End RenderFrame_Init\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_EQ(r.log.rfind("[RT] (ARGB_32F) (1024x1024)", first), std::string::npos) << "off until asked\n" << r.log;
    const size_t again = r.log.find("\nRenderFrame_Init\n", first);
    ASSERT_NE(again, std::string::npos) << r.log;
    for (const char* target : {"[RT] (ARGB_8) (256x256)", "[RT] (ARGB_16F) (512x512)", "[RT] (ARGB_32F) (1024x1024)"})
        EXPECT_NE(r.log.find(target, again), std::string::npos) << target << "\n" << r.log;
    EXPECT_EQ(At(r, "ERROR : RTBenchmark"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The light pass's self-shadow and volumetric effects are made with the frame;
// the shadow volumes only when RT_ShadowVolume is on, so the console line turns
// it on and resets the device: on the recording device the reset goes through
// (the frame gives the back buffer back before it drops its targets) and the
// frame made again holds the third effect.
TEST_F(ProgramRun, ShadowVolumesAfterAResetOnTheRecordingDevice) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('RT_ShadowVolume', 1) Game.Reset3D()", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"RTShadowVolume\n", "first level frame presented\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = At(r, "End RenderFrame_Init\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    for (const char* effect : {"\nRTSelfShadow\n", "\nRTVolumetricLighting\n"})
        EXPECT_NE(r.log.rfind(effect, first), std::string::npos) << effect << "\n" << r.log;
    EXPECT_EQ(r.log.rfind("\nRTShadowVolume\n", first), std::string::npos) << "off until asked\n" << r.log;
    EXPECT_EQ(At(r, "reset refused"), std::string::npos) << r.log;
    const size_t again = r.log.find("\nRenderFrame_Init\n", first);
    ASSERT_NE(again, std::string::npos) << r.log;
    const size_t volumes = r.log.find("\nRTShadowVolume\n", again);
    ASSERT_NE(volumes, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("End RenderFrame_Init\n", volumes), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : RTShadowVolume"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// With the menu's book put away at once the menu level's own frames are
// drawn: its first room's grass grows from the grass map, the vegetation pass
// draws the blades and the environment's wind sways them, all before the
// level hands over to the crypt.
TEST_F(ProgramRun, MenuLevelDrawsItsSwayingGrassWithTheBookPutAway) {
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true MenuBookHold = 'away'", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"RTVegetation: the wind sways the drawn blades ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t away = At(r, "Menu: book put away\n");
    ASSERT_NE(away, std::string::npos) << r.log;
    EXPECT_NE(At(r, "BuildMap: grass map grew 800 blade triangles\n"), std::string::npos) << r.log;
    const size_t drawn = At(r, "RTVegetation: first pass drawn (");
    ASSERT_NE(drawn, std::string::npos) << r.log;
    const size_t sways = At(r, "RTVegetation: the wind sways the drawn blades (");
    ASSERT_NE(sways, std::string::npos) << r.log;
    EXPECT_LT(sways, At(r, "init: loading Levels/Crypt")) << "drawn on the menu level\n" << r.log;
    EXPECT_EQ(At(r, "ERROR : RTVegetation"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// In the crypt the chest's torch is lit when the forced view comes near it;
// the torch drives the model's first glow, which the model-effect pass draws.
TEST_F(ProgramRun, CryptChestGlowsWhenTheViewComesNear) {
    // The README view holds the camera about 530 units from the chest.
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'ReadmeView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Crypt: the chest glows, the view ", "RTModelFXRender: first Glow pass drawn ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Lights: Chest has 1 light, torch off\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const size_t glows = r.log.find("Crypt: the chest glows, the view ", crypt);
    ASSERT_NE(glows, std::string::npos) << r.log;
    const size_t pass = r.log.find("RTModelFXRender: first Glow pass drawn (", glows);
    EXPECT_NE(pass, std::string::npos) << "the glow is drawn once the torch is lit\n" << r.log;
    EXPECT_EQ(At(r, "ModelFX: FX not found"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Five seconds after it glows, the script dissolves the chest through the
// effect system's model effect: the G-buffer draws the chest dissolving, and
// when the effect's time is up the chest is whole again and the effect back
// in its pool. The README view also sees the cloister tree's leaf cards drawn.
TEST_F(ProgramRun, CryptChestDissolvesThroughTheModelEffectAndTheCloisterLeavesAreDrawn) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'ReadmeView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Crypt: the chest is ", "RTVegetation: first leaf cards drawn ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t glows = At(r, "Crypt: the chest glows, the view ");
    ASSERT_NE(glows, std::string::npos) << r.log;
    const size_t dissolves = r.log.find("Crypt: the chest dissolves\n", glows);
    ASSERT_NE(dissolves, std::string::npos) << r.log;
    EXPECT_EQ(At(r, "RTGBuffer: first dissolving model drawn ("), r.log.find("RTGBuffer: first dissolving model drawn (", dissolves))
        << "nothing dissolves before the effect begins\n" << r.log;
    EXPECT_NE(r.log.find("RTGBuffer: first dissolving model drawn (", dissolves), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Crypt: the chest is whole again, 1 dissolve ready\n", dissolves), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTVegetation: first leaf cards drawn ("), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "(EFFECT_MODELEFFECT"), std::string::npos) << "no warning about the dissolve\n" << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The preloaded effect pools outlive the menu level: the global light pool
// is counted there and again in the crypt, whose sky tint fades while its
// light dims to 0.7 over two seconds and the ramp then ends by itself.
TEST_F(ProgramRun, CryptTintsItsSkyAndDimsItsLightFromThePreloadedPools) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: CryptDim "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const pool = "FX: pool EFFECT_GLOBALLIGHT has 2 waiting\n";
    const size_t first = At(r, pool);
    ASSERT_NE(first, std::string::npos) << r.log;
    const size_t crypt = r.log.find("init: second level Levels/Crypt running\n", first);
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const size_t again = r.log.find(pool, first + 1);
    ASSERT_NE(again, std::string::npos) << "the crypt finds the preloaded pool\n" << r.log;
    EXPECT_NE(r.log.find("FX: CryptDim done, R_GlobalMult 0.70\n", again), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects CEffectSystem::"), std::string::npos) << "no effect warning\n" << r.log;
    EXPECT_EQ(At(r, "Effects CEffectSkyTint::"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's particle effects from its own pools: the torches on their
// dummies, the dust puff's periodic callbacks (2 s on, then off), the wisp
// reaching Kestrel and the sparks linked to his whip arm.
TEST_F(ProgramRun, CryptParticleEffectsRunTheirCyclesAndTheWispReachesKestrel) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: wisp reached Kestrel", "FX: dust off"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t lit = At(r, "FX: 3 torches lit\n");
    ASSERT_NE(lit, std::string::npos) << r.log;
    const size_t on = r.log.find("FX: dust on at (2350, 20, -50)\n", lit);
    ASSERT_NE(on, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: dust off\n", on), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: wisp reached Kestrel\n", lit), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Object linked to FX System has been removed"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's combat effects: the decal system runs from the start, each of
// Kestrel's bolts that strikes the statue leaves a mark and throws stone chips
// off the world's last hit (the impact fails without one, so the line shows
// the hit was read), and a tracer flies from the altar to the nave wall,
// where a fixed impact lands.
TEST_F(ProgramRun, CryptBoltHitsLeaveMarksAndATracerStrikesTheNaveWall) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"FX: stone chips where the bolt struck Statue\n", "FX: tracer to the nave wall\n",
                              "FX: stone chips on the nave wall\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ready = At(r, "FX: decal system CryptDecals ready\n");
    ASSERT_NE(ready, std::string::npos) << r.log;
    const size_t shot = r.log.find("Shot: Kestrel hits Statue at (", ready);
    ASSERT_NE(shot, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: stone chips where the bolt struck Statue\n", shot), std::string::npos) << r.log;
    const size_t tracer = r.log.find("FX: tracer to the nave wall\n", ready);
    ASSERT_NE(tracer, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: stone chips on the nave wall\n", tracer), std::string::npos) << r.log;
    for (const char* bad : {"could not be loaded", "holds no static emitter", "is not a shot", "LUA ERROR"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << r.log;
}

// The crypt's weather 12 s in: rain over the cloister with its first-person
// rain, splashing on the cloister's stone floor, a storm over the cloister's
// lamps that the script ends after 8 s (the lighting back as the storm found
// it: the crypt's dimmed 0.70), dust and fog around the view, and the altar
// scene's depth of field at the middle of the rig's 100 frames.
TEST_F(ProgramRun, CryptWeatherRainsStormsAndFocusesTheAltarScene) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"FX: storm ended, R_GlobalMult ", "FX: DOF near ",
                              "FX: rain splashes on the cloister's stone ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    for (const char* line : {"FX: rain over the cloister\n", "FX: a storm over the cloister\n",
                             "FX: dust drifts through the nave\n", "FX: fog on the ossuary floor\n",
                             "FX: the altar scene drives the depth of field\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_NE(At(r, "FX: storm ended, R_GlobalMult 0.70\n"), std::string::npos) << r.log;
    // The drops splash on the cloister's stone floor, the one surface the rain maps.
    EXPECT_NE(At(r, "FX: rain splashes on the cloister's stone ("), std::string::npos) << r.log;
    // Mode 1 half-way: near 40..120, far 1500..2500, value 0.1..0.3.
    const size_t dof = At(r, "FX: DOF near ");
    ASSERT_NE(dof, std::string::npos) << r.log;
    float nearDist = 0, farDist = 0, value = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + dof, "FX: DOF near %f far %f value %f", &nearDist, &farDist, &value), 3);
    EXPECT_NEAR(nearDist, 80, 4);
    EXPECT_NEAR(farDist, 2000, 50);
    EXPECT_NEAR(value, 0.2f, 0.01f);
    for (const char* bad : {"could not be loaded", "Entity Not Found", "Node Not Found", "SurfaceEmitter surface", "LUA ERROR"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << r.log;
}

// The crypt loaded alone: blood on Strider before it falls (the walker's
// parts carry effects, so its part set holds parts and the spurt finds the
// one nearest the chest), embers from its parts once it has fallen, the
// tracer from the altar to the nave wall, and dust that Kestrel's steps
// raise through the step events' "DoFootStep" impacts.
TEST_F(ProgramRun, CryptRunBleedsStriderRaisesItsEmbersAndFiresATracer) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"FX: blood on Strider\n", "FX: embers rise from Strider\n", "FX: tracer to the nave wall\n",
                              "FX: dust rises at a step\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "FX: dust rises at a step\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: blood on Strider\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: tracer to the nave wall\n"), std::string::npos) << r.log;
    const size_t fell = At(r, "Strider: falls as a ragdoll of ");
    ASSERT_NE(fell, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: embers rise from Strider\n", fell), std::string::npos) << r.log;
    for (const char* bad : {"FX: no Strider to bleed", "FX: Strider takes no blood", "could not be loaded", "LUA ERROR"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << r.log;
}

// Kestrel's whip chain and ribbon follow him from the preloaded pools; two
// seconds in the script throws a grenade whose trail blinks with the fuse and
// goes with the grenade; his bolts fly with missile trails, his punch leaves
// an edge trail and the whip's blow a spark at its tip.
TEST_F(ProgramRun, CryptWhipChainAndTrailsFollowKestrelAndTheGrenadeTrailGoesWithItsGrenade) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: grenade trail gone", "FX: whip spark at the tip"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "FX: whip chain on Kestrel, whip trail on Kestrel\n"), std::string::npos) << r.log;
    const size_t on = At(r, "FX: grenade trail on Grenade1\n");
    ASSERT_NE(on, std::string::npos) << r.log;
    const size_t exploded = r.log.find("FX: Grenade1 explodes at (", on);
    ASSERT_NE(exploded, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: grenade trail gone\n", exploded), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: missile trail on KestrelBolt1\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: edge trail on Kestrel's fist\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: whip spark at the tip\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects EFFECT_"), std::string::npos) << "no effect refused its content\n" << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The whip view on OpenGL mid-swing: the world stands still while the
// attack runs, and once the chain effect is ended the frame differs from the
// one before only along a thin line of links that crosses a good part of the
// view (its ribbon and everything else stay as they were).
TEST_F(ProgramRun, CryptWhipChainShowsInTheWhipViewOnOpenGL) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn seconds run in the normal build only";
#endif
    // Kestrel walks to the statue as in the whip picture. The world stops
    // 0.35 s into the swing; the HUD's clock runs on and ends the chain half
    // a second later.
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[WhipView = true WhipTest = {} "
             "function WhipTest.Freeze() Game.SetTimeSpeed(0) print('Test: the world stands still') "
             "Scorer.AddScheduledFunc(0, 0.5, 'nochain', 'WhipTest.NoChain') end "
             "function WhipTest.NoChain() FX.EndEffect('EFFECT_WHIP', 'KestrelChain') print('Test: chain ended') end "
             "Game.AddScheduledFunc(Game.GetTime() + 17.5, 'freeze', 'WhipTest.Freeze')]])",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "18.2,18.9", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    const std::string shot = home.Root() + "/whip.bmp", before = home.Root() + "/whip-18.2.bmp",
                      after = home.Root() + "/whip-18.9.bmp";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + after});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: whip view at ");
    ASSERT_NE(view, std::string::npos) << r.log;
    const size_t still = r.log.find("Test: the world stands still\n", view);
    ASSERT_NE(still, std::string::npos) << r.log;
    const size_t shotWith = r.log.find("screenshot written: " + before, still);
    ASSERT_NE(shotWith, std::string::npos) << r.log;
    const size_t ended = r.log.find("Test: chain ended\n", shotWith);
    ASSERT_NE(ended, std::string::npos) << r.log;
    ASSERT_NE(r.log.find("screenshot written: " + after, ended), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    Shot with, without;
    ASSERT_TRUE(with.Read(before));
    ASSERT_TRUE(without.Read(after));
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.rows, without.rows);
    int crossed = 0, thin = 0;
    for (int x = 0; x < with.width; x += 2) {
        int top = -1, bottom = -1;
        for (int y = 0; y < with.rows; ++y) {
            const std::array<int, 3> p = with.Pixel(x, y), q = without.Pixel(x, y);
            const int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            if (d > 40) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        if (top < 0)
            continue;
        ++crossed;
        thin += bottom - top <= with.rows / 18;
    }
    std::printf("whip chain: %d of %d columns crossed, %d of them by a thin line\n", crossed, with.width / 2, thin);
    EXPECT_GT(crossed, with.width / 2 / 4) << "the chain stretches over a good part of the view";
    EXPECT_GT(thin, crossed * 8 / 10) << "a line of links, not patches";
}

// The crypt's line and body effects from the preloaded pools: the blood
// puzzle's five drops on the altar taken away one by one until its script
// hears it is empty, the thread from Kestrel's arm to the lever fading out,
// veins across the altar when the lever is released, the ray between the
// chapel's pillars, blood at the fallen Strider's neck, Kestrel's wings for
// five seconds, and the explosion where the grenade bursts.
TEST_F(ProgramRun, CryptLineAndBodyEffectsRunFromTheirPools) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"FX: Kestrel's wings fold\n", "FX: blood puzzle empty ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t drops = At(r, "FX: five drops of blood on the altar\n");
    ASSERT_NE(drops, std::string::npos) << r.log;
    const size_t empty = r.log.find("FX: blood puzzle empty (AltarPuzzle)\n", drops);
    ASSERT_NE(empty, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FX: blood puzzle empty (", empty + 1), std::string::npos) << "once\n" << r.log;
    const size_t released = At(r, "Lever: released");
    ASSERT_NE(released, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: veins crackle across the altar\n", released), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: a thread from Kestrel's arm to the lever\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: the thread to the lever has faded\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: a ray between the chapel's pillars\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: blood pools at Strider's neck\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: Strider's puddle still drips\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: blood tentacles trail Kestrel's whip\n"), std::string::npos) << r.log;
    const size_t wings = At(r, "FX: wings on Kestrel\n");
    ASSERT_NE(wings, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: Kestrel's wings fold\n", wings), std::string::npos) << "alive until ended\n" << r.log;
    const size_t burst = At(r, "FX: Grenade1 explodes at (");
    ASSERT_NE(burst, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: explosion at (", burst), std::string::npos) << r.log;
    for (const char* file : {"FX/Explosion/Explosion.PS.xml", "FX/Murkling/blood_child.PS.xml",
                             "FX/Murkling/blood_tentacles.PS.xml", "FX/Kestrel/wings.PS.xml", "FX/Kestrel/wings2.PS.xml"})
        EXPECT_NE(At(r, std::string("PS: ParseFromXML (") + file), std::string::npos) << file << "\n" << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Object linked to FX System has been removed"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects EFFECT_"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The chapel's ray on OpenGL, seen from the altar view (nothing placed at the
// altar): against the last frame before the ray begins, the first frame
// after it once the chest's burst has settled holds a thin line of pale blue
// light across the view, where the ray between the two pillars passes over
// the altar.
TEST_F(ProgramRun, CryptRayBetweenTheChapelsPillarsShowsOnOpenGL) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn seconds run in the normal build only";
#endif
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'AltarView = true AltarFX = {}')",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "2,3,4,5,6,7,8", 1);
    const std::string shot = home.Root() + "/ray.bmp";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + home.Root() + "/ray-8.bmp"});
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: altar view\n");
    const size_t ray = At(r, "FX: a ray between the chapel's pillars\n");
    // The chest's burst splits every colour of the frame into offset copies
    // and blurs it for a few seconds: both frames are taken outside it.
    const size_t raised = At(r, "Crypt: aberration raised\n");
    const size_t settled = At(r, "Crypt: aberration settled\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    ASSERT_NE(ray, std::string::npos) << r.log;
    ASSERT_NE(raised, std::string::npos) << r.log;
    ASSERT_NE(settled, std::string::npos) << r.log;
    std::string before, after;
    for (int s = 2; s <= 8; ++s) {
        const std::string name = home.Root() + "/ray-" + std::to_string(s) + ".bmp";
        const size_t at = At(r, "screenshot written: " + name);
        if (at != std::string::npos && at > view && at < ray && at < raised)
            before = name;
        if (at != std::string::npos && at > ray && at > settled && after.empty())
            after = name;
    }
    ASSERT_FALSE(before.empty()) << "no frame between the view and the ray or the chest's burst\n" << r.log;
    ASSERT_FALSE(after.empty()) << "no frame after the ray once the burst settled\n" << r.log;
    Shot a, b;
    ASSERT_TRUE(a.Read(before)) << before;
    ASSERT_TRUE(b.Read(after)) << after;
    ASSERT_EQ(a.width, b.width);
    // A thin line of pale blue light that was not there: in each column, the
    // first such pixel with none 15 rows above or below it.
    auto brighter = [&](int x, int y) {
        if (y < 0 || y >= b.rows)
            return false;
        const std::array<int, 3> p = a.Pixel(x, y), q = b.Pixel(x, y);
        return q[2] > p[2] + 40 && q[2] >= q[0];
    };
    std::vector<std::pair<double, double>> line;
    int columns = 0;
    for (int x = b.width / 20; x < b.width * 7 / 10; x += 4, ++columns)
        for (int y = 0; y < b.rows; ++y)
            if (brighter(x, y) && !brighter(x, y - 15) && !brighter(x, y + 15)) {
                line.emplace_back(x, y);
                break;
            }
    std::printf("ray: a thin line in %zu of %d columns\n", line.size(), columns);
    // The ray's picture is the same all along its length, so only a few
    // columns, where it crosses the lit floor or the altar's glass, fall under
    // the mark.
    ASSERT_GT(int(line.size()), columns * 2 / 3) << before << " -> " << after;
    // ... and those pixels lie along one straight line across the view.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& p : line) {
        sx += p.first;
        sy += p.second;
        sxx += p.first * p.first;
        sxy += p.first * p.second;
    }
    const double n = double(line.size()), slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    int near = 0;
    for (const auto& p : line)
        near += std::fabs(p.second - (slope * p.first + offset)) < 30;
    EXPECT_GT(near, int(line.size()) * 8 / 10) << "slope " << slope;
    EXPECT_LT(slope, 0) << "rising to the right, from the near pillar to the far one";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's light and model effects from its own pools: the torches'
// flickering lights, the beam from the nave statue's eye, the crystal over
// the altar, Kestrel's phantom trail and the soul that flies from the chest to
// him and calls the script once on arrival.
TEST_F(ProgramRun, CryptLightsBeamCrystalAndTheSoulThatReachesKestrel) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: soul reached Kestrel"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t lit = At(r, "FX: 3 torch lights flicker\n");
    ASSERT_NE(lit, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: the statue's eye casts its beam\n", lit), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: the crystal spins over the altar\n", lit), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: Kestrel trails a phantom\n", lit), std::string::npos) << r.log;
    const size_t launched = r.log.find("FX: a soul leaves the chest\n", lit);
    ASSERT_NE(launched, std::string::npos) << r.log;
    const size_t reached = r.log.find("FX: soul reached Kestrel\n", launched);
    ASSERT_NE(reached, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FX: soul reached Kestrel\n", reached + 1), std::string::npos) << "one arrival\n" << r.log;
    for (const char* model : {"FX/Lighting/Lighting.M3D", "Models/FX/Crystal/Crystal.M3D", "Models/Chars/Statue/Statue.M3D"})
        EXPECT_NE(At(r, std::string("FILE LOAD: ") + model), std::string::npos) << model << "\n" << r.log;
    EXPECT_EQ(At(r, "Object linked to FX System has been removed"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The aisle's window: the glass effect builds its pane from the window's
// "Glass" node where the window stands, the scripted shot 3 s in cracks it at
// the impact and blasts the pieces away with a break sound, and the broken
// pieces left near the impact are swept up later.
TEST_F(ProgramRun, CryptWindowIsShotAndFallsApart) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Glass: the broken pieces by the impact are swept away"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "Glass: the window's pane is built\n");
    ASSERT_NE(built, std::string::npos) << r.log;
    const std::string broke = "Effects CEffectGlass: a pane broke at (1500, 170, 30), ";
    const size_t at = r.log.find(broke, built);
    ASSERT_NE(at, std::string::npos) << r.log;
    int pieces = 0, released = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + broke.size(), "%d pieces, %d released", &pieces, &released), 2);
    EXPECT_GT(pieces, 20) << r.log;
    EXPECT_GT(released, pieces / 2) << "the blast takes most of the window with it";
    EXPECT_NE(r.log.find("Sound: play cristal_broke", at), std::string::npos) << r.log;
    const size_t shot = r.log.find("Glass: Window shot at (1500, 170, 30)\n", at);
    ASSERT_NE(shot, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("broken pieces cleaned away\n", shot), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects CEffectGlass::"), std::string::npos) << "no glass command went wrong";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The altar's fire, smoke and sparks on OpenGL, placed by the crypt's script
// at "DM_Altar" two seconds after it fixed the view over the altar: against
// the last frame before them, the fire adds warm flames, the smoke a column
// above them, and the sparks thrown round them and the flames' light change
// the floor below.
TEST_F(ProgramRun, CryptAltarShowsItsFireSmokeAndSparksOnOpenGL) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a dozen software-drawn seconds run in the normal build only";
#endif
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[AltarView = true AltarFX = "
             "{\"FX/Fire/Fire.ps.xml\", \"FX/Smoke/Smoke.ps.xml\", \"FX/Sparks/Sparks.ps.xml\"}]])",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "2,3,4,5,6,7,8,9,10,11,12", 1);
    const std::string shot = home.Root() + "/altar.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + home.Root() + "/altar-12.bmp"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: altar view\n");
    const size_t placed = At(r, "Crypt: 3 particle systems at the altar\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    ASSERT_NE(placed, std::string::npos) << r.log;
    EXPECT_NE(At(r, "PS: ParseFromXML (FX/Fire/Fire.ps.xml)"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    // The bare frame: the last one written between the view and the systems.
    std::string bare;
    for (int s = 2; s <= 12; ++s) {
        const std::string name = home.Root() + "/altar-" + std::to_string(s) + ".bmp";
        const size_t at = At(r, "screenshot written: " + name);
        if (at != std::string::npos && at > view && at < placed)
            bare = name;
    }
    ASSERT_FALSE(bare.empty()) << "no frame between the view and the systems\n" << r.log;
    Shot before, after;
    ASSERT_TRUE(before.Read(bare)) << bare;
    ASSERT_TRUE(after.Read(home.Root() + "/altar-12.bmp"));
    ASSERT_EQ(before.width, after.width);
    // Warm flames: red well above blue; their middle is the fire's place.
    // They are looked for in the middle of the view, which is held on the
    // altar: the crypt's torches burn at its sides.
    auto warm = [](const std::array<int, 3>& c) { return c[0] > 150 && c[0] > c[2] + 60; };
    int warmBefore = 0, warmAfter = 0;
    long sumX = 0, sumY = 0;
    for (int y = after.rows / 4; y < after.rows * 3 / 4; ++y)
        for (int x = after.width / 3; x < after.width * 2 / 3; ++x) {
            warmBefore += warm(before.Pixel(x, y));
            if (warm(after.Pixel(x, y))) {
                ++warmAfter;
                sumX += x;
                sumY += y;
            }
        }
    ASSERT_GT(warmAfter, 0) << "no warm pixels";
    const int fx = int(sumX / warmAfter), fy = int(sumY / warmAfter);
    // Pixels whose brightness changed by more than 24 in a box (fractions of
    // the frame's height, from the fire's middle).
    auto changed = [&](float x0, float x1, float y0, float y1) {
        int n = 0;
        const int h = after.rows;
        for (int y = std::max(0, fy + int(y0 * h)); y < std::min(h, fy + int(y1 * h)); ++y)
            for (int x = std::max(0, fx + int(x0 * h)); x < std::min(after.width, fx + int(x1 * h)); ++x) {
                const std::array<int, 3> a = before.Pixel(x, y), b = after.Pixel(x, y);
                n += std::abs((a[0] + a[1] + a[2]) - (b[0] + b[1] + b[2])) > 72;
            }
        return n;
    };
    const int smoke = changed(-0.06f, 0.06f, -0.35f, -0.08f);
    const int sparks = changed(-0.35f, 0.35f, 0.05f, 0.35f);
    std::printf("altar: warm %d -> %d at (%d, %d), smoke column %d, sparks below %d\n", warmBefore, warmAfter, fx,
                fy, smoke, sparks);
    EXPECT_GT(warmAfter, warmBefore + 20) << warmBefore << " warm pixels before, " << warmAfter << " after";
    EXPECT_GT(smoke, 1500) << "the smoke's column above the fire";
    EXPECT_GT(sparks, 5000) << "the sparks and the light round it";
}

// The ossuary's props, placed by the script apart from the map collision: the
// cobweb's Blend material goes through the model-effect pass's blend mode,
// the phantom's Phantom material lays its depth and then its colour, and the
// flame's animated texture reads its four frames and their speed.
TEST_F(ProgramRun, CryptOssuaryPropsDrawTheirBlendPhantomAndAnimatedMaterials) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'OssuaryView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"RTModelFXRender: first Blend pass drawn (", "RTModelFXRender: first Phantom_Color pass drawn ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t placed = At(r, "Crypt: a cobweb, a flame and a phantom in the ossuary\n");
    ASSERT_NE(placed, std::string::npos) << r.log;
    const size_t view = r.log.find("Camera: ossuary view\n", placed);
    ASSERT_NE(view, std::string::npos) << r.log;
    EXPECT_GT(r.log.find("RTModelFXRender: first Blend pass drawn (", view), view) << r.log;
    const size_t depth = r.log.find("RTModelFXRender: first Phantom_Depth pass drawn (", view);
    ASSERT_NE(depth, std::string::npos) << r.log;
    EXPECT_GT(At(r, "RTModelFXRender: first Phantom_Color pass drawn ("), depth) << r.log;
    const size_t frames = At(r, "FILE LOAD: Models/Props/Flame/flame.003.tga\n");
    ASSERT_NE(frames, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FILE LOAD: Models/Props/Flame/flame.004.tga"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FILE LOAD: Models/Props/Flame/flame.000.txa\n", frames), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "WARN: Animated texture"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The node effects in the crypt: the start script's bench, given its model
// there, rides the carrier on its wheel nodes, which turn while it moves and
// stand once it rests; the sign hung at the exit swings on its board's spring.
TEST_F(ProgramRun, CryptBenchWheelsRollWithTheCarrierAndTheExitSignSwings) {
    // The node effects' debug display is drawn all along (":R_ShowNodeFX 2").
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'NodeFXView = true') Game.Set('R_ShowNodeFX', 2)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Sign: the exit's sign "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Crypt: a sign hangs at the exit\n",
        "FILE LOAD: Models/Props/Bench/Bench.M3D\n",
        "Camera: bench view\n",
        "Bench: the wheels turn as the carrier moves it (",
        "Carrier: path done, bench at (-300, 0, 600)\n",
        "Bench: the wheels stand while it rests\n",
        "Camera: exit sign view\n",
        "Sign: the exit's sign swings (",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

namespace {

// A frame's share of light: its mean luminance and the shares of nearly
// white and nearly black pixels, read from the program's 24-bit BMP; and how
// many pixels show the sample HUD sheet's frames 5 and 6 (its blue bar and
// the pure blue of its checker), which the life bar draws as the magic bars'
// frames.
struct FrameLight {
    bool read = false;
    double mean = 0, white = 0, black = 0;
    size_t magicFrames = 0;
};

FrameLight ReadFrameLight(const std::string& path) {
    FrameLight f;
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || uint8_t(b[28]) != 24)
        return f;
    const uint32_t offset = u32(10), w = u32(18), h = u32(22), row = (w * 3 + 3) & ~3u;
    if (w == 0 || h == 0 || b.size() < offset + size_t(row) * h)
        return f;
    double sum = 0;
    size_t white = 0, black = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t at = offset + size_t(y) * row + x * 3;
            const int blue = uint8_t(b[at]), green = uint8_t(b[at + 1]), red = uint8_t(b[at + 2]);
            const double l = (0.114 * blue + 0.587 * green + 0.299 * red) / 255;
            sum += l;
            white += l >= 0.9;
            black += l <= 0.03;
            const bool bar = std::abs(red - 44) <= 3 && std::abs(green - 55) <= 3 && std::abs(blue - 194) <= 3;
            f.magicFrames += bar || (blue >= 250 && red <= 5 && green <= 5);
        }
    const double n = double(w) * h;
    f.read = true;
    f.mean = sum / n;
    f.white = white / n;
    f.black = black / n;
    return f;
}

} // namespace

// The default run as scripts/run.sh starts it (the recording in the user's
// data folder), drawn by OpenGL: at 15, 25 and 40 s, in the crypt (it loads
// once the menu's scenes have played, at about 12.5 s), the frame reads as a
// dim crypt under a night sky. Its mean luminance stays in a dim band, and
// neither washed-out white nor crushed black covers more than a small share
// (the sky once drew as a white flood through the moon's rays, and then as
// a grey band over the walls below the horizon: the sky box drawn a second
// time without the stencil, in front of the far halls). Over it stands play's
// HUD only: Kestrel has no magic in the crypt, so no magic bars are drawn.
TEST_F(ProgramRun, DefaultRunShowsADimCryptAtThreeMoments) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "40 s of software-drawn frames run in the normal build only";
#endif
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    const std::string shot = home.Root() + "/shot.bmp";
    const int moments[] = {15, 25, 40};
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15,25,40", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, 40.1, shot);
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Loading level at 'Levels/Crypt'"), std::string::npos) << r.log;
    for (int s : moments) {
        const std::string path = home.Root() + "/shot-" + std::to_string(s) + ".bmp";
        const FrameLight f = ReadFrameLight(path);
        ASSERT_TRUE(f.read) << path << "\n" << r.log;
        EXPECT_GE(f.mean, 0.05) << s << " s: too dark";
        EXPECT_LE(f.mean, 0.35) << s << " s: washed out";
        EXPECT_LE(f.white, 0.05) << s << " s: nearly white share";
        EXPECT_LE(f.black, 0.15) << s << " s: nearly black share";
        EXPECT_LE(f.magicFrames, 8u) << s << " s: the magic bars are drawn";
    }
}

namespace {

// An X server of its own on a display number no other server holds (other
// test runs may have theirs), stopped when the test ends.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    VirtualDisplay() {
        for (int n = 100 + ::getpid() % 800, tries = 0; tries < 20 && name.empty(); ++n, ++tries) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists(socket))
                continue;
            const std::string display = ":" + std::to_string(n);
            pid = ::fork();
            if (pid == 0) {
                int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            for (int waited = 0; pid > 0 && waited < 100 && name.empty(); ++waited) {
                if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                if (fs::exists(socket))
                    name = display;
                else
                    ::usleep(50 * 1000);
            }
        }
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

// A person plays in a window: under a virtual display the program opens its
// SDL window, and a W held down through the X server (as a keyboard sends it)
// reaches the game through SDL and the default bindings, so Kestrel, standing
// still in the crypt without a recording, runs forward.
TEST_F(ProgramRun, KeyPressesInTheWindowWalkKestrel) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb (package xvfb) did not start";
    const std::string logPath = game + "/../window.log";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::chdir(game.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::setenv("DISPLAY", display.name.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("DUSKMIRE_HEADLESS");
        ::unsetenv("DUSKMIRE_RUN_SECONDS");
        ::unsetenv("DUSKMIRE_SCREENSHOT");
        ::setenv("DUSKMIRE_WINDOW", "1", 1);
        ::setenv("DUSKMIRE_LOG", "1", 1);
        ::setenv("DUSKMIRE_RENDER", "recording", 1);
        ::setenv("DUSKMIRE_FRAME_RATE", "60", 1);
        ::setenv("DUSKMIRE_SEED", "1", 1);
        ::setenv("DUSKMIRE_FRAMES", std::to_string(int(kMaxRunSeconds * 60)).c_str(), 1);
        ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(pid, 0);
    // Waits (wall clock, at most limit seconds) for a line in the log.
    auto waitFor = [&](const std::string& line, double limit) {
        for (double waited = 0; waited < limit; waited += 0.1) {
            if (ReadLog(logPath).find(line) != std::string::npos)
                return true;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            ::usleep(100 * 1000);
        }
        return false;
    };
    const bool ready = waitFor("Player: Kestrel ready", 600);
    const std::string xdotool = "env DISPLAY='" + display.name + "' xdotool ";
    bool pressed = false, walked = false;
    if (ready) {
        // The window may still be mapping: a few tries.
        const std::string press =
            xdotool + "search --onlyvisible --name Duskmire windowfocus keydown w >>" + logPath + ".xdotool 2>&1";
        for (int tries = 0; !pressed && tries < 20; ++tries)
            pressed = std::system(press.c_str()) == 0 || (::usleep(500 * 1000), false);
        walked = pressed && waitFor("Player: control Walk 1.00 Str 0.00 HRot 0.00\n", 300);
        // A few more half-second reports while the key is held.
        ::usleep(1500 * 1000);
        std::system((xdotool + "keyup w").c_str());
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("INFO: window backend: SDL2"), std::string::npos) << log;
    ASSERT_TRUE(ready) << log;
    ASSERT_TRUE(pressed) << "xdotool (package xdotool) could not press W in the window of "
                         << display.name << ": " << ReadLog(logPath + ".xdotool");
    EXPECT_TRUE(walked) << log;
    // No recording drives him: before the key he stood where he landed.
    const size_t firstControl = log.find("Player: control Walk");
    EXPECT_EQ(log.find("Player: control", log.find("Player: Kestrel ready")), firstControl);
    std::set<std::string> places;
    ASSERT_NE(firstControl, std::string::npos);
    for (size_t at = log.rfind("Player: Kestrel at ", firstControl); at != std::string::npos;
         at = log.find("Player: Kestrel at ", at + 1))
        places.insert(log.substr(at, log.find(')', at) - at));
    EXPECT_GE(places.size(), 2u) << log;
}

// The sample fighters: the action classes of their script module, the
// factory's warthog and goblin, and a grenade the "Goblin" module throws by
// its type, which comes to rest, warns once and explodes through its hooks.
TEST_F(ProgramRun, SampleFightersAndAThrownGrenadeThatWarnsThenExplodes) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.PreloadLibrary('Scripts/Fighters.lua', 'Fighters', true) "
             "Game.PreloadLibrary('Scripts/GoblinHooks.lua', 'Goblin', true) "
             "Game.PreloadLibrary('Scripts/WarthogHooks.lua', 'Warthog', true) "
             "Fighters.BuildWarthogClass() Fighters.BuildGoblinClass() "
             "for _, k in ipairs({'Warthog', 'Goblin'}) do "
             "  local e = Game.CreateEntity('Sample' .. k, 'WalkChar', V3D(0, 200, 400)) e.ActCtrl = k "
             "  AISpec.CreateAI('Sample' .. k, 0, k) print('Sample fighter: ' .. k .. ' ' .. tostring(e.oAI ~= nil)) "
             "end "
             "Goblin.ThrowGrenade('SampleGoblin')",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena hook: Goblin.ExplodeGrenade(GoblinGrenade1)"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "Sample fighter: Warthog true\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Sample fighter: Goblin true\n"), std::string::npos) << r.log;
    const size_t thrown = At(r, "Arena hook: Goblin.ThrowGrenade(SampleGoblin)\n");
    const size_t warned = At(r, "Arena hook: Goblin.OnGrenadeAboutToExplode(GoblinGrenade1)\n");
    const size_t exploded = At(r, "Arena hook: Goblin.ExplodeGrenade(GoblinGrenade1)\n");
    ASSERT_NE(thrown, std::string::npos) << r.log;
    ASSERT_NE(warned, std::string::npos) << r.log;
    ASSERT_NE(exploded, std::string::npos) << r.log;
    EXPECT_LT(thrown, warned);
    EXPECT_LT(warned, exploded);
    EXPECT_EQ(r.log.find("Goblin.OnGrenadeAboutToExplode", warned + 13), std::string::npos) << "warned once";
    EXPECT_EQ(r.log.find("Goblin: ThrowGrenade failed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's mini-game tour of the button-press games, playing the tour's
// recording from the user's data folder: the moment game pressed in its
// window, the speed game falling while tapped and rising at rest, the
// shoulder-button game falling under alternating presses, the explode game
// collapsing once the player stops, and a quick-time event that shows its
// four prompts and, with no presses, is declared failed.
TEST_F(ProgramRun, CryptMiniGameTourPlaysThePressGames) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/MiniGames.Input", home.DataFolder() + "/MiniGames.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", "
             "\"Moment,Speed,SpeedSpecial,SpeedExplode,QTE\")]]) Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "MiniGames: moment result 2 still 1\n"), std::string::npos) << r.log;
    const size_t speed = At(r, "MiniGames: speed position ");
    ASSERT_NE(speed, std::string::npos) << r.log;
    float tapped = 0, rested = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + speed, "MiniGames: speed position %f after tapping, %f after resting",
                          &tapped, &rested),
              2);
    EXPECT_LT(tapped, 0.45f);
    EXPECT_GT(rested, tapped + 0.2f);
    const size_t special = At(r, "MiniGames: special speed ");
    ASSERT_NE(special, std::string::npos) << r.log;
    float position = 1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + special, "MiniGames: special speed %f", &position), 1);
    EXPECT_LT(position, 0.45f);
    EXPECT_NE(At(r, "MiniGames: explode collapsed to 0.00\n"), std::string::npos) << r.log;
    size_t last = At(r, "MiniGames: explode collapsed to");
    for (const char* line : {"QTE: prompt U\n", "QTE: prompt D\n", "QTE: prompt L\n", "QTE: prompt R\n",
                             "QTE: failed, errors 0, isQTESuccess 0\n", "QTE: Kestrel plays Reload\n",
                             "QTE: back to Walk\n", "MiniGames: tour done\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "STRING NOT FOUND"), std::string::npos) << r.log;
}

// The crypt's mini-game tour "Squad": Tavish takes the view with his two
// weapons beside Kestrel, the squad stands in its halves and Ulvey lies dead
// while the aim, weapon, ammo and team-status displays draw; the weapon
// display calls Tavish's drawing function each frame and the aim display
// counts its cure hint down, then Kestrel has the view again.
TEST_F(ProgramRun, CryptMiniGameTourShowsTheSquadDisplays) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"Squad\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "MiniGames: tour Squad\n");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"Squad: Tavish leads, shotgun 5/12, machinegun 31/7, Ulvey down\n",
                             "Squad: the weapon display shows ammo true and called Tavish's drawing each frame\n",
                             "Squad: Kestrel has the view again\n", "MiniGames: tour done\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // the aim display's hint counted down while Ulvey lay dead
    const size_t cure = At(r, "Squad: the cure hint has ");
    ASSERT_NE(cure, std::string::npos) << r.log;
    float left = 30;
    ASSERT_EQ(std::sscanf(r.log.c_str() + cure, "Squad: the cure hint has %f", &left), 1);
    EXPECT_LT(left, 29.0f) << r.log.substr(cure, 60);
    EXPECT_GT(left, 20.0f);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "STRING NOT FOUND"), std::string::npos) << r.log;
}

// The crypt's mini-game tour "WarGame": a board war game on the cloister's
// floor between two computer players, whose turns alternate, whose pieces
// fight, and which ends with a winner or after its 30 turns, the manager
// closed and the tour going on.
TEST_F(ProgramRun, CryptMiniGameTourPlaysTheWarGame) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/MiniGames.Input", home.DataFolder() + "/MiniGames.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"WarGame\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "WarGame: 36 tiles, 12 pieces\n"), std::string::npos) << r.log;
    const size_t first = At(r, "WarGame: turn 1 TopPlayer\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    int topTurns = 0, bottomTurns = 0, strikes = 0;
    std::istringstream lines(r.log.substr(first));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WarGame: turn ", 0) == 0) {
            topTurns += line.size() > 10 && line.compare(line.size() - 10, 10, " TopPlayer") == 0;
            bottomTurns += line.size() > 13 && line.compare(line.size() - 13, 13, " BottomPlayer") == 0;
        }
        strikes += line.rfind("WarGame: ", 0) == 0 && line.find(" attacked ") != std::string::npos &&
                   line.find(" for ") != std::string::npos;
    }
    EXPECT_GT(topTurns, 1) << r.log;
    EXPECT_GT(bottomTurns, 0) << r.log;
    EXPECT_GT(strikes, 0) << r.log;
    EXPECT_NE(r.log.find(" piece has been attacked by ", first), std::string::npos) << r.log;
    size_t end = r.log.find("WarGame: stopped after 30 turns\n", first);
    if (end == std::string::npos)
        end = r.log.find(" wins\n", first);
    ASSERT_NE(end, std::string::npos) << r.log;
    const size_t closed = r.log.find("Closing WarGameManager\n", end);
    ASSERT_NE(closed, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("MiniGames: tour done\n", closed), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's struggle pages on a "Struggler" beside Kestrel, with their
// recording from the user's data folder: the mashing game won by taps and an
// area press, the holding game failed without presses (no bonus carried),
// stick game A finished by one pull, stick game B run out and finished by its
// page, and the synchronised-button game decided along the dance.
TEST_F(ProgramRun, CryptMiniGameTourPlaysTheStruggles) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/Struggles.Input", home.DataFolder() + "/Struggles.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", "
             "\"Mash,Hold,StickA,StickB,Sync\")]]) Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "MiniGames: tour Mash, Hold, StickA, StickB, Sync\n");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"MiniGames: mash won\n", "MiniGames: hold failed, bonus 0.0\n",
                             "MiniGames: stick A finished, won 1\n", "MiniGames: stick B finished\n",
                             "MiniGames: sync ", "MiniGames: tour done\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_TRUE(At(r, "MiniGames: sync won\n") != std::string::npos ||
                At(r, "MiniGames: sync lost\n") != std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "struggle step"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's mini-game tour "Prompts": the turn-stick item both ways, then
// the script pad's pushing-button and up-stick prompts through the real
// prompt manager, whose demonstration stick has moved up by the page's end.
TEST_F(ProgramRun, CryptMiniGameTourShowsThePrompts) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"Prompts\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: prompts shown", "MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "MiniGames: tour Prompts\n"), std::string::npos) << r.log;
    const size_t at = At(r, "MiniGames: prompts shown, stick (");
    ASSERT_NE(at, std::string::npos) << r.log;
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at, "MiniGames: prompts shown, stick (%f, %f)", &x, &y), 2);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two rag dolls: each "Vomit" makes a bug that steers after Kestrel, and a
// while in the first rag doll turns into its ball, whose hits reach the
// "RagDoll" hook module.
TEST_F(ProgramRun, ArenaRagDollsVomitBugsAndRollAsABall) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"RagDoll,RagDoll\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "",
                             {"Arena: RagDollBug1 plays ", "Arena: RagDoll01 turns into a ball",
                              "Arena hook: RagDoll.HitBallFX("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena: fight RagDoll, RagDoll\n", "Arena: RagDoll01 (RagDoll) enters, life 200\n",
                                   "Arena: RagDoll01 plays Vomit\n", "Arena: RagDollBug1 (RagDollBugs) enters",
                                   "Arena: RagDollBug1 plays "};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    const size_t ball = At(r, "Arena: RagDoll01 turns into a ball\n");
    ASSERT_NE(ball, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: RagDoll.HitBallFX(", ball), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Three floating heads and a head: the heads appear, one is selected and
// announced while Kestrel keeps still, and its whip catch reaches the arena's
// "FloatingHeads" module, which answers it; the head takes its attack turns.
TEST_F(ProgramRun, ArenaFloatingHeadsSelectCatchAndHeadsTakeTheirTurn) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"FloatingHeads,FloatingHeads,FloatingHeads,Heads\")]]) Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "",
                             {"Arena hook: FloatingHeads.OnWhipFhCathInit(", " wins its catch\n",
                              "Arena hook: Heads.OnOrderToAttack("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena: FloatingHeads01 (FloatingHeads) enters, life 100\n", " plays Appear\n",
                                   "Arena hook: FloatingHeads.OnSelectToAttack(FloatingHeads0",
                                   "Arena hook: FloatingHeads.OnWhipFhCathInit(FloatingHeads0", " wins its catch\n"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    const size_t select = At(r, "Arena hook: FloatingHeads.OnSelectToAttack(");
    ASSERT_NE(select, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(", 1)\n", select), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena hook: Heads.OnOrderToAttack(Heads01)"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The archfiend at the arena's far end sends volleys of swamp spheres; a
// sphere touching Kestrel asks its "Archfiend" module to resolve the damage.
TEST_F(ProgramRun, ArenaArchfiendSendsSwampSpheresThatReachKestrel) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"SwampThing\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena hook: Archfiend.ResolvePlayerSphereDamage("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t volley = At(r, "Arena: Archfiend01 sends its spheres\n");
    ASSERT_NE(volley, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Archfiend.ResolvePlayerSphereDamage(Archfiend01, ArchfiendSphere", volley),
              std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The black knight's hall: the phases come one after another, the melee
// camera is called at once, and once a "BugAttack" made its bugs the bug camera.
TEST_F(ProgramRun, BossHallsBlackKnightCallsBugsAndSwitchesCameras) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"BlackKnight\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena hook: MapInit.OnBugCam()"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"BossHalls: Kestrel in the BlackKnight hall\n",
                                   "Arena: BlackKnight01 (BlackKnight) enters, life 1000\n",
                                   "BossHalls: BlackKnight01 in phase 1\n",
                                   "Arena: BlackKnight01 plays BugAttack\n", "Arena: BlackNightBug1 (RagDollBugs) enters",
                                   "Arena hook: MapInit.OnBugCam()\n"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The first camera update (a second in, before any bug) calls the melee camera.
    const size_t melee = At(r, "Arena hook: MapInit.OnMeleeCam()\n");
    ASSERT_NE(melee, std::string::npos) << r.log;
    EXPECT_LT(melee, At(r, "Arena hook: MapInit.OnBugCam()\n")) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The lycan dark lord's hall: waking, it raises its monoliths; a blow below
// its threshold leaves it protected, invoking, and the monoliths are chosen.
TEST_F(ProgramRun, BossHallsLycanDarkLordInvokesOnItsMonoliths) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Darklord1L\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord1L hall\n", "Arena: Darklord1L01 (Darklord1L) enters",
                          "Arena hook: Darklord1L.SetupMonoliths(Darklord1L01)",
                          "BossHalls: Darklord1L01 stands on 3 monoliths\n",
                          "Arena hook: Darklord1L.OnMonolithChosen(Darklord1L01, Monolith01)",
                          "Arena: Darklord1L01 plays Invoke\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The final boss in its round yard: it opens with its traps, the yard hits it
// below the first threshold (the taunt, then the four rings), ends the crazy
// time, which fades the rings, sets the second phase and hits it below the
// second threshold, whose taunt is one of the "12" ones.
TEST_F(ProgramRun, BossArenaArchfiendRunsBothPhases) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Archfiend\")]]) "
                             "Game.LoadLevel(\"Levels/BossArena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena hook: AIEnemy.Say(Archfiend_Taunt_12"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena hook: TeamTalk.AbortInGameVoice()",
                                   "Arena hook: Archfiend.OnCreateArchfiendTrap(",
                                   "Arena hook: AIEnemy.Say(Archfiend_Taunt_7)",
                                   "Arena: Archfiend01 rings up\n",
                                   "Arena hook: Archfiend.FXRingFadeInit(",
                                   "Arena: Archfiend01 CombatPhase 1\n",
                                   "Arena hook: AIEnemy.Say(Archfiend_Taunt_12"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    size_t fades = 0;
    for (size_t at = At(r, "Arena hook: Archfiend.FXRingFadeInit("); at != std::string::npos;
         at = r.log.find("Arena hook: Archfiend.FXRingFadeInit(", at + 1))
        ++fades;
    EXPECT_EQ(fades, 4u) << r.log;
    EXPECT_NE(At(r, "BossArena: MoreAttack lunges 120\n"), std::string::npos) << "its lunge's offset\n" << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The boss's reapers in its yard (summoned here 3 s into the fight): each
// waits hidden, its AI off, until the script's ball reaches it, then shows
// itself and fights.
TEST_F(ProgramRun, BossArenaReapersWaitHiddenForTheirBalls) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Archfiend\") "
                             "Game.AddScheduledFunc(Game.GetTime() + 3, 'reapers', "
                             "'init.ArenaArchfiendInvokeReapers', 'Archfiend01')]]) "
                             "Game.LoadLevel(\"Levels/BossArena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 20.0, "", {" arrives\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ball = At(r, "Arena hook: Archfiend.CreateReaperBall(Archfiend01, Reaper");
    ASSERT_NE(ball, std::string::npos) << r.log;
    const size_t hidden = r.log.find(" waits hidden for its ball\n", ball);
    ASSERT_NE(hidden, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" arrives\n", hidden), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content's boss in the arena: its first pustule opens as it wakes
// and it taunts; blows take the pustule to its floor, where it breaks and the
// jump, the return to the arena's centre and the blind special follow; the
// special's end regenerates the pustule and the next one opens.
TEST_F(ProgramRun, ArenaVizavoBreaksAPustuleJumpsAndRegenerates) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Vizavo\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena: oArenaCenter at (",
                                   "Arena: Vizavo01 (Vizavo) enters",
                                   "Arena hook: Vizavo.MakeFirstPustuleVulnerable(Vizavo01)",
                                   "Arena: Vizavo01 plays TauntDodge",
                                   "Arena hook: Vizavo.SwitchVulnerableStage(1, 0)\n",
                                   "Arena: Vizavo01 plays PustuleHit1\n",
                                   "Arena: Vizavo01 plays SpecialJumpInit",
                                   "Arena: Vizavo01 plays JumpEndMove",
                                   "Arena: Vizavo01 plays SpecialCenterAppearL\n",
                                   "Arena: Vizavo01 plays SpecialBlindInit\n",
                                   "Arena: Vizavo01 plays PustuleRegeneration\n"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The regeneration brings the life back above the broken pustule's floor (900).
    int regenerated = 0;
    for (size_t at = r.log.find("Arena: Vizavo01 life ", last); at != std::string::npos;
         at = r.log.find("Arena: Vizavo01 life ", at + 1))
        regenerated = std::max(regenerated, std::atoi(r.log.c_str() + at + std::strlen("Arena: Vizavo01 life ")));
    EXPECT_GT(regenerated, 900) << r.log;
    // It attacks from its range tables.
    EXPECT_TRUE(
        PlaysAnyOf(ArenaPlays(r, "Vizavo01"),
                   {"CrusherShortL",   "CrusherShortR",   "StompShortL",      "StompShortR",      "SpearShortL",
                    "SpearShortR",     "BladeMidL",       "BladeMidR",        "SwingMidL",        "SwingMidR",
                    "DoubleSwingMidL", "DoubleSwingMidR", "CrusherShortL180", "CrusherShortR180", "StompShortL180",
                    "StompShortR180",  "SpearShortL180",  "SpearShortR180",   "DashMoveL",        "DashMoveR",
                    "JumpInitMoveL",   "JumpInitMoveR"}))
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Its human form taunts as it wakes and charges itself up.
TEST_F(ProgramRun, BossHallsLycanDarkLordInHumanFormTauntsAndCharges) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Darklord1\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord1 hall\n", "Arena: Darklord101 (Darklord1) enters",
                          "Arena hook: AIEnemy.Say(Lycan_Dark_Lord_Human_Taunt_0)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Darklord101"), {"Charge"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The swamp troll's hall: crates in its way, which its obstacle attack
// breaks, and its rage calls its own effect.
TEST_F(ProgramRun, BossHallsSwampTrollBreaksACrateAndRages) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"TrollBigSwamp\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the TrollBigSwamp hall\n", "BossHalls: 3 crates in the swamp troll's way\n",
                          "Arena: TrollBigSwamp01 (TrollBigSwamp) enters",
                          "BossHalls: TrollBigSwamp01 breaks SwampCrate0",
                          "Arena hook: TrollBigSwamp.OnStartRageFX(TrollBigSwamp01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the first crate on the swamp troll's run is drawn where it
// stands, and once the troll's obstacle attack has broken it that spot shows
// the hall behind. The run's script turns the follow camera on the crate from
// its side and holds the world still for the first frames (1.5 s of the HUD's
// clock); the world runs on and stands still again 3 s later, by when the
// troll has broken the crate and moved on towards Kestrel.
TEST_F(ProgramRun, BossHallsSwampTrollsBrokenCrateIsNoLongerDrawnOnOpenGL) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn seconds run in the normal build only";
#endif
    std::ofstream(game + "/Levels/BossHalls/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    local crate, cam = Game.GetEntity("SwampCrate01"), Game.GetEntity("PlayerCam")
    if crate == nil or cam == nil then
        print("Frame: no crate")
        return
    end
    -- 500 units off the troll's run along +x, 60 above the crate's middle, looking at it
    local p = crate.Pos
    cam:ForceCameraParams(p.x + 500, p.y + 60, p.z, math.deg(math.atan2(60, 500)), -90, 0, 60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "swampbefore", "init.SwampShotBefore")
end
function init.SwampShotBefore()
    Game.SetTimeSpeed(0)
    local x, y = Scorer.Get2DPos(Game.GetEntity("SwampCrate01").Pos)
    print(string.format("Frame: SwampCrate01 at %.2f %.2f, the world stands still", x, y))
    Scorer.AddScheduledFunc(0, 1.5, "swampgo", "init.SwampShotGo")
end
function init.SwampShotGo()
    print("Frame: the world goes on")
    Game.SetTimeSpeed(1)
    Game.AddScheduledFunc(Game.GetTime() + 3, "swampafter", "init.SwampShotAfter")
end
function init.SwampShotAfter()
    Game.SetTimeSpeed(0)
    print("Frame: the world stands still again")
end
)";
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"TrollBigSwamp\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    const std::string shot = home.Root() + "/swamp.bmp";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    // Frames every quarter second: those written while the world first stands still show the crate.
    std::string times;
    for (int q = 4; q <= 24; ++q)
        times += (times.empty() ? "" : ",") + std::to_string(q * 0.25);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", times.c_str(), 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: the world stands still again\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: SwampCrate01 at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: SwampCrate01 at %f %f", &vx, &vy), 2) << r.log;
    const size_t goes = r.log.find("Frame: the world goes on\n", framed);
    ASSERT_NE(goes, std::string::npos) << r.log;
    // The last frame written while the world stood still the first time.
    const std::string written = "screenshot written: " + home.Root() + "/swamp-";
    std::string before;
    for (size_t at = r.log.find(written, framed); at != std::string::npos && at < goes;
         at = r.log.find(written, at + 1))
        before = r.log.substr(at + 20, r.log.find(" (", at) - at - 20);
    ASSERT_FALSE(before.empty()) << "no frame while the world stood still\n" << r.log;
    const size_t broken = r.log.find("BossHalls: TrollBigSwamp01 breaks SwampCrate01\n", goes);
    ASSERT_NE(broken, std::string::npos) << r.log;
    ASSERT_NE(r.log.find("Frame: the world stands still again\n", broken), std::string::npos) << r.log;
    ASSERT_NE(r.log.find("screenshot written: " + shot, broken), std::string::npos) << r.log;
    Shot with, without;
    ASSERT_TRUE(with.Read(before)) << before;
    ASSERT_TRUE(without.Read(shot));
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.rows, without.rows);
    const int width = with.width, h = with.rows;
    int px = 0, py = 0;
    with.HudPixel(vx, vy, &px, &py);
    // Above the crate: the far wall, the same in both frames.
    const int wallY = py - h / 8;
    ASSERT_GE(px, 4);
    ASSERT_LT(px, width - 4);
    ASSERT_GE(wallY, 4);
    ASSERT_LT(py, h - 4);
    auto differ = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    // The mean colours of the 9 by 9 pixels round the points.
    const std::array<int, 3> crate = with.Mean(px, py, 4), gone = without.Mean(px, py, 4);
    std::printf("swamp crate at %d,%d: rgb %d %d %d before the break, %d %d %d after\n", px, py, crate[0], crate[1],
                crate[2], gone[0], gone[1], gone[2]);
    EXPECT_LE(differ(with.Mean(px, wallY, 4), without.Mean(px, wallY, 4)), 8) << "the view stayed where it was";
    EXPECT_GT(differ(crate, gone), 25) << "the crate's spot shows something else once it is broken";
}
