// The witch ("WITCH CHAR"): a flying boss that circles a fixed point, launches
// attack runs, lays eggs that hatch into witch children, leads a crow flock
// and goes through crazy, stunned and recovery phases until the level script
// takes the last phase over. Her flight is her steering state
// cAIWitchSteerCtrl ("WITCH STEERING CONTROL CHAR"): circling, circling while
// an attack is prepared, and the kamikaze approach and dive through the pivot.
// Cameras, the scorer and the scenes are the level's: the "Witch." hooks.
#pragma once

#include "AI/Generic/AISteeringControl.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemy.h"

class cAIWitchSteerCtrl;
class cAICrowB;

class cAIWitch : public cAIEnemy {
public:
    // The behaviour name: her tuning section, whatever the case the factory was asked in.
    static constexpr const char* kKind = "Witch";
    // Crazy causes of the enemy base.
    enum { CRAZY_BY_PLAYER = 0, CRAZY_BY_BLINDNESS = 2, CRAZY_BY_METAL_GODNESS = 5 };
    // Seconds between two timed counts of the witch children.
    static constexpr float kCountPeriod = 3.0f;
    // Where "StartStunning" puts her.
    static const V3D kStunPoint;

    cAIWitch(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIWitch() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "WITCH CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "WITCH CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    // She never blocks or dodges: a player's coming hit changes nothing.
    void OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The stun timer runs where the enemy base releases its attack slot.
    void OnStaticThink() override { UpdateStun(); }
    const char* CrazyStartName() override { return "CrazyInit"; }
    bool CanGoCrazy(int kind) override;
    void StartSpecialStateFor(float duration, int kind) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override;
    // She flies where her circle takes her: no walk back into an area.
    void StartReturnToArea() override {}

    virtual void CreateSteerCtrl();

    // The witch children of team "ENEMIES": -1 while the timed count waits;
    // a negative step counts at once.
    int CountChildren(float step);
    bool IsInForbiddenArea() const;
    void SetCrowLeader(cEntity* leader);
    cEntity* GetCrowLeader() const { return m_crowLeader.Get(); }
    // The crow leader's flock AI, null without one.
    cAICrowB* CrowFlock() const;
    void ClearSteerCtrl() { m_steer = nullptr; }
    cAIWitchSteerCtrl* GetSteerCtrl() const { return m_steer; }
    void OnAfterWitchAttack();
    void OnAfterHit();
    void ChangeWave(int mode);
    void StartStunning(const V3D& point);
    void Recover();
    void OnCrowsReturned();
    void UpdateStun();
    // The entity's maximum life: its action class's "Life".
    int MaxLife() const;
    // P percent of the maximum life.
    float LifePercent(float percent) const { return percent * float(MaxLife()) * 0.01f; }

    V3D pivot;
    float actionRadius = 1000.0f;
    float childClock = kCountPeriod;
    bool eggMode = false;
    V3D forbiddenCentre;
    float forbiddenRadius = 0.0f;
    bool stunned = false;
    float stunClock = 0.0f;
    bool miniGameFight = false;
    float maxTimePreparingAttack = 2.0f;
    bool firstCycleDone = false;
    bool engaged = false;
    bool damaged = false;

private:
    cAIWitchSteerCtrl* m_steer = nullptr; // owned by the state controller
    cCreatureRef m_crowLeader;
};

class cAIWitchSteerCtrl : public cAISteeringControl {
public:
    enum { MODE_CIRCLE = 1, MODE_ATTACK = 2 };
    enum { SUB_PREPARED = 0, SUB_APPROACH = 1, SUB_DIVE = 2 };
    enum { SIDE_RIGHT = 0, SIDE_LEFT = 1 };

    cAIWitchSteerCtrl(cEntity* entity, cAIComponent* creator, cAIWitch* witch);
    ~cAIWitchSteerCtrl() override;

    const char* GetDesc() const override { return "WITCH STEERING CONTROL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "WITCH STEERING CONTROL CHAR")) || cAISteeringControl::IsThisYourDesc(desc);
    }
    void DebugDraw() override;
    V3D ComputeSteering(float step) override;
    // The walk factor is left alone: she flies.
    void ApplyToControl() override {}
    void OnStart() override {}
    void ApplyVelocity(float step) override;

    void SetMode(int newMode);
    V3D SteerCircle(float step);
    V3D SteerPrepare(float step);
    void LaunchAttack();
    V3D SteerKamikazeApproach(float step);
    V3D SteerKamikazeDive(float step);
    // The witch forgets her control before she goes, and the control its witch.
    void ForgetOwner() { owner = nullptr; }

    cAIWitch* owner;
    int mode = 0;
    int side = SIDE_LEFT;
    bool launched = false;
    bool eggFlag = false;
    int subMode = SUB_PREPARED;
    V3D debugCentre;
    float modeClock = 0.0f;
    int attackCount = 0;
    float prepareClock = 0.0f;
    // The last attack action launched ("" before the first).
    const char* lastLaunch = "";

private:
    V3D Position() const;
    float PivotDistanceSq() const;
    void CallHook(const char* hook, bool withName) const;
};

// The witch children: all of them cover, and those that cover stop.
void CoverAllChildren();
void EndAllCoverAnimations();
