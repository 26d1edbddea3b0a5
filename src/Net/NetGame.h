// The network game as entities see it: network play, the connected count,
// the shared resource table and the origin of a snapshot's short positions.
#pragma once

#include "Net/NetData.h"
#include "Net/NetHooks.h"
#include "Net/NetMessages.h"
#include "Net/transport.h"
