// The warg ("WARG CHAR"): a fast beast that circles the player while it
// waits for its turn, bites with three attacks (the third for a player who
// keeps blocking), and catches a player who comes too close while it waits:
// the catch itself is the script hook "WargGreat.CatchPlayer". The player
// can ride it; a ridden warg takes the rider's hit and death actions and the
// crystal cannot drive it crazy. The tuning value "Asshole" at 1 makes it
// harmless: it never engages, attacks or catches.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIWarg : public cAIEnemy {
public:
    // The behaviour, tuning section and random-choice key of the kind.
    static constexpr const char* kKind = "WargGreat";

    cAIWarg(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIWarg() override = default;

    const char* GetDesc() const override { return "WARG CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "WARG CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The catch, while its plain chase runs.
    bool OnChaseThink(cAIComponent* state) override;
    // The defence: a block or a dodge to the free side.
    bool Dodge(int sector, float time, int dodgeValue) override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool PlayHitReaction(int direction, int strength) override;
    // The attack choice, then always the bites.
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override { ChooseAttack(); }
    void ChooseAttack() override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override { return cAIEnemy::RestartChase(); }

    bool CanCatch();
    // "Asshole" at 1.
    bool IsHarmless() const;
    // Whether the player rides this warg.
    bool IsRidden() const;
    // The action the last defence played ("" for none).
    const char* GetLastDefence() const { return m_lastDefence; }

    // Set by the attack choice when the player has blocked 2 s or more; the third bite clears it.
    bool playerKeptBlocking = false;

private:
    const char* Kind() const;
    const char* m_lastDefence = "";
};

class cAICharDoActionEntWarg : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntWarg(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT WARG"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT WARG")) || cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
};

// The warg's chase: the enemy chase, and while it stands idle near its
// target a sidestep at full sideways speed (one idle step in three looks for
// a side) or a combat pose. It never pitches and turns more slowly once its
// parameters are set.
class cAICharStChaseWarg : public cAICharStChaseEnemy {
public:
    cAICharStChaseWarg(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE WARG STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE WARG STATE CHAR")) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // The framework's turn and speed slots are the warg's own operations.
    void SteerToTarget() override { TurnToTarget(); }
    void SetSpeed(float speed) override { SetSpeedFactor(speed); }
    bool ChaseStep() override;

    void TurnToTarget();
    void SetSpeedFactor(float factor);
    void ChooseSide();
    void CombatIdle();
    bool IsCombatIdle() const;
    float GetTurnValue() const { return m_params.fTurnSpeed; }

    int side = SIDE_NONE;
    float sideTimer = 4.0f;
    float sidePeriod = 4.0f;
    float minRedecision = 3.0f;
};
