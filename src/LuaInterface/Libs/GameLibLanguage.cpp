// Game library: language texts.
//
// Scripts look texts up by key in the loaded language (with the language's
// fallbacks applied when it was loaded) and walk the keys in file order. A
// missing key reads as an empty text and a log line, so a menu shows a gap
// instead of failing.
#include "Global/Language/Language.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

namespace {

int SetLanguage(lua_State* L) {
    const char* name = "";
    bool force = false;
    LuaReadArgs(L, "s|b", &name, &force);
    const bool loaded = LoadLanguage(name, force);
    if (loaded)
        ExpandRegisteredTexts();
    return LuaPushResults(L, "b", int(loaded));
}

int GetLanguage(lua_State* L) {
    LuaReadArgs(L, "");
    const char* name = GetLanguageName();
    return name && *name ? LuaPushResults(L, "s", name) : 0;
}

int GetLangStr(lua_State* L) {
    const char* key = "";
    bool expand = true;
    LuaReadArgs(L, "s|b", &key, &expand);
    const char* text = GetLanguageText(key, expand);
    if (!text) {
        DebugPrintf("STRING NOT FOUND: '%s'\n", key);
        text = "";
    }
    return LuaPushResults(L, "s", text);
}

int isLangStr(lua_State* L) {
    const char* key = "";
    bool expand = true;
    LuaReadArgs(L, "s|b", &key, &expand);
    return LuaPushResults(L, "b", int(GetLanguageText(key, expand) != nullptr));
}

int GetNumberOfLangStr(lua_State* L) {
    const char* prefix = "";
    int first = 0;
    LuaReadArgs(L, "s|i", &prefix, &first);
    return LuaPushResults(L, "i", CountNumberedTexts(prefix, first, true));
}

int GetFirstLanguageKeyLua(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "s", GetFirstLanguageKey());
}

int GetNextLanguageKeyLua(lua_State* L) {
    const char* key = "";
    bool variants = true;
    LuaReadArgs(L, "s|b", &key, &variants);
    return LuaPushResults(L, "s", GetNextLanguageKey(key, variants));
}

int InvalidateKbStrCache(lua_State*) {
    ClearKeyboardTextCache();
    return 0;
}

const luaL_Reg kLanguageFunctions[] = {
    {"SetLanguage", SetLanguage},
    {"GetLanguage", GetLanguage},
    {"GetLangStr", GetLangStr},
    {"isLangStr", isLangStr},
    {"GetNumberOfLangStr", GetNumberOfLangStr},
    {"GetFirstLanguageKey", GetFirstLanguageKeyLua},
    {"GetNextLanguageKey", GetNextLanguageKeyLua},
    {"InvalidateKbStrCache", InvalidateKbStrCache},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GameLibLanguageFunctions() {
    return kLanguageFunctions;
}
