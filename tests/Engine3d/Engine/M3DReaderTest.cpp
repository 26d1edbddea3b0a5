// The scene-file reader: the binary integer, the header, both encodings
// against each other, version gates, animation channels and ini keys.
#include "Engine3d/Engine/LeeDatos/LeeDatos.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/M3DLoad.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Base of the tests that go through files or loads. Reports and log lines are caught in members of
// a fixture object made anew for each test, so a test can count what the reader complained about.
// The field reader itself works on one shared context, M3D(), so tests that drive it directly
// reset the context, choose the text form, open the file, read fields in file order, close it and
// reset the context again. The other tests load whole scenes through WriteAndLoad.
struct M3DReaderTest : ::testing::Test {
    LooseDataFolder folder;
    ReportCapture reports;
    LogCapture log;
    // Both setters take a scene owned by a test, some of them locals on its stack. Google Test
    // calls this also when an ASSERT leaves the test early, so no later test loads against a scene
    // that is gone.
    void TearDown() override {
        SetM3DAnimationModelScene(nullptr);
        SetM3DMainLodScene(nullptr);
    }
};

// Comment lines of pad bytes in all, put before a table so that the line
// reader's 64 KB read-ahead block ends inside its first lines.
std::string CommentPad(size_t pad) {
    // Full lines are 100 bytes with their newline and the last one takes the rest: pad 65533 gives
    // 655 full lines and one of 33 bytes. A last line needs at least its # and newline, so the
    // rest may be 0 or from 2 up, not 1.
    std::string text;
    for (; text.size() + 100 <= pad;)
        text += "#" + std::string(98, '-') + "\n";
    if (text.size() < pad)
        text += "#" + std::string(pad - text.size() - 2, '-') + "\n";
    return text;
}

// Binary or text, then labelled or not, then the word the header uses for text. Tests pick entries
// by position, 0 for plain binary and 3 for labelled text, so the order matters.
const m3dw::Options kEncodings[] = {
    {true, false, "TXT"},
    {true, true, "TXT"},
    {false, false, "TXT"},
    {false, true, "TXT"},
};

// The first byte holds six value bits, 0x40 for the sign and 0x80 for "another byte follows". A
// negative number is stored as its complement, so 0x40 is ~0 = -1 and 0x41 is ~1 = -2. In 0x8A
// 0x01 the first byte gives 10 and the second adds 1 << 6, which makes 74.
TEST(M3DBinaryInt, DecodesTheFormatExamples) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t value;
        int used;
    } cases[] = {
        {{0x05}, 5, 1},
        {{0x40}, -1, 1},
        {{0x41}, -2, 1},
        {{0x8A, 0x01}, 74, 2},
        {{0x8A}, 0, 0},                               // the continuation byte is missing
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0, 0}, // a sixth byte would be needed
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(M3DDecodeInt(c.bytes.data(), c.bytes.size(), &v), c.used);
        // A refused number is told by zero bytes used, and what is left in v is then not part of
        // the check.
        if (c.used) {
            EXPECT_EQ(v, c.value);
        }
    }
    // The values sit on both sides of a length step: six bits hold up to 63, and -64 as ~63, while
    // 64 and -65 need a second byte. Two bytes hold 13 bits, so 8191 is the last to fit and 8192
    // takes a third. Decoding must also use up exactly the bytes that were written.
    for (int32_t v : {0, 63, 64, -64, -65, 8191, 8192, -100000, 2000000000, INT32_MIN, INT32_MAX}) {
        std::string b = m3dw::EncodeInt(v);
        int32_t back = 0;
        ASSERT_EQ(M3DDecodeInt(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &back), int(b.size())) << v;
        EXPECT_EQ(back, v);
    }
}

// The text float parser against the C library: same float, same end.
TEST(M3DTextFloat, MatchesStrtof) {
    // Compares the end pointer first, because a caller goes on reading from there. When nothing
    // was parsed the value is left out of the comparison.
    auto same = [](const std::string& text) {
        char* libEnd = nullptr;
        float lib = std::strtof(text.c_str(), &libEnd);
        float v = 12345.0f;
        const char* end = M3DParseTextFloat(text.c_str(), &v);
        EXPECT_EQ(end - text.c_str(), libEnd - text.c_str()) << text;
        if (end == text.c_str())
            return;
        // A NaN has many bit patterns, so two of them count as the same without comparing bits.
        if (std::isnan(lib)) {
            EXPECT_TRUE(std::isnan(v)) << text;
            return;
        }
        // Compared as bits, since == would take -0 for 0 and hide a lost sign.
        uint32_t a, b;
        std::memcpy(&a, &lib, 4);
        std::memcpy(&b, &v, 4);
        EXPECT_EQ(a, b) << text << ": " << v << " instead of " << lib;
    };
    // with float midpoints (16777217, 16777219) and decimals whose nearest double is one
    const std::string edges = "0|-0|-0.0|0e5|1|-1|.5|-.5|5.|0.800000012|0.100000001|1e|1e+|1.5e+10|2.5E-3|1e22|1e23|"
                              "1e-22|1e-23|16777217|16777219|1.00000005960464478|5331508485478385e5|"
                              "5223202460911125e-19|9007199254740993|123456789012345678901234|"
                              "0.000000000000000000000000000001|1.17549435e-38|1.17549449e-38|1e-40|1.4e-45|"
                              "3.40282347e+38|3.40282357e+38|1e39|-1e-50|+1.5|inf|-infinity|nan|-|.|x1|4.25:|1.2.3|"
                              "12 34";
    for (size_t at = 0, bar; at <= edges.size(); at = bar + 1) {
        // find gives npos for the last piece; min turns that into the end of the string, and the
        // next start then lies past the end and stops the loop.
        bar = std::min(edges.find('|', at), edges.size());
        same(edges.substr(at, bar - at));
    }
    // what the writer prints ("%.9g") over the whole float range
    uint32_t seed = 12345;
    char text[32];
    for (int i = 0; i < 200000; ++i) {
        // Each seed is taken as the bits of a float, which spreads the samples over exponents and
        // signs instead of over a narrow range of values. The fixed start makes a failure repeat.
        seed = seed * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &seed, 4);
        if (!std::isfinite(f))
            continue;
        std::snprintf(text, sizeof(text), "%.9g", double(f));
        same(text);
        // Steps of 1/64 from -156.25 to 156.25 have at most nine digits, such as 156.234375, so
        // these texts are exact and look more like ordinary coordinates than the random bits do.
        std::snprintf(text, sizeof(text), "%.9g", double(float(int(seed % 20001) - 10000) / 64.0f));
        same(text);
    }
}

