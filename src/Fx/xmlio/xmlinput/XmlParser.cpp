// Streaming XML reader core: tokenizer, table dispatch, skipping and value conversion.
//
// Bytes are taken one at a time through Peek/Take over the refillable buffer;
// a byte 0xFF reads as the end of input. Deep recursion happens only through
// handlers, so the per-level stack use is kept small (token texts of tags live
// in pool nodes or small buffers; text chunks live in leaf functions).
#include "Fx/xmlio/xmlinput/XmlParser.h"

#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Called when every buffered byte has been consumed. Loads the next block and returns its first
// byte without taking it, or -1 at the end. The old fill count is added to position before the
// buffer is reused, so XmlPosition runs on without a jump.
inline int Refill(XmlParser* p) {
    if (p->endOfInput)
        return -1;
    p->position += p->filled;
    p->filled = 0;
    p->cursor = p->buffer;
    size_t n = p->input && p->input->read ? p->input->read(p->input, p->buffer, (size_t)p->capacity) : 0;
    if (n > (size_t)p->capacity)
        n = (size_t)p->capacity;
    // A read of 0 bytes ends the input for good: endOfInput stops later calls from asking the
    // reader again.
    if (n == 0) {
        p->endOfInput = true;
        return -1;
    }
    p->filled = (int)n;
    return (unsigned char)p->buffer[0] == 0xFF ? -1 : (unsigned char)p->buffer[0];
}

// Looks at the next byte without consuming it. The unsigned cast keeps bytes from 0x80 up apart
// from the -1 that means end. On 0xFF the cursor stays put, so each further call reports the end
// again.
inline int Peek(XmlParser* p) {
    if (p->cursor < p->buffer + p->filled) {
        int c = (unsigned char)*p->cursor;
        return c == 0xFF ? -1 : c;
    }
    return Refill(p);
}

// Moves the cursor only; the caller must account for line and column itself. Valid only after a
// Peek that returned a character.
inline void Skip(XmlParser* p) {
    ++p->cursor;
}

// Takes the character c just peeked and moves the text position past it.
inline void Take(XmlParser* p, int c) {
    ++p->cursor;
    if (c == '\n') {
        ++p->line;
        p->column = 0;
    } else {
        ++p->column;
    }
}

// Makes at least n bytes visible from the cursor unless the input ends first.
int Ensure(XmlParser* p, int n) {
    int avail = (int)(p->buffer + p->filled - p->cursor);
    if (avail >= n || p->endOfInput)
        return avail;
    // The unread tail moves to the front to make room behind it, so pointers into the buffer taken
    // before this call are stale afterwards. n must not exceed the capacity.
    int consumed = (int)(p->cursor - p->buffer);
    memmove(p->buffer, p->cursor, (size_t)avail);
    p->position += consumed;
    p->cursor = p->buffer;
    p->filled = avail;
    // A reader may deliver fewer bytes than asked for, hence the loop until n bytes are there or
    // the input ends.
    while (p->filled < n && !p->endOfInput) {
        size_t room = (size_t)(p->capacity - p->filled);
        size_t got = p->input && p->input->read ? p->input->read(p->input, p->buffer + p->filled, room) : 0;
        if (got > room)
            got = room;
        if (got == 0)
            p->endOfInput = true;
        p->filled += (int)got;
    }
    return p->filled;
}

inline bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}
inline bool IsBreak(int c) {
    return c == '\r' || c == '\n';
}

