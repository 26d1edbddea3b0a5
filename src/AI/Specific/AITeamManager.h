// The attack admission of the enemies: cAIAttackParamsTable keeps the numbers
// per enemy kind (how many may attack at once, weight, length of an attack
// sequence, big-group size, waiting time, charges), cAITeamManager keeps the
// candidates ordered by weight and admits them as attackers while the summed
// weight stays below the attack budget. Both are singletons of the level.
#pragma once

#include "Global/Array/RntList.h"
#include "Global/HashTable3.h"
#include "Global/Name.h"

class cAIEnemy;

class cAIAttackParamsTable {
public:
    struct sEntry {
        int MaxAttackers = 0;
        int attackerCount = 0;
        int Weight = 0;
        int MaxSequenceOfAttacks = 0;
        int BigGroupThreshold = 0;
        int chargeLimit = 0;
        int chargeCount = 0;
        float TimeToWaitUntilNextAttack = 0.0f;
        CName name; // the table's key points at this text
    };

    static cAIAttackParamsTable* GetInstance();
    static cAIAttackParamsTable* PeekInstance();
    static void Destroy();

    void SetParams(const char* kind, int maxAttackers, int weight, int maxSequence, int bigGroup, float wait);
    sEntry* Find(const char* kind);
    // The last entry a getter found.
    sEntry* GetCurrent() const { return m_current; }

    int GetMaxAttackers(const cAIEnemy* enemy);
    int GetWeight(const cAIEnemy* enemy);
    int GetMaxSequenceOfAttacks(const cAIEnemy* enemy);
    int GetBigGroupThreshold(const cAIEnemy* enemy);
    int GetAttackerCount(const cAIEnemy* enemy);
    float GetTimeToWaitUntilNextAttack(const cAIEnemy* enemy);
    int GetMaxAttackersByName(const char* kind);
    int GetWeightByName(const char* kind);
    int GetMaxSequenceOfAttacksByName(const char* kind);
    int GetBigGroupThresholdByName(const char* kind);
    int GetAttackerCountByName(const char* kind);
    float GetTimeToWaitUntilNextAttackByName(const char* kind);

    void IncrementAttackerCount(const cAIEnemy* enemy);
    void DecrementAttackerCount(const cAIEnemy* enemy);
    void SetAttackerCount(const cAIEnemy* enemy, int value);
    void IncrementAttackerCountByName(const char* kind);
    void DecrementAttackerCountByName(const char* kind);
    void SetAttackerCountByName(const char* kind, int value);
    bool CanAttackAgain(const cAIEnemy* enemy);

    // The charge counter of the kinds that charge.
    int GetCountLimit(const cAIEnemy* enemy);
    int GetCount(const cAIEnemy* enemy);
    void IncrementCount(const cAIEnemy* enemy);
    void DecrementCount(const cAIEnemy* enemy);
    int GetCountLimitByName(const char* kind);
    int GetCountByName(const char* kind);
    void IncrementCountByName(const char* kind);
    void DecrementCountByName(const char* kind);

    // The kind name of an enemy (its behaviour's name); false without a behaviour.
    static bool KindOf(const cAIEnemy* enemy, const char** kind);

private:
    cAIAttackParamsTable();
    ~cAIAttackParamsTable();
    sEntry* Add(const char* kind, int maxAttackers, int weight, int maxSequence, int bigGroup, int chargeLimit,
                float wait);
    sEntry* EntryOf(const cAIEnemy* enemy);

    CHashTable3 m_table;
    sEntry* m_current = nullptr;
};

class cAITeamManager {
public:
    static cAITeamManager* GetInstance();
    // The manager when it exists; never creates it.
    static cAITeamManager* PeekInstance();
    static void Destroy();

    void AddCandidate(cAIEnemy* enemy, bool afterEquals);
    void RemoveCandidate(cAIEnemy* enemy);
    void RequeueCandidate(cAIEnemy* enemy);
    void RecomputeBudget();
    void ComputeDistribution();
    void PromoteCandidate(cAIEnemy* enemy);
    void AddAttacker(cAIEnemy* enemy);
    void RemoveAttacker(cAIEnemy* enemy);
    void ReleaseAttacker(cAIEnemy* enemy);
    void CountAttack(cAIEnemy* enemy);
    void StopAttackers();
    void StopAttacker(cAIEnemy* enemy);
    void RestoreAttackers();
    void Reset();
    void Update(float step);
    void DeRegisterEnemy(const char* name);
    bool AnyRegisteredAttacker() const { return !m_attackers.IsEmpty(); }
    void StopKestrelFriends();
    void RestoreKestrelFriends();

    // -1 turns the automatic budget on; any other value fixes the budget.
    void SetOptimalWeight(int weight);

    int GetBudget() const { return m_budget; }
    int GetOptimalWeight() const { return m_optimalWeight; }
    bool IsAutomaticBudget() const { return m_automaticBudget; }
    int GetTotalWeight() const { return m_totalWeight; }
    int GetStopDepth() const { return m_stopDepth; }
    bool IsStopped() const { return m_stopped; }
    float GetStopTimer() const { return m_stopTimer; }
    const CRntDList<CName>& GetCandidates() const { return m_candidates; }
    const CRntDList<CName>& GetAttackers() const { return m_attackers; }

private:
    cAITeamManager();
    ~cAITeamManager() = default;
    static cAIEnemy* EnemyOf(const CName& name);
    bool Guarded() const;
    CRntDList<CName>::Node* FindNode(CRntDList<CName>& list, const cAIEnemy* enemy) const;

    int m_budget = 0;
    int m_optimalWeight = 0;
    bool m_automaticBudget = true;
    int m_totalWeight = 0;
    CRntDList<CName> m_candidates;
    CRntDList<CName> m_attackers;
    int m_stopDepth = 0;
    bool m_stopped = false;
    float m_stopTimer = 0.0f;
};

// What the manager asks of the program: whether a level reset runs. Unset:
// none runs.
struct sAITeamManagerHooks {
    bool (*levelResetting)() = nullptr;
};
sAITeamManagerHooks& AITeamManagerHooks();

// Installs the world step's call of the team manager.
void InstallAITeamManagerHooks();
