// The skeleton warrior ("SKELETONWARRIOR CHAR"): sword and shield. Its attack
// turn picks a near sword attack, a dash from 500 to 800 units or the
// twister, a spinning run at the player moved by its own steering control;
// it answers a jumping player with an air attack, a covering one with the
// block breaker, and gives its turn up when something stands in its way.
// With the shield it only blocks; once a script breaks the shield every
// action takes its "Ns" variant and it only dodges. Its special state by the
// player is a fake death, and it vanishes while the player is out of its
// trigger area.
//
// cAICharStChaseSkeletonWarrior: the chase that side-steps round the target
// and stands in combat idles. cAICharDoActionEntSkeletonWarrior: the start
// test of its attacks. cAISkeletonWarriorSteerCtrl: the twister's run along
// floor points laid under the player.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AISteeringControlDLC.h"
#include "AI/Generic/NodesWorldSup.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Global/Array/RntList.h"

#include <functional>
#include <string>

// The entity's action class is "SkeletonWarrior" (the flame skeleton's is not).
bool IsSkeletonWarriorEntity(const cEntity* e);
// "SkeletonWarrior.TwisterHit"(self, hit), when the scripts define it.
void SkeletonWarriorTwisterHit(const char* self, const char* hit);

class cAISkeletonWarrior : public cAIEnemy {
public:
    static constexpr const char* kDesc = "SKELETONWARRIOR CHAR";
    enum { ATTACK_NEAR = 0, ATTACK_DASH = 1, ATTACK_TWISTER = 2 };

    cAISkeletonWarrior(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAISkeletonWarrior() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool OnChaseThink(cAIComponent* state) override;
    int AttackFailReaction() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return !bHasShield; }
    bool CanDodgeAttack() override { return !bHasShield; }
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    const char* SpecialStateName(int kind) override;
    const char* SpecialStateEndName(int kind) override;
    const char* CrazyStartName() override { return "NsFakeDeath"; }
    void ResolveAreaState() override;
    void UpdateNotInArea(float dt) override;
    void UpdateInArea(float dt) override;
    void UpdateAttackOutOfArea(float dt) override { (void)dt; }
    void UpdateReturnToArea(float dt) override { (void)dt; }
    bool PlayObstacleBreaker() override;
    bool CanGoCrazy(int kind) override;
    void SetSpecialState(bool on, int kind) override;
    void RelaxOrCrazy(int ignored) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // The warrior's own operations, used by its states and script methods.
    void BreakShield();
    bool CanDash();
    virtual bool CanTwister();
    // Where the attack choice measures its 700 units: the player here; the
    // later warrior's chase do-action target.
    virtual cEntity* AttackChoiceTarget() { return RulesPlayer(); }
    // The later warrior aims its do-action rules at its chase target, the
    // first one always at the player.
    virtual bool AimsAtChaseTarget() const { return false; }
    virtual const char* ChaseStateDesc() const;
    virtual const char* TwisterSteeringDesc() const;
    void StartDashAttack();
    void StartTwister();
    void StartTwisterSteering();
    void EndTwister();
    bool IsTwisterRunning() const { return m_twisterRunning; }

    // "" with the shield, "Ns" without it.
    const char* Prefix() const { return bHasShield ? "" : "Ns"; }
    std::string Prefixed(const char* name) const { return std::string(Prefix()) + name; }
    bool PlayForced(const char* name);
    // The "LastAirAttack<class>" stamp key, cut to fit its 128 bytes.
    static void FormatAirAttackKey(const cEntity* entity, char* key, size_t size);
    // Any member of "ENEMIES" runs a channel-0 action whose name holds text.
    static bool CountEnemiesNamed(const char* text);

    bool bHasShield = true;
    float fShieldLife = 0.0f;
    int iAttackKind = ATTACK_NEAR;

private:
    void StartRecordedAttack(const char* action, float minimum, float maximum);
    // True from "TwisterInit" until EndTwister: the attackers' stop is this warrior's to give back.
    bool m_twisterRunning = false;
};

