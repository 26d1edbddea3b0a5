// Game library: debug bitmaps that scripts create by name and fill cell by
// cell (their members and methods are the bitmap's own).
#include "Engine3d/Render/DebugBitmap.h"
#include "LuaInterface/Libs/GameLib.h"
#include "Global/fixmempool/FixMemPool.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaArgs.h"

#include <lua.hpp>

namespace {

int CreateDebugBitmap(lua_State* L) {
    const char* name = "";
    int columns = 0, rows = 0;
    LuaReadArgs(L, "s|ii", &name, &columns, &rows);
    cDebugBitmap* bitmap = FindOrCreateDebugBitmap(name, columns, rows);
    if (!bitmap) {
        lua_pushnil(L);
        return 1;
    }
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(bitmap));
}

const luaL_Reg kDebugFunctions[] = {
    {"CreateDebugBitmap", CreateDebugBitmap},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GameLibDebugFunctions() {
    return kDebugFunctions;
}

void RegisterDebugNatives() {
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("PrintMemBlockData"))
        RegisterNativeScriptFunc(&entry, "PrintMemBlockData", [](cAbstractFile*) { DumpFixMemPools(); });
}
