// Line-kept ini files: lookups, typed getters, setters that keep comments in
// their column, saving with a backup, and the symbol table.
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Arch_dat/TablaHash.h"
#include "Engine3d/Render/EngineError.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The text goes in after the last line, so a second call adds to the file instead of replacing it.
void LoadText(CIniFile& ini, const std::string& text) {
    ArchDatLoadText(ini.GetStore(), text.data(), text.size(), ArchDatLineCount(ini.GetStore()));
}

// Entries are numbered from 1, as in the line numbers that messages show.
std::vector<std::string> Lines(CIniFile& ini) {
    std::vector<std::string> out;
    for (int i = 1; i <= ini.GetEntryCount(); ++i)
        out.push_back(ini.GetEntryText(i));
    return out;
}

// The marker text lets a test tell a missing file from an empty one.
std::string ReadFile(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

} // namespace

TEST(IniFile, LookupsAndTypedGetters) {
    CIniFile ini;
    LoadText(ini, "key = 5\r\n[ Lights ]\nKey=7 ; note\nflag = si\ncolour = 255 128 0 255\n"
                  "path = a,b\nempty =\nv = 1 2\n; [Other]\n[LightsX]\nkey = 9\n");
    EXPECT_EQ(ini.GetLineKind(1), ARCHDAT_DATA);
    EXPECT_EQ(ini.GetLineKind(2), ARCHDAT_SECTION);
    EXPECT_EQ(ini.GetLineKind(9), ARCHDAT_COMMENT);
    // A line number past the end is answered as unclassified.
    EXPECT_EQ(ini.GetLineKind(99), ARCHDAT_UNCLASSIFIED);
    // Section names are compared without case and without the blanks inside the brackets, but as a
    // whole: "lights" does not match [LightsX].
    EXPECT_EQ(ini.FindSection("lights", 0), 2);
    // A section inside a comment does not count. 0 can mean "not found" because line numbers start
    // at 1.
    EXPECT_EQ(ini.FindSection("other", 0), 0);
    EXPECT_EQ(ini.GetInt("nothing", "key", -1), -1); // before any section: never found
    EXPECT_EQ(ini.GetInt("lights", "KEY", -1), 7);
    EXPECT_EQ(ini.GetInt("lightsx", "key", -1), 9);
    EXPECT_TRUE(ini.GetBool("LIGHTS", "flag", false));
    // The text lists red, green, blue, alpha, while the result has alpha on top: 255 128 0 255
    // becomes 0xFFFF8000.
    EXPECT_EQ(ini.GetRGBA("lights", "colour", 0), 0xFFFF8000u);
    char buf[16];
    // The value ends at the comma, so "a,b" gives "a".
    EXPECT_STREQ(ini.GetStringCopy("lights", "path", buf, sizeof(buf), nullptr), "a");
    EXPECT_STREQ(ini.GetStringCopy("lights", "empty", buf, sizeof(buf), "default text"), "default text");
    EXPECT_EQ(ini.GetStringCopy("lights", "empty", buf, sizeof(buf), nullptr), nullptr);
    EXPECT_EQ(ini.GetInt("lights", "empty", 3), 3);
    V4D v4;
    // With two of four numbers, the ones read are kept, the rest come from the default, and the
    // result is false. GetV3D below instead returns its whole default.
    EXPECT_FALSE(ini.GetV4D("lights", "v", &v4, V4D(9, 9, 9, 9)));
    EXPECT_EQ(v4.x, 1.0f);
    EXPECT_EQ(v4.y, 2.0f);
    EXPECT_EQ(v4.z, 9.0f);
    EXPECT_EQ(v4.w, 9.0f);
    V3D v3 = ini.GetV3D("lights", "v", V3D(5, 5, 5));
    EXPECT_EQ(v3.x, 5.0f);
    char name[8];
    EXPECT_TRUE(ini.GetSectionName(2, name, sizeof(name)));
    EXPECT_STREQ(name, "Lights");
    EXPECT_FALSE(ini.GetSectionName(3, name, sizeof(name)));
}

