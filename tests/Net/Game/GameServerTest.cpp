// Server mode against raw peers on 127.0.0.1: queries, joins and their
// refusals (password, magic, full server, short datagrams), what a new
// client is sent, snapshots under the byte-rate limit, chat, user strings
// and remote commands, kicks, descriptor changes, level changes, a client
// timing out, heartbeats and the stop.
#include "NetGameTestUtil.h"

#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/SaveVars/SaveVars.h"
#include "platform/NeedsLocalhost.h"

#include <algorithm>
#include <cstring>

namespace {

// Drives one server by hand against raw peers. The server runs only inside ServerUpdate and reads
// its time from TestNow, so timeouts and spacing follow the steps a test takes and not the real
// speed of the machine. Start must come before any exchange, since it fills in the port the peers
// send to.
class GameServer : public NetGameTest {
protected:
    // The server names itself by "localhost".
    void SetUp() override {
        // The base set-up comes before the skip because googletest runs TearDown even for a
        // skipped test, and that expects the base state to exist.
        NetGameTest::SetUp();
        SKIP_WITHOUT_LOCALHOST();
    }
    // The ASSERTs leave only this helper when they fail; the calling test goes on. The default of
    // two slots leaves room for a second client, and slot 1 stays empty in tests that join just
    // one.
    void Start(int slots = 2) {
        port = FreePort();
        ASSERT_TRUE(StartServer("Levels/Crypt", slots, port));
        ASSERT_EQ(LevelRequests().back(), "Levels/Crypt");
    }
    // One server step after the peer's datagram has arrived.
    bool Update() {
        // This wait is in real time and ends as soon as a datagram arrives. After 500 ms of
        // nothing the step still runs, so a test that expects silence does not hang.
        NetSockWaitReadable(NetCurrentTransport().socket, 500);
        // Ten steps make one second on the test clock, however long the waits really took.
        TestNow() += 100;
        return ServerUpdate();
    }
    // Sends, steps the server and gives the answer (false: none).
    bool Exchange(RawPeer& peer, RawPacket* answer, const Bytes& message = {}, const Bytes& unreliable = {}) {
        // With both parts left empty the packet still acknowledges what the peer has received,
        // which is how callers draw the next reliable message out of the server.
        peer.Send(port, message, unreliable);
        Update();
        return peer.Take(answer, 300);
    }
    // Joins and acknowledges until the server has nothing reliable left;
    // gives every reliable message received.
    std::vector<Bytes> Join(RawPeer& peer, const std::string& password = "") {
        // An empty result means the join got no answer or an answer without a reliable message, so
        // callers assert that it is not empty before they go on.
        std::vector<Bytes> messages;
        RawPacket p;
        if (!Exchange(peer, &p, JoinMessage(password)))
            return messages;
        // A packet without a reliable message marks the end of the set-up. The bound of 40 stops
        // the loop if the server repeats a message for ever.
        for (int i = 0; i < 40 && !p.reliable.empty(); ++i) {
            messages.push_back(p.reliable);
            if (!Exchange(peer, &p))
                break;
        }
        return messages;
    }
    int port = 0;
};

// Reads a text stored as a length byte and its characters, and gives "?" when the length byte or
// the text would run past the end, so a damaged message fails a comparison and is not read out of
// bounds.
std::string Text(const Bytes& b, size_t at) {
    return at < b.size() && at + 1 + b[at] <= b.size()
               ? std::string(b.begin() + long(at) + 1, b.begin() + long(at) + 1 + b[at])
               : "?";
}

TEST_F(GameServer, AnswersQueriesWithItsCounts) {
    ServerName.SetValue("Crypt Match");
    Start(3);
    RawPeer browser;
    browser.SendRaw(Bytes(kNetQueryDatagram, kNetQueryDatagram + 5), port);
    Update();
    Bytes d = browser.TakeRaw();
    ASSERT_EQ(d.size(), 92u);
    EXPECT_EQ(LoadLE16(&d[4]), port);
    EXPECT_EQ(LoadLE16(&d[6]), 4); // three slots and the server's own player
    // The server's own player is counted here, so the answer says 1 while NetConnectedCount, which
    // counts linked clients, is still 0.
    EXPECT_EQ(LoadLE16(&d[8]), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&d[11]), "Crypt Match");
    // Only the last part of the level's path is sent: "Levels/Crypt" arrives as "Crypt".
    EXPECT_STREQ(reinterpret_cast<const char*>(&d[59]), "Crypt");
    EXPECT_EQ(NetConnectedCount(), 0);
    ServerName.SetValue("Unnamed Server");
}

