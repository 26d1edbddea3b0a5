// The "ZDAT" compressed file.
//
// Layout: "ZDAT", u32 version (1), u32 header word (0), then one zlib stream
// at the default level. A cFileZLib is a writer or a reader for its whole
// open (mode bit 1 reads). The writer hands deflate's output to the disk in
// whole 512-byte blocks; only the last block, written at close, may be
// shorter. The reader inflates sequentially; a damaged or truncated stream
// ends the read short with a log line. There is no seeking, position or size.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"

#include <cstdint>

enum { FILE_ZLIB_IO_BLOCK = 512, FILE_ZLIB_READ_BLOCK = 65536, FILE_ZLIB_OUT_BLOCK = 65536 };

class cFileZLib : public cFileSys {
public:
    cFileZLib();
    ~cFileZLib() override;

    // 1 when the file opened (and, for a reader, its 12-byte header was read).
    int Open(const char* name, int mode) override;
    int Exist(const char*) override { return 0; }
    // For a writer: finishes the stream; 0 when any part could not be written.
    int Close() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int) override { return 0; }
    int Tell() override { return 0; }
    int GetSize() override { return 0; }

    uint32_t GetHeaderWord() const { return m_headerWord; }
    uint32_t GetVersion() const { return m_version; }
    // True once the reader met the end of the zlib stream.
    bool AtStreamEnd() const { return m_streamEnd; }
    // True once a read or write failed (damaged, truncated, disk full).
    bool Failed() const { return m_failed; }

private:
    void EndStream();
    bool FlushBlock(int bytes);
    bool ProbeStreamEnd();
    // Inflates up to count bytes into out; -1 when the stream's check fails.
    int InflateInto(unsigned char* out, int count);

    uint32_t m_headerWord;
    uint32_t m_version;
    void* m_zstream; // z_stream, owned
    enum { ZNONE, ZREAD, ZWRITE } m_kind;
    bool m_streamEnd;
    bool m_failed;
    unsigned char* m_block; // FILE_ZLIB_IO_BLOCK when writing, FILE_ZLIB_READ_BLOCK when reading
    unsigned char* m_out;   // reader: inflated bytes not yet handed out
    int m_outPos;
    int m_outLeft;
};

// Copies a file into a "ZDAT" file; false when either cannot be used.
bool CompressFile(const char* source, const char* destination);
// CRC-32 of the whole file (0 for a file that cannot be read).
uint32_t FileCrc32(const char* path);
