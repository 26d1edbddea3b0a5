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
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace programrun {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string log;
};

// The whole file in one read (empty when it cannot be opened).
inline std::string ReadLog(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        text.reserve(size_t(st.st_size));
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(fd);
    return text;
}

// Opens the run's log, emptied, before the run is started: a follower
// reading it by path would otherwise see an earlier run's lines (its awaited
// line too) until the new process got round to emptying the file itself.
inline int OpenRunLog(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// A log that grows while the program runs, read on from where the last
// poll stopped: a long sanitizer run is polled hundreds of times, and
// reading and searching its whole log each time cost more than the run's
// own log writes.
class LogFollower {
public:
    explicit LogFollower(std::string path) : m_path(std::move(path)) {}
    // Reads what was added; returns the size the text had before.
    size_t Poll() {
        const size_t before = m_text.size();
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return before;
        char buffer[1 << 16];
        for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, off_t(m_text.size()))) > 0;)
            m_text.append(buffer, size_t(n));
        ::close(fd);
        return before;
    }
    // Whether line is in the text, given the size it had when last looked at.
    bool Has(const std::string& line, size_t looked) const {
        const size_t from = looked >= line.size() ? looked - line.size() + 1 : 0;
        return m_text.find(line, from) != std::string::npos;
    }

private:
    std::string m_path, m_text;
};

// Runs on the recording device count 30 frames a second, a rate players
// meet: half the frames of 60 for the same world time, which is most of a
// sanitizer run's cost.
inline constexpr int kFrameRate = 30;
// The rate of the few runs whose checks were written against a play made at
// 60 frames a second: recorded inputs replayed frame by frame, and fights
// whose seeded choices fall on other frames at another rate (a spit, a
// second phase). Such a test holds it with a FrameRateOf for its runs.
inline constexpr int kFineFrameRate = 60;
class FrameRateOf {
public:
    explicit FrameRateOf(int rate) { ::setenv("PROGRAMRUN_FRAME_RATE", std::to_string(rate).c_str(), 1); }
    ~FrameRateOf() { ::unsetenv("PROGRAMRUN_FRAME_RATE"); }
    FrameRateOf(const FrameRateOf&) = delete;
    FrameRateOf& operator=(const FrameRateOf&) = delete;
};
inline int RecordingFrameRate() {
    const char* held = std::getenv("PROGRAMRUN_FRAME_RATE");
    const int rate = held ? std::atoi(held) : 0;
    return rate > 0 ? rate : kFrameRate;
}
inline constexpr int kOpenGLFrameRate = 20;
// Seconds drawn before each timed picture: one frame at the OpenGL rate,
// which fills the motion history the moment's frame reads (after frames not
// drawn the exposure starts from the view's own value). Each frame drawn
// costs the software rasteriser most of a second.
inline constexpr const char* kDrawBeforeShots = "0.05";
// Runs end when their lines are in; this world time only bounds a run
// whose lines never come.
inline constexpr double kMaxRunSeconds = 120.0;

// Set at start-up, as a player may: copies of the program side by side
// (ctest -j) then do not all keep their main threads on the one processor
// the default gives them, through their start-ups and level loads too.
// A test's own DUSKMIRE_SETTINGS come after it.
inline std::string StartSettings() {
    const char* own = std::getenv("DUSKMIRE_SETTINGS");
    return std::string("ThreadAffinity 0") + (own && *own ? std::string("; ") + own : std::string());
}

// Passes the software OpenGL's own preset switches off, set on by name for a
// test about them (its runs' DUSKMIRE_SETTINGS while it lives); each test
// says why. The values are the card's: RT_GBuffer 1, RT_HDR 2.
class PassesOn {
public:
    explicit PassesOn(const char* settings) { ::setenv("DUSKMIRE_SETTINGS", settings, 1); }
    ~PassesOn() { ::unsetenv("DUSKMIRE_SETTINGS"); }
    PassesOn(const PassesOn&) = delete;
    PassesOn& operator=(const PassesOn&) = delete;
};

