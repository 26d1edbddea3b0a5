// Client mode against a raw server on 127.0.0.1: the join it sends, its
// settings, the status texts, snapshots that make walking characters and
// name the player, a record it cannot make, the server's reliable kinds and
// the stop.
#include "NetGameTestUtil.h"

#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/SaveVars/SaveVars.h"
#include "Net/Game/NetWorld.h"

#include <cstdio>
#include <cstring>

namespace {

class GameClient : public NetGameTest {
protected:
    void SetUp() override {
        NetGameTest::SetUp();
        SetTestNetFlags(NET_FLAG_GAME);
    }
    void Start() {
        ASSERT_TRUE(StartClient("127.0.0.1", server.Port()));
        ASSERT_STREQ(ClientConnectionStatus(), "connecting");
    }
    // One client step, after a datagram of the raw server had time to arrive.
    bool Update(int stepMs = 60) {
        NetSockWaitReadable(NetCurrentTransport().socket, 200);
        TestNow() += uint32_t(stepMs);
        return ClientUpdate();
    }
    // The raw server's packet to the client.
    void Reply(const Bytes& message = {}, const Bytes& unreliable = {}) {
        server.Send(NetSockAddrPort(server.last), message, unreliable);
    }
    // The server names its level and the client's load of it ends (the
    // application then asks for a full update, acknowledged here): from now
    // on the client reads the server's snapshots. The join must be taken.
    void EnterServerLevel() {
        Reply(LevelMessage("Levels/Crypt"));
        Update();
        RequestServerFullUpdate();
        RawPacket p;
        for (int i = 0; i < 10 && p.reliable != Bytes{NET_CL_FULL_UPDATE}; ++i) {
            Update();
            server.Take(&p, 100);
        }
        ASSERT_EQ(p.reliable, Bytes{NET_CL_FULL_UPDATE});
        Reply();
        Update();
        ASSERT_FALSE(Pending({NET_CL_FULL_UPDATE}));
    }
    static Bytes LevelMessage(const std::string& level) {
        Bytes m{NET_SV_LEVEL, uint8_t(level.size())};
        m.insert(m.end(), level.begin(), level.end());
        m.push_back(0);
        return m;
    }
    // Whether a queued reliable message of the client equals m.
    bool Pending(const Bytes& m) {
        cNetConnection* c = GetClientConnection();
        int length = 0;
        for (int i = 0; c && c->PeekPending(i, &length); ++i) {
            const unsigned char* b = c->PeekPending(i, &length);
            if (Bytes(b + 1, b + length) == m)
                return true;
        }
        return false;
    }
    RawPeer server;
};

TEST_F(GameClient, SendsItsJoinAndClampsItsSettings) {
    ClientPPS.SetValue(0);
    ASSERT_TRUE(CreateSaveVar("LevelVisits", "3", 'i'));
    Start();
    EXPECT_EQ(FindSaveVar("LevelVisits"), nullptr);
    EXPECT_EQ(ClientPPS.GetValue(), 1);
    EXPECT_EQ(NetGetSendInterval(), 1000u);
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p));
    EXPECT_EQ(p.raw[0], 0x7F);
    EXPECT_EQ(p.sequence, 0);
    EXPECT_EQ(p.reliable, JoinMessage("pumice"));
    EXPECT_EQ(LoadLE16(&p.raw[1]), p.reliable.size() + 1);

    // A second start keeps the first link.
    EXPECT_FALSE(StartClient("127.0.0.1", 1234));
    EXPECT_TRUE(Logged("Client already connected at '127.0.0.1':"));
    EXPECT_EQ(GetClientServerPort(), server.Port());
    EXPECT_FALSE(StartServer("Levels/Crypt", 2, FreePort()));
    EXPECT_TRUE(Logged("Impossible to init server: client mode initialized\n"));
    ASSERT_TRUE(StopClient());

    ClientPPS.SetValue(50);
    ASSERT_TRUE(StartClient("127.0.0.1", 0));
    EXPECT_EQ(ClientPPS.GetValue(), 20);
    EXPECT_EQ(NetGetSendInterval(), 50u);
    EXPECT_EQ(GetClientServerPort(), NET_DEFAULT_PORT);
    EXPECT_EQ(NetSockAddrPort(NetCurrentTransport().remote), NET_DEFAULT_PORT);
    EXPECT_STREQ(GetClientServerAddress(), "127.0.0.1");
}

