// Mounting, the pack index and the used-file list.
//
// The index is 8,192 buckets; an entry keeps the 64-bit key and the stored
// name, so a lookup whose key matches is confirmed by the name and two names
// that share a key never replace each other. Stored names live in one
// block per pack until the packs are unmounted. An index is read and checked
// whole before any of it enters the table, so a refused pack leaves nothing.
#include "FileSys/FilePak/PackArchive.h"

#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "FileSys/AbstractFile/FolderOps.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/FileZLibPack.h"
#include "FileSys/FilePak/PackCipher.h"
#include "FileSys/FilePak/PackSettings.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/ByteOrder.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Name.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Turns pack files on disk into one in-memory table and answers path lookups from it. One
// PackSystem holds all the state. The mounting functions all end in LoadPackFile, which reads an
// index into temporary vectors, moves the name block into the next slot and files each entry in a
// bucket. When the first pack is missing, it starts loose mode instead, where RecordUsedFile
// writes the opened names to a list. Slots fill in mounting order, which decides whose entry wins,
// and UnmountPacks gives them back all at once.
const char* const kUsedFileList = "filelist.2Bpack";
// deflate cannot expand more than about 1032:1, so an entry's inflated size
// is bounded by the compressed bytes that follow it in the pack.
const uint64_t kMaxInflateRatio = 1032;

// A bucket keeps its entries side by side, so a lookup walks one short run
// of memory instead of chasing a pointer per entry.
struct IndexEntry {
    uint64_t key;
    // Borrowed from the names block of the slot in pack, so the two must change together when a
    // later pack takes the entry over.
    const char* name;
    uint32_t offset;
    uint32_t size;
    uint8_t pack;
};

// All zero is a valid empty bucket. Growing may move items, so a pointer to an entry holds only
// until the next AddToBucket.
struct IndexBucket {
    IndexEntry* items;
    uint32_t count;
    uint32_t capacity;
};

struct MountedPack {
    cFile2* reader = nullptr;
    // Index entries point into this buffer, so it must not grow or change while the pack is
    // mounted.
    std::vector<char> names;
    uint32_t generation = 0;
};

struct PackSystem {
    IndexBucket* buckets = nullptr;
    MountedPack packs[PACK_TABLE_SLOTS];
    // Also the number of the next free slot, since packs are never unmounted singly.
    int count = 0;
    FILE* list = nullptr;
    bool loose = false;
    std::vector<CName> listNames; // packs whose used-file list was created in this run
    PackEntryInfo result = {0, 0, -1};
};

PackSystem& System() {
    static PackSystem system;
    return system;
}

// Allocates the table on the first mount. FindPackEntry tests the pointer itself instead of
// calling this, so a lookup before any mount allocates nothing.
IndexBucket* Buckets() {
    PackSystem& s = System();
    if (!s.buckets)
        s.buckets = static_cast<IndexBucket*>(
            MEM_ALLOC_ZERO(sizeof(IndexBucket) * PACK_INDEX_BUCKETS, MEMORY_TYPE_HashPoolAlloc));
    return s.buckets;
}

// The entry of bucket b with this key and name, null when none.
IndexEntry* FindInBucket(const IndexBucket& b, uint64_t key, const char* name) {
    for (uint32_t i = 0; i < b.count; ++i)
        if (b.items[i].key == key && std::strcmp(b.items[i].name, name) == 0)
            return &b.items[i];
    return nullptr;
}

// Capacity goes 8, 16, 32 and so on. The new entry is counted but not filled in, so the caller
// must set every field. On null the bucket is unchanged.
IndexEntry* AddToBucket(IndexBucket& b) {
    if (b.count == b.capacity) {
        uint32_t capacity = b.capacity ? b.capacity * 2 : 8;
        void* grown = MEM_REALLOC(b.items, sizeof(IndexEntry) * capacity, MEMORY_TYPE_HashPoolAlloc);
        if (!grown)
            return nullptr;
        b.items = static_cast<IndexEntry*>(grown);
        b.capacity = capacity;
    }
    return &b.items[b.count++];
}

