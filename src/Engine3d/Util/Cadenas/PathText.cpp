// Path splitting, joining and wildcard matching over byte texts.
//
// The split reads the path from its end, the way file names are built: the
// extension is what follows the last dot of the last element, unless that
// element is itself a directory reference ("." or ".."). The wildcard matcher
// is the one used for pack paths ("dlc[0-9]/*") and name filters.
#include "Engine3d/Util/Cadenas/PathText.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Takes path texts apart, joins them again and matches names against wildcard patterns. SplitPath
// does the cutting; CombinePath and PathParts split into local buffers, choose among the parts and
// hand them to MakePath, so they share its treatment of separators. CopyPart is the step that cuts
// a result to its buffer and terminates it. CheckDirectoryPath is the one function here that asks
// the disk. WildcardMatch is the null-checked entry to the recursive Match. No state is kept
// between calls.
bool IsSep(char c) {
    return c == '\\' || c == '/';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The source need not be terminated, which lets SplitPath pass slices of the path. outSize must be
// at least 1, since outSize - 1 would wrap at 0.
void CopyPart(char* out, size_t outSize, const char* from, size_t len) {
    if (!out)
        return;
    if (len >= outSize)
        len = outSize - 1;
    std::memcpy(out, from, len);
    out[len] = 0;
}

// The length is the caller's trimmed one, so blanks at the end of a path do not hide the tail.
bool EndsWith(const char* text, size_t len, const char* tail) {
    size_t n = std::strlen(tail);
    return len >= n && std::memcmp(text + len - n, tail, n) == 0;
}

unsigned char Fold(unsigned char c, bool fold) {
    return fold && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Walks pattern and text side by side and recurses only for '*'. An exhausted text fails on a
// literal or a set, so t never passes the terminator.
bool Match(const unsigned char* p, const unsigned char* t, bool fold) {
    for (;;) {
        switch (*p) {
        case 0:
            return *t == 0;
        case '*':
            if (p[1] == 0)
                return true;
            // The rest of the pattern is tried at each remaining position, the terminator
            // included, so '*' may stand for nothing: "a*b" matches "ab".
            for (const unsigned char* s = t;; ++s) {
                if (Match(p + 1, s, fold))
                    return true;
                if (*s == 0)
                    return false;
            }
        case '?':
            // At the end of the text '?' takes nothing, so "ab?" matches "abc" and also "ab".
            if (*t)
                ++t;
            ++p;
            break;
        case '[': {
            if (*t == 0)
                return false;
            ++p;
            bool negate = false;
            if (*p == '!') {
                negate = true;
                ++p;
            }
            unsigned char c = Fold(*t, fold);
            bool hit = false;
            for (;;) {
                if (*p == 0)
                    return false; // set without its ']'
                if (*p == ']') {
                    ++p;
                    break;
                }
                if (*p == '?') {
                    hit = true;
                    ++p;
                    continue;
                }
                unsigned char lo = Fold(*p, fold);
                if (p[1] == '-') {
                    unsigned hi;
                    // An open range runs up to 255: "[x-]" takes 'x' and any byte above it.
                    // Stepping by 2 leaves p on the ']' that closes the set.
                    if (p[2] == ']') {
                        hi = 255;
                        p += 2;
                    } else if (p[2] == 0) {
                        return false;
                    } else {
                        hi = Fold(p[2], fold);
                        p += 3;
                    }
                    if (c >= lo && c <= hi)
                        hit = true;
                } else {
                    if (c == lo)
                        hit = true;
                    ++p;
                }
            }
            // Fails when a plain set missed or a negated one hit. An empty "[]" therefore matches
            // nothing, and "[!]" any one character.
            if (hit == negate)
                return false;
            ++t;
            break;
        }
        default:
            if (Fold(*p, fold) != Fold(*t, fold))
                return false;
            ++p;
            ++t;
            break;
        }
    }
}

} // namespace

void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext) {
    // Outputs are emptied before the path is read, so a null path yields empty texts; for the same
    // reason no output may be the path's own buffer.
    if (drive)
        drive[0] = 0;
    if (dir)
        dir[0] = 0;
    if (name)
        name[0] = 0;
    if (ext)
        ext[0] = 0;
    if (!path)
        return;

    size_t len = std::strlen(path);
    while (len > 0 && IsBlank(path[len - 1]))
        --len;

    // nameStart..extStart is the name, extStart..len the extension.
    size_t nameStart = len, extStart = len;
    // A path ending in a directory reference has no name or extension: "C:\a\.." gives drive "C:"
    // and directory "\a\..".
    bool dirElement = (len == 1 && path[0] == '.') || EndsWith(path, len, "..") || EndsWith(path, len, ":.") ||
                      EndsWith(path, len, "\\.") || EndsWith(path, len, "/.");
    if (!dirElement) {
        size_t i = len;
        bool dotSeen = false;
        while (i > 0) {
            char c = path[i - 1];
            if (IsSep(c) || c == ':')
                break;
            // Scanning backwards, the first dot met is the last in the name: "a.tar.gz" gives
            // "a.tar" and ".gz". Without a dot extStart stays at len and the extension is empty.
            if (c == '.' && !dotSeen) {
                dotSeen = true;
                extStart = i - 1;
            }
            --i;
        }
        nameStart = i;
    }

    // Directory ends at the last separator before the name; drive at the last ':'.
    size_t dirEnd = 0;   // one past the last separator
    size_t driveEnd = 0; // one past the last ':'
    for (size_t i = 0; i < nameStart; ++i) {
        if (IsSep(path[i]))
            dirEnd = i + 1;
        else if (path[i] == ':')
            driveEnd = i + 1;
    }
    if (dirElement)
        dirEnd = len;
    // For "C:b.txt" no separator exists, so the directory end moves up to the drive end (2). That
    // makes the directory empty and keeps dirEnd - driveEnd from wrapping.
    if (driveEnd > dirEnd && !dirElement)
        dirEnd = driveEnd;
    if (dirEnd < driveEnd)
        dirEnd = driveEnd;

    CopyPart(drive, PATH_DRIVE_SIZE, path, driveEnd);
    CopyPart(dir, PATH_PART_SIZE, path + driveEnd, dirEnd - driveEnd);
    if (nameStart < dirEnd)
        nameStart = extStart = dirEnd;
    CopyPart(name, PATH_PART_SIZE, path + nameStart, extStart - nameStart);
    CopyPart(ext, PATH_PART_SIZE, path + extStart, len - extStart);
}

