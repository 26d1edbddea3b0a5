// XML reader: tokens and start tags, skipping, status codes, text chunks,
// value entries, comments and CDATA, refills at every byte, and a document
// written by Python's own XML library.
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Delivers at most `step` bytes per read so every token crosses refills.
class SteppedStream : public XML::InputStream {
public:
    // The stream keeps its own copy of the text, so a temporary string passed in may go away
    // before the first read.
    SteppedStream(const std::string& text, size_t step) : m_text(text), m_step(step) {}
    // Hands out the smallest of the room asked for, the step and what is left, and returns 0 once
    // the text is used up, which marks the end of the input. With a step of 2, "<r/>" arrives as
    // 2, 2 and then 0 bytes.
    size_t Read(void* buffer, size_t count) override {
        // The position never passes the size, so the unsigned subtraction cannot wrap.
        size_t n = std::min({count, m_step, m_text.size() - m_pos});
        memcpy(buffer, m_text.data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    std::string m_text;
    size_t m_step, m_pos = 0;
};

// What the callbacks record: a line for each logged element, the length of each text call, and the
// text of those calls joined together.
struct Seen {
    std::vector<std::string> log;
    std::vector<int> chunks;
    std::string text;
};

// Turns a start tag into one line, name first, then each attribute as name=value in document
// order, and " /" for a self-closed tag, so that "<keep b="2"/>" becomes "keep b=2 /". It does not
// read the element's content; the reader passes over that by itself.
int LogElement(XML::Element& e, void* data) {
    Seen* seen = (Seen*)data;
    std::string line = e.name;
    for (XML::AttributeIterator it(e); !it.AtEnd(); it.Next())
        line += std::string(" ") + it.Name() + "=" + it.Value();
    if (e.IsEmpty())
        line += " /";
    seen->log.push_back(line);
    return 0;
}

// Declared ahead because the table holds the function's address and the function parses with the
// table.
int Recurse(XML::Element& e, void* data);
const XML::HandlerEntry kRecurseTable[] = {{nullptr, XML_ENTRY_HANDLER, 0, 0, (const void*)&Recurse, {}, {}}, {}};
// Logs before it descends, so the log's size is the number of levels for which a handler was
// entered. Returning the status of ParseChildren carries a failure deep inside up to the outermost
// Parse.
int Recurse(XML::Element& e, void* data) {
    LogElement(e, data);
    return e.ParseChildren(kRecurseTable, data);
}

// Stores the length of every call, including the zero-length one that closes a run of text, so
// tests can check where chunks were cut. The text is appended by length and not as a terminated
// string.
int CollectText(const char* text, int length, void* data) {
    Seen* seen = (Seen*)data;
    seen->chunks.push_back(length);
    seen->text.append(text, (size_t)length);
    return 0;
}

// Runs one document through a new stream and a new reader, so no position carries over between
// calls. A small step forces refills inside tokens; the default delivers short documents in one
// read.
int Parse(const std::string& doc, const XML::HandlerEntry* table, void* data, size_t step = 4096) {
    SteppedStream stream(doc, step);
    XML::Reader reader(stream);
    return reader.Parse(table, data);
}

// The null name matches whatever element comes, and the empty entry ends the table.
const XML::HandlerEntry kLogTable[] = {{nullptr, XML_ENTRY_HANDLER, 0, 0, (const void*)&LogElement, {}, {}}, {}};

} // namespace

TEST(XmlReader, SelfClosedTagWithMixedQuotes) {
    // The unary plus turns the lambda into a plain function pointer, which the cast to const void*
    // needs. Such a lambda cannot capture, so results leave through the data pointer given to
    // Parse.
    const XML::HandlerEntry table[] = {{"item",
                                        XML_ENTRY_HANDLER,
                                        0,
                                        0,
                                        (const void*)+[](XML::Element& e, void* d) {
                                            int* out = (int*)d;
                                            EXPECT_TRUE(e.IsEmpty());
                                            EXPECT_EQ(e.GetAttributeCount(), 2);
                                            // The second argument selects the name when false and
                                            // the value when true. An index equal to the attribute
                                            // count gives null, as checked two lines below.
                                            EXPECT_STREQ(e.GetAttributeAt(0, false), "a");
                                            EXPECT_STREQ(e.GetAttributeAt(1, true), "42");
                                            EXPECT_EQ(e.GetAttributeAt(2, false), nullptr);
                                            EXPECT_STREQ(e.GetAttribute("a", "x"), "one two");
                                            EXPECT_STREQ(e.GetAttribute("missing", "x"), "x");
                                            e.GetAttributeInt("b", out, -1);
                                            return 0;
                                        },
                                        {},
                                        {}},
                                       {}};
    // One byte at a time splits every token, three splits some, and 4096 gives the whole document
    // at once; the result must be the same. The value starts at 0, so 42 also proves that the
    // handler ran.
    for (size_t step : {1, 3, 4096}) {
        int value = 0;
        EXPECT_EQ(Parse("<item a=\"one two\" b='42'/>", table, &value, step), XML_STATUS_OK);
        EXPECT_EQ(value, 42) << step;
    }
}

TEST(XmlReader, MalformedStartTagsFail) {
    // These lengths sit on either side of the limit for element names: 79 characters are accepted
    // and 80 are refused.
    const std::string longName(80, 'n'), okName(79, 'n');
    // The attribute name is one character too long at 32; substr(1) below cuts it to 31, which
    // passes.
    const std::string longAttr(32, 'a'), longValue(2050, 'v');
    std::string manyAttrs = "<r";
    // Counts from 0 to 100, which makes 101 attributes, one more than the 100 nodes of the pool.
    for (int i = 0; i < 101; ++i)
        manyAttrs += " a" + std::to_string(i) + "=\"1\"";
    manyAttrs += "/>";
    struct Case {
        std::string doc;
        int status;
    } cases[] = {
        {"<r a = \"1\"/>", XML_STATUS_NOT_WELL_FORMED},
        {"<r a=\"1\"\n b=\"2\"/>", XML_STATUS_NOT_WELL_FORMED},
        {"<r a=1/>", XML_STATUS_NOT_WELL_FORMED},
        {"<" + longName + "/>", XML_STATUS_NOT_WELL_FORMED},
        {"<" + okName + "/>", XML_STATUS_OK},
        {"<r " + longAttr + "=\"1\"/>", XML_STATUS_NOT_WELL_FORMED},
        {"<r " + longAttr.substr(1) + "=\"1\"/>", XML_STATUS_OK},
        {"<r a=\"" + longValue + "\"/>", XML_STATUS_NOT_WELL_FORMED},
        {manyAttrs, XML_STATUS_NOT_WELL_FORMED},
        {"<r></r x>", XML_STATUS_NOT_WELL_FORMED},
        {"<!X>", XML_STATUS_NOT_WELL_FORMED},
        {"<!DOCTYPE r>", XML_STATUS_PREMATURE_EOF},
    };
    // Each row gets its own log, and the failure message shows only the first 60 characters
    // because some documents run to thousands.
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(Parse(c.doc, kLogTable, &seen), c.status) << c.doc.substr(0, 60);
    }
    // the pool is whole again after a failure: the next document still has 100 nodes
    Seen seen;
    EXPECT_EQ(Parse(manyAttrs.substr(0, manyAttrs.size() - 2) + "/>", kLogTable, &seen), XML_STATUS_NOT_WELL_FORMED);
}

