// Script-function handles, their buffer pool and the native registry.
//
// A call first takes the pending arguments out of the handle, so a script
// that calls the same handle again while it runs starts that inner call with
// no arguments of its own instead of the outer call's.
#include "LuaInterface/Functions/PyFunction.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs script functions and registered natives for engine code through handles that carry their
// arguments as raw bytes plus one letter per value. The first push takes a buffer from a shared
// pool; Call detaches it, unpacks it onto the Lua stack or lets the native read it, and then gives
// it back. A handle has to be set before arguments are pushed, because pushes on an empty handle
// are dropped. Living handles form a ring, which lets a reset reach them. Pool, ring, native tree
// and native result are shared by all handles.
const size_t kMaxLibrary = 255;

int g_luaCGAfterCall = 0;
cIGvar LuaCGAfterCall("LuaCGAfterCall", &g_luaCGAfterCall, 0,
                      "call\xB4s the garbage collection every time that a LUA Callback function is called");

// The newest living handle, or null when none exists. Being constant-initialized, it is ready for
// handles constructed before main in any file.
cPy_Function* g_ringHead = nullptr;
// Made on first use and never destroyed, so a handle destroyed at program exit can still give its
// buffer back.
std::vector<cFileMem*>& Pool() {
    static std::vector<cFileMem*>* pool = new std::vector<cFileMem*>;
    return *pool;
}
// Root of an unbalanced binary tree ordered by strcmp on the names. The entries belong to whoever
// registers them.
NativeScriptFuncEntry* g_nativeRoot = nullptr;
int g_nativeResult = 0;

cFileMem* PoolTake() {
    std::vector<cFileMem*>& pool = Pool();
    cFileMem* f;
    if (!pool.empty()) {
        f = pool.back();
        pool.pop_back();
    } else {
        void* block = MEM_ALLOC(cPy_Function::BUFFER_SIZE, MEMORY_TYPE_PyFunction);
        if (!block)
            return nullptr;
        f = new cFileMem(block, cPy_Function::BUFFER_SIZE, 1);
    }
    // A native call narrows a buffer to the bytes it used and opens it for reading, so a recycled
    // one must get its full 512 bytes and write mode back here.
    f->Init(f->GetBuffer(), cPy_Function::BUFFER_SIZE, 1, 0);
    f->Open(nullptr, FILE_MODE_WRITE | FILE_MODE_NEW);
    return f;
}

// Null is ignored, so callers need no test. The giver must drop its own pointer, or two handles
// could later write into the same buffer.
void PoolGive(cFileMem* f) {
    if (!f)
        return;
    f->Close();
    Pool().push_back(f);
}

// The cast from void adjusts nothing, so handle must be the address of the cPy_Function itself,
// not of the object that holds it.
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

// The tree is ordered by name, so a search by address has to walk all of it. A function registered
// under two names is reported under the one met first, parent before children.
const NativeScriptFuncEntry* FindByFunction(const NativeScriptFuncEntry* e, PyNativeFunc fn) {
    if (!e)
        return nullptr;
    if (e->function == fn)
        return e;
    if (const NativeScriptFuncEntry* l = FindByFunction(e->less, fn))
        return l;
    return FindByFunction(e->greater, fn);
}

// Pushes the arguments kept in buffer by letters; the number pushed.
int PushArguments(lua_State* L, cFileMem* buffer, const char* letters) {
    // The write position marks the end of the arguments. Without a buffer it counts as 0, and
    // nothing is pushed.
    const int used = buffer ? buffer->Tell() : 0;
    const unsigned char* data = buffer ? buffer->GetBuffer() : nullptr;
    int at = 0, count = 0;
    for (const char* p = letters; *p; ++p) {
        // Each value starts with four bytes. If fewer remain the loop stops, and the returned
        // count still matches what is on the Lua stack.
        if (at + 4 > used)
            break;
        uint32_t u;
        // Copied instead of read through a cast pointer because strings are not padded: after
        // "abc" (4 + 3 bytes) the next value starts at offset 7.
        std::memcpy(&u, data + at, 4);
        at += 4;
        switch (*p) {
        case 'i':
            lua_pushnumber(L, int32_t(u));
            break;
        case 'f': {
            float f;
            std::memcpy(&f, &u, 4);
            lua_pushnumber(L, f);
            break;
        }
        case 'o': {
            // The id is resolved only now, so an object that can no longer be found arrives as nil
            // and the later arguments keep their positions.
            cBaseScriptType* o = cBaseScriptType::FindScriptObject(u);
            if (o)
                PushBaseType(L, o);
            else
                lua_pushnil(L);
            break;
        }
        case 's': {
            // A negative or too large length is cut to the bytes left: with 10 bytes used, at = 4
            // and a stored length of 20, 6 characters are pushed.
            const int length = int(u) < 0 || int(u) > used - at ? used - at : int(u);
            lua_pushlstring(L, reinterpret_cast<const char*>(data + at), size_t(length));
            at += length;
            break;
        }
        default:
            lua_pushnil(L);
            break;
        }
        ++count;
    }
    return count;
}

} // namespace

