// Configuration files: the round trip of every variable kind through both
// files, the line rules of the reader, and damaged or hand-edited files.
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/savecipher/SaveCipher.h"
#include "platform/steam/SteamMemoryBackend.h"
#include "platform/steam/SteamServices.h"
#include "platform/userfs/UserFolders.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Kinds whose text forms belong to other folders, made here with the same codes.
class cTestKindGvar : public cGvar {
public:
    // The base class gets no type from its constructor call, so SetType fixes the kind afterwards.
    // The callbacks below cast to this class without a check, so a variable handed to them must be
    // a cTestKindGvar.
    cTestKindGvar(const char* name, int type, int flags) : cGvar(name, flags, "test kind") { SetType(type); }
    // The vector's length is the element count reported to the list form. LineRules prints
    // elements 0 to 2, so at least three must stay here.
    std::vector<float> values{1.5f, 2.25f, -3.0f};
    std::vector<std::string> lines;
};

cSGvar CfgText("CfgText", "hello", GV_PRG_CFG, "a text");
cIGvar CfgInt("CfgInt", 7, GV_PRG_CFG, "an integer");
cFGvar CfgFloat("CfgFloat", 0.5f, GV_PRG_CFG, "a float");
cVGvar CfgVec("CfgVec", 1, 2, 3, 4, GV_LOCAL, "a vector");
cBGvar CfgBool("CfgBool", false, GV_LOCAL, "a bool");
cIGvar CfgLocalInt("CfgLocalInt", 1, GV_LOCAL, "local integer");
// Carries GV_READONLY together with a file flag, to show that text from a file may set what
// SetValue refuses.
cIGvar CfgReadOnly("CfgReadOnly", 5, GV_PRG_CFG | GV_READONLY, "read-only integer");
cIGvar CfgUnsaved("CfgUnsaved", 9, 0, "kept in no file");
cIGvar ToolModeVar("ToolMode", 0, GV_LOCAL, "tool mode");
cTestKindGvar CfgList("CfgList", GVAR_TYPE_INDEXED_FLOAT, GV_PRG_CFG);
cTestKindGvar CfgBlock("CfgBlock", GVAR_TYPE_TEXT_BLOCK, GV_LOCAL);
// Has a file flag but a kind with no stored form, so the writer must leave it out on account of
// its type alone.
cTestKindGvar CfgFunc("CfgFunc", GVAR_TYPE_FUNCTION, GV_PRG_CFG);

// Count, read and write of one element, in that order. The index goes straight into the vector, so
// callers must keep it below the reported count. The write callback ignores its last argument.
const GvarFloatListForm kListForm = {
    [](cGvar* v) { return int(static_cast<cTestKindGvar*>(v)->values.size()); },
    [](cGvar* v, int i) { return static_cast<cTestKindGvar*>(v)->values[size_t(i)]; },
    [](cGvar* v, int i, float f, bool) { static_cast<cTestKindGvar*>(v)->values[size_t(i)] = f; },
};

// The block writes "  key = value" lines and an "<end>" line, and reads them back.
const GvarTextBlockForm kBlockForm = {
    [](cGvar* v, char** out, char* end) {
        // The whole block is built first, so that it is either copied complete or not at all; on
        // refusal neither the buffer nor the caller's position has changed.
        std::string text;
        for (const std::string& l : static_cast<cTestKindGvar*>(v)->lines)
            text += "  " + l + "\n";
        text += "<end>\n";
        // Equality is refused too, because the closing NUL needs one more byte. One line
        // "Walk.Jump.0 = Space" gives 28 bytes of text with its indent, breaks and end mark: 28
        // free bytes are too few, 29 are enough.
        if (size_t(end - *out) <= text.size())
            return false;
        // The NUL is copied, but the position moves on by the text length only, so the next piece
        // written starts on top of the NUL and the text stays in one run.
        memcpy(*out, text.c_str(), text.size() + 1);
        *out += text.size();
        return true;
    },
    [](cGvar* v, const char*, const char** cursor) {
        auto* g = static_cast<cTestKindGvar*>(v);
        // Reading replaces the old lines; without this a second load would append the block to
        // itself.
        g->lines.clear();
        const char* p = *cursor;
        for (;;) {
            // Takes a whole run of breaks, so "\r\n" counts as one and blank lines vanish. After
            // this an empty line can only mean the end of the text.
            while (*p == '\r' || *p == '\n')
                ++p;
            const char* e = p;
            while (*e && *e != '\r' && *e != '\n')
                ++e;
            std::string line(p, e);
            // Moved on before the end test, so the cursor handed back lies behind the end mark, on
            // its line break, and the mark is not read again as a line of the file.
            p = e;
            // The end mark must stand alone without indent, as the writer puts it. A text that
            // stops early also ends the loop, because the terminating NUL yields an empty line.
            if (line.empty() || line == "<end>")
                break;
            // Drops the two spaces the writer put in front, so the stored line equals the one that
            // was saved.
            g->lines.push_back(line.substr(line.find_first_not_of(' ')));
        }
        *cursor = p;
    },
};

