// Minimal client state: no client connection, never in client mode.
#include "Net/NetStatus.h"

int NetClientConnectionState() {
    return -1;
}

bool IsNetClientMode() {
    return false;
}