int& LuaCGAfterCallValue() {
    return g_luaCGAfterCall;
}

void InstallPyFunctionHooks() {
    ScriptHooks().functionGetName = HookGetName;
    ScriptHooks().functionSetFunc = HookSetFunc;
    SetGvarFunctionFactory(MakeFunctionGvar);
}

// Links the handle in before the old head and makes it the new head. A lone handle points at
// itself both ways, which the destructor tests for.
cPy_Function::cPy_Function() : m_flags(0), m_next(nullptr), m_prev(nullptr), m_target(nullptr), m_buffer(nullptr) {
    m_letters[0] = 0;
    if (g_ringHead) {
        m_next = g_ringHead;
        m_prev = g_ringHead->m_prev;
        m_prev->m_next = this;
        g_ringHead->m_prev = this;
    } else {
        m_next = m_prev = this;
    }
    g_ringHead = this;
}

cPy_Function::~cPy_Function() {
    Clear(true);
    m_flags = 0;
    if (m_next == this) {
        g_ringHead = nullptr;
    } else {
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        if (g_ringHead == this)
            g_ringHead = m_next;
    }
}

void cPy_Function::ReleaseBuffer() {
    PoolGive(m_buffer);
    m_buffer = nullptr;
}

// Only a script target is heap text to be freed; a native target is a code address. The flag must
// therefore be tested before it is dropped. The busy flag is left alone, so clearing a handle
// during its own call does not end the busy state.
void cPy_Function::Clear(bool releaseBuffer) {
    if (m_flags & FLAG_SCRIPT)
        MemFree(m_target);
    m_target = nullptr;
    m_flags &= ~(FLAG_SCRIPT | FLAG_NATIVE);
    if (releaseBuffer) {
        ReleaseBuffer();
        m_letters[0] = 0;
    }
}

// Both texts are read after Clear has freed the old target, so they must not point into this
// handle's own stored text.
bool cPy_Function::SetScriptFunction(const char* library, const char* function) {
    Clear();
    if (!library || !function)
        return false;
    // The two extra bytes are the terminators: "HUD" and "Show" take 3 + 4 + 2 = 9 bytes.
    const size_t a = strnlen(library, kMaxLibrary), b = std::strlen(function);
    char* text = static_cast<char*>(MEM_ALLOC(a + b + 2, MEMORY_TYPE_PyFunction));
    if (!text)
        return false;
    std::memcpy(text, library, a);
    text[a] = 0;
    std::memcpy(text + a + 1, function, b + 1);
    m_target = text;
    m_flags |= FLAG_SCRIPT;
    return true;
}

// A null function leaves the handle empty and still counts as success.
bool cPy_Function::SetNative(PyNativeFunc function) {
    Clear();
    if (function) {
        m_target = reinterpret_cast<void*>(function);
        m_flags |= FLAG_NATIVE;
    }
    return true;
}

bool cPy_Function::SetFunc(const char* text) {
    Clear();
    if (!text || !*text)
        return true;
    if (text[0] == '!') {
        PyNativeFunc fn = FindNativeScriptFunc(text + 1);
        return fn ? SetNative(fn) : false;
    }
    // The first dot splits the text, so "A.B.C" gives library "A" and function "B.C".
    const char* dot = std::strchr(text, '.');
    if (!dot) {
        DebugPrintf("cPy_Function::SetFunc: Incorrect function format\n '%s'", text);
        return false;
    }
    char library[kMaxLibrary + 1];
    size_t n = size_t(dot - text);
    // Cut to fit the local array with its terminator. The function part is still taken from after
    // the dot, so a long library name does not shift it.
    if (n > kMaxLibrary)
        n = kMaxLibrary;
    std::memcpy(library, text, n);
    library[n] = 0;
    return SetScriptFunction(library, dot + 1);
}

// Keeps a buffer already held, so successive pushes add up. The letters are reset only along with
// a new buffer, which keeps the two in step.
bool cPy_Function::TakeBuffer() {
    if (m_buffer)
        return true;
    m_buffer = PoolTake();
    m_letters[0] = 0;
    return m_buffer != nullptr;
}

// Filling the buffer exactly is allowed: at position 508 a 4-byte value fits, at 509 it does not.
// The letter test is strict because one more letter will follow.
bool cPy_Function::Room(int bytes) const {
    return std::strlen(m_letters) < MAX_LETTERS && m_buffer && m_buffer->Tell() + bytes <= BUFFER_SIZE;
}