// Gives a test its own home folder and an in-memory cloud, while the variables above are globals
// shared by the tests. Both members are built before SetUp and outlive TearDown, so the installed
// backend pointer stays valid in between.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend must be in place before SteamStartup. Should that assertion fail, the test
        // body is skipped but TearDown still runs.
        SetSteamBackend(&mem);
        GetSteamVars().UseSteamCloud = true;
        ASSERT_TRUE(SteamStartup());
        SetGvarFloatListForm(&kListForm);
        SetGvarTextBlockForm(&kBlockForm);
        Reset();
    }
    void TearDown() override {
        // Shut down while the backend is still installed, then detach it, because mem is destroyed
        // with the fixture right after. The forms go back to null so that nothing later casts to
        // the test kind.
        SteamShutdown();
        SetSteamBackend(nullptr);
        SetGvarFloatListForm(nullptr);
        SetGvarTextBlockForm(nullptr);
    }
    // Puts the shared variables back to their starting values. Tests also call it between save and
    // load, so that a value found afterwards must have come from the file. CfgReadOnly is left
    // out, since SetValue refuses it.
    static void Reset() {
        CfgText.SetValue("hello");
        CfgInt.SetValue(7);
        CfgFloat.SetValue(0.5f);
        CfgVec.SetValue(1, 2, 3, 4);
        CfgBool.SetValue(false);
        CfgLocalInt.SetValue(1);
        CfgUnsaved.SetValue(9);
        ToolModeVar.SetValue(0);
        CfgList.values = {1.5f, 2.25f, -3.0f};
        CfgBlock.lines.clear();
        // Starts as true so that a load shows its outcome: it turns false after a good save is
        // read and stays true when the cloud file is unusable.
        FirstTimeConfig.SetValue(true);
    }
    std::string LocalPath() { return ConfigFolderPaths(); }
    // Stores the bytes as given, without enciphering, so tests can play a hand-edited file. A
    // failed assertion here leaves only this helper, not the calling test.
    void WriteLocal(const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(LocalPath(), bytes.data(), bytes.size())); }
    // Returns the text that would go into one file, chosen by flag: GV_PRG_CFG for the cloud file,
    // GV_LOCAL for the local one. The NUL is not counted, and a refusal by the writer becomes an
    // empty string.
    static std::string Text(int mask) {
        std::vector<char> buf(CONFIG_TEXT_SIZE);
        char* end = WriteGvarText(buf.data(), buf.data() + buf.size(), mask);
        return end ? std::string(buf.data(), end) : std::string();
    }

    TempUserHome home;
    SteamMemoryBackend mem;
};

} // namespace

