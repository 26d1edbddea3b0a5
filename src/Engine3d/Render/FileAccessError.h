// The question shown when a file that was open can no longer be read.
//
// The render side owns it because it first has to quiet the texture loader's
// background thread (there is none yet). The question goes to the window
// layer's message box; the answer is returned so a retrying reader can stop
// when the user says No (a headless run always answers No).
#pragma once

#include "platform/window/MessageBox.h"

// True when the user asks to retry.
inline bool ShowFileAccessError(const char* /*path*/) {
    return MessageBox("File access error, retry?", "Message", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}
