// cAICharStMov ("MOV STATE"): the base of the states that move a walking
// character. It never moves the entity: each step it writes the character's
// control values (walk, strafe, vertical strafe, turns) from a path on the
// navigation graphs, and the character's own motion code plays them. The
// path comes from the A* search target first; the state keeps it in walking
// order (mover first, target last).
//
// Files: AICharStMov.cpp (data, paths, re-planning, drawing),
// AICharStMovControls.cpp (locomotion and turning controls),
// AICharStMovShirk.cpp (avoidance of other characters).
#pragma once

#include "AI/Generic/AIState.h"
#include "AI/Generic/NodesWorld.h"
#include "Actions/ActCtrl.h"
#include "Entities/Entity.h"
#include "Global/SlotController.h"

#include <string>
#include <vector>

class cAIChar;
class cActionMove;
class cWalkCharEntity;
struct sWalkCharControl;



// Side codes of the avoidance and the side tests.
enum { SIDE_NONE = 0, SIDE_RIGHT = 1, SIDE_LEFT = 2, SIDE_UP = 3, SIDE_DOWN = 4, SIDE_BACK = 5 };

class cAICharStMov : public cAIState {
public:
    cAICharStMov(cEntity* entity, cAIComponent* creator);
    ~cAICharStMov() override;

    const char* GetDesc() const override { return "MOV STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "MOV STATE")) || cAIState::IsThisYourDesc(desc);
    }
    bool SetEnable(bool enable) override;
    bool OnActivate() override;
    void OnTerminate() override { cAIState::OnTerminate(); }
    bool PostUpdate() override { return true; }
    void DebugDraw() override;

    // Added operations, in slot order.
    virtual bool IsTurnStepAnim(const char* action) const;
    virtual bool IsTurnInPlaceAnim(const char* action) const;
    virtual bool IsStrafeAnim(const char* action) const;
    virtual bool IsStrafeLeftAnim(const char* action) const;
    virtual bool IsStrafeRightAnim(const char* action) const;
    virtual bool IsStrafeUpAnim(const char* action) const;
    virtual bool IsStrafeDownAnim(const char* action) const;
    virtual bool IsLocomotionAnim(const char* action) const;
    virtual bool IsWalkAnim(const char* action) const;
    virtual bool IsRunAnim(const char* action) const;
    virtual bool IsBackAnim(const char* action) const;
    virtual bool MovementTick(bool* out);
    virtual cEntity* GetMoveTarget() { return nullptr; }
    virtual bool CanShirkEntity(cEntity* other) {
        (void)other;
        return true;
    }
    virtual void TurnTowards(const V3D& direction, float defaultValue);
    virtual float GetShirkCheckDistance() const;
    virtual const char* GetAvoidTeamName() const { return ""; }
    virtual bool IsEndAnim(const char* action) const;
    virtual bool TryTurnInPlace(const V3D& direction, float value);
    virtual bool ChooseTurn(const V3D& direction, float value);
    virtual bool IsLeftClear(float distance);
    virtual bool IsRightClear(float distance);
    virtual bool IsStrafeBlocked(const char* action);
    virtual bool IsLocomotionEndAnim(const char* action) const;
    virtual bool IsLocomotionBlocked(const char* action);
    virtual bool IgnoresLocomotionBlock(const char* action) { return CanMoveDuringAction(action); }
    // Whether the forward control stays while the channel-0 action plays (a
    // kind that walks during some of its attacks answers true for them).
    virtual bool CanMoveDuringAction(const char* action) {
        (void)action;
        return false;
    }

    void SetTurnSpeed(float value);

    // Paths.
    bool CreatePath(const V3D& objective);
    bool SetDirectObjective(const V3D& objective, bool check);
    void AdvanceAlongPath();
    bool RecoverNextPoint();
    bool CheckNextPoint();
    bool MoveStep();
    const PathPoint* GetNextPathPoint() const;
    const PathPoint* GetSecondPathPoint() const;
    bool RunLinkLabelEvent();
    bool FindNearbyTeamMate(cEntity** out);

    // Reachability.
    bool CanReachPoint(const V3D& from, const V3D& to, float radius);
    bool IsPassable(const V3D& from, const V3D& to, float radius);
    bool IsBodyPathClear(const V3D& point, const V3D& direction, float length);
    bool CanContinueToNext();
    bool CanReachDirect(const V3D& from, const V3D& to);
    bool CanMoveBodyBetween(const V3D& from, const V3D& to);
    bool IsSideBlocked(int side);
    PathQueryParams DescribeBody() const;

