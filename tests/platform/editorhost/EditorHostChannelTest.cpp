// The editor host's line channel: field escapes, the line bound, and the
// socket's safety (mode, one peer of the same user).
#include "platform/editorhost/EditorHostChannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace editorhost;

TEST(EditorHostLines, FieldsRoundTripAndBadEscapesAreMalformed) {
    // Tab separates fields and newline ends a line, so both must be escaped inside a field, and so
    // must the backslash that marks an escape. The empty last field shows as a trailing tab and
    // must survive the way back.
    const std::vector<std::string> fields = {"call", "7", "AddMenu", "a\tb", "line\nbreak", "back\\slash", ""};
    const std::string line = JoinFields(fields);
    EXPECT_EQ(line, "call\t7\tAddMenu\ta\\tb\tline\\nbreak\tback\\\\slash\t");
    std::vector<std::string> back;
    ASSERT_TRUE(SplitFields(line, &back));
    EXPECT_EQ(back, fields);
    struct Case {
        const char* line;
        bool ok;
    };
    // A backslash before an unknown letter or at the end of the line makes the whole line
    // malformed. An empty line is well formed.
    const Case cases[] = {{"flag\tlookAtKey", true}, {"bad\\x", false}, {"ends\\", false}, {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitFields(c.line, &back), c.ok) << c.line;
}

TEST(EditorHostLines, ReaderCutsLinesAndDropsAnOverlongOneWhole) {
    LineReader reader;
    // One complete line and the start of another arrive together. The reader must hold "flag\tsel"
    // until the next feed completes it.
    const std::string text = "ret\t1\t4\nflag\tsel";
    reader.Feed(text.data(), text.size());
    std::string line;
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ(line, "ret\t1\t4");
    EXPECT_FALSE(reader.Next(&line)); // the second is not whole yet
    const std::string rest = "ectKey\n";
    reader.Feed(rest.data(), rest.size());
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ(line, "flag\tselectKey");
    // An overlong line goes, up to its newline; the next one is read.
    const std::string big(kMaxLineBytes + 10, 'x');
    // There is no newline yet, so the reader is over its bound in the middle of a line. "still x"
    // belongs to that same line and goes with it, and the whole counts as one dropped line.
    reader.Feed(big.data(), big.size());
    const std::string after = "still x\nnext\n";
    reader.Feed(after.data(), after.size());
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ(line, "next");
    EXPECT_EQ(reader.DroppedLines(), 1u);
}

TEST(EditorHostLines, BareNamesGoUnderTheRuntimeFolder) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the pointer from getenv may not outlive the setenv below.
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(ResolveSocketPath("ed.sock"), "/run/user/1000/ed.sock");
    EXPECT_EQ(ResolveSocketPath("/tmp/x/ed.sock"), "/tmp/x/ed.sock");
    EXPECT_EQ(ResolveSocketPath(""), "");
    EXPECT_EQ(ResolveSocketPath(std::string(200, 'n')), ""); // too long for a socket address
    ::unsetenv("XDG_RUNTIME_DIR");
    // A bare name has no fallback folder: without the variable the path is empty.
    EXPECT_EQ(ResolveSocketPath("ed.sock"), "");
    if (old)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// Returns a connected descriptor that the caller must close, or -1.
int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr;
    // Zeroing first, and copying one byte less than the field holds, keeps the path terminated.
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class EditorHostSocket : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/duskmire-edhost-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/ed.sock";
    }
    void TearDown() override {
        // The channel closes first, while its folder still exists. The path is then removed for
        // the test that leaves a plain file there, since rmdir only takes an empty folder.
        channel.Close();
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
    std::string folder, path;
    HostChannel channel;
};

TEST_F(EditorHostSocket, ListensPrivatelyTakesOnePeerAndTalksInLines) {
    std::string error;
    ASSERT_TRUE(channel.Listen(path, &error)) << error;
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // With a wait of 0 and nobody connecting, it returns false.
    EXPECT_FALSE(channel.Accept(0));

    // The connection completes in the listening socket's queue, so this thread can connect first
    // and accept afterwards.
    const int peer = Connect(path);
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(channel.Accept(1000));
    // A second peer is closed at once.
    const int second = Connect(path);
    ASSERT_GE(second, 0);
    // The result is true although the newcomer is turned away, since the first peer is still held.
    // Only the refused count tells the two apart.
    EXPECT_TRUE(channel.Accept(200));
    EXPECT_EQ(channel.RefusedPeers(), 1u);
    char byte;
    EXPECT_EQ(::recv(second, &byte, 1, 0), 0); // closed by the game
    ::close(second);

    ASSERT_TRUE(channel.SendLine({"call", "1", "GetTabSize"}));
    // Zeroed, and one byte is held back from recv, so the text is always terminated for the
    // comparison.
    char buffer[64] = {};
    ASSERT_GT(::recv(peer, buffer, sizeof(buffer) - 1, 0), 0);
    EXPECT_STREQ(buffer, "call\t1\tGetTabSize\n");

    // Both lines travel in one send and come out one at a time. The malformed one is handed over
    // with its raw text, and the good line before it is unaffected.
    const char reply[] = "ret\t1\t4\nbad\\q\n";
    ASSERT_EQ(::send(peer, reply, sizeof(reply) - 1, 0), ssize_t(sizeof(reply) - 1));
    ASSERT_TRUE(channel.Receive(1000));
    std::vector<std::string> fields;
    bool malformed = false;
    std::string bad;
    ASSERT_TRUE(channel.NextLine(&fields, &bad, &malformed));
    EXPECT_FALSE(malformed);
    EXPECT_EQ(fields, (std::vector<std::string>{"ret", "1", "4"}));
    ASSERT_TRUE(channel.NextLine(&fields, &bad, &malformed));
    EXPECT_TRUE(malformed);
    EXPECT_EQ(bad, "bad\\q");

    // The peer leaves: the next receive drops it, a new one may come.
    ::close(peer);
    // Receive gives false when the peer has closed, and the channel forgets that peer.
    EXPECT_FALSE(channel.Receive(1000));
    EXPECT_FALSE(channel.HasPeer());
    channel.Close();
    EXPECT_NE(::access(path.c_str(), F_OK), 0); // the socket file goes with the channel
}

TEST_F(EditorHostSocket, AnotherFileInTheWayIsKept) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string error;
    // Listen must fail with a message and leave the regular file at its path alone.
    EXPECT_FALSE(channel.Listen(path, &error));
    EXPECT_FALSE(error.empty());
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

} // namespace
