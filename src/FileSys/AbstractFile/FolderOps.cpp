// Folder walks and path helpers over the disk-path resolution.
#include "FileSys/AbstractFile/FolderOps.h"

#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/AbstractFile/DataName.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsSep(char c) {
    return c == '/' || c == '\\';
}

// Falls back to the path as given when it can not be resolved, so callers have a name to hand to
// the system in either case.
std::string DiskPath(const std::string& path) {
    char disk[FILE_PATH_SIZE * 4];
    if (ResolveDiskPath(path.c_str(), disk, sizeof(disk)))
        return disk;
    return path;
}

// isDir comes from stat, which follows links, and isLink from lstat, which does not. A link to a
// folder therefore has both set: FindIn reports it as a folder but does not enter it.
struct Entry {
    std::string name;
    bool isDir;
    bool isLink;
};

// Takes a full snapshot and closes the folder before returning. Callbacks in FindIn may thus add
// or delete files without disturbing a running readdir, and a deep walk holds no folder handles
// open. A folder that can not be opened gives an empty list.
std::vector<Entry> ListEntries(const std::string& folder) {
    std::vector<Entry> entries;
    std::string disk = DiskPath(folder.empty() ? "." : folder);
    DIR* d = opendir(disk.empty() ? "." : disk.c_str());
    if (!d)
        return entries;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') // ".", ".." and hidden entries
            continue;
        std::string full = (disk.empty() ? std::string() : disk + (IsSep(disk.back()) ? "" : "/")) + e->d_name;
        struct stat st, lst;
        // stat fails on a link whose target is gone and on an entry deleted since readdir named
        // it; such entries are passed over.
        if (stat(full.c_str(), &st) != 0 || lstat(full.c_str(), &lst) != 0)
            continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        entries.push_back({e->d_name, S_ISDIR(st.st_mode), S_ISLNK(lst.st_mode)});
    }
    closedir(d);
    return entries;
}

// Names are appended straight to folder, so it must be empty or end in a separator. A match counts
// even when callback is null, which lets a caller just count.
int FindIn(const std::string& folder, const std::string& namePattern, FindFilesCallback callback, void* user,
           bool recursive, int depth) {
    int calls = 0;
    std::vector<Entry> entries = ListEntries(folder);
    for (const Entry& e : entries) {
        if (!WildcardMatch(namePattern.c_str(), e.name.c_str(), true))
            continue;
        std::string full = folder + e.name;
        // The terminating zero needs a place too, so a path of exactly FILE_PATH_SIZE characters
        // is already too long.
        if (full.size() >= FILE_PATH_SIZE) {
            DebugPrintf("WARNING : FindFiles: path too long, skipped: '%s'\n", full.c_str());
            continue;
        }
        if (callback)
            callback(full.c_str(), e.name.c_str(), user, e.isDir ? 1 : 0);
        ++calls;
    }
    // The starting folder has depth 0, so folders up to 64 levels below it are still listed, but
    // nothing deeper.
    if (!recursive || depth >= 64)
        return calls;
    // The pattern plays no part in the descent: a walk for "*.pak" also enters a folder "maps"
    // that does not match it. Skipping links keeps a link to a parent folder from sending the walk
    // in circles.
    for (const Entry& e : entries) {
        if (!e.isDir || e.isLink)
            continue;
        std::string sub = folder + e.name + "/";
        if (sub.size() + namePattern.size() >= FILE_PATH_SIZE)
            continue;
        calls += FindIn(sub, namePattern, callback, user, recursive, depth + 1);
    }
    return calls;
}

} // namespace

bool FileExists(const char* path) {
    cFileSys probe;
    return path && probe.Exist(path) == 1;
}

int FindFiles(const char* pattern, FindFilesCallback callback, void* user, bool recursive) {
    if (!pattern)
        return 0;
    const char* namePart = FileNamePart(pattern);
    std::string folder(pattern, static_cast<size_t>(namePart - pattern));
    return FindIn(folder, namePart, callback, user, recursive, 0);
}

// "c:/data/map.txt" splits into drive "c:", directory "/data/", name "map" and extension ".txt",
// so "<D><N>.bak" gives "/data/map.bak". The result is built apart and copied at the end, so out
// may be the same buffer as path or templ.
char* ExpandPathTokens(char* out, const char* path, const char* templ, int outSize) {
    if (!out || outSize <= 0)
        return out;
    if (!path)
        path = "";
    // drive .. last ':' ; directory .. last separator ; name .. last '.' ; extension
    size_t len = std::strlen(path);
    size_t driveEnd = 0, dirEnd = 0;
    for (size_t i = 0; i < len; ++i) {
        if (path[i] == ':')
            driveEnd = i + 1;
        else if (IsSep(path[i]))
            dirEnd = i + 1;
    }
    // "c:map.txt" has no separator after its colon. Without this, dirEnd would stay 0 below
    // driveEnd 2 and the directory length would wrap round.
    if (dirEnd < driveEnd)
        dirEnd = driveEnd;
    size_t extStart = len;
    // The search stops at the directory's end, so a dot in a folder name starts no extension:
    // "v1.2/readme" has the name "readme" and an empty extension.
    for (size_t i = len; i > dirEnd; --i) {
        if (path[i - 1] == '.') {
            extStart = i - 1;
            break;
        }
    }
    std::string drive(path, driveEnd), dir(path + driveEnd, dirEnd - driveEnd);
    std::string name(path + dirEnd, extStart - dirEnd), ext(path + extStart, len - extStart);

    std::string s;
    for (const char* t = templ ? templ : ""; *t; ++t) {
        if (*t != '<') {
            s += *t;
            continue;
        }
        if (!t[1] || !t[2])
            break; // a cut token: nothing more to copy
        switch (t[1]) {
        case 'D':
        case 'd':
            s += dir;
            break;
        case 'E':
        case 'e':
            s += ext;
            break;
        case 'N':
        case 'n':
            s += name;
            break;
        case 'U':
        case 'u':
            s += drive;
            break;
        default:
            break;
        }
        // Together with the loop's own step this passes the three characters of a token, known or
        // not. The test for a cut token above keeps it from stepping over the template's zero.
        t += 2;
    }
    size_t n = s.size() < static_cast<size_t>(outSize) ? s.size() : static_cast<size_t>(outSize) - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return out;
}

