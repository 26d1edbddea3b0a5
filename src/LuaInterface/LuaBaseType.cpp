// BaseType userdata, per-object script tables and the member-kind cache.
//
// A userdata holds one cWeakRef node linked into its object's ring; the
// object clears every node when it dies. A script data record remembers the
// machine (by generation, since a new machine may reuse the old address) in
// which the object's table was made: a record from a closed machine is stale
// and a fresh table is made in the running one.
#include "LuaInterface/LuaBaseType.h"

#include "Global/HashTable3.h"
#include "Global/Script/BaseScriptAccess.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

const char* kTableRegistry = "__BaseType";

// Raw, so no script metamethod of the globals runs where the engine reaches
// an object's table (often outside any script step).
void PushTableRegistry(lua_State* L) {
    // Pushes nil until CreateScriptTableHook has made the registry, which maps integer keys to the
    // objects' script tables.
    lua_pushstring(L, kTableRegistry);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// Attached to an object through SetScriptData. state and generation identify the machine that
// holds the table, and key is its slot in the registry; 0 means that no table has been made there.
struct ScriptData {
    lua_State* state;
    unsigned generation;
    int key;
};

int g_keyCounter = 0;

// Member-kind cache; the table keeps pointers to names it does not own.
CHashTable3* g_kindCache = nullptr;
// Owns the copied names that g_kindCache points to, so the cache has to be emptied before these
// are deleted.
std::vector<char*> g_kindNames;

CHashTable3& KindCache() {
    if (!g_kindCache)
        g_kindCache = new CHashTable3(457, true);
    return *g_kindCache;
}

void RememberKind(const char* name, int kind) {
    CHashTable3& cache = KindCache();
    const uint32_t bucket = cache.Hash(name);
    // A known name just gets its new kind, with no second copy of the name. The kind number is
    // stored in the pointer value itself.
    if (CHashTable3::Entry* e = cache.Find(name, bucket)) {
        e->value = reinterpret_cast<void*>(uintptr_t(kind));
        return;
    }
    // The caller's name can point into a Lua string that is collected later, while the cache keeps
    // the pointer, so the cache is given a copy.
    char* copy = new char[std::strlen(name) + 1];
    std::strcpy(copy, name);
    g_kindNames.push_back(copy);
    cache.Insert(copy, bucket, reinterpret_cast<void*>(uintptr_t(kind)));
}

const char* Describe(cBaseScriptType* object) {
    const char* d = object ? object->GetDescription() : nullptr;
    return d ? d : "";
}

// The address alone is not enough: a new machine can be created where a closed one was, and a key
// from the old registry would then pick some other object's table.
bool IsCurrent(const ScriptData* data) {
    return data && GetLuaState() && data->state == GetLuaState() && data->generation == LuaGetMachineGeneration();
}

// Pushes the object's script table, making it first when needed; false
// (nothing pushed) without a machine.
bool PushScriptTable(cBaseScriptType* object) {
    lua_State* L = GetLuaState();
    if (!L || !object)
        return false;
    ScriptData* data = static_cast<ScriptData*>(object->GetScriptData());
    // A stale record is reused, not freed: it is pointed at the running machine and its key set to
    // 0, which makes the code below create a fresh, empty table.
    if (data && !IsCurrent(data)) {
        data->state = L; // its table belonged to a closed machine
        data->generation = LuaGetMachineGeneration();
        data->key = 0;
    }
    if (!data) {
        // Allocated with the realloc hook because ReleaseScriptTableHook returns the record
        // through the matching free hook; new and delete would not pair with it.
        data = static_cast<ScriptData*>(LuaGetReallocHook()(nullptr, sizeof(ScriptData)));
        if (!data)
            return false;
        *data = ScriptData{L, LuaGetMachineGeneration(), 0};
        object->SetScriptData(data);
    }
    // The record must be attached to the object by now, since CreateScriptTableHook fetches it
    // from there and writes the key into it. A key still 0 afterwards means that no table was
    // made.
    if (data->key == 0)
        object->CreateScriptTable();
    PushTableRegistry(L);
    if (!lua_istable(L, -1) || data->key == 0) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgeti(L, -1, data->key);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

int CreateScriptTableHook(cBaseScriptType* object) {
    ScriptData* data = static_cast<ScriptData*>(object->GetScriptData());
    if (!data || !IsCurrent(data))
        return 0;
    lua_State* L = data->state;
    PushTableRegistry(L);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, kTableRegistry);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    int key;
    for (;;) {
        // Keys run from 1 to 1048576 and then start again: a counter of 1048575 gives 1048576, and
        // the next round gives 0 + 1 = 1. After a wrap, slots of living objects are still taken,
        // so the loop steps on until it finds a nil one.
        key = (g_keyCounter % 1048576) + 1;
        g_keyCounter = key;
        lua_rawgeti(L, -1, key);
        const bool free = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (free)
            break;
    }
    lua_newtable(L);
    lua_rawseti(L, -2, key);
    lua_pop(L, 1);
    data->key = key;
    return key;
}

void ReleaseScriptTableHook(cBaseScriptType* object) {
    ScriptData* data = static_cast<ScriptData*>(object->GetScriptData());
    if (!data)
        return;
    // The table is dropped only in the machine that made it; in another one the same key could
    // belong to a different object. Setting nil lets the table be collected and the key be used
    // again.
    if (IsCurrent(data) && data->key) {
        lua_State* L = data->state;
        PushTableRegistry(L);
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            lua_rawseti(L, -2, data->key);
        }
        lua_pop(L, 1);
    }
    object->SetScriptData(nullptr);
    LuaGetFreeHook()(data);
}

