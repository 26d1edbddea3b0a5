// Configuration variables: every tunable value of the engine.
//
// A variable is a global object declared next to the code that reads it:
//     cIGvar MaxThings("MaxThings", 16, GV_PRG_CFG, "Most things at once");
//     ... if (count < MaxThings.GetValue()) ...
// It links itself into one global list when built (before main, in any
// order), and is found by name without regard to case (FindGvar). Code
// reads the current value at every use; there is no change notification.
// A plain global that other code already reads can be bound instead of
// copied: the variable then keeps its value in that storage, and its
// default is what the storage holds when the variable is built:
//     int g_limit = 16;   // constant-initialised
//     cIGvar LimitGvar("Limit", &g_limit, GV_PRG_CFG, "Limit of things");
// Its default may live in outside storage too (a second struct of defaults
// that presets write). A value guarded by its owner (a lock, an atomic, a
// check) is bound through the owner's get/set pair; the default is then given.
// Read-only variables (GV_READONLY) refuse value writes and flag changes,
// but their defaults may still change.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>
#include <string>

enum eGvarFlags {
    GV_READONLY = 0x01,
    GV_PRG_CFG = 0x02, // kept in the configuration file
    GV_COMMAND = 0x04, // for scripts; no engine behaviour
    GV_CONSOLE = 0x08, // kept in the configuration area of the save block
    GV_OWNED = 0x10,   // name and description are private copies (run-time variables)
    GV_LOCAL = 0x20,   // kept in the local configuration file
    GV_SECRET = 0x40,  // write-only: reads give "", never listed or stored
};

enum eGvarType {
    GVAR_TYPE_NONE = 0,
    GVAR_TYPE_STRING = 1,
    GVAR_TYPE_INT = 2,
    GVAR_TYPE_FLOAT = 4,
    GVAR_TYPE_TEXT_BLOCK = 5,
    GVAR_TYPE_FUNCTION = 6,
    GVAR_TYPE_VECTOR = 7,
    GVAR_TYPE_NAME_LIST = 8,
    GVAR_TYPE_BOOL = 9,
    GVAR_TYPE_INDEXED_FLOAT = 10,
};

class cGvar : public cBaseScriptType {
public:
    cGvar(const char* name, int flags, const char* description);
    ~cGvar() override;
    cGvar(const cGvar&) = delete;
    cGvar& operator=(const cGvar&) = delete;

    bool IsGvar() const override { return true; }
    const char* GetTypeName() const override { return "GVAR"; }
    // "Global variable <name>" (one shared buffer).
    const char* GetDescription() const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    const char* GetName() const { return m_name; }
    const char* GetDescriptor() const { return m_description; }
    cGvar* GetNext() const { return m_next; }
    int GetType() const { return m_type; }
    int GetFlags() const { return m_flags; }
    bool HasFlags(int bits) const { return (m_flags & bits) == bits; }
    bool IsReadOnly() const { return (m_flags & GV_READONLY) != 0; }
    // Sets or clears bits; refused while read-only unless bits is exactly GV_READONLY.
    bool SetFlag(int bits, bool on);

protected:
    void SetType(int type) { m_type = uint8_t(type); }

private:
    friend void DestroyGvars();
    friend void BuildGvarIndex();
    void Unlink();

    cGvar* m_next;
    const char* m_name;
    const char* m_description;
    uint8_t m_flags;
    uint8_t m_type;
    bool m_linked;
};

// Text.
class cSGvar : public cGvar {
public:
    typedef std::string (*TextGetter)();
    typedef bool (*TextSetter)(const char* text); // false: refused
    cSGvar(const char* name, const char* defaultText, int flags, const char* description);
    // Bound to a text holder (and a holder of its default, or null).
    cSGvar(const char* name, std::string* storage, std::string* defaultStorage, int flags, const char* description);
    cSGvar(const char* name, const char* defaultText, TextGetter get, TextSetter set, int flags,
           const char* description);
    bool AccessString(const char* name, const char** value, bool set) override;

