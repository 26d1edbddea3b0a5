// The stdio-like handle calls, the pack-aware path calls, whole-file loads
// and full paths.
//
// Disk paths that do not exist as written are looked up without regard to
// case (data made on Windows). Handles are MemAlloc blocks holding the
// embedded pack file; "wz"/"rz" add an owned "ZDAT" stream.
#include "FileSys/FilePak/StdFile.h"

#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FileZLib.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/PackSettings.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Handle calls work through the handle's current pointer, so reading, seeking and size queries
// need not know which backing file StdFileOpen chose. That choice comes from the mode text, and
// StdFileClose ends the handle by closing the backing file and freeing the block. Data calls first
// ask whether packs are mounted, while the local calls go straight to disk, trying the spelling
// given before a resolved one. The one piece of state kept here is the data root, empty until
// SetDataRoot or InitDataRootFromExecutable fills it. MakeFullPath puts it before relative paths,
// so it has to be set before the first such call.
char g_dataRoot[FILE_PATH_SIZE] = "";

// The disk form of a path: as written when it exists, else resolved
// without regard to case.
const char* DiskPath(const char* path, char* buffer, int size) {
    if (access(path, F_OK) == 0)
        return path;
    // The result is either path or buffer, so the caller's buffer must live as long as the result
    // is used.
    return ResolveDiskPath(path, buffer, size) ? buffer : path;
}

// The calls below try the name as written first and resolve it only when
// that fails: a name that is right costs one call, a missing one no more
// than its folder's check.
int AccessResolved(const char* path, int accessMode) {
    if (access(path, accessMode) == 0)
        return 0;
    // Other errors, such as a refused permission, are final: another spelling is tried just for a
    // name that was not found.
    if (errno != ENOENT && errno != ENOTDIR)
        return -1;
    char disk[FILE_PATH_SIZE * 4];
    // Getting the same spelling back would only repeat the failed test, so the second access call
    // is skipped.
    return ResolveMissingDiskPath(path, disk, sizeof(disk)) == 1 && std::strcmp(disk, path) != 0 &&
                   access(disk, accessMode) == 0
               ? 0
               : -1;
}

cStdFile* NewHandle() {
    void* block = MEM_ALLOC(sizeof(cStdFile), MEMORY_TYPE_Unknown);
    return block ? new (block) cStdFile() : nullptr;
}

