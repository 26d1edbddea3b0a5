// The socket layer on both backends: datagrams between two sockets on
// 127.0.0.1 with the sender's address, the bounded wait, look-ups of this
// machine's names; the loopback backend's dropped, duplicated and held-back
// datagrams.
#include "platform/net/NetLoopback.h"
#include "platform/net/NetSocket.h"
#include "platform/NeedsLocalhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const uint32_t kLocal = 0x7F000001u;

class SocketBackends : public ::testing::TestWithParam<const sNetSocketBackend*> {
protected:
    void SetUp() override {
        LoopbackReset();
        SetNetSocketBackend(*GetParam());
    }
    void TearDown() override {
        LoopbackReset();
        SetNetSocketBackend(PosixSocketBackend());
    }
    // A datagram sent on POSIX sockets arrives after a moment: wait for it.
    int Take(NetSocket s, void* buffer, int size, sNetSockAddr* from) {
        NetSockWaitReadable(s, 2000);
        return NetSockRecvFrom(s, buffer, size, from);
    }
};

TEST_P(SocketBackends, DatagramsArriveWithTheirSender) {
    NetSocket server = NetSockOpen();
    NetSocket client = NetSockOpen();
    ASSERT_GT(server, 0);
    ASSERT_GT(client, 0);
    ASSERT_TRUE(NetSockBind(server, 0));
    const uint16_t port = NetSockLocalPort(server);
    ASSERT_NE(port, 0);
    EXPECT_FALSE(NetSockBind(server, 0)); // bound once

    char buffer[16];
    EXPECT_EQ(NetSockRecvFrom(server, buffer, sizeof buffer, nullptr), -1); // nothing waits
    EXPECT_EQ(NetSockWaitReadable(server, 0), 0);

    ASSERT_EQ(NetSockSendTo(client, "hello", 5, NetSockAddrFromHost(kLocal, port)), 5);
    sNetSockAddr from;
    ASSERT_EQ(Take(server, buffer, sizeof buffer, &from), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(NetSockAddrHostAddress(from), kLocal);
    EXPECT_EQ(NetSockAddrPort(from), NetSockLocalPort(client)); // sending bound the client

    // The answer goes back to the sender; a longer datagram is cut to the buffer.
    ASSERT_EQ(NetSockSendTo(server, "0123456789", 10, from), 10);
    sNetSockAddr back;
    EXPECT_EQ(Take(client, buffer, 4, &back), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(NetSockAddrPort(back), port);

    NetSockClose(client);
    NetSockClose(server);
}

TEST_P(SocketBackends, TheMachinesNamesResolveAndAnAddressWithoutANameDoesNot) {
    if (GetParam() == &PosixSocketBackend())
        SKIP_WITHOUT_LOCALHOST();
    sNetSockAddr a;
    char name[64];
    ASSERT_TRUE(NetSockLookupName("localhost", &a, name, sizeof name));
    EXPECT_EQ(NetSockAddrHostAddress(a), kLocal);
    EXPECT_TRUE(NetSockLookupAddress(NetSockAddrFromHost(kLocal, 0), name, sizeof name));
    EXPECT_FALSE(NetSockLookupName("", &a, name, sizeof name));
}

INSTANTIATE_TEST_SUITE_P(Net, SocketBackends, ::testing::Values(&PosixSocketBackend(), &LoopbackSocketBackend()),
                         [](const ::testing::TestParamInfo<const sNetSocketBackend*>& info) {
                             return std::string(info.param->name);
                         });

// Datagram 0 dropped, 1 held back, 2 duplicated, 3 plain.
eLoopbackFate Script(uint32_t index, const void*, int) {
    const eLoopbackFate fates[] = {LOOPBACK_DROP, LOOPBACK_HOLD, LOOPBACK_DUPLICATE, LOOPBACK_DELIVER};
    return index < 4 ? fates[index] : LOOPBACK_DELIVER;
}

TEST(Loopback, FaultsDropDuplicateAndReorderDatagrams) {
    LoopbackReset();
    SetNetSocketBackend(LoopbackSocketBackend());
    LoopbackSetFaultRule(Script);
    NetSocket a = NetSockOpen(), b = NetSockOpen();
    ASSERT_TRUE(NetSockBind(b, 28086));
    const sNetSockAddr to = NetSockAddrFromHost(kLocal, 28086);
    for (char c : std::string("ABCD"))
        NetSockSendTo(a, &c, 1, to);
    std::string got;
    char c;
    while (NetSockRecvFrom(b, &c, 1, nullptr) == 1)
        got += c;
    EXPECT_EQ(got, "CBCD"); // A lost, B overtaken by C, C twice
    EXPECT_EQ(LoopbackSentCount(), 4u);

    // Nothing leaves 127.0.0.1, and an unheld port loses the datagram.
    LoopbackSetFaultRule(nullptr);
    EXPECT_EQ(NetSockSendTo(a, "x", 1, NetSockAddrFromHost(0x0A000001u, 28086)), 1);
    EXPECT_EQ(NetSockSendTo(a, "x", 1, NetSockAddrFromHost(kLocal, 28087)), 1);
    EXPECT_EQ(NetSockRecvFrom(b, &c, 1, nullptr), -1);
    char name[32];
    EXPECT_FALSE(NetSockLookupName("example.org", nullptr, name, sizeof name));
    LoopbackReset();
    SetNetSocketBackend(PosixSocketBackend());
}

} // namespace
