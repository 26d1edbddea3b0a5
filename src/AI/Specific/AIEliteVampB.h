// The second elite vampire ("ELITEVAMPB CHAR"): a boss of a round arena. It
// strafes at a middle distance, closes in for two melee attacks, breaks a
// long block, throws its two boomerangs on curved flights past the player,
// hops round the player in three teleports when kept at bay and now and then
// grabs the player. Below its life thresholds it leaves the fight for its
// scripted phases: a first trip to a lycanthrope ally, leeches while allies
// live, and the final hit at the arena centre once none is left.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Global/ParamFunctor.h"
#include "Global/Script/BaseScriptType.h"

class CBezierModifier;
class ISchedFunctor;
class cAICharStChaseEnemy;

// The strafing chase step both elite vampires run after the enemy chase step.
bool EliteVampStrafeStep(cAICharStChaseEnemy* chase, int* side, float* timer, float period);
// The chase both elite vampires start: nearer while the player covers; false
// without a player.
bool EliteVampChaseParams(cAIEnemy* enemy, stChaseParams* params);

class cAIEliteVampB : public cAIEnemy {
public:
    static constexpr const char* kDesc = "ELITEVAMPB CHAR";
    static const V3D kPlayerSpot;
    static constexpr float kRingRadius = 200.0f;

    cAIEliteVampB(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIEliteVampB() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    // Its actions lock only by its action class's flight flag, never by the running action's.
    bool CanFly() const override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnStaticThink() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    const char* CrazyStartName() override { return "FinalHit"; }
    bool CanGoCrazy(int kind) override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    bool CanThrowBoomerang();
    void ChooseBlockBreaker();
    bool FindTeleportPoints();
    bool IsRingInView(const V3D& centre, float radius) const;
    void FindLastHopPoint();
    bool CanCatch();
    void StartCatch();
    void ThrowBoomerang(bool right);
    void PutBoomerangInHand(CBezierModifier* modifier);
    void CheckPlayerAttacked();
    void OnAppear();
    bool IsBoomerangOutOfRange(const V3D& point);

    // The leech and final phases.
    void StartLeech();
    void TeleportPlayerToCenter(bool schedule);
    void ReturnControlToPlayer();
    void DisappearAfterLeech();
    void AppearAfterLeech();
    bool IsAppearPointValid(const V3D& point) const;
    // The reappearance point after a leech: the first valid candidate round the player, else the centre.
    V3D ChooseAppearPoint() const;
    void AppearAtCenter();
    void RejoinFight();
    void IronMaidenDisappear();
    bool UpdateAliveLycans();

    cEntity* LeftBoom() const { return m_leftBoom.Get() ? static_cast<cEntity*>(m_leftBoom.Get()) : nullptr; }
    cEntity* RightBoom() const { return m_rightBoom.Get() ? static_cast<cEntity*>(m_rightBoom.Get()) : nullptr; }
    ISchedFunctor* GetReturnControlFunctor() const { return returnControl; }
    // The last flight of that boomerang while it lasts, else null.
    CBezierModifier* GetFlight(bool right) const;
    float FullLife() const;

    bool blockBreakerChoice = false;
    float teleportStamp = 0.0f;
    V3D hopPoint[3];
    int iDisappearCount = 0;
    float catchStamp = 0.0f;
    bool teleporting = false;
    V3D arenaCentre{51566.0f, 387.0f, 1291.0f};
    V3D arenaAngles{0.0f, 3.0089476f, 0.0f};
    // The player's fixed spot; a level may move it and the centre with its own arena ("SetArenaCentre", "SetPlayerSpot").
    V3D playerSpot = kPlayerSpot;
    bool FirstLeechDone = false;
    bool Leeching = false;
    float leechTolerance = 0.0f;
    int AliveLycans = 0;
    // Held by reference: a deleted boomerang reads as none.
    cWeakRef m_leftBoom;
    cWeakRef m_rightBoom;
    ISchedFunctor* returnControl = nullptr; // owned by the scheduler

private:
    bool PlayOn(const char* action, bool forced, float blend = 1.0f);
    void WriteRow(const char* action, float minimum, float maximum);
    bool AcceptHop(const V3D& player, const V3D& candidate, const V3D& reference) const;
    bool SearchHop(const V3D& player, float radius, float first, float step, const V3D& reference, V3D* out) const;
    void ScheduleReturnControl(const char* name);
    // The flights still under way: their end calls are taken back when the vampire goes.
    cWeakRef m_flights[2];
};

class cAICharStChaseEliteVampB : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE ELITEVAMPB STATE CHAR";
    cAICharStChaseEliteVampB(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseEliteVampB() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override { return EliteVampStrafeStep(this, &strafeSide, &strafeTimer, strafePeriod); }

    int strafeSide = 0;
    float strafeTimer = 3.5f;
    float strafePeriod = 3.5f;
};

class cAICharDoActionEntEliteVampB : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT ELITE VAMPB";
    cAICharDoActionEntEliteVampB(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntEliteVampB() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};
