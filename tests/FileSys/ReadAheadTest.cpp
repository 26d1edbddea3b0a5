#include "FileSys/FilePak/FileAlign.h"
#include "FileSys/FilePak/FileZLibPack.h"
#include "FileSysTestUtil.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <zlib.h>

namespace {

class ReadAheadTest : public ScratchFolder {
protected:
    std::vector<unsigned char> MakeFile(const char* name, size_t size) {
        std::vector<unsigned char> bytes = Pattern(size, 7);
        WriteBytes(name, bytes);
        return bytes;
    }
    static int Counter(int which) { return FileAlignSeekCounters()[which]; }
};

bool ThreadNamed(const std::string& name) {
    DIR* d = opendir("/proc/self/task");
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        found = found || line == name;
    }
    closedir(d);
    return found;
}

TEST_F(ReadAheadTest, SequentialReadsMatchTheFileInAnyPieceSize) {
    const size_t size = 5 * FILE_ALIGN_BLOCK + 1234; // last block short
    std::vector<unsigned char> bytes = MakeFile("seq.bin", size);
    for (int piece : {1, 7, 4096, 65536, 100000}) {
        SCOPED_TRACE(piece);
        cFileAlign f;
        ASSERT_EQ(f.Open("seq.bin", FILE_MODE_READ), 1);
        std::vector<unsigned char> got;
        std::vector<unsigned char> buf(static_cast<size_t>(piece));
        for (;;) {
            int n = f.Read(buf.data(), piece);
            got.insert(got.end(), buf.begin(), buf.begin() + n);
            if (n < piece)
                break;
        }
        if (piece % FILE_ALIGN_BLOCK != 0) { // whole blocks go straight to the caller
            EXPECT_TRUE(ThreadNamed("FileAlignThread")); // it has run a job by now
        }
        EXPECT_EQ(got.size(), size);
        EXPECT_TRUE(got == bytes);
        EXPECT_EQ(f.Read(buf.data(), 1), 0); // at the end it stays at the end
    }
}

// Whole-block reads skip the read-ahead: mixed with small reads (which keep
// a block in flight) and followed by seeks back into what they read, every
// byte still comes from its place in the file.
TEST_F(ReadAheadTest, WholeBlockReadsBetweenSmallReadsAndSeeksMatchTheFile) {
    const int B = FILE_ALIGN_BLOCK;
    std::vector<unsigned char> bytes = MakeFile("mixed.bin", size_t(6 * B + 500));
    cFileAlign f;
    ASSERT_EQ(f.Open("mixed.bin", FILE_MODE_READ), 1);
    std::vector<unsigned char> buf(size_t(3 * B));
    auto expect = [&](int at, int count) {
        ASSERT_EQ(f.Read(buf.data(), count), count) << at;
        EXPECT_EQ(std::memcmp(buf.data(), bytes.data() + at, size_t(count)), 0) << at << " +" << count;
    };
    expect(0, 100);                  // a block in front, the next in flight
    expect(100, B - 100);            // the front's rest
    expect(B, 2 * B);                // the block in flight, then one straight
    ASSERT_EQ(f.Seek(3 * B - 7), 3 * B - 7); // back into what went straight to the caller
    expect(3 * B - 7, 300);
    ASSERT_EQ(f.Seek(3 * B + B / 2), 3 * B + B / 2);
    expect(3 * B + B / 2, 10);       // a small read after them
    ASSERT_EQ(f.Seek(B - 50), B - 50);
    expect(B - 50, 2 * B);           // across the blocks again
    ASSERT_EQ(f.Seek(5 * B), 5 * B);
    EXPECT_EQ(f.Read(buf.data(), 2 * B), B + 500) << "short at the end";
    EXPECT_EQ(std::memcmp(buf.data(), bytes.data() + 5 * B, size_t(B + 500)), 0);
}

