// The later content's sword master ("SWORD MASTER DLC CHAR"): the sword
// master's charge, flaming set, pool attack, block breaker and dodges with
// the later base's rules on top. "The player" is the current player; its
// threshold rage fires on any hit but a crystal's and goes straight to the
// enemy's damage reaction otherwise; its chase keeps the chosen action only
// while the chase has a clear line; the block breaker answers the covering
// player only. It shares the kind "SwordMaster", and so the one charge
// counter, with the first-game sword master.
//
// cAICharStChaseSwordMasterDLC: the later strafing chase with three combat idles.
#pragma once

#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AISwordMaster.h"

class cAISwordMasterDLC : public cAISwordMaster {
public:
    static constexpr const char* kDesc = "SWORD MASTER DLC CHAR";

    cAISwordMasterDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName)
        : cAISwordMaster(entity, creator, behaviourName) {}
    ~cAISwordMasterDLC() override = default;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "AI ENEMY DLC"))) ||
               cAIEnemy::IsThisYourDesc(desc);
    }
    cEntity* RulesPlayer() override;
    void OnChaseDoActionThink(cAIComponent* state) override;
    bool SetAttackTargetByName(const char* name, bool requestAttack) override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    bool FindJumpTarget(V3D* point, float minDistance, float maxDistance) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnDamage(int damage, const char* attacker) override;

protected:
    bool ChaseDropsChoice() override;
    bool CoverCounts() override;
};

class cAICharStChaseSwordMasterDLC : public cAICharStChaseEnemyDLC {
public:
    static constexpr const char* kDesc = "CHASE SWORDMASTER DLC STATE CHAR";
    cAICharStChaseSwordMasterDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemyDLC(entity, creator, params) {
        strafeSide = 0;
        strafeTimer = 3.0f;
        strafePeriod = 3.0f;
    }
    ~cAICharStChaseSwordMasterDLC() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemyDLC::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

protected:
    int ChooseStrafeSide() override;
    void StrafeIdle() override;
};