TEST_F(GameServer, AJoinGetsLevelResourcesDescriptorsAndAnInactiveEntity) {
    Start();
    // Added before the join, so that the set-up has a resource to list; its index is 0 as the
    // first one.
    ASSERT_EQ(AddResource("Sword"), 0);
    Callback(OnClientJoin, "Rec.Join");
    // A join carrying a descriptor: the callback gets its fields.
    sNetClientDescriptor d;
    std::strcpy(d.usrName, "Wren");
    std::strcpy(d.modelName, "Kestrel");
    d.maxLife = 300;
    std::strcpy(d.weaponBay, "Whip");
    d.tgtype = 7;
    cFileMem& f = NetBeginMessage();
    NetBuildJoinWithDescriptor(f, NET_CL_JOIN, "", d);
    // The bytes are copied out before NetScratchDone gives the shared message buffer back, after
    // which they may be overwritten.
    Bytes join(NetMessageData(), NetMessageData() + NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);

    RawPeer client;
    std::vector<Bytes> got;
    RawPacket p;
    ASSERT_TRUE(Exchange(client, &p, join));
    // The same loop as in Join, written out because p is needed afterwards: it ends holding the
    // packet without a reliable message, whose unreliable part is checked at the end.
    for (int i = 0; i < 20 && !p.reliable.empty(); ++i) {
        got.push_back(p.reliable);
        ASSERT_TRUE(Exchange(client, &p));
    }
    // Three is a minimum. Only the first two messages and the last one have a fixed place, so the
    // resources may take more than one message.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0][0], NET_SV_LEVEL);
    EXPECT_EQ(Text(got[0], 1), "Levels/Crypt");
    // The second text starts after the kind byte, the length byte and the first text: with
    // "Levels/Crypt" that is 2 + 12 = 14.
    EXPECT_EQ(Text(got[0], 2 + got[0][1]), "DeathMatch");
    EXPECT_EQ(got[1][0], NET_SV_RESOURCES);
    EXPECT_EQ(got.back()[0], NET_SV_DESCRIPTORS);

    EXPECT_EQ(NetConnectedCount(), 1);
    cEntity* e = world->FindEntity("net0");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->IsActive());
    EXPECT_STREQ(static_cast<cObjEntity*>(e)->GetNetUserName(), "Wren");
    // The order is entity, model, life, user name, five fields the descriptor above leaves unset,
    // weapon bay and type.
    EXPECT_EQ(Calls(), "Join(net0,Kestrel,300,Wren,,,,,,Whip,7)");
    // Snapshots ride on every answer.
    EXPECT_GE(p.unreliable.size(), size_t(NET_SNAPSHOT_HEADER_SIZE));
}