    // Controls.
    bool CanRotateVert() const;
    bool CanRotateHoriz() const;
    bool CanWalk() const;
    bool CanStrafe() const;
    bool IsWalkReversed() const;
    bool IsWalkStopping() const;
    bool IsStrafeReversed() const;
    void ApplyControlLimits();
    void FilterWalk();
    void FilterStrafe();
    void SetWalkControl();
    void StopControls();
    float GetSpeedFactor() const;
    float GetReferenceSpeed() const;
    V3D GetSideDirection(int side) const;
    V3D GetSideDirectionToNext(int side) const;
    bool IsBackClear(float distance);
    bool IsSegmentBlocked(const V3D& point);

    // Avoidance.
    bool FindShirkTarget();
    bool UpdateShirk();
    bool IsBlockingCandidate(cEntity* candidate, bool* blocking, cEntity* best, bool* wait);
    bool FindNearestBlocker();
    bool IsEntityInWay(cEntity* other);
    float GetPassClearance(cEntity* other) const;
    // The shared gathering buffer (20 entries) and how many it holds.
    static int GatheredCount();
    static cEntity* Gathered(int i);
    static void ClearGathered();

    // Access.
    cWalkCharEntity* GetWalkChar() const;
    sWalkCharControl* GetControl() const { return m_control; }
    cAIChar* GetAI() const { return m_ai; }
    // The running action's movement description (the action controller's),
    // with the two turn rules no action data gives held by the state.
    sAIMoveDesc MoveDesc() const;
    sAIMoveDesc& TurnRules() { return m_desc; }
    const V3D& GetObjective() const { return m_objective; }
    const V3D& GetNextPoint() const { return m_nextPoint; }
    void SetNextPoint(const V3D& p) { m_nextPoint = p; }
    void SetObjective(const V3D& p) { m_objective = p; }
    const std::vector<PathPoint>& GetPath() const { return m_path; }
    int GetCursor() const { return m_cursor; }
    int GetCurrentIndex() const { return m_current; }
    float m_arrivalRadius;
    float m_moveSpeed;
    int m_moveMode;
    bool m_waiting;
    bool m_direct;
    V3D m_shirkOffset;
    V3D m_spare[2];
    cSlotController m_checkTimer;
    bool m_nextReselected;
    bool m_nextUnreachable;
    bool m_firstStep;
    float m_brakeSpeed;
    bool m_ignoreAnimRot;
    float m_defaultTurn;
    int m_strafeSide;
    float m_replanAccum;
    cSlotController m_replanTimer;
    bool m_blockerFound;
    bool m_braking;
    float m_prevWalk;
    float m_prevStr;
    std::string m_lastAction;
    V3D m_passPoint;
    float m_fallbackTimer; // set to 1 at the first fall-back to direct mode
    std::vector<V3D> m_debugCandidates;
    std::vector<V3D> m_debugCollisions;
    GraphSegmentList m_debugCanGo;

    cEntity* GetShirked() const { return m_shirked.Get(); }
    void SetShirked(cEntity* e);
    cEntity* GetNearestBlocker() const { return m_nearestBlocker; }
    void ResetSpares();

protected:
    bool MatchesAnim(const char* action, const char* const* names, int n) const;
    const char* CurrentAction() const;
    int PriorityOf(const char* base, bool* found) const;
    bool IsBlockedBy(const char* base, int currentLevel) const;
    bool FlyingChar() const;
    V3D Position() const;
    bool IsObjective(const V3D& p) const;
    // Side route test; first tells which arc (the first side covers the
    // angle, the second 2 pi minus it).
    bool PassPointFor(cEntity* blocker, V3D* out);
    bool IsSideRouteFree(cEntity* blocker, int side, bool first, bool roomTest);
    int FirstSideFor(cEntity* candidate) const;
    bool IsAvoidingItself(cEntity* other) const;

    cEntity* m_owner;
    sWalkCharControl* m_control;
    V3D m_objective;
    V3D m_nextPoint;
    std::vector<PathPoint> m_path; // walking order
    int m_cursor;
    int m_current; // index of the current path point, -1 none
    EntityRef m_shirked;
    cAIChar* m_ai;
    cEntity* m_nearestBlocker;
    sAIMoveDesc m_desc; // only its two turn rules are read: the rest is the action's
    V3D m_wayEnd;
    V3D m_wayEndFor;
    bool m_wayEndValid = false;
};

float& DistBrakeObjCharValue();
int& EnableCheckGraphAIValue();
int& DepthSearchPosGoAIValue();
float& MarginCollCharAIValue();
float& FactorDistTestColBackCharAIValue();
int& ShowShirkAIValue();
int& ShowPathAIValue();
int& ShowMovCtrlAIValue();
int& ShowTestStrafeAIValue();
const char* NameDebugShirkAIText();
