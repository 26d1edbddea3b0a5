// Memory file: reads and writes move a cursor over a caller's buffer. Writes
// stop at the capacity rather than running past the buffer.
#include "FileSys/AbstractFile/FileMem.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

// A null cursor means closed: Read, Write and Seek refuse until Open points it at the buffer.
cFileMem::cFileMem(void* buffer, int capacity, int owns)
    : m_buffer(static_cast<unsigned char*>(buffer)), m_cursor(nullptr), m_size(0),
      m_capacity(capacity < 0 ? 0 : capacity), m_owns(owns) {}

cFileMem::~cFileMem() {
    FreeBuffer();
}

void cFileMem::FreeBuffer() {
    if (m_owns && m_buffer)
        MemFree(m_buffer);
    m_buffer = nullptr;
}

void cFileMem::Init(void* buffer, int capacity, int owns, int size) {
    // Passing the current buffer again keeps it alive, so its capacity, size or ownership can be
    // changed without freeing it.
    if (buffer != m_buffer)
        FreeBuffer();
    m_buffer = static_cast<unsigned char*>(buffer);
    m_capacity = capacity < 0 ? 0 : capacity;
    m_owns = owns;
    m_size = size < 0 ? 0 : (size > m_capacity ? m_capacity : size);
    m_cursor = nullptr;
}

int cFileMem::Open(const char*, int mode) {
    m_cursor = m_buffer;
    // Without the NEW bit the whole capacity counts as content: over 64 bytes, mode 3 gives size
    // 64 and mode 6 gives 0.
    m_size = (mode & FILE_MODE_NEW) ? 0 : m_capacity;
    m_mode = mode;
    return 1;
}

int cFileMem::Exist(const char*) {
    return 1;
}

// Buffer and size stay, so the same memory can be opened again.
int cFileMem::Close() {
    m_cursor = nullptr;
    return 1;
}

int cFileMem::Read(void* buffer, int count) {
    if (!m_cursor || !buffer || count <= 0)
        return 0;
    // Reads end at the size, not the capacity: at 8 of 10, asking for 4 returns 2.
    int left = m_size - static_cast<int>(m_cursor - m_buffer);
    int n = count < left ? count : left;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_cursor, static_cast<size_t>(n));
    m_cursor += n;
    return n;
}

int cFileMem::Write(const void* buffer, int count) {
    if (!m_cursor || !buffer || count <= 0)
        return 0;
    int at = static_cast<int>(m_cursor - m_buffer);
    // All or nothing, unlike Read: at 12 of 16, 5 bytes write none. Subtracting keeps a huge count
    // from overflowing the sum.
    if (count > m_capacity - at) {
        DebugPrintf("ERROR : cFileMem::Write: %d bytes at %d pass the capacity %d\n", count, at, m_capacity);
        return 0;
    }
    std::memcpy(m_cursor, buffer, static_cast<size_t>(count));
    m_cursor += count;
    if (at + count > m_size)
        m_size = at + count;
    return count;
}

int cFileMem::Seek(int position) {
    // The end itself is refused, so an empty file rejects even 0.
    if (!m_cursor || position < 0 || position >= m_size)
        return -1;
    m_cursor = m_buffer + position;
    return position;
}

int cFileMem::Tell() {
    return m_cursor ? static_cast<int>(m_cursor - m_buffer) : 0;
}

int cFileMem::GetSize() {
    return m_size;
}