class cAICharStChaseSkeletonWarrior : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE SKELETONWARRIOR STATE CHAR";
    cAICharStChaseSkeletonWarrior(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseSkeletonWarrior() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    // Another skeleton warrior within 300 units of self stands still.
    static bool NearWarriorStandsStill(cEntity* self);
    // The strafing step after the enemy chase's own, shared by both warriors'
    // chases; the player is the warrior's.
    static bool WarriorChaseStep(cAICharStChaseEnemy* chase, sWalkCharControl* control, int& side, float& timer,
                                 float period);

    int iStrafeSide = 0;
    float fStrafeTimer = 2.0f;
    float fStrafePeriod = 2.0f;
};

class cAICharDoActionEntSkeletonWarrior : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT SKELETON WARRIOR";
    cAICharDoActionEntSkeletonWarrior(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntSkeletonWarrior() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
    // A trace 600 units along the warrior's facing, and two 150 to each side,
    // hits something other than the player.
    static bool IsAttackPathBlocked(cEntity* warrior);
    // The start test after the do-action's own, shared by both warriors. The
    // path test before "Attack" is the caller's; with the later rules the
    // player-only steps apply only when the target is the warrior's player.
    static bool WarriorRules(cAIEnemy* enemy, cWalkCharEntity* w, const stDoActionParams& params,
                             const std::function<bool()>& pathBlocked);
    static bool GiveUpTurn(cAIEnemy* enemy);
};

// The twister's run, over the first content's steering control or the later one.
template <class SteerBase> class tAISkeletonWarriorSteer : public SteerBase {
public:
    tAISkeletonWarriorSteer(cEntity* entity, cAIComponent* creator);
    void DebugDraw() override {}
    V3D ComputeSteering(float step) override;
    void ApplyToControl() override;
    void ApplyVelocity(float step) override;

    // The waypoint refresh and the shortcut pass of one steering step.
    void RefreshWaypoints(float step);
    // A floor point under the player: the first point dropped once the
    // warrior is within 100 of it, none kept within 150 of the last, at
    // most 11 kept.
    void AddWaypoint(const V3D& floor);
    // Every 0.1 s of the run: whom the spin hits, and whether that ends it.
    virtual void HitCheck() = 0;
    float fMaxTwisterTime = 0.0f;

    CRntDList<V3D> Waypoints;
    float fWaypointTimer = 1.0f;
    float fTwisterTime = 0.0f;
    float fBlockedTime = 0.0f;
    float fHitCheckTimer = 0.0f;

protected:
    cAISkeletonWarrior* Warrior() const { return m_warrior; }
    // Ends the run once; the steps left in this frame do nothing.
    void End();
    bool Ended() const { return m_ended; }

private:
    // The warrior and its walking parameters, fixed for the twister's run.
    cAISkeletonWarrior* m_warrior = nullptr;
    PathQueryParams m_walk;
    bool m_ended = false;
};

// "MaxTimeDoingTwister" of the section "SkeletonWarrior", read as the twister starts.
float SkeletonWarriorMaxTwisterTime();

class cAISkeletonWarriorSteerCtrl : public tAISkeletonWarriorSteer<cAISteeringControl> {
public:
    static constexpr const char* kDesc = "SKELETON WARRIOR STEERING CONTROL CHAR";
    cAISkeletonWarriorSteerCtrl(cEntity* entity, cAIComponent* creator)
        : tAISkeletonWarriorSteer<cAISteeringControl>(entity, creator) {}
    ~cAISkeletonWarriorSteerCtrl() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIDescEquals(desc, "AI STEERING CONTROL"));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    static float MaxTwisterTime() { return SkeletonWarriorMaxTwisterTime(); }
    // The last walking character within 300 is hit; anything but a warrior,
    // or the player within 300, ends the run.
    void HitCheck() override;
};
