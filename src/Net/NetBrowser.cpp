/*
 * Runs server browsing and the master link over the socket of the current transport. StartBrowser
 * opens that socket, takes the browser mode, allocates the table, installs the reply handlers and
 * sends the first query; StopBrowser undoes this. In between, BrowserPoll drives the work:
 * descriptions that arrive reach OnBrowseReply, which calls the script, and master datagrams reach
 * HandleMasterMessage, whose address lists lead to further queries. BrowseQuery notes the time of
 * a query in the table, and BrowsePing turns it into a ping when the answer comes.
 */
#include "Net/NetBrowser.h"

#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetHooks.h"
#include "Net/transport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

cSGvar MasterServerAddress("MasterServerAddress", "", GV_PRG_CFG | GV_COMMAND, "Master server address for internet.");
cIGvar MasterServerPort("MasterServerPort", 5000, GV_PRG_CFG | GV_COMMAND,
                        "Master server port for internet. (0 = No master) \n");
cFGvar HeartbeatTime("HeartbeatTime", 60.0f, GV_PRG_CFG | GV_COMMAND, "Heartbeat to the master server.\n");
cPyGvar OnNetBrowseCallback("OnNetBrowseCallback", "", 0,
                            "Called every time that server is found in a browsing operation.");
cPyGvar MasterCommandFunc("MasterCommandFunc", "", 0, "MasterCommandFunc(string) (master server sends data)");

static_assert(sizeof(sNetSockAddr) <= 16, "a browse entry keeps a 16-byte socket address");

namespace {

// Owned here; exists from StartBrowser to StopBrowser, so users of it test for null first.
sNetBrowseEntry* g_table = nullptr;
// The base BrowsePing falls back on for a sender that has no entry of its own.
uint32_t g_browseStart = 0;
NetMasterCommand g_masterCommand = nullptr;

// A master message is four zero bytes, a kind byte and a body from offset 5. The shortest list is
// 5 + 6 = 11 bytes, one whole entry.
enum { MASTER_MIN = 7, MASTER_LIST_MIN = 11, MASTER_ENTRY = 6 };

// A field of a foreign description, cut at its size whether or not it ends.
void Field(const unsigned char* at, int size, char* out) {
    int n = 0;
    while (n < size && at[n])
        ++n;
    std::memcpy(out, at, size_t(n));
    out[n] = 0;
}

void ClearUnlessReadOnly(cPyGvar& callback) {
    if (!callback.IsReadOnly())
        callback.SetValue("");
}

void OnBrowseReply(const char* ipText, int ping, const unsigned char* d, int port) {
    // No length is passed in, so the caller must have made sure of 91 bytes: the last field starts
    // at 59 and is 32 long.
    if (LoadLE16(d) != NET_DESCRIPTION_MAGIC || LoadLE16(d + 2) != NET_PROTOCOL_VERSION)
        return;
    // Each buffer is one byte longer than its field, because Field adds a terminator even when the
    // field is full.
    char name[33], type[17], level[33];
    Field(d + 11, 32, name);
    Field(d + 43, 16, type);
    Field(d + 59, 32, level);
    const int players = int16_t(LoadLE16(d + 8));
    const int most = int16_t(LoadLE16(d + 6));
    const int version = LoadLE16(d + 2);
    // The high byte of the version is the major number: 0x0203 prints as 2.3.
    DebugPrintf("Server %02x '%s':%s (%d/%d) Ver %d.%d at %s:%d\n", d[10], name, level, players, most, version >> 8,
                version & 255, ipText, port);
    // The order of the pushes is the order of the script function's arguments, so changing it
    // breaks existing callbacks.
    cPy_Function& f = OnNetBrowseCallback.GetFunction();
    f.PushString(ipText);
    f.PushInt(d[10]);
    f.PushString(name);
    f.PushInt(players);
    f.PushInt(most);
    f.PushInt(version);
    f.PushInt(port);
    f.PushString(type);
    f.PushInt(ping);
    f.PushString(level);
    f.Call(false);
}

int OnBrowsePing(const sNetSockAddr& from) {
    return BrowsePing(from);
}

// Dotted addresses (the broadcast address among them) are taken as they
// stand; names go through the look-up.
bool ResolveTarget(const char* text, sNetSockAddr* out) {
    unsigned v[4];
    char tail;
    if (std::sscanf(text, "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) == 4 && v[0] < 256 && v[1] < 256 &&
        v[2] < 256 && v[3] < 256) {
        *out = NetSockAddrFromHost(v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3], 0);
        return true;
    }
    return NetResolveHost(text, nullptr, out) != nullptr;
}

} // namespace

