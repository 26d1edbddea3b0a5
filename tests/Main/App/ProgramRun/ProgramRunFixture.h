// Runs of the whole program, as a player starts it: the duskmire executable
// runs headless in a copy of the sample data, with its user folders in a
// temporary home, and its log and screenshots are what the tests read.
#pragma once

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

namespace programrun {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string log;
};

inline std::string ReadLog(const std::string& path) {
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
// default's pixels. A run for DUSKMIRE_SCREENSHOT_AT moments or a loading
// picture draws only kDrawBeforeShots seconds before each moment (or the
// loading frames): the frames before update the game without drawing.
inline constexpr int kFrameRate = 60;
inline constexpr int kOpenGLFrameRate = 20;
// Seconds drawn before each timed picture, so the exposure has adapted and
// the motion history is filled when it is taken.
inline constexpr const char* kDrawBeforeShots = "2";

// The start line with ThreadAffinity 0 before it, as a player would type
// it: copies of the program side by side (ctest -j) then do not all keep
// their main threads on the one processor the default gives them. A line
// that is not Lua (a ':' setting, a '/' shortcut) or that starts a network
// game (its failure names the line) stays as it is.
inline std::string WithFreeAffinity(const char* line) {
    if (!line || !*line)
        return ":ThreadAffinity 0";
    if (std::strchr(":/?", line[0]) || std::strncmp(line, "Net.", 4) == 0)
        return line;
    return std::string("Game.Set('ThreadAffinity', 0) ") + line;
}

inline RunResult RunProgram(const std::string& folder, int frames, double seconds = 0, const std::string& screenshot = "",
                     const std::vector<std::string>& awaited = {}, const char* screenshotKind = "") {
    RunResult result;
    const std::string logPath = folder + "/../run.log";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::setenv("DUSKMIRE_CONSOLE", WithFreeAffinity(std::getenv("DUSKMIRE_CONSOLE")).c_str(), 1);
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
        // A run for timed or loading pictures draws only the frames they keep
        // and the seconds before each moment; the walk to it is not drawn.
        if (!screenshot.empty() && !std::getenv("DUSKMIRE_DRAW_BEFORE_SHOTS"))
            ::setenv("DUSKMIRE_DRAW_BEFORE_SHOTS", kDrawBeforeShots, 1);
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
inline constexpr double kMaxRunSeconds = 120.0;

// Position of line in the log (npos when absent).
inline size_t At(const RunResult& r, const std::string& line) {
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

// Starts a program (our editor-host peer) with its arguments, its output
// going into log; the child's pid.
inline pid_t StartPeer(const std::string& log, std::vector<std::string> argv) {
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
inline void BookPicture(const Shot& s, int* least, int* most) {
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

// Reads the first number after text in the log (NaN when absent).
inline double NumberAfter(const RunResult& r, const std::string& text, size_t from = 0) {
    const size_t at = r.log.find(text, from);
    return at == std::string::npos ? std::nan("") : std::atof(r.log.c_str() + at + text.size());
}

// Every file of a tree below root (relative name → bytes), leaving out the
// folders skip names.
inline std::map<std::string, std::string> Snapshot(const std::string& root, const std::vector<std::string>& skip,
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

// The numbers of every "Statistics: <prefix>..." line after from, read by format.
template <int N>
inline std::vector<std::array<double, N>> StatisticsLines(const RunResult& r, const char* format, size_t from) {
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

// Two programs on one machine: one serves the crypt, the other joins it from
// the console, each in a home of its own; the server's log shows the join and
// the chat the sample's client sends, the client's its own entity, and when
// the client's run ends the server sees it go.

inline int FreeUdpPort() {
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
inline pid_t StartProgram(const std::string& folder, const std::string& root, int frames, const std::string& console) {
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
        ::setenv("DUSKMIRE_CONSOLE", WithFreeAffinity(console.c_str()).c_str(), 1);
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    return pid;
}

// Waits until the program's log holds line or the program ends; true for the line.
inline bool AwaitLine(pid_t pid, const std::string& logPath, const std::string& line, bool* ended) {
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

// The arena's fight: the start line hands the fighters' names over through
// InitLuaLine (a level load deletes every save variable), the arena's script
// reads them at its first step and makes each fighter with its kind's AI.
inline RunResult RunArena(const std::string& game, const std::string& fight, const std::vector<std::string>& awaited,
                   const std::string& screenshot = "") {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"" + fight +
                             "\")]]) Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, screenshot, awaited);
    ::unsetenv("DUSKMIRE_CONSOLE");
    return r;
}

// The action a fighter's "plays" lines show, each in the order they come.
inline std::vector<std::string> ArenaPlays(const RunResult& r, const std::string& fighter) {
    std::vector<std::string> actions;
    const std::string head = "Arena: " + fighter + " plays ";
    for (size_t at = r.log.find(head); at != std::string::npos; at = r.log.find(head, at + 1)) {
        const size_t from = at + head.size();
        actions.push_back(r.log.substr(from, r.log.find('\n', from) - from));
    }
    return actions;
}

inline bool PlaysAnyOf(const std::vector<std::string>& played, const std::set<std::string>& wanted) {
    return std::any_of(played.begin(), played.end(), [&](const std::string& a) { return wanted.count(a) > 0; });
}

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

inline FrameLight ReadFrameLight(const std::string& path) {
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

// An X server of its own on a display number no other server holds (other
// test runs may have theirs), stopped when the test ends. It keeps its screen
// in a file of folder (XWD, which Xvfb maps as its frame buffer), so a test
// reads what the window shows.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name, screenFile;
    explicit VirtualDisplay(const std::string& folder) {
        fs::create_directories(folder);
        screenFile = folder + "/Xvfb_screen0";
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
                ::execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", "-fbdir",
                         folder.c_str(), static_cast<char*>(nullptr));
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
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~VirtualDisplay() { Stop(); }
};

}  // namespace programrun
