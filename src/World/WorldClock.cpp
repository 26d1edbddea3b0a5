// The world clock and the world's scheduled calls (see WorldClock.h): the
// running world's own timer and stack, or, while no level runs, one
// process-wide pair that stands in for them.
#include "World/WorldClock.h"

#include "Global/Sched/SchedFunctorManager.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/World.h"

namespace {

cTimer& IdleTimer() {
    static cTimer* timer = new cTimer();
    return *timer;
}

struct ClockRegistrar {
    ClockRegistrar() { InstallWorldClock(); }
} g_clockRegistrar;

} // namespace

cTimer* GetWorldTimer() {
    cWorld* world = GetWorld();
    return world ? &world->GetTimer() : &IdleTimer();
}

float GetWorldTime() {
    return GetWorldTimer()->GetTime();
}

void InstallWorldClock() {
    CSchedFunctorManager::SetClock(&GetWorldTime);
}

cScheduledFuncStack& GetWorldScheduledFuncs() {
    static cScheduledFuncStack* idle = new cScheduledFuncStack();
    cWorld* world = GetWorld();
    return world ? world->GetScheduledFuncs() : *idle;
}