TEST(IniFile, SettersKeepTheCommentColumn) {
    CIniFile ini;
    LoadText(ini, "[Sec]\nKey=7 ; note\n; trailing comment\n\n[Next]\n");
    // 0 means that the value was already there and the line was left alone; 1 means that the file
    // changed.
    EXPECT_EQ(ini.SetInt("sec", "KEY", 7), 0);
    EXPECT_EQ(ini.SetInt("sec", "key", 12345), 1);
    // The comment stood at column 6, but "Key=12345" is 9 characters long, so it moves right and
    // follows the value directly.
    EXPECT_STREQ(ini.GetEntryText(2), "Key=12345; note");
    ini.DeleteLine(2);
    // Puts the line back with its comment at column 10, so that the shorter value below has to be
    // padded: "Key=7" plus five blanks.
    ini.InsertLine("Key=12345 ; note", 1);
    EXPECT_EQ(ini.SetInt("sec", "key", 7), 1);
    EXPECT_STREQ(ini.GetEntryText(2), "Key=7     ; note");
    EXPECT_EQ(ini.SetString("sec", "other", "x"), 1);    // after the last data line
    EXPECT_EQ(ini.SetBool("next", "on", true), 1);       // right after the section line
    // The last argument is the number of decimals, so 1.23456 is written as 1.23. A blank line is
    // put before the new section.
    EXPECT_EQ(ini.SetFloat("new", "f", 1.23456f, 2), 1); // a missing section is appended
    EXPECT_EQ(Lines(ini), (std::vector<std::string>{"[Sec]", "Key=7     ; note", "other = x", "; trailing comment", "",
                                                    "[Next]", "on = SI", "", "[new]", "f = 1.23"}));
    std::string huge(600, 'v');
    EXPECT_EQ(ini.SetString(huge.c_str(), huge.c_str(), huge.c_str()), 1); // cut, never overflowing a line
    for (int i = 1; i <= ini.GetEntryCount(); ++i)
        EXPECT_LE(strlen(ini.GetEntryText(i)), 256u);
}

TEST(IniFile, LongLinesAndControlCharacters) {
    CIniFile ini;
    std::string longLine(300, 'x');
    // A line holds at most 256 characters, so 300 become 256 and 44. A tab is kept, but another
    // control character ends the line and the "zz" after it is dropped.
    LoadText(ini, longLine + "\nab\tc\x01zz\r\nlast");
    EXPECT_EQ(Lines(ini), (std::vector<std::string>{std::string(256, 'x'), std::string(44, 'x'), "ab\tc", "last"}));
    ArchDat* values = ArchDatCreate();
    LoadText(ini, "[m]\nk = 1\nk = 2 ; x\nj = 3\nk = 4\n");
    // Gathers the value of every "k" in the section in file order, here 1, 2 and 4, without
    // comments. An unknown section gives -1.
    EXPECT_EQ(ArchDatCollectValues(ini.GetStore(), "m", "k", values), 0);
    EXPECT_EQ(ArchDatLineCount(values), 3);
    EXPECT_STREQ(ArchDatGetLine(values, 2)->text, "2");
    EXPECT_EQ(ArchDatCollectValues(ini.GetStore(), "none", "k", values), -1);
    ArchDatDestroy(values);

    // Each line is section, key and value parted by commas. One that does not split that way is
    // skipped without stopping the merge.
    ArchDat* triples = ArchDatCreate();
    ArchDatInsertLine(triples, "m,j,33", 0);
    ArchDatInsertLine(triples, "broken line", 1);
    ini.MergeTriples(triples);
    ArchDatDestroy(triples);
    EXPECT_EQ(ini.GetInt("m", "j", 0), 33);
}

