// Chunk streams and chunk files: the bytes of the layout, round trips and
// damaged files.
#include "FileSys/FilePak/PackTestUtil.h"

#include "FileSys/FilePak/ChunkFile.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <cstring>

namespace {

// Takes ints so that letters and values such as 0xFF can stand in one list; braces would reject
// 0xFF as a narrowing conversion where char is signed.
std::vector<unsigned char> Bytes(std::initializer_list<int> list) {
    std::vector<unsigned char> b;
    for (int v : list)
        b.push_back(static_cast<unsigned char>(v));
    return b;
}

} // namespace

// For tests that work with plain files on disk. The test that reads from a pack uses PackFolder
// directly, because it does its own mounting.
class ChunkFolder : public PackFolder {
protected:
    void SetUp() override {
        PackFolder::SetUp();
        MountGamePacks("", ""); // loose mode: chunk files on disk
    }
};

TEST_F(ChunkFolder, StreamBytesMatchTheLayout) {
    cChunkStream s;
    ASSERT_EQ(s.Open("a.bin", "wb"), 0);
    // With false the chunk is unsized and the size field in its header stays 0. With true, as
    // below, the size is known only once EndChunk is reached.
    EXPECT_EQ(s.BeginChunk("SCN", false), 0);
    EXPECT_EQ(s.WriteString(""), 0);
    EXPECT_EQ(s.WriteString(nullptr), 0);
    EXPECT_EQ(s.EndChunk("SCN"), 0);
    EXPECT_EQ(s.BeginChunk("NABK", true), 0);
    EXPECT_EQ(s.WriteBytes("0123456789", 10), 0);
    EXPECT_EQ(s.EndChunk("NABK"), 0);
    EXPECT_EQ(s.BeginChunk("NABK", true), 0);
    EXPECT_EQ(s.WriteInt(-2), 0);
    // Only the first four characters of a tag are stored, so LONGTAG appears as LONG in the
    // expected bytes. Chunks nest and are closed innermost first.
    EXPECT_EQ(s.BeginChunk("LONGTAG", true), 0);
    EXPECT_EQ(s.WriteFloat(1.0f), 0);
    EXPECT_EQ(s.EndChunk(""), 0);
    EXPECT_EQ(s.EndChunk(""), 0);
    EXPECT_EQ(s.GetStatus(), 0);
    s.Close();

    // A text's length counts its terminator, so an empty text is length 1 and a zero byte, while a
    // null text is length 0 with nothing after it. This is how a reader tells the two apart.
    std::vector<unsigned char> expect = Bytes({'S', 'C', 'N', 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<unsigned char> nabk = Bytes({'N', 'A', 'B', 'K', 10, 0, 0, 0});
    expect.insert(expect.end(), nabk.begin(), nabk.end());
    for (char c : std::string("0123456789"))
        expect.push_back(static_cast<unsigned char>(c));
    // Outer: 4 bytes of int and the inner chunk's 8 header bytes and 4 of body.
    std::vector<unsigned char> nested = Bytes(
        {'N', 'A', 'B', 'K', 16, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 'L', 'O', 'N', 'G', 4, 0, 0, 0, 0, 0, 0x80, 0x3F});
    expect.insert(expect.end(), nested.begin(), nested.end());
    EXPECT_EQ(ReadBytes("a.bin"), expect);
}

TEST_F(ChunkFolder, StreamRoundTripAndTheStickyErrorFlag) {
    cChunkStream w;
    ASSERT_EQ(w.Open("r.bin", "wb"), 0);
    w.BeginChunk("CM3", true);
    w.WriteInt(7);
    w.WriteInt(0);
    w.WriteString("name");
    w.WriteString(nullptr);
    w.EndChunk("CM3");
    ASSERT_EQ(w.GetStatus(), 0);
    w.Close();

    cChunkStream r;
    ASSERT_EQ(r.Open("r.bin", "rb"), 0);
    int32_t size = 0;
    EXPECT_EQ(r.ReadChunkHeader("CM3", &size), 0);
    // Two ints take 8 bytes, "name" 4 + 5 with its terminator, and the null text 4: 21 in all. The
    // 8 header bytes are not counted.
    EXPECT_EQ(size, 21);
    EXPECT_EQ(r.ReadInt(), 7);
    // A bool is read from a full 4-byte int, here the 0 written above.
    EXPECT_FALSE(r.ReadBool());
    char text[8];
    bool wasNull = true;
    EXPECT_EQ(r.ReadStringOrNull(text, sizeof(text), &wasNull), 0);
    EXPECT_STREQ(text, "name");
    EXPECT_FALSE(wasNull);
    EXPECT_EQ(r.ReadStringOrNull(text, sizeof(text), &wasNull), 0);
    EXPECT_TRUE(wasNull);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(r.GetStatus(), 0);
    // -1 is also a legal value, as the int -2 in the layout test suggests, so only GetStatus tells
    // a failed read from a stored -1.
    EXPECT_EQ(r.ReadInt(), -1); // past the end
    EXPECT_EQ(r.GetStatus(), -1);
    EXPECT_TRUE(Logged("ERROR : cChunkStream : read runs past the end of its chunk or file"));

    cChunkStream bad;
    EXPECT_EQ(bad.Open("missing.bin", "rb"), -1);
    EXPECT_EQ(bad.WriteInt(1), -1);
    EXPECT_EQ(bad.BeginChunk("X", false), -1);
    EXPECT_EQ(bad.ReadInt(), -1);
    // A failed int read yields -1, which is not zero, so a bool read from a stream that never
    // opened comes out true.
    EXPECT_TRUE(bad.ReadBool());
    int32_t out = 5;
    // The return value is 0 even here. The failure shows in the -1 stored in out.
    EXPECT_EQ(bad.ReadIntTo(&out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(bad.ReadChunkHeader("X", &out), -1);
    EXPECT_EQ(out, -1);
}

TEST_F(ChunkFolder, DamagedStreamsStopWithTheFlag) {
    // Each case breaks one limit: the file's end, the caller's buffer or the enclosing chunk. In
    // the sized chunk of 6 bytes, for instance, the length field takes 4 and leaves 2 for a text
    // of 5. A negative length is reported as too long for the buffer.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int bufferSize;
        const char* log;
    } cases[] = {
        {"text longer than the file", Bytes({'S', 'C', 'N', 0, 0, 0, 0, 0, 200, 0, 0, 0, 'a', 0}), 256,
         "read runs past the end"},
        {"text longer than the buffer",
         Bytes({'S', 'C', 'N', 0, 0, 0, 0, 0, 9, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0}), 4,
         "text longer than its buffer"},
        {"negative text length", Bytes({'S', 'C', 'N', 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 256,
         "text longer than its buffer"},
        {"sized chunk past the file", Bytes({'N', 'A', 'B', 'K', 100, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 0}), 256,
         "sized chunk larger than what holds it"},
        {"text past its sized chunk", Bytes({'N', 'A', 'B', 'K', 6, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 0}), 256,
         "read runs past the end of its chunk"},
        {"header cut short", Bytes({'S', 'C'}), 256, "read runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a message from the previous one cannot satisfy the check
        // below.
        m_log.clear();
        WriteBytes("d.bin", c.bytes);
        cChunkStream r;
        ASSERT_EQ(r.Open("d.bin", "rb"), 0);
        r.ReadChunkHeader("X");
        // The filler proves that ReadString empties the buffer on failure, even when the header
        // before it had already failed.
        char text[256] = "untouched";
        // bufferSize is only the limit passed on; the array itself has 256 bytes in every case.
        r.ReadString(text, c.bufferSize);
        // The error flag is sticky, so this one check after both calls catches damage in the
        // header as well as in the text.
        EXPECT_EQ(r.GetStatus(), -1);
        EXPECT_TRUE(Logged(c.log));
        EXPECT_STREQ(text, "");
    }
}

TEST_F(ChunkFolder, ZdatChunksAreUnsizedAndReadBack) {
    cChunkStream w;
    ASSERT_EQ(w.Open("map.mpc", "wz"), 0);
    // A size is asked for, but in the "wz" mode the header reads back as 0. A reader of such a
    // file cannot rely on the size to find the chunk's end.
    w.BeginChunk("MPC", true);
    w.WriteInt(42);
    w.WriteString("grass");
    w.EndChunk("MPC");
    EXPECT_EQ(w.GetStatus(), 0);
    w.Close();

    cChunkStream r;
    ASSERT_EQ(r.Open("map.mpc", "rz"), 0);
    // Starts at a value the header cannot hold here, so the 0 below must have been stored by
    // ReadChunkHeader.
    int32_t size = -5;
    r.ReadChunkHeader("MPC", &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(r.ReadInt(), 42);
    char text[16];
    r.ReadString(text, sizeof(text));
    EXPECT_STREQ(text, "grass");
    EXPECT_EQ(r.GetStatus(), 0);
}

TEST_F(ChunkFolder, ChunkFileRoundTripBytesAndDamage) {
    cChunkFile w;
    ASSERT_TRUE(w.Open("t.mst", FILE_MODE_WRITE | FILE_MODE_NEW, CHUNK_FILE_DISK));
    ASSERT_TRUE(w.BeginChunk("MST"));
    ASSERT_TRUE(w.WriteInt32(3));
    ASSERT_TRUE(w.WriteString("ab"));
    ASSERT_TRUE(w.WriteString(nullptr));
    ASSERT_TRUE(w.EndChunk());
    ASSERT_TRUE(w.Close());
    // The size is 15: 4 for the int, 4 + 3 for "ab" with its terminator and 4 for the null text.
    EXPECT_EQ(ReadBytes("t.mst"),
              Bytes({'M', 'S', 'T', 0, 15, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0}));

    cChunkFile r;
    ASSERT_TRUE(r.Open("t.mst", FILE_MODE_READ, CHUNK_FILE_DATA | CHUNK_FILE_MUST_EXIST));
    ASSERT_TRUE(r.ReadChunkHeader("MST"));
    EXPECT_EQ(r.ReadInt32(), 3);
    char text[8];
    EXPECT_TRUE(r.ReadString(text, sizeof(text)));
    EXPECT_STREQ(text, "ab");
    EXPECT_TRUE(r.ReadString(text, sizeof(text)));
    // The null text comes back as an empty one; unlike ReadStringOrNull of the stream, this call
    // does not tell them apart.
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(r.EndReadChunk());
    EXPECT_EQ(r.ReadInt32(), -1);
    EXPECT_TRUE(r.Close());

    cChunkFile missing;
    EXPECT_FALSE(missing.Open("none.mst", FILE_MODE_READ, CHUNK_FILE_DATA | CHUNK_FILE_MUST_EXIST));
    EXPECT_EQ(missing.GetFile(), nullptr);

    // The chunk's size says 4 bytes: the text after the int is outside it.
    std::vector<unsigned char> bad = ReadBytes("t.mst");
    // Offset 4 is the low byte of the chunk's size, right after the 4-byte tag.
    bad[4] = 4;
    WriteBytes("bad.mst", bad);
    ASSERT_TRUE(r.Open("bad.mst", FILE_MODE_READ, CHUNK_FILE_DATA));
    ASSERT_TRUE(r.ReadChunkHeader("MST"));
    EXPECT_EQ(r.ReadInt32(), 3);
    EXPECT_FALSE(r.ReadString(text, sizeof(text)));
    EXPECT_TRUE(Logged("read runs past the end of its chunk or file"));
    r.Close();

    // Only 15 bytes follow the header, so a size of 200 is refused by ReadChunkHeader itself,
    // before any field is read.
    bad[4] = 200;
    WriteBytes("bad.mst", bad);
    ASSERT_TRUE(r.Open("bad.mst", FILE_MODE_READ, CHUNK_FILE_DATA));
    EXPECT_FALSE(r.ReadChunkHeader("MST"));
    EXPECT_TRUE(Logged("chunk larger than what holds it"));
    r.Close();

    // Restores the true size so that the text length is the only damage left. That length is at
    // offset 12, after the 8 header bytes and the int.
    bad[4] = 15;
    bad[12] = 100; // text length beyond the buffer
    WriteBytes("bad.mst", bad);
    ASSERT_TRUE(r.Open("bad.mst", FILE_MODE_READ, CHUNK_FILE_DATA));
    ASSERT_TRUE(r.ReadChunkHeader("MST"));
    r.ReadInt32();
    // A length of 100 exceeds both the 8-byte buffer and the chunk; the expected message shows
    // that the buffer's limit is checked first.
    EXPECT_FALSE(r.ReadString(text, sizeof(text)));
    EXPECT_TRUE(Logged("text longer than its buffer"));
}

TEST_F(PackFolder, ChunkFilesReadFromAPack) {
    // A chunk file made on disk, then read back as a pack entry.
    {
        cChunkStream w;
        MountGamePacks("", "");
        ASSERT_EQ(w.Open("scene.bin", "wb"), 0);
        w.BeginChunk("SCN", true);
        w.WriteString("packed scene");
        w.EndChunk("SCN");
        ASSERT_EQ(w.GetStatus(), 0);
    }
    // Ends the loose mode used for writing, so the mount below starts afresh and picks up the new
    // pack.
    UnmountPacks();
    std::vector<unsigned char> bytes = ReadBytes("scene.bin");
    // The string is built from a byte range, not from a C string, so the zero bytes in the header
    // and lengths are kept.
    MakePack("Data00.dat", {{"scene.bin", std::string(bytes.begin(), bytes.end())}});
    // With the loose copy gone, the open below can succeed only through the pack.
    std::remove("scene.bin");
    ASSERT_TRUE(MountGamePacks("", ""));
    cChunkStream r;
    ASSERT_EQ(r.Open("scene.bin", "rb"), 0);
    int32_t size = 0;
    r.ReadChunkHeader("SCN", &size);
    // 4 bytes of length, 12 characters and the terminator.
    EXPECT_EQ(size, 17);
    char text[32];
    r.ReadString(text, sizeof(text));
    EXPECT_STREQ(text, "packed scene");
    EXPECT_EQ(r.GetStatus(), 0);
}
