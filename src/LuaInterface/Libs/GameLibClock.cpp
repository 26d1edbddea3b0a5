// Game library: clocks, scheduled calls and small numeric services.
//
// "Time" for scripts is the world timer's scaled game time; the application
// clock and the real (unscaled) time are there for effects that must not
// slow down with the game. Scheduled calls go on the world's stack with their
// arguments packed at once, so a number arrives as a float and an object as
// an id that reads as nil if the object died in the meantime.
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Math/Vector.h"
#include "Global/SaveVars/SaveVars.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "World/WorldClock.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Kept in double so that the trigonometry in ParabIniVel and ParabAngles runs in double and
// narrows only where a V3D is built.
const double kPi = 3.14159265358979323846;
// Multiplying turns degrees into radians; ParabAngles divides by the same constant to hand its
// results back in degrees.
const double kDegToRad = kPi / 180.0;

// Seconds since the first call, not since program start: the static start point is set the first
// time through, so that call returns nearly zero. The steady clock keeps the value from jumping
// when the system date is changed.
double MonotonicSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Source of GetSysTime, called there without a null check. That holds because the pointer starts
// at MonotonicSeconds and GameLibSetAppClock replaces a null with it.
double (*g_appClock)() = MonotonicSeconds;

int GetSysTime(lua_State* L) {
    return LuaPushResults(L, "d", g_appClock());
}
int GetTime(lua_State* L) {
    return LuaPushResults(L, "d", double(GetWorldTimer()->GetTime()));
}
int GetTimeDiff(lua_State* L) {
    return LuaPushResults(L, "d", double(GetWorldTimer()->GetDelta()));
}
int GetAbsoluteTime(lua_State* L) {
    return LuaPushResults(L, "d", double(GetWorldTimer()->GetRealTime()));
}

// The unscaled counterpart of GetTimeDiff. The difference is formed here from two real-time stamps
// of the timer, so changing the game speed does not stretch or shrink it.
int GGetAbsoluteTimeDiff(lua_State* L) {
    const cTimer* timer = GetWorldTimer();
    return LuaPushResults(L, "d", double(timer->GetRealTime() - timer->GetPreviousRealTime()));
}

int GetTimeSpeed(lua_State* L) {
    return LuaPushResults(L, "d", double(GetWorldTimer()->GetSpeed()));
}

int SetTime(lua_State* L) {
    double time = 0.0;
    LuaReadArgs(L, "d", &time);
    GetWorldTimer()->SetTime(float(time));
    return 0;
}

int SetTimeSpeed(lua_State* L) {
    double speed = 1.0;
    LuaReadArgs(L, "d", &speed);
    GetWorldTimer()->SetSpeed(float(speed));
    return 0;
}

// Unlike SetTimeSpeed, this does not set the speed itself. It hands the timer a target speed and a
// blend duration and leaves the change to the timer.
int SetTimeFade(lua_State* L) {
    double target = 1.0, duration = 0.0;
    LuaReadArgs(L, "dd", &target, &duration);
    cTimer* timer = GetWorldTimer();
    timer->SetTargetSpeed(float(target));
    timer->StartSpeedBlend(float(duration));
    return 0;
}

int GetWorldTimerLua(lua_State* L) {
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(GetWorldTimer()));
}

// Adds the running world time to the saved TimePlaying value, so the result moves with the scaled
// game clock and is affected by SetTime.
int GetTimePlaying(lua_State* L) {
    return LuaPushResults(L, "d", double(GetWorldTimer()->GetTime()) + double(TimePlaying.GetValue()));
}

// Sums two saved variables and leaves the running world time out, so unlike GetTimePlaying it
// changes only when one of those variables does.
int GetTotalTimePlaying(lua_State* L) {
    return LuaPushResults(L, "d", double(FullTimePlaying.GetValue()) + double(TimePlaying.GetValue()));
}

// Script order is time, tag, function, then any number of values for the call. The open-ended tail
// is why the first three are read one by one with the Lua checkers while the rest, from index 4,
// goes to ReadArgCollection.
int AddScheduledFunc(lua_State* L) {
    const float time = float(luaL_checknumber(L, 1));
    const char* tag = luaL_checkstring(L, 2);
    const char* function = luaL_checkstring(L, 3);
    bool hasObject = false;
    const sArgCollection* args = ReadArgCollection(L, 4, &hasObject);
    if (!args)
        return 0; // too many values, already logged
    // An object argument only earns a warning; the call is still scheduled below.
    if (hasObject) {
        DebugPrintf("WARNING : Scheduled functions using object parameters must be avoided.\n");
        DebugPrintf("Game.AddScheduledFunc( %2.2f, '%s', '%s', ...)\n", double(time), tag, function);
    }
    // The function name comes before the tag here, the reverse of the script's order. Both are
    // plain strings, so swapping them would compile and then file the call under the wrong name.
    GetWorldScheduledFuncs().Add(time, function, args, tag, GetWorldTime());
    return 0;
}

