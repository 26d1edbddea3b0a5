// The line reader under the engine's 3D text data files.
//
// Open files form a stack: an inner file pushed while another is being read
// gives the outer one back its line and cursor when it is closed. Text reads
// hand out logical lines (blank and '#' comment lines skipped, comments and
// trailing blanks cut) and move one process-wide cursor through the current
// line; raw reads take bytes straight from the same file, so a caller uses
// one style per file. Errors are reported with the file's name and reading
// goes on. A file that failed to open reads as an empty file.
#pragma once

#include <cstddef>

enum { LEEDATOS_LINE_SIZE = 1024, LEEDATOS_NAME_SIZE = 260 };

void LeeDatosOpen(const char* prefix, const char* name, bool binary);
// The system error number read after closing.
int LeeDatosClose();
// 0 with the cursor on the line's first character, -1 at end of file.
int LeeDatosNextLine();
void LeeDatosExpect(const char* expected);
void LeeDatosReadToken(const char* expected, char* buffer, int size);
void LeeDatosReadQuoted(char* buffer, int size);
void LeeDatosReadQuotedField(const char* expected, char* buffer, int size);
void LeeDatosScanInt(const char* expected, int* value);
int LeeDatosGetByte();
// The bytes actually read (the rest of the buffer is zero-filled).
size_t LeeDatosReadBytes(void* buffer, size_t count);
void LeeDatosError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The read cursor in the current line (an empty text without an open file);
// callers that parse values move it with LeeDatosSetCursor. Inline: the scene
// reader moves it several times for every number.
namespace leedatos_detail {
extern char* g_cursor;
extern char g_emptyLine[16];
} // namespace leedatos_detail
inline const char* LeeDatosCursor() {
    return leedatos_detail::g_cursor;
}
inline void LeeDatosSetCursor(const char* cursor) {
    leedatos_detail::g_cursor = const_cast<char*>(cursor ? cursor : leedatos_detail::g_emptyLine);
}
// The unread bytes of the current file's read block, for a caller that
// reads a usual line in place: they end at a zero byte (the block's end or
// one in the file), so a scan needs no other bound, and a load of sixteen
// bytes from any of them stays inside memory. Empty without a file.
const char* LeeDatosPendingBytes();
// The pending bytes up to next (past a line feed found in them) taken as
// the line just read, used up: the cursor is left at an empty text.
void LeeDatosTakeLine(const char* next);
// Name of the file on top of the stack ("" when none).
const char* LeeDatosFileName();
// Bytes between the file position and the end (0 without a file): the bound
// for every count a reader takes from the file.
long LeeDatosBytesLeft();
bool LeeDatosIsOpen();
// True when the last line read (LeeDatosNextLine, LeeDatosExpect) met the end of the file.
bool LeeDatosAtEnd();
