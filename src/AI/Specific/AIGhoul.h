// The ghoul ("GHOUL CHAR"): a pack enemy with three claw attacks that feeds
// at "hungerpoint" spots until the player comes near, eats the corpses of
// fallen ghouls ("ghouldeath" spots) when hurt and then turns berserker,
// which gives it a ranged "Vomit" until the damage it can take in that mode
// is used up. All ghouls share one count of berserker slots, which limits
// how many eat corpses or rage at once.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "LuaInterface/Functions/PyFunction.h"

class cAIGhoul : public cAIEnemy {
public:
    static constexpr const char* kDesc = "GHOUL CHAR";
    // Squared distance (400 units) at which a player wakes the feeding pack.
    static constexpr float kWakeDistanceSq = 160000.0f;

    cAIGhoul(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIGhoul() override;

    static const char* ClassDesc() { return kDesc; }
    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override;
    // The player's attack announced (at once or when a scheduled reaction falls due): forced after
    // three hits while a meal's berserker mode is pending.
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void ReleaseSmartData() override;
    void DropSmartData() override;
    void BeforeSmartDataAction() override;
    void OnGoToOrientThink() override;
    void ReleaseSmartObjectUse() override;
    void OnSmartObjectPicked() override;
    void CancelSmartData() override;
    void CancelSmartDataNow() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return true; }
    bool CanBlock() override { return false; }
    bool TrySpecialAttack() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void TakeBerserkerSlot();
    void ReleaseBerserkerSlot();
    bool IsAtHungerPoint() const;
    void EnterBerserker();
    void ExitBerserker();
    void DoBerserkerDamage(float damage);
    bool TryEatCorpse();
    static void ForceAllGhoulsToAttack();
    void NotifyCorpseToGhouls();
    void ForceBerserker(float delay);

    // The class-wide count of ghouls holding a berserker slot (never below 0).
    static int GetBerserkerSlots() { return s_berserkerSlots; }
    static void ResetBerserkerSlots() { s_berserkerSlots = 0; }

    float lastDinnerTime = 0.0f;
    float berserkerPendingTime = 0.0f;
    float berserkLife = 0.0f;
    int hitsWhilePending = 0;
    cPy_Function enterBerserker;
    cPy_Function exitBerserker;
    bool holdsBerserkerSlot = false;
    bool bInBerserkerMode = false;

private:
    // Gives back the place with the team manager when it holds one.
    void GiveUpAttackPlace();
    bool PlaysEatCorpse() const;
    static int s_berserkerSlots;
};

class cAICharStChaseGhoul : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE GHOUL STATE CHAR";
    cAICharStChaseGhoul(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseGhoul() override = default;
    // Its own and the chase descriptions of the enemy chase; the generic
    // movement descriptions carry other records and stay with the base.
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeSide = 0;
    float strafeTimer = 6.0f;
    float strafePeriod = 6.0f;
};

class cAICharDoActionEntGhoul : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT GHOUL";
    cAICharDoActionEntGhoul(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntGhoul() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    // Outside berserker mode a pending "Vomit" becomes a claw "Attack" (0-250) and is refused once.
    bool CanDoAction() override;
    const stDoActionParams& GetDoParams() const { return m_params; }
};