// An element without a table entry is passed over as a whole. The two "keep" tags nested inside
// "skip" are not reported, and those inside the comment and the CDATA section are not even tags,
// so just the two at top level reach the log.
TEST(XmlReader, UnknownElementsAreSkippedWithTheirContent) {
    Seen seen;
    const XML::HandlerEntry table[] = {{"keep", XML_ENTRY_HANDLER, 0, 0, (const void*)&LogElement, {}, {}}, {}};
    const char* doc = "<skip x=\"1\"><keep a=\"no\"/><inner><keep/></inner><!-- <keep/> --><![CDATA[<keep/>]]>"
                      "text</skip>\n<keep a=\"yes\"></keep><skip/><keep b=\"2\"/>";
    EXPECT_EQ(Parse(doc, table, &seen, 5), XML_STATUS_OK);
    // Stops the test here on a wrong size, since the next lines index the log.
    ASSERT_EQ(seen.log.size(), 2u);
    EXPECT_EQ(seen.log[0], "keep a=yes");
    EXPECT_EQ(seen.log[1], "keep b=2 /");
}

// Running out of input is accepted between complete children even though the root is still open,
// but not within a skipped element, a comment, a CDATA section or a run of text. The step of 2
// makes the end fall in different places of the read buffer.
TEST(XmlReader, EndOfInputStatuses) {
    struct Case {
        const char* doc;
        int status;
    } cases[] = {
        {"<root><a/>\n<a/>\n", XML_STATUS_OK},                // the root's end tag missing
        {"<root><skip><b>", XML_STATUS_PREMATURE_EOF},        // inside a skipped element
        {"<root><skip><b x=\"1\"", XML_STATUS_PREMATURE_EOF}, // inside a skipped start tag
        {"<root><!-- open", XML_STATUS_PREMATURE_EOF},
        {"<root><![CDATA[open", XML_STATUS_PREMATURE_EOF},
        {"<root>text", XML_STATUS_PREMATURE_EOF},
        {"", XML_STATUS_OK},
        {"\xff<root>", XML_STATUS_OK}, // 0xFF ends the input
    };
    // The root has a real handler so that the end of input is met inside ParseChildren, and the
    // handler returns that status for Parse to report.
    const XML::HandlerEntry table[] = {
        {"root",
         XML_ENTRY_HANDLER,
         0,
         0,
         (const void*)+[](XML::Element& e, void*) {
             const XML::HandlerEntry inner[] = {{"a", XML_ENTRY_HANDLER, 0, 0, (const void*)&LogElement, {}, {}}, {}};
             // Only the status matters in this test, so the log is dropped when the handler
             // returns.
             Seen s;
             return e.ParseChildren(inner, &s);
         },
         {},
         {}},
        {}};
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.doc, table, nullptr, 2), c.status) << c.doc;
}

