// The UDP transport: the one socket of the process in server mode (a table
// of client addresses, one slot per client), client mode (one server) or
// browser mode. It answers description queries and refuses clients by itself.
//
// The state is one module-wide transport. Tests and benchmarks that run both
// ends of a link in one process give each end a state of its own and make it
// current around that end's calls (NetUseTransport).
#pragma once

#include "platform/net/NetSocket.h"

#include <cstdint>

enum eNetMode { NET_MODE_NONE = 0, NET_MODE_SERVER = 1, NET_MODE_CLIENT = 2, NET_MODE_BROWSER = 3 };

enum {
    NET_DEFAULT_PORT = 28086,
    NET_REFUSAL_SIZE = 5,
    NET_DESCRIPTION_SIZE = 92,
    NET_DESCRIPTION_MAGIC = 0xCEBA,
    NET_PROTOCOL_VERSION = 0x0101,
};

extern const unsigned char kNetQueryDatagram[NET_REFUSAL_SIZE];
extern const unsigned char kNetServerFullDatagram[NET_REFUSAL_SIZE];
extern const unsigned char kNetNeedPasswordDatagram[NET_REFUSAL_SIZE];

// Takes a datagram meant for the master-server code (true: consumed).
typedef bool (*NetMasterMessageTest)(const unsigned char* data, int length, const sNetSockAddr& from);
// A 92-byte server description received in browser mode.
typedef void (*NetBrowseReply)(const char* ipText, int ping, const unsigned char* description, int port);
// The browse table's ping of an address.
typedef int (*NetBrowsePing)(const sNetSockAddr& from);

struct sNetTransport {
    NetSocket socket = 0;
    int mode = NET_MODE_NONE;
    sNetSockAddr local;
    sNetSockAddr remote;
    sNetSockAddr master;
    bool masterOn = false;
    sNetSockAddr* slots = nullptr;
    int maxClients = 0;
    int connected = 0;
    char hostName[256] = {};
    int lastSendSlot = 0, lastSendLength = 0;
    int lastReceiveSlot = 0, lastReceiveLength = 0;
    NetMasterMessageTest masterTest = nullptr;
    NetBrowseReply browseReply = nullptr;
    NetBrowsePing browsePing = nullptr;
};

// Makes state current (null: the module's own); gives the previous one.
sNetTransport* NetUseTransport(sNetTransport* state);
sNetTransport& NetCurrentTransport();

bool NetOpenSocket();
// Host name or dotted address -> the host's official name (none on
// failure, with a log line naming the host and the reason); ipText (16
// bytes) and address (network order) of its first address. A dotted address
// is taken as written, without a look-up, and is its own name.
const char* NetResolveHost(const char* name, char* ipText, sNetSockAddr* address);
bool NetServerOpen(int maxClients, int port);
void NetServerClose();
bool NetClientOpen(const char* host, int port);
void NetClientClose();
int NetFindOrAddAddress(const sNetSockAddr& address);
bool NetFreeAddress(int slot);
// The address a slot holds (all zero when free or outside the table).
sNetSockAddr NetSlotAddress(int slot);
bool NetSendToSlot(const void* data, int length, int slot);
bool NetSendNeedPassword(int slot);
int NetSendToServer(const void* data, int length);
int NetWait(int milliseconds);
int NetConnectedCount();
int NetMaxClients();
int NetLocalPort();
int NetTransportMode();
// One datagram: the slot (server), 0 (client) or -1; size holds the buffer's
// size on entry and the datagram's length (or 0 or -1) on return.
int NetReceive(void* buffer, int* size);

// The 92-byte answer to a query, as this server would send it now.
void NetBuildServerDescription(unsigned char out[NET_DESCRIPTION_SIZE]);

void NetSetMasterMessageTest(NetMasterMessageTest test);
void NetSetBrowseHandlers(NetBrowseReply reply, NetBrowsePing ping);
