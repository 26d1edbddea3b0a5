// Net library: every function reads its letters, calls one operation of the
// network layer and pushes its result; the network layer keeps the state.
#include "LuaInterface/Libs/NetLib.h"

#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Net/Game/GameClient.h"
#include "Net/Game/GameServer.h"
#include "Net/Game/NetWorld.h"
#include "Net/NetBrowser.h"
#include "Net/NetData.h"
#include "Net/NetModes.h"

#include <lua.hpp>

namespace {

// Takes a bool, so the start, stop and send wrappers answer scripts with the integer 1 or 0. Lua
// treats 0 as true, so a script has to compare the result with 0 or 1 instead of testing it
// directly.
int Int(lua_State* L, bool v) {
    return LuaPushResults(L, "i", v ? 1 : 0);
}

int InitServer(lua_State* L) {
    const char* level = "";
    // The initial values matter: whatever LuaReadArgs leaves unwritten goes to StartServer as an
    // empty level, 0 slots or port 0.
    int slots = 0, port = 0;
    LuaReadArgs(L, "sii", &level, &slots, &port);
    return Int(L, StartServer(level, slots, port));
}

int CloseServer(lua_State* L) {
    const char* level = "";
    LuaReadArgs(L, "s", &level);
    return Int(L, StopServer(level));
}

int ServerChangeLevelFn(lua_State* L) {
    const char* level = "";
    LuaReadArgs(L, "s", &level);
    // Without an active server the function returns no value at all, so a script can tell "no
    // server" (nil when assigned) from a refused change (0). AddResourceFn and ModifyUsrData keep
    // the same rule.
    if (!IsServerActive())
        return 0;
    return Int(L, ServerChangeLevel(level));
}

int IsServer(lua_State* L) {
    LuaReadArgs(L, "");
    return Int(L, IsServerActive());
}

int GetServerData(lua_State* L) {
    LuaReadArgs(L, "");
    // Both paths push three values of the same types, so a script can unpack host name, address
    // and port without first calling IsServer.
    if (!IsServerActive())
        return LuaPushResults(L, "ssi", "", "", 0);
    return LuaPushResults(L, "ssi", GetServerHostName(), GetServerAddressText(), GetServerPort());
}

int AddResourceFn(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    if (!IsServerActive())
        return 0;
    return LuaPushResults(L, "i", AddResource(name));
}

int ModifyUsrData(lua_State* L) {
    int index = 0;
    LuaReadArgs(L, "i", &index);
    if (!IsServerActive())
        return 0;
    return Int(L, ServerModifyUsrData(index));
}

int GetBotName(lua_State* L) {
    LuaReadArgs(L, "");
    // The buffer starts zeroed, so if NextNetBotName writes nothing the script receives an empty
    // string and not stack garbage. GetObjName relies on the same thing.
    char name[128] = {};
    NextNetBotName(name);
    return LuaPushResults(L, "s", name);
}

int GetObjName(lua_State* L) {
    LuaReadArgs(L, "");
    char name[128] = {};
    NextNetEntityName(name);
    return LuaPushResults(L, "s", name);
}

int Kick(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return Int(L, KickClient(name));
}

int InitClient(lua_State* L) {
    const char* host = "";
    int port = 0;
    LuaReadArgs(L, "si", &host, &port);
    return Int(L, StartClient(host, port));
}

int CloseClient(lua_State* L) {
    // Null, not an empty string, marks "no level given". Any string a script passes, even an empty
    // one, selects StopClientAndLoadLevel; leaving the argument out selects plain StopClient.
    const char* level = nullptr;
    LuaReadArgs(L, "|s", &level);
    return Int(L, level ? StopClientAndLoadLevel(level) : StopClient());
}

int IsClient(lua_State* L) {
    LuaReadArgs(L, "");
    return Int(L, IsClientActive());
}

int GetClientData(lua_State* L) {
    LuaReadArgs(L, "");
    if (!IsClientActive())
        return LuaPushResults(L, "si", "", 0);
    return LuaPushResults(L, "si", GetClientServerAddress(), GetClientServerPort());
}

int GetMyClientShip(lua_State* L) {
    LuaReadArgs(L, "");
    // The tests run left to right, so the entity name is asked for only once the client is active
    // and has a connection. If one of them fails, or there is no name, the script gets the number
    // 0 in place of a string.
    const char* name = IsClientActive() && GetClientConnection() ? GetClientOwnEntityName() : nullptr;
    return name ? LuaPushResults(L, "s", name) : LuaPushResults(L, "i", 0);
}

int InitBrowser(lua_State* L) {
    int port = 0;
    // The default is the limited broadcast address, so a script that gives only a port, or
    // nothing, searches the local network.
    const char* address = "255.255.255.255";
    LuaReadArgs(L, "|is", &port, &address);
    return Int(L, StartBrowser(port, address));
}

int DoneBrowser(lua_State* L) {
    LuaReadArgs(L, "");
    return Int(L, StopBrowser());
}

int SendUsrStringFn(lua_State* L) {
    int index = 0;
    const char* text = "";
    LuaReadArgs(L, "is", &index, &text);
    return Int(L, SendUsrString(index, text));
}

int SendChatStringFn(lua_State* L) {
    int index = 0;
    const char* text = "";
    LuaReadArgs(L, "is", &index, &text);
    return Int(L, SendChatString(index, text));
}

int SendCtrlStringFn(lua_State* L) {
    const char* line = "";
    LuaReadArgs(L, "s", &line);
    return Int(L, SendCtrlString(line));
}

int SendMasterStringFn(lua_State* L) {
    const char* text = "";
    LuaReadArgs(L, "s", &text);
    return Int(L, SendMasterString(text));
}

int IsMaster(lua_State* L) {
    LuaReadArgs(L, "");
    return Int(L, IsMasterConnected());
}

int PingInetSvrs(lua_State* L) {
    LuaReadArgs(L, "");
    return Int(L, PingServers());
}

int GetPing(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return LuaPushResults(L, "i", GetNetPing(name));
}

// Pairs each script-visible name with its wrapper; the null pair ends the list and must stay last.
// Wrappers whose script name equals a network-layer function carry the suffix Fn, because the same
// name inside this namespace would hide the function they call.
const luaL_Reg kNetFunctions[] = {
    {"InitServer", InitServer},
    {"CloseServer", CloseServer},
    {"ServerChangeLevel", ServerChangeLevelFn},
    {"IsServer", IsServer},
    {"GetServerData", GetServerData},
    {"AddResource", AddResourceFn},
    {"ModifyUsrData", ModifyUsrData},
    {"GetBotName", GetBotName},
    {"GetObjName", GetObjName},
    {"Kick", Kick},
    {"InitClient", InitClient},
    {"CloseClient", CloseClient},
    {"IsClient", IsClient},
    {"GetClientData", GetClientData},
    {"GetMyClientShip", GetMyClientShip},
    {"InitBrowser", InitBrowser},
    {"DoneBrowser", DoneBrowser},
    {"SendUsrString", SendUsrStringFn},
    {"SendChatString", SendChatStringFn},
    {"SendCtrlString", SendCtrlStringFn},
    {"SendMasterString", SendMasterStringFn},
    {"IsMaster", IsMaster},
    {"PingInetSvrs", PingInetSvrs},
    {"GetPing", GetPing},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenNetLib(lua_State* state) {
    LuaOpenLibrary(state, "Net", kNetFunctions);
}

// Needs no Lua state, because it only hands over the function pointer. The "Net" table comes into
// being when LuaOpenNetLib is later called with a state.
void LuaInstallNetLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Net, LuaOpenNetLib);
}