TEST_F(GameClient, StatusTextsFollowTheLink) {
    EXPECT_EQ(GetClientConnectionState(), -1); // what the HUD's label reads
    Start();
    EXPECT_EQ(GetClientConnectionState(), NET_CONNECTING);
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p));
    // A refusal before any packet.
    server.SendRaw({0, 0, 0, 0, 9}, NetSockAddrPort(server.last));
    Update();
    EXPECT_STREQ(ClientConnectionStatus(), "need_password");
    Reply();
    Update();
    EXPECT_STREQ(ClientConnectionStatus(), "connected");
    TestNow() += 6000;
    Update(); // the silence shows when the next packet goes out
    Update();
    EXPECT_STREQ(ClientConnectionStatus(), "server_is_not_responding");
    Reply();
    Update();
    EXPECT_STREQ(ClientConnectionStatus(), "connected");
    // "Full" stays whatever the link does until the script closes it.
    server.SendRaw({0, 0, 0, 0, 8}, NetSockAddrPort(server.last));
    Update();
    EXPECT_STREQ(ClientConnectionStatus(), "server_is_full");
    TestNow() += 6000;
    Update();
    EXPECT_STREQ(ClientConnectionStatus(), "server_is_full");
    SetClientConnectionStatus("connected");
    // The server's disconnect closes the client and falls back to the town.
    Reply({NET_SV_DISCONNECT});
    Update();
    EXPECT_FALSE(IsClientActive());
    EXPECT_EQ(GetClientConnectionState(), -1);
    EXPECT_EQ(LevelRequests().back(), "Levels/Ciudad");
}

TEST_F(GameClient, SnapshotsMakeWalkingCharactersAndNameThePlayer) {
    // The server's snapshot of two players, written from a world of its own.
    cWorld* serverWorld = new cWorld;
    SetWorld(serverWorld);
    serverWorld->CreateEntity("net0", 100, 0, 0, EntityType::WalkChar);
    serverWorld->CreateEntity("net3", 300, 0, 0, EntityType::WalkChar);
    uint8_t full = 0;
    cFileMem& f = NetBeginMessage();
    SetTestNetFlags(NET_FLAG_GAME | NET_FLAG_SERVER);
    WriteSnapshot(f, 3, &full, 0);
    const Bytes snapshot(NetMessageData(), NetMessageData() + NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    delete serverWorld;
    SetWorld(world);
    SetTestNetFlags(NET_FLAG_GAME);

    sNetSnapshotHeader h;
    ASSERT_TRUE(NetReadSnapshotHeader(NetOpenReceived(snapshot.data(), int(snapshot.size())), &h));
    ASSERT_EQ(h.count, 2);
    ASSERT_EQ(h.ownRecord, 0); // the player's record comes first: its callback runs mid-snapshot

    Start();
    // The callback sends a message while the snapshot is still being read.
    ASSERT_EQ(m.Run("function Rec.Hello(name) Rec.Player(name) Net.SendChatString(-1, 'hello from ' .. name) end"), "");
    Callback(ClientSetPlayer, "Rec.Hello");
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p));
    // Before the server's level is loaded here its snapshots make nothing:
    // the load would replace what they made, and the player would be named
    // twice. One comes with the level message, as the server's first does.
    Reply(LevelMessage("Levels/Crypt"), snapshot);
    EXPECT_TRUE(Update());
    EXPECT_EQ(world->FindEntity("net3"), nullptr);
    EXPECT_EQ(Calls(), "");
    Reply({}, snapshot);
    EXPECT_TRUE(Update());
    EXPECT_EQ(world->FindEntity("net3"), nullptr);
    RequestServerFullUpdate(); // the load has ended
    LogNetData.SetValue(1);
    Reply({}, snapshot);
    EXPECT_TRUE(Update());
    LogNetData.SetValue(0);
    char sizeLine[64];
    std::snprintf(sizeLine, sizeof sizeLine, "Size: %04d   PlyId: 000   NumVals: 002\n", int(snapshot.size()));
    EXPECT_TRUE(Logged(sizeLine));
    EXPECT_TRUE(Logged("  ( 0:'net  3'-00) "));
    cEntity* own = world->FindEntity("net3");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsTypeHash(EntityType::WalkChar));
    ASSERT_NE(world->FindEntity("net0"), nullptr);
    EXPECT_STREQ(GetClientOwnEntityName(), "net3");
    EXPECT_EQ(Calls(), "Player(net3)");
    EXPECT_TRUE(Pending(TextMessage(NET_CL_CHAT, "hello from net3")));
    EXPECT_EQ(m.Eval("Net.GetMyClientShip()"), "net3");

    // Kind 6 deletes a walking character only.
    cEntity* other = world->CreateEntity("net7", 0, 0, 0, EntityType::WithLife);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(world->FindEntity("net7"), other);
    EXPECT_FALSE(world->FindEntity("net7")->IsQueuedForDeletion());
    Reply({NET_SV_REMOVE_PLAYER, 7});
    Update();
    EXPECT_FALSE(world->FindEntity("net7")->IsQueuedForDeletion());
    Reply({NET_SV_REMOVE_PLAYER, 0});
    Update();
    EXPECT_TRUE(world->FindEntity("net0")->IsQueuedForDeletion());
}