TEST_F(GameServer, JoinsAreRefusedForPasswordsMagicShortDatagramsAndAFullServer) {
    Start(1);
    UseServerPassword.SetValue(1);
    ServerPassword.SetValue("secret");
    // A refusal is a bare datagram of four zero bytes and a reason code, sent without opening a
    // link.
    const Bytes needPassword{0, 0, 0, 0, 9}, full{0, 0, 0, 0, 8};
    struct Case {
        const char* what;
        Bytes datagram;
        Bytes reply;
    };
    Bytes wrongMagic{0x7F, 8, 0, 0, 6, 0xBB, 0xCE, 1, 1, 6, 's', 'e', 'c', 'r', 'e', 't'};
    Bytes wrongPassword{0x7F, 8, 0, 0, 6, 0xBA, 0xCE, 1, 1, 6, 's', 'e', 'c', 'r', 'e', 'T'};
    Bytes cutPassword{0x7F, 8, 0, 0, 6, 0xBA, 0xCE, 1, 1, 6, 's', 'e', 'c'};
    Bytes cutMagic{0x7F, 8, 0, 0, 6, 0xBA};
    Bytes notAJoin{0x7F, 2, 0, 0, 3, 0xBA, 0xCE, 1, 1};
    // A password that fails is answered, so the player can be asked for it; the other datagrams
    // get silence, which TakeRaw gives as empty Bytes.
    const Case cases[] = {
        {"wrong password", wrongPassword, needPassword},
        {"password cut short", cutPassword, needPassword},
        {"wrong magic", wrongMagic, {}},
        {"magic cut short", cutMagic, {}},
        {"chat from a stranger", notAJoin, {}},
        {"three bytes", {0x7F, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        // A new peer for each case keeps a late reply to one datagram from being taken as the
        // answer to the next.
        RawPeer peer;
        peer.SendRaw(c.datagram, port);
        Update();
        EXPECT_EQ(peer.TakeRaw(100), c.reply) << c.what;
        EXPECT_EQ(NetConnectedCount(), 0) << c.what;
    }
    EXPECT_EQ(world->FindEntity("net0"), nullptr);
    EXPECT_EQ(Log().find("secret"), std::string::npos); // never logged

    RawPeer first, second;
    EXPECT_FALSE(Join(first, "secret").empty());
    // The password is right and the server was started with one slot, which the first peer holds,
    // so the refusal can only be for the full server.
    second.Send(port, JoinMessage("secret"));
    Update();
    EXPECT_EQ(second.TakeRaw(), full);
    EXPECT_EQ(NetConnectedCount(), 1);
}

TEST_F(GameServer, AnEmptyPasswordIsAJoinWithLengthZero) {
    Start();
    UseServerPassword.SetValue(1);
    ServerPassword.SetValue("");
    RawPeer peer;
    EXPECT_FALSE(Join(peer, "").empty());
    EXPECT_EQ(NetConnectedCount(), 1);
    EXPECT_NE(world->FindEntity("net0"), nullptr);
}

TEST_F(GameServer, SnapshotsAreSpacedByTheRateLimitAndItsFloor) {
    Start();
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    // Set after the join, so that the low rate does not slow the set-up. ServerSendRated itself
    // raises the variable to its floor of 512 at the next send.
    ServerDataRateLimit.SetValue(100);
    Bytes data(256, 0xAB);
    // A second after the last step, to get clear of the spacing left by the packets of the join.
    const uint32_t now = TestNow() + 1000;
    // The result is the size of the whole packet, headers included, hence more than the 256 bytes
    // of data. The spacing is worked out from it and not from the data.
    const int sent = ServerSendRated(now, 0, int(data.size()), data.data());
    ASSERT_GT(sent, 256);
    EXPECT_EQ(ServerDataRateLimit.GetValue(), 512);
    // The time the packet takes at 512 bytes a second, in milliseconds. A packet of 264 bytes
    // would give 264 * 1000 / 512 = 515, so a send after 514 ms returns 0 and one after 515 ms
    // goes out.
    const uint32_t spacing = uint32_t(sent) * 1000u / 512u;
    EXPECT_EQ(ServerSendRated(now + spacing - 1, 0, 4, data.data()), 0);
    EXPECT_GT(ServerSendRated(now + spacing, 0, 4, data.data()), 0);
    EXPECT_EQ(ServerSendRated(now + 100000, 1, 4, data.data()), 0); // no client in slot 1
    ServerDataRateLimit.SetValue(5000000);
    // Far enough ahead that no spacing is left; the call is made for its clamping of the limit to
    // 1000000.
    ServerSendRated(now + 200000, 0, 4, data.data());
    EXPECT_EQ(ServerDataRateLimit.GetValue(), 1000000);
}

TEST_F(GameServer, ChatUserStringsAndRemoteCommands) {
    Start();
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    Callback(OnChatString, "Rec.Chat");
    Callback(OnUsrString, "Rec.Usr");
    RawPacket p;
    Exchange(peer, &p, TextMessage(NET_CL_CHAT, "hello"));
    Exchange(peer, &p, TextMessage(NET_CL_USER_STRING, "score=3"));
    // The 0 is the slot of the client that sent the text.
    EXPECT_EQ(Calls(), "Chat(0,hello);Usr(0,score=3)");

    // Builds kind, password length, password, line length and line. Both lengths are single bytes,
    // so neither text may be longer than 255.
    auto remote = [&](const std::string& password, const std::string& line) {
        Bytes m{NET_CL_REMOTE_COMMAND, uint8_t(password.size())};
        m.insert(m.end(), password.begin(), password.end());
        m.push_back(uint8_t(line.size()));
        m.insert(m.end(), line.begin(), line.end());
        RawPacket answer;
        Exchange(peer, &answer, m);
    };
    remote("", "Game.Quit()"); // no remote password: refused
    ServerRemotePassword.SetValue("opensesame");
    // One password is wrong in its last letter only and the next is empty; together with the
    // attempt made before a password was set, none of the three may reach the console.
    remote("opensesamE", "Game.Quit()");
    remote("", "Game.Quit()");
    EXPECT_TRUE(ConsoleLines().empty());
    remote("opensesame", "Game.SetValue(\"x\", 1)");
    ASSERT_EQ(ConsoleLines().size(), 1u);
    EXPECT_EQ(ConsoleLines()[0], "Game.SetValue(\"x\", 1)");
    // Checked after refused and accepted commands alike, so neither path may write the password to
    // the log.
    EXPECT_EQ(Log().find("opensesame"), std::string::npos);

    // The server's strings go out to a client or to all.
    EXPECT_TRUE(SendChatString(-1, "to all"));
    EXPECT_TRUE(SendUsrString(0, "to you"));
    EXPECT_FALSE(SendUsrString(1, "nobody"));
    std::vector<Bytes> got;
    // A packet carries at most one reliable message, so two rounds would be enough; the other two
    // would show a message that should not have been sent.
    for (int i = 0; i < 4; ++i)
        if (Exchange(peer, &p) && !p.reliable.empty())
            got.push_back(p.reliable);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], TextMessage(NET_SV_CHAT, "to all"));
    EXPECT_EQ(got[1], TextMessage(NET_SV_USER_STRING, "to you"));
}