TEST(IniFile, SaveLoadAndBackup) {
    char dir[] = "/tmp/initestXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/a.ini";
    CIniFile ini;
    LoadText(ini, "; settings\n[Video]\nwidth = 640 ; pixels\n");
    EXPECT_EQ(ini.Save(path.c_str(), nullptr, false, false), 0);
    EXPECT_EQ(ReadFile(path), "<missing>"); // not enabled: nothing written
    EXPECT_EQ(ini.Save(path.c_str(), nullptr, true, true), 0);
    EXPECT_EQ(ReadFile(path), "; settings\n[Video]\nwidth = 640 ; pixels\n");
    ini.SetInt("video", "width", 1280);
    // The first real save found no file to back up; this one moves the old text to the .bak name
    // before the new width is written.
    EXPECT_EQ(ini.Save(path.c_str(), nullptr, true, true), 0);
    EXPECT_EQ(ReadFile(path + ".bak"), "; settings\n[Video]\nwidth = 640 ; pixels\n");

    CIniFile again;
    EXPECT_EQ(again.Load(path.c_str(), nullptr, false), 0);
    EXPECT_EQ(again.GetInt("video", "width", 0), 1280);
    // "width = 1280" fills exactly the 12 columns in front of the old comment, so no blank is left
    // between them.
    EXPECT_STREQ(again.GetEntryText(3), "width = 1280; pixels");
    CIniFile viaOverride;
    // The override's directory is what stands before its last slash. Without a closing slash the
    // temporary folder's own name is taken for a file name, and the search goes one level too
    // high.
    EXPECT_EQ(viaOverride.Load("x/y/a.ini", dir, false), -1); // override's directory, base's name
    std::string overrideDir = std::string(dir) + "/";
    EXPECT_EQ(viaOverride.Load("x/y/a.ini", overrideDir.c_str(), false), 0);
    EXPECT_EQ(viaOverride.GetEntryCount(), 3);
    EXPECT_EQ(again.Load((std::string(dir) + "/missing.ini").c_str(), nullptr, false), -1);
    EXPECT_EQ(again.Save((std::string(dir) + "/no/such/dir/a.ini").c_str(), nullptr, false, true), -1);
    system(("rm -rf " + std::string(dir)).c_str());
}

// A damaged file: a line without '=', a count that is no number, a
// coordinate that is not finite. Each is logged once, with the file's name
// and its line number, however often it is asked for; the getters keep their
// defaults and a vector that does not read is told apart from a missing one.
TEST(IniFile, ALineThatDoesNotReadIsLoggedOnceWithItsFileAndNumber) {
    char dir[] = "/tmp/initestXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/MoreDummies.ini";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("; dummies\n[Door]\nPos = 1 inf 3\nbroken line\nCount = many\nRot = 0 90 0\nScale = 1 1\nOffset = 1 x\n"
          "Colour = 255 0 0\n",
          f);
    fclose(f);
    // Static because the sink is a plain function pointer, so its lambda cannot capture anything.
    // It is cleared in case the test is repeated in one process.
    static std::string logged;
    logged.clear();
    SetDebugSink([](DebugChannel, const char* text, void*) { logged += text; }, nullptr);
    CIniFile ini;
    ASSERT_EQ(ini.Load(path.c_str(), nullptr, false), 0);
    V3D v(7, 7, 7);
    // The second pass asks for the same broken lines again, which must not log them a second time.
    for (int pass = 0; pass < 2; ++pass) {
        // -2 means that the line is there but does not read, -1 that there is no such key.
        EXPECT_EQ(ini.ReadV3D("door", "pos", &v), -2);
        EXPECT_EQ(ini.GetV3D("door", "pos", V3D(5, 5, 5)), V3D(5, 5, 5));
        EXPECT_EQ(ini.GetInt("door", "count", 4), 4);
        EXPECT_EQ(ini.GetFloat("door", "count", 0.5f), 0.5f);
        EXPECT_EQ(ini.ReadV3D("door", "none", &v), -1);
        V4D v4;
        EXPECT_FALSE(ini.GetV4D("door", "scale", &v4, V4D()));
        const float kTwo[2] = {2, 2};
        float v2[2];
        // Only the second component fails to read, so it alone is checked against the default of
        // 2.
        ini.GetV2D("door", "offset", v2, kTwo);
        EXPECT_EQ(v2[1], 2.0f);
        EXPECT_EQ(ini.GetRGBA("door", "colour", 0x12345678u), 0x12345678u);
    }
    EXPECT_EQ(ini.ReadV3D("door", "rot", &v), 0);
    EXPECT_EQ(v, V3D(0, 90, 0));
    SetDebugSink(nullptr, nullptr);
    const std::string name = "WARNING : '" + path + "' line ";
    EXPECT_EQ(logged.find(name + "2"), std::string::npos) << logged;
    for (const std::string& line :
         {name + "3 does not read: 'Pos = 1 inf 3'\n", name + "4 does not read: 'broken line'\n",
          name + "5 does not read: 'Count = many'\n", name + "7 does not read: 'Scale = 1 1'\n",
          name + "8 does not read: 'Offset = 1 x'\n", name + "9 does not read: 'Colour = 255 0 0'\n"}) {
        // One match must exist and a search starting just past it must find no other, which
        // together mean exactly one report.
        const size_t at = logged.find(line);
        EXPECT_NE(at, std::string::npos) << line << logged;
        EXPECT_EQ(logged.find(line, at + 1), std::string::npos) << line << logged;
    }
    system(("rm -rf " + std::string(dir)).c_str());
}

