// Minimal world clock (see WorldClock.h).
#include "World/WorldClock.h"

#include "Global/Sched/SchedFunctorManager.h"

namespace {

cTimer& Timer() {
    static cTimer* timer = new cTimer();
    return *timer;
}

struct ClockRegistrar {
    ClockRegistrar() { InstallWorldClock(); }
} g_clockRegistrar;

} // namespace

cTimer* GetWorldTimer() {
    return &Timer();
}

float GetWorldTime() {
    return Timer().GetTime();
}

void InstallWorldClock() {
    CSchedFunctorManager::SetClock(&GetWorldTime);
}
