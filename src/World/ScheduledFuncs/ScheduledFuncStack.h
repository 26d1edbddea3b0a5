// cScheduledFuncStack: script calls waiting for a game time.
//
// Scripts schedule "Library.Function" calls with packed arguments and a tag;
// the owner (the world, or a HUD layer with its own clock) runs every entry
// whose due time is below its clock once per update, in due-time order (an
// entry added with the same time as others runs after them), and removes it
// after its call. An entry whose call is running is never deleted by name
// and stays visible to Exists, so a call may delete or re-add its own tag.
#pragma once

#include "Global/Script/ScriptHooks.h"

class cScheduledFuncStack {
public:
    enum { NAME_SIZE = 128 };

    // Writes one text of the debug listing at (x, y) in a colour.
    typedef void (*DebugText)(void* user, float x, float y, int colour, const char* text);

    cScheduledFuncStack() = default;
    virtual ~cScheduledFuncStack();
    cScheduledFuncStack(const cScheduledFuncStack&) = delete;
    cScheduledFuncStack& operator=(const cScheduledFuncStack&) = delete;

    // A due time before now becomes now. Names and tags are cut to 127
    // characters; args may be null (no arguments).
    void Add(float due, const char* function, const sArgCollection* args, const char* tag, float now);
    bool Exists(const char* tag) const;
    // Deletes the idle entries of that tag.
    void RemoveByName(const char* tag);
    // Deletes every idle entry (level reset); a running one goes after its call.
    void Clear();
    // Runs the entries due before now; a call made from inside a run is refused.
    void Run(float now);
    int GetCount() const;
    // Due time of the first entry; false when empty.
    bool GetFirstDue(float* due) const;
    // The listing: the clock's time, then one line per entry from the first
    // due ("X" for an idle entry, due time, tag, function, argument letters).
    virtual void DrawDebug(float now, DebugText print, void* user) const;

private:
    struct Entry {
        char function[NAME_SIZE];
        sArgCollection args;
        float due;
        char tag[NAME_SIZE];
        bool idle;
        Entry* next;
    };
    void Unlink(Entry* entry);

    Entry* m_first = nullptr;
    // Entries run by the last Run, kept for the next Adds; the next Run
    // frees what those did not take beyond a few.
    Entry* m_spare = nullptr;
    int m_spareCount = 0;
    bool m_running = false;
};

// The running world's stack (a process-wide one while no level runs;
// defined with the world, World/WorldClock.cpp).
cScheduledFuncStack& GetWorldScheduledFuncs();
