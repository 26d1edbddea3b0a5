// The light-map compiler's shared work files: the TXF bytes, the extension
// test, damaged files, and the work set's claims, stores and gathers in each
// compile mode, with placeholders of other processes young and old.
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "EditorInterface/lightmap/TxfWorkSet.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Util/ImageFloat.h"
#include "platform/input/PlatformInput.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace txf_work_files_test {

namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty vector with no error, so a caller that
// indexes the bytes checks the size first, as the two-by-one test does.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once. An existing file is truncated, which lets the damaged-file loops
    // reuse one name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct TxfTest : ::testing::Test {
    fs::path dir;
    LogCapture log;
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/txftestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The settings, mode, cancel flag, message box and keyboard are process-wide and outlive a
        // test, so they are put back before the next one starts.
        GetLightmapSettings() = cLightmapSettings();
        TxfCompileMode() = 0;
        LightmapCompileCancelled() = false;
        MessageBoxResetState();
        PlatformClearKeyboard();
        // Store writes this name into the user block of a work file, where the claim test reads it
        // back.
        setenv("COMPUTERNAME", "alpha", 1);
    }
    void TearDown() override {
        fs::remove_all(dir);
        unsetenv("COMPUTERNAME");
        PlatformClearKeyboard();
        TxfCompileMode() = 0;
        LightmapCompileCancelled() = false;
    }
    std::string P(const char* name) const { return (dir / name).string(); }
    // A work set of level "<dir>/level.m3d" with short waits.
    void Init(cTxfWorkSet* set, const char* name, int number) const {
        set->Init(P("level.m3d").c_str(), name, number, true);
        set->storeWaitMs = 1;
        set->gatherWaitMs = 1;
        // Bounds the time a gather spends on a young placeholder; the placeholder test expects
        // exactly this number in waits.
        set->gatherWaitRounds = 2;
    }
};

TEST_F(TxfTest, TwoByOneFileHasTheDesignedBytes) {
    CImageFloat im;
    ASSERT_TRUE(im.CreateFilled(2, 1, 0.5f, 0.25f, 1.0f, 0.0f));
    const char user[32] = "alpha";
    ASSERT_EQ(WriteTxfFile(P("a.txf").c_str(), im, false, user, 32), 0);
    const std::vector<uint8_t> b = Bytes(P("a.txf"));
    // 32 bytes of header, the 32-byte user block and two pixels of four 4-byte floats (2 × 16 =
    // 32) make 96.
    ASSERT_EQ(b.size(), 32u + 32u + 32u);
    // Width and height are little-endian at offsets 8 and 12, here 2 and 1. The damaged-file test
    // patches these offsets by hand, so a change of layout must be carried over there.
    const uint8_t head[16] = {0x54, 0x58, 0x46, 0x1A, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data(), head, 16), 0);
    EXPECT_EQ(b[16], 32);
    // an existing file is left alone without overwrite
    errno = 0;
    EXPECT_EQ(WriteTxfFile(P("a.txf").c_str(), im, false, nullptr, 0), -1);
    EXPECT_EQ(errno, EEXIST);
    CImageFloat back;
    char got[32] = {};
    ASSERT_EQ(ReadTxfFile(P("a.txf").c_str(), &back, got, 32), 0);
    EXPECT_EQ(back.GetWidth(), 2);
    EXPECT_EQ(back.GetHeight(), 1);
    EXPECT_FLOAT_EQ(back.GetPixel(1, 0)[1], 0.25f);
    EXPECT_STREQ(got, "alpha");
    // a user block larger than the buffer fills the buffer only
    char small[4] = {'x', 'x', 'x', 'x'};
    char guard[4] = {'g', 'g', 'g', 'g'};
    // With room for two bytes only 'a' and 'l' arrive. No terminator is added, so a cut name is
    // not a C string.
    ASSERT_EQ(ReadTxfFile(P("a.txf").c_str(), &back, small, 2), 0);
    EXPECT_EQ(small[0], 'a');
    EXPECT_EQ(small[2], 'x');
    EXPECT_EQ(guard[0], 'g');
}

