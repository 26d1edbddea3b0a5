// The line reader: logical lines, labels, tokens, quoted strings, nesting.
#include "Engine3d/Engine/LeeDatos/LeeDatos.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes a test's text into a loose file, opens it and lets the test drive the reader through its
// free functions. The reader keeps its open files and its cursor between calls, outside the
// fixture, so whatever one test leaves open would be the starting state of the next. Messages land
// in reports as pairs of a level and a text.
struct LeeDatosTest : ::testing::Test {
    LooseDataFolder folder;
    ReportCapture reports;
    void Open(const std::string& text) {
        WriteFileBytes("in.txt", text);
        LeeDatosOpen(nullptr, "in.txt", false);
    }
    void TearDown() override {
        // Files nest, so a single close may not be enough. A missing file also leaves a name
        // behind that needs a close, so the name is tested beside the open state.
        while (LeeDatosIsOpen() || *LeeDatosFileName())
            LeeDatosClose();
    }
};

TEST_F(LeeDatosTest, BlankAndCommentLinesAreInvisible) {
    Open("\n   \n# only a comment\n\t  # indented comment\n \t \n");
    // A return of 0 means a line was found and -1 that the file has ended.
    EXPECT_EQ(LeeDatosNextLine(), -1);
    EXPECT_TRUE(LeeDatosAtEnd());
}

TEST_F(LeeDatosTest, LogicalLineDropsBlanksCommentAndTrailingBytes) {
    // The blanks before the # must go as well, so the end is trimmed after the comment is cut.
    Open("   Version: 12   # the format\r\nName: x\xC3\xA1\xA0\n");
    ASSERT_EQ(LeeDatosNextLine(), 0);
    EXPECT_STREQ(LeeDatosCursor(), "Version: 12");
    ASSERT_EQ(LeeDatosNextLine(), 0);
    // bytes of 128 and above at the end of a line go with the blanks
    EXPECT_STREQ(LeeDatosCursor(), "Name: x");
    EXPECT_EQ(LeeDatosNextLine(), -1);
}

TEST_F(LeeDatosTest, ExpectMovesPastLabelAndBlanks) {
    Open("Version:\t  17\n");
    // Expect fetches the next logical line itself; no LeeDatosNextLine call comes first.
    LeeDatosExpect("Version:");
    EXPECT_STREQ(LeeDatosCursor(), "17");
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(LeeDatosTest, ExpectReportsMismatchAndStillMoves) {
    struct Case {
        const char* line;
        const char* label;
        const char* rest;
    } cases[] = {
        {"Alto: 3.5\n", "Ancho:", "3.5"}, // six characters on, then the blank
        {"Ab\n", "Abcdef:", ""},          // stops at the end of the line
    };
    for (const Case& c : cases) {
        Open(c.line);
        reports.reports.clear();
        // On a mismatch the cursor moves by the length of the expected label, not of the text
        // found, and stops at the end of a shorter line.
        LeeDatosExpect(c.label);
        EXPECT_STREQ(LeeDatosCursor(), c.rest) << c.line;
        ASSERT_EQ(reports.reports.size(), 1u) << c.line;
        EXPECT_EQ(reports.reports[0].first, 1);
        // The message quotes the whole line found; the length less one drops the line feed of the
        // case text.
        EXPECT_EQ(reports.reports[0].second, std::string("error: in.txt: \nesperado: '") + c.label +
                                                 "'\nencontrado: '" + std::string(c.line, std::strlen(c.line) - 1) +
                                                 "'");
        // Without this close the next case would be opened nested inside this file.
        LeeDatosClose();
    }
}

TEST_F(LeeDatosTest, ExpectAtEndOfFileReports) {
    Open("# nothing\n");
    LeeDatosExpect("Version:");
    EXPECT_TRUE(LeeDatosAtEnd());
    // Only the first report is pinned down, so further ones may follow it.
    ASSERT_FALSE(reports.reports.empty());
    EXPECT_EQ(reports.reports[0].second, "error: in.txt: EOF no esperado");
}

TEST_F(LeeDatosTest, TokenIsCutToItsBuffer) {
    Open("Name: " + std::string(40, 'x') + "\n");
    char buffer[32];
    // The size counts the closing zero, so 32 bytes hold 31 characters.
    LeeDatosReadToken("Name:", buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), std::string(31, 'x'));
    EXPECT_EQ(std::string(LeeDatosCursor()), std::string(40, 'x')); // the cursor does not move
}

TEST_F(LeeDatosTest, QuotedStrings) {
    Open("Name: \"Box 01\" 5\nName: \"open to the end\n");
    char buffer[64];
    LeeDatosReadQuotedField("Name:", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Box 01");
    EXPECT_STREQ(LeeDatosCursor(), " 5");
    EXPECT_TRUE(reports.reports.empty());
    // The unread " 5" is dropped, since each field read starts on a new line. An unclosed string
    // runs to the end of its line and is still delivered, with a report.
    LeeDatosReadQuotedField("Name:", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "open to the end");
    EXPECT_STREQ(LeeDatosCursor(), "");
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].second, "error: in.txt: Cadena de caracteres sin cerrar: open to the end");
}

