// cChunkFile: chunk writing with back-patched sizes, and bounded reading.
#include "FileSys/FilePak/ChunkFile.h"

#include "Global/ByteOrder.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

cChunkFile::cChunkFile() : m_file(nullptr), m_top(nullptr), m_reading(false) {}

cChunkFile::~cChunkFile() {
    FreeStack();
    delete m_file;
}

// Logs and returns false, so that a caller can report and leave in one statement.
bool cChunkFile::Fail(const char* what) {
    DebugPrintf("ERROR : cChunkFile '%s': %s\n", m_file && m_file->GetName() ? m_file->GetName() : "", what);
    return false;
}

// The kind of file object is chosen only while none is held, and a failed open of the file keeps
// the object. Close drops it, so the next Open chooses again.
bool cChunkFile::Open(const char* path, int mode, int flags) {
    if (!path)
        return false;
    if (!m_file) {
        // With mode FILE_MODE_READ, flags 0 and 3 both read through cFilePack and only 1 goes to
        // disk. Any other mode uses cFile.
        bool disk = (flags & CHUNK_FILE_DISK) && !(flags & CHUNK_FILE_DATA);
        if (mode == FILE_MODE_READ && !disk)
            m_file = new cFilePack();
        else
            m_file = new cFile();
    }
    if ((flags & CHUNK_FILE_MUST_EXIST) && !m_file->Exist(path)) {
        delete m_file;
        m_file = nullptr;
        return false;
    }
    FreeStack();
    // A file opened for both reading and writing does not count as reading, so ReadBytes applies
    // no chunk bound to it.
    m_reading = (mode & FILE_MODE_READ) && !(mode & FILE_MODE_WRITE);
    if (!m_file->Open(path, mode)) {
        DebugPrintf("ERROR : cChunkFile : can not open '%s'\n", path);
        return false;
    }
    return true;
}

// True when nothing was open. The object is deleted even if closing it fails, and chunks begun but
// not ended keep the size 0 they were written with.
bool cChunkFile::Close() {
    FreeStack();
    if (!m_file)
        return true;
    bool closed = m_file->Close() != 0;
    delete m_file;
    m_file = nullptr;
    return closed;
}

bool cChunkFile::Push(const char* tag, int32_t position) {
    OpenChunk* node = static_cast<OpenChunk*>(MEM_ALLOC(sizeof(OpenChunk), MEMORY_TYPE_Unknown));
    if (!node)
        return false;
    node->tag = ChunkTagWord(tag);
    node->position = position;
    node->next = m_top;
    m_top = node;
    return true;
}

void cChunkFile::Pop() {
    if (!m_top)
        return;
    OpenChunk* next = m_top->next;
    MemFree(m_top);
    m_top = next;
}

void cChunkFile::FreeStack() {
    while (m_top)
        Pop();
}

// With the file at 100, the tag takes 100 to 103, a placeholder size goes to 104 and the body
// starts at 108. The stack keeps 104 for EndChunk to return to.
bool cChunkFile::BeginChunk(const char* tag) {
    if (!m_file)
        return false;
    unsigned char head[4];
    uint32_t word = ChunkTagWord(tag);
    std::memcpy(head, &word, 4);
    if (!WriteBytes(head, 4))
        return false;
    int position = m_file->Tell();
    if (position < 0)
        return Fail("position not known");
    return WriteInt32(0) && Push(tag, position);
}

// Ends the innermost open chunk, so nested chunks must be ended from the inside out. After a
// failure the chunk stays on the stack.
bool cChunkFile::EndChunk() {
    if (!m_file || !m_top)
        return false;
    int end = m_file->Tell();
    if (end < 0 || m_file->Seek(m_top->position) != m_top->position)
        return Fail("can not seek to a chunk's size");
    // The size word does not count itself: a size word at 104 and an end at 120 give 12.
    if (!WriteInt32(end - m_top->position - 4))
        return false;
    // After the size is written the file stands at the start of the body, and the next write would
    // overwrite it.
    if (m_file->Seek(end) != end) {
        // cFileSys seeks report the position; a seek to the very end of a
        // file being written is fine even where a memory file refuses it.
        if (m_file->Tell() != end)
            return Fail("can not seek back to a chunk's end");
    }
    Pop();
    return true;
}

// A position of 0 marks a chunk without a size, so the search goes on to the chunk around it and
// at last to the file's end. A real end can not be 0, since it lies behind an 8-byte header.
// Callers must have a file.
long cChunkFile::ReadLimit() {
    long pos = m_file->Tell();
    for (OpenChunk* n = m_top; n; n = n->next)
        if (n->position > 0)
            return n->position >= pos ? n->position - pos : 0;
    long size = m_file->GetSize();
    return size >= pos ? size - pos : 0;
}

// The tag read is not compared with the one passed; the latter is merely kept on the stack.
bool cChunkFile::ReadChunkHeader(const char* tag) {
    if (!m_file)
        return false;
    unsigned char head[8];
    if (!ReadBytes(head, 8))
        return false;
    uint32_t size = LoadLE32(head + 4);
    int32_t end = 0;
    if (size != 0) {
        // The header has been read by now, so the limit covers the body alone. The unsigned
        // comparison makes a size with its top bit set huge rather than negative.
        if (size > uint32_t(ReadLimit()))
            return Fail("chunk larger than what holds it");
        end = int32_t(m_file->Tell() + long(size));
    }
    return Push(tag, end);
}

// Only lifts the bound. The file position stays, so a body not read to its end must be skipped by
// the caller.
bool cChunkFile::EndReadChunk() {
    if (!m_top)
        return false;
    Pop();
    return true;
}

// A stored -1 and a failed read look the same here; ReadBytes tells them apart.
int32_t cChunkFile::ReadInt32() {
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return -1;
    return int32_t(LoadLE32(b));
}

bool cChunkFile::WriteInt32(int32_t value) {
    unsigned char b[4];
    StoreLE32(b, uint32_t(value));
    return WriteBytes(b, 4);
}

bool cChunkFile::ReadBytes(void* buffer, int count) {
    if (count == 0)
        return true;
    if (!m_file || !buffer || count < 0)
        return false;
    // Tested before the read, so a refused read leaves the file position where it was.
    if (m_reading && count > ReadLimit())
        return Fail("read runs past the end of its chunk or file");
    if (m_file->Read(buffer, count) != count)
        return Fail("read cut short");
    return true;
}

bool cChunkFile::WriteBytes(const void* data, int count) {
    if (count == 0)
        return true;
    if (!m_file || !data || count < 0)
        return false;
    if (m_file->Write(data, count) != count)
        return Fail("write failed");
    return true;
}

bool cChunkFile::ReadString(char* buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    int32_t length = ReadInt32();
    if (length == 0)
        return true;
    // "abc" is stored with length 4 and just fits a buffer of 4. The test for negative values also
    // catches the -1 of a failed ReadInt32.
    if (length < 0 || length > bufferSize)
        return Fail("text longer than its buffer");
    if (!ReadBytes(buffer, length)) {
        buffer[0] = 0;
        return false;
    }
    // Ends the text inside the buffer even if the stored last byte is not zero.
    buffer[length - 1] = 0;
    return true;
}

// Null is stored as length 0 and an empty text as length 1 with its zero, but ReadString returns
// an empty text for both.
bool cChunkFile::WriteString(const char* text) {
    if (!text)
        return WriteInt32(0);
    int32_t length = int32_t(std::strlen(text) + 1);
    return WriteInt32(length) && WriteBytes(text, length);
}