// Text integers: what the C++ library's integer parse takes, the rest refused
// with the reader's line and a zero.
TEST_F(M3DReaderTest, TextIntegers) {
    // valid tells whether a report is expected, which the value cannot: "-0" and the refused "x1"
    // both give 0. "7x" counts as valid, since the digits before the x make a number.
    struct Case {
        const char* text;
        int32_t value;
        bool valid;
    } cases[] = {
        {"5", 5, true},
        {"-17", -17, true},
        {"0012", 12, true},
        {"-0", 0, true},
        {"7x", 7, true},
        {"123456789", 123456789, true},
        {"2147483647", INT32_MAX, true},
        {"-2147483648", INT32_MIN, true},
        {"2147483648", 0, false},
        {"-99999999999", 0, false},
        {"+3", 0, false},
        {"-", 0, false},
        {"x1", 0, false},
    };
    std::string text;
    for (const Case& k : cases)
        text += std::string(k.text) + "\n";
    WriteFileBytes("ints.txt", text);
    M3DLoadContext& c = M3D();
    // The context is shared with the scene loads, so each direct use starts from a fresh one.
    // binary must be off before the first read, or the digits would be taken as encoded bytes.
    c = M3DLoadContext();
    c.binary = false;
    LeeDatosOpen(nullptr, "ints.txt", false);
    for (const Case& k : cases) {
        // Reports pile up over the cases, so the difference around one read is what counts.
        int before = reports.Count("número entero no válido");
        int32_t v = M3DReadInt("");
        EXPECT_EQ(reports.Count("número entero no válido") - before, k.valid ? 0 : 1) << k.text;
        EXPECT_EQ(v, k.value) << k.text;
    }
    LeeDatosClose();
    c = M3DLoadContext();
}

// A mesh line read at once gives what its index and values read one at a
// time give: the values, the reports and where the next read starts, for
// plain numbers, for the ones that take the long way mid-line and for lines
// of other forms, also where the read-ahead block ends inside a line.
TEST_F(M3DReaderTest, MeshLinesReadAtOnceAsValueByValue) {
    // expected is the index asked for, which in some lines differs from the one written, as in "9:
    // 1 2 3 " read as row 4. floats chooses three floats, otherwise four integers.
    struct Case {
        const char* line;
        int expected;
        bool floats;
    } cases[] = {
        {"0: 1 -2 3.5 ", 0, true},        {"1:\t1e2 +4 -0", 1, true},     {"2: 5 x 7 ", 2, true},
        {"3: 8", 3, true},                 {"9: 1 2 3 ", 4, true},          {"5: 0.25 2.50 1234567.125 9 ", 5, true},
        {"6: 1 2 3 4 ", 6, false},         {"7: 7x 8 9 1 ", 7, false},      {"8: 1\t 2 99999999999 3 ", 8, false},
        {"9: 4 5", 9, false},              {"3: 1 2 3 0 ", 10, false},      {" 11 :\t-1.5 2\t3\r", 11, true},
        {"12: 1 2 3 # note", 12, true},    {"13: 1-2 3", 13, true},         {"14: 1 2 3 4", 14, true},
        {"15:1 2 3\t \r", 15, true},      {"16; 1 2 3", 16, true},         {"17: 1 2 3 4\r", 17, false},
        {"18: 1 2 3 4 5 ", 18, false},     {"19: 1 2 3", 19, false},        {"20: 1 2 3 \x80", 20, true},
    };
    // Each line stands twice in a row: the first copy is read value by value, the second at once.
    // Both ways must therefore use up exactly one line, or the next case would read the wrong
    // copy.
    std::string lines;
    for (const Case& k : cases)
        lines += std::string(k.line) + "\n" + k.line + "\n";
    // comment lines before the table move the block's end into its first lines
    for (size_t pad : {size_t(0), size_t(65533), size_t(65527)}) {
        // With a 64 KB block, pad 65533 leaves the three bytes "0: " of the first line in it. Pad
        // 65527 leaves nine, "0: 1 -2 3", so the break falls inside the number 3.5.
        WriteFileBytes("lines.txt", CommentPad(pad) + lines);
        M3DLoadContext& c = M3D();
        c = M3DLoadContext();
        c.binary = false;
        LeeDatosOpen(nullptr, "lines.txt", false);
        for (const Case& k : cases) {
            const int n = k.floats ? 3 : 4;
            float f1[4] = {}, f2[4] = {};
            int i1[4] = {}, i2[4] = {};
            int before = reports.Count("");
            // This way is the reference: the index is checked first, then the values are taken one
            // after the other with no label.
            M3DReadIndex(k.expected);
            for (int i = 0; i < n; ++i) {
                if (k.floats)
                    f1[i] = M3DReadFloat(nullptr);
                else
                    i1[i] = M3DReadInt(nullptr);
            }
            const int oneByOne = reports.Count("") - before;
            // Kept as a copy, so that the second read cannot change the text it is compared with.
            // The two copies are on different lines, so it is the remaining text that has to
            // agree, not the address.
            const std::string restOne = LeeDatosCursor();
            before = reports.Count("");
            if (k.floats)
                M3DReadIndexedFloats(k.expected, f2, n);
            else
                M3DReadIndexedInts(k.expected, i2, n);
            EXPECT_EQ(reports.Count("") - before, oneByOne) << k.line << " pad " << pad;
            EXPECT_EQ(LeeDatosCursor(), restOne) << k.line << " pad " << pad;
            for (int i = 0; i < n; ++i) {
                // memcmp tells -0 from 0, which the line "1:\t1e2 +4 -0" depends on. The arrays of
                // the kind not read stay zero on both sides, so both checks can run for each case.
                EXPECT_EQ(std::memcmp(&f1[i], &f2[i], sizeof(float)), 0) << k.line << " value " << i << " pad " << pad;
                EXPECT_EQ(i1[i], i2[i]) << k.line << " value " << i << " pad " << pad;
            }
            // Wrong indices and broken numbers are reported but do not make the load fail; reading
            // goes on with the next field.
            EXPECT_TRUE(M3DOk()) << k.line;
        }
        // Two ways that both reported nothing would also agree, so this makes sure that broken
        // numbers were really met.
        EXPECT_GT(reports.Count("no válido"), 0) << "the broken numbers are reported";
        LeeDatosClose();
        c = M3DLoadContext();
    }
}

