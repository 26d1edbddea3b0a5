// Plain-text helpers: hashes, bounded formatting, trimming, splitting, wrapping.
#include "Global/TextHelpers.h"
#include "Global/TextWrap.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <string>

// These are FNV-1a hashes: each byte is XORed in first and the product with the prime follows, so
// an empty string returns the starting value unchanged.
TEST(TextHelpers, Hashes) {
    EXPECT_EQ(HashString32("", false), 0x811C9DC5u);
    EXPECT_EQ(HashString32("Timer", false), 0xEB53A5C2u);
    // Folding goes to lower case, so a folded upper-case string equals the plain hash of its
    // lower-case spelling.
    EXPECT_EQ(HashString32("TIMER", true), HashString32("timer", false));
    EXPECT_NE(HashString32("TIMER", false), HashString32("timer", false));
    // Only A-Z fold; bytes above 127 hash as unsigned values.
    EXPECT_EQ(HashString32("\xC9", true), HashString32("\xC9", false));
    EXPECT_EQ(HashString32("a", false), (0x811C9DC5u ^ 0x61u) * 16777619u);
    // The byte must enter as 0xFF. Sign-extended from a signed char it would flip the upper 24
    // bits too and give another hash.
    EXPECT_EQ(HashString32("\xFF", false), (0x811C9DC5u ^ 0xFFu) * 16777619u);

    EXPECT_EQ(HashString64("", false), 0xCBF29CE484222325ull);
    EXPECT_EQ(HashString64("a", false), 0xAF63DC4C8601EC8Cull); // published FNV-1a test vector
    EXPECT_EQ(HashString64("foobar", false), 0x85944171F73967E8ull);
    // Folding changes letters only; the backslash and the dot hash as they are.
    EXPECT_EQ(HashString64("Data\\Map.XML", true), HashString64("data\\map.xml", false));
}

// Null is a valid argument here and sorts after a string, while two nulls are equal. Unequal
// strings compare as exactly 1 or -1, so callers may test for those values.
TEST(TextHelpers, SafeCompareAndCopy) {
    const char* same = "x";
    EXPECT_EQ(StrCmpSafe(same, same), 0);
    EXPECT_EQ(StrCmpSafe(nullptr, nullptr), 0);
    EXPECT_EQ(StrCmpSafe(nullptr, "a"), 1);
    EXPECT_EQ(StrCmpSafe("a", nullptr), -1);
    EXPECT_EQ(StrCmpSafe("a", "b"), -1);
    // Bytes compare as unsigned: 0x80 is 128 and comes after 'a' (97), where a signed char would
    // put it before.
    EXPECT_EQ(StrCmpSafe("\x80", "a"), 1);
    EXPECT_EQ(StrICmpSafe("ABC", "abc"), 0);
    EXPECT_EQ(StrICmpSafe(nullptr, "a"), 1);
    EXPECT_EQ(StrLenSafe(nullptr), 0u);

    char buffer[4] = "zzz";
    // The size counts the terminator, so four bytes hold "abc" and a zero.
    StrCopyN(buffer, "abcdef", sizeof(buffer));
    EXPECT_STREQ(buffer, "abc");
    StrCopyN(buffer, nullptr, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
}

// The return value is the number of characters stored, not the length the full text would have had
// as with snprintf: 20 digits into 8 bytes give 7.
TEST(TextHelpers, FormatCutsAndTerminates) {
    char buffer[8];
    EXPECT_EQ(FormatString(buffer, sizeof(buffer), "%s", "01234567890123456789"), 7);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(FormatString(buffer, sizeof(buffer), "%d", 42), 2);
    EXPECT_STREQ(buffer, "42");
    // through a pointer, which carries no format check: a null format is the point
    int (*format)(char*, size_t, const char*, ...) = FormatString;
    EXPECT_EQ(format(buffer, sizeof(buffer), nullptr), 0);
    // With size 0 there is no room even for a terminator, so the buffer must keep the "42" from
    // before.
    EXPECT_EQ(FormatString(buffer, 0, "abc"), 0);
    EXPECT_STREQ(buffer, "42");

    char line[10] = "abc";
    EXPECT_EQ(StrAppendFormat(line, sizeof(line), "%d", 1234), 4);
    EXPECT_STREQ(line, "abc1234");
    // Seven characters and the terminator leave two of the ten bytes free, so "xyz" is cut to "xy"
    // and 2 is returned.
    EXPECT_EQ(StrAppendFormat(line, sizeof(line), "%s", "xyz"), 2);
    EXPECT_STREQ(line, "abc1234xy");
    EXPECT_EQ(StrAppendFormat(line, sizeof(line), "%s", "z"), 0); // one byte left: nothing
    EXPECT_STREQ(line, "abc1234xy");
}

// Spaces and control bytes below them go from both ends, while inner spaces stay. 0x7F is not
// trimmed although it is a control character.
TEST(TextHelpers, TrimSpaces) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b \t", "a b"}, {"   ", ""}, {"", ""}, {"\r\nword\x01", "word"}, {"x", "x"}, {"\x7F!", "\x7F!"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        // The trimmed text must be writable, and a string literal is not, so each case runs on a
        // copy.
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(TrimSpaces(buffer), c.out) << '"' << c.in << '"';
    }
    EXPECT_EQ(TrimSpaces(nullptr), nullptr);
}

