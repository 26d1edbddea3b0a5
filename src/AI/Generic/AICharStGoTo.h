// States that bring a character to a point: the go-to state (a path or a
// straight segment, arrival, placement) and the go-to-orient composite, and
// the two lost-path states that walk a character back to its graph.
#pragma once

#include "AI/Generic/AICharStOrient.h"

struct stGoToParams {
    V3D vDest;
    float fSpeed = 0.0f;
    bool bSnapToDest = false;
    bool bStraight = false;
    float fArriveDist = -1.0f;
    void Set(const V3D& dest, float speed, bool snap, bool straight, float arriveDist) {
        vDest = dest;
        fSpeed = speed;
        bSnapToDest = snap;
        bStraight = straight;
        fArriveDist = arriveDist;
    }
    // -1 is the one negative arrive distance let through, and it is the value both lost-path
    // states pass to their go-to child. So -1 and 0 are accepted while -0.5 is refused. A speed of
    // 0 also passes.
    bool IsValid() const { return fSpeed >= 0.0f && (fArriveDist == -1.0f || fArriveDist >= 0.0f); }
};

struct stGoToOrientParams {
    V3D vDest;
    V3D vFacePoint;
    float fSpeed = 0.0f;
    bool bSnapToDest = false;
    bool bOrient3D = false;
    void Set(const V3D& dest, const V3D& face, float speed, bool snap, bool orient3D) {
        vDest = dest;
        vFacePoint = face;
        fSpeed = speed;
        bSnapToDest = snap;
        bOrient3D = orient3D;
    }
};

// Input of the plain lost-path state. The position becomes the destination of a straight go-to
// child built in the state's constructor, so it has to be filled in before the state is created.
struct stLostPathParams {
    V3D vLastValidPos;
    float fSpeed = 0.0f;
    void Set(const V3D& position, float speed) {
        vLastValidPos = position;
        fSpeed = speed;
    }
    bool IsValid() const { return fSpeed >= 0.0f; }
};

// Input of the chasing lost-path state. The raw target pointer is read in the constructor to link
// an EntityRef by name; from then on the state looks the target up through that reference, not
// through this pointer.
struct stLostPathChaseParams {
    float fSpeed = 0.0f;
    float fMaxDist = 0.0f;
    cEntity* pTarget = nullptr;
    // 1 makes the state only poll the graph, without creating a go-to child. Any other value
    // selects the branch that follows the target in a straight line.
    int32_t iRecoverMode = 0;
    void Set(cEntity* target, float speed, float maxDist, int32_t mode) {
        pTarget = target;
        fSpeed = speed;
        fMaxDist = maxDist;
        iRecoverMode = mode;
    }
    // A target is mandatory, while a distance or speed of 0 is accepted. iRecoverMode is not
    // checked here.
    bool IsValid() const { return pTarget && fMaxDist >= 0.0f && fSpeed >= 0.0f; }
};

// The walking character's placement on arrival: onto point over time, with
// the given angles or (null) keeping its own. The game installs the walking
// character's positioning mover; by default the character is put there now.
typedef void (*AIPlacementHook)(cWalkCharEntity* character, const V3D& point, const V3D* angles, float time);
void SetAIPlacementHook(AIPlacementHook hook);
AIPlacementHook GetAIPlacementHook();

class cAICharStGoTo : public cAICharStMov {
public:
    cAICharStGoTo(cEntity* entity, cAIComponent* creator, const stGoToParams& params);
    ~cAICharStGoTo() override;

    const char* GetDesc() const override { return "GO TO CHAR STATE"; }
    // Answers to its own name first and then to whatever the base accepts. A caller may therefore
    // ask for the exact state or for a more general kind, and the answer is what makes a later
    // static_cast to that class valid.
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "GO TO CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool SendEventToParent(int event) override;
    bool OnActivate() override;
    void OnTerminate() override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    void DebugDraw() override;
    cEntity* GetTargetEntity() const override { return nullptr; }