// A mesh block's rows read at once, the other lines one by one as the
// geometry reader takes them, give what reading every line one by one
// gives: the values, the reports and where the next field starts.
TEST_F(M3DReaderTest, MeshRowsReadAtOnceAsLineByLine) {
    // Most lines carry the index that is expected at their place; the fifth says 9 where 4 is
    // wanted, to get an index report in the middle of the table.
    const char* floatLines[] = {"0: 1 -2 3.5 ", "1:\t1e2 +4 -0", "2: 5 x 7 ", "3: 8", "9: 1 2 3 ",
                                "5: 0.25 2.50 1234567.125 ", " 6 :\t-1.5 2\t3\r", "7: 1 2 3 # note", "8: 1 2 3",
                                "9: 1 2 3 4", "10: -1 0 1",
                                // one-digit lines of other forms
                                "11: -0 0 -0 \r", "12:\t-1\t 1  -1", "13: --1 0 1", "14: 1 0 1-", "015: 1 0 1",
                                "1234: 1 0 -1 ", "12345: 0 0 1", "17: 1 2", "18: 0 1 0 1", "19: 1 0 1 \r \r",
                                "20:-1 -1 -1", "21: - 1 0 1", "22: 1 0 1      ", "23: 1 0 \x80", "24: 1-1 0"};
    const char* intLines[] = {"0: 1 2 3 4 ", "1: 7x 8 9 1 ", "2: 1\t 2 99999999999 3 ", "3: 4 5", "9: 1 2 3 0 ",
                              "5: 1 2 3 4\r", "6: 0 1 3 0", "7: -0 -1 2 3", "8: 0 1 2 -", "9: 0 1 2 3:"};
    // Runs beside floatLines and needs one entry for each of its lines, since nf counts both. 1234
    // and 12345 are there for indices of more than three digits, and "015:" has to match 15.
    const int floatIndices[] = {0,  1,  2,  3,  4,  5,    6,     7,  8,  9,  10, 11, 12,
                                13, 14, 15, 1234, 12345, 17, 18, 19, 20, 21, 22, 23, 24};
    std::string lines;
    for (const char* l : floatLines)
        lines += std::string(l) + "\n";
    lines += "Fin: 1\n";
    for (const char* l : intLines)
        lines += std::string(l) + "\n";
    lines += "Fin: 2\n";
    const int nf = int(std::size(floatLines)), ni = int(std::size(intLines));
    // Reads the same file either way and returns what can be observed as a list of strings, so
    // that one comparison covers values, failure state, stopping places and the order of the
    // reports.
    auto readAll = [&](bool rows) {
        std::vector<std::string> seen;
        M3DLoadContext& c = M3D();
        c = M3DLoadContext();
        c.binary = false;
        c.labelled = true;
        LeeDatosOpen(nullptr, "rows.txt", false);
        const size_t before = reports.reports.size();
        std::vector<float> f(size_t(nf) * 3);
        std::vector<int> k(size_t(ni) * 4);
        // the floats by their index table, the ints by first + i
        int plain = rows ? M3DReadPlainFloatRows(floatIndices, 0, nf, f.data(), 3) : 0;
        for (int i = 0; i < nf && M3DOk(); ++i)
            if (i >= plain) {
                // The row reader returns how many rows it took before a line it leaves alone.
                // plain is the number of the first row not yet read: if the first call takes two
                // rows, rows 0 and 1 are skipped here, row 2 is read by this call, and the row
                // reader is tried again from row 3.
                M3DReadIndexedFloats(floatIndices[i], &f[size_t(i) * 3], 3);
                if (rows)
                    plain = i + 1 + M3DReadPlainFloatRows(floatIndices + i + 1, 0, nf - i - 1, &f[size_t(i) * 3] + 3, 3);
            }
        // Reads the labelled line behind the table. A row too many or too few would leave the
        // reader at another line and show up here.
        seen.push_back("fin " + std::to_string(M3DReadInt("Fin:")));
        plain = rows ? M3DReadPlainIntRows(nullptr, 0, ni, k.data(), 4) : 0;
        for (int i = 0; i < ni && M3DOk(); ++i)
            if (i >= plain) {
                // No table here: with nullptr the expected index is the first row plus the
                // position, so the restart has to pass i + 1 as its first row.
                M3DReadIndexedInts(i, &k[size_t(i) * 4], 4);
                if (rows)
                    plain = i + 1 + M3DReadPlainIntRows(nullptr, i + 1, ni - i - 1, &k[size_t(i) * 4] + 4, 4);
            }
        seen.push_back("fin " + std::to_string(M3DReadInt("Fin:")) + (M3DOk() ? "" : " failed"));
        for (float v : f) {
            // Listed as bits, so that -0 against 0 makes a difference in the strings.
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            seen.push_back(std::to_string(bits));
        }
        for (int v : k)
            seen.push_back(std::to_string(v));
        // Only the reports of this run, in their order; the earlier runs have left theirs in the
        // same list.
        for (size_t i = before; i < reports.reports.size(); ++i)
            seen.push_back(reports.reports[i].second);
        LeeDatosClose();
        c = M3DLoadContext();
        return seen;
    };
    // Pad 65500 leaves 36 bytes in a 64 KB block, which is exactly the first three lines (13 + 13
    // + 10), so there the block ends between two rows. The other pads end it inside the first row
    // or at the start of the table.
    for (size_t pad : {size_t(0), size_t(65533), size_t(65527), size_t(65500)}) {
        WriteFileBytes("rows.txt", CommentPad(pad) + lines);
        EXPECT_EQ(readAll(true), readAll(false)) << "pad " << pad;
    }
    EXPECT_GT(reports.Count("Indice no válido"), 0) << "the wrong indices are reported";
    EXPECT_GT(reports.Count("no válido: x"), 0) << "the broken numbers are reported";
}

