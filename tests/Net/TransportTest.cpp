// The transport on 127.0.0.1, on both socket backends, against a raw socket
// of the test: the server's description and refusals, the client's
// refusals and the client's deafness to anyone but its server.
#include "NetTestUtil.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetVars.h"
#include "platform/NeedsLocalhost.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The world's variable, which this program does not link.
cSGvar ServerTypeForTest("ServerType", "DeathMatch", GV_PRG_CFG | GV_COMMAND, "Type of server game.\n");

// Level takes no arguments, so a test passes its level name through this global. Only the pointer
// is kept, so what it points to must live as long as the hook may be called; the tests use
// literals.
const char* g_level = "";
const char* Level() {
    return g_level;
}

// Runs each test once for each socket backend. The transport under test is one end of the link and
// the plain socket raw is the other, playing a client towards the server tests and the server
// towards the client test.
class Transport : public ::testing::TestWithParam<const sNetSocketBackend*> {
protected:
    void SetUp() override {
        LoopbackReset();
        // The backend has to be chosen before NetSockOpen, because raw must belong to the same
        // backend as the transport. Binding to port 0 lets the system pick a free port, so runs do
        // not collide on a fixed one.
        SetNetSocketBackend(*GetParam());
        SetTestNetFlags(NET_FLAG_GAME | NET_FLAG_SERVER);
        NetAppHooks().levelName = Level;
        raw = NetSockOpen();
        ASSERT_GT(raw, 0);
        ASSERT_TRUE(NetSockBind(raw, 0));
    }
    // The sockets are closed while their own backend is still installed, and the backend is
    // switched back last. Both ends are closed whichever one the test opened.
    void TearDown() override {
        NetSockClose(raw);
        NetServerClose();
        NetClientClose();
        NetAppHooks() = sNetAppHooks();
        ServerName.SetValue("Unnamed Server");
        UseServerPassword.SetValue(0);
        SetClientConnectionStatus("");
        LoopbackReset();
        SetNetSocketBackend(PosixSocketBackend());
    }
    // Asks for the port at the time of the call: the tests open the server on port 0, so the real
    // number is known only after NetServerOpen.
    sNetSockAddr ServerAddress() const { return NetSockAddrFromHost(kLocalHost, uint16_t(NetLocalPort())); }
    // The wait is bounded, so a missing answer comes back as an empty vector and fails the size
    // check instead of hanging the test.
    std::vector<unsigned char> RawTake() {
        unsigned char buffer[256];
        AwaitDatagram(raw);
        const int n = NetSockRecvFrom(raw, buffer, sizeof buffer, nullptr);
        return n > 0 ? std::vector<unsigned char>(buffer, buffer + n) : std::vector<unsigned char>();
    }
    // The server's receive of one datagram from the raw socket.
    int ServerTakes(const void* data, int length, int* size) {
        // The size goes in as the buffer's capacity and comes back as the datagram's length, so it
        // is set anew before each receive. The result is the sender's slot, or -1 when there is
        // nothing for the caller.
        NetSockSendTo(raw, data, length, ServerAddress());
        static unsigned char buffer[512];
        *size = sizeof buffer;
        return ReceiveOne(buffer, size);
    }
    NetSocket raw = 0;
};

