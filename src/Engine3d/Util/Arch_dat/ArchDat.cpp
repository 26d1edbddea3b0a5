// Line-kept ini store: the line list, searches by section and key, typed
// getters through the typed-field reader, and setters that keep comments in
// their column.
#include "Engine3d/Util/Arch_dat/ArchDat.h"

#include "Engine3d/Util/EngineError.h"
#include "Engine3d/Util/Arch_dat/TypedFields.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>

namespace {

// Keeps an ini file as a circular, doubly linked list of line nodes around a head embedded in the
// store, and finds, reads and changes values in it. Loaders cut input into pieces and insert each
// one as a line; a getter finds the section, then the key below it, copies the value text and
// hands it to the field reader. Setters build a complete new line and swap it for the old one.
// Lines are addressed by index with the head as 0, so searches can return 0 for not found. Indices
// shift on insert and delete, and the store's cursor must be moved along with them.
char* StrDup(const char* text) {
    size_t n = strlen(text) + 1;
    char* copy = (char*)MemAlloc(n, __FILE__, __LINE__, MEMORY_TYPE_Unknown);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* s) {
    while (IsBlank(*s))
        ++s;
    return s;
}

// The first non-blank character decides. Text without '=' still counts as data, which is what lets
// ArchDatReportLinesWithoutValue find it.
int Classify(const char* text) {
    const char* s = SkipBlanks(text ? text : "");
    if (*s == '[')
        return ARCHDAT_SECTION;
    if (*s == ';')
        return ARCHDAT_COMMENT;
    if (*s == 0)
        return ARCHDAT_EMPTY;
    return ARCHDAT_DATA;
}

// Classifies on first use and caches the answer in the node. The cache holds only as long as a
// node's text is never changed in place.
int KindOf(ArchDatLine* line) {
    if (line->kind == ARCHDAT_UNCLASSIFIED)
        line->kind = Classify(line->text);
    return line->kind;
}

int NamesCompare(const ArchDat* store, const char* a, const char* b, size_t n) {
    return store->caseSensitive ? strncmp(a, b, n) : strncasecmp(a, b, n);
}

// Where the value of a data line starts and ends (before its ';' and trailing blanks).
bool ValueSpan(const char* line, const char* key, const ArchDat* store, const char** start, const char** end) {
    // For key "Vol" the line "Vol = 5 ; loud" gives the span "5". "Volume = 5" is refused, because
    // after the three matching letters comes 'u' and not '='. An empty value gives start equal to
    // end and still succeeds, and a value can't contain ';'.
    const char* s = SkipBlanks(line);
    size_t n = strlen(key);
    if (NamesCompare(store, s, key, n) != 0)
        return false;
    s = SkipBlanks(s + n);
    if (*s != '=')
        return false;
    s = SkipBlanks(s + 1);
    const char* e = strchr(s, ';');
    if (!e)
        e = s + strlen(s);
    while (e > s && IsBlank(e[-1]))
        --e;
    *start = s;
    *end = e;
    return true;
}

// Appends a line piece of an input file: cut at the first control character but tab.
int InsertPiece(ArchDat* store, char* piece, int* position) {
    // The cut also removes the line end, "\r\n" as well as "\n", so stored text has none and a
    // blank input line becomes an empty string.
    for (char* s = piece; *s; ++s) {
        if ((unsigned char)*s < 32 && *s != '\t') {
            *s = 0;
            break;
        }
    }
    if (ArchDatInsertLine(store, piece, *position) != 0)
        return -1;
    ++*position; // callers clamp the first position
    return 0;
}

// Reads pieces of at most 256 bytes, each ending after its line feed.
template <typename ReadPiece> int LoadPieces(ArchDat* store, int position, const char* path, ReadPiece readPiece) {
    char piece[ARCHDAT_LINE_MAX + 1];
    // Cleared so that the check after the loop doesn't report an error left over from earlier
    // calls.
    errno = 0;
    if (position < 0)
        position = 0;
    if (position > store->count - 1)
        position = store->count - 1;
    MemFree(store->source);
    store->source = StrDup(path);
    // Taken before the loop moves position on; ArchDatReportLine subtracts it to get line numbers
    // within the file.
    store->sourceStart = position;
    while (readPiece(piece, (int)sizeof(piece))) {
        if (InsertPiece(store, piece, &position) != 0)
            break;
    }
    // A read error is only reported: the lines inserted up to then stay, and the result is still
    // 0.
    if (errno != 0)
        ReportEngineErrorText(1, "%s (%s)", strerror(errno), path);
    return 0;
}

} // namespace

