// The animated armour ("ANIMARMOUR CHAR"): a heavy knight with a shield.
// While the shield holds, blocked blows wear the shield instead of its life,
// only blows from behind make it react and it cannot be driven crazy. When
// the shield's life runs out the shield node is hidden and every prefixed
// action takes the "Ns" (no shield) variant. A low shield tells the level
// scripts that the player may tear it off.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <string>

class cAIAnimArmour : public cAIEnemy {
public:
    static constexpr const char* kDesc = "ANIMARMOUR CHAR";

    cAIAnimArmour(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIAnimArmour() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnBlocked(const char* actionName, float value) override;
    int AttackFailReaction() override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    bool StartBlock(int sector, float time) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    const char* SpecialStateEndName(int kind) override;
    bool PlayObstacleBreaker() override;
    void SetSpecialState(bool on, int kind) override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    bool HasShield() const { return fShieldLife > 0.0f; }
    // "" with the shield, "Ns" without it.
    const char* Prefix() const { return HasShield() ? "" : "Ns"; }
    std::string Prefixed(const char* name) const { return std::string(Prefix()) + name; }
    void SetShieldLife(float value);
    bool PlayDirectionalHit(int sector, int strength, const char* prefix);
    void ChooseAttack0();
    void RevaluateAttack(cAICharStChaseDoActEnemy* state);
    void RecoverFromCatch();
    void OnCrazyEnd();

    float fShieldLife = 0.0f;
    float catchThreshold = 0.0f;
    bool bCanCatchForShield = false;
    cPy_Function shieldSwitch;

private:
    void TellShieldSwitch();
    bool PlayForced(const char* name);
};

class cAICharStChaseAnimArmour : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE ANIMARMOUR STATE CHAR";
    cAICharStChaseAnimArmour(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseAnimArmour() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    // The back-off stops, and holds for a second, when the space behind is not clear.
    void KeepDistance() override;
    void PlayRelaxCombat();

    int strafeSide = 0;
    float strafeTimer = 6.0f;
    float strafePeriod = 6.0f;
    bool holding = false;
    float holdTimer = 0.0f;
};

class cAICharDoActionEntAnimArmour : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT ANIM ARMOUR";
    cAICharDoActionEntAnimArmour(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntAnimArmour() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
    // True when a trace along the armour's facing hits something other than the player.
    static bool IsChargeLaneBlocked(cEntity* armour);
};
