// The in-process loopback backend's controls. Its sockets live on 127.0.0.1
// only: a datagram to another address, or to a port no socket holds, is
// lost the way UDP loses it. Each datagram sent is numbered from 0 since the
// last reset and passed to the fault rule, which decides its fate.
#pragma once

#include <cstdint>

enum eLoopbackFate {
    LOOPBACK_DELIVER = 0,
    LOOPBACK_DROP = 1,
    LOOPBACK_DUPLICATE = 2, // delivered twice
    LOOPBACK_HOLD = 3,      // delivered after the next datagram delivered to the same socket
};

typedef eLoopbackFate (*LoopbackFaultRule)(uint32_t index, const void* data, int length);

// Closes every loopback socket, forgets held datagrams, clears the rule and
// restarts the numbering.
void LoopbackReset();
void LoopbackSetFaultRule(LoopbackFaultRule rule);
// Datagrams handed to sendTo since the reset.
uint32_t LoopbackSentCount();
