#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/AbstractFile/FolderOps.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSysTestUtil.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using FolderOpsTest = ScratchFolder;

struct Found {
    std::vector<std::string> items;
};

void Collect(const char* full, const char* name, void* user, int isDir) {
    static_cast<Found*>(user)->items.push_back(std::string(full) + "|" + name + "|" + (isDir ? "D" : "F"));
}

TEST_F(FolderOpsTest, FindFilesWalksFoldersAndSubfolders) {
    ASSERT_TRUE(MakeDirectories("mods/sub/deeper/"));
    ASSERT_TRUE(MakeDirectories("mods/folder.dat/"));
    WriteBytes("mods/a.dat", {1});
    WriteBytes("mods/B.DAT", {1});
    WriteBytes("mods/c.txt", {1});
    WriteBytes("mods/.hidden.dat", {1});
    WriteBytes("mods/sub/d.dat", {1});
    WriteBytes("mods/sub/deeper/e.dat", {1});
    ASSERT_EQ(symlink("..", "mods/sub/loop"), 0); // never followed

    Found flat;
    EXPECT_EQ(FindFiles("mods/*.dat", &Collect, &flat, false), 3);
    std::sort(flat.items.begin(), flat.items.end());
    EXPECT_EQ(flat.items,
              (std::vector<std::string>{"mods/B.DAT|B.DAT|F", "mods/a.dat|a.dat|F", "mods/folder.dat|folder.dat|D"}));

    Found deep;
    FindFiles("mods/*.dat", &Collect, &deep, true);
    std::vector<std::string> sorted = deep.items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"mods/B.DAT|B.DAT|F", "mods/a.dat|a.dat|F", "mods/folder.dat|folder.dat|D",
                                        "mods/sub/d.dat|d.dat|F", "mods/sub/deeper/e.dat|e.dat|F"}));
    // A folder's own entries come before its subfolders'.
    EXPECT_EQ(deep.items.back(), "mods/sub/deeper/e.dat|e.dat|F");
    Found none;
    EXPECT_EQ(FindFiles("nowhere/*.dat", &Collect, &none, true), 0);
}

struct TokenCase {
    const char* path;
    const char* templ;
    const char* result;
};

TEST_F(FolderOpsTest, ExpandPathTokensTable) {
    const TokenCase cases[] = {
        {"C:\\data\\pack.v1.dat", "<U><D><N>.idx", "C:\\data\\pack.v1.idx"},
        {"data/pack.dat", "<u>|<d>|<n>|<e>", "|data/|pack|.dat"},
        {"Data01.dat", "<N>", "Data01"},
        {"noext", "<N><E>!", "noext!"},
        {"a/b.c", "x<Dz", "xa/"},
        {"a/b.c", "cut<D", "cut"},
        {"a/b.c", "<Q>", ""},
    };
    for (const TokenCase& c : cases) {
        char out[FILE_PATH_SIZE];
        EXPECT_STREQ(ExpandPathTokens(out, c.path, c.templ), c.result) << c.templ;
    }
    char tiny[6];
    EXPECT_STREQ(ExpandPathTokens(tiny, "folder/name.ext", "<D><N>", sizeof(tiny)), "folde");
}

TEST_F(FolderOpsTest, MakeDirectoriesAndCurrentFolder) {
    EXPECT_TRUE(MakeDirectories("one\\two/three/file.txt"));
    struct stat st;
    EXPECT_EQ(stat("one/two/three", &st), 0);
    EXPECT_NE(stat("one/two/three/file.txt", &st), 0); // the last part is not made
    EXPECT_TRUE(MakeDirectories("one/two/"));          // existing folders are fine
    std::string tooLong(300, 'x');
    EXPECT_FALSE(MakeDirectories((tooLong + "/").c_str()));

    EXPECT_FALSE(SetCurrentFolderFromPath("file.txt", nullptr));
    EXPECT_TRUE(SetCurrentFolderFromPath("one/two/x.txt", "three"));
    EXPECT_TRUE(FileExists("../../two"));
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
}

