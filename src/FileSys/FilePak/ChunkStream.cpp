// cChunkStream: chunk writing and reading with one sticky error flag.
//
// Sized chunks being read are remembered by their end position; once the
// reader has reached an end, that chunk is behind it and its bound goes.
#include "FileSys/FilePak/ChunkStream.h"

#include "Global/ByteOrder.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstring>

// "MST" gives 0x0054534D, and a null tag gives 0. The cast to uint8_t keeps a character above 127
// from spreading its sign into the higher bytes.
uint32_t ChunkTagWord(const char* tag) {
    uint32_t word = 0;
    for (int i = 0; tag && i < 4 && tag[i]; ++i)
        word |= uint32_t(uint8_t(tag[i])) << (8 * i);
    return word;
}

namespace {} // namespace

cChunkStream::cChunkStream() : m_error(0), m_errorNumber(0), m_handle(nullptr), m_top(nullptr) {}

cChunkStream::~cChunkStream() {
    CloseFile();
}

int cChunkStream::Open(const char* path, const char* modeText) {
    CloseFile();
    // Cleared after CloseFile, because closing the earlier file can itself set the flag.
    m_error = 0;
    m_errorNumber = 0;
    ForgetPosition();
    m_handle = StdFileOpen(path, modeText);
    if (!m_handle) {
        DebugPrintf("ERROR : cChunkStream::Open : can not open '%s' (%s)\n", path ? path : "",
                    modeText ? modeText : "");
        return SetError();
    }
    return 0;
}

int cChunkStream::Close() {
    return CloseFile();
}

// Drops the chunks begun for writing as well as the ends remembered for reading, so no bound
// carries over to the next file.
void cChunkStream::FreeStack() {
    while (m_top) {
        OpenChunk* next = m_top->next;
        MemFree(m_top);
        m_top = next;
    }
    m_readEnds.clear();
}

// Returns 0 in every case; a failed close shows in GetStatus, which keeps its value until the next
// Open. A second call finds no handle and does no harm.
int cChunkStream::CloseFile() {
    FreeStack();
    ForgetPosition();
    if (m_handle) {
        // The close comes first in the condition so that it runs even when the flag is already
        // set.
        if (StdFileClose(m_handle) != 0 && !m_error)
            SetError();
        m_handle = nullptr;
    }
    return 0;
}

// Keeps the errno of the first failure, as later ones are mostly its consequences. Returns -1 for
// callers to pass on.
int cChunkStream::SetError() {
    if (!m_error)
        m_errorNumber = errno;
    m_error = 1;
    return -1;
}

// Logs the first failure only; once the flag is set, further ones stay silent.
int cChunkStream::Fail(const char* what) {
    if (!m_error)
        DebugPrintf("ERROR : cChunkStream : %s\n", what);
    return SetError();
}

// Writes the tag and a size of 0, then pushes the chunk. A sized chunk remembers where its size
// word lies, which needs a file that can tell its position; EndChunk fills the word in later.
int cChunkStream::BeginChunk(const char* tag, bool sized) {
    if (m_error)
        return -1;
    unsigned char head[4];
    StoreLE32(head, ChunkTagWord(tag));
    if (WriteBytes(head, 4) != 0)
        return -1;
    // 0 can stand for unsized because a real size word follows its 4-byte tag and so never lies at
    // 0.
    int32_t start = 0;
    if (sized) {
        long pos = StdFileTell(m_handle);
        if (pos < 0)
            return Fail("position not known for a sized chunk");
        start = int32_t(pos);
    }
    if (WriteInt(0) != 0)
        return -1;
    OpenChunk* node = static_cast<OpenChunk*>(MEM_ALLOC(sizeof(OpenChunk), MEMORY_TYPE_Unknown));
    if (!node)
        return Fail("no memory for a chunk");
    node->tag = ChunkTagWord(tag);
    node->start = start;
    node->next = m_top;
    m_top = node;
    return 0;
}

// Closes the innermost chunk, whatever tag is passed. An unsized chunk is just taken off the
// stack, with no seek, and its size word stays 0.
int cChunkStream::EndChunk(const char* /*tag*/) {
    if (m_error)
        return -1;
    if (!m_top)
        return Fail("chunk ended that was never begun");
    if (m_top->start != 0) {
        ForgetPosition();
        long end = StdFileTell(m_handle);
        if (end < 0)
            return Fail("position not known at the end of a sized chunk");
        if (StdFileSeek(m_handle, m_top->start, SEEK_SET) != 0)
            return Fail("can not seek to a chunk's size");
        // The 4 bytes of the size word are not counted: a chunk at the file's start has its word
        // at 4, and with its end at 40 the size is 32.
        if (WriteInt(int32_t(end - m_top->start - 4)) != 0)
            return -1;
        // Without this, the next write would land on the start of the body just closed.
        if (StdFileSeek(m_handle, end, SEEK_SET) != 0)
            return Fail("can not seek back to a chunk's end");
    }
    OpenChunk* next = m_top->next;
    MemFree(m_top);
    m_top = next;
    return 0;
}

int cChunkStream::WriteBytes(const void* data, int count) {
    if (m_error)
        return -1;
    if (count <= 0)
        return 0;
    // A write moves the position and can change the size, so the values cached for reading no
    // longer hold.
    ForgetPosition();
    if (!data || StdFileWrite(data, 1, size_t(count), m_handle) != size_t(count))
        return Fail("write failed");
    return 0;
}

