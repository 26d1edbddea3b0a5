// Connections: one end of a client-server link. Every datagram between the
// ends is a packet with an acknowledgement byte, at most one reliable message
// and an unreliable payload:
//   byte 0   bits 0-6 the sender's ack, bit 7 its echo toggle
//   word R   length of the reliable part (0: none)
//   R bytes  sequence byte (bits 0-6), then the message (first byte: its kind)
//   rest     unreliable payload
// Reliable messages go stop-and-wait with 7-bit sequence numbers: the oldest
// unacknowledged one rides in every packet until the peer acknowledges it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class cNetConnection;

// The mode's handler of one link (the client's server link, the server's
// link to one client).
class cUserNetManager {
public:
    cUserNetManager(cNetConnection* connection, int index);
    // Clears the connection's pointer to this manager.
    virtual ~cUserNetManager();
    cUserNetManager(const cUserNetManager&) = delete;
    cUserNetManager& operator=(const cUserNetManager&) = delete;

    virtual void OnReceive(const unsigned char* unreliable, int unreliableLength, const unsigned char* reliable,
                           int reliableLength) = 0;
    virtual void SendUpdate(uint32_t now) = 0;
    virtual void SetLocalData() {}

    cNetConnection* GetConnection() const { return m_connection; }
    int GetIndex() const { return m_index; }

protected:
    cNetConnection* m_connection;
    int m_index; // the client slot on the server, -1 on the client
};

// Set by the mode that starts, cleared when it stops.
typedef cUserNetManager* (*NetManagerFactory)(cNetConnection* connection, int index);
void SetNetManagerFactory(NetManagerFactory factory);
NetManagerFactory GetNetManagerFactory();

enum eNetConnectionState {
    NET_CONNECTING = 0,
    NET_CONNECTED = 1,
    NET_NOT_RESPONDING = 2,
    NET_CLOSED = 3,
    NET_DISCONNECTING = 4,
};

enum {
    NET_PACKET_HEADER = 3,
    // Longest message a packet can carry with its sequence byte.
    NET_MAX_RELIABLE = 65531,
    // Unacknowledged reliable messages a connection keeps before it closes.
    NET_MAX_PENDING = 1024,
    NET_MAX_PENDING_BYTES = 1 << 20,
};

class cNetConnection {
public:
    explicit cNetConnection(int index);
    ~cNetConnection();
    cNetConnection(const cNetConnection&) = delete;
    cNetConnection& operator=(const cNetConnection&) = delete;

    // False (logged) for a message too long for a packet, and for one past
    // the pending limit: a peer that leaves NET_MAX_PENDING messages or
    // NET_MAX_PENDING_BYTES unacknowledged is closed (logged) and its queue
    // emptied, so a silent peer cannot grow it without bound.
    bool QueueReliable(const void* payload, int length);
    // Removes the pending messages not yet sent (all but the oldest, which may
    // be on its way) that superseded answers for, and numbers the rest on
    // from the oldest; how many were removed.
    int DropUnsent(const std::function<bool(const unsigned char* message, int length)>& superseded);
    // Bytes sent, or 0.
    int SendPacket(uint32_t now, int slot, const void* unreliable, int length);
    // 1 when taken; 0 when the packet is damaged (logged, nothing changes).
    int ProcessPacket(uint32_t now, const unsigned char* packet, int packetLength, unsigned char* unreliableOut,
                      int* unreliableLength, unsigned char* reliableOut, int* reliableLength);
    // The client's receive of one packet from its server.
    bool Receive(uint32_t now, int* slot, unsigned char* unreliableOut, int* unreliableLength,
                 unsigned char* reliableOut, int* reliableLength);
    bool KeepAlive(uint32_t now, int slot);
    uint32_t TimeUntilNextSend(uint32_t now) const;
    void Disconnect();
    void RequestFullUpdate();

    int GetState() const { return m_state; }
    uint32_t GetPing() const { return m_ping; }
    int GetAck() const { return m_ack; }
    int GetToggle() const { return m_toggle; }
    uint32_t GetLastReceiveTime() const { return m_lastReceive; }
    uint32_t GetLastSendTime() const { return m_lastSend; }
    int PendingCount() const;
    // The i-th pending message (sequence byte first), null past the end.
    const unsigned char* PeekPending(int i, int* length) const;
    cUserNetManager* GetManager() const { return m_manager; }
    void ForgetManager() { m_manager = nullptr; }

private:
    struct Pending {
        uint16_t length; // payload + the sequence byte
        unsigned char* bytes;
        Pending* next;
    };
    void PopHead();

    Pending* m_head;
    Pending* m_tail;
    int m_pendingCount;
    int m_pendingBytes;
    int m_index;
    uint8_t m_nextSequence;
    uint8_t m_ack;
    uint32_t m_lastReceive;
    int m_state;
    uint32_t m_pingStart;
    uint8_t m_toggle;
    uint32_t m_ping;
    uint32_t m_lastSend;
    cUserNetManager* m_manager;
};

// Thresholds (ms): no packet for longer than the not-responding time puts a
// link in state 2; a disconnecting link closes after the disconnect wait;
// packets are spaced by the send interval.
void NetSetNotRespondingTime(uint32_t ms);
uint32_t NetGetNotRespondingTime();
void NetSetDisconnectWait(uint32_t ms);
uint32_t NetGetDisconnectWait();
void NetSetSendInterval(uint32_t ms);
uint32_t NetGetSendInterval();
// How long (real ms) a stopping mode waits for its links to close before it
// drops them.
void NetSetDrainLimit(uint32_t ms);
uint32_t NetGetDrainLimit();

// The server's connection of each client slot, for the ping query.
void NetSetSlotConnection(int slot, cNetConnection* connection);
cNetConnection* NetSlotConnection(int slot);

// The two scratch buffers: packets (building and reception) and messages.
enum { NET_PACKET_BUFFER = 1, NET_MESSAGE_BUFFER = 0 };
unsigned char* NetScratch(int which, size_t size);
void NetScratchDone(int which);
