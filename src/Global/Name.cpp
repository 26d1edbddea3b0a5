// CName storage and operations. New text is always built before the old text
// is released, so a name can be set from, or appended with, a piece of its
// own text.
#include "Global/Name.h"

#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Global/fixmempool/FixMemPool.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <strings.h>

namespace {

// The length leaves out the terminating NUL, for which one byte is added here. The text comes back
// unterminated and may be null, so callers test it before they write.
char* AllocText(size_t length) {
    return static_cast<char*>(PoolAlloc(length + 1, MEMORY_TYPE_Name));
}

void FreeText(char* text) {
    if (text)
        PoolFree(text, MEMORY_TYPE_Name);
}

// A copy of at most length characters of text (stopping at its end).
char* CopyText(const char* text, size_t length) {
    // The text need not be terminated within length: "abc" with length 2 copies "ab", and with
    // length 10 it copies three characters into four bytes.
    size_t n = strnlen(text, length);
    char* copy = AllocText(n);
    if (copy) {
        std::memcpy(copy, text, n);
        copy[n] = 0;
    }
    return copy;
}

char* Concat(const char* a, size_t lengthA, const char* b, size_t lengthB) {
    char* text = AllocText(lengthA + lengthB);
    if (text) {
        std::memcpy(text, a, lengthA);
        std::memcpy(text + lengthA, b, lengthB);
        text[lengthA + lengthB] = 0;
    }
    return text;
}

} // namespace

CName::CName(const char* text) : m_text(text ? CopyText(text, std::strlen(text)) : nullptr) {}

CName::CName(const CName& other) : CName(other.m_text) {}

CName::CName(int capacity) : m_text(nullptr) {
    if (capacity > 0) {
        m_text = AllocText(static_cast<size_t>(capacity));
        if (m_text)
            m_text[0] = 0;
    }
}

CName::~CName() {
    Release();
}

void CName::Release() {
    FreeText(m_text);
    m_text = nullptr;
}

void CName::Set(const char* text, int length) {
    if (text == m_text)
        return;
    // A null text or a negative length leaves the name null, while length 0 allocates a one-byte
    // empty text.
    char* copy = (text && length >= 0) ? CopyText(text, static_cast<size_t>(length)) : nullptr;
    FreeText(m_text);
    m_text = copy;
}

CName& CName::operator=(const char* text) {
    Set(text, static_cast<int>(StrLenSafe(text)));
    return *this;
}

CName& CName::operator=(const CName& other) {
    return *this = other.m_text;
}

// Takes over the other name's pointer and leaves that name null, so the text keeps a single owner.
// Without the self test, a self-move would free the text and lose it.
CName& CName::operator=(CName&& other) noexcept {
    if (this != &other) {
        FreeText(m_text);
        m_text = other.m_text;
        other.m_text = nullptr;
    }
    return *this;
}

void CName::Format(const char* format, ...) {
    if (!format) {
        Release();
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // The text is complete in the local buffer before Set releases anything, so an argument may
    // point at this name's own text.
    int length = VFormatString(buffer, sizeof(buffer), format, args);
    va_end(args);
    Set(buffer, length);
}

void CName::Append(const char* text, int length) {
    if (!text || length <= 0)
        return;
    size_t add = strnlen(text, static_cast<size_t>(length));
    size_t old = StrLenSafe(m_text);
    char* joined = Concat(m_text ? m_text : "", old, text, add);
    FreeText(m_text);
    m_text = joined;
}

void CName::Append(const char* text) {
    Append(text, static_cast<int>(StrLenSafe(text)));
}

void CName::Append(const CName& other) {
    Append(other.m_text);
}

// The character has no NUL behind it; the length of 1 keeps strnlen from reading past it.
void CName::Append(char c) {
    Append(&c, 1);
}

int CName::Length() const {
    return static_cast<int>(StrLenSafe(m_text));
}

void CName::MakeLower() {
    // The cast matters for bytes above 127: where char is signed they would be negative, which
    // std::tolower does not accept.
    for (char* p = m_text; p && *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

void CName::MakeUpper() {
    for (char* p = m_text; p && *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

CName CName::Left(int n) const {
    int length = Length();
    // For "castle", an n of 10 becomes 6 and an n of -1 becomes 0. A null name gives a null
    // result, not an empty text.
    n = n < 0 ? 0 : (n > length ? length : n);
    CName result;
    if (m_text)
        result.Set(m_text, n);
    return result;
}

CName CName::Right(int n) const {
    int length = Length();
    n = n < 0 ? 0 : (n > length ? length : n);
    CName result;
    // For "castle" and n = 3 the copy starts at offset 3 and holds "tle".
    if (m_text)
        result.Set(m_text + (length - n), n);
    return result;
}

int CName::Compare(const char* text) const {
    return StrCmpSafe(m_text, text);
}

int CName::CompareNoCase(const char* text) const {
    return StrICmpSafe(m_text, text);
}

// Null equals only null: comparing the pointers first settles two nulls, and the next test keeps
// null apart from "".
bool CName::operator==(const char* text) const {
    if (m_text == text)
        return true;
    if (!m_text || !text)
        return false;
    return strcasecmp(m_text, text) == 0;
}

CName CNameConcat(const CName& a, const CName& b) {
    return CNameConcat(a, b.c_str());
}

CName CNameConcat(const CName& a, const char* b) {
    CName result(a);
    result.Append(b);
    return result;
}

CName CNameConcat(const char* a, const CName& b) {
    CName result(a);
    result.Append(b);
    return result;
}
