// The second dark lord ("DARKLORD2 CHAR"): a flying boss. Its movement is
// its steering control cAIDarklord2SteerCtrl ("DARKLORD2 STEERING CONTROL
// CHAR"), driven by `SteerState`: 0 rises to 800 units above the point where
// the control started, 3 hovers there, 1 (its attack turn) sinks back to 100
// units above it, 2 fires the ray for "MaxTimeWithRay" seconds. While it
// prepares and fires the ray the vampire warriors of "ENEMIES" are held
// back; its chase queues them again. The cameras are the level's: the
// "Darklord2." hooks.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AIEnemy.h"

class cAIDarklord2SteerCtrl;

class cAIDarklord2 : public cAIEnemy {
public:
    static constexpr const char* kDesc = "DARKLORD2 CHAR";
    enum { STEER_NONE = -1, STEER_STANDARD = 0, STEER_PREPARE = 1, STEER_RAY = 2, STEER_HOVER = 3 };
    // Seconds after each activation in which it neither attacks nor taunts.
    static constexpr float kGrace = 10.0f;

    cAIDarklord2(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIDarklord2() override;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override { cAIChar::DebugDraw(); }
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool CanSayTaunt() override;
    // It never goes static.
    void StartSpecialStateFor(float duration, int kind) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    // It flies where its control takes it: no walk back into an area.
    void StartReturnToArea() override {}

    virtual void CreateSteeringControl();

    void SetSteerState(int state);
    int GetSteerState() const { return SteerState; }
    cAIDarklord2SteerCtrl* GetSteerCtrl() const { return m_steer; }
    void ForgetSteerCtrl() { m_steer = nullptr; }
    bool InGrace() const;

    int SteerState = STEER_NONE;
    float activationTime = -1000.0f;

private:
    cAIDarklord2SteerCtrl* m_steer = nullptr; // owned by the state controller
};

class cAIDarklord2SteerCtrl : public cAISteeringControl {
public:
    static constexpr const char* kDesc = "DARKLORD2 STEERING CONTROL CHAR";
    static constexpr float kHoverHeight = 800.0f;
    static constexpr float kRayHeight = 100.0f;

    cAIDarklord2SteerCtrl(cEntity* entity, cAIComponent* creator);
    ~cAIDarklord2SteerCtrl() override;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    void DebugDraw() override {}
    V3D ComputeSteering(float step) override;
    // No walk factor from the velocity: it flies.
    void ApplyToControl() override {}
    void OnStart() override;
    // Moves by the velocity in the rising and sinking states and faces the player.
    void ApplyVelocity(float step) override;
    void ForgetOwner() { owner = nullptr; }

    cAIDarklord2* owner = nullptr;
    float stateTimer = 0.0f;
    V3D startPoint;
};
