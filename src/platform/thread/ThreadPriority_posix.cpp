// Thread priorities as Linux nice values, which apply per thread.
#include "platform/thread/ThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

int LowerCurrentThreadPriority() {
    const id_t tid = id_t(syscall(SYS_gettid));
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
