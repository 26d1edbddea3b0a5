// cAIStatisticsManager: the per-level memory of what the player has been
// doing lately, kept for enemy decisions no single enemy can keep: block,
// whip-combo and catchable times, the rapid-block flag, dodge and airborne
// histories, the last three gauntlet flags, the entity the player rides,
// named time stamps and the last random choice per key. It also keeps a
// debugging log of the actions each action class used while the log is on.
//
// One per level: the level reset destroys it and the next use makes a fresh
// one, whose reset returns the other classes' shared per-level values too.
#pragma once

#include "Entities/Entity.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cEntity;
class cWalkCharEntity;

class cAIStatisticsManager {
public:
    enum { HISTORY_SIZE = 50, LOG_BUCKETS = 101, CLASS_NAME_SIZE = 128, REPORT_LINE_SIZE = 200 };

    struct sLastChoice {
        int choice;
        bool flag;
    };

    static cAIStatisticsManager* GetInstance();
    // Deletes the singleton (its reset runs) and clears the pointer.
    static void Destroy();
    // Without creating one.
    static cAIStatisticsManager* PeekInstance() { return s_instance; }

    cAIStatisticsManager();
    ~cAIStatisticsManager();
    cAIStatisticsManager(const cAIStatisticsManager&) = delete;
    cAIStatisticsManager& operator=(const cAIStatisticsManager&) = delete;

    void Reset();
    // Once per world update, with the world clock's step.
    void Update(float step);

    float GetRecentRatio(float count) const;
    float GetRecentDodgeRatio(int count) const;
    float GetGauntletRatio() const;
    void PushGauntletFlag(bool flag);
    void ResetGauntletHistory();

    float GetTimeStamp(const char* name);
    void SetTimeStamp(const char* name);
    sLastChoice GetLastChoice(const char* key) const;
    void SetLastChoice(const char* key, int choice, bool flag);

    void StartActionDebug();
    void LogActionUse(const char* className, const char* actionName);
    void DumpActionsLog();
    void LogUnusedActions(const char* className);
    void ClearActionsLog();
    bool IsActionLogOn() const { return m_logOn; }

    // The sampling passes, each with the time since the last pass.
    void TrackBlock(float t);
    void SampleDodge(float t);
    void SampleAirborne(float t);
    void TrackWhipCombo(float t);
    void TrackCatchable(float t);

    // Read and written directly by enemy code and scripts.
    float blockTime = 0.0f;
    float whipComboTime = 0.0f;
    float timeSinceBlockStart = 0.0f;
    float catchableTime = 0.0f;
    bool rapidBlock = false;
    cEntity* GetMountedEntity() const { return m_mounted.Get(); }
    void SetMountedEntity(cEntity* entity);
    void ClearMountedEntity() { m_mounted.Reset(); }

    float GetSampleClock() const { return m_sampleClock; }
    float GetSamplePeriod() const { return m_samplePeriod; }
    size_t GetDodgeSampleCount() const { return m_dodge.size(); }
    size_t GetAirborneSampleCount() const { return m_airborne.size(); }
    // Newest first.
    const std::deque<bool>& GetAirborneHistory() const { return m_airborne; }
    const std::deque<bool>& GetDodgeHistory() const { return m_dodge; }
    const bool* GetGauntletHistory() const { return m_gauntlet; }

private:
    struct sLogElement {
        char className[CLASS_NAME_SIZE];
        std::vector<std::string> actions; // ascending byte order
    };
    static uint32_t LogHash(const char* className);
    sLogElement* FindLogElement(const char* className) const;
    static float Ratio(const std::deque<bool>& history, int count);
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static cAIStatisticsManager* s_instance;

    bool m_logOn = false;
    float m_sampleClock = 0.0f;
    float m_samplePeriod = 1.0f / 30.0f;
    EntityRef m_mounted;
    float m_dodgeTimer = 0.0f;
    float m_airborneTimer = 0.0f;
    int m_dodgeSize = HISTORY_SIZE;
    int m_airborneSize = HISTORY_SIZE;
    std::deque<bool> m_dodge;    // newest first
    std::deque<bool> m_airborne; // newest first
    // Looked up by the caller's text as it is: no key string is built to read or rewrite one.
    std::map<std::string, float, std::less<>> m_timeStamps;
    std::map<std::string, sLastChoice, std::less<>> m_lastChoices;
    std::vector<sLogElement*> m_logBuckets[LOG_BUCKETS];
    std::vector<std::unique_ptr<sLogElement>> m_logOrder; // first-use order; owns the elements
    bool m_gauntlet[3] = {false, false, false};
};

// The level reset's release: GetInstance, then Destroy, so the shared
// per-level values return to their start even when no manager existed.
void ReleaseAIStatsManager();
// The player character (the entity named "Kestrel"), or null.
cWalkCharEntity* GetPlayerWalkChar();
cEntity* GetPlayerEntity();
// Installs the world step's and the walking character's calls.
void InstallAIStatisticsHooks();
// A configuration variable's value by name, the fallback when none exists.
int AIGvarInt(const char* name, int fallback);
float AIGvarFloat(const char* name, float fallback);
const char* AIGvarText(const char* name, const char* fallback);
void AIGvarSetBool(const char* name, bool value);
