// Chunked binary files over the stdio-like layer.
//
// A chunk is a tag of up to four characters (zero-padded), a u32 size and a
// body that may hold further chunks. The size stays 0 unless the chunk was
// begun as sized; then it counts the bytes after the size word up to the
// chunk's end. Integers and floats are 4 bytes; a string is a u32 length
// that counts its terminating zero (0 for a null text), then the bytes.
// The stream keeps an error flag instead of returning each failure: once
// set, every operation does nothing and reports -1 until the next Open. A
// short read or write sets it, and reads never pass the file's end, a sized
// chunk's end or the caller's buffer.
#pragma once

#include <cstdint>
#include <vector>

struct cStdFile;

class cChunkStream {
public:
    cChunkStream();
    ~cChunkStream();
    cChunkStream(const cChunkStream&) = delete;
    cChunkStream& operator=(const cChunkStream&) = delete;

    // Mode texts of StdFileOpen: "wb", "rb", "wz", "rz".
    int Open(const char* path, const char* modeText);
    int Close();
    int CloseFile();
    int GetStatus() const { return m_error ? -1 : 0; }
    int SetError();
    int GetErrorNumber() const { return m_errorNumber; }

    int BeginChunk(const char* tag, bool sized);
    int BeginUnsizedChunk(const char* tag) { return BeginChunk(tag, false); }
    // The tag is not compared with the one begun.
    int EndChunk(const char* tag);

    int WriteBytes(const void* data, int count);
    int WriteInt(int32_t value);
    int WriteFloat(float value);
    int WriteString(const char* text);

    // Reads the tag (not compared) and the size; *sizeOut = -1 when it
    // could not be read. A sized chunk larger than what holds it fails.
    int ReadChunkHeader(const char* tag, int32_t* sizeOut);
    int ReadChunkHeader(const char* tag) { return ReadChunkHeader(tag, nullptr); }
    int ReadBytes(void* buffer, int count);
    int Read4(void* buffer) { return ReadBytes(buffer, 4); }
    int32_t ReadInt();
    int ReadIntTo(int32_t* out);
    // True when the word read is not 0, and once the flag is set.
    bool ReadBool();
    // The stored text with its zero; a length that does not fit bufferSize
    // sets the flag. Length 0 gives an empty text.
    int ReadString(char* buffer, int bufferSize);
    int ReadStringOrNull(char* buffer, int bufferSize, bool* wasNull);

private:
    struct OpenChunk {
        uint32_t tag;
        int32_t start; // position of the size word; 0 for an unsized chunk
        OpenChunk* next;
    };

    void FreeStack();
    int Fail(const char* what);
    // Bytes a read may still take: the innermost sized chunk's end, else
    // the file's end; -1 when neither is known (a "ZDAT" stream).
    long ReadLimit();

    // Position and size of a stream being read, asked of the file once and
    // then counted along, so small reads cost no seek; -1 when not known
    // (after a write, a seek or before the first read).
    long ReadPosition();
    void ForgetPosition() { m_readPos = m_readSize = -1; }

    uint8_t m_error;
    int32_t m_errorNumber;
    cStdFile* m_handle;
    long m_readPos = -1;
    long m_readSize = -1;
    OpenChunk* m_top;
    std::vector<long> m_readEnds; // ends of the sized chunks being read
};

// The tag as a word: up to four characters, the first in the low byte.
uint32_t ChunkTagWord(const char* tag);
