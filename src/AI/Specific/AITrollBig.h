// The big troll ("TROLL BIG CHAR"): a heavy melee enemy. It chases the
// player, hits with close attacks or charges with run attacks chosen by
// distance, blocks from the front, picks up and swings smart objects, grabs
// the player, goes into a rage below a life threshold, can be made crazy and
// ridden, and knocks small trolls out of its way. A later kind derives from
// it: every operation stays virtual.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAITrollBig : public cAIEnemy {
public:
    cAITrollBig(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAITrollBig() override;

    const char* GetDesc() const override { return "TROLL BIG CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "TROLL BIG CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* killer) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnChaseDoActionThink(cAIComponent* state) override;
    void BlockResolution() override;
    bool BlockAttack() override;
    bool CanBlockAttack() override { return true; }
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    bool StartBlock(int sector, float time) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override;

    // Added operations.
    virtual bool IsInRage();
    virtual bool TryCatchPlayer();
    virtual void ScheduleBlockResolution(float period);
    virtual void OnRiddenHit(const char* attacker);
    virtual void PushSmallTrolls(const V3D& point, float radius);
    // Raises the life to at least the share (percent) of the class's life.
    virtual void RestoreLife(float percent);
    virtual bool IsCarrying();
    virtual bool PlayerRidesEnemy();
    virtual bool PlayerRidesMe();
    // The threshold test of a hit: goes crazy (true) when the player has brought the life low enough.
    virtual bool TryCrazyByPlayer();

    float GetDistanceToTarget() const { return distanceToTarget; }
    bool IsBlockResolutionHeld() const { return blockResolution != nullptr; }

    float distanceToTarget = 0.0f;
    bool bCrazyByPlayerDone = false;
    bool bRageStarted = false;
    float blockStart = 0.0f;

protected:
    bool WriteAttack(const char* action, float minimum, float maximum);
    const char* PickKey() const;
    // Ends a block resolution: the scheduled call goes, the end is stamped.
    void EndBlockResolution();
    bool InstallChase(cEntity* target, float minimum, float maximum);
    int MaxLife() const;
};

// The big troll's turns: the block and carry turn steps, compared whole.
struct sTrollBigTurns {
    static bool IsTurnStepAnim(const char* action);
    static bool TryTurnInPlace(cAICharStMov* state, const V3D& direction, float value);
};

#define TROLL_BIG_TURNS                                                                                                \
    bool IsTurnStepAnim(const char* action) const override { return sTrollBigTurns::IsTurnStepAnim(action); }       \
    bool TryTurnInPlace(const V3D& direction, float value) override {                                                  \
        return sTrollBigTurns::TryTurnInPlace(this, direction, value);                                                 \
    }

class cAICharStChaseTrollBig : public cAICharStChaseEnemy {
public:
    cAICharStChaseTrollBig(cEntity* entity, cAIComponent* creator, const stChaseParams& params);
    const char* GetDesc() const override { return "CHASE TROLL BIG STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE TROLL BIG STATE CHAR")) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    TROLL_BIG_TURNS
    bool ChaseStep() override;
    void SetSpeed(float speed) override;
    void KeepDistance() override;
    virtual void PlayCombatIdle();

    bool backingPause = false;
    float backingPauseTimer = 0.0f;
    float sideTimer = 2.5f;
    float sidePeriod = 2.5f;
    int side = 0;
};

class cAICharStGoToTrollBig : public cAICharStGoToEnemy {
public:
    cAICharStGoToTrollBig(cEntity* entity, cAIComponent* creator, const stGoToParams& params);
    const char* GetDesc() const override { return "GO TO TROLL BIG STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "GO TO TROLL BIG STATE CHAR")) || cAICharStGoToEnemy::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    TROLL_BIG_TURNS
    void UpdateTurnSpeed(float walk) override;
};

class cAICharStOrientPointTrollBig : public cAICharStOrientPointEnemy {
public:
    cAICharStOrientPointTrollBig(cEntity* entity, cAIComponent* creator, const stOrientPointParams& params)
        : cAICharStOrientPointEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "ORIENT POINT TROLL BIG STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "ORIENT POINT TROLL BIG STATE CHAR")) ||
               cAICharStOrientPointEnemy::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    TROLL_BIG_TURNS
};

#undef TROLL_BIG_TURNS
