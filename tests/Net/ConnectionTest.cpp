// Connections: the packet bytes, the stop-and-wait reliable messages with
// their acknowledgements and 7-bit sequence numbers, the echo toggle, the
// state machine and its time-outs; delivery in order over the loopback
// backend while datagrams are dropped, duplicated and reordered.
#include "NetTestUtil.h"

#include "Global/Gvar/Gvar.h"
#include "Net/NetVars.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/msgman.h"

#include <string>
#include <vector>

namespace {

// Tests one connection in two ways. Fed hands made-up packets straight to ProcessPacket, which
// shows what each byte does to the acknowledgement, the queue and the state. Link joins a client
// and a server connection over the loopback backend, and Round() carries packets there and back,
// with a fault rule where wanted. Times are plain numbers passed to the calls, so time-outs and
// pings are exact without waiting. The send interval, NetTimeOut, the debug sink and the socket
// backend are global, and whoever changes one puts it back.
typedef std::vector<unsigned char> Bytes;

// A fresh connection fed hand-made packets (no transport mode: nothing is
// sent and the toggle stays).
struct Fed {
    cNetConnection c{0};
    Bytes reliable, unreliable;
    // ul and rl go in as the room in the buffers and come back as the bytes written. The result is
    // 1 for a packet taken and 0 for a damaged one.
    int Feed(uint32_t now, const Bytes& packet) {
        unsigned char u[64], r[64];
        int ul = sizeof u, rl = sizeof r;
        const int taken = c.ProcessPacket(now, packet.data(), int(packet.size()), u, &ul, r, &rl);
        unreliable.assign(u, u + ul);
        reliable.assign(r, r + rl);
        return taken;
    }
};

TEST(Connection, ReliableMessagesAreTakenOnceInSequenceAndAcknowledged) {
    Fed f;
    // 127 is the number before 0 in 7 bits, so a new connection expects sequence 0 first.
    EXPECT_EQ(f.c.GetAck(), 127);
    // A packet is the ack byte, a 16-bit reliable length R with its low byte first, R reliable
    // bytes and then the unreliable payload. R counts the sequence byte, so in the third case R =
    // 3 covers sequence 0 and the message {3, 'a'}, leaving 'z' as payload.
    struct Case {
        Bytes packet;
        Bytes reliable;
        Bytes unreliable;
        int ack;
    } cases[] = {
        {{0x7F, 1, 0, 0x00, 'u'}, {}, {'u'}, 127},       // R = 1: the sequence byte carries nothing
        {{0x7F, 2, 0, 0x01, 'x'}, {}, {}, 127},          // sequence 1 before 0: out of order
        {{0x7F, 3, 0, 0x00, 3, 'a', 'z'}, {3, 'a'}, {'z'}, 0}, // sequence 0 comes first
        {{0x7F, 2, 0, 0x00, 3}, {}, {}, 0},              // its repeat is dropped
        {{0x7F, 2, 0, 0x01, 4}, {4}, {}, 1},
    };
    for (const Case& c : cases) {
        // A repeated or early message is dropped, yet its packet still counts as taken, so the
        // result is 1 in every case.
        EXPECT_EQ(f.Feed(10, c.packet), 1);
        EXPECT_EQ(f.reliable, c.reliable);
        EXPECT_EQ(f.unreliable, c.unreliable);
        EXPECT_EQ(f.c.GetAck(), c.ack);
    }
    EXPECT_EQ(f.c.GetState(), NET_CONNECTED);

    // The peer's ack takes the message in flight off the queue.
    f.c.QueueReliable("m", 1);
    f.c.QueueReliable("n", 1);
    EXPECT_EQ(f.Feed(20, {0x05, 0, 0}), 1); // ack of another sequence
    EXPECT_EQ(f.c.PendingCount(), 2);
    EXPECT_EQ(f.Feed(20, {0x00, 0, 0}), 1); // ack 0: the first message
    EXPECT_EQ(f.c.PendingCount(), 1);
}

int g_damageLines = 0;
void CountDamage(DebugChannel, const char* text, void*) {
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test.
    g_damageLines += std::string(text).rfind("net: damaged packet", 0) == 0;
}

TEST(Connection, DamagedPacketsChangeNothingAndAreLoggedOnce) {
    SetDebugSink(CountDamage, nullptr);
    int packets = 0;
    // The first three are shorter than the three-byte header. The last two announce 9 and 65535
    // reliable bytes but hold two and none.
    for (const Bytes& bad : {Bytes{}, Bytes{0x00}, Bytes{0x00, 1}, Bytes{0x7F, 9, 0, 0x00, 3}, Bytes{0x7F, 0xFF, 0xFF}}) {
        Fed f;
        // Some of the bad packets start with ack 0, which would take this message off the queue if
        // the ack were read before the lengths were checked.
        f.c.QueueReliable("m", 1);
        EXPECT_EQ(f.Feed(10, bad), 0) << bad.size();
        EXPECT_EQ(f.c.GetState(), NET_CONNECTING);
        EXPECT_EQ(f.c.GetAck(), 127);
        EXPECT_EQ(f.c.PendingCount(), 1);
        EXPECT_EQ(f.c.GetLastReceiveTime(), 0u);
        EXPECT_EQ(g_damageLines, ++packets);
    }
    SetDebugSink(nullptr, nullptr);
}

TEST(Connection, AFullUpdateRequestIsQueuedOnceAndADisconnectMessageClosesThePeer) {
    cNetConnection c(0);
    c.RequestFullUpdate();
    c.RequestFullUpdate();
    ASSERT_EQ(c.PendingCount(), 1);
    int length = 0;
    const unsigned char* m = c.PeekPending(0, &length);
    // A pending message begins with its sequence number, so the request is the single byte 5 under
    // sequence 0, and the disconnect below is the byte 2 under sequence 1.
    EXPECT_EQ(Bytes(m, m + length), (Bytes{0x00, 5}));
    c.Disconnect();
    EXPECT_EQ(c.GetState(), NET_DISCONNECTING);
    m = c.PeekPending(1, &length);
    EXPECT_EQ(Bytes(m, m + length), (Bytes{0x01, 2}));

    Fed peer;
    peer.Feed(5, {0x7F, 2, 0, 0x00, 2});
    EXPECT_EQ(peer.c.GetState(), NET_CLOSED);
}

TEST(Connection, SilenceMakesALinkNotRespondingThenClosed) {
    // Both limits are exclusive: 5000 ms of silence is still connected and 5001 is not. A time-out
    // of -1 keeps the link from closing, and one of 3000 closes it before the 5000 ms mark is
    // reached.
    struct Case {
        int timeOut;
        uint32_t silence;
        int state;
    } cases[] = {
        {240000, 5000, NET_CONNECTED},     {240000, 5001, NET_NOT_RESPONDING},
        {240000, 240001, NET_CLOSED},      {-1, 10000000, NET_NOT_RESPONDING},
        {3000, 3001, NET_CLOSED},
    };
    for (const Case& k : cases) {
        NetTimeOut.SetValue(k.timeOut);
        Fed f;
        f.Feed(1000, {0x7F, 0, 0});
        // The silence is noticed when sending, so a packet has to be sent for the state to change.
        f.c.SendPacket(1000 + k.silence, 0, nullptr, 0);
        EXPECT_EQ(f.c.GetState(), k.state) << k.timeOut << " " << k.silence;
        if (k.state == NET_NOT_RESPONDING) {
            // One packet from the peer brings a link that is not responding back to connected.
            f.Feed(1000 + k.silence, {0x7F, 0, 0});
            EXPECT_EQ(f.c.GetState(), NET_CONNECTED);
        }
    }
    NetTimeOut.SetValue(240000);
    // A disconnecting link closes 2000 ms after the last packet it received.
    Fed f;
    f.Feed(1000, {0x7F, 0, 0});
    f.c.Disconnect();
    f.c.SendPacket(3000, 0, nullptr, 0);
    EXPECT_EQ(f.c.GetState(), NET_DISCONNECTING);
    f.c.SendPacket(3001, 0, nullptr, 0);
    EXPECT_EQ(f.c.GetState(), NET_CLOSED);
    EXPECT_FALSE(f.c.KeepAlive(3200, 0));
}

TEST(Connection, TheSendIntervalSpacesPackets) {
    cNetConnection c(0);
    c.SendPacket(1000, 0, nullptr, 0);
    // The next send is due at 1000 + 100, which is 70 ms away at 1030. Once that time has passed
    // the answer is 0 instead of an unsigned wrap.
    EXPECT_EQ(c.TimeUntilNextSend(1030), 70u);
    EXPECT_EQ(c.TimeUntilNextSend(1200), 0u);
    NetSetSendInterval(50);
    EXPECT_EQ(NetGetSendInterval(), 50u);
    EXPECT_EQ(c.TimeUntilNextSend(1030), 20u);
    NetSetSendInterval(100);
}

// ---- over the loopback ---------------------------------------------------

class Link : public ::testing::Test {
protected:
    // The backend must be in place before any socket is opened. UseServer() and UseClient() choose
    // whose transport the following network calls work on, so each open comes after its own
    // switch.
    void SetUp() override {
        LoopbackReset();
        SetNetSocketBackend(LoopbackSocketBackend());
        ends.UseServer();
        ASSERT_TRUE(NetServerOpen(2, 28086));
        ends.UseClient();
        ASSERT_TRUE(NetClientOpen("127.0.0.1", 28086));
        raw = NetSockOpen();
    }
    // The sockets are closed while the loopback backend that opened them is still set.
    void TearDown() override {
        delete serverSide;
        NetSockClose(raw);
        ends.CloseBoth();
        LoopbackReset();
        SetNetSocketBackend(PosixSocketBackend());
    }
    // The server's receive: every waiting packet to the slot's connection.
    void ServerReceives(uint32_t now) {
        ends.UseServer();
        unsigned char buffer[2048];
        for (;;) {
            int size = sizeof buffer;
            const int slot = NetReceive(buffer, &size);
            // Slot and size both at -1 mean that nothing is waiting. Any other negative slot, or a
            // packet shorter than the header, is skipped and the loop goes on.
            if (slot < 0 && size == -1)
                break;
            if (slot < 0 || size < NET_PACKET_HEADER)
                continue;
            // The server's connection is made by the first packet that gets through, with the slot
            // it came in on. Until then serverSide is null, so tests check it before use.
            if (!serverSide)
                serverSide = new cNetConnection(slot);
            unsigned char u[1024], r[1024];
            int ul = sizeof u, rl = sizeof r;
            serverSide->ProcessPacket(now, buffer, size, u, &ul, r, &rl);
            if (rl > 0)
                atServer.emplace_back(r, r + rl);
        }
    }
    void ClientReceives(uint32_t now) {
        ends.UseClient();
        unsigned char u[1024], r[1024];
        for (;;) {
            int ul = sizeof u, rl = sizeof r, slot = 0;
            // A false result ends the loop only with slot -1; otherwise that packet gave nothing
            // to keep and the next one is read.
            if (!clientSide.Receive(now, &slot, u, &ul, r, &rl)) {
                if (slot == -1)
                    break;
                continue;
            }
            if (rl > 0)
                atClient.emplace_back(r, r + rl);
        }
    }
    // One round: the client sends, the server answers.
    void Round(uint32_t now) {
        ends.UseClient();
        clientSide.SendPacket(now, 0, "c", 1);
        ServerReceives(now);
        ends.UseServer();
        if (serverSide)
            serverSide->SendPacket(now, 0, "s", 1);
        ClientReceives(now);
    }

