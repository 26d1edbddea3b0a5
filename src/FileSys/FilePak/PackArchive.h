// Pack archives: numbered ".dat" files whose index maps data paths to
// compressed entries.
//
// Layout: u32 (unused), u32 flags (2 = enciphered index), then the index:
// u32 count, and per entry u32 name length, the name (lower case, '/'),
// u32 inflated size, u32 offset from the start of the file. An enciphered
// index is u32 n and n bytes of the save cipher. Each entry is a u32 head
// and one zlib stream. Mounted packs feed one process-wide index keyed by
// the 64-bit FNV-1a hash of the stored name; a later pack replaces the
// entries of earlier ones. Without a "Data" pack the system runs in loose
// mode: files come from disk and each opened name goes to "filelist.2Bpack".
#pragma once

#include <cstdint>
#include <vector>

class cAbstractFile;
class cFile2;

enum {
    PACK_TABLE_SLOTS = 32,
    PACK_INDEX_BUCKETS = 8192,
    PACK_MAX_ENTRIES = 50000,
    PACK_FLAG_ENCIPHERED = 2,
    PACK_NAME_MAX = 259,       // longest stored entry name
    PACK_READER_NAME = 64,     // GetPackEntryInfo's pack-name output, terminator included
    PACK_ENTRY_MIN_BYTES = 12, // u32 head and the smallest zlib stream
};

// The one lookup result record; every lookup overwrites it.
struct PackEntryInfo {
    uint32_t offset;
    uint32_t size;
    int pack;
};

// One entry of an index as read and checked; the name lives in the names
// block handed out with it.
struct PackIndexEntry {
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t size;
    uint32_t offset;
};

// Reads a pack's header and index from source, which stands at the start of
// a pack of packSize bytes. Every name length, offset and size is checked
// against the data left and the pack's size; false (with a log line naming
// packPath) when anything does not fit. names receives the stored names, each
// followed by a zero. flags may be null.
bool ReadPackIndex(cAbstractFile& source, uint64_t packSize, const char* packPath, std::vector<PackIndexEntry>& entries,
                   std::vector<char>& names, uint32_t* flags);

// Mounts name + ".dat". listFolder matters only when the pack is missing and
// nothing is mounted yet: loose mode then starts with the used-file list in
// listFolder (or in the folder name). A damaged pack, a 33rd pack or one
// with too many entries is refused with a log line.
bool LoadPackFile(const char* name, const char* listFolder);
// Mounts name00, name01 ... while they exist; true when one was mounted.
bool MountNumberedPacks(const char* name);
// Mounts every ".dat" file under folder and its subfolders, in name order
// (a folder's own files before its subfolders').
void MountPackFolder(const char* folder);
// The start-up order: numbered "Data" packs (else "Data"), numbered "Pack"
// packs, the mod pack, "mods", the mod folder. True in pack mode.
bool MountGamePacks(const char* modFileName, const char* modPathName);
void UnmountPacks();

// True unless the system runs in loose mode.
bool PacksMounted();
int GetPackCount();
// The reader of a mounted pack, null for an empty slot.
cFile2* GetPackReader(int pack);
// Raised each time an entry of the pack is opened, so a file can tell that
// the shared reader has moved to another entry.
uint32_t GetPackReaderGeneration(int pack);
uint32_t BumpPackReaderGeneration(int pack);

// The key of a data path: lower case, '\' as '/', FNV-1a 64.
uint64_t PackPathKey(const char* path);
const PackEntryInfo* FindPackEntry(const char* path);
bool IsInPack(const char* path);
// Any output may be null; packName gets at most PACK_READER_NAME - 1 characters.
bool GetPackEntryInfo(const char* path, char* packName, uint32_t* offset, uint32_t* size);

// With UseUnknownFiles on, a name that does not exist gives the fallback.
const char* CheckPackFile(const char* name, const char* fallback);
// Appends the prefixed name to the used-file list (loose mode only).
bool RecordUsedFile(const char* name);
