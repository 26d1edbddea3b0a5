// The abstract file, its typed reads and writes, and the stdio kinds.
//
// cFileSys opens names through the disk-path resolution, so data named on a
// case-insensitive system opens unchanged. The retrying kind keeps its own
// position so that a re-opened stream resumes where it stopped; every retry
// loop ends after FILE_RETRY_MAX_ATTEMPTS or when the user answers No, and a
// read that reaches the end of the file returns short instead of retrying.
#include "FileSys/AbstractFile/AbstractFile.h"

#include "Global/ByteOrder.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FileSysHooks.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/MessageBox.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Process-wide: cleared at the start of each retrying operation, set after
// each failed attempt, so the first re-open is silent and later ones ask.
bool g_retryAsk = false;

// All binary formats are little-endian; this host is too.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "typed file I/O assumes a little-endian host");

// An exclusive mode ("x") first takes away whatever a file or link left at
// the name (a link goes, never what it points at), then makes the file anew;
// one planted again in between fails the open.
FILE* OpenDiskOnce(const char* name, const char* modeText) {
    if (std::strchr(modeText, 'x'))
        ::unlink(name);
    return std::fopen(name, modeText);
}

FILE* OpenDisk(const char* name, const char* modeText) {
    FILE* f = OpenDiskOnce(name, modeText);
    if (f)
        return f;
    const int e = errno;
    char disk[FILE_PATH_SIZE * 4];
    if (ResolveDiskPath(name, disk, sizeof(disk)) && std::strcmp(disk, name) != 0)
        f = OpenDiskOnce(disk, modeText);
    else
        errno = e;
    return f;
}

int ReadLengthPrefixed(cAbstractFile* file, char* buffer, int bufferSize, uint32_t length, int lengthBytes,
                       const char* what) {
    if (!buffer || bufferSize <= 0)
        return -1;
    buffer[0] = 0;
    if (length >= static_cast<uint32_t>(bufferSize)) {
        DebugPrintf("ERROR : %s: length %u does not fit in %d bytes ('%s')\n", what, length, bufferSize,
                    file->GetName() ? file->GetName() : "");
        return -1;
    }
    int got = length ? file->Read(buffer, static_cast<int>(length)) : 0;
    if (got != static_cast<int>(length)) {
        buffer[0] = 0;
        DebugPrintf("ERROR : %s: %u bytes expected, %d left ('%s')\n", what, length, got < 0 ? 0 : got,
                    file->GetName() ? file->GetName() : "");
        return -1;
    }
    buffer[length] = 0;
    return lengthBytes + got;
}

} // namespace

// ---------------------------------------------------------------- cAbstractFile

cAbstractFile::cAbstractFile() : m_name(nullptr), m_mode(0) {}

cAbstractFile::~cAbstractFile() {
    FreeName();
}

void cAbstractFile::RecordName(const char* name) {
    FreeName();
    if (!name)
        return;
    size_t len = std::strlen(name);
    m_name = static_cast<char*>(MEM_ALLOC(len + 1, MEMORY_TYPE_Unknown));
    if (m_name)
        std::memcpy(m_name, name, len + 1);
}

void cAbstractFile::FreeName() {
    if (m_name) {
        MemFree(m_name);
        m_name = nullptr;
    }
}

int cAbstractFile::Open(const char* name, int mode) {
    RecordName(name);
    m_mode = mode;
    return 1;
}

int cAbstractFile::Close() {
    bool had = m_name != nullptr;
    FreeName();
    return had ? 1 : 0;
}

int cAbstractFile::ReadInt32(int32_t* out) {
    unsigned char b[4];
    int got = Read(b, 4);
    if (got == 4 && out)
        *out = static_cast<int32_t>(LoadLE32(b));
    return got;
}

int cAbstractFile::WriteInt32(int32_t value) {
    unsigned char b[4];
    StoreLE32(b, static_cast<uint32_t>(value));
    return Write(b, 4);
}

int cAbstractFile::ReadFloat(float* out) {
    int32_t bits = 0;
    int got = ReadInt32(&bits);
    if (got == 4 && out)
        std::memcpy(out, &bits, 4);
    return got;
}

int cAbstractFile::WriteFloat(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return WriteInt32(bits);
}

