// The warthog ("WARTHOG CHAR"): a charging beast. On foot it chases, charges
// ("AttackSpecial") along a free lane and runs into its target; a goblin may
// ride it (the rider then throws grenades from its back), and the player may
// mount it. Its back is offered to goblins through a mount smart object that
// moves with it. Scripts take part in riding through its methods and the
// "Warthog" hooks.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/Entity.h"

#include <string>

class CSmartObject;
class CSmartData;
class cAbstractFile;

class cAIWarthog : public cAIEnemy {
public:
    // The behaviour name the factory gives it, whatever the case asked.
    static constexpr const char* kKind = "Warthog";
    cAIWarthog(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIWarthog() override;

    const char* GetDesc() const override { return "WARTHOG CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "WARTHOG CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* killer) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnStaticThink() override { StaticStep(); }
    bool OnChaseThink(cAIComponent* state) override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override { StartFirstKindAttack(); }
    void ChooseAttackAgainstCover() override { StartSecondKindAttack(); }
    void OnMount() override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override;

    void StartFirstKindAttack();
    void StartSecondKindAttack();
    // A free lane ahead and the shared pause since the last charge; stamps the
    // charge time as soon as the pause is over, even when the lane is blocked.
    bool CanCharge();
    void PushEntitiesAhead(float step);
    // The goblins' side of riding.
    bool OfferMount();
    void WithdrawMount();
    void StaticStep();
    void OnMounted(float value);

    cEntity* GetRider() const { return m_rider.Get(); }
    void SetRider(cEntity* rider);
    CSmartObject* GetMountObject() const;
    CSmartData* GetMountData() const;
    bool IsRiddenByPlayer() const;
    int GetMaxLife() const;

    // The special-attack flag all warthogs share: set while one charges.
    static bool IsSpecialAttackRunning();
    static void SetSpecialAttackRunning(bool on);

    bool bCheckChargeEnabled = false;
    float pushTimer = 0.0f;
    int fatalDamage = 0;
    bool bCrazyByPlayerDone = false;
    float idleTimer = 0.0f;

private:
    void CreateRideSmartObject();
    void WriteAttack(const char* action, float minimum, float maximum, bool closing);
    // The life raised to at least the share (in percent) of the maximum life.
    void RaiseLifeTo(float percent);

    EntityRef m_rider;
    EntityRef m_riderAtFatalHit;
    // The mount point is found by name: the smart-object manager owns it.
    std::string m_mountName;
};

class cAICharStChaseWarthog : public cAICharStChaseEnemy {
public:
    cAICharStChaseWarthog(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE WARTHOG STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE WARTHOG STATE CHAR")) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // The orientation step: the enemy chase's, then the turn actions' own turn values.
    void SteerToTarget() override;
    bool ChaseStep() override;
    void IdleVariantStep();

    float idleTimer = 0.0f;
};

class cAICharDoActionEntWarthog : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntWarthog(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT WARGTHOG"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT WARGTHOG")) || cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
};

// Registers the clearing of the warthogs' special-attack flag with the team
// manager's creation.
void InstallWarthogHooks();
// The native the charge's sphere call runs for every entity in front.
void WarthogPushCallback(cAbstractFile* args);