TEST_F(ReadAheadTest, SeekCasesAndTheSavedBlock) {
    std::vector<unsigned char> bytes = MakeFile("seek.bin", 8 * FILE_ALIGN_BLOCK);
    ResetFileAlignSeekCounters();
    cFileAlign f;
    ASSERT_EQ(f.Open("seek.bin", FILE_MODE_READ), 1);
    unsigned char b[16];
    auto readAt = [&](int pos) {
        EXPECT_EQ(f.Seek(pos), pos);
        EXPECT_EQ(f.LogicalPosition(), pos);
        EXPECT_EQ(f.Read(b, 16), 16);
        EXPECT_EQ(std::memcmp(b, &bytes[static_cast<size_t>(pos)], 16), 0) << pos;
    };

    readAt(100); // the first block comes in as the next block
    EXPECT_EQ(Counter(FILE_ALIGN_SEEK_NEXT), 1);
    readAt(30000); // inside the front block: no disk read
    EXPECT_EQ(Counter(FILE_ALIGN_SEEK_FRONT), 1);
    readAt(10);
    EXPECT_EQ(Counter(FILE_ALIGN_SEEK_FRONT), 2);

    readAt(100 * 1024 + 4000 + 65536); // far: aligned read
    EXPECT_EQ(Counter(FILE_ALIGN_SEEK_FAR), 1);
    EXPECT_EQ(f.BlockEnd(), (100 * 1024 + 4000 + 65536) / 2048 * 2048 + 65536);
    EXPECT_EQ(f.SavedPosition(), 0);
    EXPECT_EQ(f.SavedSize(), FILE_ALIGN_BLOCK);

    readAt(200); // back to the first block: served from the saved block
    EXPECT_EQ(Counter(FILE_ALIGN_SEEK_SAVED), 1);
    EXPECT_EQ(Counter(FILE_ALIGN_SEEK_FAR), 1);

    // A seek exactly to P leaves nothing in the front block; the next read
    // brings in the following block.
    int p = f.BlockEnd();
    EXPECT_EQ(f.Seek(p), p);
    EXPECT_EQ(f.FrontLeft(), 0);
    EXPECT_EQ(f.Read(b, 16), 16);
    EXPECT_EQ(std::memcmp(b, &bytes[static_cast<size_t>(p)], 16), 0);
    EXPECT_EQ(f.BlockEnd(), p + FILE_ALIGN_BLOCK);

    // Past the end of the file is refused.
    EXPECT_EQ(f.Seek(9 * FILE_ALIGN_BLOCK), -1);
    readAt(8 * FILE_ALIGN_BLOCK - 16);
    EXPECT_EQ(f.Read(b, 1), 0);
}

TEST_F(ReadAheadTest, SmallFilesAndShortBlocks) {
    std::vector<unsigned char> bytes = MakeFile("small.bin", 3000);
    cFileAlign f;
    ASSERT_EQ(f.Open("small.bin", FILE_MODE_READ), 1);
    unsigned char buf[4000];
    EXPECT_EQ(f.Read(buf, 4000), 3000);
    EXPECT_EQ(std::memcmp(buf, bytes.data(), 3000), 0);
    EXPECT_TRUE(Logged("ReadBlock2: 3000 bytes read"));
    EXPECT_EQ(f.Seek(2990), 2990);
    EXPECT_EQ(f.Read(buf, 100), 10);
    EXPECT_EQ(f.Seek(10), 10); // inside the short front block
    EXPECT_EQ(f.Read(buf, 5), 5);
    EXPECT_EQ(std::memcmp(buf, &bytes[10], 5), 0);
    EXPECT_EQ(f.Seek(3001), -1);

    cFileAlign missing;
    EXPECT_EQ(missing.Open("nothing.bin", FILE_MODE_READ), 0);
    EXPECT_EQ(missing.Read(buf, 10), 0);
}

// A pack-like file: entries of a 4-byte head and a zlib stream at known offsets.
struct Entry {
    int offset;
    int size;
    std::vector<unsigned char> data;
};

