/*
 * Opens the socket, sends datagrams through it and sorts what arrives by mode. State is reached
 * through T(), so switching the current transport redirects the calls that follow. NetServerOpen
 * or NetClientOpen must succeed before traffic flows: the first builds the slot table, the second
 * fixes the one peer whose packets are accepted. NetReceive then deals with master messages,
 * queries and refusals itself and hands the caller only link packets, with the slot they belong
 * to. Closing resets the mode and drops the socket, and a later open makes a new one.
 */
#include "Net/transport.h"

#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetHooks.h"
#include "Net/NetVars.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const unsigned char kNetQueryDatagram[NET_REFUSAL_SIZE] = {0x7F, 0x01, 0x00, 0x00, 0x07};
// The two refusals share their first four bytes and differ only in the fifth, 8 or 9. NetReceive
// depends on this: it compares four bytes and then picks the status by the fifth.
const unsigned char kNetServerFullDatagram[NET_REFUSAL_SIZE] = {0x00, 0x00, 0x00, 0x00, 0x08};
const unsigned char kNetNeedPasswordDatagram[NET_REFUSAL_SIZE] = {0x00, 0x00, 0x00, 0x00, 0x09};

namespace {

sNetTransport g_own;
sNetTransport* g_current = &g_own;

sNetTransport& T() {
    return *g_current;
}

// An all-zero address marks a free slot, which is why a calloc'ed table starts out empty.
bool SlotFree(const sNetSockAddr& a) {
    return a.address == 0 && a.port == 0;
}

bool SlotInside(int slot) {
    return T().slots && slot >= 0 && slot < T().maxClients;
}

void CloseSocket() {
    NetSockClose(T().socket);
    T().socket = 0;
}

void StoreLE16(unsigned char* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

// Clears the whole field first, so the text is zero-padded and ends in a zero even when cut: a
// 20-character text in a 16-byte field keeps 15 characters. Null text leaves the field all zero.
void CopyBounded(unsigned char* out, size_t field, const char* text) {
    std::memset(out, 0, field);
    if (!text)
        return;
    size_t n = std::strlen(text);
    if (n > field - 1)
        n = field - 1;
    std::memcpy(out, text, n);
}

// The length test comes first, so an empty or failed receive (n of 0 or less) never reads the
// buffer. Bit 7 of bytes 0 and 3 is ignored. kNetQueryDatagram passes: 0x7F, a little-endian word
// of 1, 0, then 7.
bool IsQuery(const unsigned char* d, int n) {
    return n > 4 && (d[0] & 0x7F) == 0x7F && (d[3] & 0x7F) == 0 && d[4] == 7 && LoadLE16(d + 1) != 0;
}

// Four decimal numbers 0..255 with dots and nothing else.
bool ParseDotted(const char* text, uint32_t* hostOrder) {
    unsigned v[4];
    char tail;
    if (std::sscanf(text, "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
        return false;
    for (unsigned x : v)
        if (x > 255)
            return false;
    *hostOrder = v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3];
    return true;
}

void ReportDrop(const char* why, int length) {
    if (LogNetData.GetValue())
        DebugPrintf("net: datagram of %d bytes dropped: %s\n", length, why);
}

} // namespace

// Hand the returned pointer back in a second call to restore the state that was current before.
sNetTransport* NetUseTransport(sNetTransport* state) {
    sNetTransport* previous = g_current;
    g_current = state ? state : &g_own;
    return previous;
}

sNetTransport& NetCurrentTransport() {
    return T();
}

bool NetOpenSocket() {
    if (T().socket)
        return true;
    T().socket = NetSockOpen();
    return T().socket != 0;
}

// The name is built in a local buffer and stored only at the end, so a failed call leaves the
// previous hostName in place. The result points into the current transport, and the next
// successful call overwrites it. The port comes back as 0 for the caller to fill in.
const char* NetResolveHost(const char* name, char* ipText, sNetSockAddr* address) {
    if (!NetOpenSocket() || !name)
        return nullptr;
    sNetSockAddr found;
    char official[sizeof T().hostName];
    uint32_t dotted = 0;
    // A dotted address is used as written: no look-up, so it opens on a
    // machine without a name service, and it is its own name.
    if (ParseDotted(name, &dotted)) {
        found = NetSockAddrFromHost(dotted, 0);
        std::snprintf(official, sizeof official, "%s", name);
    } else if (std::strspn(name, "0123456789.") == std::strlen(name)) {
        DebugPrintf("ERROR : Net: '%s' is no host: not a dotted address (four numbers 0-255)\n", name);
        return nullptr;
    } else if (!NetSockLookupName(name, &found, official, sizeof official)) {
        DebugPrintf("ERROR : Net: cannot look up host '%s': %s\n", name, NetSockLookupError());
        return nullptr;
    }
    const uint32_t h = NetSockAddrHostAddress(found);
    if (ipText)
        std::snprintf(ipText, 16, "%u.%u.%u.%u", h >> 24, (h >> 16) & 255, (h >> 8) & 255, h & 255);
    if (address) {
        address->address = found.address;
        address->port = 0;
    }
    std::memcpy(T().hostName, official, sizeof official);
    return T().hostName;
}

bool NetServerOpen(int maxClients, int port) {
    if (maxClients < 0 || port < 0 || port > 65535 || !NetOpenSocket())
        return false;
    T().local = NetSockAddrFromHost(0, uint16_t(port));
    if (!NetSockBind(T().socket, uint16_t(port)))
        return false;
    std::free(T().slots);
    // At least one entry is allocated, because calloc may return null for zero entries and that
    // would read as a failure. With maxClients 0 the spare entry is never used, and new senders
    // are told the server is full.
    T().slots = static_cast<sNetSockAddr*>(std::calloc(size_t(maxClients ? maxClients : 1), sizeof(sNetSockAddr)));
    if (!T().slots)
        return false;
    T().maxClients = maxClients;
    T().connected = 0;
    T().mode = NET_MODE_SERVER;
    // The port is read back from the socket, so the log shows the one really bound.
    DebugPrintf("port %d binded!\n", NetLocalPort());
    return true;
}

void NetServerClose() {
    T().mode = NET_MODE_NONE;
    T().masterOn = false;
    std::free(T().slots);
    T().slots = nullptr;
    T().maxClients = 0;
    T().connected = 0;
    CloseSocket();
}

bool NetClientOpen(const char* host, int port) {
    if (port < 0 || port > 65535 || !NetOpenSocket())
        return false;
    sNetSockAddr address;
    if (!NetResolveHost(host, nullptr, &address))
        return false;
    // Building an address just for its port field gives the port in the same byte order as the
    // resolved address.
    address.port = NetSockAddrFromHost(0, uint16_t(port)).port;
    T().remote = address;
    T().mode = NET_MODE_CLIENT;
    return true;
}

void NetClientClose() {
    T().mode = NET_MODE_NONE;
    T().masterOn = false;
    CloseSocket();
}

int NetFindOrAddAddress(const sNetSockAddr& address) {
    if (!T().slots)
        return -1;
    // Known addresses are searched before free slots. With clients in slots 0 and 1 and slot 0
    // then freed, a packet from the second client must still find slot 1, not settle in 0 as a
    // newcomer.
    for (int i = 0; i < T().maxClients; ++i)
        if (T().slots[i] == address && !SlotFree(address))
            return i;
    for (int i = 0; i < T().maxClients; ++i)
        if (SlotFree(T().slots[i])) {
            T().slots[i] = address;
            ++T().connected;
            return i;
        }
    return -1;
}

// Refusing a slot that is already free keeps a second call from lowering the connected count
// again.
bool NetFreeAddress(int slot) {
    if (!SlotInside(slot) || SlotFree(T().slots[slot]))
        return false;
    T().slots[slot] = sNetSockAddr();
    --T().connected;
    return true;
}

sNetSockAddr NetSlotAddress(int slot) {
    return SlotInside(slot) ? T().slots[slot] : sNetSockAddr();
}

// True means the slot holds an address; the result of the socket send is not passed on.
bool NetSendToSlot(const void* data, int length, int slot) {
    if (!SlotInside(slot) || SlotFree(T().slots[slot]))
        return false;
    NetSockSendTo(T().socket, data, length, T().slots[slot]);
    T().lastSendSlot = slot;
    T().lastSendLength = length;
    return true;
}

bool NetSendNeedPassword(int slot) {
    return NetSendToSlot(kNetNeedPasswordDatagram, NET_REFUSAL_SIZE, slot);
}

int NetSendToServer(const void* data, int length) {
    T().lastSendSlot = 0;
    T().lastSendLength = length;
    return NetSockSendTo(T().socket, data, length, T().remote);
}

// Outside server mode this returns 1 at once, so the caller goes straight on to NetReceive.
int NetWait(int milliseconds) {
    if (T().mode != NET_MODE_SERVER)
        return 1;
    return NetSockWaitReadable(T().socket, milliseconds);
}

int NetConnectedCount() {
    return T().connected;
}

int NetMaxClients() {
    return T().maxClients;
}

int NetLocalPort() {
    return NetSockLocalPort(T().socket);
}

int NetTransportMode() {
    return T().mode;
}

void NetBuildServerDescription(unsigned char out[NET_DESCRIPTION_SIZE]) {
    std::memset(out, 0, NET_DESCRIPTION_SIZE);
    const bool dedicated = (NetFlags() & NET_FLAG_DEDICATED) != 0;
    // A server that is not dedicated counts itself as one more player in both numbers: 16 slots
    // with 3 clients are announced as 17 and 4, a dedicated server as 16 and 3.
    const int own = dedicated ? 0 : 1;
    StoreLE16(out + 0, NET_DESCRIPTION_MAGIC);
    StoreLE16(out + 2, NET_PROTOCOL_VERSION);
    StoreLE16(out + 4, uint16_t(NetLocalPort()));
    StoreLE16(out + 6, uint16_t(int16_t(NetMaxClients() + own)));
    StoreLE16(out + 8, uint16_t(int16_t(NetConnectedCount() + own)));
    out[10] = uint8_t((dedicated ? 1 : 0) | (ForceServerVehicle.GetValue() ? 2 : 0) |
                      (UseServerPassword.GetValue() ? 4 : 0));
    CopyBounded(out + 11, 32, ServerName.GetValue());
    // The type is checked before GetValue is used as a string; a missing or non-string variable
    // leaves the field empty.
    const cSGvar* type = static_cast<const cSGvar*>(FindGvar("ServerType"));
    CopyBounded(out + 43, 16, type && type->GetType() == GVAR_TYPE_STRING ? type->GetValue() : "");
    const char* level = NetCurrentLevelName();
    // Drops the first seven characters of the level name; a name of seven or fewer gives an empty
    // field. The field ends at offset 91, so the last byte stays 0 from the memset.
    CopyBounded(out + 59, 32, std::strlen(level) > 7 ? level + 7 : "");
}

// Go by the return value: -1 also covers datagrams that were consumed here, and in server mode
// size can still hold a length then.
int NetReceive(void* buffer, int* size) {
    if (!size)
        return -1;
    unsigned char* data = static_cast<unsigned char*>(buffer);
    const int capacity = *size;
    sNetSockAddr from;
    switch (T().mode) {
    case NET_MODE_SERVER: {
        *size = NetSockRecvFrom(T().socket, data, capacity, &from);
        const int n = *size;
        if (n > 0 && T().masterTest && T().masterTest(data, n, from)) {
            *size = 0;
            return -1;
        }
        // Queries are answered before the slot look-up, so asking for a description never takes up
        // a client slot.
        if (IsQuery(data, n)) {
            unsigned char description[NET_DESCRIPTION_SIZE];
            NetBuildServerDescription(description);
            NetSockSendTo(T().socket, description, NET_DESCRIPTION_SIZE, from);
            *size = 0;
            return -1;
        }
        if (n <= 0)
            return -1;
        const int slot = NetFindOrAddAddress(from);
        if (slot < 0) {
            NetSockSendTo(T().socket, kNetServerFullDatagram, NET_REFUSAL_SIZE, from);
            return -1;
        }
        T().lastReceiveSlot = slot;
        T().lastReceiveLength = n;
        return slot;
    }
    case NET_MODE_CLIENT: {
        *size = NetSockRecvFrom(T().socket, data, capacity, &from);
        const int n = *size;
        // Runs before the sender check, since master messages need not come from the game server's
        // address.
        if (n > 0 && T().masterTest && T().masterTest(data, n, from)) {
            *size = 0;
            return -1;
        }
        if (n <= 0)
            return -1;
        // Only the server speaks to a client: refusals and snapshots from
        // anyone else would be forgeries.
        if (from != T().remote) {
            ReportDrop("not from the server", n);
            *size = -1;
            return -1;
        }
        T().lastReceiveSlot = 0;
        T().lastReceiveLength = n;
        // The length test guarantees that data[4] was received. A refusal sets size to -1, which
        // makes the final return -1 as well.
        if (n >= NET_REFUSAL_SIZE && !std::memcmp(data, kNetServerFullDatagram, 4)) {
            if (data[4] == kNetServerFullDatagram[4]) {
                SetClientConnectionStatus("server_is_full");
                *size = -1;
            } else if (data[4] == kNetNeedPasswordDatagram[4]) {
                SetClientConnectionStatus("need_password");
                *size = -1;
            }
        }
        return *size > 0 ? 0 : -1;
    }
    case NET_MODE_BROWSER: {
        *size = NetSockRecvFrom(T().socket, data, capacity, &from);
        const int n = *size;
        if (n > 0 && T().masterTest && T().masterTest(data, n, from)) {
            *size = 0;
            return -1;
        }
        // Results leave only through the reply handler, so this mode returns -1 even for a good
        // description. The port handed on is the one written in the description at offset 4, not
        // the sender's.
        if (n == NET_DESCRIPTION_SIZE && T().browseReply) {
            const uint32_t h = NetSockAddrHostAddress(from);
            char ip[16];
            std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", h >> 24, (h >> 16) & 255, (h >> 8) & 255, h & 255);
            const int ping = T().browsePing ? T().browsePing(from) : 0;
            T().browseReply(ip, ping, data, LoadLE16(data + 4));
        }
        *size = -1;
        return -1;
    }
    default:
        return -1;
    }
}

// Applies to the current transport only; null turns the test off.
void NetSetMasterMessageTest(NetMasterMessageTest test) {
    T().masterTest = test;
}

void NetSetBrowseHandlers(NetBrowseReply reply, NetBrowsePing ping) {
    T().browseReply = reply;
    T().browsePing = ping;
}
