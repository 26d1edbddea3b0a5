// The enemy-side managers that the world steps: the team manager and the AI
// statistics manager.
//
// The team manager is minimal until it is built: it never exists.
#pragma once

class cAIEnemy;

class cAITeamManager {
public:
    static cAITeamManager* GetInstance() { return nullptr; }
    void Update(float step) { (void)step; }
    // The enemies' registration as attack candidates and attackers.
    void AddCandidate(cAIEnemy* enemy, bool force) {
        (void)enemy;
        (void)force;
    }
    void RemoveCandidate(cAIEnemy* enemy) { (void)enemy; }
    void ReleaseAttacker(cAIEnemy* enemy) { (void)enemy; }
    void RemoveAttacker(cAIEnemy* enemy) { (void)enemy; }
};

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
