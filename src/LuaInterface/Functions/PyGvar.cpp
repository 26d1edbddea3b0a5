// Script-function configuration variable.
#include "LuaInterface/Functions/PyGvar.h"

#include <cstring>

// Makes a script-function handle usable as a configuration variable. The constructor sets the
// handle directly, so a read-only variable still gets its first function, while later writes
// through AccessString pass SetValue's read-only test.
cPyGvar::cPyGvar(const char* name, const char* scriptText, int flags, const char* description)
    : cGvar(name, flags, description) {
    SetType(GVAR_TYPE_FUNCTION);
    m_function.SetFunc(scriptText);
}

bool cPyGvar::SetValue(const char* text) {
    if (IsReadOnly())
        return false;
    return m_function.SetFunc(text);
}

// True means only that the name was known; a refused write returns it too.
bool cPyGvar::AccessString(const char* name, const char** value, bool set) {
    if (name && std::strcmp(name, "Value") == 0) {
        if (set)
            SetValue(*value);
        else
            *value = GetValue();
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}
