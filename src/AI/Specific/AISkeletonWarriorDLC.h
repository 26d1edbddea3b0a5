// The later content's skeleton warrior ("SKELETONWARRIOR DLC CHAR"): the
// first warrior's rules with the later base's on top. "The player" is the
// current player; its attack choice and do-action rules aim at its chase
// do-action's target, keeping the air attack, the block breaker, the
// off-screen give-up and the twister for the player; its path test spares
// the target; its twister hits every walking character near it and stops on
// meeting another skeleton warrior.
//
// The flame skeleton ("SKELETONFLAME DLC CHAR"): a later warrior that never
// spins, that only its own causes take out of its fake death, and that ends
// any special state before it vanishes from its area.
#pragma once

#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AISkeletonWarrior.h"
#include "AI/Specific/AISteeringControlDLC.h"

class cAISkeletonWarriorDLC : public cAISkeletonWarrior {
public:
    static constexpr const char* kDesc = "SKELETONWARRIOR DLC CHAR";

    cAISkeletonWarriorDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName)
        : cAISkeletonWarrior(entity, creator, behaviourName) {}
    ~cAISkeletonWarriorDLC() override = default;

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

    bool CanTwister() override;
    cEntity* AttackChoiceTarget() override { return ChaseDoActionTarget(); }
    bool AimsAtChaseTarget() const override { return true; }
    const char* ChaseStateDesc() const override;
    const char* TwisterSteeringDesc() const override;

    // The entity the enemy's chase do-action record names; none without a name.
    cEntity* ChaseDoActionTarget();
};

class cAISkeletonFlame : public cAISkeletonWarriorDLC {
public:
    static constexpr const char* kDesc = "SKELETONFLAME DLC CHAR";
    using cAISkeletonWarriorDLC::cAISkeletonWarriorDLC;
    ~cAISkeletonFlame() override = default;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISkeletonWarriorDLC::IsThisYourDesc(desc);
    }
    void UpdateInArea(float dt) override;
    bool CanGoCrazy(int kind) override;
    bool CanTwister() override { return false; }
};

class cAICharStChaseSkeletonWarriorDLC : public cAICharStChaseEnemyDLC {
public:
    static constexpr const char* kDesc = "CHASE SKELETONWARRIOR DLC STATE CHAR";
    cAICharStChaseSkeletonWarriorDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemyDLC(entity, creator, params) {
        strafeSide = 0;
        strafeTimer = 2.0f;
        strafePeriod = 2.0f;
    }
    ~cAICharStChaseSkeletonWarriorDLC() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemyDLC::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
};

class cAICharDoActionEntSkeletonWarriorDLC : public cAICharDoActionEntEnemyDLC {
public:
    static constexpr const char* kDesc = "DO ACTION ENT SKELETON WARRIOR DLC";
    cAICharDoActionEntSkeletonWarriorDLC(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemyDLC(entity, creator, params) {}
    ~cAICharDoActionEntSkeletonWarriorDLC() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharDoActionEntEnemyDLC::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};

class cAISkeletonWarriorSteerCtrlDLC : public tAISkeletonWarriorSteer<cAISteeringControlDLC> {
public:
    static constexpr const char* kDesc = "SKELETON WARRIOR STEERING CONTROL CHAR DLC";
    cAISkeletonWarriorSteerCtrlDLC(cEntity* entity, cAIComponent* creator)
        : tAISkeletonWarriorSteer<cAISteeringControlDLC>(entity, creator) {}
    ~cAISkeletonWarriorSteerCtrlDLC() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIDescEquals(desc, cAISteeringControlDLC::kDesc) ||
                        AIDescEquals(desc, "AI STEERING CONTROL"));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControlDLC::IsThisYourDesc(desc);
    }
    // Every walking character within 300 but the warrior is hit, the player
    // too; meeting another skeleton warrior ends the run after the hits.
    void HitCheck() override;
};
