// The first elite vampire ("ELITEVAMPA CHAR"): a boss fought in two waves. It
// strafes at a middle distance, closes in for two melee attacks, breaks a
// long block, jumps at a player who jumps too often, grabs the player when
// the player's hard whip attack comes within reach and rotates through its
// far attacks (boomerang, boomerang, dash, bats). The boomerang's flight is
// the level scripts'. Below each wave's threshold it is protected and hands
// over to the scripts.
#pragma once

#include "AI/Specific/AIEliteVampB.h"

class cAIEliteVampA : public cAIEnemy {
public:
    static constexpr const char* kDesc = "ELITEVAMPA CHAR";
    // A queued boomerang or bat attack that has not started after this much think time gives way.
    static constexpr float kFarAttackWait = 5.0f;

    cAIEliteVampA(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIEliteVampA() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    // Keeps the think step: a queued far attack waits by think time.
    bool Think(float step) override {
        thinkStep = step;
        return cAIEnemy::Think(step);
    }
    bool CanFly() const override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool TrySpecialAttack() override { return false; }
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanGoCrazy(int kind) override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void ChooseBlockBreaker();
    bool CanThrowBoomerang();
    bool CanJumpBoom();
    bool CanCatch();
    void StartCatch();
    void CheckPlayerAttacked();
    void LaunchWaveScript();
    bool IsBoomerangOutOfRange(const V3D& point) const { return !IsPointInCone(point, 5000.0f); }
    float FullLife() const;

    int iWave = 1;
    bool blockBreakerChoice = false;
    bool bHasUsedBoomerang = false;
    bool bBoomThrown = false;
    float farAttackWait = 0.0f;
    int farAttackIndex = 0;
    float thinkStep = 0.1f;

private:
    bool PlayOn(const char* action, bool forced, float blend = 1.0f);
    void WriteRow(const char* action, float minimum, float maximum);
    bool forceCloseAttack = false;
};

class cAICharStChaseEliteVampA : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE ELITEVAMPA STATE CHAR";
    cAICharStChaseEliteVampA(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseEliteVampA() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override { return EliteVampStrafeStep(this, &strafeSide, &strafeTimer, strafePeriod); }

    int strafeSide = 0;
    float strafeTimer = 3.5f;
    float strafePeriod = 3.5f;
};

class cAICharDoActionEntEliteVampA : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT ELITE VAMP A";
    cAICharDoActionEntEliteVampA(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntEliteVampA() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};
