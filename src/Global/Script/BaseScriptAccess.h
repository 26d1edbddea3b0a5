// Class descriptors and member descriptors of script-visible classes.
//
// Each registered class has one cBaseScriptAccess (its name, its parent's
// name and a 457-bucket table from member name to cBaseScriptValue). A
// member descriptor knows its kind (1..27, see eScriptMemberKind) and one
// typed accessor function; field kinds get theirs generated from the field
// (ScriptMembers.h), so a class states each member once. A descriptor takes
// its ancestors' members (its own win, nearer ancestors win over farther
// ones) when the class's first object is built or when the script machine
// starts (InitializeAllScriptClasses). The ScriptAccess* functions are the
// entry points by name: registered member, then "uData" names in the
// object's script table, then the object's own typed access.
#pragma once

#include "Global/HashTable3.h"
#include "Global/Script/BaseScriptType.h"

enum eScriptMemberKind {
    // accessor functions
    SCRIPT_KIND_BOOL_ACCESSOR = 1,
    SCRIPT_KIND_INT_ACCESSOR = 2,
    SCRIPT_KIND_FLOAT_ACCESSOR = 3,
    SCRIPT_KIND_STRING_ACCESSOR = 4,
    SCRIPT_KIND_VECTOR_ACCESSOR = 5,
    SCRIPT_KIND_OBJECT_ACCESSOR = 6,
    SCRIPT_KIND_METHOD = 7,
    // fields of the object
    SCRIPT_KIND_BOOL = 8,        // byte
    SCRIPT_KIND_INT = 9,         // 32-bit integer
    SCRIPT_KIND_FLOAT = 10,      // 32-bit float
    SCRIPT_KIND_RECIPROCAL = 11, // float holding 1 / value
    SCRIPT_KIND_OBJECT = 12,     // object pointer
    SCRIPT_KIND_BYTE_INT = 13,   // byte read and written as 0 or 1
    SCRIPT_KIND_ANGLE = 14,      // float radians, scripts see degrees
    SCRIPT_KIND_CALLBACK = 15,   // embedded script-function handle
    SCRIPT_KIND_NAME = 16,       // CName
    SCRIPT_KIND_V2D = 17,        // two floats
    SCRIPT_KIND_V3D = 18,        // three floats
    SCRIPT_KIND_ANGLES = 19,     // three float angles, scripts see degrees
    SCRIPT_KIND_COLOR = 20,      // 32-bit packed colour (w x y z from the top byte down)
    // read-only fields
    SCRIPT_KIND_BOOL_RO = 21,
    SCRIPT_KIND_INT_RO = 22,
    SCRIPT_KIND_FLOAT_RO = 23,
    SCRIPT_KIND_OBJECT_RO = 24,
    SCRIPT_KIND_EMBEDDED_RO = 25, // an object embedded in the owner
    SCRIPT_KIND_BYTE_INT_RO = 26,
    SCRIPT_KIND_ANGLE_RO = 27,
};

// The typed access that serves a kind.
enum eScriptBaseKind {
    SCRIPT_BASE_NONE = 0,
    SCRIPT_BASE_BOOL = 1,
    SCRIPT_BASE_INT = 2,
    SCRIPT_BASE_FLOAT = 3,
    SCRIPT_BASE_STRING = 4,
    SCRIPT_BASE_VECTOR = 5,
    SCRIPT_BASE_OBJECT = 6,
    SCRIPT_BASE_FUNCTION = 7,
};

constexpr int ScriptKindBase(int kind) {
    switch (kind) {
    case 1:
    case 8:
    case 21:
        return SCRIPT_BASE_BOOL;
    case 2:
    case 9:
    case 13:
    case 22:
    case 26:
        return SCRIPT_BASE_INT;
    case 3:
    case 10:
    case 11:
    case 14:
    case 23:
    case 27:
        return SCRIPT_BASE_FLOAT;
    case 4:
    case 15:
    case 16:
        return SCRIPT_BASE_STRING;
    case 5:
    case 17:
    case 18:
    case 19:
    case 20:
        return SCRIPT_BASE_VECTOR;
    case 6:
    case 12:
    case 24:
    case 25:
        return SCRIPT_BASE_OBJECT;
    case 7:
        return SCRIPT_BASE_FUNCTION;
    default:
        return SCRIPT_BASE_NONE;
    }
}

