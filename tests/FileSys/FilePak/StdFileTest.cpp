// The stdio-like layer: line reads, short reads, pack-aware tests, time
// stamps, backups, full paths and "ZDAT" handles.
#include "FileSys/FilePak/PackTestUtil.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace {

// Sets a file's access and modification times to a whole second, which lets the time stamp test
// compare exact values. The tests around it run the stdio-like calls in both modes: after a mount
// that finds no pack they work on disk files, and after a successful one they answer from the pack
// index. Each test picks its mode by calling MountGamePacks before it opens anything through that
// layer.
void SetModifiedTime(const char* path, time_t when) {
    struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(path, times), 0);
}

} // namespace

TEST_F(PackFolder, GetsReadsLinesAndStopsAtTheEnd) {
    WriteText("two.txt", "ab\ncd");
    WriteText("six.txt", "abcdef");
    EXPECT_FALSE(MountGamePacks("", "")); // loose mode
    cStdFile* f = StdFileOpen("two.txt", "rb");
    ASSERT_NE(f, nullptr);
    char line[16];
    EXPECT_STREQ(StdFileGets(line, sizeof(line), f), "ab\n");
    // The last line has no newline and is still returned. Only the call after it gives null.
    EXPECT_STREQ(StdFileGets(line, sizeof(line), f), "cd");
    EXPECT_EQ(StdFileGets(line, sizeof(line), f), nullptr);
    EXPECT_EQ(StdFileGetc(f), -1);
    EXPECT_EQ(StdFileClose(f), 0);

    f = StdFileOpen("six.txt", "rb");
    ASSERT_NE(f, nullptr);
    // A size of 3 leaves room for two characters and the terminator, and the next character read
    // is therefore c.
    EXPECT_STREQ(StdFileGets(line, 3, f), "ab");
    EXPECT_EQ(StdFileGetc(f), 'c');
    // Reads report what moved: 3 bytes left, so one whole 2-byte item.
    char rest[8];
    EXPECT_EQ(StdFileRead(rest, 2, 4, f), 1u);
    EXPECT_EQ(StdFileClose(f), 0);
}

