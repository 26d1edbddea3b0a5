// Both ends of a network link in one process: each end has a transport
// state of its own, made current around its calls; the socket backend is
// the test's parameter or the loopback.
#pragma once

#include "Net/NetFlagsForTest.h"
#include "Net/NetHooks.h"
#include "Net/transport.h"
#include "platform/net/NetLoopback.h"
#include "platform/net/NetSocket.h"

#include <gtest/gtest.h>

const uint32_t kLocalHost = 0x7F000001u;

class NetEnds {
public:
    sNetTransport server, client;
    void UseServer() { NetUseTransport(&server); }
    void UseClient() { NetUseTransport(&client); }
    void CloseBoth() {
        UseServer();
        NetServerClose();
        UseClient();
        NetClientClose();
        NetUseTransport(nullptr);
    }
};

// Waits (bounded) for a datagram on a socket of the test or the current end.
inline void AwaitDatagram(NetSocket s) {
    NetSockWaitReadable(s, 2000);
}

// The current end's next datagram (POSIX datagrams take a moment to arrive).
inline int ReceiveOne(void* buffer, int* size) {
    NetSockWaitReadable(NetCurrentTransport().socket, 2000);
    return NetReceive(buffer, size);
}
