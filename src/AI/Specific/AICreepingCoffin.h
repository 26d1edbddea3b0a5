// The creeping coffin ("CREEPINGCOFFIN CHAR"): a coffin on four legs. Close
// attacks "Attack" and "Attack1", far ones "Attack2" and "AttackBack" (also
// its special attack and its revaluation). Below 60 % of its life it loses
// the leg nearest to the attacker, below 30 % a back leg, then it collapses
// legless, protected and disabled ("HitDeath") and waits to be finished by a
// catch; when nobody does in "TimeWaitingForCatch" its legs grow back
// ("Appear") with part of its life. A crystal hit kills it at once.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAICreepingCoffin : public cAIEnemy {
public:
    static constexpr const char* kDesc = "CREEPINGCOFFIN CHAR";
    enum { LEG_FRONT_RIGHT = 0, LEG_FRONT_LEFT, LEG_REAR_LEFT, LEG_REAR_RIGHT, LEG_COUNT };
    static const char* const kLegPieces[LEG_COUNT];
    static const char* const kLegEnds[LEG_COUNT];
    static const char* const kLegHits[LEG_COUNT];

    cAICreepingCoffin(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    // Removes every scheduled call aimed at it first: a pending regrowth never reaches a dead coffin.
    ~cAICreepingCoffin() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    const char* SpecialStateEndName(int kind) override;
    void StartSpecialStateFor(float duration, int kind) override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void LoseNearestLeg(const char* attacker);
    void WaitForCatch();
    void CheckRegrowth();
    void Regrowth();
    void RevaluateAttack(cAICharStChaseDoActEnemy* state);

    int legsLost = 0;
    bool WithOutLegs = false;
    bool DeathByCatch = false;
    bool legPresent[LEG_COUNT] = {true, true, true, true};

private:
    void WriteChoice(bool far);
    bool PlaysCatch() const;
};

class cAICharStChaseCreepingCoffin : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE CREEPINGCOFFIN STATE CHAR";
    cAICharStChaseCreepingCoffin(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseCreepingCoffin() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void ChooseStrafeSide();

    int strafeSide = 0;
    float strafeTimer = 2.5f;
    float strafePeriod = 2.5f;
};