// Works on the tag given as the second argument of AddScheduledFunc, not on the name of the
// function to be called; ExistsScheduledFunc uses the same key.
int DeleteScheduledFuncs(lua_State* L) {
    const char* tag = "";
    LuaReadArgs(L, "s", &tag);
    GetWorldScheduledFuncs().RemoveByName(tag);
    return 0;
}

int ExistsScheduledFunc(lua_State* L) {
    const char* tag = "";
    LuaReadArgs(L, "s", &tag);
    return LuaPushResults(L, "b", int(GetWorldScheduledFuncs().Exists(tag)));
}

int RandLua(lua_State* L) {
    double lowArg = 0.0, highArg = 1.0;
    LuaReadArgs(L, "dd", &lowArg, &highArg);
    const float low = float(lowArg), high = float(highArg);
    // The sum is done in float, like the bounds, so the comparison with the ends below is exact.
    // With bounds 2 and 6, a Rand() of 0 gives r = 2, which is replaced by the midpoint 4. Equal
    // bounds simply give that value back.
    float r = low + float(Rand()) / 32767.0f * (high - low);
    // Scripts rely on never meeting either end exactly.
    if (r == low || r == high)
        r = (low + high) * 0.5f;
    return LuaPushResults(L, "d", double(r));
}

int SRandLua(lua_State* L) {
    int seed = 0;
    LuaReadArgs(L, "i", &seed);
    SRand(uint32_t(seed));
    return 0;
}

// Takes the larger of two conversions, one of x and one of x + 0.5. The result for negative input
// therefore depends on how LuaNumberToInt treats a fraction.
int Round(lua_State* L) {
    double x = 0.0;
    LuaReadArgs(L, "d", &x);
    const int a = LuaNumberToInt(x), b = LuaNumberToInt(x + 0.5);
    return LuaPushResults(L, "i", a > b ? a : b);
}

int NormAng(lua_State* L) {
    double x = 0.0;
    LuaReadArgs(L, "d", &x);
    // Floor, unlike a plain remainder, brings negative angles into 0 to 360 as well, and the step
    // below moves the upper half down. The result lies above -180 and up to 180: 270 becomes -90,
    // -190 becomes 170, and both 180 and -180 become 180.
    double a = x - std::floor(x / 360.0) * 360.0;
    if (a > 180.0)
        a -= 360.0;
    return LuaPushResults(L, "d", a);
}

// The type of the first argument picks the form: a number gives a number, anything else is read as
// a vector pair with a step.
int EqInterp(lua_State* L) {
    if (lua_type(L, 1) == LUA_TNUMBER) {
        float value = 0.0f, target = 0.0f, step = 0.0f;
        LuaReadArgs(L, "fff", &value, &target, &step);
        ApproachValue(&value, target, step);
        return LuaPushResults(L, "d", double(value));
    }
    float* value = nullptr;
    float* target = nullptr;
    float step = 0.0f;
    LuaReadArgs(L, "vvf", &value, &target, &step);
    // The step works on a copy of the first three components; the fourth is passed through from
    // the input value unchanged.
    V3D v(value[0], value[1], value[2]);
    V3DApproach(&v, V3D(target[0], target[1], target[2]), step);
    const float out[4] = {v.x, v.y, v.z, value[3]};
    return LuaPushResults(L, "v", out);
}

// Launch speed needed to hit a point at distance d and height h with a shot at the given angle in
// degrees. g is optional.
int ParabIniVel(lua_State* L) {
    double angle = 0.0, d = 0.0, h = 0.0, g = 9.8;
    LuaReadArgs(L, "ddd|d", &angle, &d, &h, &g);
    const double a = angle * kDegToRad;
    // How far the straight line of the shot passes above the target at distance d. Gravity has to
    // eat up exactly this height, so a value near zero or below has no solution.
    const double b = std::tan(a) * d - h;
    const double c = std::cos(a);
    // No reachable solution (or a vertical shot, or no gravity): -1.
    if (!(b > 0.01) || c == 0.0 || !(g >= 0.0))
        return LuaPushResults(L, "d", -1.0);
    // The factor 10 outside the root acts like 100 on g, so the default 9.8 counts as 980. For 45
    // degrees, d = 100 and h = 0, b is 100 and the speed is about 313.
    return LuaPushResults(L, "d", 10.0 * d * std::sqrt(g / 2.0) / (c * std::sqrt(b)));
}