TEST_F(FolderOpsTest, ReadOnlyTrimAndPatternLists) {
    WriteBytes("ro.txt", {1});
    EXPECT_TRUE(SetFileReadOnly("ro.txt", true));
    struct stat st;
    ASSERT_EQ(stat("ro.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(SetFileReadOnly("ro.txt", false));
    ASSERT_EQ(stat("ro.txt", &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
    EXPECT_FALSE(SetFileReadOnly("missing.txt", true));

    char line[] = " \t key = value \t\r\n";
    EXPECT_EQ(TrimLine(line), 13); // counted before the trailing blanks go
    EXPECT_STREQ(line, "key = value");
    char blank[] = "  \r\n";
    EXPECT_EQ(TrimLine(blank), 0);
    EXPECT_STREQ(blank, "");

    EXPECT_TRUE(MatchAnyPattern("*.txt; *.DAT ;readme", "Pack01.dat", ";"));
    EXPECT_TRUE(MatchAnyPattern("*.txt; *.DAT ;readme", "README", ";"));
    EXPECT_FALSE(MatchAnyPattern("*.txt; *.DAT ;readme", "x.lua", ";"));
    EXPECT_TRUE(MatchAnyPattern("a,b|c", "c", ",|"));
    EXPECT_STREQ(TranslateDataPath("Levels/x.m3d"), "Levels/x.m3d");
}

TEST_F(FolderOpsTest, DataNamesResolveWithoutCaseAndStayInsideTheRoot) {
    const struct {
        const char* name;
        bool inside;
    } names[] = {
        {"Levels/x.m3d", true},    {"Levels\\Sub\\x.m3d", true},
        {"a..b/c", true},          {"../x", false},
        {"Levels/../../x", false}, {"a\\..\\b", false},
        {"/etc/passwd", false},    {"\\abs", false},
        {"C:\\data\\x", false},    {"..", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(CheckDataName(n.name), n.inside) << n.name;
    EXPECT_TRUE(Logged("ERROR : Data name outside the data folder refused: '../x'"));

    ASSERT_TRUE(MakeDirectories("Data/Levels/"));
    WriteBytes("Data/Levels/Map3D.m3d", {'o', 'k'});
    char out[FILE_PATH_SIZE];
    ASSERT_TRUE(ResolveDataName("data\\LEVELS\\map3d.M3D", out, sizeof(out)));
    EXPECT_STREQ(out, "Data/Levels/Map3D.m3d");
    EXPECT_FALSE(ResolveDataName("..\\data\\x", out, sizeof(out)));

    // Files open and exist under any case.
    cFileSys f;
    ASSERT_EQ(f.Open("DATA\\levels\\MAP3D.m3d", FILE_MODE_READ), 1);
    char two[2];
    EXPECT_EQ(f.Read(two, 2), 2);
    EXPECT_STREQ(f.GetName(), "DATA\\levels\\MAP3D.m3d");
    f.Close();
    EXPECT_TRUE(FileExists("data/levels/map3d.m3d"));

    // A new file goes into the existing folder, and a folder made after its
    // parent was listed is still found.
    ASSERT_EQ(f.Open("data/levels/New.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 1);
    f.Close();
    EXPECT_TRUE(FileExists("Data/Levels/New.bin"));
    ASSERT_EQ(mkdir("Data/Levels/Later", 0755), 0);
    WriteBytes("Data/Levels/Later/z.txt", {1});
    EXPECT_TRUE(FileExists("data/levels/later/Z.TXT"));
    FlushDiskPathCache();
    EXPECT_TRUE(FileExists("DATA/LEVELS/LATER/z.txt"));
    EXPECT_FALSE(FileExists("data/levels/missing.txt"));
}

// A listing is reused for a missing name only while its folder provably
// stayed the same: a later change, a change within the file clock's
// coarseness of the listing, or another folder under the same name with
// the same time must all be seen.
TEST_F(FolderOpsTest, ListingsSeeEveryChangeOfTheirFolder) {
    struct Case {
        const char* folder;
        bool settled;  // the folder's time set well before the first lookup
        bool sameTime; // the change keeps the folder's time (a coarse clock)
        bool replaced; // another folder takes the name
    };
    const Case cases[] = {
        {"Settled", true, false, false},
        {"Racy", false, true, false},
        {"Replaced", true, true, true},
    };
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const Case& c : cases) {
        const std::string folder = std::string("Data/") + c.folder;
        ASSERT_TRUE(MakeDirectories((folder + "/").c_str()));
        WriteBytes(folder + "/A.txt", {1});
        if (c.settled) {
            ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
        }
        struct stat before;
        ASSERT_EQ(stat(folder.c_str(), &before), 0);
        const std::string lower = "data/" + std::string(c.folder) + "/late.txt";
        EXPECT_FALSE(FileExists(lower.c_str())) << c.folder;
        if (c.replaced) {
            ASSERT_EQ(rename(folder.c_str(), (folder + "Old").c_str()), 0);
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        }
        WriteBytes(folder + "/Late.TXT", {2});
        if (c.sameTime) {
            const timespec same[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), same, 0), 0);
        }
        EXPECT_TRUE(FileExists(lower.c_str())) << c.folder;
    }
}

// A folder listed before is found again by its device and inode, not by
// the name it was asked under: a change whose time was put back, a folder
// taking the inode of a removed one, another folder taking its name, or the
// same written name from another working folder each get their own
// listing, though every modification time here is the same.
TEST_F(FolderOpsTest, FolderListingsFollowTheFolderNotItsName) {
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    auto make = [&](const std::string& folder, const char* file) {
        ASSERT_TRUE(MakeDirectories((folder + "/").c_str()));
        WriteBytes(folder + "/" + file, {1});
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    };
    auto list = [](const char* folder) {
        std::vector<std::string> names;
        EXPECT_TRUE(ListDiskFolder(folder, &names)) << folder;
        return names;
    };
    using Names = std::vector<std::string>;
    make("Data/Map", "A.txt");
    make("Data/Data/Map", "E.txt");
    // Several, so that the file system likely hands a removed one's inode
    // to a new one.
    const int kGone = 8;
    for (int i = 0; i < kGone; ++i)
        make("Data/Gone" + std::to_string(i), "G.txt");
    // past the file clock's coarseness, so the listings below are kept
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(list("Data/Map"), (Names{"A.txt"}));
    EXPECT_EQ(list("Data/Map"), (Names{"A.txt"}));
    EXPECT_EQ(list("Data/Data/Map"), (Names{"E.txt"}));
    // a change whose modification time is put back, as archive tools do
    WriteBytes("Data/Data/Map/F.txt", {1});
    ASSERT_EQ(utimensat(AT_FDCWD, "Data/Data/Map", old, 0), 0);
    EXPECT_EQ(list("Data/Data/Map"), (Names{"E.txt", "F.txt"}));
    for (int i = 0; i < kGone; ++i)
        EXPECT_EQ(list(("Data/Gone" + std::to_string(i)).c_str()), (Names{"G.txt"}));
    for (int i = 0; i < kGone; ++i) {
        const std::string gone = "Data/Gone" + std::to_string(i), added = "Data/New" + std::to_string(i);
        ASSERT_EQ(remove((gone + "/G.txt").c_str()), 0);
        ASSERT_EQ(rmdir(gone.c_str()), 0);
        make(added, "N.txt");
        EXPECT_EQ(list(added.c_str()), (Names{"N.txt"})) << added;
    }
    ASSERT_EQ(rename("Data/Map", "Data/MapOld"), 0);
    make("Data/Map", "C.txt");
    EXPECT_EQ(list("Data/Map"), (Names{"C.txt"}));
    EXPECT_EQ(list("Data/MapOld"), (Names{"A.txt"}));
    WriteBytes("Data/Map/D.txt", {1});
    EXPECT_EQ(list("Data/Map"), (Names{"C.txt", "D.txt"}));
    ASSERT_EQ(chdir("Data"), 0);
    EXPECT_EQ(list("Data/Map"), (Names{"E.txt", "F.txt"}));
    EXPECT_EQ(list("Map"), (Names{"C.txt", "D.txt"}));
}

// One look at a folder answers for many names as each name's own test
// would: any case, and files made or removed after an earlier look.
TEST_F(FolderOpsTest, FolderLookAnswersLikeEachNamesOwnTest) {
    MountGamePacks("", ""); // no packs here: loose files
    ASSERT_TRUE(MakeDirectories("Data/Lv/Map/"));
    WriteBytes("Data/Lv/Map/map3d_1.PXM", {1});
    WriteBytes("Data/Lv/Map/Map3D_3.pxm", {3});
    const char* names[] = {"Map3D_1.pxm", "Map3D_2.pxm", "Map3D_3.pxm", "Map3D_13.pxm"};
    auto check = [&](const char* folder, const char* step) {
        bool found[4];
        cFilePack::ExistInFolder(folder, names, 4, found);
        for (int i = 0; i < 4; ++i) {
            const std::string one = std::string(folder) + "/" + names[i];
            EXPECT_EQ(found[i], cFilePack().Exist(one.c_str()) != 0) << step << " " << one;
        }
        return std::vector<bool>(found, found + 4);
    };
    EXPECT_EQ(check("data/LV/map", "first"), (std::vector<bool>{true, false, true, false}));
    WriteBytes("Data/Lv/Map/MAP3D_13.pxm", {13});
    ASSERT_EQ(remove("Data/Lv/Map/Map3D_3.pxm"), 0);
    EXPECT_EQ(check("data/LV/map", "changed"), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(check("Data/Lv/Nowhere", "missing folder"), (std::vector<bool>{false, false, false, false}));
    std::vector<std::string> listing;
    EXPECT_FALSE(ListDiskFolder("data/lv/nowhere", &listing));
    ASSERT_TRUE(ListDiskFolder("DATA/lv/MAP", &listing));
    EXPECT_EQ(listing, (std::vector<std::string>{"MAP3D_13.pxm", "map3d_1.PXM"}));
    UnmountPacks();
}

} // namespace
