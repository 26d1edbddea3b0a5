// The stdio-like file layer the 3D engine's loaders are written against.
//
// A cStdFile handle reads a data file through cFilePack (a pack entry in pack
// mode, a loose file otherwise) or, for the mode texts "wz" and "rz", a
// "ZDAT" stream on disk. Reads and writes report what actually moved, in
// whole items as stdio does. The path calls beside it know about packs: in
// pack mode existence answers from the index and time stamps are not seen.
// Paths are handled in 260-byte buffers; longer paths are cut.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/FilePak/FilePack.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class cFileZLib;

struct cStdFile {
    cAbstractFile* current; // the embedded pack file or the owned stream
    cFilePack pack;
    cFileZLib* stream; // "wz" and "rz" only
    cStdFile();
    ~cStdFile();
};

cStdFile* StdFileOpen(const char* path, const char* modeText);
int StdFileClose(cStdFile* handle);
// Whole items moved (bytes when size is 1), as fread and fwrite count them.
size_t StdFileRead(void* buffer, size_t size, size_t count, cStdFile* handle);
size_t StdFileWrite(const void* buffer, size_t size, size_t count, cStdFile* handle);
int StdFileSeek(cStdFile* handle, long position, int origin);
long StdFileTell(cStdFile* handle);
long StdFileSize(cStdFile* handle);
// The byte read, or -1 at the end of the file.
int StdFileGetc(cStdFile* handle);
// One line (the line feed kept) of at most n - 1 bytes; null when no byte is left.
char* StdFileGets(char* buffer, int n, cStdFile* handle);

struct cFileStatus {
    uint32_t mode;
    uint32_t size;
    int64_t accessTime;
    int64_t modifiedTime;
    int64_t changeTime;
};

FILE* OpenLocalFile(const char* path, const char* modeText, int flag);
// Opens a disk file for a data name; a write mode with "x" ("wbx") first
// removes a file or link at the name and then makes the file exclusively,
// so nothing planted there is ever written through.
// Makes the temporary file a replacing write goes through, beside the data
// name target: "<target>.<pid>.tmp", made with "wbx". The name goes into
// temp; null when it could not be made.
FILE* CreateTempBeside(const char* target, char* temp, size_t size);
int MakeDirectory(const char* path);
int RemoveFile(const char* path);
// accessMode as access(2): 0 existence, 2 write, 4 read.
int FileAccess(const char* path, int accessMode, bool usePacks);
int FileAccessChecked(const char* path, int accessMode);
int FileAccessLocal(const char* path, int accessMode);
bool DataFileExists(const char* path);
int FileStat(const char* path, cFileStatus* status, bool failInPackMode);
int FileStatChecked(const char* path, cFileStatus* status);
int FileStatLocal(const char* path, cFileStatus* status);
uint32_t FileModifiedTime(const char* path);
bool FileTimeDiffers(uint32_t time, const char* path);
int CompareFileTimes(const char* pathA, const char* pathB, int whenMissing);
int MakeBackupFile(const char* path, bool replaceExtension);

// The whole file in a new MemAlloc block of size + extra bytes (the extra
// bytes are not initialised); null, outputs untouched, when it cannot be read.
void* LoadFileToMemory(const char* path, void** bufferOut, uint32_t* sizeOut, uint32_t extra);
void SafeDelete(void** pointer);

// The data root: the folder above the executable's folder, ending in '/'.
const char* GetDataRoot();
void SetDataRoot(const char* folder);
void InitDataRootFromExecutable();
// Absolute paths are copied unchanged; relative ones are put behind the data
// root with "." and ".." elements resolved and '/' separators. n = -1: 260.
char* MakeFullPath(char* output, const char* path, int n);
char* CopyPathText(char* output, const char* path, int n);
char* CopyDataPath(char* output, const char* path);
char* ParseQuotedArgument(char* output, const char* text);
bool WildcardMatchNoCase(const char* pattern, const char* text);
// Byte-order hook of the binary formats; this little-endian host needs none.
uint32_t* SwapBytes32(uint32_t* words, int count);
