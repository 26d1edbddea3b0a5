// cBaseScriptType: the root of every object that scripts can see.
//
// An object answers member reads, writes and method calls by name through
// its typed access operations (each returns true only for a name it
// handled) and, for registered members, through its class descriptor
// (cBaseScriptAccess, see BaseScriptAccess.h). Script handles on an object
// are weak references (cWeakRef): the object keeps them in a ring anchored
// in itself and clears every one when it dies, so a handle turns invalid
// instead of dangling. Copying an object never copies its identity: the
// copy has its own ring, no script table and no object id.
#pragma once

#include "Global/Malloc2/Malloc2.h"
#include "Global/Script/ScriptHooks.h"

#include <cstdint>

class cBaseScriptAccess;
class cBaseScriptType;

// A weak reference to a script object. The object's own anchor is a node of
// the same layout (tag 0); every other node has a non-zero tag.
class cWeakRef {
public:
    cWeakRef();
    explicit cWeakRef(cBaseScriptType* target);
    // The copy refers to the same object, linked just before the copied node.
    cWeakRef(const cWeakRef& other);
    cWeakRef& operator=(const cWeakRef& other);
    cWeakRef& operator=(cBaseScriptType* target);
    ~cWeakRef();

    // The object, null once it has died (or when never set).
    cBaseScriptType* Get() const { return m_target; }
    bool IsAlive() const { return m_target != nullptr; }
    // Drops the reference (the node leaves its ring).
    void Reset();
    bool IsAnchor() const { return m_tag == nullptr; }

private:
    friend class cBaseScriptType;
    struct AnchorTag {};
    cWeakRef(AnchorTag, cBaseScriptType* owner);
    void Unlink();
    void LinkBefore(cWeakRef* node);
    void ClearRing();

    cWeakRef* m_next;
    cWeakRef* m_prev;
    cBaseScriptType* m_target;
    const void* m_tag;
};

class cBaseScriptType : public CMemAlloc<MEMORY_TYPE_cBaseScriptType> {
public:
    cBaseScriptType();
    cBaseScriptType(const cBaseScriptType& other);
    cBaseScriptType& operator=(const cBaseScriptType&) { return *this; }

    // Calls the create hook (0 without one).
    virtual int CreateScriptTable();
    // Calls the release hook when one is installed.
    virtual void ReleaseScriptTable();
    // Opaque handle owned by the script interface (null until it makes one).
    virtual void* GetScriptData() const;
    virtual void SetScriptData(void* data);
    virtual bool IsGvar() const;
    // Releases the script table and clears every weak reference.
    virtual ~cBaseScriptType();
    // Moves the node out of any ring into this object's ring (at its tail).
    virtual void AddWeakRef(cWeakRef* node);
    virtual const char* GetTypeName() const;
    virtual const char* GetDescription() const;

    // Typed access by name: set false reads through the pointer, set true
    // writes from it. True only when the name was handled.
    virtual bool AccessBool(const char* name, bool* value, bool set);
    virtual bool AccessInt(const char* name, int* value, bool set);
    virtual bool AccessFloat(const char* name, double* value, bool set);
    virtual bool AccessString(const char* name, const char** value, bool set);
    virtual bool AccessVector3(const char* name, double* x, double* y, double* z, bool set);
    virtual bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set);
    virtual bool AccessObject(const char* name, cBaseScriptType** value, bool set);
    // Pushes a closure for a method the object knows; 1 when pushed, else 0.
    virtual int PushMethod(const char* name, lua_State* state);
    // Runs a method by name. Null args only asks whether it exists (non-zero
    // when it does); otherwise the result is the number of pushed results.
    virtual int CallFunction(const char* name, const sArgCollection* args, lua_State* state);
    virtual int GetArraySize();
    // Answers 1 through the text, 2 through the number, 3 through the
    // integer, 0 when the name is unknown.
    virtual int AccessAny(const char* name, bool set, const char** text, double* number, int* integer);

    // Class descriptor of the most derived registered class (null for none).
    cBaseScriptAccess* GetScriptAccess() const { return m_scriptAccess; }
    // Called in a registered class's constructor: initialises the class
    // descriptor against the one the object holds now, then adopts it.
    void SetScriptClass(cBaseScriptAccess& access);

    // 32-bit handle of this object for packed argument records (assigned on
    // first use, never reused while the object lives); 0 for null.
    uint32_t GetScriptObjectId();
    static cBaseScriptType* FindScriptObject(uint32_t id);

private:
    friend class cWeakRef;

    void* m_scriptData;
    cBaseScriptAccess* m_scriptAccess;
    cWeakRef m_anchor;
    uint32_t m_objectId;
};

// Clamps a script number into the int range (NaN gives 0) and truncates.
int ScriptNumberToInt(double value);