TEST_F(TxfTest, ExtensionsAndDamagedFiles) {
    CImageFloat im;
    ASSERT_TRUE(im.CreateFilled(3, 2, 1, 1, 1, 1));
    ASSERT_EQ(im.SaveTXF(P("b.TXF").c_str(), true, nullptr, 0), 0);
    EXPECT_EQ(im.LoadTXF(P("b.TXF").c_str(), false, nullptr, 0), 0);
    EXPECT_EQ(im.GetWidth(), 3);
    EXPECT_EQ(im.LoadTXF(P("b.tga").c_str(), false, nullptr, 0), -1);
    EXPECT_EQ(im.GetWidth(), 0) << "the image is freed first";
    EXPECT_TRUE(HasTxfExtension(".txf"));
    EXPECT_TRUE(HasTxfExtension(".TXF"));
    // The dot is required, while the letter case does not matter.
    EXPECT_FALSE(HasTxfExtension("txf"));
    EXPECT_FALSE(HasTxfExtension("a.tga"));

    const std::vector<uint8_t> good = Bytes(P("b.TXF"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Zero means that only the -1 is checked; errno is compared just where the table names a
        // code.
        int err;
    };
    std::vector<uint8_t> magic = good, version = good, huge = good, zero = good;
    magic[0] = 0;
    version[4] = 2;
    // Changes the second byte of the width: 3 + 0x7F × 256 = 32515. Two such rows would need
    // 1,040,480 bytes of pixels, far more than the file has.
    huge[9] = 0x7F; // width far beyond the file
    zero[12] = 0;
    std::vector<Case> cases = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 20), 0},
        {"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 8), 0},
        {"wrong magic", magic, kTxfBadHeaderErrno},
        {"wrong version", version, kTxfBadHeaderErrno},
        {"size beyond the file", huge, 0},
        {"zero height", zero, kTxfBadHeaderErrno},
    };
    for (const Case& c : cases) {
        Put(P("c.txf"), c.bytes);
        // Cleared so that a code left by the previous case cannot satisfy the comparison below.
        errno = 0;
        CImageFloat r;
        EXPECT_EQ(ReadTxfFile(P("c.txf").c_str(), &r, nullptr, 0), -1) << c.what;
        if (c.err) {
            EXPECT_EQ(errno, c.err) << c.what;
        }
    }
    EXPECT_EQ(ReadTxfFile(P("missing.txf").c_str(), &im, nullptr, 0), -1);
}

TEST_F(TxfTest, ClaimStoreGatherAndTheComputerName) {
    // Has to come before Init, which settles whether the set is enabled.
    GetLightmapSettings().useWorkFiles = true;
    cTxfWorkSet set;
    Init(&set, "dir", 0);
    ASSERT_TRUE(set.enabled);
    EXPECT_EQ(fs::path(set.baseName).filename().string(), "level.dir.0");
    EXPECT_EQ(fs::path(set.baseName).parent_path(), dir / "_TXF");
    // Objects count from 0 but file names from 1, padded to five digits, so object 0 becomes
    // 00001.
    set.MakePath(0);
    EXPECT_EQ(fs::path(set.path).filename().string(), "level.dir.0.00001.TXF");
    EXPECT_TRUE(set.Claim(0, false));
    EXPECT_EQ(fs::file_size(set.path), 0u) << "an empty placeholder";
    // The claim is the zero-byte file itself, so a second claim of the object fails even from the
    // set that made it.
    EXPECT_FALSE(set.Claim(0, true)) << "taken";
    EXPECT_EQ(set.taken, 1);
    CImageFloat im, im2;
    im.CreateFilled(2, 2, 0.5f, 0.5f, 0.5f, 1);
    // Store takes no object number: it writes to set.path, so MakePath must pick the object first.
    // The result then replaces the placeholder.
    set.MakePath(0);
    EXPECT_EQ(set.Store(im), 0);
    EXPECT_EQ(set.stored, 1);
    char user[32] = {};
    ASSERT_EQ(ReadTxfFile(set.path, &im2, user, 32), 0);
    EXPECT_STREQ(user, "alpha");
    sTxfObject o;
    o.images[1] = &im2;
    o.width = o.height = 2;
    // Gather raises pending when a result is still to come; clearing it first makes the value
    // afterwards belong to this gather alone.
    set.pending = false;
    set.Gather(&o, 1, 1);
    EXPECT_FALSE(set.pending);
    EXPECT_FLOAT_EQ(im2.GetPixel(1, 1)[0], 0.5f);
    // not wanted, not enabled: the caller computes everything
    cTxfWorkSet off;
    off.Init(P("level.m3d").c_str(), "dir", 1, false);
    EXPECT_FALSE(off.enabled);
    EXPECT_TRUE(off.Claim(0, true));
    EXPECT_EQ(off.Store(im), 0);
}