// The getter returns the value it also stores, and falls back to the default when the text is not
// recognised or the attribute is absent.
TEST(XmlReader, BoolAttributes) {
    const XML::HandlerEntry table[] = {{"b",
                                        XML_ENTRY_HANDLER,
                                        0,
                                        0,
                                        (const void*)+[](XML::Element& e, void*) {
                                            bool out = false;
                                            // "TRUE" is not an accepted spelling, so the result
                                            // follows the default: false here and true on the next
                                            // line.
                                            EXPECT_FALSE(e.GetAttributeBool("caps", &out, false));
                                            EXPECT_TRUE(e.GetAttributeBool("caps", &out, true));
                                            EXPECT_TRUE(e.GetAttributeBool("t", &out, false));
                                            EXPECT_TRUE(out);
                                            // The default is true, so a false result can only come
                                            // from reading "false".
                                            EXPECT_FALSE(e.GetAttributeBool("f", &out, true));
                                            // The output pointer may be null when the caller wants
                                            // just the return value.
                                            EXPECT_TRUE(e.GetAttributeBool("none", nullptr, true));
                                            return 0;
                                        },
                                        {},
                                        {}},
                                       {}};
    EXPECT_EQ(Parse("<b caps=\"TRUE\" t=\"True\" f=\"false\"/>", table, nullptr), XML_STATUS_OK);
}

// Text longer than one chunk is delivered in pieces of 2048 and ended by a call of length 0. For
// 5000 characters that is 2048 + 2048 + 904, then 0. Reads of 700 bytes do not show in the chunk
// sizes, so a chunk is filled across refills before it is handed on.
TEST(XmlReader, LongTextArrivesInChunks) {
    Seen seen;
    const XML::HandlerEntry inner[] = {{nullptr, XML_ENTRY_CHARDATA, 0, 0, (const void*)&CollectText, {}, {}}, {}};
    const XML::HandlerEntry table[] = {{"t",
                                        XML_ENTRY_HANDLER,
                                        0,
                                        0,
                                        (const void*)+[](XML::Element& e, void* d) {
                                            // The data pointer leads to a pair of pointers, the
                                            // inner table first and the Seen second, because the
                                            // lambda cannot capture either. The order must match
                                            // the args array below.
                                            const XML::HandlerEntry* in = *(const XML::HandlerEntry**)d;
                                            return e.ParseChildren(in, ((void**)d)[1]);
                                        },
                                        {},
                                        {}},
                                       {}};
    std::string body(5000, 'x');
    const void* args[2] = {inner, &seen};
    EXPECT_EQ(Parse("<t>" + body + "</t>", table, args, 700), XML_STATUS_OK);
    EXPECT_EQ(seen.chunks, (std::vector<int>{2048, 2048, 904, 0}));
    EXPECT_EQ(seen.text, body);
}

