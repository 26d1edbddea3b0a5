// The lycan dark lord in human form ("DARKLORD1 CHAR"): a boss that taunts
// the player when it wakes, dashes sideways and forwards, charges itself up
// ("Charge", its life protected exactly while the charge plays) and then
// fights with the "b" variants of its attacks until "MaxTimeCharged" has
// passed at the end of an attack.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIDarklord1 : public cAIEnemy {
public:
    static constexpr const char* kDesc = "DARKLORD1 CHAR";

    cAIDarklord1(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIDarklord1() override = default;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    void OnAttackDone() override;

    bool CanCharge();
    // Grants a dash (and stamps it) once "MinTimeBetweenDashes" has passed.
    bool CanDash();

    bool charged = false;

private:
    void WriteRow(const char* action, float maximum);
    void TryForwardDash();
};

class cAICharStChaseDarklord1 : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE DARKLORD1 STATE CHAR";
    cAICharStChaseDarklord1(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseDarklord1() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void PlayPose();

    int strafeSide = 0;
    float strafeTimer = 1.0f;
    float strafePeriod = 1.0f;
};