// Uses just the first character of the drive and adds the ':' itself; the extension must bring its
// own dot. The text is built aside first, so out may be the buffer of one of the parts.
char* MakePath(char* out, const char* drive, const char* dir, const char* name, const char* ext) {
    std::string s;
    if (drive && drive[0]) {
        s += drive[0];
        s += ':';
    }
    if (dir && dir[0]) {
        s += dir;
        if (!IsSep(s.back()))
            s += '\\';
    }
    if (name)
        s += name;
    if (ext)
        s += ext;
    CopyPart(out, PATH_TEXT_SIZE, s.data(), s.size());
    return out;
}

// The directory is replaced as a whole, not appended: "sub\x" with the default "C:\base\y.ini"
// gives "C:sub\x.ini".
char* CombinePath(char* out, const char* path, const char* defaultPath) {
    if (!path || !path[0]) {
        CopyPart(out, PATH_TEXT_SIZE, defaultPath ? defaultPath : "", defaultPath ? std::strlen(defaultPath) : 0);
        return out;
    }
    if (!defaultPath || !defaultPath[0]) {
        CopyPart(out, PATH_TEXT_SIZE, path, std::strlen(path));
        return out;
    }
    char d1[PATH_DRIVE_SIZE], p1[PATH_PART_SIZE], n1[PATH_PART_SIZE], e1[PATH_PART_SIZE];
    char d2[PATH_DRIVE_SIZE], p2[PATH_PART_SIZE], n2[PATH_PART_SIZE], e2[PATH_PART_SIZE];
    SplitPath(path, d1, p1, n1, e1);
    SplitPath(defaultPath, d2, p2, n2, e2);
    return MakePath(out, d1[0] ? d1 : d2, p1[0] ? p1 : p2, n1[0] ? n1 : n2, e1[0] ? e1 : e2);
}

// Parts left out of the mask go to MakePath as null. A mask of 12 (name and extension) turns
// "C:\a\b.txt" into "b.txt".
char* PathParts(char* out, const char* path, int mask) {
    char d[PATH_DRIVE_SIZE], p[PATH_PART_SIZE], n[PATH_PART_SIZE], e[PATH_PART_SIZE];
    SplitPath(path, d, p, n, e);
    return MakePath(out, (mask & PATH_PART_DRIVE) ? d : nullptr, (mask & PATH_PART_DIR) ? p : nullptr,
                    (mask & PATH_PART_NAME) ? n : nullptr, (mask & PATH_PART_EXT) ? e : nullptr);
}

// Returns a pointer into the path, which must not be null. A path ending in a separator gives the
// empty text at its end.
const char* FileNamePart(const char* path) {
    const char* part = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':')
            part = c + 1;
    return part;
}

char* FileNamePart(char* path) {
    return const_cast<char*>(FileNamePart(static_cast<const char*>(path)));
}

// The buffer is changed only once the path has been accepted. A drive alone, as "C:" or "C:\", is
// accepted without asking the disk.
char* CheckDirectoryPath(char* path) {
    if (!path || !path[0])
        return nullptr;
    size_t len = std::strlen(path);
    bool driveOnly = (len == 2 && path[1] == ':') || (len == 3 && path[1] == ':' && IsSep(path[2]));
    if (!driveOnly) {
        // A stat test instead of entering the folder: same answer, and the
        // process's current folder is never touched.
        std::string disk(path);
        for (char& c : disk)
            if (c == '\\')
                c = '/';
        struct stat st;
        if (stat(disk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return nullptr;
    }
    if (IsSep(path[len - 1])) {
        path[len - 1] = '\\';
    } else {
        path[len] = '\\';
        path[len + 1] = 0;
    }
    return path;
}

// Bytes are compared unsigned, so set ranges keep their order for characters above 127.
bool WildcardMatch(const char* pattern, const char* text, bool fold) {
    if (!pattern || !text)
        return false;
    return Match(reinterpret_cast<const unsigned char*>(pattern), reinterpret_cast<const unsigned char*>(text), fold);
}
