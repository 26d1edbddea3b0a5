// The enemy-side managers that the world steps: the team manager and the AI
// statistics manager.
//
// Minimal until the enemy bases are built: neither ever exists.
#pragma once

class cAITeamManager {
public:
    static cAITeamManager* GetInstance() { return nullptr; }
    void Update(float step) { (void)step; }
};

class cAIStatisticsManager {
public:
    static cAIStatisticsManager* GetInstance() { return nullptr; }
    void Update(float step) { (void)step; }
    void LogActionUse(const char* className, const char* action) {
        (void)className;
        (void)action;
    }
};
