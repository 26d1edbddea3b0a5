// The in-process loopback backend: sockets are entries of a table, ports
// are numbers in it, and a datagram is a copy appended to the receiving
// socket's queue.
#include "platform/net/NetLoopback.h"
#include "platform/net/NetSocket.h"

#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

// Moves datagrams between sockets of one process without the operating system, by copying the
// bytes into the queue of the socket that holds the target port. All state sits in the one
// LoopState behind State(), which the backend functions and the test controls share. A send
// numbers the datagram, asks the fault rule for its fate, finds the target and then queues, holds,
// doubles or drops it; a receive takes the oldest entry from the queue.
const uint32_t kLoopbackHost = 0x7F000001u;

struct Datagram {
    sNetSockAddr from;
    std::vector<unsigned char> bytes;
};

struct LoopSocket {
    uint16_t port = 0; // host order, 0 unbound
    std::deque<Datagram> queue;
    // Datagrams given the hold fate. They wait here, out of sight of receive and wait, until
    // Deliver next runs for this socket.
    std::vector<Datagram> held;
};

struct LoopState {
    std::map<int, LoopSocket> sockets;
    int nextHandle = 1;
    uint16_t nextEphemeral = 49152;
    uint32_t sent = 0;
    LoopbackFaultRule rule = nullptr;
};

LoopState& State() {
    static LoopState s;
    return s;
}

LoopSocket* Find(NetSocket s) {
    auto it = State().sockets.find(s);
    return it == State().sockets.end() ? nullptr : &it->second;
}

LoopSocket* FindByPort(uint16_t port) {
    for (auto& kv : State().sockets)
        if (kv.second.port == port)
            return &kv.second;
    return nullptr;
}

uint16_t FreePort() {
    LoopState& st = State();
    // The range 49152 to 65535 has 16384 ports, so this many tries visits each one once before
    // giving up with 0.
    for (int tries = 0; tries < 16384; ++tries) {
        uint16_t p = st.nextEphemeral++;
        // The 16-bit counter wraps from 65535 to 0, which is moved back to the start of the range
        // so that low ports are not handed out.
        if (st.nextEphemeral == 0)
            st.nextEphemeral = 49152;
        if (!FindByPort(p))
            return p;
    }
    return 0;
}

NetSocket LoopOpen() {
    LoopState& st = State();
    int h = st.nextHandle++;
    st.sockets[h] = LoopSocket();
    return h;
}

bool LoopBind(NetSocket s, uint16_t port) {
    LoopSocket* sock = Find(s);
    // A socket can be bound once; a second bind fails and keeps the first port.
    if (!sock || sock->port)
        return false;
    if (port == 0)
        port = FreePort();
    // Port 0 here means that FreePort found none. A port held by another socket is refused, as
    // there is no sharing.
    if (port == 0 || FindByPort(port))
        return false;
    sock->port = port;
    return true;
}

void Deliver(LoopSocket& to, const Datagram& d) {
    to.queue.push_back(d);
    // What was held back arrives behind the datagram that overtook it.
    for (Datagram& h : to.held)
        to.queue.push_back(h);
    to.held.clear();
}

int LoopSendTo(NetSocket s, const void* data, int length, const sNetSockAddr& to) {
    LoopSocket* sock = Find(s);
    if (!sock || length < 0)
        return -1;
    // Sending from an unbound socket gives it a free port first, so the receiver has a port to
    // answer to.
    if (!sock->port && !LoopBind(s, 0))
        return -1;
    LoopState& st = State();
    // Counted before the target is looked up, so datagrams that go nowhere also use up a number
    // and reach the rule.
    const uint32_t index = st.sent++;
    const eLoopbackFate fate = st.rule ? st.rule(index, data, length) : LOOPBACK_DELIVER;
    LoopSocket* target = NetSockAddrHostAddress(to) == kLoopbackHost ? FindByPort(NetSockAddrPort(to)) : nullptr;
    // A lost datagram still reports its full length, because a UDP sender is not told of the loss.
    if (!target || fate == LOOPBACK_DROP)
        return length;
    Datagram d;
    d.from = NetSockAddrFromHost(kLoopbackHost, sock->port);
    d.bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length);
    if (fate == LOOPBACK_HOLD) {
        target->held.push_back(d);
        return length;
    }
    Deliver(*target, d);
    // The second copy goes behind whatever Deliver released from the held list: with H held and D
    // doubled, the queue receives D, H, D.
    if (fate == LOOPBACK_DUPLICATE)
        target->queue.push_back(d);
    return length;
}

int LoopRecvFrom(NetSocket s, void* buffer, int size, sNetSockAddr* from) {
    LoopSocket* sock = Find(s);
    if (!sock || sock->queue.empty() || size < 0)
        return -1;
    // The datagram leaves the queue whole. If the buffer is smaller, the rest is lost: 100 bytes
    // read into 60 return 60, and the next call starts with the next datagram.
    Datagram d = sock->queue.front();
    sock->queue.pop_front();
    const int n = int(d.bytes.size()) < size ? int(d.bytes.size()) : size;
    if (n > 0)
        std::memcpy(buffer, d.bytes.data(), size_t(n));
    if (from)
        *from = d.from;
    return n;
}

// Nothing else runs in the process to fill a queue while waiting, so the
// answer is immediate.
int LoopWaitReadable(NetSocket s, int) {
    LoopSocket* sock = Find(s);
    if (!sock)
        return -1;
    return sock->queue.empty() ? 0 : 1;
}

void LoopClose(NetSocket s) {
    State().sockets.erase(s);
}

uint16_t LoopLocalPort(NetSocket s) {
    LoopSocket* sock = Find(s);
    return sock ? sock->port : 0;
}

void CopyName(char* out, size_t size, const char* text) {
    if (!out || size == 0)
        return;
    std::strncpy(out, text, size - 1);
    out[size - 1] = 0;
}

// Only this machine has a name here.
bool LoopLookupName(const char* name, sNetSockAddr* address, char* official, size_t size) {
    if (!name || (std::strcmp(name, "localhost") != 0 && std::strcmp(name, "127.0.0.1") != 0)) {
        NetSockSetLookupError("unknown host on the loopback (only \"localhost\" is)");
        return false;
    }
    if (address)
        *address = NetSockAddrFromHost(kLoopbackHost, 0);
    CopyName(official, size, "localhost");
    return true;
}

bool LoopLookupAddress(const sNetSockAddr& address, char* name, size_t size) {
    if (NetSockAddrHostAddress(address) != kLoopbackHost)
        return false;
    CopyName(name, size, "localhost");
    return true;
}

const sNetSocketBackend kLoopback = {"loopback",     LoopOpen,         LoopBind,  LoopSendTo,
                                     LoopRecvFrom,   LoopWaitReadable, LoopClose, LoopLocalPort,
                                     LoopLookupName, LoopLookupAddress};

} // namespace

const sNetSocketBackend& LoopbackSocketBackend() {
    return kLoopback;
}

void LoopbackReset() {
    // nextHandle keeps counting, so a handle from before the reset does not match a socket opened
    // afterwards.
    LoopState& st = State();
    st.sockets.clear();
    st.sent = 0;
    st.rule = nullptr;
    st.nextEphemeral = 49152;
}

void LoopbackSetFaultRule(LoopbackFaultRule rule) {
    State().rule = rule;
}

uint32_t LoopbackSentCount() {
    return State().sent;
}
