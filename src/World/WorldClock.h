// The world clock: the level timer that "now" means for world objects.
//
// The running world owns the timer; while no level runs a process-wide timer
// stands in for it. The delayed-call scheduler reads its time.
#pragma once

#include "Global/Timer.h"

cTimer* GetWorldTimer();
float GetWorldTime();
// Points the delayed-call scheduler at the world time (done at start-up).
void InstallWorldClock();
