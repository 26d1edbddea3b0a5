// vector3d userdata: metamethods, methods and the global constructors.
//
// All arithmetic is single precision and every result is a new userdata,
// except set, which writes into its own vector. Every metamethod checks that
// the operand it relies on really is a vector3d before touching its bytes.
#include "LuaInterface/LuaVector.h"

#include "LuaInterface/LuaArgs.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Scripts give and receive rotation angles in degrees, while the C math functions work in radians;
// these factors convert between the two.
const float kDegToRad = 0.017453292f;
const float kRadToDeg = 57.295776f;
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;

// Methods live in a table kept as the upvalue of __index.
float* Self(lua_State* L) {
    return LuaCheckVector(L, 1);
}

// All four components count, so a vector with a nonzero w is longer than its x, y, z part alone.
float Length4(const float* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
}

// Divides by the four-component length: (3, 0, 4, 0) has length 5 and becomes (0.6, 0, 0.8, 0). A
// length under 1e-6 has no usable direction, so the result is then the unit y axis, which avoids
// dividing by zero.
void Normalise(const float* v, float* out) {
    const float len = Length4(v);
    if (std::fabs(len) < 1e-6f) {
        out[0] = 0.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
        out[3] = 0.0f;
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = v[i] / len;
}

// A number stands for four equal components; anything else counts as 0.
void Operand(lua_State* L, int index, float* out) {
    // LuaToVector returns null instead of raising, which lets a plain number fall through to the
    // next step.
    if (const float* v = LuaToVector(L, index)) {
        std::memcpy(out, v, sizeof(float) * 4);
        return;
    }
    // The type test comes first because lua_tonumber would also convert numeric strings; here the
    // string "2" counts as 0.
    const float n = lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : 0.0f;
    out[0] = out[1] = out[2] = out[3] = n;
}

int VecAdd(lua_State* L) {
    const float* a = LuaCheckVector(L, 1);
    const float* b = LuaCheckVector(L, 2);
    LuaPushVector(L, a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]);
    return 1;
}

int VecSub(lua_State* L) {
    const float* a = LuaCheckVector(L, 1);
    const float* b = LuaCheckVector(L, 2);
    LuaPushVector(L, a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]);
    return 1;
}

// Multiplies component by component; the dot product is a separate method. Lua calls this when
// either side is a vector, so both v * 2 and 2 * v arrive here and both sides go through Operand.
// V3D(1, 2, 3) * 2 gives (2, 4, 6, 0).
int VecMul(lua_State* L) {
    float a[4], b[4];
    Operand(L, 1, a);
    Operand(L, 2, b);
    LuaPushVector(L, a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]);
    return 1;
}

// The left side must be a vector, so 1 / v raises a type error, while the right side may be a
// vector or a number.
int VecDiv(lua_State* L) {
    const float* a = LuaCheckVector(L, 1);
    float b[4];
    Operand(L, 2, b);
    // Vectors from V3D have w 0, so dividing one by another would put 0 / 0 into w; a zero divisor
    // there gives 0 instead. The other three follow plain float division.
    LuaPushVector(L, a[0] / b[0], a[1] / b[1], a[2] / b[2], b[3] != 0.0f ? a[3] / b[3] : 0.0f);
    return 1;
}

int VecUnm(lua_State* L) {
    const float* a = LuaCheckVector(L, 1);
    LuaPushVector(L, -a[0], -a[1], -a[2], -a[3]);
    return 1;
}

// Compares exactly, without a tolerance, and includes w: two equal positions with different w are
// unequal.
int VecEq(lua_State* L) {
    const float* a = LuaToVector(L, 1);
    const float* b = LuaToVector(L, 2);
    lua_pushboolean(L, a && b && a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]);
    return 1;
}

int VecToString(lua_State* L) {
    const float* a = LuaCheckVector(L, 1);
    char text[256];
    std::snprintf(text, sizeof(text), "%f, %f, %f, %f", a[0], a[1], a[2], a[3]);
    lua_pushstring(L, text);
    return 1;
}