// Runs f with the object's script table on top, then restores the stack.
template <class F> bool WithTable(cBaseScriptType* object, F f) {
    lua_State* L = GetLuaState();
    if (!L)
        return false;
    // Lets f leave any number of values behind, since the stack is cut back to this height
    // afterwards. A pointer f takes from the stack must therefore be kept alive by something else.
    const int top = lua_gettop(L);
    if (!PushScriptTable(object))
        return false;
    const bool ok = f(L);
    lua_settop(L, top);
    return ok;
}

int PushResultsHook(lua_State* state, const char* letters, va_list values) {
    return LuaPushResultsV(state, letters, values);
}

int MethodCall(lua_State* L) {
    cBaseScriptType* object = CheckBaseTypeObject(L, 1);
    if (!object)
        return 0;
    // The closure carries just the name; the object is the call's first argument, as in
    // object:Name(...), so the script arguments start at index 2.
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    bool hasObject = false;
    const sArgCollection* read = ReadArgCollection(L, 2, &hasObject);
    if (!read || !name)
        return 0;
    // The record is shared, and the function called below may run scripts that read their own
    // arguments into it, so this call works on a copy.
    sArgCollection args = *read;
    // A registered function member takes precedence; any other name goes to the object's own
    // CallFunction. The value returned is the number of results Lua takes from the stack.
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        if (member->GetBaseKind() == SCRIPT_BASE_FUNCTION)
            return member->CallFunction(object, &args, L);
    return object->CallFunction(name, &args, L);
}

// ---- metatable -----------------------------------------------------------

int BtGc(lua_State* L) {
    cWeakRef* node = static_cast<cWeakRef*>(LuaTestUserdata(L, 1, LUA_BASETYPE));
    // The node was constructed inside Lua's memory, so its destructor is called by hand and the
    // block is left to Lua. Without it the object's ring would still link to a node in freed
    // memory.
    if (node)
        node->~cWeakRef();
    return 0;
}

int BtToString(lua_State* L) {
    CheckUserdata(L, 1);
    cWeakRef* node = static_cast<cWeakRef*>(LuaTestUserdata(L, 1, LUA_BASETYPE));
    // A dead object, or a userdata of another type, gives a text here and not an error, so
    // printing a stale reference works.
    if (!node || !node->Get()) {
        lua_pushstring(L, "Error in game BaseType");
        return 1;
    }
    lua_pushfstring(L, "Game BaseType: %s", Describe(node->Get()));
    return 1;
}

int BtEq(lua_State* L) {
    cWeakRef* a = CheckBaseType(L, 1);
    cWeakRef* b = CheckBaseType(L, 2);
    // PushBaseType makes a new userdata at each push, so the objects are compared and not the
    // nodes. Two references whose objects have both died compare equal, as both give null.
    lua_pushboolean(L, a->Get() == b->Get());
    return 1;
}

int BtLen(lua_State* L) {
    cBaseScriptType* object = CheckBaseTypeObject(L, 1);
    if (!object)
        return 0;
    lua_pushnumber(L, object->GetArraySize());
    return 1;
}

bool PushObject(lua_State* L, cBaseScriptType* object) {
    if (object)
        PushBaseType(L, object);
    else
        lua_pushnil(L);
    return true;
}

