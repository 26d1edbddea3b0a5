// Mounting order and replacement, index lookups, refused packs and the
// pack-mode file kind.
#include "FileSys/FilePak/PackTestUtil.h"

#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/FileZLibPack.h"
#include "FileSys/FileSysHooks.h"

#include <cstring>

// Checks the pack layer from both ends: each test builds small packs or loose files in the scratch
// folder, mounts them, then asks for names and compares the bytes, counts and log lines that come
// back. Packs are mounted into state that outlives a call, so a test that goes on with another set
// calls UnmountPacks in between. An entry's text often names the pack it was put in, which shows
// which pack won a lookup. The later tests cover the loose mode that follows when no pack mounts,
// where used files are written to a list instead.
TEST_F(PackFolder, MountOrderLaterPacksReplaceEarlierOnesAndAGapStopsTheNumbers) {
    MakePack("Data00.dat", {{"a.txt", "data00"}, {"b.txt", "data00"}, {"c.txt", "data00"}, {"d.txt", "data00"}});
    MakePack("Data01.dat", {{"b.txt", "data01"}, {"gap.txt", "data01"}});
    MakePack("Data03.dat", {{"gap.txt", "data03"}}); // after a gap: never mounted
    MakePack("Pack00.dat", {{"c.txt", "pack00"}});
    MakePack("Mod.dat", {{"d.txt", "modfile"}, {"e.txt", "modfile"}});
    MakeFolder("mods");
    MakeFolder("mods/sub");
    MakePack("mods/a.dat", {{"e.txt", "mods-a"}, {"f.txt", "mods-a"}});
    MakePack("mods/b.dat", {{"f.txt", "mods-b"}});
    MakePack("mods/sub/c.dat", {{"f.txt", "mods-sub"}, {"g.txt", "mods-sub"}});
    MakeFolder("mine");
    MakePack("mine/x.dat", {{"g.txt", "modpath"}});

    ASSERT_TRUE(MountGamePacks("Mod", "mine"));
    EXPECT_TRUE(PacksMounted());
    // Data00, Data01, Pack00, Mod, the three packs under mods and mine/x make 8. Data03 would be
    // the ninth.
    EXPECT_EQ(GetPackCount(), 8);
    const struct {
        const char* name;
        const char* from;
    } cases[] = {
        {"a.txt", "data00"},  {"b.txt", "data01"}, {"gap.txt", "data01"}, {"c.txt", "pack00"},
        {"d.txt", "modfile"}, {"e.txt", "mods-a"}, {"f.txt", "mods-sub"}, {"g.txt", "modpath"},
    };
    // Each name is stored in the pack expected to win and, apart from a.txt, in one that must
    // lose. For f.txt, mods/a, mods/b and mods/sub/c all hold it, and the subfolder's pack wins
    // because it is mounted after its parent folder's packs.
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.name), c.from) << c.name;
    EXPECT_TRUE(Logged("Pack: Data00.dat"));
    EXPECT_FALSE(Logged("Pack: Data03.dat"));
}

TEST_F(PackFolder, SinglePackWithoutNumberAndMissingModPack) {
    MakePack("Data.dat", {{"a.txt", "plain"}});
    // The missing mod pack is only logged. The call still succeeds because Data.dat, the name
    // without digits, was mounted.
    ASSERT_TRUE(MountGamePacks("NoSuchMod", ""));
    EXPECT_EQ(GetPackCount(), 1);
    EXPECT_TRUE(Logged("Pack: NoSuchMod.dat not found\n"));
    EXPECT_EQ(Load("a.txt"), "plain");
}

