// The bat swarms. "BatC" is a leader and fifteen followers that fly once
// along a patrol chain, dodging each other, and vanish out of sight at its
// end. "Bat" is a chain of sixteen bats an owner summons: they spiral up
// round it, dive one after the other at a point below the player and swarm
// there. "BatB" is a chain of eight bats that hover round home, dive at the
// player and fly away upwards to be deleted.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIFlockMember.h"
#include "Global/Array/RntList.h"
#include "Global/Script/BaseScriptType.h"

class cAIBatCSteerCtrl;
class cAIBatSteerCtrl;
class cAIBatBSteerCtrl;
class cHelperFPS;

// Path swarm --------------------------------------------------------------------------

class cAIBatC : public cAIFlockMember<cAICharSpec, cAIBatCSteerCtrl> {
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
    void SetStep(float step) override;

    void CreateSons();
    // Leaves its group: out of every other bat's list, entity inactive.
    void Leave();
    // The leader: when it still has followers and none is active, every entity of the group is deleted.
    void CleanUpIfDone();
    cAIBatC* Leader() const { return dynamic_cast<cAIBatC*>(m_leader.Get()); }
    cHelperFPS* GetPatrolPoint() const;

    // Whether a point is on screen (the render camera's projection by default).
    static bool (*onScreen)(const V3D& point);

    CRntDList<cAIBatC*> bats;
    CRntDList<V3D> path;

private:
    cWeakRef m_leader;
    cWeakRef m_patrolPoint;
};

class cAIBatCSteerCtrl : public cAICreatureSteerCtrl {
public:
    static constexpr const char* kDesc = "BAT C STEERING CONTROL CHAR";

    cAIBatCSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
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

class cAIBat : public cAIBatChain<cAIBat, cAISteeredFlockMember<cAICharSpec, cAIBatSteerCtrl>> {
public:
    static constexpr sBatChainKind kChain = {15, "Bat", "Bat.CatchSound"};

    cAIBat(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    const char* GetDesc() const override { return "BAT CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }

    void SetSteerState(int state, bool chain);
    void AddSpeedBonus(float amount);
    void LocateAt(const V3D& point, float angle);
    cAIBat* Tail();

    V3D invokePoint;
    float speedBonus = 0.0f;
    bool goToDefinedPoint = false;
    V3D definedPoint;
};

class cAIBatSteerCtrl : public cAICreatureSteerCtrl {
public:
    static constexpr const char* kDesc = "BAT STEERING CONTROL CHAR";

    cAIBatSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;
    void Bind();

    cAIBat* bat = nullptr;
    bool damageDone = false;
    float swarmTimer = 0.0f;
};

// Hovering chain ----------------------------------------------------------------------

class cAIBatB : public cAIBatChain<cAIBatB, cAISteeredFlockMember<cAICharSpec, cAIBatBSteerCtrl>> {
public:
    static constexpr sBatChainKind kChain = {7, "BatB", "BatB.CatchSound"};

    cAIBatB(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    // "SetLeftie" here; the chain methods in the chain.
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "BAT B CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "BAT B CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }

    void SetSteerState(int state, bool chain);
    void LocateAt(const V3D& point, float angle);

    V3D home;
    int leftie = 1;
};

class cAIBatBSteerCtrl : public cAICreatureSteerCtrl {
public:
    static constexpr const char* kDesc = "BAT B STEERING CONTROL CHAR";

    cAIBatBSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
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
