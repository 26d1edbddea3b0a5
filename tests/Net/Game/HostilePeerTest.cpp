// A server under hostile peers, on the in-process loopback: truncated,
// oversized, replayed and out-of-order datagrams, wrong passwords and a
// flood from one address. Whatever comes, the joined player keeps its slot
// and its answers, and the server keeps answering queries and joins.
#include "NetGameTestUtil.h"

#include "platform/net/NetLoopback.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A first datagram as a new client sends it: nothing acknowledged yet, the
// join as reliable message 0.
Bytes JoinDatagram(const std::string& password) {
    const Bytes m = JoinMessage(password);
    Bytes d{0x7F, uint8_t(m.size() + 1), 0, 0};
    d.insert(d.end(), m.begin(), m.end());
    return d;
}

class HostilePeers : public NetGameTest {
protected:
    void SetUp() override {
        LoopbackReset();
        SetNetSocketBackend(LoopbackSocketBackend());
        NetGameTest::SetUp();
        port = FreePort();
        player.reset(new RawPeer);
        ASSERT_TRUE(StartServer("Levels/Crypt", 2, port));
        ASSERT_FALSE(Join(*player).empty());
        ASSERT_EQ(NetConnectedCount(), 1);
        ASSERT_EQ(m.Run("Calls = {}"), "");
    }
    void TearDown() override {
        player.reset();
        NetGameTest::TearDown();
        LoopbackReset();
        SetNetSocketBackend(PosixSocketBackend());
    }
    bool Update() {
        TestNow() += 100;
        return ServerUpdate();
    }
    bool Exchange(RawPeer& peer, RawPacket* answer, const Bytes& message = {}) {
        peer.Send(port, message);
        Update();
        return peer.Take(answer, 0);
    }
    std::vector<Bytes> Join(RawPeer& peer, const std::string& password = "") {
        std::vector<Bytes> messages;
        RawPacket p;
        if (!Exchange(peer, &p, JoinMessage(password)))
            return messages;
        for (int i = 0; i < 40 && !p.reliable.empty(); ++i) {
            messages.push_back(p.reliable);
            if (!Exchange(peer, &p))
                break;
        }
        return messages;
    }
    // The player's next packet carrying a reliable message, built by hand
    // with the sequence given (the peer's own counter is left alone).
    Bytes PlayerPacket(const Bytes& message, int sequence) const {
        Bytes p{uint8_t(player->ack), uint8_t(message.size() + 1), uint8_t((message.size() + 1) >> 8),
                uint8_t(sequence & 0x7F)};
        p.insert(p.end(), message.begin(), message.end());
        return p;
    }
    // A chat callback is spent by its call: armed again before every step,
    // so that a message taken twice shows twice.
    bool ArmedUpdate() {
        Callback(OnChatString, "Rec.Chat");
        return Update();
    }
    // Steps the server until nothing waits for it (bounded).
    void Drain() {
        for (int i = 0; i < 400; ++i)
            if (!ArmedUpdate() && NetSockWaitReadable(NetCurrentTransport().socket, 0) <= 0)
                break;
        RawPacket p;
        while (player->Take(&p, 0)) {
        }
    }
    // The joined player is still there and served: its chat gets through
    // once, and the server answers a browser's query.
    void ExpectPlayerKept(const char* what) {
        Drain();
        ASSERT_EQ(m.Run("Calls = {}"), "");
        RawPacket p;
        Callback(OnChatString, "Rec.Chat");
        EXPECT_TRUE(Exchange(*player, &p, TextMessage(NET_CL_CHAT, "still here"))) << what;
        EXPECT_EQ(Calls(), "Chat(0,still here)") << what;
        EXPECT_EQ(NetConnectedCount(), 1) << what;
        cEntity* e = world->FindEntity("net0");
        ASSERT_NE(e, nullptr) << what;
        EXPECT_FALSE(e->IsQueuedForDeletion()) << what;
        RawPeer browser;
        browser.SendRaw(Bytes(kNetQueryDatagram, kNetQueryDatagram + 5), port);
        Update();
        EXPECT_EQ(browser.TakeRaw(0).size(), size_t(NET_DESCRIPTION_SIZE)) << what;
    }
    // A second player can still join: no slot was taken by the hostile peers.
    void ExpectSecondJoin(const char* what, const std::string& password = "") {
        RawPeer second;
        EXPECT_FALSE(Join(second, password).empty()) << what;
        EXPECT_EQ(NetConnectedCount(), 2) << what;
    }

    // Made once the loopback is in place: a peer opens its socket at once.
    std::unique_ptr<RawPeer> player;
    int port = 0;
};

TEST_F(HostilePeers, TruncatedDatagramsAreDropped) {
    const Bytes chat = PlayerPacket(TextMessage(NET_CL_CHAT, "cut"), player->sequence);
    Bytes join = JoinDatagram("");
    // Every cut of the player's chat, then every cut of a stranger's join,
    // each stranger on a socket of its own.
    for (size_t n = 0; n < chat.size(); ++n)
        player->SendRaw(Bytes(chat.begin(), chat.begin() + long(n)), port);
    Drain();
    EXPECT_EQ(Calls(), "");
    std::vector<RawPeer> strangers(join.size());
    for (size_t n = 0; n < join.size(); ++n)
        strangers[n].SendRaw(Bytes(join.begin(), join.begin() + long(n)), port);
    Drain();
    ExpectPlayerKept("truncated");
    ExpectSecondJoin("truncated");
}

