// Server mode: the bound port, one connection and one client manager per
// client slot, joins (free slot, password), the level, resource table and
// descriptors for every new client, snapshots under a byte-rate limit,
// chat and user strings for scripts, remote console lines, heartbeats to
// the master server and level changes for everybody.
#pragma once

#include "Net/NetMessages.h"
#include "Net/msgman.h"

#include <cstdint>

class cIGvar;
class cPyGvar;
class cSGvar;

extern cSGvar ServerPassword;
extern cSGvar ServerRemotePassword;
extern cIGvar ServerMinSendDelay;
extern cIGvar ServerDataRateLimit;
extern cPyGvar OnClientJoin;
extern cPyGvar OnClientExit;
extern cPyGvar OnClientModify;
extern cPyGvar OnUsrString;
extern cPyGvar OnChatString;

enum { NET_MAX_CLIENT_SLOTS = 256, NET_RECEIVE_BUFFER = 24000 };

// The server's manager of one client.
class cClientNetManager : public cUserNetManager {
public:
    cClientNetManager(cNetConnection* connection, int index);
    ~cClientNetManager() override;

    void OnReceive(const unsigned char* unreliable, int unreliableLength, const unsigned char* reliable,
                   int reliableLength) override;
    void SendUpdate(uint32_t now) override;
    void SetLocalData() override;

    const char* GetEntityName() const { return m_entityName; }
    const sNetClientDescriptor& GetDescriptor() const { return m_descriptor; }
    int GetFullUpdateCounter() const { return m_fullCounter; }
    int GetSnapshotCounter() const { return m_snapshotCounter; }

private:
    void SetUp();
    void SendDescriptors();

    char m_entityName[NET_SHORT_TEXT];
    sNetClientDescriptor m_descriptor;
    uint8_t m_fullCounter = 0;
    uint16_t m_snapshotCounter = 0;
};

bool StartServer(const char* level, int maxClients, int port);
bool StopServer(const char* level);
// One step: heartbeat, the due client, one received packet and its answer,
// closed links dropped. True when a packet was received.
bool ServerUpdate();
bool ServerChangeLevel(const char* level);
bool KickClient(const char* name);
bool ServerModifyUsrData(int index);

// The connection table.
cNetConnection* GetServerConnection(int slot);
int ServerSlotOfOrdinal(int n);
void ServerBroadcast(const void* message, int length);
void ServerBroadcastExcept(const void* message, int length, int index);
void ServerDropClient(int slot);
void ServerDisconnectAll();
// Keeps closing links alive, deletes closed ones; true while one lives.
bool ServerDrainAll(uint32_t now);
void ServerDeleteAll();

// The slot whose last send is the oldest not after now, or -1; wait
// receives its time until the next send (the send interval with none).
int ServerPickDueClient(uint32_t now, uint32_t* wait);
int ServerSendRated(uint32_t now, int slot, int length, const void* data);
// The slot that sent a packet, -1 (nothing waited) or -2 (a datagram that
// is no client's packet: a query, a refused join, a stranger's or a
// client's too short to be one).
int ServerReceive(uint32_t now, unsigned char* unreliable, int unreliableLength, unsigned char* reliable,
                  int reliableLength);
