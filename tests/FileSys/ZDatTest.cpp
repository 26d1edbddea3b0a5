/*
 * Exercises files made of a 12-byte header and one zlib stream, through the writer and reader
 * sides of cFileZLib and through CompressFile, and checks FileCrc32 beside them. Stream contents
 * are judged from two sides: Inflate hands the bytes after the header straight to zlib, while
 * ReadAll pulls them through the reader in pieces. Callers own the reader that ReadAll uses,
 * because its end and failure states are part of what is expected after the last read.
 */
#include "FileSys/FilePak/FileZLib.h"
#include "FileSysTestUtil.h"

#include <cstring>
#include <zlib.h>

namespace {

using ZDatTest = ScratchFolder;

// The letters, then two little-endian 32-bit words: 1, which GetVersion returns, and 0, which
// GetHeaderWord returns. The Python test stores 9 in the second word and reads 9 back.
const unsigned char kHeader[12] = {'Z', 'D', 'A', 'T', 1, 0, 0, 0, 0, 0, 0, 0};

std::vector<unsigned char> Inflate(const unsigned char* data, size_t size, size_t expected) {
    // The spare byte lets a stream that is one byte too long show up as a wrong size, and keeps
    // the buffer non-empty when nothing is expected.
    std::vector<unsigned char> out(expected + 1);
    uLongf len = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &len, data, static_cast<uLong>(size)) != Z_OK)
        return {};
    out.resize(len);
    return out;
}

std::vector<unsigned char> ReadAll(const char* path, size_t expected, cFileZLib& f) {
    std::vector<unsigned char> got(expected + 100);
    if (!f.Open(path, FILE_MODE_READ))
        return {};
    size_t done = 0;
    while (done < expected) {
        // 70000 bytes take 21 reads of 3333 and a last one of 7.
        int piece = static_cast<int>(std::min<size_t>(expected - done, 3333));
        int n = f.Read(got.data() + done, piece);
        done += static_cast<size_t>(n);
        // A short read means the end or a failure; without the break, a reader stuck at 0 bytes
        // would keep the loop going for ever. The caller tells the two apart through f.
        if (n < piece)
            break;
    }
    got.resize(done);
    return got;
}

TEST_F(ZDatTest, CompressFileWritesTheHeaderAndInflatesBack) {
    std::vector<unsigned char> source = Pattern(70000, 5);
    for (size_t i = 0; i < source.size(); i += 2)
        source[i] = 0;
    WriteBytes("source.bin", source);
    ASSERT_TRUE(CompressFile("source.bin", "packed.zdat"));
    EXPECT_TRUE(Logged("CompressFile: source.bin (70000) -> packed.zdat ("));

    std::vector<unsigned char> file = ReadBytes("packed.zdat");
    ASSERT_GT(file.size(), 12u);
    EXPECT_EQ(std::memcmp(file.data(), kHeader, 12), 0);
    EXPECT_EQ(Inflate(file.data() + 12, file.size() - 12, source.size()), source);

    cFileZLib reader;
    EXPECT_EQ(ReadAll("packed.zdat", source.size(), reader), source);
    EXPECT_EQ(reader.GetVersion(), 1u);
    EXPECT_EQ(reader.GetHeaderWord(), 0u);
    EXPECT_FALSE(reader.Failed());
    // ReadAll stopped at exactly 70000 bytes without a short read, so the reader must have noticed
    // the end while delivering the last data.
    EXPECT_TRUE(reader.AtStreamEnd()); // the checksum was read and held
    unsigned char extra[4];
    EXPECT_EQ(reader.Read(extra, 4), 0); // past what was written

    EXPECT_FALSE(CompressFile("missing.bin", "never.zdat"));
}

TEST_F(ZDatTest, EmptyStreamAndNoSeeking) {
    cFileZLib w;
    ASSERT_EQ(w.Open("empty.zdat", FILE_MODE_WRITE | FILE_MODE_NEW), 1);
    EXPECT_EQ(w.Seek(5), 0);
    EXPECT_EQ(w.Tell(), 0);
    EXPECT_EQ(w.GetSize(), 0);
    EXPECT_EQ(w.Exist("empty.zdat"), 0);
    unsigned char b[4];
    EXPECT_EQ(w.Read(b, 4), 0); // a writer does not read
    EXPECT_EQ(w.Close(), 1);
    std::vector<unsigned char> file = ReadBytes("empty.zdat");
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(std::memcmp(file.data(), kHeader, 12), 0);
    EXPECT_EQ(Inflate(file.data() + 12, file.size() - 12, 0).size(), 0u);

    cFileZLib r;
    ASSERT_EQ(r.Open("empty.zdat", FILE_MODE_READ), 1);
    EXPECT_EQ(r.GetVersion(), 1u);
    EXPECT_EQ(r.Read(b, 4), 0);
    EXPECT_EQ(r.Write(b, 4), 0); // a reader does not write

    cFileZLib missing;
    EXPECT_EQ(missing.Open("no_such.zdat", FILE_MODE_READ), 0);
    EXPECT_EQ(missing.Read(b, 4), 0);
}

