/*
 * Checks that the file kinds behind cAbstractFile share one byte layout and fail cleanly on bad
 * modes, lengths, paths and sizes. WriteRecord and CheckRecord work on the base class, so the same
 * record passes through every kind, and their byte totals are compared with kRecordBytes. The
 * remaining tests take the memory, stdio and retrying kinds one at a time. Failed opens can ask a
 * question through the message box, whose counter and queued answers are shared state: a test
 * resets them before a new step and queues its answers before the open that asks.
 */
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "FileSys/FilePak/FileAlign.h"
#include "FileSys/FilePak/FileZLib.h"
#include "FileSysTestUtil.h"
#include "Global/Malloc2/Malloc2.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

using AbstractFileTest = ScratchFolder;

// One record of every typed field, written and read back through any kind.
int WriteRecord(cAbstractFile& f) {
    int n = 0;
    // Each write returns the bytes it put down, including a string's length prefix, so the sum is
    // the size of the record.
    n += f.WriteInt32(-123456789);
    n += f.WriteFloat(3.25f);
    n += f.WriteString("Levels/2_2_Enchanted_forest");
    n += f.WriteString("");
    n += f.WriteShortString("short");
    n += f.WriteInt32(0x7FFFFFFF);
    return n;
}

// The record carries no field tags, so the reads must follow the order of WriteRecord exactly. The
// caller passes the total it expects, which catches a field that reads the right value but moves
// the cursor wrongly.
void CheckRecord(cAbstractFile& f, int expectedBytes) {
    int32_t a = 0, b = 0;
    float x = 0;
    char s[64], e[8], t[16];
    int n = 0;
    n += f.ReadInt32(&a);
    n += f.ReadFloat(&x);
    n += f.ReadString(s, sizeof(s));
    n += f.ReadString(e, sizeof(e));
    n += f.ReadShortString(t, sizeof(t));
    n += f.ReadInt32(&b);
    EXPECT_EQ(n, expectedBytes);
    EXPECT_EQ(a, -123456789);
    EXPECT_EQ(x, 3.25f);
    EXPECT_STREQ(s, "Levels/2_2_Enchanted_forest");
    EXPECT_STREQ(e, "");
    EXPECT_STREQ(t, "short");
    EXPECT_EQ(b, 0x7FFFFFFF);
}

// 53 bytes: 4 for the int, 4 for the float, a 4-byte length and 27 characters, a bare 4-byte
// length for the empty string, a 1-byte length and 5 characters, and 4 for the last int. No
// terminator is stored.
const int kRecordBytes = 4 + 4 + 4 + 27 + 4 + 1 + 5 + 4;

// Writer and reader are separate factories because cFileRetry and cFileAlign are tested on files
// that cFileSys has written. Each call makes a new object that the caller owns.
struct KindCase {
    const char* name;
    std::function<cAbstractFile*()> writer;
    std::function<cAbstractFile*()> reader;
};

