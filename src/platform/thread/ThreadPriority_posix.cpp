// Thread priorities as Linux nice values, which apply per thread.
#include "platform/thread/ThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Raises the calling thread's nice value by 5 and puts it back later, and reads that thread's own
// processor clock; Restore expects the value Lower returned.
int LowerCurrentThreadPriority() {
    const id_t tid = id_t(syscall(SYS_gettid));
    // -1 is also a valid nice value, so errno, cleared first, is what tells a failure from it.
    errno = 0;
    const int old = getpriority(PRIO_PROCESS, tid);
    if (old == -1 && errno != 0)
        return 0;
    // 5 steps is roughly "below normal".
    setpriority(PRIO_PROCESS, tid, old + 5 > 19 ? 19 : old + 5);
    return old;
}

bool RestoreCurrentThreadPriority(int saved) {
    return setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), saved) == 0;
}

long long CurrentThreadCpuMs() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}
