// The pack reader: inflating entries over the read-ahead file.
//
// cFileZLibPack positions on an entry (a 4-byte head, then one zlib stream),
// inflates it 16 KB of output at a time taking its input straight from the
// read-ahead front block, and hands the output out in the sizes asked for.
// cFile2 adds the position count the pack's file kind reports within an
// entry. A damaged, truncated or over-read entry ends the read short.
#pragma once

#include "FileSys/FilePak/FileAlign.h"

enum { FILE_ZLIB_PACK_OUTPUT = 16384 };

class cFileZLibPack : public cFileAlign {
public:
    cFileZLibPack();
    ~cFileZLibPack() override;

    int Open(const char* name, int mode) override;
    int Exist(const char*) override { return 0; }
    int Close() override;
    int Read(void* buffer, int count) override;
    int Write(const void*, int) override { return 0; }
    int Seek(int) override { return 0; }
    int Tell() override { return 0; }
    int GetSize() override { return 0; }

    // Positions on the entry at offset whose inflated size is size; false
    // when the reader cannot get there.
    bool OpenEntry(int offset, int size, const char* name);

    bool InEntry() const { return m_entryMode != 0; }
    bool EntryBroken() const { return m_broken; }
    int EntryRemaining() const { return m_entryRemaining + m_outputLeft; }

protected:
    // Fills the output block; false when nothing more can be inflated.
    bool InflateStep();
    // After an entry's last output: true when its stream ends with a good check.
    bool VerifyStreamEnd();
    void MarkBroken(const char* why);

    unsigned char m_entryMode;
    uint32_t m_entryHead;
    void* m_inflate; // z_stream, owned
    bool m_inflateReady;
    bool m_broken;
    unsigned char m_output[FILE_ZLIB_PACK_OUTPUT];
    int32_t m_outputLeft;
    int32_t m_entryRemaining;
    char m_entryName[FILE_PATH_SIZE];
};

class cFile2 : public cFileZLibPack {
public:
    cFile2() : m_positionCount(0), m_packFlags(0) {}
    int Open(const char* name, int mode) override;
    int Read(void* buffer, int count) override;

    int GetPositionCount() const { return m_positionCount; }
    void SetPositionCount(int count) { m_positionCount = count; }
    uint32_t GetPackFlags() const { return m_packFlags; }
    void SetPackFlags(uint32_t flags) { m_packFlags = flags; }

private:
    int32_t m_positionCount;
    uint32_t m_packFlags;
};