bool MasterOpen(const char* address, int port) {
    NetSetMasterMessageTest(HandleMasterMessage);
    sNetTransport& t = NetCurrentTransport();
    // Dropped before the arguments are checked, so a failed open leaves the link off even if an
    // earlier one was up.
    t.masterOn = false;
    if (!address || !*address || port <= 0 || port > 65535 || !NetOpenSocket())
        return false;
    sNetSockAddr a;
    if (!NetResolveHost(address, nullptr, &a))
        return false;
    // Only the port of the converted address is used; it must have the same byte order as a
    // sender's port, since HandleMasterMessage compares whole addresses.
    a.port = NetSockAddrFromHost(0, uint16_t(port)).port;
    t.master = a;
    t.masterOn = true;
    return true;
}

bool SendMasterString(const char* text) {
    sNetTransport& t = NetCurrentTransport();
    if (!t.masterOn || !text)
        return false;
    // The length includes the terminating zero: "abc" goes out as 4 bytes.
    NetSockSendTo(t.socket, text, int(std::strlen(text)) + 1, t.master);
    return true;
}

bool IsMasterConnected() {
    return NetCurrentTransport().masterOn;
}

bool StartBrowser(int port, const char* address) {
    sNetTransport& t = NetCurrentTransport();
    // A browser that is already running is refused here too; it has to be stopped first.
    if (t.mode != NET_MODE_NONE) {
        DebugPrintf("WARNING : browser not started: the network is in use (mode %d)\n", t.mode);
        return false;
    }
    if (port < 0 || port > 65535 || !NetOpenSocket())
        return false;
    sNetSockAddr remote;
    // Without an address the query is broadcast to the local network. The mode is not set yet, so
    // on failure only the socket has to be given back.
    if (!ResolveTarget(address && *address ? address : "255.255.255.255", &remote)) {
        NetSockClose(t.socket);
        t.socket = 0;
        return false;
    }
    remote.port = NetSockAddrFromHost(0, uint16_t(port ? port : NET_DEFAULT_PORT)).port;
    t.remote = remote;
    // Must come before the first query, because BrowseQuery refuses to send in another mode.
    t.mode = NET_MODE_BROWSER;
    std::free(g_table);
    // The zeroed memory marks every entry as free, since BrowseQuery takes an all-zero address for
    // a free one.
    g_table = static_cast<sNetBrowseEntry*>(std::calloc(NET_BROWSE_ENTRIES, sizeof(sNetBrowseEntry)));
    g_browseStart = 0;
    NetSetBrowseHandlers(OnBrowseReply, OnBrowsePing);
    // The result is ignored on purpose of flow: browsing by direct or broadcast query works
    // without a master.
    MasterOpen(MasterServerAddress.GetValue(), MasterServerPort.GetValue());
    // Taken after the master's address look-up, so time spent there does not count in the pings of
    // broadcast answers.
    g_browseStart = NetNowMs();
    const bool sent = BrowseQuery(remote);
    // A callback set before a successful start does not outlast it unless it is read-only; scripts
    // set theirs after StartBrowser.
    if (sent)
        ClearUnlessReadOnly(OnNetBrowseCallback);
    return sent;
}

bool StopBrowser() {
    ClearUnlessReadOnly(OnNetBrowseCallback);
    sNetTransport& t = NetCurrentTransport();
    if (t.mode != NET_MODE_BROWSER)
        return false;
    std::free(g_table);
    g_table = nullptr;
    t.mode = NET_MODE_NONE;
    t.masterOn = false;
    NetSetBrowseHandlers(nullptr, nullptr);
    NetSockClose(t.socket);
    t.socket = 0;
    return true;
}

