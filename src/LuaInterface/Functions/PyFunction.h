// cPy_Function: the handle by which engine code calls a script function.
//
// A handle is set from a text, "Library.Function" for a function of a script
// library table or "!Name" for a registered native, takes typed arguments
// (i f o s) into a pooled 512-byte buffer, and is called; the function is
// looked up in the running machine at every call, so handles survive level
// changes. Every handle sits in one global ring so that a level reset clears
// them together (ClearAllFunctions). Script errors never reach the caller:
// the call returns 0 and the text goes to the machine's last-error text.
// Objects are passed as 32-bit script object ids, so the buffer layout holds
// on 64-bit builds; a push that would pass the 19 letters or 512 bytes is
// refused with a log line.
#pragma once

#include "Global/Script/ScriptMembers.h"

class cFileMem;
class cAbstractFile;
class cBaseScriptType;

// A native reads its arguments from the buffer (typed reads, letter order).
typedef void (*PyNativeFunc)(cAbstractFile* args);

class cPy_Function {
public:
    enum { MAX_LETTERS = 19, BUFFER_SIZE = 512 };
    enum { FLAG_SCRIPT = 1, FLAG_NATIVE = 2, FLAG_BUSY = 4 };

    cPy_Function();
    ~cPy_Function();
    cPy_Function(const cPy_Function&) = delete;
    cPy_Function& operator=(const cPy_Function&) = delete;

    // Null or "" empties the handle (true); "!Name" a registered native; a
    // text without "." fails. The handle is cleared first in every case.
    bool SetFunc(const char* text);
    bool SetScriptFunction(const char* library, const char* function);
    bool SetNative(PyNativeFunc function);

    void PushInt(int value);
    void PushFloat(float value);
    void PushObject(cBaseScriptType* object);
    void PushString(const char* text);
    // Appends a collection's values and takes its letters.
    void CopyArgs(const sArgCollection* args);
    bool BeginArgs();
    void ClearArgs();
    void AppendLetter(char letter);

    // Runs the function (one result, truncated to int; 0 on any failure).
    // With clear the handle is emptied before the call (a one-shot call).
    int Call(bool clear);
    void Clear(bool releaseBuffer = true);

    // "Library.Function", "!Name" ("Inaccessible" for an unregistered
    // native) or "" (one shared buffer).
    const char* GetName() const;
    bool IsSet() const { return (m_flags & (FLAG_SCRIPT | FLAG_NATIVE)) != 0; }
    bool IsBusy() const { return (m_flags & FLAG_BUSY) != 0; }
    void SetScriptFlag(bool on) { SetFlag(FLAG_SCRIPT, on); }
    void SetNativeFlag(bool on) { SetFlag(FLAG_NATIVE, on); }
    void SetBusyFlag(bool on) { SetFlag(FLAG_BUSY, on); }
    const char* GetLetters() const { return m_letters; }

    cPy_Function* GetNext() const { return m_next; }

private:
    friend void ClearAllFunctions();
    void SetFlag(unsigned char bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    bool Room(int bytes) const;
    bool TakeBuffer();
    void ReleaseBuffer();

    // First, so that a check of IsSet reads the handle's first bytes: the HUD
    // walk tests one handle per item beside the item's own flags.
    unsigned char m_flags;
    cPy_Function* m_next;
    cPy_Function* m_prev;
    void* m_target; // "library\0function\0" (script) or the native function
    char m_letters[MAX_LETTERS + 1];
    cFileMem* m_buffer;
};

template <> struct IsScriptCallbackField<cPy_Function> : std::true_type {};

// Empties every handle and deletes the pooled buffers (level reset).
void ClearAllFunctions();
// Pooled buffers not in use (for tests and the debug page).
int PyFunctionPooledBuffers();

// The result a native gives its caller (0 unless the native sets it).
void SetNativeScriptResult(int value);

// Native registry: static entries filled and inserted before use.
struct NativeScriptFuncEntry {
    const char* name;
    PyNativeFunc function;
    NativeScriptFuncEntry* less;
    NativeScriptFuncEntry* greater;
};
void RegisterNativeScriptFunc(NativeScriptFuncEntry* entry, const char* name, PyNativeFunc function);
PyNativeFunc FindNativeScriptFunc(const char* name);

// One handle shared by subsystems for one-off calls.
cPy_Function& SharedScriptFunction();

// LuaCGAfterCall (int, default 0): a full collection after every script call.
int& LuaCGAfterCallValue();

// Installs the reflection hooks of script-function handles and the factory
// of run-time script-function variables (also done before main).
void InstallPyFunctionHooks();
