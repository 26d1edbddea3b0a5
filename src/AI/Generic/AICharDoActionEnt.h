// cAICharDoActionEnt ("DO ACTION ENT CHAR"): makes a walking character act
// on a target entity while the target stands within a distance band, a
// height band and a view angle and the way to it is clear: it plays a named
// action, holds one button of the character's control, or calls a script
// handler once.
#pragma once

#include "AI/Generic/AIComponent.h"
#include "Entities/Entity.h"
#include "Global/Name.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>

class cAIObject;
struct sCtrlButton;
struct sWalkCharControl;

struct stDoActionParams {
    cEntity* pTarget = nullptr;
    float fMinDist = 0.0f;
    float fMaxDist = 0.0f;
    float fMinVert = 0.0f;
    float fMaxVert = 0.0f;
    CName sAction;
    CName sActionEndLoop;
    int32_t bActionStopped = 0;
    int32_t iMode = 0; // 0 "Hit", 1 "Jump", 2 "Use", 3 "Shot", 4 "Special"
    float fAngle = 0.0f;
    int32_t bCheckWay = 0;

    void Set(cEntity* target, float minDist, float maxDist, const char* action, bool actionStopped, float angle,
             int mode, const char* actionEndLoop, bool checkWay, float minVert, float maxVert) {
        pTarget = target;
        fMinDist = minDist;
        fMaxDist = maxDist;
        sAction = action;
        bActionStopped = actionStopped ? 1 : 0;
        fAngle = angle;
        iMode = mode;
        sActionEndLoop = actionEndLoop;
        bCheckWay = checkWay ? 1 : 0;
        fMinVert = minVert;
        fMaxVert = maxVert;
    }
    // Every comparison fails for a NaN.
    bool IsValid() const;
};

// An action name that names no action: empty or a single blank.
bool AIIsNoActionName(const CName& name);

class cAICharDoActionEnt : public cAIComponent {
public:
    cAICharDoActionEnt(cEntity* entity, cAIComponent* creator, const stDoActionParams& params);
    ~cAICharDoActionEnt() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetDesc() const override { return "DO ACTION ENT CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT CHAR")) || cAIComponent::IsThisYourDesc(desc);
    }
    bool SetEnable(bool enable) override;
    bool OnActivate() override;
    void OnTerminate() override;
    bool PeriodicTick() override;

    // Added operations, in slot order.
    virtual void GetParams(stDoActionParams* out) const;
    virtual bool SetParams(const stDoActionParams& params);
    virtual bool CanDoAction();
    virtual bool IsInPosition();
    virtual float AngleToPoint(cEntity* entity, const V3D& point);
    virtual float AngleToPointXZ(cEntity* entity, const V3D& point);

    void SetActionHandler(const char* name);
    // A new action name, unchecked; a different one ends the present action first.
    void ChangeAction(const char* name);
    cEntity* GetTargetEntity() const { return m_target.Get(); }
    bool IsHandlerReady() const { return m_handlerReady; }
    float GetStandTime() const { return m_standTime; }
    float GetActionTime() const { return m_actionTime; }

protected:
    sCtrlButton* Button() const;
    bool ButtonPressed() const;
    void SetButton(bool on);
    void Release();
    void StopAction();
    bool ActionRuns() const;
    bool RunningActionLoops() const;
    bool PlayNamed(const CName& name, bool force);
    bool AIObjectAlive() const;

    cEntity* m_owner;
    stDoActionParams m_params;
    EntityRef m_target;
    cAIObject* m_ownAI;
    cPy_Function m_handler;
    bool m_handlerReady;
    float m_standTime;  // computed, read by derived kinds only
    float m_actionTime; // computed, read by derived kinds only
    int m_spare;
    sWalkCharControl* m_control;
};

// NotShootAI (integer, default 0): non-zero keeps every do-action component
// from acting.
int& NotShootAIValue();
