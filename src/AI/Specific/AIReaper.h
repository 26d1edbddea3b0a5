// The reaper ("REAPER CHAR"): from its first chase on it passes through the
// world without collision, strafes round the player at full strafe speed
// between attacks, has one attack ("Attack") and throws its counter-attack
// ("Attackb") when the player's approach comes close. A non-zero `iColor`
// lets it attack whenever the team manager asks.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIReaper : public cAIEnemy {
public:
    static constexpr const char* kDesc = "REAPER CHAR";

    cAIReaper(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIReaper() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The counter-attack against the player's close approach.
    bool OnChaseThink(cAIComponent* state) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override { ChooseAttack(); }
    void ChooseAttack() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    // The body radius and 700 more.
    float GetChaseRange() const;

    int iColor = 0;
};

class cAICharStChaseReaper : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE REAPER STATE CHAR";
    cAICharStChaseReaper(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseReaper() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeMode = 0;
    float redrawTimer = 4.0f;
    float redrawPeriod = 4.0f;
};
