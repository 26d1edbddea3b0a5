// User folders: XDG lookup with its fallbacks, and atomic replacement that
// leaves the old file whole when a write fails.
#include "platform/userfs/UserFolders.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the user folder functions on real directories under a temporary home, changing environment
// variables and placing obstacles to reach the fallbacks and failures. Most tests get a folder
// from GetGameUserFolder, write into it, then read contents back and count entries, so that a
// forgotten temporary file shows as one too many. The environment is consulted on each call, so
// TempUserHome has to exist before the first lookup. Both atomic writers pass through the same
// checks by way of a table of function pointers.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Names starting with a dot are skipped, which drops "." and ".." but hidden files too. A folder
// that cannot be opened counts as 0.
int CountEntries(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    int n = 0;
    while (struct dirent* e = d ? ::readdir(d) : nullptr) {
        if (e->d_name[0] != '.')
            ++n;
    }
    if (d)
        ::closedir(d);
    return n;
}

} // namespace

TEST(UserFolders, XdgValuesWinAndRelativeOnesFallBackToHome) {
    TempUserHome home;
    EXPECT_EQ(GetUserConfigDir(), home.Root() + "/config");
    EXPECT_EQ(GetUserDataDir(), home.Root() + "/data");
    EXPECT_EQ(GetUserStateDir(), home.Root() + "/state");

    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_STATE_HOME", "", 1);
    // A relative value and an empty one are treated like an unset variable, so all three lookups
    // fall back to their default below HOME.
    EXPECT_EQ(GetUserDataDir(), home.Root() + "/.local/share");
    EXPECT_EQ(GetUserConfigDir(), home.Root() + "/.config");
    EXPECT_EQ(GetUserStateDir(), home.Root() + "/.local/state");

    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetUserDataDir(), "");
    // An empty base stays empty even when creation is asked for, so no folder is made relative to
    // the current directory or the root.
    EXPECT_EQ(GetGameUserFolder(GetUserDataDir(), true), "");
}

TEST(UserFolders, GameFolderIsCreatedWithTheDesignNames) {
    TempUserHome home;
    std::string folder = GetGameUserFolder(GetUserDataDir(), true);
    EXPECT_EQ(folder, home.DataFolder());
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps only the permission bits: the folder is open to its owner and to nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Saves and caches are replaced the same way; only the disk flush differs.
using AtomicWriter = bool (*)(const std::string&, const void*, size_t);
const AtomicWriter kAtomicWriters[] = {WriteFileAtomic, WriteCacheFileAtomic};

TEST(UserFolders, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
    for (AtomicWriter write : kAtomicWriters) {
        TempUserHome home;
        std::string folder = GetGameUserFolder(GetUserDataDir(), true);
        std::string path = folder + "/file.bin";
        ASSERT_TRUE(write(path, "first", 5));
        ASSERT_TRUE(write(path, "second!", 7));
        EXPECT_EQ(ReadAll(path), "second!");
        // A null pointer with size 0 is a valid write and leaves an empty file. ReadAll also
        // returns an empty string for a missing file, so the entry count is what proves that the
        // file exists.
        ASSERT_TRUE(write(path, nullptr, 0));
        EXPECT_EQ(ReadAll(path), "");
        EXPECT_EQ(CountEntries(folder), 1);
    }
}

TEST(UserFolders, FailedWriteKeepsTheOldFile) {
    for (AtomicWriter write : kAtomicWriters) {
        TempUserHome home;
        std::string folder = GetGameUserFolder(GetUserDataDir(), true);
        std::string path = folder + "/keep.bin";
        ASSERT_TRUE(write(path, "old", 3));
        // A folder in the way of the target: the rename fails after the temp file was written.
        std::string blocked = folder + "/dir";
        ASSERT_TRUE(MakeFolders(blocked + "/inner"));
        EXPECT_FALSE(write(blocked, "new", 3));
        // Here the parent folder is missing, so the write fails before there is any temporary file
        // to rename.
        EXPECT_FALSE(write(folder + "/missing/x.bin", "new", 3));
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_EQ(CountEntries(folder), 2); // keep.bin and dir, no temporaries
    }
}

TEST(UserFolders, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"Duskmire.profile", true},
                 {"Duskmire.cfg", true},
                 {"", false},
                 {".", false},
                 {"..", false},
                 {"a/b", false},
                 {"..\\x", false},
                 {"tab\tname", false},
                 {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << (c.name ? c.name : "(null)");
    // The length limit is 255 characters, the usual maximum for a Linux file name: 255 passes and
    // 256 does not.
    EXPECT_FALSE(IsPlainFileName(std::string(256, 'a').c_str()));
    EXPECT_TRUE(IsPlainFileName(std::string(255, 'a').c_str()));
}

// A write cut short leaves "<file>.tmp.<pid>.<n>"; the next start removes
// those of writers that no longer run, and nothing else.
TEST(UserFolders, LeftoverTemporaryFilesOfDeadWritersAreRemoved) {
    TempUserHome home;
    // The child ends at once and is reaped by waitpid. Without that it would remain a zombie whose
    // process id still counts as existing.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(long(child));
    // The parent of the test process serves as a writer that is still running.
    const std::string alive = std::to_string(long(::getppid()));
    const std::string config = GetGameUserFolder(GetUserConfigDir(), true);
    const std::string cloud = GetGameUserFolder(GetUserDataDir(), true) + "/SteamCloud";
    ASSERT_TRUE(MakeFolders(cloud));
    // Only the first two names have an ended writer and digits alone in both number fields. The
    // others fail on a live writer, a missing suffix, "1a" as the counter, or a minus sign before
    // the process id.
    struct Case {
        std::string path;
        bool removed;
    } cases[] = {{config + "/Duskmire.localcfg.tmp." + dead + ".0", true},
                 {cloud + "/Duskmire.profile.tmp." + dead + ".17", true},
                 {config + "/Duskmire.localcfg.tmp." + alive + ".3", false},
                 {config + "/Duskmire.localcfg", false},
                 {config + "/notes.tmp.txt", false},
                 {config + "/x.tmp." + dead + ".1a", false},
                 {config + "/x.tmp.-" + dead + ".1", false}};
    for (const Case& c : cases)
        std::ofstream(c.path) << "partial";
    // Outside the game's own folders nothing is touched.
    const std::string outside = home.Root() + "/config/other.tmp." + dead + ".0";
    std::ofstream(outside) << "x";
    EXPECT_EQ(RemoveStaleUserTempFiles(), 2);
    // A failing access call means that the file is gone, which must match the removed column.
    for (const Case& c : cases)
        EXPECT_EQ(::access(c.path.c_str(), F_OK) != 0, c.removed) << c.path;
    EXPECT_EQ(::access(outside.c_str(), F_OK), 0);
}
