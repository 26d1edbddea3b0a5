// Named counter table and the name clean-up used with it.
#include "Engine3d/Util/NamedCounters.h"

#include "Main/Debug/DebugOutput.h"

// Keeps running sums per name in an array inside the object, searched from the front on each Add,
// with a grand total beside them. Entries are appended and never removed or moved here, so an
// index from Find stays good for the table's life. StripParenthesised works on its own and touches
// no table.
NamedCounters::NamedCounters() : m_total(0), m_count(0) {
    for (Entry& e : m_entries) {
        e.flag1 = e.flag2 = 0;
        e.sum = e.extra1 = e.extra2 = 0;
    }
}

int NamedCounters::Find(const char* name) const {
    if (!name)
        return -1;
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].name.Compare(name) == 0)
            return i;
    }
    return -1;
}

void NamedCounters::Add(const char* name, int value) {
    if (!name)
        return;
    m_total += value;
    int i = Find(name);
    if (i < 0) {
        if (m_count >= kMaxEntries) {
            DebugPrintf("WARNING : named counter table full, '%s' not counted by name\n", name);
            return;
        }
        i = m_count++;
        Entry& e = m_entries[i];
        e.flag1 = e.flag2 = 1;
        e.name = name;
        e.sum = e.extra1 = e.extra2 = 0;
    }
    m_entries[i].sum += value;
}

NamedCounters::Entry* NamedCounters::GetEntry(int index) {
    return index >= 0 && index < m_count ? &m_entries[index] : nullptr;
}

const NamedCounters::Entry* NamedCounters::GetEntry(int index) const {
    return index >= 0 && index < m_count ? &m_entries[index] : nullptr;
}

// Reading and writing share the buffer, which works because out never passes in. A part ends at
// the first ')', so parts do not nest: "A (b(c)d)" becomes "A d)".
void StripParenthesised(char* text) {
    if (!text)
        return;
    char* out = text;
    for (const char* in = text; *in;) {
        if (*in == '(') {
            while (*in && *in != ')')
                ++in;
            if (*in == ')')
                ++in;
            continue;
        }
        *out++ = *in++;
    }
    while (out > text && (out[-1] == ' ' || out[-1] == '\t'))
        --out;
    *out = '\0';
}