TEST(TextHelpers, WordBreakAndPrefixNumber) {
    // The literal is split because 'c' and 'd' are hex digits and would otherwise become part of
    // the \x escape.
    const char* text = "ab\x1F"
                       "cd ef";
    // The 0x1F at offset 2 is found before the space at offset 5, so it counts as a break too.
    EXPECT_EQ(FindWordBreak(text), text + 2);
    const char* lines = "line\nnext";
    EXPECT_EQ(FindWordBreak(lines), lines + 4);
    // A tab at the end is not reported as a break.
    EXPECT_EQ(FindWordBreak("nobreak\t"), nullptr);
    EXPECT_EQ(FindWordBreak(static_cast<const char*>(nullptr)), nullptr);

    int n = -1;
    EXPECT_TRUE(MatchPrefixNumber("Trophy07", "Trophy", 6, &n));
    EXPECT_EQ(n, 7);
    // At most two digits are read: "531" gives 53 and the last digit is ignored.
    EXPECT_TRUE(MatchPrefixNumber("Trophy531", "Trophy", 6, &n));
    EXPECT_EQ(n, 53);
    // Setting -1 again lets the last check prove that a failed match leaves the output alone.
    n = -1;
    // One digit is not enough; both characters after the prefix must be digits.
    EXPECT_FALSE(MatchPrefixNumber("Trophy7a", "Trophy", 6, &n));
    EXPECT_FALSE(MatchPrefixNumber("Trophy", "Trophy", 6, &n));
    EXPECT_FALSE(MatchPrefixNumber("Troph", "Trophy", 6, &n));
    EXPECT_FALSE(MatchPrefixNumber("trophy07", "Trophy", 6, &n));
    EXPECT_EQ(n, -1);
}

