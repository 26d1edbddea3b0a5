// Minimal networking: nothing runs.
#include "Net/NetServices.h"

#include "Main/Debug/DebugOutput.h"

namespace {
void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}
} // namespace

bool IsServerActive() {
    return false;
}
bool IsClientActive() {
    return false;
}
bool StopServer(const char*) {
    return false;
}
bool StopClientAndLoadLevel(const char*) {
    return false;
}
void NetLevelLoaded() {}
void NetResetNames() {
    Note("NetResetNames");
}
void NetFreeNames() {}
bool StopBrowser() {
    return false;
}
