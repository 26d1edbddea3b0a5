// The abstract file and its disk kinds.
//
// Every reader and writer works on cAbstractFile: open, exist, close, two
// reserved slots, read, write, seek, tell, size. cFileSys is a stdio file on
// disk; cFile the same with a retry question when a new file cannot be made;
// cFileRetry a stdio file whose open, read and seek try again a bounded
// number of times. Typed reads and writes are little-endian, field by field.
// Open results are 1 only when the file is open; reads and writes on a
// closed file return 0.
#pragma once

#include <cstdint>
#include <cstdio>

enum FileOpenMode {
    FILE_MODE_READ = 1,
    FILE_MODE_WRITE = 2,
    FILE_MODE_READWRITE = 3,
    FILE_MODE_NEW = 4, // bit: start empty (and, for cFile, ask to retry)
    // bit, with WRITE: the file is made here and must not exist, not even as
    // a link (a temporary name nobody may plant a link at)
    FILE_MODE_EXCLUSIVE = 8,
};

enum { FILE_PATH_SIZE = 260 };

class cAbstractFile {
public:
    cAbstractFile();
    virtual ~cAbstractFile();
    cAbstractFile(const cAbstractFile&) = delete;
    cAbstractFile& operator=(const cAbstractFile&) = delete;

    virtual int Open(const char* name, int mode);
    virtual int Exist(const char* name) = 0;
    virtual int Close();
    virtual int Reserved1() { return 0; }
    virtual int Reserved2() { return 0; }
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual int Seek(int position) = 0;
    virtual int Tell() = 0;
    virtual int GetSize() = 0;

    // Each returns the sum of the byte counts its reads or writes returned.
    int ReadInt32(int32_t* out);
    int WriteInt32(int32_t value);
    int ReadFloat(float* out);
    int WriteFloat(float value);
    // u32 length and bytes. A length that does not fit bufferSize (with the
    // terminator) or runs past the data fails: -1, empty buffer, a log line.
    int ReadString(char* buffer, int bufferSize);
    int WriteString(const char* text);
    // One length byte and bytes; fails like ReadString.
    int ReadShortString(char* buffer, int bufferSize);
    // Writes strlen(text) modulo 256 as the length and that many bytes.
    int WriteShortString(const char* text);

    const char* GetName() const { return m_name; }
    int GetMode() const { return m_mode; }

protected:
    void RecordName(const char* name);
    void FreeName();

    char* m_name;
    int m_mode;
};

class cFileSys : public cAbstractFile {
public:
    cFileSys();
    // Wraps an already open stream; it is closed with the file.
    cFileSys(FILE* stream, int mode);
    ~cFileSys() override;

    int Open(const char* name, int mode) override;
    int Exist(const char* name) override;
    int Close() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int position) override;
    int Tell() override;
    int GetSize() override;
    // Reads past stdio's buffer, straight from the file descriptor.
    virtual int ReadRaw(void* buffer, int count);
    virtual void SetUnbuffered(int ignored);

    bool IsOpen() const { return m_stream != nullptr; }
    FILE* GetStream() const { return m_stream; }

    // stdio mode text of a mode, or null for modes without one (0, 4, 5).
    static const char* ModeText(int mode);

protected:
    // Opens the stream alone, leaving the recorded name as it is.
    bool OpenStream(const char* name, int mode);
    bool CloseStream();

    FILE* m_stream;
};

class cFile : public cFileSys {
public:
    cFile() = default;
    int Open(const char* name, int mode) override;
    int Close() override;
    // When a new file cannot be made, asks "Retry?" until it opens, the user
    // answers No or the attempts run out. 1 when the file is open.
    int OpenWithRetry(const char* name, int mode);
};

enum { FILE_RETRY_MAX_ATTEMPTS = 8 };

class cFileRetry : public cFileSys {
public:
    cFileRetry();
    int Open(const char* name, int mode) override;
    int Read(void* buffer, int count) override;
    int Seek(int position) override;

    int GetPosition() const { return m_position; }
    int GetKnownSize() const { return m_size; }

protected:
    // Re-opens the recorded name after a failure; false when the user says
    // No or the attempts run out (logged).
    bool Reopen();

    int32_t m_position;
    int32_t m_size;
};
