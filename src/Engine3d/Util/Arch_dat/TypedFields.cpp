// Field converter and the named value types.
//
// Number fields that begin with a letter or '_' read a word first; with a
// type the word goes through the type's converter into the shared buffer and
// the number is read from there. Narrow letters are range-checked before they
// are stored. A failing field leaves its destination untouched.
#include "Engine3d/Util/Arch_dat/TypedFields.h"

#include "Engine3d/Util/EngineError.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Converts text into typed values under the control of a format string. ReadFieldsVA walks text
// and format side by side and hands each '&' to procesa_datos, which parses the field's options,
// reads one value, checks it and stores it through the next argument. Words in number fields are
// resolved by a named type, either from "WORD value" lists like these or by a converter function.
// Reading stops at the first mismatch, so callers compare the returned count with the number of
// fields they asked for.
const char* const kSiNo[] = {"NO 0", "OFF 0", "FALSE 0", "SI 1", "ON 1", "YES 1", "TRUE 1", nullptr};
const char* const kBucle[] = {"NO 0", "LOCAL 1", "GLOBAL 2", nullptr};
const char* const kSampleSigno[] = {"U 0", "SIN_SIGNO 0", "UNSIGNED 0", "S 1", "CON_SIGNO 1", "SIGNED 1", nullptr};
const char* const kSampleMnSt[] = {"MN 0", "MONO 0", "ST 1", "ESTEREO 1", "STEREO 1", nullptr};

// Computes semitone + octave x 12 + 12, with C as semitone 0. "CX4" gives 0 + 1 + 48 + 12 = 61 and
// "BB3" gives 11 - 1 + 36 + 12 = 58, because the first letter is the note and a later B lowers it.
// A missing octave or characters after it fail.
int ConvertNote(char* out, const char* word, const char* const*, int outSize) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    const char* p = word;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (letter < 'A' || letter > 'G')
        return -1;
    int semitone = kSemitone[letter - 'A'];
    ++p;
    for (; *p && *p != '-' && !std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (*p == '#' || *p == 'X' || *p == 'x')
            ++semitone;
        else if (*p == 'B' || *p == 'b')
            --semitone;
        else
            return -1;
    }
    if (!*p)
        return -1;
    char* end = nullptr;
    long octave = std::strtol(p, &end, 10);
    if (end == p || *end != 0 || octave < -1000 || octave > 1000)
        return -1;
    std::snprintf(out, outSize, "%ld", semitone + octave * 12 + 12);
    return 0;
}

int NoWord(char*, const char*, const char* const*, int) {
    return -1;
}

// The slots beyond the filled ones are zeroed, and their null name makes the search skip them.
// NamedValueTypes() hands out this same writable table, so a slot changed there takes effect at
// the next field.
NamedValueType g_types[NAMED_VALUE_TYPE_COUNT] = {
    {"tipo_si_no", kSiNo, nullptr},
    {"tipo_bucle", kBucle, nullptr},
    {"tipo_nota", nullptr, &ConvertNote},
    {"tipo_sample_signo", kSampleSigno, nullptr},
    {"tipo_sample_mnst", kSampleMnSt, nullptr},
};

// Stands in for a type name that was not found: its converter refuses every word, while a field
// holding a plain number still reads.
const NamedValueType kUnknownType = {"", nullptr, &NoWord};

// Shared output of the converters (the field reader is single-threaded).
char g_converted[1024];

