// Helpers on plain NUL-terminated texts.
//
// Every function accepts null texts: comparisons sort a null text after any
// real text, lengths of null are 0. Formatting into a fixed buffer always
// terminates and cuts what does not fit; results are the written length.
// The FNV-1a hashes key the language table, the pack index and type tests,
// so their values are part of the data formats and must never change.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// -1, 0 or 1; equal pointers (both null included) are 0, a null side sorts last.
int StrCmpSafe(const char* a, const char* b);
int StrICmpSafe(const char* a, const char* b);
size_t StrLenSafe(const char* text);

// Copies at most size - 1 characters; the buffer is always terminated.
void StrCopyN(char* buffer, const char* text, size_t size);

// printf into buffer, cut to size - 1 characters; returns the written length
// (0 and nothing written for a null buffer or format or a size of 0).
int VFormatString(char* buffer, size_t size, const char* format, va_list args);
int FormatString(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats after the text already in the buffer; size is the whole buffer.
int StrAppendFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// In place: drops leading and trailing characters below 33 (blanks, controls).
char* TrimSpaces(char* text);

// First line feed (10), unit separator (31) or blank (32), null when none.
const char* FindWordBreak(const char* text);
char* FindWordBreak(char* text);

// True when text starts with prefixLength characters of prefix followed by
// two decimal digits; *number gets their value (0..99).
bool MatchPrefixNumber(const char* text, const char* prefix, int prefixLength, int* number);

// Splits "c:\dir\file.name.ext" into "file.name", "\dir\", ".ext" and "c:".
// Any out may be null; each part is never longer than the path.
void StrSplitPath(const char* path, char* name, char* directory, char* extension, char* drive);

// FNV-1a; fold turns A-Z into a-z (only those bytes) before hashing.
uint32_t HashString32(const char* text, bool fold);
uint64_t HashString64(const char* text, bool fold);

// The FNV-1a constants and one step of each form, for code that hashes
// while it walks a text of its own.
constexpr uint32_t kFnv32Basis = 0x811C9DC5u;
constexpr uint32_t kFnv32Prime = 16777619u;
constexpr uint64_t kFnv64Basis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnv64Prime = 0x100000001B3ull;
inline uint32_t HashStep32(uint32_t h, uint32_t byte) {
    return (h ^ byte) * kFnv32Prime;
}
inline uint64_t HashStep64(uint64_t h, uint64_t byte) {
    return (h ^ byte) * kFnv64Prime;
}

// One step of the symbol tables' 28-bit hash: shift in a byte and fold the
// top nibble back (a no-op while it is zero, so no branch is needed).
inline uint32_t SymbolHashStep(uint32_t h, uint32_t byte) {
    h = (h << 4) + byte;
    return (h ^ ((h >> 24) & 0xF0u)) & 0x0FFFFFFFu;
}
