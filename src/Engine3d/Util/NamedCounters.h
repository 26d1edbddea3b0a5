// A fixed table of counters keyed by name, used while grouping map elements.
//
// Names match exactly (case-sensitive). The table holds 32 names; a further
// name is refused with a warning, its value still counting in the grand total.
// StripParenthesised turns a decorated element name ("Rock (+lod)") into the
// key the counters use ("Rock").
#pragma once

#include <cstdint>
#include "Global/Name.h"

class NamedCounters {
public:
    static constexpr int kMaxEntries = 32;

    struct Entry {
        uint8_t flag1;
        uint8_t flag2;
        CName name;
        int sum;
        int extra1;
        int extra2;
    };

    NamedCounters();

    // Adds value to the entry named name (appended when new) and to the grand total.
    void Add(const char* name, int value);
    // Index of the entry named name, -1 when none.
    int Find(const char* name) const;

    int GetTotal() const { return m_total; }
    int GetCount() const { return m_count; }
    // Null outside 0..count − 1.
    Entry* GetEntry(int index);
    const Entry* GetEntry(int index) const;

private:
    int m_total;
    int m_count;
    Entry m_entries[kMaxEntries];
};

// Removes every "(...)" part (an unclosed one to the end) and then the trailing blanks, in place.
void StripParenthesised(char* text);