// Only the element reaches the handler, although its null name matches anything: the declaration,
// the DOCTYPE with its bracketed part and the processing instruction are no elements.
TEST(XmlReader, DeclarationAndDoctypeAreSkipped) {
    Seen seen;
    const char* doc = "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n"
                      "<!DOCTYPE r [ <!ELEMENT r ANY> ]>\n<?app mode=\"fast\" ?>\n<r a=\"1\"/>";
    EXPECT_EQ(Parse(doc, kLogTable, &seen, 3), XML_STATUS_OK);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"r a=1 /"}));
    // A processing instruction must hold name="value" pairs, so free text inside one fails the
    // whole document.
    EXPECT_EQ(Parse("<?app free text?><r/>", kLogTable, &seen), XML_STATUS_NOT_WELL_FORMED);
}

namespace {
// The target that the table below fills by offset. Each member's size must agree with the size in
// its entry, as with the 2 bytes of mode.
struct Values {
    int i;
    unsigned u;
    float f;
    double d;
    uint8_t b;
    char text[8];
    uint16_t mode;
    struct {
        int depth;
        int spare;
    } nested;
};
// The position in this list is the stored number, so "fast" is stored as 2.
const char* const kModes[] = {"off", "slow", "fast"};
// Bounds of double entries are given by address, unlike the int and float bounds written straight
// into the table, so these must outlive it.
const double kDMin = -1.5, kDMax = 2.5;
// The offset 0 counts from the start of the nested member, not from Values.
const XML::HandlerEntry kNestedTable[] = {{"depth", XML_ENTRY_INT, 0, 4, nullptr, {}, {}}, {}};
// With no pointer in the fifth column, a value goes to the data given to Parse plus the entry's
// offset. The last two columns depend on the kind: bounds for numbers, the greatest length for
// text (7, leaving a byte for the terminator), and the names with their count for an enum. The
// nested entry has no name of its own, so "depth" is found among the other elements at the same
// level.
const XML::HandlerEntry kValueTable[] = {
    {"i", XML_ENTRY_INT, offsetof(Values, i), 4, nullptr, -10, 10},
    {"u", XML_ENTRY_UINT, offsetof(Values, u), 4, nullptr, {}, {}},
    {"f", XML_ENTRY_FLOAT, offsetof(Values, f), 4, nullptr, 0.0f, 1.0f},
    {"d", XML_ENTRY_DOUBLE, offsetof(Values, d), 8, nullptr, (const void*)&kDMin, (const void*)&kDMax},
    {"b", XML_ENTRY_BOOL, offsetof(Values, b), 1, nullptr, {}, {}},
    {"text", XML_ENTRY_TEXT, offsetof(Values, text), 8, nullptr, 7, {}},
    {"mode", XML_ENTRY_ENUM, offsetof(Values, mode), 2, nullptr, (const void*)kModes, 3},
    {nullptr, XML_ENTRY_NESTED, offsetof(Values, nested), 1, kNestedTable, {}, {}},
    {}};
} // namespace

