// The sword master ("SWORD MASTER CHAR"): a sword fighter that takes turns
// through the team manager, circles the player while it waits, dodges and
// blocks. Three special moves: a charge after which its sword burns for three
// special attacks (one sword master of the kind at a time, by the kind's
// charge counter), a water attack at a pool of the level (a smart data
// usable by it) and a block breaker for a player who keeps blocking. A
// crystal hit at low life drives it crazy once instead of killing it. The
// action set's frame events call its script methods.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAISwordMaster : public cAIEnemy {
public:
    static constexpr const char* kKind = "SwordMaster";

    cAISwordMaster(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    // A sword master that goes mid-charge gives the kind's counter back.
    ~cAISwordMaster() override;

    const char* GetDesc() const override { return "SWORD MASTER CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SWORD MASTER CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    // Gives the charge counter back when the charge never lit the sword.
    bool Think(float step) override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The defence after a hit: a dodge to a free side, else a block.
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    // The first-kind attack, then the block breaker.
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override;

    bool CanPoolAttack();
    bool CanCharge();
    static bool AnyFlamingSwordMaster();
    // True while this sword master holds one count of the kind's charge counter.
    bool HoldsCharge() const { return m_holdsCharge; }
    int GetSpecialAttacksDone() const { return m_specialDone; }
    bool IsCrystalCrazyDone() const { return m_crystalCrazyDone; }
    const char* GetLastDefence() const { return m_lastDefence; }

    // Script methods.
    void OnCharge();
    void OnAfterCharge();
    void OnAfterSpecialAttack();
    void OnAfterGroundAttack();
    void OnAfterAttack();
    void OnCrazyEnd();
    void RecoverFromCatch();

    bool bFlamingSword = false;
    bool bForceAttackWave = false;

protected:
    // The chase no longer keeps the chosen action: its target is gone or out of reach.
    virtual bool ChaseDropsChoice();
    // Whether the player's covering turns the turn into the block breaker.
    virtual bool CoverCounts() { return true; }
    // Below "CrazyThresholdPercent" of its life, once until re-armed: the
    // life lifted back, "HitCrazy", the charge phase ended, the special state.
    bool ThresholdCrazy();

private:
    const char* Kind() const;
    bool ChangeToChase(cEntity* target, float reach);
    // Ends the charge phase: the counter once, the sword out, the stamp.
    void EndChargePhase();
    // The record's mode, then the choice written and handed to the chase do-action.
    void WriteChoice(const char* action, float minimum, float maximum, int mode);

    int m_specialDone = 0;
    bool m_crystalCrazyDone = false;
    bool m_holdsCharge = false;
    const char* m_lastDefence = "";
};

// The sword master's chase: the enemy chase, and while it stands idle near
// its target every few seconds a choice between a sidestep and a combat pose.
class cAICharStChaseSwordMaster : public cAICharStChaseEnemy {
public:
    cAICharStChaseSwordMaster(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE SWORDMASTER STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE SWORDMASTER STATE CHAR")) ||
               cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void ChooseSide();
    void CombatIdle();

    int side = SIDE_NONE;
    float sideTimer = 3.0f;
    float sidePeriod = 3.0f;
};