TEST_F(TxfTest, GatherByModeWithMissingWrongSizedAndForeignFiles) {
    GetLightmapSettings().useWorkFiles = true;
    cTxfWorkSet set;
    Init(&set, "loc", 0);
    CImageFloat right, wrong;
    right.CreateFilled(2, 2, 0.25f, 0.25f, 0.25f, 0);
    wrong.CreateFilled(3, 1, 0.25f, 0.25f, 0.25f, 0);
    // object 0 right, object 1 the wrong size, object 2 missing, object 3 right
    for (int i : {0, 1, 3}) {
        set.MakePath(i);
        ASSERT_EQ(set.Store(i == 1 ? wrong : right), 0);
    }
    auto gather = [&](int mode, CImageFloat images[4]) {
        TxfCompileMode() = mode;
        sTxfObject objects[4];
        for (int i = 0; i < 4; ++i) {
            // Freed so that pixels loaded or filled under the previous mode cannot pass for the
            // result of this one.
            images[i].Free();
            objects[i].images[1] = &images[i];
            objects[i].width = objects[i].height = 2;
        }
        set.pending = false;
        set.Gather(objects, 4, 1);
    };
    // Magenta at the expected 2 × 2 size marks a result that could not be used. The stored images
    // are grey at 0.25, so it cannot come from a file.
    auto magenta = [](const CImageFloat& im) {
        return im.GetWidth() == 2 && im.GetPixel(0, 0)[0] == 1 && im.GetPixel(0, 0)[1] == 0 && im.GetPixel(0, 0)[2] == 1;
    };
    CImageFloat images[4];
    // Mode 0 takes the objects in order: 0 loads, 1 has a 3 × 1 file where 2 × 2 is expected and
    // is filled, 2 is missing and ends the sweep, so 3 stays empty although its file exists.
    gather(0, images);
    EXPECT_TRUE(set.pending) << "a missing file asks for another sweep";
    EXPECT_TRUE(magenta(images[1])) << "the wrong-sized result";
    EXPECT_TRUE(images[3].IsEmpty()) << "the gather stopped at the missing file";
    for (int mode : {1, 3}) {
        // Here a missing result is filled like a wrong-sized one, so the gather reaches object 3
        // and asks for no further sweep.
        gather(mode, images);
        EXPECT_FALSE(set.pending);
        EXPECT_TRUE(magenta(images[2])) << mode;
        EXPECT_FLOAT_EQ(images[3].GetPixel(0, 0)[0], 0.25f) << "the gather went on";
        set.MakePath(1);
        EXPECT_TRUE(fs::exists(set.path)) << "kept in mode " << mode;
    }
    // Mode 2 comes last because it removes object 1's file, which the earlier modes need in place
    // to show that they keep it.
    gather(2, images);
    set.MakePath(1);
    EXPECT_FALSE(fs::exists(set.path)) << "deleted in mode 2";
}

TEST_F(TxfTest, PlaceholdersYoungAreWaitedForAndOldAreDeleted) {
    GetLightmapSettings().useWorkFiles = true;
    cTxfWorkSet set;
    Init(&set, "rad", 0);
    CImageFloat im;
    sTxfObject o;
    o.images[1] = &im;
    o.width = o.height = 1;
    set.MakePath(0);
    // Opening a stream creates no folders, so this relies on _TXF being there once Init has run.
    std::ofstream(set.path).close(); // another process's placeholder, just made
    set.pending = false;
    set.Gather(&o, 1, 1);
    // Both rounds pass and the file is still empty. It is left in place, as its owner may still be
    // computing, and pending asks for another sweep.
    EXPECT_EQ(set.waits, 2);
    EXPECT_EQ(set.stale, 0);
    EXPECT_TRUE(set.pending);
    EXPECT_TRUE(fs::exists(set.path));
    // well past half an hour old: abandoned (the age is taken from whole-second
    // clocks, which may read a second apart)
    fs::last_write_time(set.path, fs::file_time_type::clock::now() - std::chrono::seconds(1810));
    set.pending = false;
    set.Gather(&o, 1, 1);
    // 1810 seconds is ten past the half hour's 1800. Deleting the placeholder yields no result, so
    // pending still rises; what is gained is that the object can be claimed again.
    EXPECT_EQ(set.stale, 1);
    EXPECT_TRUE(set.pending);
    EXPECT_FALSE(fs::exists(set.path));
    EXPECT_TRUE(set.Claim(0, false)) << "free again for the next sweep";
}

