#include "Actions/ActChannelEvents.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"

void ResetChannelEventCursor(cActCtrl* ctrl, int channel) {
    // The controller hands out its channels read-only; the cursor is the one field rewound here.
    cActChannel* ch = ctrl ? const_cast<cActChannel*>(ctrl->GetChannel(channel)) : nullptr;
    if (ch)
        ch->nextEvent = ch->action ? ch->action->GetFirstEvent() : nullptr;
}
