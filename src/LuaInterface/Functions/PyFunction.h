// cPy_Function: the handle by which engine code names a script function.
//
// A handle is set from a text, "Library.Function" for a function of a
// script library table (or "!Name" for a registered native), and answers
// that name back. Handles are embedded in many objects; reflection reads
// and writes them by name (member kind "callback") through hooks that this
// file installs. Minimal for now: the handle keeps its name; calling it
// needs the script machine, which does not exist yet.
#pragma once

#include "Global/Script/ScriptMembers.h"

class cPy_Function {
public:
    cPy_Function();
    ~cPy_Function();
    cPy_Function(const cPy_Function&) = delete;
    cPy_Function& operator=(const cPy_Function&) = delete;

    // Null or "" empties the handle (true); a text without "." fails.
    bool SetFunc(const char* text);
    bool SetScriptFunction(const char* library, const char* function);
    void Clear(bool releaseBuffer = true);
    // "Library.Function", or "" (one shared buffer).
    const char* GetName() const;
    bool IsSet() const { return (m_flags & (FLAG_SCRIPT | FLAG_NATIVE)) != 0; }
    // Runs the function; 0 without a script machine.
    int Call(bool clear);

private:
    enum { FLAG_SCRIPT = 1, FLAG_NATIVE = 2, FLAG_BUSY = 4 };
    char* m_target; // "library\0function\0"
    unsigned char m_flags;
};

template <> struct IsScriptCallbackField<cPy_Function> : std::true_type {};

// Installs the reflection hooks of script-function handles and the factory
// of run-time script-function variables (also done before main).
void InstallPyFunctionHooks();
