// cAreaManager: the world's one area manager ("Area Manager").
//
// It owns every helper point and runs the squad logic: the player belongs
// to one of two squads, the entity lists "Alpha" and "Omega"; the player's is
// the main squad, the other the second. Every AreaSlotTime seconds a pass
// follows the trigger area the player stands in (once it has helpers with
// member bits), moves the second squad along the area links as the team
// orders say, checks both squads' targets and tells the level scripts
// through eight script events. Areas and targets are entity references, so
// a script that deletes one from an event leaves an empty reference.
#pragma once

#include "Entities/Entity.h"
#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class cGameHelper;
class cHelperFPS;
class cTriggerAreaEntity;

class cAreaManager : public cBaseScriptType {
public:
    enum { ORDERS_BACK, ORDERS_ACTUAL, ORDERS_NEXT, ORDERS_HOLD, ORDERS_NEAR, ORDERS_FAR };
    enum eEvent {
        ON_ACTUALIZE_SIDE,
        ON_ACTUALIZE_MAIN,
        ON_CROSSROADS,
        ON_DEADEND,
        ON_SWITCH_SECOND,
        ON_SWITCH_ACTUAL,
        ON_TEAM_SWITCHING,
        ON_FORCE_TO_ADVANCE,
        EVENTS
    };
    enum eSquad { MAIN, SECOND };

    // Installs the world-wide team-control callback.
    cAreaManager();
    // Frees the queued helpers, then every other helper.
    ~cAreaManager() override;
    cAreaManager(const cAreaManager&) = delete;
    cAreaManager& operator=(const cAreaManager&) = delete;

    const char* GetDescription() const override { return "Area Manager"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Added operations, in slot order.
    virtual void Update(float step);
    virtual void DebugDraw();

    // Helpers.
    cHelperFPS* CreateHelper();
    void QueueHelperDeletion(cGameHelper* helper);
    void DeletePendingHelpers();
    cGameHelper* GetFirstHelper() const;
    cLinkNode* GetHelperList() { return &m_helpers; }
    cLinkNode* GetDeletionList() { return &m_deletions; }

    // Orders and their availability to the player.
    bool AlphaCanOrders() const;
    bool OmegaCanOrders() const;
    bool MainCanOrders() const { return m_mainAlpha ? AlphaCanOrders() : OmegaCanOrders(); }
    bool SideCanOrders() const { return m_mainAlpha ? OmegaCanOrders() : AlphaCanOrders(); }
    // Some active, living walking character of the list that no player drives.
    bool TeamAbleToOrder(const char* listName) const;
    bool TeamAbleToOrderWalking(const char* listName) const;
    // Answers false in every case; out gets the probe's end.
    bool ComputeOrderPoint(const V3D& origin, const V3D& angles, V3D* out);
    void SetTeamOrders(int orders);
    int GetTeamOrders() const { return m_teamOrders; }

    // Accessors.
    const char* GetActualName() const { return m_actual.GetName(); }
    const char* GetPreviousName() const { return m_previous.GetName(); }
    const char* GetSecondName() const { return m_secondTeam.GetName(); }
    bool GetActualPos(V3D* out) const;
    bool GetSecondPos(V3D* out) const;
    void InvalidateMainTarget() { m_mainInvalid = true; }
    void InvalidateSecondTarget() { m_secondInvalid = true; }
    void SetMainInvalidAdvice(bool invalid, bool advice) {
        m_mainInvalid = invalid;
        m_mainAdvice = advice;
    }
    void SetSecondInvalidAdvice(bool invalid, bool advice) {
        m_secondInvalid = invalid;
        m_secondAdvice = advice;
    }
    void CallOnSwitchActual(int flag);
    void CallOnSwitchSecond(int flag);
    void ForceToAdvance(int value);
    bool IsMainAlpha() const { return m_mainAlpha; }
    cTriggerAreaEntity* GetActualArea() const;
    cTriggerAreaEntity* GetPreviousArea() const;
    cTriggerAreaEntity* GetSecondArea() const;
    cTriggerAreaEntity* GetPendingMainArea() const;
    cTriggerAreaEntity* GetPendingSecondArea() const;
    cEntity* GetMainTarget() const { return m_mainTarget.Get(); }
    cEntity* GetSecondTarget() const { return m_secondTarget.Get(); }

    // Squad areas and targets.
    // Logged and ignored at a point in no active area.
    void SetActual(const V3D& point);
    void SetSecond(const V3D& point);
    void SetSecondArea(cTriggerAreaEntity* area);
    void SetSecondAreaEntity(cEntity* entity);
    void SetSecondAreaByName(const char* name);
    void SetMainTarget(cEntity* entity);
    void SetSecondTarget(cEntity* entity);
    void SetCallonSwitchActual(bool value, bool events);
    void SetCallonSwitchSecond(bool value, bool events);

    // Target tests.
    int GetSquadOf(cEntity* entity) const; // 0 none, 1 main, 2 second
    bool IsValidTarget(cEntity* entity, bool forced) const;
    bool IsValidMainTarget(cEntity* entity, bool forced = false) const;
    bool IsValidSecondTarget(cEntity* entity, bool forced = false) const;
    static bool TargetIsObject(cEntity* entity);
    static bool TargetIsEnemy(cEntity* entity);

private:
    void TrackPlayerArea(float pass);
    void CommitAreas();
    void ApplyOrders();
    void Actualize(eSquad squad, bool forced, const V3D* point);
    void CheckOrderButtons();
    void ValidateTargets();
    void CheckTeamSwitch();
    void ProcessInvalidTargets();
    bool ButtonHeld(eSquad squad) const;
    void CallWithPlayerName(eEvent event);
    void CallWithInt(eEvent event, int value);
    void CallPlain(eEvent event);

    EntityRef m_trackedPlayer;
    EntityRef m_previousPlayer;
    int m_mainOrders = ORDERS_FAR;
    float m_timeInPrevious = 0.0f;
    EntityRef m_pendingMain;
    EntityRef m_pendingMainPrev;
    float m_passTimer = 0.0f;
    bool m_actualChanged = false;
    bool m_mainAlpha = true;
    bool m_mainAdvice = false;
    int m_teamOrders = ORDERS_ACTUAL;
    bool m_secondAdvice = false;
    EntityRef m_pendingSecond;
    EntityRef m_pendingSecondPrev;
    EntityRef m_actual;
    EntityRef m_previous;
    EntityRef m_secondTeam;
    EntityRef m_secondPrevious;
    EntityRef m_mainTarget;
    bool m_mainReadyLast = false, m_mainReady = false;
    EntityRef m_secondTarget;
    bool m_secondReadyLast = false, m_secondReady = false;
    cPy_Function m_events[EVENTS];
    bool m_secondInvalid = false, m_mainInvalid = false;
    bool m_switchSecond = true, m_switchActual = true;
    bool m_hasMainPoint = false, m_hasSecondPoint = false;
    V3D m_mainPoint, m_secondPoint;
    bool m_playerChanged = false, m_squadSwitched = false;
    V3D m_orderPoint;
    cLinkNode m_helpers;
    cLinkNode m_deletions;
};

// True when "SwitchTeamControl" is 0 and the world's main squad is "Omega".
bool AreaManagerControlSwitchCallback();
// The world makes, steps and deletes its manager through these.
void InstallAreaManagerWorldServices();
