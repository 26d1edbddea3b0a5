/*
 * Carries reliable and unreliable data over datagrams, one cNetConnection per link. QueueReliable
 * appends messages to a list, and SendPacket repeats the head of that list in each packet until
 * ProcessPacket sees its number acknowledged, so only one reliable message is under way at a time.
 * Receive fetches a datagram and hands it to ProcessPacket, which fills the caller's buffers and
 * then calls the manager. Timeouts are judged inside SendPacket, so a link has to go on sending,
 * if only through KeepAlive, to notice a silent peer.
 */
#include "Net/msgman.h"

#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/StaticBuffer.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetVars.h"
#include "Net/transport.h"

#include <cstdlib>
#include <cstring>

namespace {

// Milliseconds of silence after which a link is marked as not responding; g_disconnectWait is the
// silence that ends a link already disconnecting.
uint32_t g_notResponding = 5000;
uint32_t g_disconnectWait = 2000;
uint32_t g_sendInterval = 100;
uint32_t g_drainLimit = 10000;
NetManagerFactory g_factory = nullptr;

enum { SLOT_TABLE = 256 };
cNetConnection* g_slotConnections[SLOT_TABLE];

// A peer's damaged packet: one line, whatever the log switches say.
void Refuse(const char* why, int length) {
    DebugPrintfCh(DEBUG_CH_WARNING, "net: damaged packet (%d bytes) dropped: %s\n", length, why);
}

} // namespace

// ---- manager -------------------------------------------------------------

cUserNetManager::cUserNetManager(cNetConnection* connection, int index) : m_connection(connection), m_index(index) {}

cUserNetManager::~cUserNetManager() {
    // Detaches only if the connection still names this manager; one that has been given another is
    // left alone.
    if (m_connection && m_connection->GetManager() == this)
        m_connection->ForgetManager();
}

void SetNetManagerFactory(NetManagerFactory factory) {
    g_factory = factory;
}

NetManagerFactory GetNetManagerFactory() {
    return g_factory;
}

// ---- connection ----------------------------------------------------------

cNetConnection::cNetConnection(int index)
    : m_head(nullptr), m_tail(nullptr), m_pendingCount(0), m_pendingBytes(0), m_index(index), m_nextSequence(0), m_ack(127), m_lastReceive(0), m_state(NET_CONNECTING),
      m_pingStart(0), m_toggle(0), m_ping(0), m_lastSend(0), m_manager(nullptr) {
    // Runs after all members are set, because the factory receives this connection and may already
    // use it.
    if (g_factory)
        m_manager = g_factory(this, index);
}

cNetConnection::~cNetConnection() {
    // The manager's destructor asks this connection for its manager, so it is deleted while the
    // connection is still intact.
    delete m_manager;
    m_manager = nullptr;
    while (m_head)
        PopHead();
}

// Needs a nonempty list. The tail is cleared along with the last entry, as QueueReliable decides
// by the tail whether to append or start anew.
void cNetConnection::PopHead() {
    Pending* p = m_head;
    m_head = p->next;
    if (!m_head)
        m_tail = nullptr;
    --m_pendingCount;
    m_pendingBytes -= p->length;
    std::free(p->bytes);
    delete p;
}

int cNetConnection::PendingCount() const {
    return m_pendingCount;
}

// Removes queued messages that the callback calls superseded; it sees them without their sequence
// byte. The head always stays, since it may already have been sent. The rest are renumbered
// without gaps: with 5, 6, 7 and 8 queued and 6 dropped, 7 becomes 6, 8 becomes 7, and the next
// new message gets 8.
int cNetConnection::DropUnsent(const std::function<bool(const unsigned char* message, int length)>& superseded) {
    if (!m_head)
        return 0;
    int dropped = 0;
    uint8_t sequence = m_head->bytes[0];
    Pending* kept = m_head;
    for (Pending* p = m_head->next; p;) {
        Pending* next = p->next;
        if (superseded(p->bytes + 1, p->length - 1)) {
            --m_pendingCount;
            m_pendingBytes -= p->length;
            std::free(p->bytes);
            delete p;
            ++dropped;
        } else {
            // Never sent: the peer has seen none of these numbers.
            sequence = uint8_t((sequence + 1) & 0x7F);
            p->bytes[0] = sequence;
            kept->next = p;
            kept = p;
        }
        p = next;
    }
    kept->next = nullptr;
    m_tail = kept;
    m_nextSequence = uint8_t(sequence + 1);
    return dropped;
}

