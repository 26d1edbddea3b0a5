// Field encodings of the scene files: the binary integer, raw floats and
// length-prefixed texts, or their text forms on logical lines; transform
// parts and value tracks built from them. Every count is bounded by the
// bytes left in the file, so a damaged file ends the read instead of
// allocating or looping on what it claims.
#include "Engine3d/Engine/LeeDatos/LeeDatos.h"
#include "Engine3d/Engine/M3DLoad.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/EngineError.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

M3DLoadContext g_m3dLoad;

int M3DDecodeInt(const uint8_t* bytes, size_t size, int32_t* value) {
    if (size == 0)
        return 0;
    uint32_t b = bytes[0];
    if (b < 64) {
        *value = int32_t(b);
        return 1;
    }
    uint32_t v = b & 63;
    size_t used = 1;
    uint32_t last = b;
    int shift = 6;
    while (last & 0x80) {
        if (used >= 5 || used >= size)
            return 0;
        last = bytes[used++];
        v += (last & 127u) << shift;
        shift += 7;
    }
    *value = (b & 0x40) ? int32_t(~v) : int32_t(v);
    return int(used);
}

namespace {

// A number ends at the first blank: no need to measure the rest of the line.
const char* TokenEnd(const char* p) {
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    return p;
}

inline bool IsDigit(char c) {
    return unsigned(c - '0') < 10u;
}

// Decimals of up to 19 significant digits and a power of ten within 22, the
// forms the exporter and our writer print: digits and power are exact
// doubles, so one multiplication or division gives the correctly rounded
// double, and its rounding to float is the float's own unless that double
// fell on the midpoint of two floats. Everything else (longer numbers, far
// exponents, denormal or overflowing floats, midpoints, hexadecimal, inf,
// nan) is left to the library.
bool FastTextFloat(const char* p, float* value, const char** stop) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    bool negative = *q == '-';
    if (negative)
        ++q;
    uint64_t w = 0;
    int digits = 0, exponent = 0;
    bool any = false;
    for (; IsDigit(*q); ++q, any = true)
        if (w || *q != '0') {
            if (++digits > 19)
                return false;
            w = w * 10 + uint64_t(*q - '0');
        }
    if (*q == '.')
        for (++q; IsDigit(*q); ++q, any = true, --exponent)
            if (w || *q != '0') {
                if (++digits > 19)
                    return false;
                w = w * 10 + uint64_t(*q - '0');
            }
    if (!any)
        return false;
    if (*q == 'e' || *q == 'E') {
        const char* x = q + 1;
        bool down = *x == '-';
        if (*x == '-' || *x == '+')
            ++x;
        if (!IsDigit(*x))
            return false;
        int e = 0;
        for (; IsDigit(*x); ++x)
            if (e < 1000)
                e = e * 10 + (*x - '0');
        exponent += down ? -e : e;
        q = x;
    }
    float f = 0.0f;
    if (w != 0) {
        if (w > (uint64_t(1) << 53) || exponent < -22 || exponent > 22)
            return false;
        double d = exponent < 0 ? double(w) / kPow10[-exponent] : double(w) * kPow10[exponent];
        if (d < 0x1p-126 || d > double(FLT_MAX))
            return false;
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof(bits));
        if ((bits & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28))
            return false;
        f = float(d);
    }
    *value = negative ? -f : f;
    *stop = q;
    return true;
}

// The common case of the above in one pass: a sign, digits and a point,
// 19 digits at most with leading zeros counted, no exponent. Null for
// anything else, which FastTextFloat decides.
inline const char* QuickTextFloat(const char* p, float* value) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const bool negative = *p == '-';
    const char* q = p + negative;
    // one digit alone, as most indices, normals and texture corners are
    if (IsDigit(q[0]) && !IsDigit(q[1]) && q[1] != '.' && (q[1] | 0x20) != 'e') {
        const float f = float(q[0] - '0');
        *value = negative ? -f : f;
        return q + 1;
    }
    // a digit, a point and one or two more, as most positions are ("-1.25"):
    // the loop's division without its steps; a tenth or hundredth of at most
    // 999 is never within a double's rounding of a float midpoint
    if (IsDigit(q[0]) && q[1] == '.' && IsDigit(q[2])) {
        const bool two = IsDigit(q[3]);
        const char* end = q + 3 + two;
        if (!IsDigit(*end) && (*end | 0x20) != 'e') {
            const int w = (q[0] - '0') * 10 + (q[2] - '0');
            const float f = float(two ? double(w * 10 + (q[3] - '0')) / 100.0 : double(w) / 10.0);
            *value = negative ? -f : f;
            return end;
        }
    }
    const char* d = q;
    uint64_t w = 0;
    while (IsDigit(*d))
        w = w * 10 + uint64_t(*d++ - '0');
    long count = d - q;
    long fraction = 0;
    if (*d == '.') {
        const char* f = ++d;
        while (IsDigit(*d))
            w = w * 10 + uint64_t(*d++ - '0');
        fraction = d - f;
        count += fraction;
    }
    // beyond 19 digits w may have wrapped: the exact path decides
    if (static_cast<unsigned long>(count - 1) > 18 || (*d | 0x20) == 'e')
        return nullptr;
    float f = 0.0f;
    if (fraction == 0 && w < (uint64_t(1) << 24)) {
        // a whole number a float holds exactly, as the double's rounding gives it
        f = float(uint32_t(w));
    } else if (w != 0) {
        if (w > (uint64_t(1) << 53))
            return nullptr;
        // whole numbers need no division; with 19 digits at most the value
        // lies between 1e-19 and 2^53, well inside the normal floats
        double x = fraction ? double(w) / kPow10[fraction] : double(w);
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        if ((bits & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28))
            return nullptr;
        f = float(x);
    }
    *value = negative ? -f : f;
    return d;
}

} // namespace