TEST_F(GameServer, DamagedOrUnknownMessagesFromAClientAreDropped) {
    Start();
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    Callback(OnChatString, "Rec.Chat");
    RawPacket p;
    const Bytes messages[] = {
        {99},                   // an unknown kind
        {NET_CL_CHAT, 50, 'a'}, // a text running past the message
        {NET_CL_REMOTE_COMMAND, 9},
        {NET_CL_JOIN, 0xBA}, // a rejoin cut inside its magic
    };
    // Each message travels with three stray bytes of unreliable data. The server must drop both
    // and still answer, which shows the link is kept.
    for (const Bytes& m : messages)
        EXPECT_TRUE(Exchange(peer, &p, m, {0xFF, 0x00, 0x13}));
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(ConsoleLines().empty());
    // A good message after the bad ones proves that the callback works, so the empty call list
    // above does mean that the damaged texts were dropped.
    Exchange(peer, &p, TextMessage(NET_CL_CHAT, "still here"));
    EXPECT_EQ(Calls(), "Chat(0,still here)");
    EXPECT_EQ(NetConnectedCount(), 1);
}

TEST_F(GameServer, KicksAndDescriptorChanges) {
    EXPECT_FALSE(ServerModifyUsrData(0));
    EXPECT_TRUE(Logged("WARNING : ServerModifyUsrData() : Not server mode.\n"));
    Start();
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    // A value that is easy to find again in the descriptor message checked below.
    static_cast<cObjEntity*>(world->FindEntity("net0"))->SetNetType(42);
    // An entity with a number but no client behind it: its descriptor can be sent out, yet it
    // cannot be kicked.
    world->CreateEntity("net300", 0, 0, 0, EntityType::WithLife);

    EXPECT_TRUE(ServerModifyUsrData(0));
    EXPECT_TRUE(Logged("SetLocalData()->net0\n"));
    EXPECT_FALSE(ServerModifyUsrData(1));
    EXPECT_TRUE(Logged("WARNING : ServerModifyUsrData(1) : Client does not exists.\n"));
    EXPECT_FALSE(ServerModifyUsrData(600));
    EXPECT_TRUE(Logged("WARNING : ServerModifyUsrData(600) : Out of clients range.\n"));
    EXPECT_TRUE(ServerModifyUsrData(300));
    RawPacket p;
    std::vector<Bytes> got;
    for (int i = 0; i < 4; ++i)
        if (Exchange(peer, &p) && !p.reliable.empty())
            got.push_back(p.reliable);
    ASSERT_EQ(got.size(), 2u);
    // Kind 5, one entry: number, user name, type.
    EXPECT_EQ(got[0], (Bytes{NET_SV_DESCRIPTORS, 1, 0, 0, 0, 0, 42, 0, 0, 0}));
    // The entity number is stored low byte first: 300 is 0x012C, sent as 0x2C, 1.
    EXPECT_EQ(got[1], (Bytes{NET_SV_DESCRIPTORS, 1, 0, 0x2C, 1, 0, 0, 0, 0, 0}));

    // The refused names are an entity without a client, a name without the "net" prefix, the
    // prefix without a number, and a slot nobody holds.
    EXPECT_FALSE(KickClient("net300"));
    EXPECT_FALSE(KickClient("player"));
    EXPECT_FALSE(KickClient("net"));
    EXPECT_FALSE(KickClient("net1"));
    EXPECT_TRUE(KickClient("net0"));
    ASSERT_TRUE(Exchange(peer, &p));
    EXPECT_EQ(p.reliable, (Bytes{NET_SV_DISCONNECT}));
}