// Index 0 is the head. The bytes start with the sequence number, which the length includes; past
// the end the result is null with length 0. The pointer holds until that message is acknowledged
// or dropped.
const unsigned char* cNetConnection::PeekPending(int i, int* length) const {
    const Pending* p = m_head;
    for (; p && i > 0; --i)
        p = p->next;
    if (length)
        *length = p ? p->length : 0;
    return p ? p->bytes : nullptr;
}

bool cNetConnection::QueueReliable(const void* payload, int length) {
    if (length < 0 || length > NET_MAX_RELIABLE || (length > 0 && !payload)) {
        DebugPrintf("net: reliable message of %d bytes refused\n", length);
        return false;
    }
    if (m_state == NET_CLOSED)
        return false;
    // A peer that stops acknowledging would let the queue grow without end, so reaching a limit
    // closes the link and frees the queue. The extra 1 is the sequence byte stored with each
    // message.
    if (m_pendingCount >= NET_MAX_PENDING || m_pendingBytes + length + 1 > NET_MAX_PENDING_BYTES) {
        DebugPrintf("WARNING : net: link %d left %d messages (%d bytes) unacknowledged: closed\n", m_index,
                    m_pendingCount, m_pendingBytes);
        m_state = NET_CLOSED;
        while (m_head)
            PopHead();
        return false;
    }
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size_t(length) + 1));
    if (!bytes)
        return false;
    bytes[0] = uint8_t(m_nextSequence & 0x7F);
    if (length)
        std::memcpy(bytes + 1, payload, size_t(length));
    // Advanced only once the bytes are allocated: a number lost to a failure would leave a gap,
    // and the peer accepts nothing but the next number. The counter may run past 127 because it is
    // masked on use.
    ++m_nextSequence;
    Pending* p = new Pending{uint16_t(length + 1), bytes, nullptr};
    ++m_pendingCount;
    m_pendingBytes += length + 1;
    if (m_tail)
        m_tail->next = p;
    else
        m_head = p;
    m_tail = p;
    return true;
}

int cNetConnection::SendPacket(uint32_t now, int slot, const void* unreliable, int length) {
    // Set before anything can fail, so KeepAlive waits a whole interval before it tries again.
    m_lastSend = now;
    // Zero means that no ping is being measured; this packet then starts one. Likewise the first
    // send starts the silence clock for a peer not yet heard from.
    if (!m_pingStart)
        m_pingStart = now;
    if (!m_lastReceive)
        m_lastReceive = now;
    // Unsigned subtraction stays right when the millisecond clock wraps around.
    const uint32_t elapsed = now - m_lastReceive;
    if (m_state == NET_DISCONNECTING) {
        if (elapsed > g_disconnectWait)
            m_state = NET_CLOSED;
    } else {
        const int timeOut = NetTimeOut.GetValue();
        // With the defaults, 6000 ms of silence gives NET_NOT_RESPONDING and more than 240000 ms
        // closes the link. A negative timeout turns off only the closing.
        if (timeOut >= 0 && elapsed > uint32_t(timeOut))
            m_state = NET_CLOSED;
        else if (elapsed > g_notResponding)
            m_state = NET_NOT_RESPONDING;
    }
    // An unusable unreliable part is left out, and the packet still goes with its acknowledgement
    // and reliable message.
    if (length < 0 || (length > 0 && !unreliable))
        length = 0;
    const int reliable = m_head ? m_head->length : 0;
    const int total = NET_PACKET_HEADER + reliable + length;
    if (total > 0xFFFF) {
        DebugPrintf("net: packet of %d bytes too long, not sent\n", total);
        return 0;
    }
    unsigned char* packet = NetScratch(NET_PACKET_BUFFER, size_t(total));
    if (!packet)
        return 0;
    // Byte 0 holds the last number taken from the peer in its low seven bits and the ping toggle
    // in the top bit. Bytes 1 and 2 hold the reliable length, low byte first.
    packet[0] = m_toggle ? uint8_t(m_ack | 0x80) : uint8_t(m_ack & 0x7F);
    packet[1] = uint8_t(reliable);
    packet[2] = uint8_t(reliable >> 8);
    if (reliable)
        std::memcpy(packet + NET_PACKET_HEADER, m_head->bytes, size_t(reliable));
    if (length)
        std::memcpy(packet + NET_PACKET_HEADER + reliable, unreliable, size_t(length));
    bool sent = false;
    const int mode = NetTransportMode();
    if (mode == NET_MODE_SERVER)
        sent = slot >= 0 && NetSendToSlot(packet, total, slot);
    else if (mode == NET_MODE_CLIENT) {
        NetSendToServer(packet, total); // a failed send is a lost packet
        sent = true;
    }
    NetScratchDone(NET_PACKET_BUFFER);
    return sent ? total : 0;
}