TEST_F(HostilePeers, OversizedDatagramsAreDropped) {
    // The largest datagram there is, claiming a reliable part longer still;
    // one whose reliable part is all there but longer than the server reads;
    // and a stranger's join of the largest size.
    Bytes huge(65507, 'x');
    huge[0] = uint8_t(player->ack);
    huge[1] = 0xFF;
    huge[2] = 0xFF;
    player->SendRaw(huge, port);
    Bytes longChat = PlayerPacket(TextMessage(NET_CL_CHAT, std::string(200, 'y')), 99);
    longChat.resize(65507, 'z');
    player->SendRaw(longChat, port);
    RawPeer stranger;
    Bytes join = JoinDatagram("");
    join.resize(65507, 0);
    stranger.SendRaw(join, port);
    Drain();
    EXPECT_EQ(Calls(), "");
    ExpectPlayerKept("oversized");
}

TEST_F(HostilePeers, ReplayedDatagramsAreTakenOnce) {
    const Bytes chat = PlayerPacket(TextMessage(NET_CL_CHAT, "once"), player->sequence);
    player->sequence = (player->sequence + 1) & 0x7F;
    for (int i = 0; i < 20; ++i)
        player->SendRaw(chat, port);
    Drain();
    EXPECT_EQ(Calls(), "Chat(0,once)");
    // The player's join, played again: no second player.
    Bytes join = JoinDatagram("");
    for (int i = 0; i < 5; ++i)
        player->SendRaw(join, port);
    Drain();
    EXPECT_EQ(world->FindEntity("net1"), nullptr);
    ExpectPlayerKept("replayed");
}

TEST_F(HostilePeers, OutOfOrderMessagesWaitForTheirTurn) {
    const int next = player->sequence;
    // Messages from the future and from the past are not taken.
    for (int ahead : {1, 2, 5, 64, 127})
        player->SendRaw(PlayerPacket(TextMessage(NET_CL_CHAT, "ahead"), next + ahead), port);
    Drain();
    EXPECT_EQ(Calls(), "");
    // Then the one in turn, and the one after it sent before it.
    const Bytes first = PlayerPacket(TextMessage(NET_CL_CHAT, "first"), next);
    const Bytes second = PlayerPacket(TextMessage(NET_CL_CHAT, "second"), next + 1);
    player->SendRaw(second, port);
    player->SendRaw(first, port);
    Drain();
    EXPECT_EQ(Calls(), "Chat(0,first)");
    player->SendRaw(second, port);
    Drain();
    EXPECT_EQ(Calls(), "Chat(0,first);Chat(0,second)");
    player->sequence = (next + 2) & 0x7F;
    ExpectPlayerKept("out of order");
}

TEST_F(HostilePeers, WrongPasswordsNeitherJoinNorDropThePlayer) {
    UseServerPassword.SetValue(1);
    ServerPassword.SetValue("secret");
    const Bytes wrong = JoinDatagram("Secret");
    std::vector<RawPeer> strangers(20);
    for (RawPeer& s : strangers)
        for (int i = 0; i < 3; ++i)
            s.SendRaw(wrong, port);
    // The joined player sending a wrong password keeps its place.
    player->SendRaw(wrong, port);
    Drain();
    for (RawPeer& s : strangers)
        EXPECT_EQ(s.TakeRaw(0), (Bytes{0, 0, 0, 0, 9}));
    EXPECT_EQ(world->FindEntity("net1"), nullptr);
    EXPECT_EQ(Log().find("Secret"), std::string::npos);
    ExpectPlayerKept("wrong passwords");
    ExpectSecondJoin("wrong passwords", "secret");
}

TEST_F(HostilePeers, AFloodFromOneAddressNeitherStallsTheServerNorStarvesThePlayer) {
    // A bounded flood from one socket: queries, junk and joins cut short,
    // with the player's chat in the middle of it.
    RawPeer flooder;
    const Bytes query(kNetQueryDatagram, kNetQueryDatagram + 5);
    const Bytes kinds[] = {query, {0x7F}, {1, 2, 3, 4, 5, 6, 7, 8}, {0x7F, 7, 0, 0, NET_CL_JOIN, 0xBA}};
    const int kFlood = 4000;
    for (int i = 0; i < kFlood / 2; ++i)
        flooder.SendRaw(kinds[i % 4], port);
    player->Send(port, TextMessage(NET_CL_CHAT, "through"));
    for (int i = kFlood / 2; i < kFlood; ++i)
        flooder.SendRaw(kinds[i % 4], port);
    // Each step takes a bounded share of the flood: the chat gets through
    // within a few steps, and no step runs long.
    const auto start = std::chrono::steady_clock::now();
    int steps = 0;
    while (Calls().empty() && steps < 200) {
        ArmedUpdate();
        ++steps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(Calls(), "Chat(0,through)");
    EXPECT_LT(steps, 200);
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(NetConnectedCount(), 1);
    ExpectPlayerKept("flood");
    ExpectSecondJoin("flood");
}

} // namespace
