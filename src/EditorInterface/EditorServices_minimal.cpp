// Minimal editor services.
#include "EditorInterface/EditorServices.h"

#include "Main/Debug/DebugOutput.h"

#include <chrono>

namespace {
// Zero until StoreTimeStamp first runs. After that it holds raw steady_clock ticks, whose unit is
// the clock's own.
uint64_t g_stamp = 0;
int g_resets = 0;
} // namespace

void StoreTimeStamp() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: StoreTimeStamp\n");
    g_stamp = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint64_t GetStoredTimeStamp() {
    return g_stamp;
}
// Nothing but the count changes here.
void CEditorClipBoard::ResetClipBoard() {
    ++g_resets;
}
int CEditorClipBoard::GetResetCount() {
    return g_resets;
}
