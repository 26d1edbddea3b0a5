// POSIX backend of the worker thread and the lock.
//
// Events are auto-reset: a mutex, a condition variable and a "signalled"
// flag that one waiter consumes. The job runs in single precision on x87
// targets; on x86-64 (SSE) and other targets floats are already 32-bit, so
// there is no precision mode to set.
#include "platform/thread/Thread.h"

#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct AutoResetEvent {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool signalled;

    bool Create() {
        signalled = false;
        if (pthread_mutex_init(&mutex, nullptr) != 0)
            return false;
        if (pthread_cond_init(&cond, nullptr) != 0) {
            pthread_mutex_destroy(&mutex);
            return false;
        }
        return true;
    }
    void Close() {
        pthread_cond_destroy(&cond);
        pthread_mutex_destroy(&mutex);
    }
    void Set() {
        pthread_mutex_lock(&mutex);
        signalled = true;
        pthread_cond_signal(&cond);
        pthread_mutex_unlock(&mutex);
    }
    void Wait() {
        pthread_mutex_lock(&mutex);
        while (!signalled)
            pthread_cond_wait(&cond, &mutex);
        signalled = false;
        pthread_mutex_unlock(&mutex);
    }
};

int g_failStep = 0;

// Threads inherit their creator's processor mask, and the main thread may be
// pinned to one processor. Workers get the mask the process started with,
// taken before main runs.
struct ProcessMask {
    cpu_set_t set;
    bool valid;
    ProcessMask() { valid = sched_getaffinity(0, sizeof(set), &set) == 0; }
};
const ProcessMask g_processMask;

void SetSinglePrecision() {
#if defined(__i386__) && !defined(__SSE2_MATH__)
    unsigned short cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>(cw & ~0x0300); // precision control 00 = 24 bits
    __asm__ __volatile__("fldcw %0" : : "m"(cw));
#endif
}

} // namespace

struct CThreadImpl {
    pthread_t thread;
    AutoResetEvent go;
    AutoResetEvent done;
    char name[16];

    static void* Main(void* arg) {
        CThread* worker = static_cast<CThread*>(arg);
        CThreadImpl* impl = worker->m_impl;
        pthread_setname_np(pthread_self(), impl->name);
        if (g_processMask.valid)
            pthread_setaffinity_np(pthread_self(), sizeof(g_processMask.set), &g_processMask.set);
        SetSinglePrecision();
        for (;;) {
            impl->go.Wait();
            if (worker->m_quit)
                return nullptr;
            worker->m_callback(worker);
            impl->done.Set();
        }
    }
};

CThread::CThread() : m_impl(nullptr), m_callback(nullptr), m_quit(false), m_userData(nullptr) {}

CThread::~CThread() {
    if (m_impl)
        Stop();
}

void CThread::SimulateStartFailure(int step) {
    g_failStep = step;
}

bool CThread::Start(const char* name, Callback callback, void* userData) {
    if (m_impl)
        return false;
    m_callback = callback;
    m_userData = userData;
    m_quit = false;

    int fail = g_failStep;
    g_failStep = 0;

    CThreadImpl* impl = new (std::nothrow) CThreadImpl;
    if (!impl)
        return false;
    std::memset(impl->name, 0, sizeof(impl->name));
    if (name)
        std::strncpy(impl->name, name, sizeof(impl->name) - 1);

    if (fail == 1 || !impl->go.Create()) {
        delete impl;
        return false;
    }
    if (fail == 2 || !impl->done.Create()) {
        impl->go.Close();
        delete impl;
        return false;
    }

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 64 KB as designed, but never below what the C library needs for a thread.
    size_t stack = 0x10000;
    if (stack < static_cast<size_t>(PTHREAD_STACK_MIN))
        stack = PTHREAD_STACK_MIN;
#if defined(__SANITIZE_ADDRESS__)
    stack *= 8; // sanitizer frames are much larger
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    stack *= 8;
#endif
#endif
    pthread_attr_setstacksize(&attr, stack);

    m_impl = impl;
    int rc = fail == 3 ? -1 : pthread_create(&impl->thread, &attr, &CThreadImpl::Main, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        m_impl = nullptr;
        impl->done.Close();
        impl->go.Close();
        delete impl;
        return false;
    }
    return true;
}

void CThread::Go() {
    if (m_impl)
        m_impl->go.Set();
}

void CThread::WaitDone() {
    if (m_impl)
        m_impl->done.Wait();
}

void CThread::Stop() {
    if (!m_impl)
        return;
    m_quit = true;
    m_impl->go.Set();
    pthread_join(m_impl->thread, nullptr);
    m_impl->go.Close();
    m_impl->done.Close();
    delete m_impl;
    m_impl = nullptr;
}

void SetThreadName(uint64_t threadId, const char* name) {
    // Only the calling thread can be named portably; other ids are ignored.
    if (!name)
        return;
    if (threadId != 0 && threadId != static_cast<uint64_t>(syscall(SYS_gettid)))
        return;
    char cut[16];
    std::strncpy(cut, name, sizeof(cut) - 1);
    cut[15] = 0;
    pthread_setname_np(pthread_self(), cut);
}

static_assert(sizeof(pthread_mutex_t) <= 64, "cCriticalSection storage too small");

cCriticalSection::cCriticalSection() : m_initialised(false) {
    std::memset(m_storage, 0, sizeof(m_storage));
}

cCriticalSection::~cCriticalSection() {
    Destroy();
}

bool cCriticalSection::Init() {
    if (m_initialised)
        return true;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(m_storage), &attr);
    pthread_mutexattr_destroy(&attr);
    m_initialised = rc == 0;
    return m_initialised;
}

void cCriticalSection::Destroy() {
    if (!m_initialised)
        return;
    pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(m_storage));
    m_initialised = false;
}

void cCriticalSection::Lock() {
    if (m_initialised)
        pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(m_storage));
}

void cCriticalSection::Unlock() {
    if (m_initialised)
        pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(m_storage));
}
