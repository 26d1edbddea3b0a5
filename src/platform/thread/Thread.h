// Worker threads and locks.
//
// Every secondary thread of the engine is a CThread: it sleeps on its "go"
// event, runs one job through its callback when woken, signals "done" and
// sleeps again. The owner hands a job over with Go() and collects it with
// WaitDone(); it never touches the job's data in between. Both events are
// auto-reset: two Go() calls with no wake-up in between count as one.
// cCriticalSection is a re-entrant lock.
#pragma once

#include <cstdint>

struct CThreadImpl;

class CThread {
public:
    typedef void (*Callback)(CThread* worker);

    CThread();
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread (64 KB stack). False when an event or the thread
    // cannot be created; nothing is left running or allocated then.
    bool Start(const char* name, Callback callback, void* userData);
    void Go();
    void WaitDone();
    // Finishes the job in progress, ends the thread and releases it.
    void Stop();

    bool IsRunning() const { return m_impl != nullptr; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* userData) { m_userData = userData; }

    // Test hook: make the next Start fail at step 1 (go event), 2 (done
    // event) or 3 (thread); 0 turns it off.
    static void SimulateStartFailure(int step);

private:
    friend struct CThreadImpl;
    CThreadImpl* m_impl;
    Callback m_callback;
    volatile bool m_quit;
    void* m_userData;
};

// Names a thread for debuggers and tools; names are cut to 15 characters.
void SetThreadName(uint64_t threadId, const char* name);

struct cCriticalSectionImpl;

class cCriticalSection {
public:
    cCriticalSection();
    ~cCriticalSection();
    cCriticalSection(const cCriticalSection&) = delete;
    cCriticalSection& operator=(const cCriticalSection&) = delete;

    bool Init();
    void Destroy();
    void Lock();
    void Unlock();

private:
    // Storage for a recursive pthread mutex, kept opaque so no platform
    // header leaks out of this layer.
    alignas(8) unsigned char m_storage[64];
    bool m_initialised;
};

// Scoped lock.
class cCriticalSectionLock {
public:
    explicit cCriticalSectionLock(cCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~cCriticalSectionLock() { m_cs.Unlock(); }
    cCriticalSectionLock(const cCriticalSectionLock&) = delete;
    cCriticalSectionLock& operator=(const cCriticalSectionLock&) = delete;

private:
    cCriticalSection& m_cs;
};