// The environment a run starts with: the test's own, ThreadAffinity 0 set at
// start-up, and the settings of a headless run of frames (or of
// seconds) on the recording device, or on OpenGL with screenshot.
inline std::vector<std::string> RunEnvironment(int frames, double seconds, const std::string& screenshot,
                                               const char* screenshotKind) {
    std::map<std::string, std::string> env;
    for (char** e = ::environ; e && *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["DUSKMIRE_SETTINGS"] = StartSettings();
    env["DUSKMIRE_LOG"] = "1";
    env["DUSKMIRE_HEADLESS"] = "1";
    env.erase("DUSKMIRE_WINDOW");
    env.erase("DUSKMIRE_RUN_SECONDS");
    env["DUSKMIRE_RENDER"] = screenshot.empty() ? "recording" : "gl";
    if (screenshot.empty())
        env.erase("DUSKMIRE_SCREENSHOT");
    else
        env["DUSKMIRE_SCREENSHOT"] = screenshot;
    env["DUSKMIRE_SCREENSHOT_KIND"] = screenshotKind ? screenshotKind : "";
    // A run for timed or loading pictures draws only the frames they keep
    // and the seconds before each moment; the walk to it is not drawn.
    if (!screenshot.empty() && !env.count("DUSKMIRE_DRAW_BEFORE_SHOTS"))
        env["DUSKMIRE_DRAW_BEFORE_SHOTS"] = kDrawBeforeShots;
    const int rate = screenshot.empty() ? RecordingFrameRate() : kOpenGLFrameRate;
    env["DUSKMIRE_FRAME_RATE"] = std::to_string(rate);
    // A fixed seed, which each level load starts its draws from again.
    env["DUSKMIRE_SEED"] = "1";
    env["DUSKMIRE_FRAMES"] = std::to_string(seconds > 0 ? int(seconds * rate) : frames);
    std::vector<std::string> out;
    for (const auto& [name, value] : env)
        out.push_back(name + "=" + value);
    return out;
}

// Whether a run ends once every awaited line is in its log, or once any is.
enum class Await { All, Any };

// Starts the program in folder with env, its log in logPath; with awaited it
// ends through the close signal once the awaited lines are in the log.
inline RunResult RunFresh(const std::string& folder, const std::string& logPath, const std::vector<std::string>& env,
                          const std::vector<std::string>& awaited, Await mode = Await::All) {
    RunResult result;
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(DUSKMIRE_EXE), nullptr};
    const int fd = OpenRunLog(logPath);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (fd < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::execve(DUSKMIRE_EXE, argv, envp.data());
        ::_exit(121);
    }
    if (fd >= 0)
        ::close(fd);
    int status = 0;
    bool signalled = awaited.empty();
    pid_t done = 0;
    LogFollower log(logPath);
    std::vector<bool> seen(awaited.size(), false);
    while (pid > 0 && (done = ::waitpid(pid, &status, signalled ? 0 : WNOHANG)) == 0) {
        ::usleep(100 * 1000);
        const size_t looked = log.Poll();
        for (size_t i = 0; i < awaited.size(); ++i)
            seen[i] = seen[i] || log.Has(awaited[i], looked);
        const auto in = [](bool b) { return b; };
        if (mode == Await::Any ? std::any_of(seen.begin(), seen.end(), in) : std::all_of(seen.begin(), seen.end(), in)) {
            ::kill(pid, SIGTERM);
            signalled = true;
        }
    }
    if (pid > 0 && done == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.log = ReadLog(logPath);
    return result;
}

// Runs shared between tests. Each test is a process of its own, so a run
// one test made serves the others through files: a cache in the build tree
// (programrun-cache beside CMakeCache.txt), an entry per run keyed by all
// that makes it: the executable and the test program (sizes and change
// times), every file and folder of the test's home with its data copy, the
// environment and the run's arguments. An entry holds the run's exit code,
// its log and the files the run left changed, made or removed in the home,
// so a test served from it sees what its own run would have left. The
// home's path, which differs per test, is neither part of the key nor of
// what is served. A lock per key makes the tests of one run wait for the
// one that runs it. Not shared: a run beside a process the test started (a
// peer, a server, a display), and any run with PROGRAMRUN_FRESH=1.
namespace runcache {

struct Hasher {
    uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
    void Word(uint64_t w) {
        a = (a ^ w) * 0x9E3779B97F4A7C15ull;
        a ^= a >> 31;
        b = (b + w) * 0xC2B2AE3D27D4EB4Full;
        b ^= b >> 29;
    }
    void Bytes(const char* p, size_t n) {
        Word(n);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, p + i, 8);
            Word(w);
        }
        uint64_t w = 0;
        std::memcpy(&w, p + i, n - i);
        Word(w);
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    std::string Hex() const {
        char out[40];
        std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b));
        return out;
    }
};