ArchDat* ArchDatCreate() {
    ArchDat* store = (ArchDat*)MemAlloc(sizeof(ArchDat), __FILE__, __LINE__, MEMORY_TYPE_Unknown);
    if (!store)
        return nullptr;
    // Zeroing also makes name comparison ignore case and leaves the source name null.
    memset(store, 0, sizeof(*store));
    store->magic = ARCHDAT_MAGIC;
    // The head counts as a line, so an empty store has count 1 and valid line indices run from 1
    // to count - 1.
    store->count = 1;
    store->head.prev = store->head.next = &store->head;
    store->head.kind = ARCHDAT_HEAD;
    store->cursorNode = nullptr;
    store->cursorIndex = -1;
    return store;
}

// A null store or one with the wrong magic is ignored. The head is part of the store's own block,
// so the loop frees only the nodes after it.
void ArchDatDestroy(ArchDat* store) {
    if (!store || store->magic != ARCHDAT_MAGIC)
        return;
    ArchDatLine* line = store->head.next;
    while (line != &store->head) {
        ArchDatLine* next = line->next;
        MemFree(line->text);
        MemFree(line);
        line = next;
    }
    MemFree(store->source);
    store->magic = 0;
    MemFree(store);
}

int ArchDatLineCount(const ArchDat* store) {
    return store ? store->count - 1 : 0;
}

// Index 0 yields the head, whose text is null; an index outside 0 to count - 1 yields null. Even a
// plain lookup moves the cursor, so the store can't be const here.
ArchDatLine* ArchDatGetLine(ArchDat* store, int index) {
    if (!store || index < 0 || index >= store->count)
        return nullptr;
    ArchDatLine* node = &store->head;
    int at = 0;
    int fromTail = store->count - index; // steps backwards from the head
    if (store->cursorNode && std::abs(store->cursorIndex - index) < std::min(index, fromTail)) {
        node = store->cursorNode;
        at = store->cursorIndex;
    } else if (fromTail < index) {
        at = store->count; // the head seen from the end
    }
    while (at < index) {
        node = node->next;
        ++at;
    }
    while (at > index) {
        node = node->prev;
        --at;
    }
    store->cursorNode = node;
    store->cursorIndex = index;
    return node;
}

int ArchDatInsertLine(ArchDat* store, const char* text, int position) {
    if (!store)
        return -1;
    // Position 0 inserts before the first line and count - 1 appends; values beyond these are
    // pulled to the nearer end.
    if (position < 0)
        position = 0;
    if (position > store->count - 1)
        position = store->count - 1;
    ArchDatLine* line = (ArchDatLine*)MemAlloc(sizeof(ArchDatLine), __FILE__, __LINE__, MEMORY_TYPE_Unknown);
    char* copy = StrDup(text ? text : "");
    // Both allocations are checked before the list is touched, so a failure leaves the store as it
    // was.
    if (!line || !copy) {
        MemFree(line);
        MemFree(copy);
        return -1;
    }
    ArchDatLine* after = ArchDatGetLine(store, position);
    line->text = copy;
    line->kind = ARCHDAT_UNCLASSIFIED;
    line->reported = 0;
    line->prev = after;
    line->next = after->next;
    after->next->prev = line;
    after->next = line;
    ++store->count;
    // The new node sits one past position. Leaving the cursor on it means the next line of a load
    // is inserted without a walk.
    store->cursorNode = line;
    store->cursorIndex = position + 1;
    return 0;
}