TEST_F(PackFolder, LookupsLowerCaseAndTurnBackslashesButStoredCapitalsAreNeverFound) {
    cPackWriter w;
    w.Add("Textures\\Stone.TGA", "stone", 5);   // stored as textures/stone.tga
    w.Add("Upper/Case.txt", "upper", 5, true);  // stored exactly as given
    w.Add("back\\slash.txt", "slash", 5, true); // stored exactly as given
    ASSERT_TRUE(w.Write("Data00.dat"));
    ASSERT_TRUE(MountNumberedPacks("Data"));

    EXPECT_TRUE(IsInPack("TEXTURES\\stone.tga"));
    EXPECT_TRUE(IsInPack("textures/STONE.tga"));
    // The query is lowered to upper/case.txt before the search, so it can't equal a stored name
    // with capitals. The next one fails likewise, since its backslash is turned while the stored
    // one was kept.
    EXPECT_FALSE(IsInPack("Upper/Case.txt"));
    EXPECT_FALSE(IsInPack("back\\slash.txt"));

    char pack[PACK_READER_NAME];
    uint32_t offset = 0, size = 0;
    ASSERT_TRUE(GetPackEntryInfo("Textures/Stone.tga", pack, &offset, &size));
    EXPECT_STREQ(pack, "Data00.dat");
    // The writer's own record of where it put the data is the reference here, so the test holds no
    // fixed offset that a change of index layout would break.
    EXPECT_EQ(offset, w.GetOffsets()[0]);
    EXPECT_EQ(size, 5u);
    // A missing name must return false with null for every output pointer.
    EXPECT_FALSE(GetPackEntryInfo("nothing.txt", nullptr, nullptr, nullptr));
}

TEST_F(PackFolder, EncipheredIndexMountsAndGarbledOneIsRefused) {
    MakePack("Data00.dat", {{"secret.txt", "hidden text"}}, true);
    std::vector<unsigned char> pack = ReadBytes("Data00.dat");
    // Guards the rest of the test: without this flag the pack would be a plain one, and the load
    // below would prove nothing about the cipher.
    ASSERT_EQ(pack[4], PACK_FLAG_ENCIPHERED);
    ASSERT_TRUE(MountNumberedPacks("Data"));
    EXPECT_EQ(Load("secret.txt"), "hidden text");
    // The pack must be unmounted before its file is rewritten, so that the later mount reads the
    // altered bytes from disk.
    UnmountPacks();

    // A sealed index whose length word says less than the cipher needs.
    pack[8] = 8;
    // Bytes 8 to 11 hold the length with the lowest byte first, so together with the line above
    // the word now reads 8.
    pack[9] = pack[10] = pack[11] = 0;
    WriteBytes("Data00.dat", pack);
    EXPECT_FALSE(LoadPackFile("Data00", ""));
    EXPECT_TRUE(Logged("refused: enciphered index length out of range"));
}

TEST_F(PackFolder, IndexOfExactly50000EntriesMountsAndOneMoreIsRefusedWithoutEndingTheRun) {
    cPackWriter big, tooBig;
    char name[32];
    for (int i = 0; i < PACK_MAX_ENTRIES; ++i) {
        // Names run from f00000 to f49999. The fixed width keeps each one distinct and makes
        // f49999 the last entry at the limit.
        std::snprintf(name, sizeof(name), "f%05d", i);
        big.Add(name, "", 0);
        tooBig.Add(name, "", 0);
    }
    tooBig.Add("one-more", "", 0);
    ASSERT_TRUE(big.Write("Data00.dat"));
    ASSERT_TRUE(tooBig.Write("Data01.dat"));
    MakePack("Data02.dat", {{"after.txt", "after"}});

    // A refused pack is not a gap: Data01 exists, so the numbering goes on to Data02. Two of the
    // three packs are therefore mounted, and the call reports success.
    EXPECT_TRUE(MountNumberedPacks("Data"));
    EXPECT_EQ(GetPackCount(), 2);
    EXPECT_TRUE(Logged("Pack: Data01.dat refused: 50001 index entries (at most 50000)\n"));
    EXPECT_TRUE(IsInPack("f49999"));
    EXPECT_FALSE(IsInPack("one-more"));
    EXPECT_EQ(Load("after.txt"), "after");
}

TEST_F(PackFolder, ThirtyThirdPackIsRefused) {
    // One pack more than the table holds: with 32 slots this writes Data00 to Data32.
    for (int i = 0; i < PACK_TABLE_SLOTS + 1; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Data%02d.dat", i);
        // The entry's text is its own pack's file name, so loading n.txt tells which pack was
        // mounted last.
        MakePack(name, {{"n.txt", name}});
    }
    EXPECT_TRUE(MountNumberedPacks("Data"));
    EXPECT_EQ(GetPackCount(), PACK_TABLE_SLOTS);
    EXPECT_TRUE(Logged("Pack: Data32.dat refused: 32 packs are mounted already\n"));
    EXPECT_EQ(Load("n.txt"), "Data31.dat");
}

