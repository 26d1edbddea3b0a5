// Entry inflation over the read-ahead blocks.
//
// Output for a step is written at the end of the 16 KB block so the next byte
// to hand out is always at 16 KB - output left. When inflation cannot finish
// a step (damaged data, the stream ends early, the file ends) the bytes it
// did produce are moved to the end of the block and the entry is marked
// broken: they are handed out, then reads come back short.
#include "FileSys/FilePak/FileZLibPack.h"

#include "Global/ByteOrder.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <zlib.h>

namespace {
z_stream* Stream(void* p) {
    return static_cast<z_stream*>(p);
}
} // namespace

cFileZLibPack::cFileZLibPack()
    : m_entryMode(0), m_entryHead(0), m_inflateReady(false), m_broken(false), m_outputLeft(0), m_entryRemaining(0) {
    m_inflate = MEM_ALLOC_ZERO(sizeof(z_stream), MEMORY_TYPE_Unknown);
    m_entryName[0] = 0;
}

cFileZLibPack::~cFileZLibPack() {
    if (m_inflateReady)
        inflateEnd(Stream(m_inflate));
    MemFree(m_inflate);
}

int cFileZLibPack::Open(const char* name, int mode) {
    if (m_inflateReady) {
        inflateEnd(Stream(m_inflate));
        m_inflateReady = false;
    }
    int opened = cFileAlign::Open(name, mode);
    m_entryMode = 0;
    m_outputLeft = m_entryRemaining = 0;
    m_broken = false;
    if (!m_inflate)
        return 0;
    z_stream* zs = Stream(m_inflate);
    std::memset(zs, 0, sizeof(*zs));
    if (inflateInit(zs) != Z_OK) {
        DebugPrintf("ERROR : PackFile: inflate could not start for '%s'\n", name ? name : "");
        return 0;
    }
    m_inflateReady = true;
    return opened;
}

int cFileZLibPack::Close() {
    if (m_inflateReady) {
        inflateEnd(Stream(m_inflate));
        m_inflateReady = false;
    }
    m_entryMode = 0;
    return cFileAlign::Close();
}

void cFileZLibPack::MarkBroken(const char* why) {
    if (!m_broken)
        DebugPrintf("ERROR : PackFile: %s: '%s'\n", why, m_entryName);
    m_broken = true;
    m_entryRemaining = 0;
}

bool cFileZLibPack::OpenEntry(int offset, int size, const char* name) {
    std::snprintf(m_entryName, sizeof(m_entryName), "%s", name ? name : "");
    int at = LogicalPosition();
    if (at != offset)
        DebugPrintf("PackFile seek: %s: %d\n", m_entryName, offset - at);
    m_entryMode = 1;
    m_broken = false;
    m_outputLeft = 0;
    m_entryRemaining = size < 0 ? 0 : size;
    if (!m_inflateReady || inflateReset(Stream(m_inflate)) != Z_OK) {
        MarkBroken("inflate not ready");
        return false;
    }
    if (cFileAlign::Seek(offset) != offset) {
        MarkBroken("entry offset past the end of the pack");
        return false;
    }
    unsigned char head[4];
    if (cFileAlign::Read(head, 4) != 4) {
        MarkBroken("entry head cut short");
        return false;
    }
    m_entryHead = LoadLE32(head);
    return true;
}

bool cFileZLibPack::VerifyStreamEnd() {
    // All of the entry's output is out; what is left of the stream is its end
    // and the checksum (zlib may already hold some of it). Inflating with no
    // output room reads just those; a stream with more output than the
    // entry's size is as damaged as one that fails its check.
    z_stream* zs = Stream(m_inflate);
    unsigned char none = 0;
    for (;;) {
        zs->next_in = m_front + FILE_ALIGN_BLOCK - m_frontLeft;
        zs->avail_in = static_cast<uInt>(m_frontLeft);
        zs->next_out = &none;
        zs->avail_out = 0;
        int rc = inflate(zs, Z_NO_FLUSH);
        m_frontLeft = static_cast<int32_t>(zs->avail_in);
        if (rc == Z_STREAM_END)
            return true;
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || zs->avail_in > 0)
            return false;
        if (!ReadNextBlock())
            return false;
    }
}

bool cFileZLibPack::InflateStep() {
    if (m_broken || m_entryRemaining <= 0)
        return false;
    int n = m_entryRemaining < FILE_ZLIB_PACK_OUTPUT ? m_entryRemaining : FILE_ZLIB_PACK_OUTPUT;
    m_entryRemaining -= n;
    z_stream* zs = Stream(m_inflate);
    unsigned char* start = m_output + FILE_ZLIB_PACK_OUTPUT - n;
    zs->next_out = start;
    zs->avail_out = static_cast<uInt>(n);
    const char* failure = nullptr;
    while (zs->avail_out > 0) {
        if (m_frontLeft == 0 && !ReadNextBlock()) {
            failure = "entry data cut short";
            break;
        }
        zs->next_in = m_front + FILE_ALIGN_BLOCK - m_frontLeft;
        zs->avail_in = static_cast<uInt>(m_frontLeft);
        uInt inBefore = zs->avail_in, outBefore = zs->avail_out;
        int rc = inflate(zs, Z_NO_FLUSH);
        m_frontLeft = static_cast<int32_t>(zs->avail_in);
        if (rc == Z_STREAM_END && zs->avail_out > 0) {
            failure = "entry stream ends before its size";
            break;
        }
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            failure = "damaged entry data";
            break;
        }
        if (zs->avail_in == inBefore && zs->avail_out == outBefore) {
            failure = "damaged entry data";
            break;
        }
    }
    int produced = n - static_cast<int>(zs->avail_out);
    if (!failure && m_entryRemaining == 0 && !VerifyStreamEnd()) {
        // The checksum covers the whole entry: hand out nothing more of it.
        MarkBroken("entry data fails its check");
        m_outputLeft = 0;
        return false;
    }
    if (failure) {
        std::memmove(m_output + FILE_ZLIB_PACK_OUTPUT - produced, start, static_cast<size_t>(produced));
        MarkBroken(failure);
    }
    m_outputLeft = produced;
    return produced > 0;
}

int cFileZLibPack::Read(void* buffer, int count) {
    if (!m_entryMode)
        return cFileAlign::Read(buffer, count);
    if (!buffer || count <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int total = 0;
    while (count > 0) {
        if (m_outputLeft == 0 && !InflateStep())
            break;
        int n = m_outputLeft < count ? m_outputLeft : count;
        std::memcpy(out + total, m_output + FILE_ZLIB_PACK_OUTPUT - m_outputLeft, static_cast<size_t>(n));
        m_outputLeft -= n;
        count -= n;
        total += n;
    }
    return total;
}

int cFile2::Open(const char* name, int mode) {
    m_positionCount = 0;
    return cFileZLibPack::Open(name, mode);
}

int cFile2::Read(void* buffer, int count) {
    int got = cFileZLibPack::Read(buffer, count);
    m_positionCount += got;
    return got;
}