bool ReadU32(cAbstractFile& f, uint32_t* value) {
    unsigned char b[4];
    if (f.Read(b, 4) != 4)
        return false;
    *value = LoadLE32(b);
    return true;
}

// Returns false so that a failed check can log and leave in one statement.
bool Refuse(const char* packPath, const char* why) {
    DebugPrintf("ERROR : Pack: %s refused: %s\n", packPath, why);
    return false;
}

// The index proper: available is what the source holds from here on.
bool ReadIndexBody(cAbstractFile& src, uint64_t available, uint64_t packSize, const char* packPath,
                   std::vector<PackIndexEntry>& entries, std::vector<char>& names) {
    // From here on, available counts down with every read, and each length is compared with it
    // before the bytes are taken.
    uint32_t count = 0;
    if (available < 4 || !ReadU32(src, &count))
        return Refuse(packPath, "index cut short");
    available -= 4;
    if (count > PACK_MAX_ENTRIES) {
        DebugPrintf("ERROR : Pack: %s refused: %u index entries (at most %d)\n", packPath, count, PACK_MAX_ENTRIES);
        return false;
    }
    // Every entry takes at least 13 bytes, so a count the data cannot hold
    // is found before anything is reserved for it.
    if (uint64_t(count) * 13 > available)
        return Refuse(packPath, "index count larger than the index");
    entries.clear();
    names.clear();
    entries.reserve(count);
    char name[PACK_NAME_MAX + 1];
    for (uint32_t i = 0; i < count; ++i) {
        PackIndexEntry e;
        if (available < 4 || !ReadU32(src, &e.nameLength))
            return Refuse(packPath, "index cut short");
        available -= 4;
        // The upper limit keeps the read below inside name. It also matches the lookup side, which
        // cuts paths at the same length, so a longer name could not be found.
        if (e.nameLength == 0 || e.nameLength > PACK_NAME_MAX)
            return Refuse(packPath, "entry name length out of range");
        // The 8 covers the size and offset words after the name, so neither subtraction below can
        // drop under zero.
        if (uint64_t(e.nameLength) + 8 > available)
            return Refuse(packPath, "entry name runs past the index");
        if (src.Read(name, int(e.nameLength)) != int(e.nameLength))
            return Refuse(packPath, "index cut short");
        available -= e.nameLength;
        if (!ReadU32(src, &e.size) || !ReadU32(src, &e.offset))
            return Refuse(packPath, "index cut short");
        available -= 8;
        // The first 8 bytes are the header. The second test also guarantees that packSize - offset
        // - 4 in the next check is at least 8 and cannot wrap.
        if (e.offset < 8 || uint64_t(e.offset) + PACK_ENTRY_MIN_BYTES > packSize)
            return Refuse(packPath, "entry offset outside the pack");
        // The first limit keeps the size within an int, which OpenEntry takes. For the second, a
        // pack of 100 bytes with an entry at 88 leaves 8 stream bytes, so at most 8 * 1032 = 8256
        // inflated bytes are accepted.
        if (e.size > 0x7FFFFFFFu || uint64_t(e.size) > (packSize - e.offset - 4) * kMaxInflateRatio)
            return Refuse(packPath, "entry size larger than its data can hold");
        // Kept as an offset because names may move as it grows. The names "ab" and "c" get offsets
        // 0 and 3, each zero terminator taking one byte.
        e.nameOffset = uint32_t(names.size());
        names.insert(names.end(), name, name + e.nameLength);
        names.push_back(0);
        entries.push_back(e);
    }
    return true;
}

// Frees each bucket's entries but keeps the bucket array, so the next mount reuses it.
void FreeIndex() {
    PackSystem& s = System();
    if (!s.buckets)
        return;
    for (int b = 0; b < PACK_INDEX_BUCKETS; ++b) {
        if (s.buckets[b].items)
            MemFree(s.buckets[b].items);
        s.buckets[b] = IndexBucket{nullptr, 0, 0};
    }
}

