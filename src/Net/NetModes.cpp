/*
 * Keeps one shared record of the running server and client, and answers every question from it. No
 * separate flag exists: a nonzero port means a server and a nonempty address a client, so filling
 * or clearing those fields switches the answers.
 */
#include "Net/NetModes.h"

#include <cstring>

sNetModeState& NetModeState() {
    static sNetModeState state;
    return state;
}

void NetSetModeText(char* field, const char* text) {
    std::memset(field, 0, NET_TEXT_FIELD);
    // At most 255 bytes are copied over the cleared field, so the last one stays zero and
    // terminates the text.
    if (text)
        std::strncpy(field, text, NET_TEXT_FIELD - 1);
}

bool IsServerActive() {
    return NetModeState().serverPort != 0;
}

bool IsClientActive() {
    return NetModeState().clientAddress[0] != 0;
}

const char* GetServerHostName() {
    return NetModeState().serverHostName;
}

const char* GetServerAddressText() {
    return NetModeState().serverAddressText;
}

int GetServerPort() {
    return NetModeState().serverPort;
}

const char* GetClientServerAddress() {
    return NetModeState().clientAddress;
}

int GetClientServerPort() {
    return NetModeState().clientPort;
}
