// The rag doll ("RAGDOLL CHAR"): a doll that fights at close and middle
// range, sidesteps while it closes in, vomits bugs ("Vomit": the action's
// events and the level script make the "RagDollBugs") when one may be
// granted, and turns into a rolling ball on a script's request.
//
// Rag dolls share a bug timer and a creature budget: the budget falls by one
// per living rag doll, and a bug is granted only while it exceeds the living
// bugs, so rag dolls and bugs together stay below three.
//
// CRagdollBall: the ball a rag doll turns into. A sphere missile with the rag
// doll's model that falls, rolls and bounces under its own motion step (speed
// capped at 1500), heads for the player again on every third bounce, passes
// through team 3 and reports each hit to "RagDoll.DoBallDamage" (entities)
// and "RagDoll.HitBallFX" (every hit).
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/SphereMissileEntity.h"

class CRagdollBall;

namespace EntityType {
// 32-bit FNV-1a of "RagdollBall".
const uint32_t RagdollBall = 0xCE56F96Du;
} // namespace EntityType

class cAIRagDoll : public cAIEnemy {
public:
    static constexpr const char* kKind = "RagDoll";
    static constexpr const char* kDesc = "RAGDOLL CHAR";

    cAIRagDoll(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIRagDoll() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void DebugDraw() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    cEntity* GetAttackTarget(void* parameters) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    bool CanGenerateBug();
    bool IsBallSpaceFree();
    void BallTransform();
    void RevaluateAttack(cAICharStChaseDoActEnemy* state);

    // The ball, none before BallTransform or once the world deleted it.
    CRagdollBall* GetBall() const;
    void RecoverFromCatch();
    void OnCrazyEnd();

    static float BugGenerationTimer;
    static int CreatureBudget;
    static void ResetShared();

private:
    // Raises the life to a share of the action class's "Life" (never lowers it).
    void RestoreLife(float percent);
    // Hands the record to the chase do-action and arms its re-evaluation.
    void HandOver(cAICharStChaseDoActionEnt* state, stChaseDoActionParams& record, bool reevaluate);
    EntityRef m_ball;
};

class cAICharStChaseRagDoll : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE RAGDOLL STATE CHAR";
    cAICharStChaseRagDoll(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseRagDoll() override = default;
    static bool IsClassDesc(const char* desc);
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeSide = 0;
    float strafeTimer = 5.0f;
    float strafePeriod = 5.0f;

private:
    void PlayRelaxPose();
};

class CRagdollBall : public CSphereMissileEntity {
public:
    static constexpr const char* kModel = "Models/Chars/RagDoll/RagDoll.m3d";
    static constexpr float kMaxSpeed = 1500.0f;

    CRagdollBall(const char* name, float x, float y, float z);
    ~CRagdollBall() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    // The missile's debug sphere is not drawn for the ball.
    void DebugRender() override {}
    void UpdateTimers(float step) override;
    void NotifyHit(const V3D& point, const V3D& normal, cEntity* entity, const char* surface) override;
    bool TestCollision(float step, V3D* point, V3D* normal) override;

    void SteerAtPlayer();
    int GetBouncesSinceSteer() const { return bouncesSinceSteer; }

    int bouncesSinceSteer = 0;
};

cEntity* MakeRagdollBall(const char* name, float x, float y, float z);
// Registers the ball with the world's create-by-type operation.
void InstallRagdollBallClass();