// Position and colour letters share slots, so v.g and v.y are the same float.
int LetterSlot(char c) {
    switch (c) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

// Component slot named by the key at index 2, -1 for anything else.
int KeySlot(lua_State* L) {
    // Number keys count from 0, unlike Lua arrays, and must match exactly: 1.5 or 4 gives -1.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const lua_Number n = lua_tonumber(L, 2);
        for (int i = 0; i < 4; ++i)
            if (n == lua_Number(i))
                return i;
        return -1;
    }
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* key = lua_tolstring(L, 2, &length);
        if (length == 1)
            return LetterSlot(key[0]);
    }
    return -1;
}

// A component key yields its number, and a longer string is looked up among the methods. Any other
// key, such as "q", returns no value, which the script sees as nil.
int VecIndex(lua_State* L) {
    const float* v = LuaCheckVector(L, 1);
    const int slot = KeySlot(L);
    if (slot >= 0) {
        lua_pushnumber(L, v[slot]);
        return 1;
    }
    size_t length = 0;
    if (lua_type(L, 2) == LUA_TSTRING && (lua_tolstring(L, 2, &length), length > 1)) {
        // lua_rawget replaces the copied key with the method, or with nil when no method has that
        // name.
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(1));
        return 1;
    }
    return 0;
}

// The value is checked before the key, so a non-number raises whatever the key is. A number
// assigned to an unknown key is dropped silently.
int VecNewIndex(lua_State* L) {
    float* v = LuaCheckVector(L, 1);
    const float value = float(luaL_checknumber(L, 3));
    const int slot = KeySlot(L);
    if (slot >= 0)
        v[slot] = value;
    return 0;
}

// The floats lie inside the userdata block, which Lua frees itself, so nothing is left to release.
int VecGc(lua_State*) {
    return 0;
}