inline std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    if (from.empty())
        return s;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Stands for the home's path in the key.
inline const char* const kHomeMark = "\x01HOME\x01";

// Every folder and regular file below root by relative name: "/" for a
// folder, else a hash of its bytes with the home's path marked.
inline std::map<std::string, std::string> ReadTree(const std::string& root, const std::string& skip) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        const std::string rel = path.substr(root.size() + 1);
        if (rel == skip)
            continue;
        const fs::file_status st = it->symlink_status(ec);
        if (fs::is_directory(st)) {
            tree[rel] = "/";
        } else if (fs::is_regular_file(st)) {
            Hasher h;
            h.Text(Replaced(ReadLog(path), root, kHomeMark));
            tree[rel] = h.Hex();
        }
    }
    return tree;
}

// Names, sizes and change times of every file and folder below root, which
// tell whether a test changed its home after the fixture made it.
inline std::string Listing(const std::string& root) {
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        out += it->path().string() + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return out;
}

// The home as the fixture made it.
inline std::string& FixtureListing() {
    static std::string listing;
    return listing;
}

// Whether this process has a child (a peer or server the test started).
inline bool HasChildren() {
    const long self = long(::getpid());
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        const std::string stat = ReadLog(it->path().string() + "/stat");
        const size_t close = stat.rfind(')');
        long parent = -1;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %*c %ld", &parent) == 1 &&
            parent == self)
            return true;
    }
    return false;
}

// The build tree's cache folder for this executable; empty without one.
inline std::string Folder(std::string* exeId) {
    struct stat st {};
    if (::stat(DUSKMIRE_EXE, &st) != 0)
        return "";
    Hasher h;
    h.Text(DUSKMIRE_EXE);
    h.Word(uint64_t(st.st_size));
    h.Word(uint64_t(st.st_mtim.tv_sec));
    h.Word(uint64_t(st.st_mtim.tv_nsec));
    // and the test program, whose fixture makes the runs
    if (::stat("/proc/self/exe", &st) != 0)
        return "";
    h.Word(uint64_t(st.st_size));
    h.Word(uint64_t(st.st_mtim.tv_sec));
    h.Word(uint64_t(st.st_mtim.tv_nsec));
    *exeId = h.Hex().substr(0, 16);
    std::error_code ec;
    for (fs::path dir = fs::path(DUSKMIRE_EXE).parent_path(); !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "CMakeCache.txt", ec))
            return (dir / "programrun-cache").string();
    return "";
}

