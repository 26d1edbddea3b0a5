// XML writer and value formats: the exact bytes of a document, the value
// texts, and the escaping that lets the reader read back what was written.
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/Vector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects the output in memory. It reports every byte as written, so the writer never meets a
// short write here.
class StringOutput : public XML::OutputStream {
public:
    int Write(const void* buffer, int count) override {
        text.append((const char*)buffer, (size_t)count);
        return count;
    }
    std::string text;
};

} // namespace

// Checks the layout byte by byte: one tab for each open level, attributes between BeginElement and
// CloseStartTag, and an end tag on its own line even for an element without content.
TEST(XmlWriter, DocumentLayout) {
    StringOutput out;
    XML::Writer w(out);
    w.WriteHeader("1.0", "US-ASCII", false);
    w.BeginElement("root");
    w.WriteAttributeInt("n", -3);
    w.WriteAttributeFloat("half", 0.5f);
    // Written in full as 100000, not in exponent form.
    w.WriteAttributeFloat("big", 100000.0f);
    w.WriteAttributeBool("on", true);
    w.WriteAttributeBool("off", false);
    // With 0 the tag is followed by a line break. The next test passes 1 to keep text on the same
    // line, where a break would become part of the value.
    w.CloseStartTag(0);
    w.BeginElement("child");
    // Vector attributes have six fixed decimals and no spaces, unlike the short form of single
    // floats.
    w.WriteAttributeV2D("p", 1.0f, -2.5f);
    w.WriteAttributeV3D("q", 0.0f, 1.0f, 2.0f);
    w.CloseStartTag(0);
    w.EndElement(0);
    w.WriteElementInt("count", 7);
    w.WriteElementDouble("scale", 0.25);
    w.WriteElementBool("flag", true);
    w.WriteElementUInt("mask", 5u);
    w.WriteElementText("name", "plain text");
    w.EndElement(0);
    EXPECT_EQ(out.text, "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"no\"?>\n"
                        "<root n=\"-3\" half=\"0.5\" big=\"100000\" on=\"True\" off=\"False\">\n"
                        "\t<child p=\"(1.000000,-2.500000)\" q=\"(0.000000,1.000000,2.000000)\">\n"
                        "\t</child>\n"
                        "\t<count>7</count>\n"
                        "\t<scale>0.25</scale>\n"
                        "\t<flag>True</flag>\n"
                        "\t<mask>5</mask>\n"
                        "\t<name>plain text</name>\n"
                        "</root>\n");
    EXPECT_EQ(w.GetDepth(), 0);
    w.EndElement(0); // unmatched: ignored
    EXPECT_EQ(w.GetDepth(), 0);
}

// Writes each value both as an attribute and as text, then reads it back. The value that already
// contains "&amp;" would return as a plain ampersand if the writer did not escape ampersands
// themselves.
TEST(XmlWriter, EscapedValuesReadBackUnchanged) {
    const char* values[] = {"a<b", "x & y", "say \"hi\"", "&amp; stays &amp;", "it's", "plain"};
    for (const char* value : values) {
        StringOutput out;
        XML::Writer w(out);
        w.BeginElement("e");
        w.WriteAttribute("v", value);
        w.CloseStartTag(1);
        w.WriteText(value);
        w.EndElement(1);
        struct Got {
            std::string attr, text;
        } got;
        const XML::HandlerEntry table[] = {{"e",
                                            XML_ENTRY_HANDLER,
                                            0,
                                            0,
                                            (const void*)+[](XML::Element& e, void* d) {
                                                Got* g = (Got*)d;
                                                g->attr = e.GetAttribute("v", "?");
                                                char text[64];
                                                // ReadText is an argument of assign, so it has
                                                // filled the buffer before assign copies from it.
                                                g->text.assign(text, (size_t)e.ReadText(text, sizeof(text)));
                                                return 0;
                                            },
                                            {},
                                            {}},
                                           {}};
        XML::MemoryInputStream in(out.text.data(), out.text.size());
        XML::Reader reader(in);
        EXPECT_EQ(reader.Parse(table, &got), XML_STATUS_OK) << out.text;
        EXPECT_EQ(got.attr, value) << out.text;
        EXPECT_EQ(got.text, value) << out.text;
    }
    StringOutput plain;
    XML::Writer w(plain);
    w.BeginElementLine("e", 1);
    w.WriteText("it's > fine");
    w.EndElement(1);
    // An apostrophe and ">" need no escape in text and are written as they are.
    EXPECT_EQ(plain.text, "<e>it's > fine</e>\n");
}

TEST(XmlValueFormat, ColoursAndVectors) {
    char text[XML_VALUE_TEXT_SIZE];
    // The top byte is alpha, but the text puts it last: 0x80 is 128, and 128 / 255 gives 0.502.
    // Red follows alpha in the number and comes first in the text.
    FormatColor(0x80FF0000u, text);
    EXPECT_STREQ(text, "(1.000,0.000,0.000,0.502)");
    uint32_t colour = 0;
    ParseColor(&colour, text);
    EXPECT_EQ(colour, 0x80FF0000u);
    ParseColor(&colour, "(2.0,-1,0.5,1)"); // out of range channels stay in their byte
    // 2.0 is limited to FF and -1 to 00, while 0.5 * 255 = 127.5 is cut down to 7F.
    EXPECT_EQ(colour, 0xFFFF007Fu);
    ParseColor(&colour, "");
    // Empty text leaves the old colour; the vector parser below does the same for empty and null.
    EXPECT_EQ(colour, 0xFFFF007Fu);

    V3D v(1, 2, 3);
    ParseV3D(&v, "");
    ParseV3D(&v, nullptr);
    EXPECT_EQ(v.x, 1.0f);
    FormatV3D(0.5f, -1.0f, 2.0f, text);
    ParseV3D(&v, text);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, -1.0f);
    EXPECT_FLOAT_EQ(v.z, 2.0f);
    // Values this large have 39 digits before the point.
    FormatV3D(3.4e38f, -3.4e38f, 0, text); // the longest texts still fit
    EXPECT_EQ(text[0], '(');

    V4D q(0.1234f, 1, 2, 3);
    FormatV4D(q, text);
    // Three decimals are kept, so 0.1234 reads back as 0.123 and the round trip is not exact.
    EXPECT_STREQ(text, "(0.123,1.000,2.000,3.000)");
    V4D r;
    ParseV4D(&r, text);
    EXPECT_FLOAT_EQ(r.x, 0.123f);
    EXPECT_FLOAT_EQ(r.w, 3.0f);

    // Starts at 9 so that both floats must really be written.
    float xy[2] = {9, 9};
    FormatV2D(-1.5f, 4.0f, text);
    ParseV2D(xy, text);
    EXPECT_FLOAT_EQ(xy[0], -1.5f);
    EXPECT_FLOAT_EQ(xy[1], 4.0f);
}
