// Input script handles: text, pending arguments and the installed caller.
#include "Input/IDevice/InputScriptHook.h"

#include "Input/IDevice/InputHost.h"

#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {
// Keeps the one installed script caller that the input layer's handles share, along with its user
// pointer. A handle is filled by SetFunc, collects typed arguments through the Push methods, and
// Call passes both to that caller.
InputScriptCaller g_caller = nullptr;
void* g_callerUser = nullptr;
} // namespace

void SetInputScriptCaller(InputScriptCaller caller, void* user) {
    g_caller = caller;
    g_callerUser = user;
}

bool cInputScriptHandle::SetFunc(const char* text) {
    // Clearing first means a refused text leaves the handle empty, not on its old function.
    Clear();
    if (!text || !*text)
        return true;
    // The check gets the name without its '!', but m_name keeps the mark.
    if (text[0] == '!' && !InputNativeScriptFunction(text + 1))
        return false;
    if (text[0] != '!' && !std::strchr(text, '.')) {
        DebugPrintf("cPy_Function::SetFunc: Incorrect function format\n '%s'", text);
        return false;
    }
    m_name = text;
    return true;
}

void cInputScriptHandle::Clear() {
    m_name = static_cast<const char*>(nullptr);
    m_argCount = 0;
}

void cInputScriptHandle::PushInt(int value) {
    if (!IsSet() || m_argCount >= kMaxArgs)
        return;
    m_args[m_argCount] = InputScriptArg{'i', value, 0.0f, nullptr};
    ++m_argCount;
}

void cInputScriptHandle::PushFloat(float value) {
    if (!IsSet() || m_argCount >= kMaxArgs)
        return;
    m_args[m_argCount] = InputScriptArg{'f', 0, value, nullptr};
    ++m_argCount;
}

void cInputScriptHandle::PushString(const char* text) {
    if (!IsSet() || m_argCount >= kMaxArgs)
        return;
    // The text is kept in m_strings; Call fills in the argument's pointer.
    m_strings[m_argCount] = text ? text : "";
    m_args[m_argCount] = InputScriptArg{'s', 0, 0.0f, nullptr};
    ++m_argCount;
}

int cInputScriptHandle::Call(bool clear) {
    if (!IsSet()) {
        m_argCount = 0;
        return 0;
    }
    // The script may set, clear or call this handle again: the call works on copies.
    CName name(m_name);
    InputScriptArg args[kMaxArgs];
    CName strings[kMaxArgs];
    int count = m_argCount;
    for (int i = 0; i < count; ++i) {
        args[i] = m_args[i];
        if (args[i].letter == 's') {
            strings[i] = m_strings[i];
            // Points into a local copy, so the caller must not keep it after returning.
            args[i].s = strings[i].IsNull() ? "" : strings[i].c_str();
        }
    }
    // Reset before the call, so arguments pushed by the script itself survive.
    m_argCount = 0;
    if (clear)
        Clear();
    if (!g_caller)
        return 0;
    return g_caller(name.c_str(), args, count, g_callerUser);
}
