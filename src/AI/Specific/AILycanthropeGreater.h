// The greater lycanthrope ("LYCANTHROPEGREATER CHAR"): a pack fighter that
// strafes around its target at a middle distance, slaps ("AttackSlap") while
// the pack has the player surrounded, answers a long block with
// "BlockBreaker", rages below a life threshold, turns crazy when a hit from
// the player's side brings it below another, tells the pack to shout when it
// shrinks to its big-group size, and can be sent by scripts to a point to
// play an action there (GoAndAction).
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Global/Name.h"

class cAILycanthropeGreater : public cAIEnemy {
public:
    static constexpr const char* kDesc = "LYCANTHROPEGREATER CHAR";
    static constexpr const char* kSurroundStamp = "LycLesserSurroundTimeStamp";
    // The surround answer is computed at most once in this many seconds for the whole pack.
    static constexpr float kSurroundPeriod = 0.1f;
    // The longest action name GoAndAction keeps (with its terminator).
    enum { GO_ACTION_NAME_SIZE = 128 };

    cAILycanthropeGreater(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAILycanthropeGreater() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnSmartDataReached(int event) override;
    // A walk-and-action whose walk fails ends there (else it would bar every attack turn).
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnChaseThink(cAIComponent* state) override;
    bool CounterGauntletAttacks() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return true; }
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // Life below RageThresholdPercent; the first time it calls "LycanthropeGreater.OnStartRageFX".
    bool IsRaging();
    void RageAttack();
    void GoAndAction(const V3D& point, const V3D& angles, const char* action, bool actAfterFacing);
    void ClearGoAndAction();

    // The pack's answers, shared by every greater lycanthrope.
    static bool IsPlayerSurrounded();
    static bool ComputeSurround();
    static int GetPreferredSide() { return s_preferredSide; }
    static void SetPreferredSide(int side) { s_preferredSide = side; }
    static void ResetPack() {
        s_preferredSide = 2;
        s_surrounded = false;
    }
    // How many times the surround answer was computed (for the tests and the benchmark).
    static int GetSurroundComputations() { return s_computations; }

    bool rageStarted = false;
    bool crazyByPlayer = false;
    bool goAndActionActive = false;
    bool actAfterFacing = false;
    CName goAndActionName;
    V3D goAndActionPoint;
    V3D goAndActionAngles;

private:
    void PlayGoAction();
    void WriteRow(const sEnemyAttackRow& row);
    static int s_preferredSide;
    static bool s_surrounded;
    static int s_computations;
};

class cAICharStChaseLycanthropeGreater : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE LYCANTHROPEGREATER STATE CHAR";
    cAICharStChaseLycanthropeGreater(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseLycanthropeGreater() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    // The strafe after the plain chase step.
    void StrafeStep(float dt);
    void ChooseSide();
    void CombatIdle();

    int strafeSide = 0;
    float strafeTimer = 2.0f;
    float strafePeriod = 2.0f;
};

class cAICharDoActionEntLycanthropeGreater : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT LYCANTHROPE GREATER";
    cAICharDoActionEntLycanthropeGreater(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntLycanthropeGreater() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override { return cAICharDoActionEntEnemy::CanDoAction(); }
};