TEST_F(GameServer, ChangingLevelTellsEveryClientAndAsksForTheLevel) {
    EXPECT_FALSE(ServerChangeLevel("Levels/Menu"));
    Start();
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    Callback(OnClientJoin, "Rec.Join");
    EXPECT_TRUE(ServerChangeLevel("Levels/Menu"));
    EXPECT_EQ(LevelRequests().back(), "Levels/Menu");
    EXPECT_STREQ(OnClientJoin.GetValue(), ""); // callbacks are the new level's to set
    RawPacket p;
    ASSERT_TRUE(Exchange(peer, &p));
    EXPECT_EQ(p.reliable, (Bytes{NET_SV_CHANGE_LEVEL}));
    // The client's rejoin repeats the set-up in the new world.
    delete world;
    // Plays the part of the level load. The old entities are gone with their world, so the net0
    // found below must come from the rejoin. SetWorld has to follow before the next server step,
    // because the world set until then has been deleted.
    world = new cWorld;
    SetWorld(world);
    Callback(OnClientJoin, "Rec.Join");
    ASSERT_TRUE(Exchange(peer, &p, JoinMessage("", NET_CL_REJOIN)));
    EXPECT_NE(world->FindEntity("net0"), nullptr);
    // This join carries no descriptor, so the callback still runs but gets empty texts and zeros.
    EXPECT_EQ(Calls(), "Join(net0,,0,,,,,,,,0)");
    EXPECT_EQ(p.reliable[0], NET_SV_LEVEL);
}

TEST_F(GameServer, AClientThatFallsSilentIsDroppedAndTheOthersAreTold) {
    Start();
    RawPeer quiet, loud;
    ASSERT_FALSE(Join(quiet).empty());
    ASSERT_FALSE(Join(loud).empty());
    Callback(OnClientExit, "Rec.Exit");
    NetTimeOut.SetValue(3000);
    RawPacket p;
    std::vector<Bytes> got;
    // With nobody sending, the due client is answered and its silence seen.
    for (int i = 0; i < 40 && !world->FindEntity("net0")->IsQueuedForDeletion(); ++i) {
        TestNow() += 500;
        // Called directly, as Update would wait up to 500 ms of real time in each round for a
        // datagram that nobody sends.
        ServerUpdate();
    }
    for (int i = 0; i < 3; ++i)
        if (Exchange(loud, &p) && !p.reliable.empty())
            got.push_back(p.reliable);
    EXPECT_EQ(Calls(), "Exit(net0,,)");
    EXPECT_TRUE(Logged("Client net0 disconected!\n"));
    EXPECT_EQ(NetConnectedCount(), 1);
    bool told = false;
    for (const Bytes& b : got)
        told |= b == Bytes{NET_SV_REMOVE_PLAYER, 0};
    EXPECT_TRUE(told);
}