TEST_F(ConfigFileTest, EveryKindSurvivesSaveAndLoad) {
    CfgText.SetValue("two words");
    CfgInt.SetValue(-42);
    CfgFloat.SetValue(3.25f);
    CfgVec.SetValue(0.5f, -1.0f, 2.0f, 8.0f);
    CfgBool.SetValue(true);
    CfgLocalInt.SetValue(77);
    CfgList.values = {0.125f, -4.0f, 6.5f};
    CfgBlock.lines = {"Walk.Jump.0 = Space", "Walk.Fire.0 = Mouse1"};
    ASSERT_TRUE(SaveConfig());
    // Compares the live values with what was saved: true right after the save, false once CfgInt
    // alone differs, and true again when the load has restored everything.
    EXPECT_TRUE(CompareConfig());

    // Stored forms: the cloud text carries the cipher's 16 bytes and the NUL;
    // the local file leads with a tag byte.
    std::string cloudText = Text(GV_PRG_CFG);
    EXPECT_EQ(CloudFileSize("Duskmire.cfg"), int32_t(cloudText.size() + 17));
    FILE* f = fopen(LocalPath().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int lead = fgetc(f);
    fclose(f);
    EXPECT_TRUE(IsEncipheredLeadByte(uint8_t(lead)));

    CfgInt.SetValue(1);
    EXPECT_FALSE(CompareConfig());
    // Without this step the variables would still hold the saved values, and the checks below
    // would pass even if nothing were loaded.
    Reset();
    LoadConfig(nullptr);
    EXPECT_STREQ(CfgText.GetValue(), "two words");
    EXPECT_EQ(CfgInt.GetValue(), -42);
    EXPECT_FLOAT_EQ(CfgFloat.GetValue(), 3.25f);
    // Exact comparison is sound here, as -1 and 8 have exact forms both in binary and in six
    // decimals.
    EXPECT_EQ(CfgVec.GetValue()[1], -1.0f);
    EXPECT_EQ(CfgVec.GetValue()[3], 8.0f);
    EXPECT_TRUE(CfgBool.GetValue());
    EXPECT_EQ(CfgLocalInt.GetValue(), 77);
    EXPECT_EQ(CfgList.values, (std::vector<float>{0.125f, -4.0f, 6.5f}));
    EXPECT_EQ(CfgBlock.lines, (std::vector<std::string>{"Walk.Jump.0 = Space", "Walk.Fire.0 = Mouse1"}));
    EXPECT_FALSE(FirstTimeConfig.GetValue());
    EXPECT_TRUE(CompareConfig());
}

TEST_F(ConfigFileTest, TextHasTheFrameAndSkipsUnstoredKinds) {
    std::string text = Text(GV_PRG_CFG);
    // A backward search limited to position 0 can only match at the very start, so this is a
    // "starts with" test.
    EXPECT_EQ(text.rfind("## Begin\n\n", 0), 0u);
    // Seven is the length of "\\n## End" with its break, which also shows that no break follows
    // the last line.
    EXPECT_EQ(text.substr(text.size() - 7), "\n## End");
    // The spacing is part of the check: names are padded to one column, and a short value is
    // padded before its comment, while the long list value is followed by two spaces.
    EXPECT_NE(text.find("CfgInt                         = 7                                   ### an integer\n"),
              std::string::npos);
    EXPECT_NE(text.find("CfgList                        = 1.500000,2.250000,-3.000000  ### test kind\n"),
              std::string::npos);
    EXPECT_EQ(text.find("CfgFunc"), std::string::npos);
    EXPECT_EQ(text.find("CfgVec"), std::string::npos); // local only
    // 64 bytes cannot hold even the CfgInt line above. The writer then returns null and does not
    // hand back a cut text.
    std::vector<char> small(64);
    EXPECT_EQ(WriteGvarText(small.data(), small.data() + small.size(), GV_PRG_CFG), nullptr);
}

TEST_F(ConfigFileTest, LineRules) {
    // Numbers are read as far as they go, so "12abc" gives 12 and "abc" gives 0. A bool is true
    // only for the word, in either case, not for 1. Missing vector parts become 0, whereas a short
    // list repeats its last number: "9,8" over three elements gives 9, 8, 8.
    struct Case {
        const char* line;
        const char* check; // the variable whose value is compared afterwards
        const char* want;
    } cases[] = {
        {"CfgInt = 12abc", "CfgInt", "12"},
        {"CfgInt = abc", "CfgInt", "0"},
        {"CfgBool = TRUE", "CfgBool", "true"},
        {"CfgBool = 1", "CfgBool", "false"},
        {"CfgVec = 5,6", "CfgVec", "5.000000,6.000000,0.000000,0.000000"},
        {"CfgText =   spaced value    ### comment", "CfgText", "spaced value"},
        {"CfgUnsaved = 3", "CfgUnsaved", "9"},     // no file flag: untouched
        {"CfgReadOnly = 11", "CfgReadOnly", "11"}, // files also set read-only ones
        {"CfgInt 44", "CfgInt", "7"},              // no '='
        {"NoSuchVariable = 3", "CfgInt", "7"},
        {"CfgList = 9,8", "CfgList", "9.000000,8.000000,8.000000"},
    };
    for (const Case& c : cases) {
        // Rows that expect an untouched variable rely on the starting values, for instance 7 for
        // CfgInt, so an earlier row must leave no trace.
        Reset();
        std::string text = std::string("## Begin\n\n") + c.line + "\n## End";
        ParseConfigText(text.c_str(), text.size(), nullptr);
        // Looks up the variable to check, not the one named in the line: the row with the unknown
        // name checks that CfgInt kept its 7.
        cGvar* var = FindGvar(c.check);
        ASSERT_NE(var, nullptr);
        char got[128];
        switch (var->GetType()) {
        case GVAR_TYPE_STRING:
            snprintf(got, sizeof(got), "%s", static_cast<cSGvar*>(var)->GetValue());
            break;
        case GVAR_TYPE_INT:
            snprintf(got, sizeof(got), "%d", static_cast<cIGvar*>(var)->GetValue());
            break;
        case GVAR_TYPE_BOOL:
            snprintf(got, sizeof(got), "%s", static_cast<cBGvar*>(var)->GetValue() ? "true" : "false");
            break;
        case GVAR_TYPE_VECTOR: {
            const float* v = static_cast<cVGvar*>(var)->GetValue();
            snprintf(got, sizeof(got), "%f,%f,%f,%f", v[0], v[1], v[2], v[3]);
            break;
        }
        // Reads CfgList directly, so a row that checks another variable of a further kind needs a
        // case of its own.
        default:
            snprintf(got, sizeof(got), "%f,%f,%f", CfgList.values[0], CfgList.values[1], CfgList.values[2]);
        }
        EXPECT_STREQ(got, c.want) << c.line;
    }
    // The variable is a global, so it must leave this test read-only whatever state its flag was
    // in after parsing.
    CfgReadOnly.SetFlag(GV_READONLY, true);
    EXPECT_TRUE(CfgReadOnly.IsReadOnly());
}

TEST_F(ConfigFileTest, LongLinesAndBreakRunsAlwaysMakeProgress) {
    // Runs of 2000 and 700 breaks surround a value of 900 digits. The last setting has neither a
    // break nor an end line behind it.
    std::string text = "## Begin\n" + std::string(2000, '\n') + "CfgInt = " + std::string(900, '5') + "\r\n" +
                       std::string(700, '\r') + "CfgLocalInt = 4";
    ParseConfigText(text.c_str(), text.size(), nullptr);
    // The overlong line is dropped whole: a value cut to its first digits would have replaced the
    // 7.
    EXPECT_EQ(CfgInt.GetValue(), 7);
    EXPECT_EQ(CfgLocalInt.GetValue(), 4);
}

TEST_F(ConfigFileTest, PlainAndHandEditedLocalFiles) {
    WriteLocal("## Begin\nCfgLocalInt = 3\nCfgUnsaved = 1\nToolMode = 1\n## End");
    LoadConfig(nullptr);
    EXPECT_EQ(CfgLocalInt.GetValue(), 3);
    EXPECT_EQ(CfgUnsaved.GetValue(), 9);
    // ToolMode has GV_LOCAL and a line of its own in the file, yet loading leaves it at 0, unlike
    // CfgLocalInt beside it.
    EXPECT_EQ(ToolModeVar.GetValue(), 0);

    // 'P' carries the tag bits; the text does not decipher and is read as text.
    WriteLocal("PlaceHolder = 1\nCfgLocalInt = 8\n");
    // This text also lacks the begin and end lines and opens with an unknown name; the setting
    // after it must still be applied.
    LoadConfig(nullptr);
    EXPECT_EQ(CfgLocalInt.GetValue(), 8);
}

// Each line that deciphers but cannot be read is named in the log; the
// sound lines around it still apply.
TEST_F(ConfigFileTest, DamagedLinesAreWarnedOneByOne) {
    std::vector<std::string> lines;
    // The lambda captures nothing and reaches the vector through the user pointer, so the sink
    // must be removed before the vector goes out of scope.
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    // Two lines count as damaged: the one without '=' and the one with control bytes. The line
    // holding only a comment and the line of spaces are passed over silently, hence the 2 below.
    WriteLocal("## Begin\nCfgLocalInt = 4\ngarbage line\n\x01\x02junk # note\n# only a comment\n   \n## End");
    LoadConfig(nullptr);
    SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(CfgLocalInt.GetValue(), 4);
    int refused = 0;
    for (const std::string& l : lines)
        refused += l.rfind("WARNING : configuration line refused", 0) == 0;
    EXPECT_EQ(refused, 2);
}

// A damaged begin line of a block in the local file, and binding lines
// outside any block in the cloud file: every line that names no setting is
// warned once, written back as it was read to the file it came from, and
// neither lost nor doubled by further loads and saves.
TEST_F(ConfigFileTest, LinesNamingNoSettingAreWrittenBackAsRead) {
    const std::string cloud = "## Begin\nCfgInt = 5\n\t\tWalk.TurnDown.0 = Down\n\t\tWalk.TurnUp.0 = Up\n## End";
    // Room for the text, its NUL and the 16 bytes the cipher adds, the same sum as in the save
    // test.
    std::vector<char> block(cloud.size() + 1 + 16);
    cCipherMemStream stream(block.data(), block.size());
    ASSERT_TRUE(SaveCipherEncrypt(stream, cloud.c_str(), cloud.size() + 1));
    ASSERT_TRUE(CloudWrite("Duskmire.cfg", block.data(), int32_t(block.size())));
    // The misspelled name opens no block, so the binding line after it stands alone. The line with
    // the end mark is kept as well, although CfgBlock exists, and that variable must stay empty.
    WriteLocal("## Begin\nCfgLocalInt = 4\nCfgBlok = <begin> # damaged\n  Walk.Jump.0 = Space\nCfgBlock = <end>\n"
               "NoSuchSetting = 3 ### gone\n## End");
    const std::vector<std::string> cloudKept = {"\t\tWalk.TurnDown.0 = Down", "\t\tWalk.TurnUp.0 = Up"};
    const std::vector<std::string> localKept = {"CfgBlok = <begin> # damaged", "  Walk.Jump.0 = Space",
                                                "CfgBlock = <end>", "NoSuchSetting = 3 ### gone"};
    // Static, because a lambda without captures can use it directly; the user pointer stays null
    // here.
    static std::vector<std::string> warned;
    SetDebugSink([](DebugChannel, const char* text, void*) { warned.push_back(text); }, nullptr);
    // The second round reads the files that the first one saved, so a line lost or doubled on the
    // way would show there.
    for (int round = 0; round < 2; ++round) {
        warned.clear();
        Reset();
        LoadConfig(nullptr);
        EXPECT_EQ(CfgInt.GetValue(), 5);
        EXPECT_EQ(CfgLocalInt.GetValue(), 4);
        EXPECT_TRUE(CfgBlock.lines.empty());
        for (const auto& kept : {cloudKept, localKept})
            for (const std::string& line : kept) {
                const std::string warning =
                    "WARNING : configuration line kept as read, no setting or binding: '" + line + "'\n";
                EXPECT_EQ(std::count(warned.begin(), warned.end(), warning), 1) << line;
            }
        ASSERT_TRUE(SaveConfig());
        // Kept lines must not count as a difference, or the files would look changed right after a
        // save.
        EXPECT_TRUE(CompareConfig());
        for (int mask : {GV_PRG_CFG, GV_LOCAL}) {
            const std::string text = Text(mask);
            const auto& mine = mask == GV_PRG_CFG ? cloudKept : localKept;
            const auto& other = mask == GV_PRG_CFG ? localKept : cloudKept;
            for (const std::string& line : mine) {
                // The breaks on both sides make this a match of a whole line, leading tabs and
                // trailing comment included.
                const size_t at = text.find("\n" + line + "\n");
                EXPECT_NE(at, std::string::npos) << line << " in " << text;
                // Starts one character on, not behind the match, because the break that closes the
                // first copy may also open a second one directly below.
                EXPECT_EQ(text.find("\n" + line + "\n", at + 1), std::string::npos) << line << " twice";
            }
            for (const std::string& line : other)
                EXPECT_EQ(text.find(line), std::string::npos) << line;
        }
    }
    SetDebugSink(nullptr, nullptr);
}

TEST_F(ConfigFileTest, ShortOrDamagedCloudFileIsAbsent) {
    // Ten bytes are fewer than the 16 the cipher adds, so no text can be inside. The 300 bytes
    // further down are long enough but do not decipher; both count as no file.
    ASSERT_TRUE(CloudWrite("Duskmire.cfg", "0123456789", 10));
    LoadConfig(nullptr);
    EXPECT_TRUE(FirstTimeConfig.GetValue());

    std::vector<char> junk(300, 'x');
    ASSERT_TRUE(CloudWrite("Duskmire.cfg", junk.data(), int32_t(junk.size())));
    LoadConfig(nullptr);
    EXPECT_TRUE(FirstTimeConfig.GetValue());
    EXPECT_EQ(CfgInt.GetValue(), 7);
}

TEST_F(ConfigFileTest, EmbeddedSettingsSetValuesOnly) {
    // These two register when built and leave the registry at the end of the test. A lookup by
    // name prefers the newest variable, so they are found before an older one of the same name.
    cSGvar version("RenderGameVersion", "1", 0, "shown version");
    cFGvar sharpen("RT_CopySharpen", 1.0f, GV_READONLY, "sharpen");
    SetEmbeddedGvars();
    EXPECT_STREQ(version.GetValue(), "0");
    EXPECT_STREQ(version.GetDefault(), "1");
    // The embedded value gets past GV_READONLY, and the flag is still set afterwards.
    EXPECT_FLOAT_EQ(sharpen.GetValue(), 1.25f);
    EXPECT_TRUE(sharpen.IsReadOnly());
}
