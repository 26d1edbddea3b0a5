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