// The two lengths come in as buffer capacities and go out as bytes written. A malformed packet
// returns 0 before any link state changes; a well-formed one returns 1 even if its reliable
// message is a repeat.
int cNetConnection::ProcessPacket(uint32_t now, const unsigned char* packet, int n, unsigned char* unreliableOut,
                                  int* unreliableLength, unsigned char* reliableOut, int* reliableLength) {
    const int unreliableCapacity = unreliableLength ? *unreliableLength : 0;
    const int reliableCapacity = reliableLength ? *reliableLength : 0;
    if (unreliableLength)
        *unreliableLength = 0;
    if (reliableLength)
        *reliableLength = 0;
    if (!packet || n < NET_PACKET_HEADER) {
        Refuse("shorter than its header", n);
        return 0;
    }
    const int r = LoadLE16(packet + 1);
    if (r > n - NET_PACKET_HEADER) {
        Refuse("reliable part runs past the end", n);
        return 0;
    }
    const int mode = NetTransportMode();
    const int bit = (packet[0] & 0x80) ? 1 : 0;
    // Each side flips its toggle once per round trip, which times the ping without extra packets.
    // Both start at 0: the client sends 0, the server finds it equal and flips to 1, the client
    // sees 1 differ from its 0 and flips, and its next packet lets the server flip again. The
    // differing tests keep repeated packets from counting twice.
    if ((mode == NET_MODE_SERVER && bit == m_toggle) || (mode == NET_MODE_CLIENT && bit != m_toggle)) {
        m_ping = m_pingStart ? now - m_pingStart : 0;
        m_pingStart = 0;
        m_toggle ^= 1;
    }
    m_lastReceive = now;
    // Any well-formed packet revives a silent link, but one that is disconnecting or closed stays
    // so.
    if (m_state == NET_CONNECTING || m_state == NET_NOT_RESPONDING)
        m_state = NET_CONNECTED;
    // The peer has the head message, so it is freed and the next SendPacket carries the one behind
    // it.
    if (m_head && (m_head->bytes[0] & 0x7F) == (packet[0] & 0x7F))
        PopHead();
    // Takes only the number after the last one taken; a repeat is ignored, and our next packet
    // acknowledges it again. m_ack starts at 127, so the first expected number is (127 + 1) & 0x7F
    // = 0. r > 1 ensures a byte behind the sequence number, which packet[4] below relies on.
    if (r > 1 && (packet[3] & 0x7F) == ((m_ack + 1) & 0x7F)) {
        m_ack = packet[3] & 0x7F;
        int count = r - 1;
        // The number already counts as taken, so whatever exceeds the buffer is not sent again;
        // the caller should offer room for the longest message.
        if (count > reliableCapacity)
            count = reliableCapacity;
        if (count > 0 && reliableOut)
            std::memcpy(reliableOut, packet + 4, size_t(count));
        if (reliableLength)
            *reliableLength = reliableOut ? count : 0;
        // Kind 2 is the disconnect message in both directions. It is read from the packet itself,
        // so it works without an output buffer.
        if (packet[4] == 2)
            m_state = NET_CLOSED;
    }
    int u = n - r - NET_PACKET_HEADER;
    if (u > unreliableCapacity)
        u = unreliableCapacity;
    if (u > 0 && unreliableOut) {
        std::memcpy(unreliableOut, packet + NET_PACKET_HEADER + r, size_t(u));
        if (unreliableLength)
            *unreliableLength = u;
    }
    // Called last, when the link's state is up to date and the payloads are in the caller's
    // buffers.
    if (m_manager)
        m_manager->OnReceive(unreliableOut, unreliableLength ? *unreliableLength : 0, reliableOut,
                             reliableLength ? *reliableLength : 0);
    return 1;
}