// Leaves w out, unlike mod_sqr, so v:dot(v) and v:mod_sqr() agree only while w adds nothing.
int MDot(lua_State* L) {
    const float* a = Self(L);
    const float* b = LuaCheckVector(L, 2);
    lua_pushnumber(L, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    return 1;
}

// The operand order sets the sign: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1), and swapping them
// negates it.
int MCross(lua_State* L) {
    const float* a = Self(L);
    const float* b = LuaCheckVector(L, 2);
    LuaPushVector(L, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f);
    return 1;
}

// Finds the angles that make rot turn the +z axis onto this direction: x from the height against
// the horizontal length, y from the x and z parts. (1, 0, 0) gives 90 degrees about y, and (0, 1,
// 0) gives -90 about x.
int MGetRot(lua_State* L) {
    const float* a = Self(L);
    const float x = std::atan2(-a[1], std::sqrt(a[0] * a[0] + a[2] * a[2]));
    const float y = std::atan2(a[0], a[2]);
    LuaPushVector(L, x * kRadToDeg, y * kRadToDeg, 0.0f, 0.0f);
    return 1;
}

// Turns about z, then x, then y, with the angles in degrees; another order would give another
// result and break the match with getrot. (0, 0, 1) turned by (0, 90, 0) becomes (1, 0, 0).
int MRot(lua_State* L) {
    const float* v = Self(L);
    const float* ang = LuaCheckVector(L, 2);
    const float ax = ang[0] * kDegToRad, ay = ang[1] * kDegToRad, az = ang[2] * kDegToRad;
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    // The z turn leaves the z component alone, so the x turn below can still read v[2] directly.
    const float x1 = cz * v[0] - sz * v[1];
    const float y1 = sz * v[0] + cz * v[1];
    const float y2 = cx * y1 - sx * v[2];
    const float z2 = sx * y1 + cx * v[2];
    LuaPushVector(L, cy * x1 + sy * z2, y2, cy * z2 - sy * x1, 0.0f);
    return 1;
}

// Returns the same userdata, so calls can be chained and every script variable holding this vector
// sees the change. An omitted w becomes 0 and does not keep its old value.
int MSet(lua_State* L) {
    float* v = Self(L);
    v[0] = float(luaL_checknumber(L, 2));
    v[1] = float(luaL_checknumber(L, 3));
    v[2] = float(luaL_checknumber(L, 4));
    v[3] = float(luaL_optnumber(L, 5, 0.0));
    lua_pushvalue(L, 1);
    return 1;
}

int MMod(lua_State* L) {
    lua_pushnumber(L, Length4(Self(L)));
    return 1;
}

int MModSqr(lua_State* L) {
    const float* a = Self(L);
    lua_pushnumber(L, a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
    return 1;
}

// Measures in the x-z plane, ignoring y and w: (3, 9, 4) gives 5.
int MMod2D(lua_State* L) {
    const float* a = Self(L);
    lua_pushnumber(L, std::sqrt(a[0] * a[0] + a[2] * a[2]));
    return 1;
}

int MModSqr2D(lua_State* L) {
    const float* a = Self(L);
    lua_pushnumber(L, a[0] * a[0] + a[2] * a[2]);
    return 1;
}

int MNorm(lua_State* L) {
    float n[4];
    Normalise(Self(L), n);
    LuaPushVector(L, n[0], n[1], n[2], n[3]);
    return 1;
}

int MStr3(lua_State* L) {
    const float* a = Self(L);
    char text[256];
    std::snprintf(text, sizeof(text), "(%.04f,%.04f,%.04f)", a[0], a[1], a[2]);
    lua_pushstring(L, text);
    return 1;
}

// Converts x, y and z only; w comes back as 0 whatever it held.
int MToRad(lua_State* L) {
    const float* a = Self(L);
    LuaPushVector(L, a[0] * kDegToRad, a[1] * kDegToRad, a[2] * kDegToRad, 0.0f);
    return 1;
}

int MToDeg(lua_State* L) {
    const float* a = Self(L);
    LuaPushVector(L, a[0] * kRadToDeg, a[1] * kRadToDeg, a[2] * kRadToDeg, 0.0f);
    return 1;
}

// Gives degrees from 0 to 180. A near-zero operand is treated as the y axis, because Normalise
// substitutes it.
int MAngle(lua_State* L) {
    float a[4], b[4];
    Normalise(Self(L), a);
    Normalise(LuaCheckVector(L, 2), b);
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    lua_pushnumber(L, std::acos(d) * (180.0f / kPi));
    return 1;
}

int MManhattan(lua_State* L) {
    const float* a = Self(L);
    const float* b = LuaCheckVector(L, 2);
    lua_pushnumber(L, std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]));
    return 1;
}

// The floor step brings the angle into 0 up to period, for negative input too, and the upper half
// then moves down by one period. In degrees, 270 becomes -90, -190 becomes 170, and -180 becomes
// 180.
float Wrap(float a, float period, float half) {
    a = a - std::floor(a / period) * period;
    return a > half ? a - period : a;
}

int MNormAngRad(lua_State* L) {
    const float* a = Self(L);
    LuaPushVector(L, Wrap(a[0], kTwoPi, kPi), Wrap(a[1], kTwoPi, kPi), Wrap(a[2], kTwoPi, kPi),
                  Wrap(a[3], kTwoPi, kPi));
    return 1;
}

int MNormAngDeg(lua_State* L) {
    const float* a = Self(L);
    LuaPushVector(L, Wrap(a[0], 360.0f, 180.0f), Wrap(a[1], 360.0f, 180.0f), Wrap(a[2], 360.0f, 180.0f),
                  Wrap(a[3], 360.0f, 180.0f));
    return 1;
}