// Needs PACK_NAME_MAX + 1 bytes in out and cuts longer paths. Only ASCII letters are lowered:
// "Maps\Sky.TGA" becomes "maps/sky.tga".
void ToKeyText(const char* path, char* out) {
    size_t i = 0;
    for (; path[i] && i < PACK_NAME_MAX; ++i) {
        char c = path[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
        out[i] = c;
    }
    out[i] = 0;
}

// Looks for the dot in the last path component only, so "old.lc/sky" has no list extension while
// "data/SKY.LC" has.
bool HasListExtension(const char* name) {
    const char* file = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            file = p + 1;
    const char* dot = std::strrchr(file, '.');
    return dot && strcasecmp(dot, ".lc") == 0;
}

// Loose mode starts: the used-file list is created (or, for a pack name
// already seen in this run, appended to).
void StartLooseMode(const char* name, const char* listFolder) {
    PackSystem& s = System();
    char listPath[FILE_PATH_SIZE * 2];
    // listFolder is joined as it stands and must end in its own separator. Without it the pack
    // name serves as the folder, so "Data" gives "Data/filelist.2Bpack".
    if (listFolder && *listFolder)
        std::snprintf(listPath, sizeof(listPath), "%s%s", listFolder, kUsedFileList);
    else
        std::snprintf(listPath, sizeof(listPath), "%s/%s", name, kUsedFileList);
    char disk[FILE_PATH_SIZE * 4];
    const char* open = ResolveDiskPath(listPath, disk, sizeof(disk)) ? disk : listPath;

    // listNames outlives UnmountPacks. Starting loose mode again for the same name, in whatever
    // case, therefore appends and keeps the names recorded earlier in the run, while a first start
    // empties an old list.
    bool seen = false;
    for (const CName& n : s.listNames)
        if (n.CompareNoCase(name) == 0)
            seen = true;
    if (seen) {
        DebugPrintf("Pack not found: appending '%s'\n", listPath);
        s.list = std::fopen(open, "a+");
    } else {
        DebugPrintf("Pack not found: creating  '%s'\n", listPath);
        s.list = std::fopen(open, "w");
        s.listNames.emplace_back(name);
    }
    if (!s.list)
        DebugPrintf("WARNING : Pack: the used-file list '%s' can not be opened; loose mode goes on without it\n",
                    listPath);
    // Loose mode does not depend on the list: a folder that cannot hold it
    // must not turn the run into pack mode with an empty index.
    s.loose = true;
}

struct FoundPack {
    std::string folder;
    std::string name;
};

// Called by FindFiles for each match, with user as the vector to fill. The folder part keeps its
// separator: "mods/a/x.dat" splits into "mods/a/" and "x.dat", so joining the two restores the
// path.
void CollectPack(const char* fullPath, const char* fileName, void* user, int isDirectory) {
    if (isDirectory) {
        DebugPrintf("WARNING : Pack: '%s' is a folder, not a pack\n", fullPath);
        return;
    }
    size_t nameLength = std::strlen(fileName);
    size_t fullLength = std::strlen(fullPath);
    FoundPack p;
    p.folder.assign(fullPath, fullLength >= nameLength ? fullLength - nameLength : 0);
    p.name = fileName;
    static_cast<std::vector<FoundPack>*>(user)->push_back(p);
}

} // namespace

