/*
 * Reaches the application through one shared struct of function pointers. Each wrapper tests its
 * pointer on every call, so hooks may be installed or removed at any time between calls.
 */
#include "Net/NetHooks.h"

sNetAppHooks& NetAppHooks() {
    static sNetAppHooks hooks;
    return hooks;
}

uint32_t NetNowMs() {
    return NetAppHooks().clockMs ? NetAppHooks().clockMs() : 0;
}

int NetFlags() {
    return NetAppHooks().netFlags ? NetAppHooks().netFlags() : 0;
}

bool NetworkMode() {
    return (NetFlags() & NET_FLAG_GAME) != 0;
}

const char* NetCurrentLevelName() {
    const char* name = NetAppHooks().levelName ? NetAppHooks().levelName() : nullptr;
    return name ? name : "";
}

void NetRequestLevelLoad(const char* name) {
    if (NetAppHooks().requestLevelLoad)
        NetAppHooks().requestLevelLoad(name ? name : "");
}

// A null line is dropped, whereas NetRequestLevelLoad passes a null name on as empty text.
void NetExecuteConsoleLine(const char* line) {
    if (NetAppHooks().executeConsoleLine && line)
        NetAppHooks().executeConsoleLine(line);
}
