// The socket layer under the network code: one kind of socket, a
// non-blocking IPv4 UDP socket with broadcast allowed, and the host name
// look-ups. Two backends stand behind the same calls: POSIX sockets (the
// program's) and an in-process loopback for tests (NetLoopback.h), whose
// datagrams never leave the process and can be dropped, duplicated or held
// back on request.
#pragma once

#include <cstddef>
#include <cstdint>

// An IPv4 endpoint. Address and port are kept in network order, as they
// travel inside socket addresses.
struct sNetSockAddr {
    uint32_t address = 0;
    uint16_t port = 0;
};

inline bool operator==(const sNetSockAddr& a, const sNetSockAddr& b) {
    return a.address == b.address && a.port == b.port;
}
inline bool operator!=(const sNetSockAddr& a, const sNetSockAddr& b) {
    return !(a == b);
}

// Builds an endpoint from host-order parts (127.0.0.1 is 0x7F000001).
sNetSockAddr NetSockAddrFromHost(uint32_t hostAddress, uint16_t hostPort);
uint16_t NetSockAddrPort(const sNetSockAddr& a);       // host order
uint32_t NetSockAddrHostAddress(const sNetSockAddr& a); // host order

typedef int NetSocket; // 0: none

struct sNetSocketBackend {
    const char* name;
    // Non-blocking datagram socket with broadcast allowed; 0 on failure.
    NetSocket (*open)();
    // Binds to every interface at a host-order port (0: any free port).
    bool (*bind)(NetSocket s, uint16_t port);
    // Bytes sent or -1.
    int (*sendTo)(NetSocket s, const void* data, int length, const sNetSockAddr& to);
    // Length of the datagram taken (cut to size), or -1 when none waits.
    int (*recvFrom)(NetSocket s, void* buffer, int size, sNetSockAddr* from);
    // Positive when a datagram waits, 0 after the time-out, -1 on failure.
    int (*waitReadable)(NetSocket s, int milliseconds);
    void (*close)(NetSocket s);
    // The bound port in host order, 0 when unbound.
    uint16_t (*localPort)(NetSocket s);
    // Host name -> first IPv4 address and the official name.
    bool (*lookupName)(const char* name, sNetSockAddr* address, char* official, size_t size);
    // Address -> its name; fails when the address has no name.
    bool (*lookupAddress)(const sNetSockAddr& address, char* name, size_t size);
};

const sNetSocketBackend& PosixSocketBackend();
const sNetSocketBackend& LoopbackSocketBackend();

// The backend every call below goes through (POSIX until changed).
void SetNetSocketBackend(const sNetSocketBackend& backend);
const sNetSocketBackend& NetSocketBackend();

NetSocket NetSockOpen();
bool NetSockBind(NetSocket s, uint16_t port);
int NetSockSendTo(NetSocket s, const void* data, int length, const sNetSockAddr& to);
int NetSockRecvFrom(NetSocket s, void* buffer, int size, sNetSockAddr* from);
int NetSockWaitReadable(NetSocket s, int milliseconds);
void NetSockClose(NetSocket s);
uint16_t NetSockLocalPort(NetSocket s);
bool NetSockLookupName(const char* name, sNetSockAddr* address, char* official, size_t size);
// Why the last failed NetSockLookupName of this thread failed ("" when none
// has); backends record it with NetSockSetLookupError.
const char* NetSockLookupError();
void NetSockSetLookupError(const char* reason);
bool NetSockLookupAddress(const sNetSockAddr& address, char* name, size_t size);