// The entries the current test was served or made.
inline std::vector<std::string>& Used() {
    static std::vector<std::string> used;
    return used;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// One run's place in the cache, locked while it lives.
class SharedRun {
public:
    SharedRun(const std::string& folder, const std::string& root, const std::vector<std::string>& env, int frames,
              double seconds, const std::string& screenshot, const std::vector<std::string>& awaited,
              const char* screenshotKind, Await mode)
        : m_root(root) {
        const char* fresh = std::getenv("PROGRAMRUN_FRESH");
        // The home must hold all the run reads and writes: the data copy and
        // the user folders.
        const char* userHome = std::getenv("HOME");
        if ((fresh && *fresh && std::strcmp(fresh, "0") != 0) || root.empty() || !userHome || root != userHome ||
            HasChildren())
            return;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const char* dir = std::getenv(name);
            if (dir && std::string(dir).compare(0, root.size() + 1, root + "/") != 0)
                return;
        }
        if (!screenshot.empty() && screenshot.compare(0, root.size() + 1, root + "/") != 0)
            return;
        std::string exeId;
        const std::string cache = Folder(&exeId);
        if (cache.empty())
            return;
        std::ostringstream key;
        key << "exe " << DUSKMIRE_EXE << " " << exeId << "\nhome length " << root.size() << "\nfolder "
            << Replaced(folder, root, kHomeMark) << "\nframes " << frames << "\nseconds " << seconds
            << "\nscreenshot " << Replaced(screenshot, root, kHomeMark) << "\nkind "
            << (screenshotKind ? screenshotKind : "") << "\n";
        for (const std::string& line : awaited)
            key << "awaited " << Replaced(line, root, kHomeMark) << "\n";
        if (mode == Await::Any)
            key << "awaited any\n";
        // The rest of the environment counts by its hash only: the key is
        // kept in the entry, and a variable may hold a secret.
        Hasher others;
        for (const std::string& e : env) {
            if (e.compare(0, 4, "PWD=") == 0 || e.compare(0, 7, "OLDPWD=") == 0 || e.compare(0, 2, "_=") == 0)
                continue;
            if (e.compare(0, 9, "DUSKMIRE_") == 0)
                key << "env " << Replaced(e, root, kHomeMark) << "\n";
            else
                others.Text(Replaced(e, root, kHomeMark));
        }
        key << "other env " << others.Hex() << "\n";
        m_before = ReadTree(root, "run.log");
        for (const auto& [rel, hash] : m_before)
            key << "file " << rel << " " << hash << "\n";
        m_key = key.str();
        Hasher h;
        h.Text(m_key);
        const std::string exeFolder = cache + "/" + exeId;
        std::error_code ec;
        fs::create_directories(exeFolder, ec);
        // Entries of earlier builds can never be served again.
        for (auto it = fs::directory_iterator(cache, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->path().filename() != exeId) {
                std::error_code ignored;
                fs::remove_all(it->path(), ignored);
            }
        m_entry = exeFolder + "/" + h.Hex();
        m_blobs = exeFolder + "/files";
        m_lock = ::open((m_entry + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0)
            m_entry.clear();
    }
    ~SharedRun() {
        if (m_lock >= 0)
            ::close(m_lock);
    }
    SharedRun(const SharedRun&) = delete;
    SharedRun& operator=(const SharedRun&) = delete;

    // Hands over the stored run: its files into the home, its log; false
    // when there is none.
    bool Serve(const std::string& logPath, RunResult* r) {
        if (m_entry.empty() || !fs::exists(m_entry + "/done"))
            return false;
        const std::vector<std::string> meta = Lines(ReadLog(m_entry + "/meta"));
        if (meta.size() < 2 || meta[1].size() != m_root.size())
            return false;
        const std::string& was = meta[1];
        const std::vector<std::string> files = Lines(ReadLog(m_entry + "/files"));
        std::error_code ec;
        for (const std::string& line : files)
            if (std::count(line.begin(), line.end(), ' ') < 3 ||
                !fs::exists(m_blobs + "/" + line.substr(0, line.find(' ')), ec))
                return false;
        for (const std::string& rel : Lines(ReadLog(m_entry + "/removed")))
            fs::remove_all(m_root + "/" + rel, ec);
        for (const std::string& rel : Lines(ReadLog(m_entry + "/folders")))
            fs::create_directories(m_root + "/" + rel, ec);
        // Each file with the time the run gave it: caches compare times.
        for (const std::string& line : files) {
            char hash[40] = {};
            long long sec = 0, nsec = 0;
            int used = 0;
            std::sscanf(line.c_str(), "%39s %lld %lld %n", hash, &sec, &nsec, &used);
            const std::string path = m_root + "/" + line.substr(size_t(used));
            fs::create_directories(fs::path(path).parent_path(), ec);
            WriteFile(path, Replaced(ReadLog(m_blobs + "/" + hash), kHomeMark, m_root));
            const timespec times[2] = {{time_t(sec), long(nsec)}, {time_t(sec), long(nsec)}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        r->exitCode = std::atoi(meta[0].c_str());
        r->log = Replaced(ReadLog(m_entry + "/log"), was, m_root);
        WriteFile(logPath, r->log);
        Note();
        return true;
    }

    // Keeps a fresh run for the tests that make the same one.
    void Store(const RunResult& r) {
        if (m_entry.empty())
            return;
        const std::map<std::string, std::string> after = ReadTree(m_root, "run.log");
        const std::string made = m_entry + ".new";
        std::error_code ec;
        fs::remove_all(made, ec);
        fs::remove_all(m_entry, ec);
        fs::create_directories(made, ec);
        fs::create_directories(m_blobs, ec);
        std::string removed, folders, files;
        for (const auto& [rel, hash] : m_before)
            if (!after.count(rel))
                removed += rel + "\n";
        for (const auto& [rel, hash] : after) {
            const auto was = m_before.find(rel);
            if (was != m_before.end() && was->second == hash)
                continue;
            if (hash == "/") {
                folders += rel + "\n";
                continue;
            }
            // Files are kept once by content, with the home's path marked:
            // most runs leave the same compiled scripts and map caches.
            struct stat st {};
            if (::stat((m_root + "/" + rel).c_str(), &st) != 0)
                return;
            files += hash + " " + std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + " " +
                     rel + "\n";
            const std::string blob = m_blobs + "/" + hash;
            if (fs::exists(blob, ec))
                continue;
            const std::string part = blob + "." + std::to_string(::getpid());
            WriteFile(part, Replaced(ReadLog(m_root + "/" + rel), m_root, kHomeMark));
            fs::rename(part, blob, ec);
            if (ec)
                return;
        }
        WriteFile(made + "/removed", removed);
        WriteFile(made + "/folders", folders);
        WriteFile(made + "/files", files);
        WriteFile(made + "/log", r.log);
        WriteFile(made + "/meta", std::to_string(r.exitCode) + "\n" + m_root + "\n");
        WriteFile(made + "/key", m_key);
        WriteFile(made + "/done", "");
        fs::rename(made, m_entry, ec);
        if (!ec)
            Note();
    }

private:
    // Which tests an entry served, for a reader of the cache.
    void Note() {
        Used().push_back(m_entry);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ofstream out(m_entry + "/served", std::ios::app);
        if (test)
            out << test->test_suite_name() << "." << test->name() << "\n";
    }

    std::string m_root, m_key, m_entry, m_blobs;
    std::map<std::string, std::string> m_before;
    int m_lock = -1;
};

// Drops the entries the current test used, so the next run of any of them
// starts the program again: after a failure, or before a retry.
inline void Forget() {
    for (const std::string& entry : Used()) {
        const int lock = ::open((entry + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        if (lock >= 0 && ::flock(lock, LOCK_EX) == 0) {
            std::error_code ec;
            fs::remove_all(entry, ec);
        }
        if (lock >= 0)
            ::close(lock);
    }
    Used().clear();
}

}  // namespace runcache

// Runs the program in folder with the log on; its stderr is the log.
// Every frame counts 1/kFrameRate seconds of world time, whatever the
// machine's speed. With seconds > 0 the run ends after that much world time
// instead of after frames, or earlier, through the close signal, once every
// line of awaited (or, with Await::Any, one of them) is in the log: a slow sanitizer build on a busy machine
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
// loading frames): the frames before update the game without drawing. A
// run that keeps only its last frame may set DUSKMIRE_DRAW_FROM to a time
// (the frame clock makes its moment's time the same on every machine) to
// draw from there; each awaited line must then come after the lead is drawn.
// A test making the same run as another is served that run (runcache); a
// run of kMaxRunSeconds on the recording device with one of the shared start
// lines, in a home as the fixture made it, goes the whole time, whatever
// lines it awaits (SharedStartLine). A test that changed its home first, or
// runs again in it, awaits its lines: its run is its own, and it may read
// what the run leaves where it ends.
inline bool SharedStartLine(const char* line);

inline RunResult RunProgram(const std::string& folder, int frames, double seconds = 0, const std::string& screenshot = "",
                     const std::vector<std::string>& awaited = {}, const char* screenshotKind = "",
                     Await mode = Await::All) {
    const std::string root = fs::path(folder).lexically_normal().parent_path().string();
    const std::string logPath = folder + "/../run.log";
    const std::vector<std::string> env = RunEnvironment(frames, seconds, screenshot, screenshotKind);
    const bool whole = frames == 0 && seconds == kMaxRunSeconds && screenshot.empty() && !awaited.empty() &&
                       SharedStartLine(std::getenv("DUSKMIRE_CONSOLE")) &&
                       runcache::Listing(root) == runcache::FixtureListing();
    const std::vector<std::string> until = whole ? std::vector<std::string>() : awaited;
    runcache::SharedRun shared(folder, root, env, frames, seconds, screenshot, until, screenshotKind, mode);
    RunResult result;
    if (!shared.Serve(logPath, &result)) {
        result = RunFresh(folder, logPath, env, until, mode);
        shared.Store(result);
    }
    // A run drawn only from DUSKMIRE_DRAW_FROM on must have drawn the lead
    // before each of its moments, or the picture lacks what builds up over it.
    if (!screenshot.empty() && std::getenv("DUSKMIRE_DRAW_FROM")) {
        const size_t led = result.log.find(std::string("Frame: ") + kDrawBeforeShots + " s drawn before the moment\n");
        for (const std::string& line : awaited) {
            const size_t at = result.log.find(line);
            EXPECT_TRUE(at == std::string::npos || (led != std::string::npos && led < at))
                << "'" << line << "' came before " << kDrawBeforeShots
                << " s were drawn: DUSKMIRE_DRAW_FROM is too late for it";
        }
    }
    return result;
}

// The start lines of the scenarios many tests check, each at lines of its
// own: every line their tests await comes well within kMaxRunSeconds, so
// their runs go the whole time and one run of each serves all its tests.
inline bool SharedStartLine(const char* line) {
    static const char* const lines[] = {
        "",  // the default start: the menu, then the crypt
        "Game.LoadLevel('Levels/Crypt')",
        "Game.LoadLevel(\"Levels/Crypt\")",
        "SampleShowcase = 1",
        "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")",
        "init.noCameraScene = true",
        "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'ReadmeView = true')",
    };
    const std::string given = line ? line : "";
    return std::find(std::begin(lines), std::end(lines), given) != std::end(lines);
}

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
        // Every copy carries the same file times (as an installed game's
        // do), so the caches a run writes, which remember their sources'
        // times, hold in any test's copy when that run is shared.
        const timespec fixed[2] = {{1000000000, 0}, {1000000000, 0}};
        for (const auto& entry : fs::recursive_directory_iterator(game))
            if (entry.is_regular_file())
                ::utimensat(AT_FDCWD, entry.path().c_str(), fixed, AT_SYMLINK_NOFOLLOW);
        // The one-copy lock lives in the runtime folder.
        std::string runtime = home.Root() + "/run";
        fs::create_directories(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        runcache::FixtureListing() = runcache::Listing(home.Root());
    }
    void TearDown() override {
        // A failed test's runs are made again next time, not served.
        if (HasFailure())
            runcache::Forget();
        runcache::Used().clear();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // The crypt's lycanthrope fight. Thread timing can still leave the
    // lycanthrope running in place against a figure (its chase has no stuck
    // handling yet), so a run without its death is made once more from a
    // fresh copy and fresh user folders.
    RunResult RunLycanFight(const std::vector<std::string>& awaited) {
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", awaited);
        if (r.log.find("Enemy: Lycan dies\n") != std::string::npos)
            return r;
        runcache::Forget();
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
    const int fd = OpenRunLog(log);
    pid_t peer = ::fork();
    if (peer == 0) {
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
    if (fd >= 0)
        ::close(fd);
    return peer;
}

// The program's last timed picture written between two places of the log
// (the first one with first set); empty when none.
inline std::string ShotBetween(const std::string& log, const std::string& shot, size_t from, size_t to,
                               bool first = false) {
    const std::string written = "screenshot written: " + shot.substr(0, shot.rfind('.')) + "-";
    std::string file;
    for (size_t at = log.find(written, from); at != std::string::npos && at < to; at = log.find(written, at + 1)) {
        const size_t name = at + std::strlen("screenshot written: ");
        file = log.substr(name, log.find(" (", name) - name);
        if (first)
            break;
    }
    return file;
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
        bytes = ReadLog(path);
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

// Starts the program in folder with user folders under root and one console
// line; env's settings go on top of the recording device's (a picture run
// names DUSKMIRE_RENDER, DUSKMIRE_SCREENSHOT, ...).
inline pid_t StartProgram(const std::string& folder, const std::string& root, int frames, const std::string& console,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
    fs::create_directories(root + "/run");
    const std::string logPath = root + "/run.log";
    const int fd = OpenRunLog(logPath);
    pid_t pid = ::fork();
    if (pid == 0) {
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
        ::setenv("DUSKMIRE_FRAME_RATE", std::to_string(RecordingFrameRate()).c_str(), 1);
        // A fixed seed, which each level load starts its draws from again.
        ::setenv("DUSKMIRE_SEED", "1", 1);
        ::setenv("DUSKMIRE_SETTINGS", StartSettings().c_str(), 1);
        if (console.empty())
            ::unsetenv("DUSKMIRE_CONSOLE");
        else
            ::setenv("DUSKMIRE_CONSOLE", console.c_str(), 1);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    if (fd >= 0)
        ::close(fd);
    return pid;
}

// Waits until the program's log holds line or the program ends; true for the line.
inline bool AwaitLine(pid_t pid, const std::string& logPath, const std::string& line, bool* ended) {
    int status = 0;
    LogFollower log(logPath);
    while (true) {
        if (log.Has(line, log.Poll()))
            return true;
        if (*ended || ::waitpid(pid, &status, WNOHANG) == pid) {
            *ended = true;
            return log.Has(line, log.Poll());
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
    const std::string b = ReadLog(path);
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


// A fight's view as the player's camera gives it, for an OpenGL run of a
// fight level: appended to the level's script, it stills the world `at`
// seconds of world time into the fight, logs where the fighter and Kestrel
// project, then hides the fighter, then Kestrel too, each for 1.5 s, and
// lets the fight go on.
// firstStep names the level's function that starts its fight.
inline std::string FightViewScript(const std::string& fighter, double at,
                                   const std::string& firstStep = "init.ArenaFirstStep") {
    return "\nlocal FIGHT_VIEW_NAME, FIGHT_VIEW_AT = \"" + fighter + "\", " + std::to_string(at) +
           "\nlocal fightViewFirstStep = " + firstStep + "\nfunction " + firstStep + R"(()
    fightViewFirstStep()
    Game.AddScheduledFunc(Game.GetTime() + FIGHT_VIEW_AT, "fightview", "init.FightViewStill")
end
function init.FightViewStill()
    local f, k = Game.GetEntity(FIGHT_VIEW_NAME), Game.GetEntity("Kestrel")
    if f == nil or k == nil or f.Life <= 0 then
        print("Frame: no fight to view")
        return
    end
    Game.SetTimeSpeed(0)
    local fx, fy = Scorer.Get2DPos(f.Pos)
    local kx, ky = Scorer.Get2DPos(k.Pos)
    print(string.format("Frame: fight view, %s at %.3f %.3f, Kestrel at %.3f %.3f", FIGHT_VIEW_NAME, fx, fy, kx, ky))
    Scorer.AddScheduledFunc(0, 1.5, "fightviewa", "init.FightViewHideFighter")
end
function init.FightViewHideFighter()
    Game.GetEntity(FIGHT_VIEW_NAME).bObjectVisible = false
    print("Frame: fight view without the fighter")
    Scorer.AddScheduledFunc(0, 1.5, "fightviewb", "init.FightViewHideKestrel")
end
function init.FightViewHideKestrel()
    Game.GetEntity("Kestrel").bObjectVisible = false
    print("Frame: fight view without Kestrel")
    Scorer.AddScheduledFunc(0, 1.5, "fightviewc", "init.FightViewGoesOn")
end
function init.FightViewGoesOn()
    Game.GetEntity(FIGHT_VIEW_NAME).bObjectVisible = true
    Game.GetEntity("Kestrel").bObjectVisible = true
    Game.SetTimeSpeed(1)
    print("Frame: the fight goes on")
end
)";
}

// DUSKMIRE_SCREENSHOT_AT for a fight-view run: every half second of the
// program's time from `from` to until, so each 1.5 s still keeps a picture.
inline std::string FightViewShotTimes(double until, double from = 1) {
    std::string times;
    for (int half = int(from * 2); half <= int(until * 2); ++half)
        times += (times.empty() ? "" : ",") + std::to_string(half * 0.5);
    return times;
}

// A fight-view run's check: the fighter and Kestrel project inside the
// frame, and hiding each changes the picture where it projects (neither is
// out of view, behind the other or under the HUD).
inline ::testing::AssertionResult FightViewShows(const RunResult& r, const std::string& shot,
                                                 const std::string& fighter) {
    const std::string head = "Frame: fight view, " + fighter + " at ";
    const size_t still = r.log.find(head);
    if (still == std::string::npos)
        return ::testing::AssertionFailure() << "no fight view of " << fighter;
    float fx = 0, fy = 0, kx = 0, ky = 0;
    if (std::sscanf(r.log.c_str() + still + head.size(), "%f %f, Kestrel at %f %f", &fx, &fy, &kx, &ky) != 4)
        return ::testing::AssertionFailure() << "unreadable fight view line";
    const size_t noFighter = r.log.find("Frame: fight view without the fighter\n", still);
    const size_t noKestrel = r.log.find("Frame: fight view without Kestrel\n", still);
    const size_t goesOn = r.log.find("Frame: the fight goes on\n", still);
    if (noFighter == std::string::npos || noKestrel == std::string::npos || goesOn == std::string::npos)
        return ::testing::AssertionFailure() << "the fight view's stills did not all come";
    const std::string base = shot.substr(0, shot.rfind('.'));
    // The last timed picture written between two lines of the log.
    auto between = [&](size_t from, size_t to) {
        const std::string written = "screenshot written: " + base + "-";
        std::string file;
        for (size_t at = r.log.find(written, from); at != std::string::npos && at < to;
             at = r.log.find(written, at + 1)) {
            const size_t name = at + std::strlen("screenshot written: ");
            file = r.log.substr(name, r.log.find(" (", name) - name);
        }
        return file;
    };
    const std::string files[3] = {between(still, noFighter), between(noFighter, noKestrel),
                                  between(noKestrel, goesOn)};
    Shot all, withoutFighter, withoutBoth;
    if (files[0].empty() || files[1].empty() || files[2].empty() || !all.Read(files[0]) ||
        !withoutFighter.Read(files[1]) || !withoutBoth.Read(files[2]))
        return ::testing::AssertionFailure() << "no picture for each still";
    int px = 0, py = 0, qx = 0, qy = 0;
    all.HudPixel(fx, fy, &px, &py);
    all.HudPixel(kx, ky, &qx, &qy);
    const int w = all.width, h = all.rows;
    for (const std::array<int, 2>& p : {std::array<int, 2>{px, py}, std::array<int, 2>{qx, qy}})
        if (p[0] < 4 || p[0] >= w - 4 || p[1] < 4 || p[1] >= h - 4)
            return ::testing::AssertionFailure() << "a point out of the frame: " << p[0] << "," << p[1];
    auto differ = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    // The mean colours of the 9 by 9 pixels round each point.
    const int fighterShown = differ(all.Mean(px, py, 4), withoutFighter.Mean(px, py, 4));
    const int kestrelShown = differ(withoutFighter.Mean(qx, qy, 4), withoutBoth.Mean(qx, qy, 4));
    std::printf("fight view: %s at %d,%d changes by %d, Kestrel at %d,%d by %d\n", fighter.c_str(), px, py,
                fighterShown, qx, qy, kestrelShown);
    // The stills differ only where something was hidden, so a small change
    // is the figure itself (a dark boss before a dark wall changes little).
    if (fighterShown <= 6 || kestrelShown <= 6)
        return ::testing::AssertionFailure() << fighter << " at " << px << "," << py << " changes by " << fighterShown
                                             << ", Kestrel at " << qx << "," << qy << " by " << kestrelShown;
    return ::testing::AssertionSuccess();
}

// A fight level's run on OpenGL from its start line, with the fight-view
// pictures of fighter taken at seconds into the fight that firstStep starts
// (shots from then, or from shotsFrom, until the given time: the program's
// clock runs a little ahead of the fight's, so no still comes before; the
// frame clock puts the stills at the same program time on every machine,
// so a run that knows them shoots only round them); the run's result.
inline RunResult RunFightViewFrom(const std::string& game, const std::string& shot, const std::string& level,
                                  const std::string& line, const std::string& firstStep, const std::string& fighter,
                                  double at, double until, double shotsFrom = -1) {
    std::ofstream(game + "/" + level + "/Scripts/Level.lua", std::ios::app) << FightViewScript(fighter, at, firstStep);
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", FightViewShotTimes(until, shotsFrom >= 0 ? shotsFrom : at).c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: the fight goes on\n", "Frame: no fight"});
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    return r;
}

// A boss level's fight, started by its console line, seen as above.
inline RunResult RunFightView(const std::string& game, const std::string& shot, const std::string& level,
                              const std::string& fight, const std::string& fighter, double at, double until,
                              double shotsFrom = -1) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"" + fight +
                             "\")]]) Game.LoadLevel(\"" + level + "\")";
    return RunFightViewFrom(game, shot, level, line, "init.ArenaFirstStep", fighter, at, until, shotsFrom);
}

}  // namespace programrun