// Typed access through the object's own operations (kinds 1..7).
bool ReadByKind(lua_State* L, cBaseScriptType* object, const char* name, int kind) {
    // The final false asks an access to read; BtNewIndex passes true to write. Outside the
    // function case a failed access returns before pushing anything, so BtIndex can try the next
    // kind.
    switch (kind) {
    case SCRIPT_BASE_BOOL: {
        bool b = false;
        if (!object->AccessBool(name, &b, false))
            return false;
        lua_pushboolean(L, b);
        return true;
    }
    case SCRIPT_BASE_INT: {
        int i = 0;
        if (!object->AccessInt(name, &i, false))
            return false;
        lua_pushnumber(L, i);
        return true;
    }
    case SCRIPT_BASE_FLOAT: {
        double d = 0;
        if (!object->AccessFloat(name, &d, false))
            return false;
        lua_pushnumber(L, d);
        return true;
    }
    case SCRIPT_BASE_STRING: {
        const char* s = nullptr;
        if (!object->AccessString(name, &s, false))
            return false;
        lua_pushstring(L, s ? s : "");
        return true;
    }
    case SCRIPT_BASE_VECTOR: {
        double x = 0, y = 0, z = 0, w = 0;
        if (!object->AccessVector4(name, &x, &y, &z, &w, false))
            return false;
        LuaPushVector(L, float(x), float(y), float(z), float(w));
        return true;
    }
    case SCRIPT_BASE_OBJECT: {
        cBaseScriptType* o = nullptr;
        if (!object->AccessObject(name, &o, false))
            return false;
        return PushObject(L, o);
    }
    case SCRIPT_BASE_FUNCTION:
        return object->PushMethod(name, L) > 0;
    default:
        return false;
    }
}

// A registered member read by its base kind; false when it gave nothing.
bool ReadMember(lua_State* L, cBaseScriptType* object, cBaseScriptValue* m, const char* name, bool* handled) {
    *handled = true;
    switch (m->GetBaseKind()) {
    case SCRIPT_BASE_BOOL: {
        bool b = false;
        if (!m->AccessBool(object, &b, false))
            break;
        lua_pushboolean(L, b);
        return true;
    }
    case SCRIPT_BASE_INT: {
        int i = 0;
        if (!m->AccessInt(object, &i, false))
            break;
        lua_pushnumber(L, i);
        return true;
    }
    case SCRIPT_BASE_FLOAT: {
        double d = 0;
        if (!m->AccessFloat(object, &d, false))
            break;
        lua_pushnumber(L, d);
        return true;
    }
    case SCRIPT_BASE_STRING: {
        const char* s = nullptr;
        if (!m->AccessString(object, &s, false))
            break;
        lua_pushstring(L, s ? s : "");
        return true;
    }
    case SCRIPT_BASE_VECTOR: {
        double x = 0, y = 0, z = 0, w = 0;
        if (!m->AccessVector(object, &x, &y, &z, &w, false))
            break;
        LuaPushVector(L, float(x), float(y), float(z), float(w));
        return true;
    }
    case SCRIPT_BASE_OBJECT: {
        cBaseScriptType* o = nullptr;
        if (!m->AccessObject(object, &o, false))
            break;
        return PushObject(L, o);
    }
    case SCRIPT_BASE_FUNCTION:
        // CallFunction is given no argument record here, and its result decides between a callable
        // closure and nil. Either way the read counts as done, so the typed accesses are not
        // tried.
        if (m->CallFunction(object, nullptr, L))
            LuaPushTextClosure(L, name);
        else
            lua_pushnil(L);
        return true;
    default:
        break;
    }
    *handled = false; // another kind whose read failed: try the typed accesses
    return false;
}

