// The server browser and the master-server link. A browser broadcasts (or
// sends) a query and turns every server description that comes back, with
// its ping, into a call of `OnNetBrowseCallback`; a master server hands out
// lists of server addresses to query and pushes text commands to scripts
// (`MasterCommandFunc`). The master link is a second destination on the
// mode's socket; only datagrams from the master's own address are taken as
// master messages.
#pragma once

#include "platform/net/NetSocket.h"

#include <cstdint>

class cFGvar;
class cIGvar;
class cPyGvar;
class cSGvar;

extern cSGvar MasterServerAddress;
extern cIGvar MasterServerPort;
extern cFGvar HeartbeatTime;
extern cPyGvar OnNetBrowseCallback;
extern cPyGvar MasterCommandFunc;

enum { NET_BROWSE_ENTRIES = 512, NET_BROWSE_ENTRY_SIZE = 20 };

struct sNetBrowseEntry {
    sNetSockAddr address; // all zero: free
    uint32_t queryTime = 0;
};

// False for an empty address or port 0, or when the socket or the address
// look-up fails. Installs the master test of the current transport.
bool MasterOpen(const char* address, int port);
bool SendMasterString(const char* text);
bool IsMasterConnected();

bool StartBrowser(int port, const char* address);
bool StopBrowser();
bool PingServers();
void BrowserPoll();
bool BrowseQuery(const sNetSockAddr& address);
int BrowsePing(const sNetSockAddr& address);
// The browse table while the browser runs (none otherwise).
const sNetBrowseEntry* BrowseTable();

// The transport's first look at every datagram: true when it was a master
// message (and has been handled).
bool HandleMasterMessage(const unsigned char* data, int length, const sNetSockAddr& from);

// Where master commands go; NetResetNames installs CallMasterCommandFunc.
typedef void (*NetMasterCommand)(const char* text);
void NetSetMasterCommand(NetMasterCommand command);
void CallMasterCommandFunc(const char* text);
