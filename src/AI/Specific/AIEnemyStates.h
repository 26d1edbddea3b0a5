// The chase state of the specialised characters and the enemy variants of
// the framework's movement states and do-action component. The enemy state
// factory builds them by description (InstallEnemyStateRows); each kind's
// own states derive from them.
#pragma once

#include "AI/Generic/AICharDoActionEnt.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AICharStOrient.h"
#include "Global/Name.h"

class cAIEnemy;

// True when desc is one of the chain's texts (compared exactly).
bool AIDescInChain(const char* desc, const char* const* chain);

#define AI_ENEMY_STATE_DESC(Desc, Base)                                                                                \
    const char* GetDesc() const override { return Desc; }                                                              \
    bool IsThisYourDesc(const char** desc) override {                                                                  \
        return (desc && AIDescEquals(*desc, Desc)) || Base::IsThisYourDesc(desc);                                      \
    }                                                                                                                  \
    static bool IsClassDesc(const char* desc);

class cAICharStChaseSpec : public cAICharStChase {
public:
    cAICharStChaseSpec(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChase(entity, creator, params) {}
    ~cAICharStChaseSpec() override = default;
    AI_ENEMY_STATE_DESC("CHASE SPECIFIC STATE CHAR", cAICharStChase)
    bool PreUpdate() override;
    bool PostUpdate() override;
    virtual bool IsRelaxAction(const char* name) const;

protected:
    CName m_rememberedAction;
};

class cAICharDoActionEntEnemy : public cAICharDoActionEnt {
public:
    cAICharDoActionEntEnemy(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEnt(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("DO ACTION ENT ENEMY", cAICharDoActionEnt)
    bool CanDoAction() override;

protected:
    // The off-screen rule applies to every target (false) or only to the player (true).
    virtual bool OffScreenOnlyForPlayer() const { return false; }
    cAIEnemy* Enemy() const;
};

class cAICharDoActionEntEnemyDLC : public cAICharDoActionEntEnemy {
public:
    using cAICharDoActionEntEnemy::cAICharDoActionEntEnemy;
    static constexpr const char* kDesc = "DO ACTION ENT ENEMY DLC";
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    // Its own text and every text the enemy do-action answers to.
    static bool IsChainDesc(const char* desc);
    // Something other than the target lies within 600 ahead, on the middle
    // line or on one of the two lines 150 to either side.
    bool IsAttackPathBlocked();

protected:
    bool OffScreenOnlyForPlayer() const override { return true; }
};

class cAICharStChaseDoActEnemy : public cAICharStChaseDoActionEnt {
public:
    cAICharStChaseDoActEnemy(cEntity* entity, cAIComponent* creator, const stChaseDoActionParams& params)
        : cAICharStChaseDoActionEnt(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("CHASE DO ACTION ENT ENEMY CHAR STATE", cAICharStChaseDoActionEnt)
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    bool PeriodicTick() override;
    float GetStillTime() const { return m_stillTime; }

private:
    V3D m_lastPosition;
    float m_stillTime = 0.0f;
};

class cAICharStChaseEnemy : public cAICharStChaseSpec {
public:
    cAICharStChaseEnemy(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseSpec(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("CHASE ENEMY STATE CHAR", cAICharStChaseSpec)
    bool ChaseStep() override;
    // Standing (relaxed or strafing) after its first second, the enemy moves
    // by its chase step instead of the path's.
    void PathStep() override;
    void SteerToTarget() override;

    // The side of the idle side step last logged, and when (time in state).
    int idleStrafeLogged = 0;
    float idleStrafeLoggedAt = 0.0f;
};

// The later content's chase: its kinds keep a strafe side, a timer and a
// period here (each kind's constructor sets them), and share one strafing
// step over a row of their own values.
struct sEnemyStrafeRow {
    float checkDistance = 200.0f;
    float axis = 0.7f;
    float resetMin = 2.0f;
    float resetMax = 3.0f;
};

class cAICharStChaseEnemyDLC : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE ENEMY STATE CHAR DLC";
    cAICharStChaseEnemyDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // Its own text and the enemy chase's chase texts.
    static bool IsChainDesc(const char* desc);
    // Adds the step to the timer; past the period a side is drawn afresh.
    // A free side sets the strafe axis; a blocked one falls back to no side
    // and waits a reset value less than the period; no side runs the idle step.
    void StrafeStep(const sEnemyStrafeRow& row);

    int strafeSide = 0;
    float strafeTimer = 0.0f;
    float strafePeriod = 0.0f;

protected:
    virtual int ChooseStrafeSide();
    virtual void StrafeIdle();
};

class cAICharStGoToEnemy : public cAICharStGoTo {
public:
    cAICharStGoToEnemy(cEntity* entity, cAIComponent* creator, const stGoToParams& params)
        : cAICharStGoTo(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("GO TO ENEMY STATE CHAR", cAICharStGoTo)
    void OnArrive() override;
    void SteerAlongPath() override;
    // The placement's duration (0 becomes 0.1 s) and angles (the assigned
    // smart data's pose, else facing away from the destination towards the entity).
    static float PlacementDuration(float actionLength) { return actionLength == 0.0f ? 0.1f : actionLength; }
    bool PlacementAngles(const V3D& destination, V3D* angles) const;
};

class cAICharStLostPathChaseEnemy : public cAICharStLostPathChase {
public:
    cAICharStLostPathChaseEnemy(cEntity* entity, cAIComponent* creator, const stLostPathChaseParams& params)
        : cAICharStLostPathChase(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("LOST PATH CHASE CHAR ENEMY STATE", cAICharStLostPathChase)
    // In mode 1 the enemy first faces the chased entity: a turn in place, or
    // else steering towards it.
    void RecoverStep() override;
};

class cAICharStOrientEntEnemy : public cAICharStOrientEnt {
public:
    cAICharStOrientEntEnemy(cEntity* entity, cAIComponent* creator, const stOrientEntParams& params)
        : cAICharStOrientEnt(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("ORIENT ENT ENEMY STATE CHAR", cAICharStOrientEnt)
};

class cAICharStOrientPointEnemy : public cAICharStOrientPoint {
public:
    cAICharStOrientPointEnemy(cEntity* entity, cAIComponent* creator, const stOrientPointParams& params)
        : cAICharStOrientPoint(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("ORIENT POINT ENEMY STATE CHAR", cAICharStOrientPoint)
};

class cAICharStOrientWaitEnemy : public cAICharStOrientEnt {
public:
    enum { SIDE_NONE = 0, SIDE_RIGHT = 1, SIDE_LEFT = 2 };
    cAICharStOrientWaitEnemy(cEntity* entity, cAIComponent* creator, const stOrientEntParams& params)
        : cAICharStOrientEnt(entity, creator, params) {}
    AI_ENEMY_STATE_DESC("ORIENT WAIT ENEMY CHAR STATE", cAICharStOrientEnt)
    void SteerToTarget() override;
    bool UpdateInSight() override { return true; }
    bool CanStepLeft(float distance);
    bool CanStepRight(float distance);
    // One update of the side steps: the timer, a new side when due, the lateral control.
    void StepSides(float dt);
    int GetStepSide() const { return m_stepSide; }
    float GetStepTimer() const { return m_stepTimer; }

private:
    bool CanStepTo(const V3D& offset);
    void ChooseSide(float distance);
    int m_stepSide = SIDE_NONE;
    float m_stepTimer = 2.0f;
    float m_stepInterval = 2.0f;
};

#undef AI_ENEMY_STATE_DESC

// An enemy under patrol control turns in place towards the point before it
// steers; true when it turned.
bool AIEnemyPatrolTurn(cAICharStMov* state, const V3D& point);

// The running action's AI settings may hold the steering: an action that
// turns the body ("bRot") steers only while it is a turn step or lets the
// control orient it ("bForceEnableCtrlOrient"). True when the step ends here.
bool AIEnemyTurnRequestHolds(cAICharStMov* state);

// Fills the enemy state factory's rows of these states.
void InstallEnemyStateRows();
