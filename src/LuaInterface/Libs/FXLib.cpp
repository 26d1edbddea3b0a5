// The "FX" script library. An empty instance-name text means no name.
#include "LuaInterface/Libs/FXLib.h"

#include "Fx/Engine/EffectSystem.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaMachine.h"

#include <cstring>
#include <lua.hpp>

namespace {

CEffectSystem* Fx() {
    return CEffectSystem::GetInstance();
}

int InitEffect(lua_State* L) {
    const char *key = "", *init = "";
    int count = 0;
    LuaReadArgs(L, "si|s", &key, &count, &init);
    if (CEffectSystem* fx = Fx())
        fx->InitEffect(key, count, init);
    return 0;
}

int CleanUpEffect(lua_State* L) {
    const char* key = "";
    LuaReadArgs(L, "s", &key);
    if (CEffectSystem* fx = Fx())
        fx->CleanUpEffect(key);
    return 0;
}

int BeginEffect(lua_State* L) {
    const char *key = "", *name = "", *params = "";
    LuaReadArgs(L, "s|ss", &key, &name, &params);
    CEffectSystem* fx = Fx();
    if (fx && fx->BeginEffect(key, name, params))
        return LuaPushResults(L, "b", 1);
    return 0;
}

int SetEffect(lua_State* L) {
    const char *key = "", *name = "", *command = "";
    LuaReadArgs(L, "sss", &key, &name, &command);
    if (CEffectSystem* fx = Fx())
        fx->EffectSet(key, name, command);
    return 0;
}

int GetEffect(lua_State* L) {
    const char *key = "", *name = "", *query = "";
    LuaReadArgs(L, "sss", &key, &name, &query);
    char answer[256] = {};
    if (CEffectSystem* fx = Fx())
        fx->EffectGet(key, name, query, answer);
    answer[sizeof(answer) - 1] = 0;
    return LuaPushResults(L, "s", answer);
}

int EndEffect(lua_State* L) {
    const char *key = "", *name = "";
    LuaReadArgs(L, "s|s", &key, &name);
    if (CEffectSystem* fx = Fx())
        fx->EndEffect(key, name);
    return 0;
}

int IsEffect(lua_State* L) {
    const char *key = "", *name = "";
    LuaReadArgs(L, "s|s", &key, &name);
    char written[256] = {};
    CEffectSystem* fx = Fx();
    if (fx && fx->IsEffect(name, written) && std::strcmp(written, key) == 0)
        return LuaPushResults(L, "b", 1);
    return 0;
}

int IsEffectID(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    char written[256] = {};
    CEffectSystem* fx = Fx();
    if (fx && fx->IsEffect(name, written))
        return LuaPushResults(L, "b", 1);
    return 0;
}

int PoolEffect(lua_State* L) {
    const char* key = "";
    LuaReadArgs(L, "s", &key);
    int waiting = 0;
    CEffectSystem* fx = Fx();
    if (fx && fx->PoolEffect(key, nullptr, &waiting, nullptr))
        return LuaPushResults(L, "i", waiting);
    return 0;
}

int GetEffectTime(lua_State* L) {
    const char *key = "", *name = "";
    LuaReadArgs(L, "ss", &key, &name);
    float time = 0;
    CEffectSystem* fx = Fx();
    if (fx && fx->EffectGetFrameTime(key, name, &time))
        return LuaPushResults(L, "d", double(time));
    return 0;
}

const luaL_Reg kFXFunctions[] = {
    {"InitEffect", InitEffect}, {"CleanUpEffect", CleanUpEffect}, {"BeginEffect", BeginEffect},
    {"SetEffect", SetEffect},   {"GetEffect", GetEffect},         {"EndEffect", EndEffect},
    {"IsEffect", IsEffect},     {"IsEffectID", IsEffectID},       {"PoolEffect", PoolEffect},
    {"GetEffectTime", GetEffectTime}, {nullptr, nullptr},
};

} // namespace

void LuaOpenFXLib(lua_State* state) {
    LuaOpenFiniteLibrary(state, "FX", kFXFunctions);
}

void LuaInstallFXLibrary() {
    LuaSetLibraryOpener(LUA_LIB_FX, LuaOpenFXLib);
}