bool BrowseQuery(const sNetSockAddr& address) {
    sNetTransport& t = NetCurrentTransport();
    if (t.mode != NET_MODE_BROWSER || !g_table)
        return false;
    NetSockSendTo(t.socket, kNetQueryDatagram, NET_REFUSAL_SIZE, address);
    sNetBrowseEntry* entry = nullptr;
    for (int i = 0; i < NET_BROWSE_ENTRIES && !entry; ++i)
        if (g_table[i].address == sNetSockAddr())
            entry = &g_table[i];
    // With no free entry the oldest query gives way. The signed difference keeps the order right
    // when the millisecond clock wraps: 0xFFFFFFF0 - 0x10 is -32 as a signed value, so the time
    // before the wrap counts as older.
    if (!entry) {
        entry = &g_table[0];
        for (int i = 1; i < NET_BROWSE_ENTRIES; ++i)
            if (int32_t(g_table[i].queryTime - entry->queryTime) < 0)
                entry = &g_table[i];
    }
    entry->address = address;
    entry->queryTime = NetNowMs();
    return true;
}

int BrowsePing(const sNetSockAddr& address) {
    const uint32_t now = NetNowMs();
    if (g_table)
        for (int i = 0; i < NET_BROWSE_ENTRIES; ++i)
            if (g_table[i].address == address && !(address == sNetSockAddr())) {
                const uint32_t ping = now - g_table[i].queryTime;
                // A further answer from the same address is measured from this one, not from the
                // query.
                g_table[i].queryTime = now;
                return int(ping);
            }
    // Answers to a broadcast end here: the table holds the broadcast address, while each server
    // answers from its own.
    return int(now - g_browseStart);
}

const sNetBrowseEntry* BrowseTable() {
    return g_table;
}

bool PingServers() {
    if (!IsMasterConnected() || NetTransportMode() != NET_MODE_BROWSER || !g_table)
        return false;
    for (int i = 0; i < NET_BROWSE_ENTRIES; ++i)
        if (g_table[i].address.port != 0) {
            // Copied first because the next line clears the entry. Clearing it gives BrowseQuery a
            // free entry, so asking again pushes no other server out.
            const sNetSockAddr a = g_table[i].address;
            g_table[i] = sNetBrowseEntry();
            BrowseQuery(a);
        }
    return true;
}

void BrowserPoll() {
    if (NetTransportMode() != NET_MODE_BROWSER)
        return;
    // Room past a description, so a longer datagram is not cut into one.
    unsigned char buffer[1500];
    int size = sizeof buffer;
    // The buffer is not looked at afterwards; the handlers do their work during this call.
    NetReceive(buffer, &size);
}

bool HandleMasterMessage(const unsigned char* data, int length, const sNetSockAddr& from) {
    const sNetTransport& t = NetCurrentTransport();
    if (!t.masterOn || !data || length < MASTER_MIN || LoadLE32(data) != 0)
        return false;
    // Anyone can send four zero bytes; only the master's own may command.
    if (from != t.master)
        return false;
    if (data[4] == '}') {
        // Entries start at 5, and an incomplete one at the end is dropped: with 20 bytes those at
        // 5 and 11 are read, and 17 + 6 = 23 stops the loop.
        if (t.mode == NET_MODE_BROWSER && length >= MASTER_LIST_MIN)
            for (int at = 5; at + MASTER_ENTRY <= length; at += MASTER_ENTRY) {
                const unsigned char* e = data + at;
                sNetSockAddr a;
                // The address bytes are already in network order and are copied as they are. The
                // port comes low byte first and is converted: 88 13 is 0x1388, port 5000.
                std::memcpy(&a.address, e, 4);
                if (a.address == 0)
                    break;
                const int port = LoadLE16(e + 4);
                a.port = NetSockAddrFromHost(0, uint16_t(port)).port;
                DebugPrintf("IP From Master : %3d.%3d.%3d.%3d:%8d\n", e[0], e[1], e[2], e[3], port);
                BrowseQuery(a);
            }
        // Also true outside browser mode, where the list is ignored, so the transport does not go
        // on to treat it as game traffic.
        return true;
    }
    if (data[4] == '~') {
        char text[NET_DESCRIPTION_SIZE * 16];
        // Longer text is cut to leave room for the zero added below; the datagram itself need not
        // end in one.
        const int n = length - 5 < int(sizeof text) - 1 ? length - 5 : int(sizeof text) - 1;
        std::memcpy(text, data + 5, size_t(n));
        text[n] = 0;
        DebugPrintf("From master:'%s'\n", text);
        if (g_masterCommand)
            g_masterCommand(text);
        return true;
    }
    return false;
}

void NetSetMasterCommand(NetMasterCommand command) {
    g_masterCommand = command;
}

void CallMasterCommandFunc(const char* text) {
    cPy_Function& f = MasterCommandFunc.GetFunction();
    f.PushString(text);
    f.Call(false);
}
