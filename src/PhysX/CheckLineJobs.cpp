// The line-check worker pool. A batch wakes the sleeping workers once, lets
// every participant spin on the shared job counter, and parks them again, so
// the cost per run of jobs is one atomic add. Run states and stop requests are
// atomics: the batch parameters are stored before a worker's state turns to
// "run", so a worker that sees it sees them.
#include "PhysX/CheckLineJobs.h"

#include "PhysX/Suelo.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPriority.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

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
int g_savedPriority = 0;
// On a line of its own: every take of a run writes it, and beside the batch
// parameters it made every participant's next read of them miss.
struct alignas(64) JobCounter {
    std::atomic<int32_t> next{0};
};
JobCounter g_jobCounter;
std::atomic<int32_t>& g_nextJob = g_jobCounter.next;

// Jobs are taken a run at a time: one shared add per job made the counter's
// line bounce between the cores, and neighbouring jobs' results share lines.
int g_jobRun = 1;

void TakeJobs() {
    // Read once: the batch does not change while it runs.
    const int run = g_jobRun, count = g_jobCount;
    const CheckLineJob job = g_job;
    for (int j = g_nextJob.fetch_add(run); j < count; j = g_nextJob.fetch_add(run)) {
        const int end = count - j < run ? count : j + run;
        for (int k = j; k < end; ++k)
            job(k);
    }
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
    // Runs small enough that every participant still gets several.
    const int perParticipant = count / (8 * (g_workerCount + 1));
    g_jobRun = perParticipant < 1 ? 1 : (perParticipant > 32 ? 32 : perParticipant);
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

namespace {

CSuelo* g_batchSuelo = nullptr;
std::vector<std::pair<V3D, V3D>> g_batchSegments;
// One answer per job, counted after the batch: a shared count of hits was
// one more line every participant wrote.
std::vector<uint8_t> g_batchHits;

void SampleJob(int job) {
    sSegmentHitCache cache;
    const auto& seg = g_batchSegments[size_t(job)];
    g_batchHits[size_t(job)] = g_batchSuelo->CheckSegment(seg.first, seg.second, nullptr, 0, &cache, 0) ? 1 : 0;
}

} // namespace

int CastLevelSegmentBatch(CSuelo& suelo, int count, unsigned seed, double* seconds) {
    if (seconds)
        *seconds = 0;
    if (count <= 0)
        return 0;
    V3D lo = suelo.collisionBox[0], hi = suelo.collisionBox[1];
    if (!(lo.x < hi.x && lo.z < hi.z)) {
        lo = suelo.grid.minimum;
        hi = suelo.grid.maximum;
    }
    uint32_t state = seed ? seed : 1u;
    auto next = [&state](float a, float b) {
        state = state * 1664525u + 1013904223u;
        return a + (b - a) * float(state >> 8) * (1.0f / 16777216.0f);
    };
    g_batchSegments.resize(size_t(count));
    for (auto& seg : g_batchSegments) {
        // From above the level to below it, so a floor anywhere on the way is crossed.
        seg.first = V3D(next(lo.x, hi.x), hi.y + 1.0f, next(lo.z, hi.z));
        seg.second = V3D(next(lo.x, hi.x), lo.y - 1.0f, next(lo.z, hi.z));
    }
    g_batchSuelo = &suelo;
    g_batchHits.assign(size_t(count), 0);
    const auto start = std::chrono::steady_clock::now();
    RunCheckLineJobs(SampleJob, count);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (seconds)
        *seconds = took.count();
    g_batchSuelo = nullptr;
    int hits = 0;
    for (uint8_t h : g_batchHits)
        hits += h;
    return hits;
}
