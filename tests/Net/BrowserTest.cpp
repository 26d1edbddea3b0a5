// The server browser and the master link on 127.0.0.1: descriptions with
// their ping, datagrams of the wrong size, master lists and commands (from
// the master only), the browse table's replacement and the stop.
#include "NetTestUtil.h"

#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetBrowser.h"
#include "Net/NetData.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the browser over datagram sockets on this machine, with Peer objects playing the game
// servers, the master and a stranger. The fixture puts g_now in place of the clock, collects log
// text in g_log and has script callbacks note their arguments in a Lua table that Calls() joins
// into one string. A test starts the browser, learns its address from the sender of the query a
// Peer takes, sends datagrams back and runs Poll() before checking. As g_now moves only when a
// test moves it, pings come out exact.
typedef std::vector<unsigned char> Bytes;

uint32_t g_now = 0;
std::string g_log;

// Binding to port 0 lets the system pick a free port, so several peers can live in one test. The
// socket is closed with the object.
class Peer {
public:
    Peer() {
        socket = NetSockOpen();
        NetSockBind(socket, 0);
    }
    ~Peer() { NetSockClose(socket); }
    int Port() const { return NetSockLocalPort(socket); }
    // Waits up to waitMs for one datagram. An empty result means a time-out, a failed receive or a
    // datagram without bytes. The sender is left in from, which tests use as the browser's
    // address.
    Bytes Take(int waitMs = 300) {
        unsigned char b[512];
        if (NetSockWaitReadable(socket, waitMs) <= 0)
            return {};
        const int n = NetSockRecvFrom(socket, b, sizeof b, &from);
        return n > 0 ? Bytes(b, b + n) : Bytes();
    }
    void SendTo(const Bytes& b, const sNetSockAddr& to) { NetSockSendTo(socket, b.data(), int(b.size()), to); }
    NetSocket socket;
    sNetSockAddr from;
};

void StoreLE16(unsigned char* at, int v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

// The 16-bit fields are stored low byte first. The zero fill ends the texts at offsets 11 and 43,
// while the level takes all of bytes 59 to 90, so a reader has to stop at the field's width.
Bytes Description(int size = NET_DESCRIPTION_SIZE) {
    Bytes d(size_t(size), 0);
    if (size < 60)
        return d;
    StoreLE16(&d[0], NET_DESCRIPTION_MAGIC);
    StoreLE16(&d[2], NET_PROTOCOL_VERSION);
    StoreLE16(&d[4], 28090);
    StoreLE16(&d[6], 5);
    StoreLE16(&d[8], 2);
    d[10] = 4;
    std::memcpy(&d[11], "Crypt Match", 11);
    std::memcpy(&d[43], "DeathMatch", 10);
    std::memset(&d[59], 'L', 32); // a level name that fills its field without an end
    return d;
}

class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 5000;
        g_log.clear();
        NetAppHooks().clockMs = [] { return g_now; };
        SetDebugSink([](DebugChannel, const char* text, void*) { g_log += text; }, nullptr);
        LuaStart();
        L = GetLuaState();
        // Each recorder turns its arguments into text and appends one entry such as Master(hello),
        // so a test can compare the number, order and arguments of the calls in a single string.
        ASSERT_EQ(luaL_dostring(L, "Calls = {} Rec = {} for _, n in ipairs({'Browse','Master'}) do "
                                   "Rec[n] = function(...) local t = {} for i = 1, select('#', ...) do "
                                   "t[i] = tostring(select(i, ...)) end "
                                   "Calls[#Calls + 1] = n .. '(' .. table.concat(t, ',') .. ')' end end"),
                  0);
        NetResetNames();
    }
    // The variables, hooks and sink are global, so they are put back for the next test. The
    // browser stops before Lua closes, while its callbacks still have a state to run in.
    void TearDown() override {
        StopBrowser();
        NetServerClose();
        MasterServerAddress.SetValue("");
        MasterServerPort.SetValue(5000);
        MasterCommandFunc.SetValue("");
        LuaClose();
        SetDebugSink(nullptr, nullptr);
        NetAppHooks() = sNetAppHooks();
    }
    std::string Calls() {
        luaL_dostring(L, "return table.concat(Calls, ';')");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return r;
    }
    // The browser's receive after a datagram had time to arrive, then of
    // anything else waiting, so a stray datagram cannot shift the next poll.
    void Poll() {
        // The socket belongs to the current transport, so the browser must be running here. If
        // nothing arrives within 2000 ms the poll is skipped without a failure, and the checks
        // that follow have to notice.
        const NetSocket s = NetCurrentTransport().socket;
        if (NetSockWaitReadable(s, 2000) <= 0)
            return;
        do
            BrowserPoll();
        while (NetSockWaitReadable(s, 0) > 0);
    }
    void UseMaster(Peer& master) {
        MasterServerAddress.SetValue("127.0.0.1");
        MasterServerPort.SetValue(master.Port());
    }
    lua_State* L = nullptr;
};

