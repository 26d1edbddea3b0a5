// cAICharStChaseDoActionEnt ("CHASE DO ACTION ENT CHAR STATE"): chases an
// entity and acts on it once it comes into reach, through two children that
// run side by side: a chase state and a do-action component. It splits its
// record between them, keeps them consistent when the record changes and
// passes their failures upward.
#pragma once

#include "AI/Generic/AICharDoActionEnt.h"
#include "AI/Generic/AICharStChase.h"

struct stChaseDoActionParams {
    float fMaxDist = 0.0f;
    float fMinDist = 0.0f;
    float fSpeed = 0.0f;
    float fTurnSpeed = 0.0f;
    cEntity* pTarget = nullptr;
    float fActMinDist = 0.0f;
    float fActMaxDist = 0.0f;
    float fActMinVert = 0.0f;
    float fActMaxVert = 0.0f;
    CName sAction;
    CName sActionEndLoop;
    bool bActionStopped = false;
    int32_t iMode = 0;
    float fActAngle = 0.0f;
    int32_t bCheckWay = 0;

    void Set(cEntity* target, float actMinDist, float actMaxDist, float minDist, float maxDist, float speed,
             float turnSpeed, const char* action, bool actionStopped, float actAngle, int mode,
             const char* actionEndLoop, bool checkWay, float actMinVert, float actMaxVert);
    // Numbers exactly, names without regard to case.
    bool operator==(const stChaseDoActionParams& other) const;
    bool operator!=(const stChaseDoActionParams& other) const { return !(*this == other); }
    // Every comparison fails for a NaN.
    bool IsValid() const;

    stChaseParams ChasePart() const;
    stDoActionParams DoActionPart() const;
};

class cAICharStChaseDoActionEnt : public cAICharStMov {
public:
    cAICharStChaseDoActionEnt(cEntity* entity, cAIComponent* creator, const stChaseDoActionParams& params);
    ~cAICharStChaseDoActionEnt() override;

    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetDesc() const override { return "CHASE DO ACTION ENT CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE DO ACTION ENT CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    bool PeriodicTick() override;
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    cEntity* GetMoveTarget() override { return m_target.Get(); }

    // Added operations, in slot order.
    virtual bool SetParams(const stChaseDoActionParams& params);
    virtual void GetParams(stChaseDoActionParams* out) const;
    virtual void UpdateDirectDist();

    void SetActionName(const char* name);
    cEntity* GetTargetEntity() const override { return m_target.Get(); }
    // The children while the tree still holds them, else null.
    cAICharStChase* GetChase();
    cAICharDoActionEnt* GetDoAction();

protected:
    stChaseDoActionParams m_params;
    EntityRef m_target;
    cAIObject* m_ownAI;
    cAICharStChase* m_chase;        // owned by the tree
    cAICharDoActionEnt* m_doAction; // owned by the tree
};
