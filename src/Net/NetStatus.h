// What the HUD shows of the network: the status text, the client
// connection's state and whether this program runs as a network client.
#pragma once

// Kept up to 511 characters; null empties it.
void SetNetStatusText(const char* text);
const char* GetNetStatusText();
// 0 connecting, 1 connected, 2 waiting for the server, 3 timed out,
// 4 disconnected; -1 without a client connection.
int NetClientConnectionState();
bool IsNetClientMode();