TEST_F(Browser, ADescriptionReachesTheCallbackWithItsPing) {
    Peer server;
    ASSERT_TRUE(StartBrowser(server.Port(), "127.0.0.1"));
    EXPECT_EQ(NetTransportMode(), NET_MODE_BROWSER);
    ASSERT_TRUE(OnNetBrowseCallback.SetValue("Rec.Browse"));
    EXPECT_EQ(server.Take(), Bytes(kNetQueryDatagram, kNetQueryDatagram + 5));
    const sNetSockAddr browser = server.from;

    // The query went out at 5000 and the clock now reads 5040, hence the ping of 40 in the
    // callback.
    g_now += 40;
    // 91 and 93 bytes are both the wrong size, and neither may reach the script.
    server.SendTo(Description(91), browser);
    Poll();
    server.SendTo(Description(93), browser);
    Poll();
    EXPECT_EQ(Calls(), "");
    server.SendTo(Description(), browser);
    Poll();
    const std::string level(32, 'L');
    // The current player count (2, offset 8) comes before the maximum (5, offset 6). The version
    // 257 is 0x0101, which the log line below shows as 1.1.
    EXPECT_EQ(Calls(), "Browse(127.0.0.1,4,Crypt Match,2,5,257,28090,DeathMatch,40," + level + ")");
    EXPECT_NE(g_log.find("Server 04 'Crypt Match':" + level + " (2/5) Ver 1.1 at 127.0.0.1:28090\n"),
              std::string::npos);
    // The wrong magic is ignored.
    Bytes other = Description();
    other[0] ^= 1;
    server.SendTo(other, browser);
    Poll();
    EXPECT_EQ(Calls(), "Browse(127.0.0.1,4,Crypt Match,2,5,257,28090,DeathMatch,40," + level + ")");
}

