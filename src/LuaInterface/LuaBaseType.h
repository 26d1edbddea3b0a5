// Engine objects in scripts: the BaseType userdata.
//
// Scripts hold an engine object (cBaseScriptType) as a BaseType userdata that
// is a weak reference: it reads as dead, never dangling, once the object is
// destroyed. Field reads and writes reach the object's registered members or
// its typed access by name; fields named "uData..." live in the object's own
// script table, kept in the machine's global "__BaseType" under an integer
// key. This file also fills the reflection hooks and serves the letter "o".
#pragma once

struct lua_State;
class cBaseScriptType;
class cWeakRef;

#define LUA_BASETYPE "BaseType"

// Pushes a new reference; a null object logs and pushes nothing (null result).
cWeakRef* PushBaseType(lua_State* state, cBaseScriptType* object);
cWeakRef* CheckBaseType(lua_State* state, int index);
cBaseScriptType* CheckBaseTypeObject(lua_State* state, int index);
// Only requires a userdata.
void* CheckUserdata(lua_State* state, int index);

// Registry metatable "BaseType" and the reflection hooks (machine start).
void LuaOpenBaseType(lua_State* state);
// Library "BaseScript": GetAccess, GetFirstAccess.
void LuaOpenBaseScript(lua_State* state);
// The "o" letter hooks of LuaReadArgs / LuaPushResults.
void LuaInstallObjectLetterHooks();
// Empties the member-kind cache (machine close).
void LuaClearMemberKindCache();
// Kind last answered for a name (0 when not cached); for tests and tools.
int LuaCachedMemberKind(const char* name);

// Pushes a closure that calls the named method on its first argument.
int LuaPushTextClosure(lua_State* state, const char* name);

// Engine-side fields of an object's script table.
bool ScriptTableBool(cBaseScriptType* object, const char* key, bool* value, bool set);
bool ScriptTableNumber(cBaseScriptType* object, const char* key, double* value, bool set);
bool ScriptTableString(cBaseScriptType* object, const char* key, const char** value, bool set);
bool ScriptTableVector(cBaseScriptType* object, const char* key, double* x, double* y, double* z, double* w, bool set);
bool ScriptTableObject(cBaseScriptType* object, const char* key, cBaseScriptType** value, bool set);