void ArchDatDeleteLine(ArchDat* store, int index) {
    // Index 0 is refused, because the head must never be unlinked.
    if (!store || index < 1 || index >= store->count)
        return;
    ArchDatLine* line = ArchDatGetLine(store, index);
    line->prev->next = line->next;
    line->next->prev = line->prev;
    // The cursor was just set to the node being freed, so it steps back to the previous one, at
    // worst the head with index 0.
    store->cursorNode = line->prev;
    store->cursorIndex = index - 1;
    --store->count;
    MemFree(line->text);
    MemFree(line);
}

int ArchDatLineKind(ArchDat* store, int index) {
    ArchDatLine* line = ArchDatGetLine(store, index);
    return line ? KindOf(line) : ARCHDAT_UNCLASSIFIED;
}

// A failed open returns before the store is touched, so its lines and source name remain.
int ArchDatLoad(ArchDat* store, const char* path, int position) {
    if (!store || !path)
        return -1;
    cStdFile* file = StdFileOpen(path, "rb");
    if (!file)
        return -1;
    LoadPieces(store, position, path, [file](char* piece, int size) { return StdFileGets(piece, size, file); });
    StdFileClose(file);
    return 0;
}

int ArchDatLoadLocal(ArchDat* store, const char* path, int position) {
    if (!store || !path)
        return -1;
    FILE* file = OpenLocalFile(path, "rb", 0);
    if (!file)
        return -1;
    LoadPieces(store, position, path, [file](char* piece, int size) { return fgets(piece, size, file); });
    fclose(file);
    return 0;
}

int ArchDatLoadText(ArchDat* store, const char* text, size_t size, int position) {
    if (!store || !text)
        return 0;
    if (position < 0)
        position = 0;
    if (position > store->count - 1)
        position = store->count - 1;
    int added = 0;
    char piece[ARCHDAT_LINE_MAX + 1];
    size_t at = 0;
    while (at < size) {
        size_t n = 0;
        // A piece ends after a line feed or at 256 bytes, leaving room for the terminator: a
        // 300-byte line becomes two lines of 256 and 44 bytes. Text without a final line feed
        // still yields its last line.
        while (at < size && n < ARCHDAT_LINE_MAX) {
            char c = text[at++];
            piece[n++] = c;
            if (c == '\n')
                break;
        }
        piece[n] = 0;
        if (InsertPiece(store, piece, &position) != 0)
            break;
        ++added;
    }
    return added;
}

int ArchDatWrite(const ArchDat* store, FILE* file) {
    if (!store || !file)
        return -1;
    // Starts after the head, which has no text, and puts back the line feed that loading cut off.
    for (const ArchDatLine* line = store->head.next; line != &store->head; line = line->next) {
        if (fputs(line->text, file) < 0 || fputc('\n', file) == EOF)
            return -1;
    }
    return 0;
}

// Returns the first matching header at or after firstLine. Blanks inside the brackets are skipped,
// so "[ Video ]" matches "Video".
int ArchDatFindSection(ArchDat* store, const char* name, int firstLine) {
    if (!store || !name)
        return 0;
    if (firstLine <= 0)
        firstLine = 1;
    size_t n = strlen(name);
    for (int i = firstLine; i < store->count; ++i) {
        ArchDatLine* line = ArchDatGetLine(store, i);
        if (KindOf(line) != ARCHDAT_SECTION)
            continue;
        const char* s = SkipBlanks(SkipBlanks(line->text) + 1);
        if (NamesCompare(store, s, name, n) != 0 || strnlen(s, n) < n)
            continue;
        // Requiring the bracket right after the name keeps "Video" from matching "[Videos]".
        if (*SkipBlanks(s + n) == ']')
            return i;
    }
    return 0;
}