int cChunkStream::WriteInt(int32_t value) {
    unsigned char b[4];
    StoreLE32(b, uint32_t(value));
    return WriteBytes(b, 4);
}

int cChunkStream::WriteFloat(float value) {
    uint32_t bits;
    // Copies the bits unchanged, so the float goes out in the same byte order as an integer.
    std::memcpy(&bits, &value, 4);
    return WriteInt(int32_t(bits));
}

int cChunkStream::WriteString(const char* text) {
    if (!text)
        return WriteInt(0);
    size_t length = std::strlen(text) + 1;
    // The length word is a signed 32-bit value and WriteBytes takes an int, so a longer text could
    // not be stored.
    if (length > 0x7FFFFFFF)
        return Fail("text too long");
    if (WriteInt(int32_t(length)) != 0)
        return -1;
    return WriteBytes(text, int(length));
}

long cChunkStream::ReadPosition() {
    if (m_readPos < 0) {
        m_readPos = StdFileTell(m_handle);
        m_readSize = StdFileSize(m_handle);
    }
    return m_readPos;
}

// Sized chunks need no call to end them: their bound goes once the position reaches it. With ends
// 200 and 120 and the position at 120, the 120 is dropped and 80 bytes remain.
long cChunkStream::ReadLimit() {
    if (!m_handle || m_handle->current != &m_handle->pack)
        return -1;
    long pos = ReadPosition();
    while (!m_readEnds.empty() && m_readEnds.back() <= pos)
        m_readEnds.pop_back();
    // The last entry is the nearest end, since ReadChunkHeader refuses a chunk that reaches past
    // the one around it.
    long end = m_readEnds.empty() ? m_readSize : m_readEnds.back();
    return end >= pos ? end - pos : 0;
}

int cChunkStream::ReadBytes(void* buffer, int count) {
    if (m_error)
        return -1;
    if (count <= 0)
        return 0;
    if (!buffer)
        return Fail("read into no buffer");
    long limit = ReadLimit();
    // A limit of -1 means no bound is known; then only a short read below shows the end.
    if (limit >= 0 && count > limit)
        return Fail("read runs past the end of its chunk or file");
    if (StdFileRead(buffer, 1, size_t(count), m_handle) != size_t(count)) {
        // A short read leaves the position uncertain, so it is no longer counted along.
        ForgetPosition();
        return Fail("read cut short");
    }
    if (m_readPos >= 0)
        m_readPos += count;
    return 0;
}

// A size that was read is handed out even if the bound test then fails, so callers must go by the
// return value and not by *sizeOut alone.
int cChunkStream::ReadChunkHeader(const char* /*tag*/, int32_t* sizeOut) {
    if (m_error) {
        if (sizeOut)
            *sizeOut = -1;
        return -1;
    }
    unsigned char head[8];
    if (ReadBytes(head, 8) != 0) {
        if (sizeOut)
            *sizeOut = -1;
        return -1;
    }
    int32_t size = int32_t(LoadLE32(head + 4));
    if (sizeOut)
        *sizeOut = size;
    if (size != 0) {
        long limit = ReadLimit();
        // Read as signed, a size with its top bit set is negative and is refused even when no
        // limit is known.
        if (size < 0 || (limit >= 0 && size > limit))
            return Fail("sized chunk larger than what holds it");
        // The header is already counted, so the position is the start of the body and the sum is
        // the chunk's end.
        if (limit >= 0)
            m_readEnds.push_back(ReadPosition() + size);
    }
    return 0;
}

int32_t cChunkStream::ReadInt() {
    unsigned char b[4];
    if (ReadBytes(b, 4) != 0)
        return -1;
    return int32_t(LoadLE32(b));
}

// Returns 0 even after a failed read. The caller sees the failure in GetStatus, or as -1 in *out,
// which may also be a stored value.
int cChunkStream::ReadIntTo(int32_t* out) {
    int32_t v = ReadInt();
    if (out)
        *out = m_error ? -1 : v;
    return 0;
}

bool cChunkStream::ReadBool() {
    int32_t v = ReadInt();
    return m_error || v != 0;
}

// Tells a null text (length 0) from an empty one (length 1, just the zero). On failure wasNull is
// false and a given buffer holds an empty text.
int cChunkStream::ReadStringOrNull(char* buffer, int bufferSize, bool* wasNull) {
    if (wasNull)
        *wasNull = false;
    if (buffer && bufferSize > 0)
        buffer[0] = 0;
    int32_t length = ReadInt();
    // A length of -1 alone would not tell a failed read from a stored -1, so the flag is asked.
    if (m_error)
        return -1;
    if (length == 0) {
        if (wasNull)
            *wasNull = true;
        return 0;
    }
    // A null buffer is accepted only for a null text, which returned above.
    if (!buffer || length < 0 || length > bufferSize)
        return Fail("text longer than its buffer");
    if (ReadBytes(buffer, length) != 0) {
        buffer[0] = 0;
        return -1;
    }
    // The stored zero is trusted only as far as the buffer goes.
    buffer[length - 1] = 0;
    return 0;
}

int cChunkStream::ReadString(char* buffer, int bufferSize) {
    return ReadStringOrNull(buffer, bufferSize, nullptr);
}
