// XML writer over an output stream; write results are not looked at.
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

// Turns calls into XML text and passes each piece to the output stream at once. BeginElement
// leaves the start tag unfinished so that attributes can follow, and CloseStartTag must come
// before any content; BeginElementLine writes a complete start tag, so no attribute can follow it.
// Both push the name and raise the depth, which EndElement takes back. The WriteElement functions
// chain begin, value and end on one line.
XML::OutputStream::~OutputStream() = default;

XML::Writer::Writer(OutputStream& output) : m_output(&output), m_depth(0), m_startTagOpen(false) {}

// Null and empty texts are dropped here, so callers may pass either.
void XML::Writer::Put(const char* text) {
    if (text && *text)
        m_output->Write(text, (int)strlen(text));
}

void XML::Writer::PutEscaped(const char* text, bool attribute) {
    if (!text)
        return;
    // Plain characters are collected in a run and written together when a reference interrupts
    // them: "a<b" goes out as "a", "&lt;" and "b".
    const char* run = text;
    for (const char* s = text; *s; ++s) {
        const char* ref = nullptr;
        if (*s == '&')
            ref = "&amp;";
        else if (*s == '<')
            ref = "&lt;";
        else if (*s == '"' && attribute)
            ref = "&quot;";
        if (!ref)
            continue;
        if (s > run)
            m_output->Write(run, (int)(s - run));
        Put(ref);
        run = s + 1;
    }
    // Writes what follows the last reference, or the whole text if there was none.
    Put(run);
}

void XML::Writer::Indent(int depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    while (depth > 0) {
        // The tab string holds 16 characters, so depth 20 takes two writes, of 16 and 4.
        int n = depth < 16 ? depth : 16;
        m_output->Write(tabs, n);
        depth -= n;
    }
}

void XML::Writer::WriteHeader(const char* version, const char* encoding, bool standalone) {
    Put("<?xml version=\"");
    Put(version);
    Put("\" encoding=\"");
    Put(encoding);
    Put("\" standalone=\"");
    Put(standalone ? "yes" : "no");
    Put("\"?>\n");
}

void XML::Writer::BeginElement(const char* name) {
    Indent(m_depth);
    Put("<");
    Put(name);
    ++m_depth;
    // Keeps the pointer only, for the end tag.
    m_open.push_back(name);
    m_startTagOpen = true;
}

void XML::Writer::CloseStartTag(int noLineBreak) {
    m_startTagOpen = false;
    Put(">");
    // Only the value 1 suppresses the line break; text written after a break would begin with it.
    if (noLineBreak != 1)
        Put("\n");
}

void XML::Writer::BeginElementLine(const char* name, int noLineBreak) {
    Indent(m_depth);
    Put("<");
    Put(name);
    Put(">");
    if (noLineBreak != 1)
        Put("\n");
    ++m_depth;
    m_open.push_back(name);
}

void XML::Writer::EndElement(int noIndent) {
    // Returning before the depth is lowered keeps it from going negative and equal to the number
    // of open names.
    if (m_open.empty()) {
        DebugPrintf("WARNING : XML writer: end of an element that was never begun\n");
        return;
    }
    // Lowered before indenting, so that the end tag lines up with its start tag.
    --m_depth;
    // Pass 1 when the content stands on the same line, or the tabs would become part of the
    // element's text.
    if (noIndent != 1)
        Indent(m_depth);
    const char* name = m_open.back();
    m_open.pop_back();
    Put("</");
    Put(name);
    Put(">\n");
}

// A null text still gives a complete attribute with an empty value. Only the value is escaped; the
// name goes out as it is.
void XML::Writer::WriteAttribute(const char* name, const char* text) {
    Put(" ");
    Put(name);
    Put("=\"");
    PutEscaped(text, true);
    Put("\"");
}

void XML::Writer::WriteAttributeInt(const char* name, int value) {
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    WriteAttribute(name, text);
}

void XML::Writer::WriteAttributeFloat(const char* name, float value) {
    char text[64];
    // %g keeps six significant digits: 1234567 is written as 1.23457e+06.
    snprintf(text, sizeof(text), "%g", (double)value);
    WriteAttribute(name, text);
}

void XML::Writer::WriteAttributeBool(const char* name, bool value) {
    // The reader's boolean entries accept this spelling of true, capital included.
    WriteAttribute(name, value ? "True" : "False");
}

void XML::Writer::WriteAttributeV2D(const char* name, float x, float y) {
    char text[XML_VALUE_TEXT_SIZE];
    FormatV2D(x, y, text);
    WriteAttribute(name, text);
}

void XML::Writer::WriteAttributeV3D(const char* name, float x, float y, float z) {
    char text[XML_VALUE_TEXT_SIZE];
    FormatV3D(x, y, z, text);
    WriteAttribute(name, text);
}

void XML::Writer::WriteInt(int value) {
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    Put(text);
}

void XML::Writer::WriteUInt(unsigned value) {
    char text[32];
    snprintf(text, sizeof(text), "%d", (int)value);
    Put(text);
}

void XML::Writer::WriteDouble(double value) {
    char text[64];
    snprintf(text, sizeof(text), "%g", value);
    Put(text);
}

void XML::Writer::WriteBool(bool value) {
    Put(value ? "True" : "False");
}
void XML::Writer::WriteText(const char* text) {
    PutEscaped(text, false);
}

void XML::Writer::WriteLine(const char* text) {
    PutEscaped(text, false);
    Put("\n");
}

void XML::Writer::WriteElementText(const char* name, const char* text) {
    // The 1 here and in EndElement keeps line breaks and tabs out of the value, giving
    // <name>text</name>.
    BeginElementLine(name, 1);
    WriteText(text);
    EndElement(1);
}

void XML::Writer::WriteElementInt(const char* name, int value) {
    BeginElementLine(name, 1);
    WriteInt(value);
    EndElement(1);
}

void XML::Writer::WriteElementUInt(const char* name, unsigned value) {
    BeginElementLine(name, 1);
    WriteUInt(value);
    EndElement(1);
}

void XML::Writer::WriteElementDouble(const char* name, double value) {
    BeginElementLine(name, 1);
    WriteDouble(value);
    EndElement(1);
}

void XML::Writer::WriteElementBool(const char* name, bool value) {
    BeginElementLine(name, 1);
    WriteBool(value);
    EndElement(1);
}
