// Minimal script-function handle: the name only, no script machine yet.
#include "LuaInterface/Functions/PyFunction.h"

#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace {

const size_t kMaxLibrary = 255;

const char* HookGetName(const void* handle) {
    return static_cast<const cPy_Function*>(handle)->GetName();
}

bool HookSetFunc(void* handle, const char* text) {
    return static_cast<cPy_Function*>(handle)->SetFunc(text);
}

cGvar* MakeFunctionGvar(const char* name, const char* text, int flags, const char* description) {
    return new cPyGvar(name, text, flags, description);
}

struct HookRegistrar {
    HookRegistrar() { InstallPyFunctionHooks(); }
} g_hookRegistrar;

} // namespace

void InstallPyFunctionHooks() {
    ScriptHooks().functionGetName = HookGetName;
    ScriptHooks().functionSetFunc = HookSetFunc;
    SetGvarFunctionFactory(MakeFunctionGvar);
}

cPy_Function::cPy_Function() : m_target(nullptr), m_flags(0) {}

cPy_Function::~cPy_Function() {
    Clear();
}

void cPy_Function::Clear(bool) {
    MemFree(m_target);
    m_target = nullptr;
    m_flags = uint8_t(m_flags & ~(FLAG_SCRIPT | FLAG_NATIVE));
}

bool cPy_Function::SetScriptFunction(const char* library, const char* function) {
    Clear();
    if (!library || !function)
        return false;
    size_t a = strnlen(library, kMaxLibrary), b = std::strlen(function);
    m_target = static_cast<char*>(MEM_ALLOC(a + b + 2, MEMORY_TYPE_PyFunction));
    if (!m_target)
        return false;
    std::memcpy(m_target, library, a);
    m_target[a] = 0;
    std::memcpy(m_target + a + 1, function, b + 1);
    m_flags |= FLAG_SCRIPT;
    return true;
}

bool cPy_Function::SetFunc(const char* text) {
    Clear();
    if (!text || !*text)
        return true;
    if (text[0] == '!')
        return false; // no native registry yet
    const char* dot = std::strchr(text, '.');
    if (!dot) {
        DebugPrintf("cPy_Function::SetFunc: Incorrect function format\n '%s'", text);
        return false;
    }
    char library[kMaxLibrary + 1];
    size_t n = size_t(dot - text);
    if (n > kMaxLibrary)
        n = kMaxLibrary;
    std::memcpy(library, text, n);
    library[n] = 0;
    return SetScriptFunction(library, dot + 1);
}

const char* cPy_Function::GetName() const {
    static char buffer[512];
    buffer[0] = 0;
    if ((m_flags & FLAG_SCRIPT) && m_target) {
        const char* function = m_target + std::strlen(m_target) + 1;
        std::snprintf(buffer, sizeof(buffer), "%s.%s", m_target, function);
    }
    return buffer;
}

int cPy_Function::Call(bool clear) {
    if (IsSet())
        DebugPrintf("WARNING : Impossible to execute \n LUA closed!.\n");
    if (clear)
        Clear();
    return 0;
}
