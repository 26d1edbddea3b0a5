// Script string array: owned MemAlloc copies of each text, methods by name.
#include "Global/StringScriptArray.h"

#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Capacities from 2^30 on would overflow the item array's size.
const int kMaxCapacity = (1 << 30) - 1;

} // namespace

// A refused capacity or a failed allocation leaves a valid array of capacity 0, in which Add
// reports full and Get returns null.
CStringScriptArray::CStringScriptArray(int capacity) : m_items(nullptr), m_capacity(0), m_count(0) {
    if (capacity < 0 || capacity > kMaxCapacity) {
        DebugPrintf("ERROR : CStringScriptArray capacity %d refused\n", capacity);
        return;
    }
    if (capacity > 0) {
        m_items = static_cast<char**>(MEM_ALLOC_ZERO(size_t(capacity) * sizeof(char*), MEMORY_TYPE_Unknown));
        // Set only once the item array exists, so the full test in Add also keeps it from writing
        // through a null m_items.
        if (m_items)
            m_capacity = capacity;
    }
}

CStringScriptArray::~CStringScriptArray() {
    Clear();
    MemFree(m_items);
}

// A null text is stored as an empty one, so a null from Get means a bad index and not a stored
// null. The count grows only after the copy is made, so a failed allocation leaves the list as it
// was.
bool CStringScriptArray::Add(const char* text) {
    if (m_count >= m_capacity) {
        DebugPrintf("WARNING : CStringScriptArray full (%d texts)\n", m_capacity);
        return false;
    }
    size_t length = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1, MEMORY_TYPE_Unknown));
    if (!copy)
        return false;
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = 0;
    m_items[m_count++] = copy;
    return true;
}

// Frees the texts but keeps the item array and its capacity, so the list can be filled again.
// Pointers obtained from Get dangle afterwards.
void CStringScriptArray::Clear() {
    for (int i = 0; i < m_count; ++i) {
        MemFree(m_items[i]);
        m_items[i] = nullptr;
    }
    m_count = 0;
}

const char* CStringScriptArray::Get(int index) const {
    return index >= 0 && index < m_count ? m_items[index] : nullptr;
}

int CStringScriptArray::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name)
        return 0;
    const bool add = std::strcmp(name, "Add") == 0, get = std::strcmp(name, "Get") == 0;
    const bool clear = std::strcmp(name, "Clear") == 0, size = std::strcmp(name, "Size") == 0;
    if (!args && (add || get || clear || size))
        return 1;
    cScriptArgs in(args);
    // A known name whose arguments do not match falls through to the base class at the end, just
    // as an unknown name does.
    if (add && in.Match("s")) {
        // Texts from scripts pass through this 256-byte buffer, a bound that direct calls to Add
        // do not have.
        char text[256];
        if (in.ReadString(text, sizeof(text)))
            Add(text);
        return 0;
    }
    if (get && in.Match("i")) {
        int index = 0;
        in.ReadInt(&index);
        return ScriptPushResults(state, "s", Get(index));
    }
    if (clear && in.Match("")) {
        Clear();
        return 0;
    }
    if (size && in.Match(""))
        return ScriptPushResults(state, "i", m_count);
    return cBaseScriptType::CallFunction(name, args, state);
}