// A client that never acknowledges and keeps rejoining: each rejoin's
// level, resources and descriptors replace the ones still waiting, so the
// queue stays short; once it acknowledges, what is left arrives in order.
TEST_F(GameServer, RejoinsOfASilentClientReplaceWhatTheySupersede) {
    Start();
    ASSERT_EQ(AddResource("Sword"), 0);
    RawPeer silent;
    // Reads raw and throws away what has arrived without waiting, so nothing is acknowledged and
    // the peer's socket does not fill up over a thousand rounds.
    auto drain = [&] {
        while (!silent.TakeRaw(0).empty()) {
        }
    };
    silent.Send(port, JoinMessage(""));
    Update();
    drain();
    cNetConnection* c = GetServerConnection(0);
    ASSERT_NE(c, nullptr);
    int most = 0;
    for (int i = 0; i < 1000; ++i) {
        silent.Send(port, JoinMessage("", NET_CL_REJOIN));
        Update();
        drain();
        most = std::max(most, c->PendingCount());
    }
    // A set-up is at least three messages: level, resources and descriptors. Without replacement a
    // thousand rejoins would leave some 3000 waiting; six is room for two sets.
    EXPECT_LE(most, 6);
    std::vector<Bytes> got;
    RawPacket p;
    // From here on the peer acknowledges through Exchange, and each round lets the server move on
    // to its next waiting message.
    for (int i = 0; i < 40; ++i) {
        if (!Exchange(silent, &p))
            break;
        if (!p.reliable.empty())
            got.push_back(p.reliable);
        if (c->PendingCount() == 0)
            break;
    }
    EXPECT_EQ(c->PendingCount(), 0);
    ASSERT_GE(got.size(), 3u);
    EXPECT_LE(got.size(), 6u);
    EXPECT_EQ(got.back()[0], NET_SV_DESCRIPTORS);
    // Counted from the end, because messages of an earlier set-up may arrive before the newest
    // complete set. The ASSERT on the size keeps this index from wrapping below zero.
    EXPECT_EQ(got[got.size() - 3][0], NET_SV_LEVEL);
    EXPECT_EQ(got[got.size() - 2][0], NET_SV_RESOURCES);
}

// Past its pending limit, by messages or by bytes, a client that does not
// acknowledge is closed with a line and dropped at the next step.
TEST_F(GameServer, AClientThatLeavesTooMuchUnacknowledgedIsDropped) {
    Start();
    Callback(OnClientExit, "Rec.Exit");
    struct Case {
        // The small message runs into the limit by count, the large one into the limit by bytes.
        // The division by 60001 allows one byte per message on top of its 60000.
        int size;
        int mostQueued; // broadcasts a link takes before its limit
    } cases[] = {{10, NET_MAX_PENDING}, {60000, NET_MAX_PENDING_BYTES / 60001}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        RawPeer silent;
        silent.Send(port, JoinMessage(""));
        Update();
        cNetConnection* c = GetServerConnection(0);
        ASSERT_NE(c, nullptr);
        Bytes message(size_t(k.size), 'x');
        message[0] = NET_SV_USER_STRING;
        // Ten more than the limit allows. The join's own messages are still waiting as well, so
        // the link closes before the loop ends and the remaining broadcasts meet a closed link.
        for (int i = 0; i < k.mostQueued + 10; ++i)
            ServerBroadcast(message.data(), int(message.size()));
        EXPECT_TRUE(Logged("WARNING : net: link 0 left ")) << Log();
        // Closing the link empties its queue at once. The connection is looked at here, before the
        // next step takes it out of its slot.
        EXPECT_EQ(c->PendingCount(), 0);
        silent.Send(port);
        Update();
        EXPECT_EQ(GetServerConnection(0), nullptr);
        EXPECT_EQ(NetConnectedCount(), 0);
        EXPECT_EQ(Calls(), "Exit(net0,,)");
        // The recorded calls and the log are emptied so that the second case cannot pass on what
        // the first one left.
        ASSERT_EQ(m.Run("Calls = {}"), "");
        LibTestMachine::Log().clear();
    }
}

TEST_F(GameServer, HeartbeatsReachTheMaster) {
    RawPeer master;
    // The master's address, port and period are set before Start, which makes the connection that
    // is checked right after it.
    MasterServerAddress.SetValue("127.0.0.1");
    MasterServerPort.SetValue(master.Port());
    HeartbeatTime.SetValue(0.5f);
    Start();
    EXPECT_TRUE(IsMasterConnected());
    // The clock is set outright and not moved again, so the second update falls at the same
    // instant as the first and must send nothing.
    TestNow() = 2000;
    ServerUpdate();
    const Bytes beat = master.TakeRaw();
    const std::string expected = "HB=52922,257:" + std::to_string(port);
    // The datagram is the text and a closing zero byte, which is left out of the comparison and
    // checked on its own.
    ASSERT_EQ(beat.size(), expected.size() + 1);
    EXPECT_EQ(std::string(beat.begin(), beat.end() - 1), expected);
    EXPECT_EQ(beat.back(), 0);
    ServerUpdate(); // within the period: nothing
    EXPECT_TRUE(master.TakeRaw(100).empty());
}

