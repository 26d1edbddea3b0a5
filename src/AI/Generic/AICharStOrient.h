// States that keep a character in place: facing an entity, facing a point,
// standing still.
#pragma once

#include "AI/Generic/AICharStMov.h"

class cAIActionMove;

struct stOrientEntParams {
    cEntity* pTarget = nullptr;
    float fTurnSpeed = 0.0f;
    void Set(cEntity* target, float turnSpeed) {
        pTarget = target;
        fTurnSpeed = turnSpeed;
    }
    bool IsValid() const { return pTarget && fTurnSpeed >= 0.0f; }
};

struct stOrientPointParams {
    V3D vPoint;
    bool bOrient3D = false;
    float fTurnSpeed = 0.0f;
    void Set(const V3D& point, bool orient3D, float turnSpeed) {
        vPoint = point;
        bOrient3D = orient3D;
        fTurnSpeed = turnSpeed;
    }
    bool IsValid() const { return fTurnSpeed >= 0.0f; }
};

// The AI settings of the action the character plays (null without one).
const cAIActionMove* AICurrentActionAI(const cAICharStMov* state);
// True when the current action moves the character by displacement or rotation.
bool AICurrentActionMoves(const cAICharStMov* state);

class cAICharStOrientEnt : public cAICharStMov {
public:
    cAICharStOrientEnt(cEntity* entity, cAIComponent* creator, const stOrientEntParams& params);
    ~cAICharStOrientEnt() override { m_target.Reset(); }

    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetDesc() const override { return "ORIENT ENT CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "ORIENT ENT CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    void DebugDraw() override;
    cEntity* GetTargetEntity() const override { return m_target.Get(); }

    virtual void GetParams(stOrientEntParams* out) const;
    virtual bool SetParams(const stOrientEntParams& params);
    virtual void SteerToTarget();
    virtual void ClearStrafe();
    virtual bool UpdateInSight();

    bool IsInSight() const { return m_inSight; }

protected:
    stOrientEntParams m_params;
    EntityRef m_target;
    bool m_inSight;
    cSlotController m_sightTimer;
};

class cAICharStOrientPoint : public cAICharStMov {
public:
    cAICharStOrientPoint(cEntity* entity, cAIComponent* creator, const stOrientPointParams& params);

    const char* GetDesc() const override { return "ORIENT POINT CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "ORIENT POINT CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    cEntity* GetTargetEntity() const override { return nullptr; }
    virtual void SteerToPoint();

    const V3D& GetDirection() const { return m_direction; }

protected:
    void ComputeDirection();
    stOrientPointParams m_params;
    V3D m_direction;
};

// Stands still; the state a character falls back to. Reports STOPPED once
// per activation when the character has come to rest.
class cAICharStStatic : public cAICharStMov {
public:
    cAICharStStatic(cEntity* entity, cAIComponent* creator) : cAICharStMov(entity, creator) {}
    const char* GetDesc() const override { return "STATIC STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "STATIC STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    cEntity* GetTargetEntity() const override { return nullptr; }
};

// Turns toward a direction as the orient states do: an in-place turn when
// one starts, no steering while a rotating action plays (unless it allows
// it), else the movement state's steering.
void AISteerToDirection(cAICharStMov* state, const V3D& direction, float turnSpeed);
