// Which network mode runs, as every layer may ask: the server's identity
// (host name, address text, port; port 0 = no server) and the client's
// server (address text as given; empty = no client). The modes themselves
// (Net/Game) fill these in when they start and clear them when they stop.
#pragma once

enum { NET_TEXT_FIELD = 256 };

struct sNetModeState {
    char serverHostName[NET_TEXT_FIELD] = {};
    char serverAddressText[NET_TEXT_FIELD] = {};
    int serverPort = 0;
    char clientAddress[NET_TEXT_FIELD] = {};
    int clientPort = 0;
    // Serve and join commands that failed: a run started for one can tell.
    int startFailures = 0;
};

sNetModeState& NetModeState();
// Copies text cut to the 256-byte field.
void NetSetModeText(char* field, const char* text);

bool IsServerActive();
bool IsClientActive();
const char* GetServerHostName();
const char* GetServerAddressText();
int GetServerPort();
const char* GetClientServerAddress();
int GetClientServerPort();
