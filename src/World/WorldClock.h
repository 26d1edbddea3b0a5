// The world clock: the level timer that "now" means for world objects.
//
// Until the world object exists this is one process-wide cTimer that the
// frame driver advances; the delayed-call scheduler reads its time. The
// world object will own the timer and keep these entry points.
#pragma once

#include "Global/Timer.h"

cTimer* GetWorldTimer();
float GetWorldTime();
// Points the delayed-call scheduler at the world time (done at start-up).
void InstallWorldClock();
