// Front end of the XML reader: input streams, the reader object, error texts.
//
// A reader is created on a stream, parses one document through handler
// tables (see XmlParser.h) and is destroyed; the stream outlives it and is
// destroyed by its creator. Failures come back as the parse status; the
// exception classes only carry a status with its place for callers that
// want to report it, and are never thrown by the reader.
#pragma once

#include "Fx/xmlio/xmlinput/XmlParser.h"

#include <cstddef>

namespace XML {

class InputStream {
public:
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual ~InputStream();
};

// Serves reads from a caller's buffer, which must outlive the stream.
class MemoryInputStream : public InputStream {
public:
    MemoryInputStream(const void* data, size_t size) : m_data((const char*)data), m_left(size) {}
    size_t Read(void* buffer, size_t count) override;

private:
    const char* m_data;
    size_t m_left;
};

class Reader {
public:
    explicit Reader(InputStream& stream);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    int Parse(const HandlerEntry* table, void* data);
    XmlParser* GetContext() const { return m_context; }

private:
    struct Source {
        XmlInput input;
        InputStream* stream;
    };
    Source m_source;
    XmlParser* m_context;
};

class ParseException {
public:
    ParseException(const XmlParser* context, int code);
    virtual ~ParseException() = default;
    virtual const char* What() const { return XmlErrorText(m_code); }
    int GetCode() const { return m_code; }
    int GetLine() const { return m_line; }
    int GetColumn() const { return m_column; }
    int GetPosition() const { return m_position; }

private:
    int m_code, m_line, m_column, m_position;
};

class InvalidValue : public ParseException {
public:
    explicit InvalidValue(const XmlParser* context) : ParseException(context, XML_STATUS_INVALID_VALUE) {}
};

} // namespace XML

// The system's message for an error number (loaders report unopenable streams with it).
const char* ErrorNumberText(int error);