// Damaged packs: each is refused with a log line, and the good pack beside it
// still mounts. Offsets below are into a one-entry pack named "a.txt":
// 8 count, 12 name length, 16 name, 21 size, 25 offset.
TEST_F(PackFolder, DamagedPacksAreRefusedWithALogLine) {
    // Built once and copied for each case, so one case's damage never carries over to the next.
    const std::vector<uint8_t> good = PackBytes({{"a.txt", "abc"}});
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t cut; // keep only this many bytes (0: all)
        const char* log;
    } cases[] = {
        {"count beyond data", 8, 40000, 0, "refused: index count larger than the index"},
        {"name length huge", 12, 0x7FFFFFFF, 0, "refused: entry name length out of range"},
        {"name length zero", 12, 0, 0, "refused: entry name length out of range"},
        {"offset past the end", 25, 0x00FFFFFF, 0, "refused: entry offset outside the pack"},
        {"offset in the header", 25, 2, 0, "refused: entry offset outside the pack"},
        {"size beyond its data", 21, 0x7FFFFF00, 0, "refused: entry size larger than its data can hold"},
        {"index cut short", 0, 0, 20, "refused: index count larger than the index"},
        {"header cut short", 0, 0, 6, "refused: header cut short"},
    };
    // A case either cuts the file or overwrites four bytes, never both. A nonzero cut makes its
    // offset and value unused. The value is written lowest byte first: 40000 is 0x9C40 and becomes
    // 40 9C 00 00. Cutting to 20 bytes leaves the count, the name length and four of the five name
    // bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same message, so an older line left in the log could let a
        // later case pass wrongly.
        m_log.clear();
        std::vector<uint8_t> bytes = good;
        if (c.cut)
            bytes.resize(c.cut);
        else
            for (int i = 0; i < 4; ++i)
                bytes[c.at + i] = uint8_t(c.value >> (8 * i));
        WriteBytes("Bad.dat", std::vector<unsigned char>(bytes.begin(), bytes.end()));
        EXPECT_FALSE(LoadPackFile("Bad", ""));
        EXPECT_TRUE(Logged(c.log));
        EXPECT_EQ(GetPackCount(), 0);
        // A refused pack must leave nothing behind in the index, even where its name could be read
        // before the damage was met.
        EXPECT_FALSE(IsInPack("a.txt"));
    }
}

TEST_F(PackFolder, DamagedEntryDataFailsToLoad) {
    cPackWriter w;
    std::string text(5000, 'x');
    w.Add("broken.txt", text.data(), text.size());
    w.Add("fine.txt", "fine", 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes));
    // Changes 14 bytes, 6 to 19 of the first entry's data. XOR with a nonzero value alters each of
    // them for certain. The index is untouched, so the pack still mounts and the damage shows only
    // when the entry is loaded.
    for (size_t i = w.GetOffsets()[0] + 6; i < w.GetOffsets()[0] + 20; ++i)
        bytes[i] ^= 0x5A;
    WriteBytes("Data00.dat", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(MountNumberedPacks("Data"));
    EXPECT_EQ(Load("broken.txt"), "<none>");
    EXPECT_TRUE(Logged("LoadFileToMemory: broken.txt"));
    // Damage to one entry must not spoil its neighbour in the same pack.
    EXPECT_EQ(Load("fine.txt"), "fine");
}

