// The perching crow "CrowA": it sits (now and then walking a short way),
// takes off away from the player or another character that comes near, or
// when hurt, flies out for the "CrowA" section's flight time dropping crumbs,
// and flies back along them, newest first, to land where it took off.
#pragma once

#include "AI/Generic/AICharStOrient.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AICreature.h"
#include "Global/Array/NodePool.h"

class cAICrowASteerCtrl;

class cAICrowA : public cAICharSpec {
public:
    cAICrowA(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessFloat(const char* name, double* value, bool set) override;
    const char* GetDesc() const override { return "CROW A CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CROW A CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;

    void TakeOff();
    V3D PickFlyAwayPoint();
    void Land();
    bool CheckNearbyCharacters();

    // The control of the latest flight while the state controller still runs it, else null.
    cAICrowASteerCtrl* GetSteeringControl() const;
    const V3D& GetTakeOffPoint() const { return m_takeOffPoint; }

    float scareDistance = 500.0f;

private:
    cAICrowASteerCtrl* m_control = nullptr; // owned by the state controller
    V3D m_takeOffPoint;
    bool m_landedThisPass = false;
};

class cAICrowASteerCtrl : public cAICreatureSteerCtrl {
public:
    cAICrowASteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "CROW A STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CROW A STEERING CONTROL CHAR")) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float) override { CreatureUpdateMotion(this, false); }

    V3D target;
    bool outbound = true;
    V3D home;
    float flightTimer = 0.0f;
    float flightTime = 0.0f;
    float crumbTimer = 0.0f;
    float crumbInterval = 0.0f;
    CNodePool crumbs{16};
};

class cAICharStStaticCrowA : public cAICharStStatic {
public:
    cAICharStStaticCrowA(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "STATIC CROW_A STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "STATIC CROW_A STATE CHAR")) || cAICharStStatic::IsThisYourDesc(desc);
    }
    bool PeriodicTick() override;
    bool PickWalkPoint();

    float walkTimer = 0.0f;
    float walkWait = 0.0f;
};