TEST_F(PackFolder, PackModeAnswersFromTheIndexOnly) {
    MakePack("Data00.dat", {{"in.txt", "packed"}});
    WriteText("disk.txt", "on disk");
    ASSERT_TRUE(MountGamePacks("", ""));
    EXPECT_EQ(StdFileOpen("disk.txt", "rb"), nullptr);
    EXPECT_FALSE(DataFileExists("disk.txt"));
    // Must directly follow the failed test, since any later call could change errno.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(DataFileExists("IN.TXT"));
    // This one looks at the disk even in pack mode, so it finds the file that the calls above
    // deny.
    EXPECT_EQ(FileAccessLocal("disk.txt", 0), 0);
    EXPECT_EQ(FileModifiedTime("disk.txt"), 0u);
    // In pack mode no time is known, and that counts as no difference, whatever time is passed in.
    EXPECT_FALSE(FileTimeDiffers(12345, "disk.txt"));
    // The third argument is the answer to give when the times can't be compared.
    EXPECT_EQ(CompareFileTimes("disk.txt", "disk.txt", 7), 7);

    cStdFile* f = StdFileOpen("in.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(StdFileSize(f), 6);
    EXPECT_EQ(StdFileSeek(f, 0, SEEK_SET), -1);
    // Zeroed, so the 6 bytes read are followed by a terminator for the string comparison.
    char buffer[16] = {};
    EXPECT_EQ(StdFileRead(buffer, 1, 16, f), 6u);
    EXPECT_STREQ(buffer, "packed");
    EXPECT_EQ(StdFileClose(f), 0);

    // Writing has no stream behind it in pack mode.
    f = StdFileOpen("new.txt", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(StdFileWrite("x", 1, 1, f), 0u);
    StdFileClose(f);
    // The open gave a handle, but no file may appear on disk.
    EXPECT_NE(FileAccessLocal("new.txt", 0), 0);
}

TEST_F(PackFolder, TimeStampsDifferByMoreThanTwoSeconds) {
    WriteText("src.txt", "x");
    WriteText("old.txt", "x");
    EXPECT_FALSE(MountGamePacks("", ""));
    // Set after the files are written, because writing would move the time to the present.
    SetModifiedTime("src.txt", 1000000);
    SetModifiedTime("old.txt", 999000);
    EXPECT_EQ(FileModifiedTime("src.txt"), 1000000u);
    EXPECT_FALSE(FileTimeDiffers(1000002, "src.txt"));
    EXPECT_FALSE(FileTimeDiffers(999998, "src.txt"));
    EXPECT_TRUE(FileTimeDiffers(1000003, "src.txt"));
    EXPECT_TRUE(FileTimeDiffers(999997, "src.txt"));
    // A missing file counts as time 0 here: 0 against 0 is no difference, while 5 against 0 is
    // beyond the two seconds.
    EXPECT_TRUE(FileTimeDiffers(0, "missing.txt") == false);
    EXPECT_TRUE(FileTimeDiffers(5, "missing.txt"));
    EXPECT_EQ(CompareFileTimes("old.txt", "src.txt", 9), -1);
    EXPECT_EQ(CompareFileTimes("src.txt", "old.txt", 9), 1);
    EXPECT_EQ(CompareFileTimes("src.txt", "src.txt", 9), 0);
    EXPECT_EQ(CompareFileTimes("src.txt", "missing.txt", 9), 9);
}

TEST_F(PackFolder, BackupsReplaceTheExtensionOrAppendIt) {
    WriteText("scene.ini", "new");
    WriteText("scene.bak", "older backup");
    // With true the extension is replaced, giving scene.bak, and an older backup of that name is
    // overwritten. The source is gone afterwards, as the last check on it shows.
    EXPECT_EQ(MakeBackupFile("scene.ini", true), 0);
    std::vector<unsigned char> bak = ReadBytes("scene.bak");
    EXPECT_EQ(std::string(bak.begin(), bak.end()), "new");
    EXPECT_NE(FileAccessLocal("scene.ini", 0), 0);

    WriteText("level.dat", "level");
    EXPECT_EQ(MakeBackupFile("level.dat", false), 0);
    bak = ReadBytes("level.dat.bak");
    EXPECT_EQ(std::string(bak.begin(), bak.end()), "level");
    // Nothing to back up counts as success.
    EXPECT_EQ(MakeBackupFile("missing.txt", false), 0);
}

TEST_F(PackFolder, FullPathsResolveDotElementsBehindTheDataRoot) {
    // Given without a closing slash; the results show one is put between root and name. Three dots
    // climb two levels, so a and b both drop out. Climbing may pass the data root but stops at the
    // top, giving /x. Absolute names come back untouched, dots included.
    SetDataRoot("/game/G");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"D/../S/F.txt", "/game/G/S/F.txt"},
        {"./S/F.txt", "/game/G/S/F.txt"},
        {"S/./F.txt", "/game/G/S/F.txt"},
        {"a\\b\\...\\F.txt", "/game/G/F.txt"},
        {"../", "/game/"},
        {"../../../../x", "/x"},
        {"name.with.dots/f", "/game/G/name.with.dots/f"},
        {"/abs/./x/../y", "/abs/./x/../y"},
        {"C:\\abs\\..\\y", "C:\\abs\\..\\y"},
    };
    char out[FILE_PATH_SIZE];
    for (const Case& c : cases)
        EXPECT_STREQ(MakeFullPath(out, c.in, -1), c.out) << c.in;
    // The limit counts the terminator: the 8 characters of /game/G/ plus abc make 11, and the zero
    // byte fills the twelfth.
    EXPECT_STREQ(MakeFullPath(out, "abcdef", 12), "/game/G/abc");

    InitDataRootFromExecutable();
    EXPECT_EQ(GetDataRoot()[std::strlen(GetDataRoot()) - 1], '/');
    SetDataRoot("");

    char arg[64];
    EXPECT_STREQ(ParseQuotedArgument(arg, "  \"quoted text\" rest"), "quoted text");
    // Without quotes the text comes back as it is, leading blanks included. Blanks alone give
    // null.
    EXPECT_STREQ(ParseQuotedArgument(arg, "  plain"), "  plain");
    EXPECT_EQ(ParseQuotedArgument(arg, " \t "), nullptr);
    EXPECT_TRUE(WildcardMatchNoCase("*.DAT", "mods/x.dat"));
}

TEST_F(PackFolder, WholeFileLoadsAndZdatHandles) {
    EXPECT_FALSE(MountGamePacks("", ""));
    // A marker that is never read through. Together with the 77 it shows that a failed load leaves
    // both outputs as they were.
    void* buffer = reinterpret_cast<void*>(0x1);
    uint32_t size = 77;
    EXPECT_EQ(LoadFileToMemory("missing.bin", &buffer, &size, 1), nullptr);
    EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(size, 77u);

    cStdFile* w = StdFileOpen("stream.z", "wz");
    ASSERT_NE(w, nullptr);
    std::string text = "compressed line one\nline two\n";
    EXPECT_EQ(StdFileWrite(text.data(), 1, text.size(), w), text.size());
    EXPECT_EQ(StdFileClose(w), 0);
    // Read back as plain bytes after the close, so the mark at the front of the file is seen
    // itself.
    EXPECT_EQ(std::memcmp(ReadBytes("stream.z").data(), "ZDAT", 4), 0);

    cStdFile* r = StdFileOpen("stream.z", "rz");
    ASSERT_NE(r, nullptr);
    char line[64];
    EXPECT_STREQ(StdFileGets(line, sizeof(line), r), "compressed line one\n");
    EXPECT_STREQ(StdFileGets(line, sizeof(line), r), "line two\n");
    EXPECT_EQ(StdFileGets(line, sizeof(line), r), nullptr);
    StdFileClose(r);

    WriteText("text.txt", "hello");
    // With no place given for the buffer, the return value is the only way to reach it.
    void* loaded = LoadFileToMemory("text.txt", nullptr, &size, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(loaded, "hello", 5), 0);
    SafeDelete(&loaded);
    EXPECT_EQ(loaded, nullptr);
    // The first call set the pointer to null, so a second one must be harmless.
    SafeDelete(&loaded);
}