typedef bool (*ScriptBoolAccessor)(cBaseScriptType* object, bool* value, bool set);
typedef bool (*ScriptIntAccessor)(cBaseScriptType* object, int* value, bool set);
typedef bool (*ScriptFloatAccessor)(cBaseScriptType* object, double* value, bool set);
typedef bool (*ScriptStringAccessor)(cBaseScriptType* object, const char** value, bool set);
typedef bool (*ScriptVectorAccessor)(cBaseScriptType* object, double* x, double* y, double* z, double* w, bool set);
typedef bool (*ScriptObjectAccessor)(cBaseScriptType* object, cBaseScriptType** value, bool set);
// Null args asks whether the method exists (non-zero: it does); otherwise
// runs it and returns the number of pushed results.
typedef int (*ScriptMethod)(cBaseScriptType* object, const sArgCollection* args, lua_State* state);

// One accessor function, tagged with the base kind its signature serves.
struct sScriptAccessor {
    int baseKind;
    union {
        ScriptBoolAccessor boolFn;
        ScriptIntAccessor intFn;
        ScriptFloatAccessor floatFn;
        ScriptStringAccessor stringFn;
        ScriptVectorAccessor vectorFn;
        ScriptObjectAccessor objectFn;
        ScriptMethod method;
    };
    sScriptAccessor(ScriptBoolAccessor f) : baseKind(SCRIPT_BASE_BOOL), boolFn(f) {}
    sScriptAccessor(ScriptIntAccessor f) : baseKind(SCRIPT_BASE_INT), intFn(f) {}
    sScriptAccessor(ScriptFloatAccessor f) : baseKind(SCRIPT_BASE_FLOAT), floatFn(f) {}
    sScriptAccessor(ScriptStringAccessor f) : baseKind(SCRIPT_BASE_STRING), stringFn(f) {}
    sScriptAccessor(ScriptVectorAccessor f) : baseKind(SCRIPT_BASE_VECTOR), vectorFn(f) {}
    sScriptAccessor(ScriptObjectAccessor f) : baseKind(SCRIPT_BASE_OBJECT), objectFn(f) {}
    sScriptAccessor(ScriptMethod f) : baseKind(SCRIPT_BASE_FUNCTION), method(f) {}
};

class cBaseScriptAccess;

class cBaseScriptValue : public cBaseScriptType {
public:
    // Registers the member in the class (the first registration of a name
    // wins). A kind whose base kind differs from the accessor's is logged and
    // the member then serves nothing.
    cBaseScriptValue(int kind, const char* name, cBaseScriptAccess& owner, sScriptAccessor accessor);
    cBaseScriptValue(const cBaseScriptValue&) = delete;
    cBaseScriptValue& operator=(const cBaseScriptValue&) = delete;

    static int GetBaseKind(int kind) { return ScriptKindBase(kind); }
    static const char* GetKindName(int kind);

    int GetKind() const { return m_kind; }
    int GetBaseKind() const { return ScriptKindBase(m_kind); }
    const char* GetKindName() const { return GetKindName(m_kind); }
    const char* GetName() const { return m_name; }
    cBaseScriptValue* GetNext() const { return m_next; }

    // Typed access of the member on object; false for another base kind.
    using cBaseScriptType::AccessBool;
    using cBaseScriptType::AccessFloat;
    using cBaseScriptType::AccessInt;
    using cBaseScriptType::AccessObject;
    using cBaseScriptType::AccessString;
    using cBaseScriptType::CallFunction;
    bool AccessBool(cBaseScriptType* object, bool* value, bool set) const;
    bool AccessInt(cBaseScriptType* object, int* value, bool set) const;
    bool AccessFloat(cBaseScriptType* object, double* value, bool set) const;
    bool AccessString(cBaseScriptType* object, const char** value, bool set) const;
    bool AccessVector(cBaseScriptType* object, double* x, double* y, double* z, double* w, bool set) const;
    bool AccessObject(cBaseScriptType* object, cBaseScriptType** value, bool set) const;
    int CallFunction(cBaseScriptType* object, const sArgCollection* args, lua_State* state) const;

