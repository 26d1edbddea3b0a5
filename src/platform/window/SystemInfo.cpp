// Clock, screen, language, one-copy lock and program start on Linux.
#include "platform/window/SystemInfo.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"
#include "platform/window/Window.h"
#include "platform/window/WindowBackend.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// The descriptor is the lock: it is held while this stays open, and -1 means not held.
int g_lockFd = -1;
ProcessExitHook g_exitHook = nullptr;

} // namespace

bool PlatformTimerFrequency(int64_t* frequency) {
    *frequency = 1000000000LL;
    return true;
}

void PlatformTimerCount(int64_t* count) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    *count = int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

uint32_t PlatformTimeGetTime() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is made in 64 bits and then cut to 32, so 5 s and 250000000 ns give 5250, and the
    // value wraps after about 49.7 days. Compare times by unsigned subtraction, which stays right
    // across one wrap.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void PlatformSleepMs(uint32_t ms) {
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a nanosecond part of a whole second
    // or more.
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep writes the time left into ts, so the next
    // round sleeps only the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void GetPrimaryScreenSize(int* width, int* height) {
    CurrentWindowBackend()->primaryScreenSize(width, height);
}

void GetDesktopVirtualScreenSize(int* width, int* height) {
    CurrentWindowBackend()->virtualScreenSize(width, height);
}

int PrimaryLanguageFromLocale(const char* locale) {
    if (!locale || !*locale || !std::strcmp(locale, "C") || !std::strcmp(locale, "POSIX"))
        return 9;
    struct {
        const char* code;
        int id;
    } static const kTable[] = {{"ca", 3},  {"de", 7},  {"en", 9},  {"es", 10},
                               {"fr", 12}, {"it", 16}, {"pt", 22}, {"gl", 86}};
    for (const auto& e : kTable) {
        // The third character must not be a letter: "de" and "de_DE" match, while "est" is not
        // taken for Spanish. Reading it is in bounds because two characters have already matched.
        if (!strncasecmp(locale, e.code, 2) && !std::isalpha((unsigned char)locale[2]))
            return e.id;
    }
    return 0; // a language the game has no table row for
}

int GetSystemUILanguage() {
    // The order is the precedence. An empty variable counts as unset, and the first filled one
    // decides even if its language gives 0.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return PrimaryLanguageFromLocale(v);
    }
    return 9;
}

std::string GetRuntimeLockFolder() {
    // One place for every copy of one user, whatever its environment holds:
    // a lock under XDG_RUNTIME_DIR would miss a copy started without it.
    std::string state = GetUserStateDir();
    std::string folder = state.empty() ? std::string() : GetGameUserFolder(state, true);
    if (!folder.empty())
        return folder;
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    return rt && rt[0] == '/' ? std::string(rt) : std::string();
}

bool AcquireInstanceLock(const char* name) {
    // A repeated call succeeds at once, whatever name it passes; one process holds at most one
    // lock.
    if (g_lockFd >= 0)
        return true;
    std::string folder = GetRuntimeLockFolder();
    if (folder.empty() || !IsPlainFileName(name)) {
        DebugPrintf("ERROR : no folder for the instance lock; a second copy can not be detected\n");
        return true;
    }
    std::string path = folder + "/" + name + ".lock";
    // Close-on-exec matters because a flock belongs to the open file: a program started by
    // SpawnProgram would otherwise inherit it and keep the lock after this process ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        DebugPrintf("ERROR : instance lock '%s' could not be created (%s); a second copy can not be detected\n",
                    path.c_str(), std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        int err = errno;
        ::close(fd);
        // Only this error means that another holder exists; other failures let the program start.
        if (err == EWOULDBLOCK)
            return false;
        DebugPrintf("ERROR : instance lock '%s' could not be taken (%s); a second copy can not be detected\n",
                    path.c_str(), std::strerror(err));
        return true;
    }
    g_lockFd = fd;
    return true;
}

// Closing the descriptor drops the lock; the file itself stays in the folder for the next start.
void ReleaseInstanceLock() {
    if (g_lockFd >= 0) {
        ::close(g_lockFd);
        g_lockFd = -1;
    }
}

int SplitArguments(const char* text, std::string* words, int maxWords) {
    int n = 0;
    const char* p = text ? text : "";
    while (*p && n < maxWords) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string word;
        bool quoted = false;
        // Quotes switch grouping on and off and are dropped themselves, so a"b c"d is the single
        // word ab cd, and a bare pair of quotes gives an empty word. An unclosed quote runs to the
        // end of the text.
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                word += *p;
        }
        words[n++] = word;
    }
    return n;
}

bool SpawnProgram(const char* program, const char* arguments) {
    if (!program || !*program)
        return false;
    const int kMax = 64;
    std::string words[kMax];
    int n = SplitArguments(arguments, words, kMax);
    // Two slots beyond the words: the program name in front and the null that ends the vector.
    char* argv[kMax + 2];
    argv[0] = const_cast<char*>(program);
    for (int i = 0; i < n; ++i)
        argv[i + 1] = const_cast<char*>(words[i].c_str());
    argv[n + 1] = nullptr;
    pid_t pid;
    int rc = posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
    // posix_spawn returns its error number, so rc is what gets printed, not errno.
    if (rc != 0) {
        DebugPrintf("WARNING : '%s' could not be started (%s)\n", program, std::strerror(rc));
        return false;
    }
    return true;
}

bool GetProgramPath(char* out, int size) {
    if (size <= 1)
        return false;
    ssize_t n = ::readlink("/proc/self/exe", out, size_t(size - 1));
    if (n <= 0)
        return false;
    // readlink writes no terminator; asking for size - 1 bytes kept room for it.
    out[n] = 0;
    return true;
}

void SetProcessExitHook(ProcessExitHook hook) {
    g_exitHook = hook;
}

void PlatformExitProcess(int code) {
    // With a hook installed this function returns, so callers must cope with running on after it.
    if (g_exitHook) {
        g_exitHook(code);
        return;
    }
    // _exit does not flush stdio, so buffered output would be lost without this.
    std::fflush(nullptr);
    ::_exit(code);
}

void PlatformExitNormally(int code) {
    if (g_exitHook) {
        g_exitHook(code);
        return;
    }
    std::exit(code);
}

bool SetWorkingFolder(const char* path) {
    if (!path || ::chdir(path) != 0) {
        DebugPrintf("WARNING : the working folder could not be changed to '%s'\n", path ? path : "");
        return false;
    }
    return true;
}

std::string GetWorkingFolder() {
    char buf[4096];
    return ::getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

bool FolderExists(const char* path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one.
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasSubfolderNoCase(const char* folder, const char* name) {
    DIR* dir = folder && name ? ::opendir(folder) : nullptr;
    if (!dir)
        return false;
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        // The search goes on past a plain file of that name, so a file "scripts" does not hide a
        // folder "Scripts".
        if (strcasecmp(e->d_name, name) == 0 && FolderExists((std::string(folder) + "/" + e->d_name).c_str())) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