int ListLookup(char* out, const char* word, const char* const* list, int outSize) {
    if (!list)
        return -1;
    size_t wordLen = std::strlen(word);
    for (; *list; ++list) {
        const char* blank = std::strchr(*list, ' ');
        if (!blank)
            continue;
        size_t keyLen = static_cast<size_t>(blank - *list);
        // The lengths must agree before the case-blind comparison, otherwise "S" would match
        // "SIN_SIGNO" and yield 0 instead of 1. The word "estereo" matches "ESTEREO 1" and writes
        // "1".
        if (keyLen == wordLen && strncasecmp(*list, word, keyLen) == 0) {
            std::snprintf(out, outSize, "%s", blank + 1);
            return 0;
        }
    }
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Copies up to the next comma, the end or the width, dropping trailing blanks from the copy only:
// for "abc  ,x" it stores "abc" and leaves the cursor on the comma. dest needs width + 1 bytes; a
// negative width sets no limit, so dest must then hold the whole field. An empty field succeeds.
int ReadTextField(va_list* args, const char** text, int width) {
    char* dest = va_arg(*args, char*);
    const char* t = *text;
    size_t n = 0;
    while (t[n] && t[n] != ',' && (width < 0 || static_cast<int>(n) < width))
        ++n;
    size_t kept = n;
    while (kept > 0 && IsBlank(t[kept - 1]))
        --kept;
    if (dest) {
        std::memcpy(dest, t, kept);
        dest[kept] = 0;
    }
    *text = t + n;
    return 0;
}

} // namespace

NamedValueType* NamedValueTypes() {
    return g_types;
}

// Works on local cursors and moves the caller's only on success. On failure some arguments may
// already have been taken from args, so the caller must stop reading from that list.
int procesa_datos(va_list* args, const char** text, const char** format) {
    const char* f = *format;
    if (*f == '&')
        ++f;
    if (!*f)
        return -1;

    const NamedValueType* type = nullptr;
    if (*f == '(') {
        const char* close = std::strchr(f + 1, ')');
        // The limit of 32 characters matches typeName, which keeps one byte for the terminator.
        if (!close || close - (f + 1) > 32)
            return -1;
        char typeName[33];
        size_t len = static_cast<size_t>(close - (f + 1));
        std::memcpy(typeName, f + 1, len);
        typeName[len] = 0;
        f = close + 1;
        if (!*f)
            return -1;
        if (len > 0) {
            for (const NamedValueType& entry : g_types) {
                if (entry.name && std::strcmp(entry.name, typeName) == 0) {
                    type = &entry;
                    break;
                }
            }
            if (!type) {
                ReportEngineErrorText(1, "procesa_datos(): Tipo no válido (%s)", typeName);
                type = &kUnknownType;
            }
        }
    }

    int width = -1;
    if (*f == '.') {
        ++f;
        if (*f == '*') {
            // The width is taken from the arguments before the destination, so callers pass them
            // in that order.
            width = va_arg(*args, int);
            ++f;
        } else {
            width = 0;
            while (std::isdigit(static_cast<unsigned char>(*f)))
                width = width * 10 + (*f++ - '0');
        }
        if (!*f)
            return -1;
    }

    char letter = *f;
    if (letter == 't') {
        ReadTextField(args, text, width);
        *format = f + 1;
        return 0;
    }

    const char* t = *text;
    const char* source = t;
    const char* after = nullptr; // text cursor when a converter was used
    if (IsWordStart(*t)) {
        char word[33];
        size_t n = 0;
        while (IsWordChar(*t)) {
            // Only the first 32 characters are kept, but the cursor passes over the whole word, so
            // the rest is not mistaken for the number.
            if (n < 32)
                word[n++] = *t;
            ++t;
        }
        word[n] = 0;
        if (type) {
            NamedValueConverter convert = type->convert ? type->convert : &ListLookup;
            if (convert(g_converted, word, type->list, sizeof(g_converted)) != 0) {
                ReportEngineErrorText(0, "Identificador no válido: %s", word);
                return -1;
            }
            source = g_converted;
            // The number will be parsed from g_converted, so end will point there; the place to
            // continue in the caller's text has to be kept separately.
            after = t;
        } else {
            // Without a type the word is just a label and the number is expected after it: "R 255"
            // reads as 255.
            source = t;
        }
    }

    long lvalue = 0;
    unsigned long uvalue = 0;
    double dvalue = 0;
    char* end = nullptr;
    errno = 0;
    switch (letter) {
    case 'b':
    case 'c':
    case 'l':
    case 's':
    case 'w':
        lvalue = std::strtol(source, &end, 10);
        break;
    case 'd':
        uvalue = std::strtoul(source, &end, 10);
        break;
    case 'f':
    case 'g':
        dvalue = std::strtod(source, &end);
        break;
    default:
        end = nullptr;
        break;
    }
    // "nan", "inf" and numbers past the float range are no numbers a file can mean
    const bool finite = letter == 'f' ? std::isfinite(float(dvalue)) : std::isfinite(dvalue);
    // end equal to source means no digits were found, and an unknown letter leaves end null. For
    // 'f' the test is made after narrowing: 1e39 is finite as a double but not as a float, so 'f'
    // refuses it and 'g' takes it.
    if (!end || end == source || ((letter == 'f' || letter == 'g') && !finite)) {
        ReportEngineErrorText(0, "Número no válido: %s", source);
        return -1;
    }

    long low = 0, high = 0;
    bool ranged = true;
    switch (letter) {
    case 'c':
        low = -128;
        high = 127;
        break;
    case 'b':
        low = 0;
        high = 255;
        break;
    case 's':
        low = -32768;
        high = 32767;
        break;
    case 'w':
        low = 0;
        high = 65535;
        break;
    default:
        ranged = false;
        break;
    }
    // Checked before the cast below, which would otherwise quietly store 300 as 44 in a byte.
    if (ranged && (lvalue < low || lvalue > high)) {
        ReportEngineErrorText(0, "Número fuera de rango: %ld  (rango válido: %ld .. %ld)", lvalue, low, high);
        return -1;
    }

    // The argument is taken even when it is null, so a skipped field still uses up its place and
    // later fields keep their own destinations.
    void* dest = va_arg(*args, void*);
    if (dest) {
        switch (letter) {
        case 'b':
        case 'c': {
            // Signed and unsigned bytes share this path because the bit pattern is the same: -1
            // for 'c' is stored as 0xFF.
            uint8_t v = static_cast<uint8_t>(lvalue);
            std::memcpy(dest, &v, 1);
            break;
        }
        case 's':
        case 'w': {
            uint16_t v = static_cast<uint16_t>(lvalue);
            std::memcpy(dest, &v, 2);
            break;
        }
        case 'l': {
            int32_t v = static_cast<int32_t>(lvalue);
            std::memcpy(dest, &v, 4);
            break;
        }
        case 'd': {
            uint32_t v = static_cast<uint32_t>(uvalue);
            std::memcpy(dest, &v, 4);
            break;
        }
        case 'f': {
            float v = static_cast<float>(dvalue);
            std::memcpy(dest, &v, 4);
            break;
        }
        case 'g':
            std::memcpy(dest, &dvalue, 8);
            break;
        }
    }
    *text = after ? after : end;
    *format = f + 1;
    return 0;
}

