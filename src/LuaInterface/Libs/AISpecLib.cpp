// The "AISpec" script library, first half: the AI factory, the behaviour and
// team names, the per-kind attack settings and the team manager's calls.
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AITeamManager.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Libs/AILib.h"
#include "LuaInterface/Libs/GameLibApp.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// Gives scripts the AI factory, the attack settings stored per enemy kind and the team manager's
// commands. Most functions are thin wrappers: they read the arguments, call one of the singletons
// behind Params and Teams, and push at most one value. Where several differ only in the method or
// field they reach, a template makes one Lua function for each. LuaOpenAISpecLib opens both halves
// of the table first and then adds a getter for each kind name that is not there yet, so that
// order decides which entry wins.
bool g_playingDLC = false;
int g_useWargGreat = 0;
// The variable is bound by address, so CreateAI reads the current value at each call instead of
// one copied at start-up.
cBGvar PlayingDLCGvar("PlayingDLC", &g_playingDLC, 0, "We are executing the DLC");
cIGvar UseWargGreatGvar("UseWargGreat", &g_useWargGreat, 0,
                        "1: Use Warg great behaviour, 0: use 'normal' Warg behaviour");

// The attack settings. The library's second half has a function of the same name for another
// manager; both are in unnamed namespaces and so do not clash.
cAIAttackParamsTable* Params() { return cAIAttackParamsTable::GetInstance(); }
cAITeamManager* Teams() { return cAITeamManager::GetInstance(); }

// Finds the entity and hands a filled request to the factory. Just the outcome CREATE_AI_CREATED
// gives the script a 1; an unknown entity and any other outcome give no result.
int CreateAI(lua_State* L) {
    const char* name = "";
    const char* behaviour = "";
    int enable = 0;
    LuaReadArgs(L, "sis", &name, &enable, &behaviour);
    cWorld* world = GetWorld();
    cEntity* entity = world && name ? world->FindEntity(name) : nullptr;
    if (!entity)
        return 0;
    sCreateAIRequest request;
    request.behaviour = behaviour;
    request.enable = enable;
    const GameAppHooks& app = GetGameAppHooks();
    // The hook is optional, so an application that has not set it supplies an empty path.
    request.levelPath = app.levelPath ? app.levelPath() : "";
    request.playingDLC = g_playingDLC;
    if (CreateAIFor(entity, request) != CREATE_AI_CREATED)
        return 0;
    return LuaPushResults(L, "i", 1);
}

int CreateAIBehavSpec(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cAIBehaviourManager* manager = cAIBehaviourManager::GetInstance();
    auto* behaviour = new cAIBehaviourSpec(name ? name : "");
    // An accepted behaviour is kept by the manager and must not be deleted here; the script gets
    // only a weak reference to it.
    if (!manager || !manager->CreateAIBehavSpec(behaviour)) {
        // A refused behaviour would belong to no one: the script gets the one the name already has.
        delete behaviour;
        // Asking for a name that is already taken therefore works like a lookup, and the script
        // still gets a usable behaviour. If the name is not held either, there is no result.
        cAIBehaviour* held = manager ? manager->GetAIBehav(name ? name : "") : nullptr;
        return held ? LuaPushAIBehaviour(L, held) : 0;
    }
    return LuaPushAIBehaviour(L, behaviour);
}

// The fixed names: one closure per getter, its text as upvalue.
int PushName(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Sets all five values of a kind in one call. The waiting time comes last and is the only float;
// the single setters below change one value each.
int SetupEnemy(lua_State* L) {
    const char* kind = "";
    int maxAttackers = 0, weight = 0, maxSequence = 0, bigGroup = 0;
    float wait = 0.0f;
    LuaReadArgs(L, "siiiif", &kind, &maxAttackers, &weight, &maxSequence, &bigGroup, &wait);
    Params()->SetParams(kind, maxAttackers, weight, maxSequence, bigGroup, wait);
    return 0;
}

// Lua accepts only plain functions, so the getter method is a template argument and each one gets
// its own function. GetWeight, for example, is GetInt with GetWeightByName.
template <int (cAIAttackParamsTable::*Get)(const char*)> int GetInt(lua_State* L) {
    const char* kind = "";
    LuaReadArgs(L, "s", &kind);
    return LuaPushResults(L, "i", (Params()->*Get)(kind));
}

// Separate from GetInt because the value is a float and needs the "f" result.
int GetTimeToWait(lua_State* L) {
    const char* kind = "";
    LuaReadArgs(L, "s", &kind);
    return LuaPushResults(L, "f", double(Params()->GetTimeToWaitUntilNextAttackByName(kind)));
}

// The field to write is a template argument. Only a kind that Find knows is changed; an unknown
// kind is ignored and no entry is made for it.
template <int cAIAttackParamsTable::sEntry::*Field> int SetInt(lua_State* L) {
    const char* kind = "";
    int value = 0;
    LuaReadArgs(L, "si", &kind, &value);
    if (cAIAttackParamsTable::sEntry* e = Params()->Find(kind))
        e->*Field = value;
    return 0;
}

// The float counterpart of SetInt, with the same rule for unknown kinds.
int SetTimeToWait(lua_State* L) {
    const char* kind = "";
    float value = 0.0f;
    LuaReadArgs(L, "sf", &kind, &value);
    if (cAIAttackParamsTable::sEntry* e = Params()->Find(kind))
        e->TimeToWaitUntilNextAttack = value;
    return 0;
}

int SetOptimalWeight(lua_State* L) {
    int weight = 0;
    LuaReadArgs(L, "i", &weight);
    Teams()->SetOptimalWeight(weight);
    return 0;
}

// Wraps team manager methods that take nothing and return nothing. Script names and method names
// can differ: StopAllAttackers calls StopAttackers.
template <void (cAITeamManager::*Call)()> int TeamCall(lua_State* L) {
    LuaReadArgs(L, "");
    (Teams()->*Call)();
    return 0;
}

int DeRegisterEnemy(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    Teams()->DeRegisterEnemy(name);
    return 0;
}

// The answer is the number 1 or 0, not a boolean. In Lua 0 counts as true, so scripts have to
// compare the value; the same goes for AnyRegisteredAttacker.
int AreAttackersStopped(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "i", Teams()->IsStopped() ? 1 : 0);
}