int BtIndex(lua_State* L) {
    cWeakRef* node = CheckBaseType(L, 1);
    const char* name = luaL_checkstring(L, 2);
    cBaseScriptType* object = node->Get();
    // Answered before the null test below, so a script can ask a reference whether its object
    // still lives. Other reads of a dead object return no value, which the script sees as nil.
    if (std::strcmp(name, "bValidBaseType") == 0) {
        lua_pushboolean(L, object != nullptr);
        return 1;
    }
    if (!object)
        return 0;
    if (std::strcmp(name, "ScriptType") == 0) {
        lua_pushstring(L, object->GetTypeName());
        return 1;
    }
    if (std::strncmp(name, "uData", 5) == 0) {
        if (object->IsGvar()) {
            DebugPrintf("BaseType '%s':persistent value cannot have uData camp.\n", Describe(object));
            lua_pushnil(L);
            return 1;
        }
        if (!PushScriptTable(object)) {
            lua_pushnil(L);
            return 1;
        }
        // The part after the prefix is the key: uDataHealth reads the field Health of the object's
        // script table, while uData alone returns the table itself. The lua_remove drops the table
        // from beneath the field.
        if (name[5])
            lua_getfield(L, -1, name + 5), lua_remove(L, -2);
        return 1;
    }
    if (cBaseScriptValue* member = FindScriptMember(object, name)) {
        bool handled = false;
        if (ReadMember(L, object, member, name, &handled))
            return 1;
        if (handled)
            return 0;
    }
    void* cached = nullptr;
    // The cache is keyed by name alone, so a kind learned on one object is tried first on the
    // others. If this object does not answer to it, the search below runs and stores the kind that
    // worked.
    if (KindCache().Lookup(name, &cached) && ReadByKind(L, object, name, int(uintptr_t(cached))))
        return 1;
    // The first access that succeeds decides the type the script sees, so the order matters: an
    // object answering both as string and as float gives a string.
    static const int kOrder[] = {SCRIPT_BASE_STRING, SCRIPT_BASE_FLOAT,  SCRIPT_BASE_INT,     SCRIPT_BASE_VECTOR,
                                 SCRIPT_BASE_BOOL,   SCRIPT_BASE_OBJECT, SCRIPT_BASE_FUNCTION};
    for (int kind : kOrder) {
        if (ReadByKind(L, object, name, kind)) {
            RememberKind(name, kind);
            return 1;
        }
    }
    DebugPrintf("BaseType '%s'-> %s can't read\n", Describe(object), name);
    lua_pushnil(L);
    return 1;
}

int BtNewIndex(lua_State* L) {
    cWeakRef* node = CheckBaseType(L, 1);
    const char* name = luaL_checkstring(L, 2);
    cBaseScriptType* object = node->Get();
    if (!object)
        return 0;
    // Unlike reading, the bare name uData is not special here and goes on as an ordinary member
    // write; the script table itself cannot be replaced this way.
    if (std::strncmp(name, "uData", 5) == 0 && name[5]) {
        if (object->IsGvar()) {
            DebugPrintf("BaseType '%s':persistent value cannot have uData camp.\n", Describe(object));
            return 0;
        }
        if (PushScriptTable(object)) {
            lua_pushvalue(L, 3);
            lua_setfield(L, -2, name + 5);
            lua_pop(L, 1);
        }
        return 0;
    }
    cBaseScriptValue* m = FindScriptMember(object, name);
    // Without a registered member base is SCRIPT_BASE_NONE, so a comparison with a real kind below
    // also proves that m is not null. When the kinds differ, most cases fall back to the object's
    // access by name.
    const int base = m ? m->GetBaseKind() : SCRIPT_BASE_NONE;
    bool done = false;
    switch (lua_type(L, 3)) {
    case LUA_TNIL: {
        // Assigning nil writes a null object reference, whatever kind the member has.
        cBaseScriptType* none = nullptr;
        done =
            base == SCRIPT_BASE_OBJECT ? m->AccessObject(object, &none, true) : object->AccessObject(name, &none, true);
        break;
    }
    case LUA_TBOOLEAN: {
        bool b = lua_toboolean(L, 3) != 0;
        done = base == SCRIPT_BASE_BOOL ? m->AccessBool(object, &b, true) : object->AccessBool(name, &b, true);
        break;
    }
    case LUA_TNUMBER: {
        double d = lua_tonumber(L, 3);
        // A registered member takes a number only as int or float, with no fallback by name. An
        // int member gets the value truncated and clamped: 3.9 stores 3, and 1e10 stores
        // 2147483647. Unregistered names try float first, then int.
        if (m) {
            if (base == SCRIPT_BASE_INT) {
                int i = LuaNumberToInt(d);
                done = m->AccessInt(object, &i, true);
            } else if (base == SCRIPT_BASE_FLOAT) {
                done = m->AccessFloat(object, &d, true);
            }
        } else {
            int i = LuaNumberToInt(d);
            done = object->AccessFloat(name, &d, true) || object->AccessInt(name, &i, true);
        }
        break;
    }
    case LUA_TSTRING: {
        const char* s = lua_tostring(L, 3);
        done = base == SCRIPT_BASE_STRING ? m->AccessString(object, &s, true) : object->AccessString(name, &s, true);
        break;
    }
    case LUA_TUSERDATA:
        if (const float* v = LuaToVector(L, 3)) {
            double x = v[0], y = v[1], z = v[2], w = v[3];
            done = base == SCRIPT_BASE_VECTOR ? m->AccessVector(object, &x, &y, &z, &w, true)
                                              : object->AccessVector4(name, &x, &y, &z, &w, true);
        } else if (cWeakRef* other = static_cast<cWeakRef*>(LuaTestUserdata(L, 3, LUA_BASETYPE))) {
            // A reference whose object has died gives null here and so writes the same as nil.
            cBaseScriptType* target = other->Get();
            done = base == SCRIPT_BASE_OBJECT ? m->AccessObject(object, &target, true)
                                              : object->AccessObject(name, &target, true);
        } else {
            DebugPrintf("BaseType '%s'-> %s unknow user type\n", Describe(object), name);
        }
        break;
    default:
        DebugPrintf("BaseType '%s'-> %s unknow type\n", Describe(object), name);
        break;
    }
    if (!done)
        DebugPrintf("BaseType '%s'-> %s can't write\n", Describe(object), name);
    return 0;
}