// Mesh values, read a row at a time, are the C library's floats for the
// short decimals (every digit, point and one or two digits, both signs) and
// for the forms around them that take the longer ways.
TEST_F(M3DReaderTest, MeshValuesAreTheLibrarysFloats) {
    std::vector<std::string> forms;
    const std::string edges =
        "-0.0|0.00|-0.05|9.99|-9.9|01.5|001.25|12.25|1.|.5|-.25|1.250|1.2e1|-2.5E-1|1.5e+0|9.999|0|"
        "-7|10|0.1|-0.01|3.14159265|16777217.5|1234567890123456789.5|0.0000000000000000001";
    for (size_t at = 0, bar; at <= edges.size(); at = bar + 1) {
        bar = std::min(edges.find('|', at), edges.size());
        forms.push_back(edges.substr(at, bar - at));
    }
    char text[16];
    // For each sign, w runs over 0.00 to 9.99 with two decimals, and its first hundred values also
    // over 0.0 to 9.9 with one. That is 1100 forms a sign, with -0.00 and -0.0 among them.
    for (int sign = 0; sign < 2; ++sign)
        for (int w = 0; w < 1000; ++w) {
            std::snprintf(text, sizeof(text), "%s%d.%02d", sign ? "-" : "", w / 100, w % 100);
            forms.push_back(text);
            if (w < 100) {
                std::snprintf(text, sizeof(text), "%s%d.%d", sign ? "-" : "", w / 10, w % 10);
                forms.push_back(text);
            }
        }
    // The table is written three values a row, so the list is filled up to a multiple of three: 25
    // edge forms and 2200 short decimals make 2225, and one "0" brings them to 742 rows.
    while (forms.size() % 3)
        forms.push_back("0");
    const int rows = int(forms.size() / 3);
    std::string lines;
    // Odd rows have a tab before the third value and every third row ends in a carriage return, so
    // the same values are met with different separators and line ends.
    for (int i = 0; i < rows; ++i)
        lines += std::to_string(i) + ": " + forms[size_t(i) * 3] + " " + forms[size_t(i) * 3 + 1] +
                 (i % 2 ? "\t" : " ") + forms[size_t(i) * 3 + 2] + (i % 3 ? " \n" : "\r\n");
    WriteFileBytes("values.txt", lines + "Fin: 1\n");
    M3DLoadContext& c = M3D();
    c = M3DLoadContext();
    c.binary = false;
    c.labelled = true;
    LeeDatosOpen(nullptr, "values.txt", false);
    // Filled with a number that is not among the forms, so a value that was never written shows up
    // as wrong.
    std::vector<float> f(forms.size(), 12345.0f);
    for (int i = 0; i < rows && M3DOk();) {
        const int plain = M3DReadPlainFloatRows(nullptr, i, rows - i, &f[size_t(i) * 3], 3);
        i += plain;
        // When the row reader takes nothing, the next line is one it leaves alone. Reading that
        // line the other way moves i on by one; without this the loop would ask for the same row
        // for ever.
        if (plain == 0) {
            M3DReadIndexedFloats(i, &f[size_t(i) * 3], 3);
            ++i;
        }
    }
    EXPECT_EQ(M3DReadInt("Fin:"), 1);
    EXPECT_TRUE(M3DOk());
    LeeDatosClose();
    c = M3DLoadContext();
    for (size_t i = 0; i < forms.size(); ++i) {
        const float lib = std::strtof(forms[i].c_str(), nullptr);
        uint32_t a, b;
        std::memcpy(&a, &lib, 4);
        std::memcpy(&b, &f[i], 4);
        EXPECT_EQ(a, b) << forms[i] << ": " << f[i] << " instead of " << lib;
    }
    // Forms such as "1." and ".5" may take a longer way, but none of them may be refused.
    EXPECT_EQ(reports.Count("no válido"), 0);
}

