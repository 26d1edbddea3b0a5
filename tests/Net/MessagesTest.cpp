// Message bytes both ways, the shared encodings (texts, ping codes, entity
// numbers) and the readers' refusal of messages whose fields run past
// their end.
#include "FileSys/AbstractFile/FileMem.h"
#include "Net/NetMessages.h"
#include "Net/msgman.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds messages in the shared message buffer and compares them byte for byte, then feeds
// hand-made bytes to the readers. On the way out NetBeginMessage hands over the buffer, a builder
// writes a kind byte and its fields, and Built copies the result and gives the buffer back. The
// readers take a pointer and a length, fill a message struct and return false when a field does
// not fit. Client and server messages have separate readers and separate kind numbers: 6 is a join
// in one direction and a player removal in the other.
typedef std::vector<unsigned char> Bytes;

// Copies the bytes out before NetScratchDone gives the buffer back; the other way round the vector
// would be filled from a released buffer. Call it once for each NetBeginMessage.
Bytes Built() {
    Bytes b(NetMessageData(), NetMessageData() + NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    return b;
}

TEST(Messages, BuildersWriteTheKindAndBody) {
    NetBuildJoin(NetBeginMessage(), "pw");
    // Words go out low byte first: magic 0xCEBA becomes BA CE. A short text is one length byte and
    // its characters with no terminator, so "pw" becomes 2, 'p', 'w'.
    EXPECT_EQ(Built(), (Bytes{6, 0xBA, 0xCE, 1, 1, 2, 'p', 'w'}));
    NetBuildLevel(NetBeginMessage(), "Levels/Crypt", "Coop");
    EXPECT_EQ(Built(), (Bytes{0, 12, 'L', 'e', 'v', 'e', 'l', 's', '/', 'C', 'r', 'y', 'p', 't', 4, 'C', 'o', 'o', 'p'}));
    NetBuildRemovePlayer(NetBeginMessage(), 3);
    EXPECT_EQ(Built(), (Bytes{6, 3}));
    NetBuildRemoteCommand(NetBeginMessage(), "k", "quit");
    EXPECT_EQ(Built(), (Bytes{8, 1, 'k', 4, 'q', 'u', 'i', 't'}));
    NetBuildKindOnly(NetBeginMessage(), NET_CL_FULL_UPDATE);
    EXPECT_EQ(Built(), (Bytes{5}));
}

TEST(Messages, ShortTextsKeepTheirLengthModulo256AndReadersKeep127) {
    const std::string t300(300, 'a');
    cFileMem& f = NetBeginMessage();
    NetWriteShortText(f, t300.c_str());
    Bytes b = Built();
    // The length is one byte: 300 modulo 256 is 44, and 44 characters follow it, so length and
    // body still agree. One length byte and 44 characters make 45.
    ASSERT_EQ(b.size(), 45u);
    EXPECT_EQ(b[0], 44);
    // Chat texts are cut to 127 before they go out.
    NetBuildClientText(NetBeginMessage(), NET_CL_CHAT, t300.c_str());
    b = Built();
    // Kind, length and 127 characters make 129 bytes; without the cut the length would have
    // wrapped to 44.
    EXPECT_EQ(b.size(), 129u);
    EXPECT_EQ(b[1], 127);

    // A 200-character text is read as its first 127; the next field is intact.
    Bytes m = {NET_SV_LEVEL, 200};
    // The reader keeps 127 characters but has to step over all 200. If it stopped after 127, the
    // next length would be taken from the remaining 'b's and "ok" would be lost.
    m.insert(m.end(), 200, 'b');
    m.insert(m.end(), {2, 'o', 'k'});
    sNetServerMessage s;
    ASSERT_TRUE(NetReadServerMessage(m.data(), int(m.size()), &s));
    EXPECT_EQ(std::string(s.level), std::string(127, 'b'));
    EXPECT_STREQ(s.serverType, "ok");
}

TEST(Messages, AJoinWithoutDescriptorReadsAsEmptyFields) {
    // The message ends right after the password. A missing descriptor is accepted and leaves its
    // fields empty or zero, while one that starts and then breaks off is refused.
    const Bytes m = {6, 0xBA, 0xCE, 1, 1, 2, 'p', 'w'};
    sNetClientMessage c;
    ASSERT_TRUE(NetReadClientMessage(m.data(), int(m.size()), &c));
    EXPECT_EQ(c.kind, NET_CL_JOIN);
    EXPECT_EQ(c.magic, 0xCEBA);
    EXPECT_EQ(c.version, 0x0101);
    EXPECT_STREQ(c.password, "pw");
    EXPECT_STREQ(c.descriptor.usrName, "");
    EXPECT_EQ(c.descriptor.tgtype, 0u);

    sNetClientDescriptor d;
    std::snprintf(d.usrName, sizeof d.usrName, "Kestrel");
    std::snprintf(d.motor[3], sizeof d.motor[3], "m3");
    d.maxLife = 250;
    d.tgtype = 0x01020304;
    NetBuildJoinWithDescriptor(NetBeginMessage(), NET_CL_REJOIN, "", d);
    const Bytes r = Built();
    // The same struct is read into again, so the second message has to replace what the first one
    // left in it.
    ASSERT_TRUE(NetReadClientMessage(r.data(), int(r.size()), &c));
    EXPECT_EQ(c.kind, NET_CL_REJOIN);
    EXPECT_STREQ(c.descriptor.usrName, "Kestrel");
    EXPECT_STREQ(c.descriptor.motor[3], "m3");
    EXPECT_EQ(c.descriptor.maxLife, 250);
    EXPECT_EQ(c.descriptor.tgtype, 0x01020304u);
}

TEST(Messages, FieldsRunningPastTheMessageAreRefused) {
    const Bytes client[] = {
        {},                                // nothing at all
        {NET_CL_CHAT, 5, 'a', 'b'},        // text longer than what is left
        {NET_CL_JOIN, 0xBA},               // word cut short
        {NET_CL_JOIN, 0xBA, 0xCE, 1, 1, 0, 3, 'a', 'b', 'c', 0x10}, // maxLife cut short
        {NET_CL_REMOTE_COMMAND, 1, 'k', 9, 'q'},
    };
    for (const Bytes& m : client) {
        sNetClientMessage c;
        // For the empty message data() may be null, so a reader has to check the length before it
        // looks at the kind byte.
        EXPECT_FALSE(NetReadClientMessage(m.data(), int(m.size()), &c)) << m.size();
    }
    const Bytes server[] = {{}, {NET_SV_LEVEL, 3, 'a'}, {NET_SV_USER_STRING, 200}, {NET_SV_REMOVE_PLAYER}};
    for (const Bytes& m : server) {
        sNetServerMessage s;
        EXPECT_FALSE(NetReadServerMessage(m.data(), int(m.size()), &s)) << m.size();
    }
}

// The expected codes fit 24 * log2(ms + 1), cut to a whole number and capped at 255: 1023 gives 24
// * 10 = 240. Decoding fits 2 to the power code / 24, with 0 kept as 0, so a round trip is not
// exact: 1 ms becomes code 24 and comes back as 2.
TEST(Messages, PingCodesAndTheirDecoding) {
    const struct {
        uint32_t ms;
        int code;
    } codes[] = {{0, 0}, {1, 24}, {1023, 240}, {1578, 254}, {1579, 255}, {4000000000u, 255}};
    for (const auto& c : codes)
        EXPECT_EQ(NetPingCode(c.ms), c.code) << c.ms;
    EXPECT_EQ(NetPingFromCode(0), 0u);
    EXPECT_EQ(NetPingFromCode(24), 2u);
    EXPECT_EQ(NetPingFromCode(240), 1024u);
    EXPECT_EQ(NetPingFromCode(255), 1579u);
}

TEST(Messages, EntityNumbersFollowTheNetPrefix) {
    EXPECT_EQ(NetEntityNumber("net12"), 12);
    EXPECT_EQ(NetEntityNumber("net32000"), 32000);
    // The prefix is matched with its case and at least one digit must follow; anything else gives
    // -1.
    for (const char* none : {"player", "net", "netx", "Net5", ""})
        EXPECT_EQ(NetEntityNumber(none), -1) << none;
}

TEST(Messages, AnEmptySnapshotHeaderIs18Bytes) {
    cFileMem& f = NetBeginMessage();
    sNetSnapshotHeader h;
    h.origin = V3D(1, 2, 3);
    h.pingSlot = 4;
    h.pingCode = 240;
    ASSERT_TRUE(NetWriteSnapshotHeader(f, h));
    const Bytes b = Built();
    ASSERT_EQ(b.size(), size_t(NET_SNAPSHOT_HEADER_SIZE));
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0xFF, 0xFF, 0, 0}));
    sNetSnapshotHeader back;
    ASSERT_TRUE(NetReadSnapshotHeader(NetOpenReceived(b.data(), int(b.size())), &back));
    EXPECT_EQ(back.origin.z, 3.0f);
    EXPECT_EQ(back.pingCode, 240);
    // One byte less than the 18 of a full header is refused.
    EXPECT_FALSE(NetReadSnapshotHeader(NetOpenReceived(b.data(), 17), &back));
}

} // namespace