bool cNetConnection::Receive(uint32_t now, int* slot, unsigned char* unreliableOut, int* unreliableLength,
                             unsigned char* reliableOut, int* reliableLength) {
    const int ucap = unreliableLength ? *unreliableLength : 0;
    const int rcap = reliableLength ? *reliableLength : 0;
    int size = ucap + rcap + 8;
    unsigned char* buffer = NetScratch(NET_PACKET_BUFFER, size_t(size));
    if (!buffer)
        return false;
    const int result = NetReceive(buffer, &size);
    if (slot)
        *slot = result;
    bool taken = false;
    if (result != -1 && size >= NET_PACKET_HEADER)
        taken = ProcessPacket(now, buffer, size, unreliableOut, unreliableLength, reliableOut, reliableLength) == 1;
    else if (result != -1 && size > 0)
        Refuse("shorter than its header", size);
    // Without this, a caller that received nothing would take its own capacities for received
    // lengths.
    if (!taken) {
        if (unreliableLength)
            *unreliableLength = 0;
        if (reliableLength)
            *reliableLength = 0;
    }
    NetScratchDone(NET_PACKET_BUFFER);
    return taken;
}

// Sends an empty packet when the interval has passed, which also repeats a waiting reliable
// message. False tells the caller that the link is closed.
bool cNetConnection::KeepAlive(uint32_t now, int slot) {
    if (now - m_lastSend >= g_sendInterval)
        SendPacket(now, slot, nullptr, 0);
    return m_state != NET_CLOSED;
}

uint32_t cNetConnection::TimeUntilNextSend(uint32_t now) const {
    // Signed 64-bit arithmetic lets an overdue send come out negative and be returned as 0.
    const int64_t left = int64_t(g_sendInterval) - int64_t(uint32_t(now - m_lastSend));
    return left > 0 ? uint32_t(left) : 0;
}

// The notice queues behind messages still waiting, so they go out first, for as long as the peer
// answers.
void cNetConnection::Disconnect() {
    m_state = NET_DISCONNECTING;
    const unsigned char message = 2;
    QueueReliable(&message, 1);
}

void cNetConnection::RequestFullUpdate() {
    for (const Pending* p = m_head; p; p = p->next)
        if (p->length == 2 && p->bytes[1] == 5)
            return;
    const unsigned char message = 5;
    QueueReliable(&message, 1);
}

// ---- module settings -----------------------------------------------------

void NetSetNotRespondingTime(uint32_t ms) {
    g_notResponding = ms;
}
uint32_t NetGetNotRespondingTime() {
    return g_notResponding;
}
void NetSetDisconnectWait(uint32_t ms) {
    g_disconnectWait = ms;
}
uint32_t NetGetDisconnectWait() {
    return g_disconnectWait;
}
void NetSetSendInterval(uint32_t ms) {
    g_sendInterval = ms;
}
uint32_t NetGetSendInterval() {
    return g_sendInterval;
}

void NetSetDrainLimit(uint32_t ms) {
    g_drainLimit = ms;
}
uint32_t NetGetDrainLimit() {
    return g_drainLimit;
}

// The table only borrows the pointer and frees nothing; store null before the connection is
// destroyed. Slots outside the table are ignored.
void NetSetSlotConnection(int slot, cNetConnection* connection) {
    if (slot >= 0 && slot < SLOT_TABLE)
        g_slotConnections[slot] = connection;
}

cNetConnection* NetSlotConnection(int slot) {
    return slot >= 0 && slot < SLOT_TABLE ? g_slotConnections[slot] : nullptr;
}

// Users of the same buffer number share its storage, so contents last only until the next use. A
// zero size is raised to one byte.
unsigned char* NetScratch(int which, size_t size) {
    return static_cast<unsigned char*>(GetStaticBuffer(which, size ? size : 1));
}

void NetScratchDone(int which) {
    ReleaseStaticBuffer(which);
}