int ArchDatFindKey(ArchDat* store, const char* key, int firstLine, char* value, int size) {
    // The search must start below the header: starting on the header itself would end it at once
    // with 0.
    if (!store || !key || firstLine <= 0)
        return 0;
    for (int i = firstLine; i < store->count; ++i) {
        ArchDatLine* line = ArchDatGetLine(store, i);
        int kind = KindOf(line);
        // The next header ends the section, so a key of the same name further down is never taken.
        if (kind == ARCHDAT_SECTION)
            return 0;
        if (kind != ARCHDAT_DATA)
            continue;
        const char *start, *end;
        if (!ValueSpan(line->text, key, store, &start, &end))
            continue;
        // A value longer than the buffer is cut to size - 1 bytes and terminated. With a null
        // buffer the call only locates the line.
        if (value && size > 0) {
            size_t n = (size_t)(end - start);
            if (n > (size_t)size - 1)
                n = (size_t)size - 1;
            memcpy(value, start, n);
            value[n] = 0;
        }
        return i;
    }
    return 0;
}

// Looks only in the first section of that name, and takes the first of duplicate keys. A given out
// buffer must hold ARCHDAT_VALUE_SIZE bytes.
int ArchDatFindValue(ArchDat* store, const char* section, const char* key, char* out) {
    int s = ArchDatFindSection(store, section, 1);
    return s > 0 ? ArchDatFindKey(store, key, s + 1, out, ARCHDAT_VALUE_SIZE) : 0;
}

bool ArchDatGetValueText(ArchDat* store, const char* section, const char* key, char* out) {
    return ArchDatFindValue(store, section, key, out) > 0;
}

void ArchDatReportLine(ArchDat* store, int index) {
    ArchDatLine* line = index > 0 ? ArchDatGetLine(store, index) : nullptr;
    if (!line || line->reported)
        return;
    line->reported = 1;
    const bool fromFile = store->source && index > store->sourceStart;
    DebugPrintf("WARNING : '%s' line %d does not read: '%s'\n", store->source ? store->source : "(no file)",
                fromFile ? index - store->sourceStart : index, line->text);
}

void ArchDatReportLinesWithoutValue(ArchDat* store, int first) {
    for (int i = first > 0 ? first : 1; store && i < store->count; ++i) {
        ArchDatLine* line = ArchDatGetLine(store, i);
        if (KindOf(line) == ARCHDAT_DATA && !strchr(line->text, '='))
            ArchDatReportLine(store, i);
    }
}

namespace {

// One number field of section/key: -1 when missing, -2 (the line reported)
// when its value does not read.
int GetNumber(ArchDat* store, const char* section, const char* key, const char* format, void* out) {
    // The output pointer is untyped here, so each caller must pair its format with the right
    // variable type. The typed getters fold both failure codes into -1.
    char value[ARCHDAT_VALUE_SIZE];
    const int line = ArchDatFindValue(store, section, key, value);
    if (line <= 0)
        return -1;
    if (ReadFieldsV(value, format, out) == 1)
        return 0;
    ArchDatReportLine(store, line);
    return -2;
}

} // namespace

int ArchDatGetLong(ArchDat* store, const char* section, const char* key, int32_t* out) {
    return GetNumber(store, section, key, "&l", out) == 0 ? 0 : -1;
}

int ArchDatGetBool(ArchDat* store, const char* section, const char* key, int32_t* out) {
    return GetNumber(store, section, key, "&(tipo_si_no)l", out) == 0 ? 0 : -1;
}

int ArchDatGetFloat(ArchDat* store, const char* section, const char* key, float* out) {
    return GetNumber(store, section, key, "&f", out) == 0 ? 0 : -1;
}

int ArchDatGetText(ArchDat* store, const char* section, const char* key, char* out, int size) {
    char value[ARCHDAT_VALUE_SIZE];
    // A missing key returns before out is written, so a default placed there by the caller
    // survives.
    if (!out || size <= 0 || !ArchDatGetValueText(store, section, key, value))
        return -1;
    return ReadFieldsV(value, "&.*t", size - 1, out) == 1 ? 0 : -1;
}