// A labelled line read in place from the read-ahead block gives what the
// line reader gives (the way the debug log takes): the value, the reports
// and where the next field starts, for usual lines and for lines of other
// forms, also where the block ends inside a line.
TEST_F(M3DReaderTest, LabelledLinesReadInPlaceAsByTheLineReader) {
    // The values index the labels array below, so both must keep the same order.
    enum Kind { Int, Float, Vector, Bool, Name, Word };
    // A case is one line and the field type asked of it. Some lines carry another label than the
    // one asked for, to compare what both ways do on a mismatch.
    struct Case {
        Kind kind;
        std::string line;
        const char* label = nullptr; // the kind's own without one
    } cases[] = {
        {Int, "Cuenta: 12"},           {Int, "Cuenta:\t-7 \r"},        {Int, "Cuenta: 12 13"},
        {Int, "Cuenta: 1x"},           {Int, "Cuenta: # nada"},        {Int, "Cuenta: 99999999999"},
        {Int, " Cuenta: 5"},           {Int, "Cuentas: 5"},            {Int, "Cuenta: 5 \x80"},
        {Float, "Peso: 0.25"},         {Float, "Peso: 1e2"},           {Float, "Peso: -0"},
        {Float, "Peso: .5"},           {Float, "Peso: x"},             {Float, "Peso: 1.5#"},
        {Vector, "Pos: 1 -2 3.5"},     {Vector, "Pos: 1 2"},           {Vector, "Pos: 1 2 3 4"},
        {Vector, "Pos:\t1\t2\t3\t\r"}, {Vector, "Pos: 1,2,3"},         {Vector, "Pos: 1 2 3\v"},
        {Bool, "Oculto: si"},          {Bool, "Oculto: NO \r"},        {Bool, "Oculto: sip"},
        {Bool, "Oculto:si#"},          {Bool, "Oculto: s"},            {Bool, "Oculto:"},
        {Name, "Nombre: \"Caja\""},    {Name, "Nombre: \"a#b\""},      {Name, "Nombre: \"abierto"},
        {Name, "Nombre: \"Caja\" 0.5"}, {Name, "Nombre: 'x'"},         {Name, "Nombre: \"\xc3\xa9\" \r"},
        {Name, "Nombre: \"" + std::string(40, 'n') + "\""},
        {Word, "Tipo: Malla"},         {Word, "Tipo: dos palabras  \r"}, {Word, "Tipo: \x80x\x80 "},
        {Word, "Tipo:"},               {Word, "Tipo: a#b"},            {Word, "Tipo: " + std::string(40, 'w')},
        // labels of every length the in-place compare takes apart, matched or missed at either end
        {Int, "Nu: 3", "Nu:"},         {Int, "Nx: 3", "Nu:"},          {Int, "CuentaMax: 4", "CuentaMax:"},
        {Int, "DuentaMax: 4", "CuentaMax:"}, {Int, "CuentaMay: 4", "CuentaMax:"}, {Bool, "Cuent: si", "Cuenta:"},
        {Vector, "Cuenta_total_de: 1 2 3", "Cuenta_total_de:"}, {Vector, "Cuenta_total_dx: 1 2 3", "Cuenta_total_de:"},
        {Int, "Cuenta_de_las_caras: 5", "Cuenta_de_las_caras:"},
        {Int, "Cuenta_de_las_caraz: 5", "Cuenta_de_las_caras:"},
    };
    // In the order of Kind: Int is 0 and takes "Cuenta:". The lengths 4 to 7 here and 3, 10, 16
    // and 20 in the cases with their own label vary how a label is compared, and "DuentaMax" and
    // "CuentaMay" differ in its first and its last letter.
    const char* labels[] = {"Cuenta:", "Peso:", "Pos:", "Oculto:", "Nombre:", "Tipo:"};
    std::string lines;
    for (size_t i = 0; i < std::size(cases); ++i)
        lines += cases[i].line + "\nFin: " + std::to_string(i) + "\n";
    // a field's value as text, and the field after it to show where the read stopped
    auto readAll = [&](bool lineReader) {
        std::vector<std::string> seen;
        M3DLoadContext& c = M3D();
        c = M3DLoadContext();
        c.binary = false;
        c.labelled = true;
        // An open log makes the reader go line by line, so this file is there to choose the way;
        // what is echoed into it is not looked at.
        FILE* echo = lineReader ? std::tmpfile() : nullptr;
        c.log = echo;
        LeeDatosOpen(nullptr, "fields.txt", false);
        for (const Case& k : cases) {
            // Both lists grow over the cases. Remembering their sizes lets each result carry just
            // the reports and log lines of its own field.
            const size_t reportsBefore = reports.reports.size(), logBefore = log.lines.size();
            const char* label = k.label ? k.label : labels[k.kind];
            std::string v;
            // Shorter than the names and words of 40 letters in the cases, so both ways also have
            // to agree on text that does not fit.
            char text[32];
            switch (k.kind) {
            case Int:
                v = std::to_string(M3DReadInt(label));
                break;
            case Float: {
                float f = M3DReadFloat(label);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                v = std::to_string(bits);
                break;
            }
            case Vector: {
                V3D p = M3DReadVector(label);
                v = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
                break;
            }
            case Bool:
                v = M3DReadBool(label) ? "si" : "no";
                break;
            case Name:
                M3DReadName(label, text, sizeof(text));
                v = text;
                break;
            case Word:
                M3DReadWord(label, text, sizeof(text));
                v = text;
                break;
            }
            // The number behind "Fin:" is the case's own position, so a read that ended on the
            // wrong line gives another number here and not just an equal-looking value.
            v += " next " + std::to_string(M3DReadInt("Fin:")) + (M3DOk() ? "" : " failed");
            for (size_t i = reportsBefore; i < reports.reports.size(); ++i)
                v += " | " + reports.reports[i].second;
            for (size_t i = logBefore; i < log.lines.size(); ++i)
                v += " | " + log.lines[i];
            seen.push_back(v);
        }
        LeeDatosClose();
        // The context is reset before the file is closed, so that it does not keep a pointer to a
        // closed log.
        c = M3DLoadContext();
        if (echo)
            std::fclose(echo);
        return seen;
    };
    // Pad 65527 leaves "Cuenta: 1" of the first line "Cuenta: 12" in a 64 KB block. A reader that
    // took the block's end for the line's end would give 1 instead of 12. With pad 65533 the break
    // falls inside the label.
    for (size_t pad : {size_t(0), size_t(65533), size_t(65527)}) {
        WriteFileBytes("fields.txt", CommentPad(pad) + lines);
        const std::vector<std::string> inPlace = readAll(false), byLine = readAll(true);
        ASSERT_EQ(inPlace.size(), byLine.size());
        for (size_t i = 0; i < inPlace.size(); ++i)
            EXPECT_EQ(inPlace[i], byLine[i]) << cases[i].line << " pad " << pad;
    }
    EXPECT_GT(reports.Count("no válido"), 0) << "the broken values are reported";
}

// Text yes/no values: "si" or "no" in any case, anything else refused as no.
TEST_F(M3DReaderTest, TextYesNo) {
    // value is false both for "no" and for a refused text, so valid is needed to tell them apart
    // by the report. "sip" and "s i" check that the whole word counts, not its start.
    struct Case {
        const char* rest;
        bool value;
        bool valid;
    } cases[] = {
        {"si", true, true},  {"SI", true, true},    {"sI", true, true},    {"No", false, true}, {"nO", false, true},
        {"s", false, false}, {"sip", false, false}, {"yes", false, false}, {"1", false, false}, {"s i", false, false},
    };
    std::string text;
    for (const Case& k : cases)
        text += std::string("Oculto: ") + k.rest + "\n";
    WriteFileBytes("bools.txt", text);
    M3DLoadContext& c = M3D();
    c = M3DLoadContext();
    c.binary = false;
    LeeDatosOpen(nullptr, "bools.txt", false);
    for (const Case& k : cases) {
        int before = reports.Count("dato \"bool\" no válido");
        EXPECT_EQ(M3DReadBool("Oculto:"), k.value) << k.rest;
        EXPECT_EQ(reports.Count("dato \"bool\" no válido") - before, k.valid ? 0 : 1) << k.rest;
    }
    LeeDatosClose();
    c = M3DLoadContext();
}

// Of the four forms here, plain binary without labels is the one that loads with no warning. The
// warning does not stop the load: Box is there each time. "ASCII" in place of "TXT" is also read
// as text.
TEST_F(M3DReaderTest, HeaderChoosesTheEncodingAndWarns) {
    struct Case {
        m3dw::Options options;
        bool warns;
    } cases[] = {
        {{true, false, "TXT"}, false},
        {{true, true, "TXT"}, true},
        {{false, false, "TXT"}, true},
        {{false, true, "ASCII"}, true},
    };
    for (const Case& c : cases) {
        // The counts below are absolute, so the reports of the case before must go first.
        reports.reports.clear();
        ScenePtr s = WriteAndLoad(m3dw::SampleModel(), c.options);
        EXPECT_EQ(reports.Count("File exported in text mode:\nM3D: Models/Test/test.M3D\ncab: [M3D,"), c.warns ? 1 : 0);
        EXPECT_NE(Node(s.get(), "Box"), nullptr);
        EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    }
}

// A file that is no scene (a side file beside one, a damaged start) fails:
// an empty scene in its place would be shown and cached as the model.
TEST_F(M3DReaderTest, BadHeaderFailsWithError50) {
    // The tag in front is wrong though the rest looks like a header, and that is enough to refuse
    // the file.
    WriteDataFile("Models/bad.M3D", "[FOO,BIN]rest");
    EXPECT_EQ(LoadM3D("Models/bad.M3D"), nullptr);
    EXPECT_EQ(reports.Count("Invalid file format\narchivo: 'Models/bad.M3D'"), 1);
    EXPECT_EQ(log.Count("ERROR : 'Models/bad.M3D' is not a scene file; it is not loaded\n"), 1);
    // A file that does not exist gives the same null result as one that is refused.
    EXPECT_EQ(LoadM3D("Models/none.M3D"), nullptr);
}