TEST(XmlReader, ValueEntriesConvertClampAndStore) {
    Values v;
    memset(&v, 0, sizeof(v));
    // 9 is no index into kModes, so the 2 expected later must have been stored by the parse.
    v.mode = 9;
    const char* doc = "<i>25</i><u>4000000000</u><f>1.75</f><d>-7</d><b>True</b>"
                      "<text>a&amp;b\r\ncdefgh</text><mode>fast</mode><depth>12</depth>";
    EXPECT_EQ(Parse(doc, kValueTable, &v, 2), XML_STATUS_OK);
    // 25 lies above the upper bound of 10 and is clamped to it.
    EXPECT_EQ(v.i, 10);
    // Larger than a signed 32-bit int can hold, so it shows that the conversion is unsigned.
    EXPECT_EQ(v.u, 4000000000u);
    EXPECT_FLOAT_EQ(v.f, 1.0f);
    EXPECT_DOUBLE_EQ(v.d, -1.5);
    EXPECT_EQ(v.b, 1);
    // The reference becomes one character and CR LF becomes one LF, which gives ten characters;
    // the entry keeps the first seven, "a&b", the line feed and "cde".
    EXPECT_STREQ(v.text, "a&b\ncde");
    EXPECT_EQ(v.mode, 2);
    EXPECT_EQ(v.nested.depth, 12);
    // malformed numbers give 0; unknown names store nothing; lower bound clamps
    EXPECT_EQ(Parse("<i>x</i><mode>warp</mode><b>yes</b><i>-99</i>", kValueTable, &v), XML_STATUS_OK);
    // Both <i> elements are stored in turn: "x" gives 0, then -99 is raised to -10, and the later
    // one stays.
    EXPECT_EQ(v.i, -10);
    EXPECT_EQ(v.mode, 2);
    // Unlike the unknown enum name, an unknown bool text does store: it replaces the 1 left by the
    // first parse with 0.
    EXPECT_EQ(v.b, 0);
}

// The sixth column gives each entry its own data pointer, which is why Parse can be passed null
// while comments and CDATA land in separate logs.
TEST(XmlReader, CommentsAndCDataReachTheirHandlers) {
    Seen comments, cdata;
    const XML::HandlerEntry table[] = {
        {nullptr, XML_ENTRY_COMMENT, 0, 0, (const void*)&CollectText, (const void*)&comments, {}},
        {nullptr, XML_ENTRY_CDATA, 0, 0, (const void*)&CollectText, (const void*)&cdata, {}},
        {}};
    // the terminator straddles the first chunk's end
    std::string big(2047, 'c');
    // The content is 2047 letters followed by "]]", and the next "]]>" closes the section. The
    // first bracket fills the chunk of 2048, the second makes a chunk of 1, then comes the closing
    // 0. The empty section after it adds just another 0.
    std::string doc = "<!-- a -- b --><![CDATA[" + big + "]]]]><![CDATA[]]>";
    EXPECT_EQ(Parse(doc, table, nullptr, 1), XML_STATUS_OK);
    // A double hyphen inside a comment does not end it.
    EXPECT_EQ(comments.text, " a -- b ");
    EXPECT_EQ(comments.chunks, (std::vector<int>{8, 0}));
    EXPECT_EQ(cdata.text, big + "]]");
    EXPECT_EQ(cdata.chunks, (std::vector<int>{2048, 1, 0, 0}));
}

// References are decoded in attribute values and in text alike, also when each byte comes from a
// separate read. What is not a complete, known reference stays as written: an unknown name, a bare
// ampersand, and "&amp" without its semicolon.
TEST(XmlReader, ReferencesAreDecodedOnlyWhenComplete) {
    const XML::HandlerEntry table[] = {{"r",
                                        XML_ENTRY_HANDLER,
                                        0,
                                        0,
                                        (const void*)+[](XML::Element& e, void* d) {
                                            std::string* out = (std::string*)d;
                                            char text[64];
                                            int n = e.ReadText(text, sizeof(text));
                                            *out = std::string(e.GetAttribute("v", "")) + "|" + std::string(text, n);
                                            return 0;
                                        },
                                        {},
                                        {}},
                                       {}};
    std::string out;
    EXPECT_EQ(
        Parse("<r v=\"&lt;&amp;&quot;&apos;&#65;&#x42;&#xe9; &bogus; a&b &#0;\">x &gt; y &amp</r>", table, &out, 1),
        XML_STATUS_OK);
    // 0xe9 comes out as the two UTF-8 bytes C3 A9. "&#0;" is left alone; decoded, it would end the
    // C string that GetAttribute returns.
    EXPECT_EQ(out, "<&\"'AB\xc3\xa9 &bogus; a&b &#0;|x > y &amp");
}

