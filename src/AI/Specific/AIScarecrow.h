// The scarecrow ("SCARECROW CHAR"): an agile enemy that dodges instead of
// blocking. Five close attacks, an air attack against a player who keeps
// jumping, a spinning attack wheel as its far attack, a dash, a block breaker
// against a long block, a dodge breaker when the player has gone unhurt for a
// while, a whip catch of a player far in front of it, and stakes out of the
// ground under the player. Below a life threshold it goes crazy once,
// protected, until the level script ends that phase. The level script deals
// the dash's and the wheel's damage when its body reaches the target.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIScarecrow : public cAIEnemy {
public:
    static constexpr const char* kDesc = "SCARECROW CHAR";

    cAIScarecrow(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIScarecrow() override;

    static const char* ClassDesc() { return kDesc; }
    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnChaseDoActionThink(cAIComponent* state) override;
    bool BlockAttack() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return true; }
    bool CanBlock() override { return false; }
    bool TrySpecialAttack() override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    const char* CrazyStartName() override { return "HitCrazy"; }
    const char* CrazyEndName() override { return recoveringFromLostCatch ? "Relax" : "CrazyEnd"; }
    bool BeginAttackTurn() override;
    bool StartChase() override;

    bool CanCatch();
    void SetCatchRow();
    void SetBlockBreakerRow();
    void SetAttack0Row();
    void CreateStakes();
    void RestAfterCrazy();
    // The scarecrow and the player target each other (nothing without a player).
    void TargetEachOther();

    bool damageArmed = true;
    bool crazyDone = false;
    bool recoveringFromLostCatch = false;
    float lastCatchTime = 0.0f;

private:
    // The dash's and the wheel's test: a target within twice its radius and in front.
    cEntity* ReachedTarget();
    bool PlayForced(const char* name);
};

class cAICharStChaseScarecrow : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE SCARECROW STATE CHAR";
    cAICharStChaseScarecrow(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseScarecrow() override = default;
    static const char* ClassDesc() { return kDesc; }
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void ChooseStrafeSide();
    void PlayRelaxCombat();

    int strafeSide = 0;
    float strafeTimer = 4.0f;
    float strafePeriod = 4.0f;
};

class cAICharDoActionEntScarecrow : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT SCARECROW";
    cAICharDoActionEntScarecrow(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntScarecrow() override = default;
    static const char* ClassDesc() { return kDesc; }
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};