const char* M3DParseTextFloat(const char* text, float* value) {
    const char* end = text;
    if (FastTextFloat(text, value, &end))
        return end;
    float v = 0;
    auto r = std::from_chars(text, TokenEnd(text), v);
    end = r.ec == std::errc() ? r.ptr : text;
    if (end == text) {
        // what from_chars leaves out ('+', hexadecimal) the C library still takes
        char* e = nullptr;
        v = std::strtof(text, &e);
        end = e;
    }
    if (end != text)
        *value = v;
    return end;
}

V4D M3DQuaternionFromFile(float x, float y, float z, float angle) {
    V4D q;
    QuatFromAxisAngle(&q, V3D(-x, -z, -y), angle);
    return q;
}

namespace {

M4D RotationMatrix(const V4D& q) {
    M4D m;
    QuatToMatrix(&m, q);
    return m;
}

M4D ScaleMatrix(const V3D& s) {
    M4D m;
    m.m[0] = s.x;
    m.m[5] = s.y;
    m.m[10] = s.z;
    return m;
}

M4D StretchPart(const M3DTransformParts& p) {
    V4D inverse(-p.stretchRotation.x, -p.stretchRotation.y, -p.stretchRotation.z, p.stretchRotation.w);
    M4D r = RotationMatrix(inverse);
    M4D s = ScaleMatrix(p.scale);
    M4D out;
    M4DMultiply(r, &out, s);
    M4DMultiply(out, &out, RotationMatrix(p.stretchRotation));
    return out;
}

} // namespace

M4D ComposeTransformParts(const M3DTransformParts& p) {
    M4D out = StretchPart(p);
    M4DMultiply(out, &out, RotationMatrix(p.rotation));
    M4DMultiply(out, &out, ScaleMatrix(V3D(p.sign, p.sign, p.sign)));
    M4D t;
    t.SetTranslation(p.position);
    M4DMultiply(out, &out, t);
    return out;
}

M4D ComposeStretchMatrix(const M3DTransformParts& p) {
    M4D out = StretchPart(p);
    M4DMultiply(out, &out, ScaleMatrix(V3D(p.sign, p.sign, p.sign)));
    return out;
}

void M3DFail(const char* field, const char* why) {
    M3DLoadContext& c = M3D();
    if (c.failed)
        return;
    c.failed = true;
    DebugPrintf("ERROR : M3D '%s': %s at field '%s'; the scene keeps what was read\n", c.path, why,
                field && *field ? field : "(value)");
}

