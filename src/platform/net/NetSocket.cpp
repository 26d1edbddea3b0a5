// Backend selection and the POSIX socket backend.
#include "platform/net/NetSocket.h"

#include "Main/Debug/DebugOutput.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Sends each NetSock call through the backend that g_backend points at, and supplies the POSIX
// backend it points at from the start. The wrappers turn away socket numbers that are not positive
// before a backend sees them. Endpoints stay in network order on their way into and out of socket
// addresses, and are converted where a caller gives or asks for host-order numbers. Name look-ups
// leave the reason for a failure in a per-thread buffer that NetSockLookupError returns.
sNetSockAddr NetSockAddrFromHost(uint32_t hostAddress, uint16_t hostPort) {
    sNetSockAddr a;
    a.address = htonl(hostAddress);
    a.port = htons(hostPort);
    return a;
}

uint16_t NetSockAddrPort(const sNetSockAddr& a) {
    return ntohs(a.port);
}

uint32_t NetSockAddrHostAddress(const sNetSockAddr& a) {
    return ntohl(a.address);
}

namespace {

sockaddr_in ToSockaddr(const sNetSockAddr& a) {
    sockaddr_in sin;
    // Clears the padding bytes of the structure as well, which the assignments below do not reach.
    std::memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_port = a.port;
    sin.sin_addr.s_addr = a.address;
    return sin;
}

// Socket 0 means "none" above this layer; descriptor 0 (stdin closed) is
// moved out of the way rather than handed up.
NetSocket PosixOpen() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd == 0) {
        // Asks for the lowest free descriptor from 1 upwards. Descriptor 0 is closed whether or
        // not this works, and a failed copy arrives at the test below as -1.
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        fd = moved;
    }
    if (fd < 0) {
        DebugPrintf("net: socket failed (%s)\n", std::strerror(errno));
        return 0;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    const int yes = 1;
    // Non-blocking mode is what lets a receive return -1 at once when nothing waits. The new flag
    // is added to the existing ones so that those are kept.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) < 0) {
        DebugPrintf("net: socket settings refused (%s)\n", std::strerror(errno));
        ::close(fd);
        return 0;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

bool PosixBind(NetSocket s, uint16_t port) {
    sockaddr_in sin = ToSockaddr(NetSockAddrFromHost(INADDR_ANY, port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
        DebugPrintf("net: bind to port %d failed (%s)\n", int(port), std::strerror(errno));
        return false;
    }
    return true;
}

int PosixSendTo(NetSocket s, const void* data, int length, const sNetSockAddr& to) {
    if (length < 0)
        return -1;
    sockaddr_in sin = ToSockaddr(to);
    // MSG_NOSIGNAL asks for an error return instead of a SIGPIPE signal that could end the
    // process.
    ssize_t n = ::sendto(s, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    return n < 0 ? -1 : int(n);
}

int PosixRecvFrom(NetSocket s, void* buffer, int size, sNetSockAddr* from) {
    if (size < 0)
        return -1;
    sockaddr_in sin;
    std::memset(&sin, 0, sizeof sin);
    socklen_t len = sizeof sin;
    // With MSG_TRUNC, Linux returns the true length of the datagram even when the buffer is
    // shorter, so n can exceed size. A 100-byte datagram read into 60 bytes gives n = 100, and the
    // caller receives 60.
    ssize_t n = ::recvfrom(s, buffer, size_t(size), MSG_TRUNC, reinterpret_cast<sockaddr*>(&sin), &len);
    if (n < 0)
        return -1;
    if (from) {
        from->address = sin.sin_addr.s_addr;
        from->port = sin.sin_port;
    }
    // A datagram longer than the buffer is cut to it.
    return n > size ? size : int(n);
}

int PosixWaitReadable(NetSocket s, int milliseconds) {
    pollfd p;
    p.fd = s;
    p.events = POLLIN;
    p.revents = 0;
    int r;
    // poll treats a negative time-out as waiting for ever, so it is turned into 0, an immediate
    // answer. A wait broken off by a signal is started again instead of being reported as a
    // failure.
    do
        r = ::poll(&p, 1, milliseconds < 0 ? 0 : milliseconds);
    while (r < 0 && errno == EINTR);
    return r;
}

void PosixClose(NetSocket s) {
    if (s > 0)
        ::close(s);
}

uint16_t PosixLocalPort(NetSocket s) {
    sockaddr_in sin;
    std::memset(&sin, 0, sizeof sin);
    socklen_t len = sizeof sin;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&sin), &len) != 0)
        return 0;
    return ntohs(sin.sin_port);
}