    // Valid until the next GetValue of this variable.
    const char* GetValue() const;
    bool SetValue(const char* text);
    const char* GetDefault() const;
    void SetDefault(const char* text);

private:
    mutable CName m_value; // own value, or the last text a getter gave
    CName m_default;
    std::string* m_storage = nullptr;
    std::string* m_defaultStorage = nullptr;
    TextGetter m_get = nullptr;
    TextSetter m_set = nullptr;
};

// The value of a number or bool variable: its own, in outside storage, or
// behind the owner's get/set pair; the default its own or outside.
template <class T> class cGvarSlot {
public:
    typedef T (*Getter)();
    typedef void (*Setter)(T value);
    explicit cGvarSlot(T value) : m_value(&m_own), m_default(&m_ownDefault), m_own(value), m_ownDefault(value) {}
    cGvarSlot(T* storage, T* defaultStorage)
        : m_value(storage ? storage : &m_own), m_default(defaultStorage ? defaultStorage : &m_ownDefault), m_own(),
          m_ownDefault(*m_value) {}
    cGvarSlot(T value, Getter get, Setter set)
        : m_value(&m_own), m_default(&m_ownDefault), m_own(value), m_ownDefault(value), m_get(get), m_set(set) {}
    cGvarSlot(const cGvarSlot&) = delete;
    cGvarSlot& operator=(const cGvarSlot&) = delete;

    T Get() const { return m_get ? m_get() : *m_value; }
    void Set(T value) {
        if (m_set)
            m_set(value);
        else
            *m_value = value;
    }
    T GetDefault() const { return *m_default; }
    void SetDefault(T value) { *m_default = value; }

private:
    T* m_value;
    T* m_default;
    T m_own;
    T m_ownDefault;
    Getter m_get = nullptr;
    Setter m_set = nullptr;
};

// 32-bit integer.
class cIGvar : public cGvar {
public:
    cIGvar(const char* name, int defaultValue, int flags, const char* description);
    // Bound to external storage; the default is the storage's current value.
    cIGvar(const char* name, int* storage, int flags, const char* description);
    cIGvar(const char* name, int* storage, int* defaultStorage, int flags, const char* description);
    cIGvar(const char* name, int defaultValue, int (*get)(), void (*set)(int), int flags, const char* description);
    bool AccessInt(const char* name, int* value, bool set) override;

    int GetValue() const { return m_slot.Get(); }
    // Refused (false, a "WARNING : " line, the value kept) while read-only or
    // outside the range.
    bool SetValue(int value);
    int GetDefault() const { return m_slot.GetDefault(); }
    void SetDefault(int value) { m_slot.SetDefault(value); }
    // The values its use can take; every one until set. Returns true, so a
    // declaration can set it beside the variable.
    bool SetRange(int low, int high);

private:
    cGvarSlot<int> m_slot;
    int m_low;
    int m_high;
};

// 32-bit float.
class cFGvar : public cGvar {
public:
    cFGvar(const char* name, float defaultValue, int flags, const char* description);
    cFGvar(const char* name, float* storage, int flags, const char* description);
    cFGvar(const char* name, float* storage, float* defaultStorage, int flags, const char* description);
    cFGvar(const char* name, float defaultValue, float (*get)(), void (*set)(float), int flags,
           const char* description);
    bool AccessFloat(const char* name, double* value, bool set) override;

    float GetValue() const { return m_slot.Get(); }
    // Refused (false, a "WARNING : " line, the value kept) while read-only,
    // for nan, and outside the range.
    bool SetValue(float value);
    float GetDefault() const { return m_slot.GetDefault(); }
    void SetDefault(float value) { m_slot.SetDefault(value); }
    // The values its use can take; any number but nan until set. Returns
    // true, so a declaration can set it beside the variable.
    bool SetRange(float low, float high);

private:
    bool SetChecked(double value);

    cGvarSlot<float> m_slot;
    float m_low;
    float m_high;
};