TEST_F(M3DReaderTest, AllEncodingsReadToEqualScenes) {
    // A model, a skinned model and an animation, so that the node, skin and track fields go
    // through each encoding.
    const m3dw::Scene scenes[] = {m3dw::SampleModel(), m3dw::SampleSkinned(), m3dw::SampleAnimation(5, 29)};
    for (const m3dw::Scene& scene : scenes) {
        // Empty means no dump yet: the first encoding, plain binary, sets the dump and the other
        // three are compared with it.
        std::string first;
        for (const m3dw::Options& o : kEncodings) {
            ScenePtr s = WriteAndLoad(scene, o);
            std::string dump = DumpScene(s.get());
            if (first.empty())
                first = dump;
            else
                EXPECT_EQ(dump, first) << "binary " << o.binary << " labelled " << o.labelled;
        }
        // Four loads that failed in the same way could still give equal dumps, so the log is
        // checked too.
        EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    }
}

TEST_F(M3DReaderTest, ModelContents) {
    ScenePtr s = WriteAndLoad(m3dw::SampleModel(), kEncodings[0]);
    CNodo3D* root = Node(s.get(), "_raiz_escena");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->flags & NODO_ROOT);
    CNodo3D* box = Node(s.get(), "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parent, Node(s.get(), "DC_Root"));
    EXPECT_V3D_NEAR(box->position, V3D(0, 10, 0), 1e-5f); // Z-up file, Y-up engine
    ASSERT_NE(box->properties, nullptr);
    EXPECT_EQ(box->properties->GetInt("Physics", "Mass", 0), 10);
    auto* mesh = dynamic_cast<CMallaTri*>(box->object);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangleCount(), 12);
    // corners a, b, c are stored a, c, b
    EXPECT_EQ(mesh->GetTriangle(0).vertices[0], 0);
    // The file's triangle 0, 1, 3 is held as 0, 3, 1. Exchanging the Y and Z axes mirrors the
    // model, and swapping two corners turns the winding back so that faces keep their outer side.
    EXPECT_EQ(mesh->GetTriangle(0).vertices[1], 3);
    EXPECT_EQ(mesh->GetTriangle(0).vertices[2], 1);
    EXPECT_EQ(s->ambient.rgba[0], 51);
    // Green and blue differ, 51 and 77, so exchanging them as is done with Y and Z would be seen.
    EXPECT_EQ(s->background.rgba[1], 51);
    EXPECT_EQ(s->background.rgba[2], 77); // colours are not swapped
}

// Parents are looked up by name among the nodes read so far and are not filled in afterwards, so
// the order of the objects in the file counts.
TEST_F(M3DReaderTest, ParentDefinedLaterIsNoParent) {
    m3dw::Scene scene = m3dw::SampleModel();
    scene.objects[1].parent = "Lid(+collide)"; // Box before its would-be parent
    ScenePtr s = WriteAndLoad(scene, kEncodings[0]);
    EXPECT_EQ(Node(s.get(), "Box")->parent, nullptr);
}

// A parent is the latest earlier node of its name, here among a few hundred names.
TEST_F(M3DReaderTest, ParentIsTheLatestEarlierNodeOfItsName) {
    // A setting shared by the whole program, so the old value is put back at the end of the test.
    const int keep = GetM3DVars().OptimizeNodes;
    GetM3DVars().OptimizeNodes = 0; // unused dummies stay
    m3dw::Scene scene = m3dw::SampleModel();
    scene.objects.clear();
    auto add = [&](const std::string& name, const std::string& parent, float x) {
        m3dw::Object o;
        o.name = name;
        o.parent = parent;
        o.pivot.position = {x, 0, 0};
        scene.objects.push_back(o);
    };
    // Two nodes named A are told apart by x: B comes after the first, at 1, and C after the
    // second, at 5. Taking the first match would give C the wrong parent, and taking the last in
    // the file would do so for B.
    add("A", "_raiz_escena", 1);
    add("B", "A", 1);
    add("A", "_raiz_escena", 5);
    add("C", "A", 5);
    const int chain = 300;
    // N0 hangs on C and each further node on the one before it, so every name added has to be
    // found again right after it was read.
    for (int i = 0; i < chain; ++i)
        add("N" + std::to_string(i), i ? "N" + std::to_string(i - 1) : "C", 5);
    for (const m3dw::Options& encoding : {kEncodings[0], kEncodings[3]}) {
        ScenePtr s = WriteAndLoad(scene, encoding);
        CNodo3D* b = Node(s.get(), "B");
        CNodo3D* c = Node(s.get(), "C");
        // B and C must have different parents of the same name, and the position shows that C has
        // the second one.
        ASSERT_TRUE(b && c && b->parent && c->parent);
        EXPECT_STREQ(b->parent->GetName(), "A");
        EXPECT_STREQ(c->parent->GetName(), "A");
        EXPECT_NE(b->parent, c->parent);
        EXPECT_FLOAT_EQ(c->parent->position.x, 5.0f);
        for (int i = 1; i < chain; ++i) {
            CNodo3D* n = Node(s.get(), ("N" + std::to_string(i)).c_str());
            ASSERT_TRUE(n && n->parent) << i;
            // The std::string on the right makes this a comparison of texts, not of pointers.
            EXPECT_EQ(n->parent->GetName(), "N" + std::to_string(i - 1));
        }
    }
    GetM3DVars().OptimizeNodes = keep;
}

