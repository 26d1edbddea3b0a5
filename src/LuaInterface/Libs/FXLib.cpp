// The "FX" script library. An empty instance-name text means no name.
#include "LuaInterface/Libs/FXLib.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaMachine.h"
#include "World/World.h"

#include <cstring>
#include <string>
#include <lua.hpp>

namespace {

// Hands out the shared effect system, which may be null. The callers test the pointer, so without
// a system commands do nothing and queries answer nothing, except GetEffect, which then answers an
// empty text.
CEffectSystem* Fx() {
    return CEffectSystem::GetInstance();
}

// A yes answers with the script's own last argument (always a true value);
// a no with nothing.
int LastArgument(lua_State* L) {
    // Lua takes a function's results from the top of the stack, so returning 1 without pushing
    // hands back the last argument: IsEffect("fire", "a1") answers "a1". Callers must not have
    // pushed anything before this. With an empty stack there is no value to return, hence the 0.
    return lua_gettop(L) > 0 ? 1 : 0;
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

// The name and the parameters may be left out and then reach the system as empty texts. A
// successful start answers with the last argument given, so BeginEffect("smoke") answers "smoke"
// and BeginEffect("smoke", "s1") answers "s1".
int BeginEffect(lua_State* L) {
    const char *key = "", *name = "", *params = "";
    LuaReadArgs(L, "s|ss", &key, &name, &params);
    CEffectSystem* fx = Fx();
    if (fx && fx->BeginEffect(key, name, params))
        return LastArgument(L);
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
    // Zero filled, so that without an effect system the script receives an empty string and not
    // stray bytes.
    char answer[256] = {};
    if (CEffectSystem* fx = Fx())
        fx->EffectGet(key, name, query, answer);
    // Forces an end inside the buffer, since the push reads up to the first zero byte.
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
    // The system looks up the name alone and writes a text for what it found. That text must equal
    // the key, letter case included, so a live name that belongs to another key answers nothing.
    if (fx && fx->IsEffect(name, written) && std::strcmp(written, key) == 0)
        return LastArgument(L);
    return 0;
}

// The same lookup as IsEffect without the key comparison: the written text is needed for the call
// but is not looked at.
int IsEffectID(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    char written[256] = {};
    CEffectSystem* fx = Fx();
    if (fx && fx->IsEffect(name, written))
        return LastArgument(L);
    return 0;
}

int PoolEffect(lua_State* L) {
    const char* key = "";
    LuaReadArgs(L, "s", &key);
    int waiting = 0;
    CEffectSystem* fx = Fx();
    // Just the waiting count is asked for, the other two outputs are passed as null. A count of 0
    // still goes out as the number 0, which a script can tell from the empty answer of a refused
    // call.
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

// Vectors go to scripts as four floats.
struct Out4 {
    // The fourth float is always 0. The push receives a bare pointer to these floats, so an Out4
    // has to stay alive until LuaPushResults has returned.
    float v[4];
    explicit Out4(const V3D& p) : v{p.x, p.y, p.z, 0.0f} {}
};

// Reads three floats and ignores a fourth. A null pointer gives a default-built V3D, so callers
// can pass on a vector pointer that was never filled.
V3D Vec(const float* v) {
    return v ? V3D(v[0], v[1], v[2]) : V3D();
}

// The world matrix of a node of an object entity's model; false for no
// entity, no object entity, no model or no such node.
bool NodeMatrix(const char* entity, const char* node, M4D* out) {
    cWorld* world = GetWorld();
    CModeloHandle* model = world ? world->GetModelOfEntity(entity) : nullptr;
    if (!model || !node)
        return false;
    // Index 0 is a valid node and a negative index means the name was not found. The matrix in out
    // may be used only after a true answer.
    const int index = model->FindNode(node);
    return index >= 0 && model->GetNodeMatrix(out, index, nullptr);
}

// Pushes two vectors, position first and Euler angles second. The node matrix functions and
// ToNodeCoords share it, so a change of order here changes what all of them return.
int PushPositionAndEuler(lua_State* L, const M4D& m) {
    const Out4 position(m.GetTranslation());
    const Out4 euler(m.GetEuler());
    return LuaPushResults(L, "vv", position.v, euler.v);
}

// GetNodeMatrix, GetNodeLastMatrix and GetNodePreTransform answer alike.
int GetNodeMatrix(lua_State* L) {
    const char *entity = "", *node = "";
    LuaReadArgs(L, "ss", &entity, &node);
    M4D m;
    if (!NodeMatrix(entity, node, &m))
        return 0;
    return PushPositionAndEuler(L, m);
}

int GetNodePosition(lua_State* L) {
    const char *entity = "", *node = "";
    LuaReadArgs(L, "ss", &entity, &node);
    M4D m;
    if (!NodeMatrix(entity, node, &m))
        return 0;
    const Out4 position(m.GetTranslation());
    return LuaPushResults(L, "v", position.v);
}

int GetNodeEuler(lua_State* L) {
    const char *entity = "", *node = "";
    LuaReadArgs(L, "ss", &entity, &node);
    M4D m;
    if (!NodeMatrix(entity, node, &m))
        return 0;
    const Out4 euler(m.GetEuler());
    return LuaPushResults(L, "v", euler.v);
}

// The offset turned by the angles and carried by the node: its position and
// the node's up axis through that placement.
int GetNodePositionDirection(lua_State* L) {
    // The leading integer is read only so that the arguments after it line up with the format; its
    // value has no effect.
    int unused = 0;
    const char *entity = "", *node = "";
    float *offset = nullptr, *angles = nullptr;
    LuaReadArgs(L, "issvv", &unused, &entity, &node, &offset, &angles);
    M4D nodeMatrix;
    if (!NodeMatrix(entity, node, &nodeMatrix))
        return 0;
    M4D local;
    M4DFromEuler(&local, Vec(angles));
    M4D translation;
    translation.SetTranslation(Vec(offset));
    // The middle parameter receives the product. Here local is both a factor and the result, so
    // this call depends on M4DMultiply accepting the same matrix in both places. The order of the
    // factors matters: the angles' matrix comes first, then the offset, then the node's matrix in
    // the next product.
    M4DMultiply(local, &local, translation);
    M4D m;
    M4DMultiply(local, &m, nodeMatrix);
    V3D up;
    M4DTransformVector(&up, V3D(0, 1, 0), m);
    const Out4 position(m.GetTranslation());
    const Out4 direction(up);
    return LuaPushResults(L, "vv", position.v, direction.v);
}

// Expresses a world placement relative to a node by multiplying it with the inverse of the node's
// matrix. A placement equal to the node's own gives the identity, so position (0, 0, 0).
int ToNodeCoords(lua_State* L) {
    const char *entity = "", *node = "";
    float *position = nullptr, *angles = nullptr;
    LuaReadArgs(L, "ssvv", &entity, &node, &position, &angles);
    M4D nodeMatrix, inverse;
    // The inverse is computed only after the node was found, because nodeMatrix holds nothing
    // useful before that. A matrix that cannot be inverted answers nothing, as a missing node
    // does.
    if (!NodeMatrix(entity, node, &nodeMatrix) || !M4DInverseAffine(&inverse, nodeMatrix))
        return 0;
    M4D world;
    world.SetPositionAndEuler(Vec(position), Vec(angles));
    M4D m;
    M4DMultiply(world, &m, inverse);
    return PushPositionAndEuler(L, m);
}

// kind (1 a map hit, 2 an entity hit), position, normal, entity name,
// surface or material, and the map hit's flag; nothing without a hit.
int GetLastWeapInfo(lua_State* L) {
    LuaReadArgs(L, "");
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    V3D position, normal;
    const char* name = "";
    int surface = 0, flag = 0;
    // Kind 0 means that no hit is recorded, and the other outputs are not used then. The name may
    // come back null and is sent as an empty string, which keeps the number and order of the six
    // results fixed.
    const int kind = world->GetLastWeaponHitInfo(&position, &normal, &name, &surface, &flag);
    if (kind == 0)
        return 0;
    const Out4 p(position), n(normal);
    return LuaPushResults(L, "ivvsib", kind, p.v, n.v, name ? name : "", surface, flag != 0);
}

// The surface under a segment: its number, the hit point and the hit
// plane's normal; nothing when the segment hits nothing.
int GetMaterial(lua_State* L) {
    float *start = nullptr, *end = nullptr;
    LuaReadArgs(L, "vv", &start, &end);
    V3D point;
    // The hit record supplies all three results; the separate point is filled because the test
    // asks for it, but is not returned.
    sPhysicsLineHit hit{};
    if (!WorldLine3DPhysicsTest(Vec(start), Vec(end), &point, &hit, false, 6))
        return 0;
    const Out4 p(hit.point), n(V3D(hit.plane.x, hit.plane.y, hit.plane.z));
    return LuaPushResults(L, "ivv", hit.material, p.v, n.v);
}

// The particle editor's calls work on the system built last, borrowed for
// the length of one call.
int PS_PoolInfo(lua_State* L) {
    // The engine function called below has the same name as this wrapper, which hides it inside
    // the namespace; the leading :: reaches the global one.
    LuaReadArgs(L, "");
    ::PS_PoolInfo();
    return 0;
}

int PS_Edit_GetInfo(lua_State* L) {
    LuaReadArgs(L, "");
    // With no system to borrow the list is empty.
    IParticleSystem system;
    // An empty table and not nil, so a script can loop over the answer without testing it first.
    if (!system.AttachCurrent()) {
        lua_newtable(L);
        return 1;
    }
    // The function returns one result without pushing it here, so it relies on this call leaving
    // its value on top of the stack.
    system.FindObjectByPath(L, nullptr, nullptr, nullptr);
    return 1;
}

// Reads or writes one value, depending on the third argument. Left out, value stays null, and the
// current value is returned as text; given, it is written and nothing is returned. Without a
// system to borrow, both forms return nothing.
int PS_Edit_ValueChange(lua_State* L) {
    const char *path = "", *name = "", *value = nullptr;
    LuaReadArgs(L, "ss|s", &path, &name, &value);
    IParticleSystem system;
    if (!system.AttachCurrent())
        return 0;
    std::string answer;
    system.EditValue(path, name, value ? nullptr : &answer, value);
    if (value)
        return 0;
    return LuaPushResults(L, "s", answer.c_str());
}

int PS_Edit_SaveToXML(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    IParticleSystem system;
    if (system.AttachCurrent())
        system.SaveToXML(name);
    return 0;
}

int CheckSphereVisibility(lua_State* L) {
    float* centre = nullptr;
    float radius = 0;
    // The letter has to match the variable's type: "f" fills a float. A visible sphere answers
    // with its radius, the last argument, and even a radius of 0 counts as true in Lua.
    LuaReadArgs(L, "vf", &centre, &radius);
    return ::CheckSphereVisibility(Vec(centre), radius) ? LastArgument(L) : 0;
}

int CheckLineVisibility(lua_State* L) {
    float *a = nullptr, *b = nullptr;
    LuaReadArgs(L, "vv", &a, &b);
    return ::CheckLineVisibility(Vec(a), Vec(b)) ? LastArgument(L) : 0;
}

// Script names on the left, functions on the right; a function missing here cannot be reached from
// scripts. The null pair ends the list and must stay last.
const luaL_Reg kFXFunctions[] = {
    {"InitEffect", InitEffect}, {"CleanUpEffect", CleanUpEffect}, {"BeginEffect", BeginEffect},
    {"SetEffect", SetEffect},   {"GetEffect", GetEffect},         {"EndEffect", EndEffect},
    {"IsEffect", IsEffect},     {"IsEffectID", IsEffectID},       {"PoolEffect", PoolEffect},
    {"GetEffectTime", GetEffectTime},
    {"GetNodeMatrix", GetNodeMatrix}, {"GetNodeLastMatrix", GetNodeMatrix}, {"GetNodePreTransform", GetNodeMatrix},
    {"GetNodePosition", GetNodePosition}, {"GetNodeEuler", GetNodeEuler},
    {"GetNodePositionDirection", GetNodePositionDirection}, {"ToNodeCoords", ToNodeCoords},
    {"GetLastWeapInfo", GetLastWeapInfo}, {"GetMaterial", GetMaterial},
    {"PS_PoolInfo", PS_PoolInfo}, {"PS_Edit_GetInfo", PS_Edit_GetInfo}, {"PS_Edit_ValueChange", PS_Edit_ValueChange},
    {"PS_Edit_SaveToXML", PS_Edit_SaveToXML}, {"CheckSphereVisibility", CheckSphereVisibility},
    {"CheckLineVisibility", CheckLineVisibility}, {nullptr, nullptr},
};

// This list needs no end mark, because the opener walks it with a range loop that knows its size.
const struct {
    const char* name;
    int value;
} kModelEffectNumbers[] = {
    {"MODELEFFECT_PHANTOM", 1}, {"MODELEFFECT_DISOLVE", 2},   {"MODELEFFECT_DISOLVEANDBURN", 3},
    {"MODELEFFECT_BURN", 4},    {"MODELEFFECT_GLOW_A", 5},    {"MODELEFFECT_GLOW_B", 6},
    {"MODELEFFECT_DUALMAP", 7}, {"MODELEFFECT_ANIMMAT", 8},   {"MODELEFFECT_SILHOUETTE", 9},
    {"MODELEFFECT_BLEND", 10},  {"MODELEFFECT_FOCUS", 11},    {"MODELEFFECT_SELECTED", 12},
};

} // namespace

// The functions go in first, because that step creates the global table that the numbers are then
// added to. The table is fetched back by name and filled only if it really is one.
void LuaOpenFXLib(lua_State* state) {
    LuaOpenFiniteLibrary(state, "FX", kFXFunctions);
    lua_getglobal(state, "FX");
    if (lua_istable(state, -1)) {
        for (const auto& number : kModelEffectNumbers) {
            lua_pushinteger(state, number.value);
            // The number was just pushed, so the table is at -2. Setting the field removes the
            // number and leaves the table on top for the next round.
            lua_setfield(state, -2, number.name);
        }
    }
    // Removes what lua_getglobal pushed, table or not, so the stack leaves at the height it had on
    // entry.
    lua_pop(state, 1);
}

void LuaInstallFXLibrary() {
    LuaSetLibraryOpener(LUA_LIB_FX, LuaOpenFXLib);
}
