// The event cursor of an action controller's channel.
#pragma once

class cActCtrl;

// The channel's running action fires its frame events again from the start.
void ResetChannelEventCursor(cActCtrl* ctrl, int channel);
