/*
 * Holds the function pointers and callback lists through which higher code plugs into the world
 * step and the managers' resets. Each store is a function-local static, built on first use, so a
 * registration made during another file's static initialisation already finds it constructed.
 * Callbacks run in registration order, and one added twice runs twice.
 */
#include "AI/AIWorldManagers.h"

#include <vector>

sAIStatisticsHooks& AIStatisticsHooks() {
    static sAIStatisticsHooks hooks;
    return hooks;
}

namespace {
std::vector<void (*)()>& ResetHooks(eAIStatsResetSlot slot) {
    static std::vector<void (*)()> hooks[AI_STATS_RESET_SLOTS];
    return hooks[slot];
}
} // namespace

void AddAIStatsResetHook(eAIStatsResetSlot slot, void (*hook)()) {
    if (hook && slot >= 0 && slot < AI_STATS_RESET_SLOTS)
        ResetHooks(slot).push_back(hook);
}

void RunAIStatsResetHooks(eAIStatsResetSlot slot) {
    if (slot < 0 || slot >= AI_STATS_RESET_SLOTS)
        return;
    for (void (*hook)() : ResetHooks(slot))
        hook();
}

sAITeamManagerWorldHooks& AITeamManagerWorldHooks() {
    static sAITeamManagerWorldHooks hooks;
    return hooks;
}

namespace {
std::vector<void (*)()>& CreateHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}
} // namespace

void AddAITeamManagerCreateHook(void (*hook)()) {
    if (hook)
        CreateHooks().push_back(hook);
}

void RunAITeamManagerCreateHooks() {
    for (void (*hook)() : CreateHooks())
        hook();
}
