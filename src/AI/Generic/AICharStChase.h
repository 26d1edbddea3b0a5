// cAICharStChase ("CHASE CHAR STATE"): follows an entity that may itself
// move and keeps it inside a distance band: walks when it is farther than
// the upper bound, stands inside the band, steps back when it comes nearer
// than the lower bound. It moves along a planned path or, near a visible or
// straight-reachable target, straight at it, side-steps a target circling a
// standing chaser, and hands path failures to the two lost-path states.
#pragma once

#include "AI/Generic/AICharStGoTo.h"

#include <cstdint>

class cAIObject;

struct stChaseParams {
    float fMaxDist = 0.0f;
    float fMinDist = 0.0f;
    float fSpeed = 0.0f;
    cEntity* pTarget = nullptr;
    float fTurnSpeed = 0.0f;
    int32_t bCheckWay = 0;

    // The lower bound comes before the upper one here, unlike the fields.
    void Set(cEntity* target, float minDist, float maxDist, float speed, float turnSpeed, bool checkWay) {
        pTarget = target;
        fMinDist = minDist;
        fMaxDist = maxDist;
        fSpeed = speed;
        fTurnSpeed = turnSpeed;
        bCheckWay = checkWay ? 1 : 0;
    }
    // Every comparison fails for a NaN.
    bool IsValid() const {
        return pTarget && fMinDist >= 0.0f && fMaxDist >= 0.0f && fMaxDist >= fMinDist && fSpeed >= 0.0f &&
               fTurnSpeed >= 0.0f;
    }
};

class cAICharStChase : public cAICharStMov {
public:
    cAICharStChase(cEntity* entity, cAIComponent* creator, const stChaseParams& params);
    ~cAICharStChase() override;

    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetDesc() const override { return "CHASE CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    void DebugDraw() override;
    cEntity* GetMoveTarget() override { return m_target.Get(); }

    // Added operations, in slot order.
    virtual void GetParams(stChaseParams* out) const;
    virtual bool SetParams(const stChaseParams& params);
    virtual void SteerToTarget();
    virtual void SteerAlongPath();
    virtual bool ChaseStep();
    virtual void SetSpeed(float speed);
    virtual void KeepDistance();
    virtual void GetTargetDirection(V3D* direction, V3D* point);
    virtual void WalkStep();
    virtual void PathStep();
    virtual bool ChaseUpdate();
    virtual bool UpdateSideStep();

    cEntity* GetTargetEntity() const override { return m_target.Get(); }
    void SetDirectDist(float distance) { m_directDist = distance; }
    float GetDirectDist() const { return m_directDist; }
    bool IsDirectMode() const { return m_directMode; }
    bool MayBackOff() const { return m_mayBackOff; }
    // Whether its last periodic line check to the target passed (true until the first).
    bool IsLineClear() const { return m_lineClear; }
    // Whether it has been activated once.
    bool HasStarted() const { return m_started; }
    bool IsRecovering() const { return m_recovering; }
    bool IsSideStepArmed() const { return m_sideStepArmed; }
    float GetSideStepTime() const { return m_sideStepTime; }
    int GetSide() const { return m_side; }
    float GetStillTime() const { return m_stillTime; }

    enum {
        T_DIRECT_CHECK,
        T_NEAR_REPLAN,
        T_ENTER_DIRECT,
        T_PATH_CHECK,
        T_FORCED_REPLAN,
        T_SIDE_STEP,
        T_BACK_OFF,
        T_COUNT
    };
    cSlotController& Timer(int which) { return m_timers[which]; }

protected:
    bool UpdateApproachMode();
    bool RefreshPath();
    bool PlanToTarget();
    void SetStraightToTarget();
    bool WayTest();
    bool ViewTest();
    float BodyGap() const;
    float WalkGap() const;
    V3D TargetPosition() const;
    bool OnLabelledLink() const;
    void Steer(const V3D& direction);
    void StartLostPathChase();
    void StartLostPath();
    void ApplySideStep();
    float Step() const;

    stChaseParams m_params;
    EntityRef m_target;
    cAIObject* m_ownAI;
    float m_directDist;
    bool m_directMode;
    bool m_mayBackOff;
    bool m_lineClear = true;
    bool m_started = false;
    bool m_sideStepArmed;
    float m_sideStepTime;
    int m_side;
    V3D m_sideStartSelf;
    V3D m_sideStartTarget;
    float m_stillTime;
    bool m_recovering;
    cSlotController m_timers[T_COUNT];
};
