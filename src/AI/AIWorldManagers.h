// The enemy-side managers that the world steps: the team manager and the AI
// statistics manager.
//
// Both live above the world: the enemy library installs their calls from the
// program's wiring.
#pragma once

// The world step's call of the team manager. Unset, the step skips it.
struct sAITeamManagerWorldHooks {
    void (*update)(float step) = nullptr;
};
sAITeamManagerWorldHooks& AITeamManagerWorldHooks();

// Global flags of enemy kinds that every new team manager clears (one per
// level). Their owners register a function here.
void AddAITeamManagerCreateHook(void (*hook)());
void RunAITeamManagerCreateHooks();

// The statistics manager lives above the world and the walking character:
// the enemy library installs these from the program's wiring. Unset, the
// world step and the character's update skip them.
struct sAIStatisticsHooks {
    void (*update)(float step) = nullptr;
    void (*logActionUse)(const char* className, const char* action) = nullptr;
};
sAIStatisticsHooks& AIStatisticsHooks();

// Per-level values of other classes that the statistics manager's reset
// returns to their start: the later enemy kinds' shared state and the
// button mini-games'. Their owners register a function here.
enum eAIStatsResetSlot { AI_STATS_RESET_KINDS = 0, AI_STATS_RESET_MINIGAMES = 1, AI_STATS_RESET_SLOTS = 2 };
void AddAIStatsResetHook(eAIStatsResetSlot slot, void (*hook)());
void RunAIStatsResetHooks(eAIStatsResetSlot slot);