TEST_F(M3DReaderTest, VersionGates) {
    // The flags show which version brings in which field: the render flag is read at 12 but not at
    // 9, the skin from 13, the property lines from 14 and the mesh channels from 15. Version 13,
    // for example, gives a skin but neither properties nor channels.
    struct Case {
        int version;
        bool renderableFlags, skin, channels, props;
    } cases[] = {
        {5, false, false, false, false}, {9, false, false, false, false}, {12, true, false, false, false},
        {13, true, true, false, false},  {14, true, true, false, true},   {15, true, true, true, true},
        {16, true, true, true, true},    {17, true, true, true, true},
    };
    for (const Case& c : cases) {
        m3dw::Scene scene = m3dw::SampleSkinned();
        scene.version = c.version;
        // a collision mesh: a renderless one would lose its object after the read
        scene.objects[3].name = "Body(+collide)";
        scene.objects[3].renderable = false;
        // Set for each version, so that a missing properties object in the older ones comes from
        // the version and not from an empty node.
        scene.objects[3].propLines = {"[A]", "b=1"};
        for (const m3dw::Options& o : {kEncodings[0], kEncodings[3]}) {
            ScenePtr s = WriteAndLoad(scene, o);
            CNodo3D* body = Node(s.get(), "Body(+collide)");
            ASSERT_NE(body, nullptr) << c.version;
            auto* mesh = dynamic_cast<CMallaTri*>(body->object);
            ASSERT_NE(mesh, nullptr) << c.version;
            // The object is not renderable in the scene, but a version without these flags cannot
            // say so, and the node then keeps the flag clear.
            EXPECT_EQ(bool(body->flags & NODO_NO_RENDER), c.renderableFlags) << c.version;
            EXPECT_EQ(mesh->skin != nullptr, c.skin) << c.version;
            EXPECT_EQ(mesh->GetChannel(0) != nullptr, c.channels) << c.version;
            EXPECT_EQ(body->properties != nullptr, c.props) << c.version;
        }
        // An animation must keep one track for each object in each of these versions. A field
        // taken from a version that does not have it would shift the fields after it, which the
        // log check below helps to notice.
        m3dw::Scene anim = m3dw::SampleAnimation(0, 9);
        anim.version = c.version;
        ScenePtr a = WriteAndLoad(anim, kEncodings[2]);
        ASSERT_NE(a->animation, nullptr);
        EXPECT_EQ(a->animation->TrackCount(), int(anim.objects.size())) << c.version;
        EXPECT_EQ(log.Count("ERROR : M3D"), 0) << c.version;
    }
}

TEST_F(M3DReaderTest, AnimationChannels) {
    ScenePtr s = WriteAndLoad(m3dw::SampleAnimation(5, 14), kEncodings[0]);
    CAnimacion* a = s->animation;
    ASSERT_NE(a, nullptr);
    // Both ends count: frames 5 to 14 are 14 - 5 + 1 = 10.
    EXPECT_EQ(a->frameCount, 10);
    EXPECT_EQ(a->firstFrame, 5);
    EXPECT_EQ(a->frameRate, 25.0f);
    EXPECT_STREQ(a->GetName(), "test");
    // objects: DC_Root, Box, Lid, camera, light, portal
    EXPECT_EQ(a->GetTrack(0)->GetChannelMask(), uint32_t(ANIMCH_POS | ANIMCH_ROT));
    CAnimNodo* box = a->GetTrack(1);
    // The height is in Y here too: animation keys go through the same change of axes as node
    // positions.
    EXPECT_V3D_NEAR(box->Positions()[3], V3D(0, 13, 0), 1e-5f);
    CAnimNodo* lid = a->GetTrack(2);
    ASSERT_TRUE(lid->GetChannelMask() & ANIMCH_VIS);
    EXPECT_EQ(lid->Visibility()[0], 128);
    EXPECT_EQ(lid->Visibility()[1], 255);
    EXPECT_EQ(a->GetTrack(3)->GetChannelMask(), uint32_t(ANIMCH_POS | ANIMCH_ROT | ANIMCH_FOV));
    EXPECT_FLOAT_EQ(a->GetTrack(3)->Fovs()[0], 0.8f);
    CAnimNodo* light = a->GetTrack(4);
    EXPECT_EQ(light->GetChannelMask(), uint32_t(ANIMCH_POS | ANIMCH_ROT | ANIMCH_COLOR | ANIMCH_INTENSITY));
    EXPECT_EQ(light->Colours()[0], 200);
}

TEST_F(M3DReaderTest, UseAnimVisAndAnimationLoadMask) {
    // Written before the load, since the file beside the scene is read along with it. 1 gives a
    // node a visibility channel and 0 takes it away: DC_Root gets one, Lid(+collide) loses its
    // own.
    WriteDataFile("Models/Test/test.ini", "[UseAnimVis]\nDC_Root=1\nLid(+collide)=0\n");
    ScenePtr s = WriteAndLoad(m3dw::SampleAnimation(0, 4), kEncodings[0]);
    EXPECT_TRUE(s->animation->GetTrack(0)->GetChannelMask() & ANIMCH_VIS);
    EXPECT_FALSE(s->animation->GetTrack(2)->GetChannelMask() & ANIMCH_VIS);

    // an animation load is reduced by the model node's mask; unknown nodes get none
    ScenePtr model = WriteAndLoad(m3dw::SampleModel(), kEncodings[0], "Models/M/m.M3D");
    for (CNodo3D* n = model->first; n; n = n->next)
        n->animationMask = int32_t(~uint32_t(ANIMCH_POS)); // everything but the position refused
    // The animation still has a track named Box, which now finds no node of that name in the
    // model.
    Node(model.get(), "Box")->SetName("Other");
    // From here on loads count as animations for this model, until the pointer is set back to
    // null.
    SetM3DAnimationModelScene(model.get());
    ScenePtr anim = WriteAndLoad(m3dw::SampleAnimation(0, 4), kEncodings[0], "Models/M/walk.M3D");
    SetM3DAnimationModelScene(nullptr);
    // tracks are bound to the model's nodes by name
    EXPECT_EQ(anim->animation->GetNodeTrack(Node(model.get(), "DC_Root")->id)->GetChannelMask(), uint32_t(ANIMCH_POS));
    EXPECT_EQ(anim->animation->GetNodeTrack(Node(model.get(), "Other")->id), nullptr);
    EXPECT_EQ(reports.Count("Animation file"), 0);
}

TEST_F(M3DReaderTest, ContentWarningsOfLoadModes) {
    // No model scene is set, so this is a model load, and a file with nothing but animation gets a
    // warning but still loads.
    ScenePtr anim = WriteAndLoad(m3dw::SampleAnimation(0, 4), kEncodings[0]);
    EXPECT_EQ(reports.Count("Model file without model information:\nM3D: Models/Test/test.M3D\nMAX: sample.max"), 1);
    CEscena model;
    // Even an empty scene switches the loader to animation loads; it is the pointer that counts,
    // not what the scene holds.
    SetM3DAnimationModelScene(&model);
    ScenePtr wrong = WriteAndLoad(m3dw::SampleModel(), kEncodings[0]);
    SetM3DAnimationModelScene(nullptr);
    // A model file in place of an animation is wrong in two ways, and each of them is reported
    // once.
    EXPECT_EQ(reports.Count("Animation file with model information:\nM3D: Models/Test/test.M3D\nMAX: sample.max"), 1);
    EXPECT_EQ(reports.Count("Animation file without animation information:"), 1);
    // an animation scene keeps only its animation
    EXPECT_EQ(wrong->first, nullptr);
}