const luaL_Reg kMeta[] = {
    {"__gc", BtGc},       {"__tostring", BtToString}, {"__eq", BtEq},     {"__len", BtLen},
    {"__index", BtIndex}, {"__newindex", BtNewIndex}, {nullptr, nullptr},
};

// ---- letter "o" ----------------------------------------------------------

int PushHook(lua_State* L, char letter, va_list* values) {
    // The cursor must stay untouched for a letter that is not handled, because the caller then
    // takes that letter's value from it.
    if (letter != 'o')
        return 0;
    // A variadic argument is not converted to a base class, so callers have to pass exactly a
    // cBaseScriptType*; BsGetAccess and BsGetFirstAccess cast for this reason.
    PushObject(L, va_arg(*values, cBaseScriptType*));
    return 1;
}

int ReadHook(lua_State* L, char letter, int index, va_list* outputs) {
    if (letter != 'o')
        return 0;
    *va_arg(*outputs, cBaseScriptType**) = CheckBaseTypeObject(L, index);
    return 1;
}

// ---- BaseScript ----------------------------------------------------------

int BsGetAccess(lua_State* L) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    cBaseScriptAccess* access = object ? object->GetScriptAccess() : nullptr;
    if (!access)
        return 0;
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(access));
}

int BsGetFirstAccess(lua_State* L) {
    LuaReadArgs(L, "");
    cBaseScriptAccess* first = GetFirstScriptClass();
    if (!first)
        return 0;
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(first));
}

const luaL_Reg kBaseScript[] = {
    {"GetAccess", BsGetAccess},
    {"GetFirstAccess", BsGetFirstAccess},
    {nullptr, nullptr},
};

} // namespace

cWeakRef* PushBaseType(lua_State* state, cBaseScriptType* object) {
    // Nothing is pushed for null, so a caller that needs one value on the stack goes through
    // PushObject, which pushes nil instead.
    if (!object) {
        DebugPrintf("Erroneous base type.\n");
        return nullptr;
    }
    void* block = lua_newuserdata(state, sizeof(cWeakRef));
    cWeakRef* node = new (block) cWeakRef(object);
    // Set after the node is constructed, so __gc cannot meet a raw block. LuaOpenBaseType must
    // have run on this machine, or the userdata gets no metatable and CheckBaseType rejects it.
    luaL_getmetatable(state, LUA_BASETYPE);
    lua_setmetatable(state, -2);
    return node;
}

cWeakRef* CheckBaseType(lua_State* state, int index) {
    // Gives a plain "userdata" type error for numbers, tables and the like before the metatable is
    // compared. A light userdata is a different Lua type and is refused as well.
    CheckUserdata(state, index);
    return static_cast<cWeakRef*>(luaL_checkudata(state, index, LUA_BASETYPE));
}

cBaseScriptType* CheckBaseTypeObject(lua_State* state, int index) {
    // A wrong argument raises an error, but a reference to a dead object returns null, which
    // callers have to test.
    return CheckBaseType(state, index)->Get();
}

void* CheckUserdata(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA)
        luaL_typerror(state, index, "userdata");
    return lua_touserdata(state, index);
}

int LuaPushTextClosure(lua_State* state, const char* name) {
    // The name is bound as upvalue 1, where MethodCall reads it. The object is not bound, so a
    // stored closure acts on whichever object it is called with.
    lua_pushstring(state, name ? name : "");
    lua_pushcclosure(state, MethodCall, 1);
    return 1;
}

