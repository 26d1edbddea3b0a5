// The small troll ("TROLL SMALL CHAR"): a light enemy that keeps its
// distance, strafes and idles in combat poses, throws the rocks it picks up
// (smart objects of the level), charges with run attacks when it holds none
// and uses melee blows close by or against a mounted player. It runs away
// when the player faces it from close by, cowers when it finds no way out,
// and heavier enemies of its own team push it aside instead of hurting it.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

#include <vector>

class cAITrollSmall : public cAIEnemy {
public:
    // The escape candidates must lie this far from the troll and from the player.
    static constexpr float kMinEscapeRun = 300.0f;
    static constexpr float kSafeDistance = 500.0f;

    cAITrollSmall(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAITrollSmall() override = default;

    const char* GetDesc() const override { return "TROLL SMALL CHAR"; }
    bool IsThisYourDesc(const char** desc) override { return IsClassDesc(desc ? *desc : nullptr) || cAIEnemy::IsThisYourDesc(desc); }
    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, "TROLL SMALL CHAR"); }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The escape run's step and the facing step.
    void OnGoToOrientThink() override;
    bool OnOrientEntThink(cAIComponent* state) override;
    // The small troll never blocks or dodges in reaction to a player attack.
    void OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) override;
    // Teammates in the way count only when the target was near at the last choice.
    bool IsPathBlockedByTeammate() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override { StartMeleeAttack(); }
    void ChooseAttackAgainstCover() override { StartRangedAttack(); }
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override;

    virtual bool TryEscape();
    virtual void StartEscape();
    // A reachable point away from the threat, false when none.
    virtual bool FindEscapePoint(const V3D& threat, V3D* out);
    virtual bool TeammateNearPoint(const V3D& point);
    virtual void EndEscape();
    virtual bool TryStartAttack();
    virtual void StartMeleeAttack();
    virtual void StartRangedAttack();
    virtual bool IsBackFree();
    // The push of a heavier teammate standing at the position.
    virtual void OnPushed(const V3D& pusher);

    bool IsEscaping() const { return escaping; }
    bool IsFacingPlayer() const { return facingPlayer; }
    float GetLastTargetDistance() const { return lastTargetDistance; }

    float lastTargetDistance = 0.0f;
    bool escaping = false;
    V3D escapeCandidates[5];
    bool facingPlayer = false;
    float minEscapeRun = kMinEscapeRun;
    float safeDistance = kSafeDistance;

protected:
    // The chase of the player in the band after an escape.
    bool InstallChase(cEntity* target, float nearDistance, float farDistance);
    // Writes the attack into the record and the chase do-action state.
    bool WriteAttack(const char* action, float minimum, float maximum, float maxVertical, bool chase);
    const char* PickKey() const;
    // The places and movement destinations of the other team members.
    void GatherTeammatePoints(std::vector<V3D>* points);
    bool IsNearAny(const std::vector<V3D>& points, const V3D& point) const;
    std::vector<V3D> m_teamPoints;
};

// The small troll's turns on the spot: its own turn actions, the "Escape"
// variants while it escapes, never while the running action moves or
// rotates the body.
struct sTrollSmallTurns {
    static bool IsTurnInPlaceAnim(const cAICharStMov* state, const char* action);
    static bool TryTurnInPlace(cAICharStMov* state, const V3D& direction, float value);
    static bool ChooseTurn(cAICharStMov* state, const V3D& direction, float value);
    // The steering prelude: true when the step ends here.
    static bool SteeringHolds(cAICharStMov* state, const V3D& target);
};

#define TROLL_SMALL_TURNS                                                                                              \
    bool IsTurnInPlaceAnim(const char* action) const override {                                                       \
        return sTrollSmallTurns::IsTurnInPlaceAnim(this, action);                                                      \
    }                                                                                                                  \
    bool TryTurnInPlace(const V3D& direction, float value) override {                                                  \
        return sTrollSmallTurns::TryTurnInPlace(this, direction, value);                                               \
    }                                                                                                                  \
    bool ChooseTurn(const V3D& direction, float value) override {                                                      \
        return sTrollSmallTurns::ChooseTurn(this, direction, value);                                                   \
    }

class cAICharStChaseTrollSmall : public cAICharStChaseEnemy {
public:
    cAICharStChaseTrollSmall(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE TROLL SMALL STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE TROLL SMALL STATE CHAR")) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    TROLL_SMALL_TURNS
    void SteerToTarget() override;
    bool ChaseStep() override;
    bool IsRelaxAction(const char* name) const override;
    virtual void ChooseStrafeSide();
    virtual void PlayCombatIdle();

    int strafeSide = 0;
    float strafeTimer = 1.5f;
    float strafePeriod = 1.5f;
};

class cAICharStGoToTrollSmall : public cAICharStGoToEnemy {
public:
    cAICharStGoToTrollSmall(cEntity* entity, cAIComponent* creator, const stGoToParams& params)
        : cAICharStGoToEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "GO TO TROLL SMALL STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "GO TO TROLL SMALL STATE CHAR")) || cAICharStGoToEnemy::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    TROLL_SMALL_TURNS
    void SteerAlongPath() override;
};

class cAICharStOrientPointTrollSmall : public cAICharStOrientPointEnemy {
public:
    cAICharStOrientPointTrollSmall(cEntity* entity, cAIComponent* creator, const stOrientPointParams& params)
        : cAICharStOrientPointEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "ORIENT POINT TROLL SMALL STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "ORIENT POINT TROLL SMALL STATE CHAR")) ||
               cAICharStOrientPointEnemy::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    TROLL_SMALL_TURNS
    void SteerToPoint() override;
};

#undef TROLL_SMALL_TURNS
