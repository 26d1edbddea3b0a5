// The vampire dark lord ("DARKLORD2V CHAR"): a boss fought in three waves.
// In wave 1 it attacks with three blows and grabs the player; in wave 2 it
// throws bats, makes a dark jump and attacks; in both it summons vampire
// warriors ("VW<n>", team "topoto" of the meta-team "ENEMIES") at the five
// summon points of its hall. Below its wave-1 threshold it turns crazy and
// protected until the scripts move it on ("StartWave2", "RecoverFromCatch");
// at its wave-2 threshold it takes the player in its final grip (wave 3),
// which the scripts end with "RecoverFromFinalGrip".
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Global/Array/RntVector.h"

class cAIDarklord2V : public cAIEnemy {
public:
    static constexpr const char* kDesc = "DARKLORD2V CHAR";
    static constexpr int kSummonTries = 5;
    // Where the final grip puts it.
    static const V3D kGripPoint;

    cAIDarklord2V(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIDarklord2V() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool IsAttacking() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    const char* SpecialStateName(int kind) override;
    const char* SpecialStateEndName(int kind) override;
    const char* SpecialStateStartName(int kind) override;
    bool CanGoCrazy(int kind) override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    bool CanCatch();
    void StartCatch();
    bool CanInvoke();
    // "OnInvoke": fills the wave's count of warriors at free summon points.
    void Invoke();
    void StartWave2();
    void RecoverFromCatch();
    void RecoverFromFinalGrip();
    void KillAllVampireWarriors();
    void FinalGrip();
    // Living warriors of the meta-team.
    static int CountWarriors();

    int FullLife() const;
    const CRntVector<V3D>& SummonPoints() const { return m_summonPoints; }

    int iWave = 1;
    float lastInvocationTime = 0.0f;

private:
    void WriteChoice(const char* action, float minimum, float maximum);
    bool PlayAt(const char* action, bool forced);
    CRntVector<V3D> m_summonPoints;
};

class cAICharStChaseDarklord2V : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE DARKLORD2V STATE CHAR";
    cAICharStChaseDarklord2V(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseDarklord2V() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeMode = 0;
    float redrawTimer = 1.0f;
    float redrawPeriod = 1.0f;
};