void cPy_Function::AppendLetter(char letter) {
    const size_t n = std::strlen(m_letters);
    if (n < MAX_LETTERS) {
        m_letters[n] = letter;
        m_letters[n + 1] = 0;
    }
}

void cPy_Function::PushInt(int value) {
    if (!IsSet() || !TakeBuffer())
        return;
    // A refused argument leaves the earlier ones pending, so a later Call runs with fewer
    // arguments.
    if (!Room(4)) {
        DebugPrintf("ERROR : cPy_Function %s: too many arguments\n", GetName());
        return;
    }
    m_buffer->WriteInt32(value);
    AppendLetter('i');
}

void cPy_Function::PushFloat(float value) {
    if (!IsSet() || !TakeBuffer())
        return;
    if (!Room(4)) {
        DebugPrintf("ERROR : cPy_Function %s: too many arguments\n", GetName());
        return;
    }
    m_buffer->WriteFloat(value);
    AppendLetter('f');
}

void cPy_Function::PushObject(cBaseScriptType* object) {
    if (!IsSet() || !TakeBuffer())
        return;
    if (!Room(4)) {
        DebugPrintf("ERROR : cPy_Function %s: too many arguments\n", GetName());
        return;
    }
    m_buffer->WriteInt32(int32_t(object ? object->GetScriptObjectId() : 0));
    AppendLetter('o');
}

// Stored as a length and the characters without a terminator, so the longest string in an empty
// buffer is 508 characters. Null is passed as an empty string, not as nil.
void cPy_Function::PushString(const char* text) {
    if (!IsSet() || !TakeBuffer())
        return;
    const int length = int(text ? std::strlen(text) : 0);
    if (!Room(4 + length)) {
        DebugPrintf("ERROR : cPy_Function %s: too many arguments\n", GetName());
        return;
    }
    m_buffer->WriteInt32(length);
    if (length)
        m_buffer->Write(text, length);
    AppendLetter('s');
}

// Needs a handle with no pending arguments: the bytes go after those already written, but the
// letters replace the old ones.
void cPy_Function::CopyArgs(const sArgCollection* args) {
    if (!IsSet() || !args || !TakeBuffer())
        return;
    const int size = args->size < 0 ? 0 : args->size;
    if (std::strlen(args->letters) > MAX_LETTERS || m_buffer->Tell() + size > BUFFER_SIZE) {
        DebugPrintf("ERROR : cPy_Function %s: too many arguments\n", GetName());
        return;
    }
    if (size)
        m_buffer->Write(args->data, size);
    std::memcpy(m_letters, args->letters, std::strlen(args->letters) + 1);
}

// False means that arguments were already begun or that no buffer could be had. Unlike the pushes,
// it does not ask whether a function is set.
bool cPy_Function::BeginArgs() {
    if (m_buffer)
        return false;
    return TakeBuffer();
}

void cPy_Function::ClearArgs() {
    ReleaseBuffer();
    m_letters[0] = 0;
}

// The next GetName on any handle overwrites the text, so copy it to keep it. Names beyond 511
// characters are cut.
const char* cPy_Function::GetName() const {
    static char buffer[512];
    buffer[0] = 0;
    if ((m_flags & FLAG_SCRIPT) && m_target) {
        const char* library = static_cast<const char*>(m_target);
        std::snprintf(buffer, sizeof(buffer), "%s.%s", library, library + std::strlen(library) + 1);
    } else if ((m_flags & FLAG_NATIVE) && m_target) {
        const NativeScriptFuncEntry* e = FindByFunction(g_nativeRoot, reinterpret_cast<PyNativeFunc>(m_target));
        std::snprintf(buffer, sizeof(buffer), "%s", e ? "" : "Inaccessible");
        if (e)
            std::snprintf(buffer, sizeof(buffer), "!%s", e->name);
    }
    return buffer;
}

