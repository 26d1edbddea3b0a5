// CSchedFunctorManager: calls made after a delay on the world clock.
//
// AddFunctor schedules a functor (once, or again and again with the delay
// as period); the world update calls Update(now) once per world step, and
// every entry that is due runs, in ascending due time (among equal due
// times the newest first). The manager owns each functor and deletes it
// when its last call is made. A call may cancel or remove entries,
// itself included, schedule new ones or even destroy the manager: the
// running entry is only freed once its call has returned. Objects that
// scheduled calls remove them (RemoveTarget) when they are destroyed.
// Main thread only.
#pragma once

#include "Global/Array/RntList.h"
#include "Global/Array/RntVector.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Singleton.h"

class CSchedFunctorManager : public ISingleton<CSchedFunctorManager>, public CMemAlloc<MEMORY_TYPE_Unknown> {
public:
    struct SFunctorInfo : public CMemAlloc<MEMORY_TYPE_Unknown> {
        ISchedFunctor* functor;
        float dueTime;
        float recallPeriod;        // negative: call once
        bool force;                // call even when the target is removed first
        SFunctorInfo* nextRemoved; // chain of one RemoveTarget
    };

    // The world clock ("now" of AddFunctor). Installed by the world; without
    // one the time of the last Update is used.
    typedef float (*ClockFunction)();
    static void SetClock(ClockFunction clock);

    CSchedFunctorManager();
    ~CSchedFunctorManager() override;

    // Calls functor after delay seconds (at least 0); with recall, again
    // every delay seconds. Takes ownership of the functor.
    void AddFunctor(ISchedFunctor* functor, float delay, bool recall, bool force);
    // The entry's next call (or the running one) becomes its last.
    void CancelFunctor(ISchedFunctor* functor);
    // Deletes every pending entry of the target; forced ones are called once first.
    void RemoveTarget(const void* target);
    void Update(float now);

    // Entries waiting (for tests and tools).
    int GetPendingCount() const;

private:
    bool DueAfter(SFunctorInfo* a, SFunctorInfo* b);
    static void DeleteEntry(SFunctorInfo* entry);
    float Now() const;

    CRntSortedDList<SFunctorInfo*>* m_schedule;
    CRntVector<SFunctorInfo*> m_requeue;
    float m_lastUpdate;
    // While Update runs: the entry being called, whether a RemoveTarget took
    // it out meanwhile, and a flag the destructor raises.
    SFunctorInfo* m_running;
    bool m_runningRemoved;
    bool* m_destroyed;
};