TEST_F(PackFolder, EntriesReadFrontToBackAndShareTheirPackReader) {
    std::string first(300, 'a'), second(300, 'b');
    MakePack("Data00.dat", {{"one.bin", first}, {"two.bin", second}});
    ASSERT_TRUE(MountNumberedPacks("Data"));

    cFilePack one;
    ASSERT_EQ(one.Open("one.bin", FILE_MODE_READ), 1);
    char buffer[400];
    EXPECT_EQ(one.Read(buffer, 100), 100);
    EXPECT_EQ(one.Tell(), 100);
    EXPECT_EQ(one.Seek(0), -1);
    // Even a seek to the current position, which is 100 here, is refused.
    EXPECT_EQ(one.Seek(100), -1);
    EXPECT_EQ(one.GetSize(), 300);
    EXPECT_EQ(one.Read(buffer, 400), 200); // cut at the entry's end
    EXPECT_EQ(one.Read(buffer, 1), 0);

    cFilePack a, b;
    ASSERT_EQ(a.Open("one.bin", FILE_MODE_READ), 1);
    // Opening a second entry moves the pack's shared reader to it. The handle a stays open, but
    // its reads now give 0 bytes and a log line instead of bytes from two.bin.
    ASSERT_EQ(b.Open("two.bin", FILE_MODE_READ), 1);
    EXPECT_EQ(a.Read(buffer, 10), 0); // its reader now serves two.bin
    EXPECT_TRUE(Logged("another entry of the pack was opened"));
    ASSERT_EQ(b.Read(buffer, 300), 300);
    EXPECT_EQ(std::string(buffer, 300), second);

    EXPECT_EQ(one.Open("missing.bin", FILE_MODE_READ), 0);
    // Entries can't be written, so a write mode fails even for a name that is in the pack.
    EXPECT_EQ(one.Open("one.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 0);
    EXPECT_EQ(one.Exist("missing.bin"), 0);
    EXPECT_TRUE(Logged("WARNING at cFilePack::Exist : File not in pack: missing.bin\n"));
}

// The loading screen's tick, run by every read, may read an entry of the same
// pack itself (a picture of the screen): the entry being read goes on intact.
TEST_F(PackFolder, AnEntryReadOnAfterTheLoadingTickReadsAnotherOne) {
    std::string first, second(300, 'b');
    // The letters repeat every 26 bytes, and 1000 leaves 12 over, so a read buffer that was lost
    // or doubled would shift the text and fail the comparison.
    for (int i = 0; i < 9000; ++i)
        first += char('a' + i % 26);
    MakePack("Data00.dat", {{"one.bin", first}, {"two.bin", second}});
    ASSERT_TRUE(MountNumberedPacks("Data"));
    // The hooks are shared by the whole process, so the old set is kept and put back once the
    // reading is done.
    const FileSysHooks saved = GetFileSysHooks();
    // Static, so the lambda below can use it without a capture. It is zeroed separately because it
    // keeps its value if the test runs again in one process.
    static int ticks;
    ticks = 0;
    GetFileSysHooks().loadingScreenMode = [] { return 0; };
    GetFileSysHooks().loadingProgressTick = [](const char* path) {
        // Calls with a path are not counted. The first one without a path finds 0 and goes on with
        // the counter at 1, so a tick raised by the read inside returns at once instead of nesting
        // further.
        if (path || ticks++ % 2)
            return;
        cFilePack other;
        char b[300];
        if (other.Open("two.bin", FILE_MODE_READ) == 1) {
            EXPECT_EQ(other.Read(b, 300), 300);
        }
    };
    cFilePack one;
    ASSERT_EQ(one.Open("one.bin", FILE_MODE_READ), 1);
    std::string read;
    char buffer[1000];
    for (int n; (n = one.Read(buffer, sizeof buffer)) > 0;)
        read.append(buffer, size_t(n));
    GetFileSysHooks() = saved;
    // Shows that the tick really ran during the reading. Without it the comparison below could
    // pass with nothing having interrupted the entry.
    EXPECT_GT(ticks, 4);
    EXPECT_EQ(read, first);
    EXPECT_FALSE(Logged("another entry of the pack was opened"));
}

TEST_F(PackFolder, PrefixAndCurrentFileSettings) {
    MakePack("Data00.dat", {{"base/a.txt", "prefixed"}});
    ASSERT_TRUE(MountNumberedPacks("Data"));
    SetPathInPackFile("base/");
    cFilePack f;
    ASSERT_EQ(f.Open("a.txt", FILE_MODE_READ), 1);
    // The prefix is used for the search, which finds base/a.txt, but the current name is kept as
    // the caller gave it.
    EXPECT_STREQ(GetCurrentPackFileOpen(), "a.txt");
}

TEST_F(PackFolder, UnknownFilesAreReplacedByTheFallbackOnlyWhenAsked) {
    MakePack("Data00.dat", {{"there.xml", "x"}, {"unknown.xml", "u"}});
    ASSERT_TRUE(MountNumberedPacks("Data"));
    // With the setting off, a missing name comes back unchanged, although the fallback is in the
    // pack.
    EXPECT_STREQ(CheckPackFile("gone.xml", "unknown.xml"), "gone.xml");
    SetUseUnknownFiles(true);
    EXPECT_STREQ(CheckPackFile("there.xml", "unknown.xml"), "there.xml");
    EXPECT_STREQ(CheckPackFile("gone.xml", "unknown.xml"), "unknown.xml");
    EXPECT_TRUE(Logged("MISSING : gone.xml\n"));
}

TEST_F(PackFolder, LooseModeRecordsUsedFilesAndResolvesNamesWithoutRegardToCase) {
    MakeFolder("Data");
    MakeFolder("Data/Textures");
    WriteText("Data/Textures/Stone.txt", "stone");
    WriteText("Data/level.lc", "compiled");
    // False here means that no pack was mounted, not that files can't be read: the loads below go
    // to the disk.
    EXPECT_FALSE(MountGamePacks("", ""));
    EXPECT_FALSE(PacksMounted());
    EXPECT_TRUE(Logged("Pack not found: "));
    EXPECT_TRUE(Logged("Data/filelist.2Bpack'\n"));

    EXPECT_EQ(Load("DATA\\textures\\STONE.TXT"), "stone");
    // This load succeeds, yet the compiled file must not appear in the list checked below.
    EXPECT_EQ(Load("data/LEVEL.LC"), "compiled");
    EXPECT_EQ(Load("data/missing.txt"), "<none>");

    // Names that climb out of the data folder are refused in either mode.
    WriteText("../outside.txt", "outside");
    EXPECT_EQ(Load("../outside.txt"), "<none>");
    // Starts inside the data folder but climbs two levels after going down one, so it ends
    // outside.
    EXPECT_EQ(Load("Data/../../outside.txt"), "<none>");
    EXPECT_EQ(Load("/etc/hostname"), "<none>");
    std::remove("../outside.txt");

    UnmountPacks();
    // One line of 24 bytes: the name as it was asked for, with its case and backslashes, plus a
    // newline. The missing, refused and compiled names add nothing.
    EXPECT_EQ(ReadBytes("Data/filelist.2Bpack").size(), std::string("DATA\\textures\\STONE.TXT\n").size());
    std::vector<unsigned char> list = ReadBytes("Data/filelist.2Bpack");
    EXPECT_EQ(std::string(list.begin(), list.end()), "DATA\\textures\\STONE.TXT\n");

    // The second miss of the same pack name in this run appends.
    m_log.clear();
    EXPECT_FALSE(LoadPackFile("Data", ""));
    EXPECT_TRUE(Logged("Pack not found: appending 'Data/filelist.2Bpack'\n"));
    SetPathInPackFile("Data/");
    // The list gets the prefix and the name joined, as its second line shows.
    EXPECT_EQ(Load("textures/stone.txt"), "stone");
    UnmountPacks();
    list = ReadBytes("Data/filelist.2Bpack");
    EXPECT_EQ(std::string(list.begin(), list.end()), "DATA\\textures\\STONE.TXT\nData/textures/stone.txt\n");
}

TEST_F(PackFolder, LooseModeWithAListFolderAndNoFolderForTheList) {
    MakeFolder("lists");
    // The second argument says where the list goes. When it is empty, the folder named like the
    // pack is used, as the NoFolder case below shows.
    EXPECT_FALSE(LoadPackFile("Elsewhere", "lists/"));
    EXPECT_TRUE(Logged("Pack not found: creating  'lists/filelist.2Bpack'\n"));
    EXPECT_TRUE(RecordUsedFile("x.txt"));
    UnmountPacks();
    // No folder for the list: still loose mode, nothing recorded.
    EXPECT_FALSE(LoadPackFile("NoFolder", ""));
    EXPECT_FALSE(PacksMounted());
    EXPECT_FALSE(RecordUsedFile("x.txt"));
    EXPECT_TRUE(Logged("WARNING : Pack: the used-file list 'NoFolder/filelist.2Bpack' can not be opened"));
}

TEST_F(PackFolder, FolderNamedLikeAPackIsSkipped) {
    MakePack("Data00.dat", {{"a.txt", "a"}});
    MakeFolder("mods");
    MakeFolder("mods/folder.dat");
    // The folder's name matches the search for packs in mods, so it is found and must be passed
    // over without failing the mount.
    ASSERT_TRUE(MountGamePacks("", ""));
    EXPECT_EQ(GetPackCount(), 1);
    EXPECT_TRUE(Logged("is a folder, not a pack"));
}
