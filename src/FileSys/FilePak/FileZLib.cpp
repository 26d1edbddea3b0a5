// "ZDAT" streams, CompressFile and FileCrc32.
//
// The reader pulls the file in 64 KB pieces rather than 512 bytes, and
// serves small reads from a 64 KB block inflated ahead: the bytes handed out
// are the same and each inflate call gets long runs of input and output.
#include "FileSys/FilePak/FileZLib.h"

#include "Global/ByteOrder.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <zlib.h>

namespace {
z_stream* Z(void* p) {
    return static_cast<z_stream*>(p);
}

const char* NameOf(const char* name) {
    return name ? name : "";
}
} // namespace

cFileZLib::cFileZLib()
    : m_headerWord(0), m_version(0), m_kind(ZNONE), m_streamEnd(false), m_failed(false), m_block(nullptr),
      m_out(nullptr), m_outPos(0), m_outLeft(0) {
    // The allocation may fail here. Open checks the pointer, and the other methods use it only
    // once m_kind says a stream is running.
    m_zstream = MEM_ALLOC_ZERO(sizeof(z_stream), MEMORY_TYPE_Unknown);
}

cFileZLib::~cFileZLib() {
    // Has to come before the MemFree: closing a writer still runs deflate on m_zstream and writes
    // the last block.
    cFileZLib::Close();
    MemFree(m_zstream);
}

// m_kind picks the matching zlib end call and is then cleared, so a second call finds nothing left
// to release.
void cFileZLib::EndStream() {
    if (m_kind == ZREAD)
        inflateEnd(Z(m_zstream));
    else if (m_kind == ZWRITE)
        deflateEnd(Z(m_zstream));
    m_kind = ZNONE;
    m_outPos = m_outLeft = 0;
    if (m_out) {
        MemFree(m_out);
        m_out = nullptr;
    }
    if (m_block) {
        MemFree(m_block);
        m_block = nullptr;
    }
}