// Appends one code point as 1 to 4 bytes: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. The
// caller has already limited the code to 0x10FFFF, so four bytes are enough.
void AddUtf8(unsigned code, char* out, int* n) {
    if (code < 0x80) {
        out[(*n)++] = (char)code;
    } else if (code < 0x800) {
        out[(*n)++] = (char)(0xC0 | (code >> 6));
        out[(*n)++] = (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out[(*n)++] = (char)(0xE0 | (code >> 12));
        out[(*n)++] = (char)(0x80 | ((code >> 6) & 0x3F));
        out[(*n)++] = (char)(0x80 | (code & 0x3F));
    } else {
        out[(*n)++] = (char)(0xF0 | (code >> 18));
        out[(*n)++] = (char)(0x80 | ((code >> 12) & 0x3F));
        out[(*n)++] = (char)(0x80 | ((code >> 6) & 0x3F));
        out[(*n)++] = (char)(0x80 | (code & 0x3F));
    }
}

constexpr int kMaxReference = 12; // "&#x10FFFF;" and a margin

// A reference at text[0] == '&' within avail bytes: its length and the decoded
// bytes (at most 4), or 0 when it is not one of the standard references.
int ParseReference(const char* text, int avail, char* out, int* outLength) {
    // The search for ';' is bounded, so a lone '&' in long text costs a few comparisons. In "&lt;"
    // the semicolon is at 3, the body has 2 characters and the result is 4.
    int limit = avail < kMaxReference ? avail : kMaxReference;
    int semi = -1;
    for (int i = 1; i < limit; ++i) {
        if (text[i] == ';') {
            semi = i;
            break;
        }
    }
    // Covers both a missing semicolon and the empty "&;".
    if (semi < 2)
        return 0;
    const char* body = text + 1;
    int bodyLength = semi - 1;
    *outLength = 0;
    static const struct {
        const char* name;
        char c;
    } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    if (body[0] != '#') {
        for (const auto& n : named) {
            if ((int)strlen(n.name) == bodyLength && memcmp(n.name, body, (size_t)bodyLength) == 0) {
                out[(*outLength)++] = n.c;
                return semi + 1;
            }
        }
        return 0;
    }
    bool hex = bodyLength > 1 && (body[1] == 'x' || body[1] == 'X');
    int start = hex ? 2 : 1;
    // Rejects "&#;" and "&#x;", which have no digits.
    if (start >= bodyLength)
        return 0;
    unsigned code = 0;
    for (int i = start; i < bodyLength; ++i) {
        int c = (unsigned char)body[i], d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return 0;
        code = code * (hex ? 16u : 10u) + (unsigned)d;
        // Checked after each digit, so the code cannot overflow however many digits follow.
        // "&#65;" runs through 6 and 65 and yields 'A' with a length of 5.
        if (code > 0x10FFFF)
            return 0;
    }
    // Zero would end the text early for anyone reading it as a C string, and the surrogate range
    // holds no characters of its own.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    AddUtf8(code, out, outLength);
    return semi + 1;
}

// Character data up to the next '<' into out (at most cap bytes), references
// decoded; normalize turns CR and CR LF into LF. *ended is set when the input
// ended before a '<'. Returns the count.
int ReadCharData(XmlParser* p, char* out, int cap, bool normalize, bool* ended) {
    int n = 0;
    *ended = false;
    while (n < cap) {
        int c = Peek(p);
        if (c < 0) {
            *ended = true;
            break;
        }
        if (c == '<')
            break;
        if (c == '&') {
            // A reference may straddle two buffer fills, so its bytes are gathered first. Ensure
            // can move the buffer, which is why p->cursor is read only after it.
            int avail = Ensure(p, kMaxReference);
            char decoded[4];
            int decodedLength = 0;
            int used = ParseReference(p->cursor, avail, decoded, &decodedLength);
            if (used > 0) {
                // The reference stays unread when its bytes do not fit, so the next call decodes
                // it whole. The returned count can therefore be a little below cap although more
                // text follows.
                if (n + decodedLength > cap)
                    break;
                memcpy(out + n, decoded, (size_t)decodedLength);
                n += decodedLength;
                p->cursor += used;
                p->column += used;
                continue;
            }
        }
        // An '&' that starts no valid reference arrives here too and is kept as an ordinary
        // character.
        Take(p, c);
        if (c == '\r' && normalize) {
            // The LF of a CR LF pair is dropped with Skip, so the pair counts as one line. This
            // Peek may refill the buffer, which is fine because c is already held in a local.
            if (Peek(p) == '\n')
                Skip(p);
            ++p->line;
            p->column = 0;
            c = '\n';
        }
        out[n++] = (char)c;
    }
    return n;
}

// Skips character data up to the next '<'; false when the input ended first.
bool SkipCharData(XmlParser* p) {
    for (;;) {
        if (Peek(p) < 0)
            return false;
        char* end = p->buffer + p->filled;
        // Searches a whole buffer at a time instead of byte by byte; the loop below then only
        // updates line and column. The '<' itself stays unread for the tokenizer.
        char* lt = (char*)memchr(p->cursor, '<', (size_t)(end - p->cursor));
        char* stop = lt ? lt : end;
        for (char* s = p->cursor; s < stop; ++s) {
            // The end marker may come before the '<' that was found, in which case that '<' is no
            // longer part of the input.
            if ((unsigned char)*s == 0xFF) {
                stop = s;
                lt = nullptr;
                break;
            }
            if (*s == '\n') {
                ++p->line;
                p->column = 0;
            } else {
                ++p->column;
            }
        }
        p->cursor = stop;
        if (lt)
            return true;
        if (p->cursor < end)
            return false; // stopped on 0xFF
    }
}

// Skips up to and including the terminator ("-->", "]]>", "]>", "?>").
int SkipPast(XmlParser* p, const char* terminator) {
    int n = (int)strlen(terminator);
    // The last three characters taken. It starts empty, so the characters of the opening token do
    // not count: the '>' in "<!-->" does not close the comment. As it slides by one, "--->" is
    // recognized too.
    char window[4] = {0, 0, 0, 0};
    for (;;) {
        int c = Peek(p);
        if (c < 0)
            return XML_STATUS_PREMATURE_EOF;
        Take(p, c);
        window[0] = window[1];
        window[1] = window[2];
        window[2] = (char)c;
        // Two-character terminators compare just the character before '>', three-character ones
        // the two before it.
        if (c == '>' && window[1] == terminator[n - 2] && (n == 2 || window[0] == terminator[0]))
            return XML_STATUS_OK;
    }
}

// Keeps counting past the end of the buffer while storing nothing there, so the caller finds the
// overflow in the flag and must test it before using n as a length.
inline void Emit(char* buffer, int size, int* n, bool* overflow, int c) {
    if (*n < size)
        buffer[*n] = (char)c;
    else
        *overflow = true;
    ++*n;
}

// Returns null when the pool is used up. The pool is shared by all open elements, so attributes of
// outer elements still being handled reduce what is left.
XmlAttrNode* TakeNode(XmlParser* p) {
    XmlAttrNode* node = p->freeNodes;
    if (!node)
        return nullptr;
    p->freeNodes = node->next;
    // empty texts are as good as zeroed buffers, and 2 KB per tag token adds up
    node->next = nullptr;
    node->name[0] = 0;
    node->value[0] = 0;
    ++p->nodesInUse;
    return node;
}

void ReturnNodes(XmlParser* p, XmlAttrNode* list) {
    while (list) {
        // Read first, because the next line reuses the link for the free list. A single node works
        // as a list, since TakeNode clears its link.
        XmlAttrNode* next = list->next;
        list->next = p->freeNodes;
        p->freeNodes = list;
        --p->nodesInUse;
        list = next;
    }
}

// Looks up an element by name or, when name is null, the first entry of the given kind. The first
// match in table order wins, with a nested table searched at the place where it is listed. *data
// is changed only if a match lies in a nested table. The nesting limit ends the recursion for
// tables that refer to themselves.
const XML::HandlerEntry* FindEntry(const XML::HandlerEntry* table, void** data, const char* name, int kind,
                                   int nesting) {
    if (!table || nesting > 16)
        return nullptr;
    const XML::HandlerEntry* catchAll = nullptr;
    for (const XML::HandlerEntry* e = table; e->kind != XML_ENTRY_END; ++e) {
        if (e->kind == XML_ENTRY_NESTED) {
            void* inner = *data;
            const XML::HandlerEntry* found =
                FindEntry((const XML::HandlerEntry*)e->target, &inner, name, kind, nesting + 1);
            if (found) {
                // A width other than 0 means the nested table describes a member at offset inside
                // the outer object. Otherwise a given pointer replaces the object, and with
                // neither the outer object is used. Offsets of several levels add up: 16 outside
                // and 8 inside give 24.
                if (e->width != 0)
                    inner = inner ? (char*)inner + e->offset : inner;
                else if (e->extra1.pointer)
                    inner = const_cast<void*>(e->extra1.pointer);
                *data = inner;
                return found;
            }
            continue;
        }
        if (name) {
            if (e->name && e->kind != XML_ENTRY_CHARDATA && e->kind != XML_ENTRY_CDATA &&
                e->kind != XML_ENTRY_COMMENT && strcmp(e->name, name) == 0)
                return e;
            // only the outer table's catch-all applies, after every named entry
            if (!e->name && e->kind == XML_ENTRY_HANDLER && !catchAll && nesting == 0)
                catchAll = e;
        } else if (e->kind == kind) {
            return e;
        }
    }
    // Still null in a search by kind, since only a search by name sets it.
    return catchAll;
}

int DefaultElementCallback(XmlParser*, const XML::HandlerEntry* entry, XML::Element* element, void* data) {
    if (!entry->target)
        return XML_STATUS_OK;
    XML::ElementHandler handler = reinterpret_cast<XML::ElementHandler>(const_cast<void*>(entry->target));
    // A pointer stored in the entry takes precedence over the object handed down through the
    // tables.
    void* arg = entry->extra1.pointer ? const_cast<void*>(entry->extra1.pointer) : data;
    return handler(*element, arg);
}

int DefaultTextCallback(XmlParser*, const char* text, int length, const XML::HandlerEntry* entry, void* data) {
    if (!entry || !entry->target)
        return XML_STATUS_OK;
    XML::TextHandler handler = reinterpret_cast<XML::TextHandler>(const_cast<void*>(entry->target));
    void* arg = entry->extra1.pointer ? const_cast<void*>(entry->extra1.pointer) : data;
    return handler(text, length, arg);
}

// Consumes everything until the depth has dropped to targetDepth, calling no handlers. Entered at
// depth 3 with target 2, a child "<a/>" goes to 4 and back to 3, and the closing tag of the
// element itself then ends the loop. It uses a loop rather than recursion, so deeply nested
// unknown content needs no extra stack.
int SkipSubtree(XmlParser* p, int targetDepth) {
    char token[XML_ATTR_VALUE_SIZE];
    while (p->depth > targetDepth) {
        // Moves to the next '<', so the tokenizer below always starts on markup.
        if (!SkipCharData(p))
            return XML_STATUS_PREMATURE_EOF;
        int length = (int)sizeof(token);
        int t = XmlReadToken(p, token, &length, false);
        switch (t) {
        case XML_TOKEN_END:
            return XML_STATUS_PREMATURE_EOF;
        case XML_TOKEN_MALFORMED:
            return XML_STATUS_NOT_WELL_FORMED;
        case XML_TOKEN_START_TAG:
            ++p->depth;
            // Attributes are read as tokens rather than skipped to the next '>', because a quoted
            // value may itself contain '>' or '/>'.
            for (;;) {
                length = (int)sizeof(token);
                int u = XmlReadToken(p, token, &length, true);
                if (u == XML_TOKEN_EMPTY_END) {
                    --p->depth;
                    break;
                }
                if (u == XML_TOKEN_TAG_END)
                    break;
                if (u == XML_TOKEN_END)
                    return XML_STATUS_PREMATURE_EOF;
                if (u == XML_TOKEN_MALFORMED)
                    return XML_STATUS_NOT_WELL_FORMED;
            }
            break;
        case XML_TOKEN_END_TAG:
            --p->depth;
            break;
        case XML_TOKEN_COMMENT_START:
            if (SkipPast(p, "-->") != XML_STATUS_OK)
                return XML_STATUS_PREMATURE_EOF;
            break;
        case XML_TOKEN_CDATA_START:
            if (SkipPast(p, "]]>") != XML_STATUS_OK)
                return XML_STATUS_PREMATURE_EOF;
            break;
        case XML_TOKEN_DOCTYPE_START:
            if (SkipPast(p, "]>") != XML_STATUS_OK)
                return XML_STATUS_PREMATURE_EOF;
            break;
        default:
            break; // a processing instruction's rest is skipped as character data
        }
    }
    return XML_STATUS_OK;
}

int SkipProcessingInstruction(XmlParser* p) {
    char token[XML_ATTR_VALUE_SIZE];
    for (;;) {
        int length = (int)sizeof(token);
        int t = XmlReadToken(p, token, &length, true);
        if (t == XML_TOKEN_PI_END)
            return XML_STATUS_OK;
        // Only blanks and name="value" pairs are accepted, as in an XML declaration; anything else
        // stops the parse.
        if (t != XML_TOKEN_BLANKS && t != XML_TOKEN_ATTRIBUTE)
            return XML_STATUS_NOT_WELL_FORMED;
    }
}

// Passes one run of text to the callback in chunks of at most XML_BUFFER_SIZE bytes, followed by a
// call of length 0 that marks its end. With no entry the text is read and dropped. A non-zero
// result from the callback stops the parse.
int HandleText(XmlParser* p, const XML::HandlerEntry* entry, void* data) {
    char chunk[XML_BUFFER_SIZE];
    for (;;) {
        bool ended = false;
        int n = ReadCharData(p, chunk, (int)sizeof(chunk), false, &ended);
        // A run has to be followed by '<'; text that reaches the end of the input is an error,
        // reported after its last bytes are delivered.
        if (ended && n == 0)
            return XML_STATUS_PREMATURE_EOF;
        if (n > 0 && entry) {
            int r = p->textCallback(p, chunk, n, entry, data);
            if (r)
                return r;
        }
        if (ended)
            return XML_STATUS_PREMATURE_EOF;
        if (Peek(p) == '<')
            break;
    }
    return entry ? p->textCallback(p, chunk, 0, entry, data) : XML_STATUS_OK;
}

// Comment or CDATA content up to the terminator, delivered in 2,048-byte chunks.
int HandleDelimited(XmlParser* p, const char* terminator, const XML::HandlerEntry* entry, void* data) {
    const int keep = (int)strlen(terminator);
    char chunk[XML_BUFFER_SIZE + 4];
    int n = 0;
    for (;;) {
        int c = Peek(p);
        if (c < 0)
            return XML_STATUS_PREMATURE_EOF;
        Take(p, c);
        chunk[n++] = (char)c;
        if (n >= keep && memcmp(chunk + n - keep, terminator, (size_t)keep) == 0) {
            n -= keep;
            break;
        }
        // With a three-byte terminator this triggers at 2050 bytes: 2048 are delivered and 2 move
        // to the front, where the test above can still complete a terminator with the next byte.
        if (n == XML_BUFFER_SIZE + keep - 1) {
            // the last keep - 1 bytes may begin the terminator: hold them back
            int r = p->textCallback(p, chunk, XML_BUFFER_SIZE, entry, data);
            if (r)
                return r;
            memmove(chunk, chunk + XML_BUFFER_SIZE, (size_t)(keep - 1));
            n = keep - 1;
        }
    }
    if (n > 0) {
        int r = p->textCallback(p, chunk, n, entry, data);
        if (r)
            return r;
    }
    // The closing call of length 0 comes for empty content too, so a handler can finish its work
    // there.
    return p->textCallback(p, chunk, 0, entry, data);
}

// Writes the low bytes of v, which also stores negative integers correctly since they arrive in
// two's complement. Widths other than 1, 2 and 8 write four bytes. The copies go through memcpy,
// so dest needs no alignment.
void StoreUnsigned(void* dest, int width, uint64_t v) {
    switch (width) {
    case 1: {
        uint8_t b = (uint8_t)v;
        memcpy(dest, &b, 1);
        break;
    }
    case 2: {
        uint16_t s = (uint16_t)v;
        memcpy(dest, &s, 2);
        break;
    }
    case 8:
        memcpy(dest, &v, 8);
        break;
    default: {
        uint32_t w = (uint32_t)v;
        memcpy(dest, &w, 4);
        break;
    }
    }
}

// Reads as long long and then limits to the int range: "3000000000" gives 2147483647. Text without
// leading digits gives 0.
int64_t ParseSigned(const char* text) {
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return v;
}

uint64_t ParseUnsigned(const char* text) {
    const char* s = text;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')
        ++s;
    // strtoull accepts a minus sign and wraps, so "-1" would turn into the largest value; negative
    // text counts as 0 instead. The blanks are skipped by hand so that the sign can be seen.
    if (*s == '-')
        return 0;
    unsigned long long v = strtoull(s, nullptr, 10);
    return v > UINT_MAX ? UINT_MAX : v;
}

// Kinds 2 to 8: the element's text converted into the entry's destination.
int ConvertValue(XmlParser* p, const XML::HandlerEntry* entry, void* data) {
    char text[XML_ATTR_VALUE_SIZE];
    int cap = 40;
    if (entry->kind == XML_ENTRY_DOUBLE || entry->kind == XML_ENTRY_ENUM)
        cap = 80;
    if (entry->kind == XML_ENTRY_TEXT) {
        // The smaller of the entry's limit and the destination size less one for the terminator:
        // width 32 with a limit of 64 gives 31. A width of 0 sets no limit of its own. The local
        // buffer bounds the result in any case.
        cap = (int)entry->extra1.number;
        if (entry->width > 0 && cap > entry->width - 1)
            cap = entry->width - 1;
        if (cap < 0)
            cap = 0;
        if (cap > (int)sizeof(text) - 1)
            cap = (int)sizeof(text) - 1;
    }
    bool ended = false;
    // Reads at most cap bytes. The closing tag, and any text beyond the cap, stay in the input for
    // the XmlParse loop that dispatched the element.
    int n = ReadCharData(p, text, cap, true, &ended);
    text[n] = 0;
    // A fixed target address wins over the offset into the current object. With neither, the text
    // has been consumed and the value is dropped.
    void* dest = entry->target ? const_cast<void*>(entry->target) : (data ? (char*)data + entry->offset : nullptr);
    if (!dest)
        return XML_STATUS_OK;
    double lo = entry->extra1.number, hi = entry->extra2.number;
    // Two zero limits mean no range, so a range of exactly 0 to 0 cannot be requested.
    bool clamp = !(lo == 0.0 && hi == 0.0);
    switch (entry->kind) {
    case XML_ENTRY_INT: {
        int64_t v = ParseSigned(text);
        if (clamp)
            v = v < (int64_t)lo ? (int64_t)lo : (v > (int64_t)hi ? (int64_t)hi : v);
        StoreUnsigned(dest, entry->width, (uint64_t)v);
        break;
    }
    case XML_ENTRY_UINT: {
        uint64_t v = ParseUnsigned(text);
        // Compared as double, because the limits may be negative or fractional and must not be
        // converted to unsigned before the comparison.
        if (clamp)
            v = (double)v < lo ? (uint64_t)lo : ((double)v > hi ? (uint64_t)hi : v);
        StoreUnsigned(dest, entry->width, v);
        break;
    }
    case XML_ENTRY_FLOAT: {
        double v = strtod(text, nullptr);
        if (clamp)
            v = v < lo ? lo : (v > hi ? hi : v);
        if (entry->width == 8) {
            memcpy(dest, &v, 8);
        } else {
            float f = (float)v;
            memcpy(dest, &f, 4);
        }
        break;
    }
    case XML_ENTRY_DOUBLE: {
        double v = strtod(text, nullptr);
        // Here the limits are pointers to doubles, each optional, unlike the float kind with its
        // pair of numbers. The default width differs as well: this kind writes 8 bytes unless the
        // width is 4, the float kind 4 unless it is 8.
        const double* minimum = (const double*)entry->extra1.pointer;
        const double* maximum = (const double*)entry->extra2.pointer;
        if (minimum && v < *minimum)
            v = *minimum;
        if (maximum && v > *maximum)
            v = *maximum;
        if (entry->width == 4) {
            float f = (float)v;
            memcpy(dest, &f, 4);
        } else {
            memcpy(dest, &v, 8);
        }
        break;
    }
    case XML_ENTRY_BOOL:
        // The whole text has to match, so surrounding blanks or other spellings store 0.
        StoreUnsigned(dest, entry->width, (strcmp(text, "True") == 0 || strcmp(text, "true") == 0) ? 1 : 0);
        break;
    case XML_ENTRY_TEXT:
        // n is at most cap, so for an entry with a width the text and its terminator fit the
        // destination.
        memcpy(dest, text, (size_t)n + 1);
        break;
    case XML_ENTRY_ENUM: {
        const char* const* names = (const char* const*)entry->extra1.pointer;
        int count = (int)entry->extra2.number;
        // Stores the position of the matching name. Text that matches none leaves the destination
        // as it was, so a default set beforehand survives.
        for (int i = 0; names && i < count; ++i) {
            if (names[i] && strcmp(names[i], text) == 0) {
                StoreUnsigned(dest, entry->width, (uint64_t)i);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    return XML_STATUS_OK;
}

// Runs the handler or conversion for one element and makes sure its content does not leak into the
// parent's. The input position before and after tells whether anything was read.
int Dispatch(void* data, const XML::HandlerEntry* entry, XmlParser* p, XML::Element* element) {
    int before = XmlPosition(p);
    int r = XML_STATUS_OK;
    if (entry->kind == XML_ENTRY_HANDLER)
        r = p->elementCallback(p, entry, element, data);
    else if (entry->kind >= XML_ENTRY_INT && entry->kind <= XML_ENTRY_ENUM && !element->empty)
        r = ConvertValue(p, entry, data);
    if (r)
        return r;
    // A nested parse may have failed although the handler returned success; the parser's own
    // status still stops the outer levels.
    if (p->status)
        return p->status;
    // Nothing was read, so the content and the closing tag are skipped here. A handler that parsed
    // the children has already consumed the closing tag, and one that read only text leaves it to
    // the XmlParse loop.
    if (!element->empty && XmlPosition(p) == before)
        r = SkipSubtree(p, element->depth - 1);
    return r;
}

int ProcessElement(const XML::HandlerEntry* table, void* data, XmlParser* p, const char* token, int tokenLength) {
    // The token starts with '<', which is not part of the name.
    int nameLength = tokenLength - 1;
    if (nameLength <= 0 || nameLength >= XML_ELEMENT_NAME_SIZE) {
        DebugPrintf("WARNING : XML: element name of %d characters at line %d\n", nameLength, p->line + 1);
        return XML_STATUS_NOT_WELL_FORMED;
    }
    XmlAttrNode* first = nullptr;
    XmlAttrNode* last = nullptr;
    bool empty = false;
    int result = XML_STATUS_OK;
    for (;;) {
        XmlAttrNode* node = TakeNode(p);
        char spare[64];
        // The token is read straight into a pool node, which saves a large buffer at every nesting
        // level. When no node is left, the small spare buffer still allows the end of the tag to
        // be recognized, so an element fails only if it really has another attribute.
        char* text = node ? node->value : spare;
        int length = node ? (int)sizeof(node->value) - 1 : (int)sizeof(spare);
        int t = XmlReadToken(p, text, &length, true);
        if (t == XML_TOKEN_ATTRIBUTE && !node) {
            DebugPrintf("WARNING : XML: more than %d attributes open at line %d\n", XML_POOL_NODES, p->line + 1);
            result = XML_STATUS_NOT_WELL_FORMED;
            break;
        }
        if (t != XML_TOKEN_ATTRIBUTE) {
            // The node was taken before the kind of token was known; without this every tag would
            // lose one.
            if (node)
                ReturnNodes(p, node);
            if (t == XML_TOKEN_BLANKS)
                continue;
            if (t == XML_TOKEN_EMPTY_END) {
                empty = true;
                break;
            }
            if (t == XML_TOKEN_TAG_END)
                break;
            result = XML_STATUS_NOT_WELL_FORMED;
            break;
        }
        // name=quote value quote; the value is moved to the front of the node's buffer
        char* eq = (char*)memchr(text, '=', (size_t)length);
        int attrNameLength = eq ? (int)(eq - text) : 0;
        if (!eq || attrNameLength == 0 || attrNameLength >= XML_ATTR_NAME_SIZE) {
            ReturnNodes(p, node);
            DebugPrintf("WARNING : XML: bad attribute name at line %d\n", p->line + 1);
            result = XML_STATUS_NOT_WELL_FORMED;
            break;
        }
        // The name must be copied first, because moving the value to the front overwrites it.
        memcpy(node->name, text, (size_t)attrNameLength);
        node->name[attrNameLength] = 0;
        // Without the name, '=' and two quotes. For id="42" the length is 7, the name has 2
        // characters and the value 7 - 2 - 3 = 2, starting two bytes after the position of '='.
        int valueLength = length - attrNameLength - 3;
        memmove(node->value, eq + 2, (size_t)valueLength);
        node->value[valueLength] = 0;
        valueLength = XmlDecodeReferences(node->value, valueLength);
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
    }
    if (result == XML_STATUS_OK) {
        char name[XML_ELEMENT_NAME_SIZE];
        memcpy(name, token + 1, (size_t)nameLength);
        name[nameLength] = 0;
        void* entryData = data;
        // The lookup waits until the whole tag has been read, so the input stands right behind it
        // whether or not an entry is found.
        const XML::HandlerEntry* entry = FindEntry(table, &entryData, name, 0, 0);
        if (entry) {
            ++p->depth;
            // Each handled level nests calls through a handler, so this bounds the use of the
            // stack. Skipped subtrees do not count against it.
            if (p->depth > XML_MAX_HANDLED_DEPTH) {
                DebugPrintf("WARNING : XML: elements nested deeper than %d at line %d\n", XML_MAX_HANDLED_DEPTH,
                            p->line + 1);
                result = XML_STATUS_NOT_WELL_FORMED;
            } else {
                XML::Element element;
                element.context = p;
                memcpy(element.name, name, (size_t)nameLength + 1);
                element.firstAttribute = first;
                element.depth = p->depth;
                element.empty = empty;
                result = Dispatch(entryData, entry, p, &element);
                // An empty element has no closing tag to lower the depth again.
                if (empty)
                    --p->depth;
            }
        } else if (!empty) {
            // An element without an entry is skipped whole. The depth is raised first so that its
            // closing tag brings it back to the present value; an empty one needs nothing.
            ++p->depth;
            result = SkipSubtree(p, p->depth - 1);
        }
    }
    // The attributes are released once the handler is done. Names and values obtained from the
    // element are valid only during the handler and must be copied to be kept.
    ReturnNodes(p, first);
    return result;
}

} // namespace

// Makes this an element handler entry. A non-null userValue is passed to the handler in place of
// the table's object; a null entryName makes it the catch-all.
void XML::HandlerEntry::Set(const char* entryName, ElementHandler handler, void* userValue) {
    name = entryName;
    kind = XML_ENTRY_HANDLER;
    offset = 0;
    width = 0;
    target = reinterpret_cast<const void*>(handler);
    extra1 = Extra(static_cast<const void*>(userValue));
    extra2 = Extra();
}

XmlParser* XmlParserCreate(XmlInput* input, XmlAllocate allocate, XmlFree release) {
    if (!allocate || !release)
        return nullptr;
    XmlParser* p = (XmlParser*)allocate(sizeof(XmlParser));
    if (!p)
        return nullptr;
    // Gives depth, status, line and the other counters their starting value of zero, and null
    // pointers for the cleanup below to test.
    memset(p, 0, sizeof(*p));
    p->buffer = (char*)allocate(XML_BUFFER_SIZE);
    p->pool = (XmlAttrNode*)allocate(sizeof(XmlAttrNode) * XML_POOL_NODES);
    if (!p->buffer || !p->pool) {
        if (p->buffer)
            release(p->buffer);
        if (p->pool)
            release(p->pool);
        release(p);
        return nullptr;
    }
    // Chains the nodes into the free list from which TakeNode draws.
    for (int i = 0; i < XML_POOL_NODES; ++i)
        p->pool[i].next = i + 1 < XML_POOL_NODES ? &p->pool[i + 1] : nullptr;
    p->freeNodes = p->pool;
    p->input = input;
    p->capacity = XML_BUFFER_SIZE;
    p->cursor = p->buffer;
    p->elementCallback = DefaultElementCallback;
    p->textCallback = DefaultTextCallback;
    return p;
}

// The release function must match the allocate function given to XmlParserCreate. The input object
// stays with the caller and is not released here.
void XmlParserDestroy(XmlParser* context, XmlAllocate, XmlFree release) {
    if (!context || !release)
        return;
    release(context->pool);
    release(context->buffer);
    release(context);
}

int XmlPosition(const XmlParser* context) {
    // position is the offset of the buffer's first byte in the input: with 2048 there and the
    // cursor 10 bytes in, the result is 2058.
    return context->position + (int)(context->cursor - context->buffer);
}

// Reads one token. *length holds the buffer size on entry and the token's length on return, 0 for
// the end of input or a malformed token. insideTag selects the grammar: attributes and tag ends,
// or markup and text. Markup is consumed as far as it was read even when it proves malformed, so a
// caller cannot retry.
int XmlReadToken(XmlParser* p, char* buffer, int* length, bool insideTag) {
    int size = *length;
    int n = 0;
    bool overflow = false;
    int c = Peek(p);
    int token;
    *length = 0;
    if (c < 0)
        return XML_TOKEN_END;
    if (IsBlank(c)) {
        // A run longer than the buffer is split, and the rest comes as the next token.
        while (IsBlank(c = Peek(p)) && n < size) {
            Emit(buffer, size, &n, &overflow, c);
            Skip(p);
        }
        p->column += n;
        *length = n;
        return XML_TOKEN_BLANKS;
    }
    if (IsBreak(c)) {
        Skip(p);
        Emit(buffer, size, &n, &overflow, c);
        int d = Peek(p);
        // CR LF, or LF CR, is one break; two equal characters are two breaks and thus two tokens.
        if (IsBreak(d) && d != c) {
            Skip(p);
            Emit(buffer, size, &n, &overflow, d);
        }
        ++p->line;
        p->column = 0;
        *length = n < size ? n : size;
        return XML_TOKEN_LINE_BREAK;
    }
    if (insideTag) {
        if (c == '/' || c == '?') {
            Skip(p);
            Emit(buffer, size, &n, &overflow, c);
            int d = Peek(p);
            if (d < 0)
                return XML_TOKEN_END;
            if (d != '>')
                return XML_TOKEN_MALFORMED;
            Skip(p);
            Emit(buffer, size, &n, &overflow, d);
            token = c == '/' ? XML_TOKEN_EMPTY_END : XML_TOKEN_PI_END;
        } else if (c == '>') {
            Skip(p);
            Emit(buffer, size, &n, &overflow, c);
            token = XML_TOKEN_TAG_END;
        } else {
            // attribute: everything up to '=' is the name, then a quoted value
            while ((c = Peek(p)) != '=') {
                if (c < 0)
                    return XML_TOKEN_END;
                if (c == '>' || IsBreak(c))
                    return XML_TOKEN_MALFORMED;
                Skip(p);
                Emit(buffer, size, &n, &overflow, c);
                if (overflow)
                    return XML_TOKEN_MALFORMED;
            }
            Skip(p);
            Emit(buffer, size, &n, &overflow, '=');
            int quote = Peek(p);
            if (quote < 0)
                return XML_TOKEN_END;
            if (quote != '"' && quote != '\'')
                return XML_TOKEN_MALFORMED;
            Skip(p);
            Emit(buffer, size, &n, &overflow, quote);
            // Only the quote character that opened the value closes it. References stay encoded at
            // this stage, so a &quot; inside the value cannot end it; ProcessElement decodes them
            // afterwards.
            for (;;) {
                c = Peek(p);
                if (c < 0)
                    return XML_TOKEN_END;
                Skip(p);
                Emit(buffer, size, &n, &overflow, c);
                if (overflow)
                    return XML_TOKEN_MALFORMED;
                if (c == '\n')
                    ++p->line;
                if (c == quote)
                    break;
            }
            token = XML_TOKEN_ATTRIBUTE;
        }
    } else if (c == '<') {
        Skip(p);
        Emit(buffer, size, &n, &overflow, c);
        int d = Peek(p);
        if (d < 0)
            return XML_TOKEN_END;
        if (d == '/') {
            for (;;) {
                c = Peek(p);
                if (c < 0)
                    return XML_TOKEN_END;
                Skip(p);
                Emit(buffer, size, &n, &overflow, c);
                if (c == '>')
                    break;
                if (IsBlank(c) || IsBreak(c) || overflow)
                    return XML_TOKEN_MALFORMED;
            }
            token = XML_TOKEN_END_TAG;
        } else if (d == '?' || d == '!') {
            Skip(p);
            Emit(buffer, size, &n, &overflow, d);
            if (d == '?') {
                // Takes only the target name; what follows is left for the caller to read or skip.
                while ((c = Peek(p)) >= 0 && !IsBlank(c) && !IsBreak(c) && c != '?' && c != '>') {
                    Skip(p);
                    Emit(buffer, size, &n, &overflow, c);
                }
                if (c < 0)
                    return XML_TOKEN_END;
                if (overflow)
                    return XML_TOKEN_MALFORMED;
                token = XML_TOKEN_PI_START;
            } else {
                int e = Peek(p);
                if (e < 0)
                    return XML_TOKEN_END;
                static const char* const kinds[3] = {"--", "[CDATA[", "DOCTYPE"};
                // The first character after "<!" selects the keyword, which then has to match in
                // full. Other declarations, such as <!ELEMENT, are malformed here.
                const char* expect = e == '-' ? kinds[0] : (e == '[' ? kinds[1] : (e == 'D' ? kinds[2] : nullptr));
                if (!expect)
                    return XML_TOKEN_MALFORMED;
                for (const char* s = expect; *s; ++s) {
                    c = Peek(p);
                    if (c < 0)
                        return XML_TOKEN_END;
                    if (c != *s)
                        return XML_TOKEN_MALFORMED;
                    Skip(p);
                    Emit(buffer, size, &n, &overflow, c);
                }
                token =
                    e == '-' ? XML_TOKEN_COMMENT_START : (e == '[' ? XML_TOKEN_CDATA_START : XML_TOKEN_DOCTYPE_START);
            }
        } else {
            // Stops in front of the blank, '/' or '>', which ProcessElement and SkipSubtree read
            // next as tokens inside the tag.
            while ((c = Peek(p)) >= 0 && !IsBlank(c) && !IsBreak(c) && c != '/' && c != '>') {
                Skip(p);
                Emit(buffer, size, &n, &overflow, c);
                if (overflow)
                    return XML_TOKEN_MALFORMED;
            }
            if (c < 0)
                return XML_TOKEN_END;
            // A '<' with no name behind it.
            if (n == 1)
                return XML_TOKEN_MALFORMED;
            token = XML_TOKEN_START_TAG;
        }
    } else {
        // Text ends before '<' or when the buffer is full, and references are left encoded. Take
        // keeps line and column up to date, so this branch returns before the column is adjusted
        // below.
        while ((c = Peek(p)) >= 0 && c != '<' && n < size) {
            Take(p, c);
            Emit(buffer, size, &n, &overflow, c);
        }
        *length = n;
        return XML_TOKEN_CHAR_DATA;
    }
    if (overflow)
        return XML_TOKEN_MALFORMED;
    p->column += n;
    *length = n;
    return token;
}

// Reads tokens until the element that was open on entry is closed, the input ends or an error
// occurs. Handlers call it again on the same parser for their children, so input position, depth
// and status are shared by all levels.
int XmlParse(XmlParser* p, const XML::HandlerEntry* table, void* data) {
    if (!p)
        return XML_STATUS_NOT_WELL_FORMED;
    const int startDepth = p->depth;
    void* textData = data;
    void* cdataData = data;
    void* commentData = data;
    // Text, CDATA and comment entries are looked up once per call. Each has its own data pointer,
    // because a nested table may direct each to a different object.
    const XML::HandlerEntry* textEntry = FindEntry(table, &textData, nullptr, XML_ENTRY_CHARDATA, 0);
    const XML::HandlerEntry* cdataEntry = FindEntry(table, &cdataData, nullptr, XML_ENTRY_CDATA, 0);
    const XML::HandlerEntry* commentEntry = FindEntry(table, &commentData, nullptr, XML_ENTRY_COMMENT, 0);
    char token[XML_ELEMENT_NAME_SIZE + 48];
    while (p->status == XML_STATUS_OK) {
        int c = Peek(p);
        int r = XML_STATUS_OK;
        // Text that begins with a visible character goes to HandleText, which reads up to the next
        // '<'. Blanks and line breaks in front of it arrive as separate tokens below.
        if (c >= 0 && c != '<' && !IsBlank(c) && !IsBreak(c)) {
            r = HandleText(p, textEntry, textData);
            if (r)
                p->status = r;
            continue;
        }
        int length = (int)sizeof(token);
        int t = XmlReadToken(p, token, &length, false);
        switch (t) {
        case XML_TOKEN_END:
            return p->status;
        case XML_TOKEN_START_TAG:
            r = ProcessElement(table, data, p, token, length);
            break;
        case XML_TOKEN_END_TAG: {
            // At startDepth the tag closes the element whose children were being parsed, and
            // control returns to its handler. A deeper one closes a child whose handler left its
            // end tag unread, and the loop goes on.
            int before = p->depth--;
            if (before == startDepth)
                return p->status;
            break;
        }
        case XML_TOKEN_LINE_BREAK:
        case XML_TOKEN_BLANKS:
            // White space is passed on directly, without the closing call of length 0 that
            // HandleText makes.
            if (textEntry)
                r = p->textCallback(p, token, length, textEntry, textData);
            break;
        case XML_TOKEN_PI_START:
            r = SkipProcessingInstruction(p);
            break;
        case XML_TOKEN_COMMENT_START:
            r = commentEntry ? HandleDelimited(p, "-->", commentEntry, commentData) : SkipPast(p, "-->");
            break;
        case XML_TOKEN_CDATA_START:
            r = cdataEntry ? HandleDelimited(p, "]]>", cdataEntry, cdataData) : SkipPast(p, "]]>");
            break;
        case XML_TOKEN_DOCTYPE_START:
            r = SkipPast(p, "]>");
            break;
        default:
            r = XML_STATUS_NOT_WELL_FORMED;
            break;
        }
        if (r)
            p->status = r;
    }
    return p->status;
}

int XmlParseChildren(XML::Element* element, const XML::HandlerEntry* table, void* data) {
    // An empty element has no closing tag, so parsing would run on into its siblings and end at
    // the parent's tag.
    if (!element || element->empty)
        return XML_STATUS_OK;
    return XmlParse(element->context, table, data);
}

// Names are compared with case, and of several attributes with the same name the first in the tag
// is found.
const XmlAttrNode* XmlFindAttribute(const XML::Element* element, const char* name) {
    if (!element || !name)
        return nullptr;
    for (const XmlAttrNode* n = element->firstAttribute; n; n = n->next)
        if (strcmp(n->name, name) == 0)
            return n;
    return nullptr;
}

bool XmlParseBool(const XmlAttrNode* node, bool defaultValue) {
    if (!node)
        return defaultValue;
    if (strcmp(node->value, "true") == 0 || strcmp(node->value, "True") == 0)
        return true;
    if (strcmp(node->value, "false") == 0 || strcmp(node->value, "False") == 0)
        return false;
    // A value that is neither spelling of true or false counts as if the attribute were missing.
    return defaultValue;
}

const char* XmlErrorText(int code) {
    switch (code) {
    case XML_STATUS_OK:
        return "no error";
    case XML_STATUS_NOT_WELL_FORMED:
        return "not well-formed";
    case XML_STATUS_INVALID_VALUE:
        return "invalid value";
    case XML_STATUS_PREMATURE_EOF:
        return "premature eof";
    default:
        return "unknown error";
    }
}

// Decodes in place and returns the new length: "a&amp;b" shrinks from 7 to 3. Unknown references
// are copied unchanged. The buffer needs one byte beyond length for the terminator, which is
// written even when nothing was decoded.
int XmlDecodeReferences(char* text, int length) {
    int out = 0;
    for (int i = 0; i < length;) {
        if (text[i] == '&') {
            char decoded[4];
            int decodedLength = 0;
            int used = ParseReference(text + i, length - i, decoded, &decodedLength);
            if (used > 0) {
                // a reference is always longer than what it stands for
                memcpy(text + out, decoded, (size_t)decodedLength);
                out += decodedLength;
                i += used;
                continue;
            }
        }
        text[out++] = text[i++];
    }
    text[out] = 0;
    return out;
}

// --- XML::Element -----------------------------------------------------------

const char* XML::Element::GetAttribute(const char* attr, const char* defaultValue) const {
    // The returned value points into the attribute's pool node, while the default is handed back
    // exactly as given.
    const XmlAttrNode* n = XmlFindAttribute(this, attr);
    return n ? n->value : defaultValue;
}

int XML::Element::GetAttributeInt(const char* attr, int* out, int defaultValue) const {
    const XmlAttrNode* n = XmlFindAttribute(this, attr);
    // The default stands in only for a missing attribute; one that is present without a number
    // yields 0. The same holds for the other numeric getters.
    int v = n ? (int)ParseSigned(n->value) : defaultValue;
    if (out)
        *out = v;
    return v;
}

unsigned XML::Element::GetAttributeUInt(const char* attr, unsigned* out, unsigned defaultValue) const {
    const XmlAttrNode* n = XmlFindAttribute(this, attr);
    unsigned v = n ? (unsigned)ParseUnsigned(n->value) : defaultValue;
    if (out)
        *out = v;
    return v;
}

float XML::Element::GetAttributeFloat(const char* attr, float* out, float defaultValue) const {
    const XmlAttrNode* n = XmlFindAttribute(this, attr);
    float v = n ? (float)strtod(n->value, nullptr) : defaultValue;
    if (out)
        *out = v;
    return v;
}

double XML::Element::GetAttributeDouble(const char* attr, double* out, double defaultValue) const {
    const XmlAttrNode* n = XmlFindAttribute(this, attr);
    double v = n ? strtod(n->value, nullptr) : defaultValue;
    if (out)
        *out = v;
    return v;
}

bool XML::Element::GetAttributeBool(const char* attr, bool* out, bool defaultValue) const {
    bool v = XmlParseBool(XmlFindAttribute(this, attr), defaultValue);
    if (out)
        *out = v;
    return v;
}

int XML::Element::GetAttributeCount() const {
    int count = 0;
    for (const XmlAttrNode* n = firstAttribute; n; n = n->next)
        ++count;
    return count;
}

const char* XML::Element::GetAttributeAt(int index, bool wantValue) const {
    if (index < 0)
        return nullptr;
    const XmlAttrNode* n = firstAttribute;
    // Walks the list from the start in the order of the tag. An index past the last attribute ends
    // with a null node and so returns null.
    while (n && index-- > 0)
        n = n->next;
    if (!n)
        return nullptr;
    return wantValue ? n->value : n->name;
}

int XML::Element::ParseChildren(const HandlerEntry* table, void* data) {
    return XmlParseChildren(this, table, data);
}

int XML::Element::ReadText(char* buffer, int length) {
    if (!buffer || length <= 0)
        return 0;
    bool ended = false;
    // Reads at most length - 1 bytes and stops before the next '<', so repeated calls fetch a long
    // text piece by piece and 0 means none is left here. Line ends are kept as they are in the
    // input.
    int n = empty ? 0 : ReadCharData(context, buffer, length - 1, false, &ended);
    buffer[n] = 0;
    return n;
}

int XML::Element::GetLine() const {
    // The parser counts from 0, the result from 1. It describes where reading stands now, which
    // during a handler is behind the start tag or later.
    return context->line + 1;
}
int XML::Element::GetColumn() const {
    return context->column + 1;
}
int XML::Element::GetPosition() const {
    return XmlPosition(context);
}
int XML::Element::GetStatus() const {
    return context->status;
}