bool ReadPackIndex(cAbstractFile& source, uint64_t packSize, const char* packPath, std::vector<PackIndexEntry>& entries,
                   std::vector<char>& names, uint32_t* flagsOut) {
    if (!packPath)
        packPath = "";
    uint32_t unused = 0, flags = 0;
    // 12 bytes are the two header words and the word after them, which is the entry count or the
    // enciphered length.
    if (packSize < 12 || !ReadU32(source, &unused) || !ReadU32(source, &flags))
        return Refuse(packPath, "header cut short");
    if (flagsOut)
        *flagsOut = flags;
    if (!(flags & PACK_FLAG_ENCIPHERED))
        return ReadIndexBody(source, packSize - 8, packSize, packPath, entries, names);

    uint32_t n = 0;
    if (!ReadU32(source, &n))
        return Refuse(packPath, "header cut short");
    // Sealing adds 16 bytes, so a smaller n cannot be valid. The upper limit is what follows the
    // three words already read: a pack of 1000 bytes allows n up to 988.
    if (n < 16 || uint64_t(n) > packSize - 12)
        return Refuse(packPath, "enciphered index length out of range");
    unsigned char* sealed = static_cast<unsigned char*>(MEM_ALLOC(n, MEMORY_TYPE_Temporary));
    // The extra byte keeps the request above zero when n is 16.
    unsigned char* plain = static_cast<unsigned char*>(MEM_ALLOC(n - 16 + 1, MEMORY_TYPE_Temporary));
    bool ok = false;
    if (!sealed || !plain) {
        Refuse(packPath, "no memory for the index");
    } else if (source.Read(sealed, int(n)) != int(n)) {
        Refuse(packPath, "enciphered index cut short");
    } else {
        // Any length other than n - 16 counts as failure. With n at 16 the empty result passes
        // here, and ReadIndexBody then refuses it for lacking a count.
        size_t plainSize = DecipherPackIndex(sealed, n, plain, n - 16);
        if (plainSize != n - 16) {
            Refuse(packPath, "enciphered index does not decipher");
        } else {
            // The deciphered bytes are read as a file so both kinds of index share one parser.
            // Lengths are checked against plainSize, but entry offsets still against the whole
            // pack.
            cFileMem header(plain, int(plainSize), 0);
            header.Open("HEADER", FILE_MODE_READ);
            ok = ReadIndexBody(header, plainSize, packSize, packPath, entries, names);
            header.Close();
        }
    }
    if (sealed)
        MemFree(sealed);
    if (plain)
        MemFree(plain);
    return ok;
}

// False means either that the pack was refused or that it is missing, which may have started loose
// mode. PacksMounted tells the two apart.
bool LoadPackFile(const char* name, const char* listFolder) {
    PackSystem& s = System();
    if (!name)
        return false;
    char path[FILE_PATH_SIZE];
    // A return value at or above the buffer size means the path was cut, and a cut path could name
    // a different file.
    if (std::snprintf(path, sizeof(path), "%s.%s", name, "dat") >= int(sizeof(path)))
        return Refuse(name, "path too long");

    if (!FileExists(path)) {
        // Only a missing first pack starts loose mode. Later ones, such as an absent mod pack, are
        // merely logged.
        if (s.count > 0 || s.loose) {
            DebugPrintf("Pack: %s not found\n", path);
            return false;
        }
        StartLooseMode(name, listFolder);
        return false;
    }
    if (s.count >= PACK_TABLE_SLOTS) {
        DebugPrintf("ERROR : Pack: %s refused: %d packs are mounted already\n", path, PACK_TABLE_SLOTS);
        return false;
    }

    cFile2* reader = new cFile2();
    if (!reader->Open(path, FILE_MODE_READ)) {
        delete reader;
        return Refuse(path, "can not be opened");
    }
    reader->SetUnbuffered(0);
    // The reader's own size is not usable here: its size slot answers 0 for
    // pack readers, so the size comes from the disk.
    cFileStatus status;
    int64_t packSize = FileStatLocal(path, &status) == 0 ? int64_t(status.size) : 0;
    std::vector<PackIndexEntry> entries;
    std::vector<char> names;
    uint32_t flags = 0;
    // ReadPackIndex logs its own refusals. It is not called for a size of 0, so that case is
    // logged here.
    if (packSize <= 0 || !ReadPackIndex(*reader, uint64_t(packSize), path, entries, names, &flags)) {
        if (packSize <= 0)
            Refuse(path, "empty file");
        delete reader;
        return false;
    }
    reader->SetPackFlags(flags);
    DebugPrintf("Pack: %s\n", path);

    // The pack is accepted from here on. Nothing in the shared state has been touched before this
    // point.
    int slot = s.count;
    MountedPack& pack = s.packs[slot];
    pack.reader = reader;
    // Must come before any entry is added, because the entries point into the buffer at its final
    // place.
    pack.names = std::move(names);
    pack.generation = 0;
    IndexBucket* buckets = Buckets();
    const char* block = pack.names.data();
    for (const PackIndexEntry& e : entries) {
        const char* entryName = block + e.nameOffset;
        uint64_t key = HashString64(entryName, false);
        // With 8192 buckets the remainder is the low 13 bits of the key.
        IndexBucket& bucket = buckets[key % PACK_INDEX_BUCKETS];
        // A name already in the table is overwritten in place. If slots 0 and 2 both hold
        // "maps/sky.tga", the entry ends up with the offset, size, name and pack of slot 2.
        IndexEntry* entry = FindInBucket(bucket, key, entryName);
        if (!entry) {
            entry = AddToBucket(bucket);
            if (!entry) {
                DebugPrintf("ERROR : Pack: %s: no memory for the index\n", path);
                break;
            }
            entry->key = key;
        }
        entry->offset = e.offset;
        entry->size = e.size;
        entry->pack = uint8_t(slot);
        entry->name = entryName;
    }
    ++s.count;
    return true;
}