int cAbstractFile::ReadString(char* buffer, int bufferSize) {
    int32_t length = 0;
    if (ReadInt32(&length) != 4) {
        if (buffer && bufferSize > 0)
            buffer[0] = 0;
        return -1;
    }
    return ReadLengthPrefixed(this, buffer, bufferSize, static_cast<uint32_t>(length), 4, "ReadString");
}

int cAbstractFile::WriteString(const char* text) {
    if (!text)
        text = "";
    size_t len = std::strlen(text);
    int written = WriteInt32(static_cast<int32_t>(len));
    if (len)
        written += Write(text, static_cast<int>(len));
    return written;
}

int cAbstractFile::ReadShortString(char* buffer, int bufferSize) {
    unsigned char length = 0;
    if (Read(&length, 1) != 1) {
        if (buffer && bufferSize > 0)
            buffer[0] = 0;
        return -1;
    }
    return ReadLengthPrefixed(this, buffer, bufferSize, length, 1, "ReadShortString");
}

int cAbstractFile::WriteShortString(const char* text) {
    if (!text)
        text = "";
    unsigned char length = static_cast<unsigned char>(std::strlen(text) % 256);
    int written = Write(&length, 1);
    if (length)
        written += Write(text, length);
    return written;
}

// ---------------------------------------------------------------- cFileSys

cFileSys::cFileSys() : m_stream(nullptr) {}

cFileSys::cFileSys(FILE* stream, int mode) : m_stream(stream) {
    m_mode = mode;
}

cFileSys::~cFileSys() {
    cFileSys::Close();
}

const char* cFileSys::ModeText(int mode) {
    switch (mode) {
    case FILE_MODE_WRITE | FILE_MODE_EXCLUSIVE:
    case FILE_MODE_WRITE | FILE_MODE_NEW | FILE_MODE_EXCLUSIVE:
        return "wbx";
    case 1:
        return "rb";
    case 2:
        return "wb";
    case 3:
        return "r+b";
    case 6:
        return "wb";
    case 7:
        return "w+b";
    default:
        return nullptr;
    }
}

bool cFileSys::OpenStream(const char* name, int mode) {
    CloseStream();
    const char* text = ModeText(mode);
    if (!name || !text)
        return false;
    m_stream = OpenDisk(name, text);
    return m_stream != nullptr;
}

bool cFileSys::CloseStream() {
    if (!m_stream)
        return false;
    int rc = std::fclose(m_stream);
    m_stream = nullptr;
    return rc == 0;
}

int cFileSys::Open(const char* name, int mode) {
    cAbstractFile::Open(name, mode);
    if (!ModeText(mode)) {
        DebugPrintf("ERROR : cFileSys::Open: mode %d has no stdio form ('%s')\n", mode, name ? name : "");
        CloseStream();
        return 0;
    }
    return OpenStream(name, mode) ? 1 : 0;
}

int cFileSys::Exist(const char* name) {
    if (!name)
        return 0;
    if (access(name, F_OK) == 0)
        return 1;
    char disk[FILE_PATH_SIZE * 4];
    return ResolveMissingDiskPath(name, disk, sizeof(disk)) == 1 && access(disk, F_OK) == 0 ? 1 : 0;
}

int cFileSys::Close() {
    FreeName();
    return CloseStream() ? 1 : 0;
}

int cFileSys::Read(void* buffer, int count) {
    if (!m_stream || !buffer || count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_stream));
}

int cFileSys::Write(const void* buffer, int count) {
    if (!m_stream || !buffer || count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_stream));
}

int cFileSys::Seek(int position) {
    if (!m_stream || position < 0)
        return -1;
    return std::fseek(m_stream, position, SEEK_SET) == 0 ? position : -1;
}

int cFileSys::Tell() {
    if (!m_stream)
        return -1;
    return static_cast<int>(std::ftell(m_stream));
}

