// The character rows of the "AI" script library (basic states, the basic
// character AI, sight, jump, reach and floor tests, sound and impact
// notices), the "AIBehav" library and the "AI_BEHAV" behaviour type.
#pragma once

struct lua_State;
struct luaL_Reg;
class cAIBehaviour;

// The "AI" table with the graph rows and these, "AIBehav" and "AI_BEHAV".
void LuaOpenAILib(lua_State* state);
void LuaOpenAIBehavLib(lua_State* state);
void LuaOpenAIBehaviourMeta(lua_State* state);
// Installs the openers above and those of "AIWarGame", "GameSpec" and
// "SteeringBehaviours" into the machine's slots.
void LuaInstallAILibraries();

// Basic state ids of SetStateChar.
enum {
    AI_ST_STATIC_CHAR = 0,
    AI_ST_CHASE_WITH_ACTION_CHAR = 1,
    AI_ST_CHASE_WITHOUT_ACTION_CHAR = 2,
    AI_ST_GO_TO_ORIENT_CHAR = 3,
    AI_ST_STEERING_CHAR = 4,
    AI_ST_ORIENT_CHAR = 5,
};

void LuaOpenAIWarGameLib(lua_State* state);
void LuaOpenGameSpecLib(lua_State* state);
void LuaOpenSteeringBehavioursLib(lua_State* state);
// The "AISpec" library (its first half: factory, names, attack settings).
void LuaOpenAISpecLib(lua_State* state);
// Its second half (AISpecLib2.cpp): map checks, doors, smart objects,
// triggers, statistics, enemy queries and grenades; the two function tables
// for the check that no name is registered twice.
void LuaOpenAISpecLib2(lua_State* state);
const luaL_Reg* AISpecLib1Functions();
const luaL_Reg* AISpecLib2Functions();
// Pushes an "AI_BEHAV" reference to the behaviour (one result).
int LuaPushAIBehaviour(lua_State* state, cAIBehaviour* behaviour);