TEST_F(Browser, MasterListsQueryServersAndCommandsReachScripts) {
    Peer master, a, b, stranger;
    UseMaster(master);
    Peer first;
    ASSERT_TRUE(StartBrowser(first.Port(), "127.0.0.1"));
    ASSERT_TRUE(IsMasterConnected());
    ASSERT_TRUE(MasterCommandFunc.SetValue("Rec.Master"));
    // This peer serves to catch the opening query, whose sender address is where the master and
    // the stranger must send.
    first.Take();
    const sNetSockAddr browser = first.from;

    // One list entry is six bytes: the host with its high byte first, then the port with its low
    // byte first.
    auto entry = [](Bytes& list, uint32_t host, int port) {
        list.push_back(uint8_t(host >> 24));
        list.push_back(uint8_t(host >> 16));
        list.push_back(uint8_t(host >> 8));
        list.push_back(uint8_t(host));
        list.push_back(uint8_t(port));
        list.push_back(uint8_t(port >> 8));
    };
    Bytes list{0, 0, 0, 0, '}'};
    entry(list, kLocalHost, a.Port());
    entry(list, kLocalHost, b.Port());
    // A five-byte head and two entries of six bytes make 17.
    ASSERT_EQ(list.size(), 17u);
    // From anyone but the master it is nothing.
    stranger.SendTo(list, browser);
    Poll();
    EXPECT_TRUE(a.Take(100).empty());
    master.SendTo(list, browser);
    Poll();
    EXPECT_EQ(a.Take(), Bytes(kNetQueryDatagram, kNetQueryDatagram + 5));
    EXPECT_EQ(b.Take(), Bytes(kNetQueryDatagram, kNetQueryDatagram + 5));

    Bytes cut{0, 0, 0, 0, '}'};
    // An entry with host 0 ends the list, so b, which follows it, gets no query.
    entry(cut, 0, 1234);
    entry(cut, kLocalHost, b.Port());
    master.SendTo(cut, browser);
    Poll();
    EXPECT_TRUE(b.Take(100).empty());

    const Bytes command{0, 0, 0, 0, '~', 'h', 'e', 'l', 'l', 'o', 0};
    stranger.SendTo(command, browser);
    Poll();
    EXPECT_EQ(Calls(), "");
    master.SendTo(command, browser);
    Poll();
    EXPECT_EQ(Calls(), "Master(hello)");
    EXPECT_NE(g_log.find("From master:'hello'\n"), std::string::npos);

    // Master sends, and the servers queried again on request.
    EXPECT_TRUE(SendMasterString("LIST"));
    // The text is sent with its terminating zero, five bytes for LIST.
    EXPECT_EQ(master.Take(), (Bytes{'L', 'I', 'S', 'T', 0}));
    EXPECT_TRUE(PingServers());
    EXPECT_EQ(a.Take(), Bytes(kNetQueryDatagram, kNetQueryDatagram + 5));
    EXPECT_TRUE(StopBrowser());
    EXPECT_FALSE(IsMasterConnected());
    EXPECT_FALSE(SendMasterString("LIST"));
    EXPECT_FALSE(PingServers());
}

TEST_F(Browser, AFullTableReplacesItsOldestQuery) {
    Peer server;
    ASSERT_TRUE(StartBrowser(server.Port(), "127.0.0.1"));
    EXPECT_FALSE(PingServers()); // no master
    // Ports below the ephemeral range: the queries must not land on sockets
    // of tests running beside this one.
    for (int i = 1; i < NET_BROWSE_ENTRIES; ++i) {
        g_now += 1;
        BrowseQuery(NetSockAddrFromHost(kLocalHost, uint16_t(20000 + i)));
    }
    const sNetBrowseEntry* table = BrowseTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(NetSockAddrPort(table[0].address), server.Port());
    g_now += 1;
    BrowseQuery(NetSockAddrFromHost(kLocalHost, 25000));
    EXPECT_EQ(NetSockAddrPort(table[0].address), 25000);
    EXPECT_EQ(table[0].queryTime, g_now);
    EXPECT_EQ(NetSockAddrPort(table[1].address), 20001);
    // The ping of a known address counts from its query, others from the start.
    g_now += 25;
    EXPECT_EQ(BrowsePing(NetSockAddrFromHost(kLocalHost, 25000)), 25);
    // Port 9 was not queried, so the time since the start counts: NET_BROWSE_ENTRIES - 1 ms in the
    // loop, 1 before the replacement and 25 after it.
    EXPECT_EQ(BrowsePing(NetSockAddrFromHost(kLocalHost, 9)), 25 + NET_BROWSE_ENTRIES);
}

TEST_F(Browser, TheBrowserNeedsTheNetworkToItselfAndStopsOnlyItself) {
    EXPECT_FALSE(StopBrowser());
    ASSERT_TRUE(NetServerOpen(2, 0));
    EXPECT_FALSE(StartBrowser(0, "127.0.0.1"));
    // With a server open, stopping the browser must fail and leave the server's transport running.
    EXPECT_FALSE(StopBrowser());
    EXPECT_EQ(NetTransportMode(), NET_MODE_SERVER);
    NetServerClose();
    // Port 0 queries the default game port.
    ASSERT_TRUE(StartBrowser(0, "127.0.0.1"));
    EXPECT_EQ(NetSockAddrPort(BrowseTable()[0].address), NET_DEFAULT_PORT);
    EXPECT_FALSE(StartBrowser(0, "127.0.0.1"));
    EXPECT_TRUE(StopBrowser());
    EXPECT_EQ(NetTransportMode(), NET_MODE_NONE);
    EXPECT_EQ(BrowseTable(), nullptr);
}

} // namespace