void CopyName(char* out, size_t size, const char* text) {
    if (!out || size == 0)
        return;
    // strncpy leaves the last byte alone when the text is too long, so the terminator is written
    // separately.
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = 0;
}

bool PosixLookupName(const char* name, sNetSockAddr* address, char* official, size_t size) {
    if (!name || !*name)
        return false;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // Limits the answers to IPv4, which is what makes the cast of ai_addr to sockaddr_in below
    // valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0 || !list) {
        // Three sources for the reason: errno when the resolver reports a system error, the
        // resolver's own text for other codes, and a fixed text when it succeeded with an empty
        // list.
        NetSockSetLookupError(rc == EAI_SYSTEM ? std::strerror(errno) : rc != 0 ? ::gai_strerror(rc) : "no address");
        return false;
    }
    const sockaddr_in* sin = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    if (address) {
        address->address = sin->sin_addr.s_addr;
        address->port = 0;
    }
    // Must come before freeaddrinfo, because ai_canonname belongs to the list.
    CopyName(official, size, list->ai_canonname ? list->ai_canonname : name);
    ::freeaddrinfo(list);
    return true;
}

bool PosixLookupAddress(const sNetSockAddr& address, char* name, size_t size) {
    sockaddr_in sin = ToSockaddr(address);
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes the call fail for an address without a name, where it would otherwise
    // return the address as digits.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&sin), sizeof sin, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    CopyName(name, size, host);
    return true;
}

const sNetSocketBackend kPosix = {"posix",        PosixOpen,      PosixBind,       PosixSendTo,
                                  PosixRecvFrom,  PosixWaitReadable, PosixClose,   PosixLocalPort,
                                  PosixLookupName, PosixLookupAddress};

const sNetSocketBackend* g_backend = &kPosix;

} // namespace

const sNetSocketBackend& PosixSocketBackend() {
    return kPosix;
}

void SetNetSocketBackend(const sNetSocketBackend& backend) {
    // Keeps a pointer and no copy, so the backend object must outlive its use. Sockets already
    // open are not carried over; their numbers would go to the new backend.
    g_backend = &backend;
}

const sNetSocketBackend& NetSocketBackend() {
    return *g_backend;
}

NetSocket NetSockOpen() {
    return g_backend->open();
}
bool NetSockBind(NetSocket s, uint16_t port) {
    return s > 0 && g_backend->bind(s, port);
}
int NetSockSendTo(NetSocket s, const void* data, int length, const sNetSockAddr& to) {
    return s > 0 ? g_backend->sendTo(s, data, length, to) : -1;
}
int NetSockRecvFrom(NetSocket s, void* buffer, int size, sNetSockAddr* from) {
    return s > 0 ? g_backend->recvFrom(s, buffer, size, from) : -1;
}
int NetSockWaitReadable(NetSocket s, int milliseconds) {
    return s > 0 ? g_backend->waitReadable(s, milliseconds) : -1;
}
void NetSockClose(NetSocket s) {
    if (s > 0)
        g_backend->close(s);
}
uint16_t NetSockLocalPort(NetSocket s) {
    return s > 0 ? g_backend->localPort(s) : 0;
}
namespace {
// One buffer per thread, so look-ups running at the same time do not overwrite each other's
// reason.
thread_local char g_lookupError[128];
} // namespace

const char* NetSockLookupError() {
    return g_lookupError;
}
void NetSockSetLookupError(const char* reason) {
    CopyName(g_lookupError, sizeof g_lookupError, reason);
}
bool NetSockLookupName(const char* name, sNetSockAddr* address, char* official, size_t size) {
    // Cleared first so that the test after the backend call can tell whether this look-up recorded
    // a reason. A backend that fails without one, as PosixLookupName does for some inputs, gets
    // the general text.
    g_lookupError[0] = 0;
    if (!name || !*name) {
        NetSockSetLookupError("empty name");
        return false;
    }
    const bool found = g_backend->lookupName(name, address, official, size);
    if (!found && !g_lookupError[0])
        NetSockSetLookupError("unknown host");
    return found;
}
bool NetSockLookupAddress(const sNetSockAddr& address, char* name, size_t size) {
    return g_backend->lookupAddress(address, name, size);
}
