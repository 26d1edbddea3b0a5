// Reader front end: binds an input stream to a parser context made with the
// engine allocator (memory type of the particle-system files).
#include "Fx/xmlio/xmlinput/XmlReader.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Connects an InputStream's virtual Read to the plain function pointer the parser calls, and
// creates and destroys the parser context with one matching pair of allocation functions. Parse
// then runs on that context, and ParseException copies a failure's place out of it.
void* ReaderAllocate(size_t size) {
    return MemAlloc(size, __FILE__, __LINE__, MEMORY_TYPE_PS_Systems);
}
void ReaderFree(void* block) {
    MemFree(block);
}

} // namespace

XML::InputStream::~InputStream() = default;

// A request larger than the rest gets a short count; once the data is used up, 0 tells the parser
// that the input has ended.
size_t XML::MemoryInputStream::Read(void* buffer, size_t count) {
    size_t n = count < m_left ? count : m_left;
    if (n) {
        memcpy(buffer, m_data, n);
        m_data += n;
        m_left -= n;
    }
    return n;
}

XML::Reader::Reader(InputStream& stream) {
    m_source.input.read = [](XmlInput* input, char* buffer, size_t capacity) -> size_t {
        // The cast back works because input is the first member of Source.
        Source* source = reinterpret_cast<Source*>(input);
        return source->stream->Read(buffer, capacity);
    };
    m_source.stream = &stream;
    m_context = XmlParserCreate(&m_source.input, ReaderAllocate, ReaderFree);
    if (m_context)
        m_context->user = this;
    else
        DebugPrintf("ERROR : XML: no memory for a parser\n");
}

XML::Reader::~Reader() {
    XmlParserDestroy(m_context, ReaderAllocate, ReaderFree);
}

int XML::Reader::Parse(const HandlerEntry* table, void* data) {
    if (!m_context)
        return XML_STATUS_NOT_WELL_FORMED;
    return XmlParse(m_context, table, data);
}

// Lines and columns count from 0 in the context and from 1 here, so 0 means that no context was
// given.
XML::ParseException::ParseException(const XmlParser* context, int code)
    : m_code(code), m_line(context ? context->line + 1 : 0), m_column(context ? context->column + 1 : 0),
      m_position(context ? XmlPosition(context) : 0) {}

const char* ErrorNumberText(int error) {
    return strerror(error);
}
