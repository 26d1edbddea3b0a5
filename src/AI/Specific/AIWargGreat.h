// The great warg ("WARG GREAT CHAR"): the giant wolf of the besieged village.
// It chases the player sideways, attacks in its turn with "Attack",
// "Attack1" or the unblockable "Attack2", dodges rather than blocks, catches
// a player who comes too close, and attacks the villagers scripts point it
// at. The player's blows never take it below a tuned share of its life:
// there it leaps onto the fountain, gets life back and waits for the player,
// then jumps down or leaps at him. While the setting `WargGreatStakeUp` is 1
// it runs to the "wg_point2" stakes instead. Tutorial modes change its attacks.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIWargGreat : public cAIEnemy {
public:
    static constexpr const char* kKind = "WargGreat";

    cAIWargGreat(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIWargGreat() override = default;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "WARG GREAT CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "WARG GREAT CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void ReleaseSmartData() override;
    void DropSmartData() override;
    bool OnChaseThink(cAIComponent* state) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    cEntity* GetAttackTarget(void* parameters) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override { ChooseAttack(); }
    void ChooseAttack() override;
    bool CanGoCrazy(int kind) override;
    void SetSpecialState(bool on, int kind) override;
    void RelaxOrCrazy(int ignored) override;
    bool CanEngage() override { return !bInTutorial && cAIEnemy::CanEngage(); }
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override { return !bWaitAttackOnObject && cAIEnemy::RestartChase(); }
    void OnAttackDone() override;

    void DoUnblockableAttack();
    bool CanCatchPlayer();
    bool CheckTutoConds();
    void CheckToAttackVillager(const char* name);
    // The smart-data approach's timers: the push on the player while it runs to a stake, the give-up.
    void OnGoToOrientThink() override;

    // The fountain retreat and the stake phase.
    void GoToFountainByHit();
    void ShowKestrelAndFriends(bool show);
    void JumpToFountain();
    void PlaceFriendsAroundFountain();
    void KeepCombatRelax();
    void JumpDownFromFountain();
    void JumpAttackFromFountain(float distance);
    void GoToOrientHelper();
    void EndFountainSequence();
    void OnAfterJumpFountain();
    void OnAfterJumpAttack();

    // The full life (the action class's "Life") and the share the player's blows stop at.
    int FullLife() const;
    float ThresholdLife() const;
    cBaseScriptType* GetOrientHelper() const { return m_orientHelper.Get(); }

    bool bWaitAttackOnObject = false;
    float fountainWaitTimer = 0.0f;
    float fountainWaitLimit = 0.0f;
    bool bEnableCatchInTheAir = false;
    bool cinematicPending = true;
    V3D fountainPosition = V3D(2719.83f, 185.46f, 2672.37f);
    V3D fountainAngles = V3D(0.0f, -1.1f, 0.0f);
    bool relaxCombat2Done = false;
    int fountainHitAlternator = 0;
    bool bCanMakeUnblockable = true;
    bool bInTutorial = false;
    bool bInBlockTutorial = false;
    bool blockTutorialRunning = false;
    bool bInTrialMode = false;
    int iTimesOnFontain = 0;

private:
    const char* Kind() const;
    // Places the warg on the fountain, facing its fixed angles.
    void StandOnFountain();
    // Faces the player (the orient state with 3.0); false without a player.
    bool OrientToPlayer();
    // A missing piece of the fountain sequence: one log line per piece.
    void MissingPiece(const char* what);
    bool AssignedIsStake();
    void UnassignStake();
    cWeakRef m_orientHelper;
    float m_approachTime = 0.0f;
    unsigned m_missingLogged = 0;
};

// The great warg's chase: the enemy chase, and while it stands in the chase
// a sidestep to a free side (one draw in three looks for a side) or a
// combat relax pose. It never pitches and turns at 2.0.
class cAICharStChaseWargGreat : public cAICharStChaseEnemy {
public:
    cAICharStChaseWargGreat(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE WARG GREAT STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE WARG GREAT STATE CHAR")) ||
               cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    void SteerToTarget() override { TurnToTarget(); }
    void SetSpeed(float speed) override { SetSpeedFactor(speed); }
    bool ChaseStep() override;

    void TurnToTarget();
    void SetSpeedFactor(float factor);
    void PickStrafe();
    void PlayCombatRelax();
    float GetTurnValue() const { return m_params.fTurnSpeed; }

    int strafeSide = 0;
    float strafeTimer = 4.0f;
    float strafePeriod = 4.0f;
    float redrawMin = 3.0f;
};

// The great warg's do-action: the tutorials' rules before an attack starts.
class cAICharDoActionEntWargGreat : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntWargGreat(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT WARG GREAT"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT WARG GREAT")) ||
               cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
    const char* GetActionName() const { return m_params.sAction.c_str(); }
};