TEST_F(GameServer, StartAndStopRules) {
    EXPECT_FALSE(StopServer(""));
    EXPECT_FALSE(StartServer("Levels/Crypt", 0, FreePort()));
    EXPECT_FALSE(StartServer("Levels/Crypt", 257, FreePort()));
    // A match starts without the single-player save variables.
    ASSERT_TRUE(CreateSaveVar("LevelVisits", "3", 'i'));
    Start();
    EXPECT_EQ(FindSaveVar("LevelVisits"), nullptr);
    EXPECT_FALSE(StartServer("Levels/Crypt", 2, FreePort()));
    EXPECT_TRUE(Logged("Server already running at"));
    EXPECT_FALSE(StartClient("127.0.0.1", port));
    EXPECT_TRUE(Logged("Impossible to init client mode, Server running !\n"));
    EXPECT_TRUE(IsServerActive());
    EXPECT_EQ(GetServerPort(), port);
    EXPECT_STREQ(GetServerAddressText(), "127.0.0.1");

    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    // StopServer keeps running its links until they close; a short send interval gets the
    // disconnect out early in that wait.
    NetSetSendInterval(10);
    EXPECT_TRUE(StopServer("Levels/Menu"));
    EXPECT_FALSE(IsServerActive());
    EXPECT_EQ(LevelRequests().back(), "Levels/Menu");
    EXPECT_TRUE(Logged("Client net0 disconected!\n"));
    // The peer was told to go.
    bool told = false;
    RawPacket p;
    // The server is already stopped, so this reads what is left in the peer's socket until 100 ms
    // pass without a packet. The disconnect may stand behind other packets, so all of them are
    // looked at.
    while (peer.Take(&p, 100))
        told |= p.reliable == Bytes{NET_SV_DISCONNECT};
    EXPECT_TRUE(told);
}

TEST_F(GameServer, AStopWhoseLinksWillNotCloseDropsThemAtItsLimit) {
    Start();
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    NetSetSendInterval(10);
    NetSetDisconnectWait(600000); // the link would stay open for ten minutes
    // The drain limit is far below the disconnect wait, so the limit is what ends the stop, after
    // 200 ms.
    NetSetDrainLimit(200);
    EXPECT_TRUE(StopServer(""));
    NetSetDrainLimit(10000);
    EXPECT_TRUE(Logged("WARNING : clients still linked after 200 ms: dropped\n"));
    // A dropped link still goes through the client's leave, so its line is logged as for a client
    // that closed properly.
    EXPECT_TRUE(Logged("Client net0 disconected!\n"));
    EXPECT_FALSE(IsServerActive());
    EXPECT_EQ(NetTransportMode(), NET_MODE_NONE);
}

TEST_F(GameServer, ADedicatedServerWaitsForItsClientsAndCountsNoOwnPlayer) {
    SetTestNetFlags(NET_FLAG_SERVER | NET_FLAG_DEDICATED);
    Start(2);
    RawPeer peer;
    ASSERT_FALSE(Join(peer).empty());
    // Nothing due and nothing received: the wait is bounded at 100 ms.
    peer.SendRaw(Bytes(kNetQueryDatagram, kNetQueryDatagram + 5), port);
    // Called directly, since Update would wait for the datagram itself and move the clock, and the
    // server's own wait would not be seen.
    EXPECT_FALSE(ServerUpdate());
    const Bytes d = peer.TakeRaw();
    ASSERT_EQ(d.size(), 92u);
    // Just the two slots: a dedicated server adds no player of its own, so the count of 1 that
    // follows is the joined peer.
    EXPECT_EQ(LoadLE16(&d[6]), 2);
    EXPECT_EQ(LoadLE16(&d[8]), 1);
    EXPECT_EQ(d[10] & 1, 1);
}

} // namespace
