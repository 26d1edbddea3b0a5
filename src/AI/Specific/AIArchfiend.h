// The final boss ("ARCHFIEND CHAR") and its chase ("CHASE ARCHFIEND STATE
// CHAR").
//
// It fights in a round arena centred on the world origin, in two combat
// phases. Besides five melee attacks it has five specials: a rain of falling
// balls, traps thrown from its left hand, a volley of swamp spheres, six
// reapers and the rings of its crazy sequences. Its magic follows the power
// the player uses. At each phase's life threshold it turns invulnerable for
// the phase's crazy time, places itself and the player on opposite sides of
// the arena and rings them in; the level script ends the sequence with
// "OnCrazyEnd". Cameras, taunts and every visual go through the level's
// "Archfiend", "MapInit", "AIEnemy" and "TeamTalk" hooks.
//
// The boss owns its rain balls and rings; the traps and spheres are world
// entities it only refers to, and both drop their link when the boss goes.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "Global/ParamFunctor.h"

#include <vector>

class CArchfiendRing;
class CArchfiendTrap;
class CRainBall;
class cAISwampThing;

class cAIArchfiend : public cAIEnemy {
public:
    static constexpr const char* kKind = "Archfiend";
    static constexpr const char* kDesc = "ARCHFIEND CHAR";
    typedef int MAGIC_TYPE;
    enum { MAGIC_DARK = 0, MAGIC_LIGHT = 1, MAGIC_NEUTRAL = 2 };
    enum { CAM_MELEE = 0, CAM_SPECIAL = 1, CAM_SPHERES = 2, CAM_NONE = 4 };
    // The most rain balls and spheres one boss makes.
    static constexpr int kMaxVolley = 64;

    cAIArchfiend(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIArchfiend() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void StepAndUpdate(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool IsPlayerInAttackRange() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    const char* CrazyStartName() override { return "CrazyInit"; }
    const char* SpecialStateStartName(int kind) override;
    void SetSpecialState(bool on, int kind) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // Timers.
    void CheckMagicPower();
    void CameraControlUpdate();
    void SetMagicPower(MAGIC_TYPE magic);
    void SetCombatPhase(int phase);
    // The specials.
    void AttackRain();
    void MergeRainBalls();
    void TrapAttack();
    void SphereAttack();
    void InvokeReapers();
    void KillReapers();
    void LaunchTrapSpecificAttack();
    void StartPhase1Crazy();
    void StartPhase2Crazy();
    void CreatePhase1Rings();
    void CreatePhase2Rings();
    void FadeRings();
    void ClearRings();
    void ClearTraps();
    void OnCrazyEnd();
    CArchfiendTrap* CreateTrap(const V3D& start, const V3D& direction, float length);
    // The boss's own objects report here.
    void OnTrapDestroyed(CArchfiendTrap* trap);
    void OnRainBallDone();
    void OnSphereDestroyed(cAISwampThing* sphere);

    // Cool-downs and triggers.
    bool WantsFarAttack();
    bool CanSpecialAttack();
    bool CanSphereAttack();
    bool CanInvokeReapers();
    bool TryForcedFarAttack();
    bool TryMeleeAttack();

    unsigned RainBallCount() const { return m_rainCount; }
    CRainBall* RainBall(unsigned i) const { return i < m_rainCount ? m_rainBalls[i] : nullptr; }
    const std::vector<CArchfiendTrap*>& Traps() const { return m_traps; }
    const std::vector<CArchfiendRing*>& Rings() const { return m_rings; }
    // The magic a decider gives for the player's power state (0 dark, 1 light, 2 none).
    MAGIC_TYPE DecideMagic(int state);
    // The player's power state the deciders take.
    static int PlayerPowerState();

    // Fields, in declaration order.
    CName airAttackAction;
    int phase1RingCount = 4;
    int liveRainBalls = 0;
    int liveSpheres = 0;
    MAGIC_TYPE MagicPower = MAGIC_NEUTRAL;
    int CombatPhase = 0;
    int cameraMode = CAM_NONE;
    bool bIsCatcheable = false;
    bool bRecoverLifeAfterCrazy = true;
    bool forcedFarMode = false;

private:
    void DecideDark(MAGIC_TYPE& magic);
    void DecideLight(MAGIC_TYPE& magic);
    void DecideRandom(MAGIC_TYPE& magic);
    // Writes the attack into the running chase do-action's record.
    bool SetAttack(const char* action, float maximum);
    bool PlayerActionHasCombo() const;
    void StartCrazySequence(int which);
    int FullLife() const;
    V3D HandPosition() const;

    unsigned m_rainCount = 0;
    CRainBall** m_rainBalls = nullptr; // owned
    std::vector<CArchfiendTrap*> m_traps; // world entities
    std::vector<CArchfiendRing*> m_rings; // owned
    CParamFunctor<MAGIC_TYPE&, cAIArchfiend>* m_deciders[3] = {nullptr, nullptr, nullptr};
    std::vector<cAISwampThing*> m_spheres; // world entities' AIs
};

class cAICharStChaseArchfiend : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE ARCHFIEND STATE CHAR";
    cAICharStChaseArchfiend(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseArchfiend() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeSide = 0;
    float sideTimer = 1.0f;
    float sidePeriod = 1.0f;
};