// Appends the value of each matching key in the section to the other store, in file order. The
// result is -1 only when the section is missing; a section without the key gives 0 and adds
// nothing.
int ArchDatCollectValues(ArchDat* store, const char* section, const char* key, ArchDat* other) {
    int s = ArchDatFindSection(store, section, 1);
    if (s <= 0)
        return -1;
    char value[ARCHDAT_VALUE_SIZE];
    for (int i = s + 1;;) {
        int found = ArchDatFindKey(store, key, i, value, (int)sizeof(value));
        if (found <= 0)
            break;
        ArchDatInsertLine(other, value, other->count - 1);
        // Resuming one line past the match is what lets duplicates be found and the loop end.
        i = found + 1;
    }
    return 0;
}

int ArchDatSetValue(ArchDat* store, const char* section, const char* key, const char* value) {
    if (!store || !section || !key)
        return -1;
    if (!value)
        value = "";
    char line[ARCHDAT_LINE_MAX + 1];
    int s = ArchDatFindSection(store, section, 1);
    if (s <= 0) {
        // Separates the new section from earlier content by an empty line; a store without lines
        // gets the header alone.
        if (store->count > 1 && ArchDatInsertLine(store, "", store->count - 1) != 0)
            return -1;
        // The 254-character limit leaves room for both brackets within the 256-character line.
        snprintf(line, sizeof(line), "[%.254s]", section);
        if (ArchDatInsertLine(store, line, store->count - 1) != 0)
            return -1;
        s = store->count - 1;
    }
    int found = ArchDatFindKey(store, key, s + 1, nullptr, 0);
    if (found <= 0) {
        int after = s;
        for (int i = s + 1; i < store->count; ++i) {
            int kind = ArchDatLineKind(store, i);
            if (kind == ARCHDAT_SECTION)
                break;
            if (kind == ARCHDAT_DATA)
                after = i;
        }
        snprintf(line, sizeof(line), "%s = %s", key, value);
        return ArchDatInsertLine(store, line, after) == 0 ? 1 : -1;
    }
    const char* old = ArchDatGetLine(store, found)->text;
    const char *start, *end;
    ValueSpan(old, key, store, &start, &end);
    size_t oldLength = (size_t)(end - start);
    // The comparison is byte for byte, case included; an equal value leaves the line untouched.
    if (strlen(value) == oldLength && memcmp(start, value, oldLength) == 0)
        return 0;
    // prefix up to the old value, the new value, then a comment kept at its column
    size_t prefix = (size_t)(start - old);
    const char* rest = SkipBlanks(end);
    size_t restColumn = (size_t)(rest - old);
    size_t n = prefix < (size_t)ARCHDAT_LINE_MAX ? prefix : (size_t)ARCHDAT_LINE_MAX;
    memcpy(line, old, n);
    for (const char* v = value; *v && n < ARCHDAT_LINE_MAX; ++v)
        line[n++] = *v;
    if (*rest) {
        // Setting "100" in "Vol = 5   ; loud" ends the value at column 9, and one blank brings the
        // ';' back to column 10. A value that reaches past that column pushes the comment right.
        while (n < restColumn && n < ARCHDAT_LINE_MAX)
            line[n++] = ' ';
        for (const char* r = rest; *r && n < ARCHDAT_LINE_MAX; ++r)
            line[n++] = *r;
    }
    line[n] = 0;
    // Deleting frees the old text, so the new line must be complete by now. Inserting after found
    // - 1 gives it the same index.
    ArchDatDeleteLine(store, found);
    return ArchDatInsertLine(store, line, found - 1) == 0 ? 1 : -1;
}

int ArchDatSetInt(ArchDat* store, const char* section, const char* key, int value) {
    // Enough for the longest 32-bit value, "-2147483648", which needs 12 bytes with its
    // terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    return ArchDatSetValue(store, section, key, text);
}

// Stores the words SI and NO instead of digits; the result codes are those of ArchDatSetValue.
int ArchDatSetBool(ArchDat* store, const char* section, const char* key, bool value) {
    return ArchDatSetValue(store, section, key, value ? "SI" : "NO");
}