TEST_F(ZDatTest, StreamFromPythonZlibReadsBack) {
    // Made by Python's zlib, not by our writer.
    const char* cmd = "python3 -c 'import zlib,sys; d=bytes((i*7+i//300)%251 for i in range(200000)); "
                      "sys.stdout.buffer.write(b\"ZDAT\"+(1).to_bytes(4,\"little\")+(9).to_bytes(4,\"little\")"
                      "+zlib.compress(d,9))' > py.zdat";
    // A non-zero status covers a missing python3; the test is then skipped rather than failed.
    if (std::system(cmd) != 0)
        GTEST_SKIP() << "python3 is not available";
    std::vector<unsigned char> expected(200000);
    // Same formula as d in the command: i = 300 gives 2100 + 1 = 2101, and 2101 % 251 = 93.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<unsigned char>((i * 7 + i / 300) % 251);
    cFileZLib r;
    EXPECT_EQ(ReadAll("py.zdat", expected.size(), r), expected);
    EXPECT_EQ(r.GetHeaderWord(), 9u);
    EXPECT_TRUE(r.AtStreamEnd());
    EXPECT_FALSE(r.Failed());
}

TEST_F(ZDatTest, DamagedAndTruncatedFilesFailCleanly) {
    std::vector<unsigned char> data = Pattern(50000, 9);
    for (size_t i = 0; i < data.size(); i += 3)
        data[i] = 'x';
    cFileZLib w;
    ASSERT_EQ(w.Open("good.zdat", FILE_MODE_WRITE | FILE_MODE_NEW), 1);
    ASSERT_EQ(w.Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    ASSERT_EQ(w.Close(), 1);
    const std::vector<unsigned char> good = ReadBytes("good.zdat");

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool opens;
    };
    std::vector<Case> cases;
    // Opening needs just the 12 header bytes, so this case opens and fails once the stream is
    // read.
    cases.push_back({"header only", std::vector<unsigned char>(good.begin(), good.begin() + 12), true});
    cases.push_back({"short header", std::vector<unsigned char>(good.begin(), good.begin() + 7), false});
    cases.push_back(
        {"cut in the middle", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2), true});
    // A zlib stream ends in a four-byte Adler-32 checksum; here the compressed data is whole and
    // half the checksum is gone.
    cases.push_back({"cut before the checksum", std::vector<unsigned char>(good.begin(), good.end() - 2), true});
    std::vector<unsigned char> flipped = good;
    for (size_t k = 0; k < 16; ++k)
        flipped[good.size() / 2 + k] ^= 0xFF;
    cases.push_back({"flipped bytes", flipped, true});
    std::vector<unsigned char> badChecksum = good;
    // Flips one bit in the checksum's last byte: the data is untouched, so the mismatch alone has
    // to raise the failure.
    badChecksum[good.size() - 1] ^= 0x01;
    cases.push_back({"bad checksum", badChecksum, true});
    std::vector<unsigned char> garbage(good.begin(), good.begin() + 12);
    std::vector<unsigned char> noise = Pattern(3000, 77);
    garbage.insert(garbage.end(), noise.begin(), noise.end());
    cases.push_back({"garbage stream", garbage, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("bad.zdat", c.bytes);
        // Cleared for each case, so an error line from the case before can't satisfy the check.
        m_log.clear();
        cFileZLib r;
        int opened = r.Open("bad.zdat", FILE_MODE_READ);
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        if (!opened) {
            EXPECT_TRUE(Logged("ERROR : ZDAT header cut short"));
            continue;
        }
        std::vector<unsigned char> got(data.size());
        int total = 0;
        // Asks for 4096 bytes or what is left of 50000, so got is not overrun: after twelve full
        // pieces 848 bytes remain, and after those a request for 0 ends the loop.
        for (int n; (n = r.Read(got.data() + total, 4096 < static_cast<int>(data.size()) - total
                                                        ? 4096
                                                        : static_cast<int>(data.size()) - total)) > 0;)
            total += n;
        EXPECT_TRUE(r.Failed());
        EXPECT_TRUE(Logged("ERROR : ZDAT stream"));
        EXPECT_EQ(r.Read(got.data(), 10), 0);
    }
}

TEST_F(ZDatTest, FileCrc32IsTheStandardCrc) {
    WriteBytes("digits.txt", std::vector<unsigned char>{'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    // The well-known CRC-32 check value for these nine digits.
    EXPECT_EQ(FileCrc32("digits.txt"), 0xCBF43926u);
    std::vector<unsigned char> big = Pattern(10000, 3);
    WriteBytes("big.bin", big);
    EXPECT_EQ(FileCrc32("big.bin"), static_cast<uint32_t>(crc32(0, big.data(), static_cast<uInt>(big.size()))));
    EXPECT_EQ(FileCrc32("missing.bin"), 0u);
}

} // namespace