int cFileZLib::Open(const char* name, int mode) {
    if (m_kind != ZNONE || m_stream)
        Close();
    m_headerWord = 0;
    m_version = 0;
    m_streamEnd = false;
    m_failed = false;
    if (!m_zstream || !cFileSys::Open(name, mode))
        return 0;
    z_stream* zs = Z(m_zstream);
    std::memset(zs, 0, sizeof(*zs));

    if (mode & FILE_MODE_READ) {
        m_block = static_cast<unsigned char*>(MEM_ALLOC(FILE_ZLIB_READ_BLOCK, MEMORY_TYPE_Unknown));
        m_out = static_cast<unsigned char*>(MEM_ALLOC(FILE_ZLIB_OUT_BLOCK, MEMORY_TYPE_Unknown));
        if (!m_block || !m_out || inflateInit(zs) != Z_OK) {
            MemFree(m_out);
            m_out = nullptr;
            cFileSys::Close();
            return 0;
        }
        // Set before the header is read, so that Close() on a short header ends inflate and frees
        // both blocks.
        m_kind = ZREAD;
        unsigned char head[12];
        if (cFileSys::Read(head, 12) != 12) {
            DebugPrintf("ERROR : ZDAT header cut short: '%s'\n", NameOf(name));
            Close();
            return 0;
        }
        m_version = LoadLE32(head + 4);
        m_headerWord = LoadLE32(head + 8);
        return 1;
    }

    m_block = static_cast<unsigned char*>(MEM_ALLOC(FILE_ZLIB_IO_BLOCK, MEMORY_TYPE_Unknown));
    if (!m_block || deflateInit(zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
        cFileSys::Close();
        return 0;
    }
    m_kind = ZWRITE;
    static const unsigned char head[12] = {'Z', 'D', 'A', 'T', 1, 0, 0, 0, 0, 0, 0, 0};
    // A failed header write still returns 1 from Open. The failure shows later: m_failed makes
    // Write return 0 and Close report 0.
    if (cFileSys::Write(head, 12) != 12) {
        DebugPrintf("ERROR : ZDAT header could not be written: '%s'\n", NameOf(name));
        m_failed = true;
    }
    // The memset left no output room, so the block is attached before the first deflate call.
    zs->next_out = m_block;
    zs->avail_out = FILE_ZLIB_IO_BLOCK;
    return 1;
}

// Writes the filled part of the block and makes the whole block available again, even after a
// failure. With bytes = 0 nothing is written. The result stays false once any write has failed.
bool cFileZLib::FlushBlock(int bytes) {
    if (bytes > 0 && cFileSys::Write(m_block, bytes) != bytes) {
        if (!m_failed)
            DebugPrintf("ERROR : ZDAT write failed: '%s'\n", NameOf(m_name));
        m_failed = true;
    }
    Z(m_zstream)->next_out = m_block;
    Z(m_zstream)->avail_out = FILE_ZLIB_IO_BLOCK;
    return !m_failed;
}

int cFileZLib::Write(const void* data, int count) {
    if (m_kind != ZWRITE || m_failed || !data || count <= 0)
        return 0;
    z_stream* zs = Z(m_zstream);
    zs->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs->avail_in = static_cast<uInt>(count);
    while (zs->avail_in > 0) {
        // A full block is flushed only when more input needs the room. One filled by the last
        // deflate call waits for the next Write or for Close, which keeps these writes at exactly
        // 512 bytes.
        if (zs->avail_out == 0 && !FlushBlock(FILE_ZLIB_IO_BLOCK))
            break;
        if (deflate(zs, Z_NO_FLUSH) == Z_STREAM_ERROR) {
            m_failed = true;
            break;
        }
    }
    int consumed = count - static_cast<int>(zs->avail_in);
    // The input belongs to the caller, so no pointer to it is kept. Close later runs deflate with
    // no input.
    zs->next_in = nullptr;
    zs->avail_in = 0;
    return m_failed ? 0 : consumed;
}

int cFileZLib::InflateInto(unsigned char* out, int count) {
    z_stream* zs = Z(m_zstream);
    zs->next_out = out;
    zs->avail_out = static_cast<uInt>(count);
    while (zs->avail_out > 0) {
        // Unused input stays in m_block between calls, so the file is read again only when inflate
        // has taken all of it.
        if (zs->avail_in == 0) {
            int got = cFileSys::Read(m_block, FILE_ZLIB_READ_BLOCK);
            // Bytes inflated before the cut are still returned. m_failed stops the next refill in
            // Read.
            if (got <= 0) {
                DebugPrintf("ERROR : ZDAT stream cut short: '%s'\n", NameOf(m_name));
                m_failed = true;
                break;
            }
            zs->next_in = m_block;
            zs->avail_in = static_cast<uInt>(got);
        }
        int rc = inflate(zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_streamEnd = true;
            break;
        }
        if (rc != Z_OK) {
            // Z_BUF_ERROR here means no progress with input and room: damaged.
            DebugPrintf("ERROR : ZDAT stream damaged (%d): '%s'\n", rc, NameOf(m_name));
            m_failed = true;
            break;
        }
    }
    int produced = count - static_cast<int>(zs->avail_out);
    // When the request was filled exactly, the stream's end may come next. Probing now checks the
    // checksum before these bytes are handed out, and on failure -1 withholds them.
    if (!m_streamEnd && !m_failed && !ProbeStreamEnd())
        return -1;
    return produced;
}

int cFileZLib::Read(void* buffer, int count) {
    if (m_kind != ZREAD || !buffer || count <= 0)
        return 0;
    unsigned char* dst = static_cast<unsigned char*>(buffer);
    int total = 0;
    while (count > 0) {
        // Bytes inflated ahead go first, to keep the order. From a long stream, a first read of
        // 100 bytes inflates 65536 and leaves 65436 here.
        if (m_outLeft > 0) {
            int n = m_outLeft < count ? m_outLeft : count;
            std::memcpy(dst + total, m_out + m_outPos, static_cast<size_t>(n));
            m_outPos += n;
            m_outLeft -= n;
            total += n;
            count -= n;
            continue;
        }
        // Tested after the leftovers, so bytes decoded before the end or a failure still reach the
        // caller.
        if (m_streamEnd || m_failed)
            break;
        // With 30000 bytes left over and a request for 100000, the copy above takes 30000 and the
        // other 70000 come through here. InflateInto either fills the request or meets the end or
        // a failure, so the loop is done.
        if (count >= FILE_ZLIB_OUT_BLOCK) {
            // Large reads inflate straight into the caller's buffer.
            int n = InflateInto(dst + total, count);
            // Returns 0 even if earlier bytes were already copied into the buffer.
            if (n < 0)
                return 0;
            total += n;
            break;
        }
        // Small reads are served from a block inflated ahead, so each one
        // does not cost an inflate call that stops every few bytes.
        int n = InflateInto(m_out, FILE_ZLIB_OUT_BLOCK);
        if (n < 0)
            return 0;
        m_outPos = 0;
        m_outLeft = n;
        if (n == 0)
            break;
    }
    return total;
}

bool cFileZLib::ProbeStreamEnd() {
    // A reader stops at the count it knows was written, short of the stream's
    // end and checksum. Inflating with no output room moves through them when
    // they are next, so damage that decodes cleanly is still caught.
    z_stream* zs = Z(m_zstream);
    // inflate rejects a null output pointer even with no room, so it is given a real byte that it
    // never writes.
    unsigned char none = 0;
    for (;;) {
        zs->next_out = &none;
        zs->avail_out = 0;
        int rc = inflate(zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_streamEnd = true;
            return true;
        }
        // Z_BUF_ERROR is expected here, since there is no output room. It only means inflate could
        // not go further.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            DebugPrintf("ERROR : ZDAT stream damaged (%d): '%s'\n", rc, NameOf(m_name));
            m_failed = true;
            return false;
        }
        // Input left over while the stream has not ended means inflate is waiting for output room,
        // so the next Read carries on from here.
        if (zs->avail_in > 0)
            return true; // more data follows
        int got = cFileSys::Read(m_block, FILE_ZLIB_READ_BLOCK);
        if (got <= 0) {
            // The file ends before the stream does: cut short.
            DebugPrintf("ERROR : ZDAT stream cut short: '%s'\n", NameOf(m_name));
            m_failed = true;
            return false;
        }
        zs->next_in = m_block;
        zs->avail_in = static_cast<uInt>(got);
    }
}

