// Case-insensitive resolution of relative paths and the data-root fence.
//
// The cache maps an absolute folder path to its sorted entry names, and a
// folder's device and inode to that path, so a folder listed before is found
// again by one look at it as written. It is only consulted when a path does
// not exist as written, so names that are already right cost one access test
// and nothing more. A name missing from a listing lists the folder again
// unless the folder is provably unchanged since: the same folder (device and
// inode) with the same modification and status times, both set well before
// the listing was read, so a later change cannot share them.
#include "FileSys/AbstractFile/DataName.h"

#include "FileSys/AbstractFile/AbstractFile.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What identifies a folder's state: a changed entry changes its time. The
// status time cannot be set back, so a folder that takes the inode of one
// removed since its listing differs in it even when its modification time
// was copied over.
struct FolderStamp {
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    timespec status{};
};

struct Listing {
    std::vector<std::string> names;
    FolderStamp stamp;
    bool settled = false; // the stamp's times lie well before the listing
};

struct ListingCache {
    std::mutex lock;
    std::map<std::string, Listing> folders;
    std::map<std::pair<dev_t, ino_t>, std::string> pathOf;
};

ListingCache& Cache() {
    static ListingCache cache;
    return cache;
}

FolderStamp StampOf(const struct stat& st) {
    FolderStamp stamp;
    stamp.valid = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.changed = st.st_mtim;
    stamp.status = st.st_ctim;
    return stamp;
}

FolderStamp StampOf(const std::string& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 ? StampOf(st) : FolderStamp();
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const FolderStamp& a, const FolderStamp& b) {
    return a.valid && b.valid && a.device == b.device && a.inode == b.inode && SameTime(a.changed, b.changed) &&
           SameTime(a.status, b.status);
}

int64_t NanosecondsBetween(const timespec& from, const timespec& to) {
    return (int64_t(to.tv_sec) - int64_t(from.tv_sec)) * 1000000000 + (int64_t(to.tv_nsec) - int64_t(from.tv_nsec));
}

// File times come from a coarse clock (a few milliseconds); a folder
// changed within this much before its listing may change again with the
// same time.
constexpr int64_t kSettledNanoseconds = 100 * 1000 * 1000;

Listing ListFolder(const std::string& folder) {
    Listing listing;
    // Stamped before reading: a change during the read shows as a new time.
    listing.stamp = StampOf(folder);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (listing.stamp.valid)
        listing.settled = NanosecondsBetween(listing.stamp.changed, now) > kSettledNanoseconds &&
                          NanosecondsBetween(listing.stamp.status, now) > kSettledNanoseconds;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return listing;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            listing.names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

// Called with the cache locked.
std::map<std::string, Listing>::iterator Keep(ListingCache& c, const std::string& folder, Listing listing) {
    if (listing.stamp.valid)
        c.pathOf[{listing.stamp.device, listing.stamp.inode}] = folder;
    return c.folders.insert_or_assign(folder, std::move(listing)).first;
}

// Finds the entry of folder that equals element, first exactly, then
// without regard to case. Empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& element) {
    ListingCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    for (int pass = 0; pass < 2; ++pass) {
        auto it = c.folders.find(folder);
        if (pass == 1 && it != c.folders.end() && it->second.settled && SameStamp(it->second.stamp, StampOf(folder)))
            break;
        if (it == c.folders.end() || pass == 1)
            it = Keep(c, folder, ListFolder(folder));
        const std::vector<std::string>& names = it->second.names;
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
        DebugPrintf("ERROR : Data name outside the data folder refused: '%s'\n", LogText(name).c_str());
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
        DebugPrintf("ERROR : File name to write refused: '%s' is not a '%s' file\n", LogText(name).c_str(), kind);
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

namespace {

// 1: resolved and every element found; 0: an element exists in no case
// (the rest is kept as written); -1: out too small.
int Resolve(const char* path, char* out, int outSize, bool missingAsWritten) {
    if (!path || !out || outSize <= 0)
        return -1;
    std::string disk(path);
    std::replace(disk.begin(), disk.end(), '\\', '/');

    // '\\' turned to '/' may name what the written form did not
    bool complete = !missingAsWritten || disk != path;
    if (!disk.empty() && disk[0] != '/' && (missingAsWritten || access(disk.c_str(), F_OK) != 0)) {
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
        complete = resolving;
    }
    if (disk.size() >= static_cast<size_t>(outSize))
        return -1;
    std::memcpy(out, disk.c_str(), disk.size() + 1);
    return complete ? 1 : 0;
}

} // namespace

bool ResolveDiskPath(const char* path, char* out, int outSize) {
    return Resolve(path, out, outSize, false) >= 0;
}

int ResolveMissingDiskPath(const char* path, char* out, int outSize) {
    return Resolve(path, out, outSize, true);
}

bool ListDiskFolder(const char* folder, std::vector<std::string>* names) {
    if (!folder || !names)
        return false;
    names->clear();
    char disk[FILE_PATH_SIZE * 4];
    const char* written = *folder ? folder : ".";
    struct stat st;
    const bool asWritten = stat(written, &st) == 0;
    ListingCache& c = Cache();
    if (asWritten) {
        // Known by its identity: no need to find where it lies.
        std::lock_guard<std::mutex> guard(c.lock);
        auto path = c.pathOf.find({st.st_dev, st.st_ino});
        auto it = path != c.pathOf.end() ? c.folders.find(path->second) : c.folders.end();
        if (it != c.folders.end() && it->second.settled && SameStamp(it->second.stamp, StampOf(st))) {
            *names = it->second.names;
            return true;
        }
    }
    if (asWritten) {
        if (std::strlen(written) >= sizeof(disk))
            return false;
        std::strcpy(disk, written);
    } else if (ResolveMissingDiskPath(written, disk, sizeof(disk)) != 1) {
        return false;
    }
    std::string key = disk[0] == '/' ? std::string(disk) : CurrentFolder() + "/" + disk;
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.folders.find(key);
    // A kept listing stands only while the folder is provably unchanged.
    if (it == c.folders.end() || !it->second.settled || !SameStamp(it->second.stamp, StampOf(key)))
        it = Keep(c, key, ListFolder(key));
    if (!it->second.stamp.valid)
        return false;
    *names = it->second.names;
    return true;
}

bool ResolveDataName(const char* name, char* out, int outSize) {
    return CheckDataName(name) && ResolveDiskPath(name, out, outSize);
}

void FlushDiskPathCache() {
    ListingCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.folders.clear();
    c.pathOf.clear();
}
