// The editor as the application shell sees it: the time-stamp store made at
// start-up and the clipboard reset when tool mode is on.
//
// Minimal until the editor is built: the time stamp is kept, the clipboard
// is a count of resets.
#pragma once

#include <cstdint>

void StoreTimeStamp();
uint64_t GetStoredTimeStamp();

class CEditorClipBoard {
public:
    static void ResetClipBoard();
    static int GetResetCount();
};
