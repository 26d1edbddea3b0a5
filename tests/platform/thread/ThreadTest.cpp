/*
 * Checks the worker thread and the critical section with small jobs whose effects are read back
 * from shared state. Start gives a worker its callback and user data, Go releases one run,
 * WaitDone blocks until that run is over, and Stop ends the thread. The atomics in Job may be
 * watched during a run; its plain fields are read only after WaitDone.
 */
#include "platform/thread/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <thread>

namespace {

struct Job {
    std::atomic<int> runs{0};
    std::atomic<bool> inside{false};
    int sleepMs = 0;
    float a = 1.0f, b = 0.0f;
};

void RunJob(CThread* worker) {
    Job* job = static_cast<Job*>(worker->GetUserData());
    job->inside = true;
    if (job->sleepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(job->sleepMs));
    job->b = job->a / 3.0f;
    job->runs++;
    job->inside = false;
}

} // namespace

TEST(CThread, RunsOneJobPerGo) {
    Job job;
    CThread worker;
    ASSERT_TRUE(worker.Start("TestWorker", RunJob, &job));
    for (int i = 0; i < 50; ++i) {
        worker.Go();
        worker.WaitDone();
        EXPECT_EQ(job.runs, i + 1);
    }
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
}

TEST(CThread, StopWaitsForTheJobInProgress) {
    Job job;
    job.sleepMs = 100;
    CThread worker;
    ASSERT_TRUE(worker.Start("SlowWorker", RunJob, &job));
    worker.Go();
    // Waiting for the job to begin ensures that Stop meets a run in progress, not one that has yet
    // to be picked up.
    while (!job.inside)
        std::this_thread::yield();
    worker.Stop();
    EXPECT_EQ(job.runs, 1);
    EXPECT_FALSE(job.inside);
}

TEST(CThread, StopOnIdleWorkerEndsAtOnce) {
    Job job;
    CThread worker;
    ASSERT_TRUE(worker.Start("IdleWorker", RunJob, &job));
    auto t0 = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(job.runs, 0);
}

TEST(CThread, FailedStartLeavesNothingRunning) {
    for (int step = 1; step <= 3; ++step) {
        Job job;
        CThread worker;
        // The simulated failure is used up by one Start, so the same object can start normally
        // right after it.
        CThread::SimulateStartFailure(step);
        EXPECT_FALSE(worker.Start("Failing", RunJob, &job)) << "step " << step;
        EXPECT_FALSE(worker.IsRunning());
        // a later start works
        ASSERT_TRUE(worker.Start("Recovered", RunJob, &job));
        worker.Go();
        worker.WaitDone();
        EXPECT_EQ(job.runs, 1);
    }
}

TEST(CThread, JobsComputeInSinglePrecision) {
    Job job;
    job.a = 1.0f;
    CThread worker;
    ASSERT_TRUE(worker.Start("FloatWorker", RunJob, &job));
    worker.Go();
    worker.WaitDone();
    worker.Stop();
    // volatile forces a real division at run time and a store to float, giving a value rounded to
    // single precision for the comparison.
    volatile float expect = 1.0f;
    expect = expect / 3.0f;
    EXPECT_EQ(job.b, expect);
}

TEST(CThread, NamingWithoutDebuggerChangesNothing) {
    SetThreadName(0, "a-name-longer-than-fifteen-characters");
    SetThreadName(12345678, "other");
    SUCCEED();
}

TEST(cCriticalSection, IsReentrantAndExcludesOthers) {
    cCriticalSection cs;
    ASSERT_TRUE(cs.Init());
    cs.Lock();
    cs.Lock(); // re-entrant for the owner
    std::atomic<bool> got{false};
    std::thread other([&] {
        cs.Lock();
        got = true;
        cs.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);
    // Two locks need two unlocks: after this first one the other thread must still be kept out.
    cs.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(got);
    cs.Unlock();
    other.join();
    EXPECT_TRUE(got);
    cs.Destroy();
}

namespace {
void RecordCpuCount(CThread* worker) {
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
    *static_cast<int*>(worker->GetUserData()) = CPU_COUNT(&set);
}
} // namespace

// On Linux a new thread inherits the affinity mask of its creator. Pinned to one processor, the
// starter would hand on a count of 1, yet the worker must see the full original mask.
TEST(CThread, WorkersKeepTheProcessMaskWhenTheStarterIsPinned) {
    cpu_set_t original;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(original), &original), 0);
    if (CPU_COUNT(&original) < 2)
        GTEST_SKIP() << "one processor only";
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(one), &one), 0);
    int count = 0;
    CThread worker;
    // The result is kept, not asserted, because leaving here would keep the test thread pinned for
    // later tests; the mask is restored first.
    bool started = worker.Start("MaskWorker", RecordCpuCount, &count);
    if (started) {
        worker.Go();
        worker.WaitDone();
        worker.Stop();
    }
    pthread_setaffinity_np(pthread_self(), sizeof(original), &original);
    ASSERT_TRUE(started);
    EXPECT_EQ(count, CPU_COUNT(&original));
}