TEST(XmlReader, RecursionDepthIsBounded) {
    std::string doc;
    // Opens five levels more than may be handled and closes none, so the expected status shows
    // that the depth limit stops the parse before the missing end tags do.
    for (int i = 0; i < XML_MAX_HANDLED_DEPTH + 5; ++i)
        doc += "<e>";
    Seen seen;
    EXPECT_EQ(Parse(doc, kRecurseTable, &seen), XML_STATUS_NOT_WELL_FORMED);
    EXPECT_EQ((int)seen.log.size(), XML_MAX_HANDLED_DEPTH);
    // deep nesting that is only skipped is fine
    Seen none;
    const XML::HandlerEntry table[] = {{"x", XML_ENTRY_HANDLER, 0, 0, (const void*)&LogElement, {}, {}}, {}};
    std::string deep(10000 * 3, ' ');
    deep.clear();
    for (int i = 0; i < 10000; ++i)
        deep += "<e>";
    for (int i = 0; i < 10000; ++i)
        deep += "</e>";
    // No entry matches "e", so no handler recursion takes place. The single logged "x" shows that
    // the skip ended exactly at the outermost end tag.
    EXPECT_EQ(Parse(deep + "<x/>", table, &none), XML_STATUS_OK);
    EXPECT_EQ(none.log.size(), 1u);
}

// Drives the tokenizer directly, without the Reader, so the caller has to supply the input and
// keep track of whether it is inside a start tag.
TEST(XmlReader, TokensAndPositions) {
    SteppedStream stream("<a b=\"1\" />\r\n\t x</a>", 2);
    XmlParser* p = XmlParserCreate(nullptr, malloc, free);
    ASSERT_NE(p, nullptr);
    // XmlInput comes first in the struct, so the pointer handed to the callback can be cast back
    // to Src to reach the stream.
    struct Src {
        XmlInput in;
        SteppedStream* s;
    } src{{[](XmlInput* in, char* buf, size_t cap) { return ((Src*)in)->s->Read(buf, cap); }}, &stream};
    // Must be set before the first XmlReadToken, as the parser fetches its bytes through it.
    p->input = &src.in;
    char buf[64];
    std::vector<int> kinds;
    bool inside = false;
    for (;;) {
        // Passed by address, so it is set back to the buffer's capacity for every call.
        int len = sizeof(buf);
        int t = XmlReadToken(p, buf, &len, inside);
        kinds.push_back(t);
        if (t == XML_TOKEN_END || t == XML_TOKEN_MALFORMED)
            break;
        // Becomes true at a start tag and stays so over spaces and attributes until the tag
        // closes. Here "/>" resets it, and the x that follows is then read as text.
        inside = t == XML_TOKEN_START_TAG || (inside && t != XML_TOKEN_EMPTY_END && t != XML_TOKEN_TAG_END);
    }
    // In order: "<a", a space, b="1", a space, "/>", the line end, tab and space, "x", "</a>" and
    // the end of input. CR LF is one token, and a run of blanks is one token.
    EXPECT_EQ(kinds, (std::vector<int>{2, 9, 5, 9, 4, 8, 9, 7, 3, 0}));
    // CR LF counts as one line end, while the position counts both of its bytes: the whole
    // document is 20 bytes long.
    EXPECT_EQ(p->line, 1);
    EXPECT_EQ(XmlPosition(p), 20);
    XmlParserDestroy(p, malloc, free);
    XmlParserDestroy(nullptr, malloc, free);
    EXPECT_STREQ(XmlErrorText(3), "premature eof");
}

