// The bat swarms. "BatC" is a leader and fifteen followers that fly once
// along a patrol chain, dodging each other, and vanish out of sight at its
// end. "Bat" is a chain of sixteen bats an owner summons: they spiral up
// round it, dive one after the other at a point below the player and swarm
// there. "BatB" is a chain of eight bats that hover round home, dive at the
// player and fly away upwards to be deleted.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AICreature.h"
#include "Global/Array/RntList.h"
#include "Global/Script/BaseScriptType.h"

class cAIBatCSteerCtrl;
class cAIBatSteerCtrl;
class cAIBatBSteerCtrl;
class cHelperFPS;

// Path swarm --------------------------------------------------------------------------

class cAIBatC : public cAICharSpec {
public:
    enum { FOLLOWERS = 15 };

    cAIBatC(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    // Leaves every list that still holds it.
    ~cAIBatC() override;

    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "BAT C CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT C CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void SetStep(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    virtual void CreateSteeringControl();
    // The control is (re)made on the first think after activation: activating the
    // state controller drops the state installed before it.
    bool Think(float step) override;

    void CreateSons();
    // Leaves its group: out of every other bat's list, entity inactive.
    void Leave();
    // The leader: when it still has followers and none is active, every entity of the group is deleted.
    void CleanUpIfDone();
    cAIBatCSteerCtrl* GetSteeringControl() const;
    cAIBatC* Leader() const { return dynamic_cast<cAIBatC*>(m_leader.Get()); }
    cHelperFPS* GetPatrolPoint() const;

    // Whether a point is on screen (the render camera's projection by default).
    static bool (*onScreen)(const V3D& point);

    CRntDList<cAIBatC*> bats;
    CRntDList<V3D> path;

private:
    cWeakRef m_leader;
    cWeakRef m_patrolPoint;
    cWeakRef m_steering;
};

class cAIBatCSteerCtrl : public cAICreatureSteerCtrl {
public:
    cAIBatCSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "BAT C STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT C STEERING CONTROL CHAR")) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float) override { CreatureUpdateMotion(this, true); }
    void Bind();

    cAIBatC* bat = nullptr;
    bool circleSide;
    bool verticalSide;
    float offScreenTimer = 0.0f;
};

// Summoned chain ----------------------------------------------------------------------

class cAIBat : public cAICharSpec {
public:
    cAIBat(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "BAT CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    virtual void CreateSteeringControl();
    // The control is (re)made on the first think after activation: activating the
    // state controller drops the state installed before it.
    bool Think(float step) override;

    void CreateChain(int n, cEntity* ownerEntity);
    void SetSteerState(int state, bool chain);
    void AddSpeedBonus(float amount);
    void LocateAt(const V3D& point, float angle);
    cAIBatSteerCtrl* GetSteeringControl() const;
    cAIBat* PreviousBat() const;
    cAIBat* NextBat() const;
    cAIBat* Tail();

    cCreatureRef previous, next, owner;
    int steerState = 0;
    V3D invokePoint;
    float speedBonus = 0.0f;
    bool goToDefinedPoint = false;
    V3D definedPoint;

private:
    cWeakRef m_steering;
};

class cAIBatSteerCtrl : public cAICreatureSteerCtrl {
public:
    cAIBatSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "BAT STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT STEERING CONTROL CHAR")) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;
    void Bind();

    cAIBat* bat = nullptr;
    bool damageDone = false;
    float swarmTimer = 0.0f;
};

// Hovering chain ----------------------------------------------------------------------

class cAIBatB : public cAICharSpec {
public:
    cAIBatB(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "BAT B CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT B CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    virtual void CreateSteeringControl();
    // The control is (re)made on the first think after activation: activating the
    // state controller drops the state installed before it.
    bool Think(float step) override;

    void CreateChain(int n, cEntity* ownerEntity);
    void SetSteerState(int state, bool chain);
    void LocateAt(const V3D& point, float angle);
    cAIBatBSteerCtrl* GetSteeringControl() const;
    cAIBatB* PreviousBat() const;
    cAIBatB* NextBat() const;

    cCreatureRef previous, next, owner;
    int steerState = 0;
    V3D home;
    int leftie = 1;

private:
    cWeakRef m_steering;
};

class cAIBatBSteerCtrl : public cAICreatureSteerCtrl {
public:
    cAIBatBSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "BAT B STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT B STEERING CONTROL CHAR")) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;
    void Bind();

    cAIBatB* bat = nullptr;
    float hoverTimer = 0.0f;
    float leaveTimer = 0.0f;
    float attackTimer = 0.0f;
    bool damageDone = false;
};
