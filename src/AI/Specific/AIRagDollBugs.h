// The rag doll's bugs ("RAGDOLLBUGS CHAR"): small creatures a rag doll
// vomits and the black knight calls up. They walk no paths: one steering
// control ("RAGDOLL BUGS STEERING CONTROL CHAR") drives each bug after the
// player, lets one bug at a time charge, can glue a bug onto the player
// (matching) and the bug dies of old age unless it matches. Bugs whose
// entity names contain "BlackNight" steer with their own, faster numbers.
//
// All bugs share a live count, the matching flag, an attack timer and a
// match cooldown; every bug's step advances the two timers, so they run as
// many times faster as there are bugs.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AIEnemy.h"
#include "Entities/Entity.h"
#include "Global/ParamFunctor.h"

class cAIRagDollBugsSteerCtrl;

class cAIRagDollBugs : public cAIEnemy {
public:
    static constexpr const char* kKind = "RagDollBugs";
    static constexpr const char* kDesc = "RAGDOLLBUGS CHAR";

    cAIRagDollBugs(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIRagDollBugs() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return kDesc; }
    // Not an "ENEMY CHAR": the enemy-wide queries pass bugs by.
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void DebugDraw() override;
    bool Think(float step) override;
    void UpdateEntityFlags() override {}
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool CanGoCrazy(int) override { return false; }

    virtual void StartSteeringState();

    cAIRagDollBugsSteerCtrl* GetSteerCtrl();
    cEntity* GetParent() const { return m_parent.Get(); }
    void SetParent(cEntity* parent);

    // Shared by every bug; the rag doll and the black knight read the first two.
    static int LiveBugCount;
    static bool AlreadyMatching;
    static float AttackTimer;
    static float MatchCooldown;
    // Back to the start values (level reset, tests).
    static void ResetShared();

    float lifeTimer = 0.0f;
    float lifeTime = 1000.0f;

private:
    // A reference: a deleted parent reads as none.
    EntityRef m_parent;
    bool m_timedOut = false;
};

class cAIRagDollBugsSteerCtrl : public cAISteeringControl {
public:
    static constexpr const char* kDesc = "RAGDOLL BUGS STEERING CONTROL CHAR";
    enum { WANDER_FATHER = 0, WANDER_PLAYER, WANDER_NEAR_PLAYER, ATTACK_PLAYER, MATCH_PLAYER };
    static const char* StateName(int state);

    cAIRagDollBugsSteerCtrl(cEntity* entity, cAIComponent* creator);
    ~cAIRagDollBugsSteerCtrl() override;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyToControl() override;
    void OnStart() override;
    void ApplyVelocity(float step) override;

    bool ChangeState(int state);
    void SteerStep(float step);
    void WanderPlayer();

    cEntity* GetParent() const { return m_parent.Get(); }
    void SetParent(cEntity* parent);

    cAIRagDollBugs* ai = nullptr;
    int state = WANDER_PLAYER;
    float totalTime = 0.0f;
    float timeInState = 0.0f;
    V3D home;
    V3D facing{0.0f, 0.0f, -1.0f};
    float closestDistance = 999999.875f;
    // 1 for ordinary bugs, 0 for the black knight's.
    int functorIndex = 1;
    V3D output;

private:
    EntityRef m_parent;
    IParamFunctor<float>* m_step[2];
};