int ParabAngles(lua_State* L) {
    double v = 0.0, x = 0.0, y = 0.0, g = -980.0;
    LuaReadArgs(L, "ddd|d", &v, &x, &y, &g);
    // t^2 + p t + q = 0 with t the tangent of the launch angle.
    if (g == 0.0 || x == 0.0)
        return LuaPushResults(L, "ddi", 0.0, 0.0, 0);
    // p and q come from y = x t - g x^2 (1 + t^2) / (2 v^2), solved for t. With v = 10, x = 5, y =
    // 0 and g = 10, p is -4 and q is 1, which gives angles of 75 and 15 degrees.
    const double p = -(2.0 * v * v) / (g * x);
    const double q = 1.0 + 2.0 * v * v * y / (g * x * x);
    const double disc = p * p - 4.0 * q;
    // A negative discriminant means the speed cannot reach the point. Writing the test negated
    // also catches NaN. The third result tells scripts whether the two angles count.
    if (!(disc >= 0.0))
        return LuaPushResults(L, "ddi", 0.0, 0.0, 0);
    const double root = std::sqrt(disc);
    // t1 takes the positive root, so the first angle returned is never smaller than the second.
    const double t1 = (-p + root) / 2.0, t2 = (-p - root) / 2.0;
    return LuaPushResults(L, "ddi", std::atan(t1) / kDegToRad, std::atan(t2) / kDegToRad, 1);
}

int ObtainDirFromAng(lua_State* L) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    LuaReadArgs(L, "fff", &x, &y, &z);
    const V3D angles(float(x * kDegToRad), float(y * kDegToRad), float(z * kDegToRad));
    V3D d;
    // Zero angles give the direction (0, 0, -1); the input is in degrees and turned into radians
    // above.
    V3DRotateEuler(&d, V3D(0.0f, 0.0f, -1.0f), angles);
    d = d.Normalized();
    const float out[4] = {d.x, d.y, d.z, 0.0f};
    return LuaPushResults(L, "v", out);
}

int Factorize(lua_State* L) {
    const char* curve = "";
    double x = 0.0;
    LuaReadArgs(L, "sd", &curve, &x);
    return LuaPushResults(L, "d", double(EvalModifierCurve(float(x), curve)));
}

int ValueModifier(lua_State* L) {
    // Only a running level has value modifiers.
    cWorld* world = GetWorld();
    return world ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(&world->GetValueModifiers())) : 0;
}

// Returns an array table starting at 1. "a,b,,c" split at "," gives "a", "b", "" and "c":
// neighbouring separators and one at the end leave empty strings, and an empty text gives one
// empty entry.
int Split(lua_State* L) {
    const char* text = "";
    const char* separator = "";
    LuaReadArgs(L, "ss", &text, &separator);
    const size_t separatorLength = std::strlen(separator);
    if (separatorLength == 0) {
        // Searching for an empty separator would never move on.
        DebugPrintf("ERROR : Game.Split: empty separator\n");
        return 0;
    }
    lua_newtable(L);
    int n = 0;
    for (const char* start = text;;) {
        const char* found = std::strstr(start, separator);
        const size_t length = found ? size_t(found - start) : std::strlen(start);
        lua_pushlstring(L, start, length);
        lua_rawseti(L, -2, ++n);
        // The piece after the last separator has already been stored, so leaving here loses
        // nothing.
        if (!found)
            break;
        start = found + separatorLength;
    }
    return 1;
}

// RandLua, SRandLua and GetWorldTimerLua carry a suffix in C++ only: functions with the script
// names in this namespace would hide the global ones they call. The null pair ends the list for
// Lua.
const luaL_Reg kClockFunctions[] = {
    {"GetSysTime", GetSysTime},
    {"GetTime", GetTime},
    {"GetTimeDiff", GetTimeDiff},
    {"GetAbsoluteTime", GetAbsoluteTime},
    {"GGetAbsoluteTimeDiff", GGetAbsoluteTimeDiff},
    {"GetTimeSpeed", GetTimeSpeed},
    {"SetTime", SetTime},
    {"SetTimeSpeed", SetTimeSpeed},
    {"SetTimeFade", SetTimeFade},
    {"GetWorldTimer", GetWorldTimerLua},
    {"GetTimePlaying", GetTimePlaying},
    {"GetTotalTimePlaying", GetTotalTimePlaying},
    {"AddScheduledFunc", AddScheduledFunc},
    {"DeleteScheduledFuncs", DeleteScheduledFuncs},
    {"ExistsScheduledFunc", ExistsScheduledFunc},
    {"Rand", RandLua},
    {"SRand", SRandLua},
    {"Round", Round},
    {"NormAng", NormAng},
    {"EqInterp", EqInterp},
    {"ParabIniVel", ParabIniVel},
    {"ParabAngles", ParabAngles},
    {"ObtainDirFromAng", ObtainDirFromAng},
    {"Factorize", Factorize},
    {"ValueModifier", ValueModifier},
    {"Split", Split},
    {nullptr, nullptr},
};

} // namespace

// The function is kept and called on each GetSysTime, so it must stay callable until it is
// replaced. Passing null goes back to the built-in clock.
void GameLibSetAppClock(double (*now)()) {
    g_appClock = now ? now : MonotonicSeconds;
}

const luaL_Reg* GameLibClockFunctions() {
    return kClockFunctions;
}
