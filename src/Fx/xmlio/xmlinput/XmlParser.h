// Streaming XML reader core: one pass, no tree.
//
// The caller describes what it wants with handler tables ({name, kind, ...}
// entries ended by kind 0). Input goes through one refillable 2,048-byte
// buffer, attributes through a fixed pool of 100 nodes; nothing is allocated
// while parsing. Content that no entry consumes is skipped. It is a strict
// subset of XML: attributes stay on the start tag's line, no blanks around
// '='. The standard references (&lt; &gt; &amp; &quot; &apos; &#N; &#xN;) are
// decoded in attribute values and text; anything else after '&' stays as written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace XML {
class Element;
struct HandlerEntry;
} // namespace XML

enum XmlStatus {
    XML_STATUS_OK = 0,
    XML_STATUS_NOT_WELL_FORMED = 1,
    XML_STATUS_INVALID_VALUE = 2,
    XML_STATUS_PREMATURE_EOF = 3,
};

enum XmlEntryKind {
    XML_ENTRY_END = 0,
    XML_ENTRY_HANDLER = 1, // target(element, user value or data)
    XML_ENTRY_INT = 2,     // text as signed integer, clamped unless both bounds are 0
    XML_ENTRY_UINT = 3,    // the same, unsigned
    XML_ENTRY_FLOAT = 4,   // text as float, clamped unless both bounds are 0
    XML_ENTRY_DOUBLE = 5,  // text as double, clamped to the bounds given by pointer
    XML_ENTRY_BOOL = 6,    // "True"/"true" store 1, anything else 0
    XML_ENTRY_TEXT = 7,    // text copied, at most extra1 characters, terminated
    XML_ENTRY_ENUM = 8,    // index of the equal name in the extra1 array
    XML_ENTRY_NESTED = 9,  // nested table searched as if it stood here
    XML_ENTRY_CHARDATA = 10,
    XML_ENTRY_CDATA = 11,
    XML_ENTRY_COMMENT = 12,
};

enum XmlToken {
    XML_TOKEN_END = 0,
    XML_TOKEN_MALFORMED = 1,
    XML_TOKEN_START_TAG = 2,
    XML_TOKEN_END_TAG = 3,
    XML_TOKEN_EMPTY_END = 4,
    XML_TOKEN_ATTRIBUTE = 5,
    XML_TOKEN_TAG_END = 6,
    XML_TOKEN_CHAR_DATA = 7,
    XML_TOKEN_LINE_BREAK = 8,
    XML_TOKEN_BLANKS = 9,
    XML_TOKEN_PI_START = 10,
    XML_TOKEN_PI_END = 11,
    XML_TOKEN_COMMENT_START = 12,
    XML_TOKEN_CDATA_START = 14,
    XML_TOKEN_DOCTYPE_START = 16,
};

constexpr int XML_BUFFER_SIZE = 2048;
constexpr int XML_POOL_NODES = 100;
constexpr int XML_ATTR_NAME_SIZE = 32;
constexpr int XML_ATTR_VALUE_SIZE = 2048;
constexpr int XML_ELEMENT_NAME_SIZE = 80;
// Elements handled (not skipped) may nest at most this deep: handlers recurse.
constexpr int XML_MAX_HANDLED_DEPTH = 128;

// The byte source: read(input, buffer, capacity) returns the bytes delivered, 0 at the end.
struct XmlInput {
    size_t (*read)(XmlInput* input, char* buffer, size_t capacity);
};

struct XmlAttrNode {
    XmlAttrNode* next;
    char name[XML_ATTR_NAME_SIZE];
    char value[XML_ATTR_VALUE_SIZE];
};

struct XmlParser;
typedef int (*XmlElementCallback)(XmlParser* context, const XML::HandlerEntry* entry, XML::Element* element,
                                  void* data);
typedef int (*XmlTextCallback)(XmlParser* context, const char* text, int length, const XML::HandlerEntry* entry,
                               void* data);
typedef void* (*XmlAllocate)(size_t size);
typedef void (*XmlFree)(void* block);

