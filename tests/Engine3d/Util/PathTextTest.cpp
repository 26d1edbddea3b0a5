/*
 * Checks the splitting and joining of paths, the directory check, wildcard matching and the
 * expansion of file name templates. Most cases are rows of plain structs that the parameterised
 * fixtures fetch with GetParam, so a new case needs only a new row. Slash and backslash both count
 * as separators, and splitting keeps whichever the input used. The directory check is the one part
 * that needs a real folder, which its test creates under /tmp and removes at the end.
 */
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parts keep their punctuation: the drive its colon, the directory its last separator and the
// extension its dot.
struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
};

// The last dot of the final component starts the extension, so a.b.c gives a.b and .c, while a dot
// in a folder name does not count. A final "." or ".." belongs to the directory, and trailing
// blanks are dropped.
const SplitCase kSplitCases[] = {
    {"C:\\data\\levels\\x.m3d", "C:", "\\data\\levels\\", "x", ".m3d"},
    {"levels/a.b.c", "", "levels/", "a.b", ".c"},
    {"name", "", "", "name", ""},
    {"x.m3d", "", "", "x", ".m3d"},
    {"..\\", "", "..\\", "", ""},
    {"a\\..", "", "a\\..", "", ""},
    {".", "", ".", "", ""},
    {"dir/name.", "", "dir/", "name", "."},
    {"dir\\sub/name  ", "", "dir\\sub/", "name", ""},
    {"C:name.txt", "C:", "", "name", ".txt"},
    {"C:.", "C:", ".", "", ""},
    {"dir.v2/file", "", "dir.v2/", "file", ""},
};

class SplitPathTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTable, SplitsIntoParts) {
    const SplitCase& c = GetParam();
    // SplitPath is given no lengths, so the buffers must have these sizes.
    char drive[PATH_DRIVE_SIZE], dir[PATH_PART_SIZE], name[PATH_PART_SIZE], ext[PATH_PART_SIZE];
    SplitPath(c.path, drive, dir, name, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
}

INSTANTIATE_TEST_SUITE_P(PathText, SplitPathTable, ::testing::ValuesIn(kSplitCases));

TEST(PathText, SplitSkipsNullOutputsAndCutsLongParts) {
    char name[PATH_PART_SIZE];
    SplitPath("C:\\a\\b.c", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "b");

    std::string longName(400, 'n');
    char dir[PATH_PART_SIZE];
    SplitPath(("d/" + longName + ".e").c_str(), nullptr, dir, name, nullptr);
    EXPECT_STREQ(dir, "d/");
    // A part that is too long is cut to 255 characters plus the terminator, and the extension does
    // not leak into it.
    EXPECT_EQ(std::string(name), std::string(255, 'n'));
}

TEST(PathText, MakeCombineAndParts) {
    char out[PATH_TEXT_SIZE];
    EXPECT_STREQ(MakePath(out, "C:", "\\data", "x", ".m3d"), "C:\\data\\x.m3d");
    // Only the first letter of the drive is used and the colon is supplied. A directory that
    // already ends in a separator gets no second one.
    EXPECT_STREQ(MakePath(out, "Cx", "data/", "x", ".m3d"), "C:data/x.m3d");
    EXPECT_STREQ(MakePath(out, nullptr, nullptr, "x", ".m3d"), "x.m3d");
    EXPECT_STREQ(MakePath(out, "", "dir", nullptr, nullptr), "dir\\");
    std::string huge(300, 'a');
    // 300 + 1 + 300 characters are cut to 259.
    EXPECT_EQ(std::strlen(MakePath(out, nullptr, huge.c_str(), huge.c_str(), nullptr)), 259u);

    // Parts missing from the first path come from the second. Here x lacks drive, directory and
    // extension; other/y.cfg below lacks just the drive.
    EXPECT_STREQ(CombinePath(out, "x", "C:\\data\\def.ini"), "C:\\data\\x.ini");
    EXPECT_STREQ(CombinePath(out, "other/y.cfg", "C:\\data\\def.ini"), "C:other/y.cfg");
    EXPECT_STREQ(CombinePath(out, "", "a/b.c"), "a/b.c");
    EXPECT_STREQ(CombinePath(out, "a/b.c", nullptr), "a/b.c");

    EXPECT_STREQ(PathParts(out, "C:\\data\\x.m3d", PATH_PART_NAME | PATH_PART_EXT), "x.m3d");
    EXPECT_STREQ(PathParts(out, "C:\\data\\x.m3d", PATH_PART_DRIVE | PATH_PART_DIR), "C:\\data\\");

    // The name starts after the last separator of either kind, or after the drive's colon when
    // there is none.
    EXPECT_STREQ(FileNamePart("C:\\data/levels\\x.m3d"), "x.m3d");
    EXPECT_STREQ(FileNamePart("C:x"), "x");
    EXPECT_STREQ(FileNamePart("plain"), "plain");
}

TEST(PathText, CheckDirectoryPathAcceptsDrivesAndFolders) {
    // The working directory is compared at the end because the check must not leave the process in
    // another folder.
    char cwdBefore[4096];
    ASSERT_TRUE(getcwd(cwdBefore, sizeof(cwdBefore)));
    char tmpl[] = "/tmp/pathtextXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string dir = tmpl;

    char a[PATH_TEXT_SIZE];
    std::snprintf(a, sizeof(a), "%s", dir.c_str());
    ASSERT_NE(CheckDirectoryPath(a), nullptr);
    EXPECT_EQ(std::string(a), dir + "\\");

    // A trailing slash is replaced by the backslash, not followed by one.
    std::snprintf(a, sizeof(a), "%s/", dir.c_str());
    ASSERT_NE(CheckDirectoryPath(a), nullptr);
    EXPECT_EQ(std::string(a), dir + "\\");

    std::snprintf(a, sizeof(a), "X:");
    ASSERT_NE(CheckDirectoryPath(a), nullptr);
    EXPECT_STREQ(a, "X:\\");

    std::snprintf(a, sizeof(a), "%s/missing", dir.c_str());
    EXPECT_EQ(CheckDirectoryPath(a), nullptr);

    char cwdAfter[4096];
    ASSERT_TRUE(getcwd(cwdAfter, sizeof(cwdAfter)));
    EXPECT_STREQ(cwdBefore, cwdAfter);
    rmdir(dir.c_str());
}

struct WildCase {
    const char* pattern;
    const char* text;
    bool fold;
    bool match;
};

// A star may match nothing and also runs across separators, while a question mark needs exactly
// one character. An exclamation mark negates a set, and an unclosed set matches nothing. Inside a
// set a question mark still stands for any character, and [a-] accepts even the byte 0xFF.
const WildCase kWildCases[] = {
    {"dlc[0-9]/*", "DLC3/models/a.m3d", true, true},
    {"dlc[0-9]/*", "DLC3/models/a.m3d", false, false},
    {"dlc[0-9]/*", "dlc3/models/a.m3d", false, true},
    {"[!0-9]", "5", false, false},
    {"[!0-9]", "x", false, true},
    {"abc?", "abc", false, true},
    {"a?c", "abc", false, true},
    {"*.dat", "Data01.dat", false, true},
    {"*.DAT", "Data01.dat", true, true},
    {"*.dat", "Data01.dax", false, false},
    {"a*b*c", "aXXbYYc", false, true},
    {"a*b*c", "aXXbYY", false, false},
    {"*", "", false, true},
    {"[a-]", "\xff", false, true},
    {"[?]", "q", false, true},
    {"[abc", "a", false, false},
    {"[a]", "", false, false},
    {"[A-Z]x", "qx", true, true},
    {"exact", "exact", false, true},
    {"exact", "exactly", false, false},
};

class WildcardTable : public ::testing::TestWithParam<WildCase> {};

TEST_P(WildcardTable, Matches) {
    const WildCase& c = GetParam();
    EXPECT_EQ(WildcardMatch(c.pattern, c.text, c.fold), c.match) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(PathText, WildcardTable, ::testing::ValuesIn(kWildCases));

struct TemplateCase {
    const char* path;
    const char* templ;
    const char* result;
};

// The codes work in either case and stand for drive, directory, name and extension. A doubled
// ampersand gives one, an unknown code or a final ampersand is copied as it is, and printf marks
// such as %d pass through untouched.
const TemplateCase kTemplateCases[] = {
    {"C:\\data\\levels\\x.m3d", "&U&D&N.INI", "C:\\data\\levels\\x.INI"},
    {"C:\\data\\levels\\x.m3d", "&u&d&n.mst", "C:\\data\\levels\\x.mst"},
    {"C:\\data\\levels\\x.m3d", "&U&D&N.mst", "C:\\data\\levels\\x.mst"},
    {"C:\\data\\levels\\x.m3d", "&U&D_dds/&N%s.%s", "C:\\data\\levels\\_dds/x%s.%s"},
    {"C:\\data\\levels\\x.m3d", "&U&D&N.LOD%d&E", "C:\\data\\levels\\x.LOD%d.m3d"},
    {"x.m3d", "&U&D&N.INI", "x.INI"},
    {"a/b.c", "A&&B", "A&B"},
    {"a/b.c", "&e&E", ".c.c"},
    {"a/b.c", "end&", "end&"},
    {"a/b.c", "&Q", "&Q"},
};

class TemplateTable : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateTable, Expands) {
    const TemplateCase& c = GetParam();
    char out[PATH_TEXT_SIZE];
    EXPECT_STREQ(ExpandFileNameTemplate(out, c.path, c.templ), c.result);
}

INSTANTIATE_TEST_SUITE_P(FileNameTemplate, TemplateTable, ::testing::ValuesIn(kTemplateCases));

TEST(FileNameTemplate, OutputIsCutToItsSize) {
    char out[8];
    ExpandFileNameTemplate(out, "dir/longname.ext", "&D&N&E", sizeof(out));
    // Eight bytes hold seven characters of dir/longname.ext and the terminator.
    EXPECT_STREQ(out, "dir/lon");
}

} // namespace
