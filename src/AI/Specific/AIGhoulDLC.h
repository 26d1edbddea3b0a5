// The later content's ghoul ("GHOUL_DLC CHAR"): feeds at "hungerpoint" spots
// and on fallen ghouls' remains ("ghouldlcdeath"), turns berserker under
// script control with a life pool of its own and then vomits, is briefly
// electrocuted by the "AttackDhL" blow, and dodges instead of taking damage
// while a player character other than Kestrel fights it from another area.
// All ghouls share one count of berserkers, which limits how many set out for
// remains at once; it returns to 0 with the statistics manager's reset.
#pragma once

#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIEnemyStates.h"
#include "LuaInterface/Functions/PyFunction.h"

class cAIGhoulDLC : public cAIEnemyDLC {
public:
    static constexpr const char* kDesc = "GHOUL_DLC CHAR";
    static constexpr float kElectrocution = 0.5f;

    cAIGhoulDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIGhoulDLC() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemyDLC::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override;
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
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    const char* CrazyStartName() override { return "CrazyInit"; }
    const char* SpecialStateStartName(int kind) override;
    bool CanGoCrazy(int kind) override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // Steps aside from the hit (none: back); the length of the action now
    // on channel 0, -1 without one.
    float DodgeAway(int sector, int dodgeValue);
    bool IsAtHungerPoint() const;
    bool TryGoEatCorpse();
    void EnterBerserker();
    void ExitBerserker();
    void DoBerserkerDamage(float amount);
    static void ForceAllGhoulsToAttack();
    void NotifyCorpseToGhouls();
    void QuitInvulnerable();
    bool IsElectrocuted() const { return electrocution > 0.0f; }

    // The class-wide count of berserkers (never below 0).
    static int GetBerserkerCount() { return s_berserkers; }
    static void ResetBerserkerCount() { s_berserkers = 0; }

    float berserkerEndTime = 0.0f;
    float feedingStartTime = 0.0f;
    float berserkerLife = 0.0f;
    int hitsWhileFeeding = 0;
    cPy_Function enterBerserker;
    cPy_Function exitBerserker;
    bool berserkerCounted = false;
    float electrocution = 0.0f;
    bool bInBerserkerMode = false;

private:
    void Count();
    void Uncount();
    void GiveUpAttackPlace();
    bool PlaysEatCorpse() const;
    // The player character is not Kestrel and stands in another trigger area.
    bool FoughtFromAnotherArea();
    bool StartOwnChase(cEntity* target);
    static int s_berserkers;
};

class cAICharStChaseGhoulDLC : public cAICharStChaseEnemyDLC {
public:
    static constexpr const char* kDesc = "CHASE GHOUL DLC STATE CHAR";
    cAICharStChaseGhoulDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params);
    ~cAICharStChaseGhoulDLC() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemyDLC::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

protected:
    int ChooseStrafeSide() override;
    void StrafeIdle() override;
};

class cAICharDoActionEntGhoulDLC : public cAICharDoActionEntEnemyDLC {
public:
    static constexpr const char* kDesc = "DO ACTION ENT GHOUL_DLC";
    cAICharDoActionEntGhoulDLC(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemyDLC(entity, creator, params) {}
    ~cAICharDoActionEntGhoulDLC() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharDoActionEntEnemyDLC::IsThisYourDesc(desc);
    }
    // Outside berserker mode a "Vomit" becomes a claw "Attack" (0-250) and is refused once.
    bool CanDoAction() override;
    const stDoActionParams& GetDoParams() const { return m_params; }
};
