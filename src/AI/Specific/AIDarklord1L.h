// The lycan dark lord with its monoliths ("DARKLORD1L CHAR"): a close-range
// boss that dashes at a distant player and punishes one who keeps jumping.
// While "bLetMeDie" is clear its life cannot fall below "InvokeThresholdPercent"
// of its full life: the hit that would take it lower leaves it protected at
// that threshold and it invokes; the level's scripts then run the monolith
// phase through its script methods. The monoliths are held weakly: one the
// level deletes simply leaves the list.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Global/Script/BaseScriptType.h"

#include <list>

class cWithLifeEntity;

class cAIDarklord1L : public cAIEnemy {
public:
    static constexpr const char* kDesc = "DARKLORD1L CHAR";

    cAIDarklord1L(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIDarklord1L() override;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool OnChaseThink(cAIComponent* state) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool CancelAttackDuringGrab() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanGoCrazy(int kind) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // The life below which it will not go while the monoliths stand.
    int InvokeThreshold() const;
    bool CanDash();
    void StartInvoke();
    void StartMonolithWave();
    void AnnounceMonolithsChosen();
    void FleeALittle();
    // Monoliths: a null or lifeless object changes nothing.
    bool AddMonolith(cBaseScriptType* object);
    bool RemoveMonolith(cBaseScriptType* object);
    // The monoliths still alive, in the order they were added.
    std::list<cWithLifeEntity*> Monoliths();
    int MonolithsLeft() { return int(Monoliths().size()); }
    void SetNewEnergyToMonoliths();
    // A missile hit: counted when within 0.5 s of the previous one.
    void CountDagger();

    int daggerCount = 0;
    int BrokenMonoliths = 0;
    bool fleeing = false;
    int iWave = 1;
    bool bLetMeDie = false;

private:
    bool Protect();
    bool InstallChase(float nearDistance, float farDistance);
    void WriteRow(const char* action, float minimum, float maximum);
    int FullLife() const;
    std::list<cWeakRef> m_monoliths;
};

class cAICharStChaseDarklord1L : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE DARKLORD1L STATE CHAR";
    cAICharStChaseDarklord1L(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseDarklord1L() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void PlayRelaxPose();
    bool DodgeAwayFromSide();

    int strafeSide = 0;
    float strafeTimer = 4.0f;
    float strafePeriod = 4.0f;
};

class cAICharDoActionEntDarkLord1L : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT DARKLORD1L";
    cAICharDoActionEntDarkLord1L(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntDarkLord1L() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    // Against a player who keeps blocking only "Attack0" goes: any other action gives way to it.
    bool CanDoAction() override;
};
