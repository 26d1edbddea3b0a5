// cAIPatrolControl ("AI PATROL CONTROL"): walks a character along a chain of
// patrol points. It sends the character to the target point with a
// go-to-orient state, waits there the point's "timeToStay", tells its parent
// of the arrival, moves on and turns back at the chain's ends. The points are
// held weakly: a deleted point empties the reference, and an emptied target
// stops the walk.
#pragma once

#include "AI/Generic/AICharStMov.h"
#include "Global/Script/BaseScriptType.h"

class cHelperFPS;

class cAIPatrolControl : public cAICharStMov {
public:
    cAIPatrolControl(cEntity* entity, cAIComponent* creator);

    static bool IsClassDesc(const char* desc);
    const char* GetDesc() const override { return "AI PATROL CONTROL"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI PATROL CONTROL")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool PeriodicTick() override;
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    cEntity* GetMoveTarget() override { return nullptr; }

    void PatrolStep(float dt);
    void NextPoint();

    cHelperFPS* GetCurrentPoint() const;
    cHelperFPS* GetTargetPoint() const;
    void SetCurrentPoint(cHelperFPS* point);
    // Starts the walk (the enemy base writes it).
    void SetTargetPoint(cHelperFPS* point);

    bool walkingBackwards = false;
    float stayTime = 0.0f;
    float stuckTime = 0.0f;

private:
    cAIComponent* FindGoToOrient();

    cWeakRef m_current;
    cWeakRef m_target;
};