// The first missing number ends the run: with Data00, Data01 and Data03 on disk, only the first
// two are tried. Testing for the file first also keeps a gap from starting loose mode in
// LoadPackFile.
bool MountNumberedPacks(const char* name) {
    bool mounted = false;
    for (int i = 0; i < 100; ++i) {
        char numbered[FILE_PATH_SIZE];
        char path[FILE_PATH_SIZE + 8];
        std::snprintf(numbered, sizeof(numbered), "%s%02d", name, i);
        std::snprintf(path, sizeof(path), "%s.dat", numbered);
        if (!FileExists(path))
            break;
        // A refused pack is skipped; the numbers after it still mount.
        if (LoadPackFile(numbered, ""))
            mounted = true;
    }
    return mounted;
}

void MountPackFolder(const char* folder) {
    if (!folder || !*folder)
        return;
    size_t len = std::strlen(folder);
    bool endsInSeparator = folder[len - 1] == '/' || folder[len - 1] == '\\';
    std::string pattern = std::string(folder) + (endsInSeparator ? "" : "/") + "*.dat";
    std::vector<FoundPack> found;
    FindFiles(pattern.c_str(), CollectPack, &found, true);
    // Folder listings come in no set order here; name order keeps the
    // replacement between mods the same on every machine.
    std::sort(found.begin(), found.end(), [](const FoundPack& a, const FoundPack& b) {
        // Folders compare with their closing separator, so "mods/" sorts before "mods/a/". As
        // later packs replace earlier ones, a pack in a subfolder wins over one in its parent.
        int c = strcasecmp(a.folder.c_str(), b.folder.c_str());
        if (c == 0)
            c = strcasecmp(a.name.c_str(), b.name.c_str());
        return c < 0;
    });
    for (const FoundPack& p : found) {
        std::string base = p.folder + p.name;
        // LoadPackFile puts ".dat" back on, so "mods/x.dat" has to be passed as "mods/x".
        base.resize(base.size() - 4); // the ".dat" the pattern matched
        LoadPackFile(base.c_str(), "");
    }
}

bool MountGamePacks(const char* modFileName, const char* modPathName) {
    // Plain "Data" is tried only when no numbered pack mounted. If both fail, the remaining packs
    // are skipped, and the result is true only when packs mounted earlier are still there.
    if (!MountNumberedPacks("Data") && !LoadPackFile("Data", ""))
        return PacksMounted() && GetPackCount() > 0;
    // The order of these calls is the order of precedence: the mod folder, mounted last, replaces
    // entries from all the others.
    MountNumberedPacks("Pack");
    if (modFileName && *modFileName)
        LoadPackFile(modFileName, "");
    MountPackFolder("mods");
    if (modPathName && *modPathName)
        MountPackFolder(modPathName);
    return true;
}

void UnmountPacks() {
    PackSystem& s = System();
    if (s.list) {
        std::fclose(s.list);
        s.list = nullptr;
    }
    s.loose = false;
    // Entries go before the name blocks they point into, so the table never holds dangling names.
    FreeIndex();
    for (MountedPack& pack : s.packs) {
        if (pack.reader) {
            pack.reader->Close();
            delete pack.reader;
            pack.reader = nullptr;
        }
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<char>().swap(pack.names);
        ++pack.generation;
    }
    s.count = 0;
}