TEST_F(LeeDatosTest, LongPhysicalLineIsSplit) {
    Open(std::string(1500, 'a') + "\n");
    ASSERT_EQ(LeeDatosNextLine(), 0);
    EXPECT_EQ(std::strlen(LeeDatosCursor()), 1023u);
    ASSERT_EQ(LeeDatosNextLine(), 0);
    // The second piece holds the other 477 characters, so the split loses none.
    EXPECT_EQ(std::strlen(LeeDatosCursor()), 1500u - 1023u);
}

// Lines cut by a comment or a zero byte where the read-ahead block (64 KB)
// ends, and a comment running past the line limit, whose rest is a line.
TEST_F(LeeDatosTest, CutLinesAcrossTheReadAheadBlock) {
    std::string text;
    std::vector<std::string> expected;
    // Fills up to the offset with three-byte lines, then line feeds for the remainder. The text
    // must not be longer than the offset already, or the unsigned subtraction would wrap.
    auto padTo = [&](size_t at) {
        while (text.size() + 3 <= at) {
            text += "ab\n";
            expected.push_back("ab");
        }
        text.append(at - text.size(), '\n'); // blank lines are invisible
    };
    // "key " takes bytes 65532 to 65535, which puts the # on byte 65536, the first of the second
    // block.
    padTo(65536 - 4);
    text += "key #the comment starts the second block\n";
    expected.push_back("key");
    // Here the # is byte 131071, the last of the second block, so skipping the comment has to load
    // the third.
    padTo(2 * 65536 - 3);
    text += "k #";
    text += std::string(10, 'c') + "\n"; // the line feed lies in the third block
    expected.push_back("k");
    // The explicit length keeps the embedded zero. The line ends there, and the y behind it is
    // skipped up to the line feed.
    text += std::string("z\0y\n", 4);
    expected.push_back("z");
    text += "x # " + std::string(1500, 'c') + "\n";
    expected.push_back("x");
    // The line has 4 + 1500 characters. The first 1023 give "x", and the other 481 no longer have
    // a # before them, so they are read as text.
    expected.push_back(std::string(1504 - 1023, 'c'));
    text += "last";
    expected.push_back("last");
    Open(text);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(LeeDatosNextLine(), 0) << i;
        ASSERT_EQ(std::string(LeeDatosCursor()), expected[i]) << i;
    }
    EXPECT_EQ(LeeDatosNextLine(), -1);
}

TEST_F(LeeDatosTest, ScanIntAndRawBytes) {
    WriteFileBytes("raw.bin", std::string("\x05\xFFZ", 3));
    Open("Count: 42\n");
    int v = 0;
    LeeDatosScanInt("Count:", &v);
    EXPECT_EQ(v, 42);
    // The binary file is opened over the text file, which stays open beneath it until the
    // teardown.
    LeeDatosOpen(nullptr, "raw.bin", true);
    EXPECT_EQ(LeeDatosGetByte(), 5);
    char two[3] = {};
    EXPECT_EQ(LeeDatosReadBytes(two, 2), 2u);
    EXPECT_EQ(two[0], '\xFF');
    EXPECT_EQ(LeeDatosGetByte(), -1);
    LeeDatosClose();
}

TEST_F(LeeDatosTest, ClosingAnInnerFileRestoresTheOuterCursor) {
    WriteFileBytes("inner.txt", "Inner: 1\n");
    Open("Outer: abc def\nNext: 2\n");
    LeeDatosExpect("Outer:");
    // Skips "abc ", so the close has to bring back a position inside the line and not just the
    // line itself.
    LeeDatosSetCursor(LeeDatosCursor() + 4);
    LeeDatosOpen(nullptr, "inner.txt", false);
    EXPECT_STREQ(LeeDatosFileName(), "inner.txt");
    LeeDatosExpect("Inner:");
    EXPECT_STREQ(LeeDatosCursor(), "1");
    LeeDatosClose();
    EXPECT_STREQ(LeeDatosFileName(), "in.txt");
    EXPECT_STREQ(LeeDatosCursor(), "def");
    LeeDatosExpect("Next:");
    EXPECT_STREQ(LeeDatosCursor(), "2");
}

TEST_F(LeeDatosTest, MissingFileReadsAsEmpty) {
    LeeDatosOpen("Models/", "none.txt", false);
    EXPECT_STREQ(LeeDatosFileName(), "Models/none.txt");
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_NE(reports.reports[0].second.find(" (Models/none.txt)"), std::string::npos);
    EXPECT_EQ(LeeDatosNextLine(), -1);
    EXPECT_EQ(LeeDatosGetByte(), -1);
    // A file that was not found still takes a name, so it is closed like any other.
    LeeDatosClose();
}

} // namespace
