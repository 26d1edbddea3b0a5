// The goblin ("GOBLIN CHAR"): fights in groups with five melee attacks or
// grenade throws, strafes and idles while it waits for its turn, runs from
// grenades lying near it, may pick loose grenades up and throw them at once,
// steals the door key and runs away with it, catches and rides warthogs, and
// in the panic mode scripts give it runs to the lead goblin and explodes.
// Explosions, damage, key and grenade effects are the "Goblin" script module's.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/Entity.h"

class CSmartObject;
class CSmartData;

class cAIGoblin : public cAIEnemy {
public:
    // The behaviour name the factory gives it, whatever the case asked.
    static constexpr const char* kKind = "Goblin";
    cAIGoblin(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIGoblin() override = default;

    const char* GetDesc() const override { return "GOBLIN CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "GOBLIN CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    void DebugDraw() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void ReleaseSmartData() override;
    void DropSmartData() override;
    void BeforeSmartDataAction() override;
    void OnSmartObjectPicked() override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override { StartMeleeAttack(); }
    void ChooseAttackAgainstCover() override { StartGrenadeAttack(); }
    bool TryJumpToPlayer(float minDistance, float maxDistance) override;
    bool RequestAttack() override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void StartMeleeAttack();
    void StartGrenadeAttack();
    void CatchWarthog();
    void ReactToGrenades();
    void AvoidGrenade(const V3D& point, float radius);
    void StartFlee(const V3D& point);
    bool FindFleePoint(const V3D& threat, V3D* out);
    void StartPanicMode();
    void CancelGrenade();
    void OnEndMount();
    // The group's lead goblin: chosen again on activation, death and panic.
    static void ChooseLeadGoblin();
    static cEntity* GetLeadGoblin();

    // The model name of the assigned smart data's object ("" without one).
    const char* AssignedModel() const;
    bool HoldsPickedKey() const;
    bool HoldsPickedObject() const;
    cEntity* GetMountTarget() const { return m_mountTarget.Get(); }

    // Fields, in declaration order.
    V3D candidates[5];
    bool bInPanicMode = false;
    bool fleeingGrenade = false;
    bool keyFlight = false;
    V3D homePoint;
    V3D threatPoint;
    float lastPickUpCheck = 0.0f;
    float lastMountTime = 0.0f;
    float fleeTimer = 0.0f;
    bool leadFlag = false;
    float panicTimer = 0.0f;
    bool bIsMountingWarthog = false;
    V3D fleePoint;

private:
    CSmartObject* AssignedSmartObject() const;
    void WriteRecord(const char* action, float minimum, float maximum, float secondMaximum, bool melee);
    void ChaseOrReturn();
    EntityRef m_mountTarget;
};

class cAICharStChaseGoblin : public cAICharStChaseEnemy {
public:
    enum { SIDE_NONE = 0, SIDE_FIRST = 1, SIDE_SECOND = 2 };
    cAICharStChaseGoblin(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE GOBLIN STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE GOBLIN STATE CHAR")) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void ChooseStrafeSide();
    void ChooseRelaxCombat();
    // Whether the point 200 away on the plus (left) or minus side is free.
    bool SideFree(bool plus);

    int strafeSide = SIDE_NONE;
    float strafeTimer = 2.0f;
    float strafePeriod = 2.0f;
};

class cAICharDoActionEntGoblin : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntGoblin(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT GOBLIN"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT GOBLIN")) || cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};