std::vector<unsigned char> Deflate(const std::vector<unsigned char>& data) {
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    std::vector<unsigned char> out(len);
    EXPECT_EQ(compress2(out.data(), &len, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(len);
    return out;
}

class PackReaderTest : public ReadAheadTest {
protected:
    void SetUp() override {
        ReadAheadTest::SetUp();
        std::vector<unsigned char> file = Pattern(64, 3); // pack header stand-in
        const size_t sizes[] = {50000, 40000, 1, 150000};
        for (size_t i = 0; i < 4; ++i) {
            if (i == 3)
                file.resize(file.size() + 120 * 1024, 0xAB); // put the last entry far away
            std::vector<unsigned char> data = Pattern(sizes[i], static_cast<uint32_t>(i + 11));
            for (size_t k = 0; k < data.size(); k += 3)
                data[k] = 'a'; // compressible in part
            std::vector<unsigned char> z = Deflate(data);
            Entry e{static_cast<int>(file.size()), static_cast<int>(data.size()), data};
            const unsigned char head[4] = {1, 2, 3, 4};
            file.insert(file.end(), head, head + 4);
            file.insert(file.end(), z.begin(), z.end());
            entries.push_back(e);
            streams.push_back(z);
        }
        WriteBytes("pack.dat", file);
        packBytes = file;
    }
    std::vector<Entry> entries;
    std::vector<std::vector<unsigned char>> streams;
    std::vector<unsigned char> packBytes;
};

TEST_F(PackReaderTest, EntriesInflateInPackOrderAndOutOfIt) {
    cFile2 pack;
    ASSERT_EQ(pack.Open("pack.dat", FILE_MODE_READ), 1);
    pack.SetUnbuffered(0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t idx = pass == 0 ? i : entries.size() - 1 - i;
            const Entry& e = entries[idx];
            SCOPED_TRACE(idx);
            ASSERT_TRUE(pack.OpenEntry(e.offset, e.size, "entry"));
            pack.SetPositionCount(e.offset);
            std::vector<unsigned char> got(static_cast<size_t>(e.size));
            int done = 0;
            while (done < e.size) {
                int piece = std::min(e.size - done, 1000 + done % 7);
                ASSERT_EQ(pack.Read(got.data() + done, piece), piece);
                done += piece;
            }
            EXPECT_TRUE(got == e.data);
            EXPECT_EQ(pack.GetPositionCount(), e.offset + e.size);
            // Past the entry's size nothing more comes.
            unsigned char extra[8];
            EXPECT_EQ(pack.Read(extra, 8), 0);
        }
    }
    EXPECT_TRUE(Logged("PackFile seek: entry: -"));
}

TEST_F(PackReaderTest, OpeningTheNextEntryInPlaceLogsNoSeek) {
    cFile2 pack;
    ASSERT_EQ(pack.Open("pack.dat", FILE_MODE_READ), 1);
    unsigned char skip[64];
    ASSERT_EQ(pack.Read(skip, 64), 64); // raw mode reads the header
    m_log.clear();
    ASSERT_TRUE(pack.OpenEntry(entries[0].offset, entries[0].size, "first"));
    EXPECT_FALSE(Logged("PackFile seek"));
}

TEST_F(PackReaderTest, DamagedAndTruncatedEntriesEndShort) {
    // Damage the middle of entry 0's stream.
    std::vector<unsigned char> damaged = packBytes;
    size_t mid = static_cast<size_t>(entries[0].offset) + 4 + streams[0].size() / 2;
    for (size_t k = 0; k < 64; ++k)
        damaged[mid + k] ^= 0x5A;
    WriteBytes("damaged.dat", damaged);
    cFile2 pack;
    ASSERT_EQ(pack.Open("damaged.dat", FILE_MODE_READ), 1);
    ASSERT_TRUE(pack.OpenEntry(entries[0].offset, entries[0].size, "bad"));
    std::vector<unsigned char> got(static_cast<size_t>(entries[0].size));
    int n = pack.Read(got.data(), entries[0].size);
    EXPECT_LT(n, entries[0].size);
    EXPECT_TRUE(pack.EntryBroken());
    EXPECT_TRUE(Logged("ERROR : PackFile:"));
    EXPECT_EQ(pack.Read(got.data(), 10), 0);
    // The reader recovers for the next entry.
    ASSERT_TRUE(pack.OpenEntry(entries[1].offset, entries[1].size, "good"));
    std::vector<unsigned char> good(static_cast<size_t>(entries[1].size));
    EXPECT_EQ(pack.Read(good.data(), entries[1].size), entries[1].size);
    EXPECT_TRUE(good == entries[1].data);

    // The last entry cut off by the end of the file.
    std::vector<unsigned char> cut(packBytes.begin(), packBytes.end() - 200);
    WriteBytes("cut.dat", cut);
    cFile2 shortPack;
    ASSERT_EQ(shortPack.Open("cut.dat", FILE_MODE_READ), 1);
    const Entry& last = entries[3];
    ASSERT_TRUE(shortPack.OpenEntry(last.offset, last.size, "cut"));
    std::vector<unsigned char> part(static_cast<size_t>(last.size));
    n = shortPack.Read(part.data(), last.size);
    EXPECT_LT(n, last.size);
    EXPECT_EQ(std::memcmp(part.data(), last.data.data(), static_cast<size_t>(n)), 0);

    // An entry that says it is larger than its stream.
    ASSERT_TRUE(shortPack.OpenEntry(entries[2].offset, 5000, "long"));
    unsigned char buf[5000];
    EXPECT_EQ(shortPack.Read(buf, 5000), 1);

    // An entry past the end of the pack.
    m_log.clear();
    EXPECT_FALSE(shortPack.OpenEntry(static_cast<int>(cut.size()) + 100000, 10, "gone"));
    EXPECT_EQ(shortPack.Read(buf, 10), 0);
}

} // namespace
