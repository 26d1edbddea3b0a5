// Program entry. Until the application object exists this runs a short
// self-check of the engine core and prints what it did.
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/thread/Thread.h"

#include <cstdio>

namespace {
struct Job {
    int value = 0;
};
void Work(CThread* t) { static_cast<Job*>(t->GetUserData())->value += 1; }
} // namespace

int main()
{
    Job job;
    CThread worker;
    if (!worker.Start("SelfCheck", Work, &job)) {
        std::fprintf(stderr, "ERROR : worker thread could not start\n");
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        worker.Go();
        worker.WaitDone();
    }
    worker.Stop();
    void* p = MEM_ALLOC(64, MEMORY_TYPE_Temporary);
    MemFree(p);
    std::printf("INFO: engine core self-check: worker ran %d jobs, tracked allocation %s\n", job.value,
                p ? "ok" : "failed");
    return p && job.value == 3 ? 0 : 1;
}
