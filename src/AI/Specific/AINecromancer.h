// The necromancer ("NECROMANCER CHAR"): a boss that fights at close and
// middle range, charges itself up into a stronger form whose attacks use
// their "b" animations, raises crews of zombies ("zombiecrew") and reapers
// ("reapercrew") by paying with its own life, drains them back ("leech"),
// and below its crazy threshold turns crazy and protected until the level
// scripts end that phase. `iNecroType` 1 raises only zombies and answers
// far with "BlockBreaker"; any other type also raises reapers and uses
// "AttackWeb". The summoning side lives in AINecromancerSummons.cpp.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

#include <string>
#include <vector>

class cWalkCharEntity;

class cAINecromancer : public cAIEnemy {
public:
    static constexpr const char* kDesc = "NECROMANCER CHAR";
    static constexpr int kPoolSize = 50;
    static constexpr int kPoolTopUp = 5;
    static constexpr float kPoolPeriod = 5.0f;

    cAINecromancer(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAINecromancer() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool OnChaseThink(cAIComponent* state) override;
    bool BlockAttack() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    void OnAttackDone() override;

    bool IsChargeOver();
    bool IsSpecialAttackDue();
    void DoSpecialAttack();
    void ReevaluateAttack();
    void RecoverFromCatch();
    void OnCrazyEnd();

    // The summons.
    void FillZombiePool(int count);
    bool HasZombieCrew() const;
    bool HasReaperCrew() const;
    int CountAffordableZombies();
    int CountAffordableReapers();
    bool IsPlayerOutsideInvokeCircle() const;
    // A floor point on the ring round the player for the creature (10 tries).
    bool FindRingPoint(const cEntity* creature, float angle, float radius, V3D* out) const;
    void InvokeZombies();
    void InvokeReapers();
    void LeechZombies();
    void LeechReapers();
    void KillAllInvoked();

    // The life the entity's action class gives it (100 without one).
    int FullLife() const;
    // Life changes that pass the protection: cleared, set, protection back on.
    void ChangeLifeProtected(int life);
    const std::vector<std::string>& GetZombiePool() const { return lZombiePool; }

    bool bCharged = false;
    int iSpecialStep = 0;
    int iNecroType = 1;
    V3D vInvokePoint;
    float fInvokeRadius = 0.0f;
    float fPoolTimer = 0.0f;
    std::vector<std::string> lZombiePool; // oldest first
    bool bFirstSpecial = true;

private:
    bool IsBusy(const char* action) const;
    void WriteChoice(int row);
    void SetProtection(bool on);
    bool IsProtected() const;
};

class cAICharStChaseNecromancer : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE NECROMANCER STATE CHAR";
    cAICharStChaseNecromancer(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseNecromancer() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void ChooseStrafeSide();
    void PlayRelaxPose();

    int strafeSide = 0;
    float strafeTimer = 2.5f;
    float strafePeriod = 2.5f;
};

class cAICharDoActionEntNecromancer : public cAICharDoActionEntEnemy {
public:
    // The greater lycanthrope's do-action text: the two share it.
    static constexpr const char* kDesc = "DO ACTION ENT LYCANTHROPE GREATER";
    cAICharDoActionEntNecromancer(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntNecromancer() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
    const stDoActionParams& GetDoParams() const { return m_params; }
};