    virtual void GetParams(stGoToParams* out) const;
    virtual bool SetParams(const stGoToParams& params);
    virtual void OnArrive();
    virtual void UpdateArrival(bool* completed);
    virtual void SteerAlongPath();
    virtual void UpdateTurnSpeed(float walk);

    bool IsArrived() const { return m_arrived; }
    bool IsRecovering() const { return m_recovering; }
    float GetStillTime() const { return m_stillTime; }
    float GetGoToTurn() const { return m_goToTurn; }

protected:
    void SetUseDisp(bool on);
    void StartLostPath();
    bool ArrivalTest();
    bool RefreshPath();

    stGoToParams m_params;
    float m_goToTurn;
    float m_secondAngle;
    cSlotController m_pathCheck;
    bool m_arrived;
    float m_stillTime;
    bool m_recovering;
};

class cAICharStGoToOrient : public cAICharStMov {
public:
    cAICharStGoToOrient(cEntity* entity, cAIComponent* creator, const stGoToOrientParams& params);

    const char* GetDesc() const override { return "GO TO ORIENT CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "GO TO ORIENT CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    cEntity* GetTargetEntity() const override { return nullptr; }
    virtual void GetParams(stGoToOrientParams* out) const;

protected:
    cEntity* m_ownerEntity;
    stGoToOrientParams m_params;
};

// Walks straight back to the last valid position. It ends early once the graph has points around
// the character, and fails when the time limit runs out.
class cAICharStLostPath : public cAICharStMov {
public:
    cAICharStLostPath(cEntity* entity, cAIComponent* creator, const stLostPathParams& params);

    const char* GetDesc() const override { return "LOST PATH CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "LOST PATH CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    cEntity* GetTargetEntity() const override { return nullptr; }

protected:
    cEntity* m_ownerEntity;
    stLostPathParams m_params;
    // Spaces out the graph queries, which would otherwise run on each tick.
    cSlotController m_graphCheck;
};

// Recovers while following a moving target. At most one go-to child is tracked in m_child; its
// destination is renewed while the target can be reached directly, and it is removed when it
// cannot.
class cAICharStLostPathChase : public cAICharStMov {
public:
    cAICharStLostPathChase(cEntity* entity, cAIComponent* creator, const stLostPathChaseParams& params);
    ~cAICharStLostPathChase() override { m_target.Reset(); }

    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetDesc() const override { return "LOST PATH CHASE CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "LOST PATH CHASE CHAR STATE")) || cAICharStMov::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool PostUpdate() override {
        ApplyControlLimits();
        return true;
    }
    cAIComponent* CreateComponent(const char** desc, void* parameters) override;
    // Unlike the other states declared here, this one reports an entity. The result can be null
    // once the reference no longer resolves, so callers must test it.
    cEntity* GetTargetEntity() const override { return m_target.Get(); }
    virtual void RecoverStep();

    // May be null, and is brought up to date only inside RecoverStep. Use it right away and do not
    // store it, since the component tree can delete the child.
    cAICharStGoTo* GetGoToChild() const { return m_child; }
    // The three timer accessors return references to the live timers, so whatever a caller changes
    // through them alters the pace of RecoverStep directly.
    cSlotController& ModeOneTimer() { return m_modeOne; }
    cSlotController& ModeZeroTimer() { return m_modeZero; }
    cSlotController& DirectTimer() { return m_directCheck; }

protected:
    bool ConnectionTest(const V3D& queryPoint, bool pointQueries);
    void DropChild();

    cEntity* m_ownerEntity;
    stLostPathChaseParams m_params;
    // Linked by name. OnActivate refuses to start the state while this is empty.
    EntityRef m_target;
    cAIObject* m_ownAI;
    cAICharStGoTo* m_child; // owned by the tree
    cSlotController m_modeOne;
    // Ticks only while a go-to child exists, because RecoverStep tests m_child before it.
    cSlotController m_modeZero;
    cSlotController m_directCheck;
};
