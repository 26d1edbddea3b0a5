// cAIFairy ("FAIRY CHAR"): the AI of one of the player's fairies, a small
// flying ally. All flight and targeting is in its steering state
// cAIFairySteerCtrl ("FAIRY STEERING CONTROL CHAR"): it picks an enemy and
// either enthrals it by hovering over it (normal mode) or dashes at it
// (light magic), wanders near the player when nothing is left, is frightened
// by enemies it cannot touch, and flies home to be taken in again. The
// "Fairy." script hooks play the sounds and effects and apply the damage.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AICharSpec.h"
#include "Global/Name.h"

class cAIEnemy;
class cAIFairySteerCtrl;

class cAIFairy : public cAICharSpec {
public:
    cAIFairy(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIFairy() override;

    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    const char* GetDesc() const override { return "FAIRY CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FAIRY CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;

    virtual void CreateSteeringControl();

    // The steering control, made first when there is none yet.
    cAIFairySteerCtrl* Steering();
    float GetEnergy();
    void SetEnergy(float value);
    void ConsumeLightPower(bool light);
    void DestroyFairy();
    // The record's calls, passed to the steering control.
    void Launch();
    void ForceReturn();
    // Forgets the target, except while the world is being cleared.
    void ClearTarget();

    cEntity* GetOwner() const;
    void SetOwner(cEntity* owner);
    // The target enemy's entity, null when none (or gone).
    cEntity* GetTargetEntity() const;

    float maxActionDist = 5000.0f;
    int index = 0;
    CName targetName;

private:
    cWeakRef m_steering; // owned by the state controller
    cWeakRef m_owner;
};

class cAIFairySteerCtrl : public cAISteeringControl {
public:
    enum { ST_IDLE, ST_APPROACH, ST_ATTACK, ST_RETURN, ST_WANDER, ST_FRIGHTENED };
    enum { RATE_NONE, RATE_ELIGIBLE, RATE_INVULNERABLE, RATE_IGNORED };

    cAIFairySteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "FAIRY STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FAIRY STEERING CONTROL CHAR")) || cAISteeringControl::IsThisYourDesc(desc);
    }
    void DebugDraw() override {}
    V3D ComputeSteering(float dt) override { return ComputeForce(dt); }
    void ApplyToControl() override {}
    void ApplyVelocity(float dt) override { UpdateMotion(dt); }

    V3D ComputeForce(float step);
    void UpdateMotion(float step);
    void Bind();

    void Launch();
    void ForceReturn();
    void SwitchToLightMagic();
    void SwitchToNormal();
    void PlaceAtOwner();
    void DestroyFairy();

    int RateTarget(cAIEnemy* enemy) const;
    cAIEnemy* FindBestTarget(bool allowBusy, int* status) const;
    void ChooseTarget(bool goHomeIfNone);

    // The target's entity and AI looked up by name; null when either is gone.
    cEntity* TargetEntity() const;
    cAIEnemy* TargetAI() const;

    bool frightenedEffect = false;
    cAIFairy* fairy = nullptr;
    int state = ST_IDLE;
    CName targetName;
    float energy = 0.0f;
    float bobPhase = 0.0f;
    int mode = 0;
    float rallyTime = 0.0f;
    V3D rallyPoint;
    float stateTimer = 0.0f;
    V3D hoverPoint;
    int hopCount = 0;
    bool hover = false;
    float lastScreamTime = 0.0f;
    float frightenedTime = 0.0f;

private:
    struct sRateContext;
    int Rate(cAIEnemy* enemy, sRateContext* context) const;
    V3D Position() const;
    cEntity* Owner() const;
    void PickHoverPoint(float low, float high, float height);
    void StartFairyAttack();
    void EndFairyAttack();
    void PerformDamage();
    void FrightenedEffects();
    bool IsInvulnerableForMode(const cAIEnemy* enemy) const;
    void CallHook(const char* function, const char* second = nullptr, const float* number = nullptr) const;
    V3D ApproachNormal(float step);
    V3D AttackNormal(float step);
    V3D ApproachLight(float step);
    V3D AttackLight();
    V3D Return();
    V3D Wander(float step);
    V3D Frightened(float step);
};