    NetEnds ends;
    cNetConnection clientSide{-1};
    cNetConnection* serverSide = nullptr;
    std::vector<Bytes> atServer, atClient;
    NetSocket raw = 0;
};

TEST_F(Link, PacketBytesCarryTheAckToggleReliablePartAndPayload) {
    ends.UseServer();
    NetServerClose();
    NetSockBind(raw, 28086); // the test's socket stands for the server
    ends.UseClient();
    unsigned char got[64];
    // Three header bytes and three of payload make 6. The second packet has 8: the header, the
    // sequence byte, a three-byte message and one byte of payload.
    EXPECT_EQ(clientSide.SendPacket(10, 0, "pay", 3), 6);
    EXPECT_EQ(NetSockRecvFrom(raw, got, sizeof got, nullptr), 6);
    EXPECT_EQ(Bytes(got, got + 6), (Bytes{0x7F, 0, 0, 'p', 'a', 'y'}));
    clientSide.QueueReliable("\x03hi", 3);
    EXPECT_EQ(clientSide.SendPacket(20, 0, "u", 1), 8);
    EXPECT_EQ(NetSockRecvFrom(raw, got, sizeof got, nullptr), 8);
    EXPECT_EQ(Bytes(got, got + 8), (Bytes{0x7F, 4, 0, 0x00, 3, 'h', 'i', 'u'}));
}

TEST_F(Link, MessagesArriveInOrderThroughLostDuplicatedAndReorderedPackets) {
    // Every fourth datagram lost, every fifth doubled, every seventh held back.
    LoopbackSetFaultRule([](uint32_t i, const void*, int) {
        // The first match wins: datagram 19 fits both of the first two rules and is dropped, and
        // 34 fits the last two and is doubled.
        return i % 4 == 3 ? LOOPBACK_DROP
                          : i % 5 == 4 ? LOOPBACK_DUPLICATE : i % 7 == 6 ? LOOPBACK_HOLD : LOOPBACK_DELIVER;
    });
    // 140 messages each way: the sequence numbers wrap from 127 to 0.
    std::vector<Bytes> sent;
    for (int i = 0; i < 140; ++i) {
        sent.push_back({'m', uint8_t(i), uint8_t(i >> 8)});
        clientSide.QueueReliable(sent.back().data(), 3);
    }
    Round(1000);
    ASSERT_NE(serverSide, nullptr);
    for (const Bytes& m : sent)
        serverSide->QueueReliable(m.data(), 3);
    // The limit of 500 rounds makes a stalled link fail the test instead of hanging it.
    for (uint32_t t = 1010; t < 1010 + 5000 && (atServer.size() < 140 || atClient.size() < 140); t += 10)
        Round(t);
    // Comparing the whole lists catches lost, repeated and misplaced messages alike.
    EXPECT_EQ(atServer, sent);
    EXPECT_EQ(atClient, sent);
    EXPECT_EQ(clientSide.GetState(), NET_CONNECTED);
    EXPECT_EQ(serverSide->GetState(), NET_CONNECTED);
}

TEST_F(Link, TheEchoToggleMeasuresThePing) {
    ends.UseClient();
    clientSide.SendPacket(1000, 0, nullptr, 0);
    ServerReceives(1010);
    ASSERT_NE(serverSide, nullptr);
    ends.UseServer();
    serverSide->SendPacket(1020, 0, nullptr, 0);
    ClientReceives(1040);
    EXPECT_EQ(clientSide.GetPing(), 40u); // from its first packet to the echo
    EXPECT_EQ(clientSide.GetToggle(), 1);
    ends.UseClient();
    clientSide.SendPacket(1050, 0, nullptr, 0);
    ServerReceives(1075);
    // The server sent at 1020 and saw the echo at 1075. The 10 ms the client waited before
    // answering are part of the ping.
    EXPECT_EQ(serverSide->GetPing(), 55u);
}

TEST_F(Link, ADisconnectClosesBothEnds) {
    Round(1000);
    ASSERT_NE(serverSide, nullptr);
    clientSide.Disconnect();
    Round(1100); // the server takes {2} and closes
    EXPECT_EQ(serverSide->GetState(), NET_CLOSED);
    // The server's ack reached the client, which closes after the wait.
    ends.UseClient();
    clientSide.SendPacket(1100 + 2001, 0, nullptr, 0);
    EXPECT_EQ(clientSide.GetState(), NET_CLOSED);
}

} // namespace
