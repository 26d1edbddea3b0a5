// A file over a memory buffer, the way loaded data is parsed.
//
// Opened with the new bit it starts empty and grows with each write up to its
// capacity; opened otherwise it exposes the whole capacity. The buffer stays
// through open and close and is freed (MemFree) by the destructor when owned.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"

class cFileMem : public cAbstractFile {
public:
    cFileMem(void* buffer, int capacity, int owns);
    ~cFileMem() override;
    // Re-targets the file; open it again before use.
    void Init(void* buffer, int capacity, int owns, int size);

    int Open(const char* name, int mode) override;
    int Exist(const char* name) override;
    int Close() override;
    int Read(void* buffer, int count) override;
    // Refuses (0, log line) a write that would pass the capacity.
    int Write(const void* buffer, int count) override;
    int Seek(int position) override;
    int Tell() override;
    int GetSize() override;

    unsigned char* GetBuffer() const { return m_buffer; }
    int GetCapacity() const { return m_capacity; }

private:
    void FreeBuffer();

    unsigned char* m_buffer;
    unsigned char* m_cursor;
    int32_t m_size;
    int32_t m_capacity;
    int32_t m_owns;
};
