/*
 * Checks ReadFieldsV, which scans text by a format whose fields begin with an ampersand, and the
 * reports it makes on bad input. It returns the number of fields converted before the first
 * failure, and a failed field leaves its destination alone. The error handler is a plain function
 * without a user argument, so the fixture passes its list of reports through a global pointer. The
 * last test works without the fixture and relies on the handler that the fixture put back.
 */
#include "Engine3d/Render/EngineError.h"
#include "Engine3d/Util/Arch_dat/TypedFields.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Reports {
    std::vector<std::pair<int, std::string>> items;
};
Reports* g_reports = nullptr;

void Capture(int level, const char* text) {
    if (g_reports)
        g_reports->items.emplace_back(level, text);
}

class TypedFields : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports = &reports;
        previous = SetEngineErrorHandler(&Capture);
    }
    // The list lives in the fixture, which ends with the test, so both the handler and the pointer
    // to it must go first.
    void TearDown() override {
        SetEngineErrorHandler(previous);
        g_reports = nullptr;
    }
    Reports reports;
    EngineErrorHandler previous = nullptr;
};

struct LongCase {
    const char* text;
    const char* format;
    int count;
    int32_t value;
    const char* message; // first report, or null
};

// A word type also takes a plain number, and its words match in either case. Notes count semitones
// with C4 = 60, so A4 is 60 + 9 = 69; b lowers by one and x raises by one. An empty type name acts
// like none.
const LongCase kLongCases[] = {
    {"SI", "&(tipo_si_no)l", 1, 1, nullptr},
    {"true", "&(tipo_si_no)l", 1, 1, nullptr},
    {"Off", "&(tipo_si_no)l", 1, 0, nullptr},
    {"5", "&(tipo_si_no)l", 1, 5, nullptr},
    {"maybe", "&(tipo_si_no)l", 0, -99, "Identificador no válido: maybe"},
    {"GLOBAL", "&(tipo_bucle)l", 1, 2, nullptr},
    {"stereo", "&(tipo_sample_mnst)l", 1, 1, nullptr},
    {"SIN_SIGNO", "&(tipo_sample_signo)l", 1, 0, nullptr},
    {"C4", "&(tipo_nota)l", 1, 60, nullptr},
    {"A4", "&(tipo_nota)l", 1, 69, nullptr},
    {"Cb4", "&(tipo_nota)l", 1, 59, nullptr},
    {"cx4", "&(tipo_nota)l", 1, 61, nullptr},
    {"C-1", "&(tipo_nota)l", 0, -99, "Identificador no válido: C"}, // a word stops at '-'
    {"H4", "&(tipo_nota)l", 0, -99, "Identificador no válido: H4"},
    {"-42", "&l", 1, -42, nullptr},
    {"abc", "&l", 0, -99, "Número no válido: "},
    {"9", "&q", 0, -99, "Número no válido: 9"},
    {"7", "&()l", 1, 7, nullptr},
};

// The fixture already derives from testing::Test, so it adds WithParamInterface; TestWithParam
// would bring in a second Test base.
class LongFieldTable : public TypedFields, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongFieldTable, Converts) {
    const LongCase& c = GetParam();
    // -99 occurs in no text, so finding it afterwards shows that nothing was stored.
    int32_t value = -99;
    EXPECT_EQ(ReadFieldsV(c.text, c.format, &value), c.count) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    if (c.message) {
        ASSERT_FALSE(reports.items.empty());
        EXPECT_EQ(reports.items[0].first, 0);
        EXPECT_EQ(reports.items[0].second, c.message);
    } else {
        // The streamed text is evaluated only when the check fails, and then items[0] exists.
        EXPECT_TRUE(reports.items.empty()) << reports.items[0].second;
    }
}

INSTANTIATE_TEST_SUITE_P(TypedFields, LongFieldTable, ::testing::ValuesIn(kLongCases));

TEST_F(TypedFields, NarrowFieldsAndRanges) {
    uint8_t rgba[4] = {};
    // Number fields skip blanks before them, so the format needs none between its fields.
    EXPECT_EQ(ReadFieldsV("  255 128 0 255", "&b&b&b&b", &rgba[0], &rgba[1], &rgba[2], &rgba[3]), 4);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 128);
    EXPECT_EQ(rgba[3], 255);

    uint8_t b = 7;
    // One above the limit is refused, not wrapped to 0, and b keeps its 7.
    EXPECT_EQ(ReadFieldsV("256", "&b", &b), 0);
    EXPECT_EQ(b, 7);
    ASSERT_EQ(reports.items.size(), 1u);
    EXPECT_EQ(reports.items[0].second, "Número fuera de rango: 256  (rango válido: 0 .. 255)");

    int8_t c = 0;
    int16_t s = 0;
    uint16_t w = 0;
    EXPECT_EQ(ReadFieldsV("-128 -32768 65535", "&c &s &w", &c, &s, &w), 3);
    EXPECT_EQ(c, -128);
    EXPECT_EQ(s, -32768);
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(ReadFieldsV("-129", "&c", &c), 0);
    EXPECT_EQ(ReadFieldsV("65536", "&w", &w), 0);
}

