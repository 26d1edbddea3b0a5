// Fuzz target: the XML reader over arbitrary bytes, with a recursive
// catch-all table, value entries, text, comment and CDATA handlers, and
// reads served in small pieces so tokens cross refills.
#include "Fx/xmlio/xmlinput/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class Pieces : public XML::InputStream {
public:
    Pieces(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Read(void* buffer, size_t count) override {
        // The byte at the read position picks the piece size, 1 to 61, so the input itself steers
        // where refills fall: a byte of 60 gives 61 bytes, a byte of 61 gives 1. Empty input takes
        // step 0, which avoids a modulo by zero.
        size_t step = m_size ? 1 + m_data[m_pos % m_size] % 61 : 0;
        size_t n = count < step ? count : step;
        // Keeps m_pos from passing m_size; at the end n becomes 0 and nothing is copied.
        if (n > m_size - m_pos)
            n = m_size - m_pos;
        memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    const uint8_t* m_data;
    size_t m_size, m_pos = 0;
};

// Target of the value entries in kTable, which find its fields by offsetof; a changed field type
// needs the matching size there.
struct Sink {
    int i;
    unsigned u;
    float f;
    double d;
    uint8_t b;
    char text[16];
    uint32_t mode;
    size_t bytes;
};

int Text(const char* text, int length, void* data) {
    Sink* s = (Sink*)data;
    // Summing reads each byte handed over, so a length that runs past the text shows up under a
    // memory checker.
    for (int i = 0; i < length; ++i)
        s->bytes += (unsigned char)text[i];
    return 0;
}

// Declared ahead because kTable points to Element and Element parses its children with kTable.
int Element(XML::Element& e, void* data);
const char* const kNames[] = {"a", "b", "c"};
const XML::HandlerEntry kTable[] = {{"i", XML_ENTRY_INT, offsetof(Sink, i), 4, nullptr, -5, 5},
                                    {"u", XML_ENTRY_UINT, offsetof(Sink, u), 4, nullptr, {}, {}},
                                    {"f", XML_ENTRY_FLOAT, offsetof(Sink, f), 4, nullptr, {}, {}},
                                    {"d", XML_ENTRY_DOUBLE, offsetof(Sink, d), 8, nullptr, {}, {}},
                                    {"b", XML_ENTRY_BOOL, offsetof(Sink, b), 1, nullptr, {}, {}},
                                    {"t", XML_ENTRY_TEXT, offsetof(Sink, text), 16, nullptr, 15, {}},
                                    {"m", XML_ENTRY_ENUM, offsetof(Sink, mode), 4, nullptr, (const void*)kNames, 3},
                                    {"skip", XML_ENTRY_INT, 0, 0, nullptr, {}, {}},
                                    {nullptr, XML_ENTRY_CHARDATA, 0, 0, (const void*)&Text, {}, {}},
                                    {nullptr, XML_ENTRY_COMMENT, 0, 0, (const void*)&Text, {}, {}},
                                    {nullptr, XML_ENTRY_CDATA, 0, 0, (const void*)&Text, {}, {}},
                                    {nullptr, XML_ENTRY_HANDLER, 0, 0, (const void*)&Element, {}, {}},
                                    {}};

int Element(XML::Element& e, void* data) {
    Sink* s = (Sink*)data;
    s->bytes += (size_t)e.GetAttributeInt("n", nullptr, 0) + e.GetAttributeCount();
    for (XML::AttributeIterator it(e); !it.AtEnd(); it.Next())
        s->bytes += strlen(it.Value());
    // An 'r' element has its text read first and then still goes on to ParseChildren, so both ways
    // of taking content meet on one element.
    if (e.name[0] == 'r') {
        char text[40];
        s->bytes += (size_t)e.ReadText(text, sizeof(text));
    }
    if (e.name[0] == 'x')
        return 0; // attributes only: the content is skipped
    return e.ParseChildren(kTable, data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pieces in(data, size);
    XML::Reader reader(in);
    Sink sink;
    memset(&sink, 0, sizeof(sink));
    // The result is ignored, since malformed input is an ordinary outcome here.
    reader.Parse(kTable, &sink);
    return 0;
}
