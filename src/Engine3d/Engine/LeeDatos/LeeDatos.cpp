// The input-record stack, logical lines, labels and quoted strings of the
// 3D text data files. One cursor for the whole module: main thread only.
#include "Engine3d/Engine/LeeDatos/LeeDatos.h"

#include "Engine3d/Util/EngineError.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace leedatos_detail {
char g_emptyLine[16] = {0}; // a sixteen-byte load from it stays inside
char* g_cursor = g_emptyLine;
} // namespace leedatos_detail

using leedatos_detail::g_cursor;
using leedatos_detail::g_emptyLine;

namespace {

enum { READ_AHEAD = 64 * 1024, SCAN_SLACK = 16 };

// Bytes come through one read-ahead block per file: the file layer's byte
// and line reads ask the system for position and size on every call.
struct sInputRecord {
    char fileName[LEEDATOS_NAME_SIZE];
    cStdFile* file;
    char line[LEEDATOS_LINE_SIZE + SCAN_SLACK]; // a scan may copy a few bytes past the line
    char* savedCursor;
    int savedErrno;
    sInputRecord* previous;
    long fileSize;
    long consumed; // bytes handed out
    int blockUsed, blockFill;
    unsigned char block[READ_AHEAD + SCAN_SLACK]; // a scan may read a few bytes past the fill
};

bool Refill(sInputRecord* r) {
    if (!r->file)
        return false;
    size_t got = StdFileRead(r->block, 1, READ_AHEAD, r->file);
    r->blockUsed = 0;
    r->blockFill = int(got);
    r->block[got] = 0; // ends the pending bytes
    return got > 0;
}

int NextByte(sInputRecord* r) {
    if (r->blockUsed >= r->blockFill && !Refill(r))
        return -1;
    ++r->consumed;
    return r->block[r->blockUsed++];
}

// Index of the first line feed, '#' or zero byte in the n bytes at p (n when
// there is none), eight bytes a step, copying the bytes it passes to out
// (which has room for n bytes).
int ScanToStop(const unsigned char* p, int n, char* out) {
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const uint64_t feeds = ones * uint64_t('\n'), hashes = ones * uint64_t('#');
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        std::memcpy(out + i, &v, 8);
        uint64_t f = v ^ feeds, h = v ^ hashes;
        uint64_t hit = (((v - ones) & ~v) | ((f - ones) & ~f) | ((h - ones) & ~h)) & highs;
        if (hit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // the lowest flag is exact (flags above it may not be)
            return i + __builtin_ctzll(hit) / 8;
#else
            break; // the exact byte is found below
#endif
        }
    }
    for (; i < n; ++i) {
        unsigned char c = p[i];
        if (c == '\n' || c == '#' || c == 0)
            return i;
        out[i] = char(c);
    }
    return n;
}

#if defined(__SSE2__)
// The usual line: its line feed in the block within the line's limit and no
// '#' or zero byte before it, found sixteen bytes a step and copied to out on
// the way. Its length without the feed, or -1 (nothing taken) for any other
// line, which ReadPhysicalLine reads.
inline int ScanPlainLine(sInputRecord* r, char* out) {
    const int limit = LEEDATOS_LINE_SIZE - 1;
    int avail = r->blockFill - r->blockUsed;
    if (avail > limit)
        avail = limit;
    const unsigned char* start = r->block + r->blockUsed;
    const __m128i feeds = _mm_set1_epi8('\n'), hashes = _mm_set1_epi8('#'), zeros = _mm_setzero_si128();
    for (int i = 0; i < avail; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        __m128i feed = _mm_cmpeq_epi8(v, feeds);
        __m128i hit = _mm_or_si128(_mm_or_si128(feed, _mm_cmpeq_epi8(v, hashes)), _mm_cmpeq_epi8(v, zeros));
        unsigned bits = unsigned(_mm_movemask_epi8(hit));
        if (!bits)
            continue;
        int at = i + __builtin_ctz(bits);
        // the first stop must be the feed
        if (at >= avail || !(bits & -bits & unsigned(_mm_movemask_epi8(feed))))
            return -1;
        r->blockUsed += at + 1;
        r->consumed += at + 1;
        out[at] = 0;
        return at;
    }
    return -1;
}
#endif

