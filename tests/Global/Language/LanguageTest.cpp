// Language texts: the table built from a file, the fixed and keyboard
// tokens, the key variants, the layout-test extension and the bounds of
// every expansion.
#include "FileSys/AbstractFile/FileMem.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_boundKb = "Space";
std::string g_boundMouse = "Mouse1";

// Answers for the sets Walk and Menu and treats the action Unbound as having no key. With nothing
// bound it still writes an empty string and returns false, which lets a test reach the fallback
// from keyboard to mouse and then to "[--]".
bool TestControlName(const char* set, const char* action, const char* device, char* name, size_t size) {
    std::string bound = strcmp(device, "Kb") == 0 ? g_boundKb : g_boundMouse;
    if (strcmp(set, "Walk") != 0 && strcmp(set, "Menu") != 0)
        bound.clear();
    if (strcmp(action, "Unbound") == 0)
        bound.clear();
    snprintf(name, size, "%s", bound.c_str());
    return !bound.empty();
}

// The file object reads from a local copy that is gone when Load returns, so the table has to hold
// texts of its own.
void Load(const std::string& text, const char* name = "Test") {
    std::string copy = text;
    cFileMem file(&copy[0], int(copy.size()), 0);
    ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
    ASSERT_TRUE(LoadLanguageFile(name, &file));
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageControlNameSource(TestControlName);
        PCPadConnected.SetValue(0);
        TextExtendWidth.SetValue(0.0f);
        g_boundKb = "Space";
        g_boundMouse = "Mouse1";
    }
    void TearDown() override {
        ClearLanguage();
        SetLanguageControlNameSource(nullptr);
        PCPadConnected.SetValue(0);
        TextExtendWidth.SetValue(0.0f);
    }
};

} // namespace

TEST_F(LanguageTest, TableFromFile) {
    // The lines try one rule after another: CR LF ends a line, a line without a TAB or with an
    // empty key is skipped, an empty text is kept, and the last line needs no line end.
    Load("First\tone\r\nnot an entry line\nSecond\ttwo\nFirst\tagain\nEmpty\t\r\n\tno key\nNum1\ta\nNum2\tb\nNum4\td");
    EXPECT_STREQ(GetLanguageName(), "Test");
    EXPECT_STREQ(GetLanguageText("First", false), "one"); // a duplicate keeps the first text
    EXPECT_STREQ(GetLanguageText("Empty", false), "");
    EXPECT_EQ(GetLanguageText("Missing", false), nullptr);
    EXPECT_EQ(GetLanguageText("", false), nullptr);
    EXPECT_EQ(CountNumberedTexts("Num", 1, false), 2);
    // Num3 is missing, so the search from 3 stops at once and still gives 2: the result is the
    // last number before the gap, not how many texts were found.
    EXPECT_EQ(CountNumberedTexts("Num", 3, false), 2);

    std::string walk;
    for (const char* k = GetFirstLanguageKey(); k; k = GetNextLanguageKey(k, false))
        walk += std::string(k) + ",";
    EXPECT_EQ(walk, "First,Second,Empty,Num1,Num2,Num4,");

    ClearLanguage();
    EXPECT_EQ(GetLanguageName(), nullptr);
    EXPECT_EQ(GetFirstLanguageKey(), nullptr);
}

