// The scheduler measures delays on the world clock.
#include "Global/Sched/SchedFunctorManager.h"
#include "World/WorldClock.h"

#include <gtest/gtest.h>

namespace {

int g_calls = 0;
void Count() {
    ++g_calls;
}

TEST(WorldClock, SchedulerDelaysCountFromTheWorldTime) {
    InstallWorldClock();
    GetWorldTimer()->Update(10.0f);
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    // With the clock advanced by 10 before the functor is added, a delay of 1 counted from zero
    // would already have expired at the first scheduler update; counted from now, it expires at
    // the second.
    sched->AddFunctor(SCHED_STATIC_FUNCTOR0(Count), 1.0f, false, false);
    sched->Update(GetWorldTime() + 0.5f);
    EXPECT_EQ(g_calls, 0);
    GetWorldTimer()->Update(1.0f);
    sched->Update(GetWorldTime());
    EXPECT_EQ(g_calls, 1);
    CSchedFunctorManager::DestroyInstance();
}

} // namespace
