// The grave digger ("GRAVEDIGGER CHAR"): a boss of a closed hall. Two close
// attacks ("Attack", "Attack1") and three far ones ("Attack2", "Attack3",
// "Attack4"), revalued every "AttackRevaluationTime"; "Attack4" also at a
// player hanging from a wall; counters ("Attack"/"Attack1") and a fast
// tentacle counter ("FastAttack4"); invocations ("Invoke") when there is
// room beside it. The first time it is free it plays "FirstAttack3", which
// breaks the hall's platforms. Below "FirstCrazyThreshold" it goes crazy:
// it and the player are put at the hall's two spots, turned by the oven
// "Horno", and only hits during "WhipGdCatchWin2" hurt it. Once a script
// says the oven door opened it closes it after "DoorTime" and releases the
// key "GraveDiggerKey". Below "BerserkLifeThreshold" it turns berserk.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class ISchedFunctor;

class cAIGraveDigger : public cAIEnemy {
public:
    static constexpr const char* kDesc = "GRAVEDIGGER CHAR";
    // The hall's crazy-phase spots of the grave digger and of the player.
    static const V3D kCrazySpot;
    static const V3D kPlayerCrazySpot;

    cAIGraveDigger(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    // Removes its scheduled calls: the platform call may still be pending.
    ~cAIGraveDigger() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    // The oven door's countdown, every step.
    void SetStep(float step) override;
    // The point others move towards: its position raised by 100.
    V3D GetEntityPosition() const override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnChaseDoActionThink(cAIComponent* state) override;
    bool OnChaseThink(cAIComponent* state) override;
    void OnBlockRefused() override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanGoCrazy(int kind) override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void BrokeAllPlatforms();
    void RevaluateAttack(cAICharStChaseDoActEnemy* state);
    bool CanInvoke();
    void StartInvoke();
    void SetAttack0();
    void AttackHangingPlayer();
    void CounterAttack();
    void FastTentacleAttack();
    void RecoverLifeAfterCrazy();
    // The crazy phase's start: life pinned, both placed at the hall's spots.
    void StartCrazyPhase();

    float doorTime = 0.0f;
    bool doorIsOpened = false;
    ISchedFunctor* platformFunctor = nullptr; // owned by the scheduler
    bool berserk = false;
    bool bornFromCheckPoint = false;

private:
    int FullLife() const;
    // Writes a row into the running chase do-action; false without one.
    bool WriteRow(const char* action, float maximum, bool clearFlag, bool revalue);
};

class cAICharStChaseGraveDigger : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE GRAVEDIGGER STATE CHAR";
    cAICharStChaseGraveDigger(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseGraveDigger() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void PlayRelaxCombat();

    int strafeSide = 0;
    float strafeTimer = 5.0f;
    float strafePeriod = 5.0f;
};