TEST_F(LanguageTest, FileWithoutAnyEntryIsReported) {
    std::vector<std::string> lines;
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    // Load asserts success, so a file without entries still counts as loaded; the problem is told
    // by the warning and not by the result.
    Load("Menu_NewGame = New game\nMenu_Quit    Quit\n", "Spaces");
    SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(GetFirstLanguageKey(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARNING : language 'Spaces' has no texts: no line holds a key, a TAB and a text\n");
}

TEST_F(LanguageTest, KeyVariants) {
    // Without a pad Jump_KEY wins over PC_Jump; with one, PC_Jump is taken. Fire has no _KEY form,
    // so PC_Fire serves without a pad as well. With variants off the plain key is read.
    Load("Jump\tpress A\nJump_KEY\tpress space\nPC_Jump\tpress pad\nFire\tfire\nPC_Fire\tpc fire\n");
    struct Case {
        int pad;
        const char* key;
        bool variants;
        const char* want;
    } cases[] = {
        {0, "Jump", true, "press space"}, {1, "Jump", true, "press pad"}, {0, "Jump", false, "press A"},
        {0, "Fire", true, "pc fire"},     {1, "Fire", false, "fire"},
    };
    for (const Case& c : cases) {
        PCPadConnected.SetValue(c.pad);
        EXPECT_STREQ(GetLanguageText(c.key, c.variants), c.want) << c.pad << " " << c.key;
    }
}

TEST_F(LanguageTest, TokenExpansion) {
    // Letter and shape buttons share four codes: A and CROSS are both 0x16, B and CIRCLE 0x17, X
    // and SQUARE 0x18, Y and TRIANGLE 0x19. "[[KB:Jump]]" names no set, yet TestControlName
    // answers for Walk and Menu alone, so one of these must be filled in before it is asked.
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"[[A]] then [[KB:Walk.Jump]]", "\x16 then [Space]"},
        {"[[CR]][[EURO]][[B]][[X]][[Y]]", "\n\x80\x17\x18\x19"},
        {"[[CROSS]][[CIRCLE]][[SQUARE]][[TRIANGLE]]", "\x16\x17\x18\x19"},
        {"no set [[KB:Jump]]!", "no set [Space]!"},
        {"[[KB:Other.Jump]]", "[--]"}, // nothing bound on either device
        {"[[KB:Menu.Unbound]]", "[--]"},
        {"open [[KB:Walk.Jump", "open [[KB:Walk.Jump"}, // no closing brackets: kept
        {"[[UNKNOWN]] [[A", "[[UNKNOWN]] [[A"},
    };
    std::string file;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        file += "T" + std::to_string(i) + "\t" + cases[i].text + "\n";
    Load(file);
    // Button tokens are replaced in the table by this pass, keyboard tokens when a text is
    // fetched. That is why T0 can show [Space] without a pad and its raw token once one is
    // connected.
    ExpandRegisteredTexts();
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_STREQ(GetLanguageText(("T" + std::to_string(i)).c_str(), true), cases[i].want) << cases[i].text;

    // With a pad the keyboard tokens stay.
    PCPadConnected.SetValue(1);
    EXPECT_STREQ(GetLanguageText("T0", true), "\x16 then [[KB:Walk.Jump]]");
}

TEST_F(LanguageTest, KeyboardNamesNeverLengthenTheText) {
    g_boundKb = "AVeryLongKeyboardKeyName";
    char out[64];
    // The token has 11 characters and the two brackets take 2, which leaves 9 for the name:
    // "AVeryLong". Since a name cannot make the text longer, a buffer that holds the source text
    // with its terminator is enough.
    EXPECT_TRUE(ExpandKeyboardTokens("[[KB:Jump]]", out, sizeof(out)));
    EXPECT_STREQ(out, "[AVeryLong]"); // the name cut to the token's length without "]]"
    EXPECT_EQ(strlen(out), strlen("[[KB:Jump]]"));

    g_boundKb = "";
    EXPECT_TRUE(ExpandKeyboardTokens("[[KB:Walk.Fire]]", out, sizeof(out)));
    EXPECT_STREQ(out, "[Mouse1]");

    // A source longer than the destination is cut, never written past it.
    std::string longText(300, 'x');
    char small[16];
    memset(small, 'Z', sizeof(small));
    // With a size of 10 the result is 9 characters and a terminator at index 9. Index 10 must keep
    // its 'Z': the given size is the limit, although the array itself is larger.
    EXPECT_FALSE(ExpandKeyboardTokens(longText.c_str(), small, 10));
    EXPECT_EQ(std::string(small), std::string(9, 'x'));
    EXPECT_EQ(small[10], 'Z');
}