// Optional number at index, else the fallback.
float Opt(lua_State* L, int index, float fallback) {
    // An explicit nil counts as omitted, while a value that is not a number raises an error.
    return lua_isnoneornil(L, index) ? fallback : float(luaL_checknumber(L, index));
}

// A missing component repeats the one before it: V3D(5) gives (5, 5, 5, 0) and V3D(1, 2) gives (1,
// 2, 2, 0).
int NewV3D(lua_State* L) {
    const float x = Opt(L, 1, 0.0f);
    const float y = Opt(L, 2, x);
    const float z = Opt(L, 3, y);
    LuaPushVector(L, x, y, z, 0.0f);
    return 1;
}

int NewV2D(lua_State* L) {
    const float x = Opt(L, 1, 0.0f);
    const float y = Opt(L, 2, x);
    LuaPushVector(L, x, y, 0.0f, 0.0f);
    return 1;
}

// Serves both Color and V4D, so V4D(1, 2, 3) also gets 255 as its fourth component.
int NewColor(lua_State* L) {
    const float r = Opt(L, 1, 0.0f);
    const float g = Opt(L, 2, r);
    const float b = Opt(L, 3, g);
    const float a = Opt(L, 4, 255.0f);
    LuaPushVector(L, r, g, b, a);
    return 1;
}

const luaL_Reg kMethods[] = {
    {"dot", MDot},
    {"cross", MCross},
    {"getrot", MGetRot},
    {"rot", MRot},
    {"set", MSet},
    {"mod", MMod},
    {"mod_sqr", MModSqr},
    {"mod2D", MMod2D},
    {"mod_sqr2D", MModSqr2D},
    {"norm", MNorm},
    {"str3", MStr3},
    {"torad", MToRad},
    {"todeg", MToDeg},
    {"angle", MAngle},
    {"manhattan_distance", MManhattan},
    {"normAngRad", MNormAngRad},
    {"normAngDeg", MNormAngDeg},
    {nullptr, nullptr},
};

// __index is absent because it needs the method table as an upvalue; LuaOpenVector adds it
// separately.
const luaL_Reg kMeta[] = {
    {"__add", VecAdd}, {"__sub", VecSub},           {"__mul", VecMul},           {"__div", VecDiv}, {"__unm", VecUnm},
    {"__eq", VecEq},   {"__tostring", VecToString}, {"__newindex", VecNewIndex}, {"__gc", VecGc},   {nullptr, nullptr},
};

} // namespace

// Leaves the new userdata on top of the stack. The returned pointer stays valid only while Lua can
// still reach that userdata. LuaOpenVector must have run on this state first, or there is no
// metatable to attach.
float* LuaPushVector(lua_State* state, float x, float y, float z, float w) {
    float* v = static_cast<float*>(lua_newuserdata(state, sizeof(float) * 4));
    luaL_getmetatable(state, LUA_VECTOR3D);
    lua_setmetatable(state, -2);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    return v;
}

float* LuaCheckVector(lua_State* state, int index) {
    return static_cast<float*>(luaL_checkudata(state, index, LUA_VECTOR3D));
}

float* LuaToVector(lua_State* state, int index) {
    return static_cast<float*>(LuaTestUserdata(state, index, LUA_VECTOR3D));
}

int LuaOpenVector(lua_State* state) {
    luaL_newmetatable(state, LUA_VECTOR3D);
    luaL_register(state, nullptr, kMeta);
    lua_newtable(state);
    luaL_register(state, nullptr, kMethods);
    // The closure takes the method table off the stack, which leaves the metatable just below it
    // for lua_setfield.
    lua_pushcclosure(state, VecIndex, 1);
    lua_setfield(state, -2, "__index");
    // The registry keeps the metatable, so the stack copy can go.
    lua_pop(state, 1);
    lua_register(state, "V3D", NewV3D);
    lua_register(state, "V2D", NewV2D);
    lua_register(state, "Color", NewColor);
    lua_register(state, "V4D", NewColor);
    return 0;
}
