// Platform services kept on the local disk.
#include "platform/steam/SteamLocalStore.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/crash/CrashHandler.h"
#include "platform/userfs/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRecordName(const char* s) {
    size_t n = std::strlen(s);
    if (n == 0 || n > 64)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

bool SteamLocalStore::Init() {
    if (!SteamMemoryBackend::Init())
        return false;
    std::string folder = GetGameUserFolder(GetUserDataDir(), true);
    if (folder.empty() || !MakeFolders(folder + "/SteamCloud") || !MakeFolders(folder + "/SteamStats")) {
        DebugPrintf("ERROR : no user data folder for the local store\n");
        m_running = false;
        return false;
    }
    // No client draws an overlay, nor its unlock notices, over the game.
    SetOverlayEnabled(false);
    m_cloudFolder = folder + "/SteamCloud";
    m_statsPath = folder + "/SteamStats/userstats.txt";
    m_achievements.clear();
    m_stats.clear();
    LoadRecords();
    return true;
}

void SteamLocalStore::WriteMiniDump(uint32_t code, void* context, uint32_t build) {
    SteamMemoryBackend::WriteMiniDump(code, context, build);
    WriteCrashReport(GetMiniDumpComment(), code, build);
}

void SteamLocalStore::LoadRecords() {
    FILE* f = std::fopen(m_statsPath.c_str(), "rb");
    if (!f)
        return;
    char line[256];
    int lineNo = 0;
    while (std::fgets(line, sizeof(line), f)) {
        ++lineNo;
        size_t len = std::strlen(line);
        bool whole = len > 0 && line[len - 1] == '\n';
        if (!whole && !std::feof(f)) {
            DebugPrintf("WARNING : '%s' line %d too long, skipped\n", m_statsPath.c_str(), lineNo);
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
            continue;
        }
        if (line[0] == '#' || line[0] == '\n')
            continue;
        char kind[16], name[80], value[32];
        char extra;
        if (std::sscanf(line, "%15s %79s %31s %c", kind, name, value, &extra) != 3 || !IsRecordName(name)) {
            DebugPrintf("WARNING : '%s' line %d damaged, skipped\n", m_statsPath.c_str(), lineNo);
            continue;
        }
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(value, &end, 10);
        if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) {
            DebugPrintf("WARNING : '%s' line %d damaged, skipped\n", m_statsPath.c_str(), lineNo);
            continue;
        }
        if (std::strcmp(kind, "achievement") == 0 && (v == 0 || v == 1))
            m_achievements[name].achieved = v == 1;
        else if (std::strcmp(kind, "stat") == 0)
            m_stats[name] = static_cast<int32_t>(v);
        else
            DebugPrintf("WARNING : '%s' line %d damaged, skipped\n", m_statsPath.c_str(), lineNo);
    }
    std::fclose(f);
}

bool SteamLocalStore::SaveRecords() {
    std::string text = "# Duskmire user statistics\n";
    char line[160];
    for (const auto& a : m_achievements) {
        std::snprintf(line, sizeof(line), "achievement %s %d\n", a.first.c_str(), a.second.achieved ? 1 : 0);
        text += line;
    }
    for (const auto& s : m_stats) {
        std::snprintf(line, sizeof(line), "stat %s %d\n", s.first.c_str(), static_cast<int>(s.second));
        text += line;
    }
    return WriteFileAtomic(m_statsPath, text.data(), text.size());
}

bool SteamLocalStore::StoreStats() {
    // A record that did not reach the disk is reported as a failed store.
    SetStoreResult(m_running && SaveRecords() ? 1 : 2);
    return SteamMemoryBackend::StoreStats();
}

bool SteamLocalStore::CloudPath(const char* name, std::string* path) const {
    if (!m_running || !IsPlainFileName(name)) {
        if (m_running)
            DebugPrintf("WARNING : cloud file name refused\n");
        return false;
    }
    *path = m_cloudFolder + "/" + name;
    return true;
}

bool SteamLocalStore::FileWrite(const char* name, const void* data, int32_t size) {
    std::string path;
    if (size < 0 || (size > 0 && !data) || !CloudPath(name, &path))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return WriteFileAtomic(path, data, static_cast<size_t>(size));
}

int32_t SteamLocalStore::FileRead(const char* name, void* buffer, int32_t capacity) {
    std::string path;
    if (!buffer || capacity <= 0 || !CloudPath(name, &path))
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int32_t total = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    while (total < capacity) {
        ssize_t n = ::read(fd, out + total, static_cast<size_t>(capacity - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<int32_t>(n);
    }
    ::close(fd);
    return total;
}

bool SteamLocalStore::FileExists(const char* name) {
    std::string path;
    struct stat st;
    return CloudPath(name, &path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t SteamLocalStore::GetFileSize(const char* name) {
    std::string path;
    struct stat st;
    if (!CloudPath(name, &path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

bool SteamLocalStore::FileDelete(const char* name) {
    std::string path;
    if (!CloudPath(name, &path))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return ::unlink(path.c_str()) == 0;
}