int cFileZLib::Close() {
    bool ok = !m_failed;
    if (m_kind == ZWRITE) {
        z_stream* zs = Z(m_zstream);
        for (int guard = 0; guard < 1 << 20; ++guard) {
            // If the last Write left the block full, this round skips deflate and only flushes its
            // 512 bytes. The next round then has room to finish the stream.
            int rc = zs->avail_out > 0 ? deflate(zs, Z_FINISH) : Z_OK;
            int produced = FILE_ZLIB_IO_BLOCK - static_cast<int>(zs->avail_out);
            // The flush comes before the Z_STREAM_END test, so the last, shorter block is written
            // too.
            if (!FlushBlock(produced) || rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            if (rc == Z_STREAM_END)
                break;
        }
    }
    EndStream();
    // Nothing is open, as on a second Close or after a failed Open. m_failed is cleared only by
    // Open, so an earlier failure is reported again.
    if (!m_stream && !m_name)
        return ok ? 1 : 0;
    // cFileSys::Close() stands first so that the file is closed even when ok is already false.
    return cFileSys::Close() && ok ? 1 : 0;
}

bool CompressFile(const char* source, const char* destination) {
    cFileSys in;
    if (!in.Open(source, FILE_MODE_READ)) {
        DebugPrintf("ERROR : CompressFile: cannot open '%s'\n", NameOf(source));
        return false;
    }
    uint32_t sourceSize = static_cast<uint32_t>(in.GetSize());
    cFileZLib out;
    if (!out.Open(destination, FILE_MODE_WRITE | FILE_MODE_NEW)) {
        DebugPrintf("ERROR : CompressFile: cannot create '%s'\n", NameOf(destination));
        return false;
    }
    unsigned char piece[256];
    bool ok = true;
    // The size is fixed at the start, and n never exceeds left, so the unsigned count cannot wrap.
    // A 600-byte file goes in pieces of 256, 256 and 88.
    for (uint32_t left = sourceSize; left > 0 && ok;) {
        int n = left < sizeof(piece) ? static_cast<int>(left) : static_cast<int>(sizeof(piece));
        int got = in.Read(piece, n);
        if (got != n || out.Write(piece, n) != n)
            ok = false;
        left -= static_cast<uint32_t>(n);
    }
    in.Close();
    // The stream's last block reaches the disk here, so this must come before the size check
    // below, and its result counts towards success.
    if (!out.Close())
        ok = false;

    cFileSys check;
    // The size is only for the log line. A destination that cannot be opened shows as 0 and does
    // not change the result.
    uint32_t destSize = check.Open(destination, FILE_MODE_READ) ? static_cast<uint32_t>(check.GetSize()) : 0;
    check.Close();
    double percent = sourceSize ? 100.0 * destSize / sourceSize : 0.0;
    DebugPrintf("CompressFile: %s (%d) -> %s (%d)  (%.1f%%)\n", source, static_cast<int>(sourceSize), destination,
                static_cast<int>(destSize), percent);
    if (!ok)
        DebugPrintf("ERROR : CompressFile: '%s' could not be copied whole\n", source);
    return ok;
}

uint32_t FileCrc32(const char* path) {
    // Each piece continues from the previous value, which gives the same CRC as one pass over the
    // whole file. The start value is 0, so an empty file also returns 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    cFileSys file;
    if (!file.Open(path, FILE_MODE_READ))
        return static_cast<uint32_t>(crc);
    unsigned char piece[256];
    for (;;) {
        int got = file.Read(piece, sizeof(piece));
        if (got <= 0)
            break;
        crc = crc32(crc, piece, static_cast<uInt>(got));
    }
    return static_cast<uint32_t>(crc);
}