// The handle must outlive the call, since its flags are written again after the function returns.
int cPy_Function::Call(bool clear) {
    if (IsBusy() && LuaToolMode()) {
        // Waits at most 10 times 100 ms, about a second, and then goes on with the call even if
        // the handle is still busy.
        for (int i = 0; i < 10 && IsBusy(); ++i) {
            DebugPrintf("Function %s Total Recall!\n", GetName());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Restored at the end, so an inner call on the same handle leaves the outer one marked busy.
    const bool wasBusy = IsBusy();
    SetBusyFlag(true);
    int result = 0;
    // The pending arguments belong to this call alone.
    cFileMem* args = m_buffer;
    char letters[MAX_LETTERS + 1];
    std::memcpy(letters, m_letters, sizeof(letters));
    m_buffer = nullptr;
    m_letters[0] = 0;

    if (m_flags & FLAG_SCRIPT) {
        lua_State* L = GetLuaState();
        if (!L) {
            DebugPrintf("WARNING : Impossible to execute \n LUA closed!.\n");
        } else {
            // The names outlive the handle's clearing below.
            const std::string library = static_cast<const char*>(m_target);
            const std::string function = static_cast<const char*>(m_target) + library.size() + 1;
            // Cutting the stack back to this height later removes the result or the error message,
            // whichever the call left.
            const int top = lua_gettop(L);
            const int count = PushArguments(L, args, letters);
            if (clear)
                Clear(false);
            // The lookup runs inside the step, so a metamethod it meets is
            // counted and its error caught.
            const int status = LuaStepPCallNamed(L, library.c_str(), function.c_str(), count, 1);
            if (status == LUA_NAMED_NO_LIBRARY) {
                LuaSetLastError("LUA ERROR: %s : Library do not exist.\n", library.c_str());
                DebugPrintf("%s", LuaGetLastError());
            }
            // A missing library passes through both branches, so the last-error text ends up as
            // this second message.
            if (status == LUA_NAMED_NO_LIBRARY || status == LUA_NAMED_NOT_A_FUNCTION) {
                LuaSetLastError("LUA ERROR: %s.%s : Cannot be called.\n", library.c_str(), function.c_str());
                DebugPrintf("%s", LuaGetLastError());
            } else if (status != 0) {
                char text[64];
                LuaSetLastError("LUA ERROR: %s\n", LuaErrorText(L, -1, text, sizeof(text)));
            } else {
                // A result that is not convertible to a number reads as 0.
                result = LuaNumberToInt(lua_tonumber(L, -1));
            }
            lua_settop(L, top);
            if (g_luaCGAfterCall && GetLuaState())
                LuaCollectGarbage(GetLuaState(), LUA_GCCOLLECT, 0);
        }
    } else if (m_flags & FLAG_NATIVE) {
        PyNativeFunc fn = reinterpret_cast<PyNativeFunc>(m_target);
        // Reset so that a native that sets nothing returns 0 and not the result of an earlier one.
        g_nativeResult = 0;
        // A call without pushed arguments still hands the native an empty buffer to read, not
        // null, unless allocation fails.
        if (!args)
            args = PoolTake();
        const int used = args ? args->Tell() : 0;
        if (args) {
            // The native sees exactly the bytes pushed for this call.
            args->Init(args->GetBuffer(), used, 1, used);
            args->Open(nullptr, FILE_MODE_READ);
        }
        if (clear)
            Clear(false);
        fn(args);
        result = g_nativeResult;
    }
    // Still set here if the Lua machine was closed or if the called code set the handle again; a
    // one-shot call ends empty in both cases.
    if (clear && IsSet())
        Clear(false);
    PoolGive(args);
    SetBusyFlag(wasBusy);
    return result;
}

// Every native call through a handle resets this value first, so a native that calls another one
// must set its own result afterwards.
void SetNativeScriptResult(int value) {
    g_nativeResult = value;
}

// Handles stay in the ring and can be set again. They are cleared first because that returns their
// pending buffers to the pool, where the second loop deletes them.
void ClearAllFunctions() {
    int handles = 0;
    if (cPy_Function* h = g_ringHead) {
        do {
            h->Clear(true);
            ++handles;
            h = h->m_next;
        } while (h != g_ringHead);
    }
    int buffers = 0;
    for (cFileMem* f : Pool()) {
        delete f;
        ++buffers;
    }
    Pool().clear();
    DebugPrintf("%d Functions %d cleared\n", handles, buffers);
}

int PyFunctionPooledBuffers() {
    return int(Pool().size());
}

// Entry and name are kept by pointer and must live as long as the registry. An entry already in
// the tree must not be registered again, since its child links are overwritten.
void RegisterNativeScriptFunc(NativeScriptFuncEntry* entry, const char* name, PyNativeFunc function) {
    if (!entry || !name)
        return;
    *entry = NativeScriptFuncEntry{name, function, nullptr, nullptr};
    // Walks down to the first free link. Equal names go to the greater side, so a lookup keeps
    // finding the one registered first.
    NativeScriptFuncEntry** at = &g_nativeRoot;
    while (*at)
        at = std::strcmp(name, (*at)->name) < 0 ? &(*at)->less : &(*at)->greater;
    *at = entry;
}

PyNativeFunc FindNativeScriptFunc(const char* name) {
    const NativeScriptFuncEntry* e = g_nativeRoot;
    while (e && name) {
        const int c = std::strcmp(name, e->name);
        if (c == 0)
            return e->function;
        e = c < 0 ? e->less : e->greater;
    }
    return nullptr;
}

// As there is one handle for everybody, set it, push and call without letting other code use it in
// between.
cPy_Function& SharedScriptFunction() {
    static cPy_Function* shared = new cPy_Function;
    return *shared;
}
