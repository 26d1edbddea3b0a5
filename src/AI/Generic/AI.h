// cAI ("AI BASE"): the root of an entity's AI tree, the AI object the entity
// holds. It binds the entity to its script behaviour and its team, keeps an
// own and a script enable flag (the component is enabled only while both
// are set), runs the behaviour's handlers on creation, activation,
// assignment, damage and death, and carries the time step of the current
// update. The entity drives it in two passes per simulation step: the first
// (StepAndUpdate) is the full pass of the tree, the second (SetStep) only
// the components' OnUpdateLimit.
//
// cAIMove ("AI MOVE"): the moving AI from which the walking character's AI
// derives.
#pragma once

#include "AI/Generic/AIComponent.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"

#include <functional>

class cAIBehaviour;
class cPy_Function;
class cAITeam;

class cAI : public cAIComponent, public cAIObject {
public:
    cAI(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAI() override;

    // Script members.
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    const char* GetDesc() const override { return "AI BASE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI BASE")) || cAIComponent::IsThisYourDesc(desc);
    }
    // The own enable flag; the component follows (own and script enable).
    bool SetEnable(bool enable) override;
    bool IsEnabled() const override { return cAIComponent::IsEnabled(); }
    bool OnActivate() override;
    void DebugDraw() override;

    // What the entity calls.
    void Release() override { DestroyWhenIdle(); }
    cBaseScriptType* GetScriptObject() override { return this; }
    void OnAssignToEnt(cEntity* entity) override;
    bool IsTreeUpdating() const override { return IsUpdating(); }
    cEntity* GetUserEntity() const override { return GetEntity(); }
    float GetStep() const override { return lastStepTime; }
    void StepAndUpdate(float step) override;

    // Added operations, in slot order.
    virtual cAIBehaviour* GetBehaviour() const;
    virtual bool SetScriptEnable(bool enable);
    virtual bool CanFly() const;
    // The walking character's actions are locked while its class or current
    // action flies (the only lock its action data carries).
    bool IsEntityActionLocked() const { return CanFly(); }
    virtual void SetHelper(cEntity* helper);
    virtual V3D GetEntityPosition() const;
    void SetStep(float step) override;
    virtual bool BeginStep(float step);
    void OnEntityDeleted() override {}
    virtual void OnHook(int a, int b, int c, int d, int e, int f, int g) {
        (void)a, (void)b, (void)c, (void)d, (void)e, (void)f, (void)g;
    }
    void OnBeforeDamage(int damage, const char* attacker) override {
        (void)damage;
        (void)attacker;
    }
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    virtual void OnCreate();
    virtual void OnActivateEvent();
    virtual void OnAssignToEntEvent();
    virtual bool Think(float step) {
        (void)step;
        return true;
    }
    virtual void Disable();
    virtual void OnEntityAssigned(cEntity* entity);
    virtual void ResetForStep(float step);

    // The steps the entity calls: Step records the step and answers whether
    // the tree runs now (a dead entity's AI is disabled for good).
    bool Step(float step);

    bool IsStepped() const { return m_stepped; }
    bool GetScriptEnable() const { return m_scriptEnable; }
    bool GetOwnEnable() const { return m_ownEnable; }
    cEntity* GetHelper() const { return m_helper.Get(); }
    bool IsInHelper() const { return m_inHelper; }
    void SetInHelperFlag(bool on) { m_inHelper = on; }
    cAITeam* GetTeam() const { return m_team; }
    void SetTeam(cAITeam* team) { m_team = team; }

    // Through the entity's AI object when it has one, else its own position.
    static void GetAIPosition(V3D* out, const cEntity* entity);
    // Body gap to the other entity, never below 0.
    float GetDistanceTo(const cEntity* other) const;
    // As GetDistanceTo for a flyer or a non-walking entity; else the floor
    // distance less both body radii, never below 0.
    float GetWalkGapTo(const cEntity* other) const;

protected:
    // Calls a behaviour handler with the entity's name first; fill pushes the rest.
    void CallHandler(int which, const std::function<void(cPy_Function&)>& fill = nullptr);

private:
    void ApplyEnable();

    bool m_ownEnable;
    bool m_scriptEnable;
    cWeakRef m_behaviour;
    bool m_stepped;
    EntityRef m_helper;
    bool m_inHelper;
    cAITeam* m_team;
    CName m_metaTeamEnemies;
};

class cAIMove : public cAI {
public:
    cAIMove(cEntity* entity, cAIComponent* creator, const char* behaviourName) : cAI(entity, creator, behaviourName) {}
    const char* GetDesc() const override { return "AI MOVE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI MOVE")) || cAI::IsThisYourDesc(desc);
    }
    virtual void SetEntity(cEntity* entity, bool notify) {
        if (notify)
            OnEntityAssigned(entity);
    }
};

// The AI framework's debug settings.
int ShowAIValue();
int& ShowAnimAIValue();
const char* ShowAIFilterName();
float MinAngleSearchPointCharAIValue();

// The game frame's AI debug pass: while `ShowAI` is on, the AI of every
// active entity of the world draws its debug view.
void DrawWorldAIDebug();
