// cIFGvar (see IFGvar.h).
#include "LuaInterface/Libs/IFGvar.h"

#include "Global/ConfigFile.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// The configuration files store the values as one list of floats.
int FormCount(cGvar* var) {
    // The downcast is unchecked, so these form functions may only be handed a variable that really
    // is a cIFGvar.
    return static_cast<cIFGvar*>(var)->GetCount();
}

float FormGet(cGvar* var, int index) {
    // GetValue leaves this untouched when it refuses the index, so a bad index reads as 0.0 along
    // with its log line.
    float value = 0.0f;
    static_cast<cIFGvar*>(var)->GetValue(index, &value);
    return value;
}

void FormSet(cGvar* var, int index, float value, bool alsoDefault) {
    cIFGvar* list = static_cast<cIFGvar*>(var);
    // The two writes are independent: on a read-only variable SetValue refuses, yet SetDefault
    // still goes through when alsoDefault is set.
    list->SetValue(index, value);
    if (alsoDefault)
        list->SetDefault(index, value);
}

const GvarFloatListForm kFloatListForm = {FormCount, FormGet, FormSet};

// Linked whenever a cIFGvar exists, so the form is in place before main.
struct FormRegistrar {
    // Only the address is handed over, which is why the form is a namespace-level constant that
    // lives as long as the program.
    FormRegistrar() { SetGvarFloatListForm(&kFloatListForm); }
} g_formRegistrar;

} // namespace

cIFGvar::cIFGvar(const char* name, cIGvar* indexSource, int count, const float* initial, int flags,
                 const char* description)
    : cGvar(name, flags, description), m_indexSource(indexSource), m_count(count > 0 ? count : 0), m_values(nullptr),
      m_defaults(nullptr) {
    SetType(GVAR_TYPE_INDEXED_FLOAT);
    // A zero or negative count leaves both arrays null. CheckIndex then refuses every index, so
    // the null pointers are never read.
    if (m_count == 0)
        return;
    m_values = new float[m_count];
    m_defaults = new float[m_count];
    for (int i = 0; i < m_count; ++i)
        m_values[i] = m_defaults[i] = initial ? initial[i] : 0.0f;
}

cIFGvar::~cIFGvar() {
    // Only the two arrays are owned here; the index source is left alone. For an empty list both
    // deletes act on null and do nothing.
    delete[] m_values;
    delete[] m_defaults;
}

// Every element access passes through here. With a count of 3, indexes 0 to 2 pass, while -1 and 3
// are logged against the range 0..2.
bool cIFGvar::CheckIndex(int index) const {
    if (index >= 0 && index < m_count)
        return true;
    DebugPrintf("ERROR: '%s' index %d out of range (0..%d)\n", GetName(), index, m_count - 1);
    return false;
}

// The index is written even when it turns out to be out of range, so callers must test the result
// before using it.
bool cIFGvar::GetCurrentIndex(int* index) const {
    if (!m_indexSource) {
        DebugPrintf("ERROR: '%s' has no index variable\n", GetName());
        return false;
    }
    *index = m_indexSource->GetValue();
    return CheckIndex(*index);
}

bool cIFGvar::GetValue(int index, float* value) const {
    if (!CheckIndex(index))
        return false;
    *value = m_values[index];
    return true;
}

bool cIFGvar::SetValue(int index, float value) {
    // A bad index is logged by CheckIndex, but a refusal because of the read-only flag is silent.
    if (!CheckIndex(index) || IsReadOnly())
        return false;
    m_values[index] = value;
    return true;
}

bool cIFGvar::GetDefault(int index, float* value) const {
    if (!CheckIndex(index))
        return false;
    *value = m_defaults[index];
    return true;
}

bool cIFGvar::SetDefault(int index, float value) {
    if (!CheckIndex(index))
        return false;
    m_defaults[index] = value;
    return true;
}

bool cIFGvar::AccessInt(const char* name, int* value, bool set) {
    // "Num" is the element count fixed at construction, so reading works and writing is refused.
    if (name && std::strcmp(name, "Num") == 0) {
        if (set)
            return false;
        *value = m_count;
        return true;
    }
    return cGvar::AccessInt(name, value, set);
}

bool cIFGvar::AccessFloat(const char* name, double* value, bool set) {
    const bool isValue = name && std::strcmp(name, "Value") == 0;
    const bool isDefault = name && std::strcmp(name, "Default") == 0;
    if (!isValue && !isDefault)
        return cGvar::AccessFloat(name, value, set);
    int index;
    // The element is chosen before any read or write, so a missing or out-of-range index source
    // fails here and leaves *value as it was.
    if (!GetCurrentIndex(&index))
        return false;
    float f;
    if (set)
        return isValue ? SetValue(index, float(*value)) : SetDefault(index, float(*value));
    if (!(isValue ? GetValue(index, &f) : GetDefault(index, &f)))
        return false;
    *value = f;
    return true;
}

int cIFGvar::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    enum { NONE, SET_VALUE, SET_DEFAULT, GET_VALUE, GET_DEFAULT } method = NONE;
    if (!name)
        return cGvar::CallFunction(name, args, state);
    if (std::strcmp(name, "SetValue") == 0)
        method = SET_VALUE;
    else if (std::strcmp(name, "SetDefValue") == 0)
        method = SET_DEFAULT;
    else if (std::strcmp(name, "GetValue") == 0)
        method = GET_VALUE;
    else if (std::strcmp(name, "GetDefValue") == 0)
        method = GET_DEFAULT;
    if (method == NONE)
        return cGvar::CallFunction(name, args, state);
    // With one of the four names but no arguments, the answer is 1 and nothing is read or changed.
    if (!args)
        return 1;

    cScriptArgs reader(args);
    float number = 0.0f, value = 0.0f;
    const bool setter = method == SET_VALUE || method == SET_DEFAULT;
    if (!reader.Match(setter ? "ff" : "f") || !reader.ReadFloat(&number) || (setter && !reader.ReadFloat(&value))) {
        DebugPrintf("ERROR: '%s' %s takes %s\n", GetName(), name, setter ? "(index, value)" : "(index)");
        return 0;
    }
    const int index = ScriptNumberToInt(number);
    switch (method) {
    case SET_VALUE:
        SetValue(index, value);
        // The result of SetValue is dropped: the script gets no return value whether the write was
        // accepted or refused.
        return 0;
    case SET_DEFAULT:
        SetDefault(index, value);
        return 0;
    case GET_VALUE:
        // A refused read pushes nothing, so the script sees nil and can tell it from a stored 0.0.
        return GetValue(index, &value) ? ScriptPushResults(state, "f", double(value)) : 0;
    default:
        return GetDefault(index, &value) ? ScriptPushResults(state, "f", double(value)) : 0;
    }
}