TEST_F(M3DReaderTest, ModelIniKeys) {
    // The keys have to be in place before the load, because they change nodes while the scene is
    // built.
    WriteDataFile("Models/Test/test.ini", "[Model]\nMeshScale=2\nCastShadows=NO\nInheritVis=NO\n"
                                          "[RenameNodes]\nBox=Crate\n"
                                          "[UserProp:DC_Root]\nprop=Sound,Hit,crash.wav\nprop=Sound,Loop,hum.wav\n");
    m3dw::Scene scene = m3dw::SampleModel();
    scene.objects[1].pivot.scale = {1, 2, 3};
    scene.objects[1].visible = 0.5f;
    ScenePtr s = WriteAndLoad(scene, kEncodings[1]);
    CNodo3D* crate = Node(s.get(), "Crate");
    ASSERT_NE(crate, nullptr);
    // The file still names Box as the parent, so the new name has to be applied to parent names as
    // well or Lid would find none.
    EXPECT_EQ(Node(s.get(), "Lid(+collide)")->parent, crate); // parents are renamed too
    EXPECT_V3D_NEAR(crate->position, V3D(0, 20, 0), 1e-5f);
    // The file's 1, 2, 3 becomes 1, 3, 2 in engine axes, and MeshScale doubles it to 2, 6, 4.
    EXPECT_V3D_NEAR(crate->scale, V3D(2, 6, 4), 1e-5f);
    // Each coordinate is 5 times the scale above (10 = 5 * 2, 30 = 5 * 6, 20 = 5 * 4), so the
    // stretch is also in the stored vertices.
    EXPECT_V3D_NEAR(dynamic_cast<CMallaTri*>(crate->object)->GetVertex(7), V3D(10, 30, 20), 1e-4f);
    // With these keys the 0.5 set on the object does not stay: the node ends up fully visible.
    EXPECT_FLOAT_EQ(crate->visibility, 1.0f);
    EXPECT_FALSE(crate->flags & NODO_INHERIT_VIS);
    EXPECT_TRUE(crate->flags & NODO_NO_CAST_SHADOWS);
    // CastShadows leaves the other shadow flag alone.
    EXPECT_FALSE(crate->flags & NODO_NO_RCV_SHADOWS);
    // a node without property lines gets its property file from "UserProp:"
    CNodo3D* root = Node(s.get(), "DC_Root");
    ASSERT_NE(root->properties, nullptr);
    char text[64];
    // Each prop line is section, key and value. Both lines use the same key name, so reading back
    // the second one shows that repeated keys are not dropped.
    ASSERT_EQ(root->properties->ReadString("Sound", "Loop", text, sizeof(text)), 0);
    EXPECT_STREQ(text, "hum.wav");
    EXPECT_NE(s->properties, nullptr);
}

TEST_F(M3DReaderTest, LevelOfDetailShadowSection) {
    // The settings of a detail level come from the main scene's properties, in a section that ends
    // like the file name, here LOD1. The scene must be set before the load.
    CEscena main;
    main.properties = new CIniFile();
    main.properties->SetString("Model_LOD1", "RcvShadows", "NO");
    SetM3DMainLodScene(&main);
    ScenePtr s = WriteAndLoad(m3dw::SampleModel(), kEncodings[0], "Models/Test/test.LOD1.M3D");
    SetM3DMainLodScene(nullptr);
    EXPECT_TRUE(Node(s.get(), "Box")->flags & NODO_NO_RCV_SHADOWS);
    // RcvShadows acts on receiving alone, so casting stays on.
    EXPECT_FALSE(Node(s.get(), "Box")->flags & NODO_NO_CAST_SHADOWS);
}

TEST_F(M3DReaderTest, TransformPartsCompose) {
    M3DTransformParts p;
    p.position = V3D(1, 2, 3);
    p.scale = V3D(2, 3, 4);
    p.rotation = M3DQuaternionFromFile(0, 0, 1, 1.5707964f);
    M4D full = ComposeTransformParts(p);
    // The stretch is the scale part without turn and shift: (1, 0, 0) becomes (2, 0, 0).
    M4D stretch = ComposeStretchMatrix(p);
    V3D a;
    M4DTransformPoint(&a, V3D(1, 0, 0), stretch);
    EXPECT_V3D_NEAR(a, V3D(2, 0, 0), 1e-5f);
    M4DTransformPoint(&a, V3D(0, 0, 0), full);
    EXPECT_V3D_NEAR(a, V3D(1, 2, 3), 1e-5f);
    // the file's Z axis is the engine's Y: a quarter turn about it keeps Y
    M4DTransformPoint(&a, V3D(0, 1, 0), full);
    // Scaled first, 1 * 3 in Y, then turned, then moved by 2, which gives 5. Moving before scaling
    // would give 9.
    EXPECT_V3D_NEAR(a, V3D(1, 5, 3), 1e-5f);
    // A negative sign mirrors the stretch as a whole, so 2 becomes -2 with the scale itself
    // unchanged.
    p.sign = -1;
    M4DTransformPoint(&a, V3D(1, 0, 0), ComposeStretchMatrix(p));
    EXPECT_V3D_NEAR(a, V3D(-2, 0, 0), 1e-5f);
}

TEST_F(M3DReaderTest, DebugLogEchoesTheFields) {
    // Shared by later loads as well, so it is on just for this one and is off again before the
    // checks.
    GetM3DVars().WriteDebugM3D = 1;
    ScenePtr s = WriteAndLoad(m3dw::SampleModel(), kEncodings[3]);
    GetM3DVars().WriteDebugM3D = 0;
    std::string text = FileBytes("Models/Test/test.LOG");
    // rfind with position 0 can match at the start alone, so this asks whether the log begins with
    // the header.
    EXPECT_EQ(text.rfind("[M3D,TXT,ETIQ:SI]", 0), 0u);
    EXPECT_NE(text.find("Version:"), std::string::npos);
    EXPECT_NE(text.find(" \"Box\" "), std::string::npos);
    // A yes/no field is echoed as a number with its meaning behind it.
    EXPECT_NE(text.find(" 1 (true) "), std::string::npos);
}

} // namespace
