// The swamp thing spheres ("SWAMPTHING CHAR") the archfiend releases, and
// the archfiend as its spheres see it.
//
// A sphere hovers round the point it appeared at, joins the approach group
// (at most three spheres close in on the player) and strikes, one sphere at
// a time, with 1 s between one striker's end and the next strike. Touching
// the player asks the scripts to resolve the damage
// ("Archfiend.ResolvePlayerSphereDamage"). It lives "SphereLife" seconds
// (section "Archfiend") and then deletes its entity.
//
// The archfiend releases them in volleys; a sphere tells its owner when it
// goes, and an archfiend that goes first clears the owner.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AICharSpec.h"
#include "Entities/Entity.h"

#include <vector>

class cAIArchfiend;
class cAISwampThingSteerCtrl;

class cAISwampThing : public cAICharSpec {
public:
    static constexpr const char* kKind = "SwampThing";
    static constexpr const char* kDesc = "SWAMPTHING CHAR";

    cAISwampThing(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAISwampThing() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void DebugDraw() override {}
    void StepAndUpdate(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;

    virtual cAISwampThingSteerCtrl* CreateSteeringControl();

    cAISwampThingSteerCtrl* GetSteerCtrl() const { return m_steer; }
    cAIArchfiend* GetOwner() const { return m_owner; }
    // The boss sets itself; a boss that goes clears it.
    void SetOwner(cAIArchfiend* owner);

    // Shared by every sphere; the boss clears both before a volley.
    static int ApproachCount;
    static bool StrikeFlag;
    static void ResetShared();

    bool darkMagic = true;
    float age = 0.0f;
    float lifeTime = 0.0f;

private:
    friend class cAISwampThingSteerCtrl;
    cAISwampThingSteerCtrl* m_steer = nullptr; // owned by the state machine
    cAIArchfiend* m_owner = nullptr;
    bool m_deleted = false;
};

class cAISwampThingSteerCtrl : public cAISteeringControl {
public:
    static constexpr const char* kDesc = "SWAMPTHING STEERING CONTROL CHAR";
    enum { APPROACH = 0, HOVER = 1, STRIKE = 2 };

    cAISwampThingSteerCtrl(cEntity* entity, cAIComponent* creator);
    ~cAISwampThingSteerCtrl() override;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyToControl() override {}
    void OnStart() override;
    void ApplyVelocity(float step) override;

    void SetMode(int next);
    // The scheduled checks.
    void CheckAttack();
    void NoAttackCtrl();
    static void ResetAttackFlag();

    int mode = HOVER;
    float modeTimer = 0.0f;
    V3D home;
    cAISwampThing* ai = nullptr;
};
