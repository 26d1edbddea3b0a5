// Native calls through the argument-letter frame beside a raw lua_CFunction,
// and engine-to-script calls through cPy_Function beside a raw lua_pcall.
// Each pair runs in one program; the ratios are printed at the end.
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaMachine.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Compares two ways of crossing between C++ and Lua, in both directions. Two natives with the same
// formula are called from Lua loops, and one Lua function is called from C++ by hand and through a
// function object. All the benchmarks share one Lua state, set up on first use and closed only
// after the ratios are printed.
int FramedNative(lua_State* L) {
    float a = 0, b = 0;
    const char* s = nullptr;
    LuaReadArgs(L, "ffs", &a, &b, &s);
    // With the arguments 3, 2 and 'a' the result is 3 * 2 + 97 = 103; RawNative must keep the same
    // formula for a fair ratio.
    return LuaPushResults(L, "f", double(a * b + float(s[0])));
}

int RawNative(lua_State* L) {
    const float a = float(luaL_checknumber(L, 1));
    const float b = float(luaL_checknumber(L, 2));
    const char* s = luaL_checkstring(L, 3);
    // The checks above accept extra arguments, so the count is tested apart; a call with four
    // raises an error, and luaL_error does not return.
    if (lua_gettop(L) != 3)
        return luaL_error(L, "%d parameters need, %d parameters found", 3, lua_gettop(L));
    lua_pushnumber(L, double(a * b + float(s[0])));
    return 1;
}

// A thousand native calls in each timed iteration make the single entry into Lua a small part of
// the time.
const int kLoop = 1000;

lua_State* Machine() {
    // The state itself serves as the flag for set-up done. Callers come here before their timed
    // loop, so registering and compiling are not measured.
    if (!GetLuaState()) {
        LuaStart();
        lua_State* L = GetLuaState();
        lua_register(L, "Framed", FramedNative);
        lua_register(L, "Raw", RawNative);
        luaL_dostring(L,
                      "function LoopFramed(n) local t = 0 for i = 1, n do t = t + Framed(i, 2, 'a') end return t end\n"
                      "function LoopRaw(n) local t = 0 for i = 1, n do t = t + Raw(i, 2, 'a') end return t end\n"
                      "Bench = {} function Bench.Fn(a, b, c) return a + b end\n");
    }
    return GetLuaState();
}

void RunLoop(benchmark::State& state, const char* fn) {
    lua_State* L = Machine();
    for (auto _ : state) {
        lua_getglobal(L, fn);
        lua_pushnumber(L, kLoop);
        // The call is unprotected, so fn must name a global function that raises no error. One
        // result comes back and is popped, which keeps the stack level over the iterations.
        lua_call(L, 1, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * kLoop);
}

void BM_NativeRaw(benchmark::State& state) {
    RunLoop(state, "LoopRaw");
}
void BM_NativeFramed(benchmark::State& state) {
    RunLoop(state, "LoopFramed");
}

void BM_CallRawPcall(benchmark::State& state) {
    lua_State* L = Machine();
    for (auto _ : state) {
        lua_getglobal(L, "Bench");
        lua_getfield(L, -1, "Fn");
        // Takes the table out from under the function, so that the stack holds just the function
        // and its three arguments when lua_pcall runs.
        lua_remove(L, -2);
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2.5f);
        lua_pushstring(L, "abc");
        lua_pcall(L, 3, 1, 0);
        benchmark::DoNotOptimize(int(lua_tonumber(L, -1)));
        // One pop fits both outcomes, since a failed lua_pcall leaves one error value where the
        // result of 3.5 would be.
        lua_pop(L, 1);
    }
}

void BM_CallPyFunction(benchmark::State& state) {
    // Called for its effect alone: the state and the Bench table must exist before the function is
    // called by name.
    Machine();
    cPy_Function f;
    f.SetFunc("Bench.Fn");
    for (auto _ : state) {
        // The pushes follow the parameter order and repeat the values of the raw call, so both
        // sides pass the same arguments.
        f.PushInt(1);
        f.PushFloat(2.5f);
        f.PushString("abc");
        benchmark::DoNotOptimize(f.Call(false));
    }
}

BENCHMARK(BM_NativeRaw);
BENCHMARK(BM_NativeFramed);
BENCHMARK(BM_CallRawPcall);
BENCHMARK(BM_CallPyFunction);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        const double x = reporter.Fastest(a), y = reporter.Fastest(b);
        // A reference without a positive time gives 0, printed as 0.00x, instead of a division by
        // zero.
        return y > 0 ? x / y : 0.0;
    };
    std::printf("native frame / raw lua_CFunction: %.2fx (target <= 1.5x)\n", ratio("BM_NativeFramed", "BM_NativeRaw"));
    std::printf("cPy_Function::Call / raw lua_pcall: %.2fx (target <= 1.5x)\n",
                ratio("BM_CallPyFunction", "BM_CallRawPcall"));
    LuaClose();
    return 0;
}
