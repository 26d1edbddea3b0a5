// The line-check worker pool. A batch wakes the sleeping workers once, lets
// every participant spin on the shared job counter, and parks them again, so
// the cost per job is one atomic add. Run states and stop requests are
// atomics: the batch parameters are stored before a worker's state turns to
// "run", so a worker that sees it sees them.
#include "PhysX/CheckLineJobs.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPriority.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

cIGvar ChecklineThreadsGvar("ChecklineThreads", 0, 0, "checkline additional threads (0..8)");

enum : int32_t { kIdle = 0, kRun = 1, kDone = 2 };

struct WorkerSlot {
    CThread thread;
    bool running = false; // started and not stopped
    bool awake = false;   // woken for the current batch; only the caller reads it
    std::atomic<int32_t> runState{kIdle};
    std::atomic<int32_t> stopRequest{0};
};

WorkerSlot g_slots[kMaxCheckLineWorkers];
int g_workerCount = 0;
bool g_started = false;
CheckLineJob g_job = nullptr;
int g_jobCount = 0;
std::atomic<int32_t> g_nextJob{0};
int g_savedPriority = 0;

void TakeJobs() {
    for (int j = g_nextJob.fetch_add(1); j < g_jobCount; j = g_nextJob.fetch_add(1))
        g_job(j);
}

void CheckLineWorkerMain(CThread* worker) {
    WorkerSlot& slot = *static_cast<WorkerSlot*>(worker->GetUserData());
    for (;;) {
        while (slot.runState.load() != kRun) {
            if (slot.stopRequest.load())
                return;
            std::this_thread::yield();
        }
        TakeJobs();
        slot.runState.exchange(kDone);
    }
}

void Park() {
    for (WorkerSlot& slot : g_slots) {
        if (!slot.awake)
            continue;
        slot.stopRequest.exchange(1);
        slot.awake = false;
        slot.thread.WaitDone();
    }
}

} // namespace

cIGvar& ChecklineThreadsVar() {
    return ChecklineThreadsGvar;
}

void StartCheckLineThreads() {
    if (g_started)
        return;
    g_started = true;
    int n = ChecklineThreadsGvar.GetValue();
    if (n < 0 || n > kMaxCheckLineWorkers) {
        int clamped = n < 0 ? 0 : kMaxCheckLineWorkers;
        DebugPrintf("ChecklineThreads %d is outside 0..%d: using %d\n", n, kMaxCheckLineWorkers, clamped);
        n = clamped;
    }
    g_workerCount = n;
    for (int i = 0; i < n; ++i) {
        WorkerSlot& slot = g_slots[i];
        slot.awake = false;
        slot.runState.store(kIdle);
        slot.stopRequest.store(0);
        slot.running = slot.thread.Start("CheckLine_Thread", CheckLineWorkerMain, &slot);
        if (!slot.running)
            DebugPrintf("CheckLine_Thread %d did not start; the batches run without it\n", i);
    }
}

void RunCheckLineJobs(CheckLineJob job, int count) {
    if (!job)
        return;
    g_job = job;
    g_jobCount = count;
    g_nextJob.store(0);
    // Stopped workers are never woken or waited for.
    if (g_started) {
        for (WorkerSlot& slot : g_slots) {
            if (!slot.running || slot.awake)
                continue;
            slot.runState.store(kIdle);
            slot.stopRequest.store(0);
            slot.thread.Go();
            slot.awake = true;
        }
        for (WorkerSlot& slot : g_slots)
            if (slot.running)
                slot.runState.exchange(kRun);
    }
    TakeJobs();
    if (!g_started)
        return;
    for (WorkerSlot& slot : g_slots) {
        if (!slot.running || slot.runState.load() == kIdle)
            continue;
        while (slot.runState.load() != kDone)
            std::this_thread::yield();
        slot.runState.store(kIdle);
    }
    Park();
}

void StopCheckLineThreads() {
    Park();
    for (WorkerSlot& slot : g_slots) {
        if (slot.running)
            slot.thread.Stop();
        slot.running = false;
    }
    g_started = false;
}

int CheckLineWorkersRunning() {
    int n = 0;
    for (const WorkerSlot& slot : g_slots)
        n += slot.running ? 1 : 0;
    return n;
}

void BeginMapBuildJobs() {
    g_savedPriority = LowerCurrentThreadPriority();
    StartCheckLineThreads();
}

void EndMapBuildJobs() {
    StopCheckLineThreads();
    if (!RestoreCurrentThreadPriority(g_savedPriority))
        DebugPrintf("BuildMapEnd: the main thread's priority could not be restored\n");
}