struct XmlParser {
    XmlInput* input;
    int depth;
    int column;
    int line;
    int position; // bytes consumed before buffer[0]; see XmlPosition
    void* user;
    char* buffer;
    int capacity;
    int filled;
    char* cursor;
    int status;
    XmlAttrNode* pool;
    XmlAttrNode* freeNodes;
    int nodesInUse;
    XmlElementCallback elementCallback;
    XmlTextCallback textCallback;
    bool endOfInput;
};

namespace XML {

// A bound, a length, a count or a pointer, as the entry's kind needs.
struct Extra {
    double number;
    const void* pointer;
    constexpr Extra() : number(0.0), pointer(nullptr) {}
    constexpr Extra(int v) : number(v), pointer(nullptr) {}
    constexpr Extra(unsigned v) : number(v), pointer(nullptr) {}
    constexpr Extra(float v) : number(v), pointer(nullptr) {}
    constexpr Extra(double v) : number(v), pointer(nullptr) {}
    constexpr Extra(std::nullptr_t) : number(0.0), pointer(nullptr) {}
    constexpr Extra(const void* p) : number(0.0), pointer(p) {}
};

typedef int (*ElementHandler)(Element& element, void* data);
typedef int (*TextHandler)(const char* text, int length, void* data);

struct HandlerEntry {
    const char* name;
    int kind;
    int offset;
    int width;
    const void* target; // destination, handler function or nested table
    Extra extra1;
    Extra extra2;

    void Set(const char* entryName, ElementHandler handler, void* userValue);
};

// The element being offered to its entry; lives on the stack during the dispatch.
class Element {
public:
    XmlParser* context;
    char name[XML_ELEMENT_NAME_SIZE];
    XmlAttrNode* firstAttribute;
    int depth;
    bool empty;

    const char* GetAttribute(const char* attr, const char* defaultValue) const;
    int GetAttributeInt(const char* attr, int* out, int defaultValue) const;
    unsigned GetAttributeUInt(const char* attr, unsigned* out, unsigned defaultValue) const;
    float GetAttributeFloat(const char* attr, float* out, float defaultValue) const;
    double GetAttributeDouble(const char* attr, double* out, double defaultValue) const;
    bool GetAttributeBool(const char* attr, bool* out, bool defaultValue) const;
    int GetAttributeCount() const;
    // Name (wantValue false) or value of the index-th attribute, null past the end.
    const char* GetAttributeAt(int index, bool wantValue) const;

    int ParseChildren(const HandlerEntry* table, void* data);
    // Text up to the next '<', at most length - 1 bytes, terminated; the count.
    int ReadText(char* buffer, int length);
    bool IsEmpty() const { return empty; }
    int GetLine() const;
    int GetColumn() const;
    int GetPosition() const;
    int GetStatus() const;
};

class AttributeIterator {
public:
    explicit AttributeIterator(const Element& element) : m_node(element.firstAttribute) {}
    const char* Name() const { return m_node ? m_node->name : nullptr; }
    const char* Value() const { return m_node ? m_node->value : nullptr; }
    void Next() {
        if (m_node)
            m_node = m_node->next;
    }
    bool AtEnd() const { return m_node == nullptr; }

private:
    const XmlAttrNode* m_node;
};

} // namespace XML

XmlParser* XmlParserCreate(XmlInput* input, XmlAllocate allocate, XmlFree release);
void XmlParserDestroy(XmlParser* context, XmlAllocate allocate, XmlFree release);
int XmlParse(XmlParser* context, const XML::HandlerEntry* table, void* data);
int XmlParseChildren(XML::Element* element, const XML::HandlerEntry* table, void* data);
// length: in, the buffer's size; out, the token's length. The text is not terminated.
int XmlReadToken(XmlParser* context, char* buffer, int* length, bool insideTag);
const XmlAttrNode* XmlFindAttribute(const XML::Element* element, const char* name);
bool XmlParseBool(const XmlAttrNode* node, bool defaultValue);
const char* XmlErrorText(int code);
// Bytes consumed from the input so far.
int XmlPosition(const XmlParser* context);
// Decodes the standard references of text in place; returns the new length.
int XmlDecodeReferences(char* text, int length);
