// Script-function handles of the input layer.
//
// Input code calls scripts by a text "Library.Function" (or "!native"), with
// typed arguments pushed before the call. Until the script machine's handles
// are linked in, a handle here keeps the text and its arguments and hands each
// call to one installed caller; with no caller a call does nothing and gives 0.
// A handle's call never unwinds into input code, and the handle may be set,
// cleared or called again from inside the script it called.
#pragma once

#include "Global/Name.h"

struct InputScriptArg {
    char letter; // 'i', 'f' or 's'
    int i;
    float f;
    const char* s;
};

// Runs one script function; returns its result as an int (0 for none).
typedef int (*InputScriptCaller)(const char* name, const InputScriptArg* args, int count, void* user);
void SetInputScriptCaller(InputScriptCaller caller, void* user);

class cInputScriptHandle {
public:
    static const int kMaxArgs = 19;

    cInputScriptHandle() = default;
    cInputScriptHandle(const cInputScriptHandle&) = delete;
    cInputScriptHandle& operator=(const cInputScriptHandle&) = delete;

    // Null or empty text empties the handle (true); a script text needs a '.'
    // ("cPy_Function::SetFunc: Incorrect function format" and false otherwise);
    // "!name" needs a registered native function (false otherwise).
    bool SetFunc(const char* text);
    void Clear();
    bool IsSet() const { return !m_name.IsNull(); }
    // The text the handle was set from, "" when empty.
    const char* GetName() const { return m_name.IsNull() ? "" : m_name.c_str(); }

    void PushInt(int value);
    void PushFloat(float value);
    void PushString(const char* text);
    // Calls the function with the pushed arguments; with clear the handle is
    // emptied before the call (a one-shot call). An empty handle gives 0.
    int Call(bool clear);

private:
    CName m_name;
    InputScriptArg m_args[kMaxArgs] = {};
    CName m_strings[kMaxArgs];
    int m_argCount = 0;
};