// One physical line of at most LEEDATOS_LINE_SIZE - 1 bytes (its line feed
// included) taken from the block; only the bytes before its first zero byte
// or '#' are copied to out and terminated, their count in *kept. The bytes
// the line took from the file, 0 when none was left.
int ReadPhysicalLine(sInputRecord* r, char* out, int* kept) {
    const int limit = LEEDATOS_LINE_SIZE - 1;
    int got = 0, keep = -1;
    while (got < limit) {
        if (r->blockUsed >= r->blockFill && !Refill(r))
            break;
        const unsigned char* start = r->block + r->blockUsed;
        int avail = r->blockFill - r->blockUsed;
        if (avail > limit - got)
            avail = limit - got;
        int take = avail;
        const void* feed = nullptr;
        if (keep < 0) {
            int i = ScanToStop(start, avail, out + got);
            if (i < avail) {
                keep = got + i;
                feed = start[i] == '\n' ? start + i : std::memchr(start + i, '\n', size_t(avail - i));
            }
        } else {
            feed = std::memchr(start, '\n', size_t(avail)); // the rest of a cut line
        }
        if (feed)
            take = int(static_cast<const unsigned char*>(feed) - start) + 1;
        got += take;
        r->blockUsed += take;
        r->consumed += take;
        if (feed)
            break;
    }
    *kept = keep < 0 ? got : keep;
    out[*kept] = 0;
    return got;
}

sInputRecord* g_current = nullptr;
bool g_endOfFile = false;

// Most bytes tested are not blank: one comparison passes them.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t');
}

char* SkipBlanks(char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

// Trailing bytes that end a line: controls, blanks and every byte of 128 and
// above, tested on the unsigned value so the result is the same whatever the
// signedness of char.
inline bool IsTrailingJunk(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 32 || u >= 128;
}

} // namespace

void LeeDatosOpen(const char* prefix, const char* name, bool binary) {
    auto* r = static_cast<sInputRecord*>(MEM_ALLOC_ZERO(sizeof(sInputRecord), MEMORY_TYPE_Unknown));
    if (!r)
        return;
    std::snprintf(r->fileName, sizeof(r->fileName), "%s%s", prefix ? prefix : "", name ? name : "");
    r->savedCursor = g_cursor;
    r->savedErrno = errno;
    r->previous = g_current;
    g_current = r;
    errno = 0;
    r->file = StdFileOpen(r->fileName, binary ? "rb" : "rt");
    r->fileSize = r->file ? StdFileSize(r->file) : 0;
    if (!r->file) {
        ReportEngineError(errno ? errno : ENOENT, 1, " (%s)", r->fileName);
    }
    r->line[0] = 0;
    g_cursor = r->line;
}

int LeeDatosClose() {
    sInputRecord* r = g_current;
    if (!r)
        return 0;
    if (r->file)
        StdFileClose(r->file);
    int result = errno;
    g_current = r->previous;
    g_cursor = r->savedCursor ? r->savedCursor : g_emptyLine;
    errno = r->savedErrno;
    MemFree(r);
    return result;
}

namespace {

__attribute__((noinline)) int NextLineSlow(sInputRecord* r);

} // namespace

int LeeDatosNextLine() {
    sInputRecord* r = g_current;
#if defined(__SSE2__)
    // The usual line, read and trimmed here; a blank line and every other
    // kind go the long way.
    if (r) {
        int n = ScanPlainLine(r, r->line);
        if (n > 0) {
            char* p = SkipBlanks(r->line);
            char* e = r->line + n;
            while (e > p && IsTrailingJunk(e[-1]))
                *--e = 0;
            if (e > p) {
                g_endOfFile = false;
                g_cursor = p;
                return 0;
            }
        }
    }
#endif
    return NextLineSlow(r);
}

namespace {

int NextLineSlow(sInputRecord* r) {
    if (!r) {
        g_cursor = g_emptyLine;
        g_endOfFile = true;
        return -1;
    }
    g_endOfFile = false;
    for (;;) {
        g_cursor = r->line;
        r->line[0] = 0;
        int kept = -1;
#if defined(__SSE2__)
        kept = ScanPlainLine(r, r->line);
#endif
        if (kept < 0 && ReadPhysicalLine(r, r->line, &kept) == 0) {
            g_endOfFile = true;
            return -1;
        }
        // a '#' or zero byte has already ended the line
        char* p = SkipBlanks(r->line);
        size_t n = size_t(r->line + kept - p);
        while (n > 0 && IsTrailingJunk(p[n - 1]))
            p[--n] = 0;
        if (n == 0)
            continue;
        g_cursor = p;
        return 0;
    }
}

} // namespace