int AnyRegisteredAttacker(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "i", Teams()->AnyRegisteredAttacker() ? 1 : 0);
}

// Sets the area state on each active walking character of a named entity list whose AI is a
// cAIEnemy. Other members are skipped, and an unknown list changes nothing.
int SetGroupMetaMode(lua_State* L) {
    const char* listName = "";
    int state = 0;
    LuaReadArgs(L, "si", &listName, &state);
    cWorld* world = GetWorld();
    cEntityList* list = world && listName ? world->GetEntityList(listName) : nullptr;
    if (!list)
        return 0;
    // The next link is read after the body has run, so SetAreaState must not take the entity out
    // of this list.
    for (cEntity* e = list->GetFirst(); e; e = e->GetNextInList()) {
        if (!e->IsActive() || !e->IsTypeHash(EntityType::WalkChar))
            continue;
        if (auto* enemy = dynamic_cast<cAIEnemy*>(e->GetAIChar()))
            enemy->SetAreaState(state);
    }
    return 0;
}

const luaL_Reg kAISpec[] = {
    {"CreateAI", CreateAI},
    {"CreateAIBehavSpec", CreateAIBehavSpec},
    {"SetupEnemy", SetupEnemy},
    {"GetMaxAttackers", GetInt<&cAIAttackParamsTable::GetMaxAttackersByName>},
    {"GetWeight", GetInt<&cAIAttackParamsTable::GetWeightByName>},
    {"GetMaxSequenceOfAttacks", GetInt<&cAIAttackParamsTable::GetMaxSequenceOfAttacksByName>},
    {"GetBigGroupThreshold", GetInt<&cAIAttackParamsTable::GetBigGroupThresholdByName>},
    {"GetTimeToWaitUntilNextAttack", GetTimeToWait},
    {"SetMaxAttackers", SetInt<&cAIAttackParamsTable::sEntry::MaxAttackers>},
    {"SetWeight", SetInt<&cAIAttackParamsTable::sEntry::Weight>},
    {"SetMaxSequenceOfAttacks", SetInt<&cAIAttackParamsTable::sEntry::MaxSequenceOfAttacks>},
    {"SetBigGroupThreshold", SetInt<&cAIAttackParamsTable::sEntry::BigGroupThreshold>},
    {"SetTimeToWaitUntilNextAttack", SetTimeToWait},
    {"SetOptimalWeight", SetOptimalWeight},
    {"ComputeDistribution", TeamCall<&cAITeamManager::ComputeDistribution>},
    {"DeRegisterEnemy", DeRegisterEnemy},
    {"StopAllAttackers", TeamCall<&cAITeamManager::StopAttackers>},
    {"RestoreAllAttackers", TeamCall<&cAITeamManager::RestoreAttackers>},
    {"StopKestrelFriends", TeamCall<&cAITeamManager::StopKestrelFriends>},
    {"RestoreKestrelFriends", TeamCall<&cAITeamManager::RestoreKestrelFriends>},
    {"AreAttackersStopped", AreAttackersStopped},
    {"ResetTeamManager", TeamCall<&cAITeamManager::Reset>},
    {"AnyRegisteredAttacker", AnyRegisteredAttacker},
    {"SetGroupMetaMode", SetGroupMetaMode},
    {nullptr, nullptr},
};

} // namespace

// Exposes the table, which is local to this source, so that its names can be compared with those
// of the second half.
const luaL_Reg* AISpecLib1Functions() { return kAISpec; }

void LuaOpenAISpecLib(lua_State* state) {
    LuaOpenFiniteLibrary(state, "AISpec", kAISpec);
    LuaOpenAISpecLib2(state);
    // Getters an earlier library put into the table stay as they are.
    lua_getglobal(state, "AISpec");
    // Without the table there is nowhere to put the getters; the value that was fetched still has
    // to be popped to keep the stack balanced.
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    int count = 0;
    const sAIKindName* names = AIKindNames(&count);
    for (int i = 0; i < count; ++i) {
        lua_getfield(state, -1, names[i].getter);
        // The fetched value is needed only for this test and is popped at once, so the "AISpec"
        // table is on top again on both paths.
        const bool present = !lua_isnil(state, -1);
        lua_pop(state, 1);
        if (present)
            continue;
        // The text becomes the closure's single upvalue: lua_pushcclosure pops it and pushes the
        // closure, which lua_setfield then stores in the table at -2. All getters can share
        // PushName this way.
        lua_pushstring(state, names[i].name);
        lua_pushcclosure(state, PushName, 1);
        lua_setfield(state, -2, names[i].getter);
    }
    lua_pop(state, 1);
}