// Tests the loose flag only, so it is also true before anything has been mounted. Callers that
// need a pack must check GetPackCount too.
bool PacksMounted() {
    return !System().loose;
}

int GetPackCount() {
    return System().count;
}

// The reader stays owned by its slot and is deleted by UnmountPacks, so callers must not delete it
// or keep it past that.
cFile2* GetPackReader(int pack) {
    if (pack < 0 || pack >= PACK_TABLE_SLOTS)
        return nullptr;
    return System().packs[pack].reader;
}

uint32_t GetPackReaderGeneration(int pack) {
    if (pack < 0 || pack >= PACK_TABLE_SLOTS)
        return 0;
    return System().packs[pack].generation;
}

uint32_t BumpPackReaderGeneration(int pack) {
    if (pack < 0 || pack >= PACK_TABLE_SLOTS)
        return 0;
    return ++System().packs[pack].generation;
}

uint64_t PackPathKey(const char* path) {
    char text[PACK_NAME_MAX + 1];
    ToKeyText(path ? path : "", text);
    return HashString64(text, false);
}

// Returns the one shared record, so copy the fields before the next lookup, including one made
// through IsInPack or GetPackEntryInfo.
const PackEntryInfo* FindPackEntry(const char* path) {
    PackSystem& s = System();
    if (!path || !s.buckets)
        return nullptr;
    // Lower-casing and hashing in one pass: the same key as HashString64 of
    // the lowered text.
    char text[PACK_NAME_MAX + 1];
    uint64_t key = kFnv64Basis;
    size_t i = 0;
    for (; path[i] && i < PACK_NAME_MAX; ++i) {
        // Unsigned, so bytes above 127 enter the hash as positive values whatever the signedness
        // of char.
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        else if (c == '\\')
            c = '/';
        text[i] = char(c);
        key = HashStep64(key, c);
    }
    text[i] = 0;
    const IndexEntry* e = FindInBucket(s.buckets[key % PACK_INDEX_BUCKETS], key, text);
    if (!e)
        return nullptr;
    // Copied out because a pointer into the bucket could go stale when a later mount grows it.
    s.result.offset = e->offset;
    s.result.size = e->size;
    s.result.pack = e->pack;
    return &s.result;
}

bool IsInPack(const char* path) {
    return FindPackEntry(path) != nullptr;
}

// On false no output is written. packName must have room for PACK_READER_NAME bytes, and a longer
// reader name is cut.
bool GetPackEntryInfo(const char* path, char* packName, uint32_t* offset, uint32_t* size) {
    if (!PacksMounted())
        return false;
    const PackEntryInfo* e = FindPackEntry(path);
    if (!e)
        return false;
    if (packName) {
        cFile2* reader = GetPackReader(e->pack);
        const char* opened = reader && reader->GetName() ? reader->GetName() : "";
        std::snprintf(packName, PACK_READER_NAME, "%s", opened);
    }
    if (offset)
        *offset = e->offset;
    if (size)
        *size = e->size;
    return true;
}

// With the setting off, the name comes back without any check of whether it exists.
const char* CheckPackFile(const char* name, const char* fallback) {
    if (!GetUseUnknownFiles())
        return name;
    cFilePack probe;
    if (probe.Exist(name))
        return name;
    DebugPrintf("MISSING : %s\n", name ? name : "");
    return fallback;
}

bool RecordUsedFile(const char* name) {
    PackSystem& s = System();
    // The list is null in pack mode, and also in loose mode when it could not be opened.
    if (!s.list || !name)
        return false;
    if (HasListExtension(name))
        return false;
    std::fprintf(s.list, "%s%s\n", GetPathInPackFile(), name);
    // Flushing after each line keeps the names recorded so far if the run ends abruptly.
    if (GetAlwaysFlush2bpack())
        std::fflush(s.list);
    return true;
}
