// cScheduledFuncStack (see ScheduledFuncStack.h).
#include "World/ScheduledFuncs/ScheduledFuncStack.h"

#include "Global/TextHelpers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace {

// Spares kept from one run to the next when no Add took them.
constexpr int kKeptSpares = 16;

// strncpy writes no terminator when the text fills its limit, so the last byte is set by hand. It
// also zero-fills the rest of a shorter text, so Run can copy the whole buffer. A null text is
// stored as an empty one.
void CopyName(char* out, const char* text) {
    std::strncpy(out, text ? text : "", cScheduledFuncStack::NAME_SIZE - 1);
    out[cScheduledFuncStack::NAME_SIZE - 1] = 0;
}

} // namespace

cScheduledFuncStack::~cScheduledFuncStack() {
    while (m_first) {
        Entry* next = m_first->next;
        delete m_first;
        m_first = next;
    }
    while (m_spare) {
        Entry* next = m_spare->next;
        delete m_spare;
        m_spare = next;
    }
}

void cScheduledFuncStack::Add(float due, const char* function, const sArgCollection* args, const char* tag, float now) {
    // A spare still holds the values of its last call, so the code below must set each field
    // again, the arguments included.
    Entry* entry = m_spare;
    if (entry) {
        m_spare = entry->next;
        --m_spareCount;
    } else {
        entry = new Entry;
    }
    CopyName(entry->function, function);
    CopyName(entry->tag, tag);
    if (args) {
        entry->args = *args;
    } else {
        std::memset(&entry->args, 0, sizeof(entry->args));
    }
    // With now at 5, a due time of 3 is stored as 5. Run tests for strictly below its clock, so a
    // call that re-adds itself this way waits for a later clock instead of looping within the same
    // run.
    entry->due = due < now ? now : due;
    entry->idle = true;
    Entry** link = &m_first;
    // Passing equal times keeps the order of adding: in a list due at 2, 5, 8, a new 5 lands
    // between the old 5 and the 8.
    while (*link && (*link)->due <= entry->due)
        link = &(*link)->next;
    entry->next = *link;
    *link = entry;
}

bool cScheduledFuncStack::Exists(const char* tag) const {
    for (const Entry* e = m_first; e; e = e->next)
        if (std::strcmp(e->tag, tag ? tag : "") == 0)
            return true;
    return false;
}

// A null tag matches entries stored with an empty one, as in Exists.
void cScheduledFuncStack::RemoveByName(const char* tag) {
    Entry** link = &m_first;
    while (*link) {
        Entry* e = *link;
        // Run still uses the entry after its call returns, so deleting a non-idle one here would
        // leave Run with a dangling pointer.
        if (e->idle && std::strcmp(e->tag, tag ? tag : "") == 0) {
            *link = e->next;
            delete e;
        } else {
            link = &e->next;
        }
    }
}

void cScheduledFuncStack::Clear() {
    Entry** link = &m_first;
    while (*link) {
        Entry* e = *link;
        if (e->idle) {
            *link = e->next;
            delete e;
        } else {
            link = &e->next;
        }
    }
}

// Only takes the entry out of the list; the memory stays with the caller, which moves it to the
// spares.
void cScheduledFuncStack::Unlink(Entry* entry) {
    for (Entry** link = &m_first; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            return;
        }
    }
}

void cScheduledFuncStack::Run(float now) {
    // The entry being called is still linked, so a nested run could find it at the head and call
    // it again.
    if (m_running) {
        DebugPrintf("WARNING : Scheduled functions run again from inside a scheduled call\n");
        return;
    }
    m_running = true;
    // Spares the Adds since the last run did not take go, but for a few.
    while (m_spareCount > kKeptSpares) {
        Entry* next = m_spare->next;
        delete m_spare;
        m_spare = next;
        --m_spareCount;
    }
    // A handle of our own: the call may use the shared handle itself.
    cPy_Function function;
    char boundName[NAME_SIZE] = "";
    // The head is read afresh each turn because a call may add or delete entries; one added with a
    // due time below now still runs in this pass.
    while (m_first && m_first->due < now) {
        Entry* entry = m_first;
        entry->idle = false;
        // Entries of one function in a row keep the binding (the call consumes the arguments).
        bool bound = function.IsSet() && std::strcmp(boundName, entry->function) == 0;
        if (!bound) {
            bound = function.SetFunc(entry->function);
            std::memcpy(boundName, entry->function, sizeof(boundName));
        }
        // An entry whose function cannot be bound is dropped without a call, so it does not block
        // those behind it.
        if (bound) {
            function.CopyArgs(&entry->args);
            function.Call(false);
        }
        entry->idle = true;
        // The call may have added entries in front of it.
        Unlink(entry);
        // The spares are trimmed only when the next run starts: if 40 entries ran and 10 Adds
        // followed, 30 spares are left and 14 of them are deleted.
        entry->next = m_spare;
        m_spare = entry;
        ++m_spareCount;
    }
    function.Clear();
    m_running = false;
}

int cScheduledFuncStack::GetCount() const {
    int n = 0;
    for (const Entry* e = m_first; e; e = e->next)
        ++n;
    return n;
}

bool cScheduledFuncStack::GetFirstDue(float* due) const {
    if (!m_first)
        return false;
    *due = m_first->due;
    return true;
}

void cScheduledFuncStack::DrawDebug(float now, DebugText print, void* user) const {
    if (!print)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), "%0.2f", double(now));
    print(user, 20.0f, 20.0f, 0, text);
    int i = 1;
    for (const Entry* e = m_first; e; e = e->next, ++i) {
        // The clock's line is at y 20, so the first entry goes to 40 and the second to 60.
        const float y = float(i + 1) * 20.0f;
        if (e->idle)
            print(user, 5.0f, y, 0, "X");
        std::snprintf(text, sizeof(text), "%0.2f", double(e->due));
        print(user, 20.0f, y, 0, text);
        print(user, 150.0f, y, 0, e->tag);
        print(user, 300.0f, y, 0, e->function);
        char letters[sizeof(e->args.letters)];
        // A saved block is bounded by its writer, but the listing never trusts its terminator.
        std::memcpy(letters, e->args.letters, sizeof(letters));
        letters[sizeof(letters) - 1] = 0;
        print(user, 450.0f, y, 0, letters);
    }
}