    static cBaseScriptAccess& GetScriptClass();

private:
    friend class cBaseScriptAccess;

    cBaseScriptValue* m_next;
    int m_kind;
    const char* m_name;
    sScriptAccessor m_accessor;
};

class cBaseScriptAccess : public cBaseScriptType {
public:
    // className and parentName are static texts (never copied).
    cBaseScriptAccess(const char* className, const char* parentName);
    ~cBaseScriptAccess() override;
    cBaseScriptAccess(const cBaseScriptAccess&) = delete;
    cBaseScriptAccess& operator=(const cBaseScriptAccess&) = delete;

    // Sets the parent (null: the class is a root) and takes the ancestors'
    // members; false when the class was already initialised.
    bool Initialize(cBaseScriptAccess* parent);
    bool IsInitialized() const { return m_parent != nullptr; }

    cBaseScriptValue* FindMember(const char* name) const;
    const char* GetClassName() const { return m_className; }
    const char* GetParentName() const { return m_parentName; }
    // The parent descriptor; null for a root or before initialisation.
    cBaseScriptAccess* GetParentClass() const { return m_parent == this ? nullptr : m_parent; }
    // Head of the class's own members (newest first).
    cBaseScriptValue* GetFirstMember() const { return m_members; }
    // Next descriptor of the global list.
    cBaseScriptAccess* GetNext() const { return m_next; }

    static cBaseScriptAccess& GetScriptClass();

private:
    friend class cBaseScriptValue;
    friend void InitializeScriptClass(cBaseScriptAccess* access);
    struct MetaTag {};
    cBaseScriptAccess(const char* className, const char* parentName, MetaTag);
    void Link();
    void AddMember(cBaseScriptValue* member);
    bool HasAncestor(const cBaseScriptAccess* ancestor) const;

    cBaseScriptAccess* m_parent;
    cBaseScriptValue* m_members;
    CHashTable3 m_table;
    const char* m_className;
    const char* m_parentName;
    cBaseScriptAccess* m_next;
    bool m_initializing;
};

cBaseScriptAccess* GetFirstScriptClass();
// Initialises a descriptor after its parent, found by parent name.
void InitializeScriptClass(cBaseScriptAccess* access);
void InitializeAllScriptClasses();
// The registered member of that name in the object's class, or null.
cBaseScriptValue* FindScriptMember(cBaseScriptType* object, const char* name);
// True when the name starts with exactly "uData".
bool IsScriptTableName(const char* name);

bool ScriptAccessBool(cBaseScriptType* object, const char* name, bool* value, bool set);
bool ScriptAccessInt(cBaseScriptType* object, const char* name, int* value, bool set);
bool ScriptAccessFloat(cBaseScriptType* object, const char* name, double* value, bool set);
bool ScriptAccessString(cBaseScriptType* object, const char* name, const char** value, bool set);
bool ScriptAccessVector(cBaseScriptType* object, const char* name, double* x, double* y, double* z, double* w,
                        bool set);
bool ScriptAccessObject(cBaseScriptType* object, const char* name, cBaseScriptType** value, bool set);
// A number through an integer or float member (or the object's own access).
bool ScriptAccessNumber(cBaseScriptType* object, const char* name, double* value, bool set);
// 1 answered through the text, 2 through the number, 3 through the integer, 0 none.
int ScriptAccessAny(cBaseScriptType* object, const char* name, bool set, const char** text, double* number,
                    int* integer);
// Calls a method by name: a registered method member, else the object's CallFunction.
int ScriptCallFunction(cBaseScriptType* object, const char* name, const sArgCollection* args, lua_State* state);
