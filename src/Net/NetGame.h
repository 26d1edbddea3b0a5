// The network game as entities see it: the network-mode flag, the shared
// resource table (names both ends index by a small number) and the origin
// that short positions in a packet's entity records are relative to.
//
// Minimal until networking is built: no peer ever connects, so resources are
// only entered into the local table.
#pragma once

#include "Global/Math/Vector.h"

// True in network play.
bool& NetworkMode();
// Peers connected to this program (none until a peer can connect).
int& NetConnectedPeers();
// 0 outside network mode; otherwise the index of the name in the shared
// table (case-insensitive), adding it; -1 when the table (256) is full.
int AddResource(const char* name);
// The table's text at an index ("" when none), "Offline" outside network mode.
const char* NetPlayerName(int index);
// Empties the shared table.
void ClearNetResources();
// Set by the network layer before it writes or reads a packet's records.
V3D& NetPacketOrigin();