TEST_F(LanguageTest, ExpansionCache) {
    Load("K\tpress [[KB:Jump]]\nP\tplain\n");
    const char* first = GetLanguageText("K", false);
    EXPECT_STREQ(first, "press [Space]");
    g_boundKb = "Enter";
    // Compares addresses, not texts: the old buffer comes back and still says [Space] although the
    // key has changed, so whoever changes a binding has to clear the cache.
    EXPECT_EQ(GetLanguageText("K", false), first); // cached until the bindings change
    ClearKeyboardTextCache();
    EXPECT_STREQ(GetLanguageText("K", false), "press [Enter]");
    sLanguageEntry entry;
    ASSERT_TRUE(FindLanguageText("P", &entry, false));
    EXPECT_EQ(GetLanguageText("P", false), entry.text); // token-free texts come back as they are

    // The ring is reused: an old result may be overwritten, the newest never.
    std::string many;
    // 200 texts of 108 characters after expansion push some 21,800 bytes through the cache.
    // Neighbours differ in their letter, so a leftover from the text before would be noticed.
    for (int i = 0; i < 200; ++i)
        many += "L" + std::to_string(i) + "\t" + std::string(100, 'a' + i % 26) + " [[KB:Jump]]\n";
    Load(many);
    for (int i = 0; i < 200; ++i) {
        std::string key = "L" + std::to_string(i);
        const char* got = GetLanguageText(key.c_str(), false);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), std::string(100, 'a' + i % 26) + " [Enter]");
    }
}

TEST_F(LanguageTest, TextExtension) {
    TextExtendWidth.SetValue(0.5f);
    char buf[64];
    // 0.5 of 10 characters is 5: a space, three stars and the closing '$'. A buffer of 4 has room
    // for 3 and the terminator, and the '$' is lost. For "ab" the share is 1, the '$' alone.
    EXPECT_EQ(MakeTextExtension(buf, sizeof(buf), "0123456789"), 5);
    EXPECT_STREQ(buf, " ***$");
    EXPECT_EQ(MakeTextExtension(buf, 4, "0123456789"), 3); // bounded by the buffer
    EXPECT_STREQ(buf, " **");

    Load("Ten\t0123456789\r\nTwo\tab\r\nEmpty\t\r\n");
    EXPECT_STREQ(GetLanguageText("Ten", false), "0123456789 ***$");
    EXPECT_STREQ(GetLanguageText("Two", false), "ab$");
    EXPECT_STREQ(GetLanguageText("Empty", false), "");
    EXPECT_STREQ(GetNextLanguageKey("Ten", false), "Two");
}

// Files are looked up relative to the working folder (loose data).
TEST_F(LanguageTest, LoadFallsBackToTheDefaultThenStrings) {
    char pattern[] = "/tmp/duskmire-lang-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(mkdir((root + "/Language").c_str(), 0700), 0);
    auto write = [&](const char* name, const char* text) {
        FILE* f = fopen((root + "/Language/" + name + ".txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    };
    write("Strings", "Hello\tstrings\n");
    write("French", "Hello\tbonjour\n");
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_FALSE(MountGamePacks("", "")); // no packs here: loose mode

    // The rows build on each other: the second gives false because the first already loaded
    // French, and the third shows that force loads it again.
    struct Case {
        const char* request;
        bool force;
        bool result;
        const char* loaded;
        const char* text;
    } cases[] = {
        {"French", false, true, "French", "bonjour"},
        {"French", false, false, "French", "bonjour"}, // already loaded
        {"French", true, true, "French", "bonjour"},
        {"Klingon", false, true, "Strings", "strings"}, // no Klingon, no English: "Strings"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLanguage(c.request, c.force), c.result) << c.request;
        EXPECT_STREQ(GetLanguageName(), c.loaded) << c.request;
        EXPECT_STREQ(GetLanguageText("Hello", false), c.text) << c.request;
        EXPECT_STREQ(SelectedLanguage.GetValue(), c.request);
    }
    // With an English file present the fallback stops there, which gives the order: the requested
    // name, English, Strings.
    write("English", "Hello\thello\n");
    EXPECT_TRUE(LoadLanguage("Klingon", true));
    EXPECT_STREQ(GetLanguageName(), "English");
    EXPECT_STREQ(SelectedLanguage.GetValue(), "Klingon");

    UnmountPacks();
    ASSERT_EQ(chdir(old), 0);
    // rmdir takes empty folders alone, so the files go first, then Language, then the root.
    for (const char* n : {"Strings", "French", "English"})
        remove((root + "/Language/" + n + ".txt").c_str());
    rmdir((root + "/Language").c_str());
    rmdir(root.c_str());
}