// Goes from the outermost folder inwards, since mkdir needs the parent: "a/b/c.txt" makes "a",
// then "a/b". A failure is remembered but does not end the loop.
bool MakeDirectories(const char* path) {
    if (!path)
        return false;
    char copy[256];
    size_t len = std::strlen(path);
    if (len >= sizeof(copy)) {
        DebugPrintf("ERROR : MakeDirectories: path too long: '%s'\n", path);
        return false;
    }
    std::memcpy(copy, path, len + 1);
    bool ok = true;
    // Each separator is set to zero while its folder is made, so copy then holds just the path up
    // to there. It is put back as '/', whichever kind it was.
    for (char* p = copy; *p; ++p) {
        if (!IsSep(*p))
            continue;
        *p = 0;
        // Neither the root before a leading separator nor a bare drive such as "c:" is a folder to
        // create.
        if (p != copy && !(p == copy + 2 && copy[1] == ':')) {
            std::string disk = DiskPath(copy);
            if (mkdir(disk.c_str(), 0755) != 0 && errno != EEXIST)
                ok = false;
        }
        *p = '/';
    }
    return ok;
}

// Drops the file name of path and enters its folder, or subfolder below it when one is given. The
// current folder belongs to the whole process, so relative paths used in other threads change with
// it.
bool SetCurrentFolderFromPath(const char* path, const char* subfolder) {
    char drive[PATH_DRIVE_SIZE], dir[PATH_PART_SIZE];
    SplitPath(path, drive, dir, nullptr, nullptr);
    if (!dir[0])
        return false;
    std::string folder = std::string(drive) + dir;
    if (subfolder && subfolder[0]) {
        if (!IsSep(folder.back()))
            folder += '/';
        folder += subfolder;
    }
    return chdir(DiskPath(folder).c_str()) == 0;
}

bool SetFileReadOnly(const char* path, bool readOnly) {
    if (!path)
        return false;
    std::string disk = DiskPath(path);
    struct stat st;
    if (stat(disk.c_str(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    // Read-only clears the write bit for owner, group and others, but the way back sets the
    // owner's alone: 0664 becomes 0444 and then 0644.
    mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | 0200);
    return chmod(disk.c_str(), mode) == 0;
}

// Works in place, as the write position never passes the read position. CR and LF are dropped
// wherever they stand, even in the middle.
int TrimLine(char* text) {
    if (!text)
        return 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
    char* w = text;
    bool started = false;
    for (const char* r = text; *r; ++r) {
        if (*r == '\r' || *r == '\n')
            continue;
        if (!started && blank(*r))
            continue;
        started = true;
        *w++ = *r;
    }
    *w = 0;
    // Taken before the trailing blanks go: "  ab " returns 3 and leaves "ab". Text of blanks alone
    // returns 0, as nothing is kept before the first other character.
    int kept = static_cast<int>(w - text);
    while (w > text && blank(w[-1]))
        *--w = 0;
    return kept;
}

bool MatchAnyPattern(const char* list, const char* name, const char* separators) {
    if (!list || !name)
        return false;
    char copy[1024];
    // The pieces are cut by writing zeros, so this works on a copy, which holds the first 1023
    // characters of the list.
    std::snprintf(copy, sizeof(copy), "%s", list);
    const char* seps = separators ? separators : "";
    char* p = copy;
    for (;;) {
        char* end = p;
        // The zero must be tested first, because strchr also finds the terminating zero of seps
        // and would take the list's end for a separator.
        while (*end && !std::strchr(seps, *end))
            ++end;
        // Must be noted before the zero is written; afterwards every piece would look like the
        // last one.
        bool last = *end == 0;
        *end = 0;
        char* a = p;
        while (*a == ' ' || *a == '\t')
            ++a;
        char* b = a + std::strlen(a);
        while (b > a && (b[-1] == ' ' || b[-1] == '\t'))
            *--b = 0;
        if (WildcardMatch(a, name, true))
            return true;
        if (last)
            return false;
        p = end + 1;
    }
}

// Hands back the caller's own pointer, null included, so the result lives just as long as the
// argument.
const char* TranslateDataPath(const char* path) {
    return path;
}