int cFileSys::GetSize() {
    if (!m_stream)
        return 0;
    // A stream that only reads asks the file itself: seeking to the end and
    // back would throw away what stdio has already read ahead.
    struct stat st;
    if (m_mode == FILE_MODE_READ && fstat(fileno(m_stream), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(st.st_size);
    long here = std::ftell(m_stream);
    if (here < 0 || std::fseek(m_stream, 0, SEEK_END) != 0)
        return 0;
    long size = std::ftell(m_stream);
    std::fseek(m_stream, here, SEEK_SET);
    return size < 0 ? 0 : static_cast<int>(size);
}

int cFileSys::ReadRaw(void* buffer, int count) {
    if (!m_stream || !buffer || count <= 0)
        return 0;
    // pread at stdio's position, then move stdio past what was read: the
    // stream's idea of its position stays true for later seeks and tells.
    long at = std::ftell(m_stream);
    if (at < 0)
        return 0;
    int fd = fileno(m_stream);
    size_t done = 0;
    while (done < static_cast<size_t>(count)) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count) - done,
                          static_cast<off_t>(at) + static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    std::fseek(m_stream, at + static_cast<long>(done), SEEK_SET);
    return static_cast<int>(done);
}

void cFileSys::SetUnbuffered(int) {
    if (m_stream)
        std::setvbuf(m_stream, nullptr, _IONBF, 0);
}

// ---------------------------------------------------------------- cFile

int cFile::Open(const char* name, int mode) {
    return OpenWithRetry(name, mode);
}

int cFile::Close() {
    cFileSys::Close();
    return 1;
}

int cFile::OpenWithRetry(const char* name, int mode) {
    if (cFileSys::Open(name, mode))
        return 1;
    // A name made exclusively that exists stays taken: asking again changes nothing.
    if (!(mode & FILE_MODE_NEW) || (mode & FILE_MODE_EXCLUSIVE) || !ModeText(mode))
        return 0;
    char question[256];
    std::snprintf(question, sizeof(question), "\nFile could not be opened: '%s'\n\nRetry?", name ? name : "");
    for (int attempt = 0; attempt < FILE_RETRY_MAX_ATTEMPTS; ++attempt) {
        if (MessageBox(question, "Message", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            return 0;
        FreeName();
        CloseStream();
        if (cFileSys::Open(name, mode))
            return 1;
    }
    DebugPrintf("ERROR : File could not be opened after %d attempts: '%s'\n", FILE_RETRY_MAX_ATTEMPTS,
                name ? name : "");
    return 0;
}

// ---------------------------------------------------------------- cFileRetry

cFileRetry::cFileRetry() : m_position(0), m_size(0) {}

bool cFileRetry::Reopen() {
    char name[FILE_PATH_SIZE];
    std::snprintf(name, sizeof(name), "%s", m_name ? m_name : "");
    for (int attempt = 0; attempt < FILE_RETRY_MAX_ATTEMPTS; ++attempt) {
        if (g_retryAsk && !GetFileSysHooks().askFileAccessRetry(name))
            break;
        CloseStream();
        if (OpenStream(name, m_mode)) {
            SetUnbuffered(0);
            return true;
        }
        g_retryAsk = true;
    }
    DebugPrintf("ERROR : File access error, giving up: '%s'\n", name);
    return false;
}

int cFileRetry::Open(const char* name, int mode) {
    g_retryAsk = false;
    if (!cFileSys::Open(name, mode)) {
        if (!ModeText(mode) || !Reopen())
            return 0;
    }
    m_size = GetSize();
    return Seek(m_position) == m_position ? 1 : 0;
}

int cFileRetry::Seek(int position) {
    g_retryAsk = false;
    for (int attempt = 0;; ++attempt) {
        if (cFileSys::Seek(position) == position)
            break;
        if (attempt >= FILE_RETRY_MAX_ATTEMPTS || position < 0 || !Reopen())
            return -1;
        g_retryAsk = true;
    }
    m_position = position;
    return position;
}

int cFileRetry::Read(void* buffer, int count) {
    if (!m_stream || !buffer || count <= 0)
        return 0;
    g_retryAsk = false;
    for (int attempt = 0;; ++attempt) {
        int got = ReadRaw(buffer, count);
        if (got == count) {
            m_position += count;
            return count;
        }
        // Running into the end of the file is not an access error: hand out
        // what is there; the caller sees the short count.
        struct stat st;
        if (got >= 0 && fstat(fileno(m_stream), &st) == 0 && m_position + got >= st.st_size) {
            m_position += got;
            return got;
        }
        if (attempt >= FILE_RETRY_MAX_ATTEMPTS || !Reopen())
            return 0;
        g_retryAsk = false;
        bool sought = false;
        for (int s = 0; s < FILE_RETRY_MAX_ATTEMPTS && !sought; ++s) {
            if (cFileSys::Seek(m_position) == m_position)
                sought = true;
            else if (!Reopen())
                break;
            else
                g_retryAsk = true;
        }
        if (!sought)
            return 0;
        g_retryAsk = true;
    }
}