namespace {

const char* g_field = ""; // the last label, for damage reports

// Binary primitives.
int ReadByte() {
    int b = LeeDatosGetByte();
    if (b < 0)
        M3DFail(g_field, "unexpected end of file");
    return b < 0 ? 0 : b;
}

int32_t ReadBinaryInt() {
    uint8_t bytes[5];
    bytes[0] = uint8_t(ReadByte());
    size_t n = 1;
    if (bytes[0] >= 64) {
        uint8_t last = bytes[0];
        while ((last & 0x80) && M3DOk()) {
            if (n >= 5) {
                M3DFail(g_field, "integer longer than five bytes");
                return 0;
            }
            last = bytes[n++] = uint8_t(ReadByte());
        }
    }
    int32_t v = 0;
    if (!M3DOk() || M3DDecodeInt(bytes, n, &v) == 0)
        return 0;
    return v;
}

float ReadBinaryFloat() {
    uint8_t b[4];
    if (LeeDatosReadBytes(b, 4) != 4) {
        M3DFail(g_field, "unexpected end of file");
        return 0;
    }
    uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Length and bytes; a text longer than its buffer is cut with a log line.
void ReadBinaryText(char* buffer, int size) {
    if (buffer && size > 0)
        buffer[0] = 0;
    int32_t n = ReadBinaryInt();
    if (!M3DOk())
        return;
    if (n < 0 || n > LeeDatosBytesLeft()) {
        M3DFail(g_field, "text length beyond the file");
        return;
    }
    int keep = n < size - 1 ? n : size - 1;
    LeeDatosReadBytes(buffer, size_t(keep));
    buffer[keep] = 0;
    if (keep < n) {
        DebugPrintf("WARNING : M3D '%s': text of %d bytes cut to %d at field '%s'\n", M3D().path, n, keep, g_field);
        for (int i = keep; i < n; ++i)
            LeeDatosGetByte();
    }
}

void EchoToLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The debug log is rare: the test stays at the call site.
#define Echo(...)                                                                                                      \
    do {                                                                                                               \
        if (g_m3dLoad.log)                                                                                             \
            EchoToLog(__VA_ARGS__);                                                                                    \
    } while (0)
void EchoToLog(const char* format, ...) {
    FILE* f = M3D().log;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
}

bool AtLineEnd() {
    const char* p = LeeDatosCursor();
    while (*p == ' ' || *p == '\t')
        ++p;
    LeeDatosSetCursor(p);
    return *p == 0;
}

// A text value; in wrap mode a finished line gives way to the next one.
bool TextValueStart(bool wrap) {
    if (!AtLineEnd())
        return true;
    if (!wrap)
        return true;
    if (LeeDatosNextLine() != 0) {
        LeeDatosError("EOF no esperado");
        M3DFail(g_field, "unexpected end of file");
        return false;
    }
    return true;
}

// The cursor past blanks at the value's start; a finished line goes the
// long way (an error, or the next line in wrap mode).
inline const char* TextValueAt(bool wrap, bool* ok) {
    const char* p = LeeDatosCursor();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p) {
        *ok = true;
        return p;
    }
    LeeDatosSetCursor(p);
    *ok = TextValueStart(wrap);
    return LeeDatosCursor();
}

int32_t TextInt(bool wrap) {
    bool ok;
    const char* p = TextValueAt(wrap, &ok);
    if (!ok)
        return 0;
    // up to nine digits cannot leave the range; longer numbers and errors go the library's way
    const char* q = p + (*p == '-');
    const char* d = q;
    int32_t v = 0;
    while (IsDigit(*d) && d - q < 9)
        v = v * 10 + (*d++ - '0');
    const char* end = d;
    if (d == q || IsDigit(*d)) {
        auto r = std::from_chars(p, TokenEnd(p), v);
        if (r.ec != std::errc()) {
            LeeDatosSetCursor(p);
            LeeDatosError("número entero no válido: %s", p);
            return 0;
        }
        end = r.ptr;
    } else if (*p == '-') {
        v = -v;
    }
    while (*end == ' ' || *end == '\t')
        ++end;
    LeeDatosSetCursor(end);
    return v;
}

float TextFloat(bool wrap) {
    bool ok;
    const char* p = TextValueAt(wrap, &ok);
    if (!ok)
        return 0;
    float v = 0;
    const char* end = QuickTextFloat(p, &v);
    if (!end) {
        end = p;
        if (!FastTextFloat(p, &v, &end))
            end = M3DParseTextFloat(p, &v);
    }
    if (end == p) {
        LeeDatosSetCursor(p);
        LeeDatosError("número real no válido: %s", p);
        return 0;
    }
    while (*end == ' ' || *end == '\t')
        ++end;
    LeeDatosSetCursor(end);
    return v;
}

__attribute__((always_inline)) inline void TextNewField(const char* label) {
    M3DLoadContext& c = M3D();
    if (c.labelled && label && *label)
        LeeDatosExpect(label);
    else
        LeeDatosNextLine();
    if (LeeDatosAtEnd()) {
        if (!(c.labelled && label && *label))
            LeeDatosError("EOF no esperado");
        M3DFail(label, "unexpected end of file");
    }
}

// Most values sit right at the cursor: one test passes them.
inline const char* SkipTabsAndBlanks(const char* p) {
    while (static_cast<unsigned char>(*p) <= ' ' && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

// The value at the cursor when it is a plain number: up to nine digits
// (that cannot leave the range) not followed by another; the end of the
// number, or null for anything else, which TextInt reads.
inline const char* QuickTextInt(const char* p, int32_t* value) {
    const bool negative = *p == '-';
    const char* q = p + negative;
    if (IsDigit(q[0]) && !IsDigit(q[1])) {
        const int32_t v = q[0] - '0';
        *value = negative ? -v : v;
        return q + 1;
    }
    const char* d = q;
    int32_t v = 0;
    while (IsDigit(*d) && d - q < 9)
        v = v * 10 + (*d++ - '0');
    if (d == q || IsDigit(*d))
        return nullptr;
    *value = negative ? -v : v;
    return d;
}

// Binary values and text other than plain numbers; kept out of line so
// the reads of plain numbers stay small where they are inlined.
__attribute__((noinline)) int32_t SlowIntValue(bool wrap) {
    return M3D().binary ? ReadBinaryInt() : TextInt(wrap);
}

__attribute__((noinline)) float SlowFloatValue(bool wrap) {
    float v = M3D().binary ? ReadBinaryFloat() : TextFloat(wrap);
    if (!std::isfinite(v))
        v = 0; // a broken number must not reach the matrices
    return v;
}

// A text integer, plain numbers inline.
inline int32_t TextIntValue(bool wrap) {
    int32_t v;
    if (const char* end = QuickTextInt(SkipTabsAndBlanks(LeeDatosCursor()), &v)) {
        LeeDatosSetCursor(SkipTabsAndBlanks(end));
        return v;
    }
    return TextInt(wrap);
}

__attribute__((always_inline)) inline int32_t ReadIntValue(bool wrap) {
    int32_t v;
    const char* end = g_m3dLoad.binary ? nullptr : QuickTextInt(SkipTabsAndBlanks(LeeDatosCursor()), &v);
    if (end)
        LeeDatosSetCursor(SkipTabsAndBlanks(end));
    else
        v = SlowIntValue(wrap);
    Echo(" %d ", v);
    return v;
}

// Plain numbers always come out finite.
__attribute__((always_inline)) inline float ReadFloatValue(bool wrap) {
    float v;
    const char* end = g_m3dLoad.binary ? nullptr : QuickTextFloat(SkipTabsAndBlanks(LeeDatosCursor()), &v);
    if (end)
        LeeDatosSetCursor(SkipTabsAndBlanks(end));
    else
        v = SlowFloatValue(wrap);
    Echo(" %f ", v);
    return v;
}

// Usual lines are read in place from the line reader's block, with the
// values the line reader's way gives them; any line of another form (a
// comment, a blank line, one across the block's end, other number forms,
// more or fewer values, another label) is left unread for that way.
inline bool PlainLinesOn() {
    return M3DOk() && !g_m3dLoad.binary && !g_m3dLoad.log;
}

inline bool EndsNumber(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past the blanks and the line feed that end a usual line starting at
// start, within the line reader's limit; null for any other end.
inline const char* PlainLineEnd(const char* start, const char* p) {
    p = SkipTabsAndBlanks(p);
    p += *p == '\r';
    if (*p != '\n' || p - start >= LEEDATOS_LINE_SIZE - 1)
        return nullptr;
    return p + 1;
}

// count plain numbers from p, each ended by a blank or the line's end.
template <class T, class Quick>
__attribute__((always_inline)) inline const char* PlainValues(const char* p, T* values, int count, Quick quick) {
    for (int i = 0; i < count && p; ++i) {
        p = quick(SkipTabsAndBlanks(p), &values[i]);
        if (p && !EndsNumber(*p))
            p = nullptr;
    }
    return p;
}

inline uint64_t Load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline uint32_t Load4(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The pending line past label (of length bytes) and its blanks when it
// starts with label. Sixteen pending bytes are always readable, so a label
// of 4 to 16 bytes is compared as two overlapping words of each, without a
// step for each byte.
inline const char* PlainLabel(const char* start, const char* label, size_t length) {
    const char* p = start + length;
    if (length >= 8 && length <= 16) {
        if ((Load8(start) ^ Load8(label)) | (Load8(p - 8) ^ Load8(label + length - 8)))
            return nullptr;
    } else if (length >= 4 && length < 8) {
        if ((Load4(start) ^ Load4(label)) | (Load4(p - 4) ^ Load4(label + length - 4)))
            return nullptr;
    } else {
        for (size_t i = 0; i < length; ++i)
            if (start[i] != label[i])
                return nullptr;
    }
    return SkipTabsAndBlanks(p);
}

// A labelled field of count plain numbers and nothing else; false: nothing read.
template <class T, class Quick>
__attribute__((always_inline)) inline bool PlainField(const char* label, size_t length, T* values, int count,
                                                      Quick quick) {
    if (!label || !*label || !g_m3dLoad.labelled || !PlainLinesOn())
        return false;
    const char* start = LeeDatosPendingBytes();
    const char* p = PlainLabel(start, label, length);
    if (p)
        p = PlainValues(p, values, count, quick);
    if (p)
        p = PlainLineEnd(start, p);
    if (!p)
        return false;
    g_field = label;
    LeeDatosTakeLine(p);
    return true;
}

} // namespace

void M3DReadLabel(const char* label) {
    if (!label || !M3DOk())
        return;
    g_field = label;
    M3DLoadContext& c = M3D();
    if (*label)
        Echo("\n%-20s", label);
    else
        Echo("\n");
    if (c.binary) {
        if (c.labelled && *label) {
            char found[256];
            ReadBinaryText(found, sizeof(found));
            if (M3DOk() && std::strcmp(found, label) != 0)
                LeeDatosError("\nesperado: '%s'\nencontrado: '%s'", label, found);
        }
        return;
    }
    TextNewField(label);
}

// A value on the current line (no label) is most of a mesh: no call for its label.
int M3DReadIntLabel(const char* label, size_t length) {
    int32_t v;
    if (PlainField(label, length, &v, 1, QuickTextInt))
        return v;
    if (label)
        M3DReadLabel(label);
    return M3DOk() ? ReadIntValue(false) : 0;
}

float M3DReadFloatLabel(const char* label, size_t length) {
    float v;
    if (PlainField(label, length, &v, 1, QuickTextFloat))
        return v;
    if (label)
        M3DReadLabel(label);
    return M3DOk() ? ReadFloatValue(false) : 0.0f;
}

bool M3DReadBoolLabel(const char* label, size_t length) {
    if (!M3DOk())
        return false;
    M3DLoadContext& c = M3D();
    bool v = false;
    if (c.binary) {
        M3DReadLabel(label);
        v = M3DOk() && ReadBinaryInt() != 0;
    } else {
        // a usual line of "si" or "no" read in place
        if (label && *label && !c.log) {
            const char* start = LeeDatosPendingBytes();
            const char* p = PlainLabel(start, label, length);
            const char a = p ? char(p[0] | 0x20) : 0, b = p && p[0] ? char(p[1] | 0x20) : 0;
            const bool yes = a == 's' && b == 'i', no = a == 'n' && b == 'o';
            const char* next = yes || no ? PlainLineEnd(start, p + 2) : nullptr;
            if (next) {
                g_field = label;
                LeeDatosTakeLine(next);
                return yes;
            }
        }
        g_field = label ? label : "";
        Echo("\n%-20s", g_field);
        // the label is always there in text, whatever the header says
        LeeDatosExpect(label);
        if (LeeDatosAtEnd()) {
            M3DFail(label, "unexpected end of file");
            return false;
        }
        const char* p = LeeDatosCursor();
        // "si" or "no" in any case: two letters and the line's end
        bool two = p[0] && p[1] && !p[2];
        char a = char(p[0] | 0x20), b = two ? char(p[1] | 0x20) : 0;
        if (two && a == 's' && b == 'i')
            v = true;
        else if (two && a == 'n' && b == 'o')
            v = false;
        else
            LeeDatosError("dato \"bool\" no válido: %s", p);
    }
    Echo(" %d %s ", v ? 1 : 0, v ? "(true)" : "(false)");
    return v;
}

namespace {

// The text between quotes of a usual name line (nothing after the closing
// quote), up to size - 1 bytes, read in place; false: nothing read.
bool PlainName(const char* label, size_t length, char* buffer, int size) {
    if (!label || !*label || !g_m3dLoad.labelled || !PlainLinesOn())
        return false;
    const char* start = LeeDatosPendingBytes();
    const char* p = PlainLabel(start, label, length);
    if (!p || *p != '"')
        return false;
    const char* name = ++p;
    while (*p && *p != '"' && *p != '\r' && *p != '\n' && *p != '#')
        ++p;
    if (*p != '"' || p - name > size - 1)
        return false;
    // a value may follow on the line (a bone's weight): only a name ending it
    const char* next = PlainLineEnd(start, p + 1);
    if (!next)
        return false;
    std::memcpy(buffer, name, size_t(p - name));
    buffer[p - name] = 0;
    g_field = label;
    LeeDatosTakeLine(next);
    return true;
}

// The rest of a usual word line (its trailing blanks cut), up to size - 1
// bytes, read in place; false: nothing read.
bool PlainWord(const char* label, size_t length, char* buffer, int size) {
    if (!label || !*label || !g_m3dLoad.labelled || !PlainLinesOn())
        return false;
    const char* start = LeeDatosPendingBytes();
    const char* word = PlainLabel(start, label, length);
    if (!word)
        return false;
    const char* p = word;
    while (*p && *p != '\n' && *p != '#')
        ++p;
    if (*p != '\n' || p - start >= LEEDATOS_LINE_SIZE - 1)
        return false;
    const char* next = p + 1;
    // the line reader's trailing cut: controls, blanks and bytes of 128 and above
    while (p > word && (static_cast<unsigned char>(p[-1]) <= 32 || static_cast<unsigned char>(p[-1]) >= 128))
        --p;
    if (p - word > size - 1)
        return false;
    std::memcpy(buffer, word, size_t(p - word));
    buffer[p - word] = 0;
    g_field = label;
    LeeDatosTakeLine(next);
    return true;
}

} // namespace

void M3DReadNameLabel(const char* label, size_t length, char* buffer, int size) {
    buffer[0] = 0;
    if (PlainName(label, length, buffer, size))
        return;
    M3DReadLabel(label);
    if (!M3DOk())
        return;
    if (M3D().binary) {
        ReadBinaryText(buffer, size);
    } else {
        const char* start = LeeDatosCursor();
        LeeDatosReadQuoted(buffer, size);
        // a cut text was longer than the buffer: say so
        const char* p = start;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p)
            ++p;
        // a closed string ends where the cursor now is, after its quote
        const char* after = LeeDatosCursor();
        const char* q = after > p && after[-1] == '"' ? after - 1 : std::strchr(p, '"');
        size_t full = q ? size_t(q - p) : std::strlen(p);
        if (full > size_t(size - 1))
            DebugPrintf("WARNING : M3D '%s': text of %zu bytes cut to %d at field '%s'\n", M3D().path, full, size - 1,
                        g_field);
    }
    Echo(" \"%s\" ", buffer);
}

void M3DReadWordLabel(const char* label, size_t length, char* buffer, int size) {
    buffer[0] = 0;
    if (PlainWord(label, length, buffer, size))
        return;
    M3DReadLabel(label);
    if (!M3DOk())
        return;
    if (M3D().binary) {
        ReadBinaryText(buffer, size);
    } else {
        const char* p = LeeDatosCursor();
        size_t n = std::strlen(p);
        if (n > size_t(size - 1))
            DebugPrintf("WARNING : M3D '%s': text of %zu bytes cut to %d at field '%s'\n", M3D().path, n, size - 1,
                        g_field);
        LeeDatosReadToken(nullptr, buffer, size);
        LeeDatosSetCursor(p + n);
    }
    Echo(" %s ", buffer);
}

namespace {

__attribute__((always_inline)) inline int ReadIndexValue() {
    if (!M3DOk())
        return 0;
    int v;
    if (M3D().binary) {
        v = ReadBinaryInt();
    } else {
        TextNewField("");
        if (!M3DOk())
            return 0;
        v = TextIntValue(false);
        const char* p = LeeDatosCursor();
        if (*p)
            LeeDatosSetCursor(p + 1); // the separator after the index
    }
    Echo("\n %d ", v);
    return v;
}

} // namespace

int M3DReadIndexValue() {
    return ReadIndexValue();
}

void M3DReadIndex(int expected) {
    int v = ReadIndexValue();
    if (M3DOk() && v != expected)
        ReportEngineErrorText(1, "Indice no válido: %d != %d\n'%s'", v, expected, M3D().path);
}

namespace {

// The values of a mesh line after its index, as ReadFloatValue or
// ReadIntValue one at a time give them: the plain numbers are read here
// with the cursor kept in a local, any other goes through the value's own
// reader from the cursor where it starts. A failed read leaves the rest 0.
template <class T, class Quick, class Slow>
__attribute__((always_inline)) inline void ReadLineValues(T* values, int count, Quick quick, Slow slow) {
    const char* p = LeeDatosCursor();
    for (int i = 0; i < count; ++i) {
        T v;
        if (const char* end = quick(SkipTabsAndBlanks(p), &v)) {
            p = SkipTabsAndBlanks(end);
        } else {
            LeeDatosSetCursor(p);
            v = slow(false);
            p = LeeDatosCursor();
            if (!M3DOk()) {
                values[i] = v;
                for (int j = i + 1; j < count; ++j)
                    values[j] = T(0);
                return;
            }
        }
        values[i] = v;
    }
    LeeDatosSetCursor(p);
}

// M3DReadIndex(expected) in text without the debug log; false: the long
// way, nothing read.
__attribute__((always_inline)) inline bool QuickIndexLine(int expected) {
    if (!M3DOk() || g_m3dLoad.binary || g_m3dLoad.log)
        return false;
    TextNewField("");
    if (!M3DOk())
        return true;
    const int v = TextIntValue(false);
    const char* p = LeeDatosCursor();
    if (*p)
        LeeDatosSetCursor(p + 1); // the separator after the index
    if (M3DOk() && v != expected)
        ReportEngineErrorText(1, "Indice no válido: %d != %d\n'%s'", v, expected, M3D().path);
    return true;
}

// A usual mesh line read in place: blanks, the index, ':' and count plain
// numbers, as QuickIndexLine and ReadLineValues read it; false: nothing read.
template <class T, class Quick>
__attribute__((always_inline)) inline bool PlainMeshLine(int expected, T* values, int count, Quick quick) {
    if (!PlainLinesOn())
        return false;
    const char* const start = LeeDatosPendingBytes();
    int32_t index;
    const char* p = QuickTextInt(SkipTabsAndBlanks(start), &index);
    if (!p)
        return false;
    p = SkipTabsAndBlanks(p);
    if (*p != ':')
        return false;
    p = PlainValues(p + 1, values, count, quick);
    if (p)
        p = PlainLineEnd(start, p);
    if (!p)
        return false;
    LeeDatosTakeLine(p);
    if (index != expected)
        ReportEngineErrorText(1, "Indice no válido: %d != %d\n'%s'", index, expected, M3D().path);
    return true;
}

#if defined(__SSE2__)
// -d where negative is 1, d where it is 0 (-0.0f for a float's "-0").
template <class T> inline T WithSign(int d, unsigned negative);
template <> inline int WithSign<int>(int d, unsigned negative) {
    return (d ^ -int(negative)) + int(negative);
}
template <> inline float WithSign<float>(int d, unsigned negative) {
    float f = float(d);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    bits |= negative << 31;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// A mesh line of one-digit values within sixteen bytes ("12: 0 -1 0 ", as
// most of a box's lines are), read from one load's byte classes instead of a
// value after another: an index of up to four digits right before the ':',
// then count values, each a digit with or without a '-' between blanks, and
// the line's end as PlainLineEnd takes it. The values are those PlainValues
// gives; null (values undefined) for any other line.
template <class T>
__attribute__((always_inline)) inline const char* DigitRow(const char* line, int expected, T* values, int count) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    auto bits = [](__m128i m) { return unsigned(_mm_movemask_epi8(m)); };
    const unsigned feeds = bits(is('\n'));
    if (!feeds)
        return nullptr;
    const int end = __builtin_ctz(feeds);
    const unsigned before = (1u << end) - 1; // the bytes before the line feed
    const unsigned colons = bits(is(':')) & before;
    const int colon = colons ? __builtin_ctz(colons) : 0;
    if (colon == 0 || colon > 4)
        return nullptr;
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i minusSign = is('-');
    const unsigned digits = bits(digit), head = (1u << colon) - 1;
    if ((digits & head) != head)
        return nullptr;
    int index = line[0] - '0';
    for (int k = 1; k < colon; ++k)
        index = index * 10 + (line[k] - '0');
    if (index != expected)
        return nullptr;
    const unsigned rest = before & ~(head | (1u << colon)), minus = bits(minusSign) & rest, ones = digits & rest;
    // digits, signs and blanks, and a '\r' right before the feed (colon > 0: the feed is not the first byte)
    const unsigned allowed = bits(_mm_or_si128(_mm_or_si128(digit, minusSign), _mm_or_si128(is(' '), is('\t')))) |
                             unsigned(line[end - 1] == '\r') << (end - 1);
    if ((allowed & rest) != rest || ((minus << 1) & ~ones) || ((ones << 1) & (ones | minus)))
        return nullptr;
    unsigned starts = minus | (ones & ~(minus << 1));
    for (int k = 0; k < count; ++k) {
        if (!starts)
            return nullptr;
        const int at = __builtin_ctz(starts);
        starts &= starts - 1;
        // the sign from the mask, not a branch: the signs of a box's values follow no pattern
        const unsigned negative = (minus >> at) & 1;
        values[k] = WithSign<T>(line[at + int(negative)] - '0', negative);
    }
    return starts ? nullptr : line + end + 1;
}
#endif

// PlainMeshLine over rows lines at once, with one take of the lines read.
template <class T, class Quick>
__attribute__((always_inline)) inline int PlainMeshRows(const int* expected, int first, int rows, T* values, int count,
                                                        Quick quick) {
    if (rows <= 0 || !PlainLinesOn())
        return 0;
    const char* p = LeeDatosPendingBytes();
    int i = 0;
    for (; i < rows; ++i, values += count) {
        const char* const line = p;
#if defined(__SSE2__)
        if (const char* next = DigitRow(line, expected ? expected[i] : first + i, values, count)) {
            p = next;
            continue;
        }
#endif
        int32_t index;
        const char* q = QuickTextInt(SkipTabsAndBlanks(line), &index);
        if (!q || index != (expected ? expected[i] : first + i))
            break;
        q = SkipTabsAndBlanks(q);
        if (*q != ':')
            break;
        q = PlainValues(q + 1, values, count, quick);
        if (q)
            q = PlainLineEnd(line, q);
        if (!q)
            break;
        p = q;
    }
    if (i > 0)
        LeeDatosTakeLine(p);
    return i;
}

} // namespace

int M3DReadPlainFloatRows(const int* expected, int first, int rows, float* values, int count) {
    return PlainMeshRows(expected, first, rows, values, count, QuickTextFloat);
}

int M3DReadPlainIntRows(const int* expected, int first, int rows, int* values, int count) {
    return PlainMeshRows(expected, first, rows, values, count, QuickTextInt);
}

void M3DReadIndexedFloats(int expected, float* values, int count) {
    if (PlainMeshLine(expected, values, count, QuickTextFloat))
        return;
    if (!QuickIndexLine(expected)) {
        M3DReadIndex(expected);
        for (int i = 0; i < count; ++i)
            values[i] = M3DReadFloat(nullptr);
        return;
    }
    if (!M3DOk()) {
        for (int i = 0; i < count; ++i)
            values[i] = 0.0f;
        return;
    }
    ReadLineValues(values, count, QuickTextFloat, SlowFloatValue);
}

void M3DReadIndexedInts(int expected, int* values, int count) {
    if (PlainMeshLine(expected, values, count, QuickTextInt))
        return;
    if (!QuickIndexLine(expected)) {
        M3DReadIndex(expected);
        for (int i = 0; i < count; ++i)
            values[i] = M3DReadInt(nullptr);
        return;
    }
    if (!M3DOk()) {
        for (int i = 0; i < count; ++i)
            values[i] = 0;
        return;
    }
    ReadLineValues(values, count, QuickTextInt, SlowIntValue);
}

V3D M3DReadVectorLabel(const char* label, size_t length) {
    float v[3];
    if (PlainField(label, length, v, 3, QuickTextFloat))
        return V3D(v[0], v[2], v[1]);
    if (label)
        M3DReadLabel(label);
    float x = M3DOk() ? ReadFloatValue(false) : 0;
    float y = M3DOk() ? ReadFloatValue(false) : 0;
    float z = M3DOk() ? ReadFloatValue(false) : 0;
    return V3D(x, z, y);
}

int M3DReadCount(const char* label, int minBytes, int limit) {
    int n = M3DReadInt(label);
    if (!M3DOk())
        return 0;
    long left = LeeDatosBytesLeft();
    if (n < 0 || n > limit || (minBytes > 0 && long(n) > left / minBytes)) {
        char why[96];
        std::snprintf(why, sizeof(why), "count %d beyond the file or the limit %d", n, limit);
        M3DFail(label, why);
        return 0;
    }
    return n;
}

void M3DReadTransformParts(const char* name, M3DTransformParts* parts) {
    M3DLoadContext& c = M3D();
    if (c.labelled) {
        char word[64];
        M3DReadWord("MT:", word, sizeof(word));
        (void)name;
    }
    M3DTransformParts p;
    p.position = M3DReadVector("MT_Pos:");
    p.sign = M3DReadFloat("MT_Signo:");
    // an axis (swapped) and its angle on one line
    auto axisAngle = [](const char* label, V4D* q) {
        float v[4];
        if (!PlainField(label, M3DLabelLength(label), v, 4, QuickTextFloat)) {
            V3D axis = M3DReadVector(label);
            v[0] = axis.x, v[1] = axis.z, v[2] = axis.y;
            v[3] = M3DOk() ? ReadFloatValue(false) : 0;
        }
        QuatFromAxisAngle(q, -V3D(v[0], v[2], v[1]), v[3]);
    };
    axisAngle("MT_Rot:", &p.rotation);
    axisAngle("MT_RotEsc:", &p.stretchRotation);
    p.scale = M3DReadVector("MT_Esc:");
    if (M3DOk())
        *parts = p;
}

namespace {

template <class Track, class Value, class ReadValue> void ReadRuns(Track* t, int frames, ReadValue readValue) {
    t->present = false;
    t->constant = false;
    t->values.clear();
    char word[256];
    M3DReadWord("Animacion:", word, sizeof(word));
    if (!M3DOk() || !std::strcmp(word, "-"))
        return;
    M3DReadInt("Tabla:");
    if (!M3DOk())
        return;
    t->present = true;
    t->values.assign(size_t(frames > 0 ? frames : 0), Value());
    int filled = 0;
    bool first = true;
    while (filled < frames && M3DOk()) {
        int c = M3DReadInt("");
        if (!M3DOk())
            break;
        if (c < 0) {
            long n = -long(c);
            if (n > frames - filled) {
                M3DFail("Tabla:", "run longer than the track");
                break;
            }
            Value v = readValue();
            if (first && n == frames)
                t->constant = true;
            for (long i = 0; i < n; ++i)
                t->values[size_t(filled++)] = v;
        } else {
            if (c == 0 || c > frames - filled) {
                M3DFail("Tabla:", "run of no value or longer than the track");
                break;
            }
            for (int i = 0; i < c && M3DOk(); ++i)
                t->values[size_t(filled++)] = readValue();
        }
        first = false;
    }
}

} // namespace

void M3DReadTrack(M3DTrack* track, int frames) {
    ReadRuns<M3DTrack, float>(track, frames, [] { return ReadFloatValue(true); });
}

void M3DReadIntTrack(M3DIntTrack* track, int frames) {
    ReadRuns<M3DIntTrack, int32_t>(track, frames, [] { return ReadIntValue(true); });
}

void M3DMapNodeName(char* name, int size) {
    for (char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 128)
            *p = '_';
    CIniFile* ini = M3D().effIni;
    if (!ini || !*name)
        return;
    char value[256];
    if (ini->ReadString("RenameNodes", name, value, sizeof(value)) >= 0 && value[0])
        std::snprintf(name, size_t(size), "%s", value);
}
