// Plain-text helpers. Comparisons are byte-wise on unsigned bytes, and the
// case-insensitive forms use the C runtime's folding, so the order of names
// never depends on the user's locale.
#include "Global/TextHelpers.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Needed because strcmp and strcasecmp promise only the sign of their result: 17 becomes 1 - 0 = 1
// and -5 becomes 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

int StrCmpSafe(const char* a, const char* b) {
    // Also settles the case of two nulls, so each null test below means that exactly one side is
    // null.
    if (a == b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return Sign(std::strcmp(a, b));
}

int StrICmpSafe(const char* a, const char* b) {
    if (a == b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return Sign(strcasecmp(a, b));
}

size_t StrLenSafe(const char* text) {
    return text ? std::strlen(text) : 0;
}

void StrCopyN(char* buffer, const char* text, size_t size) {
    if (!buffer || size < 1)
        return;
    // strnlen reads at most size - 1 bytes, so a longer text need not be terminated: size 4 and
    // "hello" give n = 3 and "hel".
    size_t n = text ? strnlen(text, size - 1) : 0;
    // memcpy must not be given a null source even for 0 bytes, hence the empty text.
    std::memcpy(buffer, text ? text : "", n);
    buffer[n] = 0;
}

int VFormatString(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || !format || size < 1)
        return 0;
    int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the whole text would have needed. With size 8 and a
    // 12-character result, n is cut from 12 to the 7 characters really written.
    if (static_cast<size_t>(n) > size - 1)
        n = static_cast<int>(size - 1);
    return n;
}

int FormatString(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = VFormatString(buffer, size, format, args);
    va_end(args);
    return n;
}

int StrAppendFormat(char* buffer, size_t size, const char* format, ...) {
    if (!buffer)
        return 0;
    size_t used = strnlen(buffer, size);
    // With no terminator inside size, used equals size and nothing is appended; a single byte left
    // has room only for the terminator. With size 16 and 10 used, up to 5 characters are added,
    // and the result counts only those.
    if (used >= size || size - used <= 1)
        return 0;
    va_list args;
    va_start(args, format);
    int n = VFormatString(buffer + used, size - used, format, args);
    va_end(args);
    return n;
}

char* TrimSpaces(char* text) {
    if (!text)
        return text;
    // Unsigned, so that bytes from 128 up count as text; as negative chars they would fall below
    // 33 and be trimmed.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t begin = 0;
    while (p[begin] && p[begin] < 33)
        ++begin;
    size_t end = begin;
    for (size_t i = begin; p[i]; ++i) {
        // Moves past each visible character, so inner blanks stay: " a b " gives begin 1 and end
        // 4. A text of blanks only leaves end equal to begin and becomes empty.
        if (p[i] >= 33)
            end = i + 1;
    }
    // The ranges may overlap, so memmove is required. The text stays at its own address, and the
    // caller's pointer remains the one to free.
    std::memmove(text, text + begin, end - begin);
    text[end - begin] = 0;
    return text;
}

const char* FindWordBreak(const char* text) {
    if (!text)
        return nullptr;
    for (; *text; ++text) {
        if (*text == 10 || *text == 31 || *text == 32)
            return text;
    }
    return nullptr;
}

char* FindWordBreak(char* text) {
    return const_cast<char*>(FindWordBreak(static_cast<const char*>(text)));
}

bool MatchPrefixNumber(const char* text, const char* prefix, int prefixLength, int* number) {
    if (!text || !prefix || prefixLength < 0)
        return false;
    if (std::strncmp(text, prefix, static_cast<size_t>(prefixLength)) != 0)
        return false;
    // strncmp stopped at a NUL if text was shorter, so text[prefixLength] is readable.
    char d0 = text[prefixLength];
    if (d0 < '0' || d0 > '9')
        return false;
    // Read only after d0 proved to be a digit; if d0 were the NUL, this byte would lie past the
    // end of the text.
    char d1 = text[prefixLength + 1];
    if (d1 < '0' || d1 > '9')
        return false;
    // What follows the two digits is not looked at: prefix "slot" gives 7 for "slot07" and 12 for
    // "slot123".
    if (number)
        *number = (d0 - '0') * 10 + (d1 - '0');
    return true;
}

// One pass finds the cut points, with driveEnd <= dirEnd <= nameEnd <= length, so no part has a
// negative size. The four parts joined in the order drive, directory, name, extension give the
// path again. Each out buffer needs room for the path's length plus the NUL.
void StrSplitPath(const char* path, char* name, char* directory, char* extension, char* drive) {
    if (!path)
        path = "";
    size_t driveEnd = 0, dirEnd = 0, dot = 0;
    bool hasDot = false;
    size_t length = 0;
    for (; path[length]; ++length) {
        char c = path[length];
        if (c == ':')
            driveEnd = length + 1;
        if (c == ':' || c == '/' || c == '\\') {
            dirEnd = length + 1;
            // A dot before a separator belongs to a directory: "a.b/c" has the name "c" and no
            // extension.
            hasDot = false;
        } else if (c == '.') {
            dot = length;
            hasDot = true;
        }
    }
    size_t nameEnd = hasDot ? dot : length;
    auto copy = [path](char* out, size_t from, size_t to) {
        if (!out)
            return;
        std::memcpy(out, path + from, to - from);
        out[to - from] = 0;
    };
    copy(drive, 0, driveEnd);
    copy(directory, driveEnd, dirEnd);
    copy(name, dirEnd, nameEnd);
    copy(extension, nameEnd, length);
}

uint32_t HashString32(const char* text, bool fold) {
    uint32_t h = kFnv32Basis;
    // A null text hashes like an empty one, to the basis.
    if (!text)
        return h;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint32_t b = *p;
        if (fold && b >= 'A' && b <= 'Z')
            b += 32;
        h = HashStep32(h, b);
    }
    return h;
}

uint64_t HashString64(const char* text, bool fold) {
    uint64_t h = kFnv64Basis;
    if (!text)
        return h;
    // Unsigned bytes matter here: a negative char would be sign-extended and change the upper bits
    // of the hash.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint64_t b = *p;
        if (fold && b >= 'A' && b <= 'Z')
            b += 32;
        h = HashStep64(h, b);
    }
    return h;
}
