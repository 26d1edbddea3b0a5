// The sparrows. "Sparrow" hops about on the floor, flies off when someone
// comes near, flutters for five to ten seconds with a bob and flies back
// along its crumbs to land where it took off. "SparrowB" never lands: it
// wanders from one visible point to the next and hides its model ("DC_Root")
// after 5 s out of view.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AICreature.h"
#include "Global/Array/RntList.h"

class cAISparrowSteerCtrl;
class cAISparrowBSteerCtrl;

class cAISparrow : public cAICharSpec {
public:
    cAISparrow(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    const char* GetDesc() const override { return "SPARROW CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SPARROW CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnGoToOrientThink() override;
    void OnStaticThink() override;

    V3D PickFlightTarget(bool rising);
    void TakeOff();
    void Land();
    V3D PickFarPoint(const V3D& scarePoint);
    void WalkAwayFrom(const V3D& scarePoint);
    void ScanNearby();

    float wait;
    float idleTimer = 0.0f;
    V3D lastFlightTarget;

private:
    cAISparrowSteerCtrl* m_control = nullptr; // owned by the state controller
};

class cAISparrowSteerCtrl : public cAICreatureSteerCtrl {
public:
    cAISparrowSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "SPARROW STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SPARROW STEERING CONTROL CHAR")) ||
               cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;

    float bobPhase;
    V3D target;
    bool outbound = true;
    V3D home;
    float flightTimer = 0.0f;
    float flightTime;
    float crumbTimer = 0.0f;
    float crumbInterval;
    CRntDList<V3D> crumbs; // newest first
};

class cAISparrowB : public cAICharSpec {
public:
    cAISparrowB(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    const char* GetDesc() const override { return "SPARROW B CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SPARROW B CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    virtual void CreateSteeringControl();

    V3D PickWanderPoint();
    cAISparrowBSteerCtrl* GetSteeringControl() const;

    float lastPickTime;

private:
    cAISparrowBSteerCtrl* m_control = nullptr; // owned by the state controller
};

class cAISparrowBSteerCtrl : public cAICreatureSteerCtrl {
public:
    cAISparrowBSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "SPARROW B STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SPARROW B STEERING CONTROL CHAR")) ||
               cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;

    // Whether the sparrow's position is on screen (the render camera's projection by default).
    static bool (*onScreen)(const V3D& point);

    float bobPhase;
    V3D target;
    V3D lastPosition;
    float offScreenTimer = 0.0f;
};
