// cAICharSpec, the specialised character AI: the AI every enemy, friend, companion and
// creature is built on. It adds to the walking character's AI the use of
// smart objects (going to a use point, playing its action, giving up after
// time limits), a think dispatch that calls a hook per kind of running
// movement state, the answers the combat code asks of every specialised
// character, the sector, wedge and free-side geometry around the character
// and random choice among numbered action variants.
#pragma once

#include "AI/Generic/AIChar.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

class cEntity;
class cWalkCharEntity;

// What the character asks of a smart data (a use point of a smart object)
// and of its smart object. The smart objects install these; unset, a smart
// data has no smart object.
struct sAISmartDataHooks {
    cBaseScriptType* (*objectOf)(cBaseScriptType* data) = nullptr;
    // Position and Euler angles of the use point.
    bool (*place)(cBaseScriptType* data, V3D* position, V3D* angles) = nullptr;
    const char* (*actionName)(cBaseScriptType* data) = nullptr;
    void (*setOwner)(cBaseScriptType* object, cEntity* owner) = nullptr;
    bool (*isPicked)(cBaseScriptType* object) = nullptr;
    void (*unpick)(cBaseScriptType* object) = nullptr;
    void (*pickObject)(cBaseScriptType* data) = nullptr;
    // The smart-object manager's drop and return.
    void (*dropObject)(cBaseScriptType* object) = nullptr;
    void (*returnObject)(cBaseScriptType* object) = nullptr;
};
sAISmartDataHooks& AISmartDataHooks();

// Side codes of a step, relative to the facing.
enum { AI_SIDE_NONE = 0, AI_SIDE_RIGHT = 1, AI_SIDE_LEFT = 2, AI_SIDE_UP = 3, AI_SIDE_DOWN = 4, AI_SIDE_BACK = 5 };
// Sector codes of a point around a character.
enum { AI_SECTOR_FRONT = 0, AI_SECTOR_BACK = 1, AI_SECTOR_LEFT = 2, AI_SECTOR_RIGHT = 3 };

// The description scripts and state requests name the specialised
// character class by.
constexpr const char* kSpecialisedCharDesc = "AI CHAR SPEC";

class cAICharSpec : public cAIChar {
public:
    cAICharSpec(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAICharSpec() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return kSpecialisedCharDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kSpecialisedCharDesc)) || cAIChar::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;

    // Added operations, in slot order.
    virtual cEntity* FindUsableEntity(const char* name);
    virtual void OnHitted(const char* actionName, float value);
    virtual void OnBlocked(const char* actionName, float value);
    virtual bool TiredReaction();
    virtual void SpecThink(float dt);
    virtual void LeaveEngagement() {}
    virtual void ReleaseSmartData();
    virtual void DropSmartData();
    virtual void BeforeSmartDataAction() {}
    virtual void OnSmartDataReached(int event);
    virtual void OnGoToOrientThink();
    virtual void OnStaticThink() {}
    virtual bool OnOrientEntThink(cAIComponent* state) { return state != nullptr; }
    virtual void OnChaseDoActionThink(cAIComponent* state) { (void)state; }
    virtual bool OnChaseThink(cAIComponent* state) { return state != nullptr; }
    virtual float GetSmartDataActionLength();
    virtual void ReleaseSmartObjectUse();
    virtual bool IsInvulnerable();
    virtual void OnSmartObjectPicked();
    virtual void CancelSmartData();
    virtual void CancelSmartDataNow();
    virtual int AttackFailReaction();

    void GoToSmartData(cBaseScriptType* smartData, float speedFactor, bool option);
    bool IsPlayingSmartDataAction() const;
    bool IsAssignedSmartObjectPicked() const;
    int GetSectorOfPoint(const V3D& point) const;
    int GetSectorOfPointByMoveDirection(const V3D& point) const;
    void SetConeFromFacing(const cEntity* entity, float halfAngle);
    bool IsPointInWedge(const V3D& point) const;
    // The wedge from its apex and its two edge points.
    void SetWedge(const V3D& origin, const V3D& edge1, const V3D& edge2) {
        m_wedgeOrigin = origin;
        m_wedgeEdge1 = edge1;
        m_wedgeEdge2 = edge2;
    }
    bool IsPointInCone(const V3D& point, float radius) const;
    static V3D RotateAroundY(const V3D& centre, const V3D& point, float angle);
    int FindFreeDirection(float distance, int preferredSide);
    int MoveForHitReaction(float distance, int attackerSector, int dodgeValue);
    bool DoRandomActionVariant(const char* name);
    static cEntity* GetPlayerEntity();
    static bool IsHitActionName(const char* name);

    // PlayAction with force and full blend on the entity's controller.
    bool PlayAction(const char* name);
    const char* GetChannel0Action() const;
    cBaseScriptType* GetAssignedSmartData() const { return m_smartData.Get(); }
    float GetApproachTime() const { return m_approachTime; }
    // The time an approach to a smart data may take before it is given up.
    void SetSmartDataTimeLimit(float seconds) { m_approachLimit = seconds; }
    float GetIdleTime() const { return m_idleTime; }
    float GetTimeOfLastHit() const { return m_lastHitTime; }
    bool GetGoToOption() const { return m_goToOption; }

    bool bEnableAnmHit = true;
    bool bInMud = false;
    // Whether AI characters may attack this one (the walking character's AI has no such flag yet).
    bool bCanBeAttackedByAI = true;

protected:
    // The smart object of the assigned smart data, or null.
    cBaseScriptType* AssignedObject() const;
    void ClearAssignment() { m_smartData.Reset(); }
    // The walk to the assigned smart data starts its time limit afresh.
    void ResetApproachTime() { m_approachTime = 0.0f; }
    // The approach's stand-still timer starts again.
    void ResetIdleTime() { m_idleTime = 0.0f; }
    // The facing vector's sector tests against a reference vector.
    int SectorAgainst(const V3D& reference, const V3D& point) const;
    bool IsSideBlocked(cAIComponent* mov, int side, float distance);

private:
    cWeakRef m_smartData;
    bool m_goToOption = false;
    float m_approachTime = 0.0f;
    float m_idleTime = 0.0f;
    float m_approachLimit = 10.0f;
    float m_idleLimit = 10.0f;
    V3D m_wedgeOrigin;
    V3D m_wedgeEdge1;
    V3D m_wedgeEdge2;
    float m_lastHitTime = 0.0f;
};