TEST_F(GameClient, ARecordItCannotMakeAsksForAFullUpdateAndEndsTheSnapshot) {
    Start();
    Callback(ClientCreate, "Rec.Create");
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p));
    EnterServerLevel();
    cFileMem& f = NetBeginMessage();
    sNetSnapshotHeader h;
    h.ownRecord = 0xFFFF;
    h.count = 2;
    NetWriteSnapshotHeader(f, h);
    NetWriteWord(f, 600);
    NetWriteByte(f, 3); // no resource 3
    NetWriteWord(f, 1);
    NetWriteByte(f, 0);
    const Bytes snapshot(NetMessageData(), NetMessageData() + NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    Reply({}, snapshot);
    Update();
    EXPECT_EQ(world->FindEntity("net600"), nullptr);
    EXPECT_EQ(world->FindEntity("net1"), nullptr);
    EXPECT_EQ(Calls(), ""); // no resource name, no script to ask
    EXPECT_TRUE(Pending({NET_CL_FULL_UPDATE}));
}

TEST_F(GameClient, ServerMessagesReachLevelsStringsAndTheRejoin) {
    Start();
    Callback(OnChatString, "Rec.Chat");
    Callback(OnUsrString, "Rec.Usr");
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p)); // the join, acknowledged from now on

    Bytes level{NET_SV_LEVEL, 12};
    for (char c : std::string("Levels/Crypt"))
        level.push_back(uint8_t(c));
    level.push_back(4);
    for (char c : std::string("Race"))
        level.push_back(uint8_t(c));
    Reply(level);
    Update();
    EXPECT_EQ(LevelRequests().back(), "Levels/Crypt");
    EXPECT_STREQ(static_cast<cSGvar*>(FindGvar("ServerType"))->GetValue(), "Race");
    EXPECT_TRUE(FindGvar("ServerType")->IsReadOnly());

    // A level outside the game's data is refused.
    for (const char* outside : {"/etc/passwd", "Levels/../../home", "..", "C:\\Levels\\Crypt"}) {
        Bytes away{NET_SV_LEVEL, uint8_t(std::strlen(outside))};
        away.insert(away.end(), outside, outside + std::strlen(outside));
        away.push_back(0);
        Reply(away);
        Update();
        EXPECT_EQ(LevelRequests().back(), "Levels/Crypt") << outside;
    }
    EXPECT_TRUE(Logged("WARNING : the server's level '/etc/passwd' is no data name: not loaded\n"));

    Reply(TextMessage(NET_SV_CHAT, "hi all"));
    Update();
    Reply(TextMessage(NET_SV_USER_STRING, "round=2"));
    Update();
    EXPECT_EQ(Calls(), "Chat(-1,hi all);Usr(-1,round=2)");
    EXPECT_TRUE(SendChatString(-1, "hello"));
    EXPECT_TRUE(Pending(TextMessage(NET_CL_CHAT, "hello")));
    EXPECT_FALSE(SendCtrlString("Game.Quit()")); // no remote password
    ClientRemotePassword.SetValue("pw");
    EXPECT_TRUE(SendCtrlString("Game.Quit()"));
    EXPECT_TRUE(
        Pending({NET_CL_REMOTE_COMMAND, 2, 'p', 'w', 11, 'G', 'a', 'm', 'e', '.', 'Q', 'u', 'i', 't', '(', ')'}));

    Reply({NET_SV_CHANGE_LEVEL});
    Update();
    EXPECT_TRUE(Pending(JoinMessage("pumice", NET_CL_REJOIN)));
    EXPECT_STREQ(OnChatString.GetValue(), "");

    RequestServerFullUpdate();
    EXPECT_TRUE(Pending({NET_CL_FULL_UPDATE}));
}

