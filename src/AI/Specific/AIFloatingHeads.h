// The floating heads ("FLOATING HEADS CHAR") and the heads ("HEADS CHAR").
//
// Floating heads hover round the player on a steering control ("FLOATING
// HEADS STEERING CONTROL CHAR"). The heads of a level share four values:
// how many are active, how many appearances have started, whether one head
// is selected to attack and whether appearances may start. The nearest
// relaxed head that can reach the player is selected, flies at the player
// and, once the player has kept still near it long enough, starts the whip
// catch; the scripts report its outcome through the heads' methods.
//
// Heads wait at a distance for their attack turn and then close in for one
// "Inmolation". A head with a body gives back one active head when it goes.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/Entity.h"

class cAIFloatingHeadsSteerCtrl;

class cAIFloatingHeads : public cAIEnemy {
public:
    static constexpr const char* kKind = "FloatingHeads";
    static constexpr const char* kDesc = "FLOATING HEADS CHAR";

    cAIFloatingHeads(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIFloatingHeads() override;

    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return kDesc; }
    // Not an "ENEMY CHAR": the enemy-wide queries pass the heads by.
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void DebugDraw() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    void UpdateEntityFlags() override {}
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool PlayHitReaction(int direction, int strength) override;
    const char* CrazyStartName() override;
    bool CanDieNow() { return false; }
    bool UsesAreaStates() override { return false; }

    virtual cAIFloatingHeadsSteerCtrl* CreateSteering();

    void GoStatic(float time, int cause);
    void ScheduleAppearance();
    bool CanAppear();
    void StartAppearance();
    static bool AnyHeadAppearing();
    static cAIFloatingHeads* FindBestHead();
    static cAIFloatingHeads* FindBestHead(cEntity* player);
    bool CanReachPlayer();
    bool CanReachPlayer(cEntity* player);
    bool IsPlayerInReach();
    void TrySelect();
    void UpdateSelection();
    void SetSelected(bool on);
    void StartCrazyByPlayer();
    void EndCrazyPhase();

    cAIFloatingHeadsSteerCtrl* GetSteerCtrl();
    cEntity* GetParent() const { return m_parent.Get(); }
    void SetParent(cEntity* parent);

    // Shared by every head and by the heads with a body.
    static int ActiveHeads;
    static int CreatedHeads;
    static bool HeadSelected;
    static bool CreationEnabled;
    static void ResetShared();
    // Seconds the player has stood in one place (within a few units).
    static float PlayerInPlaceTime();
    static float PlayerInPlaceTime(cEntity* player);

    bool bCrazyByPlayer = false;
    float nextAppearance = 0.0f;
    bool counted = false;
    bool appearedOnce = false;
    bool selected = false;
    bool signalled = false;
    float reachTimer = 0.0f;

private:
    // The reach test from positions the caller already has.
    bool CanReachFrom(cEntity* e, const V3D& mine, const V3D& player);
    // A reference: a deleted parent reads as none.
    EntityRef m_parent;
    sParamMemo m_catchTime; // "TimePlayerInPlaceToCatch", read every think
};

class cAIFloatingHeadsSteerCtrl : public cAISteeringControl {
public:
    static constexpr const char* kDesc = "FLOATING HEADS STEERING CONTROL CHAR";
    enum { STATIC = -1, WANDER_PLAYER = 1, ATTACK_PLAYER = 3, MATCH_PLAYER = 4 };
    static const char* ModeName(int mode);

    cAIFloatingHeadsSteerCtrl(cEntity* entity, cAIComponent* creator);
    ~cAIFloatingHeadsSteerCtrl() override;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyToControl() override;
    void OnStart() override;
    void ApplyVelocity(float step) override;

    bool SetMode(int mode);
    void SetParent(cEntity* parent);
    // Both speed inputs of the character control to 0.
    void StopInputs();

    int mode = WANDER_PLAYER;

private:
    EntityRef m_parent;
};

class cAIHeads : public cAIEnemy {
public:
    static constexpr const char* kKind = "Heads";

    cAIHeads(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIHeads() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "HEADS CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "HEADS CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    cEntity* GetAttackTarget(void* parameters) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // The target plays the floating heads' won catch.
    bool TargetInCatchWin();

    bool bHasBody = false;
};

class cAICharStChaseHeads : public cAICharStChaseEnemy {
public:
    cAICharStChaseHeads(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE HEADS STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE HEADS STATE CHAR")) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void KeepDistance() override;

    void ChooseStrafeSide();
    void PlayRelaxPose();

    int strafeSide = 0;
    float strafeTimer = 5.0f;
    float strafePeriod = 5.0f;
    // The sideways value the last step wrote (the control's is consumed by the walk).
    float sideways = 0.0f;
};

class cAICharDoActionEntHeads : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntHeads(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT HEADS"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT HEADS")) || cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};
