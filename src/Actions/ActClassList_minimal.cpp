// Minimal action-class list.
#include "Actions/ActClassList.h"

#include "Main/Debug/DebugOutput.h"

namespace {
// The list is nothing but this flag; no class is created or stored.
bool g_exists = false;
} // namespace

void InitActClassList() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: InitActClassList\n");
    // A second call only warns. Calls are not counted, so one DoneActClassList ends the list.
    if (g_exists)
        DebugPrintf("WARNING : InitActClassList: the list already exists\n");
    g_exists = true;
}

void DoneActClassList() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: DoneActClassList\n");
    if (!g_exists)
        DebugPrintf("WARNING : DoneActClassList: there is no list\n");
    g_exists = false;
}

bool HasActClassList() {
    return g_exists;
}
