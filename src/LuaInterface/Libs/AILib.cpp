// Entities are named by their world names; every failure shows to the
// script only as a missing result.
#include "LuaInterface/Libs/AILib.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIHearing.h"
#include "AI/Generic/AISteeringControl.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/SmartObjectManager.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Libs/AIGraphLib.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <lua.hpp>

namespace {

// Lets scripts drive walking characters, ask sight, jump and floor questions, and hold AI
// behaviours as userdata. A typical library function reads its arguments with LuaReadArgs, turns
// names into entities through Named and the Checked helpers, calls the AI code and pushes a
// result; returning 0 leaves the script with nothing. State changes mostly go through Install,
// which asks the character's "STATE CONTROLLER" for a state and switches to it. Behaviours reach
// Lua through PushBehav as weak references, which member access resolves afresh each time. The
// "AI_BEHAV" metatable has to be registered before the first behaviour is pushed.
const float kPi = 3.14159265358979f;

// The form in which points go back to scripts: a "v" result is handed to LuaPushResults as a float
// array. The fourth float is set to 0 so that no part of the array is left uninitialised.
struct Out4 {
    float v[4];
    explicit Out4(const V3D& p) : v{p.x, p.y, p.z, 0.0f} {}
};

// Reads three floats, so the array behind the pointer must hold at least that many. A null
// pointer, as an omitted optional vector leaves it, gives a default-constructed V3D.
V3D Vec(const float* v) {
    return v ? V3D(v[0], v[1], v[2]) : V3D();
}

// A missing world, a null name and an unknown name all come out as null, so callers need just one
// test.
cEntity* Named(const char* name) {
    cWorld* world = GetWorld();
    return world && name ? world->FindEntity(name) : nullptr;
}

// The cast also filters: an entity without an AI, or with one that is no cAIComponent, gives null.
cAIComponent* AIOf(cEntity* entity) {
    return entity ? dynamic_cast<cAIComponent*>(entity->GetAIChar()) : nullptr;
}

// Checks 8, 9 and 6: the entity exists, walks and has an AI tree.
cAIComponent* CheckedCharAI(const char* name, cEntity** out) {
    cEntity* entity = Named(name);
    if (!entity || !entity->IsTypeHash(EntityType::WalkChar))
        return nullptr;
    cAIComponent* ai = AIOf(entity);
    if (!ai)
        return nullptr;
    // Written only after all the checks have passed, so after a failure the caller's pointer still
    // has its old value.
    if (out)
        *out = entity;
    return ai;
}

// Checks 3 and 4.
cEntity* CheckedTarget(const char* name) {
    cEntity* target = Named(name);
    return target && target->IsActive() ? target : nullptr;
}

// Builds the state that desc names and makes it current. The parameters pointer must match the
// type that state expects, since it travels as void* and nothing checks it. Without a controller
// or a state, the call quietly does nothing.
void Install(cAIComponent* ai, const char* desc, void* parameters) {
    auto* controller = static_cast<cAIStateController*>(ai->FindSubComponent("STATE CONTROLLER", false, ~0));
    if (!controller)
        return;
    cAIComponent* state = controller->RequestComponent(&desc, parameters);
    // A state the controller refuses still belongs to this function and has to be deleted here; an
    // accepted one must not be touched again.
    if (state && !controller->ChangeState(state))
        delete state;
}

// The arguments after the id depend on the id, so the id is read by hand first and then picks the
// format string. The result 1 says that the entity checks passed; Install reports nothing back, so
// a refused state also ends in 1.
int SetStateChar(lua_State* L) {
    // A first argument that is no number becomes -1, which matches no case and ends in the default
    // branch without a result.
    const int id = lua_isnumber(L, 1) ? LuaNumberToInt(lua_tonumber(L, 1)) : -1;
    int ignored = 0;
    const char* name = nullptr;
    const char* targetName = nullptr;
    cEntity* entity = nullptr;
    cAIComponent* ai = nullptr;
    switch (id) {
    case AI_ST_STATIC_CHAR: {
        // The format starts again at the first argument, so the id is read a second time into a
        // variable that is not used further.
        LuaReadArgs(L, "is", &ignored, &name);
        if (!(ai = CheckedCharAI(name, &entity)))
            return 0;
        Install(ai, "STATIC STATE", nullptr);
        break;
    }
    case AI_ST_CHASE_WITH_ACTION_CHAR: {
        float n[6] = {};
        LuaReadArgs(L, "issffffff", &ignored, &name, &targetName, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
        cEntity* target = nullptr;
        // The target is looked up only once the character has passed, and both must be valid
        // before any state is built.
        if (!(ai = CheckedCharAI(name, &entity)) || !(target = CheckedTarget(targetName)))
            return 0;
        stChaseDoActionParams p;
        // The script supplies the target and six numbers; the rest is fixed here. The angle kPi /
        // 16 is 11.25 degrees, about 0.196 radians.
        p.Set(target, n[0], n[1], n[2], n[3], n[4], n[5], "", false, kPi / 16.0f, 3, "", true, 0.0f, 0.0f);
        Install(ai, "CHASE DO ACTION ENT CHAR STATE", &p);
        break;
    }
    case AI_ST_CHASE_WITHOUT_ACTION_CHAR: {
        float n[4] = {};
        LuaReadArgs(L, "issffff", &ignored, &name, &targetName, &n[0], &n[1], &n[2], &n[3]);
        cEntity* target = nullptr;
        if (!(ai = CheckedCharAI(name, &entity)) || !(target = CheckedTarget(targetName)))
            return 0;
        stChaseParams p;
        p.Set(target, n[0], n[1], n[2], n[3], true);
        Install(ai, "CHASE CHAR STATE", &p);
        break;
    }
    case AI_ST_GO_TO_ORIENT_CHAR: {
        float n[7] = {};
        // These values stand when a script leaves the last two arguments out: a call with the id,
        // the name and seven numbers passes false for snap and true for orient3D.
        int snap = 0, orient3D = 1;
        LuaReadArgs(L, "isfffffff|ii", &ignored, &name, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &snap,
                    &orient3D);
        if (!(ai = CheckedCharAI(name, &entity)))
            return 0;
        stGoToOrientParams p;
        // The seven numbers split into two vectors and a scalar: 0 to 2 form the first vector, 3
        // to 5 the second, and 6 goes on alone.
        p.Set(V3D(n[0], n[1], n[2]), V3D(n[3], n[4], n[5]), n[6], snap != 0, orient3D != 0);
        Install(ai, "GO TO ORIENT CHAR STATE", &p);
        break;
    }
    case AI_ST_STEERING_CHAR: {
        LuaReadArgs(L, "is", &ignored, &name);
        if (!(ai = CheckedCharAI(name, &entity)))
            return 0;
        // This state is constructed directly instead of being requested by name, because its
        // constructor takes the entity and the AI. It is the one case that uses the entity
        // CheckedCharAI hands out. The ownership rule is that of Install: a refused state is
        // deleted here.
        if (auto* controller = static_cast<cAIStateController*>(ai->FindSubComponent("STATE CONTROLLER", false, ~0))) {
            auto* state = new cAISteeringControl(entity, ai);
            if (!controller->ChangeState(state))
                delete state;
        }
        break;
    }
    case AI_ST_ORIENT_CHAR: {
        float value = 0.0f;
        LuaReadArgs(L, "issf", &ignored, &name, &targetName, &value);
        cEntity* target = nullptr;
        if (!(ai = CheckedCharAI(name, &entity)) || !(target = CheckedTarget(targetName)))
            return 0;
        stOrientEntParams p;
        p.Set(target, value);
        Install(ai, "ORIENT ENT CHAR STATE", &p);
        break;
    }
    default:
        return 0;
    }
    return LuaPushResults(L, "i", 1);
}

// Switches script control of a character on or off, creating a cAIChar first if it has none. The
// behaviour name counts only for that creation; a character that already has a cAIChar keeps its
// own and just gets the flag.
int EnableAIChar(lua_State* L) {
    const char* name = nullptr;
    const char* behaviour = nullptr;
    int flag = 0;
    LuaReadArgs(L, "sis", &name, &flag, &behaviour);
    cEntity* entity = Named(name);
    if (!entity || !entity->IsActive() || !entity->IsTypeHash(EntityType::WalkChar))
        return 0;
    // An AI object of another type fails this cast as well, so it is treated like a missing AI and
    // a new cAIChar is set in its place.
    cAIChar* ai = dynamic_cast<cAIChar*>(entity->GetAIChar());
    if (!ai) {
        ai = new cAIChar(entity, nullptr, behaviour ? behaviour : "");
        entity->SetAIChar(ai);
    }
    ai->SetScriptEnable(flag != 0);
    return LuaPushResults(L, "i", 1);
}

int GetRandomVisibilityPoint(lua_State* L) {
    LuaReadArgs(L, "");
    CNodesWorld* graph = CNodesWorld::GetInstance();
    const int count = graph ? graph->PointCount() : 0;
    // The count must be above zero before it is used as a divisor below; a missing graph counts as
    // zero points.
    if (count <= 0)
        return LuaPushResults(L, "i", 1);
    // The remainder keeps the index within 0 to count - 1: with 10 points, a random value of 37
    // picks point 7.
    const PointVis* point = graph->GetPointVis(Rand() % count);
    if (!point)
        return LuaPushResults(L, "i", 1);
    const Out4 at(point->position);
    return LuaPushResults(L, "v", at.v);
}

// There are three outcomes: no result when the character is unfit or locked, otherwise true or
// false from AICanJump.
int CanJump(lua_State* L) {
    const char* name = nullptr;
    float* point = nullptr;
    float value = 0.0f;
    LuaReadArgs(L, "svf", &name, &point, &value);
    cEntity* entity = nullptr;
    cAIComponent* ai = CheckedCharAI(name, &entity);
    if (!ai)
        return 0;
    // Only an AI that is also a cAI can be locked in an action; for other components the lock test
    // is skipped.
    const cAI* actor = dynamic_cast<const cAI*>(ai);
    if (actor && actor->IsEntityActionLocked())
        return 0;
    return LuaPushResults(L, "b", AICanJump(entity, Vec(point), value) ? 1 : 0);
}

int IsVisibleEntityChar(lua_State* L) {
    const char* viewer = nullptr;
    const char* target = nullptr;
    // Defaults for the two optional arguments; a script that gives just the names tests with these
    // values.
    float angle = kPi, distance = -1.0f;
    LuaReadArgs(L, "ss|ff", &viewer, &target, &angle, &distance);
    cEntity* a = Named(viewer);
    cEntity* b = Named(target);
    if (!a || !b)
        return 0;
    return LuaPushResults(L, "b", AIIsInViewCone(a, b, angle, distance) ? 1 : 0);
}

// One function is instantiated per state, so scripts can fetch an id by name instead of writing
// the number: GetIdStOrientChar returns 5, which SetStateChar then takes as its first argument.
template <int Id> int GetIdSt(lua_State* L) {
    return LuaPushResults(L, "i", Id);
}

// Passes the sound on for the fixed group name "ENEMIES", which a script can't change. Without a
// hearing manager the call is dropped silently.
int NotifySound(lua_State* L) {
    float x = 0, y = 0, z = 0, radius = 0;
    int group = 0, force = 0;
    LuaReadArgs(L, "ffffib", &x, &y, &z, &radius, &group, &force);
    if (cAIHearingManager* hearing = cAIHearingManager::GetInstance())
        hearing->NotifySound(V3D(x, y, z), radius, group, force != 0, "ENEMIES");
    return 0;
}

int NotifyImpact(lua_State* L) {
    float x = 0, y = 0, z = 0, radius = 0, hx = 0, hy = 0, hz = 0;
    int force = 0;
    LuaReadArgs(L, "fffffffb", &x, &y, &z, &radius, &hx, &hy, &hz, &force);
    // Here the second vector, hx to hz, takes the place that the group number has in NotifySound.
    if (cAIHearingManager* hearing = cAIHearingManager::GetInstance())
        hearing->NotifyImpact(V3D(x, y, z), radius, V3D(hx, hy, hz), force != 0, "ENEMIES");
    return 0;
}

int PointPerpNearFloorEnt(lua_State* L) {
    const char* name = nullptr;
    float* point = nullptr;
    float depth = 0.0f;
    LuaReadArgs(L, "svf", &name, &point, &depth);
    cEntity* entity = Named(name);
    if (!entity)
        return 0;
    // Starts as the queried point, because the probe's return value is not looked at: if the probe
    // leaves the variable alone, the script gets its own point back.
    V3D floor = Vec(point);
    AIProbeFloorForEntity(entity, Vec(point), &floor, depth, 5000.0f);
    const Out4 at(floor);
    return LuaPushResults(L, "v", at.v);
}

int CheckSmartDataCollision(lua_State* L) {
    LuaReadArgs(L, "");
    if (CSmartObjectManager* manager = CSmartObjectManager::GetInstance())
        manager->CheckSmartDataCollision();
    return 0;
}

// Unlike most entity functions here, an unknown name answers false instead of giving no result.
int IsCorrectNewPos(lua_State* L) {
    const char* name = nullptr;
    float* point = nullptr;
    float* second = nullptr;
    LuaReadArgs(L, "sv|v", &name, &point, &second);
    cEntity* entity = Named(name);
    if (!entity)
        return LuaPushResults(L, "b", 0);
    const V3D from = Vec(second);
    // The pointer tells whether a second point was given at all: null when the script omitted it,
    // otherwise the address of the local copy, which is valid for this call.
    return LuaPushResults(L, "b", AIIsPointReachable(entity, Vec(point), second ? &from : nullptr) ? 1 : 0);
}

// The row of null pointers ends the table; new functions go above it.
const luaL_Reg kAIFunctions[] = {
    {"SetStateChar", SetStateChar},
    {"EnableAIChar", EnableAIChar},
    {"GetRandomVisibilityPoint", GetRandomVisibilityPoint},
    {"CanJump", CanJump},
    {"IsVisibleEntityChar", IsVisibleEntityChar},
    {"GetIdStStaticChar", GetIdSt<AI_ST_STATIC_CHAR>},
    {"GetIdStSteeringChar", GetIdSt<AI_ST_STEERING_CHAR>},
    {"GetIdStChaseDoActionChar", GetIdSt<AI_ST_CHASE_WITH_ACTION_CHAR>},
    {"GetIdStChaseChar", GetIdSt<AI_ST_CHASE_WITHOUT_ACTION_CHAR>},
    {"GetIdStGoToOrientChar", GetIdSt<AI_ST_GO_TO_ORIENT_CHAR>},
    {"GetIdStOrientChar", GetIdSt<AI_ST_ORIENT_CHAR>},
    {"NotifySound", NotifySound},
    {"NotifyImpact", NotifyImpact},
    {"PointPerpNearFloorEnt", PointPerpNearFloorEnt},
    {"CheckSmartDataCollision", CheckSmartDataCollision},
    {"IsCorrectNewPos", IsCorrectNewPos},
    {nullptr, nullptr},
};

// AI_BEHAV ----------------------------------------------------------------------------------------
//
// The block holds a weak reference: a behaviour deleted by name or by the
// level reset reads as missing instead of through a freed pointer.

const char* const kMeta = "AI_BEHAV";

// Null means that the value at this index is not an "AI_BEHAV" block. The other metamethods rely
// on this test before they touch the memory.
cWeakRef* BehavRef(lua_State* L, int index) {
    return static_cast<cWeakRef*>(LuaTestUserdata(L, index, kMeta));
}

// Null has two causes: the value is no "AI_BEHAV", or its behaviour is gone. BehavIndex calls
// BehavRef again to tell them apart.
cAIBehaviour* BehavAt(lua_State* L, int index) {
    cWeakRef* ref = BehavRef(L, index);
    return ref ? AIBehaviourOf(*ref) : nullptr;
}

int PushBehav(lua_State* L, cAIBehaviour* behaviour) {
    void* block = lua_newuserdata(L, sizeof(cWeakRef));
    // Lua allocates raw memory, so the reference is constructed in place. This has to come before
    // the metatable is attached, since from then on BehavGc may run its destructor.
    cWeakRef* ref = new (block) cWeakRef();
    luaL_getmetatable(L, kMeta);
    lua_setmetatable(L, -2);
    *ref = behaviour;
    return 1;
}

int BehavGc(lua_State* L) {
    // The behaviour stays in the manager; only the reference goes.
    if (cWeakRef* ref = BehavRef(L, 1))
        ref->~cWeakRef();
    return 0;
}

int BehavToString(lua_State* L) {
    cAIBehaviour* behaviour = BehavAt(L, 1);
    if (!behaviour) {
        lua_pushstring(L, "Error: AI Behaviour not exist");
        return 1;
    }
    lua_pushfstring(L, "AI Behaviour name: '%s'", behaviour->GetName());
    return 1;
}

int BehavEq(lua_State* L) {
    lua_pushboolean(L, BehavRef(L, 1) && BehavRef(L, 2));
    return 1;
}

// Looks a member up by trying one type after another, as the script does not say which it expects.
// The last argument of the Access calls is false for reading and true for writing.
int BehavIndex(lua_State* L) {
    cAIBehaviour* behaviour = BehavAt(L, 1);
    const char* member = lua_tostring(L, 2);
    if (!behaviour) {
        // A block whose behaviour is gone reads as nil for every member and raises no error.
        if (BehavRef(L, 1)) {
            lua_pushnil(L);
            return 1;
        }
        return 0;
    }
    if (!member) {
        lua_pushnil(L);
        return 1;
    }
    const char* text = nullptr;
    int i = 0;
    double f = 0.0;
    if (behaviour->AccessString(member, &text, false))
        lua_pushstring(L, text ? text : "");
    else if (behaviour->AccessInt(member, &i, false))
        lua_pushnumber(L, i);
    else if (behaviour->AccessFloat(member, &f, false))
        lua_pushnumber(L, f);
    else
        lua_pushnil(L);
    return 1;
}

// The type of the Lua value chooses the accessor. Unknown members, dead references and values such
// as nil or tables are ignored without an error, so a misspelt member goes unnoticed.
int BehavNewIndex(lua_State* L) {
    cAIBehaviour* behaviour = BehavAt(L, 1);
    const char* member = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (!behaviour || !member)
        return 0;
    switch (lua_type(L, 3)) {
    case LUA_TBOOLEAN: {
        bool b = lua_toboolean(L, 3) != 0;
        behaviour->AccessBool(member, &b, true);
        break;
    }
    case LUA_TNUMBER: {
        double f = lua_tonumber(L, 3);
        // Lua numbers do not show whether the member is a float or an int, so the float accessor
        // goes first. If it refuses, the same number is converted and offered to the int accessor:
        // writing 3 to an int member arrives as the integer 3.
        if (!behaviour->AccessFloat(member, &f, true)) {
            int i = LuaNumberToInt(f);
            behaviour->AccessInt(member, &i, true);
        }
        break;
    }
    case LUA_TSTRING: {
        const char* s = lua_tostring(L, 3);
        behaviour->AccessString(member, &s, true);
        break;
    }
    default:
        break;
    }
    return 0;
}

int CreateAIBehav(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    cAIBehaviour* behaviour = cAIBehaviourManager::GetInstance()->CreateAIBehav(name);
    return behaviour ? PushBehav(L, behaviour) : 0;
}

int DelAIBehav(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    return LuaPushResults(L, "i", cAIBehaviourManager::GetInstance()->DelAIBehav(name) ? 1 : 0);
}

// Each successful call creates a fresh userdata block, so two calls with one name give two blocks
// that refer to the same behaviour.
int GetAIBehav(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    cAIBehaviour* behaviour = cAIBehaviourManager::GetInstance()->GetAIBehav(name);
    return behaviour ? PushBehav(L, behaviour) : 0;
}

const luaL_Reg kAIBehavFunctions[] = {
    {"CreateAIBehav", CreateAIBehav},
    {"DelAIBehav", DelAIBehav},
    {"GetAIBehav", GetAIBehav},
    {nullptr, nullptr},
};

} // namespace

// Both calls fill the same "AI" table, the graph functions first and the ones from here after
// them.
void LuaOpenAILib(lua_State* state) {
    LuaOpenAIGraphLib(state);
    LuaOpenLibrary(state, "AI", kAIFunctions);
}

void LuaOpenAIBehavLib(lua_State* state) {
    LuaOpenLibrary(state, "AIBehav", kAIBehavFunctions);
}

// PushBehav finds this metatable by name. Without it the blocks would have neither member access
// nor a destructor call, and BehavRef could not recognise them.
void LuaOpenAIBehaviourMeta(lua_State* state) {
    luaL_newmetatable(state, kMeta);
    const luaL_Reg functions[] = {{"__gc", BehavGc},       {"__tostring", BehavToString}, {"__eq", BehavEq},
                                  {"__index", BehavIndex}, {"__newindex", BehavNewIndex}, {nullptr, nullptr}};
    // The metatable is on top of the stack; pushing the function moves it to -2, and lua_setfield
    // pops the function again. The final pop leaves the stack as it was found.
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(state, f->func);
        lua_setfield(state, -2, f->name);
    }
    lua_pop(state, 1);
}

// Hands over the openers without calling them. LuaOpenAISpecLib2 has no slot of its own because
// LuaOpenAISpecLib calls it.
void LuaInstallAILibraries() {
    LuaSetLibraryOpener(LUA_LIB_AI, LuaOpenAILib);
    LuaSetLibraryOpener(LUA_LIB_AIBehav, LuaOpenAIBehavLib);
    LuaSetLibraryOpener(LUA_LIB_AIBehaviourMeta, LuaOpenAIBehaviourMeta);
    LuaSetLibraryOpener(LUA_LIB_AIWarGame, LuaOpenAIWarGameLib);
    LuaSetLibraryOpener(LUA_LIB_GameSpec, LuaOpenGameSpecLib);
    LuaSetLibraryOpener(LUA_LIB_SteeringBehaviours, LuaOpenSteeringBehavioursLib);
    LuaSetLibraryOpener(LUA_LIB_AISpec, LuaOpenAISpecLib);
}

// Makes PushBehav, which is local to this source, usable by other libraries; CreateAIBehavSpec
// returns its behaviours this way.
int LuaPushAIBehaviour(lua_State* state, cAIBehaviour* behaviour) {
    return PushBehav(state, behaviour);
}
