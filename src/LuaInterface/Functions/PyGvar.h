// cPyGvar: a configuration variable whose value names a script function.
//
// The owner calls the embedded handle (GetFunction().Call(...)); scripts
// and the console read and write the function's name through "Value".
// It has no default, and like a text variable it does not answer "Name"
// and "Descriptor".
#pragma once

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"

class cPyGvar : public cGvar {
public:
    cPyGvar(const char* name, const char* scriptText, int flags, const char* description);
    bool AccessString(const char* name, const char** value, bool set) override;

    cPy_Function& GetFunction() { return m_function; }
    const char* GetValue() const { return m_function.GetName(); }
    // Sets the handle from the text; refused while read-only.
    bool SetValue(const char* text);

private:
    cPy_Function m_function;
};