// A result is renamed into place whole, so a work file that exists, is not
// an empty placeholder and does not read is damaged: the gather does not
// wait for it in any mode, says so and counts a failure.
TEST_F(TxfTest, DamagedWorkFilesFailAtOnceInEveryMode) {
    GetLightmapSettings().useWorkFiles = true;
    cTxfWorkSet set;
    Init(&set, "cut", 0);
    set.gatherWaitRounds = 1000000; // a wait would never end the test
    CImageFloat good;
    good.CreateFilled(4, 4, 0.5f, 0.5f, 0.5f, 0);
    set.MakePath(0);
    ASSERT_EQ(set.Store(good), 0);
    std::vector<uint8_t> bytes = Bytes(set.path);
    // The pixels of a 4 × 4 image alone take 16 × 16 = 256 bytes, so 100 cannot hold them, yet the
    // file is not empty and so is no placeholder.
    bytes.resize(100);
    for (int mode : {0, 1, 3, 2}) {
        SCOPED_TRACE(mode);
        TxfCompileMode() = mode;
        set.MakePath(0);
        // Written anew in each pass, since mode 2 deletes the file.
        Put(set.path, bytes);
        CImageFloat im;
        sTxfObject o;
        o.images[1] = &im;
        o.width = o.height = 4;
        log.lines.clear();
        LightmapFailureCount() = 0;
        set.pending = false;
        set.waits = 0;
        set.Gather(&o, 1, 1);
        EXPECT_EQ(set.waits, 0);
        EXPECT_FALSE(set.pending);
        EXPECT_EQ(LightmapFailureCount(), 1);
        EXPECT_EQ(log.Count("ERROR : Lightmap: work file '" + std::string(set.path) + "' is damaged (100 bytes)"), 1);
        EXPECT_EQ(im.GetWidth(), 4) << "filled in its place";
        EXPECT_EQ(fs::exists(set.path), mode != 2);
    }
    // SetUp does not reset this counter, so it is cleared here for the tests that follow.
    LightmapFailureCount() = 0;
}

// The temporary file is made under a fresh name: a link another user placed
// at the name a process id would give is not written through.
TEST_F(TxfTest, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
    const std::string target = P("r.TXF"), outside = P("outside.txt");
    Put(outside, {'k', 'e', 'e', 'p'});
    const std::string guessed = target + "." + std::to_string(getpid()) + ".part";
    fs::create_symlink(outside, guessed);
    CImageFloat im;
    ASSERT_TRUE(im.CreateFilled(2, 2, 1, 1, 1, 1));
    ASSERT_EQ(WriteTxfFile(target.c_str(), im, true, nullptr, 0), 0);
    EXPECT_EQ(Bytes(outside), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_symlink(guessed));
    // symlink_status looks at the entry itself; plain status would follow a link and report the
    // file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "readable by the other computers' compiles";
    // The planted link also ends in ".part", so links are not counted; anything else with that
    // ending is a temporary file left behind.
    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir))
        leftovers += e.path().string().find(".part") != std::string::npos && !fs::is_symlink(e.symlink_status());
    EXPECT_EQ(leftovers, 0);
}

TEST_F(TxfTest, EscAndShiftOfferToCancelAndTheModeQuestions) {
    cTxfWorkSet set;
    // The work files are off here, which is why object 0 can be claimed repeatedly below. The
    // cancel question is asked all the same.
    Init(&set, "dir", 0);
    PlatformSetKeyState(27, true);
    EXPECT_TRUE(set.Claim(0, true)) << "Esc alone does nothing";
    PlatformSetKeyState(16, true);
    MessageBoxQueueAnswer(IDNO);
    EXPECT_TRUE(set.Claim(0, true));
    EXPECT_STREQ(MessageBoxLastText(), "Cancel map compilation?");
    // Queued before the call because Claim asks at once. Yes makes it refuse the object and sets
    // the process-wide cancel flag.
    MessageBoxQueueAnswer(IDYES);
    EXPECT_FALSE(set.Claim(0, true));
    EXPECT_TRUE(LightmapCompileCancelled());
    PlatformClearKeyboard();
    LightmapCompileCancelled() = false;

    struct Case {
        // A second of 0 means that no second answer is queued: Yes to the first question already
        // gives mode 3.
        int first, second, mode;
    };
    for (const Case& c : {Case{IDYES, 0, 3}, Case{IDNO, IDYES, 2}, Case{IDNO, IDNO, 1}}) {
        MessageBoxResetState();
        MessageBoxQueueAnswer(c.first);
        if (c.second)
            MessageBoxQueueAnswer(c.second);
        ChooseTxfCompileMode();
        EXPECT_EQ(TxfCompileMode(), c.mode);
        EXPECT_STREQ(MessageBoxLastCaption(), "Message");
    }
    // a check mode turns the work files on by itself
    GetLightmapSettings().useWorkFiles = false;
    // The last case above left mode 1 set, and with useWorkFiles off that mode is what enables
    // this set.
    cTxfWorkSet checking;
    checking.Init(P("level.m3d").c_str(), "dir", 0, true);
    EXPECT_TRUE(checking.enabled);
}

} // namespace txf_work_files_test