TEST_F(TypedFields, FloatsDoublesAndUnsigned) {
    float f[3] = {};
    EXPECT_EQ(ReadFieldsV("1.5 -2 3e2", "&f&f&f", &f[0], &f[1], &f[2]), 3);
    EXPECT_FLOAT_EQ(f[0], 1.5f);
    EXPECT_FLOAT_EQ(f[1], -2.0f);
    EXPECT_FLOAT_EQ(f[2], 300.0f);
    double g = 0;
    uint32_t d = 0;
    // 4000000000 is above the signed 32-bit maximum, which shows that this field is read as
    // unsigned.
    EXPECT_EQ(ReadFieldsV("0.125,4000000000", "&g,&d", &g, &d), 2);
    EXPECT_DOUBLE_EQ(g, 0.125);
    EXPECT_EQ(d, 4000000000u);
    // A null destination skips the value.
    EXPECT_EQ(ReadFieldsV("1 2", "&l &l", nullptr, &d), 2);
    EXPECT_EQ(d, 2u);
}

TEST_F(TypedFields, TextFields) {
    char a[16], b[16];
    // A text field ends at the literal that follows it in the format, here the comma, and loses
    // the blanks at both ends.
    EXPECT_EQ(ReadFieldsV("a , b", "&t,&t", a, b), 2);
    EXPECT_STREQ(a, "a");
    EXPECT_STREQ(b, "b");

    // Width 3 stops after three characters; the cursor stays on 'd'.
    char three[8], rest[8];
    EXPECT_EQ(ReadFieldsV("abcdef", "&.3t&t", three, rest), 2);
    EXPECT_STREQ(three, "abc");
    EXPECT_STREQ(rest, "def");

    char star[8];
    // The star takes the width from the arguments, ahead of the destination.
    EXPECT_EQ(ReadFieldsV("xyz,q", "&.*t", 2, star), 1);
    EXPECT_STREQ(star, "xy");

    EXPECT_EQ(ReadFieldsV("  lead kept  ,x", "&t,&t", a, b), 2);
    EXPECT_STREQ(a, "lead kept");
    char empty[4] = "zz";
    // Width 0 still counts as a converted field and writes the terminator over the old text.
    EXPECT_EQ(ReadFieldsV("abc", "&.0t", empty), 1);
    EXPECT_STREQ(empty, "");
}

TEST_F(TypedFields, WordsMustStartWhereTheFieldStarts) {
    int32_t n = 0, yes = -1;
    // After the 1 the cursor stands on the blank. A word field does not skip it as a number field
    // would, so the second field fails until the format itself contains a blank.
    EXPECT_EQ(ReadFieldsV("1 SI", "&l&(tipo_si_no)l", &n, &yes), 1);
    EXPECT_EQ(yes, -1);
    reports.items.clear();
    EXPECT_EQ(ReadFieldsV("1 SI", "&l &(tipo_si_no)l", &n, &yes), 2);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(yes, 1);
}

TEST_F(TypedFields, LiteralsAndMismatches) {
    int32_t x = 0, y = 0;
    EXPECT_EQ(ReadFieldsV("(3;4)", "(&l;&l)", &x, &y), 2);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // The x does not match the literal, so scanning stops, but the 3 already stored still counts.
    EXPECT_EQ(ReadFieldsV("3x4", "&l;&l", &x, &y), 1);
    EXPECT_EQ(ReadFieldsV("3 4", "&l,&l", &x, &y), 1);
    // The first field takes 34 as one number and leaves nothing for the second.
    EXPECT_EQ(ReadFieldsV("34", "&l &l", &x, &y), 1);
}

TEST_F(TypedFields, BadFieldCodes) {
    int32_t v = 0;
    // A field code that is cut short or has an overlong type name ends the scan without a report.
    EXPECT_EQ(ReadFieldsV("1", "&", &v), 0);
    EXPECT_EQ(ReadFieldsV("1", "&(tipo_si_no", &v), 0);
    EXPECT_EQ(ReadFieldsV("1", "&(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)l", &v), 0);
    EXPECT_EQ(ReadFieldsV("1", "&.", &v), 0);
    EXPECT_TRUE(reports.items.empty());

    // An unknown type is reported as an error and then knows no word.
    EXPECT_EQ(ReadFieldsV("SI", "&(tipo_nada)l", &v), 0);
    // One field gives two reports: level 1 for the unknown type, then level 0 for the word that
    // nothing could match.
    ASSERT_EQ(reports.items.size(), 2u);
    EXPECT_EQ(reports.items[0].first, 1);
    EXPECT_EQ(reports.items[0].second, "procesa_datos(): Tipo no válido (tipo_nada)");
    EXPECT_EQ(reports.items[1].second, "Identificador no válido: SI");
    reports.items.clear();
    // Digits need no word list, so a number converts even under an unknown type.
    EXPECT_EQ(ReadFieldsV("12", "&(tipo_nada)l", &v), 1);
    EXPECT_EQ(v, 12);
}

TEST(EngineError, GameHandlerLogsWarningsOnly) {
    std::vector<std::string> lines;
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    ReportEngineErrorText(0, "Número no válido: %s", "zz");
    ReportEngineErrorText(1, "dropped");
    // The sink holds a pointer to the local vector and must not outlive it.
    SetDebugSink(nullptr, nullptr);
    // Level 0 reaches the log with its prefix and a line end, while the level 1 text leaves no
    // line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARN: Número no válido: zz\n");
}

} // namespace