void LuaOpenBaseType(lua_State* state) {
    luaL_newmetatable(state, LUA_BASETYPE);
    luaL_register(state, nullptr, kMeta);
    lua_pop(state, 1);
    // These hooks let the object code reach script tables, push results and make method closures
    // without calling Lua itself.
    sScriptHooks& hooks = ScriptHooks();
    hooks.createScriptTable = CreateScriptTableHook;
    hooks.releaseScriptTable = ReleaseScriptTableHook;
    hooks.tableBool = ScriptTableBool;
    hooks.tableNumber = ScriptTableNumber;
    hooks.tableString = ScriptTableString;
    hooks.tableVector = ScriptTableVector;
    hooks.tableObject = ScriptTableObject;
    hooks.pushResults = PushResultsHook;
    hooks.pushMethodClosure = LuaPushTextClosure;
}

void LuaOpenBaseScript(lua_State* state) {
    LuaOpenLibrary(state, "BaseScript", kBaseScript);
}

void LuaInstallObjectLetterHooks() {
    LuaSetPushHook(PushHook);
    LuaSetReadHook(ReadHook);
}

void LuaClearMemberKindCache() {
    // The cache goes first, since its entries point to the names deleted next.
    if (g_kindCache)
        g_kindCache->Clear();
    for (char* name : g_kindNames)
        delete[] name;
    g_kindNames.clear();
}

int LuaCachedMemberKind(const char* name) {
    void* value = nullptr;
    // Kinds start at 1, so 0 means that the name has not been learned.
    return name && KindCache().Lookup(name, &value) ? int(uintptr_t(value)) : 0;
}

bool ScriptTableBool(cBaseScriptType* object, const char* key, bool* value, bool set) {
    return WithTable(object, [&](lua_State* L) {
        if (set) {
            lua_pushboolean(L, *value);
            lua_setfield(L, -2, key);
            return true;
        }
        lua_getfield(L, -1, key);
        // Only a real boolean counts. A missing key or another type returns false and leaves
        // *value as the caller set it, as in the readers below.
        if (!lua_isboolean(L, -1))
            return false;
        *value = lua_toboolean(L, -1) != 0;
        return true;
    });
}

bool ScriptTableNumber(cBaseScriptType* object, const char* key, double* value, bool set) {
    return WithTable(object, [&](lua_State* L) {
        if (set) {
            lua_pushnumber(L, *value);
            lua_setfield(L, -2, key);
            return true;
        }
        lua_getfield(L, -1, key);
        // The exact type is compared because lua_isnumber would also accept a string such as "12".
        if (lua_type(L, -1) != LUA_TNUMBER)
            return false;
        *value = lua_tonumber(L, -1);
        return true;
    });
}

bool ScriptTableString(cBaseScriptType* object, const char* key, const char** value, bool set) {
    return WithTable(object, [&](lua_State* L) {
        if (set) {
            lua_pushstring(L, *value ? *value : "");
            lua_setfield(L, -2, key);
            return true;
        }
        lua_getfield(L, -1, key);
        // A number is refused here, although lua_tostring could convert it, so the pointer
        // returned belongs to the string stored in the table.
        if (lua_type(L, -1) != LUA_TSTRING)
            return false;
        *value = lua_tostring(L, -1); // the table keeps the string alive
        return true;
    });
}

bool ScriptTableVector(cBaseScriptType* object, const char* key, double* x, double* y, double* z, double* w, bool set) {
    return WithTable(object, [&](lua_State* L) {
        if (set) {
            LuaPushVector(L, float(*x), float(*y), float(*z), float(*w));
            lua_setfield(L, -2, key);
            return true;
        }
        lua_getfield(L, -1, key);
        const float* v = LuaToVector(L, -1);
        if (!v)
            return false;
        *x = v[0];
        *y = v[1];
        *z = v[2];
        *w = v[3];
        return true;
    });
}

bool ScriptTableObject(cBaseScriptType* object, const char* key, cBaseScriptType** value, bool set) {
    return WithTable(object, [&](lua_State* L) {
        if (set) {
            PushObject(L, *value);
            lua_setfield(L, -2, key);
            return false; // stored, but reported as not done
        }
        lua_getfield(L, -1, key);
        cWeakRef* node = static_cast<cWeakRef*>(LuaTestUserdata(L, -1, LUA_BASETYPE));
        // A missing key or another type fails, whereas a stored reference to a dead object
        // succeeds and gives null.
        if (!node)
            return false;
        *value = node->Get();
        return true;
    });
}