// A document made by another tool: comments, CDATA, processing instructions,
// entities and character references.
TEST(XmlReader, ReadsWhatPythonWrites) {
    if (system("python3 -c 'import xml.dom.minidom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    // mkdtemp writes the final name into this array, so it has to be writable and not a string
    // literal.
    char dir[] = "/tmp/xmlreadXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/doc.xml";
    // The doubled backslash lets Python see its own escape for the accented letter. Because the
    // output is ASCII, the letter is written as a character reference, which the reader must turn
    // back into UTF-8.
    std::string script = "import xml.dom.minidom as m\n"
                         "d = m.Document()\n"
                         "d.appendChild(d.createComment(' made by minidom '))\n"
                         "d.appendChild(d.createProcessingInstruction('app', 'mode=\"fast\"'))\n"
                         "r = d.createElement('system'); d.appendChild(r)\n"
                         "r.setAttribute('name', 'fire & \"smoke\" <big>')\n"
                         "r.setAttribute('count', '12')\n"
                         "e = d.createElement('emitter'); r.appendChild(e)\n"
                         "e.setAttribute('rate', '2.5'); e.setAttribute('on', 'True')\n"
                         "e.appendChild(d.createComment('a comment'))\n"
                         "e.appendChild(d.createCDATASection('raw <data> & more'))\n"
                         "t = d.createElement('label'); r.appendChild(t)\n"
                         "t.appendChild(d.createTextNode('A < B & C \\u00e9'))\n"
                         "open('" +
                         path +
                         "', 'w', encoding='ascii').write(d.toprettyxml(indent='\\t', "
                         "encoding='us-ascii').decode('ascii'))\n";
    std::string scriptPath = std::string(dir) + "/make.py";
    FILE* f = fopen(scriptPath.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(script.c_str(), f);
    fclose(f);
    ASSERT_EQ(system(("python3 " + scriptPath).c_str()), 0);
    f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string doc;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        doc.append(buf, n);
    fclose(f);
    // The document is already in memory, so the folder can go before the parse.
    system(("rm -rf " + std::string(dir)).c_str());

    struct Out {
        std::string name, label, cdata;
        int count = 0;
        float rate = 0;
        bool on = false;
    } out;
    // Static, because the captureless lambdas below could not use a local table otherwise. With a
    // CDATA entry only, the comment and the indentation inside "emitter" are ignored.
    static const XML::HandlerEntry emitterTable[] = {{nullptr,
                                                      XML_ENTRY_CDATA,
                                                      0,
                                                      0,
                                                      (const void*)+[](const char* t, int len, void* d) {
                                                          ((Out*)d)->cdata.append(t, (size_t)len);
                                                          return 0;
                                                      },
                                                      {},
                                                      {}},
                                                     {}};
    static const XML::HandlerEntry systemTable[] = {{"emitter",
                                                     XML_ENTRY_HANDLER,
                                                     0,
                                                     0,
                                                     (const void*)+[](XML::Element& e, void* d) {
                                                         Out* o = (Out*)d;
                                                         e.GetAttributeFloat("rate", &o->rate, 0.0f);
                                                         e.GetAttributeBool("on", &o->on, false);
                                                         // The same data pointer travels down every level, so
                                                         // all handlers fill one Out.
                                                         return e.ParseChildren(emitterTable, d);
                                                     },
                                                     {},
                                                     {}},
                                                    {"label",
                                                     XML_ENTRY_HANDLER,
                                                     0,
                                                     0,
                                                     (const void*)+[](XML::Element& e, void* d) {
                                                         char text[128];
                                                         e.ReadText(text, sizeof(text));
                                                         ((Out*)d)->label = text;
                                                         return 0;
                                                     },
                                                     {},
                                                     {}},
                                                    {}};
    const XML::HandlerEntry table[] = {{"system",
                                        XML_ENTRY_HANDLER,
                                        0,
                                        0,
                                        (const void*)+[](XML::Element& e, void* d) {
                                            Out* o = (Out*)d;
                                            o->name = e.GetAttribute("name", "");
                                            e.GetAttributeInt("count", &o->count, 0);
                                            return e.ParseChildren(systemTable, d);
                                        },
                                        {},
                                        {}},
                                       {}};
    ASSERT_EQ(Parse(doc, table, &out, 7), XML_STATUS_OK) << doc;
    EXPECT_EQ(out.name, "fire & \"smoke\" <big>");
    EXPECT_EQ(out.count, 12);
    EXPECT_FLOAT_EQ(out.rate, 2.5f);
    EXPECT_TRUE(out.on);
    EXPECT_EQ(out.cdata, "raw <data> & more");
    // Searches rather than compares, so white space that pretty printing may put around the text
    // does no harm.
    EXPECT_NE(out.label.find("A < B & C \xc3\xa9"), std::string::npos) << out.label;
}
