// The later content's boss ("LEGION CHAR"), fought round the arena's centre
// "oArenaCenter". It is invulnerable except for one open pustule (1 to 5) at
// a time: damage to it stops at the pustule's life floor, where the pustule
// breaks, the boss is closed again and a special attack follows (a jump out
// of the arena, the return to the centre and one of four specials). A broken
// pustule may regenerate, bringing the life back towards its ceiling. The
// scripts ("Vizavo." hooks) open the pustules; the boss chooses its attacks
// from range tables whose bounds are tuning values, taunts a player who keeps
// dodging or keeps getting hurt, and turns ground attacks into air attacks
// against a player in an air combo.
#pragma once

#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIEnemyStates.h"

#include <string>

class cDebugPrimtive;
class ISchedFunctor;

class cAILegion : public cAIEnemyDLC {
public:
    static constexpr const char* kDesc = "LEGION CHAR";
    // Squared bounds beyond the script-visible ones.
    static constexpr float kExtraLongDistance = 9000000.0f;
    static constexpr float kApproachDistance = 100000000.0f;

    cAILegion(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAILegion() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemyDLC::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool SetEnable(bool enable) override;
    bool OnActivate() override;
    void SetStep(float step) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    void StepAndUpdate(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // Its pustules, not the boss switch, decide what a blow does: it never answers invulnerable.
    bool IsInvulnerable() override { return false; }
    bool OnChaseThink(cAIComponent* state) override;
    bool StartChase() override;
    bool BeginAttackTurn() override;
    bool TiredReaction() override { return false; }
    bool IsDifficultToBlendDefense() override;
    cEntity* GetAttackTarget(void* parameters) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    const char* SpecialStateName(int kind) override;
    const char* SpecialStateEndName(int kind) override;
    const char* SpecialStateStartName(int kind) override;
    void SetSpecialState(bool on, int kind) override;

    // Body and pustules.
    void MakeBodyPartVulnerable(int part);
    int GetPustuleLifeFloor();
    int GetPustuleLifeCeiling(int pustule);
    int GetPustuleLifeCeiling() { return GetPustuleLifeCeiling(vulnerablePustule); }
    void PustuleBroken();
    void InitVulnerablePustule(int pustule);
    // The jump and the special attacks.
    void OnJumpInit();
    void JumpStep(float step);
    void CancelJumpByCrystal();
    void SetSpecialAttack();
    void StartSpecialAttack();
    void EndSpecialAttack();
    void EndSpecialAttackNoRegenerating();
    void OnCrazyEnd();
    void ReposPlayerAndLegion();
    void OnLaunchSpecialJumpAppear();
    // Regeneration.
    void RegenerateLastPustule();
    void DoEffectivePustuleRegeneration();
    void PustuleRegenerationSlot(float target);
    bool IsRegenerating() const { return regeneration != nullptr; }
    // The ground marker's radius t seconds into a jump that lasts `length`.
    static float GroundMarkerRadius(float t, float length, float base, float growth);
    // "CheckPlayerCollision": true with the push-out hit point.
    bool CheckPlayerCollision(float radius, float x, float z, V3D* hit);

    // Attack choice.
    void DoAttack(const char* name);
    void TauntAttack();
    void TauntDodge();
    int GetNumDodgesToTaunt() const;
    int GetNumDamagesToTaunt() const;
    static bool IsSameAttack(const char* a, const char* b);
    static bool IsSameRangeClass(int previous, int next);
    bool CanDash();
    bool IsPlayerBehindNear();
    float GetPlayerAngleMid(bool* beyond);
    std::string AddDeathArcSuffix(const std::string& name);
    std::string ChooseByRange(float squaredDistance);
    void ChooseNearAttack();
    void ChooseMidAttack();
    void ChooseLongAttack();
    void ChooseExtraLongAttack();
    void ChooseApproachAttack();
    const char* SideLetter() const { return side == 0 ? "L" : "R"; }

    // Class-wide squared distances (script-visible).
    static float s_nearDistance;
    static float s_middleDistance;
    static float s_farDistance;

    int Frezzed = 0;
    int lastNearAttack = 0;
    int CurrentSpecialAttack = 0;
    bool jumping = false;
    bool specialActive = false;
    float jumpTime = 0.0f;
    float markerBaseRadius = 100.0f;
    float markerGrowth = 200.0f;
    int vulnerablePustule = -1;
    int LastPustuleBroken = 0;
    cDebugPrimtive* groundMarker = nullptr; // not owned
    bool specialPending = false;
    int attacksSinceTaunt = 0;
    int playerDamages = 0;
    int sameRangeCount = 0;
    ISchedFunctor* regeneration = nullptr; // owned by the scheduler
    float regenerationRate = 0.0f;
    int playerLifeSeen = 100;
    bool firstTauntCamPending = true;
    bool firstPustuleHitPending = true;
    bool bEnableSpearsAttack = true;
    int rangeKind = 0;
    int side = 0;
    std::string chosenAttack;
    std::string lastActionSeen;

private:
    bool Play(const char* action, bool forced);
    void SetDefLoop(const char* loop);
    void ResetTauntCounts();
    int FullLife() const;
    float PustuleShare(int pustule) const;
    // The horizontal angle between the heading (turned by `turn`) and the direction to the player; -1 without one.
    float AngleToPlayer(float turn) const;
    ISchedFunctor* jumpClock = nullptr; // owned by the scheduler
    float jumpClockStamp = 0.0f;
    void JumpClockTick();
};

class cAICharStChaseLegion : public cAICharStChaseEnemyDLC {
public:
    static constexpr const char* kDesc = "CHASE LEGION";
    cAICharStChaseLegion(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemyDLC(entity, creator, params) {}
    ~cAICharStChaseLegion() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemyDLC::IsThisYourDesc(desc);
    }
    void TurnTowards(const V3D& direction, float defaultValue) override;
    void GetTargetDirection(V3D* direction, V3D* point) override;
    // The point |v| along the direction turned by -side x 0.8 rad, unless the stab ends inside the 3000 circle.
    bool GetSpearGoal(int side, const V3D& centre, V3D* goal);
    // The arena-centre goal of an arc attack (false when it does not apply).
    bool GetArcGoal(const V3D& centre, V3D* goal);
    // The fallback turn rate last handed on (for tests).
    float lastTurnValue = 0.0f;
};

class cAICharDoActionEntLegion : public cAICharDoActionEntEnemyDLC {
public:
    static constexpr const char* kDesc = "DO ACTION ENT LEGION";
    cAICharDoActionEntLegion(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemyDLC(entity, creator, params) {}
    ~cAICharDoActionEntLegion() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharDoActionEntEnemyDLC::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
    // The air conversion alone (steps 3 to 5), on the requested action.
    void ConvertToAirAttack();
    static bool IsPlayerInAirCombo(const cEntity* player);
    const stDoActionParams& GetDoParams() const { return m_params; }
    void SetRequestedAction(const char* name) { m_params.sAction = name; }
};
