// XML writer: one element per line, one tab per nesting level.
//
// The writer keeps the names of the open elements (the caller's texts, which
// must stay valid until their element ends), so EndElement needs no name.
// Values are written as given except that '&', '<' and, inside attribute
// values, '"' become references; the reader decodes them back. A document
// without those characters is written byte for byte as given.
#pragma once

#include <vector>

namespace XML {

class OutputStream {
public:
    virtual int Write(const void* buffer, int count) = 0;
    virtual ~OutputStream();
};

class Writer {
public:
    explicit Writer(OutputStream& output);

    void WriteHeader(const char* version, const char* encoding, bool standalone);
    void BeginElement(const char* name);
    void CloseStartTag(int noLineBreak);
    void BeginElementLine(const char* name, int noLineBreak);
    void EndElement(int noIndent);

    void WriteAttribute(const char* name, const char* text);
    void WriteAttributeInt(const char* name, int value);
    void WriteAttributeFloat(const char* name, float value);
    void WriteAttributeBool(const char* name, bool value);
    void WriteAttributeV2D(const char* name, float x, float y);
    void WriteAttributeV3D(const char* name, float x, float y, float z);

    void WriteInt(int value);
    void WriteUInt(unsigned value);
    void WriteDouble(double value);
    void WriteBool(bool value);
    void WriteText(const char* text);
    void WriteLine(const char* text);

    void WriteElementText(const char* name, const char* text);
    void WriteElementInt(const char* name, int value);
    void WriteElementUInt(const char* name, unsigned value);
    void WriteElementDouble(const char* name, double value);
    void WriteElementBool(const char* name, bool value);

    int GetDepth() const { return m_depth; }

private:
    void Put(const char* text);
    void PutEscaped(const char* text, bool attribute);
    void Indent(int depth);

    OutputStream* m_output;
    int m_depth;
    std::vector<const char*> m_open;
    bool m_startTagOpen;
};

} // namespace XML
