// XDG folder lookup and atomic replacement of user files.
#include "platform/userfs/UserFolders.h"

#include "Main/Debug/DebugOutput.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds the user's base folders from the environment, builds the game's folder beneath them, and
// replaces files by writing a temporary sibling and renaming it over the target. The temporary
// name carries the writer's process id and a counter; the cleanup reads the same pattern back to
// find leftovers, so the suffix format and its parser must change together. An empty string stands
// for "no folder" and is passed along as such, never joined into a path.
std::string BaseDir(const char* xdgVar, const char* homeSuffix) {
    const char* xdg = std::getenv(xdgVar);
    if (xdg && xdg[0] == '/')
        return std::string(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + homeSuffix;
    return std::string();
}

std::string StripTrailingSlashes(std::string path) {
    // The size test keeps a lone "/" intact, while "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool WriteAll(int fd, const unsigned char* p, size_t size) {
    while (size > 0) {
        // A write may accept only part of the buffer, so pointer and size move on by what was
        // taken; an interrupted call is repeated without moving.
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Keeps temporary names apart between threads; the process id does so between processes. Only
// uniqueness matters, so relaxed ordering is enough.
std::atomic<unsigned> g_tempCounter{0};

} // namespace

std::string GetUserConfigDir() {
    return StripTrailingSlashes(BaseDir("XDG_CONFIG_HOME", "/.config"));
}
std::string GetUserDataDir() {
    return StripTrailingSlashes(BaseDir("XDG_DATA_HOME", "/.local/share"));
}
std::string GetUserStateDir() {
    return StripTrailingSlashes(BaseDir("XDG_STATE_HOME", "/.local/state"));
}

bool MakeFolders(const std::string& path) {
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one comes from the leading slash
    // and is skipped. A trailing slash only repeats mkdir on a folder that exists by then.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        partial = path.substr(0, next);
        pos = next + 1;
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            DebugPrintf("ERROR : can not create folder '%s' (%s)\n", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file too, so the full path is checked to be a folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetGameUserFolder(const std::string& base, bool create) {
    if (base.empty())
        return std::string();
    std::string folder = base + "/Quellworks/DuskmireVyr";
    if (create && !MakeFolders(folder))
        return std::string();
    return folder;
}

bool IsPlainFileName(const char* name) {
    if (!name || !name[0])
        return false;
    size_t len = std::strlen(name);
    if (len > 255 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

namespace {

bool WriteAtomic(const std::string& path, const void* data, size_t size, bool durable) {
    // Null data is accepted with size 0, which writes an empty file.
    if (path.empty() || (size > 0 && !data))
        return false;
    size_t slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);

    char suffix[48];
    std::snprintf(suffix, sizeof(suffix), ".tmp.%ld.%u", static_cast<long>(::getpid()),
                  g_tempCounter.fetch_add(1, std::memory_order_relaxed));
    std::string temp = path + suffix;

    // O_EXCL refuses a name that already exists. The temporary lies beside the target because
    // rename cannot cross file systems.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        DebugPrintf("ERROR : can not create '%s' (%s)\n", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size) && (!durable || ::fsync(fd) == 0);
    // Saved now because close and unlink can change errno before the log line uses it.
    int savedErrno = errno;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        DebugPrintf("ERROR : can not write '%s' (%s)\n", path.c_str(), std::strerror(savedErrno));
        return false;
    }
    // The rename itself must reach the disk before the new file counts as saved.
    int dirFd = durable ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    return WriteAtomic(path, data, size, true);
}

// A run that compiles its shaders writes hundreds of cache files; two disk
// flushes each made the start of a level wait on the disk for seconds.
bool WriteCacheFileAtomic(const std::string& path, const void* data, size_t size) {
    return WriteAtomic(path, data, size, false);
}

bool IsAtomicTempName(const char* name, long* pid) {
    // "<target>.tmp.<pid>.<counter>", exactly as WriteFileAtomic makes them.
    const char* tmp = name ? std::strstr(name, ".tmp.") : nullptr;
    if (!tmp || tmp == name)
        return false;
    // The last marker counts, as the target's own name may contain one: "a.tmp.b.tmp.12.3" yields
    // process id 12.
    while (const char* later = std::strstr(tmp + 1, ".tmp."))
        tmp = later;
    const char* p = tmp + 5;
    char* end = nullptr;
    errno = 0;
    long owner = std::strtol(p, &end, 10);
    if (end == p || *end != '.' || errno != 0 || owner <= 0 || *p == '-' || *p == '+')
        return false;
    p = end + 1;
    if (!*p)
        return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    if (pid)
        *pid = owner;
    return true;
}

int RemoveStaleTempFiles(const std::string& folder, int depth) {
    if (folder.empty() || depth < 0)
        return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string path = folder + "/" + e->d_name;
        // lstat does not follow symbolic links, so a link to a folder is not descended into and a
        // link is never removed.
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // At depth 0 the files of this folder are still handled; the call for a subfolder gets
            // -1 and returns at once.
            removed += RemoveStaleTempFiles(path, depth - 1);
            continue;
        }
        // The writer's id decides: kill with signal 0 only probes for the process, and ESRCH alone
        // proves it gone. Files with this process's own id are removed unprobed, so a sweep must
        // not overlap its own writes.
        long pid = 0;
        if (!S_ISREG(st.st_mode) || !IsAtomicTempName(e->d_name, &pid))
            continue;
        // A copy that is still running may be in the middle of that write.
        if (pid != long(::getpid()) && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue;
        if (::unlink(path.c_str()) == 0) {
            DebugPrintf("INFO: removed the unfinished write '%s'\n", path.c_str());
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

int RemoveStaleUserTempFiles() {
    int removed = 0;
    // Nothing is created here: a game folder that does not exist fails to open and counts as 0.
    for (const std::string& base : {GetUserConfigDir(), GetUserDataDir(), GetUserStateDir()})
        if (!base.empty())
            removed += RemoveStaleTempFiles(GetGameUserFolder(base, false), 2);
    return removed;
}