// The object was built by placement new in a MemAlloc block, so it needs an explicit destructor
// call and then MemFree; a plain delete would hand the block to the wrong allocator.
void FreeHandle(cStdFile* handle) {
    handle->~cStdFile();
    MemFree(handle);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

// current points into the object itself, so a handle has to stay at the address where it was
// built.
cStdFile::cStdFile() : current(&pack), stream(nullptr) {}

cStdFile::~cStdFile() {
    delete stream;
}

cStdFile* StdFileOpen(const char* path, const char* modeText) {
    if (!path || !modeText)
        return nullptr;
    char name[FILE_PATH_SIZE];
    // From here on the name is a local copy cut to 259 characters and a terminator.
    CopyDataPath(name, path);

    // "x" after a write mode: made exclusively (see FILE_MODE_EXCLUSIVE).
    const bool exclusive = modeText[0] == 'w' && modeText[1] && modeText[2] == 'x' && !modeText[3];
    const int writeMode = FILE_MODE_WRITE | FILE_MODE_NEW | (exclusive ? FILE_MODE_EXCLUSIVE : 0);
    if (std::strcmp(modeText, "wb") == 0 || std::strcmp(modeText, "wbx") == 0) {
        cStdFile* h = NewHandle();
        // An exclusive name that is taken is no handle: the caller tries another.
        if (h && !h->pack.Open(name, writeMode) && exclusive) {
            // FreeHandle runs a destructor and the allocator, either of which may change errno. It
            // is kept aside so the caller still sees why the open failed.
            const int e = errno;
            FreeHandle(h);
            errno = e;
            return nullptr;
        }
        return h;
    }
    if (std::strcmp(modeText, "wz") == 0 || std::strcmp(modeText, "wzx") == 0) {
        cStdFile* h = NewHandle();
        if (!h)
            return nullptr;
        h->stream = new cFileZLib();
        // From now on the calls reach the stream; the embedded pack file stays unopened.
        h->current = h->stream;
        if (!h->stream->Open(name, writeMode) && exclusive) {
            const int e = errno;
            FreeHandle(h);
            errno = e;
            return nullptr;
        }
        return h;
    }
    // In pack mode the open below is the index test itself.
    if ((!PacksMounted() || std::strcmp(modeText, "rz") == 0) && FileAccess(name, 0, true) != 0)
        return nullptr;
    // Every mode text other than the four write forms arrives here, so "rb", "r" and even an
    // unknown text open for reading.
    cStdFile* h = NewHandle();
    if (!h)
        return nullptr;
    int opened;
    if (std::strcmp(modeText, "rz") == 0) {
        h->stream = new cFileZLib();
        h->current = h->stream;
        char disk[FILE_PATH_SIZE * 4];
        opened = h->stream->Open(DiskPath(name, disk, sizeof(disk)), FILE_MODE_READ);
    } else {
        opened = h->pack.Open(name, FILE_MODE_READ);
    }
    // A file that is there but does not open (a damaged entry, a refused
    // name) is not available either.
    if (!opened) {
        FreeHandle(h);
        return nullptr;
    }
    return h;
}

int StdFileClose(cStdFile* handle) {
    if (!handle)
        return -1;
    // The result has to be taken before the handle is freed. The handle is gone afterwards even
    // when -1 is returned, so it must not be closed again.
    int closed = handle->current->Close();
    FreeHandle(handle);
    return closed ? 0 : -1;
}

size_t StdFileRead(void* buffer, size_t size, size_t count, cStdFile* handle) {
    if (!handle || !buffer || size == 0 || count == 0)
        return 0;
    size_t bytes = size * count;
    // Dividing back detects a product that wrapped: with a 64-bit size_t, size 2 and count 2^63
    // give 0 bytes, and 0 / 2 is not count. The upper limit is there because Read takes an int.
    if (bytes / size != count || bytes > 0x7FFFFFFF)
        return 0;
    int got = handle->current->Read(buffer, int(bytes));
    // Only whole items count: 10 bytes read with size 4 return 2, although the 2 odd bytes are in
    // the buffer as well. A negative result must not reach the cast, which would make it a huge
    // count.
    return got > 0 ? size_t(got) / size : 0;
}

size_t StdFileWrite(const void* buffer, size_t size, size_t count, cStdFile* handle) {
    if (!handle || !buffer || size == 0 || count == 0)
        return 0;
    size_t bytes = size * count;
    if (bytes / size != count || bytes > 0x7FFFFFFF)
        return 0;
    int put = handle->current->Write(buffer, int(bytes));
    return put > 0 ? size_t(put) / size : 0;
}

int StdFileSeek(cStdFile* handle, long position, int /*origin*/) {
    if (!handle || position < 0 || position > 0x7FFFFFFF)
        return -1;
    // The position is passed on as it stands, whatever origin says.
    return handle->current->Seek(int(position)) == -1 ? -1 : 0;
}

long StdFileTell(cStdFile* handle) {
    return handle ? handle->current->Tell() : -1;
}

long StdFileSize(cStdFile* handle) {
    return handle ? handle->current->GetSize() : -1;
}

int StdFileGetc(cStdFile* handle) {
    // Unsigned, so a byte 0xFF returns 255 and can't be mistaken for the -1 of the end.
    unsigned char c;
    if (!handle || handle->current->Read(&c, 1) != 1)
        return -1;
    return c;
}

char* StdFileGets(char* buffer, int n, cStdFile* handle) {
    if (!handle || !buffer || n <= 0)
        return nullptr;
    // A "ZDAT" stream knows neither position nor size: it reads until short.
    bool sized = handle->current == &handle->pack;
    long left = sized ? StdFileSize(handle) - StdFileTell(handle) : 0x7FFFFFFF;
    int got = 0;
    // One byte is kept back for the terminator. With n = 1 nothing is read, buffer becomes an
    // empty string and null is returned.
    while (got < n - 1 && left > 0) {
        unsigned char c;
        if (handle->current->Read(&c, 1) != 1)
            break;
        --left;
        buffer[got++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[got] = 0;
    return got > 0 ? buffer : nullptr;
}

FILE* OpenLocalFile(const char* path, const char* modeText, int /*flag*/) {
    if (!path || !modeText)
        return nullptr;
    char disk[FILE_PATH_SIZE * 4];
    // Resolved once, so that unlink and fopen act on the same spelling.
    const char* name = DiskPath(path, disk, sizeof(disk));
    if (std::strchr(modeText, 'x'))
        ::unlink(name); // a stale file or planted link goes; the open below makes the file anew
    return std::fopen(name, modeText);
}

FILE* CreateTempBeside(const char* target, char* temp, size_t size) {
    if (!target || !temp || size == 0)
        return nullptr;
    const int length = std::snprintf(temp, size, "%s.%d.tmp", target, int(getpid()));
    // snprintf returns the length the full name needs, so a cut name is refused rather than
    // opened. "save.dat" with process id 42 gives "save.dat.42.tmp", 15 characters, which needs a
    // size of at least 16.
    if (length < 0 || size_t(length) >= size)
        return nullptr;
    return OpenLocalFile(temp, "wbx", 0);
}

int MakeDirectory(const char* path) {
    // A folder that already exists also gives -1.
    return path && mkdir(path, 0777) == 0 ? 0 : -1;
}

int RemoveFile(const char* path) {
    // The path is taken as written, with no second try in another case; an empty folder is removed
    // too.
    return path && std::remove(path) == 0 ? 0 : -1;
}

int FileAccess(const char* path, int accessMode, bool usePacks) {
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    if (!usePacks)
        return FileAccessLocal(path, accessMode);
    // The data test looks where cFilePack opens: behind the prefix.
    char prefixed[FILE_PATH_SIZE];
    std::snprintf(prefixed, sizeof(prefixed), "%s%s", GetPathInPackFile(), path);
    // With packs mounted the index alone decides: accessMode is not looked at and a loose file
    // does not count. Otherwise the name has to pass CheckDataName before the disk is asked.
    if (PacksMounted() ? IsInPack(prefixed) : CheckDataName(prefixed) && FileAccessLocal(prefixed, accessMode) == 0)
        return 0;
    // Each failed data test reports "not found", whatever the disk call left in errno.
    errno = ENOENT;
    return -1;
}

int FileAccessChecked(const char* path, int accessMode) {
    return FileAccess(path, accessMode, true);
}

int FileAccessLocal(const char* path, int accessMode) {
    if (!path)
        return -1;
    return AccessResolved(path, accessMode);
}

bool DataFileExists(const char* path) {
    return FileAccessChecked(path, 0) == 0;
}

int FileStat(const char* path, cFileStatus* status, bool failInPackMode) {
    // Callers that pass true get -1 for every path while packs are mounted, which is how time
    // stamps stay hidden in pack mode.
    if (failInPackMode && PacksMounted())
        return -1;
    return FileStatLocal(path, status);
}

int FileStatChecked(const char* path, cFileStatus* status) {
    return FileStat(path, status, true);
}

int FileStatLocal(const char* path, cFileStatus* status) {
    if (!path)
        return -1;
    struct stat st;
    if (stat(path, &st) != 0) {
        char disk[FILE_PATH_SIZE * 4];
        // errno is tested first, while it still holds the reason stat failed; the resolving call
        // may overwrite it.
        if ((errno != ENOENT && errno != ENOTDIR) || ResolveMissingDiskPath(path, disk, sizeof(disk)) != 1 ||
            std::strcmp(disk, path) == 0 || stat(disk, &st) != 0)
            return -1;
    }
    // With a null status the call is a plain existence test.
    if (status) {
        status->mode = uint32_t(st.st_mode);
        status->size = uint32_t(st.st_size);
        status->accessTime = int64_t(st.st_atime);
        status->modifiedTime = int64_t(st.st_mtime);
        status->changeTime = int64_t(st.st_ctime);
    }
    return 0;
}

uint32_t FileModifiedTime(const char* path) {
    cFileStatus st;
    // 0 stands for a missing file and for pack mode alike.
    if (FileStatChecked(path, &st) != 0)
        return 0;
    return uint32_t(st.modifiedTime);
}

bool FileTimeDiffers(uint32_t time, const char* path) {
    if (PacksMounted())
        return false;
    // Widened to signed 64 bits so that an older file gives a small negative number instead of
    // wrapping. A missing file counts as time 0.
    int64_t diff = int64_t(FileModifiedTime(path)) - int64_t(time);
    // Up to two seconds either way count as equal: against 100, a file time of 102 matches and 103
    // differs.
    return diff > 2 || diff < -2;
}

int CompareFileTimes(const char* pathA, const char* pathB, int whenMissing) {
    cFileStatus a, b;
    // whenMissing is also the answer for any two paths while packs are mounted.
    if (FileStatChecked(pathA, &a) != 0 || FileStatChecked(pathB, &b) != 0)
        return whenMissing;
    if (a.modifiedTime < b.modifiedTime)
        return -1;
    return a.modifiedTime > b.modifiedTime ? 1 : 0;
}

int MakeBackupFile(const char* path, bool replaceExtension) {
    if (!path)
        return 0;
    char backup[FILE_PATH_SIZE * 2];
    std::snprintf(backup, sizeof(backup), "%s", path);
    if (replaceExtension) {
        // The dot is searched for in the name part alone, so a dot in a folder name is left as it
        // is. "save.dat" becomes "save.bak" here, and "save.dat.bak" when replaceExtension is
        // false.
        char* name = FileNamePart(backup);
        char* dot = std::strrchr(name, '.');
        if (dot)
            *dot = 0;
    }
    size_t len = std::strlen(backup);
    // Five bytes are the four characters of ".bak" and the terminator.
    if (len + 5 > sizeof(backup))
        return 0;
    std::memcpy(backup + len, ".bak", 5);
    std::remove(backup);
    // The file is moved, not copied: after a successful rename the old name is free for a new
    // file.
    std::rename(path, backup);
    return 0;
}

void* LoadFileToMemory(const char* path, void** bufferOut, uint32_t* sizeOut, uint32_t extra) {
    cStdFile* h = StdFileOpen(path, "rb");
    if (!h)
        return nullptr;
    long size = StdFileSize(h);
    // The sum is made in 64 bits so a large extra can't wrap. The limit is the largest byte count
    // StdFileRead accepts.
    if (size < 0 || uint64_t(size) + extra > 0x7FFFFFFF) {
        DebugPrintf("ERROR : LoadFileToMemory: %s: size %ld can not be loaded\n", path, size);
        StdFileClose(h);
        return nullptr;
    }
    size_t total = size_t(size) + extra;
    // An empty file with no extra still asks for one byte, so its result is a real block and null
    // keeps meaning failure. The caller owns the block and frees it with MemFree or SafeDelete.
    void* buffer = MEM_ALLOC(total ? total : 1, MEMORY_TYPE_Unknown);
    if (!buffer) {
        StdFileClose(h);
        return nullptr;
    }
    size_t got = size ? StdFileRead(buffer, 1, size_t(size), h) : 0;
    StdFileClose(h);
    // A short read fails the whole load; a partly filled block is never returned.
    if (got != size_t(size)) {
        DebugPrintf("ERROR : LoadFileToMemory: %s: %zu of %ld bytes read\n", path, got, size);
        MemFree(buffer);
        return nullptr;
    }
    if (bufferOut)
        *bufferOut = buffer;
    // The file's own size, without the extra bytes.
    if (sizeOut)
        *sizeOut = uint32_t(size);
    return buffer;
}

void SafeDelete(void** pointer) {
    // Clearing the caller's pointer makes a second call do nothing. The block must come from
    // MemAlloc.
    if (pointer && *pointer) {
        MemFree(*pointer);
        *pointer = nullptr;
    }
}

const char* GetDataRoot() {
    // This is the shared buffer itself, so text held by a caller changes with the next
    // SetDataRoot.
    return g_dataRoot;
}

void SetDataRoot(const char* folder) {
    // The limit of 259 leaves at most 258 characters, so the added '/' and the terminator still
    // fit in 260 bytes.
    CopyPathText(g_dataRoot, folder ? folder : "", FILE_PATH_SIZE - 1);
    size_t len = std::strlen(g_dataRoot);
    // An empty root stays empty; a '/' added to it would turn relative paths into paths from the
    // file system's root.
    if (len && !IsSeparator(g_dataRoot[len - 1]))
        std::strcat(g_dataRoot, "/");
}

void InitDataRootFromExecutable() {
    char exe[FILE_PATH_SIZE];
    // readlink writes no terminator, so one byte is held back for it. If it fails, the data root
    // stays as it was.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return;
    exe[n] = 0;
    char folder[FILE_PATH_SIZE];
    PathParts(folder, exe, PATH_PART_DRIVE | PATH_PART_DIR);
    // "../" against the executable's folder: its parent, with a separator.
    SetDataRoot(folder);
    char parent[FILE_PATH_SIZE];
    // For "/opt/game/bin/" the joined text is "/opt/game/bin/../"; the two dots drop "bin" and
    // "/opt/game/" remains.
    MakeFullPath(parent, "../", -1);
    std::memcpy(g_dataRoot, parent, sizeof(g_dataRoot));
}

char* MakeFullPath(char* output, const char* path, int n) {
    if (!output || !path)
        return output;
    int limit = n == -1 ? FILE_PATH_SIZE : n;
    if (limit <= 0)
        return output;
    bool absolute = IsSeparator(path[0]) || std::strchr(path, ':') != nullptr;
    if (absolute)
        return CopyPathText(output, path, limit);

    std::string work = std::string(g_dataRoot) + path;
    // 519 characters hold at most 260 one-letter elements with separators between them, which is
    // just what the elements array can take.
    if (work.size() > 519)
        work.resize(519);
    // Keep a leading drive or root separator out of reach of "..".
    std::string prefix;
    size_t pos = 0;
    size_t colon = work.find(':');
    // A colon can only come from the data root here, since a path containing one was copied above.
    // It counts as a drive when no separator stands before it.
    if (colon != std::string::npos && work.find_first_of("/\\") > colon)
        prefix = work.substr(0, colon + 1), pos = colon + 1;
    if (pos < work.size() && IsSeparator(work[pos]))
        prefix += '/', ++pos;

    std::string elements[260];
    int depth = 0;
    bool trailing = false;
    while (pos < work.size()) {
        size_t end = work.find_first_of("/\\", pos);
        bool sepAfter = end != std::string::npos;
        if (!sepAfter)
            end = work.size();
        std::string element = work.substr(pos, end - pos);
        pos = sepAfter ? end + 1 : end;
        if (element.empty())
            continue;
        if (element.find_first_not_of('.') == std::string::npos) {
            // A run of k dots climbs k - 1 folders.
            int climb = int(element.size()) - 1;
            // Climbing stops at the prefix: "a/b/.../c" has depth 2 when three dots climb 2,
            // leaving "c", and more dots would give the same.
            depth = depth > climb ? depth - climb : 0;
            // What is left after a climb is a folder, so "a/b/.." becomes "a/" even without a
            // closing separator.
            trailing = true;
            continue;
        }
        if (depth < 260)
            elements[depth++] = element;
        trailing = sepAfter;
    }
    std::string result = prefix;
    for (int i = 0; i < depth; ++i) {
        result += elements[i];
        if (i + 1 < depth || trailing)
            result += '/';
    }
    return CopyPathText(output, result.c_str(), limit);
}

char* CopyPathText(char* output, const char* path, int n) {
    if (!output)
        return output;
    if (!path)
        path = "";
    if (output == path)
        return output;
    int limit = n == -1 ? FILE_PATH_SIZE : n;
    if (limit <= 0)
        return output;
    size_t len = std::strlen(path);
    // The limit includes the terminator: n = 4 turns "abcdef" into "abc".
    if (len > size_t(limit - 1))
        len = size_t(limit - 1);
    // memmove, because output and path may overlap within one buffer.
    std::memmove(output, path, len);
    output[len] = 0;
    return output;
}

char* CopyDataPath(char* output, const char* path) {
    return CopyPathText(output, path, FILE_PATH_SIZE);
}

char* ParseQuotedArgument(char* output, const char* text) {
    if (!output || !text)
        return nullptr;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Blank text returns null and leaves output untouched.
    if (!*p)
        return nullptr;
    if (*p == '"') {
        ++p;
        const char* end = std::strchr(p, '"');
        // Without a closing quote the argument runs to the end of the text. No size is passed in,
        // so output needs room for the text and its terminator.
        size_t len = end ? size_t(end - p) : std::strlen(p);
        std::memcpy(output, p, len);
        output[len] = 0;
        return output;
    }
    std::strcpy(output, text);
    return output;
}

bool WildcardMatchNoCase(const char* pattern, const char* text) {
    return WildcardMatch(pattern, text, true);
}

uint32_t* SwapBytes32(uint32_t* words, int /*count*/) {
    return words;
}
