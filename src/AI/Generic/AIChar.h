// cAIChar ("AI CHAR"): the AI of a walking character. It owns the state
// controller and makes the character's states by description, keeps the
// character's vision (a point and a direction from a node of its model,
// refreshed every 0.1 s of AI time after a random first delay), answers
// view-angle tests, holds the switches that let the movement states turn,
// walk and strafe the character, and keeps bit 0x20 of the character's
// movement collision flags in step with whether it flies.
#pragma once

#include "AI/Generic/AI.h"
#include "AI/Generic/AIState.h"

class cAIStateController;
class cAICharBehaviour;
class cWalkCharEntity;

// What a movement state tells of where it goes.
class IAIMoveObjective {
public:
    virtual ~IAIMoveObjective() = default;
    virtual V3D GetMoveObjective() const = 0;
};

class cAIChar : public cAIMove {
public:
    cAIChar(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    const char* GetDesc() const override { return "AI CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI CHAR")) || cAIMove::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool CanUpdateSubComponents() override { return GetStateController() != nullptr; }
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    cAIComponent* CreateComponentFor(const char** desc, void* parameters, cAIComponent* requester) override;
    void DebugDraw() override;
    // The update entries: with a step (stored, then Update) and restarting
    // (the tree's update counts reset, then Update).
    bool UpdateWithStep(float step);
    bool RestartUpdate();
    // The second pass of the step.
    void SetStep(float step) override;
    bool Think(float step) override;
    // The first, full pass of the step.
    void ResetForStep(float step) override;

    // Added operations, in slot order.
    virtual void UpdateEntityFlags();
    virtual V3D GetVisionPoint() const;
    virtual bool IsVertRotActive() const { return CanRotate() && m_vertRot; }
    virtual bool GetEnableVertRot() const { return m_vertRot; }
    virtual void SetEnableVertRot(bool on) { m_vertRot = on; }
    virtual bool IsHorizRotActive() const { return CanRotate() && m_horizRot; }
    virtual bool GetEnableHorizRot() const { return m_horizRot; }
    virtual void SetEnableHorizRot(bool on) { m_horizRot = on; }
    virtual bool IsVelActive() const { return m_vel; }
    virtual bool GetEnableVel() const { return m_vel; }
    virtual void SetEnableVel(bool on) { m_vel = on; }
    virtual bool IsStrActive() const { return m_str; }
    virtual bool GetEnableStr() const { return m_str; }
    virtual void SetEnableStr(bool on) { m_str = on; }
    virtual int GetVisionMode() const { return 3; }
    virtual float GetWalkTestLimit() const { return -1.0f; }
    virtual float GetShirkMargin() const;
    virtual void CheckAmmo(bool first, bool second);
    virtual void EnsureStateController();
    virtual cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner);
    virtual void OnEntitySet(cEntity* entity, bool bind);
    virtual bool SetInHelper();
    virtual V3D GetFacingDirection() const;
    virtual bool CanRotate() const { return true; }

    // Vision and view.
    V3D GetViewDirection() const;
    V3D GetModelViewDirection() const;
    void UpdateVision();
    V3D GetEyePoint(bool* fromNode = nullptr) const;
    V3D GetEyeDirection(bool* fromNode = nullptr) const;
    bool IsInViewAngle(const cEntity* target, float angle) const;
    bool IsInViewAngleXZ(const cEntity* target, float angle) const;
    bool IsInModelViewAngleXZ(const cEntity* target, float angle) const;
    float GetMaxVelRot() const;
    bool IsNearGraph() const;
    V3D GetMoveObjective();

    cAIStateController* GetStateController() const;
    cWalkCharEntity* GetWalkChar() const;
    V3D GetVisionNodePoint() const { return m_nodePoint; }
    V3D GetVisionNodeDirection() const { return m_nodeDir; }
    float GetThinkTimer() const { return m_thinkTimer; }
    void SetThinkTimer(float t) { m_thinkTimer = t; }
    bool GetIgnoreAnimRot() const { return m_ignoreAnimRot; }
    void SetIgnoreAnimRot(bool on) { m_ignoreAnimRot = on; }
    bool IsFrozen() const { return m_frozen; }
    bool IsEntityBound() const { return m_entityBound; }
    void SetFrozen(bool on) { m_frozen = on; }

private:
    void ReadVisionNode();

    V3D m_eyePoint;
    V3D m_eyeDir;
    V3D m_nodePoint;
    V3D m_nodeDir;
    float m_thinkTimer;
    bool m_eyeFromNode;
    bool m_vertRot;
    bool m_horizRot;
    bool m_vel;
    bool m_str;
    float m_maxVelRot;
    cAIComponent* m_controller; // owned by the tree
    bool m_entityBound;
    bool m_ignoreAnimRot;
    bool m_frozen;
};

// A walking character's default AI (EnableDefaultAI) is a cAIChar built
// with the description as its behaviour.
void InstallWalkCharDefaultAI();

int& ShowOrientAIValue();
int& ShowVisionAIValue();
float MarginShirkCharAIValue();
