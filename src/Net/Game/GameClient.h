// Client mode: one server joined with an optional password, the connection
// status text scripts show, the local player's entity data at a fixed
// packet rate, the server's snapshots applied by creating and updating the
// network entities, and the server's reliable messages turned into level
// loads, resource changes, descriptors and script callbacks. The string
// senders here serve both modes.
#pragma once

#include "Net/msgman.h"

#include <cstdint>

class cIGvar;
class cPyGvar;
class cSGvar;

extern cIGvar ClientPPS;
extern cSGvar ClientPassword;
extern cSGvar ClientRemotePassword;
extern cPyGvar ClientCreate;
extern cPyGvar ClientAfterCreate;
extern cPyGvar ClientSetPlayer;

// The client's manager of its server link.
class cServerNetManager : public cUserNetManager {
public:
    explicit cServerNetManager(cNetConnection* connection);

    void OnReceive(const unsigned char* unreliable, int unreliableLength, const unsigned char* reliable,
                   int reliableLength) override;
    void SendUpdate(uint32_t now) override;
    void SetLocalData() override {}
    virtual void SendJoin(int kind);

    const char* GetOwnEntityName() const { return m_ownEntity; }
    void SetOwnEntityName(const char* name);

private:
    char m_ownEntity[128];
};

bool StartClient(const char* host, int port);
bool StopClient();
bool StopClientAndLoadLevel(const char* level);
// One step: one packet received and applied, the status text, the data
// sent when due. True when a packet was processed.
bool ClientUpdate();
void RequestServerFullUpdate();
bool SendUsrString(int index, const char* text);
bool SendChatString(int index, const char* text);
bool SendCtrlString(const char* line);
cNetConnection* GetClientConnection();
// The client connection's state (eNetConnectionState); -1 without a client
// or before its connection exists.
int GetClientConnectionState();
// The manager's own entity name, or none without a client or a name yet.
const char* GetClientOwnEntityName();