void LeeDatosExpect(const char* expected) {
    if (LeeDatosNextLine() != 0)
        LeeDatosError("EOF no esperado");
    if (!expected)
        return;
    // one pass over the label; the length is only needed on a mismatch
    const char* e = expected;
    char* p = g_cursor;
    while (*e && *e == *p)
        ++e, ++p;
    if (*e) {
        LeeDatosError("\nesperado: '%s'\nencontrado: '%s'", expected, g_cursor);
        for (size_t n = std::strlen(e); n > 0 && *p; --n)
            ++p;
    }
    g_cursor = SkipBlanks(p);
}

void LeeDatosReadToken(const char* expected, char* buffer, int size) {
    if (expected)
        LeeDatosExpect(expected);
    if (!buffer || size <= 0)
        return;
    size_t n = std::strlen(g_cursor);
    if (n > size_t(size - 1))
        n = size_t(size - 1);
    std::memcpy(buffer, g_cursor, n);
    buffer[n] = 0;
}

void LeeDatosReadQuoted(char* buffer, int size) {
    char* p = SkipBlanks(g_cursor);
    if (*p)
        ++p; // the opening quote, taken on trust
    char* start = p;
    while (*p && *p != '"' && *p != '\r' && *p != '\n')
        ++p;
    bool closed = *p == '"';
    if (!closed)
        LeeDatosError("Cadena de caracteres sin cerrar: %s", start);
    size_t n = size_t(p - start);
    if (buffer && size > 0) {
        if (n > size_t(size - 1))
            n = size_t(size - 1);
        std::memcpy(buffer, start, n);
        buffer[n] = 0;
    }
    g_cursor = closed ? p + 1 : p;
}

void LeeDatosReadQuotedField(const char* expected, char* buffer, int size) {
    if (expected)
        LeeDatosExpect(expected);
    LeeDatosReadQuoted(buffer, size);
}

void LeeDatosScanInt(const char* expected, int* value) {
    LeeDatosExpect(expected);
    if (value)
        std::sscanf(g_cursor, "%d", value);
}

int LeeDatosGetByte() {
    return g_current ? NextByte(g_current) : -1;
}

size_t LeeDatosReadBytes(void* buffer, size_t count) {
    if (count == 0 || !buffer)
        return 0;
    sInputRecord* top = g_current;
    if (top && count <= size_t(top->blockFill - top->blockUsed)) {
        // the usual case: a float or a short text inside the block
        std::memcpy(buffer, top->block + top->blockUsed, count);
        top->blockUsed += int(count);
        top->consumed += long(count);
        return count;
    }
    size_t got = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    for (sInputRecord* r = g_current; r && got < count;) {
        if (r->blockUsed >= r->blockFill && !Refill(r))
            break;
        size_t n = size_t(r->blockFill - r->blockUsed);
        if (n > count - got)
            n = count - got;
        std::memcpy(out + got, r->block + r->blockUsed, n);
        r->blockUsed += int(n);
        r->consumed += long(n);
        got += n;
    }
    if (got < count)
        std::memset(static_cast<char*>(buffer) + got, 0, count - got);
    return got;
}

void LeeDatosError(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(message, sizeof(message), format, args);
    va_end(args);
    ReportEngineErrorText(1, "error: %s: %s", LeeDatosFileName(), message);
}

const char* LeeDatosPendingBytes() {
    sInputRecord* r = g_current;
    return r ? reinterpret_cast<const char*>(r->block + r->blockUsed) : g_emptyLine;
}

void LeeDatosTakeLine(const char* next) {
    sInputRecord* r = g_current;
    if (!r)
        return;
    int n = int(reinterpret_cast<const unsigned char*>(next) - (r->block + r->blockUsed));
    if (n < 0 || n > r->blockFill - r->blockUsed)
        return;
    r->blockUsed += n;
    r->consumed += n;
    g_endOfFile = false;
    g_cursor = g_emptyLine;
}

const char* LeeDatosFileName() {
    return g_current ? g_current->fileName : "";
}

long LeeDatosBytesLeft() {
    if (!g_current || !g_current->file)
        return 0;
    long left = g_current->fileSize - g_current->consumed;
    return left > 0 ? left : 0;
}

bool LeeDatosIsOpen() {
    return g_current && g_current->file;
}

bool LeeDatosAtEnd() {
    return g_endOfFile;
}