TEST_P(Transport, AQueryIsAnsweredWithTheDescriptionWithoutTakingASlot) {
    ASSERT_TRUE(NetServerOpen(4, 0));
    EXPECT_EQ(NetTransportMode(), NET_MODE_SERVER);
    // One client already holds a slot.
    ASSERT_EQ(NetFindOrAddAddress(NetSockAddrFromHost(kLocalHost, 1)), 0);
    ServerName.SetValue("A server name of forty characters, long.");
    UseServerPassword.SetValue(1);
    g_level = "Levels/Crypt";

    int size = 0;
    // The query is answered inside the receive call: the caller sees -1 and size 0, and the count
    // stays at the one client added above.
    EXPECT_EQ(ServerTakes(kNetQueryDatagram, NET_REFUSAL_SIZE, &size), -1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(NetConnectedCount(), 1);
    std::vector<unsigned char> d = RawTake();
    ASSERT_EQ(d.size(), size_t(NET_DESCRIPTION_SIZE));
    const int port = NetLocalPort();
    // After magic, version and port, byte 6 is the four slots plus the host's own player, 5, and
    // byte 8 is the one client plus that player, 2. Byte 10 is 4 here with a password set and
    // becomes 5 below, when the server is dedicated.
    const std::vector<unsigned char> head = {0xBA, 0xCE, 0x01, 0x01, uint8_t(port), uint8_t(port >> 8), 5, 0, 2, 0, 4};
    EXPECT_EQ(std::vector<unsigned char>(d.begin(), d.begin() + 11), head);
    // The name field runs from 11 to 43, 32 bytes, so 31 of the 40 characters fit before the
    // terminator. The game type then has 16 bytes and the level 32, which leads to byte 91.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&d[11])), "A server name of forty characte");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&d[43])), "DeathMatch");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&d[59])), "Crypt");
    EXPECT_EQ(d[91], 0);

    // A dedicated server counts no player of its own; a short level name is none.
    SetTestNetFlags(NET_FLAG_GAME | NET_FLAG_SERVER | NET_FLAG_DEDICATED);
    // The leading "Levels/" is dropped from the level name. Here nothing remains after it, so the
    // field must be empty and no byte past the end of the text may be read.
    g_level = "Levels/";
    unsigned char description[NET_DESCRIPTION_SIZE];
    NetBuildServerDescription(description);
    EXPECT_EQ(description[6], 4);
    EXPECT_EQ(description[8], 1);
    EXPECT_EQ(description[10], 5);
    EXPECT_EQ(description[59], 0);
    g_level = "";
}

TEST_P(Transport, AFullServerRefusesNewAddressesAndKeepsKnownOnes) {
    ASSERT_TRUE(NetServerOpen(1, 0));
    int size = 0;
    // The first datagram from an unknown address takes a free slot, here the only one, and its
    // data is passed on with that slot's number.
    EXPECT_EQ(ServerTakes("hi", 2, &size), 0);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(NetConnectedCount(), 1);
    // Another sender finds every slot taken.
    NetSocket other = NetSockOpen();
    NetSockSendTo(other, "me too", 6, ServerAddress());
    unsigned char buffer[64];
    size = sizeof buffer;
    // The refused sender's data does not reach the caller, and the refusal goes back to the
    // address it came from.
    EXPECT_EQ(ReceiveOne(buffer, &size), -1);
    AwaitDatagram(other);
    unsigned char refusal[8] = {};
    // The buffer is larger than a refusal, so an answer that is too long would show in the
    // returned size.
    EXPECT_EQ(NetSockRecvFrom(other, refusal, sizeof refusal, nullptr), NET_REFUSAL_SIZE);
    EXPECT_EQ(std::memcmp(refusal, kNetServerFullDatagram, NET_REFUSAL_SIZE), 0);
    NetSockClose(other);
    // The known address keeps its slot.
    EXPECT_EQ(ServerTakes("again", 5, &size), 0);
    EXPECT_EQ(NetConnectedCount(), 1);
    // Slots outside the table are refused by every operation.
    for (int slot : {-1, 1, 1000}) {
        // With one slot open, 1 is the first number past the end, and -1 is what a failed receive
        // returns.
        EXPECT_FALSE(NetSendToSlot("x", 1, slot)) << slot;
        EXPECT_FALSE(NetSendNeedPassword(slot)) << slot;
        EXPECT_FALSE(NetFreeAddress(slot)) << slot;
    }
    EXPECT_TRUE(NetFreeAddress(0));
    // Freeing an empty slot fails and must not lower the count a second time.
    EXPECT_FALSE(NetFreeAddress(0));
    EXPECT_EQ(NetConnectedCount(), 0);
}

TEST_P(Transport, AClientTakesRefusalsFromItsServerOnly) {
    const int serverPort = NetSockLocalPort(raw);
    ASSERT_TRUE(NetClientOpen("127.0.0.1", serverPort));
    EXPECT_EQ(NetTransportMode(), NET_MODE_CLIENT);
    // The client's first datagram tells the raw server where it is.
    NetSendToServer("join", 4);
    sNetSockAddr client;
    unsigned char buffer[64];
    AwaitDatagram(raw);
    // The client was given no port of its own, so the sender address of this datagram is the only
    // way the test learns where to send.
    ASSERT_EQ(NetSockRecvFrom(raw, buffer, sizeof buffer, &client), 4);

    // A refusal from another port is a forgery: ignored.
    NetSocket forger = NetSockOpen();
    // The forger shares the host with the true server and differs only in its port, so the client
    // has to compare both parts of the address.
    NetSockSendTo(forger, kNetNeedPasswordDatagram, NET_REFUSAL_SIZE, client);
    int size = sizeof buffer;
    EXPECT_EQ(ReceiveOne(buffer, &size), -1);
    EXPECT_STREQ(ClientConnectionStatus(), "");
    NetSockClose(forger);

    NetSockSendTo(raw, kNetNeedPasswordDatagram, NET_REFUSAL_SIZE, client);
    size = sizeof buffer;
    EXPECT_EQ(ReceiveOne(buffer, &size), -1);
    // A refusal reports -1 in the size as well, where an answered query on the server left 0. The
    // reason is found in the connection status.
    EXPECT_EQ(size, -1);
    EXPECT_STREQ(ClientConnectionStatus(), "need_password");

    // The length is given as 3 because the bytes contain zeros, which would end a C string early.
    // Ordinary data from the server arrives as slot 0.
    NetSockSendTo(raw, "\x7f\x00\x00", 3, client);
    size = sizeof buffer;
    EXPECT_EQ(ReceiveOne(buffer, &size), 0);
    EXPECT_EQ(size, 3);
}

TEST_P(Transport, NamesResolveAndUnknownOnesFail) {
    // Only the POSIX backend depends on the machine's own localhost, so the loopback run is not
    // skipped.
    if (GetParam() == &PosixSocketBackend())
        SKIP_WITHOUT_LOCALHOST();
    char ip[16];
    sNetSockAddr a;
    ASSERT_NE(NetResolveHost("localhost", ip, &a), nullptr);
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_NE(NetResolveHost("127.0.0.1", ip, &a), nullptr);
    // Look-ups of names that are not this machine's would leave it: none here.
    for (const char* bad : {"127.0.0", "300.1.1.1", "1.2.3.4.5", ""})
        EXPECT_EQ(NetResolveHost(bad, ip, &a), nullptr) << bad;
    EXPECT_FALSE(NetClientOpen("", 28086));
}

std::string g_lookupLog;
void LookupSink(DebugChannel, const char* text, void*) {
    g_lookupLog += text;
}
int g_lookupCalls = 0;
// Plays a name service that finds nothing: it counts the call and leaves the reason that the
// transport is expected to put in its log line.
bool NoHostNames(const char*, sNetSockAddr*, char*, size_t) {
    ++g_lookupCalls;
    NetSockSetLookupError("Name or service not known");
    return false;
}
bool NoHostAddresses(const sNetSockAddr&, char*, size_t) {
    ++g_lookupCalls;
    return false;
}

// A machine whose name service knows nothing (no hosts file, no resolver):
// dotted addresses still open, without a look-up, and every failed look-up
// says which name failed and why.
TEST(TransportNames, DottedAddressesNeedNoLookUpAndFailedLookUpsAreLogged) {
    // A copy of the loopback backend with only the two look-ups replaced; sockets still work, so
    // opening a dotted address can succeed.
    sNetSocketBackend blind = LoopbackSocketBackend();
    blind.lookupName = NoHostNames;
    blind.lookupAddress = NoHostAddresses;
    LoopbackReset();
    SetNetSocketBackend(blind);
    g_lookupLog.clear();
    g_lookupCalls = 0;
    SetDebugSink(LookupSink, nullptr);

    char ip[16] = {};
    sNetSockAddr a;
    EXPECT_STREQ(NetResolveHost("127.0.0.1", ip, &a), "127.0.0.1");
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_EQ(NetSockAddrHostAddress(a), kLocalHost);
    EXPECT_TRUE(NetClientOpen("127.0.0.1", 28086));
    NetClientClose();
    // Covers both the resolve and the open above: neither may have tried a look-up in either
    // direction.
    EXPECT_EQ(g_lookupCalls, 0);
    EXPECT_EQ(g_lookupLog, "");

    struct Case {
        const char* name;
        const char* line;
    };
    // The first two are names, so their lines carry the look-up's reason. The last two cannot be
    // host names or valid addresses, and their lines give the rule for dotted addresses instead.
    const Case cases[] = {
        {"localhost", "ERROR : Net: cannot look up host 'localhost': Name or service not known\n"},
        {"crypt.example", "ERROR : Net: cannot look up host 'crypt.example': Name or service not known\n"},
        {"300.1.1.1", "ERROR : Net: '300.1.1.1' is no host: not a dotted address (four numbers 0-255)\n"},
        {"", "ERROR : Net: '' is no host: not a dotted address (four numbers 0-255)\n"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the exact comparison also proves that one failure writes one
        // line and no more.
        g_lookupLog.clear();
        EXPECT_FALSE(NetClientOpen(c.name, 28086)) << c.name;
        NetClientClose();
        EXPECT_EQ(g_lookupLog, c.line);
    }
    // The sink and the backend are global; later tests would otherwise keep writing to this log
    // and fail their look-ups.
    SetDebugSink(nullptr, nullptr);
    LoopbackReset();
    SetNetSocketBackend(PosixSocketBackend());
}

INSTANTIATE_TEST_SUITE_P(Net, Transport, ::testing::Values(&PosixSocketBackend(), &LoopbackSocketBackend()),
                         [](const ::testing::TestParamInfo<const sNetSocketBackend*>& info) {
                             // The backend's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits and underscores, as the test
                             // framework requires.
                             return std::string(info.param->name);
                         });

} // namespace