namespace {
std::vector<std::string> g_reports;
// Stores level and text as one string, such as "0:message", so that a single comparison checks
// both.
void Capture(int level, const char* text) {
    g_reports.push_back(std::to_string(level) + ":" + text);
}
} // namespace

TEST(TablaHash, CaseCountsAndDuplicatesFail) {
    EXPECT_EQ(CTablaHash::Hash(""), 0u);
    EXPECT_EQ(CTablaHash::Hash("a"), 97u);
    // Each step multiplies by 16 and adds the next character: 97 * 16 + 98 = 1650.
    EXPECT_EQ(CTablaHash::Hash("ab"), 97u * 16 + 98);
    CTablaHash table(7);
    EXPECT_EQ(table.Insert("ab", 1, true), 0);
    EXPECT_EQ(table.Insert("AB", 2, true), 0);
    EngineErrorHandler old = SetEngineErrorHandler(Capture);
    g_reports.clear();
    // A duplicate fails either way; the last argument only decides whether it is reported, so two
    // attempts leave one report.
    EXPECT_EQ(table.Insert("ab", 3, true), -1);
    EXPECT_EQ(table.Insert("ab", 3, false), -1);
    // Put back before the assertion below, which would leave the test early on failure and keep
    // Capture installed.
    SetEngineErrorHandler(old);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "0:CTablaHash: Símbolo ya definido:\n'ab'");
    intptr_t v = 0;
    EXPECT_EQ(table.Find("ab", &v), 0);
    // The failed inserts did not replace the first value.
    EXPECT_EQ(v, 1);
    EXPECT_EQ(table.Find("AB", &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(table.Find("Ab", &v), -1);
    int object;
    // Here the address itself is the key, not a text.
    EXPECT_EQ(table.InsertPointer(&object, 42), 0);
    EXPECT_EQ(table.FindPointer(&object, &v), 0);
    EXPECT_EQ(v, 42);
    std::string longName(10000, 'q'); // the hash stays within 28 bits
    EXPECT_LT(CTablaHash::Hash(longName.c_str()), 0x10000000u);
    table.Clear();
    EXPECT_EQ(table.Find("ab", &v), -1);
    // After Clear() the name is free again and the table can go on being used.
    EXPECT_EQ(table.Insert("ab", 5, false), 0);
}
