// The vampire warrior ("VAMPIREWARRIOR CHAR"): a melee enemy that burns
// while the level's light falls on it (`bIsBurning`, set by the scripts)
// and heals out of it until it has won back what the light took. It
// attacks on the ground, running and in the air, breaks the player's block,
// catches the player in a hold (one catch per "MinTimeBetweenCatches" for
// all warriors together), and while the scripts hand it a convex trigger
// (`oConvexTrigger`) it flees from the player to secure spots.
//
// Its movement queries switch between three collision masks: the chasing
// one, the attacking one and the fleeing one.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class CAIConvexTrigger;

class cAIVampireWarrior : public cAIEnemy {
public:
    static constexpr const char* kDesc = "VAMPIREWARRIOR CHAR";
    // The movement collision masks (first word, second word).
    static constexpr int kAuxMask = 0x15FA;
    static constexpr int kAuxWall = 0x20;
    static constexpr int k3DMask = 0x05FA;
    static constexpr int k3DWall = 0x20;
    static constexpr int k2DMask = 0x04FA;
    static constexpr int k2DWall = 0x04FA;
    static constexpr float kTickPeriod = 0.25f;

    cAIVampireWarrior(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIVampireWarrior() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override;
    // It flies only with an action class that says so.
    bool CanFly() const override;
    // The per-frame step: stuck check, flight, light and recovery ticks.
    void SetStep(float step) override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnChaseDoActionThink(cAIComponent* state) override;
    bool OnChaseThink(cAIComponent* state) override;
    void OnSmartObjectPicked() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool CanBlock() override { return false; }
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override;
    void Die(const char* killer, const char* deathAction) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool RequestAttack() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    void OnAttackDone() override;

    bool CanCatch();
    void StartCatch();
    void FleeToSecurePoint(bool immediately);
    void EndFlee();

    // Held by reference: a trigger its list has released reads as none.
    CAIConvexTrigger* ConvexTrigger() const;
    bool IsRecovering() const { return iShadowGainedLife < iLightDrainedLife; }
    void SetMoveMask(int world, int wall);
    // The mask's debug name, its bits tested in a fixed order.
    static const char* MaskName(int mask);
    // Whether the player stands in some convex trigger area.
    static bool PlayerInTriggerArea();

    // The class-wide time of the last catch, shared by all warriors.
    static float GetLastCatchTime() { return s_lastCatchTime; }
    static void SetLastCatchTime(float t) { s_lastCatchTime = t; }

    cWeakRef oConvexTrigger;
    bool bIsBurning = false;
    float burnTimer = 0.0f;
    int iShadowGainedLife = 0;
    int iLightDrainedLife = 0;
    V3D lastPosition;
    float stuckTimer = 0.0f;

private:
    bool PlayUnforced(const char* action);
    bool PlayForced(const char* action);
    void WriteRow(const char* action, float minimum, float maximum, float maxVertical);
    static float s_lastCatchTime;
};

class cAICharStChaseVampireWarrior : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE VAMPIREWARRIOR STATE CHAR";
    cAICharStChaseVampireWarrior(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseVampireWarrior() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // The body's size and 50 more: it closes in nearer than the others.
    float GetShirkCheckDistance() const override;
    bool ChaseStep() override;

    int strafeSide = 0;
    float strafeTimer = 2.0f;
    float strafePeriod = 2.0f;
};
