// Line-kept text data ("ini") files.
//
// A store keeps a file as its list of lines, so that a file read, changed
// and written back keeps every comment, blank line and the order of its
// lines. Lines are '[section]', 'key = value' and ';' comments; a data line
// belongs to the section above it, lines before the first section to none.
// Section and key names compare without regard to case. Lines are never
// edited in place: a change deletes a line and inserts its replacement.
// Index access walks from the nearest of the head, the tail and the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum ArchDatLineKind {
    ARCHDAT_UNCLASSIFIED = 0,
    ARCHDAT_HEAD = 1,
    ARCHDAT_SECTION = 2,
    ARCHDAT_DATA = 3,
    ARCHDAT_COMMENT = 4,
    ARCHDAT_EMPTY = 5,
};

enum {
    ARCHDAT_MAGIC = 0x74614441, // 'A' 'D' 'a' 't'
    ARCHDAT_LINE_MAX = 256,     // longest line kept; longer input lines arrive as several
    ARCHDAT_VALUE_SIZE = 257,   // value buffer of the typed getters
};

struct ArchDatLine {
    ArchDatLine* prev;
    ArchDatLine* next;
    int kind;
    char* text;
    int reported; // already logged as a line that does not read
};

struct ArchDat {
    uint32_t magic;
    int count; // lines including the head (line 0)
    ArchDatLine head;
    ArchDatLine* cursorNode;
    int cursorIndex;
    int caseSensitive;
    char* source;    // the file last loaded, for log lines; null before any
    int sourceStart; // the line after which that file's lines begin
};

ArchDat* ArchDatCreate();
void ArchDatDestroy(ArchDat* store);
int ArchDatLineCount(const ArchDat* store);
ArchDatLine* ArchDatGetLine(ArchDat* store, int index);
// Inserts a copy of text after line position (clamped); 0, or -1 without memory.
int ArchDatInsertLine(ArchDat* store, const char* text, int position);
void ArchDatDeleteLine(ArchDat* store, int index);
int ArchDatLineKind(ArchDat* store, int index);
// Lines of a file through the data-file layer (packs included) / from disk,
// inserted after line position; -1 when the file cannot be opened, else 0.
int ArchDatLoad(ArchDat* store, const char* path, int position);
int ArchDatLoadLocal(ArchDat* store, const char* path, int position);
// The same over text in memory: lines of at most 256 bytes, each cut at its
// first control character other than tab. Returns the number of lines added.
int ArchDatLoadText(ArchDat* store, const char* text, size_t size, int position);
// Lines 1 .. count - 1, each followed by "\n"; -1 on the first failed write.
int ArchDatWrite(const ArchDat* store, FILE* file);

int ArchDatFindSection(ArchDat* store, const char* name, int firstLine);
int ArchDatFindKey(ArchDat* store, const char* key, int firstLine, char* value, int size);
int ArchDatGetLong(ArchDat* store, const char* section, const char* key, int32_t* out);
int ArchDatGetBool(ArchDat* store, const char* section, const char* key, int32_t* out);
int ArchDatGetFloat(ArchDat* store, const char* section, const char* key, float* out);
int ArchDatGetText(ArchDat* store, const char* section, const char* key, char* out, int size);
// The raw value text of section/key into out (ARCHDAT_VALUE_SIZE bytes); false when missing.
bool ArchDatGetValueText(ArchDat* store, const char* section, const char* key, char* out);
// The same, returning the value's line index (0 when missing).
int ArchDatFindValue(ArchDat* store, const char* section, const char* key, char* out);
// Logs, once per line, that the line does not read, with the file's name and
// the line's number in it.
void ArchDatReportLine(ArchDat* store, int index);
// Reports every data line from index first on that holds no '='.
void ArchDatReportLinesWithoutValue(ArchDat* store, int first);
int ArchDatCollectValues(ArchDat* store, const char* section, const char* key, ArchDat* other);
// 1 when the file changed, 0 when the key already had exactly this value, -1 without memory.
int ArchDatSetValue(ArchDat* store, const char* section, const char* key, const char* value);
int ArchDatSetInt(ArchDat* store, const char* section, const char* key, int value);
int ArchDatSetBool(ArchDat* store, const char* section, const char* key, bool value);
