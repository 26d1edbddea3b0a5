// The "Net" library from Lua: letters and results of each function, the
// server-only functions on a client, CloseClient with and without a level
// and the data queries without a mode.
#include "LibTestMachine.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Libs/NetLib.h"
#include "Net/Game/GameClient.h"
#include "Net/Game/GameServer.h"
#include "Net/NetBrowser.h"
#include "Net/NetHooks.h"
#include "Net/NetModes.h"
#include "Net/msgman.h"
#include "Net/transport.h"
#include "platform/NeedsLocalhost.h"
#include "platform/net/NetSocket.h"

#include <string>
#include <vector>

namespace {

// Drives the network library through small Lua expressions, with Eval turning the results into one
// comma-joined string to compare. The fixture replaces two application hooks: the clock stands at
// 1000, and level requests are appended to g_levels instead of loading anything. A test therefore
// sees both what a script call returned and which levels it asked for, in order. Server, client
// and browser modes are process-wide state, so TearDown stops all three whichever one the test
// started.
std::vector<std::string> g_levels;

// Binding to port 0 lets the system choose an unused port, which is read back before the socket
// closes. The number is not reserved afterwards, so it should be used soon.
int FreePort() {
    NetSocket s = NetSockOpen();
    NetSockBind(s, 0);
    const int port = NetSockLocalPort(s);
    NetSockClose(s);
    return port;
}

// The network library is installed before m.Start(), as Start does with its own libraries ahead of
// LuaStart. If an assertion in SetUp fails, the test body is skipped but TearDown still runs, so
// its steps must work without any mode started.
class NetLib : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallNetLibrary();
        m.Start();
        ASSERT_NE(nullptr, m.L);
        g_levels.clear();
        NetAppHooks().clockMs = [] { return 1000u; };
        NetAppHooks().requestLevelLoad = [](const char* name) { g_levels.push_back(name); };
        NetSetDisconnectWait(20);
    }
    // The hooks are reset last, so whatever the three stops and the closing script machine call
    // still reaches the recording versions.
    void TearDown() override {
        NetSetSendInterval(10);
        StopServer("");
        StopClient();
        StopBrowser();
        NetSetDisconnectWait(2000);
        m.Stop();
        NetAppHooks() = sNetAppHooks();
    }
    std::string E(const std::string& exprs) { return m.Eval(exprs); }
    LibTestMachine m;
};

// Each result is the joined text of all values returned: ",,0" is three results, two empty strings
// and a zero.
TEST_F(NetLib, WithoutAModeEverythingAnswersEmpty) {
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"Net.IsServer()", "0"},
        {"Net.IsClient()", "0"},
        {"Net.IsMaster()", "0"},
        {"Net.GetServerData()", ",,0"},
        {"Net.GetClientData()", ",0"},
        {"Net.GetMyClientShip()", "0"},
        {"Net.ServerChangeLevel('Levels/Menu')", ""},
        {"Net.AddResource('Sword')", ""},
        {"Net.ModifyUsrData(0)", ""},
        {"Net.CloseServer('Levels/Menu')", "0"},
        {"Net.CloseClient()", "0"},
        {"Net.DoneBrowser()", "0"},
        {"Net.Kick('net0')", "0"},
        {"Net.SendUsrString(-1, 'x')", "0"},
        {"Net.SendChatString(0, 'x')", "0"},
        {"Net.SendCtrlString('Game.Quit()')", "0"},
        {"Net.SendMasterString('x')", "0"},
        {"Net.PingInetSvrs()", "0"},
        {"Net.GetPing('player')", "0"},
        {"Net.GetBotName()", "net256"},
        {"Net.GetObjName()", "net513"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(E(c.call), c.result) << c.call;
    // The table includes level names passed to ServerChangeLevel and CloseServer; without a server
    // neither may request a load.
    EXPECT_TRUE(g_levels.empty());
    // Letters are checked: no argument where none is taken, the right kinds.
    EXPECT_NE(E("Net.IsServer(1)").rfind("ERR:", 0), std::string::npos);
    // rfind with position 0 tests for a prefix only: it gives 0 when the text begins with "ERR:",
    // and npos otherwise.
    EXPECT_NE(E("Net.InitServer('Levels/Crypt', 'two', 0)").rfind("ERR:", 0), std::string::npos);
    EXPECT_NE(E("Net.InitClient()").rfind("ERR:", 0), std::string::npos);
}