// The drive keeps its colon, the directory its last separator and the extension its dot, so
// joining the four parts gives the path back. Only a dot after the last separator starts an
// extension, which is why "v1.2" stays whole.
TEST(TextHelpers, SplitPath) {
    struct Case {
        const char *path, *drive, *dir, *name, *ext;
    } cases[] = {
        {"c:\\dir\\sub\\file.name.ext", "c:", "\\dir\\sub\\", "file.name", ".ext"},
        {"plainname", "", "", "plainname", ""},
        {"data/v1.2/readme", "", "data/v1.2/", "readme", ""},
        {"c:file.txt", "c:", "", "file", ".txt"},
        {"dir/.hidden", "", "dir/", "", ".hidden"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[64], dir[64], name[64], ext[64];
        // The outputs are passed as name, directory, extension, drive, which is not the order of
        // the fields in Case.
        StrSplitPath(c.path, name, dir, ext, drive);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char name[16];
    // A null output is skipped, so a caller can ask for one part only.
    StrSplitPath("a\\b.c", name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "b");
}

// The program installs the 2D fonts into the text helpers; these tests
// install one style that advances 8 units per byte.
namespace {
constexpr float FONT2D_MEASURE_ADVANCE = 8.0f;
CFont2D* TestFontByName(const char* name) {
    // Only the address of this byte matters: it stands for a font and must never be read as a
    // CFont2D.
    static char style;
    return name && (strcasecmp(name, "Terminal8Fixed") == 0 || strcasecmp(name, "Terminal8") == 0)
               ? reinterpret_cast<CFont2D*>(&style)
               : nullptr;
}
// The text is ignored, so control bytes are as wide as letters and expected widths are simply byte
// counts times 8.
float TestFontWidth(CFont2D* font, int length, const char*) {
    return font ? float(length) * FONT2D_MEASURE_ADVANCE : 0.0f;
}
} // namespace

// Each wrapping test calls this itself and so does not depend on another test having run first.
static void InstallFonts() {
    SetTextFontHooks({TestFontByName, TestFontWidth});
}

TEST(TextWrap, MeasureSkipsTrailingColourSwitch) {
    InstallFonts();
    CFont2D* font = TestFontByName("terminal8fixed");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(TestFontByName("NoSuchStyle"), nullptr);
    const float w = FONT2D_MEASURE_ADVANCE;
    EXPECT_FLOAT_EQ(MeasureTextWidth(4, "abcdef", font), 4 * w);
    // The span is "red" plus a five-byte switch, 0x01 and four digits. Ending in 3002 or 3001 it
    // measures 3 bytes wide; 3003 is not recognised, and all 8 bytes count.
    EXPECT_FLOAT_EQ(MeasureTextWidth(8,
                                     "red\x01"
                                     "3002",
                                     font),
                    3 * w);
    EXPECT_FLOAT_EQ(MeasureTextWidth(8,
                                     "red\x01"
                                     "3001",
                                     font),
                    3 * w);
    EXPECT_FLOAT_EQ(MeasureTextWidth(8,
                                     "red\x01"
                                     "3003",
                                     font),
                    8 * w);
    EXPECT_FLOAT_EQ(MeasureTextWidth(5,
                                     "\x01"
                                     "3002",
                                     font),
                    5 * w); // only spans longer than five
    EXPECT_FLOAT_EQ(MeasureTextWidth(3, "abc", nullptr), 0.0f);
}

// Lines are cut inside the caller's buffer and starts receives a pointer to each, so the text must
// be a writable array that outlives the pointers.
TEST(TextWrap, WrapsAtWidthAndLineFeeds) {
    InstallFonts();
    const float w = FONT2D_MEASURE_ADVANCE;
    char* starts[8];
    {
        char text[] = "one two three four";
        // Nine bytes fit per line: "one two" takes 7, while "three four" would need 10 and is
        // split.
        ASSERT_EQ(WrapTextToWidth(text, starts, 9 * w, 8, "Terminal8"), 3);
        EXPECT_STREQ(starts[0], "one two");
        EXPECT_STREQ(starts[1], "three");
        EXPECT_STREQ(starts[2], "four");
    }
    {
        char text[] = "a\nb c"; // a line feed breaks a short line
        ASSERT_EQ(WrapTextToWidth(text, starts, 100 * w, 8, "Terminal8"), 2);
        EXPECT_STREQ(starts[0], "a");
        EXPECT_STREQ(starts[1], "b c");
    }
    {
        char text[] = "x\ny\nz";
        ASSERT_EQ(WrapTextToWidth(text, starts, 100 * w, 8, "Terminal8"), 3);
        EXPECT_STREQ(starts[2], "z");
    }
    {
        char text[] = "tiny enormousword end";
        ASSERT_EQ(WrapTextToWidth(text, starts, 5 * w, 8, "Terminal8"), 3);
        EXPECT_STREQ(starts[1], "enormousword"); // a word wider than the line keeps its own line
        EXPECT_STREQ(starts[2], "end");
    }
    {
        char text[] = "aa bb cc dd";
        // The line limit, here 2, must not exceed the size of starts. Once it is reached, the
        // width no longer matters.
        ASSERT_EQ(WrapTextToWidth(text, starts, 2 * w, 2, "Terminal8"), 2);
        EXPECT_STREQ(starts[1], "bb cc dd"); // the last allowed line keeps the rest
    }
    {
        char text[] = "single";
        // A width of 1 is less than one 8-unit character, yet the word still forms a line that
        // begins at the start of the buffer.
        ASSERT_EQ(WrapTextToWidth(text, starts, 1, 8, "Terminal8"), 1);
        EXPECT_EQ(starts[0], text);
    }
}
