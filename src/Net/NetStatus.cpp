// The network status text.
#include "Net/NetStatus.h"

#include "Global/TextHelpers.h"

namespace {
char g_status[512] = "";
}

// The text is copied into g_status, so the caller may reuse its own buffer.
void SetNetStatusText(const char* text) {
    StrCopyN(g_status, text ? text : "", sizeof(g_status));
}

const char* GetNetStatusText() {
    return g_status;
}
