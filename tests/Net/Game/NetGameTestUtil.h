// The network modes under test: the application's clock, flags, level
// requests and console lines stood in by the test, a script machine whose
// table "Rec" records every callback as a line, and raw UDP peers that
// speak the packet format by hand on 127.0.0.1.
#pragma once

#include "Entities/Entity.h"
#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/Libs/LibTestMachine.h"
#include "LuaInterface/Libs/NetLib.h"
#include "Net/Game/GameClient.h"
#include "Net/Game/GameServer.h"
#include "Net/NetBrowser.h"
#include "Net/NetData.h"
#include "Net/NetFlagsForTest.h"
#include "Net/NetHooks.h"
#include "Net/NetModes.h"
#include "Net/NetVars.h"
#include "Net/transport.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "platform/net/NetSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

inline uint32_t& TestNow() {
    static uint32_t now = 1000;
    return now;
}
inline std::vector<std::string>& LevelRequests() {
    static std::vector<std::string> requests;
    return requests;
}
inline std::vector<std::string>& ConsoleLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A port nobody holds now.
inline int FreePort() {
    NetSocket s = NetSockOpen();
    NetSockBind(s, 0);
    const int port = NetSockLocalPort(s);
    NetSockClose(s);
    return port;
}

inline sNetSockAddr Local(int port) {
    return NetSockAddrFromHost(0x7F000001u, uint16_t(port));
}

// One packet as a peer of the link sees it.
struct RawPacket {
    int ack = 0;
    Bytes reliable; // the message without its sequence byte
    int sequence = -1;
    Bytes unreliable;
    Bytes raw;
};

// A peer on a socket of its own that builds and reads packets by hand.
class RawPeer {
public:
    RawPeer() {
        socket = NetSockOpen();
        NetSockBind(socket, 0);
    }
    ~RawPeer() { NetSockClose(socket); }
    int Port() const { return NetSockLocalPort(socket); }
    void SendRaw(const Bytes& b, int port) { NetSockSendTo(socket, b.data(), int(b.size()), Local(port)); }
    // A packet with the current acknowledgement, an optional reliable
    // message (numbered in turn) and an unreliable payload.
    void Send(int port, const Bytes& message = {}, const Bytes& unreliable = {}) {
        Bytes p;
        p.push_back(uint8_t(ack));
        const int r = message.empty() ? 0 : int(message.size()) + 1;
        p.push_back(uint8_t(r));
        p.push_back(uint8_t(r >> 8));
        if (r) {
            p.push_back(uint8_t(sequence & 0x7F));
            p.insert(p.end(), message.begin(), message.end());
            sequence = (sequence + 1) & 0x7F;
        }
        p.insert(p.end(), unreliable.begin(), unreliable.end());
        SendRaw(p, port);
    }
    // The next datagram within the wait, or an empty one.
    Bytes TakeRaw(int waitMs = 500) {
        unsigned char buffer[65536];
        if (NetSockWaitReadable(socket, waitMs) <= 0)
            return {};
        sNetSockAddr from;
        const int n = NetSockRecvFrom(socket, buffer, sizeof buffer, &from);
        last = from;
        return n > 0 ? Bytes(buffer, buffer + n) : Bytes();
    }
    // The next packet; a new reliable message is acknowledged from now on.
    bool Take(RawPacket* out, int waitMs = 500) {
        *out = RawPacket();
        Bytes b = TakeRaw(waitMs);
        if (b.size() < 3)
            return false;
        out->raw = b;
        out->ack = b[0] & 0x7F;
        const int r = LoadLE16(&b[1]);
        if (r > 0 && 3 + r <= int(b.size())) {
            out->sequence = b[3] & 0x7F;
            if (r > 1 && out->sequence == ((ack + 1) & 0x7F)) {
                ack = out->sequence;
                out->reliable.assign(b.begin() + 4, b.begin() + 3 + r);
            }
        }
        if (3 + r < int(b.size()))
            out->unreliable.assign(b.begin() + 3 + r, b.end());
        return true;
    }
    NetSocket socket = 0;
    int ack = 127;
    int sequence = 0;
    sNetSockAddr last;
};

inline Bytes JoinMessage(const std::string& password, int kind = NET_CL_JOIN) {
    Bytes m{uint8_t(kind), 0xBA, 0xCE, 0x01, 0x01, uint8_t(password.size())};
    m.insert(m.end(), password.begin(), password.end());
    return m;
}

inline Bytes TextMessage(int kind, const std::string& text) {
    Bytes m{uint8_t(kind), uint8_t(text.size())};
    m.insert(m.end(), text.begin(), text.end());
    return m;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const std::string& l : lines)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

// A world with walking characters, the script machine with "Net", the
// application's hooks and a callback recorder.
class NetGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorldServices() = sWorldServices{};
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        LuaInstallNetLibrary();
        m.Start();
        ASSERT_NE(nullptr, m.L);
        TestNow() = 1000;
        LevelRequests().clear();
        ConsoleLines().clear();
        sNetAppHooks& h = NetAppHooks();
        h.clockMs = [] { return TestNow(); };
        h.levelName = [] { return "Levels/Crypt"; };
        h.requestLevelLoad = [](const char* name) { LevelRequests().push_back(name); };
        h.executeConsoleLine = [](const char* line) { ConsoleLines().push_back(line); };
        SetTestNetFlags(NET_FLAG_SERVER);
        // Each callback adds "name(arg,arg,...)" to Calls.
        ASSERT_EQ(
            m.Run(
                "Calls = {} Rec = {} "
                "for _, n in ipairs({'Join','Exit','Chat','Usr','Create','After','Player','Browse','Master'}) do "
                "  Rec[n] = function(...) local t = {} for i = 1, select('#', ...) do "
                "  t[i] = tostring(select(i, ...)) end Calls[#Calls + 1] = n .. '(' .. table.concat(t, ',') .. ')' end "
                "end"),
            "");
        NetSetDisconnectWait(50);
    }
    void TearDown() override {
        if (IsServerActive()) {
            NetSetSendInterval(10);
            StopServer("");
        }
        if (IsClientActive())
            StopClient();
        StopBrowser();
        NetServerClose();
        NetClientClose();
        NetSetDisconnectWait(2000);
        NetSetDrainLimit(10000);
        NetSetSendInterval(100);
        NetTimeOut.SetValue(240000);
        LogNetData.SetValue(0);
        UseServerPassword.SetValue(0);
        ServerPassword.SetValue("glavorn");
        ServerRemotePassword.SetValue("");
        ServerDataRateLimit.SetValue(20480);
        ClientPPS.SetValue(20);
        ClientRemotePassword.SetValue("");
        MasterServerAddress.SetValue("");
        MasterServerPort.SetValue(5000);
        HeartbeatTime.SetValue(60.0f);
        SetClientConnectionStatus("");
        if (cGvar* type = FindGvar("ServerType")) {
            type->SetFlag(GV_READONLY, false);
            static_cast<cSGvar*>(type)->SetValue("DeathMatch");
        }
        m.Stop();
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        NetAppHooks() = sNetAppHooks();
        SetTestNetFlags(0);
    }
    // Every recorded callback, joined by ";".
    std::string Calls() { return m.Eval("table.concat(Calls, ';')"); }
    void Callback(cPyGvar& callback, const char* function) { ASSERT_TRUE(callback.SetValue(function)); }
    std::string Log() const { return LibTestMachine::Log(); }
    bool Logged(const std::string& fragment) const { return Log().find(fragment) != std::string::npos; }

    LibTestMachine m;
    cWorld* world = nullptr;
};
