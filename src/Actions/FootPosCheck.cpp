// The foot check table: entries by name and their "_Left"/"_Right" members.
#include "Actions/FootPosCheck.h"

#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>
#include <string>

// Keeps two pairs of floats, left and right, under each entry name. Scripts create entries with
// AddFootPosCheck and then reach one side as a vector member, whose name is split into entry and
// side before Get or Set does the lookup. The table holds plain pointers to entries that this
// class allocates and frees.
cFootPosCheck::cFootPosCheck() : m_table(457, true) {}

cFootPosCheck::~cFootPosCheck() {
    // Frees only the entries; the table's own nodes must last until Clear, as the walk still reads
    // next from them.
    for (uint32_t b = 0; b < m_table.GetBucketCount(); ++b)
        for (CHashTable3::Entry* e = m_table.GetBucket(b); e; e = e->next)
            delete static_cast<Entry*>(e->value);
    m_table.Clear();
}

cFootPosCheck::Entry* cFootPosCheck::Find(const char* name) const {
    void* value = nullptr;
    return name && m_table.Lookup(name, &value) ? static_cast<Entry*>(value) : nullptr;
}

bool cFootPosCheck::Add(const char* name, float leftA, float leftB, float rightA, float rightB) {
    // The empty name is the stance of actions without a suffix.
    if (!name || std::strlen(name) > MAX_NAME) {
        DebugPrintf("WARNING : AddFootPosCheck: bad entry name '%.40s'\n", name ? name : "");
        return false;
    }
    // Adding a known name overwrites its four values instead of creating a second entry.
    Entry* e = Find(name);
    if (!e) {
        e = new Entry;
        e->name = name;
        // The entry's own copy of the name is the key.
        m_table.Insert(e->name.c_str(), m_table.Hash(e->name.c_str()), e);
    }
    e->pair[LEFT][0] = leftA;
    e->pair[LEFT][1] = leftB;
    e->pair[RIGHT][0] = rightA;
    e->pair[RIGHT][1] = rightB;
    return true;
}

bool cFootPosCheck::Get(const char* name, int side, float* first, float* second) const {
    // A bad side or unknown name still writes both outputs, as zeros.
    const Entry* e = side == LEFT || side == RIGHT ? Find(name) : nullptr;
    *first = e ? e->pair[side][0] : 0.0f;
    *second = e ? e->pair[side][1] : 0.0f;
    return e != nullptr;
}

bool cFootPosCheck::Set(const char* name, int side, float first, float second) {
    // Unlike Add, this never creates an entry.
    Entry* e = side == LEFT || side == RIGHT ? Find(name) : nullptr;
    if (!e)
        return false;
    e->pair[side][0] = first;
    e->pair[side][1] = second;
    return true;
}

bool cFootPosCheck::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // The split is at the first underscore: "Run_Left" is the left side of "Run", "_Left" that of
    // the empty name, while "Run_Fast_Left" goes to the base class.
    const char* bar = name ? std::strchr(name, '_') : nullptr;
    const int side = !bar ? -1 : !std::strcmp(bar + 1, "Left") ? LEFT : !std::strcmp(bar + 1, "Right") ? RIGHT : -1;
    if (side < 0)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    const std::string entry(name, size_t(bar - name));
    if (set) {
        Set(entry.c_str(), side, float(*x), float(*y));
        return true;
    }
    float a, b;
    Get(entry.c_str(), side, &a, &b);
    *x = a;
    *y = b;
    *z = 0.0;
    return true;
}

int cFootPosCheck::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name || std::strcmp(name, "AddFootPosCheck") != 0)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // The whole argument list is checked first, so the reads below can follow its order: name,
    // left pair, right pair.
    if (!in.Match("sffff"))
        return 0;
    char entry[1024];
    float v[4];
    in.ReadString(entry, sizeof(entry));
    for (float& f : v)
        in.ReadFloat(&f);
    Add(entry, v[0], v[1], v[2], v[3]);
    return 0;
}
