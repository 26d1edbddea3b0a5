// Configuration values of the debug output area; the registry, which this
// area cannot see, declares them as variables over these accessors.
//
// clang-format off
// Configuration variables (declared over the accessors in Global/Gvar/EngineSettings.cpp):
// | name            | type  | default | flags      | description |
// | debug           | int   | 0       | GV_COMMAND | "0 = Nothing, 1 = Something, 2 = Everything, 3 = Everything and much more" |
// | DebugLineArrowL | float | 5       | 0          | "Size of the debug line arrow" |
// | DebugLineArrowH | float | 30      | 0          | "Size of the debug line arrow" |
// clang-format on
#include "Main/Debug/DebugVars.h"

#include <atomic>

namespace {

// Atomic: allocation failures on worker threads raise it.
std::atomic<int> g_debug{0};
float g_debugLineArrowL = 5.0f;
float g_debugLineArrowH = 30.0f;

} // namespace

int GetDebugLevel() {
    return g_debug.load(std::memory_order_relaxed);
}

void SetDebugLevel(int level) {
    g_debug.store(level, std::memory_order_relaxed);
}

void RaiseDebugLevel(int atLeast) {
    int cur = g_debug.load(std::memory_order_relaxed);
    while (cur < atLeast && !g_debug.compare_exchange_weak(cur, atLeast, std::memory_order_relaxed)) {
    }
}

float GetDebugLineArrowL() {
    return g_debugLineArrowL;
}
void SetDebugLineArrowL(float value) {
    g_debugLineArrowL = value;
}
float GetDebugLineArrowH() {
    return g_debugLineArrowH;
}
void SetDebugLineArrowH(float value) {
    g_debugLineArrowH = value;
}