TEST_F(NetLib, AServerFromScripts) {
    SKIP_WITHOUT_LOCALHOST(); // the server names itself by it
    const std::string port = std::to_string(FreePort());
    EXPECT_EQ(E("Net.InitServer('Levels/Crypt', 2, " + port + ")"), "1");
    EXPECT_EQ(E("Net.IsServer(), Net.IsClient()"), "1,0");
    EXPECT_EQ(E("Net.GetServerData()"), std::string(GetServerHostName()) + ",127.0.0.1," + port);
    // A running server refuses the other two modes with 0, and IsServer must stay in force for the
    // calls that follow.
    EXPECT_EQ(E("Net.InitClient('127.0.0.1', " + port + ")"), "0");
    EXPECT_EQ(E("Net.InitBrowser(0, '127.0.0.1')"), "0");
    EXPECT_EQ(E("Net.ModifyUsrData(600)"), "0");
    EXPECT_EQ(E("Net.ServerChangeLevel('Levels/Menu')"), "1");
    NetSetSendInterval(10);
    EXPECT_EQ(E("Net.CloseServer('Levels/menu')"), "1");
    // Starting, changing level and closing each request one load. The lower-case "menu" tells the
    // closing request from the earlier change to "Menu", and shows that names arrive with their
    // case unchanged.
    EXPECT_EQ(g_levels, (std::vector<std::string>{"Levels/Crypt", "Levels/Menu", "Levels/menu"}));
    EXPECT_EQ(E("Net.IsServer()"), "0");
}

// The peer is a bare bound socket that never answers, so InitClient returns 1 without waiting for
// a reply.
TEST_F(NetLib, AClientFromScriptsClosesWithAndWithoutALevel) {
    NetSocket server = NetSockOpen();
    ASSERT_TRUE(NetSockBind(server, 0));
    const std::string port = std::to_string(NetSockLocalPort(server));
    EXPECT_EQ(E("Net.InitClient('127.0.0.1', " + port + ")"), "1");
    EXPECT_EQ(E("Net.IsClient(), Net.GetClientData()"), "1,127.0.0.1," + port);
    EXPECT_EQ(E("Net.GetMyClientShip()"), "0"); // no entity named yet
    // Server-only functions give no result at all, not 0.
    EXPECT_EQ(E("select('#', Net.ServerChangeLevel('Levels/Menu')), select('#', Net.AddResource('Sword')), "
                "select('#', Net.ModifyUsrData(0))"),
              "0,0,0");
    EXPECT_EQ(E("Net.SendChatString(-1, 'hi')"), "1");
    EXPECT_EQ(E("Net.SendCtrlString('Game.Quit()')"), "0");
    EXPECT_EQ(E("Net.CloseClient()"), "1");
    EXPECT_TRUE(g_levels.empty());
    EXPECT_EQ(E("Net.InitClient('127.0.0.1', " + port + ")"), "1");
    // Only the close that names a level requests a load; g_levels was still empty after the first
    // one, so exactly one entry is expected.
    EXPECT_EQ(E("Net.CloseClient('Levels/menu')"), "1");
    EXPECT_EQ(g_levels, (std::vector<std::string>{"Levels/menu"}));
    EXPECT_EQ(E("Net.IsClient()"), "0");
    NetSockClose(server);
}

TEST_F(NetLib, TheBrowserFromScripts) {
    NetSocket server = NetSockOpen();
    ASSERT_TRUE(NetSockBind(server, 0));
    const std::string port = std::to_string(NetSockLocalPort(server));
    EXPECT_EQ(E("Net.InitBrowser(" + port + ", '127.0.0.1')"), "1");
    EXPECT_EQ(NetTransportMode(), NET_MODE_BROWSER);
    EXPECT_EQ(E("Net.IsMaster(), Net.PingInetSvrs()"), "0,0");
    // While it browses, neither mode starts, and the browser keeps running.
    EXPECT_EQ(E("Net.InitServer('Levels/Crypt', 2, " + std::to_string(FreePort()) + ")"), "0");
    EXPECT_EQ(E("Net.InitClient('127.0.0.1', " + port + ")"), "0");
    EXPECT_EQ(NetTransportMode(), NET_MODE_BROWSER);
    EXPECT_EQ(E("Net.DoneBrowser()"), "1");
    // The first call ended the browser, so a second one finds nothing to stop and answers 0.
    EXPECT_EQ(E("Net.DoneBrowser()"), "0");
    NetSockClose(server);
}

} // namespace
