// Delayed-call scheduler: a list sorted by due time and a re-queue buffer
// for the recurring entries that fired during one update.
#include "Global/Sched/SchedFunctorManager.h"

#include "Main/Debug/DebugOutput.h"

namespace {

CSchedFunctorManager::ClockFunction g_clock = nullptr;

} // namespace

void CSchedFunctorManager::SetClock(ClockFunction clock) {
    g_clock = clock;
}

CSchedFunctorManager::CSchedFunctorManager()
    : m_schedule(new CRntSortedDList<SFunctorInfo*>(
          new CBinaryPredicateFunctor<SFunctorInfo*, CSchedFunctorManager>(this, &CSchedFunctorManager::DueAfter))),
      m_lastUpdate(0.0f), m_running(nullptr), m_runningRemoved(false), m_destroyed(nullptr) {}

CSchedFunctorManager::~CSchedFunctorManager() {
    // Destroyed from inside a call: the running entry is left to Update,
    // which frees it once the call has returned.
    if (m_destroyed)
        *m_destroyed = true;
    for (unsigned i = 0; i < m_requeue.GetCount(); ++i) {
        DeleteEntry(m_requeue.At(i));
        m_requeue.At(i) = nullptr;
    }
    m_requeue.Clear();
    for (auto* node = m_schedule->GetFirst(); node; node = node->next) {
        if (node->value != m_running)
            DeleteEntry(node->value);
    }
    delete m_schedule;
}

bool CSchedFunctorManager::DueAfter(SFunctorInfo* a, SFunctorInfo* b) {
    return b->dueTime > a->dueTime;
}

void CSchedFunctorManager::DeleteEntry(SFunctorInfo* entry) {
    if (!entry)
        return;
    delete entry->functor;
    delete entry;
}

float CSchedFunctorManager::Now() const {
    return g_clock ? g_clock() : m_lastUpdate;
}

void CSchedFunctorManager::AddFunctor(ISchedFunctor* functor, float delay, bool recall, bool force) {
    if (!functor)
        return;
    SFunctorInfo* entry = new (std::nothrow) SFunctorInfo;
    if (!entry) {
        delete functor;
        return;
    }
    entry->functor = functor;
    entry->dueTime = Now() + (delay > 0.0f ? delay : 0.0f);
    entry->recallPeriod = recall ? delay : -1.0f;
    entry->force = force;
    entry->nextRemoved = nullptr;
    m_schedule->Insert(entry);
}

void CSchedFunctorManager::CancelFunctor(ISchedFunctor* functor) {
    if (!functor)
        return;
    for (auto* node = m_schedule->GetFirst(); node; node = node->next) {
        if (node->value->functor == functor) {
            node->value->recallPeriod = -1.0f;
            return;
        }
    }
    // A recurring entry that already fired in this update waits in the
    // re-queue buffer; cancelling it there too keeps the cancel from being lost.
    for (unsigned i = 0; i < m_requeue.GetCount(); ++i) {
        SFunctorInfo* entry = m_requeue.At(i);
        if (entry && entry->functor == functor) {
            entry->recallPeriod = -1.0f;
            return;
        }
    }
}

void CSchedFunctorManager::RemoveTarget(const void* target) {
    for (unsigned i = 0; i < m_requeue.GetCount(); ++i) {
        SFunctorInfo* entry = m_requeue.At(i);
        if (entry && entry->functor->GetTarget() == target) {
            m_requeue.At(i) = nullptr;
            DeleteEntry(entry);
        }
    }
    // Take the target's entries out of the schedule first, so the forced
    // calls below may add or remove entries freely.
    SFunctorInfo* removed = nullptr;
    SFunctorInfo** tail = &removed;
    auto* node = m_schedule->GetFirst();
    while (node) {
        auto* next = node->next;
        SFunctorInfo* entry = node->value;
        if (entry->functor->GetTarget() == target) {
            m_schedule->Remove(entry);
            if (entry == m_running) {
                m_runningRemoved = true; // freed by Update after its call returns
            } else {
                entry->nextRemoved = nullptr;
                *tail = entry;
                tail = &entry->nextRemoved;
            }
        }
        node = next;
    }
    while (SFunctorInfo* entry = removed) {
        removed = entry->nextRemoved;
        if (entry->force)
            entry->functor->Invoke();
        DeleteEntry(entry);
    }
}

void CSchedFunctorManager::Update(float now) {
    if (m_destroyed) {
        DebugPrintf("WARNING : CSchedFunctorManager::Update called from a scheduled call\n");
        return;
    }
    m_lastUpdate = now;
    bool destroyed = false;
    m_destroyed = &destroyed;
    while (auto* first = m_schedule->GetFirst()) {
        SFunctorInfo* entry = first->value;
        if (now < entry->dueTime)
            break;
        m_running = entry;
        m_runningRemoved = false;
        entry->functor->Invoke();
        if (destroyed) {
            DeleteEntry(entry); // the manager is gone: touch nothing of it
            return;
        }
        m_running = nullptr;
        if (!m_runningRemoved)
            m_schedule->Remove(entry);
        if (!m_runningRemoved && entry->recallPeriod >= 0.0f) {
            entry->dueTime = now + entry->recallPeriod;
            m_requeue.PushBack(entry);
        } else {
            DeleteEntry(entry);
        }
    }
    for (unsigned i = 0; i < m_requeue.GetCount(); ++i) {
        if (SFunctorInfo* entry = m_requeue.At(i))
            m_schedule->Insert(entry);
    }
    m_requeue.Clear();
    m_destroyed = nullptr;
}

int CSchedFunctorManager::GetPendingCount() const {
    int n = int(m_schedule->GetCount());
    for (unsigned i = 0; i < m_requeue.GetCount(); ++i) {
        if (m_requeue.GetData()[i])
            ++n;
    }
    return n;
}
