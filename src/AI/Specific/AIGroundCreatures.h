// The ground creatures that flee: the rat ("Rat") runs, the toad ("Sapo")
// hops and the partridge ("Partridge") runs and, once scared often enough,
// flies a short hop along a Bezier curve. They move with the character's
// go-to states and test their points on the floor graph.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AICreature.h"
#include "Global/Script/BaseScriptType.h"

class CBezierModifier;

class cAIRat : public cAICharSpec {
public:
    cAIRat(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    const char* GetDesc() const override { return "RAT CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "RAT CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void OnDamage(int damage, const char* attacker) override;
    void OnGoToOrientThink() override;
    void OnStaticThink() override;

    V3D PickFleePoint();
    void RunAway();
    bool ScanNearby();

    float wait;
    float idleTimer = 0.0f;
    float lastRunTime = 0.0f;
    float lastScanTime = 0.0f;
};

class cAISapo : public cAICharSpec {
public:
    cAISapo(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    const char* GetDesc() const override { return "SAPO CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SAPO CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void OnDamage(int damage, const char* attacker) override;
    void OnGoToOrientThink() override;
    void OnStaticThink() override;

    V3D PickHopPoint();
    void HopAway();

    float wait;
    float lastHopTime = 0.0f;
    float idleTimer = 0.0f;
};

class cAIPartridge : public cAICharSpec {
public:
    cAIPartridge(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIPartridge() override;

    const char* GetDesc() const override { return "PARTRIDGE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "PARTRIDGE CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void OnDamage(int damage, const char* attacker) override;
    void OnGoToOrientThink() override;
    void OnStaticThink() override;

    V3D PickFarPoint(const V3D& scarePoint);
    void RunFrom(const V3D& scarePoint);
    bool TryFly(const V3D& scarePoint);
    void Scared(const V3D& scarePoint);
    void ScanNearby();
    void OnFlightEnd(CBezierModifier* modifier);

    // The modifier of the flight under way, null on the ground.
    CBezierModifier* GetFlight() const;

    int scareCount = 0;
    float wait;
    float lastFlightTime = 0.0f;

private:
    cWeakRef m_flight;
};