// Sets a number variable's range beside its declaration:
//     cFGvar SpeedGvar("Speed", &g_speed, 0, "World speed");
//     GvarRange SpeedRange(SpeedGvar, 0.0f, 100.0f);
struct GvarRange {
    GvarRange(cIGvar& var, int low, int high) { var.SetRange(low, high); }
    GvarRange(cFGvar& var, float low, float high) { var.SetRange(low, high); }
};

// Bool (one byte).
class cBGvar : public cGvar {
public:
    cBGvar(const char* name, bool defaultValue, int flags, const char* description);
    cBGvar(const char* name, bool* storage, int flags, const char* description);
    cBGvar(const char* name, bool* storage, bool* defaultStorage, int flags, const char* description);
    cBGvar(const char* name, bool defaultValue, bool (*get)(), void (*set)(bool), int flags, const char* description);
    bool AccessBool(const char* name, bool* value, bool set) override;

    bool GetValue() const { return m_slot.Get(); }
    bool SetValue(bool value);
    bool GetDefault() const { return m_slot.GetDefault(); }
    void SetDefault(bool value) { m_slot.SetDefault(value); }

private:
    cGvarSlot<bool> m_slot;
};

// Four floats, read by scripts as x, y, z, w.
class cVGvar : public cGvar {
public:
    cVGvar(const char* name, float x, float y, float z, float w, int flags, const char* description);
    cVGvar(const char* name, float* storage4, int flags, const char* description);
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;

    const float* GetValue() const { return m_value; }
    bool SetValue(float x, float y, float z, float w);
    const float* GetDefault() const { return m_default; }
    void SetDefault(float x, float y, float z, float w);

private:
    float* m_value;
    float m_own[4];
    float m_default[4];
};

// A script-function setting whose handle its owner keeps: the value is the
// function's text ("Library.Function"); no default, never stored.
class cBoundFuncGvar : public cGvar {
public:
    typedef const char* (*Getter)(void* handle);
    typedef bool (*Setter)(void* handle, const char* text); // false: refused
    cBoundFuncGvar(const char* name, void* handle, Getter get, Setter set, int flags, const char* description);
    bool AccessString(const char* name, const char** value, bool set) override;

    const char* GetValue() const;
    bool SetValue(const char* text);

private:
    void* m_handle;
    Getter m_get;
    Setter m_set;
};

// A list of names that its owner fills; no value, no default, never stored.
class cListStrGvar : public cGvar {
public:
    struct Node {
        CName name;
        Node* next;
    };

    cListStrGvar(const char* name, int flags, const char* description);
    ~cListStrGvar() override;

    void AddFront(const char* text);
    void RemoveFront();
    void RemoveAll();
    Node* GetFirst() const { return m_first; }
    int GetCount() const;

private:
    Node* m_first;
};

// The variable of that name (any case), null when none.
cGvar* FindGvar(const char* name);
// Head of the list: the variable built last.
cGvar* GetFirstGvar();
// Indexes every variable by name; of two with one name the one built later wins.
void BuildGvarIndex();
// The existing variable of that name (whatever its type), or a new one of
// the type named "STRING", "FLOAT", "INT", "FUNC", "VEC" or "BOOL" (any
// case) with its defaults; null for another type name.
cGvar* CreateGvar(const char* name, const char* typeName, const char* description, int flags);
cGvar* CreateSaveGvar(const char* name, const char* typeName, const char* description);
cGvar* CreateConfigGvar(const char* name, const char* typeName, const char* description);
// At shutdown: deletes the run-time variables, empties the list and the index.
void DestroyGvars();
// Logs every variable whose name starts with the prefix (all for null);
// secret variables are left out.
void PrintGvars(const char* prefix);

// Run-time script-function variables ("FUNC") come from the script
// interface, which installs this factory (a default text of "" is passed).
typedef cGvar* (*GvarFunctionFactory)(const char* name, const char* text, int flags, const char* description);
void SetGvarFunctionFactory(GvarFunctionFactory factory);

// Declares the settings of the layers below this one (platform services,
// debug output, render device) as variables over their storage; the
// variable index calls it, which also links them into every program.
int RegisterEngineSettings();
