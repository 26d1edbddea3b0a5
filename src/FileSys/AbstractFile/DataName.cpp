// Case-insensitive resolution of relative paths and the data-root fence.
//
// The cache maps an absolute folder path to its sorted entry names. It is
// only consulted when a path does not exist as written, so names that are
// already right cost one access test and nothing more.
#include "FileSys/AbstractFile/DataName.h"

#include "FileSys/AbstractFile/AbstractFile.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

struct ListingCache {
    std::mutex lock;
    std::map<std::string, std::vector<std::string>> folders;
};

ListingCache& Cache() {
    static ListingCache cache;
    return cache;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Finds the entry of folder that equals element, first exactly, then
// without regard to case. Empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& element) {
    ListingCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    for (int pass = 0; pass < 2; ++pass) {
        auto it = c.folders.find(folder);
        if (it == c.folders.end() || pass == 1)
            it = c.folders.insert_or_assign(folder, ListFolder(folder)).first;
        const std::vector<std::string>& names = it->second;
        if (std::binary_search(names.begin(), names.end(), element))
            return element;
        for (const std::string& n : names)
            if (strcasecmp(n.c_str(), element.c_str()) == 0)
                return n;
    }
    return std::string();
}

std::string CurrentFolder() {
    char buf[4096];
    if (!getcwd(buf, sizeof(buf)))
        return ".";
    return buf;
}

} // namespace

bool CheckDataName(const char* name) {
    if (!name)
        return false;
    bool refused = name[0] == '/' || name[0] == '\\' || std::strchr(name, ':') != nullptr;
    for (const char* p = name; !refused && *p;) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            refused = true;
        p = *end ? end + 1 : end;
    }
    if (refused)
        DebugPrintf("ERROR : Data name outside the data folder refused: '%s'\n", name);
    return !refused;
}

namespace {

// The extension of the last element, without its dot; empty when none.
const char* ExtensionOf(const char* name) {
    const char* dot = nullptr;
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\')
            dot = nullptr;
        else if (*p == '.')
            dot = p;
    }
    return dot ? dot + 1 : "";
}

} // namespace

bool CheckWriteName(const char* name, const char* kind) {
    if (!name || !*name) {
        DebugPrintf("ERROR : File name to write refused: empty\n");
        return false;
    }
    if (!CheckDataName(name))
        return false;
    if (std::strlen(name) >= FILE_PATH_SIZE) {
        DebugPrintf("ERROR : File name to write refused: longer than %d characters: '%.64s...'\n", FILE_PATH_SIZE - 1,
                    name);
        return false;
    }
    if (kind && (*kind == '.' ? strcasecmp(ExtensionOf(name), kind + 1) : strcasecmp(ExtensionOf(name), kind))) {
        DebugPrintf("ERROR : File name to write refused: '%s' is not a '%s' file\n", name, kind);
        return false;
    }
    return true;
}

bool IsGameDataKind(const char* name) {
    // Plain text is a script's own output, except the language texts: every
    // name in "Language/" counts as the game's.
    static const char* const kKinds[] = {
        "lua", "lc",  "lbt", "m3d", "sm3", "cm3", "tc",  "ini", "env", "msh", "mpc", "pxs",    "cst",
        "dds", "tga", "png", "bmp", "jpg", "tex", "fnt", "mst", "uct", "vsh", "psh", "vst",    "fx",
        "mtl", "xml", "cfg", "csh", "wav", "ogg", "mp3", "fsb", "bik", "avi", "nav", "2bpack", "pak",
    };
    if (!name)
        return false;
    if (strncasecmp(name, "Language", 8) == 0 && (name[8] == '/' || name[8] == '\\'))
        return true;
    const char* ext = ExtensionOf(name);
    for (const char* kind : kKinds)
        if (strcasecmp(ext, kind) == 0)
            return true;
    return false;
}

bool ResolveDiskPath(const char* path, char* out, int outSize) {
    if (!path || !out || outSize <= 0)
        return false;
    std::string disk(path);
    std::replace(disk.begin(), disk.end(), '\\', '/');

    if (!disk.empty() && disk[0] != '/' && access(disk.c_str(), F_OK) != 0) {
        // Rebuild element by element; stop resolving at the first element
        // that exists in no case (a file or folder about to be made).
        std::string root = CurrentFolder();
        std::string resolved;
        size_t pos = 0;
        bool resolving = true;
        while (pos <= disk.size()) {
            size_t slash = disk.find('/', pos);
            std::string element = disk.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            if (resolving && !element.empty() && element != "." && element != "..") {
                std::string found = FindEntry(resolved.empty() ? root : root + "/" + resolved, element);
                if (found.empty())
                    resolving = false;
                else
                    element = found;
            }
            resolved += element;
            if (slash == std::string::npos)
                break;
            resolved += '/';
            pos = slash + 1;
        }
        disk = resolved;
    }
    if (disk.size() >= static_cast<size_t>(outSize))
        return false;
    std::memcpy(out, disk.c_str(), disk.size() + 1);
    return true;
}

bool ResolveDataName(const char* name, char* out, int outSize) {
    return CheckDataName(name) && ResolveDiskPath(name, out, outSize);
}

void FlushDiskPathCache() {
    ListingCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.folders.clear();
}
