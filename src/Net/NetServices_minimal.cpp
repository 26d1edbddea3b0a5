// Minimal network modes: none runs.
#include "Net/NetServices.h"

bool IsServerActive() {
    return false;
}
bool IsClientActive() {
    return false;
}
// With no mode ever running there is nothing to stop, so the level name goes unused.
bool StopServer(const char*) {
    return false;
}
bool StopClientAndLoadLevel(const char*) {
    return false;
}
void NetLevelLoaded() {}
bool StopBrowser() {
    return false;
}