TEST_F(AbstractFileTest, TypedRoundTripThroughEveryKind) {
    const KindCase kinds[] = {
        {"cFileSys", [] { return new cFileSys; }, [] { return new cFileSys; }},
        {"cFile", [] { return new cFile; }, [] { return new cFile; }},
        {"cFileRetry", [] { return new cFileSys; }, [] { return new cFileRetry; }},
        {"cFileAlign", [] { return new cFileSys; }, [] { return new cFileAlign; }},
        {"cFileZLib", [] { return new cFileZLib; }, [] { return new cFileZLib; }},
    };
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.name);
        std::string path = std::string("rt_") + k.name;
        std::unique_ptr<cAbstractFile> w(k.writer());
        ASSERT_EQ(w->Open(path.c_str(), FILE_MODE_WRITE | FILE_MODE_NEW), 1);
        EXPECT_EQ(WriteRecord(*w), kRecordBytes);
        // Closed explicitly because w is still alive while the reader opens the same path, and
        // buffered data has to reach the disk first.
        EXPECT_EQ(w->Close(), 1);
        std::unique_ptr<cAbstractFile> r(k.reader());
        ASSERT_EQ(r->Open(path.c_str(), FILE_MODE_READ), 1);
        CheckRecord(*r, kRecordBytes);
        r->Close();
    }

    // The memory kind, and the little-endian layout every kind writes.
    unsigned char buffer[128];
    cFileMem mem(buffer, sizeof(buffer), 0);
    mem.Open(nullptr, FILE_MODE_WRITE | FILE_MODE_NEW);
    EXPECT_EQ(WriteRecord(mem), kRecordBytes);
    // For writing, the size is what has been written, 53 here, not the buffer's 128 bytes.
    EXPECT_EQ(mem.GetSize(), kRecordBytes);
    // -123456789 is 0xF8A432EB and 3.25f is 0x40500000, both stored lowest byte first.
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 8),
              (std::vector<unsigned char>{0xEB, 0x32, 0xA4, 0xF8, 0x00, 0x00, 0x50, 0x40}));
    std::vector<unsigned char> disk = ReadBytes("rt_cFileSys");
    EXPECT_EQ(disk, std::vector<unsigned char>(buffer, buffer + kRecordBytes));
    // A file opened for reading takes the given capacity as its size, so the record's length is
    // passed instead of the whole buffer's.
    cFileMem back(buffer, kRecordBytes, 0);
    back.Open(nullptr, FILE_MODE_READ);
    CheckRecord(back, kRecordBytes);
}

TEST_F(AbstractFileTest, MemoryFileSizesCursorAndCapacity) {
    unsigned char* owned = static_cast<unsigned char*>(MEM_ALLOC(16, MEMORY_TYPE_Unknown));
    // The final 1 hands the buffer over to the file, so it comes from MEM_ALLOC. The files over
    // local arrays pass 0 and leave the memory to the caller.
    cFileMem f(owned, 16, 1);
    ASSERT_EQ(f.Open("ignored", FILE_MODE_WRITE | FILE_MODE_NEW), 1);
    EXPECT_EQ(f.GetName(), nullptr);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_EQ(f.Write("abcdef", 6), 6);
    EXPECT_EQ(f.GetSize(), 6);
    // 6 + 12 is 18, past the 16 available. The write is refused whole, not cut short, so the next
    // 10 bytes start at offset 6 and fill the buffer exactly.
    EXPECT_EQ(f.Write("0123456789XY", 12), 0); // would pass the capacity
    EXPECT_TRUE(Logged("ERROR : cFileMem::Write"));
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    EXPECT_EQ(f.GetSize(), 16);

    ASSERT_EQ(f.Open(nullptr, FILE_MODE_READ), 1);
    EXPECT_EQ(f.GetSize(), 16);
    EXPECT_EQ(f.Seek(16), -1); // the size itself is refused
    EXPECT_EQ(f.Seek(12), 12);
    char buf[8];
    // From offset 12 only 4 of the 8 bytes remain, "6789" out of "abcdef0123456789".
    EXPECT_EQ(f.Read(buf, 8), 4); // straddles the end
    EXPECT_EQ(std::memcmp(buf, "6789", 4), 0);
    EXPECT_EQ(f.Read(buf, 8), 0);
    EXPECT_EQ(f.Tell(), 16);
    EXPECT_EQ(f.Close(), 1);
    EXPECT_EQ(f.Read(buf, 1), 0); // closed
}