TEST_F(GameClient, DamagedOrUnknownServerDataIsDropped) {
    Start();
    Callback(OnChatString, "Rec.Chat");
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p));
    const Bytes snapshotCut{0, 0, 3, 0, 0, 0, 0}; // three records promised, the header cut short
    Reply({42}, snapshotCut);
    EXPECT_TRUE(Update());
    Reply({NET_SV_CHAT, 200, 'x'}, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9});
    EXPECT_TRUE(Update());
    Reply({NET_SV_RESOURCES, 0, 1}); // a chunk without its count
    EXPECT_TRUE(Update());
    Reply({NET_SV_DESCRIPTORS, 5, 0, 1});
    EXPECT_TRUE(Update());
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(world->FindEntity("net9"), nullptr);
    Reply(TextMessage(NET_SV_CHAT, "still here"));
    Update();
    EXPECT_EQ(Calls(), "Chat(-1,still here)");
    EXPECT_TRUE(IsClientActive());
}

TEST_F(GameClient, AStopWhoseLinkWillNotCloseDropsItAtItsLimit) {
    Start();
    NetSetDisconnectWait(600000);
    NetSetDrainLimit(200);
    EXPECT_TRUE(StopClient());
    NetSetDrainLimit(10000);
    EXPECT_TRUE(Logged("WARNING : server link still open after 200 ms: dropped\n"));
    EXPECT_FALSE(IsClientActive());
    EXPECT_EQ(GetClientConnection(), nullptr);
}

TEST_F(GameClient, StopTellsTheServerAndClosesTheMode) {
    EXPECT_FALSE(StopClient());
    Start();
    Update();
    RawPacket p;
    ASSERT_TRUE(server.Take(&p));
    Reply(); // acknowledges the join
    Update();
    EXPECT_TRUE(StopClientAndLoadLevel("Levels/Menu"));
    EXPECT_FALSE(IsClientActive());
    EXPECT_EQ(NetTransportMode(), NET_MODE_NONE);
    EXPECT_EQ(GetClientConnection(), nullptr);
    EXPECT_EQ(LevelRequests().back(), "Levels/Menu");
    bool told = false;
    while (server.Take(&p, 100))
        told |= p.reliable == Bytes{NET_CL_DISCONNECT};
    EXPECT_TRUE(told);
    EXPECT_FALSE(FindGvar("ServerType")->IsReadOnly());
}

} // namespace