// A blank in the format needs at least one blank in the text, a comma allows blanks around it, and
// other characters must match exactly. "10, 20" against "&l,&l" gives 2, but "10 20" gives 1
// because no comma is found. Text left over after the format is ignored.
int ReadFieldsVA(const char* text, const char* format, va_list args) {
    if (!text || !format)
        return 0;
    va_list ap;
    // The copy leaves the caller's list unconsumed. It is also a true local va_list, whose address
    // can be passed on; a va_list parameter may have decayed to a pointer.
    va_copy(ap, args);
    const char* t = text;
    const char* f = format;
    while (IsBlank(*t))
        ++t;
    int count = 0;
    // Stops as soon as the text runs out, so the destinations of the remaining fields keep their
    // old values.
    while (*f && *t) {
        if (IsBlank(*f)) {
            if (!IsBlank(*t))
                break;
            while (IsBlank(*t))
                ++t;
            while (IsBlank(*f))
                ++f;
        } else if (*f == '&') {
            if (procesa_datos(&ap, &t, &f) != 0)
                break;
            ++count;
        } else if (*f == ',') {
            while (IsBlank(*t))
                ++t;
            if (*t != ',')
                break;
            ++t;
            while (IsBlank(*t))
                ++t;
            ++f;
        } else {
            if (*f != *t)
                break;
            ++f;
            ++t;
        }
    }
    va_end(ap);
    return count;
}

int ReadFieldsV(const char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int count = ReadFieldsVA(text, format, args);
    va_end(args);
    return count;
}