TEST_F(AbstractFileTest, StringLengthsAreBoundedByBufferAndData) {
    unsigned char data[64];
    cFileMem w(data, sizeof(data), 0);
    w.Open(nullptr, FILE_MODE_WRITE | FILE_MODE_NEW);
    w.WriteString("0123456789");
    const std::string longText(300, 'q');
    // 300 does not fit in the one length byte, which keeps 300 - 256 = 44, and just that many
    // characters follow it. The first string took 4 + 10 bytes, so this length byte is at offset
    // 14.
    EXPECT_EQ(w.WriteShortString(longText.c_str()), 1 + 44);
    EXPECT_EQ(data[14], 44);

    cFileMem r(data, w.GetSize(), 0);
    r.Open(nullptr, FILE_MODE_READ);
    char small[8] = "junk";
    EXPECT_EQ(r.ReadString(small, sizeof(small)), -1); // 10 + 1 does not fit in 8
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(Logged("ERROR : ReadString: length 10"));

    // A length that claims more than the data holds.
    unsigned char lying[] = {0xFF, 0x00, 0x00, 0x00, 'a', 'b'};
    cFileMem l(lying, sizeof(lying), 0);
    l.Open(nullptr, FILE_MODE_READ);
    char big[1024];
    EXPECT_EQ(l.ReadString(big, sizeof(big)), -1);
    EXPECT_STREQ(big, "");
    unsigned char shortLie[] = {5, 'a'};
    cFileMem s(shortLie, sizeof(shortLie), 0);
    s.Open(nullptr, FILE_MODE_READ);
    EXPECT_EQ(s.ReadShortString(big, sizeof(big)), -1);
    // Nothing at all to read.
    EXPECT_EQ(s.ReadShortString(big, sizeof(big)), -1);
    int32_t v = 77;
    EXPECT_EQ(s.ReadInt32(&v), 0);
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(v, 77);
}

