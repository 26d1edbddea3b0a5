// Chunked files over a file object, every failure a false result.
//
// The same chunk header as cChunkStream: a zero-padded tag of up to four
// characters and a u32 size, which every chunk written here carries. Used
// for the multi-sprite tables ("MST"). Reading pushes the chunk's end, so
// no read passes the chunk that holds it or the end of the file.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"

#include <cstdint>

enum ChunkFileFlags {
    CHUNK_FILE_DISK = 1, // with mode 1, read from disk instead of the data files ...
    CHUNK_FILE_DATA = 2, // ... unless this bit is set too
    CHUNK_FILE_MUST_EXIST = 16,
};

class cChunkFile {
public:
    cChunkFile();
    ~cChunkFile();
    cChunkFile(const cChunkFile&) = delete;
    cChunkFile& operator=(const cChunkFile&) = delete;

    // mode as cAbstractFile::Open; false when the file does not open.
    bool Open(const char* path, int mode, int flags);
    bool Close();

    bool BeginChunk(const char* tag);
    bool EndChunk();
    bool ReadChunkHeader(const char* tag);
    bool EndReadChunk();

    int32_t ReadInt32();
    bool WriteInt32(int32_t value);
    bool ReadBytes(void* buffer, int count);
    bool WriteBytes(const void* data, int count);
    // The stored text with its zero; false when it does not fit bufferSize.
    bool ReadString(char* buffer, int bufferSize);
    bool WriteString(const char* text);

    cAbstractFile* GetFile() const { return m_file; }

private:
    struct OpenChunk {
        uint32_t tag;
        int32_t position; // writing: the size word; reading: the chunk's end (0 = not sized)
        OpenChunk* next;
    };

    bool Push(const char* tag, int32_t position);
    void Pop();
    void FreeStack();
    long ReadLimit();
    bool Fail(const char* what);

    cAbstractFile* m_file;
    OpenChunk* m_top;
    bool m_reading;
};