TEST_F(AbstractFileTest, StdioKindsOpenCloseAndModes) {
    cFileSys f;
    EXPECT_EQ(f.Open("missing.bin", FILE_MODE_READ), 0);
    // A failed open still keeps the name, while the successful close below clears it.
    EXPECT_STREQ(f.GetName(), "missing.bin");
    EXPECT_EQ(f.Read(nullptr, 4), 0);
    EXPECT_EQ(f.Close(), 0); // no stream was open
    EXPECT_EQ(f.Open("x.bin", 4), 0);
    EXPECT_EQ(f.Open("x.bin", 5), 0);

    ASSERT_EQ(f.Open("x.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 1);
    EXPECT_EQ(f.Write("hello world", 11), 11);
    EXPECT_EQ(f.GetSize(), 11);
    EXPECT_EQ(f.Tell(), 11);
    EXPECT_EQ(f.Close(), 1);
    EXPECT_EQ(f.GetName(), nullptr);
    EXPECT_EQ(f.Exist("x.bin"), 1);
    EXPECT_EQ(f.Exist("y.bin"), 0);

    // Without FILE_MODE_NEW the contents are kept, so only the 5 bytes from offset 6 change.
    ASSERT_EQ(f.Open("x.bin", FILE_MODE_READWRITE), 1);
    EXPECT_EQ(f.Seek(6), 6);
    EXPECT_EQ(f.Write("WORLD", 5), 5);
    f.Close();
    std::vector<unsigned char> bytes = ReadBytes("x.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello WORLD");

    // Wrapping an open stream.
    cFileSys wrapped(std::fopen("x.bin", "rb"), FILE_MODE_READ);
    char buf[5];
    EXPECT_EQ(wrapped.Read(buf, 5), 5);
    EXPECT_EQ(std::memcmp(buf, "hello", 5), 0);

    // Raw reads and stdio positioning agree.
    cFileSys raw;
    ASSERT_EQ(raw.Open("x.bin", FILE_MODE_READ), 1);
    // Raw and buffered reads are mixed on one stream below. A stdio buffer would read ahead and
    // put the two positions out of step, so it is switched off before the first read.
    raw.SetUnbuffered(0);
    EXPECT_EQ(raw.ReadRaw(buf, 5), 5);
    EXPECT_EQ(raw.Tell(), 5);
    EXPECT_EQ(raw.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], ' ');
    EXPECT_EQ(raw.Seek(6), 6);
    EXPECT_EQ(raw.ReadRaw(buf, 5), 5);
    EXPECT_EQ(std::memcmp(buf, "WORLD", 5), 0);
    EXPECT_EQ(raw.ReadRaw(buf, 5), 0);
}

TEST_F(AbstractFileTest, RetryQuestionIsAskedOnlyForNewFilesAndEnds) {
    cFile f;
    // A file opened for reading that does not exist fails at once, without a question.
    EXPECT_EQ(f.OpenWithRetry("missing.bin", FILE_MODE_READ), 0);
    EXPECT_EQ(MessageBoxShownCount(), 0);

    // Headless: the question is asked once and answered No.
    EXPECT_EQ(f.Open("no/such/folder/file.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 0);
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_STREQ(MessageBoxLastText(), "\nFile could not be opened: 'no/such/folder/file.bin'\n\nRetry?");
    EXPECT_STREQ(MessageBoxLastCaption(), "Message");
    EXPECT_EQ(f.Write("x", 1), 0);

    // The user retries twice, then says No.
    MessageBoxResetState();
    MessageBoxQueueAnswer(IDYES);
    MessageBoxQueueAnswer(IDYES);
    EXPECT_EQ(f.Open("no/such/folder/file.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 0);
    EXPECT_EQ(MessageBoxShownCount(), 3);

    // A user who never stops saying Yes still gets an answer.
    MessageBoxResetState();
    // More answers than FILE_RETRY_MAX_ATTEMPTS are needed: if the queue ran dry first, the
    // default No would end the loop and the limit would go untested.
    for (int i = 0; i < 100; ++i)
        MessageBoxQueueAnswer(IDYES);
    EXPECT_EQ(f.Open("no/such/folder/file.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 0);
    EXPECT_EQ(MessageBoxShownCount(), FILE_RETRY_MAX_ATTEMPTS);
    EXPECT_TRUE(Logged("ERROR : File could not be opened after"));

    EXPECT_EQ(f.Open("made.bin", FILE_MODE_WRITE | FILE_MODE_NEW), 1);
    EXPECT_EQ(f.Close(), 1);
    // A second close of a cFile still returns 1, unlike cFileSys, which returns 0 when no stream
    // is open.
    EXPECT_EQ(f.Close(), 1);
}

TEST_F(AbstractFileTest, RetryingFileFailsInsteadOfLoopingForever) {
    cFileRetry missing;
    EXPECT_EQ(missing.Open("missing.bin", FILE_MODE_READ), 0);
    // First re-open silent, the second asks; headless answers No.
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_STREQ(MessageBoxLastText(), "File access error, retry?");
    EXPECT_TRUE(Logged("ERROR : File access error, giving up: 'missing.bin'"));

    WriteBytes("ten.bin", Pattern(10));
    cFileRetry f;
    ASSERT_EQ(f.Open("ten.bin", FILE_MODE_READ), 1);
    EXPECT_EQ(f.GetKnownSize(), 10);
    unsigned char buf[32];
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(f.GetPosition(), 4);
    // Asking for more than the file holds returns what is there.
    MessageBoxResetState();
    // The position is 4 of 10, so 6 bytes are left. Reaching the end counts as a short read, not
    // as an access error, and no question is asked.
    EXPECT_EQ(f.Read(buf, 32), 6);
    EXPECT_EQ(f.GetPosition(), 10);
    EXPECT_EQ(MessageBoxShownCount(), 0);
    // This seek and the 2-byte read leave the position at 5, the place where the re-opened file
    // must go on.
    EXPECT_EQ(f.Seek(3), 3);
    EXPECT_EQ(f.Read(buf, 2), 2);
    EXPECT_EQ(buf[0], Pattern(10)[3]);

    // The kept position survives a close and re-open.
    f.Close();
    ASSERT_EQ(f.Open("ten.bin", FILE_MODE_READ), 1);
    EXPECT_EQ(f.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], Pattern(10)[5]);
}

} // namespace
